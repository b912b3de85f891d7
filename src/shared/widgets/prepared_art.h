#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace pelvaro {

// Runs the layouts of `root` and of every descendant not hidden, outside in,
// at the sizes they have now. A hidden widget's layout waits for its first
// show, so a page that knows its size before it is shown calls this and then
// its parts' own `prepare…`, and their art is made before the first paint.
void layOutAhead(QWidget* root);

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

}  // namespace pelvaro
