#pragma once

#include "board/board_geometry.h"
#include "board/board_painters.h"
#include "board/board_style_settings.h"
#include "board/piece_sets.h"
#include "board/piece_views.h"

#include <QColor>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>


namespace pelvaro {

enum class XiangqiBoardRenderMode { v3 };

// Line colour and blend mode of the painted board for a background choice.
struct BoardLineStyle {
    QColor color;
    QPainter::CompositionMode blend = QPainter::CompositionMode_SourceOver;
};
BoardLineStyle boardLineStyle(PieceBoardBg bg);

// Called with the grid rectangle (in the frame's coordinates); the widget it
// returns is laid over the frame's whole drawing area. It may return the same
// widget every time.
using GridLayerBuilder = std::function<QWidget*(const GridRect& grid, QWidget* frame)>;

// Draws a skin image (shadows, rounded clip) or the painted fallback, centred
// in `space`; returns the layout with the grid in `space`'s coordinates.
// `roomBelow`: what the device shows under `space` (negative: all the shadow).
XiangqiBoardLayoutV3 paintSkinBoard(QPainter& p, const QRectF& space, const XiangqiBoardSkinV3& skin,
                                    const BoardLineStyle& lines, bool flipped, double roomBelow = -1);

// Frame of an image skin.
class XiangqiSkinBoardV3 : public QWidget {
    Q_OBJECT
public:
    explicit XiangqiSkinBoardV3(QWidget* parent = nullptr);
    void setSkin(const XiangqiBoardSkinV3& skin);
    void setLineStyle(const BoardLineStyle& lines);
    void setFlipped(bool flipped);
    void setGridLayerBuilder(GridLayerBuilder builder);
    // Grid rectangle in this widget's coordinates at its current size.
    GridRect grid() const;
    QRectF boardRect() const;
    const XiangqiBoardSkinV3& skin() const { return skin_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    XiangqiBoardSkinV3 skin_;
    BoardLineStyle lines_;
    bool flipped_ = false;
    GridLayerBuilder builder_;
    QPointer<QWidget> layer_;
};

// The render-mode v3 frame: the skin board with the background choice's lines.
class XiangqiBoardFrameV3 : public XiangqiSkinBoardV3 {
    Q_OBJECT
public:
    XiangqiBoardFrameV3(const XiangqiBoardSkinV3& skin, GridLayerBuilder builder, bool flipped,
                        const BoardLineStyle& lines, QWidget* parent = nullptr);
};

// Painted wood board of the demo page.
class XiangqiWoodBoardFrame : public QWidget {
    Q_OBJECT
public:
    explicit XiangqiWoodBoardFrame(QWidget* parent = nullptr);
    void setFlipped(bool flipped);
    void setGridLayerBuilder(GridLayerBuilder builder);
    GridRect grid() const;
    // Whether its art for the present size and side is made (a worker makes it).
    bool artReady() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF boardRect() const;
    bool flipped_ = false;
    // The board, its shadow and grid as last painted, for the size and side.
    QImage art_;
    bool artFlipped_ = false;
    GridLayerBuilder builder_;
    QPointer<QWidget> layer_;
};

// ---- whole-board drawing (the layer stack in one pass) ----

struct ScenePiece {
    QString letter;  // k a b n r c p, u face-down
    bool red = true;
    bool faceDown = false;
    double opacity = 1;
    bool pulse = false;
    bool highlight = false;
    std::optional<double> score;  // the sprite's own score label
    // Animation of this piece: shift, scale about the centre, and squash
    // about the bottom centre.
    QPointF offset;
    double scale = 1;
    double squashX = 1, squashY = 1;
    double flipScale = 1;
    QString shownLetter;  // during a reveal flip; empty: letter
    std::optional<bool> shownFaceDown;
};

struct BoardScene {
    std::array<std::optional<ScenePiece>, 90> pieces;  // row * 9 + col
    bool flipped = false;
    PieceArt art;  // the textures, and the user's style that the null choices below take
    const XiangqiBoardSkinV3* skin = nullptr;      // null: art.style's
    const XiangqiPieceSetV3* pieceSet = nullptr;   // null: art.style's
    std::optional<PieceBoardBg> boardBg;           // null: art.style's
    std::optional<BoardCell> lastFrom, lastTo;
    double lastMoveProgress = 1;
    bool inCheck = false;
    std::optional<BoardCell> checkedGeneral;
    double checkPulse = 0;
    std::optional<BoardCell> selected;
    double selectionPulse = 0;
    QList<BoardCell> targets;
    std::optional<BoardCell> dropTarget;
    std::optional<BoardCell> impact;
    double impactProgress = 1;
    std::vector<std::pair<BoardCell, BoardCell>> arrowSquares;
    std::vector<QRgb> arrowColours;
    double arrowProgress = 1;
    QMap<QString, double> pieceScores;  // square text, labels while nothing is selected
    QMap<QString, double> moveScores;   // "e3-e4"
    std::optional<double> bestScore;
    std::optional<BoardCell> dragSource;  // drawn last
    std::optional<BoardCell> moveLabelSource;  // selected or dragged square
    bool editMode = false;
    bool showDeleteButton = false;
    // What the widget shows under the area: the board's shadow fades out
    // within it rather than end in an edge there (negative: all of it shows).
    double roomBelow = -1;

    // Reads the placement field of a FEN (upper case is Red).
    static BoardScene fromFen(const QString& fen);
    std::optional<ScenePiece>& at(BoardCell c) { return pieces[size_t(c.row * 9 + c.col)]; }
    const std::optional<ScenePiece>& at(BoardCell c) const { return pieces[size_t(c.row * 9 + c.col)]; }
};

// Fits the board (47:52) into `area`, draws every layer and returns the grid.
GridRect paintBoardScene(QPainter& p, const QRectF& area, const BoardScene& scene);

// The skin of a board fitted into `space` is decoded, scaled and given its
// shadows once per size, which takes tens of milliseconds. Ready: painting
// it costs one blit. Warm: does that work; safe on any thread.
bool skinBoardReady(const XiangqiBoardSkinV3& skin, QSizeF space);
void warmSkinBoard(const XiangqiBoardSkinV3& skin, QSizeF space);
// The same for the skin and the set's pieces sized for its cells: a board
// in `space` at `dpr` that paints from caches only.
bool boardArtReady(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF space, double dpr);
void warmBoardArt(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF space, double dpr);
// Decodes the skin's image and the set's piece images, which needs no board
// size: what the first board of a run would otherwise decode while it paints.
// Safe on any thread.
void decodeBoardArt(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set);
// Starts on workers, without waiting, what the first paint of a scene in
// `area` at `dpr` would otherwise do (fit the skin, blur its shadows, size
// the pieces): a board given its size before its first frame. `roomBelow`
// (the widget's height under `area`, as the scene's) fades the skin's shadow
// within it ahead too; negative: the shadow is not cut.
void prepareBoardArtAhead(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF area, double dpr,
                          double roomBelow = -1);

inline constexpr char kStartFen[] = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

}  // namespace pelvaro
