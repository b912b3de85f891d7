#pragma once

#include "services/session_dialogs.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace pelvaro {

class PopupController;

// The session dialog through the app's popup controller: an error popup in the
// centre with one primary OK, not dismissible by a tap outside.
class PopupSessionDialogPresenter : public SessionDialogPresenter {
public:
    PopupSessionDialogPresenter(std::shared_ptr<PopupController> popups, std::function<QWidget*()> context)
        : popups_(std::move(popups)), context_(std::move(context)) {}
    void showSessionDialog(const QString& titleKey, const QString& messageKey,
                           std::function<void(bool ok)> done) override;

private:
    std::shared_ptr<PopupController> popups_;
    std::function<QWidget*()> context_;
};

}  // namespace pelvaro
