#pragma once

// The container of a board test: the style without a store (the defaults, and
// nothing written to the user's settings) and its own piece textures. It is
// the default scope, since the views under test are mostly built without a
// parent; the glyphs are left for the test to load.

#include "board/board_style_settings.h"
#include "board/piece_texture_manager.h"
#include "core/container_scope.h"

namespace pelvaro::testing {

class BoardTestScope {
public:
    BoardTestScope() { setDefaultContainer(&container_); }
    BoardTestScope(const BoardTestScope&) = delete;
    BoardTestScope& operator=(const BoardTestScope&) = delete;

    ProviderContainer& container() { return container_; }
    PieceTextureManager& textures() { return *container_.read(pieceTextureManagerProvider); }
    BoardStyleSettingsNotifier& style() { return *container_.read(boardStyleSettingsProvider); }

private:
    ProviderContainer container_{std::vector<Override>{boardStyleSettingsProvider.overrideWith(
        [](Ref&) { return std::make_shared<BoardStyleSettingsNotifier>(nullptr); })}};
};

}  // namespace pelvaro::testing
