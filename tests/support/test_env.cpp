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

bool runningInCi() {
    return QProcessEnvironment::systemEnvironment().value("CI") == QLatin1String("true");
}

}  // namespace testenv
