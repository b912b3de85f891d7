#pragma once

// A still picture of a position from its FEN: wood, grid lines through the
// cell centres and each piece as a disc bearing its character.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace pelvaro {

// One disc: the piece letter in lower case, the side, the diameter.
struct ThumbnailPieceDisc {
    QChar letter;
    bool isRed = true;
    qreal pieceSize = 0;

    // The character drawn on the disc; empty for a face-down or stray letter.
    QString symbol() const;
    void paint(QPainter& p, const QPointF& topLeft) const;
};

// Where each disc of a placement goes in a w x h area; empty unless the
// placement (the FEN's first field) has exactly 10 rows.
struct PlacedDisc {
    ThumbnailPieceDisc disc;
    QPointF topLeft;
};
QList<PlacedDisc> thumbnailDiscs(const QString& fen, qreal width, qreal height);

// Paints the whole thumbnail into a rectangle.
void paintBoardThumbnail(QPainter& p, const QRectF& rect, const QString& fen);

// The board's 9 x 10 shape, whole and centred, in `area` less `inset` on every
// side: where a card or a widget draws its thumbnail.
QRectF thumbnailBoardRect(const QRectF& area, qreal inset = 0);

// Draws in its contents rectangle: a card gives it its inner margin with
// setContentsMargins.
class BoardThumbnail : public QWidget {
public:
    static const QColor kBackground;

    explicit BoardThumbnail(const QString& fen = {}, QWidget* parent = nullptr);
    QString fen() const { return fen_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QMargins m = contentsMargins();
        return (width - m.left() - m.right()) * 10 / 9 + m.top() + m.bottom();
    }
    QSize sizeHint() const override { return {180, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fen_;
};

}  // namespace pelvaro
