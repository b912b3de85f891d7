// pelvaro-devserver: the development stand-in for the game server.
//   pelvaro-devserver --port <n> [--port <n> ...] [--server-key <key>] [--user <email>:<password>]
//       [--bot-after-ms <n>] [--bot-movetime-ms <n>] [--analysis-delay-ms <n>] [--seat <email>,<email>]
//       [--min-app-version <n>] [--seed-community] [--group-chatter-ms <n>]
//       [--friends <email>,<email>...] [--invite-ttl-ms <n>] [--live-rooms <n>] [--live-move-ms <n>]
//       [--games <file>] [--classify-movetime-ms <n>] [--warm-engine]
// Port 0 takes any free port; each listening address is printed as "127.0.0.1:<port>".
// --friends makes those users friends of each other and of everyone who connects.
// --seat starts those two users in a game (unknown e-mails become users with password "dev").
// --games loads finished games for GET /api/users/moves (see AnalysisModule); each
// game is classified once, --classify-movetime-ms (100) a position.
// --live-rooms keeps that many bot-vs-bot games to watch, a move every --live-move-ms (2000).
// --warm-engine starts the engine at once, as a running server has it, so the
// first engine task does not wait for it to load.
#include "devserver/leaderboard_module.h"
#include "devserver/analysis_module.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "devserver/records_module.h"
#include "devserver/history_module.h"
#include "devserver/group_module.h"
#include "devserver/room_module.h"
#include "devserver/social_module.h"
#include "rules/rules_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

int usage() {
    std::fprintf(stderr,
                 "usage: pelvaro-devserver --port <n> [--port <n> ...] [--server-key <key>] "
                 "[--user <email>:<password>] [--bot-after-ms <n>] [--bot-movetime-ms <n>] "
                 "[--analysis-delay-ms <n>] [--seat <email>,<email>] [--min-app-version <n>] "
                 "[--seed-community] [--group-chatter-ms <n>] [--friends <email>,...] [--invite-ttl-ms <n>]\n"
                 "[--live-rooms <n>] [--live-move-ms <n>] [--games <file>] [--classify-movetime-ms <n>] [--warm-engine]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<quint16> ports;
    QString serverKey = qEnvironmentVariable("PELVARO_SERVER_KEY");
    QStringList users;
    QStringList seat;
    QStringList friends;
    int inviteTtlMs = 300000;
    qint64 botAfterMs = 5000, analysisDelayMs = 2000;
    int botMoveTimeMs = 300;
    int liveRooms = 0;
    qint64 liveMoveMs = 2000;
    std::optional<int> minAppVersion;
    bool seedCommunity = false;
    bool warmEngine = false;
    int chatterMs = 0;
    QStringList gameFiles;
    int classifyMoveTimeMs = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--port") {
            const auto v = value();
            bool ok = false;
            const uint port = v ? v->toUInt(&ok) : 0;
            if (!ok || port > 65535) return usage();
            ports.append(quint16(port));
        } else if (arg == "--server-key") {
            const auto v = value();
            if (!v) return usage();
            serverKey = *v;
        } else if (arg == "--user") {
            const auto v = value();
            if (!v || !v->contains(':')) return usage();
            users.append(*v);
        } else if (arg == "--bot-after-ms" || arg == "--bot-movetime-ms" || arg == "--analysis-delay-ms") {
            const auto v = value();
            bool ok = false;
            const qint64 n = v ? v->toLongLong(&ok) : -1;
            if (!ok || n < 0) return usage();
            if (arg == "--bot-after-ms") botAfterMs = n;
            else if (arg == "--bot-movetime-ms") botMoveTimeMs = int(qMin<qint64>(n, 60000));
            else analysisDelayMs = n;
        } else if (arg == "--live-rooms" || arg == "--live-move-ms") {
            const auto v = value();
            bool ok = false;
            const qint64 n = v ? v->toLongLong(&ok) : -1;
            if (!ok || n < 0 || (arg == "--live-rooms" && n > 50)) return usage();
            if (arg == "--live-rooms") liveRooms = int(n);
            else liveMoveMs = n;
        } else if (arg == "--min-app-version") {
            // The minimum build the sign-in replies demand.
            const auto v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : -1;
            if (!ok || n < 0) return usage();
            minAppVersion = n;
        } else if (arg == "--seed-community") {
            seedCommunity = true;
        } else if (arg == "--warm-engine") {
            warmEngine = true;
        } else if (arg == "--group-chatter-ms") {
            const auto v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : -1;
            if (!ok || n < 0) return usage();
            chatterMs = n;
        } else if (arg == "--friends") {
            const auto v = value();
            if (!v || v->isEmpty()) return usage();
            friends = v->split(',', Qt::SkipEmptyParts);
        } else if (arg == "--invite-ttl-ms") {
            const auto v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : -1;
            if (!ok || n < 1) return usage();
            inviteTtlMs = n;
        } else if (arg == "--games") {
            const auto v = value();
            if (!v || v->isEmpty()) return usage();
            gameFiles << *v;
        } else if (arg == "--classify-movetime-ms") {
            const auto v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : -1;
            if (!ok || n < 1 || n > 60000) return usage();
            classifyMoveTimeMs = n;
        } else if (arg == "--seat") {
            const auto v = value();
            if (!v || v->count(',') != 1 || v->startsWith(',') || v->endsWith(',')) return usage();
            seat = v->split(',');
        } else {
            return usage();
        }
    }
    if (ports.isEmpty()) return usage();

    // Standard output carries the ports only; the rules' traces go to standard error.
    pelvaro::setRulesLogSink([](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    devserver::DevServer server;
    server.setServerKey(serverKey);
    // Every user named on the command line starts with a history to page through.
    for (const auto& user : users) {
        const QString id = server.auth().addUser(user.section(':', 0, 0), user.section(':', 1));
        QString statsError;
        if (!server.seedDemoUser(id, &statsError)) std::fprintf(stderr, "pelvaro-devserver: %s\n", qPrintable(statsError));
    }
    if (minAppVersion)
        server.auth().setClientConfig(devserver::Json{{"min_app_version", *minAppVersion},
                                                      {"ws_ping_interval_game_ms", 3000},
                                                      {"ws_ping_interval_default_ms", 30000}});
    server.rooms().setBotAfterMs(botAfterMs);
    server.rooms().setBotMoveTimeMs(botMoveTimeMs);
    server.rooms().setAnalysisDelayMs(analysisDelayMs);
    if (seedCommunity) {
        server.groups().seedCommunity();
        server.leaderboard().seedCommunity();
        // The named users belong to the first group, so they have one to share a game with.
        const QStringList groups = server.groups().groupIds();
        for (const auto& user : users)
            if (!groups.isEmpty()) server.groups().addMember(groups.first(), server.auth().userIdForEmail(user.section(':', 0, 0)));
    }
    server.groups().setChatterMs(chatterMs);
    server.social().setInviteTtlMs(inviteTtlMs);
    if (!friends.isEmpty()) {
        QStringList ids;
        for (const auto& email : friends) {
            QString id = server.auth().userIdForEmail(email);
            if (id.isEmpty()) id = server.auth().addUser(email, QStringLiteral("dev"));
            ids << id;
        }
        for (int i = 0; i < ids.size(); ++i)
            for (int j = i + 1; j < ids.size(); ++j) server.social().makeFriends(ids[i], ids[j]);
        server.social().setSeedFriends(friends);
    }
    if (!seat.isEmpty()) {
        QStringList ids;
        for (const auto& email : seat) {
            QString id = server.auth().userIdForEmail(email);
            if (id.isEmpty()) id = server.auth().addUser(email, QStringLiteral("dev"));
            ids << id;
        }
        server.rooms().seat(ids[0], ids[1]);
    }
    if (liveRooms > 0) server.rooms().setLiveRooms(liveRooms, liveMoveMs);
    server.analysis().setClassifyMoveTimeMs(classifyMoveTimeMs);
    if (warmEngine) server.engine().warmUp();
    for (const auto& file : gameFiles) {
        QString error;
        if (!server.analysis().loadGames(file, &error)) {
            std::fprintf(stderr, "pelvaro-devserver: %s\n", qPrintable(error));
            return 1;
        }
    }
    for (quint16 port : ports) {
        if (!server.listen(port)) {
            std::fprintf(stderr, "pelvaro-devserver: cannot listen on 127.0.0.1:%u\n", unsigned(port));
            return 1;
        }
    }
    for (quint16 port : server.ports()) std::printf("127.0.0.1:%u\n", unsigned(port));
    std::fflush(stdout);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        server.close();
        app.quit();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    return app.exec();
}
