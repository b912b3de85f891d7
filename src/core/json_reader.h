#pragma once

// Reading outside JSON: parsing with a size-independent nesting cap and the
// repair of half surrogate pairs, range-checked integers, and the strict field
// readers every record reader builds on.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelvaro {

using Json = nlohmann::ordered_json;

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

// A value of the wrong JSON type under an accepted key: the whole reading fails.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The strict field readers: a field lists its keys in order and the first one
// present and not null wins; none when no key has a value. A value of another
// type, or a record that is not an object, is refused with the reason
// ("\"key\" is not a text"): `refuse` throws the feature's own error, by
// default JsonTypeError. Integers are whole JSON numbers within [lo, hi]
// (jsonInteger), never texts or fractions.
namespace strictjson {
using Keys = std::initializer_list<const char*>;
using Refuse = void (*)(const std::string& why);
std::optional<QString> text(const Json& object, Keys keys, Refuse refuse = nullptr);
std::optional<bool> flag(const Json& object, Keys keys, Refuse refuse = nullptr);
std::optional<qint64> integer(const Json& object, Keys keys, Refuse refuse = nullptr,
                              qint64 lo = std::numeric_limits<qint64>::min(),
                              qint64 hi = std::numeric_limits<qint64>::max());
template <typename T>
std::optional<T> integer(const Json& object, Keys keys, Refuse refuse = nullptr) {
    static_assert(std::numeric_limits<T>::is_signed && sizeof(T) <= sizeof(qint64));
    const auto v = integer(object, keys, refuse, qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max()));
    return v ? std::optional<T>(T(*v)) : std::nullopt;
}
// What an integer field accepts beyond a whole JSON number in [lo, hi]. Readers
// of older replies take numbers the server wrote with a fraction, or a count
// written as a text; a forgiving field reads a value it cannot take as missing
// instead of refusing the record.
struct IntegerRule {
    // `digits`: a sign and decimal digits only; `written`: also blanks around
    // and "0x" with hexadecimal digits, as hand-edited profiles hold them.
    enum class Texts { refused, digits, written };
    qint64 lo = std::numeric_limits<qint64>::min();
    qint64 hi = std::numeric_limits<qint64>::max();
    bool fractions = false;  // cut toward zero
    Texts texts = Texts::refused;
    bool forgiving = false;
    // A number past [lo, hi] reads as the nearer bound instead of failing, as
    // counts shown in a fixed width are.
    bool saturating = false;
};
// A text as IntegerRule reads it (`written` or `digits`); none for anything else.
std::optional<qint64> integerFromText(const QString& text, bool written);
std::optional<qint64> integer(const Json& object, Keys keys, const IntegerRule& rule, Refuse refuse = nullptr);
// One value, such as an item of a list, read as an integer field is (null: none);
// `what` names it in a refusal.
std::optional<qint64> integerOf(const Json& value, const char* what, const IntegerRule& rule, Refuse refuse = nullptr);
// Any JSON number.
std::optional<double> real(const Json& object, Keys keys, Refuse refuse = nullptr);
// What a real field accepts beyond a JSON number: a number written as a text
// (blanks around it allowed), and a forgiving field that reads what it cannot
// take as missing.
struct RealRule {
    bool texts = false;
    bool forgiving = false;
};
std::optional<double> real(const Json& object, Keys keys, const RealRule& rule, Refuse refuse = nullptr);
// One value read as a real field is (null: none).
std::optional<double> realOf(const Json& value, const char* what, const RealRule& rule, Refuse refuse = nullptr);
// A present value must be an object / a list.
const Json* object(const Json& object, Keys keys, Refuse refuse = nullptr);
const Json* list(const Json& object, Keys keys, Refuse refuse = nullptr);
// A list whose every item is a text.
std::optional<QStringList> texts(const Json& object, Keys keys, Refuse refuse = nullptr);
// An object whose every value is a text, by key.
std::optional<QMap<QString, QString>> textMap(const Json& object, Keys keys, Refuse refuse = nullptr);
// A list whose every item is an integer as `rule` reads it.
std::optional<QList<qint64>> integers(const Json& object, Keys keys, const IntegerRule& rule, Refuse refuse = nullptr);
// Fields a record cannot do without: a missing one is refused ("\"key\" is missing").
[[noreturn]] void missing(Keys keys, Refuse refuse = nullptr);
QString requiredText(const Json& object, Keys keys, Refuse refuse = nullptr);
qint64 requiredInteger(const Json& object, Keys keys, const IntegerRule& rule, Refuse refuse = nullptr);
// An ISO date-time text (with or without milliseconds); a non-text value is
// refused, and a text that is no date counts as missing unless `unreadable`
// says it is refused ("\"key\" is not a date").
enum class Unreadable { missing, refused };
std::optional<QDateTime> instant(const Json& object, Keys keys, Refuse refuse = nullptr,
                                 Unreadable unreadable = Unreadable::missing);
// The first value present and not null under the keys, of any type.
const Json* field(const Json& object, Keys keys, Refuse refuse = nullptr);
// The record itself, or an empty object when it is not one: for replies whose
// records may be of another shape and then simply have no fields.
const Json& fields(const Json& record);
const Json& fields(const Json* record);  // null: no fields
// A value as a screen shows it: a text as it is, a whole number (also one
// written with a fraction of zero, below 10^15) as its digits, anything else
// as its JSON text.
QString textForm(const Json& value);
// A text under the keys, for replies read forgivingly: a value of another
// type, or a record that is not an object, reads as none.
std::optional<QString> looseText(const Json& record, Keys keys);
// Any value under the keys in its text form; none when missing or null.
std::optional<QString> textOfAny(const Json& object, Keys keys, Refuse refuse = nullptr);
Json isoOrNull(const std::optional<QDateTime>& when);
Json textOrNull(const std::optional<QString>& value);
}  // namespace strictjson

}  // namespace pelvaro
