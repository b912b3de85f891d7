/*
 * Puts a yes/no question on the popup controller and runs one of two callbacks with the answer.
 * The two askBefore functions supply the text keys and pass their callbacks on to
 * askLocalGameQuestion.
 */
#include "local_play/offline/local_game_questions.h"

#include "core/container_scope.h"
#include "shell/popups/popup_controller.h"

#include <QPointer>
#include <QWidget>

namespace pelvaro {

void askLocalGameQuestion(QWidget* page, const QString& titleKey, const QString& messageKey, const QString& noKey,
                          const QString& yesKey, std::function<void()> onYes, std::function<void()> onNo) {
    PopupConfig config;
    config.type = PopupType::confirm;
    config.style = PopupStyle::center;
    config.titleKey = titleKey;
    config.messageKey = messageKey;
    // The no button comes first, the yes button second; the handler below tells them apart by
    // result, not by position.
    config.buttons = {{noKey, PopupResult::no, false}, {yesKey, PopupResult::yes, true}};
    config.barrierDismissible = true;
    ProviderContainer* c = containerOf(page);
    // A page without a container gets a controller made for this one question.
    std::shared_ptr<PopupController> controller =
        c ? c->read(popupControllerProvider) : std::make_shared<PopupController>();
    // The answer comes later, when the page may be gone; the callbacks are skipped then, as they
    // may refer to it.
    QPointer<QWidget> guard(page);
    controller->show(page, config).then(page, [guard, onYes = std::move(onYes), onNo = std::move(onNo)](PopupResult r) {
        if (!guard) return;
        if (r == PopupResult::yes) {
            if (onYes) onYes();
        } else if (onNo) {
            onNo();
        }
    });
}

void askBeforeLeavingGame(QWidget* page, std::function<void()> leave, std::function<void()> stay) {
    askLocalGameQuestion(page, QStringLiteral("local_leave_title"), QStringLiteral("local_leave_message"),
                         QStringLiteral("common_stay"), QStringLiteral("common_leave"), std::move(leave),
                         std::move(stay));
}

// No callback is passed for a no, so declining leaves the game as it is.
void askBeforeResettingGame(QWidget* page, std::function<void()> reset) {
    askLocalGameQuestion(page, QStringLiteral("reset_confirm_title"), QStringLiteral("reset_confirm_message"),
                         QStringLiteral("reset_confirm_no"), QStringLiteral("reset_confirm_yes"), std::move(reset));
}

}  // namespace pelvaro
