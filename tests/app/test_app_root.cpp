/*
 * Drives the root window with real widgets and checks that theme, language, size and route changes
 * reach the page on show, that the start respects the stored look, and that window-size arguments
 * parse as expected. Each window case builds a container, puts an AppRoot over it, shows it and
 * waits for the started signal before checking. QtTest runs the cases in order on one object, so
 * they share the settings and the application's palette, and what one case leaves behind the next
 * one meets.
 */
#include "online/online_game_page.h"
#include <QtTest>

#include "app/app_root.h"
#include "board/wood_board_demo_page.h"
#include "core/app_localizations.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/widgets/fade_cover.h"
#include "shell/router.h"
#include "shell/router_placeholder_page.h"
#include "social/friends/friend_holders.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

using namespace pelvaro;

namespace {

// Counts the style changes a widget hears (each repolish of the application sheet sends one).
class StyleChanges : public QObject {
public:
    int count = 0;
    // Returning false lets the event go on to the widget. Only the watched object's own events
    // arrive here, not those of its children.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) ++count;
        return false;
    }
};

}  // namespace

class AppRootTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    // Entries survive from case to case, so a case that depends on a stored theme value inserts it
    // itself before building its root.
    std::shared_ptr<MemoryTextSettings> settings_ = std::make_shared<MemoryTextSettings>();

    // Both notifiers begin with the given values and write to the shared settings. The lambdas
    // hold their own pointer to them, because a provider may be built long after this call
    // returns.
    std::unique_ptr<ProviderContainer> container(ThemeMode mode, std::optional<QString> locale) {
        auto settings = settings_;
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            themeModeProvider.overrideWith(
                [settings, mode](Ref&) { return std::make_shared<ThemeModeNotifier>(settings, mode); }),
            localeProvider.overrideWith(
                [settings, locale](Ref&) { return std::make_shared<LocaleNotifier>(settings, locale); }),
        });
    }

    // A missing label gives an empty string, so the comparison fails with a readable message
    // instead of crashing.
    static QString labelText(QWidget* page, const QString& name) {
        auto* label = page->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

private slots:
    // Runs before the first case, so stores opened at the default place land in the temporary
    // directory.
    void initTestCase() { LocalStore::setDefaultDirectory(dir_.path()); }

    void opensSplashAndFollowsLanguageAndDarkMode() {
        auto c = container(ThemeMode::system, QString("en"));
        AppRootSetup setup;
        setup.themeSettings = settings_;
        // The system mode asks for the desktop's brightness; answering light at once keeps the
        // result independent of the machine.
        setup.systemBrightness = [](std::function<void(Brightness)> done) { done(Brightness::light); };
        AppRoot root(*c, setup);
        root.resize(1280, 720);
        // The spy is connected before show(), so the signal can't be missed.
        QSignalSpy started(&root, &AppRoot::started);
        // The notification counts listen from the first frame on, not before.
        QVERIFY(!c->exists(notificationsProvider));
        root.show();
        QVERIFY(started.wait(2000));
        QVERIFY(c->exists(notificationsProvider));

        QCOMPARE(root.router()->currentLocation(), QString("/splash"));
        auto* page = qobject_cast<PlaceholderPage*>(root.router()->navigator()->currentWidget());
        QVERIFY(page);
        QCOMPARE(page->screenName(), QString("SplashScreen"));
        QCOMPARE(root.title(), QString("Pelvaro"));
        QCOMPARE(root.windowTitle(), QString("Pelvaro"));
        QCOMPARE(labelText(page, "placeholderBadge"), QString("NOT BUILT YET"));
        // 1280 by 720 is wider than tall and selects the landscape design size; the resize to 500
        // by 900 further down selects the portrait one.
        QCOMPARE(c->read(screenScaleProvider).designSize(), QSizeF(1920, 1080));
        // The window shows the pages' parchment where a page paints no ground, as the dark theme its wood.
        QCOMPARE(qApp->palette().color(QPalette::Window).rgb(), 0xFFF6ECDAu);

        // The page pointer from before is read again, so the label has to be translated in place,
        // without the page being rebuilt.
        root.locale()->setLocale(QString("vi"));
        QCOMPARE(root.title(), QString("Ostravel"));
        QCOMPARE(root.windowTitle(), QString("Ostravel"));
        QCOMPARE(labelText(page, "placeholderBadge"), QString::fromUtf8("CHƯA XÂY DỰNG"));

        root.themeMode()->setThemeMode(ThemeMode::dark);
        QCOMPARE(c->read(themeControllerProvider)->brightness(), Brightness::dark);
        QCOMPARE(qApp->palette().color(QPalette::Window).rgb(), 0xFF22150Du);
        // One change of mode must reach both stored keys.
        QCOMPARE(settings_->values.value("theme_brightness"), QString("dark"));
        QCOMPARE(settings_->values.value("settings.theme_mode"), QString("dark"));
        QTest::qWait(250);  // past the cross-fade
        // On qGray's scale of 0 to 255 the dark window colour 0x22150D gives about 24 and the
        // parchment 0xF6ECDA about 236, so a limit of 80 separates them and leaves room for the
        // gradient.
        const QImage dark = root.grab().toImage();
        // The page really is dark: its corner shows the dark page gradient.
        QVERIFY(qGray(dark.pixel(5, dark.height() - 5)) < 80);

        root.router()->go("/online-game-v2?username=Lan");
        // findChild looks only below a widget, so the cast that follows covers the case where the
        // current widget is the page itself.
        auto* online = root.router()->navigator()->currentWidget()->findChild<OnlineGamePageV2*>();
        if (!online) online = qobject_cast<OnlineGamePageV2*>(root.router()->navigator()->currentWidget());
        QVERIFY(online);
        QCOMPARE(online->model().args().username, QString("Lan"));
        // The route names no elo, so this is the default.
        QCOMPARE(online->model().args().elo, 1000);

        // The wood-board demo is built, not a placeholder: a full game stands ready.
        root.router()->go("/board-v2-demo");
        auto* demo = qobject_cast<WoodBoardDemoPage*>(root.router()->navigator()->currentWidget());
        QVERIFY(demo);
        QCOMPARE(demo->pieces().size(), 32);

        root.resize(500, 900);
        QCOMPARE(c->read(screenScaleProvider).designSize(), QSizeF(880, 1920));
        // The palette belongs to the whole application and the settings are shared, so the case
        // returns to light for those that follow.
        root.themeMode()->setThemeMode(ThemeMode::light);
        root.locale()->setLocale(std::nullopt);
    }

    void windowSizeArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSizeF>("size");  // empty: left as it is
        QTest::newRow("joined") << QStringList{"pelvaro", "--window-size=800,600"} << QSizeF(800, 600);
        QTest::newRow("next argument") << QStringList{"pelvaro", "--window-size", "800,600"} << QSizeF(800, 600);
        QTest::newRow("one number") << QStringList{"pelvaro", "--window-size=800"} << QSizeF();
        // A later pair with an unreadable number discards the good 800,600 before it, whereas the
        // three-part value in the last row is skipped and leaves the earlier size standing.
        QTest::newRow("bad later pair cancels") << QStringList{"p", "--window-size=800,600", "--window-size=abc,600"}
                                                << QSizeF();
        QTest::newRow("last good pair wins") << QStringList{"p", "--window-size=800,600", "--window-size=1024.5,700"}
                                             << QSizeF(1024.5, 700);
        QTest::newRow("flag last") << QStringList{"p", "--window-size"} << QSizeF();
        QTest::newRow("three parts ignored") << QStringList{"p", "--window-size=800,600", "--window-size=1,2,3"}
                                             << QSizeF(800, 600);
    }
    void windowSizeArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QSizeF, size);
        const auto got = windowSizeFromArguments(arguments);
        // No result becomes QSizeF(), the invalid size of -1 by -1, which is what the rows without
        // a size expect.
        QCOMPARE(got.value_or(QSizeF()), size);
    }

    // The stored theme the start reads is usually the one already shown: no
    // repolish of every widget and no cross-fade between identical looks.
    void startKeepsTheLookItAlreadyShows() {
        // These must be stored before the root starts, as they are what makes the stored look
        // equal to the shown one.
        settings_->values.insert("theme_brightness", "light");
        settings_->values.insert("theme_color", "green");
        auto c = container(ThemeMode::light, QString("en"));
        AppRootSetup setup;
        setup.themeSettings = settings_;
        AppRoot root(*c, setup);
        root.resize(800, 600);
        StyleChanges changes;
        // Installed after construction and before show(), so it counts the restyling done by the
        // start and not that of building the window.
        root.installEventFilter(&changes);
        QSignalSpy started(&root, &AppRoot::started);
        root.show();
        QVERIFY(started.wait(2000));
        QCOMPARE(changes.count, 0);
        QVERIFY(root.findChildren<FadeCover*>().isEmpty());
        // A real change still restyles and cross-fades.
        root.themeMode()->setThemeMode(ThemeMode::dark);
        QVERIFY(changes.count > 0);
        // Checked straight after the change, with no wait in which the fade could run on.
        QCOMPARE(root.findChildren<FadeCover*>().size(), 1);
        root.themeMode()->setThemeMode(ThemeMode::light);
    }

    void storedDarkModeWinsAtStart() {
        // Storage says light while the notifier below begins dark, so the result shows which of
        // the two decides.
        settings_->values.insert("theme_brightness", "light");
        // With no chosen locale, the language comes from the system locale name set below.
        auto c = container(ThemeMode::dark, std::nullopt);
        AppRootSetup setup;
        setup.themeSettings = settings_;
        setup.systemLocaleName = "fr_FR";
        AppRoot root(*c, setup);
        QSignalSpy started(&root, &AppRoot::started);
        root.show();
        QVERIFY(started.wait(2000));
        QCOMPARE(c->read(themeControllerProvider)->brightness(), Brightness::dark);
        // Compares addresses: the provider must hand out the shared English instance, not an equal
        // copy.
        QCOMPARE(c->read(appLocalizationsProvider), &AppLocalizations::english());  // French system: first supported
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(AppRootTest)
#include "test_app_root.moc"
