#pragma once

// Names in data that carry one language where the player reads the app's.

#include <QString>

namespace pelvaro {

// An opening's name (the server sends the Vietnamese one) in the app's
// language, from the bundled table data/opening_names.json (`vi` and `en` of
// each); a name the table does not hold, in either language, is shown as given.
QString openingNameInAppLanguage(const QString& name);

// A game's title as records and history file it ("Ván đấu với " or "Game vs "
// and the opponent, or an opening's name) in the app's language.
QString gameTitleInAppLanguage(const QString& title);

}  // namespace pelvaro
