#pragma once

namespace pelvaro {

class AppRouter;

// Gives the router the developer pages: "/engine-test", "/win-video-test"
// and "/button-background-test".
void installDevtoolPages(AppRouter& router);

}  // namespace pelvaro
