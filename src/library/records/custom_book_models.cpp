/*
 * Converts personal records between JSON and value types, with times kept to the microsecond. The
 * fromJson functions read through the strictjson helpers, which report a bad value by calling
 * refuseRecord; that throws, so a half-filled local value does not reach the caller. Times and
 * stored lines go through recordTime and recordVariations, and each toJson writes the same keys
 * its fromJson reads. Source types are matched to their wire texts by position alone. No state is
 * kept apart from a constant table and a pattern, both built on first use.
 */
#include "library/records/custom_book_models.h"

#include "core/date_time.h"
#include "core/json_reader.h"

#include <QRegularExpression>

#include <cmath>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// The position of a text is the integer value of its CustomBookSourceType, as both conversions
// below cast between the two. A new source type therefore needs its text at the same place as its
// enumerator; reordering one side alone would relabel stored entries.
const QStringList& wireTexts() {
    static const QStringList texts{QStringLiteral("xiangqi_book"), QStringLiteral("game_history"), QStringLiteral("studio")};
    return texts;
}

// Passed to the strictjson readers as their error callback. It has to leave by throwing: returning
// would hand control back to a reader that has just found the value unusable.
void refuseRecord(const std::string& why) { throw RecordReadError(why); }

// Stored records and older replies write counts and ids with a fraction.
constexpr strictjson::IntegerRule kRecordNumber{.fractions = true};

RecordTime recordTime(const Json& j, const char* k) { return RecordTime::parse(strictjson::requiredText(j, {k}, refuseRecord)); }

// A null pointer from the reader means there is no list to read and gives an empty result. Nothing
// is caught here, so an exception from one item discards the lines read before it.
QList<CustomVariation> recordVariations(const Json& j, const char* k) {
    QList<CustomVariation> out;
    if (const Json* v = strictjson::list(j, {k}, refuseRecord))
        for (const Json& item : *v) out << CustomVariation::fromJson(item);
    return out;
}

// Starting from Json::array() makes an empty list come out as []; a default Json would be written
// as null.
Json texts(const QStringList& list) {
    Json out = Json::array();
    for (const auto& s : list) out.push_back(s.toStdString());
    return out;
}

}  // namespace

// The date parser supplies the instant to the millisecond, then the fraction is read again from
// the text to recover the digits that QDateTime cannot hold.
RecordTime RecordTime::parse(const QString& text) {
    const auto at = tryParseDateTime(text);
    if (!at) throw RecordReadError("Invalid date format: " + text.toStdString());
    RecordTime t{*at, 0};
    // The pattern ties the fraction to a time of day after "T" or a space, so other digits in the
    // text are not taken for it. Both "." and "," are accepted, as ISO 8601 allows either.
    static const QRegularExpression fraction(QStringLiteral("[T ]\\d{2}:\\d{2}(?::\\d{2})?[.,](\\d+)"));
    const auto m = fraction.match(text);
    if (m.hasMatch()) {
        // Padding and cutting to six digits turns a fraction of any length into microseconds: "5"
        // becomes 500000, "123456789" becomes 123456. Without the padding "5" would count as five
        // microseconds.
        const QString digits = (m.captured(1) + QStringLiteral("000000")).left(6);
        const int micros = digits.toInt();
        // Replaces the parsed milliseconds by the truncated ones, so that at and microsExtra add
        // up to the written fraction. For ".1236" micros is 123600; if the parser had rounded to
        // 124, the step is 123 - 124 = -1, leaving 123 ms and 600 extra.
        t.at = t.at.addMSecs(micros / 1000 - t.at.time().msec());
        t.microsExtra = micros % 1000;
    }
    return t;
}

RecordTime RecordTime::nowLocal() {
    return RecordTime{QDateTime::currentDateTime(), 0};
}

QString RecordTime::toIso() const {
    QString out = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Three zero-padded digits directly after the milliseconds make a six-digit fraction: 123 ms
    // with 7 extra gives ".123007". Without the padding it would read ".1237", a different time.
    if (microsExtra) out += QStringLiteral("%1").arg(microsExtra, 3, 10, QLatin1Char('0'));
    // Only a UTC time gets a suffix. A local time is written as plain wall-clock time without an
    // offset.
    if (at.timeSpec() == Qt::UTC) out += QLatin1Char('Z');
    return out;
}

// QStringList::value gives an empty text for an index outside the table instead of reading past
// its end.
QString sourceTypeWire(CustomBookSourceType type) { return wireTexts().value(int(type)); }

// The match is exact and case-sensitive. "studio" is found at index 2 and becomes the third
// enumerator; an unknown text gives nullopt, for callers that can go on without a type.
std::optional<CustomBookSourceType> trySourceTypeFromWire(const QString& wire) {
    const int i = wireTexts().indexOf(wire);
    if (i < 0) return std::nullopt;
    return CustomBookSourceType(i);
}

CustomBookSourceType sourceTypeFromWire(const Json& value) {
    const QString joined = wireTexts().join(QStringLiteral(", "));
    if (value.is_null()) throw std::invalid_argument(("A value must be provided. Supported values: " + joined).toStdString());
    // A value that is not a string is turned into its JSON text, so the refusal can quote it: the
    // number 3 is reported as `3`. Such a text matches none of the wire texts.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    if (auto t = trySourceTypeFromWire(text)) return *t;
    throw std::invalid_argument(("`" + text + "` is not one of the supported values: " + joined).toStdString());
}

// Only description, cover_color and game_count may be missing: the description then stays unset,
// the colour falls back to kDefaultCoverColor and the count to 0. An unreadable time fails the
// whole book.
CustomBook CustomBook::fromJson(const Json& j) {
    CustomBook b;
    b.id = strictjson::requiredInteger(j, {"id"}, kRecordNumber, refuseRecord);
    b.title = strictjson::requiredText(j, {"title"}, refuseRecord);
    b.description = strictjson::text(j, {"description"}, refuseRecord);
    b.coverColor = strictjson::text(j, {"cover_color"}, refuseRecord).value_or(kDefaultCoverColor);
    b.gameCount = strictjson::integer(j, {"game_count"}, kRecordNumber, refuseRecord).value_or(0);
    b.createdAt = recordTime(j, "created_at");
    b.updatedAt = recordTime(j, "updated_at");
    return b;
}

// Each inner pair starts with a string, which is what makes nlohmann build an object from the
// braces and not an array of arrays.
Json CustomBook::toJson() const {
    return Json{{"id", id},
                {"title", title.toStdString()},
                {"description", strictjson::textOrNull(description)},
                {"cover_color", coverColor.toStdString()},
                {"game_count", gameCount},
                {"created_at", createdAt.toIso().toStdString()},
                {"updated_at", updatedAt.toIso().toStdString()}};
}

CustomBookEntry CustomBookEntry::fromJson(const Json& j) {
    CustomBookEntry e;
    e.id = strictjson::requiredInteger(j, {"id"}, kRecordNumber, refuseRecord);
    e.bookId = strictjson::integer(j, {"book_id"}, kRecordNumber, refuseRecord);
    // The key is tested first because operator[] on a const Json must not be used with a missing
    // key. A missing type is passed on as null and so gets the "must be provided" message.
    e.sourceType = sourceTypeFromWire(j.contains("source_type") ? j["source_type"] : Json(nullptr));
    e.sourceGameId = strictjson::requiredText(j, {"source_game_id"}, refuseRecord);
    e.displayOrder = strictjson::integer(j, {"display_order"}, kRecordNumber, refuseRecord).value_or(0);
    e.displayTitle = strictjson::requiredText(j, {"display_title"}, refuseRecord);
    e.displayRed = strictjson::text(j, {"display_red"}, refuseRecord);
    e.displayBlack = strictjson::text(j, {"display_black"}, refuseRecord);
    e.displayResult = strictjson::text(j, {"display_result"}, refuseRecord);
    e.displayDate = strictjson::text(j, {"display_date"}, refuseRecord);
    e.customTitle = strictjson::text(j, {"custom_title"}, refuseRecord);
    e.customRed = strictjson::text(j, {"custom_red"}, refuseRecord);
    e.customBlack = strictjson::text(j, {"custom_black"}, refuseRecord);
    e.userNote = strictjson::text(j, {"user_note"}, refuseRecord);
    e.hasUserComments = strictjson::flag(j, {"has_user_comments"}, refuseRecord).value_or(false);
    e.hasUserVariations = strictjson::flag(j, {"has_user_variations"}, refuseRecord).value_or(false);
    e.addedAt = recordTime(j, "added_at");
    // An absent time is accepted, but one that is present has to parse, or the whole entry fails.
    if (auto u = strictjson::text(j, {"updated_at"}, refuseRecord)) e.updatedAt = RecordTime::parse(*u);
    return e;
}

// Unset optionals are written as explicit nulls, so the object has the same set of keys for every
// entry.
Json CustomBookEntry::toJson() const {
    return Json{{"id", id},
                {"book_id", bookId ? Json(*bookId) : Json(nullptr)},
                {"source_type", sourceTypeWire(sourceType).toStdString()},
                {"source_game_id", sourceGameId.toStdString()},
                {"display_order", displayOrder},
                {"display_title", displayTitle.toStdString()},
                {"display_red", strictjson::textOrNull(displayRed)},
                {"display_black", strictjson::textOrNull(displayBlack)},
                {"display_result", strictjson::textOrNull(displayResult)},
                {"display_date", strictjson::textOrNull(displayDate)},
                {"custom_title", strictjson::textOrNull(customTitle)},
                {"custom_red", strictjson::textOrNull(customRed)},
                {"custom_black", strictjson::textOrNull(customBlack)},
                {"user_note", strictjson::textOrNull(userNote)},
                {"has_user_comments", hasUserComments},
                {"has_user_variations", hasUserVariations},
                {"added_at", addedAt.toIso().toStdString()},
                {"updated_at", updatedAt ? Json(updatedAt->toIso().toStdString()) : Json(nullptr)}};
}

CustomGame CustomGame::fromJson(const Json& j) {
    CustomGame g;
    g.id = strictjson::requiredText(j, {"id"}, refuseRecord);
    g.title = strictjson::requiredText(j, {"title"}, refuseRecord);
    g.initialFen = strictjson::text(j, {"initial_fen"}, refuseRecord);
    g.moves = strictjson::texts(j, {"moves"}, refuseRecord).value_or(QStringList());
    g.variations = recordVariations(j, "variations");
    g.comments = strictjson::textMap(j, {"comments"}, refuseRecord).value_or(QMap<QString, QString>());
    g.result = strictjson::text(j, {"result"}, refuseRecord);
    g.redName = strictjson::text(j, {"red_name"}, refuseRecord);
    g.blackName = strictjson::text(j, {"black_name"}, refuseRecord);
    g.tags = strictjson::texts(j, {"tags"}, refuseRecord).value_or(QStringList());
    g.createdAt = recordTime(j, "created_at");
    g.updatedAt = recordTime(j, "updated_at");
    return g;
}

Json CustomGame::toJson() const {
    Json vars = Json::array();
    for (const auto& v : variations) vars.push_back(v.toJson());
    // Created as an object so that a game without comments gives {} and not null. The loop uses
    // iterators because a range-for over a QMap yields the values without their keys.
    Json comm = Json::object();
    for (auto it = comments.begin(); it != comments.end(); ++it) comm[it.key().toStdString()] = it.value().toStdString();
    return Json{{"id", id.toStdString()},
                {"title", title.toStdString()},
                {"initial_fen", strictjson::textOrNull(initialFen)},
                {"moves", texts(moves)},
                {"variations", vars},
                {"comments", comm},
                {"result", strictjson::textOrNull(result)},
                {"red_name", strictjson::textOrNull(redName)},
                {"black_name", strictjson::textOrNull(blackName)},
                {"tags", texts(tags)},
                {"created_at", createdAt.toIso().toStdString()},
                {"updated_at", updatedAt.toIso().toStdString()}};
}

// No field here is required, so an entry without notes reads as unset texts with an empty map and
// list.
CustomBookAnnotations CustomBookAnnotations::fromJson(const Json& j) {
    CustomBookAnnotations a;
    a.customTitle = strictjson::text(j, {"custom_title"}, refuseRecord);
    a.customRed = strictjson::text(j, {"custom_red"}, refuseRecord);
    a.customBlack = strictjson::text(j, {"custom_black"}, refuseRecord);
    a.userNote = strictjson::text(j, {"user_note"}, refuseRecord);
    a.userComments = strictjson::textMap(j, {"user_comments"}, refuseRecord).value_or(QMap<QString, QString>());
    a.userVariations = recordVariations(j, "user_variations");
    return a;
}

std::optional<quint32> parseCoverColor(const QString& text) {
    QString s = text;
    const int hash = s.indexOf(QLatin1Char('#'));
    // The "#" becomes an opaque alpha byte behind a hex prefix: "#1A2B3C" turns into "0xFF1A2B3C"
    // and reads as 0xFF1A2B3C. Text with neither "#" nor "0x" is read as a decimal number.
    if (hash >= 0) s.replace(hash, 1, QStringLiteral("0xFF"));
    bool ok = false;
    const qulonglong v = s.startsWith(QStringLiteral("0x")) ? s.mid(2).toULongLong(&ok, 16) : s.toULongLong(&ok, 10);
    if (!ok) return std::nullopt;
    // Keeps the low 32 bits, so an eight-digit colour keeps its own alpha: "#80112233" becomes
    // 0xFF80112233 and is cut to 0x80112233.
    return quint32(v & 0xFFFFFFFFu);
}

}  // namespace pelvaro
