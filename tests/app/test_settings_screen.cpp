// The "/settings" page: theme mode and language choices that hold across a
// restart, and the developer entry's location.
#include "account/current_user.h"
#include "app/app_root.h"
#include "app/settings/settings_screen.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/theme_controller.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme_mode.h"
#include "screen_check.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

RatingEntry rating(GameKind kind, TimeType time, int elo) {
    RatingEntry r;
    r.gameKind = kind;
    r.timeType = time;
    r.elo = elo;
    return r;
}

// The app over one store, as one start of the program sees it.
struct AppRun {
    // The root is built on *c, so it is declared after it: members are destroyed in reverse order,
    // and the root goes while its container still exists.
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<AppRoot> root;
    // The caller owns the store and the theme settings jointly with the run, so two runs given the
    // same pair see each other's writes, as two starts of the program would. The language is
    // passed in for each run and set before the root is built, so the first page already shows it.
    AppRun(std::shared_ptr<LocalStore> store, std::shared_ptr<MemoryTextSettings> theme, const QString& language) {
        c = std::make_unique<ProviderContainer>(std::vector<Override>{localStoreProvider.overrideWithValue(store)});
        c->read(localeProvider)->setLocale(language);
        AppRootSetup setup;
        setup.themeSettings = theme;
        // Answers light at once. A dark result in these tests therefore cannot come from the
        // system setting, only from a choice made on the page.
        setup.systemBrightness = [](std::function<void(Brightness)> done) { done(Brightness::light); };
        root = std::make_unique<AppRoot>(*c, setup);
        root->resize(1000, 700);
        root->show();
        root->router()->go(QStringLiteral("/settings"));
    }
    // Null while the current page is of another type, so callers wait for it with QTRY_VERIFY
    // before using it.
    SettingsScreen* screen() { return qobject_cast<SettingsScreen*>(root->router()->navigator()->currentWidget()); }
    Brightness brightness() { return c->read(themeControllerProvider)->brightness(); }
};

// Each checked button adds 1. The tests expect 1 after every click: 0 would mean a click cleared
// the choice, 2 that the old segment stayed checked.
int checkedCount(QButtonGroup* g) {
    int n = 0;
    for (auto* b : g->buttons()) n += b->isChecked();
    return n;
}

}  // namespace

class SettingsScreenTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(dir_.path()); }

    void darkHoldsAtOnceAndAfterARestart() {
        QTemporaryDir data;
        auto store = std::make_shared<LocalStore>(data.path());
        auto theme = std::make_shared<MemoryTextSettings>();
        {
            // The enclosing block ends this run before the second one starts. Only the store and
            // the theme settings outlive it.
            AppRun run(store, theme, "vi");
            SettingsScreen* s = nullptr;
            // The assignment sits inside the macro so that it is repeated at each try, until the
            // settings page is the current one.
            QTRY_VERIFY(s = run.screen());
            QCOMPARE(checkedCount(s->themeSegments()), 1);
            // The ids follow the order on the page: 0 follows the system, 2 is dark. With nothing
            // stored yet, 0 is the one checked.
            QVERIFY(s->themeSegments()->button(0)->isChecked());
            QAbstractButton* dark = s->themeSegments()->button(2);
            QVERIFY(dark->text().endsWith("Tối"));
            dark->click();
            // Checked straight after the click, without waiting, so the segments must change
            // inside the click itself. The brightness further down is given time.
            QCOMPARE(checkedCount(s->themeSegments()), 1);
            QVERIFY(s->themeSegments()->button(2)->isChecked());
            // The check marks the chosen segment as its icon: every label is plain text, so all sit on one baseline.
            QCOMPARE(s->themeSegments()->button(2)->text(), QString("Tối"));
            QVERIFY(!s->themeSegments()->button(2)->icon().isNull());
            QCOMPARE(s->themeSegments()->button(0)->text(), QString("Theo hệ thống"));
            QVERIFY(s->themeSegments()->button(0)->icon().isNull());
            for (QAbstractButton* b : s->themeSegments()->buttons())
                QCOMPARE(b->height(), s->themeSegments()->button(2)->height());
            QTRY_COMPARE(run.brightness(), Brightness::dark);
            QCOMPARE(store->getString("settings.theme_mode"), std::optional<QString>("dark"));
            dark->click();  // choosing it again changes nothing
            QCOMPARE(checkedCount(s->themeSegments()), 1);
            if (!qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR")) QTest::qWait(600);  // the theme change fades in
            testsupport::saveScreenIfAsked(run.root, run.root->grab().toImage(), "settings_screen_vi_dark.png");
        }
        AppRun again(store, theme, "en");
        SettingsScreen* s = nullptr;
        QTRY_VERIFY(s = again.screen());
        // The system still reports light and nothing is clicked in this run, so dark can only come
        // from what the first run left behind.
        QTRY_COMPARE(again.brightness(), Brightness::dark);
        QVERIFY(s->themeSegments()->button(2)->isChecked());
        testsupport::saveScreenIfAsked(again.root, again.root->grab().toImage(), "settings_screen_en_dark.png");
    }

    void languageListStoresTheChoice() {
        QTemporaryDir data;
        auto store = std::make_shared<LocalStore>(data.path());
        AppRun run(store, std::make_shared<MemoryTextSettings>(), "vi");
        SettingsScreen* s = nullptr;
        QTRY_VERIFY(s = run.screen());
        QComboBox* box = s->languageBox();
        QCOMPARE(box->currentText(), QString("Tiếng Việt"));
        QCOMPARE(box->itemText(0), QString("Theo hệ thống"));
        // The developer entries speak the app's language too.
        auto* engine = s->findChild<QAbstractButton*>("developer_engine");
        QCOMPARE(engine->text(), QString("Kiểm tra engine"));
        // A QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the
        // signal is emitted by hand. Row 1 stores "en".
        emit box->activated(1);
        QCOMPARE(store->getString("settings.locale"), std::optional<QString>("en"));
        // The box is fetched again here rather than used through the earlier pointer, while the
        // engine button is kept: that same button must change its text.
        QTRY_COMPARE(s->languageBox()->itemText(0), QString("System"));
        QCOMPARE(engine->text(), QString("Engine Test"));
        emit s->languageBox()->activated(0);
        // Following the system is stored as an empty string, and the locale then reads as no
        // value, not as an empty language.
        QCOMPARE(store->getString("settings.locale"), std::optional<QString>(""));
        QCOMPARE(run.c->read(localeProvider)->locale(), std::optional<QString>());
        // Every theme segment is wide enough for its text in the new language.
        QCoreApplication::processEvents();
        for (QAbstractButton* b : s->themeSegments()->buttons())
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()) + 24, qPrintable(b->text()));
        testsupport::saveScreenIfAsked(run.root, run.root->grab().toImage(), "settings_screen_light.png");
    }

    void onlineGameLocation_data() {
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // A flat list read two at a time: {chess, 1900, xiangqi, 1620, xiangqi, 1400} makes three
        // ratings, and the first xiangqi one gives 1620, though 1900 is higher and 1400 comes
        // later.
        QTest::addColumn<QList<int>>("ratings");  // kind, elo pairs
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<qint64>("expectedElo");
        QTest::newRow("no user") << false << "" << "" << QList<int>{} << "TestPlayer" << qint64(1500);
        // Hidden xiangqi does not count as xiangqi, so neither 1800 nor 1700 is taken and the elo
        // falls back to 1500.
        QTest::newRow("hidden and chess only")
            << true << "u1" << "lan" << QList<int>{int(GameKind::xiangqi_hidden), 1800, int(GameKind::chess), 1700}
            << "lan" << qint64(1500);
        QTest::newRow("first xiangqi rating")
            << true << "u2" << "minh" << QList<int>{int(GameKind::chess), 1900, int(GameKind::xiangqi), 1620,
                                                    int(GameKind::xiangqi), 1400}
            << "minh" << qint64(1620);
        // Unescaped, these values would split the query: "id&x=1" would add an entry x and "A&B"
        // an entry B.
        QTest::newRow("name with query characters")
            << true << "id&x=1" << "A&B" << QList<int>{} << "A&B" << qint64(1500);
    }
    void onlineGameLocation() {
        QFETCH(bool, hasUser);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QList<int>, ratings);
        QFETCH(QString, expectedName);
        QFETCH(qint64, expectedElo);
        std::optional<CurrentUser> user;
        if (hasUser) {
            CurrentUser u;
            u.id = id;
            u.username = name;
            // The bound i + 1 keeps the read of the elo inside the list, so a kind without an elo
            // would be dropped.
            for (int i = 0; i + 1 < ratings.size(); i += 2)
                u.ratings << rating(GameKind(ratings[i]), TimeType::rapid, ratings[i + 1]);
            user = u;
        }
        const QString location = developerOnlineGameLocation(user);
        if (!hasUser) QCOMPARE(location, QString("/online-game-v2?odId=test_user&username=TestPlayer&elo=1500"));
        // The location is parsed back through the route table, so building and reading the query
        // are checked against each other.
        const auto state = navigationStateFor(location);
        QVERIFY(state);
        const OnlineGameArgs args = onlineGameArgs(*state);
        QCOMPARE(args.odId, hasUser ? id : QString("test_user"));
        QCOMPARE(args.username, expectedName);
        QCOMPARE(args.elo, expectedElo);
        // Just odId, username and elo: a character that escaped the encoding would show up here as
        // an extra entry.
        QCOMPARE(state->query.size(), 3);
    }
};

QTEST_MAIN(SettingsScreenTest)
#include "test_settings_screen.moc"
