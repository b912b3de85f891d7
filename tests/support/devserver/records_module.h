#pragma once

#include "devserver/dev_server.h"

#include <QHash>
#include <QList>
#include <QString>

namespace devserver {

// The players' personal records under "/api/custom-books": records and their
// entries (newest first, entries paged by "limit"/"offset"), entry
// annotations, and stand-alone recorded games. Every call answers for the
// bearer token's user only; another user's ids are unknown (404).
class RecordsModule {
public:
    explicit RecordsModule(DevServer& server);

    struct Entry {
        qint64 id = 0;
        QString sourceType, sourceGameId;
        Json customTitle, customRed, customBlack, userNote;  // text or null
        Json userComments = Json::object();
        Json userVariations = Json::array();
        QString addedAt, updatedAt;
    };
    struct Book {
        qint64 id = 0;
        QString userId;
        QString title;
        Json description;  // text or null
        QString coverColor;
        QString createdAt, updatedAt;
        QList<Entry> entries;  // newest first
    };

    // A record of 25 entries (library games and a recorded game with two
    // branches) and an empty one, for a user starting the app by hand.
    void seedDemoRecords(const QString& userId);
    qint64 addBook(const QString& userId, const QString& title, const QString& coverColor = "#3B82F6");
    // Appends (as the oldest) an entry; the id is returned.
    qint64 addEntry(qint64 bookId, const QString& sourceType, const QString& sourceGameId, const Json& customTitle = nullptr);
    QString addGame(const QString& userId, Json game);  // stores it under a new "cg_" id
    Book* book(qint64 id);
    QList<Book> books(const QString& userId) const;
    const QHash<QString, Json>& games() const { return games_; }
    Entry* entry(qint64 bookId, qint64 entryId);

private:
    HttpReply handle(const RecordedRequest& r);
    Json bookJson(const Book& b) const;
    Json entryJson(const Book& b, const Entry& e) const;
    Json display(const Entry& e) const;
    QString userOf(const RecordedRequest& r) const;

    DevServer& server_;
    QList<Book> books_;  // newest first
    QHash<QString, Json> games_;        // id -> game
    QHash<QString, QString> gameOwner_;  // id -> user id
    qint64 nextBook_ = 1, nextEntry_ = 1, nextGame_ = 1;
};

}  // namespace devserver
