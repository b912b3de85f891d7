#pragma once

#include "core/provider_container.h"

namespace pelvaro {

class AppRouter;

// The library's routes: the category browser, the collection games page,
// the famous players and the chess score sheet.
void installLibraryPages(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
