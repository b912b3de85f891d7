// Tip selection: the row in the language in force, tip 0 outside the rows,
// Vietnamese without text tables.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/loading_tips.h"

#include <QtTest>

using namespace pelvaro;

class LoadingTipsTest : public QObject {
    Q_OBJECT

private slots:
    void selection_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("language");  // empty: no tables
        QTest::addColumn<QString>("startsWith");
        QTest::newRow("6 en: contact") << 6 << "en" << "Tip: If you find any game bugs";
        // One past the last row. Row 6 still answers for itself, while 7 falls back to tip 0 and
        // is not clamped to row 6.
        QTest::newRow("7: tip 0") << 7 << "en" << "Tip: Replay games regularly";
        QTest::newRow("-1: tip 0") << -1 << "en" << "Tip: Replay games regularly";
        QTest::newRow("1 vi") << 1 << "vi" << QString::fromUtf8("Mẹo: Không được dùng 1 quân");
        QTest::newRow("no tables: vi") << 3 << "" << QString::fromUtf8("Mẹo: Nên tập luyện thành thạo");
        QTest::newRow("no tables, 9: vi tip 0") << 9 << "" << QString::fromUtf8("Mẹo: Chơi càng nhiều");
    }
    void selection() {
        QFETCH(int, index);
        QFETCH(QString, language);
        QFETCH(QString, startsWith);
        // A null pointer stands for having no text tables. Taking the address works because load
        // returns a reference, so the tables outlive both loadingTip calls below.
        const AppLocalizations* tables = language.isEmpty() ? nullptr : &AppLocalizations::load(language);
        QVERIFY2(loadingTip(index, tables).startsWith(startsWith), qPrintable(loadingTip(index, tables)));
    }

    void everyRowInBothTables() {
        // Checks the keys directly, since a key lacking from one table would otherwise show only
        // when that tip and that language met.
        for (int i = 0; i < kLoadingTipCount; ++i) {
            const QString key = QString("loading_tip_%1").arg(i);
            QVERIFY(AppLocalizations::english().contains(key));
            QVERIFY(AppLocalizations::vietnamese().contains(key));
        }
        QCOMPARE(loadingTip(6, &AppLocalizations::english()),
                 QString("Tip: If you find any game bugs or have questions, please contact Pelvaro Admin in your "
                         "friend list"));
    }

    void fromAViewContext() {
        ProviderContainer c;
        QObject view;
        // This overload finds its tables through the container attached to the view. c is declared
        // before view, so the view is destroyed first and does not outlive its container.
        attachContainer(&view, c);
        c.set(appLocalizationsProvider, &AppLocalizations::english());
        QVERIFY(loadingTip(2, &view).startsWith("Tip: Reviewing match history"));
        QObject orphan;
        // An object with no container attached gets Vietnamese, as with null tables.
        QVERIFY(loadingTip(2, &orphan).startsWith(QString::fromUtf8("Mẹo:")));
    }
};

QTEST_MAIN(LoadingTipsTest)
#include "test_loading_tips.moc"
