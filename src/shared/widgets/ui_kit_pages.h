#pragma once

namespace pelvaro {

class AppRouter;

// Gives the router the pages of the UI kit ("/theme-demo") and the developer pages.
void installUiKitPages(AppRouter& router);

}  // namespace pelvaro
