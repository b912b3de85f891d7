#pragma once

#include <QString>

namespace testenv {

// Path of the reference UCI engine, or empty when it is not installed.
// Under CI (CI=true) a missing engine is a failure, not a skip.
QString fairyStockfishPath();
bool runningInCi();

}  // namespace testenv
