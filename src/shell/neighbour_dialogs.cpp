#include "shell/neighbour_dialogs.h"

#include "shared/player/player_dialogs.h"

namespace pelvaro {

void SaveToPersonalRecordsSheet::show(QWidget* context, const SaveToRecordsArgs& args) {
    if (opener) {
        opener(context, args);
        return;
    }
    showPlaceholderDialog(context, QStringLiteral("SaveToCustomBookSheet"),
                          {QStringLiteral("custom_black: ") + args.blackPlayerName,
                           QStringLiteral("custom_title: ") + args.title,
                           QStringLiteral("custom_red: ") + args.redPlayerName,
                           QStringLiteral("source_game_id: ") + args.sourceGameId,
                           QStringLiteral("source_type: ") + args.sourceType});
}

const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider{
    "saveToPersonalRecordsSheetProvider", [](Ref&) { return std::make_shared<SaveToPersonalRecordsSheet>(); }};

void ShareGameSheet::show(QWidget* context, const ShareGameArgs& args) {
    if (opener) {
        opener(context, args);
        return;
    }
    showPlaceholderDialog(context, QStringLiteral("ShareGameSheet"),
                          {QStringLiteral("roomId: ") + args.roomId,
                           QStringLiteral("gameId: ") + args.gameId.value_or(QStringLiteral("-")),
                           QStringLiteral("gameType: ") + QString::number(args.gameType),
                           QStringLiteral("myName: ") + args.myName,
                           QStringLiteral("opponentName: ") + args.opponentName});
}

const Provider<ShareGameSheet> shareGameSheetProvider{"shareGameSheetProvider",
                                                      [](Ref&) { return std::make_shared<ShareGameSheet>(); }};

}  // namespace pelvaro
