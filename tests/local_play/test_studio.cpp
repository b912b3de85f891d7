// The Studio: its FEN text functions, the set-up state and the saved
// position, the page's layout, the paste dialogs, board recognition against
// the development server (real sockets, the real picker path with the file
// injected), the reference overlay and the learn tab's card.

#include "board/piece_palette.h"
#include "test_paths.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "local_play/studio/create_analyze_promo.h"
#include "local_play/studio/studio_board_recognizer.h"
#include "local_play/studio/studio_position_panel.h"
#include "local_play/studio/studio_reference_overlay.h"
#include "local_play/studio/xiangqi_create.h"
#include "local_play/studio/xiangqi_create_board.h"
#include "rules/position.h"
#include "services/deployment_settings.h"
#include "services/network_providers.h"
#include "shared/media/image_compress_helper.h"
#include "shared/widgets/promo_card_entry.h"
#include "shell/popups/loading_service.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/theme.h"

#include "board_photo.h"
#include "devserver/dev_server.h"
#include "devserver/image_host_module.h"
#include "process_probe.h"
#include "screen_check.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

namespace {

// The start position as the page itself writes it, side to move included. kStartBoard is its board
// field alone, so a test can append its own side and counters, such as kStartBoard + " b - - 0 1"
// after the side is toggled.
const QString kStart = XiangqiCreate::kStartFen;
// Rows run from the top: row 0 holds the black pieces in lower case and row 9 the red ones in
// capitals. The red general is therefore at {9, 4} in the squares used below.
const QString kStartBoard = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR");
// A position that differs from the start, so a test which loads it can tell a real load from a
// board left as it was.
const QString kMiddleBoard = QStringLiteral("r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/6P2/P1P1P3P/1C2C1N2/9/RNBAKAB1R");

// Hands out the file a test chose, as the file dialog would.
class FilePicker : public StudioImagePicker {
public:
    // The future is already finished when the caller receives it, so its result is there whether
    // the caller waits or attaches a watcher later. Without finish() the promise's destructor
    // would cancel the future, and the pick would not read as a plain result.
    QFuture<StudioPickedImage> pick(StudioImageSource source, QWidget*) override {
        sources.append(source);
        QPromise<StudioPickedImage> p;
        p.start();
        p.addResult(next);
        p.finish();
        return p.future();
    }
    // Stays in force for later picks until a test replaces it. A default-made value stands for a
    // cancelled dialog.
    StudioPickedImage next;
    QList<StudioImageSource> sources;
};

// The surroundings of one test: a container with its test overrides, a top-level window and a
// store on disk. Tests either open a whole page in the window or build an XiangqiCreate on the
// container without one. One World should live at a time, because it registers its container as
// the process-wide default.
struct World {
    // Declared first and so destroyed last: the store and the container, which may still use the
    // directory, are gone before it is removed.
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<FilePicker> picker = std::make_shared<FilePicker>();
    std::shared_ptr<RecordingAnalyticsBackend> analytics = std::make_shared<RecordingAnalyticsBackend>();
    std::shared_ptr<LocalStore> store;
    // Counts calls of the launcher that the constructor installs in place of the real quick
    // settings sheet.
    int quickSettings = 0;

    // timeScale stretches or shrinks popup timing: 0.01 turns a 30 s limit into 300 ms. A storeDir
    // given by the test outlives this World, so a second World on the same directory sees what the
    // first one saved, as after a restart.
    explicit World(const QString& language = QStringLiteral("vi"), Brightness brightness = Brightness::light,
                   QSize size = QSize(1280, 720), const QString& imageHost = QString(), double timeScale = 1,
                   AppVisualStyle style = AppVisualStyle::classic, const QString& storeDir = QString()) {
        store = std::make_shared<LocalStore>(storeDir.isEmpty() ? dir.path() : storeDir);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->imageHostUrl = imageHost;
        // The overrides go in with the container's construction, before anything can read a
        // provider and get the real picker, store or analytics.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            localStoreProvider.overrideWithValue(store),
            popupTimingProvider.overrideWithValue(PopupTiming{0.02, timeScale}),
            deploymentSettingsProvider.overrideWithValue(settings),
            studioImagePickerProvider.overrideWithValue(std::static_pointer_cast<StudioImagePicker>(picker)),
            analyticsProvider.overrideWithValue(std::make_shared<AppAnalytics>(analytics)),
            visualStyleProvider.overrideWithValue(style)});
        // The language has to be set before a page is made, since tests compare the texts the
        // widgets show straight after open().
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        c->read(themeControllerProvider)->setBrightness(brightness);
        // The lambda keeps a pointer to this World, so the World must stay at its address for as
        // long as the container can call it.
        c->set(quickSettingsLauncherProvider, QuickSettingsLauncher{[this](QWidget*) { ++quickSettings; }});
        AppFonts::load();
        // The colours are read after setBrightness, so the application gets the palette of the
        // brightness this test asked for.
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        // A raw pointer to a container this World owns. The destructor has to clear it before the
        // container goes.
        setDefaultContainer(c.get());
        // The scale comes from the size the test asked for and not from the real screen, which
        // keeps layouts comparable between machines.
        c->set(screenScaleProvider, ScreenScale::forWindow(size));
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(size);
        // The layout belongs to the window. With its margins at zero a page fills the window
        // exactly, and the overlay test relies on this when it expects the page to become 900x1600
        // along with the window.
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // The order matters. The window goes first, because a page in it saves its position on
    // disposal and needs a living container for that. The default pointer is cleared next, so it
    // does not dangle once the container is freed.
    ~World() {
        window.reset();
        setDefaultContainer(nullptr);
        c.reset();
    }

    // The window owns the returned page through its layout, so a test need not delete it. Use
    // close() when the page must go before the World does.
    XiangqiCreateBoard* open(const QString& fen = {}, const QString& mode = {}) {
        auto* page = new XiangqiCreateBoard(*c, fen, mode);
        window->layout()->addWidget(page);
        window->show();
        QCoreApplication::processEvents();  // the start routine runs after the first frame
        QCoreApplication::processEvents();
        return page;
    }
    // Deletes at once and not through deleteLater(), so the save made on disposal has happened by
    // the time this returns and the next open() can read it.
    void close(XiangqiCreateBoard* page) {
        delete page;
        QCoreApplication::processEvents();
    }
    // Names in the order they were recorded, so a test can compare the whole list or look at the
    // last entry.
    QStringList events() const {
        QStringList out;
        for (const auto& e : analytics->events) out << e.name;
        return out;
    }
};

// Cuts the FEN at its first blank: "9/9/9/9/9/9/9/9/9/9 w - - 0 1" gives the ten rows without the
// side and the counters.
QString boardField(const XiangqiCreate& s) { return s.currentFen().section(QLatin1Char(' '), 0, 0); }

// Returns the full path. The file is flushed and closed when f goes out of scope, before the
// caller can hand the path to the picker. A failure aborts the run, since a missing fixture would
// otherwise look like a failed recognition.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write a fixture");
    return f.fileName();
}

// Waits for the page's recognition to end, with the notice it showed (empty when none).
QString recognise(XiangqiCreateBoard* page, StudioImageSource source = StudioImageSource::gallery, int timeoutMs = 8000) {
    // Both spies are attached before the call, because a refusal or a cancelled pick may end the
    // recognition before recognizeBoard() returns.
    QSignalSpy finished(&page->state(), &XiangqiCreate::recognitionFinished);
    QSignalSpy notices(&page->state(), &XiangqiCreate::noticeRequested);
    page->state().recognizeBoard(source);
    // wait() looks for a new emission. If the signal had already come, waiting would use up the
    // whole timeout, hence the check first.
    if (finished.isEmpty()) finished.wait(timeoutMs);
    // An empty text says that no notice came, not that a board was placed. Tests that expect a
    // board also compare the FEN or look for the overlay.
    return notices.isEmpty() ? QString() : notices.last().first().toString();
}

// Deletes the layers outright, without their closing animation. Code that searches the window for
// a dialog afterwards cannot find an old one that is still fading. findChildren() returns a list
// of its own, so deleting while looping does not disturb it.
void closeModals(QWidget* window) {
    for (ModalLayer* l : window->findChildren<ModalLayer*>()) delete l;
    QCoreApplication::processEvents();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the one of
// the same name ending in _data, once per row. Tests build their own Worlds, so what they share is
// process state such as the clipboard, which a test sets before it depends on it.
class StudioTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::load(); }

    // ---- text functions ----

    void textFunctions_data() {
        // The first column picks the function under test. A word other than normalize, complete or
        // reply falls through to cleanLoaderMessage.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Runs of blanks shrink to one and the ends are trimmed. E becomes B inside the board
        // field, while the lone E in a later field stays as it is, so the replacement must not run
        // over the whole text.
        QTest::newRow("normalize blanks and elephants")
            << "normalize" << "  rnEakaEnr/9  b   -  E 0 1 " << "rnBakaBnr/9 b - E 0 1";
        // Blanks alone count as no text and do not become an empty board. Completion treats
        // nothing differently, as its own row shows.
        QTest::newRow("normalize empty") << "normalize" << "   " << "";
        // A missing side is filled in as "r", although currentFen() writes red as "w". Both
        // letters must be read as red to move.
        QTest::newRow("complete bare field") << "complete" << kStartBoard << kStartBoard + " r - - 0 1";
        QTest::newRow("complete field and side") << "complete" << kStartBoard + " b" << kStartBoard + " b - - 0 1";
        // Six fields are complete already: the counters 12 and 30 are kept and only the outer
        // blanks go.
        QTest::newRow("complete six fields") << "complete" << " " + kStartBoard + " w - - 12 30 "
                                             << kStartBoard + " w - - 12 30";
        // With five fields the counters are incomplete, so the lone 12 is dropped and the defaults
        // 0 and 1 take their place. The side is still kept.
        QTest::newRow("complete five fields") << "complete" << kStartBoard + " w - - 12"
                                              << kStartBoard + " w - - 0 1";
        // No text completes to ten empty rows with red to move, so the caller gets a readable FEN
        // here too.
        QTest::newRow("complete nothing") << "complete" << "" << "9/9/9/9/9/9/9/9/9/9 r - - 0 1";
        // The value's own blanks are trimmed, so a padded reply compares equal to the plain FEN.
        QTest::newRow("reply fen") << "reply" << "{\"fen\": \" " + kStart + " \"}" << kStart;
        QTest::newRow("reply xfen") << "reply" << "{\"xfen\": \"" + kStartBoard + " b\"}" << kStartBoard + " b";
        // A "fen" that is a number does not end the search: the text under "xfen" is used instead.
        QTest::newRow("reply fen not text") << "reply" << "{\"fen\": 3, \"xfen\": \"x/y b\"}" << "x/y b";
        QTest::newRow("reply bare text") << "reply" << "  " + kStartBoard + " w\n" << kStartBoard + " w";
        // An object with neither key comes back as its raw text. It is left to the FEN loading
        // that follows to refuse it.
        QTest::newRow("reply object without keys") << "reply" << "{\"board\": 1}" << "{\"board\": 1}";
        // The reply is valid JSON with a good FEN, but 600 * 1024 = 614400 characters of padding
        // carry it over the cap. The empty result shows that size is judged whatever the content.
        QTest::newRow("reply over the size cap")
            << "reply" << "{\"fen\": \"" + kStart + "\", \"pad\": \"" + QString(600 * 1024, u'x') + "\"}" << "";
        // Both technical prefixes go and only the validator's own sentence is left to show to the
        // user.
        QTest::newRow("loader message") << "clean" << "Exception: Failed to load FEN: Thiếu tướng"
                                        << "Thiếu tướng";
    }
    void textFunctions() {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString got;
        if (function == "normalize") got = XiangqiCreate::normalizeFen(input);
        else if (function == "complete") got = XiangqiCreate::completePastedFen(input);
        else if (function == "reply") got = XiangqiCreate::parseRecognitionReply(input.toUtf8());
        else got = XiangqiCreate::cleanLoaderMessage(input);
        QCOMPARE(got, expected);
    }

    // Covers the letter table, the palettes and the lenient board reader, which other tests lean
    // on: a tap on palette tile 0 is expected to give a general and a tap on tile 4 a chariot.
    void pieceLettersAndPalettes() {
        // B and E are two spellings of the elephant. Reading takes either one, and saving writes B
        // or b.
        QCOMPARE(XiangqiCreate::pieceTypeFromLetter('B'), std::optional(PieceType::elephant));
        QCOMPARE(XiangqiCreate::pieceTypeFromLetter('E'), std::optional(PieceType::elephant));
        // The horse is written n or N in these FENs, so H is an unknown letter and gives no piece.
        QCOMPARE(XiangqiCreate::pieceTypeFromLetter('H'), std::nullopt);
        const QList<BoardPiece> red = XiangqiCreate::redPalette();
        // A full side: one general, five soldiers and two each of the other five kinds, 1 + 5 + 10
        // = 16.
        QCOMPARE(red.size(), 16);
        QCOMPARE(red.first().type, PieceType::general);
        QCOMPARE(red.count(BoardPiece{PieceType::soldier, Side::red}), 5);
        QCOMPARE(XiangqiCreate::blackPalette().count(BoardPiece{PieceType::advisor, Side::black}), 2);
        // Ten rows or nothing; letters it does not know take a column.
        QVERIFY(!XiangqiCreate::parseBoardField(QStringLiteral("9/9/9")));
        // The last row adds up to nine columns: x takes column 0, E stands on 1, the digit 2 skips
        // 2 and 3, K stands on 4 and the digit 4 fills the rest. If x took no column, both red
        // pieces would land one square too far left.
        const auto pieces = XiangqiCreate::parseBoardField(QStringLiteral("4k4/9/9/9/9/9/9/9/9/xE2K4"));
        QVERIFY(pieces);
        QCOMPARE(int(pieces->size()), 3);
        // Pieces come in reading order, so index 0 is the black general of the top row and the red
        // pieces follow.
        QCOMPARE(pieces->at(1).first, (BoardSquare{9, 1}));
        QCOMPARE(pieces->at(1).second, (BoardPiece{PieceType::elephant, Side::red}));
        QCOMPARE(pieces->at(2).first, (BoardSquare{9, 4}));
    }

    // ---- set-up state and saved position ----

    void startsFromNothingRouteFenAndPuzzle() {
        {
            // An empty store and no route FEN: the state falls back to the start position, red to
            // move, unflipped.
            World w;
            XiangqiCreate s(*w.c, {}, {});
            s.initialize();
            QCOMPARE(s.currentFen(), kStart);
            QVERIFY(s.redToMove());
            QVERIFY(!s.flipped());
        }
        {
            World w;
            const QString blackToMove = kMiddleBoard + " b - - 0 1";
            XiangqiCreate s(*w.c, blackToMove, {});
            s.initialize();
            QCOMPARE(s.currentFen(), blackToMove);
            QVERIFY(!s.redToMove());
            QVERIFY(!w.store->contains(XiangqiCreateStorage::kFenKey));  // nothing saved until an edit
            // A flip counts as an edit and writes the FEN too, although the position itself has
            // not changed.
            s.flipBoard();
            QCOMPARE(w.store->getString(XiangqiCreateStorage::kFenKey), std::optional(blackToMove));
        }
        {
            World w;
            // Without a red general the position cannot pass the validator, yet it can still be
            // drawn. That is the case puzzle mode has to turn down without losing the board.
            const QString oneGeneral = QStringLiteral("4k4/9/9/9/9/9/9/9/9/9 w - - 0 1");
            XiangqiCreate s(*w.c, oneGeneral, QStringLiteral("puzzle"));
            int puzzles = 0;
            // Hooks are given by place: the first is called for play and the third for a puzzle.
            // An empty one leaves that mode without a handler.
            s.setModeHooks({{}, {}, [&](const QString&) { ++puzzles; }});
            QSignalSpy notices(&s, &XiangqiCreate::noticeRequested);
            s.initialize();
            // The expected notice is built from the validator's own answer, so a new wording in
            // the rules does not break this test.
            const auto error = Position().validateFen(oneGeneral.toStdString());
            QVERIFY(error);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().first().toString(), "FEN cờ tướng không hợp lệ: " + QString::fromStdString(*error));
            QCOMPARE(puzzles, 0);
            // After the refusal the state remains in set-up with the faulty position on the board,
            // where the user can mend it.
            QVERIFY(s.setupMode());
            QCOMPARE(boardField(s), QStringLiteral("4k4/9/9/9/9/9/9/9/9/9"));
        }
    }

    // The editor accepts positions the rules refuse, and the check comes when a mode is entered.
    // This test walks one state through both outcomes, so the order of its steps matters:
    // savedSetupFen() must still be empty when the legal position is tried.
    void editorFensAndChecks() {
        World w;
        XiangqiCreate s(*w.c, {}, {});
        s.initialize();
        s.resetBoard();
        QCOMPARE(s.currentFen(), QStringLiteral("9/9/9/9/9/9/9/9/9/9 w - - 0 1"));
        s.loadDefaultPosition();
        // The toggle changes the side field alone. The board field and the counters stay as
        // loaded.
        s.toggleSideToMove();
        QCOMPARE(s.currentFen(), kStartBoard + " b - - 0 1");
        // Five red chariots: the editor takes them, Play and Analyze refuse with the validator's text.
        s.resetBoard();
        // Both generals are in place, so the refusal that follows comes from the number of
        // chariots and not from a missing general.
        s.board().setPieceAt({0, 4}, BoardPiece{PieceType::general, Side::black});
        s.board().setPieceAt({9, 4}, BoardPiece{PieceType::general, Side::red});
        for (int col = 0; col < 5; ++col) s.board().setPieceAt({5, col}, BoardPiece{PieceType::chariot, Side::red});
        // setPieceAt() works on the board directly, so the state is told of the edit here as it
        // would be after a user's own change.
        s.onBoardEdited();
        QVERIFY(boardField(s).contains(QStringLiteral("RRRRR")));
        QString played;
        s.setModeHooks({[&](const QString& fen) { played = fen; }, {}, {}});
        QSignalSpy notices(&s, &XiangqiCreate::noticeRequested);
        // Both entries run the same kind of check, and each raises its own notice, which makes
        // two. The play hook must not have been called by then.
        s.onPlayPressed();
        s.enterAnalysisMode();
        QCOMPARE(notices.size(), 2);
        const QString message = notices.first().first().toString();
        QVERIFY2(!message.isEmpty() && !message.contains("Exception") && !message.contains("Failed to load FEN"),
                 qPrintable(message));
        QVERIFY(played.isEmpty());
        // The position to return to is remembered when a mode is entered with a legal board. A
        // refused attempt leaves it unset.
        QVERIFY(!s.savedSetupFen());
        QVERIFY(s.setupMode());
        // A legal position passes and is remembered.
        s.loadDefaultPosition();
        s.onPlayPressed();
        QCOMPARE(played, kStart);
        QCOMPARE(s.savedSetupFen(), std::optional(kStart));
    }

    // Three Worlds one after another on one directory stand for three runs of the program. The
    // inner scopes destroy each World before the next starts, so what carries over can only have
    // come from the disk.
    void savedPositionSurvivesRestart() {
        QTemporaryDir dir;
        {
            World w(QStringLiteral("vi"), Brightness::light, QSize(1280, 720), {}, 1, AppVisualStyle::classic, dir.path());
            XiangqiCreate s(*w.c, {}, {});
            s.initialize();
            // Flipped before the position is applied, so the next run also shows that loading a
            // text leaves the orientation alone.
            s.flipBoard();
            // Elephants written E/e are placed as elephants and saved as B/b.
            QVERIFY(s.applyFenText(QStringLiteral("4k4/9/2e6/9/9/9/9/2E6/9/4K4 b")));
            QCOMPARE(s.board().pieceAt({2, 2}), std::optional(BoardPiece{PieceType::elephant, Side::black}));
            s.onBoardEdited();
        }
        {
            World w(QStringLiteral("vi"), Brightness::light, QSize(1280, 720), {}, 1, AppVisualStyle::classic, dir.path());
            XiangqiCreate s(*w.c, {}, {});
            s.initialize();
            // Orientation and side to move are restored along with the pieces. A fresh state would
            // be unflipped with red to move.
            QVERIFY(s.flipped());
            QVERIFY(!s.redToMove());
            QCOMPARE(s.currentFen(), QStringLiteral("4k4/9/2b6/9/9/9/9/2B6/9/4K4 b - - 0 1"));
            QCOMPARE(w.store->getString(XiangqiCreateStorage::kFenKey),
                     std::optional(QStringLiteral("4k4/9/2b6/9/9/9/9/2B6/9/4K4 b - - 0 1")));
        }
        // Reset, leave (the page saves on disposal), reopen: an empty board.
        {
            World w(QStringLiteral("vi"), Brightness::light, QSize(1280, 720), {}, 1, AppVisualStyle::classic, dir.path());
            auto* page = w.open();
            page->toolbarButton(QStringLiteral("toolReset"))->click();
            // A reset removes the saved FEN at once. A missing key alone would bring back the
            // start position on the next opening, so the save at disposal below is what keeps the
            // board empty.
            QVERIFY(!w.store->contains(XiangqiCreateStorage::kFenKey));
            // Deleting the page triggers that save, so it must come before the second open().
            w.close(page);
            auto* again = w.open();
            QCOMPARE(boardField(again->state()), XiangqiCreate::kEmptyBoardField);
            // The flip made in the first run is still there: a reset clears the pieces, not the
            // orientation.
            QVERIFY(again->state().flipped());
        }
    }

    // Two promises are tested together: incomplete or illegal texts still load when their rows can
    // be read, and a text that cannot be read changes neither the board nor what is saved later.
    void pasteIsLenientAndRefusalKeepsEverything() {
        World w;
        XiangqiCreate s(*w.c, {}, {});
        s.initialize();
        // A board field alone is enough. The missing side is read as red, and currentFen() then
        // writes it as "w".
        QVERIFY(s.applyFenText(kStartBoard));
        QCOMPARE(s.currentFen(), kStart);
        QVERIFY(s.redToMove());
        // A composed, saved position survives a text of eleven rows.
        QVERIFY(s.applyFenText(QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b")));
        s.onBoardEdited();
        const QString composed = s.currentFen();
        // Eleven rows cannot be laid on a board of ten, so not even the fallback reader takes
        // them.
        QVERIFY(!s.applyFenText(QStringLiteral("9/9/9/9/9/9/9/9/9/9/9 w")));
        QCOMPARE(s.currentFen(), composed);
        // Saving once more after the refusal would show a half-applied text that the first
        // comparison missed, such as a changed side.
        s.onBoardEdited();  // the next save keeps it too
        QCOMPARE(w.store->getString(XiangqiCreateStorage::kFenKey), std::optional(composed));
        // The fallback reader: a field the rules refuse, side "w" and "b".
        QVERIFY(s.applyFenText(QStringLiteral("RRRRRRRRR/9/9/9/9/9/9/9/9/9 b")));
        // Nine chariots and no generals are illegal, but the rows have the right shape, so the
        // position is placed for editing.
        QCOMPARE(boardField(s), QStringLiteral("RRRRRRRRR/9/9/9/9/9/9/9/9/9"));
        QVERIFY(!s.redToMove());
        QVERIFY(s.applyFenText(QStringLiteral("RRRRRRRRR/9/9/9/9/9/9/9/9/9 w")));
        QVERIFY(s.redToMove());
    }

    // Going back works in two steps: the first leaves the mode and restores the set-up position,
    // the second asks the owner to leave the page.
    void backLeavesModesThenPage() {
        World w;
        XiangqiCreate s(*w.c, {}, {});
        s.initialize();
        // Black to move makes the set-up differ from the default, so the restored FEN below cannot
        // be mistaken for a freshly loaded start position.
        s.toggleSideToMove();
        // The state does not enter play mode by itself here: the hook does it, in the place of a
        // real game controller.
        s.setModeHooks({[&](const QString&) { s.setPlayMode(true); }, {}, {}});
        s.onPlayPressed();
        QVERIFY(s.playMode());
        // Advances a first-column soldier by one square, trying red's at row 6 and then black's at
        // row 3. Whichever side is to move, the board now differs from the set-up, so there is
        // something for goBack() to undo.
        QVERIFY(s.board().tryMoveWithRules({6, 0}, {5, 0}) || s.board().tryMoveWithRules({3, 0}, {4, 0}));
        QSignalSpy leave(&s, &XiangqiCreate::leaveRequested);
        s.goBack();
        QVERIFY(s.setupMode());
        QCOMPARE(s.currentFen(), kStartBoard + " b - - 0 1");
        // A step out of a mode must not also ask to leave the page. One press of the button would
        // otherwise close it and skip the editor.
        QCOMPARE(leave.size(), 0);
        s.goBack();
        QCOMPARE(leave.size(), 1);
    }

    // ---- the page ----

    void layoutRulesAndPalettes() {
        // Two conditions have to hold: 600x500 is landscape but too narrow, and 700x900 is broad
        // enough but upright. Both fall back to the layout with the palettes above and below.
        QVERIFY(StudioBoardArea::wideLayout({800, 600}));
        QVERIFY(!StudioBoardArea::wideLayout({600, 500}));
        QVERIFY(!StudioBoardArea::wideLayout({700, 900}));
        // Too little height keeps the board at 240 wide.
        QCOMPARE(StudioBoardArea::boardWidthFor({900, 100}, true, true), 240.0);
        QCOMPARE(StudioBoardArea::boardWidthFor({840, 1140}, false, true), 800.0);

        // An upright window, so the palettes stand above and below the board and the comparisons
        // are made on top and bottom edges. All the geometries are those of widgets in the same
        // board area.
        World w(QStringLiteral("en"), Brightness::light, QSize(600, 900));
        auto* page = w.open();
        StudioBoardArea* area = page->boardArea();
        QVERIFY(!area->wide());
        QVERIFY(area->topPalette()->geometry().bottom() < area->board()->geometry().top());
        QCOMPARE(area->topPalette(), area->blackPaletteView());
        // The palettes trade places with the sides of the board, so a side's pieces stay next to
        // its own end after a flip.
        page->toolbarButton(QStringLiteral("toolFlip"))->click();
        QCOMPARE(area->topPalette(), area->redPaletteView());
        QVERIFY(area->redPaletteView()->geometry().bottom() < area->board()->geometry().top());
        QVERIFY(area->blackPaletteView()->geometry().top() > area->board()->geometry().bottom());
        // Picking a palette piece and tapping a square places it.
        area->redPaletteView()->tapTile(4);  // chariot
        QCOMPARE(page->state().selectedPalettePiece(), std::optional(BoardPiece{PieceType::chariot, Side::red}));
        // The piece was picked before this reset, so the tap below also shows that a reset keeps
        // the selection.
        page->toolbarButton(QStringLiteral("toolReset"))->click();
        XiangqiBoardV2* board = area->board();
        // The point is asked of the board, which has just been flipped. A hand-computed point for
        // {4, 4} would land on another row.
        QTest::mouseClick(board, Qt::LeftButton, {}, board->squareCentre({4, 4}).toPoint());
        QCOMPARE(page->state().board().pieceAt({4, 4}), std::optional(BoardPiece{PieceType::chariot, Side::red}));
        // No onBoardEdited() is called here: the click goes the user's way, and the save has to
        // follow from it by itself. With the chariot on column 4 the row reads 4R4.
        QCOMPARE(w.store->getString(XiangqiCreateStorage::kFenKey).value_or(QString()).section(' ', 0, 0),
                 QStringLiteral("9/9/9/9/4R4/9/9/9/9/9"));
        QVERIFY(page->positionPanel()->fenLabel()->text().startsWith(QStringLiteral("9/9/9/9/4R4/")));
        // A short window: the board stays 240 wide and the body scrolls.
        w.window->resize(600, 420);
        // The new size reaches the children through the event queue, so their geometry is not
        // looked at before this.
        QCoreApplication::processEvents();
        QVERIFY(area->board()->width() >= 240);
        // A maximum above zero means the body is taller than its viewport, so the part that does
        // not fit can be scrolled to.
        QVERIFY(page->bodyScroll()->verticalScrollBar()->maximum() > 0);
        // Header: badge and the quick settings sheet.
        QCOMPARE(page->modeBadge()->text(), QStringLiteral("SETUP"));
        page->findChild<QPushButton*>(QStringLiteral("studioSettings"))->click();
        QCOMPARE(w.quickSettings, 1);
    }

    // The piece trays stand as far from the board's frame (6 px outside the
    // board) in a tall window as in a wide one, on both sides.
    void traysKeepTheirGapFromTheFrame_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide 1280x720") << QSize(1280, 720);
        QTest::newRow("tall 900x1600") << QSize(900, 1600);
        QTest::newRow("tall 600x900") << QSize(600, 900);
    }
    void traysKeepTheirGapFromTheFrame() {
        // 1280x720 puts the trays left and right of the board, the two upright sizes above and
        // below it. The same gap is asked of both arrangements.
        QFETCH(QSize, size);
        World w(QStringLiteral("en"), Brightness::light, size);
        auto* page = w.open();
        StudioBoardArea* area = page->boardArea();
        QCoreApplication::processEvents();
        // The frame is drawn outside the board widget, so the widget's rectangle is grown by 6 px
        // a side before measuring.
        const QRect frame = area->board()->geometry().adjusted(-6, -6, 6, 6);
        const QRect first = area->topPalette()->geometry();
        const QRect second = area->bottomPalette()->geometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. A tray whose last
        // column is 93 beside a frame starting at 100 gives 100 - 94 = 6.
        const int before = area->wide() ? frame.left() - (first.right() + 1) : frame.top() - (first.bottom() + 1);
        const int after = area->wide() ? second.left() - (frame.right() + 1) : second.top() - (frame.bottom() + 1);
        QVERIFY2(before == 6 && after == 6,
                 qPrintable(QStringLiteral("trays %1 and %2 px from the frame").arg(before).arg(after)));
        // The right gaps could still be had by pushing a tray out of the area, so both outer ends
        // are checked as well.
        QVERIFY(first.top() >= 0 && second.bottom() < area->height());
    }

    void panelPasteDialog() {
        // Prefilling takes a text with a slash and more than ten characters: "abc/defghi" has 10
        // and is ignored, one letter more is taken. Fourteen characters without a slash are not.
        QCOMPARE(PasteFenDialog::clipboardPrefill(QStringLiteral("abc/defghi")), QString());      // 10
        QCOMPARE(PasteFenDialog::clipboardPrefill(QStringLiteral("abc/defghij")), QStringLiteral("abc/defghij"));
        QCOMPARE(PasteFenDialog::clipboardPrefill(QStringLiteral("abcdefghijklmn")), QString());  // no slash

        World w;
        auto* page = w.open();
        // Set before the dialog opens, because the field is expected to hold the clipboard's text
        // from the start.
        QApplication::clipboard()->setText(kStart);
        PasteFenDialog* dialog = page->positionPanel()->openPasteDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->layer()->isClosing());
        // Opened: the layer shows its content itself once its animation has ended.
        QTRY_VERIFY(dialog->layer()->content()->isVisible());
        testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), QStringLiteral("studio_paste_dialog_prefilled_vi_light.png"));
        QCOMPARE(dialog->field()->toPlainText(), kStart);
        // Only blanks: nothing happens, no message.
        dialog->field()->setPlainText(QStringLiteral("   "));
        dialog->loadButton()->click();
        QVERIFY(!dialog->layer()->isClosing());
        // The absence of the snack bar is checked before the first refusal, while a leftover from
        // an earlier message cannot confuse the search.
        QVERIFY(!w.window->findChild<QLabel*>(QStringLiteral("studioSnack")));
        // Refused: the dialog and the text stay, the red snack bar shows.
        const QString bad = QStringLiteral("9/9/9/9/9/9/9/9/9/9/9");
        dialog->field()->setPlainText(bad);
        dialog->loadButton()->click();
        QVERIFY(!dialog->layer()->isClosing());
        QCOMPARE(dialog->field()->toPlainText(), bad);
        auto* snack = w.window->findChild<QLabel*>(QStringLiteral("studioSnack"));
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("FEN cờ tướng không hợp lệ"));
        const QImage shown = snack->grab().toImage();
        // Sampled near the top edge, in the middle, to read the bar's background above its line of
        // text.
        QCOMPARE(shown.pixelColor(shown.width() / 2, 3).rgb(), QColor(0xC6, 0x28, 0x28).rgb());
        testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), QStringLiteral("studio_paste_dialog_refused_vi_light.png"));
        // Accepted: it closes and the panel shows the new FEN.
        dialog->field()->setPlainText(QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b"));
        dialog->loadButton()->click();
        // isClosing() is true as soon as the text is accepted, while the closing animation may
        // still run. The panel's label is already up to date at that point.
        QVERIFY(dialog->layer()->isClosing());
        QCOMPARE(page->positionPanel()->fenLabel()->text(), QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1"));
        // Copy puts the FEN on the clipboard.
        page->positionPanel()->copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1"));
    }

    // The toolbar's FEN button and the panel's paste button open one dialog: its texts, the clipboard's
    // FEN in the field, and a refusal that keeps the text for correction.
    void toolbarFenOpensThePanelsDialog() {
        // English this time, so the labels can be compared with fixed texts. The steps match the
        // panel's own dialog, which shows that both ways in lead to the same behaviour.
        World w(QStringLiteral("en"), Brightness::light, QSize(1280, 720));
        auto* page = w.open();
        QApplication::clipboard()->setText(kStart);
        page->toolbarButton(QStringLiteral("toolFen"))->click();
        // The button's click returns nothing, so the dialog is looked up under the window, where
        // its layer lives.
        auto* dialog = w.window->findChild<PasteFenDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->layer()->content()->isVisible());
        QCOMPARE(dialog->loadButton()->text(), QStringLiteral("Load Board"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        auto* hint = dialog->findChild<QLabel*>(QStringLiteral("pasteFenHint"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Enter FEN code to load quickly:"));
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("rnbakabnr/9/1c5c1/..."));
        QCOMPARE(dialog->field()->toPlainText(), kStart);
        const QString bad = QStringLiteral("9/9/9/9/9/9/9/9/9/9/9");
        dialog->field()->setPlainText(bad);
        dialog->loadButton()->click();
        QVERIFY(!dialog->layer()->isClosing());
        // The refused text must still be in the field, so the user can correct it without typing
        // it again.
        QCOMPARE(dialog->field()->toPlainText(), bad);
        auto* snack = w.window->findChild<QLabel*>(QStringLiteral("studioSnack"));
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("Invalid Xiangqi FEN"));
        dialog->field()->setPlainText(QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b"));
        dialog->loadButton()->click();
        QVERIFY(dialog->layer()->isClosing());
        QCOMPARE(page->positionPanel()->fenLabel()->text(), QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1"));
    }

    // The refusal's snack bar of the paste dialog, in the tall window and after
    // the window changes shape: inside the window, clear of the dialog's title,
    // under the dialog where there is room and never over Play or Analyze, and
    // the dialog follows a theme change while it is open.
    void pasteRefusalStaysInsideTheWindow() {
        // The snack bar is raised once and then kept through several window sizes, so its place
        // has to be worked out again after each resize and not just when it first appears.
        World w(QStringLiteral("en"), Brightness::light, QSize(900, 1600));
        auto* page = w.open();
        PasteFenDialog* dialog = page->positionPanel()->openPasteDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->layer()->content()->isVisible());
        dialog->field()->setPlainText(QStringLiteral("9/9/9/9/9/9/9/9/9/9/9"));
        dialog->loadButton()->click();
        auto* snack = w.window->findChild<QLabel*>(QStringLiteral("studioSnack"));
        QVERIFY(snack);
        auto* title = w.window->findChild<QWidget*>(QStringLiteral("pasteFenTitle"));
        QVERIFY(title);
        // The first size comes again at the end, which catches a place that depends on the size
        // before it.
        for (const QSize size : {QSize(900, 1600), QSize(1280, 720), QSize(480, 900), QSize(900, 1600)}) {
            w.window->resize(size);
            QCoreApplication::processEvents();
            // The snack bar and the title need not share a parent, so both are mapped to the
            // window before they are compared.
            const QRect box(snack->mapTo(w.window.get(), QPoint(0, 0)), snack->size());
            const QRect heading(title->mapTo(w.window.get(), QPoint(0, 0)), title->size());
            const QString where = QStringLiteral("%1x%2: snack %3,%4 %5x%6").arg(size.width()).arg(size.height())
                                      .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
            QVERIFY2(w.window->rect().contains(box), qPrintable(where));
            QVERIFY2(!box.intersects(heading), qPrintable(where));
            // Placed by the dialog's place in this size, not the last one's.
            const auto at = [&](const QWidget* x) { return QRect(x->mapTo(w.window.get(), QPoint(0, 0)), x->size()); };
            const QRect content = at(dialog->layer()->content());
            // Asks whether the bar fits below the dialog with 16 px above it and 8 px to the
            // window's edge. With the content ending at 900, a bar of 48 and a window of 1600, 964
            // <= 1592, so it must stand under. Where it does not fit, that demand is dropped.
            const bool roomUnder = content.bottom() + 16 + box.height() <= w.window->height() - 8;
            // at(snack) is measured again on every try, so a bar that moves a moment after the
            // resize still passes.
            QTRY_VERIFY2(!roomUnder || at(snack).top() > content.bottom(), qPrintable(where));
            // A hidden button cannot be covered, so it is passed over in the sizes that do not
            // show it.
            for (const QWidget* b : {page->positionPanel()->playButton(), page->positionPanel()->analyzeButton()})
                QVERIFY2(!b->isVisible() || !at(snack).intersects(at(b)), qPrintable(where));
        }
        w.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
        QCoreApplication::processEvents();
        // Read 8 px in from the left edge at half height, on the dialog's own background. A
        // lightness under 90 of 255 means the open dialog took the dark colours and not just the
        // page behind it.
        const QImage shot = dialog->grab().toImage();
        QVERIFY2(shot.pixelColor(8, shot.height() / 2).lightness() < 90, qPrintable(shot.pixelColor(8, shot.height() / 2).name()));
    }

    // ---- recognition against the development server ----

    void recognitionEndToEnd() {
        // Runs one page through success, server faults, unusable replies, the camera, the size
        // limit and a cancelled pick. The steps build on each other: the FEN and the events left
        // by one are the baseline of the next.
        devserver::DevServer server;
        QVERIFY(server.listen());
        auto& host = server.imageHost();
        // With the committed samples gone, a match can only come from the fixture added below.
        host.clearBoardFixtures();
        QTemporaryDir dir;
        const QImage big = boardphoto::render(kMiddleBoard + " b", QSize(4000, 3000), 23);
        // The reply uses "xfen" with black to move, so the second key and the side are tested by
        // way of the network as well.
        host.addBoardFixture(big, "{\"xfen\": \"" + kMiddleBoard.toUtf8() + " b\"}", "application/json", "middle");
        const QString bigPath = writeFile(dir.path(), "photo.jpg", boardphoto::jpeg(big, 92));
        World w(QStringLiteral("vi"), Brightness::light, QSize(1280, 720), server.httpUrl());
        auto* page = w.open();
        w.picker->next = StudioPickedImage{bigPath};

        // While the photo is compressed the window keeps ticking.
        QElapsedTimer clock;
        // worstGap is the longest time between two ticks during compression. A codec working on
        // the window's own thread would hold the ticks back and show up here as one long gap.
        qint64 worstGap = 0, last = -1;
        bool measuring = false;
        QTimer tick;
        tick.setInterval(16);
        bool starting = false;
        connect(&tick, &QTimer::timeout, [&] {
            // The window's own time: a loaded machine's wait for a processor is left out.
            const qint64 now = clock.elapsed() - testsupport::runQueueWaitMs();
            // The first tick after the start waits for the loading dialog's first paint, not for the codec.
            if (std::exchange(starting, false)) measuring = true;
            else if (measuring) worstGap = std::max(worstGap, now - last);
            last = now;
        });
        int compressions = 0;
        // The signal comes with true at the start and false at the end. Both stop the measuring,
        // and a true arms it again for the next tick, so time spent on the network is not counted.
        connect(page->state().recognizer(), &StudioBoardRecognizer::compressing, &tick, [&](bool busy) {
            measuring = false;
            starting = busy;
            if (busy) ++compressions;
        });
        clock.start();
        tick.start();
        QCOMPARE(recognise(page), QString());
        tick.stop();
        // Without this count the gap check could pass because no compression had run and nothing
        // had been measured.
        QCOMPARE(compressions, 1);
        // The codec itself is held to 100 ms in test_image_compress; here the loading
        // dialog's spinner repaints the board beneath it, so only a freeze is caught.
        QVERIFY2(worstGap < 400, qPrintable(QString::number(worstGap)));

        QCOMPARE(host.recognitions().size(), 1);
        const auto r = host.recognitions().first();
        // A photo that was compressed goes up under a fixed name as JPEG. The picked name
        // "photo.jpg" would mean the raw file had been sent.
        QCOMPARE(r.fileName, QStringLiteral("board_capture.jpg"));
        QCOMPARE(r.contentType, QByteArray("image/jpeg"));
        // The longer side is brought down to 1280: 1280 / 4000 = 0.32, and 3000 * 0.32 = 960,
        // which keeps the photo's 4:3 shape.
        QCOMPARE(r.decodedSize, QSize(1280, 960));
        QCOMPARE(r.fixture, QStringLiteral("middle"));
        QCOMPARE(page->state().currentFen(), kMiddleBoard + " b - - 0 1");
        QVERIFY(!page->state().redToMove());
        QVERIFY(page->overlay());
        QCOMPARE(w.events(), QStringList{"board_recog_image"});
        QVERIFY(!page->state().recognising());

        // Status 500, an unknown photo, a bare-text reply, xfen with black.
        const QString unknownPath =
            writeFile(dir.path(), "other.jpg", boardphoto::jpeg(boardphoto::render(kStartBoard, QSize(1600, 1200), 4242)));
        // The scripted fault is used up by the next request. The recognition after it reaches the
        // server's ordinary answer again.
        server.script("/upload/xiangqi", devserver::Fault::withStatus(500));
        QCOMPARE(recognise(page), QStringLiteral("Tải lên thất bại: 500"));
        w.picker->next = StudioPickedImage{unknownPath};
        // The server's own reason, not its status.
        QCOMPARE(recognise(page), QStringLiteral("Tải lên thất bại: board not recognised"));
        // Neither failure may touch the position placed by the first photo.
        QCOMPARE(page->state().currentFen(), kMiddleBoard + " b - - 0 1");
        w.picker->next = StudioPickedImage{bigPath};
        // Replaces only the body: a bare FEN without JSON around it must be read as well.
        devserver::Fault text;
        text.body = QByteArray("3k5/9/9/9/9/9/9/9/9/4K4 w");
        server.script("/upload/xiangqi", text);
        QCOMPARE(recognise(page), QString());
        QCOMPARE(page->state().currentFen(), QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1"));
        devserver::Fault notFen;
        notFen.body = QByteArray("{\"fen\": \"hello\"}");
        server.script("/upload/xiangqi", notFen);
        QCOMPARE(recognise(page), QStringLiteral("FEN cờ tướng không hợp lệ"));
        // The two are the first photo and the bare-text reply. The failures before and after them
        // added nothing, so an event stands for a placed board.
        QCOMPARE(w.events().size(), 2);  // no event for a refused reply

        // Camera source records its own event.
        w.picker->next = StudioPickedImage{bigPath};
        QCOMPARE(recognise(page, StudioImageSource::camera), QString());
        QCOMPARE(w.events().last(), QStringLiteral("board_recog_camera"));

        // Over 20 MB: refused before any request.
        QByteArray huge(25 * 1024 * 1024, '\0');
        // The opening bytes mark the file as a JPEG, so the refusal is due to its size, 25 * 1024
        // * 1024 = 26214400 bytes.
        huge.replace(0, 3, "\xFF\xD8\xFF");
        w.picker->next = StudioPickedImage{writeFile(dir.path(), "huge.jpg", huge)};
        const int before = int(server.requestsTo("/upload/xiangqi").size());
        QCOMPARE(recognise(page), QStringLiteral("Ảnh quá lớn (tối đa 20 MB)."));
        // An unchanged request count shows that the size was checked before anything was sent.
        QCOMPARE(int(server.requestsTo("/upload/xiangqi").size()), before);
        // Cancelled and no camera.
        w.picker->next = StudioPickedImage{};
        QCOMPARE(recognise(page), QString());
        w.picker->next = StudioPickedImage{std::nullopt, true};
        QCOMPARE(recognise(page, StudioImageSource::camera), QStringLiteral("Không tìm thấy máy ảnh."));
    }

    // Two ways of getting no answer in time: a reply that comes too late and a connection that
    // stalls. Both must end in the same message and leave the page ready for another try.
    void recognitionTimeoutAndRawFallback() {
        devserver::DevServer server;
        QVERIFY(server.listen());
        server.imageHost().clearBoardFixtures();
        QTemporaryDir dir;
        const QImage photo = boardphoto::render(kStartBoard, QSize(1280, 720), 11);
        server.imageHost().addBoardFixture(photo, "{\"fen\": \"" + kStart.toUtf8() + "\"}");
        // 30 s scaled to 300 ms.
        World w(QStringLiteral("en"), Brightness::dark, QSize(1280, 720), server.httpUrl(), 0.01);
        auto* page = w.open();
        w.picker->next = StudioPickedImage{writeFile(dir.path(), "p.jpg", boardphoto::jpeg(photo))};
        // 900 ms against a limit of 300 ms: the reply surely comes after the page has given up,
        // but soon enough for the test to wait for it.
        server.script("/upload/xiangqi", devserver::Fault::delayed(900));
        const QString before = page->state().currentFen();
        QCOMPARE(recognise(page), QStringLiteral("Upload timed out. Please try again."));
        // The late reply is waited for while the page is still open, so the checks below would
        // notice if it were applied after the timeout.
        QTRY_COMPARE(devserver::DevServer::delayedRepliesOwed(), 0);  // the late reply is out
        QCoreApplication::processEvents();
        QCOMPARE(page->state().currentFen(), before);
        QVERIFY(!page->overlay());
        QVERIFY(!page->state().recognising());
        server.script("/upload/xiangqi", devserver::Fault::stalled());
        QCOMPARE(recognise(page), QStringLiteral("Upload timed out. Please try again."));
    }

    // Bytes that are no image go up as picked: own name, type by extension. At the
    // real timeout: a loaded machine may take longer than the scaled one to answer.
    void rawBytesGoUpAsPicked() {
        devserver::DevServer server;
        QVERIFY(server.listen());
        QTemporaryDir dir;
        World w(QStringLiteral("en"), Brightness::dark, QSize(1280, 720), server.httpUrl());
        auto* page = w.open();
        // The extension is in capitals on purpose: the type must be found whatever its case, while
        // the name goes up unchanged.
        w.picker->next = StudioPickedImage{writeFile(dir.path(), "broken.PNG", QByteArray("not a picture at all"))};
        // The message carries the server's reason, so the bytes did reach it and were not refused
        // by the page for failing to decode.
        QCOMPARE(recognise(page), QStringLiteral("Upload failed: not an image"));
        const auto last = server.imageHost().recognitions().last();
        QCOMPARE(last.fileName, QStringLiteral("broken.PNG"));
        QCOMPARE(last.contentType, QByteArray("image/png"));
        // Both kinds of separator are cut, whatever system the test runs on.
        QCOMPARE(StudioBoardRecognizer::fileNameOf(QStringLiteral("C:\\photos\\a.jpg")), QStringLiteral("a.jpg"));
        QCOMPARE(StudioBoardRecognizer::fileNameOf(QStringLiteral("/home/u/b.png")), QStringLiteral("b.png"));
        QCOMPARE(StudioBoardRecognizer::rawContentType(QStringLiteral("b.jpeg")), QByteArray("image/jpeg"));
    }

    void committedSamplePhotoIsPlaced() {
        // What a user of `make run` does: pick a committed sample in "Photos".
        devserver::DevServer server;
        QVERIFY(server.listen());
        World w(QStringLiteral("en"), Brightness::light, QSize(1280, 720), server.httpUrl());
        auto* page = w.open();
        // Clears the start position first, so the pieces compared below can only have come from
        // the photo.
        page->state().resetBoard();
        // The macro has to be a string literal, because it is joined to the rest of the path at
        // compile time. The server's built-in fixtures are left in place here, as the photo is one
        // of them.
        w.picker->next = StudioPickedImage{QStringLiteral(PELVARO_TEST_SOURCE_DIR "/data/board_photos/endgame_1280x720.jpg")};
        QCOMPARE(recognise(page), QString());
        QCOMPARE(page->state().currentFen(), QStringLiteral("3k5/4a4/9/9/9/9/9/4B4/4A4/2R1K4 w - - 0 1"));
        QVERIFY(page->overlay());
    }

    void fixturesMatchOnlyTheirOwnPhotos() {
        // The committed samples match their table; other positions and scenes do not.
        devserver::DevServer server;
        // listen() is not needed: the fixture table and the hash functions are used directly,
        // without a request.
        const auto fixtures = server.imageHost().boardFixtures();
        QVERIFY(fixtures.size() >= 3);
        // Shows the start position in a scene that no fixture was made from, so it has to stay
        // beyond the limit for all of them.
        const QImage unknown = boardphoto::render(kStartBoard, QSize(1280, 720), 4242);
        for (const auto& fx : fixtures) {
            QImage sample(QStringLiteral(PELVARO_TEST_SOURCE_DIR "/data/board_photos/") + fx.label);
            QVERIFY2(!sample.isNull(), qPrintable(fx.label));
            // An exact match is asked for here: a sample that was replaced without renewing its
            // table entry fails.
            QCOMPARE(devserver::ImageHostModule::differenceHash(sample), fx.hash);
            // Half the size stands for a photo scaled on its way to the server. Its hash may
            // differ a little but must stay within the limit.
            const QImage resized = sample.scaled(sample.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(devserver::ImageHostModule::hashDistance(devserver::ImageHostModule::differenceHash(resized), fx.hash) <=
                    devserver::ImageHostModule::kMaxHashDistance);
            QVERIFY(devserver::ImageHostModule::hashDistance(devserver::ImageHostModule::differenceHash(unknown), fx.hash) >
                    devserver::ImageHostModule::kMaxHashDistance);
            // Two fixtures with different replies must lie more than twice the limit apart. With a
            // limit of 5 and hashes 11 apart, no photo can be within 5 of both, so a match is
            // never ambiguous. Fixtures with the same reply may be close, since either gives the
            // right board.
            for (const auto& other : fixtures)
                if (other.body != fx.body)
                    QVERIFY2(devserver::ImageHostModule::hashDistance(other.hash, fx.hash) >
                                 2 * devserver::ImageHostModule::kMaxHashDistance,
                             qPrintable(fx.label + " ~ " + other.label));
        }
    }

    // ---- reference overlay ----

    // The title bar and the slider rows hold their content as the landscape window shows it: a
    // tall window's height does not stretch them apart (the photo's area takes the rest).
    void overlayBarsFitWhatTheyHold_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void overlayBarsFitWhatTheyHold() {
        QFETCH(QSize, size);
        World w(QStringLiteral("en"), Brightness::light, size);
        auto* page = w.open();
        page->state().loadDefaultPosition();
        page->state().showReferencePhoto(boardphoto::jpeg(boardphoto::render(kStartBoard, QSize(1280, 960), 11)));
        StudioReferenceOverlay* overlay = page->overlay();
        QVERIFY(overlay);
        // The fade-in's effect is removed when it ends and decoding runs on its own, so both are
        // waited for before the geometry is measured.
        QTRY_VERIFY(!overlay->graphicsEffect() && overlay->decoded());
        auto* left = overlay->findChild<QPushButton*>("rotateLeft");
        auto* right = overlay->findChild<QPushButton*>("rotateRight");
        QVERIFY(left && right);
        const int above = overlay->closeButton()->y();
        // The distance from the lower edge of the first button to the upper edge of the second.
        // They sit in different slider rows, so both are mapped to the overlay to share one
        // origin.
        const int between = right->mapTo(overlay, QPoint()).y() - left->mapTo(overlay, QPoint()).y() - left->height();
        const int below = overlay->controls()->height() - (right->mapTo(overlay->controls(), QPoint()).y() + right->height());
        QVERIFY2(above <= 14 && between <= 40 && below <= 24,
                 qPrintable(QString("%1 px over the close button, %2 px between the rows, %3 px under them")
                                .arg(above).arg(between).arg(below)));
    }

    // The photo's area takes the photo's shape, turned and as its camera stood,
    // so no strip of the page beside the photo reads as a gap before the
    // sliders. The panel keeps within its share of the page, is placed for the
    // photo before it is decoded, and a turn keeps its foot (the turn buttons).
    void overlayAreaTakesThePhotosShape_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("cameraTurned");  // stored sideways, its header turns it upright
        // Each photo shape is tried in both window shapes, six rows in all, because the panel may
        // be limited by the page's width in one and by its height in the other.
        for (const QSize window : {QSize(1280, 720), QSize(900, 1600)}) {
            const QByteArray at = QByteArray::number(window.width()) + "x" + QByteArray::number(window.height());
            QTest::newRow("landscape, " + at) << window << QSize(1280, 720) << false;
            QTest::newRow("portrait, " + at) << window << QSize(960, 1280) << false;
            QTest::newRow("camera upright, " + at) << window << QSize(1280, 960) << true;
        }
    }
    void overlayAreaTakesThePhotosShape() {
        QFETCH(QSize, window);
        QFETCH(QSize, stored);
        QFETCH(bool, cameraTurned);
        World w(QStringLiteral("en"), Brightness::light, window);
        auto* page = w.open();
        page->state().loadDefaultPosition();
        const QImage photo = boardphoto::render(kStartBoard, stored, 11);
        QByteArray bytes;
        // Stores the pixels sideways and leaves the turn to the file's orientation mark, as phone
        // cameras do. 1280x960 stored is then to be shown as 960x1280.
        if (cameraTurned) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            // Without this check an image plugin that ignores the option would write an unturned
            // photo, and the test would fail later for a misleading reason.
            QVERIFY(writer.supportsOption(QImageIOHandler::ImageTransformation));
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
            QVERIFY(writer.write(photo));
        } else {
            bytes = boardphoto::jpeg(photo);
        }
        page->state().showReferencePhoto(bytes);
        StudioReferenceOverlay* overlay = page->overlay();
        QVERIFY(overlay);
        // Taken straight after the photo is handed over. The comparison after decoding shows that
        // the panel got its shape from the start and does not jump when the picture appears.
        const QRect first = overlay->geometry();
        QTRY_VERIFY(!overlay->graphicsEffect() && overlay->decoded());
        QCOMPARE(overlay->geometry(), first);
        QCOMPARE(overlay->pos(), QPoint((page->width() - overlay->width()) / 2, (page->height() - overlay->height()) / 2));
        // The expected shape as seen by the user: the camera's turn swaps width and height before
        // any turn made in the overlay.
        const QSize upright = cameraTurned ? stored.transposed() : stored;
        const int foot = overlay->geometry().bottom();
        for (int turn = 0; turn < 2; ++turn) {
            if (turn) overlay->rotateClockwise();
            // Applies the pending layout now. The viewer would otherwise still report its size
            // from before the turn.
            overlay->layout()->activate();
            const QSize shown = turn ? upright.transposed() : upright;
            const QSize area = overlay->viewer()->size();
            // The largest size of the photo's shape that fits the area. What is left over is the
            // empty strip, and one pixel is allowed for rounding: a 1280x720 photo in 640x361 fits
            // as 640x360.
            const QSize fitted = shown.scaled(area, Qt::KeepAspectRatio);
            QVERIFY2(area.width() - fitted.width() <= 1 && area.height() - fitted.height() <= 1,
                     qPrintable(QString("turn %1: a %2x%3 photo in a %4x%5 area")
                                    .arg(turn).arg(fitted.width()).arg(fitted.height()).arg(area.width()).arg(area.height())));
            // The panel's share of the page's width: on a page 1280 wide, 0.61 gives 780.8,
            // rounded to 781.
            QVERIFY2(overlay->width() <= qRound(page->width() * 0.61) && QRect(QPoint(), page->size()).contains(overlay->geometry()),
                     qPrintable(QString("turn %1: the panel at %2,%3 %4x%5").arg(turn).arg(overlay->x()).arg(overlay->y())
                                    .arg(overlay->width()).arg(overlay->height())));
            // Grown past the page's top, it stands below the top's margin instead.
            QVERIFY2(overlay->geometry().bottom() == foot || overlay->y() == StudioReferenceOverlay::kPageRoom,
                     qPrintable(QString("turn %1: the foot at %2, was %3").arg(turn).arg(overlay->geometry().bottom()).arg(foot)));
        }
    }

    // A window made narrower and taller keeps the panel's top where it was, and
    // the panel, grown for the new shape, stays on the page.
    void overlayStaysOnThePageAsTheWindowChanges() {
        World w(QStringLiteral("en"), Brightness::light, QSize(1280, 720));
        auto* page = w.open();
        page->state().loadDefaultPosition();
        page->state().showReferencePhoto(boardphoto::jpeg(boardphoto::render(kStartBoard, QSize(1280, 720), 11)));
        StudioReferenceOverlay* overlay = page->overlay();
        QVERIFY(overlay);
        QTRY_VERIFY(!overlay->graphicsEffect() && overlay->decoded());
        const QPoint was = overlay->pos();
        w.window->resize(900, 1600);
        // The page fills the window, so its reaching this size shows that the resize has arrived
        // before the overlay is measured.
        QTRY_COMPARE(page->size(), QSize(900, 1600));
        QVERIFY2(QRect(QPoint(), page->size()).contains(overlay->geometry()),
                 qPrintable(QString("the panel at %1,%2 %3x%4").arg(overlay->x()).arg(overlay->y()).arg(overlay->width())
                                .arg(overlay->height())));
        QCOMPARE(overlay->y(), was.y());
        // The page became narrower, so the panel may move left to stay on it but has no reason to
        // move right.
        QVERIFY(overlay->width() > 0 && overlay->x() <= was.x());
    }

    // Follows one overlay from its first photo to its closing and then opens a new one. Zoom, turn
    // and place are carried from step to step, so a change early on shifts the numbers expected
    // further down.
    void referenceOverlay() {
        World w(QStringLiteral("vi"), Brightness::light, QSize(1280, 900));
        auto* page = w.open();
        page->state().loadDefaultPosition();
        const QImage photo = boardphoto::render(kStartBoard, QSize(1280, 720), 11);
        page->state().showReferencePhoto(boardphoto::jpeg(photo));
        StudioReferenceOverlay* overlay = page->overlay();
        QVERIFY(overlay);
        QTRY_VERIFY(!overlay->graphicsEffect() && overlay->decoded());  // faded in
        QVERIFY(overlay->width() <= qRound(page->width() * 0.61) && overlay->height() <= qRound(page->height() * 0.51));
        QCOMPARE(overlay->pos(), QPoint((page->width() - overlay->width()) / 2, (page->height() - overlay->height()) / 2));
        QCOMPARE(overlay->scaleLabel(), QStringLiteral("1.0x"));
        QCOMPARE(overlay->opacityLabel(), QStringLiteral("100%"));

        // The wheel up to the maximum: the slider follows at 5.0x.
        StudioPhotoViewer* viewer = overlay->viewer();
        // An angle of 120 is one notch of a wheel. Twelve notches go well past the maximum, so the
        // zoom must stop there and not run on.
        for (int i = 0; i < 12; ++i) {
            QWheelEvent wheel(QPointF(20, 20), viewer->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewer, &wheel);
        }
        QCOMPARE(overlay->scaleLabel(), QStringLiteral("5.0x"));
        // The slider counts in hundredths: 500 is 5.0x, 150 is 1.5x.
        QCOMPARE(overlay->scaleSlider()->value(), 500);
        overlay->scaleSlider()->setValue(150);
        QCOMPARE(viewer->transform(), QTransform::fromScale(1.5, 1.5));  // panning dropped
        overlay->rotateCounterClockwise();
        // Turns are kept from 0 to 3, so one step back from 0 gives 3.
        QCOMPARE(overlay->quarterTurns(), 3);
        // Three steps forward from 3 make 6, which wraps to 2.
        for (int i = 0; i < 3; ++i) overlay->rotateClockwise();
        QCOMPARE(overlay->quarterTurns(), 2);
        overlay->opacitySlider()->setValue(56);
        QCOMPARE(overlay->opacityLabel(), QStringLiteral("56%"));
        overlay->scaleSlider()->setValue(100);
        // Two more turns bring 2 round to 0, so the photo is upright at 1.0x for the pixel checks.
        overlay->rotateClockwise();
        overlay->rotateClockwise();
        // A turn reshapes the panel to the photo once the event loop has run.
        const QRect settled = overlay->geometry();
        // Leaves time for a late layout pass to move the panel, so the comparison afterwards means
        // that it has come to rest.
        QTest::qWait(300);
        QTRY_COMPARE(overlay->geometry(), settled);

        // At the lowest opacity the board shows through; header and controls do not change.
        auto pixelAt = [&](QWidget* over, QPoint local) {
            return page->grab().toImage().pixelColor(over->mapTo(page, local));
        };
        const QPoint inArea = overlay->viewer()->rect().center();
        const QPoint inHeader(overlay->header()->width() / 3, overlay->header()->height() / 2);
        const QColor headerOpaque = pixelAt(overlay->header(), inHeader);
        const QColor controlsOpaque = pixelAt(overlay->controls(), QPoint(4, 4));
        overlay->opacitySlider()->setValue(1);
        QCOMPARE(overlay->opacityLabel(), QStringLiteral("1%"));
        const QColor seen = pixelAt(overlay->viewer(), inArea);
        // Hiding the overlay uncovers the page at the same point. The viewer keeps its geometry
        // while hidden, so the mapping still holds.
        overlay->hide();
        const QColor beneath = pixelAt(overlay->viewer(), inArea);
        overlay->show();
        // At 1 % the photo can shift a channel by about 255 / 100, some 3 steps, so a difference
        // under 8 means that the board is what is seen.
        QVERIFY2(std::abs(seen.red() - beneath.red()) < 8 && std::abs(seen.green() - beneath.green()) < 8,
                 qPrintable(seen.name() + " vs " + beneath.name()));
        // Opacity belongs to the photo alone. If the whole panel faded, the slider that brings it
        // back would become hard to see.
        QCOMPARE(pixelAt(overlay->header(), inHeader), headerOpaque);
        QCOMPARE(pixelAt(overlay->controls(), QPoint(4, 4)), controlsOpaque);
        overlay->opacitySlider()->setValue(70);
        testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), QStringLiteral("studio_overlay_vi_light.png"));

        // A tap beside the panel reaches the board.
        page->boardArea()->redPaletteView()->tapTile(0);
        XiangqiBoardV2* board = page->boardArea()->board();
        const QPoint corner = board->squareCentre({0, 0}).toPoint();
        // Makes sure that the corner square is not under the panel. Otherwise the click sent to
        // the board would prove nothing about reaching it beside the overlay.
        QVERIFY(!overlay->geometry().contains(board->mapTo(page, corner)));
        QTest::mouseClick(board, Qt::LeftButton, {}, corner);
        QCOMPARE(page->state().board().pieceAt({0, 0}), std::optional(BoardPiece{PieceType::general, Side::red}));

        // A second photo keeps place, zoom and turn.
        overlay->move(overlay->pos() + QPoint(-40, 30));
        overlay->scaleSlider()->setValue(220);
        overlay->rotateClockwise();
        const QPoint where = overlay->pos();
        // Bytes that cannot be decoded are used as the second photo, so the same step tests the
        // error label.
        page->state().showReferencePhoto(QByteArray("not an image"));
        // The same overlay object is reused, which is how the place, zoom and turn survive a
        // change of photo.
        QCOMPARE(page->overlay(), overlay);
        // Means that decoding has ended, not that it succeeded: here it ends with the error label.
        QTRY_VERIFY(overlay->decoded());
        QCOMPARE(overlay->pos(), where);
        QCOMPARE(overlay->scaleLabel(), QStringLiteral("2.2x"));
        QCOMPARE(overlay->quarterTurns(), 1);
        QVERIFY(overlay->errorLabel()->isVisible());
        QCOMPARE(overlay->errorLabel()->text(), qtTrId("studio_image_load_failed"));
        QVERIFY(!overlay->errorLabel()->text().isEmpty());

        // Close: the fade, onClose once (a second tap is ignored), the photo dropped.
        QSignalSpy changes(&page->state(), &XiangqiCreate::referenceChanged);
        // Becomes null when the overlay is deleted, so the end of the fade can be awaited without
        // touching a freed object.
        QPointer<StudioReferenceOverlay> guard(overlay);
        overlay->closeButton()->click();
        // The overlay is still alive and fading here. A second close must not report the change
        // twice, which the count of 1 below checks.
        overlay->closeButton()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(changes.size(), 1);
        QVERIFY(page->state().referenceBytes().isEmpty());
        QVERIFY(!page->state().showReference());
        // A new photo opens a fresh overlay, centred, at 1.0x.
        page->state().showReferencePhoto(boardphoto::jpeg(photo));
        QVERIFY(page->overlay());
        // Zoom and turn live in the overlay and went with it. They are not remembered for the next
        // photo.
        QCOMPARE(page->overlay()->scaleLabel(), QStringLiteral("1.0x"));
        QCOMPARE(page->overlay()->quarterTurns(), 0);
    }

    // ---- create-and-analyse card ----

    void createAnalyzePromo() {
        // Compact needs a width under 600 and an upright window: 600x800 misses the first, and
        // 500x400 is narrow but landscape.
        QVERIFY(CreateAnalyzePromo::compactFor({599, 800}));
        QVERIFY(!CreateAnalyzePromo::compactFor({600, 800}));
        QVERIFY(!CreateAnalyzePromo::compactFor({500, 400}));
        // For these arguments the last parameter makes no difference in jade and classic, while
        // royal gives two colours. With the first argument true jade gives two as well, so the
        // style alone does not decide it.
        for (AppVisualStyle style : {AppVisualStyle::jade, AppVisualStyle::classic})
            QCOMPARE(CreateAnalyzePromo::middleColor(false, style, 0), CreateAnalyzePromo::middleColor(false, style, 1));
        QVERIFY(CreateAnalyzePromo::middleColor(false, AppVisualStyle::royal, 0) !=
                CreateAnalyzePromo::middleColor(false, AppVisualStyle::royal, 1));
        QVERIFY(CreateAnalyzePromo::middleColor(true, AppVisualStyle::jade, 0) !=
                CreateAnalyzePromo::middleColor(true, AppVisualStyle::jade, 1));

        World w;
        AppRouter& router = *w.c->read(routerProvider);
        // Has to run before the card's builder is read and before the card is clicked, since the
        // route it leads to is registered here.
        installStudioPages(router, *w.c);
        router.setBuilder(QStringLiteral("/settings"), [](const NavigationState&) -> QWidget* { return new QWidget; });
        router.go(QStringLiteral("/settings"));
        QTRY_COMPARE(router.currentLocation(), QStringLiteral("/settings"));
        const auto build = w.c->read(createAnalyzePromoBuilder);
        QVERIFY(build);
        QWidget* card = build(w.window.get());
        w.window->layout()->addWidget(card);
        w.window->show();
        QCoreApplication::processEvents();
        QVERIFY(card->height() > 200);
        // A window turned tall gives the card the height it would have been
        // shown with there: landscape still, not the height's scale, and a
        // third of the width high at least, room for its board and feature lines.
        w.window->resize(900, 1600);
        QCoreApplication::processEvents();
        QCOMPARE(card->height(), card->heightForWidth(card->width()));
        // For a card 900 wide this allows from 300 to 449 px: at least a third of the window's
        // width and less than half of the card's.
        QVERIFY2(card->height() >= 900 / 3 && card->height() * 2 < card->width(),
                 qPrintable(QString("%1 px high, %2 wide").arg(card->height()).arg(card->width())));
        // A click near the right edge, clear of the middle, must still open the editor: the card
        // reacts as a whole.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 40, card->height() / 2));
        QTRY_COMPARE(router.currentLocation(), QStringLiteral("/create-board/xiangqi"));
    }

    // ---- screenshots ----

    void screenshots() {
        // The test writes pictures for people to look at and makes few checks of its own, so an
        // ordinary run skips it.
        if (!testsupport::screenshotsAsked()) QSKIP("no screenshot directory");
        struct Shot {
            QString language;
            Brightness brightness;
            QSize size;
            AppVisualStyle style;
        };
        // Five combinations cover both languages, both brightnesses, the three styles and three
        // window sizes without trying every mix.
        const QList<Shot> shots{{"vi", Brightness::light, {1280, 720}, AppVisualStyle::classic},
                                {"en", Brightness::dark, {1280, 720}, AppVisualStyle::royal},
                                {"en", Brightness::light, {900, 1600}, AppVisualStyle::jade},
                                {"vi", Brightness::dark, {900, 1600}, AppVisualStyle::classic},
                                {"vi", Brightness::light, {480, 900}, AppVisualStyle::royal}};
        for (const Shot& s : shots) {
            // The check switches the variants itself: the first world is enough.
            if (testsupport::layoutCheckSkips({s.language, s.brightness == Brightness::dark ? "dark" : "light",
                                               QString("%1x%2").arg(s.size.width()).arg(s.size.height()),
                                               visualStyleStorageKey(s.style)}))
                continue;
            // The tag holds everything that varies, so the pictures of one combination cannot
            // overwrite those of another.
            const QString tag = QStringLiteral("%1_%2_%3x%4_%5")
                                    .arg(s.language, s.brightness == Brightness::dark ? "dark" : "light")
                                    .arg(s.size.width())
                                    .arg(s.size.height())
                                    .arg(visualStyleStorageKey(s.style));
            World w(s.language, s.brightness, s.size, {}, 1, s.style);
            auto* page = w.open();
            page->state().resetBoard();
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_empty_" + tag + ".png");
            page->state().applyFenText(kMiddleBoard + " b");
            page->boardArea()->redPaletteView()->tapTile(4);
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_position_" + tag + ".png");
            QApplication::clipboard()->setText(kStart);
            QVERIFY(page->positionPanel()->openPasteDialog());
            QTRY_VERIFY(w.window->findChild<PasteFenDialog*>() && w.window->findChild<PasteFenDialog*>()->isVisible());
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_paste_" + tag + ".png");
            // Removes the panel's dialog before the toolbar's is opened. findChild() would
            // otherwise return the old one, and the next wait would end too early.
            closeModals(w.window.get());
            page->showPasteFenDialog();
            QTRY_VERIFY(w.window->findChild<PasteFenDialog*>() && w.window->findChild<PasteFenDialog*>()->isVisible());
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_toolbar_fen_" + tag + ".png");
            closeModals(w.window.get());
            page->state().showReferencePhoto(boardphoto::jpeg(boardphoto::render(kMiddleBoard, QSize(1280, 960), 23)));
            QTRY_VERIFY(page->overlay() && !page->overlay()->graphicsEffect() && page->overlay()->decoded());
            page->overlay()->opacitySlider()->setValue(55);
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_overlay_" + tag + ".png");
            page->state().closeReference();
            // The loading dialog of a recognition that never answers.
            {
                // Started but left without a result, so the loading dialog stays up until the
                // picture is taken. It is captured by reference below and has to outlive the call.
                QPromise<QString> never;
                never.start();
                LoadingOptions options;
                // A function and not a fixed text, so the dialog can ask for its words again in
                // the current language. The line below fills in the first text from it.
                options.messageText = [] { return pickText(QStringLiteral("Đang phân tích..."), QStringLiteral("Analyzing...")); };
                options.message = options.messageText();
                auto f = LoadingService::run<QString>(page, [&] { return never.future(); }, options);
                // The lambda is called again on every try. Layers that are closing are passed
                // over, since a dialog from an earlier step would satisfy the search too soon.
                QTRY_VERIFY([&] {
                    for (ModalLayer* l : w.window->findChildren<ModalLayer*>())
                        if (!l->isClosing() && l->content()->isVisible()) return true;
                    return false;
                }());
                testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_loading_" + tag + ".png");
                // Ends the task so that the loading dialog can close, followed by a short run of
                // the event loop, all before the page it was opened on is deleted.
                never.addResult(QString());
                never.finish();
                QTest::qWait(30);
            }
            // The page goes before the card comes, so the card has the window's layout to itself.
            w.close(page);
            closeModals(w.window.get());
            auto* card = new CreateAnalyzePromo(*w.c);
            w.window->layout()->addWidget(card);
            // Aligned to the top, the card takes its own height and is not stretched over the
            // window.
            w.window->layout()->setAlignment(card, Qt::AlignTop);
            QCoreApplication::processEvents();
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "studio_promo_" + tag + ".png");
        }
    }

};

QTEST_MAIN(StudioTest)
#include "test_studio.moc"
