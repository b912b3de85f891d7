/*
 * Lets a test play the online page's model without building the page's window. PageProbe connects
 * itself to the model's signals and callbacks and keeps what they report; Seated adds a real
 * server, a signed-in player and a raw opponent already placed in a room. Once Seated is built,
 * start() connects and creates the page, and must succeed before m() is used, since the page is
 * null until then. The free functions supply made-up snapshots and broadcasts, and positions
 * worked out from the rules to compare with.
 */
#pragma once

// The online game page's model over the test container of the controller
// tests: its message bars, sounds and navigations recorded, its confirmation
// popups answered by the test.
#include "online/online_game_page_model.h"
#include "rules/position.h"

#include "controller_fixture.h"
#include "devserver/room_test_client.h"

#include <nlohmann/json.hpp>

namespace page_test {

using namespace pelvaro;
using namespace controller_test;

struct Bar {
    QString text;
    MessageBarRole role;
    int ms;
};

struct Navigation {
    QString location;
    QVariant extra;
    bool push;
};

const QString kHiddenStart = onlinepage::kHiddenStartFen;
// Red's a0 and a3 identities swapped: pieces the mates below never move.
const QString kDealt = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/R1P1P1P1P/1C5C1/9/PNBAKABNR";
// The fifth move mates. The cannon goes from b2 to b4 and c4, then jumps the c6 pawn to take on
// c9, where it checks the king on e9 over the piece on d9. Black's f9e8 fills e8 and empties f9,
// but f9 lies on the same cannon line, so the king has no square.
const QStringList kMateLine = {"b2b4", "a9a8", "b4c4", "f9e8", "c4c9"};

// The model of one page, with what it reported.
struct PageProbe {
    std::unique_ptr<OnlineGamePageModel> model;
    QList<Bar> bars;
    QList<SoundEffect> sounds;
    QList<Navigation> navigations;
    PopupResult answer = PopupResult::yes;
    QList<PopupConfig> popups;

    PageProbe(ProviderContainer& c, OnlineGameArgs args) {
        // The model's callbacks hold this probe's address, so the probe must stay where it was
        // built; Seated keeps it behind a pointer.
        model = std::make_unique<OnlineGamePageModel>(c, std::move(args));
        QObject::connect(model.get(), &OnlineGamePageModel::messageBar, model.get(),
                         [this](const QString& t, MessageBarRole r, int ms) { bars << Bar{t, r, ms}; });
        QObject::connect(model.get(), &OnlineGamePageModel::soundRequested, model.get(),
                         [this](SoundEffect e) { sounds << e; });
        model->setNavigator([this](const QString& l, const QVariant& e, bool p) { navigations << Navigation{l, e, p}; });
        model->setConfirmer([this](const PopupConfig& config) {
            popups << config;
            // The future is finished before it is returned, so the model has its answer without
            // waiting. The answer is read when the popup is asked for: set it before the action
            // that opens one.
            QPromise<PopupResult> p;
            p.start();
            p.addResult(answer);
            p.finish();
            return p.future();
        });
    }
    QString lastBar() const { return bars.isEmpty() ? QString() : bars.last().text; }
};

inline OnlineGameArgs argsFor(const QString& userId, const QString& name = QStringLiteral("me")) {
    OnlineGameArgs a;
    a.odId = userId;
    a.username = name;
    a.elo = 1500;
    return a;
}

inline BoardSquare sq(const char* text) { return parseAlgebraicSquare(text); }

inline MoveBroadcast broadcast(const QString& uci, const QString& next) {
    MoveBroadcast b;
    b.uci = uci;
    b.nextToMove = next;
    return b;
}

// A hidden-piece room config.
inline RoomConfig hiddenConfig() {
    RoomConfig c;
    c.gameType = GameVariant::xiangqiHide;
    return c;
}

// The snapshot of a hidden-piece game at its start.
inline RoomSnapshot hiddenSnapshot(const QString& me, const QString& myColor, const QStringList& moves = {},
                                   const QString& currentFen = kHiddenStart) {
    RoomSnapshot s = snapshotOf(me, RoomStatus::playing, moves, "g1", myColor, hiddenConfig());
    s.game->startFen = kHiddenStart;
    s.game->currentFen = currentFen;
    return s;
}

// The position after the moves, as a FEN (plain rules).
inline QString fenAfter(const QStringList& moves) {
    BoardState b(false, false);
    for (const auto& m : moves)
        if (!applyUciMove(b, m)) qFatal("illegal scripted move %s", qPrintable(m));
    return b.fen();
}

// A legal move for the side to move after the history (the `pick`th in the
// generator's order).
inline QString legalMoveAfter(const QStringList& history, int pick = 0) {
    // History entries are matched by their first four characters, so text after the two squares is
    // ignored. An entry that matches no legal move is passed over without an error, where
    // fenAfter() would abort.
    Position pos(false, false);
    for (const auto& uci : history)
        for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
            if (QString::fromStdString(m.coordinateText()) == uci.left(4)) {
                pos.makeMove(m);
                // The list being walked belongs to the position before the move, so the walk stops
                // here.
                break;
            }
    // The pick wraps round: with 44 legal moves, pick 45 gives index 1. When there are none, the
    // result is an empty string.
    const auto legal = pos.legalMovesWith({std::nullopt, false, true});
    return legal.empty() ? QString() : QString::fromStdString(legal[size_t(pick) % legal.size()].coordinateText());
}

inline QStringList serverHistory(devserver::DevServer& server, const QString& roomId) {
    QStringList moves;
    // Kept in a named value so the JSON outlives the loop that walks inside it.
    const Json snapshot = server.rooms().snapshotOf(roomId);
    for (const auto& m : snapshot["game"]["moveHistoryUCI"]) moves << QString::fromStdString(m.get<std::string>());
    return moves;
}

inline QString serverFen(devserver::DevServer& server, const QString& roomId) {
    const Json snapshot = server.rooms().snapshotOf(roomId);
    return QString::fromStdString(snapshot["game"]["currentFen"].get<std::string>());
}

// A signed-in player (White) seated against a raw opponent, with the page
// started on the room as a resumed game.
struct Seated {
    // First member, so destroyed last: the page and the opponent's client go while the server and
    // container still exist.
    World w;
    QString oppId;
    std::unique_ptr<devserver::RoomTestClient> opp;
    QString roomId;
    std::unique_ptr<PageProbe> page;
    int oppMoves = 0;
    QString token;

    explicit Seated(int gameType = 2) {
        token = w.signIn();
        oppId = w.server.auth().addUser("opp@x", "pw", "opp");
        opp = std::make_unique<devserver::RoomTestClient>(w.server, oppId);
        if (!opp->open()) qFatal("the opponent did not get its welcome");
        if (gameType == 3) {
            // The layout is set before the seating, because the seating creates the game that is
            // to use it.
            w.server.rooms().setNextHiddenLayout(kDealt);
            roomId = w.server.rooms().seatWith(w.userId, oppId,
                                               Json{{"gameType", 3}, {"timeMode", 2}, {"baseTimeMs", 300000},
                                                    {"bonusTimeMs", 5000}, {"moveTimeLimitMs", 60000}});
        } else {
            roomId = w.server.rooms().seat(w.userId, oppId);
        }
    }
    OnlineGamePageModel& m() { return *page->model; }
    [[nodiscard]] bool start() {
        if (!w.connect()) return false;
        OnlineGameArgs a = argsFor(w.userId);
        a.roomId = roomId;
        page = std::make_unique<PageProbe>(*w.c, a);
        page->model->start();
        return QTest::qWaitFor(
            [&] { return w.state().phase == GamePhase::playing && w.state().isMyTurn && m().boardInitialized(); }, 5000);
    }
    QString gameId() {
        return QString::fromStdString(w.server.rooms().snapshotOf(roomId)["game"]["gameId"].get<std::string>());
    }
    [[nodiscard]] bool oppMove(const QString& move) {
        // The game id is read from the server for each move, so it stays right if the room starts
        // another game.
        const auto ack = opp->requestMove(roomId, gameId(), move, "move_opp_" + std::to_string(++oppMoves));
        return ack && (*ack)["ok"] == true;
    }
    bool inStepWithServer() {
        // Both the pieces and the history must agree, since different move orders can lead to the
        // same board.
        return placementOf(m().board().fen()) == placementOf(serverFen(w.server, roomId)) &&
               w.state().moveHistory == serverHistory(w.server, roomId);
    }
    static QString placementOf(const QString& fen) { return onlinepage::placementOf(fen); }
};

}  // namespace page_test
