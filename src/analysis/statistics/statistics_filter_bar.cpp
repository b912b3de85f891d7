#include "analysis/statistics/statistics_filter_bar.h"

#include "analysis/statistics/statistics_widgets.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shared/widgets/widget_support.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pelvaro {

TimeControlChip::TimeControlChip(const QString& label, bool selected, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent), selected_(selected) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setMinimumHeight(32);
    const AppColors colors = AppColors::of(parent);
    // The sheet's accent, as the app's other segmented controls.
    const QColor bg = sheetLook(colors.isDark()).accentInk;
    setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:%2;font-weight:700;border:none;"
                                            "border-radius:14px;padding:4px 14px;font-size:13px;}")
                                 .arg(bg.name(QColor::HexArgb), contrastingTextColor(bg).name())
                           : QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:500;border:none;"
                                            "border-radius:14px;padding:4px 14px;font-size:13px;}")
                                 .arg(colors.textSecondary().name()));
    connect(this, &QPushButton::clicked, this, [action] {
        if (action) action();
    });
}

// ---------------------------------------------------------------- picker

DateRangePickerDialog::DateRangePickerDialog(const std::optional<DateRange>& initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dateRangePicker"));
    setWindowTitle(/*% "Select date range" */ qtTrId("analysis_select_date_range"));
    setModal(true);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 12);
    col->setSpacing(10);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("dateRangeSummary"));
    summary_->setFont(kitTextFont(18, QFont::Bold));
    col->addWidget(summary_);
    calendar_ = new QCalendarWidget(this);
    calendar_->setMinimumDate(firstPickableDate());
    calendar_->setMaximumDate(QDate::currentDate());
    calendar_->setSelectedDate(QDate::currentDate());
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    col->addWidget(calendar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(/*% "Cancel" */ qtTrId("common_cancel"), this);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    ok_ = new QPushButton(/*% "Save" */ qtTrId("common_save"), this);
    ok_->setObjectName(QStringLiteral("dateRangeSave"));
    // The app's sheet in its theme: wood and gold in the dark, parchment and brown in the light.
    const SheetLook look = sheetLook(parent);
    for (QPushButton* b : {cancel, ok_}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;font-weight:700;"
                                        "padding:8px 14px;}QPushButton:disabled{color:%2;}")
                             .arg(look.accentInk.name(), look.mutedInk.name()));
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pick);
    setStyleSheet(QStringLiteral("QDialog{background:%1;color:%2;border:1px solid %3;}QLabel{color:%2;}"
                                 "QCalendarWidget QWidget{alternate-background-color:%4;}"
                                 "QCalendarWidget QAbstractItemView{background:%1;color:%2;"
                                 "selection-background-color:%5;selection-color:%6;}"
                                 "QCalendarWidget QAbstractItemView:disabled{color:%7;}"
                                 "QCalendarWidget QToolButton{color:%2;background:transparent;font-weight:600;}"
                                 "QCalendarWidget QMenu{background:%1;color:%2;}"
                                 "QCalendarWidget QSpinBox{background:%4;color:%2;border:1px solid %3;}"
                                 "QCalendarWidget #qt_calendar_navigationbar{background:%8;}")
                      .arg(look.fill.name(), look.ink.name(), look.edge.name(QColor::HexRgb), look.field.name(),
                           look.accentInk.name(), contrastingTextColor(look.accentInk).name(), look.mutedInk.name(),
                           look.header.name()));
    rangeInside_ = withOpacity(look.accentInk, 0.22);
    rangeEnd_ = look.accentInk;
    if (initial && initial->start.isValid() && initial->end.isValid()) {
        start_ = std::clamp(initial->start, firstPickableDate(), QDate::currentDate());
        end_ = std::clamp(initial->end, firstPickableDate(), QDate::currentDate());
        calendar_->setSelectedDate(end_);
    }
    restyle();
}

void DateRangePickerDialog::pick(const QDate& day) {
    if (!day.isValid() || day < firstPickableDate() || day > QDate::currentDate()) return;
    if (!start_.isValid() || end_.isValid()) {
        start_ = day;
        end_ = QDate();
    } else if (day < start_) {
        end_ = start_;
        start_ = day;
    } else {
        end_ = day;
    }
    restyle();
}

std::optional<DateRange> DateRangePickerDialog::range() const {
    if (!start_.isValid() || !end_.isValid()) return std::nullopt;
    return DateRange{start_, end_};
}

void DateRangePickerDialog::restyle() {
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    if (start_.isValid()) {
        QTextCharFormat inside;
        inside.setBackground(rangeInside_);
        QTextCharFormat end;
        end.setBackground(rangeEnd_);
        end.setForeground(contrastingTextColor(rangeEnd_));
        const QDate last = end_.isValid() ? end_ : start_;
        for (QDate d = start_; d <= last; d = d.addDays(1)) calendar_->setDateTextFormat(d, inside);
        calendar_->setDateTextFormat(start_, end);
        calendar_->setDateTextFormat(last, end);
    }
    summary_->setText(start_.isValid() ? rangeLabel(AnalyticsRange::custom, DateRange{start_, end_.isValid() ? end_ : start_})
                                       : /*% "Pick a start day" */ qtTrId("analysis_pick_start_day"));
    ok_->setEnabled(range().has_value());
}

// ---------------------------------------------------------------- bar

StatisticsFilterBar::StatisticsFilterBar(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("statisticsFilterBar"));
    if (!inputs_.rangeLabel)
        inputs_.rangeLabel = [custom = inputs_.customRange](AnalyticsRange r) { return pelvaro::rangeLabel(r, custom); };
    picker_ = [](QWidget* owner, const std::optional<DateRange>& initial) -> std::optional<DateRange> {
        DateRangePickerDialog dialog(initial, owner);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.range();
    };
    const AppColors colors = AppColors::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    track_ = new QWidget(this);
    track_->setObjectName(QStringLiteral("timeControlTrack"));
    setSurface(track_, {ThemeToken::sheetTrack, ThemeToken::sheetTrack, std::nullopt, 17, -1, 0});
    auto* chips = new QHBoxLayout(track_);
    chips->setContentsMargins(3, 3, 3, 3);
    chips->setSpacing(2);
    const QStringList labels{timeModeName(3), timeModeName(2), timeModeName(1)};
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new TimeControlChip(labels[i], i == inputs_.timeControlIndex, [this, i] {
            if (inputs_.onTimeControlChanged) inputs_.onTimeControlChanged(i);
        }, track_);
        chips_ << chip;
        chips->addWidget(chip);
    }
    row->addWidget(track_);
    row->addStretch(1);
    rangeButton_ = new QPushButton(this);
    rangeButton_->setObjectName(QStringLiteral("rangeButton"));
    rangeButton_->setCursor(Qt::PointingHandCursor);
    rangeButton_->setText(kitIconGlyph(0xE916) + QStringLiteral("  ") + inputs_.rangeLabel(inputs_.range) +
                          QStringLiteral("  ") + kitIconGlyph(0xE5C5));
    rangeButton_->setProperty("label", inputs_.rangeLabel(inputs_.range));
    rangeButton_->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:12px;"
                                               "padding:6px 12px;font-size:13px;font-weight:600;font-family:'%4','%5';}")
                                    .arg(colors.textPrimary().name(), colors.cardBackground().name(),
                                         colors.border().name(), kitTextFont(13).family(), kitIconFont(13).family()));
    connect(rangeButton_, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("rangeMenu"));
        const SheetLook look = sheetLook(this);
        menu.setStyleSheet(QStringLiteral("QMenu{background:%1;color:%2;border:1px solid %3;padding:4px;}"
                                          "QMenu::item{padding:6px 18px;border-radius:6px;}"
                                          "QMenu::item:selected{background:%4;color:%2;}")
                               .arg(look.fill.name(), look.ink.name(), look.edge.name(QColor::HexRgb),
                                    withOpacity(look.accentInk, 0.22).name(QColor::HexArgb)));
        for (AnalyticsRange r : enumValues<AnalyticsRange>())
            menu.addAction(inputs_.rangeLabel(r), this, [this, r] { choose(r); });
        menu.exec(rangeButton_->mapToGlobal(QPoint(0, rangeButton_->height() + 4)));
    });
    row->addWidget(rangeButton_);
}

QStringList StatisticsFilterBar::menuLabels() const {
    QStringList out;
    for (AnalyticsRange r : enumValues<AnalyticsRange>()) out << inputs_.rangeLabel(r);
    return out;
}

void StatisticsFilterBar::choose(AnalyticsRange range) {
    if (range != AnalyticsRange::custom) {
        if (inputs_.onRangeSelected) inputs_.onRangeSelected(range);
        return;
    }
    std::optional<DateRange> initial;
    if (inputs_.customRange) initial = DateRange{inputs_.customRange->start, inputs_.customRange->end};
    const auto picked = picker_ ? picker_(this, initial) : std::nullopt;
    if (picked && inputs_.onCustomRangePicked) inputs_.onCustomRangePicked(*picked);
}

void StatisticsFilterBar::paintEvent(QPaintEvent*) {}

}  // namespace pelvaro
