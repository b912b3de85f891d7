/*
 * Feeds synthetic mouse and touch gestures to a live board widget and compares the signals it
 * emits, in order, with exact expected lists. A Harness owns the board state, the widget and the
 * event log; tests name squares, which it turns into pixel positions before sending the events.
 * Move requests leave the state alone unless the harness is told to apply them, so a test can tell
 * what the widget asks for from what the rules then do. Touch gestures aim 0.7 cell above the
 * finger, and many of the offsets below exist to add or cancel that lift. The last test plays a
 * whole game through the widget beside an independent rules position.
 */
#include "board/piece_texture_manager.h"
#include "board/xiangqi_board_v2.h"
#include "rules/position.h"
#include "board_test_scope.h"

#include "board/piece_palette.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace pelvaro;

namespace {

// Created on first use, so the application object already exists by then, and kept for the whole
// run so that touch events of different tests share one device.
QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Drives the real widget with mouse (or touch) events and records every signal in order.
struct Harness {
    // Declared before the board so that it is destroyed after it: the board holds a pointer to
    // this state.
    BoardState state;
    QStringList events;
    std::unique_ptr<XiangqiBoardV2> board;
    bool touch = false;  // gestures by finger instead of the mouse
    bool fromFinger = false;  // with touch: as the mouse events a system makes from a finger

    // The params point at state and the handlers capture this, so a Harness has to stay at the
    // address where it was built.
    explicit Harness(std::function<void(XiangqiBoardV2::Params&)> tweak = {}, bool applyMoves = false,
                     bool hidden = false)
        : state(hidden, false) {
        XiangqiBoardV2::Params p;
        p.boardState = &state;
        p.boardSkin = XiangqiBoardSkinV3::byId("board4");
        p.pieceSet = XiangqiPieceSetV3::byId("code_classic");
        // Runs after the defaults are filled in and before the board exists, so a test can
        // override any of them and the board starts with the result.
        if (tweak) tweak(p);
        board = std::make_unique<XiangqiBoardV2>(p);
        XiangqiBoardV2* b = board.get();
        // The request is logged before it is applied. With applyMoves the state has changed and
        // the board has been rebuilt by the time the signal returns, which is in the middle of the
        // board's own handling of the gesture.
        QObject::connect(b, &XiangqiBoardV2::moveRequested, b, [this, applyMoves](BoardSquare from, BoardSquare to) {
            events << "move " + squareText(from) + squareText(to);
            if (applyMoves && state.tryMoveWithRules(from, to)) board->rebuild();
        });
        QObject::connect(b, &XiangqiBoardV2::selectionChanged, b, [this](std::optional<BoardSquare> s) {
            events << "sel " + (s ? squareText(*s) : QString("none"));
        });
        QObject::connect(b, &XiangqiBoardV2::boardEdited, b, [this] { events << "edited"; });
        QObject::connect(b, &XiangqiBoardV2::dragStarted, b,
                         [this](BoardSquare s) { events << "dragStarted " + squareText(s); });
        QObject::connect(b, &XiangqiBoardV2::dragHoverTarget, b,
                         [this](BoardSquare, BoardSquare to) { events << "hover " + squareText(to); });
        QObject::connect(b, &XiangqiBoardV2::dragLeftTarget, b, [this] { events << "left"; });
        QObject::connect(b, &XiangqiBoardV2::dragEnded, b, [this] { events << "dragEnded"; });
        // The size is fixed because cell sizes follow from it; capturedStripHeight also counts on
        // the 520.
        board->resize(470, 520);
        board->show();
    }

    // The text must name a real square, since the optional is dereferenced without a check.
    QPointF at(const QString& square) const { return board->squareCentre(*cellFromSquareText(square)); }
    double cw() const { return board->grid().cellWidth(); }
    double ch() const { return board->grid().cellHeight(); }

    // The buttons argument is the state after the event: left while pressed or moving, none on
    // release. The plain touch route ignores it.
    void send(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        if (touch && fromFinger) {
            // An ordinary mouse event in all but its device, which is the touch screen; that
            // device is what lets the board treat it as a finger. As Qt expects, a move names no
            // button of its own and reports the held one in buttons.
            QMouseEvent e(type, pos, board->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier, touchScreen());
            QApplication::sendEvent(board.get(), &e);
            return;
        }
        if (touch) {
            // Touch points are whole pixels, so the position is rounded here and a finger can land
            // up to half a pixel off on each axis.
            auto finger = QTest::touchEvent(board.get(), touchScreen());
            const QPoint p = pos.toPoint();
            if (type == QEvent::MouseButtonPress) finger.press(0, p, board.get());
            else if (type == QEvent::MouseMove) finger.move(0, p, board.get());
            else finger.release(0, p, board.get());
            return;  // sent when the sequence goes out of scope
        }
        QMouseEvent e(type, pos, board->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(board.get(), &e);
    }
    // No move is sent between press and release, so the gesture cannot turn into a drag.
    void tap(const QString& square) {
        send(QEvent::MouseButtonPress, at(square), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at(square), Qt::NoButton);
    }
    // Press on a square, move by the offset in a few steps, optionally release.
    void drag(const QString& square, QPointF offset, bool release = true) {
        const QPointF start = at(square);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Moves go to 1/4, 1/2, 3/4 and the full offset. The last one is already at the release
        // point, so the hover is up to date before the drop, and a drag without release can be
        // inspected there.
        for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, start + offset * (i / 4.0), Qt::LeftButton);
        if (release) send(QEvent::MouseButtonRelease, start + offset, Qt::NoButton);
    }
};

}  // namespace

// Each test builds its own board and state, so no selection or position carries over; the textures
// in scope_ are what they share.
class XiangqiBoardInputTest : public QObject {
    Q_OBJECT
    testing::BoardTestScope scope_;

private slots:
    // Qt Test calls this once before the first test, so the glyphs are ready when the first board
    // is built.
    void initTestCase() { scope_.textures().loadGlyphs(); }

    void tapTapRequestsMoveThenClears() {
        Harness h;
        QSignalSpy moves(h.board.get(), &XiangqiBoardV2::moveRequested);
        QSignalSpy selections(h.board.get(), &XiangqiBoardV2::selectionChanged);
        std::optional<BoardSquare> selectedDuringMove;
        // Reads the selection from inside the signal. After the tap returns it would be too late,
        // as the selection is cleared by then.
        QObject::connect(h.board.get(), &XiangqiBoardV2::moveRequested, h.board.get(),
                         [&] { selectedDuringMove = h.board->selectedSquare(); });
        h.tap("h2");
        QCOMPARE(h.board->selectedSquare(), cellFromSquareText("h2"));
        QVERIFY(h.board->legalTargets().contains(*cellFromSquareText("e2")));
        h.tap("e2");
        QCOMPARE(h.events, (QStringList{"sel h2", "move h2e2", "sel none"}));
        // The arguments survive the meta-object, and the move is asked while its source is still selected.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves[0][0].value<BoardSquare>(), *cellFromSquareText("h2"));
        QCOMPARE(moves[0][1].value<BoardSquare>(), *cellFromSquareText("e2"));
        QCOMPARE(selections.size(), 2);
        QCOMPARE(selections[0][0].value<std::optional<BoardSquare>>(), cellFromSquareText("h2"));
        QCOMPARE(selections[1][0].value<std::optional<BoardSquare>>(), std::optional<BoardSquare>());
        QCOMPARE(selectedDuringMove, cellFromSquareText("h2"));
        QVERIFY(!h.board->selectedSquare());
        // The page did not apply it: nothing moved.
        QVERIFY(h.state.pieceAt(*cellFromSquareText("h2")));
    }

    // The events column is the complete list, so an extra signal fails a row just as a missing one
    // does.
    void tapRules_data() {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("tap the selected piece deselects") << QStringList{"h2", "h2"} << QStringList{"sel h2", "sel none"};
        // The selection goes straight from h2 to b2 with no "sel none" between them, so listeners
        // must take a new square as replacing the old one.
        QTest::newRow("tap another own piece moves the selection")
            << QStringList{"h2", "b2"} << QStringList{"sel h2", "sel b2"};
        QTest::newRow("tap an empty non-target square clears") << QStringList{"h2", "a5"} << QStringList{"sel h2", "sel none"};
        // Red is to move and h7 holds a black cannon. With nothing selected there is nothing to
        // clear either, so the board stays silent.
        QTest::newRow("opponent piece is not picked") << QStringList{"h7"} << QStringList{};
        QTest::newRow("empty square with nothing selected") << QStringList{"e5"} << QStringList{};
    }
    void tapRules() {
        QFETCH(QStringList, taps);
        QFETCH(QStringList, events);
        Harness h;
        for (const QString& t : taps) h.tap(t);
        QCOMPARE(h.events, events);
    }

    // Selection follows playerSide and legal targets follow the turn: black pieces can be picked
    // while red is to move, but have nowhere to go. The tap on h2 is then neither an own piece nor
    // a target, so it clears the selection.
    void playerSideBlackWhileRedToMove() {
        Harness h([](XiangqiBoardV2::Params& p) { p.playerSide = Side::black; });
        h.tap("b9");
        QCOMPARE(h.board->selectedSquare(), cellFromSquareText("b9"));
        QVERIFY(h.board->legalTargets().isEmpty());
        h.tap("h9");
        QCOMPARE(h.board->selectedSquare(), cellFromSquareText("h9"));
        h.tap("h2");  // red is not the player's
        QCOMPARE(h.events, (QStringList{"sel b9", "sel h9", "sel none"}));
    }

    // Adding the lift to the finger's path from e3: 0.2 up aims 0.9 row up, nearest to e4; 1.1
    // down aims 0.4 row down, still e3; 1.2 down aims 0.5 row down, the border itself, which is
    // expected to go to e2.
    void dragHover_data() {
        QTest::addColumn<double>("cells");  // vertical drag in cells, negative is up
        QTest::addColumn<QString>("hover");
        QTest::newRow("0.2 up hovers the row above") << -0.2 << "e4";
        QTest::newRow("1.1 down stays on its row") << 1.1 << "e3";
        QTest::newRow("1.2 down hovers the row below") << 1.2 << "e2";
        QTest::newRow("far off the top clamps") << -20.0 << "e9";
    }
    void dragHover() {  // by touch: the aim is 0.7 cell above the finger
        QFETCH(double, cells);
        QFETCH(QString, hover);
        Harness h;
        h.touch = true;
        // The finger stays down because dragSource and hoverSquare describe a drag in progress. A
        // soldier on e3 can go neither to e2 nor to e9, so hoverSquare names the square aimed at
        // whether or not the move is legal.
        h.drag("e3", QPointF(0, cells * h.ch()), false);
        QCOMPARE(h.board->dragSource(), cellFromSquareText("e3"));
        QCOMPARE(h.board->hoverSquare(), cellFromSquareText(hover));
    }

    void dragToTargetRequestsMove() {
        Harness h;
        h.touch = true;
        h.drag("e3", QPointF(0, -0.3 * h.ch()));  // the finger's drop point is 0.7 cell higher: e4
        // Four moves give one "hover e4": the signal marks a change of target, not each step. The
        // selection is cleared once after the move and again after the end of the drag, and both
        // belong to the expected order.
        QCOMPARE(h.events, (QStringList{"sel e3", "dragStarted e3", "hover e4", "move e3e4", "sel none", "dragEnded",
                                        "sel none"}));
    }

    void dragOffTargetSpringsBack() {
        Harness h;
        h.drag("e3", QPointF(2 * h.cw(), 0.7 * h.ch()));  // g3: not a soldier move
        // No hover is logged on the way because the soldier's one legal target, e4, is not
        // crossed. The drag still ends with dragEnded and a cleared selection, as a successful one
        // does, but without a move request.
        QCOMPARE(h.events, (QStringList{"sel e3", "dragStarted e3", "dragEnded", "sel none"}));
        QVERIFY(!h.board->dragSource());
    }

    void nonInteractivePan() {
        Harness h([](XiangqiBoardV2::Params& p) { p.interactive = false; });
        h.tap("h2");
        h.drag("h2", QPointF(0, -2 * h.ch()));
        // The drag still reports its end although no selection or dragStarted came before it, so a
        // listener cannot count on the two signals being paired.
        QCOMPARE(h.events, (QStringList{"dragEnded", "sel none"}));
    }

    // Removal depends on how far the drop point lies beyond the edge. At the side the limit falls
    // between 0.9 and 1.1 cells. At the top the lift counts too: 0.35 up makes 1.05 cells and
    // removes the piece, 0.25 up makes 0.95 and keeps it.
    void editModeRemoval_data() {
        QTest::addColumn<QString>("square");
        QTest::addColumn<QPointF>("cells");
        QTest::addColumn<bool>("removed");
        // By touch; the 0.7-cell lift is undone so the drop point stays on the piece's own row.
        QTest::newRow("column 0, 1.1 cells left") << "a0" << QPointF(-1.1, 0.7) << true;
        QTest::newRow("column 0, 0.9 cell left") << "a0" << QPointF(-0.9, 0.7) << false;
        QTest::newRow("top row, 0.35 cell up") << "a9" << QPointF(0, -0.35) << true;
        QTest::newRow("top row, 0.25 cell up") << "a9" << QPointF(0, -0.25) << false;
    }
    void editModeRemoval() {
        QFETCH(QString, square);
        QFETCH(QPointF, cells);
        QFETCH(bool, removed);
        Harness h([](XiangqiBoardV2::Params& p) { p.editMode = true; });
        h.touch = true;
        h.drag(square, QPointF(cells.x() * h.cw(), cells.y() * h.ch()));
        QCOMPARE(!h.state.pieceAt(*cellFromSquareText(square)).has_value(), removed);
        // A piece that springs back must not report an edit, so the signal and the state have to
        // agree in both directions.
        QCOMPARE(h.events.contains("edited"), removed);
    }

    // Edit mode ignores the rules: the chariot passes its own soldier on a3 to reach a5. The
    // change is made in the state at once and reported as "edited", with no move request.
    void editModeTapMoveAndPlacing() {
        Harness h([](XiangqiBoardV2::Params& p) { p.editMode = true; });
        h.tap("a0");
        h.tap("a5");
        QVERIFY(!h.state.pieceAt(*cellFromSquareText("a0")));
        QCOMPARE(h.state.pieceAt(*cellFromSquareText("a5"))->type, PieceType::chariot);
        QCOMPARE(h.board->landingSquare(), cellFromSquareText("a5"));
        // Changing a copy of the current params keeps edit mode and the state pointer. With a
        // placing piece set, taps put it down instead of selecting, hence no further "sel" events.
        XiangqiBoardV2::Params p = h.board->params();
        p.placingPiece = BoardPiece{PieceType::horse, Side::black};
        h.board->setParams(p);
        h.tap("e5");
        QCOMPARE(h.state.pieceAt(*cellFromSquareText("e5"))->type, PieceType::horse);
        h.tap("e5");  // the same piece again removes it
        QVERIFY(!h.state.pieceAt(*cellFromSquareText("e5")));
        QCOMPARE(h.events, (QStringList{"sel a0", "edited", "sel none", "edited", "edited"}));
    }

    void paletteDropOnFlippedBoard() {
        Harness h([](XiangqiBoardV2::Params& p) {
            p.editMode = true;
            p.flipped = true;
        });
        QVERIFY(h.board->palette()->isVisible());
        // The corner is emptied first so that the piece found there later can only be the dropped
        // one. This change goes straight to the state and adds no "edited" event.
        h.state.setPieceAt({9, 8}, std::nullopt, false);
        const auto payload = decodePieceMime(encodePieceMime({PieceType::cannon, Side::black}));
        QVERIFY(payload);
        // Grid point (0, 0) is the top left corner on screen; on the flipped board that is row 9,
        // column 8.
        QVERIFY(h.board->dropPiece(*payload, h.board->grid().point(0, 0)));
        const auto placed = h.state.pieceAt({9, 8});
        QVERIFY(placed);
        QCOMPARE(placed->type, PieceType::cannon);
        QCOMPARE(h.events, QStringList{"edited"});
        QCOMPARE(h.board->landingSquare(), std::optional<BoardSquare>(BoardSquare{9, 8}));
    }

    // The strip is 32 high times the scale, with the scale held between 0.5 and 1.2: a scale of 2
    // gives 38.4, and 0.1 gives 16.
    void capturedStripHeight_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("height");
        QTest::newRow("scale 2 behaves as 1.2") << 2.0 << 32 * 1.2;
        QTest::newRow("scale 0.1 behaves as 0.5") << 0.1 << 16.0;
        QTest::newRow("scale 1") << 1.0 << 32.0;
    }
    void capturedStripHeight() {
        QFETCH(double, scale);
        QFETCH(double, height);
        Harness h([scale](XiangqiBoardV2::Params& p) {
            p.showCapturedPieces = true;
            p.scale = scale;
        });
        QCOMPARE(h.board->stripHeight(), height);
        QCOMPARE(h.board->reservedHeight(), 4 + height);
        // Strip and gap come out of the widget's 520, leaving the board at most 484 at scale 1.
        // The tiny allowance absorbs floating-point rounding.
        QVERIFY(h.board->boardRect().height() <= 520 - 4 - height + 1e-9);
    }

    void faceDownMoverIsRevealedWithAFlip() {
        BoardState hidden(true, false);
        XiangqiBoardV2::Params p;
        p.boardState = &hidden;
        p.pieceSet = XiangqiPieceSetV3::byId("code_classic");
        XiangqiBoardV2 board(p);
        board.resize(470, 520);
        QVERIFY(hidden.pieceAt({9, 0}));
        QCOMPARE(hidden.pieceAt({9, 0})->type, PieceType::unknown);
        // One step along the edge column is a chariot's move and not a horse's, yet it is accepted
        // with horse passed in, so that type does not decide whether the move is legal.
        QVERIFY(hidden.tryMoveWithRules({9, 0}, {8, 0}, PieceType::horse));
        QVERIFY(hidden.lastMove() && hidden.lastMove()->wasHidden);
        board.rebuild();
        QCOMPARE(board.revealingSquare(), std::optional<BoardSquare>(BoardSquare{8, 0}));
        // The reveal ends by itself after a while; this check keeps the event loop running for up
        // to a second so that it can.
        QTRY_VERIFY_WITH_TIMEOUT(!board.revealingSquare(), 1000);
    }

    void arrowsAreAnnounced() {
        Harness h;
        h.state.setArrows({BoardArrow{{9, 1}, {7, 2}, 0xFF4CAF50}, BoardArrow{{0, 1}, {2, 2}, 0xFFE53935}});
        // Has to come before the rebuild that logs the line. The test also fails if this exact
        // text does not arrive, so the message is part of what is checked.
        QTest::ignoreMessage(QtDebugMsg, "[XiangqiBoardV2] Arrows changed: 2 arrows. Triggering animation.");
        h.board->rebuild();
        // Unchanged arrows: silent.
        static QStringList heard;
        // The list is static because a message handler is a plain function pointer and its lambda
        // cannot capture; being static, it has to be emptied before use.
        heard.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { heard << text; });
        h.board->rebuild();
        // Restored before the check, so that a failure report is not swallowed by the temporary
        // handler.
        qInstallMessageHandler(previous);
        QVERIFY2(heard.filter("Arrows changed").isEmpty(), qPrintable(heard.join("; ")));
    }

    // Every legal move of a few positions, dragged by mouse from a point off the piece's centre to a
    // point off the target's: the move asked for is the one under the pointer, the piece is drawn under
    // the pointer on the way; by touch, the same finger path aims 0.7 cell higher and lifts the piece.
    void dropsWhereThePointerIs_data() {
        QTest::addColumn<QString>("fen");  // empty: the hidden-piece start
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<bool>("touch");
        QTest::addColumn<bool>("fromFinger");
        const QString start = QString::fromLatin1(kStartFen);
        const QString middle = QStringLiteral("r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/2P3P2/P3P3P/1C2C1N2/9/RNBAKAB1R b - - 3 3");
        const QString captures = QStringLiteral("3k5/4a4/4b4/2r1p1n2/2C1R1p2/9/9/4B4/4A4/3AK4 w - - 0 1");
        for (const bool touch : {false, true}) {
            const char* by = touch ? "touch" : "mouse";
            QTest::addRow("%s, start", by) << start << false << touch << false;
            QTest::addRow("%s, start, flipped", by) << start << true << touch << false;
            QTest::addRow("%s, black to move, flipped", by) << middle << true << touch << false;
            QTest::addRow("%s, captures", by) << captures << false << touch << false;
            QTest::addRow("%s, hidden pieces", by) << QString() << false << touch << false;
            QTest::addRow("%s, hidden pieces, flipped", by) << QString() << true << touch << false;
        }
        // Both flags are needed: send() looks at fromFinger only when touch is set, and the
        // expected positions must include the finger's offsets.
        QTest::newRow("mouse events made from a finger") << middle << false << true << true;
    }
    void dropsWhereThePointerIs() {
        QFETCH(QString, fen);
        QFETCH(bool, flipped);
        QFETCH(bool, touch);
        QFETCH(bool, fromFinger);
        Harness h([flipped](XiangqiBoardV2::Params& p) { p.flipped = flipped; }, false, fen.isEmpty());
        if (!fen.isEmpty()) h.state.loadFromFen(fen);
        h.touch = touch;
        h.fromFinger = fromFinger;
        const Side side = h.state.isRedToMove() ? Side::red : Side::black;
        const double cw = h.cw(), ch = h.ch();
        // Offsets in cells, kept within 0.4 of the point so the nearest intersection is never in doubt.
        const QPointF grabs[] = {{0.3, -0.25}, {-0.2, 0.3}, {0.1, 0.1}};
        // With three grabs and four aims, indexing both by the same counter goes through all 12
        // pairings before repeating.
        const QPointF aims[] = {{-0.35, 0.3}, {0.3, -0.35}, {0.2, 0.38}, {-0.38, -0.2}};
        int walked = 0, captures = 0;
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 9; ++col) {
                const BoardSquare from{row, col};
                const auto piece = h.state.pieceAt(from);
                if (!piece || piece->side != side) continue;
                const QList<BoardSquare> targets = h.state.legalTargetsFor(from);
                // Requested moves are not applied here, so the position stays the same and each
                // target is tried from the same board.
                for (const BoardSquare& to : targets) {
                    const QPointF grab(grabs[walked % 3].x() * cw, grabs[walked % 3].y() * ch);
                    const QPointF aim(aims[walked % 4].x() * cw, aims[walked % 4].y() * ch);
                    // The finger carries the piece from where it took it, 0.7 cell below where it aims.
                    const QPointF pointer =
                        h.board->squareCentre(to) + aim + (touch ? grab + QPointF(0, 0.7 * ch) : QPointF());
                    // For a touch with grab (0.3, -0.25) and aim (-0.35, 0.3), the finger ends at
                    // (-0.05, 0.75) cells from the target's centre. Taking off the grab and the
                    // 0.7 lift gives the aim back.
                    const QPointF pressAt = h.board->squareCentre(from) + grab;
                    h.events.clear();
                    h.send(QEvent::MouseButtonPress, pressAt, Qt::LeftButton);
                    for (int i = 1; i <= 3; ++i)
                        h.send(QEvent::MouseMove, pressAt + (pointer - pressAt) * (i / 3.0), Qt::LeftButton);
                    const QString move = "move " + squareText(from) + squareText(to);
                    // Checked before the release, which ends the drag and clears what is read
                    // here.
                    QVERIFY2(h.board->hoverSquare() == to, qPrintable(move + " hovers elsewhere"));
                    const std::optional<QPointF> drawn = h.board->draggedPieceCentre();
                    QVERIFY(drawn);
                    // By mouse the piece's centre is the pointer; by touch it follows the finger from
                    // where it was pressed, raised clear of it.
                    const QPointF expected = touch ? pointer - grab - QPointF(0, 0.42 * ch) : pointer;
                    // The finger is rounded to whole pixels at the press and again at the last
                    // move. That can add up to one pixel per axis, or 1.41 along the diagonal,
                    // which stays within the 1.5 allowed.
                    QVERIFY2(QLineF(*drawn, expected).length() < 1.5, qPrintable(move));
                    h.send(QEvent::MouseButtonRelease, pointer, Qt::NoButton);
                    QVERIFY2(h.events.filter("move ") == QStringList{move}, qPrintable(move + ": " + h.events.join(", ")));
                    ++walked;
                    // The target still holds its original piece after the drop, because the move
                    // was only asked for.
                    if (h.state.pieceAt(to)) ++captures;
                }
            }
        // Guards against a loop that passes because it found nothing to drag; 20 moves also cover
        // the 12 offset pairings.
        QVERIFY(walked >= 20);
        // The text fragment picks out the captures position. Its three captures are the chariot on
        // e5 taking e6 or g5, and the cannon on c5 jumping that chariot to take g5.
        if (fen.contains(QLatin1String("2C1R"))) QVERIFY(captures >= 3);
    }

    void scriptedGameMatchesTheRules() {
        const QStringList moves = {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "h0h4", "b7a7", "c3c4", "g6g5",
                                   "b0c2", "c9e7", "a0b0", "a9b9", "b2b6", "h7i7", "e2e6", "d9e8", "g3g4", "g5g4"};
        // Here requests are applied, so each gesture starts from the position the previous one
        // left.
        Harness h({}, true);
        Position reference;
        for (int i = 0; i < moves.size(); ++i) {
            const QString& m = moves[i];
            const QString from = m.left(2), to = m.mid(2);
            const auto f = *cellFromSquareText(from);
            const auto t = *cellFromSquareText(to);
            // The reference plays first, so a mistake in the script shows up as an illegal move
            // rather than as a fault of the board.
            QVERIFY2(reference.makeMoveBySquares(squareOf(f.row, f.col), squareOf(t.row, t.col)), qPrintable(m));
            // Taps, mouse drags onto the square, touch drags with the finger 0.7 cell below it.
            const QPointF d = h.at(to) - h.at(from);
            h.touch = i % 3 == 2;
            if (i % 3 == 0) {
                h.tap(from);
                h.tap(to);
            } else {
                h.drag(from, h.touch ? d + QPointF(0, 0.7 * h.ch()) : d);
            }
            // The log is not cleared between moves; this works because no move occurs twice in the
            // script.
            QVERIFY2(h.events.contains("move " + m), qPrintable(m + ": " + h.events.join(", ")));
            // Comparing the full text after each move also covers the side to move and the
            // counters, and stops at the first move where the two differ.
            QCOMPARE(h.state.fen(), QString::fromStdString(reference.toFen()));
        }
        QCOMPARE(h.state.moveHistory().size(), 20);
    }
};

QTEST_MAIN(XiangqiBoardInputTest)
#include "test_xiangqi_board_input.moc"
