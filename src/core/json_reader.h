#pragma once

// Tolerant reading of server JSON and stored JSON values: a field is found under
// the key as given or under its snake_case / camelCase twin, and a missing,
// null or mistyped value takes the caller's default.

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelvaro {

using Json = nlohmann::ordered_json;

// "accessToken" → "access_token"; "userID" → "user_id".
std::string toSnakeCase(std::string_view key);
// "access_token" → "accessToken".
std::string toCamelCase(std::string_view key);

// How deeply lists and objects of outside JSON may nest. The JSON library
// copies, compares and prints values recursively, so a text of a few hundred
// kilobytes of brackets would otherwise overflow the stack of whoever touches
// the value next.
inline constexpr int kMaxJsonDepth = 256;
// The largest text read from the server as JSON: a REST reply's body, a
// WebSocket frame (in characters). The client parses them on the UI thread;
// this is many times any payload the server sends, and the slowest text of
// this size still parses within a frame budget of 100 ms.
inline constexpr qsizetype kMaxServerJsonBytes = 512 * 1024;
// Deepest nesting of lists and objects in a JSON text (brackets outside
// strings; the text need not be valid).
int jsonNestingDepth(std::string_view text);

// Senders that cut UTF-16 text leave half a surrogate pair escaped in a string,
// and the JSON library refuses the whole text for it: the text with each such
// escape written as "\ufffd" (same length), or none when it holds none.
std::optional<std::string> replaceLoneSurrogateEscapes(std::string_view text);

// Parses text as JSON; none for malformed input (a raw NUL byte included) or
// input nested deeper than kMaxJsonDepth (never throws). An escaped half of a
// surrogate pair reads as U+FFFD.
std::optional<Json> parseJson(std::string_view text);
std::optional<Json> parseJson(const QByteArray& bytes);

// The same reading for callers that report why a text was refused: throws
// JsonFormatError with the reason.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
Json readJson(std::string_view text);
Json readJson(const QByteArray& bytes);

// A JSON number as a whole number in [lo, hi], fractions cut toward zero;
// none for anything else. Converting 1e308 or 2^64 - 1 to an integer as the
// library does is undefined, so a number out of range is refused here, with a
// log line naming `what`.
std::optional<qint64> jsonInteger(const Json& value, std::string_view what,
                                  qint64 lo = std::numeric_limits<qint64>::min(),
                                  qint64 hi = std::numeric_limits<qint64>::max());
template <typename T>
std::optional<T> jsonInteger(const Json& value, std::string_view what) {
    static_assert(std::numeric_limits<T>::is_signed && sizeof(T) <= sizeof(qint64));
    const auto v = jsonInteger(value, what, qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max()));
    return v ? std::optional<T>(T(*v)) : std::nullopt;
}

class JsonReader {
public:
    // A reader over an object; anything else reads as an empty object.
    explicit JsonReader(const Json& object);
    JsonReader(Json&&) = delete;  // the reader keeps a pointer: keep the value alive
    JsonReader(const JsonReader&) = default;

    const Json& json() const { return *object_; }
    bool isObject() const;

    // The value under the key or its twin, none when absent or null.
    const Json* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }

    // Texts; numbers and booleans are taken as their text.
    QString string(std::string_view key, const QString& fallback = {}) const;
    std::optional<QString> optString(std::string_view key) const;
    // Whole numbers; numeric texts are parsed, real numbers cut towards zero.
    qint64 integer(std::string_view key, qint64 fallback = 0) const;
    std::optional<qint64> optInteger(std::string_view key) const;
    double number(std::string_view key, double fallback = 0) const;
    std::optional<double> optNumber(std::string_view key) const;
    // true/false, "true"/"false" (any case), 1/0.
    bool boolean(std::string_view key, bool fallback = false) const;
    std::optional<bool> optBoolean(std::string_view key) const;
    // A nested object (empty when absent or not an object).
    JsonReader object(std::string_view key) const;
    // A list (empty when absent or not a list).
    const Json& array(std::string_view key) const;
    QStringList stringList(std::string_view key) const;

    static std::optional<QString> asString(const Json& value);
    static std::optional<qint64> asInteger(const Json& value, std::string_view what = {});
    static std::optional<double> asNumber(const Json& value);
    static std::optional<bool> asBoolean(const Json& value);

private:
    const Json* object_;
};

}  // namespace pelvaro
