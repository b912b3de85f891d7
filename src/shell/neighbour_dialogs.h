#pragma once

// Sheets that a feature opens of another feature's: each is a container entry
// here, so the opener needs no include of the owner. Until the owner installs
// its own, each shows a placeholder naming the sheet and its inputs. (The
// player card and the report dialog are in shared/player/player_dialogs.h.)

#include "core/provider_container.h"

#include <QString>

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
};
extern const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider;

}  // namespace pelvaro
