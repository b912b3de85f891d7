#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QPainter;
class QWidget;

namespace pelvaro {

class ProviderContainer;

// A page built without a parent, as the router builds it, takes the window's
// size at once, so it can be laid out ahead (below) while it is built; false
// when it keeps its own (it has a parent, or the window size is not known).
bool takeWindowSize(QWidget* page, ProviderContainer& container);

// Runs the layouts of `root` and of every descendant not hidden, outside in,
// at the sizes they have now, and sends each the resize its show would. A
// hidden widget's layout and resize wait for its first show, so a page that
// knows its size before it is shown calls this (and its parts' own
// `prepare…`), and their art is made before the first paint.
void layOutAhead(QWidget* root);
// Both, for a page built without a parent while the window's size is known,
// called at the end of its constructor: its board's skin and pieces, and the
// art its parts start when told their size, are made on the workers, and
// waited for here (see AheadScope), so its first paint only copies them.
// Without a container, the one the page is shown in (see containerOf).
void layOutForWindow(QWidget* page, ProviderContainer& container);
void layOutForWindow(QWidget* page);
// Loads these fonts on the calling (painting) thread now. A font's first use
// searches the font database and opens its face, milliseconds a font, which
// a view painted at once would spend in its first frame; the loaded fonts
// are kept per thread, so a worker cannot do this for the painting thread.
// `sample` is shaped in each: the script of the text they will draw (an icon
// font's own glyph, else a digit, which no face lacks).
void loadFonts(std::initializer_list<QFont> fonts, const QString& sample = QStringLiteral("0"));

// A widget's picture that depends only on what its key names (size, look,
// contents): made on the work pool as soon as the widget knows its size, so
// the first paint only copies it, and kept in the shared art cache, so the
// same widget made anew (a page visited again) paints it at once. `make`
// runs on any thread: it captures values, never the widget.
class PreparedArt {
public:
    using Maker = std::function<QImage()>;

    PreparedArt();
    ~PreparedArt();
    PreparedArt(const PreparedArt&) = delete;
    PreparedArt& operator=(const PreparedArt&) = delete;

    // Starts making the picture of `key` unless it is cached or already on its way.
    void prepare(const QString& key, Maker make);
    // The picture of `key`: the cached one, the one on its way (made here if
    // its job has not begun), else made here now.
    QImage take(const QString& key, const Maker& make);
    // Whether `key` is cached or on its way: nothing to start for it.
    bool covers(const QString& key) const;

private:
    struct Job;
    std::shared_ptr<Job> job_;
};

// Paints a widget's whole look from the shared art cache: `paint` draws it,
// as the widget's own paint would, into a transparent picture of the widget's
// size and pixel ratio the first time `key` is seen; later paints, and the
// same widget made anew (a page visited again), only copy it. The key names
// everything the look depends on but the size and ratio, which are added.
// `paint` runs at once, on this thread, so it may read the widget.
void paintKeptLook(QPainter& painter, PreparedArt& art, const QWidget* widget, const QString& key,
                   const std::function<void(QPainter&)>& paint);
// The picture paintKeptLook copies, made now when it is not kept. A widget
// calls it as it is shown (its page is still being put in place, inside the
// navigation), so its first frame only copies the picture.
QImage keptLook(PreparedArt& art, const QWidget* widget, const QString& key, const std::function<void(QPainter&)>& paint);

}  // namespace pelvaro
