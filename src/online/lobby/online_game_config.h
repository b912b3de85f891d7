#pragma once

// The six time controls of online play and the stored choice of the home's
// online panel ("online_game_config" in the app's key-value store).

#include "core/json_reader.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelvaro {

class LocalStore;

struct TimeControlPreset {
    QString key;  // shown to the user and stored
    qint64 baseTimeMs = 0;
    qint64 incrementMs = 0;
    int timeModeId = 2;  // the server's time mode: 2 blitz, 3 rapid
    bool operator==(const TimeControlPreset& other) const { return key == other.key; }
};

// "3+0", "5+5", "10+0", "15+10", "20+10", "30+15", in that order.
const QList<TimeControlPreset>& timeControlPresets();
const TimeControlPreset& defaultTimeControlPreset();  // "5+5"
// The first preset with that key, else the default.
TimeControlPreset timeControlPresetForKey(const QString& key);

// The move time limits the time settings offer: none, 1 min, 1 min 30 s, 2 min.
const QList<qint64>& moveTimeLimitOptions();
QString moveTimeLimitLabel(qint64 ms);

enum class OnlineGameMode { xiangqi, hidden };
QString onlineGameModeText(OnlineGameMode mode);  // "xiangqi", "coUp"
int onlineGameTypeId(OnlineGameMode mode);        // 2, 3

namespace OnlineGameConfig {
inline constexpr const char* kStorageKey = "online_game_config";
// The stored object; none when absent or when the text is no JSON object (logged).
std::optional<Json> load(const LocalStore& store);
// {"mode", "timeControlKey", "moveTimeLimitMs", "updatedAt"}; the store's result.
bool save(LocalStore& store, const QString& mode, qint64 moveTimeLimitMs, const QString& presetKey, qint64 nowMs);
}  // namespace OnlineGameConfig

}  // namespace pelvaro
