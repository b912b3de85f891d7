#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace pelvaro {

using Json = nlohmann::ordered_json;

// True when a key names a secret: its lower-case form contains "password",
// "token" or "secret", or names a guest's id ("firebaseUid", "sentFirebaseUid",
// "storedGuestUid") or the device id ("deviceId", "device_id"), which sign
// that guest in without a password.
bool isSecretKey(std::string_view key);
bool isSecretKey(const QString& key);

// "***@" followed by the part after the first "@"; "***" when there is no "@"
// or the text starts with one.
QString maskEmail(const QString& text);

// A copy with secrets hidden at every depth of objects and lists: the value of a
// secret key becomes "***" unless it is a boolean, or a number under a key that
// names a count ("count", "len", "size", "total"); so do the id fields ("id",
// "uid", "user_id") of an object whose "isGuest"/"is_guest" is true (a guest's
// id is its credential); a text (or a list of texts) under a key containing
// "email" is reduced by maskEmail. Everything else is kept, in the same key order.
Json maskSensitive(const Json& value);

// The same rules for URL query items.
QUrlQuery maskQuery(const QUrlQuery& query);
// The URL as text with a masked query (for log lines that must show one).
QString maskUrl(const QUrl& url);

// Values that must never be printed whatever key they travel under (the shared
// server key, tokens): every log line has them replaced by "***".
void registerSecretValue(const QString& value);
void unregisterSecretValue(const QString& value);
QString redactSecretValues(QString line);
// A value kept in the key store: registered, and so are the texts inside it
// that sign someone in when it is JSON (under secret keys, ids, e-mails and
// login identifiers: a saved password, a guest's id).
void registerStoredSecret(const QString& value);

}  // namespace pelvaro
