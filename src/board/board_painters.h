#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pelvaro {

// A column/row pair in display coordinates.
struct DisplayCell {
    int col = 0;
    int row = 0;
    friend bool operator==(const DisplayCell&, const DisplayCell&) = default;
};
inline size_t qHash(const DisplayCell& c, size_t seed = 0) { return ::qHash(c.col * 16 + c.row, seed); }

inline constexpr QRgb kLastMoveBlue = 0xFF5B8DEF;
inline constexpr QRgb kCheckRed = 0xFFE53935;
inline constexpr QRgb kTargetGreen = 0xFF2EAD72;
inline constexpr QRgb kTargetRose = 0xFFD44A5E;
inline constexpr QRgb kSelectYellow = 0xFFFFD166;
inline constexpr QRgb kImpactGold = 0xFFFFC857;
inline constexpr QRgb kArrowGreen = 0xFF4CAF50;
inline constexpr QRgb kArrowRed = 0xFFE53935;

// The painted grid of the wood frame and of the fallback board.
struct XiangqiGridPainter {
    std::optional<QColor> lineColor;  // absent: #3E2723 at 0.8
    QPainter::CompositionMode blendMode = QPainter::CompositionMode_SourceOver;
    bool flipped = false;

    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const XiangqiGridPainter& old) const;

    // Second river text; a deployment setting.
    static QString webAddress();
};

struct LastMoveHighlightPainter {
    DisplayCell from, to;
    double progress = 1;
    bool inCheck = false;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const LastMoveHighlightPainter& old) const;
};

struct LegalMoveTargetsPainter {
    QList<DisplayCell> targets;
    QSet<DisplayCell> captures;
    double progress = 0;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const LegalMoveTargetsPainter& old) const;
};

struct CheckWarningPainter {
    std::optional<int> col, row;
    double progress = 0;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const CheckWarningPainter& old) const;
};

struct SelectedSquarePainter {
    int col = 0, row = 0;
    double progress = 0;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const SelectedSquarePainter& old) const;
};

struct DropTargetPainter {
    int col = 0, row = 0;
    double progress = 0;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const DropTargetPainter& old) const;
};

struct CaptureImpactPainter {
    int col = 0, row = 0;
    double progress = 0;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const CaptureImpactPainter& old) const;
    // Squash amount shared with the piece standing on the square.
    static double squash(double progress);
};

struct DisplayArrow {
    int fromCol = 0, fromRow = 0, toCol = 0, toRow = 0;
    QRgb color = kArrowGreen;
};

struct MoveArrowsPainter {
    // Shared so that the repaint test can compare by identity.
    std::shared_ptr<const std::vector<DisplayArrow>> arrows;
    double progress = 1;
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const MoveArrowsPainter& old) const;

    // Geometry of one arrow at a progress, for tests and hit areas.
    struct Shape {
        bool visible = false;
        QPointF start, shaftEnd, tip, headLeft, headRight;
    };
    static Shape shapeOf(const DisplayArrow& arrow, double progress, QSizeF size);
    static double ownProgress(QRgb color, double progress);
};

}  // namespace pelvaro
