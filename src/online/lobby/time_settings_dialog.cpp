/*
 * Builds and paints the dialog in which a player picks a time preset and a limit per move. The
 * constructor stores the starting choice and hands build() to followLookAndLanguage; build() makes
 * the headings, chips and button. A chip tap replaces the stored preset or limit, then
 * refreshSelection() marks the chips to match. Apply passes the stored pair to the callback. Both
 * chip lists run parallel by index to their value lists, so they must be filled in that order.
 */
#include "online/lobby/time_settings_dialog.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/scaling.h"
#include "online/lobby/play_panel_controls.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The crimson button with its gold edge: lighter under the mouse, darker pressed.
class CrimsonButton : public QPushButton {
public:
    // paintEvent() reads underMouse(), and WA_Hover makes Qt repaint when the mouse enters or
    // leaves; without it the lighter shade could appear late or linger.
    explicit CrimsonButton(const QString& text) : QPushButton(text) { setAttribute(Qt::WA_Hover); }

protected:
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // Adds 17 pixels on each side and 9 above and below: a text 60 wide and 20 high asks for
        // 94 by 38, and the minimum height of 44 set in build() then wins.
        return QSize(fm.horizontalAdvance(text()) + 34, fm.height() + 18);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors colors = AppColors::of(this);
        QColor fill = appPrimaryColor(colors);
        // Pressed is tested first, because a button held down is normally under the mouse as well.
        if (isDown()) fill = fill.darker(128);
        else if (underMouse()) fill = fill.lighter(115);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setPen(appOnPrimaryColor(colors));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Both headings start at the chips' edge: one centred over its grid read as a second column.
QLabel* heading(const QString& text, const QColor& ink) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("timeSettingsHeading"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setFont(kitTextFont(qMax<qreal>(15, ssp(26)), QFont::Bold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    return label;
}

}  // namespace

TimeSettingsDialog::TimeSettingsDialog(QList<TimeControlPreset> presets, TimeControlPreset initialPreset,
                                       qint64 initialMoveTimeLimitMs, ApplyAction onApply, QWidget* parent)
    : QWidget(parent),
      presets_(std::move(presets)),
      preset_(std::move(initialPreset)),
      limit_(initialMoveTimeLimitMs),
      onApply_(std::move(onApply)) {
    setObjectName(QStringLiteral("timeSettingsDialog"));
    // Colours and texts are read only while the controls are being made, so following a change of
    // look or language takes a whole new build().
    followLookAndLanguage(this, [this] { build(); });
}

void TimeSettingsDialog::build() {
    // The old layout has to go first: Qt does not let a second layout replace the one a widget
    // already has. The lists are emptied too, so that index i means presets_[i] again and no
    // pointer to an earlier chip stays behind.
    clearWidget(this);
    presetChips_.clear();
    limitChips_.clear();
    const bool dark = AppColors::of(this).isDark();
    const QColor ink = sheetLook(dark).ink;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(heading(presetHeading(), ink));

    auto* presetGrid = new QGridLayout;
    presetGrid->setSpacing(8);
    for (int i = 0; i < presets_.size(); ++i) {
        const TimeControlPreset preset = presets_.at(i);
        // The lambda keeps its own copy of the preset, since the loop's local is gone by the time
        // of a tap. Chips start unselected; refreshSelection() at the end marks the right one.
        auto* chip = new TimeOptionChip(preset.key, false, [this, preset] { selectPreset(preset); });
        chip->setMinimumHeight(40);
        presetChips_ << chip;
        // Three to a row: index 4 lands in row 1, column 1.
        presetGrid->addWidget(chip, i / 3, i % 3);
    }
    // The chips were made without a parent; joining the grid to the dialog's layout makes them its
    // children.
    column->addLayout(presetGrid);
    column->addSpacing(4);
    column->addWidget(heading(limitHeading(), ink));

    auto* limitGrid = new QGridLayout;
    limitGrid->setSpacing(8);
    const auto& limits = moveTimeLimitOptions();
    for (int i = 0; i < limits.size(); ++i) {
        const qint64 value = limits.at(i);
        auto* chip = new TimeOptionChip(moveTimeLimitLabel(value), false, [this, value] { selectMoveTimeLimit(value); });
        chip->setMinimumHeight(40);
        limitChips_ << chip;
        // Two to a row here: index 3 lands in row 1, column 1.
        limitGrid->addWidget(chip, i / 2, i % 2);
    }
    column->addLayout(limitGrid);
    column->addSpacing(6);

    apply_ = new CrimsonButton(/*% "Apply" */ qtTrId("common_apply"));
    apply_->setObjectName(QStringLiteral("timeSettingsApply"));
    apply_->setCursor(Qt::PointingHandCursor);
    apply_->setMinimumHeight(44);
    apply_->setFont(kitTextFont(16, QFont::Bold));
    connect(apply_, &QPushButton::clicked, this, &TimeSettingsDialog::apply);
    column->addWidget(apply_);
    // preset_ and limit_ are untouched by a rebuild, so a choice not yet applied survives a change
    // of theme or language.
    refreshSelection();
}

QString TimeSettingsDialog::presetHeading() const {
    return /*% "Time for each player" */ qtTrId("online_time_each_player");
}

QString TimeSettingsDialog::limitHeading() const {
    return /*% "Move time limit" */ qtTrId("online_move_time_limit");
}

// The preset need not be one of presets_: then no chip is marked, yet apply() still passes it on.
void TimeSettingsDialog::selectPreset(const TimeControlPreset& preset) {
    preset_ = preset;
    refreshSelection();
}

void TimeSettingsDialog::selectMoveTimeLimit(qint64 ms) {
    limit_ = ms;
    refreshSelection();
}

// Hands over the current pair even if nothing was changed; an empty callback is skipped.
void TimeSettingsDialog::apply() {
    if (onApply_) onApply_(preset_, limit_);
}

// Presets are matched by key alone, limits by value. The loops are bounded by the chip lists, so
// with no chips built there is nothing to mark.
void TimeSettingsDialog::refreshSelection() {
    for (int i = 0; i < presetChips_.size(); ++i) presetChips_[i]->setSelected(presets_.at(i).key == preset_.key);
    const auto& limits = moveTimeLimitOptions();
    for (int i = 0; i < limitChips_.size(); ++i) limitChips_[i]->setSelected(limits.at(i) == limit_);
}

// Needs the layout that build() installs. The headings wrap, so the height is asked for at the
// fixed width of 400; a layout without height-for-width answers -1, and its plain size hint then
// wins.
QSize TimeSettingsDialog::sizeHint() const {
    const int width = 400;
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void TimeSettingsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppColors::of(this).isDark();
    // The border is 1.5 wide and centred on the path, so 0.75 falls outside it; the inset of 1
    // keeps that within the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(r, 18, 18);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const SheetLook wood = sheetLook(true);
    g.setColorAt(0, dark ? wood.fill : fixedRole(ThemeToken::headerCardTop));
    g.setColorAt(1, dark ? wood.fillEnd : fixedRole(ThemeToken::headerCardFoot));
    p.fillPath(path, g);
    QColor border = fixedRole(ThemeToken::panelEdgeBrown);
    border.setAlphaF(dark ? 0.9f : 0.62f);
    p.setPen(QPen(border, 1.5));
    p.drawPath(path);
}

// Returns null without a context, and the callback is then dropped unused, so callers must check
// before using the layer.
ModalLayer* showTimeSettingsDialog(QWidget* context, const TimeControlPreset& initialPreset,
                                   qint64 initialMoveTimeLimitMs, TimeSettingsDialog::ApplyAction onApply,
                                   QWidget* panel) {
    if (!context) return nullptr;
    auto* dialog = new TimeSettingsDialog(timeControlPresets(), initialPreset, initialMoveTimeLimitMs, std::move(onApply));
    ModalLayer::Options options;
    options.label = QStringLiteral("time_settings");
    options.clearOf = panel;
    auto* layer = new ModalLayer(context, dialog, options);
    layer->open();
    return layer;
}

}  // namespace pelvaro

#include "moc_time_settings_dialog.cpp"
