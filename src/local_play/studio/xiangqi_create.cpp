/*
 * Runs one board through three modes: composing a position, playing from it and analysing it as a
 * tree of lines. Positions come in as saved state, pasted text, a recognised photo or hand edits,
 * and changed() tells the view about them. Leaving set-up goes through validateSetupFen(), which
 * records savedSetupFen_; that text later restores the composed position and keys the work kept on
 * a shelf outside this object. In analysis, variations_ decides which position is shown and board_
 * follows it. installModes() has to run before initialize() for puzzles to start and kept work to
 * resume.
 */
#include "local_play/studio/xiangqi_create.h"

#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "local_play/studio/studio_board_recognizer.h"
#include "rules/fen_text.h"
#include "rules/position.h"
#include "services/deployment_settings.h"
#include "services/network_providers.h"
#include "shell/popups/loading_service.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QRegularExpression>

namespace pelvaro {

namespace {

void say(const QString& line) { consolePrint(QStringLiteral("[XiangqiCreateBoard] ") + line); }

// The language is read from the translation table itself: the text under this key is compared with
// "vi".
bool isVietnamese() { return /*% "en" */ qtTrId("common_en") == QLatin1String("vi"); }

// Blank text gives an empty list, not a list with one empty string, so callers can test isEmpty().
QStringList fieldsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().split(blanks, Qt::SkipEmptyParts);
}

// Runs `done` once the future finishes, in the thread of `context`. The watcher is a child of
// `context`, so destroying the context also drops the callback.
template <class T, class F>
void whenDone(QFuture<T> future, QObject* context, F done) {
    auto* watcher = new QFutureWatcher<T>(context);
    // Connected before setFuture(), so that a future which has already finished still reaches the
    // callback.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        // Deleted later because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        // The future is handed on, not its result: an exception stored in it is thrown where
        // `done` calls result() and can be caught there.
        done(watcher->future());
    });
    watcher->setFuture(future);
}

}  // namespace

// ---- storage ----

XiangqiCreateStorage::Saved XiangqiCreateStorage::load() const {
    // Without a store the three fields stay unset, which loadSavedState() takes as nothing saved.
    if (!store_) return {};
    return {store_->getString(kFenKey), store_->getBool(kTurnKey), store_->getBool(kFlippedKey)};
}

// The three writes are made before their results are combined, so one failed write does not keep
// the others from being tried.
bool XiangqiCreateStorage::save(const QString& fen, bool flipped, bool redToMove) {
    if (!store_) return false;
    const bool a = store_->setString(kFenKey, fen);
    const bool b = store_->setBool(kTurnKey, redToMove);
    const bool c = store_->setBool(kFlippedKey, flipped);
    return a && b && c;
}

// As in save(), a failed removal does not stop the remaining ones.
bool XiangqiCreateStorage::clear() {
    if (!store_) return false;
    const bool a = store_->remove(kFenKey);
    const bool b = store_->remove(kTurnKey);
    const bool c = store_->remove(kFlippedKey);
    return a && b && c;
}

// ---- text functions ----

QString XiangqiCreate::normalizeBoardField(const QString& field) {
    QString out = field;
    out.replace(QLatin1Char('E'), QLatin1Char('B'));
    out.replace(QLatin1Char('e'), QLatin1Char('b'));
    return out;
}

// Only the first field has its letters changed; the others are kept as they are. Runs of blanks
// shrink to single spaces, and blank text gives an empty string.
QString XiangqiCreate::normalizeFen(const QString& fen) {
    QStringList f = fieldsOf(fen);
    if (f.isEmpty()) return QString();
    f[0] = normalizeBoardField(f[0]);
    return f.join(QLatin1Char(' '));
}

// Text with six or more fields passes through trimmed. Shorter text keeps at most its board and
// side, and the rest is filled in: "<board> b 3" becomes "<board> b - - 0 1". A missing side means
// red, and blank text gives the empty board, so the result has at least six fields.
QString XiangqiCreate::completePastedFen(const QString& text) {
    const QStringList f = fieldsOf(text);
    if (f.size() >= 6) return text.trimmed();
    const QString board = f.isEmpty() ? kEmptyBoardField : f[0];
    const QString side = f.size() >= 2 ? f[1] : QStringLiteral("r");
    return board + QLatin1Char(' ') + side + QStringLiteral(" - - 0 1");
}

// Expects an upper-case letter; parseBoardField() raises the case first and takes the side from
// the original letter. E and B both mean the elephant.
std::optional<PieceType> XiangqiCreate::pieceTypeFromLetter(QChar letter) {
    switch (letter.unicode()) {
    case 'K': return PieceType::general;
    case 'A': return PieceType::advisor;
    case 'E':
    case 'B': return PieceType::elephant;
    case 'N': return PieceType::horse;
    case 'R': return PieceType::chariot;
    case 'C': return PieceType::cannon;
    case 'P': return PieceType::soldier;
    default: return std::nullopt;
    }
}

// The lenient reader: exactly ten rows are required, but the rows themselves may be short, long or
// hold unknown letters. Row 0 is the first one in the text.
std::optional<std::vector<std::pair<BoardSquare, BoardPiece>>> XiangqiCreate::parseBoardField(const QString& field) {
    if (field.isEmpty()) return std::nullopt;
    const QStringList rows = field.split(QLatin1Char('/'));
    if (rows.size() != 10) return std::nullopt;
    std::vector<std::pair<BoardSquare, BoardPiece>> out;
    for (int r = 0; r < 10; ++r) {
        int col = 0;
        for (const QChar ch : rows[r]) {
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
                // Digits skip empty squares. In "r1b6" the r lands on column 0, the 1 moves on to
                // column 2, the b takes it, and the 6 brings the count to 9.
                col += ch.unicode() - '0';
                continue;
            }
            // Columns run from 0 to 8; the rest of an overlong row is dropped.
            if (col > 8) break;
            const std::optional<PieceType> type = pieceTypeFromLetter(ch.toUpper());
            // The column advances before the type is checked, so an unknown letter leaves its
            // square empty without shifting the pieces after it.
            const int at = col++;
            if (type) out.push_back({BoardSquare{r, at}, BoardPiece{*type, ch.isUpper() ? Side::red : Side::black}});
        }
    }
    return out;
}

QString XiangqiCreate::parseRecognitionReply(const QByteArray& body) {
    // No position is that long: a larger reply is not read at all.
    if (body.size() > kMaxServerJsonBytes) return {};
    // In a JSON object "fen" is preferred to "xfen", and a value that is not a string is passed
    // over. A body without a usable key is taken as plain text.
    if (const std::optional<Json> reply = parseJson(body); reply && reply->is_object())
        for (const char* key : {"fen", "xfen"})
            if (const auto it = reply->find(key); it != reply->end() && it->is_string())
                return QString::fromStdString(it->get<std::string>()).trimmed();
    return QString::fromUtf8(body).trimmed();
}

// Strips the first occurrence of each prefix, wherever it stands: "Exception: Failed to load FEN:
// x" becomes "x".
QString XiangqiCreate::cleanLoaderMessage(QString message) {
    for (const QString& head : {QStringLiteral("Exception: "), QStringLiteral("Failed to load FEN: ")}) {
        const qsizetype at = message.indexOf(head);
        if (at >= 0) message.remove(at, head.size());
    }
    return message;
}

// One side's full set of 16 pieces, with repeated entries for pieces that occur more than once.
QList<BoardPiece> XiangqiCreate::redPalette() {
    using T = PieceType;
    QList<BoardPiece> out;
    for (T t : {T::general, T::advisor, T::advisor, T::elephant, T::elephant, T::horse, T::horse, T::chariot,
                T::chariot, T::cannon, T::cannon, T::soldier, T::soldier, T::soldier, T::soldier, T::soldier})
        out.append(BoardPiece{t, Side::red});
    return out;
}

// Recolours the red set, so both palettes keep the same order and counts.
QList<BoardPiece> XiangqiCreate::blackPalette() {
    QList<BoardPiece> out = redPalette();
    for (BoardPiece& p : out) p.side = Side::black;
    return out;
}

// ---- state ----

XiangqiCreate::XiangqiCreate(ProviderContainer& container, QString initialFen, QString initialMode, QObject* parent)
    : QObject(parent),
      container_(container),
      initialFen_(std::move(initialFen)),
      initialMode_(std::move(initialMode)),
      storage_(container.read(localStoreProvider)),
      recognizer_(std::make_unique<StudioBoardRecognizer>()) {}

// Leaving the page in play or analysis puts the work in the shelf's single slot, where
// resumeKeptWork() of a later page can find it.
XiangqiCreate::~XiangqiCreate() { keepWork(); }

namespace {

// Board and side to move: what makes two set-ups the same start.
QString startKey(const QString& setupFen) {
    // The fields after the side are cut off: "<board> w - - 0 1" and "<board> w - - 4 9" share a
    // key. Storing and taking must both go through this function, or kept work is not found.
    return fieldsOf(normalizeElephantLetters(XiangqiCreate::normalizeFen(setupFen))).mid(0, 2).join(QLatin1Char(' '));
}

}  // namespace

// With toSetup false the work goes into the one slot for reopening the page; with true it is filed
// under its start position, separately for games and analyses, for takeKeptWork().
void XiangqiCreate::keepWork(bool toSetup) {
    // Set-up has no lines or game to keep, and the shelf must not be read from a container that is
    // being torn down.
    if (setupMode() || container_.isDisposing()) return;
    StudioKeptWork work;
    work.analysis = analysisMode_;
    work.setupFen = savedSetupFen_;
    work.flipped = flipped_;
    if (analysisMode_) {
        if (!variations_.active()) return;
        work.variations = variations_;
    } else {
        if (!play_) return;
        play_->keep(work);
    }
    const std::shared_ptr<StudioWorkShelf> shelf = container_.read(studioWorkShelfProvider);
    if (!toSetup) {
        shelf->work = std::move(work);
        return;
    }
    // The composed position is the key, so this has to run before restoreSetupFen() resets it.
    if (!savedSetupFen_) return;
    // A finished game is not what Play on its position should bring back.
    if (!work.analysis && play_->gameOverShown()) return;
    const QString key = startKey(*savedSetupFen_);
    (work.analysis ? shelf->analyses : shelf->games).insert(key, std::move(work));
}

// Takes the entry off the shelf: a second call with the same position finds nothing unless work
// was filed again in between.
std::optional<StudioKeptWork> XiangqiCreate::takeKeptWork(bool analysis, const QString& setupFen) {
    const std::shared_ptr<StudioWorkShelf> shelf = container_.read(studioWorkShelfProvider);
    QHash<QString, StudioKeptWork>& kept = analysis ? shelf->analyses : shelf->games;
    const auto it = kept.find(startKey(setupFen));
    if (it == kept.end()) return std::nullopt;
    StudioKeptWork work = std::move(*it);
    kept.erase(it);
    return work;
}

void XiangqiCreate::noticeWorkBack(bool analysis) {
    notice(analysis ? /*% "Your earlier lines for this position are back" */ qtTrId("local_play_earlier_lines_position_are_back")
                    : /*% "Your earlier game from this position is back" */ qtTrId("local_play_earlier_game_from_position_back"));
}

// The slot is emptied before anything is restored, so work that fails to resume is not tried again
// on the next opening.
bool XiangqiCreate::resumeKeptWork() {
    const std::shared_ptr<StudioWorkShelf> shelf = container_.read(studioWorkShelfProvider);
    if (!shelf->work) return false;
    StudioKeptWork work = std::move(*shelf->work);
    shelf->work.reset();
    // The mode object the work belongs to must already exist, which is why installModes() comes
    // before initialize().
    if (work.analysis ? !analysis_ : !play_) return false;
    savedSetupFen_ = work.setupFen;
    flipped_ = work.flipped;
    if (!work.analysis) return play_->resume(work);
    return resumeAnalysis(std::move(work.variations));
}

// Returns false with the tree cleared and analysis off when the position cannot be rebuilt;
// startAnalysis() then goes on to build a new tree.
bool XiangqiCreate::resumeAnalysis(StudioVariations variations) {
    clearBoardMarks();
    if (analysis_) analysis_->clearResults();
    variations_ = std::move(variations);
    board_.clearHistory();
    analysisMode_ = true;
    playMode_ = false;
    const int index = variations_.currentIndex();
    // fenAfter() takes a count of moves, one more than the index: index -1 asks for the start
    // position, index 4 for the position after five moves.
    const std::optional<QString> fen = variations_.fenAfter(variations_.currentId(), index + 1);
    if (!fen) {
        // A tree that no longer replays: start over from its first position.
        variations_.clear();
        analysisMode_ = false;
        return false;
    }
    showLinePosition(StudioVariations::Shown{*fen, variations_.moveAtIndex(index)});
    return true;
}

// During set-up the side comes from redToMove_, which the user can toggle without touching the
// board, so the board's own FEN is used for the pieces only. In play and analysis the board's FEN
// is taken whole.
QString XiangqiCreate::currentFen() const {
    if (!setupMode()) return board_.fen();
    const QString field = normalizeBoardField(board_.fen().section(QLatin1Char(' '), 0, 0));
    return field + QLatin1Char(' ') + (redToMove_ ? QStringLiteral("w") : QStringLiteral("b")) +
           QStringLiteral(" - - 0 1");
}

void XiangqiCreate::notice(const QString& message) { emit noticeRequested(message); }

void XiangqiCreate::initialize() {
    say(QStringLiteral("Initializing. initialFen: ") + initialFen_ + QStringLiteral(", initialMode: ") + initialMode_);
    // A given FEN wins over stored state: even when it is refused, neither the saved position nor
    // kept work is loaded.
    if (!initialFen_.trimmed().isEmpty()) {
        const bool ok = applyFenText(initialFen_);
        say(QStringLiteral("Load lenient success: ") + (ok ? QStringLiteral("true") : QStringLiteral("false")));
        if (!ok || initialMode_ != QLatin1String("puzzle")) return;
        const QString normalized = normalizeElephantLetters(initialFen_);
        say(QStringLiteral("Validating normalized FEN: ") + normalized);
        const Position scratch;
        const AppLocalizations* table = AppLocalizations::current();
        // The lenient load above accepts positions that are unfit for play, so a puzzle is checked
        // by the rules as well. A refused one stays on the board in set-up, with a notice.
        if (const auto error = scratch.validateFen(normalized.toStdString(), table && !table->isVietnamese())) {
            const QString text = QString::fromStdString(*error);
            say(QStringLiteral("FEN invalid for puzzle play: ") + text);
            notice(/*% "Invalid Xiangqi FEN" */ qtTrId("local_play_invalid_xiangqi_fen") +
                   QStringLiteral(": ") + text);
            return;
        }
        say(QStringLiteral("FEN valid, starting puzzle play."));
        if (hooks_.startPuzzle) hooks_.startPuzzle(initialFen_);
        return;
    }
    say(QStringLiteral("No initial FEN, loading saved state..."));
    loadSavedState();
    // Runs after the saved position is loaded, so that kept work replaces what is on the board.
    resumeKeptWork();
}

void XiangqiCreate::loadSavedState() {
    const XiangqiCreateStorage::Saved saved = storage_.load();
    if (!saved.fen || saved.fen->isEmpty()) return;
    if (!applyFenText(*saved.fen)) return;
    // Applied after applyFenText(), which sets redToMove_ from the text and would otherwise
    // overwrite the stored flag.
    if (saved.redToMove) redToMove_ = *saved.redToMove;
    if (saved.flipped) flipped_ = *saved.flipped;
    emit changed();
}

void XiangqiCreate::saveState() {
    try {
        storage_.save(currentFen(), flipped_, redToMove_);
    } catch (...) {
        // Saving never fails into the page.
    }
}

// Tries the board's loader first and falls back to placing the pieces by hand, so text the loader
// refuses can still be opened for editing. False means that both ways failed.
bool XiangqiCreate::applyFenText(const QString& text) {
    const QString completed = completePastedFen(text);
    const QString fen = normalizeFen(completed);
    try {
        // A field of other than ten rows is no board, however the loader reads it.
        if (fen.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('/')).size() != 10)
            throw FenLoadError(QStringLiteral("not ten rows"));
        board_.loadFromFen(fen, true);
        redToMove_ = board_.isRedToMove();
        emit changed();
        return true;
    } catch (const std::exception&) {
    }
    try {
        const QStringList f = fieldsOf(completed);
        const QString field = normalizeBoardField(f.value(0));
        const QString side = f.size() >= 2 ? f[1].toLower() : QStringLiteral("r");
        if (!placePiecesFromBoardField(field)) return false;
        // Red may be written as r or w, in either case; other letters mean Black.
        redToMove_ = side.startsWith(QLatin1Char('r')) || side.startsWith(QLatin1Char('w'));
        emit changed();
        return true;
    } catch (...) {
        return false;
    }
}

// Parsed into a scratch map first: a refused text must not wipe the board
// (and then, through the next save, the saved position).
bool XiangqiCreate::placePiecesFromBoardField(const QString& field) {
    const auto pieces = parseBoardField(field);
    if (!pieces) return false;
    clearBoard();
    for (const auto& [square, piece] : *pieces) board_.setPieceAt(square, piece);
    return true;
}

// Does not emit changed(); callers do that once the board is in its final state.
void XiangqiCreate::clearBoard() {
    // The occupied squares are gathered first, so that removing pieces does not disturb the walk
    // over the entries.
    std::vector<BoardSquare> squares;
    for (const auto& entry : board_.pieceEntries())
        if (entry.second) squares.push_back(entry.first);
    for (const BoardSquare& s : squares) board_.setPieceAt(s, std::nullopt);
    board_.clearHighlight();
    board_.clearArrows();
    board_.refreshLegalTargets();
}

void XiangqiCreate::resetBoard() {
    clearBoard();
    emit changed();
    // Removed last, so that a save set off by the clearing or by a changed() listener does not
    // outlast the reset. The side to move and the flip are left as they are.
    storage_.clear();
}

void XiangqiCreate::loadDefaultPosition() {
    try {
        board_.loadFromFen(kStartFen);
    } catch (const std::exception&) {
        return;
    }
    redToMove_ = true;
    emit changed();
    saveState();
}

void XiangqiCreate::flipBoard() {
    flipped_ = !flipped_;
    emit changed();
    saveState();
}

void XiangqiCreate::toggleSideToMove() {
    redToMove_ = !redToMove_;
    emit changed();
}

void XiangqiCreate::selectPalettePiece(std::optional<BoardPiece> piece) {
    selected_ = piece;
    emit changed();
}

void XiangqiCreate::onBoardEdited() {
    if (!setupMode()) return;  // play and analysis handle their own moves
    saveState();
    emit changed();
}

// ---- leaving set-up ----

std::optional<QString> XiangqiCreate::validateSetupFen() {
    const QString fen = currentFen();
    try {
        // Loaded into a scratch board without leniency, so a refused position leaves the real
        // board untouched.
        BoardState scratch;
        scratch.loadFromFen(normalizeFen(fen), false);
    } catch (const FenLoadError& e) {
        return cleanLoaderMessage(e.toString());
    } catch (const std::exception& e) {
        return cleanLoaderMessage(QString::fromUtf8(e.what()));
    }
    // Set on success only; onPlayPressed() and enterAnalysisMode() rely on this when they
    // dereference it right after the check.
    savedSetupFen_ = fen;
    return std::nullopt;
}

void XiangqiCreate::onPlayPressed() {
    if (const auto error = validateSetupFen()) {
        notice(*error);
        return;
    }
    if (hooks_.startPlay) hooks_.startPlay(*savedSetupFen_);
    else say(QStringLiteral("Play requested; no play mode installed"));
}

// Shares the check with onPlayPressed(): an invalid position gives a notice and the page stays in
// set-up.
void XiangqiCreate::enterAnalysisMode() {
    if (const auto error = validateSetupFen()) {
        notice(*error);
        return;
    }
    if (hooks_.startAnalysis) hooks_.startAnalysis(*savedSetupFen_);
    else say(QStringLiteral("Analysis requested; no analysis mode installed"));
}

void XiangqiCreate::clearBoardMarks() {
    board_.clearArrows();
    board_.clearHighlight();
    selected_.reset();
    emit changed();
}

void XiangqiCreate::setRedToMoveFlag(bool red) {
    if (redToMove_ == red) return;
    redToMove_ = red;
    emit changed();
}

// Connects the mode objects to the page: their changes are passed on as the page's own changed(),
// and the analysis and puzzle hooks call into them.
void XiangqiCreate::installModes(StudioAnalysis::Hooks analysis, StudioPlay::Hooks play) {
    analysis_ = std::make_unique<StudioAnalysis>(*this, std::move(analysis));
    play_ = std::make_unique<StudioPlay>(*this, std::move(play));
    connect(analysis_.get(), &StudioAnalysis::changed, this, &XiangqiCreate::changed);
    connect(play_.get(), &StudioPlay::changed, this, &XiangqiCreate::changed);
    hooks_.startAnalysis = [this](const QString& fen) { startAnalysis(fen); };
    hooks_.startPuzzle = [this](const QString& fen) { play_->startPuzzle(fen); };
}

void XiangqiCreate::startAnalysis(const QString& fen) {
    clearBoardMarks();
    if (analysis_) analysis_->clearResults();
    const QString normalized = normalizeElephantLetters(normalizeFen(fen));
    try {
        board_.loadFromFen(normalized, true);
    } catch (const std::exception& e) {
        say(QStringLiteral("Error syncing board state on analysis: ") + QString::fromUtf8(e.what()));
    }
    redToMove_ = board_.isRedToMove();
    saveState();
    // Looked up by the FEN passed in, not the one read back from the board, because keepWork()
    // files analyses under the set-up text.
    if (std::optional<StudioKeptWork> kept = takeKeptWork(true, fen)) {
        if (resumeAnalysis(std::move(kept->variations))) {
            noticeWorkBack(true);
            return;
        }
    }
    board_.clearHistory();
    // The tree starts from the FEN the board reports after loading, so its root matches what is
    // shown.
    variations_.setUp(board_.fen(), isVietnamese());
    analysisMode_ = true;
    playMode_ = false;
    emit changed();
    if (analysis_) analysis_->analyzeCurrent();
}

// Called once the move is on the board: the notation is read from the last history entry and the
// side to move from the resulting position.
void XiangqiCreate::onAnalysisMove(BoardSquare from, BoardSquare to) {
    if (!analysisMode_) return;
    const QString f = QString::fromStdString(squareToCoordinate(from));
    const QString t = QString::fromStdString(squareToCoordinate(to));
    QString san = board_.history().isEmpty() ? QString() : board_.history().last().notation;
    // Without a notation the squares stand in for it, for example "h2-e2", while the coordinate
    // form stored next to it is "h2e2".
    if (san.isEmpty()) san = f + QLatin1Char('-') + t;
    // The time names a new branch, as recordMove() expects; clock_ replaces the system time when
    // it is set.
    const qint64 now = clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
    const auto recorded = variations_.recordMove(san, f + t, now, isVietnamese());
    redToMove_ = board_.isRedToMove();
    board_.clearArrows();
    if (analysis_) analysis_->clearResults();
    emit changed();
    if (recorded == StudioVariations::Recorded::branched) {
        const QString id = variations_.lastCreatedId();
        // The branch already has a name here; the signal offers it for changing, and the analysis
        // goes on without waiting for an answer.
        if (const AnalysisVariation* v = variations_.line(id)) emit branchNameRequested(id, v->name);
    }
    if (analysis_) analysis_->analyzeCurrent();
}

// The common end of move, line and deletion selections. An empty value means there is nothing to
// show, and the board, the results and the running analysis are left alone.
void XiangqiCreate::showLinePosition(const std::optional<StudioVariations::Shown>& shown) {
    if (!shown) return;
    try {
        board_.loadFromFen(shown->fen, true);
    } catch (const std::exception&) {
        return;  // the board keeps its last valid position
    }
    board_.clearArrows();
    board_.clearHighlight();
    // The move is two squares of two characters each: "h2e2" highlights h2 and e2. If they do not
    // parse, the position is shown without a highlight.
    if (shown->lastMove && shown->lastMove->size() >= 4) {
        try {
            board_.setHighlight(parseAlgebraicSquare(shown->lastMove->left(2).toStdString()),
                                parseAlgebraicSquare(shown->lastMove->mid(2, 2).toStdString()));
        } catch (const std::exception&) {
        }
    }
    redToMove_ = board_.isRedToMove();
    // Old results go before changed() is emitted, so listeners do not see them against the new
    // position; the new analysis starts afterwards.
    if (analysis_) analysis_->clearResults();
    emit changed();
    if (analysis_) analysis_->analyzeCurrent();
}

void XiangqiCreate::selectMoveRow(int row) {
    if (!analysisMode_) return;
    showLinePosition(variations_.selectRow(row));
}

void XiangqiCreate::selectVariation(const QString& id) {
    if (!analysisMode_) return;
    showLinePosition(variations_.selectVariation(id));
}

void XiangqiCreate::deleteVariation(const QString& id) {
    if (!analysisMode_) return;
    bool removed = false;
    const auto shown = variations_.deleteVariation(id, &removed);
    // A position comes back when the current line was among those removed. Otherwise the board
    // stays as it is and only the list needs a refresh; a refused deletion changes nothing.
    if (shown) showLinePosition(shown);
    else if (removed) emit changed();
}

void XiangqiCreate::renameVariation(const QString& id, const QString& name) {
    if (variations_.rename(id, name)) emit changed();
}

void XiangqiCreate::setPlayMode(bool on) {
    playMode_ = on;
    // Play and analysis exclude each other. Switching play off does not bring analysis back.
    if (on) analysisMode_ = false;
    emit changed();
}

void XiangqiCreate::restoreSetupFen() {
    if (!savedSetupFen_) return;
    const QString fen = *savedSetupFen_;
    const bool wasPlay = playMode_, wasAnalysis = analysisMode_;
    // The flags drop before applyFenText() because it emits changed(), and listeners should
    // already see set-up mode. If the text is refused, the modes are put back.
    playMode_ = analysisMode_ = false;
    if (!applyFenText(fen)) {
        playMode_ = wasPlay;
        analysisMode_ = wasAnalysis;
    }
    const QStringList f = fieldsOf(fen);
    // currentFen() wrote this text with w for Red in set-up, so an exact comparison is enough.
    if (f.size() >= 2) redToMove_ = f[1] == QLatin1String("w");
    savedSetupFen_.reset();
    board_.clearHistory();
    emit changed();
}

void XiangqiCreate::goBack() {
    if (playMode_ || analysisMode_) {
        // Remembered now because restoreSetupFen() lowers the flag before onLeft() is called.
        const bool wasPlay = playMode_;
        // Must come before restoreSetupFen() and variations_.clear(), which discard the key and
        // the lines being kept.
        keepWork(true);
        restoreSetupFen();
        playMode_ = analysisMode_ = false;
        board_.clearHistory();
        board_.clearArrows();
        variations_.clear();
        if (analysis_) analysis_->clearResults();
        if (wasPlay && play_) play_->onLeft();
        emit changed();
        return;
    }
    emit leaveRequested();
}

void XiangqiCreate::onPopInvoked() {
    // Stored before any signal goes out, since a listener to leaveRequested() may take the page
    // away.
    saveState();
    QPointer<XiangqiCreate> guard(this);
    if (playMode_) {
        goBack();
        return;
    }
    // The system back leaves the page from set-up and analysis alike.
    if (guard) emit leaveRequested();
}

// ---- recognition ----

bool XiangqiCreate::loadRecognizedFen(const QString& fen) {
    try {
        if (fen.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('/')).size() != 10) return false;
        board_.loadFromFen(fen, true);
    } catch (const std::exception&) {
        return false;
    }
    redToMove_ = board_.isRedToMove();
    emit changed();
    return true;
}

void XiangqiCreate::showReferencePhoto(const QByteArray& bytes) {
    referenceBytes_ = bytes;
    showReference_ = true;
    emit referenceChanged();
}

void XiangqiCreate::closeReference() {
    showReference_ = false;
    referenceBytes_.clear();
    emit referenceChanged();
}

void XiangqiCreate::failRecognition(const QString& message) {
    // Lowered before the signals, so a listener may start a new recognition straight away.
    recognising_ = false;
    emit changed();
    notice(message);
    emit recognitionFinished(false);
}

// Two asynchronous steps: pick the image, then upload it behind the loading popup. The handled
// outcomes of a current run end in recognitionFinished().
void XiangqiCreate::recognizeBoard(StudioImageSource source) {
    if (recognising_) return;
    const QString prefix = /*% "Upload failed" */ qtTrId("common_upload_failed");
    // recognising_ is raised only after a photo has been read, so a second call can arrive while
    // the first picker is still open. The newer run number makes the older pick be ignored.
    const int run = ++recognitionRun_;
    QPointer<XiangqiCreate> guard(this);
    whenDone(container_.read(studioImagePickerProvider)->pick(source, host_), this,
             [=, this](QFuture<StudioPickedImage> picked) {
        if (!guard || run != recognitionRun_) return;
        StudioPickedImage image;
        try {
            if (picked.resultCount() > 0) image = picked.result();
        } catch (const std::exception& e) {
            failRecognition(QString::fromUtf8(e.what()));
            return;
        }
        if (image.noCamera) {
            failRecognition(/*% "No camera found." */ qtTrId("local_play_no_camera_found"));
            return;
        }
        // A pick without a file ends the run with no notice, as there is no error to report.
        if (!image.path) {
            recognising_ = false;
            emit changed();
            emit recognitionFinished(false);
            return;
        }
        const QString path = *image.path;
        QFile file(path);
        // Checked before reading, so an oversized file is not brought into memory.
        if (QFileInfo(path).size() > kMaxPhotoBytes) {
            failRecognition(/*% "Image too large (20 MB at most)." */ qtTrId("local_play_image_too_large_20_mb"));
            return;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            failRecognition(prefix + QStringLiteral(": ") + file.errorString());
            return;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        recognising_ = true;
        emit changed();
        const QString baseUrl = container_.read(deploymentSettingsProvider)->imageHostUrl;
        LoadingOptions options;
        options.messageText = [] { return /*% "Analyzing..." */ qtTrId("local_play_analyzing"); };
        options.message = options.messageText();
        options.onTimeout = [guard](QWidget*) {
            // The popup's timeout does not end the request by itself, so the upload is aborted
            // here; the timeout is reported where the result is read below.
            if (guard) guard->recognizer_->abort();
        };
        StudioBoardRecognizer* recognizer = recognizer_.get();
        const QFuture<QString> upload = LoadingService::run<QString>(
            host_, [=] { return recognizer->upload(bytes, path, baseUrl, prefix); }, options);
        whenDone(upload, this, [=, this](QFuture<QString> done) {
            if (!guard || run != recognitionRun_) return;
            QString body;
            try {
                // Rethrows what the upload failed with. The specific types are caught ahead of
                // std::exception so that they keep their own wording.
                body = done.result();
            } catch (const OperationTimeout&) {
                failRecognition(/*% "Upload timed out. Please try again." */ qtTrId("common_upload_timed_out_please_try"));
                return;
            } catch (const RecognitionError& e) {
                failRecognition(e.text());
                return;
            } catch (const std::exception& e) {
                failRecognition(QString::fromUtf8(e.what()));
                return;
            }
            const QString fen = completePastedFen(parseRecognitionReply(body.toUtf8()));
            say(QStringLiteral("Recognised FEN: ") + fen);
            if (!loadRecognizedFen(fen)) {
                failRecognition(/*% "Invalid Xiangqi FEN" */ qtTrId("local_play_invalid_xiangqi_fen"));
                return;
            }
            // Logged only after the position has loaded, so failed recognitions are not counted.
            const auto analytics = container_.read(analyticsProvider);
            if (source == StudioImageSource::camera) analytics->logBoardRecogCamera();
            else analytics->logBoardRecogImage();
            // The photo is shown for comparison with the recognised pieces, and only once they are
            // on the board.
            showReferencePhoto(bytes);
            recognising_ = false;
            emit changed();
            emit recognitionFinished(true);
        });
    });
}

}  // namespace pelvaro

#include "moc_xiangqi_create.cpp"
