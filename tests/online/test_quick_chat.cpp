// The quick chat catalogue's rules, the sticker animations and the sheet that
// sends them.
#include "core/theme_tokens.h"
#include "online/chat_template.h"
#include "online/quick_chat_sheet.h"
#include "shared/widgets/lottie_emote.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/popup_controller.h"
#include "screen_check.h"
#include "sheet_edges.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QToolButton>

using namespace pelvaro;
using namespace uitest;

// Follows quick chat from its catalogue entries to the painted sheet. The first tests work on data
// alone: the order of the entries, how a received text is shown, and how animation frames are
// shared. The later ones build a QuickChatSheet, directly with two callbacks or through
// showQuickChatSheet, then click, measure or picture it. Positions in choices() follow the
// catalogue, 0 to 7 for stickers and 8 to 16 for phrases, so adding or moving an entry shifts the
// numbers used here.
class QuickChatTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the first test, so the variable is set before a test
    // builds its UiWorld.
    void initTestCase() { qputenv("PELVARO_AUDIO_OUTPUT", "null"); }

    void catalogueOrderAndEntries() {
        const QStringList keys{"e_rooter", "e_crying", "e_kissing", "e_rage", "e_screaming", "e_smile",
                               "e_thinking", "e_zipper", "t_hello", "t_resign", "t_thinking", "t_nice",
                               "t_play", "t_noob", "t_well", "t_good", "t_ouch"};
        QStringList got;
        for (const ChatTemplate& e : chatTemplateCatalogue()) got << e.key;
        QCOMPARE(got, keys);
        QCOMPARE(chatStickers().size(), 8);
        QCOMPARE(chatPhrases().size(), 9);
        for (int i = 0; i < 8; ++i) QCOMPARE(chatStickers()[i]->key, keys[i]);
        // Phrases follow the eight stickers, so phrase i is keys[8 + i]: phrase 0 is t_hello and
        // phrase 8 is t_ouch.
        for (int i = 0; i < 9; ++i) QCOMPARE(chatPhrases()[i]->key, keys[8 + i]);
        // Every sticker file is ours and plays.
        for (const ChatTemplate* s : chatStickers()) QVERIFY2(lottieAssetLoads(*Sticker::lottiePath(*s)), qPrintable(s->key));
        QCOMPARE(*Sticker::lottiePath(*ChatTemplate::byKey("e_rooter")), QString("assets/Lottie/Rooter.json"));
        QVERIFY(!Sticker::hasLottie(*ChatTemplate::byKey("t_hello")));
        QCOMPARE(ChatTemplate::emojiFor("t_resign"), QString::fromUtf8("\xF0\x9F\x8F\xB3\xEF\xB8\x8F"));
        QCOMPARE(ChatTemplate::emojiFor("t_noob"), QString("🐣"));
        QCOMPARE(ChatTemplate::emojiFor("t_ouch"), QString("💬"));
        QCOMPARE(ChatTemplate::textFor(*ChatTemplate::byKey("t_ouch"), "vi"), QString("Ouch, nhầm rồi!..."));
        QCOMPARE(ChatTemplate::textFor(*ChatTemplate::byKey("t_ouch"), "en"), QString("Oops, my bad!..."));
        // A sticker has no wording, and textFor answers with an empty string rather than with the
        // key.
        QVERIFY(ChatTemplate::textFor(*ChatTemplate::byKey("e_smile"), "vi").isEmpty());
    }

    // Only the exact lower-case prefix followed by a catalogue key becomes a phrase or a sticker.
    // Everything else in the table must come out as it was received, spaces and capitals included.
    void displayOfReceivedTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lottie");
        // The kinds travel as int, so the column needs no metatype or printer for the enum.
        const int plain = int(ChatDisplay::Kind::plain), phrase = int(ChatDisplay::Kind::phrase),
                  sticker = int(ChatDisplay::Kind::sticker);
        QTest::newRow("hello vi") << "tpl:t_hello" << "vi" << phrase << "Xin chào!" << "";
        QTest::newRow("hello en") << "tpl:t_hello" << "en" << phrase << "Hello!" << "";
        QTest::newRow("hello other language") << "tpl:t_hello" << "fr" << phrase << "Hello!" << "";
        QTest::newRow("ouch vi") << "tpl:t_ouch" << "vi" << phrase << "Ouch, nhầm rồi!..." << "";
        QTest::newRow("ouch en") << "tpl:t_ouch" << "en" << phrase << "Oops, my bad!..." << "";
        QTest::newRow("zipper") << "tpl:e_zipper" << "vi" << sticker << "" << "assets/Lottie/zipper-face.json";
        QTest::newRow("prefix alone") << "tpl:" << "vi" << plain << "tpl:" << "";
        QTest::newRow("prefix in capitals") << "TPL:t_hello" << "vi" << plain << "TPL:t_hello" << "";
        QTest::newRow("space before") << " tpl:t_hello" << "vi" << plain << " tpl:t_hello" << "";
        QTest::newRow("key in capitals") << "tpl:T_HELLO" << "vi" << plain << "tpl:T_HELLO" << "";
        // A key the catalogue lacks is shown raw, so the reader still sees that something was
        // sent.
        QTest::newRow("unknown key") << "tpl:t_future" << "en" << plain << "tpl:t_future" << "";
        // Only the text counts, so typing a template by hand gives the same phrase as choosing it.
        QTest::newRow("typed by hand") << "tpl:t_nice" << "vi" << phrase << "Nước cờ cao đấy!" << "";
        QTest::newRow("plain") << "gg wp" << "en" << plain << "gg wp" << "";
    }
    void displayOfReceivedTexts() {
        QFETCH(QString, message);
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, lottie);
        const ChatDisplay d = chatDisplayFor(message, language);
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(d.text, text);
        QCOMPARE(d.lottiePath, lottie);
        QVERIFY(!d.text.contains(QString("👋")));
        // keyOf looks at the prefix and not at the catalogue: it has a value for tpl:t_future and
        // even for a bare tpl:, though both are displayed as plain text.
        QCOMPARE(ChatTemplate::keyOf(message).has_value(), message.startsWith("tpl:"));
    }

    void framesAreRenderedOncePerFileAndSize() {
        const QString path = *Sticker::lottiePath(*ChatTemplate::byKey("e_smile"));
        auto a = LottieFrames::load(path, 96);
        auto b = LottieFrames::load(path, 96);
        // The same path and size give the same frames object, so what a has rendered is ready for
        // b. Another size needs its own set, as the next check shows.
        QVERIFY(a && a == b);
        QVERIFY(LottieFrames::load(path, 48) != a);
        // Sixty frames at 30 a second make a loop of two seconds. The 2100 ms asked for below
        // would be frame 63, and 63 modulo 60 is 3.
        QCOMPARE(a->frameCount(), 60);
        a->frame(3);
        b->frame(3);
        QCOMPARE(a->renderedFrames(), 1);
        // The loop wraps: frame of 2 s + 100 ms at 30 frames a second.
        QCOMPARE(a->frameAt(2100), 3);
        QVERIFY(!LottieFrames::load("assets/Lottie/none.json", 96));
        // For a path that does not load, the callback builds the replacement, which must end up
        // inside the widget named lottieFallback.
        QWidget* fallback = buildLottieEmote("assets/Lottie/none.json", 40, [] { return new QLabel("x"); });
        QCOMPARE(fallback->objectName(), QString("lottieFallback"));
        QVERIFY(fallback->findChild<QLabel*>());
        // No parent was given, so the test has to delete the widget; its label goes with it.
        delete fallback;
    }

    // Both callbacks write to one list, so a single comparison proves their order and their
    // number: the text goes out before the close, and neither runs twice.
    void aChoiceSelectsThenClosesOnce() {
        UiWorld w;
        QStringList calls;
        QuickChatSheet sheet([&](const QString& t) { calls << "select:" + t; }, [&] { calls << "close"; });
        QStringList names;
        for (QWidget* c : sheet.choices()) names << c->objectName();
        QStringList expected;
        for (const ChatTemplate& e : chatTemplateCatalogue()) expected << "quickChat:" + e.key;
        QCOMPARE(names, expected);
        // No popup surrounds the sheet here, so the test gives it a size and shows it before
        // clicking.
        sheet.resize(600, 500);
        sheet.show();
        // Choice 9 is t_resign, after eight stickers and t_hello. The callback gets the prefixed
        // key and not the wording, which leaves the language to the reader's side.
        QTest::mouseClick(sheet.choices()[9], Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(calls, (QStringList{"select:tpl:t_resign", "close"}));
        // The phrase chips speak the reader's language; the emoji sits beside them.
        QCOMPARE(sheet.choices()[8]->findChild<QLabel*>("phrase")->text(), QString("Xin chào!"));
        QCOMPARE(sheet.choices()[16]->findChild<QLabel*>("emoji")->text(), QString("💬"));
    }

    // Drives the sheet inside its modal layer. Title, height and language are checked while it is
    // open, then one choice must both send the text and take the layer away.
    void theSheetSendsAndCloses() {
        Look look;
        look.language = "en";
        UiWorld w(look);
        QStringList sent;
        QuickChatSheet* sheet = showQuickChatSheet(*w.c, w.page, [&](const QString& t) { sent << t; });
        QVERIFY(sheet);
        auto* layer = w.c->read(popupControllerProvider)->lastLayer();
        // A QPointer turns null when its object is destroyed, so the end of the test can wait for
        // that without touching the layer again.
        QPointer<ModalLayer> guard(layer);
        auto* drag = qobject_cast<DragToCloseSheet*>(layer->content());
        QCOMPARE(drag->header()->title(), QString("Emotes & Phrases"));
        QCOMPARE(drag->header()->closeButton()->accessibleName(), QString("Close templates"));
        // The size arrives once events have run. Without the wait a height of zero would satisfy
        // the limit below and prove nothing.
        QTRY_VERIFY(layer->contentRect().height() > 0);
        // The sheet may take 60 percent of the window, with one pixel for rounding: a window 720
        // high allows 432 + 1.
        QVERIFY(layer->contentRect().height() <= int(w.window->height() * 0.6) + 1);
        QCOMPARE(sheet->choices()[8]->findChild<QLabel*>("phrase")->text(), QString("Hello!"));
        sheet->choose(*ChatTemplate::byKey("e_zipper"));
        QCOMPARE(sent, QStringList{"tpl:e_zipper"});
        // The text is already in the list when choose returns, but the layer goes later, so only
        // this check waits.
        QTRY_VERIFY(!guard);
    }

    // The chips stand on the title row's edges: every row that wraps runs
    // from the title's left to the close sign's right, the last one centred
    // between them, in both languages and window shapes.
    void chipsStandOnTheTitleRowsEdges_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Two languages and two shapes make four rows, named like "vi 1280x720". Wording and width
        // both move the places where the chips wrap.
        for (const char* language : {"vi", "en"})
            for (QSize size : {QSize(1280, 720), QSize(900, 1600)})
                QTest::newRow(qPrintable(QString("%1 %2x%3").arg(language).arg(size.width()).arg(size.height())))
                    << QString(language) << size;
    }
    // Rebuilds the rows from the chips' positions, since the sheet is asked for nothing but its
    // choices, and measures them in the coordinates of drag.
    void chipsStandOnTheTitleRowsEdges() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        Look look;
        look.language = language;
        look.size = size;
        UiWorld w(look);
        QuickChatSheet* sheet = showQuickChatSheet(*w.c, w.page, [](const QString&) {});
        auto* layer = w.c->read(popupControllerProvider)->lastLayer();
        auto* drag = qobject_cast<DragToCloseSheet*>(layer->content());
        QTRY_VERIFY(layer->contentRect().height() > 0 && drag->isVisible());
        // Layout work may still be queued when the sheet turns visible, so it is run before
        // positions are read.
        QApplication::processEvents();
        const auto [left, right] = testsupport::sheetTitleEdges(drag, drag);
        // A chip below the previous one's foot begins a row: chips of one row differ in height.
        QList<QList<QWidget*>> rows;
        for (QWidget* chip : sheet->choices().mid(8)) {
            const QRect box(chip->mapTo(drag, QPoint(0, 0)), chip->size());
            const QWidget* before = rows.isEmpty() ? nullptr : rows.last().last();
            // The first chip has no predecessor and opens a row, so the null test must come first.
            // After a chip with its top at 100 and a height of 30, a top of 130 opens a new row
            // and 104 stays in the same one.
            if (!before || box.top() >= before->mapTo(drag, QPoint(0, before->height())).y()) rows.append(QList<QWidget*>());
            rows.last() << chip;
        }
        // A single row would count as the last one and be checked for centring alone, so the edge
        // rule would go untested.
        QVERIFY2(rows.size() > 1, "the phrases fit one row: nothing wraps");
        for (int at = 0; at < rows.size(); ++at) {
            const QList<QWidget*>& row = rows[at];
            const int from = row.first()->mapTo(drag, QPoint(0, 0)).x();
            const int to = row.last()->mapTo(drag, QPoint(row.last()->width(), 0)).x();
            const bool last = at == rows.size() - 1;
            // Full rows may miss each edge by one pixel. The last row needs equal gaps, within two
            // pixels: between edges 20 and 580, a row from 100 to 501 leaves 80 and 79 and passes.
            const bool placed = last ? std::abs((from - left) - (right - to)) <= 2 : std::abs(from - left) <= 1 && std::abs(to - right) <= 1;
            QVERIFY2(placed, qPrintable(QString("row %1 of %2 runs %3..%4, the title row %5..%6")
                                            .arg(at + 1).arg(rows.size()).arg(from).arg(to).arg(left).arg(right)));
        }
    }

    // The tiles and phrase chips are the theme's: cream ones stood out on the dark sheet.
    void choicesTakeTheThemesFills_data() { addLookRows(); }
    // Compares painted pixels with the tokens of the same look, so a fill fixed for one theme
    // fails in the rows of another.
    void choicesTakeTheThemesFills() {
        const Look look = fetchedLook();
        UiWorld w(look);
        QuickChatSheet* sheet = showQuickChatSheet(*w.c, w.page, [](const QString&) {});
        QVERIFY(sheet);
        auto* layer = w.c->read(popupControllerProvider)->lastLayer();
        QTRY_VERIFY(layer->contentRect().height() > 0);
        const auto role = [&](ThemeToken t) { return themeToken(look.brightness, look.style, t); };
        // One choice of each kind: 0 is the first sticker and 8 the first phrase.
        const struct {
            int choice;
            ThemeToken fill;
        } cases[] = {{0, ThemeToken::chatStickerTile}, {8, ThemeToken::chatOtherBubble}};
        for (const auto& c : cases) {
            QWidget* choice = sheet->choices()[c.choice];
            // The picture is in device pixels. The sample's x therefore needs scaling, 6 becoming
            // 12 at a ratio of 2, while shot.height() already counts them.
            const QImage shot = choice->grab().toImage();
            // Inside the rim, left of the content, halfway down.
            const QColor drawn = shot.pixelColor(int(6 * shot.devicePixelRatio()), shot.height() / 2);
            const QColor want = role(c.fill);
            // The three channel differences are added up, so 4 off in each still passes and 13 off
            // in one does not.
            QVERIFY2(std::abs(drawn.red() - want.red()) + std::abs(drawn.green() - want.green()) +
                             std::abs(drawn.blue() - want.blue()) <= 12,
                     qPrintable(QStringLiteral("choice %1 drawn %2, want %3").arg(c.choice).arg(drawn.name(), want.name())));
        }
        // The ink is read from the palette because smoothed letter edges blend into the fill and
        // give no exact pixel.
        const auto* phrase = sheet->choices()[8]->findChild<QLabel*>("phrase");
        QCOMPARE(phrase->palette().color(QPalette::WindowText).rgb(), role(ThemeToken::chatOtherBubbleInk).rgb());
    }

    void stickersMoveOnTheSheet_data() { addLookRows(); }
    void stickersMoveOnTheSheet() {
        const Look look = fetchedLook();
        UiWorld w(look);
        showQuickChatSheet(*w.c, w.page, [](const QString&) {});
        auto* layer = w.c->read(popupControllerProvider)->lastLayer();
        QTRY_VERIFY(!layer->findChildren<LottieView*>().isEmpty());
        QTest::qWait(150);
        const QImage first = w.shot();
        // At 30 frames a second, 200 ms is six frames, enough for a playing sticker to look
        // different.
        QTest::qWait(200);
        const QImage second = w.shot();
        // The whole window is compared, so one moving sticker is enough to pass. The loop below
        // asks each of the eight views by itself.
        QVERIFY(first != second);
        const auto views = layer->findChildren<LottieView*>();
        QCOMPARE(views.size(), 8);
        for (auto* v : views) QVERIFY(v->isLoaded() && v->shownFrame() >= 0);
        testsupport::saveScreenIfAsked(w.window, first, "quick_chat_" + look.name() + ".png");
        if (look.style == AppVisualStyle::royal)
            testsupport::saveScreenshotIfAsked(second, "quick_chat_" + look.name() + "_200ms.png");
    }
};

// QTEST_MAIN sets up the QApplication that widgets need. The .moc include has to follow because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(QuickChatTest)
#include "test_quick_chat.moc"
