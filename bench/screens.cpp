// Opens every route of the route table in turn in the real window, signed in
// as an e-mail user of the development server (history, records, friends,
// groups, live games), and prints per route, as medians over the tours:
//   - open: navigation to the end of the first complete frame, that is the
//     first frame that starts once the page is built and every HTTP reply the
//     navigation started has been handled (replies still open after 3 s are
//     not waited for and are counted in "open");
//   - worst: the slowest later frame of the entrance (frames ending within
//     700 ms of the navigation);
//   - RSS after the visit.
// Each route is followed by a return to home, measured the same way. The
// first tour's RSS and what a second tour adds are printed as a leak check,
// with malloc's live and free bytes per tour (a leak or fragmentation).
// A visit that leaves the window another size is printed and counted (the
// window keeps its size whatever the screen).
// SCREENS_ROUTES=<regex> visits only the matching routes; SCREENS_FRAMES=1
// prints every entrance frame of each visit; SCREENS_VISITS=1 prints each
// visit's own figures and what it (with its return home) changed in the RSS
// and in malloc's live bytes, to find the screen that keeps something.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/screens [tours]
#include "app/startup/bootstrap.h"
#include "app/startup/pelvaro_application.h"
#include "core/local_store.h"
#include "devserver_program.h"
#include "fake_key_stores.h"
#include "services/network_providers.h"
#include "services/secure_storage.h"
#include "shell/popups/modal_layer.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "app/app_root.h"

#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <malloc.h>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using namespace pelvaro;

// Qt's object hooks (qhooks_p.h): every QObject made and destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

// The live objects, so a tour that leaves more behind than the one before
// can be told by class (SCREENS_OBJECTS=1).
std::set<QObject*>& liveObjects() {
    static std::set<QObject*> objects;
    return objects;
}
void objectAdded(QObject* o) { liveObjects().insert(o); }
void objectRemoved(QObject* o) { liveObjects().erase(o); }
std::map<QString, int> liveByClass() {
    std::map<QString, int> out;
    for (QObject* o : liveObjects()) ++out[QString::fromLatin1(o->metaObject()->className())];
    return out;
}

constexpr qint64 kEntranceMs = 700;
constexpr qint64 kReplyLimitMs = 3000;
constexpr qint64 kSettleMs = 900;

double nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1e6;
}

double mallocLiveMb() {
    const struct mallinfo2 mi = mallinfo2();
    return (mi.uordblks + mi.hblkhd) / 1048576.0;
}

double rssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The RSS in its parts (kB lines of /proc/self/status): anonymous memory is
// what a leak grows; file pages (libraries, fonts) come and go as the kernel
// reclaims them, which is most of the RSS's swing from run to run.
double statusMb(const char* field) {
    double kb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name)) kb = line.mid(name.size()).trimmed().split(' ').value(0).toDouble();
    return kb / 1024.0;
}

FILE* figures = stdout;

struct Frame {
    double start, end;
};

// Times every frame of a top-level window and follows every network reply.
class BenchApplication : public PelvaroApplication {
public:
    using PelvaroApplication::PelvaroApplication;
    std::vector<Frame> frames;
    int openReplies = 0;
    double lastReplyDone = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && receiver->inherits("QNetworkAccessManager")) {
            // The reply is still being constructed: look at it once it is.
            QPointer<QObject> child(static_cast<QChildEvent*>(event)->child());
            QTimer::singleShot(0, this, [this, child] { follow(child); });
        }
        const bool frame = event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
                           static_cast<QWidget*>(receiver)->isWindow();
        if (!frame) return PelvaroApplication::notify(receiver, event);
        const double start = nowMs();
        const bool result = PelvaroApplication::notify(receiver, event);
        frames.push_back({start, nowMs()});
        return result;
    }

private:
    void follow(QPointer<QObject> child) {
        auto* reply = qobject_cast<QNetworkReply*>(child.data());
        if (!reply || reply->isFinished()) return;
        ++openReplies;
        connect(reply, &QNetworkReply::finished, this, [this] {
            --openReplies;
            // What the reply's own handlers post (futures, queued updates) runs first.
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { lastReplyDone = nowMs(); }); });
        });
    }
};

struct Visit {
    double openMs = -1;    // to the first complete frame
    double worstMs = 0;    // slowest entrance frame after it
    double rss = 0;
    QString landed;
};

// One turn of an event loop, deferred deletions included (the bench runs
// outside exec(), where processEvents leaves them waiting).
void turn(int maxMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void spin(double ms) {
    const double until = nowMs() + ms;
    while (nowMs() < until) turn(5);
}

Visit visit(BenchApplication& app, AppRouter& router, const QString& location, const QVariant& extra = {}) {
    // Popups left by the last screen do not belong to this one.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (ModalLayer* layer : top->findChildren<ModalLayer*>()) layer->close();
    spin(50);
    app.frames.clear();
    app.lastReplyDone = 0;
    const int repliesBefore = app.openReplies;
    const double t0 = nowMs();
    router.go(location, extra);
    // Until the replies it started are in (or given up on), then the entrance.
    while (nowMs() - t0 < kReplyLimitMs && app.openReplies > repliesBefore) turn(2);
    const double ready = std::max(t0, app.lastReplyDone);
    while (nowMs() - t0 < std::max<double>(kSettleMs, ready - t0 + 100)) turn(5);
    Visit v;
    v.landed = router.currentLocation();
    for (const Frame& f : app.frames) {
        if (v.openMs < 0) {
            if (f.start >= ready) v.openMs = f.end - t0;
            continue;
        }
        if (f.end - t0 <= kEntranceMs) v.worstMs = std::max(v.worstMs, f.end - f.start);
    }
    if (qEnvironmentVariableIsSet("SCREENS_FRAMES")) {
        std::fprintf(figures, "%s frames (start+duration ms):", qPrintable(location));
        for (const Frame& f : app.frames)
            if (f.end - t0 <= kEntranceMs) std::fprintf(figures, " %.0f+%.1f", f.start - t0, f.end - f.start);
        std::fprintf(figures, "\n");
    }
    if (v.openMs < 0) v.openMs = (app.frames.empty() ? nowMs() : app.frames.back().end) - t0;
    v.rss = rssMb();
    return v;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A GET of the development server, answered before the tour starts.
QJsonValue fetch(const QString& url) {
    QNetworkAccessManager net;
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonValue data = QJsonDocument::fromJson(reply->readAll()).object().value("data");
    reply->deleteLater();
    return data;
}

struct RouteCase {
    QString label;
    QString location;
    QVariant extra;
};

}  // namespace

int main(int argc, char** argv) {
    // The figures go to stdout; the app's console lines to stderr.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    figures = out;
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const bool countObjects = qEnvironmentVariableIsSet("SCREENS_OBJECTS");
    if (countObjects) {
        qtHookData[3] = reinterpret_cast<quintptr>(&objectAdded);
        qtHookData[4] = reinterpret_cast<quintptr>(&objectRemoved);
    }
    BenchApplication app(argc, argv);
    const int tours = argc > 1 ? std::max(2, QString(argv[1]).toInt()) : 5;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        std::fprintf(stderr, "No display: run under xvfb-run -a (the figures need a real window).\n");

    // The development server as a process of its own, so its memory is not counted.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    const QString email = QStringLiteral("bench@example.com"), password = QStringLiteral("bench1234");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its live games keep engines busy: it goes when the bench goes, however
    // the bench ends, so no later figure is taken on a loaded machine.
    server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    server.start(QStringLiteral(PELVARO_DEVSERVER_PROGRAM),
                 {"--port", QString::number(port), "--user", email + ":" + password, "--seed-community",
                  "--live-rooms", "3", "--bot-after-ms", "0", "--friends",
                  "p01@dev.local,p02@dev.local,p03@dev.local," + email});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the development server did not start\n");
        return 1;
    }
    const QString api = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QTemporaryDir dir;
    LocalStore::setDefaultDirectory(dir.path());
    {
        LocalStore store(dir.path());
        for (const char* key : {"onboarding_completed", "shown_home_tutorial", "shown_profile_tutorial",
                                "shown_learn_tutorial"})
            store.setBool(QLatin1String(key), true);
    }
    // Saved e-mail credentials: the start-up signs in with them.
    auto keys = std::make_shared<testfakes::WorkingKeyStore>();
    keys->write(QStringLiteral("saved_auth_credentials"),
                QString(R"({"loginIdentifier":"%1","password":"%2","isGuest":false})").arg(email, password),
                [](StorageError) {});
    auto settings = std::make_shared<DeploymentSettings>();
    settings->apiBaseUrl = api;
    settings->wsUrl = QStringLiteral("ws://127.0.0.1:%1/ws").arg(port);
    settings->imageHostUrl = api;
    StartAppOptions options;
    options.handleLinks = false;
    options.overrides = {deploymentSettingsProvider.overrideWithValue(settings),
                         secureStoreBackendProvider.overrideWithValue(keys)};
    auto running = startApp(app, app.arguments(), std::move(options));
    if (!running) return 1;
    const double launched = nowMs();
    while (nowMs() - launched < 15000 &&
           !(running->root() && running->root()->router()->currentLocation() == QLatin1String("/")))
        turn(10);
    if (!running->root() || running->root()->router()->currentLocation() != QLatin1String("/")) {
        std::fprintf(stderr, "the app did not reach home signed in\n");
        return 1;
    }
    AppRouter& router = *running->root()->router();
    spin(2000);
    std::fprintf(out, "home after sign-in: RSS %.1f MB\n", rssMb());

    // Inputs for the routes with parameters, from the server's own data.
    QString roomId = QStringLiteral("room_1");
    const QJsonArray live = fetch(api + "/api/spectator/active-games").toArray();
    if (!live.isEmpty()) roomId = live.first().toObject().value("roomId").toString(roomId);
    QVariantMap puzzle{{"title", "Cờ thế"}, {"fen", "3k5/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1"}, {"moves", QStringList{"e1e9"}}};
    std::vector<RouteCase> cases;
    const QRegularExpression only(qEnvironmentVariable("SCREENS_ROUTES"));
    for (const RouteDef& r : appRoutes()) {
        QString location = r.pattern;
        QVariant extra;
        if (r.pattern == "/spectator/:roomId") location = "/spectator/" + roomId;
        else if (r.pattern == "/book/xiangqi/:category") location = "/book/xiangqi/opening";
        else if (r.pattern == "/book/xiangqi/collections/:collectionId") location = "/book/xiangqi/collections/1";
        else if (r.pattern == "/xiangqi/puzzle-play") extra = puzzle;
        else if (r.pattern == "/") continue;  // every visit returns there
        if (!only.pattern().isEmpty() && !only.match(r.pattern).hasMatch()) continue;
        cases.push_back({r.pattern, location, extra});
    }

    std::map<QString, std::vector<double>> open, worst, rss;
    std::map<QString, QString> landed;
    std::vector<double> homeOpen, homeWorst, tourRss;
    std::map<QString, int> objectsBefore;
    const bool perVisit = qEnvironmentVariableIsSet("SCREENS_VISITS");
    // A screen that resizes the window makes every later screen draw at other
    // sizes, which the memory figures would count as growth: it is named.
    QWidget* window = running->root()->window();
    std::vector<QString> resized;
    for (int tour = 0; tour < tours; ++tour) {
        for (const RouteCase& rc : cases) {
            const QSize sizeBefore = window->size();
            const double rssBefore = rssMb(), liveBefore = mallocLiveMb();
            const Visit v = visit(app, router, rc.location, rc.extra);
            open[rc.label].push_back(v.openMs);
            worst[rc.label].push_back(v.worstMs);
            rss[rc.label].push_back(v.rss);
            landed[rc.label] = v.landed;
            // A screen that moved on by itself (the splash) goes home first.
            const Visit home = visit(app, router, QStringLiteral("/"));
            homeOpen.push_back(home.openMs);
            homeWorst.push_back(home.worstMs);
            if (window->size() != sizeBefore) {
                resized.push_back(QStringLiteral("%1 resized the window from %2x%3 to %4x%5")
                                      .arg(rc.label)
                                      .arg(sizeBefore.width())
                                      .arg(sizeBefore.height())
                                      .arg(window->width())
                                      .arg(window->height()));
                std::fprintf(out, "  tour %d: %s\n", tour + 1, qPrintable(resized.back()));
            }
            if (perVisit)
                std::fprintf(out, "  tour %d %-40s open %6.1f ms, worst %5.1f ms, RSS %+6.1f MB, malloc live %+6.1f MB\n",
                             tour + 1, qPrintable(rc.label), v.openMs, v.worstMs, home.rss - rssBefore,
                             mallocLiveMb() - liveBefore);
        }
        tourRss.push_back(rssMb());
        std::fprintf(out, "tour %d done: RSS %.1f MB (anonymous %.1f, files %.1f), %d widgets alive", tour + 1,
                     tourRss.back(), statusMb("RssAnon"), statusMb("RssFile") + statusMb("RssShmem"),
                     int(QApplication::allWidgets().size()));
        if (qEnvironmentVariableIsSet("SCREENS_TRIM")) {
            malloc_trim(0);
            std::fprintf(out, ", %.1f MB once the allocator gave back its free pages", rssMb());
        }
        {
            // Live blocks against what the allocator holds: tells a leak from fragmentation.
            const struct mallinfo2 mi = mallinfo2();
            std::fprintf(out, ", malloc: %.1f MB in use, %.1f MB free", mallocLiveMb(), mi.fordblks / 1048576.0);
        }
        std::fprintf(out, "\n");
        if (countObjects) {
            const auto now = liveByClass();
            if (tour > 0)
                for (const auto& [name, count] : now)
                    if (count > objectsBefore[name])
                        std::fprintf(out, "  +%d %s\n", count - objectsBefore[name], qPrintable(name));
            objectsBefore = now;
        }
        if (qEnvironmentVariableIsSet("SCREENS_SMAPS")) {
            QFile in("/proc/self/smaps"), copy(QString("/tmp/smaps_%1.txt").arg(tour + 1));
            if (in.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) copy.write(in.readAll());
        }
        std::fflush(out);
    }

    std::fprintf(out, "\n%-42s %9s %9s %9s  %s\n", "route", "open ms", "worst ms", "RSS MB", "landed on");
    std::vector<double> opens;
    double worstOpen = 0, worstFrame = 0;
    for (const RouteCase& rc : cases) {
        const double o = median(open[rc.label]), w = median(worst[rc.label]);
        opens.push_back(o);
        worstOpen = std::max(worstOpen, o);
        worstFrame = std::max(worstFrame, w);
        QString where = landed[rc.label];
        if (where.size() > 30) where = where.left(27) + "...";
        std::fprintf(out, "%-42s %9.1f %9.1f %9.1f  %s\n", qPrintable(rc.label), o, w, median(rss[rc.label]),
                    qPrintable(where));
    }
    const double ho = median(homeOpen), hw = median(homeWorst);
    std::fprintf(out, "%-42s %9.1f %9.1f\n", "return to home", ho, hw);
    worstFrame = std::max(worstFrame, hw);
    worstOpen = std::max(worstOpen, ho);
    std::fprintf(out, "\nslowest open: %.1f ms (goal <= 100); median over routes: %.1f ms (goal <= 50)\n", worstOpen,
                median(opens));
    std::fprintf(out, "worst entrance frame: %.1f ms (goal <= 16.7)\n", worstFrame);
    std::fprintf(out, "RSS after the first tour: %.1f MB (goal <= 250); the second tour added %.1f MB (goal <= 10)\n",
                tourRss[0], tourRss[1] - tourRss[0]);
    std::fprintf(out, "RSS after tour %d: %.1f MB\n", tours, tourRss.back());
    std::fprintf(out, "window resized by a screen: %zu times (goal 0)\n", resized.size());
    std::fflush(out);
    running.reset();
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
