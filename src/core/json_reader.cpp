/*
 * Turns JSON text from outside into ordered Json values and reads typed fields out of them. A text
 * is checked for NUL bytes and nesting depth and its lone surrogate escapes are rewritten, and
 * only then does a SAX parse feed TreeBuilder, which assembles the tree. The strictjson readers
 * find a value with first(), test its type and convert it; integers outside their range are
 * stopped before a cast could misbehave. A refusal leaves through refuseWith(), which does not
 * return, so code after a refused type check can rely on the type.
 */
#include "core/json_reader.h"

#include "core/structured_logger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelvaro {

// One pass without recursion, so the measuring itself cannot exhaust the stack. The text
// {"a":[1,"]["]} gives 2: the brackets inside the string are skipped.
int jsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The flag covers exactly one character after a backslash, so an escaped quote does
            // not end the string, while the quote after an escaped backslash does.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        // A closing bracket with nothing open is ignored. Otherwise stray closers in invalid text
        // would push the depth below zero and hide later nesting.
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at i, or -1.
int escapedUnit(std::string_view text, size_t i) {
    // All six characters must be present, so callers may pass an index near or past the end of the
    // text and get -1.
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    int v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(text[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

}  // namespace

// Copies lazily: stretches between bad escapes are appended whole, with `copied` marking the first
// character not yet in the output. Without a bad escape no string is built and the caller keeps
// using its own text.
std::optional<std::string> replaceLoneSurrogateEscapes(std::string_view text) {
    if (text.find("\\u") == std::string_view::npos) return std::nullopt;
    std::optional<std::string> out;
    size_t copied = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            continue;
        }
        if (c == '"') {
            inString = false;
            continue;
        }
        if (c != '\\') continue;
        const int unit = escapedUnit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            // Skipping the character after the backslash keeps an escaped backslash followed by
            // "ud800" from being taken for an escape. Invalid escapes (unit -1) also pass here
            // unchanged, for the parser to judge.
            ++i;  // the escaped character, whatever it is
            continue;
        }
        // Only a high half may start a pair. When another high half follows, this one is replaced
        // and the next is judged on its own turn.
        if (unit <= 0xDBFF) {
            const int next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // A valid pair is twelve characters; eleven here and one from the loop step past
                // both halves, so the low half is not met alone.
                i += 11;
                continue;
            }
        }
        if (!out) out.emplace().reserve(text.size());
        out->append(text.substr(copied, i - copied)).append("\\ufffd");
        // Moves to the last of the six characters of the escape; copying resumes right after it.
        i += 5;
        copied = i + 1;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

namespace {

// Builds the value as the library's own parser does (keys in the order read; a
// key read twice keeps its first place and its last value), but the library
// finds a key by a linear scan of the object, so an object of n keys took
// O(n^2): 80,000 keys froze the caller for most of a minute. Large objects
// here keep an index of their keys.
class TreeBuilder final : public nlohmann::json_sax<Json> {
public:
    // Moves the tree out, so it is called once, after a successful parse.
    Json take() { return std::move(root_); }

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    // Finds or adds the key and leaves slot_ pointing at its value for the next event. Below
    // kIndexFrom members a plain scan does and no index is allocated; from there on the hash index
    // answers.
    bool key(string_t& k) override {
        Open& o = open_.back();
        // Works on the vector beneath the ordered map, because the map's own emplace would scan
        // all keys again.
        auto& members = static_cast<Json::object_t::Container&>(*o.value->get_ptr<Json::object_t*>());
        std::size_t at = members.size();
        if (members.size() < kIndexFrom) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == k) {
                    at = i;
                    break;
                }
        } else {
            // Keeps the index at most half full, counting the key about to be added, so the probe
            // below always meets a free slot and ends. The first index is built at 16 members with
            // 128 slots, and the next at 64 members with 512.
            if (2 * (members.size() + 1) > o.index.size()) reindex(o, members);
            // The size is a power of two, so the mask replaces a modulo.
            const std::size_t mask = o.index.size() - 1;
            std::size_t slot = std::hash<std::string_view>{}(k) & mask;
            for (; o.index[slot] != 0; slot = (slot + 1) & mask)
                if (members[o.index[slot] - 1].first == k) {
                    at = o.index[slot] - 1;
                    break;
                }
            // The loop stopped at a free slot, which now records the position the new member is
            // about to take. This must come before emplace_back, which changes members.size().
            if (at == members.size()) o.index[slot] = members.size() + 1;
        }
        if (at == members.size()) members.emplace_back(std::move(k), nullptr);
        // Taken after the append, since growing the vector may move its members. For a repeated
        // key this is the old member, whose value is then overwritten.
        slot_ = &members[at].second;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    // Returning false ends the parse; the message is kept for readJsonText to hand on as the
    // reason.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

private:
    static constexpr std::size_t kIndexFrom = 16;

    // An object's open-addressed index: member position + 1, 0 for a free slot.
    struct Open {
        Json* value;
        std::vector<std::size_t> index;
    };

    // Rebuilds from the members themselves. Their keys are already distinct, so a free slot is all
    // that needs finding. Sizing to at least four times the new count keeps rebuilds rare as the
    // object grows.
    static void reindex(Open& o, const Json::object_t::Container& members) {
        std::size_t size = 64;
        while (size < 4 * (members.size() + 1)) size *= 2;
        // Entries are positions and not pointers, so they stay right when the member vector
        // reallocates.
        o.index.assign(size, 0);
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::size_t slot = std::hash<std::string_view>{}(members[i].first) & (size - 1);
            while (o.index[slot] != 0) slot = (slot + 1) & (size - 1);
            o.index[slot] = i + 1;
        }
    }

    // Where the next value goes: the root, the object's current key or the
    // end of the open list. Children are filled before their parent grows, so
    // the pointers held stay valid.
    Json* place(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *open_.back().value;
        if (parent.is_array()) {
            parent.get_ptr<Json::array_t*>()->push_back(std::move(v));
            return &parent.get_ptr<Json::array_t*>()->back();
        }
        *slot_ = std::move(v);
        // After a nested object closes, slot_ still points inside it. That does no harm, because
        // the parent's next value is preceded by its own key event.
        return slot_;
    }
    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(Json&& v) {
        // The container is placed in its parent first and only then becomes the innermost open
        // one; the other way round it would be placed into itself.
        open_.push_back({place(std::move(v)), {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json root_;
    // The containers still open, outermost first; the last one receives the next value.
    std::vector<Open> open_;
    Json* slot_ = nullptr;
    std::string error_;
};

}  // namespace

std::optional<qint64> jsonInteger(const Json& value, std::string_view what, qint64 lo, qint64 hi) {
    static const LogChannel log(QStringLiteral("Json"));
    std::optional<qint64> whole;
    // Must be tested before is_number_integer(), which is true for unsigned values too. 2^64 - 1
    // leaves `whole` empty and is refused below.
    if (value.is_number_unsigned()) {
        const quint64 u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max())) whole = qint64(u);
    } else if (value.is_number_integer()) {
        whole = value.get<qint64>();
    } else if (value.is_number_float()) {
        // 2^63 is exact as a double; everything below it converts.
        const double d = std::trunc(value.get<double>());
        // The bounds are tested on the double, before the cast, as casting a value outside them is
        // undefined. NaN fails both comparisons.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) whole = qint64(d);
    } else {
        return std::nullopt;
    }
    if (!whole || *whole < lo || *whole > hi) {
        log.warning(QStringLiteral("Ignored %1: %2 is out of range [%3, %4]")
                        .arg(QString::fromUtf8(what.data(), qsizetype(what.size())),
                             QString::fromStdString(value.dump()))
                        .arg(lo)
                        .arg(hi));
        return std::nullopt;
    }
    return whole;
}

namespace {

// The value, or none with the reason in `why`.
std::optional<Json> readJsonText(std::string_view text, std::string& why) {
    // The library stops at a NUL byte as at the end, so "1\0garbage" would read
    // as 1; a raw NUL is never valid JSON.
    if (text.find('\0') != std::string_view::npos) {
        why = "a NUL byte in the text";
        return std::nullopt;
    }
    // Checked before any tree exists. Depth 256 still passes and 257 is refused.
    if (jsonNestingDepth(text) > kMaxJsonDepth) {
        why = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    // Has to live until the parse is done, because `text` may become a view into it.
    const std::optional<std::string> repaired = replaceLoneSurrogateEscapes(text);
    if (repaired) text = *repaired;
    TreeBuilder builder;
    // The whole text must be one value: "1 2" is refused for what follows the 1.
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        why = builder.error();
        return std::nullopt;
    }
    return builder.take();
}

std::string_view viewOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<size_t>(bytes.size())}; }

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
    std::string why;
    return readJsonText(text, why);
}

std::optional<Json> parseJson(const QByteArray& bytes) { return parseJson(viewOf(bytes)); }

Json readJson(std::string_view text) {
    std::string why;
    std::optional<Json> value = readJsonText(text, why);
    if (!value) throw JsonFormatError(why);
    return std::move(*value);
}

Json readJson(const QByteArray& bytes) { return readJson(viewOf(bytes)); }

namespace strictjson {

namespace {

// Should `refuse` return instead of throwing, JsonTypeError is thrown after it, so [[noreturn]]
// holds and callers need no fallback.
[[noreturn]] void refuseWith(Refuse refuse, const std::string& why) {
    if (refuse) refuse(why);
    throw JsonTypeError(why);
}

// A null counts as absent and the next key is tried: {"a":null,"b":3} under a, b gives 3. A value
// of the wrong type is not passed over; the first one with a value is returned for the reader to
// judge. The pointer leads into `object` and lives no longer than it.
const Json* first(const Json& object, Keys keys, Refuse refuse) {
    if (!object.is_object()) refuseWith(refuse, "record is not an object");
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

// Names the first key of the list, even when the value stood under a later one. The list must not
// be empty.
[[noreturn]] void mistyped(Keys keys, const char* expected, Refuse refuse) {
    refuseWith(refuse, std::string("\"") + *keys.begin() + "\" is not " + expected);
}

}  // namespace

const Json* field(const Json& object, Keys keys, Refuse refuse) { return first(object, keys, refuse); }

std::optional<QString> text(const Json& object, Keys keys, Refuse refuse) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    if (!v->is_string()) mistyped(keys, "a text", refuse);
    return QString::fromStdString(v->get<std::string>());
}

std::optional<bool> flag(const Json& object, Keys keys, Refuse refuse) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) mistyped(keys, "a flag", refuse);
    return v->get<bool>();
}

std::optional<qint64> integer(const Json& object, Keys keys, Refuse refuse, qint64 lo, qint64 hi) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    // A number written with a fraction, such as 3.0, is refused here. The IntegerRule overload can
    // allow it.
    if (!v->is_number_integer()) mistyped(keys, "an integer", refuse);
    // A value out of range leaves a log line from jsonInteger as well as the refusal.
    const auto n = jsonInteger(*v, *keys.begin(), lo, hi);
    if (!n) mistyped(keys, "an integer in range", refuse);
    return n;
}

// With `written`, " -0x1F " gives -31; without it the blanks alone make the result none.
std::optional<qint64> integerFromText(const QString& raw, bool written) {
    QString t = written ? raw.trimmed() : raw;
    const bool hex = written;
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    // Needs a digit after the prefix. A bare "0x" stays decimal and fails on its x below.
    if (hex && t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty()) return std::nullopt;
    // Checks each character first because toLongLong is laxer: it would take a second sign or
    // blanks, so "+-5" would otherwise pass.
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        if (!(digit || (base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))))) return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    // The digits are valid here, so this catches a value too large for qint64.
    if (!ok) return std::nullopt;
    return negative ? -v : v;
}

namespace {

qint64 saturated(const Json& v, qint64 lo, qint64 hi) {
    if (v.is_number_unsigned()) {
        const quint64 u = v.get<quint64>();
        // Compared as unsigned before the cast: with bounds 0 and 99, 2^64 - 1 gives 99 and does
        // not wrap to -1.
        return u > quint64(hi) ? hi : std::max(lo, qint64(u));
    }
    if (v.is_number_integer()) return std::clamp(v.get<qint64>(), lo, hi);
    const double d = std::trunc(v.get<double>());
    if (!(d > double(lo))) return lo;  // NaN too
    // The largest qint64 becomes 2^63 as a double, so anything reaching the cast below fits in a
    // qint64.
    if (!(d < double(hi))) return hi;
    // Large bounds may round when turned into doubles; clamping again as integers restores the
    // exact limits.
    return std::clamp(qint64(d), lo, hi);
}

// One value read as `rule` says; `keys` name it in a refusal.
std::optional<qint64> integerValue(const Json* v, Keys keys, const IntegerRule& rule, Refuse refuse) {
    std::optional<qint64> n;
    bool readable = true;
    if (rule.saturating && (v->is_number_integer() || (rule.fractions && v->is_number_float()))) {
        n = saturated(*v, rule.lo, rule.hi);
    } else if (v->is_number_integer() || (rule.fractions && v->is_number_float())) {
        n = jsonInteger(*v, *keys.begin(), rule.lo, rule.hi);
    } else if (v->is_string() && rule.texts != IntegerRule::Texts::refused) {
        n = integerFromText(QString::fromStdString(v->get<std::string>()),
                            rule.texts == IntegerRule::Texts::written);
        // Saturation applies to numbers only; a text past the bounds is not moved to the nearer
        // one.
        if (n && (*n < rule.lo || *n > rule.hi)) n.reset();
    } else {
        readable = false;
    }
    // A forgiving rule turns any failure into none, but only for the value: a record that is not
    // an object was already refused in first().
    if (n || rule.forgiving) return n;
    const char* kind = rule.fractions ? (readable ? "a number in range" : "a number") : (readable ? "an integer in range" : "an integer");
    mistyped(keys, kind, refuse);
}

}  // namespace

std::optional<qint64> integer(const Json& object, Keys keys, const IntegerRule& rule, Refuse refuse) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    return integerValue(v, keys, rule, refuse);
}

std::optional<qint64> integerOf(const Json& value, const char* what, const IntegerRule& rule, Refuse refuse) {
    // Null is none here even under a strict rule, whereas integers() passes its items straight to
    // integerValue, which refuses a null.
    if (value.is_null()) return std::nullopt;
    return integerValue(&value, {what}, rule, refuse);
}

std::optional<double> real(const Json& object, Keys keys, Refuse refuse) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    if (!v->is_number()) mistyped(keys, "a number", refuse);
    return v->get<double>();
}

std::optional<double> real(const Json& object, Keys keys, const RealRule& rule, Refuse refuse) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    return realOf(*v, *keys.begin(), rule, refuse);
}

std::optional<double> realOf(const Json& value, const char* what, const RealRule& rule, Refuse refuse) {
    if (value.is_null()) return std::nullopt;
    const Json* v = &value;
    std::optional<double> d;
    if (v->is_number()) {
        d = v->get<double>();
    } else if (v->is_string() && rule.texts) {
        bool ok = false;
        const double parsed = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed)) d = parsed;
    }
    if (d || rule.forgiving) return d;
    mistyped({what}, "a number", refuse);
}

const Json* object(const Json& record, Keys keys, Refuse refuse) {
    const Json* v = first(record, keys, refuse);
    if (v && !v->is_object()) mistyped(keys, "an object", refuse);
    return v;
}

const Json* list(const Json& record, Keys keys, Refuse refuse) {
    const Json* v = first(record, keys, refuse);
    if (v && !v->is_array()) mistyped(keys, "a list", refuse);
    return v;
}

// An absent or null field gives none and an empty list gives an empty QStringList, so callers can
// tell them apart. A single item of another type, null included, refuses the field.
std::optional<QStringList> texts(const Json& record, Keys keys, Refuse refuse) {
    const Json* v = list(record, keys, refuse);
    if (!v) return std::nullopt;
    QStringList out;
    for (const Json& item : *v) {
        if (!item.is_string()) mistyped(keys, "a list of texts", refuse);
        out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

// QMap sorts by key, so the order of the members in the JSON is not kept.
std::optional<QMap<QString, QString>> textMap(const Json& record, Keys keys, Refuse refuse) {
    const Json* v = object(record, keys, refuse);
    if (!v) return std::nullopt;
    QMap<QString, QString> out;
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it->is_string()) mistyped(keys, "a map of texts", refuse);
        out.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    return out;
}

std::optional<QList<qint64>> integers(const Json& record, Keys keys, const IntegerRule& rule, Refuse refuse) {
    const Json* v = list(record, keys, refuse);
    if (!v) return std::nullopt;
    IntegerRule each = rule;
    each.forgiving = false;  // a list is read whole or refused
    QList<qint64> out;
    // Dereferencing is sound because a rule that is not forgiving either yields a number or
    // throws.
    for (const Json& item : *v) out << *integerValue(&item, keys, each, refuse);
    return out;
}

void missing(Keys keys, Refuse refuse) { refuseWith(refuse, std::string("\"") + *keys.begin() + "\" is missing"); }

// An empty text is present and passes; only an absent or null one is missing.
QString requiredText(const Json& object, Keys keys, Refuse refuse) {
    auto t = text(object, keys, refuse);
    if (!t) missing(keys, refuse);
    return *t;
}

// Under a forgiving rule a value that cannot be read also ends up here as none, and is reported as
// missing.
qint64 requiredInteger(const Json& object, Keys keys, const IntegerRule& rule, Refuse refuse) {
    const auto n = integer(object, keys, rule, refuse);
    if (!n) missing(keys, refuse);
    return *n;
}

std::optional<QDateTime> instant(const Json& object, Keys keys, Refuse refuse, Unreadable unreadable) {
    const auto t = text(object, keys, refuse);
    if (!t) return std::nullopt;
    QDateTime d = QDateTime::fromString(*t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(*t, Qt::ISODate);
    if (d.isValid()) return d;
    if (unreadable == Unreadable::refused) mistyped(keys, "a date", refuse);
    return std::nullopt;
}

const Json& fields(const Json& record) { return fields(&record); }

const Json& fields(const Json* record) {
    // Static, so the returned reference outlives the call. In the other case it refers to the
    // caller's record, which must stay alive while it is used.
    static const Json empty = Json::object();
    return record && record->is_object() ? *record : empty;
}

QString textForm(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_unsigned()) return QString::number(v.get<quint64>());
    if (v.is_number_integer()) return QString::number(v.get<qint64>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The limit keeps the cast well inside qint64 and the digits exact: 3.0 shows as "3",
        // while 2.5 goes on to the JSON text.
        if (std::floor(d) == d && std::abs(d) < 1e15) return QString::number(qint64(d));
    }
    // A value built in code may hold a text that is not UTF-8; printing it must not throw.
    return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> looseText(const Json& record, Keys keys) {
    // fields() swaps a record of another shape for an empty object, so the strict lookup finds
    // nothing instead of refusing.
    const Json* v = field(fields(record), keys);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QString> textOfAny(const Json& object, Keys keys, Refuse refuse) {
    const Json* v = first(object, keys, refuse);
    if (!v) return std::nullopt;
    return textForm(*v);
}

Json isoOrNull(const std::optional<QDateTime>& when) {
    if (!when) return nullptr;
    // Converted to UTC first, so the text ends in Z: 12:00 at +02:00 is written as 10:00:00.000Z.
    return when->toUTC().toString(Qt::ISODateWithMs).toStdString();
}

Json textOrNull(const std::optional<QString>& value) {
    // Only an absent value becomes null; an empty text is written as "".
    if (!value) return nullptr;
    return value->toStdString();
}

}  // namespace strictjson

}  // namespace pelvaro
