// The local clock on a virtual timeline, the end rule of local games, the
// clock texts and the setup dialog's reading of its fields.

#include "fake_clock_timer.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/offline/local_game.h"
#include "local_play/offline/match_setup_dialog.h"
#include "local_play/offline/two_player_state.h"
#include "rules/board_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace pelvaro;
using localtest::Timeline;

// QVariant has to know the type before it can fill a data column or be read back by QFETCH. The
// declaration must stand at global scope, ahead of its first use.
Q_DECLARE_METATYPE(std::optional<pelvaro::GameOverResult>)

class TestLocalGameRules : public QObject {
    Q_OBJECT
private slots:
    void timeoutAtTheNextTick_data();
    void timeoutAtTheNextTick();
    void incrementGoesToTheMover();
    void backgroundPauseOnlyWhereAsked();
    void resumeCountsFromTheResume();
    void untimedNeverTicks();
    void endRule_data();
    void endRule();
    void moveSounds_data();
    void moveSounds();
    void clockTexts_data();
    void clockTexts();
    void setupFields_data();
    void setupFields();
};

// The clock moves in steps of 200 ms and stops at zero. 150 ms is used up by the first step, while
// 250 ms leaves 50 and lasts until the second.
void TestLocalGameRules::timeoutAtTheNextTick_data() {
    QTest::addColumn<bool>("redToMove");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<int>("ticksToLoss");
    QTest::addColumn<qint64>("afterFirstTick");
    QTest::newRow("red 150 ms") << true << qint64(150) << 1 << qint64(0);
    QTest::newRow("red 250 ms") << true << qint64(250) << 2 << qint64(50);
    QTest::newRow("black 150 ms") << false << qint64(150) << 1 << qint64(0);
    // Reaching zero exactly already loses: 200 - 200 = 0 on the first tick, with no further tick
    // needed.
    QTest::newRow("black exactly 200 ms") << false << qint64(200) << 1 << qint64(0);
}

void TestLocalGameRules::timeoutAtTheNextTick() {
    QFETCH(bool, redToMove);
    QFETCH(qint64, left);
    QFETCH(int, ticksToLoss);
    QFETCH(qint64, afterFirstTick);
    Timeline line;
    // The settings are, in order, the main time, the increment, whether the game is untimed, and
    // whether the clock pauses in the background. The factory puts the clock's timer on the
    // virtual timeline, so no real time passes.
    LocalGameClock clock({60000, 0, false, true}, line.factory());
    clock.setRedTurn(redToMove);
    clock.setTimes(redToMove ? left : 60000, redToMove ? 60000 : left);
    QSignalSpy lost(&clock, &LocalGameClock::timedOut);
    clock.start();
    // One millisecond short of the step nothing may have happened, however little time is left.
    line.advance(199);
    QCOMPARE(lost.count(), 0);
    line.advance(1);
    QCOMPARE(redToMove ? clock.redTimeMs() : clock.blackTimeMs(), afterFirstTick);
    QCOMPARE(lost.count(), ticksToLoss == 1 ? 1 : 0);
    // Adds the remaining steps: 0 ms for a loss on the first tick, 200 ms for one on the second.
    line.advance(200 * (ticksToLoss - 1));
    QCOMPARE(lost.count(), 1);
    const auto result = lost.at(0).at(0).value<GameOverResult>();
    // The side to move is the one that loses. whiteWins is the result in Red's favour here.
    QCOMPARE(result, (GameOverResult{redToMove ? GameResult::blackWins : GameResult::whiteWins, GameOverReason::timeout}));
    QVERIFY(clock.isGameOver());
    QVERIFY(!clock.isRunning());
    // The other side at zero while its opponent is to move does not lose again.
    line.advance(5000);
    QCOMPARE(lost.count(), 1);
}

void TestLocalGameRules::incrementGoesToTheMover() {
    Timeline line;
    LocalGameClock clock({60000, 5000, false, true}, line.factory());
    clock.setTimes(1000, 60000);
    clock.start();
    // The argument names the side that has just moved. Red gets the increment, 1000 + 5000 = 6000,
    // and Black's clock starts to run.
    clock.switchTurnAfterMove(true);
    QCOMPARE(clock.redTimeMs(), qint64(6000));
    QCOMPARE(clock.blackTimeMs(), qint64(60000));
    QVERIFY(!clock.isRedTurn());
    // Two steps off Black's time, 60000 - 400 = 59600, while Red's clock stands still.
    line.advance(400);
    QCOMPARE(clock.blackTimeMs(), qint64(59600));
    QCOMPARE(clock.redTimeMs(), qint64(6000));
    // No upper bound: increments can take a clock above the start time.
    clock.switchTurnAfterMove(false);
    // 59600 + 5000 = 64600, which is more than the 60000 Black began with.
    QCOMPARE(clock.blackTimeMs(), qint64(64600));
}

void TestLocalGameRules::backgroundPauseOnlyWhereAsked() {
    for (bool pauses : {true, false}) {
        Timeline line;
        LocalGameClock clock({10 * 60000, 0, false, pauses}, line.factory());
        clock.start();
        // The three states arrive one after another, as on the way to the background. Several
        // pause states in a row must still end with a single resume.
        for (AppLifecycleState s : {AppLifecycleState::inactive, AppLifecycleState::hidden, AppLifecycleState::paused})
            clock.onAppLifecycleChanged(s);
        line.advance(60000);
        clock.onAppLifecycleChanged(AppLifecycleState::resumed);
        // The minute in the background costs nothing when the clock pauses and a full minute
        // otherwise: 600000 against 540000.
        QCOMPARE(clock.redTimeMs(), pauses ? qint64(10 * 60000) : qint64(9 * 60000));
    }
}

void TestLocalGameRules::resumeCountsFromTheResume() {
    Timeline line;
    LocalGameClock clock({60000, 0, false, true}, line.factory());
    clock.start();
    // Stops 150 ms into a step. That part is dropped at the pause: were it kept, a tick would come
    // 50 ms after the resume and not 200.
    line.advance(150);
    clock.onAppLifecycleChanged(AppLifecycleState::inactive);
    line.advance(10000);
    clock.onAppLifecycleChanged(AppLifecycleState::resumed);
    line.advance(199);
    QCOMPARE(clock.redTimeMs(), qint64(60000));
    line.advance(1);
    QCOMPARE(clock.redTimeMs(), qint64(59800));
    // A late firing still counts exactly one step.
    QCOMPARE(line.fired(), 1);
    // A game that is over does not come back on resume.
    clock.markGameOver();
    clock.onAppLifecycleChanged(AppLifecycleState::resumed);
    QVERIFY(!clock.isRunning());
}

void TestLocalGameRules::untimedNeverTicks() {
    Timeline line;
    LocalGameClock clock({60000, 0, true, true}, line.factory());
    QSignalSpy lost(&clock, &LocalGameClock::timedOut);
    // Both sides at zero would lose at the first tick of a timed game, so any tick at all would
    // show here.
    clock.setTimes(0, 0);
    clock.start();
    QVERIFY(!clock.isRunning());
    line.advance(60000);
    QCOMPARE(line.fired(), 0);
    QCOMPARE(lost.count(), 0);
    // A resume normally starts the clock again, so it too has to respect the untimed setting.
    clock.onAppLifecycleChanged(AppLifecycleState::resumed);
    QVERIFY(!clock.isRunning());
}

// Each row gives a position, an optional move that produces the end, and the expected result. The
// force flag is passed to the FEN loader and is set only for the two positions that lack a
// general.
void TestLocalGameRules::endRule_data() {
    QTest::addColumn<QString>("fen");
    QTest::addColumn<QString>("move");  // played first when not empty
    QTest::addColumn<bool>("force");
    QTest::addColumn<std::optional<GameOverResult>>("expected");
    using R = GameOverResult;
    QTest::newRow("game goes on") << "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1" << ""
                                  << false << std::optional<R>();
    // The rook on a9 checks along rank 9 and the one on i8 holds rank 8, so the general on d9 has
    // no square left.
    QTest::newRow("black mated: the side to move lost")
        << "R2k5/8R/9/9/9/9/9/9/9/4K4 b - - 0 1" << "" << false
        << std::optional<R>(R{GameResult::whiteWins, GameOverReason::checkmate});
    QTest::newRow("red mated") << "4k4/9/9/9/9/9/9/9/8r/r2K5 w - - 0 1" << "" << false
                               << std::optional<R>(R{GameResult::blackWins, GameOverReason::checkmate});
    // After f7f8 the soldiers on d8 and f8 cover d9, f9 and e8 but not e9 itself. Black is not in
    // check and cannot move, which in xiangqi is a loss and not a draw.
    QTest::newRow("no move, not in check: the side to move lost")
        << "4k4/3P5/5P3/9/9/9/9/9/9/3K5 w - - 0 1" << "f7f8" << false
        << std::optional<R>(R{GameResult::whiteWins, GameOverReason::stalemate});
    // The FEN starts at 49 and the quiet move e1a1 makes it 50, which is already enough. The count
    // is in half-moves, not full moves.
    QTest::newRow("fifty-move count: a draw") << "3k5/9/9/9/9/9/9/9/4R4/4K4 w - - 49 30" << "e1a1" << false
                                              << std::optional<R>(R{GameResult::draw, GameOverReason::fiftyMoveRule});
    // The general takes the rook on e1, and only the two generals remain.
    QTest::newRow("bare generals: a draw")
        << "3k5/9/9/9/9/9/9/9/4r4/4K4 w - - 0 1" << "e0e1" << false
        << std::optional<R>(R{GameResult::draw, GameOverReason::insufficientMaterial});
    QTest::newRow("red without a general lost") << "4k4/9/9/9/9/9/9/9/9/R8 w - - 0 1" << "" << true
                                                << std::optional<R>(R{GameResult::blackWins, GameOverReason::checkmate});
    // It is Red's turn here and Red still wins. The missing general decides, not the side to move.
    QTest::newRow("black without a general lost") << "9/9/9/9/9/9/9/9/9/R3K4 w - - 0 1" << "" << true
                                                  << std::optional<R>(R{GameResult::whiteWins, GameOverReason::checkmate});
}

void TestLocalGameRules::endRule() {
    QFETCH(QString, fen);
    QFETCH(QString, move);
    QFETCH(bool, force);
    QFETCH(std::optional<GameOverResult>, expected);
    BoardState board;
    board.loadFromFen(fen, force);
    // A refused move fails the row at once, so the end rule is not tried on the wrong position.
    if (!move.isEmpty()) QVERIFY(applyUciMove(board, move));
    const std::optional<GameOverResult> end = localGameEnd(board.bridge());
    QCOMPARE(end.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(enumText(end->winner), enumText(expected->winner));
        QCOMPARE(enumText(end->reason), enumText(expected->reason));
    }
}

// The sound comes from the notation's suffix first: "#" for mate, then "!" for check. Only without
// either does a capture count, and a plain move comes last.
void TestLocalGameRules::moveSounds_data() {
    QTest::addColumn<QString>("notation");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<int>("sound");
    QTest::newRow("mate beats capture") << "R1+9#" << true << int(SoundEffect::gameEnd);
    QTest::newRow("check beats capture") << "R1=2!" << true << int(SoundEffect::check);
    QTest::newRow("capture") << "R1+1" << true << int(SoundEffect::capture);
    QTest::newRow("plain move") << "C2=5" << false << int(SoundEffect::move);
}

void TestLocalGameRules::moveSounds() {
    QFETCH(QString, notation);
    QFETCH(bool, capture);
    QFETCH(int, sound);
    MoveRecord r;
    r.notation = notation;
    // A captured type being present is what marks a capture. The plain row leaves it unset.
    if (capture) r.capturedType = PieceType::soldier;
    QCOMPARE(int(moveSoundFor(r)), sound);
    // The win and lose sounds are judged from Red's side. These three checks do not depend on the
    // data row.
    QCOMPARE(resultSoundFor(GameResult::whiteWins), SoundEffect::win);
    QCOMPARE(resultSoundFor(GameResult::blackWins), SoundEffect::lose);
    QCOMPARE(resultSoundFor(GameResult::draw), SoundEffect::gameEnd);
}

// The hour appears only from 3600 s on and has no leading zero, while minutes and seconds always
// have two digits.
void TestLocalGameRules::clockTexts_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 h 5 min 9 s") << qint64((3600 + 5 * 60 + 9) * 1000) << "1:05:09";
    QTest::newRow("59:59") << qint64((59 * 60 + 59) * 1000) << "59:59";
    QTest::newRow("zero") << qint64(0) << "00:00";
    // 299900 ms is 299.9 s. Rounding would show 05:00, dropping the fraction gives 04:59.
    QTest::newRow("fraction dropped") << qint64(4 * 60000 + 59900) << "04:59";
    QTest::newRow("ten minutes") << qint64(600000) << "10:00";
    QTest::newRow("negative shown as zero") << qint64(-5) << "00:00";
}

void TestLocalGameRules::clockTexts() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(formatClockTime(ms), text);
}

// Empty and zero minutes mean different things: empty falls back to ten minutes, while "0" makes
// the game untimed.
void TestLocalGameRules::setupFields_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<qint64>("mainMs");
    QTest::addColumn<qint64>("incrementMs");
    QTest::newRow("empty minutes: ten") << "" << "0" << false << qint64(600000) << qint64(0);
    // The increment is still read in an untimed game: 5 s gives 5000 although the main time is 0.
    QTest::newRow("zero: untimed") << "0" << "5" << true << qint64(0) << qint64(5000);
    QTest::newRow("empty seconds: zero") << "3" << "" << false << qint64(180000) << qint64(0);
    QTest::newRow("no upper bound") << "240" << "90" << false << qint64(240 * 60000) << qint64(90000);
}

void TestLocalGameRules::setupFields() {
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(bool, unlimited);
    QFETCH(qint64, mainMs);
    QFETCH(qint64, incrementMs);
    // The first argument goes unchanged into the first field of the result, so only the two texts
    // are really being read here.
    QCOMPARE(matchSetupResultFrom(true, minutes, seconds), (MatchSetupResult{true, unlimited, mainMs, incrementMs}));
}

// Only clocks, rules and text functions are used and no widget is created, so a QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(TestLocalGameRules)
#include "test_local_game_rules.moc"
