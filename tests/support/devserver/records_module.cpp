/*
 * Keeps books, their entries and stand-alone recorded games in memory and serves them over HTTP.
 * The constructor sends the routes to one handler, which identifies the user, splits the path and
 * descends from book to entry to annotations, answering as soon as a step fails. An entry stores
 * only the type and id of its source game; titles and player names are looked up again whenever
 * the entry is turned into JSON. Ids come from counters that only go up, so a deleted id is not
 * given out again. The add methods fill the same state directly, without a request.
 */
#include "devserver/records_module.h"

#include "devserver/auth_module.h"
#include "devserver/history_module.h"
#include "devserver/library_module.h"

#include <QDateTime>
#include <QUrl>

namespace devserver {

namespace {

std::string s(const QString& v) { return v.toStdString(); }
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

HttpReply ok(const Json& data) { return HttpReply::json(200, Json{{"success", true}, {"data", data}}); }
HttpReply notFound() { return HttpReply::json(404, Json{{"success", false}, {"error", "NOT_FOUND"}}); }
HttpReply badRequest(const char* message) {
    return HttpReply::json(400, Json{{"success", false}, {"error", "VALIDATION_ERROR"}, {"message", message}});
}

// Anything that is not a string counts as blank, as does a string of nothing but whitespace.
bool blank(const Json& v) { return !v.is_string() || QString::fromStdString(v.get<std::string>()).trimmed().isEmpty(); }
// A missing key, a value of another type and a body that is not an object all give an empty
// string, so callers cannot tell "absent" from "empty" here.
QString text(const Json& body, const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>())
                                                                          : QString();
}
// Unlike text(), this keeps an empty string as sent; only a missing or non-string value becomes
// null.
Json textOrNull(const Json& body, const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key] : Json(nullptr);
}

}  // namespace

RecordsModule::RecordsModule(DevServer& server) : server_(server) {
    // Two patterns per method: the bare path for the list of books and the wildcard for what lies
    // below it. The handler tells them apart by the number of path segments.
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        server_.route(method, "/api/custom-books", [this](const RecordedRequest& r) { return handle(r); });
        server_.route(method, "/api/custom-books/*", [this](const RecordedRequest& r) { return handle(r); });
    }
}

// An empty result stands for a missing bearer header or an unknown token; the handler turns it
// into a 401.
QString RecordsModule::userOf(const RecordedRequest& r) const {
    const QByteArray header = r.header("Authorization");
    if (!header.startsWith("Bearer ")) return {};
    const auto user = server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
    return user ? user->id : QString();
}

// Returns a pointer into the list, so it must not be used after a book is added or removed.
// Ownership is not checked here: the handler compares userId itself.
RecordsModule::Book* RecordsModule::book(qint64 id) {
    for (auto& b : books_)
        if (b.id == id) return &b;
    return nullptr;
}

// Searches the given book only, so an entry id paired with another book's id gives null. The
// pointer goes stale once that book's entries change.
RecordsModule::Entry* RecordsModule::entry(qint64 bookId, qint64 entryId) {
    Book* b = book(bookId);
    if (!b) return nullptr;
    for (auto& e : b->entries)
        if (e.id == entryId) return &e;
    return nullptr;
}

// The result is a copy; to change a stored book, go through book().
QList<RecordsModule::Book> RecordsModule::books(const QString& userId) const {
    QList<Book> out;
    for (const auto& b : books_)
        if (b.userId == userId) out << b;
    return out;
}

qint64 RecordsModule::addBook(const QString& userId, const QString& title, const QString& coverColor) {
    Book b;
    b.id = nextBook_++;
    b.userId = userId;
    b.title = title;
    b.coverColor = coverColor;
    b.createdAt = b.updatedAt = now();
    // Prepending keeps the list newest first, the order in which the GET route and books() return
    // it.
    books_.prepend(b);
    return b.id;
}

// Returns 0 for an unknown book, which cannot clash with a real entry since ids start at 1.
// Duplicates are accepted here; the check for them is in the POST route.
qint64 RecordsModule::addEntry(qint64 bookId, const QString& sourceType, const QString& sourceGameId,
                               const Json& customTitle) {
    Book* b = book(bookId);
    if (!b) return 0;
    Entry e;
    e.id = nextEntry_++;
    e.sourceType = sourceType;
    e.sourceGameId = sourceGameId;
    e.customTitle = customTitle;
    e.addedAt = now();
    b->entries.append(e);
    return e.id;
}

// The game must be a JSON object. An "id" it already carries is overwritten, a "created_at" string
// is kept so that a game can be dated in the past, and "updated_at" is set to the current time in
// either case.
QString RecordsModule::addGame(const QString& userId, Json game) {
    const QString id = QStringLiteral("cg_%1").arg(nextGame_++);
    game["id"] = s(id);
    if (!game.contains("created_at") || !game["created_at"].is_string()) game["created_at"] = s(now());
    game["updated_at"] = s(now());
    // Both maps are filled together because the handler needs the game and its owner to agree
    // before it answers.
    games_.insert(id, game);
    gameOwner_.insert(id, userId);
    return id;
}

void RecordsModule::seedDemoRecords(const QString& userId) {
    // The empty book goes in first: books are prepended, so the filled one, added next, ends up at
    // the top of the list.
    const qint64 empty = addBook(userId, QStringLiteral("Tàn cuộc"), "#10B981");
    Q_UNUSED(empty);
    const qint64 openings = addBook(userId, QStringLiteral("Khai cuộc"), "#EF4444");
    Book* b = book(openings);
    b->description = "Những ván khai cuộc hay";
    // A recorded game with a main line and two branches, first in the record.
    const Json branch1 = Json{{"id", "v1"}, {"name", "Nhánh 1"}, {"parentId", "main"}, {"parentMoveIndex", 2}};
    // This branch hangs off the first one and not off the main line, which gives the demo data a
    // nested branch.
    const Json branch2 = Json{{"id", "v2"}, {"name", "Nhánh 2"}, {"parentId", "v1"}, {"parentMoveIndex", 1}};
    // Each variation's "tag" is a fixed prefix followed by the branch description as JSON text,
    // and its "move_index" repeats the parentMoveIndex inside that text; keep the two equal when
    // editing.
    Json game{{"title", "Ván tự ghi"},
              {"initial_fen", nullptr},
              {"moves", Json::array({"h2e2", "h9g7", "h0g2", "i9h9"})},
              {"variations",
               Json::array({Json{{"tag", s("__custom_book_variation_v1__:" + QString::fromStdString(branch1.dump()))},
                                 {"moves", Json::array({"b0c2", "b9c7"})},
                                 {"move_index", 2}},
                            Json{{"tag", s("__custom_book_variation_v1__:" + QString::fromStdString(branch2.dump()))},
                                 {"moves", Json::array({"i9i8"})},
                                 {"move_index", 1}}})},
              {"comments", Json::object()},
              {"result", nullptr},
              {"red_name", "Tôi"},
              {"black_name", "Bạn"},
              {"tags", Json::array()}};
    const QString gameId = addGame(userId, game);
    // addEntry appends, so adding this entry before the library games is what puts it first in the
    // book.
    addEntry(openings, "studio", gameId, "Ván tự ghi");
    // Sorting makes the choice repeatable: the lowest ids are taken in ascending order, whatever
    // order the keys arrive in.
    QList<int> ids = server_.library().games().keys();
    std::sort(ids.begin(), ids.end());
    // With the recorded game, 24 library games make 25 entries, more than the default page of 20,
    // so a second page of 5 exists. A smaller library simply gives fewer entries.
    for (int i = 0; i < 24 && i < ids.size(); ++i) addEntry(openings, "xiangqi_book", QString::number(ids[i]));
}

// The result holds the same five keys in every case. They start as null and stay so when the
// source game cannot be found, so entryJson can read them without checking.
Json RecordsModule::display(const Entry& e) const {
    Json d{{"display_title", nullptr}, {"display_red", nullptr}, {"display_black", nullptr},
           {"display_result", nullptr}, {"display_date", nullptr}};
    if (e.sourceType == "xiangqi_book") {
        const auto& games = server_.library().games();
        bool okId = false;
        const int id = e.sourceGameId.toInt(&okId);
        // The flag matters because a failed conversion returns 0, which would otherwise be looked
        // up as a game id.
        if (okId && games.contains(id)) {
            const auto& g = games[id];
            d["display_title"] = s(g.titleVi);
            d["display_red"] = s(g.red);
            d["display_black"] = s(g.black);
        }
    } else if (e.sourceType == "game_history") {
        for (const auto& b : books_) {
            bool mine = false;
            for (const auto& x : b.entries) mine = mine || &x == &e;
            if (!mine) continue;
            const auto user = server_.auth().user(b.userId);
            // The history searched is that of the book's owner, and the names below are told from
            // that player's side.
            for (const Json& g : server_.history().games(b.userId)) {
                if (g.value("game_id", "") != s(e.sourceGameId)) continue;
                // The opponent may be stored as something other than an object, such as null; the
                // type check on the next line keeps value() from throwing on it, and the name
                // becomes "?".
                const Json opponent = g.value("opponent", Json::object());
                const std::string other = opponent.is_object() ? opponent.value("username", "?") : "?";
                const std::string me = user ? s(user->displayName) : "?";
                // The "white" side is shown as red. If the owner played white, the owner is red
                // and the opponent black; with another colour, or none, the two swap.
                const bool white = g.value("player_color", "") == "white";
                d["display_title"] = "Ván đấu với " + other;
                d["display_red"] = white ? me : other;
                d["display_black"] = white ? other : me;
                d["display_result"] = g.value("result", Json(nullptr));
                d["display_date"] = g.value("start_time", Json(nullptr));
            }
        }
    } else if (e.sourceType == "studio") {
        // Deleting a recorded game leaves the entries that point to it, so the lookup can fail;
        // the source fields then stay null.
        auto it = games_.find(e.sourceGameId);
        if (it != games_.end()) {
            d["display_title"] = it->value("title", "");
            d["display_red"] = it->value("red_name", Json(nullptr));
            d["display_black"] = it->value("black_name", Json(nullptr));
            d["display_result"] = it->value("result", Json(nullptr));
            d["display_date"] = it->value("created_at", Json(nullptr));
        }
    }
    // The user's own title wins; without any, the source's, else a plain name.
    if (e.customTitle.is_string()) d["display_title"] = e.customTitle;
    if (!d["display_title"].is_string()) d["display_title"] = "Ván cờ";
    // Player names have no default as the title does: without a custom or source name they stay
    // null. A custom empty string is still a string and replaces the source's name.
    if (e.customRed.is_string()) d["display_red"] = e.customRed;
    if (e.customBlack.is_string()) d["display_black"] = e.customBlack;
    return d;
}

// The entries themselves are left out; only their number is sent, taken from the list at the time
// of the call. Clients page through them on the entries route.
Json RecordsModule::bookJson(const Book& b) const {
    return Json{{"id", b.id},
                {"title", s(b.title)},
                {"description", b.description},
                {"cover_color", s(b.coverColor)},
                {"game_count", b.entries.size()},
                {"created_at", s(b.createdAt)},
                {"updated_at", s(b.updatedAt)}};
}

// The order is the entry's current index in the book, found by id and not stored. It shifts as
// entries come and go: the entry at 0 moves to 1 when a new one is prepended. Comments and
// variations appear only as flags here; their content is served by the annotations route.
Json RecordsModule::entryJson(const Book& b, const Entry& e) const {
    const Json d = display(e);
    int order = 0;
    for (int i = 0; i < b.entries.size(); ++i)
        if (b.entries[i].id == e.id) order = i;
    return Json{{"id", e.id},
                {"book_id", b.id},
                {"source_type", s(e.sourceType)},
                {"source_game_id", s(e.sourceGameId)},
                {"display_order", order},
                {"display_title", d["display_title"]},
                {"display_red", d["display_red"]},
                {"display_black", d["display_black"]},
                {"display_result", d["display_result"]},
                {"display_date", d["display_date"]},
                {"custom_title", e.customTitle},
                {"custom_red", e.customRed},
                {"custom_black", e.customBlack},
                {"user_note", e.userNote},
                {"has_user_comments", !e.userComments.empty()},
                {"has_user_variations", !e.userVariations.empty()},
                {"added_at", s(e.addedAt)},
                {"updated_at", e.updatedAt.isEmpty() ? Json(nullptr) : Json(s(e.updatedAt))}};
}

// The user is settled before the path is looked at, so a call without a valid token gets 401 even
// on an unknown path. The two leading segments are then dropped: "/api/custom-books/7/entries/3"
// leaves "7", "entries", "3", and the number of segments left picks the branch.
HttpReply RecordsModule::handle(const RecordedRequest& r) {
    const QString user = userOf(r);
    if (user.isEmpty()) return HttpReply::json(401, Json{{"success", false}, {"error", "UNAUTHORIZED"}});
    // Segments of the raw path, each decoded on its own: a game id may hold "/" or "?".
    QStringList parts = r.rawPath.section('?', 0, 0).split('/', Qt::SkipEmptyParts).mid(2);
    for (auto& p : parts) p = QUrl::fromPercentEncoding(p.toUtf8());
    const Json body = r.json();
    const QString& m = r.method;

    if (parts.isEmpty()) {
        if (m == "GET") {
            Json list = Json::array();
            for (const auto& b : books_)
                if (b.userId == user) list.push_back(bookJson(b));
            return ok(list);
        }
        if (m == "POST") {
            if (!body.is_object() || blank(body.value("title", Json(nullptr)))) return badRequest("Title is required");
            // The title is stored trimmed, after the check above has made sure something remains.
            // A missing or empty colour gets the default one.
            const qint64 id = addBook(user, text(body, "title").trimmed(),
                                      text(body, "cover_color").isEmpty() ? "#3B82F6" : text(body, "cover_color"));
            // addBook takes no description, so it is set on the stored book afterwards. The lookup
            // cannot fail, as the book was added just above.
            book(id)->description = textOrNull(body, "description");
            return HttpReply::json(201, Json{{"success", true}, {"data", bookJson(*book(id))}});
        }
        return notFound();
    }

    // Tested before the segment is read as a number, since "games" shares its position in the path
    // with book ids.
    if (parts[0] == "games") {
        if (parts.size() == 1 && m == "POST") {
            if (!body.is_object() || blank(body.value("title", Json(nullptr)))) return badRequest("Title is required");
            const QString id = addGame(user, body);
            // Replies with the stored game, not the body, so that the client learns the new id and
            // the dates.
            return HttpReply::json(201, Json{{"success", true}, {"data", games_.value(id)}});
        }
        if (parts.size() != 2) return notFound();
        const QString id = parts[1];
        if (!games_.contains(id) || gameOwner_.value(id) != user) return notFound();
        if (m == "GET") return ok(games_.value(id));
        if (m == "PUT") {
            if (!body.is_object()) return badRequest("Body must be an object");
            // This is a merge into a copy: keys not sent keep their value, a key sent as null is
            // stored as null, and "id" and "created_at" are ignored. The insert below is what
            // saves it.
            Json g = games_.value(id);
            for (auto it = body.begin(); it != body.end(); ++it)
                if (it.key() != "id" && it.key() != "created_at") g[it.key()] = it.value();
            g["updated_at"] = s(now());
            games_.insert(id, g);
            return ok(g);
        }
        if (m == "DELETE") {
            // The game and its owner go together, so that neither map is left with an id the other
            // lacks.
            games_.remove(id);
            gameOwner_.remove(id);
            return ok(Json{{"deleted", true}});
        }
        return notFound();
    }

    bool okId = false;
    const qint64 bookId = parts[0].toLongLong(&okId);
    // An id that is not a number, one that is unknown and one owned by another user all end in the
    // same 404. Past this point b is set and belongs to the caller.
    Book* b = okId ? book(bookId) : nullptr;
    if (!b || b->userId != user) return notFound();

    if (parts.size() == 1) {
        if (m == "GET") return ok(bookJson(*b));
        if (m == "PUT") {
            if (!body.is_object() || blank(body.value("title", Json(nullptr)))) return badRequest("Title is required");
            // Title and description are replaced as a whole, so a body without a description
            // clears it to null. The colour is different: when missing or empty, the old one
            // stays.
            b->title = text(body, "title").trimmed();
            b->description = textOrNull(body, "description");
            if (!text(body, "cover_color").isEmpty()) b->coverColor = text(body, "cover_color");
            b->updatedAt = now();
            return ok(bookJson(*b));
        }
        if (m == "DELETE") {
            // The lambda compares the id it copied and not b, which points into the list being
            // changed. The book's entries go with it; recorded games live in their own map and
            // stay.
            books_.removeIf([bookId](const Book& x) { return x.id == bookId; });
            return ok(Json{{"deleted", true}});
        }
        return notFound();
    }
    if (parts[1] != "entries") return notFound();

    if (parts.size() == 2) {
        if (m == "GET") {
            // Without a limit the page holds 20; other values are forced into 1 to 100, so 500
            // becomes 100, while 0 or text that is not a number becomes 1.
            const int limit = qBound(1, r.query.queryItemValue("limit").isEmpty() ? 20 : r.query.queryItemValue("limit").toInt(), 100);
            // A negative, missing or unreadable offset starts from the first entry.
            const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
            Json list = Json::array();
            // With 25 entries, limit 20 and offset 20 this sends indexes 20 to 24. An offset past
            // the end gives an empty list, while "total" still reports the full count.
            for (int i = offset; i < b->entries.size() && i < offset + limit; ++i) list.push_back(entryJson(*b, b->entries[i]));
            return ok(Json{{"entries", list}, {"total", b->entries.size()}, {"limit", limit}, {"offset", offset}});
        }
        if (m == "POST") {
            // A body that is not an object gives an empty type, so it is turned away by the check
            // below without one of its own.
            const QString type = text(body, "source_type");
            if (type != "xiangqi_book" && type != "game_history" && type != "studio")
                return badRequest("Unknown source_type");
            const QString source = text(body, "source_game_id");
            if (source.isEmpty()) return badRequest("source_game_id is required");
            // A duplicate means the same type and the same id within this book. The same game may
            // sit in another book, and equal ids of different types do not clash.
            for (const auto& e : b->entries)
                if (e.sourceType == type && e.sourceGameId == source)
                    return HttpReply::json(409, Json{{"success", false},
                                                     {"error", "DUPLICATE_ENTRY"},
                                                     {"message", "Game already exists in this book"}});
            Entry e;
            e.id = nextEntry_++;
            e.sourceType = type;
            e.sourceGameId = source;
            e.customTitle = textOrNull(body, "custom_title");
            e.customRed = textOrNull(body, "custom_red");
            e.customBlack = textOrNull(body, "custom_black");
            e.userNote = textOrNull(body, "user_note");
            e.addedAt = now();
            // Newest first, in contrast to addEntry, which appends.
            b->entries.prepend(e);
            b->updatedAt = now();
            return HttpReply::json(201, Json{{"success", true}, {"data", entryJson(*b, e)}});
        }
        return notFound();
    }

    // Reuses okId from the book id. The book's owner has been checked by now, so the entry lookup
    // needs no check of its own.
    const qint64 entryId = parts[2].toLongLong(&okId);
    Entry* e = okId ? entry(bookId, entryId) : nullptr;
    if (!e) return notFound();
    if (parts.size() == 3) {
        if (m == "DELETE") {
            // As with books, the lambda holds the id by value because e points into the list that
            // shrinks here; neither e nor its fields may be read afterwards.
            b->entries.removeIf([entryId](const Entry& x) { return x.id == entryId; });
            return ok(Json{{"deleted", true}});
        }
        if (m == "GET") return ok(entryJson(*b, *e));
        return notFound();
    }
    if (parts.size() == 4 && parts[3] == "annotations") {
        if (m == "GET")
            return ok(Json{{"custom_title", e->customTitle},
                           {"custom_red", e->customRed},
                           {"custom_black", e->customBlack},
                           {"user_note", e->userNote},
                           {"user_comments", e->userComments},
                           {"user_variations", e->userVariations}});
        if (m == "PUT") {
            if (!body.is_object()) return badRequest("Body must be an object");
            // Only the keys sent change.
            if (body.contains("custom_title")) e->customTitle = body["custom_title"];
            if (body.contains("custom_red")) e->customRed = body["custom_red"];
            if (body.contains("custom_black")) e->customBlack = body["custom_black"];
            if (body.contains("user_note")) e->userNote = body["user_note"];
            if (body.contains("user_comments")) e->userComments = body["user_comments"];
            if (body.contains("user_variations")) e->userVariations = body["user_variations"];
            // This is where an entry first gets an update time; before that entryJson reports
            // "updated_at" as null.
            e->updatedAt = now();
            return ok(entryJson(*b, *e));
        }
    }
    // Reached by other methods on the annotations path, by an unknown fourth segment and by longer
    // paths.
    return notFound();
}

}  // namespace devserver
