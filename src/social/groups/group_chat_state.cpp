/*
 * Holds the live state of one group chat and of the user's groups list, and feeds both from REST
 * replies and socket events. In a chat, history pages and live messages are checked by id against
 * one state_, and each change goes out as a whole new state through setState(). start() has to
 * follow construction: it wires the socket, subscribes and asks for the first page. Pending
 * callbacks hold a weak_ptr to alive_, so dispose() cuts them off. GroupsLiveUpdater turns socket
 * events into calls on the shared groups list, where the newest reload wins.
 */
#include "social/groups/group_chat_state.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

const LogChannel& chatLog() {
    static const LogChannel channel(QStringLiteral("GroupChat"));
    return channel;
}

bool holds(const QList<GroupMessage>& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&](const GroupMessage& m) { return m.id == id; });
}

// Held messages stay; those of `page` not held join them in time order.
QList<GroupMessage> mergeById(const QList<GroupMessage>& held, const QList<GroupMessage>& page) {
    // Each message is checked against out, not held, so an id repeated within the page joins once.
    // Held times 10, 20, 40 and a page of 20 (same id) and 30 give 10, 20, 40, 30, and after the
    // sort 10, 20, 30, 40. Equal times keep held messages before those of the page.
    QList<GroupMessage> out = held;
    for (const auto& m : page)
        if (!holds(out, m.id)) out.append(m);
    std::stable_sort(out.begin(), out.end(),
                     [](const GroupMessage& a, const GroupMessage& b) { return a.createdAt < b.createdAt; });
    return out;
}

}  // namespace

GroupChatNotifier::GroupChatNotifier(QString groupId, std::shared_ptr<GroupRepository> repository, WsRepo* ws,
                                     EnsureConnected ensureConnected, QObject* parent)
    : QObject(parent),
      groupId_(std::move(groupId)),
      repository_(std::move(repository)),
      ws_(ws),
      ensureConnected_(std::move(ensureConnected)) {}

GroupChatNotifier::~GroupChatNotifier() { dispose(); }

void GroupChatNotifier::start() {
    if (ws_) {
        connect(ws_, &WsRepo::message, this, [this](const Json& m) { onMessage(m); });
        connect(ws_, &WsRepo::statusChanged, this, [this](WsStatus s) {
            // Any other status forgets the subscription, so dispose() sends no unsubscribe for a
            // connection that has gone.
            if (s == WsStatus::connected) onConnected();
            else subscribed_ = false;
        });
        // The signals are connected first, so a connection made after this check still reaches
        // onConnected().
        if (ws_->isConnected()) subscribe();
    }
    loadMessages(false);
}

void GroupChatNotifier::subscribe() {
    if (disposed_ || !ws_ || !ws_->isConnected()) return;
    ws_->send(Json{{"event", "group:subscribe"}, {"group_id", groupId_.toStdString()}});
    subscribed_ = true;
}

// A load already running may have been answered before the reconnect, so it can miss messages; the
// reread then waits until that load ends. Passing firstPageDone_ as refresh means that, if no
// first page has succeeded yet, this one counts as the first and sets hasMore and nextCursor.
void GroupChatNotifier::onConnected() {
    if (disposed_) return;
    subscribe();
    // What was posted while we were away comes with the newest page.
    if (state_.isLoading)
        refreshPending_ = true;
    else
        loadPage(false, firstPageDone_, {});
}

// The one place where state_ changes. The old state is moved out first, so listeners get both and
// can compare them. After dispose() the change is dropped without a signal.
void GroupChatNotifier::setState(GroupChatState next) {
    if (disposed_) return;
    GroupChatState previous = std::exchange(state_, std::move(next));
    emit stateChanged(previous, state_);
}

void GroupChatNotifier::loadMessages(bool older, std::function<void()> done) {
    // done runs here too, so a caller waiting for it is not left hanging when nothing is loaded.
    if (state_.isLoading || disposed_ || (older && !state_.hasMore)) {
        if (done) done();
        return;
    }
    loadPage(older, false, std::move(done));
}

void GroupChatNotifier::loadPage(bool older, bool refresh, std::function<void()> done) {
    GroupChatState loading = state_;
    loading.isLoading = true;
    loading.error.reset();
    setState(std::move(loading));
    const std::optional<QString> cursor = older ? state_.nextCursor : std::nullopt;
    std::weak_ptr<bool> alive = alive_;
    repository_->getMessages(groupId_, cursor, [this, alive, older, refresh, done](GroupReply<GroupMessagePage> reply) {
        // alive is tested first: once it has expired the notifier may be destroyed, and reading
        // disposed_ would touch freed memory. done belongs to the caller and still runs.
        if (alive.expired() || disposed_) {
            if (done) done();
            return;
        }
        // Copied from state_ now, not from the copy made before the request, so live messages that
        // came in meanwhile are kept.
        GroupChatState next = state_;
        next.isLoading = false;
        if (reply.ok()) {
            const GroupMessagePage& page = *reply.value;
            next.error.reset();
            if (older) {
                QList<GroupMessage> merged;
                for (const auto& m : page.messages)
                    if (!holds(state_.messages, m.id) && !holds(merged, m.id)) merged.append(m);
                // Older messages go in front unsorted, so the page has to come oldest first. With
                // m5 and m6 held, a page of m3, m4, m5 leaves m3, m4 in merged and gives m3, m4,
                // m5, m6.
                merged += state_.messages;
                next.messages = merged;
            } else {
                next.messages = mergeById(state_.messages, page.messages);
            }
            // A reread of the newest page leaves the paging through older ones alone.
            if (!refresh) {
                next.hasMore = page.hasMore;
                // A last page comes without a cursor; the one held still names where paging stood.
                if (page.nextCursor) next.nextCursor = page.nextCursor;
            }
            if (!older) firstPageDone_ = true;
        } else {
            next.error = historyErrorText(reply.error);
        }
        setState(std::move(next));
        // However many reconnects came during the load, one reread follows. The flag goes down
        // before loadPage(), and done does not wait for the reread.
        if (refreshPending_ && !disposed_) {
            refreshPending_ = false;
            loadPage(false, firstPageDone_, {});
        }
        if (done) done();
    });
}

// The cases run from specific to generic, and their order decides: a response with status 404 gets
// the groupFailureText() wording, while a receive timeout without a response gets the slow network
// text.
QString GroupChatNotifier::historyErrorText(const GroupError& error) {
    const QString generic = /*% "Could not load messages. Please try again later." */ qtTrId("social_could_not_load_messages_please");
    // A refusal's reason in the app's words; a code, an exception or a body never reaches the strip.
    if (!error.api)
        return error.serverMessage ? /*% "Something went wrong: " */ qtTrId("social_something_went_wrong") +
                                         *error.serverMessage
                                   : generic;
    const ApiError& api = *error.api;
    if (api.response && api.response->status >= 400) return groupFailureText(error);
    if (api.kind == ApiErrorKind::ConnectionTimeout || api.kind == ApiErrorKind::ReceiveTimeout)
        return /*% "The network is too slow. Please check your connection." */ qtTrId("social_network_too_slow_please_check");
    return generic;
}

// Every socket message passes through here, so an event of another kind or another group is
// skipped in silence. An exception while reading a record is caught below, which drops that one
// message and leaves the chat running.
void GroupChatNotifier::onMessage(const Json& message) {
    if (disposed_ || !message.is_object()) return;
    try {
        const auto event = strictjson::text(message, {"event"}, refuseGroupRecord);
        if (!event) return;
        if (*event == QLatin1String("group:message:new")) {
            const auto gid = strictjson::text(message, {"group_id"}, refuseGroupRecord);
            if (!gid || *gid != groupId_) return;
            GroupMessage m = GroupMessage::fromSocket(message);
            if (holds(state_.messages, m.id)) return;
            GroupChatState next = state_;
            // Appended without sorting, as a live message is taken to be the newest. The id check
            // above covers a message that a history page has already brought.
            next.messages.append(std::move(m));
            next.error.reset();
            setState(std::move(next));
        } else if (*event == QLatin1String("group:message:blocked")) {
            GroupChatState next = state_;
            next.blockedNotice = strictjson::text(message, {"reason"}, refuseGroupRecord).value_or(/*% "Your message was blocked" */ qtTrId("social_message_was_blocked"));
            next.error.reset();
            setState(std::move(next));
        }
    } catch (const std::exception& e) {
        chatLog().warning(QStringLiteral("dropped a group event: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Tries the socket at once and, if that fails, makes one connect attempt and tries once more. The
// text is not added to state_ here; it appears once it comes in as an event or in a page.
void GroupChatNotifier::sendText(const QString& text, std::function<void(GroupSendOutcome)> done) {
    const QString trimmed = text.trimmed();
    auto finish = [done](GroupSendOutcome o) {
        if (done) done(o);
    };
    if (trimmed.isEmpty() || disposed_) return finish(GroupSendOutcome::empty);
    auto deliver = [this, trimmed]() -> bool {
        if (disposed_ || !ws_ || !ws_->isConnected()) return false;
        // Cleared before the send, so a notice about the new text cannot be wiped by this call.
        // Without a connection the old notice stays.
        if (state_.blockedNotice) clearBlockedNotice();
        ws_->send(Json{{"event", "group:message:send"},
                       {"group_id", groupId_.toStdString()},
                       {"text", trimmed.toStdString()},
                       {"type", "text"}});
        return true;
    };
    if (deliver()) return finish(GroupSendOutcome::sent);
    if (!ensureConnected_) return finish(GroupSendOutcome::notConnected);
    std::weak_ptr<bool> alive = alive_;
    ensureConnected_([alive, deliver, finish] {
        // The chat can be closed while the attempt runs, and deliver uses this, so alive has to be
        // checked before deliver is called.
        if (alive.expired()) return finish(GroupSendOutcome::notConnected);
        finish(deliver() ? GroupSendOutcome::sent : GroupSendOutcome::notConnected);
    });
}

void GroupChatNotifier::clearBlockedNotice() {
    if (!state_.blockedNotice) return;
    GroupChatState next = state_;
    next.blockedNotice.reset();
    next.error.reset();
    setState(std::move(next));
}

void GroupChatNotifier::dispose() {
    // Makes a second call harmless: the provider disposes the chat and its destructor calls this
    // again.
    if (disposed_) return;
    if (ws_ && subscribed_ && ws_->isConnected())
        ws_->send(Json{{"event", "group:unsubscribe"}, {"group_id", groupId_.toStdString()}});
    subscribed_ = false;
    if (ws_) QObject::disconnect(ws_, nullptr, this, nullptr);
    disposed_ = true;
    alive_.reset();
}

// ---- groups list

GroupsListNotifier::GroupsListNotifier(std::shared_ptr<GroupRepository> repository)
    : Notifier<GroupsListState>(GroupsListState{}), repository_(std::move(repository)) {
    refresh();
}

void GroupsListNotifier::refresh(std::function<void()> done) {
    GroupsListState loading = state();
    loading.loading = true;
    loading.error.reset();
    setState(std::move(loading));
    // Two reloads in a row get 1 and 2. When reply 1 comes in, generation_ is already 2, so it
    // sets nothing, but its done still runs.
    const quint64 generation = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    repository_->getGroups([this, alive, generation, done](GroupReply<QList<GroupSummary>> reply) {
        // Only the newest reload sets the list.
        if (!alive.expired() && generation == generation_) {
            GroupsListState next;
            next.loading = false;
            if (reply.ok())
                next.groups = *reply.value;
            else
                next.error = groupFailureText(reply.error);
            setState(std::move(next));
        }
        if (done) done();
    });
}

void GroupsListNotifier::updateOnlineCount(const QString& groupId, int count) {
    if (!state().groups) return;
    GroupsListState next = state();
    for (auto& g : *next.groups)
        if (g.id == groupId) g = g.copyWithOnlineCount(count);
    setState(std::move(next));
}

void GroupsListNotifier::dispose() {
    alive_.reset();
    Notifier<GroupsListState>::dispose();
}

const NotifierProvider<GroupsListNotifier> groupsListProvider{
    "groupsListProvider",
    [](Ref& ref) { return std::make_unique<GroupsListNotifier>(ref.read(groupRepositoryProvider)); }};

GroupsLiveUpdater::GroupsLiveUpdater(ProviderContainer& container, WsRepo* ws, QObject* parent)
    : QObject(parent), container_(container) {
    if (ws) connect(ws, &WsRepo::message, this, [this](const Json& m) { onMessage(m); });
}

void GroupsLiveUpdater::onMessage(const Json& message) {
    if (!message.is_object() || container_.isDisposing()) return;
    try {
        const auto event = strictjson::text(message, {"event"}, refuseGroupRecord);
        if (!event) return;
        if (*event == QLatin1String("group:online:update")) {
            const auto gid = strictjson::text(message, {"group_id"}, refuseGroupRecord);
            const auto it = message.find("online_count");
            // An update without a group or a count is skipped quietly, while a count of the wrong
            // kind, such as 3.5 or a string, throws below and is logged.
            if (!gid || it == message.end() || it->is_null()) return;
            const auto count = it->is_number_integer() ? jsonInteger<int>(*it, "online_count") : std::nullopt;
            if (!count) throw GroupParseError("\"online_count\" is not an integer in range");
            container_.notifier(groupsListProvider).updateOnlineCount(*gid, *count);
        } else if (*event == QLatin1String("group:list:update")) {
            container_.notifier(groupsListProvider).refresh();
        }
    } catch (const std::exception& e) {
        chatLog().warning(QStringLiteral("dropped a group list event: %1").arg(QString::fromUtf8(e.what())));
    }
}

const Provider<GroupChatWiring> groupChatWiringProvider{"groupChatWiringProvider", [](Ref& ref) {
    ProviderContainer* c = &ref.container();
    GroupChatWiring w;
    // The socket is looked up when a chat is opened, not when the wiring is made. c is a plain
    // pointer, so the wiring must not be used after its container is gone.
    w.ws = [c] { return c->read(wsRepositoryProvider).get(); };
    w.ensureConnected = [c](std::function<void()> done) { c->read(wsAutoConnectorProvider)->ensureConnected(std::move(done)); };
    return std::make_shared<GroupChatWiring>(std::move(w));
}};

std::unique_ptr<GroupChatNotifier> openGroupChat(ProviderContainer& container, const QString& groupId) {
    const auto wiring = container.read(groupChatWiringProvider);
    auto n = std::make_unique<GroupChatNotifier>(groupId, container.read(groupRepositoryProvider),
                                                 wiring->ws ? wiring->ws() : nullptr, wiring->ensureConnected);
    n->start();
    return n;
}

const AutoDisposeFamily<Provider<GroupChatNotifier>, QString> groupChatProvider{
    "groupChatProvider", [](Ref& ref, const QString& groupId) {
        std::shared_ptr<GroupChatNotifier> chat = openGroupChat(ref.container(), groupId);
        // The lambda shares ownership, so the chat lives at least until this runs. Calling
        // dispose() here sends the unsubscribe even if someone still holds a pointer to the chat.
        ref.onDispose([chat] { chat->dispose(); });
        return chat;
    }};

}  // namespace pelvaro

#include "moc_group_chat_state.cpp"
