/*
 * A test builds a World, passes its hooks() to the page and puts the page in the window with
 * show(). From then on the page's timers, sounds, progress, engines and exits run through World
 * members that the test can read or drive. Built-in searches go to HandEngine, which answers at
 * once or parks them until answer() is called. The timeline moves when the test advances it, while
 * the waiting helpers spin the real event loop. The free functions at the end turn squares, moves
 * and dialog choices into mouse and key input.
 */
#pragma once

// What the AI page tests share: a window with its own container and store,
// an engine wrapper that reaches no engine, a built-in engine the test
// answers by hand, and mouse helpers for the board and the dialogs.

#include "board/board_style_settings.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "engine/uci_engine.h"
#include "fake_clock_timer.h"
#include "local_play/ai/ai_progress_storage.h"
#include "local_play/ai/xiangqi_ai_page.h"
#include "local_play/offline/match_setup_dialog.h"
#include "shared/media/mpv_player.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace aitest {

using namespace pelvaro;

// A wrapper without a server or a program behind it.
class NoEngine : public ChessEngineService {
public:
    // Commands passed to waitFor(), in call order; sendCommand() leaves no trace here.
    QStringList waits;
    bool isRunning() const override { return false; }
    bool hasLocalProcess() const override { return false; }
    void setTaskService(std::shared_ptr<EngineTaskRequester>) override {}
    QFuture<void> init() override { return QtFuture::makeReadyFuture(); }
    void sendCommand(const QString&) override {}
    // The future is already finished and holds an empty optional, so a caller gets "no reply" at
    // once, without its timeout running.
    QFuture<std::optional<QString>> waitFor(const QString& command, const QString&, std::optional<int>) override {
        waits << command;
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<bool> isReady() override { return QtFuture::makeReadyFuture(false); }
    void stop() override {}
    QFuture<std::optional<QString>> analyzeStartPosition() override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> dispose() override { return QtFuture::makeReadyFuture(); }
};

// The built-in engine, answered by the test (or at once with `autoMove`).
struct HandEngine {
    // QPromise can be moved but not copied, so it is held by shared_ptr to fit in a QList. Keeping
    // it here also keeps the search open: a promise destroyed before finish() cancels its future.
    struct Pending {
        EngineSearchRequest request;
        std::shared_ptr<QPromise<EngineSearchResult>> promise;
    };
    // answer() leaves entries in place, so index 1 stays the second parked search after the first
    // is answered.
    QList<Pending> pending;
    // Records parked and automatic searches alike, so the indexes match those of pending only
    // while autoMove is unset.
    QList<EngineSearchRequest> requests;
    std::function<std::optional<QString>(const EngineSearchRequest&)> autoMove;

    // The returned function captures this, so the HandEngine must stay at its address for as long
    // as a page may search.
    AiMoveChooser::BuiltInRunner runner() {
        return [this](const EngineSearchRequest& r) {
            requests << r;
            auto promise = std::make_shared<QPromise<EngineSearchResult>>();
            promise->start();
            QFuture<EngineSearchResult> f = promise->future();
            if (autoMove) {
                EngineSearchResult result;
                result.moveText = autoMove(r);
                // The number here just separates a move from no move; the text carries the move.
                // "h2e2" gives 1, an empty optional gives 0.
                result.move = result.moveText ? 1 : 0;
                promise->addResult(result);
                promise->finish();
            } else {
                pending << Pending{r, promise};
            }
            return f;
        };
    }
    // The index must be within pending. Passing nullopt still delivers a result, one without a
    // move, which differs from a search that is cancelled or left open.
    void answer(int i, std::optional<QString> move) {
        EngineSearchResult result;
        result.moveText = move;
        result.move = move ? 1 : 0;
        pending[i].promise->addResult(result);
        pending[i].promise->finish();
    }
};

// Members are destroyed in reverse order, so dir, declared first, removes its folder after the
// store member is released. The page must not outlive this object, since its hooks and timers
// point back into it.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    // Timers made by its factory keep a reference to it, so they have to be gone before it is;
    // ~World sees to that by deleting the window first.
    localtest::Timeline line;
    QStringList sounds;
    int gamesCounted = 0;
    QList<int> reviewAsked;
    // One entry per exit, with nullopt for leaving without a route, so the size counts exits.
    QList<std::optional<QString>> left;
    std::shared_ptr<NoEngine> engine = std::make_shared<NoEngine>();
    HandEngine builtIn;

    // Needs a QApplication, because fonts and theme are applied to it. Language, theme and scale
    // are set here so that a page created afterwards finds them in the container.
    explicit World(const QString& language = QStringLiteral("vi"), Brightness brightness = Brightness::light,
                   QSize size = QSize(1280, 720)) {
        store = std::make_shared<LocalStore>(dir.path());
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            localStoreProvider.overrideWithValue(store),
            popupTimingProvider.overrideWithValue(PopupTiming{0.02, 1}),
            boardStyleSettingsProvider.overrideWith(
                [](Ref&) { return std::make_shared<BoardStyleSettingsNotifier>(nullptr); })});
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        c->read(themeControllerProvider)->setBrightness(brightness);
        c->set(quickSettingsLauncherProvider, QuickSettingsLauncher{[](QWidget*) {}});
        AppFonts::load();
        // Has to follow setBrightness(), as the colours are read from the same controller. The
        // style belongs to the whole application and stays until the next World applies its own.
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        setDefaultContainer(c.get());
        // Uses the same size as the resize() below, so scale and window agree. Resizing the window
        // later does not update this entry here.
        c->set(screenScaleProvider, ScreenScale::forWindow(size));
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(size);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // Widgets go first because they are attached to the container and their hooks capture this.
    // The default pointer is cleared before the container is freed, so it does not dangle in
    // between.
    ~World() {
        window.reset();
        setDefaultContainer(nullptr);
        c.reset();
    }

    // Each call makes a new progress object on the same store and shares one timeline, so a second
    // page sees what the first one saved.
    XiangqiAiPage::Hooks hooks() {
        XiangqiAiPage::Hooks h;
        h.state.timers = line.factory();
        h.state.playSound = [this](SoundEffect e) { sounds << enumName(e); };
        h.state.countGamePlayed = [this] { ++gamesCounted; };
        h.state.progress = std::make_shared<AiProgressStorage>(store);
        h.state.connected = [] { return false; };
        h.state.engine = [this] { return std::static_pointer_cast<ChessEngineService>(engine); };
        h.state.builtIn = builtIn.runner();
        h.state.moveTiming = AiMoveTiming{10, 0, 10000, 5000};
        h.state.drawDialogDelayMs = 40;
        h.reviewAfterWin = [this](QWidget*, int plies) { reviewAsked << plies; };
        h.leave = [this](const std::optional<QString>& route) { left << route; };
        return h;
    }

    // Adding the page to the layout makes the window its parent and owner, so pass a page created
    // with new and do not delete it after the window. A window that is not exposed in time gives a
    // warning, not a failure.
    template <class Page>
    Page* show(Page* page) {
        window->layout()->addWidget(page);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        return page;
    }
    // Returns nullptr when the time runs out, so the caller has to check.
    template <class T>
    T* waitFor(int ms = 3000) {
        T* found = nullptr;
        const bool seen = QTest::qWaitFor(
            [&] {
                // A dialog that is closing can still be visible; skipping it keeps a test from
                // clicking the old one while its successor opens. With several matches the last
                // one in findChildren() order wins.
                for (T* w : window->findChildren<T*>())
                    if (w->isVisible() && !layerClosing(w)) found = w;
                return found != nullptr;
            },
            ms);
        return seen ? found : nullptr;
    }
    // Stricter than waitFor() finding nothing: hidden and closing widgets still count, so this
    // turns true once they are deleted or leave the window.
    template <class T>
    bool gone(int ms = 3000) {
        return QTest::qWaitFor([&] { return window->findChildren<T*>().isEmpty(); }, ms);
    }
    // Starts at the widget itself and climbs to the nearest ModalLayer, which alone decides. A
    // widget outside such a layer counts as not closing.
    static bool layerClosing(QWidget* w) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (auto* layer = qobject_cast<ModalLayer*>(p)) return layer->isClosing();
        return false;
    }
    // QVERIFY returns from this helper, not from the calling test: a null button records a failure
    // and the test runs on.
    static void click(QAbstractButton* b) {
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QImage shot() { return window->grab().toImage(); }
};

// The first of the moves the rules accept in the position, for a stand-in engine.
inline std::optional<QString> firstLegal(const QString& fen, const QStringList& moves) {
    for (const QString& m : moves) {
        // A fresh board per candidate, so whatever one attempt does to the position cannot affect
        // the next.
        BoardState board(false);
        board.loadFromFen(fen);
        if (applyUciMove(board, m)) return m;
    }
    return std::nullopt;
}

inline BoardSquare sq(const QString& name) { return parseAlgebraicSquare(name.toStdString()); }

// The board supplies the centre, so the point fits its current size; the board must be laid out
// first. Press and release share one point, which makes a click and not a drag.
inline void tap(XiangqiBoardV2* board, const QString& square) {
    const QPoint at = board->squareCentre(sq(square)).toPoint();
    QTest::mousePress(board, Qt::LeftButton, {}, at);
    QTest::mouseRelease(board, Qt::LeftButton, {}, at);
}

// Two characters per square: "h2e2" taps h2, then e2.
inline void play(XiangqiBoardV2* board, const QString& uci) {
    tap(board, uci.left(2));
    tap(board, uci.mid(2, 2));
}

inline void startMatch(World& w, const QString& minutes = {}) {
    auto* dialog = w.waitFor<MatchSetupDialog>();
    QVERIFY(dialog);
    QVERIFY(!dialog->standardCard());  // time settings only
    // A null string keeps the time the dialog proposes. An empty but non-null one clears the field
    // and types nothing.
    if (!minutes.isNull()) {
        dialog->minutesField()->selectAll();
        dialog->minutesField()->clear();
        QTest::keyClicks(dialog->minutesField(), minutes);
    }
    World::click(dialog->startButton());
    // Waiting for the deletion keeps this dialog from being found by a later wait for the same
    // type.
    QVERIFY(w.gone<MatchSetupDialog>());
}

// Matches the label key, not the translated text, so it works in whatever language the World uses.
// No popup and no such button both give nullptr, which World::click() reports.
inline QAbstractButton* popupButton(World& w, const QString& key) {
    auto* popup = w.waitFor<AppPopup>();
    if (!popup) return nullptr;
    for (auto* b : popup->findChildren<PopupButtonView*>())
        if (b->button().labelKey == key) return b;
    return nullptr;
}

}  // namespace aitest
