// The player card: the profile read over real HTTP, the card's layout per
// friendship status, and its friend actions against the development server.
#include "group_fixture.h"
#include "account/current_user.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "devserver/leaderboard_module.h"
#include "devserver/profile_module.h"
#include "devserver/social_module.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "services/ws_providers.h"
#include "shell/home_state.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shared/player/player_dialogs.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "social/friends/friend_holders.h"
#include "social/player_card/player_profile_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace grouptest;

namespace {

// Builds the reply body of a successful profile request. Each entry of extra replaces a whole
// top-level value, so a new game_stats block loses the default ones instead of being merged into
// them. A null value under a key that starts with '-' removes the field: {"-country", nullptr}
// sends no country at all, while {"last_login", nullptr} sends an explicit null.
Json profileBody(const QString& id, const QString& status, Json extra = Json::object()) {
    Json data{{"user_id", id.toStdString()},
              {"username", "Lan Anh"},
              {"avatar_url", nullptr},
              {"country", "vn"},
              {"created_at", "2024-03-05T23:30:00Z"},
              {"last_login", "2025-01-06T08:00:00Z"},
              {"friend_status", status.toStdString()},
              {"is_online", true},
              {"elo_ratings", {{"xiangqi", 1650}, {"xiangqi_hidden", 1420}}},
              {"game_stats",
               {{"xiangqi", {{"total_games", 40}, {"wins", 22}, {"losses", 15}, {"draws", 3}, {"win_rate", 55}}},
                {"xiangqi_hidden", {{"total_games", 12}, {"wins", 5}, {"losses", 7}, {"win_rate", 41.666}}}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // front() is read as soon as the value is null, so a key with a null value must not be
        // empty. A dashed key with a non-null value is not a removal: it is stored under its
        // dashed name.
        if (it.value().is_null() && it.key().front() == '-') data.erase(it.key().substr(1));
        else data[it.key()] = it.value();
    }
    return Json{{"success", true}, {"data", data}};
}

// One player at one window, wired to a development server of its own. The member order matters on
// the way down: after the destructor has dropped the window and the container, the world with its
// server goes, then the store, and last the temporary directory the store was given. me is
// borrowed from w and is valid as long as w is.
struct Card {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    GroupWorld w;
    User* me = nullptr;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;

    explicit Card(const QString& language = "vi", bool dark = false, QSize size = {1280, 720},
                  AppVisualStyle style = AppVisualStyle::classic) {
        me = &w.user("Tú", false);
        // The container gets this player's API client and a store in the temporary directory, so
        // the card's requests land in the server log of w, where the tests count them, and nothing
        // is kept from one test to the next.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{apiClientProvider.overrideWithValue(me->api),
                                                                      localStoreProvider.overrideWithValue(store)});
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        CurrentUser user;
        user.id = me->id;
        user.username = "Tú";
        // The signed-in user must carry the same id as me. The card of that id is the player's own
        // and shows neither a report chip nor actions, which ownCardHasNoReportAndNoAction relies
        // on.
        c->notifier(currentUserProvider).setUser(user);
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(size);
        // The scale is computed from the window's size, so it has to follow the resize; set
        // earlier, it would describe the default size and the measurements in the layout tests
        // would be off.
        c->set(screenScaleProvider, ScreenScale::forWindow(window->size()));
        ThemeController& theme = *c->read(themeControllerProvider);
        // Brightness and style are settled before the colours are applied to the application and
        // before any card is built, so a card is laid out once in the look under test and does not
        // change while it is measured.
        theme.setBrightness(dark ? Brightness::dark : Brightness::light);
        c->set(visualStyleProvider, style);
        AppTheme::apply(*qApp, theme.colors());
        window->setObjectName("shotWindow");
        grouptest::groundLikeThePage(window.get(), theme);
        window->show();
        installPlayerProfileDialog(*c);
    }
    ~Card() {
        // The widgets go before the container they are attached to, and the container before the
        // server, which is still alive here as a member. The default is then set back to null, so
        // that the next test starts without this container.
        window.reset();
        c.reset();
        setDefaultContainer(nullptr);
    }
    devserver::DevServer& server() { return w.server; }
    // Opens the card and, unless told otherwise, runs the event loop until loading has ended, well
    // or badly. After 5 seconds it merely warns and still returns the card, so a timeout shows up
    // in the caller's own checks. The plain pointer must not be used once the card may have been
    // deleted; tests that wait for the deletion hold a QPointer instead.
    PlayerProfileDialog* open(const QString& id, bool wait = true) {
        auto* d = showPlayerProfileDialog(*c, window.get(), id);
        if (wait && !QTest::qWaitFor([&] { return !d->state()->isLoading(); }, 5000)) qWarning("the card did not load");
        return d;
    }
    // The reply is scripted before the card opens, because opening it sends the request. The id
    // has to match the path exactly, otherwise the server answers from its own data. A body made
    // for another player therefore needs that player's id as the third argument too.
    QPointer<PlayerProfileDialog> scripted(const Json& body, int status = 200, const QString& id = "u_lan") {
        server().script(QStringLiteral("/api/users/%1/profile").arg(id), devserver::Fault::withStatus(status, body));
        return open(id);
    }
    // Lists the action buttons by object name in child order, so the comparisons check their order
    // as well as their presence. A missing action area and an empty one both give an empty list;
    // tests that care about the difference look for cardActions themselves.
    QStringList buttons(QWidget* d) const {
        QStringList out;
        if (auto* area = d->findChild<QWidget*>("cardActions"))
            for (auto* b : area->findChildren<QPushButton*>()) out << b->objectName();
        return out;
    }
    // A card without a banner reads the same as one with an empty banner. The rows that expect ""
    // accept either.
    QString banner(QWidget* d) const {
        auto* l = d->findChild<QLabel*>("bannerText");
        return l ? l->text() : QString();
    }
    QString text(QWidget* d, const char* name) const {
        auto* l = d->findChild<QLabel*>(name);
        return l ? l->text() : QString("<none>");
    }
    // Collects the notices in the order the list holds them. The entries compared in the tests are
    // already in the card's language, so the expected strings change with the language given to
    // Card.
    QStringList notices() const {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    // Counts over the whole log since the server started or since the last clearRequestLog().
    // Tests that expect an exact number for one click clear the log after the card has loaded, so
    // that the loading requests do not count.
    int requestsTo(const QString& method, const QString& path) const {
        int n = 0;
        for (const auto& r : w.server.requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }
    void shot(const QString& name) {
        // Leaves before the wait, so an ordinary run does not pay the 260 ms for each picture.
        if (!testsupport::screenshotsAsked()) return;
        QTest::qWait(260);  // the layer's opening
        QApplication::processEvents();
        testsupport::saveScreenIfAsked(window, window->grab().toImage(), name);
    }
};

// Reads a profile through the API class alone, with no card or container involved. The callback
// refers to the local api object, which works because the call waits here for the answer. Having
// no answer at all aborts the run, since there would be no result to hand back; a failed answer is
// returned like any other.
PlayerProfileResult read(User& u, const QString& id) {
    PlayerProfileApi api(u.api);
    auto r = testsupport::awaitAnswer<PlayerProfileResult>(
        [&](std::function<void(PlayerProfileResult)> done) { api.getProfile(id, done); });
    if (!r) qFatal("no profile answer");
    return *r;
}

}  // namespace

// The slots that need a server build their own GroupWorld or Card, so friendships, scripted
// replies and request logs do not leak from one to another and the slots can run alone or in any
// order. Slots ending in _data supply the rows for the slot of the same name.
class TestPlayerCard : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a reply with the exact text it must produce. For 401 and 404 the text is
    // fixed and the body is ignored; for 500 the body's error is appended, with a default when
    // there is none. A 200 can still fail, first on its envelope and then on its data.
    void profileFailuresCarryTheirTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << 401 << QByteArray("{}") << "Authentication required";
        QTest::newRow("404") << 404 << QByteArray("{\"error\":\"nope\"}") << "Player not found";
        QTest::newRow("500 with error") << 500 << QByteArray("{\"error\":\"db down\"}") << "Server error: db down";
        QTest::newRow("500 empty") << 500 << QByteArray("{}") << "Server error: Internal server error";
        QTest::newRow("success false") << 200 << QByteArray("{\"success\":false,\"message\":\"x\"}")
                                       << "Invalid response format";
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << "Invalid response format";
        // Success is tied to the status 200 itself: a 201 fails even though its body says success
        // is true.
        QTest::newRow("201") << 201 << QByteArray("{\"success\":true}") << "Failed to get player profile";
        QTest::newRow("data a list") << 200 << QByteArray("{\"success\":true,\"data\":[]}")
                                     << "Error parsing player profile: \"data\" is not an object";
    }
    // The whole reply is scripted, so no player with the id u1 has to exist on the server.
    void profileFailuresCarryTheirTexts() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        GroupWorld w;
        User& u = w.user("Tú", false);
        devserver::Fault f;
        f.status = status;
        f.body = body;
        w.server.script("/api/users/u1/profile", f);
        const auto r = read(u, "u1");
        QVERIFY(!r.ok());
        QCOMPARE(r.errorText, text);
        // The kind is the same for all rows, including those with status 200. A caller that needs
        // to tell a missing player from a server failure cannot do so by the kind.
        QCOMPARE(r.error->kind, ApiErrorKind::BadResponse);
    }

    // 503 stands for the statuses without a text of their own. The result keeps the wording that
    // starts with the status, and is not folded into the "Server error" text that belongs to 500.
    void otherStatusesPassTheClientErrorOn() {
        GroupWorld w;
        User& u = w.user("Tú", false);
        w.server.script("/api/users/u1/profile", devserver::Fault::withStatus(503, Json{{"error", "busy"}}));
        const auto r = read(u, "u1");
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText.startsWith("HTTP 503"), qPrintable(r.errorText));
        QVERIFY(!r.errorText.startsWith("Server error"));
    }

    void profileFieldsAreReadStrictly() {
        GroupWorld w;
        User& u = w.user("Tú", false);
        // Scripts one reply and reads it at once, so each call pairs one body with one result and
        // no scripted reply is left over for the next case.
        auto script = [&](const Json& body) {
            w.server.script("/api/users/u1/profile", devserver::Fault::withStatus(200, body));
            return read(u, "u1");
        };
        // An empty overall block gives no overall entry.
        auto r = script(profileBody("u1", "none", {{"game_stats", {{"xiangqi", {{"wins", 3}}}, {"overall", Json::object()}}}}));
        QVERIFY(r.ok());
        QVERIFY(!r.profile->gameStats.overall);
        QCOMPARE(r.profile->gameStats.xiangqi->wins, 3);
        // Counters missing inside a statistics block become zero and do not fail the profile. The
        // rate is not worked out from the wins either: 3 wins without a total or a rate stay 0
        // games and 0.0.
        QCOMPARE(r.profile->gameStats.xiangqi->totalGames, 0);
        QCOMPARE(r.profile->gameStats.xiangqi->winRate, 0.0);
        // Null last login and a missing online flag stay absent.
        r = script(profileBody("u1", "none", {{"last_login", nullptr}, {"-is_online", nullptr}}));
        QVERIFY(r.ok());
        QVERIFY(!r.profile->lastLogin);
        QVERIFY(!r.profile->isOnline);
        // The time in the body is 23:30 UTC. The date must remain 5 March; a conversion to local
        // time would give 6 March on a machine east of UTC.
        QCOMPARE(r.profile->createdAt.date(), QDate(2024, 3, 5));
        // Required keys and types.
        for (const auto& [extra, needle] :
             {std::pair{Json{{"-friend_status", nullptr}}, "friend_status"}, std::pair{Json{{"-game_stats", nullptr}}, "game_stats"},
              std::pair{Json{{"user_id", 7}}, "user_id"}, std::pair{Json{{"created_at", "yesterday"}}, "created_at"}}) {
            // One field is broken at a time, by leaving it out or by giving it a wrong type or
            // format. A numeric user_id is refused, not turned into text. The message has to name
            // the field, so that a report of the error leads to the cause.
            r = script(profileBody("u1", "none", extra));
            QVERIFY(!r.ok());
            QVERIFY2(r.errorText.startsWith("Error parsing player profile: ") && r.errorText.contains(needle),
                     qPrintable(r.errorText));
        }
    }

    // An id containing a slash would otherwise split into two path segments and reach a different
    // route. The answer itself is of no interest here, so it is discarded; what counts is the
    // request as the server received it.
    void theIdIsOneEncodedSegment() {
        GroupWorld w;
        User& u = w.user("Tú", false);
        (void)read(u, "a/b");
        const auto requests = w.server.requests();
        QVERIFY(!requests.isEmpty());
        // rawPath is compared because it keeps the percent encoding, where %2F shows that the
        // slash was sent as part of the id.
        QCOMPARE(requests.last().rawPath, QString("/api/users/a%2Fb/profile"));
        QCOMPARE(w.server.requests().last().header("Content-Type"), QByteArray("application/json"));
    }

    // Nothing is scripted here: the profile is put together by the server's own modules, which
    // checks that its real replies pass the strict reading tested above.
    void theServerProfileOfASeededPlayer() {
        GroupWorld w;
        User& me = w.user("Tú", false);
        User& other = w.user("Lan", false);
        w.server.auth().setRating(other.id, 2, 2, 1777);
        // 6 wins, 3 losses and 1 draw make the 10 games expected below, and 6 of 10 gives the rate
        // of 60.0.
        w.server.leaderboard().addResults(other.id, 2, 6, 3, 1);
        w.server.social().makeFriends(me.id, other.id);
        auto r = read(me, other.id);
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        QCOMPARE(r.profile->friendStatus, QString("friend"));
        QCOMPARE(r.profile->eloRatings->xiangqi, 1777);
        QCOMPARE(r.profile->gameStats.xiangqi->totalGames, 10);
        QCOMPARE(r.profile->gameStats.xiangqi->winRate, 60.0);
        QVERIFY(!r.profile->lastLogin);  // never signed in
        QCOMPARE(r.profile->isOnline, std::optional<bool>(false));
        User& blocker = w.user("Minh", false);
        User& blocked = w.user("Hoa", false);
        // The two blocks run in opposite directions. Seen by the same reader, the player who
        // blocked them is "blocked_by_user" and the player they blocked themselves is "blocked";
        // mixing up the arguments would swap the two results.
        w.server.social().block(blocker.id, me.id);
        w.server.social().block(me.id, blocked.id);
        QCOMPARE(read(me, blocker.id).profile->friendStatus, QString("blocked_by_user"));
        QCOMPARE(read(me, blocked.id).profile->friendStatus, QString("blocked"));
        // One's own profile comes back as "none", the same status as a stranger's. The card
        // therefore has to recognise its owner by id, not by status.
        QCOMPARE(read(me, me.id).profile->friendStatus, QString("none"));
        QVERIFY(read(me, me.id).profile->lastLogin);  // signed in: these very calls
        r = read(me, "nobody");
        QCOMPARE(r.errorText, QString("Player not found"));
    }

    // Pure functions, tested without server or window. They pick the numbers for a tab and turn
    // them into the text shown on the card.
    void statisticsAndTextFormats() {
        PlayerGameStats stats;
        stats.chess = GameTypeStats{4, 1, 3, 0, 25};
        stats.xiangqiHidden = GameTypeStats{6, 5, 1, 0, 83.3};
        // No statistics for the type and no overall: the sum with its own rate.
        GameTypeStats sum = chooseCardStats(stats, "xiangqi");
        // 4 and 6 games add up to 10, and 1 and 5 wins to 6, so the rate is 60.0. Averaging the
        // two stored rates, 25 and 83.3, would give about 54 and is not what the sum does.
        QCOMPARE(sum.totalGames, 10);
        QCOMPARE(sum.wins, 6);
        QCOMPARE(cardWinRateText(sum), QString("60.0%"));
        QCOMPARE(chooseCardStats(stats, "xiangqi_hidden").winRate, 83.3);
        // An overall block takes precedence over the sum as soon as it is present, even with zero
        // games. With no games there is no rate to speak of, hence the dashes instead of the 60.0%
        // from above.
        stats.overall = GameTypeStats{0, 0, 0, 0, 0};
        QCOMPARE(cardWinRateText(chooseCardStats(stats, "xiangqi")), QString("---"));
        // Dashes are for no games. Three games without a win are a real rate of zero and are shown
        // as such.
        QCOMPARE(cardWinRateText(GameTypeStats{3, 0, 3, 0, 0}), QString("0.0%"));
        // The stored rate is shown as it came: 1 win in 3 games would be 33.3, yet the text says
        // 45.0%.
        QCOMPARE(cardWinRateText(GameTypeStats{3, 1, 2, 0, 45}), QString("45.0%"));
        QCOMPARE(cardDateText(QDateTime::fromString("2024-03-05T23:30:00Z", Qt::ISODate)), QString("05/03/2024"));
        // The date is taken in the offset it was written with. This moment is already 04:30 on 6
        // March in UTC, but the card still shows the 5th, and the result does not depend on the
        // machine's time zone.
        QCOMPARE(cardDateText(QDateTime::fromString("2024-03-05T23:30:00-05:00", Qt::ISODate)), QString("05/03/2024"));
    }

    // Status, banner text and the action buttons in their order. An empty banner means that the
    // status says nothing beyond the buttons offered.
    void layoutPerFriendshipStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("friend") << "friend" << "Already friends"
                                << QStringList{"messageButton", "inviteButton", "unfriendButton"};
        QTest::newRow("none") << "none" << "" << QStringList{"sendRequestButton"};
        QTest::newRow("request_sent") << "request_sent" << "Friend request sent" << QStringList{"cancelRequestButton"};
        QTest::newRow("request_received") << "request_received" << "Friend request received"
                                          << QStringList{"acceptButton", "declineButton", "blockButton"};
        QTest::newRow("blocked") << "blocked" << "Blocked" << QStringList{"unblockButton"};
        // The profile is still shown to a blocked reader, but with the banner alone and no action.
        QTest::newRow("blocked_by_user") << "blocked_by_user" << "Blocked by user" << QStringList{};
        // A status the card does not know is treated like "none": no banner and the offer to send
        // a request, so a new value from the server does not leave the card without actions.
        QTest::newRow("unknown") << "pending_review" << "" << QStringList{"sendRequestButton"};
    }
    void layoutPerFriendshipStatus() {
        QFETCH(QString, status);
        QFETCH(QString, banner);
        QFETCH(QStringList, buttons);
        Card card("en");
        auto d = card.scripted(profileBody("u_lan", status));
        QVERIFY(d);
        QCOMPARE(card.buttons(d), buttons);
        QCOMPARE(card.banner(d), banner);
        // At 1280 x 720 every action is in view without scrolling the card.
        QCoreApplication::processEvents();
        for (const QString& name : buttons) {
            auto* b = d->findChild<QPushButton*>(name);
            // The button's position is translated to window coordinates first, because its own
            // geometry is relative to its direct parent and could not be compared with the window.
            const QRect r(b->mapTo(card.window.get(), QPoint(0, 0)), b->size());
            // The second half checks that the button's centre lies on the card. The card's
            // geometry is given in its parent's coordinates, so the point is mapped from the
            // window to that parent before the test.
            QVERIFY2(card.window->rect().contains(r) && d->geometry().contains(d->parentWidget()->mapFrom(card.window.get(), r.center())),
                     qPrintable(name));
            // Walks up from the button to the card. Meeting cardContent on the way would mean that
            // the action sits inside the scrolling part and could move out of view. The walk ends
            // because the button was found beneath d.
            for (QWidget* up = b->parentWidget(); up != d; up = up->parentWidget())
                QVERIFY2(up->objectName() != "cardContent", qPrintable(name + " scrolls with the card"));
        }
        QVERIFY(d->findChild<QPushButton*>("reportChip"));
        QCOMPARE(card.text(d, "cardName"), QString("Lan Anh"));
        QCOMPARE(card.text(d, "presenceText"), QString("Online"));
        QVERIFY(d->findChild<QWidget*>("flagBadge"));
        card.shot(QStringLiteral("player_card_status_%1_en_light.png").arg(status));
    }

    // On the dark theme nothing light shows at the card's rounded corners (the panel's own fill once stood
    // out between its rim and the pattern), in every style and both window sizes.
    void cornersShowNothingLightOnTheDarkTheme_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("size");
        for (AppVisualStyle style : {AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal})
            for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(visualStyleStorageKey(style)).arg(size.width()).arg(size.height())))
                    << int(style) << size;
    }
    // The whole window is grabbed, not the card alone, so that the pixels outside the rounding
    // show what really lies behind them. Card coordinates are used directly as image pixels, which
    // holds at a device pixel ratio of 1.
    void cornersShowNothingLightOnTheDarkTheme() {
        QFETCH(int, style);
        QFETCH(QSize, size);
        Card card("en", true, size, AppVisualStyle(style));
        auto d = card.scripted(profileBody("u_lan", "friend"));
        QVERIFY(d);
        QTest::qWait(260);  // the layer's opening
        QCoreApplication::processEvents();
        const QImage shot = card.window->grab().toImage();
        const QPoint origin = d->mapTo(card.window.get(), QPoint(0, 0));
        const QPoint corners[] = {origin, origin + QPoint(d->width() - 1, 0), origin + QPoint(0, d->height() - 1),
                                  origin + QPoint(d->width() - 1, d->height() - 1)};
        // Paired by index with corners: each direction points from its corner to the middle of the
        // card. Steps 0 to 15 follow the diagonal from the corner pixel inwards, across the
        // rounding, the rim and the start of the panel.
        const QPoint inward[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (int i = 0; i < 4; ++i)
            for (int step = 0; step < 16; ++step) {
                const QPoint at = corners[i] + inward[i] * step;
                const QColor c = shot.pixelColor(at);
                QVERIFY2(relativeLuminance(c) < 0.5, qPrintable(QStringLiteral("corner %1, %2 px in: %3").arg(i).arg(step).arg(c.name())));
            }
    }

    // In the dark theme the card's ground is the brown wood of the other dark dialogs, in every
    // visual style: the pattern under it shows only faintly, never as a grey of its own.
    void theDarkGroundIsTheDialogsWood_data() {
        QTest::addColumn<int>("style");
        for (AppVisualStyle style : {AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal})
            QTest::newRow(qPrintable(visualStyleStorageKey(style))) << int(style);
    }
    void theDarkGroundIsTheDialogsWood() {
        QFETCH(int, style);
        Card card("en", true, {1280, 720}, AppVisualStyle(style));
        auto d = card.scripted(profileBody("u_lan", "friend"));
        QVERIFY(d);
        QTest::qWait(260);
        QCoreApplication::processEvents();
        const QImage shot = d->grab().toImage();
        // The strip inside the rim, beside the content, down the middle of the card.
        qint64 r = 0, g = 0, b = 0, n = 0;
        // The mean over 8 columns and the middle third of the height evens out the pattern, so a
        // single light or dark stroke does not decide the result. The columns from 6 to 13 stay
        // between the rim and the content; a wider rim or margin would call for other limits.
        for (int y = d->height() / 3; y < d->height() * 2 / 3; ++y)
            for (int x = 6; x < 14; ++x) {
                const QColor c = shot.pixelColor(x, y);
                r += c.red(), g += c.green(), b += c.blue(), ++n;
            }
        const QColor ground(int(r / n), int(g / n), int(b / n));
        // The wood is looked up with the fixed kAppVisualStyle, not with the style of the row, so
        // the three styles are all held to the same colour.
        const QColor wood = themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetFill);
        // The channel that is furthest off decides. A sum or an average could hide a shift in one
        // channel, such as a blue raised towards grey.
        const int off = std::max({std::abs(ground.red() - wood.red()), std::abs(ground.green() - wood.green()),
                                  std::abs(ground.blue() - wood.blue())});
        QVERIFY2(off <= 10, qPrintable(QStringLiteral("ground %1, the dialogs' wood %2").arg(ground.name(), wood.name())));
    }

    // A card whose content fits is as high as it: in a tall window no empty
    // band opens between the dates and the actions, whatever the actions are.
    void noBandAboveTheActions_data() {
        // The three statuses cover one button, three buttons and no action area at all, each in a
        // wide and a tall window.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QSize>("size");
        for (const char* status : {"none", "friend", "blocked_by_user"})
            for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(status).arg(size.width()).arg(size.height())))
                    << QString(status) << size;
    }
    void noBandAboveTheActions() {
        QFETCH(QString, status);
        QFETCH(QSize, size);
        Card card("en", false, size);
        auto d = card.scripted(profileBody("u_lan", status));
        QVERIFY(d);
        QTest::qWait(260);  // the layer's opening
        QCoreApplication::processEvents();
        auto* scroll = d->findChild<QScrollArea*>("cardScroll");
        QVERIFY(scroll);
        if (scroll->verticalScrollBar()->maximum() > 0) return;  // at its cap, the content scrolls: no band to find
        // The last-online date is the lower of the two where it is present; a profile without it
        // ends with the joining date.
        QWidget* dates = d->findChild<QLabel*>("lastOnlineDate");
        if (!dates) dates = d->findChild<QLabel*>("joinedDate");
        QVERIFY(dates);
        const int datesFoot = dates->mapTo(d, QPoint(0, dates->height())).y();
        QWidget* actions = d->findChild<QWidget*>("cardActions");
        // Without an action area the card's own bottom edge is what follows the dates, so a band
        // below them is found in that case too.
        const int next = actions ? actions->mapTo(d, QPoint(0, 0)).y() : d->height();
        // The content's foot margin, the actions' own and a row gap: the spacing the card keeps elsewhere.
        const int keeps = int(ScreenScale::forWindow(size).r(24 + 12 + 16)) + 2;
        // keeps is the scaled 52 px plus 2 px of tolerance: at a scale of 1, a gap of up to 54 px
        // passes. The message carries the measured numbers, so a failure can be judged without
        // running it again.
        QVERIFY2(next - datesFoot <= keeps, qPrintable(QStringLiteral("%1x%2: %3 px between the dates and what follows (keeps %4) in a %5 px card")
                                                           .arg(size.width()).arg(size.height()).arg(next - datesFoot).arg(keeps).arg(d->height())));
    }

    // With status "none" another player's card would offer a friend request. Here the id is the
    // signed-in user's, and that alone removes both the actions and the report chip.
    void ownCardHasNoReportAndNoAction() {
        Card card;
        auto d = card.scripted(profileBody(card.me->id, "none"), 200, card.me->id);
        QVERIFY(d);
        QVERIFY(!d->findChild<QPushButton*>("reportChip"));
        QVERIFY(!d->findChild<QWidget*>("cardActions"));
        QCOMPARE(card.text(d, "cardId"), "#" + card.me->id);
    }

    // The profile is reduced to what a new player may have: one rating, zero games, no country and
    // no last login. Missing values must drop their labels or show a neutral text, and changing
    // the tab must work from the data already loaded.
    void statsGridRatingAndTabsSendNothing() {
        Card card("en");
        auto d = card.scripted(profileBody("u_lan", "none",
                                           {{"elo_ratings", {{"xiangqi", 1650}}},
                                            {"-last_login", nullptr},
                                            {"-country", nullptr},
                                            {"game_stats", {{"xiangqi", {{"total_games", 0}}}}}}));
        QVERIFY(d);
        QCOMPARE(card.text(d, "statRate"), QString("---"));
        QCOMPARE(card.text(d, "ratingValue"), QString("1650"));
        QCOMPARE(card.text(d, "joinedDate"), QString("05/03/2024"));
        QCOMPARE(card.text(d, "lastOnlineDate"), QString("<none>"));
        QVERIFY(!d->findChild<QWidget*>("flagBadge") && !d->findChild<QWidget*>("flagPlaceholder"));
        // Taken after the card has loaded, so the same number at the end shows that the tab change
        // sent no request.
        const int before = card.server().requests().size();
        d->findChild<QPushButton*>("tab_xiangqi_hidden")->click();
        QApplication::processEvents();
        QCOMPARE(d->state()->selectedGameType(), QString("xiangqi_hidden"));
        // The caption in the type's own hue (amber), deepened until it reads on the pale panel.
        QLabel* caption = nullptr;
        // The caption is picked out by its text among the labels of the rating card, since the
        // value sits there as well.
        for (auto* l : d->findChild<QWidget*>("ratingCard")->findChildren<QLabel*>())
            if (l->text() == "ELO") caption = l;
        QVERIFY(caption);
        const QColor amber(0xF5, 0x9E, 0x0B), shown = caption->palette().color(QPalette::WindowText);
        // The hue may differ by 3 degrees, which leaves the colour recognisably amber, while its
        // lightness is free to change. The contrast check then demands that it was darkened far
        // enough for the pale ground.
        QVERIFY2(qAbs(shown.hsvHue() - amber.hsvHue()) <= 3, qPrintable(shown.name()));
        QVERIFY2(contrastRatio(shown, QColor(0xC8, 0xB8, 0x98)) >= 4.0, qPrintable(shown.name()));
        // The ratings block exists but has no entry for this type, which shows as 0. Leaving out
        // the rating card is reserved for a profile with no ratings block, tested at the end.
        QCOMPARE(card.text(d, "ratingValue"), QString("0"));
        QCOMPARE(card.text(d, "statTotal"), QString("0"));
        // Gives a request that is sent late time to reach the log; comparing at once could miss
        // it.
        QTest::qWait(50);
        QCOMPARE(card.server().requests().size(), before);
        // No ratings at all: no rating card.
        d->closeRequested();
        // A second card in the same window. The lookups start from d, so remains of the card just
        // closed cannot be found by mistake.
        d = card.scripted(profileBody("u_lan", "none", {{"-elo_ratings", nullptr}}));
        QVERIFY(!d->findChild<QWidget*>("ratingCard"));
    }

    void theEntryOpensOnTheGameTypeAsked() {
        Card card("en");
        // The trailing -1 keeps the scripted reply in place for all four openings below; the
        // scripts without it are each used for a single load.
        card.server().script("/api/users/u_lan/profile", devserver::Fault::withStatus(200, profileBody("u_lan", "none")), -1);
        struct Case {
            std::optional<GameKind> kind;
            QString shown, rating;
        };
        // The card has no chess tab: a chess list opens it on its first.
        for (const Case& k : {Case{std::nullopt, "xiangqi", "1650"}, Case{GameKind::xiangqi_hidden, "xiangqi_hidden", "1420"},
                              Case{GameKind::xiangqi, "xiangqi", "1650"}, Case{GameKind::chess, "xiangqi", "1650"}}) {
            // This is the entry that other screens call. The card is then looked up in the window,
            // and since the helper open() is not involved, the test has to wait for the loading
            // itself.
            openPlayerProfileDialog(card.window.get(), "u_lan", k.kind);
            QPointer<PlayerProfileDialog> d = card.window->findChild<PlayerProfileDialog*>();
            QVERIFY(d);
            QTRY_VERIFY(!d->state()->isLoading());
            QCOMPARE(d->state()->selectedGameType(), k.shown);
            QCOMPARE(card.text(d, "ratingValue"), k.rating);
            d->closeRequested();
            // Waits for the deletion, not just the closing. Otherwise findChild in the next round
            // could return the old card and the check would read the previous tab.
            QTRY_VERIFY(!d);
        }
    }

    // The clipboard gets the bare id, although the card shows it with a leading '#'. The notice
    // must be in the language of the card, here English.
    void copyNoticeFollowsTheLanguage() {
        Card card("en");
        auto d = card.scripted(profileBody("u_lan", "none"));
        d->findChild<QPushButton*>("copyId")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("u_lan"));
        QVERIFY(card.notices().contains("ID copied: u_lan"));
    }

    // The server's own words, "db down", are not shown; the player reads a general text in their
    // language.
    void failedLoadShowsTheErrorAndRetryLoadsAgain() {
        Card card("vi");
        card.server().script("/api/users/u_lan/profile", devserver::Fault::withStatus(500, Json{{"error", "db down"}}));
        auto d = card.open("u_lan");
        QVERIFY(d->findChild<QWidget*>("cardError"));
        QCOMPARE(card.text(d, "errorText"), QString("Lỗi máy chủ"));
        card.shot("player_card_failed_vi_light.png");
        // The new reply is scripted after the first one has been used up and before the click, so
        // the retry is the request that receives it.
        card.server().script("/api/users/u_lan/profile", devserver::Fault::withStatus(200, profileBody("u_lan", "none")));
        d->findChild<QPushButton*>("cardRetry")->click();
        // The retry runs asynchronously. The appearance of cardContent is awaited because the
        // content is built from the loaded profile, and the error must be cleared along with it.
        QVERIFY(QTest::qWaitFor([&] { return d->findChild<QWidget*>("cardContent") != nullptr; }, 5000));
        QVERIFY(!d->state()->error());
    }

    // The card failed while the server was away: when the socket comes back
    // it loads again by itself, as the lists do.
    void aFailedCardLoadsAgainWhenTheConnectionReturns() {
        Card card("en");
        card.server().script("/api/users/u_lan/profile", devserver::Fault::withStatus(500, Json{{"error", "db down"}}));
        QPointer<PlayerProfileDialog> d = card.open("u_lan");
        QVERIFY(d->findChild<QWidget*>("cardError"));
        QTRY_VERIFY(d->findChild<QPushButton*>("cardRetry")->isVisible());  // past the entrance
        card.server().script("/api/users/u_lan/profile", devserver::Fault::withStatus(200, profileBody("u_lan", "none")));
        // The provider is a counter and its change is the signal. Raising it by one stands in for
        // a returning socket, with no connection needed; setting the same value again would be no
        // change to react to.
        card.c->set(connectionReturnsProvider, card.c->read(connectionReturnsProvider) + 1);
        QVERIFY(QTest::qWaitFor([&] { return d && d->findChild<QWidget*>("cardContent") != nullptr; }, 5000));
        QVERIFY(!d->state()->error());
    }

    // A player the server does not know (a history row's bot): the card's own
    // not-found view in its look, no retry, and its close.
    void anUnknownPlayerHasItsOwnView_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("vi") << "vi" << "Không tìm thấy người chơi";
        QTest::newRow("en") << "en" << "Player not found";
    }
    // A 404 leads to a view other than cardError. Trying again could not help, so there is no
    // retry, and the close button takes its place as the way out.
    void anUnknownPlayerHasItsOwnView() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        Card card(language);
        card.server().script("/api/users/bot_12/profile", devserver::Fault::withStatus(404, Json{{"message", "Not found"}}));
        QPointer<PlayerProfileDialog> d = card.open("bot_12");
        QVERIFY(d->findChild<QWidget*>("cardUnknown"));
        QCOMPARE(card.text(d, "errorTitle"), title);
        // The general text for a 404 speaks of a missing resource, in either language. It must not
        // appear here, where the thing missing is a player.
        QVERIFY(!card.text(d, "errorText").contains("Resource") && !card.text(d, "errorText").contains("tài nguyên"));
        QVERIFY(!d->findChild<QPushButton*>("cardRetry"));
        card.shot("player_card_unknown_" + language + ".png");
        d->findChild<QPushButton*>("cardClose")->click();
        QTRY_VERIFY(!d);
    }

    // The answer arrives after the card was closed. A closed state must ignore it, since applying
    // it would change and notify a card that is on its way out.
    void closingWhileLoadingChangesNothing() {
        Card card;
        devserver::Fault slow = devserver::Fault::delayed(1500);
        card.server().script("/api/users/u_lan/profile", slow);
        auto d = card.open("u_lan", false);
        QTest::qWait(60);
        card.shot("player_card_loading_vi_light.png");
        QVERIFY(d->findChild<QWidget*>("cardLoading"));
        d->state()->markClosed();
        // Together with the 60 ms above this passes the delay of 1500 ms, so the answer has come
        // in by now. The state still says loading and holds no profile, which shows that the
        // answer was dropped.
        QTest::qWait(1600);
        QVERIFY(d->state()->isLoading());
        QVERIFY(!d->state()->profile());
    }

    // ---- friend actions against the social module ----------------------

    void sendRequestTellsRefreshesClosesAndReloads() {
        Card card;
        User& lan = card.w.user("Lan", false);
        card.server().social().setUnreadNotifications(card.me->id, 4);
        auto d = card.open(lan.id);
        QCOMPARE(card.buttons(d), QStringList{"sendRequestButton"});
        QSignalSpy closed(d, &PlayerProfileDialog::closeRequested);
        // From here on the log holds the consequences of the click alone, which makes the exact
        // counts below possible.
        card.server().clearRequestLog();
        d->findChild<QPushButton*>("sendRequestButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, 5000));
        const auto posts = card.server().requestsTo("/api/friends/request");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json(), Json({{"to_user_id", lan.id.toStdString()}}));
        QVERIFY(card.notices().contains("Đã gửi lời mời kết bạn"));
        // The overview is fetched once, and the 4 unread notifications set on the server above
        // have reached the home state by the time the card closes.
        QCOMPARE(card.requestsTo("GET", "/api/friends/overview"), 1);
        QCOMPARE(card.c->read(homeControllerProvider).unreadNotificationsCount, 4);
        // The list of sent requests may be read after the card has closed, so it is awaited
        // instead of compared at once.
        QVERIFY(QTest::qWaitFor([&] { return card.requestsTo("GET", "/api/friends/requests/sent") == 1; }, 3000));
        QCOMPARE(card.server().social().requests().size(), 1);
    }

    // The profile claims a request that the server does not have. Accepting needs the id of a
    // pending request, so without one the action ends in a failure notice, sends no answer and
    // leaves the card open.
    void acceptWithoutPendingRequestSendsNoAnswer() {
        Card card;
        User& lan = card.w.user("Lan", false);
        card.server().script(QStringLiteral("/api/users/%1/profile").arg(lan.id),
                             devserver::Fault::withStatus(200, profileBody(lan.id, "request_received")));
        auto d = card.open(lan.id);
        QSignalSpy closed(d, &PlayerProfileDialog::closeRequested);
        d->findChild<QPushButton*>("acceptButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return !card.notices().isEmpty(); }, 5000));
        QVERIFY2(card.notices().last().startsWith("Thao tác thất bại: "), qPrintable(card.notices().last()));
        QCOMPARE(card.requestsTo("POST", "/api/friends/respond"), 0);
        QCOMPARE(closed.count(), 0);
    }

    void ofTwoPendingRequestsTheFirstIsAnswered() {
        Card card;
        User& lan = card.w.user("Lan", false);
        // Two requests from the same player are pending at once. The answer needs one request id,
        // so this pins down which of them is taken.
        const QString older = card.server().social().addRequest(lan.id, card.me->id);
        const QString newer = card.server().social().addRequest(lan.id, card.me->id);
        auto d = card.open(lan.id);
        QCOMPARE(card.buttons(d), (QStringList{"acceptButton", "declineButton", "blockButton"}));
        QSignalSpy closed(d, &PlayerProfileDialog::closeRequested);
        d->findChild<QPushButton*>("acceptButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, 5000));
        // The server lists the newest first.
        const auto answers = card.server().requestsTo("/api/friends/respond");
        QCOMPARE(answers.size(), 1);
        QCOMPARE(QString::fromStdString(answers[0].json()["request_id"].get<std::string>()), newer);
        QVERIFY(card.server().social().areFriends(card.me->id, lan.id));
        QVERIFY(card.notices().contains("Đã chấp nhận lời mời kết bạn"));
        // Accepting answers a single request. The older one remains pending even though the two
        // players are friends now.
        QCOMPARE(card.server().social().request(older)->status, QString("pending"));
    }

    // The status is 200 but the body says success is false, which must count as a failure. The
    // notice uses the app's own wording and keeps the server's "not today" out of it.
    void failedBlockKeepsTheCardOpenAndReloadsNothing() {
        Card card;
        User& lan = card.w.user("Lan", false);
        card.server().social().addRequest(lan.id, card.me->id);
        auto d = card.open(lan.id);
        QSignalSpy closed(d, &PlayerProfileDialog::closeRequested);
        card.server().script(QStringLiteral("/api/friends/%1/block").arg(lan.id),
                             devserver::Fault::withStatus(200, Json{{"success", false}, {"error", "not today"}}));
        card.server().clearRequestLog();
        d->findChild<QPushButton*>("blockButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return !card.notices().isEmpty(); }, 5000));
        const QString text = card.notices().last();
        QVERIFY2(text.startsWith("Chặn thất bại: ") && !text.contains("not today"), qPrintable(text));
        // A closing or a reload would follow the notice, so some time is allowed before checking
        // that neither happened.
        QTest::qWait(100);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(card.requestsTo("GET", "/api/friends/list"), 0);
        QCOMPARE(card.requestsTo("GET", "/api/friends/overview"), 0);
    }

    void failedUnfriendIsReportedAndTheCardStays() {
        Card card("en");
        User& lan = card.w.user("Lan", false);
        card.server().social().makeFriends(card.me->id, lan.id);
        auto d = card.open(lan.id);
        QCOMPARE(card.buttons(d), (QStringList{"messageButton", "inviteButton", "unfriendButton"}));
        QSignalSpy closed(d, &PlayerProfileDialog::closeRequested);
        card.server().script(QStringLiteral("/api/friends/%1").arg(lan.id),
                             devserver::Fault::withStatus(200, Json{{"success", false}, {"error", "locked"}}));
        d->findChild<QPushButton*>("unfriendButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return !card.notices().isEmpty(); }, 5000));
        QCOMPARE(card.notices().last(), QString("An error occurred, please try again."));
        QVERIFY(!card.notices().contains("Friend removed successfully!"));
        QCOMPARE(closed.count(), 0);
        // The failure is also kept in the friend controller, where other parts of the app can see
        // it, and not just told in a notice.
        QVERIFY(card.c->read(friendHttpControllerProvider).hasError());
        // (The scripted reply replaces the server's answer, not its work.)
        card.server().social().makeFriends(card.me->id, lan.id);
        // Then a removal that goes through closes the card and says so.
        d->findChild<QPushButton*>("unfriendButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, 5000));
        // contains() is used here, while the first attempt took the last notice: the earlier
        // failure notice may still be in the list.
        QVERIFY(card.notices().contains("Friend removed successfully!"));
        QCOMPARE(card.c->read(noticeListProvider)->notices().back().lifeMs, 2000);
        QVERIFY(!card.server().social().areFriends(card.me->id, lan.id));
    }

    // The reply is held back, so the card is closed while the request is under way. The request
    // itself still counts on the server, but a closed card must neither tell about it nor refresh
    // the overview.
    void closedCardShowsNothingAfterASend() {
        Card card;
        User& lan = card.w.user("Lan", false);
        auto d = card.open(lan.id);
        card.server().script("/api/friends/request", devserver::Fault::delayed(200));
        d->findChild<QPushButton*>("sendRequestButton")->click();
        d->closeRequested();
        QVERIFY(QTest::qWaitFor([&] { return card.server().social().requests().size() == 1; }, 3000));
        // The server has recorded the request at this point; the extra time gives a late notice or
        // refresh the chance to show up before both are ruled out.
        QTest::qWait(150);
        QVERIFY(card.notices().isEmpty());
        QCOMPARE(card.requestsTo("GET", "/api/friends/overview"), 0);
    }

    // Produces pictures for viewing and runs when they are asked for. Without skips there are 8
    // combinations of language, brightness and size; each gives 7 pictures in the classic style
    // and 1 in each of the other two, 72 in all.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        const QStringList statuses{"friend", "none", "request_sent", "request_received", "blocked", "blocked_by_user"};
        for (const QString lang : {"vi", "en"})
            for (bool dark : {false, true})
                for (QSize size : {QSize(1280, 720), QSize(900, 1600)})
                    for (AppVisualStyle style : {AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal}) {
                        // Lets a run be narrowed to some languages, themes, styles or sizes. The
                        // check comes before any Card is built, so a skipped combination costs
                        // nothing.
                        if (testsupport::layoutCheckSkips({lang, dark ? "dark" : "light", visualStyleStorageKey(style),
                                                           QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}))
                            continue;
                        const bool full = style == AppVisualStyle::classic;
                        // Statuses differ in content and not in style, so the full set is taken in
                        // the classic style. The other styles show request_received, which has
                        // both a banner and three buttons.
                        for (const QString& status : full ? statuses : QStringList{"request_received"}) {
                            // A new card, server and window for each picture, destroyed at the end
                            // of the round, so that no notice or leftover of one status appears in
                            // the next picture.
                            Card card(lang, dark, size, style);
                            auto d = card.scripted(profileBody("u_lan", status));
                            QVERIFY(d);
                            card.shot(QStringLiteral("card_%1_%2_%3_%4_%5x%6.png")
                                          .arg(status, lang, dark ? "dark" : "light", visualStyleStorageKey(style))
                                          .arg(size.width())
                                          .arg(size.height()));
                        }
                        if (!full) continue;
                        // As a hidden-piece game opens it: on the hidden-piece tab.
                        Card card(lang, dark, size, style);
                        card.server().script("/api/users/u_lan/profile", devserver::Fault::withStatus(200, profileBody("u_lan", "none")), -1);
                        openPlayerProfileDialog(card.window.get(), "u_lan", GameKind::xiangqi_hidden);
                        QPointer<PlayerProfileDialog> d = card.window->findChild<PlayerProfileDialog*>();
                        QVERIFY(d);
                        QTRY_VERIFY(!d->state()->isLoading());
                        QCOMPARE(d->state()->selectedGameType(), QString("xiangqi_hidden"));
                        card.shot(QStringLiteral("card_hidden_tab_%1_%2_%3x%4.png")
                                      .arg(lang, dark ? "dark" : "light")
                                      .arg(size.width())
                                      .arg(size.height()));
                    }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPlayerCard)
#include "test_player_card.moc"
