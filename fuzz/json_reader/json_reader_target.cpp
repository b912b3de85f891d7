// The tolerant JSON reader: parsing of outside text, and every typed read of
// a field under its own key, its snake_case and camelCase twins and the keys
// the client reads, at every depth of nested objects.

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

const char* const kClientKeys[] = {"accessToken", "access_token", "userId", "userID", "user_id", "event",
                                   "clientConfig", "serverTimestamp", "clientTimestamp", "elo", "eloRatings",
                                   "username", "roomId", "gameId", "fen", "moves", "reason", "message", "type"};

void checkField(const JsonReader& reader, const std::string& key) {
    const Json* found = reader.find(key);
    FUZZ_CHECK(reader.has(key) == (found != nullptr), "has/find disagree on " + show(key));
    if (found) FUZZ_CHECK(!found->is_null(), "find gave a null for " + show(key));

    // A read gives the value or the caller's fallback, never anything else.
    const auto text = reader.optString(key);
    FUZZ_CHECK(reader.string(key, QStringLiteral("\x01fallback")) == text.value_or(QStringLiteral("\x01fallback")),
               "string and optString disagree on " + show(key));
    FUZZ_CHECK(!text || found, "a text without a field for " + show(key));
    const auto whole = reader.optInteger(key);
    FUZZ_CHECK(reader.integer(key, -7) == whole.value_or(-7), "integer and optInteger disagree on " + show(key));
    if (whole && found->is_number_integer())
        FUZZ_CHECK(*whole == found->get<qint64>(), "integer changed the number under " + show(key));
    const auto real = reader.optNumber(key);
    if (real) FUZZ_CHECK(std::isfinite(*real) || found->is_number(), "non-finite number from a text under " + show(key));
    const auto flag = reader.optBoolean(key);
    FUZZ_CHECK(reader.boolean(key, true) == flag.value_or(true), "boolean and optBoolean disagree on " + show(key));
    const Json& list = reader.array(key);
    FUZZ_CHECK(list.is_array(), "array() gave a non-list under " + show(key));
    FUZZ_CHECK(reader.stringList(key).size() <= static_cast<qsizetype>(list.size()), "stringList grew");
    FUZZ_CHECK(reader.object(key).json().is_object(), "object() gave a non-object under " + show(key));
}

void walk(const JsonReader& reader, int depth) {
    if (depth > 8) return;
    int n = 0;
    for (auto it = reader.json().begin(); it != reader.json().end() && n < 16; ++it, ++n) {
        const std::string key = it.key();
        for (const std::string& variant : {key, toSnakeCase(key), toCamelCase(key)}) checkField(reader, variant);
        if (it->is_object()) walk(reader.object(key), depth + 1);
        if (it->is_array())
            for (const Json& item : *it)
                if (item.is_object()) walk(JsonReader(item), depth + 1);
    }
    for (const char* key : kClientKeys) checkField(reader, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    const std::optional<Json> value = parseJson(text);
    const bool shallow = jsonNestingDepth(text) <= kMaxJsonDepth;
    const bool noNul = text.find('\0') == std::string_view::npos;
    // Lone surrogate escapes are written as U+FFFD first: same length, and
    // nothing left to replace.
    const std::optional<std::string> repaired = replaceLoneSurrogateEscapes(text);
    if (repaired) {
        FUZZ_CHECK(repaired->size() == text.size(), "the repair changed the length of " + show(text));
        FUZZ_CHECK(!replaceLoneSurrogateEscapes(*repaired), "the repair left a lone surrogate in " + show(text));
    }
    const std::string_view accepted = repaired ? std::string_view(*repaired) : text;
    FUZZ_CHECK(value.has_value() == (shallow && noNul && Json::accept(accepted)),
               "parseJson and accept disagree on " + show(text));
    if (!value) return 0;
    // The reader builds what the library's own parser builds, keys in the same
    // order, a repeated key in its first place with its last value.
    FUZZ_CHECK(*value == Json::parse(accepted), "parseJson and the library's parser differ on " + show(text));
    // A value it gives survives what the client does with values: copies,
    // comparisons, printing.
    const Json copy = *value;
    FUZZ_CHECK(copy == *value, "a copy differs");
    (void)value->dump(-1, ' ', false, Json::error_handler_t::replace);
    (void)JsonReader::asString(*value);
    (void)JsonReader::asInteger(*value);
    (void)JsonReader::asNumber(*value);
    (void)JsonReader::asBoolean(*value);
    const JsonReader reader(*value);
    FUZZ_CHECK(reader.json().is_object(), "reader over a non-object");
    walk(reader, 0);
    if (value->is_array())
        for (const Json& item : *value) walk(JsonReader(item), 1);
    return 0;
}
