#pragma once

// Small shared helpers of the UI kit: display-size image decoding with a
// cache, icon glyphs and text fonts.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QSize>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QObject;
class QWidget;

class QMouseEvent;

class QAbstractScrollArea;

namespace pelvaro {

class ProviderContainer;
enum class ThemeToken;

// A role's colour in the theme and visual style `context` is drawn in (its
// container's); `opacity` (0..1) replaces the role's own when given.
QColor roleColour(const QObject* context, ThemeToken role, qreal opacity = -1);
// A widget's text and glyph colour, worked out from roles by the caller (a
// screen that rebuilds on a theme change); setInk where one role is enough.
void setTextColour(QWidget* widget, const QColor& colour);

// Decodes an image (path relative to the assets directory, or absolute) so it
// covers `box` (a height of 0 means "by width only"), never above the file's own
// size; cached by path and size. A null image when it cannot be read.
QImage decodedImage(const QString& path, const QSize& box);
// The pictures of these files, once decoded, stay whatever other screens
// decode since (within the cache's budget, which they take a share of): for a
// screen shown between all the others, whose return must not decode again.
void keepDecodedImages(const QStringList& paths);
// These files are drawn whole and unclipped (a page's backdrop): an opaque
// picture of them stays opaque in memory, so a paint copies its pixels
// instead of blending each one.
void decodeOpaque(const QStringList& paths);
// The same decode without the cache: safe on any thread.
QImage decodeImageFile(const QString& path, const QSize& box);
// The cache alone: its image for `box`, or null (no decode); and an image
// decoded elsewhere (decodeImageFile on a worker) put in it. UI thread only.
QImage cachedDecodedImage(const QString& path, const QSize& box);
void storeDecodedImage(const QString& path, const QSize& box, const QImage& image);
// decodedImage for a painter that may be asked many sizes in a row (a window
// edge dragged): a size not cached shows the file's last picture, stretched by
// the painter, while the one for the size is decoded on a worker and `context`
// repainted when it comes. The first picture of a file, and any asked
// without a `context`, is decoded at once.
QImage fittedImage(const QString& path, const QSize& box, QWidget* context, bool* standIn = nullptr);
// How many decodes ran on the painting thread (for tests).
int decodesOnThePaintingThread();

// The glyph text and font for a Material icon code point.
QString kitIconGlyph(uint materialCodePoint);
QFont kitIconFont(qreal pixelSize);
// A glyph of the kit's icon font in one colour, as a button's icon of `size` px.
QIcon kitGlyphIcon(uint materialCodePoint, const QColor& colour, int size, qreal ratio = 2);
// The app's text font at a pixel size and weight (QFont::Weight values).
QFont kitTextFont(qreal pixelSize, int weight = QFont::Normal);

// The CSS of rich text whose lines stand `factor` times the font's size apart, as a design gives line
// heights: Qt's percentage is of the face's own line height (~1.36 em here), so "160%" drew ~2.2 em.
// Never tighter than the face's own lines.
QString richTextLineHeight(const QFont& font, qreal factor);

// A thin gold scroll bar without arrows instead of the platform's on a
// scroll area or list (its style sheet is extended, not replaced).
void useThinScrollBars(QWidget* scrollArea);

// The thin gold bar of `area` drawn `gap` px beside its right edge, in the
// margin of `host` (an ancestor), instead of inside it: the content takes the
// area's whole width, so it ends where the rows above the area end. The bar
// follows the area's range, position and visibility; it is returned.
QWidget* keepScrollBarBeside(QAbstractScrollArea* area, QWidget* host, int gap = 2);

// Check boxes, switches, radio buttons and sliders under `root` in the gold
// of the app's dark wood sheets: accent `accent`, tracks and rings from `ink`.
// Without an accent, the gold and the dark ink on it.
void useSheetControlColors(QWidget* root, const QColor& ink, const QColor& accent = QColor(),
                           const QColor& onAccent = QColor());

// A style sheet for the drop-downs (QComboBox) in a themed screen: the field,
// its arrow (a chevron, light or dark after the text) and the open list.
QString comboBoxSheet(const QColor& text, const QColor& field, const QColor& border, const QColor& accent);

// The parchment of the cards: light at the top of `r`, warmer at its foot.
QLinearGradient parchmentGradient(const QRectF& r);
// The header cards and pills: the cream parchment in the light theme, the
// sheets' wood in the dark one (a cream tile there reads as a hole).
QLinearGradient headerCardGradient(const QRectF& r, bool dark);

// A left-button release inside the widget: what a tap on a drawn control is.
bool isTapInside(const QWidget* widget, const QMouseEvent* event);

// Text style sizes of the theme (medium title, body, label).
inline constexpr qreal kTitleMediumSize = 16;
inline constexpr qreal kBodyMediumSize = 14;
inline constexpr qreal kLabelMediumSize = 12;

// The device pixel ratio a widget paints at (1 before it is shown).
qreal devicePixelRatioOf(const QWidget* widget);
// The width of the screen the widget is on (or the primary screen).
qreal screenWidthOf(const QWidget* widget);

// Runs `apply` now and again whenever the theme (brightness, colour, visual
// style), the app's text table or the window's scaling changes, for as long
// as `widget` lives. The
// container is looked up when the widget is first shown, so a widget built
// before it has a parent (a dialog handed to a modal layer) follows the
// window it ends up in.
void followLookAndLanguage(QWidget* widget, std::function<void()> apply);
// The same for a page that knows its container from the start.
void followLookAndLanguage(QWidget* widget, ProviderContainer& container, std::function<void()> apply);
// Runs `apply` again, for as long as `widget` lives, on every change of the
// theme, the visual style or the text table of `container` (at once) and of
// the window's scaling (once per turn of the event loop; a hidden widget's
// when it is next shown, so pages out of sight cost nothing while a window
// edge is dragged).
void listenToLook(QWidget* widget, ProviderContainer& container, std::function<void()> apply);
// The widget's font from `font` now and again whenever the scaling (or the
// look) changes: a size in design units set once keeps the first window's.
void keepFont(QWidget* widget, std::function<QFont()> font);
// Keeps a widget laid over its whole parent (a view over the window, outside
// its layout) as the parent changes size.
void fillParent(QWidget* widget);
// Removes a widget's layout and every child widget, so it can be built again.
void clearWidget(QWidget* widget);
// Runs `build` once `widget` has a parent (at once if it has one) or is first
// polished, whichever comes first. Rows made in a page before the router puts
// it in the window are styled twice: alone, and again under the window's style
// sheet, which for a full list costs tens of milliseconds.
void whenPlaced(QWidget* widget, std::function<void()> build);
// A line edit's clear button (object name "clearButton") drawn as a thin
// cross in the ink its screen gives (Qt's own is a grey disc, a white star on
// a dark field); it shows while there is text. The screen sets the ink again
// on a theme switch.
QAction* addClearButton(QLineEdit* edit);
// A search field's magnifier at its start: the icon font's glyph in the field's
// hint ink (its text colour at half), the text kept clear of it.
void addSearchGlyph(QLineEdit* edit);
// The magnifier in the ink a field on a sheet of its own look needs; an invalid
// colour returns it to the field's hint ink. Set again on a theme switch.
void setSearchGlyphInk(QLineEdit* edit, const QColor& ink);
void setClearButtonInk(QAction* clear, const QColor& ink);

}  // namespace pelvaro
