#pragma once

#include "services/result.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>

namespace pelvaro {

struct ApiError;

// What a failed call means for the player. Time-outs, refused connections and
// cancelled calls are network failures; 401/403 authentication; 404 not found;
// any other answered status a server failure; a reply that cannot be read is
// unexpected.
FailureKind failureKindOf(const ApiError& error);
// The message of failureKindOf in the language in force.
QString failureMessage(const ApiError& error);

// A technical description of a failed call for logs and for failureKindOfText:
// "HTTP <status>: <client text>", else "<kind name>: <client text>".
QString failureDetail(const ApiError& error);

// The kind behind a failure's technical description ("HTTP 401: …",
// "Timeout: …", "UNAUTHORIZED", "Network error: …", an exception's text).
// Anything it cannot place is unexpected, so a screen never shows the
// description itself.
FailureKind failureKindOfText(const QString& detail);
// The player's message for such a description, in the language in force.
QString failureMessageFor(const QString& detail);

// The reason a refusal's body gives ("message", "error", "detail", "reason"),
// when it is written for people: none for a code or an enum name
// ("INVALID_IMAGE"), a status phrase ("Not Found"), an exception's text, a number or an overlong text.
std::optional<QString> humanServerReason(const QByteArray& body);
// The same, trying only these keys in this order.
std::optional<QString> humanServerReason(const QByteArray& body, std::initializer_list<const char*> keys);
// One text, when it reads as written for people.
std::optional<QString> humanReason(const QString& text);
// The human reason in a refused status's description ("HTTP 403: {\"error\": …}"); none for 5xx.
std::optional<QString> humanReasonOfDetail(const QString& detail);
// What a screen shows for such a description: the server's human reason, else failureMessageFor.
QString failureTextFor(const QString& detail);
// "<prefix>: <reason>" when the server gave one, else "<prefix>: <status>".
QString refusalText(const QString& prefix, const std::optional<QString>& reason, int status);

}  // namespace pelvaro
