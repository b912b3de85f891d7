// Engine analysis of the analysis session's position: the sign rule, the
// reading of both reply forms, the arrows and the tapped piece's scores;
// then over a real WebSocket to the development server (fairy-stockfish):
// the task frame, real figures with Red and Black to move, and the failures
// (socket down, replies out of order, a silent engine, an "error" reply,
// a time-out, deleting the shown line).
#include "analysis/page/engine_analysis.h"

#include "analysis/page/analysis_session.h"
#include "core/app_analytics.h"
#include "core/local_store.h"
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "devserver/ws_module.h"
#include "services/access_token_source.h"
#include "services/app_config_service.h"
#include "services/engine_line_score.h"
#include "services/engine_tasks.h"
#include "services/system_event_router.h"
#include "services/ws_repo.h"
#include "test_env.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::EngineModule;

namespace {

// Ranks run from Black's back rank, 9, down to Red's, 0, and files a to i from left to right. The
// "w" gives Red the move.
const QString kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
// Black to move; Red's chariot on i7 hangs to Black's chariot on i9.
const QString kBlackWinsChariot = "rnbakabnr/9/1c5cR/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABN1 b - - 0 1";

// A missing engine skips the test on a developer's machine; on CI the test goes on and fails, so
// it can't drop out unnoticed. QSKIP returns from the function it is written in, so the macro
// belongs in the test slot itself, not in a helper.
#define NEED_FAIRY_STOCKFISH()                                                  \
    do {                                                                        \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) \
            QSKIP("fairy-stockfish is not installed");                          \
    } while (false)

// JSON in the tables is written with single quotes.
Json js(const char* text) { return Json::parse(QString::fromUtf8(text).replace('\'', '"').toStdString()); }

// One list shared by the message handler, which is a plain function without state of its own, and
// by every Rig. As a function-local static it is built on first use.
QStringList& capturedLines() {
    static QStringList lines;
    return lines;
}

// Messages without the tag are dropped, not passed on to the handler that was there before.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.startsWith("[XiangqiAnalytic]")) capturedLines() << text;
}

class FixedToken : public AccessTokenSource {
public:
    // Answers at once, inside the call. The text must equal the token that Rig allows on the
    // server.
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(QString("tok-analysis")); }
};

// The scores in the engine's order, "key=value".
QString scoresText(const EngineAnalysis& e) {
    // Reads each score without a check, so it also relies on every key in the engine's order
    // having one. QString::number prints the shortest usual form: -2.0 becomes "-2" and 0.10
    // becomes "0.1", which is how the tables write them.
    QStringList out;
    for (const QString& k : e.moveKeysInEngineOrder()) out << k + "=" + QString::number(*e.moveScore(k));
    return out.join(' ');
}

// A QMap iterates by key, so the text is sorted by square whatever the engine's order was: h2
// before b0 in a reply still gives "b0=0.2 h2=0.35".
QString mapText(const QMap<QString, double>& m) {
    QStringList out;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) out << it.key() + "=" + QString::number(it.value());
    return out.join(' ');
}

// Keeps the board's own order of arrows. A colour that is neither of the two known ones prints
// ":?", which matches no expected text.
QString arrowsText(const BoardState& b) {
    QStringList out;
    for (const BoardArrow& a : b.arrows())
        out << QString::fromStdString(squareToCoordinate(a.from) + squareToCoordinate(a.to)) +
                   (a.color == EngineAnalysis::kBestArrow ? ":green" : a.color == EngineAnalysis::kReplyArrow ? ":orange" : ":?");
    return out.join(' ');
}

// Row 0 is Black's back rank, so ranks are turned round: "h2" gives row 9 - 2 = 7 and column 7.
// The name is not checked; it must be a letter a to i and one digit.
BoardSquare sq(const char* name) { return BoardSquare{9 - (name[1] - '0'), name[0] - 'a'}; }

// A session at a position and its analysis, over the development server.
struct Rig {
    // Declared first and so destroyed last: the connection, the repo and the service built on it
    // are gone before the server is.
    DevServer server;
    FixedToken tokens;
    AppConfigService config{nullptr, {}};
    std::unique_ptr<WsConnection> connection;
    std::unique_ptr<WsRepo> repo;
    SystemEventRouter router;
    std::unique_ptr<EngineTaskService> service;
    // Shared with the analytics object, so a test can read back the events that object has sent.
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();
    AppAnalytics analytics{events};
    std::unique_ptr<AnalysisSession> session;
    std::unique_ptr<EngineAnalysis> engine;
    // Counts how often the engine asked for a connection. Tests that connect beforehand, or only
    // apply replies by hand, expect it to stay 0.
    int connectAttempts = 0;
    // Read anew at each request, so a test can shorten the limit halfway through.
    int timeoutMs = 5000;
    QList<Json> replies;  // what the engine answered, in arrival order

    // A position already set in args wins over the fen parameter, which only fills the gap.
    explicit Rig(const QString& fen = kStart, AnalyticArgs args = {}) {
        // Port 0 lets the system choose a free port, so parallel runs don't collide. Without a
        // port no test could mean anything, hence the abort.
        if (!server.listen(0)) qFatal("no port");
        server.ws().allowToken("tok-analysis");
        // Keeps a real search far below the 5000 ms request limit.
        server.engine().setSearchTimeCapMs(150);
        connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
        repo = std::make_unique<WsRepo>(connection.get(), [this] { return &tokens; }, &config, [] {});
        router.attach(repo.get());
        service = std::make_unique<EngineTaskService>(repo.get(), &router);
        if (!args.fen) args.fen = fen;
        session = std::make_unique<AnalysisSession>(args, AnalysisSession::Options{});
        // These four callbacks are how the engine analysis reaches the connection, the task
        // service and the analytics, which lets the Rig count, record and shorten things on the
        // way.
        EngineAnalysis::Backend b;
        b.isConnected = [this] { return repo->isConnected(); };
        // The result of the attempt is dropped: done runs after a refusal as well as after a
        // success. Whether the socket is up has to be read from isConnected afterwards.
        b.ensureConnected = [this](std::function<void()> done) {
            ++connectAttempts;
            repo->connect("tok-analysis", [done](std::optional<QString>) { done(); });
        };
        // The limit passed in is ignored in favour of timeoutMs. The reply is recorded before it
        // is handed on, so a test that sees replies grow must still give the event loop a moment
        // before it checks the scores.
        b.request = [this](Json& task, int) {
            return service->request(task, timeoutMs).then([this](const Json& reply) {
                replies << reply;
                return reply;
            });
        };
        b.logUseAnalysis = [this](const QString& mode) { analytics.logUseAnalysis(mode); };
        engine = std::make_unique<EngineAnalysis>(session.get(), b);
        // The two objects need each other: the engine is built on the session, and the session
        // clears the engine's figures through this callback. Playing a move relies on it.
        session->setAnalysisClearer([this] { engine->clearAnalysis(); });
        // Deleting the line on show thus asks for an analysis just as the panel's own button does.
        QObject::connect(session.get(), &AnalysisSession::shownLineRemoved, engine.get(),
                         &EngineAnalysis::requestAnalysisFromPanel);
        // Comes after the wiring, so whatever start() triggers already finds the callbacks in
        // place.
        session->start();
        // The list outlives each Rig. Emptied here, it holds only what this test logs.
        capturedLines().clear();
    }
    // Done by hand because replies is declared after the engine and would otherwise be destroyed
    // before it, although the engine's request callback appends to it. The service goes next,
    // while its repo and router still exist.
    ~Rig() {
        engine.reset();
        service.reset();
    }
    // Connected, and the server's engine started: its start on a loaded
    // machine is no part of a task's time.
    bool connectNow() {
        // Shared with the callback, so the flag still exists if the warm-up ends after the wait
        // has given up.
        auto warm = std::make_shared<bool>(false);
        server.engine().warmUp([warm] { *warm = true; });
        // The outer optional tells whether the callback has run, the inner one holds its error
        // text. Connected therefore means a set outer value with an empty inner one.
        std::optional<std::optional<QString>> result;
        repo->connect("tok-analysis", [&](std::optional<QString> e) { result = e; });
        // Waits for both the handshake and the warm engine. The result is read only after a
        // successful wait, so it is set by then.
        return QTest::qWaitFor([&] { return result.has_value() && *warm; }, 30000) && !result->has_value();
    }
    // Taken from the frames the server received, not from what the client meant to send; an empty
    // list proves that nothing went out.
    QList<Json> tasks() {
        QList<Json> out;
        for (const auto& r : server.ws().receivedNamed("engine:task")) out << r.message["engineTask"];
        return out;
    }
    // Analyze and wait until the busy flag drops.
    bool analyze(double count = 1) {
        // True means only that the run has ended, be it with figures, an error or a time-out, so
        // callers check the outcome separately. The request must raise the busy flag at once, or
        // the wait would end before the work began. Its 8000 ms exceed the 5000 ms request limit,
        // which leaves room for a time-out to be reported first.
        engine->setBestMoveCount(count);
        engine->requestAnalysisFromPanel();
        return QTest::qWaitFor([&] { return !engine->isAnalyzing(); }, 8000);
    }
    QStringList logs() const { return capturedLines(); }
    // Matches any part of a captured line, so a test may leave out the tag or the tail.
    bool logged(const QString& text) const {
        return std::any_of(capturedLines().begin(), capturedLines().end(), [&](const QString& l) { return l.contains(text); });
    }
};

// The older form of a newer reply: the same lines, "score" and "ponder_moves".
Json olderForm(const Json& reply) {
    // Every line must carry "move", "evaluation" and "principal_variation"; the reply is const,
    // and nlohmann/json does not allow reading a missing key from a const object.
    Json lines = Json::array();
    for (const Json& v : reply["result"]["move_variations"]) {
        Json ponder = Json::array();
        const Json& pv = v["principal_variation"];
        // Starts at 1 because a variation begins with the move itself: h2e2 h9g7 h0g2 leaves h9g7
        // h0g2 to ponder.
        for (size_t i = 1; i < pv.size(); ++i) ponder.push_back(pv[i]);
        lines.push_back(Json{{"move", v["move"]}, {"score", v["evaluation"]}, {"ponder_moves", ponder}});
    }
    Json older = reply;
    // In this form the result is the list itself, without an object around it.
    older["result"] = lines;
    return older;
}

}  // namespace

// The slots before the development server part hand replies straight to applyAnalysisResult and
// send nothing. Those after it go through the socket: the ones that need real figures begin with
// the engine check, the others script the server's answer and run without an engine. Each test
// builds its own Rig, so no state passes from one to the next except the captured lines, which Rig
// empties.
class TestEngineAnalysis : public QObject {
    Q_OBJECT
    QTemporaryDir store_;
    // Kept so that the end of the run can put the earlier handler back.
    QtMessageHandler previous_ = nullptr;

private slots:
    void initTestCase() {
        // Points the store at a temporary directory, so a run neither reads nor changes the user's
        // own data.
        LocalStore::setDefaultDirectory(store_.path());
        previous_ = qInstallMessageHandler(captureMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(previous_); }

    // Reply figures are Red's: the position's evaluation keeps them, the
    // mover's score turns them round for Black.
    void signRule_data() {
        // Centipawns are divided by 100 and a mate counts as 100 with its sign. For "black mates
        // in 2" the engine says -2, Red being mated: the evaluation is -100, and turned round for
        // Black the mover's score is +100.
        QTest::addColumn<bool>("red");
        QTest::addColumn<int>("cp");
        QTest::addColumn<int>("mate");  // 0: none
        QTest::addColumn<double>("evaluation");
        QTest::addColumn<double>("mover");
        QTest::newRow("red +150") << true << 150 << 0 << 1.5 << 1.5;
        QTest::newRow("black +150") << false << 150 << 0 << 1.5 << -1.5;
        QTest::newRow("black -420") << false << -420 << 0 << -4.2 << 4.2;
        QTest::newRow("red mates in 3") << true << 0 << 3 << 100.0 << 100.0;
        QTest::newRow("red mated in 2") << true << 0 << -2 << -100.0 << -100.0;
        QTest::newRow("black mates in 2") << false << 0 << -2 << -100.0 << 100.0;
        QTest::newRow("black mated in 4") << false << 0 << 4 << 100.0 << -100.0;
    }
    void signRule() {
        QFETCH(bool, red);
        QFETCH(int, cp);
        QFETCH(int, mate);
        QFETCH(double, evaluation);
        QFETCH(double, mover);
        // First the shared rule alone, then the same numbers through the page, so a failure shows
        // which of the two is off.
        const EngineLineScore s = engineLineScore(cp, mate ? std::optional<int>(mate) : std::nullopt, red);
        QCOMPARE(s.evaluation, evaluation);
        QCOMPARE(s.moverScore, mover);
        // The page applies the same rule to a reply in either form.
        Rig r(red ? kStart : "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1");
        // The move has to belong to the side to move, hence the mirrored cannon move for Black.
        const std::string move = red ? "h2e2" : "h7e7";
        Json line{{"move", move}, {"evaluation", cp}, {"principal_variation", Json::array({move})}};
        // The key is left out when there is no mate; a 0 would be a value to read.
        if (mate) line["mate_in"] = mate;
        r.engine->applyAnalysisResult(Json{{"result", {{"move_variations", Json::array({line})}}}});
        // Maps are keyed with a dash between the squares: h2e2 is looked up as "h2-e2".
        const QString key = QString::fromStdString(move.substr(0, 2) + "-" + move.substr(2));
        QCOMPARE(r.engine->moveScore(key), std::optional<double>(mover));
        QCOMPARE(r.engine->evaluation(), std::optional<double>(evaluation));
        // The distance loses its sign: mated in 2 and mating in 2 both give 2.
        QCOMPARE(r.engine->mateDistance(), mate ? std::optional<int>(std::abs(mate)) : std::nullopt);
        // The older line built here has no field for a mate, so only the centipawn rows can be
        // repeated in it.
        if (!mate) {
            r.engine->applyAnalysisResult(Json{{"result", Json::array({Json{{"move", move}, {"score", cp}}})}});
            QCOMPARE(r.engine->moveScore(key), std::optional<double>(mover));
            QCOMPARE(r.engine->evaluation(), std::optional<double>(evaluation));
        }
    }

    void readingReplies_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("scores");
        QTest::addColumn<QString>("squares");
        QTest::addColumn<QString>("arrows");
        QTest::addColumn<QString>("evaluation");  // "" none
        const QString black = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1";
        // h2 has two scored moves, 0.35 and 0.1, and its square keeps the higher. The orange arrow
        // is the second move of the best line's variation.
        QTest::newRow("two lines, red")
            << kStart
            << "{'result':{'move_variations':[{'move':'h2e2','evaluation':35,'principal_variation':['h2e2','h9g7','h0g2']},"
               "{'move':'h2h6','evaluation':10,'principal_variation':['h2h6']},"
               "{'move':'b0c2','evaluation':20,'principal_variation':['b0c2','b9c7']}]}}"
            << "h2-e2=0.35 h2-h6=0.1 b0-c2=0.2" << "b0=0.2 h2=0.35" << "h2e2:green h9g7:orange" << "0.35";
        // Red's 150 and 200 become -1.5 and -2 for Black, so h7e7 is the better move although its
        // raw figure is the smaller. The evaluation stays Red's, 1.5.
        QTest::newRow("black to move") << black
                                       << "{'result':{'move_variations':[{'move':'h7e7','evaluation':150,"
                                          "'principal_variation':['h7e7','h0g2']},{'move':'b7e7','evaluation':200}]}}"
                                       << "h7-e7=-1.5 b7-e7=-2" << "b7=-2 h7=-1.5" << "h7e7:green h0g2:orange" << "1.5";
        QTest::newRow("one-move line: no reply arrow")
            << kStart << "{'result':{'move_variations':[{'move':'h2e2','evaluation':35,'principal_variation':['h2e2']}]}}"
            << "h2-e2=0.35" << "h2=0.35" << "h2e2:green" << "0.35";
        // b0 and h2 share the top score, and b0 has it twice. The arrows follow the line that came
        // first.
        QTest::newRow("equal best: the first wins")
            << kStart
            << "{'result':{'move_variations':[{'move':'b0c2','evaluation':80,'principal_variation':['b0c2','b9c7']},"
               "{'move':'h2e2','evaluation':80,'principal_variation':['h2e2','h9g7']},"
               "{'move':'b0a2','evaluation':80}]}}"
            << "b0-c2=0.8 h2-e2=0.8 b0-a2=0.8" << "b0=0.8 h2=0.8" << "b0c2:green b9c7:orange" << "0.8";
        // Three lines drop out: h2h9 has a mate but no evaluation, "h2" is no whole move, and '12'
        // is a text. The evaluation is expected empty even though b2e2 scores 100; the reply's
        // first line has no figure here.
        QTest::newRow("mates and a line without evaluation")
            << kStart
            << "{'result':{'move_variations':[{'move':'h2h9','mate_in':1},{'move':'h2e2','evaluation':0,'mate_in':-2},"
               "{'move':'b2e2','evaluation':0,'mate_in':3,'principal_variation':['b2e2']},{'move':'h2','evaluation':5},"
               "{'move':'b0c2','evaluation':'12'}]}}"
            << "h2-e2=-100 b2-e2=100" << "b2=100 h2=-100" << "b2e2:green" << "";
        // A whole number counts as centipawns, a real one as pawns already: 35 gives 0.35, while
        // 0.2 and -0.35 stay as they are. The line with the text score is left out.
        QTest::newRow("older form")
            << kStart
            << "{'result':[{'move':'h2e2','score':35,'ponder_moves':['h9g7','h0g2']},{'move':'b0c2','score':0.2,"
               "'ponder_moves':[]},{'move':'c3c4','score':'x'},{'move':'g3g4','score':-0.35}]}"
            << "h2-e2=0.35 b0-c2=0.2 g3-g4=-0.35" << "b0=0.2 g3=-0.35 h2=0.35" << "h2e2:green h9g7:orange" << "0.35";
        // A result in an unknown form still counts as a reply, so the old figures go and nothing
        // takes their place.
        QTest::newRow("neither form clears") << kStart << "{'result':{'lines':[]}}"
                                             << "" << "" << "" << "";
        QTest::newRow("no result clears") << kStart << "{'status':'completed'}" << "" << "" << "" << "";
    }
    void readingReplies() {
        QFETCH(QString, fen);
        QFETCH(QString, reply);
        QFETCH(QString, scores);
        QFETCH(QString, squares);
        QFETCH(QString, arrows);
        QFETCH(QString, evaluation);
        Rig r(fen);
        // Whatever was there before is replaced.
        r.engine->applyAnalysisResult(js("{'result':{'move_variations':[{'move':'i0i1','evaluation':-999}]}}"));
        // Makes sure the first reply was really taken in; without that, the last check of this
        // test would prove nothing.
        QVERIFY(r.engine->moveScore("i0-i1"));
        r.engine->applyAnalysisResult(js(reply.toUtf8().constData()));
        r.engine->showBestMoveArrows();
        QCOMPARE(scoresText(*r.engine), scores);
        QCOMPARE(mapText(r.engine->bestScoreBySquare()), squares);
        QCOMPARE(arrowsText(r.session->board()), arrows);
        // No evaluation is written as an empty text, which keeps it apart from an evaluation of 0,
        // written "0".
        QCOMPARE(r.engine->evaluation() ? QString::number(*r.engine->evaluation()) : QString(), evaluation);
        QVERIFY(!r.engine->moveScore("i0-i1"));
    }

    void mateMaps() {
        Rig r;
        r.engine->applyAnalysisResult(js("{'result':{'move_variations':[{'move':'h2e2','evaluation':0,'mate_in':-2},"
                                         "{'move':'h2h9','evaluation':0,'mate_in':5},{'move':'h2h6','evaluation':0,'mate_in':2},"
                                         "{'move':'b0c2','evaluation':10}]}}"));
        // Signs are dropped here, so the -2 of the first line reads as 2.
        QCOMPARE(r.engine->mateDistance(), std::optional<int>(2));
        QCOMPARE(r.engine->mateByMove().value("h2-h9"), 5);
        // The smallest distance, the first of equals.
        QCOMPARE(r.engine->mateBySquare().value("h2"), -2);
        // A square whose moves carry no mate has no entry at all, not a 0.
        QVERIFY(!r.engine->mateBySquare().contains("b0"));
        // The board writes mates as "M<n>": ±(10000 − n) by the mover's side.
        QCOMPARE(r.engine->boardMoveScores().value("h2-e2"), -9998.0);
        // A mate in 5 is 10000 - 5 = 9995, so nearer mates rank higher; h2e2, which gets the mover
        // mated in 2, is -(10000 - 2).
        QCOMPARE(r.engine->boardMoveScores().value("h2-h9"), 9995.0);
        // An ordinary score passes through unchanged, 10 centipawns as 0.1.
        QCOMPARE(r.engine->boardMoveScores().value("b0-c2"), 0.1);
        // Positive although mateBySquare holds -2 for h2: the best of its scores is +100, since
        // two of its moves give mate, and 10000 - 2 = 9998.
        QCOMPARE(r.engine->boardSquareScores().value("h2"), 9998.0);
        // Target scores exist only for a tapped square, so the tap has to come first.
        r.engine->showScoresForSquare(sq("h2"));
        QCOMPARE(r.engine->boardTargetScores().value("e2"), -9998.0);
    }

    // The board callbacks over one reply on the start position.
    void tappedPieceAndSelection() {
        // The steps build on each other: each starts from the tap, selection or arrows the one
        // before it left, so they can't be reordered singly.
        Rig r;
        BoardState& b = r.session->board();
        r.engine->applyAnalysisResult(
            js("{'result':{'move_variations':[{'move':'h2e2','evaluation':35,'principal_variation':['h2e2','h9g7']},"
               "{'move':'b0c2','evaluation':20,'principal_variation':['b0c2']},{'move':'h2h6','evaluation':10}]}}"));
        r.engine->showBestMoveArrows();
        QCOMPARE(arrowsText(b), QString("h2e2:green h9g7:orange"));
        // A tap on the cannon: its targets' scores and its best move.
        r.engine->showScoresForSquare(sq("h2"));
        QCOMPARE(r.engine->scoreSquare(), std::optional<QString>("h2"));
        QCOMPARE(mapText(r.engine->scoreTargets()), QString("e2=0.35 h6=0.1"));
        // Unchanged, because the best move of the whole position happens to start on this square.
        QCOMPARE(arrowsText(b), QString("h2e2:green h9g7:orange"));
        r.engine->showScoresForSquare(sq("b0"));
        QCOMPARE(mapText(r.engine->scoreTargets()), QString("c2=0.2"));
        // The variation of b0c2 has just one move, so no reply arrow follows.
        QCOMPARE(arrowsText(b), QString("b0c2:green"));
        // The same square again hides them and brings back the best move.
        r.engine->showScoresForSquare(sq("b0"));
        QVERIFY(!r.engine->scoreSquare());
        QVERIFY(r.engine->scoreTargets().isEmpty());
        QCOMPARE(arrowsText(b), QString("h2e2:green h9g7:orange"));
        // A piece without scored moves: its square, no scores, no arrow.
        r.engine->showScoresForSquare(sq("a3"));
        QCOMPARE(r.engine->scoreSquare(), std::optional<QString>("a3"));
        QVERIFY(r.engine->scoreTargets().isEmpty());
        QCOMPARE(arrowsText(b), QString());
        // Tapping nothing ends the display like a second tap on the same square.
        r.engine->showScoresForSquare(std::nullopt);
        QCOMPARE(arrowsText(b), QString("h2e2:green h9g7:orange"));
        // A held board selection: taps change nothing; a previewed target shows its move.
        r.engine->selectSquare(sq("h2"));
        QCOMPARE(arrowsText(b), QString());
        r.engine->showScoresForSquare(sq("b0"));
        QVERIFY(!r.engine->scoreSquare());
        r.engine->previewMove(sq("h2"), sq("h6"));
        // Only the previewed move is drawn, even though it is not the best one of its piece.
        QCOMPARE(arrowsText(b), QString("h2h6:green"));
        r.engine->previewMove(sq("h2"), sq("h5"));
        // h2h5 was not in the reply, so there is nothing to draw.
        QCOMPARE(arrowsText(b), QString());
        // Drops the previewed target but not the selection, which is why the best move stays
        // hidden until resetBoardSelection.
        r.engine->clearTarget();
        QVERIFY(r.engine->hasBoardSelection());
        QCOMPARE(arrowsText(b), QString());
        r.engine->resetBoardSelection();
        QCOMPARE(arrowsText(b), QString("h2e2:green h9g7:orange"));
        // A move played on the board clears everything and asks nothing.
        QVERIFY(r.session->playUci("h2e2"));
        // Emptied through the clearer that Rig gave the session; the old figures belong to a
        // position no longer on the board.
        QVERIFY(r.engine->moveScores().isEmpty());
        QVERIFY(r.engine->bestScoreBySquare().isEmpty());
        QVERIFY(b.arrows().isEmpty());
        // Lets the event loop turn, so that a request queued by the move would show up in the
        // counts below.
        QTest::qWait(20);
        QCOMPARE(r.connectAttempts, 0);
        QVERIFY(r.tasks().isEmpty());
        // Without any analysis the arrows stay empty.
        r.engine->refreshArrows();
        QVERIFY(b.arrows().isEmpty());
    }

    // ---- Over the development server ----------------------------------------

    void taskFrameLogAndEvent() {
        NEED_FAIRY_STOCKFISH();
        Rig r;
        QVERIFY(r.connectNow());
        QVERIFY(r.analyze(1));
        // A count of 11 stands for all moves. The start position has 44 legal ones, so the frame
        // asks for 44 lines.
        QVERIFY(r.analyze(11));
        const QList<Json> tasks = r.tasks();
        QCOMPARE(int(tasks.size()), 2);
        for (const Json& t : tasks) {
            QCOMPARE(t["engine_type"], Json("pikafish"));
            QCOMPARE(t["task_type"], Json("best_move"));
            QCOMPARE(QString::fromStdString(t["fen"].get<std::string>()), kStart);
            // Only the type is checked, since the value is not fixed by the test.
            QVERIFY(t["client_task_id"].is_string());
        }
        QCOMPARE(tasks[0]["multipv"], Json(1));
        QCOMPARE(tasks[1]["multipv"], Json(44));
        QVERIFY(r.logged("[XiangqiAnalytic] Requesting WS analysis: fen=" + kStart + ", depth=10, multipv=1"));
        QVERIFY(r.logged("[XiangqiAnalytic] Requesting WS analysis: fen=" + kStart + ", depth=10, multipv=44"));
        // One event for each request, two in all, whatever number of lines was asked for.
        QCOMPARE(r.events->events.size(), size_t(2));
        for (const auto& e : r.events->events) {
            QCOMPARE(e.name, QString("use_analysis"));
            QCOMPARE(e.parameters, Json({{"mode", "ws"}}));
        }
        QCOMPARE(int(r.engine->moveScores().size()), 44);
        QCOMPARE(r.connectAttempts, 0);
    }

    void realFigures_data() {
        QTest::addColumn<QString>("fen");
        QTest::newRow("red to move") << kStart;
        // The start position after h2e2: the cannon stands on e2 and Black is to move.
        QTest::newRow("black to move") << "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1";
    }
    void realFigures() {
        NEED_FAIRY_STOCKFISH();
        QFETCH(QString, fen);
        Rig r(fen);
        QVERIFY(r.connectNow());
        QVERIFY(r.analyze(3));
        QCOMPARE(int(r.replies.size()), 1);
        const Json& lines = r.replies[0]["result"]["move_variations"];
        QVERIFY(lines.is_array() && lines.size() == 3);
        const Json& first = lines[0];
        const QString move = QString::fromStdString(first["move"].get<std::string>());
        // Built from the raw reply, since the engine's choice is not the same on every machine.
        // The second arrow is expected only when the variation goes on after the first move.
        QString expected = move + ":green";
        if (first["principal_variation"].size() > 1)
            expected += " " + QString::fromStdString(first["principal_variation"][1].get<std::string>()) + ":orange";
        QCOMPARE(arrowsText(r.session->board()), expected);
        QCOMPARE(r.engine->moveKeysInEngineOrder().first(), move.left(2) + "-" + move.mid(2, 2));
        // The same engine output in the older form gives the same maps.
        const auto scores = r.engine->moveScores();
        const auto squares = r.engine->bestScoreBySquare();
        // These are copies, taken before the next applyAnalysisResult replaces the maps they come
        // from.
        const auto replies = r.engine->replyMoves();
        const auto evaluation = r.engine->evaluation();
        r.engine->applyAnalysisResult(olderForm(r.replies[0]));
        QCOMPARE(r.engine->moveScores(), scores);
        QCOMPARE(r.engine->bestScoreBySquare(), squares);
        QCOMPARE(r.engine->replyMoves(), replies);
        QCOMPARE(r.engine->evaluation(), evaluation);
    }

    void blackWinsAChariot() {
        NEED_FAIRY_STOCKFISH();
        Rig r(kBlackWinsChariot);
        QVERIFY(r.connectNow());
        QVERIFY(r.analyze(3));
        // The best move takes the chariot (with the chariot or the horse).
        const BoardArrow best = r.session->board().arrows().first();
        QCOMPARE(best.to, sq("i7"));
        // More than three pawns for Black: below -3 in Red's evaluation, above 3 in the mover's
        // score of the square checked further down.
        QVERIFY(r.engine->evaluation() && *r.engine->evaluation() < -3);
        const QString from = QString::fromStdString(squareToCoordinate(best.from));
        const auto squares = r.engine->bestScoreBySquare();
        // The map is const, so a missing square reads as 0 and fails here instead of being added.
        QVERIFY(squares[from] > 3);
        for (auto it = squares.constBegin(); it != squares.constEnd(); ++it)
            QVERIFY2(it.value() <= squares[from], qPrintable(mapText(squares)));
    }

    // The server's older list form draws the same kind of figures.
    void olderFormFromTheServer() {
        NEED_FAIRY_STOCKFISH();
        Rig r;
        QVERIFY(r.connectNow());
        // The script has to be in place before the task is sent. It changes only the form of the
        // answer, the lines still come from the engine.
        r.server.engine().scriptNextTask({EngineModule::Script::Reply::olderForm});
        QVERIFY(r.analyze(2));
        QCOMPARE(int(r.replies.size()), 1);
        QVERIFY(r.replies[0]["result"].is_array());
        QCOMPARE(int(r.engine->moveScores().size()), 2);
        QVERIFY(r.engine->evaluation());
        QVERIFY(!r.session->board().arrows().isEmpty());
    }

    void socketDownSkips() {
        Rig r;
        // Refuses more handshakes than the single attempt expected below, so a repeated try could
        // not slip through unseen.
        r.server.ws().refuseHandshakes(10);
        r.engine->requestAnalysisFromPanel();
        // Busy from the moment of the request, while the connection is still being tried.
        QVERIFY(r.engine->isAnalyzing());
        QTRY_VERIFY_WITH_TIMEOUT(!r.engine->isAnalyzing(), 5000);
        QCOMPARE(r.connectAttempts, 1);
        QVERIFY(r.tasks().isEmpty());
        QVERIFY(r.logged("[XiangqiAnalytic] Skip analyze: ws_not_connected"));
        QVERIFY(!r.logged("Requesting WS analysis"));
        // The use is counted although no task went out.
        QCOMPARE(r.events->events.size(), size_t(1));
    }

    void repliesOutOfOrder() {
        NEED_FAIRY_STOCKFISH();
        Rig r;
        QVERIFY(r.connectNow());
        EngineModule::Script slow;
        // Holds the first answer until the second has gone, and for 700 ms, so the order is forced
        // and not left to chance.
        slow.afterNextReply = true;
        slow.delayMs = 700;
        r.server.engine().scriptNextTask(slow);
        r.engine->setBestMoveCount(1);
        r.engine->requestAnalysisFromPanel();
        // The first frame must have reached the server before the second is sent, or the slow
        // script might fall to the wrong task.
        QTRY_COMPARE(int(r.tasks().size()), 1);
        r.engine->setBestMoveCount(2);
        r.engine->requestAnalysisFromPanel();
        QTRY_COMPARE_WITH_TIMEOUT(int(r.replies.size()), 1, 5000);
        // The second (latest) came first: its two lines, and the panel is free.
        QCOMPARE(r.replies[0]["result"]["move_variations"].size(), size_t(2));
        // The flag follows the latest request alone; the first one is still unanswered at this
        // point.
        QTRY_VERIFY(!r.engine->isAnalyzing());
        QCOMPARE(int(r.engine->moveScores().size()), 2);
        const QString arrows = arrowsText(r.session->board());
        QTRY_COMPARE_WITH_TIMEOUT(int(r.replies.size()), 2, 5000);
        // The late reply is recorded before the engine sees it, so it gets a moment to do harm
        // before the scores are compared again.
        QTest::qWait(20);
        QCOMPARE(int(r.engine->moveScores().size()), 2);
        QCOMPARE(arrowsText(r.session->board()), arrows);
        QVERIFY(r.logged("[XiangqiAnalytic] Drop stale analysis: " + kStart));
    }

    void silentEngineFreesThePanelOnAnotherRow() {
        Rig r(kStart, [] {
            AnalyticArgs a;
            a.fen = kStart;
            // Two moves give rows 0 and 1, so the test can ask on one row and move to the other.
            a.initialMovesUci = {"h2e2", "h9g7"};
            return a;
        }());
        QVERIFY(r.connectNow());
        EngineModule::Script late;
        late.delayMs = 400;
        late.reply = EngineModule::Script::Reply::move;
        late.move = "h0g2";
        r.server.engine().scriptNextTask(late);
        r.session->selectRow(1);
        // Kept now because the log names the position that was asked about, which by then is no
        // longer on the board.
        const QString asked = r.session->board().fen();
        r.engine->requestAnalysisFromPanel();
        QTRY_COMPARE(int(r.tasks().size()), 1);
        QVERIFY(r.engine->isAnalyzing());
        r.session->selectRow(0);
        // Checked without waiting: leaving the row must free the panel itself, not the reply that
        // comes 400 ms after the request.
        QVERIFY(!r.engine->isAnalyzing());
        QTRY_COMPARE_WITH_TIMEOUT(int(r.replies.size()), 1, 3000);
        QTest::qWait(20);
        QVERIFY(r.engine->moveScores().isEmpty());
        QVERIFY(r.session->board().arrows().isEmpty());
        QVERIFY(r.logged("[XiangqiAnalytic] Drop stale analysis: " + asked));
    }

    void errorsKeepThePreviousScores() {
        Rig r;
        QVERIFY(r.connectNow());
        r.engine->applyAnalysisResult(js("{'result':{'move_variations':[{'move':'h2e2','evaluation':35}]}}"));
        EngineModule::Script failed;
        failed.reply = EngineModule::Script::Reply::failed;
        failed.error = "engine busy";
        r.server.engine().scriptNextTask(failed);
        // True here as well, because a failure also drops the busy flag; the log and the kept
        // score tell the outcome.
        QVERIFY(r.analyze());
        QVERIFY(r.logged("[XiangqiAnalytic] WS analysis error: engine busy"));
        QCOMPARE(scoresText(*r.engine), QString("h2-e2=0.35"));
        // A silent engine runs into the (short here) time limit.
        r.timeoutMs = 150;
        r.server.engine().scriptNextTask({EngineModule::Script::Reply::silent});
        QVERIFY(r.analyze());
        QVERIFY(r.logged("[XiangqiAnalytic] WS analysis timeout: TimeoutException: engine_task_timeout"));
        QCOMPARE(scoresText(*r.engine), QString("h2-e2=0.35"));
        // A malformed result clears them.
        r.server.engine().scriptNextTask({EngineModule::Script::Reply::malformed});
        QVERIFY(r.analyze());
        // Unlike an error or a time-out, this is a reply that arrived, so it replaces the earlier
        // scores, here with nothing.
        QVERIFY(r.engine->moveScores().isEmpty());
        QVERIFY(r.session->board().arrows().isEmpty());
    }

    void deletingTheShownLineAnalysesTheStart() {
        Rig r;
        QVERIFY(r.connectNow());
        // No answer comes, so the busy flag is still up when the end of the test looks at it.
        r.server.engine().scriptNextTask({EngineModule::Script::Reply::silent}, -1);
        QVERIFY(r.session->playUci("h2e2"));
        // Row -1 is the position before the first move. A different move from there opens a branch
        // beside h2e2.
        r.session->selectRow(-1);
        QVERIFY(r.session->playUci("b0c2"));  // a branch
        const QString branch = r.session->currentVariationId();
        // Makes sure the line about to be deleted is the branch, not the main line.
        QVERIFY(branch != "main");
        // The branch is the line on show, so the session reports it as removed and the connection
        // made in Rig sends the request.
        r.session->deleteVariation(branch);
        QTRY_COMPARE(int(r.tasks().size()), 1);
        QCOMPARE(QString::fromStdString(r.tasks()[0]["fen"].get<std::string>()), kStart);
        QVERIFY(r.engine->isAnalyzing());
        // Playing the two moves asked for nothing; the deletion alone counts.
        QCOMPARE(r.events->events.size(), size_t(1));
    }
};

// Sockets and timers need an application object and its event loop, which this macro provides.
QTEST_MAIN(TestEngineAnalysis)
#include "test_engine_analysis.moc"
