// The first-run onboarding and the coach-mark tours: the controller's phases,
// timers and move choice on a stepped clock, the guided board's guidance, the
// companion's bubble, the coach-mark overlay, the home and profile tours, and
// screenshots of each phase and tour in both themes and languages.
#include "account/current_user.h"
#include "app/home/home_screen.h"
#include "app/home/home_tutorial.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_screen.h"
#include "app/profile/profile_screen.h"
#include "app/profile/profile_tutorial.h"
#include "app/startup/initializer.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "library/learn/learn_hub_screen.h"
#include "library/library_repository.h"
#include "analysis/statistics/statistics_services.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "fake_key_stores.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "shared/coach_marks/coach_clock.h"
#include "shared/coach_marks/tutorial_flags.h"
#include "shared/widgets/coach_mark_overlay.h"
#include "shared/widgets/companion_chat_bubble.h"
#include "shared/widgets/header_cards.h"
#include "shell/keep_translated.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cstdlib>

using namespace pelvaro;

namespace {

struct ControllerWorld {
    QTemporaryDir dir;
    ManualCoachClock clock;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();
    double r = 0.5;
    OnboardingController controller{clock, store, std::make_shared<AppAnalytics>(events), [this] { return r; }};

    QStringList steps() const {
        QStringList out;
        for (const auto& e : events->events)
            if (e.name == "onboarding_step_reached") out << QString::fromStdString(e.parameters["step"].get<std::string>());
        return out;
    }
    bool storedCompleted() const { return store->getBool("onboarding_completed").value_or(false); }
    // Greeting and reward dwell through to the game.
    void reachGameplay() {
        controller.onBubbleComplete();
        clock.advance(1500);
        controller.onBubbleComplete();
        clock.advance(1500);
        clock.advance(300);
    }
};

BoardSquare sq(const char* text) { return parseAlgebraicSquare(text); }

// A container for the tours and the onboarding page: its own store, the
// coach clock the test advances, a working key store and analytics that send
// nowhere. The default container while it lives, also when a check fails
// half-way (a later test would otherwise read a dead one).
// The Learn page's library as the server gives it, or its failure.
Override libraryLoaded() {
    return libraryCategoriesProvider.overrideWith([](Ref&) { return QtFuture::makeReadyFuture(QList<LibraryCategory>{}); });
}
Override libraryFailed() {
    return libraryCategoriesProvider.overrideWith([](Ref&) -> QFuture<QList<LibraryCategory>> {
        throw std::runtime_error("no server");
    });
}

// The profile overview's figures, as a reply with no games gives them.
Override figuresLoaded() {
    return userAnalysisProvider.overrideWith(
        [](Ref&, const UserAnalysisQuery&) { return QtFuture::makeReadyFuture(UserAnalysis{}); });
}

struct TourWorld {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::shared_ptr<ManualCoachClock> clock = std::make_shared<ManualCoachClock>();
    bool libraryLoads = true;
    ProviderContainer c{std::vector<Override>{
        localStoreProvider.overrideWithValue(store), coachClockProvider.overrideWithValue(clock),
        secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
        analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(); }),
        libraryLoads ? libraryLoaded() : libraryFailed(), figuresLoaded()}};

    explicit TourWorld(const QString& language = {}, bool library = true)
        : libraryLoads(library) {
        setDefaultContainer(&c);
        if (!language.isEmpty()) c.set(appLocalizationsProvider, &AppLocalizations::load(language));
    }
    ~TourWorld() { setDefaultContainer(nullptr); }
};

// The signed-in player the profile shows once it has loaded.
void signInPlayer(ProviderContainer& c) {
    CurrentUser u;
    u.id = "u1";
    u.username = "tu_nguyen";
    u.displayName = "Tu Nguyen";
    u.countryCode = "VN";
    c.notifier(currentUserProvider).setUser(u);
}

// A whole app-like window: the page under test and the overlay layer above
// it, both filling the window in one grid cell as the app root holds them.
struct Window {
    QWidget root;
    QWidget* host = nullptr;
    explicit Window(QWidget* page, QSize size = {1280, 720}) {
        root.resize(size);
        auto* grid = new QGridLayout(&root);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(page, 0, 0);
        host = new QWidget(&root);
        host->setObjectName("overlayHost");
        host->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(host, 0, 0);
        root.show();
        QCoreApplication::processEvents();
    }
};

// The clear pixels between two boxes (0 where they touch or overlap).
int pillRoom(const QRect& a, const QRect& b) {
    const int across = std::max(a.left() - b.right(), b.left() - a.right()) - 1;
    const int down = std::max(a.top() - b.bottom(), b.top() - a.bottom()) - 1;
    return std::max({across, down, 0});
}

}  // namespace

class OnboardingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::load(); }

    void quickTapsSkipTheDwellsAndTheFirstTimerNeverFires() {
        ControllerWorld w;
        w.controller.onScreenTap();  // completes the greeting's text, starts the dwell
        QVERIFY(w.controller.state().bubbleComplete);
        w.controller.onScreenTap();  // moves on at once
        QCOMPARE(w.controller.state().phase, OnboardingPhase::reward);
        QVERIFY(!w.controller.state().bubbleComplete);
        w.clock.advance(1600);  // the greeting's dwell would have fired by now
        QCOMPARE(w.controller.state().phase, OnboardingPhase::reward);
        QCOMPARE(w.steps(), QStringList{"reward"});
    }

    void withoutTapsEveryPhasePlaysInTurn() {
        ControllerWorld w;
        w.controller.onBubbleComplete();
        w.clock.advance(1499);
        QCOMPARE(w.controller.state().phase, OnboardingPhase::greeting);
        w.clock.advance(1);
        QCOMPARE(w.controller.state().phase, OnboardingPhase::reward);
        w.controller.onBubbleComplete();
        w.controller.onBubbleComplete();  // a second report changes nothing
        w.clock.advance(1500);
        QCOMPARE(w.controller.state().phase, OnboardingPhase::gameplay);
        QCOMPARE(w.controller.state().step, 0);
        QVERIFY(w.controller.state().suggestionPending);
        w.clock.advance(300);
        QCOMPARE(w.controller.state().suggestedMove, std::optional<QString>("h2e2"));
        QVERIFY(w.controller.board().arrows().isEmpty());  // no arrow before step 2
        // The user's move, then the companion's.
        QVERIFY(w.controller.board().tryMoveWithRules(sq("h2"), sq("e2")));
        w.controller.onUserMoved();
        QCOMPARE(w.controller.state().step, 1);
        QCOMPARE(w.controller.state().suggestedMove, std::nullopt);
        QCOMPARE(w.controller.pickCompanionMove(), std::optional<QString>("b7e7"));
        QVERIFY(applyUciMove(w.controller.board(), "b7e7"));
        w.controller.advanceBubble();
        QCOMPARE(w.controller.state().phase, OnboardingPhase::celebration);
        w.controller.onBubbleComplete();
        w.clock.advance(1999);
        QVERIFY(!w.controller.state().completed);
        w.clock.advance(1);
        QVERIFY(w.controller.state().completed);
        QVERIFY(w.storedCompleted());
        QCOMPARE(w.steps(), (QStringList{"reward", "gameplay", "celebration"}));
        // The idle timer was cancelled with the end.
        QCOMPARE(w.clock.pending(), 0);
    }

    void skipInEveryPhaseEndsAtOnce_data() {
        QTest::addColumn<int>("phase");
        for (auto p : enumValues<OnboardingPhase>()) QTest::newRow(enumName(p).toLatin1()) << enumIndex(p);
    }
    void skipInEveryPhaseEndsAtOnce() {
        QFETCH(int, phase);
        ControllerWorld w;
        while (enumIndex(w.controller.state().phase) < phase) {
            if (w.controller.state().phase == OnboardingPhase::gameplay) {
                w.controller.restartPhase();
                continue;
            }
            w.controller.onScreenTap();
            w.controller.onScreenTap();
        }
        w.controller.onScreenTap();  // a pending dwell
        const auto before = w.events->events.size();
        int changes = 0;
        connect(&w.controller, &OnboardingController::stateChanged, [&] { ++changes; });
        w.controller.skip();
        QVERIFY(w.controller.state().completed);
        QVERIFY(w.storedCompleted());
        QCOMPARE(w.events->events.size(), before + 1);
        QCOMPARE(w.steps().last(), QString("skipped"));
        changes = 0;
        w.clock.advance(20000);
        QCOMPARE(changes, 0);
    }

    void companionReplies() {
        // Another first move: the scripted reply still comes when legal.
        {
            ControllerWorld w;
            w.reachGameplay();
            QVERIFY(w.controller.board().tryMoveWithRules(sq("b2"), sq("e2")));
            w.controller.onUserMoved();
            QCOMPARE(w.controller.pickCompanionMove(), std::optional<QString>("b7e7"));
        }
        // No legal scripted reply: r >= 0.2 takes the first move to a central square.
        {
            ControllerWorld w;
            w.reachGameplay();
            QVERIFY(w.controller.board().tryMoveWithRules(sq("h2"), sq("e2")));
            w.controller.onUserMoved();
            QVERIFY(applyUciMove(w.controller.board(), "b7b6"));  // b7 leaves: no "b7e7"
            QVERIFY(applyUciMove(w.controller.board(), "a0a1"));
            w.r = 0.25;
            const QStringList legal = w.controller.legalMovesIccs();
            QString expected;
            for (const QString& m : legal)
                if (QStringList{"e4", "e5", "d4", "d5", "c3", "c6", "f3", "f6"}.contains(m.mid(2, 2))) {
                    expected = m;
                    break;
                }
            QVERIFY(!expected.isEmpty());
            QCOMPARE(w.controller.pickCompanionMove(), std::optional<QString>(expected));
            // r < 0.2: a random move of the list.
            w.r = 0.1;
            QVERIFY(legal.contains(*w.controller.pickCompanionMove()));
        }
        // No legal move at all: nothing to suggest or reply.
        {
            ControllerWorld w;
            w.reachGameplay();
            w.controller.board().loadFromFen("3k5/4R4/4R4/9/9/9/9/9/9/4K4 b - - 0 1", true);
            QCOMPARE(w.controller.legalMovesIccs(), QStringList());
            QCOMPARE(w.controller.pickCompanionMove(), std::nullopt);
        }
        QCOMPARE(OnboardingController::pickShortMove({"a0a1"}, [] { return 0.9; }), QString("a0a1"));
        QCOMPARE(OnboardingController::pickOpeningMove({"a0a1", "b0c2"}, [] { return 0.99; }), QString("b0c2"));
    }

    void guidanceOfTheBoard() {
        ControllerWorld w;
        auto& c = w.controller;
        QCOMPARE(c.highlightSquares(std::nullopt), QList<BoardSquare>());  // greeting
        QCOMPARE(c.pointingHand(50, 50), std::nullopt);
        w.reachGameplay();
        QCOMPARE(c.highlightSquares(std::nullopt), QList<BoardSquare>{sq("h2")});
        auto hand = c.pointingHand(50, 40);
        QVERIFY(hand);
        QCOMPARE(hand->from, QPointF(7 * 50 + 25 - 20, 7 * 40 + 20));
        c.selectSquare(sq("h2"));
        QCOMPARE(c.pointingHand(50, 40)->from, OnboardingController::handAnchor(sq("e2"), 50, 40));
        QCOMPARE(onboardingText(c.state(), false), QString::fromUtf8("Tap on the board where you want to move the piece 👆"));
        QCOMPARE(onboardingText(c.state(), true),
                 QString::fromUtf8("Hãy chạm vào vị trí trên bàn cờ mà bạn muốn di chuyển quân đến 👆"));
        c.selectSquare(std::nullopt);
        QCOMPARE(c.pointingHand(50, 40)->from, OnboardingController::handAnchor(sq("h2"), 50, 40));
        c.selectSquare(sq("b2"));
        QCOMPARE(c.pointingHand(50, 40), std::nullopt);
        c.selectSquare(std::nullopt);
        // Later steps of a longer script: arrows from step 2 and a gliding hand.
        c.setGameplaySteps(10);
        QVERIFY(c.board().tryMoveWithRules(sq("h2"), sq("e2")));
        c.onUserMoved();
        QCOMPARE(c.pointingHand(50, 40), std::nullopt);  // odd step
        QVERIFY(applyUciMove(c.board(), *c.pickCompanionMove()));
        c.advanceBubble();
        w.clock.advance(300);
        QCOMPARE(c.state().step, 2);
        QCOMPARE(c.state().suggestedMove, std::optional<QString>("h0g2"));
        QCOMPARE(c.board().arrows().size(), 1);
        QCOMPARE(c.board().arrows()[0].from, sq("h0"));
        hand = c.pointingHand(50, 40);
        QVERIFY(hand && hand->glide);
        QCOMPARE(hand->to, OnboardingController::handAnchor(sq("g2"), 50, 40));
        QCOMPARE(c.highlightSquares(std::nullopt), QList<BoardSquare>{sq("h0")});
        QCOMPARE(onboardingText(c.state(), false),
                 QString("You can also swipe (drag and drop) the piece to your desired position for your next move!"));
        // The idle hint after 10 s without a move.
        QVERIFY(c.board().tryMoveWithRules(sq("h0"), sq("g2")));
        c.onUserMoved();
        QVERIFY(applyUciMove(c.board(), *c.pickCompanionMove()));
        c.advanceBubble();
        w.clock.advance(9999);
        QVERIFY(!c.state().idleHint);
        w.clock.advance(1);
        QVERIFY(c.state().idleHint);
        const auto arrow = c.idleArrow();
        QVERIFY(arrow);
        QCOMPARE(arrow->color, 0x88FF0000u);
        QVERIFY(c.board().legalTargetsFor(arrow->from).contains(arrow->to));
    }

    void malformedSuggestionGivesNoHandAndDefaultHints() {
        ControllerWorld w;
        w.reachGameplay();
        OnboardingState s = w.controller.state();
        s.suggestedMove = "h2";
        QCOMPARE(OnboardingController::pointingHandFor(s, 50, 40), std::nullopt);
        const QList<BoardSquare> hints = OnboardingController::highlightSquaresFor(s, w.controller.board(), std::nullopt);
        QVERIFY(hints.size() > 1);  // every Red piece that can move
        QVERIFY(hints.contains(sq("h2")) && hints.contains(sq("a3")));
        s.suggestedMove = "z9z8";
        QCOMPARE(OnboardingController::pointingHandFor(s, 50, 40), std::nullopt);
        QCOMPARE(OnboardingController::highlightSquaresFor(s, w.controller.board(), std::nullopt), hints);
        // With a local selection the default hints are none.
        QVERIFY(OnboardingController::highlightSquaresFor(s, w.controller.board(), sq("h2")).isEmpty());
    }

    void guidedBoardAtTheStart() {
        TourWorld t("en");
        auto& c = t.c;
        auto* clock = static_cast<ManualCoachClock*>(c.read(coachClockProvider).get());
        auto* screen = new OnboardingScreen(c, nullptr, nullptr, [] { return 0.5; });
        Window win(screen, {900, 1600});
        GuidedFirstGame* game = screen->guidedGame();
        XiangqiBoardV2* board = game->board();
        // Greeting: the board ignores taps and the screen takes them.
        QVERIFY(board->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The greeting types out before it counts as complete (the hidden top bar says nothing yet).
        clock->advance(1000);
        QVERIFY(!screen->controller().state().bubbleComplete);
        QCOMPARE(screen->companionBubble()->shownCharacters(), (1000 - 400) / 30 + 1);
        for (int i = 0; i < 400 && !screen->controller().state().bubbleComplete; ++i) clock->advance(30);
        QVERIFY(screen->controller().state().bubbleComplete);
        QCOMPARE(screen->companionBubble()->visibleText(), screen->companionBubble()->params().text);
        clock->advance(1500);
        QCOMPARE(screen->controller().state().phase, OnboardingPhase::reward);
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(450, 800));
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(450, 800));
        QCOMPARE(screen->controller().state().phase, OnboardingPhase::gameplay);
        clock->advance(300);
        QVERIFY(!board->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(board->params().highlightedSquares, QList<BoardSquare>{sq("h2")});
        QVERIFY(game->hand()->isVisible());
        // Select h2, then play e2.
        QTest::mouseClick(board, Qt::LeftButton, {}, board->squareCentre(sq("h2")).toPoint());
        QCOMPARE(screen->controller().state().selectedSquare, std::optional<BoardSquare>(sq("h2")));
        QCOMPARE(screen->topBarBubble()->params().text,
                 QString::fromUtf8("Tap on the board where you want to move the piece 👆"));
        QTest::mouseClick(board, Qt::LeftButton, {}, board->squareCentre(sq("e2")).toPoint());
        clock->advance(250);
        QCOMPARE(screen->controller().state().step, 1);
        QVERIFY(!game->hand()->isVisible());
        QCOMPARE(screen->topBarBubble()->params().text, QString("Great! Now it's my turn!"));
        // The reply 800 ms after the text is complete.
        for (int i = 0; i < 3000 && !screen->controller().state().bubbleComplete; ++i) clock->advance(1);
        QVERIFY(screen->controller().state().bubbleComplete);
        clock->advance(790);
        QVERIFY(!screen->controller().board().isRedToMove());
        QVERIFY(screen->controller().state().isTyping);
        clock->advance(12);
        QCOMPARE(screen->controller().state().phase, OnboardingPhase::celebration);
        QVERIFY(screen->controller().board().isRedToMove());
    }

    // While she talks, neither her figure nor her bubble lies over the board.
    void companionKeepsOffTheBoard_data() {
        QTest::addColumn<QSize>("built");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::newRow("1280x720 vi") << QSize(1280, 720) << QSize(1280, 720) << "vi";
        QTest::newRow("1280x720 en") << QSize(1280, 720) << QSize(1280, 720) << "en";
        QTest::newRow("900x1600 vi") << QSize(900, 1600) << QSize(900, 1600) << "vi";
        QTest::newRow("turned tall") << QSize(1280, 720) << QSize(900, 1600) << "en";
        QTest::newRow("turned wide") << QSize(900, 1600) << QSize(1280, 720) << "vi";
    }
    void companionKeepsOffTheBoard() {
        QFETCH(QSize, built);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        TourWorld t(language);
        auto& c = t.c;
        auto* clock = static_cast<ManualCoachClock*>(c.read(coachClockProvider).get());
        auto* screen = new OnboardingScreen(c, nullptr, nullptr, [] { return 0.5; });
        Window win(screen, built);
        win.root.resize(size);
        XiangqiBoardV2* board = screen->guidedGame()->board();
        const auto check = [&] {
            QCoreApplication::processEvents();
            const QRectF onScreen = board->boardRect().translated(board->mapTo(screen, QPoint(0, 0)));
            QVERIFY(onScreen.width() > size.width() * 0.3);
            QVERIFY2(!onScreen.intersects(screen->companionBubble()->geometry()), "bubble over the board");
            QVERIFY2(!onScreen.intersects(screen->findChild<QWidget*>("onboardingCompanion")->geometry()),
                     "figure over the board");
        };
        clock->advance(1200);
        check();
        screen->controller().onScreenTap();
        clock->advance(900);
        check();
    }

    // One board size while she talks, whatever her bubble holds: the typing
    // dots, the long greeting, the short line of the reward.
    void boardKeepsItsSizeWhileSheTalks_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::newRow("1280x720 vi") << QSize(1280, 720) << "vi";
        QTest::newRow("1280x720 en") << QSize(1280, 720) << "en";
        QTest::newRow("900x1600 en") << QSize(900, 1600) << "en";
    }
    void boardKeepsItsSizeWhileSheTalks() {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        TourWorld t(language);
        auto& c = t.c;
        auto* clock = static_cast<ManualCoachClock*>(c.read(coachClockProvider).get());
        auto* screen = new OnboardingScreen(c, nullptr, nullptr, [] { return 0.5; });
        Window win(screen, size);
        XiangqiBoardV2* board = screen->guidedGame()->board();
        QStringList seen;
        QSizeF first;
        const auto note = [&](const char* step) {
            QCoreApplication::processEvents();
            const QSizeF now = board->boardRect().size();
            if (first.isEmpty()) first = now;
            seen << QString("%1 %2x%3").arg(step).arg(now.width()).arg(now.height());
            return now == first;
        };
        clock->advance(1200);
        QVERIFY(note("typing"));
        screen->controller().onScreenTap();
        clock->advance(50);
        const bool greeting = note("greeting");
        screen->controller().onScreenTap();
        clock->advance(900);
        screen->controller().onScreenTap();
        clock->advance(50);
        const bool reward = note("reward");
        QCOMPARE(screen->controller().state().phase, OnboardingPhase::reward);
        QVERIFY2(greeting && reward, qPrintable(seen.join(", ")));
    }

    void bubbleEntranceAndTyping() {
        ManualCoachClock clock;
        QWidget parent;
        parent.resize(800, 400);
        auto* bubble = new CompanionChatBubble(clock, &parent);
        int completes = 0;
        bubble->setOnTextComplete([&] { ++completes; });
        bubble->setParams({"k1", "Hello", false, true, 0.25, BubbleTailDirection::left, false});
        clock.advance(279);
        QCOMPARE(bubble->entranceOpacity(), 0.0);
        clock.advance(2);
        QVERIFY(bubble->entranceOpacity() > 0);
        QCOMPARE(bubble->shownCharacters(), 0);
        clock.advance(400 - 281);
        QCOMPARE(bubble->shownCharacters(), 1);
        clock.advance(30);
        QCOMPARE(bubble->shownCharacters(), 2);
        clock.advance(300);
        QCOMPARE(bubble->entranceOpacity(), 1.0);
        QCOMPARE(bubble->visibleText(), QString("Hello"));
        QCOMPARE(completes, 1);
        // A new key replays the entrance; showFullText shows it at once.
        bubble->setParams({"k2", "Again", false, true, 0.25, BubbleTailDirection::left, true});
        QCOMPARE(bubble->entranceOpacity(), 0.0);
        QCOMPARE(bubble->visibleText(), QString("Again"));
        QCOMPARE(completes, 2);
        // Read whole, then the language changes: its words in the other one
        // show at once, reported once; new words in the same language type out.
        {
            TourWorld world("vi");
            bubble->setParams({"k3", "Xin chào", false, true, 0.25, BubbleTailDirection::left, false});
            clock.advance(2000);
            QCOMPARE(completes, 3);
            world.c.set(appLocalizationsProvider, &AppLocalizations::load("en"));
            bubble->setParams({"k3", "Hello there", false, true, 0.25, BubbleTailDirection::left, false});
            QCOMPARE(bubble->visibleText(), QString("Hello there"));
            bubble->setParams({"k3", "Something new", false, true, 0.25, BubbleTailDirection::left, false});
            QCOMPARE(bubble->shownCharacters(), 0);
            clock.advance(2000);
            QCOMPARE(bubble->visibleText(), QString("Something new"));
            QCOMPARE(completes, 4);
        }
        // Typing dots light up one after the other.
        QCOMPARE(TypingIndicator::dotOpacity(0, 0.5), 1.0);
        QCOMPARE(TypingIndicator::dotOpacity(1, 0.0), 0.2);
        QVERIFY(qFuzzyCompare(TypingIndicator::dotOpacity(1, 0.4), 0.5));
        QVERIFY(hasIconGlyph(0xE09C));
        QVERIFY(hasIconGlyph(0xF0245));
    }

    // The tour's Skip stands in the window's corner on every page, its own place: the top one, or the
    // foot's where the page's own control holds the top (a settings gear), whichever kind of button the
    // page's header draws it with; alike in both languages, never inside the page's header beside its
    // control, where it would read as the page's.
    void skipKeepsOffThePageControls_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("headerBox");
        QTest::addColumn<bool>("atFoot");
        for (const char* language : {"vi", "en"}) {
            QTest::addRow("corner free, %s", language) << "far button" << language << QSize(1280, 720) << QRect() << false;
            QTest::addRow("push button, %s", language) << "push button" << language << QSize(1280, 720) << QRect() << true;
            // The Learn page's header as it lies at 1280x720, its gear at the top right.
            QTest::addRow("header card's gear, %s", language)
                << "header card" << language << QSize(1280, 720) << QRect(16, 18, 1248, 105) << true;
            // A narrower header in a tall window (the profile's), its gear 102 px in from the
            // window's side: as near as one language's pill may stand and the other's may not.
            QTest::addRow("tall, header card's gear, %s", language)
                << "header card" << language << QSize(900, 1600) << QRect(92, 12, 755, 68) << true;
        }
    }
    void skipKeepsOffThePageControls() {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QRect, headerBox);
        QFETCH(bool, atFoot);
        TourWorld world(language);
        // The app's style sizes the pill to its text in each language.
        AppTheme::apply(*qApp, world.c.read(themeControllerProvider)->colors());
        ManualCoachClock clock;
        auto* page = new QWidget;
        QWidget* gear = nullptr;
        QWidget* header = nullptr;
        if (kind == "far button") {
            gear = new QPushButton("⚙", page);
            gear->setGeometry(20, 20, 72, 72);
        } else if (kind == "push button") {
            gear = new QPushButton("⚙", page);
            gear->setGeometry(1174, 20, 72, 72);
        } else {
            auto* card = new LearnHeaderCard(QT_TRID_NOOP("shared_header_learn"), [] {}, page);
            card->setGeometry(headerBox);
            gear = card->button();
            header = card;
        }
        auto* card = new QWidget(page);
        card->setGeometry(100, 300, 400, 100);
        Window win(page, size);
        auto* o = new CoachMarkOverlay(clock, CoachMarkConfig::home(), {{[card] { return card; }, "Here", {}, false}},
                                       {}, win.host);
        QVERIFY(o->skipButton()->isVisible());
        const QRect skip(o->skipButton()->mapTo(&win.root, QPoint(0, 0)), o->skipButton()->size());
        const QRect control(gear->mapTo(&win.root, QPoint(0, 0)), gear->size());
        const QString where = QString("Skip (\"" + o->skipButton()->text() + "\") %1..%2 x %3..%4, the gear %5..%6 x %7..%8")
                                  .arg(skip.left()).arg(skip.right()).arg(skip.top()).arg(skip.bottom())
                                  .arg(control.left()).arg(control.right()).arg(control.top()).arg(control.bottom());
        // 16 px clear of it: nearer, the pill reads as the gear's own.
        QVERIFY2(pillRoom(skip, control) >= 16, qPrintable(where));
        // 16 px from the window's side and from its top or its foot.
        const QRect window = win.root.rect();
        QVERIFY2(window.right() - skip.right() == 16, qPrintable(where));
        QVERIFY2((atFoot ? window.bottom() - skip.bottom() : skip.top()) == 16, qPrintable(where));
        if (header) {
            const QRect bar(header->mapTo(&win.root, QPoint(0, 0)), header->size());
            QVERIFY2(!bar.intersects(skip), qPrintable(where + QString(", the header from %1").arg(bar.top())));
        }
    }

    // The pill at the tour's foot keeps off the page's buttons there, whole or cut by a list's foot
    // (a cut button under it reads as the pill's own), in either kind of step and either size.
    void hintKeepsOffThePageButtons_data() {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("swipe");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("button at the foot, tap step, " + at) << false << false << size;
            QTest::newRow("button cut by the list, swipe step, " + at) << true << true << size;
        }
    }
    void hintKeepsOffThePageButtons() {
        QFETCH(bool, inList);
        QFETCH(bool, swipe);
        QFETCH(QSize, size);
        ManualCoachClock clock;
        auto* page = new QWidget;
        auto* card = new QWidget(page);
        card->setGeometry(100, 120, 400, 100);
        QPushButton* button = nullptr;
        if (inList) {
            // The list ends 16 px over the window's foot; its last button shows only its top half.
            auto* area = new QScrollArea(page);
            area->setGeometry(0, 0, size.width(), size.height() - 16);
            auto* content = new QWidget;
            content->resize(size.width() - 40, size.height() + 200);
            button = new QPushButton("Details", content);
            button->setGeometry(size.width() / 2 - 150, size.height() - 40, 300, 48);
            area->setWidget(content);
        } else {
            button = new QPushButton("Details", page);
            button->setGeometry(size.width() / 2 - 150, size.height() - 56, 300, 48);
        }
        Window win(page, size);
        CoachMarkConfig config = CoachMarkConfig::home();
        config.swipeSteps = swipe;
        auto* o = new CoachMarkOverlay(clock, config, {{[card] { return card; }, "Here", {}, swipe}}, {}, win.host);
        QCoreApplication::processEvents();
        QVERIFY(o->hintLabel()->isVisible());
        const QRect hint(o->hintLabel()->mapTo(&win.root, QPoint(0, 0)), o->hintLabel()->size());
        const QRect control(button->mapTo(&win.root, QPoint(0, 0)), button->size());
        QVERIFY2(pillRoom(hint, control & win.root.rect()) >= 16,
                 qPrintable(QString("the pill (%1..%2) %5 px from the button (%3..%4)")
                                .arg(hint.top()).arg(hint.bottom()).arg(control.top()).arg(control.bottom())
                                .arg(pillRoom(hint, control & win.root.rect()))));
        QVERIFY(hint.bottom() < size.height() - 8);
    }

    void overlayThreeSteps() {
        ManualCoachClock clock;
        auto* page = new QWidget;
        auto* a = new QWidget(page);
        a->setGeometry(900, 500, 200, 100);  // lower right quarter
        Window win(page);
        int finishes = 0;
        QList<CoachMarkStep> steps{{[a] { return a; }, "One two", BubbleTailDirection::top, false},
                                   {[] { return nullptr; }, "Three", BubbleTailDirection::top, false},
                                   {[a] { return a; }, "Four", BubbleTailDirection::top, false}};
        auto* o = new CoachMarkOverlay(clock, CoachMarkConfig::home(), steps, [&] { ++finishes; }, win.host);
        QVERIFY(!win.host->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(o->targetRect(), QRectF(900, 500, 200, 100));
        QVERIFY(o->bubble()->geometry().bottom() <= 500 - 12);
        QCOMPARE(o->bubble()->geometry().right(), 1280 - 16 - 1);
        QCOMPARE(o->bubble()->params().tailDirection, BubbleTailDirection::left);
        clock.advance(450);
        o->tap();  // shows the text whole
        QVERIFY(o->showFullText());
        QCOMPARE(o->stepIndex(), 0);
        o->tap();
        QCOMPARE(o->stepIndex(), 1);
        // Unattached: the centred fallback.
        QCOMPARE(o->targetRect(), QRectF(590, 310, 100, 100));
        // Finished by itself: 6 s later the next step.
        clock.advance(560);
        QVERIFY(o->stepReady());
        clock.advance(5950);
        QCOMPARE(o->stepIndex(), 1);
        clock.advance(40);
        QCOMPARE(o->stepIndex(), 2);
        // A tap during the 6 s advances; the timer then does nothing.
        clock.advance(400 + 30 * 4 + 20);
        o->tap();
        QCOMPARE(finishes, 1);
        clock.advance(7000);
        QCOMPARE(finishes, 1);
        QTest::mouseClick(o->skipButton(), Qt::LeftButton);
        QCOMPARE(finishes, 2);  // the host's guard keeps it to one effect
        delete o;
        QVERIFY(win.host->testAttribute(Qt::WA_TransparentForMouseEvents));

        // The last step's text finishing by itself ends the tour without a tap.
        int ends = 0;
        auto* last = new CoachMarkOverlay(clock, CoachMarkConfig::home(), {steps[0]}, [&] { ++ends; }, win.host);
        clock.advance(400 + 30 * 7 + 20 + 6000);
        QCOMPARE(ends, 1);
        delete last;

        // No steps: nothing shown or caught, never finished.
        int none = 0;
        auto* empty = new CoachMarkOverlay(clock, CoachMarkConfig::home(), {}, [&] { ++none; }, win.host);
        empty->tap();
        clock.advance(10000);
        QCOMPARE(none, 0);
        QVERIFY(empty->testAttribute(Qt::WA_TransparentForMouseEvents));
        delete empty;
    }

    // A window changing shape moves the target with its page: the bubble is
    // placed again beside where the target now is, not over it.
    void overlayFollowsItsTargetThroughAResize() {
        ManualCoachClock clock;
        auto* page = new QWidget;
        auto* target = new QWidget;
        target->setFixedSize(300, 150);
        auto* grid = new QGridLayout(page);
        grid->addWidget(target, 1, 0);
        grid->setRowStretch(0, 1);
        grid->setRowStretch(2, 4);
        grid->setColumnStretch(1, 1);
        Window win(page);
        auto* o = new CoachMarkOverlay(clock, CoachMarkConfig::home(),
                                       {{[target] { return target; }, "A tip long enough to need room", BubbleTailDirection::left, false}},
                                       {}, win.host);
        for (const QSize size : {QSize(900, 1600), QSize(1280, 720), QSize(900, 1600)}) {
            win.root.resize(size);
            QCoreApplication::processEvents();
            const QRect at(target->mapTo(&win.root, QPoint(0, 0)), target->size());
            QCOMPARE(o->targetRect(), QRectF(at));
            QVERIFY2(!o->bubble()->geometry().intersects(at), qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
            QVERIFY(o->bubble()->geometry().top() > at.bottom());
        }
        delete o;
    }

    // Frames repaint only what moved or grew; what the screen then holds must
    // be what painting everything at once gives (no lost letters, no trails).
    void framesLeaveTheScreenAsAFullPaint_data() {
        QTest::addColumn<QString>("scene");
        for (const char* scene : {"bubble", "swipe", "onboarding"}) QTest::newRow(scene) << QString(scene);
    }
    void framesLeaveTheScreenAsAFullPaint() {
        QFETCH(QString, scene);
        TourWorld t("vi");
        auto& c = t.c;
        auto clock = t.clock;
        QWidget* page = nullptr;
        if (scene == "onboarding") {
            page = new OnboardingScreen(c, nullptr, nullptr, [] { return 0.5; });
        } else {
            page = new QWidget;
            page->setStyleSheet("background:#F3E4C4");
            auto* card = new QLabel("AI", page);
            card->setGeometry(700, 420, 300, 150);
        }
        Window win(page, {1280, 720});
        std::unique_ptr<CoachMarkOverlay> overlay;
        if (scene != "onboarding") {
            const QString text = QString::fromUtf8(
                "Tại đây, bạn có thể tập luyện hoặc thi đấu với máy tính các cấp độ từ dễ đến trình độ cực kì khó, "
                "và hàng chục ngàn thế cờ hiểm hóc đang chờ bạn khám phá");
            QLabel* card = page->findChild<QLabel*>();
            const bool swipe = scene == "swipe";
            overlay = std::make_unique<CoachMarkOverlay>(
                *clock, swipe ? CoachMarkConfig::profile() : CoachMarkConfig::home(),
                QList<CoachMarkStep>{{[card] { return card; }, text, BubbleTailDirection::top, swipe}}, [] {}, win.host);
        }
        QWindow* window = win.root.windowHandle();
        QVERIFY(window);
        for (int frame = 0; frame < 260; ++frame) {
            clock->advance(16);
            QCoreApplication::processEvents();
            if (frame % 40 != 39) continue;
            const QImage shown = window->screen()->grabWindow(win.root.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage whole = win.root.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), whole.size());
            int differing = 0;
            for (int y = 0; y < whole.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
                for (int x = 0; x < whole.width(); ++x)
                    if (std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
                            std::abs(qBlue(a[x]) - qBlue(b[x])) >
                        6)
                        ++differing;
            }
            QVERIFY2(differing == 0, qPrintable(QString("frame %1: %2 pixels differ").arg(frame).arg(differing)));
        }
        overlay.reset();
    }

    void overlayScrollsAHiddenTargetIn() {
        ManualCoachClock clock;
        auto* page = new QWidget;
        auto* scroll = new QScrollArea(page);
        scroll->setGeometry(0, 0, 1280, 720);
        auto* content = new QWidget;
        content->resize(1200, 3000);
        auto* far = new QWidget(content);
        far->setGeometry(100, 2500, 300, 120);
        scroll->setWidget(content);
        Window win(page);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        auto* o = new CoachMarkOverlay(clock, CoachMarkConfig::home(), {{[far] { return far; }, "Far", {}, false}}, {},
                                       win.host);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        const QRectF r = o->targetRect();
        QVERIFY2(QRectF(0, 0, 1280, 720).contains(r), qPrintable(QString("%1,%2").arg(r.x()).arg(r.y())));
        delete o;
    }

    void homeTour() {
        TourWorld t;
        auto& c = t.c;
        auto clock = t.clock;
        auto* shell = new QWidget;
        Window win(shell);
        auto targets = c.read(homeTutorialTargetsProvider);
        auto* card = new QWidget(shell);
        card->setGeometry(40, 40, 200, 120);
        card->show();
        targets->attach(HomeTutorialTarget::ai, card);
        // Tab 1 within the 600 ms: nothing, the flag unset.
        {
            HomeTutorial tour(c, shell);
            tour.schedule();
            c.set(homeTabIndexProvider, 1);
            clock->advance(600);
            QVERIFY(!tour.overlay());
            QVERIFY(!c.read(tutorialFlagsProvider)->hasShownHomeTutorial());
        }
        c.set(homeTabIndexProvider, 2);
        HomeTutorial tour(c, shell);
        tour.schedule();
        clock->advance(599);
        QVERIFY(!tour.overlay());
        clock->advance(1);
        QVERIFY(tour.overlay());
        QCOMPARE(tour.overlay()->targetRect(), QRectF(40, 40, 200, 120));
        for (int i = 0; i < 5; ++i) {
            tour.overlay()->tap();
            tour.overlay()->tap();
        }
        QVERIFY(c.read(tutorialFlagsProvider)->hasShownHomeTutorial());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
        tour.finish();  // a second finish does nothing
        // Flag true: nothing next time.
        HomeTutorial again(c, shell);
        again.schedule();
        clock->advance(1000);
        QVERIFY(!again.overlay());
    }

    // A flag holding something other than a boolean cannot be read: no tour.
    void unreadableFlagsStartNoTour_data() {
        QTest::addColumn<QString>("stored");  // "-": absent
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << "-" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("text") << "abc" << true;
        QTest::newRow("number") << "1" << true;
        QTest::newRow("empty") << "" << true;
    }
    void unreadableFlagsStartNoTour() {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        TourWorld t;
        auto& c = t.c;
        auto store = t.store;
        auto clock = t.clock;
        if (stored != "-")
            for (const char* key : {TutorialFlags::homeKey, TutorialFlags::learnKey, TutorialFlags::profileKey})
                QVERIFY(store->setString(QLatin1String(key), stored));
        const auto flags = c.read(tutorialFlagsProvider);
        QCOMPARE(flags->hasShownHomeTutorial(), shown);
        QCOMPARE(flags->hasShownLearnTutorial(), shown);
        QCOMPARE(flags->hasShownProfileTutorial(), shown);
        auto* shell = new QWidget;
        Window win(shell);
        c.set(homeTabIndexProvider, 2);
        HomeTutorial tour(c, shell);
        tour.schedule();
        clock->advance(600);
        QCOMPARE(tour.overlay() != nullptr, !shown);
        if (stored != "-") QCOMPARE(store->getString(QLatin1String(TutorialFlags::homeKey)), std::optional<QString>(stored));
    }

    void profileTour() {
        TourWorld t("vi");
        auto& c = t.c;
        auto store = t.store;
        auto clock = t.clock;
        c.set(homeTabIndexProvider, 2);
        auto* screen = new ProfileScreen(c);
        Window win(screen, {900, 1600});
        screen->setSectionIndex(1);
        clock->advance(1000);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());  // not on tab 4
        c.set(homeTabIndexProvider, 4);
        clock->advance(1);
        QCOMPARE(screen->sectionIndex(), 0);
        clock->advance(599);
        // While the profile loads the tour waits: its spotlight would fall on the spinner.
        QVERIFY(screen->loadingShown());
        clock->advance(1000);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
        signInPlayer(c);
        clock->advance(ProfileTutorial::loadPollMs);
        auto* o = win.host->findChild<CoachMarkOverlay*>();
        QVERIFY(o);
        QCOMPARE(o->config().keyPrefix, QString("profile_tutorial_step_"));
        o->tap();
        o->tap();
        o->tap();
        o->tap();
        QCOMPARE(o->stepIndex(), 2);
        QVERIFY(o->steps()[2].swipeHint);
        QCOMPARE(o->hintLabel()->text(), QString("Chạm để hoàn tất"));
        clock->advance(800 + 1000 + 32);
        const int max = screen->overviewScrollArea()->verticalScrollBar()->maximum();
        QCOMPARE(screen->overviewScrollArea()->verticalScrollBar()->value(), std::min(400, max));
        o->tap();
        o->tap();
        QVERIFY(c.read(tutorialFlagsProvider)->hasShownProfileTutorial());
    }

    void learnTour() {
        TourWorld t("en");
        auto& c = t.c;
        auto clock = t.clock;
        // Another tab in front when the wait ends: skipped for this page, the flag stays false.
        c.set(homeTabIndexProvider, 0);
        {
            auto* page = new LearnHubScreen(c);
            Window win(page, {900, 1600});
            clock->advance(1000);
            c.set(homeTabIndexProvider, 3);
            clock->advance(1000);
            QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
            QVERIFY(!c.read(tutorialFlagsProvider)->hasShownLearnTutorial());
        }
        // The Learn tab in front: the promo, the records card, then the swipe step.
        auto* page = new LearnHubScreen(c);
        Window win(page, {900, 1600});
        clock->advance(LearnTutorial::delayMs - 1);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
        clock->advance(1);
        auto* o = win.host->findChild<CoachMarkOverlay*>();
        QVERIFY(o);
        QCOMPARE(o->config().keyPrefix, QString("learn_tutorial_step_"));
        QCOMPARE(o->steps().size(), 3);
        QVERIFY(o->steps()[0].text.startsWith("Use this button to create an empty board"));
        QCOMPARE(o->steps()[0].target(), page->promoCard());
        QCOMPARE(o->steps()[1].target(), page->recordsCard());
        QVERIFY(o->steps()[2].swipeHint && !o->steps()[2].target);
        const QRect promo(page->promoCard()->mapTo(&win.root, QPoint(0, 0)), page->promoCard()->size());
        QVERIFY(o->targetRect().toAlignedRect().intersects(promo));
        for (int i = 0; i < 6 && !c.read(tutorialFlagsProvider)->hasShownLearnTutorial(); ++i) o->tap();
        QVERIFY(c.read(tutorialFlagsProvider)->hasShownLearnTutorial());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
        // Shown once: a new page offers nothing.
        auto* again = new LearnHubScreen(c);
        Window win2(again, {900, 1600});
        clock->advance(1000);
        QVERIFY(!win2.host->findChild<CoachMarkOverlay*>());
    }

    // The Learn tour waits while the library loads, and none runs over its failure.
    void learnTourWaitsForItsLibrary() {
        TourWorld t("en", false);
        t.c.set(homeTabIndexProvider, 3);
        auto* page = new LearnHubScreen(t.c);
        Window win(page, {1280, 720});
        t.clock->advance(LearnTutorial::delayMs + 5 * LearnTutorial::loadPollMs);
        QVERIFY(t.c.read(libraryCategoriesProvider).hasError());
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
        QVERIFY(!t.c.read(tutorialFlagsProvider)->hasShownLearnTutorial());
    }

    // Leaving the profile, by another tab or a page over it, takes the tour's veil away.
    void profileTourEndsWithItsPage_data() {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("another tab") << true;
        QTest::newRow("page hidden") << false;
    }
    void profileTourEndsWithItsPage() {
        QFETCH(bool, byTab);
        TourWorld t("en");
        auto& c = t.c;
        auto clock = t.clock;
        c.set(homeTabIndexProvider, 4);
        auto* screen = new ProfileScreen(c);
        signInPlayer(c);
        Window win(screen, {900, 1600});
        clock->advance(1);
        clock->advance(600);
        QPointer<CoachMarkOverlay> o = win.host->findChild<CoachMarkOverlay*>();
        QVERIFY(o && o->isVisible());
        o->tap();
        if (byTab) c.set(homeTabIndexProvider, 1);
        else screen->hide();
        QVERIFY(!o || !o->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
        // Back on the profile: no veil returns.
        c.set(homeTabIndexProvider, 4);
        screen->show();
        clock->advance(2000);
        QVERIFY(!win.host->findChild<CoachMarkOverlay*>());
    }

    // Each phase of the onboarding, a home mark and the profile's swipe step, in
    // both languages, both themes and two window shapes.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots not asked for");
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const char* lang : {"vi", "en"})
                for (const bool dark : {false, true}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips({QString(lang), dark ? "dark" : "light",
                                                       QString("%1x%2").arg(size.width()).arg(size.height())}))
                        continue;
                    QTemporaryDir dir;
                    LocalStore::setDefaultDirectory(dir.path());
                    SlotStore::resetAllSlots();
                    auto clock = std::make_shared<ManualCoachClock>();
                    ProviderContainer c(
                        {localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
                         coachClockProvider.overrideWithValue(clock),
                         secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
                         analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(); }),
                         // Started up on Home: nothing sends the player off it.
                         initializerProvider.overrideWith(
                             [](Ref&) { return QtFuture::makeReadyFuture(InitResult{QStringLiteral("/"), false}); }),
                         libraryLoaded(), figuresLoaded()});
                    setDefaultContainer(&c);
                    c.set(appLocalizationsProvider, &AppLocalizations::load(lang));
                    auto theme = c.read(themeControllerProvider);
                    if ((theme->brightness() == Brightness::dark) != dark) theme->toggleBrightness();
                    AppTheme::apply(*qApp, theme->colors());
                    const QString tag = QString("%1_%2_%3x%4").arg(lang, dark ? "dark" : "light").arg(size.width()).arg(size.height());
                    auto* screen = new OnboardingScreen(c, nullptr, nullptr, [] { return 0.5; });
                    Window win(screen, size);
                    auto snap = [&](const QString& name) {
                        QCoreApplication::processEvents();
                        testsupport::saveScreenIfAsked(win.root, win.root.grab().toImage(), "onboarding_" + name + "_" + tag + ".png");
                    };
                    // A picture types the bubble out, so a tap after one may already move
                    // on: each picture waits for its own phase, not for a count of taps.
                    auto tapTo = [&](OnboardingPhase phase) {
                        for (int i = 0; i < 3 && screen->controller().state().phase != phase; ++i) {
                            screen->controller().onScreenTap();
                            clock->advance(50);
                        }
                        QVERIFY(screen->controller().state().phase == phase);
                    };
                    clock->advance(400);
                    tapTo(OnboardingPhase::greeting);
                    snap("2_greeting");
                    tapTo(OnboardingPhase::reward);
                    clock->advance(900);
                    snap("3_reward");
                    tapTo(OnboardingPhase::gameplay);
                    clock->advance(1200);
                    snap("4_gameplay");
                    auto* board = screen->guidedGame()->board();
                    QTest::mouseClick(board, Qt::LeftButton, {}, board->squareCentre(sq("h2")).toPoint());
                    clock->advance(900);
                    snap("5_gameplay_selected");
                    QTest::mouseClick(board, Qt::LeftButton, {}, board->squareCentre(sq("e2")).toPoint());
                    screen->controller().onScreenTap();
                    clock->advance(40);
                    clock->advance(400);
                    snap("6_my_turn_typing");
                    clock->advance(2500);
                    clock->advance(900);
                    screen->controller().onScreenTap();
                    clock->advance(50);
                    snap("7_celebration");
                    delete screen;

                    // The home tour over the real Home, as a new player meets it there:
                    // signed in (onboarding ends with the guest's account made).
                    c.set(homeTabIndexProvider, 2);
                    signInPlayer(c);
                    auto* homeScreen = new HomeScreen(c, c.read(routerProvider).get());
                    Window home(homeScreen, size);
                    QTRY_VERIFY_WITH_TIMEOUT(homeScreen->started(), 10000);
                    clock->advance(HomeTutorial::delayMs);
                    CoachMarkOverlay* o = nullptr;
                    QTRY_VERIFY(o = home.host->findChild<CoachMarkOverlay*>());
                    clock->advance(6000);  // the whole tip typed
                    QCoreApplication::processEvents();
                    testsupport::saveScreenIfAsked(home.root, home.root.grab().toImage(), "coachmark_home_" + tag + ".png");
                    delete o;

                    // The profile tour's swipe step over the real profile screen.
                    c.set(homeTabIndexProvider, 4);
                    auto* profile = new ProfileScreen(c);
                    signInPlayer(c);
                    Window prof(profile, size);
                    clock->advance(700);
                    if (auto* po = prof.host->findChild<CoachMarkOverlay*>()) {
                        clock->advance(6000);
                        QCoreApplication::processEvents();
                        testsupport::saveScreenIfAsked(prof.root, prof.root.grab().toImage(), "coachmark_profile_1_" + tag + ".png");
                        po->tap();
                        po->tap();
                        po->tap();
                        po->tap();
                        clock->advance(6000);
                        QCoreApplication::processEvents();
                        testsupport::saveScreenIfAsked(prof.root, prof.root.grab().toImage(), "coachmark_profile_swipe_" + tag + ".png");
                    }

                    // The Learn tour's first step over the Learn page.
                    c.set(homeTabIndexProvider, 3);
                    auto* learn = new LearnHubScreen(c);
                    Window learnWin(learn, size);
                    clock->advance(700);
                    if (learnWin.host->findChild<CoachMarkOverlay*>()) {
                        clock->advance(6000);  // the whole bubble text typed
                        QCoreApplication::processEvents();
                        testsupport::saveScreenIfAsked(learnWin.root, learnWin.root.grab().toImage(),
                                                       "coachmark_learn_1_" + tag + ".png");
                    }
                    setDefaultContainer(nullptr);
                }
    }
};

QTEST_MAIN(OnboardingTest)
#include "test_onboarding.moc"
