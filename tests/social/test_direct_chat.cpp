// Direct chat against the development server, over real sockets: the sheet,
// its message content, the mini chat panel, the counters, the shared game
// card, the report dialog and the group message pages.
#include "group_fixture.h"

#include "devserver/room_module.h"
#include "devserver/social_module.h"
#include "screen_check.h"
#include "account/current_user.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/auto_dispose.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shell/home_state.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "social/friends/chat/chat_state.h"
#include "social/friends/chat/direct_chat_sheet.h"
#include "social/friends/chat/mini_chat.h"
#include "social/friends/chat/report_player_dialog.h"
#include "social/friends/friend_holders.h"
#include "social/friends/friends_ui.h"
#include "social/friends/social_event_router.h"
#include "social/friends/social_json.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using namespace pelvaro;
using namespace grouptest;

namespace {

// One user's running app: a container with its own overrides, a router, a local store in a
// temporary directory and a window. World::client fills it in. The User belongs to GroupWorld, so
// u is borrowed and must outlive this object.
struct Client {
    User* u = nullptr;
    QTemporaryDir dir;
    // The same repository as u->ws, under a deleter that does nothing. The container wants a
    // shared_ptr, but the User's unique_ptr stays the owner; an ordinary deleter here would free
    // the repository twice.
    std::shared_ptr<WsRepo> ws;
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    // Counted by the ensureConnected hook, so a test can tell that a send without a socket tried
    // to connect first.
    int connectAttempts = 0;

    QString id() const { return u->id; }
    HomeState home() const { return c->read(homeControllerProvider); }
    QStringList snacks() const {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    // Opens the sheet and blocks until the history is no longer loading. A failed history ends the
    // wait too, which sheetSourceStates relies on. Running out of time only warns, so the test
    // goes on and its own checks decide. A test that wants the loading state must call
    // showDirectChatSheet itself.
    DirectChatSheet* open(const QString& partnerId, const QString& name) {
        auto* s = showDirectChatSheet(*c, window.get(), QString(), partnerId, name);
        if (!QTest::qWaitFor([&] { return !c->read(chatHistoryProvider(conversationKey(id(), partnerId))).isLoading(); }, 5000))
            qWarning("the history did not load");
        QApplication::processEvents();
        return s;
    }
};

// The server with the clients of one test. The clients are declared after g and therefore die
// before it, which matters because each keeps pointers into the users that g owns.
struct World {
    GroupWorld g;
    std::vector<std::unique_ptr<Client>> clients;
    devserver::SocialModule& social() { return g.server.social(); }
    devserver::WsModule& ws() { return g.server.ws(); }

    // Makes a complete client and returns a reference that stays good when more clients are added,
    // as each lives on the heap. The socket is connected before the container exists, so code
    // built from the container finds it open. Pass connect = false to start offline.
    Client& client(const QString& name, const QString& language = "vi", bool dark = false, bool connect = true) {
        auto cl = std::make_unique<Client>();
        cl->u = &g.user(name);
        if (connect && !cl->u->connect()) qFatal("no socket");
        cl->ws = std::shared_ptr<WsRepo>(cl->u->ws.get(), [](WsRepo*) {});
        cl->router = std::make_shared<AppRouter>();
        cl->router->start("/");
        // The hooks below keep this pointer rather than cl, which is moved into the vector at the
        // end. The Client itself does not move, so the pointer stays good.
        Client* raw = cl.get();
        ChatWiring wiring;
        wiring.ws = [raw] { return raw->u->ws.get(); };
        wiring.ensureConnected = [raw](std::function<void()> done) {
            ++raw->connectAttempts;
            // The error handed to the callback is dropped: done runs after a failed attempt as
            // well, and the caller has to look at the socket to learn how it went.
            raw->u->ws->connect(raw->u->tokens.token, [done](std::optional<QString>) { done(); });
        };
        cl->c = std::make_unique<ProviderContainer>(std::vector<Override>{
            apiClientProvider.overrideWithValue(cl->u->api), wsRepositoryProvider.overrideWithValue(cl->ws),
            routerProvider.overrideWithValue(cl->router),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(cl->dir.path())),
            chatWiringProvider.overrideWithValue(std::make_shared<ChatWiring>(wiring))});
        cl->c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        CurrentUser user;
        user.id = cl->u->id;
        user.username = name;
        cl->c->notifier(currentUserProvider).setUser(user);
        // There is one default container, so with several clients the one made last is the
        // default. Code that takes no container sees that client's language and theme.
        setDefaultContainer(cl->c.get());
        cl->window = std::make_unique<QWidget>();
        attachContainer(cl->window.get(), *cl->c);
        cl->window->resize(900, 760);
        cl->c->set(screenScaleProvider, ScreenScale::forWindow(cl->window->size()));
        ThemeController& theme = *cl->c->read(themeControllerProvider);
        theme.setBrightness(dark ? Brightness::dark : Brightness::light);
        AppTheme::apply(*qApp, theme.colors());
        cl->window->setObjectName("shotWindow");
        grouptest::groundLikeThePage(cl->window.get(), theme);
        cl->window->show();
        QWidget* host = cl->window.get();
        installFriends(*cl->c, [host] { return host; });
        (void)cl->c->read(friendRepositoryProvider);
        clients.push_back(std::move(cl));
        return *clients.back();
    }
    // Windows go before their containers, because the sheets and panels in them were built on a
    // reference to the container. The default is cleared at the end so that the next test does not
    // start with a pointer to a destroyed container.
    ~World() {
        for (auto& cl : clients) {
            cl->window.reset();
            cl->c.reset();
        }
        setDefaultContainer(nullptr);
    }
    // Lists what the server received under this event name, from all clients together and in its
    // log's order. A message that a client refused to send does not appear, which is how the tests
    // prove that nothing went out.
    QList<Json> sent(const QString& event) {
        QList<Json> out;
        for (const auto& r : g.server.ws().receivedNamed(event)) out << r.message;
        return out;
    }
    // A frame straight to one user's sockets.
    void push(const Client& to, const Json& frame) {
        // This bypasses the server's chat store: a frame made up by the test reaches the client
        // live but does not show up in chatOf or in the history.
        for (auto* s : g.server.ws().socketsOf(to.id())) g.server.ws().sendTo(s, frame);
    }
};

// A missing key reads as an empty string, but a value of another type throws, so a wrong type
// cannot pass for an absent field.
QString str(const Json& j, const char* key) { return QString::fromStdString(j.value(key, std::string())); }

// Nothing on the way in or out: no layer opening or closing, no animation
// that ends running (a spinner loops for ever), no shared game still asking
// for its room.
bool still(QWidget* window) {
    // A window without layers also counts as still, so this serves both for waiting until a sheet
    // has opened and for waiting until a closed one has gone.
    for (ModalLayer* l : window->findChildren<ModalLayer*>())
        if (l->isClosing() || !l->content()->isVisible()) return false;
    for (QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1) return false;
    for (SharedGameCard* card : window->findChildren<SharedGameCard*>())
        if (card->isVisible() && card->status() == SharedGameCard::Status::unknown) return false;
    return true;
}

// When the window does not settle within five seconds the picture is taken all the same and the
// log carries a warning, so an unsettled picture does not fail the test here.
QImage shot(QWidget* w) {
    if (!QTest::qWaitFor([w] { return still(w); }, 5000)) qWarning("the window did not come to rest");
    return w->grab().toImage();
}

// Despite the name, only the noise variant is a PNG; the other is a JPEG of quality 80, which
// suits the image/jpeg data URLs built from it. Noise hardly compresses and stands for a picture
// that is too large, the gradient for one that shrinks well.
QByteArray pngOf(int w, int h, bool noise) {
    QImage img(w, h, QImage::Format_RGB32);
    if (noise) {
        auto* rng = QRandomGenerator::global();
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Format_RGB32 stores one 32-bit value per pixel, so a line can be filled as QRgb. The
            // OR sets the top byte to 0xFF, the value that format expects there, whatever the
            // generator gave.
            for (int x = 0; x < w; ++x) line[x] = rng->generate() | 0xFF000000u;
        }
    } else {
        QPainter p(&img);
        QLinearGradient gr(0, 0, w, h);
        gr.setColorAt(0, QColor(0xD4, 0xA8, 0x43));
        gr.setColorAt(1, QColor(0x8B, 0x3A, 0x1E));
        p.fillRect(img.rect(), gr);
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", h / 6));
        p.drawText(img.rect(), Qt::AlignCenter, "帥");
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, noise ? "PNG" : "JPEG", noise ? -1 : 80);
    return out;
}

// The rows stand one under the other, each as high as its content asks.
void checkRowsStacked(const DirectChatSheet* s) {
    // The check macros return from the function they stand in. A failure here marks the test as
    // failed and leaves this helper, but the calling test runs on.
    QWidget* list = s->messageArea()->widget();
    QList<QWidget*> rows;
    // Only direct children are rows of this list. Hidden ones take no room in the layout and would
    // break the comparison with the shown messages.
    for (auto* r : list->findChildren<QWidget*>("chatRow", Qt::FindDirectChildrenOnly))
        if (!r->isHidden()) rows << r;
    // findChildren gives the order of the child list, which need not be the order on screen once
    // rows are added or reused, so the rows are sorted by position first.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QCOMPARE(rows.size(), s->shownMessages().size());
    for (int i = 0; i < rows.size(); ++i) {
        QWidget* r = rows[i];
        // A row with wrapping text has a height that depends on its width, and its sizeHint is
        // then the wrong measure. An unequal height means that the layout squeezed or stretched
        // the row.
        QCOMPARE(r->height(), r->hasHeightForWidth() ? r->heightForWidth(r->width()) : r->sizeHint().height());
        // QRect::bottom() is y + height - 1. A row at y 0 with height 40 has its bottom at 39, so
        // a next row at 40, or lower with spacing, passes.
        if (i > 0) QVERIFY(rows[i]->y() >= rows[i - 1]->geometry().bottom());
    }
    // The last row must end inside the list widget, or the scroll area would have no range that
    // reaches it.
    if (!rows.isEmpty()) QVERIFY(rows.last()->geometry().bottom() < list->height());
}

QStringList texts(const DirectChatSheet* s) {
    QStringList out;
    for (const auto& m : s->shownMessages()) out << m.message_text;
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data feeds the slot of the same
// name one row per run. Apart from pureHelpers, entriesEndWithTheirLastHolder and groupPages, the
// tests build their own World, so ids, server logs and scripted replies do not carry over. Where a
// test shows that something does not happen, it waits a fixed time first, because absence cannot
// be polled for.
class DirectChatTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. slideMs() hands out a
    // reference, so the assignment changes the setting itself, and tests need not wait for the
    // mini chat's slide.
    void init() { MiniChatOverlay::slideMs() = 0; }

    void pureHelpers() {
        // The two ids are put in order before they are joined, so both partners arrive at the same
        // key. Much below depends on it, as either side's id may be passed first.
        QCOMPARE(conversationKey("b7", "a3"), QString("a3|b7"));
        QCOMPARE(conversationKey("a3", "b7"), QString("a3|b7"));
        // The text splits into "Xem ", the link and " nhé". The address ends at the space, and the
        // space stays with the text after it, so joining the pieces gives the input back.
        const auto pieces = linkPieces("Xem https://a.b/c?d=1 nhé");
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(pieces[1], (TextPiece{"https://a.b/c?d=1", true}));
        QCOMPARE(pieces[2].text, QString(" nhé"));
        QCOMPARE(linkPieces("no link").size(), 1);
        QCOMPARE(pictureBase64("data:image/jpeg;base64,QUJD"), QString("QUJD"));
        QCOMPARE(templateEmoji("t_hello"), QString("👋"));
        // An id without an emoji of its own falls back to the speech bubble instead of an empty
        // string.
        QCOMPARE(templateEmoji("t_ouch"), QString("💬"));
        // Socket reader: seconds and milliseconds give the same instant; the camel key wins.
        const Json secs{{"id", "m1"}, {"senderId", "a"}, {"recipientId", "b"}, {"message", "hi"}, {"timestamp", 1700000000},
                        {"conversation_id", "x"}, {"conversationId", "a|b"}};
        // The same message with 1700000000000 in place of 1700000000. The reader has to tell the
        // units apart by size, since the field's name is the same.
        Json millis = secs;
        millis["timestamp"] = 1700000000000LL;
        const auto s1 = parseIncomingChatMessage(secs), s2 = parseIncomingChatMessage(millis);
        QVERIFY(s1 && s2);
        QCOMPARE(s1->created_at, s2->created_at);
        QCOMPARE(s1->created_at.toSecsSinceEpoch(), 1700000000);
        // Both spellings were given with different values, "x" and "a|b", so the result shows
        // which one was taken.
        QCOMPARE(s1->metadata["conversation_id"].get<std::string>(), std::string("a|b"));
        // A numeric id with the other fields absent gives an empty result, not an exception: a bad
        // live frame is dropped. The history reader below is strict and throws instead.
        QVERIFY(!parseIncomingChatMessage(Json{{"message_id", 5}}));
        // History reader: "status" read wins; a missing created_at fails.
        const Json h{{"message_id", "1"}, {"from_user_id", "a"}, {"to_user_id", "b"}, {"status", "read"}, {"is_read", false},
                     {"message_index", "12"}, {"created_at", "2026-01-02T03:04:05Z"}};
        // The two fields contradict each other on purpose, status saying read and is_read saying
        // false. The index arrives as the text "12" and still reads as the number 12.
        QVERIFY(ChatMessage::fromHistoryJson(h).is_read);
        QCOMPARE(ChatMessage::fromHistoryJson(h).messageIndex(), 12);
        Json bad = h;
        bad.erase("created_at");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ChatMessage::fromHistoryJson(bad));
        // The socket cache stays in time order whatever order messages arrive in; equal times keep arrival order.
        FriendRepository cache(nullptr);
        // The offsets arrive as 30, 10, 20, 20, 40. Sorted by time that is a, b, b2, c, d; b and
        // b2 share offset 20, and b stays in front because it came first.
        for (const auto& [id, offset] : QList<QPair<QString, int>>{{"c", 30}, {"a", 10}, {"b", 20}, {"b2", 20}, {"d", 40}})
            cache.handle(Json{{"event", "message_received"},
                              {"data", {{"message_id", id.toStdString()}, {"from_user_id", "x"}, {"to_user_id", "y"},
                                        {"message_text", "t"}, {"timestamp", 1700000000 + offset}}}});
        QStringList order;
        for (const auto& m : cache.messageCache()) order << m.message_id;
        QCOMPARE(order, (QStringList{"a", "b", "b2", "c", "d"}));
    }

    void entriesEndWithTheirLastHolder() {
        ProviderContainer c;
        // Static, so that the builder lambda can use it without a capture. It keeps its value
        // between runs of this function, hence the reset before the first use.
        static int built = 0;
        static const AutoDisposeFamily<Provider<int>, QString> family{"heldInts", [](Ref&, const QString&) {
            ++built;
            return std::make_shared<int>(built);
        }};
        built = 0;
        {
            EntryHold a = family.hold(c, "x");
            EntryHold b = family.hold(c, "x");
            // Two holds and one read still give the value 1: the entry was built once and both
            // holders share it.
            QCOMPARE(*c.read(family("x")), 1);
            a.release();
            // An entry without holders is dropped when the event loop turns, not inside release().
            // The short wait gives it that chance, so finding the entry still there proves that b
            // keeps it alive.
            QTest::qWait(5);
            QVERIFY(c.exists(family("x")));
        }
        QTest::qWait(5);
        // Leaving the block destroyed b, the last holder, and after a turn of the loop the entry
        // is gone.
        QVERIFY(!c.exists(family("x")));
        // Taken up again before the loop turned: it stays.
        EntryHold again = family.hold(c, "y");
        (void)c.read(family("y"));
        // The right side is evaluated first, so the new hold exists before the assignment gives up
        // the old one. The count ends at 1, not 2, which shows that the old hold was indeed
        // released.
        again = family.hold(c, "y");
        QTest::qWait(5);
        QVERIFY(c.exists(family("y")));
        QCOMPARE(entryHoldCount(c, family("y")), 1);
    }

    void sheetMergesFiltersAndReportsReads() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        // Indexes 1-7; the unread ones addressed to An are 4, 5 and 7.
        for (const auto& [from, to] : QList<QPair<Client*, Client*>>{{&a, &b}, {&a, &b}, {&a, &b}, {&b, &a}, {&b, &a}, {&a, &b}, {&b, &a}})
            w.social().postChat(from->id(), to->id(), QStringLiteral("m%1").arg(w.social().chatOf(conversationKey(a.id(), b.id())).size() + 1));
        DirectChatSheet* s = a.open(b.id(), "Bình");
        QCOMPARE(s->shownMessages().size(), 7);
        // Seven messages were stored, so the sheet reports everything up to index 7 in one frame.
        // It also sends the bulk status over REST with the three unread ids addressed to An, those
        // of indexes 4, 5 and 7.
        QTRY_COMPARE(w.sent("messages_read_up_to").size(), 1);
        QCOMPARE(w.sent("messages_read_up_to")[0]["data"]["up_to_index"].get<int>(), 7);
        QTRY_COMPARE(w.g.server.requestsTo("/api/chat/messages/bulk-status").size(), 1);
        const Json bulk = w.g.server.requestsTo("/api/chat/messages/bulk-status")[0].json();
        QCOMPARE(bulk["read_ids"].size(), size_t(3));
        // Assembling again with nothing new must not report again. The 50 ms give a second report
        // time to reach the server before the counts are compared.
        s->assemble();
        QTest::qWait(50);
        QCOMPARE(w.sent("messages_read_up_to").size(), 1);
        QCOMPARE(w.g.server.requestsTo("/api/chat/messages/bulk-status").size(), 1);

        // The history's copy arriving live again shows once; two other users' message not at all.
        const Json seventh = w.social().chatOf(conversationKey(a.id(), b.id())).last();
        w.push(a, Json{{"event", "message_received"}, {"data", seventh}});
        Json stranger = seventh;
        stranger["message_id"] = "other";
        stranger["from_user_id"] = "x1";
        stranger["to_user_id"] = "x2";
        w.push(a, Json{{"event", "message_received"}, {"data", stranger}});
        QTRY_VERIFY(a.c->read(chatSessionProvider(conversationKey(a.id(), b.id()))).hasValue());
        // The session takes in both frames, the repeated seventh and the strangers' message, so it
        // holds 2. Waiting for that number proves that both arrived; the sheet still showing 7
        // then means that it merged one and filtered out the other.
        QTRY_COMPARE(a.c->read(chatSessionProvider(conversationKey(a.id(), b.id()))).value().size(), 2);
        QCOMPARE(s->shownMessages().size(), 7);

        // Trimmed text goes out; spaces only send nothing.
        s->input()->setPlainText("   ");
        s->sendText();
        s->input()->setPlainText(" hi ");
        s->sendText();
        // The spaces were submitted first. Had they gone out, the first frame logged would not be
        // "hi", so checking the text of entry 0 covers both inputs.
        QTRY_COMPARE(w.sent("message_send").size(), 1);
        QCOMPARE(str(w.sent("message_send")[0]["data"], "message_text"), QString("hi"));
        QTRY_COMPARE(s->input()->toPlainText(), QString());
        QTRY_COMPARE(s->shownMessages().size(), 8);  // the acknowledgement brings it in
        // A chat with a friend offers the game invitation and the phrases but no picture button.
        // The system conversation in messageContent is the exact reverse.
        QVERIFY(s->inviteButton() && s->templateToggle() && !s->imageButton());
        // The key is set while a sheet is open and must be empty right after close(), without a
        // wait. The mini chat reads it to decide whether a message is already in view, so a key
        // left behind would silence that friend.
        QCOMPARE(*a.c->read(activeConversationKeyProvider), conversationKey(a.id(), b.id()));
        s->close();
        QVERIFY(!a.c->read(activeConversationKeyProvider));
    }

    // A restarted server numbers messages from the first again: the same id to
    // another friend is a new message, not a repeat of the first chat's.
    void sameIdToAnotherFriendStillShows() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        Client& c = w.client("Chi");
        w.social().makeFriends(a.id(), b.id());
        w.social().makeFriends(a.id(), c.id());
        DirectChatSheet* toB = a.open(b.id(), "Bình");
        toB->input()->setPlainText("Chào Bình");
        toB->sendText();
        QTRY_COMPARE(texts(toB), QStringList{"Chào Bình"});
        toB->close();
        // The counter restarts between the two chats, so the message to Chi gets the id that the
        // message to Bình already used.
        w.social().restartMessageIds();
        DirectChatSheet* toC = a.open(c.id(), "Chi");
        toC->input()->setPlainText("Chào Chi");
        toC->sendText();
        QTRY_COMPARE(texts(toC), QStringList{"Chào Chi"});
        // Confirms that the id really started over. Without this the test would pass even if the
        // two messages had different ids and the case were never met.
        QCOMPARE(w.social().chatOf(conversationKey(a.id(), c.id())).first()["message_id"], Json("dm_1"));
    }

    // The list follows a new message at the bottom, gliding on the ease-out curve.
    void scrollToEndEasesOut() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        // Thirty messages are more than the area can show, which gives the scroll bar a range to
        // travel.
        for (int i = 1; i <= 30; ++i) w.social().postChat(b.id(), a.id(), QStringLiteral("m%1").arg(i));
        DirectChatSheet* s = a.open(b.id(), "Bình");
        QScrollBar* bar = s->messageArea()->verticalScrollBar();
        // The maximum stays 0 until the rows have been laid out. Comparing value and maximum
        // before that would pass at 0 = 0 and prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // A new message while at the bottom: the list follows it.
        w.push(a, Json{{"event", "message_received"}, {"data", w.social().postChat(b.id(), a.id(), "m31")}});
        QPropertyAnimation* glide = nullptr;
        // The lambda runs again on each poll and leaves its find in glide. It looks for the
        // animation of this bar in the Running state, so it has to catch the glide while the 200
        // ms last.
        QTRY_VERIFY([&] {
            for (auto* anim : s->findChildren<QPropertyAnimation*>())
                if (anim->targetObject() == bar && anim->state() == QAbstractAnimation::Running) glide = anim;
            return glide != nullptr;
        }());
        QCOMPARE(glide->duration(), 200);
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        // The curves are compared by their values at three points, so it does not matter how the
        // sheet built its own, only that it moves the same way.
        for (const qreal t : {0.2, 0.5, 0.8}) QCOMPARE(glide->easingCurve().valueForProgress(t), easeOut.valueForProgress(t));
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void enterSendsShiftEnterBreaksTheLine() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        DirectChatSheet* s = a.open(b.id(), "Bình");
        QPlainTextEdit* input = s->input();
        input->setPlainText("dòng một");
        // setPlainText leaves the cursor at the start. Without this move the line break and the
        // letter would land in front of the text.
        input->moveCursor(QTextCursor::End);
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(input, Qt::Key_A);
        QCOMPARE(input->toPlainText(), QString("dòng một\na"));
        // Enter while an input method composes belongs to the composition.
        QInputMethodEvent preedit("n", {});
        // The event puts "n" into the field as text still being composed, not yet part of
        // toPlainText(). The Return that follows must not send, and the 150 ms let a wrongly sent
        // frame arrive before the count is taken.
        QApplication::sendEvent(input, &preedit);
        QTest::keyClick(input, Qt::Key_Return);
        QTest::qWait(150);
        QCOMPARE(w.sent("message_send").size(), 0);
        // An event with neither preedit nor commit text ends the composition and adds nothing, so
        // the message sent next is still the two lines typed before.
        QInputMethodEvent commit;
        QApplication::sendEvent(input, &commit);
        // The keypad's Enter is a key of its own and carries KeypadModifier. It has to send like
        // Return, so that modifier must not be treated like Shift.
        QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(w.sent("message_send").size(), 1);
        QCOMPARE(str(w.sent("message_send")[0]["data"], "message_text"), QString("dòng một\na"));
        QTRY_COMPARE(input->toPlainText(), QString());
        // An empty field sends nothing and stays a single line.
        QTest::keyClick(input, Qt::Key_Return);
        QTest::qWait(150);
        QCOMPARE(w.sent("message_send").size(), 1);
        QCOMPARE(input->toPlainText(), QString());
    }

    void acceptedInvitationFromTheSheetLeavesTheGameUncovered() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        // Read for the effect alone: reading builds the provider in both containers before the
        // invitation travels, and the value is not needed.
        for (Client* cl : {&a, &b}) (void)cl->c->read(socialEventRouterProvider);
        // A QPointer turns null when its object is destroyed, so the later check shows that the
        // sheet is really gone and not merely hidden behind the game.
        QPointer<DirectChatSheet> sheet = a.open(b.id(), "Bình");
        sheet->inviteButton()->click();
        QTRY_VERIFY(a.window->findChild<QPushButton*>("inviteSend"));
        a.window->findChild<QPushButton*>("inviteSend")->click();
        QTRY_VERIFY(b.window->findChild<QPushButton*>("inviteAccept"));
        b.window->findChild<QPushButton*>("inviteAccept")->click();
        // The acceptance happens in B's window but it is A's router that has to move, so this
        // waits for a round trip through the server.
        QTRY_VERIFY(a.router->currentLocation().startsWith("/online-game-v2"));
        QTRY_VERIFY(!sheet);
        QVERIFY(!a.c->read(activeConversationKeyProvider));
    }

    void sheetSourceStates() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        const QString key = conversationKey(a.id(), b.id());
        const QString path = "/api/chat/conversations/" + QString(key).replace("|", "%7C") + "/messages";
        {
            // Both still loading: a turning ring, no text.
            Client& c = w.client("Chi");
            Client& d = w.client("Dũng");
            w.g.server.script("/api/chat/conversations/" + conversationKey(c.id(), d.id()) + "/messages", Fault::stalled());
            // Called directly, because Client::open would wait its full five seconds for a history
            // that does not come.
            auto* loading = showDirectChatSheet(*c.c, c.window.get(), QString(), d.id(), "Dũng");
            QWidget* ring = nullptr;
            // The search and the visibility are polled together; the assignment inside the
            // condition keeps the ring found by the last try.
            QTRY_VERIFY((ring = loading->findChild<QWidget*>("directChatLoading")) && ring->isVisible());
            QCOMPARE(loading->statusText(), QString());
            loading->close();
            QTest::qWait(20);
        }
        w.g.server.script("/api/chat/conversations/" + key + "/messages", Fault::withStatus(500, Json{{"success", false}}), -1);
        DirectChatSheet* s = a.open(b.id(), "Bình");
        // With the history answering 500 and the session not yet settled, the sheet stays empty
        // without an error, because the second source may still deliver.
        QTRY_VERIFY(a.c->read(chatHistoryProvider(key)).hasError());
        // History failed, the session still loading: an empty list, no error text.
        QCOMPARE(s->statusText(), QString());
        QCOMPARE(s->shownMessages().size(), 0);
        // Both failed.
        w.ws().refuseHandshakes(100);
        // Handshakes are refused before the sockets are dropped. The other way round the client
        // could reconnect in between, and the send below would succeed.
        w.ws().dropAll();
        QTRY_VERIFY(!a.ws->isConnected());
        // Sending without a socket is what moves the session from loading to failed. The error
        // text needs both sources to have failed, so it appears only after this step.
        s->input()->setPlainText("lost?");
        s->sendText();
        QTRY_COMPARE(s->statusText(), QString("Không thể tải tin nhắn"));
        Q_UNUSED(path);
    }

    void sendNeedsAConnectedSocket() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        DirectChatSheet* s = a.open(b.id(), "Bình");
        w.ws().refuseHandshakes(1000);
        w.ws().dropAll();
        QTRY_VERIFY(!a.ws->isConnected());
        a.ws->resetReconnectState();
        // Empties the server's logs so that the counts of message_send below speak for this part
        // of the test alone.
        w.ws().clearLogs();
        s->input()->setPlainText("giữ lại");
        s->sendText();
        QTRY_VERIFY(a.snacks().contains("Gửi tin nhắn thất bại"));
        // A failed send keeps the text in the field for another try. The field is emptied only
        // after a send that went through, as the last part of this test shows.
        QCOMPARE(s->input()->toPlainText(), QString("giữ lại"));
        // The send went through ensureConnected before it gave up; the counter is raised in the
        // hook that World::client installs.
        QVERIFY(a.connectAttempts >= 1);
        QCOMPARE(w.sent("message_send").size(), 0);
        // Stickers fail silently.
        const int snacks = int(a.snacks().size());
        // A sticker leaves no typed text to save, and its failure adds no notice: the number of
        // notices stays what it was.
        s->sendTemplate("tpl:e_smile");
        QTest::qWait(200);
        QCOMPARE(int(a.snacks().size()), snacks);
        // Back online: sent once.
        w.ws().refuseHandshakes(0);
        // Reconnects by hand and waits until the socket is up, since reconnecting on its own is
        // not what this test is about.
        QVERIFY(a.u->connect());
        s->sendText();
        QTRY_COMPARE(w.sent("message_send").size(), 1);
        QCOMPARE(str(w.sent("message_send")[0]["data"], "message_text"), QString("giữ lại"));
        QTRY_COMPARE(s->input()->toPlainText(), QString());
        QTest::qWait(100);
        // Still a single frame after a pause. The attempt made offline was not kept in a queue to
        // follow the one sent now.
        QCOMPARE(w.sent("message_send").size(), 1);
    }

    void socialTextsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // Sheet invite, sheet field, mini chat field, request line, accept, decline, sent line, cancel, friend invite,
        // send failure.
        QTest::newRow("vi") << "vi"
                            << QStringList{"Mời chơi", "Nhập tin nhắn...", "Nhập tin nhắn...", "Yêu cầu kết bạn", "Đồng ý",
                                           "Từ chối", "Đã gửi lời mời", "Hủy", "Mời chơi", "Gửi tin nhắn thất bại"};
        QTest::newRow("en") << "en"
                            << QStringList{"Invite to play", "Type a message...", "Type a message...", "Friend request", "Accept",
                                           "Decline", "Request sent", "Cancel", "Invite to play", "Failed to send message"};
    }

    // Built in the other language, then switched: the texts follow the change.
    void socialTextsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        World w;
        // Starts in the language that is not under test, so a text that was fixed when its widget
        // was built shows up as a mismatch after the switch.
        Client& a = w.client("An", language == "vi" ? "en" : "vi");
        // These four are mere accounts without a socket, window or container. They exist to be a
        // friend, a sender and the two ends of pending requests.
        User& b = w.g.user("Bình", false);
        User& chi = w.g.user("Chi", false);
        User& dung = w.g.user("Dung", false);
        User& em = w.g.user("Em", false);
        w.social().makeFriends(a.id(), b.id);
        w.social().addRequest(dung.id, a.id());
        w.social().addRequest(a.id(), em.id);
        // The window given as parent owns the tab and deletes it, so the pointer need not be kept.
        new CombinedFriendsTab(*a.c, a.window.get());
        FriendNotice::refresh(*a.c);
        DirectChatSheet* s = a.open(b.id, "Bình");
        auto* overlay = startDirectChat(*a.c, a.window.get());
        // The message comes from Chi and not from Bình, whose chat is open: a message from the
        // open conversation's partner brings up no mini chat panel.
        w.push(a, Json{{"event", "message_received"},
                       {"data", {{"message_id", "m1"}, {"from_user_id", chi.id.toStdString()}, {"to_user_id", a.id().toStdString()},
                                 {"message_text", "chào"}, {"from_display_name", "Chi"}}}});
        QTRY_VERIFY(overlay->panel() && overlay->panel()->replyField());
        // Both the sent request and the friend row must exist before the language changes. Widgets
        // built afterwards would have the new texts anyway and prove nothing.
        QTRY_VERIFY(a.window->findChild<QPushButton*>("cancelSentRequest") && a.window->findChild<QPushButton*>("inviteButton"));
        a.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        // Reads the nine texts afresh on each poll. A tile or button that is not there gives an
        // empty string, so the comparison simply tries again instead of using a null pointer.
        auto shown = [&] {
            auto line = [&](const char* tile) {
                auto* t = a.window->findChild<QWidget*>(tile);
                return t ? t->findChild<QLabel*>("tileLine")->text() : QString();
            };
            auto button = [&](const char* name) {
                auto* p = a.window->findChild<QPushButton*>(name);
                return p ? p->text() : QString();
            };
            return QStringList{s->inviteButton()->text(),
                               s->input()->placeholderText(),
                               overlay->panel()->replyField()->placeholderText(),
                               line("receivedRequestTile"),
                               button("acceptRequest"),
                               button("declineRequest"),
                               line("sentRequestTile"),
                               button("cancelSentRequest"),
                               button("inviteButton")};
        };
        QTRY_COMPARE(shown(), texts.mid(0, 9));
        w.ws().refuseHandshakes(1000);
        w.ws().dropAll();
        QTRY_VERIFY(!a.ws->isConnected());
        a.ws->resetReconnectState();
        s->input()->setPlainText("x");
        s->sendText();
        overlay->panel()->replyField()->setText("y");
        overlay->panel()->sendReply();
        // Two equal notices are expected, one from the sheet and one from the mini chat's reply,
        // so both places follow the language when a send fails.
        QTRY_COMPARE(a.snacks().count(texts[9]), 2);
    }

    void messageContent() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        // A whole data URL around a JPEG. The second picture below is just "abc", which is no
        // image, so the sheet has to show one picture and one error text.
        const QString picture = "data:image/jpeg;base64," + QString::fromLatin1(pngOf(320, 200, false).toBase64());
        w.social().postChat(b.id(), a.id(), picture, "image");
        w.social().postChat(b.id(), a.id(), "abc", "image");
        w.social().postChat(b.id(), a.id(), "dòng một\\ndòng hai");
        w.social().postChat(b.id(), a.id(), "Xem https://a.b/c?d=1 nhé");
        DirectChatSheet* s = a.open(b.id(), "Bình");
        QTRY_COMPARE(s->shownMessages().size(), 4);
        QCOMPARE(s->findChildren<QLabel*>("chatPicture").size(), 1);
        QCOMPARE(s->findChild<QLabel*>("chatPictureError")->text(), QString("Ảnh không hợp lệ"));
        QStringList shownTexts;
        for (auto* l : s->findChildren<QLabel*>("chatText")) shownTexts << l->text();
        QVERIFY(shownTexts.contains("dòng một\ndòng hai"));
        QVERIFY(shownTexts.contains("Xem https://a.b/c?d=1 nhé"));  // from a friend: no link
        // An invalid property means that linkCount was not set on the label at all, which is
        // different from a link count of 0.
        for (auto* l : s->findChildren<QLabel*>("chatText")) QVERIFY(!l->property("linkCount").isValid());
        // The picture is decoded once while the sheet is open.
        const int decodes = s->decodedPictures();
        w.social().postChat(a.id(), b.id(), "x");
        s->assemble();
        s->assemble();
        QCOMPARE(s->decodedPictures(), decodes);
        checkRowsStacked(s);
        // A live message builds its one row; the other rows stay as they were.
        QLabel* pictureRow = s->findChild<QLabel*>("chatPicture");
        const int built = s->builtRows();
        // Sent by B over its own socket, so the message takes the real way through the server to
        // An's session instead of being pushed by the test.
        b.ws->send(Json{{"event", "message_send"},
                        {"data", {{"to_user_id", a.id().toStdString()}, {"message_text", "mới nhất"}, {"message_type", "text"}}}});
        // Five are the four of the history and this live one. The "x" stored a few lines above is
        // not among them, since the open sheet does not read the history again for it.
        QTRY_COMPARE(s->shownMessages().size(), 5);
        QCOMPARE(s->builtRows(), built + 1);
        // The same pointer means that the picture's row survived. A rebuilt list could show the
        // same content but would hold a new label and lose the decoded image.
        QCOMPARE(s->findChild<QLabel*>("chatPicture"), pictureRow);
        QCOMPARE(s->decodedPictures(), decodes);
        // The new row gets its place from the layout when the event loop runs, so its geometry is
        // checked only after a short wait.
        QTest::qWait(20);
        checkRowsStacked(s);
        // sent() counts the frames of all clients, and B's live message is in the log. Without
        // clearing it the count of 1 below would be met before the sticker goes out.
        w.ws().clearLogs();

        // The template panel: e_smile goes as text and closes the panel.
        s->toggleTemplates();
        QVERIFY(s->templatesShown());
        auto* chip = s->findChild<QPushButton*>("phrase_t_hello");
        QVERIFY(chip && chip->text().contains("👋") && chip->text().contains("Xin chào!"));
        s->findChild<QPushButton*>("sticker_e_smile")->click();
        QVERIFY(!s->templatesShown());
        QTRY_COMPARE(w.sent("message_send").size(), 1);
        // A sticker travels as an ordinary text message with the prefix "tpl:", so the message
        // type stays "text" and the receiving side must recognise the prefix.
        QCOMPARE(str(w.sent("message_send")[0]["data"], "message_text"), QString("tpl:e_smile"));
        QCOMPARE(str(w.sent("message_send")[0]["data"], "message_type"), QString("text"));

        // The system conversation: one tappable link, an image button, no toggle, no invite.
        w.social().postChat("SYSTEM_ADMIN", a.id(), "Xem https://a.b/c?d=1 nhé");
        QList<QUrl> opened;
        // The platform hooks are a value: this copies them, replaces openUrl and sets the copy
        // back. The recorder stands in for the desktop's browser, and returning true reports the
        // address as opened.
        ChatPlatform platform = a.c->read(chatPlatformProvider);
        platform.openUrl = [&opened](const QUrl& u) {
            opened << u;
            return true;
        };
        a.c->set(chatPlatformProvider, platform);
        DirectChatSheet* sys = a.open("SYSTEM_ADMIN", "Hệ thống");
        QTRY_COMPARE(sys->shownMessages().size(), 1);
        QVERIFY(!sys->inviteButton() && !sys->templateToggle() && sys->imageButton());
        auto* link = sys->findChild<QLabel*>("chatText");
        // The very text that showed no link when it came from a friend is tappable here, so the
        // sender decides and not the content.
        QCOMPARE(link->property("linkCount").toInt(), 1);
        // Orange, deepened on the light theme's pale bubble.
        QVERIFY(link->text().contains(AppColors::of(sys).isDark() ? "#FF8C00" : "#A85400"));
        QVERIFY(link->text().contains("href=\"https://a.b/c?d=1\""));
        // Emitting the signal saves finding the link's position inside the label. What is tested
        // is the way from the activation to openUrl.
        emit link->linkActivated("https://a.b/c?d=1");
        QCOMPARE(opened, QList<QUrl>{QUrl("https://a.b/c?d=1")});
    }

    void englishChipsAndPictureCap() {
        World w;
        Client& a = w.client("An", "en");
        DirectChatSheet* s = a.open("SYSTEM_ADMIN", "System");
        // A noise picture stays over the cap after compression: no frame.
        QTemporaryDir dir;
        const QString file = dir.filePath("noise.png");
        {
            // The inner block closes the file before sendImage reads it. Otherwise part of the
            // bytes could still sit in the write buffer.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 1200 x 1200 random pixels are about 4.3 MB of colour data that hardly compress, well
            // above the 768 KB that the notice names.
            f.write(pngOf(1200, 1200, true));
        }
        ChatPlatform platform = a.c->read(chatPlatformProvider);
        platform.pickImage = [file](QWidget*) { return file; };
        a.c->set(chatPlatformProvider, platform);
        s->sendImage();
        // The wait ends on either outcome, the notice or a frame at the server. If the picture
        // were sent by mistake, the next two checks would say so at once instead of after ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(a.snacks().contains("The picture is too large to send (768 KB at most).") || !w.sent("message_send").isEmpty(), 10000);
        QVERIFY(a.snacks().contains("The picture is too large to send (768 KB at most)."));
        QCOMPARE(w.sent("message_send").size(), 0);
        // A small one goes as "image".
        {
            QFile f(file);
            // The same path is written again, because the pickImage hook keeps returning it. The
            // small picture replaces the noise, and nothing of the longer file may remain behind
            // it.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(pngOf(300, 200, false));
        }
        s->sendImage();
        QTRY_COMPARE_WITH_TIMEOUT(w.sent("message_send").size(), 1, 10000);
        QCOMPARE(str(w.sent("message_send")[0]["data"], "message_type"), QString("image"));
        s->close();
        Client& b = w.client("Bob", "en");
        DirectChatSheet* t = a.open(b.id(), "Bob");
        t->toggleTemplates();
        auto* chip = t->findChild<QPushButton*>("phrase_t_hello");
        QVERIFY(chip->text().contains("👋") && chip->text().contains("Hello!"));
    }

    void framesOverTwoMebibytesCloseTheSocket() {
        World w;
        Client& a = w.client("An");
        QSignalSpy closed(&w.ws(), &devserver::WsModule::clientDisconnected);
        a.ws->send(Json{{"event", "message_send"},
                        {"data", {{"to_user_id", "x"}, {"message_text", std::string(2 * 1024 * 1024 + 10, 'a')}}}});
        QTRY_COMPARE(closed.size(), 1);
        // The oversized frame is not in the server's log: the connection closes without the
        // message being taken in.
        QCOMPARE(w.sent("message_send").size(), 0);
    }

    void sharedGameCard_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("reply");  // empty: the real status route
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("english");  // status, button, title
        QTest::addColumn<QString>("emoji");
        const QStringList endedChess{"ENDED", "Watch Replay", "Xiangqi"};
        // Without a room id there is nothing to ask, so the card is ended from the start and no
        // request goes out.
        QTest::newRow("no room") << R"({"player_white":"A","player_black":"B"})" << "" << "ĐÃ KẾT THÚC" << "Xem lại" << "Cờ tướng" << 0
                                 << endedChess << "♚";
        QTest::newRow("live") << R"({"room_id":"r1","game_type":3})" << R"({"data":{"isActive":true}})" << "ĐANG DIỄN RA"
                              << "Xem trận đấu" << "Cờ úp" << 1 << QStringList{"LIVE", "Watch Game", "Upturned Xiangqi"} << "🎭";
        // isActive arrives as the text "true" and not as a boolean, and that does not count as
        // live.
        QTest::newRow("text true") << R"({"room_id":"r1"})" << R"({"data":{"isActive":"true"}})" << "ĐÃ KẾT THÚC" << "Xem lại"
                                   << "Cờ tướng" << 1 << endedChess << "♚";
        // The game type is the text "3". The number 3 names the upturned game in the row "live",
        // but the text does not, so the title falls back to the plain one. The reply has no
        // isActive, which reads as ended.
        QTest::newRow("text type") << R"({"room_id":"r1","game_type":"3"})" << R"({"data":{}})" << "ĐÃ KẾT THÚC" << "Xem lại"
                                   << "Cờ tướng" << 1 << endedChess << "♚";
    }
    void sharedGameCard() {
        QFETCH(QString, payload);
        QFETCH(QString, reply);
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(int, requests);
        QFETCH(QStringList, english);
        QFETCH(QString, emoji);
        World w;
        Client& a = w.client("An");
        // The row without a scripted reply is also the one without a room, so the server's own
        // route is not asked in that case either.
        if (!reply.isEmpty())
            w.g.server.script("/api/game/r1/status", Fault::withStatus(200, Json::parse(reply.toStdString())));
        SharedGameCard card(*a.c, payload, [] {});
        // While the status is asked the chip turns a ring; then it shows a dot.
        if (card.status() == SharedGameCard::Status::unknown)
            QVERIFY(!card.findChild<QWidget*>("sharedGameStatusRing")->isHidden());
        QTRY_VERIFY(card.status() != SharedGameCard::Status::unknown);
        if (auto* ring = card.findChild<QWidget*>("sharedGameStatusRing")) QVERIFY(ring->isHidden());
        QCOMPARE(card.statusText(), status);
        QCOMPARE(card.buttonText(), button);
        QCOMPARE(card.titleText(), title);
        QCOMPARE(card.emoji(), emoji);
        // The card already exists when the language changes. Its three texts must come out in
        // English without a new card being built.
        a.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QCOMPARE((QStringList{card.statusText(), card.buttonText(), card.titleText()}), english);
        int asked = 0;
        // Counts the requests under the game route, so the test also shows that the status is
        // asked once per card and not repeated when the language changes.
        for (const auto& r : w.g.server.requests()) asked += r.path.startsWith("/api/game/") ? 1 : 0;
        QCOMPARE(asked, requests);
    }

    void sharedGameOpensTheWatchedGameAndKeepsTheRoomInOneSegment() {
        World w;
        Client& a = w.client("An", "en");
        Client& b = w.client("Bình", "en");
        // Another client's room id cannot leave its path segment.
        SharedGameCard hostile(*a.c, R"({"room_id":"../friends/x/block"})", [] {});
        QTRY_VERIFY(hostile.status() != SharedGameCard::Status::unknown);
        // The server knows no such room, so the question brings no live game and the card settles
        // as ended.
        QCOMPARE(hostile.statusText(), QString("ENDED"));
        QCOMPARE(hostile.buttonText(), QString("Watch Replay"));
        bool seen = false;
        for (const auto& r : w.g.server.requests())
            if (r.rawPath.startsWith("/api/game/")) {
                // rawPath is the path as it was sent. The slashes inside the id must arrive as
                // %2F; in a decoded path they would look the same as real separators.
                QCOMPARE(r.rawPath, QString("/api/game/..%2Ffriends%2Fx%2Fblock/status"));
                seen = true;
            }
        QVERIFY(seen);
        // Had the id been put into the path unescaped, "../friends/x/block" could have led out of
        // the game route to this one, and merely showing a card would have blocked someone.
        QVERIFY(w.g.server.requestsTo("/api/friends/x/block").isEmpty());
        // A live room of the server, shared over the socket, opens "/spectator/<room>" with the game id.
        const QString room = w.g.server.rooms().seat(a.id(), b.id());
        // The game id differs from the room id, so the checks below can tell that the room goes
        // into the location and the game id into the extra data.
        a.ws->send(Json{{"event", "game:share:friend"}, {"room_id", room.toStdString()}, {"game_id", "g-77"},
                        {"friend_user_id", b.id().toStdString()}, {"game_type", 2}, {"player_white", "An"}, {"player_black", "Bình"}});
        DirectChatSheet* s = nullptr;
        // B gets the card from the history, so the share has to be stored before B's sheet opens;
        // otherwise the history could be read too early.
        QTRY_COMPARE(w.social().chatOf(conversationKey(a.id(), b.id())).size(), 1);
        s = b.open(a.id(), "An");
        QTRY_VERIFY(s->findChild<SharedGameCard*>());
        auto* card = s->findChild<SharedGameCard*>();
        QTRY_COMPARE(card->status(), SharedGameCard::Status::live);
        card->button()->click();
        QTRY_COMPARE(b.router->currentLocation(), QString("/spectator/") + room);
        QCOMPARE(b.router->currentState()->extra.toMap().value("gameId").toString(), QString("g-77"));
        // Opening the game closed the sheet, as the conversation is no longer marked active.
        QVERIFY(!b.c->read(activeConversationKeyProvider));
    }

    void miniChatRules() {
        World w;
        Client& a = w.client("An", "en");
        Client& b = w.client("Bình", "en");
        Client& c3 = w.client("Chi", "en");
        auto* overlay = startDirectChat(*a.c, a.window.get());
        // The panel slides in on the ease-out curve, cubic-bezier(0, 0, 0.58, 1).
        auto* slide = overlay->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(slide);
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        // The curve is read off the animation object, so it can be checked even though init() set
        // the slide time to zero.
        for (const qreal t : {0.2, 0.5, 0.8}) QCOMPARE(slide->easingCurve().valueForProgress(t), easeOut.valueForProgress(t));
        const int before = a.home().unreadMessagesCount;
        // The id is "x" plus the text, so frames with different texts are different messages.
        // Sending the same text twice would be a repeat of one id.
        auto frame = [](const QString& from, const QString& to, const QString& text) {
            return Json{{"event", "message_received"},
                        {"data", {{"message_id", QString("x" + text).toStdString()}, {"from_user_id", from.toStdString()},
                                  {"to_user_id", to.toStdString()}, {"message_text", text.toStdString()},
                                  {"from_display_name", "Chi"}}}};
        };
        // One's own echo changes nothing; nor does the open conversation's partner.
        w.push(a, frame(a.id(), b.id(), "echo"));
        // Setting the key by hand stands for an open sheet with Bình, without building one. The
        // next frame comes from him and must change nothing.
        a.c->set(activeConversationKeyProvider, std::optional<QString>(conversationKey(a.id(), b.id())));
        w.push(a, frame(b.id(), a.id(), "open"));
        // The data would be good for a panel, from Chi and addressed to An, so it is the success
        // flag of false that makes the frame count for nothing.
        w.push(a, Json{{"event", "message_received"}, {"success", false}, {"data", frame(c3.id(), a.id(), "no")["data"]}});
        QTest::qWait(150);
        QVERIFY(!a.c->read(miniChatMessageProvider));
        QCOMPARE(a.home().unreadMessagesCount, before);
        // Three from others: the third shown, the counter three higher.
        for (const char* t : {"one", "two", "three"}) w.push(a, frame(c3.id(), a.id(), t));
        // Chi is not the partner of the active conversation, so these messages count although a
        // chat is marked open.
        QTRY_COMPARE(a.home().unreadMessagesCount, before + 3);
        QCOMPARE(a.c->read(miniChatMessageProvider)->message_text, QString("three"));
        QTRY_VERIFY(overlay->panel() && overlay->panel()->message().message_text == "three");
        // A reply being typed, and its cursor, survive the partner's next message.
        QTest::keyClicks(overlay->panel()->replyField(), "see you");
        QTest::keyClick(overlay->panel()->replyField(), Qt::Key_Left);
        w.push(a, frame(c3.id(), a.id(), "four"));
        QTRY_VERIFY(overlay->panel() && overlay->panel()->message().message_text == "four");
        QCOMPARE(overlay->panel()->replyField()->text(), QString("see you"));
        // "see you" has 7 characters and the cursor stood behind the last one; one step left makes
        // 6. A field rebuilt or filled again for the new message would not keep that place.
        QCOMPARE(overlay->panel()->replyField()->cursorPosition(), 6);
        overlay->panel()->replyField()->clear();
        MiniChatPanel* panel = overlay->panel();
        QVERIFY(panel->replyField() && panel->header()->profileButton());
        // The header's bottom line in its own colour, not the fill's.
        const QImage band = panel->header()->grab().toImage();
        const bool dark = AppColors::of(panel->header()).isDark();
        // A sheet's header band over its body, its line the sheet's edge at half strength.
        const Brightness inForce = dark ? Brightness::dark : Brightness::light;
        // Works out the expected colour by painting the same layers on a single pixel: the sheet's
        // fill, the header band over it and, if asked, the edge at half strength. The tokens may
        // be translucent, so comparing with one token alone would not do.
        const auto laid = [inForce](bool line) {
            QImage one(1, 1, QImage::Format_RGB32);
            QPainter painter(&one);
            painter.fillRect(one.rect(), themeToken(inForce, kAppVisualStyle, ThemeToken::sheetFill));
            painter.fillRect(one.rect(), themeToken(inForce, kAppVisualStyle, ThemeToken::sheetHeader));
            if (line) painter.fillRect(one.rect(), withOpacity(themeToken(inForce, kAppVisualStyle, ThemeToken::sheetEdge), 0.5));
            // The painter has to be finished before the image is read and goes out of scope.
            painter.end();
            return one.pixel(0, 0);
        };
        // Allows a difference of 2 in the worst channel, enough for rounding when translucent
        // layers are blended in another order or format.
        const auto alike = [](QRgb x, QRgb y) {
            return std::max({std::abs(qRed(x) - qRed(y)), std::abs(qGreen(x) - qGreen(y)), std::abs(qBlue(x) - qBlue(y))}) <= 2;
        };
        // The last pixel row carries the line, and three rows further up the plain band must show
        // again. Together they show that the line is there and that it is thin.
        QVERIFY(alike(band.pixel(band.width() / 2, band.height() - 1), laid(true)));
        QVERIFY(alike(band.pixel(band.width() / 2, band.height() - 4), laid(false)));
        // The band covers the panel's rim, so it draws the rim itself: on a ground of its own colour the
        // header would have no top edge.
        for (const QPoint at : {QPoint(band.width() / 2, 0), QPoint(0, band.height() / 2), QPoint(band.width() - 1, band.height() / 2)})
            QVERIFY2(alike(band.pixel(at), laid(true)),
                     qPrintable(QString("%1 at %2,%3, the rim is %4").arg(QColor(band.pixel(at)).name()).arg(at.x()).arg(at.y())
                                    .arg(QColor(laid(true)).name())));
        // The quick profile's name replaces the message's.
        QTRY_COMPARE(panel->header()->nameLabel()->toolTip(), QString("Chi"));
        // Drags: 79 springs back, 81 closes.
        panel->dragBy(79);
        panel->endDrag(0);
        // Springing back means an offset of zero with the message still set. The panel was not
        // closed and brought up again.
        QCOMPARE(panel->dragOffset(), 0.0);
        QVERIFY(a.c->read(miniChatMessageProvider));
        // The net way is 40 - 30 + 41 = 51, less than the 79 that sprang back above, yet the panel
        // closes. The step back is not taken off: the forward steps 40 + 41 = 81 are enough.
        panel->dragBy(40);
        panel->dragBy(-30);
        panel->dragBy(41);
        panel->endDrag(0);
        QVERIFY(!a.c->read(miniChatMessageProvider));
        // The message is cleared at once, but the panel leaves a little later, so this one is
        // polled.
        QTRY_VERIFY(!overlay->panel());

        // An announcement without a title.
        w.push(a, Json{{"event", "notification"}, {"data", {{"type", "system_announcement"}, {"message", "Bảo trì lúc 22h"}}}});
        QTRY_VERIFY(overlay->panel());
        MiniChatPanel* sys = overlay->panel();
        // Without a title the sender's name falls back to a text in the current language. The
        // repeat in Vietnamese at the end of the test shows that it is looked up when the
        // announcement arrives.
        QCOMPARE(sys->message().from_display_name, QString("System Announcement"));
        QVERIFY(!sys->replyField());
        QVERIFY(!sys->header()->profileButton());
        QCOMPARE(qobject_cast<QLabel*>(sys->header()->systemMark())->text(), QString("QD-H"));
        // "one" to "four" make the 4. The announcement brings up a panel but does not raise the
        // count of unread messages.
        QCOMPARE(a.home().unreadMessagesCount, before + 4);
        for (auto& cl : w.clients) cl->c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        w.g.server.social().announce(QString(), "Xin chào");
        QTRY_COMPARE(overlay->panel()->message().from_display_name, QString("Thông Báo Hệ Thống"));
    }

    // The system's mark is a filled face of the theme (its primary, with the ink that reads on it),
    // not a colour of the toolkit's base table beside the sheet's wood or parchment.
    void theSystemMarkIsAFaceOfTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theSystemMarkIsAFaceOfTheTheme() {
        QFETCH(bool, dark);
        World w;
        Client& a = w.client("An", "en", dark);
        auto* overlay = startDirectChat(*a.c, a.window.get());
        w.social().announce(QString(), "Bảo trì lúc 22h");
        QTRY_VERIFY(overlay->panel() && overlay->panel()->isSystem());
        QWidget* mark = overlay->panel()->header()->systemMark();
        // The mark needs its final size before it is grabbed; a picture without pixels would leave
        // the count below empty.
        QTRY_VERIFY(mark->isVisible() && mark->width() > 0);
        const QImage shot = mark->grab().toImage();
        // Counts how often each colour occurs. The most frequent one is taken as the face, since
        // the letters and their softened edges cover fewer pixels.
        QHash<QRgb, int> count;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) ++count[shot.pixel(x, y)];
        QRgb face = 0;
        // face starts at 0, for which value() gives a count of 0, so the first colour met takes
        // over. value() is used rather than the index operator because that could insert into the
        // hash while it is being walked.
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.value() > count.value(face)) face = it.key();
        const AppColors colors = AppColors::of(mark);
        const QColor primary = appPrimaryColor(colors);
        const int off = std::max({std::abs(qRed(face) - primary.red()), std::abs(qGreen(face) - primary.green()),
                                  std::abs(qBlue(face) - primary.blue())});
        // A difference of up to 4 per channel still counts as the primary colour.
        QVERIFY2(off <= 4, qPrintable(QString("face %1, the primary %2").arg(QColor(face).name(), primary.name())));
        const QColor ink = mark->palette().color(QPalette::WindowText);
        // 4.5 is the contrast that WCAG asks for normal text. The ink comes from the widget's
        // palette, since pixels at the edge of a letter are mixed colours.
        QVERIFY2(contrastRatio(ink, QColor(face)) >= 4.5,
                 qPrintable(QString("ink %1 on %2").arg(ink.name(), QColor(face).name())));
    }

    void countersFollowTheServer() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        (void)startDirectChat(*a.c, a.window.get());
        (void)startDirectChat(*b.c, b.window.get());
        // The third counter is the one for unread messages and starts at 2. A start other than 0
        // makes it visible if something resets it.
        a.c->notifier(homeControllerProvider).updateCounters(std::nullopt, std::nullopt, 2, std::nullopt);
        // Three own messages sent on the home leave the badge alone.
        a.router->go("/");
        QTRY_COMPARE(a.router->currentLocation(), QString("/"));
        for (const char* t : {"1", "2", "3"})
            a.c->notifier(chatSessionProvider(conversationKey(a.id(), b.id()))).send(b.id(), t, "text");
        // Waits until the server has confirmed all three. Only then does an unchanged badge mean
        // that own messages do not count, and not that they have yet to arrive.
        QTRY_COMPARE(a.c->read(messageAckControllerProvider)->acknowledged(), 3);
        QCOMPARE(a.home().unreadMessagesCount, 2);
        // A summary sets the counter, one without a total sets 0; the conversation list reloads.
        QTRY_COMPARE(b.home().unreadMessagesCount, 3);  // the mini chat counted them
        // Remembers the number of requests so far, because the list was loaded before. What counts
        // is that a new request follows the summary.
        const int before = int(w.g.server.requestsTo("/api/chat/conversations").size());
        // Reading up to index 2 of three messages leaves one unread. The number comes back from
        // the server in its summary.
        b.c->notifier(chatSessionProvider(conversationKey(a.id(), b.id()))).sendReadUpTo(conversationKey(a.id(), b.id()), 2);
        QTRY_COMPARE(b.home().unreadMessagesCount, 1);
        QTRY_VERIFY(w.g.server.requestsTo("/api/chat/conversations").size() > before);
        // The next summary comes without a total. markRead with an empty list changes no message
        // and serves here to make the server send that summary.
        w.social().summaryWithoutTotalNext();
        b.c->notifier(chatSessionProvider(conversationKey(a.id(), b.id()))).markRead(conversationKey(a.id(), b.id()), {});
        QTRY_COMPARE(b.home().unreadMessagesCount, 0);
        QCOMPARE(b.c->read(unreadSummaryProvider)["total_unread"].get<int>(), 0);
        // An acknowledgement twice or mistyped messages change nothing for the others.
        w.social().ackTwiceNext();
        w.social().mistypeNextMessage();
        a.c->notifier(chatSessionProvider(conversationKey(a.id(), b.id()))).send(b.id(), "4", "text");
        // Three from before plus two for the fourth message, whose acknowledgement comes twice.
        // The controller counts acknowledgements, not messages.
        QTRY_COMPARE(a.c->read(messageAckControllerProvider)->acknowledged(), 5);
        // Four messages in the cache although there were five acknowledgements: the repeated one
        // finds its id already present.
        QCOMPARE(a.c->read(friendRepositoryProvider)->messageCache().size(), 4);
    }

    void reportDialog() {
        World w;
        Client& a = w.client("An", "en");
        // The three empty values are optional; the last two are the game and room ids, which the
        // case near the end of this test fills in.
        ReportPlayerArgs args{"u-9", "Kẻ Xấu", std::nullopt, std::nullopt, std::nullopt};
        a.c->read(reportPlayerDialogProvider)->open(a.window.get(), args);
        auto* dialog = a.window->findChild<ReportPlayerDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->selected(), ReportType::spam);
        dialog->details()->setPlainText("   ");
        dialog->submitReport();
        QTRY_COMPARE(w.social().reports().size(), 1);
        // Comparing the whole body shows what is left out as well: details of spaces only give no
        // reason field, and absent ids do not appear as null.
        QCOMPARE(QString::fromStdString(w.social().reports()[0].dump()),
                 QString(R"({"reported_user_id":"u-9","report_type":"spam"})"));
        QTRY_VERIFY(a.snacks().contains("Report submitted successfully! Thank you."));
        // Looks up the lifetime of this one notice, as others may stand in the list beside it.
        for (const auto& n : a.c->read(noticeListProvider)->notices())
            if (n.messageKey == "Report submitted successfully! Thank you.") QCOMPARE(n.lifeMs, 3000);
        QTRY_VERIFY(!a.window->findChild<ReportPlayerDialog*>());

        // Cheating without a game is refused here; a 204 keeps the dialog.
        ReportPlayerDialog* again = showReportPlayerDialog(*a.c, a.window.get(), args);
        again->select(ReportType::cheatGame);
        again->submitReport();
        QVERIFY(a.snacks().contains("Unexpected error"));
        // Still one report, so the refusal happened in the dialog: cheating needs a game to refer
        // to, and args has none.
        QCOMPARE(w.social().reports().size(), 1);
        again->select(ReportType::other);
        again->details()->setPlainText("  spams the lobby  ");
        w.g.server.script("/api/reports", Fault::withStatus(204, Json()));
        again->submitReport();
        QTRY_VERIFY(a.snacks().contains("Failed to report: Unexpected error"));
        QVERIFY(a.window->findChild<ReportPlayerDialog*>() == again);
        // The dialog must be ready for another try after a failure. A flag left standing would
        // block the second submitReport below.
        QVERIFY(!again->isSubmitting());
        // The server notes the report even though its reply was scripted, so it stands at index 1.
        // The reason arrives without the spaces around it.
        QCOMPARE(str(w.social().reports()[1], "reason"), QString("spams the lobby"));
        again->submitReport();
        // Three reports: the first, the one answered with 204 and its repetition. The script
        // applied to one request, so this time the real route answers and the dialog closes.
        QTRY_COMPARE(w.social().reports().size(), 3);
        QTRY_VERIFY(!a.window->findChild<ReportPlayerDialog*>() || a.window->findChildren<ReportPlayerDialog*>().size() == 0);
        // From the game: the room id as both ids, and cheating accepted.
        ReportPlayerDialog* fromGame =
            showReportPlayerDialog(*a.c, a.window.get(), ReportPlayerArgs{"u-9", "Kẻ Xấu", std::nullopt, "room-1", "room-1"});
        fromGame->select(ReportType::cheatGame);
        fromGame->submitReport();
        QTRY_COMPARE(w.social().reports().size(), 4);
        QCOMPARE(str(w.social().reports()[3], "game_id"), QString("room-1"));
        QCOMPARE(str(w.social().reports()[3], "room_id"), QString("room-1"));
        QCOMPARE(str(w.social().reports()[3], "report_type"), QString("cheat_game"));
        // The failure in Vietnamese.
        Client& v = w.client("Vân");
        ReportPlayerDialog* vi = showReportPlayerDialog(*v.c, v.window.get(), args);
        // The same 204 as before, in a client with the Vietnamese table. Both parts of the message
        // have to be translated, the lead and the reason.
        w.g.server.script("/api/reports", Fault::withStatus(204, Json()));
        vi->submitReport();
        QTRY_VERIFY(v.snacks().contains("Lỗi khi báo cáo: Lỗi không xác định"));
        QVERIFY(v.window->findChild<ReportPlayerDialog*>() == vi);
    }

    void groupPages() {
        // The error texts are compared in Vietnamese: the default scope carries that table.
        ProviderContainer texts;
        texts.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&texts);
        // Clears the default container on the way out, including when a check macro returns early.
        // It is declared after texts and so runs before texts is destroyed, leaving no moment with
        // a default that points to a dead container.
        struct Reset {
            ~Reset() { setDefaultContainer(nullptr); }
        } reset;
        GroupWorld g;
        // No socket is needed: paging goes over REST, and the notifiers below are given a null
        // pointer in place of one.
        User& u = g.user("Tú", false);
        const QString gid = g.privateGroup("Nhóm", {&u});
        const QString path = "/api/groups/" + gid + "/messages";
        // Builds one page of a single message. A null cursor leaves next_cursor out of the reply
        // altogether and gives the message another id, so the second page is not a repeat of the
        // first.
        auto page = [](const char* cursor, bool more) {
            Json data{{"messages", Json::array({{{"message_id", cursor ? "m-c" : "m-z"},
                                                 {"group_id", "g"}, {"user_id", "u"}, {"text", "hi"},
                                                 {"created_at", "2026-01-01T00:00:00Z"}}})},
                      {"has_more", more}};
            if (cursor) data["next_cursor"] = cursor;
            return Json{{"success", true}, {"data", data}};
        };
        g.server.script(path, Fault::withStatus(200, page("c1", true)));
        GroupChatNotifier chat(gid, u.repo, nullptr);
        chat.start();
        QTRY_VERIFY(!chat.state().isLoading);
        QCOMPARE(chat.state().nextCursor, std::optional<QString>("c1"));
        QVERIFY(chat.state().hasMore);
        g.server.script(path, Fault::withStatus(200, page(nullptr, false)));
        chat.loadMessages(true);
        QTRY_VERIFY(!chat.state().isLoading);
        // The second request has to carry the cursor that the first page supplied; that is what
        // makes it the next page and not the first one again.
        QCOMPARE(g.server.requestsTo(path).last().query.queryItemValue("cursor"), QString("c1"));
        QVERIFY(!chat.state().hasMore);
        // The last page has no cursor, and the old one stays in the state. hasMore is therefore
        // what tells that the end is reached; the presence of a cursor does not.
        QCOMPARE(chat.state().nextCursor, std::optional<QString>("c1"));
        const int asked = int(g.server.requestsTo(path).size());
        // With hasMore false this call must not ask the server, which the unchanged number of
        // requests confirms after a short wait.
        chat.loadMessages(true);
        QTest::qWait(50);
        QCOMPARE(int(g.server.requestsTo(path).size()), asked);
        // A receive time-out.
        GroupChatNotifier slow(gid, u.repo, nullptr);
        // The reply is held back for 5000 ms, longer than the 3000 ms receive time-out set in
        // GroupWorld::user, so the client gives up first. The wait of 8000 ms leaves room for
        // that.
        g.server.script(path, Fault::delayed(5000));
        slow.start();
        QTRY_VERIFY_WITH_TIMEOUT(slow.state().error.has_value(), 8000);
        QCOMPARE(*slow.state().error, QString("Kết nối mạng quá chậm. Vui lòng kiểm tra lại."));
    }

    void twoPlayersEndToEnd() {
        World w;
        Client& a = w.client("An");
        Client& b = w.client("Bình");
        w.social().makeFriends(a.id(), b.id());
        (void)startDirectChat(*a.c, a.window.get());
        auto* overlayB = startDirectChat(*b.c, b.window.get());
        // A opens B from the Friends tab and sends text, a sticker and a game.
        auto* tab = new CombinedFriendsTab(*a.c, a.window.get());
        tab->openChat(b.id(), "Bình", QString());
        QTRY_VERIFY(a.window->findChild<DirectChatSheet*>());
        DirectChatSheet* sa = a.window->findChild<DirectChatSheet*>();
        // Opened through the tab and not through Client::open, so the wait for the history has to
        // be done here.
        QTRY_VERIFY(!a.c->read(chatHistoryProvider(conversationKey(a.id(), b.id()))).isLoading());
        sa->input()->setPlainText("Chào Bình");
        sa->sendText();
        QTRY_VERIFY(overlayB->panel());
        QTRY_COMPARE(overlayB->panel()->header()->nameLabel()->toolTip(), QString("An"));
        sa->sendTemplate("tpl:t_hello");
        const QString room = w.g.server.rooms().seat(a.id(), b.id());
        a.ws->send(Json{{"event", "game:share:friend"}, {"room_id", room.toStdString()}, {"game_id", room.toStdString()},
                        {"friend_user_id", b.id().toStdString()}, {"game_type", 2}, {"player_white", "An"}, {"player_black", "Bình"}});
        // The text, the sticker and the shared game. The share has an event of its own but still
        // ends up as a message in the chat.
        QTRY_COMPARE(sa->shownMessages().size(), 3);
        QTRY_COMPARE(overlayB->panel()->message().message_type, QString("game_invite"));
        // B's sheet is closed, so the mini chat counts all three.
        QTRY_COMPARE(b.home().unreadMessagesCount, 3);
        // B's reply that cannot go keeps the panel and its text.
        w.ws().refuseHandshakes(1000);
        // Drops the sockets of B alone. A stays connected and can receive the reply once B is
        // back.
        w.ws().dropUser(b.id());
        QTRY_VERIFY(!b.ws->isConnected());
        b.ws->resetReconnectState();
        overlayB->panel()->replyField()->setText("Ok!");
        overlayB->panel()->sendReply();
        QTRY_VERIFY(b.snacks().contains("Gửi tin nhắn thất bại"));
        QVERIFY(overlayB->panel());
        QCOMPARE(overlayB->panel()->replyField()->text(), QString("Ok!"));
        // Back online the reply goes and the panel closes, so it covers no later notice.
        w.ws().refuseHandshakes(0);
        QVERIFY(b.u->connect());
        overlayB->panel()->sendReply();
        QTRY_COMPARE(sa->shownMessages().size(), 4);
        // A reply that went out closes the panel, while the failed one above kept it open together
        // with its text.
        QTRY_VERIFY(!overlayB->panel());
        QVERIFY(!b.c->read(miniChatMessageProvider));
        // A's next message brings a panel; B opens the full chat from it: history and live merged.
        sa->input()->setPlainText("Vào đi");
        sa->sendText();
        QTRY_VERIFY(overlayB->panel());
        overlayB->panel()->openFullChat();
        QTRY_VERIFY(b.window->findChild<DirectChatSheet*>());
        DirectChatSheet* sb = b.window->findChild<DirectChatSheet*>();
        // The text, the sticker, the game, B's reply and "Vào đi". Some reached B live and are in
        // the history as well, so a total of five also shows that none appears twice.
        QTRY_COMPARE(sb->shownMessages().size(), 5);
        QCOMPARE(texts(sb).first(), QString("Chào Bình"));
        // Opening the full chat reports the messages as read, and the counter follows the server's
        // answer down to zero.
        QTRY_COMPARE(b.home().unreadMessagesCount, 0);
        auto* card = sb->findChild<SharedGameCard*>();
        QVERIFY(card);
        // The room was really seated on the server, so the status route reports it as live without
        // a scripted reply.
        QTRY_COMPARE(card->status(), SharedGameCard::Status::live);
        card->button()->click();
        QTRY_COMPARE(b.router->currentLocation(), QString("/spectator/") + room);
    }

    void screenshots() {
        // Runs through 3 styles, 2 brightnesses and 2 languages, which makes 12 combinations, so
        // it is left out of an ordinary run.
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const AppVisualStyle style : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
            for (const bool dark : {false, true})
                for (const QString lang : {"vi", "en"}) {
                    if (testsupport::layoutCheckSkips({visualStyleStorageKey(style), dark ? "dark" : "light", lang})) continue;
                    // A new server and new clients for each combination, so messages, unread
                    // counts and the mini chat start out empty and the pictures stay comparable.
                    World w;
                    Client& a = w.client("An", lang, dark);
                    Client& b = w.client("Bình Nguyễn", lang, dark);
                    a.c->set(visualStyleProvider, style);
                    const QString tag = QStringLiteral("%1_%2_%3").arg(visualStyleStorageKey(style), dark ? "dark" : "light", lang);
                    const QString key = conversationKey(a.id(), b.id());
                    w.social().postChat(b.id(), a.id(), "Chào bạn, làm một ván không?");
                    w.social().postChat(a.id(), b.id(), "Ok, đợi mình chút nhé\\nmình đang ăn cơm");
                    w.social().postChat(b.id(), a.id(), "tpl:t_good");
                    w.social().postChat(a.id(), b.id(), "tpl:e_smile");
                    // The room "none" was not seated on the server, so this card shows a finished
                    // game. The second card below has a real room, and one picture then holds both
                    // states.
                    w.social().postChat(a.id(), b.id(),
                                        R"({"room_id":"none","game_id":"g1","player_white":"An","player_black":"Bình Nguyễn","game_type":2,"shared_by":"An"})",
                                        "game_invite");
                    const QString room = w.g.server.rooms().seat(a.id(), b.id());
                    w.social().postChat(b.id(), a.id(),
                                        QStringLiteral(R"({"room_id":"%1","player_white":"Bình Nguyễn","player_black":"Cao thủ Hà Nội","game_type":3,"shared_by":"Bình Nguyễn"})")
                                            .arg(room),
                                        "game_invite");
                    // Tall enough that one grab holds every kind of message.
                    a.window->resize(900, 1280);
                    DirectChatSheet* s = a.open(b.id(), "Bình Nguyễn");
                    QTRY_COMPARE(s->shownMessages().size(), 6);
                    QVERIFY(testsupport::saveScreenIfAsked(a.window, shot(a.window.get()), "direct_chat_" + tag + ".png"));
                    s->toggleTemplates();
                    QVERIFY(s->templatesShown());
                    QVERIFY(testsupport::saveScreenIfAsked(a.window, shot(a.window.get()), "direct_chat_templates_" + tag + ".png"));
                    s->close();
                    // The sheet has to be gone before the window is resized and the next one
                    // opens, or the following picture could still show it.
                    QTRY_VERIFY(still(a.window.get()));
                    w.social().postChat("SYSTEM_ADMIN", a.id(), "Chào mừng bạn! Xem luật mới tại https://pelvaro.example/rules?v=2 nhé.");
                    w.social().postChat("SYSTEM_ADMIN", a.id(),
                                        "data:image/jpeg;base64," + QString::fromLatin1(pngOf(480, 300, false).toBase64()), "image");
                    a.window->resize(900, 760);
                    DirectChatSheet* sys = a.open("SYSTEM_ADMIN", lang == "vi" ? "Hệ thống" : "System");
                    QTRY_COMPARE(sys->shownMessages().size(), 2);
                    QVERIFY(testsupport::saveScreenIfAsked(a.window, shot(a.window.get()), "direct_chat_system_" + tag + ".png"));
                    sys->close();
                    QTRY_VERIFY(still(a.window.get()));
                    auto* overlay = startDirectChat(*a.c, a.window.get());
                    // Goes over B's socket because the mini chat reacts to messages that arrive
                    // live; one merely stored on the server would bring up no panel.
                    b.ws->send(Json{{"event", "message_send"},
                                    {"data", {{"to_user_id", a.id().toStdString()}, {"message_text", "Bạn ơi, vào phòng mình chơi tiếp nhé! Mình đợi."},
                                              {"message_type", "text"}}}});
                    QTRY_VERIFY(overlay->panel());
                    QVERIFY(testsupport::saveScreenIfAsked(a.window, shot(a.window.get()), "mini_chat_person_" + tag + ".png"));
                    w.social().announce(QString(), lang == "vi" ? "Máy chủ sẽ bảo trì lúc 22:00 tối nay, khoảng 15 phút."
                                                                : "The server will be down for maintenance at 22:00 tonight, about 15 minutes.");
                    QTRY_VERIFY(overlay->panel() && overlay->panel()->isSystem());
                    QVERIFY(testsupport::saveScreenIfAsked(a.window, shot(a.window.get()), "mini_chat_system_" + tag + ".png"));
                    // Takes the mini chat away so that it does not lie over the report dialog in
                    // the next picture.
                    a.c->set(miniChatMessageProvider, std::optional<ChatMessage>());
                    showReportPlayerDialog(*a.c, a.window.get(), ReportPlayerArgs{b.id(), "Bình Nguyễn", std::nullopt, std::nullopt, std::nullopt});
                    QTRY_VERIFY(a.window->findChild<ModalLayer*>());
                    QVERIFY(testsupport::saveScreenIfAsked(a.window, shot(a.window.get()), "report_dialog_" + tag + ".png"));
                    Q_UNUSED(key);
                }
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The .moc file
// has to be included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(DirectChatTest)
#include "test_direct_chat.moc"
