#include "library/records/custom_book_models.h"

#include "core/date_time.h"
#include "core/json_reader.h"

#include <QRegularExpression>

#include <cmath>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

const QStringList& wireTexts() {
    static const QStringList texts{QStringLiteral("xiangqi_book"), QStringLiteral("game_history"), QStringLiteral("studio")};
    return texts;
}

[[noreturn]] void fail(const std::string& key, const char* what) {
    throw RecordReadError("\"" + key + "\": " + what);
}

const Json* member(const Json& json, const std::string& key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& required(const Json& json, const std::string& key) {
    const Json* v = member(json, key);
    if (!v) fail(key, "required value missing");
    return *v;
}

qint64 toInteger(const Json& v, const std::string& key) {
    if (!v.is_number()) fail(key, "expected a number");
    if (const auto n = jsonInteger(v, key)) return *n;
    fail(key, "number out of range");
}

QString toText(const Json& v, const std::string& key) {
    if (!v.is_string()) fail(key, "expected a text");
    return QString::fromStdString(v.get<std::string>());
}

qint64 reqInt(const Json& j, const std::string& k) { return toInteger(required(j, k), k); }
QString reqText(const Json& j, const std::string& k) { return toText(required(j, k), k); }
std::optional<QString> optText(const Json& j, const std::string& k) {
    const Json* v = member(j, k);
    return v ? std::optional<QString>(toText(*v, k)) : std::nullopt;
}
std::optional<qint64> optInt(const Json& j, const std::string& k) {
    const Json* v = member(j, k);
    return v ? std::optional<qint64>(toInteger(*v, k)) : std::nullopt;
}
bool optBool(const Json& j, const std::string& k) {
    const Json* v = member(j, k);
    if (!v) return false;
    if (!v->is_boolean()) fail(k, "expected a boolean");
    return v->get<bool>();
}
RecordTime reqTime(const Json& j, const std::string& k) { return RecordTime::parse(reqText(j, k)); }

QStringList textList(const Json& j, const std::string& k, bool nullAllowed = true) {
    const Json* v = member(j, k);
    if (!v) {
        if (!nullAllowed) fail(k, "required value missing");
        return {};
    }
    if (!v->is_array()) fail(k, "expected a list");
    QStringList out;
    for (const Json& item : *v) out << toText(item, k);
    return out;
}

QMap<QString, QString> textMap(const Json& j, const std::string& k) {
    const Json* v = member(j, k);
    if (!v) return {};
    if (!v->is_object()) fail(k, "expected an object");
    QMap<QString, QString> out;
    for (auto it = v->begin(); it != v->end(); ++it) out.insert(QString::fromStdString(it.key()), toText(it.value(), k));
    return out;
}

QList<CustomVariation> variationList(const Json& j, const std::string& k) {
    const Json* v = member(j, k);
    if (!v) return {};
    if (!v->is_array()) fail(k, "expected a list");
    QList<CustomVariation> out;
    for (const Json& item : *v) out << CustomVariation::fromJson(item);
    return out;
}

void requireObject(const Json& json) {
    if (!json.is_object()) throw RecordReadError("expected a JSON object");
}

Json opt(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json texts(const QStringList& list) {
    Json out = Json::array();
    for (const auto& s : list) out.push_back(s.toStdString());
    return out;
}

}  // namespace

RecordTime RecordTime::parse(const QString& text) {
    const auto at = tryParseDateTime(text);
    if (!at) throw RecordReadError("Invalid date format: " + text.toStdString());
    RecordTime t{*at, 0};
    static const QRegularExpression fraction(QStringLiteral("[T ]\\d{2}:\\d{2}(?::\\d{2})?[.,](\\d+)"));
    const auto m = fraction.match(text);
    if (m.hasMatch()) {
        const QString digits = (m.captured(1) + QStringLiteral("000000")).left(6);
        const int micros = digits.toInt();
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
    if (microsExtra) out += QStringLiteral("%1").arg(microsExtra, 3, 10, QLatin1Char('0'));
    if (at.timeSpec() == Qt::UTC) out += QLatin1Char('Z');
    return out;
}

QString sourceTypeWire(CustomBookSourceType type) { return wireTexts().value(int(type)); }

QString sourceTypeText(CustomBookSourceType type) {
    static const char* names[] = {"xiangqiBook", "gameHistory", "studio"};
    return QStringLiteral("CustomBookSourceType.") + QLatin1String(names[int(type)]);
}

std::optional<CustomBookSourceType> trySourceTypeFromWire(const QString& wire) {
    const int i = wireTexts().indexOf(wire);
    if (i < 0) return std::nullopt;
    return CustomBookSourceType(i);
}

CustomBookSourceType sourceTypeFromWire(const Json& value) {
    const QString joined = wireTexts().join(QStringLiteral(", "));
    if (value.is_null()) throw std::invalid_argument(("A value must be provided. Supported values: " + joined).toStdString());
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    if (auto t = trySourceTypeFromWire(text)) return *t;
    throw std::invalid_argument(("`" + text + "` is not one of the supported values: " + joined).toStdString());
}

CustomBook CustomBook::fromJson(const Json& j) {
    requireObject(j);
    CustomBook b;
    b.id = reqInt(j, "id");
    b.title = reqText(j, "title");
    b.description = optText(j, "description");
    b.coverColor = optText(j, "cover_color").value_or(kDefaultCoverColor);
    b.gameCount = optInt(j, "game_count").value_or(0);
    b.createdAt = reqTime(j, "created_at");
    b.updatedAt = reqTime(j, "updated_at");
    return b;
}

Json CustomBook::toJson() const {
    return Json{{"id", id},
                {"title", title.toStdString()},
                {"description", opt(description)},
                {"cover_color", coverColor.toStdString()},
                {"game_count", gameCount},
                {"created_at", createdAt.toIso().toStdString()},
                {"updated_at", updatedAt.toIso().toStdString()}};
}

CustomBookEntry CustomBookEntry::fromJson(const Json& j) {
    requireObject(j);
    CustomBookEntry e;
    e.id = reqInt(j, "id");
    e.bookId = optInt(j, "book_id");
    e.sourceType = sourceTypeFromWire(j.contains("source_type") ? j["source_type"] : Json(nullptr));
    e.sourceGameId = reqText(j, "source_game_id");
    e.displayOrder = optInt(j, "display_order").value_or(0);
    e.displayTitle = reqText(j, "display_title");
    e.displayRed = optText(j, "display_red");
    e.displayBlack = optText(j, "display_black");
    e.displayResult = optText(j, "display_result");
    e.displayDate = optText(j, "display_date");
    e.customTitle = optText(j, "custom_title");
    e.customRed = optText(j, "custom_red");
    e.customBlack = optText(j, "custom_black");
    e.userNote = optText(j, "user_note");
    e.hasUserComments = optBool(j, "has_user_comments");
    e.hasUserVariations = optBool(j, "has_user_variations");
    e.addedAt = reqTime(j, "added_at");
    if (auto u = optText(j, "updated_at")) e.updatedAt = RecordTime::parse(*u);
    return e;
}

Json CustomBookEntry::toJson() const {
    return Json{{"id", id},
                {"book_id", bookId ? Json(*bookId) : Json(nullptr)},
                {"source_type", sourceTypeWire(sourceType).toStdString()},
                {"source_game_id", sourceGameId.toStdString()},
                {"display_order", displayOrder},
                {"display_title", displayTitle.toStdString()},
                {"display_red", opt(displayRed)},
                {"display_black", opt(displayBlack)},
                {"display_result", opt(displayResult)},
                {"display_date", opt(displayDate)},
                {"custom_title", opt(customTitle)},
                {"custom_red", opt(customRed)},
                {"custom_black", opt(customBlack)},
                {"user_note", opt(userNote)},
                {"has_user_comments", hasUserComments},
                {"has_user_variations", hasUserVariations},
                {"added_at", addedAt.toIso().toStdString()},
                {"updated_at", updatedAt ? Json(updatedAt->toIso().toStdString()) : Json(nullptr)}};
}

CustomGame CustomGame::fromJson(const Json& j) {
    requireObject(j);
    CustomGame g;
    g.id = reqText(j, "id");
    g.title = reqText(j, "title");
    g.initialFen = optText(j, "initial_fen");
    g.moves = textList(j, "moves");
    g.variations = variationList(j, "variations");
    g.comments = textMap(j, "comments");
    g.result = optText(j, "result");
    g.redName = optText(j, "red_name");
    g.blackName = optText(j, "black_name");
    g.tags = textList(j, "tags");
    g.createdAt = reqTime(j, "created_at");
    g.updatedAt = reqTime(j, "updated_at");
    return g;
}

Json CustomGame::toJson() const {
    Json vars = Json::array();
    for (const auto& v : variations) vars.push_back(v.toJson());
    Json comm = Json::object();
    for (auto it = comments.begin(); it != comments.end(); ++it) comm[it.key().toStdString()] = it.value().toStdString();
    return Json{{"id", id.toStdString()},
                {"title", title.toStdString()},
                {"initial_fen", opt(initialFen)},
                {"moves", texts(moves)},
                {"variations", vars},
                {"comments", comm},
                {"result", opt(result)},
                {"red_name", opt(redName)},
                {"black_name", opt(blackName)},
                {"tags", texts(tags)},
                {"created_at", createdAt.toIso().toStdString()},
                {"updated_at", updatedAt.toIso().toStdString()}};
}

CustomBookAnnotations CustomBookAnnotations::fromJson(const Json& j) {
    requireObject(j);
    CustomBookAnnotations a;
    a.customTitle = optText(j, "custom_title");
    a.customRed = optText(j, "custom_red");
    a.customBlack = optText(j, "custom_black");
    a.userNote = optText(j, "user_note");
    a.userComments = textMap(j, "user_comments");
    a.userVariations = variationList(j, "user_variations");
    return a;
}

std::optional<quint32> parseCoverColor(const QString& text) {
    QString s = text;
    const int hash = s.indexOf(QLatin1Char('#'));
    if (hash >= 0) s.replace(hash, 1, QStringLiteral("0xFF"));
    bool ok = false;
    const qulonglong v = s.startsWith(QStringLiteral("0x")) ? s.mid(2).toULongLong(&ok, 16) : s.toULongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return quint32(v & 0xFFFFFFFFu);
}

}  // namespace pelvaro
