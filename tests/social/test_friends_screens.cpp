// The Friends tab, the add-friend dialog, the invite dialog and its waiting panel, against the development server.
#include "group_fixture.h"
#include "account/current_user.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/social_module.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shell/home_state.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "social/friends/conversations.h"
#include "social/friends/friend_holders.h"
#include "social/friends/friends_ui.h"
#include "social/friends/social_event_router.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"
#include "shared/widgets/one_line_label.h"
#include "social/community/community_screen.h"
#include "shell/shell_state.h"
#include "core/structured_logger.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRawFont>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace grouptest;

namespace {

// Pending events run first, so layouts and repaints that are still queued land in the picture. The
// image is in device pixels: on a scaled display it is larger than the widget, which is why
// inviteHeadingSignReadsOnTheDialog multiplies its points by a ratio before it reads a colour.
QImage frame(QWidget* window) {
    QApplication::processEvents();
    return window->grab().toImage();
}

// One signed-in player with a development server, a container and a window. The order of the
// members matters: dir comes before store, which takes its path from it, and members are destroyed
// in reverse, so the folder goes last. A test makes a Screen, fills the server through social(),
// then opens a tab or a dialog; data put on the server after that needs a refresh or reload in the
// tests below.
struct Screen {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    GroupWorld w;
    User* me = nullptr;
    std::shared_ptr<WsRepo> ws;
    std::shared_ptr<SystemEventRouter> hub;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;

    explicit Screen(const QString& language = "vi", bool dark = false) {
        me = &w.user("Tú");
        QVERIFY2(me->connect(), "no socket");
        // The fixture's user keeps ownership of the socket; the empty deleter lets the container
        // hold it as a shared pointer without a second delete when the container goes.
        ws = std::shared_ptr<WsRepo>(me->ws.get(), [](WsRepo*) {});
        hub = std::make_shared<SystemEventRouter>();
        // The router listens on the same socket that the container is given below, so what the
        // server pushes to this user reaches the providers under test.
        hub->attach(me->ws.get());
        // The overrides tie the container to this user's API client, socket and router and to the
        // temporary store, so nothing is read from or written to a real profile.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            apiClientProvider.overrideWithValue(me->api), wsRepositoryProvider.overrideWithValue(ws),
            systemEventRouterProvider.overrideWithValue(hub), localStoreProvider.overrideWithValue(store)});
        // Language, user, scale and theme are set before the first widget is built, because the
        // tests compare the very words and colours that widgets take up when they are made.
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        CurrentUser user;
        user.id = me->id;
        user.username = "Tú";
        c->notifier(currentUserProvider).setUser(user);
        // Code that is handed no container, such as the static text functions of AddFriendDialog,
        // can still find this one. There is a single such pointer for the process, so two Screens
        // should not be alive at once.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(900, 700);
        // The scale is worked out once from 900 x 700. Tests that resize the window afterwards do
        // not set it again.
        c->set(screenScaleProvider, ScreenScale::forWindow(window->size()));
        ThemeController& theme = *c->read(themeControllerProvider);
        theme.setBrightness(dark ? Brightness::dark : Brightness::light);
        AppTheme::apply(*qApp, theme.colors());
        window->setObjectName("shotWindow");
        grouptest::groundLikeThePage(window.get(), theme);
        new QVBoxLayout(window.get());
        // Without margins the tab gets the full width of the window, so a window of 320 px really
        // tests a tab of 320 px.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->show();
        QWidget* host = window.get();
        // The callback tells the friends code which widget carries its popups. The read after it
        // throws its result away: it is there to have the event router created, so that pushed
        // events find it before a test asks for it.
        installFriends(*c, [host] { return host; });
        (void)c->read(socialEventRouterProvider);
    }
    // Widgets go first because they still use the container, then the container, and last the
    // global pointer to it, so that nothing later can reach a container that is gone.
    ~Screen() {
        window.reset();
        c.reset();
        setDefaultContainer(nullptr);
    }
    devserver::SocialModule& social() { return w.server.social(); }
    // The notices now in the list, in the list's own order, so last() in the tests is the one at
    // its end. A notice that has been replaced is missing here, which addFriendDialogStates relies
    // on.
    QStringList snacks() const {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    // The window owns the tab, so no test deletes it. The refresh of FriendNotice follows once the
    // tab exists; the rows arrive later from the server, and callers therefore wait with the QTRY
    // macros.
    CombinedFriendsTab* tab() {
        auto* t = new CombinedFriendsTab(*c, window.get());
        window->layout()->addWidget(t);
        FriendNotice::refresh(*c);
        return t;
    }
    template <class T>
    T* find(const char* name) const {
        // Searches the whole tree below the window and gives null if no widget has the name and
        // type, so a bare find() inside QTRY_VERIFY waits for a widget to appear, and its negation
        // for one to go.
        return window->findChild<T*>(name);
    }
    // Gives the rows as "kind:name", for example "friendCard:Cúc", in the order of the body's
    // child list. The list is empty while there is no body yet, so it can be polled from the
    // start.
    QStringList tiles() const {
        QStringList out;
        auto* body = window->findChild<QWidget*>("friendsTabBody");
        if (!body) return out;
        // Direct children suffice, since a row's inner widgets are not rows. isHidden() is true
        // just for a widget hidden on its own account, so a row scrolled out of view or inside a
        // window not yet shown still counts.
        for (auto* t : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!t->isHidden() && (t->objectName().endsWith("Tile") || t->objectName() == "friendCard"))
                out << t->objectName() + ":" + t->findChild<QLabel*>("tileName")->text();
        return out;
    }
};

// Builds a row as the conversations call lists it. The age is counted back from the present
// moment, so a test names "23 hours ago" and stays true on whatever day it runs.
Json conversationRow(const QString& peer, const QString& name, const std::optional<qint64>& ageMs, int unread = 0) {
    Json row{{"user_id", peer.toStdString()}, {"display_name", name.toStdString()}, {"unread_count", unread}};
    // Without an age the row has no last_message key at all, which is the case of a conversation
    // that nobody has written in.
    if (ageMs)
        row["last_message"] = {{"message_text", "Chào bạn"},
                               {"created_at", QDateTime::currentDateTimeUtc().addMSecs(-*ageMs).toString(Qt::ISODateWithMs).toStdString()}};
    return row;
}

}  // namespace

// Every test builds its own Screen, and with it a fresh server, store and container, so no test
// depends on the order they run in. Slots ending in _data feed rows to the test of the same name.
// The QTRY macros poll while the event loop runs; a plain QCOMPARE is used where the value must
// already be there.
class TestFriendsScreens : public QObject {
    Q_OBJECT
private slots:
    // The expected order is received requests, sent requests, conversations, then friends without
    // a conversation. Bảo is both a friend and a conversation and must appear once, as the
    // conversation. That makes 1 + 1 + 4 + 1 = 7 rows. The system's conversation comes first
    // although it was added after Anh's and its message is older.
    void tabListsEveryKindOnce() {
        Screen s;
        User& a = s.w.user("Anh", false);
        User& b = s.w.user("Bảo", false);
        User& c = s.w.user("Cúc", false);
        User& d = s.w.user("Dung", false);
        User& e = s.w.user("Em", false);
        s.social().makeFriends(s.me->id, b.id);
        s.social().makeFriends(s.me->id, c.id);
        s.social().addRequest(d.id, s.me->id);
        s.social().addRequest(s.me->id, e.id);
        // 23 hours here and 25 hours on the next row lie on either side of one day, so the two
        // ways of writing a row's time are both met whatever the hour of the run.
        s.social().addConversation(s.me->id, conversationRow(a.id, "Anh", 23 * 3600 * 1000LL));
        s.social().addConversation(s.me->id, conversationRow("SYSTEM_ADMIN", "Hệ thống", 25 * 3600 * 1000LL, 3));
        s.social().addConversation(s.me->id, conversationRow(b.id, "Bảo", std::nullopt));
        // A real chat: the server lists its last message as text.
        User& g = s.w.user("Giang", false);
        s.social().makeFriends(s.me->id, g.id);
        s.social().postChat(g.id, s.me->id, "Hẹn mai");
        s.tab();
        QTRY_COMPARE(s.tiles().size(), 7);
        QCOMPARE(s.tiles(), (QStringList{"receivedRequestTile:Dung", "sentRequestTile:Em", "conversationTile:Hệ thống",
                                         "conversationTile:Anh", "conversationTile:Bảo", "conversationTile:Giang",
                                         "friendCard:Cúc"}));
        // Index 3 is Giang, the fourth conversation in the order just checked. The text has to
        // come through from the server's own record of the chat, not from a row made by
        // conversationRow.
        QCOMPARE(s.window->findChildren<QWidget*>("conversationTile")[3]->findChild<QLabel*>("tileLine")->text(), QString("Hẹn mai"));
        const auto convs = s.window->findChildren<QWidget*>("conversationTile");
        // convs[0] is the system's conversation, which cannot be challenged to a game; convs[1] is
        // Anh, a player, who can.
        QVERIFY(!convs[0]->findChild<QPushButton*>("challengeButton"));
        QVERIFY(convs[1]->findChild<QPushButton*>("challengeButton"));
        // Anh's message is 23 hours old and shows a clock time such as 14:05. The system's, at 25
        // hours, shows day and month such as 3/11, with no leading zero required.
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(convs[1]->findChild<QLabel*>("tileTime")->text()).hasMatch());
        QVERIFY(QRegularExpression("^\\d{1,2}/\\d{1,2}$").match(convs[0]->findChild<QLabel*>("tileTime")->text()).hasMatch());
        QCOMPARE(convs[0]->findChild<QLabel*>("tileUnread")->text(), QString("3"));
        // Bảo's row was made without a last message, so its line invites to start a chat instead
        // of staying blank.
        QCOMPARE(convs[2]->findChild<QLabel*>("tileLine")->text(), QString("Bắt đầu trò chuyện"));
    }

    // A 5,000-character message is one line of the friend's row: the rows keep
    // one height and the list keeps every friend in view.
    void aLongMessageKeepsTheRowsOfTheList() {
        Screen s;
        QStringList names{"Anh", "Bảo", "Cúc", "Dung"};
        // The sentence has 21 characters, so 250 copies make 5,250 and left() cuts them to exactly
        // 5,000, the length by which the loop further down finds the label.
        const QString longText = QString("Nước đi này rất hay, ").repeated(250).left(5000);
        for (const QString& name : names) {
            User& u = s.w.user(name, false);
            s.social().makeFriends(s.me->id, u.id);
            // Three short messages around one long one: the short rows give the height that the
            // long one is measured against.
            s.social().postChat(u.id, s.me->id, name == "Bảo" ? longText : QString("Hẹn mai"));
        }
        auto* tab = s.tab();
        QTRY_COMPARE(s.window->findChildren<QWidget*>("conversationTile").size(), 4);
        auto* scroll = tab->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // Laid out, every row as high as a row of a short message, and all of them in view.
        // (The tab may build its rows again meanwhile: they are looked up each time.)
        const auto inShape = [&] {
            // True when there are four rows, none is squeezed below the height it needs, all are
            // as high as the first, and each lies wholly inside the scroll area's viewport. It
            // returns false rather than failing, because it is polled while the layout is still
            // settling.
            const auto rows = s.window->findChildren<QWidget*>("conversationTile");
            if (rows.size() != 4) return false;
            for (QWidget* row : rows) {
                // The row's place is turned into the viewport's coordinates, so a row that is
                // scrolled or pushed out gives a rectangle that the viewport's does not contain.
                const QRect inView(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
                if (row->height() < row->minimumSizeHint().height() || row->height() != rows[0]->height() ||
                    !scroll->viewport()->rect().contains(inView))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(inShape());
        OneLineLabel* shown = nullptr;
        for (QWidget* row : s.window->findChildren<QWidget*>("conversationTile")) {
            auto* line = qobject_cast<OneLineLabel*>(row->findChild<QLabel*>("tileLine"));
            QVERIFY(line);
            // text() still holds the full message; what is cut is the drawn text, which
            // shownText() gives. That is why the label can be found by its 5,000 characters and
            // then be checked for the ellipsis.
            if (line->text().size() == 5000) shown = line;
        }
        QVERIFY(shown);
        QVERIFY(shown->isCut());
        QVERIFY(shown->shownText().endsWith(QChar(0x2026)));
        // One line of the font and no more: a label that wrapped would be at least twice as high.
        QCOMPARE(shown->height(), shown->fontMetrics().height());
    }

    // The hub's friends tab shows the unread messages as they change, without
    // a tab switch; a failed overview is the hub's own console line.
    void hubBadgeFollowsTheCountAndTheHubLogsItsOverview() {
        Screen s;
        s.c->set(homeTabIndexProvider, 1);
        QStringList lines;
        // The sink collects the console lines of this test, and the one it replaces is put back
        // below before the list of lines goes out of scope.
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        // Scripted before the hub is built, so that the overview it loads on opening meets the
        // error.
        s.w.server.script("/api/friends/overview", devserver::Fault::withStatus(500, Json{{"message", "down"}}));
        auto* hub = new CommunityScreen(*s.c, nullptr, s.window.get());
        s.window->layout()->addWidget(hub);
        auto* tab = hub->findChild<QPushButton*>("communityTab0");
        QVERIFY(tab);
        QVERIFY(QTest::qWaitFor([&] { return !lines.filter("[CommunityScreen] Overview load error: ").isEmpty(); }, 5000));
        // The failure must be logged under the hub's name alone; a line from FriendNotice would
        // mean that the other loader had made the call.
        QVERIFY(lines.filter("[FriendNotice] Overview load error").isEmpty());
        setLogSink(previous);
        QCOMPARE(tab->toolTip(), QString("Bạn bè"));
        // The count is a red badge on the tab's corner; the label stays the tab's name.
        const struct {
            // The badge counts messages and leaves requests out: 99 messages with 3 requests read
            // "99", not 102. From 100 it reads "99+", and 0 messages with 4 requests show no
            // badge.
            int messages, requests;
            QString badge;
        } cases[] = {{7, 0, "7"}, {99, 3, "99"}, {100, 0, "99+"}, {0, 4, ""}};
        for (const auto& k : cases) {
            s.c->notifier(homeControllerProvider).updateCounters(std::nullopt, std::nullopt, k.messages, k.requests);
            QCOMPARE(tab->toolTip(), QString("Bạn bè"));  // the whole label: a narrow tab elides it
            QLabel* badge = hub->friendsBadge();
            // A badge that was never made and one that is hidden both read as an empty text, so
            // the case of no messages does not depend on which of the two the hub does.
            QCOMPARE(badge && badge->isVisibleTo(tab) ? badge->text() : QString(), k.badge);
            if (k.badge.isEmpty()) continue;
            // The badge's size follows its text, and the layout may come an event later, so its
            // place is polled before a pixel is picked from it.
            QTRY_VERIFY(tab->rect().contains(badge->geometry()));
            const QImage shown = tab->grab().toImage();
            // Two pixels below the top edge, in the middle, lies above the digits, so the colour
            // read is the badge's fill and not its text.
            QCOMPARE(shown.pixelColor(badge->geometry().center().x(), badge->geometry().top() + 2).name(), QString("#ef4444"));
        }
    }

    void emptyTabSaysSoAndItsButtonFits() {
        struct Case {
            QString language, title;
            int width;
        };
        // Each language is tried in a narrow and a wide window, since the button's words differ in
        // length and 320 px is where they would run out of room.
        for (const Case& k : {Case{"vi", "Chưa có bạn bè", 320}, Case{"en", "No friends yet", 320},
                              Case{"vi", "Chưa có bạn bè", 1280}, Case{"en", "No friends yet", 1280}}) {
            Screen s(k.language);
            // Resized before the tab is added, so the tab is laid out for this width from the
            // start.
            s.window->resize(k.width, 640);
            auto* tab = s.tab();
            QTRY_VERIFY(s.find<QWidget>("friendsEmpty"));
            QTRY_VERIFY(s.find<QWidget>("friendsEmpty")->isVisible());
            QCOMPARE(s.find<QLabel>("friendsEmptyTitle")->text(), k.title);
            QApplication::processEvents();
            QPushButton* button = tab->findFriendsButton();
            // The button's corner is mapped into the tab, because its own geometry is relative to
            // whichever inner widget holds it. Contained in the tab's rectangle means that no side
            // is cut off.
            const QRect place(button->mapTo(tab, QPoint(0, 0)), button->size());
            QVERIFY2(tab->rect().contains(place), qPrintable(k.language + QString::number(k.width)));
            // Being inside the tab is not enough: a button squeezed narrower than its words would
            // pass the check above and still clip them.
            QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(button->text()));
        }
        // A friend replaces the message.
        Screen s;
        User& b = s.w.user("Bảo", false);
        s.tab();
        QTRY_VERIFY(s.find<QWidget>("friendsEmpty"));
        s.social().makeFriends(s.me->id, b.id);
        // The friendship was made on the server, so the list is fetched again here; the empty
        // message has to give way to the card without the tab being built anew.
        s.c->notifier(friendHttpControllerProvider).refresh();
        QTRY_VERIFY(s.tiles().contains("friendCard:Bảo"));
        QTRY_VERIFY(!s.find<QWidget>("friendsEmpty"));
    }

    // Accepting goes over HTTP first, and the socket answer may follow only when that has
    // succeeded. Otherwise the other player would be told of an acceptance the server never
    // stored.
    void acceptFailureSendsNoSocketAnswer() {
        Screen s;
        User& d = s.w.user("Dung", false);
        s.social().addRequest(d.id, s.me->id);
        s.tab();
        QTRY_VERIFY(s.find<QPushButton>("acceptRequest"));
        s.w.server.script("/api/friends/respond", Fault::withStatus(500, Json{{"error", "down"}}));
        s.find<QPushButton>("acceptRequest")->click();
        QTRY_VERIFY(!s.snacks().isEmpty());
        QCOMPARE(s.snacks().last(), QString("Lỗi máy chủ"));
        // Nothing can be waited for when the point is that nothing comes. The pause gives a socket
        // message sent by mistake the time to reach the server before the count is compared with
        // 0.
        settle(100);
        QCOMPARE(s.w.server.ws().receivedNamed("friend_request_respond").size(), 0);
        // The request stays in the list after the failure, so the player can try again.
        QVERIFY(s.tiles().contains("receivedRequestTile:Dung"));
        // An answer that goes through is followed by the socket answer and the reloads.
        User& e = s.w.user("Em", false);
        s.social().addRequest(e.id, s.me->id);
        s.c->notifier(receivedFriendRequestsProvider).refresh();
        QTRY_VERIFY(s.tiles().contains("receivedRequestTile:Em"));
        // Dung's request is still listed, so two tiles have an acceptRequest button. The tile is
        // picked by its name, as find() would give the first button it meets.
        for (auto* t : s.window->findChildren<QWidget*>("receivedRequestTile"))
            if (t->findChild<QLabel*>("tileName")->text() == "Em") t->findChild<QPushButton*>("acceptRequest")->click();
        // Exactly one: Em's. The failed attempt for Dung must not be sent late along with it.
        QTRY_COMPARE(s.w.server.ws().receivedNamed("friend_request_respond").size(), 1);
        const Json answer = s.w.server.ws().receivedNamed("friend_request_respond").first().message;
        QCOMPARE(answer["data"]["action"].get<std::string>(), std::string("accept"));
        QVERIFY(answer["data"]["request_id"].is_string());
        QTRY_VERIFY(s.tiles().contains("friendCard:Em"));
        // The friends list is also fetched through the socket repository's road.
        bool fetched = false;
        // The limit of 50 tells this road's request apart from other calls to the same path, so
        // one match among them is enough.
        for (const auto& r : s.w.server.requestsTo("/api/friends/list"))
            fetched = fetched || r.query.queryItemValue("limit") == "50";
        QVERIFY(fetched);
    }

    void outageKeepsTheListItHad() {
        const auto serverDown = [](Screen& s) {
            // Both lists that the tab shows fail together; the calls for received and sent
            // requests are left answering.
            for (const char* path : {"/api/chat/conversations", "/api/friends/list"})
                s.w.server.script(path, Fault::withStatus(503, Json{{"error", "SERVICE_UNAVAILABLE"}}), 20);
        };
        {
            // This Screen has a block of its own so that it is gone before the second is made,
            // whose constructor sets the same global container.
            Screen s;
            User& b = s.w.user("Bảo", false);
            s.social().makeFriends(s.me->id, b.id);
            auto* tab = s.tab();
            QTRY_VERIFY(s.tiles().contains("friendCard:Bảo"));
            // The outage starts only after the card has been seen, so there is a list to keep. The
            // reload then has to add the notice of a stale list and leave the card where it was.
            serverDown(s);
            tab->reload();
            QTRY_VERIFY(s.find<QWidget>("friendsStale"));
            QTRY_VERIFY2(s.tiles().contains("friendCard:Bảo"), qPrintable(s.tiles().join(',')));
            QCOMPARE(s.find<QLabel>("friendsStaleText")->text(),
                     QString("Không làm mới được danh sách. Đang hiện danh sách đã có."));
        }
        // Nothing loaded before the outage: the tab's own words, no error text of the call.
        Screen s("en");
        // Here the outage comes before the tab, so there is nothing to fall back on and the tab
        // must show its unavailable state with a retry button.
        serverDown(s);
        s.tab();
        QTRY_VERIFY(s.find<QWidget>("friendsUnavailable"));
        QCOMPARE(s.find<QLabel>("friendsUnavailableTitle")->text(), QString("Your friends could not be loaded"));
        QTRY_VERIFY(s.find<QPushButton>("friendsRetry")->isVisible());
        // Looks through every label in the window, since an HTTP status or the server's error name
        // could leak into a place other than the title.
        for (const QLabel* l : s.window->findChildren<QLabel*>())
            QVERIFY2(!l->text().contains("503") && !l->text().contains("SERVICE"), qPrintable(l->text()));
    }

    void pullToRefreshReloadsConversationsAndFriendsOnly() {
        Screen s;
        User& b = s.w.user("Bảo", false);
        s.social().makeFriends(s.me->id, b.id);
        auto* tab = s.tab();
        QTRY_VERIFY(s.tiles().contains("friendCard:Bảo"));
        // The requests made on opening must be over before the log is cleared, or a late one would
        // be taken for the work of the pull.
        settle(100);
        QWidget* viewport = tab->scrollArea()->viewport();
        // Plays a drag of the mouse: press at (100, 30), four moves, release. For a distance of 80
        // the moves reach 20, 40, 60 and 80 px below the start. sendEvent delivers at once, so the
        // gesture has been handled in full when pull() returns.
        auto pull = [&](int distance) {
            const QPoint from(100, 30);
            auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(viewport, &e);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + QPoint(0, distance * step / 4), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, from + QPoint(0, distance), Qt::NoButton);
        };
        const QStringList paths{"/api/chat/conversations", "/api/friends/list", "/api/friends/requests/received",
                                "/api/friends/requests/sent"};
        // Goes through the paths in their fixed order and not in order of arrival, so the result
        // can be compared with a list although the two reloads may arrive either way round.
        auto asked = [&] {
            QStringList out;
            for (const auto& p : paths)
                if (!s.w.server.requestsTo(p).isEmpty()) out << p;
            return out;
        };
        s.w.server.clearRequestLog();
        // Half the threshold must start nothing. It runs before the full pull, while the log is
        // still empty.
        pull(CombinedFriendsTab::kPullThreshold / 2);
        settle(200);
        QCOMPARE(asked(), QStringList());
        QSignalSpy reloaded(tab, &CombinedFriendsTab::reloaded);
        pull(CombinedFriendsTab::kPullThreshold + 20);
        // Compared without waiting: the signal has to come during the gesture itself, not when the
        // server has replied.
        QCOMPARE(reloaded.size(), 1);  // the gesture ends at once
        QTRY_COMPARE(asked(), (QStringList{"/api/chat/conversations", "/api/friends/list"}));
        settle(200);
        // After a further pause there are still two paths, which shows that the calls for the two
        // kinds of request were not merely slower.
        QCOMPARE(asked().size(), 2);
        QVERIFY(!s.find<QWidget>("friendsPullBar")->isVisible());
    }

    // The first cause the failure's text names wins; a server error and a refused keyword each say so.
    void addFriendSearchFailureTexts_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        const QString network = "Lỗi kết nối mạng. Vui lòng kiểm tra kết nối internet";
        QTest::newRow("network") << "Network error: host unreachable" << network;
        // The text names two causes. The words about the network win over 400, which alone would
        // give the message about the keyword. In the same way "Timeout: 500" in the next row
        // counts as a timeout and not as a server error.
        QTest::newRow("socket before 400") << "SocketException 400" << network;
        QTest::newRow("timeout before 500") << "Timeout: 500" << "Tìm kiếm quá thời gian. Vui lòng thử lại";
        QTest::newRow("server") << "HTTP 500: Internal Server Error" << "Lỗi máy chủ. Vui lòng thử lại sau";
        QTest::newRow("bad keyword") << "HTTP 400: Bad Request" << "Từ khóa tìm kiếm không hợp lệ";
        // No known cause is in this text, so the general message is the answer.
        QTest::newRow("other") << "HTTP 418" << "Tìm kiếm thất bại";
    }
    void addFriendSearchFailureTexts() {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        // The function is static and gets no container, so this Screen is here for its
        // constructor, which sets the Vietnamese texts that the rows expect.
        Screen s;
        QCOMPARE(AddFriendDialog::searchFailureText(failure), shown);
    }

    void addFriendDialogStates() {
        Screen s;
        // The server's reason stands at the end, behind two prefixes added on the way. The player
        // gets the translated reason without them.
        QCOMPARE(AddFriendDialog::sendFailureText("Exception: Failed to send friend request: Friend request already exists"),
                 QString("Lời mời kết bạn đã tồn tại"));
        // A second result message replaces the first.
        showFriendResultToast(*s.c, "first", true);
        showFriendResultToast(*s.c, "second");
        // The whole list is compared, so a first message that lingered beside the second would
        // fail here.
        QCOMPARE(s.snacks(), QStringList{"second"});
        User& b = s.w.user("Bảo", false);
        auto& sent = s.c->notifier(sentFriendRequestsProvider);
        sent.refresh();
        // The list of sent requests is loaded, still without a request, before the dialog opens.
        // The check at the end then shows that sending brought the new request into it.
        QTRY_VERIFY(sent.state().hasValue());
        showAddFriendDialog(*s.c, s.window.get());
        auto* dialog = s.find<AddFriendDialog>("addFriendDialog");
        QVERIFY(dialog);
        // Blanks alone are no keyword, so the button stays off for them as for an empty field.
        dialog->field()->setText("   ");
        QVERIFY(!dialog->searchButton()->isEnabled());
        dialog->field()->setText("@test.local");
        QVERIFY(dialog->searchButton()->isEnabled());
        dialog->searchButton()->click();
        // The keyword matches both users of this world, the player and Bảo. The player's own row
        // is kept in the results and marked, rather than left out.
        QTRY_COMPARE(dialog->results().size(), 2);
        QStringList states;
        for (auto* l : dialog->findChildren<QLabel*>("rowState")) states << l->text();
        QVERIFY(states.contains("Chính bạn"));
        // The dialog closes itself after sending and may be deleted at any moment of the wait. The
        // guarded pointer turns null then, and the check below accepts both a closing dialog and
        // one already gone.
        QPointer<AddFriendDialog> guard(dialog);
        // A row without an action button, like the player's own, is passed over, so the request
        // goes to Bảo.
        for (auto* row : dialog->findChildren<QWidget*>("addFriendRow"))
            if (auto* action = row->findChild<QPushButton*>("rowAction")) action->click();
        QTRY_VERIFY(s.snacks().contains("Lời mời kết bạn đã được gửi thành công"));
        QTRY_VERIFY(!guard || enclosingModal(guard)->isClosing());
        // In a sent request from_user_id holds the other person, here the one it was sent to, and
        // not the player who sent it.
        QCOMPARE(sent.state().value().first().from_user_id, b.id);
    }

    void inviteDialogSendsAndWaits() {
        Screen s;
        User& b = s.w.user("Bảo");
        QVERIFY(b.connect());
        auto session = showInviteDialog(*s.c, s.window.get(), b.id, "Bảo");
        // The preset's name gives minutes and seconds: 2 minutes are 120,000 ms and 1 second is
        // 1,000 ms, the values looked for in the request's body.
        s.find<QPushButton>("invitePreset_2_1")->click();
        s.find<QPushButton>("inviteSend")->click();
        QTRY_COMPARE(s.w.server.requestsTo("/api/invites/send").size(), 1);
        const Json sent = s.w.server.requestsTo("/api/invites/send").first().json();
        QCOMPARE(sent["base_time_ms"].get<qint64>(), qint64(120000));
        QCOMPARE(sent["bonus_time_ms"].get<qint64>(), qint64(1000));
        QCOMPARE(sent["time_mode"].get<int>(), 1);
        // The dialog's first choice sends 2. With the hidden game chosen it is 3, as
        // inviteDialogRulesAndFailures checks.
        QCOMPARE(sent["game_type"].get<int>(), 2);
        QTRY_VERIFY(s.find<WaitingContent>("waitingContent"));
        auto* waiting = s.find<WaitingContent>("waitingContent");
        // Read as soon as the panel is found, so this is the text of the first second of a wait of
        // five minutes.
        QCOMPARE(waiting->countdown()->text(), QString("04:59"));
        // A refused cancel keeps the panel, says so in red; the next press cancels.
        s.social().refuseNextCancel();
        waiting->cancelButton()->click();
        QTRY_VERIFY(!s.snacks().isEmpty() && s.snacks().last().startsWith("Không thể hủy lời mời: "));
        // After a refusal the invitation is still open on the server, so the panel has to remain:
        // it holds the button for another try.
        QVERIFY(enclosingModal(waiting) && !enclosingModal(waiting)->isClosing());
        // The button is off while a cancel is under way, and click() on a disabled button does
        // nothing, so the second press has to wait for it.
        QTRY_VERIFY(waiting->cancelButton()->isEnabled());
        QPointer<WaitingContent> guard(waiting);
        waiting->cancelButton()->click();
        QTRY_VERIFY(s.snacks().contains("Đã hủy lời mời"));
        QTRY_VERIFY(!guard || enclosingModal(guard)->isClosing());
        // The notice alone would not prove it; the server's own record of the invitation must say
        // cancelled.
        QCOMPARE(s.w.server.social().invite(*session->pendingInviteId)->status, QString("cancelled"));
    }

    void declinedInvitationTellsTheInviter() {
        Screen s;
        User& b = s.w.user("Bảo");
        QVERIFY(b.connect());
        auto session = showInviteDialog(*s.c, s.window.get(), b.id, "Bảo");
        // Set before the invitation is sent, so that the test does not sit out the pause before
        // the result is dealt with.
        session->resultDelayMs = 0;
        s.find<QPushButton>("invitePreset_5_5")->click();
        s.find<QPushButton>("inviteSend")->click();
        QTRY_VERIFY(s.find<WaitingContent>("waitingContent"));
        QPointer<WaitingContent> waiting = s.find<WaitingContent>("waitingContent");
        // Bảo answers with his own API client, outside the container under test. The inviter's
        // screen can therefore learn of the refusal only from the server, which is the path this
        // test covers.
        InviteApiService bApi(b.api);
        bool answered = false;
        bApi.respondInvite("decline", *session->pendingInviteId, [&](SocialReply<Json>) { answered = true; });
        QTRY_VERIFY(answered);
        QTRY_VERIFY(s.snacks().contains("Bảo đã từ chối lời mời"));
        // Other notices may be in the list, so the refusal is found by its text before its colour
        // and its 2,000 ms are checked.
        for (const auto& n : s.c->read(noticeListProvider)->notices())
            if (n.messageKey == "Bảo đã từ chối lời mời") {
                QCOMPARE(n.fill, QColor(0xC62828));
                QCOMPARE(n.lifeMs, 2000);
            }
        QTRY_VERIFY(!waiting || enclosingModal(waiting)->isClosing());
    }

    // Cancel beside the filled Invite is a button in both themes: a rim that stands out from the
    // dialog and no darker face that reads as a hole in it.
    void inviteCancelStandsOutOfItsPanel_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void inviteCancelStandsOutOfItsPanel() {
        QFETCH(bool, dark);
        Screen s("vi", dark);
        auto session = showInviteDialog(*s.c, s.window.get(), "u_x", "X");
        // Gives the dialog time to finish opening; a picture taken during a fade would mix the
        // panel's colours with what lies behind.
        QTest::qWait(350);
        auto* cancel = s.find<QPushButton>("inviteCancel");
        QWidget* panel = s.find<QWidget>("inviteDialog");
        const QImage shot = panel->grab().toImage();
        // The left edge of the button at half its height, in the panel's coordinates. The ground
        // is taken 4 px to the left of it, outside the button.
        const QPoint at = cancel->mapTo(panel, QPoint(0, cancel->height() / 2));
        const QColor ground = shot.pixelColor(at - QPoint(4, 0));
        qreal rim = 1;
        // The rim may fall on any of the first three pixels, and smoothing can spread it, so the
        // strongest contrast counts. The start value of 1 is the ratio of a colour to itself, the
        // lowest there is.
        for (int x = 0; x < 3; ++x) rim = std::max(rim, contrastRatio(shot.pixelColor(at + QPoint(x, 0)), ground));
        // Six pixels in is past the rim, and a quarter of the height above the middle keeps clear
        // of the label's words.
        const QColor face = shot.pixelColor(at + QPoint(6, -cancel->height() / 4));
        QVERIFY2(rim >= 1.5, qPrintable(QString("rim %1:1 against %2").arg(rim, 0, 'f', 2).arg(ground.name())));
        // The face may be lighter than the panel by any amount but darker by no more than 0.005,
        // which leaves room for rounding of the colours and not for a visible hole.
        QVERIFY2(relativeLuminance(face) >= relativeLuminance(ground) - 0.005,
                 qPrintable(QString("face %1 on the panel's %2").arg(face.name(), ground.name())));
    }

    void inviteDialogRulesAndFailures() {
        Screen s;
        s.store->setInt(HomeStorage::kTabKey, 2);
        s.store->setString(HomeStorage::kGameKey, "xiangqi_hidden");
        // The controller may have been created already with the default values, so it is dropped;
        // the read on the next line builds it again from the two stored settings.
        s.c->invalidate(homeControllerProvider);
        QCOMPARE(s.c->read(homeControllerProvider).selectedGameTab, 2);
        auto session = showInviteDialog(*s.c, s.window.get(), "u_x", "X");
        // The dialog opens on the game stored for the home screen, and its bold tab shows it.
        QVERIFY(session->choice.hidden);
        auto* hiddenTab = s.find<QPushButton>("inviteTabHidden");
        QCOMPARE(hiddenTab->text(), QString("Cờ úp"));
        QCOMPARE(hiddenTab->font().weight(), QFont::Bold);
        QVERIFY(s.find<QPushButton>("inviteTabXiangqi")->font().weight() < QFont::Bold);
        s.find<QCheckBox>("inviteCustom")->setChecked(true);
        s.find<QSlider>("inviteBaseSlider")->setValue(180);
        s.find<QSlider>("inviteBonusSlider")->setValue(30);
        // The base slider counts minutes and the bonus slider seconds: 180 x 60,000 = 10,800,000
        // ms and 30 x 1,000 = 30,000 ms.
        QCOMPARE(session->choice.baseTimeMs(), qint64(10800000));
        QCOMPARE(session->choice.bonusTimeMs(), qint64(30000));
        // The reply claims success, but its invite_id is a number. The dialog must report a
        // failure instead of waiting on an invitation it cannot name.
        s.w.server.script("/api/invites/send", Fault::withStatus(200, Json{{"success", true}, {"data", {{"invite_id", 7}}}}));
        s.find<QPushButton>("inviteSend")->click();
        QTRY_COMPARE(s.w.server.requestsTo("/api/invites/send").size(), 1);
        // If no notice comes, the body that was sent is printed with the failure.
        QTRY_VERIFY2(!s.snacks().isEmpty(), qPrintable(QString::fromStdString(s.w.server.requestsTo("/api/invites/send").first().json().dump())));
        QVERIFY(s.snacks().last().startsWith("Gửi lời mời thất bại: "));
        QCOMPARE(s.c->read(noticeListProvider)->notices().last().fill, QColor(0xF44336));
        // The request is checked as well: the hidden game must reach the server as 3 even though
        // the reply was then turned down.
        QCOMPARE(s.w.server.requestsTo("/api/invites/send").first().json()["game_type"].get<int>(), 3);
    }

    // A sign before a heading is a picture beside text: drawn in the heading's ink, at 3:1 on the dialog, in
    // both themes (the colour emoji face draws the stopwatch near-white, whatever the ink).
    void inviteHeadingSignReadsOnTheDialog() {
        for (const bool dark : {false, true}) {
            // Opened from the friends tab, as a player does: its rows have drawn with the app's faces.
            Screen s("en", dark);
            User& b = s.w.user("Bảo");
            s.social().makeFriends(s.me->id, b.id);
            s.tab();
            QTRY_VERIFY(!s.c->read(conversationsProvider).isLoading());
            QTest::qWait(100);
            auto session = showInviteDialog(*s.c, s.window.get(), b.id, "Bảo");
            QTest::qWait(350);
            // Found by the end of its text, because the sign stands before the words. The Screen
            // is in English for this reason.
            QLabel* heading = nullptr;
            for (QLabel* l : s.window->findChildren<QLabel*>())
                if (l->isVisible() && l->text().endsWith("Select Time")) heading = l;
            QVERIFY(heading);
            // Every sign of the dialog's labels is in the label's own face: one the face lacks is drawn by
            // whichever face the system falls back to (here the colour emoji's, in its own colours).
            for (QLabel* l : heading->parentWidget()->findChildren<QLabel*>()) {
                // QRawFont stands for one face and does not fall back to others as drawing does,
                // so supportsCharacter tells whether the label's own font has the sign.
                const QRawFont face = QRawFont::fromFont(l->font());
                // UCS-4 gives one value per character; in UTF-16 a sign beyond U+FFFF would come
                // as two halves that no face supports.
                for (const uint c : l->text().toUcs4())
                    QVERIFY2(c == ' ' || face.supportsCharacter(c),
                             qPrintable(QString("U+%1 of \"%2\" is not in %3").arg(c, 4, 16, QChar('0')).arg(l->text(), face.familyName())));
            }
            QWidget* panel = heading->parentWidget();
            const QImage shot = frame(s.window.get());
            // Widget coordinates times this ratio give pixels of the picture, so the points below
            // also hold on a scaled display.
            const qreal ratio = shot.width() / qreal(s.window->width());
            const QPoint at = heading->mapTo(s.window.get(), QPoint(0, 0));
            // Where the words begin: the left edge plus the width of the whole text less that of
            // "Select Time". With an edge at 40, a text of 120 and words of 90 this is 70, so the
            // sign lies between 40 and 70.
            const int words = at.x() + QFontMetrics(heading->font()).horizontalAdvance(heading->text()) -
                              QFontMetrics(heading->font()).horizontalAdvance("Select Time");
            const int from = panel->mapTo(s.window.get(), QPoint(0, 0)).x() + 12;
            // The ground is taken 6 px inside the panel's left edge, at the heading's height,
            // where nothing is drawn; the scan for the sign starts 12 px inside.
            const QColor ground = shot.pixelColor(QPoint(from - 6, at.y() + heading->height() / 2) * ratio);
            // An ink laid on the ground only darkens a light one and lightens a dark one.
            qreal best = 1;
            int offInk = 0;
            // Stops 2 px before the words, so that their ink cannot pass for the sign's.
            for (int x = from; x < words - 2; ++x)
                for (int y = at.y(); y < at.y() + heading->height(); ++y) {
                    const QColor c = shot.pixelColor(QPoint(x, y) * ratio);
                    best = std::max(best, contrastRatio(c, ground));
                    const qreal towards = relativeLuminance(c) - relativeLuminance(ground);
                    // Counts pixels that leave the ground in the wrong direction: darker in the
                    // dark theme, lighter in the light one. Differences up to 1.2:1 are ignored as
                    // smoothing. A near-white stopwatch on a light dialog would be counted here
                    // even if another part of it reached 3:1.
                    if (contrastRatio(c, ground) > 1.2 && (dark ? towards < 0 : towards > 0)) ++offInk;
                }
            QVERIFY2(best >= 3.0 && offInk == 0, qPrintable(QString("%1: the sign at %2:1 on %3, %4 px off its ink")
                                                                 .arg(dark ? "dark" : "light").arg(best, 0, 'f', 2)
                                                                 .arg(ground.name()).arg(offInk)));
        }
    }

    // Makes pictures for looking at, in two languages and two themes. The checks inside serve to
    // have each screen filled before it is taken. Three groups follow per variant, each with
    // Screens of its own: the filled tab with its dialogs and notices, the empty tab, and the
    // invite dialog.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const QString language : {"vi", "en"})
            for (const bool dark : {false, true}) {
                // The check switches the variants itself: the first world is enough.
                if (testsupport::layoutCheckSkips({language, dark ? "dark" : "light"})) continue;
                // For example "vi_dark"; it ends each file name, so the variants do not overwrite
                // one another.
                const QString tag = language + (dark ? "_dark" : "_light");
                {
                    Screen s(language, dark);
                    User& a = s.w.user("Anh", false);
                    User& b = s.w.user("Bảo", false);
                    User& d = s.w.user("Dung", false);
                    User& e = s.w.user("Em", false);
                    User& c = s.w.user("Cúc");
                    // Cúc has a live socket while the others do not, so the picture holds a friend
                    // who is connected beside one who is not.
                    QVERIFY(c.connect());
                    s.social().makeFriends(s.me->id, b.id);
                    s.social().makeFriends(s.me->id, c.id);
                    s.social().addRequest(d.id, s.me->id);
                    s.social().addRequest(s.me->id, e.id);
                    s.social().addConversation(s.me->id, conversationRow(a.id, "Anh", 3600 * 1000LL, 2));
                    s.social().addConversation(s.me->id, conversationRow("SYSTEM_ADMIN", "Hệ thống", 30 * 3600 * 1000LL));
                    s.tab();
                    // Two requests, two conversations and two friends without a conversation: the
                    // picture is taken when all six rows are there.
                    QTRY_COMPARE(s.tiles().size(), 6);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "friends_tab_" + tag + ".png"));
                    s.w.server.auth().addUser("zed@test.local", "pw", "Zed");
                    // One block in each direction, this player blocking Zed and Yên blocking this
                    // player, so the search runs with both cases in the world.
                    s.social().block(s.me->id, s.w.server.auth().userIdForEmail("zed@test.local"));
                    s.w.server.auth().addUser("yen@test.local", "pw", "Yên");
                    s.social().block(s.w.server.auth().userIdForEmail("yen@test.local"), s.me->id);
                    showAddFriendDialog(*s.c, s.window.get());
                    auto* dialog = s.find<AddFriendDialog>("addFriendDialog");
                    dialog->field()->setText("@test.local");
                    dialog->search();
                    QTRY_VERIFY(!dialog->results().isEmpty());
                    QTest::qWait(350);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "add_friend_" + tag + ".png"));
                    // The request notice as the router shows it.
                    QWidget* host = s.window.get();
                    // Closes what is open so that the next picture shows the notice by itself; the
                    // wait lets the closing finish.
                    for (auto* layer : host->findChildren<ModalLayer*>()) layer->close();
                    QTest::qWait(350);
                    // The event is given straight to the router, as if the socket had brought it.
                    // The people named in it need not exist on the server.
                    s.c->read(socialEventRouterProvider)->onSystemEvent(Json::parse(R"({"event": "notification", "data": {
                        "type": "friend_notice", "event": "friend_request_received",
                        "metadata": {"from_user_id": "u_17", "from_username": "Lan", "from_email": "lan@test.local", "from_country": "VN"}}})"));
                    QTest::qWait(350);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "friend_notice_" + tag + ".png"));
                    for (auto* layer : host->findChildren<ModalLayer*>()) layer->close();
                    QTest::qWait(350);
                    // A hidden game, type 3, with 300,000 ms, or 5 minutes, and a bonus of 5,000
                    // ms, or 5 seconds, for the notice to put into words.
                    s.c->read(socialEventRouterProvider)->onSystemEvent(Json::parse(R"({"event": "notification", "data": {
                        "type": "game_invite", "event": "game_invite_received",
                        "metadata": {"invite_id": "inv_1", "from_user": {"user_id": "u_17", "username": "Lan",
                                                       "email": "lan@test.local", "country": "VN"},
                                     "game_type": 3, "time_mode": 2, "base_time_ms": 300000, "bonus_time_ms": 5000}}})"));
                    QTest::qWait(350);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "invite_received_" + tag + ".png"));
                }
                for (const int width : {320, 1280}) {
                    Screen s(language, dark);
                    s.window->resize(width, 640);
                    s.tab();
                    // An empty tab has no row to wait for, so the end of loading is the sign that
                    // the picture can be taken.
                    QTRY_VERIFY(!s.c->read(conversationsProvider).isLoading());
                    QTest::qWait(100);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()),
                                                               QStringLiteral("friends_tab_empty_%1_%2.png").arg(width).arg(tag)));
                }
                {
                    Screen s(language, dark);
                    User& b = s.w.user("Bảo");
                    QVERIFY(b.connect());
                    auto session = showInviteDialog(*s.c, s.window.get(), b.id, "Bảo");
                    QTest::qWait(350);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "invite_dialog_" + tag + ".png"));
                    s.find<QPushButton>("inviteTabHidden")->click();
                    // Custom times are switched on before the sliders are moved; 45 minutes and 15
                    // seconds are then what the picture and the invitation carry.
                    s.find<QCheckBox>("inviteCustom")->setChecked(true);
                    s.find<QSlider>("inviteBaseSlider")->setValue(45);
                    s.find<QSlider>("inviteBonusSlider")->setValue(15);
                    QTest::qWait(100);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "invite_dialog_custom_" + tag + ".png"));
                    s.find<QPushButton>("inviteSend")->click();
                    QTRY_VERIFY(s.find<WaitingContent>("waitingContent"));
                    QTest::qWait(400);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), "invite_waiting_" + tag + ".png"));
                }
            }
    }
};

// Gives the tests a main() with a QApplication, which the widgets and the theme need. The include
// below it is required because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestFriendsScreens)
#include "test_friends_screens.moc"
