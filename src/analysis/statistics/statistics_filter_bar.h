#pragma once

// The time-control chips and the period menu of the metrics page, with the
// custom date-range picker (1 January 2020 to today). The bar keeps no
// state: the page rebuilds it with each choice.

#include "analysis/statistics/statistics_models.h"

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QMenu;

namespace pelvaro {

class TimeControlChip : public QPushButton {
public:
    TimeControlChip(const QString& label, bool selected, std::function<void()> action, QWidget* parent = nullptr);
    bool selected() const { return selected_; }

private:
    bool selected_;
};

// Picks a start and an end day between firstPickableDate() and today.
class DateRangePickerDialog : public QDialog {
public:
    DateRangePickerDialog(const std::optional<DateRange>& initial, QWidget* parent = nullptr);
    std::optional<DateRange> range() const;
    QCalendarWidget* calendar() const { return calendar_; }
    // A tap: the first sets the start, the second the end (swapped when earlier).
    void pick(const QDate& day);
    QPushButton* confirmButton() const { return ok_; }

private:
    void restyle();
    QCalendarWidget* calendar_;
    QLabel* summary_;
    QPushButton* ok_;
    QDate start_, end_;
    QColor rangeInside_, rangeEnd_;  // the picked days, in the sheet's accent
};

class StatisticsFilterBar : public QWidget {
public:
    struct Inputs {
        int timeControlIndex = 0;
        AnalyticsRange range = AnalyticsRange::last30Days;
        std::optional<DateRange> customRange;
        std::function<void(int)> onTimeControlChanged;
        std::function<void(AnalyticsRange)> onRangeSelected;
        std::function<void(DateRange)> onCustomRangePicked;
        std::function<QString(AnalyticsRange)> rangeLabel;
    };
    // The picker; tests replace it. Answers none when cancelled.
    using Picker = std::function<std::optional<DateRange>(QWidget* parent, const std::optional<DateRange>& initial)>;

    explicit StatisticsFilterBar(Inputs inputs, QWidget* parent = nullptr);
    void setPicker(Picker picker) { picker_ = std::move(picker); }
    QList<TimeControlChip*> chips() const { return chips_; }
    QPushButton* rangeButton() const { return rangeButton_; }
    // The menu entry of a period, as the user would choose it.
    void choose(AnalyticsRange range);
    QStringList menuLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs inputs_;
    Picker picker_;
    QList<TimeControlChip*> chips_;
    QPushButton* rangeButton_;
    QWidget* track_;
};

}  // namespace pelvaro
