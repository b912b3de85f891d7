// qtTrId answers in the language of the table in force, switches with it at
// run time, and plural counts read right in both languages.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/text_translator.h"

#include <QtTest>

using namespace pelvaro;

// The translating calls take no container, so a test that needs a certain language makes its local
// container the default one and sets the table there.
class TextsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test and each data row, also when a check failed and returned
    // early. The containers are locals of the tests, so without it the default would point to a
    // destroyed one.
    void cleanup() { setDefaultContainer(nullptr); }

    void followsTheTableInForce() {
        ProviderContainer c;
        setDefaultContainer(&c);
        QCOMPARE(qtTrId("common_cancel"), QString("Cancel"));  // no table yet: English
        // The provider is given a pointer to the table, so switching language swaps the pointer,
        // and the next lookup must already answer in the new language.
        c.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(qtTrId("common_cancel"), QString::fromUtf8("Hủy"));
        c.set(appLocalizationsProvider, &AppLocalizations::english());
        QCOMPARE(qtTrId("common_cancel"), QString("Cancel"));
        QCOMPARE(appText("common_cancel"), QString("Cancel"));
    }

    void counts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // English uses the singular for 1 alone, so 0 reads "0 games". Vietnamese has the same
        // wording for 1 and 25.
        QTest::newRow("en 0") << "en" << qint64(0) << "0 games";
        QTest::newRow("en 1") << "en" << qint64(1) << "1 game";
        QTest::newRow("en 2") << "en" << qint64(2) << "2 games";
        QTest::newRow("vi 1") << "vi" << qint64(1) << QString::fromUtf8("1 ván");
        QTest::newRow("vi 25") << "vi" << qint64(25) << QString::fromUtf8("25 ván");
    }
    void counts() {
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        ProviderContainer c;
        setDefaultContainer(&c);
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        QCOMPARE(gameCountText(count), expected);
    }

    // The counts screens show read as plural forms in both languages, never "1 games".
    void screenCounts_data() {
        // Ids are kept as bytes because qtTrId takes a char pointer. The array fetched in the test
        // lives to the end of the slot, so the pointer stays valid.
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::newRow("history total 1") << QByteArray("history_total_games") << 1 << QString::fromUtf8("Tổng 1 ván") << "Total 1 game";
        QTest::newRow("history total 40") << QByteArray("history_total_games") << 40 << QString::fromUtf8("Tổng 40 ván") << "Total 40 games";
        QTest::newRow("record 1") << QByteArray("game_count") << 1 << QString::fromUtf8("1 ván") << "1 game";
        QTest::newRow("record 0") << QByteArray("game_count") << 0 << QString::fromUtf8("0 ván") << "0 games";
        QTest::newRow("members 1") << QByteArray("member_count") << 1 << QString::fromUtf8("1 thành viên") << "1 member";
        QTest::newRow("members 12") << QByteArray("member_count") << 12 << QString::fromUtf8("12 thành viên") << "12 members";
        QTest::newRow("groups 1") << QByteArray("social_group_count") << 1 << QString::fromUtf8("1 nhóm") << "1 group";
        QTest::newRow("famous games 1") << QByteArray("library_famous_game_count") << 1 << QString::fromUtf8("1 ván đấu") << "1 game";
        QTest::newRow("collections found 1") << QByteArray("library_found_collections") << 1 << QString::fromUtf8("Tìm thấy 1 tuyển tập") << "Found 1 collection";
        QTest::newRow("collections found 3") << QByteArray("library_found_collections") << 3 << QString::fromUtf8("Tìm thấy 3 tuyển tập") << "Found 3 collections";
    }
    void screenCounts() {
        QFETCH(QByteArray, id);
        QFETCH(int, count);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        ProviderContainer c;
        setDefaultContainer(&c);
        c.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        // The count passed to qtTrId both picks the plural form and fills in the number. The same
        // container then changes tables, so a text kept from the first language would fail the
        // second check.
        QCOMPARE(qtTrId(id.constData(), count), vi);
        c.set(appLocalizationsProvider, &AppLocalizations::english());
        QCOMPARE(qtTrId(id.constData(), count), en);
    }

    // One form for every time span: minutes then seconds, whole seconds, plural forms, and the
    // language handed in agrees with the table in force.
    void durations_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::newRow("none") << qint64(0) << QString::fromUtf8("0 giây") << "0 seconds";
        // Milliseconds are cut to whole seconds, not rounded: 999 gives 0 and 2500 gives 2. A
        // negative span counts as zero.
        QTest::newRow("below a second") << qint64(999) << QString::fromUtf8("0 giây") << "0 seconds";
        QTest::newRow("negative") << qint64(-5000) << QString::fromUtf8("0 giây") << "0 seconds";
        QTest::newRow("one second") << qint64(1000) << QString::fromUtf8("1 giây") << "1 second";
        QTest::newRow("increment 2.5 s") << qint64(2500) << QString::fromUtf8("2 giây") << "2 seconds";
        QTest::newRow("45 s") << qint64(45000) << QString::fromUtf8("45 giây") << "45 seconds";
        QTest::newRow("one minute") << qint64(60000) << QString::fromUtf8("1 phút") << "1 minute";
        // 61000 ms is 61 s, so 1 minute and 1 second, each with its own singular. A part that is
        // zero is left out, as in the rows for one and two minutes, except that a span of nothing
        // reads "0 seconds".
        QTest::newRow("minute and a second") << qint64(61000) << QString::fromUtf8("1 phút 1 giây") << "1 minute 1 second";
        QTest::newRow("90 s") << qint64(90000) << QString::fromUtf8("1 phút 30 giây") << "1 minute 30 seconds";
        QTest::newRow("two minutes") << qint64(120000) << QString::fromUtf8("2 phút") << "2 minutes";
        // Hours have no form of their own: 3600 s is shown as 60 minutes.
        QTest::newRow("an hour") << qint64(3600000) << QString::fromUtf8("60 phút") << "60 minutes";
    }
    void durations() {
        QFETCH(qint64, ms);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        ProviderContainer c;
        setDefaultContainer(&c);
        c.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(durationText(ms), vi);
        // The second argument overrides the table, with true for Vietnamese and false for English.
        // Left out, the table in force decides.
        QCOMPARE(durationText(ms, false), en);
        c.set(appLocalizationsProvider, &AppLocalizations::english());
        QCOMPARE(durationText(ms), en);
        QCOMPARE(durationText(ms, true), vi);
    }

    void everyKeyInBothLanguages() {
        const QStringList keys = AppLocalizations::english().keys();
        // Guards the loop below, which would pass without checking anything if the table came up
        // empty.
        QVERIFY(keys.size() > 50);
        for (const QString& key : keys) {
            const QByteArray id = key.toUtf8();
            QVERIFY2(!translatedText(id, true).isEmpty(), id.constData());
            QVERIFY2(!translatedText(id, false).isEmpty(), id.constData());
        }
        QVERIFY(!hasTranslation("no_such_text"));
        // text() hands an unknown key back as it is, so a text that isn't empty is no proof that
        // the key exists; hasTranslation is the call that tells.
        QCOMPARE(AppLocalizations::english().text("no_such_text"), QString("no_such_text"));
    }
};

QTEST_MAIN(TextsTest)
#include "test_texts.moc"
