// The watched-game screen drawn from its state, against the development
// server: the live view with moves, players, chat and the result banner, the
// replay bar, the error view, and the player card's dialog.
#include "board/art_cache.h"
#include "board/xiangqi_board_v2.h"
#include "held_work_pool.h"
#include "online/live/active_games_controller.h"
#include "online/online_clock.h"
#include "online/spectator/spectator_game_screen.h"
#include "core/theme_tokens.h"
#include "screen_check.h"
#include "services/app_config_service.h"
#include "services/ws_connection.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/player/player_dialogs.h"
#include "ui_fixture.h"

#include "services/access_token_source.h"

#include <QLineEdit>
#include <QPushButton>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using namespace uitest;

namespace {

// Answers a token request at once, inside the call, with the stored string; the optional handed to
// the callback is filled even when that string is empty.
class Token : public AccessTokenSource {
public:
    // Set by Socket before it connects; the same string goes to the repo's connect call and to
    // later requests through this source.
    QString token;
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(token); }
};

// The spectator's connection to the server. The repo works through raw pointers to the token, the
// config and the connection, so those are declared before it and, being destroyed in reverse
// order, outlast this struct's hold on the repo. The container shares the repo too, which is why
// ScreenWorld drops its container before its Socket.
struct Socket {
    Token token;
    AppConfigService config{nullptr, {}};
    std::unique_ptr<WsConnection> connection;
    std::shared_ptr<WsRepo> repo;
    // The user must already exist on the server, since the token is issued for that id before
    // anything connects.
    Socket(devserver::DevServer& server, const QString& userId) {
        token.token = server.auth().issueToken(userId);
        connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
        // The lambda keeps the address of the token member, so a Socket must stay where it was
        // built; ScreenWorld holds it by pointer for that.
        repo = std::make_shared<WsRepo>(connection.get(), [t = &token] { return t; }, &config, [] {});
        repo->setRetryTiming({10, 30, 0});
        repo->connect(token.token);
        // A timeout only warns and construction goes on, so a failed connection shows up in the
        // checks of the test that follows.
        if (!QTest::qWaitFor([&] { return repo->isConnected(); }, 5000)) qWarning("socket did not connect");
    }
};

// One window, container and server for a test, with a connected spectator. The server belongs to
// the UiWorld; the screen, once placed by open() or by a test, belongs to the window. The raw
// pointers here own nothing.
struct ScreenWorld {
    devserver::DevServer* server = nullptr;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<UiWorld> ui;
    // Both dialog callbacks append here, but only the one that takes a game kind appends to
    // profileKinds, so comparing both lists tells which entry was opened.
    QStringList profiles;
    QList<GameKind> profileKinds;
    QString me;
    SpectatorGameScreen* screen = nullptr;

    // Builds a plain UiWorld for its server, connects the socket to it, then replaces the
    // container with one that hands out that socket's repo. Language, theme, style and scale are
    // set after the swap because they live in the container, and the window comes last so that it
    // attaches to the new one.
    explicit ScreenWorld(const Look& look = Look()) {
        // The server comes first so the socket can connect before the container is made.
        auto probe = std::make_unique<UiWorld>(look, std::vector<Override>{});
        // Still valid after probe is moved into ui: the move passes on the pointer, not the
        // UiWorld itself.
        server = &probe->server;
        me = server->auth().addUser("me@x", "pw", "Tôi");
        socket = std::make_unique<Socket>(*server, me);
        // The world keeps its server; only its container is rebuilt with our socket.
        probe->window.reset();
        // The old window is gone by now, so no widget is left attached to the container this
        // assignment destroys.
        probe->c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue([&] {
                // The lambda runs on the spot; the container gets settings that already hold this
                // server's HTTP and socket addresses.
                auto s = std::make_shared<DeploymentSettings>();
                s->apiBaseUrl = server->httpUrl();
                s->wsUrl = server->wsUrl();
                return s;
            }()),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(probe->dir.path())),
            popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
            wsRepositoryProvider.overrideWithValue(socket->repo),
            onlineClockProvider.overrideWithValue(std::make_shared<ManualOnlineClock>()),
            playerProfileDialogProvider.overrideWithValue(std::make_shared<PlayerProfileDialogLauncher>(
                PlayerProfileDialogLauncher{[this](QWidget*, const QString& id) { profiles << id; },
                                            [this](QWidget*, const QString& id, GameKind kind) {
                                                // The id goes into both kinds of opening, the game
                                                // kind only into this one.
                                                profiles << id;
                                                profileKinds << kind;
                                            }}))});
        // Refers to the container itself, not to probe, so it stays good when probe is moved at
        // the end.
        ProviderContainer& c = *probe->c;
        c.set(appLocalizationsProvider, &AppLocalizations::load(look.language));
        c.read(themeControllerProvider)->setBrightness(look.brightness);
        c.set(visualStyleProvider, look.style);
        // The colours go onto the single application object, which outlives each world, so every
        // world applies its own look instead of keeping the one before.
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        setDefaultContainer(&c);
        c.set(screenScaleProvider, ScreenScale::forWindow(look.size));
        // The id is captured by value, so the function the container keeps does not depend on this
        // object's member.
        c.set(spectatorUserIdProvider, std::function<QString()>([id = me] { return id; }));
        probe->window = std::make_unique<QWidget>();
        attachContainer(probe->window.get(), c);
        probe->window->resize(look.size);
        // Given the window as parent, the layout installs itself there and is owned by it; open()
        // finds it again through window->layout().
        new QVBoxLayout(probe->window.get());
        probe->window->layout()->setContentsMargins(0, 0, 0, 0);
        probe->window->show();
        if (!QTest::qWaitForWindowExposed(probe->window.get())) qWarning("window not exposed");
        ui = std::move(probe);
    }
    // The order matters. The window goes first because its widgets use the container; the default
    // pointer is cleared before the container it names is destroyed; the container then gives up
    // its share of the repo while the connection still exists; the socket follows. The server goes
    // last, with ui, once this body is done.
    ~ScreenWorld() {
        ui->window.reset();
        setDefaultContainer(nullptr);
        ui->c.reset();
        socket.reset();
    }
    // Starts a scripted game that advances when a test calls stepRoom. Playing it out takes one
    // step per move and one more for the result: five steps for the four default moves, three for
    // a game of two.
    QString room(QStringList moves = {"h2e2", "h9g7", "b0c2", "b7e7"}, QString result = "1-0") {
        devserver::RoomModule::ScriptedGame g;
        g.moves = std::move(moves);
        g.result = std::move(result);
        return server->rooms().startScriptedRoom(g);
    }
    // Without a game id the screen can only join the room, and a closed room gives the ended
    // panel. With one, a closed room is shown from the game's record, or as an error if there is
    // no such record. A second call leaves the earlier screen in the layout and points screen at
    // the new one.
    void open(const QString& roomId, std::optional<QString> gameId = {}) {
        screen = new SpectatorGameScreen(*ui->c, roomId, gameId, ui->window.get());
        ui->window->layout()->addWidget(screen);
        // Connecting ends in the game, the ended panel or the error view alike, so the caller
        // still has to check which one it got.
        if (!QTest::qWaitFor([&] { return !screen->showsConnecting(); }, 5000)) qWarning("still connecting");
        QTest::qWait(30);
    }
    QImage shot() { return ui->window->grab().toImage(); }
};

}  // namespace

// Each test builds its own ScreenWorld, so rooms, chat and profiles never carry over; the art
// caches and the worker pool are shared by the whole process. Moves are sent by the server over
// the socket, so a test steps the room and then waits for the screen to follow.
class SpectatorScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The English tables name the product "Pelvaro".
    void liveTitleInEnglish() {
        // The default look is Vietnamese, as the texts in liveView show, so the language has to be
        // set before the world is built.
        Look english;
        english.language = QStringLiteral("en");
        ScreenWorld w(english);
        w.open(w.room());
        QVERIFY(w.screen->showsGame());
        QCOMPARE(w.screen->titleText(), QStringLiteral("Pelvaro Live"));
    }

    // Built as the router builds it, the page lays its game view out at the
    // window's size while the room is joined, so the view's first frame finds
    // its move list and cards placed (and their art made) ahead.
    void theGameViewIsLaidOutBeforeTheRoomAnswers() {
        // Does not use open(), because the sizes must be read between the construction of the
        // screen and its entry into the window's layout.
        ScreenWorld w;
        const QString room = w.room();
        auto* screen = new SpectatorGameScreen(*w.ui->c, room);
        w.screen = screen;
        // The screen has no parent and no layout around it yet, so this size can only come from
        // its own constructor.
        QCOMPARE(screen->size(), w.ui->window->size());
        // No event loop has run since the constructor, so the room cannot have answered yet. If
        // the view were laid out only on the first frame, these sizes would differ from the ones
        // compared below.
        const QSize moves = screen->moveList()->size(), card = screen->redCard()->size();
        w.ui->window->layout()->addWidget(screen);
        QVERIFY(QTest::qWaitFor([&] { return screen->showsGame(); }, 5000));
        QCOMPARE(moves, screen->moveList()->size());
        QCOMPARE(card, screen->redCard()->size());
    }

    // Built as the router builds it while every worker is busy, the page still
    // has its board's art and its move list's card when it returns: the
    // navigation finishes what it starts, so no first frame waits for a worker.
    void theNavigationFinishesTheArtItStarts() {
        // With the workers held, whatever is ready when the constructor returns was finished on
        // this thread.
        ScreenWorld w;
        const QString room = w.room();
        // Both caches are emptied after the world is built; art left by the world or by an earlier
        // test would otherwise satisfy the checks.
        artCache().clear();
        lookCache().clear();
        const std::function<void()> release = holdWorkPool();
        auto* screen = new SpectatorGameScreen(*w.ui->c, room);
        // Both readings are taken while the pool is still held; after the release a worker could
        // finish the art and hide that it was left to it.
        const bool boardMade = screen->findChild<XiangqiBoardV2*>()->artMade();
        const qsizetype looks = lookCache().bytes();
        // Released before any check, because a failing QVERIFY returns from the test and would
        // leave the pool blocked for the tests after it.
        release();
        workPool().waitForDone();
        w.screen = screen;
        // The screen was made without a parent; adding it to the layout gives it to the window,
        // which deletes it with the world.
        w.ui->window->layout()->addWidget(screen);
        QVERIFY2(boardMade, "the board's art was left to the workers");
        QVERIFY2(looks > 0, "the move list's card was left to the workers");
    }

    // Follows one default game from the join to its result: two steps here, chat and the profile
    // card in the middle, then three more steps for the last two moves and the end.
    void liveView() {
        ScreenWorld w;
        const QString room = w.room();
        w.open(room);
        QVERIFY(w.screen->showsGame());
        QCOMPARE(w.screen->titleText(), QString::fromUtf8("Ostravel Trực tiếp"));
        QCOMPARE(w.screen->subtitleText(), QStringLiteral("Bot Đỏ vs Bot Đen"));
        QCOMPARE(w.screen->movesTabText(), QStringLiteral("Nước đi: 0"));
        // Waits after each step, so the tab must show 1 and then 2 rather than just reach the
        // final count.
        for (int i = 1; i <= 2; ++i) {
            w.server->rooms().stepRoom(room);
            QVERIFY(QTest::qWaitFor([&] { return w.screen->movesTabText() == QStringLiteral("Nước đi: %1").arg(i); }, 5000));
        }
        QCOMPARE(w.screen->moveList()->params().moves.size(), 2);
        QVERIFY(w.screen->moveList()->params().compact);
        QVERIFY(w.screen->moveList()->params().showTitle);
        // The prefix accepts 5:00 to 5:09, so the check does not hang on the exact second.
        QVERIFY(w.screen->redCard()->clockText().startsWith(QStringLiteral("5:0")));  // 5 min and its bonus

        // Our message is drawn on the right once the room echoes it.
        w.screen->showTab(1);
        w.screen->input()->setText("chào cả nhà");
        w.screen->sendButton()->click();
        // The row is waited for, as it comes with the server's echo and not from the click itself.
        QVERIFY(QTest::qWaitFor([&] { return w.screen->chatRows().size() == 1; }, 5000));
        QCOMPARE(w.screen->chatRows()[0]->property("own").toBool(), true);
        QCOMPARE(w.screen->input()->text(), QString());

        // The player card opens the profile entry.
        w.screen->redCard()->tap();
        // One id and one kind together show that the card used the entry that takes a game kind,
        // and used it once.
        QCOMPARE(w.profiles.size(), 1);
        QVERIFY(w.profiles[0].startsWith("bot_"));
        QCOMPARE(w.profileKinds, QList<GameKind>{GameKind::xiangqi});

        QTest::qWait(60);  // new rows show on the next turn of the loop
        testsupport::saveScreenIfAsked(w.ui->window, w.shot(), "spectator_live_chat_royal_dark_vi_900x800.png");
        w.server->rooms().stepRoom(room);
        w.server->rooms().stepRoom(room);
        w.server->rooms().stepRoom(room);
        // The scripted result "1-0" is a win for Red, which is what the banner names.
        QVERIFY(QTest::qWaitFor([&] { return !w.screen->bannerText().isEmpty(); }, 5000));
        QCOMPARE(w.screen->bannerText(), QStringLiteral("🏆 Bot Đỏ thắng (Chiếu hết)"));
    }

    // The watched game moves while the spectator types: what was typed, and
    // where the cursor is, stay; a sticker sent meanwhile leaves them too.
    void typingSurvivesTheMovesOfTheWatchedGame() {
        // Six moves are more than the three steps taken here, so the game is still running at the
        // end and no result gets in the way of the typing.
        ScreenWorld w;
        const QString room = w.room({"h2e2", "h9g7", "b0c2", "b7e7", "h0g2", "i9h9"});
        w.open(room);
        w.screen->showTab(1);
        QLineEdit* input = w.screen->input();
        input->setFocus();
        const QString words = QStringLiteral("Good game both");
        int moves = 0;
        for (int i = 0; i < words.size(); ++i) {
            QTest::keyClick(input, words.at(i).toLatin1());
            // The text has 14 letters, so this holds at i = 4 and i = 9: two moves arrive during
            // the typing.
            if (i % 5 == 4) {  // a move of the game every few letters
                w.server->rooms().stepRoom(room);
                ++moves;
                QTRY_COMPARE(w.screen->movesTabText(), QStringLiteral("Nước đi: %1").arg(moves));
            }
        }
        QCOMPARE(input->text(), words);
        // Two steps left take the cursor from 14 to 12. A cursor away from the end matters,
        // because QLineEdit::setText puts it at the end: refilling the field with the same words
        // would pass the text check but not the cursor check.
        QTest::keyClick(input, Qt::Key_Left);
        QTest::keyClick(input, Qt::Key_Left);
        // Sends a chat message of its own while the typed words are still unsent, which makes it
        // the first row; the words become the second.
        w.screen->stickerRow()->findChildren<QPushButton*>("spectatorSticker").first()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.screen->chatRows().size() == 1; }, 5000));
        w.server->rooms().stepRoom(room);
        // A third move, so the unsent text and cursor have to survive both a chat row and a move
        // before they are checked.
        QTRY_COMPARE(w.screen->movesTabText(), QStringLiteral("Nước đi: %1").arg(moves + 1));
        QCOMPARE(input->text(), words);
        QCOMPARE(input->cursorPosition(), words.size() - 2);
        // Sent, the field empties.
        w.screen->sendButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.screen->chatRows().size() == 2; }, 5000));
        QCOMPARE(input->text(), QString());
    }

    // The sticker and phrase rows only from a chat area 280 high; the stickers
    // are 70 squares 24 apart.
    void chatRowsNeedTheirRoom() {
        // Sweeps the window through 23 heights and compares the rows with the height the chat area
        // really got, so the test does not need to know how much the rest of the page takes.
        ScreenWorld w;
        w.open(w.room());
        w.screen->showTab(1);
        // The rows' parent is the area whose height decides, not the window.
        QWidget* chat = w.screen->stickerRow()->parentWidget();
        const auto stickers = w.screen->stickerRow()->findChildren<QPushButton*>("spectatorSticker");
        QCOMPARE(stickers.size(), 8);
        QCOMPARE(stickers[0]->size(), QSize(int(sr(70)), int(sr(70))));
        QCOMPARE(w.screen->stickerRow()->layout()->spacing(), int(sr(24)));
        bool sawLow = false, sawHigh = false, sawBetween = false;
        for (int height = 300; height <= 1400; height += 50) {
            w.ui->window->resize(1600, height);
            QTest::qWait(15);
            // The bound is inclusive: at exactly sh(280) both rows must show.
            const bool roomy = chat->height() >= sh(280);
            QCOMPARE(w.screen->stickerRow()->isVisible(), roomy);
            QCOMPARE(chat->findChild<QWidget*>("spectatorPhraseScroll")->isVisible(), roomy);
            QVERIFY(w.screen->input()->isVisible());
            (roomy ? sawHigh : sawLow) = true;
            // Records that some height fell short by less than 40 percent, from sh(280) * 0.6 up
            // to the bound, where rows shown too early would be noticed.
            sawBetween = sawBetween || (!roomy && chat->height() >= sh(280) * 0.6);
        }
        // Without this the loop could pass with the rows always shown or always hidden, if the
        // sweep never crossed the bound.
        QVERIFY(sawLow && sawHigh && sawBetween);
    }

    // The same card as in liveView, but the room's game type is 3, and the profile must open on
    // the hidden kind instead of the ordinary one.
    void hiddenGamePlayerCardOpensOnHiddenRules() {
        ScreenWorld w;
        devserver::RoomModule::ScriptedGame g;
        g.gameType = 3;
        w.open(w.server->rooms().startScriptedRoom(g));
        QVERIFY(w.screen->showsGame());
        w.screen->blackCard()->tap();
        QCOMPARE(w.profileKinds, QList<GameKind>{GameKind::xiangqi_hidden});
    }

    // Plays the game out, closes the room and opens the screen with the game's id, so what it
    // shows comes from the record and not from a live room.
    void replayView() {
        ScreenWorld w;
        const QString room = w.room();
        // The id is taken from the room's snapshot while the room is still open.
        const QString game = QString::fromStdString(w.server->rooms().snapshotOf(room)["game"]["gameId"].get<std::string>());
        for (int i = 0; i < 5; ++i) w.server->rooms().stepRoom(room);
        w.server->rooms().closeRoomNow(room);
        w.open(room, game);
        QVERIFY(w.screen->showsGame());
        QCOMPARE(w.screen->titleText(), QString::fromUtf8("Ostravel Xem lại"));
        // A replay starts before the first move, so the count runs from 0 to 4 for four moves and
        // there is nothing to step back to.
        QCOMPARE(w.screen->positionText(), QStringLiteral("0 / 4"));
        QVERIFY(!w.screen->previousButton()->isEnabled());
        QVERIFY(w.screen->playButton()->isEnabled());
        w.screen->nextButton()->click();
        QCOMPARE(w.screen->positionText(), QStringLiteral("1 / 4"));
        QVERIFY(w.screen->previousButton()->isEnabled());
        QVERIFY(!w.screen->moveList()->params().showTitle);
        // The result shows at position 1 of 4 already; it does not wait for the last move.
        QCOMPARE(w.screen->bannerText(), QStringLiteral("🏆 Bot Đỏ thắng (Chiếu hết)"));
    }

    // A room whose game ended a moment ago is gone when the join comes: the
    // screen's own ended panel, in both languages, the live list fetched
    // again, and its button back to that list; the error view is for failures.
    // The page lies on the sheets' parchment (light) or wood (dark), not on
    // the app's grey ground, in either theme.
    void pageLiesOnTheSheetsGround_data() {
        QTest::addColumn<int>("brightness");
        QTest::newRow("light") << int(Brightness::light);
        QTest::newRow("dark") << int(Brightness::dark);
    }
    // Compares one pixel near the page's top left corner with the ground token of the same
    // brightness and style.
    void pageLiesOnTheSheetsGround() {
        QFETCH(int, brightness);
        Look look;
        look.brightness = Brightness(brightness);
        ScreenWorld w(look);
        w.open(w.room());
        QVERIFY(w.screen->showsGame());
        // Grabs the screen and not the window, so the corner is the page's own painting.
        const QImage shot = w.screen->grab().toImage();
        const QColor corner = shot.pixelColor(2, 2);
        const QColor ground = themeToken(look.brightness, look.style, ThemeToken::pageGroundTop);
        // Adds up the differences of the three channels: 4 in each gives 12 and passes, 5, 4 and 4
        // gives 13 and fails.
        const auto alike = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
        };
        QVERIFY2(alike(corner, ground), qPrintable(corner.name() + " on a page of " + ground.name()));
    }

    void endedRoomAndErrorView_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("vi") << "vi" << QStringLiteral("Ván đấu đã kết thúc") << QStringLiteral("Xem ván khác");
        QTest::newRow("en") << "en" << QStringLiteral("This game has ended") << QStringLiteral("Watch another game");
    }
    // Opens two screens in one world: first a room that has closed, without a game id, then a room
    // and a game that do not exist.
    void endedRoomAndErrorView() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, button);
        Look look;
        look.language = language;
        ScreenWorld w(look);
        const QString room = w.room({"h2e2", "h9g7"});
        // Two moves and the step that ends the game, so the room is finished before it is closed.
        for (int i = 0; i < 3; ++i) w.server->rooms().stepRoom(room);
        w.server->rooms().closeRoomNow(room);
        // Reading the controller starts it and its first fetch. That fetch must be counted before
        // the screen opens, or it could be taken for the one the ended panel causes.
        w.ui->c->read(activeGamesControllerProvider);
        const auto listings = [&] { return w.server->requestsTo("/api/spectator/active-games").size(); };
        QTRY_VERIFY(listings() >= 1);
        // Exactly one request more than this is expected once the ended panel is up.
        const auto before = listings();
        w.open(room);
        QVERIFY(w.screen->showsEnded());
        QVERIFY(!w.screen->showsError());
        // Only the beginning is compared, so further text may follow the title.
        QVERIFY(w.screen->endedText().startsWith(title));
        QCOMPARE(w.screen->endedButton()->text(), button);
        QTRY_COMPARE(listings(), before + 1);
        testsupport::saveScreenIfAsked(w.ui->window, w.shot(), "spectator_ended_royal_dark_" + language + "_900x800.png");

        w.open("room_404", QStringLiteral("nope"));
        QVERIFY(w.screen->showsError());
        const QString noRecord = SpectatorGameScreenState::noRecordText();
        QCOMPARE(w.screen->errorText(), noRecord);
        w.screen->retryButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.screen->showsError(); }, 5000));
        QCOMPARE(w.screen->errorText(), noRecord);
    }

    // Six looks: royal in both brightnesses and both languages, then one jade and one classic. The
    // royal rows carry the brightness as its number in their name.
    void screenshots_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QString>("language");
        for (int b : {int(Brightness::light), int(Brightness::dark)})
            for (const char* l : {"vi", "en"})
                QTest::newRow(qPrintable(QString("royal_%1_%2").arg(b).arg(l))) << int(AppVisualStyle::royal) << b << QString(l);
        QTest::newRow("jade_dark_vi") << int(AppVisualStyle::jade) << int(Brightness::dark) << QString("vi");
        QTest::newRow("classic_light_en") << int(AppVisualStyle::classic) << int(Brightness::light) << QString("en");
    }
    // Takes a live and a replay picture at a wide and a tall size, four for each look. Nothing is
    // compared with a stored image.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        Look look = fetchedLook();
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            // Set before a world is built, since its constructor reads the size for both the
            // window and the screen scale.
            look.size = size;
            const QString suffix = QStringLiteral("%1_%2x%3.png").arg(look.name()).arg(size.width()).arg(size.height());
            {
                // The braces end this world before the next begins. Its destructor clears the
                // default container, which would undo the next world's setting if the two
                // overlapped.
                ScreenWorld w(look);
                const QString room = w.room();
                w.open(room);
                for (int i = 0; i < 3; ++i) w.server->rooms().stepRoom(room);
                // The three steps were sent without a pause, so the picture waits until all of
                // them have reached the screen.
                QVERIFY(QTest::qWaitFor([&] { return w.screen->state()._moves().size() == 3; }, 5000));
                QTest::qWait(250);
                testsupport::saveScreenIfAsked(w.ui->window, w.shot(), QStringLiteral("spectator_live_") + suffix);
            }
            {
                ScreenWorld w(look);
                const QString room = w.room();
                const QString game =
                    QString::fromStdString(w.server->rooms().snapshotOf(room)["game"]["gameId"].get<std::string>());
                for (int i = 0; i < 5; ++i) w.server->rooms().stepRoom(room);
                w.server->rooms().closeRoomNow(room);
                w.open(room, game);
                // Two steps forward through the state, without the button, so the picture shows
                // position 2 of 4.
                w.screen->state()._next();
                w.screen->state()._next();
                QTest::qWait(250);
                testsupport::saveScreenIfAsked(w.ui->window, w.shot(), QStringLiteral("spectator_replay_") + suffix);
            }
        }
    }
};

// Creates the QApplication that the widgets and the application-wide theme need before any test
// runs.
QTEST_MAIN(SpectatorScreenTest)
#include "test_spectator_screen.moc"
