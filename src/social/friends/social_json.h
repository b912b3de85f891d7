#pragma once

#include "core/json_reader.h"
#include "services/http_client.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace pelvaro {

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
