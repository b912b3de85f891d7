// qtTrId answers in the language of the table in force, switches with it at
// run time, and plural counts read right in both languages.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/text_translator.h"

#include <QtTest>

using namespace pelvaro;

class TextsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setDefaultContainer(nullptr); }

    void followsTheTableInForce() {
        ProviderContainer c;
        setDefaultContainer(&c);
        QCOMPARE(qtTrId("common_cancel"), QString("Cancel"));  // no table yet: English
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

    void everyKeyInBothLanguages() {
        const QStringList keys = AppLocalizations::english().keys();
        QVERIFY(keys.size() > 50);
        for (const QString& key : keys) {
            const QByteArray id = key.toUtf8();
            QVERIFY2(!translatedText(id, true).isEmpty(), id.constData());
            QVERIFY2(!translatedText(id, false).isEmpty(), id.constData());
        }
        QVERIFY(!hasTranslation("no_such_text"));
        QCOMPARE(AppLocalizations::english().text("no_such_text"), QString("no_such_text"));
    }
};

QTEST_MAIN(TextsTest)
#include "test_texts.moc"
