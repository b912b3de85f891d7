#pragma once

#include "board/piece_sets.h"
#include "rules/board_state.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

struct PieceFaceSpec;

// Piece letter of a screen piece type (k a b n r c p, u face-down).
QString pieceLetter(PieceType type);
std::optional<PieceType> pieceTypeFromAnyLetter(const QString& letter);

// Drag payload of a palette tile.
inline constexpr char kPieceMimeType[] = "application/x-pelvaro-board-piece";
QByteArray encodePieceMime(const BoardPiece& piece);
std::optional<BoardPiece> decodePieceMime(const QByteArray& data);

// The sixteen pieces of a full set of one side, general first.
QList<BoardPiece> fullSideSet(Side side);

// Strip of pieces for setting up a position: one tile per piece type.
class PiecePalette : public QWidget {
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };
    struct Params {
        QList<BoardPiece> pieces;
        double size = 64;
        std::function<void(std::optional<BoardPiece>)> onSelect;
        std::optional<BoardPiece> selected;  // given: the parent owns the selection
        std::optional<double> pieceSize;
        Axis axis = Axis::horizontal;
    };
    explicit PiecePalette(Params params, QWidget* parent = nullptr);
    void setParams(Params params);

    // The tiles: the first piece of each type, in order of first appearance.
    QList<BoardPiece> tiles() const;
    int selectedTile() const;  // -1 when none
    QRectF tileRect(int index) const;
    void tapTile(int index);
    QSize sizeHint() const override;
    // Whether its pieces' pictures are made at its tiles' size: a paint now only copies them.
    bool facesReady() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    double pieceSize() const;
    // Its tiles' faces, with the set they are drawn from.
    QList<PieceFaceSpec> tileFaces(const XiangqiPieceSetV3& set) const;
    Params params_;
    QString preparing_;  // the set and size whose faces are being made on a worker
    std::optional<BoardPiece> local_;
    int pressedTile_ = -1;
    QPointF pressPos_;
    bool dragging_ = false;
};

}  // namespace pelvaro
