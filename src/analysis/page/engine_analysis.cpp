/*
 * Asks an engine for the best moves of the position shown in an AnalysisSession, stores the scored
 * lines and turns them into arrows and score labels. A request notes a sequence number and the
 * FEN, waits for the connection, sends the task and checks both again before the reply is used.
 * The reply fills tables keyed by move ("h2-e2") or by start square, and the arrow and label
 * methods read those tables. The position's evaluation is kept in the session. Board callbacks
 * record the selected and target squares, which decide the arrows drawn by refreshArrows.
 */
#include "analysis/page/engine_analysis.h"

#include "analysis/page/analysis_session.h"
#include "core/app_analytics.h"
#include "core/provider_container.h"
#include "core/timeout_exception.h"
#include "services/engine_tasks.h"
#include "services/ws_auto_connector.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "services/engine_analysis_reply.h"
#include "services/engine_line_score.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace pelvaro {

namespace {

QString squareName(BoardSquare s) { return QString::fromStdString(squareToCoordinate(s)); }

// This text joins the score, mate and reply tables, so a lookup must build it the same way as the
// stored key: R7C7 to R7C4 gives "h2-e2".
QString moveKeyOf(BoardSquare from, BoardSquare to) { return squareName(from) + u'-' + squareName(to); }

// "h2" -> R7C7; none for anything else.
std::optional<BoardSquare> squareFromName(const QString& text) {
    if (text.size() != 2) return std::nullopt;
    // Rows count down from the top while ranks count up, hence 9 - rank below. For "e0" the column
    // is 4 and the row 9; a capital letter gives a negative column and is refused.
    const int col = text[0].unicode() - 'a', rank = text[1].unicode() - '0';
    if (col < 0 || col > 8 || rank < 0 || rank > 9) return std::nullopt;
    return BoardSquare{9 - rank, col};
}

}  // namespace

// The closures keep a bare pointer, so the container must outlive the returned backend. Each
// provider is read when its closure runs, not when the backend is built.
EngineAnalysis::Backend EngineAnalysis::backendFrom(ProviderContainer& container) {
    ProviderContainer* c = &container;
    Backend b;
    b.isConnected = [c] { return c->read(wsRepositoryProvider)->isConnected(); };
    b.ensureConnected = [c](std::function<void()> done) { c->read(wsAutoConnectorProvider)->ensureConnected(std::move(done)); };
    b.request = [c](Json& task, int timeoutMs) { return c->read(engineTaskServiceProvider)->request(task, timeoutMs); };
    b.logUseAnalysis = [c](const QString& mode) { c->read(analyticsProvider)->logUseAnalysis(mode); };
    return b;
}

EngineAnalysis::EngineAnalysis(AnalysisSession* session, Backend backend, QObject* parent)
    : QObject(parent), session_(session), backend_(std::move(backend)) {}

EngineAnalysis::~EngineAnalysis() = default;

void EngineAnalysis::log(const QString& text) const { qDebug().noquote() << "[XiangqiAnalytic]" << text; }

void EngineAnalysis::setBestMoveCount(double count) {
    // The top value 11 stands for "all legal moves" and is resolved in multipvFor, so the range
    // runs one past the largest literal count.
    bestMoveCount_ = std::clamp(count, 1.0, 11.0);
    emit changed();
}

void EngineAnalysis::setAnalyzing(bool on) {
    if (isAnalyzing_ == on) return;
    isAnalyzing_ = on;
    emit changed();
}

// Rounds the setting to a line count: 3.4 gives 3, while 10.5 rounds to 11 and so asks for as many
// lines as the board has legal moves.
int EngineAnalysis::multipvFor(double count, BoardState& board) {
    const int n = int(std::lround(std::clamp(count, 1.0, 11.0)));
    if (n < 11) return n;
    // A position without moves still asks for one line; the engine answers none.
    return std::max<int>(1, int(board.bridge().legalMoves({}).size()));
}

// ---- Request ---------------------------------------------------------------

void EngineAnalysis::requestAnalysisFromPanel() {
    if (backend_.logUseAnalysis) backend_.logUseAnalysis(QStringLiteral("ws"));
    requestWsAnalysis();
}

// Reports through done whether the engine can be reached, at once if the connection is already up
// or no connector is set. The connector's callback carries no result, so the state is read again
// when it fires. If this object has gone by then, done still runs with false, so a caller's
// callback must check its own captures.
void EngineAnalysis::ensureEngineConnection(std::function<void(bool)> done) {
    try {
        if (backend_.isConnected && backend_.isConnected()) return done(true);
        if (!backend_.ensureConnected) return done(false);
        QPointer<EngineAnalysis> self(this);
        backend_.ensureConnected([self, done] {
            if (!self) return done(false);
            bool now = false;
            try {
                now = self->backend_.isConnected && self->backend_.isConnected();
            } catch (const std::exception& e) {
                self->log(QStringLiteral("ensureEngineConnection error: ") + QString::fromUtf8(e.what()));
            }
            self->log(QStringLiteral("WS connection check: ") + (now ? QStringLiteral("true") : QStringLiteral("false")));
            done(now);
        });
    } catch (const std::exception& e) {
        log(QStringLiteral("ensureEngineConnection error: ") + QString::fromUtf8(e.what()));
        done(false);
    }
}

// The sequence catches a newer request on the same position; the FEN catches a board that moved on
// without a new request. Either mismatch makes the answer void.
bool EngineAnalysis::isStale(int sequence, const QString& fen) const {
    return !session_ || sequence != sequence_ || session_->board().fen() != fen;
}

void EngineAnalysis::finishRequest(int sequence) {
    // Only the latest request owns the busy flag.
    if (sequence == sequence_) setAnalyzing(false);
}

void EngineAnalysis::requestWsAnalysis() {
    if (!session_) return;
    const int sequence = ++sequence_;
    // Taken before the connection wait, so the position asked about is the one shown at the time
    // of the request. The checks further on compare the board with this copy.
    const QString fen = session_->board().fen();
    setAnalyzing(true);
    QPointer<EngineAnalysis> self(this);
    ensureEngineConnection([self, sequence, fen](bool connected) {
        if (!self) return;
        if (!connected) {
            self->finishRequest(sequence);
            self->log(QStringLiteral("Skip analyze: ws_not_connected"));
            return;
        }
        // Connecting may have taken a while, and the user may have played a move or asked again.
        // Checking here avoids sending a task whose answer would be dropped.
        if (self->isStale(sequence, fen)) {
            self->log(QStringLiteral("Drop stale analysis: ") + fen);
            self->finishRequest(sequence);
            return;
        }
        const int multipv = multipvFor(self->bestMoveCount_, self->session_->board());
        self->log(QStringLiteral("Requesting WS analysis: fen=%1, depth=%2, multipv=%3")
                      .arg(fen)
                      .arg(int(self->analysisDepth_))
                      .arg(multipv));
        Json task{{"engine_type", "pikafish"},
                  {"task_type", "best_move"},
                  {"fen", fen.toStdString()},
                  {"multipv", multipv}};
        QFuture<Json> reply;
        // A request that throws before giving a future never reaches the handlers chained below,
        // so the busy flag has to be released here as well.
        try {
            reply = self->backend_.request(task, self->backend_.timeoutMs);
        } catch (const std::exception& e) {
            self->log(QStringLiteral("WS analysis crashed: ") + QString::fromUtf8(e.what()));
            self->finishRequest(sequence);
            return;
        }
        EngineAnalysis* raw = self.data();
        // The object is passed as context, so the handlers run in its thread and may touch the
        // board and emit signals.
        reply
            .then(raw,
                  [self, sequence, fen](const Json& answer) {
                      if (!self) return;
                      if (self->isStale(sequence, fen)) {
                          self->log(QStringLiteral("Drop stale analysis: ") + fen);
                          self->finishRequest(sequence);
                          return;
                      }
                      // An error answer leaves the earlier results in place, as
                      // applyAnalysisResult is what clears them; the arrows below are then drawn
                      // from those.
                      if (answer.is_object() && answer.contains("error")) {
                          const Json& error = answer["error"];
                          self->log(QStringLiteral("WS analysis error: ") +
                                    QString::fromStdString(error.is_string() ? error.get<std::string>() : error.dump()));
                      } else {
                          self->applyAnalysisResult(answer);
                      }
                      self->showBestMoveArrows();
                      emit self->changed();
                      emit self->arrowsReplayRequested();
                      self->finishRequest(sequence);
                  })
            .onFailed(raw,
                      [self, sequence](const TimeoutException& e) {
                          if (!self) return;
                          self->log(QStringLiteral("WS analysis timeout: ") + e.toString());
                          self->finishRequest(sequence);
                      })
            .onFailed(raw,
                      [self, sequence](const std::exception& e) {
                          if (!self) return;
                          self->log(QStringLiteral("WS analysis crashed: ") + QString::fromUtf8(e.what()));
                          self->finishRequest(sequence);
                      })
            .onCanceled(raw, [self, sequence] {
                if (!self) return;
                self->log(QStringLiteral("WS analysis crashed: cancelled"));
                self->finishRequest(sequence);
            });
    });
}

// ---- Reading the reply -----------------------------------------------------

void EngineAnalysis::clearResults() {
    if (session_) session_->board().clearArrows();
    moveOrder_.clear();
    moveScores_.clear();
    bestScoreBySquare_.clear();
    replyMoves_.clear();
    mateBySquare_.clear();
    mateByMove_.clear();
    scoreTargetMates_.clear();
    mateDistance_.reset();
    if (session_) session_->setEvaluation(std::nullopt);
}

void EngineAnalysis::storeMoveScore(const QString& key, double score) {
    // moveScores_ is a hash without a useful order, so moveOrder_ keeps the order of first
    // arrival. A repeated key takes the new score but keeps its first place, and no key is listed
    // twice.
    if (!moveScores_.contains(key)) moveOrder_ << key;
    moveScores_.insert(key, score);
}

// Must run while the board still shows the analysed position, because the side to move is taken
// from it. Callers check isStale first. If reading throws part way, the entries stored so far
// remain and changed is still emitted.
void EngineAnalysis::applyAnalysisResult(const Json& reply) {
    if (!session_) return;
    clearResults();
    const bool redToMove = session_->board().isRedToMove();
    try {
        const EngineAnalysisReply read = readEngineAnalysisReply(reply);
        for (qsizetype i = 0; i < read.entries.size(); ++i) {
            const EngineAnalysisEntry& e = read.entries[i];
            const EngineLineScore s = engineLineScore(e.centipawns, e.mate, redToMove);
            const QString key = e.key();
            storeMoveScore(key, s.moverScore);
            // Only the engine's own first line speaks for the position.
            if (i == 0 && read.firstLineRead()) {
                session_->setEvaluation(s.evaluation);
                if (e.mate) mateDistance_ = std::abs(*e.mate);
            }
            // Several lines can start from one square; the square keeps the highest score for the
            // side to move. Scores of 0.4 and then 1.2 leave 1.2.
            auto best = bestScoreBySquare_.find(e.from);
            if (best == bestScoreBySquare_.end()) bestScoreBySquare_.insert(e.from, s.moverScore);
            else if (s.moverScore > *best) *best = s.moverScore;
            if (e.mate) {
                // The nearest mate wins by absolute distance, with its sign kept: 5 followed by 3
                // leaves 3.
                auto m = mateBySquare_.find(e.from);
                if (m == mateBySquare_.end()) mateBySquare_.insert(e.from, *e.mate);
                else if (std::abs(*e.mate) < std::abs(*m)) *m = *e.mate;
                mateByMove_.insert(key, *e.mate);
            }
            // A reply needs two squares of two characters each, which showMoveArrows cuts apart;
            // shorter text is not stored.
            if (e.reply.size() >= 4) replyMoves_.insert(key, e.reply);
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Error processing analysis result: ") + QString::fromUtf8(e.what()));
    }
    emit changed();
}

// ---- Arrows ----------------------------------------------------------------

void EngineAnalysis::showBestMoveArrows() {
    if (moveScores_.isEmpty()) return;
    double best = -std::numeric_limits<double>::infinity();
    QString bestKey;
    for (const QString& key : moveOrder_) {
        const double v = moveScores_.value(key);
        // Strictly greater, so among equal scores the move that came first in the engine's order
        // keeps the arrow.
        if (v > best) {
            best = v;
            bestKey = key;
        }
    }
    if (!bestKey.isEmpty()) showMoveArrows(bestKey);
}

// Draws the move and, when the engine gave one, the answer to it. A key without exactly two parts
// leaves the present arrows alone; a key with an unreadable square leaves the board without
// arrows.
void EngineAnalysis::showMoveArrows(const QString& moveKey) {
    if (!session_) return;
    const QStringList parts = moveKey.split(u'-');
    if (parts.size() != 2) return;
    BoardState& board = session_->board();
    board.clearArrows();
    const auto from = squareFromName(parts[0]), to = squareFromName(parts[1]);
    if (!from || !to) return;
    board.addArrow(*from, *to, kBestArrow);
    const QString reply = replyMoves_.value(moveKey);
    if (reply.size() >= 4) {
        // For "h7e7" the squares are "h7" and "e7"; anything after the fourth character is
        // ignored.
        const auto rf = squareFromName(reply.left(2)), rt = squareFromName(reply.mid(2, 2));
        if (!rf || !rt) return;
        board.addArrow(*rf, *rt, kReplyArrow);
    }
}

// ---- Board callbacks -------------------------------------------------------

void EngineAnalysis::selectSquare(BoardSquare square) {
    // From here until resetBoardSelection the selection decides the arrows, and
    // showScoresForSquare does nothing.
    hasBoardSelection_ = true;
    selectedSquare_ = square;
    targetSquare_.reset();
    hasTarget_ = false;
    refreshArrows();
}

void EngineAnalysis::previewMove(BoardSquare from, BoardSquare to) {
    hasBoardSelection_ = true;
    selectedSquare_ = from;
    targetSquare_ = to;
    hasTarget_ = true;
    refreshArrows();
}

void EngineAnalysis::clearTarget() {
    targetSquare_.reset();
    hasTarget_ = false;
    refreshArrows();
}

void EngineAnalysis::resetBoardSelection() {
    hasBoardSelection_ = false;
    selectedSquare_.reset();
    targetSquare_.reset();
    hasTarget_ = false;
    refreshArrows();
}

// Three cases: with no selection the best move is shown, with a square and a target that move is
// shown if the engine scored it, and with a square alone the board stays without arrows.
void EngineAnalysis::refreshArrows() {
    if (!session_) return;
    session_->board().clearArrows();
    if (!hasBoardSelection_ || !selectedSquare_) {
        showBestMoveArrows();
    } else if (hasTarget_ && targetSquare_) {
        const QString key = moveKeyOf(*selectedSquare_, *targetSquare_);
        if (moveScores_.contains(key)) showMoveArrows(key);
    }
    emit changed();
}

// Shows the engine's scores for the moves of one square and draws its best one. Asking for the
// same square again, for none, or for one without legal moves hides the scores and brings back the
// overall best move.
void EngineAnalysis::showScoresForSquare(std::optional<BoardSquare> square) {
    if (!session_ || hasBoardSelection_) return;
    const auto hide = [this] {
        scoreSquare_.reset();
        scoreTargets_.clear();
        scoreTargetMates_.clear();
        session_->board().clearArrows();
        showBestMoveArrows();
        emit changed();
    };
    if (!square) return hide();
    const QString name = squareName(*square);
    if (scoreSquare_ && *scoreSquare_ == name) return hide();
    const TargetSet targets = session_->board().legalTargetsFor(*square);
    if (targets.isEmpty()) return hide();
    QMap<QString, double> scores;
    QHash<QString, int> mates;
    std::optional<QString> bestKey;
    double best = -std::numeric_limits<double>::infinity();
    for (const BoardSquare& t : targets) {
        const QString key = moveKeyOf(*square, t);
        const auto it = moveScores_.constFind(key);
        // The engine may have returned fewer lines than there are legal moves, so a target without
        // a score is left out. If none has one, bestKey stays empty and the arrows are just
        // cleared.
        if (it == moveScores_.constEnd()) continue;
        scores.insert(squareName(t), *it);
        if (const auto m = mateByMove_.constFind(key); m != mateByMove_.constEnd()) mates.insert(squareName(t), *m);
        if (*it > best) {
            best = *it;
            bestKey = key;
        }
    }
    scoreSquare_ = name;
    scoreTargets_ = scores;
    scoreTargetMates_ = mates;
    showArrowsForMoveKey(bestKey);
}

void EngineAnalysis::showArrowsForMoveKey(const std::optional<QString>& moveKey) {
    if (!session_) return;
    session_->board().clearArrows();
    if (moveKey) showMoveArrows(*moveKey);
    emit changed();
}

// Drops the results and the per-square scores of the old position but leaves the board selection
// and the session's evaluation as they are.
void EngineAnalysis::clearAnalysis() {
    moveOrder_.clear();
    moveScores_.clear();
    bestScoreBySquare_.clear();
    replyMoves_.clear();
    mateByMove_.clear();
    mateBySquare_.clear();
    mateDistance_.reset();
    scoreSquare_.reset();
    scoreTargets_.clear();
    scoreTargetMates_.clear();
    if (session_) session_->board().clearArrows();
    // A request still out is for the old position: its reply will be dropped.
    // No signal: the session reports the new position right after.
    isAnalyzing_ = false;
}

// ---- Queries ---------------------------------------------------------------

QMap<QString, double> EngineAnalysis::moveScores() const {
    QMap<QString, double> out;
    for (auto it = moveScores_.constBegin(); it != moveScores_.constEnd(); ++it) out.insert(it.key(), it.value());
    return out;
}

std::optional<double> EngineAnalysis::moveScore(const QString& key) const {
    const auto it = moveScores_.constFind(key);
    return it == moveScores_.constEnd() ? std::nullopt : std::optional<double>(*it);
}

namespace {

// Puts mates on the same scale as ordinary scores so they can be compared: a mate in 3 becomes
// 9997, or -9997 when the score is negative. A shorter mate lies further from zero, and the cap of
// 999 keeps the size at 9001 or more. The sign comes from the score, not from the mate number.
double labelValue(double score, std::optional<int> mate) {
    if (!mate) return score;
    const double distance = 10000.0 - std::min(std::abs(*mate), 999);
    return score >= 0 ? distance : -distance;
}

}  // namespace

QMap<QString, double> EngineAnalysis::boardMoveScores() const {
    QMap<QString, double> out;
    for (auto it = moveScores_.constBegin(); it != moveScores_.constEnd(); ++it) {
        const auto m = mateByMove_.constFind(it.key());
        out.insert(it.key(), labelValue(it.value(), m == mateByMove_.constEnd() ? std::nullopt : std::optional<int>(*m)));
    }
    return out;
}

// Takes the best label per start square after the mates have been converted, so a mate in 2 (9998)
// outranks a mate in 5 (9995) from the same square.
QMap<QString, double> EngineAnalysis::boardSquareScores() const {
    QMap<QString, double> out;
    const QMap<QString, double> moves = boardMoveScores();
    for (const QString& key : moveOrder_) {
        const QString from = key.section(u'-', 0, 0);
        const double v = moves.value(key);
        auto it = out.find(from);
        if (it == out.end()) out.insert(from, v);
        else if (v > *it) *it = v;
    }
    return out;
}

QMap<QString, double> EngineAnalysis::boardTargetScores() const {
    QMap<QString, double> out;
    for (auto it = scoreTargets_.constBegin(); it != scoreTargets_.constEnd(); ++it) {
        // scoreTargets_ and scoreTargetMates_ are both keyed by the target square's name, such as
        // "e2", not by the full move.
        const auto m = scoreTargetMates_.constFind(it.key());
        out.insert(it.key(),
                   labelValue(it.value(), m == scoreTargetMates_.constEnd() ? std::nullopt : std::optional<int>(*m)));
    }
    return out;
}

std::optional<double> EngineAnalysis::evaluation() const {
    return session_ ? session_->evaluation() : std::nullopt;
}

}  // namespace pelvaro

#include "moc_engine_analysis.cpp"
