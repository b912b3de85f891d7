// The reading of outside JSON: parsing of outside text, and every strict
// field read of a field under its own key and the keys the client reads, at
// every depth of nested objects.

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

const char* const kClientKeys[] = {"accessToken", "access_token", "userId", "userID", "user_id", "event",
                                   "clientConfig", "serverTimestamp", "clientTimestamp", "elo", "eloRatings",
                                   "username", "roomId", "gameId", "fen", "moves", "reason", "message", "type"};

// A strict read gives the field's own value, none when the field is absent or
// null, or refuses a value of another type; it never converts.
void checkField(const Json& object, const std::string& key) {
    const auto it = object.find(key);
    const Json* found = it == object.end() || it->is_null() ? nullptr : &*it;
    const strictjson::Keys keys{key.c_str()};
    const auto refused = [&](auto read) {
        try {
            read();
            return false;
        } catch (const JsonTypeError&) {
            return true;
        }
    };
    std::optional<QString> text;
    const bool textRefused = refused([&] { text = strictjson::text(object, keys); });
    FUZZ_CHECK(textRefused == (found && !found->is_string()), "text refused wrongly under " + show(key));
    if (text) FUZZ_CHECK(text->toStdString() == found->get<std::string>(), "text changed under " + show(key));
    std::optional<bool> flag;
    const bool flagRefused = refused([&] { flag = strictjson::flag(object, keys); });
    FUZZ_CHECK(flagRefused == (found && !found->is_boolean()), "flag refused wrongly under " + show(key));
    if (flag) FUZZ_CHECK(*flag == found->get<bool>(), "flag changed under " + show(key));
    std::optional<qint64> whole;
    const bool wholeRefused = refused([&] { whole = strictjson::integer(object, keys); });
    if (found && found->is_number_integer() && !wholeRefused)
        FUZZ_CHECK(whole && *whole == *jsonInteger(*found, key), "integer changed the number under " + show(key));
    if (found && !found->is_number_integer()) FUZZ_CHECK(wholeRefused, "integer took a non-integer under " + show(key));
    FUZZ_CHECK(found || (!textRefused && !flagRefused && !wholeRefused && !text && !flag && !whole),
               "a value without a field for " + show(key));
    (void)refused([&] { (void)strictjson::instant(object, keys); });
}

void walk(const Json& object, int depth) {
    if (depth > 8 || !object.is_object()) return;
    int n = 0;
    for (auto it = object.begin(); it != object.end() && n < 16; ++it, ++n) {
        checkField(object, it.key());
        if (it->is_object()) walk(*it, depth + 1);
        if (it->is_array())
            for (const Json& item : *it) walk(item, depth + 1);
    }
    for (const char* key : kClientKeys) checkField(object, key);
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
    if (!value->is_object()) {
        bool refused = false;
        try {
            (void)strictjson::text(*value, {"event"});
        } catch (const JsonTypeError&) {
            refused = true;
        }
        FUZZ_CHECK(refused, "a field read from a record that is not an object");
    }
    walk(*value, 0);
    if (value->is_array())
        for (const Json& item : *value) walk(item, 1);
    return 0;
}
