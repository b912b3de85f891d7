#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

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
    QString kind;    // "fit", "overlap", "contrast", "language", "default-style", "not-resized"
    QString widget;  // "parentName>QLabel#name"
    QString detail;
};

// What a picture of `root` (its own grab) shows wrong for a person reading
// it in `language`.
QList<LayoutFinding> inspectLayout(QWidget* root, const QImage& image, const QString& language);

// The window's direct children that fill it now (its pages), to be judged by
// pagesLeftBehind once the window has another size.
QList<QPointer<QWidget>> windowPages(QWidget* window);

// Each of `pages` that no longer fills `window` ("not-resized"): sized once
// instead of laid out, it keeps its old shape beside a blank rest, and the
// screen is judged in a shape the app never shows. Dialogs and cards smaller
// than the window on purpose were never pages.
QList<LayoutFinding> pagesLeftBehind(QWidget* window, const QList<QPointer<QWidget>>& pages);

// True when PELVARO_LAYOUT_CHECK is set: screens are then checked in every variant.
bool layoutCheckAsked();

// The screen's name without its variant words: "home_vi_900x1600_dark.png" -> "home".
QString layoutScreenName(const QString& pictureName);

// Puts the screen into a variant; nullptr puts back what it had before.
using ApplyLayoutVariant = std::function<void(const LayoutVariant*)>;

// Shows the screen in every variant through `apply`, grabs it once in each
// (written as <screen>__<variant>.png when PELVARO_SCREENSHOT_DIR is set),
// prints each finding with the screen, variant and widget, and fails the
// running test function when one is not listed in tests/layout_exceptions.txt.
// False only when a picture could not be written. A screen already checked in
// this process is not checked again; pictures of the looks the app does not
// show (royal, jade) are not checked.
bool checkScreenVariants(QWidget* screen, const QString& pictureName, const ApplyLayoutVariant& apply);

}  // namespace testsupport
