// "/review-test": the status rows and what the check writes, the message of
// each action for 3 s, and the rule scenarios.
#include "board/art_cache.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "services/app_version.h"
#include "shell/popups/modal_layer.h"
#include "shell/review/review_dialogs.h"
#include "shell/review/review_prompt_service.h"
#include "shell/theme.h"
#include "telemetry/review_debug_page.h"
#include "screen_check.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// The window is declared after the container and the store, so it is built later and destroyed
// earlier than what its page uses.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    ProviderContainer c{std::vector<Override>{
        localStoreProvider.overrideWithValue(store),
        appLocalizationsProvider.overrideWithValue(&AppLocalizations::load("vi")),
        popupTimingProvider.overrideWithValue(PopupTiming{0, 1}),
        appVersionProvider.overrideWith([](Ref&) { return QtFuture::makeReadyFuture(PackageInfo{"1.0.12", "55"}); }),
    }};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ReviewPromptDebugPage* page = nullptr;
    // The theme is applied to the application before the page exists, so the page is built under
    // its final style sheet.
    explicit World(Brightness brightness = Brightness::light) {
        setDefaultContainer(&c);
        c.read(themeControllerProvider)->setBrightness(brightness);
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        attachContainer(window.get(), c);
        window->resize(720, 1100);
        // Runs the event loop until the version has a value, so the page is not built while it is
        // still loading. The 1.0.12 given above is what the "Last version" row shows later.
        QTRY_VERIFY(c.read(appVersionProvider).hasValue());
        // The window is the page's parent and deletes it; the member is a plain pointer for the
        // tests to use.
        page = new ReviewPromptDebugPage(c, nullptr, window.get());
        page->resize(window->size());
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    ~World() {
        // Destroys the page while the default container is still set. Left to the members' own
        // destruction, it would go only after the container had been taken away.
        window.reset();
        setDefaultContainer(nullptr);
    }
    QString row(const QString& label) const {
        for (const auto& [l, v] : page->statusRows())
            if (l == label) return v;
        // An unknown label gives "?", so a renamed row fails its comparison instead of passing for
        // an empty value.
        return "?";
    }
};

}  // namespace

class ReviewDebugPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::load(); }

    void freshInstall() {
        World w;
        QCOMPARE(w.page->statusRows(),
                 (QList<QPair<QString, QString>>{{"Status", "none"},
                                                 {"Prompt count", "0 / 3"},
                                                 {"Games played", "0 (min: 5)"},
                                                 {"Last prompt", "never"},
                                                 {"Last version", "none"},
                                                 {"Eligible now", "❌ NO"}}));
        // The rows, "Eligible now" among them, have been worked out by now, and on a fresh install
        // that leaves no version behind in the store.
        QVERIFY(!w.store->contains(ReviewPromptService::kVersionKey));
    }

    void resetShowsItsMessageFor3Seconds() {
        World w;
        // Values unlike those of a fresh install, so that the "none" and "0" below can only come
        // from the reset.
        w.store->setInt(ReviewPromptService::kGamesKey, 7);
        w.store->setString(ReviewPromptService::kStatusKey, "rated");
        // Has to be set before the click that starts the timer. Since the real duration is not
        // waited for, the constant is compared on its own at the end.
        w.page->messageTimer().setInterval(60);  // the 3 s, shortened
        QTest::mouseClick(w.page->findChild<QPushButton*>("action1"), Qt::LeftButton);
        QCOMPARE(w.page->message(), QString("✅ Reset xong! Status = none, count = 0, games = 0, cooldown cleared"));
        QCOMPARE(w.row("Status"), QString("none"));
        QCOMPARE(w.row("Games played"), QString("0 (min: 5)"));
        QTRY_COMPARE(w.page->message(), QString());
        QCOMPARE(ReviewPromptDebugPage::kMessageMs, 3000);
    }

    void newVersionShowsTheCheckAfterTheRows() {
        World w;
        w.page->runAction(2);
        w.page->runAction(6);
        // The rows were read before the check ran, so they still show 3 prompts and version 0.0.0.
        // The check itself found a new version, set the count back to 0 and stored 1.0.12, which
        // is why it says YES despite 3 / 3.
        QCOMPARE(w.row("Prompt count"), QString("3 / 3"));
        QCOMPARE(w.row("Last version"), QString("0.0.0"));
        QCOMPARE(w.row("Eligible now"), QString("✅ YES"));
        // Reads the store again, and now the values written by the check appear.
        w.page->reload();
        QCOMPARE(w.row("Prompt count"), QString("0 / 3"));
        QCOMPARE(w.row("Last version"), QString("1.0.12"));
    }

    void scenarios_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("13 rated") << 13 << "✅ PASS: Không hiện lại (đã rated)";
        QTest::newRow("14 cooldown") << 14 << "✅ PASS: Cooldown hoạt động đúng (3 ngày < 7 ngày)";
        QTest::newRow("15 max count") << 15 << "✅ PASS: Max prompt count hoạt động đúng";
    }
    void scenarios() {
        QFETCH(int, action);
        World w;
        // Gives the scenario a prepared store to start from, so the NO at the end is not simply
        // that of a fresh install.
        w.page->runAction(2);
        w.page->runAction(action);
        QTEST(w.page->message(), "message");
        // PASS means that the prompt was held back, so the row has to say NO in all three
        // scenarios.
        QCOMPARE(w.row("Eligible now"), QString("❌ NO"));
    }

    void fullFlowNeedsTheRules() {
        World w;
        // Run on an empty store: the rules refuse, the message points to the buttons that set up
        // data, and no modal layer may open.
        w.page->runAction(11);
        QCOMPARE(w.page->message(), QString("❌ Không đủ điều kiện! Dùng nút \"Fake\" ở trên để setup dữ liệu trước."));
        QVERIFY(!w.window->findChild<ModalLayer*>());
        // Removes the scenario's waiting time; the survey still comes through the event loop,
        // hence the retrying check below.
        w.page->setScenarioDelayMs(0);
        w.page->runAction(12);
        QTRY_VERIFY(w.window->findChild<ReviewSurveyDialog*>());
        // The prompt is counted as soon as the survey shows: no button of it has been pressed yet.
        QCOMPARE(w.store->getInt(ReviewPromptService::kCountKey), std::optional<qint64>(1));
        QTest::mouseClick(w.window->findChild<QPushButton*>("surveyLater"), Qt::LeftButton);
        QTRY_COMPARE(w.row("Prompt count"), QString("1 / 3"));
    }

    void builtForTheWindowItsFirstPaintOnlyCopies() {
        // As the router builds it: no parent, the window's size known. Its
        // round icons draw colour emoji, a scaled bitmap face that costs a
        // frame about a millisecond each.
        World w;
        // Set before the page is built, because a page without a parent takes its size from this
        // scale.
        w.c.set(screenScaleProvider, ScreenScale::forWindow(QSize(1280, 720)));
        // World has already built and shown a page of its own, whose looks may be in the cache.
        // Emptying it makes the next check speak for the new page alone.
        lookCache().clear();
        std::unique_ptr<ReviewPromptDebugPage> page(new ReviewPromptDebugPage(w.c));
        QCOMPARE(page->size(), QSize(1280, 720));
        QVERIFY2(lookCache().bytes() > 0, "the icons' looks are left to the first paint");
        page->show();
        // The size is noted just before grab() forces a paint. If it is the same afterwards,
        // painting added no look to the cache.
        const qsizetype ahead = lookCache().bytes();
        (void)page->grab();
        QCOMPARE(lookCache().bytes(), ahead);
        lookCache().clear();
    }

    void builtWithoutResolvingItsStyleAgain() {
        // Under the application's style sheet a polished widget moved to another parent (or below one that
        // moves) resolves its rules again: the router's build sees it as a page several times as slow.
        World w;
        w.c.set(screenScaleProvider, ScreenScale::forWindow(QSize(1280, 720)));
        // With no style sheet there would be no rules to resolve, and the test would pass without
        // proving anything.
        QVERIFY(!qApp->styleSheet().isEmpty());
        // Counts repeated styling by widget class, so that a failure names the widgets at fault.
        // It returns false for each event, so delivery goes on as usual.
        struct Again : QObject {
            QMap<QString, int> byClass;
            bool eventFilter(QObject* o, QEvent* e) override {
                // Widgets not yet polished are left out: their first styling has to happen anyway,
                // and only a repeated one is extra work.
                if (e->type() == QEvent::StyleChange && o->isWidgetType() &&
                    static_cast<QWidget*>(o)->testAttribute(Qt::WA_WState_Polished))
                    ++byClass[QString::fromLatin1(o->metaObject()->className())];
                return false;
            }
        } again;
        // The filter sits on the application to reach widgets that do not exist yet, and is in
        // place only around the constructor, so the set-up of World is not counted.
        qApp->installEventFilter(&again);
        std::unique_ptr<ReviewPromptDebugPage> page(new ReviewPromptDebugPage(w.c));
        qApp->removeEventFilter(&again);
        QVERIFY2(again.byClass.isEmpty(), qPrintable(QStringLiteral("resolved again while built: ") +
                                                     QDebug::toString(again.byClass)));
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            // A new World for each brightness; the old one is torn down at the end of each pass,
            // before the next sets its own container and theme.
            World w(b);
            w.page->runAction(2);
            w.page->runAction(13);
            QTest::qWait(50);
            testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(),
                                               "review_debug_page_" + brightnessName(b) + ".png");
        }
    }
};

QTEST_MAIN(ReviewDebugPageTest)
#include "test_review_debug_page.moc"
