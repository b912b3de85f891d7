#pragma once

// How a screen below the app opens the quick settings sheet: the app installs
// the sheet here; until then nothing opens.

#include "core/provider_container.h"

#include <QWidget>

#include <functional>

namespace pelvaro {

struct QuickSettingsLauncher {
    std::function<void(QWidget* anchor)> open;
    // The in-game form, whose "Back to Home" runs the game's leave action.
    std::function<void(QWidget* anchor, std::function<void()> onBackToHome)> openInGame;
};

inline const StateProvider<QuickSettingsLauncher> quickSettingsLauncherProvider{
    "quickSettingsLauncherProvider", [](Ref&) { return QuickSettingsLauncher{}; }};

// Through the container owning `anchor` (see containerOf); nothing without one.
void openQuickSettings(QWidget* anchor);

}  // namespace pelvaro
