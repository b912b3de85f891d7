/*
 * Shows popups and sheets in a modal layer and returns a future for the user's choice. show()
 * picks the centred or bottom form by style, while showSlideUpPopup() takes any widget. Each form
 * builds its content, wraps it in a ModalLayer, connects what closes it, takes the future from
 * resultOf() and only then opens the layer. A tapped button's result travels through the layer's
 * close() as an int and is turned back into a PopupResult; closing without a value gives
 * dismissed. The functions at the end prepare configs and pass them to show().
 */
#include "shell/popups/popup_controller.h"

#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/visual_style.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QPromise>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// An already finished future, so a caller without a context gets its answer the same way as any
// other.
QFuture<PopupResult> ready(PopupResult result) {
    QPromise<PopupResult> promise;
    promise.start();
    promise.addResult(result);
    promise.finish();
    return promise.future();
}

// Completes the promise once with the layer's result.
QFuture<PopupResult> resultOf(ModalLayer* layer) {
    // QPromise can only be moved, and it has to outlive this call. The connection holds the shared
    // pointer; if the layer is destroyed without emitting closed(), the last reference goes and
    // the future ends cancelled, with no result.
    auto promise = std::make_shared<QPromise<PopupResult>>();
    promise->start();
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& result) {
        // Validity, not the number, marks a dismissal: a result whose int value is 0 still makes a
        // valid variant and comes through as that result.
        promise->addResult(result.isValid() ? PopupResult(result.toInt()) : PopupResult::dismissed);
        promise->finish();
    });
    return promise->future();
}

QVector<BoxShadowSpec> popupShadows() {
    return {{withOpacity(styleSecondaryTextColor(), 0.18), {}, sr(30), sr(2)},
            {withOpacity(Qt::black, 0.45), QPointF(0, sr(20)), sr(40), 0}};
}

// The bottom style's sheet: the popup centred in a transparent area.
class BottomPopupSheet : public QWidget {
public:
    // Adding the popup to the layout makes the sheet its parent, so popup_ lives as long as the
    // sheet does.
    explicit BottomPopupSheet(AppPopup* popup) : popup_(popup) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(int(sr(40)), int(sr(24)), int(sr(40)), int(sr(24)));
        layout->addWidget(popup, 0, Qt::AlignHCenter);
    }
    // Also fixes the popup's width, since its height depends on it. The sheet takes the parent's
    // full width, or sr(780) without one. The added sr(48) covers the top and bottom margins of
    // sr(24) each: where sr(48) is 48, a popup 300 high gives 348.
    QSize sizeHint() const override {
        const int w = parentWidget() ? parentWidget()->width() : int(sr(780));
        const int pw = AppPopup::panelWidthFor(w);
        popup_->setFixedWidth(pw);
        return QSize(w, popup_->heightForWidth(pw) + int(sr(48)));
    }

private:
    AppPopup* popup_;
};

}  // namespace

QFuture<PopupResult> PopupController::show(QWidget* context, const PopupConfig& config) {
    consolePrint("[PopupController] Showing popup: type=" + enumText(config.type) + ", style=" +
                 enumText(config.style) + ", titleKey=" + config.titleKey + ", messageKey=" + config.messageKey);
    if (config.style == PopupStyle::bottom) return showBottom(context, config);
    return showCenter(context, config);
}

QFuture<PopupResult> PopupController::showCenter(QWidget* context, const PopupConfig& config) {
    consolePrint(QStringLiteral("[PopupController] _showCenter called: barrierDismissible=") +
                 (config.barrierDismissible ? "true" : "false"));
    // Checked before anything is allocated, so there is nothing to free on this path.
    if (!context) return ready(PopupResult::dismissed);
    auto* popup = new AppPopup(config);
    ModalLayer::Options options;
    options.barrier = modalBarrier();
    options.dismissible = config.barrierDismissible;
    options.durationMs = 200;
    options.transition = ModalLayer::Transition::fadeScale;
    options.label = QStringLiteral("popup");
    options.shadows = popupShadows();
    options.shadowRadius = sr(24);
    auto* layer = new ModalLayer(context, popup, options);
    // The panel width is derived from the layer's width, so the layer has to exist first, and the
    // width is set before open() shows the content.
    popup->setFixedWidth(AppPopup::panelWidthFor(layer->width()));
    connect(popup, &AppPopup::buttonTapped, layer, [layer](PopupResult r) { layer->close(int(r)); });
    // Connected before open(), so no closing can be missed.
    QFuture<PopupResult> future = resultOf(layer);
    last_ = layer;
    layer->open();
    return future;
}

// Because the sheet can always be dismissed, a yes/no popup may end as dismissed instead of no; a
// caller should act only on an explicit yes.
QFuture<PopupResult> PopupController::showBottom(QWidget* context, const PopupConfig& config) {
    if (!context) return ready(PopupResult::dismissed);
    auto* popup = new AppPopup(config);
    auto* sheet = new BottomPopupSheet(popup);
    ModalLayer::Options options;
    options.barrier = modalBarrier();
    options.dismissible = true;  // the sheet's own dismissal ignores the config's flag
    options.durationMs = 250;
    options.reverseDurationMs = 200;
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    // The layer tracks this drag itself; the slide-up sheet below reports its own offset instead.
    options.dragToDismiss = true;
    options.label = QStringLiteral("bottom_sheet");
    auto* layer = new ModalLayer(context, sheet, options);
    connect(popup, &AppPopup::buttonTapped, layer, [layer](PopupResult r) { layer->close(int(r)); });
    QFuture<PopupResult> future = resultOf(layer);
    last_ = layer;
    layer->open();
    return future;
}

// Takes responsibility for content even when nothing is shown: without a context it is deleted
// here, so the caller must not use it afterwards. The sheet's own close passes no value and so
// yields dismissed.
QFuture<PopupResult> PopupController::showSlideUpPopup(QWidget* context, const QString& title, QWidget* content,
                                                       bool dismissible,
                                                       const std::function<void(DragToCloseSheet*)>& prepare) {
    if (!context) {
        delete content;
        return ready(PopupResult::dismissed);
    }
    auto* sheet = new DragToCloseSheet(title, content, {});
    // Runs before the layer exists, so it can set up the sheet but not reach a layer through it.
    if (prepare) prepare(sheet);
    // Every sheet matches its theme, wood in the dark one, parchment in the light: the
    // context's container unless the caller chose one.
    if (ProviderContainer* container = containerOf(context)) sheet->followTheme(*container);
    ModalLayer::Options options;
    options.barrier = modalBarrier();
    options.dismissible = dismissible;
    // No reverse duration is set, so leaving takes the same 250 ms as entering.
    options.durationMs = 250;
    options.transition = ModalLayer::Transition::slideUp;
    options.placement = ModalLayer::Placement::bottom;
    options.label = QStringLiteral("slide_up");
    options.fullWidth = true;
    options.shadows = {{withOpacity(Qt::black, 0.5), QPointF(0, -sr(20)), sr(80), 0},
                       {fixedRole(ThemeToken::gold, 0.1), {}, sr(40), sr(4)}};
    options.shadowRadius = sr(48);
    auto* layer = new ModalLayer(context, sheet, options);
    // The layer deletes itself after closing, and the sheet's callback is not a connection that Qt
    // would cut. The guarded pointer turns null then, so a late call does nothing.
    QPointer<ModalLayer> guard(layer);
    sheet->setOnClose([guard] {
        if (guard) guard->close();
    });
    // While the sheet is dragged, the layer moves the content by the offset it reports.
    connect(sheet, &DragToCloseSheet::offsetChanged, layer, &ModalLayer::setContentOffset);
    QFuture<PopupResult> future = resultOf(layer);
    last_ = layer;
    layer->open();
    return future;
}

// Does nothing for a null or hidden context, and drops the future because a notice has no choice
// to report.
void showNoticePopup(ProviderContainer& container, QWidget* context, const QString& message) {
    if (!context || !context->isVisible()) return;
    container.read(popupControllerProvider)->show(context, noticePopupConfig(message));
}

PopupConfig noticePopupConfig(const QString& message) {
    PopupConfig c;
    c.type = PopupType::notice;
    c.style = PopupStyle::center;
    c.titleKey = QStringLiteral("popup_notice");
    c.messageKey = message;
    c.buttons = {{QStringLiteral("OK"), PopupResult::ok, true}};
    c.barrierDismissible = true;
    c.bottomEntry = true;
    return c;
}

// With barrier taps refused, Escape is off too in the centred style, so the user has to pick a
// button.
PopupConfig confirmPopupConfig(PopupType type, const QString& titleKey, const QString& messageKey, PopupStyle style) {
    PopupConfig c;
    c.type = type;
    c.style = style;
    c.titleKey = titleKey;
    c.messageKey = messageKey;
    c.buttons = {{QStringLiteral("common_no"), PopupResult::no, false},
                 {QStringLiteral("common_yes"), PopupResult::yes, true}};
    c.barrierDismissible = false;
    c.bottomEntry = style == PopupStyle::bottom;
    return c;
}

// The future gives yes or no for a button, and dismissed when the context is null or the popup
// closes without a choice.
QFuture<PopupResult> showConfirmPopup(PopupController& controller, QWidget* context, const QString& messageKey,
                                      const QString& titleKey, PopupType type, PopupStyle style) {
    return controller.show(context, confirmPopupConfig(type, titleKey, messageKey, style));
}

}  // namespace pelvaro

#include "moc_popup_controller.cpp"
