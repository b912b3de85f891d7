#pragma once

// The seven tips shown while an opponent is searched.

#include <QString>

class QObject;

namespace pelvaro {

class AppLocalizations;

inline constexpr int kLoadingTipCount = 7;

// The text of tip `index` in `tables`; an index outside 0..6 gives tip 0, no
// tables the Vietnamese text.
QString loadingTip(int index, const AppLocalizations* tables);
// The same with the tables in force for `context` (its container's, else the default scope's).
QString loadingTip(int index, const QObject* context);

}  // namespace pelvaro
