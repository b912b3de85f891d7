/*
 * Checks a key-value store kept on disk, the typed reads over its texts, and the sound switch
 * built on it. The tests share one temporary directory: init makes it the default, so a LocalStore
 * built without an argument lands there, and cleanup deletes the store file so that no value leaks
 * into the next test or data row. Values are often written through one object and read through
 * another, which shows that they pass through shared storage.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "core/local_store.h"
#include "core/sound_settings.h"
#include "core/structured_logger.h"

using namespace pelvaro;

class LocalStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
private slots:
    void init() { LocalStore::setDefaultDirectory(dir_.path()); }
    void cleanup() {
        QFile::remove(QDir(dir_.path()).filePath(LocalStore::fileName()));
        LocalStore::setDefaultDirectory({});
    }

    void valuesSurviveANewInstance() {
        {
            LocalStore store;
            QVERIFY(store.setString(QStringLiteral("settings.locale"), QStringLiteral("vi")));
            // Mixes a leading @, a comma, an equals sign, quotes, a line break and a non-ASCII
            // letter, which a text format must escape or encode to return unchanged.
            QVERIFY(store.setString(QStringLiteral("odd"), QStringLiteral("@a, b=\"c\"\n ü")));
            QVERIFY(store.setBool(QStringLiteral("shown_home_tutorial"), true));
            // Too large for 32 bits, so the round trip needs the full qint64.
            QVERIFY(store.setInt(QStringLiteral("first_open_time"), 1700000000123));
        }
        LocalStore again(dir_.path());
        QCOMPARE(again.getString(QStringLiteral("settings.locale")), std::optional<QString>(QStringLiteral("vi")));
        QCOMPARE(again.getString(QStringLiteral("odd")), std::optional<QString>(QStringLiteral("@a, b=\"c\"\n ü")));
        QCOMPARE(again.getBool(QStringLiteral("shown_home_tutorial")), std::optional<bool>(true));
        QCOMPARE(again.getInt(QStringLiteral("first_open_time")), std::optional<qint64>(1700000000123));
        QCOMPARE(again.getString(QStringLiteral("absent")), std::nullopt);
        QVERIFY(again.remove(QStringLiteral("settings.locale")));
        QCOMPARE(LocalStore().getString(QStringLiteral("settings.locale")), std::nullopt);
    }

    void typedReadsOfOtherTextsAreNone() {
        LocalStore store;
        // Written as plain text to bypass the typed setters. Capital TRUE is no bool, and 12abc
        // gives none, not the leading 12.
        store.setString(QStringLiteral("flag"), QStringLiteral("TRUE"));
        store.setString(QStringLiteral("count"), QStringLiteral("12abc"));
        QCOMPARE(store.getBool(QStringLiteral("flag")), std::nullopt);
        QCOMPARE(store.getInt(QStringLiteral("count")), std::nullopt);
        QCOMPARE(store.getBool(QStringLiteral("absent")), std::nullopt);
    }

    void unopenableStoreAnswersNoneAndFalse() {
        QStringList lines;
        setLogSink([&](const QString& line) { lines << line; });
        // A plain file sits where the store needs a parent directory, so not-a-dir/sub cannot be
        // created.
        QFile blocker(QDir(dir_.path()).filePath(QStringLiteral("not-a-dir")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalStore store(QDir(dir_.path()).filePath(QStringLiteral("not-a-dir/sub")));
        QCOMPARE(store.getString(QStringLiteral("settings.sound_enabled")), std::nullopt);
        QCOMPARE(store.getBool(QStringLiteral("settings.sound_enabled")), std::nullopt);
        QVERIFY(!store.setString(QStringLiteral("settings.sound_enabled"), QStringLiteral("true")));
        QVERIFY(!store.setBool(QStringLiteral("x"), true));
        // The sink captures lines by reference, so it has to be taken down before that local goes.
        setLogSink({});
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.first().startsWith(QLatin1String("LocalStore: ")));
    }

    void slotStoreSeesWritesOfLocalStore() {
        SlotStore home(QStringLiteral("HomeStorage"));
        QCOMPARE(home.getInt(QStringLiteral("home_selected_tab_index")), std::nullopt);
        // home has already answered none for this key, so the next read shows that a miss is not
        // remembered. getInt parses the stored text 3.
        LocalStore().setString(QStringLiteral("home_selected_tab_index"), QStringLiteral("3"));
        QCOMPARE(home.getInt(QStringLiteral("home_selected_tab_index")), std::optional<qint64>(3));
        QVERIFY(home.setString(QStringLiteral("home_selected_game"), QStringLiteral("xiangqi_hidden")));
        QCOMPARE(LocalStore().getString(QStringLiteral("home_selected_game")),
                 std::optional<QString>(QStringLiteral("xiangqi_hidden")));
    }

    void soundSwitchReadsOnUnlessFalse_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("FALSE") << "FALSE" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
    }
    void soundSwitchReadsOnUnlessFalse() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        // A null QString marks the row with nothing stored. The write comes before the container
        // exists, so the provider finds it on its first read.
        if (!stored.isNull()) LocalStore().setString(QStringLiteral("settings.sound_enabled"), stored);
        ProviderContainer c;
        QCOMPARE(c.read(soundEnabledProvider), on);
        // State and store must change together: the FALSE row reads as on, so toggling turns it
        // off and writes false.
        c.notifier(soundEnabledProvider).toggle();
        QCOMPARE(c.read(soundEnabledProvider), !on);
        QCOMPARE(LocalStore().getString(QStringLiteral("settings.sound_enabled")),
                 std::optional<QString>(on ? QStringLiteral("false") : QStringLiteral("true")));
    }

    void containerProvidesOneStore() {
        ProviderContainer c;
        QCOMPARE(c.read(localStoreProvider).get(), c.read(localStoreProvider).get());
        QCOMPARE(c.read(localStoreProvider)->directory(), dir_.path());
    }
};

QTEST_GUILESS_MAIN(LocalStoreTest)
#include "test_local_store.moc"
