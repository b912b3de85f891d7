#pragma once

// The views beside and on the board of the analysis pages: the evaluation
// bar and a side's captured pieces grouped by type, face-up and face-down
// apart. Both are drawn by the board view; their rules are pure functions.

#include "rules/board_state.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

class PieceCountBadge;

// Red's share of the bar, 1 / (1 + e^(-0.15 e)) held to 0.02 .. 0.98.
double evaluationRedShare(double evaluation);

// The two segments of the bar for a shown share of Red.
struct EvaluationSplit {
    bool redOnTop = false;
    int topFlex = 500;
    int bottomFlex = 500;
    std::optional<int> topLabel;  // shown only above 10
    std::optional<int> bottomLabel;
    friend bool operator==(const EvaluationSplit&, const EvaluationSplit&) = default;
};
EvaluationSplit evaluationSplit(double redShare, bool flipped);

// A vertical bar split between Red and Black, animated over 600 ms.
class EvaluationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 16;
    static constexpr int kAnimationMs = 600;

    explicit EvaluationBar(double evaluation, bool flipped = false, QWidget* parent = nullptr);
    void setEvaluation(double evaluation);
    void setFlipped(bool flipped);
    double evaluation() const { return evaluation_; }
    bool flipped() const { return flipped_; }
    // The share of Red drawn now, and the split drawn from it.
    double shownShare() const;
    EvaluationSplit shownSplit() const { return evaluationSplit(shownShare(), flipped_); }
    bool animating() const;
    // Tests drive time by hand: milliseconds of a clock of their own.
    void setClock(std::function<qint64()> clock);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 now() const;
    double evaluation_ = 0;
    bool flipped_ = false;
    double from_ = 0.5, to_ = 0.5;
    qint64 start_ = 0;
    std::function<qint64()> clock_;
    QTimer ticker_;
};

// One badge of a captured-pieces list.
struct RevealedBadge {
    PieceType type = PieceType::unknown;
    Side side = Side::red;
    int count = 0;
    double opacity = 1;
    QString key;  // e.g. red_chariot_revealed_2
    friend bool operator==(const RevealedBadge&, const RevealedBadge&) = default;
};
QString pieceTypeKeyName(PieceType type);
// Groups by type (most valuable first, stable), face-up before face-down.
QList<RevealedBadge> revealedBadges(const QList<BoardPiece>& pieces, const QHash<PieceType, int>& hiddenCounts);

// One side's captured pieces as badges in a wrapping row.
class RevealedPiecesList : public QWidget {
    Q_OBJECT
public:
    RevealedPiecesList(Qt::Alignment alignment, double pieceScale, QWidget* parent = nullptr);
    void setPieces(const QList<BoardPiece>& pieces, const QHash<PieceType, int>& hiddenCounts);
    void setPieceScale(double scale);
    const QList<RevealedBadge>& badges() const { return badges_; }
    QList<PieceCountBadge*> badgeViews() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    Qt::Alignment alignment_;
    double scale_;
    QList<RevealedBadge> badges_;
    QHash<QString, PieceCountBadge*> views_;
};

}  // namespace pelvaro
