// The dialog that finds players and sends them friend requests.

#include "social/friends/friends_parts.h"

namespace pelvaro {

using namespace friends_parts;

// ---- Add-friend dialog --------------------------------------------------------

AddFriendDialog::AddFriendDialog(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName("addFriendDialog");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    auto* title = label(/*% "Find new friends" */ qtTrId("social_find_new_friends"), this, true);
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
    field_->setPlaceholderText(/*% "Enter an e-mail or a player ID" */ qtTrId("social_enter_e_mail_or_player"));
    search_ = new QPushButton(/*% "Search" */ qtTrId("common_search"), this);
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
        title->setText(/*% "Find new friends" */ qtTrId("social_find_new_friends"));
        field_->setPlaceholderText(/*% "Enter an e-mail or a player ID" */ qtTrId("social_enter_e_mail_or_player"));
        search_->setText(/*% "Search" */ qtTrId("common_search"));
        showResults();
    });
}

QString AddFriendDialog::searchFailureText(const QString& f) {
    if (f.contains("Timeout") || f.contains("500"))
        return /*% "The search timed out. Please try again" */ qtTrId("social_search_timed_out_please_try");
    if (f.contains("SocketException") || f.contains("Network error") || f.contains("400"))
        return /*% "Network connection error. Please check your internet connection" */ qtTrId("social_network_connection_error_please_check");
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
    const GroupLook look = GroupLook::of(this);
    if (searching_) {
        rows_->addWidget(label(/*% "Searching..." */ qtTrId("social_searching"), this, false, look.secondary));
    } else if (searched_ && results_.isEmpty()) {
        auto* none = label(/*% "No users found" */ qtTrId("social_no_users_found"), this, false, look.secondary);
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
            if (id == me) addLabel(/*% "You" */ qtTrId("social_you"), look.secondary);
            else if (status == "friend") addLabel(/*% "Friends" */ qtTrId("common_friends"), onlineGreen(look));
            else if (status == "blocked_by_you" || status == "blocked") {
                auto* b = pill(/*% "Unblock" */ qtTrId("social_unblock"), "rowAction", QColor(0x1E88E5), Qt::white, card);
                connect(b, &QPushButton::clicked, this, [this, id] { unblock(id); });
                h->addWidget(b);
            } else if (status == "blocked_you" || status == "blocked_by_user") addLabel(/*% "Blocked" */ qtTrId("social_blocked"), look.dark ? QColor(0xFB8C00) : QColor(0xA8, 0x4E, 0x00));
            else if (status == "request_sent") {
                auto* b = pill(/*% "Cancel request" */ qtTrId("social_cancel_request"), "rowAction", QColor(0xEF6C00), Qt::white, card);
                connect(b, &QPushButton::clicked, this, [this, id] { cancelRequest(id); });
                h->addWidget(b);
            } else if (status == "request_received") addLabel(/*% "Received" */ qtTrId("social_received"), look.dark || look.text.lightness() > 128 ? QColor(0xC39BFF) : QColor(0x7B1FA2));
            else {
                auto* b = pill(/*% "Send Request" */ qtTrId("social_send_request"), "rowAction", look.accent, contrastingTextColor(look.accent), card);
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

}  // namespace pelvaro
