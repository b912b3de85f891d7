/*
 * Holds the fixed tables of presets and move limits, the texts and ids derived from them, and the
 * reading and writing of the stored choice as one JSON object. load checks only that the record is
 * an object; the types of its fields are left to OnlinePlayState::applyStored. The field names
 * save writes are the ones applyStored looks up, apart from updatedAt, so both sides must change
 * together.
 */
#include "online/lobby/online_game_config.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/local_store.h"
#include "core/structured_logger.h"

#include <nlohmann/json.hpp>

namespace pelvaro {

const QList<TimeControlPreset>& timeControlPresets() {
    // Built on first use and kept until the program ends, so the references handed out stay valid.
    static const QList<TimeControlPreset> presets{
        {QStringLiteral("3+0"), 180000, 0, 2},       {QStringLiteral("5+5"), 300000, 5000, 2},
        {QStringLiteral("10+0"), 600000, 0, 3},      {QStringLiteral("15+10"), 900000, 10000, 3},
        {QStringLiteral("20+10"), 1200000, 10000, 3}, {QStringLiteral("30+15"), 1800000, 15000, 3},
    };
    return presets;
}

// Index 1 is "5+5"; a preset put before it in the list would change the default.
const TimeControlPreset& defaultTimeControlPreset() { return timeControlPresets().at(1); }

TimeControlPreset timeControlPresetForKey(const QString& key) {
    for (const auto& preset : timeControlPresets())
        if (preset.key == key) return preset;
    return defaultTimeControlPreset();
}

const QList<qint64>& moveTimeLimitOptions() {
    static const QList<qint64> options{0, 60000, 90000, 120000};
    return options;
}

QString moveTimeLimitLabel(qint64 ms) {
    if (ms == 0) return /*% "No limit" */ qtTrId("online_no_limit");
    return durationText(ms);
}

QString onlineGameModeText(OnlineGameMode mode) {
    return mode == OnlineGameMode::hidden ? QStringLiteral("coUp") : QStringLiteral("xiangqi");
}

int onlineGameTypeId(OnlineGameMode mode) { return mode == OnlineGameMode::hidden ? 3 : 2; }

namespace OnlineGameConfig {

std::optional<Json> load(const LocalStore& store) {
    const std::optional<QString> text = store.getString(QString::fromLatin1(kStorageKey));
    if (!text) return std::nullopt;
    try {
        Json value = readJson(text->toStdString());
        // Thrown inside the try, so valid JSON such as 5 or [] ends like broken text: logged, and
        // none returned.
        if (!value.is_object()) throw std::runtime_error("not a JSON object: " + std::string(value.type_name()));
        return value;
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("❌ Error parsing online_game_config: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool save(LocalStore& store, const QString& mode, qint64 moveTimeLimitMs, const QString& presetKey, qint64 nowMs) {
    Json object = Json::object();
    object["mode"] = mode.toStdString();
    object["timeControlKey"] = presetKey.toStdString();
    object["moveTimeLimitMs"] = moveTimeLimitMs;
    object["updatedAt"] = nowMs;
    return store.setString(QString::fromLatin1(kStorageKey), QString::fromStdString(object.dump()));
}

}  // namespace OnlineGameConfig

}  // namespace pelvaro
