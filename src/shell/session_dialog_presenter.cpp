/*
 * Shows a session message as an error popup and turns the popup's future into a callback that gets
 * true only for OK.
 */
#include "shell/session_dialog_presenter.h"

#include "shell/popups/popup_controller.h"

#include <QFutureWatcher>

namespace pelvaro {

void PopupSessionDialogPresenter::showSessionDialog(const QString& titleKey, const QString& messageKey,
                                                    std::function<void(bool ok)> done) {
    PopupConfig config;
    config.type = PopupType::error;
    config.style = PopupStyle::center;
    config.titleKey = titleKey;
    config.messageKey = messageKey;
    config.buttons = {PopupButton{QStringLiteral("common_ok"), PopupResult::ok, true}};
    config.barrierDismissible = false;
    config.bottomEntry = false;
    // The parent widget is looked up at each call. Without it or a controller, done(false) runs
    // before this method returns.
    QWidget* context = context_ ? context_() : nullptr;
    if (!popups_ || !context) {
        done(false);
        return;
    }
    auto* watcher = new QFutureWatcher<PopupResult>(context);
    QObject::connect(watcher, &QFutureWatcher<PopupResult>::finished, watcher, [watcher, done] {
        // A cancelled future may hold no result, so the count is checked before result() is read.
        const bool ok = watcher->future().isValid() && watcher->future().resultCount() > 0 &&
                        watcher->future().result() == PopupResult::ok;
        watcher->deleteLater();
        done(ok);
    });
    // Set after connecting, so an already finished future is still reported.
    watcher->setFuture(popups_->show(context, config));
}

}  // namespace pelvaro
