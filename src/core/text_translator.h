#pragma once

#include <QString>

namespace pelvaro {

// Every text a player reads is a qtTrId() id with its English source text
// beside it (`//%`); translations/pelvaro_vi.ts and pelvaro_en.ts carry both
// languages and are compiled into the program. One translator is installed
// with the application and answers in the language of the table in force
// (appLocalizationsProvider of the default scope), so switching the language
// needs no reinstall: views that listen to the table set their texts again.

// The text of an id in one language ("vi" or "en"); empty when the id is unknown.
QString translatedText(const char* id, bool vietnamese, int n = -1);
// Whether either language has the id.
bool hasTranslation(const char* id);

}  // namespace pelvaro
