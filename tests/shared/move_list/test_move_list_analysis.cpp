// The move list's analysis controls: the line switcher of a move, the
// position preview and its placement, autoplay and its speed controls.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "rules/board_state.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/move_list/move_list_analysis.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/move_list/move_position_preview.h"
#include "shared/move_list/move_quality.h"
#include "shared/move_list/variation_panel.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "screen_check.h"

#include <QApplication>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

// Drives the move list in a test window and checks both its plain rules and its live widgets. The
// rule tests feed small inputs to free functions and compare the results. The widget tests build a
// World, which holds the providers and the window, then attach a Host, which owns the panel's
// parameters and records the moves the panel asks for. The panel asks through a callback, and the
// Host answers by handing the parameters back with a new index. The metatype declarations let
// QtTest carry these types in data table columns.
Q_DECLARE_METATYPE(std::optional<PieceType>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MoveHistoryEntry)

namespace {

// Red stands at the bottom and moves first, which is why even plies are Red's throughout these
// tests.
const QString kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Ten plies, indexed 0 to 9. The same ten open the list in game(), so index 4 is c3c4 only in the
// side line v1, while the main line plays i0h0 there.
const QStringList kMainLine{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2", "h7h3", "c3c4", "a9b9"};

// The moves after `before` from the start, each with the rules' notation.
QList<GameMove> realMoves(const QStringList& before, const QStringList& moves) {
    // One board is used for both loops: the first brings it to the fork, the second goes on from
    // there. The notation depends on the position, so the earlier moves must be played first.
    BoardState s;
    for (const QString& m : before) applyUciMove(s, m);
    QList<GameMove> out;
    for (const QString& m : moves) {
        // The notation is read just after the move is applied, because lastMove() changes with the
        // next one. A move that is refused leaves an empty notation rather than stopping the
        // helper.
        const QString san = applyUciMove(s, m) && s.lastMove() ? s.lastMove()->notation : QString();
        out << GameMove{m, san};
    }
    return out;
}

// main: 10 moves; v1 and v2 leave it at 4; v3 leaves v1 at 6; v4 (no moves)
// at 7; v5 hangs from a line that does not exist. Every move is a real one.
BranchMap tree() {
    const QStringList v1{"c3c4", "c6c5", "b2c2"};
    // The last number is the ply, counted from the start of the game, where a line leaves its
    // parent. A line's own move k is thus played at that number plus k: v1 leaves at 4, so its
    // third move, b2c2, stands at index 6, the same index as v3's first move.
    return {{"main", "Main", realMoves({}, kMainLine), std::nullopt, 0},
            {"v1", "Line 1", realMoves(kMainLine.mid(0, 4), v1), QString("main"), 4},
            {"v2", "Line 2", realMoves(kMainLine.mid(0, 4), {"g3g4", "g6g5"}), QString("main"), 4},
            {"v3", "Line 3", realMoves(kMainLine.mid(0, 4) + v1.mid(0, 2), {"a0a1", "a9a8"}), QString("v1"), 6},
            {"v4", "Empty", {}, QString("main"), 7},
            {"v5", "Orphan", realMoves({}, {"e3e4"}), QString("ghost"), 8}};
}

// The notation of move k of a line of the tree.
QString san(const QString& id, int k) { return findBranch(tree(), id)->moves[k].san; }

// Builds one list entry by hand. The piece defaults to a cannon, so a test that wants an entry
// without a piece has to reset it afterwards.
MoveHistoryEntry entry(int ply, const QString& notation, const QString& uci = {}, const QString& fen = {},
                       PieceType piece = PieceType::cannon) {
    MoveHistoryEntry e;
    e.notation = notation;
    e.moveNumber = moveNumberForPly(ply);
    // Ply 0 is Red's, ply 1 Black's; the side below follows from this flag so the two cannot
    // disagree.
    e.isRed = ply % 2 == 0;
    e.piece = piece;
    e.side = e.isRed ? Side::red : Side::black;
    // An empty argument leaves the optional unset, which is different from holding an empty
    // string: the preview tests rely on entries that have no move text or no FEN at all.
    if (!uci.isEmpty()) e.uci = uci;
    if (!fen.isEmpty()) e.fen = fen;
    return e;
}

// A short real game with FENs after each move.
QList<MoveHistoryEntry> game(int plies = 10) {
    BoardState s;
    // The position is loaded from the full FEN, so the FEN saved with each entry comes from a
    // known start.
    s.loadFromFen(kStart, true);
    const char* uci[] = {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2", "h7h3", "c3c4", "a9b9",
                         "a0a1", "g6g5"};
    QList<MoveHistoryEntry> out;
    for (int i = 0; i < plies; ++i) {
        // The index wraps after twelve moves. Up to 12 plies form one continuous game; a larger
        // count would start again with h2e2 on a board where that move has already been played.
        const QString u = QString::fromLatin1(uci[i % 12]);
        applyUciMove(s, u);
        // The entry is made after the move is applied, so its FEN shows the position the move
        // leads to, not the one it was played from. Without a last move the raw move text stands
        // in for the notation.
        out << entry(i, s.lastMove() ? s.lastMove()->notation : u, u, s.fen(),
                     s.lastMove() ? s.lastMove()->pieceType : PieceType::cannon);
    }
    return out;
}

// Everything a widget needs around it: providers, language, theme, fonts and a window. The theme
// goes to the application and the container becomes the default one, so a World changes state
// outside itself and the newest World is the one in force.
struct World {
    // Short timings keep the tests quick. The list's factor of 0.01 turns an autoplay interval of
    // 2 s into 20 ms, and 0.5 s into 5 ms.
    ProviderContainer c{{popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
                         moveListTimingProvider.overrideWithValue(MoveListTiming{0.01})}};
    // Declared after the container, so it is destroyed before it: the window's child widgets go
    // while the providers still exist.
    QWidget window;
    // The default size is wide and low, and the default language is Vietnamese, which the tooltip
    // check in the switcher test depends on.
    World(QSize size = QSize(900, 420), const QString& language = "vi", Brightness b = Brightness::dark,
          AppVisualStyle style = AppVisualStyle::royal) {
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        c.read(themeControllerProvider)->setBrightness(b);
        c.set(visualStyleProvider, style);
        c.set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 800)));
        AppFonts::load();
        // The colours are read only after brightness and style have been set, so the application
        // gets the theme asked for in the arguments.
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        // Set before a test builds its widgets, so that they are created with this container in
        // place.
        setDefaultContainer(&c);
        attachContainer(&window, c);
        window.setAutoFillBackground(true);
        window.resize(size);
    }
    // The default container is cleared before the members are destroyed, so the global pointer
    // does not outlive the object it points to.
    ~World() { setDefaultContainer(nullptr); }
    void show() {
        window.show();
        QTest::qWait(30);
    }
};

// A host that moves its own index when the panel asks.
struct Host {
    MoveHistoryPanel* panel = nullptr;
    // Every index the panel asked for, in order and with repeats. Tests compare the whole list, so
    // a request too many fails as surely as a missing one.
    QList<int> asked;
    // When false the request is recorded but the index is not handed back, as with a host that
    // ignores the panel. It is read at each request, so a test may change it after attach().
    bool follow = true;
    MoveHistoryPanel::Params params;
    // Takes the parameters by value, so the caller's own copy stays unchanged and can serve a
    // second Host. Any onMoveSelected it holds is replaced. It installs the window's layout, so
    // call it once for each window.
    void attach(World& w, MoveHistoryPanel::Params p) {
        params = std::move(p);
        // The callback keeps the address of this Host, so a Host must stay where it is once
        // attached.
        params.onMoveSelected = [this](int i) {
            asked << i;
            if (!follow) return;
            // The new index reaches the panel only through setParams(), and that call happens
            // inside the panel's own request. Autoplay needs this answer to get on to the next
            // move.
            params.currentIndex = i;
            panel->setParams(params);
        };
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(10, 10, 10, 10);
        // The window is the parent and deletes the panel. The Host holds only a plain pointer to
        // it.
        panel = new MoveHistoryPanel(params, &w.window);
        layout->addWidget(panel);
    }
};

}  // namespace

// Each slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once for each row. The widget tests build their own World, so no panel or index is carried
// from one to the next.
class MoveListAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    void variationChoices_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("currentChoice");
        QTest::addColumn<QStringList>("moves");
        // At index 4 three lines have a move: the main line's fifth, and the first of v1 and of
        // v2. Their notations are expected in the order the choices are listed.
        const QStringList fork{san("main", 4), san("v1", 0), san("v2", 0)};
        QTest::newRow("main at the fork") << "main" << 4 << QStringList{"main", "v1", "v2"} << "main" << fork;
        QTest::newRow("main before the fork") << "main" << 3 << QStringList{"main"} << "main"
                                              << QStringList{san("main", 3)};
        QTest::newRow("side line at its fork lists the parent first")
            << "v1" << 4 << QStringList{"main", "v1", "v2"} << "v1" << fork;
        // Index 5 is v1's second move, since 5 - 4 = 1. No line leaves v1 at that index, so it is
        // the only choice.
        QTest::newRow("side line inside") << "v1" << 5 << QStringList{"v1"} << "v1" << QStringList{san("v1", 1)};
        QTest::newRow("side line forks again") << "v1" << 6 << QStringList{"v1", "v3"} << "v1"
                                               << QStringList{san("v1", 2), san("v3", 0)};
        // v3 starts at 6, so index 4 lies before it and the lookup climbs to v1, which starts at
        // exactly 4. The current choice is therefore v1, although the line being read is v3.
        QTest::newRow("third level climbs to its parent") << "v3" << 4 << QStringList{"main", "v1", "v2"} << "v1"
                                                          << fork;
        // Index 2 lies before both v3 and v1, so the lookup climbs twice and ends on the main
        // line.
        QTest::newRow("third level climbs to the main line") << "v3" << 2 << QStringList{"main"} << "main"
                                                             << QStringList{san("main", 2)};
        // v4 leaves the main line at 7 but has no move to show there, so it must not turn index 7
        // into a fork.
        QTest::newRow("a line without moves is not offered") << "main" << 7 << QStringList{"main"} << "main"
                                                             << QStringList{san("main", 7)};
        QTest::newRow("unknown current line") << "nope" << 4 << QStringList{} << "" << QStringList{};
        // Index 2 lies before v5's start at 8, so its parent is needed; no line has the id
        // "ghost", and the result is an empty list.
        QTest::newRow("missing parent") << "v5" << 2 << QStringList{} << "" << QStringList{};
        // The main line has moves 0 to 9, so index 12 has nothing to choose from.
        QTest::newRow("past the line's end") << "main" << 12 << QStringList{} << "" << QStringList{};
    }
    void variationChoices() {
        QFETCH(QString, current);
        QFETCH(int, index);
        QFETCH(QStringList, ids);
        QFETCH(QString, currentChoice);
        QFETCH(QStringList, moves);
        const QList<VariationChoice> choices = variationChoicesAt(tree(), current, index);
        QStringList gotIds, gotMoves, currents;
        for (const VariationChoice& c : choices) {
            gotIds << c.id;
            gotMoves << c.moveText;
            // Collecting all the current ones, instead of stopping at the first, also catches a
            // list that marks two choices or none.
            if (c.isCurrent) currents << c.id;
            QCOMPARE(c.moveIndex, index);
            QCOMPARE(c.isMainLine, c.id == "main");
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotMoves, moves);
        // An empty expected id means that no choice may be current, which is the case for the rows
        // with an empty list.
        QCOMPARE(currents, currentChoice.isEmpty() ? QStringList{} : QStringList{currentChoice});
    }

    void chipText() {
        QList<VariationChoice> two{{"a", "A", "x", false, true, 0}, {"b", "B", "y", false, false, 0}};
        QCOMPARE(variationChipText(two), QString("1/2"));
        // With the choice at index 1 current the chip reads "2/2": the first number counts from
        // one, the second is the number of choices.
        two[1].isCurrent = true;
        QCOMPARE(variationChipText(two), QString("2/2"));
    }

    void moveLabels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<PieceType>>("piece");
        QTest::addColumn<std::optional<QString>>("icon");
        const std::optional<PieceType> none;
        const std::optional<QString> noIcon;
        QTest::newRow("piece letter, Red") << "C2=5" << 0 << "2=5" << std::optional(PieceType::cannon)
                                           << std::optional<QString>("images/yuji/C.svg");
        // The side comes from the index and not from the character: index 1 is Black, so the icon
        // is cb.svg, where the red cannon above gets C.svg. The character is dropped from the text
        // because the icon takes its place.
        QTest::newRow("piece character, Black") << QString::fromUtf8("炮二平五") << 1 << QString::fromUtf8("二平五")
                                                << std::optional(PieceType::cannon)
                                                << std::optional<QString>("images/yuji/cb.svg");
        QTest::newRow("B is the elephant") << "B3+5" << 2 << "3+5" << std::optional(PieceType::elephant)
                                           << std::optional<QString>("images/yuji/E.svg");
        // The dash in front of the plus is dropped, so "C2-+5" reads "2+5" once the piece letter
        // has gone too.
        QTest::newRow("dashes folded") << "C2-+5" << 0 << "2+5" << std::optional(PieceType::cannon)
                                       << std::optional<QString>("images/yuji/C.svg");
        QTest::newRow("coordinate with dash") << "h2-e2" << 0 << QString::fromUtf8("h2→e2") << none << noIcon;
        QTest::newRow("coordinate") << "h2e2" << 1 << QString::fromUtf8("h2→e2") << none << noIcon;
        // The leading c could be taken for a cannon. Coordinates have to be told apart before the
        // piece letter is cut off, or this would read "3c4" with a cannon icon.
        QTest::newRow("coordinate starting with a piece letter") << "c3c4" << 0 << QString::fromUtf8("c3→c4")
                                                                 << none << noIcon;
        QTest::newRow("coordinate with arrow") << QString::fromUtf8("e3→e4") << 0 << QString::fromUtf8("e3→e4")
                                               << none << noIcon;
        QTest::newRow("other text") << "xyz" << 0 << "xyz" << none << noIcon;
        QTest::newRow("empty") << "" << 0 << "" << none << noIcon;
    }
    void moveLabels() {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, shown);
        QFETCH(std::optional<PieceType>, piece);
        QFETCH(std::optional<QString>, icon);
        const VariationMoveLabel label = variationMoveLabel(text, index);
        QCOMPARE(label.text, shown);
        QCOMPARE(label.piece, piece);
        QCOMPARE(label.iconAsset, icon);
        QCOMPARE(label.side, index % 2 == 0 ? Side::red : Side::black);
    }

    void previewPlacement_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("tap");
        QTest::addColumn<QPoint>("area");
        // In a window wider than tall the area goes beside the finger, 20 away and centred on its
        // height. The area is 300 by 420, so here x = 900 - 300 - 20 = 580 and y = 300 - 210 = 90.
        QTest::newRow("landscape, right edge: left of the finger") << QSize(1000, 700) << QPoint(900, 300)
                                                                   << QPoint(580, 90);
        QTest::newRow("landscape, left edge: right of the finger") << QSize(1000, 700) << QPoint(100, 300)
                                                                   << QPoint(120, 90);
        // Centring would give y = 20 - 210 = -190, so the top margin of 16 holds instead.
        QTest::newRow("landscape, top") << QSize(1000, 700) << QPoint(900, 20) << QPoint(580, 16);
        // Centring would give y = 690 - 210 = 480; the lowest place that keeps a margin of 16 is
        // 700 - 420 - 16 = 264.
        QTest::newRow("landscape, bottom") << QSize(1000, 700) << QPoint(500, 690) << QPoint(180, 264);
        // Neither side has room: left would begin at -20, and right would end at 620 in a window
        // 500 wide. The area is held at 500 - 300 - 16 = 184 and so lies partly under the finger.
        QTest::newRow("landscape, narrow") << QSize(500, 480) << QPoint(300, 240) << QPoint(184, 30);
        QTest::newRow("portrait, top: 30 below the finger") << QSize(400, 800) << QPoint(200, 50) << QPoint(50, 80);
        // Below the finger the area would end at 730 + 420 = 1150, past 800, so it goes 20 above:
        // 700 - 420 - 20 = 260.
        QTest::newRow("portrait, low: above the finger") << QSize(400, 800) << QPoint(200, 700) << QPoint(50, 260);
        // The area and its margins do not fit into 430. The bottom limit wins over the top one:
        // 430 - 420 - 16 = -6, so the area starts a little above the window.
        QTest::newRow("portrait, short window") << QSize(400, 430) << QPoint(200, 20) << QPoint(50, -6);
        // Below would end at 750 and above would start at -140, so the bottom limit decides: 600 -
        // 420 - 16 = 164.
        QTest::newRow("portrait, below overflows") << QSize(400, 600) << QPoint(200, 300) << QPoint(50, 164);
    }
    void previewPlacement() {
        QFETCH(QSize, window);
        QFETCH(QPoint, tap);
        QFETCH(QPoint, area);
        QCOMPARE(previewAreaTopLeft(window, tap), area);
    }

    void previewTexts() {
        // A FEN with only the piece placement gets the missing fields added; one that already has
        // them, as in the next check, comes back as it was.
        QCOMPARE(previewFenText("9/9/9/9/9/9/9/9/9/4K4"), QString("9/9/9/9/9/9/9/9/9/4K4 w - - 0 1"));
        QCOMPARE(previewFenText(kStart), kStart);
        const QList<MoveHistoryEntry> moves = game(10);
        // The counter counts full moves, not plies: ten plies make five, and plies 8 and 9 both
        // belong to the fifth. An index past the end gives an empty text.
        QCOMPARE(previewCounterText(moves, 0), QString("1/5"));
        QCOMPARE(previewCounterText(moves, 9), QString("5/5"));
        QCOMPARE(previewCounterText(moves, 10), QString());
        // No target means there is nowhere to go, which is also the answer for "first" on the
        // first move and "last" on the last one.
        QCOMPARE(previewNavigationTarget(MoveNavigation::first, 0, 10), std::nullopt);
        QCOMPARE(previewNavigationTarget(MoveNavigation::previous, 3, 10), std::optional(2));
        QCOMPARE(previewNavigationTarget(MoveNavigation::last, 9, 10), std::nullopt);
    }

    // The preview's title names the move as the list's row does: the piece's
    // character where the row draws its glyph, then the row's notation.
    void previewTitleFollowsTheList_data() {
        QTest::addColumn<MoveHistoryEntry>("move");
        QTest::addColumn<QString>("title");
        // Ply 4 belongs to move 3, as two plies make one move, hence "#3" in the title. The letter
        // N gives way to the piece's character.
        MoveHistoryEntry horse = entry(4, "N2+3", "b0c2", {}, PieceType::horse);
        QTest::newRow("red horse") << horse << QString("#3: 馬 2+3");
        MoveHistoryEntry cannon = entry(1, "C8=5", "h7e7", {}, PieceType::cannon);
        QTest::newRow("black cannon") << cannon << QString("#1: 砲 8=5");
        // The question mark stays behind the character to show that the piece was face down when
        // it moved, even though its type is now known.
        MoveHistoryEntry faceDown = entry(2, "u?7+1", "c3c4", {}, PieceType::soldier);
        faceDown.wasHidden = true;
        QTest::newRow("face down, revealed") << faceDown << QString("#2: 兵? 7+1");
        MoveHistoryEntry unknown = entry(3, "u?1+1", "a9a8", {}, PieceType::unknown);
        unknown.wasHidden = true;
        QTest::newRow("face down, unknown") << unknown << QString("#2: ? 1+1");
        MoveHistoryEntry bare = entry(0, "h2e2", "h2e2");
        // Without a piece and a side there is no character to draw, so the title keeps the move
        // text as it is.
        bare.piece.reset();
        bare.side.reset();
        QTest::newRow("no piece") << bare << QString("#1: h2e2");
    }
    void previewTitleFollowsTheList() {
        QFETCH(MoveHistoryEntry, move);
        QFETCH(QString, title);
        QCOMPARE(previewHeaderText({move}, 0), title);
        QCOMPARE(previewHeaderText({move}, 1), QString());
    }

    void autoplayRules() {
        QCOMPARE(autoplayStart(std::nullopt, 0).starts, false);
        QCOMPARE(autoplayStart(4, 5).jumpTo, std::optional(0));  // at the last move: back to the first
        QCOMPARE(autoplayStart(std::nullopt, 5).jumpTo, std::nullopt);
        QCOMPARE(autoplayStart(2, 5).starts, true);
        // An index of -1 stands for no current move, so the first step lands on 0. From the last
        // move, 4 of 5, there is no next step, and that ends the run.
        QCOMPARE(autoplayStep(-1, 5), std::optional(0));
        QCOMPARE(autoplayStep(3, 5), std::optional(4));
        QCOMPARE(autoplayStep(4, 5), std::nullopt);
        QCOMPARE(autoplayPeriodMs(0.5), 500);
        QCOMPARE(autoplayPeriodMs(2.0), 2000);
        QCOMPARE(autoplayIntervalText(0.5), QString("0.5s"));
        QCOMPARE(autoplayIntervalText(5), QString("5.0s"));
        // The slider works in whole steps and the panel in seconds; each step from 0 to 9 must
        // survive the way there and back, or the slider would jump after being set.
        for (int step = 0; step <= 9; ++step) QCOMPARE(autoplayStepForSeconds(autoplaySecondsForStep(step)), step);
    }

    void everyIconHasAGlyph() {
        for (uint code : {MaterialIcon::playArrowRounded, MaterialIcon::pauseRounded, MaterialIcon::speedRounded,
                          MaterialIcon::callSplitRounded, MaterialIcon::accountTreeRounded,
                          MaterialIcon::arrowDropDownRounded, MaterialIcon::editRounded,
                          MaterialIcon::deleteOutlineRounded, MaterialIcon::checkRounded, MaterialIcon::expandMoreRounded,
                          MaterialIcon::chevronRightRounded, MaterialIcon::starBorderRounded,
                          MaterialIcon::analyticsRounded, MaterialIcon::tuneRounded, MaterialIcon::firstPage,
                          MaterialIcon::chevronLeft, MaterialIcon::chevronRight, MaterialIcon::lastPage,
                          MaterialIcon::closeRounded, MaterialIcon::personRounded})
            QVERIFY2(hasIconGlyph(code), qPrintable(QString::number(code, 16)));
    }

    void switcherChipAndMenu() {
        World w;
        int selects = 0;
        QString selected, renamed, renamedName;
        // Starts as true, so the check further down fails unless a callback has really run and
        // found the menu already closed.
        bool menuOpenAtCallback = true;
        // Declared ahead of the constructor call because the callbacks passed to it refer to the
        // panel by name.
        VariationPanel* panel = nullptr;
        // The choices are main, v1 and v2 with v1 current, which gives the chip "2/3".
        const QList<VariationChoice> choices = variationChoicesAt(tree(), "v1", 4);
        panel = new VariationPanel(
            choices,
            [&](const QString& id) {
                ++selects;
                selected = id;
                menuOpenAtCallback = panel->menu() != nullptr;
            },
            [&](const QString& id, const QString& name) {
                renamed = id;
                renamedName = name;
                menuOpenAtCallback = panel->menu() != nullptr;
            },
            &w.window);
        panel->move(40, 40);
        w.show();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->chipText(), QString("2/3"));
        QCOMPARE(panel->toolTip(), QString("Xem biến thể"));
        QTest::mouseClick(panel, Qt::LeftButton);
        QVERIFY(panel->menu());
        // Below the chip; the main line has no pencil, the others have one each.
        QVERIFY(panel->menu()->geometry().top() >= panel->geometry().bottom());
        QCOMPARE(panel->menu()->findChildren<QToolButton*>("variationRename").size(), 2);
        panel->chooseEntry(2);
        QCOMPARE(selects, 1);
        QCOMPARE(selected, QString("v2"));
        QVERIFY(!menuOpenAtCallback);
        panel->openMenu();
        // The main line has no pencil, so the first one found belongs to v1, the second entry of
        // the menu.
        QToolButton* pencil = panel->menu()->findChildren<QToolButton*>("variationRename").first();
        QTest::mouseClick(pencil, Qt::LeftButton);
        QCOMPARE(renamed, QString("v1"));
        QCOMPARE(renamedName, QString("Line 1"));
        QVERIFY(!menuOpenAtCallback);
        // The pencil sits inside an entry; a click on it must rename without also selecting that
        // line.
        QCOMPARE(selects, 1);
        panel->renameEntry(0);  // the main line cannot be renamed
        QCOMPARE(renamed, QString("v1"));

        // With one choice there is nothing to switch, so the chip hides and asks the layout for no
        // space. It lives on the stack with the window as parent, and goes before the window does,
        // so it is not deleted twice.
        VariationPanel single({choices.first()}, nullptr, nullptr, &w.window);
        QVERIFY(single.isHidden());
        QCOMPARE(single.sizeHint(), QSize(0, 0));
    }

    void panelShowsSwitchersWhereLinesPart() {
        World w;
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(10);
        p.currentIndex = 4;
        p.vertical = true;
        p.variations = tree();
        p.currentVariationId = QString("main");
        QStringList selected;
        // The test only notes the id and keeps the parameters as they are, so main stays current
        // and the same chip can be opened again below.
        p.onVariationSelect = [&](const QString& id) { selected << id; };
        host.attach(w, p);
        w.show();
        // Main has a single choice at 3 and at 5, so only index 4 carries a chip.
        QVERIFY(!host.panel->variationPanelAt(3));
        QVERIFY(!host.panel->variationPanelAt(5));
        VariationPanel* chip = host.panel->variationPanelAt(4);
        QVERIFY(chip);
        QCOMPARE(chip->choices().size(), 3);
        chip->openMenu();
        chip->chooseEntry(1);
        QCOMPARE(selected, QStringList{"v1"});
        // No rename action: no pencils.
        chip->openMenu();
        QCOMPARE(chip->menu()->findChildren<QToolButton*>("variationRename").size(), 0);
        chip->closeMenu();
        // Without variations nothing shows.
        host.params.variations.reset();
        host.panel->setParams(host.params);
        QVERIFY(host.panel->variationChoices(4).isEmpty());
    }

    void previewCard() {
        World w;
        const QList<MoveHistoryEntry> moves = game(6);
        int closes = 0;
        MovePositionPreview card(moves, 0, [&] { ++closes; }, &w.window);
        // The marks come from the move text h2e2: where the piece came from and where it went.
        QCOMPARE(card.boardState().highlightFrom(), std::optional(parseAlgebraicSquare("h2")));
        QCOMPARE(card.boardState().highlightTo(), std::optional(parseAlgebraicSquare("e2")));
        QCOMPARE(card.boardState().fen(), *moves[0].fen);
        QVERIFY(!card.canNavigate(MoveNavigation::first));
        QVERIFY(!card.canNavigate(MoveNavigation::previous));
        QVERIFY(card.canNavigate(MoveNavigation::next));
        // Six plies are three full moves, so the first ply reads "1/3".
        QCOMPARE(card.counterText(), QString("1/3"));
        card.navigate(MoveNavigation::last);
        QCOMPARE(card.shownIndex(), 5);
        QVERIFY(!card.canNavigate(MoveNavigation::next));
        card.close();
        QCOMPARE(closes, 1);

        // A placement-only FEN is completed; no move text, no marks.
        QList<MoveHistoryEntry> bare{entry(0, "C2=5")};
        bare[0].fen = QString("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR");
        MovePositionPreview plain(bare, 0, nullptr, &w.window);
        QVERIFY(plain.boardState().fen().startsWith(*bare[0].fen + " w"));
        QVERIFY(!plain.boardState().highlightFrom());
        // No FEN keeps the previous position; a move text that names no squares leaves the marks.
        bare[0].uci = QString("h2e2");
        // This entry has no FEN and a move text that names no squares. Stepping to it must leave
        // the board and the marks of the entry before it, here the cannon's arrival on e2.
        bare << entry(1, "x", "zzzz");
        MovePositionPreview bad(bare, 0, nullptr, &w.window);
        bad.navigate(MoveNavigation::next);
        QVERIFY(bad.boardState().fen().startsWith(*bare[0].fen));
        QCOMPARE(bad.boardState().highlightTo(), std::optional(parseAlgebraicSquare("e2")));

        MovePositionPreview outside(moves, 7, nullptr, &w.window);
        QVERIFY(outside.isEmptyCard());
        QCOMPARE(outside.headerText(), QString());
    }

    void previewPopupPlacesReplacesAndCloses() {
        World w(QSize(1000, 500));
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(8);
        p.previewOnTap = true;
        host.attach(w, p);
        // The tap still asks for the move, but the panel's index stays put, so the card is tested
        // apart from the list's own selection.
        host.follow = false;
        w.show();
        host.panel->tapEntry(2, QPoint(950, 250));
        QPointer<MovePositionPreview> first = host.panel->preview();
        QVERIFY(first);
        QCOMPARE(host.asked, QList<int>{2});
        QCOMPARE(first->shownIndex(), 2);
        // Landscape, near the right edge: left of the finger, centred in its area.
        QCOMPARE(host.panel->previewGeometry(), QRect(QPoint(630 + 50, 40 + 70), QSize(200, 280)));
        // Stepping inside the card asks the host for nothing.
        first->navigate(MoveNavigation::next);
        QCOMPARE(host.asked, QList<int>{2});
        host.panel->tapEntry(5, QPoint(100, 100));
        // The old card may go away a little later, so the guarded pointer is polled; it turns null
        // once the card is destroyed.
        QTRY_VERIFY(!first);
        QVERIFY(host.panel->preview());
        QCOMPARE(host.panel->preview()->shownIndex(), 5);
        // A tap outside the card closes it.
        QWidget* overlay = host.panel->preview()->parentWidget();
        // The second card lies at (170, 86) and is 200 by 280, so it ends well before this point
        // and the click lands on the overlay behind it.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(990, 490));
        QTRY_VERIFY(!host.panel->preview());
        // Out of range: nothing.
        host.panel->showPreview(8);
        QVERIFY(!host.panel->preview());

        World tall(QSize(400, 800));
        Host portrait;
        portrait.attach(tall, p);
        tall.show();
        portrait.panel->tapEntry(0, QPoint(200, 40));
        QCOMPARE(portrait.panel->previewGeometry().topLeft(), QPoint(50 + 50, 40 + 30 + 70));
        portrait.panel->preview()->close();  // the card's close button
        QTRY_VERIFY(!portrait.panel->preview());
    }

    // A card opened by a tap stays by the tapped cell when the window changes
    // size (the finish check's variants, a dragged edge, a turned screen).
    void previewFollowsTheTapWhenTheWindowResizes_data() {
        QTest::addColumn<QSize>("grown");
        QTest::newRow("wide to a larger wide") << QSize(1280, 720);
        QTest::newRow("wide to tall") << QSize(900, 1600);
    }
    void previewFollowsTheTapWhenTheWindowResizes() {
        QFETCH(QSize, grown);
        World w(QSize(1000, 420));
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(8);
        p.previewOnTap = true;
        host.attach(w, p);
        host.follow = false;
        w.show();
        // The point is kept in the panel's coordinates, because that is what stays with the tapped
        // cell when the window grows. tapEntry() takes window coordinates, hence the mapTo()
        // below.
        const QPoint onPanel(host.panel->cellRect(3).center().x(), 40);
        host.panel->tapEntry(3, host.panel->mapTo(&w.window, onPanel));
        QVERIFY(host.panel->preview());
        w.window.resize(grown);
        // The layout and the card's new place have to settle before the geometry is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The expected place is worked out again from the panel's position in the resized window.
        // A growth from wide to tall also changes the rule from beside the finger to below or
        // above it.
        const QPoint area = previewAreaTopLeft(grown, host.panel->mapTo(&w.window, onPanel));
        QCOMPARE(host.panel->previewGeometry().topLeft(),
                 area + QPoint((kPreviewAreaWidth - kPreviewCardWidth) / 2, (kPreviewAreaHeight - kPreviewCardHeight) / 2));
    }

    void autoplayFromTheLastMove() {
        World w;
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(4);
        // Index 3 is the last of four moves, so a start here has to begin again from the first.
        p.currentIndex = 3;
        p.showAutoplay = true;
        host.attach(w, p);
        w.show();
        QCOMPARE(host.panel->intervalText(), QString("2.0s"));
        QVERIFY(host.panel->speedButton());
        QVERIFY(!host.panel->intervalSlider());
        host.panel->toggleAutoplay();
        // The jump back to 0 comes inside toggleAutoplay() and does not wait for the first tick.
        QCOMPARE(host.asked, QList<int>{0});  // at once
        QVERIFY(host.panel->isAutoplaying());
        QCOMPARE(host.panel->playButton()->glyph(), MaterialIcon::pauseRounded);
        QCOMPARE(host.panel->autoplayTimer()->interval(), 20);  // 2 s at the test's clock
        QTRY_VERIFY_WITH_TIMEOUT(!host.panel->isAutoplaying(), 2000);
        // One request for the jump and one for each tick. The run ends by itself at the last move,
        // and the button returns to its play glyph without a click.
        QCOMPARE(host.asked, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(host.panel->playButton()->glyph(), MaterialIcon::playArrowRounded);
    }

    void autoplayFromTheStartAndIntervalChanges() {
        World w;
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(6);
        p.showAutoplay = true;
        p.vertical = true;
        host.attach(w, p);
        host.follow = false;  // a host that never passes the index back
        w.show();
        QVERIFY(host.panel->intervalSlider());
        QVERIFY(!host.panel->speedButton());
        host.panel->toggleAutoplay();
        // With no current move there is no jump; the first request waits for the first tick.
        QVERIFY(host.asked.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(host.asked.size() >= 2, 2000);
        // The panel keeps no count of its own: each step starts from the index the host gave. As
        // this host never gives one, each tick asks for 0 again.
        QVERIFY(std::all_of(host.asked.cbegin(), host.asked.cend(), [](int i) { return i == 0; }));
        // Step 0 is 0.5 s. The running timer takes the new period at once, 500 ms or 5 ms at the
        // test's clock, and must go on running.
        host.panel->intervalSlider()->setValue(0);
        QCOMPARE(host.panel->autoplayInterval(), 0.5);
        QCOMPARE(host.panel->autoplayPeriodMs(), 500);
        QCOMPARE(host.panel->autoplayTimer()->interval(), 5);
        QVERIFY(host.panel->autoplayTimer()->isActive());
        QCOMPARE(host.panel->intervalText(), QString("0.5s"));
        host.panel->toggleAutoplay();
        QVERIFY(!host.panel->autoplayTimer()->isActive());
        host.panel->setAutoplayInterval(5.0);  // while stopped: only the value
        QVERIFY(!host.panel->autoplayTimer()->isActive());
        QCOMPARE(host.panel->intervalText(), QString("5.0s"));

        World empty;
        Host none;
        MoveHistoryPanel::Params q;
        q.showAutoplay = true;
        none.attach(empty, q);
        // A list without moves cannot start, so the panel neither plays nor asks for anything.
        none.panel->toggleAutoplay();
        QVERIFY(!none.panel->isAutoplaying());
        QVERIFY(none.asked.isEmpty());
    }

    void speedPopupSitsAboveItsButton() {
        World w(QSize(900, 420));
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(6);
        p.showAutoplay = true;
        host.attach(w, p);
        // The stretch pushes the panel to the bottom of the window and leaves room for the popup
        // above its button.
        static_cast<QVBoxLayout*>(w.window.layout())->insertStretch(0, 1);
        w.show();
        AutoplaySpeedButton* button = host.panel->speedButton();
        button->togglePopup();
        AutoplaySpeedPopup* popup = button->popup();
        QVERIFY(popup);
        QCOMPARE(popup->valueText(), QString("2.0s"));
        // Returns a bool so that the same check can be polled after the resize, and reads the
        // button's place anew on each call. One pixel of slack covers the rounding of odd widths.
        // QRect::bottom() is the last row inside, so one is added before comparing with the gap of
        // 8.
        const auto check = [&] {
            const QPoint top = button->mapTo(&w.window, QPoint(button->width() / 2, 0));
            const QRect g = popup->geometry();
            return qAbs(g.center().x() - top.x()) <= 1 && g.bottom() + 1 == top.y() - 8;
        };
        QVERIFY(check());
        w.window.resize(700, 380);  // the button moves; the popup follows
        QTRY_VERIFY(check());
        // Step 9 is 5 s. One change of the slider must reach the panel, the button's label and the
        // popup's own text.
        popup->slider()->setValue(9);
        QCOMPARE(host.panel->autoplayInterval(), 5.0);
        QCOMPARE(button->value(), 5.0);
        QCOMPARE(popup->valueText(), QString("5.0s"));
        button->togglePopup();
        QTRY_VERIFY(!button->popup());
    }

    void disposalClosesPopupsAndStopsTheTimer() {
        World w;
        Host host;
        MoveHistoryPanel::Params p;
        p.moves = game(6);
        p.showAutoplay = true;
        p.previewOnTap = true;
        p.variations = tree();
        p.currentVariationId = QString("main");
        host.attach(w, p);
        host.follow = false;
        w.show();
        // The timer and all three popups are set going first, so that deleting the panel has each
        // of them to clean up.
        host.panel->toggleAutoplay();
        host.panel->tapEntry(1, QPoint(300, 200));
        host.panel->speedButton()->togglePopup();
        host.panel->variationPanelAt(4)->openMenu();
        // QPointer becomes null when its object is destroyed, so these can be tested after the
        // panel that gave them is gone.
        QPointer<MovePositionPreview> preview = host.panel->preview();
        QPointer<AutoplaySpeedPopup> speed = host.panel->speedButton()->popup();
        QPointer<QWidget> menu = host.panel->variationPanelAt(4)->menu();
        QVERIFY(preview && speed && menu);
        // Deleting the panel also takes it out of the window's children, so the window will not
        // delete it again. From here on host.panel must not be used.
        delete host.panel;
        QTRY_VERIFY(!preview && !speed && !menu);
        const int asked = int(host.asked.size());
        // 60 ms is three periods of the 20 ms timer; one still running would have added requests
        // by then.
        QTest::qWait(60);
        QCOMPARE(host.asked.size(), asked);
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only on request");
        const AppVisualStyle styles[] = {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic};
        const char* styleNames[] = {"royal", "jade", "classic"};
        for (int s = 0; s < 3; ++s)
            for (int dark = 0; dark < 2; ++dark)
                for (const QString lang : {"vi", "en"}) {
                    // The three parts joined by underscores are split again below to decide
                    // whether this variant is skipped, so none of them may hold an underscore
                    // itself.
                    const QString tag = QString("%1_%2_%3").arg(styleNames[s], dark ? "dark" : "light", lang);
                    if (testsupport::layoutCheckSkips(tag.split('_'))) continue;
                    for (int vertical = 0; vertical < 2; ++vertical) {
                        World w(vertical ? QSize(520, 620) : QSize(940, 420), lang,
                                dark ? Brightness::dark : Brightness::light, styles[s]);
                        Host host;
                        MoveHistoryPanel::Params p;
                        p.moves = game(12);
                        p.currentIndex = 4;
                        p.vertical = vertical;
                        p.showAutoplay = true;
                        p.previewOnTap = true;
                        // v1 with index 4 is the fork, so the picture shows a chip with three
                        // choices at the current move.
                        p.variations = tree();
                        p.currentVariationId = QString("v1");
                        p.onVariationSelect = [](const QString&) {};
                        // Does nothing, but without a rename action the menu would draw no
                        // pencils.
                        p.onVariationRename = [](const QString&, const QString&) {};
                        QHash<QString, QString> quality{{"k0", "brilliant"}, {"k1", "blunder"}, {"k3", "mistake"},
                                                        {"k4", "best move"}, {"k6", "inaccuracy"}};
                        QStringList keys;
                        // The keys link move i to its quality. Moves such as k2 have no entry
                        // above, so the picture also shows moves without a mark.
                        for (int i = 0; i < 12; ++i) keys << "k" + QString::number(i);
                        p.qualityByKey = quality;
                        p.qualityKeys = keys;
                        host.attach(w, p);
                        host.follow = false;
                        if (!vertical) static_cast<QVBoxLayout*>(w.window.layout())->insertStretch(0, 1);
                        w.show();
                        QTest::qWait(350);
                        const QString layout = vertical ? "rows" : "strip";
                        testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                           QString("analysis_move_list_%1_%2.png").arg(layout, tag));
                        host.panel->variationPanelAt(4)->openMenu();
                        QTest::qWait(30);
                        testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                           QString("analysis_switcher_menu_%1_%2.png").arg(layout, tag));
                        host.panel->variationPanelAt(4)->closeMenu();
                        const QRect cell = host.panel->cellRect(5);
                        host.panel->tapEntry(5, host.panel->mapTo(&w.window, QPoint(cell.center().x(), 80)));
                        QTest::qWait(300);
                        testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                           QString("analysis_preview_%1_%2.png").arg(layout, tag));
                        host.panel->closePreview();
                        if (!vertical) {
                            host.panel->speedButton()->togglePopup();
                            QTest::qWait(30);
                            // A variant's switch may build the controls again: the player opens it again there.
                            const auto popupOpen = [&host] { return host.panel->speedButton()->popup() != nullptr; };
                            testsupport::saveScreenIfAsked(
                                w.window, w.window.grab().toImage(), QString("analysis_speed_popup_%1.png").arg(tag),
                                [&host, popupOpen] {
                                    if (!popupOpen()) host.panel->speedButton()->togglePopup();
                                },
                                popupOpen);
                            host.panel->speedButton()->closePopup();
                        }
                        QTest::qWait(20);
                    }
                }
    }
};

// Supplies main() with a QApplication, which the widgets and the theme set on qApp need. The moc
// file is included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(MoveListAnalysisTest)
#include "test_move_list_analysis.moc"
