#pragma once

// The Studio's engine analysis: the request for the shown position, the
// reading of its reply into move scores, per-piece best scores, replies and
// the first line's evaluation, and the best move with its reply as arrows.
// Each request carries a sequence number and the FEN it asked about; only
// the latest one, while the board still shows that FEN, is applied.

#include "rules/square.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

namespace pelvaro {

class ProviderContainer;
class XiangqiCreate;

class StudioAnalysis : public QObject {
    Q_OBJECT
public:
    static constexpr int kAllLines = 11;
    static constexpr int kTimeoutMs = 60000;
    static constexpr quint32 kBestColor = 0xFF4CAF50;
    static constexpr quint32 kReplyColor = 0xFFE53935;

    struct Hooks {
        std::function<bool()> connected;
        // Tries to connect; calls back with whether the socket is up.
        std::function<void(std::function<void(bool)>)> ensureConnected;
        std::function<QFuture<nlohmann::ordered_json>(nlohmann::ordered_json&, int timeoutMs)> request;
        std::function<void()> logUse;  // the analytics event of one analysis
    };

    StudioAnalysis(XiangqiCreate& page, Hooks hooks, QObject* parent = nullptr);
    static Hooks hooksFrom(ProviderContainer& container);

    // ---- results of the position shown ----
    // Move key ("h2-e2") → score from the mover's view, in the reply's order.
    const QList<QPair<QString, double>>& moveScores() const { return moveScores_; }
    QMap<QString, double> moveScoreMap() const;
    const QHash<QString, double>& bestBySquare() const { return bestBySquare_; }
    QMap<QString, double> bestBySquareMap() const;
    const QHash<QString, int>& mates() const { return mates_; }
    const QHash<QString, QString>& replies() const { return replies_; }
    std::optional<double> evaluation() const { return evaluation_; }  // Red's view, pawns
    bool analysing() const { return analysing_; }
    int linesAsked() const { return lines_; }
    int depth() const { return depth_; }

    void setLinesAsked(double value);
    // Analyses the board's position; a later call supersedes a running one.
    void analyzeCurrent();
    // Empties scores, replies and evaluation.
    void clearResults();
    // Reads a reply for the board's side to move (both reply forms).
    void applyResult(const nlohmann::ordered_json& reply);
    // The multipv the next request would carry.
    int requestedLines() const;
    int legalMoveCount() const;

    // ---- arrows ----
    void showBestScoredMove();
    void showMoveWithReply(const QString& key);
    // The board's drag preview and its end.
    void onDragTarget(BoardSquare from, BoardSquare to);
    void onDragEnd();

    static QString moveKey(const QString& uci) { return uci.left(2).toLower() + QLatin1Char('-') + uci.mid(2, 2).toLower(); }

signals:
    void changed();
    void replayArrows();

private:
    void setAnalysing(bool on);
    void addArrow(const QString& from, const QString& to, quint32 color);

    XiangqiCreate& page_;
    Hooks hooks_;
    QList<QPair<QString, double>> moveScores_;
    QHash<QString, double> bestBySquare_;
    QHash<QString, int> mates_;
    QHash<QString, QString> replies_;
    std::optional<double> evaluation_;
    std::optional<int> evaluationMate_;
    bool analysing_ = false;
    int lines_ = kAllLines;
    int depth_ = 10;
    quint64 latest_ = 0;
};

}  // namespace pelvaro
