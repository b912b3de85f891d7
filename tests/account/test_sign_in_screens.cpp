// The sign-in screens against the development server: the login page, the
// registration, guest and recovery dialogs, and where a sign-in leads.
#include "account/current_user.h"
#include "account/forgot_password_screen.h"
#include "account/guest_login_screen.h"
#include "account/login_screen.h"
#include "account/register_screen.h"
#include "account/sign_in_forms.h"
#include "account/user_storage.h"
#include "board/art_cache.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/work_pool.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "shared/widgets/fade_cover.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "auth_fixture.h"
#include "screen_check.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QVariantAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;
using namespace authtest;

namespace {

// The address and password of the account that many tests below add to the server and sign in
// with. Tests that need a refused sign-in type some other password.
const QString kEmail = QStringLiteral("lan@example.com");
const QString kPassword = QStringLiteral("secret1");

// Log lines while it lives.
class LogLines {
public:
    // The sink is a lambda that captures nothing, so it reaches the list through the static
    // pointer. That allows one LogLines at a time: a second one would take over the pointer and
    // clear it when it goes.
    LogLines() {
        lines_ = &lines;
        previous_ = setLogSink([](const QString& line) { lines_->append(line); });
    }
    // The old sink goes back before the pointer is cleared. In the other order a line logged in
    // between would be appended through a null pointer.
    ~LogLines() {
        setLogSink(previous_);
        lines_ = nullptr;
    }
    QStringList lines;
    // Gives the first line whose "event" equals the name, so a repeated event yields its earliest
    // record. Parsing runs with exceptions off: a line that is not JSON becomes a discarded value,
    // fails is_object() and is skipped.
    std::optional<Json> record(const QString& event) const {
        for (const QString& line : lines) {
            const Json j = Json::parse(line.toStdString(), nullptr, false);
            if (j.is_object() && j.value("event", "") == event.toStdString()) return j;
        }
        return std::nullopt;
    }

private:
    // Points at the living object's list and is null while there is none.
    static inline QStringList* lines_ = nullptr;
    LogSink previous_;
};

// A window showing the router's pages, over a container wired to the server.
struct ScreenWorld : AuthWorld {
    std::unique_ptr<QWidget> window;
    // Null unless delayedCountry is set. A test then decides when the default country arrives, by
    // adding a result to the promise and finishing it.
    std::shared_ptr<QPromise<std::optional<SimpleCountry>>> pendingCountry;

    struct Options {
        QString language = QStringLiteral("vi");
        bool delayedCountry = false;
        // Only what the app believes at the start. The development server runs either way, so a
        // test can begin with false and still sign in against it.
        bool serverLive = true;
        QSize size = QSize(1280, 720);
        Brightness brightness = Brightness::light;
        std::optional<QString> chosenLocale;  // the language the player chose before this page
        bool signedInBefore = false;          // this page follows a sign-out
        // Where the server's address comes from: the settings (the fixture's),
        // the build's default server only, or nowhere.
        enum class Server { settings, builtIn, none } server = Server::settings;
        double animationScale = 0;            // 0: no entrance animations
    };

    // A default argument of Options() would need the nested struct's member initializers before
    // the outer class is complete, which compilers refuse. A constructor's initializer list may
    // use them, hence this second constructor.
    ScreenWorld() : ScreenWorld(Options()) {}

    // The order matters. Overrides are collected first because start() builds the container with
    // them; language, earlier sign-out and theme follow; the window and the router come last, so
    // that the page is made in a finished world. The constructor returns once a LoginScreen is the
    // current page.
    explicit ScreenWorld(Options o) {
        std::vector<Override> extra;
        extra.push_back(popupTimingProvider.overrideWithValue(PopupTiming{o.animationScale, 1}));
        // A builder rather than a fixed value: it gives the provider's first state, which may
        // change later. successOpensHomeAndBringsTheSocketUp starts from false here and reads true
        // after the sign-in.
        extra.push_back(serverLiveProvider.overrideWith([live = o.serverLive](Ref&) { return live; }));
        if (o.delayedCountry) {
            pendingCountry = std::make_shared<QPromise<std::optional<SimpleCountry>>>();
            // Started but left without a result, so the country stays unknown until the test
            // answers. The lambda below holds its own share of the promise and does not depend on
            // this object.
            pendingCountry->start();
            auto promise = pendingCountry;
            extra.push_back(defaultCountryProvider.overrideWith([promise](Ref&) { return promise->future(); }));
        } else {
            extra.push_back(defaultCountryProvider.overrideWith([](Ref&) {
                return QtFuture::makeReadyFuture(std::optional<SimpleCountry>(SimpleCountry{"VN", "Vietnam"}));
            }));
        }
        if (o.server != Options::Server::settings) {
            // The environment holds this one variable and nothing from the machine running the
            // tests, so a developer's own settings cannot reach the page. The file it names is not
            // created here; for builtIn the running server's address goes in as the build's
            // default instead.
            QProcessEnvironment env;
            env.insert(QStringLiteral("PELVARO_SETTINGS_FILE"), dir.filePath(QStringLiteral("no-such.ini")));
            const QString builtIn = o.server == Options::Server::builtIn ? server->httpUrl() : QString();
            extra.push_back(deploymentSettingsProvider.overrideWithValue(
                std::make_shared<DeploymentSettings>(DeploymentSettings::load(env, builtIn))));
        }
        start(extra);
        c->set(appLocalizationsProvider, &AppLocalizations::load(o.language));
        // The chosen language and the earlier sign-out are put in place before the router makes
        // the page, since the page's opening language depends on both (see
        // opensInTheLanguageThePlayerHas).
        if (o.chosenLocale) c->read(localeProvider)->setLocale(*o.chosenLocale);
        if (o.signedInBefore) {
            // A user with nothing but an id is enough: what the page must notice is that someone
            // was signed in and has signed out since.
            CurrentUser someone;
            someone.id = QStringLiteral("u_before");
            c->notifier(currentUserProvider).setUser(someone);
            c->notifier(currentUserProvider).markSignedOut();
        }
        c->read(themeControllerProvider)->setBrightness(o.brightness);
        AppFonts::load();
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        // The default container is global to the program, so the destructor must take it back
        // before this container dies.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        AppRouter* r = router();
        layout->addWidget(r->navigator());
        ProviderContainer* container = c.get();
        // Only the login page gets a builder here. Where a sign-in leads elsewhere, the tests
        // compare the router's location and do not look into the page shown there. The lambda
        // keeps a plain pointer, which is good as long as the container lives.
        r->setBuilder("/login", [container](const NavigationState&) -> QWidget* { return new LoginScreen(*container); });
        window->resize(o.size);
        window->show();
        // Focus and Tab work only in an active window, and a test platform may have no window
        // manager to activate it. Without this, QApplication::focusWidget() could stay null in
        // fieldRulesRunOnSubmitOnly.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        r->go("/login");
        QTRY_VERIFY(login());
    }
    // The window goes first because its pages hold a reference to the container, which the base
    // class still owns at this point. The promise is finished last, when no widget is left to
    // receive it; finishing one a test has already finished changes nothing.
    ~ScreenWorld() {
        window.reset();
        setDefaultContainer(nullptr);
        if (pendingCountry) pendingCountry->finish();
    }

    AppRouter* router() { return c->read(routerProvider).get(); }
    // Null when another page is current. An open dialog does not change the answer: it lies over
    // the login page, which stays the navigator's current widget.
    LoginScreen* login() { return qobject_cast<LoginScreen*>(router()->navigator()->currentWidget()); }
    // Finds the first dialog of this type anywhere under the window, or null. Since a closed
    // dialog may go a little later, tests wait with QTRY_VERIFY until this returns null.
    template <class D>
    D* dialog() {
        return window->findChild<D*>();
    }
    // The tests compare these keys with whole messages, because the sign-in forms put the finished
    // text where a key could stand.
    QStringList notices() {
        QStringList texts;
        for (const auto& n : c->read(noticeListProvider)->notices()) texts << n.messageKey;
        return texts;
    }
    int requestCount(const QString& path) { return server->requestsTo(path).size(); }
    // The short wait lets pending layout and paint events run before the window is grabbed. A
    // failed check ends this helper and marks the test as failed, but the calling test goes on to
    // its next line.
    void shot(const QString& name) {
        QTest::qWait(30);
        QVERIFY(testsupport::saveScreenIfAsked(window, window->grab().toImage(), name));
    }
};

// Replaces the whole text in one go, without key events, so whatever was typed before is gone.
// Where the filtering of single keys is the point, as with the code field in passwordRecovery, the
// test sends keys instead.
void type(AuthField* field, const QString& text) {
    field->edit()->setFocus();
    field->edit()->setText(text);
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

}  // namespace

// Each test builds its own ScreenWorld, with its own server, container and window, so accounts and
// requests do not carry over. The look cache, the work pool and the application's theme are shared
// by the whole program; the tests that measure the cache therefore clear it first. A slot named
// with _data supplies the rows for the slot it is named after.
class SignInScreensTest : public QObject {
    Q_OBJECT
private slots:
    // The form fades in over 800 ms, ease-out, drawn over the live form (no
    // opacity effect); half way it is partly covered, at the end uncovered.
    void formFadesInOverTheBackdrop() {
        ScreenWorld::Options o;
        o.animationScale = 1;
        ScreenWorld w(o);
        auto* cover = w.login()->findChild<FadeCover*>();
        QVERIFY(cover);
        QVERIFY(w.login()->findChildren<QGraphicsEffect*>().isEmpty());
        QVariantAnimation* fade = cover->animation();
        QCOMPARE(fade->duration(), 800);
        // The control points (0, 0) and (0.58, 1) are those of the CSS "ease-out" curve.
        // QEasingCurve's own OutQuad or OutCubic would not compare equal to it.
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        QCOMPARE(fade->easingCurve(), easeOut);
        QCOMPARE(fade->startValue().toDouble(), 0.0);
        QCOMPARE(fade->endValue().toDouble(), 1.0);
        QCOMPARE(cover->target()->geometry(), cover->geometry());
        // The cover is expected to delete itself when the fade ends, and the QPointer turns null
        // when it does. The limit of 3000 ms leaves a slow machine ample time for a fade of 800
        // ms.
        QPointer<FadeCover> alive(cover);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 3000);
    }

    // The veiled backdrop behind the fading form: a page built for the window,
    // as the router builds it, has it made before its first paint, and the
    // next visit's page copies the same picture instead of making it again.
    void aPageBuiltForTheWindowHasItsBackdropBeforeItsFirstPaint() {
        ScreenWorld w;
        const QSize size = w.window->size();
        // The page has no size of its own when it is constructed, so what it prepares ahead must
        // come from the container's scale. The cache is cleared after that, so the bytes counted
        // below belong to this new page and not to the one in the window.
        w.c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        lookCache().clear();
        auto page = std::make_unique<LoginScreen>(*w.c);
        // The picture is made on a worker thread. Without this wait the count could be read before
        // the picture is in the cache.
        workPool().waitForDone();
        const qsizetype ahead = lookCache().bytes();
        // A full picture takes four bytes a pixel: at 1280 x 720 that is 921,600 pixels, 3,686,400
        // bytes or 3600 KB. Anything less means the backdrop was not ready at the window's size.
        // The page has been neither resized nor painted so far.
        QVERIFY2(ahead >= qsizetype(size.width()) * size.height() * 4,
                 qPrintable(QStringLiteral("%1 KB made before the first paint").arg(ahead / 1024)));
        page->resize(size);
        const QImage first = page->grab().toImage();
        // The first page's paint keeps its panel's glow beside it; the page visited again makes nothing.
        const qsizetype kept = lookCache().bytes();
        // The first page is still alive, as it would be with two visits close together. The second
        // must match it pixel for pixel and leave the cache at the same size, which shows that it
        // copied and made nothing.
        auto again = std::make_unique<LoginScreen>(*w.c);
        again->resize(size);
        QCOMPARE(again->grab().toImage(), first);
        workPool().waitForDone();
        QCOMPARE(lookCache().bytes(), kept);
    }

    // The panel's glow (a wide blur) is kept and made as the page is shown,
    // so the form's fade, which repaints it every frame, only copies it.
    void thePanelsGlowIsMadeAsThePageIsShown() {
        ScreenWorld::Options o;
        o.animationScale = 1;
        ScreenWorld w(o);
        const QSize size = w.window->size();
        w.c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        lookCache().clear();
        auto page = std::make_unique<LoginScreen>(*w.c);
        workPool().waitForDone();
        // The cache now holds what the constructor had made ahead. This is the mark against which
        // the glow, made later, is measured.
        const qsizetype backdrop = lookCache().bytes();
        page->resize(size);
        page->show();
        // Read straight after show(), with no turn of the event loop and no grab in between.
        // Growth seen here therefore comes from showing the page, not from its first paint.
        const qsizetype shown = lookCache().bytes();
        QVERIFY2(shown > backdrop,
                 qPrintable(QStringLiteral("%1 KB made as the page was shown").arg((shown - backdrop) / 1024)));
        (void)page->grab();
        // The first paint must find the glow ready: had it been made while painting, the cache
        // would have grown past the size read after show().
        QCOMPARE(lookCache().bytes(), shown);
        // Painted again (a frame of the fade), nothing is made again.
        (void)page->grab();
        QCOMPARE(lookCache().bytes(), shown);
    }

    // The rows fix a rule narrower than real mail addresses: a plus sign is refused, and so is a
    // last part of five letters. Blanks are not trimmed away first, so a leading one makes the
    // address invalid.
    void emailRule_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dots hyphens underscores") << "a.b-c_d@x.co" << true;
        QTest::newRow("dotted domain") << "le.van@mail.example.com" << true;
        QTest::newRow("plus sign") << "a+b@x.com" << false;
        QTest::newRow("five-letter last part") << "a@b.abcde" << false;
        QTest::newRow("no dot after the at sign") << "a@bcom" << false;
        QTest::newRow("leading blank") << " a@b.com" << false;
        QTest::newRow("blank inside") << "a b@x.com" << false;
    }
    void emailRule() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        // Checked before the address itself, because a broken pattern matches nothing and the rows
        // that expect false would then pass for the wrong reason.
        QVERIFY2(signInEmailPattern().isValid(), qPrintable(signInEmailPattern().errorString()));
        QCOMPARE(isValidSignInEmail(email), valid);
    }

    void recoveryHelpers() {
        // The mask keeps two characters of a name of three ("abc" gives "ab***") but one of a name
        // of two ("ab" gives "a***"), so a short name is not shown whole. An address with two at
        // signs comes back unchanged, and outer blanks are trimmed before masking.
        QCOMPARE(maskEmailAddress("ab@x.com"), QString("a***@x.com"));
        QCOMPARE(maskEmailAddress("abc@x.com"), QString("ab***@x.com"));
        QCOMPARE(maskEmailAddress("a@b@x.com"), QString("a@b@x.com"));
        QCOMPARE(maskEmailAddress("  abc@x.com "), QString("ab***@x.com"));
        QVERIFY(isValidRecoveryEmail("a@b.c"));
        QVERIFY(!isValidRecoveryEmail("a@bc"));
        QCOMPARE(withoutFirstException("Exception: a Exception: b"), QString("a Exception: b"));
        // The flag picks the language, true for Vietnamese. A failure is recognised by its code or
        // by its Vietnamese text and then told in the asked language; one that is not known, such
        // as "boom", gets the general message and its raw text is not shown.
        QCOMPARE(resetFailureMessage("INVALID_OTP", true), QString("Mã xác nhận không đúng hoặc đã hết hạn."));
        QCOMPARE(resetFailureMessage("Mật khẩu quá ngắn 6 ký tự", false), QString("Password must be at least 6 characters."));
        QCOMPARE(resetFailureMessage("boom", true), QString("Có lỗi xảy ra. Vui lòng thử lại."));
    }

    void wrongPasswordAndDisabledAccountInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    void wrongPasswordAndDisabledAccountInBothLanguages() {
        QFETCH(QString, language);
        ScreenWorld::Options o;
        o.language = language;
        ScreenWorld w(o);
        const QString id = w.auth().addUser(kEmail, kPassword, "Lan");
        LoginScreen* page = w.login();
        // The page opens in Vietnamese even when the app's table is English, so the English row
        // has to switch it by hand.
        if (language == "en") page->toggleLanguage();
        type(page->emailField(), kEmail);
        type(page->passwordField(), "wrong-one");
        click(page->loginButton());
        // Checked without waiting: the page must be marked as loading before the click returns, or
        // a second press could slip in ahead of the answer.
        QVERIFY(page->isLoading());
        QVERIFY(page->loginButton()->isBusy());
        QTRY_VERIFY(!page->isLoading());
        const bool vi = language == "vi";
        QCOMPARE(page->errorBox()->message(), vi ? QString("Email hoặc mật khẩu không đúng") : QString("Incorrect email or password"));
        QVERIFY(!page->loginButton()->isBusy());
        w.shot(QString("login_error_%1.png").arg(language));

        // The right password is used from here on, so the message can only come from the account
        // being disabled and not from a wrong password.
        w.auth().setDisabled(id, true);
        type(page->passwordField(), kPassword);
        QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);  // Enter submits
        QVERIFY(page->errorMessage() == std::nullopt);  // the next attempt clears the old message
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorBox()->message(), vi ? QString("Tài khoản đã bị vô hiệu hóa") : QString("This account has been disabled"));
        QCOMPARE(w.router()->currentLocation(), QString("/login"));
    }

    void fieldRulesRunOnSubmitOnly() {
        ScreenWorld w;
        LoginScreen* page = w.login();
        // The leading blank makes the address invalid, as this form does not trim it before the
        // check. With the password left empty, one press must mark both fields, not just the first
        // bad one.
        type(page->emailField(), " a@x.com");
        QVERIFY(page->emailField()->error().isEmpty());  // not while typing
        click(page->loginButton());
        QCOMPARE(page->emailField()->error(), QString("Email không hợp lệ"));
        QCOMPARE(page->passwordField()->error(), QString("Vui lòng điền thông tin"));
        QVERIFY(!page->isLoading());
        QCOMPARE(w.requestCount("/api/auth/login"), 0);
        // Tab moves from the e-mail field to the password field.
        page->emailField()->edit()->setFocus();
        QTest::keyClick(page->emailField()->edit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->passwordField()->edit()));
    }

    void twoQuickPressesSendOneRequest() {
        ScreenWorld w;
        w.auth().addUser(kEmail, kPassword, "Lan");
        // The delay keeps the first request on its way while the second click and the Enter key
        // arrive, so both meet a page that is still loading. Without it the answer might come
        // between two presses and a second request would be proper.
        w.server->script("/api/auth/login", Fault::delayed(300), 1);
        LoginScreen* page = w.login();
        type(page->emailField(), kEmail);
        type(page->passwordField(), "nope-nope");
        click(page->loginButton());
        click(page->loginButton());
        QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(!page->isLoading());
        // Gives a second request, had one been sent, time to reach the server before the count is
        // taken.
        QTest::qWait(100);
        QCOMPARE(w.requestCount("/api/auth/login"), 1);
    }

    void successOpensHomeAndBringsTheSocketUp() {
        // The server was down at start: nothing confirmed the sign-in, nothing knows it is live.
        ScreenWorld::Options o;
        o.serverLive = false;
        ScreenWorld w(o);
        w.auth().addUser(kEmail, kPassword, "Lan");
        auto repo = w.c->read(wsRepositoryProvider);
        // Providers are built when first read, and this world has no app shell to read this one.
        // The value is not needed; the read brings the connector to life so that it can react to
        // the sign-in.
        w.c->read(wsAutoConnectorProvider);
        LoginScreen* page = w.login();
        type(page->emailField(), kEmail + "");
        type(page->passwordField(), kPassword);
        click(page->loginButton());
        QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
        const auto user = w.c->read(currentUserProvider).user();
        QVERIFY(user);
        QCOMPARE(user->email.value_or(QString()), kEmail);
        QVERIFY(w.c->read(loginConfirmedProvider));
        QTRY_VERIFY_WITH_TIMEOUT(repo->isConnected(), 2000);
        // It started as false, so the sign-in or the connection that followed must have turned it
        // true.
        QVERIFY(w.c->read(serverLiveProvider));
        const Json body = w.lastBody("/api/auth/login");
        QCOMPARE(QString::fromStdString(body.value("email", "")), kEmail);
        // A plain sign-in sends no country. Registration and the guest form do, as their tests
        // check.
        QVERIFY(!body.contains("country"));
    }

    // A server from the settings or the build's default (its socket at /ws of
    // the same host) signs in and connects; with none the page says so in its
    // language, naming the file and the key to write, and sends nothing.
    void serverOrNone_data() {
        // The choice travels as an int, which the test framework can store and print without
        // registering the enum; the test casts it back.
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("language");
        using Server = ScreenWorld::Options::Server;
        QTest::newRow("settings, vi") << int(Server::settings) << "vi";
        QTest::newRow("built-in default, en") << int(Server::builtIn) << "en";
        QTest::newRow("none, vi") << int(Server::none) << "vi";
        QTest::newRow("none, en") << int(Server::none) << "en";
    }
    void serverOrNone() {
        QFETCH(int, server);
        QFETCH(QString, language);
        ScreenWorld::Options o;
        o.server = ScreenWorld::Options::Server(server);
        // With no address at all nothing can be live. Below, the same flag tells the rows that
        // have a server from the rows that have none.
        o.serverLive = o.server != ScreenWorld::Options::Server::none;
        ScreenWorld w(o);
        w.auth().addUser(kEmail, kPassword, "Lan");
        auto repo = w.c->read(wsRepositoryProvider);
        w.c->read(wsAutoConnectorProvider);
        LoginScreen* page = w.login();
        if (language == "en") page->toggleLanguage();
        const bool vi = language == "vi";
        type(page->emailField(), kEmail);
        type(page->passwordField(), kPassword);
        if (o.serverLive) {
            QVERIFY(!page->serverNotice());
            click(page->loginButton());
            QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
            QTRY_VERIFY_WITH_TIMEOUT(repo->isConnected(), 2000);
            return;
        }
        QVERIFY(page->serverNotice() && page->serverNotice()->isVisible());
        // Reads the notice's text afresh at each call, since switching the language must change a
        // notice that is already on the page. The test switches there and back, so a text set only
        // once would fail.
        const auto noticeOpens = [&](bool inVietnamese) {
            return page->serverNotice()->message().startsWith(inVietnamese ? "Chưa cấu hình máy chủ trò chơi"
                                                                           : "No game server is configured");
        };
        QVERIFY2(noticeOpens(vi), qPrintable(page->serverNotice()->message()));
        // The notice is expected to write the path the way the platform does, with backslashes on
        // Windows, so the expected text is converted too.
        const QString file = QDir::toNativeSeparators(DeploymentSettings::settingsFilePath());
        for (const QString& part : {file, QString("api_base_url"), QString("[server]")})
            QVERIFY2(page->serverNotice()->message().contains(part), qPrintable(part));
        w.shot(QString("login_no_server_light_%1_1280x720.png").arg(language));
        page->toggleLanguage();
        QVERIFY(noticeOpens(!vi));
        page->toggleLanguage();
        click(page->loginButton());
        QCOMPARE(page->errorMessage(), std::optional<QString>(vi ? "Chưa cấu hình máy chủ trò chơi."
                                                                 : "No game server is configured."));
        // Counts requests to any path, not just the sign-in. The development server is running in
        // this row as well, so a stray request from the page would have somewhere to arrive.
        QCOMPARE(w.server->requests().size(), 0);
        QCOMPARE(w.router()->currentLocation(), QString("/login"));
    }

    // Leaving the login screen while the answer is on its way: the user is
    // signed in all the same, and the page the user went to stays.
    void leavingWhileSigningInStillSignsIn() {
        ScreenWorld w;
        w.auth().addUser(kEmail, kPassword, "Lan");
        w.server->script("/api/auth/login", Fault::delayed(200), 1);
        // The page is destroyed when the router moves on, and the QPointer shows when that has
        // happened. A plain pointer would be left dangling.
        QPointer<LoginScreen> page = w.login();
        type(page->emailField(), kEmail);
        type(page->passwordField(), kPassword);
        click(page->loginButton());
        // Waits until the server has the request. Leaving earlier could test a sign-in that was
        // never sent; the 200 ms delay then holds the answer back until the page has gone.
        QTRY_COMPARE(w.requestCount("/api/auth/login"), 1);
        w.router()->go("/history");
        QTRY_VERIFY(!page);
        QTRY_VERIFY_WITH_TIMEOUT(w.c->read(currentUserProvider).user(), 3000);
        QCOMPARE(w.c->read(currentUserProvider).user()->email.value_or(QString()), kEmail);
        QVERIFY(w.c->read(loginConfirmedProvider));
        // A late jump to the home page would come just after the user is set. The pause gives it
        // time to show before the location is checked.
        QTest::qWait(50);
        QCOMPARE(w.router()->currentLocation(), QString("/history"));
    }

    void outdatedBuildOpensForceUpdate() {
        ScreenWorld w;
        w.auth().addUser(kEmail, kPassword, "Lan");
        // A minimum far above the running build makes it count as outdated. The user is signed in
        // all the same: the check changes where the page leads, not whether the sign-in holds.
        w.auth().setClientConfig(Json{{"min_app_version", 999999}});
        LoginScreen* page = w.login();
        type(page->emailField(), kEmail);
        type(page->passwordField(), kPassword);
        click(page->loginButton());
        QTRY_COMPARE(w.router()->currentLocation(), QString("/force-update"));
        QVERIFY(w.c->read(currentUserProvider).user());
    }

    void startsInVietnameseAndTheChipSwitchesTheApp() {
        ScreenWorld::Options o;
        // The app's table is English here, so the Vietnamese texts below show that a first start
        // does not simply follow that table.
        o.language = "en";
        ScreenWorld w(o);
        LoginScreen* page = w.login();
        QVERIFY(page->isVietnamese());
        QCOMPARE(page->languageChipText(), QString("VI"));
        QCOMPARE(page->loginButton()->text(), QString("Đăng nhập"));
        QCOMPARE(page->guestLink()->text(), QString("Chơi với tư cách khách"));
        w.shot("login_light_vi_1280x720.png");
        click(page->languageChip());
        QCOMPARE(page->languageChipText(), QString("EN"));
        QCOMPARE(page->loginButton()->text(), QString("Login"));
        QCOMPARE(page->registerLink()->text(), QString("Register Now"));
        // The chip changes more than the page: the choice goes into the store and into the locale
        // provider, so it outlives this page.
        QCOMPARE(w.store->getString("settings.locale").value_or(QString()), QString("en"));
        QCOMPARE(w.c->read(localeProvider)->locale().value_or(QString()), QString("en"));
        w.shot("login_light_en_1280x720.png");
    }

    // Only a first start with no language chosen opens in Vietnamese; signing
    // out of the app shows the page in the language the player has.
    void opensInTheLanguageThePlayerHas_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("login");
        QTest::newRow("first start, English system") << "en" << "" << false << QString::fromUtf8("Đăng nhập");
        QTest::newRow("signed out of an English app") << "en" << "en" << true << "Login";
        QTest::newRow("signed out of a Vietnamese app") << "vi" << "vi" << true << QString::fromUtf8("Đăng nhập");
        // Same table as the first row and no chosen language either. Only the earlier sign-out
        // differs, and it alone turns the page from Vietnamese to English.
        QTest::newRow("signed out, following an English system") << "en" << "" << true << "Login";
    }
    void opensInTheLanguageThePlayerHas() {
        QFETCH(QString, table);
        QFETCH(QString, chosen);
        QFETCH(bool, signedOut);
        ScreenWorld::Options o;
        o.language = table;
        // An empty cell stands for "no language chosen", which leaves the option unset instead of
        // choosing a language with an empty name.
        if (!chosen.isEmpty()) o.chosenLocale = chosen;
        o.signedInBefore = signedOut;
        ScreenWorld w(o);
        QTEST(w.login()->loginButton()->text(), "login");
    }

    // A form stands in the card's place and may run past it: nothing of the page under the
    // card peeks out while it is open, and all of it comes back when it closes.
    void rowsUnderTheCardGoWhileAFormIsOpen_data() {
        QTest::addColumn<int>("form");
        QTest::newRow("register") << 0;
        QTest::newRow("guest") << 1;
        QTest::newRow("forgot password") << 2;
    }
    void rowsUnderTheCardGoWhileAFormIsOpen() {
        QFETCH(int, form);
        ScreenWorld w;
        LoginScreen* page = w.login();
        const QList<QWidget*> rows{page->guestLink(), page->registerLink()};
        for (QWidget* row : rows) QVERIFY(row->isVisible());
        AuthDialog* dialog = nullptr;
        if (form == 0) page->openRegister(), dialog = w.dialog<RegisterScreen>();
        if (form == 1) page->openGuest(), dialog = w.dialog<GuestLoginScreen>();
        if (form == 2) page->openForgotPassword(), dialog = w.dialog<ForgotPasswordScreen>();
        QVERIFY(dialog);
        // The rows must be hidden as soon as the form is open, so this check does not wait. After
        // closing, the check does wait, because the form may take a moment to go.
        for (QWidget* row : rows) QVERIFY2(!row->isVisible(), qPrintable(row->objectName()));
        dialog->closeDialog();
        for (QWidget* row : rows) QTRY_VERIFY2(row->isVisible(), qPrintable(row->objectName()));
    }

    // One dialog goes through four submits: bad fields, an address in use, a server failure and a
    // success. Name and password are typed for the second and stay in their fields, so the later
    // ones change only the e-mail. This also shows that a failure leaves the form usable.
    void registration() {
        ScreenWorld w;
        w.auth().addUser(kEmail, kPassword, "Lan");
        w.login()->openRegister();
        auto* dialog = w.dialog<RegisterScreen>();
        QVERIFY(dialog);
        // The register form shows no link to itself; the sign-in page's comes back when it closes.
        QVERIFY(!w.login()->registerLink()->isVisible());
        // The default country arrives through a future, so even a ready one may be delivered after
        // the dialog opens.
        QTRY_VERIFY(dialog->countryRow()->country());
        QCOMPARE(dialog->countryRow()->country()->code, QString("VN"));

        // Blank name and password are refused; the e-mail rule does not trim.
        type(dialog->nameField(), "   ");
        type(dialog->emailField(), "moi@example.com ");
        type(dialog->passwordField(), "   ");
        click(dialog->submitButton());
        QCOMPARE(dialog->nameField()->error(), QString("Vui lòng điền thông tin"));
        QCOMPARE(dialog->emailField()->error(), QString("Email không hợp lệ"));
        QCOMPARE(dialog->passwordField()->error(), QString("Vui lòng điền thông tin"));
        QCOMPARE(w.requestCount("/api/auth/register"), 0);

        // An address in use: error box and a snack bar.
        type(dialog->nameField(), "Lan Hai");
        type(dialog->emailField(), kEmail);
        type(dialog->passwordField(), " pass word ");
        click(dialog->submitButton());
        QVERIFY(dialog->isLoading());
        QTRY_VERIFY(!dialog->isLoading());
        QCOMPARE(dialog->errorBox()->message(), QString("Email đã được sử dụng"));
        QVERIFY(w.notices().contains("Email đã được sử dụng"));
        w.shot("register_error_light_vi_1280x720.png");

        // A failure text keeps all but its first "Exception: ".
        w.server->script("/api/auth/register", Fault::withStatus(500, Json{{"message", "Exception: a Exception: b"}}), 1);
        type(dialog->emailField(), "hai@example.com");
        click(dialog->submitButton());
        QTRY_VERIFY(!dialog->isLoading());
        const QString shown = dialog->errorBox()->message();
        QVERIFY2(shown.endsWith("(a Exception: b)"), qPrintable(shown));
        QVERIFY(!shown.contains("Exception: a"));
        QVERIFY(w.notices().contains(shown));

        // Success: sent as typed (password) and trimmed (name, e-mail), then home.
        type(dialog->emailField(), "ba@example.com");
        click(dialog->submitButton());
        QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
        const Json body = w.lastBody("/api/auth/register");
        // Blanks at the ends of a password are part of it. Trimming them here would store a
        // password other than the one the player typed.
        QCOMPARE(QString::fromStdString(body.value("password", "")), QString(" pass word "));
        QCOMPARE(QString::fromStdString(body.value("displayName", "")), QString("Lan Hai"));
        QCOMPARE(QString::fromStdString(body.value("country", "")), QString("VN"));
        QVERIFY(w.c->read(loginConfirmedProvider));
        QTRY_VERIFY(!w.dialog<RegisterScreen>());
    }

    void registrationBeforeTheDefaultCountry() {
        ScreenWorld::Options o;
        o.delayedCountry = true;
        ScreenWorld w(o);
        w.login()->openRegister();
        auto* dialog = w.dialog<RegisterScreen>();
        // Lets the event loop turn a few times, so that the country is missing because it has not
        // arrived and not because nothing has run yet.
        QTest::qWait(20);
        QVERIFY(!dialog->countryRow()->country());
        type(dialog->nameField(), "Lan");
        type(dialog->emailField(), "moi@example.com");
        type(dialog->passwordField(), "secret1");
        click(dialog->submitButton());
        QVERIFY(!dialog->isLoading());
        // The other fields are valid, so the missing country alone stops the submit. It is told in
        // a notice, and no request leaves.
        QVERIFY(w.notices().contains("Vui lòng chọn quốc gia"));
        QCOMPARE(w.requestCount("/api/auth/register"), 0);

        // A country picked before the default arrives stays.
        dialog->setCountry({"JP", "Japan"});
        w.pendingCountry->addResult(std::optional<SimpleCountry>(SimpleCountry{"VN", "Vietnam"}));
        w.pendingCountry->finish();
        // The late default has to be delivered before the check, otherwise "JP" would stand simply
        // because nothing had tried to replace it.
        QTest::qWait(50);
        QCOMPARE(dialog->countryRow()->country()->code, QString("JP"));
    }

    // The dialog speaks the login screen's language, which opens in Vietnamese
    // whatever the app's.
    void guestOnline_data() {
        QTest::addColumn<QString>("appLanguage");
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi" << "vi";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("en app, vi login") << "en" << "vi";
    }
    void guestOnline() {
        QFETCH(QString, appLanguage);
        QFETCH(QString, language);
        ScreenWorld::Options o;
        o.language = appLanguage;
        o.delayedCountry = true;
        ScreenWorld w(o);
        LogLines logs;
        if (language == "en") w.login()->toggleLanguage();
        w.login()->openGuest();
        auto* dialog = w.dialog<GuestLoginScreen>();
        QVERIFY(dialog);
        // The country is still pending, so this submit is refused in the form itself and the
        // server hears nothing.
        click(dialog->submitButton());
        QCOMPARE(dialog->errorBox()->message(), language == "vi" ? QString("Bắt buộc") : QString("Required"));
        QCOMPARE(w.requestCount("/api/auth/login"), 0);
        // Two rows show the form in Vietnamese and would write the same file name. Only the row
        // whose app language matches the form's takes the picture.
        if (appLanguage == language) w.shot(QString("guest_error_light_%1_1280x720.png").arg(language));

        // The answer arrives but holds no country. The dialog then falls back to Vietnam instead
        // of staying empty.
        w.pendingCountry->addResult(std::optional<SimpleCountry>());  // no default: Vietnam
        w.pendingCountry->finish();
        QTRY_VERIFY(dialog->countryRow()->country());
        QCOMPARE(dialog->countryRow()->country()->code, QString("VN"));
        // A name of blanks counts as no name: the request carries no displayName, and the log
        // gives a length of 0, not 3. The two clicks after it must still end in one request.
        type(dialog->nameField(), "   ");
        click(dialog->submitButton());
        click(dialog->submitButton());
        QVERIFY(dialog->errorBox()->message().isEmpty());
        // Read before the page goes home: the form goes with the login page.
        const QString trace = dialog->traceId();
        QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
        QCOMPARE(w.requestCount("/api/auth/login"), 1);
        const Json body = w.lastBody("/api/auth/login");
        QVERIFY(!body.contains("displayName"));
        QCOMPARE(QString::fromStdString(body.value("country", "")), QString("VN"));
        const auto submit = logs.record("auth_guest_submit");
        QVERIFY(submit);
        QCOMPARE((*submit)["meta"]["username_missing"].get<bool>(), true);
        QCOMPARE((*submit)["meta"]["username_len"].get<int>(), 0);
        QCOMPARE(QString::fromStdString((*submit)["logger"].get<std::string>()), QString("Auth"));
        QVERIFY(logs.record("auth_guest_success"));
        QVERIFY(logs.record("navigate_home"));
        // Either id is accepted, the one the dialog used or a newer one with the usual prefix,
        // since going home may have started a new trace.
        QVERIFY(w.c->read(traceIdProvider) == trace || w.c->read(traceIdProvider).startsWith("trace_"));
        QVERIFY(w.c->read(currentUserProvider).user()->isGuest);
        QVERIFY(w.c->read(loginConfirmedProvider));
    }

    // A refused guest sign-in is logged under the failure type's own name.
    void guestFailureRecordNamesTheFailureType() {
        ScreenWorld w;
        LogLines logs;
        w.server->script("/api/auth/login", Fault::withStatus(500, Json{{"message", "boom"}}), 1);
        w.login()->openGuest();
        auto* dialog = w.dialog<GuestLoginScreen>();
        QVERIFY(dialog);
        // Without a country the form would stop at its own check. The scripted failure would not
        // be reached and no failure would be logged.
        QTRY_VERIFY(dialog->countryRow()->country());
        click(dialog->submitButton());
        QTRY_VERIFY(logs.record("auth_guest_failed"));
        QCOMPARE((*logs.record("auth_guest_failed"))["meta"]["reason"].get<std::string>(), std::string("AuthFailure"));
        QVERIFY(!dialog->errorBox()->message().isEmpty());
        QVERIFY(!w.c->read(currentUserProvider).user());
    }

    // The error's mark stands on the middle of the message's first line, however
    // many lines the message takes, in both languages.
    void errorMarkSitsOnTheFirstLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::newRow("en, one line") << "en" << "Cannot reach the server" << 1;
        QTest::newRow("vi, one line") << "vi" << "Không thể kết nối tới máy chủ" << 1;
        QTest::newRow("en, two lines")
            << "en" << "Cannot reach the server, please check your connection and try again in a moment" << 2;
        QTest::newRow("vi, two lines")
            << "vi" << "Không thể kết nối tới máy chủ, vui lòng kiểm tra kết nối mạng rồi thử lại sau ít phút" << 2;
    }
    // Measures the painted box instead of the labels' geometry, because a label's rectangle says
    // nothing about where its letters lie. It collects the pixel rows that hold ink for the mark
    // and for the text, cuts the text's rows into lines at the gaps, and compares the mark's
    // middle with that of the first line.
    void errorMarkSitsOnTheFirstLine() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(int, lines);
        ScreenWorld::Options o;
        o.language = language;
        ScreenWorld w(o);
        if (language == "en") w.login()->toggleLanguage();  // the sign-in page opens in Vietnamese
        w.login()->openGuest();
        auto* dialog = w.dialog<GuestLoginScreen>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->countryRow()->country());
        dialog->showError([message](bool) { return message; });
        QTest::qWait(30);
        ErrorBox* box = dialog->errorBox();
        QVERIFY(box->isVisible());
        QLabel* text = box->findChild<QLabel*>(QStringLiteral("errorText"));
        QLabel* mark = nullptr;
        // The box is expected to hold two labels. The text has a name to look it up by; the mark
        // is the other one.
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l != text) mark = l;
        QVERIFY(text && mark && mark->isVisible());
        const QImage shot = box->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // Rows of the box holding the message's or the mark's ink, by column range.
        const QColor ground = shot.pixelColor(int(box->width() * dpr) - 8, int(box->height() * dpr / 2));
        // Gives the rows, from top to bottom, with at least one pixel clearly unlike the ground.
        // Geometry is in logical pixels and the image in device pixels, so at a ratio of 2 columns
        // 10 to 19 are read from 20 to 38. The two outermost rows at top and bottom are left out
        // so that the box's edge does not count as ink.
        auto inkRows = [&](const QRect& columns) {
            QList<int> rows;
            for (int y = 2; y < shot.height() - 2; ++y)
                for (int x = int(columns.left() * dpr); x <= int(columns.right() * dpr); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // The differences of the three channels are added up. A faint, smoothed edge
                    // of a letter stays under the limit, while solid ink passes it.
                    if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                            std::abs(c.blue() - ground.blue()) > 120) {
                        rows << y;
                        break;
                    }
                }
            return rows;
        };
        const QList<int> markRows = inkRows(mark->geometry());
        QList<int> textRows = inkRows(text->geometry());
        QVERIFY(!markRows.isEmpty() && !textRows.isEmpty());
        // The first line's ink: the text's rows up to the first gap between lines.
        QList<int> first{textRows.first()};
        int bands = 1;
        for (int i = 1; i < textRows.size(); ++i) {
            // A step of more than 2 between neighbouring ink rows starts a new band. With ink in
            // rows 10 to 20 and 26 to 36 the step from 20 to 26 makes a second band, and the first
            // line keeps rows 10 to 20.
            if (textRows[i] - textRows[i - 1] > 2) ++bands;
            if (bands == 1) first << textRows[i];
        }
        QVERIFY2(bands >= lines, qPrintable(QStringLiteral("%1 lines drawn").arg(bands)));
        // The middle of the ink in logical pixels: rows 10 to 20 at a ratio of 1 give 15. Dividing
        // by the ratio keeps the tolerance of 2 the same on every screen.
        const double markMiddle = (markRows.first() + markRows.last()) / 2.0 / dpr;
        const double lineMiddle = (first.first() + first.last()) / 2.0 / dpr;
        QVERIFY2(std::abs(markMiddle - lineMiddle) <= 2.0,
                 qPrintable(QStringLiteral("mark's middle at %1, first line's at %2").arg(markMiddle).arg(lineMiddle)));
        // And the box ends its padding under the last line, not a line further.
        const double below = box->height() - (textRows.last() + 1) / dpr;
        QVERIFY2(below <= 20, qPrintable(QStringLiteral("%1 px under the last line in a box %2 high").arg(below).arg(box->height())));
    }

    void guestOfflineMakesALocalGuest() {
        ScreenWorld::Options o;
        // The server is in fact running, so the count of zero requests below shows that the form
        // went by this flag and did not try to reach it.
        o.serverLive = false;
        ScreenWorld w(o);
        LogLines logs;
        w.login()->openGuest();
        auto* dialog = w.dialog<GuestLoginScreen>();
        QTRY_VERIFY(dialog->countryRow()->country());
        // Taken before the submit, to show that a local guest sign-in starts a trace of its own.
        const QString trace = w.c->read(traceIdProvider);
        click(dialog->submitButton());
        QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
        QCOMPARE(w.server->requests().size(), 0);
        QVERIFY(w.c->read(traceIdProvider) != trace);
        const auto user = w.c->read(currentUserProvider).user();
        QVERIFY(user);
        QVERIFY(QRegularExpression("^guest_\\d{13}$").match(user->id).hasMatch());
        QCOMPARE(user->username, QString("Khách"));
        QVERIFY(user->isGuest);
        // The guest must outlast the session, so profile and credentials are both saved, under the
        // same id as the current user. No name was typed: the user is shown as "Khách", but the
        // credentials carry no display name.
        const auto profile = w.storage().loadUserProfile();
        QVERIFY(profile);
        QCOMPARE(profile->id, user->id);
        QVERIFY(profile->isGuest);
        QCOMPARE(profile->email, QString());
        QVERIFY(!profile->ratings || profile->ratings->isEmpty());
        const auto credentials = w.savedCredentials();
        QVERIFY(credentials);
        QCOMPARE(QString::fromStdString(credentials->value("firebaseUid", "")), user->id);
        QCOMPARE(credentials->value("isGuest", false), true);
        QVERIFY(!credentials->contains("displayName") || (*credentials)["displayName"].is_null());
        QVERIFY(logs.record("navigate_home"));
        QVERIFY(!w.c->read(loginConfirmedProvider));  // no token: nothing to confirm
    }

    // Walks through the dialog's steps: 0 asks for the address, 1 for the code and the new
    // password, 2 reports success. It ends by signing in with the new password, since the last
    // step alone would not prove that the server took it.
    void passwordRecovery() {
        ScreenWorld w;
        w.auth().addUser("ab@x.com", kPassword, "Ab");
        w.login()->openForgotPassword();
        auto* dialog = w.dialog<ForgotPasswordScreen>();
        QVERIFY(dialog);
        type(dialog->emailField(), "ab@x");
        click(dialog->sendButton());
        QCOMPARE(dialog->emailField()->error(), QString("Email không hợp lệ"));
        w.shot("forgot_step0_error_light_vi_1280x720.png");
        // Unlike the sign-in form, this one accepts blanks around the address. They are trimmed in
        // the request but stay in the field, as the check after the resend shows.
        type(dialog->emailField(), "  ab@x.com ");
        click(dialog->sendButton());
        QTRY_COMPARE(dialog->step(), 1);
        QVERIFY(dialog->sentInfo()->text().contains("a***@x.com"));
        QCOMPARE(QString::fromStdString(w.lastBody("/api/auth/forgot-password").value("email", "")), QString("ab@x.com"));
        const QString code = w.auth().passwordResetCode("ab@x.com");
        QCOMPARE(code.size(), 6);

        // Digits only, at most six.
        dialog->codeField()->edit()->setFocus();
        // Sent as single keys so that the field's filter runs on each: the letter is dropped, then
        // 1 to 6 fill the field and the 7 finds no room.
        QTest::keyClicks(dialog->codeField()->edit(), "12a34567");
        QCOMPARE(dialog->codeField()->text(), QString("123456"));
        dialog->codeField()->setText("12345");
        type(dialog->newPasswordField(), "newpass1");
        // The trailing blank makes the two passwords differ, so they are compared as typed. Both
        // this and the short code must be marked by the same press.
        type(dialog->confirmField(), "newpass1 ");
        click(dialog->resetButton());
        QCOMPARE(dialog->codeField()->error(), QString("Nhập đúng 6 chữ số"));
        QCOMPARE(dialog->confirmField()->error(), QString("Mật khẩu không khớp"));
        w.shot("forgot_step1_error_light_vi_1280x720.png");

        // The real code is random to this test, so the wrong one is picked to differ from it even
        // if the server happened to give "000000".
        const QString wrong = code == "000000" ? "111111" : "000000";
        dialog->codeField()->setText(wrong);
        type(dialog->confirmField(), "newpass1");
        click(dialog->resetButton());
        QTRY_VERIFY(!dialog->isLoading());
        QCOMPARE(dialog->step(), 1);
        QVERIFY(w.notices().contains("Mã xác nhận không đúng hoặc đã hết hạn."));

        // Resend goes back to the address without a request.
        const int before = w.server->requests().size();
        click(dialog->resendLink());
        QCOMPARE(dialog->step(), 0);
        QCOMPARE(dialog->emailField()->text(), QString("  ab@x.com "));
        QCOMPARE(w.server->requests().size(), before);
        click(dialog->sendButton());
        QTRY_COMPARE(dialog->step(), 1);
        // Sending again may have made a new code, so it is read afresh from the server. The
        // passwords are not typed again: those entered before the resend must still be in their
        // fields.
        dialog->codeField()->setText(w.auth().passwordResetCode("ab@x.com"));
        click(dialog->resetButton());
        QTRY_COMPARE(dialog->step(), 2);
        w.shot("forgot_step2_light_vi_1280x720.png");
        click(dialog->closeButton());
        QTRY_VERIFY(!w.dialog<ForgotPasswordScreen>());

        LoginScreen* page = w.login();
        type(page->emailField(), "ab@x.com");
        type(page->passwordField(), "newpass1");
        click(page->loginButton());
        QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
    }

    void masksInTheSentInfo() {
        ScreenWorld w;
        w.auth().addUser("abc@x.com", kPassword, "Abc");
        w.login()->openForgotPassword();
        auto* dialog = w.dialog<ForgotPasswordScreen>();
        type(dialog->emailField(), "abc@x.com");
        click(dialog->sendButton());
        QTRY_COMPARE(dialog->step(), 1);
        QVERIFY(dialog->sentInfo()->text().contains("ab***@x.com"));
    }

    void tapOutsideClosesADialogAndALateAnswerIsDropped() {
        ScreenWorld w;
        w.auth().addUser(kEmail, kPassword, "Lan");
        // Holds the answer back long enough for the dialog to be closed first.
        w.server->script("/api/auth/register", Fault::delayed(200), 1);
        w.login()->openRegister();
        auto* dialog = w.dialog<RegisterScreen>();
        QTRY_VERIFY(dialog->countryRow()->country());
        type(dialog->nameField(), "Moi");
        type(dialog->emailField(), "moi@example.com");
        type(dialog->passwordField(), "secret1");
        click(dialog->submitButton());
        // Fetched while the dialog is alive, since the click on it destroys the dialog. The point
        // (5, 5) is in the layer's corner, away from the card in the middle.
        ModalLayer* layer = dialog->layer();
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!w.dialog<RegisterScreen>());
        // Waits well past the 200 ms delay, so the answer has come by the time of the checks. A
        // closed registration must neither sign anyone in nor move the page, unlike a sign-in from
        // the login page, which holds after leaving.
        QTest::qWait(400);
        QCOMPARE(w.router()->currentLocation(), QString("/login"));
        QVERIFY(!w.c->read(currentUserProvider).user());
    }

    // The page keeps its scaled background between frames: after a resize it
    // still covers the new size the way a page built at that size does.
    void backgroundFollowsAResize() {
        ScreenWorld::Options o;
        o.size = QSize(700, 500);
        ScreenWorld w(o);
        LoginScreen* page = w.login();
        (void)page->grab();
        w.window->resize(1280, 900);
        QTRY_COMPARE(page->size(), QSize(1280, 900));
        // Never shown, only given the final size, so it has no background kept from a smaller one.
        // It serves as the measure for the resized page.
        LoginScreen fresh(*w.c);
        fresh.resize(page->size());
        const QImage resized = page->grab().toImage(), built = fresh.grab().toImage();
        // Three points near the bottom edge, at left, right and middle. They lie far below the old
        // height of 500, where a background still scaled for the old size would not reach.
        for (const QPoint at : {QPoint(4, 895), QPoint(1275, 895), QPoint(640, 895)})
            QCOMPARE(resized.pixel(at), built.pixel(at));
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        // Two sizes, two brightnesses and two languages make eight rows, named like
        // "vi_dark_1280x720".
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const bool dark : {false, true})
                for (const QString& language : {QString("vi"), QString("en")})
                    QTest::addRow("%s_%s_%dx%d", qPrintable(language), dark ? "dark" : "light", size.width(),
                                  size.height())
                        << language << dark << size;
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        // Skips before the world is built, so an ordinary run does not start a server and a window
        // for each row.
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        ScreenWorld::Options o;
        o.language = language;
        o.size = size;
        o.brightness = dark ? Brightness::dark : Brightness::light;
        o.serverLive = true;
        ScreenWorld w(o);
        const QString tag = QString("%1_%2_%3x%4").arg(dark ? "dark" : "light", language).arg(size.width()).arg(size.height());
        LoginScreen* page = w.login();
        if (language == "en") page->toggleLanguage();
        // An address without a dot after the at sign is refused on submit, so the picture shows
        // the form with its field errors and no request is sent.
        type(page->emailField(), "lan@example");
        click(page->loginButton());
        w.shot("login_" + tag + ".png");

        page->openRegister();
        auto* reg = w.dialog<RegisterScreen>();
        QTRY_VERIFY(reg->countryRow()->country());
        type(reg->emailField(), "lan@example");
        click(reg->submitButton());
        w.shot("register_" + tag + ".png");
        reg->closeDialog();
        // The next dialog opens only after this one has gone, so that two forms never share a
        // picture.
        QTRY_VERIFY(!w.dialog<RegisterScreen>());

        page->openGuest();
        auto* guest = w.dialog<GuestLoginScreen>();
        QTRY_VERIFY(guest->countryRow()->country());
        guest->showError([](bool vi) {
            return vi ? QStringLiteral("Không thể kết nối máy chủ") : QStringLiteral("Cannot reach the server");
        });
        w.shot("guest_" + tag + ".png");
        guest->pickCountry();
        auto* picker = w.window->findChild<CountryPicker*>();
        QVERIFY(picker);
        // The three searches give a picture of some matches, a picture of none, and then a list
        // whose first entry is Vietnam, found by its code in small letters. choose(0) takes that
        // first entry.
        picker->searchField()->setText(" an ");
        w.shot("picker_" + tag + ".png");
        picker->searchField()->setText("zzzz");
        w.shot("picker_empty_" + tag + ".png");
        picker->searchField()->setText("vn");
        picker->choose(0);
        QTRY_VERIFY(!w.window->findChild<CountryPicker*>());
        QCOMPARE(guest->countryRow()->country()->code, QString("VN"));
        guest->closeDialog();
        QTRY_VERIFY(!w.dialog<GuestLoginScreen>());

        page->openForgotPassword();
        auto* forgot = w.dialog<ForgotPasswordScreen>();
        click(forgot->sendButton());
        w.shot("forgot0_" + tag + ".png");
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code for the test class, which has to be compiled here because the class is declared
// in this source and not in a header.
QTEST_MAIN(SignInScreensTest)
#include "test_sign_in_screens.moc"
