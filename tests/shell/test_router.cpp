/*
 * Drives AppRouter through go, push, pop and refresh and checks the page stack, the current
 * location and the widget shown. A navigation first asks the redirect, whose answer is a future
 * and may come late; then the page is built, passed through the wrapper if one is set, and placed
 * in the navigator. Most tests set no builder for their routes, since they look only at locations
 * and depth.
 */
#include <QtTest>

#include "core/provider_container.h"
#include "core/scaling.h"
#include "shared/widgets/prepared_art.h"
#include "shell/router.h"

#include <QApplication>
#include <QLabel>
#include <QPromise>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace pelvaro;

namespace {

// Keeps pushes and pops in one list, so a test can check their order against each other and not
// just their number.
class Recorder : public NavigatorObserver {
public:
    void didPush(const NavigationState& route, const NavigationState*) override { events << "push " + route.location; }
    void didPop(const NavigationState& route, const NavigationState*) override { events << "pop " + route.location; }
    QStringList events;
};

// Gives a future that is already finished, which lets a navigation complete inside the call to
// go(). finish() has to come before the promise goes out of scope, because a QPromise destroyed
// unfinished cancels its future.
QFuture<std::optional<QString>> answer(std::optional<QString> location) {
    QPromise<std::optional<QString>> promise;
    promise.start();
    promise.addResult(location);
    promise.finish();
    return promise.future();
}

}  // namespace

class RouterTest : public QObject {
    Q_OBJECT
private slots:
    void aPageLaidOutForTheWindowIsPolishedWhereItIsPlaced() {
        // Under an application style sheet a polished page moved into the navigator has every widget
        // under it resolve its rules again (a style change while polished).
        struct Again : QObject {
            int count = 0;
            bool eventFilter(QObject* o, QEvent* e) override {
                // Only widgets that were already polished count: a style change before the first
                // polish is not the repeated work looked for here.
                if (e->type() == QEvent::StyleChange && o->isWidgetType() &&
                    static_cast<QWidget*>(o)->testAttribute(Qt::WA_WState_Polished))
                    ++count;
                // Returning false lets the event go on to its receiver, so counting does not alter
                // what is measured.
                return false;
            }
        } again;
        ProviderContainer c;
        c.set(screenScaleProvider, ScreenScale::forWindow(QSize(800, 600)));
        qApp->setStyleSheet(QStringLiteral("QLabel { padding: 2px; }"));
        const auto router = c.read(routerProvider);
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(router->navigator());
        // The window is shown first, so the page is placed in a navigator that is already on
        // screen.
        window.show();
        router->setBuilder("/settings", [&c](const NavigationState&) {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            for (int i = 0; i < 20; ++i) column->addWidget(new QLabel(QString::number(i), page));
            layOutForWindow(page, c);
            return page;
        });
        // The filter covers the navigation alone. It is removed before the style sheet is reset,
        // since that reset would itself send style changes to polished widgets.
        qApp->installEventFilter(&again);
        router->go("/settings");
        qApp->removeEventFilter(&again);
        qApp->setStyleSheet(QString());
        // Shows that the page was really built with its labels; a count of zero would prove
        // nothing on an empty page.
        QCOMPARE(router->navigator()->currentWidget()->findChildren<QLabel*>().size(), 20);
        QCOMPARE(again.count, 0);
        // A page laid out for the window outside a navigation stays its own.
        auto* alone = new QWidget;
        layOutForWindow(alone, c);
        QVERIFY(!alone->parentWidget());
        delete alone;
    }

    void startsAtSplashAndBuildsPages() {
        AppRouter router;
        router.setBuilder("/spectator/:roomId", [](const NavigationState& s) {
            return new QLabel("room " + spectatorRoomId(s));
        });
        // Only the root is replaced by the splash screen; another start location is kept.
        QCOMPARE(AppRouter::initialLocationFor("/"), QString("/splash"));
        QCOMPARE(AppRouter::initialLocationFor("/login"), QString("/login"));
        router.start();
        QCOMPARE(router.currentLocation(), QString("/splash"));
        // The builder is registered by pattern and called with the state of the actual location.
        // go() replaces the splash page, which is why the depth is still 1.
        router.go("/spectator/r%201");
        auto* page = qobject_cast<QLabel*>(router.navigator()->currentWidget());
        QVERIFY(page);
        QCOMPARE(page->text(), QString("room r 1"));
        QCOMPARE(router.depth(), 1);
    }

    void pushPopAndObservers() {
        AppRouter router;
        Recorder recorder;
        router.addObserver(&recorder);
        router.go("/");
        // The future belongs to the pushed page and finishes when that page is popped. The first
        // pop below closes /leaderboard; the second closes /settings and delivers "chosen".
        QFuture<QVariant> result = router.push("/settings");
        router.push("/leaderboard");
        QCOMPARE(router.depth(), 3);
        router.pop();
        router.pop(QVariant("chosen"));
        QVERIFY(result.isFinished());
        QCOMPARE(result.result().toString(), QString("chosen"));
        QCOMPARE(router.currentLocation(), QString("/"));
        // This pop is refused without telling the observers: the recorded list ends with "pop
        // /settings".
        router.pop();  // the last page stays
        QCOMPARE(router.depth(), 1);
        QCOMPARE(recorder.events, QStringList({"push /", "push /settings", "push /leaderboard", "pop /leaderboard",
                                               "pop /settings"}));
        router.push("/history");
        router.go("/login");  // replaces the whole stack
        QCOMPARE(router.depth(), 1);
        // Counts the widgets in the navigator as well as the stack entries, so a replaced page
        // left behind would be noticed.
        QCOMPARE(router.navigator()->count(), 1);
    }

    void pagesPassThroughTheWrapper() {
        AppRouter router;
        QStringList wrapped;
        router.setPageWrapper([&](QWidget* page, const NavigationState& s) -> QWidget* {
            wrapped << s.matchedLocation;
            auto* frame = new QWidget();
            // The wrapper has to take the page into its frame, because the router places only the
            // returned widget.
            page->setParent(frame);
            frame->setObjectName("wrapper");
            return frame;
        });
        router.go("/leaderboard");
        QCOMPARE(router.navigator()->currentWidget()->objectName(), QString("wrapper"));
        QCOMPARE(wrapped, QStringList{"/leaderboard"});
    }

    void unknownLocationsShowTheNearestScreen() {
        AppRouter router;
        router.go("/live-tv");
        // A path with no near match ends at home with homeTab set to 1, whereas /history/whatever
        // keeps its known first part.
        QCOMPARE(router.currentState()->pattern, QString("/"));
        QCOMPARE(router.currentState()->queryValue("homeTab").value_or(""), QString("1"));
        router.go("/history/whatever");
        QCOMPARE(router.currentLocation(), QString("/history"));
    }

    void redirectIsAskedAndLimited() {
        AppRouter router;
        QStringList asked, logged;
        router.setScreenViewLogger([&](const QString& m) { logged << m; });
        router.setRedirect([&](const NavigationState& s) {
            asked << s.matchedLocation;
            if (s.matchedLocation == "/") return answer(QString("/login"));
            return answer(std::nullopt);
        });
        router.go("/");
        QCOMPARE(router.currentLocation(), QString("/login"));
        // The target of a redirect is asked about too, so one go() gives two questions. The logger
        // receives both, including "/", which was never shown.
        QCOMPARE(asked, QStringList({"/", "/login"}));
        QCOMPARE(logged, asked);

        // A redirect loop stops after five redirects.
        int count = 0;
        router.setRedirect([&](const NavigationState& s) {
            ++count;
            return answer(s.matchedLocation == "/history" ? QString("/leaderboard") : QString("/history"));
        });
        router.go("/history");
        // The first location is asked about before any redirect has happened, so five redirects
        // make six calls.
        QCOMPARE(count, AppRouter::kMaxRedirects + 1);
        QVERIFY(router.depth() == 1);
    }

    void asyncRedirectAndStaleAnswers() {
        AppRouter router;
        // Done before the redirect is set, so that a page is already showing while the slow answer
        // is pending.
        router.go("/splash");
        QPromise<std::optional<QString>> slow;
        slow.start();
        router.setRedirect([&](const NavigationState& s) {
            if (s.matchedLocation == "/history") return slow.future();
            return answer(std::nullopt);
        });
        router.go("/history");
        QCOMPARE(router.currentLocation(), QString("/splash"));  // still deciding
        router.go("/leaderboard");
        QCOMPARE(router.currentLocation(), QString("/leaderboard"));
        slow.addResult(std::optional<QString>(QString("/login")));
        slow.finish();
        // Runs the event loop so that the late answer has a chance to be delivered; without the
        // wait the check could pass simply because nothing had arrived yet.
        QTest::qWait(20);
        // The earlier navigation's late answer is dropped.
        QCOMPARE(router.currentLocation(), QString("/leaderboard"));
    }

    void refreshAsksTheRedirectAgain() {
        AppRouter router;
        bool signedIn = true;
        router.setRedirect([&](const NavigationState& s) {
            if (!signedIn && s.matchedLocation == "/") return answer(QString("/login"));
            return answer(std::nullopt);
        });
        router.go("/");
        QWidget* home = router.navigator()->currentWidget();
        router.refresh();
        // Compares the widget itself, not the location: a rebuilt home page would have the same
        // location but lose its state.
        QCOMPARE(router.navigator()->currentWidget(), home);  // staying rebuilds nothing
        // The redirect captured this flag by reference, so the next refresh gets a different
        // answer for the same page.
        signedIn = false;
        router.refresh();
        QCOMPARE(router.currentLocation(), QString("/login"));
    }
};

QTEST_MAIN(RouterTest)
#include "test_router.moc"
