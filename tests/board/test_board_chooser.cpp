/*
 * Checks the picker for board skins and piece sets against the style settings it shows and
 * changes. A tap on a tile goes to the settings notifier, and the caption, the marks on the tiles
 * and the preview are then read back from the picker. The notifier belongs to the scope that all
 * tests of the class share, so a test that changes a style sets board4 and piece4 again at its
 * end. The last test only makes pictures and runs on request.
 */
#include "board/board_chooser.h"
#include "board/board_style_settings.h"
#include "board/piece_texture_manager.h"
#include "board/xiangqi_board_v2.h"
#include "core/theme_controller.h"
#include "shell/theme.h"
#include "board_test_scope.h"
#include "screenshots.h"

#include <QtTest>

using namespace pelvaro;

class BoardChooserTest : public QObject {
    Q_OBJECT
    testing::BoardTestScope scope_;
    BoardStyleSettingsNotifier& style() { return scope_.style(); }

private slots:
    void initTestCase() {
        scope_.textures().loadGlyphs();
        style().loadNow();  // no store: defaults
    }

    void captionAndMarksFollowTheSettings() {
        BoardAndPiecesPicker picker;
        // These names belong to the default ids board4 and piece4, whose tiles stand at index 3 of
        // both lists.
        QCOMPARE(picker.caption(), QString("Celadon Jade / Terracotta"));
        picker.setLanguage("vi");
        QCOMPARE(picker.caption(), QString::fromUtf8("Thanh Ngọc / Đất Nung Cam"));
        picker.setLanguage("en");
        QCOMPARE(picker.skinTiles().size(), 12);
        QCOMPARE(picker.setTiles().size(), 19);
        QVERIFY(picker.skinTiles()[3]->selectedTile());
        // The signal is emitted directly, so the test depends on neither layout nor mouse events.
        emit picker.setTiles()[13]->tapped();  // Modern Yuji
        QCOMPARE(style().state().pieceSetId, QString("code_modern"));
        QCOMPARE(picker.caption(), QString("Celadon Jade / Modern Yuji"));
        QVERIFY(picker.setTiles()[13]->selectedTile());
        QVERIFY(!picker.setTiles()[3]->selectedTile());
        QCOMPARE(picker.preview()->params().pieceSet->id, QString("code_modern"));
        // The preview follows the settings but must not take moves.
        QVERIFY(!picker.preview()->params().interactive);
        emit picker.skinTiles()[6]->tapped();
        QCOMPARE(picker.caption(), QString("Light Wood / Modern Yuji"));
        // Puts the shared settings back for the tests that follow.
        style().setPieceSet("piece4");
        style().setBoardSkin("board4");
    }

    void unknownStoredIdsMarkNothing() {
        // An id that no skin has. The caption falls back to the default names, yet no tile is
        // marked as chosen, and a tap still stores a proper id.
        style().setBoardSkin("board99");
        BoardAndPiecesPicker picker;
        QCOMPARE(picker.caption(), QString("Celadon Jade / Terracotta"));
        for (auto* t : picker.skinTiles()) QVERIFY(!t->selectedTile());
        emit picker.skinTiles()[0]->tapped();
        QCOMPARE(style().state().boardSkinId, QString("board1"));
        style().setBoardSkin("board4");
    }

    // The sheet in each theme and language, for a look by eye.
    void screenshots() {
        // Leaves before the theme is touched, so an ordinary run changes nothing.
        if (qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
        ThemeController* theme = scope_.container().read(themeControllerProvider).get();
        for (const bool dark : {false, true})
            for (const char* language : {"vi", "en"}) {
                // The theme is applied before the host and picker are built, so they are created
                // with the colours of this round.
                theme->setBrightness(dark ? Brightness::dark : Brightness::light);
                AppTheme::apply(*qApp, theme->colors());
                QWidget host;
                host.setAutoFillBackground(true);
                host.resize(720, 900);
                // A child of the host on the stack, so it is deleted with it at the end of each
                // round.
                auto* picker = new BoardAndPiecesPicker(&host);
                picker->setLanguage(language);
                // Leaves 120 pixels free above the picker and fills the host to its lower edge:
                // 120 + 780 = 900.
                picker->setGeometry(0, 120, 720, 780);
                host.show();
                QVERIFY(QTest::qWaitForWindowExposed(&host));
                QTest::qWait(300);
                QVERIFY(testsupport::saveScreenshotIfAsked(
                    host.grab().toImage(),
                    QString("board_chooser_%1_%2.png").arg(language, dark ? "dark" : "light")));
            }
        theme->setBrightness(Brightness::light);
    }
};

QTEST_MAIN(BoardChooserTest)
#include "test_board_chooser.moc"
