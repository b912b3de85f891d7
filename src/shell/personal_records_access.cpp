/*
 * Forwards personal-record requests to callbacks that the library installs, and answers with
 * kRecordsUnavailable where one is empty. Each call takes one of two paths: the installed callback
 * receives the completion and must run it, or the completion is queued here with the error.
 */
#include "shell/personal_records_access.h"

#include <QTimer>

namespace pelvaro {

namespace {

// The caller always hears back after it returned, as from a request.
void later(std::function<void()> f) { QTimer::singleShot(0, [f = std::move(f)] { f(); }); }

}  // namespace

void PersonalRecordsAccess::callUpdateGame(const QString& gameId, const QStringList& moves,
                                           const QList<CustomVariation>& variations, Done done) const {
    if (updateGame) return updateGame(gameId, moves, variations, std::move(done));
    // The completion is captured by value because it runs from the event loop, after this
    // function's parameters are gone.
    later([done] { done(kRecordsUnavailable); });
}

void PersonalRecordsAccess::callUserVariations(qint64 bookId, qint64 entryId, LinesDone done) const {
    if (userVariations) return userVariations(bookId, entryId, std::move(done));
    // No list at all marks the failure, while an empty list would mean an entry without lines.
    later([done] { done(std::nullopt, kRecordsUnavailable); });
}

void PersonalRecordsAccess::callSetUserVariations(qint64 bookId, qint64 entryId, const QList<CustomVariation>& lines,
                                                  Done done) const {
    if (setUserVariations) return setUserVariations(bookId, entryId, lines, std::move(done));
    later([done] { done(kRecordsUnavailable); });
}

void PersonalRecordsAccess::callCreateGame(const RecordedGameDraft& game, MadeDone done) const {
    if (createGame) return createGame(game, std::move(done));
    later([done] { done(std::nullopt, kRecordsUnavailable); });
}

void PersonalRecordsAccess::callDeleteGame(const QString& gameId, Done done) const {
    if (deleteGame) return deleteGame(gameId, std::move(done));
    later([done] { done(kRecordsUnavailable); });
}

const Provider<PersonalRecordsAccess> personalRecordsAccessProvider{
    "personalRecordsAccessProvider", [](Ref&) { return std::make_shared<PersonalRecordsAccess>(); }};

}  // namespace pelvaro
