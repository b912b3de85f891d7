#include "shell/neighbour_dialogs.h"

#include "shared/player/player_dialogs.h"

namespace pelvaro {

void SaveToPersonalRecordsSheet::show(QWidget* context, const SaveToRecordsArgs& args) {
    showPlaceholderDialog(context, QStringLiteral("SaveToCustomBookSheet"),
                          {QStringLiteral("custom_black: ") + args.blackPlayerName,
                           QStringLiteral("custom_title: ") + args.title,
                           QStringLiteral("custom_red: ") + args.redPlayerName,
                           QStringLiteral("source_game_id: ") + args.sourceGameId,
                           QStringLiteral("source_type: ") + args.sourceType});
}

const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider{
    "saveToPersonalRecordsSheetProvider", [](Ref&) { return std::make_shared<SaveToPersonalRecordsSheet>(); }};

}  // namespace pelvaro
