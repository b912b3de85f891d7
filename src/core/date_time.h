#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace pelvaro {

// Reads an ISO-8601 date-time: a date ("2024-03-05" or "20240305"), optionally a
// time after "T" or a blank (minutes, seconds and a fraction optional) and a
// zone ("Z" or an offset such as "+07:00"). With a zone the result is the UTC
// instant, without one a local time. None for any other text.
std::optional<QDateTime> tryParseDateTime(const QString& text);

}  // namespace pelvaro
