#include "shared/widgets/ui_kit_pages.h"

#include "app/router.h"
#include "shared/widgets/theme_backgrounds.h"

namespace pelvaro {

void installUiKitPages(AppRouter& router) {
    router.setBuilder(QStringLiteral("/theme-demo"), [](const NavigationState&) -> QWidget* { return new ThemeDemoPage(); });
}

}  // namespace pelvaro
