// The quick settings sheet: its entries and what each one changes, and the two
// account actions against the development server.
#include "account/current_user.h"
#include "account/sign_in_forms.h"
#include "account/user_storage.h"
#include "app/home/home_screen.h"
#include "app/settings/delete_account_dialog.h"
#include "app/startup/initializer.h"
#include "board/board_chooser.h"
#include "board/board_style_settings.h"
#include "board/piece_sets.h"
#include "app/settings/quick_settings_sheet.h"
#include "app/settings/sign_out_cleanup.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/sound_settings.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "services/app_version.h"
#include "shared/coach_marks/tutorial_flags.h"
#include "services/auth_token_store.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_mode.h"
#include "telemetry/feedback/support_feedback_dialog.h"
#include "../account/auth_fixture.h"
#include "screen_check.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

using namespace pelvaro;
using namespace authtest;

namespace {

const QString kEmail = QStringLiteral("mai@example.com");
// deletionDialogForARegisteredUser types this again after a wrong password, so the account made by
// signInRegistered must keep exactly this one for the dialog to get past the password check.
const QString kPassword = QStringLiteral("secret1");

// Collects every log line written while it lives by putting its own sink in place of the current
// one and giving that back at the end. Only one may live at a time: the sink finds its list
// through a static pointer, which the destructor clears.
struct LogLines {
    LogLines() {
        // Set before the sink is installed, so that a line logged straight after the swap already
        // has a list to go to.
        sink_ = &lines;
        previous_ = setLogSink([](const QString& line) { sink_->append(line); });
    }
    ~LogLines() {
        // The old sink goes back first; with the pointer cleared before that, a line logged in
        // between would be appended through null.
        setLogSink(previous_);
        sink_ = nullptr;
    }
    // The messages logged under the sheet's name, in order.
    QStringList sheetMessages() const {
        // Cuts each matching line after the tag and keeps the first text line of the message: "x
        // [QuickSettingsSheet] abc\nmore" becomes "abc". Lines without the tag are left out, as
        // indexOf gives -1 for them.
        QStringList out;
        const QString tag = QStringLiteral("[QuickSettingsSheet] ");
        for (const QString& line : lines)
            if (const qsizetype at = line.indexOf(tag); at >= 0) out << line.mid(at + tag.size()).section('\n', 0, 0);
        return out;
    }
    // Whole lines from every logger, not only the sheet's; registeredLogoutEndsOnLogin searches
    // them for session tracking and for leaked tokens.
    QStringList lines;

private:
    // The sink's lambda captures nothing, so this is how it reaches the list of the living
    // instance.
    static inline QStringList* sink_ = nullptr;
    LogSink previous_;
};

// A fake key store whose token entries cannot be deleted.
class StuckTokensKeyStore : public testfakes::WorkingKeyStore {
public:
    void remove(const QString& key, Done done) override {
        // The refusal comes through done, before remove returns, and its text is what the failure
        // notice must end with. Keys without this prefix go on to the working store, so the rest
        // of the cleanup behaves as usual.
        if (key.startsWith("secure.auth_")) {
            done(QStringLiteral("Access denied by the key store"));
            return;
        }
        WorkingKeyStore::remove(key, std::move(done));
    }
};

// One complete little app per test: the development server and container of AuthWorld, plus a
// window that holds the router's pages and, above them, the sheet and its dialogs. Options are
// read once in the constructor; later changes go through the container, as they would in the app.
struct SheetWorld : AuthWorld {
    struct Options {
        // The text table loaded at the start, kept apart from the locale below: with no locale
        // set, this stands for the language the system gave the app.
        QString language = QStringLiteral("vi");
        std::optional<QString> locale;  // none: follow the system
        QSize size = QSize(1200, 800);
        Brightness brightness = Brightness::light;
        AppVisualStyle style = AppVisualStyle::royal;
        // Carries a build suffix on purpose, as the sheet has to show it without the part from the
        // plus sign on.
        QString version = QStringLiteral("1.2.3+45");
        QString webHost;
        // Where the sheet's links go instead of the browser.
        std::shared_ptr<QList<QUrl>> links = std::make_shared<QList<QUrl>>();
        // An option and not an override, because the AuthWorld base takes the key store before the
        // body of this constructor runs.
        std::shared_ptr<SecureStoreBackend> keys = std::make_shared<testfakes::WorkingKeyStore>();
        // The real Home under the sheet, where a player opens it from (pictures); a bare page otherwise.
        bool home = false;
    };
    std::unique_ptr<QWidget> window;
    // Turns null by itself when the sheet is deleted, so tests wait for the sheet's end with
    // QTRY_VERIFY(!w.sheet).
    QPointer<QuickSettingsSheet> sheet;

    SheetWorld() : SheetWorld(Options()) {}
    // The order matters: the overrides are handed over in start(), then language, brightness and
    // style are set, and only then are the window and its pages built, so they come up in the
    // asked look from their first paint.
    explicit SheetWorld(Options o) : AuthWorld(o.keys) {
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server->httpUrl();
        settings->wsUrl = server->wsUrl();
        settings->webHostUrl = o.webHost;
        // Copied out of the options because the override lambdas outlive this by-value parameter.
        // The links are a shared pointer, so a test reads in its own Options what the sheet opened
        // here.
        const QString version = o.version;
        const auto links = o.links;
        std::vector<Override> overrides;
        overrides.push_back(popupTimingProvider.overrideWithValue(PopupTiming{0, 1}));
        overrides.push_back(deploymentSettingsProvider.overrideWithValue(settings));
        // Reports success to the caller and only notes the address, so no browser starts during a
        // test.
        overrides.push_back(externalLinkOpenerProvider.overrideWithValue(std::make_shared<ExternalLinkOpener>([links](const QUrl& u) {
            links->append(u);
            return true;
        })));
        overrides.push_back(appVersionProvider.overrideWith(
            [version](Ref&) { return QtFuture::makeReadyFuture(PackageInfo{version, "45"}); }));
        // Started up on Home already: nothing sends the player off it.
        if (o.home)
            overrides.push_back(initializerProvider.overrideWith(
                [](Ref&) { return QtFuture::makeReadyFuture(InitResult{QStringLiteral("/"), false}); }));
        start(std::move(overrides));
        // Set before the handler below is connected. That handler loads English when there is no
        // locale, so a change signalled after it would replace a Vietnamese table asked for in the
        // options.
        c->read(localeProvider)->setLocale(o.locale);
        c->set(appLocalizationsProvider, &AppLocalizations::load(o.language));
        // What the app root does: the table follows the chosen locale.
        QObject::connect(c->read(localeProvider).get(), &LocaleNotifier::changed, c.get(), [cc = c.get()] {
            // A locale that is unset while the test runs gives the English table, whatever
            // language the options began with. The container is also the connection's context, so
            // the handler goes with it.
            const auto l = cc->read(localeProvider)->locale();
            cc->set(appLocalizationsProvider, &AppLocalizations::load(l.value_or("en")));
        });
        // Must come before AppTheme::apply, which is given the controller's colours as they are at
        // that moment.
        c->read(themeControllerProvider)->setBrightness(o.brightness);
        c->set(visualStyleProvider, o.style);
        AppFonts::load();
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        // One per process, so two worlds must not overlap; the destructor takes it back.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router()->navigator());
        if (o.home) {
            // Its tour seen long ago: nothing covers the page but the sheet.
            c->read(tutorialFlagsProvider)->markHomeTutorialShown();
            router()->setBuilder("/", [this](const NavigationState&) -> QWidget* { return new HomeScreen(*c, router()); });
        } else {
            router()->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        }
        // A bare label is enough: the logout tests look at the route, not at the login page
        // itself.
        router()->setBuilder("/login", [](const NavigationState&) -> QWidget* { return new QLabel("login"); });
        // Size and scale are both set before the page is shown and routed to, so the first layout
        // already uses the final measures.
        window->resize(o.size);
        c->set(screenScaleProvider, ScreenScale::forWindow(o.size));  // what the root does on resize
        window->show();
        router()->go("/");
        QTRY_COMPARE(router()->currentLocation(), QString("/"));
    }
    ~SheetWorld() {
        // The window goes first, with the pages and sheets in it, while the container they read
        // from is still alive in the base class and still the default one.
        window.reset();
        setDefaultContainer(nullptr);
    }
    AppRouter* router() { return c->read(routerProvider).get(); }

    // Shows the sheet and waits until it exists. When a test opens a second one, the first has to
    // be gone already, or findChild could return the old sheet.
    void open(bool backToHome = false, std::function<void()> onBack = {}) {
        showQuickSettingsSheet(*c, window.get(), backToHome, std::move(onBack));
        // The single equals sign is meant: each try looks the sheet up anew and stores it, until
        // one is found.
        QTRY_VERIFY(sheet = window->findChild<QuickSettingsSheet*>());
        QTest::qWait(20);
    }
    // Climbs from the parent of the widget to the nearest modal layer, and gives null when the
    // widget stands in none. The result is valid only as long as the layer lives, so ask again
    // after closing.
    ModalLayer* layerOf(const QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* l = qobject_cast<ModalLayer*>(p)) return l;
        return nullptr;
    }
    AppPopup* popup() {
        // Null when no popup is open, which is why callers poll it with QTRY_VERIFY. A popup whose
        // layer is already closing is passed over, so an answered question is not taken for the
        // next one; among several open ones the last found wins.
        AppPopup* found = nullptr;
        for (AppPopup* p : window->findChildren<AppPopup*>())
            if (auto* l = layerOf(p); l && !l->isClosing()) found = p;
        return found;
    }
    // Picks the button by the result it stands for, not by its text, so the same call works in
    // both languages.
    void press(AppPopup* p, PopupResult result) {
        for (auto* b : p->buttonViews())
            if (b->button().result == result) return b->click();
        QFAIL("no such button");
    }
    // Registers the account on the development server, signs in over the network and then sets the
    // current user, as the sheet tells guests and registered players apart by it. The tokens are
    // returned so that a test can search the log for them.
    TokenPair signInRegistered() {
        auth().addUser(kEmail, kPassword, "Mai");
        const auto r = login(kEmail, kPassword);
        // qFatal and not QVERIFY, because the QTest macros return without a value and cannot stand
        // in a function that returns one.
        if (!r || !r->isOk()) qFatal("sign-in failed");
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
        return r->value().tokens;
    }
    void signInGuest() {
        const auto r = guestLogin();
        QVERIFY(r && r->isOk());
        // The sign-in call alone does not fill this provider here; without the user set, the sheet
        // would not know it has a guest before it.
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
    }
    std::vector<AppNotice> notices() {
        const auto& n = c->read(noticeListProvider)->notices();
        // A copy, so a notice taken from it does not depend on the list the provider keeps
        // changing.
        return {n.begin(), n.end()};
    }
};

}  // namespace

// Nearly every case builds its own SheetWorld, so no setting, token or notice carries over to the
// next one. Cases with a _data partner run once for each of its rows.
class QuickSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first case, so the variable is in place before any world can start up
    // its sounds.
    void initTestCase() { qputenv("PELVARO_AUDIO_OUTPUT", "null"); }

    void sheetWidthFollowsTheWindow_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("expected");
        // The two rows do not scale alike: 600 gives 540, nine tenths of the window, while 1200
        // gives 800, only two thirds of it.
        QTest::newRow("wide") << 1200 << 800;
        QTest::newRow("narrow") << 600 << 540;
    }
    void sheetWidthFollowsTheWindow() {
        QFETCH(int, window);
        QFETCH(int, expected);
        SheetWorld::Options o;
        o.size = QSize(window, 800);
        SheetWorld w(o);
        w.open();
        QTRY_COMPARE(w.layerOf(w.sheet)->contentRect().width(), expected);
        // The laid-out sheet and the plain function must agree, so a change to one of them alone
        // shows up here.
        QCOMPARE(quickSettingsSheetMaxWidth(window), expected);
    }

    // The whole list shows without scrolling, Logout too, clear of the window's foot, in a short window as in a tall one;
    // a tall window's rows are no taller than a wide one's (their texts are no larger).
    void everyEntryInSight_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void everyEntryInSight() {
        QFETCH(QSize, size);
        constexpr int tallestRow = 80;  // a subtitled row in a 1280 x 720 window
        SheetWorld::Options o;
        o.size = size;
        SheetWorld w(o);
        w.open();
        QWidget* logout = w.sheet->entry("logout");
        // Arrived, standing clear of the window's foot.
        QTRY_COMPARE(w.layerOf(w.sheet)->contentRect().bottom(), w.window->height() - 1 - 16);
        // Delivers the waiting layout requests now, so the positions read below are final ones and
        // not those from before the last layout pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The last row is the one a short window would push out first; the other two also show
        // that nothing above it grew or moved out of place.
        for (const char* name : {"language", "deleteAccount", "logout"}) {
            QWidget* e = w.sheet->entry(name);
            // An entry's own position is relative to its parent, so it is carried over to the
            // window before the two are compared.
            const QRect inWindow(e->mapTo(w.window.get(), QPoint(0, 0)), e->size());
            // The lowest 16 pixel rows must stay free. In a window 720 high the rows are 0 to 719,
            // so an entry may reach down to row 703.
            QVERIFY2(w.window->rect().adjusted(0, 0, 0, -16).contains(inWindow),
                     qPrintable(QString("%1 at %2..%3 in a window %4 high")
                                    .arg(name)
                                    .arg(inWindow.top())
                                    .arg(inWindow.bottom())
                                    .arg(w.window->height())));
            QVERIFY2(e->height() <= tallestRow, qPrintable(QString("%1 is %2 px high").arg(name).arg(e->height())));
        }
        // Position and height can be right for a hidden widget too, so being visible is asked for
        // separately.
        QVERIFY(logout->isVisible());
    }

    // The title and the close control stand in the middle of the header band
    // (the handle keeps to its top), not under the handle; also once the
    // window changed shape under the open sheet.
    void titleInTheMiddleOfItsBand_data() { everyEntryInSight_data(); }
    void titleInTheMiddleOfItsBand() {
        QFETCH(QSize, size);
        SheetWorld::Options o;
        o.size = size;
        SheetWorld w(o);
        w.open();
        auto* title = w.sheet->findChild<QLabel*>("quickSettingsTitle");
        QWidget* close = w.sheet->findChild<QWidget*>("quickSettingsClose");
        // The title's parent serves as the measure for both parts. Their y() is relative to their
        // own parent, so the comparison holds only while the close control sits in this same band.
        QWidget* band = title->parentWidget();
        // Each row of data ends in the opposite shape: the one that starts at 1280x720 goes on to
        // 900x1600, and the tall one to 1280x720.
        const QSize other = size.width() > size.height() ? QSize(900, 1600) : QSize(1280, 720);
        for (const QSize now : {size, other}) {
            w.window->resize(now);
            // There is no app root in this world to follow a resize, so the scale has to be set by
            // hand along with the size.
            w.c->set(screenScaleProvider, ScreenScale::forWindow(now));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int middle = band->height() / 2;
            // The cast gives both elements one type, which the braced list needs.
            for (QWidget* part : {static_cast<QWidget*>(title), close}) {
                // Halving drops the odd pixel, hence the tolerance of 1 below. In a band 61 high
                // the middle is 30; a part 40 high at y 11 has its middle at 31 and still passes.
                const int partMiddle = part->y() + part->height() / 2;
                QVERIFY2(std::abs(partMiddle - middle) <= 1 && part->height() <= band->height(),
                         qPrintable(QString("%1x%2: %3 %4 px high, its middle at %5 in a band %6 high")
                                        .arg(now.width()).arg(now.height()).arg(part->objectName()).arg(part->height())
                                        .arg(partMiddle).arg(band->height())));
            }
            // A label taller than its line would hide a low text.
            QVERIFY(title->height() <= QFontMetrics(title->font()).height() + 2);
        }
    }

    // The sheet is modal: it dims the page behind it with the modal sheets' one
    // scrim, not a 5 % wash that left the page reading as part of the sheet.
    void dimsThePageAsTheOtherSheets() {
        SheetWorld w;
        w.open();
        ModalLayer* layer = w.layerOf(w.sheet);
        QVERIFY(layer);
        // Compared with the shared function and not with a colour written here, so the sheet has
        // to follow when the common scrim changes.
        QCOMPARE(layer->options().barrier, modalBarrier());
    }

    void entriesFromTheHomeAndFromAGame() {
        SheetWorld w;
        w.open();
        // entry() gives null for an entry the sheet does not have, and firstDivider() does the
        // same, so both can be asked without knowing how the sheet was opened.
        QVERIFY(!w.sheet->entry("backToHome"));
        QVERIFY(!w.sheet->firstDivider());
        QCOMPARE(w.sheet->entry("boardAndPieces")->title(), QString("Bàn cờ & quân cờ"));
        w.layerOf(w.sheet)->close();
        // The first sheet must really be deleted, not just closing, before open() searches the
        // window again.
        QTRY_VERIFY(!w.sheet);

        bool left = false;
        w.open(true, [&] { left = true; });
        QVERIFY(w.sheet->firstDivider());
        QCOMPARE(w.sheet->entry("backToHome")->title(), QString("Về trang chủ"));
        w.sheet->entry("backToHome")->click();
        // Read without waiting: the callback has to run within the click, before the sheet has
        // finished closing.
        QVERIFY(left);
        QTRY_VERIFY(!w.sheet);
        QCOMPARE(w.router()->currentLocation(), QString("/"));
    }

    void languageFollowsTheSystemThenVietnamese() {
        SheetWorld::Options o;
        o.language = "en";
        SheetWorld w(o);
        w.open();
        QCOMPARE(w.sheet->entry("language")->subtitle(), QString("English"));
        QCOMPARE(w.sheet->titleLabel()->text(), QString("Quick Settings"));
        QCOMPARE(w.sheet->entry("boardAndPieces")->title(), QString("Board & Pieces"));
        w.sheet->entry("language")->click();
        LanguagePickerDialog* picker = nullptr;
        // The picker is looked for under the window, as it stands in a layer of its own and not
        // inside the sheet.
        QTRY_VERIFY(picker = w.window->findChild<LanguagePickerDialog*>());
        QCOMPARE(picker->selected(), QString("en"));  // following the system: the language it speaks
        // The card holds its title and rows with even margins, the title as tall as its line.
        auto* heading = picker->findChild<QLabel*>();
        const QRect lastRow = picker->findChild<QRadioButton*>("languageVietnamese")->geometry();
        // Compares the space above the heading with the space below the last row. bottom() is the
        // last row inside the rectangle, so in a picker 300 high a row ending at 279 leaves 300 -
        // 1 - 279 = 20.
        QVERIFY2(qAbs(heading->y() - (picker->height() - 1 - lastRow.bottom())) <= 2,
                 qPrintable(QString("title at %1, last row ends %2 above the bottom")
                                .arg(heading->y()).arg(picker->height() - 1 - lastRow.bottom())));
        QVERIFY(heading->height() <= heading->sizeHint().height() + 2);
        // The choice closes and deletes the dialog, so the raw pointer must not be used after the
        // click; this one tells when it has gone.
        QPointer<LanguagePickerDialog> alive(picker);
        picker->findChild<QRadioButton*>("languageVietnamese")->click();
        QTRY_VERIFY(!alive);
        // Choosing a language closes the picker only. The sheet beneath stays and must word itself
        // anew in place, and the choice must have reached the store.
        QVERIFY(w.sheet && w.sheet->isStillShown());
        QCOMPARE(w.sheet->titleLabel()->text(), QString("Cài đặt nhanh"));
        QCOMPARE(w.sheet->entry("language")->subtitle(), QString("Tiếng Việt"));
        QCOMPARE(w.store->getString("settings.locale"), std::optional<QString>("vi"));
    }

    // The row names the language the picker ticks, in the language the app speaks.
    void languageRowNamesThePickersChoice_data() {
        QTest::addColumn<QString>("locale");  // empty: follow the system
        QTest::addColumn<QString>("speaks");
        QTest::addColumn<QString>("row");
        QTest::newRow("system speaking Vietnamese") << "" << "vi" << "Tiếng Việt";
        QTest::newRow("system speaking English") << "" << "en" << "English";
        QTest::newRow("chosen Vietnamese") << "vi" << "vi" << "Tiếng Việt";
        // The old code stays in the locale setting as it is, yet row and picker both have to treat
        // it as Vietnamese.
        QTest::newRow("the deprecated code") << "vn" << "vi" << "Tiếng Việt";
        QTest::newRow("chosen English") << "en" << "en" << "English";
    }
    void languageRowNamesThePickersChoice() {
        QFETCH(QString, locale);
        QFETCH(QString, speaks);
        QFETCH(QString, row);
        SheetWorld::Options o;
        o.language = speaks;
        // An empty cell leaves the option unset, which is different from setting an empty locale.
        if (!locale.isEmpty()) o.locale = locale;
        SheetWorld w(o);
        w.open();
        QCOMPARE(w.sheet->entry("language")->subtitle(), row);
        w.sheet->entry("language")->click();
        LanguagePickerDialog* picker = nullptr;
        QTRY_VERIFY(picker = w.window->findChild<LanguagePickerDialog*>());
        QCOMPARE(picker->selected(), speaks);
        // A switch made while the picker shows moves its tick and the row alike.
        const QString other = speaks == "vi" ? "en" : "vi";
        // This also runs the handler connected in SheetWorld, which loads the other text table.
        // Row and picker are compared straight after, so both must update within this call.
        w.c->read(localeProvider)->setLocale(other);
        QCOMPARE(picker->selected(), other);
        QCOMPARE(w.sheet->entry("language")->subtitle(), other == "vi" ? QString("Tiếng Việt") : QString("English"));
    }

    // The language dialog has its own fill by theme, whatever look the sheet
    // it is opened from has, and changes it with the theme while it shows.
    void languageDialogFillFollowsTheTheme() {
        SheetWorld::Options o;
        // A look other than the fixture's usual royal one, to show that the dialog's colours do
        // not come from the sheet's style.
        o.style = AppVisualStyle::classic;
        SheetWorld w(o);
        w.open();
        w.sheet->entry("language")->click();
        LanguagePickerDialog* picker = nullptr;
        QTRY_VERIFY(picker = w.window->findChild<LanguagePickerDialog*>());
        const auto fillShown = [picker] {
            // Reads a painted pixel, half way across and 6 above the bottom edge, where the margin
            // below the last row shows the bare fill and no text. Each call paints the dialog
            // anew, so it sees a theme change.
            return QColor(picker->grab().toImage().pixel(picker->width() / 2, picker->height() - 6)).name();
        };
        // Heading ink first, then row ink. The light theme has the same colour for both and the
        // dark one has two, so they are checked as a pair.
        const auto inks = [picker] {
            return picker->findChild<QLabel*>()->palette().color(QPalette::WindowText).name() + ' ' +
                   picker->findChild<QRadioButton*>("languageEnglish")->palette().color(QPalette::WindowText).name();
        };
        // The sheets' ground and inks, as the sheet it is opened from.
        QCOMPARE(fillShown(), QString("#fff8ec"));
        QCOMPARE(inks(), QString("#3a2214 #3a2214"));
        w.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
        // Waited for, as the repaint may follow the theme change a little later; the inks are read
        // only once the new fill is there.
        QTRY_COMPARE(fillShown(), QString("#3a2518"));
        QCOMPARE(inks(), QString("#f5f0e8 #f5e6c8"));
    }

    // The theme is switched by mouse from the sheet, and the choice is the stored theme mode.
    void themeEntrySwitchesTheLook() {
        SheetWorld w;
        ThemeController* theme = w.c->read(themeControllerProvider).get();
        // Ties the stored mode to the controller, which SheetWorld does not do. The system's
        // brightness is fixed to light, so "system" means the same on every machine. Declared
        // after the world, it is gone before the container it points into.
        ThemeModeBinding binding(w.c->read(themeModeProvider).get(), theme, [](auto done) { done(Brightness::light); });
        w.open();
        SheetEntry* entry = w.sheet->entry("theme");
        QCOMPARE(entry->subtitle(), QString("Theo hệ thống"));
        // The start is "system" and light. The clicks then go to dark, back to system and to dark
        // again, so on a light system the entry switches between two modes and never stores a
        // separate "light".
        const struct {
            const char* stored;
            const char* subtitle;
            Brightness shown;
        } steps[] = {{"dark", "Tối", Brightness::dark}, {"system", "Theo hệ thống", Brightness::light},
                     {"dark", "Tối", Brightness::dark}};
        for (const auto& step : steps) {
            // Real press and release events at the middle of the row, so anything covering the
            // entry's own mouse handling would be noticed, which click() would pass by.
            QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
            QTRY_COMPARE(theme->brightness(), step.shown);
            QCOMPARE(w.store->getString("settings.theme_mode"), std::optional<QString>(step.stored));
            QCOMPARE(entry->subtitle(), QString::fromUtf8(step.subtitle));
        }
        QVERIFY(w.sheet->isStillShown());
    }

    void soundTwiceReturnsToTheFirstState() {
        SheetWorld w;
        w.open();
        QCOMPARE(w.sheet->entry("sound")->subtitle(), QString("Bật"));
        w.sheet->entry("sound")->click();
        QCOMPARE(w.sheet->entry("sound")->subtitle(), QString("Tắt"));
        // The flag is stored as text, so the comparison is with "false" and not with a boolean.
        QCOMPARE(w.store->getString("settings.sound_enabled"), std::optional<QString>("false"));
        w.sheet->entry("sound")->click();
        QCOMPARE(w.sheet->entry("sound")->subtitle(), QString("Bật"));
        QCOMPARE(w.store->getString("settings.sound_enabled"), std::optional<QString>("true"));
        QVERIFY(w.sheet->isStillShown());
    }

    void boardEntryNamesTheChosenLook() {
        SheetWorld::Options o;
        o.language = "en";
        SheetWorld w(o);
        w.open();
        // The expected text is built from the settings' own ids as "board / pieces", so the case
        // holds whatever look is the default.
        const BoardStyleSettings s = w.c->read(boardStyleSettingsProvider)->state();
        QCOMPARE(w.sheet->entry("boardAndPieces")->subtitle(),
                 XiangqiBoardSkinV3::byId(s.boardSkinId).displayName("en") + " / " +
                     XiangqiPieceSetV3::byId(s.pieceSetId).displayName("en"));
        w.sheet->entry("boardAndPieces")->click();
        // The sheet has to be gone and the chooser still there, so the chooser must hang from the
        // window and not from the sheet that opened it.
        QTRY_VERIFY(!w.sheet);
        QTRY_VERIFY(w.window->findChild<BoardAndPiecesPicker*>());
    }

    void supportEntryClosesTheSheetAndOpensTheSupportDialog() {
        SheetWorld w;
        w.open();
        w.sheet->entry("support")->click();
        QTRY_VERIFY(!w.sheet);
        QTRY_VERIFY(w.window->findChild<SupportFeedbackDialog*>());
    }

    void versionLine_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("vietnamese");
        QTest::addColumn<QString>("line");
        // Everything from the first plus sign on is dropped, so "1.0+a+b" leaves "1.0". An empty
        // version gives an empty line and not the label with nothing after it.
        QTest::newRow("build suffix") << "1.2.3+45" << false << "Version: 1.2.3";
        QTest::newRow("no suffix") << "2.0.0" << true << "Phiên bản: 2.0.0";
        QTest::newRow("two plus signs") << "1.0+a+b" << false << "Version: 1.0";
        QTest::newRow("empty") << "" << false << "";
    }
    void versionLine() {
        QFETCH(QString, version);
        QFETCH(bool, vietnamese);
        QFETCH(QString, line);
        QCOMPARE(quickSettingsVersionLine(version, vietnamese), line);
    }
    void versionLineInTheSheet() {
        SheetWorld::Options o;
        o.language = "en";
        SheetWorld w(o);
        w.open();
        // Polled, because the version reaches the sheet through a future and the label may be
        // filled after the sheet is shown.
        QTRY_COMPARE(w.sheet->versionLabel()->text(), QString("Version: 1.2.3"));
    }

    void royalTitleHasItsShadow_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("shadow");
        QTest::newRow("royal") << int(AppVisualStyle::royal) << true;
        QTest::newRow("jade") << int(AppVisualStyle::jade) << false;
        QTest::newRow("classic") << int(AppVisualStyle::classic) << false;
    }
    void royalTitleHasItsShadow() {
        QFETCH(int, style);
        QFETCH(bool, shadow);
        SheetWorld::Options o;
        o.style = AppVisualStyle(style);
        SheetWorld w(o);
        w.open();
        // The cast gives null both for no effect at all and for an effect of another kind, so
        // either counts as having no shadow.
        QCOMPARE(qobject_cast<QGraphicsDropShadowEffect*>(w.sheet->titleLabel()->graphicsEffect()) != nullptr, shadow);
    }

    void externalLinksOnlyOverTheWeb_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://pelvaro.app/privacy" << true;
        QTest::newRow("http") << "http://pelvaro.app/rules" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "pelvaro://home" << false;
        QTest::newRow("no host") << "https:///privacy" << false;
        QTest::newRow("empty") << "" << false;
    }
    void externalLinksOnlyOverTheWeb() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> seen;
        ProviderContainer c({externalLinkOpenerProvider.overrideWithValue(
            std::make_shared<ExternalLinkOpener>([&](const QUrl& u) {
                seen << u;
                return true;
            }))});
        QCOMPARE(openExternalLink(c, url), opened);
        // The return value alone would not show that a refused address never reached the opener,
        // so the calls are counted too.
        QCOMPARE(seen.size(), opened ? 1 : 0);
    }
    void privacyAndRulesOpenTheWebHost() {
        {
            // Each world has its own block, so the first one is gone before the second sets itself
            // as the default container.
            SheetWorld::Options o;
            // Ends in a slash on purpose: the addresses expected below have one slash before
            // "privacy" and "rules", not two.
            o.webHost = "https://pelvaro.app/";
            SheetWorld w(o);
            w.open();
            w.sheet->entry("privacy")->click();
            w.sheet->entry("rules")->click();
            QCOMPARE(*o.links, (QList<QUrl>{QUrl("https://pelvaro.app/privacy"), QUrl("https://pelvaro.app/rules")}));
            QVERIFY(w.sheet->isStillShown());
        }
        {
            SheetWorld::Options o;  // no web host
            SheetWorld w(o);
            w.open();
            // Without a host there is nothing to build an address from, so the click must open
            // nothing instead of a half-made link.
            w.sheet->entry("privacy")->click();
            QVERIFY(o.links->isEmpty());
        }
    }

    // --- logout ---

    void guestWhoDeclinesStaysSignedIn() {
        SheetWorld w;
        w.signInGuest();
        w.open();
        LogLines log;
        // Opening the sheet and signing in already made requests; cleared here, the list speaks
        // only of what the logout does.
        w.server->clearRequestLog();
        w.sheet->entry("logout")->click();
        AppPopup* p = nullptr;
        QTRY_VERIFY(p = w.popup());
        QCOMPARE(p->config().type, PopupType::warning);
        QCOMPARE(p->config().style, PopupStyle::center);
        // The popup shows its title in capitals, so the expected text is raised the same way.
        QCOMPARE(p->titleText(), QString("Đăng xuất tài khoản Khách").toUpper());
        w.press(p, PopupResult::no);
        // That something does not happen cannot be polled for, so a request sent by mistake gets
        // 100 ms to arrive before the log is read.
        QTest::qWait(100);
        QVERIFY(w.server->requests().isEmpty());
        // The whole list is compared: after the opening message, a declined logout must log
        // nothing more under the sheet's name.
        QCOMPARE(log.sheetMessages(), QStringList{"🚀 _confirmAndLogout bắt đầu"});
        QVERIFY(w.secure(AuthTokenStore::kAccessKey).has_value());
        QVERIFY(w.sheet && w.sheet->isStillShown());
    }

    void registeredLogoutEndsOnLogin_data() {
        QTest::addColumn<QString>("server");
        QTest::newRow("server up") << "up";
        QTest::newRow("server stopped") << "stopped";
    }
    void registeredLogoutEndsOnLogin() {
        QFETCH(QString, server);
        SheetWorld w;
        const TokenPair tokens = w.signInRegistered();
        // Left over from an earlier guest, to show that the logout removes this flag along with
        // the account's own data.
        w.store->setString("shown_guest_rename_reminder", "true");
        w.open();
        // Stopped only now, because signing in needed the server. The pointer is null from here
        // on, which is what the request checks further down ask about.
        if (server == "stopped") w.server.reset();
        else w.server->clearRequestLog();
        LogLines log;
        w.sheet->entry("logout")->click();
        AppPopup* p = nullptr;
        QTRY_VERIFY(p = w.popup());
        // A registered player is asked in a popup at the bottom, a guest in one at the centre with
        // another title.
        QCOMPARE(p->config().style, PopupStyle::bottom);
        QCOMPARE(p->titleText(), QString("Xác nhận đăng xuất").toUpper());
        w.press(p, PopupResult::yes);
        // The wait is long because with the server stopped the logout's requests have to fail
        // before the local part can end.
        QTRY_COMPARE_WITH_TIMEOUT(w.router()->currentLocation(), QString("/login"), 20000);
        QTRY_VERIFY(!w.sheet);
        if (w.server) {
            QCOMPARE(w.server->requestsTo("/api/users/fcm-token").size(), 1);
            QCOMPARE(w.server->requestsTo("/api/users/fcm-token").first().method, QString("DELETE"));
            QCOMPARE(w.server->requestsTo("/api/auth/logout").size(), 1);
        }
        // These hold in both rows: the keys, the stored credentials and the profile must go even
        // when the server never hears of the logout.
        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));
        QVERIFY(!w.secure(AuthTokenStore::kRefreshKey));
        QVERIFY(!w.secure(UserStorage::kCredentialsKey));
        QVERIFY(!w.store->contains(UserStorage::kProfileKey));
        QVERIFY(!w.store->contains("shown_guest_rename_reminder"));
        const QStringList messages = log.sheetMessages();
        QVERIFY(messages.contains("🔍 Remaining accessToken: none"));
        QVERIFY(messages.contains("🔍 Remaining refreshToken: none"));
        QVERIFY(messages.contains("🧭 Navigating to /login"));
        // Logging out stops session tracking.
        QVERIFY(log.lines.filter("[INFO][FirebaseSessionTracking] [SessionTracking] Session tracking stopped").size() >= 1);
        for (const QString& line : log.lines)  // the token lines tell presence only
            QVERIFY2(!line.contains(tokens.accessToken) && !line.contains(tokens.refreshToken), qPrintable(line));
    }

    void sheetClosedDuringASlowLogoutStillEndsOnLogin() {
        SheetWorld w;
        w.signInRegistered();
        // Holds back the answer to one request for 5 s, which keeps the logout busy long enough to
        // close the sheet in the middle of it.
        w.server->script("/api/users/fcm-token", Fault::delayed(5000), 1);
        w.open();
        w.sheet->entry("logout")->click();
        AppPopup* p = nullptr;
        QTRY_VERIFY(p = w.popup());
        w.press(p, PopupResult::yes);
        // Lets the popup close and the logout reach its slow request, so the tap below falls on
        // the sheet's own layer.
        QTest::qWait(200);
        ModalLayer* layer = w.layerOf(w.sheet);
        QVERIFY(layer);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));  // a tap outside the sheet
        QTRY_VERIFY(!w.sheet);
        // Still on Home, so the logout was not finished when the sheet went. What follows can
        // therefore not rely on the sheet being alive.
        QCOMPARE(w.router()->currentLocation(), QString("/"));
        QTRY_COMPARE_WITH_TIMEOUT(w.router()->currentLocation(), QString("/login"), 20000);
        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));
    }

    void aKeyStoreThatCannotClearLeavesTheSheetOpen() {
        SheetWorld::Options o;
        o.language = "en";
        // Saving works as usual in this store, so the sign-in succeeds and only the later removal
        // of the tokens is refused.
        o.keys = std::make_shared<StuckTokensKeyStore>();
        SheetWorld w(o);
        w.signInRegistered();
        w.open();
        w.sheet->entry("logout")->click();
        AppPopup* p = nullptr;
        QTRY_VERIFY(p = w.popup());
        w.press(p, PopupResult::yes);
        QTRY_VERIFY_WITH_TIMEOUT(!w.notices().empty(), 20000);
        const AppNotice n = w.notices().back();
        // The key store's own words are part of the notice, and messageKey holds the finished
        // sentence here.
        QCOMPARE(n.messageKey, QString("Logout failed: Access denied by the key store"));
        QCOMPARE(n.fill, QColor(0xC62828));
        QVERIFY(w.sheet && w.sheet->isStillShown());
        // Gives a wrongly started navigation time to show itself before the route is read.
        QTest::qWait(100);
        QCOMPARE(w.router()->currentLocation(), QString("/"));
    }

    void cleanupResetsTheRegisteredEntries() {
        SheetWorld w;
        static const StateProvider<int> perUser{"perUser", [](Ref&) { return 0; }};
        w.c->read(signOutResetsProvider)->add(perUser);
        // Any value but the 0 the provider starts with would do; the cleanup has to bring it back
        // to that first value.
        w.c->set(perUser, 7);
        bool done = false;
        runSignOutCleanup(*w.c, [&] { done = true; });
        // The callback writes to a local variable, so the case must not end before it has run.
        QTRY_VERIFY(done);
        QCOMPARE(w.c->read(perUser), 0);
    }

    // --- account deletion ---

    void deletionDialogForARegisteredUser() {
        SheetWorld::Options o;
        // The real Home page is built only when pictures are wanted; the checks themselves do not
        // need it.
        o.home = testsupport::screenshotsAsked();
        SheetWorld w(o);
        w.signInRegistered();
        w.open();
        w.sheet->entry("deleteAccount")->click();
        DeleteAccountDialog* d = nullptr;
        QTRY_VERIFY(d = w.window->findChild<DeleteAccountDialog*>());
        w.server->clearRequestLog();

        // An empty password is caught in the dialog itself: the field shows its error at once and
        // no request goes out in the 50 ms that follow.
        d->deleteButton()->click();
        QCOMPARE(d->fieldError()->text(), QString("Bắt buộc"));
        QTest::qWait(50);
        QVERIFY(w.server->requests().isEmpty());

        d->password()->setText("wrong-one");
        d->deleteButton()->click();
        // Checked before the event loop runs again, so the click itself must lock both buttons;
        // otherwise a second click could start the deletion twice.
        QVERIFY(!d->deleteButton()->isEnabled() && !d->cancelButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!d->isLoading(), 10000);
        QCOMPARE(d->errorLabel()->text(), QString("Email hoặc mật khẩu không đúng"));
        QVERIFY(d->deleteButton()->isEnabled() && d->cancelButton()->isEnabled());
        // A language switch while the failure shows words it anew, both ways.
        w.c->read(localeProvider)->setLocale(QString("en"));
        // Relabelled without another request, so the dialog has to keep the reason of the failure
        // and not just its text.
        QCOMPARE(d->errorLabel()->text(), QString("Incorrect email or password"));
        w.c->read(localeProvider)->setLocale(QString("vi"));
        QCOMPARE(d->errorLabel()->text(), QString("Email hoặc mật khẩu không đúng"));

        // The right password gets past the credentials error and on to the answer that deletion is
        // not supported. The dialog, the token and the route must then all be as before.
        d->password()->setText(kPassword);
        d->deleteButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!d->isLoading(), 10000);
        QCOMPARE(d->errorLabel()->text(), QString("Xóa tài khoản chưa được hỗ trợ trong phiên bản này"));
        w.c->read(localeProvider)->setLocale(QString("en"));
        QCOMPARE(d->errorLabel()->text(), QString("Deleting an account is not supported in this version yet"));
        // Back to Vietnamese, since the picture saved at the end is named for that language.
        w.c->read(localeProvider)->setLocale(QString("vi"));
        QVERIFY(w.window->findChild<DeleteAccountDialog*>());
        QVERIFY(w.secure(AuthTokenStore::kAccessKey).has_value());
        QCOMPARE(w.router()->currentLocation(), QString("/"));
        testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "delete_account_dialog_vi_light.png");
    }

    void guestDeletionEndsInTheRedSnackBar() {
        SheetWorld::Options o;
        // The notice's red depends on the theme: this dark one expects 0x5C0F10, where the failed
        // logout in the light theme expects 0xC62828.
        o.brightness = Brightness::dark;
        SheetWorld w(o);
        w.signInGuest();
        w.open();
        w.sheet->entry("deleteAccount")->click();
        AppPopup* p = nullptr;
        // A guest has no password to type, so a plain question stands in place of the deletion
        // dialog.
        QTRY_VERIFY(p = w.popup());
        QCOMPARE(p->config().type, PopupType::warning);
        w.press(p, PopupResult::yes);
        QTRY_VERIFY_WITH_TIMEOUT(!w.notices().empty(), 10000);
        // The notice joins the general failure text and the reason with a colon, both in the
        // language the app speaks.
        QCOMPARE(w.notices().back().messageKey,
                 QString("Xóa tài khoản thất bại: Xóa tài khoản chưa được hỗ trợ trong phiên bản này"));
        QCOMPARE(w.notices().back().fill, QColor(0x5C0F10));
        QVERIFY(w.sheet && w.sheet->isStillShown());
    }

    // --- pictures ---

    void screenshots_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QString>("language");
        // Three styles, two brightnesses and two languages make 12 rows.
        for (int s : {int(AppVisualStyle::royal), int(AppVisualStyle::jade), int(AppVisualStyle::classic)})
            for (int b : {int(Brightness::light), int(Brightness::dark)})
                for (const char* l : {"vi", "en"})
                    QTest::newRow(qPrintable(QString("%1_%2_%3").arg(s).arg(b).arg(l))) << s << b << QString(l);
    }
    void screenshots() {
        QFETCH(int, style);
        QFETCH(int, brightness);
        QFETCH(QString, language);
        // Skipped before the world is built, so an ordinary run starts no server for these rows.
        if (!testsupport::screenshotsAsked()) QSKIP("pictures only when asked");
        SheetWorld::Options o;
        o.style = AppVisualStyle(style);
        o.brightness = Brightness(brightness);
        o.language = language;
        // Set along with the table, so that language and locale agree as they do after a player's
        // own choice.
        o.locale = language;
        o.home = true;
        SheetWorld w(o);
        // Home as a signed-in player has it, not its card still loading.
        w.signInRegistered();
        w.open();
        // Indexed by the number of the style, so the names must stay in the order of
        // AppVisualStyle. A dark jade picture in English becomes quick_settings_jade_dark_en.png.
        const char* styles[] = {"royal", "jade", "classic"};
        const QString name = QString("quick_settings_%1_%2_%3")
                                 .arg(styles[style], brightness ? "dark" : "light", language);
        testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), name + ".png");
        // The language dialog looks the same under every style, so one style is enough and gives
        // four pictures, by brightness and language.
        if (style == int(AppVisualStyle::royal)) {
            w.sheet->entry("language")->click();
            QTRY_VERIFY(w.window->findChild<LanguagePickerDialog*>());
            QTest::qWait(50);
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "language_picker_" + QString(brightness ? "dark_" : "light_") + language + ".png");
        }
    }
};

// Makes the QApplication before the cases run; SheetWorld needs it, as it applies the theme to
// qApp.
QTEST_MAIN(QuickSettingsTest)
#include "test_quick_settings.moc"
