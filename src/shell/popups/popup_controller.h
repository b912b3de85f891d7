#pragma once

#include "core/provider_container.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/popup_types.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pelvaro {
class DragToCloseSheet;
}

namespace pelvaro {

// Presents popups over the window of a view and hands back the chosen result
// (dismissed when closed without a button). Keeps no state.
class PopupController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QFuture<PopupResult> show(QWidget* context, const PopupConfig& config);
    // A titled DragToCloseSheet sliding up from the bottom; dismissed when
    // pulled away, closed or tapped outside (unless not dismissible).
    // `prepare` finishes the sheet (its header, its height) before it is shown.
    QFuture<PopupResult> showSlideUpPopup(QWidget* context, const QString& title, QWidget* content,
                                          bool dismissible = true,
                                          const std::function<void(DragToCloseSheet*)>& prepare = {});

    // The layer of the popup shown last (tests and the demo page).
    ModalLayer* lastLayer() const { return last_; }

private:
    QFuture<PopupResult> showCenter(QWidget* context, const PopupConfig& config);
    QFuture<PopupResult> showBottom(QWidget* context, const PopupConfig& config);
    QPointer<ModalLayer> last_;
};

inline const Provider<PopupController> popupControllerProvider{
    "popupControllerProvider", [](Ref&) { return std::make_shared<PopupController>(); }};

// The yes/no confirmation of confirmPopupConfig, not dismissible by a barrier
// tap; dismissed when it closes without a button.
QFuture<PopupResult> showConfirmPopup(PopupController& controller, QWidget* context, const QString& messageKey,
                                      const QString& titleKey, PopupType type,
                                      PopupStyle style = PopupStyle::center);

// A notice popup with a finished text; nothing happens when the view is gone.
void showNoticePopup(ProviderContainer& container, QWidget* context, const QString& message);

}  // namespace pelvaro
