#include "shell/retry_when_back.h"

#include "core/provider_container.h"
#include "services/server_state.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace pelvaro {

void retryWhenBack(ProviderContainer& container, QAbstractButton* retry) {
    if (!retry) return;
    container.listen(connectionReturnsProvider, retry, [retry](int) {
        // Posted: the click rebuilds the screen, and with it this button.
        QTimer::singleShot(0, retry, [button = QPointer<QAbstractButton>(retry)] {
            if (button && button->isVisible() && button->isEnabled()) button->click();
        });
    });
}

}  // namespace pelvaro
