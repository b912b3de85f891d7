/*
 * Supplies the labels, icons, easing curves, spinner and card background the statistics pages are
 * built from. The involved part is painting a card: the surface passes its drawing code, with a
 * key made of its colours, to a painter that renders a small sample once, keeps it in a
 * process-wide cache and stretches it to the card's size. The other helpers mostly settle fonts
 * and colours through the shared kit.
 */
#include "analysis/statistics/statistics_widgets.h"

#include "core/app_colors.h"
#include "core/container_scope.h"
#include "core/theme_tokens.h"
#include "shell/popups/sheet_look.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"

#include <QHash>
#include <QPainter>
#include <QImage>
#include <QPixmap>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

// Returned by value, so a caller keeps the durations it got even if the provider changes later.
// With no container found, the struct's defaults apply.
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

StatsSpinner::StatsSpinner(QColor colour, int size, QWidget* parent) : ProgressRing(size, colour, parent) {
    setObjectName(QStringLiteral("statsSpinner"));
}

QLabel* statsLabel(const QString& text, qreal pixelSize, int weight, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(kitTextFont(pixelSize, weight));
    setLabelColour(l, colour);
    return l;
}

void setLabelColour(QLabel* label, const QColor& colour) { setTextColour(label, colour); }

QLabel* statsIcon(uint codePoint, qreal pixelSize, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(kitIconGlyph(codePoint), parent);
    l->setFont(kitIconFont(pixelSize));
    l->setAlignment(Qt::AlignCenter);
    setLabelColour(l, colour);
    return l;
}

void paintNineSlice(QPainter& p, const QRect& rect, int margin, const QString& key,
                    const std::function<void(QPainter&, const QRectF&)>& paint) {
    constexpr int kMiddle = 8;
    // Two margins and the middle must fit: with a margin of 28, a card under 64 wide or high is
    // drawn directly.
    if (rect.width() < 2 * margin + kMiddle || rect.height() < 2 * margin + kMiddle) {
        paint(p, QRectF(rect));
        return;
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Whatever `paint` depends on has to be in `key`, or a later call gets the old picture. Pixel
    // ratio and margin are added here because they change the sample itself.
    const QString cacheKey = key + QStringLiteral("@%1/%2").arg(dpr).arg(margin);
    struct Slices {
        QPixmap image;
        QColor centre;  // the middle's one colour; invalid when it is not even
    };
    static QHash<QString, Slices> cache;
    auto it = cache.find(cacheKey);
    if (it == cache.end()) {
        const int side = 2 * margin + kMiddle;
        QImage image(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        paint(ip, QRectF(0, 0, side, side));
        ip.end();
        Slices slices{QPixmap::fromImage(image), QColor()};
        const QRgb first = image.pixel(int(margin * dpr), int(margin * dpr));
        bool even = true;
        // One differing pixel leaves `centre` invalid, and the middle is then stretched as an
        // image.
        for (int y = int(margin * dpr); even && y < int((side - margin) * dpr); ++y)
            for (int x = int(margin * dpr); even && x < int((side - margin) * dpr); ++x) even = image.pixel(x, y) == first;
        // The image holds premultiplied values, while QColor takes plain ones.
        if (even) slices.centre = QColor::fromRgba(qUnpremultiply(first));
        if (cache.size() > 64) cache.clear();
        it = cache.insert(cacheKey, slices);
    }
    const QPixmap& image = it->image;
    const QColor centre = it->centre;
    const int m = margin, side = 2 * margin + kMiddle;
    // With a margin of 28 the sample is cut at 0, 28, 36 and 64; a rect 300 wide at x = 0 is cut
    // at 0, 28, 272 and 300, so the corners keep their size. `right() + 1` below is needed because
    // QRect's right edge is inclusive.
    const int xs[] = {0, m, side - m, side}, ys[] = {0, m, side - m, side};
    const int xd[] = {rect.left(), rect.left() + m, rect.right() + 1 - m, rect.right() + 1};
    const int yd[] = {rect.top(), rect.top() + m, rect.bottom() + 1 - m, rect.bottom() + 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect target(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
            // A stretched copy costs many times a fill over a large middle.
            if (row == 1 && col == 1 && centre.isValid()) {
                p.fillRect(target, centre);
                continue;
            }
            p.drawPixmap(QRectF(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]), image,
                         QRectF(xs[col] * dpr, ys[row] * dpr, (xs[col + 1] - xs[col]) * dpr,
                                (ys[row + 1] - ys[row]) * dpr));
        }
}

StatCardSurface::StatCardSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statCardSurface"));
    auto* box = new QVBoxLayout(this);
    // Measured from the widget's edge; the card is painted inset by 3, 2, 3 and 6, which leaves
    // the child 15, 14, 15 and 12 inside it.
    box->setContentsMargins(18, 16, 18, 18);
}

void StatCardSurface::place(QWidget* child) {
    child_ = child;
    layout()->addWidget(child);
}

void StatCardSurface::paintEvent(QPaintEvent*) {
    const AppColors colors = AppColors::of(this);
    const SheetLook sheet = sheetLook(colors.isDark());
    const QColor fill = sheet.fill;
    const QColor border = withOpacity(sheet.edge, colors.isDark() ? 0.6 : 0.5);
    const int shadow = colors.isDark() ? 90 : 26;
    QPainter p(this);
    paintNineSlice(p, rect(), 28,
                   QStringLiteral("statCard/%1/%2/%3").arg(fill.rgba()).arg(border.rgba()).arg(shadow),
                   [&](QPainter& q, const QRectF& area) {
                       q.setRenderHint(QPainter::Antialiasing);
                       // The inset holds the shadow: its widest layer drops 4 and grows 1.5,
                       // ending 5.5 below the card, within the 6 left free. Inset and corner reach
                       // at most 6 + 18 = 24, under the margin of 28, so no curve is stretched.
                       const QRectF r = area.adjusted(3, 2, -3, -6);
                       q.setPen(Qt::NoPen);
                       // The widest layer goes first and is the faintest: in the dark theme the
                       // integer division gives 22, 30 and then 45 of 255.
                       for (int i = 3; i >= 1; --i) {
                           q.setBrush(withOpacity(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::shadow), shadow / (i + 1) / 255.));
                           q.drawRoundedRect(r.translated(0, i + 1).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), 18, 18);
                       }
                       q.setBrush(fill);
                       q.setPen(QPen(border, 1));
                       q.drawRoundedRect(r, 18, 18);
                   });
}

}  // namespace pelvaro
