#pragma once

// When to ask a player whether they enjoy the app, and the short flow that
// follows: the question, then the simulated store rating for a satisfied
// player or the suggestion form for an unsatisfied one. Every game page counts
// its finished games here; all state lives in the key-value store.

#include "core/enums.h"
#include "core/local_store.h"
#include "core/provider_container.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

PELVARO_ENUM(ReviewSurveyResult, positive, negative, deferred)

class ReviewPromptService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kGamesKey = "review_total_games_played";
    static constexpr const char* kCountKey = "review_prompt_count";
    static constexpr const char* kDateKey = "review_last_prompt_date";
    static constexpr const char* kStatusKey = "review_status";
    static constexpr const char* kVersionKey = "review_last_version";
    static constexpr int kMinGames = 5;
    static constexpr int kMaxPrompts = 3;
    static constexpr qint64 kCooldownSecs = 7 * 24 * 3600;

    using Clock = std::function<QDateTime()>;
    using VersionSource = std::function<QString()>;

    // The clock gives local time; the version source "" or nothing counts as "1.0.0".
    ReviewPromptService(std::shared_ptr<LocalStore> store, Clock clock = {}, VersionSource version = {},
                        QObject* parent = nullptr);

    void incrementGamesPlayed();
    // After a won game: prompts for 0 moves or at least `threshold` moves when eligible.
    QFuture<void> maybeShowAfterGame(QWidget* context, int moves, int threshold = 10);
    // May write: a new app version after three prompts resets the count.
    bool isEligible();
    // Forced: the flow runs without reading or writing anything stored.
    QFuture<void> showPrompt(QWidget* context, bool force = false);
    QFuture<void> openStoreReview(QWidget* context);

    int getGamesPlayed() const;
    int getPromptCount() const;
    std::optional<QDateTime> getLastPromptDate() const;
    QString getStatus() const;
    std::optional<QString> getLastVersion() const;
    void setStatus(const QString& status);
    void setLastPromptDate(const QDateTime& date);
    void setPromptCount(int count);
    // An empty version removes the key.
    void setLastVersion(const QString& version);

    QString currentVersion() const;
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }
    LocalStore& store() const { return *store_; }

private:
    std::shared_ptr<LocalStore> store_;
    Clock clock_;
    VersionSource version_;
};

extern const Provider<ReviewPromptService> reviewPromptServiceProvider;

}  // namespace pelvaro
