/*
 * Plays pointer gestures into a BoardInput and checks what it reports and what it remembers. A
 * small script is turned into presses, moves and releases on a fixed grid; the input answers with
 * actions, which are written down as short texts in the order they come. After the script the
 * selection, hover, drag source and board are read back in the same kind of text. Further tests
 * look at the square a held drag aims at, by touch and by mouse, and at a listener that changes
 * the board while a gesture is still being handled.
 */
#include "board/board_input.h"
#include "board/piece_palette.h"

#include <QtTest>

using namespace pelvaro;

namespace {

constexpr double kCell = 50;  // cells of 50 x 50 pixels, the grid's top left at the origin
// The outer lines lie on the edges of this rectangle, so points left of file a or above the top
// line have negative coordinates.
const GridRect kGrid{0, 0, 8 * kCell, 9 * kCell};

// Upper case is Red, lower case Black and "-" an empty square, the letters the scripts use as
// well.
QString pieceText(const std::optional<BoardPiece>& p) {
    if (!p) return QStringLiteral("-");
    return p->side == Side::red ? pieceLetter(p->type).toUpper() : pieceLetter(p->type);
}

QString squareOrNone(const std::optional<BoardSquare>& s) { return s ? squareText(*s) : QStringLiteral("none"); }

// Turns a report into text, so that a whole gesture can be compared as one list. Only a change of
// selection may come without a square; the other kinds that print one read it without a check.
QString actionText(const BoardAction& a) {
    using K = BoardAction::Kind;
    switch (a.kind) {
    case K::selectionChanged: return "sel " + squareOrNone(a.square);
    // The suffix keeps a move made by dragging apart from one made by two taps, which is otherwise
    // the same text.
    case K::moveRequested: return "move " + squareText(*a.square) + squareText(a.to) + (a.byDrag ? " drag" : "");
    // Does not say what changed, so rows that edit also look at the squares with "at".
    case K::boardEdited: return QStringLiteral("edited");
    case K::dragStarted: return "drag " + squareText(*a.square);
    case K::dragHoverTarget: return "hover " + squareText(*a.square) + squareText(a.to);
    case K::dragLeftTarget: return QStringLiteral("left");
    case K::dragEnded: return QStringLiteral("ended");
    case K::landed: return "landed " + squareText(*a.square);
    case K::sprangBack:
        // Divided by the cell size, so the offset reads in the same units as the script: 100
        // pixels are 2.
        return QStringLiteral("spring %1 %2,%3").arg(squareText(*a.square)).arg(a.offset.x() / kCell).arg(a.offset.y() / kCell);
    }
    return {};
}

// A board input over the start position, driven by a small script:
//   "tap e3", "press e3", "move dx dy" (cells from the press, button held), "release",
//   "drag e3 dx dy" (press, four moves, release), "tapDelete" (the selection's delete button),
//   "drop e5 n" (a palette piece; upper case is Red), "hint h2" (selects without a report).
struct Fixture {
    // Declared before the input, which holds a pointer to it through the settings. Members are
    // destroyed in reverse order, so the input goes first.
    BoardState state;
    QStringList actions;
    // The callback holds this fixture's address, so a fixture must stay where it was built and not
    // be copied.
    BoardInput input{[this](const BoardAction& a) { actions << actionText(a); }};
    // The last point the pointer was at. A release takes place there, as a real one would.
    QPointF pointer;
    QPointF pressedAt;
    // Handed over with the press only; the input has to remember it for the moves and the release
    // that follow.
    BoardInput::Pointer kind = BoardInput::Pointer::mouse;

    // Words may come in any order, and what is not named keeps its default. An unknown word ends
    // the run, so a misspelt setting cannot leave a row testing the defaults.
    explicit Fixture(const QString& settings) {
        BoardInput::Settings s;
        s.state = &state;
        for (const QString& word : settings.split(' ', Qt::SkipEmptyParts)) {
            if (word == "touch") kind = BoardInput::Pointer::touch;
            else if (word == "edit") s.editMode = true;
            else if (word == "static") s.interactive = false;
            else if (word == "flipped") s.flipped = true;
            else if (word == "player=black") s.playerSide = Side::black;
            else if (word.startsWith("placing=")) s.placingPiece = piece(word.mid(8));
            else qFatal("unknown setting %s", qPrintable(word));
        }
        // Handed over after all words are read, so the input never works with half of the
        // settings.
        input.setSettings(s);
    }

    // The case of the letter gives the side: "R" is a red piece, "r" a black one. The letter must
    // be a known one, since the result is read without a check.
    static BoardPiece piece(const QString& letter) {
        return {*pieceTypeFromAnyLetter(letter), letter == letter.toUpper() ? Side::red : Side::black};
    }
    QPointF at(const QString& square) const {
        // Takes the flip from the input's current settings, so a script names squares and not
        // places on the screen.
        return kGrid.pointOf(*cellFromSquareText(square), input.settings().flipped);
    }
    // Remembers the point twice: as the pointer's place, and as the start from which later moves
    // are measured.
    void press(QPointF p) { input.press(pointer = pressedAt = p, kGrid, kind); }
    void moveTo(QPointF p) { input.move(pointer = p, kGrid); }
    void release() { input.release(pointer, kGrid); }

    void run(const QStringList& script) {
        for (const QString& line : script) {
            const QStringList w = line.split(' ');
            const QString& op = w[0];
            // Reads two words from position i as cells and scales them to pixels: "0 -0.3" becomes
            // (0, -15).
            const auto cells = [&](int i) { return QPointF(w[i].toDouble(), w[i + 1].toDouble()) * kCell; };
            if (op == "tap") {
                press(at(w[1]));
                release();
            } else if (op == "press") {
                press(at(w[1]));
            } else if (op == "move") {
                // Measured from the press and not from the last move, so the same line twice
                // leaves the pointer where it is.
                moveTo(pressedAt + cells(1));
            } else if (op == "release") {
                release();
            } else if (op == "drag") {
                press(at(w[1]));
                // Goes there in four equal parts, so the input sees a movement growing as in a
                // real drag, and the release falls on the full distance.
                for (int i = 1; i <= 4; ++i) moveTo(pressedAt + cells(2) * (i / 4.0));
                release();
            } else if (op == "tapDelete") {
                // The button sits on the top edge of the selected piece's label box.
                press(kGrid.pointOf(*input.selected(), input.settings().flipped) - QPointF(0, 0.45 * kCell));
                // Released on the very point of the press, because the button answers only when
                // both fall on it.
                release();
            } else if (op == "hint") {
                input.select(*cellFromSquareText(w[1]));
            } else if (op == "drop") {
                // Comes without a press, as the piece is dragged in from outside the board.
                input.dropPiece(piece(w[2]), at(w[1]), kGrid);
            } else {
                qFatal("unknown step %s", qPrintable(line));
            }
        }
    }

    // "selected h2", "targets 3", "hover e4", "pressed h2", "dragging e3" (none for nothing), "at a5 R" ("-": empty).
    QString check(const QString& line) {
        // Answers in the words of the question, with the value found in place of the one expected.
        // A check holds when the line comes back unchanged, and a failure shows both values.
        const QStringList w = line.split(' ');
        const QString& what = w[0];
        QString got;
        if (what == "selected") got = squareOrNone(input.selected());
        else if (what == "targets") got = QString::number(input.targets().size());
        else if (what == "hover") got = squareOrNone(input.hover());
        else if (what == "pressed") got = squareOrNone(input.pressed());
        else if (what == "dragging") got = squareOrNone(input.dragSource());
        else if (what == "at") return "at " + w[1] + " " + pieceText(state.pieceAt(*cellFromSquareText(w[1])));
        else qFatal("unknown check %s", qPrintable(line));
        // Only the checks with a single value get here; "at" has returned its own text, which
        // names the square too.
        return what + " " + got;
    }
};

}  // namespace

class BoardInputTest : public QObject {
    Q_OBJECT
private slots:
    // A row holds settings, script, expected actions and checks. The actions must match as a
    // whole, so an empty list means that nothing may be reported. An empty list of checks only
    // means that nothing more is looked at.
    void rules_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("checks");
        using L = QStringList;

        // Taps, Red to move.
        QTest::newRow("tap, tap a target: move, then the selection clears")
            << "" << L{"tap h2", "tap e2"} << L{"sel h2", "move h2e2", "sel none"} << L{"selected none", "at h2 C"};
        // The cannon on h2 jumps the piece on h7 to take h9. With something selected, a target is
        // looked for before anything else.
        QTest::newRow("tap an opponent piece that is a target: a capture, not a selection")
            << "" << L{"tap h2", "tap h9"} << L{"sel h2", "move h2h9", "sel none"} << L{};
        QTest::newRow("tap the selected piece again") << "" << L{"tap h2", "tap h2"} << L{"sel h2", "sel none"} << L{};
        // The 12 are 6 squares along the rank (a2, c2 to g2), 5 along the file (b1, b3 to b6) and
        // the capture on b9 over b7.
        QTest::newRow("tap another own piece") << "" << L{"tap h2", "tap b2"} << L{"sel h2", "sel b2"}
                                               << L{"selected b2", "targets 12"};
        QTest::newRow("tap an empty non-target") << "" << L{"tap h2", "tap a5"} << L{"sel h2", "sel none"} << L{};
        QTest::newRow("tap an opponent piece, nothing selected") << "" << L{"tap h7"} << L{} << L{"selected none"};
        QTest::newRow("tap an empty square, nothing selected") << "" << L{"tap e5"} << L{} << L{};
        QTest::newRow("press on a piece of the side to move shows it pressed")
            << "" << L{"press h2"} << L{} << L{"pressed h2", "selected none"};
        QTest::newRow("press on an opponent piece does not") << "" << L{"press h7"} << L{} << L{"pressed none"};
        // The player's side, not the side to move, decides what may be picked.
        QTest::newRow("player Black, Red to move: black pieces without targets")
            << "player=black" << L{"tap b9", "tap h9", "tap h2"} << L{"sel b9", "sel h9", "sel none"} << L{};
        // Picking is allowed out of turn, but there is no move to offer until Black is to move.
        QTest::newRow("player Black, Red to move: no targets")
            << "player=black" << L{"tap b9"} << L{"sel b9"} << L{"selected b9", "targets 0"};
        // The end is reported although no drag was started, so a listener must cope with "ended"
        // standing alone.
        QTest::newRow("player Black: a red drag is only a pan")
            << "touch player=black" << L{"drag h2 0 -1"} << L{"ended", "sel none"} << L{"at h2 C"};

        // Touch drags. The piece is aimed 0.7 cell above the finger, so a small pull down still aims a row up.
        QTest::newRow("drag onto a target")
            << "touch" << L{"drag e3 0 -0.3"}
            << L{"sel e3", "drag e3", "hover e3e4", "move e3e4 drag", "sel none", "ended", "sel none"}
            << L{"dragging none", "selected none", "hover none", "targets 0"};
        // 0.08 of a cell is 4 pixels, enough for a drag. The aim is then 0.08 - 0.7 = -0.62 cells,
        // which is nearest to the row above.
        QTest::newRow("4 pixels is a pan and aims at the row above")
            << "touch" << L{"press h2", "move 0 0.08", "release"}
            << L{"sel h2", "drag h2", "hover h2h3", "move h2h3 drag", "sel none", "ended", "sel none"} << L{};
        // 0.04 of a cell is 2 pixels; the small slip is ignored and the piece is merely selected.
        QTest::newRow("2 pixels is still a tap") << "touch" << L{"press h2", "move 0 0.04", "release"} << L{"sel h2"}
                                                 << L{"dragging none"};
        // The 0.7 down cancels the lift, so the aim is two files to the right on the same rank.
        // The offset reported is the pointer's own, without the lift.
        QTest::newRow("drag off target springs back from where it was let go")
            << "touch" << L{"drag e3 2 0.7"} << L{"sel e3", "drag e3", "spring e3 2,0.7", "ended", "sel none"} << L{};
        // The second "move 1 -0.3" adds nothing to the list: leaving a target is reported once,
        // not at every move outside it.
        QTest::newRow("leaving a target and coming back")
            << "touch" << L{"press e3", "move 0 -0.3", "move 1 -0.3", "move 1 -0.3", "move 0 -0.3", "release"}
            << L{"sel e3", "drag e3", "hover e3e4", "left", "hover e3e4", "move e3e4 drag", "sel none", "ended",
                 "sel none"}
            << L{};
        // Not released, so this shows the state in the middle of a drag. The piece no longer
        // counts as pressed once it is dragged.
        QTest::newRow("held drag: source, selection and hover")
            << "touch" << L{"press h2", "move -3 0.7"} << L{"sel h2", "drag h2", "hover h2e2"}
            << L{"dragging h2", "selected h2", "hover e2", "pressed none"};
        // The selection goes straight from b2 to h2, with no "sel none" between.
        QTest::newRow("a drag replaces the selection")
            << "touch" << L{"tap b2", "press h2", "move 1 2.7", "release"}
            << L{"sel b2", "sel h2", "drag h2", "spring h2 1,2.7", "ended", "sel none"} << L{};
        QTest::newRow("an opponent piece only pans") << "touch" << L{"drag h7 0 1"} << L{"ended", "sel none"}
                                                     << L{"at h7 c"};
        // Three cells below e5 is e2, where the pointer is let go. That counts as a tap there,
        // without the lift, so the selected cannon moves to e2 and the move is not marked as a
        // drag.
        QTest::newRow("a press off any piece never pans: the release is the tap")
            << "touch" << L{"tap h2", "drag e5 0 3"} << L{"sel h2", "move h2e2", "sel none"} << L{};

        // A board that only shows: taps do nothing, a pan only ends the drag and clears the selection.
        QTest::newRow("static: tap") << "static" << L{"tap h2"} << L{} << L{"selected none"};
        // The selection shows, but it has no targets, and the tap leaves it standing.
        QTest::newRow("static: a shown hint does not answer taps")
            << "static" << L{"hint h2", "tap e2"} << L{} << L{"selected h2", "targets 0"};
        // The list starts with the move, because a selection set from outside is not reported
        // back.
        QTest::newRow("play: a shown hint is a selection") << "" << L{"hint h2", "tap e2"}
                                                          << L{"move h2e2", "sel none"} << L{};
        QTest::newRow("static: pan") << "touch static" << L{"tap h2", "drag h2 0 -2"} << L{"ended", "sel none"}
                                     << L{"at h2 C"};

        // Edit mode: the input changes the board itself, before reporting it.
        QTest::newRow("edit: any piece, every other square a target")
            << "edit" << L{"tap a9"} << L{"sel a9"} << L{"selected a9", "targets 89"};
        // The order matters to a listener: the board has changed before the landing is reported,
        // and the selection is cleared last.
        QTest::newRow("edit: tap, tap moves the piece")
            << "edit" << L{"tap a0", "tap a5"} << L{"sel a0", "edited", "landed a5", "sel none"}
            << L{"at a0 -", "at a5 R", "selected none"};
        // The sides play no part in edit mode; any piece may stand on any square, and the one that
        // was there is gone.
        QTest::newRow("edit: tap, tap onto a piece replaces it")
            << "edit" << L{"tap a0", "tap a9"} << L{"sel a0", "edited", "landed a9", "sel none"} << L{"at a9 R"};
        QTest::newRow("edit: the selected piece again") << "edit" << L{"tap a0", "tap a0"} << L{"sel a0", "sel none"}
                                                        << L{"at a0 R"};
        QTest::newRow("edit: an empty square, nothing selected") << "edit" << L{"tap e5"} << L{} << L{};
        // The second tap removes the piece, so it is reported as an edit without a landing.
        QTest::newRow("edit: placing sets, the same piece again takes it back")
            << "edit placing=n" << L{"tap e5", "tap e5"} << L{"edited", "landed e5", "edited"} << L{"at e5 -"};
        // With a piece ready to place, a tap on an occupied square replaces what stands there and
        // does not select it.
        QTest::newRow("edit: placing over another piece")
            << "edit placing=n" << L{"tap a0"} << L{"edited", "landed a0"} << L{"at a0 n", "selected none"};
        QTest::newRow("edit: delete button") << "edit" << L{"tap a0", "tapDelete"} << L{"sel a0", "edited", "sel none"}
                                             << L{"at a0 -"};
        // From a5 to a0 are 5 cells, so 4.55 down ends 0.45 above a0, right on the button. As the
        // press was elsewhere, it counts as a tap on the selected piece, which only clears the
        // selection.
        QTest::newRow("edit: delete needs press and release on the button")
            << "touch edit" << L{"tap a0", "press a5", "move 0 4.55", "release"} << L{"sel a0", "sel none"}
            << L{"at a0 R"};
        // 4.3 up and 0.7 of lift make 5 cells, so the aim is a5.
        QTest::newRow("edit: drag onto a square")
            << "touch edit" << L{"press a0", "move 0 -4.3", "release"}
            << L{"sel a0", "drag a0", "hover a0a5", "edited", "landed a5", "ended", "sel none"}
            << L{"at a0 -", "at a5 R"};
        // 0.5 - 0.7 = -0.2 cells, still nearest to a0. The piece comes down where it stood, so no
        // edit is reported.
        QTest::newRow("edit: drag onto the same square changes nothing")
            << "touch edit" << L{"press a0", "move 0 0.5", "release"} << L{"sel a0", "drag a0", "ended", "sel none"}
            << L{"at a0 R"};
        // Dropped more than a cell beyond the outer lines (a touch drag's 0.7 lift counted) takes the piece off.
        QTest::newRow("edit: 1.1 cells left of column a") << "touch edit" << L{"press a0", "move -1.1 0.7", "release"}
                                                          << L{"sel a0", "drag a0", "edited", "ended", "sel none"}
                                                          << L{"at a0 -"};
        // Within a cell of the edge the aim is held to the nearest square, here the piece's own,
        // so it stays.
        QTest::newRow("edit: 0.9 cell left of column a") << "touch edit" << L{"press a0", "move -0.9 0.7", "release"}
                                                         << L{"sel a0", "drag a0", "ended", "sel none"}
                                                         << L{"at a0 R"};
        QTest::newRow("edit: 1.1 cells right of column i")
            << "touch edit" << L{"press i0", "move 1.1 0.7", "release"} << L{"sel i0", "drag i0", "edited", "ended", "sel none"}
            << L{"at i0 -"};
        QTest::newRow("edit: 0.9 cell right of column i") << "touch edit" << L{"press i0", "move 0.9 0.7", "release"}
                                                          << L{"sel i0", "drag i0", "ended", "sel none"}
                                                          << L{"at i0 R"};
        // 1.8 - 0.7 = 1.1 cells below the last line, just past the limit; the next row, 1.6 - 0.7
        // = 0.9, is just inside it.
        QTest::newRow("edit: 1.1 cells below rank 0") << "touch edit" << L{"press a0", "move 0 1.8", "release"}
                                                      << L{"sel a0", "drag a0", "edited", "ended", "sel none"}
                                                      << L{"at a0 -"};
        QTest::newRow("edit: 0.9 cell below rank 0") << "touch edit" << L{"press a0", "move 0 1.6", "release"}
                                                     << L{"sel a0", "drag a0", "ended", "sel none"} << L{"at a0 R"};
        // Here the lift adds to the pull, 0.4 + 0.7 = 1.1, so a short movement upwards is enough
        // to take a piece off the top rank.
        QTest::newRow("edit: 1.1 cells above rank 9 (0.4 pulled)")
            << "touch edit" << L{"press a9", "move 0 -0.4", "release"} << L{"sel a9", "drag a9", "edited", "ended", "sel none"}
            << L{"at a9 -"};
        QTest::newRow("edit: 0.9 cell above rank 9 (0.2 pulled)")
            << "touch edit" << L{"press a9", "move 0 -0.2", "release"} << L{"sel a9", "drag a9", "ended", "sel none"}
            << L{"at a9 r"};
        // Turned round, i0 is the top left corner. The limit belongs to the edge on the screen,
        // not to a rank.
        QTest::newRow("edit: the same edge on a flipped board is rank 0")
            << "touch edit flipped" << L{"press i0", "move 0 -0.4", "release"}
            << L{"sel i0", "drag i0", "edited", "ended", "sel none"} << L{"at i0 -"};
        // A drop reports neither a selection nor a drag, since the piece never stood on the board.
        QTest::newRow("edit: palette drop") << "edit" << L{"drop e5 C"} << L{"edited", "landed e5"} << L{"at e5 C"};
        QTest::newRow("edit: palette drop on a flipped board")
            << "edit flipped" << L{"drop e5 c"} << L{"edited", "landed e5"} << L{"at e5 c"};
        // Outside edit mode the drop is ignored without a report.
        QTest::newRow("play: palette drop refused") << "" << L{"drop e5 C"} << L{} << L{"at e5 -"};
    }
    void rules() {
        QFETCH(QString, settings);
        QFETCH(QStringList, script);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, checks);
        Fixture f(settings);
        f.run(script);
        QCOMPARE(f.actions, actions);
        // The expected line is also the question, so each check is compared with itself.
        for (const QString& c : checks) QCOMPARE(f.check(c), c);
    }

    // Which square a held touch drag aims at: the piece is aimed 0.7 cell above the finger.
    void dragAim_data() {
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<QPointF>("cells");
        QTest::addColumn<QString>("hover");
        // 0.19 - 0.7 = -0.51 cells, just over half, so the aim is one row up. At 0.21 down it is
        // -0.49 and stays in its own row.
        QTest::newRow("0.19 down: the row above") << false << QPointF(0, 0.19) << "e4";
        QTest::newRow("0.2 up: the row above") << false << QPointF(0, -0.2) << "e4";
        QTest::newRow("0.21 down: its own row") << false << QPointF(0, 0.21) << "e3";
        QTest::newRow("1.1 down: its own row") << false << QPointF(0, 1.1) << "e3";
        QTest::newRow("1.21 down: the row below") << false << QPointF(0, 1.21) << "e2";
        QTest::newRow("0.49 right: its own file") << false << QPointF(0.49, 0.7) << "e3";
        QTest::newRow("0.51 right: the next file") << false << QPointF(0.51, 0.7) << "f3";
        // Far outside, the aim keeps to the nearest edge of the board and is not lost.
        QTest::newRow("far off the top clamps") << false << QPointF(0, -20) << "e9";
        QTest::newRow("far off the left clamps") << false << QPointF(-20, 0.7) << "a3";
        QTest::newRow("flipped: 0.2 up is a rank lower") << true << QPointF(0, -0.2) << "e2";
        QTest::newRow("flipped: 1.21 down is a rank higher") << true << QPointF(0, 1.21) << "e4";
        QTest::newRow("flipped: right is towards file a") << true << QPointF(0.51, 0.7) << "d3";
        QTest::newRow("flipped: far off the top clamps at rank 0") << true << QPointF(0, -20) << "e0";
    }
    // One long move is enough to start the drag, and it is not released. hover() gives the aimed
    // square even where the piece may not go, such as f3 for this soldier; the hover report in the
    // rules comes for targets only.
    void dragAim() {
        QFETCH(bool, flipped);
        QFETCH(QPointF, cells);
        QFETCH(QString, hover);
        Fixture f(flipped ? "touch flipped" : "touch");
        f.press(f.at("e3"));
        f.moveTo(f.at("e3") + cells * kCell);
        QCOMPARE(f.check("dragging"), QStringLiteral("dragging e3"));
        QCOMPARE(f.check("hover"), "hover " + hover);
        QVERIFY(f.input.dragLifted());
    }

    // A mouse drag aims at the intersection nearest the pointer, wherever on the piece it was pressed,
    // and carries the piece's centre under the pointer.
    void mouseDragAim_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QPointF>("grab");   // cells from the piece's point
        QTest::addColumn<QPointF>("cells");  // pointer, cells from e3's point
        QTest::addColumn<QString>("hover");
        QTest::newRow("0.2 up: its own row") << "" << QPointF(0, 0) << QPointF(0, -0.2) << "e3";
        // No lift applies to a mouse, so 0.6 up is simply past the halfway line, while 0.2 up is
        // not.
        QTest::newRow("0.6 up: the row above") << "" << QPointF(0, 0) << QPointF(0, -0.6) << "e4";
        QTest::newRow("0.4 down: its own row") << "" << QPointF(0, 0) << QPointF(0, 0.4) << "e3";
        QTest::newRow("0.6 down: the row below") << "" << QPointF(0, 0) << QPointF(0, 0.6) << "e2";
        QTest::newRow("grabbed low, pointer on the row above") << "" << QPointF(0.3, 0.4) << QPointF(0.1, -1.1)
                                                               << "e4";
        QTest::newRow("0.51 right: the next file") << "" << QPointF(-0.3, 0) << QPointF(0.51, 0) << "f3";
        QTest::newRow("far off the top clamps") << "" << QPointF(0, 0) << QPointF(0, -20) << "e9";
        QTest::newRow("flipped: 0.6 up is a rank lower") << "flipped" << QPointF(0, 0) << QPointF(0, -0.6) << "e2";
        QTest::newRow("flipped: 0.6 right is towards file a") << "flipped" << QPointF(0, 0.3) << QPointF(0.6, 0)
                                                             << "d3";
    }
    // The press may fall beside the piece's point, but within half a cell, so that it still picks
    // up e3.
    void mouseDragAim() {
        QFETCH(QString, settings);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, cells);
        QFETCH(QString, hover);
        Fixture f(settings);
        f.press(f.at("e3") + grab * kCell);
        f.moveTo(f.at("e3") + cells * kCell);
        QCOMPARE(f.check("dragging"), QStringLiteral("dragging e3"));
        QCOMPARE(f.check("hover"), "hover " + hover);
        QVERIFY(!f.input.dragLifted());
        // Counted from the piece's point and not from the press. Grabbed at (0.3, 0.4) and moved
        // to (0.1, -1.1), the offset is (5, -55) pixels, where the pointer itself travelled (-10,
        // -75).
        QCOMPARE(f.input.dragOffset(), cells * kCell);
    }

    // Listeners may change the board and the settings while a gesture reports: the page applies
    // a requested move and rebuilds the view, which hands the settings in again.
    void listenerAppliesTheMoveMidGesture() {
        BoardState state;
        QStringList seen;
        // The callback needs the input it is handed to, so it goes through this pointer, which
        // must be set before the first press.
        BoardInput* self = nullptr;
        BoardInput input([&](const BoardAction& a) {
            if (a.kind == BoardAction::Kind::moveRequested) {
                // The selection is still there while the move is being reported; it is cleared
                // only after the listener has returned.
                seen << "selected during move " + squareOrNone(self->selected());
                QVERIFY(state.tryMoveWithRules(*a.square, a.to));
                // Handing the settings in from inside a report must neither upset the gesture nor
                // make it ask for the move again.
                self->setSettings(self->settings());
            }
        });
        self = &input;
        input.setSettings({&state, false, false, true, std::nullopt, std::nullopt});
        // Two full taps: the first selects h2, the second asks for the move to e2.
        input.press(kGrid.pointOf(*cellFromSquareText("h2"), false), kGrid);
        input.release(kGrid.pointOf(*cellFromSquareText("h2"), false), kGrid);
        input.press(kGrid.pointOf(*cellFromSquareText("e2"), false), kGrid);
        input.release(kGrid.pointOf(*cellFromSquareText("e2"), false), kGrid);
        // A single entry shows that the move was asked for just once.
        QCOMPARE(seen, QStringList{"selected during move h2"});
        QVERIFY(!input.selected());
        QCOMPARE(pieceText(state.pieceAt(*cellFromSquareText("e2"))), QStringLiteral("C"));
        // The listener's move went through the rules, so the turn has passed to Black.
        QVERIFY(!state.isRedToMove());
    }
};

QTEST_GUILESS_MAIN(BoardInputTest)
#include "test_board_input.moc"
