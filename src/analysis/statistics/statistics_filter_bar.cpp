#include "analysis/statistics/statistics_filter_bar.h"

#include "analysis/statistics/statistics_widgets.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/popups/sheet_look.h"
#include "shared/widgets/widget_support.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pelvaro {

namespace {
const QColor kBlue(0xFF2563EB);
}

TimeControlChip::TimeControlChip(const QString& label, bool selected, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent), selected_(selected) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setMinimumHeight(32);
    const AppColors colors = AppColors::of(parent);
    const QColor bg = colors.isDark() ? withOpacity(kBlue, 0.8) : kBlue;
    setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;font-weight:700;border:none;"
                                            "border-radius:14px;padding:4px 14px;font-size:13px;}")
                                 .arg(bg.name(QColor::HexArgb))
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
    setWindowTitle(pickText(QStringLiteral("Chọn khoảng ngày"), QStringLiteral("Select date range")));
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
    auto* cancel = new QPushButton(pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    ok_ = new QPushButton(pickText(QStringLiteral("Lưu"), QStringLiteral("Save")), this);
    ok_->setObjectName(QStringLiteral("dateRangeSave"));
    for (QPushButton* b : {cancel, ok_}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;font-weight:700;"
                                        "padding:8px 14px;}QPushButton:disabled{color:#9E9E9E;}")
                             .arg(kBlue.name()));
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pick);
    // A light scheme with blue as its primary colour, whatever the app's theme.
    setStyleSheet(QStringLiteral("QDialog{background:#FFFFFF;color:#1F2937;}QLabel{color:#1F2937;}"
                                 "QCalendarWidget QWidget{alternate-background-color:#EFF6FF;}"
                                 "QCalendarWidget QAbstractItemView{background:#FFFFFF;color:#1F2937;"
                                 "selection-background-color:%1;selection-color:white;}"
                                 "QCalendarWidget QToolButton{color:#1F2937;background:transparent;font-weight:600;}"
                                 "QCalendarWidget #qt_calendar_navigationbar{background:#FFFFFF;}")
                      .arg(kBlue.name()));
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
        inside.setBackground(QColor(0xFFDBEAFE));
        QTextCharFormat end;
        end.setBackground(kBlue);
        end.setForeground(Qt::white);
        const QDate last = end_.isValid() ? end_ : start_;
        for (QDate d = start_; d <= last; d = d.addDays(1)) calendar_->setDateTextFormat(d, inside);
        calendar_->setDateTextFormat(start_, end);
        calendar_->setDateTextFormat(last, end);
    }
    summary_->setText(start_.isValid() ? rangeLabel(AnalyticsRange::custom, DateRange{start_, end_.isValid() ? end_ : start_})
                                       : pickText(QStringLiteral("Chọn ngày bắt đầu"), QStringLiteral("Pick a start day")));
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
    track_->setStyleSheet(QStringLiteral("#timeControlTrack{background:%1;border-radius:17px;}")
                              .arg(sheetLook(colors.isDark()).track.name(QColor::HexArgb)));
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
