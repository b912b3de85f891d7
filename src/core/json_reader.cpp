#include "core/json_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

const Json& emptyObject() {
    static const Json value = Json::object();
    return value;
}

const Json& emptyArray() {
    static const Json value = Json::array();
    return value;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string toSnakeCase(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 4);
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (std::isupper(static_cast<unsigned char>(c))) {
            const bool prevLowerOrDigit =
                i > 0 && (std::islower(static_cast<unsigned char>(key[i - 1])) || std::isdigit(static_cast<unsigned char>(key[i - 1])));
            const bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
            const bool prevUpper = i > 0 && std::isupper(static_cast<unsigned char>(key[i - 1]));
            if (!out.empty() && out.back() != '_' && (prevLowerOrDigit || (prevUpper && nextLower))) out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

std::string toCamelCase(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    bool upperNext = false;
    for (char c : key) {
        if (c == '_') {
            upperNext = !out.empty();
            continue;
        }
        out += upperNext ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upperNext = false;
    }
    return out;
}

int jsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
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
            ++i;  // the escaped character, whatever it is
            continue;
        }
        if (unit <= 0xDBFF) {
            const int next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 11;
                continue;
            }
        }
        if (!out) out.emplace().reserve(text.size());
        out->append(text.substr(copied, i - copied)).append("\\ufffd");
        i += 5;
        copied = i + 1;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

std::optional<Json> parseJson(std::string_view text) {
    // The library stops at a NUL byte as at the end, so "1\0garbage" would read
    // as 1; a raw NUL is never valid JSON.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (jsonNestingDepth(text) > kMaxJsonDepth) return std::nullopt;
    const std::optional<std::string> repaired = replaceLoneSurrogateEscapes(text);
    if (repaired) text = *repaired;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QByteArray& bytes) {
    return parseJson(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

JsonReader::JsonReader(const Json& object) : object_(object.is_object() ? &object : &emptyObject()) {}

bool JsonReader::isObject() const { return object_->is_object(); }

const Json* JsonReader::find(std::string_view key) const {
    const auto lookup = [this](const std::string& k) -> const Json* {
        const auto it = object_->find(k);
        if (it == object_->end() || it->is_null()) return nullptr;
        return &*it;
    };
    const std::string given(key);
    if (const Json* v = lookup(given)) return v;
    const std::string snake = toSnakeCase(key);
    if (snake != given)
        if (const Json* v = lookup(snake)) return v;
    const std::string camel = toCamelCase(key);
    if (camel != given)
        if (const Json* v = lookup(camel)) return v;
    // camelCase of a snake key written with a capitalised acronym ("userID").
    const std::string lowered = lowerAscii(camel);
    for (auto it = object_->begin(); it != object_->end(); ++it) {
        if (!it->is_null() && lowerAscii(toCamelCase(it.key())) == lowered) return &*it;
    }
    return nullptr;
}

std::optional<QString> JsonReader::asString(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer()) return QString::number(value.get<qint64>());
    if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

std::optional<qint64> JsonReader::asInteger(const Json& value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const quint64 u = value.get<quint64>();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok) return v;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<qint64>(std::trunc(d));
    }
    return std::nullopt;
}

std::optional<double> JsonReader::asNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

std::optional<bool> JsonReader::asBoolean(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const qint64 v = value.get<qint64>();
        if (v == 0 || v == 1) return v == 1;
    }
    if (value.is_string()) {
        const std::string text = lowerAscii(value.get<std::string>());
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
    }
    return std::nullopt;
}

QString JsonReader::string(std::string_view key, const QString& fallback) const {
    return optString(key).value_or(fallback);
}

std::optional<QString> JsonReader::optString(std::string_view key) const {
    const Json* v = find(key);
    return v ? asString(*v) : std::nullopt;
}

qint64 JsonReader::integer(std::string_view key, qint64 fallback) const { return optInteger(key).value_or(fallback); }

std::optional<qint64> JsonReader::optInteger(std::string_view key) const {
    const Json* v = find(key);
    return v ? asInteger(*v) : std::nullopt;
}

double JsonReader::number(std::string_view key, double fallback) const { return optNumber(key).value_or(fallback); }

std::optional<double> JsonReader::optNumber(std::string_view key) const {
    const Json* v = find(key);
    return v ? asNumber(*v) : std::nullopt;
}

bool JsonReader::boolean(std::string_view key, bool fallback) const { return optBoolean(key).value_or(fallback); }

std::optional<bool> JsonReader::optBoolean(std::string_view key) const {
    const Json* v = find(key);
    return v ? asBoolean(*v) : std::nullopt;
}

JsonReader JsonReader::object(std::string_view key) const {
    const Json* v = find(key);
    return JsonReader(v ? *v : emptyObject());
}

const Json& JsonReader::array(std::string_view key) const {
    const Json* v = find(key);
    return v && v->is_array() ? *v : emptyArray();
}

QStringList JsonReader::stringList(std::string_view key) const {
    QStringList out;
    for (const auto& item : array(key))
        if (auto s = asString(item)) out << *s;
    return out;
}

}  // namespace pelvaro
