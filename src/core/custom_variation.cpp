/*
 * Converts a stored line to and from JSON, with the strictjson readers reporting bad fields
 * through refuseRecord, which turns them into RecordReadError.
 */
#include "core/custom_variation.h"

#include "core/json_reader.h"

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

void refuseRecord(const std::string& why) { throw RecordReadError(why); }

}  // namespace

CustomVariation CustomVariation::fromJson(const Json& j) {
    CustomVariation v;
    v.tag = strictjson::requiredText(j, {"tag"}, refuseRecord);
    const auto moves = strictjson::texts(j, {"moves"}, refuseRecord);
    if (!moves) strictjson::missing({"moves"}, refuseRecord);
    v.moves = *moves;
    // Stored lines may write the index with a fraction.
    if (const auto index = strictjson::integer(j, {"move_index"}, strictjson::IntegerRule{.fractions = true}, refuseRecord))
        v.moveIndex = *index;
    return v;
}

Json CustomVariation::toJson() const {
    // Starting from an explicit array makes an empty move list come out as [] and not null.
    Json list = Json::array();
    for (const auto& m : moves) list.push_back(m.toStdString());
    return Json{{"tag", tag.toStdString()}, {"moves", list}, {"move_index", moveIndex}};
}

}  // namespace pelvaro
