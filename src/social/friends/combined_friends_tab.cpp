// The friends tab: friends, requests and conversations in one list.

#include "social/friends/friends_parts.h"

namespace pelvaro {

using namespace friends_parts;

// ---- Friends tab ------------------------------------------------------------

CombinedFriendsTab::CombinedFriendsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    // Builds the parts that stay: the pull bar, the scroll area and the button below it. The rows
    // inside list_ are made by rebuild(), which runs again whenever one of the listened providers
    // or the look changes.
    setObjectName("combinedFriendsTab");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pullBar_ = new QWidget(this);
    pullBar_->setObjectName("friendsPullBar");
    auto* pullRow = new QHBoxLayout(pullBar_);
    pullRow->setContentsMargins(0, 6, 0, 6);
    pullRow->addStretch();
    pullRow->addWidget(new ProgressRing(18, appPrimaryColor(AppColors::of(this)), pullBar_));
    pullText_ = new QLabel(pullBar_);
    pullText_->setObjectName("friendsPullText");
    setInk(pullText_, ThemeToken::socialMutedInk);
    pullRow->addWidget(pullText_);
    pullRow->addStretch();
    // Hidden until showPull() has a distance worth showing. As it sits above the scroll area in
    // the same column, showing it pushes the list down.
    pullBar_->hide();
    column->addWidget(pullBar_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget(scroll_);
    body_->setObjectName("friendsTabBody");
    setSurface(body_, {ThemeToken::socialSheet, ThemeToken::socialSheet, std::nullopt, 0, -1, 0});
    setSurface(this, {ThemeToken::socialSheet, ThemeToken::socialSheet, std::nullopt, 0, -1, 0});
    list_ = new QVBoxLayout(body_);
    list_->setContentsMargins(12, 12, 12, 100);
    list_->setSpacing(8);
    scroll_->setWidget(body_);
    // Presses on the rows reach the viewport too: the rows leave them unhandled.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    findFriends_ = new QPushButton(this);
    findFriends_->setObjectName("findFriendsButton");
    setInk(findFriends_, ThemeToken::socialOnAccent);
    setSurface(findFriends_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 18, -1, 0, QMargins(16, 8, 16, 8)});
    setGroupFont(findFriends_, 0, QFont::DemiBold);
    findFriends_->setMinimumHeight(36);
    connect(findFriends_, &QPushButton::clicked, this, [this] { showAddFriendDialog(container_, window()); });
    auto* buttonRow = new QHBoxLayout;
    // Clear of the window's foot, as the page's other controls keep from its edges.
    buttonRow->setContentsMargins(12, 8, 12, 16);
    buttonRow->addStretch(1);
    buttonRow->addWidget(findFriends_);
    column->addLayout(buttonRow);
    // A generic lambda, because the four providers pass different value types; the value is
    // ignored and rebuild() reads the current state itself.
    auto again = [this](const auto&) { rebuild(); };
    container_.listen(conversationsProvider, this, again);
    container_.listen(friendHttpControllerProvider, this, again);
    container_.listen(receivedFriendRequestsProvider, this, again);
    container_.listen(sentFriendRequestsProvider, this, again);
    followLook(this, [this] { rebuild(); });
    // Loading waits for the next turn of the event loop, when the constructor has finished. With
    // this as the context, the call is dropped if the tab is destroyed first.
    QTimer::singleShot(0, this, [this] { container_.notifier(conversationsProvider).load(); });
}

// Makes one row for a person and returns it without adding it to list_; the caller does that after
// setting its properties and buttons. The row's layout must stay a QHBoxLayout, since callers cast
// it to that type to append their buttons after the texts and the time.
QWidget* CombinedFriendsTab::tile(const Person& who, const QString& line, const QString& timeText, qint64 unread,
                                  const QString& objectName) {
    auto* w = new QWidget(body_);
    w->setObjectName(objectName);
    w->setAttribute(Qt::WA_StyledBackground, true);
    // The object name decides the opacity before the unread count does: a received request gets
    // 0.75 and a sent one 0.6, while a conversation gets 0.8 with unread messages and 0.7 without.
    // Renaming a tile therefore changes its look as well.
    const qreal cardOpacity = objectName == "receivedRequestTile" ? 0.75
                              : objectName == "sentRequestTile"   ? 0.6
                              : unread > 0                        ? 0.8
                                                                  : 0.7;
    setSurface(w, {ThemeToken::socialCard, ThemeToken::socialBorder, std::nullopt, 12, cardOpacity, 1});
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
    // The avatar carries its own profileId and event filter, so a tap on it opens the profile even
    // where the tile around it opens a chat.
    avatar->setProperty("profileId", who.id);
    avatar->setCursor(Qt::PointingHandCursor);
    avatar->installEventFilter(this);
    if (who.online) {
        auto* dot = new QLabel(avatar);
        dot->setObjectName("onlineDot");
        dot->setFixedSize(12, 12);
        setSurface(dot, {ThemeToken::presenceDot, ThemeToken::socialSheet, std::nullopt, 6});
        // Lower right corner of the avatar: at a width of 44 the 12 pixel dot starts at 31 and
        // ends one pixel short of the edge.
        dot->move(avatar->width() - 13, avatar->height() - 13);
    }
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* n = rowLabel(who.name, w, true);
    n->setObjectName("tileName");
    if (unread > 0) setGroupFont(n, 0, QFont::ExtraBold);
    texts->addWidget(n);
    auto* l = rowLabel(line, w, false, unread > 0 ? ThemeToken::socialInk : ThemeToken::socialMutedInk);
    l->setObjectName("tileLine");
    if (unread > 0) setGroupFont(l, 0, QFont::Medium);
    texts->addWidget(l);
    row->addLayout(texts, 1);
    // The column at the right is made when there is a time or an unread count. With a count but no
    // time, the time label is still added, empty, above the badge.
    if (!timeText.isEmpty() || unread > 0) {
        auto* side = new QVBoxLayout;
        auto* t = label(timeText, w, false, ThemeToken::socialMutedInk);
        t->setObjectName("tileTime");
        side->addWidget(t, 0, Qt::AlignRight);
        if (unread > 0) {
            auto* p = new QLabel(QString::number(unread), w);
            p->setObjectName("tileUnread");
            setInk(p, ThemeToken::onScheme);
            setSurface(p, {ThemeToken::errorMark, ThemeToken::errorMark, std::nullopt, 9, -1, 0, QMargins(7, 1, 7, 1)});
            setGroupFont(p, 0, QFont::Bold);
            side->addWidget(p, 0, Qt::AlignRight);
        }
        row->addLayout(side);
    }
    return w;
}

// A centred title and hint. The name is also the prefix of the inner object names: "friendsEmpty"
// gives "friendsEmptyTitle" and "friendsEmptyText". The column must stay a QVBoxLayout, since
// rebuild() casts it to append the retry button.
QWidget* CombinedFriendsTab::emptyState(const QString& name, const QString& titleText, const QString& hintText) {
    auto* empty = new QWidget(body_);
    empty->setObjectName(name);
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(6);
    auto* title = label(titleText, empty, true);
    title->setObjectName(name + "Title");
    title->setAlignment(Qt::AlignCenter);
    setGroupFont(title, 16, QFont::DemiBold);
    column->addWidget(title);
    auto* hint = label(hintText, empty, false, ThemeToken::socialMutedInk);
    hint->setObjectName(name + "Text");
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    return empty;
}

// Throws away the rows and draws them anew from the providers' current state, so pointers to tiles
// must not be kept across a call. The order of drawing is notice, requests, conversations, then
// the remaining friends.
void CombinedFriendsTab::rebuild() {
    const GroupLook look = GroupLook::of(this);
    findFriends_->setText(/*% "Find new friends" */ qtTrId("social_find_new_friends"));
    // takeAt() hands over the layout item but not the widget, so both are disposed of here;
    // stretches have no widget. The widgets go through deleteLater() because a rebuild can be set
    // off by a click on a button inside one of these rows, and deleting it at once would destroy
    // the button during its own signal.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto conversations = container_.read(conversationsProvider);
    // While the conversations are loading, the ring stands alone and the other lists wait, even if
    // they are already there.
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
    // Each pointer leads either into the local value read above or to what the notifier kept from
    // its last successful load; it is null when there is neither. The locals must therefore live
    // as long as the pointers are used.
    const QList<Conversation>* shownConversations =
        conversations.hasValue() ? &conversations.value() : container_.notifier(conversationsProvider).lastLoaded();
    const FriendListPage* shownFriends =
        friends.hasValue() ? &friends.value() : container_.notifier(friendHttpControllerProvider).lastLoaded();
    // The full error page needs all three: the conversations failed, none are kept, and there are
    // no friends to show either. If, say, the friends list did load, it is drawn under the notice
    // instead.
    if (conversations.hasError() && !shownConversations && !shownFriends) {
        QWidget* empty = emptyState("friendsUnavailable",
                                    /*% "Your friends could not be loaded" */ qtTrId("social_friends_could_not_loaded"),
                                    /*% "Check your connection, then try again." */ qtTrId("social_check_connection_then_try_again"));
        auto* column = static_cast<QVBoxLayout*>(empty->layout());
        auto* retry = accentPill(/*% "Retry" */ qtTrId("common_retry"), "friendsRetry", empty);
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        retryWhenBack(container_, retry);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        list_->addStretch(1);
        list_->addWidget(empty);
        list_->addStretch(1);
        return;
    }
    if (conversations.hasError() || friends.hasError()) addStaleNotice();
    // Presence comes from the friends list, since the conversation tiles take it from there by
    // user id. Someone who has a conversation but isn't in that list counts as offline.
    QHash<QString, bool> online;
    if (shownFriends)
        for (const auto& f : shownFriends->friends) online.insert(f.friend_id, f.is_online);
    addRequestTiles();
    // The conversations come before the friends because their peers are needed to leave out
    // friends who already have a row.
    const QSet<QString> peers = addConversationTiles(shownConversations, online);
    if (shownFriends) addFriendTiles(*shownFriends, peers);
    // The conversations are known to have finished loading here, so just the other three are
    // tested. Without this test the tab would say there are no friends while a list is still on
    // its way.
    const bool settled = !friends.isLoading() && !container_.read(receivedFriendRequestsProvider).isLoading() &&
                         !container_.read(sentFriendRequestsProvider).isLoading();
    // The count includes the notice about a failed refresh, so the empty text isn't shown below
    // that notice. The check must stay ahead of the last stretch, which would count as an item
    // too.
    if (list_->count() == 0 && settled) {
        // Nobody to show: say so rather than leave a blank panel above the button.
        QWidget* empty = emptyState("friendsEmpty", /*% "No friends yet" */ qtTrId("common_no_friends_yet"),
                                    /*% "Find players to add as friends, chat with and invite to a game." */ qtTrId("social_find_players_add_as_friends"));
        list_->addStretch(1);
        list_->addWidget(empty);
    }
    // Keeps the rows at the top when they don't fill the tab. For the empty text it balances the
    // stretch above, which centres it.
    list_->addStretch(1);
}

// Over the kept lists after a failed refresh: what happened, and a retry.
void CombinedFriendsTab::addStaleNotice() {
    auto* notice = new QFrame(body_);
    notice->setObjectName("friendsStale");
    setSurface(notice, {ThemeToken::socialField, ThemeToken::socialBorder, std::nullopt, 10, -1, 1});
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 6, 8, 6);
    auto* text = label(/*% "The list could not be refreshed. Showing the one you had." */ qtTrId("social_list_could_not_refreshed_showing"),
                       notice, false, ThemeToken::socialMutedInk);
    text->setObjectName("friendsStaleText");
    text->setWordWrap(true);
    row->addWidget(text, 1);
    // Has the same object name as the retry button of the error page. The two don't appear
    // together, because rebuild() returns after drawing that page.
    auto* retry = accentPill(/*% "Retry" */ qtTrId("common_retry"), "friendsRetry", notice);
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    retryWhenBack(container_, retry);
    row->addWidget(retry);
    list_->addWidget(notice);
}

// Requests received (accept, decline, block) and sent (cancel).
void CombinedFriendsTab::addRequestTiles() {
    // The state is held in a local for the whole loop, so the requests stay valid while their
    // tiles are made. Requests that are still loading or have failed simply add no tiles.
    if (const auto received = container_.read(receivedFriendRequestsProvider); received.hasValue())
        for (const auto& r : received.value()) {
            auto* t = tile({r.from_user_id, r.from_display_name, r.from_avatar_url, r.from_country}, /*% "Friend request" */ qtTrId("social_friend_request"), QString(), 0,
                           "receivedRequestTile");
            // Set on the whole tile, so a tap anywhere outside its buttons opens the sender's
            // profile. There is no peerId, as a request doesn't lead to a chat.
            t->setProperty("profileId", r.from_user_id);
            t->setCursor(Qt::PointingHandCursor);
            t->installEventFilter(this);
            // One filled answer; declining and blocking are the second kind.
            auto* accept = pill(/*% "Accept" */ qtTrId("social_accept"), "acceptRequest", ThemeToken::schemeTertiary,
                                ThemeToken::onScheme, t);
            auto* decline = outlinedPill(/*% "Decline" */ qtTrId("social_decline"), "declineRequest", t);
            auto* block = outlinedPill("⦸", "blockRequester", t);
            // The id is copied into the handlers, because r is gone once this loop has moved on.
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
            // A sent request has no picture to show here, and the receiver's name can be missing;
            // the row then says "Player" in the app's language.
            auto* t = tile({r.to_user_id, r.to_display_name.value_or(/*% "Player" */ qtTrId("social_player")), std::nullopt, r.to_country},
                           /*% "Request sent" */ qtTrId("social_request_sent"), QString(), 0, "sentRequestTile");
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
            auto* cancel = outlinedPill(/*% "Cancel" */ qtTrId("common_cancel"), "cancelSentRequest", t);
            const QString id = r.request_id;
            connect(cancel, &QPushButton::clicked, this, [this, id] { cancelSentRequest(id); });
            static_cast<QHBoxLayout*>(t->layout())->addWidget(cancel);
            list_->addWidget(t);
        }
}

// The conversations, latest first, with a challenge for each player; the ids of their peers.
QSet<QString> CombinedFriendsTab::addConversationTiles(const QList<Conversation>* conversations,
                                                       const QHash<QString, bool>& online) {
    // Each conversation's user id is collected, so that addFriendTiles() doesn't list the same
    // person a second time.
    QSet<QString> peers;
    const QDateTime now = socialNow();
    // A null pointer means no conversations were ever loaded; it is treated as an empty list, so
    // no tiles are made and the returned set is empty.
    for (const auto& c : sortedConversations(conversations ? *conversations : QList<Conversation>{})) {
        peers.insert(c.user_id);
        // Without a last message the row shows when the person was last seen.
        const QDateTime at = c.last_message ? c.last_message->created_at : c.last_seen;
        // A last message with an empty text gets the same invitation to chat as a conversation
        // with no message at all.
        const QString preview = c.last_message && !c.last_message->message_text.isEmpty()
                                    ? c.last_message->message_text
                                    : /*% "Start chatting" */ qtTrId("social_start_chatting");
        // The system's conversation is named in the app's language.
        const QString shownName = c.user_id == "SYSTEM_ADMIN" ? /*% "System" */ qtTrId("social_system") : c.display_name;
        auto* t = tile({c.user_id, shownName, c.avatar_url, std::nullopt, online.value(c.user_id, false)}, preview,
                       conversationTimeText(at, now), c.unread_count, "conversationTile");
        t->setProperty("peerId", c.user_id);
        // The chat is opened with the name as stored in the conversation, not with shownName,
        // which is for the row alone.
        t->setProperty("peerName", c.display_name);
        t->setProperty("peerAvatar", c.avatar_url.value_or(QString()));
        t->setCursor(Qt::PointingHandCursor);
        t->installEventFilter(this);
        // The system's conversation gets no challenge button, as it isn't a player who could be
        // invited.
        if (c.user_id != "SYSTEM_ADMIN") {
            auto* challenge = accentPill(/*% "Challenge" */ qtTrId("social_challenge"), "challengeButton", t);
            const QString id = c.user_id, name = c.display_name;
            connect(challenge, &QPushButton::clicked, this, [this, id, name] { showInviteDialog(container_, window(), id, name); });
            static_cast<QHBoxLayout*>(t->layout())->addWidget(challenge);
        }
        list_->addWidget(t);
    }
    return peers;
}

// The friends without a conversation, with their profile and an invitation.
void CombinedFriendsTab::addFriendTiles(const FriendListPage& friends, const QSet<QString>& peers) {
    for (const auto& f : friends.friends) {
        // Someone with a conversation already has a tile with a challenge button. If ten friends
        // are loaded and three of them have conversations, seven cards are added here.
        if (peers.contains(f.friend_id)) continue;
        auto* t = tile({f.friend_id, f.display_name, f.avatar_url, std::nullopt, f.is_online}, presenceName(f.is_online),
                       QString(), 0, "friendCard");
        t->setProperty("peerId", f.friend_id);
        t->setProperty("peerName", f.display_name);
        t->setProperty("peerAvatar", f.avatar_url.value_or(QString()));
        t->setCursor(Qt::PointingHandCursor);
        t->installEventFilter(this);
        auto* line = t->findChild<QLabel*>("tileLine");
        // tile() gave the line its muted ink, since there are no unread messages here; for a
        // friend who is online it is replaced.
        if (line && f.is_online) setInk(line, ThemeToken::socialOnline);
        // The card itself opens the chat, so the profile has its own button besides the avatar.
        auto* profile = pill("ⓘ", "friendProfile", ThemeToken::socialField, ThemeToken::socialInk, t);
        const QString id = f.friend_id, name = f.display_name;
        connect(profile, &QPushButton::clicked, this, [this, id] { openProfile(id); });
        static_cast<QHBoxLayout*>(t->layout())->addWidget(profile);
        if (f.friend_id != "SYSTEM_ADMIN") {
            auto* invite = accentPill(/*% "Invite to play" */ qtTrId("social_invite_play"), "inviteButton", t);
            connect(invite, &QPushButton::clicked, this, [this, id, name] { showInviteDialog(container_, window(), id, name); });
            static_cast<QHBoxLayout*>(t->layout())->addWidget(invite);
        }
        list_->addWidget(t);
    }
}

// Serves three kinds of objects: the viewport, for pulling, and the tiles and avatars, for taps.
// Taps are told apart by the properties set on the widget: profileId opens a profile, peerId opens
// a chat.
bool CombinedFriendsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && pullEvent(event)) return true;
    auto* w = qobject_cast<QWidget*>(watched);
    // The event type is tested before the cast to QMouseEvent, which is valid for mouse events
    // alone. Other events and other buttons pass through unchanged.
    if (!w || event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // A release that ends a pull is no tap.
    if (pullDistance_ > 10) return QWidget::eventFilter(watched, event);
    if (w->property("profileId").isValid()) {
        openProfile(w->property("profileId").toString());
        // Returning true ends the event here. Otherwise a release on an avatar would travel on to
        // its tile and open the chat as well.
        return true;
    }
    if (w->property("peerId").isValid()) {
        openChat(w->property("peerId").toString(), w->property("peerName").toString(), w->property("peerAvatar").toString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Follows a drag or wheel movement over the viewport and returns true when the event is to go no
// further. A pull begins with a left press while the list stands at its top.
bool CombinedFriendsTab::pullEvent(QEvent* event) {
    const bool atTop = scroll_->verticalScrollBar()->value() == scroll_->verticalScrollBar()->minimum();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        pullDistance_ = 0;
        // Global coordinates are used because the pull bar pushes the viewport down when it
        // appears; a position relative to the viewport would jump at that moment.
        if (e->button() == Qt::LeftButton && atTop) pullStartY_ = int(e->globalPosition().y());
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Movement counts as a pull only with a recorded start and the left button held.
        if (!pullStartY_ || !(e->buttons() & Qt::LeftButton)) return false;
        // Dragging up from the start gives 0 instead of a negative distance. Starting at 300 and
        // moving to 360 gives 60; moving to 280 gives 0.
        showPull(std::max(0, int(e->globalPosition().y()) - *pullStartY_));
        return pullDistance_ > 10;
    }
    case QEvent::MouseButtonRelease: {
        if (!pullStartY_) return false;
        pullStartY_.reset();
        // Decided before showPull(0), which sets pullDistance_ to 0 as it hides the bar.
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
        // Turning down, turning sideways or being away from the top starts the count afresh, so
        // the upward steps must follow one another at the top.
        if (!atTop || e->angleDelta().y() <= 0) {
            wheelPull_ = 0;
            return false;
        }
        // Three notches up past the top.
        wheelPull_ += e->angleDelta().y();
        // A usual wheel notch reports 120, so the sum goes 120, 240, 360 and the third notch
        // reloads. Devices with finer steps add up to the same total. The sum is then cleared, so
        // another reload needs a further 360.
        if (wheelPull_ >= 3 * 120) {
            wheelPull_ = 0;
            reload();
        }
        return false;
    }
    default: return false;
    }
}

// Records the distance and shows the matching text, or hides the bar. Up to 10 pixels count as an
// unsteady press and not a pull; eventFilter() and pullEvent() test against the same 10, so the
// three must be changed together.
void CombinedFriendsTab::showPull(int distance) {
    pullDistance_ = distance;
    if (distance <= 10) return pullBar_->hide();
    pullText_->setText(distance >= kPullThreshold ? /*% "Release to refresh" */ qtTrId("social_release_refresh")
                                                  : /*% "Drag down or scroll up to refresh" */ qtTrId("common_pull_down_refresh"));
    pullBar_->show();
}

// The name and avatar come from the tile's properties, where a missing avatar address has been
// stored as an empty string.
void CombinedFriendsTab::openChat(const QString& userId, const QString& name, const QString& avatarUrl) {
    container_.read(showDirectChatSheetProvider)->open(window(), userId, name, avatarUrl);
}

void CombinedFriendsTab::reload() {
    // The request lists stay as they are.
    container_.notifier(conversationsProvider).load();
    // Besides the conversations, the friends are fetched again. The signal below follows as soon
    // as both calls return; it doesn't tell whether new lists have arrived.
    container_.notifier(friendHttpControllerProvider).refresh();
    emit reloaded();
}

void CombinedFriendsTab::openProfile(const QString& userId) {
    consolePrint("🔍 [Combined] Opening profile for playerId: " + userId);
    // The launcher's function is filled in separately, so an absent launcher or an empty function
    // means the tap does nothing.
    if (auto launcher = container_.read(playerProfileDialogProvider); launcher && launcher->open) launcher->open(window(), userId);
}

// The answer may come after the tab is gone, so the callback holds a guarded pointer and checks it
// before using the container. A new friend changes more than the request list, hence the friends
// are refreshed here too; that provider is listened to, so its change redraws the rows.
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

// Works like acceptRequest(), but nothing is refreshed afterwards, since declining adds no friend.
// On failure the socket answer is not sent either.
void CombinedFriendsTab::declineRequest(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.notifier(receivedFriendRequestsProvider).respond(requestId, "decline", [self, requestId](QString error) {
        if (!self) return;
        if (!error.isEmpty()) return showFriendResultToast(self->container_, failureTextFor(error), true);
        self->container_.read(respondFriendRequestUseCaseProvider)->call(requestId, "decline");
    });
}

// Sent through the same respond() call with another action. Unlike accepting and declining,
// success isn't followed by a socket answer here; just a failure has something to show.
void CombinedFriendsTab::blockRequester(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.notifier(receivedFriendRequestsProvider).respond(requestId, "block", [self](QString error) {
        if (self && !error.isEmpty())
            showFriendResultToast(self->container_, /*% "Not supported yet or failed: " */ qtTrId("social_not_supported_yet_or_failed") + failureTextFor(error), true);
    });
}

// Goes straight to the repository and not through the provider's notifier, so the request has to
// be taken out of the provider's list by hand once the server agrees. That change reaches
// rebuild() through the listener. On failure the list is left untouched and the row stays, with a
// toast giving the reason.
void CombinedFriendsTab::cancelSentRequest(const QString& requestId) {
    QPointer<CombinedFriendsTab> self(this);
    container_.read(friendHttpRepositoryProvider)->cancelRequest(requestId, [self, requestId](SocialReply<Done> r) {
        if (!self) return;
        if (!r.ok()) return showFriendResultToast(self->container_, failureTextFor(r.error), true);
        self->container_.notifier(sentFriendRequestsProvider).removeSent(requestId);
    });
}

}  // namespace pelvaro
