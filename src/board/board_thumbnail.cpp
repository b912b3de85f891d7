/*
 * Paints a small still board from a FEN string, for a widget or directly into any painter. The
 * placement field is parsed into discs with positions relative to the board's corner; the painter
 * then fills the ground, rules the grid and draws the discs over it. Both steps divide the area
 * into 9 by 10 cells, which is what keeps pieces on the line crossings. Colours come from the
 * light palette throughout.
 */
#include "board/board_thumbnail.h"

#include "core/theme_tokens.h"

#include <QPainter>
#include <QStringList>

namespace pelvaro {

const QColor BoardThumbnail::kBackground =
    themeToken(Brightness::light, kAppVisualStyle, ThemeToken::thumbnailGround);

// The position in letters indexes both tables, so all three must keep the same order: "n" is 3 and
// gives 傌 or 馬. The lookup expects lower case.
QString ThumbnailPieceDisc::symbol() const {
    static const char* red[] = {"帥", "仕", "相", "傌", "俥", "炮", "兵"};
    static const char* black[] = {"將", "士", "象", "馬", "車", "砲", "卒"};
    static const QString letters = QStringLiteral("kabnrcp");
    const int i = letters.indexOf(letter);
    if (i < 0) return {};
    return QString::fromUtf8(isRed ? red[i] : black[i]);
}

void ThumbnailPieceDisc::paint(QPainter& p, const QPointF& topLeft) const {
    const qreal d = pieceSize;
    auto role = [](ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); };
    const QColor side = role(isRed ? ThemeToken::thumbnailPieceRed : ThemeToken::thumbnailPieceBlack);
    QColor shade(Qt::black);
    shade.setAlpha(60);
    const QRectF box(topLeft, QSizeF(d, d));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(box.translated(0, 1));
    const qreal ring = 0.08 * d;
    p.setBrush(role(ThemeToken::thumbnailPieceDisc));
    p.setPen(QPen(side, ring));
    // Insetting by half the ring keeps the whole stroke inside the box: at a diameter of 40 the
    // ring is 3.2 and the ellipse 36.8 wide.
    p.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    const QString text = symbol();
    if (!text.isEmpty()) {
        QFont f = p.font();
        // The minimum of 1 matters for tiny discs, as a pixel size must be above zero.
        f.setPixelSize(qMax(1, qRound(0.6 * d)));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(side);
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.restore();
}

// In a 180 by 200 area cells are 20 wide and discs 17, so the k of a first row "4k4" lands in
// column 4 at (81.5, 1.5).
QList<PlacedDisc> thumbnailDiscs(const QString& fen, qreal width, qreal height) {
    QList<PlacedDisc> out;
    const QString placement = fen.section(u' ', 0, 0, QString::SectionSkipEmpty);
    const QStringList rows = placement.split(u'/');
    if (rows.size() != 10) return out;
    const qreal cw = width / 9, ch = height / 10;
    const qreal d = 0.85 * qMin(cw, ch);
    for (int j = 0; j < 10; ++j) {
        int m = 0;
        for (const QChar c : rows[j]) {
            if (c.isDigit()) {
                m += c.digitValue();
                continue;
            }
            // Upper case means Red. A character without case equals its own upper case and so
            // counts as Red too.
            out.append({ThumbnailPieceDisc{c.toLower(), c == c.toUpper(), d},
                        QPointF(m * cw + (cw - d) / 2, j * ch + (ch - d) / 2)});
            ++m;
        }
    }
    return out;
}

void paintBoardThumbnail(QPainter& p, const QRectF& rect, const QString& fen) {
    p.save();
    p.fillRect(rect, BoardThumbnail::kBackground);
    const qreal cw = rect.width() / 9, ch = rect.height() / 10;
    p.setRenderHint(QPainter::Antialiasing);
    QColor line = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::thumbnailInk);
    line.setAlpha(170);
    // The line width grows with the board, 2 at a width of 600, but never falls below 0.6.
    p.setPen(QPen(line, qMax<qreal>(0.6, rect.width() / 300)));
    for (int i = 0; i < 10; ++i) {
        const qreal y = rect.top() + (i + 0.5) * ch;
        p.drawLine(QPointF(rect.left() + cw / 2, y), QPointF(rect.right() - cw / 2, y));
    }
    for (int i = 0; i < 9; ++i) {
        const qreal x = rect.left() + (i + 0.5) * cw;
        // The river breaks the inner files.
        if (i == 0 || i == 8) {
            p.drawLine(QPointF(x, rect.top() + ch / 2), QPointF(x, rect.bottom() - ch / 2));
        } else {
            p.drawLine(QPointF(x, rect.top() + ch / 2), QPointF(x, rect.top() + 4.5 * ch));
            p.drawLine(QPointF(x, rect.top() + 5.5 * ch), QPointF(x, rect.bottom() - ch / 2));
        }
    }
    // Discs come after the grid so that they cover the lines, and need the rectangle's corner
    // added to their positions.
    for (const PlacedDisc& placed : thumbnailDiscs(fen, rect.width(), rect.height()))
        placed.disc.paint(p, rect.topLeft() + placed.topLeft);
    p.restore();
}

// An area of 400 by 200 gives a board of 180 by 200 starting at x = 110. The result is empty when
// the inset uses up the area.
QRectF thumbnailBoardRect(const QRectF& area, qreal inset) {
    const QRectF room = area.adjusted(inset, inset, -inset, -inset);
    if (room.isEmpty()) return {};
    QSizeF shape(9, 10);
    shape.scale(room.size(), Qt::KeepAspectRatio);
    return {room.center().x() - shape.width() / 2, room.center().y() - shape.height() / 2, shape.width(), shape.height()};
}

BoardThumbnail::BoardThumbnail(const QString& fen, QWidget* parent) : QWidget(parent), fen_(fen) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Marks the height as depending on the width, matching heightForWidth: without margins, 180
    // wide asks for 200.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BoardThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Layouts may hand a wide strip; the board keeps its 9 × 10 shape, centred.
    const QRectF board = thumbnailBoardRect(QRectF(contentsRect()));
    if (!board.isEmpty()) paintBoardThumbnail(p, board, fen_);
}

}  // namespace pelvaro
