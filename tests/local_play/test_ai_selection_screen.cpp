// The opponent selection screen: locks from the stored progress, the two
// selections, the offline levels, the guide, and a game started from a card
// whose challenge win opens the next level once its page has closed.

#include "ai_page_fixture.h"
#include "local_play/ai/ai_opponent_selection_screen.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "screen_check.h"
#include "shared/media/game_result_video_overlay.h"

#include "loading_check.h"

#include <algorithm>

#include <QLabel>
#include <QPromise>
#include <QScrollArea>

using namespace aitest;

namespace {

// Red's rook on a8 holds rank 8 and the one on b7 is free to move. After b7b9 it gives check along
// rank 9: the black king on d9 cannot step to d8, which the first rook covers, nor to e9, which is
// still on the checked rank.
const QString kMateInOne = QStringLiteral("3k5/R8/1R7/9/9/9/9/9/9/4K4 w - - 0 1");

// Hosts the selection screen and the game page it opens, with the pushed page's future kept open
// until closePage(). The hooks hold a pointer to this object, so it must not be moved and has to
// outlive the calls the screen makes to them.
struct Screen {
    World& w;
    AiOpponentSelectionScreen* screen = nullptr;
    QPointer<XiangqiAiPage> page;
    std::shared_ptr<QPromise<QVariant>> closed;
    // Counts the screen's own requests to leave; a game page leaving goes to closePage() instead.
    int leaves = 0;

    explicit Screen(World& world, std::function<void(XiangqiAiPage::Hooks&)> tweak = {}) : w(world) {
        AiOpponentSelectionScreen::Hooks hooks;
        // The tweak is captured by value because the constructor's argument is gone by the time a
        // card is tapped.
        hooks.pageHooks = [this, tweak] {
            XiangqiAiPage::Hooks h = w.hooks();
            h.leave = [this](const std::optional<QString>&) { closePage(); };
            // Runs last, so a test can override whatever was set above, the leave hook included.
            if (tweak) tweak(h);
            return h;
        };
        hooks.pushPage = [this](QWidget* p) {
            page = qobject_cast<XiangqiAiPage*>(p);
            // The page becomes a child of the window and covers all of it; setParent() hides it,
            // so show() must follow.
            p->setParent(w.window.get());
            p->setGeometry(w.window->rect());
            p->show();
            p->raise();
            closed = std::make_shared<QPromise<QVariant>>();
            // The future has to count as running before the screen gets it, and it stays so until
            // closePage() finishes the promise.
            closed->start();
            return closed->future();
        };
        hooks.leave = [this] { ++leaves; };
        screen = w.show(new AiOpponentSelectionScreen(*w.c, hooks));
    }
    // Ends the page's stay: the widget is deleted from the event loop, since the call can come
    // from the page itself, and the finished future tells the screen that the page has closed.
    // Dropping the promise makes a second call do nothing to it.
    void closePage() {
        if (page) page->deleteLater();
        if (closed) {
            closed->finish();
            closed.reset();
        }
    }
    // Runs the event loop until the whole catalogue has its cards; false after 3 s. Tests that use
    // card() for the online list call this first, as card() gives null before.
    bool loaded() {
        return QTest::qWaitFor([&] { return screen->opponentCards().size() == 20; }, 3000);
    }
    AiOpponentCard* card(int level) {
        for (auto* c : screen->opponentCards())
            if (c->opponent().level == level) return c;
        return nullptr;
    }
};

// Sends a real mouse click to the middle of the segment, so the switch's own hit test is exercised
// along with its effect.
void clickSegment(AiSegmentSwitch* s, int index) {
    QTest::mouseClick(s, Qt::LeftButton, {}, s->segmentRect(index).center());
}

}  // namespace

class TestAiSelectionScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useCNumericLocale();
        qputenv("PELVARO_MEDIA_SPEED", "25");
    }

    void firstStartAndLocks() {
        World w;
        Screen s(w);
        // The loading state is looked at before loaded(), because that call runs the event loop
        // and lets the list arrive.
        QVERIFY(s.screen->findChild<QLabel*>("aiLoading"));
        QVERIFY(testsupport::kitRingShows(s.screen));  // a turning ring, not a still glyph
        QVERIFY(s.screen->progressText().isEmpty());  // nothing while loading
        QVERIFY(s.loaded());
        QCOMPARE(s.screen->connectionSwitch()->selected(), 0);
        QCOMPARE(s.screen->modeTabs()->selected(), 0);
        QCOMPARE(s.screen->progressText(), QString("1/20"));
        // One open level of 20 is 1 / 20 = 0.05 of the bar.
        QCOMPARE(s.screen->progressCard()->findChild<QWidget*>("aiProgressBar")->property("fraction").toDouble(), 0.05);
        QCOMPARE(s.screen->findChild<QLabel*>("aiProgressSubtitle")->text(), QString::fromUtf8("Thắng Thi Đấu để mở khóa"));
        for (const char* stage : {"ai_stage_1", "ai_stage_2", "ai_stage_3", "ai_stage_4"})
            QVERIFY(s.screen->findChild<QLabel*>(QString("stage-") + stage));
        QCOMPARE(s.screen->findChild<QLabel*>("stage-ai_stage_3")->text(), QString::fromUtf8("Tà môn ngoại đạo & ẩn thế"));
        for (int level = 1; level <= 20; ++level) QCOMPARE(s.card(level)->opponent().isUnlocked, level == 1);
        // A locked card only says so, for 2 s.
        World::click(s.card(2));
        QVERIFY(!s.page);
        QCOMPARE(s.screen->snackText(), QString::fromUtf8("Bạn cần thắng đối thủ trước để mở khóa"));
        // The message stands for 2 s, so 2.5 s of waiting leaves half a second to spare.
        QVERIFY(QTest::qWaitFor([&] { return s.screen->snackText().isEmpty(); }, 2500));
        // Challenge: the same locks, another subtitle; the selected tab does nothing.
        clickSegment(s.screen->modeTabs(), 1);
        QCOMPARE(w.c->read(aiGameModeProvider), GameMode::challenge);
        QCOMPARE(s.screen->findChild<QLabel*>("aiProgressSubtitle")->text(),
                 QString::fromUtf8("Thắng để tiến lên cấp tiếp theo"));
        clickSegment(s.screen->modeTabs(), 1);
        QCOMPARE(w.c->read(aiGameModeProvider), GameMode::challenge);
        QCOMPARE(s.screen->progressText(), QString("1/20"));
        World::click(s.screen->backButton());
        QCOMPARE(s.leaves, 1);
    }

    void offlineLevels() {
        World w;
        Screen s(w);
        clickSegment(s.screen->connectionSwitch(), 1);
        QCOMPARE(w.c->read(aiConnectionModeProvider), AiConnectionMode::offline);
        QVERIFY(!s.screen->modeTabs()->isVisible());
        QVERIFY(!s.screen->progressCard()->isVisible());
        const QList<AiOfflineLevelCard*> cards = s.screen->offlineCards();
        QCOMPARE(cards.size(), 10);
        QStringList labels;
        for (auto* c : cards) labels << c->labelText();
        // The list compares whole strings, so "Lv.10" cannot pass for "Lv.1".
        QVERIFY(labels.contains("Bot Offline Lv.1"));
        QVERIFY(labels.contains("Bot Offline Lv.10"));
        World::click(cards[6]);
        QVERIFY(s.page);
        QVERIFY(s.page->state().args().isOfflineLevel);
        // Compared with the card's own level instead of a fixed number, so the check holds
        // whatever order the cards come in.
        QCOMPARE(s.page->state().offlineDepth(), cards[6]->level());
        QVERIFY(s.page->state().args().isPracticeMode);
        QCOMPARE(s.page->headerSubtitle(), QString::fromUtf8("Độ sâu %1").arg(cards[6]->level()));
    }

    // The ten levels share the window's height instead of leaving its foot
    // empty; a short window keeps the cards' least height and scrolls.
    void offlineLevelsTakeATallWindow() {
        for (const QSize size : {QSize(900, 1600), QSize(1280, 720), QSize(560, 480)}) {
            World w(QStringLiteral("vi"), Brightness::light, size);
            Screen s(w);
            clickSegment(s.screen->connectionSwitch(), 1);
            // The switch has just changed what is shown; pending layout events must run before any
            // height is read.
            QCoreApplication::processEvents();
            const QList<AiOfflineLevelCard*> cards = s.screen->offlineCards();
            QCOMPARE(cards.size(), 10);
            auto* scroll = s.screen->findChild<QScrollArea*>();
            QVERIFY(scroll);
            const QWidget* view = scroll->viewport();
            // The last card's lower edge is brought into the viewport's coordinates: in a view 900
            // px high, an edge at 880 leaves 20 px, within the 24 allowed below.
            const int foot = view->height() - cards.last()->mapTo(view, QPoint(0, cards.last()->height())).y();
            // The heights 1600 and 720 must be filled; 480 is too short for that, so its cards
            // keep their least height.
            if (size.height() >= 720)
                QVERIFY2(foot <= 24, qPrintable(QStringLiteral("%1 px empty under the last level").arg(foot)));
            else
                QCOMPARE(cards.first()->height(), 132);
        }
    }

    // Both tabs lay their cards out on one grid, whose right edge is the
    // toggles' above it, also with the scroll bar showing.
    void bothTabsShareOneGrid_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("tall") << QSize(900, 1600);
        QTest::newRow("narrow") << QSize(560, 900);
    }
    void bothTabsShareOneGrid() {
        QFETCH(QSize, size);
        World w("vi", Brightness::light, size);
        Screen s(w);
        QVERIFY(s.loaded());
        QTest::qWait(200);  // the stages below the first frame
        // The widgets have different parents, so their edges can be compared only after mapping to
        // the window.
        const auto rightOf = [&](const QWidget* x) { return x->mapTo(w.window.get(), QPoint(x->width(), 0)).x(); };
        const int edge = rightOf(s.screen->connectionSwitch());
        // Gives the number of columns and the rightmost edge. Cards of one column share a left
        // edge, so the set counts each column once: lefts of 16, 116, 16 and 116 make 2 columns.
        const auto grid = [&](const auto& cards) {
            QSet<int> lefts;
            int right = 0;
            for (const QWidget* c : cards) {
                lefts.insert(c->mapTo(w.window.get(), QPoint(0, 0)).x());
                right = std::max(right, rightOf(c));
            }
            return std::make_pair(int(lefts.size()), right);
        };
        // Measured before the switch below, while the online cards are the ones laid out.
        const auto online = grid(s.screen->opponentCards());
        QCOMPARE(online.second, edge);
        clickSegment(s.screen->connectionSwitch(), 1);
        QCoreApplication::processEvents();
        const auto offline = grid(s.screen->offlineCards());
        QCOMPARE(offline.first, online.first);
        QCOMPARE(offline.second, edge);
    }

    // A card is kept as painted: a new theme or size shows at once.
    void cardFollowsThemeAndSize() {
        World w;
        Screen s(w);
        QVERIFY(s.loaded());
        // A card of its own, outside the screen's layout, so nothing but this test changes its
        // size.
        AiOpponentCard card(s.card(1)->opponent());
        card.resize(160, 210);
        const QImage light = card.grab().toImage();
        // The controller is set first, because the colours then applied to the application are
        // read from it.
        auto brightness = [&](Brightness b) {
            w.c->read(themeControllerProvider)->setBrightness(b);
            AppTheme::apply(*qApp, w.c->read(themeControllerProvider)->colors());
        };
        brightness(Brightness::dark);
        QVERIFY(card.grab().toImage() != light);
        brightness(Brightness::light);
        // Going back must give the very first picture again, so nothing of the dark one may linger
        // in the kept painting.
        QCOMPARE(card.grab().toImage(), light);
        card.resize(180, 230);
        AiOpponentCard fresh(card.opponent());
        fresh.resize(180, 230);
        // A card that merely stretched its kept picture would differ from one built at the new
        // size.
        QCOMPARE(card.grab().toImage(), fresh.grab().toImage());
    }

    // A later visit builds its cards with the list in hand, before the page
    // has its size: they must still be painted first at their settled shape.
    void cardsTakeTheirShapeBeforeTheirFirstPaint_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("tall") << QSize(900, 1600);
        QTest::newRow("narrow") << QSize(560, 900);
    }
    void cardsTakeTheirShapeBeforeTheirFirstPaint() {
        QFETCH(QSize, size);
        World w("vi", Brightness::light, size);
        // Held by pointer so that this first visit can end while the World, with whatever it has
        // loaded, lives on for the second.
        auto first = std::make_unique<Screen>(w);
        QVERIFY(first->loaded());
        // The helper only points at the screen and does not delete it. The screen goes first
        // because its hooks refer back to the helper.
        delete first->screen;
        first.reset();

        struct FirstPaint : QObject {
            QHash<QObject*, int> heights;
            bool eventFilter(QObject* o, QEvent* e) override {
                // Only a card's first paint is recorded; later ones find it in the table already.
                // Returning false lets the event go on, so painting is not disturbed.
                if (e->type() == QEvent::Paint && qobject_cast<AiOpponentCard*>(o) && !heights.contains(o))
                    heights.insert(o, static_cast<QWidget*>(o)->height());
                return false;
            }
        } painted;
        // Installed on the application before the second screen exists, so no early paint is
        // missed.
        qApp->installEventFilter(&painted);
        Screen again(w);
        QVERIFY(again.loaded());
        QTest::qWait(100);
        qApp->removeEventFilter(&painted);
        QVERIFY(!painted.heights.isEmpty());
        for (AiOpponentCard* card : again.screen->opponentCards()) {
            // Heights come from the grid's whole-pixel share, so within 3 px of the shape.
            QVERIFY2(qAbs(card->height() - card->width() * 1.22) < 3,
                     qPrintable(QString("%1x%2").arg(card->width()).arg(card->height())));
            // Cards below the view may not have been painted yet and have no entry. For the
            // others, an equal height means that no relayout was visible after the first paint.
            if (painted.heights.contains(card)) QCOMPARE(painted.heights.value(card), card->height());
        }
    }

    void guide() {
        World w("en");
        Screen s(w);
        s.screen->openGuide();
        auto* dialog = w.waitFor<QWidget>();
        QVERIFY(dialog);
        auto* ok = w.window->findChild<QPushButton*>("aiGuideOk");
        QVERIFY(ok);
        QCOMPARE(ok->text(), QString("Got it"));
        QTest::qWait(250);
        World::click(ok);
        QVERIFY(w.gone<ModalLayer>());
    }

    // A challenge win over level 1 from the card: the page opens as a page,
    // the win is stored, and after the page closes level 2 is open at 2/20.
    void challengeWinOpensTheNextLevel() {
        World w;
        Screen s(w, [](XiangqiAiPage::Hooks&) {});
        QVERIFY(s.loaded());
        // Set before the tap, because the page takes its mode when it is opened; the check for a
        // game that is not practice relies on it.
        w.c->set(aiGameModeProvider, GameMode::challenge);
        // The card opens the catalogue page; the position is set up for a quick mate.
        World::click(s.card(1));
        QVERIFY(s.page);
        QCOMPARE(s.page->state().args().opponent->level, 1);
        QVERIFY(!s.page->state().args().isPracticeMode);
        startMatch(w);
        // The match is already running from the usual start, so the position is replaced
        // underneath it, and the board is rebuilt before the move is tapped on it.
        s.page->state().boardState().loadFromFen(kMateInOne);
        s.page->state().applyGameConfig(true, 0, 0);
        s.page->board()->rebuild();
        play(s.page->board(), "b7b9");
        auto* dialog = w.waitFor<LocalGameResultDialog>(8000);
        QVERIFY(dialog);
        QCOMPARE(dialog->unlockedText(), QString::fromUtf8("Cấp 2 đã mở khóa!"));
        World::click(dialog->buttons()[2]);  // "Chọn đối thủ khác"
        QVERIFY(QTest::qWaitFor([&] { return !s.page; }));
        // The count changes only after the page's future has finished, so it is waited for and not
        // read at once.
        QVERIFY(QTest::qWaitFor([&] { return s.screen->progressText() == "2/20"; }, 3000));
        QVERIFY(s.card(2)->opponent().isUnlocked);
        // One win opens one level, not the rest of the list.
        QVERIFY(!s.card(3)->opponent().isUnlocked);
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QSize>("size");
        // Two languages, two themes and two sizes make 8 rows.
        for (const char* lang : {"vi", "en"})
            for (int b : {0, 1})
                for (QSize sz : {QSize(1280, 720), QSize(900, 1600)})
                    QTest::addRow("%s %s %dx%d", lang, b ? "dark" : "light", sz.width(), sz.height())
                        << QString(lang) << b << sz;
    }
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots not asked for");
        QFETCH(QString, language);
        QFETCH(int, brightness);
        QFETCH(QSize, size);
        // Part of each file name, for example "vi_dark_1280x720", so no row overwrites another's
        // pictures.
        const QString tag =
            QString("%1_%2_%3x%4").arg(language, brightness ? "dark" : "light").arg(size.width()).arg(size.height());
        World w(language, brightness ? Brightness::dark : Brightness::light, size);
        // Stored before the screen is built, as the screen takes its locks from the stored
        // progress while loading.
        QVERIFY(w.store->setInt("xiangqi_ai_unlocked_level", 3));
        Screen s(w);
        QVERIFY(s.loaded());
        // The cards' portraits for their settled size come a moment after the list, on a worker: the
        // picture waits for every card in view to show its own.
        const auto portraitsShown = [&] {
            return QTest::qWaitFor([&] {
                const auto cards = s.screen->opponentCards();
                return std::all_of(cards.begin(), cards.end(), [](const AiOpponentCard* c) {
                    // A card scrolled out of view has an empty visible region and counts as done,
                    // otherwise the wait could hang on portraits that the picture does not show.
                    return c->visibleRegion().isEmpty() || c->portraitSettled();
                });
            }, 5000);
        };
        QTest::qWait(100);
        QVERIFY(portraitsShown());
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_selection/online_" + tag + ".png");
        clickSegment(s.screen->modeTabs(), 1);
        QTest::qWait(100);
        // Asked again after the mode change, so this picture too is taken with its portraits in
        // place.
        QVERIFY(portraitsShown());
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_selection/challenge_" + tag + ".png");
        clickSegment(s.screen->connectionSwitch(), 1);
        QTest::qWait(400);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_selection/offline_" + tag + ".png");
        // Back to the online list first, so that the guide is pictured over it and not over the
        // offline levels.
        clickSegment(s.screen->connectionSwitch(), 0);
        s.screen->openGuide();
        QTest::qWait(400);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_selection/guide_" + tag + ".png");
    }
};

QTEST_MAIN(TestAiSelectionScreen)
#include "test_ai_selection_screen.moc"
