/*
 * Opens sheets that belong to other features through replaceable callbacks held in container
 * entries. Each show() hands its arguments to the installed opener, or else lists them in a
 * placeholder dialog. The groups source has no such fallback: its entry starts with an empty load,
 * which a caller must test before calling.
 */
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

void SaveToPersonalRecordsSheet::show(QWidget* context, const SaveToRecordsArgs& args, RecordSourceMaker maker) {
    // An empty maker means the source already exists, so the call goes to the virtual two-argument
    // show and reaches a derived class's override too.
    if (!maker) return show(context, args);
    if (makerOpener) {
        // The maker is handed over uncalled, so that nothing is created merely by opening the
        // sheet.
        makerOpener(context, args, std::move(maker));
        return;
    }
    // The caller's arguments are const, so the marker goes into a copy; with no opener installed,
    // the placeholder lists it as the source_type.
    SaveToRecordsArgs shown = args;
    shown.sourceType = QStringLiteral("(made on filing)");
    show(context, shown);
}

const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider{
    "saveToPersonalRecordsSheetProvider", [](Ref&) { return std::make_shared<SaveToPersonalRecordsSheet>(); }};

void ShareGameSheetOpener::show(QWidget* context, const ShareGameArgs& args) {
    if (opener) {
        opener(context, args);
        return;
    }
    showPlaceholderDialog(context, QStringLiteral("ShareGameSheet"),
                          {QStringLiteral("roomId: ") + args.roomId,
                           QStringLiteral("gameId: ") + args.gameId.value_or(QStringLiteral("-")),
                           QStringLiteral("gameType: ") + QString::number(args.gameType),
                           QStringLiteral("whiteName: ") + args.whiteName,
                           QStringLiteral("blackName: ") + args.blackName});
}

const Provider<ShareGameSheetOpener> shareGameSheetProvider{"shareGameSheetProvider",
                                                      [](Ref&) { return std::make_shared<ShareGameSheetOpener>(); }};

}  // namespace pelvaro

namespace pelvaro {

const Provider<ShareGroupsSource> shareGroupsSourceProvider{"shareGroupsSourceProvider",
                                                            [](Ref&) { return std::make_shared<ShareGroupsSource>(); }};

}  // namespace pelvaro
