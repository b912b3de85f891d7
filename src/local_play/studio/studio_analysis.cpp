/*
 * Asks an engine to evaluate the position on the page's board and turns the answer into scores and
 * arrows. A request first makes sure of the connection, then sends the task; its reply passes
 * through applyResult into the score tables, from which the best move is picked and drawn.
 * Dragging a piece swaps those arrows for the previewed move, and the end of the drag brings the
 * best one back. Connection, request and logging come in as hooks, so this logic does not depend
 * on the real services.
 */
#include "local_play/studio/studio_analysis.h"

#include "core/app_analytics.h"
#include "core/provider_container.h"
#include "core/structured_logger.h"
#include "core/timeout_exception.h"
#include "support/future_callbacks.h"
#include "local_play/studio/xiangqi_create.h"
#include "rules/board_state.h"
#include "services/engine_analysis_reply.h"
#include "services/engine_tasks.h"
#include "services/ws_auto_connector.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"

#include <QPointer>
#include <QWidget>

#include <cmath>
#include <limits>

namespace pelvaro {

namespace {

using Json = nlohmann::ordered_json;

void say(const QString& line) { consolePrint(QStringLiteral("[XiangqiCreate] ") + line); }

// Turns a parsing exception into an empty result, so bad text in a reply costs an arrow and not
// the whole analysis.
std::optional<BoardSquare> squareOf(const QString& text) {
    try {
        return parseAlgebraicSquare(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

StudioAnalysis::StudioAnalysis(XiangqiCreate& page, Hooks hooks, QObject* parent)
    : QObject(parent), page_(page), hooks_(std::move(hooks)) {}

StudioAnalysis::Hooks StudioAnalysis::hooksFrom(ProviderContainer& container) {
    // The hooks keep this bare pointer, so the container must outlive every copy of them.
    ProviderContainer* c = &container;
    Hooks h;
    h.connected = [c] {
        auto repo = c->read(wsRepositoryProvider);
        return repo && repo->isConnected();
    };
    h.ensureConnected = [c](std::function<void(bool)> done) {
        auto connector = c->read(wsAutoConnectorProvider);
        if (!connector) return done(false);
        connector->ensureConnected([c, done] {
            // The state is read again after the attempt, since the connector's callback carries no
            // result of its own.
            auto repo = c->read(wsRepositoryProvider);
            done(repo && repo->isConnected());
        });
    };
    h.request = [c](Json& task, int timeoutMs) { return c->read(engineTaskServiceProvider)->request(task, timeoutMs); };
    h.logUse = [c] {
        // Catches everything, so a failure in analytics cannot stop the analysis that follows.
        try {
            c->read(analyticsProvider)->logEvent(QStringLiteral("use_analysis"), Json{{"mode", "ws_api"}});
        } catch (...) {
        }
    };
    return h;
}

QMap<QString, double> StudioAnalysis::moveScoreMap() const {
    // A QMap sorts by key, so the reply's order kept in moveScores_ is lost here.
    QMap<QString, double> out;
    for (const auto& [key, score] : moveScores_) out.insert(key, score);
    return out;
}

QMap<QString, double> StudioAnalysis::bestBySquareMap() const {
    QMap<QString, double> out;
    for (auto it = bestBySquare_.constBegin(); it != bestBySquare_.constEnd(); ++it) out.insert(it.key(), it.value());
    return out;
}

void StudioAnalysis::setLinesAsked(double value) {
    lines_ = int(std::lround(value));
    emit changed();
}

void StudioAnalysis::setAnalysing(bool on) {
    if (analysing_ == on) return;
    analysing_ = on;
    emit changed();
}

// Neither emits changed nor removes arrows; callers see to both.
void StudioAnalysis::clearResults() {
    moveScores_.clear();
    bestBySquare_.clear();
    mates_.clear();
    replies_.clear();
    evaluation_.reset();
    evaluationMate_.reset();
}

int StudioAnalysis::legalMoveCount() const {
    BoardState& board = page_.board();
    // The rules bridge answers first. If it throws, the targets of each piece of the side to move
    // are added up instead.
    try {
        MoveQuery query;
        return int(board.bridge().legalMoves(query).size());
    } catch (const std::exception&) {
        int count = 0;
        const Side side = board.isRedToMove() ? Side::red : Side::black;
        for (const auto& [square, piece] : board.pieceEntries())
            if (piece && piece->side == side) count += int(board.legalTargetsFor(square).size());
        return count;
    }
}

// Any value above 10, such as the default kAllLines of 11, stands for one line per legal move; 10
// and below are sent as they are.
int StudioAnalysis::requestedLines() const { return lines_ > 10 ? legalMoveCount() : lines_; }

void StudioAnalysis::analyzeCurrent() {
    // Taking a new number makes every earlier request stale at once, even if this one never gets
    // sent.
    const quint64 seq = ++latest_;
    const QString fen = page_.board().fen();
    QPointer<StudioAnalysis> guard(this);
    auto send = [this, guard, seq, fen](bool connected) {
        // The connection may be settled after this object is gone, so the guard is tested before
        // any member is touched.
        if (!guard) return;
        if (!connected) {
            // Only the newest request may switch the flag off; an older one would hide that a
            // newer one is still running.
            if (seq == latest_) setAnalysing(false);
            say(QStringLiteral("Skip analyze: ws_not_connected"));
            return;
        }
        if (seq != latest_ || page_.board().fen() != fen) return;  // a newer request took over
        setAnalysing(true);
        if (hooks_.logUse) hooks_.logUse();
        const int lines = requestedLines();
        say(QStringLiteral("Requesting WS analysis: fen=") + fen + QStringLiteral(", depth=") + QString::number(depth_) +
            QStringLiteral(", multipv=") + QString::number(lines));
        Json task = {{"engine_type", "pikafish"}, {"task_type", "best_move"}, {"fen", fen.toStdString()}, {"multipv", lines}};
        QFuture<Json> reply;
        try {
            // The hook can throw before there is any future, so that case needs its own handler to
            // end the analysing state.
            reply = hooks_.request(task, kTimeoutMs);
        } catch (const std::exception& e) {
            say(QStringLiteral("WS analysis error: ") + QString::fromUtf8(e.what()));
            if (seq == latest_) setAnalysing(false);
            return;
        }
        whenFinished<Json>(this, reply, [this, guard, seq, fen](QFuture<Json> done) {
            if (!guard) return;
            const bool latest = seq == latest_;
            if (!latest || page_.board().fen() != fen) {
                say(QStringLiteral("Drop stale analysis: fen=") + fen);
                // If the board changed but no newer request was made, nobody else would clear the
                // flag.
                if (latest) setAnalysing(false);
                return;
            }
            try {
                // result() rethrows an exception stored in the future, so a failed request ends up
                // in the handlers below.
                const Json answer = done.result();
                if (answer.is_object() && answer.contains("error")) {
                    say(QStringLiteral("WS analysis error: ") + QString::fromStdString(answer["error"].dump()));
                } else {
                    applyResult(answer);
                    // Must follow applyResult, which removes the old arrows and fills the scores
                    // this reads. The replay signal comes last, once the new arrows are on the
                    // board.
                    showBestScoredMove();
                    emit replayArrows();
                }
            } catch (const TimeoutException& e) {
                say(QStringLiteral("WS analysis timeout: ") + e.toString());
            } catch (const std::exception& e) {
                say(QStringLiteral("WS analysis error: ") + QString::fromUtf8(e.what()));
            }
            setAnalysing(false);
            emit changed();
        });
    };
    if (hooks_.connected && hooks_.connected()) return send(true);
    if (!hooks_.ensureConnected) return send(false);
    hooks_.ensureConnected([send](bool connected) {
        say(QStringLiteral("WS connection check: ") + (connected ? QStringLiteral("true") : QStringLiteral("false")));
        send(connected);
    });
}

void StudioAnalysis::applyResult(const Json& reply) {
    page_.board().clearArrows();
    clearResults();
    const bool redToMove = page_.board().isRedToMove();
    const EngineAnalysisReply read = readEngineAnalysisReply(reply);
    for (int i = 0; i < read.entries.size(); ++i) {
        const EngineAnalysisEntry& e = read.entries[i];
        // The server scores from Red's view; the board shows each move's score
        // for the side to move, the evaluation bar Red's.
        const double line = e.mate ? (*e.mate > 0 ? 10000.0 - std::abs(*e.mate) : -(10000.0 - std::abs(*e.mate)))
                                   : e.centipawns / 100.0;
        // With Black to move, 150 centipawns give a line of 1.5 and a stored score of -1.5.
        const double stored = redToMove ? line : -line;
        const QString key = e.key();
        bool known = false;
        for (auto& [k, score] : moveScores_)
            if (k == key) {
                known = true;
                // A move listed twice keeps its first place in the list and the better of its
                // scores.
                if (stored > score) score = stored;
            }
        if (!known) moveScores_.append({key, stored});
        const auto best = bestBySquare_.constFind(e.from);
        if (best == bestBySquare_.constEnd() || stored > *best) bestBySquare_.insert(e.from, stored);
        // Only the first entry can set the evaluation; if the first line was not read, it stays
        // empty instead of showing a lesser line's value.
        if (i == 0 && read.firstLineRead()) {
            evaluation_ = line;
            evaluationMate_ = e.mate;
        }
        // Kept with the reply's sign, not turned to the mover's view as the scores are.
        if (e.mate) mates_.insert(key, *e.mate);
        if (e.reply.size() >= 4) replies_.insert(key, e.reply);
    }
    page_.setRedToMoveFlag(redToMove);
    emit changed();
}

void StudioAnalysis::addArrow(const QString& from, const QString& to, quint32 color) {
    const auto f = squareOf(from), t = squareOf(to);
    // If either square cannot be read, no arrow is added.
    if (f && t) page_.board().addArrow(*f, *t, color);
}

void StudioAnalysis::showMoveWithReply(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('-'));
    // A malformed key leaves the arrows on the board as they are, because this test comes before
    // they are cleared.
    if (parts.size() != 2) return;
    page_.board().clearArrows();
    addArrow(parts[0], parts[1], kBestColor);
    // For "h2-e2" with the reply "h9g7" this draws h2 to e2 and h9 to g7. A move without a stored
    // reply gets its own arrow alone.
    const QString reply = replies_.value(key);
    if (reply.size() >= 4) addArrow(reply.left(2), reply.mid(2, 2), kReplyColor);
}

void StudioAnalysis::showBestScoredMove() {
    if (moveScores_.isEmpty()) return;
    double best = -std::numeric_limits<double>::infinity();
    QString chosen;
    for (const auto& [key, score] : moveScores_)
        if (score > best) {
            best = score;
            chosen = key;
        }
    showMoveWithReply(chosen);
}

void StudioAnalysis::onDragTarget(BoardSquare from, BoardSquare to) {
    if (!page_.analysisMode()) return;
    // Built in the same form as the keys of replies_; any difference would make the reply lookup
    // miss.
    const QString key = QString::fromStdString(squareToCoordinate(from)) + QLatin1Char('-') +
                        QString::fromStdString(squareToCoordinate(to));
    showMoveWithReply(key);
    emit replayArrows();
    emit changed();
}

void StudioAnalysis::onDragEnd() {
    if (!page_.analysisMode()) return;
    // Needed even though showing a move clears arrows too: without scores showBestScoredMove
    // returns at once, and the preview would stay on the board.
    page_.board().clearArrows();
    showBestScoredMove();
    emit replayArrows();
    emit changed();
}

}  // namespace pelvaro

#include "moc_studio_analysis.cpp"
