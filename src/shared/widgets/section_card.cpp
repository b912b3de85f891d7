/*
 * Wraps one child in a painted card. The layout margins, cardRect and the shadow share one
 * geometry: the strip of sr(16) below the card belongs to the widget but not to the card. An event
 * filter on the child renews its rounded mask at each resize, since a mask does not follow the
 * size by itself.
 */
#include "shared/widgets/section_card.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "shared/widgets/widget_support.h"

#include "core/scaling.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pelvaro {

namespace {
constexpr qreal kRadius = 14;
}

SectionCard::SectionCard(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("sectionCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The bottom margin is the inner 12 plus the 16 that cardRect leaves free below the card;
    // change both together.
    layout->setContentsMargins(int(sr(16)), int(sr(12)), int(sr(16)), int(sr(12) + sr(16)));
    if (child_) {
        layout->addWidget(child_);
        child_->installEventFilter(this);
    }
}

bool SectionCard::eventFilter(QObject* watched, QEvent* event) {
    // Content that fills its box (a picture, a tinted panel) ends in the card's
    // rounded corners rather than square ones.
    if (watched == child_ && event->type() == QEvent::Resize) {
        QPainterPath path;
        path.addRoundedRect(QRectF(child_->rect()), sr(kRadius) * 0.7, sr(kRadius) * 0.7);
        child_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    return QWidget::eventFilter(watched, event);
}

QRectF SectionCard::cardRect() const { return QRectF(rect()).adjusted(sr(2), 0, -sr(2), -sr(16)); }

void SectionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    QPainterPath path;
    path.addRoundedRect(card, sr(kRadius), sr(kRadius));
    // Builds a soft shadow from four strokes, widest first, at widths of sr(2) times 4, 3, 2 and
    // 1. Each has an alpha of 11 (46 / 4 in whole numbers), and they overlap near the edge, so it
    // is darkest there and fades outwards.
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(fixedRole(ThemeToken::shadow, (46 / 4) / 255.), sr(2) * i));
        p.drawPath(path.translated(0, sr(2)));
    }
    // Filled after the shadow, to cover the part of its strokes that falls inside the card.
    p.fillPath(path, parchmentGradient(card));
    QColor border = fixedRole(ThemeToken::panelEdgeBrown);
    border.setAlphaF(0.62);
    p.setPen(QPen(border, std::max<qreal>(1, sr(1))));
    p.drawPath(path);
}

}  // namespace pelvaro

#include "moc_section_card.cpp"
