/*
 * Opens the quick settings for a widget through its container's launcher, and does nothing without
 * an anchor, container or installed function.
 */
#include "shell/popups/quick_settings_entry.h"

#include "core/container_scope.h"

namespace pelvaro {

void openQuickSettings(QWidget* anchor) {
    ProviderContainer* container = anchor ? containerOf(anchor) : nullptr;
    if (!container) return;
    const QuickSettingsLauncher launcher = container->read(quickSettingsLauncherProvider);
    if (launcher.open) launcher.open(anchor);
}

}  // namespace pelvaro
