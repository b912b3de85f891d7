// The WebSocket frame path without a socket: frames handed to the
// connection's frame handler, through the repository's reading of them to
// the event router, in every connection state. The input is pieces split at
// NUL bytes; a piece of one byte 0x01..0x09 is a connection event (see
// kEvents), any other piece is a text frame. The first piece picks the state
// the session starts in.

#include <QCoreApplication>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "services/access_token_source.h"
#include "services/system_event_router.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"
#include "support/fuzz_support.h"
#include "support/socketless_connection.h"

using namespace pelvaro;
using pelvaro::fuzz::show;
using pelvaro::fuzz::SocketlessConnection;

namespace {

// A token store that answers when told.
class HeldToken : public AccessTokenSource {
public:
    // Holds one waiting callback: a second request replaces the first, whose callback is then
    // dropped uncalled.
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { pending = std::move(done); }
    void answer(std::optional<QString> token) {
        if (!pending) return;
        // The callback is taken out before it runs, so a new request made from inside it is stored
        // in an empty slot and survives for the next answer.
        auto done = std::move(pending);
        pending = {};
        done(std::move(token));
    }
    std::function<void(std::optional<QString>)> pending;
};

// Values run from 1 to 9, the range of single bytes the entry point treats as events; a new one
// needs that range widened, or its byte is read as a frame.
enum Event : unsigned char {
    kConnectOk = 1, kConnectFails, kStreamError, kStreamEnded, kTokenGiven, kTokenMissing, kDisconnect, kConnect,
    kPingProfile,
};

// Starting states: disconnected, connecting, connected, reconnecting,
// refused (auth error), kicked.
const std::vector<std::vector<unsigned char>> kStarts = {
    {}, {kConnect}, {kConnect, kConnectOk}, {kConnect, kConnectOk, kStreamError},
    {kConnect, kConnectOk, 0x10}, {kConnect, kConnectOk, 0x11},
};

// One client wired for a single input. The connection and tokens are declared before the
// repository that points at them, so they are destroyed after it. The handlers capture this, so a
// session has to stay where it was built.
struct Session {
    SocketlessConnection connection;
    HeldToken tokens;
    WsRepo repo{&connection, [this] { return &tokens; }, nullptr, [] {}};
    SystemEventRouter router;
    int messages = 0, routed = 0, topics = 0;
    bool profile = false;

    Session() {
        // A fixed clock and seed take time and chance out of the run, so a saved input repeats the
        // same steps when replayed.
        repo.setClock([] { return qint64(1'700'000'000'000); });
        repo.setRandomSeed(1);
        router.attach(&repo);
        QObject::connect(&repo, &WsRepo::message, [this](const Json& m) {
            ++messages;
            FUZZ_CHECK(m.is_object(), "the repository passed on a non-object");
        });
        QObject::connect(&router, &SystemEventRouter::routed, [this](EventTopic topic, const Json& m) {
            ++routed;
            QString name;
            // A missing or null event gives an empty name, and a non-string is named by its JSON
            // text: 5 becomes "5".
            if (m.is_object() && m.contains("event") && !m["event"].is_null())
                name = QString::fromStdString(m["event"].is_string() ? m["event"].get<std::string>()
                                                                     : m["event"].dump());
            FUZZ_CHECK(topic == SystemEventRouter::topicFor(name), "topic differs for " + show(name));
        });
        // Every topic signal adds to one counter, which check() compares with the routed count: a
        // message sent to two topics gives 1 routed against 2 topics.
        for (auto signal : {&SystemEventRouter::systemEvent, &SystemEventRouter::gameEvent,
                            &SystemEventRouter::engineEvent, &SystemEventRouter::spectatorEvent,
                            &SystemEventRouter::chatEvent, &SystemEventRouter::roomEvent, &SystemEventRouter::otherEvent})
            QObject::connect(&router, signal, [this](const Json&) { ++topics; });
    }

    void event(unsigned char e) {
        switch (e) {
        case kConnectOk: connection.answer(true); break;
        case kConnectFails: connection.answer(false); break;
        case kStreamError: emit connection.streamError(QStringLiteral("reset by peer")); break;
        case kStreamEnded: emit connection.streamEnded(1000, QString()); break;
        case kTokenGiven: tokens.answer(QStringLiteral("token")); break;
        case kTokenMissing: tokens.answer(std::nullopt); break;
        case kDisconnect: repo.disconnect(); break;
        case kConnect: repo.connect(QStringLiteral("token")); break;
        case kPingProfile:
            // Flips on each event, so acquire and release of the profile strictly alternate,
            // beginning with acquire.
            profile = !profile;
            profile ? repo.acquirePingProfile(QStringLiteral("playing_online"))
                    : repo.releasePingProfile(QStringLiteral("playing_online"));
            break;
        case 0x10: frame(R"({"event":"auth_error"})"); break;
        case 0x11: frame(R"({"event":"kicked"})"); break;
        default: break;
        }
    }

    // Sends the text through the connection, then parses the same decoded text itself to judge the
    // result. The check runs one way: an object may yield no message, but anything else must leave
    // the count unchanged.
    void frame(std::string_view bytes) {
        const int before = messages;
        const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        connection.handleIncomingFrame(text);
        // What any reader of outside JSON takes: nesting capped.
        const std::optional<Json> parsed = parseJson(text.toStdString());
        if (!parsed || !parsed->is_object())
            FUZZ_CHECK(messages == before, "a message from a frame that is no JSON object: " + show(bytes));
        // The hub routes whatever it is handed, objects or not.
        if (parsed) router.route(*parsed);
    }

    void check() {
        const auto statuses = enumValues<WsStatus>();
        FUZZ_CHECK(std::find(statuses.begin(), statuses.end(), repo.status()) != statuses.end(), "status out of range");
        FUZZ_CHECK(routed == topics, "a message went to no topic or to two");
        for (const QString& text : connection.sent) {
            // With exceptions off, a bad text parses to a discarded value, which fails the object
            // check below instead of throwing.
            const Json sent = Json::parse(text.toStdString(), nullptr, false);
            FUZZ_CHECK(sent.is_object(), "sent a frame that is no JSON object: " + show(text));
        }
        // Cleared so that the next check reads only frames sent since this one.
        connection.sent.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::vector<std::string_view> pieces = fuzz::split(fuzz::text(data, size), '\0');
    {
        Session session;
        const std::string_view start = pieces.front();
        // Only the first byte of the first piece counts, modulo the six starts: 0x08 gives 8 % 6 =
        // 2, a connected session. An empty piece gives start 0, disconnected.
        for (unsigned char e : kStarts[start.empty() ? 0 : static_cast<unsigned char>(start[0]) % kStarts.size()])
            session.event(e);
        session.check();
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const std::string_view piece = pieces[i];
            if (piece.size() == 1 && piece[0] >= 1 && piece[0] <= 9)
                session.event(static_cast<unsigned char>(piece[0]));
            else
                session.frame(piece);
            session.check();
        }
    }
    // No event loop runs here, so objects given to deleteLater would pile up from input to input;
    // they are deleted now, after the session is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
