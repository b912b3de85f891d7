/*
 * Builds the fixed list of twenty AI opponents from constant tables and hands it out with the
 * player's unlock state. The tables are joined by position, so one index picks the name, avatar
 * and difficulty of a level, and every five levels share a stage. The catalogue is built once and
 * stays unchanged; each request copies it and sets the locks from the stored level, either at once
 * or through a future after a delay. Displayed names are looked up by key when asked for, so they
 * can follow the language.
 */
#include "local_play/ai/ai_opponent.h"

#include "core/app_localizations.h"
#include "local_play/ai/ai_progress_storage.h"

#include <nlohmann/json.hpp>

#include <QPromise>
#include <QTimer>

namespace pelvaro {

namespace {

// One key with its Vietnamese and English text. The texts are UTF-8 literals, so they must be read
// with fromUtf8; the keys are plain Latin-1.
struct NamePair {
    const char* key;
    const char* vi;
    const char* en;
};

// Row order is level order: row 0 is level 1 and row 19 is level 20. Moving a row changes that
// opponent's level, id, avatar and difficulty, so kAvatarFiles and kDifficulties must be moved
// with it.
constexpr NamePair kNames[] = {
    {"ai_name_hocdong", "Học đồng", "Apprentice"},       {"ai_name_monsinh", "Môn sinh", "Disciple"},
    {"ai_name_kyhuu", "Kỳ hữu", "Chess Friend"},         {"ai_name_kythu", "Kỳ thủ", "Chess Player"},
    {"ai_name_kysi", "Kỳ sĩ", "Chess Scholar"},          {"ai_name_kysu", "Kỳ sư", "Chess Master"},
    {"ai_name_quocthu", "Quốc thủ", "National Master"},  {"ai_name_kyhao", "Kỳ hào", "Chess Hero"},
    {"ai_name_daitongsu", "Đại tông sư", "Grandmaster"}, {"ai_name_kyba", "Kỳ bá", "Chess Hegemon"},
    {"ai_name_kyan", "Kỳ ẩn", "Hidden Master"},          {"ai_name_kycuong", "Kỳ cuồng", "Chess Maniac"},
    {"ai_name_kyquy", "Kỳ quỷ", "Chess Ghost"},          {"ai_name_kyma", "Kỳ ma", "Chess Demon"},
    {"ai_name_kytuyet", "Kỳ tuyệt", "Absolute Master"},  {"ai_name_kyton", "Kỳ tôn", "Chess Venerable"},
    {"ai_name_kytien", "Kỳ tiên", "Chess Immortal"},     {"ai_name_kythanh", "Kỳ thánh", "Chess Saint"},
    {"ai_name_kythan", "Kỳ thần", "Chess God"},          {"ai_name_ostravel", "Ostravel", "Chess King"},
};

// Each row serves five levels, picked by i / 5: levels 1 to 5 use the first row, and level 20 (i =
// 19) uses row 3, the last.
constexpr NamePair kStages[] = {
    {"ai_stage_1", "Nhập môn học đạo", "Novice Path"},
    {"ai_stage_2", "Danh trấn giang hồ", "Renowned Hero"},
    {"ai_stage_3", "Tà môn ngoại đạo & ẩn thế", "Hidden & Chaotic Paths"},
    {"ai_stage_4", "Nhập thánh đăng vương", "Ascended King"},
};

constexpr const char* kAvatarFiles[] = {
    "1hocdong.webp",  "2monsinh.webp", "3kyhuu.webp",    "4kythu.webp",   "5kysi.webp",
    "6kysu.webp",     "7quocthu.webp", "8kyhao.webp",    "9daitongsu.webp", "10kyba.webp",
    "11kyan.webp",    "12kycuong.webp", "13kyquy.webp",  "14kyma.webp",   "15kytuyet.webp",
    "16kyton.webp",   "17kytien.webp", "18kythanh.webp", "19kythan.webp", "20ostravel.webp",
};

// Also in level order: four levels for each of the first four classes, then two for master (17,
// 18) and two for grandmaster (19, 20).
constexpr AiDifficulty kDifficulties[] = {
    AiDifficulty::beginner,     AiDifficulty::beginner,     AiDifficulty::beginner,     AiDifficulty::beginner,
    AiDifficulty::intermediate, AiDifficulty::intermediate, AiDifficulty::intermediate, AiDifficulty::intermediate,
    AiDifficulty::advanced,     AiDifficulty::advanced,     AiDifficulty::advanced,     AiDifficulty::advanced,
    AiDifficulty::expert,       AiDifficulty::expert,       AiDifficulty::expert,       AiDifficulty::expert,
    AiDifficulty::master,       AiDifficulty::master,       AiDifficulty::grandmaster,  AiDifficulty::grandmaster,
};

// Taking the array by reference keeps its length N, so one search serves both tables. The first
// matching key wins, and the fallback is returned when none matches.
template <std::size_t N>
QString lookUp(const NamePair (&table)[N], const QString& key, const AppLocalizations* texts, const QString& fallback) {
    for (const NamePair& p : table) {
        if (key != QLatin1String(p.key)) continue;
        const QString vi = QString::fromUtf8(p.vi), en = QString::fromUtf8(p.en);
        // A table given by the caller decides; else the app's language.
        return texts ? (texts->isVietnamese() ? vi : en) : dataInAppLanguage(vi, en);
    }
    return fallback;
}

}  // namespace

AiOpponent AiOpponent::make(QString id, QString name, QString nameKey, int level, QString title, QString titleKey,
                            const QString& avatarFile, AiDifficulty difficulty) {
    AiOpponent o;
    o.id = std::move(id);
    o.name = std::move(name);
    o.nameKey = std::move(nameKey);
    o.level = level;
    o.title = std::move(title);
    o.titleKey = std::move(titleKey);
    o.avatar = QStringLiteral("assets/images/avatar/") + avatarFile;
    o.difficulty = difficulty;
    o.isUnlocked = level == 1;
    // Level 5 gets "Defeat level 4". Level 1 keeps the optional empty, which toJson() writes as
    // null.
    if (level > 1) o.unlockRequirement = QStringLiteral("Defeat level ") + QString::number(level - 1);
    return o;
}

QString AiOpponent::displayName(const AppLocalizations* texts) const { return lookUp(kNames, nameKey, texts, name); }

// Writes the stored name and title, not the ones in the active language; the keys go along so a
// reader can look those up. The lock state is that of this copy.
Json AiOpponent::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["nameKey"] = nameKey.toStdString();
    j["level"] = level;
    j["title"] = title.toStdString();
    j["titleKey"] = titleKey.toStdString();
    j["avatar"] = avatar.toStdString();
    j["difficulty"] = enumName(difficulty).toStdString();
    j["isUnlocked"] = isUnlocked;
    j["unlockRequirement"] = unlockRequirement ? Json(unlockRequirement->toStdString()) : Json(nullptr);
    return j;
}

QString aiStageName(const QString& titleKey, const AppLocalizations* texts) {
    return lookUp(kStages, titleKey, texts, titleKey);
}

QString aiDifficultyLetter(AiDifficulty difficulty) {
    switch (difficulty) {
    case AiDifficulty::beginner: return QStringLiteral("B");
    case AiDifficulty::intermediate: return QStringLiteral("I");
    case AiDifficulty::advanced: return QStringLiteral("A");
    case AiDifficulty::expert: return QStringLiteral("E");
    case AiDifficulty::master: return QStringLiteral("M");
    case AiDifficulty::grandmaster: return QStringLiteral("G");
    }
    // Reached only by a value outside the listed classes.
    return {};
}

quint32 aiDifficultyColor(AiDifficulty difficulty) {
    switch (difficulty) {
    case AiDifficulty::beginner: return 0xFF4CAF50;
    case AiDifficulty::intermediate: return 0xFF2196F3;
    case AiDifficulty::advanced: return 0xFFFF9800;
    case AiDifficulty::expert: return 0xFF9C27B0;
    case AiDifficulty::master: return 0xFFE91E63;
    case AiDifficulty::grandmaster: return 0xFFF44336;
    }
    return 0xFF4CAF50;
}

// The bounds are inclusive and follow kDifficulties: level 4 is still in the first band, level 5
// starts the second, and 19 and above share the last. Change the bands together with that table.
quint32 aiLevelColor(int level) {
    if (level <= 4) return 0xFF4CAF50;
    if (level <= 8) return 0xFF2196F3;
    if (level <= 12) return 0xFFFF9800;
    if (level <= 16) return 0xFF9C27B0;
    if (level <= 18) return 0xFFE91E63;
    return 0xFFD32F2F;
}

// Narrower bands of two levels: level 4 is in the second band here but in the first of
// aiLevelColor(). Everything from 9 up shares the last colour.
quint32 aiOfflineLevelColor(int level) {
    if (level <= 2) return 0xFF4CAF50;
    if (level <= 4) return 0xFF2196F3;
    if (level <= 6) return 0xFFFF9800;
    if (level <= 8) return 0xFF9C27B0;
    return 0xFFF44336;
}

AiOpponentRepository::AiOpponentRepository(std::shared_ptr<AiProgressStorage> progress, int loadDelayMs)
    : progress_(std::move(progress)), loadDelayMs_(loadDelayMs) {}

// Built on the first call and shared from then on. The names and titles stored are the Vietnamese
// ones, with their keys beside them for translation.
const QList<AiOpponent>& AiOpponentRepository::catalogue() {
    static const QList<AiOpponent> list = [] {
        QList<AiOpponent> out;
        for (int i = 0; i < 20; ++i) {
            const NamePair& n = kNames[i];
            const NamePair& stage = kStages[i / 5];
            // The number is padded to three digits, so i = 6 gives "ai_007" and i = 19 gives
            // "ai_020".
            out << AiOpponent::make(QStringLiteral("ai_%1").arg(i + 1, 3, 10, QLatin1Char('0')), QString::fromUtf8(n.vi),
                                    QString::fromLatin1(n.key), i + 1, QString::fromUtf8(stage.vi),
                                    QString::fromLatin1(stage.key), QString::fromLatin1(kAvatarFiles[i]),
                                    kDifficulties[i]);
        }
        return out;
    }();
    return list;
}

QList<AiOpponent> AiOpponentRepository::opponentsNow() const {
    // Without a progress store only level 1 is open.
    const int unlocked = progress_ ? progress_->getUnlockedLevel() : 1;
    // Works on a copy; the write in the loop detaches it from the shared catalogue, which keeps
    // its own locks. With 3 as the stored level, levels 1 to 3 open. The requirement text stays
    // even on opened levels.
    QList<AiOpponent> out = catalogue();
    for (AiOpponent& o : out) o.isUnlocked = o.level <= unlocked;
    return out;
}

QFuture<QList<AiOpponent>> AiOpponentRepository::getOpponents() const {
    // QPromise can't be copied, so it is shared between this call and the timer's callback.
    auto promise = std::make_shared<QPromise<QList<AiOpponent>>>();
    promise->start();
    QFuture<QList<AiOpponent>> future = promise->future();
    // The callback takes the progress store and not this, so the repository may be destroyed
    // before the timer fires.
    auto progress = progress_;
    QTimer::singleShot(loadDelayMs_, [promise, progress] {
        // A temporary repository reuses opponentsNow(). The stored level is therefore read when
        // the timer fires, not when getOpponents() is called. The timer needs a running event
        // loop, or the future never finishes.
        AiOpponentRepository now(progress, 0);
        promise->addResult(now.opponentsNow());
        promise->finish();
    });
    return future;
}

// No delay is passed, so the constructor's default of 300 ms applies.
const Provider<AiOpponentRepository> aiOpponentRepositoryProvider{
    "aiOpponentRepositoryProvider",
    [](Ref& ref) { return std::make_shared<AiOpponentRepository>(ref.watch(aiProgressStorageProvider)); }};

// The result is a snapshot: a level unlocked after the timer has fired is not in the list this
// future delivers.
const FutureProvider<QList<AiOpponent>> aiOpponentsProvider{
    "aiOpponentsProvider", [](Ref& ref) { return ref.read(aiOpponentRepositoryProvider)->getOpponents(); }};

}  // namespace pelvaro
