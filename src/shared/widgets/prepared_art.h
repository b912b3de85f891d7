#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace pelvaro {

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

}  // namespace pelvaro
