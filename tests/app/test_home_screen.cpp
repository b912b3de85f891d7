// The home shell, its bottom navigation and the home page: tabs and swipes,
// the badge, the user card, the feature cards offline, the start-up decision
// arriving on the home, the offline restore at start, the play panel controls
// and the header and list cards; screenshots at two sizes, both themes and
// both languages.
#include "account/account_providers.h"
#include "account/current_user.h"
#include "account/profile_requests.h"
#include "account/user_storage.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/header_cards.h"
#include "shared/widgets/widget_support.h"
#include "app/home/home_main_tab.h"
#include "app/home/home_page_view.h"
#include "app/home/home_screen.h"
#include "shell/home_state.h"
#include "online/lobby/play_panel_controls.h"
#include "board/art_cache.h"
#include "shared/widgets/ornate_background_button.h"
#include "app/startup/initializer.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "fake_key_stores.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "social/community/community_screen.h"

#include <QApplication>

#include <algorithm>
#include <QFontInfo>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

namespace {

// A container whose start-up decision is answered by the test.
struct HomeWorld {
    // Declared first and so destroyed last: the folder stays until the container, the router and
    // the store working in it are gone.
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store;
    // Left unanswered until decide() is called, so a test can look at the home while start-up is
    // still pending.
    std::shared_ptr<QPromise<InitResult>> decision = std::make_shared<QPromise<InitResult>>();
    std::unique_ptr<ProviderContainer> c;
    std::shared_ptr<AppRouter> routerHold;
    AppRouter* router = nullptr;

    // With live set to false the server counts as down from the first read. The seed writes to the
    // store before the container is built, so whatever reads the store when it is created already
    // finds the seeded values.
    explicit HomeWorld(bool live = true, std::function<void(LocalStore&)> seed = {}) {
        LocalStore::setDefaultDirectory(dir.path());
        store = std::make_shared<LocalStore>(dir.path());
        if (seed) seed(*store);
        // Started but given no result: the future handed out below stays pending. The lambda holds
        // its own copy of the shared pointer, so the promise lives as long as the override does.
        decision->start();
        auto promise = decision;
        std::vector<Override> overrides{
            localStoreProvider.overrideWithValue(store),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(nullptr); }),
            serverLiveProvider.overrideWith([live](Ref&) { return live; }),
            initializerProvider.overrideWith([promise](Ref&) { return promise->future(); })};
        // The account layer's entries, as the app installs them (the home card reads the player's figures).
        const std::vector<Override> account = accountProviders();
        overrides.insert(overrides.begin(), account.begin(), account.end());
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        // Widgets such as PlayNowButton and GameKindOption are given no container when they are
        // made, so the world's own is installed as the default before any test builds one.
        setDefaultContainer(c.get());
        c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        // Matches the navigator's size set below. A test that uses another window size has to set
        // this provider as well, because resizing a widget here does not change the scale.
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(900, 1600)));
        routerHold = c->read(routerProvider);
        router = routerHold.get();
        router->setBuilder("/", [this](const NavigationState&) -> QWidget* { return new HomeScreen(*c, router); });
        router->navigator()->resize(900, 1600);
    }
    // Runs before the members are destroyed: the window is hidden while the container is still
    // there, and the default pointer is cleared before the container it names is freed.
    ~HomeWorld() {
        router->navigator()->hide();
        setDefaultContainer(nullptr);
    }

    // Answers the pending start-up with a route; the flag beside it is true for "/" alone. It
    // works once per world, since a finished promise takes no further results.
    void decide(const QString& route) {
        decision->addResult(InitResult{route, route == "/"});
        decision->finish();
    }

    // Does not need decide() first: the home opens and starts while the decision is pending.
    // Returns null if the home is not found within 2 s or not started within 3 s, so callers check
    // it before use. Page moves are shortened to 20 ms.
    HomeScreen* openHome() {
        router->go("/");
        router->navigator()->show();
        HomeScreen* home = nullptr;
        if (!QTest::qWaitFor([&] { return (home = router->navigator()->findChild<HomeScreen*>()) != nullptr; }, 2000))
            return nullptr;
        home->pageController()->setMoveDurationMs(20);
        return QTest::qWaitFor([&] { return home->started(); }, 3000) ? home : nullptr;
    }

    // Replaces the whole user, ratings included, so nothing from an earlier call is left. With an
    // empty display name the card falls back to the user name, "tu_nguyen".
    void setUser(const QString& displayName, QList<RatingEntry> ratings) {
        CurrentUser u;
        u.id = "u1";
        u.username = "tu_nguyen";
        u.displayName = displayName;
        u.countryCode = "VN";
        u.ratings = std::move(ratings);
        c->notifier(currentUserProvider).setUser(u);
    }
};

// A negative x stands for "the centre", which is also the default, so this helper cannot click to
// the left of a widget.
void click(QWidget* w, QPoint at = QPoint(-1, -1)) {
    if (at.x() < 0) at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// Delivers the event straight to the widget and returns once it is handled. The buttons argument
// is what is held down after the event: the left button for a press or a move, none for a release.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

class HomeScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so every text measured or compared by pixels below uses the
    // loaded fonts.
    void initTestCase() { AppFonts::load(); }

    // The tab is built on its own, without a home around it. The checks follow each change
    // directly, with no waiting, so the card has to update within the change itself.
    void userCardShowsNameAndBothRatings() {
        HomeWorld w;
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(900, 1600);
        QVERIFY(tab.topBar()->showsPlaceholder());
        // Two ratings for the same game: the card shows the blitz one, 1234, and not the rapid
        // 1500. The hidden variant has no entry, and its line shows 1000.
        w.setUser("", {{GameKind::xiangqi, TimeType::blitz, 1234, std::nullopt},
                       {GameKind::xiangqi, TimeType::rapid, 1500, std::nullopt}});
        QVERIFY(!tab.topBar()->showsPlaceholder());
        HomeUserCard* card = tab.topBar()->userCard();
        QCOMPARE(card->nameText(), QString("tu_nguyen"));
        QCOMPARE(card->xiangqiLine()->text(), QString("Xiangqi: 1234 (Beginner)"));
        QCOMPARE(card->hiddenLine()->text(), QString("Upturned Xiangqi: 1000 (Beginner)"));
        // The language changes under a living card, which must rewrite its lines without being
        // built again; the rating 1234 stays and only the words around it change.
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        QCOMPARE(card->xiangqiLine()->text(), QString("Cờ tướng: 1234 (Nhập môn)"));
        w.setUser("Tú", {{GameKind::xiangqi_hidden, TimeType::blitz, 1520, std::nullopt}});
        QCOMPARE(card->nameText(), QString("Tú"));
        QCOMPARE(card->hiddenLine()->text(), QString("Cờ úp: 1520 (Nhập môn)"));
        w.c->notifier(currentUserProvider).markSignedOut();
        QVERIFY(tab.topBar()->showsPlaceholder());
    }

    // The router is first put on the splash route, so the depth starts at 1 and a page opened by a
    // card shows up as 2.
    void featureCardsWhileTheServerIsDown() {
        HomeWorld w(false);
        w.router->go("/splash");
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(900, 1600);
        tab.show();
        auto* grid = tab.grid();
        QVERIFY(!grid->card("puzzle")->enabledCard());
        QVERIFY(!grid->card("leaderboard")->enabledCard());
        QVERIFY(grid->card("ai")->enabledCard());
        click(grid->card("puzzle"));
        auto* snack = tab.findChild<QLabel*>("homeSnack");
        QVERIFY(snack->isVisible());
        QCOMPARE(snack->text(), QString("This feature is under maintenance, please try again later."));
        QCOMPARE(snack->findChild<QTimer*>()->interval(), 2000);
        // A page opened by mistake might arrive a little later, so the event loop runs for 50 ms
        // before the depth is checked to be still 1.
        QTest::qWait(50);
        QCOMPARE(w.router->depth(), 1);
        // The AI card works without the server: its page goes on top of the current one, which the
        // depth of 2 shows, rather than replacing it.
        click(grid->card("ai"));
        QTRY_COMPARE(w.router->currentLocation(), QString("/ai-opponent-selection?game=xiangqi"));
        QCOMPARE(w.router->depth(), 2);
        // Back on line the dimmed cards open.
        w.c->set(serverLiveProvider, true);
        QVERIFY(grid->card("puzzle")->enabledCard());
    }

    // While the server is down Home says why, in the active language and both
    // themes, covering none of the page's controls and moving nothing when it
    // comes or goes, and not once the server is back.
    void homeSaysWhyWhileTheServerIsDown_data() {
        // The server is down in all three rows; "reachable" picks the message. False says that the
        // server cannot be reached, true that it is under maintenance. Language and theme are
        // spread over the rows, not combined in full.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreachable, en, dark") << "en" << true << false
                                               << "Cannot reach the server. Online features are unavailable while the app tries again…";
        QTest::newRow("unreachable, vi, light") << "vi" << false << false
                                                << "Không kết nối được máy chủ. Các tính năng trực tuyến tạm thời chưa dùng được, ứng dụng đang thử lại…";
        QTest::newRow("maintenance, en, light") << "en" << false << true
                                                << "The server is under maintenance. Online features are unavailable for now.";
    }
    void homeSaysWhyWhileTheServerIsDown() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(bool, reachable);
        QFETCH(QString, text);
        // Language, theme and reachability are all set before the tab is made, so the banner has
        // the right text from its first showing.
        HomeWorld w(false);
        w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        w.c->read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
        w.c->set(serverReachableProvider, reachable);
        HomeMainTab tab(*w.c, w.router, {});
        const auto page = [&tab] {
            return QList<QRect>{tab.topBar()->geometry(), tab.grid()->geometry(), tab.playPanel()->geometry()};
        };
        // The buttons and avatars sit deeper inside the top bar, so their own geometry is relative
        // to another parent. Mapping them to the tab puts them in the same coordinates as the
        // banner.
        const auto inTab = [&tab](QWidget* child) {
            return QRect(child->mapTo(&tab, QPoint(0, 0)), child->size());
        };
        // One tall and two wide windows on the same tab. Each round ends with the server back, so
        // each must begin by taking it down again.
        for (const QSize size : {QSize(900, 1600), QSize(1600, 900), QSize(1280, 720)}) {
            w.c->set(serverLiveProvider, false);
            tab.resize(size);
            tab.show();
            QCoreApplication::processEvents();
            QCOMPARE(tab.serverBannerText(), text);
            QWidget* banner = tab.serverBanner();
            QVERIFY(banner->isVisible());
            QVERIFY(banner->height() > 0);
            const QRect at = banner->geometry();
            QVERIFY(tab.rect().contains(at));
            // The grid and the play panel count as a whole, but of the top bar only the buttons
            // and avatars do: the banner may lie over an empty part of the bar, not over something
            // to click.
            QList<QWidget*> controls{tab.grid(), tab.playPanel()};
            for (auto* b : tab.topBar()->findChildren<HomeIconButton*>()) controls << b;
            for (auto* a : tab.topBar()->findChildren<PlayerAvatar*>()) controls << a;
            for (QWidget* c : controls)
                QVERIFY2(!at.intersects(inTab(c)), qPrintable(QString("%1 at %2x%3").arg(c->metaObject()->className())
                                                                   .arg(size.width()).arg(size.height())));
            // Taken while the banner shows and compared after it has gone. A banner that took its
            // room from the layout would shift at least one of the three parts and fail here.
            const QList<QRect> withBanner = page();
            w.c->set(serverLiveProvider, true);
            QCOMPARE(tab.serverBannerText(), QString());
            QVERIFY(!tab.serverBanner()->isVisible());
            QCOMPARE(page(), withBanner);
        }
    }

    void offlinePlayFollowsTheStoredGameTab_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("route");
        QTest::newRow("nothing stored") << false << "/offline/xiangqi";
        QTest::newRow("hidden variant stored") << true << "/offline/xiangqi-hidden";
    }
    void offlinePlayFollowsTheStoredGameTab() {
        QFETCH(bool, stored);
        QFETCH(QString, route);
        // Both the tab and the game key are stored, before the container exists. The stored name
        // is written with an underscore, "xiangqi_hidden", while the route it leads to has a
        // hyphen, "/offline/xiangqi-hidden".
        HomeWorld w(true, [stored](LocalStore& s) {
            if (!stored) return;
            s.setInt(HomeStorage::kTabKey, 2);
            s.setString(HomeStorage::kGameKey, "xiangqi_hidden");
        });
        w.router->go("/splash");
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(900, 1600);
        tab.show();
        click(tab.grid()->card("offline"));
        QTRY_COMPARE(w.router->currentLocation(), route);
    }

    void modeCardPressScalesDown() {
        HomeWorld w;
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(900, 1600);
        tab.show();
        ModeCard* card = tab.grid()->card("ai");
        // Press and release are sent apart so the held state can be seen. The pressed flag changes
        // at once; the scale moves towards 0.975 and back to 1.0, so it is waited for.
        QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
        QVERIFY(card->pressed());
        QTRY_COMPARE(card->scale(), 0.975);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(-5, -5));  // lifted outside: nothing opens
        QVERIFY(!card->pressed());
        QTRY_COMPARE(card->scale(), 1.0);
    }

    // Every card's title and subtitle fit, whole, in the card's text column, left of its scene.
    void modeCardTextsFit_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Two languages by two sizes make four rows, named like "vi 1280x720".
        // wideWindowUsesItsWidth takes its rows from here too, so a row added here runs in both
        // tests.
        for (const char* lang : {"vi", "en"})
            for (QSize size : {QSize(1280, 720), QSize(900, 1600)})
                QTest::addRow("%s %dx%d", lang, size.width(), size.height()) << QString(lang) << size;
    }
    void modeCardTextsFit() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        HomeWorld w;
        w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        w.c->set(screenScaleProvider, ScreenScale::forWindow(size));
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(size);
        tab.show();
        QCoreApplication::processEvents();
        // Sorted by pixel size, so the first key is the smallest title and the last the largest.
        // Titles of equal size overwrite one another, which does no harm because only the two ends
        // are compared.
        QMap<qreal, QString> titleSizes;
        for (const HomeFeatureItem& item : homeFeatureItems()) {
            ModeCard* card = tab.grid()->card(item.target);
            // 2 px off each side: the same 4 px in width and height that other tests here take off
            // when they ask for the card's picture.
            const QRectF r = QRectF(card->rect()).adjusted(2, 2, -2, -2);
            const ModeCardText t = layoutModeCardText(r, homeColumnUnit(card), card->title(), card->subtitle());
            titleSizes.insert(QFontInfo(t.titleFont).pixelSize(), card->title());
            // The text may use 62 % of the inner width, plus half a pixel for rounding. An inner
            // width of 400 gives a column of 248.5.
            const QRectF column(r.left(), r.top(), r.width() * 0.62 + 0.5, r.height());
            // A title may wrap to two lines but not three: 2.1 line heights leave a little slack
            // for two, so with a line of 20 px the limit is 42 px.
            QVERIFY2(column.contains(t.title) && t.title.height() <= QFontMetricsF(t.titleFont).height() * 2.1,
                     qPrintable(card->title()));
            QVERIFY2(column.contains(t.subtitle) && t.subtitle.bottom() <= r.bottom(), qPrintable(card->subtitle()));
            // Nothing of the subtitle is cut.
            QCOMPARE(t.subtitleLines.join(u' '), card->subtitle());
        }
        // A tall card has the room to wrap a long title at a word: no title
        // stands more than a step (8 %) smaller than the others.
        if (size.height() > size.width())
            QVERIFY2(titleSizes.firstKey() >= 0.92 * titleSizes.lastKey(), qPrintable(QStringLiteral("\"%1\" at %2 px, \"%3\" at %4 px")
                                                            .arg(titleSizes.first())
                                                            .arg(titleSizes.firstKey())
                                                            .arg(titleSizes.last())
                                                            .arg(titleSizes.lastKey())));
    }

    // A window edge dragged over the home's cards and its bar (their sizes
    // follow the window): each step paints the pictures it has, and those
    // for the size are decoded off the painting thread.
    void aDraggedHomeDecodesNothingOnThePaintingThread() {
        HomeWorld w;
        QWidget window;
        auto* grid = new HomeFeatureGrid(*w.c, w.router, &window);
        auto* nav = new HomeBottomNav(*w.c, &window);
        // The grid takes the upper half and the bar the foot, at most 900 wide. The preferred
        // height is asked for again on each call, so a change of scale made just before is taken
        // into account.
        const auto place = [&](QSize size) {
            window.resize(size);
            grid->setGeometry(0, 0, size.width(), size.height() / 2);
            nav->setGeometry(0, size.height() - nav->preferredHeight(), qMin(size.width(), 900), nav->preferredHeight());
        };
        place(QSize(900, 1600));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first paint may decode what it needs. The counter is read only after it, so the test
        // measures the drag alone.
        window.repaint();
        const int before = decodesOnThePaintingThread();
        // Each step takes 9 px off the width and 7 px off the height, ending at 810 by 1530. The
        // scale changes along with the size, as both can ask for a picture of a new size.
        for (int step = 1; step <= 10; ++step) {
            const QSize size(900 - 9 * step, 1600 - 7 * step);
            w.c->set(screenScaleProvider, ScreenScale::forWindow(size));
            place(size);
            // Pending layout and update events are delivered first, then repaint() paints at once.
            // With update() alone, several steps could merge into one paint and hide a decode.
            QCoreApplication::sendPostedEvents();
            window.repaint();
        }
        QCOMPARE(decodesOnThePaintingThread() - before, 0);
    }

    // The home's other painters whose pictures follow their size (the top
    // bar's surface, the play panel's button and game kinds, the bottom
    // bar, whose look is kept once painted): a drag paints
    // the pictures they have, and once it settles each paints the picture
    // of its own size, as one new at that size does.
    void aResizedPainterDecodesOffThePaintingThread_data() {
        QTest::addColumn<QString>("painter");
        QTest::addColumn<QSize>("size");
        QTest::newRow("surface") << "surface" << QSize(600, 120);
        QTest::newRow("play now") << "play now" << QSize(520, 68);
        QTest::newRow("game kind") << "game kind" << QSize(300, 24);
        QTest::newRow("bottom bar") << "bottom bar" << QSize(600, 110);
    }
    void aResizedPainterDecodesOffThePaintingThread() {
        QFETCH(QString, painter);
        QFETCH(QSize, size);
        HomeWorld w;
        // Used for the dragged widget and later for the fresh one, so the two differ in nothing
        // but their history. A painter name that matches none of the branches gives the game kind.
        const auto make = [&](QWidget* parent) -> QWidget* {
            if (painter == "surface") {
                OrnateSurfaceOptions options;
                options.assetPath = QStringLiteral("assets/images/home/top.webp");
                options.palette = OrnateButtonPalette::light();
                options.cornerRadius = 18;
                return new OrnateSurface(options, new QWidget, {}, parent);
            }
            if (painter == "bottom bar") return new HomeBottomNav(*w.c, parent);
            if (painter == "play now")
                return new PlayNowButton(QStringLiteral("assets/images/Icons/king.webp"), QStringLiteral("Play"), false,
                                         {}, parent);
            return new GameKindOption(QStringLiteral("assets/images/Icons/hide.webp"), QStringLiteral("Hidden"), true,
                                      {}, parent);
        };
        QWidget window;
        QWidget* dragged = make(&window);
        window.resize(size + QSize(40, 40));
        dragged->setGeometry(QRect(QPoint(), size));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        const int before = decodesOnThePaintingThread();
        for (int step = 1; step <= 10; ++step) {
            // Grows by 3 by 2 px a step, so the surface goes from 600 by 120 to 630 by 140 in ten
            // sizes, each painted before the next.
            dragged->resize(size + QSize(3 * step, 2 * step));
            QCoreApplication::sendPostedEvents();
            window.repaint();
        }
        QCOMPARE(decodesOnThePaintingThread() - before, 0);
        // The size's own picture comes once the drag settles; its layers
        // are painted anew, not taken from a stand-in's.
        QTest::qWait(400);
        QCoreApplication::processEvents();
        const QImage settled = dragged->grab().toImage();
        // Emptied so the fresh widget has to paint its own look; with the kept one still there,
        // the comparison could match a wrong picture with itself.
        lookCache().clear();
        QWidget* fresh = make(&window);
        fresh->setGeometry(dragged->geometry());
        QCOMPARE(fresh->grab().toImage(), settled);
        // Counted again after the fresh widget has painted: its picture must already be there from
        // the settled drag, or be decoded elsewhere, for the total to stay at zero.
        QCOMPARE(decodesOnThePaintingThread() - before, 0);
    }

    // The finish check grabs a screen once nothing is owed: a picture still
    // to be decoded for the window's new size leaves a stand-in on screen, so
    // it is owed too. Each kind of painter whose picture follows its size,
    // grabbed in every variant, shows what it shows once left alone there.
    void aSettledScreenShowsNoStandIn_data() {
        QTest::addColumn<QString>("painter");
        QTest::newRow("mode cards") << "mode cards";
        QTest::newRow("surface") << "surface";
        QTest::newRow("play now") << "play now";
        QTest::newRow("game kind") << "game kind";
    }
    void aSettledScreenShowsNoStandIn() {
        QFETCH(QString, painter);
        HomeWorld w;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        if (painter == "mode cards") {
            // The whole tab stands in for the cards here, so its other parts are compared as well.
            // Each painter sits in a layout and takes its size from the window.
            column->addWidget(new HomeMainTab(*w.c, w.router, {}));
        } else if (painter == "surface") {
            OrnateSurfaceOptions options;
            options.assetPath = QStringLiteral("assets/images/home/top.webp");
            options.palette = OrnateButtonPalette::light();
            options.cornerRadius = 18;
            column->addWidget(new OrnateSurface(options, new QWidget, {}));
        } else if (painter == "play now") {
            column->addWidget(new PlayNowButton(QStringLiteral("assets/images/Icons/king.webp"), QStringLiteral("Play"),
                                                false, {}));
        } else {
            column->addWidget(new GameKindOption(QStringLiteral("assets/images/Icons/hide.webp"),
                                                 QStringLiteral("Hidden"), true, {}));
        }
        window.resize(testsupport::layoutVariants().front().size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTemporaryDir pictures;
        // The check writes its grabs to the folder named here, and the loop below reads them back
        // from it. The variable is set around this one call only, so later tests do not write to a
        // folder that is gone.
        qputenv("PELVARO_SCREENSHOT_DIR", pictures.path().toUtf8());
        // Spaces become underscores to suit a file name: "mode cards" gives "stand_in_mode_cards",
        // and the variant's name follows after two more underscores.
        const QString name = QStringLiteral("stand_in_") + QString(painter).replace(u' ', u'_');
        // The scale follows the window, as the app's does: the pictures' sizes change with it.
        testsupport::inspectScreenVariants(&window, name, [&](const testsupport::LayoutVariant* v) {
            // The callback can be given no variant at all; the scale then stays as it is.
            if (v) w.c->set(screenScaleProvider, ScreenScale::forWindow(v->size));
        });
        qunsetenv("PELVARO_SCREENSHOT_DIR");
        for (const testsupport::LayoutVariant& v : testsupport::layoutVariants()) {
            w.c->set(screenScaleProvider, ScreenScale::forWindow(v.size));
            window.resize(v.size);
            // Long enough for pictures of the new size to be decoded and painted, so the second
            // grab shows the screen at rest.
            QTest::qWait(400);
            QCoreApplication::processEvents();
            // Both pictures are brought to one format, since an image read from a file may come in
            // another and equal pixels should count as equal. If the file is absent, the image is
            // null and the comparison fails.
            const QImage alone = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage grabbed =
                QImage(pictures.filePath(QStringLiteral("%1__%2.png").arg(name, v.name()))).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(grabbed == alone, qPrintable(v.name() + QStringLiteral(": the grab shows a stand-in")));
        }
    }

    // A card keeps its texts laid out between paints: after the window and
    // the language change it paints as a card new to them does.
    // The dark theme keeps the cards' pictures in their colours, so an enabled card reads as one, and a
    // card that cannot be opened is plainly duller than it, in both themes.
    void modeCardArtReadsEnabledAndDisabled() {
        HomeWorld w;
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(900, 1600);
        tab.show();
        QCoreApplication::processEvents();
        ModeCard* card = tab.grid()->card("offline");
        QVERIFY(!fittedImage(card->item().image, card->size() - QSize(4, 4), nullptr).isNull());
        // The share of strongly coloured pixels in the figures' corner, where the art stands.
        const auto colour = [card](bool enabled) {
            card->setEnabledCard(enabled);
            const QImage shot = card->grab().toImage();
            // Starts at the middle and covers 40 % each way, leaving the outer tenth with the
            // card's edge out. In a shot of 400 by 200 that is 160 by 80 pixels from (200, 100).
            const QRect figures(shot.width() / 2, shot.height() / 2, shot.width() * 2 / 5, shot.height() * 2 / 5);
            int vivid = 0;
            for (int y = figures.top(); y <= figures.bottom(); ++y)
                for (int x = figures.left(); x <= figures.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // The gap between the strongest and the weakest channel tells colour from
                    // grey, whatever the brightness: (200, 150, 120) has a gap of 80 and counts,
                    // (90, 90, 90) has 0 and does not.
                    vivid += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
                }
            return double(vivid) / (figures.width() * figures.height());
        };
        // The two are measured in the order written, so the card is left disabled; the dark pair
        // below enables it again by itself.
        const double light = colour(true), lightOff = colour(false);
        w.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
        QCoreApplication::processEvents();
        const double dark = colour(true), darkOff = colour(false);
        const QString figures = QString("colour light %1 (off %2), dark %3 (off %4)").arg(light).arg(lightOff).arg(dark).arg(darkOff);
        // With a light share of 0.50 the dark one must reach 0.30, and the disabled dark one may
        // then be at most 0.075. In the light theme the disabled card need only be lower, but that
        // strict comparison also fails if no coloured art was painted at all.
        QVERIFY2(dark >= 0.6 * light, qPrintable(figures));
        QVERIFY2(darkOff <= 0.25 * dark, qPrintable(figures));
        QVERIFY2(lightOff < light, qPrintable(figures));
    }

    void modeCardPaintsTheTextsInForce_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // One row changes only the language, one only the size and one both, so a kept layout that
        // watches just one of the two is found out.
        QTest::newRow("language alone") << "vi" << QSize(900, 1600);
        QTest::newRow("size alone") << "en" << QSize(1280, 720);
        QTest::newRow("both") << "vi" << QSize(1280, 720);
    }
    void modeCardPaintsTheTextsInForce() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        HomeWorld w;
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(900, 1600);
        tab.show();
        QCoreApplication::processEvents();
        // The card is painted once in English at the first size, so it holds laid-out texts when
        // the language, the scale and the window change under it.
        ModeCard* card = tab.grid()->card("puzzle");
        (void)card->grab();
        w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        w.c->set(screenScaleProvider, ScreenScale::forWindow(size));
        tab.resize(size);
        QCoreApplication::processEvents();
        // Same item, parent, geometry and enabled state, so what differs can only come from what
        // the older card kept. It is declared after the tab and so destroyed first, which takes it
        // off its parent before the parent deletes its children.
        ModeCard fresh(card->item(), {}, {}, card->parentWidget());
        fresh.setGeometry(card->geometry());
        fresh.setEnabledCard(card->enabledCard());
        // The art for the size at hand, so neither card paints a stand-in.
        QVERIFY(!fittedImage(card->item().image, card->size() - QSize(4, 4), nullptr).isNull());
        QCOMPARE(card->grab().toImage(), fresh.grab().toImage());
    }

    // A wide window spreads the page: the bar across it, the cards beside the play panel,
    // and each rating on one line; a tall one keeps one column, as wide as its height allows.
    void wideWindowUsesItsWidth_data() { modeCardTextsFit_data(); }
    void wideWindowUsesItsWidth() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        HomeWorld w;
        w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        w.c->set(screenScaleProvider, ScreenScale::forWindow(size));
        w.setUser("Nguyễn Tú", {{GameKind::xiangqi, TimeType::blitz, 1234, std::nullopt},
                                {GameKind::xiangqi_hidden, TimeType::blitz, 1520, std::nullopt}});
        HomeMainTab tab(*w.c, w.router, {});
        tab.resize(size);
        tab.show();
        QCoreApplication::processEvents();
        const QRect grid = tab.grid()->geometry(), panel = tab.playPanel()->geometry();
        // In the wide window the cards stand left of the panel, both over 500 px, with the bar
        // above the two. In the tall one the panel stands below the cards, and the bar takes
        // between 720 px, 80 % of 900, and 860.
        if (size.width() > size.height()) {
            QVERIFY(tab.topBar()->width() > size.width() * 0.8);
            QVERIFY(grid.right() < panel.left());
            QVERIFY(grid.width() > 500 && panel.width() > 500);
            QVERIFY(tab.topBar()->geometry().bottom() < qMin(grid.top(), panel.top()));
        } else {
            QVERIFY(tab.topBar()->width() > size.width() * 0.8 && tab.topBar()->width() <= 860);
            QVERIFY(grid.bottom() < panel.top());
        }
        // The lowest part ends at least a card gap above the navigation bar,
        // which stands its own height from the window's foot.
        const HomeBottomNav nav(*w.c);
        // Measured on the page itself, between a card and the one below it, so the limit follows
        // the scale. QRect::bottom() is the last row inside, so cards ending at 99 and starting at
        // 110 give 11.
        const int cardGap = tab.grid()->card("leaderboard")->geometry().top() - tab.grid()->card("ai")->geometry().bottom();
        const int lowest = qMax(grid.bottom(), panel.bottom());
        // With a bar of 110 px and a gap of 12, for example, the lowest part in a 1600 px window
        // may end at 1478 at most.
        QVERIFY2(size.height() - nav.preferredHeight() - lowest >= cardGap,
                 qPrintable(QString("%1 %2 %3").arg(lowest).arg(nav.preferredHeight()).arg(cardGap)));
        HomeUserCard* card = tab.topBar()->findChild<HomeUserCard*>();
        // A rating stands on one line or breaks right after the colon, never inside the name or
        // the number. In the wide window it must be one line with the full text.
        for (HomeRatingLine* line : {card->xiangqiLine(), card->hiddenLine()})
            QVERIFY2(line->shownLines().size() == 1 || line->shownLines().first().endsWith(':'),
                     qPrintable(line->shownLines().join(" / ")));
        if (size.width() > size.height())
            for (HomeRatingLine* line : {card->xiangqiLine(), card->hiddenLine()}) QCOMPARE(line->shownLines(), {line->text()});
    }

    void tabsBadgeAndSwipes() {
        HomeWorld w;
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        // Tabs are numbered from 1 and pages from 0, so the home's tab 2 is page 1. The bar's
        // item() takes the tab number, not the page.
        QCOMPARE(w.c->read(homeTabIndexProvider), 2);
        QCOMPARE(home->pageController()->nearestPage(), 1);
        QCOMPARE(w.c->read(homePageControllerProvider).data(), home->pageController());
        QVERIFY(home->bottomNav()->item(2)->selected());

        auto& counters = w.c->notifier(homeControllerProvider);
        // The last two figures are added and go before the first: 9, 2 and 3 show "5", while 9, 0
        // and 0 show "9". Above two digits it reads "99+", and with all at zero there is no badge.
        counters.updateCounters(std::nullopt, 9, 2, 3);
        QCOMPARE(home->bottomNav()->item(1)->badgeText(), std::optional<QString>("5"));
        for (int t : {2, 3, 4}) QVERIFY(!home->bottomNav()->item(t)->badgeText());
        counters.updateCounters(std::nullopt, 9, 0, 0);
        QCOMPARE(home->bottomNav()->item(1)->badgeText(), std::optional<QString>("9"));
        counters.updateCounters(std::nullopt, 0, 150, 0);
        QCOMPARE(home->bottomNav()->item(1)->badgeText(), std::optional<QString>("99+"));
        counters.updateCounters(std::nullopt, 0, 0, 0);
        QVERIFY(!home->bottomNav()->item(1)->badgeText());

        // A swipe to the right brings the community page.
        HomePageView* view = home->pageView();
        const qreal y = view->height() / 2.0;
        // Press at 200, then thirteen moves of 40 px from 220 to 700, and release there: a drag of
        // 500 px across a 900 px window at a constant height. The tab follows the page, the other
        // way round from a click on the bar.
        sendMouse(view, QEvent::MouseButtonPress, {200, y}, Qt::LeftButton);
        for (int x = 220; x <= 700; x += 40) sendMouse(view, QEvent::MouseMove, {qreal(x), y}, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, {700, y}, Qt::NoButton);
        QTRY_COMPARE(w.c->read(homeTabIndexProvider), 1);
        QVERIFY(home->bottomNav()->item(1)->selected());
        QTRY_COMPARE(home->pageController()->page(), 0.0);

        // The nav bar moves the pages.
        click(home->bottomNav()->item(3));
        QCOMPARE(w.c->read(homeTabIndexProvider), 3);
        QTRY_COMPARE(home->pageController()->page(), 2.0);
        // Setting the tab of the page already shown moves nothing.
        w.c->set(homeTabIndexProvider, 3);
        QCOMPARE(home->pageController()->page(), 2.0);
    }

    void topBarButtonsSwitchTabs() {
        HomeWorld w;
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        // Without a user the top bar shows its placeholder, and the user card clicked below would
        // not be in use.
        w.setUser("Tú", {});
        HomeTopBar* bar = home->mainTab()->topBar();
        click(bar->friendsButton());
        QCOMPARE(w.c->read(homeTabIndexProvider), 1);
        QCOMPARE(w.c->read(communityRequestedTabProvider), std::optional<int>(0));
        QTRY_COMPARE(home->pageController()->page(), 0.0);
        // Goes back to the home page and waits until it has arrived, so the next click starts from
        // page 1 and its move is not mixed with the last one.
        w.c->set(homeTabIndexProvider, 2);
        QTRY_COMPARE(home->pageController()->page(), 1.0);
        // Leaves two things behind: the profile tab, and a request to put the focus on the display
        // name, which the profile page can take up when it shows.
        click(bar->userCard());
        QCOMPARE(w.c->read(homeTabIndexProvider), 4);
        QVERIFY(w.c->read(focusDisplayNameRequest));
        QTRY_COMPARE(home->pageController()->page(), 3.0);
        // The settings button opens the quick settings sheet over the home.
        click(bar->settingsButton());
        // Looked for from the window and not from the home, since the sheet lies over the home and
        // need not be its child.
        QTRY_VERIFY(home->window()->findChild<QWidget*>(QStringLiteral("QuickSettingsSheet")));
    }

    // The community page is made out of sight once the home is idle, and
    // opens on the tab asked for before it existed.
    void communityPageMadeAheadOnTheAskedTab() {
        HomeWorld w;
        // Asked for before the home is open, when no community page exists to hear it. The request
        // has to wait in the provider until the page is made.
        w.c->set(communityRequestedTabProvider, std::optional<int>(2));
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        // The page's place exists from the start and stays hidden; the screen inside comes later
        // and is waited for. Once it has taken the asked tab the request is empty again, so it is
        // not applied twice.
        QWidget* page = home->pageView()->pageAt(0);
        QVERIFY(!page->isVisible());
        CommunityScreen* community = nullptr;
        QTRY_VERIFY((community = page->findChild<CommunityScreen*>()) != nullptr);
        QTRY_COMPARE(community->currentTab(), 2);
        QVERIFY(!w.c->read(communityRequestedTabProvider));
        w.c->set(homeTabIndexProvider, 1);
        QTRY_COMPARE(home->pageController()->page(), 0.0);
        QVERIFY(community->isVisible());
        // Opening the tab must show the screen made ahead, not make a second one beside it.
        QCOMPARE(page->findChildren<CommunityScreen*>().size(), 1);
    }

    void profileTabAtCreationShowsTheProfilePage() {
        HomeWorld w;
        // Set before the home is made. The page is checked to be exactly 3.0 without waiting, so
        // the home must be created there and not travel from page 1.
        w.c->set(homeTabIndexProvider, 4);
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        QCOMPARE(home->pageController()->page(), 3.0);
        QVERIFY(home->pageView()->pageAt(3)->isVisible());
        QVERIFY(!home->pageView()->pageAt(1)->isVisible());
    }

    void startupDecisionArrivingOnTheHome_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("login") << "/login";
        QTest::newRow("home") << "/";
    }
    void startupDecisionArrivingOnTheHome() {
        QFETCH(QString, route);
        HomeWorld w;
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        // The decision is still open at this point, and the click below moves to the community
        // tab, so the answer arrives while another page than the home's own is in front.
        HomeTopBar* bar = home->mainTab()->topBar();
        // Loading: blurred, yet the buttons answer.
        QCOMPARE(bar->blurAmount(), 1.0);
        click(bar->friendsButton());
        QCOMPARE(w.c->read(homeTabIndexProvider), 1);
        w.decide(route);
        if (route == "/login") {
            // Not during the notification itself: after the frame.
            QCOMPARE(w.router->currentLocation(), QString("/"));
            QTRY_COMPARE(w.router->currentLocation(), QString("/login"));
        } else {
            // The location was "/" all along and proves nothing by itself. Waiting for the blur to
            // clear first makes sure the decision has been taken in before the location is
            // checked.
            QTRY_COMPARE(bar->blurAmount(), 0.0);
            QCOMPARE(w.router->currentLocation(), QString("/"));
        }
    }

    void offlineStartRestoresTheStoredUser() {
        // The stored rating is a string, "1520", with type 3, and must come out on the hidden
        // variant's line. The game without an entry shows 1000, and the empty display name gives
        // way to "guest_7".
        HomeWorld w(false, [](LocalStore& s) {
            s.setString(UserStorage::kProfileKey,
                        R"({"id":"g7","username":"guest_7","displayName":"","email":"g7@guest","isGuest":true,)"
                        R"("countryCode":"VN","elo_ratings":[{"elo_value":"1520","game_type_id":3}]})");
        });
        HomeScreen* home = w.openHome();
        QVERIFY(home);
        QTRY_VERIFY(w.c->read(currentUserProvider).user().has_value());
        const auto user = *w.c->read(currentUserProvider).user();
        // The stored guest profile has an address, but the restored user must have none.
        QVERIFY(!user.email);
        HomeUserCard* card = home->mainTab()->topBar()->userCard();
        QCOMPARE(card->nameText(), QString("guest_7"));
        QCOMPARE(card->hiddenLine()->text(), QString("Upturned Xiangqi: 1520 (Beginner)"));
        QCOMPARE(card->xiangqiLine()->text(), QString("Xiangqi: 1000 (Beginner)"));
    }

    void playPanelControls() {
        HomeWorld w;
        int taps = 0;
        // Made in the searching state: it shows the search text in place of its label and swallows
        // clicks, so the count stays 0. Once the search is off, the given label returns and a
        // click counts.
        PlayNowButton button("assets/images/Icons/king.webp", "Play now", true, [&] { ++taps; });
        button.resize(520, 68);
        QCOMPARE(button.text(), QString("Finding a match..."));
        click(&button);
        QCOMPARE(taps, 0);
        button.setSearching(false);
        QCOMPARE(button.text(), QString("Play now"));
        click(&button);
        QCOMPARE(taps, 1);

        QList<int> reported;
        // Option 0 is the plain game and option 1 the hidden one. The list ends with exactly two
        // entries, so setting the first choice reports nothing and only clicks do.
        GameKindChooser chooser(PlayPanelGameKind::hidden, [&](PlayPanelGameKind k) { reported << int(k); });
        chooser.resize(400, 36);
        QVERIFY(!chooser.option(0)->selected());
        QVERIFY(chooser.option(1)->selected());
        QCOMPARE(chooser.option(1)->label(), QString("Upturned Xiangqi"));
        click(chooser.option(0));
        click(chooser.option(1));  // the selected one reports again
        QCOMPARE(reported, (QList<int>{int(PlayPanelGameKind::xiangqi), int(PlayPanelGameKind::hidden)}));

        // A long label breaks once, then is cut.
        const QFont f = AppFonts::textFont(14, QFont::Bold);
        // At 90 px the text needs far more than two lines. The result stops at two, the second
        // ending in an ellipsis, so the label's height stays bounded whatever the name.
        const QStringList lines =
            GameKindOption::labelLines("Upturned Xiangqi with a very long name indeed that goes on", f, 90);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].endsWith(QChar(0x2026)));
    }

    void headerAndListCards() {
        // Built and then parsed back. The title has spaces and an ampersand, which would end the
        // query value early if it were not encoded. The language is "vi" although none was passed.
        const QString route = collectionRoute({12, "A & B", std::nullopt}, "endgame");
        const auto state = navigationStateFor(route);
        QVERIFY(state);
        QCOMPARE(state->pathParams.value("collectionId"), QString("12"));
        QCOMPARE(state->queryValue("title"), std::optional<QString>("A & B"));
        QCOMPARE(state->queryValue("category"), std::optional<QString>("endgame"));
        QCOMPARE(state->queryValue("lang"), std::optional<QString>("vi"));

        HomeWorld w;
        w.router->go("/splash");
        // No cover is given, so the card shows its placeholder. The click leads to the very route
        // built above, "vi" included, even though this world runs in English.
        CollectionCoverCard card({12, "A & B", std::nullopt}, "endgame", w.router);
        card.resize(200, 260);
        QVERIFY(card.showsPlaceholder());
        click(&card);
        QTRY_COMPARE(w.router->currentLocation(), route);

        // Rank 0 means unranked and shows dashes. Rank 2 has a look of its own, while 4 is past
        // the special places and shows its plain number.
        QCOMPARE(RankBadge::textFor(0), QString("--"));
        QVERIFY(RankBadge::lookFor(0) == RankBadge::Look::none);
        QVERIFY(RankBadge::lookFor(2) == RankBadge::Look::silver);
        QVERIFY(RankBadge::lookFor(4) == RankBadge::Look::plain);
        QCOMPARE(RankBadge::textFor(4), QString("4"));

        CountryFlag vn("VN");
        QCOMPARE(vn.path(), std::optional<QString>("images/flags/vn.webp"));
        QVERIFY(vn.loaded());
        // The code becomes part of a file path, so only a proper two-letter one may give a path:
        // "VN" turns into "vn.webp", while "../x" and "VNM" give none.
        for (const QString bad : {"../x", "VNM", ""}) QVERIFY(!CountryFlag(bad).path());

        int settings = 0;
        TabHeaderCard header("shared_header_community", 0xe7ef, [&] { ++settings; });
        header.resize(800, 120);
        QCOMPARE(header.title(), QString("Community"));
        click(header.button());
        QCOMPARE(settings, 1);
    }

    void screenshots() {
        // Server up or down, two sizes, two languages and two themes make sixteen pictures, each
        // from a world of its own so that no state carries over.
        for (const bool live : {true, false})
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            for (const QString language : {"vi", "en"}) {
                for (const bool dark : {false, true}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips(
                            {language, dark ? "dark" : "light", QString("%1x%2").arg(size.width()).arg(size.height())}))
                        continue;
                    HomeWorld w(live);
                    w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
                    w.c->set(screenScaleProvider, ScreenScale::forWindow(size));
                    ThemeController& theme = *w.c->read(themeControllerProvider);
                    theme.setBrightness(dark ? Brightness::dark : Brightness::light);
                    // The application object is shared by all worlds, so its theme is applied anew
                    // for each picture; otherwise the last one's colours would remain.
                    AppTheme::apply(*qApp, theme.colors());
                    w.router->navigator()->resize(size);
                    HomeScreen* home = w.openHome();
                    QVERIFY(home);
                    // Decided only after the home is open, so the blur has to clear while it is on
                    // screen. The grab comes after that wait and a further 250 ms for what is
                    // still moving.
                    w.decide("/");
                    w.setUser("Nguyễn Tú", {{GameKind::xiangqi, TimeType::blitz, 1234, std::nullopt},
                                            {GameKind::xiangqi_hidden, TimeType::blitz, 1520, std::nullopt}});
                    w.c->notifier(homeControllerProvider).updateCounters(std::nullopt, 4, 2, 1);
                    QTRY_COMPARE(home->mainTab()->topBar()->blurAmount(), 0.0);
                    QTest::qWait(250);
                    // Nothing of the home page leaves the window or runs under the nav bar.
                    HomeMainTab* tab = home->mainTab();
                    const int navTop = home->bottomNav()->geometry().top();
                    // The parts are measured in the tab's coordinates and the bar in its own
                    // parent's, so the comparison relies on both starting at the same height.
                    for (QWidget* part : std::initializer_list<QWidget*>{tab->topBar(), tab->grid(), tab->playPanel()}) {
                        QVERIFY(tab->rect().contains(part->geometry()));
                        QVERIFY2(part->geometry().bottom() <= navTop, qPrintable(part->objectName()));
                    }
                    // Side by side, the bar spreads beyond 900 px; in one column it stays within
                    // 860. A layout that picked the wrong arrangement for its bar fails in either
                    // case.
                    QVERIFY(tab->sideBySide() ? tab->topBar()->width() > 900 : tab->topBar()->width() <= 860);
                    const QImage image = w.router->navigator()->grab().toImage();
                    // Gives names such as "home_vi_1280x720_light.png" and
                    // "home_server_down_en_900x1600_dark.png", so no two of the sixteen share a
                    // file.
                    const QString name = QString(live ? "home_%1_%2x%3_%4.png" : "home_server_down_%1_%2x%3_%4.png")
                                             .arg(language)
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(dark ? "dark" : "light");
                    QVERIFY(testsupport::saveScreenIfAsked(w.router->navigator(), image, name));
                }
            }
        }
    }
};

// The test class is declared in this source file, so the generated meta-object code has to be
// included after it, as the last line does.
QTEST_MAIN(HomeScreenTest)
#include "test_home_screen.moc"
