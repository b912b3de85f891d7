/*
 * Binds four router paths to builders, each of which creates a new page widget when called. The
 * builders keep a plain pointer to the container, so it has to outlive any use the router makes of
 * them.
 */
#include "library/library_pages.h"

#include "library/collections/collection_games_page.h"
#include "library/collections/collections_page.h"
#include "library/famous/famous_players_page.h"
#include "shell/router.h"

namespace pelvaro {

void installLibraryPages(AppRouter& router, ProviderContainer& container) {
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/book/xiangqi/:category"),
                      [c](const NavigationState& s) -> QWidget* { return new XiangqiCollectionsPage(*c, s); });
    router.setBuilder(QStringLiteral("/book/xiangqi/collections/:collectionId"),
                      [c](const NavigationState& s) -> QWidget* { return new XiangqiCollectionGamesPage(*c, s); });
    // This builder ignores the navigation state; the other three pass it on to their page.
    router.setBuilder(QStringLiteral("/famous-players"),
                      [c](const NavigationState&) -> QWidget* { return new FamousPlayersPage(*c); });
    router.setBuilder(QStringLiteral("/analytic/chess"),
                      [c](const NavigationState& s) -> QWidget* { return new ChessGameRecordPage(*c, s); });
}

}  // namespace pelvaro
