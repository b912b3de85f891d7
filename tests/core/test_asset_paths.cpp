/*
 * Checks how the assets directory is found: an existing directory named by the environment
 * variable wins, and a missing one is passed over for a directory that exists.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "core/asset_paths.h"

class AssetPathsTest : public QObject {
    Q_OBJECT
private slots:
    void environmentWins() {
        QTemporaryDir dir;
        qputenv("PELVARO_ASSETS_DIR", dir.path().toLocal8Bit());
        QCOMPARE(pelvaro::assetsDir(), QDir(dir.path()).absolutePath());
        // A leading assets/ is dropped, so both spellings lead to the same file below the
        // directory.
        QCOMPARE(pelvaro::assetPath("assets/images/a.svg"), QDir(dir.path()).filePath("images/a.svg"));
        QCOMPARE(pelvaro::assetPath("images/a.svg"), QDir(dir.path()).filePath("images/a.svg"));
        qunsetenv("PELVARO_ASSETS_DIR");
    }
    void fallsBackToSourceTree() {
        qputenv("PELVARO_ASSETS_DIR", "/nonexistent/dir");
        QVERIFY(QFileInfo(pelvaro::assetsDir()).isDir());
        qunsetenv("PELVARO_ASSETS_DIR");
    }
};

QTEST_GUILESS_MAIN(AssetPathsTest)
#include "test_asset_paths.moc"
