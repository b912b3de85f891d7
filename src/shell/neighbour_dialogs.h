#pragma once

// Sheets that a feature opens of another feature's: each is a container entry
// here, so the opener needs no include of the owner. Until the owner installs
// its own, each shows a placeholder naming the sheet and its inputs. (The
// player card and the report dialog are in shared/player/player_dialogs.h.)

#include "core/provider_container.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pelvaro {

// What the sheet that saves a game into the player's personal records is given.
struct SaveToRecordsArgs {
    QString blackPlayerName;
    QString title;
    QString redPlayerName;
    QString sourceGameId;
    QString sourceType;  // on the wire as "source_type", e.g. "game_history"
    bool operator==(const SaveToRecordsArgs&) const = default;
};

class SaveToPersonalRecordsSheet {
public:
    virtual ~SaveToPersonalRecordsSheet() = default;
    virtual void show(QWidget* context, const SaveToRecordsArgs& args);
    // The owner's sheet, once installed; the placeholder until then.
    std::function<void(QWidget*, const SaveToRecordsArgs&)> opener;
};
extern const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider;

// ---- The share sheet of an online game ----
struct ShareGameArgs {
    QString roomId;
    std::optional<QString> gameId;
    int gameType = 2;  // 3 for a hidden-piece game
    QString myName;
    QString opponentName;
    bool operator==(const ShareGameArgs&) const = default;
};

class ShareGameSheet {
public:
    virtual ~ShareGameSheet() = default;
    virtual void show(QWidget* context, const ShareGameArgs& args);
    std::function<void(QWidget*, const ShareGameArgs&)> opener;
};
extern const Provider<ShareGameSheet> shareGameSheetProvider;

}  // namespace pelvaro
