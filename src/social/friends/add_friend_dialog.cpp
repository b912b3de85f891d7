// The dialog that finds players and sends them friend requests.

#include "social/friends/friends_parts.h"
#include "shared/widgets/whole_rows_scroll_area.h"

namespace pelvaro {

using namespace friends_parts;

// ---- Add-friend dialog --------------------------------------------------------

AddFriendDialog::AddFriendDialog(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName("addFriendDialog");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    auto* title = label(/*% "Add Friend" */ qtTrId("social_add_friend_title"), this, true);
    title->setObjectName("addFriendTitle");
    setGroupFont(title, 18, QFont::Bold);
    head->addWidget(title, 1);
    auto* closeButton = new QPushButton("✕", this);
    closeButton->setObjectName("addFriendClose");
    setGlyphButton(closeButton, ThemeToken::socialInk, QMargins(8, 4, 8, 4));
    setGroupFont(closeButton, 18);
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    head->addWidget(closeButton);
    column->addLayout(head);
    auto* searchRow = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setObjectName("addFriendField");
    field_->setPlaceholderText(/*% "Enter email or user ID" */ qtTrId("social_enter_e_mail_or_player"));
    search_ = new QPushButton(/*% "Search" */ qtTrId("common_search"), this);
    search_->setObjectName("addFriendSearch");
    search_->setMinimumHeight(34);
    search_->setCursor(Qt::PointingHandCursor);
    search_->setEnabled(false);
    setAccentButton(search_, 8, QMargins(14, 6, 14, 6));
    setGroupFont(search_, 0, QFont::DemiBold);
    searchRow->addWidget(field_, 1);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
    auto* scroll = new WholeRowsScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    holder->setObjectName("addFriendRows");
    setSurface(holder, {ThemeToken::socialSheet, ThemeToken::socialSheet, std::nullopt, 0, -1, 0});
    setSurface(this, {ThemeToken::socialSheet, ThemeToken::socialSheet, std::nullopt, 16, -1, 0});
    rows_ = new QVBoxLayout(holder);
    rows_->setContentsMargins(0, 8, 0, 0);
    scroll->setRows(holder);
    column->addWidget(scroll, 1);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& t) {
        results_.clear();
        searched_ = false;
        search_->setEnabled(!searching_ && !t.trimmed().isEmpty());
        showResults();
    });
    connect(search_, &QPushButton::clicked, this, [this] { search(); });
    setSocialField(field_, SocialField::compact);
    followLook(this, [this, title] {
        title->setText(/*% "Add Friend" */ qtTrId("social_add_friend_title"));
        field_->setPlaceholderText(/*% "Enter email or user ID" */ qtTrId("social_enter_e_mail_or_player"));
        search_->setText(/*% "Search" */ qtTrId("common_search"));
        showResults();
    });
}

QString AddFriendDialog::searchFailureText(const QString& f) {
    if (f.contains("Network error") || f.contains("SocketException"))
        return /*% "Network connection error. Please check your internet connection" */ qtTrId("social_network_connection_error_please_check");
    if (f.contains("Timeout"))
        return /*% "The search timed out. Please try again" */ qtTrId("social_search_timed_out_please_try");
    if (f.contains("500")) return /*% "Server error. Please try again later" */ qtTrId("social_search_server_error");
    if (f.contains("400")) return /*% "Invalid search keyword" */ qtTrId("social_search_invalid_keyword");
    if (const FailureKind kind = failureKindOfText(f); kind == FailureKind::Auth || kind == FailureKind::NotFound)
        return failureMessage(kind);
    return /*% "Search failed" */ qtTrId("social_search_failed");
}

QString AddFriendDialog::sendFailureText(const QString& f) {
    if (f.contains("Friend request already exists")) return /*% "The friend request already exists" */ qtTrId("social_friend_request_already_exists");
    if (f.contains("Cannot send friend request to yourself"))
        return /*% "You cannot send a friend request to yourself" */ qtTrId("social_cannot_send_friend_request_yourself");
    if (f.contains("User not found")) return /*% "User not found" */ qtTrId("social_user_not_found");
    if (f.contains("User is blocked")) return /*% "The user is blocked" */ qtTrId("social_user_blocked");
    if (f.contains("400"))
        return /*% "The friend request already exists or is not valid" */ qtTrId("social_friend_request_already_exists_or");
    if (failureKindOfText(f) == FailureKind::Auth) return failureMessage(FailureKind::Auth);
    return /*% "Could not send the friend request" */ qtTrId("social_could_not_send_friend_request");
}

QString AddFriendDialog::cancelFailureText(const QString& f) {
    if (f.contains("Request ID not found")) return /*% "The friend request's ID was not found" */ qtTrId("social_friend_requests_id_was_not");
    if (f.contains("Friend request not found")) return /*% "Friend request not found" */ qtTrId("social_friend_request_not_found");
    if (f.contains("Cannot cancel friend request"))
        return /*% "This friend request cannot be cancelled" */ qtTrId("social_friend_request_cannot_cancelled");
    if (f.contains("400"))
        return /*% "The friend request does not exist or has already been handled" */ qtTrId("social_friend_request_does_not_exist");
    if (failureKindOfText(f) == FailureKind::Auth) return failureMessage(FailureKind::Auth);
    return /*% "Could not cancel the friend request" */ qtTrId("social_could_not_cancel_friend_request");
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
        showFriendResultToast(self->container_, /*% "Friend request sent" */ qtTrId("social_friend_request_sent"));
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
        showFriendResultToast(self->container_, /*% "Friend request cancelled" */ qtTrId("social_friend_request_cancelled"));
        self->close();
    });
}

void AddFriendDialog::unblock(const QString& userId) {
    QPointer<AddFriendDialog> self(this);
    container_.read(friendHttpRepositoryProvider)->unblockUser(userId, [self, userId](SocialReply<Done> r) {
        if (!self) return;
        if (!r.ok()) return showFriendResultToast(self->container_, /*% "Unblock failed: " */ qtTrId("social_unblock_failed") + failureTextFor(r.error), true);
        for (auto& row : self->results_)
            if (row.value("user_id", Json()) == Json(userId.toStdString())) {
                row["relationship_status"] = "none";
                break;
            }
        showFriendResultToast(self->container_, /*% "User unblocked" */ qtTrId("social_user_unblocked"));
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
    if (searching_) {
        rows_->addWidget(label(/*% "Searching..." */ qtTrId("social_searching"), this, false, ThemeToken::socialMutedInk));
    } else if (searched_ && results_.isEmpty()) {
        auto* none = label(/*% "No users found" */ qtTrId("social_no_users_found"), this, false, ThemeToken::socialMutedInk);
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
            setSurface(card, {ThemeToken::socialCard, ThemeToken::socialBorder, std::nullopt, 10, 1, 1});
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
            texts->addWidget(label(name, card, true));
            const QString email = row.value("email", Json()).is_string() ? QString::fromStdString(row["email"].get<std::string>()) : QString();
            texts->addWidget(label(QStringLiteral("Email: ") + email, card, false, ThemeToken::socialMutedInk));
            const bool isOnline = row.value("is_online", Json()) == Json(true);
            texts->addWidget(label(presenceName(isOnline), card, false, isOnline ? ThemeToken::socialOnline : ThemeToken::socialMutedInk));
            h->addLayout(texts, 1);
            auto addLabel = [&](const QString& t, ThemeToken c) {
                auto* l = label(t, card, true, c);
                l->setObjectName("rowState");
                h->addWidget(l);
            };
            if (id == me) addLabel(/*% "You" */ qtTrId("social_you"), ThemeToken::socialMutedInk);
            else if (status == "friend") addLabel(/*% "Friends" */ qtTrId("common_friends"), ThemeToken::socialOnline);
            else if (status == "blocked_by_you" || status == "blocked") {
                auto* b = accentPill(/*% "Unblock" */ qtTrId("social_unblock"), "rowAction", card);
                connect(b, &QPushButton::clicked, this, [this, id] { unblock(id); });
                h->addWidget(b);
            } else if (status == "blocked_you" || status == "blocked_by_user") addLabel(/*% "Blocked" */ qtTrId("social_blocked"), ThemeToken::socialLinkInk);
            else if (status == "request_sent") {
                auto* b = pill(/*% "Cancel request" */ qtTrId("social_cancel_request"), "rowAction", ThemeToken::socialOrange,
                               ThemeToken::onScheme, card);
                connect(b, &QPushButton::clicked, this, [this, id] { cancelRequest(id); });
                h->addWidget(b);
            } else if (status == "request_received") addLabel(/*% "Received" */ qtTrId("social_received"), ThemeToken::socialRequestInk);
            else {
                auto* b = accentPill(/*% "Send request" */ qtTrId("social_send_request"), "rowAction", card);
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
    // As tall as the rows found, with room for the empty and searching states.
    panel->setGrowsWithRows(320);
    panel->setObjectName("addFriendPanel");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AddFriendDialog(container, panel));
    openGroupModal(host, panel, false, "add_friend");
}

}  // namespace pelvaro
