// The move list's rules (numbers, pairs, notation, pieces, navigation), the
// move-quality vocabulary, the icon table, and the panel in its layouts.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "rules/board_state.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/move_list/move_quality.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "screen_check.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

// The navigation table keeps std::optional<int> values in its columns, and QtTest stores column
// data by meta type. The macro specialises a Qt template, so it stays at global scope, before the
// anonymous namespace.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Builds a row from a zero-based ply: even plies are red, odd ones black, so entry(3, ...) is
// black's half of move 2. Leaving out hidden or before keeps those fields empty, which is not the
// same as false or PieceType::unknown: pieceMarks() depends on the difference.
MoveHistoryEntry entry(int ply, const QString& notation, std::optional<PieceType> piece = PieceType::horse,
                       std::optional<bool> hidden = std::nullopt, std::optional<PieceType> before = std::nullopt) {
    MoveHistoryEntry e;
    e.notation = notation;
    e.moveNumber = moveNumberForPly(ply);
    e.isRed = ply % 2 == 0;
    e.piece = piece;
    e.side = e.isRed ? Side::red : Side::black;
    e.wasHidden = hidden;
    e.pieceBeforeMove = before;
    return e;
}

// A hidden-piece game played on our rules: face-down movers turning up as
// other types than the usual layout, plain moves, and one mover whose type the
// viewer never learns. Rows as the game pages build them.
QList<MoveHistoryEntry> hiddenGame() {
    BoardState board(true, false);
    // The moves run on one board, so their order matters and a changed move can make a later one
    // illegal. Other tests count on there being exactly eleven: the "5/11" counter, the "11 moves"
    // badge and the six pairs.
    const char* moves[] = {"h2e2", "h9g7r", "h0g2n", "i9h9", "i0h0", "b9c7", "e2e6", "a9a8", "h0h4", "c9a7", "g3g4"};
    QList<MoveHistoryEntry> out;
    for (const char* m : moves) {
        // A refused move aborts the whole run, because a shorter list would only make later tests
        // fail in confusing ways.
        if (!applyUciMove(board, QString::fromLatin1(m))) qFatal("refused %s", m);
        const MoveRecord& r = *board.lastMove();
        // The size of the list so far serves as the ply, so the first move gets 0. A revealed type
        // wins over the recorded one, while a hidden mover's earlier type is given as unknown,
        // which is what makes pieceMarkFor() add the question mark.
        MoveHistoryEntry e = entry(int(out.size()), r.notation, r.revealedType.value_or(r.pieceType), r.wasHidden,
                                   r.wasHidden ? PieceType::unknown : r.pieceType);
        // entry() guessed the side from the ply's parity; the board's own record replaces that
        // guess. isRed keeps the parity value.
        e.side = r.side;
        out << e;
    }
    // Index 5 is black's half of move 3. Only the piece is replaced; the hidden flag and the
    // earlier type stay as the board recorded them.
    out[5].piece = PieceType::unknown;  // the opponent's piece, still unknown to this viewer
    return out;
}

// Shows one panel in a real window with its own settings and records the selected indexes. The
// container is declared before the window, so it is destroyed after it and outlives the panel. The
// default container and the application theme are global, so two worlds should not be alive at
// once.
struct PanelWorld {
    ProviderContainer c{{popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1})}};
    QWidget window;
    MoveHistoryPanel* panel = nullptr;
    QList<int> selected;

    // By default a strip's own height: a box taller by two rows shows the moves as rows.
    PanelWorld(MoveHistoryPanel::Params p, const QString& language = "vi", Brightness b = Brightness::dark,
               AppVisualStyle style = AppVisualStyle::royal, QSize size = QSize(720, 190)) {
        // Language, brightness, style and scale are set before the theme colours are read and
        // before the panel is built, so that the panel's first layout already uses them.
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        c.read(themeControllerProvider)->setBrightness(b);
        c.set(visualStyleProvider, style);
        c.set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 800)));
        AppFonts::load();
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        setDefaultContainer(&c);
        attachContainer(&window, c);
        window.setAutoFillBackground(true);
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        // A test that passes its own handler keeps it, and selected then stays empty. The default
        // handler captures this, so the world must stay where it was built.
        if (!p.onMoveSelected) p.onMoveSelected = [this](int i) { selected << i; };
        panel = new MoveHistoryPanel(std::move(p), &window);
        layout->addWidget(panel);
        window.show();
        // Runs the event loop briefly so that showing and layout can happen before a test reads
        // cell rectangles or scroll ranges.
        QTest::qWait(40);
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the container
    // still exists and never dangles.
    ~PanelWorld() { setDefaultContainer(nullptr); }
};

}  // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot with
// the same name, which then runs once per row; values in a row must follow the order and exact
// types of the addColumn() calls.
class MoveHistoryTest : public QObject {
    Q_OBJECT
private slots:
    // Plies count from 0 and two share a number, so plies 2 and 3 both belong to move 2. The pair
    // count rounds up: three plies need two pairs, the second one half empty.
    void moveNumbersPairPlies() {
        QCOMPARE(moveNumberForPly(0), 1);
        QCOMPARE(moveNumberForPly(1), 1);
        QCOMPARE(moveNumberForPly(2), 2);
        QCOMPARE(moveNumberForPly(3), 2);
        QCOMPARE(movePairCount(0), 0);
        QCOMPARE(movePairCount(3), 2);
        QCOMPARE(movePairCount(4), 2);
    }

    void shortenedNotation_data() {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("compact");
        // A leading U in either case is dropped from coordinates. The compact form then loses the
        // letters too, so Uh2e3 is shown as h2e3 and shortened to 23.
        QTest::newRow("face-down mover") << "Uh2e3" << "h2e3" << "23";
        QTest::newRow("lower-case u") << "uh2e3" << "h2e3" << "23";
        // The piece letter goes only from a full four-character move, so C2=5 becomes 2=5 but R1+
        // and R1 keep theirs. The compact form drops the letter at those lengths as well, and also
        // drops an x that is no piece letter.
        QTest::newRow("cannon") << "C2=5" << "2=5" << "2=5";
        QTest::newRow("three characters") << "R1+" << "R1+" << "1+";
        QTest::newRow("two characters") << "R1" << "R1" << "1";
        QTest::newRow("coordinates") << "h2e2" << "h2e2" << "22";
        QTest::newRow("not a piece letter") << "x2=5" << "x2=5" << "2=5";
        QTest::newRow("empty") << "" << "" << "";
    }
    void shortenedNotation() {
        QFETCH(QString, notation);
        QFETCH(QString, shown);
        QFETCH(QString, compact);
        QCOMPARE(displayNotation(notation), shown);
        QCOMPARE(compactNotation(notation), compact);
    }

    // A hidden mover's "?" is drawn once, by the mark, not again by the notation.
    void cellNotations_data() {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("compact");
        // Piece types travel through the table as int and are cast back in the test, so the enum
        // needs no meta type of its own.
        const int c = int(PieceType::cannon), u = int(PieceType::unknown);
        QTest::newRow("revealed mover") << "C?8+2" << c << true << "8+2" << "8+2";
        QTest::newRow("still face down") << "U?8+2" << u << true << "8+2" << "8+2";
        QTest::newRow("coordinates") << "Uh2e2" << c << true << "h2e2" << "22";
        QTest::newRow("plain move") << "C2=5" << c << false << "2=5" << "2=5";
    }
    void cellNotations() {
        QFETCH(QString, notation);
        QFETCH(int, piece);
        QFETCH(bool, hidden);
        QFETCH(QString, shown);
        QFETCH(QString, compact);
        // Pairs a hidden mover with an unknown earlier type, as hiddenGame() does; a plain mover
        // has the same type before and after.
        const MoveHistoryEntry e = entry(0, notation, PieceType(piece), hidden, hidden ? PieceType::unknown : PieceType(piece));
        QCOMPARE(cellNotation(e, false), shown);
        QCOMPARE(cellNotation(e, true), compact);
    }

    void pieceMarks() {
        // A face-down mover of unknown type: a lone "?".
        const auto lone = pieceMarkFor(entry(1, "Ua9a8", PieceType::unknown, true, PieceType::unknown));
        // Enums are compared as int so that a failed check can print both values.
        QCOMPARE(int(lone.kind), int(PieceMark::Kind::lonelyQuestion));
        // Revealed as a horse: the horse glyph and "?".
        const auto revealed = pieceMarkFor(entry(1, "Uh2e2", PieceType::horse, true, PieceType::unknown));
        QCOMPARE(int(revealed.kind), int(PieceMark::Kind::glyph));
        QCOMPARE(int(revealed.type), int(PieceType::horse));
        QVERIFY(revealed.question);
        // Without a type before the move the piece is drawn; with one, that type.
        QCOMPARE(int(pieceMarkFor(entry(0, "C2=5", PieceType::cannon)).type), int(PieceType::cannon));
        // The row says horse now but cannon before the move, and the mark shows the cannon: the
        // list draws what moved, not what it became.
        QCOMPARE(int(pieceMarkFor(entry(0, "C2=5", PieceType::horse, false, PieceType::cannon)).type),
                 int(PieceType::cannon));
        // Unknown but not face down: the row's own character.
        const auto u = pieceMarkFor(entry(0, "x", PieceType::unknown));
        // The type is unknown but the hidden flag is empty, so the mark is text and not the lone
        // question mark.
        QCOMPARE(int(u.kind), int(PieceMark::Kind::character));
        QCOMPARE(u.character, QString("U"));
        // Here only the earlier type is unknown. The expected character is still the black
        // horse's, so an unknown earlier type must not hide a known piece.
        const auto recordedUnknown = pieceMarkFor(entry(1, "N2+3", PieceType::horse, false, PieceType::unknown));
        QCOMPARE(recordedUnknown.character, QString("馬"));
        QCOMPARE(int(pieceMarkFor(entry(0, "", std::nullopt)).kind), int(PieceMark::Kind::none));
        QCOMPARE(*pieceGlyphAsset(PieceType::horse, Side::black), QString("images/yuji/nb.svg"));
        QCOMPARE(pieceFallbackCharacter(PieceType::chariot, Side::black), QString("车"));
        // Checks only that a glyph could be drawn at this size; the tint itself is not compared.
        QVERIFY(!tintedPieceGlyph(PieceType::horse, Side::red, 32, Qt::red).isNull());
    }

    void navigation_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<std::optional<int>>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<int>>("target");
        using N = MoveNavigation;
        // A typed empty value, because streaming std::nullopt into a row would not match the
        // column's type.
        const std::optional<int> none;
        QTest::newRow("first") << int(N::first) << std::optional<int>(5) << 10 << std::optional<int>(0);
        // Index -1 stands for the position before the first move, so the steps form a ring from -1
        // to count - 1. With ten moves, previous goes from 0 to -1 and then to 9, and next goes
        // from 9 to -1. An absent index acts like -1.
        QTest::newRow("previous from move 0") << int(N::previous) << std::optional<int>(0) << 10 << std::optional<int>(-1);
        QTest::newRow("previous wraps") << int(N::previous) << std::optional<int>(-1) << 10 << std::optional<int>(9);
        QTest::newRow("previous absent") << int(N::previous) << none << 10 << std::optional<int>(9);
        QTest::newRow("next from start") << int(N::next) << none << 10 << std::optional<int>(0);
        QTest::newRow("next wraps") << int(N::next) << std::optional<int>(9) << 10 << std::optional<int>(-1);
        QTest::newRow("last") << int(N::last) << std::optional<int>(2) << 10 << std::optional<int>(9);
        // With no moves, first and previous have no target, while next and last give -1, which is
        // also count - 1 for a count of 0. The panel test on an empty list relies on the same
        // split.
        QTest::newRow("empty first") << int(N::first) << none << 0 << none;
        QTest::newRow("empty previous") << int(N::previous) << none << 0 << none;
        QTest::newRow("empty next") << int(N::next) << none << 0 << std::optional<int>(-1);
        QTest::newRow("empty last") << int(N::last) << none << 0 << std::optional<int>(-1);
    }
    void navigation() {
        QFETCH(int, action);
        QFETCH(std::optional<int>, current);
        QFETCH(int, count);
        QFETCH(std::optional<int>, target);
        QCOMPARE(navigationTarget(MoveNavigation(action), current, count), target);
    }

    void qualityVocabulary_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("icon");
        QTest::addColumn<uint>("color");  // 0: none
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::newRow("brilliant") << "Brilliant" << 0xE0B7u << 0xFF26C2A3u << "Thiên tài" << "Brilliant";
        // Labels match whatever their case and outer spaces. The spaces inside count, so the
        // underscore forms further down are not recognised and get the fallback icon, no colour
        // and their own text back.
        QTest::newRow("blunder with spaces") << " BLUNDER " << 0xF02A0u << 0xFFB33030u << "Sai lầm nghiêm trọng" << "Blunder";
        QTest::newRow("missed win") << "Missed Win" << 0xF00C1u << 0xFFB33030u << "Bỏ lỡ cơ hội thắng" << "Missed Win";
        // Excellent and very good share an icon and a Vietnamese label; only the colour and the
        // English label tell them apart.
        QTest::newRow("excellent") << "excellent" << 0xF0230u << 0xFF81B64Cu << "Rất tốt" << "Excellent";
        QTest::newRow("very good") << "very good" << 0xF0230u << 0xFF96BC4Bu << "Rất tốt" << "Very Good";
        QTest::newRow("good") << "  Good " << 0xF635u << 0xFF96BC4Bu << "Tốt" << "Good";
        QTest::newRow("book move") << "book move" << 0xF8B4u << 0xFFD5A47Du << "Nước đi lý thuyết" << "Book Move";
        QTest::newRow("underscore form") << "missed_win" << 0xE504u << 0u << "missed_win" << "missed_win";
        QTest::newRow("best_move") << "best_move" << 0xE504u << 0u << "best_move" << "best_move";
        // Blank input is treated as unknown, and its text comes back untrimmed.
        QTest::newRow("spaces only") << "   " << 0xE504u << 0u << "   " << "   ";
    }
    void qualityVocabulary() {
        QFETCH(QString, label);
        QFETCH(uint, icon);
        QFETCH(uint, color);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        QCOMPARE(moveQualityIcon(label), icon);
        const auto c = moveQualityColor(label);
        // Zero can stand for no colour because the real colours in the table are opaque, so their
        // top byte is never zero.
        QCOMPARE(c.has_value(), color != 0);
        if (c) QCOMPARE(c->rgba(), QRgb(color));
        QCOMPARE(moveQualityLabel(label, true), vi);
        QCOMPARE(moveQualityLabel(label, false), en);
        // The fallback icon is checked here too, so that an unknown label still has something to
        // draw.
        QVERIFY2(hasIconGlyph(icon), qPrintable(QString::number(icon, 16)));
    }

    void everyNamedIconHasAGlyph() {
        // The codes are written out by hand, so a new icon is covered only once its code is added
        // here or to the quality table. A failure prints the code in hex.
        for (uint code : {0xF630u, 0xF647u, 0xF62Fu, 0xF0147u, 0xE6BDu, 0xF310u, 0xF019u, 0xE22Bu, 0xE491u, 0xE16Au,
                          0xE0B7u, 0xF0230u, 0xF635u, 0xF6D2u, 0xF712u, 0xF02A0u, 0xF00C1u, 0xF8B4u, 0xF01D4u, 0xE504u,
                          0xE5DCu, 0xE5CBu, 0xE5CCu, 0xE5DDu})
            QVERIFY2(hasIconGlyph(code), qPrintable(QString::number(code, 16)));
    }

    void emptyListAndTitles_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("singleBadge");
        QTest::newRow("vi") << "vi" << "Chưa có nước đi nào" << "Lịch sử nước đi" << "11 nước" << "1 nước";
        QTest::newRow("en") << "en" << "No moves yet" << "Move History" << "11 moves" << "1 move";
    }
    void emptyListAndTitles() {
        QFETCH(QString, language);
        QFETCH(QString, empty);
        QFETCH(QString, title);
        QFETCH(QString, badge);
        QFETCH(QString, singleBadge);
        // English changes the noun for a count of one, while Vietnamese keeps the same word.
        QCOMPARE(moveCountBadgeText(1, language == "vi"), singleBadge);
        {
            // The inner block destroys this world before the next is built. Its destructor clears
            // the default container, which must not happen after the second world has installed
            // its own.
            PanelWorld w({}, language);
            QVERIFY(w.panel->showsEmptyText());
            QCOMPARE(w.panel->emptyText(), empty);
            QCOMPARE(w.panel->counterText(), QString("0/0"));
            // On an empty list the panel must not call the handler when there is no target, yet
            // must report -1 for next and last. That leaves exactly two recorded values.
            w.panel->navigate(MoveNavigation::first);
            w.panel->navigate(MoveNavigation::previous);
            QVERIFY(w.selected.isEmpty());
            w.panel->navigate(MoveNavigation::next);
            w.panel->navigate(MoveNavigation::last);
            QCOMPARE(w.selected, (QList<int>{-1, -1}));
        }
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame();
        p.showTitle = true;
        PanelWorld w(p, language);
        QVERIFY(!w.panel->showsEmptyText());
        QCOMPARE(w.panel->headerTitle(), title);
        // The badge counts single plies, 11 here, not the six numbered pairs.
        QCOMPARE(w.panel->badgeText(), badge);
    }

    void tapsSelectAndTheCounterFollows() {
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame();
        p.currentIndex = 4;
        PanelWorld w(p);
        // The index is zero-based and the counter one-based, so index 4 of eleven moves reads
        // 5/11.
        QCOMPARE(w.panel->counterText(), QString("5/11"));
        const QRect third = w.panel->cellRect(3);
        auto* canvas = w.panel->scrollArea()->widget();
        w.panel->scrollArea()->horizontalScrollBar()->setValue(0);
        // The click goes to the scrolled canvas, so the cell rectangle is used in canvas
        // coordinates. That is why a rectangle taken before the scroll bar moved still fits.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, third.center());
        QCOMPARE(w.selected, QList<int>{3});
        // Strip: the second ply of a pair sits under the first.
        QCOMPARE(w.panel->cellRect(2).left(), w.panel->cellRect(3).left());
        QVERIFY(w.panel->cellRect(3).top() > w.panel->cellRect(2).top());
        // An odd count leaves the last pair's second half empty.
        QCOMPARE(movePairCount(int(p.moves.size())), 6);
        // Quality icons only where the host gave a label.
        MoveHistoryPanel::Params q = w.panel->params();
        q.qualityByKey = QHash<QString, QString>{{"k0", "Blunder"}};
        // Keys run parallel to the moves: move 0 finds its label through k0, k1 has a key but no
        // label, and move 5 lies past the end of the key list. The last two must both give no
        // quality instead of failing.
        q.qualityKeys = QStringList{"k0", "k1"};
        w.panel->setParams(q);
        QCOMPARE(w.panel->qualityOf(0), std::optional<QString>("Blunder"));
        QVERIFY(!w.panel->qualityOf(1));
        QVERIFY(!w.panel->qualityOf(5));
    }

    void withATitleTheListFollowsTheLatestMove() {
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame();
        p.showTitle = true;
        PanelWorld w(p);
        QScrollBar* bar = w.panel->scrollArea()->horizontalScrollBar();
        // Without this check the next one would prove nothing, since a list that fits has both
        // value and maximum at 0.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Ply 11 fills the empty half of the sixth pair, and plies 12 and 13 open a seventh, so
        // the strip needs more width and the end moves.
        p.moves << entry(11, "R9+1", PieceType::chariot) << entry(12, "C8=5", PieceType::cannon)
                << entry(13, "N2+3", PieceType::horse);
        w.panel->setParams(p);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void rowsLayout() {
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame();
        p.vertical = true;
        p.currentIndex = 2;
        PanelWorld w(p, "en", Brightness::light, AppVisualStyle::jade, QSize(360, 420));
        // Rows: the two plies of a pair side by side.
        QCOMPARE(w.panel->cellRect(0).top(), w.panel->cellRect(1).top());
        QVERIFY(w.panel->cellRect(1).left() > w.panel->cellRect(0).left());
        QVERIFY(w.panel->cellRect(2).top() > w.panel->cellRect(0).top());
        p.compact = true;
        w.panel->setParams(p);
        // Compact mode, switched on in a live panel, reports neither a title nor a counter text.
        QCOMPARE(w.panel->headerTitle(), QString());
        QCOMPARE(w.panel->counterText(), QString());
    }

    // The app's classic look: a parchment list on the light theme, walnut on the
    // dark one, never a light panel on a dark page.
    void classicListFollowsTheBrightness_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void classicListFollowsTheBrightness() {
        QFETCH(bool, dark);
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame();
        p.vertical = true;
        PanelWorld w(p, "en", dark ? Brightness::dark : Brightness::light, AppVisualStyle::classic, QSize(360, 420));
        const QImage shot = w.panel->grab().toImage();
        // Samples the middle of the width, 12 pixels above the bottom edge. Lightness runs from 0
        // to 255, and the gap between the two limits leaves room to adjust the shade but not to
        // swap light and dark.
        const QColor ground = shot.pixelColor(shot.width() / 2, shot.height() - 12);
        QVERIFY2(dark ? ground.lightness() < 90 : ground.lightness() > 180, qPrintable(ground.name()));
    }

    // Each style's own colours; the walnut of the classic dark theme marks the
    // sides in the theme's roles, not in royal's own red and cyan.
    void listColoursPerLook_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("colours");  // red, black, accent
        QTest::newRow("classic light") << int(AppVisualStyle::classic) << false
                                       << QStringList{"#7a2e24", "#3e2d20", "#9b6a35"};
        QTest::newRow("classic dark") << int(AppVisualStyle::classic) << true
                                      << QStringList{"#ef4444", "#f5e6c8", "#d4a843"};
        QTest::newRow("royal dark") << int(AppVisualStyle::royal) << true << QStringList{"#ff5252", "#22d3ee", "#d4a843"};
        QTest::newRow("jade light") << int(AppVisualStyle::jade) << false << QStringList{"#ef4444", "#2d6a4f", "#2d6a4f"};
    }
    void listColoursPerLook() {
        QFETCH(int, style);
        QFETCH(bool, dark);
        QFETCH(QStringList, colours);
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame();
        PanelWorld w(p, "en", dark ? Brightness::dark : Brightness::light, AppVisualStyle(style));
        const MoveListColors c = moveListColorsOf(w.panel);
        // name() gives #rrggbb, so the transparency of a colour is not compared.
        QCOMPARE((QStringList{c.red.name(), c.black.name(), c.accent.name()}), colours);
    }

    // A side panel narrower than the buttons' full width: the counter keeps the
    // room of its widest value and no button lies over it.
    void theCounterKeepsItsRoomInANarrowPanel_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("moves");
        QTest::newRow("narrow side panel, 2 moves") << 200 << 2;
        QTest::newRow("narrow side panel, 11 moves") << 200 << 11;
        QTest::newRow("wide, 11 moves") << 420 << 11;
    }
    void theCounterKeepsItsRoomInANarrowPanel() {
        QFETCH(int, width);
        QFETCH(int, moves);
        MoveHistoryPanel::Params p;
        p.moves = hiddenGame().mid(0, moves);
        p.vertical = true;
        p.showAutoplay = true;
        p.currentIndex = moves - 1;
        // The layout margins take 12 pixels on both sides, so a window 24 pixels wider leaves the
        // panel the requested width. The check below would fail if the panel's minimum size forced
        // the window wider.
        PanelWorld w(p, "vi", Brightness::light, AppVisualStyle::classic, QSize(width + 24, 420));
        QTRY_VERIFY(w.panel->width() <= width);
        QCoreApplication::processEvents();
        auto* counter = w.panel->findChild<QLabel*>("moveCounter");
        QVERIFY(counter);
        // Builds the widest value from as many eights as the move count has digits: 11 moves
        // measure 88/88 and 2 moves measure 8/8. The counter must have that room whatever move is
        // current.
        const QString digits(QString::number(moves).size(), u'8');
        QVERIFY2(counter->width() >= QFontMetrics(counter->font()).horizontalAdvance(digits + '/' + digits),
                 qPrintable(QString::number(counter->width())));
        // The counter and the buttons may sit in nested widgets, so their boxes are moved into
        // panel coordinates before being compared.
        const QRect box(counter->mapTo(w.panel, QPoint(0, 0)), counter->size());
        QVERIFY(w.panel->rect().contains(box));
        // The buttons are found by object name, so renaming one fails the null check here.
        for (const char* name : {"moveFirst", "movePrevious", "moveNext", "moveLast"}) {
            auto* b = w.panel->findChild<QWidget*>(name);
            QVERIFY(b);
            const QRect r(b->mapTo(w.panel, QPoint(0, 0)), b->size());
            QVERIFY2(!r.intersects(box), name);
            QVERIFY2(w.panel->rect().contains(r), name);
        }
    }

    void pictures_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QString>("language");
        // Three styles, two brightness values and two languages give twelve rows, and pictures()
        // draws three layouts for each, 36 images in all.
        for (int s : {0, 1, 2})
            for (int b : {0, 1})
                for (const char* l : {"vi", "en"}) QTest::newRow(qPrintable(QString("%1_%2_%3").arg(s).arg(b).arg(l))) << s << b << QString(l);
    }
    void pictures() {
        QFETCH(int, style);
        QFETCH(int, brightness);
        QFETCH(QString, language);
        // The table's numbers index this array and are also cast to the enums, so the names must
        // keep the order of AppVisualStyle, and brightness 1 must mean dark.
        const char* styles[] = {"royal", "jade", "classic"};
        const QString name = QString("%1_%2_%3").arg(styles[style], brightness ? "dark" : "light", language);
        for (int layout = 0; layout < 3; ++layout) {
            MoveHistoryPanel::Params p;
            p.moves = hiddenGame();
            p.vertical = layout == 1;
            p.compact = layout == 2;
            p.showTitle = layout == 0;
            // The titled strip has no current move, so it shows the list following the latest one;
            // the other two layouts mark move 5.
            p.currentIndex = layout == 0 ? std::nullopt : std::optional<int>(5);
            p.qualityByKey = QHash<QString, QString>{{"k1", "Brilliant"}, {"k3", "Blunder"}, {"k6", "Good"}};
            // Keys stop at the seventh move and only three have labels, so the pictures show moves
            // with and without a quality icon.
            p.qualityKeys = QStringList{"k0", "k1", "k2", "k3", "k4", "k5", "k6"};
            const QSize size = layout == 0 ? QSize(760, 190) : QSize(380, 460);
            PanelWorld w(p, language, Brightness(brightness), AppVisualStyle(style), size);
            // The strip gets longer because a titled list still has to scroll to its end after
            // being shown.
            QTest::qWait(layout == 0 ? 80 : 20);
            const char* names[] = {"strip", "rows", "compact"};
            // Nothing is compared here; the pictures are for the eye. Style 1, brightness 1 and
            // Vietnamese in rows give move_list_rows_jade_dark_vi.png.
            testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                               QString("move_list_%1_%2.png").arg(names[layout], name));
        }
    }
};

// Creates the one QApplication that the tests share, which the widgets and the theme call on qApp
// need. The class is declared in a .cpp file, so its generated moc code has to be included after
// it.
QTEST_MAIN(MoveHistoryTest)
#include "test_move_history.moc"
