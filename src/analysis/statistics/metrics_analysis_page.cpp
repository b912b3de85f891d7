/*
 * Puts a statistics page together from a header, two game tabs, a filter bar and a content view.
 * Game index, time-control index, period and custom dates decide what is asked for; a tab click or
 * a callback of the bar changes them and calls rebuild(), which replaces the bar and the content
 * with new widgets. The parts that stay get their texts, fonts and colours from restyle(), so a
 * theme change needs both calls. The constructor makes both calls last, because they use the
 * labels, tabs and holders built before them.
 */
#include "analysis/statistics/metrics_analysis_page.h"

#include "analysis/statistics/statistics_cards.h"
#include "analysis/colour_box.h"
#include "analysis/statistics/statistics_widgets.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The type parameter lets the theme button be a FadeButton, whose fadeIn() the theme handler
// calls, while the others stay plain push buttons.
template <class Button = QPushButton>
Button* roundButton(uint glyph, const QString& name, QWidget* parent) {
    auto* b = new Button(kitIconGlyph(glyph), parent);
    b->setObjectName(name);
    b->setFont(kitIconFont(22));
    b->setFixedSize(42, 42);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    return b;
}

}  // namespace

MetricsAnalysisPage::MetricsAnalysisPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("metricsAnalysisPage"));
    attachContainer(this, container_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("metricsHeader"));
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(8, 8, 12, 0);
    bar->setSpacing(6);
    back_ = roundButton(0xE092, QStringLiteral("metricsBack"), header);
    connect(back_, &QPushButton::clicked, this, [this] { container_.read(routerProvider)->go(QStringLiteral("/")); });
    bar->addWidget(back_);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("metricsTitle"));
    title_->setFont(kitTextFont(19, QFont::Bold));
    title_->setTextFormat(Qt::PlainText);
    bar->addWidget(title_, 1);
    theme_ = roundButton<FadeButton>(0xE37A, QStringLiteral("metricsTheme"), header);
    connect(theme_, &QPushButton::clicked, this, [this] { container_.read(themeControllerProvider)->toggleBrightness(); });
    bar->addWidget(theme_);
    idle_ = roundButton(0xF237, QStringLiteral("metricsIdle"), header);
    bar->addWidget(idle_);
    settings_ = roundButton(0xE8B8, QStringLiteral("metricsSettings"), header);
    connect(settings_, &QPushButton::clicked, this, [this] { openQuickSettings(this); });
    bar->addWidget(settings_);
    col->addWidget(header);

    tabTrack_ = new QWidget(this);
    tabTrack_->setObjectName(QStringLiteral("metricsTabs"));
    auto* tabs = new QHBoxLayout(tabTrack_);
    tabs->setContentsMargins(4, 4, 4, 4);
    tabs->setSpacing(4);
    for (int i = 0; i < 2; ++i) {
        // The same two texts are set again by the language listener below, so a change to one
        // place belongs in the other too.
        auto* t = new QPushButton(i == 0 ? /*% "Chess" */ qtTrId("common_chess") : /*% "Xiangqi" */ qtTrId("common_xiangqi"), tabTrack_);
        t->setObjectName(QStringLiteral("metricsTab%1").arg(i));
        t->setCursor(Qt::PointingHandCursor);
        t->setMinimumHeight(36);
        connect(t, &QPushButton::clicked, this, [this, i] { setGameIndex(i); });
        tabs->addWidget(t, 1);
        // A tab's position in tabs_ is its game index; restyle() compares the two to find the
        // chosen tab.
        tabs_ << t;
    }
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(16, 0, 16, 0);
    tabRow->addWidget(tabTrack_);
    col->addLayout(tabRow);

    // The two holders stay for the life of the page and keep their places in the column, while
    // rebuild() swaps the single visible child inside each.
    filterHolder_ = new QWidget(this);
    auto* filterRow = new QHBoxLayout(filterHolder_);
    filterRow->setContentsMargins(16, 0, 16, 0);
    col->addWidget(filterHolder_);

    contentHolder_ = new QWidget(this);
    auto* holder = new QHBoxLayout(contentHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    col->addWidget(contentHolder_, 1);

    auto* themeController = container_.read(themeControllerProvider).get();
    connect(themeController, &ThemeController::changed, this, [this] {
        // The icon cross-fades to the new brightness.
        theme_->fadeIn(300);
        restyle();
        rebuild();
    });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) {
        for (int i = 0; i < tabs_.size(); ++i)
            tabs_[i]->setText(i == 0 ? /*% "Chess" */ qtTrId("common_chess")
                                     : /*% "Xiangqi" */ qtTrId("common_xiangqi"));
        // The title contains translated words, and restyle() is where it is composed and set.
        restyle();
        // The content follows by itself; the bar is built in one language.
        rebuildFilterBar();
    });
    restyle();
    rebuild();
    // Once, after the first frame; a failing recorder changes nothing.
    QPointer<MetricsAnalysisPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Exceptions must not travel through Qt's event loop, so whatever the recorder throws ends
        // here.
        try {
            self->container_.read(analyticsProvider)->logViewSystemStats(QStringLiteral("general"));
        } catch (...) {
        }
    });
}

QString MetricsAnalysisPage::title() const {
    return /*% "Metrics analysis - " */ qtTrId("analysis_metrics_analysis") + (gameIndex_ == 0 ? /*% "Chess" */ qtTrId("common_chess") : /*% "Xiangqi" */ qtTrId("common_xiangqi"));
}

// With chess and the first time control the key is "0_0_" followed by the period's name. The dates
// of a custom period are not part of it, so two different custom ranges share one key.
QString MetricsAnalysisPage::contentKey() const {
    return QString::number(gameIndex_) + u'_' + QString::number(timeControlIndex_) + u'_' + enumName(range_);
}

// Anything but 0 counts as Xiangqi, so 7 becomes 1. Choosing the game already shown returns early
// and keeps the present content instead of loading it again.
void MetricsAnalysisPage::setGameIndex(int index) {
    index = index == 0 ? 0 : 1;
    if (index == gameIndex_) return;
    gameIndex_ = index;
    restyle();
    rebuild();
}

// The picker is remembered because each new bar has to be given it again. An empty one is stored
// too, but the present bar keeps what it has.
void MetricsAnalysisPage::setRangePicker(StatisticsFilterBar::Picker picker) {
    picker_ = std::move(picker);
    if (filterBar_ && picker_) filterBar_->setPicker(picker_);
}

void MetricsAnalysisPage::rebuildFilterBar() {
    // The bar keeps no state: each choice builds it anew. The old one goes
    // later, as its own click or menu may still be on the stack.
    if (filterBar_) {
        filterBar_->hide();
        filterBar_->deleteLater();
    }
    StatisticsFilterBar::Inputs in;
    in.timeControlIndex = timeControlIndex_;
    in.range = range_;
    in.customRange = customRange_;
    // The dates are captured by value: the label belongs to the range this bar was built with, and
    // a newly picked range brings a new bar.
    in.rangeLabel = [custom = customRange_](AnalyticsRange r) { return rangeLabel(r, custom); };
    in.onTimeControlChanged = [this](int index) {
        timeControlIndex_ = index;
        rebuild();
    };
    in.onRangeSelected = [this](AnalyticsRange r) {
        range_ = r;
        rebuild();
    };
    in.onCustomRangePicked = [this](DateRange d) {
        customRange_ = d;
        // Picking dates also selects the custom period. The dates stay in customRange_ when
        // another period is chosen later, and are still handed to the bar and the query.
        range_ = AnalyticsRange::custom;
        rebuild();
    };
    filterBar_ = new StatisticsFilterBar(std::move(in), filterHolder_);
    if (picker_) filterBar_->setPicker(picker_);
    filterHolder_->layout()->addWidget(filterBar_);
    filterBar_->show();
}

void MetricsAnalysisPage::rebuild() {
    rebuildFilterBar();
    if (content_) {
        // Hidden at once, since deletion waits for the event loop: a hidden widget takes no room
        // in the layout, so old and new content never share the holder side by side.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new StatisticsContentView(
        container_, filteredAnalysisQuery(gameIndex_ == 0 ? GameType::chess : GameType::xiangqi,
                                          timeControlForIndex(timeControlIndex_), range_, customRange_),
        contentHolder_);
    content_->setObjectName(contentKey());
    contentHolder_->layout()->addWidget(content_);
    content_->show();
}

// The tab and accent colours are looked up here and set as fixed values, so this has to run again
// after a theme change. It also runs on a change of game, which alters the title and the marked
// tab.
void MetricsAnalysisPage::restyle() {
    const AppColors colors = AppColors::of(this);
    const SheetLook sheet = sheetLook(colors.isDark());
    title_->setText(title());
    setInk(title_, ThemeToken::sheetTitle);
    theme_->setText(kitIconGlyph(colors.isDark() ? 0xE1B0 : 0xE37A));
    // The cast gives the braced list one element type; with a FadeButton pointer among QPushButton
    // pointers it could not be deduced.
    for (QPushButton* b : {back_, static_cast<QPushButton*>(theme_), idle_, settings_}) setIconButtonLook(b, ThemeToken::sheetTitle, 21);
    setSurface(tabTrack_, {ThemeToken::sheetTrack, ThemeToken::sheetTrack, std::nullopt, 22, -1, 0});
    // The chosen game is the app's primary, as the other primaries, not the colour theme's.
    const QColor accent = roleColour(this, ThemeToken::woodAccent);
    for (int i = 0; i < tabs_.size(); ++i) {
        const bool on = i == gameIndex_;
        tabs_[i]->setFont(kitTextFont(15, on ? QFont::Bold : QFont::DemiBold));
        setTextColour(tabs_[i], on ? roleColour(this, ThemeToken::woodOnAccent) : sheet.mutedInk);
        setColourBox(tabs_[i], {on ? accent : QColor(Qt::transparent)}, 18);
    }
    update();
}

void MetricsAnalysisPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPageGround(p, rect(), AppColors::of(this).isDark());
}

// The builder keeps a pointer to the container, which therefore has to outlive its use by the
// router. Each call makes a new page, without a parent.
void installStatisticsPages(AppRouter& router, ProviderContainer& container) {
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/analytics"),
                      [c](const NavigationState&) -> QWidget* { return new MetricsAnalysisPage(*c); });
}

}  // namespace pelvaro
