/*
 * Shows a strip with one tile per piece type and lets the user pick a piece by tapping or dragging
 * it. Painting, hit testing and selection all work with indexes into tiles(). A press records a
 * tile; enough movement turns it into a drag carrying the payload of encodePieceMime, and a
 * release on the same tile becomes a tap. The selection comes from the parent when Params supplies
 * one, else from local_. Image faces are prepared on a worker once the widget has a size.
 */
#include "board/piece_palette.h"

#include "board/board_style_settings.h"
#include "board/piece_views.h"
#include "board/soft_shapes.h"
#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "core/ahead_work.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelvaro {

// The enum value indexes the string, so PieceType must keep the order general, advisor, elephant,
// horse, chariot, cannon, soldier, unknown; reordering it would change the letters in drag
// payloads and image names.
QString pieceLetter(PieceType type) { return QString(QChar::fromLatin1("kabnrcpu"[int(type)])); }

// Ignores case and takes both spellings of elephant (b, e) and horse (n, h). An empty or longer
// string gives nullopt.
std::optional<PieceType> pieceTypeFromAnyLetter(const QString& letter) {
    const QString l = letter.toLower();
    if (l == "k") return PieceType::general;
    if (l == "a") return PieceType::advisor;
    if (l == "b" || l == "e") return PieceType::elephant;
    if (l == "n" || l == "h") return PieceType::horse;
    if (l == "r") return PieceType::chariot;
    if (l == "c") return PieceType::cannon;
    if (l == "p") return PieceType::soldier;
    if (l == "u") return PieceType::unknown;
    return std::nullopt;
}

// Type letter first, then the side: a black elephant is "bb", a red one "br". decodePieceMime
// depends on this order and on the length of two.
QByteArray encodePieceMime(const BoardPiece& piece) {
    return (pieceLetter(piece.type) + (piece.side == Side::red ? "r" : "b")).toLatin1();
}

// Rejects a payload of another length or with an unknown letter. The side letter must be lower
// case, while the type letter may be either case.
std::optional<BoardPiece> decodePieceMime(const QByteArray& data) {
    if (data.size() != 2) return std::nullopt;
    const auto type = pieceTypeFromAnyLetter(QString::fromLatin1(data.left(1)));
    if (!type || (data[1] != 'r' && data[1] != 'b')) return std::nullopt;
    return BoardPiece{*type, data[1] == 'r' ? Side::red : Side::black};
}

QList<BoardPiece> fullSideSet(Side side) {
    using T = PieceType;
    QList<BoardPiece> out;
    auto add = [&](T t, int n) {
        for (int i = 0; i < n; ++i) out.append(BoardPiece{t, side});
    };
    add(T::general, 1);
    add(T::advisor, 2);
    add(T::elephant, 2);
    add(T::horse, 2);
    add(T::chariot, 2);
    add(T::cannon, 2);
    add(T::soldier, 5);
    return out;
}

PiecePalette::PiecePalette(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (BoardStyleSettingsNotifier* style = boardStyleOf(this))
        connect(style, &BoardStyleSettingsNotifier::changed, this, [this] { update(); });
}

void PiecePalette::setParams(Params params) {
    params_ = std::move(params);
    // sizeHint depends on the pieces, size and axis, so the layout must be told as well as the
    // painting.
    updateGeometry();
    update();
}

QList<BoardPiece> PiecePalette::tiles() const {
    QList<BoardPiece> out;
    QList<PieceType> seen;
    for (const BoardPiece& p : params_.pieces) {
        if (seen.contains(p.type)) continue;
        seen.append(p.type);
        out.append(p);
    }
    return out;
}

// An explicit size counts only when positive; otherwise a piece takes 80% of the strip's size, so
// the default 64 gives 51.2.
double PiecePalette::pieceSize() const {
    return params_.pieceSize && *params_.pieceSize > 0 ? *params_.pieceSize : 0.8 * params_.size;
}

// Empty for a code-rendered set, which has no image files to scale; callers read an empty list as
// nothing to prepare.
QList<PieceFaceSpec> PiecePalette::tileFaces(const XiangqiPieceSetV3& set) const {
    QList<PieceFaceSpec> faces;
    if (set.codeRendered()) return faces;
    for (const BoardPiece& piece : tiles()) {
        PieceFaceSpec spec;
        spec.letter = pieceLetter(piece.type);
        spec.red = piece.side == Side::red;
        faces.append(spec);
    }
    return faces;
}

bool PiecePalette::facesReady() const {
    const XiangqiPieceSetV3& set = XiangqiPieceSetV3::byId(pieceArtOf(this).style.pieceSetId);
    const QList<PieceFaceSpec> faces = tileFaces(set);
    return faces.isEmpty() || imageFacesReady(set, faces, pieceSize(), devicePixelRatioF());
}

void PiecePalette::resizeEvent(QResizeEvent*) {
    // Told its size (a page laid out before it is shown): its pieces are
    // sized on a worker meanwhile, not in its first paint.
    const XiangqiPieceSetV3 set = XiangqiPieceSetV3::byId(pieceArtOf(this).style.pieceSetId);
    const QList<PieceFaceSpec> faces = tileFaces(set);
    const double size = pieceSize(), dpr = devicePixelRatioF();
    const QString key = set.id + QStringLiteral("@%1/%2").arg(size).arg(dpr);
    if (faces.isEmpty() || size <= 0 || key == preparing_ || imageFacesReady(set, faces, size, dpr)) return;
    preparing_ = key;
    // The job holds copies and no pointer to the palette, so the widget may be destroyed while it
    // runs.
    startAhead([set, faces, size, dpr] { prepareImageFaces(set, faces, size, dpr); });
}

int PiecePalette::selectedTile() const {
    const QList<BoardPiece> t = tiles();
    for (int i = 0; i < t.size(); ++i) {
        if (params_.selected) {
            if (t[i].type == params_.selected->type && t[i].side == params_.selected->side) return i;
        } else if (local_ && t[i] == *local_) {
            return i;
        }
    }
    return -1;
}

// With the default size 64 a tile is 51.2 + 12 = 63.2. Seven tiles take 442.4, so in a width of
// 600 the first starts at (600 - 442.4) / 2 = 78.8. In a strip too short for them the start stays
// at 8 and the last tiles run past the end.
QRectF PiecePalette::tileRect(int index) const {
    const double tile = pieceSize() + 2 * 2 + 2 * 4;  // piece, inner spacing, outer margin
    const int n = int(tiles().size());
    const bool horizontal = params_.axis == Axis::horizontal;
    const double along = horizontal ? width() : height();
    const double start = std::max(8.0, (along - n * tile) / 2);
    const double cross = ((horizontal ? height() : width()) - tile) / 2;
    return horizontal ? QRectF(start + index * tile, cross, tile, tile) : QRectF(cross, start + index * tile, tile, tile);
}

// Uses the same 12 units per tile as tileRect, and 16 for its minimum margin of 8 at both ends;
// change them together. Seven default tiles give ceil(458.4) = 459 by 64.
QSize PiecePalette::sizeHint() const {
    const double tile = pieceSize() + 12;
    const int n = int(tiles().size());
    const int along = int(std::ceil(n * tile + 16));
    const int cross = int(std::ceil(params_.size));
    return params_.axis == Axis::horizontal ? QSize(along, cross) : QSize(cross, along);
}

void PiecePalette::tapTile(int index) {
    const QList<BoardPiece> t = tiles();
    if (index < 0 || index >= t.size()) return;
    const bool isSelected = selectedTile() == index;
    // Without a parent selection the palette toggles its own and then reports it. With one, it
    // only reports what was asked for, and the mark moves once the parent calls setParams.
    if (!params_.selected) {
        if (isSelected) {
            local_.reset();
            if (params_.onSelect) params_.onSelect(std::nullopt);
        } else {
            local_ = t[index];
            if (params_.onSelect) params_.onSelect(t[index]);
        }
    } else if (params_.onSelect) {
        params_.onSelect(isSelected ? std::nullopt : std::optional<BoardPiece>(t[index]));
    }
    update();
}

void PiecePalette::paintEvent(QPaintEvent*) {
    const QList<BoardPiece> t = tiles();
    if (t.isEmpty()) return;  // an empty box of the palette's height
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath panelPath;
    const double radius = std::min(40.0, panel.height() / 2);
    panelPath.addRoundedRect(panel, radius, radius);
    p.fillPath(panelPath.translated(0, 3), withOpacity(Qt::black, 0.12));
    const Brightness brightness = AppColors::of(this).isDark() ? Brightness::dark : Brightness::light;
    const auto role = [brightness](ThemeToken token) { return themeToken(brightness, kAppVisualStyle, token); };
    p.setPen(QPen(withOpacity(role(ThemeToken::headerCardEdge), 0.45), 1.0));
    p.setBrush(role(ThemeToken::pieceTray));
    // The crimson mark would sink into the dark wood; gold reads on it.
    const QColor mark = brightness == Brightness::dark ? role(ThemeToken::sheetAccentInk) : role(ThemeToken::woodCrimson);
    p.drawPath(panelPath);
    const PieceArt art = pieceArtOf(this);
    const auto& set = XiangqiPieceSetV3::byId(art.style.pieceSetId);
    const int sel = selectedTile();
    for (int i = 0; i < t.size(); ++i) {
        const QRectF tile = tileRect(i).adjusted(4, 4, -4, -4);
        if (i == sel) {
            p.setPen(QPen(mark, 2));
            p.setBrush(withOpacity(mark, 0.16));
            p.drawRoundedRect(tile, 12, 12);
        }
        PieceFaceSpec spec;
        spec.letter = pieceLetter(t[i].type);
        spec.red = t[i].side == Side::red;
        spec.pieceSet = &set;
        // The opacity goes back to 1 after the face, so only the dragged tile looks faded.
        if (dragging_ && i == pressedTile_) p.setOpacity(0.5);
        drawSoftDisc(p, tile.center() + QPointF(0, 4), pieceSize() * 0.45, 4, withOpacity(Qt::black, 0.2));
        paintPieceFace(p, tile.center(), pieceSize(), spec, art);
        p.setOpacity(1);
    }
}

void PiecePalette::mousePressEvent(QMouseEvent* e) {
    pressedTile_ = -1;
    dragging_ = false;
    for (int i = 0; i < tiles().size(); ++i)
        if (tileRect(i).contains(e->position())) pressedTile_ = i;
    pressPos_ = e->position();
}

void PiecePalette::mouseMoveEvent(QMouseEvent* e) {
    if (pressedTile_ < 0 || dragging_) return;
    if ((e->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    update();
    const BoardPiece piece = tiles()[pressedTile_];
    auto* mime = new QMimeData;
    mime->setData(kPieceMimeType, encodePieceMime(piece));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag picture is 1.2 times the tile's piece, rounded up: 51.2 gives 61.44, so 62 pixels,
    // with the hot spot at 31 to keep the piece centred under the pointer.
    const int px = int(std::ceil(1.2 * pieceSize()));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        PieceFaceSpec spec;
        spec.letter = pieceLetter(piece.type);
        spec.red = piece.side == Side::red;
        const PieceArt art = pieceArtOf(this);
        spec.pieceSet = &XiangqiPieceSetV3::byId(art.style.pieceSetId);
        paintPieceFace(ip, QPointF(px / 2.0, px / 2.0), 1.2 * pieceSize(), spec, art);
    }
    drag->setPixmap(QPixmap::fromImage(img));
    drag->setHotSpot(QPoint(px / 2, px / 2));
    // exec returns only after the drop or cancel, so the drag state is cleared after it, and the
    // update restores the tile's full opacity.
    drag->exec(Qt::CopyAction);
    dragging_ = false;
    pressedTile_ = -1;
    update();
}

void PiecePalette::mouseReleaseEvent(QMouseEvent* e) {
    // A tap counts only when the release lands on the tile that was pressed; sliding off cancels
    // it.
    if (!dragging_ && pressedTile_ >= 0 && tileRect(pressedTile_).contains(e->position())) tapTile(pressedTile_);
    pressedTile_ = -1;
}

}  // namespace pelvaro

#include "moc_piece_palette.cpp"
