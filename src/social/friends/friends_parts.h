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
#include "shell/theme.h"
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

// A filled pill button: a fill role and an ink role, bold text.
inline QPushButton* pill(const QString& label, const QString& name, ThemeToken fill, ThemeToken ink, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    setInk(b, ink);
    setSurface(b, {fill, fill, std::nullopt, 8, -1, 0, QMargins(12, 6, 12, 6)});
    setGroupFont(b, 0, QFont::DemiBold);
    return b;
}

// The second kind of pill beside a filled one: no fill, a thin frame, the sheet's ink.
inline QPushButton* outlinedPill(const QString& label, const QString& name, QWidget* parent) {
    auto* b = pill(label, name, ThemeToken::socialInk, ThemeToken::socialInk, parent);
    setSurface(b, {ThemeToken::socialInk, ThemeToken::socialBorder, std::nullopt, 8, 0, 1, QMargins(12, 6, 12, 6)});
    return b;
}

// The accent pill of the friends screens.
inline QPushButton* accentPill(const QString& label, const QString& name, QWidget* parent) {
    return pill(label, name, ThemeToken::socialAccent, ThemeToken::socialOnAccent, parent);
}

inline void styleLabel(QLabel* l, bool bold, ThemeToken ink) {
    setInk(l, ink);
    if (bold) setGroupFont(l, 0, QFont::DemiBold);
}

inline QLabel* label(const QString& t, QWidget* parent, bool bold = false, ThemeToken ink = ThemeToken::socialInk) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    styleLabel(l, bold, ink);
    return l;
}

// A name or a preview in a list row: one line however long the text.
inline QLabel* rowLabel(const QString& t, QWidget* parent, bool bold = false, ThemeToken ink = ThemeToken::socialInk) {
    auto* l = new OneLineLabel(t, parent);
    styleLabel(l, bold, ink);
    return l;
}

}  // namespace pelvaro::friends_parts
