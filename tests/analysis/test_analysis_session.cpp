// The analysis session without a page: loading (route moves, stored lines,
// route lines, a finished game from the development server over real
// sockets), the rows and their positions compared with a replay on our rules,
// moves played on the board, line selection, renaming and deletion, and the
// covered-piece view of a hidden-piece game.
#include "analysis/page/analysis_session.h"

#include "core/container_scope.h"
#include "core/local_store.h"
#include "devserver/analysis_module.h"
#include "devserver/dev_server.h"
#include "services/network_providers.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/move_list/move_list_analysis.h"
#include "shared/move_list/variation_panel.h"
#include "shell/router.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;
using devserver::Json;

namespace {

const QString kLayout = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
const QStringList kGame{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2", "a9b9"};

QString replayFen(const QString& start, const QStringList& moves, int count, bool hidden = false) {
    BoardState b(hidden);
    if (start.isEmpty()) b.reset();
    else b.loadFromFen(start, hidden);
    for (int i = 0; i < count; ++i)
        if (!applyUciMove(b, moves[i])) return "refused " + moves[i];
    return b.fen();
}

AnalyticArgs routeArgs(QVariantMap extra, const QString& fen = {}) {
    const QString location =
        fen.isEmpty() ? QString("/analytic/xiangqi") : "/analytic/xiangqi?fen=" + QString::fromLatin1(QUrl::toPercentEncoding(fen));
    return analyticArgs(*navigationStateFor(location, extra));
}

// A started session whose load has finished.
std::unique_ptr<AnalysisSession> started(const AnalyticArgs& args, std::shared_ptr<ApiClient> client = {}) {
    AnalysisSession::Options options;
    options.client = std::move(client);
    auto s = std::make_unique<AnalysisSession>(args, options);
    s->start();
    return s;
}

bool ready(AnalysisSession& s) {
    for (int i = 0; i < 500 && !s.historyReady(); ++i) QTest::qWait(5);
    QTest::qWait(20);  // route lines come one per turn
    return s.historyReady();
}

// The rules' notation of every legal move of a position, and the side to move.
struct LegalNotations {
    QStringList texts;
    Side side = Side::red;
};
LegalNotations legalNotationsOf(const QString& fen, bool hidden) {
    BoardState b(hidden, false);
    b.loadFromFen(fen, hidden);
    LegalNotations out{{}, b.isRedToMove() ? Side::red : Side::black};
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col)
            for (const BoardSquare& to : b.legalTargetsFor({row, col})) {
                const auto name = [](BoardSquare q) { return QChar(u'a' + q.col) + QString::number(9 - q.row); };
                const QString uci = name({row, col}) + name(to);
                if (const auto text = moveNotationIn(fen, uci, hidden)) out.texts << *text;
            }
    return out;
}

QString lastMoveUci(const BoardState& b) {
    if (!b.highlightFrom() || !b.highlightTo()) return {};
    auto t = [](BoardSquare q) { return QChar(u'a' + q.col) + QString::number(9 - q.row); };
    return t(*b.highlightFrom()) + t(*b.highlightTo());
}

}  // namespace

class TestAnalysisSession : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    std::unique_ptr<ProviderContainer> container_;

    std::shared_ptr<ApiClient> clientFor(DevServer& server) {
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        container_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir_.path()))});
        return container_->read(apiClientProvider);
    }

private slots:
    void startsFromFenAloneWithStoredLines() {
        // A child listed before its parent and a duplicate: parents first, children once.
        const QString p = "__custom_book_variation_v1__:";
        QVariantList stored{
            QVariant::fromValue(CustomVariation{p + R"({"id":"kid","name":"Con","parentId":"v1","parentMoveIndex":1})", {"h9g7"}, 1}),
            QVariant::fromValue(CustomVariation{p + R"({"id":"v1","name":"Pháo đầu","parentId":"main","parentMoveIndex":0})", {"h2e2", "b9c7"}, 0}),
            QVariant::fromValue(CustomVariation{p + R"({"id":"v1","name":"dup","parentId":"main","parentMoveIndex":0})", {"c3c4"}, 0}),
            QVariant::fromValue(CustomVariation{p + R"({"id":"orphan","parentId":"nowhere"})", {"c3c4"}, 0}),
            QVariant::fromValue(CustomVariation{"__custom_book_mainline_v1__", {"g3g4"}, 0})};
        auto s = started(routeArgs({{"initialVariations", stored}}, kLayout));
        QVERIFY(s->historyReady());
        const VariationMap& v = s->variations();
        QCOMPARE(v.first().id, QString("main"));
        QVERIFY(v.first().movesUci.isEmpty());
        QVERIFY(findVariation(v, "v1") && findVariation(v, "kid") && findVariation(v, "saved_variation_4"));
        QVERIFY(!findVariation(v, "orphan"));
        QCOMPARE(findVariation(v, "v1")->name, QString("dup"));  // the later entry survives
        QCOMPARE(findVariation(v, "v1")->children, QStringList{"kid"});
        QCOMPARE(findVariation(v, "saved_variation_4")->name, QString("__custom_book_mainline_v1__"));
        QCOMPARE(s->board().fen(), kLayout + " w - - 0 1");
        // Written and restored: the same ids, names, parents, starts and moves.
        QList<CustomVariation> again = s->storedVariations();
        QVariantList back;
        for (const auto& c : again) back << QVariant::fromValue(c);
        auto r = started(routeArgs({{"initialVariations", back}}, kLayout));
        for (const AnalysisVariation& a : v) {
            const AnalysisVariation* b = findVariation(r->variations(), a.id);
            QVERIFY2(b, qPrintable(a.id));
            QCOMPARE(b->name, a.name);
            QCOMPARE(b->parentId, a.parentId);
            QCOMPARE(b->startIndex, a.startIndex);
            QCOMPARE(b->movesUci, a.movesUci);
        }
    }

    void initialMovesFormTheMainLine() {
        auto s = started(routeArgs({{"initialMovesUci", QVariantList{"h2e2", "zz", "h9g7"}}}));
        QCOMPARE(s->variations().first().movesUci, (QStringList{"h2e2", "h9g7"}));
        QCOMPARE(s->variations().first().name, QString("Nhánh chính"));
        QCOMPARE(s->board().fen(), replayFen({}, kGame, 0));
        QCOMPARE(s->historyEntries().size(), 2);
        QVERIFY(!s->selectedMoveIndex());
    }

    void routeMovesWinOverGameIdAndLinesPlaceParentsFirst() {
        DevServer server;
        QVERIFY(server.listen(0));
        const QVariantList lines{
            QVariantMap{{"currentId", 9}, {"parentId", 8}, {"moveIndex", 6}, {"moves", QVariantList{"c6c5"}}},
            QVariantMap{{"currentId", 8}, {"parentId", 0}, {"moveIndex", 5}, {"moves", QVariantList{"c3c4", "g6g5"}}},
            QVariantMap{{"currentId", 0}, {"parentId", 0}, {"moveIndex", 1}, {"moves", QVariantList{"c3c4"}}},
            QVariantMap{{"currentId", 3}, {"parentId", 77}, {"moveIndex", 1}, {"moves", QVariantList{"c3c4"}}}};
        auto s = started(routeArgs({{"movesUci", QVariant(kGame)}, {"gameId", "g-1"}, {"variations", lines}}),
                         clientFor(server));
        QVERIFY(ready(*s));
        QVERIFY(server.requestsTo("/api/users/moves").isEmpty());
        QCOMPARE(s->variations().first().movesUci, kGame);
        const AnalysisVariation* v8 = findVariation(s->variations(), "api_var_8");
        const AnalysisVariation* v9 = findVariation(s->variations(), "api_var_9");
        QVERIFY(v8 && v9);
        QVERIFY(!findVariation(s->variations(), "api_var_3"));
        QCOMPARE(v8->startIndex, 4);
        QCOMPARE(findVariation(s->variations(), "main")->children, QStringList{"api_var_8"});
        QCOMPARE(v8->children, QStringList{"api_var_9"});
        // The child's rows: the main line's four moves, then its parent's share.
        s->selectVariation("api_var_9");
        const QStringList full{"h2e2", "h9g7", "h0g2", "i9h9", "c3c4", "c6c5"};
        QCOMPARE(s->currentFullMovesUci(), full);
        QCOMPARE(*s->fenForRow(5), replayFen({}, full, 6));
    }

    void blackFirstHasAPlaceholderRow() {
        const QString fen = kLayout + " b - - 0 1";
        const QStringList moves{"h7e7", "h0g2", "h9g7", "b0c2"};
        auto s = started(routeArgs({{"movesUci", QVariant(moves)}}, fen));
        QVERIFY(ready(*s));
        const auto rows = s->historyEntries();
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[0].notation.isEmpty());
        QCOMPARE(rows[1].moveNumber, 1);
        QVERIFY(!rows[1].isRed);
        for (int row = 0; row < rows.size(); ++row) QCOMPARE(*s->fenForRow(row), replayFen(fen, moves, std::max(0, row)));
        s->selectRow(0);
        QCOMPARE(s->currentMoveIndex(), -1);
        QCOMPARE(s->board().fen(), replayFen(fen, moves, 0));
        // A branch at ply 2: its first own move at row 3.
        s->selectRow(2);
        QVERIFY(s->playUci("c6c5"));
        QCOMPARE(s->currentVariationId().left(10), QString("variation_"));
        QCOMPARE(findVariation(s->variations(), s->currentVariationId())->startIndex, 2);
        QCOMPARE(s->selectedMoveIndex(), std::optional<int>(3));
        QCOMPARE(s->historyEntries().size(), 4);
    }

    // Follow, append, branch, a branch of a branch, names, selection and deletion.
    void boardMovesBuildTheTree() {
        auto s = started(routeArgs({{"movesUci", QVariant(kGame)}}));
        QVERIFY(ready(*s));
        QSignalSpy renames(s.get(), &AnalysisSession::renameRequested);
        const int revision = s->variationsRevision();
        QVERIFY(s->playUci("h2e2"));  // follow from the start
        QCOMPARE(s->currentMoveIndex(), 0);
        QCOMPARE(s->variationsRevision(), revision);
        QVERIFY(!s->playUci("a0a5"));  // refused: nothing changes
        QCOMPARE(s->currentMoveIndex(), 0);
        s->selectRow(5);
        QVERIFY(s->playUci("c3c4"));  // branch at ply 6
        const QString v = s->currentVariationId();
        QCOMPARE(renames.size(), 1);
        QCOMPARE(renames[0][1].toString(), QString("Biến thể 1"));
        const AnalysisVariation* line = findVariation(s->variations(), v);
        QCOMPARE(line->startIndex, 6);
        QCOMPARE(line->parentId, QString("main"));
        QCOMPARE(findVariation(s->variations(), "main")->children, QStringList{v});
        const auto rows = s->historyEntries();
        QCOMPARE(rows.size(), 7);
        for (int i = 0; i < 6; ++i) QCOMPARE(*rows[i].fen, replayFen({}, kGame, i + 1));
        QCOMPARE(*rows[6].uci, QString("c3c4"));
        QCOMPARE(s->moveIndexForRow(6), 0);
        QCOMPARE(s->moveIndexForRow(5), -1);
        QCOMPARE(s->moveIndexForRow(2), -4);
        QVERIFY(s->playUci("c6c5"));  // append
        QVERIFY(s->playUci("g3g4"));
        QCOMPARE(findVariation(s->variations(), v)->movesUci, (QStringList{"c3c4", "c6c5", "g3g4"}));
        s->selectRow(7);  // own move 1
        QVERIFY(s->playUci("a3a4"));  // a branch of the branch
        const QString w = s->currentVariationId();
        QCOMPARE(findVariation(s->variations(), w)->startIndex, 8);
        QCOMPARE(findVariation(s->variations(), w)->name, QString("Biến thể 2"));
        const QStringList full{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "c3c4", "c6c5", "a3a4"};
        QCOMPARE(s->currentFullMovesUci(), full);
        QCOMPARE(s->board().fen(), replayFen({}, full, 9));
        // A move on the ancestors' part goes to the line that owns that row.
        s->selectRow(2);
        QVERIFY(s->playUci("i9h9"));
        QCOMPARE(s->currentVariationId(), QString("main"));
        QCOMPARE(s->currentMoveIndex(), 3);
        // Back to the first branch: its first move; main from it: the sixth move.
        s->selectVariation(v);
        QCOMPARE(s->currentMoveIndex(), 0);
        QCOMPARE(s->board().fen(), replayFen({}, full, 7));
        QCOMPARE(lastMoveUci(s->board()), QString("c3c4"));
        s->selectVariation("main");
        QCOMPARE(s->selectedMoveIndex(), std::optional<int>(5));
        QCOMPARE(s->board().fen(), replayFen({}, kGame, 6));
        s->selectVariation("nowhere");  // a missing id changes nothing
        QCOMPARE(s->currentVariationId(), QString("main"));
        // Renaming: blank keeps the name, the main line can be renamed.
        s->renameVariation(v, "   ");
        QCOMPARE(findVariation(s->variations(), v)->name, QString("Biến thể 1"));
        s->renameVariation("main", " Ván hay ");
        QCOMPARE(s->variations().first().name, QString("Ván hay"));
        // Deleting a line takes its branches, and leaves its parent's children.
        s->selectVariation(w);
        s->deleteVariation("main");
        QCOMPARE(s->variations().size(), 3);
        s->deleteVariation(v);
        QCOMPARE(s->variations().size(), 1);
        QVERIFY(findVariation(s->variations(), "main")->children.isEmpty());
        QCOMPARE(s->currentVariationId(), QString("main"));
        QCOMPARE(s->board().fen(), replayFen({}, kGame, 0));
        // Names repeat after deletions.
        s->selectRow(0);
        QVERIFY(s->playUci("b9c7"));
        QCOMPARE(findVariation(s->variations(), s->currentVariationId())->name, QString("Biến thể 1"));
    }

    void lineWithoutMovesAndShortTexts() {
        const QString p = "__custom_book_variation_v1__:";
        QVariantList stored{QVariant::fromValue(CustomVariation{p + R"({"id":"empty","parentId":"main"})", {}, 4})};
        auto s = started(routeArgs({{"initialMovesUci", QVariant(kGame)}, {"initialVariations", stored}}, kLayout));
        s->selectVariation("empty");
        QCOMPARE(s->currentMoveIndex(), -1);
        QCOMPARE(s->board().fen(), replayFen({}, kGame, 4));
        QVERIFY(lastMoveUci(s->board()).isEmpty());
        // Deleting the shown line of a placement-only start shows the start.
        s->deleteVariation("empty");
        QCOMPARE(s->board().fen(), kLayout + " w - - 0 1");
        // A three-character text ends the rows.
        auto t = started(routeArgs({{"movesUci", QVariantList{"h2e2", "h9g", "h0g2"}}}));
        QVERIFY(ready(*t));
        QCOMPARE(t->historyEntries().size(), 1);
    }

    void hiddenPieceGameShowsWhatLiesUnder() {
        const QString covered = "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU";
        const QString real = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
        // Six fields: its placement is the real layout.
        auto s = started(routeArgs({{"gameTypeId", 3}, {"movesUci", QVariantList{"a3a4", "a6a5", "c3c4"}}}, real + " w - - 0 1"));
        QVERIFY(ready(*s));
        QVERIFY(s->board().fen().startsWith(covered + " w"));
        QVERIFY(s->board().fen().endsWith(" " + real));
        s->selectRow(1);
        QVERIFY(s->coveredSquareOpacity().isEmpty());
        s->setViewCoveredPieces(true);
        QVERIFY(!s->board().fen().contains('u'));
        QCOMPARE(s->coveredSquareOpacity().value(BoardSquare{9, 0}), 0.6);
        QVERIFY(!s->coveredSquareOpacity().contains(BoardSquare{9, 4}));   // generals are never covered
        QVERIFY(!s->coveredSquareOpacity().contains(BoardSquare{5, 0}));   // the soldier that moved is revealed
        s->selectRow(2);  // kept while stepping
        QVERIFY(s->viewCoveredPieces());
        QVERIFY(!s->coveredSquareOpacity().isEmpty());
        QVERIFY(!s->board().fen().contains('u'));
        // A branch keeps the real layout too.
        s->selectRow(1);
        QVERIFY(s->playUci("i3i4"));
        QVERIFY(s->currentVariationId().startsWith("variation_"));
        QVERIFY(!s->board().fen().contains('u'));
        s->setViewCoveredPieces(false);
        QVERIFY(s->board().fen().contains('u'));
        QVERIFY(s->coveredSquareOpacity().isEmpty());
    }

    // Every line of every line switcher of the analysis move list, over games of both rule sets, Red
    // or Black first, with lines from the route and from the board: the piece and text the menu
    // shows read as the rules' notation of a legal move of the position it is played from.
    void everyMenuLineIsALegalMove_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("gameType");
        QTest::addColumn<QVariantList>("routeLines");
        QTest::addColumn<QStringList>("played");  // "row uci": a move played on the board after that row
        const QVariantList lines{
            QVariantMap{{"currentId", 8}, {"parentId", 0}, {"moveIndex", 5}, {"moves", QVariantList{"c3c4", "g6g5"}}},
            QVariantMap{{"currentId", 9}, {"parentId", 8}, {"moveIndex", 6}, {"moves", QVariantList{"c6c5"}}},
            QVariantMap{{"currentId", 4}, {"parentId", 0}, {"moveIndex", 2}, {"moves", QVariantList{"b9c7", "b0c2"}}}};
        QTest::newRow("red first, route lines") << QString() << 1 << lines << QStringList{"3 a3a4", "0 c6c5"};
        QTest::newRow("black first") << kLayout + " b - - 0 1" << 1 << QVariantList{}
                                     << QStringList{"2 c6c5", "2 b9c7", "3 b2d2"};
        QTest::newRow("hidden pieces") << kLayout + " w - - 0 1" << 3 << QVariantList{}
                                       << QStringList{"1 i3i4", "1 c3c4", "3 a0a2"};
    }
    void everyMenuLineIsALegalMove() {
        QFETCH(QString, fen);
        QFETCH(int, gameType);
        QFETCH(QVariantList, routeLines);
        QFETCH(QStringList, played);
        const QStringList moves = fen.startsWith(kLayout + " b") ? QStringList{"h7e7", "h0g2", "h9g7", "b0c2", "i9h9"}
                                                                 : kGame;
        QVariantMap extra{{"movesUci", QVariant(moves)}, {"gameTypeId", gameType}};
        if (!routeLines.isEmpty()) extra.insert("variations", routeLines);
        auto s = started(routeArgs(extra, fen));
        QVERIFY(ready(*s));
        for (const QString& step : played) {
            s->selectVariation("main");
            s->selectRow(step.section(' ', 0, 0).toInt());
            QVERIFY2(s->playUci(step.section(' ', 1)), qPrintable(step));
        }
        const bool hidden = s->isBlindChess();
        QWidget window;
        window.resize(420, 900);
        int walked = 0;
        // From every line's point of view, as the page shows it.
        for (const AnalysisVariation& line : s->variations()) {
            s->selectVariation(line.id);
            const QList<MoveHistoryEntry> rows = s->historyEntries();
            MoveHistoryPanel::Params params;
            params.moves = rows;
            params.variations = s->rowBranches();
            params.currentVariationId = s->currentVariationId();
            params.vertical = true;
            auto* panel = new MoveHistoryPanel(params, &window);
            panel->resize(400, 880);
            window.show();
            for (int row = 0; row < rows.size(); ++row) {
                VariationPanel* chip = panel->variationPanelAt(row);
                if (!chip) continue;
                const QString before = row == 0 ? *s->variationStartFen("main") : *rows[row - 1].fen;
                const LegalNotations legal = legalNotationsOf(before, hidden);
                chip->openMenu();
                QVERIFY(chip->menu());
                const QList<QLabel*> shown = chip->menu()->findChildren<QLabel*>("variationMoveLabel");
                QCOMPARE(shown.size(), chip->choices().size());
                for (int k = 0; k < chip->choices().size(); ++k) {
                    const VariationChoice& c = chip->choices()[k];
                    const VariationMoveLabel label = variationMoveLabel(c.moveText, c.moveIndex);
                    QCOMPARE(shown[k]->text(), label.text);
                    const QString read = (label.piece ? QString(QChar(pieceTypeLetter(*label.piece))).toUpper() : QString()) +
                                         label.text;
                    const QString where = QStringLiteral("%1, row %2, %3: \"%4\"").arg(line.id).arg(row).arg(c.id, read);
                    QVERIFY2(legal.texts.contains(read), qPrintable(where + " is no move of " + before));
                    QVERIFY2(label.side == legal.side, qPrintable(where + " is drawn for the side not to move"));
                    ++walked;
                }
                chip->closeMenu();
            }
            delete panel;
        }
        QVERIFY(walked >= 4);
    }

    // A hidden-piece game whose pieces turn up as other types than the usual layout: each row is
    // named by the rules from the move's reveal letter, not shown as its squares.
    void hiddenGameRowsAreNamedByTheRules() {
        // The piece on h2 turns up as a horse and then moves as one; Black's b9 piece as a soldier.
        const QStringList moves{"h2e2n", "b9c7p", "e2c1", "a6a5"};
        auto s = started(routeArgs({{"gameTypeId", 3}, {"movesUci", QVariant(moves)}}));
        QVERIFY(ready(*s));
        const QList<MoveHistoryEntry> rows = s->historyEntries();
        QCOMPARE(rows.size(), moves.size());
        const QStringList expected{"N?2=5", "P?2+2", "N5-7", "P?1+1"};
        for (int i = 0; i < rows.size(); ++i) {
            const QString shown = rows[i].hidden() ? rows[i].notation.left(1) + u'?' + rows[i].notation.mid(1)
                                                   : rows[i].notation;
            QCOMPARE(shown, expected[i]);
            const QString before = i == 0 ? *s->variationStartFen("main") : *rows[i - 1].fen;
            QCOMPARE(moveNotationIn(before, moves[i], true), std::optional<QString>(expected[i]));
        }
        QCOMPARE(findVariation(s->variations(), "main")->moves, expected);
    }

    void serverGameQualitiesAndScores() {
        DevServer server;
        QVERIFY(server.listen(0));
        server.analysis().setClassifyMoveTimeMs(40);
        // Red's fourth move gives a chariot for a cannon.
        const QStringList moves{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "h0h7", "h9h7"};
        Json list = Json::array();
        for (const auto& m : moves) list.push_back(m.toStdString());
        server.analysis().addGame(Json{{"game_id", "blunder"}, {"game_type_id", 2}, {"moves", list}});
        auto client = clientFor(server);
        auto s = started(routeArgs({{"gameId", "blunder"}}), client);
        for (int i = 0; i < 400 && !s->historyReady(); ++i) QTest::qWait(25);
        QVERIFY(s->historyReady());
        QCOMPARE(s->variations().first().name, QString("Ván đấu"));
        QCOMPARE(s->qualityAtRow(6), std::optional<QString>("Blunder"));
        s->selectRow(6);
        QCOMPARE(s->selectedMoveQuality(), std::optional<QString>("Blunder"));
        QVERIFY(s->evaluation() && *s->evaluation() < -2.0);  // swung to Black
        QCOMPARE(s->qualityKeys().value(6), QString("ply:7"));
        // A branch's own positions have none.
        s->selectRow(5);
        QVERIFY(s->playUci("c3c4"));
        QVERIFY(!s->qualityAtRow(6));
        QVERIFY(s->qualityAtRow(5));
        // Asked again: classified once.
        auto again = started(routeArgs({{"gameId", "blunder"}}), client);
        QVERIFY(ready(*again));
        QCOMPARE(server.analysis().classifiedGames(), 1);
    }

    void serverRowsByPly() {
        DevServer server;
        QVERIFY(server.listen(0));
        // A repeated move text with two qualities; Black moves first.
        const QString fen = kLayout + " b - - 0 1";
        Json rows = Json::array();
        const char* texts[] = {"h7e7", "h2e2", "e7h7", "e2h2", "h7e7", "h2e2"};
        const char* qualities[] = {"Good", "Best Move", "Inaccuracy", "Good", "Excellent", "Mistake"};
        for (int i = 0; i < 6; ++i)
            rows.push_back(Json{{"ply", i + 1}, {"move_uci", texts[i]}, {"quality", qualities[i]}, {"move_score", -10 * (i + 1)}});
        server.analysis().addGame(Json{{"game_id", "rep"}, {"start_fen", fen.toStdString()}, {"moves", rows}});
        auto client = clientFor(server);
        server.analysis().scriptNext(devserver::AnalysisModule::Script::rowsShuffled);
        auto s = started(routeArgs({{"gameId", "rep"}}), client);
        QVERIFY(ready(*s));
        QCOMPARE(s->variations().first().movesUci.first(), QString("h7e7"));  // sorted by ply
        QCOMPARE(s->qualityAtRow(1), std::optional<QString>("Good"));  // row 0 is the start
        QCOMPARE(s->qualityAtRow(5), std::optional<QString>("Excellent"));
        QCOMPARE(s->scoreAtRow(1), std::optional<double>(-0.1));
        QCOMPARE(s->scoreAtRow(6), std::optional<double>(-0.6));
        // Rows without "ply" come first, then numbered by position; data as a list.
        server.analysis().scriptNext(devserver::AnalysisModule::Script::rowsWithoutPly);
        auto t = started(routeArgs({{"gameId", "rep"}}), client);
        QVERIFY(ready(*t));
        QCOMPARE(t->variations().first().movesUci.size(), 6);
        QCOMPARE(t->qualityAtRow(3), std::optional<QString>("Inaccuracy"));
        server.analysis().scriptNext(devserver::AnalysisModule::Script::dataAsList);
        auto u = started(routeArgs({{"gameId", "rep"}}), client);
        QVERIFY(ready(*u));
        QCOMPARE(u->board().fen(), kLayout + " w - - 0 1");  // a bare list carries no start
        // Black's moves from Red's turn: the line ends at the first, no squares shown as moves.
        QVERIFY(u->variations().first().movesUci.isEmpty());
        QVERIFY(u->historyEntries().size() <= 1);
        server.analysis().scriptNext(devserver::AnalysisModule::Script::dataAsOneMove);
        auto w = started(routeArgs({{"gameId", "rep"}}), client);
        QVERIFY(ready(*w));
        QVERIFY(w->variations().first().movesUci.isEmpty());  // Black's move from Red's turn, as above
    }

    // A game whose record goes wrong part way shows the moves up to there and
    // never a refused move's squares as if they were its notation.
    void aRefusedMoveEndsTheLine() {
        DevServer server;
        QVERIFY(server.listen(0));
        // The third move runs a rook through its own pawn.
        Json rows = Json::array();
        for (const char* m : {"h2e2", "h9g7", "a0a5", "h0g2"})
            rows.push_back(Json{{"ply", rows.size() + 1}, {"move_uci", m}, {"quality", "Good"}, {"move_score", 0}});
        server.analysis().addGame(Json{{"game_id", "bad"}, {"moves", rows}});
        auto s = started(routeArgs({{"gameId", "bad"}}), clientFor(server));
        QVERIFY(ready(*s));
        QCOMPARE(s->variations().first().movesUci, (QStringList{"h2e2", "h9g7"}));
        QCOMPARE(s->variations().first().moves.size(), 2);
        for (const MoveHistoryEntry& row : s->historyEntries()) QVERIFY2(!row.notation.contains(u'a'), qPrintable(row.notation));
    }

    void failedLoadsLeaveAUsableBoard_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("status 500") << 0;
        QTest::newRow("malformed") << 1;
        QTest::newRow("unknown game") << 2;
    }
    void failedLoadsLeaveAUsableBoard() {
        QFETCH(int, kind);
        DevServer server;
        QVERIFY(server.listen(0));
        server.analysis().addGame(Json{{"game_id", "g"}, {"moves", Json::array({"h2e2"})}});
        if (kind == 0) server.script("/api/users/moves", Fault::withStatus(500, Json{{"message", "boom"}}));
        if (kind == 1) server.script("/api/users/moves", Fault::malformedJson());
        auto client = clientFor(server);
        AnalysisSession s(routeArgs({{"gameId", kind == 2 ? "missing" : "g"}}), {client});
        QSignalSpy failed(&s, &AnalysisSession::gameLoadFailed);
        s.start();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(s.historyReady());
        QVERIFY(s.variations().first().movesUci.isEmpty());
        QVERIFY(s.playUci("h2e2"));
        QCOMPARE(s.variations().first().movesUci, QStringList{"h2e2"});
    }

    void stalledLoadStopsWithTheSession() {
        DevServer server;
        QVERIFY(server.listen(0));
        server.script("/api/users/moves", Fault::stalled());
        auto client = clientFor(server);
        auto s = started(routeArgs({{"gameId", "g"}}), client);
        QTRY_COMPARE(server.requestsTo("/api/users/moves").size(), 1);
        QVERIFY(!s->historyReady());
        QVERIFY(!s->playUci("h2e2"));  // nothing to play on until the game is there
        s.reset();
        QTest::qWait(20);
    }

    void longGameIsBuiltInPieces() {
        QStringList moves;
        for (int i = 0; i < 63; ++i) moves << "h0g2" << "h9g7" << "g2h0" << "g7h9";
        AnalysisSession::Options options;
        auto s = std::make_unique<AnalysisSession>(routeArgs({{"movesUci", QVariant(moves)}}), options);
        QList<int> published;
        connect(s.get(), &AnalysisSession::changed, this, [&] {
            if (!s->historyReady()) published << int(s->historyEntries().size());
        });
        s->start();
        QTRY_VERIFY(s->historyReady());
        QCOMPARE(published, (QList<int>{100, 200}));
        QCOMPARE(s->historyEntries().size(), 252);
        // Destroyed mid-build: the next piece does not run.
        auto d = std::make_unique<AnalysisSession>(routeArgs({{"movesUci", QVariant(moves)}}), options);
        d->start();
        QCoreApplication::processEvents();
        d.reset();
        QTest::qWait(10);
    }
};

QTEST_MAIN(TestAnalysisSession)
#include "test_analysis_session.moc"
