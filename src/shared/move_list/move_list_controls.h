#pragma once

// The small controls of the move list's header and its popups: the replay
// icon button, the autoplay speed pill with its popup card, and the overlay
// that holds a popup over the window.

#include "core/provider_container.h"
#include "core/visual_style.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace pelvaro {

// The move list's clocks as a factor of real time (autoplay, the rebuilds
// after a frame); tests shrink seconds to milliseconds.
struct MoveListTiming {
    double timeScale = 1;
    bool operator==(const MoveListTiming&) const = default;
};
inline const StateProvider<MoveListTiming> moveListTimingProvider{"moveListTimingProvider",
                                                                  [](Ref&) { return MoveListTiming(); }};
MoveListTiming moveListTimingOf(const QObject* context);
// A logical period in real milliseconds (at least 1).
int scaledPeriodMs(const QObject* context, int logicalMs);

// The visual style the move list and the analysis panels of a view are drawn
// in: its container's, except that the classic parchment turns to the royal
// walnut in the dark theme, so the panels are never light on a dark page.
AppVisualStyle moveListStyleOf(const QObject* view);
// The move list's colours in that style; the walnut of the dark theme marks
// Red's moves with the theme's bright red and Black's with the sheets' ink.
struct MoveListColors;
MoveListColors moveListColorsOf(const QObject* view);
// The accent of the move list and its controls (selection, borders, tint).
QColor moveListAccent(AppVisualStyle style);
// The accent as the ink of a text on the list's light panel (3:1 at least).
QColor moveListAccentText(AppVisualStyle style);
// Text and glyphs drawn on a fill of that accent.
QColor moveListOnAccent(AppVisualStyle style);

// A popup over the whole window: a transparent barrier that closes it when
// tapped outside the card, and the card at a position of the window.
class PopupOverlay : public QWidget {
    Q_OBJECT
public:
    // Takes the card; the overlay lies over `context`'s window.
    PopupOverlay(QWidget* context, QWidget* card);
    QWidget* card() const { return card_; }
    void placeCard(QPoint topLeft);
    // Places the card where `where` says, and again when the window changes
    // size, so it stays by what opened it.
    void placeCard(std::function<QPoint()> where);
    // Removes the overlay (and the card) now.
    void dismiss();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* card_;
    std::function<QPoint()> where_;
    bool done_ = false;
};

// The square navigation button of the move list; disabled without an action.
class ReplayIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ReplayIconButton(uint icon, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    uint glyph() const { return icon_; }
    void setGlyph(uint icon);
    // Drawn filled in the accent (the play button while playing).
    void setActive(bool active);
    bool isActive() const { return active_; }
    // A circle instead of the rounded square (the play button).
    void setRound(bool round);
    QSize sizeHint() const override;
    // Loads its glyph's font at the size it has, before it is first shown.
    void prepareFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QFont glyphFont() const;
    uint icon_;
    bool active_ = false;
    bool round_ = false;
    std::function<void()> onPressed_;
};

// The card the speed pill opens: the interval and a vertical slider.
class AutoplaySpeedPopup : public QWidget {
    Q_OBJECT
public:
    AutoplaySpeedPopup(double seconds, std::function<void(double)> onChanged, QWidget* parent = nullptr);
    void setSeconds(double seconds);
    QString valueText() const;
    QSlider* slider() const { return slider_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double seconds_;
    std::function<void(double)> onChanged_;
    QLabel* value_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* icon_ = nullptr;
};

// The speed pill of the strip header; a tap opens the popup 8 above it.
class AutoplaySpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    AutoplaySpeedButton(double seconds, std::function<void(double)> onChange, QWidget* parent = nullptr);
    ~AutoplaySpeedButton() override;
    // The panel's rebuild with another value; an open popup follows after the frame.
    void setValue(double seconds);
    double value() const { return shown_; }
    void togglePopup();
    void closePopup();
    AutoplaySpeedPopup* popup() const;
    PopupOverlay* overlay() const { return overlay_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePopup();
    double shown_ = 2.0;
    std::function<void(double)> onChange_;
    QPointer<PopupOverlay> overlay_;
};

}  // namespace pelvaro
