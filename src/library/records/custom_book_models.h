#pragma once

// The player's personal records as the server keeps them: records, their
// entries, stand-alone recorded games, stored lines and an entry's notes.
// Reading is strict (snake_case keys only); a bad value fails the whole value.

#include "core/custom_variation.h"
#include "core/enums.h"
#include "core/json_reader.h"
#include "core/theme_tokens.h"
#include "core/value_support.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace pelvaro {

// An instant with microseconds (QDateTime keeps milliseconds only).
struct RecordTime {
    QDateTime at;        // milliseconds, UTC or local
    int microsExtra = 0;  // 0..999 below the millisecond
    PELVARO_VALUE(RecordTime, at, microsExtra)

    static RecordTime parse(const QString& text);  // throws RecordReadError
    static RecordTime nowLocal();
    QString toIso() const;
    qint64 microsSinceEpoch() const { return at.toMSecsSinceEpoch() * 1000 + microsExtra; }
};

PELVARO_ENUM(CustomBookSourceType, xiangqiBook, gameHistory, studio)
QString sourceTypeWire(CustomBookSourceType type);
CustomBookSourceType sourceTypeFromWire(const Json& value);  // throws RecordReadError
std::optional<CustomBookSourceType> trySourceTypeFromWire(const QString& wire);

// A cover colour as a record stores it ("#RRGGBB").
inline QString coverColorText(ThemeToken cover) {
    return themeToken(Brightness::light, kAppVisualStyle, cover).name(QColor::HexRgb).toUpper();
}
inline const QString kDefaultCoverColor = coverColorText(ThemeToken::recordsCoverBlue);

struct CustomBook {
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    QString coverColor = kDefaultCoverColor;
    qint64 gameCount = 0;
    RecordTime createdAt;
    RecordTime updatedAt;
    PELVARO_VALUE(CustomBook, id, title, description, coverColor, gameCount, createdAt, updatedAt)

    static CustomBook fromJson(const Json& json);
    Json toJson() const;
};

struct CustomBookEntry {
    qint64 id = 0;
    std::optional<qint64> bookId;
    CustomBookSourceType sourceType = CustomBookSourceType::xiangqiBook;
    QString sourceGameId;
    qint64 displayOrder = 0;
    QString displayTitle;
    std::optional<QString> displayRed, displayBlack, displayResult, displayDate;
    std::optional<QString> customTitle, customRed, customBlack, userNote;
    bool hasUserComments = false;
    bool hasUserVariations = false;
    RecordTime addedAt;
    std::optional<RecordTime> updatedAt;
    PELVARO_VALUE(CustomBookEntry, id, bookId, sourceType, sourceGameId, displayOrder, displayTitle, displayRed,
                  displayBlack, displayResult, displayDate, customTitle, customRed, customBlack, userNote,
                  hasUserComments, hasUserVariations, addedAt, updatedAt)

    static CustomBookEntry fromJson(const Json& json);
    Json toJson() const;
};

// A finished game of the player's history, as the add-game sheet offers it.
struct RecordableGame {
    QString gameId;
    QString opponent;
    std::optional<QDateTime> startedAt;
};

struct CustomGame {
    QString id;
    QString title;
    std::optional<QString> initialFen;
    QStringList moves;
    QList<CustomVariation> variations;
    QMap<QString, QString> comments;
    std::optional<QString> result, redName, blackName;
    QStringList tags;
    RecordTime createdAt;
    RecordTime updatedAt;
    PELVARO_VALUE(CustomGame, id, title, initialFen, moves, variations, comments, result, redName, blackName, tags,
                  createdAt, updatedAt)

    static CustomGame fromJson(const Json& json);
    Json toJson() const;
};

struct CustomBookAnnotations {
    std::optional<QString> customTitle, customRed, customBlack, userNote;
    QMap<QString, QString> userComments;
    QList<CustomVariation> userVariations;
    PELVARO_VALUE(CustomBookAnnotations, customTitle, customRed, customBlack, userNote, userComments, userVariations)

    static CustomBookAnnotations fromJson(const Json& json);
};

// Reads a stored cover text ("#RRGGBB" → opaque); none when it is no number.
std::optional<quint32> parseCoverColor(const QString& text);

}  // namespace pelvaro

