#pragma once

// The quick settings sheet's two account actions. After a successful logout
// or deletion the app always ends on "/login", even when the sheet was closed
// while the server answered.

namespace pelvaro {

class QuickSettingsSheet;

void confirmAndLogout(QuickSettingsSheet* sheet);
void confirmAndDeleteAccount(QuickSettingsSheet* sheet);

}  // namespace pelvaro
