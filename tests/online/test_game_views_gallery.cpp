// Every view around an online board in each of its states, in the three
// visual styles, light and dark, Vietnamese and English. Written as PNGs when
// PELVARO_SCREENSHOT_DIR is set; laid out and painted either way.
#include "online/chat_bubbles.h"
#include "online/game_action_bar.h"
#include "online/game_result_dialog.h"
#include "online/in_game_menu.h"
#include "online/matchmaking_search_panel.h"
#include "online/player_info_card.h"
#include "online/player_panel.h"
#include "shared/widgets/animated_text.h"
#include "account/current_user.h"
#include "services/session_state.h"
#include "game_view_fixture.h"
#include "screen_check.h"

#include <QVBoxLayout>

using namespace pelvaro;
using namespace gameviewtest;

// The result dialog can follow the controller, whose time sync reads this
// account entry: keep its definition in the program.
[[maybe_unused]] static const auto* const kLinkProfileSync = &profileSyncProvider;

namespace {

// The two pictures differ, so players shown with each other's avatar would stand out in the PNGs.
const QString kAvatar = QStringLiteral("assets/images/avatar/avatar3.png");
const QString kAvatar2 = QStringLiteral("assets/images/avatar/avatar7.png");

// The two players, one record each, so every view of a player shows the same picture.
RoomPlayer opponentPlayer(int elo = 1876) { return player("u-b", "Trần Minh Bình", elo, QString("VN"), kAvatar); }
// The lower-case "fr" stands against the opponent's "VN", so the views meet both spellings.
RoomPlayer ownPlayer() { return player("u-a", "Nguyễn An", 1642, QString("fr"), kAvatar2); }

// Fills a seat with what the tests share and returns it by value, so a test can change its copy
// without touching other seats. The time left for the move, unread count, forfeit time and network
// status stay at their defaults until a test sets them.
PlayerPanelParams seat(bool opponent, qint64 timeMs, bool active) {
    PlayerPanelParams p;
    p.player = opponent ? opponentPlayer() : ownPlayer();
    p.isOpponent = opponent;
    p.isActive = active;
    // The clock runs exactly when the seat is active, so one flag keeps the two in step.
    p.isClockRunning = active;
    p.timeMs = timeMs;
    // One minute a move. The remaining times in panels() lie below it: 21400 ms is about 36 % of
    // the limit, 6200 ms about 10 %.
    p.moveTimeLimitMs = 60000;
    p.isPlaying = true;
    return p;
}

// Every look when pictures are asked for; two opposite looks otherwise, so the
// suite stays quick and still lays out and paints each state.
void addRows() {
    // addLookRows() brings its own columns as well as its rows, so this branch has to return
    // before the columns below are added.
    if (testsupport::screenshotsAsked()) {
        uitest::addLookRows();
        return;
    }
    // Columns must exist before the first row, and each streamed value must have its column's
    // exact type; hence the int casts on the enums.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("language");
    QTest::newRow("royal_dark_vi") << int(AppVisualStyle::royal) << int(Brightness::dark) << QString("vi");
    QTest::newRow("jade_light_en") << int(AppVisualStyle::jade) << int(Brightness::light) << QString("en");
}

// One window with a column of views, built anew for each state so that nothing carries over from
// the last one. A test fills the column or puts a child straight on the page, then calls save()
// once everything is in place.
struct Scene {
    ClockWorld w;
    QVBoxLayout* column;
    // The world is built in the initialiser list because the body already needs its page. The page
    // owns the layout, so the raw pointer is good as long as w lives.
    explicit Scene(const uitest::Look& look) : w(look) {
        column = new QVBoxLayout(w.page());
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
    }
    // Settles the scene, grabs it and hands over the picture. A failed check in here only leaves
    // save(): Qt Test marks the test as failed, but a caller's loop goes on to its next state.
    void save(const QString& state, const uitest::Look& look) {
        QCoreApplication::processEvents();
        // Moves the fixture's clock by nothing, so times a test has set or advanced to are not
        // shifted further.
        w.advance(0);
        // Told to skip, so the picture does not depend on how far a text had got. The search runs
        // through the whole window, which takes in dialogs laid over the page.
        for (TypewriterText* t : w.world->window->findChildren<TypewriterText*>()) t->setSkip(true);
        // A second round, for layout and paint events that skipping may have posted.
        QCoreApplication::processEvents();
        const QImage shot = w.world->shot();
        QVERIFY(!shot.isNull());
        // State and look together make the name, so state names must differ across all the tests
        // or one picture would overwrite another.
        QVERIFY(testsupport::saveScreenIfAsked(w.world->window, shot, QStringLiteral("game_views/%1_%2.png").arg(state, look.name())));
    }
};

}  // namespace

// Qt Test pairs each test with the slot of the same name ending in _data and runs it once per row.
// Each test reads its row with fetchedLook(), sets the window size, and only then builds its Scene
// from the look.
class TestGameViewsGallery : public QObject {
    Q_OBJECT

private slots:
    void panels_data() { addRows(); }
    void panels() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 720);
        struct State {
            const char* name;
            qint64 own;
            // Without a value the panel gets no remaining move time, as in the first state.
            std::optional<qint64> move;
        } states[] = {{"panels_normal", 245000, std::nullopt}, {"panels_under30", 24500, 21400}, {"panels_under10", 7300, 6200}};
        for (const State& s : states) {
            Scene scene(look);
            PlayerPanelParams opp = seat(true, 312000, false);
            PlayerPanelParams own = seat(false, s.own, true);
            own.moveTimeRemainingMs = s.move;
            // A one-digit count in the first state and a two-digit one in the others, so the
            // unread mark is drawn at both widths.
            own.unreadCount = s.move ? 12 : 3;
            auto* top = new QHBoxLayout;
            // The stretch of 1 gives the panel all the spare width, while the chip keeps its own.
            top->addWidget(new PlayerPanel(opp, scene.w.page()), 1);
            top->addWidget(new AnimatedStatChip({4, std::nullopt, {}}, scene.w.page()), 0, Qt::AlignVCenter);
            scene.column->addLayout(top);
            // Takes up the free height and so pushes the own panel to the bottom, where a board
            // would lie between the two.
            scene.column->addStretch(1);
            scene.column->addWidget(new PlayerPanel(own, scene.w.page()));
            scene.save(s.name, look);
        }
    }

    void statuses_data() { addRows(); }
    void statuses() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 720);
        Scene scene(look);
        PlayerPanelParams opp = seat(true, 182000, false);
        opp.isDisconnected = true;
        // An instant on the fixture's clock, not a duration: the seat has 38 seconds left however
        // that clock was started.
        opp.forfeitAt = scene.w.clock->nowMs() + 38000;
        PlayerPanelParams opp2 = seat(true, 96000, false);
        // Changes this seat's own record only; the next call of opponentPlayer() still gives the
        // usual name.
        opp2.player->username = "Lê Thu";
        opp2.forfeitAt = scene.w.clock->nowMs() + 11000;
        opp2.isDisconnected = true;
        PlayerPanelParams own = seat(false, 141000, true);
        own.networkStatus = QString("yellow");
        PlayerPanelParams own2 = seat(false, 141000, false);
        own2.networkStatus = QString("red");
        // No country code but something shaped like a relative path: the panel has to lay out and
        // paint with it, and on the next line without an avatar too.
        own2.player->country = QString("../x");
        own2.player->avatar.reset();
        own2.isPlaying = false;
        scene.column->addWidget(new PlayerPanel(opp, scene.w.page()));
        scene.column->addWidget(new PlayerPanel(opp2, scene.w.page()));
        scene.column->addStretch(1);
        scene.column->addWidget(new PlayerPanel(own, scene.w.page()));
        scene.column->addWidget(new PlayerPanel(own2, scene.w.page()));
        scene.save("panels_status", look);
    }

    void bubbles_data() { addRows(); }
    void bubbles() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 720);
        Scene scene(look);
        PlayerPanelParams opp = seat(true, 200000, true);
        PlayerPanelParams own = seat(false, 180000, false);
        // The views are first made without messages and get them later through setParams(), the
        // way a message reaches a panel already on screen.
        auto* oppPanel = new PlayerPanel(opp, scene.w.page());
        auto* chip = new AnimatedStatChip({7, std::nullopt, {}}, scene.w.page());
        auto* ownPanel = new PlayerPanel(own, scene.w.page());
        auto* top = new QHBoxLayout;
        top->addWidget(oppPanel, 1);
        top->addWidget(chip, 0, Qt::AlignVCenter);
        scene.column->addLayout(top);
        scene.column->addStretch(1);
        scene.column->addWidget(ownPanel);
        // Lets the panels take their places before the messages arrive.
        QCoreApplication::processEvents();
        // Typed text is shown as it was written, so the test picks the language itself. The two
        // "tpl:" messages below carry a key instead.
        opp.lastMessage = chat("u-b", "Bình", look.language == "vi" ? "Nước đi hay đấy, nhưng chưa đủ đâu! 😀"
                                                                    : "Nice move, but not enough yet! 😀", 10);
        oppPanel->setParams(opp);
        own.lastMessage = chat("u-a", "An", "tpl:e_thinking", 11);
        ownPanel->setParams(own);
        // The count stays 7, so the message is the only change to the chip.
        chip->setParams({7, chat("v-1", "Khán giả Hoàng", "tpl:t_hello", 12, true, kAvatar), {}});
        scene.save("bubbles", look);
    }

    void prompts_data() { addRows(); }
    void prompts() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 720);
        for (bool draw : {false, true}) {
            Scene scene(look);
            scene.column->addWidget(new PlayerPanel(seat(true, 200000, false), scene.w.page()));
            scene.column->addStretch(1);
            GameActionBar::Params p;
            // The move-time warning is on in both rounds, so the second one asks for both prompts
            // at once, and its picture is named after the draw offer.
            p.hasPendingDrawOffer = draw;
            p.showMoveTimeWarning = true;
            p.extensionsRemaining = 2;
            p.moveSecondsLeft = 8;
            scene.column->addWidget(new GameActionBar(p, scene.w.page()));
            scene.save(draw ? "prompt_draw" : "prompt_extension", look);
        }
    }

    void menu_data() { addRows(); }
    void menu() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 720);
        Scene scene(look);
        scene.column->addStretch(1);
        auto* own = new PlayerPanel(seat(false, 200000, true), scene.w.page());
        scene.column->addWidget(own);
        // The panel gets its place before the menu opens from it.
        QCoreApplication::processEvents();
        own->menu()->openMenu();
        // Ends the test here if the menu stayed shut, rather than saving a picture of the bare
        // panel under the menu's name.
        QVERIFY(own->menu()->isOpen());
        scene.save("menu_open", look);
    }

    void rematch_data() { addRows(); }
    void rematch() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 720);
        Scene scene(look);
        scene.column->addWidget(new PlayerPanel(seat(true, 200000, false), scene.w.page()));
        scene.column->addStretch(1);
        PlayerInfoCard::Params p;
        p.opponent = opponentPlayer(2210);
        // The card is a child of the page but not of the column, so the layout does not place it
        // and show() has to be called for it.
        auto* card = new PlayerInfoCard(p, scene.w.page());
        card->show();
        scene.save("rematch_card", look);
    }

    void results_data() { addRows(); }
    void results() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 900);
        struct State {
            const char* name;
            const char* result;
            TerminationReason reason;
            // Says that ratings and analysis are still open; together with unavailable it stands
            // for an analysis that will not come.
            bool pending;
            bool unavailable;
        } states[] = {{"result_win", "1-0", TerminationReason::checkmate, false, false},
                      {"result_draw_pending", "1/2-1/2", TerminationReason::drawAgreed, true, false},
                      {"result_unavailable", "0-1", TerminationReason::timeOut, true, true}};
        for (const State& s : states) {
            Scene scene(look);
            GameResultDialog::Params p;
            p.result.result = s.result;
            p.result.reason = s.reason;
            // The player has White, so "1-0" is a win and "0-1" a loss.
            p.myColor = QString("w");
            const RoomPlayer me = ownPlayer(), opponent = opponentPlayer();
            p.summary.myName = me.username;
            p.summary.opponentName = opponent.username;
            p.summary.myElo = me.elo;
            p.summary.opponentElo = opponent.elo;
            // While the server still works the ratings out, the result carries no change.
            if (!s.pending) {
                p.summary.myEloChange = 12;
                p.summary.opponentEloChange = -12;
            }
            p.summary.myAvatarUrl = me.avatar;
            p.summary.opponentAvatarUrl = opponent.avatar;
            p.summary.isAnalysisPending = s.pending;
            p.summary.isAnalysisUnavailable = s.unavailable;
            if (!s.pending) {
                p.summary.myAccuracy = 91.4;
                p.summary.opponentAccuracy = 78.2;
                // Each entry holds a class, the player's count and the opponent's. They add up to
                // 32 and 31 moves, which fits White mating on move 32.
                p.summary.moveClassCounts = {{"Brilliant", 1, 0}, {"Best Move", 14, 9}, {"Excellent", 6, 5},
                                             {"Good", 5, 7},      {"Book Move", 4, 4},  {"Inaccuracy", 2, 3},
                                             {"Mistake", 0, 2},   {"Blunder", 0, 1}};
            }
            auto* dialog = new GameResultDialog(p, scene.w.page());
            // Only result_draw_pending gets here: result_win is not pending, and
            // result_unavailable is ruled out by the second test.
            if (s.pending && !s.unavailable) dialog->setRematch({false, true});
            dialog->show();
            scene.save(s.name, look);
        }
    }

    void search_data() { addRows(); }
    void search() {
        uitest::Look look = uitest::fetchedLook();
        look.size = QSize(1280, 900);
        Scene scene(look);
        RoomConfig c;
        // Five minutes each, with five seconds added.
        c.baseTimeMs = 300000;
        c.bonusTimeMs = 5000;
        auto* panel = new MatchmakingSearchPanel({c, StatusText::of(StatusText::Kind::reconnecting), {}}, scene.w.page());
        // It fills the page, as on the game page.
        scene.column->addWidget(panel, 1);
        // The panel has to exist first, so that it sees these 75 seconds pass: the picture shows a
        // search 1 minute 15 seconds old, past the first full minute.
        scene.w.advance(75000);
        scene.save("search", look);
    }
};

QTEST_MAIN(TestGameViewsGallery)
#include "test_game_views_gallery.moc"
