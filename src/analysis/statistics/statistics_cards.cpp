/*
 * Turns a player's analysis figures into a scrollable column of cards: rating with its curve,
 * results and skills by phase, and move quality. StatisticsContentView watches the analysis for
 * one query and hands every state to showValue, which swaps the body for a spinner, an error text
 * or the cards. The cards come from statisticsCardsScroll and addStatisticsCards, read their
 * colours and texts while being constructed, and are rebuilt rather than updated. RatingChart
 * works in two steps: setPoints derives axes, curve, ticks and margins from the points, then the
 * paint methods draw grid, labels and hover marker from that stored state. prepareStatisticsCards
 * does slow first-time work once, while the first load is pending.
 */
#include "analysis/statistics/statistics_cards.h"

#include "services/failure_text.h"

#include "analysis/statistics/analytics_overview.h"
#include "analysis/statistics/moves_by_quality_page.h"
#include "analysis/statistics/statistics_services.h"
#include "analysis/colour_box.h"
#include "analysis/statistics/statistics_widgets.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "shell/popups/sheet_look.h"
#include "shared/move_list/move_quality.h"
#include "shared/widgets/small_painters.h"
#include "shared/widgets/widget_support.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <algorithm>
#include <QAreaSeries>
#include <QTimer>
#include <QValueAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QSplineSeries>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace pelvaro {

namespace {

// These constants are set once at program start, so a change of theme does not alter them. Text
// drawn in them goes through legibleOn, which is given the ground it stands on.
const QColor kWin = fixedRole(ThemeToken::statisticsWinsSlice);
const QColor kDraw = fixedRole(ThemeToken::statisticsDraw);
const QColor kLoss = fixedRole(ThemeToken::danger);
const QColor kAccuracyBlue = fixedRole(ThemeToken::statisticsAccuracy);
const QColor kOpening = fixedRole(ThemeToken::statisticsOpening);
const QColor kMiddlegame = fixedRole(ThemeToken::statisticsMiddlegame);
const QColor kEndgame = fixedRole(ThemeToken::statisticsEndgame);


// The card shows through a chart: no view or viewport ground of its own.
void showCardThrough(QChartView* view) {
    // Clearing the palette is not enough: the viewport is a widget of its own and would still fill
    // itself, so its automatic fill is switched off as well.
    QPalette clear = view->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) clear.setColor(role, Qt::transparent);
    view->setPalette(clear);
    view->setBackgroundBrush(Qt::NoBrush);
    view->viewport()->setAutoFillBackground(false);
}

// The language is told by a translated text: the Vietnamese catalogue has to translate "common_en"
// as exactly "vi". With no translation installed qtTrId gives back the id itself, and the answer
// is false.
bool vietnamese() { return /*% "en" */ qtTrId("common_en") == QLatin1String("vi"); }

QColor accentOf(const AppColors& c) { return appPrimaryColor(c); }

// What the cards sit on: the profile's parchment when they are given their own
// dark text, its dark wood when given light text, else the theme's card.
QColor groundOf(const AppColors& colors, const std::optional<QColor>& textColor) {
    // The result is not painted; it is the ground handed to legibleOn when a card picks ink
    // colours. With no text colour of its own, a card is taken to lie on the theme's sheet.
    if (!textColor) return sheetLook(colors.isDark()).fill;
    // The ground is inferred from the text: a luminance above 0.4 counts as light text on a dark
    // ground, and 0.4 itself still counts as dark text.
    return relativeLuminance(*textColor) > 0.4 ? sheetLook(true).fill : fixedRole(ThemeToken::headerCardFoot);
}

QWidget* divider(const QColor& colour, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    setColourBox(line, {colour}, 0);
    return line;
}

// A rounded inner block of the rating card.
class InnerBlock : public QWidget {
public:
    InnerBlock(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // A fully transparent fill drops the shadow too, so whatever lies under the block shows
        // unchanged.
        if (fill_.alpha() == 0) return;
        QPainter p(this);
        // The key carries the fill, the one input of the drawing that differs between blocks; a
        // new input would have to join it. The curved parts end at most 17 pixels from an edge (3
        // of inset plus the radius of 14), within the 20 given here.
        paintNineSlice(p, rect(), 20, QStringLiteral("innerBlock/%1").arg(fill_.rgba()),
                       [this](QPainter& q, const QRectF& area) {
                           q.setRenderHint(QPainter::Antialiasing);
                           // The inset is 1 pixel at the top and sides and 3 at the bottom, so the
                           // shadow, moved down by 2, still ends 1 pixel inside the area.
                           const QRectF r = area.adjusted(1, 1, -1, -3);
                           q.setPen(Qt::NoPen);
                           q.setBrush(withOpacity(fixedRole(ThemeToken::shadow), 18 / 255.));
                           q.drawRoundedRect(r.translated(0, 2), 14, 14);
                           q.setBrush(fill_);
                           q.drawRoundedRect(r, 14, 14);
                       });
    }

private:
    QColor fill_;
};

// Plain labels without wrapping: a wrapped or rich label makes every layout
// above it ask heights for widths, which costs more than the whole card.
QWidget* eloStatTile(uint icon, const QString& label, const QString& value, const QColor& valueColour,
                     const QColor& labelColour, QWidget* parent, const char* valueName) {
    auto* tile = new QWidget(parent);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(statsIcon(icon, 18, labelColour, tile), 0, Qt::AlignVCenter);
    auto* name = statsLabel(label + QStringLiteral(": "), 14, QFont::Normal, labelColour, tile);
    row->addWidget(name, 0, Qt::AlignVCenter);
    auto* shown = statsLabel(value, 14, QFont::Bold, valueColour, tile);
    // The caller names the value label, so the two tiles of one card can be told apart by object
    // name.
    shown->setObjectName(QLatin1String(valueName));
    shown->setMinimumWidth(0);
    row->addWidget(shown, 1, Qt::AlignVCenter);
    return tile;
}

// The most points the curve is drawn with: a stroke through hundreds of
// zigzagging points costs tens of milliseconds, and a pixel or two per point
// shows nothing more.
constexpr int kMaxDrawnPoints = 160;

// Not the chart item itself: with its background hidden it draws nothing, and
// its cache would be a blank pixmap of the whole view to fill and blend.
void cacheItems(QGraphicsItem* item) {
    // Recursion covers the whole tree below the item, as a cache mode is not inherited by
    // children. Items the chart creates later are missed, which is why the chart runs this again
    // after new points and after its first paint.
    for (QGraphicsItem* child : item->childItems()) {
        child->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        cacheItems(child);
    }
}

}  // namespace

// ---------------------------------------------------------------- chart

RatingChart::RatingChart(QWidget* parent) : QChartView(parent) {
    // The order of the steps below matters: the series and axes must belong to the chart before
    // they are attached to each other, and setPoints comes last because it uses all of them.
    setObjectName(QStringLiteral("ratingChart"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Changes animate; the first points are simply drawn.
    chart->setAnimationOptions(QChart::NoAnimation);
    // A timing of zero is raised to 1 to keep the duration positive; setPoints leaves the
    // animation off in that case.
    chart->setAnimationDuration(std::max(1, statisticsTimingOf(parent).chartMs));
    line_ = new QSplineSeries;
    // The area series does not own its edges: the view does.
    upper_ = new QLineSeries(this);
    lower_ = new QLineSeries(this);
    area_ = new QAreaSeries(upper_, lower_);
    // The area goes in before the line, so that the stroke lies over the fill.
    chart->addSeries(area_);
    chart->addSeries(line_);
    // The axes only place the series: their text items cost more to lay out
    // than the whole card, so the grid and the labels are drawn here.
    axisX_ = new QValueAxis;
    axisY_ = new QValueAxis;
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    // Both series share the two axes. A series left unattached would be scaled by itself and drift
    // away from the grid, which is placed through line_.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    // Hidden axes still scale the series, so mapToPosition and mapToValue keep working.
    axisX_->setVisible(false);
    axisY_->setVisible(false);
    // The view made a chart of its own, which setChart hands back, not deletes.
    std::unique_ptr<QChart> unused(this->chart());
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    showCardThrough(this);
    // A hover frame repaints only the marker: the grid comes from the background
    // cache, the curve and the area from their item caches.
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // The cached background holds the grid and labels at their old places, so a moved or resized
    // plot has to discard it.
    connect(chart, &QChart::plotAreaChanged, this, [this] { resetCachedContent(); });
    // Without tracking, moves arrive only while a button is held, and hovering would show nothing.
    setMouseTracking(true);
    setMinimumHeight(180);
    // An empty list gives the axes, ticks and margins defined values before the first paint.
    setPoints({});
}

void RatingChart::restyle() {
    const AppColors colors = AppColors::of(this);
    const QColor accent = accentOf(colors);
    QPen pen(accent, 3);
    pen.setCapStyle(Qt::RoundCap);
    line_->setPen(pen);
    QLinearGradient g(0, 0, 0, 1);
    // In this mode the gradient runs from 0 to 1 over the filled shape itself, so the fade from a
    // quarter opacity to clear fits the area at whatever size the chart has.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, withOpacity(accent, 0.25));
    g.setColorAt(1, withOpacity(accent, 0.0));
    area_->setBrush(g);
    area_->setPen(Qt::NoPen);
    gridColour_ = withOpacity(colors.border().isValid() ? colors.textHint() : Qt::gray, 0.25);
    labelColour_ = colors.textSecondary();
}

// Replaces the whole curve. The steps build on each other: the axes give the drawn points and the
// ticks, the ticks give the margins, and the caches are renewed at the end.
void RatingChart::setPoints(const QList<RatingPoint>& points) {
    points_ = points;
    axes_ = ratingAxes(points);
    // The old hover index may lie beyond the end of the new list.
    hover_.reset();
    restyle();
    // drawn_ holds positions in the full list, not the points themselves, so hoverAt can go from a
    // drawn point back to its label and rating. hoverAt searches it by halves, so it has to be in
    // ascending order.
    drawn_ = thinnedIndices(axes_.points, kMaxDrawnPoints);
    QList<QPointF> curve, base;
    curve.reserve(drawn_.size());
    base.reserve(drawn_.size());
    for (int i : std::as_const(drawn_)) {
        curve.append(axes_.points[i]);
        // The lower edge repeats each x at the foot of the plot, so the area fills from the curve
        // straight down.
        base.append(QPointF(axes_.points[i].x(), axes_.minY));
    }
    // The count is still that of the previous curve, so this test must come before replace. The
    // constructor's empty call and the first real points therefore appear at once, and only a
    // change from one curve to another is animated.
    if (!points_.isEmpty() && line_->count() > 0 && statisticsTimingOf(this).chartMs > 0)
        chart()->setAnimationOptions(QChart::SeriesAnimations);
    line_->replace(curve);
    upper_->replace(curve);
    lower_->replace(base);
    axisY_->setRange(axes_.minY, axes_.maxY);
    axisX_->setRange(axes_.minX, axes_.maxX);
    leftTicks_.clear();
    // The rule may label the top edge a few points above the last step: the
    // two would overlap, so a label closer than half a step to the one below is left out.
    std::optional<double> below;
    // A value for which the rule gives no label gets no grid line either, because drawBackground
    // draws both from leftTicks_.
    for (double v : leftAxisValues(axes_)) {
        const auto label = leftAxisLabel(axes_, v);
        // With a step of 50 and labels at 1400 and 1450, a top value of 1460 is only 10 above the
        // last one, less than 25, and is skipped. The distance is measured from the last label
        // kept, not from the last value seen.
        if (!label || (below && v - *below < axes_.step / 2)) continue;
        leftTicks_.append({v, *label});
        below = v;
    }
    // About six dates along the bottom, each at a point.
    bottomTicks_.clear();
    const qsizetype n = points_.size();
    // This is n / 6 rounded up, so there are at most six dates. 12 points give a stride of 2 and
    // dates at 0, 2, 4, 6, 8 and 10; 13 points give a stride of 3 and five dates, at 0, 3, 6, 9
    // and 12.
    const int every = n > 0 ? int(std::max<qsizetype>(1, (n + 5) / 6)) : 1;
    for (qsizetype i = 0; i < n; i += every)
        if (const auto label = bottomAxisLabel(points_, double(i))) bottomTicks_.append({double(i), *label});
    // Room for the labels beside and below the plot.
    const QFontMetrics fm(kitTextFont(11));
    int widest = 0;
    for (const auto& tick : std::as_const(leftTicks_)) widest = std::max(widest, fm.horizontalAdvance(tick.second));
    // placedLabels keeps 6 pixels between the ratings and the plot and 4 between the plot and the
    // dates, so these margins leave about 2 pixels spare on the outer side. With no dates the foot
    // shrinks to 4.
    chart()->setMargins(QMargins(widest + 8, 8, 8, bottomTicks_.isEmpty() ? 4 : fm.height() + 6));
    cacheItems(chart());
    // New margins already reset the cache through plotAreaChanged, but new points can leave the
    // plot area the same size, and then the old grid and labels would stay.
    resetCachedContent();
    viewport()->update();
}

// These are the labels setPoints chose. The chart may paint fewer, as placedLabels drops those
// that do not fit the current size.
QStringList RatingChart::leftLabels() const {
    QStringList out;
    for (const auto& tick : leftTicks_) out << tick.second;
    return out;
}

QStringList RatingChart::bottomLabels() const {
    QStringList out;
    for (const auto& tick : bottomTicks_) out << tick.second;
    return out;
}

// Takes a position in the viewport, carries it through scene and chart coordinates to a value on
// the line's axes, and picks the nearest drawn point by x alone; the height of the pointer plays
// no part.
void RatingChart::hoverAt(const QPointF& viewPos) {
    if (points_.isEmpty()) return clearHover();
    const QPointF scenePos = mapToScene(viewPos.toPoint());
    const QPointF value = chart()->mapToValue(chart()->mapFromScene(scenePos), line_);
    // The nearest point the curve is drawn through, so the marker sits on it.
    const double x = std::clamp<double>(value.x(), 0, double(points_.size() - 1));
    // Finds the first drawn index not below x, then compares it with the one before. With 0, 3 and
    // 6 drawn and x at 4, the search stops at 6, but 3 is only 1 away against 2, so 3 wins. At 4.5
    // the two are equally near and the right one stays.
    auto it = std::lower_bound(drawn_.cbegin(), drawn_.cend(), x, [](int i, double v) { return i < v; });
    // The search runs off the end if the last drawn index is below x, so it steps back to a real
    // element before anything is read.
    if (it == drawn_.cend()) --it;
    if (it != drawn_.cbegin() && x - *(it - 1) < *it - x) --it;
    const int i = *it;
    // Moves that stay with the same point cost no repaint.
    if (hover_ == i) return;
    // Two narrow strips are repainted, the old marker's and the new one's, so the old band has to
    // be asked for before hover_ changes.
    if (hover_) viewport()->update(markerBand(*hover_));
    hover_ = i;
    viewport()->update(markerBand(i));
}

void RatingChart::clearHover() {
    if (!hover_) return;
    // update only schedules the paint. By the time it runs hover_ is empty, so drawForeground
    // leaves the strip without a marker.
    viewport()->update(markerBand(*hover_));
    hover_.reset();
}

QRect RatingChart::markerBand(int index) const {
    // The marker's line and dot and its tooltip (at most 120 wide) around the point.
    if (index < 0 || index >= points_.size()) return viewport()->rect();
    const QPointF at = chart()->mapToScene(chart()->mapToPosition(QPointF(index, points_[index].elo), line_));
    const int x = mapFromScene(at).x();
    // The strip reaches 66 pixels to either side of the point, half of the widest tooltip plus 6,
    // and runs the full height because the tooltip may stand above or below the point.
    return QRect(x - 66, 0, 132, viewport()->height());
}

void RatingChart::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position());
    QChartView::mouseMoveEvent(event);
}

void RatingChart::mousePressEvent(QMouseEvent* event) {
    // A press places the marker as well, so it can be shown without a move before it.
    hoverAt(event->position());
    QChartView::mousePressEvent(event);
}

void RatingChart::leaveEvent(QEvent* event) {
    // Without this the marker and tooltip would stay on the last point after the pointer has left.
    clearHover();
    QChartView::leaveEvent(event);
}

void RatingChart::paintEvent(QPaintEvent* event) {
    QChartView::paintEvent(event);
    // Once the chart is on screen, the next idle moment fills the item caches
    // (the curve drawn at its size), so the first hover frame is a copy.
    if (!warmed_) {
        // Set before the timer is started, because the update it asks for brings another paint
        // event, which would otherwise start the next timer and go on without end.
        warmed_ = true;
        // The chart is the timer's context object, so the call is dropped if the chart is
        // destroyed first, as happens to the one prepareStatisticsCards builds.
        QTimer::singleShot(0, this, [this] {
            cacheItems(chart());
            viewport()->update();
        });
    }
}

// Draws the grid lines and all labels. The view caches the result, so this does not run for a
// hover frame, and whatever it reads must be followed by resetCachedContent when it changes.
void RatingChart::drawBackground(QPainter* painter, const QRectF& rect) {
    QChartView::drawBackground(painter, rect);
    const QRectF plot = chart()->plotArea();
    // Before the first layout, or in a tiny widget, the plot has no usable size and there is
    // nothing to place the ticks against.
    if (plot.width() < 2 || plot.height() < 2) return;
    painter->save();
    // Thin horizontal lines stay crisp without smoothing; restore brings the view's setting back.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setFont(kitTextFont(11));
    QPen grid(gridColour_, 1);
    grid.setDashPattern({4, 4});
    // plotArea and mapToPosition speak in chart coordinates while the painter works in the scene,
    // so the chart's own origin is added to both.
    const QPointF origin = chart()->mapToScene(QPointF(0, 0));
    for (const auto& [v, label] : std::as_const(leftTicks_)) {
        const double y = origin.y() + chart()->mapToPosition(QPointF(axes_.minX, v), line_).y();
        painter->setPen(grid);
        painter->drawLine(QPointF(origin.x() + plot.left(), y), QPointF(origin.x() + plot.right(), y));
    }
    painter->setPen(labelColour_);
    for (const auto& [box, label] : placedLabels()) {
        // Ratings are centred on heights within the plot, so their boxes start above its bottom
        // edge, while dates start 4 pixels below it. That is enough to tell the two kinds apart
        // without storing it.
        const bool bottom = box.top() > origin.y() + plot.bottom();  // the dates; the ratings stand right-aligned
        painter->drawText(box, bottom ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter->restore();
}

// Works out where labels go for the current size, so the tick lists stay complete and dropped
// labels return when the chart grows. Ratings are placed first and dates then give way to them.
QList<std::pair<QRectF, QString>> RatingChart::placedLabels() const {
    QList<std::pair<QRectF, QString>> out;
    const QRectF plot = chart()->plotArea();
    if (plot.width() < 2 || plot.height() < 2) return out;
    const QFontMetricsF fm(kitTextFont(11));
    const QPointF origin = chart()->mapToScene(QPointF(0, 0));
    // A label that would touch the one placed before it is left out, so a
    // narrow or short chart shows fewer labels rather than overlapping ones.
    std::optional<double> above;
    // Runs from the highest rating down, which means from top to bottom on screen, so the top
    // label is kept and the lower ones give way.
    for (auto it = leftTicks_.crbegin(); it != leftTicks_.crend(); ++it) {
        const double y = origin.y() + chart()->mapToPosition(QPointF(axes_.minX, it->first), line_).y();
        const QRectF box(origin.x(), y - fm.height() / 2, std::max(0.0, plot.left() - 6), fm.height());
        // At least 2 pixels must lie between two boxes. With a text height of 14 and ticks at y 20
        // and 34, the first box ends at 27 and the second starts there, so the second is left out.
        if (above && box.top() < *above + 2) continue;
        out.append({box, it->second});
        above = box.bottom();
    }
    const double top = origin.y() + plot.bottom() + 4;
    const double width = viewport()->width();
    std::optional<double> right;
    for (const auto& [x, label] : std::as_const(bottomTicks_)) {
        const double at = origin.x() + chart()->mapToPosition(QPointF(x, axes_.minY), line_).x();
        const double w = fm.horizontalAdvance(label) + 2;
        // A date is centred on its point but pushed back inside the view: 40 wide at x 290 in a
        // view of 300, it would start at 270 and is moved to 260. The inner max keeps the upper
        // bound from falling below zero, which std::clamp does not allow, when the text is wider
        // than the view.
        const double left = std::clamp(at - w / 2, 0.0, std::max(0.0, width - w));
        const QRectF box(left, top, w, fm.height());
        // Dates need 8 pixels between them. The distance is taken from the last date placed, so a
        // dropped one does not push out the next.
        if (right && left < *right + 8) continue;
        // Nor over the lowest rating at the foot of the left axis.
        if (std::any_of(out.cbegin(), out.cend(), [&](const auto& p) { return p.first.intersects(box.adjusted(-4, 0, 4, 0)); }))
            continue;
        out.append({box, label});
        right = left + w;
    }
    return out;
}

// Draws the marker line, dot and tooltip over the series. The foreground is not cached, so this
// runs with each repaint and draws nothing unless a point is hovered.
void RatingChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!hover_ || *hover_ >= points_.size()) return;
    const RatingPoint& point = points_[*hover_];
    const QColor accent = accentOf(AppColors::of(this));
    const QRectF plot = chart()->plotArea();
    const QPointF at = chart()->mapToScene(chart()->mapToPosition(QPointF(*hover_, point.elo), line_));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(withOpacity(accent, 0.5), 1.5));
    // Only the heights of these two points are used; the x comes from the hovered point.
    const QPointF top = chart()->mapToScene(QPointF(0, plot.top()));
    const QPointF bottom = chart()->mapToScene(QPointF(0, plot.bottom()));
    painter->drawLine(QPointF(at.x(), top.y()), QPointF(at.x(), bottom.y()));
    painter->setPen(QPen(accent, 2));
    painter->setBrush(Qt::white);
    painter->drawEllipse(at, 4, 4);
    const QString text = point.label + u'\n' + QString::number(std::llround(point.elo));
    QFont f = kitTextFont(12, QFont::DemiBold);
    painter->setFont(f);
    const QFontMetricsF fm(f);
    // The text may be 104 wide, which with 8 pixels of padding on both sides makes the limit of
    // 120 for the box; longer labels wrap and make it taller.
    const QRectF textBox = fm.boundingRect(QRectF(0, 0, 104, 200), Qt::AlignCenter | Qt::TextWordWrap, text);
    QRectF box(0, 0, std::min(120.0, textBox.width() + 16), textBox.height() + 10);
    // The tooltip's lower edge ends up 12 pixels above the point, clear of the dot.
    box.moveCenter(QPointF(at.x(), at.y() - box.height() / 2 - 12));
    const QRectF scenePlot(chart()->mapToScene(plot.topLeft()), chart()->mapToScene(plot.bottomRight()));
    // Near the ends the box slides inward while the marker line stays on the point. The right edge
    // is corrected last, so it wins if the box is wider than the plot.
    if (box.left() < scenePlot.left()) box.moveLeft(scenePlot.left());
    if (box.right() > scenePlot.right()) box.moveRight(scenePlot.right());
    // Too close to the top, the tooltip is hung 12 pixels below the point instead; sticking out by
    // up to 4 pixels is allowed.
    if (box.top() < scenePlot.top() - 4) box.moveTop(at.y() + 12);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withOpacity(fixedRole(ThemeToken::shadow), 0.85));
    painter->drawRoundedRect(box, 8, 8);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

// ---------------------------------------------------------------- rating card

EloChangeLook eloChangeLook(qint64 change) {
    // Only a gain needs its sign written out, since QString::number already puts the minus before
    // a loss. Zero is shown bare, in a look of its own.
    if (change > 0)
        return {QStringLiteral("+") + QString::number(change), fixedRole(ThemeToken::schemeTertiary),
                fixedRole(ThemeToken::statisticsEloUpFill), 0xE8E5};
    if (change < 0)
        return {QString::number(change), fixedRole(ThemeToken::accentRed), fixedRole(ThemeToken::statisticsEloDownFill), 0xE8E3};
    return {QStringLiteral("0"), fixedRole(ThemeToken::statisticsEloFlatInk), fixedRole(ThemeToken::statisticsEloFlatFill),
            0xE8E4};
}

// Builds the rating card: current rating with the last change, peak and rank, then the curve. An
// optional background and text colour replace the theme's, and the secondary ink is then the given
// text colour at 70 percent.
EloInfoCard::EloInfoCard(const UserAnalysisStats& stats, std::optional<QColor> background,
                         std::optional<QColor> textColor, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("eloInfoCard"));
    const AppColors colors = AppColors::of(parent);
    const QColor text = textColor.value_or(colors.textPrimary());
    const QColor secondary = textColor ? withOpacity(*textColor, 0.7) : colors.textSecondary();
    const QColor fill = background.value_or(sheetLook(colors.isDark()).fillEnd);
    // Legibility has to be judged against what is really seen: the block's own fill, or what lies
    // under the card when that fill is fully transparent.
    const QColor ground = fill.alpha() == 0 ? groundOf(colors, textColor) : fill;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* heading = statsLabel(/*% "ELO Info" */ qtTrId("analysis_elo_info"), 18, QFont::Bold,
                               text, this);
    heading->setObjectName(QStringLiteral("eloHeading"));
    col->addWidget(heading);

    auto* current = new InnerBlock(fill, this);
    auto* cur = new QVBoxLayout(current);
    cur->setContentsMargins(16, 12, 16, 14);
    cur->setSpacing(6);
    cur->addWidget(statsLabel(/*% "Current Rating" */ qtTrId("analysis_current_rating"), 13,
                              QFont::Normal, secondary, current));
    auto* ratingRow = new QHBoxLayout;
    ratingRow->setSpacing(10);
    auto* value = statsLabel(QString::number(stats.currentElo), 34, QFont::Black, text, current);
    value->setObjectName(QStringLiteral("eloCurrent"));
    ratingRow->addWidget(value);
    const EloChangeLook look = eloChangeLook(stats.lastEloChange);
    // One plain label: the glyph falls back from the text font to the icon font.
    pill_ = new QLabel(kitIconGlyph(look.icon) + QStringLiteral(" ") + look.text, current);
    pill_->setObjectName(QStringLiteral("eloChangePill"));
    pill_->setTextFormat(Qt::PlainText);
    QFont pillFont = kitTextFont(14, QFont::Bold);
    pillFont.setFamilies({pillFont.family(), kitIconFont(14).family()});
    pill_->setFont(pillFont);
    // Holds the change without the icon glyph, which is part of the label's own text.
    pill_->setProperty("changeText", look.text);
    setTextColour(pill_, look.foreground);
    setColourBox(pill_, {look.background}, 11, QMargins(9, 2, 9, 2));
    ratingRow->addWidget(pill_, 0, Qt::AlignVCenter);
    ratingRow->addStretch(1);
    cur->addLayout(ratingRow);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(eloStatTile(0xE838, /*% "Peak" */ qtTrId("analysis_peak"),
                                 QString::number(stats.peakElo), legibleOn(fixedRole(ThemeToken::statisticsDraw), ground), secondary,
                                 current, "eloPeakValue"), 1);
    tiles->addWidget(eloStatTile(0xEA23, /*% "Global Rank" */ qtTrId("analysis_global_rank"),
                                 // A player off the rating board (a guest, no games yet) has no place.
                                 stats.globalRank > 0 ? QStringLiteral("#") + QString::number(stats.globalRank)
                                                      : QStringLiteral("—"),
                                 legibleOn(accentOf(colors), ground), secondary, current, "eloRankValue"), 1);
    cur->addLayout(tiles);
    col->addWidget(current);

    auto* progress = new InnerBlock(fill, this);
    auto* pro = new QVBoxLayout(progress);
    pro->setContentsMargins(12, 12, 14, 8);
    pro->setSpacing(4);
    pro->addWidget(statsLabel(/*% "Rating Progress" */ qtTrId("analysis_rating_progress"), 13,
                              QFont::Normal, secondary, progress));
    chart_ = new RatingChart(progress);
    chart_->setFixedHeight(200);
    // The chart is new and its curve still empty, so these points appear without animation.
    chart_->setPoints(stats.ratingProgress);
    pro->addWidget(chart_);
    col->addWidget(progress);
}

// ---------------------------------------------------------------- overview card

ResultsDonut::ResultsDonut(const UserAnalysisStats& stats, QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("resultsDonut"));
    const AppColors colors = AppColors::of(parent);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Built once per figures: the slices are drawn, not grown.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setAnimationDuration(std::max(1, statisticsTimingOf(parent).chartMs));
    series_ = new QPieSeries;
    series_->setHoleSize(0.58);
    series_->setPieSize(0.95);
    if (stats.totalGames != 0) {
        // The pie shares the circle by the sum of these three, not by totalGames: 5, 2 and 3 give
        // 50, 20 and 30 percent.
        const std::pair<qint64, QColor> parts[] = {{stats.wins, kWin}, {stats.draws, kDraw}, {stats.losses, kLoss}};
        for (const auto& [count, colour] : parts) {
            // Counts of zero or below make no slice. If none is left the series stays empty, and
            // drawBackground draws a plain ring in its place.
            if (count <= 0) continue;
            auto* slice = series_->append(QString(), double(count));
            slice->setBrush(colour);
            // The gap between slices: a stroke in the card's colour.
            slice->setPen(QPen(sheetLook(colors.isDark()).fill, 2));
            slice->setLabelVisible(false);
        }
    }
    chart->addSeries(series_);
    // The view's initial chart must be taken before setChart replaces it; the pointer then deletes
    // it at the end of the constructor.
    std::unique_ptr<QChart> unused(this->chart());
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    showCardThrough(this);
    setMinimumSize(120, 120);
}

void ResultsDonut::drawBackground(QPainter* painter, const QRectF& rect) {
    QChartView::drawBackground(painter, rect);
    if (series_->count() > 0 || !chart()) return;
    const QRectF area = chart()->plotArea();
    // Rebuilds the ring the pie would fill. In an area 100 wide the outer radius is 47.5 and the
    // ring 19.95 thick, so the circle is drawn at about 37.5: a pen spreads evenly to both sides
    // of its path and so reaches from the hole's edge to the outer rim.
    const qreal outer = std::min(area.width(), area.height()) / 2 * series_->pieSize();
    const qreal width = outer * (1 - series_->holeSize());
    const qreal middle = outer - width / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(themeTokenOf(this, ThemeToken::sheetTrack), width));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(area.center(), middle, middle);
    painter->restore();
}

PhaseSkillsChart::PhaseSkillsChart(const PhaseSkills& phases, QWidget* parent) : QWidget(parent), phases_(phases) {
    setObjectName(QStringLiteral("phaseSkillsChart"));
    setFixedHeight(170);
}

void PhaseSkillsChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    RadarChartPainter r;
    // Values outside 0 to 100 are clamped to the scale. NaN and infinity become 0 first, because
    // std::clamp would let NaN through into the geometry.
    auto clampPercent = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 100.0) : 0.0; };
    r.value1 = clampPercent(phases_.opening);
    r.value2 = clampPercent(phases_.middlegame);
    r.value3 = clampPercent(phases_.endgame);
    r.outlineColor = kAccuracyBlue;
    r.fillColor = withOpacity(fixedRole(ThemeToken::statisticsChartFill), 0.5);
    r.dotColor1 = kOpening;
    r.dotColor2 = kMiddlegame;
    r.dotColor3 = kEndgame;
    r.minScale = 0.7;
    // The drawing is at most 30 wider than high and centred in what is left: a widget of 260 by
    // 170 gives a drawing 200 wide, moved right by 30.
    const QSizeF size(std::min(width(), height() + 30), height());
    p.translate((width() - size.width()) / 2, 0);
    r.paint(p, size);
}

// Builds the phase skills section, with the results donut and its three figures above it when
// showOverview is set. Without it donut_ is not assigned here.
StatisticsOverviewCard::StatisticsOverviewCard(const UserAnalysisStats& stats, const PhaseSkills& phases,
                                               bool showOverview, std::optional<QColor> textColor, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("statisticsOverviewCard"));
    const AppColors colors = AppColors::of(parent);
    const QColor text = textColor.value_or(colors.textPrimary());
    const QColor secondary = textColor ? withOpacity(*textColor, 0.7) : colors.textSecondary();
    const QColor ground = groundOf(colors, textColor);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    if (showOverview) {
        col->addWidget(statsLabel(/*% "Overview statistics" */ qtTrId("analysis_overview_statistics"), 18, QFont::Bold, text, this));
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        donut_ = new ResultsDonut(stats, this);
        donut_->setFixedHeight(150);
        row->addWidget(donut_, 4);
        auto* values = new QVBoxLayout;
        values->setSpacing(10);
        // The key stays in English for the object name, while the label shown is translated. The
        // lambda captures locals by reference and must not outlive the constructor.
        auto valueRow = [&](const QString& key, const QString& label, const QString& value, const QColor& colour) {
            auto* r = new QHBoxLayout;
            r->addWidget(statsLabel(label, 14, QFont::Normal, secondary, this));
            r->addStretch(1);
            auto* v = statsLabel(value, 16, QFont::Bold, legibleOn(colour, ground), this);
            v->setObjectName(QStringLiteral("statValue_") + key);
            r->addWidget(v);
            values->addLayout(r);
        };
        // Equal stretches above and below the rows centre them against the donut.
        values->addStretch(1);
        valueRow(QStringLiteral("Games"), /*% "Games" */ qtTrId("analysis_games"),
                 QString::number(stats.totalGames), text);
        valueRow(QStringLiteral("Win Rate"), /*% "Win Rate" */ qtTrId("analysis_win_rate"),
                 percentOneDecimal(stats.winRate), kWin);
        valueRow(QStringLiteral("Accuracy"), /*% "Accuracy" */ qtTrId("analysis_accuracy"),
                 percentOneDecimal(stats.accuracy), kAccuracyBlue);
        values->addStretch(1);
        row->addLayout(values, 6);
        col->addLayout(row);
        col->addWidget(divider(withOpacity(colors.border(), 0.8), this));
    }
    auto* heading = statsLabel(/*% "Skills by Phase" */ qtTrId("analysis_skills_by_phase"),
                               18, QFont::Bold, text, this);
    heading->setObjectName(QStringLiteral("phaseHeading"));
    col->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(12);
    legend->addStretch(1);
    // Only the text ids are stored here; the marker macro lets the translation tools find them,
    // and the lookup itself happens in the loop.
    const std::tuple<const char*, QColor, double> rows[] = {
        //% "Opening"
        {QT_TRID_NOOP("analysis_phase_opening"), kOpening, phases.opening},
        //% "Middlegame"
        {QT_TRID_NOOP("analysis_phase_middlegame"), kMiddlegame, phases.middlegame},
        //% "Endgame"
        {QT_TRID_NOOP("analysis_phase_endgame"), kEndgame, phases.endgame}};
    for (const auto& [textId, colour, value] : rows) {
        auto* r = new QHBoxLayout;
        r->setSpacing(8);
        auto* dot = new QWidget(this);
        dot->setFixedSize(10, 10);
        setColourBox(dot, {colour}, 5);
        r->addWidget(dot, 0, Qt::AlignVCenter);
        // The dot keeps the pure phase colour used in the radar, while the text takes a version of
        // it fitted to the ground.
        const QColor ink = legibleOn(colour, ground);
        r->addWidget(statsLabel(qtTrId(textId), 14, QFont::Bold, ink, this));
        r->addStretch(1);
        // Rounding NaN or infinity has no defined result, so such a value is shown as 0%.
        auto* v = statsLabel(QString::number(std::llround(std::isfinite(value) ? value : 0.0)) + u'%', 16, QFont::Black,
                             ink, this);
        v->setObjectName(QStringLiteral("phaseValue"));
        r->addWidget(v);
        legend->addLayout(r);
    }
    legend->addStretch(1);
    row->addLayout(legend, 1);
    row->addWidget(new PhaseSkillsChart(phases, this), 1);
    col->addLayout(row);
}

// ---------------------------------------------------------------- move quality panel

void openMovesByQuality(QWidget* from, const QString& quality) {
    ProviderContainer* c = containerOf(from);
    // A widget outside a container has no router to ask, so the call does nothing.
    if (!c) return;
    // The page is created without a parent here and handed over to the router.
    c->read(routerProvider)->pushPage(new MovesByQualityPage(*c, quality));
}

// Builds the accuracy line and one clickable row each for mistakes, blunders and brilliant moves.
// The caller may pass its own open action; otherwise a row opens the page of moves of that
// quality.
MoveQualityPanel::MoveQualityPanel(double accuracy, qint64 mistakes, qint64 blunders, qint64 brilliantMoves,
                                   qint64 totalMoves, std::optional<QColor> textColor, OpenQuality open,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("moveQualityPanel"));
    const AppColors colors = AppColors::of(parent);
    const QColor text = textColor.value_or(colors.textPrimary());
    const QColor secondary = textColor ? withOpacity(*textColor, 0.7) : colors.textSecondary();
    const bool vi = vietnamese();
    const QColor ground = groundOf(colors, textColor);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(statsLabel(/*% "Move Quality" */ qtTrId("analysis_move_quality"), 18,
                              QFont::Bold, text, this));
    auto* acc = new QHBoxLayout;
    acc->setSpacing(12);
    auto* badge = statsIcon(0xE8E8, 22, kAccuracyBlue, this);
    badge->setFixedSize(44, 44);
    setColourBox(badge, {withOpacity(kAccuracyBlue, 0.15)}, 22);
    acc->addWidget(badge);
    auto* accText = new QVBoxLayout;
    accText->setSpacing(2);
    accText->addWidget(statsLabel(/*% "Accuracy" */ qtTrId("analysis_accuracy_2"), 13,
                                  QFont::Normal, secondary, this));
    auto* accValue = statsLabel(accuracyText(accuracy, totalMoves, vi), 20, QFont::Black, text, this);
    accValue->setObjectName(QStringLiteral("qualityAccuracy"));
    accText->addWidget(accValue);
    acc->addLayout(accText, 1);
    col->addLayout(acc);
    col->addWidget(divider(withOpacity(colors.border(), 0.8), this));
    // The action captures the panel itself. It is kept in connections that have the panel as
    // context, so it goes away together with it.
    if (!open) open = [this](const QString& quality) { openMovesByQuality(this, quality); };
    // The last field is the fixed key for colour, icon, object name and the open action; the first
    // is translated and only shown. Using the translated name as key would break the lookups in
    // other languages.
    const std::tuple<QString, qint64, QString> rows[] = {
        {/*% "Mistake" */ qtTrId("analysis_mistake"), mistakes, QStringLiteral("Mistake")},
        {/*% "Blunder" */ qtTrId("analysis_blunder"), blunders, QStringLiteral("Blunder")},
        {/*% "Brilliant Move" */ qtTrId("analysis_brilliant_move"), brilliantMoves, QStringLiteral("Brilliant")}};
    for (const auto& [name, count, quality] : rows) {
        // A key without a colour of its own falls back to a neutral one, so a row still gets an
        // icon and ink.
        const QColor qc = moveQualityColor(quality).value_or(fixedRole(ThemeToken::statisticsNone));
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("qualityRow_") + quality);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(52);
        setColourBox(row, {Qt::transparent, withOpacity(qc, 0.08)}, 12);
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(4, 4, 4, 4);
        r->setSpacing(10);
        auto* icon = statsIcon(moveQualityIcon(quality), 20, qc, row);
        icon->setFixedSize(38, 38);
        setColourBox(icon, {withOpacity(qc, 0.15)}, 19);
        // The icon and labels lie on top of the row button. Letting mouse events pass through
        // makes a press on them count as a press on the row.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->addWidget(icon);
        auto* label = statsLabel(name, 14, QFont::Medium, text, row);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->addWidget(label, 1);
        auto* value = statsLabel(qualityRowText(count, totalMoves), 15, QFont::Bold, legibleOn(qc, ground), row);
        value->setObjectName(QStringLiteral("qualityValue"));
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->addWidget(value);
        // Unlike the labels, this is a real button that takes its own clicks. They do not reach
        // the row beneath, so one click opens the page once.
        auto* more = new QPushButton(/*% "View details" */ qtTrId("analysis_view_details"), row);
        more->setObjectName(QStringLiteral("qualityMore"));
        more->setCursor(Qt::PointingHandCursor);
        more->setFont(kitTextFont(13, QFont::DemiBold));
        setTextColour(more, legibleOn(accentOf(colors), ground));
        setColourBox(more, {Qt::transparent}, 0, QMargins(2, 4, 2, 4));
        r->addWidget(more);
        auto* chevron = statsIcon(0xE5CC, 20, secondary, row);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->addWidget(chevron);
        // A plain copy is needed: rows is gone when the constructor ends, and before C++20 a
        // lambda cannot capture a structured binding.
        const QString q = quality;
        connect(row, &QPushButton::clicked, this, [open, q] { open(q); });
        connect(more, &QPushButton::clicked, this, [open, q] { open(q); });
        col->addWidget(row);
    }
}

// ---------------------------------------------------------------- content view

void prepareStatisticsCards(QWidget* context) {
    static bool done = false;
    // The flag is shared by the whole program, so later views skip the work. A call with no widget
    // returns before the flag is set and does not use up the one run.
    if (done || !context) return;
    done = true;
    // The font engines of the cards' sizes and weights (each one a font
    // configuration lookup and a face to open).
    const QString sample = QStringLiteral("0 Ệg");
    // The sizes and weights repeat what the cards use. A size missing here still works, but its
    // font is then opened when the first real card is laid out.
    for (const qreal size : {11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 18.0, 19.0, 20.0, 34.0}) {
        for (const int weight : {int(QFont::Normal), int(QFont::Medium), int(QFont::DemiBold), int(QFont::Bold),
                                 int(QFont::Black)})
            (void)QFontMetricsF(kitTextFont(size, weight)).horizontalAdvance(sample);
        (void)QFontMetricsF(kitIconFont(size)).height();
    }
    // Cards of made-up figures drawn once out of sight: the charts' theme, the
    // glyphs, the style sheets and the card images are ready for the real ones.
    UserAnalysis a;
    // The made-up results add up to the total, and each is above zero, so all three slices of the
    // donut are drawn.
    a.stats.totalGames = 10;
    a.stats.wins = 5;
    a.stats.draws = 2;
    a.stats.losses = 3;
    for (int i = 0; i < 12; ++i)
        a.stats.ratingProgress.append(RatingPoint{QString::number(i + 1) + QStringLiteral("/1"), 1500.0 + (i % 3) * 7});
    // Lives on the stack as a child of the context, which gives the cards a parent to take their
    // colours from. It is destroyed with all its cards on return and leaves nothing in the
    // context.
    QWidget scratch(context);
    scratch.setAttribute(Qt::WA_DontShowOnScreen);
    // A scroll area paints only what lies within its viewport, so the height is generous to bring
    // more of the cards into the drawing.
    scratch.resize(std::max(360, context->width()), 1400);
    auto* col = new QVBoxLayout(&scratch);
    col->addWidget(statisticsCardsScroll(a, &scratch));
    QImage image(scratch.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // render paints at once into the image, which is then thrown away; the drawing itself is the
    // purpose.
    scratch.render(&image);
}

// Adds the three cards to the column from top to bottom, each within a surface of its own. The
// owner is the parent of the surfaces, and each surface is the parent of its card.
void addStatisticsCards(QVBoxLayout* column, QWidget* owner, const UserAnalysis& a) {
    auto surface = [&] {
        // The surface is in the column before its card exists, so the card is built with its final
        // parent and resolves its colours there.
        auto* s = new StatCardSurface(owner);
        column->addWidget(s);
        return s;
    };
    auto* elo = surface();
    elo->setChild(new EloInfoCard(a.stats, std::nullopt, std::nullopt, elo));
    auto* overview = surface();
    overview->setChild(new StatisticsOverviewCard(a.stats, a.phases, true, std::nullopt, overview));
    auto* quality = surface();
    // The empty action makes the panel fall back to opening the moves page itself.
    quality->setChild(new MoveQualityPanel(a.stats.moveAccuracy, a.stats.mistakes, a.stats.blunders, a.stats.brilliantMoves,
                                           a.stats.totalMoves, std::nullopt, {}, quality));
}

QScrollArea* statisticsCardsScroll(const UserAnalysis& a, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("statisticsScroll"));
    // The inner column follows the width of the viewport, so the cards reflow and only the height
    // scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll);
    // Placed before it is filled: moving a filled column re-resolves its style sheets.
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    scroll->setWidget(inner);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 96);
    col->setSpacing(16);
    addStatisticsCards(col, inner, a);
    // Takes up spare height below the cards, which would otherwise be stretched to fill a tall
    // window.
    col->addStretch(1);
    return scroll;
}

// The query lists the range before the time control, the reverse of the parameters here.
StatisticsContentView::StatisticsContentView(ProviderContainer& container, GameType gameType,
                                             TimeControlType timeControl, AnalyticsRange range, QWidget* parent)
    : StatisticsContentView(container, UserAnalysisQuery{gameType, range, timeControl}, parent) {}

StatisticsContentView::StatisticsContentView(ProviderContainer& container, const UserAnalysisQuery& key, QWidget* parent)
    : QWidget(parent), container_(container), key_(key) {
    setObjectName(QStringLiteral("statisticsContent"));
    // Attached before showValue runs, so that widgets built inside the view can find the
    // container, as openMovesByQuality does from a panel.
    attachContainer(this, container_);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    // watch returns the present state, which is shown straight away, and calls back with each
    // later one. box_ has to exist by then, as showValue adds the body to it.
    showValue(container_.watch(userAnalysisProvider(key_), this, [this](const AsyncValue<UserAnalysis>& v) { showValue(v); }));
    // The cards are built in the language and colours in force.
    const auto again = [this] { showValue(container_.read(userAnalysisProvider(key_))); };
    container_.listen(appLocalizationsProvider, this, [again](const auto&) { again(); });
    // The theme controller may be missing; the view then simply does not follow theme changes.
    if (auto* theme = container_.read(themeControllerProvider).get())
        connect(theme, &ThemeController::changed, this, again);
}

// Replaces the whole body for the given state. The new cards come in a new scroll area, so the
// scroll position starts at the top again.
void StatisticsContentView::showValue(const AsyncValue<UserAnalysis>& value) {
    if (body_) {
        // The old body is hidden at once so that it does not share the view with the new one, but
        // deleted later, because this call may come from a signal handled inside it.
        body_->hide();
        body_->deleteLater();
    }
    const AppColors colors = AppColors::of(this);
    // The order of the branches matters: value() is read only once loading and failure have been
    // ruled out.
    if (value.isLoading()) {
        body_ = new QWidget(this);
        auto* b = new QVBoxLayout(body_);
        b->addWidget(new StatsSpinner(accentOf(colors), 40, body_), 0, Qt::AlignCenter);
        // The zero timer lets the event loop go round first, so the spinner can appear before the
        // warm-up blocks the thread. A repeated loading state queues it again, but the work is
        // done once.
        QTimer::singleShot(0, this, [this] { prepareStatisticsCards(this); });
    } else if (value.hasError()) {
        auto* label = statsLabel(failureMessageFor(value.error()), 15, QFont::Normal, fixedRole(ThemeToken::danger), this);
        label->setObjectName(QStringLiteral("statisticsError"));
        // Failure messages can be long, so the label wraps instead of widening the view.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(24, 24, 24, 24);
        body_ = label;
    } else if (value.value().unfiltered) {
        // Say so rather than pass every game off as the chosen ones.
        body_ = new QWidget(this);
        auto* b = new QVBoxLayout(body_);
        b->setContentsMargins(0, 8, 0, 0);
        b->setSpacing(0);
        //% "The server did not apply the chosen time control and period: these figures count every game."
        auto* note = statsLabel(qtTrId("analysis_statistics_unfiltered"),
                                13, QFont::DemiBold, themeToken(colors.brightness(), kAppVisualStyle, ThemeToken::statisticsNoteInk), body_);
        note->setObjectName(QStringLiteral("statisticsUnfilteredNote"));
        note->setWordWrap(true);
        note->setContentsMargins(12, 8, 12, 8);
        setInk(note, ThemeToken::statisticsNoteInk);
        setSurface(note, {ThemeToken::statisticsNoteFill, ThemeToken::statisticsNoteFill, std::nullopt, 10, -1, 0});
        auto* noteRow = new QHBoxLayout;
        // The side margins match those of the card column, so the note lines up with the cards.
        noteRow->setContentsMargins(16, 0, 16, 0);
        noteRow->addWidget(note);
        b->addLayout(noteRow);
        // The note stays above the scroll area and remains in sight while the cards are scrolled.
        b->addWidget(statisticsCardsScroll(value.value(), body_), 1);
    } else {
        body_ = statisticsCardsScroll(value.value(), this);
    }
    // The spinner keeps its own size in the middle, while an error or the cards fill the view.
    box_->addWidget(body_, 1, value.isLoading() ? Qt::AlignCenter : Qt::Alignment());
    // A child created after its parent is on screen stays hidden until it is shown.
    body_->show();
}

}  // namespace pelvaro

#include "moc_statistics_cards.cpp"
