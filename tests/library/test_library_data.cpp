// The committed library content (tests/support/devserver/data/) as the
// development server loads it: every Xiangqi line replays on our rules,
// every puzzle's solution mates, the shapes the pages rely on are there,
// and the chess score sheets read as SAN whose results agree with the mates.
#include "devserver/dev_server.h"
#include "devserver/library_module.h"
#include "rules/position.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

using namespace pelvaro;
using devserver::DevServer;
using devserver::LibraryModule;

namespace {

// Puts `pos` at a game's starting position, ready for refusedAt to play the moves. An empty FEN
// means the standard start. A FEN without a space holds only the board field, so the remaining
// fields are appended before loading. Returns false when the FEN is refused.
bool loadStart(Position& pos, const QString& fen) {
    if (fen.isEmpty()) {
        pos.reset();
        return true;
    }
    // The board field alone reads as Red to move.
    return pos.loadFen((fen.contains(' ') ? fen : fen + " w - - 0 1").toStdString());
}

// Plays `moves`; the index of the first one our rules refuse, or -1.
int refusedAt(Position& pos, const QStringList& moves) {
    // Each text is matched against the coordinates of the moves legal at that point, so `pos`
    // advances with the line. After -1 it stands at the final position, which the mate test reads.
    // If the third move is refused, the result is 2 and the first two moves stay played.
    for (int i = 0; i < moves.size(); ++i) {
        bool played = false;
        for (const auto& m : pos.legalMovesWith({std::nullopt, false, false}))
            if (QString::fromStdString(m.coordinateText()) == moves[i]) {
                played = pos.makeMove(m);
                break;
            }
        // Reached both when no legal move has this text and when makeMove itself returns false.
        if (!played) return i;
    }
    return -1;
}

// Makes a blocking GET by running a local event loop until the reply finishes. Without an HTTP
// answer the status attribute is empty and reads as 0, which matches neither code the caller
// expects. The body is read before the reply is handed to deleteLater.
int status(QNetworkAccessManager& net, const QString& url, QByteArray* body = nullptr) {
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body) *body = reply->readAll();
    reply->deleteLater();
    return code;
}

}  // namespace

// Checks the loaded content as data, with no pages involved. Each test builds its own DevServer,
// so none depends on another or on their order, and only the cover test listens on a port, since
// the others read the library object directly. The replay tests share loadStart and refusedAt.
// Many loops count what they meet and check the counts afterwards, because a loop over missing
// data would otherwise pass without testing anything.
class LibraryDataTest : public QObject {
    Q_OBJECT
private slots:
    void everyMainLineAndVariationReplaysOnTheRules() {
        DevServer server;
        const auto& games = server.library().games();
        QVERIFY(games.size() > 40);
        int variations = 0, nested = 0;
        for (const auto& g : games) {
            Position pos;
            QVERIFY2(loadStart(pos, g.initialFen), qPrintable(QString::number(g.id)));
            QCOMPARE(refusedAt(pos, g.moves), -1);
            // Maps a variation's id to its complete line from the starting position, so that a
            // nested variation can branch from it.
            QHash<int, QStringList> lines;
            for (const auto& v : g.variations) {
                // Parent 0 is the main line. Any other parent must already be in `lines`, so
                // parents have to be listed before their children.
                QVERIFY2(v.parentId == 0 || lines.contains(v.parentId), qPrintable(QString::number(g.id)));
                const QStringList parent = v.parentId == 0 ? g.moves : lines.value(v.parentId);
                // The index names the parent move being replaced, so it must exist in the parent.
                // It is at least 1, which means a game's first move is never varied.
                QVERIFY2(v.moveIndex >= 1 && v.moveIndex < parent.size(), qPrintable(QString::number(g.id)));
                QVERIFY(!v.moves.isEmpty());
                QVERIFY2(v.moves.first() != parent[v.moveIndex], "a variation that repeats its parent's move");
                // With moveIndex 3 the parent's moves 0 to 2 are kept and the variation's own
                // moves follow, starting in place of move 3.
                const QStringList full = parent.mid(0, v.moveIndex) + v.moves;
                lines.insert(v.currentId, full);
                Position line;
                loadStart(line, g.initialFen);
                QVERIFY2(refusedAt(line, full) == -1, qPrintable(QString("%1/%2").arg(g.id).arg(v.currentId)));
                ++variations;
                nested += v.parentId != 0;
            }
            // Games that are not mate puzzles carry one to three variations; puzzles are exempt.
            if (g.mateIn == 0) QVERIFY2(g.variations.size() >= 1 && g.variations.size() <= 3, qPrintable(QString::number(g.id)));
        }
        QVERIFY(variations > 0);
        QVERIFY(nested > 0);
    }

    void everyPuzzleSolutionEndsInMate() {
        DevServer server;
        int puzzles = 0, boardOnly = 0;
        for (const auto& c : server.library().collections()) {
            if (c.category != "puzzles") continue;
            for (int id : c.gameIds) {
                const auto& g = server.library().games()[id];
                QVERIFY2(g.mateIn >= 1 && g.mateIn <= 4, qPrintable(QString::number(id)));
                // The solver plays both the first and the last move, so a mate in 3 takes 3 moves
                // and 2 replies, 5 in all.
                QCOMPARE(int(g.moves.size()), g.mateIn * 2 - 1);
                Position pos;
                QVERIFY2(loadStart(pos, g.initialFen), qPrintable(g.initialFen));
                QVERIFY(!pos.isGameOver());
                QCOMPARE(refusedAt(pos, g.moves), -1);
                // refusedAt has left `pos` after the last move of the solution.
                QVERIFY2(pos.isCheckmate(), qPrintable(QString::number(id)));
                ++puzzles;
                boardOnly += !g.initialFen.contains(' ');
            }
        }
        QVERIFY(puzzles >= 6);
        // At least one puzzle must have a FEN of the board field alone, so that loadStart's
        // completion of such a FEN is exercised.
        QVERIFY(boardOnly > 0);
    }

    void collectionsHaveTheShapesThePagesUse() {
        DevServer server;
        LibraryModule& lib = server.library();
        QStringList keys;
        for (const auto& cat : lib.categoryList()) keys << cat.key;
        // Lists are compared in order, so the order of the categories is checked as well as their
        // keys.
        QCOMPARE(keys, (QStringList{"opening", "mid-games", "end-games", "selected-games", "tournaments", "puzzles"}));
        QSet<int> years;
        int englishOnly = 0, threeLanguages = 0, noCover = 0, missingCover = 0, cover = 0;
        for (const auto& c : lib.collections()) {
            QVERIFY(keys.contains(c.category));
            QVERIFY(!c.gameIds.isEmpty());
            for (int id : c.gameIds) {
                QVERIFY2(lib.games().contains(id), qPrintable(QString("%1 in %2").arg(id).arg(c.id)));
                // The link must hold in both directions. A game listed by two collections with
                // different ids would fail for one of them.
                QCOMPARE(lib.games()[id].collectionId, c.id);
            }
            if (c.category == "tournaments") years.insert(c.year);
            if (!c.readme.isEmpty()) {
                QVERIFY2(c.readme.size() > 200, qPrintable(QString::number(c.id)));
                const bool vi = c.readme.contains("## Vietnamese Introduction");
                const bool zh = c.readme.contains("## Chinese Introduction");
                QVERIFY(c.readme.contains("## English Introduction"));
                // An introduction with English and just one of the other two languages counts in
                // neither total.
                englishOnly += !vi && !zh;
                threeLanguages += vi && zh;
            }
            (c.cover.isEmpty() ? noCover : c.cover.startsWith("missing-") ? missingCover : cover)++;
        }
        // A set, so several tournaments in one year count once, but a year outside these three
        // fails.
        QCOMPARE(years, (QSet<int>{2019, 2021, 2023}));
        QCOMPARE(englishOnly, 1);
        QVERIFY(threeLanguages > 3);
        QVERIFY(noCover > 0 && missingCover > 0 && cover > 0);
        const auto* longOne = lib.collection(LibraryModule::kLongCollectionId);
        QVERIFY(longOne);
        QCOMPARE(longOne->gameIds.size(), 23);
        // One character over the 200 that every non-empty introduction has to exceed.
        QCOMPARE(longOne->readme.size(), 201);
    }

    // What an introduction says a collection holds is what it holds: the
    // number in each language, positions (with the mates they hold) for
    // puzzles, games for the rest.
    void introductionsDescribeWhatTheCollectionHolds() {
        DevServer server;
        LibraryModule& lib = server.library();
        int checked = 0;
        for (const auto& c : lib.collections()) {
            // The long collection is left out because its introduction does not have to follow
            // these sentences.
            if (c.readme.isEmpty() || c.id == LibraryModule::kLongCollectionId) continue;
            const bool puzzles = c.category == "puzzles";
            const QString where = QStringLiteral("collection %1: ").arg(c.id) + c.readme;
            const QString n = QString::number(c.gameIds.size());
            // The expected sentences are built from the real number of games, so adding a game
            // without editing the introduction fails. Six puzzles give "6 positions taken from
            // engine games".
            QStringList expected{n + (puzzles ? " positions taken from engine games" : " engine games from the same start")};
            if (c.readme.contains("## Vietnamese Introduction"))
                expected << QStringLiteral("Tuyển tập gồm ") + n + (puzzles ? QStringLiteral(" thế cờ") : QStringLiteral(" ván"));
            if (c.readme.contains("## Chinese Introduction"))
                expected << QStringLiteral("本集共") + n + (puzzles ? QStringLiteral("个残局") : QStringLiteral("局"));
            if (puzzles) {
                // Starting values outside the range of 1 to 4 that puzzles keep to, so the first
                // puzzle replaces both. Mates in 1, 3 and 2 give "mates in 1 to 3 moves".
                int lo = 99, hi = 0;
                for (int id : c.gameIds) {
                    lo = std::min(lo, lib.games()[id].mateIn);
                    hi = std::max(hi, lib.games()[id].mateIn);
                }
                expected << QStringLiteral("mates in %1 to %2 moves").arg(lo).arg(hi);
            }
            for (const QString& text : expected) QVERIFY2(c.readme.contains(text), qPrintable(text + " | " + where));
            ++checked;
        }
        QVERIFY(checked > 10);
    }

    void coversAnswerPresentOrNotFound() {
        DevServer server;
        QVERIFY(server.listen());
        QNetworkAccessManager net;
        for (const auto& c : server.library().collections()) {
            if (c.cover.isEmpty()) continue;
            QByteArray body;
            const int code = status(net, server.httpUrl() + "/static/library/" + c.cover, &body);
            // A cover with this prefix stands for a picture that is absent on the server, so the
            // answer must be 404.
            if (c.cover.startsWith("missing-")) {
                QCOMPARE(code, 404);
            } else {
                QCOMPARE(code, 200);
                // The first four bytes of the PNG signature, which shows that a picture was served
                // and not a page of text.
                QVERIFY(body.startsWith("\x89PNG"));
            }
        }
    }

    void famousPlayersAndTheirScoreSheets() {
        DevServer server;
        const auto& players = server.library().players();
        const auto& games = server.library().chessGames();
        QCOMPARE(players.size(), 25);
        int with45 = 0, empty = 0, openingFens = 0, colours = 0;
        // Accepts piece moves with an optional file, rank and capture, pawn moves with captures
        // and promotion, and castling, each with an optional check or mate sign: Nbd7, R1xe4,
        // exd5, e8=Q+, O-O-O. It checks the form only, not whether the move is legal.
        static const QRegularExpression san(
            "^(?:[KQRBN][a-h]?[1-8]?x?[a-h][1-8]|[a-h](?:x[a-h])?[1-8](?:=[QRBN])?|O-O(?:-O)?)[+#]?$");
        static const QRegularExpression number("^(\\d+)\\.$");
        for (const auto& p : players) {
            with45 += p.games.size() == 45;
            empty += p.games.isEmpty();
            for (int gi : p.games) {
                const auto& g = games[gi];
                // Players refer to games by index, and the sheet found there must name the player
                // on one side.
                QVERIFY2(g.white == p.name || g.black == p.name, qPrintable(g.id));
                if (!g.playerColor.isEmpty()) {
                    ++colours;
                    // Only the first letter counts, in either case; anything not starting with w
                    // is taken as Black.
                    const bool white = g.playerColor.toLower().startsWith('w');
                    QCOMPARE(white ? g.white : g.black, p.name);
                }
                openingFens += !g.openingFen.isEmpty();
            }
        }
        QCOMPARE(with45, 1);
        QCOMPARE(empty, 1);
        QVERIFY(openingFens > 0);
        QVERIFY(colours > 0);
        for (const auto& g : games) {
            QStringList tokens = g.moves.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            // takeLast removes the result while checking it, so only move numbers and moves remain
            // for the loop. The emptiness test comes first because takeLast needs a non-empty
            // list.
            QVERIFY2(!tokens.isEmpty() && tokens.takeLast() == g.result, qPrintable(g.id));
            QStringList moves;
            int expected = 1;
            for (const QString& t : tokens) {
                const auto m = number.match(t);
                if (m.hasMatch()) {
                    // Numbers must run 1, 2, 3 without a gap or repeat; `expected` moves on with
                    // each one.
                    QCOMPARE(m.captured(1).toInt(), expected++);
                    continue;
                }
                QVERIFY2(san.match(t).hasMatch(), qPrintable(g.id + ": " + t));
                moves << t;
            }
            QVERIFY2(moves.size() >= 4, qPrintable(g.id));
            // `expected` is one past the last number seen. Seven moves need four numbers, (7 + 1)
            // / 2, and six need three, so White's last move may stand without a reply.
            QCOMPARE(expected - 1, int((moves.size() + 1) / 2));
            // A mate ends the game and decides it for the side that gave it.
            for (int i = 0; i + 1 < moves.size(); ++i) QVERIFY2(!moves[i].endsWith('#'), qPrintable(g.id));
            // White plays the odd moves, so a mate on move 7 must read 1-0 and one on move 8 must
            // read 0-1. Sheets that end without a mate may have any result.
            if (moves.last().endsWith('#')) QCOMPARE(g.result, QString(moves.size() % 2 ? "1-0" : "0-1"));
        }
    }
};

// Supplies the application object that the network requests and the event loop in status() need.
QTEST_MAIN(LibraryDataTest)
#include "test_library_data.moc"
