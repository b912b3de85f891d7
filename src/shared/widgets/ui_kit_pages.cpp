/*
 * Maps the demo page's path to a builder that makes a new page per call, then adds the developer
 * pages.
 */
#include "shared/widgets/ui_kit_pages.h"

#include "shared/devtools/devtools_pages.h"
#include "shared/widgets/theme_backgrounds.h"
#include "shell/router.h"

namespace pelvaro {

void installUiKitPages(AppRouter& router) {
    router.setBuilder(QStringLiteral("/theme-demo"), [](const NavigationState&) -> QWidget* { return new ThemeDemoPage(); });
    installDevtoolPages(router);
}

}  // namespace pelvaro
