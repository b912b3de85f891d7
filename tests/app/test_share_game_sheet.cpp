// The share sheet of an online game against the development server over real
// sockets, with the app's groups wiring: both lists, the frames and who sent
// them, the shared rows, the link, failed loads, a sheet closed before its
// replies, and a share while the socket is down; screenshots of the tabs.
#include "analysis/share/share_game_sheet.h"
#include "app/app_root.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shell/control_style.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/group_module.h"
#include "devserver/share_module.h"
#include "devserver/social_module.h"
#include "devserver/ws_module.h"
#include "fake_key_stores.h"
#include "screen_check.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "shell/popups/modal_layer.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;
using devserver::Json;

namespace {

// A Qt message handler is a plain function that gets no user data, so the kept lines have to live
// at file scope. Tests clear the list before they install the handler.
QStringList gLog;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) { gLog << text; }

// The member order matters, as destruction runs backwards: the window goes first, then the
// container its widgets read from, then the server, and last the directory under the local store.
struct World {
    QTemporaryDir dir;
    DevServer server;
    std::unique_ptr<ProviderContainer> c;
    QWidget window;
    QString me, friendA, friendB, groupId;

    explicit World(const QString& lang = "vi", bool dark = false, QSize size = {1280, 720}, bool webHost = true) {
        // Port 0 lets the system pick a free one, so the server must be listening before its
        // addresses are read into the settings.
        server.listen(0);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        // Given without a scheme and with a trailing slash, so the link test also covers adding
        // https and joining the path with one slash.
        if (webHost) settings->webHostUrl = "play.example.org/";
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            popupTimingProvider.overrideWithValue(PopupTiming{0.01, 0.01})});
        setDefaultContainer(c.get());
        attachContainer(&window, *c);
        c->set(appLocalizationsProvider, &AppLocalizations::load(lang));
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        // The controller is only asked to flip the brightness, so it is flipped just when it
        // differs from the wanted one.
        if (dark != c->read(themeControllerProvider)->colors().isDark()) c->read(themeControllerProvider)->toggleBrightness();
        me = server.auth().addUser("an@example.com", "secret1", "An");
        friendA = server.auth().addUser("binh@example.com", "secret1", "Bình");
        friendB = server.auth().addUser("chi@example.com", "secret1", "Chi Nguyễn Thị Minh Khai Đoàn Thượng");
        server.social().makeFriends(me, friendA);
        server.social().makeFriends(me, friendB);
        devserver::GroupModule::Group g;
        g.name = "Câu lạc bộ Cờ Tướng Hà Nội";
        groupId = server.groups().addGroup(g);
        // The group gets two members, the signed-in user and friendA. The group row's subtitle is
        // checked against that number.
        server.groups().addMember(groupId, me, true);
        server.groups().addMember(groupId, friendA);
        bool stored = false;
        // The store reports back through a callback that writes to a local variable by reference,
        // so the wait below has to come before anything that needs the token, and before the
        // variable goes out of scope.
        c->read(authTokenStoreProvider)->setTokens(server.auth().issueToken(me), QStringLiteral("rt"),
                                                   [&](StorageError) { stored = true; });
        QTRY_VERIFY(stored);
        // Set before the connector is first read, so that the timing is in place when the first
        // connection is made.
        c->read(wsRepositoryProvider)->setRetryTiming({5, 2, 0});
        // The order is token, login flag, connector. The connector's value is not used: it is read
        // for the effect of starting the connection, which the next wait then sees.
        c->set(loginConfirmedProvider, true);
        (void)c->read(wsAutoConnectorProvider);
        QTRY_VERIFY_WITH_TIMEOUT(c->read(wsRepositoryProvider)->isConnected(), 5000);
        installShareGameSheet(*c);
        installShareGroupsSource(*c);
        window.resize(size);
        window.show();
    }
    // Open layers are deleted while the window and the container are both alive. The default
    // container is cleared last, before the members go, so that the global pointer never refers to
    // a destroyed container. findChildren returns its own list, so deleting layers does not
    // disturb the loop.
    ~World() {
        for (auto* layer : window.findChildren<ModalLayer*>()) delete layer;
        window.hide();
        setDefaultContainer(nullptr);
    }
    // Passing std::nullopt gives a game without an id, for which the frame must carry the room's
    // id instead.
    ShareGameArgs game(std::optional<QString> gameId = QString("g-77")) const {
        // A room id as the server makes them: the link shows it as it is.
        return ShareGameArgs{"room_7", gameId, 2, "An", "Bình"};
    }
    // Shows the sheet as the app does and waits up to two seconds for it. Layers that are closing
    // are passed over, because a sheet just dismissed can still be a child of the window. The
    // result is null if none appears, so callers check it before use.
    ShareGameSheet* open(const ShareGameArgs& args) {
        c->read(shareGameSheetProvider)->show(&window, args);
        ShareGameSheet* sheet = nullptr;
        (void)QTest::qWaitFor([&] {
            for (auto* s : window.findChildren<ShareGameSheet*>())
                if (!qobject_cast<ModalLayer*>(s->parentWidget())->isClosing()) sheet = s;
            return sheet != nullptr;
        }, 2000);
        return sheet;
    }
    // True once neither list is loading, whether the loads succeeded or failed: the test with a
    // 500 reply expects true as well. What the lists hold has to be checked separately.
    static bool loaded(ShareGameSheet* s) {
        return QTest::qWaitFor([s] { return !s->friendsLoading() && !s->groupsLoading(); }, 3000);
    }
    // Returns when the layer has been deleted, not merely asked to close. The sheet goes with its
    // parent layer, so the caller's pointer is dead afterwards and must be set from a new open().
    static void close(ShareGameSheet* s) {
        auto* layer = qobject_cast<ModalLayer*>(s->parentWidget());
        // QPointer turns null when the object is destroyed, which makes the deletion something the
        // test can wait for.
        QPointer<ModalLayer> guard(layer);
        layer->close();
        QTRY_VERIFY(!guard);
    }
    // Finds a row by its title, or returns null. Tests look a row up again after a share instead
    // of trusting a pointer taken before it.
    static ShareRecipientTile* tile(const QList<ShareRecipientTile*>& tiles, const QString& title) {
        for (auto* t : tiles)
            if (t->params().title == title) return t;
        return nullptr;
    }
};

// Keeps the order in which the object iterates. The tests compare whole lists with room_id ahead
// of game_id, which is not alphabetical, so they rely on this Json type keeping insertion order.
QStringList keysOf(const Json& j) {
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

}  // namespace

class TestShareGameSheet : public QObject {
    Q_OBJECT
private slots:
    void friendsReplyAndLink_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("rows");  // id|name|online
        // A reply with no data, with no friends, or with friends of the wrong type gives an empty
        // list, not an exception.
        QTest::newRow("no data") << QByteArray(R"({"success":true})") << QStringList();
        QTest::newRow("data without friends") << QByteArray(R"({"success":true,"data":{}})") << QStringList();
        QTest::newRow("friends not a list") << QByteArray(R"({"success":true,"data":{"friends":{}}})") << QStringList();
        QTest::newRow("as the sheet names them")
            << QByteArray(R"({"data":{"friends":[{"user_id":"u1","username":"An","is_online":true}]}})") << QStringList{"u1|An|1"};
        // Only a JSON true counts as online; the text "true" does not.
        QTest::newRow("online as text is offline")
            << QByteArray(R"({"data":{"friends":[{"user_id":"u1","username":"An","is_online":"true"}]}})") << QStringList{"u1|An|0"};
        // friend_id and display_name are accepted in place of user_id and username.
        QTest::newRow("the friends list's own names")
            << QByteArray(R"({"data":{"friends":[{"friend_id":"u2","display_name":"Bình","is_online":false}]}})")
            << QStringList{"u2|Bình|0"};
        // The number 5 becomes the text "5", a missing name becomes "Unknown", and a missing
        // online flag means offline.
        QTest::newRow("nameless, numeric id") << QByteArray(R"({"data":{"friends":[{"user_id":5}]}})") << QStringList{"5|Unknown|0"};
    }
    void friendsReplyAndLink() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const auto& f : shareFriendsFromReply(Json::parse(reply.toStdString())))
            got << f.userId + "|" + f.username + "|" + (f.online ? "1" : "0");
        QCOMPARE(got, rows);
        // All trailing slashes of the host are dropped and the room id is percent-encoded. The
        // slash in "a b/c" becomes %2F, so the id stays one path segment.
        QCOMPARE(shareGameLink("https://x.org//", "a b/c"), QString("https://x.org/game/a%20b%2Fc"));
        QCOMPARE(shareGameLink("x.org", "r1"), QString("https://x.org/game/r1"));
        // A host of blanks counts as no host, and the empty link is what callers can test for.
        QVERIFY(shareGameLink(" ", "r1").isEmpty());
    }

    void listsFramesAndSharedRows() {
        World w;
        // Opened without a game id, to see the room's id used in its place.
        ShareGameSheet* s = w.open(w.game(std::nullopt));
        QVERIFY(s);
        QCOMPARE(s->currentTab(), int(ShareGameSheet::groupsTab));
        QCOMPARE(s->titleLabel()->text(), QString("CHIA SẺ VÁN ĐẤU"));
        QCOMPARE(s->gameNamesLabel()->text(), QString("An vs Bình"));
        QCOMPARE(s->gameKindLabel()->text(), QString("Cờ tướng · Đang chơi"));
        QVERIFY(World::loaded(s));
        // Groups asked first, friends second.
        const auto reqs = w.server.requests();
        // These hold the first request of each kind, or -1 if there was none. The check below
        // needs groups at 0 or later and friends after it, so it also fails when either was never
        // asked for.
        int groups = -1, friends = -1;
        for (int i = 0; i < reqs.size(); ++i) {
            if (reqs[i].path == "/api/groups" && groups < 0) groups = i;
            if (reqs[i].path == "/api/friends/list" && friends < 0) friends = i;
        }
        QVERIFY(groups >= 0 && friends > groups);
        QVERIFY(w.server.requestsTo("/api/friends/list").first().query.isEmpty());

        ShareRecipientTile* group = World::tile(s->groupTiles(), "Câu lạc bộ Cờ Tướng Hà Nội");
        QVERIFY(group);
        QCOMPARE(group->params().subtitle, QString("2 thành viên"));
        QVERIFY(!group->showsOnlineDot());
        QTest::mouseClick(group->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(w.server.share().shares().size(), 1);
        const Json frame = w.server.share().shares()[0].frame;
        QCOMPARE(w.server.share().shares()[0].senderId, w.me);
        // The frames to a group and to a friend differ in one key, group_id against
        // friend_user_id. Comparing the full list also catches an extra or a missing key.
        QCOMPARE(keysOf(frame), (QStringList{"event", "room_id", "game_id", "group_id", "game_type", "player_white", "player_black"}));
        QCOMPARE(frame["event"], Json("game:share:group"));
        QCOMPARE(frame["game_id"], Json("room_7"));  // no game id: the room's
        QCOMPARE(frame["group_id"], Json(w.groupId.toStdString()));
        QCOMPARE(frame["game_type"], Json(2));
        QCOMPARE(s->snackText(), QString("Đã chia sẻ thành công!"));
        // Targets are kept with a prefix, "group:" or "friend:", so a group and a friend with
        // equal ids would not be confused.
        QVERIFY(s->sharedTargets().contains("group:" + w.groupId));
        group = World::tile(s->groupTiles(), "Câu lạc bộ Cờ Tướng Hà Nội");
        QVERIFY(group->params().isShared && !group->sendButton() && !group->params().onSend);
        QCOMPARE(group->sharedBadge()->property("plainText").toString(), QString("Đã chia sẻ thành công!"));
        // Both ways into a shared row are tried, the direct call and a real click. The short wait
        // gives an unwanted second frame time to arrive before the count is compared.
        group->tap();
        QTest::mouseClick(group, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(w.server.share().shares().size(), 1);

        s->selectTab(ShareGameSheet::friendsTab);
        ShareRecipientTile* binh = World::tile(s->friendTiles(), "Bình");
        QVERIFY(binh);
        // Only the signed-in user has a connection in this world, so the friend shows as offline.
        QCOMPARE(binh->params().subtitle, QString("Ngoại tuyến"));
        QVERIFY(!binh->showsOnlineDot());
        QTest::mouseClick(binh, Qt::LeftButton);  // the row itself sends too
        QTRY_COMPARE(w.server.share().shares().size(), 2);
        const Json f = w.server.share().shares()[1].frame;
        QCOMPARE(keysOf(f), (QStringList{"event", "room_id", "game_id", "friend_user_id", "game_type", "player_white", "player_black"}));
        QCOMPARE(f["friend_user_id"], Json(w.friendA.toStdString()));
        QCOMPARE(f["player_white"], Json("An"));
        QCOMPARE(f["player_black"], Json("Bình"));
        // The social module turned it into a chat card for the friend.
        QTRY_VERIFY(!w.server.social().chatOf(w.me < w.friendA ? w.me + "|" + w.friendA : w.friendA + "|" + w.me).isEmpty());

        // Reopened: Send again for everyone.
        World::close(s);
        s = w.open(w.game());
        QVERIFY(World::loaded(s));
        // What was shared is remembered by the sheet, not beyond it: a new sheet starts empty
        // although the server already holds two shares.
        QVERIFY(s->sharedTargets().isEmpty());
        QVERIFY(World::tile(s->groupTiles(), "Câu lạc bộ Cờ Tướng Hà Nội")->sendButton());
        s->shareToFriend(w.friendA);
        QTRY_COMPARE(w.server.share().shares().size(), 3);
        QCOMPARE(w.server.share().shares()[2].frame["game_id"], Json("g-77"));
    }

    void externalShare() {
        // Each language gets a World of its own, and it is destroyed at the end of the pass,
        // before the next one sets the default container.
        for (const QString lang : {"vi", "en"}) {
            World w(lang);
            ShareGameSheet* s = w.open(w.game());
            QVERIFY(s);
            s->selectTab(ShareGameSheet::externalTab);
            const QString link = "https://play.example.org/game/room_7";
            QCOMPARE(s->linkLabel()->text(), link);
            const bool vi = lang == "vi";
            QCOMPARE(s->messageLabel()->text(), "🎮 An vs Bình\n" + QString(vi ? "Xem ván đấu" : "Watch Game") + ": " + link);
            QVERIFY(s->copyLinkButton()->text().endsWith(vi ? "Sao chép link" : "Copy Link"));
            QVERIFY(s->shareViaAppsButton()->text().endsWith(vi ? "Chia sẻ qua ứng dụng khác" : "Share via other apps"));
            for (QPushButton* b : {s->copyLinkButton(), s->shareViaAppsButton()}) {
                // Both buttons copy the same link. Without clearing in between, the second would
                // pass on the text left by the first.
                QGuiApplication::clipboard()->clear();
                QTest::mouseClick(b, Qt::LeftButton);
                QCOMPARE(QGuiApplication::clipboard()->text(), link);
                QCOMPARE(s->snackText(), QString(vi ? "Đã sao chép link!" : "Link copied!"));
            }
        }
        {
            // In a tall window the message stays near the buttons it goes with, not at the sheet's foot.
            World w("en", false, {900, 1600});
            ShareGameSheet* s = w.open(w.game());
            QVERIFY(s);
            s->selectTab(ShareGameSheet::externalTab);
            QTest::qWait(60);
            // The button's lower edge and the message's upper edge are both mapped into the
            // sheet's coordinates, so their difference is the gap on screen. Edges at 500 and 540
            // would give 40, within the limit of 64.
            const int buttons = s->shareViaAppsButton()->mapTo(s, QPoint(0, s->shareViaAppsButton()->height())).y();
            const int message = s->messageLabel()->mapTo(s, QPoint(0, 0)).y();
            QVERIFY2(message - buttons <= 64, qPrintable(QString("the message %1 px under the buttons").arg(message - buttons)));
        }
        // Without a web host there is no link to copy.
        World w("en", false, {1280, 720}, false);
        ShareGameSheet* s = w.open(w.game());
        QVERIFY(!s->copyLinkButton()->isEnabled() && !s->shareViaAppsButton()->isEnabled());
    }

    void failedLoadsAndLateReplies() {
        World w("en");
        // A scripted reply serves one request. That is why the groups' failure is scripted again
        // for the second opening, while the friends, not scripted again, load normally there.
        w.server.script("/api/groups", Fault::withStatus(500, Json{{"success", false}}));
        // A success without data is not a failure: the tab shows its empty text and no error is
        // logged.
        w.server.script("/api/friends/list", Fault::withStatus(200, Json{{"success", true}}));
        gLog.clear();
        // While this handler is in place messages go to the list only. It is put back before the
        // result of the wait is checked, because a failed QVERIFY returns at once and would leave
        // it installed for the tests that follow.
        const auto previous = qInstallMessageHandler(keepLog);
        ShareGameSheet* s = w.open(w.game());
        const bool ok = World::loaded(s);
        qInstallMessageHandler(previous);
        QVERIFY(ok);
        QVERIFY(s->groupsEmptyText());
        QCOMPARE(s->groupsEmptyText()->property("plainText").toString(), QString("You haven't joined any groups"));
        QVERIFY(s->friendsEmptyText());
        QCOMPARE(s->friendsEmptyText()->property("plainText").toString(), QString("No friends yet"));
        QCOMPARE(gLog.filter(QRegularExpression("^\\[ShareGame\\] Load groups error: .+")).size(), 1);
        QVERIFY(gLog.filter("Load friends error").isEmpty());

        // Only the groups fail: the friends stay.
        w.server.script("/api/groups", Fault::withStatus(500, Json{{"success", false}}));
        World::close(s);
        s = w.open(w.game());
        QVERIFY(World::loaded(s));
        QVERIFY(s->groupsEmptyText());
        QCOMPARE(s->friendTiles().size(), 2);

        // Closed before the replies: a late failure is still logged, nothing else happens.
        World::close(s);
        // Both replies are held back for 300 ms. The sheet is opened and closed within that time,
        // so they arrive with no sheet to show them.
        w.server.script("/api/groups", Fault{500, QByteArray("{}"), 300});
        w.server.script("/api/friends/list", Fault::delayed(300));
        gLog.clear();
        qInstallMessageHandler(keepLog);
        s = w.open(w.game());
        World::close(s);
        // Longer than the 300 ms delay, so both replies have come in before the log is read.
        QTest::qWait(600);
        qInstallMessageHandler(previous);
        QCOMPARE(gLog.filter("[ShareGame] Load groups error: ").size(), 1);
        QVERIFY(gLog.filter("Load friends error").isEmpty());
    }

    void noShareWithoutAConnection() {
        World w("en");
        ShareGameSheet* s = w.open(w.game());
        QVERIFY(World::loaded(s));
        auto ws = w.c->read(wsRepositoryProvider);
        // The server cuts the socket at the first share and refuses to take it back.
        w.server.share().closeAtNextShare();
        // Called directly, not through a row. The server drops the connection on this frame and
        // does not record it, so the list of shares is still empty below.
        s->shareToGroup(w.groupId);
        // The drop is awaited first, so that the next wait looks at the retries that follow it and
        // not at the state before.
        QTRY_VERIFY(!ws->isConnected());
        // The whole reconnect series, not the pause between two of its tries.
        QTRY_VERIFY_WITH_TIMEOUT(ws->status() == WsStatus::disconnected && !ws->isReconnecting() &&
                                     ws->reconnectAttempts() >= WsRepo::kMaxReconnectAttempts,
                                 5000);
        QVERIFY(w.server.share().shares().isEmpty());

        s->selectTab(ShareGameSheet::friendsTab);
        ShareRecipientTile* binh = World::tile(s->friendTiles(), "Bình");
        QTest::mouseClick(binh->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(s->snackText(), QString("Could not share: not connected to the server"));
        // In the failure's red: the fill the control style draws it with.
        const QVariantList fills = s->snackBar()->property(ControlStyle::kSurfaceColoursProperty).toList();
        // value(0) on an empty list gives an invalid variant instead of reading out of range, so a
        // snack bar without the property fails the comparison and does not crash the test.
        QCOMPARE(fills.value(0).value<QColor>().name(), QString("#e53935"));
        QTest::qWait(100);
        QVERIFY(w.server.share().shares().isEmpty());
        // Looked up again after the failed send. The row must still offer Send and must not be
        // marked as shared, or the user could not try again.
        binh = World::tile(s->friendTiles(), "Bình");
        QVERIFY(binh->sendButton() && !binh->params().isShared);
        QVERIFY(!s->sharedTargets().contains("friend:" + w.friendA));

        // The server is back: the same Send goes once.
        w.server.share().allowReconnects();
        // The retry series has ended by now, and the test does nothing to reconnect but press
        // Send. The wait is long because the frame can only go out once a new connection stands.
        QTest::mouseClick(binh->sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.server.share().shares().size(), 1, 5000);
        QTRY_VERIFY(s->sharedTargets().contains("friend:" + w.friendA));
        // Time for a duplicate to turn up: the share that failed earlier must not be sent along
        // with this one.
        QTest::qWait(200);
        QCOMPARE(w.server.share().sharesBy(w.me).size(), 1);
        QCOMPARE(w.server.share().shares()[0].frame["friend_user_id"], Json(w.friendA.toStdString()));
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        // Two sizes, two themes and two languages make up to eight worlds, and three tabs in each
        // give up to 24 pictures.
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const bool dark : {false, true})
                for (const QString lang : {"vi", "en"}) {
                    if (testsupport::layoutCheckSkips({lang, dark ? "dark" : "light",
                                                       QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}))
                        continue;
                    World w(lang, dark, size);
                    ShareGameSheet* s = w.open(w.game());
                    QVERIFY(World::loaded(s));
                    // One group is shared first, so that the pictures of the groups tab show a row
                    // with its shared badge.
                    s->shareToGroup(w.groupId);
                    QTRY_VERIFY(s->sharedTargets().size() == 1);
                    QTest::qWait(2100);  // the snack bar has gone
                    for (int tab = 0; tab < 3; ++tab) {
                        s->selectTab(tab);
                        QTest::qWait(120);
                        // The call with two arguments fills %2 and %3 together, which leaves %4
                        // and %5 for the size: tab 0, dark, Vietnamese gives
                        // share_tab0_dark_vi_1280x720.
                        const QString name = QString("share_tab%1_%2_%3_%4x%5")
                                                 .arg(tab)
                                                 .arg(dark ? "dark" : "light", lang)
                                                 .arg(size.width())
                                                 .arg(size.height());
                        testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(), name + ".png");
                    }
                }
    }
};

QTEST_MAIN(TestShareGameSheet)
#include "test_share_game_sheet.moc"
