#pragma once

// Dialogs that a feature opens of another feature's: each is a container entry
// here, so the opener needs no include of the owner. Until the owner installs
// its own, each shows a placeholder naming the dialog and its inputs.

#include "core/provider_container.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QWidget;

namespace pelvaro {

class ApiClient;

// A panel over `context`'s window with a title, "name: value" lines and a close button.
QWidget* showNeighbourPlaceholder(QWidget* context, const QString& title, const QList<QPair<QString, QString>>& inputs);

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

// The player information card for a user id, loaded over the shared REST client.
class PlayerProfileDialogOpener {
public:
    virtual ~PlayerProfileDialogOpener() = default;
    virtual void show(QWidget* context, const QString& userId, std::shared_ptr<ApiClient> client);
};
extern const Provider<PlayerProfileDialogOpener> playerProfileDialogProvider;

}  // namespace pelvaro
