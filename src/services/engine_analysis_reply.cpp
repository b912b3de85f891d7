/*
 * Turns an engine reply of either shape into one list of entries, choosing the branch by the JSON
 * type of "result". Both branches take the same path: a line must be an object with a usable move
 * and a readable score, and only then is it appended together with its index in the reply. A line
 * that fails is passed over without ending the loop, so entries and positions keep equal lengths
 * while the indexes can have gaps. No state is kept between calls.
 */
#include "services/engine_analysis_reply.h"

#include "core/json_reader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace pelvaro {

namespace {

using Json = nlohmann::ordered_json;

// Scores and mates: whole numbers an int holds; anything else reads as none.
constexpr strictjson::IntegerRule kScore{.lo = std::numeric_limits<int>::min(),
                                         .hi = std::numeric_limits<int>::max(),
                                         .forgiving = true};

// The type test comes first because get<std::string>() throws on a value that is not a string.
QString moveText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The opponent's answer: the item at `index` of a line's moves when it is a
// text of four characters or more; a value of another shape has none.
QString answerIn(const Json* moves, std::size_t index) {
    // The order matters: null and non-arrays are ruled out before the size is read, and operator[]
    // on a const array checks no bounds itself.
    if (!moves || !moves->is_array() || moves->size() <= index) return {};
    const QString text = moveText((*moves)[index]);
    return text.size() >= 4 ? text : QString();
}

// The JSON number type decides the unit: 35 stays 35 centipawns, while 0.35 is multiplied to 35;
// likewise 1 stays 1 but 1.0 becomes 100.
std::optional<int> legacyCentipawns(const Json& object) {
    const auto it = object.find("score");
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer() || it->is_number_unsigned()) return strictjson::integer(strictjson::fields(object), {"score"}, kScore);
    if (it->is_number_float()) {
        const double cp = std::round(it->get<double>() * 100.0);
        // Checked before the cast, since converting a double outside int's range is undefined
        // behaviour.
        if (!std::isfinite(cp) || std::abs(cp) > double(std::numeric_limits<int>::max())) return std::nullopt;
        return int(cp);
    }
    return std::nullopt;
}

// Leaves the entry untouched on failure. Characters after the fourth stay in `move` only.
bool fillMove(EngineAnalysisEntry& entry, const QString& move) {
    if (move.size() < 4) return false;
    entry.move = move;
    entry.from = move.left(2).toLower();
    entry.to = move.mid(2, 2).toLower();
    return true;
}

}  // namespace

QString engineMoveKey(const QString& move) {
    return move.size() < 4 ? QString() : move.left(2).toLower() + QLatin1Char('-') + move.mid(2, 2).toLower();
}

EngineAnalysisReply readEngineAnalysisReply(const Json& reply) {
    EngineAnalysisReply out;
    if (!reply.is_object()) return out;
    const auto result = reply.find("result");
    if (result == reply.end()) return out;

    // contains() guards the lookup, because operator[] on a const object requires the key to
    // exist. An object without this array leaves the form at none.
    if (result->is_object() && result->contains("move_variations") && (*result)["move_variations"].is_array()) {
        out.form = EngineAnalysisReply::Form::variations;
        const Json& lines = (*result)["move_variations"];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Json& line = lines[i];
            if (!line.is_object()) continue;
            EngineAnalysisEntry entry;
            const auto evaluation = strictjson::integer(strictjson::fields(line), {"evaluation"}, kScore);
            if (!fillMove(entry, strictjson::looseText(line, {"move"}).value_or(QString())) || !evaluation) continue;
            entry.centipawns = *evaluation;
            entry.mate = strictjson::integer(strictjson::fields(line), {"mate_in"}, kScore);
            entry.reply = answerIn(strictjson::field(line, {"principal_variation"}), 1);
            out.entries.append(entry);
            out.positions.append(int(i));
        }
        return out;
    }
    if (result->is_array()) {
        out.form = EngineAnalysisReply::Form::legacy;
        for (std::size_t i = 0; i < result->size(); ++i) {
            const Json& line = (*result)[i];
            if (!line.is_object()) continue;
            EngineAnalysisEntry entry;
            const auto cp = legacyCentipawns(line);
            if (!fillMove(entry, strictjson::looseText(line, {"move"}).value_or(QString())) || !cp) continue;
            entry.centipawns = *cp;
            entry.mate = strictjson::integer(strictjson::fields(line), {"mate_in"}, kScore);
            entry.reply = answerIn(strictjson::field(line, {"ponder_moves"}), 0);
            out.entries.append(entry);
            out.positions.append(int(i));
        }
    }
    return out;
}

}  // namespace pelvaro
