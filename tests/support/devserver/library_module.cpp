#include "devserver/library_module.h"

#include "devserver/auth_module.h"
#include "rules/position.h"

#include <QUrl>
#include <QtEndian>

namespace devserver {

namespace {

// A fixed linear congruential sequence: the same content on every run.
struct Seq {
    quint64 state;
    explicit Seq(quint64 seed) : state(seed) {}
    int next(int bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % quint64(bound));
    }
};

std::string s(const QString& t) { return t.toStdString(); }

QString langOf(const RecordedRequest& r) {
    const QString l = r.query.queryItemValue("lang").toLower();
    return l == "en" || l == "zh" ? l : QStringLiteral("vi");
}

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& payload) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    const QByteArray body = QByteArray(type) + payload;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

// A small RGB cover: a vertical gradient with a band, written as PNG.
QByteArray coverPng(int seed) {
    const int w = 120, h = 160;
    QByteArray raw;
    const int r0 = 120 + (seed * 53) % 135, g0 = 80 + (seed * 31) % 150, b0 = 60 + (seed * 71) % 160;
    for (int y = 0; y < h; ++y) {
        raw.append('\0');
        for (int x = 0; x < w; ++x) {
            const bool band = y > 96 && y < 112;
            const int f = 255 - y / 2;
            raw.append(char(band ? 240 : qMin(255, r0 * f / 255 + x / 8)));
            raw.append(char(band ? 210 : qMin(255, g0 * f / 255)));
            raw.append(char(band ? 150 : qMin(255, b0 * f / 255 + 20)));
        }
    }
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(w, ihdr.data());
    qToBigEndian<quint32>(h, ihdr.data() + 4);
    ihdr[8] = 8;  // depth
    ihdr[9] = 2;  // RGB
    const QByteArray zlib = qCompress(raw).mid(4);  // qCompress prefixes the length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) + chunk("IEND", {});
}

const char* kSurnames[] = {"Lâm", "Hứa", "Triệu", "Vương", "Đặng", "Tạ", "Mạc", "Khổng", "Lữ", "Hạ"};
const char* kGiven[] = {"Minh Khải", "Quốc Trung", "Văn Phong", "Thành Đạt", "Hải Nam", "Gia Huy", "Tuấn Kiệt",
                        "Bảo Long", "Đức Anh", "Nhật Tân"};

// Legal SAN lines of a few openings, long enough to read as games.
const char* kChessLines[] = {
    "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7",
    "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 h6 Bh4 b6 cxd5 Nxd5 Bxe7 Qxe7 Nxd5 exd5",
    "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3 e5 Nb3 Be6 f3 Be7 Qd2 O-O O-O-O Nbd7",
    "c4 e5 Nc3 Nf6 Nf3 Nc6 g3 d5 cxd5 Nxd5 Bg2 Nb6 O-O Be7 d3 O-O Be3 Be6 Rc1 f5",
    "e4 e6 d4 d5 Nc3 Bb4 e5 c5 a3 Bxc3+ bxc3 Ne7 Qg4 O-O Bd3 Nbc6 Qh5 Ng6 Nf3 Qc7",
};
const char* kChessOpenings[][2] = {{"Ruy Lopez", "C92"}, {"Queen's Gambit Declined", "D58"}, {"Sicilian Najdorf", "B90"},
                                   {"English Opening", "A29"}, {"French Winawer", "C18"}};

}  // namespace

LibraryModule::LibraryModule(DevServer& server) : server_(server) {
    server_.route("GET", "/api/xiangqi/categories", [this](const RecordedRequest& r) { return categories(r); });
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
    server_.route("GET", "/api/xiangqi/games/*", [this](const RecordedRequest& r) {
        const QStringList seg = r.path.split('/', Qt::SkipEmptyParts);
        return game(r, seg.size() == 4 ? seg[3].toInt() : -1);
    });
    server_.route("GET", "/api/quests/library", [this](const RecordedRequest& r) { return bookshelf(r); });
    server_.route("GET", "/api/chess-games/players", [this](const RecordedRequest& r) { return famous(r, {}); });
    server_.route("GET", "/api/chess-games/players/*", [this](const RecordedRequest& r) {
        QStringList seg = r.rawPath.split('/', Qt::SkipEmptyParts).mid(3);
        for (QString& part : seg) part = QUrl::fromPercentEncoding(part.toUtf8());
        return famous(r, seg);
    });
    server_.route("GET", "/static/library/*", [this](const RecordedRequest& r) { return cover(r.path.section('/', 3)); });
}

LibraryModule& LibraryModule::ensure() const {
    auto* self = const_cast<LibraryModule*>(this);
    if (!self->generated_) {
        self->generated_ = true;
        self->generate();
    }
    return *self;
}

LibraryModule::Collection* LibraryModule::collection(int id) {
    for (auto& c : ensure().collections_)
        if (c.id == id) return &c;
    return nullptr;
}

void LibraryModule::setRawBody(const QString& path, std::optional<QByteArray> body) {
    if (body) rawBodies_.insert(path, *body);
    else rawBodies_.remove(path);
}

void LibraryModule::generate() {
    Seq seq(20260417);
    int nextGame = 1;
    auto name = [&] { return QString::fromUtf8(kSurnames[seq.next(10)]) + ' ' + QString::fromUtf8(kGiven[seq.next(10)]); };
    auto play = [&](pelvaro::Position& pos, int plies, QStringList& out) {
        for (int i = 0; i < plies; ++i) {
            if (pos.isGameOver()) return;
            auto legal = pos.legalMovesWith({std::nullopt, false, false});
            if (legal.empty()) return;
            // Prefer captures now and then so games look played rather than shuffled.
            std::vector<pelvaro::Move> captures;
            for (const auto& m : legal)
                if (m.flags & pelvaro::Move::kCapture) captures.push_back(m);
            const auto& pool = (!captures.empty() && seq.next(3) == 0) ? captures : legal;
            const auto& m = pool[size_t(seq.next(int(pool.size())))];
            out << QString::fromStdString(m.coordinateText());
            pos.makeMove(m);
        }
    };
    auto makeGame = [&](int collectionId, int index, bool puzzle) {
        Game g;
        g.id = nextGame++;
        g.collectionId = collectionId;
        g.red = name();
        g.black = name();
        g.titleVi = puzzle ? QString("Thế cờ số %1").arg(index + 1) : QString("Ván %1: %2 - %3").arg(index + 1).arg(g.red, g.black);
        g.titleEn = puzzle ? QString("Puzzle %1").arg(index + 1) : QString("Game %1: %2 - %3").arg(index + 1).arg(g.red, g.black);
        pelvaro::Position pos;
        pos.reset();
        if (puzzle) {
            QStringList lead;
            play(pos, 24 + seq.next(20), lead);
            const QString fen = QString::fromStdString(pos.toFen());
            // Some carry the board field alone, which reads as Red to move.
            const bool redToMove = fen.section(' ', 1, 1) == "w";
            g.initialFen = index % 3 == 0 && redToMove ? fen.section(' ', 0, 0) : fen;
            play(pos, 5, g.moves);
            return g;
        }
        play(pos, 30 + seq.next(50), g.moves);
        // Variations from the second move on, some nested.
        const int count = 1 + seq.next(3);
        int id = 1;
        for (int v = 0; v < count && g.moves.size() > 3; ++v) {
            Variation var;
            var.currentId = id++;
            var.moveIndex = 1 + seq.next(int(g.moves.size()) - 2);
            pelvaro::Position line;
            line.reset();
            for (int k = 0; k < var.moveIndex; ++k) {
                for (const auto& m : line.legalMovesWith({std::nullopt, false, false}))
                    if (QString::fromStdString(m.coordinateText()) == g.moves[k]) {
                        line.makeMove(m);
                        break;
                    }
            }
            play(line, 3 + seq.next(5), var.moves);
            var.tag = QString("Biến %1").arg(var.currentId);
            if (var.moves.isEmpty()) continue;
            g.variations << var;
            if (v == 0 && var.moves.size() > 2) {
                Variation nested;
                nested.currentId = id++;
                nested.parentId = var.currentId;
                nested.moveIndex = var.moveIndex + 1;  // counted along the parent line from the start
                pelvaro::Position n;
                n.reset();
                QStringList path = g.moves.mid(0, var.moveIndex) + var.moves.mid(0, 1);
                for (const QString& mv : path)
                    for (const auto& m : n.legalMovesWith({std::nullopt, false, false}))
                        if (QString::fromStdString(m.coordinateText()) == mv) {
                            n.makeMove(m);
                            break;
                        }
                play(n, 2 + seq.next(3), nested.moves);
                nested.tag = QString("Biến %1").arg(nested.currentId);
                if (!nested.moves.isEmpty()) g.variations << nested;
            }
        }
        g.comments.insert("0", QString::fromUtf8("Khai cuộc quen thuộc."));
        g.comments.insert(QString::number(qMin<int>(5, int(g.moves.size()) - 1)), QString::fromUtf8("Nước đi đáng chú ý."));
        g.movesInFullData = g.id % 7 == 0;
        return g;
    };

    struct Cat { const char* key; const char* vi; const char* en; int collections; };
    const Cat cats[] = {{"opening", "Khai cuộc", "Opening", 5},       {"mid-games", "Trung cuộc", "Middle game", 4},
                        {"end-games", "Tàn cuộc", "Endgame", 4},      {"selected-games", "Danh thủ", "Masters", 4},
                        {"tournaments", "Giải", "Tournament", 6},     {"puzzles", "Cờ thế", "Puzzles", 3}};
    const QString englishOnly =
        "## English Introduction\n"
        "* **Author:** An invented club of the library\n"
        "* **Theme:** Cannon openings played in club games.\n"
        "A short collection about the central cannon and its replies, with notes on every line.\n";
    int id = 1;
    for (const Cat& cat : cats) {
        for (int i = 0; i < cat.collections; ++i) {
            Collection c;
            c.id = id++;
            c.category = cat.key;
            c.titleVi = QString::fromUtf8(cat.vi) + QString(" tập %1").arg(i + 1);
            c.titleEn = QString::fromUtf8(cat.en) + QString(" volume %1").arg(i + 1);
            c.descriptionVi = QString::fromUtf8("Tuyển tập %1 ván chọn lọc").arg(cat.vi);
            if (QString(cat.key) == "tournaments") {
                const int years[] = {2019, 2021, 2023};
                c.year = years[i % 3];
                c.titleVi = QString::fromUtf8("Giải vô địch %1 lượt %2").arg(c.year).arg(i / 3 + 1);
                c.titleEn = QString("Championship %1 round %2").arg(c.year).arg(i / 3 + 1);
            }
            c.cover = c.id % 3 == 0 ? QString() : c.id % 5 == 0 ? QString("missing-%1.png").arg(c.id)
                                                                : QString("cover-%1.png").arg(c.id);
            const int games = c.id == kLongCollectionId ? 23 : 4 + seq.next(8);
            const bool puzzle = QString(cat.key) == "puzzles";
            for (int g = 0; g < games; ++g) {
                Game game = makeGame(c.id, g, puzzle);
                c.gameIds << game.id;
                games_.insert(game.id, game);
            }
            if (c.id == kLongCollectionId) {
                // Exactly 201 characters: the shortest readme with an introduction.
                c.readme = "## English Introduction\n* **Source:** Invented club games\nTwenty-three games of the "
                           "same-direction cannon, from the first move to the ending, with short notes on the plans "
                           "of both sides in each game.\n\n";
                Q_ASSERT(c.readme.size() == 201);
            } else if (c.id == 2) {
                c.readme = englishOnly;
            } else if (i % 2 == 0) {
                c.readme = QString::fromUtf8(
                    "## Vietnamese Introduction\n"
                    "* **Tác giả:** Câu lạc bộ cờ tướng (tên hư cấu)\n"
                    "* **Chủ đề:** Những thế trận kinh điển.\n"
                    "Bộ sưu tập gồm các ván cờ được chọn lọc kỹ càng, có bình luận cho từng biến.\n"
                    "* Pháo đầu đối bình phong mã\n"
                    "    * Biến thế xe tuần hà\n"
                    "## English Introduction\n"
                    "* **Author:** A chess club (invented)\n"
                    "* **Theme:** Classic set-ups.\n"
                    "Carefully chosen games with notes on every line.\n"
                    "* Central cannon against the screen horses\n"
                    "## Chinese Introduction\n"
                    "* **作者:** 象棋俱乐部\n"
                    "精选对局，附有详细注释。\n");
            }
            collections_ << c;
        }
    }

    // Famous players: 25, one with 45 games and one with none.
    for (int p = 0; p < 25; ++p) {
        Player player;
        const char* first[] = {"Arvid", "Belen", "Corin", "Dagny", "Emeric", "Farah", "Gideon", "Halvard", "Ines", "Jorun"};
        const char* last[] = {"Marlowe", "Quist", "Varga", "Olsen", "Tadeo", "Brenn", "Kestrel", "Lindqvist", "Sorel", "Abara"};
        player.name = QString("%1 %2").arg(first[p % 10], last[(p * 3 + p / 10) % 10]);
        const char* countries[] = {"NO", "ES", "HU", "DK", "FR", "IN", "US", "SE", "PT", "NG"};
        player.country = countries[p % 10];
        player.elo = 2500 + (p * 37) % 300;
        players_ << player;
    }
    players_[3].name = "An B/C";
    for (int p = 0; p < 25; ++p) {
        const int count = p == 0 ? 45 : p == 24 ? 0 : 2 + seq.next(6);
        for (int g = 0; g < count; ++g) {
            ChessGame cg;
            cg.id = QString("fg-%1-%2").arg(p).arg(g);
            const int line = seq.next(5);
            const bool white = seq.next(2) == 0;
            const QString opponent = players_[(p + 1 + seq.next(23)) % 25].name;
            cg.white = white ? players_[p].name : opponent;
            cg.black = white ? opponent : players_[p].name;
            cg.whiteElo = 2450 + seq.next(350);
            cg.blackElo = 2450 + seq.next(350);
            const char* results[] = {"1-0", "0-1", "1/2-1/2"};
            cg.result = results[seq.next(3)];
            cg.event = g % 4 == 3 ? QString() : QString("Invented Open %1").arg(1990 + g % 30);
            cg.site = g % 2 ? "Oslo" : "Lisbon";
            cg.round = QString::number(1 + g % 9);
            cg.openingName = kChessOpenings[line][0];
            cg.eco = kChessOpenings[line][1];
            cg.playerColor = g % 3 == 0 ? QString() : white ? (g % 2 ? "white" : "W") : (g % 2 ? "black" : "b");
            if (g % 5 == 4) cg.openingFen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
            cg.date = QString("%1-%2-%3T12:00:00Z").arg(1990 + g % 30).arg(1 + g % 12, 2, 10, QChar('0')).arg(1 + g % 27, 2, 10, QChar('0'));
            const QStringList san = QString(kChessLines[line]).split(' ');
            QString text;
            for (int k = 0; k < san.size(); ++k) {
                if (k % 2 == 0) text += QString("%1. ").arg(k / 2 + 1);
                text += san[k] + (k % 10 == 9 ? "\n" : " ");
            }
            cg.moves = text.trimmed() + " " + cg.result;
            players_[p].games << int(chessGames_.size());
            chessGames_ << cg;
        }
    }
}

Json LibraryModule::collectionJson(const Collection& c, bool vi) const {
    Json j{{"id", c.id}, {"title", s(vi ? c.titleVi : c.titleEn)}, {"description", s(c.descriptionVi)},
           {"game_count", c.gameIds.size()}};
    if (!c.cover.isEmpty()) j["thumb_url"] = s(server_.httpUrl() + "/static/library/" + c.cover);
    if (c.year) j["year"] = c.year;
    return j;
}

HttpReply LibraryModule::categories(const RecordedRequest& r) {
    ensure();
    if (categoriesReply_) return HttpReply::json(200, *categoriesReply_);
    const bool vi = langOf(r) == "vi";
    Json data = Json::array();
    for (const char* key : {"opening", "mid-games", "end-games", "selected-games", "tournaments", "puzzles"}) {
        Json books = Json::array();
        int count = 0;
        for (const auto& c : collections_) {
            if (c.category != key) continue;
            ++count;
            if (books.size() < 8) {
                Json b{{"id", c.id}, {"title", s(vi ? c.titleVi : c.titleEn)}};
                if (!c.cover.isEmpty()) b["thumb_url"] = s(server_.httpUrl() + "/static/library/" + c.cover);
                books.push_back(b);
            }
        }
        data.push_back(Json{{"category", key}, {"book_count", count}, {"sample_books", books}});
    }
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

QList<int> LibraryModule::shelfFor(const RecordedRequest& r) const {
    const QByteArray header = r.header("Authorization");
    if (!header.startsWith("Bearer ")) return {};
    const auto user = server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
    if (!user) return {};
    const int n = int(qHash(user->id) % quint64(collections_.size() - 1));
    return {collections_[n].id, collections_[(n + 5) % collections_.size()].id};
}

HttpReply LibraryModule::categoryBooks(const RecordedRequest& r, const QString& category) {
    ensure();
    const QString key = server_.serverKey();
    if (!key.isEmpty() && r.query.queryItemValue("secret_key", QUrl::FullyDecoded) != key)
        return HttpReply::json(403, Json{{"success", false}, {"error", "INVALID_SECRET_KEY"}});
    if (rawBodies_.contains(r.path)) return HttpReply{200, rawBodies_.value(r.path)};
    const bool vi = langOf(r) == "vi";
    const int year = r.query.queryItemValue("year").toInt();
    Json list = Json::array();
    int games = 0;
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
    if (category == "tournaments") data["years"] = Json::array({2023, 2021, 2019});
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

HttpReply LibraryModule::collectionGames(const RecordedRequest& r, int id) {
    ensure();
    if (rawBodies_.contains(r.path)) return HttpReply{200, rawBodies_.value(r.path)};
    const Collection* c = collection(id);
    if (!c) return HttpReply::json(404, Json{{"success", false}, {"error", "COLLECTION_NOT_FOUND"}});
    const bool vi = langOf(r) == "vi";
    const int limit = qBound(1, r.query.queryItemValue("limit").toInt(), 50);
    const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
    Json list = Json::array();
    for (int i = offset; i < qMin<int>(int(c->gameIds.size()), offset + limit); ++i) {
        const Game& g = games_[c->gameIds[i]];
        Json j{{"id", g.id}, {"title", s(vi ? g.titleVi : g.titleEn)}, {"red", s(g.red)}, {"black", s(g.black)},
               {"collection_id", c->id}};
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
    if (!games_.contains(id)) return HttpReply::json(404, Json{{"success", false}, {"error", "GAME_NOT_FOUND"}});
    const Game& g = games_[id];
    const bool vi = langOf(r) == "vi";
    Json moves = Json::array();
    for (const QString& m : g.moves) moves.push_back(s(m));
    Json data{{"id", g.id}, {"title", s(vi ? g.titleVi : g.titleEn)}, {"red", s(g.red)}, {"black", s(g.black)}};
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
        const Collection* c = collection(id);
        Json b{{"collectionId", c->id}, {"titleVi", s(c->titleVi)}, {"titleEn", s(c->titleEn)}, {"category", s(c->category)}};
        if (!c->cover.isEmpty()) b["thumbUrl"] = s(server_.httpUrl() + "/static/library/" + c->cover);
        books.push_back(b);
    }
    return HttpReply::json(200, Json{{"success", true}, {"books", books}});
}

HttpReply LibraryModule::famous(const RecordedRequest& r, const QStringList& seg) {
    ensure();
    const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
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
    auto page = [&](const QList<Player>& list, int limit) {
        Json items = Json::array();
        for (int i = offset; i < qMin<int>(int(list.size()), offset + limit); ++i) items.push_back(playerJson(list[i]));
        return HttpReply::json(200, Json{{"success", true},
                                         {"data", {{"players", items}, {"total", playersTotal_.value_or(list.size())},
                                                   {"offset", offset}, {"limit", limit}}}});
    };
    if (seg.isEmpty()) return page(players_, 10);
    if (seg.size() == 1 && seg[0] == "search") {
        const QString q = r.query.queryItemValue("q", QUrl::FullyDecoded).toLower();
        QList<Player> found;
        for (const auto& p : players_)
            if (p.name.toLower().contains(q)) found << p;
        return page(found, 10);
    }
    if (seg.size() == 2 && seg[0] == "games") {
        for (const auto& g : chessGames_)
            if (g.id == seg[1]) return HttpReply::json(200, Json{{"success", true}, {"data", {{"game_id", s(g.id)}, {"moves", s(g.moves)}}}});
        return HttpReply::json(404, Json{{"success", false}, {"error", "GAME_NOT_FOUND"}});
    }
    if (seg.size() == 2 && seg[1] == "games") {
        const Player* player = nullptr;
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

HttpReply LibraryModule::cover(const QString& file) {
    if (!file.startsWith("cover-")) return HttpReply::json(404, Json{{"success", false}, {"error", "NOT_FOUND"}});
    HttpReply reply;
    reply.body = coverPng(file.mid(6).toInt());
    reply.contentType = "image/png";
    return reply;
}

}  // namespace devserver
