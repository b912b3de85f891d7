// The online panel inside the home: "Play Now" carries the signed-in user
// over a socket to the development server, "History" and "Watch Chess" move
// the home's pages and leave their requests; the choice survives a new home.
#include "account/current_user.h"
#include "app/home/home_main_tab.h"
#include "app/home/home_page_view.h"
#include "app/home/home_screen.h"
#include "app/startup/initializer.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/lobby/online_play_panel.h"
#include "online/lobby/play_panel_controls.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "services/ws_providers.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"

#include "fake_key_stores.h"
#include "../online/online_fixture.h"

#include <QPromise>
#include <QTemporaryDir>

using namespace pelvaro;

namespace {

// A home whose start-up is already decided and whose socket traffic goes through the repository
// passed in. Members are destroyed from the last to the first, so the router goes before the
// container, and the temporary folder is removed only after the store that writes in it has been
// let go.
struct HomeWithSocket {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::shared_ptr<QPromise<InitResult>> decision = std::make_shared<QPromise<InitResult>>();
    std::unique_ptr<ProviderContainer> c;
    std::shared_ptr<AppRouter> router;

    // The repository is borrowed: its shared pointer has a deleter that does nothing, so the
    // object behind it must outlive this one. The tests get that by declaring their OnlineFixture
    // first.
    explicit HomeWithSocket(WsRepo* repo) {
        LocalStore::setDefaultDirectory(dir.path());
        // Started, answered and finished before the container exists, so whoever reads the
        // initializer gets a future that is already complete and the home never waits on it.
        decision->start();
        decision->addResult(InitResult{"/", true});
        decision->finish();
        auto promise = decision;
        std::vector<Override> overrides{
            localStoreProvider.overrideWithValue(store),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(nullptr); }),
            serverLiveProvider.overrideWith([](Ref&) { return true; }),
            wsRepositoryProvider.overrideWithValue(std::shared_ptr<WsRepo>(repo, [](WsRepo*) {})),
            initializerProvider.overrideWith([promise](Ref&) { return promise->future(); })};
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        setDefaultContainer(c.get());
        c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(900, 1600)));
        router = c->read(routerProvider);
        router->setBuilder("/", [this](const NavigationState&) -> QWidget* { return new HomeScreen(*c, router.get()); });
        router->navigator()->resize(900, 1600);
    }
    // The body runs before any member is destroyed: the window is hidden while its container still
    // works, and the default container is cleared before the memory it points to is freed.
    ~HomeWithSocket() {
        router->navigator()->hide();
        setDefaultContainer(nullptr);
        LocalStore::setDefaultDirectory({});
    }

    // Returns null when the home does not appear within 2 s or does not start within 3 s, so
    // callers must check the result. Page moves are cut to 20 ms to keep the waits on them short.
    HomeScreen* openHome() {
        router->go("/");
        router->navigator()->show();
        HomeScreen* home = nullptr;
        if (!QTest::qWaitFor([&] { return (home = router->navigator()->findChild<HomeScreen*>()) != nullptr; }, 2000))
            return nullptr;
        home->pageController()->setMoveDurationMs(20);
        return QTest::qWaitFor([&] { return home->started(); }, 3000) ? home : nullptr;
    }
};

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace

class HomeOnlinePanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::load(); }

    // The panel's parchment controls follow the theme: a light fill in the light theme, the dark
    // parchment in the dark one (a cream control there is a hole in the dark panel).
    void parchmentControlsFollowTheTheme() {
        ProviderContainer c;
        setDefaultContainer(&c);
        c.set(screenScaleProvider, ScreenScale::forWindow(QSizeF(900, 1600)));
        const std::function<QWidget*()> controls[] = {
            [] { return new GameKindOption(QString(), QStringLiteral("Xiangqi"), true, {}); },
            [] { return new TimePresetPill(QStringLiteral("5+5"), {}); },
            [] { return new PanelActionButton(QStringLiteral("home.online.history"), 0xe889, QStringLiteral("History"), {}); }};
        // Both themes times three controls make six grabs. Each control is built after the
        // brightness is set, so this checks how a new control paints, not how a living one changes
        // over.
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            c.read(themeControllerProvider)->setBrightness(brightness);
            for (const auto& make : controls) {
                std::unique_ptr<QWidget> w(make());
                w->resize(200, 40);
                // The sampling point is taken from the size of the shot, so it holds at any pixel
                // ratio: 200 by 40 gives the point (100, 6).
                const QImage shot = w->grab().toImage();
                // Above the label, inside the edge: the fill itself.
                const qreal lightness = shot.pixelColor(shot.width() / 2, shot.height() / 6).lightnessF();
                const bool dark = brightness == Brightness::dark;
                QVERIFY2(dark ? lightness < 0.35 : lightness > 0.8,
                         qPrintable(QStringLiteral("%1 in the %2 theme: lightness %3")
                                        .arg(QString::fromLatin1(w->metaObject()->className()),
                                             dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                        .arg(lightness)));
            }
        }
        setDefaultContainer(nullptr);
    }

    // Tabs count from 1 and pages from 0, so tab 4 ends on page 3 and tab 1 on page 0. The tab and
    // the request are there as soon as the click returns; the page gets there by a move and is
    // waited for.
    void jumpsMoveTheHomePages() {
        online_test::OnlineFixture f;
        auto& p = f.player("jump@dev.test");
        HomeWithSocket w(p.repo.get());
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        OnlinePlayPanel* panel = home->mainTab()->playPanel();
        click(panel->historyButton());
        QCOMPARE(w.c->read(homeTabIndexProvider), 4);
        QCOMPARE(w.c->read(profileRequestedTabProvider), std::optional<int>(1));
        QTRY_COMPARE(home->pageController()->nearestPage(), 3);
        // Back to the middle page by a jump, so the second move starts from page 1 and no earlier
        // move is still running.
        w.c->set(homeTabIndexProvider, 2);
        home->pageController()->jumpToPage(1);
        click(panel->watchButton());
        QCOMPARE(w.c->read(homeTabIndexProvider), 1);
        QCOMPARE(w.c->read(communityRequestedTabProvider), std::optional<int>(2));
        QTRY_COMPARE(home->pageController()->nearestPage(), 0);
    }

    void playNowCarriesTheSignedInUser() {
        online_test::OnlineFixture f;
        auto& p = f.player("play@dev.test");
        HomeWithSocket w(p.repo.get());
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        // The name has spaces and accented letters, so the expected route also checks the
        // percent-encoding. No rating is given, and the route carries elo=1000.
        CurrentUser user;
        user.id = p.userId;
        user.username = "Trần Văn A";
        w.c->notifier(currentUserProvider).setUser(user);
        OnlinePlayPanel* panel = home->mainTab()->playPanel();
        click(panel->chooser()->option(1));
        click(panel->playButton());
        QTRY_COMPARE(w.router->currentLocation(),
                     "/online-game-v2?odId=" + p.userId +
                         "&username=Tr%E1%BA%A7n%20V%C4%83n%20A&elo=1000&gameType=3&timeMode=2&baseTimeMs=300000"
                         "&bonusTimeMs=5000&moveTimeLimitMs=60000&autoMatch=true");

        // A new home restores the hidden variant.
        w.router->go("/");
        // The old home may still be found while the new one is on its way, so the wait goes on
        // until the pointer differs. The game kind is read only after restoreDone(), since before
        // that it need not be the stored one.
        HomeScreen* again = nullptr;
        QTRY_VERIFY((again = w.router->navigator()->findChild<HomeScreen*>()) != nullptr && again != home);
        QTRY_VERIFY(again->mainTab()->playPanel()->state()->restoreDone());
        QCOMPARE(again->mainTab()->playPanel()->state()->gameType(), OnlineGameMode::hidden);
    }
};

QTEST_MAIN(HomeOnlinePanelTest)
#include "test_home_online_panel.moc"
