/*
 * Checks how theme, theme mode and language choices travel between live objects and a plain text
 * key-value store. The storage tests build an in-memory store, hand it to a notifier directly or
 * to a ThemeController through ThemeStorage, then compare the object's state with the raw strings
 * in the store. Where the mode and the brightness meet, both objects share one store and a
 * ThemeModeBinding carries the choice from one to the other. The remaining tests cover the pure
 * parsing of portal replies and language codes, and the text tables behind the default scope.
 */
#include <QtTest>

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/localization.h"
#include "core/theme_controller.h"
#include "core/theme_storage.h"
#include "shell/theme_mode.h"

using namespace pelvaro;

namespace {

// Counts the writes of each key.
class CountingSettings : public MemoryTextSettings {
public:
    // Counts before handing on to the base, so an attempt is counted whatever the base returns,
    // and so is a rewrite of the same value.
    bool setString(const QString& key, const QString& value) override {
        writes[key] += 1;
        return MemoryTextSettings::setString(key, value);
    }
    // Filled only by setString: tests that seed `values` directly leave it untouched, and a key
    // never written reads as 0 through value().
    QHash<QString, int> writes;
};

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class ThemeSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void brightnessChangesSaveAndNotifyOnlyOnChange() {
        auto store = std::make_shared<CountingSettings>();
        ThemeController theme;
        theme.setStorage(std::make_shared<ThemeStorage>(store));
        QSignalSpy changed(&theme, &ThemeController::changed);
        // Light is already the starting brightness, so this call must neither signal nor write.
        theme.setBrightness(Brightness::light);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(store->writes.value("theme_brightness"), 0);
        // Light to dark and back to light is two real changes: two signals and two saves.
        theme.toggleBrightness();
        theme.toggleBrightness();
        QCOMPARE(theme.brightness(), Brightness::light);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store->writes.value("theme_brightness"), 2);
        // The colour never changed, yet it was written twice: each save writes both keys.
        QCOMPARE(store->writes.value("theme_color"), 2);
        theme.setThemeColor(AppThemeColor::coral);
        QCOMPARE(store->values.value("theme_color"), QString("coral"));
        QCOMPARE(theme.toJson().value("themeColor").toString(), QString("coral"));
        QCOMPARE(theme.toJson().value("brightness").toString(), QString("light"));
    }

    void failedSaveKeepsValuesInMemory() {
        auto store = std::make_shared<MemoryTextSettings>();
        store->failWrites = true;
        ThemeController theme;
        theme.setStorage(std::make_shared<ThemeStorage>(store));
        // Has to be registered before the call that logs; Qt Test also fails the test if the
        // message never comes, so this proves the failed save is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error saving theme settings to storage"));
        theme.setBrightness(Brightness::dark);
        QCOMPARE(theme.brightness(), Brightness::dark);
    }

    void loadReadsStoredThemeOnceAndFixesClassic_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("brightness");
        QTest::addColumn<AppThemeColor>("expectedColor");
        QTest::addColumn<Brightness>("expectedBrightness");
        QTest::newRow("both stored") << "indigo" << "dark" << AppThemeColor::indigo << Brightness::dark;
        QTest::newRow("unknown colour keeps default") << "mauve" << "light" << AppThemeColor::green << Brightness::light;
        // Names match case-sensitively, so "Dark" is refused. The two keys are parsed apart: gold
        // still loads while the brightness stays light.
        QTest::newRow("bad brightness keeps default") << "gold" << "Dark" << AppThemeColor::gold << Brightness::light;
        // An empty cell means the key is not put in the store at all, so no warning is expected
        // either.
        QTest::newRow("nothing stored") << "" << "" << AppThemeColor::green << Brightness::light;
    }
    void loadReadsStoredThemeOnceAndFixesClassic() {
        QFETCH(QString, color);
        QFETCH(QString, brightness);
        auto store = std::make_shared<MemoryTextSettings>();
        if (!color.isEmpty()) store->values.insert("theme_color", color);
        if (!brightness.isEmpty()) store->values.insert("theme_brightness", brightness);
        store->values.insert("visual_style", "royal");
        // A warning is expected just for a value that is present but unreadable: "mauve" brings
        // the colour one, "Dark" the brightness one, and the other rows none.
        if (!themeColorFromStorageKey(color) && !color.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error parsing stored theme color"));
        if (!brightnessFromName(brightness) && !brightness.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error parsing stored brightness"));
        ThemeController theme;
        theme.setStorage(std::make_shared<ThemeStorage>(store));
        QSignalSpy changed(&theme, &ThemeController::changed);
        theme.load();
        QTEST(theme.themeColor(), "expectedColor");
        QTEST(theme.brightness(), "expectedBrightness");
        QVERIFY(theme.loaded());
        QCOMPARE(theme.visualStyle(), AppVisualStyle::classic);
        QCOMPARE(store->values.value("visual_style"), QString("classic"));
        // One signal per load even in the "nothing stored" row, where colour and brightness keep
        // their defaults.
        QCOMPARE(changed.count(), 1);
        // A second load must not read the store again: if it did, red would be taken over and a
        // second signal sent.
        store->values.insert("theme_color", "red");
        theme.load();
        QCOMPARE(changed.count(), 1);
        QVERIFY(theme.themeColor() != AppThemeColor::red);
    }

    // The visual style is saved at every start; a store that has it already is not rewritten.
    void visualStyleRewrittenOnlyWhenItDiffers_data() {
        QTest::addColumn<QString>("stored");  // empty: absent
        QTest::addColumn<int>("writes");
        QTest::newRow("absent") << "" << 1;
        QTest::newRow("another style") << "royal" << 1;
        QTest::newRow("the same") << "classic" << 0;
    }
    void visualStyleRewrittenOnlyWhenItDiffers() {
        QFETCH(QString, stored);
        auto store = std::make_shared<CountingSettings>();
        // Seeded past setString, so the count holds only what load() writes.
        if (!stored.isEmpty()) store->values.insert("visual_style", stored);
        ThemeController theme;
        theme.setStorage(std::make_shared<ThemeStorage>(store));
        theme.load();
        QTEST(store->writes.value("visual_style"), "writes");
        QCOMPARE(store->values.value("visual_style"), QString("classic"));
    }

    // Only the exact lower-case names count; other text, an empty string and a missing value all
    // mean system.
    void storedThemeModeText() {
        QCOMPARE(themeModeFromStored(QString("dark")), ThemeMode::dark);
        QCOMPARE(themeModeFromStored(QString("light")), ThemeMode::light);
        QCOMPARE(themeModeFromStored(QString("Dark")), ThemeMode::system);
        QCOMPARE(themeModeFromStored(QString("")), ThemeMode::system);
        QCOMPARE(themeModeFromStored(std::nullopt), ThemeMode::system);
        auto store = std::make_shared<MemoryTextSettings>();
        store->values.insert("settings.theme_mode", "dark");
        QCOMPARE(ThemeModeNotifier(store).mode(), ThemeMode::dark);
        // A mode given to the constructor wins over the stored "dark".
        QCOMPARE(ThemeModeNotifier(store, ThemeMode::light).mode(), ThemeMode::light);
    }

    // Choosing light or dark must change what the app looks like, and the
    // stored brightness must follow; system follows the OS.
    void themeModeDrivesBrightness() {
        auto store = std::make_shared<MemoryTextSettings>();
        ThemeController theme;
        theme.setStorage(std::make_shared<ThemeStorage>(store));
        ThemeModeNotifier modes(store, ThemeMode::system);
        Brightness os = Brightness::dark;
        int probes = 0;
        // Stands in for asking the OS, and answers before it returns. `os` is captured by
        // reference, so a later change shows at the next probe.
        ThemeModeBinding binding(&modes, &theme, [&](std::function<void(Brightness)> done) {
            ++probes;
            done(os);
        });
        binding.apply();
        QCOMPARE(theme.brightness(), Brightness::dark);
        modes.setThemeMode(ThemeMode::light);
        QCOMPARE(theme.brightness(), Brightness::light);
        // One choice reaches both keys: the notifier saves the mode, and the binding's change to
        // the controller saves the brightness.
        QCOMPARE(store->values.value("settings.theme_mode"), QString("light"));
        QCOMPARE(store->values.value("theme_brightness"), QString("light"));
        modes.setThemeMode(ThemeMode::dark);
        QCOMPARE(theme.brightness(), Brightness::dark);
        QCOMPARE(store->values.value("theme_brightness"), QString("dark"));
        os = Brightness::light;
        modes.setThemeMode(ThemeMode::system);
        QCOMPARE(theme.brightness(), Brightness::light);
        // One probe for apply() and one for the return to system; the explicit light and dark
        // choices ask nothing.
        QCOMPARE(probes, 2);
    }

    void storedModeWinsOverStoredBrightnessAtStart() {
        auto store = std::make_shared<MemoryTextSettings>();
        store->values.insert("theme_brightness", "light");
        store->values.insert("settings.theme_mode", "dark");
        ThemeController theme;
        theme.setStorage(std::make_shared<ThemeStorage>(store));
        ThemeModeNotifier modes(store);
        // An empty probe is enough here, since the stored mode is dark and the OS is not asked.
        ThemeModeBinding binding(&modes, &theme, {});
        // load() takes light from theme_brightness, then apply() puts the stored mode's dark over
        // it.
        theme.load();
        binding.apply();
        QCOMPARE(theme.brightness(), Brightness::dark);
    }

    void lateSystemAnswerLosesToALaterChoice() {
        auto store = std::make_shared<MemoryTextSettings>();
        ThemeController theme;
        ThemeModeNotifier modes(store, ThemeMode::system);
        std::function<void(Brightness)> pending;
        // Keeps the callback instead of calling it, so the test decides when the OS answers.
        ThemeModeBinding binding(&modes, &theme, [&](std::function<void(Brightness)> done) { pending = done; });
        binding.apply();
        modes.setThemeMode(ThemeMode::light);
        // The answer to the first probe arrives after light was chosen; it must be dropped, or the
        // theme would turn dark.
        pending(Brightness::dark);
        QCOMPARE(theme.brightness(), Brightness::light);
    }

    void portalReply() {
        // Runs of spaces and the trailing newline do not matter: 1 gives dark and 2 gives light,
        // while 0 and an error text give no value.
        QCOMPARE(brightnessFromPortalReply("   variant       variant          uint32 1\n"), Brightness::dark);
        QCOMPARE(brightnessFromPortalReply("variant variant uint32 2"), Brightness::light);
        QVERIFY(!brightnessFromPortalReply("variant variant uint32 0"));
        QVERIFY(!brightnessFromPortalReply("Error org.freedesktop.DBus.Error.ServiceUnknown"));
    }

    void languageCodes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("appCode");
        QTest::addColumn<QString>("appCodeOrNull");  // "-" for none
        QTest::newRow("en_GB") << "en_GB" << true << "en" << "en";
        QTest::newRow("vi-VN") << "vi-VN" << true << "vi" << "vi";
        // The old code for Hebrew is not supported, so appLanguageCode falls back to "vi" while
        // the OrNull form reports none.
        QTest::newRow("iw is he") << "iw" << false << "vi" << "-";
        // Not supported by isSupportedLanguage, yet both code functions return "zh": they accept
        // more languages than the first check does.
        QTest::newRow("zh") << "zh_CN" << false << "zh" << "zh";
        QTest::newRow("fr") << "fr" << false << "vi" << "-";
    }
    void languageCodes() {
        QFETCH(QString, locale);
        QTEST(isSupportedLanguage(locale), "supported");
        QTEST(appLanguageCode(locale), "appCode");
        QFETCH(QString, appCodeOrNull);
        QCOMPARE(appLanguageCodeOrNull(locale).value_or("-"), appCodeOrNull);
    }

    void deprecatedSubtags() {
        QCOMPARE(canonicalLanguageCode("iw"), QString("he"));
        QCOMPARE(canonicalLanguageCode("in"), QString("id"));
        QCOMPARE(canonicalLanguageCode("ji"), QString("yi"));
        QCOMPARE(canonicalLanguageCode("jw"), QString("jv"));
        QCOMPARE(canonicalLanguageCode("mo"), QString("ro"));
        QCOMPARE(canonicalLanguageCode("vi"), QString("vi"));
    }

    void tablesAndTitle() {
        // Compares addresses: load() must return the shared table, not a copy.
        QCOMPARE(&AppLocalizations::load("en_GB"), &AppLocalizations::english());
        QVERIFY(AppLocalizations::load("vi_VN").isVietnamese());
        try {
            AppLocalizations::load("fr");
            // Reached only if load() did not throw; QFAIL then leaves the test.
            QFAIL("loading French must fail");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString(error.what()).startsWith(
                "AppLocalizations.delegate failed to load unsupported locale \"fr\""));
        }
        ProviderContainer scope;  // the default scope, whose table the texts come from
        setDefaultContainer(&scope);
        QCOMPARE(appTitle(), QString("Ostravel"));
        scope.set(appLocalizationsProvider, &AppLocalizations::english());
        QCOMPARE(appTitle(), QString("Pelvaro"));
        QCOMPARE(pickText("Cài đặt", "Settings"), QString("Settings"));
        scope.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(appTitle(), QString("Ostravel"));
        QCOMPARE(appText("settings_theme_dark"), QString::fromUtf8("Tối"));
        // An unknown key comes back as itself; everyKeyHasBothLanguages uses this to spot a
        // missing text.
        QCOMPARE(appText("no_such_key"), QString("no_such_key"));
        // With no saved choice the system locale decides, and an unsupported one gives English
        // here, unlike appLanguageCode("fr"), which gives "vi". A saved choice wins over the
        // system locale.
        QCOMPARE(resolveLanguage(std::nullopt, "fr_FR"), QString("en"));
        QCOMPARE(resolveLanguage(QString("vi"), "en_US"), QString("vi"));
        QCOMPARE(resolveLanguage(std::nullopt, "vi_VN"), QString("vi"));
    }

    // A key added to one language only would show the raw key in the other.
    void everyKeyHasBothLanguages() {
        const AppLocalizations& vi = AppLocalizations::vietnamese();
        const AppLocalizations& en = AppLocalizations::english();
        QStringList viKeys = vi.keys(), enKeys = en.keys();
        // Sorted so that only the sets of keys are compared, not the order each table lists them
        // in.
        viKeys.sort();
        enKeys.sort();
        QCOMPARE(viKeys, enKeys);
        for (const QString& key : viKeys) {
            QVERIFY2(!vi.text(key).isEmpty() && !en.text(key).isEmpty(), qPrintable(key));
            QVERIFY2(vi.text(key) != key && en.text(key) != key, qPrintable(key));
        }
    }

    void localeIsStoredCanonically() {
        auto store = std::make_shared<MemoryTextSettings>();
        store->values.insert("settings.locale", "vi");
        LocaleNotifier locale(store);
        QCOMPARE(locale.locale().value_or(""), QString("vi"));
        QSignalSpy changed(&locale, &LocaleNotifier::changed);
        locale.setLocale(QString("en_GB"));
        QCOMPARE(store->values.value("settings.locale"), QString("en"));
        // Stored as "he" although the app has no such language: the notifier normalises the code
        // but does not refuse it.
        locale.setLocale(QString("iw"));
        QCOMPARE(store->values.value("settings.locale"), QString("he"));
        locale.setLocale(std::nullopt);
        QCOMPARE(store->values.value("settings.locale"), QString(""));
        QVERIFY(!locale.locale());
        // The spy was made after the stored "vi" was read, so it counts just the three setLocale
        // calls.
        QCOMPARE(changed.count(), 3);
        // An empty stored string must read as no choice, not as a language with an empty code.
        store->values.insert("settings.locale", "");
        QVERIFY(!LocaleNotifier(store).locale());
    }
};

// Runs on a QCoreApplication without a GUI, so tests added here must not create widgets. The moc
// include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ThemeSettingsTest)
#include "test_theme_settings.moc"
