/*
 * Runs a game against the engine without any widgets: turns, hints, undo, restart and the end of
 * the game. A player's move is checked and applied to the board state, then handed to the play
 * engine, which asks engineMove for its replies and reports back through the overridden page
 * methods. Hints take a separate path of up to two requests, each tied to the position it was
 * asked for. The view learns of new state through the changed signal and reads it back through the
 * accessors.
 */
#include "local_play/play_from_position/xiangqi_create_play_page_state.h"

#include "core/json_reader.h"
#include "core/provider_container.h"
#include "core/structured_logger.h"
#include "support/future_callbacks.h"
#include "rules/square.h"
#include "services/engine_tasks.h"

#include <QPointer>
#include <QPromise>

#include <cmath>

namespace pelvaro {

namespace {

using Json = nlohmann::ordered_json;

void debug(const QString& line) { consolePrint(QStringLiteral("🔍 ") + line); }

// The entries of a move list may be plain strings or objects with a "uci" text; both forms are
// accepted, and only the first entry counts.
std::optional<QString> firstOfList(const Json& list) {
    if (!list.is_array() || list.empty()) return std::nullopt;
    const Json& first = list[0];
    if (first.is_string()) return QString::fromStdString(first.get<std::string>());
    return strictjson::looseText(first, {"uci"});
}

// Two characters make a square, so "h2e2" gives h2 and e2, and anything after the fourth character
// is ignored. Text that is too short or doesn't parse gives no value instead of an exception.
std::optional<std::pair<BoardSquare, BoardSquare>> squaresOf(const QString& uci) {
    if (uci.size() < 4) return std::nullopt;
    try {
        return std::make_pair(parseAlgebraicSquare(uci.left(2).toStdString()), parseAlgebraicSquare(uci.mid(2, 2).toStdString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Services are looked up at each call, not here, so the container must outlive the hooks. The two
// board hooks stay empty for the page to fill.
XiangqiCreatePlayPageState::Hooks XiangqiCreatePlayPageState::hooksFrom(ProviderContainer& container) {
    ProviderContainer* c = &container;
    Hooks h;
    h.request = [c](Json& task) { return c->read(engineTaskServiceProvider)->request(task); };
    h.playSound = [c](SoundEffect e) {
        if (auto sounds = c->read(soundServiceProvider)) sounds->play(e);
    };
    return h;
}

XiangqiCreatePlayPageState::XiangqiCreatePlayPageState(CreatePlayArgs args, Hooks hooks, QObject* parent)
    : QObject(parent), args_(std::move(args)), hooks_(std::move(hooks)) {
    aiRed_ = args_.aiRed;
    aiBlack_ = args_.aiBlack;
    redTime_ = args_.redTime;
    blackTime_ = args_.blackTime;
    gameOverTimer_.setSingleShot(true);
    connect(&gameOverTimer_, &QTimer::timeout, this, [this] { emit gameOverPopup(pendingKey_); });
    // The play engine works on this object through the CreatePlayPage interface, so it sees the
    // board, the thinking times and the engine sides as they are at that moment.
    engine_ = std::make_unique<CreatePlayEngine>(*this, nullptr, nullptr, this);
    CreatePlayTiming timing;
    // No start delay and no minimum thinking time here; the other waits come from the hooks, so a
    // caller can shorten them.
    timing.startDelayMs = 0;
    timing.minimumThinkMs = 0;
    timing.bothSidesDelayMs = hooks_.timing.bothSidesDelayMs;
    timing.chainDelayMs = hooks_.timing.chainDelayMs;
    timing.showMoveMs = hooks_.timing.pulseMs;
    engine_->setTiming(timing);
    // Capturing this is fine because the engine is owned here and destroyed first.
    engine_->setMoveSource([this](const QString& fen, int thinkMs) { return engineMove(fen, thinkMs); });
}

XiangqiCreatePlayPageState::~XiangqiCreatePlayPageState() {
    gameOverTimer_.stop();
    // The engine refers back to this object as its page, so it has to go while the board state and
    // the other members still exist.
    engine_.reset();
}

// An empty start FEN isn't an error: the board keeps the position it was constructed with.
bool XiangqiCreatePlayPageState::start() {
    bool ok = true;
    const QString fen = startFen().trimmed();
    if (!fen.isEmpty()) {
        try {
            state_.loadFromFen(fen);
        } catch (const std::exception& e) {
            debug(QStringLiteral("Invalid start FEN: ") + QString::fromUtf8(e.what()));
            ok = false;
        }
    }
    QPointer<XiangqiCreatePlayPageState> guard(this);
    // Deferred to the event loop, so a caller that connects to the signals right after start()
    // still receives invalidFen.
    QTimer::singleShot(0, this, [guard, ok] {
        if (!guard) return;
        if (!ok) emit guard->invalidFen();
        guard->maybeAutoPlay();
    });
    return ok;
}

// ---- replies ----

std::optional<QString> XiangqiCreatePlayPageState::extractBestMoveUci(const Json& reply) {
    // Tries the known reply shapes in a fixed order and returns the first hit: "bestMove", "move",
    // the first of "moves", then "result" as an object or a list. The text isn't checked for being
    // a move, so callers test its length or parse it. A reply of {"moves": ["h2e2"]} gives h2e2.
    if (!reply.is_object()) {
        debug(QStringLiteral("No valid move found in response"));
        return std::nullopt;
    }
    QStringList keys;
    for (auto it = reply.begin(); it != reply.end(); ++it) keys << QString::fromStdString(it.key());
    debug(QStringLiteral("_extractBestMoveUci - Response keys: ") + keys.join(QStringLiteral(", ")));
    if (reply.contains("bestMove")) {
        const Json& b = reply["bestMove"];
        if (b.is_string()) {
            const QString m = QString::fromStdString(b.get<std::string>());
            debug(QStringLiteral("Found bestMove: ") + m);
            return m;
        }
        // A "bestMove" that is neither text nor an object with a usable "uci" doesn't end the
        // search; the later shapes still get their turn.
        if (const auto uci = strictjson::looseText(b, {"uci"})) {
            debug(QStringLiteral("Found bestMove: ") + *uci);
            return uci;
        }
    }
    if (const auto m = strictjson::looseText(reply, {"move"})) {
        debug(QStringLiteral("Found move: ") + *m);
        return m;
    }
    if (reply.contains("moves") && reply["moves"].is_array()) {
        if (const auto m = firstOfList(reply["moves"])) {
            debug(QStringLiteral("Found moves list: ") + *m);
            return m;
        }
    }
    if (reply.contains("result")) {
        const Json& r = reply["result"];
        if (r.is_object()) {
            debug(QStringLiteral("Found result map: ") + QString::fromStdString(r.dump()));
            for (const char* key : {"best_move", "bestMove", "move"})
                if (const auto m = strictjson::looseText(r, {key})) {
                    debug(QStringLiteral("Found best_move: ") + *m);
                    return m;
                }
            if (r.contains("moves"))
                if (const auto m = firstOfList(r["moves"])) return m;
        } else if (r.is_array() && !r.empty()) {
            // Only the first entry of a result list is read, its "uci" before its "move".
            const Json& first = r[0];
            std::optional<QString> m;
            if (first.is_object()) {
                m = strictjson::looseText(first, {"uci"});
                if (!m) m = strictjson::looseText(first, {"move"});
            } else if (first.is_string()) {
                m = QString::fromStdString(first.get<std::string>());
            }
            if (m) {
                debug(QStringLiteral("Found result list: ") + *m);
                return m;
            }
        }
    }
    debug(QStringLiteral("No valid move found in response"));
    return std::nullopt;
}

std::optional<QString> XiangqiCreatePlayPageState::extractPonderMove(const Json& reply) {
    // Each contains() test has to come before its index: on a const Json, operator[] with a
    // missing key is undefined behaviour. A missing or malformed ponder move is normal and gives
    // no value, which makes the hint ask a second question.
    if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_array() || reply["result"].empty())
        return std::nullopt;
    const Json& first = reply["result"][0];
    if (!first.is_object() || !first.contains("ponder_moves") || !first["ponder_moves"].is_array() ||
        first["ponder_moves"].empty())
        return std::nullopt;
    const Json& p = first["ponder_moves"][0];
    if (!p.is_string() || p.get<std::string>().size() < 4) return std::nullopt;
    return QString::fromStdString(p.get<std::string>());
}

// The time comes from the side to move in state_, not from the FEN passed in, so the FEN should be
// the current position. A setting of 2.5 seconds becomes 2500.
Json XiangqiCreatePlayPageState::moveRequest(const QString& fen) const {
    // The sliders bound the engine: the side to move's seconds as its move time.
    const double seconds = state_.isRedToMove() ? redTime_ : blackTime_;
    return moveRequest(fen, int(std::lround(seconds * 1000)));
}

Json XiangqiCreatePlayPageState::moveRequest(const QString& fen, int thinkMs) {
    return Json{{"engine_type", "pikafish"}, {"task_type", "best_move"}, {"fen", fen.toStdString()},
                {"multipv", 1},          {"full_result", false},     {"movetime", qint64(thinkMs)}};
}

// Used for the second arrow of a hint. Its limits are fixed, so the time sliders don't affect it.
Json XiangqiCreatePlayPageState::replyRequest(const QString& fen) {
    return Json{{"task_type", "best_move"}, {"fen", fen.toStdString()}, {"depth", 16},
                {"multipv", 1},             {"time_limit", 1.5},        {"full_result", false}};
}

// ---- turn loop ----

void XiangqiCreatePlayPageState::clearThinking() {
    // Signals only on a real change, as setAiThinking does, which spares the view a refresh.
    if (!aiThinking_) return;
    aiThinking_ = false;
    emit changed();
}

// With this object as the timer's context, a pending call is dropped when the object dies. That is
// why the functions passed in may capture this.
void XiangqiCreatePlayPageState::after(int ms, std::function<void()> fn) {
    QPointer<XiangqiCreatePlayPageState> guard(this);
    QTimer::singleShot(ms, this, [guard, fn = std::move(fn)] {
        if (guard) fn();
    });
}

void XiangqiCreatePlayPageState::maybeAutoPlay() {
    debug(QStringLiteral("_maybeAutoPlay called - ignoreThinking: false"));
    engine_->requestMove();
}

// Move source of the play engine. Whatever goes wrong while asking or reading the answer must
// still end in a finished future, as the engine waits on it.
QFuture<std::optional<QString>> XiangqiCreatePlayPageState::engineMove(const QString& fen, int thinkMs) {
    debug(QStringLiteral("_maybeAutoPlay - requesting the engine's move for ") + fen);
    Json task = moveRequest(fen, thinkMs);
    QFuture<Json> reply;
    try {
        reply = hooks_.request(task);
    } catch (const std::exception&) {
        // A request that throws at once becomes a future already finished with no move.
        QPromise<std::optional<QString>> none;
        none.start();
        none.addResult(std::nullopt);
        none.finish();
        return none.future();
    }
    // Runs on this object's thread. If the request fails later, this step is skipped and its
    // exception passes on to the returned future.
    return reply.then(this, [](const Json& answer) -> std::optional<QString> {
        std::optional<QString> move = extractBestMoveUci(answer);
        if (!move || move->size() < 4) return std::nullopt;
        return move;
    });
}

void XiangqiCreatePlayPageState::setAiThinking(bool thinking) {
    if (aiThinking_ == thinking) return;
    aiThinking_ = thinking;
    emit changed();
}

void XiangqiCreatePlayPageState::showEngineMove(const BoardSquare& from, const BoardSquare& to) {
    debug(QStringLiteral("_maybeAutoPlay - engine move ") + QString::fromStdString(squareToCoordinate(from) + squareToCoordinate(to)));
    if (hooks_.showMoveHint) hooks_.showMoveHint(from, to);
}

// After every move, the engine's or the player's.
void XiangqiCreatePlayPageState::clearAnalysisResult() {
    // Arrows and the selected row belong to the position before the move. Raising the version
    // makes the page copy the move list again, and dropping the selection lets the mark follow the
    // newest move.
    state_.clearArrows();
    ++historyVersion_;
    selectedRow_.reset();
    if (hooks_.clearBoardSelection) hooks_.clearBoardSelection();
    emit changed();
}

void XiangqiCreatePlayPageState::onUserMove(BoardSquare from, BoardSquare to) {
    // An illegal move ends here without a signal, so nothing on the page changes.
    if (!state_.tryMoveWithRules(from, to)) return;
    // The move made a new position, whose end, if it is one, has to be reported afresh.
    gameOverHandled_ = false;
    debug(QStringLiteral("_onUserMove - ") + QString::fromStdString(squareToCoordinate(from) + squareToCoordinate(to)));
    engine_->afterPlayerMove();
}

void XiangqiCreatePlayPageState::onUndo() {
    state_.clearArrows();
    // Only a successful undo raises the counters; the signal below is sent either way, since the
    // arrows were cleared.
    if (state_.undo()) {
        ++historyVersion_;
        ++generation_;
        gameOverHandled_ = false;
        // The game may have ended with its popup still waiting. Once the move is taken back, that
        // popup must not appear.
        gameOverTimer_.stop();
    }
    emit changed();
    // After the undo it may be the engine's turn.
    maybeAutoPlay();
}

// Only the newest hint may end the loading state. If hint 1 is still waiting when hint 2 starts,
// hintRun_ is 2 and the late finish of run 1 is ignored.
void XiangqiCreatePlayPageState::finishHint(quint64 run) {
    if (run != hintRun_) return;
    hintLoading_ = false;
    emit changed();
}

// Works in stages: ask for the best move, draw it, wait, then draw the expected reply. Each way
// out goes through finishHint, or the page would stay busy.
void XiangqiCreatePlayPageState::onHint() {
    const quint64 run = ++hintRun_;
    hintLoading_ = true;
    emit changed();
    // Marks the position the hint belongs to. Each later stage compares it with the board and
    // stops if a move, undo or restart came in between.
    const QString fen = state_.fen();
    Json task = moveRequest(fen);
    QFuture<Json> reply;
    try {
        reply = hooks_.request(task);
    } catch (const std::exception& e) {
        emit snack(QString::fromUtf8(e.what()));
        return finishHint(run);
    }
    whenFinished<Json>(this, reply, [this, run, fen](QFuture<Json> done) {
        if (const auto error = futureError(done)) {
            emit snack(*error);
            return finishHint(run);
        }
        if (state_.fen() != fen) return finishHint(run);  // the position moved on
        const Json answer = done.result();
        const std::optional<QString> best = extractBestMoveUci(answer);
        if (!best || best->isEmpty()) {
            emit snack(QStringLiteral("No hint available"));
            return finishHint(run);
        }
        const auto squares = squaresOf(*best);
        if (!squares) {
            emit snack(QStringLiteral("Invalid move: ") + *best);
            return finishHint(run);
        }
        // The first arrow is shown at once, and the reply follows after the wait, so the two read
        // as a sequence.
        state_.clearArrows();
        state_.addArrow(squares->first, squares->second, 0xFF4CAF50);
        emit changed();
        const QString suggested = *best;
        after(hooks_.timing.hintReplyWaitMs, [this, run, fen, answer, suggested] {
            if (state_.fen() != fen) return finishHint(run);
            // Shared by both sources of a reply. If the reply is missing or can't be read, the
            // hint ends quietly with the first arrow alone.
            auto drawReply = [this, run, fen](const std::optional<QString>& replyMove) {
                if (state_.fen() != fen) return finishHint(run);
                if (replyMove && replyMove->size() >= 4)
                    if (const auto sq = squaresOf(*replyMove)) state_.addArrow(sq->first, sq->second, 0xFFF44336);
                finishHint(run);
            };
            // The first answer may already hold the expected reply, which saves the second
            // request.
            if (const auto ponder = extractPonderMove(answer)) return drawReply(ponder);
            // The suggested move is played on a copy, so the live game and its history stay as
            // they are. The copy's FEN then has the other side to move, which is the position to
            // ask about.
            BoardState scratch;
            try {
                scratch.loadFromFen(fen);
            } catch (const std::exception& e) {
                emit snack(QString::fromUtf8(e.what()));
                return finishHint(run);
            }
            if (!applyUciMove(scratch, suggested)) return finishHint(run);
            Json second = replyRequest(scratch.fen());
            QFuture<Json> next;
            try {
                next = hooks_.request(second);
            } catch (const std::exception& e) {
                emit snack(QString::fromUtf8(e.what()));
                return finishHint(run);
            }
            whenFinished<Json>(this, next, [this, run, drawReply](QFuture<Json> d) {
                if (const auto error = futureError(d)) {
                    emit snack(*error);
                    return finishHint(run);
                }
                drawReply(extractBestMoveUci(d.result()));
            });
        });
    });
}

void XiangqiCreatePlayPageState::resetGame() {
    // A popup still waiting for the old game must not open over the new one.
    gameOverTimer_.stop();
    state_.clearArrows();
    selectedRow_.reset();
    ++historyVersion_;
    ++generation_;
    gameOverHandled_ = false;
    // Resetting first covers an empty start FEN. If the FEN fails to load, a second reset puts the
    // board back to that same known position.
    state_.reset();
    const QString fen = startFen().trimmed();
    if (!fen.isEmpty()) {
        try {
            state_.loadFromFen(fen);
        } catch (const std::exception&) {
            state_.reset();
        }
    }
    emit changed();
}

void XiangqiCreatePlayPageState::onFlip() {
    flipped_ = !flipped_;
    emit changed();
}

// Only marks the row; the position in state_ doesn't change.
void XiangqiCreatePlayPageState::selectRow(int row) {
    selectedRow_ = row;
    emit changed();
}

void XiangqiCreatePlayPageState::setAiRed(bool on) {
    aiRed_ = on;
    emit changed();
    // The side just switched on may be the one to move, so the engine is asked at once.
    if (on) maybeAutoPlay();
}

void XiangqiCreatePlayPageState::setAiBlack(bool on) {
    aiBlack_ = on;
    emit changed();
    if (on) maybeAutoPlay();
}

void XiangqiCreatePlayPageState::setRedTime(double s) {
    redTime_ = s;
    emit changed();
}

void XiangqiCreatePlayPageState::setBlackTime(double s) {
    blackTime_ = s;
    emit changed();
}

void XiangqiCreatePlayPageState::onNoEngineSide() { clearThinking(); }

void XiangqiCreatePlayPageState::play(SoundEffect e) {
    if (hooks_.playSound) hooks_.playSound(e);
}

// Returns true once for each finished game. The flag blocks repeats until a move, an undo or a
// restart clears it.
bool XiangqiCreatePlayPageState::checkGameEnd() {
    const EngineBridge& rules = state_.bridge();
    if (!rules.isGameOver() || gameOverHandled_) return false;
    gameOverHandled_ = true;
    if (rules.isCheckmate()) {
        // The side to move is the one that is mated, so black to move means red has won. The win
        // and lose sounds follow the colour, not which side the engine plays.
        if (!state_.isRedToMove()) {
            pendingKey_ = QStringLiteral("game_over_red_wins");
            play(SoundEffect::win);
        } else {
            pendingKey_ = QStringLiteral("game_over_black_wins");
            play(SoundEffect::lose);
        }
    } else {
        pendingKey_ = rules.isStalemate() ? QStringLiteral("game_over_stalemate") : QStringLiteral("game_over_draw");
    }
    play(SoundEffect::gameEnd);
    // pendingKey_ keeps the message until the timer fires, which leaves the final position in view
    // for a moment.
    gameOverTimer_.start(hooks_.timing.gameOverDelayMs);
    return true;
}

QList<MoveHistoryEntry> XiangqiCreatePlayPageState::moveRows() const {
    QList<MoveHistoryEntry> out;
    const QList<MoveRecord>& history = state_.history();
    // Undone moves can remain in the history beyond the index and are left out. With 6 records and
    // index 3 there are 4 rows; with index -1 there are none.
    for (int i = 0; i <= state_.historyIndex() && i < history.size(); ++i) {
        const MoveRecord& r = history[i];
        MoveHistoryEntry e;
        e.notation = r.notation;
        e.fen = r.fenAfter;
        e.moveNumber = moveNumberForPly(i);
        e.isRed = r.side == Side::red;
        // An unknown piece leaves the field unset instead of passing on a placeholder value.
        if (r.pieceType != PieceType::unknown) e.piece = r.pieceType;
        e.side = r.side;
        e.uci = r.uci;
        out << e;
    }
    return out;
}

QString XiangqiCreatePlayPageState::analysisLocation() const {
    // A FEN holds spaces and slashes, so it is encoded before it goes into the query.
    return QStringLiteral("/analytic/xiangqi?fen=") + encodeLocationComponent(state_.fen());
}

}  // namespace pelvaro

#include "moc_xiangqi_create_play_page_state.cpp"
