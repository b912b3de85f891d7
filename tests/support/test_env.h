#pragma once

#include <QString>
#include <QStringList>

namespace testenv {

// Path of the reference UCI engine, or empty when it is not installed.
// Under CI (CI=true) a missing engine is a failure, not a skip.
QString fairyStockfishPath();
bool runningInCi();

// Where programs look for fairy-stockfish: the directories of
// $PELVARO_FAIRY_STOCKFISH_DIRS (colon-separated) when it is set, which tests
// use to hide the engine, else PATH and then /usr/games.
QStringList fairyStockfishSearchDirs();
// The first executable "fairy-stockfish" in `dirs`, or empty.
QString findFairyStockfish(const QStringList& dirs);

}  // namespace testenv
