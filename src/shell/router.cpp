/*
 * Turns location texts into pages shown in one stacked widget. go, push and refresh share one
 * path: evaluate resolves the location and asks the redirect hook, possibly several times, and
 * commit builds the page and changes the stack. stack_ and the widget's pages are changed
 * together, and generation_ tells late redirect answers which navigation is current. Builders,
 * wrapper and hook are read at the time of a navigation, so they must be set before the first one
 * that needs them. The provider at the end wires the router to logging, memory tracking and the
 * analytics start-up.
 */
#include "shell/router.h"

#include "shell/deep_link_routes.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QLabel>
#include <QPromise>
#include <QStackedWidget>

namespace pelvaro {

struct AppRouter::Entry {
    NavigationState state;
    // Becomes null by itself if the page is deleted elsewhere, hence the checks before removing
    // it.
    QPointer<QWidget> page;
    // Null for pages placed by go or refresh, since nobody waits for their result.
    std::shared_ptr<QPromise<QVariant>> result;
};

AppRouter::AppRouter(QObject* parent) : QObject(parent), navigator_(new QStackedWidget()) {
    navigator_->setObjectName(QStringLiteral("navigator"));
}

AppRouter::~AppRouter() {
    for (const auto& entry : stack_)
        if (entry->result) {
            // Waiting callers get an invalid QVariant, so their futures still finish when the
            // router goes.
            entry->result->addResult(QVariant());
            entry->result->finish();
        }
    // The navigator belongs to whoever shows it once it has a parent.
    if (navigator_ && !navigator_->parent()) delete navigator_.data();
}

void AppRouter::setBuilder(const QString& pattern, PageBuilder builder) { builders_.insert(pattern, std::move(builder)); }
void AppRouter::setPlaceholderBuilder(PageBuilder builder) { placeholder_ = std::move(builder); }
void AppRouter::setPageWrapper(std::function<QWidget*(QWidget*, const NavigationState&)> wrapper) {
    wrapper_ = std::move(wrapper);
}
void AppRouter::setRedirect(RedirectHook hook) { redirect_ = std::move(hook); }
void AppRouter::setScreenViewLogger(std::function<void(const QString&)> logger) { screenViewLogger_ = std::move(logger); }
void AppRouter::addObserver(NavigatorObserver* observer) {
    if (!observers_.contains(observer)) observers_.append(observer);
}
void AppRouter::addOwnedObserver(std::unique_ptr<NavigatorObserver> observer) {
    // The raw pointer is registered before the move, which leaves observer empty.
    addObserver(observer.get());
    ownedObservers_.push_back(std::move(observer));
}

QString AppRouter::currentLocation() const { return stack_.isEmpty() ? QString() : stack_.last()->state.location; }

std::optional<NavigationState> AppRouter::currentState() const {
    if (stack_.isEmpty()) return std::nullopt;
    return stack_.last()->state;
}

QString AppRouter::initialLocationFor(const QString& platformLocation) {
    return platformLocation.isEmpty() || platformLocation == QLatin1String("/") ? QStringLiteral("/splash")
                                                                                 : platformLocation;
}

void AppRouter::start(const QString& platformLocation) { go(initialLocationFor(platformLocation)); }

void AppRouter::go(const QString& location, const QVariant& extra) { navigate(location, extra, Mode::go, nullptr); }

// The future may also finish with an invalid QVariant: when a go clears the page, a newer
// navigation overtakes a pending redirect, or the router is destroyed.
QFuture<QVariant> AppRouter::push(const QString& location, const QVariant& extra) {
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    navigate(location, extra, Mode::push, promise);
    return future;
}

void AppRouter::pop(const QVariant& result) {
    // The bottom page stays, so the navigator isn't emptied and stack_.last() below is valid.
    if (stack_.size() <= 1) return;
    std::shared_ptr<Entry> top = stack_.takeLast();
    if (top->page) {
        navigator_->removeWidget(top->page);
        // Deferred deletion lets a page call pop from its own signal handler.
        top->page->deleteLater();
    }
    navigator_->setCurrentWidget(stack_.last()->page);
    // The stack is already shortened here, so observers asking the router see the uncovered page
    // as current. The waiting caller gets its result only after them.
    for (NavigatorObserver* o : observers_) o->didPop(top->state, &stack_.last()->state);
    if (top->result) {
        top->result->addResult(result);
        top->result->finish();
    }
    emit locationChanged(currentLocation());
}

void AppRouter::refresh() {
    if (stack_.isEmpty()) return;
    // A page added by pushPage carries the state of the one below, so that location is evaluated.
    // If the hook sends it elsewhere, the whole stack is replaced, not just the top page.
    navigate(stack_.last()->state.location, stack_.last()->state.extra, Mode::refresh, nullptr);
}

void AppRouter::navigate(const QString& location, const QVariant& extra, Mode mode,
                         std::shared_ptr<QPromise<QVariant>> promise) {
    // Each navigation takes a new number, which makes a redirect answer still pending for an older
    // one stale.
    evaluate(location, extra, mode, std::move(promise), 0, ++generation_);
}

void AppRouter::evaluate(QString location, QVariant extra, Mode mode, std::shared_ptr<QPromise<QVariant>> promise,
                         int redirects, int generation) {
    auto state = navigationStateFor(location, extra);
    if (!state) {
        // A location the table lacks goes to the nearest screen that exists.
        const QString nearest = nearestExistingLocation(location);
        qDebug().noquote() << "[Router] No route for" << location << "-> showing" << nearest;
        state = navigationStateFor(nearest, extra);
        // The table must have a route for "/", as state is dereferenced below.
        if (!state) state = navigationStateFor(QStringLiteral("/"), extra);
    }
    if (screenViewLogger_) screenViewLogger_(state->matchedLocation);
    if (!redirect_) {
        commit(*state, mode, promise);
        return;
    }
    QFuture<std::optional<QString>> answer = redirect_(*state);
    // Everything is captured by value because this may run long after evaluate has returned.
    auto decide = [this, state = *state, mode, promise, redirects, generation](std::optional<QString> target) {
        // Example: go("/a") takes number 7 and waits, then go("/b") takes 8. When the answer for
        // "/a" arrives, 7 differs from 8 and it is dropped.
        if (generation != generation_) {
            // A newer navigation took over while the redirect was deciding.
            if (promise) {
                promise->addResult(QVariant());
                promise->finish();
            }
            return;
        }
        // A target equal to the current location counts as staying, which ends the chain.
        if (!target || *target == state.location) {
            commit(state, mode, promise);
            return;
        }
        // With a limit of 5, redirects 0 to 4 are followed. At 5, 5 + 1 exceeds the limit and the
        // page reached by the fifth redirect is shown.
        if (redirects + 1 > kMaxRedirects) {
            qWarning().noquote() << "[Router] Too many redirects; staying at" << state.location;
            commit(state, mode, promise);
            return;
        }
        // Keeps the same generation, so the whole chain counts as one navigation.
        evaluate(*target, state.extra, mode, promise, redirects + 1, generation);
    };
    // A ready answer is handled at once, so the page is in place when go or push returns. A
    // finished future without a result counts as no redirect.
    if (answer.isFinished()) {
        decide(answer.resultCount() > 0 ? answer.result() : std::nullopt);
        return;
    }
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before setFuture, so a future that finishes in between is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, decide] {
        const QFuture<std::optional<QString>> f = watcher->future();
        watcher->deleteLater();
        decide(f.resultCount() > 0 ? f.result() : std::nullopt);
    });
    watcher->setFuture(answer);
}

void AppRouter::commit(const NavigationState& state, Mode mode, std::shared_ptr<QPromise<QVariant>> promise) {
    if (mode == Mode::refresh) {
        // Staying where we are rebuilds nothing.
        if (!stack_.isEmpty() && stack_.last()->state.location == state.location) return;
        // The redirect led elsewhere, so the refresh now acts as a go and clears the stack.
        mode = Mode::go;
    }
    auto entry = std::make_shared<Entry>();
    entry->state = state;
    entry->result = promise;
    // Built before old pages are removed, so a builder still sees the old location as current.
    entry->page = build(state);
    // A copy, because clearing the stack below destroys the entry it came from.
    const std::optional<NavigationState> previous = currentState();
    if (mode == Mode::go) {
        for (const auto& old : stack_) {
            if (old->page) {
                navigator_->removeWidget(old->page);
                old->page->deleteLater();
            }
            if (old->result) {
                old->result->addResult(QVariant());
                old->result->finish();
            }
        }
        stack_.clear();
    }
    stack_.append(entry);
    navigator_->addWidget(entry->page);
    navigator_->setCurrentWidget(entry->page);
    for (NavigatorObserver* o : observers_) o->didPush(state, previous ? &*previous : nullptr);
    emit locationChanged(state.location);
}

// Skips redirect, builders and wrapper, and emits no locationChanged. Observers get the same state
// as both new and previous route; on an empty stack the new state is blank and previous is null.
QFuture<QVariant> AppRouter::pushPage(QWidget* page) {
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    auto entry = std::make_shared<Entry>();
    const std::optional<NavigationState> previous = currentState();
    if (previous) entry->state = *previous;
    entry->result = promise;
    entry->page = page;
    stack_.append(entry);
    navigator_->addWidget(page);
    navigator_->setCurrentWidget(page);
    for (NavigatorObserver* o : observers_) o->didPush(entry->state, previous ? &*previous : nullptr);
    return promise->future();
}

QWidget* AppRouter::build(const NavigationState& state) {
    QWidget* page = nullptr;
    // A counter rather than a flag, so a nested build doesn't end the outer one. Only the route's
    // own builder is counted, not the placeholder or wrapper.
    ++building_;
    if (auto it = builders_.constFind(state.pattern); it != builders_.cend() && *it) page = (*it)(state);
    --building_;
    if (!page && placeholder_) page = placeholder_(state);
    if (!page) page = new QLabel(state.location);
    // Set on the inner page, before wrapping, so a wrapper doesn't carry the property itself.
    page->setProperty("routeLocation", state.location);
    if (wrapper_)
        if (QWidget* wrapped = wrapper_(page, state)) page = wrapped;
    return page;
}

}  // namespace pelvaro

#include "core/analytics_startup.h"
#include "core/log_fields.h"
#include "core/structured_logger.h"
#include "shell/memory_usage_monitor.h"

namespace pelvaro {

namespace {
// Tells the memory monitor which screen is on top, so its peaks name one.
class ScreenTracker : public NavigatorObserver {
public:
    explicit ScreenTracker(std::shared_ptr<MemoryUsageMonitor> monitor) : monitor_(std::move(monitor)) {}
    void didPush(const NavigationState& route, const NavigationState*) override {
        monitor_->setCurrentScreen(route.matchedLocation);
    }
    void didPop(const NavigationState&, const NavigationState* previous) override {
        // The previous route is the page uncovered by the pop, now on top.
        if (previous) monitor_->setCurrentScreen(previous->matchedLocation);
    }

private:
    std::shared_ptr<MemoryUsageMonitor> monitor_;
};
}  // namespace

const Provider<AppRouter> routerProvider{"routerProvider", [](Ref& ref) {
    auto router = std::make_shared<AppRouter>();
    auto logger = ref.read(loggerProvider(QStringLiteral("Router")));
    router->setScreenViewLogger([logger](const QString& matched) {
        LogFields fields;
        fields.feature = QStringLiteral("navigation");
        fields.route = matched;
        logger->info(QStringLiteral("screen_view"), fields);
    });
    router->addOwnedObserver(std::make_unique<ScreenTracker>(ref.read(memoryUsageMonitorProvider)));
    // The listener captures a plain pointer, as a shared_ptr would make the callback a co-owner of
    // the router.
    AppRouter* raw = router.get();
    // The value is ignored, so true and false both trigger a refresh. Before the first navigation
    // the refresh does nothing.
    ref.listen(firebaseReadyProvider, [raw](const bool&) { raw->refresh(); });
    return router;
}};

}  // namespace pelvaro

#include "moc_router.cpp"
