/*
 * Keeps one veil per layer: veilUnder looks it up through the layer's "layerVeil" property, makes
 * or drops it, and restacks it. The veil is the layer's sibling, so it follows their shared
 * parent's size through an event filter.
 */
#include "shell/popups/layer_veil.h"

#include "shell/popups/modal_layer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pelvaro {

namespace {
LayerVeil* veilOf(QWidget* layer) { return qobject_cast<LayerVeil*>(layer->property("layerVeil").value<QObject*>()); }
}  // namespace

LayerVeil::LayerVeil(QWidget* layer, qreal opacity)
    : QWidget(layer->parentWidget()), layer_(layer), opacity_(opacity) {
    setObjectName(QStringLiteral("layerVeil"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Like any modal barrier: what lies behind is not to be read.
    setProperty("dimsBehind", true);
    layer->setProperty("layerVeil", QVariant::fromValue<QObject*>(this));
    if (QWidget* parent = parentWidget()) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // As a sibling the veil would outlive the layer, hence this tie.
    connect(layer, &QObject::destroyed, this, &QObject::deleteLater);
}

bool LayerVeil::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void LayerVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), modalBarrier(opacity_));
}

void LayerVeil::mousePressEvent(QMouseEvent* event) { event->accept(); }

void veilUnder(QWidget* layer, bool stacked, qreal opacity) {
    if (!layer || !layer->parentWidget()) return;
    LayerVeil* veil = veilOf(layer);
    if (!stacked) {
        if (veil) {
            // Cleared before the deferred delete, so a stacked call that comes first builds a
            // fresh veil instead of showing the one about to go.
            layer->setProperty("layerVeil", QVariant());
            veil->hide();
            veil->deleteLater();
        }
        return;
    }
    // A veil already there keeps the opacity it was made with.
    if (!veil) veil = new LayerVeil(layer, opacity);
    veil->show();
    veil->stackUnder(layer);
}

}  // namespace pelvaro

#include "moc_layer_veil.cpp"
