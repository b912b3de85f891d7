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

namespace pelvaro {

using strictjson::text;

namespace {
// The friends screens' result message now shown; a new one replaces it.
struct FriendToastSlot {
    quint64 serial = 0;
};
const Provider<FriendToastSlot> friendToastSlotProvider{"friendToastSlotProvider",
                                                        [](Ref&) { return std::make_shared<FriendToastSlot>(); }};
}  // namespace

void showFriendResultToast(ProviderContainer& container, const QString& message, bool isError) {
    AppNotice n = AppNotice::create(isError ? NoticeLevel::error : NoticeLevel::success, message, QString());
    n.fill = isError ? QColor(0xC0392B) : QColor(0x8A6D1F);
    n.lifeMs = 3000;
    auto list = container.read(noticeListProvider);
    auto slot = container.read(friendToastSlotProvider);
    if (slot->serial) list->dismissSerial(std::exchange(slot->serial, 0));
    if (list->add(n) && !list->notices().isEmpty()) slot->serial = list->notices().last().serial;
}

const Provider<DirectChatSheetLauncher> showDirectChatSheetProvider{"showDirectChatSheetProvider", [](Ref& ref) {
    ProviderContainer* c = &ref.container();
    return std::make_shared<DirectChatSheetLauncher>(DirectChatSheetLauncher{
        [c](QWidget* context, const QString& userId, const QString& name, const QString& avatarUrl) {
            if (context) showDirectChatSheet(*c, context, avatarUrl, userId, name);
        }});
}};

namespace {

QString pillCss(const QColor& fill, const QColor& fg) {
    return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;padding:6px 12px;"
                          "font-weight:600}QPushButton:disabled{background:#888;color:#ddd}")
        .arg(fill.name(QColor::HexArgb), fg.name());
}

QPushButton* pill(const QString& label, const QString& name, const QColor& fill, const QColor& fg, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(pillCss(fill, fg));
    return b;
}

// The presence green, deep enough to read on the light theme's pale cards.
QColor onlineGreen(const GroupLook& look) { return look.dark ? QColor(0x2E, 0xCC, 0x71) : QColor(0x1E, 0x7A, 0x45); }

QString labelCss(bool bold, const QColor& colour) {
    QString css;
    if (bold) css += "font-weight:600;";
    if (colour.isValid()) css += "color:" + colour.name() + ";";
    return css;
}

QLabel* label(const QString& t, QWidget* parent, bool bold = false, const QColor& colour = QColor()) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(labelCss(bold, colour));
    return l;
}

// A name or a preview in a list row: one line however long the text.
QLabel* rowLabel(const QString& t, QWidget* parent, bool bold = false, const QColor& colour = QColor()) {
    auto* l = new OneLineLabel(t, parent);
    l->setStyleSheet(labelCss(bold, colour));
    return l;
}

}  // namespace

// ---- Friends tab ------------------------------------------------------------

CombinedFriendsTab::CombinedFriendsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("combinedFriendsTab");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pullBar_ = new QWidget(this);
    pullBar_->setObjectName("friendsPullBar");
    auto* pullRow = new QHBoxLayout(pullBar_);
    pullRow->setContentsMargins(0, 6, 0, 6);
    pullRow->addStretch();
    pullRow->addWidget(new ProgressRing(18, AppColors::of(this).palette().primary, pullBar_));
    pullText_ = new QLabel(pullBar_);
    pullText_->setObjectName("friendsPullText");
    pullRow->addWidget(pullText_);
    pullRow->addStretch();
    pullBar_->hide();
    column->addWidget(pullBar_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget(scroll_);
    body_->setObjectName("friendsTabBody");
    list_ = new QVBoxLayout(body_);
    list_->setContentsMargins(12, 12, 12, 100);
    list_->setSpacing(8);
    scroll_->setWidget(body_);
    // Presses on the rows reach the viewport too: the rows leave them unhandled.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    findFriends_ = new QPushButton(this);
    findFriends_->setObjectName("findFriendsButton");
    connect(findFriends_, &QPushButton::clicked, this, [this] { showAddFriendDialog(container_, window()); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(12, 8, 12, 8);
    buttonRow->addStretch(1);
    buttonRow->addWidget(findFriends_);
    column->addLayout(buttonRow);
    auto again = [this](const auto&) { rebuild(); };
    container_.listen(conversationsProvider, this, again);
    container_.listen(friendHttpControllerProvider, this, again);
    container_.listen(receivedFriendRequestsProvider, this, again);
    container_.listen(sentFriendRequestsProvider, this, again);
    followLook(this, [this] { rebuild(); });
    QTimer::singleShot(0, this, [this] { container_.notifier(conversationsProvider).load(); });
}

QWidget* CombinedFriendsTab::tile(const Person& who, const QString& line, const QString& timeText, qint64 unread,
                                  const QString& objectName) {
    const GroupLook look = GroupLook::of(this);
    auto* w = new QWidget(body_);
    w->setObjectName(objectName);
    w->setAttribute(Qt::WA_StyledBackground, true);
    QColor card = look.card;
    card.setAlphaF(objectName == "receivedRequestTile" ? 0.75
                   : objectName == "sentRequestTile"   ? 0.6
                   : unread > 0                        ? 0.8
                                                       : 0.7);
    w->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:12px;border:1px solid %3}")
                         .arg(objectName, card.name(QColor::HexArgb), look.border.name()));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    UserAvatar::Options o;
    o.avatarUrl = who.avatarUrl;
    o.userId = who.id;
    o.displayName = who.name;
    o.size = 44;
    o.countryCode = who.country;
    o.showFlag = who.country && !who.country->isEmpty();
    auto* avatar = new UserAvatar(o, &container_, w);
    avatar->setObjectName("tileAvatar");
    avatar->setProperty("profileId", who.id);
    avatar->setCursor(Qt::PointingHandCursor);
    avatar->installEventFilter(this);
    if (who.online) {
        auto* dot = new QLabel(avatar);
        dot->setObjectName("onlineDot");
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(QStringLiteral("background:#2ECC71;border-radius:6px;border:2px solid %1").arg(look.sheet.name()));
        dot->move(avatar->width() - 13, avatar->height() - 13);
    }
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* n = rowLabel(who.name, w, true, look.text);
    n->setObjectName("tileName");
    if (unread > 0) n->setStyleSheet(n->styleSheet() + "font-weight:800;");
    texts->addWidget(n);
    auto* l = rowLabel(line, w, false, unread > 0 ? look.text : look.secondary);
    l->setObjectName("tileLine");
    if (unread > 0) l->setStyleSheet(l->styleSheet() + "font-weight:500;");
    texts->addWidget(l);
    row->addLayout(texts, 1);
    if (!timeText.isEmpty() || unread > 0) {
        auto* side = new QVBoxLayout;
        auto* t = label(timeText, w, false, look.secondary);
        t->setObjectName("tileTime");
        side->addWidget(t, 0, Qt::AlignRight);
        if (unread > 0) {
            auto* p = new QLabel(QString::number(unread), w);
            p->setObjectName("tileUnread");
            p->setStyleSheet("background:#E53935;color:white;border-radius:9px;padding:1px 7px;font-weight:700");
            side->addWidget(p, 0, Qt::AlignRight);
        }
        row->addLayout(side);
    }
    return w;
}

QWidget* CombinedFriendsTab::emptyState(const QString& name, const QString& titleText, const QString& hintText) {
    const GroupLook look = GroupLook::of(this);
    auto* empty = new QWidget(body_);
    empty->setObjectName(name);
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(6);
    auto* title = label(titleText, empty, true, look.text);
    title->setObjectName(name + "Title");
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(title->styleSheet() + "font-size:16px;");
    column->addWidget(title);
    auto* hint = label(hintText, empty, false, look.secondary);
    hint->setObjectName(name + "Text");
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    return empty;
}

void CombinedFriendsTab::rebuild() {
    const GroupLook look = GroupLook::of(this);
    body_->setStyleSheet(QStringLiteral("#friendsTabBody{background:%1}").arg(look.sheet.name()));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#combinedFriendsTab{background:%1}").arg(look.sheet.name()));
    findFriends_->setText(pickText("Tìm bạn mới", "Find new friends"));
    findFriends_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:18px;"
                                               "padding:8px 16px;font-weight:600;min-height:20px}")
                                    .arg(look.accent.name(), contrastingTextColor(look.accent).name()));
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto conversations = container_.read(conversationsProvider);
    if (conversations.isLoading()) {
        list_->addStretch();
        auto* spin = new ProgressRing(36, look.accent, body_);
        spin->setObjectName("friendsLoading");
        list_->addWidget(spin, 0, Qt::AlignCenter);
        list_->addStretch();
        return;
    }
    // A failed refresh keeps what the player had, under a notice; with nothing kept
    // the tab says so in its own words and offers another try.
    const auto friends = container_.read(friendHttpControllerProvider);
    const QList<Conversation>* shownConversations =
        conversations.hasValue() ? &conversations.value() : container_.notifier(conversationsProvider).lastLoaded();
    const FriendListPage* shownFriends =
        friends.hasValue() ? &friends.value() : container_.notifier(friendHttpControllerProvider).lastLoaded();
    if (conversations.hasError() && !shownConversations && !shownFriends) {
        QWidget* empty = emptyState("friendsUnavailable",
                                    pickText("Chưa tải được danh sách bạn bè", "Your friends could not be loaded"),
                                    pickText("Hãy kiểm tra kết nối mạng rồi thử lại.", "Check your connection, then try again."));
        auto* column = static_cast<QVBoxLayout*>(empty->layout());
        auto* retry = pill(pickText("Thử lại", "Retry"), "friendsRetry", look.accent, contrastingTextColor(look.accent), empty);
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        retryWhenBack(container_, retry);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        list_->addStretch(1);
        list_->addWidget(empty);
        list_->addStretch(1);
        return;
    }
    if (conversations.hasError() || friends.hasError()) {
        auto* notice = new QFrame(body_);
        notice->setObjectName("friendsStale");
        notice->setStyleSheet(QStringLiteral("#friendsStale{background:%1;border:1px solid %2;border-radius:10px}")
                                  .arg(look.field.name(), look.border.name()));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(12, 6, 8, 6);
        auto* text = label(pickText("Không làm mới được danh sách. Đang hiện danh sách đã có.",
                                    "The list could not be refreshed. Showing the one you had."),
                           notice, false, look.secondary);
        text->setObjectName("friendsStaleText");
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto* retry = pill(pickText("Thử lại", "Retry"), "friendsRetry", look.accent, contrastingTextColor(look.accent), notice);
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        retryWhenBack(container_, retry);
        row->addWidget(retry);
        list_->addWidget(notice);
    }
    QHash<QString, bool> online;
    if (shownFriends)
        for (const auto& f : shownFriends->friends) online.insert(f.friend_id, f.is_online);
    const QColor onAccent = contrastingTextColor(look.accent);
    if (const auto received = container_.read(receivedFriendRequestsProvider); received.hasValue())
        for (const auto& r : received.value()) {
            auto* t = tile({r.from_user_id, r.from_display_name, r.from_avatar_url, r.from_country}, pickText("Yêu cầu kết bạn", "Friend request"), QString(), 0,
                           "receivedRequestTile");
            t->setProperty("profileId", r.from_user_id);
            t->setCursor(Qt::PointingHandCursor);
            t->installEventFilter(this);
            auto* accept = pill(pickText("Đồng ý", "Accept"), "acceptRequest", QColor(0x2E7D32), Qt::white, t);
            auto* decline = pill(pickText("Từ chối", "Decline"), "declineRequest", look.field, look.text, t);
            auto* block = pill("⦸", "blockRequester", QColor(0xC62828), Qt::white, t);
            const QString id = r.request_id;
            connect(accept, &QPushButton::clicked, this, [this, id] { acceptRequest(id); });
            connect(decline, &QPushButton::clicked, this, [this, id] { declineRequest(id); });
            connect(block, &QPushButton::clicked, this, [this, id] { blockRequester(id); });
            auto* row = static_cast<QHBoxLayout*>(t->layout());
            row->addWidget(accept);
            row->addWidget(decline);
            row->addWidget(block);
            list_->addWidget(t);
        }
    if (const auto sent = container_.read(sentFriendRequestsProvider); sent.hasValue())
        for (const auto& r : sent.value()) {
            auto* t = tile({r.to_user_id, r.to_display_name.value_or(pickText("Người chơi", "Player")), std::nullopt, r.to_country},
                           pickText("Đã gửi lời mời", "Request sent"), QString(), 0, "sentRequestTile");
            // Without a name the avatar shows "S".
            if (!r.to_display_name)
                if (auto* a = t->findChild<UserAvatar*>("tileAvatar")) {
                    auto o = a->options();
                    o.displayName = QStringLiteral("S");
                    a->setOptions(o);
                }
            t->setProperty("profileId", r.to_user_id);
            t->setCursor(Qt::PointingHandCursor);
            t->installEventFilter(this);
            auto* cancel = pill(pickText("Hủy", "Cancel"), "cancelSentRequest", Qt::transparent, look.text, t);
            cancel->setStyleSheet(cancel->styleSheet() + QStringLiteral("QPushButton{border:1px solid %1}").arg(look.border.name()));
            const QString id = r.request_id;
            connect(cancel, &QPushButton::clicked, this, [this, id] { cancelSentRequest(id); });
            static_cast<QHBoxLayout*>(t->layout())->addWidget(cancel);
            list_->addWidget(t);
        }
    QSet<QString> peers;
    const QDateTime now = socialNow();
    for (const auto& c : sortedConversations(shownConversations ? *shownConversations : QList<Conversation>{})) {
        peers.insert(c.user_id);
        const QDateTime at = c.last_message ? c.last_message->created_at : c.last_seen;
        const QString preview = c.last_message && !c.last_message->message_text.isEmpty()
                                    ? c.last_message->message_text
                                    : pickText("Bắt đầu trò chuyện", "Start chatting");
        // The system's conversation is named in the app's language.
        const QString shownName = c.user_id == "SYSTEM_ADMIN" ? pickText("Hệ thống", "System") : c.display_name;
        auto* t = tile({c.user_id, shownName, c.avatar_url, std::nullopt, online.value(c.user_id, false)}, preview,
                       conversationTimeText(at, now), c.unread_count, "conversationTile");
        t->setProperty("peerId", c.user_id);
        t->setProperty("peerName", c.display_name);
        t->setProperty("peerAvatar", c.avatar_url.value_or(QString()));
        t->setCursor(Qt::PointingHandCursor);
        t->installEventFilter(this);
        if (c.user_id != "SYSTEM_ADMIN") {
            auto* challenge = pill(pickText("Thách đấu", "Challenge"), "challengeButton", look.accent, onAccent, t);
            const QString id = c.user_id, name = c.display_name;
            connect(challenge, &QPushButton::clicked, this, [this, id, name] { showInviteDialog(container_, window(), id, name); });
            static_cast<QHBoxLayout*>(t->layout())->addWidget(challenge);
        }
        list_->addWidget(t);
    }
    if (shownFriends)
        for (const auto& f : shownFriends->friends) {
            if (peers.contains(f.friend_id)) continue;
            auto* t = tile({f.friend_id, f.display_name, f.avatar_url, std::nullopt, f.is_online}, presenceName(f.is_online),
                           QString(), 0, "friendCard");
            t->setProperty("peerId", f.friend_id);
            t->setProperty("peerName", f.display_name);
            t->setProperty("peerAvatar", f.avatar_url.value_or(QString()));
            t->setCursor(Qt::PointingHandCursor);
            t->installEventFilter(this);
            auto* line = t->findChild<QLabel*>("tileLine");
            if (line && f.is_online) line->setStyleSheet(QStringLiteral("color:%1").arg(onlineGreen(look).name()));
            auto* profile = pill("ⓘ", "friendProfile", look.field, look.text, t);
            const QString id = f.friend_id, name = f.display_name;
            connect(profile, &QPushButton::clicked, this, [this, id] { openProfile(id); });
            static_cast<QHBoxLayout*>(t->layout())->addWidget(profile);
            if (f.friend_id != "SYSTEM_ADMIN") {
                auto* invite = pill(pickText("Mời chơi", "Invite to play"), "inviteButton", look.accent, onAccent, t);
                connect(invite, &QPushButton::clicked, this, [this, id, name] { showInviteDialog(container_, window(), id, name); });
                static_cast<QHBoxLayout*>(t->layout())->addWidget(invite);
            }
            list_->addWidget(t);
        }
    const bool settled = !friends.isLoading() && !container_.read(receivedFriendRequestsProvider).isLoading() &&
                         !container_.read(sentFriendRequestsProvider).isLoading();
    if (list_->count() == 0 && settled) {
        // Nobody to show: say so rather than leave a blank panel above the button.
        QWidget* empty = emptyState("friendsEmpty", pickText("Chưa có bạn bè", "No friends yet"),
                                    pickText("Tìm người chơi để kết bạn, trò chuyện và mời chơi cờ.",
                                             "Find players to add as friends, chat with and invite to a game."));
        list_->addStretch(1);
        list_->addWidget(empty);
    }
    list_->addStretch(1);
}

bool CombinedFriendsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && pullEvent(event)) return true;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // A release that ends a pull is no tap.
    if (pullDistance_ > 10) return QWidget::eventFilter(watched, event);
    if (w->property("profileId").isValid()) {
        openProfile(w->property("profileId").toString());
        return true;
    }
    if (w->property("peerId").isValid()) {
        openChat(w->property("peerId").toString(), w->property("peerName").toString(), w->property("peerAvatar").toString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CombinedFriendsTab::pullEvent(QEvent* event) {
    const bool atTop = scroll_->verticalScrollBar()->value() == scroll_->verticalScrollBar()->minimum();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        pullDistance_ = 0;
        if (e->button() == Qt::LeftButton && atTop) pullStartY_ = int(e->globalPosition().y());
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pullStartY_ || !(e->buttons() & Qt::LeftButton)) return false;
        showPull(std::max(0, int(e->globalPosition().y()) - *pullStartY_));
        return pullDistance_ > 10;
    }
    case QEvent::MouseButtonRelease: {
        if (!pullStartY_) return false;
        pullStartY_.reset();
        const bool pulled = pullDistance_ >= kPullThreshold;
        showPull(0);
        if (pulled) reload();
        // pullDistance_ stays for the tiles' own release check of this event.
        const bool consumed = pullDistance_ > 10 || pulled;
        QTimer::singleShot(0, this, [this] { pullDistance_ = 0; });
        return consumed;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        if (!atTop || e->angleDelta().y() <= 0) {
            wheelPull_ = 0;
            return false;
        }
        // Three notches up past the top.
        wheelPull_ += e->angleDelta().y();
        if (wheelPull_ >= 3 * 120) {
            wheelPull_ = 0;
            reload();
        }
        return false;
    }
    default: return false;
    }
}

void CombinedFriendsTab::showPull(int distance) {
    pullDistance_ = distance;
    if (distance <= 10) return pullBar_->hide();
    pullText_->setText(distance >= kPullThreshold ? pickText("Thả để làm mới", "Release to refresh")
                                                  : pickText("Kéo xuống để làm mới", "Pull down to refresh"));
    pullText_->setStyleSheet(QStringLiteral("color:%1").arg(GroupLook::of(this).secondary.name()));
    pullBar_->show();
}

void CombinedFriendsTab::openChat(const QString& userId, const QString& name, const QString& avatarUrl) {
    container_.read(showDirectChatSheetProvider)->open(window(), userId, name, avatarUrl);
}

void CombinedFriendsTab::reload() {
    // The request lists stay as they are.
    container_.notifier(conversationsProvider).load();
    container_.notifier(friendHttpControllerProvider).refresh();
    emit reloaded();
}

void CombinedFriendsTab::openProfile(const QString& userId) {
    consolePrint("🔍 [Combined] Opening profile for playerId: " + userId);
    if (auto launcher = container_.read(playerProfileDialogProvider); launcher && launcher->open) launcher->open(window(), userId);
}

void CombinedFriendsTab::acceptRequest(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.notifier(receivedFriendRequestsProvider).respond(requestId, "accept", [self, requestId](QString error) {
        if (!self) return;
        // Only an answer that went through is followed by the socket answer and the reloads.
        if (!error.isEmpty()) return showFriendResultToast(self->container_, failureTextFor(error), true);
        self->container_.read(respondFriendRequestUseCaseProvider)->call(requestId, "accept");
        self->container_.notifier(friendHttpControllerProvider).refresh();
        self->container_.read(fetchFriendsUseCaseProvider)->call();
        FriendNotice::refresh(self->container_);
    });
}

void CombinedFriendsTab::declineRequest(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.notifier(receivedFriendRequestsProvider).respond(requestId, "decline", [self, requestId](QString error) {
        if (!self) return;
        if (!error.isEmpty()) return showFriendResultToast(self->container_, failureTextFor(error), true);
        self->container_.read(respondFriendRequestUseCaseProvider)->call(requestId, "decline");
    });
}

void CombinedFriendsTab::blockRequester(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.notifier(receivedFriendRequestsProvider).respond(requestId, "block", [self](QString error) {
        if (self && !error.isEmpty())
            showFriendResultToast(self->container_, pickText("Tính năng chưa hỗ trợ hoặc lỗi: ", "Not supported yet or failed: ") + failureTextFor(error), true);
    });
}

void CombinedFriendsTab::cancelSentRequest(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.read(friendHttpRepositoryProvider)->cancelRequest(requestId, [self, requestId](SocialReply<Done> r) {
        if (!self) return;
        if (!r.ok()) return showFriendResultToast(self->container_, failureTextFor(r.error), true);
        self->container_.notifier(sentFriendRequestsProvider).removeSent(requestId);
    });
}

// ---- Add-friend dialog --------------------------------------------------------

AddFriendDialog::AddFriendDialog(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName("addFriendDialog");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    auto* title = label(pickText("Tìm bạn mới", "Find new friends"), this, true);
    title->setObjectName("addFriendTitle");
    head->addWidget(title, 1);
    auto* closeButton = new QPushButton("✕", this);
    closeButton->setObjectName("addFriendClose");
    closeButton->setFlat(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    head->addWidget(closeButton);
    column->addLayout(head);
    auto* searchRow = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setObjectName("addFriendField");
    field_->setPlaceholderText(pickText("Nhập email hoặc ID người chơi", "Enter an e-mail or a player ID"));
    search_ = new QPushButton(pickText("Tìm kiếm", "Search"), this);
    search_->setObjectName("addFriendSearch");
    search_->setMinimumHeight(34);
    search_->setCursor(Qt::PointingHandCursor);
    search_->setEnabled(false);
    searchRow->addWidget(field_, 1);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    holder->setObjectName("addFriendRows");
    rows_ = new QVBoxLayout(holder);
    rows_->setContentsMargins(0, 8, 0, 0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& t) {
        results_.clear();
        searched_ = false;
        search_->setEnabled(!searching_ && !t.trimmed().isEmpty());
        showResults();
    });
    connect(search_, &QPushButton::clicked, this, [this] { search(); });
    followLook(this, [this, holder, title, closeButton] {
        const GroupLook look = GroupLook::of(this);
        setStyleSheet(QStringLiteral("#addFriendDialog{background:%1;border-radius:16px}QLabel{color:%2}"
                                     "QLineEdit{background:%3;color:%2;border:1px solid %4;border-radius:8px;padding:6px}")
                          .arg(look.sheet.name(), look.text.name(), look.field.name(QColor::HexArgb),
                               look.border.name(QColor::HexArgb)));
        title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;color:%1").arg(look.text.name()));
        closeButton->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:18px;border:none;padding:4px 8px}").arg(look.text.name()));
        search_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;padding:6px 14px;"
                                              "font-weight:600}QPushButton:disabled{background:%3;color:%4}")
                                   .arg(look.accent.name(), contrastingTextColor(look.accent).name(),
                                        look.field.name(QColor::HexArgb), look.secondary.name()));
        holder->setStyleSheet(QStringLiteral("#addFriendRows{background:%1}").arg(look.sheet.name()));
        title->setText(pickText("Tìm bạn mới", "Find new friends"));
        field_->setPlaceholderText(pickText("Nhập email hoặc ID người chơi", "Enter an e-mail or a player ID"));
        search_->setText(pickText("Tìm kiếm", "Search"));
        showResults();
    });
}

QString AddFriendDialog::searchFailureText(const QString& f) {
    if (f.contains("Timeout") || f.contains("500"))
        return pickText("Tìm kiếm quá thời gian. Vui lòng thử lại", "The search timed out. Please try again");
    if (f.contains("SocketException") || f.contains("Network error") || f.contains("400"))
        return pickText("Lỗi kết nối mạng. Vui lòng kiểm tra kết nối internet",
                        "Network connection error. Please check your internet connection");
    if (const FailureKind kind = failureKindOfText(f); kind == FailureKind::Auth || kind == FailureKind::NotFound)
        return failureMessage(kind);
    return pickText("Tìm kiếm thất bại", "Search failed");
}

QString AddFriendDialog::sendFailureText(const QString& f) {
    if (f.contains("Friend request already exists")) return pickText("Lời mời kết bạn đã tồn tại", "The friend request already exists");
    if (f.contains("Cannot send friend request to yourself"))
        return pickText("Không thể gửi lời mời kết bạn cho chính mình", "You cannot send a friend request to yourself");
    if (f.contains("User not found")) return pickText("Không tìm thấy người dùng", "User not found");
    if (f.contains("User is blocked")) return pickText("Người dùng đã bị chặn", "The user is blocked");
    if (f.contains("400"))
        return pickText("Lời mời kết bạn đã tồn tại hoặc không hợp lệ", "The friend request already exists or is not valid");
    if (failureKindOfText(f) == FailureKind::Auth) return failureMessage(FailureKind::Auth);
    return pickText("Gửi lời mời kết bạn thất bại", "Could not send the friend request");
}

QString AddFriendDialog::cancelFailureText(const QString& f) {
    if (f.contains("Request ID not found")) return pickText("Không tìm thấy ID lời mời kết bạn", "The friend request's ID was not found");
    if (f.contains("Friend request not found")) return pickText("Không tìm thấy lời mời kết bạn", "Friend request not found");
    if (f.contains("Cannot cancel friend request"))
        return pickText("Không thể hủy lời mời kết bạn này", "This friend request cannot be cancelled");
    if (f.contains("400"))
        return pickText("Lời mời kết bạn không tồn tại hoặc đã được xử lý",
                        "The friend request does not exist or has already been handled");
    if (failureKindOfText(f) == FailureKind::Auth) return failureMessage(FailureKind::Auth);
    return pickText("Hủy lời mời kết bạn thất bại", "Could not cancel the friend request");
}

void AddFriendDialog::search() {
    const QString q = field_->text().trimmed();
    if (q.isEmpty() || searching_) return;
    searching_ = true;
    search_->setEnabled(false);
    showResults();
    QPointer<AddFriendDialog> self(this);
    container_.read(friendHttpRepositoryProvider)->searchUsers(q, [self](SocialReply<QList<Json>> r) {
        if (!self) return;
        self->searching_ = false;
        self->searched_ = true;
        self->results_ = r.ok() ? *r.value : QList<Json>();
        if (!r.ok()) showFriendResultToast(self->container_, searchFailureText(r.error), true);
        self->search_->setEnabled(!self->field_->text().trimmed().isEmpty());
        self->showResults();
    });
}

void AddFriendDialog::sendRequest(const QString& userId) {
    consolePrint("🔍 [AddFriendDialog] Sending friend request to: " + userId);
    QPointer<AddFriendDialog> self(this);
    container_.read(friendHttpRepositoryProvider)->sendFriendRequest(userId, [self, userId](SocialReply<Json> r) {
        if (!self) return;
        if (!r.ok()) {
            consolePrint("🔍 [AddFriendDialog] Send friend request failed: " + r.error);
            return showFriendResultToast(self->container_, sendFailureText(r.error), true);
        }
        QString requestId;
        const Json& b = *r.value;
        if (b.contains("data") && b["data"].is_object() && b["data"].value("request_id", Json()).is_string())
            requestId = QString::fromStdString(b["data"]["request_id"].get<std::string>());
        for (auto& row : self->results_) {
            if (row.value("user_id", Json()) != Json(userId.toStdString())) continue;
            row["relationship_status"] = "request_sent";
            if (!requestId.isEmpty()) row["friend_request_id"] = requestId.toStdString();
            try {
                Json record{{"request_id", requestId.toStdString()},
                            {"from_user_id", row["user_id"]},
                            {"from_username", row.value("username", Json(""))},
                            {"from_avatar", row.value("avatar_url", Json())},
                            {"from_country", row.value("country", Json())},
                            {"to_user_id", row["user_id"]},
                            {"to_username", row.value("username", Json())},
                            {"to_country", row.value("country", Json())},
                            {"status", "pending"},
                            {"created_at", socialNow().toUTC().toString(Qt::ISODateWithMs).toStdString()}};
                self->container_.notifier(sentFriendRequestsProvider).addSent(FriendRequest::fromSentRecord(record));
                consolePrint("🔍 [AddFriendDialog] Added to sent requests list: " + userId);
            } catch (const std::exception& e) {
                consolePrint(QStringLiteral("🔍 [AddFriendDialog] Error adding to sent requests list: ") + QString::fromUtf8(e.what()));
            }
            break;
        }
        showFriendResultToast(self->container_, pickText("Lời mời kết bạn đã được gửi thành công", "Friend request sent"));
        self->close();
    });
}

void AddFriendDialog::cancelRequest(const QString& userId) {
    consolePrint("🔍 [AddFriendDialog] Cancelling friend request to: " + userId);
    QString requestId;
    for (const auto& row : results_)
        if (row.value("user_id", Json()) == Json(userId.toStdString())) {
            if (row.value("friend_request_id", Json()).is_string())
                requestId = QString::fromStdString(row["friend_request_id"].get<std::string>());
            break;
        }
    if (requestId.isEmpty())
        return showFriendResultToast(container_, cancelFailureText("Request ID not found for user: " + userId), true);
    QPointer<AddFriendDialog> self(this);
    container_.read(friendHttpRepositoryProvider)->cancelRequest(requestId, [self, userId, requestId](SocialReply<Done> r) {
        if (!self) return;
        if (!r.ok()) {
            consolePrint("🔍 [AddFriendDialog] Cancel friend request failed: " + r.error);
            return showFriendResultToast(self->container_, cancelFailureText(r.error), true);
        }
        for (auto& row : self->results_)
            if (row.value("user_id", Json()) == Json(userId.toStdString())) {
                row["relationship_status"] = "none";
                break;
            }
        self->container_.notifier(sentFriendRequestsProvider).removeSent(requestId);
        showFriendResultToast(self->container_, pickText("Hủy lời mời kết bạn thành công", "Friend request cancelled"));
        self->close();
    });
}

void AddFriendDialog::unblock(const QString& userId) {
    QPointer<AddFriendDialog> self(this);
    container_.read(friendHttpRepositoryProvider)->unblockUser(userId, [self, userId](SocialReply<Done> r) {
        if (!self) return;
        if (!r.ok()) return showFriendResultToast(self->container_, pickText("Bỏ chặn thất bại: ", "Unblock failed: ") + failureTextFor(r.error), true);
        for (auto& row : self->results_)
            if (row.value("user_id", Json()) == Json(userId.toStdString())) {
                row["relationship_status"] = "none";
                break;
            }
        showFriendResultToast(self->container_, pickText("Đã bỏ chặn người dùng", "User unblocked"));
        self->showResults();
    });
}

void AddFriendDialog::close() {
    emit finished();
    if (ModalLayer* layer = enclosingModal(this)) layer->close();
}

void AddFriendDialog::showResults() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const GroupLook look = GroupLook::of(this);
    if (searching_) {
        rows_->addWidget(label(pickText("Đang tìm kiếm...", "Searching..."), this, false, look.secondary));
    } else if (searched_ && results_.isEmpty()) {
        auto* none = label(pickText("Không tìm thấy người dùng nào", "No users found"), this, false, look.secondary);
        none->setObjectName("addFriendEmpty");
        rows_->addWidget(none);
    } else if (searched_) {
        const QString me = currentUserIdOf(container_);
        for (const auto& row : results_) {
            const QString id = row.value("user_id", Json()).is_string() ? QString::fromStdString(row["user_id"].get<std::string>()) : QString();
            const QString name = row.value("username", Json()).is_string() ? QString::fromStdString(row["username"].get<std::string>()) : "Unknown";
            const QString status = row.value("relationship_status", Json()).is_string()
                                       ? QString::fromStdString(row["relationship_status"].get<std::string>())
                                       : QString();
            auto* card = new QWidget(this);
            card->setObjectName("addFriendRow");
            card->setAttribute(Qt::WA_StyledBackground, true);
            card->setStyleSheet(QStringLiteral("#addFriendRow{background:%1;border-radius:10px;border:1px solid %2}")
                                    .arg(look.card.name(), look.border.name()));
            auto* h = new QHBoxLayout(card);
            h->setSpacing(10);
            UserAvatar::Options o;
            o.avatarUrl = row.value("avatar_url", Json()).is_string()
                              ? std::optional<QString>(QString::fromStdString(row["avatar_url"].get<std::string>()))
                              : std::nullopt;
            o.userId = id;
            o.displayName = name;
            o.size = 44;
            if (row.value("country", Json()).is_string() && !row["country"].get<std::string>().empty()) {
                o.countryCode = QString::fromStdString(row["country"].get<std::string>());
                o.showFlag = true;
            }
            auto* avatar = new UserAvatar(o, &container_, card);
            avatar->setObjectName("rowAvatar");
            h->addWidget(avatar, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(label(name, card, true, look.text));
            const QString email = row.value("email", Json()).is_string() ? QString::fromStdString(row["email"].get<std::string>()) : QString();
            texts->addWidget(label(QStringLiteral("Email: ") + email, card, false, look.secondary));
            const bool isOnline = row.value("is_online", Json()) == Json(true);
            texts->addWidget(label(presenceName(isOnline), card, false, isOnline ? onlineGreen(look) : look.secondary));
            h->addLayout(texts, 1);
            auto addLabel = [&](const QString& t, const QColor& c) {
                auto* l = label(t, card, true, c);
                l->setObjectName("rowState");
                h->addWidget(l);
            };
            if (id == me) addLabel(pickText("Chính bạn", "You"), look.secondary);
            else if (status == "friend") addLabel(pickText("Bạn bè", "Friends"), onlineGreen(look));
            else if (status == "blocked_by_you" || status == "blocked") {
                auto* b = pill(pickText("Bỏ chặn", "Unblock"), "rowAction", QColor(0x1E88E5), Qt::white, card);
                connect(b, &QPushButton::clicked, this, [this, id] { unblock(id); });
                h->addWidget(b);
            } else if (status == "blocked_you" || status == "blocked_by_user") addLabel(pickText("Bị chặn", "Blocked"), look.dark ? QColor(0xFB8C00) : QColor(0xA8, 0x4E, 0x00));
            else if (status == "request_sent") {
                auto* b = pill(pickText("Hủy yêu cầu", "Cancel request"), "rowAction", QColor(0xEF6C00), Qt::white, card);
                connect(b, &QPushButton::clicked, this, [this, id] { cancelRequest(id); });
                h->addWidget(b);
            } else if (status == "request_received") addLabel(pickText("Nhận được", "Received"), look.dark || look.text.lightness() > 128 ? QColor(0xC39BFF) : QColor(0x7B1FA2));
            else {
                auto* b = pill(pickText("Gửi lời mời", "Send Request"), "rowAction", look.accent, contrastingTextColor(look.accent), card);
                connect(b, &QPushButton::clicked, this, [this, id] { sendRequest(id); });
                h->addWidget(b);
            }
            rows_->addWidget(card);
        }
    }
    rows_->addStretch();
}

void showAddFriendDialog(ProviderContainer& container, QWidget* host) {
    auto* panel = new ModalPanel(0.9, 0.8, 560);
    panel->setObjectName("addFriendPanel");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AddFriendDialog(container, panel));
    openGroupModal(host, panel, false, "add_friend");
}

// ---- Invitations ------------------------------------------------------------------

WaitingContent::WaitingContent(const QString& name, qint64 deadlineMs, std::function<qint64()> nowMs, QWidget* parent)
    : QWidget(parent), deadlineMs_(deadlineMs), nowMs_(std::move(nowMs)) {
    setObjectName("waitingContent");
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new ProgressRing(20, QColor(0xE8C96A), this));
    auto* line = new QLabel(this);
    line->setObjectName("waitingLine");
    line->setWordWrap(true);
    row->addWidget(line, 1);
    countdown_ = new QLabel(this);
    countdown_->setObjectName("waitingCountdown");
    row->addWidget(countdown_);
    column->addLayout(row);
    column->addSpacing(12);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("waitingCancel");
    cancel_->setMinimumHeight(40);
    column->addWidget(cancel_);
    followLook(this, [this, line, name] {
        const GroupLook look = GroupLook::of(this);
        line->setText(pickText("Đang chờ ", "Waiting for ") + name + pickText(" chấp nhận...", " to accept..."));
        line->setStyleSheet("font-weight:600;font-size:16px");
        cancel_->setText(pickText("✕  Hủy lời mời", "✕  Cancel invitation"));
        // The sheet around it says whom it waits for in the language in force too.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* sheet = qobject_cast<DragToCloseSheet*>(w)) {
                sheet->header()->setTitle(pickText("Đang chờ ", "Waiting for ") + name + "...");
                break;
            }
        // The slide-up sheet is dark in both themes.
        const QColor ink(0xF5F0E8);
        QColor tint = ink;
        tint.setAlphaF(0.1);
        countdown_->setStyleSheet(QStringLiteral("font-weight:700;color:%1;background:%2;border-radius:8px;padding:4px 8px")
                                      .arg(ink.name(), tint.name(QColor::HexArgb)));
        cancel_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;font-weight:600}"
                                              "QPushButton:disabled{background:#888}")
                                   .arg(look.accent.name(), contrastingTextColor(look.accent).name()));
        line->setStyleSheet(line->styleSheet() + ";color:" + ink.name());
    });
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &WaitingContent::tick);
    timer_->start();
    tick();
}

void WaitingContent::tick() { countdown_->setText(formatCountdown(std::max<qint64>(0, deadlineMs_ - nowMs_()))); }

InviteSession::InviteSession(ProviderContainer& container, QString user, QString name, QObject* parent)
    : QObject(parent), userId(std::move(user)), displayName(std::move(name)), container_(container) {
    nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void InviteSession::send() {
    if (sending) return;  // one send at a time: two would each open a waiting panel
    sending = true;
    QPointer<InviteSession> self(this);
    auto api = container_.read(inviteApiServiceProvider);
    api->sendInvite(userId, choice.gameType(), choice.timeMode(), choice.baseTimeMs(), choice.bonusTimeMs(),
                    [self](SocialReply<Json> r) {
                        if (!self) return;
                        self->sending = false;
                        QString failure = r.error;
                        if (r.ok()) {
                            const Json& m = *r.value;
                            const auto it = m.find("invite_id");
                            if (it == m.end() || it->is_null()) return;  // no id: nothing more happens
                            if (!it->is_string()) failure = "Exception: \"invite_id\" is not a text";
                            else return self->showWaitingContent(QString::fromStdString(it->get<std::string>()));
                        }
                        consolePrint("[InviteDialog] send failed: " + failure);
                        if (self->dialog && enclosingModal(self->dialog))
                            showSocialSnack(self->container_, pickText("Gửi lời mời thất bại: ", "Failed to send invitation: ") + failureTextFor(failure),
                                            QColor(0xF44336), 4000);
                    });
}

void InviteSession::showWaitingContent(const QString& inviteId) {
    consolePrint("Showing waiting panel for invite: " + inviteId);
    pendingInviteId = inviteId;
    QWidget* host = dialog ? dialog->window() : nullptr;
    if (dialog)
        if (ModalLayer* layer = enclosingModal(dialog)) layer->close();
    if (!host) {
        auto slot = container_.read(socialNoticeHostProvider);
        host = slot ? slot() : nullptr;
    }
    QPointer<QWidget> hostGuard(host);
    QPointer<InviteSession> self(this);
    // The deadline is fixed now, so the panel comes up a moment short of five minutes.
    const qint64 deadline = nowMs() + lifetimeMs;
    QTimer::singleShot(100, this, [self, hostGuard, inviteId, deadline] {
        if (!self || !hostGuard) return;
        self->panelOpen = true;
        auto* content = new WaitingContent(self->displayName, deadline, self->nowMs);
        self->waiting = content;
        connect(content->cancelButton(), &QPushButton::clicked, self, [self] {
            if (self) self->cancelInvite();
        });
        auto& tracking = *self->container_.read(inviteTrackingProvider);
        tracking.trackedWaitingInviteId = inviteId;
        tracking.closeWaiting = [self] {
            if (self) self->closeWaiting();
        };
        auto future = self->container_.read(popupControllerProvider)
                          ->showSlideUpPopup(hostGuard, pickText("Đang chờ ", "Waiting for ") + self->displayName + "...", content, false);
        auto* watcher = new QFutureWatcher<PopupResult>(self);
        connect(watcher, &QFutureWatcher<PopupResult>::finished, self, [self, watcher, inviteId] {
            watcher->deleteLater();
            self->panelOpen = false;
            auto& tr = *self->container_.read(inviteTrackingProvider);
            if (tr.trackedWaitingInviteId == inviteId) {
                tr.trackedWaitingInviteId.reset();
                tr.closeWaiting = nullptr;
            }
        });
        watcher->setFuture(future);
    });
}

void InviteSession::closeWaiting() {
    if (waiting)
        if (ModalLayer* layer = enclosingModal(waiting)) layer->close();
    panelOpen = false;
}

void InviteSession::cancelInvite() {
    if (!pendingInviteId) return;
    consolePrint("User cancelled invite manually");
    if (auto* content = qobject_cast<WaitingContent*>(waiting.data())) content->cancelButton()->setEnabled(false);
    const QString id = *pendingInviteId;
    consolePrint("[InviteCancel] Calling cancelInvite for " + id);
    QPointer<InviteSession> self(this);
    container_.read(inviteApiServiceProvider)->cancelInvite(id, [self](SocialReply<Done> r) {
        if (!self) return;
        // Only a cancel the server took closes the panel: otherwise the friend can still accept.
        if (r.ok()) {
            consolePrint("[InviteCancel] Success");
            self->closeWaiting();
            showSocialSnack(self->container_, pickText("Đã hủy lời mời", "Invitation cancelled"), QColor(0x4CAF50), 4000);
        } else {
            consolePrint("[InviteCancel] Failed: " + r.error);
            if (auto* content = qobject_cast<WaitingContent*>(self->waiting.data())) content->cancelButton()->setEnabled(true);
            showSocialSnack(self->container_,
                            pickText("Không thể hủy lời mời: ", "Could not cancel the invitation: ") + failureTextFor(r.error),
                            QColor(0xF44336), 4000);
        }
    });
}

void InviteSession::onInviteEvent(const QString& inviteId, const QString& event, const Json& metadata) {
    consolePrint("Global invite event received: " + event + " for invite " + inviteId);
    if (inviteId != pendingInviteId) {
        consolePrint("Ignoring event for different invite: " + inviteId + " (current: " + pendingInviteId.value_or("null") + ")");
        return;
    }
    if (panelOpen) closeWaiting();
    QPointer<InviteSession> self(this);
    const bool hasRoom = metadata.contains("room_id") && metadata["room_id"].is_string();
    QTimer::singleShot(resultDelayMs, this, [self, event, hasRoom] {
        if (!self) return;
        const bool dark = GroupLook::of(self->waiting ? self->waiting.data() : self->dialog.data()).dark;
        if (event == "game_invite_accepted" && hasRoom)
            showSocialSnack(self->container_,
                            pickText(self->displayName + " đã chấp nhận lời mời! Trận đấu sẽ bắt đầu sau 5 giây...",
                                     self->displayName + " has accepted the invitation! The match will start in 5 seconds..."),
                            dark ? QColor(0x194D1C) : QColor(0x2E7D32), 3000);
        else if (event == "game_invite_declined")
            showSocialSnack(self->container_,
                            pickText(self->displayName + " đã từ chối lời mời", self->displayName + " has declined the invitation"),
                            dark ? QColor(0x5C0F10) : QColor(0xC62828), 2000);
    });
}

std::shared_ptr<InviteSession> showInviteDialog(ProviderContainer& container, QWidget* host, const QString& userId,
                                                const QString& displayName) {
    auto session = std::make_shared<InviteSession>(container, userId, displayName);
    const bool vi = AppLocalizations::current() ? AppLocalizations::current()->isVietnamese() : true;
    auto* panel = new ModalPanel(0.9, 0.85, 520);
    panel->setObjectName("inviteDialog");
    panel->setHeightForContent(true);
    session->dialog = panel;
    const GroupLook look = GroupLook::of(host);
    // The look in force, read again whenever the theme or the language changes while the dialog is open.
    auto lookNow = std::make_shared<GroupLook>(look);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    auto* heading = label(QString(), panel, true);
    head->addWidget(heading, 1);
    auto* x = new QPushButton("✕", panel);
    x->setFlat(true);
    x->setCursor(Qt::PointingHandCursor);
    head->addWidget(x);
    column->addLayout(head);

    auto chipCss = [lookNow](bool on) {
        const GroupLook& lk = *lookNow;
        return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:14px;padding:6px 14px;%4}")
            .arg(on ? lk.accent.name() : lk.card.name(), on ? contrastingTextColor(lk.accent).name() : lk.text.name(),
                 lk.border.name(), on ? "font-weight:700" : "");
    };
    auto* tabs = new QHBoxLayout;
    auto* tabX = new QPushButton(panel);
    tabX->setObjectName("inviteTabXiangqi");
    auto* tabU = new QPushButton(panel);
    tabU->setObjectName("inviteTabHidden");
    tabX->setMinimumHeight(34);
    tabU->setMinimumHeight(34);
    tabs->addWidget(tabX);
    tabs->addWidget(tabU);
    column->addLayout(tabs);
    auto* timeHeading = label(QString(), panel, true);
    column->addWidget(timeHeading);
    auto* chips = new QGridLayout;
    chips->setSpacing(12);
    QList<QPushButton*> chipButtons;
    const auto presets = invitePresets(vi);
    for (int i = 0; i < presets.size(); ++i) {
        auto* b = new QPushButton(presets[i].label, panel);
        b->setObjectName("invitePreset_" + presets[i].key);
        b->setMinimumHeight(34);
        chips->addWidget(b, i / 3, i % 3);
        chipButtons << b;
    }
    column->addLayout(chips);
    auto* custom = new QCheckBox(panel);
    custom->setObjectName("inviteCustom");
    column->addWidget(custom);
    auto* sliders = new QWidget(panel);
    // The dialog keeps its height when the custom time opens.
    QSizePolicy keep = sliders->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    sliders->setSizePolicy(keep);
    auto* sl = new QVBoxLayout(sliders);
    auto* baseLabel = label(QString(), sliders);
    auto* base = new QSlider(Qt::Horizontal, sliders);
    base->setObjectName("inviteBaseSlider");
    base->setRange(1, 180);
    base->setValue(10);
    auto* bonusLabel = label(QString(), sliders);
    auto* bonus = new QSlider(Qt::Horizontal, sliders);
    bonus->setObjectName("inviteBonusSlider");
    bonus->setRange(0, 30);
    // Room for the round handle the dialog's style sheet draws.
    base->setMinimumHeight(24);
    bonus->setMinimumHeight(24);
    sl->addWidget(baseLabel);
    sl->addWidget(base);
    sl->addWidget(bonusLabel);
    sl->addWidget(bonus);
    column->addWidget(sliders);
    auto* buttons = new QHBoxLayout;
    auto* cancel = pill(QString(), "inviteCancel", look.field, look.text, panel);
    auto* invite = pill(QString(), "inviteSend", look.accent, contrastingTextColor(look.accent), panel);
    buttons->addWidget(cancel);
    buttons->addWidget(invite);
    column->addSpacing(12);
    column->addStretch(1);
    column->addLayout(buttons);

    InviteSession* s = session.get();
    auto refresh = [=] {
        tabX->setStyleSheet(chipCss(!s->choice.hidden));
        tabU->setStyleSheet(chipCss(s->choice.hidden));
        for (int i = 0; i < chipButtons.size(); ++i)
            chipButtons[i]->setStyleSheet(chipCss(!s->choice.custom && s->choice.presetKey == presets[i].key));
        sliders->setVisible(s->choice.custom);
        baseLabel->setText(pickText("Thời gian cơ bản", "Base Time") + ": " + QString::number(base->value()) +
                           pickText(" phút", " minutes"));
        bonusLabel->setText(pickText("Thời gian bổ sung", "Bonus Time") + ": " + QString::number(bonus->value()) +
                            pickText(" giây", " seconds"));
        invite->setEnabled(!s->sending);
    };
    auto restyle = [=] {
        *lookNow = GroupLook::of(panel->parentWidget() ? static_cast<QWidget*>(panel) : host);
        const GroupLook& lk = *lookNow;
        const bool nowVi = AppLocalizations::current() ? AppLocalizations::current()->isVietnamese() : true;
        // Sliders in the dialog's accent on a faint track; the check box keeps the app's own
        // drawing (a size alone leaves it to the style), in the dialog's accent.
        panel->setStyleSheet(QStringLiteral("QLabel,QCheckBox{color:%1}QCheckBox::indicator{width:18px;height:18px}"
                                            "QSlider::groove:horizontal{height:4px;border-radius:2px;background:%2}"
                                            "QSlider::sub-page:horizontal{height:4px;border-radius:2px;background:%3}"
                                            "QSlider::handle:horizontal{width:18px;height:18px;margin:-7px 0;border-radius:9px;"
                                            "background:%3;border:2px solid %4}")
                                 .arg(lk.text.name(), withOpacity(lk.text, 0.18).name(QColor::HexArgb), lk.accent.name(),
                                      lk.sheet.name()));
        useSheetControlColors(panel, lk.text, lk.accent);
        heading->setText(pickText("Mời chơi", "Invite to Play"));
        heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;color:%1").arg(lk.text.name()));
        x->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:18px;border:none;padding:4px 8px}").arg(lk.text.name()));
        tabX->setText(pickText("Cờ tướng", "Xiangqi"));
        tabU->setText(pickText("Cờ úp", "Upturned Xiangqi"));
        timeHeading->setText("⏱ " + pickText("Chọn thời gian", "Select Time"));
        const auto shown = invitePresets(nowVi);
        for (int i = 0; i < chipButtons.size() && i < shown.size(); ++i) chipButtons[i]->setText(shown[i].label);
        custom->setText(pickText("Tùy chỉnh thời gian", "Customize Time"));
        cancel->setText(pickText("Hủy", "Cancel"));
        cancel->setStyleSheet(pillCss(lk.field, lk.text));
        invite->setText(pickText("Mời chơi", "Invite to Play"));
        invite->setStyleSheet(pillCss(lk.accent, contrastingTextColor(lk.accent)));
        refresh();
    };
    QObject::connect(tabX, &QPushButton::clicked, panel, [=] { s->choice.hidden = false; refresh(); });
    QObject::connect(tabU, &QPushButton::clicked, panel, [=] { s->choice.hidden = true; refresh(); });
    for (int i = 0; i < chipButtons.size(); ++i)
        QObject::connect(chipButtons[i], &QPushButton::clicked, panel, [=] {
            s->choice.presetKey = presets[i].key;
            s->choice.custom = false;
            custom->setChecked(false);
            refresh();
        });
    QObject::connect(custom, &QCheckBox::toggled, panel, [=](bool on) {
        if (on == s->choice.custom) return;
        s->choice.custom = on;
        s->choice.presetKey.reset();
        refresh();
    });
    QObject::connect(base, &QSlider::valueChanged, panel, [=](int v) { s->choice.customBaseMinutes = v; refresh(); });
    QObject::connect(bonus, &QSlider::valueChanged, panel, [=](int v) { s->choice.customBonusSeconds = v; refresh(); });
    auto closeDialog = [panel] {
        if (ModalLayer* layer = enclosingModal(panel)) layer->close();
    };
    QObject::connect(x, &QPushButton::clicked, panel, closeDialog);
    QObject::connect(cancel, &QPushButton::clicked, panel, closeDialog);
    QObject::connect(invite, &QPushButton::clicked, panel, [=] {
        s->send();
        refresh();
    });
    // The session waits for the answers after the dialog has gone.
    auto service = container.read(inviteNotificationServiceProvider);
    service->setHandler([session](const QString& id, const QString& event, const Json& meta) {
        session->onInviteEvent(id, event, meta);
    });
    // The home's hidden-piece tab opens on the hidden-piece rules.
    s->choice.hidden = container.read(homeControllerProvider).selectedGameTab == 2;
    followLook(panel, restyle);
    auto* poll = new QTimer(panel);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, panel, [=] { invite->setEnabled(!s->sending); });
    poll->start();
    openGroupModal(host, panel, false, "invite");
    return session;
}

void installFriends(ProviderContainer& container, std::function<QWidget*()> host) {
    container.set(socialNoticeHostProvider, std::move(host));
    installReportPlayerDialog(container);
    CommunityPlugins plugins = container.read(communityPluginsProvider);
    plugins.friendsTab = [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new CombinedFriendsTab(c, parent); };
    auto previousRefresh = plugins.refresh;
    plugins.refresh = [previousRefresh](ProviderContainer& c) {
        if (previousRefresh) previousRefresh(c);
        FriendNotice::refresh(c, {}, QStringLiteral("🔍 [CommunityScreen] Overview load error: "));
        c.notifier(conversationsProvider).load();
    };
    plugins.friendsBadge = [](ProviderContainer& c) { return c.read(homeControllerProvider).unreadMessagesCount; };
    container.set(communityPluginsProvider, plugins);
}

}  // namespace pelvaro

#include "moc_friends_ui.cpp"
