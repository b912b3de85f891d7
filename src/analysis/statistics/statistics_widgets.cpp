#include "analysis/statistics/statistics_widgets.h"

#include "core/container_scope.h"
#include "shared/widgets/widget_support.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

StatisticsTiming statisticsTimingOf(const QObject* context) {
    ProviderContainer* c = containerOf(context);
    return c ? c->read(statisticsTimingProvider) : StatisticsTiming{};
}

QEasingCurve easeOutCubicCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    return c;
}

QEasingCurve easeInOutCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1, 1));
    return c;
}

StatsSpinner::StatsSpinner(QColor colour, int size, QWidget* parent) : QWidget(parent), colour_(colour) {
    setObjectName(QStringLiteral("statsSpinner"));
    setFixedSize(size, size);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
    timer->start(33);
}

void StatsSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = std::max(2.5, width() / 11.0);
    p.setPen(QPen(colour_, w, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(rect()).adjusted(w, w, -w, -w), -angle_ * 16, 270 * 16);
}

QLabel* statsLabel(const QString& text, qreal pixelSize, int weight, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(kitTextFont(pixelSize, weight));
    setLabelColour(l, colour);
    return l;
}

void setLabelColour(QLabel* label, const QColor& colour) {
    // A style sheet, not the palette: the app's sheet would override a palette colour.
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:transparent;}").arg(colour.name(QColor::HexArgb)));
}

QLabel* statsIcon(uint codePoint, qreal pixelSize, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(kitIconGlyph(codePoint), parent);
    l->setFont(kitIconFont(pixelSize));
    l->setAlignment(Qt::AlignCenter);
    setLabelColour(l, colour);
    return l;
}

StatCardSurface::StatCardSurface(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("statCardSurface"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(18, 16, 18, 18);
    box->addWidget(child);
}

void StatCardSurface::paintEvent(QPaintEvent*) {
    const AppColors colors = AppColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(3, 2, -3, -6);
    p.setPen(Qt::NoPen);
    const int shadow = colors.isDark() ? 90 : 26;
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, shadow / (i + 1)));
        p.drawRoundedRect(r.translated(0, i + 1).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), 18, 18);
    }
    p.setBrush(colors.cardBackground());
    p.setPen(QPen(withOpacity(colors.border(), colors.isDark() ? 0.9 : 0.8), 1));
    p.drawRoundedRect(r, 18, 18);
}

}  // namespace pelvaro
