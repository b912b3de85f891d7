#pragma once

#include "devserver/dev_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace devserver {

// The game library and the famous players, over the committed content of
// data/ (library.json, famous.json; written by tools/make_library, see
// docs/library_data.md): six categories of Xiangqi collections (tournaments
// in 2019, 2021 and 2023, puzzles), engine games with variations and
// comments, readmes with Vietnamese, English and Chinese introductions,
// covers under "/static/library/" (present, absent, answering 404), two
// bookshelf books per user, and 25 famous chess players.
// Titles and readmes follow "lang" (vi by default). The category books call
// answers 403 INVALID_SECRET_KEY unless "secret_key" is the server key.
class LibraryModule {
public:
    explicit LibraryModule(DevServer& server);

    struct Variation {
        QString tag;
        QStringList moves;
        int parentId = 0;   // 0: the main line
        int currentId = 0;
        int moveIndex = 0;  // moves of the parent line (counted from the start) played before it
    };
    struct Game {
        int id = 0;
        int collectionId = 0;
        QString titleVi, titleEn;
        QString red, black;
        QString initialFen;          // empty: the start position
        QStringList moves;
        QList<Variation> variations;
        QHash<QString, QString> comments;
        bool movesInFullData = false;  // "moves": [] with "full_data": {"moves"}
        int mateIn = 0;                // puzzles: the moves are a mate in this many
    };
    struct Category {
        QString key, titleVi, titleEn;
    };
    struct Collection {
        int id = 0;
        QString category;
        QString titleVi, titleEn, descriptionVi, descriptionEn;
        int year = 0;
        QString cover;  // "", a served file, or a file that answers 404
        QString readme;
        QList<int> gameIds;
    };
    struct ChessGame {
        QString id;
        QString event, site, round, white, black, result, eco, openingName, openingFen, playerColor, date;
        int whiteElo = 0, blackElo = 0;
        QString moves;  // numbered SAN with the result
    };
    struct Player {
        QString name;
        QString country;
        int elo = 0;
        QList<int> games;  // indexes into chessGames()
    };

    static constexpr int kLongCollectionId = 7;  // 23 games, a 201-character readme

    // The content is read on first use, so servers that never serve the library pay nothing.
    // PELVARO_DEVSERVER_DATA_DIR overrides the source tree's data/ directory.
    static QString dataDirectory();
    const QList<Category>& categoryList() const { return ensure().categories_; }
    const QList<Collection>& collections() const { return ensure().collections_; }
    const QHash<int, Game>& games() const { return ensure().games_; }
    const QList<Player>& players() const { return ensure().players_; }
    const QList<ChessGame>& chessGames() const { return ensure().chessGames_; }
    Collection* collection(int id);

    // Content changes for tests.
    void setCategoriesReply(std::optional<Json> reply) { categoriesReply_ = std::move(reply); }
    void setRawBody(const QString& path, std::optional<QByteArray> body);  // answers that body, 200
    void setPlayers(QList<Player> players) { ensure().players_ = std::move(players); }
    void setPlayersTotalOverride(std::optional<qint64> total) { playersTotal_ = total; }
    void setGame(const Game& game) { ensure().games_.insert(game.id, game); }

private:
    LibraryModule& ensure() const;
    bool load(const QString& dir);
    void fill(std::optional<Json>& library, std::optional<Json>& famous);
    HttpReply categories(const RecordedRequest& r);
    HttpReply categoryBooks(const RecordedRequest& r, const QString& category);
    HttpReply collectionGames(const RecordedRequest& r, int id);
    HttpReply game(const RecordedRequest& r, int id);
    HttpReply bookshelf(const RecordedRequest& r);
    HttpReply famous(const RecordedRequest& r, const QStringList& segments);
    HttpReply cover(const QString& file);
    QList<int> shelfFor(const RecordedRequest& r) const;
    Json collectionJson(const Collection& c, bool vi) const;

    DevServer& server_;
    bool loaded_ = false;
    QList<Category> categories_;
    QList<Collection> collections_;
    QHash<int, Game> games_;
    QList<Player> players_;
    QList<ChessGame> chessGames_;
    std::optional<Json> categoriesReply_;
    std::optional<qint64> playersTotal_;
    QHash<QString, QByteArray> rawBodies_;
};

}  // namespace devserver
