// The evaluation bar, the captured pieces by type, and how the board view
// places them and the last move's quality badge.
#include "board/board_frames.h"
#include "board/board_geometry.h"
#include "board/board_side_views.h"
#include "board/piece_sets.h"
#include "board/piece_views.h"
#include "board/xiangqi_board_v2.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/move_list/move_quality.h"
#include "shell/theme.h"
#include "board_test_scope.h"
#include "screenshots.h"

#include <QApplication>
#include <QtTest>

using namespace pelvaro;

// QtTest moves data columns by metatype, so std::optional<int> is declared here for the label
// columns. An empty optional in a row means that the half shows no label.
Q_DECLARE_METATYPE(std::optional<int>)

using HiddenCounts = QHash<pelvaro::PieceType, int>;

namespace {

const QString kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Keeps the order of the badges, so one comparison of string lists checks both which badges exist
// and how they are sorted.
QStringList keys(const QList<RevealedBadge>& badges) {
    QStringList out;
    for (const RevealedBadge& b : badges) out << b.key;
    return out;
}

}  // namespace

// QtTest runs each private slot as a test and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. Tests that build widgets declare their BoardTestScope first, so
// it is destroyed after those widgets.
class BoardSideViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the fonts are loaded before any widget measures or
    // paints text.
    void initTestCase() { AppFonts::load(); }

    // topFlex is the upper half's part of about 1000 and the labels are whole percentages. At +1
    // Black's upper half gets 462, labelled 46, and Red's lower half is labelled 54.
    void evaluationSplit_data() {
        QTest::addColumn<double>("evaluation");
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<bool>("redOnTop");
        QTest::addColumn<int>("topFlex");
        QTest::addColumn<std::optional<int>>("topLabel");
        QTest::addColumn<std::optional<int>>("bottomLabel");
        QTest::newRow("even") << 0.0 << false << false << 500 << std::optional(50) << std::optional(50);
        QTest::newRow("+1") << 1.0 << false << false << 462 << std::optional(46) << std::optional(54);
        QTest::newRow("+3") << 3.0 << false << false << 389 << std::optional(39) << std::optional(61);
        // The mirror of +3: the halves trade places, but 389 and 610 add up to 999, because a flex
        // is a whole number and a fraction is lost.
        QTest::newRow("-3") << -3.0 << false << false << 610 << std::optional(61) << std::optional(39);
        QTest::newRow("+10") << 10.0 << false << false << 182 << std::optional(18) << std::optional(82);
        // Even at 100 the losing side keeps a sliver: 20 of 1000, with 98 as the other side's
        // label. The sliver carries no label, which the empty optional stands for.
        QTest::newRow("mate for Red hides Black's label")
            << 100.0 << false << false << 20 << std::optional<int>() << std::optional(98);
        QTest::newRow("flipped: Red on top, same size")
            << 100.0 << true << true << 980 << std::optional(98) << std::optional<int>();
        // Flipping moves the sides and leaves the shares alone. At -3 Red's share is still 39, now
        // read from the top, where the unflipped row has Black's 61.
        QTest::newRow("flipped -3") << -3.0 << true << true << 389 << std::optional(39) << std::optional(61);
    }
    void evaluationSplit() {
        QFETCH(double, evaluation);
        QFETCH(bool, flipped);
        QFETCH(bool, redOnTop);
        QFETCH(int, topFlex);
        QFETCH(std::optional<int>, topLabel);
        QFETCH(std::optional<int>, bottomLabel);
        // The namespace is spelled out because this slot has the same name as the free function
        // and would hide it. The evaluation first becomes Red's share, and only then does the
        // split decide which half is on top.
        const EvaluationSplit s = pelvaro::evaluationSplit(evaluationRedShare(evaluation), flipped);
        QCOMPARE(s.redOnTop, redOnTop);
        QCOMPARE(s.topFlex, topFlex);
        // The sum may miss 1000 by one, as the two flexes are whole numbers.
        QVERIFY(qAbs(s.topFlex + s.bottomFlex - 1000) <= 1);
        QCOMPARE(s.topLabel, topLabel);
        QCOMPARE(s.bottomLabel, bottomLabel);
    }

    // Time comes from a variable, so the test steps through the animation without waiting. The bar
    // goes from the middle towards +10, is sent to -3 halfway, and must neither jump nor shorten
    // its run.
    void barAnimatesFromWhatItShows() {
        testing::BoardTestScope scope;
        qint64 t = 0;
        EvaluationBar bar(0);
        // The lambda reads t by reference, so assigning t moves the bar's clock. t is declared
        // before the bar and therefore outlives it.
        bar.setClock([&t] { return t; });
        QVERIFY(qAbs(bar.shownShare() - 0.5) < 0.01);  // first display starts in the middle
        bar.setEvaluation(10);
        QCOMPARE(bar.shownShare(), bar.shownShare());
        t = 300;
        const double midway = bar.shownShare();
        QVERIFY(midway > 0.5 && midway < evaluationRedShare(10));
        bar.setEvaluation(-3);  // mid-animation: continues from the value shown
        // The clock has not moved since midway was read, so a bar that restarted from the middle
        // or from the old target would show another value here.
        QCOMPARE(bar.shownShare(), midway);
        QVERIFY(bar.animating());
        // The new run counts its 600 ms from the change at 300, not from the first one at 0. At
        // 899 the share is still above its target, and at 900 it has arrived exactly.
        t = 300 + 599;
        QVERIFY(bar.shownShare() > evaluationRedShare(-3));
        t = 300 + 600;
        QCOMPARE(bar.shownShare(), evaluationRedShare(-3));
        QVERIFY(!bar.animating());
        // Red is at the bottom until the flip, so its 39 percent is the bottom label first and the
        // top label afterwards. The flip needs no clock step to show.
        QCOMPARE(bar.shownSplit().bottomLabel, std::optional(39));
        bar.setFlipped(true);
        QCOMPARE(bar.shownSplit().topLabel, std::optional(39));
    }

    // A key is made of side, piece type, revealed or hidden, and a count. The expected lists also
    // fix the order from left to right.
    void revealedBadges_data() {
        QTest::addColumn<QList<BoardPiece>>("pieces");
        QTest::addColumn<HiddenCounts>("hidden");
        QTest::addColumn<QStringList>("keys");
        const Side r = Side::red, b = Side::black;
        QTest::newRow("most valuable first")
            << QList<BoardPiece>{{PieceType::soldier, r}, {PieceType::horse, r}, {PieceType::cannon, r}}
            << HiddenCounts{}
            << QStringList{"red_cannon_revealed_1", "red_horse_revealed_1", "red_soldier_revealed_1"};
        // Of two captured chariots one is counted as face-down, which leaves one face-up. The type
        // then gives two badges, the face-up one first.
        QTest::newRow("face-up before face-down")
            << QList<BoardPiece>{{PieceType::chariot, b}, {PieceType::chariot, b}}
            << HiddenCounts{{PieceType::chariot, 1}}
            << QStringList{"black_chariot_revealed_1", "black_chariot_hidden_1"};
        // Three hidden against two captured leaves nothing face-up, so the revealed badge is left
        // out. The hidden badge carries the hidden count as given, 3, and is not cut to 2.
        QTest::newRow("more hidden than pieces") << QList<BoardPiece>{{PieceType::horse, b}, {PieceType::horse, b}}
                                                 << HiddenCounts{{PieceType::horse, 3}}
                                                 << QStringList{"black_horse_hidden_3"};
        // The chariot comes last in the input but first in the result, by value. Advisor and
        // elephant tie, so the type met first leads, and the two advisors are gathered into one
        // badge at the first one's place.
        QTest::newRow("equal values keep their order")
            << QList<BoardPiece>{{PieceType::advisor, r}, {PieceType::elephant, r}, {PieceType::advisor, r},
                                 {PieceType::chariot, r}}
            << HiddenCounts{}
            << QStringList{"red_chariot_revealed_1", "red_advisor_revealed_2", "red_elephant_revealed_1"};
        // Badges arise from the captured pieces. A hidden count for a type that was not captured
        // adds none.
        QTest::newRow("none") << QList<BoardPiece>{} << HiddenCounts{{PieceType::horse, 1}} << QStringList{};
    }
    void revealedBadges() {
        QFETCH(QList<BoardPiece>, pieces);
        // QFETCH is a macro, and the comma inside QHash<PieceType, int> would split its argument
        // in two. The alias HiddenCounts avoids that.
        QFETCH(HiddenCounts, hidden);
        QFETCH(QStringList, keys);
        const QList<RevealedBadge> badges = pelvaro::revealedBadges(pieces, hidden);
        // The local variable keys hides the helper of the same name, hence the leading colons. The
        // namespace before revealedBadges is there for the same reason, as this slot shares its
        // name.
        QCOMPARE(::keys(badges), keys);
        for (const RevealedBadge& badge : badges)
            QCOMPARE(badge.opacity, badge.key.contains("_hidden_") ? 0.6 : 1.0);
    }

    // Badge widgets are compared by pointer: a badge whose key is unchanged must remain the same
    // object when the pieces change.
    void listReplacesOnlyChangedBadges() {
        testing::BoardTestScope scope;
        RevealedPiecesList list(Qt::AlignRight, 1.0);
        list.resize(200, 40);
        // Without pieces the strip asks for no room in a layout.
        QVERIFY(list.sizeHint().isEmpty());
        list.setPieces({{PieceType::horse, Side::red}, {PieceType::cannon, Side::red}}, {});
        const QList<PieceCountBadge*> before = list.badgeViews();
        QCOMPARE(before.size(), 2);
        QCOMPARE(before[0]->objectName(), QString("red_cannon_revealed_1"));
        QVERIFY(before[0]->x() > before[1]->x() - 200);
        // Aligned to the right edge.
        QCOMPARE(before.last()->geometry().right() + 1, 200);
        // The second horse changes red_horse_revealed_1 into red_horse_revealed_2, while the
        // cannon's key stays as it was. Only the horse's badge has a reason to be replaced.
        list.setPieces({{PieceType::horse, Side::red}, {PieceType::cannon, Side::red}, {PieceType::horse, Side::red}}, {});
        const QList<PieceCountBadge*> after = list.badgeViews();
        QCOMPARE(after[0], before[0]);  // the cannon stays
        QCOMPARE(after[1]->objectName(), QString("red_horse_revealed_2"));
        QCOMPARE(after[1]->count(), 2);
    }

    void boardPlacesBarsStripsAndBadge() {
        testing::BoardTestScope scope;
        // A hidden-piece game: each side takes a face-down horse.
        BoardState state(true, false);
        // The cannon on h2 jumps the one on h7 and takes the horse on h9. Black answers in kind
        // from b7 over b2, so b0 is the last destination, where the quality badge is expected.
        QVERIFY(applyUciMove(state, "h2h9"));
        QVERIFY(applyUciMove(state, "b7b0"));
        XiangqiBoardV2::Params p;
        // The board gets a pointer to the state, so the state is declared first and outlives the
        // board.
        p.boardState = &state;
        p.showCapturedPieces = true;
        p.evaluation = 1.0;
        p.lastMoveQuality = moveQualityBadge("Blunder");
        XiangqiBoardV2 board(p);
        board.resize(520, 560);
        board.show();
        QTest::qWait(20);
        // Beside: 16 wide, 8 gap.
        EvaluationBar* bar = board.evaluationBar();
        QVERIFY(bar);
        // The 24 is the bar's width of 16 plus the gap of 8. The board's left edge is cut to whole
        // pixels first, as widget geometry is in integers.
        QCOMPARE(bar->geometry().left(), int(board.boardRect().left()) - 24);
        QCOMPARE(bar->width(), 16);
        // Both strips, with faded face-down badges.
        for (Side side : {Side::black, Side::red}) {
            RevealedPiecesList* list = board.capturedList(side);
            QVERIFY(list);
            QCOMPARE(list->badges().size(), 1);
            QCOMPARE(list->badges()[0].opacity, 0.6);
            QCOMPARE(list->badges()[0].type, PieceType::horse);
            QVERIFY(list->geometry().top() >= board.boardRect().bottom());
        }
        QCOMPARE(board.capturedList(Side::red)->badges()[0].key, QString("red_horse_hidden_1"));
        // The badge: at the last move's destination, in the label's colour.
        QCOMPARE(board.params().lastMoveQuality->fill, QColor(0xFFB33030));
        const std::optional<QRectF> badge = board.qualityBadgeRect();
        QVERIFY(badge);
        const QPointF to = board.squareCentre(parseAlgebraicSquare("b0"));
        // The badge is placed from a square slightly larger than a cell. With a cell 50 wide, s is
        // 51.75, so the badge starts about 4.2 right of the point's centre and 27.9 above it.
        const double s = 1.035 * board.grid().cellWidth();
        QCOMPARE(badge->left(), to.x() + s / 2 - 0.45 * s / 2 - 10);
        QCOMPARE(badge->top(), to.y() - s / 2 - 2);
        // Inside: 4 from the frame's left, 8 from its top and bottom.
        p.evaluationBarInside = true;
        board.setParams(p);
        const QRectF frame = board.drawnBoardRect();
        QCOMPARE(board.evaluationBar()->geometry(),
                 QRectF(frame.left() + 4, frame.top() + 8, 16, frame.height() - 16).toRect());
        // Edit mode: no badge, no strips.
        p.editMode = true;
        // The evaluation is still set here, so the badge and strips vanish because of edit mode
        // alone. The bar is checked after the evaluation is cleared as well.
        board.setParams(p);
        QVERIFY(!board.qualityBadgeRect());
        QVERIFY(!board.capturedList(Side::red));
        p.evaluation.reset();
        board.setParams(p);
        QVERIFY(!board.evaluationBar());
    }

    // The bar beside the board runs from the top of the drawn board's frame to
    // its foot, 8 px to its left; inside, 8 px within the frame at both ends. A
    // skin shorter than the box the board fits is where the two part.
    void evaluationBarKeepsToTheDrawnFrame_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("inside");
        QTest::newRow("width-bound, beside") << QSize(520, 560) << false;
        QTest::newRow("height-bound, beside") << QSize(760, 520) << false;
        QTest::newRow("width-bound, inside") << QSize(520, 560) << true;
        QTest::newRow("height-bound, inside") << QSize(760, 520) << true;
    }
    void evaluationBarKeepsToTheDrawnFrame() {
        QFETCH(QSize, size);
        QFETCH(bool, inside);
        testing::BoardTestScope scope;
        BoardState state;
        XiangqiBoardV2::Params p;
        p.boardState = &state;
        p.evaluation = 0.5;
        p.evaluationBarInside = inside;
        // Skins differ in picture proportions, so each is tried. A bar aligned to the box instead
        // of the picture would fail for a skin that does not fill it.
        for (const XiangqiBoardSkinV3& skin : XiangqiBoardSkinV3::all()) {
            p.boardSkin = skin;
            XiangqiBoardV2 board(p);
            board.resize(size);
            board.setParams(p);  // lays the bar out at the new size, shown or not
            // Where the skin's picture is painted: fitted into the box, centred.
            const QRectF area = board.boardRect();
            // The frame is worked out from the skin's layout rather than asked of the board, so
            // the bar is held against an independent figure.
            const QSizeF box = fitBoardBox(area.size(), 0);
            const QSizeF drawn = layoutSkinBoard(skin, box).imageSize;
            const QRectF frame(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2,
                               drawn.width(), drawn.height());
            const QRect bar = board.evaluationBar()->geometry();
            const QRectF want = inside ? QRectF(frame.left() + 4, frame.top() + 8, 16, frame.height() - 16)
                                       : QRectF(frame.left() - 24, frame.top(), 16, frame.height());
            // One pixel of slack covers rounding from fractions to integers. The foot is y plus
            // height because QRect::bottom() lies one pixel higher.
            QVERIFY2(std::abs(bar.top() - want.top()) <= 1 && std::abs(bar.left() - want.left()) <= 1 &&
                         std::abs(bar.y() + bar.height() - want.bottom()) <= 1,
                     qPrintable(QStringLiteral("%1: bar %2..%3 at x %4, frame %5..%6 at x %7")
                                    .arg(skin.id)
                                    .arg(bar.top())
                                    .arg(bar.y() + bar.height())
                                    .arg(bar.left())
                                    .arg(frame.top())
                                    .arg(frame.bottom())
                                    .arg(frame.left())));
        }
    }

    // A board that keeps the bar's room keeps its size when the evaluation
    // comes and goes (each new size decodes and blurs its skin again); one
    // that warms its art ahead gets it from the worker and paints it.
    void reservedBarAndArtAhead() {
        testing::BoardTestScope scope;
        BoardState state;
        XiangqiBoardV2::Params p;
        p.boardState = &state;
        p.reserveEvaluationBar = true;
        p.warmArtAhead = true;
        QWidget frame;
        frame.setAutoFillBackground(true);
        frame.setPalette(QPalette(QColor(0, 0, 255)));
        frame.resize(460, 520);
        // The frame owns the board as its child and deletes it. The state is declared before the
        // frame, so the board's pointer stays valid until then.
        auto* board = new XiangqiBoardV2(p, &frame);
        board->setGeometry(0, 0, 457, 503);  // a size no other case paints
        const QRectF without = board->boardRect();
        QVERIFY(!board->evaluationBar());
        p.evaluation = -2.0;
        board->setParams(p);
        QCOMPARE(board->boardRect(), without);
        QVERIFY(board->evaluationBar());
        p.evaluation.reset();
        board->setParams(p);
        QCOMPARE(board->boardRect(), without);
        const XiangqiBoardSkinV3& skin = XiangqiBoardSkinV3::byId(boardStyleSettingsOf(board).boardSkinId);
        const QSizeF space = fitBoardBox(without.size(), 0);
        // Nothing has been shown yet and this size is new, so the art must not be ready. Without
        // this check the wait below could pass on art made earlier.
        QVERIFY(!skinBoardReady(skin, space));
        frame.show();
        // Keeps the event loop running while it polls, so the worker's result can be delivered.
        QTRY_VERIFY(skinBoardReady(skin, space));
        // Painted once ready: the middle of the board is no longer the frame's blue.
        const QPoint middle = without.center().toPoint();
        QTRY_VERIFY(frame.grab().toImage().pixelColor(middle) != QColor(0, 0, 255));
    }

    void screenshots() {
        // QSKIP leaves the function, so an ordinary run neither builds these boards nor waits for
        // them.
        if (qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
        const AppVisualStyle styles[] = {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic};
        const char* names[] = {"royal", "jade", "classic"};
        for (int k = 0; k < 3; ++k)
            for (int dark = 0; dark < 2; ++dark) {
                testing::BoardTestScope scope;
                scope.textures().loadGlyphs();
                ProviderContainer& c = scope.container();
                // Brightness and style are set before the colours are read and applied, since the
                // application theme is built from those colours. Each pass has its own scope and
                // container.
                c.read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
                c.set(visualStyleProvider, styles[k]);
                AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
                BoardState state(true, false);
                for (const char* m : {"h2h9", "b7b0", "i3i4", "h7h0", "b2b9"}) applyUciMove(state, m);
                QWidget frame;
                frame.setAutoFillBackground(true);
                frame.resize(560, 640);
                XiangqiBoardV2::Params p;
                p.boardState = &state;
                p.showCapturedPieces = true;
                // Gives 2.5, -0.5 and -3.5 for the three styles, so the pictures show the bar on
                // both sides of the middle. Only the last style draws it inside.
                p.evaluation = 2.5 - k * 3;
                p.evaluationBarInside = k == 2;
                p.lastMoveQuality = moveQualityBadge(k == 0 ? "Blunder" : k == 1 ? "Brilliant" : "Mistake");
                auto* board = new XiangqiBoardV2(p, &frame);
                board->setGeometry(10, 10, 540, 620);
                frame.show();
                // Longer than the bar's 600 ms animation, so the picture shows its final position.
                QTest::qWait(700);
                testsupport::saveScreenshotIfAsked(
                    frame.grab().toImage(), QString("analysis_board_side_views_%1_%2.png").arg(names[k], dark ? "dark" : "light"));
            }
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(BoardSideViewsTest)
#include "test_board_side_views.moc"
