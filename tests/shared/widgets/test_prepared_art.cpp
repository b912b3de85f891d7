// Pictures kept by what they depend on: each kind of widget that keeps its
// art this way makes it once (ahead on the work pool as soon as it has its
// size, where it draws no text; as it is shown, on the painting thread; or
// in its first paint, whole looks of Home's cards and avatar) and a twin
// paints it without making it again; made ahead or at paint time, it looks
// the same.

#include "app/home/home_main_tab.h"

#include "board/art_cache.h"
#include "board/board_frames.h"
#include "board/piece_sets.h"
#include "core/work_pool.h"
#include "held_work_pool.h"
#include "leaderboard/leaderboard_views.h"
#include "library/collections/collection_game_card.h"
#include "library/library_views.h"
#include "online/player_panel.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/animated_text.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/prepared_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace pelvaro;

namespace {

// Board art and looks are kept apart; a part's art may be either.
void clearKeptArt() {
    artCache().clear();
    lookCache().clear();
}
qsizetype keptArtBytes() { return artCache().bytes() + lookCache().bytes(); }

struct Kind {
    const char* name;
    QSize size;
    bool ahead;  // made before the first paint (on a worker, or as it is shown), else in it
    bool onResize;  // started when told its size, before any show
    std::function<QWidget*()> make;
};

QList<Kind> kinds() {
    return {
        {"player panel on its page's ground", {620, 96}, true, true,
         [] {
             auto* panel = new PlayerPanel({.isOpponent = true});
             panel->setGroundPainter(
                 [](QPainter& p, const QWidget* on) {
                     QLinearGradient g(0, 0, 0, on->height());
                     g.setColorAt(0, QColor(240, 226, 200));
                     g.setColorAt(1, QColor(196, 160, 112));
                     p.fillRect(on->rect(), g);
                 },
                 [](const QWidget*) { return QStringLiteral("test-ground"); });
             return panel;
         }},
        {"collection game card", {220, 300}, true, false,
         [] {
             CollectionGameSummary game;
             game.id = 3;
             game.title = QString::fromUtf8("Pháo đầu");
             game.initialFen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C4C2/9/RNBAKABNR b - - 1 1");
             return new CollectionGameCard(game, 7, {});
         }},
        {"book cover without a picture", {160, 230}, true, false,
         [] { return new CoverImage(QString(), QString::fromUtf8("Khai cuộc"), 2); }},
        {"round icon button", {120, 120}, true, false, [] { return new IconActionButton(0xE5C4, {}); }},
        {"leaderboard row", {900, 110}, true, false,
         [] {
             EloRankEntry e;
             e.rank = 2;
             e.userId = QStringLiteral("u2");
             e.username = QString::fromUtf8("Trần Hà");
             e.eloRating = 1640;
             return new LeaderboardRow(e, {});
         }},
        {"home's mode card", {300, 260}, false, false,
         [] {
             return new ModeCard(homeFeatureItems().at(1), {}, {});  // the puzzles' card
         }},
        {"player's avatar with its flag", {140, 130}, false, false,
         [] {
             return new PlayerAvatar(SignedInAvatar{QStringLiteral("u1"), QString::fromUtf8("Lê Minh"), QString(),
                                                    QStringLiteral("vn")},
                                     {});
         }},
        {"move list's card", {420, 520}, true, false,
         [] {
             MoveHistoryPanel::Params params;
             params.moves = {MoveHistoryEntry{.notation = QStringLiteral("C2.5"), .moveNumber = 1, .isRed = true},
                             MoveHistoryEntry{.notation = QStringLiteral("H8+7"), .moveNumber = 1, .isRed = false}};
             return new MoveHistoryPanel(params);
         }},
    };
}

QImage shownAndGrabbed(const Kind& kind, bool poolHeld, qsizetype* cachedBeforePaint = nullptr) {
    std::unique_ptr<QWidget> widget(kind.make());
    widget->resize(kind.size);
    std::function<void()> release = poolHeld ? holdWorkPool() : std::function<void()>();
    // Shown: it takes its size, and its first paint waits in the event queue.
    widget->show();
    if (!poolHeld) workPool().waitForDone();
    if (cachedBeforePaint) *cachedBeforePaint = keptArtBytes();
    QImage picture = widget->grab().toImage();
    if (release) release();
    workPool().waitForDone();
    return picture;
}

}  // namespace

class TestPreparedArt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The application's fonts come with the first widget drawn.
        for (const Kind& kind : kinds()) (void)shownAndGrabbed(kind, false);
    }

    void madeOnceKeptAndPaintedAlike() {
        for (const Kind& kind : kinds()) {
            clearKeptArt();
            qsizetype beforePaint = 0;
            const QImage first = shownAndGrabbed(kind, false, &beforePaint);
            const qsizetype kept = keptArtBytes();
            QVERIFY2((beforePaint > 0) == kind.ahead,
                     qPrintable(QStringLiteral("%1: %2 KB made before the first paint").arg(kind.name).arg(beforePaint / 1024)));
            QVERIFY2(kept > 0, qPrintable(QStringLiteral("%1: nothing kept for the next one").arg(kind.name)));
            // The same widget made anew (the page visited again) makes nothing.
            const QImage again = shownAndGrabbed(kind, false);
            QVERIFY2(keptArtBytes() == kept && again == first,
                     qPrintable(QStringLiteral("%1: made again, or painted otherwise").arg(kind.name)));
            // Made at paint time instead: the workers are busy, so the paint takes the job itself.
            clearKeptArt();
            const QImage atPaint = shownAndGrabbed(kind, true);
            QVERIFY2(!first.isNull() && first == atPaint,
                     qPrintable(QStringLiteral("%1: made ahead, it differs from the one made at paint").arg(kind.name)));
        }
        clearKeptArt();
    }

    // A page laid out before it is shown: each part has the size it will be
    // shown at, and a part that starts its art when told its size (the
    // panel) has it made before any show.
    void partsOfAHiddenPageLaidOutAhead() {
        for (const Kind& kind : kinds()) {
            clearKeptArt();
            QWidget page;
            auto* column = new QVBoxLayout(&page);
            column->setContentsMargins(0, 0, 0, 0);
            auto* frame = new QWidget(&page);
            (new QVBoxLayout(frame))->setContentsMargins(0, 0, 0, 0);
            column->addWidget(frame);
            QWidget* part = kind.make();
            frame->layout()->addWidget(part);
            page.resize(kind.size * 2);
            layOutAhead(&page);
            const QSize ahead = part->size();
            workPool().waitForDone();
            const qsizetype made = keptArtBytes();
            QVERIFY2((made > 0) == kind.onResize,
                     qPrintable(QStringLiteral("%1: %2 KB made before the page is shown").arg(kind.name).arg(made / 1024)));
            page.show();
            QCoreApplication::processEvents();
            QVERIFY2(part->size() == ahead && part->height() > 30,
                     qPrintable(QStringLiteral("%1: %2x%3 ahead, %4x%5 shown")
                                    .arg(kind.name)
                                    .arg(ahead.width())
                                    .arg(ahead.height())
                                    .arg(part->width())
                                    .arg(part->height())));
            // Shown, nothing is made again.
            if (kind.onResize) QCOMPARE(keptArtBytes(), made);
        }
        clearKeptArt();
    }

    // Looks come screen after screen; the board a screen opened again blits
    // stays however many come, whichever way they are kept.
    void aBoardsArtOutlastsABurstOfLooks() {
        const QSize lookSize(1200, 800);
        struct Case {
            const char* name;
            std::function<void(int)> look;
        };
        const Case cases[] = {
            {"whole looks painted", [&](int i) {
                 QWidget widget;
                 widget.resize(lookSize + QSize(0, i));
                 QImage into(widget.size(), QImage::Format_ARGB32_Premultiplied);
                 QPainter p(&into);
                 PreparedArt art;
                 paintKeptLook(p, art, &widget, QStringLiteral("burst"), [](QPainter& q) { q.fillRect(0, 0, 9, 9, Qt::red); });
             }},
            {"pictures made ahead", [&](int i) {
                 PreparedArt art;
                 art.prepare(QStringLiteral("burst:%1").arg(i), [lookSize] {
                     QImage picture(lookSize, QImage::Format_ARGB32_Premultiplied);
                     picture.fill(Qt::blue);
                     return picture;
                 });
                 workPool().waitForDone();
             }},
        };
        const XiangqiBoardSkinV3& skin = XiangqiBoardSkinV3::byId("board4");
        const QRectF space(0, 0, 520, 572);
        for (const Case& c : cases) {
            clearKeptArt();
            QImage canvas(600, 700, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            paintSkinBoard(p, space, skin, boardLineStyle(PieceBoardBg::bg1), false, 6);
            p.end();
            QVERIFY(skinBoardReady(skin, space.size()));
            int looks = 0;
            for (qsizetype made = 0; made < 2 * artCache().budget(); made += lookSize.width() * lookSize.height() * 4)
                c.look(looks++);
            QVERIFY2(skinBoardReady(skin, space.size()),
                     qPrintable(QStringLiteral("%1: the board's art given up after %2 looks").arg(c.name).arg(looks)));
        }
        clearKeptArt();
    }
    void takesWhatWasMadeOrMakesItOnce() {
        struct Case {
            const char* name;
            bool prepare, holdWorkers, otherKey, cachedByAnother;
            bool madeOnWorker;  // else on the painting thread, or not at all when cached
            int makes;
        };
        const Case cases[] = {
            {"prepared and finished", true, false, false, false, true, 1},
            {"prepared, still queued", true, true, false, false, false, 1},
            {"prepared for another size", true, false, true, false, false, 2},
            {"made before by a widget now gone", false, false, false, true, false, 0},
            {"never prepared", false, false, false, false, false, 1},
        };
        for (const Case& c : cases) {
            clearKeptArt();
            std::atomic<int> makes{0};
            std::atomic<bool> onWorker{false};
            QThread* painting = QThread::currentThread();
            auto maker = [&] {
                return PreparedArt::Maker([&makes, &onWorker, painting] {
                    ++makes;
                    onWorker = QThread::currentThread() != painting;
                    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::red);
                    return image;
                });
            };
            if (c.cachedByAnother) {
                PreparedArt gone;
                (void)gone.take(QStringLiteral("art"), maker());
                makes = 0;
            }
            PreparedArt art;
            std::function<void()> release = c.holdWorkers ? holdWorkPool() : std::function<void()>();
            if (c.prepare) art.prepare(c.otherKey ? QStringLiteral("other") : QStringLiteral("art"), maker());
            if (!c.holdWorkers) workPool().waitForDone();
            const QImage picture = art.take(QStringLiteral("art"), maker());
            if (release) release();
            workPool().waitForDone();
            QVERIFY2(picture.pixelColor(0, 0) == QColor(Qt::red), c.name);
            QVERIFY2(makes == c.makes, qPrintable(QStringLiteral("%1: made %2 times").arg(c.name).arg(makes.load())));
            if (c.makes > 0 && !c.otherKey) QVERIFY2(onWorker == c.madeOnWorker, c.name);
            QVERIFY2(art.covers(QStringLiteral("art")), c.name);
        }
        clearKeptArt();
    }
};

QTEST_MAIN(TestPreparedArt)
#include "test_prepared_art.moc"
