// The finish check grabs each variant with the screen's animations at their
// end: a board's arrows drawn whole and the companion's words typed out, even
// when switching the variant starts them again.
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/work_pool.h"
#include "rules/board_state.h"
#include "shared/coach_marks/coach_clock.h"
#include "shared/widgets/companion_chat_bubble.h"
#include "shared/widgets/widget_support.h"

#include "board_test_scope.h"
#include "layout_check.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace pelvaro;
using testsupport::LayoutVariant;

class PicturesAtRestTest : public QObject {
    Q_OBJECT
    pelvaro::testing::BoardTestScope scope_;

private slots:
    // The checker's own fixture windows are not screens of the app: keep them out of a gallery.
    void initTestCase() { qunsetenv("PELVARO_SCREENSHOT_DIR"); }

    // An arrow restarted by the variant's switch (a reply, a new position)
    // is grabbed whole, not as the stub it grows from.
    void boardArrowsAreWhole() {
        BoardState state;
        // Down the b-file across the river, where no piece stands.
        const BoardSquare from{7, 1}, to{2, 1};
        // The AI hint's green, an arrow the app draws.
        state.setArrows({BoardArrow{from, to, 0xFF4CAF50}});
        XiangqiBoardV2::Params p;
        p.boardState = &state;
        p.boardSkin = XiangqiBoardSkinV3::byId("board4");
        p.pieceSet = XiangqiPieceSetV3::byId("code_classic");
        p.interactive = false;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* board = new XiangqiBoardV2(p);
        column->addWidget(board);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList stubs;
        const auto whole = [&] {
            // The shaft's middle, a cell short of the head: green, not the wood.
            const QPointF a = board->squareCentre(from), b = board->squareCentre(to);
            const QPoint mid = ((a + b) / 2).toPoint();
            const QColor c = board->grab().toImage().pixelColor(mid * board->devicePixelRatioF());
            const bool green = c.green() > c.red() + 40 && c.green() > c.blue() + 30;
            if (!green) stubs << QStringLiteral("%1 at (%2,%3)").arg(c.name()).arg(mid.x()).arg(mid.y());
            return green;
        };
        const testsupport::ScreenCheckReport report = testsupport::inspectScreenVariants(
            &window, QStringLiteral("arrow_board.png"), [&](const LayoutVariant* v) {
                if (v) board->replayArrows();
            }, {}, {}, whole);
        QVERIFY(report.checked);
        QVERIFY2(report.stateLost.isEmpty(), qPrintable(report.stateLost.join(' ') + ": " + stubs.join(", ")));
    }

    // The companion's bubble runs on a clock of its own, one no check can
    // move: a new language types its words again, yet every picture shows
    // them whole and the bubble fully in; the typing dots stay dots.
    void companionWordsAreWhole_data() {
        QTest::addColumn<bool>("dots");
        QTest::newRow("words") << false;
        QTest::newRow("typing dots") << true;
    }
    void companionWordsAreWhole() {
        QFETCH(bool, dots);
        ManualCoachClock clock;
        QWidget window;
        auto* bubble = new CompanionChatBubble(clock, &window);
        bubble->setGeometry(40, 40, 600, 160);
        const auto say = [&](const QString& language) {
            CompanionChatBubble::Params p;
            p.key = QStringLiteral("gameplay");
            p.text = language == QLatin1String("vi") ? QStringLiteral("Bạn đi trước nhé, hãy chạm vào quân pháo")
                                                     : QStringLiteral("You go first, tap the cannon");
            p.isTyping = dots;
            bubble->setParams(p);
        };
        say(QStringLiteral("vi"));
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList seen;
        const auto settled = [&] {
            const QString want = dots ? QString() : bubble->params().text;
            seen << QStringLiteral("\"%1\" %2").arg(bubble->visibleText()).arg(bubble->entranceOpacity());
            return bubble->visibleText() == want && bubble->entranceOpacity() > 0.999;
        };
        const testsupport::ScreenCheckReport report = testsupport::inspectScreenVariants(
            &window, QStringLiteral("companion_%1.png").arg(dots ? "dots" : "words"), [&](const LayoutVariant* v) {
                if (v) say(v->language);
            }, {}, {}, settled);
        QVERIFY(report.checked);
        QVERIFY2(report.stateLost.isEmpty(), qPrintable(report.stateLost.join(' ') + ": " + seen.join(", ")));
    }

    // A picture asked at a new size is decoded once the size holds, even
    // when something over it repaints it every frame meanwhile.
    void picturesAskedEveryFrameAreDecoded() {
        const QString file = QStringLiteral("images/avatar/avatar4.png");
        QWidget painter;
        QVERIFY(!fittedImage(file, QSize(60, 60), &painter).isNull());
        bool standIn = true;
        QElapsedTimer clock;
        clock.start();
        // A frame every 16 ms, as an animation runs, for a second at most.
        while (clock.elapsed() < 1000) {
            (void)fittedImage(file, QSize(90, 90), &painter, &standIn);
            if (!standIn) break;
            QTest::qWait(16);
        }
        QVERIFY2(!standIn, "still the stand-in after a second of frames");
        QTRY_COMPARE(pendingWork(), 0);
    }
};

QTEST_MAIN(PicturesAtRestTest)
#include "test_pictures_at_rest.moc"
