#pragma once

namespace pelvaro {

class AppRouter;

// Gives the router the pages of the UI kit ("/theme-demo").
void installUiKitPages(AppRouter& router);

}  // namespace pelvaro
