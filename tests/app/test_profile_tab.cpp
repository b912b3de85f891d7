// The Profile tab: its card and sections, the account settings and logout,
// and the guest brand prompt, against the development server over real
// sockets; screenshots of each.
#include "account/avatar/avatar_picker.h"
#include "account/countries.h"
#include "account/current_user.h"
#include "account/history/game_history.h"
#include "account/profile_requests.h"
#include "app/profile/brand_prompt_dialog.h"
#include "app/profile/history/user_game_history_page.h"
#include "app/profile/profile_screen.h"
#include "app/profile/profile_section_pages.h"
#include "analysis/statistics/analytics_overview.h"
#include "analysis/statistics/statistics_services.h"
#include "app/profile/profile_settings_tab.h"
#include "app/settings/quick_settings_sheet.h"
#include "shared/analysis/screen_title_bar.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/history_module.h"
#include "devserver/image_host_module.h"
#include "services/network_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/theme_backgrounds.h"
#include "shared/coach_marks/coach_clock.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "../account/auth_fixture.h"
#include "screen_check.h"

#include <QApplication>
#include <QClipboard>
#include <QBuffer>
#include <QPainter>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QGridLayout>
#include <QVBoxLayout>

using namespace pelvaro;
using namespace authtest;

namespace {

// Refuses to remove keys that start with "secure.auth_" and passes other removals to the working
// store. Only remove() is overridden, so saving and reading tokens behave as usual: a user can
// sign in with this store, and the failure first shows when logout tries to clear the tokens.
class StuckTokensKeyStore : public testfakes::WorkingKeyStore {
public:
    void remove(const QString& key, Done done) override {
        // The error goes through done, before remove() returns, so a caller sees it as the result
        // of the removal and not as an exception. The prefix match catches each key of that
        // family, not one exact name.
        if (key.startsWith("secure.auth_")) return done(QStringLiteral("Access denied by the key store"));
        WorkingKeyStore::remove(key, std::move(done));
    }
};

// A user entry that can also fail to load.
struct FailingUserNotifier : CurrentUserNotifier {
    // Puts the entry straight into its error state, with no load behind it. The change count is
    // carried on from the current state and raised by one, as for a further change, instead of
    // starting again from zero.
    void fail(const QString& error) {
        setState(CurrentUserState{AsyncValue<std::optional<CurrentUser>>::error(error), state().changes + 1});
    }
};

// The signed-in app around a Profile tab: AuthWorld's server and storage, plus a real window, a
// router with two placeholder pages and recorded analytics. A test fills in Options, builds the
// world, signs somebody in and then calls openScreen(). The sign-in helpers also set the current
// user, which a bare login() leaves to its caller.
struct ProfileWorld : AuthWorld {
    struct Options {
        // The notices and labels the tests expect are mostly Vietnamese because of this default; a
        // test that wants English loads "en" itself. Changing the default breaks those
        // comparisons.
        QString language = "vi";
        Brightness brightness = Brightness::light;
        AppVisualStyle style = AppVisualStyle::classic;
        QSize size = QSize(900, 1600);
        // The initializer runs for each Options object, so two worlds built from separate Options
        // do not share stored tokens. Copying one Options shares the store, since the copy holds
        // the same pointer.
        std::shared_ptr<SecureStoreBackend> keys = std::make_shared<testfakes::WorkingKeyStore>();
        // The switch and the tour run on it; none: real time.
        std::shared_ptr<ManualCoachClock> clock;
        // The user entry is a FailingUserNotifier (it does not move the avatars' user).
        bool failingUser = false;
    };
    // Shared with the AppAnalytics made in the constructor: the app writes events into it and
    // eventCount() reads them back from here.
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();
    std::unique_ptr<QWidget> window;

    // A delegating constructor instead of a default argument: Options() there would need the
    // nested struct's member initializers before ProfileWorld is complete, which common compilers
    // reject.
    ProfileWorld() : ProfileWorld(Options()) {}
    // The order matters. Overrides are collected first and handed to start(); language, brightness
    // and style follow; then fonts and theme; and the widgets come last, so that they are built
    // with the final settings instead of having to follow a change.
    explicit ProfileWorld(Options o) : AuthWorld(o.keys), clock(o.clock) {
        // Dialogs without animation; their time limits real, since no case here
        // waits for one to run out and a loaded machine's upload takes a while.
        std::vector<Override> overrides{popupTimingProvider.overrideWithValue(PopupTiming{0, 1}),
                                        analyticsProvider.overrideWithValue(std::make_shared<AppAnalytics>(events))};
        // cardFollowsTheUser casts the notifier to FailingUserNotifier with a static_cast, which
        // is valid only in a world built with this option set.
        if (o.failingUser)
            overrides.push_back(currentUserProvider.overrideWith([](Ref&) { return std::make_unique<FailingUserNotifier>(); }));
        // The cast gives the override the provider's own value type, while the world keeps the
        // ManualCoachClock pointer that lets a test advance time. Without a clock nothing is
        // overridden and animations run in real time.
        if (clock) overrides.push_back(coachClockProvider.overrideWithValue(std::static_pointer_cast<CoachClock>(clock)));
        start(std::move(overrides));
        c->set(appLocalizationsProvider, &AppLocalizations::load(o.language));
        c->read(themeControllerProvider)->setBrightness(o.brightness);
        c->set(visualStyleProvider, o.style);
        // As the app root does: the statistics ask about the signed-in user.
        c->set(statisticsUserIdProvider, std::function<QString()>([c = c.get()] {
                   const auto user = c->read(currentUserProvider).user();
                   // The user is looked up on each call, not once when the function is stored, so
                   // a sign-in after construction is seen. With nobody signed in the id is an
                   // empty string.
                   return user ? user->id : QString();
               }));
        AppFonts::load();
        // Must follow setBrightness() above: the colours are read here once, and the application's
        // look is set from them.
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        // Undone in the destructor. The default is one setting for the whole process, so worlds
        // are built one after another, not side by side.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router()->navigator());
        // Plain labels are enough for "/" and "/login", since the tests look at the router's
        // location and not at these pages. Both builders have to be in place before go("/") below.
        router()->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        router()->setBuilder("/login", [](const NavigationState&) -> QWidget* { return new QLabel("login"); });
        window->resize(o.size);
        // Set from the requested size before the window is shown, so that the scale belongs to the
        // size under test and not to a default one.
        c->set(screenScaleProvider, ScreenScale::forWindow(o.size));
        window->show();
        router()->go("/");
        // Waited for because tests build on it: logoutWithAFailingKeyStore, for example, proves
        // that nothing navigated by finding the location still at "/".
        QTRY_COMPARE(router()->currentLocation(), QString("/"));
    }
    // The widgets go first, while the container they were built on still exists and is still the
    // default one. The default is cleared next, before the members inherited from AuthWorld are
    // destroyed, so that it never points at a container that is gone.
    ~ProfileWorld() {
        window.reset();
        setDefaultContainer(nullptr);
    }
    AppRouter* router() { return c->read(routerProvider).get(); }
    // Creates the account directly on the server, then signs in through the app's own login and
    // publishes the session as the current user. The password is "secret1", on which
    // changePassword relies; the returned id is the server's, for looking the account up there.
    QString signInRegistered(const QString& email = "mai@example.com") {
        const QString id = auth().addUser(email, "secret1", "Mai");
        const auto r = login(email, "secret1");
        // qFatal and not QVERIFY: the QtTest macros leave with a bare return, which does not
        // compile in a function that returns a value.
        if (!r || !r->isOk()) qFatal("sign-in failed");
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
        return id;
    }
    // The guest account comes into being during the login itself, so its id is taken from the
    // returned session. Without a name the guest counts as not yet renamed, which is what the
    // brand prompt's conditions depend on.
    QString signInGuest(const std::optional<QString>& name = std::nullopt) {
        const auto r = guestLogin(QStringLiteral("VN"), name);
        if (!r || !r->isOk()) qFatal("guest sign-in failed");
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
        return r->value().session.id;
    }
    // The screen inside the window, as the home page shows it.
    ProfileScreen* openScreen() {
        // The home's picture behind it, as the Profile tab shows over it; both
        // fill the window at any size.
        auto* tab = new QWidget;
        // Two widgets in the one cell of a grid lie on top of each other and both get the full
        // cell, which is how the backdrop stays behind the screen at any window size.
        auto* stack = new QGridLayout(tab);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* background = new AppBackgroundImage(c->read(themeControllerProvider)->colors().isDark()
                                                      ? AppBackgroundImage::Overlay::dim
                                                      : AppBackgroundImage::Overlay::standard,
                                                  tab);
        stack->addWidget(background, 0, 0);
        auto* screen = new ProfileScreen(*c);
        screenHost = screen;
        stack->addWidget(screen, 0, 0);
        // Both widgets share a cell, so only the stacking order decides which one is seen.
        // Lowering the background keeps it from covering the screen whatever the order of
        // creation.
        background->lower();
        // The navigator sits in the same vertical layout as the tab added next. Left visible it
        // would take a part of the height, and the tests that measure panels against the window's
        // height would fail.
        router()->navigator()->hide();
        window->layout()->addWidget(tab);
        // Qt shows a widget added to a visible window's layout through a queued call, so the event
        // loop has to run before visibility or geometry means anything.
        QTest::qWait(10);
        return screen;
    }
    // A snapshot in the order of the notice list. The entries are compared with finished texts in
    // the tests, so messageKey holds the wording itself in these cases.
    QStringList notices() {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    // Adds the comparison's result, 1 or 0, for each recorded event, so an event that was never
    // sent gives 0. Tests compare with exactly 1 to catch a doubled event as well as a missing
    // one.
    int eventCount(const QString& name) const {
        int n = 0;
        for (const auto& e : events->events) n += e.name == name;
        return n;
    }
    void shot(const QString& name) {
        // With a manual clock nothing moves by itself, so the section switch is pushed past its
        // end; otherwise the picture would show two sections half-way through the slide. The short
        // wait after it lets the repaint happen.
        if (clock) clock->advance(ProfileSectionPages::kSwitchMs + 50);
        QTest::qWait(30);
        testsupport::saveScreenIfAsked(window, window->grab().toImage(), name + ".png");
    }
    QPointer<QWidget> screenHost;
    std::shared_ptr<ManualCoachClock> clock;
};

// Walks up from the parent, so a ModalLayer passed in is not its own answer. The result is null
// for a widget that stands in no layer, and callers have to check for that.
ModalLayer* layerOf(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* l = qobject_cast<ModalLayer*>(p)) return l;
    return nullptr;
}

// Waits for an open popup in the window and clicks the button that yields the given result.
// Buttons are matched by result and not by label, so it works in any language.
void pressPopup(QWidget* window, PopupResult result) {
    AppPopup* found = nullptr;
    QTRY_VERIFY([&] {
        // A popup on its way out may still be in the widget tree, so those whose layer is closing
        // are passed over. The search is repeated on each try, as the popup may appear only after
        // a few turns of the event loop. If several are open, the last one in the tree's order is
        // taken.
        for (AppPopup* p : window->findChildren<AppPopup*>())
            if (auto* l = layerOf(p); l && !l->isClosing()) found = p;
        return found != nullptr;
    }());
    for (auto* b : found->buttonViews())
        if (b->button().result == result) return b->click();
    QFAIL("no such button");
}

}  // namespace

// Each test function builds its own ProfileWorld, so the accounts, notices and events it counts
// start empty. Sections are addressed by index throughout: 0 is the overview, 1 the history and 2
// the settings.
class TestProfileTab : public QObject {
    Q_OBJECT
private slots:

    // A short window lends the history the user card's room; a tall one keeps the card.
    void historyTakesTheRoomOfAShortWindow() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            ProfileWorld::Options o;
            o.size = size;
            ProfileWorld w(o);
            w.signInGuest();
            auto* screen = w.openScreen();
            QTRY_VERIFY(screen->userCard()->isVisible());
            screen->setSectionIndex(1);
            auto* panel = screen->findChild<QWidget*>("profileHistoryPanel");
            QTRY_VERIFY(panel->isVisible());
            QCoreApplication::processEvents();
            // 900 px of height divides the two sizes under test: 720 counts as short and hides the
            // card in History, 1600 counts as tall and keeps it.
            const bool shortWindow = size.height() < 900;
            QTRY_COMPARE(screen->userCard()->isVisible(), !shortWindow);
            // The history must get at least six tenths of the window: 432 px of 720, or 960 px of
            // 1600. In the short window that share is reached with the card out of the way.
            QTRY_VERIFY2(panel->height() >= size.height() * 0.6,
                         qPrintable(QString("%1 of %2").arg(panel->height()).arg(size.height())));
            // The card gives up its room only while History is shown; back on the overview it
            // returns at both sizes.
            screen->setSectionIndex(0);
            QTRY_VERIFY(screen->userCard()->isVisible());
            // The id line speaks the app's language after a switch too.
            w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
            QTRY_COMPARE(screen->idLabel()->text(), QString("Copy ID"));
        }
    }
    // Feeds the screen a failed, an absent and then several present users through the notifier
    // alone, without a login. The checks mostly use QVERIFY without waiting, so the screen has to
    // update within the notifier's call.
    void cardFollowsTheUser() {
        ProfileWorld::Options o;
        o.failingUser = true;
        ProfileWorld w(o);
        auto* screen = w.openScreen();
        // A user that failed to load: only the error line, with what the failure means, not its own words.
        static_cast<FailingUserNotifier&>(w.c->notifier(currentUserProvider)).fail("disk gone");
        QVERIFY(!screen->errorLabel()->isHidden());
        // The raw "disk gone" must not reach the user; what appears is the general wording for an
        // unknown error.
        QCOMPARE(screen->errorLabel()->text(), QStringLiteral("Đã xảy ra lỗi: Lỗi không xác định"));
        QVERIFY(!screen->userCard()->isVisible());
        QVERIFY(!screen->sectionTabs()->isVisible());
        QVERIFY(!screen->loadingShown());
        // Nobody signed in: no card, the sections stay.
        w.c->notifier(currentUserProvider).markSignedOut();
        QVERIFY(screen->errorLabel()->isHidden());
        // isHidden() is used here instead of isVisible(): it tells whether the widget itself was
        // hidden, whatever the state of its parents.
        QVERIFY(screen->userCard()->isHidden());
        QVERIFY(!screen->sectionTabs()->isHidden());
        // The rows cover who sees an email and which name is shown. A guest's email stays hidden
        // even when there is one. An empty display name counts as none, so the second row falls
        // back to the username "user1". The third has both and shows both.
        const struct {
            bool guest;
            std::optional<QString> email;
            std::optional<QString> displayName;
            bool emailShown;
            QString label;
        } cases[] = {{true, QStringLiteral("g@example.com"), QStringLiteral("Khách"), false, "Khách"},
                     {false, std::nullopt, QStringLiteral(""), false, "user1"},
                     {false, QStringLiteral("a@example.com"), QStringLiteral("An"), true, "An"}};
        for (const auto& k : cases) {
            CurrentUser u;
            u.id = "id-1";
            u.username = "user1";
            u.isGuest = k.guest;
            u.email = k.email;
            u.displayName = k.displayName;
            w.c->notifier(currentUserProvider).setUser(u);
            QVERIFY(!screen->userCard()->isHidden());
            QCOMPARE(screen->emailLabel()->isHidden(), !k.emailShown);
            QCOMPARE(screen->nameLabel()->text(), k.label);
            QVERIFY(!screen->idLabel()->text().contains(QStringLiteral("id-1")));  // copied, not shown
        }
        // The copy button: the id on the clipboard, a notice for 1 s.
        QTest::mouseClick(screen->copyIdButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("id-1"));
        // The last entry is checked because the notice has just been raised by the click; its life
        // is read from the same, newest entry below.
        QCOMPARE(w.notices().last(), QStringLiteral("Đã sao chép ID"));
        QCOMPARE(w.c->read(noticeListProvider)->notices().back().lifeMs, 1000);
        // The title card: the title in the active language; its button opens the quick settings.
        QVERIFY(screen->titleBar() && screen->titleBar()->isVisible());
        // The bar may break the title over two lines, so line breaks are turned back into spaces
        // before comparing.
        QCOMPARE(screen->titleBar()->shownTitle().replace('\n', ' '), QStringLiteral("Thông tin người chơi"));
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QTRY_COMPARE(screen->titleBar()->shownTitle().replace('\n', ' '), QStringLiteral("Player Information"));
        screen->titleBar()->actionButton()->click();
        QTRY_VERIFY(w.window->findChild<QuickSettingsSheet*>());
    }

    // Other parts of the app ask for a section by setting a provider. The screen acts on the
    // request and then empties it, so a handled request is not carried out again later.
    void sectionRequestsAndGameKinds() {
        ProfileWorld w;
        w.signInRegistered();
        auto* screen = w.openScreen();
        QCOMPARE(screen->sectionIndex(), 0);
        w.c->set(profileRequestedTabProvider, std::optional<int>(1));
        QTRY_COMPARE(screen->sectionIndex(), 1);
        QTRY_VERIFY(!w.c->read(profileRequestedTabProvider));
        // Asked again while History is shown: it stays, and the request is still cleared.
        w.c->set(profileRequestedTabProvider, std::optional<int>(1));
        // The section is already 1, so the index cannot show whether the second request was
        // noticed; the emptied provider is the only sign.
        QTRY_VERIFY(!w.c->read(profileRequestedTabProvider));
        QCOMPARE(screen->sectionIndex(), 1);
        // One choice of kind drives both sections: the history asks for game type 3 from its first
        // row, and the overview switches to xiangqi_hidden. A change that reaches just one of them
        // fails here.
        screen->setSelectedGameKind(1);
        QCOMPARE(screen->historyPage()->shownKey().gameTypeId, std::optional<int>(3));
        QCOMPARE(screen->historyPage()->shownKey().offset, 0);
        QCOMPARE(screen->analyticsOverview()->key().gameType, GameType::xiangqi_hidden);
        w.c->set(focusDisplayNameRequest, true);
        // The focus request needs the settings section shown first, since a hidden field cannot
        // take the keyboard focus.
        QTRY_COMPARE(screen->sectionIndex(), 2);
        QTRY_VERIFY(screen->settingsTab()->displayNameField()->hasFocus());
        // The stored display name, not the sign-in name.
        QCOMPARE(screen->settingsTab()->displayNameField()->text(), w.c->read(currentUserProvider).user()->displayLabel());
        QTRY_VERIFY(!w.c->read(focusDisplayNameRequest));
    }

    // A switch slides the shown section out and the chosen one in beside it
    // (300 ms, ease) with the tab indicator; a turn back mid-way goes on from
    // where it stands; every section keeps what it holds.
    void sectionSwitchSlides() {
        // Sample points of the well-known CSS "ease" curve, checked to within 0.001. The slide is
        // far from linear: half of the time already covers about 80 % of the way, which the
        // position checks below build on.
        const struct {
            qreal t, eased;
        } curve[] = {{0, 0}, {0.25, 0.4094}, {0.5, 0.8024}, {0.75, 0.9604}, {1, 1}};
        for (const auto& k : curve) QVERIFY2(qAbs(EasedProgress::ease(k.t) - k.eased) < 1e-3, qPrintable(QString::number(k.t)));

        ProfileWorld::Options o;
        // Time stands still unless the test advances it, so positions in the middle of a slide can
        // be compared exactly, on a slow machine too.
        o.clock = std::make_shared<ManualCoachClock>();
        ProfileWorld w(o);
        w.signInRegistered();
        auto* screen = w.openScreen();
        auto* pages = screen->sectionPages();
        auto* bar = screen->sectionTabs();
        QWidget* overview = pages->page(0);
        QWidget* history = pages->page(1);
        QWidget* settings = pages->page(2);
        screen->settingsTab()->displayNameField()->setText("typed");
        const int width = pages->width();
        // Guards the checks below: before the layout has run the width could be too small for
        // positions in pixels to tell anything.
        QVERIFY(width > 100);

        // Overview to Settings: the index is the new one at once, History is never shown.
        screen->setSectionIndex(2);
        // sectionIndex() reports the target as soon as the switch starts, not when the slide ends;
        // switching() tells whether it is still moving.
        QCOMPARE(screen->sectionIndex(), 2);
        QVERIFY(pages->switching());
        w.clock->advance(150);
        // Positions are in page widths, 0 being in place and 1 one page to the right. At 150 of
        // 300 ms the eased progress is 0.8024, so page 2 stands at 1 - 0.8024 = 0.1976, inside the
        // limits checked here.
        const qreal at = pages->pagePosition(2);
        QVERIFY2(at > 0.05 && at < 0.5, qPrintable(QString::number(at)));
        // The two moving pages stay exactly one width apart: with page 2 at 0.1976, page 0 is at
        // -0.8024. A gap or an overlap between them would break this.
        QCOMPARE(pages->pagePosition(0), at - 1);
        QVERIFY(overview->isVisible() && settings->isVisible() && !history->isVisible());
        // The position in page widths turned into pixels: at 0.1976 a page 800 px wide would start
        // at x = 158.
        QCOMPARE(settings->x(), qRound(at * width));
        const QRectF mid = bar->indicatorRect();
        QVERIFY(mid.center().x() > bar->button(0)->geometry().center().x());
        QVERIFY(mid.center().x() < bar->button(2)->geometry().center().x());

        // Back to Overview half-way: nothing jumps, then it settles there.
        screen->setSectionIndex(0);
        // The clock has not moved since the turn back, so page and indicator must be exactly where
        // they were. A switch that restarted from a full page's distance would jump here.
        QCOMPARE(pages->pagePosition(2), at);
        QCOMPARE(bar->indicatorRect(), mid);
        // The 20 ms beyond the switch's length take it safely past its last step, so the resting
        // state is checked and not the final frame before it.
        w.clock->advance(ProfileSectionPages::kSwitchMs + 20);
        QVERIFY(!pages->switching());
        QCOMPARE(overview->geometry(), QRect(0, 0, width, pages->height()));
        QVERIFY(!settings->isVisible() && !history->isVisible());
        QCOMPARE(bar->indicatorRect(), QRectF(bar->button(0)->geometry()));
        // selection() is how far a tab counts as chosen. At rest it has to be exactly 1 for the
        // shown section and 0 for a neighbour, with nothing left over from the broken-off slide.
        QCOMPARE(bar->selection(0), 1.0);
        QCOMPARE(bar->selection(1), 0.0);

        // A tap on a tab slides too; the sections are the same widgets, with their state.
        bar->button(1)->click();
        QCOMPARE(screen->sectionIndex(), 1);
        w.clock->advance(ProfileSectionPages::kSwitchMs + 20);
        QCOMPARE(history->geometry(), QRect(0, 0, width, pages->height()));
        QVERIFY(!overview->isVisible());
        screen->setSectionIndex(2);
        w.clock->advance(ProfileSectionPages::kSwitchMs + 20);
        // The same pointer as before the switches, and the typed text below, prove that the page
        // was kept and not built anew.
        QCOMPARE(pages->page(2), settings);
        QCOMPARE(screen->settingsTab()->displayNameField()->text(), QStringLiteral("typed"));
    }

    // Every section lies on a frame down to the page's foot, so a tall window
    // shows no backdrop under a section and a switch slides frames of one
    // height; the settings cards stand at their panel's top, and a short
    // window scrolls them inside it.
    void everySectionReachesThePageFoot_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("frame");
        // Two sizes and three sections give six rows. The frame is looked up by object name, so
        // renaming one of these widgets has to be followed here.
        for (const QSize size : {QSize(900, 1600), QSize(1280, 720)}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("overview, " + at) << size << 0 << "profileOverviewScroll";
            QTest::newRow("history, " + at) << size << 1 << "profileHistoryPanel";
            QTest::newRow("settings, " + at) << size << 2 << "profileSettingsPanel";
        }
    }
    void everySectionReachesThePageFoot() {
        QFETCH(QSize, size);
        QFETCH(int, section);
        QFETCH(QString, frame);
        ProfileWorld::Options o;
        o.size = size;
        ProfileWorld w(o);
        w.signInGuest();
        auto* screen = w.openScreen();
        screen->setSectionIndex(section);
        QWidget* panel = screen->findChild<QWidget*>(frame);
        QVERIFY(panel);
        // There is no manual clock in this world, so the slide runs in real time and has to be
        // waited out. The logout button is waited for too, because it may not exist until the
        // settings cards have been built.
        QTRY_VERIFY(panel->isVisible() && screen->settingsTab()->logoutButton() && !screen->sectionPages()->switching());
        // Delivers pending layout requests at once, so that the geometry below is the final one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Maps the lower edge into the screen's coordinates, since widgets with different parents
        // cannot be compared by their own y.
        const auto bottomIn = [&](QWidget* of) { return of->mapTo(screen, QPoint(0, of->height())).y(); };
        const int pageFoot = bottomIn(screen->sectionPages());
        QVERIFY2(bottomIn(panel) == pageFoot,
                 qPrintable(QString("the section's frame ends %1 px above the page's foot").arg(pageFoot - bottomIn(panel))));
        if (section != 2) return;
        QWidget* nameCard = screen->settingsTab()->displayNameField()->parentWidget();
        QVERIFY2(nameCard->mapTo(panel, QPoint()).y() <= 16,
                 qPrintable(QString("the first card %1 px under the panel's top").arg(nameCard->mapTo(panel, QPoint()).y())));
        // Tall, Logout in sight above the foot; short, below the fold, reached by scrolling.
        QCOMPARE(bottomIn(screen->settingsTab()->logoutButton()) > pageFoot, size.height() < 900);
    }

    // The overview's cards end where the tabs above them end; its scroll bar
    // stands in the screen's margin beside them, inside the window.
    void theOverviewKeepsTheTabsRightEdge_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void theOverviewKeepsTheTabsRightEdge() {
        QFETCH(QSize, size);
        ProfileWorld::Options o;
        o.size = size;
        ProfileWorld w(o);
        w.signInGuest();
        auto* screen = w.openScreen();
        QWidget* tabs = screen->findChild<QWidget*>("profileSectionTabs");
        QWidget* kinds = screen->findChild<QWidget*>("profileOverviewKinds");
        QTRY_VERIFY(tabs && kinds && kinds->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(50);
        // The x just past the right edge, in the screen's coordinates. Both widgets are measured
        // alike, so equal values mean that their edges line up.
        const auto rightIn = [&](QWidget* of) { return of->mapTo(screen, QPoint(of->width(), 0)).x(); };
        QVERIFY2(rightIn(kinds) == rightIn(tabs),
                 qPrintable(QString("the overview ends at %1, the tabs at %2").arg(rightIn(kinds)).arg(rightIn(tabs))));
        QWidget* bar = screen->findChild<QWidget*>("besideScrollBar");
        // The bar appears only where the overview does not fit, so without one there is nothing to
        // check. When shown it must start at or beyond the tabs' edge and end inside the screen.
        if (bar && bar->isVisible())
            QVERIFY2(bar->mapTo(screen, QPoint(0, 0)).x() >= rightIn(tabs) && rightIn(bar) <= screen->width(),
                     qPrintable(QString("the bar at %1..%2").arg(bar->mapTo(screen, QPoint(0, 0)).x()).arg(rightIn(bar))));
        // Off the overview, its bar goes with it.
        screen->setSectionIndex(2);
        if (bar) QTRY_VERIFY(!bar->isVisible());
    }

    // A rename made elsewhere (the Home's prompt) under the open tab: the
    // field shows the stored name, so Save keeps it instead of the old one.
    void theNameFieldFollowsARenameMadeElsewhere() {
        ProfileWorld w;
        w.signInRegistered();
        auto* tab = w.openScreen()->settingsTab();
        const QString before = tab->displayNameField()->text();
        QVERIFY(!before.isEmpty());
        bool renamed = false;
        // Goes through the repository and sets the user by hand, as another part of the app would,
        // so the settings tab learns of the new name only from the user entry. The callback writes
        // to a local flag, which stays valid because the test waits for it below.
        w.c->read(authRepositoryProvider)->updateProfile(QStringLiteral("Bình"), std::nullopt, std::nullopt,
                                                         [&](Result<UserSession> r) {
                                                             if (r.isOk())
                                                                 w.c->notifier(currentUserProvider)
                                                                     .setUser(CurrentUser::fromSession(r.value()));
                                                             renamed = r.isOk();
                                                         });
        QTRY_VERIFY(renamed);
        QCOMPARE(tab->displayNameField()->text(), QStringLiteral("Bình"));
        // Removes the rename's own request from the log, so that the body read below can only come
        // from the Save button.
        w.server->clearRequestLog();
        tab->saveNameButton()->click();
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Cập nhật tên hiển thị thành công!")));
        QCOMPARE(w.lastBody("/api/users/profile")["displayName"], Json("Bình"));
        QCOMPARE(w.c->read(currentUserProvider).user()->displayLabel(), QStringLiteral("Bình"));
        // A name being typed is not overwritten by a later change of the profile.
        tab->displayNameField()->setText(QStringLiteral("Chi"));
        // Changes just the country of a copied user. The entry is still set anew, which is the
        // moment when a careless refresh would put "Bình" over the unsaved "Chi".
        CurrentUser same = *w.c->read(currentUserProvider).user();
        same.countryCode = QStringLiteral("FR");
        w.c->notifier(currentUserProvider).setUser(same);
        QCOMPARE(tab->displayNameField()->text(), QStringLiteral("Chi"));
    }

    // Saves a name and a country and checks each at three places: the request's body or the
    // server's record, the current user, and what the tab shows.
    void displayNameAndCountry() {
        ProfileWorld w;
        const QString id = w.signInRegistered();
        auto* screen = w.openScreen();
        auto* tab = screen->settingsTab();
        w.server->clearRequestLog();
        // A name of spaces only is refused on the spot, so the notice is checked without waiting.
        // The short wait after it gives a request sent by mistake the time to reach the log.
        tab->displayNameField()->setText("   ");
        tab->saveNameButton()->click();
        QVERIFY(w.notices().contains(QStringLiteral("Vui lòng nhập tên hiển thị")));
        QTest::qWait(30);
        QCOMPARE(w.server->requestsTo("/api/users/profile").size(), 0);
        tab->displayNameField()->setText(" Anh ");
        tab->saveNameButton()->click();
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Cập nhật tên hiển thị thành công!")));
        // The name is trimmed on its way out: " Anh " in the field is sent as "Anh". The field
        // itself keeps what was typed, as the check further down shows.
        QCOMPARE(w.lastBody("/api/users/profile")["displayName"], Json("Anh"));
        QCOMPARE(w.c->read(currentUserProvider).user()->displayLabel(), QStringLiteral("Anh"));
        // Exactly one event, although Save was clicked twice: the refused blank name must not be
        // counted.
        QCOMPARE(w.eventCount("profile_change_name"), 1);
        QCOMPARE(tab->displayNameField()->text(), QStringLiteral(" Anh "));
        // A picker closed without a choice sends nothing.
        w.server->clearRequestLog();
        const QString countryBefore = tab->countryCodeLabel()->text();
        tab->changeCountry();
        CountryPicker* closed = nullptr;
        QTRY_VERIFY((closed = w.window->findChild<CountryPicker*>()));
        // A QPointer turns null when the layer is destroyed. Waiting for that makes sure that the
        // later findChild() returns the second picker and not the one just closed.
        QPointer<ModalLayer> closedLayer(layerOf(closed));
        QVERIFY(closedLayer);
        closedLayer->close();
        QTRY_VERIFY(!closedLayer);
        QTest::qWait(30);
        QCOMPARE(w.server->requestsTo("/api/users/profile").size(), 0);
        QCOMPARE(tab->countryCodeLabel()->text(), countryBefore);
        // Another country: the picker's choice goes out and the card shows its code.
        tab->changeCountry();
        CountryPicker* picker = nullptr;
        QTRY_VERIFY((picker = w.window->findChild<CountryPicker*>()));
        QTRY_VERIFY(!picker->shownCountries().isEmpty());
        // The row is found by country code, since its index depends on the order in which the
        // picker lists the countries.
        int row = -1;
        for (int i = 0; i < picker->shownCountries().size(); ++i)
            if (picker->shownCountries()[i].code == "FR") row = i;
        QVERIFY(row >= 0);
        picker->choose(row);
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Cập nhật quốc gia thành công!")));
        QCOMPARE(w.auth().user(id)->country, QStringLiteral("FR"));
        QTRY_COMPARE(tab->countryCodeLabel()->text(), QStringLiteral("FR"));
        w.shot("profile_settings_registered");
    }

    void changePassword() {
        ProfileWorld w;
        w.signInRegistered();
        auto* tab = w.openScreen()->settingsTab();
        tab->currentPasswordField()->setText("wrong");
        tab->newPasswordField()->setText("newpass1");
        // The trailing space is on purpose: passwords are compared as typed, without trimming, so
        // this pair does not match and the refusal comes at once.
        tab->confirmPasswordField()->setText("newpass1 ");
        tab->changePasswordButton()->click();
        QVERIFY(w.notices().contains(QStringLiteral("Mật khẩu mới không khớp")));
        tab->confirmPasswordField()->setText("newpass1");
        tab->changePasswordButton()->click();
        // The exact reason is left open; the notice must begin with the failure text and must not
        // show the name of an exception class.
        QTRY_VERIFY([&] {
            for (const auto& n : w.notices())
                if (n.startsWith(QStringLiteral("Đổi mật khẩu thất bại: ")) && !n.contains(QStringLiteral("Exception")))
                    return true;
            return false;
        }());
        // After a refused change the fields keep their contents, so that only the wrong one has to
        // be corrected; they are emptied after a success, as checked below.
        QCOMPARE(tab->currentPasswordField()->text(), QStringLiteral("wrong"));
        tab->currentPasswordField()->setText("secret1");
        tab->changePasswordButton()->click();
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Đổi mật khẩu thành công!")));
        QVERIFY(tab->currentPasswordField()->text().isEmpty());
        QVERIFY(tab->newPasswordField()->text().isEmpty());
        QVERIFY(tab->confirmPasswordField()->text().isEmpty());
        // Signs in again with the new password: the proof that the server took it, beyond the
        // notice.
        QVERIFY(w.login("mai@example.com", "newpass1")->isOk());
    }

    // Turns a guest into a registered account through the settings card. A mismatch of the
    // passwords is tried first, then the corrected form; the account keeps its id, so what belongs
    // to the guest stays with it.
    void guestUpgrade() {
        ProfileWorld w;
        const QString id = w.signInGuest(QStringLiteral("Tuấn Anh"));
        auto* tab = w.openScreen()->settingsTab();
        QVERIFY(tab->upgradeCard());
        // "&" in its label is text, not a shortcut mark.
        QVERIFY(QKeySequence::mnemonic(tab->upgradeButton()->text()).isEmpty());
        w.shot("profile_settings_guest");
        tab->emailField()->setText("  new@example.com ");
        tab->upgradePasswordField()->setText("pass123");
        tab->upgradeConfirmField()->setText("pass124");
        tab->upgradeButton()->click();
        QVERIFY(w.notices().contains(QStringLiteral("Mật khẩu không khớp")));
        tab->upgradeConfirmField()->setText("pass123");
        tab->upgradeButton()->click();
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Nâng cấp tài khoản thành công!")));
        const auto user = w.c->read(currentUserProvider).user();
        QCOMPARE(user->id, id);
        QVERIFY(!user->isGuest);
        // The tab exchanges its cards when the user entry changes: the upgrade card goes and the
        // password card, meant for registered users, takes its place.
        QTRY_VERIFY(tab->changePasswordCard());
        QVERIFY(!tab->upgradeCard());
        QCOMPARE(w.eventCount("upgrade_guest_to_official"), 1);
        // Also shows the trimming: the field held the address with spaces around it.
        QCOMPARE(w.lastBody("/api/auth/register")["email"], Json("new@example.com"));
        // The chosen name is kept, not replaced by the guest's handle.
        QCOMPARE(w.lastBody("/api/auth/register")["displayName"], Json("Tuấn Anh"));
        QCOMPARE(user->displayLabel(), QStringLiteral("Tuấn Anh"));
    }

    // Leaving the profile while the upgrade waits for the server still sets the user.
    void lateUpgradeAfterTheTabIsGone() {
        ProfileWorld w;
        const QString id = w.signInGuest();
        auto* screen = w.openScreen();
        auto* tab = screen->settingsTab();
        // Holds the answer back for 300 ms, so that the screen is deleted below while the request
        // is still on its way. The completion therefore must not depend on the tab's widgets.
        w.server->script("/api/auth/register", Fault::delayed(300));
        tab->emailField()->setText("late@example.com");
        tab->upgradePasswordField()->setText("pass123");
        tab->upgradeConfirmField()->setText("pass123");
        tab->upgradeButton()->click();
        delete screen;
        QTRY_VERIFY_WITH_TIMEOUT(!w.c->read(currentUserProvider).user()->isGuest, 5000);
        QCOMPARE(w.c->read(currentUserProvider).user()->id, id);
        QCOMPARE(w.eventCount("upgrade_guest_to_official"), 1);
    }

    void logout() {
        ProfileWorld w;
        w.signInRegistered();
        auto* tab = w.openScreen()->settingsTab();
        tab->logoutButton()->click();
        // Logout first asks for confirmation, and nothing is signed out before "yes" is pressed.
        pressPopup(w.window.get(), PopupResult::yes);
        QTRY_COMPARE_WITH_TIMEOUT(w.router()->currentLocation(), QString("/login"), 10000);
        // Arriving at the login page is not enough: the stored profile and the access token must
        // both be gone, or the next start could find the old session.
        QVERIFY(!w.store->contains(UserStorage::kProfileKey));
        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));
    }

    void logoutWithAFailingKeyStore() {
        ProfileWorld::Options o;
        o.keys = std::make_shared<StuckTokensKeyStore>();
        ProfileWorld w(o);
        w.signInRegistered();
        auto* tab = w.openScreen()->settingsTab();
        tab->logoutButton()->click();
        pressPopup(w.window.get(), PopupResult::yes);
        // The key store's own words are replaced by a general authentication error. The notices
        // are joined into the message so that a failure shows what appeared instead.
        QTRY_VERIFY2_WITH_TIMEOUT(w.notices().contains(QStringLiteral("Đăng xuất thất bại: Lỗi xác thực")),
                                  qPrintable(w.notices().join(" | ")), 10000);
        QCOMPARE(w.c->read(noticeListProvider)->notices().back().fill, QColor(0xC62828));
        // Leaves time for a navigation that would come late; without the wait the check could pass
        // before a wrong move to "/login" happened.
        QTest::qWait(50);
        QCOMPARE(w.router()->currentLocation(), QString("/"));
    }

    void brandPromptConditions() {
        // The first row is the one case that prompts; the others each change one thing about it. A
        // guest who already has a name also gets the stored flag set without being asked, while a
        // failed history request leaves the flag unset, so the question stays open for later.
        const struct {
            const char* name;
            bool guest;
            std::optional<QString> displayName;
            int games;
            bool historyFails;
            bool prompt;
            bool flag;
        } cases[] = {{"guest with a game", true, std::nullopt, 1, false, true, false},
                     {"guest without games", true, std::nullopt, 0, false, false, false},
                     {"registered", false, std::nullopt, 1, false, false, false},
                     {"guest with a name", true, QStringLiteral("Tí"), 1, false, false, true},
                     {"history error", true, std::nullopt, 1, true, false, false}};
        for (const auto& k : cases) {
            ProfileWorld w;
            const QString id = k.guest ? w.signInGuest(k.displayName) : w.signInRegistered();
            for (int i = 0; i < k.games; ++i)
                w.server->history().addGame(id, devserver::historyGame(QString("g%1").arg(i), 2, QDateTime::currentDateTime(),
                                                                       "win", "red", 8, Json::object(), Json::array()));
            if (k.historyFails) w.server->script("/api/users/history", Fault::withStatus(500));
            BrandPromptCheck check(*w.c, w.window.get());
            check.maybeShow();
            // The check asks the server for the history, so its outcome counts only once it has
            // stopped running. k.name in the message tells which row failed.
            QTRY_VERIFY2(!check.running(), k.name);
            QVERIFY2(bool(check.prompt()) == k.prompt, k.name);
            QVERIFY2(w.storage().isGuestRenameReminderShown() == k.flag, k.name);
        }
    }

    void brandPromptActions() {
        ProfileWorld w;
        const QString id = w.signInGuest();
        w.server->history().addGame(id, devserver::historyGame("g1", 2, QDateTime::currentDateTime(), "win", "red", 8,
                                                               Json::object(), Json::array()));
        // Two checks during a slow history request open one prompt.
        w.server->script("/api/users/history", Fault::delayed(200));
        BrandPromptCheck check(*w.c, w.window.get());
        check.maybeShow();
        check.maybeShow();
        QTRY_VERIFY(check.prompt());
        check.maybeShow();
        // Longer than the 200 ms delay, so a second prompt started by the other calls would have
        // appeared by now.
        QTest::qWait(300);
        QCOMPARE(check.promptsShown(), 1);
        auto* prompt = w.window->findChild<BrandPromptDialog*>();
        QVERIFY(prompt);
        QStringList texts;
        for (auto* label : prompt->findChildren<QLabel*>()) texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Chào mừng bạn đến với Ostravel! Hãy đổi tên hiển thị và ảnh đại diện để tạo "
                                              "ấn tượng riêng với đối thủ nhé.")));
        w.shot("brand_prompt");
        // A blank name is not accepted: the prompt stays open and the reminder is not marked as
        // shown.
        prompt->nameField()->setText("   ");
        prompt->updateButton()->click();
        QTest::qWait(50);
        QVERIFY(check.prompt());
        QVERIFY(!w.storage().isGuestRenameReminderShown());
        prompt->nameField()->setText("Tí");
        prompt->updateButton()->click();
        QTRY_COMPARE(w.c->read(currentUserProvider).user()->displayLabel(), QStringLiteral("Tí"));
        QVERIFY(w.storage().isGuestRenameReminderShown());
        QTRY_VERIFY(!check.prompt());

        // "Close" with the box ticked sets the flag.
        w.store->remove("shown_guest_rename_reminder");
        auto* layer = showBrandPromptDialog(*w.c, w.window.get());
        // Tracks the layer without owning it; it becomes null when the closed layer is destroyed,
        // which is what the last line waits for.
        QPointer<ModalLayer> guard(layer);
        auto* second = static_cast<BrandPromptDialog*>(layer->content());
        second->dontShowAgainBox()->setChecked(true);
        second->closeButton()->click();
        QVERIFY(w.storage().isGuestRenameReminderShown());
        QTRY_VERIFY(!guard);
    }

    // "Close" without the tick: the prompt stays closed for the rest of the run,
    // through returns to the main tab and a home screen built again, while the
    // stored flag stays unset (the next run asks again).
    void brandPromptStaysClosed() {
        ProfileWorld w;
        const QString id = w.signInGuest();
        w.server->history().addGame(id, devserver::historyGame("g1", 2, QDateTime::currentDateTime(), "win", "red", 8,
                                                               Json::object(), Json::array()));
        auto first = std::make_unique<BrandPromptCheck>(*w.c, w.window.get());
        first->maybeShow();
        QTRY_VERIFY(first->prompt());
        QPointer<ModalLayer> open(first->prompt());
        w.window->findChild<BrandPromptDialog*>()->closeButton()->click();
        QTRY_VERIFY(!open);
        QVERIFY(!w.storage().isGuestRenameReminderShown());
        first->maybeShow();
        // A second check object on the same container stands for the home screen built again. That
        // it stays quiet too means the closing is remembered outside a single BrandPromptCheck.
        BrandPromptCheck rebuilt(*w.c, w.window.get());
        rebuilt.maybeShow();
        QTest::qWait(300);
        QVERIFY(!first->prompt());
        QVERIFY(!rebuilt.prompt());
    }

    // The prompt's avatar path: the picker over the prompt uploads, the card and
    // the home bar's avatar show the new picture, the prompt stays open.
    void avatarFromThePrompt() {
        ProfileWorld w;
        w.signInGuest();
        // Sends the uploads to the test's own server, whose record of uploads is read further
        // down.
        w.c->read(imageHostClientProvider)->setBaseUrl(w.server->httpUrl());
        auto* screen = w.openScreen();
        // Has the window as parent but lives on the stack. Declared after the world, it is
        // destroyed before the window, which would otherwise try to delete it as its child.
        PlayerAvatar homeBar(w.c.get(), {}, w.window.get());
        QPointer<ModalLayer> layer(showBrandPromptDialog(*w.c, w.window.get()));
        auto* prompt = static_cast<BrandPromptDialog*>(layer->content());
        prompt->changeAvatarButton()->click();
        AvatarPicker* picker = nullptr;
        QTRY_VERIFY((picker = openAvatarPicker(w.window.get())));
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(QColor(40, 140, 90));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        QVERIFY(picker->setPickedBytes(png));
        picker->useButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.notices().contains(QStringLiteral("Avatar updated successfully!")), 10000);
        const QString url = w.c->read(currentUserProvider).user()->avatarUrl.value_or(QString());
        // The stored address is that of the upload with "?v=" and more behind it, so only the
        // beginning is compared.
        QVERIFY2(url.startsWith(w.server->imageHost().uploads().last().url + "?v="), qPrintable(url));
        QCOMPARE(screen->avatar()->user()->avatarUrl, url);
        QCOMPARE(homeBar.user()->avatarUrl, url);
        QCOMPARE(w.eventCount("profile_change_avatar"), 1);
        QTest::qWait(50);
        // The picker closes after the upload, but the prompt under it has to remain, since the
        // name may still be changed there.
        QVERIFY(layer && !layer->isClosing());
    }

    void screenshots() {
        for (const QString lang : {"vi", "en"})
            for (const Brightness b : {Brightness::light, Brightness::dark})
                for (const auto& [style, styleName] : {std::pair{AppVisualStyle::classic, "classic"},
                                                      std::pair{AppVisualStyle::jade, "jade"},
                                                      std::pair{AppVisualStyle::royal, "royal"}})
                    for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
                        // Without the screenshot folder only one of the 24 combinations runs:
                        // Vietnamese, light, classic, 900 px wide. The steps are thus always
                        // exercised, while the full set is made only on request.
                        if (qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR") &&
                            !(lang == "vi" && b == Brightness::light && style == AppVisualStyle::classic &&
                              size.width() == 900))
                            continue;
                        // Options is filled by position, so the values must follow the order of
                        // its members; a member added in the middle shifts those after it.
                        ProfileWorld w({lang, b, style, size, std::make_shared<testfakes::WorkingKeyStore>(),
                                        std::make_shared<ManualCoachClock>(), false});
                        w.signInGuest();
                        auto* screen = w.openScreen();
                        const QString tag = QString("%1_%2_%3_%4x%5")
                                                .arg(lang, b == Brightness::dark ? "dark" : "light", styleName)
                                                .arg(size.width())
                                                .arg(size.height());
                        for (int s = 0; s < 3; ++s) {
                            screen->setSectionIndex(s);
                            w.shot(QString("profile_section%1_%2").arg(s).arg(tag));
                        }
                        showAvatarPicker(*w.c, w.window.get());
                        AvatarPicker* picker = nullptr;
                        QTRY_VERIFY((picker = w.window->findChild<AvatarPicker*>()));
                        w.shot("avatar_choice_" + tag);
                        QImage photo(800, 600, QImage::Format_RGB32);
                        photo.fill(QColor(70, 120, 160));
                        // The temporary painter ends with this statement, so drawing is finished
                        // before the image is saved below.
                        QPainter(&photo).fillRect(QRect(250, 150, 300, 300), QColor(230, 190, 120));
                        QByteArray png;
                        QBuffer buffer(&png);
                        buffer.open(QIODevice::WriteOnly);
                        photo.save(&buffer, "PNG");
                        QVERIFY(picker->setPickedBytes(png));
                        w.shot("avatar_adjust_" + tag);
                        picker->closePicker();
                        // Lets the closed picker leave the window before the next picture is
                        // taken.
                        QTest::qWait(20);
                        auto* layer = showBrandPromptDialog(*w.c, w.window.get());
                        QVERIFY(layer);
                        w.shot("brand_prompt_" + tag);
                        layer->close();
                        QTest::qWait(20);
                        if (style == AppVisualStyle::classic) {
                            // A confirmation on its blurred backdrop.
                            screen->settingsTab()->logoutButton()->click();
                            QTest::qWait(400);
                            w.shot("logout_popup_" + tag);
                            // Answers "no", so the user stays signed in and no logout is running
                            // when the world is torn down.
                            pressPopup(w.window.get(), PopupResult::no);
                            QTest::qWait(20);
                        }
                    }
    }
};

QTEST_MAIN(TestProfileTab)
#include "test_profile_tab.moc"
