/*
 * Registers a page builder with the router for each developer route.
 */
#include "shared/devtools/devtools_pages.h"

#include "shared/devtools/engine_console_page.h"
#include "shared/devtools/ornate_button_designer.h"
#include "shared/devtools/result_video_preview_page.h"
#include "shell/router.h"

#include <QPointer>

namespace pelvaro {

void installDevtoolPages(AppRouter& router) {
    // Two of the builders hand the router on to their page. They hold it through a QPointer, so
    // one called after the router is gone passes null instead of a dangling pointer.
    QPointer<AppRouter> self(&router);
    router.setBuilder(QStringLiteral("/engine-test"),
                      [](const NavigationState&) -> QWidget* { return new EngineConsolePage(); });
    router.setBuilder(QStringLiteral("/win-video-test"),
                      [self](const NavigationState&) -> QWidget* { return new ResultVideoPreviewPage(self); });
    router.setBuilder(QStringLiteral("/button-background-test"),
                      [self](const NavigationState&) -> QWidget* { return makeButtonBackgroundTestPage(self); });
}

}  // namespace pelvaro
