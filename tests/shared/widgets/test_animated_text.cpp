/*
 * Exercises a text that types itself out and a countdown to a deadline. The typing tests run on
 * real timers: a callback counts completions or notes their time, while the test waits in the
 * event loop and reads how many characters are shown. They follow a text from its start delay
 * through typing to a single completion, and cut that path short by skipping, finishing or
 * replacing the text. The countdown instead reads a clock that the test moves by hand.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "shared/widgets/animated_text.h"

using namespace pelvaro;

class AnimatedTextTest : public QObject {
    Q_OBJECT
private slots:
    void emptyTextCompletesAfterTheDelay() {
        int completions = 0;
        QElapsedTimer clock;
        clock.start();
        // Stays at -1 until the callback runs. The locals captured by reference are declared
        // before the text, so they outlive it.
        qint64 at = -1;
        TypewriterText text(QString(), {}, [&] {
            ++completions;
            at = clock.elapsed();
        });
        QVERIFY(text.isWaiting());
        QTRY_COMPARE(completions, 1);
        // An empty text has nothing to type, yet its completion still waits out the default 400 ms
        // delay.
        QVERIFY2(at >= 400, qPrintable(QString::number(at)));
        QCOMPARE(text.visibleText(), QString());
    }

    void twoEmojiRevealInTwoIntervals() {
        const QString emoji = QStringLiteral("😀🎉");
        // Each emoji is a surrogate pair. Typing by UTF-16 unit would take four steps and show
        // half a character on the way.
        QCOMPARE(emoji.size(), 4);  // UTF-16 units
        QElapsedTimer clock;
        clock.start();
        qint64 at = -1;
        QList<int> seen;
        TypewriterText text(emoji, {}, [&] { at = clock.elapsed(); });
        QCOMPARE(text.codePointCount(), 2);
        // 350 ms is still inside the start delay, so nothing may be shown yet.
        QTest::qWait(350);
        QCOMPARE(text.shownCount(), 0);
        QVERIFY(text.isWaiting());
        QTRY_VERIFY(at >= 0);
        QVERIFY2(at >= 460, qPrintable(QString::number(at)));  // 400 ms, then 2 × 30 ms
        QCOMPARE(text.shownCount(), 2);
        QCOMPARE(text.visibleText(), emoji);
    }

    void skipShowsAllAndCompletesOnce() {
        int completions = 0;
        TypewriterText text(QStringLiteral("Xin chào, kỳ thủ!"), {.startDelayMs = 0, .intervalMs = 20}, [&] { ++completions; });
        // Waits until typing is under way, so the skip interrupts a half-shown text.
        QTRY_VERIFY(text.shownCount() >= 2);
        text.setSkip(true);
        // Checked without running the event loop: the skip must take effect inside the call.
        QCOMPARE(text.shownCount(), text.codePointCount());
        QCOMPARE(completions, 1);
        text.setSkip(true);
        // Four intervals of 20 ms, enough for a timer left running to show itself as a second
        // completion.
        QTest::qWait(80);
        QCOMPARE(completions, 1);
    }

    void skipFromTheStartCompletesAtOnce() {
        int completions = 0;
        TypewriterText text(QStringLiteral("abc"), {}, [&] { ++completions; });
        text.setSkip(true);
        QCOMPARE(completions, 1);
        // A new text with the flag on shows whole at once as well.
        text.setText(QStringLiteral("abcd"));
        // The completion is counted per text, so the new text brings a second one.
        QCOMPARE(completions, 2);
        QCOMPARE(text.visibleText(), QStringLiteral("abcd"));
    }

    // The end at once, as a screen check asks it: the rest of the text, one
    // completion, nothing for a text already whole; the next text types again.
    void finishTypingEndsOnceAndTypesTheNextText_data() {
        QTest::addColumn<int>("startDelayMs");
        QTest::newRow("during the start delay") << 400;
        QTest::newRow("mid-typing") << 0;
    }
    void finishTypingEndsOnceAndTypesTheNextText() {
        QFETCH(int, startDelayMs);
        const QString whole = QStringLiteral("Xin chào, kỳ thủ!");
        int completions = 0;
        TypewriterText text(whole, {.startDelayMs = startDelayMs, .intervalMs = 30}, [&] { ++completions; });
        // The 400 ms row goes straight on, so finishTyping() arrives before any character is
        // shown.
        if (startDelayMs == 0) QTRY_VERIFY(text.shownCount() >= 1);
        text.finishTyping();
        QCOMPARE(text.visibleText(), whole);
        QCOMPARE(completions, 1);
        text.finishTyping();
        QTest::qWait(60);
        QCOMPARE(completions, 1);
        text.setText(QStringLiteral("mới"));
        // Unlike setSkip(true), finishTyping() does not carry over: the next text starts at zero
        // and types.
        QCOMPARE(text.shownCount(), 0);
        QTRY_COMPARE(completions, 2);
        QCOMPARE(text.visibleText(), QStringLiteral("mới"));
    }

    void newTextRestartsFromZero() {
        int completions = 0;
        TypewriterText text(QStringLiteral("first text here"), {.startDelayMs = 0, .intervalMs = 15}, [&] { ++completions; });
        QTRY_VERIFY(text.shownCount() >= 3);
        text.setText(QStringLiteral("new"));
        QCOMPARE(text.shownCount(), 0);
        // The text that was replaced midway never completes, so the count is 1 and not 2.
        QTRY_COMPARE(completions, 1);
        QCOMPARE(text.visibleText(), QStringLiteral("new"));
        text.setText(QStringLiteral("new"));  // same text: nothing
        QCOMPARE(text.shownCount(), 3);
    }

    void plainVariantHasNoDelay() {
        // The factory returns a raw pointer and the caller owns it.
        std::unique_ptr<TypewriterText> plain(makeTypewriterTextPlain(QStringLiteral("ab"), QFont(), Qt::black, 10));
        QVERIFY(!plain->isWaiting());
        QTRY_COMPARE(plain->shownCount(), 2);
    }

    void countdown_data() {
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qreal>("fraction");
        QTest::addColumn<bool>("ticking");
        // The fraction is the time left over 60 s, capped at 1, so 90 s gives 1.0. Seconds round
        // up: 30.2 s shows 31 and 1 ms still shows 1, so 0 appears only once the deadline is
        // reached.
        QTest::newRow("90 s") << qint64(90000) << 90 << 1.0 << true;
        QTest::newRow("30.2 s") << qint64(30200) << 31 << 30200 / 60000.0 << true;
        QTest::newRow("1 ms") << qint64(1) << 1 << 1 / 60000.0 << true;
        QTest::newRow("past") << qint64(-5) << 0 << 0.0 << false;
        QTest::newRow("now") << qint64(0) << 0 << 0.0 << false;
    }
    void countdown() {
        QFETCH(qint64, ahead);
        QFETCH(int, seconds);
        QFETCH(qreal, fraction);
        QFETCH(bool, ticking);
        qint64 now = 1'700'000'000'000;
        // The clock lambda reads now by reference, so changing the variable moves time for the
        // countdown.
        CountdownPulse pulse(now + ahead, nullptr, [&] { return now; });
        QCOMPARE(pulse.seconds(), seconds);
        QVERIFY(qAbs(pulse.fraction() - fraction) < 1e-9);
        QCOMPARE(pulse.isTicking(), ticking);
        if (ticking) {
            now += ahead;  // the deadline passes
            // Makes the countdown read the moved clock at once instead of waiting for a tick. Time
            // left is then exactly 0, which already counts as over.
            pulse.refresh();
            QCOMPARE(pulse.seconds(), 0);
            QVERIFY(!pulse.isTicking());
        }
    }
};

QTEST_MAIN(AnimatedTextTest)
#include "test_animated_text.moc"
