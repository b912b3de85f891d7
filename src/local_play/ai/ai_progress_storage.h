#pragma once

// The player's progress against the catalogue opponents, in the key-value
// store: the highest open level and the challenge wins per level. The store
// is synchronous, so every answer comes back at once.

#include "core/provider_container.h"

#include <QMap>

#include <memory>

namespace pelvaro {

class LocalStore;

class AiProgressStorage {
public:
    static constexpr const char* kUnlockedLevelKey = "xiangqi_ai_unlocked_level";
    static constexpr const char* kWinHistoryKey = "xiangqi_ai_win_history";

    // No store counts as no progress: reads give 1 and no wins, writes false.
    explicit AiProgressStorage(std::shared_ptr<LocalStore> store);

    int getUnlockedLevel() const;
    // After a win over `level`: the next level opens when it was not open yet.
    bool unlockNextLevel(int level);
    bool recordWin(int level);
    // Empty when absent or unreadable (a key that is no decimal level, a count that is no integer).
    QMap<int, int> loadWinHistory() const;

private:
    bool saveUnlockedLevel(int level);
    std::shared_ptr<LocalStore> store_;
};

extern const Provider<AiProgressStorage> aiProgressStorageProvider;

}  // namespace pelvaro
