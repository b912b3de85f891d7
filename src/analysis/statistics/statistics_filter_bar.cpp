/*
 * Builds the row that filters the metrics page: chips for the time control and a button whose menu
 * picks a period, with a calendar dialog for a custom one. Data enters the bar once, as its
 * inputs, and leaves through the callbacks; a choice never changes the bar's own look. A chip
 * reports its index straight away, while a menu entry goes through choose, which reports a fixed
 * period directly and runs the picker for a custom one. In the dialog each tap changes the two
 * stored days, and restyle then redraws the calendar marks, the summary and the Save button from
 * them.
 */
#include "analysis/statistics/statistics_filter_bar.h"

#include "analysis/statistics/statistics_widgets.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shared/widgets/widget_support.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pelvaro {

namespace {
// A window of its own (the picker, the range menu) in the sheets' colours of
// the theme: the palette, which its controls and the calendar's parts read.
void useSheetPalette(QWidget* window, const SheetLook& look) {
    QPalette pal = window->palette();
    // Text on the accent colour is derived from the accent itself, so selected entries stay
    // readable in either theme.
    const QColor onAccent = contrastingTextColor(look.accentInk);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only the ink differs in the disabled group; its surfaces stay the same, so a disabled
        // control does not leave a patch in another colour.
        const bool off = group == QPalette::Disabled;
        pal.setColor(group, QPalette::Window, look.fill);
        pal.setColor(group, QPalette::Base, look.fill);
        pal.setColor(group, QPalette::AlternateBase, look.field);
        pal.setColor(group, QPalette::Button, look.field);
        for (QPalette::ColorRole ink : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(group, ink, off ? look.mutedInk : look.ink);
        pal.setColor(group, QPalette::Highlight, look.accentInk);
        pal.setColor(group, QPalette::HighlightedText, onAccent);
    }
    window->setPalette(pal);
    // The calendar's day table keeps a palette of its own: given the sheet's too.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) view->setPalette(pal);
    // The calendar's month bar is drawn in Highlight: the sheet's header there, in its ink.
    if (QWidget* bar = window->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        // Starts from the window's palette, so the bar differs from it in the two highlight roles
        // alone.
        QPalette barPal = pal;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            barPal.setColor(group, QPalette::Highlight, look.header);
            barPal.setColor(group, QPalette::HighlightedText, look.ink);
        }
        bar->setPalette(barPal);
    }
}
}  // namespace

// The chosen state is fixed here, look and font included. Showing another chip as chosen takes new
// chips, as a click only runs the action.
TimeControlChip::TimeControlChip(const QString& label, bool selected, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent), selected_(selected) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(32);
    setFont(kitTextFont(13, selected ? QFont::Bold : QFont::Medium));
    // The chosen chip is the app's primary, as every chosen control.
    if (selected) {
        setPrimaryLook(this, 14, QMargins(14, 4, 14, 4));
    } else {
        setSurface(this, {ThemeToken::sheetAccentInk, ThemeToken::sheetAccentInk, std::nullopt, 14, 0, 0, QMargins(14, 4, 14, 4)});
        setInk(this, ThemeToken::textSecondary);
    }
    connect(this, &QPushButton::clicked, this, [action] {
        // An empty std::function throws when called, so a chip without an action simply does
        // nothing.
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
    // The limits come before the selected day. They hold for clicks in the calendar; pick checks
    // the same limits again because it can also be called directly.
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
        b->setFont(kitTextFont(14, QFont::Bold));
        setSurface(b, {ThemeToken::sheetFill, ThemeToken::sheetFill, std::nullopt, 8, 0, 0, QMargins(14, 8, 14, 8)});
        setInk(b, ThemeToken::sheetAccentInk);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // The calendar's own selection is a single day, so the range is kept in start_ and end_ and
    // built up by pick from the clicks.
    connect(calendar_, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pick);
    // Has to come after the calendar is built, because it looks up the calendar's table and month
    // bar among the children.
    useSheetPalette(this, look);
    // Both colours must be set before the restyle at the end of the constructor, which paints the
    // initial range with them.
    rangeInside_ = withOpacity(look.accentInk, 0.22);
    rangeEnd_ = look.accentInk;
    // An initial range counts only with two valid days, and each is then pulled into the pickable
    // span: 20 December 2019 to 10 January 2020 opens as 1 to 10 January 2020. Without one, both
    // days stay null and Save is disabled.
    if (initial && initial->start.isValid() && initial->end.isValid()) {
        start_ = std::clamp(initial->start, firstPickableDate(), QDate::currentDate());
        end_ = std::clamp(initial->end, firstPickableDate(), QDate::currentDate());
        calendar_->setSelectedDate(end_);
    }
    restyle();
}

void DateRangePickerDialog::pick(const QDate& day) {
    if (!day.isValid() || day < firstPickableDate() || day > QDate::currentDate()) return;
    // A tap begins a new range when there is no start yet or the last range is complete. Tapping
    // the 10th, the 5th and the 20th gives first the 10th alone, then 5 to 10, then the 20th alone
    // with no end. Tapping the same day twice gives a range of one day.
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

// None until both days are picked. restyle enables Save by this same answer, so the button and the
// result cannot disagree.
std::optional<DateRange> DateRangePickerDialog::range() const {
    if (!start_.isValid() || !end_.isValid()) return std::nullopt;
    return DateRange{start_, end_};
}

void DateRangePickerDialog::restyle() {
    // A null date clears the formats of all days, which removes the marks of the previous range
    // before the new ones are set.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    if (start_.isValid()) {
        QTextCharFormat inside;
        inside.setBackground(rangeInside_);
        QTextCharFormat end;
        end.setBackground(rangeEnd_);
        end.setForeground(contrastingTextColor(rangeEnd_));
        // With only the start picked, the range is drawn as that one day.
        const QDate last = end_.isValid() ? end_ : start_;
        // The order matters: the whole span gets the light tint first, then the two ends are
        // overwritten with the full accent. For the 3rd to the 6th, the 4th and 5th keep the tint.
        for (QDate d = start_; d <= last; d = d.addDays(1)) calendar_->setDateTextFormat(d, inside);
        calendar_->setDateTextFormat(start_, end);
        calendar_->setDateTextFormat(last, end);
    }
    summary_->setText(start_.isValid() ? rangeLabel(AnalyticsRange::custom, DateRange{start_, end_.isValid() ? end_ : start_})
                                       : /*% "Pick a start day" */ qtTrId("analysis_pick_start_day"));
    ok_->setEnabled(range().has_value());
    // The ink is set by hand along with the enabled state, so it has to be renewed each time that
    // state may have changed.
    setInk(ok_, ok_->isEnabled() ? ThemeToken::sheetAccentInk : ThemeToken::sheetMutedInk);
}

// ---------------------------------------------------------------- bar

StatisticsFilterBar::StatisticsFilterBar(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("statisticsFilterBar"));
    // Fills in a default label function, so the calls below need no check for an empty one. It
    // captures a copy of the custom range, which becomes the label of the custom entry.
    if (!inputs_.rangeLabel)
        inputs_.rangeLabel = [custom = inputs_.customRange](AnalyticsRange r) { return pelvaro::rangeLabel(r, custom); };
    // The default picker blocks in exec until the dialog closes. Anything but Save answers none,
    // which choose treats as no choice.
    picker_ = [](QWidget* owner, const std::optional<DateRange>& initial) -> std::optional<DateRange> {
        DateRangePickerDialog dialog(initial, owner);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.range();
    };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    track_ = new QWidget(this);
    track_->setObjectName(QStringLiteral("timeControlTrack"));
    setSurface(track_, {ThemeToken::sheetTrack, ThemeToken::sheetTrack, std::nullopt, 17, -1, 0});
    auto* chips = new QHBoxLayout(track_);
    chips->setContentsMargins(3, 3, 3, 3);
    chips->setSpacing(2);
    // A label's position is the index compared with timeControlIndex and sent to the callback, so
    // reordering this list changes what each index stands for. An index outside 0 to 2 leaves
    // every chip unselected.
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
    // The bare label, since the button's text also holds the two icon glyphs.
    rangeButton_->setProperty("label", inputs_.rangeLabel(inputs_.range));
    QFont rangeFont = kitTextFont(13, QFont::DemiBold);
    // One string mixes words and icon glyphs, so the icon font follows as the fallback for
    // characters the text font lacks.
    rangeFont.setFamilies({rangeFont.family(), kitIconFont(13).family()});
    rangeButton_->setFont(rangeFont);
    // On the sheets' track, as the time controls beside it: no grey-blue card on the wood or the parchment.
    setInk(rangeButton_, ThemeToken::sheetInk);
    setSurface(rangeButton_, {ThemeToken::sheetTrack, ThemeToken::sheetTrack, std::nullopt, 12, -1, 0,
                              QMargins(13, 7, 13, 7)});
    connect(rangeButton_, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("rangeMenu"));
        useSheetPalette(&menu, sheetLook(this));
        // The entries are built at each opening, from the same enum values and label function as
        // menuLabels, so both give the same texts in the same order.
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
    // Fixed periods are complete in themselves and are reported at once; only the custom one needs
    // days first.
    if (range != AnalyticsRange::custom) {
        if (inputs_.onRangeSelected) inputs_.onRangeSelected(range);
        return;
    }
    std::optional<DateRange> initial;
    if (inputs_.customRange) initial = DateRange{inputs_.customRange->start, inputs_.customRange->end};
    // A picker that was set to an empty function counts as cancelled. On a cancel nothing is
    // reported, so the period in use stays.
    const auto picked = picker_ ? picker_(this, initial) : std::nullopt;
    if (picked && inputs_.onCustomRangePicked) inputs_.onCustomRangePicked(*picked);
}

// The bar paints nothing itself; its track, chips and button are child widgets with their own
// painting.
void StatisticsFilterBar::paintEvent(QPaintEvent*) {}

}  // namespace pelvaro
