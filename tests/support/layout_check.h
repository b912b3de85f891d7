#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWidget;

namespace testsupport {

// One way a person sees a screen: theme, language and window size.
struct LayoutVariant {
    bool dark = false;
    QString language;  // "vi" or "en"
    QSize size;
    QString name() const;  // "vi_light_1280x720"
};

// Light and dark × Vietnamese and English × 1280×720 and 900×1600, the theme
// changing least often (applying a theme re-polishes every widget).
const QList<LayoutVariant>& layoutVariants();

struct LayoutFinding {
    // "fit", "overlap", "contrast", "language", "default-style", "not-resized", "window-grown",
    // "cut", "covered", "small-text", "internal", "quotes", "palette", "edge", "gap", "case", "button-weight", "coach-mark",
    // "navigation", "emoji", "band"
    QString kind;
    QString widget;  // "parentName>QLabel#name"
    QString detail;
};

// The colours of the theme drawn. An area of one colour of at least
// 24×24 px must lie within ΔE 3 (CIEDE2000) of a ramp: a gradient from one
// colour to the other (a flat colour is a ramp of one). A text must be drawn
// within ΔE 3 of one of the inks, or of one stepped in lightness until it
// reads on the ground under it (core's legibleOn).
struct LayoutPalette {
    QList<std::pair<QColor, QColor>> ramps;
    QList<QColor> inks;
    // A surface's colour: what it is drawn in, and on its grounds drawn
    // translucent (a card at 60 % over the page).
    void addSurface(const QColor& colour, const QList<QColor>& grounds);
    bool isEmpty() const { return ramps.isEmpty(); }
    // The theme's one filled primary, and the fills a button may take in its
    // place (a destructive red, the colour theme's own tones).
    QColor primary;
    QList<QColor> ownFills;
};

// The letter case of a button's text, for the rule that one dialog's buttons
// share one: capitals ("CANCEL"), title ("New Game", "Back to Home"),
// sentence ("Request new game"); `either` where one word or a name inside a
// sentence reads in both, `none` without words (icons, figures, "OK").
enum class LetterCase { none, capitals, title, sentence, either };
LetterCase letterCase(const QString& text);

// The CIEDE2000 colour difference of two opaque colours.
double colourDifference(const QColor& a, const QColor& b);

// What a picture of `root` (its own grab) shows wrong for a person reading
// it in `language`; with a palette, also each area and text in a colour off it.
QList<LayoutFinding> inspectLayout(QWidget* root, const QImage& image, const QString& language,
                                   const LayoutPalette* palette = nullptr);

// The windows a screen has open over it (menus, tooltips, its own top-level
// dialogs), each read like the screen.
QList<LayoutFinding> inspectOpenWindows(QWidget* screen, const QString& language,
                                        const LayoutPalette* palette = nullptr);

// The window's direct children that fill it now (its pages), to be judged by
// pagesLeftBehind once the window has another size.
QList<QPointer<QWidget>> windowPages(QWidget* window);

// Each of `pages` that no longer fills `window` ("not-resized"): sized once
// instead of laid out, it keeps its old shape beside a blank rest, and the
// screen is judged in a shape the app never shows. Dialogs and cards smaller
// than the window on purpose were never pages.
QList<LayoutFinding> pagesLeftBehind(QWidget* window, const QList<QPointer<QWidget>>& pages);

// "window-grown" when `window` is not the size it was given: a screen whose
// minimum size is larger makes the window grow past it (and past a screen
// of that size), and shows the player another layout than the one checked.
QList<LayoutFinding> windowGrown(QWidget* window, const QSize& asked);

// True when PELVARO_LAYOUT_CHECK is set: screens are then checked in every variant.
bool layoutCheckAsked();

// The screen's name without its variant words: "home_vi_900x1600_dark.png" -> "home".
QString layoutScreenName(const QString& pictureName);

// Puts the screen into a variant; nullptr puts back what it had before.
using ApplyLayoutVariant = std::function<void(const LayoutVariant*)>;
// The palette of the theme the screen is drawn in now (after the variant's apply).
using LayoutPaletteNow = std::function<LayoutPalette()>;

// How long a screen may take to stop changing before its check fails:
// `budgetMs` of the check's own waiting, so rounds a loaded machine makes late
// do not use it up, and at most `capMs` on the clock.
struct LayoutSettleBounds {
    int budgetMs = 2500;
    int capMs = 30000;
};

struct ScreenCheckReport {
    bool checked = false;  // false: another look, or a screen this process checked before
    bool written = true;   // false: a picture could not be written
    int unlisted = 0;      // findings not in tests/layout_exceptions.txt
    QStringList unsettled;  // "<variant>: <why>", one per variant grabbed while still changing
    QStringList stateLost;  // the variants grabbed after the state the picture names had passed
};

// What a picture of a passing state names (a popup open, a task running, a
// page scrolled to its end), asked once each variant has settled: false
// means that variant's grab shows another moment.
using LayoutHeldState = std::function<bool()>;

// Shows the screen in every variant through `apply`, grabs it once in each
// when it has stopped changing (written as <screen>__<variant>.png when
// PELVARO_SCREENSHOT_DIR is set) and prints each finding with the screen,
// variant and widget, and each variant that would not settle within `bounds`.
// A screen already checked in this process is not checked again; pictures of
// the looks the app does not show (royal, jade) are not checked.
// With `holds`, a variant grabbed after that state passed is a finding.
ScreenCheckReport inspectScreenVariants(QWidget* screen, const QString& pictureName, const ApplyLayoutVariant& apply,
                                        const LayoutSettleBounds& bounds = {}, const LayoutPaletteNow& palette = {},
                                        const LayoutHeldState& holds = {});

// inspectScreenVariants for a screenshot suite: findings and screens that
// would not settle are printed for tools/run-layout-check.sh to judge, and
// do not fail the running function, whose later screens must still be
// checked. False only when a picture could not be written.
bool checkScreenVariants(QWidget* screen, const QString& pictureName, const ApplyLayoutVariant& apply,
                         const LayoutPaletteNow& palette = {}, const LayoutHeldState& holds = {});

}  // namespace testsupport
