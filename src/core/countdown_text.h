#pragma once

#include <QString>

namespace pelvaro {

// A remaining time as a clock shows it: "mm:ss" below an hour, else "h:mm:ss"; negative counts as zero.
QString formatCountdown(qint64 ms);

}  // namespace pelvaro
