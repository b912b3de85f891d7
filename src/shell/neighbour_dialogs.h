#pragma once

// Sheets that a feature opens of another feature's: each is a container entry
// here, so the opener needs no include of the owner. Until the owner installs
// its own, each shows a placeholder naming the sheet and its inputs. (The
// player card and the report dialog are in shared/player/player_dialogs.h.)

#include "core/provider_container.h"

#include <QList>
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

// A source the sheet asks for once the user has picked a record, when the
// game is not yet stored anywhere (the caller makes it then). `undo` runs when
// the filing fails, `filed` when it succeeded; both may be empty.
struct MadeRecordSource {
    QString sourceType;  // wire name
    QString sourceGameId;
    std::function<void()> undo;
    std::function<void()> filed;
};
// Calls back once: the source, or none with the failure's text.
using RecordSourceMaker =
    std::function<void(std::function<void(std::optional<MadeRecordSource> source, const QString& error)>)>;

class SaveToPersonalRecordsSheet {
public:
    virtual ~SaveToPersonalRecordsSheet() = default;
    virtual void show(QWidget* context, const SaveToRecordsArgs& args);
    // With a maker, `args.sourceType` and `args.sourceGameId` are ignored.
    void show(QWidget* context, const SaveToRecordsArgs& args, RecordSourceMaker maker);
    // The owner's sheet, once installed; the placeholder until then.
    std::function<void(QWidget*, const SaveToRecordsArgs&)> opener;
    std::function<void(QWidget*, const SaveToRecordsArgs&, RecordSourceMaker)> makerOpener;
};
extern const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider;

// ---- The share sheet of an online game ----
struct ShareGameArgs {
    QString roomId;
    std::optional<QString> gameId;
    int gameType = 2;  // 3 for a hidden-piece game
    QString whiteName;  // the Red player
    QString blackName;
    bool operator==(const ShareGameArgs&) const = default;
};

class ShareGameSheetOpener {
public:
    virtual ~ShareGameSheetOpener() = default;
    virtual void show(QWidget* context, const ShareGameArgs& args);
    std::function<void(QWidget*, const ShareGameArgs&)> opener;
};
extern const Provider<ShareGameSheetOpener> shareGameSheetProvider;

// The player's groups as the share sheet lists them; the groups feature fills `load`.
struct ShareGroup {
    QString id;
    QString name;
    std::optional<QString> avatarUrl;
    int memberCount = 0;
};
struct ShareGroupsSource {
    using Done = std::function<void(std::optional<QList<ShareGroup>> groups, const QString& error)>;
    std::function<void(Done)> load;
};
extern const Provider<ShareGroupsSource> shareGroupsSourceProvider;

}  // namespace pelvaro
