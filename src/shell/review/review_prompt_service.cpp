/*
 * Decides when a player is asked for an opinion and runs the question with its follow-up dialog.
 * Counters, date, status and version are read from the store on each call, so the object caches
 * none of them. A finished game goes through maybeShowAfterGame(), which asks isEligible() and
 * then showPrompt(), and the answer leads to the rating or the suggestion dialog. The returned
 * future finishes after the last dialog has closed, or is finished from the start when nothing is
 * shown.
 */
#include "shell/review/review_prompt_service.h"
#include "support/future_callbacks.h"

#include "services/app_version.h"
#include "shell/review/review_dialogs.h"

#include <QFutureWatcher>
#include <QPromise>

namespace pelvaro {

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

// Runs `then` with the future's result on the UI thread once it is finished.
QFuture<void> finishedFuture() {
    // Lets the paths that show nothing return a future that is already done, so callers wait on
    // the result in the same way.
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

}  // namespace

ReviewPromptService::ReviewPromptService(std::shared_ptr<LocalStore> store, Clock clock, VersionSource version,
                                         QObject* parent)
    : QObject(parent), store_(std::move(store)), clock_(std::move(clock)), version_(std::move(version)) {}

QString ReviewPromptService::currentVersion() const {
    const QString v = version_ ? version_().trimmed() : QString();
    return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

void ReviewPromptService::incrementGamesPlayed() { store_->setInt(key(kGamesKey), getGamesPlayed() + 1); }

int ReviewPromptService::getGamesPlayed() const { return int(store_->getInt(key(kGamesKey)).value_or(0)); }
int ReviewPromptService::getPromptCount() const { return int(store_->getInt(key(kCountKey)).value_or(0)); }

// A text that neither form can read counts as no date, so isEligible() then sees no cool-down.
std::optional<QDateTime> ReviewPromptService::getLastPromptDate() const {
    const auto text = store_->getString(key(kDateKey));
    if (!text) return std::nullopt;
    QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid()) date = QDateTime::fromString(*text, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString ReviewPromptService::getStatus() const {
    return store_->getString(key(kStatusKey)).value_or(QStringLiteral("none"));
}

std::optional<QString> ReviewPromptService::getLastVersion() const {
    auto v = store_->getString(key(kVersionKey));
    if (v && v->isEmpty()) return std::nullopt;
    return v;
}

void ReviewPromptService::setStatus(const QString& status) { store_->setString(key(kStatusKey), status); }

void ReviewPromptService::setLastPromptDate(const QDateTime& date) {
    // Local time without an offset, as the prompt always wrote it.
    store_->setString(key(kDateKey), date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

void ReviewPromptService::setPromptCount(int count) { store_->setInt(key(kCountKey), count); }

void ReviewPromptService::setLastVersion(const QString& version) {
    if (version.isEmpty())
        store_->remove(key(kVersionKey));
    else
        store_->setString(key(kVersionKey), version);
}

// The cool-down is 7 * 24 * 3600 = 604800 seconds: after 604799 the answer is still no, at 604800
// this check passes.
bool ReviewPromptService::isEligible() {
    const QString status = getStatus();
    if (status == QLatin1String("rated") || status == QLatin1String("gave_feedback")) return false;
    if (getGamesPlayed() < kMinGames) return false;
    if (const auto last = getLastPromptDate(); last && last->secsTo(now()) < kCooldownSecs) return false;
    const int count = getPromptCount();
    const QString current = currentVersion();
    const auto lastVersion = getLastVersion();
    // With count 3, stored version 1.2.0 and current version 1.3.0, the count goes back to 0 and
    // 1.3.0 is stored. With equal versions the answer stays no.
    if (count >= kMaxPrompts) {
        if (!lastVersion || *lastVersion == current) return false;
        // An update earns three more prompts.
        setPromptCount(0);
        setLastVersion(current);
        return true;
    }
    // Sets the version that later ones are compared with; one that is already stored is left alone
    // here.
    if (!lastVersion) setLastVersion(current);
    return true;
}

QFuture<void> ReviewPromptService::maybeShowAfterGame(QWidget* context, int moves, int threshold) {
    // With a threshold of 10, games of 1 to 9 moves are too short, while 0 passes.
    if (moves >= 1 && moves < threshold) return finishedFuture();
    if (!isEligible() || !context) return finishedFuture();
    return showPrompt(context, false);
}

QFuture<void> ReviewPromptService::showPrompt(QWidget* context, bool force) {
    if (!force) {
        // Counted before the question shows: a dismissed prompt counts too.
        setPromptCount(getPromptCount() + 1);
        setLastPromptDate(now());
    }
    if (!context) return finishedFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The answer comes whenever the player gives it, and the page or the service may be gone by
    // then, so both are watched and tested before use.
    QPointer<QWidget> mounted(context);
    QPointer<ReviewPromptService> self(this);
    whenResult(showReviewSurveyDialog(context), this,
                 [self, mounted, force, promise](const std::optional<ReviewSurveyResult>& answer) {
                     auto finish = [promise] { promise->finish(); };
                     // Later and Escape leave the status as it was, so the player can be asked
                     // again after the cool-down. A branch that did not reach finish would leave
                     // the caller waiting.
                     if (!self || !mounted || !answer || *answer == ReviewSurveyResult::deferred) return finish();
                     if (*answer == ReviewSurveyResult::positive) {
                         // Stored on the answer itself, before the rating dialog opens, so
                         // cancelling there still ends the prompts.
                         if (!force) self->setStatus(QStringLiteral("rated"));
                         whenDone(self->openStoreReview(mounted), self.data(), finish);
                         return;
                     }
                     if (!force) self->setStatus(QStringLiteral("gave_feedback"));
                     whenResult(showReviewSuggestionDialog(mounted), self.data(), [finish](const QVariant&) { finish(); });
                 });
    return promise->future();
}

QFuture<void> ReviewPromptService::openStoreReview(QWidget* context) {
    if (!context) return finishedFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    whenResult(showReviewRatingDialog(context), this, [promise](const QVariant&) { promise->finish(); });
    return promise->future();
}

const Provider<ReviewPromptService> reviewPromptServiceProvider{
    "reviewPromptServiceProvider", [](Ref& ref) {
        // The version source keeps a plain pointer and reads the container on each call, so a
        // version that loads later is picked up. The container must outlive those calls.
        ProviderContainer* container = &ref.container();
        return std::make_shared<ReviewPromptService>(ref.read(localStoreProvider), ReviewPromptService::Clock{},
                                                     [container]() -> QString {
                                                         const auto info = container->read(appVersionProvider);
                                                         // Still loading: this build's own version.
                                                         return info.hasValue() ? info.value().version
                                                                                : PackageInfo::current().version;
                                                     });
    }};

}  // namespace pelvaro

#include "moc_review_prompt_service.cpp"
