// What one hostile reply or frame costs the UI thread, which parses them all.
// First, one object of n keys read by the JSON library's own parser (the
// reference, measured in this run) and by the client's reader; the library's
// time grows with n^2, the reader's must not (ratio at the largest n shared).
// Then texts up to the size limit built to be slow (many keys, one key many
// times, one long text, lone surrogate escapes, deep lists, large numbers) and
// one just past it, each through the REST reply decoding and through the whole
// frame path (connection, repository, event router, without a socket); the
// worst block of each over 3 runs.
// Options: [rounds] (default 3). Goal: the worst block <= 100 ms; exit 1 if not.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "services/access_token_source.h"
#include "services/system_event_router.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"

using namespace pelvaro;

namespace {

// A connection that opens when asked, without a socket.
class Loopless : public WsConnection {
public:
    Loopless() : WsConnection(QStringLiteral("ws://127.0.0.1:1/ws"), QStringLiteral("key")) {}
    bool isOpen() const override { return true; }
    void connectTo(const QUrl&, std::function<void(bool)> done) override { done(true); }
    void send(const QString&) override {}
    void close() override {}
};

class NoToken : public AccessTokenSource {
public:
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(QStringLiteral("t")); }
};

double msOf(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

std::string manyKeys(std::size_t keys) {
    std::string s = "{\"event\":\"game:start\"";
    for (std::size_t i = 0; i < keys; ++i) s += ",\"k" + std::to_string(i) + "\":" + std::to_string(i % 10);
    return s + "}";
}

// Texts of about `size` bytes that cost the most per byte.
std::vector<std::pair<const char*, std::string>> hostile(std::size_t size) {
    std::vector<std::pair<const char*, std::string>> out;
    auto fill = [size](std::string head, const std::string& unit, const std::string& tail) {
        while (head.size() + unit.size() + tail.size() <= size) head += unit;
        if (head.back() == ',') head.pop_back();
        return head + tail;
    };
    {
        std::string s = "{\"event\":\"x\"";
        for (std::size_t i = 0; s.size() + 16 < size; ++i) s += ",\"" + std::to_string(i) + "\":0";
        out.emplace_back("numbered keys", s + "}");
    }
    out.emplace_back("one key repeated", fill("{\"event\":\"x\"", ",\"a\":1", "}"));
    out.emplace_back("one long text", fill("{\"event\":\"x\",\"t\":\"", "abcdefgh", "\"}"));
    out.emplace_back("lone surrogates", fill("{\"event\":\"x\",\"t\":\"", "\\ud800", "\"}"));
    out.emplace_back("escapes", fill("{\"event\":\"x\",\"t\":\"", "\\u00e9\\n", "\"}"));
    out.emplace_back("wide lists", fill("{\"event\":\"x\",\"l\":[", "[0],", "]}"));
    out.emplace_back("deep lists",
                     fill("{\"event\":\"x\",\"l\":[", std::string(250, '[') + std::string(250, ']') + ",", "]}"));
    out.emplace_back("large numbers", fill("{\"event\":\"time_sync\",\"l\":[", "1e308,", "]}"));
    out.emplace_back("small objects", fill("{\"event\":\"x\",\"l\":[", "{\"a\":1,\"b\":2},", "]}"));
    out.emplace_back("past the limit", fill("{\"event\":\"x\",\"t\":\"", "x", "\"}") + std::string(16, ' '));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    setLogSink([](const QString&) {});

    std::printf("keys  library_ms  reader_ms  ratio\n");
    double lastRatio = 0;
    for (const std::size_t keys : std::initializer_list<std::size_t>{1000, 5000, 10000, 20000, 300000}) {
        const std::string text = manyKeys(keys);
        const double reader = msOf([&] { (void)parseJson(text); });
        if (keys > 20000) {
            std::printf("%6zu  %10s  %9.1f\n", keys, "-", reader);
            continue;
        }
        const double library = msOf([&] { (void)Json::parse(text); });
        lastRatio = library / reader;
        std::printf("%6zu  %10.1f  %9.1f  %5.1f\n", keys, library, reader, lastRatio);
    }

    Loopless connection;
    NoToken tokens;
    WsRepo repo(&connection, [&] { return &tokens; }, nullptr, [] {});
    SystemEventRouter router;
    router.attach(&repo);
    int routed = 0;
    QObject::connect(&router, &SystemEventRouter::routed, [&](EventTopic, const Json&) { ++routed; });
    repo.connect(QStringLiteral("t"));

    const std::size_t limit = std::size_t(kMaxServerJsonBytes);
    std::printf("\nlimit %zu bytes\n%-18s %9s %9s %8s\n", limit, "text", "bytes", "reply_ms", "frame_ms");
    double worst = 0;
    for (const auto& [name, text] : hostile(limit)) {
        const QByteArray body = QByteArray::fromStdString(text);
        const QString frame = QString::fromStdString(text);
        double reply = 0, framed = 0;
        for (int r = 0; r < rounds; ++r) {
            // As the REST client decodes a body once it is in.
            reply = std::max(reply, msOf([&] {
                                if (body.size() > kMaxServerJsonBytes) return;
                                try {
                                    (void)readJson(body);
                                } catch (const JsonFormatError&) {
                                }
                            }));
            framed = std::max(framed, msOf([&] { connection.handleIncomingFrame(frame); }));
        }
        std::printf("%-18s %9zu %9.1f %8.1f\n", name, text.size(), reply, framed);
        worst = std::max({worst, reply, framed});
    }
    std::printf("\nframes routed %d\nworst_block_ms %.1f (goal <= 100)\nratio at 20000 keys %.1f\n", routed, worst,
                lastRatio);
    return worst <= 100.0 ? 0 : 1;
}
