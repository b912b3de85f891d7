#pragma once

#include "services/http_client.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace pelvaro {

// A value of the wrong JSON type under an accepted key: the whole reading fails.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict readers of the social records: each field lists its keys in order and
// the first one present and not null wins.
namespace strictjson {
using Keys = std::initializer_list<const char*>;
std::optional<QString> text(const Json& object, Keys keys);
std::optional<bool> flag(const Json& object, Keys keys);
std::optional<qint64> integer(const Json& object, Keys keys);
// Text that does not parse counts as missing; a non-text value is a type error.
std::optional<QDateTime> instant(const Json& object, Keys keys);
Json isoOrNull(const std::optional<QDateTime>& when);
Json textOrNull(const std::optional<QString>& value);
}  // namespace strictjson

// "Now" for the readers' defaults; tests replace it.
using NowFn = std::function<QDateTime()>;
QDateTime socialNow();
void setSocialClock(NowFn now);  // empty: the system clock

// The words screens look for in a failure: "Network error: ", "Timeout: ", "HTTP <status>: " + body.
QString clientFailureText(const ApiError& error);

// Debug lines of the social code: printed only with PELVARO_DEBUG_LOG=1, the payload
// masked, message texts shown as "<N chars>", the line cut at 500 characters.
bool socialDebugEnabled();
QString payloadForLog(const Json& payload);
// At most 500 characters, a longer line ending in "… (+N)".
QString cutLine(const QString& line);
void socialDebug(const QString& prefix, const Json& payload);

// One path segment: "/", "?", "#" and "%" cannot leave it.
QString pathSegment(const QString& id);

}  // namespace pelvaro
