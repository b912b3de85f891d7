/*
 * Converts timestamps from JSON numbers or ISO-style text to milliseconds since the Unix epoch.
 * Input that cannot be read as a time gives nullopt.
 */
#include "services/server_time.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

#include <nlohmann/json.hpp>

namespace pelvaro {

std::optional<double> parseIsoTimestamp(const QString& input) {
    // Date, optional time with up to six fractional digits, optional zone.
    static const QRegularExpression re(
        R"(^\s*([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d{1,6}))?)?)?)?\s*(Z|z|[+-]\d\d(?::?\d\d)?)?\s*$)");
    const auto m = re.match(input);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Padding on the right turns the digits into microseconds: "5" becomes 500000 and adds 500 ms,
    // while "1234" becomes 123400 and adds 123 ms.
    const QString fraction = m.captured(7).leftJustified(6, '0');
    const qint64 micros = fraction.toLongLong();
    const QTime time(hour, minute, second);
    // The pattern checks only the digits' layout; an hour of 24 or a second of 60 is rejected
    // here.
    if (!time.isValid()) return std::nullopt;

    const QString zone = m.captured(8);
    QDateTime dt;
    // A time without a zone is read in this machine's local zone, so its result depends on the
    // device.
    if (zone.isEmpty()) {
        dt = QDateTime(date, time, Qt::LocalTime);
    } else if (zone.compare("Z", Qt::CaseInsensitive) == 0) {
        dt = QDateTime(date, time, QTimeZone::utc());
    } else {
        QString digits = zone.mid(1);
        digits.remove(':');
        const int hh = digits.left(2).toInt();
        const int mm = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        // The sign covers hours and minutes together: "-05:30" gives (18000 + 1800) * -1 = -19800
        // seconds.
        const int offset = (hh * 3600 + mm * 60) * (zone.startsWith('-') ? -1 : 1);
        dt = QDateTime(date, time, QTimeZone(offset));
    }
    if (!dt.isValid()) return std::nullopt;
    // Whole milliseconds of the fraction added to the instant's: the same as
    // flooring the total in microseconds, without overflowing it for years
    // far from now.
    return double(dt.toMSecsSinceEpoch() + micros / 1000);
}

std::optional<double> parseServerTimestamp(const nlohmann::ordered_json& value) {
    if (value.is_number()) {
        const double n = value.get<double>();
        if (!std::isfinite(n)) return std::nullopt;
        // Numbers below 1e12 are taken as seconds, others as milliseconds: 1700000000 becomes
        // 1700000000000, which would itself pass through unchanged.
        return n < 1e12 ? n * 1000.0 : n;
    }
    if (value.is_string()) return parseIsoTimestamp(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

}  // namespace pelvaro
