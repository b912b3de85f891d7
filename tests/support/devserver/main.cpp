// pelvaro-devserver: the development stand-in for the game server.
//   pelvaro-devserver --port <n> [--port <n> ...] [--server-key <key>] [--user <email>:<password>]
// Port 0 takes any free port; each listening address is printed as "127.0.0.1:<port>".
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"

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
                 "[--user <email>:<password>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<quint16> ports;
    QString serverKey = qEnvironmentVariable("PELVARO_SERVER_KEY");
    QStringList users;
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
        } else {
            return usage();
        }
    }
    if (ports.isEmpty()) return usage();

    devserver::DevServer server;
    server.setServerKey(serverKey);
    for (const auto& user : users) server.auth().addUser(user.section(':', 0, 0), user.section(':', 1));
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
