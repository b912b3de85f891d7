/*
 * Formats a remaining time for a clock, dropping part seconds: 3725900 ms gives 3725 s, so h is 1,
 * m is 62 - 60 = 2, s is 3725 - 3720 = 5, and the text is "1:02:05".
 */
#include "core/countdown_text.h"

namespace pelvaro {

QString formatCountdown(qint64 ms) {
    if (ms < 0) ms = 0;
    const qint64 totalSeconds = ms / 1000;
    const qint64 h = totalSeconds / 3600;
    const qint64 m = totalSeconds / 60 - 60 * h;
    const qint64 s = totalSeconds - 60 * (totalSeconds / 60);
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h < 1) return mm + ":" + ss;
    return QString::number(h) + ":" + mm + ":" + ss;
}

}  // namespace pelvaro
