#pragma once

// The twenty AI opponents of the "practice with AI" screen, their stages and
// difficulty classes, and the container entries the selection screen reads:
// the list with its unlock state, the game mode and the connection mode.

#include "core/enums.h"
#include "core/json_reader.h"
#include "core/provider_container.h"
#include "core/value_support.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace pelvaro {

class AppLocalizations;
class AiProgressStorage;

PELVARO_ENUM(AiDifficulty, beginner, intermediate, advanced, expert, master, grandmaster)
PELVARO_ENUM(GameMode, practice, challenge)
PELVARO_ENUM(AiConnectionMode, online, offline)

struct AiOpponent {
    QString id;
    QString name;
    QString nameKey;
    int level = 1;
    QString title;
    QString titleKey;
    QString avatar;
    AiDifficulty difficulty = AiDifficulty::beginner;
    bool isUnlocked = false;
    std::optional<QString> unlockRequirement;

    PELVARO_VALUE(AiOpponent, id, name, nameKey, level, title, titleKey, avatar, difficulty, isUnlocked,
                  unlockRequirement)

    // The catalogue's construction rule: the avatar under the portraits'
    // folder, level 1 open, every other level naming the one before it.
    static AiOpponent make(QString id, QString name, QString nameKey, int level, QString title, QString titleKey,
                           const QString& avatarFile, AiDifficulty difficulty);

    // The name in the active language; `name` for a key the catalogue lacks.
    QString displayName(const AppLocalizations* texts = nullptr) const;
    Json toJson() const;
};

// The stage's name in the active language; an unknown key comes back as it is.
QString aiStageName(const QString& titleKey, const AppLocalizations* texts = nullptr);

// The badge letter and colour of a difficulty class.
QString aiDifficultyLetter(AiDifficulty difficulty);
quint32 aiDifficultyColor(AiDifficulty difficulty);
// The level badge's colour on a catalogue card and on an offline level card.
quint32 aiLevelColor(int level);
quint32 aiOfflineLevelColor(int level);

class AiOpponentRepository {
public:
    explicit AiOpponentRepository(std::shared_ptr<AiProgressStorage> progress, int loadDelayMs = 300);

    // The fixed catalogue, level 1 open only.
    static const QList<AiOpponent>& catalogue();
    // The twenty opponents with the stored unlock state, after the load delay.
    QFuture<QList<AiOpponent>> getOpponents() const;
    // The same list at once (tests, and the game page's next opponent).
    QList<AiOpponent> opponentsNow() const;

private:
    std::shared_ptr<AiProgressStorage> progress_;
    int loadDelayMs_;
};

extern const Provider<AiOpponentRepository> aiOpponentRepositoryProvider;
extern const FutureProvider<QList<AiOpponent>> aiOpponentsProvider;
inline const StateProvider<GameMode> aiGameModeProvider{"aiGameModeProvider", [](Ref&) { return GameMode::practice; }};
inline const StateProvider<AiConnectionMode> aiConnectionModeProvider{
    "aiConnectionModeProvider", [](Ref&) { return AiConnectionMode::online; }};

}  // namespace pelvaro
