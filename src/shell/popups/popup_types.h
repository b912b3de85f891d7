#pragma once

#include "core/enums.h"

#include <QString>
#include <QVector>

namespace pelvaro {

PELVARO_ENUM(PopupType, notice, warning, error, success, confirm)
PELVARO_ENUM(PopupStyle, center, bottom)
PELVARO_ENUM(PopupResult, ok, yes, no, cancel, dismissed)

struct PopupButton {
    QString labelKey;
    PopupResult result = PopupResult::ok;
    bool isPrimary = false;
    bool operator==(const PopupButton&) const = default;
};

// What a popup shows; made by the callers, presented by PopupController.
struct PopupConfig {
    PopupType type = PopupType::notice;
    PopupStyle style = PopupStyle::center;
    QString titleKey;
    QString messageKey;
    QVector<PopupButton> buttons;
    bool barrierDismissible = true;  // only the center style reads it
    bool bottomEntry = false;        // handed on to the view; set for bottom-style confirmations
    bool operator==(const PopupConfig&) const = default;
};

// The notice popup screens show a finished text with.
PopupConfig noticePopupConfig(const QString& message);
// The yes/no confirmation ("common_no" → no, "common_yes" → yes, primary).
PopupConfig confirmPopupConfig(PopupType type, const QString& titleKey, const QString& messageKey,
                               PopupStyle style = PopupStyle::center);

}  // namespace pelvaro
