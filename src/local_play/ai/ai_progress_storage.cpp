/*
 * Keeps progress as one integer and one JSON object of win counts, each under its own key in the
 * store. Nothing is cached: an update reads the stored value, changes it and writes it back, and
 * returns what the store says about the write. Absent or malformed values turn into defaults on
 * reading, so callers need no error handling.
 */
#include "local_play/ai/ai_progress_storage.h"

#include "core/json_reader.h"
#include "core/local_store.h"
#include "core/structured_logger.h"

#include <nlohmann/json.hpp>

#include <climits>

namespace pelvaro {

namespace {

void warn(const QString& text) { consolePrint(QStringLiteral("AiProgressStorage: ") + text); }

}  // namespace

const Provider<AiProgressStorage> aiProgressStorageProvider{
    "aiProgressStorageProvider",
    [](Ref& ref) { return std::make_shared<AiProgressStorage>(ref.watch(localStoreProvider)); }};

AiProgressStorage::AiProgressStorage(std::shared_ptr<LocalStore> store) : store_(std::move(store)) {}

int AiProgressStorage::getUnlockedLevel() const {
    if (!store_) return 1;
    const std::optional<qint64> stored = store_->getInt(QString::fromLatin1(kUnlockedLevelKey));
    // A stored 64-bit number that does not fit an int counts as absent; a plain cast would turn it
    // into some other level.
    if (!stored || *stored > INT_MAX || *stored < INT_MIN) return 1;
    return int(*stored);
}

bool AiProgressStorage::saveUnlockedLevel(int level) {
    if (!store_) return false;
    return store_->setInt(QString::fromLatin1(kUnlockedLevelKey), level);
}

bool AiProgressStorage::unlockNextLevel(int level) {
    if (!store_) return false;
    const int current = getUnlockedLevel();
    // With level 3 open, a win over 2 changes nothing and a win over 3 stores 4. INT_MAX is
    // refused because adding one would overflow.
    if (level < current || level == INT_MAX) return false;
    return saveUnlockedLevel(level + 1);
}

QMap<int, int> AiProgressStorage::loadWinHistory() const {
    QMap<int, int> wins;
    if (!store_) return wins;
    const std::optional<QString> text = store_->getString(QString::fromLatin1(kWinHistoryKey));
    if (!text || text->isEmpty()) return wins;
    try {
        const Json json = readJson(text->toStdString());
        if (!json.is_object()) throw std::runtime_error("not a JSON object");
        for (auto it = json.begin(); it != json.end(); ++it) {
            bool ok = false;
            const QString key = QString::fromStdString(it.key());
            const int level = key.toInt(&ok, 10);
            // toInt skips blanks around a number, so the trimmed comparison is what refuses a key
            // such as " 3".
            if (!ok || key.trimmed() != key) throw std::runtime_error("key is not a level: " + it.key());
            if (!it.value().is_number_integer()) throw std::runtime_error("count is not an integer: " + it.key());
            wins.insert(level, it.value().get<int>());
        }
    } catch (const std::exception& e) {
        warn(QStringLiteral("Error parsing win history: ") + QString::fromUtf8(e.what()));
        // One bad entry discards the whole history, including the entries already read.
        return {};
    }
    return wins;
}

bool AiProgressStorage::recordWin(int level) {
    if (!store_) return false;
    QMap<int, int> wins = loadWinHistory();
    wins[level] = wins.value(level) + 1;
    Json json = Json::object();
    for (auto it = wins.cbegin(); it != wins.cend(); ++it) json[std::to_string(it.key())] = it.value();
    return store_->setString(QString::fromLatin1(kWinHistoryKey), QString::fromStdString(json.dump()));
}

}  // namespace pelvaro
