#pragma once

// The time control of the next online game: one of the presets and a limit per
// move. It stores nothing and never closes itself; its caller closes it after
// applying.

#include "online/lobby/online_game_config.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pelvaro {

class ModalLayer;
class TimeOptionChip;

class TimeSettingsDialog : public QWidget {
    Q_OBJECT
public:
    using ApplyAction = std::function<void(const TimeControlPreset& preset, qint64 moveTimeLimitMs)>;
    TimeSettingsDialog(QList<TimeControlPreset> presets, TimeControlPreset initialPreset, qint64 initialMoveTimeLimitMs,
                       ApplyAction onApply, QWidget* parent = nullptr);

    const TimeControlPreset& selectedPreset() const { return preset_; }
    qint64 selectedMoveTimeLimitMs() const { return limit_; }
    QList<TimeOptionChip*> presetChips() const { return presetChips_; }
    QList<TimeOptionChip*> limitChips() const { return limitChips_; }
    QPushButton* applyButton() const { return apply_; }
    QString presetHeading() const;
    QString limitHeading() const;

    void selectPreset(const TimeControlPreset& preset);
    void selectMoveTimeLimit(qint64 ms);
    void apply();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Every control again, in the theme and language in force.
    void build();
    void refreshSelection();

    QList<TimeControlPreset> presets_;
    TimeControlPreset preset_;
    qint64 limit_;
    ApplyAction onApply_;
    QList<TimeOptionChip*> presetChips_;
    QList<TimeOptionChip*> limitChips_;
    QPushButton* apply_ = nullptr;
};

// Opens the dialog on the app's modal layer over context's window; the layer
// closes on a barrier tap or Escape (the choice is then dropped). Given the
// panel it was opened from, it stands beside that panel, not over it.
ModalLayer* showTimeSettingsDialog(QWidget* context, const TimeControlPreset& initialPreset,
                                   qint64 initialMoveTimeLimitMs, TimeSettingsDialog::ApplyAction onApply,
                                   QWidget* panel = nullptr);

}  // namespace pelvaro
