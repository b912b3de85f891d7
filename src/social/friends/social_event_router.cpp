/*
 * Turns server notifications into what the player sees: friend and invitation popups, short
 * coloured notices, and the move into an accepted game. onSystemEvent() sorts each notification by
 * its data's "type" and passes it to the friend or invite handling, which builds a widget and
 * hands it to showPopup(). The shared InviteTracking record ties open panels to later cancel,
 * accept or decline events, so it must be updated before a panel is closed. Buttons answer over
 * REST and then close their sheet. Mistyped fields throw, and onSystemEvent() logs them and drops
 * the message.
 */
#include "social/friends/social_event_router.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/home_state.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/popup_controller.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "services/network_providers.h"
#include "social/friends/friend_holders.h"
#include "social/friends/invites.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

using strictjson::integer;
using strictjson::text;

void showSocialSnack(ProviderContainer& container, const QString& message, const QColor& fill, int durationMs) {
    // The level is derived from the colour: more green than red means success, anything else an
    // error. A fill of (40, 160, 70) is a success, (200, 150, 0) an error, and equal parts count
    // as an error too. The fill itself is still set on the notice below.
    const NoticeLevel level = fill.green() > fill.red() ? NoticeLevel::success : NoticeLevel::error;
    AppNotice n = AppNotice::create(level, message, QString());
    n.fill = fill;
    n.lifeMs = durationMs;
    NoticeList::add(&container, n);
}

// Builds the texts in one of two ways: fixed translated lines when the sender's name is known and
// a language is loaded, otherwise the server's own title and message. Metadata that is not an
// object is treated as empty here rather than refused, so the name becomes "Unknown". The function
// is called again on a language change and must depend only on its arguments and the current
// language.
FriendNoticeTexts friendNoticeTexts(const Json& data, const QString& kind) {
    Json meta = Json::object();
    if (data.contains("metadata") && data["metadata"].is_object()) meta = data["metadata"];
    const auto name = text(meta, {"from_username"});
    FriendNoticeTexts t;
    t.name = name.value_or(QStringLiteral("Unknown"));
    if (name && AppLocalizations::current()) {
        // The sender's name leads each line.
        const auto fixed = [&](const QString& title, const QString& line) {
            t.title = title;
            t.text = line.arg(*name);
            return t;
        };
        if (kind == QLatin1String("friend_request_received"))
            return fixed(/*% "Friend request received" */ qtTrId("social_friend_request_received"),
                         /*% "%1 sent you a friend request." */ qtTrId("social_1_sent_friend_request"));
        if (kind == QLatin1String("friend_request_accepted"))
            return fixed(/*% "Accepted" */ qtTrId("social_accepted"),
                         /*% "%1 accepted your friend request." */ qtTrId("social_1_accepted_friend_request"));
        if (kind == QLatin1String("friend_request_declined"))
            return fixed(/*% "Declined" */ qtTrId("social_declined"),
                         /*% "%1 declined your friend request." */ qtTrId("social_1_declined_friend_request"));
        if (kind == QLatin1String("friend_request_cancelled"))
            return fixed(/*% "Cancel Request" */ qtTrId("social_cancel_request_2"),
                         /*% "%1 cancelled the friend request." */ qtTrId("social_1_cancelled_friend_request"));
    }
    // Reached when the name is missing, no language is loaded, or the kind is not one of the four
    // above. The server's title and message are shown as sent, so only the fallback titles follow
    // the player's language.
    t.title = text(data, {"title"}).value_or(kind == "friend_request_cancelled" ? /*% "Friend request cancelled" */ qtTrId("social_friend_request_cancelled_2")
                                                                                 : /*% "Friend notice" */ qtTrId("social_friend_notice"));
    t.text = text(data, {"message"}).value_or(QString());
    return t;
}

namespace {
// A half goes away from zero: 1.5 becomes 2 and 2.5 becomes 3.
qint64 roundedHalfAway(double v) { return qint64(std::llround(v)); }
// Times may come with a fraction; a time beyond any integer is refused like a
// mistyped one instead of printing whatever the rounding gives.
constexpr strictjson::IntegerRule kMilliseconds{.fractions = true};
}  // namespace

QString inviteKindLine(const Json& m) {
    const auto game = integer(m, {"game_type"});
    const auto mode = integer(m, {"time_mode"});
    // Only 1 and 3 are told apart; every other value, a missing one included, reads as Xiangqi.
    // This fits InviteChoice::gameType(), which sends 3 for the hidden variant and 2 otherwise. A
    // missing time mode is passed on as 0.
    const QString gameName = game == 1   ? /*% "Chess" */ qtTrId("common_chess")
                             : game == 3 ? hiddenVariantName()
                                         : /*% "Xiangqi" */ qtTrId("common_xiangqi");
    const QString modeName = timeModeName(mode ? int(*mode) : 0);
    return /*% "Game: " */ qtTrId("social_game") + gameName + (/*% " · Mode: " */ qtTrId("social_mode")) + modeName;
}

QString inviteTimeLine(const Json& m) {
    // The base time is shown in whole minutes and the increment in whole seconds, then both go
    // back to milliseconds for durationText(). A base of 90000 is 1.5 minutes and shows as 2, so
    // durationText() gets 120000. An increment of 2500 becomes 3 seconds, or 3000. Missing values
    // count as 0.
    const qint64 minutes = roundedHalfAway(double(strictjson::integer(m, {"base_time_ms"}, kMilliseconds).value_or(0)) / 60000.0);
    const qint64 bonus = roundedHalfAway(double(strictjson::integer(m, {"bonus_time_ms"}, kMilliseconds).value_or(0)) / 1000.0);
    return /*% "Time: %1 · Increment: %2" */ qtTrId("social_invite_time_increment")
        .arg(durationText(minutes * 60'000), durationText(bonus * 1000));
}

// The host is a function rather than a widget, so the window is looked up for each popup and may
// be absent at that moment.
SocialEventRouter::SocialEventRouter(ProviderContainer& container, std::function<QWidget*()> host, QObject* parent)
    : QObject(parent), container_(container), host_(std::move(host)) {}

void SocialEventRouter::attach(SystemEventRouter* router) {
    // The old connection goes first; without this, attaching twice to the same router would handle
    // each event twice. Passing null only detaches.
    disconnect(subscription_);
    if (router) subscription_ = connect(router, &SystemEventRouter::systemEvent, this, &SocialEventRouter::onSystemEvent);
}

QString SocialEventRouter::gameLocation(const QString& roomId) {
    return buildLocation("/online-game-v2", {{"reconnectGameId", roomId}});
}

void SocialEventRouter::onSystemEvent(const Json& message) {
    // The type check comes first because value() throws on anything but an object, and this line
    // stands outside the try block. Comparing as JSON also lets an "event" that is not text simply
    // differ instead of throwing.
    const bool isNotification = message.is_object() && message.value("event", Json()) == Json("notification");
    if (isNotification) socialDebug(QStringLiteral("🔔 [SystemEventRouter] notification received: "), message);
    try {
        // "welcome" is the active-room restorer's.
        if (!isNotification) return;
        Json data;
        if (message.contains("data") && !message["data"].is_null()) {
            if (!message["data"].is_object()) throw JsonTypeError("\"data\" is not an object");
            data = message["data"];
        }
        // Missing or null data ends the handling quietly, while data of another type has already
        // thrown above.
        if (data.is_null()) return;
        const QString noticeType = text(data, {"type"}).value_or(QString());
        // This "type" belongs to the outer message, whereas noticeType comes from its data. The
        // two are independent, so one message can both apply an overview and go on to the branches
        // below.
        if (text(message, {"type"}) == QStringLiteral("info")) FriendNotice::applyOverview(container_, data);
        if (noticeType == "friend_notice") {
            const QString kind = text(data, {"event"}).value_or(QString());
            consolePrint("🔔 [FriendNotice] Incoming friend_notice event: " + kind);
            // The refresh is requested for every friend notice, including kinds that match neither
            // branch below.
            FriendNotice::refresh(container_);
            if (kind == "friend_online" || kind == "friend_offline") {
                const int now = container_.read(homeControllerProvider).friendsOnlineCount;
                // The count is adjusted locally, by one per event: 3 friends and a "friend_online"
                // give 4. The clamp keeps a "friend_offline" at 0 from going negative.
                const int next = std::clamp(now + (kind == "friend_online" ? 1 : -1), 0, 1'000'000);
                container_.notifier(homeControllerProvider).updateCounters(std::nullopt, next, std::nullopt, std::nullopt);
            } else if (kind.startsWith("friend_request_")) {
                showFriendNotice(data, kind);
            }
        } else if (noticeType == "game_invite") {
            onGameInvite(data, text(data, {"event"}).value_or(QString()));
        }
    } catch (const std::exception& e) {
        // One bad message ends here with a log line, so the exception does not travel into Qt's
        // signal delivery and later events are still handled.
        consolePrint(QStringLiteral("🔔 Notification handler error: ") + QString::fromUtf8(e.what()));
    }
}

// Takes over the content: without a host it is deleted, null is returned and `ended` is never
// called. Callers that go on using their widget afterwards therefore check the host before
// building it. With a host, `ended` receives the popup's result as an int.
QWidget* SocialEventRouter::showPopup(const QString& title, QWidget* content, bool dismissible,
                                      std::function<void(int)> ended) {
    QWidget* host = host_ ? host_() : nullptr;
    if (!host) {
        delete content;
        return nullptr;
    }
    auto popups = container_.read(popupControllerProvider);
    // A name set by the caller is kept, and only unnamed content gets the general one.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("socialPopup") : content->objectName());
    // The slide-up sheet is wood or parchment with the theme: its texts take the sheet's ink unless given one.
    for (QLabel* label : content->findChildren<QLabel*>())
        if (!label->property(ControlStyle::kInkTokenProperty).isValid()) setInk(label, ThemeToken::sheetBrightInk);
    auto future = popups->showSlideUpPopup(host, title, content, dismissible);
    lastPopup = content;
    lastPopupTitle = title;
    if (ended) {
        // The watcher belongs to this router, so once the router is gone `ended` is no longer
        // called. It is connected before setFuture(), so that a future which has already finished
        // is still reported.
        auto* watcher = new QFutureWatcher<PopupResult>(this);
        connect(watcher, &QFutureWatcher<PopupResult>::finished, this, [watcher, ended] {
            // A future that ends without a result counts as dismissed, which for a received
            // invitation can lead to an automatic decline.
            const int r = watcher->future().isValid() && watcher->future().resultCount() > 0 ? int(watcher->future().result())
                                                                                              : int(PopupResult::dismissed);
            // The watcher is still sending its signal at this point, so it is deleted later from
            // the event loop rather than directly.
            watcher->deleteLater();
            ended(r);
        });
        watcher->setFuture(future);
    }
    return content;
}

namespace {
// The notices' answers: the one to say yes filled green, the others framed in the sheet's ink.
QPushButton* button(const QString& label, const QString& name, bool primary, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(name);
    b->setMinimumHeight(36);
    setInk(b, primary ? ThemeToken::onScheme : ThemeToken::sheetBrightInk);
    const ThemeToken fill = primary ? ThemeToken::schemeTertiary : ThemeToken::sheetBrightInk;
    setSurface(b, {fill, primary ? fill : ThemeToken::sheetBrightInk, std::nullopt, 8, primary ? -1.0 : 0.0, primary ? 0.0 : 0.6,
                   QMargins(14, 6, 14, 6)});
    setGroupFont(b, 0, QFont::DemiBold);
    return b;
}

// Closes the sheet that holds `content`, as its own close control would.
// A sheet left open while the player switches language speaks the new one:
// `apply` sets the texts again and answers the sheet's title.
void followLanguage(ProviderContainer& container, QWidget* content, std::function<QString()> apply) {
    QPointer<QWidget> guard(content);
    container.listen(appLocalizationsProvider, content, [guard, apply](const auto&) {
        // The functions passed as `apply` hold plain pointers to labels and buttons inside the
        // content. This check keeps them from running after those widgets are gone.
        if (!guard) return;
        const QString title = apply();
        // The title belongs to the sheet, not to the content, so the parents are walked up to the
        // nearest sheet. If none is found, only the texts inside the content change.
        for (QWidget* w = guard->parentWidget(); w; w = w->parentWidget())
            if (auto* sheet = qobject_cast<DragToCloseSheet*>(w)) {
                sheet->header()->setTitle(title);
                return;
            }
    });
}

void closeSheetOf(QWidget* content) {
    // Null is accepted because callers pass a QPointer that a late network reply may find empty,
    // the player having closed the sheet meanwhile.
    if (!content) return;
    // Only the nearest layer above the content is closed; the walk stops there, so layers further
    // out stay open.
    for (QWidget* w = content->parentWidget(); w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(w)) {
            layer->close();
            return;
        }
}

// Who a notice is about: the avatar, the name in bold, the e-mail and the id when
// known. `flagAtEnd`: the country's flag stands at the row's end rather than on the avatar.
struct NoticePerson {
    QString name;
    std::optional<QString> email;
    std::optional<QString> id;
    std::optional<QString> avatarUrl;
    std::optional<QString> country;
};
QWidget* personRow(const NoticePerson& who, int avatarSize, bool flagAtEnd, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName("noticePerson");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    UserAvatar::Options o;
    o.avatarUrl = who.avatarUrl;
    // Without an id, the row with the flag at its end uses "unknown" and the other one an empty
    // text.
    o.userId = who.id.value_or(flagAtEnd ? QStringLiteral("unknown") : QString());
    o.displayName = who.name;
    o.size = avatarSize;
    o.countryCode = who.country;
    // The flag appears in one place at most: on the avatar here, or at the row's end further down.
    o.showFlag = !flagAtEnd && who.country && !who.country->isEmpty();
    auto* avatar = new UserAvatar(o, nullptr, row);
    avatar->setObjectName("noticeAvatar");
    h->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    auto* n = new QLabel(who.name, row);
    n->setObjectName("noticeName");
    setGroupFont(n, 16, QFont::Bold);
    v->addWidget(n);
    if (who.email) {
        auto* e = new QLabel(*who.email, row);
        e->setObjectName("noticeEmail");
        setGroupFont(e, 14);
        setInk(e, ThemeToken::sheetBrightInk, 0.7);
        v->addWidget(e);
    }
    h->addLayout(v, 1);
    if (flagAtEnd && who.country)
        if (const auto path = flagAssetPath(*who.country)) {
            // The image is decoded at 72 by 48, twice the label's 36 by 24, and scaled down by the
            // label, which keeps it sharp on dense screens. If the country has no picture or it
            // cannot be decoded, the row simply has no flag.
            const QImage flag = decodedImage(*path, QSize(72, 48));
            if (!flag.isNull()) {
                auto* f = new QLabel(row);
                f->setObjectName("noticeFlag");
                f->setFixedSize(36, 24);
                f->setScaledContents(true);
                f->setPixmap(QPixmap::fromImage(flag));
                setSurface(f, {ThemeToken::onScheme, ThemeToken::onScheme, std::nullopt, 0, -1, -1, QMargins(1, 1, 1, 1)});
                h->addWidget(f, 0, Qt::AlignVCenter);
            }
        }
    return row;
}
}  // namespace

void SocialEventRouter::showFriendNotice(const Json& data, const QString& kind) {
    const FriendNoticeTexts t = friendNoticeTexts(data, kind);
    Json meta = data.contains("metadata") && data["metadata"].is_object() ? data["metadata"] : Json::object();
    const auto sender = text(meta, {"from_user_id"});
    // Checked before anything is built, because showPopup() deletes the content when there is no
    // host and the code after that call still uses it.
    if (!host_ || !host_()) return;
    auto* content = new QWidget;
    content->setObjectName("friendRequestNotice");
    auto* v = new QVBoxLayout(content);
    v->addWidget(personRow({t.name, text(meta, {"from_email"}), sender, std::nullopt, text(meta, {"from_country"})}, 52, false,
                           content));
    // Stays null when the notice has no text; the language callback tests it before setting the
    // new line.
    QLabel* noticeText = nullptr;
    if (!t.text.isEmpty()) {
        auto* l = new QLabel(t.text, content);
        noticeText = l;
        l->setObjectName("noticeText");
        l->setWordWrap(true);
        setGroupFont(l, 14);
        v->addWidget(l);
    }
    QPointer<QWidget> guard(content);
    // Only a new request can be answered. The other kinds are plain notices with a person and at
    // most one line of text.
    if (kind == "friend_request_received") {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* accept = button(/*% "Accept" */ qtTrId("social_accept"), "noticeAccept", true, content);
        auto* decline = button(/*% "Decline" */ qtTrId("social_decline"), "noticeDecline", false, content);
        auto* block = button(/*% "Block" */ qtTrId("social_block"), "noticeBlock", false, content);
        row->addWidget(accept);
        row->addWidget(decline);
        row->addWidget(block);
        v->addLayout(row);
        // Without a sender id there is nobody to answer, so each of the three buttons then just
        // closes the sheet and sends nothing.
        const QString id = sender.value_or(QString());
        // Holds the guarded pointer, since it may run long after the click, when the reply arrives
        // and the sheet may already be closed.
        auto close = [guard] { closeSheetOf(guard); };
        connect(accept, &QPushButton::clicked, this, [this, id, close] {
            if (id.isEmpty()) return close();
            answerFriendRequest(id, "accept", close);
        });
        connect(decline, &QPushButton::clicked, this, [this, id, close] {
            if (id.isEmpty()) return close();
            answerFriendRequest(id, "decline", close);
        });
        connect(block, &QPushButton::clicked, this, [this, id, close] {
            if (id.isEmpty()) return close();
            blockSender(id, close);
        });
    }
    // No `ended` function is given: dismissing a friend request sends no answer and leaves it
    // pending, unlike a game invitation, which is declined.
    showPopup(t.title, content, true, {});
    followLanguage(container_, content, [content, noticeText, data, kind] {
        const FriendNoticeTexts again = friendNoticeTexts(data, kind);
        if (noticeText) noticeText->setText(again.text);
        // The buttons are looked up by object name, so these names must match the ones given at
        // creation. Notices without buttons find none and skip the step.
        const std::pair<const char*, QString> buttons[] = {{"noticeAccept", /*% "Accept" */ qtTrId("social_accept")},
                                                           {"noticeDecline", /*% "Decline" */ qtTrId("social_decline")},
                                                           {"noticeBlock", /*% "Block" */ qtTrId("social_block")}};
        for (const auto& [name, label] : buttons)
            if (auto* b = content->findChild<QPushButton*>(QString::fromLatin1(name))) b->setText(label);
        return again.title;
    });
    emit friendNoticeShown(kind);
}

// The notice carries only the sender's id, but the answer needs the request's id. The pending
// requests are therefore fetched first, the one from this sender is picked, and then it is
// answered. `done` is used on every path: called directly after a failure, or handed to the
// refresh after a success. A failure thus closes the sheet as well and leaves only a log line.
void SocialEventRouter::answerFriendRequest(const QString& senderId, const QString& action, std::function<void()> done) {
    auto repo = std::make_shared<FriendHttpRepository>(container_.read(apiClientProvider));
    const QString failLine = action == "accept" ? "❌ Accept friend failed: " : "❌ Decline friend failed: ";
    // The callbacks take this pointer instead of the router, so they still work if the router goes
    // away first. The container has to outlive the requests.
    ProviderContainer* c = &container_;
    // The callback copies `repo` because it sends the second request through it, which also keeps
    // the repository alive until the list has arrived.
    repo->getReceivedRequests(QStringLiteral("pending"), [=](SocialReply<QList<FriendRequest>> list) {
        if (!list.ok()) {
            consolePrint(failLine + list.error);
            return done();
        }
        const auto it = std::find_if(list.value->cbegin(), list.value->cend(),
                                     [&](const FriendRequest& r) { return r.from_user_id == senderId; });
        // The request may have been withdrawn or answered elsewhere since the notice came. An
        // empty list ends here too.
        if (it == list.value->cend()) {
            consolePrint(failLine + QStringLiteral("Exception: Không tìm thấy lời mời phù hợp"));
            return done();
        }
        repo->respondToRequest(it->request_id, action, [=](SocialReply<Done> r) {
            if (!r.ok()) {
                consolePrint(failLine + r.error);
                return done();
            }
            FriendNotice::refresh(*c, done);
        });
    });
}

// Blocking takes the sender's id directly, so no list is fetched first. As with an answer, `done`
// runs at once on a failure and otherwise goes to the refresh, which gets the container through a
// plain pointer.
void SocialEventRouter::blockSender(const QString& senderId, std::function<void()> done) {
    auto repo = std::make_shared<FriendHttpRepository>(container_.read(apiClientProvider));
    ProviderContainer* c = &container_;
    repo->blockUser(senderId, [=](SocialReply<Done> r) {
        if (!r.ok()) {
            consolePrint("❌ Block user failed: " + r.error);
            return done();
        }
        FriendNotice::refresh(*c, done);
    });
}

// Shows a result the player can only read and close; its dismissal is not watched.
void SocialEventRouter::showNotice(const QString& title, const QString& body) {
    auto* content = new QWidget;
    content->setObjectName("inviteNotice");
    auto* v = new QVBoxLayout(content);
    auto* l = new QLabel(body, content);
    l->setObjectName("noticeText");
    l->setWordWrap(true);
    v->addWidget(l);
    showPopup(title, content, true, {});
}

void SocialEventRouter::onGameInvite(const Json& data, const QString& kind) {
    // Without a host the whole event is ignored, including the tracking changes and the move into
    // an accepted game.
    if (!host_ || !host_()) return;
    Json meta = Json::object();
    if (data.contains("metadata") && !data["metadata"].is_null()) {
        // Stricter than the friend notices: metadata of a wrong type throws here and ends in the
        // log of onSystemEvent().
        if (!data["metadata"].is_object()) throw JsonTypeError("\"metadata\" is not an object");
        meta = data["metadata"];
    }
    auto& tracking = *container_.read(inviteTrackingProvider);
    const auto inviteId = text(meta, {"invite_id"});
    const QString title = text(data, {"title"}).value_or(QString());
    const QString body = text(data, {"message"}).value_or(QString());
    // The server's wording wins, and an empty or missing text gets the translated default.
    auto orDefault = [](const QString& v, const QString& d) { return v.isEmpty() ? d : v; };
    if (kind == "game_invite_received") return showReceivedInvite(meta);
    if (kind == "game_invite_declined") {
        // The waiting panel is closed before the notice opens, and only if it waits for this very
        // invitation. Without an id it stays open and the notice is still shown.
        if (inviteId) closeCurrentInvitePopup(tracking, *inviteId);
        return showNotice(orDefault(title, /*% "Invitation declined" */ qtTrId("social_invitation_declined")), orDefault(body, /*% "The opponent declined." */ qtTrId("social_opponent_declined")));
    }
    if (kind == "game_invite_cancelled") {
        consolePrint("[InviteCancel][Recipient] Received cancel for invite: " + inviteId.value_or("null") +
                     ", current panel: " + tracking.receivedInviteId.value_or("null"));
        // The id is tested on its own because two empty optionals compare equal: a cancel without
        // an id would otherwise match when no panel is tracked.
        if (inviteId && inviteId == tracking.receivedInviteId) {
            // This mark must be set before close() runs. The panel's end handler reads it to tell
            // a withdrawn invitation from one the player dismissed, and would otherwise send a
            // decline for it.
            tracking.closedByCancel = *inviteId;
            tracking.receivedInviteId.reset();
            if (auto close = std::exchange(tracking.closeReceived, nullptr)) close();
        }
        // Shown even when the cancelled invitation is not the one on screen.
        return showSocialSnack(container_, /*% "The sender cancelled the invitation" */ qtTrId("social_sender_cancelled_invitation"),
                               groupToken(container_, ThemeToken::warning), 2000);
    }
    if (kind == "game_invite_cancelled_confirm") {
        // The confirmation closes the waiting panel by id, so a late one for an earlier invitation
        // leaves a newer panel alone.
        if (inviteId) closeCurrentInvitePopup(tracking, *inviteId);
        return showSocialSnack(container_, /*% "Invitation cancelled" */ qtTrId("social_invitation_cancelled_2"),
                               groupToken(container_, ThemeToken::noticeGreen), 2000);
    }
    if (kind == "game_invite_failed")
        return showNotice(orDefault(title, /*% "Sending the invitation failed" */ qtTrId("social_sending_invitation_failed")), orDefault(body, /*% "The opponent is busy or already has a pending invitation." */ qtTrId("social_opponent_busy_or_already_has")));
    if (kind == "game_invite_expired")
        return showNotice(orDefault(title, /*% "The invitation has expired" */ qtTrId("social_invitation_has_expired")), orDefault(body, /*% "The invitation is older than 5 minutes." */ qtTrId("social_invitation_older_than_5_minutes")));
    if (kind == "game_invite_accepted") {
        const auto roomId = text(meta, {"room_id"});
        consolePrint("[GameInviteAccepted][Global] received with roomId=" + roomId.value_or("null") +
                     " inviteId=" + inviteId.value_or("null"));
        if (inviteId) {
            // An accepted event may find either panel open, the inviter's waiting one or the
            // recipient's received one, so both are checked against the id.
            closeCurrentInvitePopup(tracking, *inviteId);
            if (tracking.receivedInviteId == inviteId) {
                tracking.receivedInviteId.reset();
                tracking.closedByCancel = *inviteId;  // closed by a notice: no automatic decline
                if (auto close = std::exchange(tracking.closeReceived, nullptr)) close();
            }
        }
        showNotice(orDefault(title, /*% "Invitation accepted" */ qtTrId("social_invitation_accepted")), orDefault(body, /*% "The game is about to start." */ qtTrId("social_game_about_start")));
        // The notice is already up at this point. Without a room there is nowhere to go, so
        // neither the move nor the snapshot request follows.
        if (!roomId) {
            consolePrint("[GameInviteAccepted][Global] missing roomId in metadata");
            return;
        }
        const QString location = gameLocation(*roomId);
        QPointer<SocialEventRouter> self(this);
        // The move is delayed so that the notice can be seen first. The location was built
        // beforehand and is copied into the callback, so later events do not change it.
        QTimer::singleShot(navigateDelayMs_, this, [self, location] {
            if (!self) return;
            consolePrint("[GameInviteAccepted][Global] navigating via router.go");
            try {
                self->container_.read(routerProvider)->go(location);
            } catch (const std::exception& e) {
                consolePrint(QStringLiteral("[GameInviteAccepted][Global] navigation failed: ") + QString::fromUtf8(e.what()));
            }
            // Emitted after a failed navigation too, so the signal means the attempt was made, not
            // that the page changed.
            emit self->navigated(location);
        });
        try {
            // Sent at once, without waiting for the delayed move. A failure is only logged, and
            // the move still takes place.
            container_.read(wsRepositoryProvider)->send(Json{{"event", "room:snapshot:request"}, {"roomId", roomId->toStdString()}});
            consolePrint("[GameInviteAccepted][Global] snapshot request sent");
        } catch (const std::exception& e) {
            consolePrint(QStringLiteral("[GameInviteAccepted][Global] snapshot request failed: ") + QString::fromUtf8(e.what()));
        }
    }
}

void SocialEventRouter::showReceivedInvite(const Json& meta) {
    const auto inviteId = text(meta, {"invite_id"});
    Json from = Json::object();
    // The inviter's details may be missing or null, which leaves a default name and an otherwise
    // bare row. Any other type throws, and no panel is shown.
    if (meta.contains("from_user") && !meta["from_user"].is_null()) {
        if (!meta["from_user"].is_object()) throw JsonTypeError("\"from_user\" is not an object");
        from = meta["from_user"];
    }
    const QString name = text(from, {"username"}).value_or(/*% "Player" */ qtTrId("social_player"));
    // These readers throw on mistyped values, so an invitation with a bad time is refused instead
    // of being shown with a wrong one.
    const QString kindLine = inviteKindLine(meta);
    const QString timeLine = inviteTimeLine(meta);
    auto* content = new QWidget;
    content->setObjectName("inviteReceived");
    auto* v = new QVBoxLayout(content);
    v->addWidget(personRow({name, text(from, {"email"}), text(from, {"user_id"}), text(from, {"avatar_url"}), text(from, {"country"})},
                           48, true, content));
    auto* k = new QLabel(kindLine, content);
    k->setObjectName("inviteKind");
    setGroupFont(k, 14);
    v->addSpacing(4);
    v->addWidget(k);
    auto* t = new QLabel(timeLine, content);
    t->setObjectName("inviteTime");
    setInk(t, ThemeToken::sheetBrightInk, 0.65);
    v->addWidget(t);
    v->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* accept = button(/*% "Accept" */ qtTrId("social_accept_3"), "inviteAccept", true, content);
    auto* decline = button(/*% "Decline" */ qtTrId("social_decline"), "inviteDecline", false, content);
    row->addWidget(accept);
    row->addWidget(decline);
    v->addLayout(row);

    // Shared between the two buttons and the end handler, which hold copies of the pointer and so
    // see the same flag.
    auto answered = std::make_shared<bool>(false);
    QPointer<QWidget> guard(content);
    auto& tracking = *container_.read(inviteTrackingProvider);
    // A newer invitation replaces the older one in the record. The older panel stays open, and its
    // end handler compares ids before it clears anything.
    tracking.receivedInviteId = inviteId;
    tracking.closeReceived = [guard] {
        consolePrint("[InviteReceived] programmatic close invoked");
        closeSheetOf(guard);
    };
    auto api = container_.read(inviteApiServiceProvider);
    auto answer = [api, inviteId, answered, guard](const QString& action) {
        // The first press wins; a second press on either button does nothing. The flag is set
        // before the request goes out, so closing the sheet while the reply is on its way does not
        // add a decline.
        if (*answered) return;
        *answered = true;
        if (!inviteId) return closeSheetOf(guard);
        // The sheet closes on any reply, failed ones included. Entering the game is not started
        // here but by the later "game_invite_accepted" event.
        api->respondInvite(action, *inviteId, [guard](SocialReply<Json>) { closeSheetOf(guard); });
    };
    connect(accept, &QPushButton::clicked, content, [answer] { answer("accept"); });
    connect(decline, &QPushButton::clicked, content, [answer] { answer("decline"); });
    ProviderContainer* c = &container_;
    // The lines are built again from a copy of the metadata, since the original message is gone by
    // the time the language changes.
    followLanguage(container_, content, [k, t, accept, decline, meta] {
        k->setText(inviteKindLine(meta));
        t->setText(inviteTimeLine(meta));
        accept->setText(/*% "Accept" */ qtTrId("social_accept_3"));
        decline->setText(/*% "Decline" */ qtTrId("social_decline"));
        return /*% "Game invitation" */ qtTrId("social_game_invitation");
    });
    showPopup(/*% "Game invitation" */ qtTrId("social_game_invitation"), content, true, [c, api, inviteId, answered](int result) {
        auto& tr = *c->read(inviteTrackingProvider);
        // True when a cancel or accepted event closed this panel. The id test keeps two empty
        // optionals from matching.
        const bool byNotice = inviteId && tr.closedByCancel == inviteId;
        // Swiping the panel away counts as a decline: the result is dismissed, no button was
        // pressed and no mark is set, so "decline" is sent. After a press on Accept the flag is
        // true and nothing more goes out. After a cancel event the mark equals the id and the
        // decline is skipped.
        if (result == int(PopupResult::dismissed) && inviteId && !*answered) {
            if (byNotice) {
                consolePrint("Skip auto-decline: closed due to cancel event");
            } else {
                api->respondInvite("decline", *inviteId, [](SocialReply<Json> r) {
                    if (r.ok()) consolePrint("Auto-declined invite due to panel dismissal");
                    else consolePrint("Failed to auto-decline invite: " + r.error);
                });
            }
        }
        // The mark serves one closing only and is cleared just by the panel it names.
        if (byNotice) tr.closedByCancel.reset();
        // A newer invitation may have taken over the record while this panel was open. Its id then
        // differs, and its close callback must be kept.
        if (inviteId && tr.receivedInviteId == inviteId) {
            tr.receivedInviteId.reset();
            tr.closeReceived = nullptr;
        }
    });
}

const Provider<SocialEventRouter> socialEventRouterProvider{"socialEventRouterProvider", [](Ref& ref) {
    auto hostSlot = ref.read(socialNoticeHostProvider);
    auto router = std::make_shared<SocialEventRouter>(ref.container(), hostSlot);
    // The router is attached while it is being created, so whoever reads this provider gets one
    // that already listens.
    router->attach(ref.read(systemEventRouterProvider).get());
    return router;
}};

}  // namespace pelvaro

#include "moc_social_event_router.cpp"
