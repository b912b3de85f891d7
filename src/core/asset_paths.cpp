/*
 * Finds the directory that holds the app's assets and builds full paths into it. assetPath asks
 * assetsDir for the directory on each call, and assetsDir answers from function statics. It runs
 * findAssetsDir again only when the environment variable or the presence of an application object
 * has changed.
 */
#include "core/asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QFileInfo>

#include "source_assets_dir.h"

namespace pelvaro {

namespace {

QString findAssetsDir() {
    const QByteArray fromEnv = qgetenv("PELVARO_ASSETS_DIR");
    if (!fromEnv.isEmpty() && QFileInfo(QString::fromLocal8Bit(fromEnv)).isDir())
        return QDir(QString::fromLocal8Bit(fromEnv)).absolutePath();
    // applicationDirPath needs an application object, so a call made before one exists skips these
    // candidates.
    if (QCoreApplication::instance()) {
        const QDir programDir(QCoreApplication::applicationDirPath());
        for (const char* candidate : {"data/assets", "assets", "../assets"}) {
            const QString path = programDir.filePath(QString::fromLatin1(candidate));
            if (QFileInfo(path).isDir()) return QDir(path).absolutePath();
        }
    }
    return QStringLiteral(PELVARO_SOURCE_ASSETS_DIR);
}

}  // namespace

QString assetsDir() {
    // Looked up again only when what it depends on changes: it is asked for
    // every picture a paint decodes, and each lookup asks the file system.
    static QMutex m;
    static QByteArray env;
    static bool withApp = false;
    static QString found;
    const QByteArray nowEnv = qgetenv("PELVARO_ASSETS_DIR");
    const bool nowApp = QCoreApplication::instance() != nullptr;
    // One lock spans the comparison and the refill, so found always matches the env and withApp
    // stored beside it.
    const QMutexLocker lock(&m);
    if (found.isEmpty() || nowEnv != env || nowApp != withApp) {
        found = findAssetsDir();
        env = nowEnv;
        withApp = nowApp;
    }
    return found;
}

QString assetPath(const QString& relative) {
    QString rel = relative;
    // The prefix is 7 characters long: "assets/images/a.svg" becomes "images/a.svg".
    if (rel.startsWith(QLatin1String("assets/"))) rel = rel.mid(7);
    return QDir(assetsDir()).filePath(rel);
}

}  // namespace pelvaro
