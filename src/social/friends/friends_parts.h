#pragma once

// The pieces the friends screens share: their pills and labels.
// Included by the friends screens' sources only.

#include "social/friends/friends_ui.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "shell/retry_when_back.h"
#include "services/failure_text.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shared/player/player_dialogs.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/one_line_label.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/home_state.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/popup_controller.h"
#include "social/community/community_screen.h"
#include "social/friends/chat/direct_chat_sheet.h"
#include "social/friends/chat/report_player_dialog.h"
#include "social/friends/conversations.h"
#include "social/friends/friend_holders.h"
#include "social/friends/social_event_router.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro::friends_parts {

using strictjson::text;

inline QString pillCss(const QColor& fill, const QColor& fg) {
    return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;padding:6px 12px;"
                          "font-weight:600}QPushButton:disabled{background:#888;color:#ddd}")
        .arg(fill.name(QColor::HexArgb), fg.name());
}

inline QPushButton* pill(const QString& label, const QString& name, const QColor& fill, const QColor& fg, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(pillCss(fill, fg));
    return b;
}

// The presence green, deep enough to read on the light theme's pale cards.
inline QColor onlineGreen(const GroupLook& look) { return look.dark ? QColor(0x2E, 0xCC, 0x71) : QColor(0x1E, 0x7A, 0x45); }

inline QString labelCss(bool bold, const QColor& colour) {
    QString css;
    if (bold) css += "font-weight:600;";
    if (colour.isValid()) css += "color:" + colour.name() + ";";
    return css;
}

inline QLabel* label(const QString& t, QWidget* parent, bool bold = false, const QColor& colour = QColor()) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(labelCss(bold, colour));
    return l;
}

// A name or a preview in a list row: one line however long the text.
inline QLabel* rowLabel(const QString& t, QWidget* parent, bool bold = false, const QColor& colour = QColor()) {
    auto* l = new OneLineLabel(t, parent);
    l->setStyleSheet(labelCss(bold, colour));
    return l;
}

}  // namespace pelvaro::friends_parts
