#pragma once

namespace pelvaro {

class AppRouter;
class ProviderContainer;

// The route "/create-board/xiangqi" and the learn tab's create-and-analyse card.
void installStudioPages(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
