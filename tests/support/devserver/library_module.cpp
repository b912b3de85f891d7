#include "devserver/library_module.h"

#include "devserver/auth_module.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace devserver {

namespace {

// Json strings must be UTF-8, which is what toStdString() produces, so Vietnamese text passes
// through unchanged.
std::string s(const QString& t) { return t.toStdString(); }

// A missing key, a value of another type or a j that is not an object gives an empty string rather
// than an exception. That differs from Json::value(), used for the numbers in fill(), which throws
// when the stored type does not fit.
QString q(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Anything but an array gives an empty list, and elements that are not strings are dropped, so
// positions in the result can differ from those in the JSON.
QStringList strings(const Json& j) {
    QStringList out;
    if (j.is_array())
        for (const auto& v : j)
            if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

// The comparison ignores case, and a missing or unknown language becomes "vi". The callers test
// for "vi" alone, so "en" and "zh" both get the English titles.
QString langOf(const RecordedRequest& r) {
    const QString l = r.query.queryItemValue("lang").toLower();
    return l == "en" || l == "zh" ? l : QStringLiteral("vi");
}

// A cover as a book looks: a cloth-coloured board with a gold frame and a
// board diagram with a few pieces above the title band. Drawn smooth at twice
// the largest size a library card shows it (about 200 x 300 at 1280 x 720), so it stays
// sharp on high-density screens; no text, so no fonts are needed.
QByteArray coverPng(int seed) {
    const int w = 400, h = 600;  // the drawing's units; the picture is 1.1 times that
    const QColor cloths[] = {{122, 30, 36}, {24, 82, 70}, {28, 52, 98}, {94, 58, 24}, {70, 34, 86}};
    // The seed picks the cloth by its remainder by 5 and the tilt by whether it is odd, so both
    // repeat after ten seeds. Seed 7 gives cloth 2, the blue one, and a tilt of 3 degrees.
    const QColor cloth = cloths[qAbs(seed) % 5];
    QImage image(w * 11 / 10, h * 11 / 10, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(1.1, 1.1);
    QRadialGradient light(QPointF(w / 2.0, 0), h * 1.1);
    light.setColorAt(0, cloth.lighter(118));
    light.setColorAt(1, cloth.darker(150));
    // The new image's pixels are uninitialised, so this fill has to cover the full 400 x 600
    // units, which the scale turns into 440 x 660 pixels.
    p.fillRect(QRectF(0, 0, w, h), light);
    const QColor gold(214, 178, 102), paper(236, 222, 190), ink(92, 64, 40), red(196, 48, 36), black(40, 36, 34);
    p.setPen(QPen(gold, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(14, 14, w - 28, h - 28), 10, 10);
    p.setPen(QPen(gold, 1.5));
    p.drawRoundedRect(QRectF(24, 24, w - 48, h - 48), 6, 6);
    // The board: 9 files by 10 ranks on a paper panel, slightly turned as a
    // diagram laid on the cover.
    const qreal step = 30, bw = 8 * step, bh = 9 * step;
    // The saved state brings back the upright coordinates for the title band once the board is
    // done.
    p.save();
    // These three steps make the board turn about its own centre. The origin moves to the centre
    // at (200, 197), the axes turn, then the origin goes back by half the board, (120, 135). From
    // here on (0, 0) is the top left crossing, and file and rank times 30 give a point.
    p.translate(w / 2.0, 42 + bh / 2 + 20);
    p.rotate(seed % 2 ? 3 : -3);
    p.translate(-bw / 2, -bh / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is painted before the paper and shifted by (5, 7), so just its right and lower
    // edges stay visible.
    p.drawRoundedRect(QRectF(-20, -20, bw + 40, bh + 40).translated(5, 7), 6, 6);
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(-20, -20, bw + 40, bh + 40), 6, 6);
    p.setPen(QPen(ink, 3));
    for (int i = 0; i < 10; ++i) p.drawLine(QPointF(0, i * step), QPointF(bw, i * step));
    for (int i = 0; i < 9; ++i) {
        // The two edge files run the full height. The inner ones stop at rank 4 and go on at rank
        // 5, which leaves the river open between y = 120 and y = 150.
        if (i == 0 || i == 8) {
            p.drawLine(QPointF(i * step, 0), QPointF(i * step, bh));
        } else {
            p.drawLine(QPointF(i * step, 0), QPointF(i * step, 4 * step));
            p.drawLine(QPointF(i * step, 5 * step), QPointF(i * step, bh));
        }
    }
    // Each palace is a cross over files 3 to 5. Starting at y = 0 it covers ranks 0 to 2, and at y
    // = 210 ranks 7 to 9.
    for (qreal y : {0.0, 7 * step}) {  // the palaces
        p.drawLine(QPointF(3 * step, y), QPointF(5 * step, y + 2 * step));
        p.drawLine(QPointF(5 * step, y), QPointF(3 * step, y + 2 * step));
    }
    // The disc's radius is 12.6 on a grid of 30, so pieces on neighbouring points do not touch.
    // The inner ring, of radius 8.1, carries the side's colour.
    const auto piece = [&](int file, int rank, const QColor& c) {
        const QPointF at(file * step, rank * step);
        p.setPen(QPen(c.darker(140), 2));
        p.setBrush(QColor(246, 226, 186));
        p.drawEllipse(at, step * 0.42, step * 0.42);
        p.setPen(QPen(c, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, step * 0.27, step * 0.27);
    };
    // Each entry is file, rank and side, where 1 is red and 0 is black. Black stands on the upper
    // ranks and red on the lower ones.
    const int placements[][3] = {{4, 0, 0}, {1, 2, 0}, {7, 2, 0}, {4, 9, 1}, {1, 7, 1}, {4, 6, 1}, {6, 3, 0}};
    for (int i = 0; i < 7; ++i) {
        const auto& at = placements[(i + seed) % 7];
        piece(at[0], at[1], at[2] ? red : black);
    }
    p.restore();
    // The title band (the card lays its own title over this part).
    p.setPen(QPen(gold, 2));
    p.setBrush(QColor(240, 210, 150));
    p.drawRect(QRectF(40, h * 0.72, w - 80, 60));
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

// The handlers capture this, so the module must live as long as the server can call its routes.
LibraryModule::LibraryModule(DevServer& server) : server_(server) {
    server_.route("GET", "/api/xiangqi/categories", [this](const RecordedRequest& r) { return categories(r); });
    // The raw path is split before it is decoded, so an escaped slash stays inside the category:
    // "a%2Fb" is one segment and becomes "a/b". For "/api/xiangqi/categories/puzzles/books" the
    // five segments put the category at index 3. Another count or ending gets 404.
    server_.route("GET", "/api/xiangqi/categories/*", [this](const RecordedRequest& r) {
        const QStringList seg = r.rawPath.split('/', Qt::SkipEmptyParts);
        if (seg.size() != 5 || seg[4] != "books") return HttpReply::json(404, Json{{"success", false}});
        return categoryBooks(r, QUrl::fromPercentEncoding(seg[3].toUtf8()));
    });
    server_.route("GET", "/api/xiangqi/collections/*", [this](const RecordedRequest& r) {
        const QStringList seg = r.path.split('/', Qt::SkipEmptyParts);
        if (seg.size() != 5 || seg[4] != "games") return HttpReply::json(404, Json{{"success", false}});
        return collectionGames(r, seg[3].toInt());
    });
    // A path with any other number of segments asks for game -1, which ends in the GAME_NOT_FOUND
    // reply unless a game was stored under that id.
    server_.route("GET", "/api/xiangqi/games/*", [this](const RecordedRequest& r) {
        const QStringList seg = r.path.split('/', Qt::SkipEmptyParts);
        return game(r, seg.size() == 4 ? seg[3].toInt() : -1);
    });
    server_.route("GET", "/api/quests/library", [this](const RecordedRequest& r) { return bookshelf(r); });
    server_.route("GET", "/api/chess-games/players", [this](const RecordedRequest& r) { return famous(r, {}); });
    // Dropping the first three segments leaves what follows "players", which famous() uses to
    // choose its answer. Decoding after the split keeps an escaped slash within a name.
    server_.route("GET", "/api/chess-games/players/*", [this](const RecordedRequest& r) {
        QStringList seg = r.rawPath.split('/', Qt::SkipEmptyParts).mid(3);
        for (QString& part : seg) part = QUrl::fromPercentEncoding(part.toUtf8());
        return famous(r, seg);
    });
    // Section 0 is the empty text before the leading slash, so section 3 onwards of
    // "/static/library/cover-12.png" is "cover-12.png".
    server_.route("GET", "/static/library/*", [this](const RecordedRequest& r) { return cover(r.path.section('/', 3)); });
}

// Const so that the const accessors can trigger loading; the cast is what lets it fill the
// members. Handlers must call it before they touch the lists, and shelfFor() and collectionJson()
// rely on their callers having done so.
LibraryModule& LibraryModule::ensure() const {
    auto* self = const_cast<LibraryModule*>(this);
    if (!self->loaded_) {
        // Set before loading, so a failed load is not tried again on each request and cannot
        // overwrite what a test stored afterwards.
        self->loaded_ = true;
        self->load(dataDirectory());
    }
    return *self;
}

// The variable is read when the content is first needed, so setting it after that has no effect on
// a module that has already loaded.
QString LibraryModule::dataDirectory() {
    const QString dir = qEnvironmentVariable("PELVARO_DEVSERVER_DATA_DIR");
    return dir.isEmpty() ? QStringLiteral(PELVARO_DEVSERVER_DATA_DIR) : dir;
}

// Returns a pointer into the stored list, so a caller's edits show up in later replies. It stays
// valid until the list is changed, and is null for an unknown id. With duplicate ids the first one
// wins.
LibraryModule::Collection* LibraryModule::collection(int id) {
    for (auto& c : ensure().collections_)
        if (c.id == id) return &c;
    return nullptr;
}

// The path is the key that categoryBooks(), collectionGames() and game() look up with the
// request's path, without the query. The other handlers do not consult it. Passing no body brings
// the normal reply back.
void LibraryModule::setRawBody(const QString& path, std::optional<QByteArray> body) {
    if (body) rawBodies_.insert(path, *body);
    else rawBodies_.remove(path);
}

// The two files fail separately when one cannot be opened or parsed: it is skipped with a warning
// and the other still loads. A value of the wrong type inside either one makes fill() throw, and
// then everything is cleared so that no half-read content is served.
bool LibraryModule::load(const QString& dir) {
    auto read = [&dir](const char* name) -> std::optional<Json> {
        QFile file(dir + '/' + name);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("library: cannot read %s", qPrintable(file.fileName()));
            return std::nullopt;
        }
        // The last argument turns parse exceptions off; a syntax error gives a discarded value,
        // tested next. The object test matters too, because fill() looks up keys at the top level.
        Json j = Json::parse(file.readAll().toStdString(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            qWarning("library: %s is not a JSON object", qPrintable(file.fileName()));
            return std::nullopt;
        }
        return j;
    };
    auto library = read("library.json");
    auto famous = read("famous.json");
    try {
        fill(library, famous);
    } catch (const Json::exception& e) {
        qWarning("library: unreadable content in %s: %s", qPrintable(dir), e.what());
        categories_.clear();
        collections_.clear();
        games_.clear();
        chessGames_.clear();
        players_.clear();
        return false;
    }
    return library && famous;
}

void LibraryModule::fill(std::optional<Json>& library, std::optional<Json>& famous) {
    if (library) {
        // Looking up a missing key on a non-const Json object adds a null, and looping over null
        // does nothing. A file without this section therefore just leaves the list empty.
        for (const auto& c : (*library)["categories"])
            categories_ << Category{q(c, "key"), q(c, "title_vi"), q(c, "title_en")};
        for (const auto& c : (*library)["collections"]) {
            Collection col;
            col.id = c.value("id", 0);
            col.category = q(c, "category");
            col.titleVi = q(c, "title_vi");
            col.titleEn = q(c, "title_en");
            col.descriptionVi = q(c, "description_vi");
            col.descriptionEn = q(c, "description_en");
            col.year = c.value("year", 0);
            col.cover = q(c, "cover");
            col.readme = q(c, "readme");
            for (const auto& id : c.value("games", Json::array()))
                if (id.is_number_integer()) col.gameIds << id.get<int>();
            collections_ << col;
        }
        for (const auto& g : (*library)["games"]) {
            Game game;
            game.id = g.value("id", 0);
            game.collectionId = g.value("collection_id", 0);
            game.titleVi = q(g, "title_vi");
            game.titleEn = q(g, "title_en");
            game.red = q(g, "red");
            game.black = q(g, "black");
            game.initialFen = q(g, "initial_fen");
            game.moves = strings(g.value("moves", Json::array()));
            game.movesInFullData = g.value("moves_in_full_data", false);
            game.mateIn = g.value("mate_in", 0);
            for (const auto& v : g.value("variations", Json::array()))
                game.variations << Variation{q(v, "tag"), strings(v.value("moves", Json::array())), v.value("parentId", 0),
                                             v.value("currentId", 0), v.value("moveIndex", 0)};
            // The type is checked first because at() throws on a missing key and the loop expects
            // an object's keys and values.
            if (g.contains("comments") && g.at("comments").is_object())
                for (const auto& [key, text] : g.at("comments").items())
                    if (text.is_string()) game.comments.insert(QString::fromStdString(key), QString::fromStdString(text.get<std::string>()));
            // A later game with the same id replaces the earlier one.
            games_.insert(game.id, game);
        }
    }
    if (famous) {
        // Maps a game's id to its position in chessGames_, because players store positions and the
        // file stores ids. The games must be read before the players for this to work.
        QHash<QString, int> index;
        for (const auto& g : (*famous)["games"]) {
            ChessGame cg;
            cg.id = q(g, "id");
            cg.event = q(g, "event");
            cg.site = q(g, "site");
            cg.round = q(g, "round");
            cg.white = q(g, "white");
            cg.black = q(g, "black");
            cg.result = q(g, "result");
            cg.eco = q(g, "eco");
            cg.openingName = q(g, "opening_name");
            cg.openingFen = q(g, "opening_fen");
            cg.playerColor = q(g, "player_color");
            cg.date = q(g, "date");
            cg.whiteElo = g.value("white_elo", 0);
            cg.blackElo = g.value("black_elo", 0);
            cg.moves = q(g, "moves");
            index.insert(cg.id, int(chessGames_.size()));
            chessGames_ << cg;
        }
        for (const auto& p : (*famous)["players"]) {
            Player player;
            player.name = q(p, "name");
            player.country = q(p, "country");
            player.elo = p.value("elo", 0);
            for (const QString& id : strings(p.value("games", Json::array())))
                if (index.contains(id)) player.games << index.value(id);
            players_ << player;
        }
    }
}

Json LibraryModule::collectionJson(const Collection& c, bool vi) const {
    // Both titles are sent whatever the language; "title" and "description" are the ones that
    // follow it. The optional cover and year are left out when unset, not sent as empty values.
    Json j{{"id", c.id}, {"title", s(vi ? c.titleVi : c.titleEn)}, {"title_vi", s(c.titleVi)}, {"title_en", s(c.titleEn)},
           {"description", s(vi ? c.descriptionVi : c.descriptionEn)},
           {"game_count", c.gameIds.size()}};
    if (!c.cover.isEmpty()) j["thumb_url"] = s(server_.httpUrl() + "/static/library/" + c.cover);
    if (c.year) j["year"] = c.year;
    return j;
}

HttpReply LibraryModule::categories(const RecordedRequest& r) {
    ensure();
    // A reply set by a test goes out as it is, whatever the language asked for.
    if (categoriesReply_) return HttpReply::json(200, *categoriesReply_);
    const bool vi = langOf(r) == "vi";
    Json data = Json::array();
    for (const Category& category : categories_) {
        const QString& key = category.key;
        Json books = Json::array();
        int count = 0;
        for (const auto& c : collections_) {
            if (c.category != key) continue;
            // The count goes on past the eight samples: a category with 12 collections reports 12
            // and lists its first 8.
            ++count;
            if (books.size() < 8) {
                Json b{{"id", c.id}, {"title", s(vi ? c.titleVi : c.titleEn)}, {"title_vi", s(c.titleVi)},
                       {"title_en", s(c.titleEn)}};
                if (!c.cover.isEmpty()) b["thumb_url"] = s(server_.httpUrl() + "/static/library/" + c.cover);
                books.push_back(b);
            }
        }
        data.push_back(Json{{"category", s(key)}, {"book_count", count}, {"sample_books", books}});
    }
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

// Picks two books from the user's id, so one user gets the same pair as long as the collections
// stay the same. With 12 collections the hash is reduced by 11; a remainder of 9 gives positions 9
// and (9 + 5) % 12 = 2. A missing or unknown token gives an empty shelf, which the callers answer
// with 200 and an empty list.
QList<int> LibraryModule::shelfFor(const RecordedRequest& r) const {
    const QByteArray header = r.header("Authorization");
    if (!header.startsWith("Bearer ")) return {};
    // Skips the seven characters of "Bearer ", including the space.
    const auto user = server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
    if (!user) return {};
    const int n = int(qHash(user->id) % quint64(collections_.size() - 1));
    return {collections_[n].id, collections_[(n + 5) % collections_.size()].id};
}

HttpReply LibraryModule::categoryBooks(const RecordedRequest& r, const QString& category) {
    ensure();
    const QString key = server_.serverKey();
    // The key is tested before any raw body is looked up, so an overridden reply still needs it.
    // An empty server key turns the test off.
    if (!key.isEmpty() && r.query.queryItemValue("secret_key", QUrl::FullyDecoded) != key)
        return HttpReply::json(403, Json{{"success", false}, {"error", "INVALID_SECRET_KEY"}});
    if (rawBodies_.contains(r.path)) return HttpReply{200, rawBodies_.value(r.path)};
    const bool vi = langOf(r) == "vi";
    // A missing or unreadable year becomes 0, which means no filter below.
    const int year = r.query.queryItemValue("year").toInt();
    Json list = Json::array();
    int games = 0;
    // This name is not matched against the stored categories: it stands for the user's own shelf,
    // and the year is ignored for it. A category that matches nothing gets 200 with an empty list.
    if (category == "collections") {
        for (int id : shelfFor(r))
            if (const auto* c = const_cast<LibraryModule*>(this)->collection(id)) list.push_back(collectionJson(*c, vi)), games += int(c->gameIds.size());
    } else {
        for (const auto& c : collections_) {
            if (c.category != category || (year && c.year != year)) continue;
            list.push_back(collectionJson(c, vi));
            games += int(c.gameIds.size());
        }
    }
    Json data{{"category", s(category)}, {"total_collections", list.size()}, {"total_games", games}, {"collections", list}};
    if (category == "tournaments") {
        QList<int> years;
        // Years come from the whole category, not from the filtered list, so asking for 2021 still
        // offers the other years. They go out newest first, without duplicates or unset years.
        for (const auto& c : collections_)
            if (c.category == category && c.year && !years.contains(c.year)) years << c.year;
        std::sort(years.begin(), years.end(), std::greater<int>());
        Json yearList = Json::array();
        for (int y : years) yearList.push_back(y);
        data["years"] = yearList;
    }
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

HttpReply LibraryModule::collectionGames(const RecordedRequest& r, int id) {
    ensure();
    if (rawBodies_.contains(r.path)) return HttpReply{200, rawBodies_.value(r.path)};
    const Collection* c = collection(id);
    if (!c) return HttpReply::json(404, Json{{"success", false}, {"error", "COLLECTION_NOT_FOUND"}});
    const bool vi = langOf(r) == "vi";
    // A missing limit reads as 0 and is raised to 1, so callers have to ask for a longer page; 50
    // is the most they get. With limit=20 and offset=20, a collection of 23 games returns
    // positions 20 to 22 while "total" stays 23.
    const int limit = qBound(1, r.query.queryItemValue("limit").toInt(), 50);
    const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
    Json list = Json::array();
    for (int i = offset; i < qMin<int>(int(c->gameIds.size()), offset + limit); ++i) {
        const Game& g = games_[c->gameIds[i]];
        Json j{{"id", g.id}, {"title", s(vi ? g.titleVi : g.titleEn)}, {"title_vi", s(g.titleVi)},
               {"title_en", s(g.titleEn)}, {"red", s(g.red)}, {"black", s(g.black)}, {"collection_id", c->id}};
        // The key is sent even when there is no position of its own; null then means the normal
        // start position.
        j["initial_fen"] = g.initialFen.isEmpty() ? Json(nullptr) : Json(s(g.initialFen));
        list.push_back(j);
    }
    Json data{{"collection_id", c->id}, {"total", c->gameIds.size()}, {"games", list}};
    if (!c->readme.isEmpty()) data["readme_content"] = s(c->readme);
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

HttpReply LibraryModule::game(const RecordedRequest& r, int id) {
    ensure();
    if (rawBodies_.contains(r.path)) return HttpReply{200, rawBodies_.value(r.path)};
    // Checked before the lookup because operator[] on a non-const QHash would insert an empty game
    // for an unknown id.
    if (!games_.contains(id)) return HttpReply::json(404, Json{{"success", false}, {"error", "GAME_NOT_FOUND"}});
    const Game& g = games_[id];
    const bool vi = langOf(r) == "vi";
    Json moves = Json::array();
    for (const QString& m : g.moves) moves.push_back(s(m));
    Json data{{"id", g.id}, {"title", s(vi ? g.titleVi : g.titleEn)}, {"title_vi", s(g.titleVi)},
              {"title_en", s(g.titleEn)}, {"red", s(g.red)}, {"black", s(g.black)}};
    // "moves" is an array in both shapes, but here it is empty and the real list sits in
    // "full_data", so a client must look there as well.
    if (g.movesInFullData) {
        data["moves"] = Json::array();
        data["full_data"] = Json{{"moves", moves}};
    } else {
        data["moves"] = moves;
    }
    Json vars = Json::array();
    for (const auto& v : g.variations) {
        Json mv = Json::array();
        for (const QString& m : v.moves) mv.push_back(s(m));
        vars.push_back(Json{{"tag", s(v.tag)}, {"moves", mv}, {"parentId", v.parentId}, {"currentId", v.currentId},
                            {"moveIndex", v.moveIndex}});
    }
    data["variations"] = vars;
    // Starts as an object so that a game without comments sends {} and not null.
    Json comments = Json::object();
    for (auto it = g.comments.cbegin(); it != g.comments.cend(); ++it) comments[s(it.key())] = s(it.value());
    data["comments"] = comments;
    data["initial_fen"] = g.initialFen.isEmpty() ? Json(nullptr) : Json(s(g.initialFen));
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

HttpReply LibraryModule::bookshelf(const RecordedRequest& r) {
    ensure();
    Json books = Json::array();
    for (int id : shelfFor(r)) {
        // Used without a null test because shelfFor() takes its ids from the same list that
        // collection() searches.
        const Collection* c = collection(id);
        Json b{{"collectionId", c->id}, {"titleVi", s(c->titleVi)}, {"titleEn", s(c->titleEn)}, {"category", s(c->category)}};
        if (!c->cover.isEmpty()) b["thumbUrl"] = s(server_.httpUrl() + "/static/library/" + c->cover);
        books.push_back(b);
    }
    return HttpReply::json(200, Json{{"success", true}, {"books", books}});
}

// The segments after "players" choose the answer: none lists the players, "search" filters them,
// "games" and an id gives one game's moves, and a name and "games" gives that player's games. The
// offset is shared by the paged answers, and page sizes are fixed at 10 players or 20 games.
HttpReply LibraryModule::famous(const RecordedRequest& r, const QStringList& seg) {
    ensure();
    const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
    // The score is worked out from the games on each request. The positions in p.games must be
    // valid in chessGames_, which also holds for players set by a test.
    auto playerJson = [this](const Player& p) {
        int w = 0, d = 0, l = 0;
        for (int gi : p.games) {
            const ChessGame& g = chessGames_[gi];
            const bool white = g.white == p.name;
            if (g.result == "1/2-1/2") ++d;
            else if ((g.result == "1-0") == white) ++w;
            else ++l;
        }
        return Json{{"player", s(p.name)}, {"total_games", p.games.size()}, {"country", s(p.country)}, {"elo", p.elo},
                    {"total_wins", w}, {"total_draws", d}, {"total_losses", l}};
    };
    // The total override changes just the reported number, for the full list and for searches
    // alike; the items still come from the list.
    auto page = [&](const QList<Player>& list, int limit) {
        Json items = Json::array();
        for (int i = offset; i < qMin<int>(int(list.size()), offset + limit); ++i) items.push_back(playerJson(list[i]));
        return HttpReply::json(200, Json{{"success", true},
                                         {"data", {{"players", items}, {"total", playersTotal_.value_or(list.size())},
                                                   {"offset", offset}, {"limit", limit}}}});
    };
    if (seg.isEmpty()) return page(players_, 10);
    if (seg.size() == 1 && seg[0] == "search") {
        // Within this block the name hides the helper q(). An empty search text is contained in
        // every name, so it returns all players.
        const QString q = r.query.queryItemValue("q", QUrl::FullyDecoded).toLower();
        QList<Player> found;
        for (const auto& p : players_)
            if (p.name.toLower().contains(q)) found << p;
        return page(found, 10);
    }
    // Tested before the player form below, so "games" in first place is taken as a word of the
    // path and not as a player's name.
    if (seg.size() == 2 && seg[0] == "games") {
        for (const auto& g : chessGames_)
            if (g.id == seg[1]) return HttpReply::json(200, Json{{"success", true}, {"data", {{"game_id", s(g.id)}, {"moves", s(g.moves)}}}});
        return HttpReply::json(404, Json{{"success", false}, {"error", "GAME_NOT_FOUND"}});
    }
    if (seg.size() == 2 && seg[1] == "games") {
        const Player* player = nullptr;
        // The name must match exactly, including case, unlike in the search. The loop runs to the
        // end, so the last of several equal names wins.
        for (const auto& p : players_)
            if (p.name == seg[0]) player = &p;
        if (!player) return HttpReply::json(404, Json{{"success", false}, {"error", "PLAYER_NOT_FOUND"}});
        Json items = Json::array();
        for (int i = offset; i < qMin<int>(int(player->games.size()), offset + 20); ++i) {
            const ChessGame& g = chessGames_[player->games[i]];
            Json j{{"game_id", s(g.id)}, {"site", s(g.site)}, {"round", s(g.round)}, {"white_player", s(g.white)},
                   {"black_player", s(g.black)}, {"white_elo", g.whiteElo}, {"black_elo", g.blackElo},
                   {"date", s(g.date)}, {"result", s(g.result)}, {"opening_name", s(g.openingName)},
                   {"opening_eco_code", s(g.eco)}};
            // These three keys are left out when empty, so a client must cope with their absence.
            if (!g.event.isEmpty()) j["event"] = s(g.event);
            if (!g.playerColor.isEmpty()) j["player_color"] = s(g.playerColor);
            if (!g.openingFen.isEmpty()) j["opening_fen"] = s(g.openingFen);
            items.push_back(j);
        }
        return HttpReply::json(200, Json{{"success", true},
                                         {"data", {{"games", items}, {"total", player->games.size()}, {"offset", offset}, {"limit", 20}}}});
    }
    return HttpReply::json(404, Json{{"success", false}});
}

// Names that do not start with "cover-" get 404, which is how a collection can point to a cover
// that cannot be fetched.
HttpReply LibraryModule::cover(const QString& file) {
    if (!file.startsWith("cover-")) return HttpReply::json(404, Json{{"success", false}, {"error", "NOT_FOUND"}});
    HttpReply reply;
    // "cover-12.png" loses its first six characters and everything from the first dot, leaving
    // seed 12. Text that is not a number gives seed 0 and still a picture.
    reply.body = coverPng(file.mid(6).section(QLatin1Char('.'), 0, 0).toInt());
    reply.contentType = "image/png";
    return reply;
}

}  // namespace devserver
