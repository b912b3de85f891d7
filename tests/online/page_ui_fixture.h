/*
 * Puts a whole online page in a real window for each player, with storage, clocks, popup timing
 * and profile sync replaced through container overrides. The calls have an order: construct,
 * signIn(), connect(), then open(), since the connection needs the stored token and argsFor()
 * takes the user that signIn() filled in. The page pointer is null until open(), so model() and
 * clickMove() have to come after it. The theme and the default container are set for the whole
 * process, so with several players the latest setting holds.
 */
#pragma once

// Online game pages in shown windows, one container (and so one controller
// and one socket) per player, all on one development server.
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/online_game_page.h"
#include "online/view_clock.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include "fake_key_stores.h"
#include "page_fixture.h"

#include <QApplication>
#include <QVBoxLayout>

namespace page_test {

struct Look {
    QString language = QStringLiteral("vi");
    Brightness brightness = Brightness::dark;
    AppVisualStyle style = AppVisualStyle::royal;
    QSize size = QSize(1280, 760);
    QString name() const {
        // Indexed by the enum's value, so the names must keep the order of AppVisualStyle. The
        // default look gives "royal_dark_vi".
        const char* styles[] = {"royal", "jade", "classic"};
        return QStringLiteral("%1_%2_%3")
            .arg(QLatin1String(styles[int(style)]), brightness == Brightness::dark ? "dark" : "light", language);
    }
};

// One player: a container over the shared server, a window and (once opened) a page.
struct Player {
    devserver::DevServer& server;
    QTemporaryDir dir;
    std::shared_ptr<ManualOnlineClock> clock = std::make_shared<ManualOnlineClock>();
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    // Owned by the window, its Qt parent, and not by this pointer.
    OnlineGamePageV2* page = nullptr;
    QString userId;
    QString name;

    // With `viewTime`, the views' own counts (the panels' clocks) run on it too.
    std::shared_ptr<ManualViewClock> viewClock;

    Player(devserver::DevServer& s, const Look& look, bool viewTime) : Player(s, look, {}, viewTime) {}
    // `extra` goes first: the fixture's own entries replace any of it.
    Player(devserver::DevServer& s, const Look& look, std::vector<Override> extra = {}, bool viewTime = false)
        : server(s) {
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        // The entries are gathered in a vector because the elements of an initializer list are
        // const and could not be moved out.
        for (Override& o : std::vector<Override>{
                 deploymentSettingsProvider.overrideWithValue(settings),
                 secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
                 localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
                 onlineClockProvider.overrideWithValue(clock), popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
                 profileSyncProvider.overrideWithValue(std::make_shared<OkProfileSync>())})
            extra.push_back(std::move(o));
        if (viewTime) {
            // Starts at the online clock's present time, so both agree at first. Nothing links
            // them after that: a test that moves one has to move the other by the same amount to
            // keep them level.
            viewClock = std::make_shared<ManualViewClock>(clock->nowMs(), 1);
            extra.push_back(viewClockProvider.overrideWithValue(std::static_pointer_cast<ViewClock>(viewClock)));
        }
        c = std::make_unique<ProviderContainer>(std::move(extra));
        c->read(wsRepositoryProvider)->setRetryTiming({10, 30, 0});
        c->read(wsRepositoryProvider)->connection()->setHandshakeTimeout(2000);
        c->read(wsAutoConnectorProvider)->setConnectDelayMs(0);
        c->set(appLocalizationsProvider, &AppLocalizations::load(look.language));
        c->read(themeControllerProvider)->setBrightness(look.brightness);
        c->set(visualStyleProvider, look.style);
        AppFonts::load();
        // Comes after the brightness and style are set, because the colours are read here. It
        // styles the whole application, so the last player built decides the look.
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        setDefaultContainer(c.get());
        c->set(screenScaleProvider, ScreenScale::forWindow(look.size));
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(look.size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    }
    ~Player() {
        // The page lives in the window and was built on the container, so the window must go
        // first.
        window.reset();
        c.reset();
    }
    V2Controller& controller() { return c->notifier(v2ControllerProvider); }
    const OnlineGameState& state() { return controller().state(); }
    OnlineGamePageModel& model() { return page->model(); }
    WsRepo& repo() { return *c->read(wsRepositoryProvider); }

    void signIn(const QString& email) {
        name = email.section('@', 0, 0);
        userId = server.auth().addUser(email, "pw", name);
        const QString token = server.auth().issueToken(userId);
        auto tokens = c->read(authTokenStoreProvider);
        // The login is confirmed only after the store has answered, so whatever reacts to the flag
        // comes after the tokens were handed over. A store that stays silent for 3 s ends the run
        // here, not later as a puzzling failure to connect.
        if (!testsupport::awaitAnswer<StorageError>([&](auto done) { tokens->setTokens(token, token, done); }, 3000))
            qFatal("the token store did not answer");
        c->set(loginConfirmedProvider, true);
    }
    [[nodiscard]] bool connect() {
        QTest::qWait(60);
        c->read(wsAutoConnectorProvider)->ensureConnected();
        return QTest::qWaitFor([&] { return repo().isConnected(); }, 5000);
    }
    void open(OnlineGameArgs args) {
        // A player built after this one will have taken the default container, so it is claimed
        // again before the page is created.
        setDefaultContainer(c.get());
        page = new OnlineGamePageV2(*c, std::move(args), window.get());
        window->layout()->addWidget(page);
        page->show();
        page->model().setConfirmer([](const PopupConfig&) {
            QPromise<PopupResult> p;
            p.start();
            p.addResult(PopupResult::yes);
            p.finish();
            return p.future();
        });
        page->model().setNavigator([this](const QString& l, const QVariant&, bool) { navigations << l; });
        QCoreApplication::processEvents();
    }
    OnlineGameArgs argsFor(const QString& roomId = {}) const {
        // Qualified because this method hides the free function of the same name.
        OnlineGameArgs a = page_test::argsFor(userId, name);
        if (!roomId.isEmpty()) a.roomId = roomId;
        return a;
    }
    // A move made as a user makes it: a click on the piece, a click on the target.
    void clickMove(const QString& uci) {
        XiangqiBoardV2* b = page->board();
        // For "h2e2" the clicks go to "h2" and then "e2"; characters after the fourth are ignored.
        // Events run after each click, so the board has handled the first before the second
        // arrives.
        for (const QString& s : {uci.left(2), uci.mid(2, 2)}) {
            const QPoint at = b->squareCentre(parseAlgebraicSquare(s.toStdString())).toPoint();
            QTest::mouseClick(b, Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
        }
    }
    QImage shot() { return window->grab().toImage(); }
    QStringList navigations;
};

}  // namespace page_test
