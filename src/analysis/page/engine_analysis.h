#pragma once

// Engine analysis of the position an AnalysisSession shows: the request to
// the server's engine over the WebSocket, the scores it gives per move, per
// piece and for the position, the best-move and reply arrows on the board,
// and the score display of a tapped piece. Headless: the page hands the maps
// to the board view and maps the view's signals onto the board callbacks.
// UI thread only.

#include "core/json_reader.h"
#include "rules/board_state.h"

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelvaro {

class AnalysisSession;
class ProviderContainer;

class EngineAnalysis : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kBestArrow = 0xFF4CAF50;
    static constexpr quint32 kReplyArrow = 0xFFFF9800;
    static constexpr int kRequestTimeoutMs = 300000;

    // What the analysis needs of the app: the socket, one connection attempt,
    // the engine task and the analytics event.
    struct Backend {
        std::function<bool()> isConnected;
        std::function<void(std::function<void()>)> ensureConnected;
        std::function<QFuture<Json>(Json&, int timeoutMs)> request;
        std::function<void(const QString& mode)> logUseAnalysis;
        int timeoutMs = kRequestTimeoutMs;
    };
    // The app's socket, auto-connector, engine tasks and analytics.
    static Backend backendFrom(ProviderContainer& container);

    EngineAnalysis(AnalysisSession* session, Backend backend, QObject* parent = nullptr);
    ~EngineAnalysis() override;

    // The options panel's count: 1 .. 11, 11 meaning every legal move.
    double bestMoveCount() const { return bestMoveCount_; }
    void setBestMoveCount(double count);
    bool isAnalyzing() const { return isAnalyzing_; }
    // "multipv" for a count on a board: the nearest integer, at 11 the number of legal moves.
    static int multipvFor(double count, BoardState& board);

    // The Analyze button and the removal of the shown line.
    void requestAnalysisFromPanel();
    void requestWsAnalysis();
    void ensureEngineConnection(std::function<void(bool)> done);
    void applyAnalysisResult(const Json& reply);
    void showBestMoveArrows();
    void showMoveArrows(const QString& moveKey);

    // Board callbacks.
    void selectSquare(BoardSquare square);
    void previewMove(BoardSquare from, BoardSquare to);
    void clearTarget();
    void resetBoardSelection();
    void showScoresForSquare(std::optional<BoardSquare> square);
    void refreshArrows();
    void showArrowsForMoveKey(const std::optional<QString>& moveKey);
    // The shown position changed: its scores, arrows and busy state are void.
    void clearAnalysis();

    // Results, keys as "h2-e2" and "h2".
    QMap<QString, double> moveScores() const;
    QStringList moveKeysInEngineOrder() const { return moveOrder_; }
    std::optional<double> moveScore(const QString& key) const;
    const QMap<QString, double>& bestScoreBySquare() const { return bestScoreBySquare_; }
    const QHash<QString, QString>& replyMoves() const { return replyMoves_; }
    const QHash<QString, int>& mateByMove() const { return mateByMove_; }
    const QHash<QString, int>& mateBySquare() const { return mateBySquare_; }
    std::optional<int> mateDistance() const { return mateDistance_; }
    std::optional<double> evaluation() const;
    // The tapped piece: its square and its targets' scores.
    std::optional<QString> scoreSquare() const { return scoreSquare_; }
    const QMap<QString, double>& scoreTargets() const { return scoreTargets_; }
    bool hasBoardSelection() const { return hasBoardSelection_; }
    std::optional<BoardSquare> selectedSquare() const { return selectedSquare_; }
    // The board's labels: a mate shows as ±(10000 − n), which the board
    // writes "M<n>"; other scores as they are.
    QMap<QString, double> boardMoveScores() const;
    QMap<QString, double> boardSquareScores() const;  // the best label per piece
    QMap<QString, double> boardTargetScores() const;  // the tapped piece's targets
    // Requests sent so far (the latest one's number).

signals:
    void changed();
    // After a reply: the board view restarts its arrow animation.
    void arrowsReplayRequested();

private:
    void setAnalyzing(bool on);
    void clearResults();
    void storeMoveScore(const QString& key, double score);
    void finishRequest(int sequence);
    bool isStale(int sequence, const QString& fen) const;
    void log(const QString& text) const;

    QPointer<AnalysisSession> session_;
    Backend backend_;
    double bestMoveCount_ = 1.0;
    double analysisDepth_ = 10.0;  // logged only
    bool isAnalyzing_ = false;
    int sequence_ = 0;

    QStringList moveOrder_;  // the engine's order
    QHash<QString, double> moveScores_;
    QMap<QString, double> bestScoreBySquare_;
    QHash<QString, QString> replyMoves_;
    QHash<QString, int> mateByMove_;
    QHash<QString, int> mateBySquare_;
    std::optional<int> mateDistance_;

    std::optional<QString> scoreSquare_;
    QMap<QString, double> scoreTargets_;
    QHash<QString, int> scoreTargetMates_;
    bool hasBoardSelection_ = false;
    std::optional<BoardSquare> selectedSquare_;
    std::optional<BoardSquare> targetSquare_;
    bool hasTarget_ = false;
};

}  // namespace pelvaro
