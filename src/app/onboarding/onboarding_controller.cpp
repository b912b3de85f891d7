/*
 * Runs the guided first game as a state machine: greeting, reward, gameplay, celebration. The
 * talking phases end by a timer or a tap, gameplay by its step count. In gameplay even steps
 * belong to the user and odd ones to the companion: onUserMoved and advanceBubble each add one,
 * and the latter also asks for the next suggestion. State changes go through replace(), which
 * tells listeners about real differences only.
 */
#include "app/onboarding/onboarding_controller.h"

#include <QDebug>

#include <array>

namespace pelvaro {

namespace {

// The guided game's script by step: suggestions to the user on even steps,
// the companion's preferred replies on odd ones.
constexpr std::array<const char*, 10> kScript = {"h2e2", "b7e7", "h0g2", "b9c7", "i0h0",
                                                 "a9b9", "h0h4", "b9b5", "c0a2", "c9a7"};

// Knows steps 0 to 9. Outside them it returns nothing, and the callers fall back to the legal
// moves.
std::optional<QString> scripted(int step) {
    if (step < 0 || step >= int(kScript.size())) return std::nullopt;
    return QString::fromLatin1(kScript[std::size_t(step)]);
}

std::optional<OnboardingPhase> phaseAfter(OnboardingPhase phase) {
    switch (phase) {
    case OnboardingPhase::greeting: return OnboardingPhase::reward;
    case OnboardingPhase::reward: return OnboardingPhase::gameplay;
    case OnboardingPhase::gameplay: return OnboardingPhase::celebration;
    // The last phase has no successor; it is left through finish().
    case OnboardingPhase::celebration: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Yields numbers from 0 up to but not including 1. The engine is shared, so copies of the returned
// function continue one sequence instead of each repeating it from the start.
OnboardingController::Random OnboardingController::seededRandom(quint32 seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// An empty random function is replaced by one seeded from the system; passing a seeded one makes
// the choices repeatable.
OnboardingController::OnboardingController(CoachClock& clock, std::shared_ptr<LocalStore> store,
                                           std::shared_ptr<AppAnalytics> analytics, Random random, QObject* parent)
    : QObject(parent),
      clock_(clock),
      store_(std::move(store)),
      analytics_(std::move(analytics)),
      random_(random ? std::move(random) : seededRandom(std::random_device{}())),
      phaseTimer_(clock, this),
      idleTimer_(clock, this),
      typingTimer_(clock, this) {}

OnboardingController::~OnboardingController() { cancelTimers(); }

// The signal is sent after state_ has changed, so a listener reads the new state from the
// controller and gets the old one as the argument.
void OnboardingController::replace(const std::function<void(OnboardingState&)>& change) {
    const OnboardingState previous = state_;
    change(state_);
    if (state_ != previous) emit stateChanged(previous);
}

// Covers the three timers only. The delayed suggestion runs on the clock itself and checks the
// state when it fires.
void OnboardingController::cancelTimers() {
    phaseTimer_.cancel();
    idleTimer_.cancel();
    typingTimer_.cancel();
}

// Logging is optional: a missing or throwing analytics object must not hold up the onboarding.
void OnboardingController::logStep(const QString& step) {
    try {
        if (analytics_) analytics_->logOnboardingStepReached(step);
    } catch (...) {
    }
}

// A failed write costs only a warning, and the onboarding still ends.
void OnboardingController::saveCompleted() {
    try {
        if (store_ && !store_->setBool(QLatin1String(completedKey), true))
            qWarning() << "Onboarding: could not store" << completedKey;
    } catch (...) {
    }
}

void OnboardingController::nextPhase() {
    phaseTimer_.cancel();
    const auto next = phaseAfter(state_.phase);
    if (!next) return;
    // Bubble, selection and suggestion belong to the phase being left; the step count carries
    // over.
    replace([&](OnboardingState& s) {
        s.phase = *next;
        s.bubbleComplete = false;
        s.selectedSquare.reset();
        s.suggestedMove.reset();
    });
    if (*next == OnboardingPhase::gameplay) suggestNextMove();
    logStep(enumName(*next));
}

// Does nothing outside gameplay, so both step-raising methods can call it after every step.
void OnboardingController::maybeAdvancePhase(int step) {
    if (state_.phase == OnboardingPhase::gameplay && step >= gameplaySteps_) nextPhase();
}

void OnboardingController::restartPhase() {
    phaseTimer_.cancel();
    nextPhase();
}

void OnboardingController::onBubbleComplete() {
    // Repeated reports for one bubble are ignored, or each would start the dwell time anew.
    if (state_.bubbleComplete || state_.completed) return;
    replace([](OnboardingState& s) { s.bubbleComplete = true; });
    scheduleAfterBubble();
}

void OnboardingController::scheduleAfterBubble() {
    phaseTimer_.cancel();
    switch (state_.phase) {
    case OnboardingPhase::greeting: phaseTimer_.start(greetingDwellMs, [this] { nextPhase(); }); break;
    case OnboardingPhase::reward: phaseTimer_.start(rewardDwellMs, [this] { nextPhase(); }); break;
    case OnboardingPhase::celebration: phaseTimer_.start(celebrationDwellMs, [this] { finish(); }); break;
    // Gameplay has no dwell time; it ends by steps in maybeAdvancePhase.
    case OnboardingPhase::gameplay: break;
    }
}

// The first tap completes the bubble and starts the dwell time, the second cuts that time short.
// In gameplay the second tap has no effect.
void OnboardingController::onScreenTap() {
    if (state_.completed) return;
    const OnboardingPhase phase = state_.phase;
    if (!state_.bubbleComplete) {
        replace([](OnboardingState& s) { s.bubbleComplete = true; });
        if (phase != OnboardingPhase::gameplay) scheduleAfterBubble();
        return;
    }
    if (phase == OnboardingPhase::greeting || phase == OnboardingPhase::reward) {
        phaseTimer_.cancel();
        nextPhase();
    } else if (phase == OnboardingPhase::celebration) {
        finish();
    }
}

// An empty square clears the selection.
void OnboardingController::selectSquare(std::optional<BoardSquare> square) {
    if (state_.phase != OnboardingPhase::gameplay) return;
    replace([&](OnboardingState& s) { s.selectedSquare = square; });
}

// Closes the user's turn: a move at step 0 leads to step 1, the companion's. Hints, selection and
// arrows for the old move are dropped.
void OnboardingController::onUserMoved() {
    idleTimer_.cancel();
    replace([](OnboardingState& s) {
        s.step += 1;
        s.idleHint = false;
        s.selectedSquare.reset();
        s.suggestedMove.reset();
        s.bubbleComplete = false;
    });
    board_.clearArrows();
    maybeAdvancePhase(state_.step);
    // Asked again because the line before may have ended gameplay; the idle hint makes sense only
    // there.
    if (state_.phase == OnboardingPhase::gameplay)
        idleTimer_.start(idleHintMs, [this] { replace([](OnboardingState& s) { s.idleHint = true; }); });
}

void OnboardingController::showTyping() {
    replace([](OnboardingState& s) { s.isTyping = true; });
    // Between 800 and 1999 ms: a random value of 0.5 gives 1400. The cap below matters only if a
    // given source returns 1, which would make 2000.
    const int ms = 800 + int(random_() * 1200);
    typingTimer_.start(std::min(ms, 1999), [this] { replace([](OnboardingState& s) { s.isTyping = false; }); });
}

// Closes the companion's turn: from step 1 it goes to step 2 and, if gameplay goes on, asks for
// the user's next move.
void OnboardingController::advanceBubble() {
    replace([](OnboardingState& s) {
        s.step += 1;
        s.isTyping = false;
        s.bubbleComplete = false;
    });
    maybeAdvancePhase(state_.step);
    if (state_.phase == OnboardingPhase::gameplay) suggestNextMove();
}

// Timers stop first so none fires into the finished state, and the flag is saved before listeners
// hear of the completion.
void OnboardingController::finish() {
    cancelTimers();
    saveCompleted();
    replace([](OnboardingState& s) { s.completed = true; });
}

// Ends like finish(), but also logs the step as "skipped".
void OnboardingController::skip() {
    cancelTimers();
    saveCompleted();
    logStep(QStringLiteral("skipped"));
    replace([](OnboardingState& s) { s.completed = true; });
}

// Marks a suggestion as pending, then chooses it after a delay, from the step and board as they
// are by then.
void OnboardingController::suggestNextMove() {
    if (state_.phase != OnboardingPhase::gameplay) return;
    replace([](OnboardingState& s) { s.suggestionPending = true; });
    clock_.schedule(suggestionDelayMs, this, [this] {
        if (state_.completed) return;
        // Gameplay may have ended during the delay; the pending mark is then cleared without a
        // suggestion.
        if (state_.phase != OnboardingPhase::gameplay) {
            replace([](OnboardingState& s) { s.suggestionPending = false; });
            return;
        }
        const QStringList legal = legalMovesIccs();
        std::optional<QString> chosen;
        // The scripted move wins if it is legal on the board; otherwise the first legal one is
        // taken. With no legal moves none is set.
        if (const auto want = scripted(state_.step); want && legal.contains(*want))
            chosen = *want;
        else if (!legal.isEmpty())
            chosen = legal.first();
        replace([&](OnboardingState& s) {
            s.suggestionPending = false;
            if (chosen) s.suggestedMove = chosen;
        });
        // Arrows begin at step 2. There "h0g2" is split into "h0" and "g2", and the arrow is drawn
        // only if both can be read.
        if (chosen && state_.step >= 2) {
            const auto from = readSquare(chosen->left(2));
            const auto to = readSquare(chosen->mid(2, 2));
            if (from && to) board_.setArrows({BoardArrow{*from, *to, 0}});
        }
    });
}

// Plays the scripted reply on odd steps if it is legal. Otherwise four times in five it picks an
// opening move, else a short one. Empty means the companion has no legal move.
std::optional<QString> OnboardingController::pickCompanionMove() {
    const QStringList legal = legalMovesIccs();
    if (legal.isEmpty()) return std::nullopt;
    if (const auto reply = scripted(state_.step); reply && (state_.step % 2) == 1 && legal.contains(*reply))
        return *reply;
    const double r = random_();
    return r >= 0.2 ? pickOpeningMove(legal, random_) : pickShortMove(legal, random_);
}

QString OnboardingController::pickOpeningMove(const QStringList& moves, const Random& random) {
    static const QStringList centre = {"e4", "e5", "d4", "d5", "c3", "c6", "f3", "f6"};
    // The first move in list order that ends on one of these squares is taken, with no chance
    // involved.
    for (const QString& m : moves)
        if (m.size() >= 4 && centre.contains(m.mid(2, 2))) return m;
    if (moves.isEmpty()) return {};
    // Scales the random number to an index: 0.5 of 30 moves gives 15. The limit keeps a source
    // that returns 1 inside the list.
    return moves[std::min<qsizetype>(moves.size() - 1, qsizetype(random() * moves.size()))];
}

QString OnboardingController::pickShortMove(const QStringList& moves, const Random& random) {
    QStringList shortOnes;
    for (const QString& m : moves)
        if (m.size() < 5) shortOnes.append(m);
    // With fewer than two candidates there is nothing to draw from, so the first of all moves is
    // returned, or an empty string without moves.
    if (shortOnes.size() < 2) return moves.isEmpty() ? QString() : moves.first();
    return shortOnes[std::min<qsizetype>(shortOnes.size() - 1, qsizetype(random() * shortOnes.size()))];
}

// Rows count down from the top and ranks up from the bottom: row 7, column 7 becomes "h2". Expects
// rows 0 to 9 and columns 0 to 8, without checking.
QString OnboardingController::squareText(BoardSquare square) {
    return QString(QChar('a' + square.col)) + QString(QChar('0' + (9 - square.row)));
}

// Turns a parse error into an empty result, so callers need no try block.
std::optional<BoardSquare> OnboardingController::readSquare(const QString& text) {
    try {
        return parseAlgebraicSquare(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QStringList OnboardingController::legalMovesIccs() {
    QStringList out;
    // The bridge packs a square as row * 16 + column: 119 is row 7, column 7 and 116 is row 7,
    // column 4, which together read "h2e2".
    for (const BridgeMove& m : board_.bridge().legalMoves(MoveQuery{true, std::nullopt}))
        out.append(squareText({m.from / 16, m.from % 16}) + squareText({m.to / 16, m.to % 16}));
    return out;
}

// The middle of the cell, moved 20 to the left. With cells of 40 x 40, row 7, column 4 gives (160,
// 300).
QPointF OnboardingController::handAnchor(BoardSquare square, double cw, double ch) {
    return {square.col * cw + cw / 2 - 20, square.row * ch + ch / 2};
}

QList<BoardSquare> OnboardingController::highlightSquaresFor(const OnboardingState& st, BoardState& bd,
                                                             std::optional<BoardSquare> localSelection) {
    if (st.phase != OnboardingPhase::gameplay) return {};
    const auto& move = st.suggestedMove;
    // At steps 0 and 2 the suggested piece alone is marked until the user selects a square.
    if (move && move->size() >= 4 && (st.step == 0 || st.step == 2) && !st.selectedSquare)
        if (const auto from = readSquare(move->left(2))) return {*from};
    QList<BoardSquare> out;
    // Otherwise every red piece that can move is marked, but only on red's turn, in a running game
    // and with nothing selected locally.
    if (!bd.isRedToMove() || bd.bridge().isGameOver() || localSelection) return out;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col) {
            const auto piece = bd.pieceAt({row, col});
            if (piece && piece->side == Side::red && !bd.legalTargetsFor({row, col}).isEmpty())
                out.append({row, col});
        }
    return out;
}

std::optional<PointingHand> OnboardingController::pointingHandFor(const OnboardingState& st, double cw,
                                                                  double ch) {
    if (st.phase != OnboardingPhase::gameplay) return std::nullopt;
    const auto& move = st.suggestedMove;
    if (!move || move->size() < 4) return std::nullopt;
    const auto from = readSquare(move->left(2));
    const auto to = readSquare(move->mid(2, 2));
    if (!from || !to) return std::nullopt;
    // Odd steps are the companion's, so the user gets no hand.
    if (st.step % 2 == 1) return std::nullopt;
    // The first move is taught as two taps: the hand rests on the start square, then on the target
    // once the start is selected. Any other selection hides it.
    if (st.step == 0) {
        if (!st.selectedSquare) return PointingHand{handAnchor(*from, cw, ch), handAnchor(*from, cw, ch), false};
        if (*st.selectedSquare == *from) return PointingHand{handAnchor(*to, cw, ch), handAnchor(*to, cw, ch), false};
        return std::nullopt;
    }
    // Later moves run from the start square to the target in one gesture.
    return PointingHand{handAnchor(*from, cw, ch), handAnchor(*to, cw, ch), true};
}

// Scans row by row from the top and points the first red piece that can move at its first target;
// nothing when it is not red's turn.
std::optional<BoardArrow> OnboardingController::idleArrow() {
    if (!board_.isRedToMove()) return std::nullopt;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col) {
            const auto piece = board_.pieceAt({row, col});
            if (!piece || piece->side != Side::red) continue;
            const TargetSet targets = board_.legalTargetsFor({row, col});
            if (!targets.isEmpty()) return BoardArrow{{row, col}, targets.first(), 0x88FF0000u};
        }
    return std::nullopt;
}

}  // namespace pelvaro

#include "moc_onboarding_controller.cpp"
