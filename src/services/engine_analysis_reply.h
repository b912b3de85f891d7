#pragma once

// Reading an engine task's analysis reply. The server has answered in two
// shapes over time: {"result": {"move_variations": [{"move", "evaluation",
// "mate_in", "principal_variation"}]}} and the older {"result": [{"move",
// "score", "ponder_moves"}]}. This turns either into plain entries in the
// engine's order; what a score means on a page (the value of a mate, the sign
// for Black to move, what the first line sets) stays with the page.

#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

struct EngineAnalysisEntry {
    QString move;            // as sent, at least four characters
    QString from;            // its first two characters, lower-cased
    QString to;              // its next two, lower-cased
    int centipawns = 0;      // as sent: from Red's side
    std::optional<int> mate; // moves to mate (negative or 0: being mated)
    QString reply;           // the expected answer, empty when none is known
    QString key() const { return from + QLatin1Char('-') + to; }
};

struct EngineAnalysisReply {
    enum class Form { none, variations, legacy };
    Form form = Form::none;  // none: "result" is neither shape (nothing to show)
    QList<EngineAnalysisEntry> entries;
    // Positions (in the reply's list) of the entries read, so a page can tell
    // whether the engine's first line itself was usable.
    QList<int> positions;
    bool firstLineRead() const { return !positions.isEmpty() && positions.first() == 0; }
};

// Elements that are not objects, moves shorter than four characters and
// missing or unreadable scores are skipped; nothing throws. A legacy "score"
// that is an integer is centipawns, a real one pawns (rounded to the nearest
// centipawn); an evaluation must be an integer. Replies come from the
// move's "principal_variation" (its second move) or the legacy "ponder_moves"
// (its first), when at least four characters long.
EngineAnalysisReply readEngineAnalysisReply(const nlohmann::ordered_json& reply);

// "h2e2" → "h2-e2" (empty for a shorter text).
QString engineMoveKey(const QString& move);

}  // namespace pelvaro
