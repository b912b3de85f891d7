#pragma once

#include "core/provider_container.h"
#include "core/visual_style.h"

#include <QEasingCurve>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace pelvaro {

// How fast modal layers animate and loading time limits run out, as factors
// of real time; tests override the entry to make seconds pass in milliseconds.
struct PopupTiming {
    double animationScale = 1;
    double timeLimitScale = 1;
    bool operator==(const PopupTiming&) const = default;
};
inline const StateProvider<PopupTiming> popupTimingProvider{"popupTimingProvider", [](Ref&) { return PopupTiming(); }};
// The timing of the container owning `context` (see containerOf); real time without one.
PopupTiming popupTimingOf(const QObject* context);

// The shade a modal layer lays over the page behind, black at `opacity`.
QColor modalBarrier(qreal opacity = 138 / 255.0);

// A modal layer over a window: a barrier that dims what lies below and one
// content widget that enters and leaves with an animation. A barrier tap (or
// Escape) closes it with no result when it is dismissible.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    enum class Transition {
        fadeScale,  // fade in while scaling 0.96 -> 1 about the centre (centred popups)
        sheet,      // slide up from the bottom edge (bottom sheets)
        slideUp,    // fade and slide one page height, ease-out / ease-in cubic
        fade,       // fade only (loading dialog)
        popScale,   // scale from 0 with an overshoot (0.175, 0.885, 0.32, 1.275), fading in (0, 0, 0.58, 1)
    };
    enum class Placement { center, bottom };

    struct Options {
        QColor barrier = modalBarrier();
        bool dismissible = true;
        // Escape closes with no result; unset: only when dismissible.
        std::optional<bool> escapeCloses;
        int durationMs = 200;
        int reverseDurationMs = -1;  // -1: same as durationMs
        Transition transition = Transition::fadeScale;
        Placement placement = Placement::center;
        bool dragToDismiss = false;  // bottom sheets: a downward drag closes
        bool fullWidth = false;      // the content takes the whole width
        QString label;               // "popup", "slide_up", ...
        QVector<BoxShadowSpec> shadows;  // drawn behind the content
        qreal shadowRadius = 0;
        // The surface the layer opens over (a sheet, a card). A centred layer
        // stands on it rather than on the window, so it does not land on the
        // surface's title. Unset: the content of the layer the host lies in.
        QPointer<QWidget> over;
        // The layer takes the place of `over` (a form opened from a card): the
        // surface steps out while the layer is open, keeping its room, so it
        // does not peek out around a narrower layer; the layer stands where the
        // surface's top was, centred across.
        bool replacesOver = false;
        // A centred layer whose content grows as rows arrive (a search): its
        // top stands where content this tall would stand, so new rows move only
        // its foot and nothing jumps under the pointer. Unset: centred.
        std::function<int()> tallest;
        // The surface a centred layer was opened from (a panel whose control
        // opened it): the content stands beside it where a side has room,
        // below, above, after or before it, so the panel stays in sight;
        // centred when no side has room.
        QPointer<QWidget> clearOf;
    };

    // The layer covers host's window; it owns content.
    ModalLayer(QWidget* host, QWidget* content, Options options);
    ~ModalLayer() override;

    QWidget* content() const { return content_; }
    const Options& options() const { return options_; }
    bool isClosing() const { return closing_; }

    void open();
    // Animates out, then emits closed(result) and deletes itself. An invalid
    // result means dismissed without a choice.
    void close(const QVariant& result = {});
    // Moves the content down (a sheet being dragged).
    void setContentOffset(qreal offset);
    // The content's rectangle when fully shown.
    QRect contentRect() const;
    // Places the content again: the window's snack bars came or went.
    void refit();

signals:
    void closed(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutContent();
    // Where the content may lie: the layer, less the snack bars at its foot.
    QRect freeArea() const;
    void animateTo(qreal target, std::function<void()> done);
    void setProgress(qreal value);
    // Puts back the surface the layer replaced.
    void restoreOver();

    QPointer<QWidget> host_;
    QWidget* content_;
    Options options_;
    QVariantAnimation* animation_ = nullptr;
    qreal progress_ = 0;
    QPixmap snapshot_;
    bool closing_ = false;
    bool overStepped_ = false;
    bool dragging_ = false;
    QPointF dragStart_;
    qreal dragOffset_ = 0;
    qint64 dragLastMs_ = 0;
    qreal dragLastY_ = 0;
    qreal dragVelocity_ = 0;
};

}  // namespace pelvaro
