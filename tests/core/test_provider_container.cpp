/*
 * Pins down how a container creates, caches, recomputes and disposes the values its providers
 * describe. The providers are namespace constants that hold recipes; the values live in a
 * ProviderContainer, so a fresh container starts again from the recipes. Calling ref.watch inside
 * a recipe records a dependency, and a change to the watched entry disposes the old result, runs
 * the recipe again and notifies listeners if the result differs. Disposals are logged to
 * g_disposed, which init clears before a test, so the checks can compare their exact order.
 */
#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

#include "core/provider_container.h"

using namespace pelvaro;

namespace {

std::vector<std::string> g_disposed;

struct Service {
    explicit Service(QString n) : name(std::move(n)) {}
    QString name;
};

const StateProvider<int> baseProvider{"base", [](Ref&) { return 1; }};
const StateProvider<int> factorProvider{"factor", [](Ref&) { return 10; }};
const DerivedProvider<int> productProvider{"product", [](Ref& ref) {
                                               // Registered anew on each run of the recipe, so a
                                               // recomputation logs one product for the result it
                                               // replaces.
                                               ref.onDispose([] { g_disposed.push_back("product"); });
                                               return ref.watch(baseProvider) * ref.watch(factorProvider);
                                           }};
const DerivedProvider<bool> isEvenProvider{"isEven", [](Ref& ref) { return ref.watch(baseProvider) % 2 == 0; }};
const Provider<Service> serviceProvider{"service", [](Ref& ref) {
                                            ref.onDispose([] { g_disposed.push_back("service"); });
                                            return std::make_shared<Service>(QStringLiteral("real"));
                                        }};
// A plain entry that watches: a new object whenever base changes.
const Provider<Service> labelledServiceProvider{"labelled", [](Ref& ref) {
                                                    const int base = ref.watch(baseProvider);
                                                    // base is copied into the callback, so the log names
                                                    // the number the discarded object was built from:
                                                    // labelled1 after base moves from 1 to 5.
                                                    ref.onDispose([base] { g_disposed.push_back("labelled" + std::to_string(base)); });
                                                    return std::make_shared<Service>(QString::number(base));
                                                }};

struct Counter {
    int value = 0;
    QString label;
    // Covers value and label. Equality decides whether a new state counts as a change, so a field
    // left out of it could change unheard.
    bool operator==(const Counter&) const = default;
};

class CounterNotifier : public Notifier<Counter> {
public:
    CounterNotifier() : Notifier(Counter{0, QStringLiteral("start")}) {}
    // Builds a whole new state and carries the label over; a field not copied here would be lost.
    void increment() { setState(Counter{state().value + 1, state().label}); }
    void relabel(const QString& label) { setState(Counter{state().value, label}); }
    // Logs, then passes on to the base version, which this override would otherwise cut off.
    void dispose() override {
        g_disposed.push_back("counter");
        Notifier::dispose();
    }
};

const NotifierProvider<CounterNotifier> counterProvider{"counter",
                                                        [](Ref&) { return std::make_unique<CounterNotifier>(); }};

const Family<StateProvider<QString>, QString> greetingFamily{
    "greeting", [](Ref&, const QString& name) { return QStringLiteral("hello ") + name; }};

const FutureProvider<int> answerProvider{"answer", [](Ref& ref) {
                                             // Shared with the timer callback because it must
                                             // outlive this function; a QPromise destroyed before
                                             // it finishes cancels its future.
                                             auto promise = std::make_shared<QPromise<int>>();
                                             promise->start();
                                             // Watched while the recipe runs, so the dependency is
                                             // recorded before the function returns. The timer
                                             // callback uses the copy and does not touch ref.
                                             const int base = ref.watch(baseProvider);
                                             QTimer::singleShot(0, [promise, base] {
                                                 promise->addResult(base + 41);
                                                 promise->finish();
                                             });
                                             return promise->future();
                                         }};
// Throws before there is a future. The test expects this to surface as an error value, not as an
// exception from read.
const FutureProvider<int> failingProvider{"failing", [](Ref&) -> QFuture<int> {
                                              throw std::runtime_error("no server");
                                          }};

// Declared ahead because the recipe of cycleA names cycleB before its definition. The recipes run
// only on a read, after both constants are constructed.
extern const DerivedProvider<int> cycleA;
extern const DerivedProvider<int> cycleB;
const DerivedProvider<int> cycleA{"cycleA", [](Ref& ref) { return ref.watch(cycleB) + 1; }};
const DerivedProvider<int> cycleB{"cycleB", [](Ref& ref) { return ref.watch(cycleA) + 1; }};

}  // namespace

class ProviderContainerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { g_disposed.clear(); }

    // Two overrides, a derived entry that follows its source, one callback per
    // change, reverse disposal.
    void derivedFollowsSourceWithOverrides() {
        std::vector<int> seen;
        {
            // An override replaces the whole recipe, onDispose included, so the fake registers its
            // own callback to appear in the disposal log.
            ProviderContainer c({baseProvider.overrideWithValue(3), serviceProvider.overrideWith([](Ref& ref) {
                                     ref.onDispose([] { g_disposed.push_back("service"); });
                                     return std::make_shared<Service>(QStringLiteral("fake"));
                                 })});
            QCOMPARE(c.read(serviceProvider)->name, QStringLiteral("fake"));
            // 3 from the override times the untouched factor 10.
            QCOMPARE(c.read(productProvider), 30);
            auto sub = c.listen(productProvider, [&](const std::optional<int>& previous, const int& next) {
                QVERIFY(previous.has_value());
                seen.push_back(*previous);
                seen.push_back(next);
            });
            c.set(baseProvider, 4);
            QCOMPARE(c.read(productProvider), 40);
            QCOMPARE(seen, (std::vector<int>{30, 40}));
            c.set(baseProvider, 4);  // unchanged: nobody hears
            QCOMPARE(seen.size(), size_t(2));
            // The factor goes from 10 to 11, so the product is 4 * 11 = 44 and the listener adds
            // the pair 40, 44.
            c.update(factorProvider, [](int f) { return f + 1; });
            QCOMPARE(c.read(productProvider), 44);
            QCOMPARE(seen.size(), size_t(4));
            (void)c.read(counterProvider);
            // Reading product creates base and factor on the way, and they are listed before it
            // because its recipe finishes last.
            QCOMPARE(c.createdEntries(),
                     (std::vector<std::string>{"service", "base", "factor", "product", "counter"}));
            // The steps from 30 to 40 and from 40 to 44 each dropped a result. The callback for 44
            // is still pending and fires when the container goes.
            QCOMPARE(g_disposed, (std::vector<std::string>{"product", "product"}));  // one per recomputation
            g_disposed.clear();
        }
        // Reverse order of creation, so an entry goes before the ones it watched. base and factor
        // registered no callback and leave no trace.
        QCOMPARE(g_disposed, (std::vector<std::string>{"counter", "product", "service"}));
    }

    void derivedSilentWhenResultUnchanged() {
        ProviderContainer c;
        int calls = 0;
        QCOMPARE(c.read(isEvenProvider), false);
        auto sub = c.listen(isEvenProvider, [&](const bool&) { ++calls; });
        // The recipe gives false for 3 as it did for 1, so the listener stays silent; 8 turns the
        // result true.
        c.set(baseProvider, 3);  // still odd
        QCOMPARE(calls, 0);
        c.set(baseProvider, 8);
        QCOMPARE(calls, 1);
        QCOMPARE(c.read(isEvenProvider), true);
    }

    void plainEntryKeepsItsObjectUntilAWatchedEntryChanges() {
        ProviderContainer c;
        // Holding first keeps the old object in memory, so the new one cannot reuse its address
        // and upset the comparison at the end.
        const auto first = c.read(labelledServiceProvider);
        QCOMPARE(c.read(labelledServiceProvider).get(), first.get());
        std::shared_ptr<Service> heard;
        c.listen(labelledServiceProvider, this, [&](const std::shared_ptr<Service>& next) { heard = next; });
        c.set(baseProvider, 5);
        QVERIFY(heard);
        QCOMPARE(heard->name, QStringLiteral("5"));
        QCOMPARE(g_disposed, (std::vector<std::string>{"labelled1"}));
        QVERIFY(c.read(labelledServiceProvider).get() != first.get());
    }

    void notifierReplacesStateWholeAndEqualStatesNotifyNobody() {
        ProviderContainer c;
        std::vector<std::pair<int, int>> changes;
        auto sub = c.listen(counterProvider, [&](const std::optional<Counter>& previous, const Counter& next) {
            // -1 would mark a missing previous state. The expected pairs start at 0, 1, so listen
            // made no call for the state already there.
            changes.emplace_back(previous ? previous->value : -1, next.value);
        });
        auto& counter = c.notifier(counterProvider);
        counter.increment();
        counter.relabel(QStringLiteral("start"));  // equal state
        counter.increment();
        QCOMPARE(changes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
        QCOMPARE(c.read(counterProvider).value, 2);
        sub.close();
        counter.increment();
        QCOMPARE(changes.size(), size_t(2));
    }

    void invalidateRebuildsAndDisposesTheOldNotifier() {
        ProviderContainer c;
        c.notifier(counterProvider).increment();
        int heard = -1;
        auto sub = c.listen(counterProvider, [&](const Counter& next) { heard = next.value; });
        // The count was 1. With a listener present the new notifier is built at once, so heard is
        // 0 before any further read.
        c.invalidate(counterProvider);
        QCOMPARE(g_disposed, (std::vector<std::string>{"counter"}));
        QCOMPARE(heard, 0);
        QCOMPARE(c.read(counterProvider).value, 0);
    }

    void listenerTiedToContextStopsWithIt() {
        ProviderContainer c;
        int calls = 0;
        auto* context = new QObject;
        c.listen(baseProvider, context, [&](const int&) { ++calls; });
        c.set(baseProvider, 2);
        delete context;
        c.set(baseProvider, 3);
        QCOMPARE(calls, 1);
        // watch returns the current value and calls back for later changes only: 1 + 10 = 11,
        // where an immediate call would have added 3 more.
        int watched = c.watch(baseProvider, this, [&](const int& v) { calls += v; });
        QCOMPARE(watched, 3);
        c.set(baseProvider, 10);
        QCOMPARE(calls, 11);
    }

    void subscriptionOutlivingContainerIsHarmless() {
        ProviderSubscription sub;
        {
            ProviderContainer c;
            // Assigned to a variable of the outer scope, so it outlasts the container, whose end
            // must turn it inactive and leave close harmless.
            sub = c.listen(baseProvider, [](const int&) {});
            QVERIFY(sub.isActive());
        }
        QVERIFY(!sub.isActive());
        sub.close();
    }

    void familyGivesOneEntryPerArgumentAndCanBeOverridden() {
        ProviderContainer c;
        // Compares addresses: equal arguments must give the same provider object, since the calls
        // below look ann up anew each time.
        QCOMPARE(&greetingFamily(QStringLiteral("ann")), &greetingFamily(QStringLiteral("ann")));
        QCOMPARE(c.read(greetingFamily(QStringLiteral("ann"))), QStringLiteral("hello ann"));
        c.set(greetingFamily(QStringLiteral("ann")), QStringLiteral("changed"));
        QCOMPARE(c.read(greetingFamily(QStringLiteral("bob"))), QStringLiteral("hello bob"));
        QCOMPARE(c.read(greetingFamily(QStringLiteral("ann"))), QStringLiteral("changed"));

        ProviderContainer overridden(
            {greetingFamily.overrideWith([](Ref&, const QString& name) { return QStringLiteral("hi ") + name; })});
        QCOMPARE(overridden.read(greetingFamily(QStringLiteral("cy"))), QStringLiteral("hi cy"));
        // Overrides the entry for cy alone; di still runs the family's own recipe, unlike in the
        // container above.
        ProviderContainer one({greetingFamily(QStringLiteral("cy")).overrideWithValue(QStringLiteral("only cy"))});
        QCOMPARE(one.read(greetingFamily(QStringLiteral("cy"))), QStringLiteral("only cy"));
        QCOMPARE(one.read(greetingFamily(QStringLiteral("di"))), QStringLiteral("hello di"));
    }

    void asynchronousEntryLoadsThenHoldsValueOrError() {
        ProviderContainer c;
        QVERIFY(c.read(answerProvider).isLoading());
        std::vector<QString> states;
        // Registered after the first loading state, so the list begins with 42, which is 1 + 41.
        // Changing base to 2 then adds loading and 43.
        auto sub = c.listen(answerProvider, [&](const AsyncValue<int>& v) {
            states.push_back(v.isLoading() ? QStringLiteral("loading") : QString::number(v.value()));
        });
        // QTRY runs the event loop while it waits, which lets the zero-delay timer fire.
        QTRY_VERIFY(c.read(answerProvider).hasValue());
        QCOMPARE(c.read(answerProvider).value(), 42);
        c.set(baseProvider, 2);  // the source changed: loads again
        // Loading counts as 0 here, so value() is not called before there is one.
        QTRY_COMPARE(c.read(answerProvider).hasValue() ? c.read(answerProvider).value() : 0, 43);
        QCOMPARE(states, (std::vector<QString>{"42", "loading", "43"}));

        const auto failed = c.read(failingProvider);
        QVERIFY(failed.hasError());
        QCOMPARE(failed.error(), QStringLiteral("no server"));
    }

    void cycleIsReportedNotLooped() {
        ProviderContainer c;
        // The throw must also undo the half-built entries, so a failed read leaves neither behind.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.read(cycleA));
        QVERIFY(!c.exists(cycleA));
        QVERIFY(!c.exists(cycleB));
    }
};

QTEST_GUILESS_MAIN(ProviderContainerTest)
#include "test_provider_container.moc"
