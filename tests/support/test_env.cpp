/*
 * Locates the fairy-stockfish program, either at a path fixed at build time with /usr/games as
 * second choice or by walking a list of directories, and tells whether the run is under CI.
 */
#include "test_env.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace testenv {

QString fairyStockfishPath() {
    const QString configured = QStringLiteral(PELVARO_FAIRY_STOCKFISH);
    for (const QString& candidate : {configured, QStringLiteral("/usr/games/fairy-stockfish")}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable()) return candidate;
    }
    return {};
}

QStringList fairyStockfishSearchDirs() {
    const auto env = QProcessEnvironment::systemEnvironment();
    // Set but empty counts as set: the list is then empty, PATH is not read, and
    // findFairyStockfish given that list finds no engine.
    if (env.contains(QStringLiteral("PELVARO_FAIRY_STOCKFISH_DIRS")))
        return env.value(QStringLiteral("PELVARO_FAIRY_STOCKFISH_DIRS")).split(':', Qt::SkipEmptyParts);
    QStringList dirs = env.value(QStringLiteral("PATH")).split(':', Qt::SkipEmptyParts);
    dirs << QStringLiteral("/usr/games");
    return dirs;
}

QString findFairyStockfish(const QStringList& dirs) {
    for (const QString& dir : dirs) {
        const QFileInfo candidate(dir + QStringLiteral("/fairy-stockfish"));
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return {};
}

bool runningInCi() {
    return QProcessEnvironment::systemEnvironment().value("CI") == QLatin1String("true");
}

}  // namespace testenv
