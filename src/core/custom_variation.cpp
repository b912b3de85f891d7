#include "core/custom_variation.h"

#include "core/json_reader.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

[[noreturn]] void fail(const std::string& key, const char* what) { throw RecordReadError("\"" + key + "\": " + what); }

const Json* member(const Json& json, const std::string& key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return nullptr;
    return &*it;
}

QString toText(const Json& v, const std::string& key) {
    if (!v.is_string()) fail(key, "expected a text");
    return QString::fromStdString(v.get<std::string>());
}

}  // namespace

CustomVariation CustomVariation::fromJson(const Json& j) {
    if (!j.is_object()) throw RecordReadError("expected a JSON object");
    CustomVariation v;
    const Json* tag = member(j, "tag");
    if (!tag) fail("tag", "required value missing");
    v.tag = toText(*tag, "tag");
    const Json* moves = member(j, "moves");
    if (!moves) fail("moves", "required value missing");
    if (!moves->is_array()) fail("moves", "expected a list");
    for (const Json& item : *moves) v.moves << toText(item, "moves");
    if (const Json* index = member(j, "move_index")) {
        if (!index->is_number()) fail("move_index", "expected a number");
        const auto n = jsonInteger(*index, "move_index");
        if (!n) fail("move_index", "number out of range");
        v.moveIndex = *n;
    }
    return v;
}

Json CustomVariation::toJson() const {
    Json list = Json::array();
    for (const auto& m : moves) list.push_back(m.toStdString());
    return Json{{"tag", tag.toStdString()}, {"moves", list}, {"move_index", moveIndex}};
}

}  // namespace pelvaro
