#pragma once

// What a page outside the library may do with the player's personal records
// (overwrite a recorded game, rewrite an entry's lines, make and remove a
// recorded game). The library fills the calls when it is installed; until
// then each fails with `kRecordsUnavailable`.

#include "core/custom_variation.h"
#include "core/provider_container.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelvaro {

inline const QString kRecordsUnavailable = QStringLiteral("Personal records are not available");

// A stand-alone recorded game to be made.
struct RecordedGameDraft {
    QString title;
    std::optional<QString> initialFen;  // none: the standard start
    QStringList moves;
    QList<CustomVariation> variations;
    std::optional<QString> redName, blackName;
};

// Every completion runs once, on the UI thread; `error` is empty on success.
struct PersonalRecordsAccess {
    using Done = std::function<void(const QString& error)>;
    using LinesDone = std::function<void(std::optional<QList<CustomVariation>> lines, const QString& error)>;
    using MadeDone = std::function<void(std::optional<QString> gameId, const QString& error)>;

    std::function<void(const QString& gameId, const QStringList& moves, const QList<CustomVariation>& variations, Done)>
        updateGame;
    // An entry's "user_variations".
    std::function<void(qint64 bookId, qint64 entryId, LinesDone)> userVariations;
    // Writes only "user_variations" of the entry.
    std::function<void(qint64 bookId, qint64 entryId, const QList<CustomVariation>& lines, Done)> setUserVariations;
    std::function<void(const RecordedGameDraft& game, MadeDone)> createGame;
    std::function<void(const QString& gameId, Done)> deleteGame;

    // The calls above, failing when the library has not filled them.
    void callUpdateGame(const QString& gameId, const QStringList& moves, const QList<CustomVariation>& variations,
                        Done done) const;
    void callUserVariations(qint64 bookId, qint64 entryId, LinesDone done) const;
    void callSetUserVariations(qint64 bookId, qint64 entryId, const QList<CustomVariation>& lines, Done done) const;
    void callCreateGame(const RecordedGameDraft& game, MadeDone done) const;
    void callDeleteGame(const QString& gameId, Done done) const;
};
extern const Provider<PersonalRecordsAccess> personalRecordsAccessProvider;

}  // namespace pelvaro
