// The developer pages: the engine console against the UCI shim, the
// result-video preview with the real videos (speed 4) and the ornate button
// designer with its printed C++, which this file also compiles.

#include "board/xiangqi_board_v2.h"
#include "test_paths.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "engine/uci_engine.h"
#include "rules/position.h"
#include "shared/devtools/engine_console_page.h"
#include "shared/devtools/ornate_button_designer.h"
#include "shared/devtools/result_video_preview_page.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include "process_probe.h"
#include "screen_check.h"
#include "test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace pelvaro;

namespace {

// The designer's opening options, as the designer prints them.
OrnateBackgroundButton* fixtureButton() {
    // The included text supplies the rest of this statement, semicolon included. fixtureText reads
    // the same file as plain text, so what is compiled here and what the printed options are
    // compared with cannot differ.
    return
#include "ornate_clone_options.inc"
}

// Returns the fixture without the white space at its ends, so a final newline in the file does not
// count. A file that cannot be opened gives an empty text, and the case fails at its comparison.
QString fixtureText() {
    QFile file(QStringLiteral(PELVARO_TEST_SOURCE_DIR "/shared/devtools/ornate_clone_options.inc"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Puts the end of the time stamp in front of the text before comparing, so the message has to
// match from its first character: asking for "READY!" does not find a line that reads "Engine is
// READY!".
bool hasLine(const QStringList& log, const QString& text) {
    for (const QString& line : log)
        if (line.endsWith(QStringLiteral("] ") + text)) return true;
    return false;
}

// Finds the first line at or after from whose message starts with prefix, or gives -1. The 15
// characters skipped are the time stamp: in "[09:05:03.042] " the brackets take 2, the time 12 and
// the space 1.
int indexOf(const QStringList& log, const QString& prefix, int from = 0) {
    for (int i = from; i < log.size(); ++i)
        if (log[i].mid(15).startsWith(prefix)) return i;
    return -1;
}

// One combination of brightness and language. The name goes into the picture's file name and is
// also split at its hyphen by previewScreenshotsMidWordWithTheCard, so it must keep the form
// brightness-language and agree with the two fields.
struct Look {
    const char* name;
    Brightness brightness;
    bool vietnamese;
};
const Look kLooks[] = {{"light-vi", Brightness::light, true},
                       {"light-en", Brightness::light, false},
                       {"dark-vi", Brightness::dark, true},
                       {"dark-en", Brightness::dark, false}};

}  // namespace

// Tests three separate pages that share one container, which is the default from initTestCase to
// cleanupTestCase. Because the container and the application outlive the single cases, a look
// chosen with useLook stays in force for the cases after it until another call changes it.
class TestDevtoolsPages : public QObject {
    Q_OBJECT
    ProviderContainer scope_{std::vector<Override>{}};

    // The console and designer cases call this with their page already open and take a picture
    // straight after, while the preview cases call it before they build the page; it has to work
    // both ways.
    void useLook(const Look& look) {
        // The app's theme and the container's, which painters read.
        scope_.read(themeControllerProvider)->setBrightness(look.brightness);
        AppTheme::apply(*qApp, AppColors(look.brightness));
        scope_.set(appLocalizationsProvider,
                   look.vietnamese ? &AppLocalizations::vietnamese() : &AppLocalizations::english());
    }

    // Makes a new engine object at each call, so the second Init in consoleAgainstTheShim gets an
    // engine with a process of its own.
    std::shared_ptr<WindowsChessEngine> shimEngine(const QString& dataDir) {
        auto engine = std::make_shared<WindowsChessEngine>(QStringLiteral(PELVARO_ENGINE_LAYOUT_DIR), dataDir);
        return engine;
    }

private slots:
    void initTestCase() {
        useCNumericLocale();
        // Set before any preview page exists. At four times the speed, a card due from second 5 to
        // 6 comes in after about 1.25 to 1.5 s, well inside the waits of 8 and 10 s further down.
        qputenv("PELVARO_MEDIA_SPEED", "4");
        setDefaultContainer(&scope_);
    }
    // Runs after the last case but before scope_ is destroyed with the test object, so the default
    // never refers to a container that is gone.
    void cleanupTestCase() { setDefaultContainer(nullptr); }

    // ---- engine console ----

    void consoleBeforeInitOnlyWarns() {
        // A factory that gives no engine is enough, since initEngine is not called here. analyze
        // and testNnue add one warning each, and analyze must not leave the page marked as busy.
        EngineConsolePage page([] { return std::shared_ptr<WindowsChessEngine>(); });
        page.analyze();
        page.testNnue();
        QCOMPARE(page.logLines().size(), 2);
        for (const QString& line : page.logLines()) {
            // Checks the stamp's shape first, because mid(15) on the next line finds the message
            // only if the stamp has exactly this width.
            QVERIFY2(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] ").match(line).hasMatch(), qPrintable(line));
            QCOMPARE(line.mid(15), QStringLiteral("⚠️ Engine not running. Initialize first!"));
        }
        QVERIFY(!page.isAnalyzing());
        QCOMPARE(engineConsoleLineColor(page.logLines()[0]), QColor(0xFF, 0xB7, 0x4D));
    }

    void consoleLineColours() {
        // The line carries the marks of both failure and success, and the colour for failure must
        // win whatever their order in the text.
        QCOMPARE(engineConsoleLineColor("x ❌ ERROR ✅"), QColor(0xE5, 0x73, 0x73));
        QCOMPARE(engineConsoleLineColor("✅ Engine is READY!"), QColor(0x81, 0xC7, 0x84));
        QCOMPARE(engineConsoleLineColor("📤 Engine: bestmove"), QColor(0x4D, 0xD0, 0xE1));
        QCOMPARE(engineConsoleLineColor(QString(39, QChar(0x2550))), QColor(0xFF, 0xF1, 0x76));
        QCOMPARE(engineConsoleLineColor("plain"), QColor(0xE0, 0xE0, 0xE0));
        // Hours, minutes and seconds are padded to two digits and milliseconds to three, so the
        // stamp is 15 characters wide even for 9:5:3 and 42 ms. An empty message still gets its
        // stamp.
        QCOMPARE(engineConsoleLogEntry("", QTime(9, 5, 3, 42)), QStringLiteral("[09:05:03.042] "));
    }

    void consoleAgainstTheShim() {
        // A machine without the program skips the case. In CI it runs on regardless, so that a
        // missing program shows up there as a failure.
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) QSKIP("fairy-stockfish is not installed");
        // Declared before the page, so the directory is removed only after the page and any engine
        // it still holds are gone.
        QTemporaryDir data;
        EngineConsolePage page([&] { return shimEngine(data.path()); });
        page.resize(900, 640);
        page.show();
        // Connected before initEngine so that no signal is missed. The same spy serves both Inits,
        // as each wait returns at the next signal.
        QSignalSpy inits(&page, &EngineConsolePage::initFinished);
        page.initEngine();
        // Init returns before the engine is ready: the page is marked as busy at once, and the
        // result comes with initFinished.
        QVERIFY(page.isInitializing());
        QVERIFY(inits.wait(20000));
        QVERIFY2(hasLine(page.logLines(), QStringLiteral("✅ Engine is READY!")), qPrintable(page.logLines().join('\n')));
        QVERIFY(page.isEngineRunning());
        const qint64 first = page.engine()->processId();
        QVERIFY(first > 0);

        // A second Init ends the first engine: one shim process is left.
        page.initEngine();
        QVERIFY(inits.wait(20000));
        const qint64 second = page.engine()->processId();
        QVERIFY(second > 0 && second != first);
        // The signal tells that the second engine is up, which does not prove that the first
        // process has ended, so that is waited for by itself.
        QVERIFY(testsupport::waitUntilGone({first}, 5000));
        QList<qint64> running;
        // Children that are still listed but no longer run are left out, so the list holds live
        // processes only and must contain just the second engine.
        for (qint64 pid : testsupport::childProcesses(getpid()))
            if (testsupport::processRuns(pid)) running << pid;
        QCOMPARE(running, QList<qint64>{second});

        QSignalSpy analyses(&page, &EngineConsolePage::analyzeFinished);
        page.analyze();
        QVERIFY(page.isAnalyzing());
        QVERIFY(analyses.wait(40000));
        const QStringList& log = page.logLines();
        const QString rule(39, QChar(0x2550));
        const int best = indexOf(log, QStringLiteral("🏆 BEST MOVE: "));
        // Above 0 and not merely found, because log[best - 1] is read next and would be out of
        // range for the first line.
        QVERIFY2(best > 0, qPrintable(log.join('\n')));
        QCOMPARE(log[best - 1].mid(15), rule);
        QCOMPARE(log[best + 1].mid(15), rule);
        // The result is a block of four lines: a rule, the move, a rule and the success message.
        // The neighbours are therefore checked by their distance from the line with the move.
        QCOMPARE(log[best + 2].mid(15), QStringLiteral("✅ Engine analysis SUCCESS!"));
        // Takes off the stamp and the label and leaves the bare move. size() and mid() both count
        // UTF-16 units, so the emoji, which takes two, is cut off correctly.
        const QString move = log[best].mid(15 + QStringLiteral("🏆 BEST MOVE: ").size());
        Position position;
        QVERIFY(position.loadFen(EngineConsolePage::kStartFen));
        QStringList legal;
        // The engine is free in its choice, so the move is looked up among all legal moves of the
        // start position and not compared with a fixed one.
        for (const Move& m : position.legalMovesWith({})) legal << QString::fromStdString(m.coordinateText());
        QVERIFY2(legal.contains(move), qPrintable(move));

        for (const Look& look : kLooks) {
            useLook(look);
            QVERIFY(testsupport::saveScreenIfAsked(page, page.grab().toImage(),
                                                       QStringLiteral("engine_console_%1.png").arg(look.name)));
        }

        QSignalSpy disposed(&page, &EngineConsolePage::disposeFinished);
        page.disposeEngine();
        QVERIFY(disposed.wait(5000));
        QVERIFY(!page.engine());
        QVERIFY(testsupport::waitUntilGone({second}, 5000));
        page.disposeEngine();  // nothing left to end: the lines only
        // disposeFinished comes for the second call too, although no engine was left, so a caller
        // can wait for it in either case.
        QTRY_COMPARE(disposed.size(), 2);
        QCOMPARE(page.logLines().last().mid(15), QStringLiteral("✅ Engine disposed"));
    }

    // ---- result-video preview ----

    void previewKeysCaptionsAndHide() {
        // Declared before the page that is given its address, so that it outlives the page.
        AppRouter router;
        ResultVideoPreviewPage page(&router);
        page.resize(520, 760);
        page.show();
        QCOMPARE(page.caption(), QStringLiteral("Choose Win or Lose to preview timing"));
        QVERIFY(!page.hideEnabled());
        page.findChild<QPushButton*>("preview-win")->click();
        QVERIFY(page.overlay());
        QCOMPARE(page.overlay()->key(), QStringLiteral("win-1"));
        QCOMPARE(page.caption(), QStringLiteral("Fake result scales in from second 5 to 6"));
        QVERIFY(page.hideEnabled());
        // The overlay covers the board exactly.
        QCOMPARE(page.overlay()->geometry(), page.board()->geometry());
        // Checks the proportion 47 to 52 by cross-multiplying, without division. A board of 470 by
        // 520 gives 24440 on both sides; one pixel more in width adds 52, which is just within the
        // limit.
        QVERIFY(qAbs(page.board()->width() * 52 - page.board()->height() * 47) <= 52);
        page.findChild<QPushButton*>("preview-win")->click();
        // The number counts the starts of both effects together. A second Win therefore gets a new
        // key, win-2, and the Lose after it lose-3, so each press can be told from the one before.
        QCOMPARE(page.overlay()->key(), QStringLiteral("win-2"));
        QCOMPARE(page.caption(), QStringLiteral("Fake result scales in from second 5 to 6"));
        page.findChild<QPushButton*>("preview-lose")->click();
        QCOMPARE(page.overlay()->key(), QStringLiteral("lose-3"));
        QCOMPARE(page.caption(), QStringLiteral("Fake result scales in from second 7 to 8"));
        page.findChild<QToolButton*>("preview-hide")->click();
        QVERIFY(!page.overlay());
        QVERIFY(!page.hideEnabled());
        QCOMPARE(page.caption(), QStringLiteral("Choose Win or Lose to preview timing"));
    }

    // The preview's ground, buttons and glyphs are the theme's in force, in
    // light and in dark (no stock grey buttons or slate glyphs).
    void previewTakesTheThemesRoles_data() {
        QTest::addColumn<int>("brightness");
        QTest::newRow("light") << int(Brightness::light);
        QTest::newRow("dark") << int(Brightness::dark);
    }
    void previewTakesTheThemesRoles() {
        QFETCH(int, brightness);
        const Brightness b = Brightness(brightness);
        useLook({"look", b, false});
        ResultVideoPreviewPage page;
        page.resize(520, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shot = page.grab().toImage();
        auto token = [b](ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
        // Lets each channel differ by up to 6 steps of 255: 100 against 106 still passes, 107 does
        // not.
        auto alike = [](const QColor& x, const QColor& y) {
            return std::abs(x.red() - y.red()) <= 6 && std::abs(x.green() - y.green()) <= 6 &&
                   std::abs(x.blue() - y.blue()) <= 6;
        };
        // Widget points are logical while the picture's pixels are physical, so the mapped point
        // is multiplied by the ratio. At a ratio of 2, the point (6, 20) of the page is read at
        // (12, 40).
        auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(&page, p) * shot.devicePixelRatio()); };
        QVERIFY2(alike(shot.pixelColor(1, 1), token(ThemeToken::pageGroundTop)),
                 qPrintable(QStringLiteral("ground %1").arg(shot.pixelColor(1, 1).name())));
        for (const char* name : {"preview-win", "preview-lose"}) {
            auto* button = page.findChild<QPushButton*>(name);
            QVERIFY(button);
            const QColor fill = at(button, QPoint(6, button->height() / 2));
            QVERIFY2(alike(fill, token(ThemeToken::sheetPanel)), qPrintable(QStringLiteral("%1 filled %2").arg(name, fill.name())));
            QCOMPARE(button->palette().color(QPalette::ButtonText), token(ThemeToken::sheetInk));
        }
        for (const char* name : {"preview-back", "preview-hide"}) {
            auto* button = page.findChild<QToolButton*>(name);
            QVERIFY(button);
            const QImage glyph = button->icon().pixmap(QSize(22, 22), 2).toImage();
            // One fully opaque pixel in the ink colour is enough. Smoothed edge pixels have an
            // alpha below 255 and are passed over, and both loops stop at the first hit.
            bool inked = false;
            for (int y = 0; y < glyph.height() && !inked; ++y)
                for (int x = 0; x < glyph.width() && !inked; ++x)
                    inked = glyph.pixelColor(x, y).alpha() == 255 && alike(glyph.pixelColor(x, y), token(ThemeToken::sheetInk));
            QVERIFY2(inked, name);
        }
    }

    // Any window shape shows no empty band beside the board: the board meets the title row above
    // and the buttons below, and the column stands in the window's middle.
    void previewColumnHasNoBands_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tall") << QSize(900, 1600);
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("narrow") << QSize(520, 760);
    }
    void previewColumnHasNoBands() {
        QFETCH(QSize, size);
        useLook({"look", Brightness::light, false});
        ResultVideoPreviewPage page;
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Gives each widget's rectangle in the page's coordinates, since geometry() is relative to
        // the parent and the widgets compared here need not share one.
        auto box = [&page](const QWidget* w) { return QRect(w->mapTo(&page, QPoint(0, 0)), w->size()); };
        auto* board = page.findChild<XiangqiBoardV2*>();
        auto* back = page.findChild<QToolButton*>("preview-back");
        auto* win = page.findChild<QPushButton*>("preview-win");
        QLabel* caption = nullptr;
        // The caption is found by the text it shows, which has to equal page.caption().
        for (QLabel* l : page.findChildren<QLabel*>())
            if (l->text() == page.caption()) caption = l;
        QVERIFY(board && back && win && caption);
        // Handles the layout events still waiting, so that the rectangles read next are the final
        // ones.
        QCoreApplication::processEvents();
        const QRect b = box(board), title = box(back), buttons = box(win), foot = box(caption);
        const QString where = QStringLiteral("title %1-%2, board %3-%4, buttons from %5, caption to %6 in %7 px")
                                  .arg(title.top()).arg(title.bottom()).arg(b.top()).arg(b.bottom())
                                  .arg(buttons.top()).arg(foot.bottom()).arg(size.height());
        QVERIFY2(b.top() - title.bottom() <= 14 && buttons.top() - b.bottom() <= 14, qPrintable(where));
        // Compares the space above the title with the space below the caption. In a page 760 px
        // high, a title starting at 20 and a caption ending at 735 leave 20 and 760 - 1 - 735 =
        // 24, a difference of 4 where 12 is allowed.
        QVERIFY2(std::abs(title.top() - (size.height() - 1 - foot.bottom())) <= 12, qPrintable(where));
        // The board must fill 95 % of the width it can have, which is the window less 24 px but at
        // most 520. For the 520 px window that is 496 * 95 / 100 = 471, for the two wider ones
        // 494.
        QVERIFY2(b.width() >= qMin(520, size.width() - 24) * 95 / 100, qPrintable(where));
    }

    void previewClosesAtTheVideosEnd() {
        ResultVideoPreviewPage page;
        page.resize(520, 760);
        page.show();
        page.showEffect(GameResultVideoEffect::win);
        // Hide is not pressed here, so the effect can go only when the video itself comes to its
        // end.
        QTRY_VERIFY_WITH_TIMEOUT(!page.shownEffect().has_value(), 8000);
        QVERIFY(!page.hideEnabled());
        QVERIFY(!page.overlay());
    }

    void previewScreenshotsMidWordWithTheCard() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const Look& look : kLooks) {
            // The check switches the variants itself: the first look is enough.
            if (testsupport::layoutCheckSkips(QString(look.name).split('-'))) continue;
            useLook(look);
            for (GameResultVideoEffect effect : {GameResultVideoEffect::win, GameResultVideoEffect::lose}) {
                ResultVideoPreviewPage page;
                page.resize(520, 760);
                page.show();
                page.showEffect(effect);
                // Waits until the card is well on its way in, so that the picture holds the video
                // and the card together.
                QTRY_VERIFY_WITH_TIMEOUT(page.overlay() && page.overlay()->stampValue() > 0.7, 10000);
                QVERIFY(testsupport::saveScreenIfAsked(page, page.grab().toImage(), QStringLiteral("result_video_%1_%2.png").arg(enumName(effect), look.name)));
            }
        }
    }

    // ---- ornate button designer ----

    void designerOpensAndPrints() {
        OrnateButtonDesigner designer;
        designer.resize(780, 900);
        designer.show();
        QCOMPARE(designerButtonId(designer.state()),
                 QStringLiteral("ornate.custom.bg6.gold_light.cta.chamfered.premium.stepped.edge.r18"));
        QCOMPARE(designer.previewButton()->options().id, designerButtonId(designer.state()));
        const QString text = ornateCloneOptionsText(designer.state());
        // The printed text has to equal the fixture, which is also compiled above. A change to the
        // printing therefore needs the .inc file brought into line, and that file must still
        // compile.
        QCOMPARE(text, fixtureText());
        // Has to stand before the click. Qt Test then expects exactly this debug message, keeps it
        // out of the output and fails the case if it does not come.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("\n===== OrnateBackgroundButton clone options =====\n") + text + '\n'));
        designer.findChild<QPushButton*>("designer-print")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(designer.snackText(), QStringLiteral("Đã in options ra log và copy snippet"));
        for (const Look& look : kLooks) {
            useLook(look);
            QVERIFY(testsupport::saveScreenIfAsked(designer, designer.grab().toImage(),
                                                       QStringLiteral("ornate_designer_%1.png").arg(look.name)));
        }
    }

    void printedTextBuildsTheSameButton() {
        // The fixture hands over a raw pointer, and the case takes ownership of it here.
        std::unique_ptr<OrnateBackgroundButton> button(fixtureButton());
        // A default state is the one the designer opens with, so the button compiled from the
        // printed text must carry the same options as one built from that state directly.
        const OrnateButtonOptions expected = designerButtonOptions(OrnateDesignerState{});
        const OrnateButtonOptions& got = button->options();
        QCOMPARE(got.id, expected.id);
        QCOMPARE(got.assetPath, expected.assetPath);
        QCOMPARE(got.title, expected.title);
        QCOMPARE(got.icon, MaterialIcon::autoAwesomeRounded);
        QVERIFY(got.palette == expected.palette);
        QCOMPARE(got.layout, expected.layout);
        QCOMPARE(got.effectiveHeight(), 58.0);
        QCOMPARE(got.cornerRadius, expected.cornerRadius);
        QCOMPARE(got.frameColor, expected.frameColor);
        QCOMPARE(got.showChevron, false);
        QVERIFY(button->isTappable());
    }

    void designerRules() {
        OrnateDesignerState state;
        state.chooseLayout(OrnateButtonLayout::wide);
        state.radius = 40;
        state.chooseLayout(OrnateButtonLayout::cta);
        // The limit is applied to the stored radius when the layout is chosen. The 40 set under
        // wide becomes 32 under cta, and going back to wide does not restore it.
        QCOMPARE(state.radius, 32.0);
        state.chooseLayout(OrnateButtonLayout::wide);
        QCOMPARE(state.radius, 32.0);
        QCOMPARE(state.placement, OrnateButtonBorderPlacement::edge);
        state.chooseLayout(OrnateButtonLayout::square);
        QCOMPARE(state.placement, OrnateButtonBorderPlacement::inset);
        state.chooseLayout(OrnateButtonLayout::wide);
        // Square moved the border inset, and wide leaves it there: the edge placement from before
        // is not remembered.
        QCOMPARE(state.placement, OrnateButtonBorderPlacement::inset);
        for (int bg = 0; bg < 12; ++bg) {
            state.background = bg;
            // Backgrounds 0, 1 and 11 take the light palette and the other nine crimson. Both the
            // options and the printed text are checked, so that the two cannot drift apart.
            const bool light = bg == 0 || bg == 1 || bg == 11;
            QVERIFY(designerButtonOptions(state).palette == (light ? OrnateButtonPalette::light() : OrnateButtonPalette::crimson()));
            QCOMPARE(ornateCloneOptionsText(state).contains("OrnateButtonPalette::light()"), light);
        }
        OrnateDesignerState radius;
        radius.radius = 17.6;
        // The id rounds the radius to a whole number while the printed code keeps 17.6, so radii
        // of 17.6 and 18 end in the same r18.
        QVERIFY(designerButtonId(radius).endsWith(".r18"));
        QVERIFY(ornateCloneOptionsText(radius).contains("  .cornerRadius = 17.6,"));
        for (OrnateButtonLayout layout : {OrnateButtonLayout::cta, OrnateButtonLayout::wide, OrnateButtonLayout::square}) {
            OrnateDesignerState s;
            s.chooseLayout(layout);
            const QString printed = ornateCloneOptionsText(s);
            const bool wide = layout == OrnateButtonLayout::wide;
            QCOMPARE(printed.contains(".subtitle = "), wide);
            QCOMPARE(printed.contains(".showChevron = true,"), wide);
            // Only wide is held to a particular icon. For cta and square the bare prefix is
            // searched for, so any MaterialIcon will do.
            QCOMPARE(printed.contains(wide ? "MaterialIcon::menuBookRounded" : "MaterialIcon::"), true);
        }
        // The step lies exactly at 720: one pixel less gives two columns, 720 itself already four.
        QCOMPARE(OrnateButtonDesigner::squareColumns(719), 2);
        QCOMPARE(OrnateButtonDesigner::squareColumns(720), 4);
    }
};

QTEST_MAIN(TestDevtoolsPages)
#include "test_devtools_pages.moc"
