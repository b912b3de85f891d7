// The home's online panel and its time settings: the restore table, the late
// restore that must not undo a newer choice, the stored record (read back by a
// second process), the "Play Now" location and its refusals against the
// development server's socket, the two jumps, the dialog, and the panel as a
// whole; screenshots of the panel and the dialog in both themes, both
// languages and the three visual styles.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/lobby/online_game_config.h"
#include "online/lobby/online_play_panel.h"
#include "online/lobby/online_play_state.h"
#include "online/lobby/play_panel_controls.h"
#include "online/lobby/time_settings_dialog.h"
#include "services/server_state.h"
#include "services/ws_providers.h"
#include "shared/widgets/ornate_background_button.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/notices.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"

#include "online_fixture.h"
#include "screen_check.h"
#include "screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QStyle>
#include <QTemporaryDir>

#include <cstdio>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using namespace online_test;

namespace {

// A fixed clock for the hooks, so the updatedAt field of a saved record can be compared as exact
// text.
constexpr qint64 kNow = 1765900000123;

// A container over a temporary store, with the socket the test gives.
struct Lobby {
    // The order of these members matters: the store is built on the directory's path, and
    // destruction runs in reverse, so the container goes first, then the store, and the directory
    // is removed last.
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::unique_ptr<ProviderContainer> c;
    QStringList navigated;
    QList<int> tabs;

    // Without a socket the repository provider keeps its own default, so tests that never press
    // Play Now need no server. The live flag is overridden separately, which lets a test combine a
    // connected socket with a server reported as down.
    explicit Lobby(std::shared_ptr<WsRepo> ws = {}, bool live = true) {
        std::vector<Override> overrides{localStoreProvider.overrideWithValue(store),
                                        serverLiveProvider.overrideWith([live](Ref&) { return live; })};
        if (ws) overrides.push_back(wsRepositoryProvider.overrideWithValue(ws));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        setDefaultContainer(c.get());
        language("en");
    }
    // The default container is cleared in the destructor's body, before the members are destroyed,
    // so nothing can reach a dying container through it.
    ~Lobby() { setDefaultContainer(nullptr); }

    void language(const QString& code) { c->set(appLocalizationsProvider, &AppLocalizations::load(code)); }

    // Builds hooks with a fixed player and clock and a recorder for tab switches. navigate is left
    // unset, so a test that wants to see locations without the router has to fill it in. The tab
    // hook captures this, so the Lobby must outlive any state or panel using it.
    OnlinePlayState::Hooks hooks(std::optional<LobbyPlayer> player = LobbyPlayer{"u42", "tu_nguyen"}) {
        OnlinePlayState::Hooks h;
        h.player = [player] { return player; };
        h.switchHomeTab = [this](int tab) { tabs << tab; };
        h.nowMs = [] { return kNow; };
        return h;
    }

    // The restore finishes asynchronously, so this waits up to two seconds for it. A timeout only
    // warns and still returns the state, leaving the caller's own comparisons to fail.
    std::unique_ptr<OnlinePlayState> restored(OnlinePlayState::Hooks h) {
        auto state = std::make_unique<OnlinePlayState>(*c, std::move(h));
        state->startRestore();
        if (!QTest::qWaitFor([&] { return state->restoreDone(); }, 2000)) qWarning("restore did not finish");
        return state;
    }

    // Despite its name, messageKey is compared below with finished sentences in the active
    // language, not with lookup keys.
    QStringList noticeTexts() const {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
};

// Wraps a repository the fixture owns in a shared pointer whose deleter does nothing, so dropping
// the last reference does not delete it twice. The fixture must therefore be declared before the
// Lobby that borrows from it.
std::shared_ptr<WsRepo> borrowed(WsRepo* repo) { return std::shared_ptr<WsRepo>(repo, [](WsRepo*) {}); }

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace

class OnlineLobbyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::load(); }

    // The order of the keys matters beyond this test: the dialog tests click chips by index and
    // rely on 1 being "5+5", 3 being "15+10" and 5 being "30+15". A key that is not in the list,
    // such as "7+2", falls back to "5+5".
    void presetsAndLimitLabels() {
        QStringList keys;
        for (const auto& p : timeControlPresets()) keys << p.key;
        QCOMPARE(keys, (QStringList{"3+0", "5+5", "10+0", "15+10", "20+10", "30+15"}));
        const TimeControlPreset last = timeControlPresetForKey("30+15");
        QCOMPARE(last.baseTimeMs, 1800000);
        QCOMPARE(last.incrementMs, 15000);
        QCOMPARE(last.timeModeId, 3);
        QCOMPARE(timeControlPresetForKey("7+2").key, QString("5+5"));

        Lobby w;
        // Covers each form of the label: zero means no limit, 90000 splits into one minute and 30
        // seconds, and 120000 needs the English plural. 45000 has no chip in the dialog but can
        // still come from a stored record, so it needs a label too.
        const QList<qint64> values{0, 60000, 90000, 120000, 45000};
        const QStringList vi{"Không giới hạn", "1 phút", "1 phút 30 giây", "2 phút", "45 giây"};
        const QStringList en{"No limit", "1 minute", "1 minute 30 seconds", "2 minutes", "45 seconds"};
        for (const auto& [code, expected] : {std::pair{QString("vi"), vi}, std::pair{QString("en"), en}}) {
            w.language(code);
            QStringList got;
            for (qint64 v : values) got << moveTimeLimitLabel(v);
            QCOMPARE(got, expected);
        }
    }

    // Two kinds of bad data behave differently. An unknown string falls back for that field alone,
    // while a field of the wrong type discards the whole record. Only text that is not JSON, or
    // JSON that is not an object, is logged.
    void restoreTable_data() {
        QTest::addColumn<QString>("stored");  // "<none>" for no record
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no record") << "<none>" << 0 << "5+5" << qint64(60000) << false;
        QTest::newRow("unknown preset keeps mode and limit")
            << R"({"mode":"coUp","timeControlKey":"7+2","moveTimeLimitMs":90000})" << 1 << "5+5" << qint64(90000)
            << false;
        // A stored limit of 0 is a real choice, no limit, and must not be mistaken for a missing
        // value that would become 60000.
        QTest::newRow("all three") << R"({"mode":"coUp","timeControlKey":"30+15","moveTimeLimitMs":0})" << 1
                                   << "30+15" << qint64(0) << false;
        QTest::newRow("odd limit taken unchanged") << R"({"moveTimeLimitMs":45000})" << 0 << "5+5" << qint64(45000)
                                                   << false;
        QTest::newRow("unknown mode") << R"({"mode":"chess","timeControlKey":"10+0"})" << 0 << "10+0"
                                      << qint64(60000) << false;
        QTest::newRow("array") << "[1,2,3]" << 0 << "5+5" << qint64(60000) << true;
        QTest::newRow("no json") << "mode=coUp" << 0 << "5+5" << qint64(60000) << true;
        // The valid "coUp" is dropped along with the bad limit: the mode comes back as 0, not 1,
        // and nothing is logged. The two rows below show the same for a numeric mode and a
        // fractional limit.
        QTest::newRow("limit of the wrong type") << R"({"mode":"coUp","moveTimeLimitMs":"90000"})" << 0 << "5+5"
                                                 << qint64(60000) << false;
        QTest::newRow("mode of the wrong type") << R"({"mode":3,"timeControlKey":"10+0"})" << 0 << "5+5"
                                                << qint64(60000) << false;
        QTest::newRow("fractional limit") << R"({"mode":"coUp","moveTimeLimitMs":1.5})" << 0 << "5+5"
                                          << qint64(60000) << false;
    }

    void restoreTable() {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QFETCH(QString, preset);
        QFETCH(qint64, limit);
        QFETCH(bool, logged);
        Lobby w;
        if (stored != "<none>") w.store->setString("online_game_config", stored);
        // The capture has to exist before the restore runs, since that is when a parse error is
        // logged.
        LogCapture log;
        auto state = w.restored(w.hooks());
        QCOMPARE(int(state->gameType()), mode);
        QCOMPARE(state->selectedPreset().key, preset);
        QCOMPARE(state->moveTimeLimitMs(), limit);
        QCOMPARE(log.has("❌ Error parsing online_game_config: "), logged);
        // The restore writes nothing back.
        QCOMPARE(w.store->getString("online_game_config").value_or("<none>"), stored);
    }

    // The loadConfig hook keeps the callback instead of calling it, which holds the restore open
    // until the test calls pending. That leaves room to make a choice in between, once through the
    // game type and once through the dialog's settings.
    void lateRestoreKeepsTheNewerChoice() {
        Lobby w;
        w.store->setString("online_game_config", R"({"mode":"xiangqi","timeControlKey":"30+15","moveTimeLimitMs":0})");
        for (const bool viaDialog : {false, true}) {
            OnlinePlayState::ConfigLoaded pending;
            auto hooks = w.hooks();
            hooks.loadConfig = [&](OnlinePlayState::ConfigLoaded done) { pending = std::move(done); };
            OnlinePlayState state(*w.c, hooks);
            state.startRestore();
            QVERIFY(pending);
            if (viaDialog) state.applyTimeSettings(timeControlPresetForKey("3+0"), 120000);
            else state.chooseGameType(OnlineGameMode::hidden);
            const QString saved = *w.store->getString("online_game_config");
            pending(OnlineGameConfig::load(*w.store));
            QVERIFY(state.restoreDone());
            QCOMPARE(state.gameType(), viaDialog ? OnlineGameMode::xiangqi : OnlineGameMode::hidden);
            // Only the fields the player touched differ from the defaults. The dialog pass gives
            // "3+0" with 120000 and leaves the type at xiangqi, while the other pass changes the
            // type and stays at "5+5" with 60000.
            QCOMPARE(state.selectedPreset().key, QString(viaDialog ? "3+0" : "5+5"));
            QCOMPARE(state.moveTimeLimitMs(), viaDialog ? 120000 : 60000);
            QCOMPARE(*w.store->getString("online_game_config"), saved);
        }
    }

    // Compares the record as text, so the order of its keys and its compact form are both pinned.
    // Each save writes all the fields, not only the one that changed: choosing a type also stores
    // the preset and the limit.
    void savingWritesTheRecordInOrder() {
        Lobby w;
        auto state = w.restored(w.hooks());
        state->chooseGameType(OnlineGameMode::hidden);
        const QString expected =
            QString(R"({"mode":"coUp","timeControlKey":"5+5","moveTimeLimitMs":60000,"updatedAt":%1})").arg(kNow);
        QCOMPARE(*w.store->getString("online_game_config"), expected);
        // Choosing the same type again saves again.
        w.store->remove("online_game_config");
        state->chooseGameType(OnlineGameMode::hidden);
        QCOMPARE(*w.store->getString("online_game_config"), expected);
        state->applyTimeSettings(timeControlPresetForKey("15+10"), 90000);
        QCOMPARE(*w.store->getString("online_game_config"),
                 QString(R"({"mode":"coUp","timeControlKey":"15+10","moveTimeLimitMs":90000,"updatedAt":%1})").arg(kNow));

        // Another process over the same directory reads the choice back.
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable sends the child into the short branch at the top of main, which prints the
        // record and exits. The child runs this same executable, so without the variable it would
        // start the whole test suite again.
        env.insert("PELVARO_LOBBY_READBACK", w.dir.path());
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 0);
        // The child prints "hidden" for a stored "coUp", so this line tests the mode's meaning as
        // well as its survival on disk. An exit code of 1 would mean it found no record.
        QCOMPARE(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), QString("hidden 15+10 90000"));
    }

    void playNowLocations_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("location");
        // The part shared by the rows with default settings. "5+5" becomes 300000 and 5000
        // milliseconds, and mode 0 becomes gameType 2. The last row spells out its own tail
        // because mode 1 becomes gameType 3 and the preset changes the times.
        const QString tail = "&elo=1000&gameType=2&timeMode=2&baseTimeMs=300000&bonusTimeMs=5000&moveTimeLimitMs=60000"
                             "&autoMatch=true";
        QTest::newRow("defaults") << true << "tu_nguyen" << 0 << "5+5" << qint64(60000)
                                  << "/online-game-v2?odId=u42&username=tu_nguyen" + tail;
        QTest::newRow("nobody signed in")
            << false << "" << 0 << "5+5" << qint64(60000) << "/online-game-v2?odId=test_user&username=Player" + tail;
        QTest::newRow("vietnamese name") << true << "Trần Văn A" << 0 << "5+5" << qint64(60000)
                                         << "/online-game-v2?odId=u42&username=Tr%E1%BA%A7n%20V%C4%83n%20A" + tail;
        // Unescaped, this name would add a second elo parameter to the query. Encoding "&" as %26
        // and "=" as %3D keeps it inside username, so the page still reads an elo of 1000.
        QTest::newRow("name that looks like a parameter")
            << true << "a&elo=3000" << 0 << "5+5" << qint64(60000)
            << "/online-game-v2?odId=u42&username=a%26elo%3D3000" + tail;
        QTest::newRow("hidden 30+15 no limit")
            << true << "tu_nguyen" << 1 << "30+15" << qint64(0)
            << "/online-game-v2?odId=u42&username=tu_nguyen&elo=1000&gameType=3&timeMode=3&baseTimeMs=1800000"
               "&bonusTimeMs=15000&moveTimeLimitMs=0&autoMatch=true";
    }

    void playNowLocations() {
        QFETCH(bool, signedIn);
        QFETCH(QString, username);
        QFETCH(int, mode);
        QFETCH(QString, preset);
        QFETCH(qint64, limit);
        QFETCH(QString, location);
        const auto player = signedIn ? std::optional<LobbyPlayer>(LobbyPlayer{"u42", username}) : std::nullopt;
        const QString built = onlinePlayLocation(player, OnlineGameMode(mode), timeControlPresetForKey(preset), limit);
        QCOMPARE(built, location);
        // The game page reads back exactly what was chosen.
        const auto state = navigationStateFor(built);
        QVERIFY(state);
        const OnlineGameArgs args = onlineGameArgs(*state);
        // Comparing with the raw name proves that the escaping is undone exactly once on the way
        // back, for the Vietnamese name as well as for the one with "&" in it.
        QCOMPARE(args.username, signedIn ? username : QString("Player"));
        QCOMPARE(args.elo, 1000);
        QCOMPARE(args.gameType, std::optional<qint64>(mode == 1 ? 3 : 2));
        QCOMPARE(args.moveTimeLimitMs, std::optional<qint64>(limit));
        QVERIFY(args.autoMatch);
    }

    void playNowAgainstTheServer() {
        OnlineFixture f;
        Player& p = f.player("lobby@dev.test");
        QVERIFY(p.repo->isConnected());
        Lobby w(borrowed(p.repo.get()));
        auto router = w.c->read(routerProvider);
        auto hooks = w.hooks();
        hooks.navigate = {};  // the router's go
        OnlinePlayState state(*w.c, hooks);
        bool sawStarting = false;
        // By the time playNow returns, the starting flag is already off again. Listening to
        // changed is the only way to see that it was on in between.
        connect(&state, &OnlinePlayState::changed, this, [&] { sawStarting |= state.isStarting(); });

        QCOMPARE(state.playNow(), OnlinePlayState::PlayOutcome::navigated);
        QVERIFY(sawStarting);
        QVERIFY(!state.isStarting());
        QTRY_COMPARE(router->currentLocation(),
                     QString("/online-game-v2?odId=u42&username=tu_nguyen&elo=1000&gameType=2&timeMode=2"
                             "&baseTimeMs=300000&bonusTimeMs=5000&moveTimeLimitMs=60000&autoMatch=true"));
        QVERIFY(w.noticeTexts().isEmpty());

        // The socket drops and is refused: nothing navigates yet, the player
        // is told the app is trying again, and the click is kept: once the
        // server takes the socket back, the search starts.
        router->go("/");
        QTRY_COMPARE(router->currentLocation(), QString("/"));
        // Handshakes are refused before the connections are dropped. In the other order the client
        // could reconnect in the gap, and playNow would navigate instead of waiting.
        f.server.ws().refuseHandshakes(1000);
        f.server.ws().dropAll();
        QTRY_VERIFY(!p.repo->isConnected());
        w.language("en");
        // A lost socket gives waiting, not noConnection: the click is remembered and the starting
        // flag stays on. That flag is also what makes the second click below return busy.
        QCOMPARE(state.playNow(), OnlinePlayState::PlayOutcome::waiting);
        settle();
        QCOMPARE(router->currentLocation(), QString("/"));
        QCOMPARE(w.noticeTexts(), QStringList{QString("Cannot reach the server. Trying again…")});
        const AppNotice notice = w.c->read(noticeListProvider)->notices().first();
        QCOMPARE(notice.level, NoticeLevel::error);
        QCOMPARE(notice.fill, QColor(0xC62828));
        QVERIFY(state.isStarting());
        QCOMPARE(state.playNow(), OnlinePlayState::PlayOutcome::busy);  // a second click starts no second search
        // Letting handshakes through again is all the test does here. The kept click has to finish
        // by itself once the client reconnects, with no further call to playNow.
        f.server.ws().refuseHandshakes(0);
        QTRY_VERIFY(!state.isStarting());
        // Only the path before the "?" is compared, as the full query was already checked for the
        // first search.
        QCOMPARE(router->currentLocation().section(u'?', 0, 0), QString("/online-game-v2"));
        // The search runs: "trying again" is taken back, not left over it.
        QVERIFY(w.noticeTexts().isEmpty());
    }

    void playNowRefusals() {
        // Socket connected but the server known down.
        {
            // The server's reported state outweighs the open socket. There is no reconnect to wait
            // for, so the click ends at once with a notice and is not kept.
            OnlineFixture f;
            Player& p = f.player("down@dev.test");
            Lobby w(borrowed(p.repo.get()), false);
            auto hooks = w.hooks();
            hooks.navigate = [&](const QString& l) { w.navigated << l; };
            OnlinePlayState state(*w.c, hooks);
            w.language("en");
            QCOMPARE(state.playNow(), OnlinePlayState::PlayOutcome::noConnection);
            QVERIFY(w.navigated.isEmpty());
            QCOMPARE(w.noticeTexts(), QStringList{"No connection to the server."});
        }
        // A failing navigation: reported in the active language, and the button works again.
        for (const QString& code : {QString("vi"), QString("en")}) {
            OnlineFixture f;
            Player& p = f.player("fail@dev.test");
            Lobby w(borrowed(p.repo.get()));
            w.language(code);
            int calls = 0;
            auto hooks = w.hooks();
            // Throws on the first call only. The throw comes before the location is recorded, so
            // after the second, successful click the list holds exactly one entry.
            hooks.navigate = [&](const QString& l) {
                if (++calls == 1) throw std::runtime_error("route table broken");
                w.navigated << l;
            };
            OnlinePlayState state(*w.c, hooks);
            QCOMPARE(state.playNow(), OnlinePlayState::PlayOutcome::failed);
            QVERIFY(!state.isStarting());
            // The notice shows a general message in the active language. The exception's own text,
            // "route table broken", does not reach the player.
            QCOMPARE(w.noticeTexts(),
                     QStringList{code == "vi" ? QString("Lỗi khi tham gia phòng: Lỗi không xác định")
                                              : QString("Error joining room: Unexpected error")});
            QCOMPARE(state.playNow(), OnlinePlayState::PlayOutcome::navigated);
            QCOMPARE(w.navigated.size(), 1);
        }
    }

    // Each jump sets two things: the home tab and a request for the tab inside it. History goes to
    // tab 4 with request 1, Watch Chess to tab 1 with request 2. The hook must hear of the same
    // tabs in the same order.
    void historyAndWatchChess() {
        Lobby w;
        OnlinePlayState state(*w.c, w.hooks());
        state.openHistory();
        QCOMPARE(w.c->read(homeTabIndexProvider), 4);
        QCOMPARE(w.c->read(profileRequestedTabProvider), std::optional<int>(1));
        state.openWatchChess();
        QCOMPARE(w.c->read(homeTabIndexProvider), 1);
        QCOMPARE(w.c->read(communityRequestedTabProvider), std::optional<int>(2));
        QCOMPARE(w.tabs, (QList<int>{4, 1}));
        // The jump leaves only a request behind. The community page's current tab stays at 0
        // because no page is there in this test to take the request up.
        QCOMPARE(w.c->read(communityTabProvider), 0);
    }

    void dialogSelectionAndApply() {
        Lobby w;
        for (const QString& code : {QString("vi"), QString("en")}) {
            w.language(code);
            // A new dialog is built for each language, so this covers the labels it is created
            // with. It gets no callback, which is fine as long as Apply is not pressed.
            TimeSettingsDialog d(timeControlPresets(), defaultTimeControlPreset(), 60000, {});
            QStringList labels;
            for (auto* chip : d.limitChips()) labels << chip->label();
            const QStringList vi{"Không giới hạn", "1 phút", "1 phút 30 giây", "2 phút"};
            const QStringList en{"No limit", "1 minute", "1 minute 30 seconds", "2 minutes"};
            QCOMPARE(labels, code == "vi" ? vi : en);
            QCOMPARE(d.applyButton()->text(), QString(code == "vi" ? "Áp dụng" : "Apply"));
            QCOMPARE(d.presetHeading(), QString(code == "vi" ? "Thời gian mỗi người chơi" : "Time for each player"));
            QCOMPARE(d.limitHeading(), QString(code == "vi" ? "Giới hạn thời gian nghĩ mỗi nước" : "Move time limit"));
        }

        QList<std::pair<QString, qint64>> applied;
        // A limit of 45000 matches none of the four chips, so the dialog opens with no limit
        // selected. The value is still held and must come out of Apply unchanged if the player
        // does not pick another.
        TimeSettingsDialog d(timeControlPresets(), defaultTimeControlPreset(), 45000,
                             [&](const TimeControlPreset& p, qint64 ms) { applied.append({p.key, ms}); });
        d.resize(d.sizeHint());
        d.show();
        QCOMPARE(d.presetChips().size(), 6);
        auto selectedLimits = [&] {
            int n = 0;
            for (auto* chip : d.limitChips()) n += chip->selected();
            return n;
        };
        QCOMPARE(selectedLimits(), 0);
        // Both headings start where the chips start, the first one too.
        QList<QLabel*> headings;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text() == d.presetHeading() || l->text() == d.limitHeading()) headings << l;
        QCOMPARE(headings.size(), 2);
        for (QLabel* h : headings) {
            // A label can be wider than its text, so its own left edge proves nothing. alignedRect
            // works out where the text really begins from the alignment and layout direction, and
            // that point is then mapped into the dialog.
            const int textLeft = QStyle::alignedRect(h->layoutDirection(), h->alignment(),
                                                     h->fontMetrics().size(0, h->text()), h->contentsRect()).left();
            QCOMPARE(h->mapTo(&d, QPoint(textLeft, 0)).x(), d.presetChips()[0]->geometry().left());
        }
        QVERIFY(d.presetChips()[1]->selected());
        // A chip acts as a choice, not a toggle: clicking the selected one again leaves it
        // selected, so there is no state without a preset.
        click(d.presetChips()[1]);  // "5+5" again
        QVERIFY(d.presetChips()[1]->selected());
        click(d.applyButton());
        QCOMPARE(applied, (QList<std::pair<QString, qint64>>{{"5+5", 45000}}));
        click(d.presetChips()[5]);
        // Index 3 is the two-minute chip. Picking it replaces the unlisted 45000, and the count of
        // selected limit chips goes from none to exactly one.
        click(d.limitChips()[3]);
        QVERIFY(!d.presetChips()[1]->selected());
        QCOMPARE(selectedLimits(), 1);
        click(d.applyButton());
        QCOMPARE(applied.last(), (std::pair<QString, qint64>{"30+15", 120000}));
        QVERIFY(d.isVisible());  // it never closes itself
    }

    void panelChoosesSavesAndOpensTheDialog() {
        Lobby w;
        // The record is stored before the panel is built, because the panel starts its restore by
        // itself. Each value differs from the defaults, so a restore that did nothing would show
        // up below.
        w.store->setString("online_game_config", R"({"mode":"coUp","timeControlKey":"10+0","moveTimeLimitMs":45000})");
        w.language("vi");
        QWidget host;
        host.resize(520, 400);
        // The host owns the panel and is declared after the Lobby, so it is destroyed first and
        // the panel never outlives the container it refers to.
        auto* panel = new OnlinePlayPanel(*w.c, w.hooks(), &host);
        panel->setGeometry(24, 40, 472, 184);
        host.show();
        QCOMPARE(panel->surface()->options().id, QString("home.online.panel"));
        QCOMPARE(panel->surface()->options().assetPath, QString("assets/images/home/onlineBG.webp"));
        QVERIFY(host.findChild<QWidget*>("ornate-surface-home.online.history"));
        QVERIFY(host.findChild<QWidget*>("ornate-surface-home.online.watch"));
        // Checks that the icon font really has a glyph for each icon code the panel uses. A
        // missing one would not fail anywhere else; it would just be drawn as a blank or a box.
        for (const uint icon : {panel->historyButton()->icon(), panel->watchButton()->icon(), 0xE425u, 0xE5C5u})
            QVERIFY(QRawFont::fromFont(kitIconFont(20)).supportsCharacter(kitIconGlyph(icon).toUcs4().first()));
        QTRY_VERIFY(panel->state()->restoreDone());
        QVERIFY(panel->chooser()->option(1)->selected());
        QCOMPARE(panel->timeChip()->label(), QString("10+0"));
        QCOMPARE(panel->playButton()->imagePath(), QString("assets/images/Icons/hide.webp"));

        // Labels follow the active language.
        QCOMPARE(panel->playButton()->text(), QString("Chơi ngay"));
        QCOMPARE(panel->historyButton()->label(), QString("Lịch sử"));
        QCOMPARE(panel->watchButton()->label(), QString("Xem Cờ"));
        QCOMPARE(panel->chooser()->option(1)->label(), QString("Cờ úp"));
        // The language changes while the panel is on screen, so the labels have to update in
        // place. Nothing is rebuilt between the two sets of checks.
        w.language("en");
        QCOMPARE(panel->playButton()->text(), QString("Play Now"));
        QCOMPARE(panel->historyButton()->label(), QString("History"));
        QCOMPARE(panel->watchButton()->label(), QString("Watch Chess"));
        QCOMPARE(panel->chooser()->option(0)->label(), QString("Xiangqi"));

        click(panel->chooser()->option(0));
        QCOMPARE(panel->state()->gameType(), OnlineGameMode::xiangqi);
        QCOMPARE(panel->playButton()->imagePath(), QString("assets/images/Icons/king.webp"));
        // Changing the type must carry over the restored preset and the 45000 limit, even though
        // no chip offers that limit. The comparison stops before updatedAt.
        QVERIFY(w.store->getString("online_game_config")->startsWith(R"({"mode":"xiangqi","timeControlKey":"10+0",)"
                                                                      R"("moveTimeLimitMs":45000,)"));

        click(panel->timeChip());
        TimeSettingsDialog* dialog = panel->timeSettingsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedPreset().key, QString("10+0"));
        QCOMPARE(dialog->selectedMoveTimeLimitMs(), 45000);
        // A QPointer turns null when the layer is destroyed, which is how the test sees that it
        // was closed. A plain pointer would be left dangling, and the destruction is polled for
        // rather than expected at once.
        QPointer<ModalLayer> layer = panel->timeSettingsLayer();
        click(dialog->presetChips()[3]);
        click(dialog->limitChips()[2]);
        click(dialog->applyButton());
        QCOMPARE(panel->timeChip()->label(), QString("15+10"));
        QCOMPARE(panel->state()->moveTimeLimitMs(), 90000);
        QTRY_VERIFY(layer.isNull());  // the panel closed it
        QVERIFY(w.store->getString("online_game_config")->contains(R"("timeControlKey":"15+10","moveTimeLimitMs":90000)"));

        // Dismissed without applying: nothing changes.
        click(panel->timeChip());
        layer = panel->timeSettingsLayer();
        // Selects "3+0" inside the dialog and then closes the layer without Apply. The selection
        // lives only in the dialog, so the panel's chip must still read "15+10".
        click(panel->timeSettingsDialog()->presetChips()[0]);
        layer->close();
        QTRY_VERIFY(layer.isNull());
        QCOMPARE(panel->timeChip()->label(), QString("15+10"));
    }

    // The dialog stands beside the panel it was opened from, so Play Now,
    // History and Watch Chess stay in sight: below the panel at a window's
    // top, before it where home places it; in the middle when no side has room.
    void theDialogLeavesItsPanelInSight_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("panelRect");
        QTest::addColumn<bool>("clear");
        QTest::newRow("at the top, wide") << QSize(1280, 720) << QRect(24, 40, 472, 184) << true;
        QTest::newRow("at the top, tall") << QSize(900, 1600) << QRect(24, 40, 472, 184) << true;
        QTest::newRow("as on home, wide") << QSize(1280, 720) << QRect(655, 310, 588, 225) << true;
        QTest::newRow("as on home, tall") << QSize(900, 1600) << QRect(24, 1000, 852, 300) << true;
        // In a window of 520 by 420 this panel leaves 40 pixels above it, 196 below and 24 on each
        // side, too little for the dialog. Overlap is accepted here, but the dialog must still be
        // centred across the window.
        QTest::newRow("no room beside it") << QSize(520, 420) << QRect(24, 40, 472, 184) << false;
    }
    void theDialogLeavesItsPanelInSight() {
        QFETCH(QSize, window);
        QFETCH(QRect, panelRect);
        QFETCH(bool, clear);
        Lobby w;
        // The scale is set before the panel is created, so that both it and the dialog are sized
        // for the window under test.
        w.c->set(screenScaleProvider, ScreenScale::forWindow(window));
        QWidget host;
        host.resize(window);
        auto* panel = new OnlinePlayPanel(*w.c, w.hooks(), &host);
        panel->setGeometry(panelRect);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(panel->state()->restoreDone());
        click(panel->timeChip());
        QPointer<ModalLayer> layer = panel->timeSettingsLayer();
        QVERIFY(layer);
        const QRect dialog = layer->contentRect();
        // Holds for every row, including the one without room: wherever the dialog goes, it must
        // lie entirely inside the window. The messages print the rectangles because a bare failure
        // would not show which way it was misplaced.
        QVERIFY2(host.rect().contains(dialog), qPrintable(QStringLiteral("the dialog at %1,%2 %3x%4")
                                                              .arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height())));
        if (clear)
            QVERIFY2(!dialog.intersects(panelRect),
                     qPrintable(QStringLiteral("the dialog at %1,%2 %3x%4 over the panel at %5,%6 %7x%8")
                                    .arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height())
                                    .arg(panelRect.x()).arg(panelRect.y()).arg(panelRect.width()).arg(panelRect.height())));
        else
            QCOMPARE(dialog.center().x(), host.rect().center().x());
        layer->close();
        QTRY_VERIFY(layer.isNull());
    }

    // The panel's frame and its start button's ring take the visual style's
    // colour, and a switch back gives the first picture again.
    void panelFollowsTheVisualStyle() {
        Lobby w;
        QWidget host;
        host.resize(520, 260);
        auto* panel = new OnlinePlayPanel(*w.c, w.hooks(), &host);
        panel->setGeometry(24, 40, 472, 184);
        host.show();
        // The restore has to be over before the first picture, or a late update could change the
        // panel between two shots and be mistaken for a change of style.
        QTRY_VERIFY(panel->state()->restoreDone());
        const auto shot = [&](AppVisualStyle style) {
            w.c->set(visualStyleProvider, style);
            return panel->grab().toImage();
        };
        const QImage classic = shot(AppVisualStyle::classic);
        const QImage jade = shot(AppVisualStyle::jade);
        const QImage royal = shot(AppVisualStyle::royal);
        QVERIFY(classic != jade);
        QVERIFY(classic != royal);
        QVERIFY(jade != royal);
        // The pictures are compared pixel by pixel, so any colour or cached image left over from
        // royal would fail here.
        QCOMPARE(shot(AppVisualStyle::classic), classic);
    }

    void screenshots() {
        // Without a request the test is skipped, not passed, so a normal run shows that no
        // pictures were made. When asked, it covers three styles, two languages and two
        // brightnesses, twelve combinations in all.
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const AppVisualStyle style : {AppVisualStyle::classic, AppVisualStyle::royal, AppVisualStyle::jade}) {
            for (const QString language : {"vi", "en"}) {
                for (const bool dark : {false, true}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips({language, dark ? "dark" : "light", visualStyleStorageKey(style)}))
                        continue;
                    // Each combination gets a new store and container, so no saved choice or theme
                    // carries over from the one before.
                    Lobby w;
                    w.language(language);
                    w.c->set(visualStyleProvider, style);
                    w.c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(520, 760)));
                    ThemeController& theme = *w.c->read(themeControllerProvider);
                    // The brightness is set first because the application's theme is then built
                    // from the controller's current colours.
                    theme.setBrightness(dark ? Brightness::dark : Brightness::light);
                    AppTheme::apply(*qApp, theme.colors());
                    QWidget host;
                    host.setAutoFillBackground(true);
                    host.resize(520, 760);
                    auto* panel = new OnlinePlayPanel(*w.c, w.hooks(), &host);
                    panel->setGeometry(24, 40, 472, 184);
                    host.show();
                    QTRY_VERIFY(panel->state()->restoreDone());
                    const char* styleName = style == AppVisualStyle::classic ? "classic"
                                            : style == AppVisualStyle::royal ? "royal"
                                                                             : "jade";
                    const QString suffix = QString("%1_%2_%3").arg(styleName, language, dark ? "dark" : "light");
                    QTest::qWait(50);
                    QVERIFY(testsupport::saveScreenshotIfAsked(panel->grab().toImage(), "online_panel_" + suffix + ".png"));
                    // The dialog opens as a layer over the host, not inside the panel. The second
                    // picture is therefore taken of the host, after a longer wait that gives the
                    // dialog time to appear.
                    panel->openTimeSettings();
                    QTest::qWait(400);
                    QVERIFY(testsupport::saveScreenIfAsked(host, host.grab().toImage(),
                                                               "time_settings_" + suffix + ".png"));
                }
            }
        }
    }
};

// Written out instead of using the QtTest macro because the same executable plays two parts. The
// environment is checked before any application object exists, so the child needs only a
// QCoreApplication and opens no windows.
int main(int argc, char** argv) {
    // The second process of the saving test: print what the store holds.
    if (const QByteArray dir = qgetenv("PELVARO_LOBBY_READBACK"); !dir.isEmpty()) {
        QCoreApplication app(argc, argv);
        LocalStore store(QString::fromLocal8Bit(dir));
        const auto config = OnlineGameConfig::load(store);
        if (!config) return 1;
        const Json& j = *config;
        // Missing fields print values the parent does not expect, such as an empty preset or a
        // limit of -1, so an incomplete record fails the comparison instead of passing as a
        // default.
        std::printf("%s %s %lld\n", j.value("mode", std::string()) == "coUp" ? "hidden" : "xiangqi",
                    j.value("timeControlKey", std::string()).c_str(),
                    static_cast<long long>(j.value("moveTimeLimitMs", qint64(-1))));
        return 0;
    }
    QApplication app(argc, argv);
    OnlineLobbyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_online_lobby.moc"
