/*
 * Keeps the state of the analysis page: a board, a tree of lines and the rows of the line shown.
 * start() takes the moves from the arguments, the route or the server; a game's main line is built
 * in pieces and branches are hung on it afterwards. historyEntries() turns the current line into
 * rows with a FEN each, and selection, played moves and the hidden-piece view take positions from
 * them. A row counts from the top of the list, currentMoveIndex_ from the line's own first move;
 * startIndex and placeholderShift() convert between them. After moves in the tree change,
 * variationsRevision_ must go up, or old rows are returned.
 */
#include "analysis/page/analysis_session.h"

#include "core/data_names.h"
#include "core/text_translator.h"
#include "core/json_reader.h"
#include "services/http_client.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace pelvaro {

using namespace analysis;

namespace {

// Row 0 is written as rank 9 and column 0 as file a, so row 7, column 1 gives "b2".
// buildMainLinePiece, historyEntries and showPosition read texts back by the same rule.
QString squareText(int row, int col) { return QChar(u'a' + col) + QString::number(9 - row); }

// A missing or unreadable ply counts as 0, so such rows sort ahead of ply 1.
qint64 plyOf(const Json& row) {
    if (!row.is_object()) return 0;
    auto it = row.find("ply");
    if (it == row.end()) return 0;
    return jsonInteger(*it, "ply").value_or(0);
}

// The start a hidden-piece game is replayed from: the covered layout, the
// counters and the real layout as seventh field.
QString hiddenStartFen(const QString& completed) {
    // Seven fields mean that the real layout is already there, and the FEN stays as it is. With
    // six, fields 2 to 6 are kept between the covered and the real placement; with fewer, "w - - 0
    // 1" takes their place.
    const QStringList f = completed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() >= 7) return completed;
    const QString real = f.value(0);
    const QString middle = f.size() >= 6 ? f.mid(1, 5).join(QLatin1Char(' ')) : QStringLiteral("w - - 0 1");
    return coverHiddenPlacement(real) + QLatin1Char(' ') + middle + QLatin1Char(' ') + real;
}

}  // namespace

// Progress of one main-line build, handed from one timer run to the next. next is the index of the
// first move not yet tried. rows can hold one entry more than notations: the placeholder of a game
// that black begins.
struct MainLineBuild {
    QStringList moves;
    QString name;
    std::function<void()> then;
    std::unique_ptr<BoardState> board;
    QList<MoveHistoryEntry> rows;
    QStringList notations;
    int next = 0;
    bool stopped = false;  // a text too short ends the rows
    QElapsedTimer clock;
};

// An empty startFen_ stands for the standard start, which loadStart fills in. state_ is not set to
// the position until start() runs.
AnalysisSession::AnalysisSession(AnalyticArgs args, Options options, QObject* parent)
    : QObject(parent), args_(std::move(args)), options_(std::move(options)) {
    state_ = std::make_unique<BoardState>(args_.isBlindChess(), false);
    const QString completed = completeFenFields(args_.fen.value_or(QString()));
    startFen_ = completed.isEmpty() ? QString() : (isBlindChess() ? hiddenStartFen(completed) : completed);
}

AnalysisSession::~AnalysisSession() = default;

void AnalysisSession::log(const QString& text) const { qDebug().noquote() << "[XiangqiAnalytic]" << text; }

// Replays happen on a board of their own, so that working out a position does not disturb the one
// the page shows.
std::unique_ptr<BoardState> AnalysisSession::scratchBoard() const {
    auto board = std::make_unique<BoardState>(isBlindChess(), false);
    loadStart(*board);
    return board;
}

// False means that a FEN was refused and the board was reset instead. start() and
// acceptServerMoves then clear startFen_, so later loads go to the standard start and do not meet
// the same error again. A hidden-piece game without a start FEN gets the covered form of the
// standard start, not a plain reset.
bool AnalysisSession::loadStart(BoardState& board) const {
    const QString fen = startFen_.isEmpty() && isBlindChess() ? hiddenStartFen(analysis::kStandardStartFen) : startFen_;
    if (fen.isEmpty()) {
        board.reset();
        return true;
    }
    try {
        board.loadFromFen(fen, isBlindChess());
        return true;
    } catch (const std::exception& e) {
        board.reset();
        log(QStringLiteral("Error loading FEN: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void AnalysisSession::start() {
    if (started_) return;
    started_ = true;
    if (!loadStart(*state_)) startFen_.clear();
    // Taken before the initial moves are applied, since they change the side to move. The flag
    // decides the colour of each ply and whether the list opens with a placeholder row.
    blackFirst_ = !state_->isRedToMove();
    for (const QString& move : args_.initialMovesUci) applyUciMove(*state_, move);
    const bool hasGameData = !args_.movesUci.isEmpty() || (args_.gameId && !args_.gameId->isEmpty());
    if (hasGameData) {
        // Posted to the event loop, so start() has returned before loading begins and its signals
        // go out.
        QTimer::singleShot(0, this, &AnalysisSession::bootstrap);
        return;
    }
    AnalysisVariation main{kMainLineId, QStringLiteral("Nhánh chính"), {}, {}, -1, {}, {}};
    // The initial moves were played on state_ to get their notation. Its history becomes the main
    // line here, and the loadStart below puts the board back to the start.
    for (const MoveRecord& r : state_->moveHistory()) {
        main.movesUci << (squareText(r.fromRow, r.fromCol) + squareText(r.toRow, r.toCol));
        main.moves << (r.notation.isEmpty() ? squareText(r.fromRow, r.fromCol) + u'-' + squareText(r.toRow, r.toCol)
                                            : r.notation);
    }
    variations_ = {main};
    historyReady_ = true;
    currentMoveIndex_ = -1;
    loadStart(*state_);
    QList<CustomVariation> stored;
    for (const QVariant& v : args_.initialVariations)
        if (v.canConvert<CustomVariation>()) stored << v.value<CustomVariation>();
    // The main line has to be in variations_ by now, because restoreSavedVariations attaches a
    // line only when it finds the parent.
    restoreSavedVariations(stored);
    applyHiddenView();
    emit changed();
}

// The book's title goes before the opening's name, the reverse of saveSheetTitle.
QString AnalysisSession::title() const {
    if (args_.bookTitle && !args_.bookTitle->isEmpty()) return *args_.bookTitle;
    // The route carries the opening's name in one language; the title reads in the app's.
    if (args_.openingName && !args_.openingName->isEmpty()) return openingNameInAppLanguage(*args_.openingName);
    return /*% "Analysis" */ qtTrId("analysis_analysis");
}

// ---- Loading ---------------------------------------------------------------

void AnalysisSession::bootstrap() {
    // Moves that came with the route win over gameId: the server is not asked then, and no
    // qualities or scores are read.
    if (!args_.movesUci.isEmpty()) {
        const QString name = args_.openingName.value_or(QStringLiteral("Nhánh chính"));
        QPointer<AnalysisSession> self(this);
        // The branches wait for the finished main line, because routeLines needs its length and
        // loadRouteLines needs it as a parent. If a refused move cut the line, the shorter length
        // counts.
        buildMainLine(args_.movesUci, name, [self] {
            if (!self || self->args_.variations.isEmpty()) return;
            const AnalysisVariation* main = findVariation(self->variations_, kMainLineId);
            auto lines = routeLines(self->args_.variations, main ? int(main->movesUci.size()) : 0,
                                    self->options_.vietnamese);
            self->log(QStringLiteral("Loading %1 variations from API").arg(self->args_.variations.size()));
            QTimer::singleShot(0, self, [self, lines] {
                if (self) self->loadRouteLines(lines, 0);
            });
        });
        return;
    }
    loadGameFromServer(*args_.gameId);
}

// A missing client, a failed request and a reply other than a 200 with a JSON object all end in
// failGameLoad. The request outlives this call, so the callback checks the session first.
void AnalysisSession::loadGameFromServer(const QString& gameId) {
    if (!options_.client) {
        failGameLoad(QStringLiteral("no REST client"));
        return;
    }
    auto request = ApiClient::makeRequest(QStringLiteral("GET"), QStringLiteral("/api/users/moves"));
    request->query = {{QStringLiteral("gameId"), gameId}};
    QPointer<AnalysisSession> self(this);
    options_.client->send(request, [self](const ApiOutcome& outcome) {
        if (!self) return;
        if (!outcome.ok()) {
            self->failGameLoad(QStringLiteral("Dio error in _bootstrapFromExternalData (gameId): ") +
                               outcome.error().message);
            return;
        }
        if (outcome.response().status != 200 || !outcome.response().data.is_object()) {
            self->failGameLoad(QStringLiteral("Error in _bootstrapFromExternalData (gameId): unexpected reply ") +
                               QString::number(outcome.response().status));
            return;
        }
        self->acceptServerMoves(outcome.response().data);
    });
}

// Leaves the page as a loaded game without moves: historyReady_ is true, so playUci accepts moves
// from the start position. The signals go out after the state is complete, so a slot can read it.
void AnalysisSession::failGameLoad(const QString& why) {
    log(why);
    loadFailed_ = true;
    // An empty main line keeps the board usable.
    variations_ = {AnalysisVariation{kMainLineId, args_.openingName.value_or(
                                                      /*% "Match" */ translatedText(QT_TRID_NOOP("analysis_match"), options_.vietnamese)),
                                     {}, {}, -1, {}, {}}};
    currentVariationId_ = kMainLineId;
    currentMoveIndex_ = -1;
    selectedMoveIndex_.reset();
    ++variationsRevision_;
    historyReady_ = true;
    loadStart(*state_);
    applyHiddenView();
    emit gameLoadFailed();
    emit changed();
}

// Accepts three shapes of reply: "data" as a list of rows, as an object with a "moves" list, or as
// an object without "moves" that is itself the single row. An object whose "moves" is not a list
// gives a game without moves.
void AnalysisSession::acceptServerMoves(const Json& body) {
    Json rows = Json::array();
    std::optional<QString> startFen;
    auto data = body.find("data");
    if (data != body.end() && data->is_array()) {
        rows = *data;
    } else if (data != body.end() && data->is_object()) {
        auto moves = data->find("moves");
        if (moves != data->end() && moves->is_array()) rows = *moves;
        else if (moves == data->end()) rows = Json::array({*data});
        auto start = data->find("start_fen");
        if (start != data->end() && start->is_string() && !start->get<std::string>().empty())
            startFen = QString::fromStdString(start->get<std::string>());
    } else {
        failGameLoad(QStringLiteral("Error in _bootstrapFromExternalData (gameId): reply without data"));
        return;
    }
    // The replay needs playing order, and the start FEN may sit on the first row. The stable sort
    // leaves rows with equal plies in the order they were sent.
    std::vector<Json> sorted(rows.begin(), rows.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) { return plyOf(a) < plyOf(b); });
    // A start FEN on the data object goes first, then one on the first sorted row, then the
    // standard start.
    if (!startFen && !sorted.empty() && sorted.front().is_object()) {
        auto it = sorted.front().find("start_fen");
        if (it != sorted.front().end() && it->is_string() && !it->get<std::string>().empty())
            startFen = QString::fromStdString(it->get<std::string>());
    }
    const QString completed = completeFenFields(startFen.value_or(analysis::kStandardStartFen));
    startFen_ = isBlindChess() ? hiddenStartFen(completed) : completed;
    {
        // A separate board tests the start FEN. blackFirst_ must be settled here, before
        // buildMainLine uses it for the placeholder and entryFor for the side.
        auto probe = std::make_unique<BoardState>(isBlindChess(), false);
        if (!loadStart(*probe)) startFen_.clear();
        blackFirst_ = !probe->isRedToMove();
    }
    moveQualities_.clear();
    plyScores_.clear();
    plyFens_.clear();
    QStringList moves, gameMoves;
    int position = 0;
    for (const Json& row : sorted) {
        // Skipped rows are counted too: a third row without a ply gets 3, even if the second had
        // no move text.
        ++position;
        if (!row.is_object()) continue;
        auto uci = row.find("move_uci");
        if (uci == row.end() || !uci->is_string()) continue;
        const QString full = QString::fromStdString(uci->get<std::string>());
        const QString text = normalizeUciText(full);
        const int ply = row.contains("ply") && row["ply"].is_number() ? int(plyOf(row)) : position;
        // Face-down pieces are dealt by the server: only its letters say what they turned up as.
        moves << (isBlindChess() ? full : text);
        // This list keeps four-character texts while a hidden-piece line keeps the full ones;
        // gameMatchLength cuts the line's texts the same way before it compares.
        gameMoves << text;
        if (auto q = row.find("quality"); q != row.end() && q->is_string())
            moveQualities_.insert(ply, QString::fromStdString(q->get<std::string>()));
        // A score of 35 is kept as 0.35. Keys are plies from 1, the k + 1 that scoreAtRow looks
        // up.
        if (auto sc = row.find("move_score"); sc != row.end() && sc->is_number())
            plyScores_.insert(ply, sc->get<double>() / 100.0);
    }
    gameMovesUci_ = gameMoves;
    const QString name =
        args_.openingName.value_or(/*% "Match" */ translatedText(QT_TRID_NOOP("analysis_match"), options_.vietnamese));
    if (moves.isEmpty()) {
        variations_ = {AnalysisVariation{kMainLineId, name, {}, {}, -1, {}, {}}};
        historyReady_ = true;
        ++variationsRevision_;
        loadStart(*state_);
        applyHiddenView();
        emit changed();
        return;
    }
    buildMainLine(moves, name, {});
}

// moveIndex is the ply from 0, so plies 0 and 1 belong to move 1 and ply 2 opens move 2. With
// blackFirst_ the even plies are black's. mover must be read before the move is made, since the
// piece has left its square afterwards; it gives the side, and the type where the record knows
// none.
MoveHistoryEntry AnalysisSession::entryFor(const MoveRecord& record, int moveIndex, const QString& uci,
                                           const QString& fen, std::optional<BoardPiece> mover) const {
    MoveHistoryEntry e;
    e.notation = record.notation.isEmpty() ? uci.left(4) : record.notation;
    e.fen = fen;
    e.moveNumber = moveIndex / 2 + 1;
    e.isRed = (moveIndex % 2 == 0) != blackFirst_;
    e.piece = record.revealedType.value_or(record.pieceType);
    if (e.piece == PieceType::unknown && mover) e.piece = mover->type;
    e.side = mover ? mover->side : (e.isRed ? Side::red : Side::black);
    e.wasHidden = record.wasHidden || record.pieceType == PieceType::unknown;
    // The row's icon already marks a face-down mover with "?".
    if (e.hidden() && e.notation.size() > 2 && e.notation[1] == u'?') e.notation.remove(1, 1);
    e.pieceBeforeMove = record.pieceType;
    e.uci = uci.left(4);
    return e;
}

// Replaces the main line and keeps the other lines. historyReady_ stays false until the last piece
// is done, which makes playUci refuse moves and historyEntries return the partial rows.
void AnalysisSession::buildMainLine(const QStringList& moves, const QString& name, std::function<void()> then) {
    historyReady_ = false;
    loadingEntries_.clear();
    loadingUci_.clear();
    loadStart(*state_);
    auto build = std::make_shared<MainLineBuild>();
    build->moves = moves;
    build->name = name;
    build->then = std::move(then);
    build->board = scratchBoard();
    build->clock.start();
    variations_.removeIf([](const AnalysisVariation& v) { return v.id == kMainLineId; });
    variations_.prepend(AnalysisVariation{kMainLineId, name, {}, {}, -1, {}, {}});
    currentVariationId_ = kMainLineId;
    if (isBlindChess()) plyFens_.insert(0, build->board->fen());
    // When black begins, an empty red row goes first. Black's first move is then row 1, and ply k
    // from 0 stands in row k + 1; code that turns rows into plies has to take this shift off.
    if (blackFirst_ && !moves.isEmpty()) {
        MoveHistoryEntry placeholder;
        placeholder.fen = build->board->fen();
        placeholder.moveNumber = 1;
        placeholder.isRed = true;
        build->rows << placeholder;
    }
    applyHiddenView();
    buildMainLinePiece(build);
}

// Replays up to mainLinePiece moves and then goes back to the event loop through a zero timer, so
// a long game does not hold up the page. With 100 moves and pieces of 30 there are four runs: 30,
// 30, 30 and 10.
void AnalysisSession::buildMainLinePiece(std::shared_ptr<MainLineBuild> build) {
    const int end = std::min<int>(build->moves.size(), build->next + options_.mainLinePiece);
    BoardState& board = *build->board;
    while (build->next < end && !build->stopped) {
        const int j = build->next++;
        const QString& text = build->moves[j];
        if (text.size() < 4) {
            build->stopped = true;
            break;
        }
        // "h2e2" gives column 7 and row 9 - 2 = 7. The piece there is looked up before
        // applyUciMove moves it.
        const int fromCol = text[0].unicode() - 'a', fromRow = 9 - (text[1].unicode() - '0');
        const std::optional<BoardPiece> mover = board.pieceAt(BoardSquare{fromRow, fromCol});
        // The line ends at a move the rules refuse rather than print its squares as a move.
        if (!applyUciMove(board, text) || !board.lastMove()) {
            log(QStringLiteral("[WARN][progressive] apply fail uci=%1 at %2, line ends there").arg(text).arg(j));
            build->stopped = true;
            break;
        }
        const MoveRecord& record = *board.lastMove();
        const QString fen = board.fen();
        build->rows << entryFor(record, j, text, fen, mover);
        // The line keeps the rules' notation; the row drops a face-down "?" its icon shows.
        build->notations << (record.notation.isEmpty() ? build->rows.last().notation : record.notation);
        // Grows together with build->rows, placeholder aside, so the partial list and its moves
        // match while loading.
        loadingUci_ << text;
        if (isBlindChess()) plyFens_.insert(j + 1, fen);
    }
    // The rows so far are shown before the next piece starts. The timer's lambda shares ownership
    // of the build, which keeps it alive between runs.
    if (build->next < build->moves.size() && !build->stopped) {
        loadingEntries_ = build->rows;
        emit changed();
        QPointer<AnalysisSession> self(this);
        QTimer::singleShot(0, this, [self, build] {
            if (self) self->buildMainLinePiece(build);
        });
        return;
    }
    log(QStringLiteral("[perf] progressive build entries=%1 elapsed=%2ms").arg(build->rows.size()).arg(build->clock.elapsed()));
    // buildMainLine has put this line in place, so the lookup finds it. It receives the accepted
    // moves only: if move 25 of 40 is refused, 24 stay and the other 16 are not in the line.
    AnalysisVariation* main = findLine(variations_, kMainLineId);
    main->moves = build->notations;
    main->movesUci = loadingUci_;
    currentMoveIndex_ = -1;
    selectedMoveIndex_.reset();
    ++variationsRevision_;
    // The finished rows go into the cache and into the values historyEntries checks, under the
    // raised revision, so the first read does not replay the game. build->then runs last, when
    // branches can find their parent and these rows.
    rowCache_.insert(kMainLineId, LineRows{loadingUci_, build->rows});
    historyEntries_ = build->rows;
    historyRevision_ = variationsRevision_;
    historyLineId_ = kMainLineId;
    historyReady_ = true;
    emit changed();
    if (build->then) build->then();
}

// Places one line per run and comes back through the event loop with the rest. From a list of B
// under A and A under the main line, the first run places A and the second B. index is 0 while
// lines are being placed; passing lines.size() ends the work, and the lines still left are logged.
void AnalysisSession::loadRouteLines(QList<RouteLine> lines, int index) {
    // Parents first: repeated passes, each line appended to its parent's children.
    if (index >= lines.size()) {
        for (const RouteLine& orphan : lines)
            log(QStringLiteral("Skip API variation without parent: ") + orphan.id);
        emit changed();
        return;
    }
    int placed = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (findVariation(variations_, lines[i].parentId) && !findVariation(variations_, lines[i].id)) {
            placed = i;
            break;
        }
    if (placed < 0) {
        // Duplicates of placed lines and lines whose parent never comes are left.
        lines.removeIf([this](const RouteLine& l) {
            if (findVariation(variations_, l.id)) return true;
            return false;
        });
        loadRouteLines(lines, int(lines.size()));
        return;
    }
    const RouteLine line = lines.takeAt(placed);
    // Notation depends on the position at the branch point, so that position is worked out first.
    // If the ancestors' moves cannot be replayed, the start board is used, and lineNotation keeps
    // the plain text of moves it refuses.
    auto board = boardAfter(collectAncestorMoves(variations_, line.parentId, line.startIndex));
    if (!board) board = scratchBoard();
    addLine(AnalysisVariation{line.id, line.name, lineNotation(*board, line.movesUci), line.movesUci, line.startIndex,
                              line.parentId, {}});
    ++variationsRevision_;
    QPointer<AnalysisSession> self(this);
    QTimer::singleShot(0, this, [self, lines] {
        if (self) self->loadRouteLines(lines, 0);
    });
}

// Gives one entry per move, so that moves and movesUci of a line share their indices. A refused
// move is written as its text, and the next one is tried on the same board. The caller's board is
// moved along.
QStringList AnalysisSession::lineNotation(BoardState& board, const QStringList& moves) const {
    QStringList out;
    for (const QString& m : moves) {
        if (applyUciMove(board, m) && board.lastMove() && !board.lastMove()->notation.isEmpty())
            out << board.lastMove()->notation;
        else
            out << normalizeUciText(m);
    }
    return out;
}

// Looks for a cached line that begins with the whole path and loads the FEN of the path's last
// ply. That is row p + size - 1: six plies give row 5, or row 6 with a placeholder. If no cached
// line fits, the moves are replayed from the start, and a refused one gives nullptr. An empty path
// gives the start position.
std::unique_ptr<BoardState> AnalysisSession::boardAfter(const QStringList& path) const {
    auto board = scratchBoard();
    const int p = placeholderShift();
    for (auto it = rowCache_.constBegin(); it != rowCache_.constEnd(); ++it) {
        const LineRows& c = it.value();
        if (path.isEmpty() || c.fullLine.size() < path.size() || c.rows.size() < p + path.size()) continue;
        if (!std::equal(path.begin(), path.end(), c.fullLine.begin())) continue;
        try {
            board->loadFromFen(c.rows[p + path.size() - 1].fen.value_or(QString()), isBlindChess());
            return board;
        } catch (const std::exception&) {
            // The search goes on with a fresh board and does not rely on what the failed load left
            // behind.
            board = scratchBoard();
        }
    }
    for (const QString& m : path)
        if (!applyUciMove(*board, m)) return nullptr;
    return board;
}

// Id and parent are copied before the line is moved away. The parent is looked up after the
// append, which can relocate the list's elements. The caller has to raise variationsRevision_.
void AnalysisSession::addLine(AnalysisVariation line) {
    const QString id = line.id, parent = line.parentId;
    variations_.append(std::move(line));
    if (AnalysisVariation* p = findLine(variations_, parent); p && !p->children.contains(id)) p->children.append(id);
}

// A child can be met before its parent, so passes repeat as long as one settles something. An
// entry whose parent does not turn up is still pending at the end and is not added.
void AnalysisSession::restoreSavedVariations(const QList<CustomVariation>& stored) {
    QList<CustomVariation> pending = stored;
    bool added = false;
    bool progress = true;
    while (!pending.isEmpty() && progress) {
        progress = false;
        // Runs backwards so that removeAt(j) does not shift entries still to be visited. With A
        // followed by its child B, B waits in the first pass, A is placed, and B follows in the
        // second.
        for (int j = int(pending.size()) - 1; j >= 0; --j) {
            const StoredLineHeader h = decodeStoredLine(pending[j], j);
            if (!findVariation(variations_, h.parentId)) continue;
            // A stored entry for the main line or for an id already in the tree is discarded, and
            // the line in the tree stays. It counts as progress because the pending list got
            // shorter.
            if (h.id == kMainLineId || findVariation(variations_, h.id)) {
                pending.removeAt(j);
                progress = true;
                continue;
            }
            QStringList notation;
            if (auto board = boardAfter(collectAncestorMoves(variations_, h.parentId, h.startIndex)))
                notation = lineNotation(*board, pending[j].moves);
            else
                for (const QString& m : pending[j].moves) notation << normalizeUciText(m);
            addLine(AnalysisVariation{h.id, h.name, notation, pending[j].moves, h.startIndex, h.parentId, {}});
            pending.removeAt(j);
            progress = added = true;
        }
    }
    if (added) ++variationsRevision_;
}

// ---- Rows and positions ----------------------------------------------------

const AnalysisVariation* AnalysisSession::currentLine() const { return findVariation(variations_, currentVariationId_); }

// The ancestors' plies up to startIndex come first, then the line's own moves: a branch at 4 with
// three moves gives seven texts. During a build the accepted part is returned, in step with
// loadingEntries_.
QStringList AnalysisSession::currentFullMovesUci() const {
    const AnalysisVariation* line = currentLine();
    if (!line) return {};
    if (!historyReady_ && !loadingEntries_.isEmpty()) return loadingUci_;
    QStringList out;
    if (!line->parentId.isEmpty() && line->startIndex >= 0)
        out = collectAncestorMoves(variations_, line->parentId, line->startIndex);
    return out + line->movesUci;
}

QList<MoveHistoryEntry> AnalysisSession::historyEntries() {
    if (!historyReady_) return loadingEntries_;
    // Both the revision and the line must match. An empty list is not taken as a hit, so a line
    // without rows is worked out again on each call.
    if (historyRevision_ == variationsRevision_ && historyLineId_ == currentVariationId_ && !historyEntries_.isEmpty())
        return historyEntries_;
    const AnalysisVariation* line = currentLine();
    if (!line) {
        log(QStringLiteral("_buildCurrentVariationHistoryEntries: variation is null"));
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    const QStringList path = currentFullMovesUci();
    const int p = blackFirst_ && !path.isEmpty() ? 1 : 0;
    // The longest prefix some cached line (this one or another) already shows.
    const LineRows* best = nullptr;
    int shared = 0;
    for (auto it = rowCache_.constBegin(); it != rowCache_.constEnd(); ++it) {
        const LineRows& c = it.value();
        // The comparison ends at the shorter move list or at the cached rows less the placeholder.
        // If a path of 10 plies shares 6 with a cached line, those 6 rows are copied and the
        // replay begins at index 6.
        const int limit = int(std::min<qsizetype>({c.fullLine.size(), path.size(), c.rows.size() - p}));
        int m = 0;
        while (m < limit && c.fullLine[m] == path[m]) ++m;
        if (m > shared) {
            shared = m;
            best = &c;
        }
    }
    QList<MoveHistoryEntry> rows;
    std::unique_ptr<BoardState> board;
    if (best) {
        // The FEN of the last shared row puts the board where the replay resumes. If it cannot be
        // loaded, shared goes back to 0 and the whole line is replayed.
        rows = best->rows.mid(0, p + shared);
        board = std::make_unique<BoardState>(isBlindChess(), false);
        try {
            board->loadFromFen(rows.last().fen.value_or(QString()), isBlindChess());
        } catch (const std::exception&) {
            rows.clear();
            shared = 0;
            board.reset();
        }
    }
    if (!board) {
        board = scratchBoard();
        if (p) {
            MoveHistoryEntry placeholder;
            placeholder.fen = board->fen();
            rows << placeholder;
        }
    }
    QStringList shown = path.mid(0, shared);
    for (int j = shared; j < path.size(); ++j) {
        const QString& text = path[j];
        if (text.size() < 4) break;
        const int fromCol = text[0].unicode() - 'a', fromRow = 9 - (text[1].unicode() - '0');
        const std::optional<BoardPiece> mover = board->pieceAt(BoardSquare{fromRow, fromCol});
        // A move the rules refuse ends the rows: its squares are no notation.
        if (!applyUciMove(*board, text) || !board->lastMove()) {
            log(QStringLiteral("_buildCurrentVariationHistoryEntries: failed to apply move %1 at index %2").arg(text).arg(j));
            break;
        }
        rows << entryFor(*board->lastMove(), j, text, board->fen(), mover);
        shown << text;
    }
    // shown holds the accepted texts only, so texts and rows have the same length apart from the
    // placeholder. boardAfter relies on this when it turns a ply into a row.
    rowCache_.insert(currentVariationId_, LineRows{shown, rows});
    historyEntries_ = rows;
    historyRevision_ = variationsRevision_;
    historyLineId_ = currentVariationId_;
    log(QStringLiteral("_buildCurrentVariationHistoryEntries: built %1, reused=%2, elapsed=%3ms")
            .arg(rows.size())
            .arg(shared)
            .arg(clock.elapsed()));
    return rows;
}

// Row -1, and row 0 when the list has a placeholder, is the start position. Other rows use the FEN
// stored with them. A row beyond the built ones is replayed from the moves, which gives none past
// the end of the line or after a refused move.
std::optional<QString> AnalysisSession::fenForRow(int row) {
    if (!historyReady_) {
        log(QStringLiteral("_getFenForMoveIndex: history not ready"));
        return std::nullopt;
    }
    const QList<MoveHistoryEntry> rows = historyEntries();
    const int p = placeholderShift();
    if (row < p) {
        auto board = scratchBoard();
        return board->fen();
    }
    if (row < rows.size() && rows[row].fen) return rows[row].fen;
    const QStringList path = currentFullMovesUci();
    const int k = row - p;
    if (k >= path.size()) return std::nullopt;
    auto board = boardAfter(path.mid(0, k + 1));
    if (!board) {
        log(QStringLiteral("_getFenForMoveIndex: failed to apply move"));
        return std::nullopt;
    }
    return board->fen();
}

std::optional<BranchMap> AnalysisSession::rowBranches() const {
    return branchMapFromLines(variations_, placeholderShift());
}

// The position where the line leaves its parent; a line without a parent begins at the game's
// start. The result is empty for an unknown id or when the ancestors' moves cannot be replayed.
std::optional<QString> AnalysisSession::variationStartFen(const QString& id) const {
    const AnalysisVariation* line = findVariation(variations_, id);
    if (!line) return std::nullopt;
    if (line->id == kMainLineId || line->parentId.isEmpty()) return scratchBoard()->fen();
    auto board = boardAfter(collectAncestorMoves(variations_, line->parentId, line->startIndex));
    if (!board) return std::nullopt;
    return board->fen();
}

// The start and the placeholder have no move behind them and give none. With a shift of 1, row 1
// is path[0].
std::optional<QString> AnalysisSession::moveUciAtRow(int row) const {
    const QStringList path = currentFullMovesUci();
    const int k = row - placeholderShift();
    if (path.isEmpty() || k < 0 || k >= path.size()) return std::nullopt;
    return path[k];
}

// Counts from the line's own first move. For a branch at 4 without a placeholder, row 4 gives 0,
// row 3 gives -1, the branch point, and row 2 gives -2. Row -1 gives -5, the start of the game.
// climbToOwningAncestor works from these negative values.
int AnalysisSession::moveIndexForRow(int row) const {
    const AnalysisVariation* line = currentLine();
    const int s = line && line->startIndex >= 0 ? line->startIndex : 0;
    // Below -1: a row of the ancestors' part of the line.
    return row < 0 ? -1 - s : row - placeholderShift() - s;
}

// Counts the leading plies that the shown line shares with the server's game. Qualities and scores
// belong to that game, so they are given within this length only: a branch that departs after four
// plies has them for four. It is 0 when no server moves were read.
int AnalysisSession::gameMatchLength() const {
    if (gameMovesUci_.isEmpty()) return 0;
    const QStringList path = currentFullMovesUci();
    const int limit = int(std::min(path.size(), gameMovesUci_.size()));
    int m = 0;
    while (m < limit && normalizeUciText(path[m]) == gameMovesUci_[m]) ++m;
    return m;
}

std::optional<QString> AnalysisSession::qualityAtRow(int row) const {
    // k is a ply from 0 while the maps count from 1, so without a placeholder row 0 looks up ply
    // 1.
    const int k = row - placeholderShift();
    if (k < 0 || k >= gameMatchLength()) return std::nullopt;
    const auto it = moveQualities_.constFind(k + 1);
    return it == moveQualities_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<double> AnalysisSession::scoreAtRow(int row) const {
    const int k = row - placeholderShift();
    if (k < 0 || k >= gameMatchLength()) return std::nullopt;
    const auto it = plyScores_.constFind(k + 1);
    return it == plyScores_.constEnd() ? std::nullopt : std::optional<double>(*it);
}

// One key per row, empty where there is no quality, so the result lines up with the list. The keys
// are those of qualityMap(). Rows are counted as last built; this method does not build them.
QStringList AnalysisSession::qualityKeys() const {
    const int p = placeholderShift();
    const int match = gameMatchLength();
    const int count = int(historyReady_ ? historyEntries_.size() : loadingEntries_.size());
    QStringList keys;
    keys.reserve(count);
    for (int row = 0; row < count; ++row) {
        const int k = row - p;
        keys << (k >= 0 && k < match && moveQualities_.contains(k + 1) ? QStringLiteral("ply:%1").arg(k + 1) : QString());
    }
    return keys;
}

QHash<QString, QString> AnalysisSession::qualityMap() const {
    QHash<QString, QString> map;
    for (auto it = moveQualities_.constBegin(); it != moveQualities_.constEnd(); ++it)
        map.insert(QStringLiteral("ply:%1").arg(it.key()), it.value());
    return map;
}

// ---- Selection -------------------------------------------------------------

void AnalysisSession::showPosition(const QString& fen, const std::optional<QString>& lastUci) {
    try {
        state_->loadFromFen(fen, isBlindChess());
    } catch (const std::exception& e) {
        log(QStringLiteral("_onMoveSelected: error loading FEN: ") + QString::fromUtf8(e.what()));
        return;
    }
    // applyHiddenView takes the position from selectedMoveIndex_, so callers set that first. It
    // also puts the old highlight back, which is why the new one is set after it.
    applyHiddenView();
    if (lastUci && lastUci->size() >= 4) {
        const QString t = *lastUci;
        // "h2e2" marks row 7, column 7 and row 7, column 4.
        state_->setHighlight(BoardSquare{9 - (t[1].unicode() - '0'), t[0].unicode() - 'a'},
                             BoardSquare{9 - (t[3].unicode() - '0'), t[2].unicode() - 'a'});
    } else {
        state_->clearHighlight();
    }
    clearAnalysisDisplay();
}

void AnalysisSession::selectRow(int row) {
    const bool single = std::abs(row - selectedMoveIndex_.value_or(-1)) == 1;
    log(QStringLiteral("_onMoveSelected: variationIndex=%1, isSingleStep=%2")
            .arg(moveIndexForRow(row))
            .arg(single ? "true" : "false"));
    // Both indices are set before showPosition, which leads to code that reads the selected row.
    // Score and quality come out empty on rows past the part shared with the server's game.
    selectedMoveIndex_ = row;
    currentMoveIndex_ = moveIndexForRow(row);
    evaluation_ = scoreAtRow(row);
    selectedMoveQuality_ = qualityAtRow(row);
    // Goes out before the board changes, and also for a row that turns out to have no position.
    emit positionJumped();
    const std::optional<QString> fen = fenForRow(row);
    if (!fen) {
        log(QStringLiteral("_onMoveSelected: targetFen is null"));
        emit changed();
        return;
    }
    showPosition(*fen, moveUciAtRow(row));
    emit changed();
}

void AnalysisSession::selectVariation(const QString& id) {
    if (id == currentVariationId_) return;
    const AnalysisVariation* line = findVariation(variations_, id);
    log(QStringLiteral("_onVariationSelected: id=%1, current=%2").arg(id, currentVariationId_));
    if (!line) return;  // a missing id changes nothing
    // The number of plies before the line's own first move, 0 for the main line.
    const int n = !line->parentId.isEmpty() && line->startIndex >= 0
                      ? int(collectAncestorMoves(variations_, line->parentId, line->startIndex).size())
                      : 0;
    const int offset = placeholderShift();
    int target = 0;
    // If the shown line descends from the chosen one, the view goes to the point where they part.
    // A line that starts at 4 and is left at 7 gives 7 - 4 - 1 = 2: its third move, the last one
    // both share. An unrelated line opens on its first move, target 0.
    if (const auto t = branchStartOnPath(variations_, currentVariationId_, id)) {
        const int s = line->startIndex;
        target = (s < 0 ? *t : *t - s) - 1;
    }
    int local = -1;
    int display = -1;
    // A line without moves shows the last ply of its ancestors, or the start if there is none.
    if (line->movesUci.isEmpty()) {
        display = n == 0 ? -1 : n - 1 + offset;
    } else {
        // local -1 is the position before the line's own moves: with n = 4 and no placeholder, row
        // 3. With n = 0 it is the start, given as -1 so that the placeholder row is not selected.
        local = std::clamp(target, -1, int(line->movesUci.size()) - 1);
        display = n + offset + local;
        if (n == 0 && local < 0) display = -1;
    }
    const std::optional<QString> last = local >= 0 ? std::optional<QString>(line->movesUci[local]) : std::nullopt;
    // The id has to change before fenForRow is called, because that builds the rows of the current
    // line.
    currentVariationId_ = id;
    selectedMoveIndex_ = display;
    currentMoveIndex_ = local;
    ++variationsRevision_;
    selectedMoveQuality_.reset();
    evaluation_.reset();
    emit positionJumped();
    const std::optional<QString> fen = fenForRow(display);
    if (fen) showPosition(*fen, last);
    // last is empty when no move of the line itself is shown; quality and score then stay cleared
    // and showPosition removes the highlight.
    if (last) {
        selectedMoveQuality_ = qualityAtRow(display);
        evaluation_ = scoreAtRow(display);
    }
    emit changed();
}

// ---- Moves on the board ----------------------------------------------------

bool AnalysisSession::playBoardMove(BoardSquare from, BoardSquare to) {
    return playUci(squareText(from.row, from.col) + squareText(to.row, to.col));
}

void AnalysisSession::climbToOwningAncestor() {
    // The shown position lies on an ancestor's part of the line: that ancestor takes the move.
    const AnalysisVariation* line = currentLine();
    // Index -1, the branch point seen from the branch, stays with the branch. For a branch at 6
    // and index -3, plies is 6 - 3 + 1 = 4; as 4 <= 6 the walk goes to the parent, and on the main
    // line the index becomes 4 - 0 - 1 = 3.
    if (!line || currentMoveIndex_ >= -1) return;
    const int plies = (line->startIndex >= 0 ? line->startIndex : 0) + currentMoveIndex_ + 1;
    const AnalysisVariation* owner = line;
    // A position exactly at an ancestor's start goes on to that line's parent, hence the <=. guard
    // ends the walk if the parent links form a circle.
    for (int guard = 0; owner && owner->id != kMainLineId && plies <= owner->startIndex && guard < kMaxTreeDepth; ++guard)
        owner = findVariation(variations_, owner->parentId);
    if (!owner) return;
    currentVariationId_ = owner->id;
    currentMoveIndex_ = plies - (owner->startIndex >= 0 ? owner->startIndex : 0) - 1;
    ++variationsRevision_;
}

// Plays a move on the shown position and fits it into the tree. Refused while the main line is
// being built, since its moves are about to be replaced.
bool AnalysisSession::playUci(const QString& uci) {
    if (!historyReady_) return false;
    if (isBlindChess()) {
        // The board may show the real layout: the move is played on the game's own position.
        const std::optional<QString> fen = fenForRow(selectedMoveIndex_.value_or(-1));
        if (fen) {
            try {
                state_->loadFromFen(*fen, true);
            } catch (const std::exception&) {
            }
        }
    }
    // A refused move leaves the tree as it was. applyHiddenView brings back the view that the
    // reload above may have replaced.
    if (!applyUciMove(*state_, uci)) {
        log(QStringLiteral("[VARIATION_DEBUG] _onBoardMove: ERROR - move failed to apply!"));
        applyHiddenView();
        return false;
    }
    const QString text = uci.left(4);
    const QString san = state_->lastMove() && !state_->lastMove()->notation.isEmpty()
                            ? state_->lastMove()->notation
                            : text.left(2) + u'-' + text.mid(2, 2);
    // Must come before the current line is read below, as it can switch currentVariationId_ to an
    // ancestor.
    climbToOwningAncestor();
    if (const AnalysisVariation* line = currentLine()) {
        const int i = currentMoveIndex_;
        const int n = int(line->movesUci.size());
        // i is the shown move, -1 before the first. If the next stored move is the same, the line
        // just advances; a different one opens a branch. At the end of the line, where i is n - 1,
        // the move is appended, and an empty line with i = -1 falls under this too.
        if (i >= -1 && i < n - 1) {
            if (normalizeUciText(line->movesUci[i + 1]) == text) ++currentMoveIndex_;
            else createNewVariation(san, text);
        } else {
            addMoveToCurrentVariation(san, text, true);
        }
    }
    // The list follows the board.
    if (const AnalysisVariation* line = currentLine())
        selectedMoveIndex_ = currentMoveIndex_ + (line->startIndex >= 0 ? line->startIndex : 0) + placeholderShift();
    selectedMoveQuality_.reset();
    evaluation_.reset();
    // Copied now because applyHiddenView can reload the board from a FEN, and the choice of sound
    // needs the move just played.
    const std::optional<MoveRecord> last = state_->lastMove();
    // selectedMoveIndex_ already has its new value, which this call needs to show the right row:
    // index 2 in a branch at 4 with a placeholder is row 2 + 4 + 1 = 7.
    applyHiddenView();
    clearAnalysisDisplay();
    if (last) {
        // The marks are tested before capturedType, so a capture marked "!" plays the check sound.
        if (last->notation.contains(u'#')) emit soundRequested(SoundEffect::gameEnd);
        else if (last->notation.contains(u'!')) emit soundRequested(SoundEffect::check);
        else if (!last->capturedType) emit soundRequested(SoundEffect::move);
        else emit soundRequested(SoundEffect::capture);
    }
    emit changed();
    // The request follows changed(), so listeners already know of the new line. The id is cleared
    // before the signal, so a slot that plays another move does not ask for the same name twice.
    if (!pendingRename_.isEmpty()) {
        const QString id = pendingRename_;
        pendingRename_.clear();
        if (const AnalysisVariation* v = findVariation(variations_, id)) emit renameRequested(id, v->name);
    }
    return true;
}

// Appends to both lists together, since they share their indices. advance is false when
// createNewVariation has already set the index to the new move.
void AnalysisSession::addMoveToCurrentVariation(const QString& san, const QString& uci, bool advance) {
    AnalysisVariation* line = findLine(variations_, currentVariationId_);
    if (!line) return;
    line->moves << san;
    line->movesUci << uci;
    if (advance) ++currentMoveIndex_;
    ++variationsRevision_;
}

// Opens a branch at the shown position and leaves the rename request to playUci through
// pendingRename_. The number in its name is the size of the list before the line is added: 1 when
// there is only the main line.
void AnalysisSession::createNewVariation(const QString& san, const QString& uci) {
    const AnalysisVariation* parent = currentLine();
    if (!parent) return;
    // A second branch within the same millisecond would get the same id, so the stamp goes up
    // until its id is free.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    while (findVariation(variations_, QStringLiteral("variation_%1").arg(stamp))) ++stamp;
    const QString id = QStringLiteral("variation_%1").arg(stamp);
    // The branch field and the picker read one name: "Biến thể N" / "Variation N".
    const QString name = /*% "Variation %1" */ translatedText(QT_TRID_NOOP("analysis_variation_1"), options_.vietnamese).arg(variations_.size());
    // startIndex counts plies from the start of the game. With move index 1 shown in a branch at
    // 6, two of its moves are played, so the new line starts at 6 + 1 + 1 = 8.
    const int start = (parent->startIndex >= 0 ? parent->startIndex : 0) + currentMoveIndex_ + 1;
    // parent must not be used after this call, because the append can relocate the lines it points
    // into.
    addLine(AnalysisVariation{id, name, {}, {}, start, parent->id, {}});
    currentVariationId_ = id;
    currentMoveIndex_ = 0;
    addMoveToCurrentVariation(san, uci, false);
    pendingRename_ = id;
}

// A blank name is ignored. variationsRevision_ stays as it is, since the rows do not depend on a
// line's name.
void AnalysisSession::renameVariation(const QString& id, const QString& name) {
    AnalysisVariation* line = findLine(variations_, id);
    const QString trimmed = name.trimmed();
    if (!line || trimmed.isEmpty()) return;
    line->name = trimmed;
    emit changed();
}

// Refuses the main line, which the other methods fall back to. removeVariation reads the parent
// without a check and so needs an id that exists.
void AnalysisSession::deleteVariation(const QString& id) {
    if (id == kMainLineId || !findVariation(variations_, id)) return;
    removeVariation(id);
    emit changed();
}

void AnalysisSession::removeVariation(const QString& id) {
    // Descendants and parent are read while the lines are still there; afterwards the tree no
    // longer links them.
    const QStringList gone = lineWithDescendants(variations_, id);
    const QString parent = findVariation(variations_, id)->parentId;
    variations_.removeIf([&](const AnalysisVariation& v) { return gone.contains(v.id); });
    if (AnalysisVariation* p = findLine(variations_, parent)) p->children.removeAll(id);
    for (const QString& g : gone) rowCache_.remove(g);
    ++variationsRevision_;
    // If the shown line survives, its rows are just built again on the next read. Otherwise the
    // page goes back to the main line at the start position.
    if (!gone.contains(currentVariationId_)) return;
    currentVariationId_ = kMainLineId;
    currentMoveIndex_ = -1;
    selectedMoveIndex_.reset();
    selectedMoveQuality_.reset();
    evaluation_.reset();
    emit positionJumped();
    loadStart(*state_);
    // Cleared before applyHiddenView, which carries the board's highlight over.
    state_->clearHighlight();
    applyHiddenView();
    clearAnalysisDisplay();
    emit shownLineRemoved();
}

// ---- Hidden-piece view -----------------------------------------------------

void AnalysisSession::setViewCoveredPieces(bool on) {
    viewCoveredPieces_ = on;
    applyHiddenView();
    emit changed();
}

// Loads state_ again from the FEN to be shown; other games are left alone. fenForRow works on
// boards of its own, so state_ is not changed while the position is looked up.
void AnalysisSession::applyHiddenView() {
    coveredSquareOpacity_.clear();
    if (!isBlindChess()) return;
    // The game's own position of the shown row (branches too), else the board's.
    QString fen = state_->fen();
    if (historyReady_) {
        if (const auto f = fenForRow(selectedMoveIndex_.value_or(-1))) fen = *f;
    } else if (!loadingEntries_.isEmpty()) {
        fen = loadingEntries_.first().fen.value_or(fen);
    }
    const QStringList f = fen.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString shown = fen;
    // The seventh field is the real layout. Putting it in front as well shows the real pieces,
    // while fields 2 to 6 stay the same.
    if (viewCoveredPieces_ && f.size() >= 7) {
        shown = f[6] + u' ' + f.mid(1, 5).join(u' ') + u' ' + f[6];
        int row = 0, col = 0;
        // Walks the covered placement to find the face-down squares: a digit skips squares and a
        // slash begins the next row. In "u1U", columns 0 and 2 get the opacity 0.6.
        for (const QChar c : f[0]) {
            if (c == u'/') {
                ++row;
                col = 0;
            } else if (c.isDigit()) {
                col += c.digitValue();
            } else {
                if (c == u'u' || c == u'U') coveredSquareOpacity_.insert(BoardSquare{row, col}, 0.6);
                ++col;
            }
        }
    }
    // The highlight is read before the reload and set again after it, even when the load throws.
    const auto from = state_->highlightFrom(), to = state_->highlightTo();
    try {
        state_->loadFromFen(shown, true);
    } catch (const std::exception& e) {
        log(QStringLiteral("_applyHiddenView: ") + QString::fromUtf8(e.what()));
    }
    state_->setHighlight(from, to);
}

// clearAnalysis_ is optional; without it only the arrows are removed.
void AnalysisSession::clearAnalysisDisplay() {
    state_->clearArrows();
    if (clearAnalysis_) clearAnalysis_();
}

}  // namespace pelvaro

#include "moc_analysis_session.cpp"
