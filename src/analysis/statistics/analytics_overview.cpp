/*
 * Shows the analysis of the last 30 days of rapid games as a column of cards: a results ring,
 * three figures, a rating card and, for game kind 0, two detail cards. The view turns its game
 * kind into a query key, watches that key and passes each result to one function, which replaces
 * the whole body with a spinner, an error text or the cards. A language or theme change reads the
 * current key again and takes the same route, because texts and inks are fixed when a body is
 * built. The cards paint themselves over a shared background routine.
 */
#include "analysis/statistics/analytics_overview.h"

#include "services/failure_text.h"

#include "analysis/statistics/statistics_cards.h"
#include "analysis/statistics/statistics_services.h"
#include "analysis/statistics/statistics_widgets.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {

// The profile's parchment palette.
const QColor kDarkText = fixedRole(ThemeToken::inkOnLight);
const QColor kLabelBrown = fixedRole(ThemeToken::statisticsLabel);
const QColor kGold = fixedRole(ThemeToken::statisticsGold);
const QColor kCream = fixedRole(ThemeToken::headerCardTop);
const QColor kBrown = fixedRole(ThemeToken::headerCardEdge);
const QColor kWinTeal = fixedRole(ThemeToken::statisticsWinGreen);  // the parchment's green
const QColor kLossRed = fixedRole(ThemeToken::accentRed);

// The cards' ground and inks: the parchment in the light theme, the sheets'
// wood with light inks in the dark one.
struct CardInk {
    // `ring` serves twice: it colours the win-rate arc and also the count and bar of the draw row.
    QColor top, foot, rim, text, label, ring;
};

// The inks are plain values. Code that asks while painting follows the theme at its next paint,
// but labels and figures given an ink at construction keep it until the body is rebuilt.
CardInk cardInk(bool dark) {
    if (!dark) return {kCream, fixedRole(ThemeToken::headerCardFoot), withOpacity(kGold, 0.76), kDarkText, kLabelBrown, kBrown};
    const SheetLook look = sheetLook(true);
    return {look.fill, look.fillEnd, withOpacity(look.edge, 0.6), look.ink, look.mutedInk, look.accentInk};
}

// The shadow goes first, 2 px lower, so the card covers all but its lower edge. Callers leave 4 px
// free below `r` for it: a widget 100 high has its card from 2 to 96 and the shadow down to 98.
// Pen and brush are left changed for the caller.
void paintCard(QPainter& p, const QRectF& r, const CardInk& ink, bool diagonal) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(fixedRole(ThemeToken::shadow), 50 / 255.));
    p.drawRoundedRect(r.translated(0, 2), 22, 22);
    QLinearGradient g(r.topLeft(), diagonal ? r.bottomRight() : r.bottomLeft());
    g.setColorAt(0, ink.top);
    g.setColorAt(1, ink.foot);
    p.setBrush(g);
    p.setPen(QPen(ink.rim, 1.5));
    p.drawRoundedRect(r, 22, 22);
}

// A cream section with a gold border, as the profile's own cards.
class Section : public QWidget {
public:
    // The 2 px extra at the bottom match the card's deeper inset there. With margin 16 the content
    // sits 14 px from the card's edge on both sides, 16 - 2 above and 18 - 4 below. A null child
    // gives an empty card.
    explicit Section(QWidget* child, QWidget* parent = nullptr, int margin = 16) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(margin, margin, margin, margin + 2);
        if (child) box->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCard(p, QRectF(rect()).adjusted(2, 2, -2, -4), cardInk(sheetLook(this).dark), false);
    }
};

// A 1.5 px line centred in a strip 10 px high, from 4.25 to 5.75, fading from the middle to
// nothing at both ends.
class FadeDivider : public QWidget {
public:
    explicit FadeDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.5, withOpacity(kGold, 0.3));
        g.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, height() / 2.0 - 0.75, width(), 1.5), g);
    }
};

// A figure in one of the parchment's deep inks.
class OutlinedValue : public QWidget {
public:
    // The width of the text is not reported to the layout. A figure wider than its widget starts
    // left of zero and is cut equally at both ends.
    OutlinedValue(QString text, QColor colour, QWidget* parent) : QWidget(parent), text_(std::move(text)), colour_(colour) {
        setFixedHeight(36);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = kitTextFont(26, QFont::Black);
        const QFontMetricsF fm(f);
        const qreal w = fm.horizontalAdvance(text_);
        QPainterPath path;
        // `addText` takes the baseline, not the top. With height 36, ascent 24 and descent 6 the
        // baseline is (36 + 24 - 6) / 2 = 27, so the text spans 3 to 33 and is centred.
        path.addText(QPointF((width() - w) / 2, (height() + fm.ascent() - fm.descent()) / 2), f, text_);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawPath(path);
    }

private:
    QString text_;
    QColor colour_;
};

// Returns a card without a parent; the caller must put it into a layout that ends up on a widget,
// which then owns it.
QWidget* figureCard(const QString& value, const QString& label, const QColor& colour, const QString& name,
                    const CardInk& ink) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    // The figure keeps its hue, deepened until it reads on the parchment.
    auto* v = new OutlinedValue(value, legibleOn(colour, ink.top, 3.0), inner);
    v->setObjectName(name);
    // The figure's class is local to this source, so code elsewhere can read the number only
    // through this property, on the widget found by its object name.
    v->setProperty("text", value);
    col->addWidget(v);
    auto* l = statsLabel(label, 13, QFont::DemiBold, ink.label, inner);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
    return new Section(inner, nullptr, 12);
}

}  // namespace

// ---------------------------------------------------------------- ring card

ResultsRingCard::ResultsRingCard(const UserAnalysisStats& stats, QWidget* parent) : QWidget(parent), stats_(stats) {
    setObjectName(QStringLiteral("resultsRingCard"));
    setMinimumHeight(180);
    const int ms = statisticsTimingOf(parent).ringMs;
    if (ms > 0) {
        // Starts from zero so the first paint shows an empty ring. `progress_` itself advances
        // linearly with time; the `shown` functions bend it by one shared curve, which keeps ring,
        // bars and counts in step. With a duration of 0 or less no animation is made.
        progress_ = 0;
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(ms);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
        animation_->start();
    }
}

double ResultsRingCard::shownRing() const { return ringTarget() * easeOutCubicCurve().valueForProgress(progress_); }

// Rows are 0 wins, 1 draws, 2 losses, the order of the `rows` table in `paintEvent`; change them
// together. A row out of range is clamped to the nearest one.
double ResultsRingCard::shownBar(int row) const {
    const qint64 counts[] = {stats_.wins, stats_.draws, stats_.losses};
    return barShare(counts[std::clamp(row, 0, 2)], stats_.totalGames) * easeOutCubicCurve().valueForProgress(progress_);
}

// Each count is rounded by itself: 7 wins at curve value 0.5 give 3.5 and show as 4. The three
// need not add up to a whole until the curve reaches 1.
qint64 ResultsRingCard::shownCount(int row) const {
    const qint64 counts[] = {stats_.wins, stats_.draws, stats_.losses};
    return std::llround(double(counts[std::clamp(row, 0, 2)]) * easeOutCubicCurve().valueForProgress(progress_));
}

void ResultsRingCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -4);
    const CardInk ink = cardInk(sheetLook(this).dark);
    paintCard(p, r, ink, true);

    // The ring.
    const qreal d = std::min(r.height() - 36, r.width() * 0.34);
    // At the minimum height of 180, `r` is 174 high and the ring 138 across, unless the card is
    // narrower than about 406, where 34 % of its width takes over.
    const QRectF ring(r.left() + 22, r.center().y() - d / 2, d, d);
    const qreal stroke = std::max(10.0, d / 11);
    // A pen is centred on its path, so the arc moves in by half a stroke to keep the outer edge
    // inside `ring`.
    const QRectF arc = ring.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(kGold, 0.22), stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(arc);
    const double share = shownRing();
    // Nothing is drawn for zero, as the round cap could leave a dot at the top.
    if (share > 0) {
        p.setPen(QPen(ink.ring, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting
        // at 90 * 16 means twelve o'clock, and the minus sign runs clockwise: a share of 0.55 is
        // 198 degrees, or -3168.
        p.drawArc(arc, 90 * 16, -int(std::round(share * 360 * 16)));
    }
    p.setPen(ink.text);
    p.setFont(kitTextFont(std::max(16.0, d / 5.2), QFont::Black));
    // The percentage ends 6 px below the ring's centre and the caption starts 8 px below it, so
    // the two boxes never overlap.
    const QRectF top(ring.left(), ring.top(), ring.width(), ring.height() / 2 + 6);
    // The percentage is the final one from the first frame; only the arc grows towards it.
    p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, percentOneDecimal(stats_.winRate));
    p.setPen(ink.label);
    p.setFont(kitTextFont(std::max(11.0, d / 11), QFont::DemiBold));
    p.drawText(QRectF(ring.left(), ring.center().y() + 8, ring.width(), ring.height() / 2 - 8),
               Qt::AlignHCenter | Qt::AlignTop, /*% "Win Rate" */ qtTrId("analysis_win_rate"));

    // The three rows.
    const qreal left = ring.right() + 28;
    const qreal width = r.right() - 22 - left;
    // At the minimum height a row is 46 high: text in the upper 32, the bar from 34 to 41, and 5
    // px free before the next row.
    const qreal rowH = (r.height() - 36) / 3;
    // The ids are only marked here and translated at each paint.
    const std::tuple<const char*, QColor> rows[] = {
        //% "Win"
        {QT_TRID_NOOP("common_win"), kWinTeal},
        //% "Draw"
        {QT_TRID_NOOP("common_draw"), ink.ring},
        //% "Loss"
        {QT_TRID_NOOP("common_loss"), kLossRed}};
    for (int i = 0; i < 3; ++i) {
        const auto& [textId, colour] = rows[i];
        const qreal y = r.top() + 18 + i * rowH;
        const QRectF textRow(left, y, width, rowH - 14);
        p.setFont(kitTextFont(15, QFont::DemiBold));
        p.setPen(ink.text);
        p.drawText(textRow, Qt::AlignLeft | Qt::AlignVCenter, qtTrId(textId));
        p.setFont(kitTextFont(17, QFont::Black));
        // Light row colours get a darker shade on cream.
        p.setPen(legibleOn(colour, ink.foot));
        p.drawText(textRow, Qt::AlignRight | Qt::AlignVCenter, QString::number(shownCount(i)));
        const QRectF bar(left, y + rowH - 12, width, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(kGold, 0.5));
        p.drawRoundedRect(bar, 3.5, 3.5);
        const double part = shownBar(i);
        if (part > 0) {
            p.setBrush(colour);
            // A bar is at least as wide as its height, or the rounded ends would collapse: 1 % of
            // a 200 px track would be 2 px and is drawn as 7. A zero share draws no bar at all.
            p.drawRoundedRect(QRectF(bar.left(), bar.top(), std::max(7.0, bar.width() * part), bar.height()), 3.5, 3.5);
        }
    }
}

// ---------------------------------------------------------------- tab

AnalyticsOverview::AnalyticsOverview(ProviderContainer& container, int gameKindIndex, QWidget* parent)
    : QWidget(parent), container_(container), index_(gameKindIndex == 0 ? 0 : 1) {
    setObjectName(QStringLiteral("analyticsOverview"));
    attachContainer(this, container_);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    // Must come after `box_` is set, because it shows the current value at once and that adds a
    // widget to the box.
    watchKey();
    container_.listen(appLocalizationsProvider, this, [this](const auto&) {
        showValue(container_.read(userAnalysisProvider(key())));
    });
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this,
            [this] { showValue(container_.read(userAnalysisProvider(key()))); });
}

// Only the game type varies; range and time control are fixed.
UserAnalysisQuery AnalyticsOverview::key() const {
    return {index_ == 0 ? GameType::xiangqi : GameType::xiangqi_hidden, AnalyticsRange::last30Days,
            TimeControlType::rapid};
}

// Folds every index but 0 to 1, as the constructor does. An unchanged kind returns early, which
// spares a rebuild and a replay of the ring animation.
void AnalyticsOverview::setGameKindIndex(int index) {
    index = index == 0 ? 0 : 1;
    if (index == index_) return;
    index_ = index;
    watchKey();
}

void AnalyticsOverview::watchKey() {
    // One listener at a time: the old key's results stop reaching this view.
    watching_ = std::make_unique<QObject>();
    const UserAnalysisQuery k = key();
    // `watch` returns the present value, shown right away; later ones come through the callback,
    // tied to `watching_`.
    showValue(container_.watch(userAnalysisProvider(k), watching_.get(),
                          [this](const AsyncValue<UserAnalysis>& v) { showValue(v); }));
}

// Builds a new body for every value. The old one is hidden at once, since its deletion waits for
// the event loop and both would otherwise take up room in the layout. Loading is tested first,
// then the error, so `value()` is read only when neither holds.
void AnalyticsOverview::showValue(const AsyncValue<UserAnalysis>& value) {
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    const CardInk ink = cardInk(container_.read(themeControllerProvider)->colors().isDark());
    if (value.isLoading()) {
        body_ = new QWidget(this);
        body_->setObjectName(QStringLiteral("overviewLoading"));
        body_->setMinimumHeight(200);
        auto* b = new QVBoxLayout(body_);
        b->addWidget(new StatsSpinner(kGold, 40, body_), 0, Qt::AlignCenter);
        // Put off until control is back in the event loop, so the body is in place first. With
        // `this` as context the call is dropped if the view is destroyed before then.
        QTimer::singleShot(0, this, [this] { prepareStatisticsCards(this); });
    } else if (value.hasError()) {
        // The raw error goes to the log only; the label shows the text `failureMessageFor` makes
        // of it.
        qDebug().noquote() << QStringLiteral("🔍 [AnalyticsOverview] Load error: ") + value.error() + u'\n';
        auto* label = statsLabel(/*% "Error loading analytics: " */ qtTrId("analysis_error_loading_analytics") +
                                     failureMessageFor(value.error()),
                                 16, QFont::DemiBold, ink.text, this);
        label->setObjectName(QStringLiteral("overviewError"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMinimumHeight(200);
        // On parchment of its own: the page behind is dark or light with the theme.
        const QMargins padding(16, 16, 16, 16);
        if (container_.read(themeControllerProvider)->colors().isDark())
            setSurface(label, {ThemeToken::sheetFill, ThemeToken::sheetEdge, std::nullopt, 22, -1, 0.6, padding});
        else
            setSurface(label, {ThemeToken::headerCardTop, ThemeToken::statisticsGold, std::nullopt, 22, -1, 0.76, padding});
        body_ = label;
    } else {
        const UserAnalysis& a = value.value();
        const UserAnalysisStats& s = a.stats;
        body_ = new QWidget(this);
        body_->setObjectName(QStringLiteral("overviewData"));
        auto* col = new QVBoxLayout(body_);
        col->setContentsMargins(0, 0, 0, 48);
        col->setSpacing(14);
        col->addWidget(new ResultsRingCard(s, body_));
        auto* figures = new QHBoxLayout;
        figures->setSpacing(12);
        figures->addWidget(figureCard(QString::number(s.totalGames), /*% "Total Games" */ qtTrId("analysis_total_games"),
                                      fixedRole(ThemeToken::statisticsFigureGames), QStringLiteral("figureGames"), ink), 1);
        figures->addWidget(figureCard(percentOneDecimal(s.winRate), /*% "Win Rate" */ qtTrId("analysis_win_rate"),
                                      fixedRole(ThemeToken::statisticsFigureWinRate), QStringLiteral("figureWinRate"), ink), 1);
        figures->addWidget(figureCard(percentOneDecimal(s.accuracy), /*% "Accuracy" */ qtTrId("analysis_accuracy"),
                                      fixedRole(ThemeToken::woodCrimson), QStringLiteral("figureAccuracy"), ink), 1);
        // Until here the three figure cards have no parent; joining their row to the body's column
        // hands them to `body_`.
        col->addLayout(figures);
        col->addWidget(new FadeDivider(body_));
        col->addWidget(new Section(new EloInfoCard(s, QColor(Qt::transparent), ink.text, body_), body_));
        // `index_` fits the value shown, because a change of kind drops the old listener before
        // the new key is watched. For kind 1 the column ends with the rating card.
        if (index_ == 0) {
            col->addWidget(new Section(new StatisticsOverviewCard(s, a.phases, false, ink.text, body_), body_));
            col->addSpacing(4);
            col->addWidget(new Section(new MoveQualityPanel(s.moveAccuracy, s.mistakes, s.blunders, s.brilliantMoves,
                                                            s.totalMoves, ink.text, {}, body_),
                                       body_));
        }
    }
    box_->addWidget(body_);
    // A child created under a parent already on screen starts hidden, so it is shown explicitly.
    body_->show();
}

}  // namespace pelvaro
