// Opens every route of the route table in turn in the real window, signed in
// as an e-mail user of the development server (history, records, friends,
// groups, live games), and prints per route:
//   - first: the first visit of the session, navigation to the end of the
//     first complete frame, that is the first frame that starts once the
//     page is built and every HTTP reply the navigation started has been
//     handled (replies still open after 3 s are not waited for and are
//     counted);
//   - later: the median and the slowest of the later visits, timed alike;
//   - worst frame: the slowest single frame of any of its visits' entrances
//     (frames ending within 700 ms of the navigation), and how many visits
//     had a frame over 16.7 ms;
//   - RSS after the visit (median).
// Each route is followed by a return to home, measured the same way. The
// summary names each goal and whether it is met. A reference beside the
// tours (a plain window of the same size with a column of labels and
// buttons, built, shown and painted) gives the ratios, which a loaded machine
// moves less than the milliseconds. The first tour's RSS and what a second
// tour adds are printed as a leak check, with malloc's live and free bytes
// per tour (a leak or fragmentation), and what the shared art cache holds.
// A visit that leaves the window another size is printed and counted (the
// window keeps its size whatever the screen).
// SCREENS_ROUTES=<regex> visits only the matching routes; SCREENS_FRAMES=1
// prints every entrance frame of each visit; SCREENS_VISITS=1 prints each
// visit's own figures and what it (with its return home) changed in the RSS
// and in malloc's live bytes, to find the screen that keeps something;
// SCREENS_EVENTS=1 splits each slow entrance frame into the events it ran
// (type, widget class and name, own milliseconds); SCREENS_EVENTS=<ms>, each
// frame over that many. SCREENS_STALLS=<ms> looks at the painting thread
// every 5 ms of a frame that has run longer: its state, the system call it
// waits in, its time on a processor and waiting for one, and its stack
// (exported names only), to tell a frame kept waiting from one doing work.
// SCREENS_STYLE=1 prints per route how much of the
// navigation call (the page built and placed) and of the rest of the visit
// went in polish and style-change events, where a style sheet's rules are
// resolved for each widget.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/screens [tours]
#include "bench_session.h"
#include "board/art_cache.h"
#include "shell/popups/modal_layer.h"
#include "shell/route_table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cxxabi.h>
#include <execinfo.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <set>
#include <malloc.h>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using namespace pelvaro;
using bench::Frame;
using bench::median;
using bench::nowMs;
using bench::spin;
using bench::turn;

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

// SCREENS_STALLS=<ms>: samples of the painting thread inside a long frame.
class StallWatch {
public:
    struct Sample {
        double at;          // ms since the bench's clock started
        double frameStart;  // the frame it was taken in
        QString what;
    };

    explicit StallWatch(double afterMs) : afterMs_(afterMs), tid_(gettid()), thread_(pthread_self()) {
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder now, not in the signal handler
        struct sigaction action {};
        action.sa_handler = [](int) { depth().store(backtrace(stack(), kDepth)); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR2, &action, nullptr);
        watcher_ = std::thread([this] { watch(); });
    }
    ~StallWatch() {
        stop_ = true;
        watcher_.join();
    }
    void frameBegins(double at) { frameStart_.store(at); }
    void frameEnds() { frameStart_.store(-1); }
    std::vector<Sample> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(samples_, {});
    }

private:
    static constexpr int kDepth = 40;
    static void** stack() {
        static void* frames[kDepth];
        return frames;
    }
    static std::atomic<int>& depth() {
        static std::atomic<int> d{-1};
        return d;
    }
    QByteArray readTask(const char* file) const {
        QFile f(QStringLiteral("/proc/self/task/%1/%2").arg(tid_).arg(QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }
    void watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const double start = frameStart_.load();
            if (start < 0 || nowMs() - start < afterMs_) continue;
            const QByteArray stat = readTask("stat");
            const int close = stat.lastIndexOf(')');
            const QByteArray state = close > 0 ? stat.mid(close + 2, 1) : QByteArray("?");
            const QList<QByteArray> sched = readTask("schedstat").split(' ');
            const QByteArray call = readTask("syscall").split(' ').value(0);
            depth().store(-1);
            pthread_kill(thread_, SIGUSR2);
            for (int i = 0; i < 50 && depth().load() < 0; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
            QStringList names;
            if (const int n = depth().load(); n > 0) {
                char** symbols = backtrace_symbols(stack(), n);
                for (int i = 2; i < n && names.size() < 14; ++i) {
                    // "lib(mangled+0x12) [addr]": the demangled name, or the library.
                    QString line = QString::fromLocal8Bit(symbols[i]);
                    const int open = line.indexOf(u'('), plus = line.indexOf(u'+', open);
                    QString name = open >= 0 && plus > open + 1 ? line.mid(open + 1, plus - open - 1) : QString();
                    if (!name.isEmpty()) {
                        int status = 0;
                        char* plain = abi::__cxa_demangle(name.toLatin1().constData(), nullptr, nullptr, &status);
                        if (status == 0 && plain) name = QString::fromLatin1(plain).section(u'(', 0, 0);
                        std::free(plain);
                    } else {
                        name = line.section(u'(', 0, 0).section(u'/', -1);
                    }
                    if (names.isEmpty() || names.back() != name) names << name;
                }
                std::free(symbols);
            }
            const QString what = QStringLiteral("state %1, syscall %2, on cpu %3 ms, waiting for one %4 ms: %5")
                                     .arg(QString::fromLatin1(state), QString::fromLatin1(call))
                                     .arg(sched.value(0).toDouble() / 1e6, 0, 'f', 1)
                                     .arg(sched.value(1).toDouble() / 1e6, 0, 'f', 1)
                                     .arg(names.join(QStringLiteral(" < ")));
            std::lock_guard lock(mutex_);
            samples_.push_back({nowMs(), start, what});
        }
    }

    const double afterMs_;
    const pid_t tid_;
    const pthread_t thread_;
    std::atomic<double> frameStart_{-1};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Sample> samples_;
    std::thread watcher_;
};

// Times every frame of a top-level window and follows every network reply.
class BenchApplication : public bench::FrameTimedApplication {
public:
    using FrameTimedApplication::FrameTimedApplication;
    int openReplies = 0;
    double lastReplyDone = 0;

    // SCREENS_EVENTS=1: each event's own time (its nested events' taken off),
    // so a slow frame can be split by widget without a profiler's call stacks.
    struct Timed {
        double start, self;
        QString what;
    };
    std::vector<Timed> timed;
    std::vector<double> nested{0};
    const bool timeEvents = qEnvironmentVariableIsSet("SCREENS_EVENTS");
    // SCREENS_EVENTS=<ms>: split frames over that instead of half a frame.
    const double slowFrameMs = qEnvironmentVariableIntValue("SCREENS_EVENTS") > 1
                                   ? qEnvironmentVariableIntValue("SCREENS_EVENTS")
                                   : 16.7 / 2;
    std::unique_ptr<StallWatch> stalls = qEnvironmentVariableIntValue("SCREENS_STALLS") > 0
                                             ? std::make_unique<StallWatch>(qEnvironmentVariableIntValue("SCREENS_STALLS"))
                                             : nullptr;

    // SCREENS_STYLE=1: the time in polish and style-change events, where a
    // style sheet's rules are resolved for a widget (outermost events only).
    const bool timeStyle = qEnvironmentVariableIsSet("SCREENS_STYLE");
    double styleMs = 0;
    int styleEvents = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (stalls && event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->isWindow()) {
            stalls->frameBegins(nowMs());
            const bool result = styleTimed(receiver, event);
            stalls->frameEnds();
            return result;
        }
        return styleTimed(receiver, event);
    }

private:
    int styleDepth_ = 0;

    bool styleTimed(QObject* receiver, QEvent* event) {
        const QEvent::Type type = event->type();
        if (!timeStyle || styleDepth_ > 0 || QThread::currentThread() != thread() ||
            (type != QEvent::Polish && type != QEvent::PolishRequest && type != QEvent::StyleChange))
            return timedNotify(receiver, event);
        ++styleDepth_;
        const double start = nowMs();
        const bool result = timedNotify(receiver, event);
        styleMs += nowMs() - start;
        ++styleEvents;
        --styleDepth_;
        return result;
    }

    bool timedNotify(QObject* receiver, QEvent* event) {
        if (!timeEvents || QThread::currentThread() != thread()) return route(receiver, event);
        const double start = nowMs();
        nested.push_back(0);
        // Named before it runs: the receiver may be gone after.
        const QString what =
            QStringLiteral("%1 %2(%3)").arg(int(event->type())).arg(receiver->metaObject()->className(), receiver->objectName());
        const bool result = route(receiver, event);
        const double took = nowMs() - start;
        const double self = took - nested.back();
        nested.pop_back();
        nested.back() += took;
        if (self > 0.2) timed.push_back({start, self, what});
        return result;
    }

    bool route(QObject* receiver, QEvent* event) {
        if (event->type() == QEvent::ChildAdded && receiver->inherits("QNetworkAccessManager")) {
            // The reply is still being constructed: look at it once it is.
            QPointer<QObject> child(static_cast<QChildEvent*>(event)->child());
            QTimer::singleShot(0, this, [this, child] { follow(child); });
        }
        return FrameTimedApplication::notify(receiver, event);
    }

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

constexpr double kFrameGoalMs = 16.7;

struct Visit {
    double openMs = -1;    // to the first complete frame
    double worstMs = 0;    // slowest single frame of the entrance
    double rss = 0;
    double goMs = 0;       // the navigation call itself: the page built and placed
    double goStyleMs = 0;  // of it, in polish and style events (SCREENS_STYLE)
    double laterStyleMs = 0;  // the same from the call's end to the visit's
    QString landed;
};

Visit visit(BenchApplication& app, AppRouter& router, const QString& location, const QVariant& extra = {}) {
    // Popups left by the last screen do not belong to this one.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (ModalLayer* layer : top->findChildren<ModalLayer*>()) layer->close();
    spin(50);
    app.frames.clear();
    app.lastReplyDone = 0;
    const int repliesBefore = app.openReplies;
    const double styleBefore = app.styleMs;
    const double t0 = nowMs();
    router.go(location, extra);
    const double goMs = nowMs() - t0;
    const double styleInGo = app.styleMs - styleBefore;
    // Until the replies it started are in (or given up on), then the entrance.
    while (nowMs() - t0 < kReplyLimitMs && app.openReplies > repliesBefore) turn(2);
    const double ready = std::max(t0, app.lastReplyDone);
    while (nowMs() - t0 < std::max<double>(kSettleMs, ready - t0 + 100)) turn(5);
    Visit v;
    v.goMs = goMs;
    v.goStyleMs = styleInGo;
    v.laterStyleMs = app.styleMs - styleBefore - styleInGo;
    v.landed = router.currentLocation();
    for (const Frame& f : app.frames) {
        if (v.openMs < 0 && f.start >= ready) v.openMs = f.end - t0;
        // Every frame counts, the first complete one and those before it too.
        if (f.end - t0 <= kEntranceMs) v.worstMs = std::max(v.worstMs, f.end - f.start);
    }
    if (qEnvironmentVariableIsSet("SCREENS_FRAMES")) {
        std::fprintf(figures, "%s frames (start+duration ms):", qPrintable(location));
        for (const Frame& f : app.frames)
            if (f.end - t0 <= kEntranceMs) std::fprintf(figures, " %.0f+%.1f", f.start - t0, f.end - f.start);
        std::fprintf(figures, "\n");
    }
    if (app.timeEvents) {
        // The events of each slow entrance frame, slowest first, and how much of the frame they took.
        for (const Frame& f : app.frames) {
            if (f.end - t0 > kEntranceMs || f.end - f.start < app.slowFrameMs) continue;
            std::vector<BenchApplication::Timed> in;
            for (const auto& e : app.timed)
                if (e.start >= f.start && e.start < f.end) in.push_back(e);
            std::sort(in.begin(), in.end(), [](const auto& a, const auto& b) { return a.self > b.self; });
            double inEvents = 0;
            for (const auto& e : in) inEvents += e.self;
            std::fprintf(figures, "  frame at %.0f (%.1f ms, %.1f of it in %zu events):", f.start - t0, f.end - f.start, inEvents,
                         in.size());
            for (size_t i = 0; i < std::min<size_t>(12, in.size()); ++i)
                std::fprintf(figures, " [%s %.1f]", qPrintable(in[i].what), in[i].self);
            std::fprintf(figures, "\n");
        }
        // Slow work outside any frame (timers, queued calls, replies) delays the next one just the same.
        std::vector<BenchApplication::Timed> between;
        for (const auto& e : app.timed) {
            if (e.start < t0 || e.start - t0 > kEntranceMs || e.self < 2) continue;
            const bool inFrame = std::any_of(app.frames.begin(), app.frames.end(),
                                             [&](const Frame& f) { return e.start >= f.start && e.start < f.end; });
            if (!inFrame) between.push_back(e);
        }
        if (!between.empty()) {
            std::fprintf(figures, "  between frames:");
            for (const auto& e : between) std::fprintf(figures, " [at %.0f %s %.1f]", e.start - t0, qPrintable(e.what), e.self);
            std::fprintf(figures, "\n");
        }
        app.timed.clear();
    }
    if (app.stalls)
        for (const StallWatch::Sample& s : app.stalls->take())
            if (s.frameStart >= t0)
                std::fprintf(figures, "  stall in the frame at %.0f, at +%.0f ms: %s\n", s.frameStart - t0, s.at - s.frameStart,
                             qPrintable(s.what));
    if (v.openMs < 0) v.openMs = (app.frames.empty() ? nowMs() : app.frames.back().end) - t0;
    v.rss = rssMb();
    return v;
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

// A plain window of the app's size with a column of labels and buttons,
// built, shown and painted: what a screen costs at least on this machine now.
double referenceMs(BenchApplication& app, QSize size) {
    app.frames.clear();
    const double t0 = nowMs();
    QWidget plain;
    plain.resize(size);
    auto* column = new QVBoxLayout(&plain);
    for (int i = 0; i < 12; ++i) {
        column->addWidget(new QLabel(QStringLiteral("Label %1").arg(i)));
        column->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i)));
    }
    plain.show();
    while (app.frames.empty() && nowMs() - t0 < 2000) turn(2);
    const double ms = (app.frames.empty() ? nowMs() : app.frames.front().end) - t0;
    plain.hide();
    turn(5);
    return ms;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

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

    bench::ServerProcess server;
    if (!server.start({"--seed-community", "--live-rooms", "3", "--bot-after-ms", "0", "--friends",
                       "p01@dev.local,p02@dev.local,p03@dev.local," + server.email}))
        return 1;
    const QString api = server.api();
    QTemporaryDir dir;
    auto running = bench::startSignedIn(app, server, dir);
    if (!running) return 1;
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

    std::map<QString, std::vector<double>> open, worst, rss, goAll, goStyle, laterStyle;
    std::vector<double> refs;
    std::map<QString, QString> landed;
    std::vector<double> homeOpen, homeWorst, tourRss;
    std::map<QString, int> objectsBefore;
    const bool perVisit = qEnvironmentVariableIsSet("SCREENS_VISITS");
    // A screen that resizes the window makes every later screen draw at other
    // sizes, which the memory figures would count as growth: it is named.
    QWidget* window = running->root()->window();
    std::vector<QString> resized;
    for (int tour = 0; tour < tours; ++tour) {
        refs.push_back(referenceMs(app, window->size()));
        for (const RouteCase& rc : cases) {
            const QSize sizeBefore = window->size();
            const double rssBefore = rssMb(), liveBefore = mallocLiveMb();
            const qsizetype artBefore = artCache().bytes(), looksBefore = lookCache().bytes();
            const qint64 givenUpBefore = artCache().givenUp().pictures + lookCache().givenUp().pictures;
            const Visit v = visit(app, router, rc.location, rc.extra);
            open[rc.label].push_back(v.openMs);
            worst[rc.label].push_back(v.worstMs);
            rss[rc.label].push_back(v.rss);
            landed[rc.label] = v.landed;
            // A screen that moved on by itself (the splash) goes home first.
            const Visit home = visit(app, router, QStringLiteral("/"));
            for (const auto& [label, of] : {std::pair{rc.label, &v}, std::pair{QStringLiteral("return to home"), &home}}) {
                goAll[label].push_back(of->goMs);
                goStyle[label].push_back(of->goStyleMs);
                laterStyle[label].push_back(of->laterStyleMs);
            }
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
                std::fprintf(out,
                             "  tour %d %-40s open %6.1f ms (navigation call %5.1f), worst %5.1f ms, RSS %+6.1f MB, "
                             "malloc live %+6.1f MB, art cache %+5.1f MB, looks %+5.1f MB, %lld pictures given up\n",
                             tour + 1, qPrintable(rc.label), v.openMs, v.goMs, v.worstMs, home.rss - rssBefore,
                             mallocLiveMb() - liveBefore, (artCache().bytes() - artBefore) / 1048576.0,
                             (lookCache().bytes() - looksBefore) / 1048576.0,
                             (long long)(artCache().givenUp().pictures + lookCache().givenUp().pictures - givenUpBefore));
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
        // A cache that gives up pictures in every tour makes them again on every visit.
        for (const auto& [name, cache] : {std::pair{"art cache", &artCache()}, std::pair{"looks", &lookCache()}})
            std::fprintf(out, ", %s %.1f of %.1f MB (given up so far: %lld, %.1f MB)", name, cache->bytes() / 1048576.0,
                         cache->budget() / 1048576.0, (long long)cache->givenUp().pictures,
                         cache->givenUp().bytes / 1048576.0);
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

    const double ref = median(refs);
    std::fprintf(out, "\nreference (plain window, 24 widgets, shown and painted): median %.1f ms over %d tours\n", ref,
                 int(refs.size()));
    std::fprintf(out, "\n%-42s %8s %8s %8s %8s %6s %7s  %s\n", "route", "first", "later", "later", "worst", "frames",
                 "RSS", "landed on");
    std::fprintf(out, "%-42s %8s %8s %8s %8s %6s %7s\n", "", "ms", "median", "max", "frame", ">16.7", "MB");
    std::vector<double> opens;
    double worstFirst = 0, worstLater = 0, worstFrame = 0;
    QString worstFirstAt, worstLaterAt, worstFrameAt;
    int visitsOverFrame = 0, visitsCount = 0;
    auto row = [&](const QString& label, const std::vector<double>& o, const std::vector<double>& w, double r,
                   const QString& where) {
        const double first = o.empty() ? 0 : o.front();
        const std::vector<double> later(o.begin() + std::min<size_t>(1, o.size()), o.end());
        const double laterMax = later.empty() ? 0 : *std::max_element(later.begin(), later.end());
        const double frame = w.empty() ? 0 : *std::max_element(w.begin(), w.end());
        const int over = int(std::count_if(w.begin(), w.end(), [](double x) { return x > kFrameGoalMs; }));
        visitsOverFrame += over;
        visitsCount += int(w.size());
        if (first > worstFirst) worstFirst = first, worstFirstAt = label;
        if (laterMax > worstLater) worstLater = laterMax, worstLaterAt = label;
        if (frame > worstFrame) worstFrame = frame, worstFrameAt = label;
        std::fprintf(out, "%-42s %8.1f %8.1f %8.1f %8.1f %3d/%-2d %7.1f  %s\n", qPrintable(label), first,
                     median(later), laterMax, frame, over, int(w.size()), r, qPrintable(where));
    };
    for (const RouteCase& rc : cases) {
        opens.push_back(median(open[rc.label]));
        QString where = landed[rc.label];
        if (where.size() > 30) where = where.left(27) + "...";
        row(rc.label, open[rc.label], worst[rc.label], median(rss[rc.label]), where);
    }
    row(QStringLiteral("return to home"), homeOpen, homeWorst, 0, QString());
    if (app.timeStyle) {
        // Later visits only: the first builds the caches every later one reads.
        auto later = [](const std::vector<double>& v) { return median(std::vector<double>(v.begin() + std::min<size_t>(1, v.size()), v.end())); };
        std::fprintf(out, "\n%-42s %10s %10s %7s %12s   (polish and style-change events, later visits' medians)\n", "route",
                     "navigation", "in style", "share", "style after");
        for (const auto& [label, all] : goAll) {
            const double total = later(all), style = later(goStyle[label]);
            std::fprintf(out, "%-42s %8.1f ms %7.1f ms %6.1f%% %9.1f ms\n", qPrintable(label), total, style,
                         total > 0 ? 100 * style / total : 0.0, later(laterStyle[label]));
        }
        std::fprintf(out, "%d style events timed\n", app.styleEvents);
    }
    const double medianOpen = median(opens);
    std::fprintf(out, "\nslowest first visit: %.1f ms = %.1fx the reference (%s; goal <= 150: %s)\n", worstFirst,
                 worstFirst / ref, qPrintable(worstFirstAt), verdict(worstFirst <= 150));
    std::fprintf(out, "slowest later visit: %.1f ms = %.1fx the reference (%s; goal <= 100: %s)\n", worstLater,
                 worstLater / ref, qPrintable(worstLaterAt), verdict(worstLater <= 100));
    std::fprintf(out, "median over routes: %.1f ms = %.1fx the reference (goal <= 50: %s)\n", medianOpen,
                 medianOpen / ref, verdict(medianOpen <= 50));
    std::fprintf(out, "worst single entrance frame: %.1f ms (%s; goal <= %.1f: %s); %d of %d visits had a frame over it\n",
                 worstFrame, qPrintable(worstFrameAt), kFrameGoalMs, verdict(worstFrame <= kFrameGoalMs),
                 visitsOverFrame, visitsCount);
    std::fprintf(out, "RSS after the first tour: %.1f MB (goal <= 250: %s); the second tour added %.1f MB (goal <= 10: %s)\n",
                 tourRss[0], verdict(tourRss[0] <= 250), tourRss[1] - tourRss[0], verdict(tourRss[1] - tourRss[0] <= 10));
    std::fprintf(out, "RSS after tour %d: %.1f MB\n", tours, tourRss.back());
    std::fprintf(out, "window resized by a screen: %zu times (goal 0: %s)\n", resized.size(), verdict(resized.empty()));
    const bool all = worstFirst <= 150 && worstLater <= 100 && medianOpen <= 50 && worstFrame <= kFrameGoalMs &&
                     tourRss[0] <= 250 && tourRss[1] - tourRss[0] <= 10 && resized.empty();
    std::fprintf(out, "summary: first <= 150 %s, later <= 100 %s, median <= 50 %s, frame <= 16.7 %s, RSS %s, leak %s, "
                 "resize %s; all goals %s\n",
                 verdict(worstFirst <= 150), verdict(worstLater <= 100), verdict(medianOpen <= 50),
                 verdict(worstFrame <= kFrameGoalMs), verdict(tourRss[0] <= 250),
                 verdict(tourRss[1] - tourRss[0] <= 10), verdict(resized.empty()), verdict(all));
    std::fflush(out);
    if (qEnvironmentVariableIsSet("SCREENS_DRAG")) {
        // A window edge dragged: each step is a resize and the one frame it
        // paints. The events a resize posts paint that frame themselves; a
        // repaint after them would time a second frame the platform never asks.
        visit(app, router, QStringLiteral("/"));
        const QSize start = window->size();
        std::vector<double> steps;
        const int count = std::max(60, qEnvironmentVariableIntValue("SCREENS_DRAG"));
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } painted;
        window->installEventFilter(&painted);
        int repainted = 0;
        for (int i = 1; i <= count; ++i) {
            QElapsedTimer t;
            t.start();
            painted.paints = 0;
            window->resize(start + QSize(6 * (i % 30), 4 * (i % 30)));
            QCoreApplication::sendPostedEvents();
            if (painted.paints == 0) {
                window->repaint();
                ++repainted;
            }
            steps.push_back(t.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
        }
        window->removeEventFilter(&painted);
        window->resize(start);
        std::fprintf(out, "window edge dragged on home, %d steps: median %.1f ms, max %.1f ms, %d over %.1f "
                     "(%d steps painted by a repaint)\n",
                     count, median(steps), *std::max_element(steps.begin(), steps.end()),
                     int(std::count_if(steps.begin(), steps.end(), [](double x) { return x > kFrameGoalMs; })),
                     kFrameGoalMs, repainted);
    }
    running.reset();
    return 0;
}
