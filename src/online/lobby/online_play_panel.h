/*
 * Declares a widget that shows an OnlinePlayState and passes taps on to it, keeping no copy of the
 * choice itself. The accessors hand out the inner parts as plain pointers; the caller does not own
 * them. refresh, retranslate and followStyle each bring one source up to date on screen: the
 * state, the language and the visual style.
 */
#pragma once

// The home's online card: game type, time control, "Play Now", and the jumps
// to the own game history and to the live games.

#include "core/provider_container.h"
#include "online/lobby/online_play_state.h"
#include "shell/popups/modal_layer.h"

#include <QPointer>
#include <QWidget>

namespace pelvaro {

class GameKindChooser;
class OrnateSurface;
class PanelActionButton;
class PlayNowButton;
class TimePresetPill;
class TimeSettingsDialog;

class OnlinePlayPanel : public QWidget {
    Q_OBJECT
public:
    OnlinePlayPanel(ProviderContainer& container, OnlinePlayState::Hooks hooks, QWidget* parent = nullptr);

    OnlinePlayState* state() const { return state_; }
    OrnateSurface* surface() const { return surface_; }
    GameKindChooser* chooser() const { return chooser_; }
    TimePresetPill* timeChip() const { return timeChip_; }
    PlayNowButton* playButton() const { return play_; }
    PanelActionButton* historyButton() const { return history_; }
    PanelActionButton* watchButton() const { return watch_; }
    // The open time settings dialog, if any.
    TimeSettingsDialog* timeSettingsDialog() const;
    ModalLayer* timeSettingsLayer() const { return dialogLayer_; }

    void openTimeSettings();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void retranslate();
    void followStyle();
    void layoutContent();

    // Held by reference, so the container must outlive the panel.
    ProviderContainer& container_;
    OnlinePlayState* state_ = nullptr;
    OrnateSurface* surface_ = nullptr;
    QWidget* content_ = nullptr;
    GameKindChooser* chooser_ = nullptr;
    TimePresetPill* timeChip_ = nullptr;
    PlayNowButton* play_ = nullptr;
    PanelActionButton* history_ = nullptr;
    PanelActionButton* watch_ = nullptr;
    // Becomes null by itself when the layer is deleted, so it can still be tested after the dialog
    // has gone.
    QPointer<ModalLayer> dialogLayer_;
};

}  // namespace pelvaro
