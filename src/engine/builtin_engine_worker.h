#pragma once

// Runs the built-in engine off the UI thread: every request gets a thread of
// its own and a fresh engine, and its future carries the move or the error.

#include <chrono>
#include <functional>
#include <optional>

#include <QFuture>
#include <QString>
#include <QStringList>

namespace pelvaro {

struct EngineSearchRequest {
    QString fen;
    std::optional<int> maxDepth;          // none: 64
    std::optional<qint64> timeLimitMs;    // none: no limit
    std::optional<QStringList> excludedMoves;
};

struct EngineSearchResult {
    int move = 0;                         // engine move code, 0 for no move
    std::optional<QString> moveText;      // none when move is 0
};

// The body of one request; throws when the position cannot be searched.
EngineSearchResult searchInWorker(const EngineSearchRequest& request, std::function<bool()> stopCheck = {});

// Cancelling the returned future stops the search within a few milliseconds.
QFuture<EngineSearchResult> runBuiltInEngine(const QString& fen, std::optional<qint64> timeLimitMs,
                                             std::optional<int> maxDepth = std::nullopt,
                                             std::optional<QStringList> excludedMoves = std::nullopt);

// Stops every running search (each reports the move of its last finished
// iteration) and waits up to `wait` for their threads; true when none is left.
// Called on application quit, so quitting never waits on a long search.
bool stopBuiltInSearches(std::chrono::milliseconds wait = std::chrono::milliseconds(100));

int runningBuiltInSearches();

}  // namespace pelvaro
