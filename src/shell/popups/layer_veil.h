#pragma once

#include <QPointer>
#include <QWidget>

namespace pelvaro {

// The veil under a layer that a page stacks over another of its own layers
// (a sheet over the page's result dialog): it covers the layer's parent just
// below the layer, dims what lies behind like a modal barrier, and takes the
// taps meant for what it covers. It goes when the layer goes.
class LayerVeil : public QWidget {
    Q_OBJECT
public:
    LayerVeil(QWidget* layer, qreal opacity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> layer_;
    qreal opacity_;
};

// Lays a veil under `layer` while `stacked` holds (black at the modal
// barrier's 54 % unless told), and keeps it right under the layer after the
// page restacks its layers; removes it otherwise.
void veilUnder(QWidget* layer, bool stacked, qreal opacity = 138 / 255.0);

}  // namespace pelvaro
