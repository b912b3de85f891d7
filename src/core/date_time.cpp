/*
 * Parses a date-time in two stages: a regular expression splits the text into fields, then QDate
 * and QTime reject values out of range, such as month 13 or hour 24.
 */
#include "core/date_time.h"

#include <QRegularExpression>

namespace pelvaro {

std::optional<QDateTime> tryParseDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Fractions finer than a millisecond are cut off.
    const int millis = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(hour, minute, second, millis);
    if (!time.isValid()) return std::nullopt;
    if (m.captured(8).isEmpty()) return QDateTime(date, time, Qt::LocalTime);
    int offsetSeconds = 0;
    // The sign is captured only for a numeric offset, so "Z" keeps an offset of zero.
    if (!m.captured(9).isEmpty()) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // The fields are first taken as UTC, then the offset is subtracted: 10:00 with "+07:00" is
    // moved back 25200 s to 03:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

}  // namespace pelvaro
