/*
 * Asks for confirmation through the popup controller before a page is left, and runs the given
 * callback only on a yes.
 */
#include "local_play/offline/leave_game_prompt.h"

#include "core/container_scope.h"
#include "shell/popups/popup_controller.h"

#include <QPointer>
#include <QWidget>

namespace pelvaro {

void askBeforeLeavingGame(QWidget* page, std::function<void()> leave) {
    PopupConfig config;
    config.type = PopupType::confirm;
    config.style = PopupStyle::center;
    config.titleKey = QStringLiteral("local_leave_title");
    config.messageKey = QStringLiteral("local_leave_message");
    config.buttons = {{QStringLiteral("common_stay"), PopupResult::no, false},
                      {QStringLiteral("common_leave"), PopupResult::yes, true}};
    config.barrierDismissible = true;
    ProviderContainer* c = containerOf(page);
    // A page without a provider container gets a controller of its own, so the question is still
    // asked.
    std::shared_ptr<PopupController> controller =
        c ? c->read(popupControllerProvider) : std::make_shared<PopupController>();
    QPointer<QWidget> guard(page);
    controller->show(page, config).then(page, [guard, leave = std::move(leave)](PopupResult r) {
        // The page may be destroyed while the question is open, and the callback may be empty;
        // neither case runs anything.
        if (guard && r == PopupResult::yes && leave) leave();
    });
}

}  // namespace pelvaro
