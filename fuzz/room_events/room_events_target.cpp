// The room protocol's incoming path without a socket: frames handed to the
// connection, through the repository and the room client to the game
// controller of a running game, with the clock, a dropped connection and the
// player's own actions in between. The input is pieces split at NUL bytes;
// the first picks the game the controller starts in (see kStarts), a piece
// of one byte 0x01..0x09 is an event (see Event), any other piece is a text
// frame. Each frame is also read by the room records' strict readers, and
// what they read must be written and read back unchanged.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "core/app_analytics.h"
#include "core/json_reader.h"
#include "core/local_store.h"
#include "online/online_clock.h"
#include "online/room_models.h"
#include "online/v2_controller.h"
#include "services/network_providers.h"
#include "services/secure_storage.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "support/fuzz_support.h"
#include "support/scratch_store.h"
#include "support/socketless_connection.h"

using namespace pelvaro;
using pelvaro::fuzz::show;
using pelvaro::fuzz::SocketlessConnection;

namespace {

// Serves as the player's id and as the username. The id given to initialize(), the transport's
// user id and the key in playerColors must agree, or the snapshot would describe a game between
// two other people.
const QString kMe = QStringLiteral("me");
const QString kStartFen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");

// The values run without a gap from 1 to 9 (kChat). The range test in the entry point repeats
// these bounds, so a new event needs a wider range there and a case in Session::event().
enum Event : unsigned char {
    kSecond = 1, kSearchLimit, kReconnectWindow, kDrop, kReconnect, kOwnMove, kOfferDraw, kResign, kChat,
};

struct Start {
    std::optional<RoomStatus> status;  // none: no game, the controller idle
    QString myColor;
    QStringList moves;
};
// The first input byte modulo the size picks the entry: 0x07 % 5 = 2 starts as black after h2e2.
// Adding or reordering entries changes what inputs already collected do.
const std::vector<Start> kStarts = {
    {std::nullopt, {}, {}},
    {RoomStatus::playing, QStringLiteral("w"), {}},
    {RoomStatus::playing, QStringLiteral("b"), {QStringLiteral("h2e2")}},
    {RoomStatus::matchReady, QStringLiteral("w"), {}},
    {RoomStatus::ended, QStringLiteral("b"), {QStringLiteral("h2e2"), QStringLiteral("h9g7")}},
};

// Needs a start with a status, since the optional is read without a test; begin() calls it only
// then. The ids "r1" and "g1" are the ones begin() gives to the transport.
RoomSnapshot snapshotOf(const Start& start) {
    RoomSnapshot s;
    s.roomId = QStringLiteral("r1");
    s.status = *start.status;
    RoomPlayer mine;
    mine.odId = kMe;
    mine.username = kMe;
    mine.elo = 1500;
    RoomPlayer other;
    other.odId = QStringLiteral("opp");
    other.username = QStringLiteral("opp");
    other.elo = 1480;
    s.players = {mine, other};
    s.playerColors = QMap<QString, QString>{{kMe, start.myColor},
                                            {QStringLiteral("opp"), start.myColor == "w" ? "b" : "w"}};
    RoomGame game;
    game.gameId = QStringLiteral("g1");
    game.startFen = kStartFen;
    game.currentFen = kStartFen;
    game.timeRemaining = TimeRemaining{300000, 300000};
    game.moveHistoryUCI = start.moves;
    s.game = game;
    return s;
}

// Reports success before syncProfile() returns, so a caller's callback runs inside its own call
// and no request is left waiting.
class NoProfileSync : public ProfileSync {
public:
    void syncProfile(std::function<void(Result<Unit>)> done) override { done(Result<Unit>::ok({})); }
};

// A record read from the frame is written and read back as the same record.
template <typename Record>
void checkRoundTrip(const Json& frame, std::string_view bytes, const char* name) {
    // Stays empty until the frame is read, because the record is made inside the try block but
    // needed after it.
    std::optional<Record> read;
    try {
        read = Record::fromJson(frame);
    } catch (const RoomReadError&) {
        // Most frames are not this record, so a refusal is a normal end. Only RoomReadError counts
        // as one; another exception leaves the function and stops the run.
        return;
    }
    const Json written = read->toJson();
    std::optional<Record> again;
    try {
        again = Record::fromJson(written);
    } catch (const RoomReadError& e) {
        // Here a refusal is a failure: whatever toJson() writes from a record that was read,
        // fromJson() has to take.
        FUZZ_CHECK(false, std::string(name) + " does not read what it wrote (" + e.what() + "): " + show(bytes));
    }
    FUZZ_CHECK(*again == *read, std::string(name) + " reads back changed: " + show(bytes));
}

// One player's client for one input. The session keeps its own pointers to the connection and the
// clock that the container is given, so it can feed frames, move time and look at what was sent.
struct Session {
    std::shared_ptr<SocketlessConnection> connection = std::make_shared<SocketlessConnection>();
    std::shared_ptr<ManualOnlineClock> clock = std::make_shared<ManualOnlineClock>();
    std::unique_ptr<ProviderContainer> container;

    Session() {
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = QStringLiteral("http://127.0.0.1:1");
        settings->wsUrl = QStringLiteral("ws://127.0.0.1:1/ws");
        // The overrides have to be in place before the first provider is read, since repo() and
        // controller() build their objects from this container.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            wsConnectionProvider.overrideWithValue(std::shared_ptr<WsConnection>(connection)),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
            localStoreProvider.overrideWithValue(fuzz::scratchStore()), onlineClockProvider.overrideWithValue(clock),
            analyticsProvider.overrideWithValue(
                std::make_shared<AppAnalytics>(std::make_shared<RecordingAnalyticsBackend>())),
            profileSyncProvider.overrideWithValue(std::make_shared<NoProfileSync>())});
        // The connection is asked for first and answered afterwards; settle() then delivers what
        // was queued, so begin() starts with the connect already handled.
        repo().connect(QStringLiteral("token"));
        connection->answer(true);
        settle();
    }
    // The container goes first, while the connection and clock it was given still exist. Objects
    // released with deleteLater() are then deleted by an explicit DeferredDelete pass: no event
    // loop runs here, and a plain sendPostedEvents() would leave them to pile up from input to
    // input.
    ~Session() {
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    WsRepo& repo() { return *container->read(wsRepositoryProvider); }
    V2Controller& controller() { return container->notifier(v2ControllerProvider); }

    // Stands in for the event loop: queued calls and posted events run here, so each step's
    // effects are in place before the next step or check.
    void settle() { QCoreApplication::sendPostedEvents(); }

    // The controller started for the player, then told of the room as the
    // room's own snapshot tells it.
    void begin(const Start& start) {
        V2Controller& c = controller();
        (void)c.initialize(kMe, kMe, QStringLiteral("default_avatar.png"), 1500);
        settle();
        if (start.status) {
            // The transport can be null, and then only the snapshot is handed over. Otherwise its
            // ids are set before the snapshot, so that both name the same room and game.
            if (WsTransport* transport = c.transport()) {
                transport->setMyUserId(kMe);
                transport->setRoomId(QStringLiteral("r1"));
                transport->setGameId(QStringLiteral("g1"));
            }
            c._processSnapshot(snapshotOf(start));
            settle();
        }
    }

    // Time passes only through the first three events, as the clock is moved by hand. The limits
    // come from the classes' own constants, so a changed limit is still reached in one step.
    void event(unsigned char e) {
        V2Controller& c = controller();
        switch (e) {
        case kSecond: clock->advance(1000); break;
        case kSearchLimit: clock->advance(WsTransport::kJoinLimitMs); break;
        case kReconnectWindow: clock->advance(V2Controller::kReconnectWindowMs + 1000); break;
        case kDrop: emit connection->streamError(QStringLiteral("reset by peer")); break;
        case kReconnect: connection->answer(true); break;
        // The colour picks a move that fits the first move of that side in kStarts; with no colour
        // set it is h2e2. The result is ignored because a refusal is allowed, for example when no
        // game is running.
        case kOwnMove: (void)c.makeMove(c.state().myColor == QStringLiteral("b") ? "h9g7" : "h2e2"); break;
        case kOfferDraw: c.offerDraw(); break;
        case kResign: c.resign(); break;
        case kChat: c.sendChatMessage(QStringLiteral("hi")); break;
        default: break;
        }
        settle();
    }

    void frame(std::string_view bytes) {
        // Bytes that are not UTF-8 become U+FFFD here, and both the connection and the record
        // readers below get this converted text.
        const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        connection->handleIncomingFrame(text);
        settle();
        const std::optional<Json> parsed = parseJson(text.toStdString());
        // The connection has already had the frame, whatever it was; only the record readers need
        // an object.
        if (!parsed || !parsed->is_object()) return;
        checkRoundTrip<MoveBroadcast>(*parsed, bytes, "a move broadcast");
        checkRoundTrip<RoomConfig>(*parsed, bytes, "a room configuration");
        checkRoundTrip<RoomPlayer>(*parsed, bytes, "a player");
        checkRoundTrip<TimeRemaining>(*parsed, bytes, "a clock report");
    }

    void check() {
        for (const QString& text : connection->sent) {
            // With exceptions off, text that is not JSON gives a discarded value, which is no
            // object and so fails the check below.
            const Json sent = Json::parse(text.toStdString(), nullptr, false);
            FUZZ_CHECK(sent.is_object() && sent.contains("event") && sent["event"].is_string(),
                       "sent a frame that names no event: " + show(text));
        }
        // Cleared so that the next call looks only at frames sent since this one.
        connection->sent.clear();
        const OnlineGameState& state = controller().state();
        FUZZ_CHECK(!state.roomId || !state.roomId->isEmpty(), "an empty room id kept as a room");
        if (WsTransport* transport = controller().transport())
            FUZZ_CHECK(transport->pendingIds().size() <= 16, "waiting requests pile up");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::vector<std::string_view> pieces = fuzz::split(fuzz::text(data, size), '\0');
    {
        Session session;
        // split() gives at least one piece even for empty input, so front() has an element; an
        // empty first piece picks entry 0, the idle controller.
        const std::string_view start = pieces.front();
        session.begin(kStarts[start.empty() ? 0 : static_cast<unsigned char>(start[0]) % kStarts.size()]);
        session.check();
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const std::string_view piece = pieces[i];
            // A longer piece, an empty one or a single byte such as 0x0a goes in as a frame.
            if (piece.size() == 1 && piece[0] >= 1 && piece[0] <= 9)
                session.event(static_cast<unsigned char>(piece[0]));
            else
                session.frame(piece);
            session.check();
        }
    }
    return 0;
}
