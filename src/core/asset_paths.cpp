#include "core/asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "source_assets_dir.h"

namespace pelvaro {

QString assetsDir() {
    const QByteArray fromEnv = qgetenv("PELVARO_ASSETS_DIR");
    if (!fromEnv.isEmpty() && QFileInfo(QString::fromLocal8Bit(fromEnv)).isDir())
        return QDir(QString::fromLocal8Bit(fromEnv)).absolutePath();
    if (QCoreApplication::instance()) {
        const QDir programDir(QCoreApplication::applicationDirPath());
        for (const char* candidate : {"data/assets", "assets", "../assets"}) {
            const QString path = programDir.filePath(QString::fromLatin1(candidate));
            if (QFileInfo(path).isDir()) return QDir(path).absolutePath();
        }
    }
    return QStringLiteral(PELVARO_SOURCE_ASSETS_DIR);
}

QString assetPath(const QString& relative) {
    QString rel = relative;
    if (rel.startsWith(QLatin1String("assets/"))) rel = rel.mid(7);
    return QDir(assetsDir()).filePath(rel);
}

}  // namespace pelvaro
