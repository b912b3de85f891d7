#pragma once

#include "board/board_frames.h"
#include "board/board_geometry.h"
#include "board/board_input.h"
#include "board/piece_sets.h"
#include "rules/board_state.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace pelvaro {

class EvaluationBar;
class PiecePalette;
class RevealedPiecesList;

// The last move's quality badge as the board draws it: the label, its
// colour (transparent outside the vocabulary) and the icon glyph of the icon
// font. The move-quality vocabulary above the board fills it in.
struct MoveQualityBadge {
    QString label;
    QColor fill;
    QString glyph;
    QString iconFamily;
    friend bool operator==(const MoveQualityBadge&, const MoveQualityBadge&) = default;
};

// The board view of every game screen: draws a BoardState, animates what
// changed since the last rebuild and turns taps and drags (BoardInput) into
// signals. Signals are emitted in the middle of the gesture, so a slot sees
// the board as it is then (a requested move's source is still selected).
class XiangqiBoardV2 : public QWidget {
    Q_OBJECT
public:
    struct Params {
        BoardState* boardState = nullptr;  // required, not owned
        bool flipped = false;
        bool editMode = false;
        bool showCapturedPieces = false;
        bool showPiecePalette = true;
        QMap<QString, double> pieceEvaluations;
        QMap<QString, double> pieceScores;
        QMap<QString, double> moveScores;
        std::optional<BoardPiece> placingPiece;
        std::optional<Side> playerSide;
        bool interactive = true;
        int moveAnimationMs = 200;
        QMap<QString, QString> capturedPieceLetters;
        double scale = 1.0;
        QHash<BoardSquare, double> squareOpacity;
        QList<BoardSquare> highlightedSquares;
        std::optional<XiangqiBoardSkinV3> boardSkin;
        std::optional<XiangqiPieceSetV3> pieceSet;
        std::optional<double> evaluation;
        bool evaluationBarInside = false;
        // Keep the bar's room beside the board while there is no evaluation,
        // so the board keeps its size when one comes or goes.
        bool reserveEvaluationBar = false;
        // The skin of a new size is prepared on a worker thread and the board
        // is drawn when it is ready, instead of stalling the frame.
        bool warmArtAhead = false;
        std::optional<MoveQualityBadge> lastMoveQuality;
    };

    explicit XiangqiBoardV2(Params params, QWidget* parent = nullptr);
    ~XiangqiBoardV2() override;

    // The page rebuilds the view after every change it makes to the board state.
    void setParams(Params params);
    void rebuild() { setParams(params_); }
    const Params& params() const { return params_; }

    void clearSelection();
    void replayArrows();
    void showMoveHint(BoardSquare from, BoardSquare to, std::function<void()> onShown);
    // Edit mode: a palette piece dropped at a point of the view (the drop cells).
    bool dropPiece(const BoardPiece& piece, QPointF pos);

    // State, for pages and tests.
    std::optional<BoardSquare> selectedSquare() const { return input_.selected(); }
    const QList<BoardSquare>& legalTargets() const { return input_.targets(); }
    std::optional<BoardSquare> hoverSquare() const { return input_.hover(); }
    std::optional<BoardSquare> dragSource() const { return input_.dragSource(); }
    // Where the dragged piece's centre is drawn once its raise has settled.
    std::optional<QPointF> draggedPieceCentre() const;
    std::optional<BoardSquare> landingSquare() const { return landing_; }
    std::optional<BoardSquare> revealingSquare() const { return revealSquare_; }
    double stripHeight() const;
    double reservedHeight() const;
    // The height the board draws at `width`, the strip below it included:
    // what a tall page gives it so no band opens under it.
    int fittedHeight(int width) const;
    // Where the wood is drawn, widget coordinates.
    Q_INVOKABLE QRectF boardRect() const;
    // Where the skin's picture, its frame included, is painted inside boardRect().
    QRectF drawnBoardRect() const;
    // Whether its skin and pieces are made at its size: a paint now only copies them.
    bool artMade() const;
    GridRect grid() const;
    // Centre of a square in widget coordinates.
    QPointF squareCentre(BoardSquare square) const;
    // The boxes of the pieces on the board (QRectF, widget coordinates): what
    // nothing laid over the board may cover.
    Q_INVOKABLE QVariantList pieceRects() const;
    PiecePalette* palette() const { return palette_; }
    EvaluationBar* evaluationBar() const { return evaluationBar_; }
    // Black's captured pieces (left half), Red's (right half).
    RevealedPiecesList* capturedList(Side side) const { return captured_[side == Side::black ? 0 : 1]; }
    // Where the quality badge is drawn, when it is.
    std::optional<QRectF> qualityBadgeRect() const;
    // The captured pieces of both sides and their face-down counts.
    struct CapturedPieces {
        QList<BoardPiece> pieces[2];  // Black's, Red's
        QHash<PieceType, int> hidden[2];
    };
    CapturedPieces capturedPieces() const;

    static double clampScale(double s) { return std::clamp(s, 0.5, 1.2); }

signals:
    // Play mode: the page decides, applies the move and calls rebuild().
    void moveRequested(BoardSquare from, BoardSquare to);
    void selectionChanged(std::optional<BoardSquare> square);
    // Edit mode: the board state has already been changed.
    void boardEdited();
    void dragStarted(BoardSquare square);
    void dragHoverTarget(BoardSquare from, BoardSquare to);
    void dragLeftTarget();
    void dragEnded();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    struct Tween {
        double from = 0, to = 0;
        qint64 start = -1000000;
        int duration = 150;
    };
    BoardInput::Settings inputSettings() const;
    void perform(const BoardAction& action);
    void playLanding(BoardSquare square);
    void applyUpdate();
    void layoutChildren();
    void ensureTicking();
    double tweenValue(const Tween& t, bool easeOut) const;
    void retarget(QHash<int, Tween>& map, int index, double target, double rest);
    std::optional<BoardSquare> squareAt(QPointF pos) const;
    BoardScene buildScene();

    Params params_;
    BoardInput input_;
    std::optional<BoardSquare> slideFrom_, slideTo_;
    std::optional<BoardSquare> landing_;
    std::optional<BoardSquare> lastSeenFrom_, lastSeenTo_;
    bool droppedByDrag_ = false;
    // Starts the worker for the skin and pieces at the board's size; true when they are ready.
    bool artReady();
    QString warming_;
    QString artReadyFor_;
    QString preparedAhead_;  // skin, set and size whose art was last started on workers
    QList<BoardArrow> seenArrows_;

    QVariantAnimation checkPulse_, arrowAnimation_, moveAnimation_, lastMoveAnimation_, selectionPulse_,
        impactAnimation_;
    QElapsedTimer clock_;
    QTimer ticker_;
    QHash<int, Tween> lift_, scaleT_;
    std::optional<BoardSquare> revealSquare_;  // a face-down mover turning up
    qint64 revealStart_ = 0;
    std::optional<BoardSquare> springSquare_;
    QPointF springFrom_;
    qint64 springStart_ = 0;

    PiecePalette* palette_ = nullptr;
    EvaluationBar* evaluationBar_ = nullptr;
    RevealedPiecesList* captured_[2] = {nullptr, nullptr};
};

}  // namespace pelvaro

Q_DECLARE_METATYPE(pelvaro::BoardSquare)
Q_DECLARE_METATYPE(std::optional<pelvaro::BoardSquare>)
