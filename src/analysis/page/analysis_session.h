#pragma once

// One analysis page's state and every operation on it, without a widget: the
// tree of lines, the loading of the game (route moves, a finished game from
// the server, stored lines), the move-list rows with their positions, row and
// line selection, moves played on the board, renaming and deleting lines, and
// the covered-piece view of a hidden-piece game. UI thread only; long work
// runs in pieces with a zero timer between them and stops with the session.

#include "analysis/page/analysis_lines.h"
#include "rules/board_state.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_entry.h"
#include "shell/neighbour_dialogs.h"
#include "shell/personal_records_access.h"
#include "shell/route_table.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class ApiClient;

class AnalysisSession : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<ApiClient> client;  // none: a game id cannot be loaded
        bool vietnamese = true;
        int mainLinePiece = 100;  // moves built between two turns of the event loop
    };

    AnalysisSession(AnalyticArgs args, Options options, QObject* parent = nullptr);
    ~AnalysisSession() override;

    // The page's start: the start position, the route's first moves and, with
    // game data, the load after a zero timer.
    void start();

    // Queries.
    const AnalyticArgs& args() const { return args_; }
    BoardState& board() { return *state_; }
    const BoardState& board() const { return *state_; }
    bool isBlindChess() const { return args_.isBlindChess(); }
    bool flipped() const { return args_.flipped; }
    const VariationMap& variations() const { return variations_; }
    // The lines as the move list's line switchers take them, by row.
    std::optional<BranchMap> rowBranches() const;
    const AnalysisVariation* currentLine() const;
    QString currentVariationId() const { return currentVariationId_; }
    int currentMoveIndex() const { return currentMoveIndex_; }
    std::optional<int> selectedMoveIndex() const { return selectedMoveIndex_; }
    int variationsRevision() const { return variationsRevision_; }
    bool historyReady() const { return historyReady_; }
    bool loadFailed() const { return loadFailed_; }
    // The rows of the shown line (cached per line; a branch reuses its ancestors' rows).
    QList<MoveHistoryEntry> historyEntries();
    // The position of a row, none when it cannot be reached.
    std::optional<QString> fenForRow(int row);
    std::optional<QString> variationStartFen(const QString& id) const;
    QStringList currentFullMovesUci() const;
    std::optional<QString> moveUciAtRow(int row) const;
    int moveIndexForRow(int row) const;
    // 1 when the game starts with Black to move (a placeholder row comes first).
    int placeholderShift() const { return blackFirst_ ? 1 : 0; }
    // The server's quality and score of a row's move, when the row's line so far is the loaded game's.
    std::optional<QString> qualityAtRow(int row) const;
    std::optional<double> scoreAtRow(int row) const;
    // One key per row for the move list's quality map (empty: none).
    QStringList qualityKeys() const;
    QHash<QString, QString> qualityMap() const;
    std::optional<QString> selectedMoveQuality() const { return selectedMoveQuality_; }
    std::optional<double> evaluation() const { return evaluation_; }
    const QHash<int, QString>& moveQualities() const { return moveQualities_; }
    bool viewCoveredPieces() const { return viewCoveredPieces_; }
    const QHash<BoardSquare, double>& coveredSquareOpacity() const { return coveredSquareOpacity_; }
    // Title of the page: "bookTitle", else "openingName", else "Phân tích".
    QString title() const;

    // Operations.
    void selectRow(int row);
    void selectVariation(const QString& id);
    bool playBoardMove(BoardSquare from, BoardSquare to);
    bool playUci(const QString& uci);
    void renameVariation(const QString& id, const QString& name);
    void deleteVariation(const QString& id);
    void setViewCoveredPieces(bool on);
    void restoreSavedVariations(const QList<CustomVariation>& stored);
    QList<CustomVariation> storedVariations() const { return analysis::buildStoredVariations(variations_); }

    // Engine analysis (added later) hooks here: the shown position changed and
    // any analysis display of the old one is void.
    void setAnalysisClearer(std::function<void()> clear) { clearAnalysis_ = std::move(clear); }
    // The engine's evaluation of the shown position (Red's side) replaces the row's.
    void setEvaluation(std::optional<double> evaluation) { evaluation_ = evaluation; }

    // ---- Saving into the personal records (analysis_save.cpp) ----
    struct SaveHooks {
        std::shared_ptr<PersonalRecordsAccess> records;
        // Opens the save sheet; with a maker the game is made once a record is picked.
        std::function<void(const SaveToRecordsArgs& args, RecordSourceMaker maker)> openSheet;
    };
    void setSaveHooks(SaveHooks hooks) { saveHooks_ = std::move(hooks); }
    // Overwrites the recorded game or the entry's lines, else opens the sheet; nothing while a save runs.
    void save();
    bool saving() const { return saving_; }
    // Whether a save overwrites what is stored ("studioGameId", or both record ids).
    bool linkedToRecord() const;

signals:
    // A save ended: the snack bar's text, and whether it failed.
    void saveReported(const QString& text, bool failed);
    void changed();
    // The board shows another position: the board view drops its selection.
    void positionJumped();
    void renameRequested(const QString& id, const QString& name);
    void gameLoadFailed();
    void soundRequested(pelvaro::SoundEffect effect);
    // The shown line was deleted and the main line's start is shown: it is analysed again.
    void shownLineRemoved();

private:
    struct LineRows {
        QStringList fullLine;  // the moves the rows show
        QList<MoveHistoryEntry> rows;
    };

    std::unique_ptr<BoardState> scratchBoard() const;
    bool loadStart(BoardState& board) const;
    void bootstrap();
    void loadGameFromServer(const QString& gameId);
    void acceptServerMoves(const Json& body);
    void failGameLoad(const QString& why);
    void buildMainLine(const QStringList& moves, const QString& name, std::function<void()> then);
    void buildMainLinePiece(std::shared_ptr<struct MainLineBuild> build);
    void loadRouteLines(QList<analysis::RouteLine> lines, int index);
    MoveHistoryEntry entryFor(const MoveRecord& record, int moveIndex, const QString& uci,
                              const QString& fen, std::optional<BoardPiece> mover) const;
    QStringList lineNotation(BoardState& board, const QStringList& moves) const;
    // A board at the end of `path` (a cached row's position when one matches); none when a move is refused.
    std::unique_ptr<BoardState> boardAfter(const QStringList& path) const;
    void addLine(AnalysisVariation line);
    void addMoveToCurrentVariation(const QString& san, const QString& uci, bool advance);
    void createNewVariation(const QString& san, const QString& uci);
    void climbToOwningAncestor();
    void removeVariation(const QString& id);
    void showPosition(const QString& fen, const std::optional<QString>& lastUci);
    void applyHiddenView();
    void clearAnalysisDisplay();
    int gameMatchLength() const;
    void log(const QString& text) const;

    AnalyticArgs args_;
    Options options_;
    std::unique_ptr<BoardState> state_;
    QString startFen_;  // completed route FEN; empty: the standard start
    bool blackFirst_ = false;
    bool started_ = false;

    VariationMap variations_;
    QString currentVariationId_ = analysis::kMainLineId;
    int currentMoveIndex_ = -1;
    std::optional<int> selectedMoveIndex_;
    int variationsRevision_ = 0;
    bool historyReady_ = false;
    bool loadFailed_ = false;
    QList<MoveHistoryEntry> loadingEntries_;
    QStringList loadingUci_;
    QList<MoveHistoryEntry> historyEntries_;
    int historyRevision_ = -1;
    QString historyLineId_;
    QHash<QString, LineRows> rowCache_;

    QStringList gameMovesUci_;        // the loaded game's moves, for the server's qualities and scores
    QHash<int, QString> moveQualities_;  // ply -> quality
    QHash<int, double> plyScores_;       // ply -> pawns, Red's side
    QHash<int, QString> plyFens_;        // hidden-piece games: ply -> FEN with the real layout
    std::optional<QString> selectedMoveQuality_;
    std::optional<double> evaluation_;
    bool viewCoveredPieces_ = false;
    QHash<BoardSquare, double> coveredSquareOpacity_;
    std::function<void()> clearAnalysis_;
    QString pendingRename_;  // a line just made: its name is asked once the board is drawn

    // Saving.
    void finishSave(const QString& text, bool failed);
    RecordSourceMaker newGameMaker();
    SaveHooks saveHooks_;
    bool saving_ = false;
};

}  // namespace pelvaro
