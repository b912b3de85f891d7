#include "library/library_models.h"

#include "core/json_reader.h"
#include "services/failure_text.h"

#include "core/app_localizations.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace pelvaro {

namespace {

[[noreturn]] void fail(const std::string& what) { throw LibraryReadError("type error: " + what); }

QString textOf(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_unsigned()) return QString::number(v.get<quint64>());
    if (v.is_number_integer()) return QString::number(v.get<qint64>());
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::floor(d) == d && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    return QString::fromStdString(v.dump());
}

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

qint64 wholeOf(const Json& v, const char* key) {
    if (!v.is_number()) fail(std::string(key) + " is no number");
    if (const auto n = jsonInteger(v, key)) return *n;
    fail(std::string(key) + " is out of range");
}

qint64 wholeOr(const Json& object, const char* key, qint64 fallback) {
    const Json* v = member(object, key);
    return v ? wholeOf(*v, key) : fallback;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    return textOf(*v);
}

std::optional<QString> strictText(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(std::string(key) + " is no text");
    return QString::fromStdString(v->get<std::string>());
}

QStringList textList(const Json& list, const char* key) {
    QStringList out;
    for (const Json& item : list) {
        if (!item.is_string()) fail(std::string(key) + " holds a non-text");
        const QString text = QString::fromStdString(item.get<std::string>());
        if (!text.isEmpty()) out.append(text);
    }
    return out;
}

// A move list, or a text split at single blanks; anything else is none.
std::optional<QStringList> movesOf(const Json* v) {
    if (!v) return std::nullopt;
    if (v->is_array()) return textList(*v, "moves");
    if (v->is_string()) {
        QStringList out;
        for (const QString& piece : QString::fromStdString(v->get<std::string>()).split(QLatin1Char(' ')))
            if (!piece.trimmed().isEmpty()) out.append(piece);
        return out;
    }
    return QStringList();
}

}  // namespace

QString libraryEncodingErrorText() {
    return /*% "Could not process the server's data (encoding). Please try again later." */ qtTrId("library_could_not_process_servers_data");
}

QString libraryFailureText(const QString& detail) {
    const bool encoding = detail.contains(QStringLiteral("(encoding)"));
    return encoding ? libraryEncodingErrorText() : failureMessageFor(detail);
}

std::optional<QString> normalizeLibraryLang(const std::optional<QString>& code) {
    if (!code) return std::nullopt;
    const QString lower = code->toLower();
    if (lower == QLatin1String("vi") || lower == QLatin1String("en") || lower == QLatin1String("zh")) return lower;
    return std::nullopt;
}

Json decodeLibraryBody(const QByteArray& raw) {
    QStringDecoder strict(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict(raw);
    const bool malformed = strict.hasError();
    if (malformed) text = QString::fromUtf8(raw);  // malformed sequences become U+FFFD
    const std::string bytes = text.toStdString();
    try {
        return readJson(bytes);
    } catch (const std::exception&) {
        throw LibraryFormatError(libraryEncodingErrorText().toStdString());
    }
}

LibraryCategory LibraryCategory::fromJson(const Json& json) {
    if (!json.is_object()) fail("category is no object");
    LibraryCategory c;
    const Json* category = member(json, "category");
    const Json* count = member(json, "book_count");
    const Json* books = member(json, "sample_books");
    if (!category || !category->is_string()) fail("category");
    if (!count || !count->is_number()) fail("book_count");
    if (!books || !books->is_array()) fail("sample_books");
    c.category = QString::fromStdString(category->get<std::string>());
    c.bookCount = wholeOf(*count, "book_count");
    for (const Json& b : *books) {
        if (!b.is_object()) fail("sample book is no object");
        LibraryBookRef ref;
        const Json* id = member(b, "id");
        const Json* title = member(b, "title");
        if (!id || !id->is_number()) fail("sample book id");
        if (!title || !title->is_string()) fail("sample book title");
        ref.id = wholeOf(*id, "id");
        ref.title = QString::fromStdString(title->get<std::string>());
        ref.thumbUrl = strictText(b, "thumb_url");
        c.sampleBooks.append(ref);
    }
    return c;
}

QList<LibraryCategory> readLibraryCategories(const Json& reply) {
    const bool ok = reply.is_object() && reply.contains("success") && reply["success"].is_boolean() &&
                    reply["success"].get<bool>() && reply.contains("data") && reply["data"].is_array();
    if (!ok) throw LibraryReadError("Invalid response format");
    QList<LibraryCategory> out;
    for (const Json& item : reply["data"]) out.append(LibraryCategory::fromJson(item));
    return out;
}

QString LibraryBookSummary::shelfTitle() const {
    // The app's language first; the other only where the book has no title in it.
    const QString vi = titleVi.value_or(QString()), en = titleEn.value_or(QString());
    if (const QString own = dataInAppLanguage(vi, en); !own.isEmpty()) return own;
    if (!vi.isEmpty()) return vi;
    if (!en.isEmpty()) return en;
    return /*% "Book" */ qtTrId("library_book");
}

LibraryBookSummary parseLibraryBook(const Json& json) {
    if (!json.is_object()) fail("library book is no object");
    LibraryBookSummary b;
    b.collectionId = wholeOr(json, "collectionId", 0);
    b.titleVi = strictText(json, "titleVi");
    b.titleEn = strictText(json, "titleEn");
    b.thumbUrl = strictText(json, "thumbUrl");
    (void)strictText(json, "category");
    return b;
}

std::optional<QString> LibraryCollectionItem::thumbUrl() const {
    const Json* v = member(source, "thumb_url");
    if (!v || !v->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(v->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

LibraryCollectionItem LibraryCollectionItem::fromJson(const Json& json) {
    if (!json.is_object()) fail("collection is no object");
    LibraryCollectionItem item;
    item.id = wholeOr(json, "id", 0);
    item.title = optionalText(json, "title").value_or(QString());
    item.description = optionalText(json, "description");
    if (member(json, "game_count")) item.gameCount = wholeOr(json, "game_count", 0);
    else item.gameCount = wholeOr(json, "games_count", 0);
    item.source = json;
    return item;
}

CategoryBooksData CategoryBooksData::fromJson(const Json& reply) {
    CategoryBooksData out;
    const Json* data = member(reply, "data");
    if (!data || !data->is_object()) return out;
    out.totalCollections = wholeOr(*data, "total_collections", 0);
    out.totalGames = wholeOr(*data, "total_games", 0);
    if (const Json* list = member(*data, "collections")) {
        if (!list->is_array()) fail("collections is no list");
        QList<LibraryCollectionItem> items;
        for (const Json& item : *list) items.append(LibraryCollectionItem::fromJson(item));
        out.collections = items;
    }
    const Json* category = member(*data, "category");
    if (category && textOf(*category) == QLatin1String("tournaments")) {
        if (const Json* years = member(*data, "years")) {
            if (!years->is_array()) fail("years is no list");
            QList<qint64> list;
            for (const Json& y : *years) list.append(wholeOf(y, "years"));
            out.years = list;
        }
    }
    return out;
}

CollectionGameSummary CollectionGameSummary::fromJson(const Json& json) {
    if (!json.is_object()) fail("game is no object");
    CollectionGameSummary g;
    g.id = wholeOr(json, "id", 0);
    g.title = optionalText(json, "title").value_or(QString());
    g.initialFen = optionalText(json, "initial_fen");
    g.raw = json;
    return g;
}

CollectionGamesPageData CollectionGamesPageData::fromJson(const Json& reply) {
    CollectionGamesPageData page;
    const Json* data = member(reply, "data");
    if (!data) return page;
    if (!data->is_object()) fail("data is no object");
    if (const Json* games = member(*data, "games")) {
        if (!games->is_array()) fail("games is no list");
        for (const Json& g : *games) page.games.append(CollectionGameSummary::fromJson(g));
    }
    page.total = wholeOr(*data, "total", page.games.size());
    page.readmeContent = strictText(*data, "readme_content");
    (void)wholeOr(*data, "collection_id", 0);
    return page;
}

BookVariationNode BookVariationNode::fromJson(const Json& json) {
    if (!json.is_object()) fail("variation is no object");
    BookVariationNode n;
    n.tag = optionalText(json, "tag").value_or(QString());
    if (const Json* moves = member(json, "moves")) {
        if (!moves->is_array()) fail("variation moves is no list");
        n.moves = textList(*moves, "variation moves");
    }
    n.parentId = wholeOr(json, "parentId", 0);
    n.currentId = wholeOr(json, "currentId", 0);
    n.moveIndex = wholeOr(json, "moveIndex", 0);
    return n;
}

QVariantMap BookVariationNode::toJson() const {
    QVariantMap m;
    m.insert(QStringLiteral("tag"), tag);
    m.insert(QStringLiteral("moves"), moves);
    m.insert(QStringLiteral("parentId"), parentId);
    m.insert(QStringLiteral("currentId"), currentId);
    m.insert(QStringLiteral("moveIndex"), moveIndex);
    return m;
}

BookGameDetail BookGameDetail::fromJson(const Json& reply) {
    BookGameDetail d;
    const Json* data = member(reply, "data");
    if (!data) return d;
    if (!data->is_object()) fail("data is no object");
    d.title = optionalText(*data, "title").value_or(QString());
    d.red = optionalText(*data, "red");
    d.black = optionalText(*data, "black");
    const Json* moves = member(*data, "moves");
    const bool emptyList = moves && moves->is_array() && moves->empty();
    if (!moves || emptyList) {
        const Json* full = member(*data, "full_data");
        if (full && full->is_object()) moves = member(*full, "moves");
    }
    d.moves = movesOf(moves).value_or(QStringList());
    if (const Json* variations = member(*data, "variations"); variations && variations->is_array())
        for (const Json& v : *variations) d.variations.append(BookVariationNode::fromJson(v));
    if (const Json* comments = member(*data, "comments"); comments && comments->is_object())
        for (auto it = comments->begin(); it != comments->end(); ++it)
            if (!it.value().is_null()) d.comments.insert(QString::fromStdString(it.key()), textOf(it.value()));
    d.initialFen = optionalText(*data, "initial_fen");
    (void)wholeOr(*data, "id", 0);
    return d;
}

int collectionPageCount(qint64 total) {
    if (total <= 0) return 0;
    const qint64 pages = (total + kLibraryPageSize - 1) / kLibraryPageSize;
    return int(qMin<qint64>(pages, kMaxLibraryPages));
}

qint64 collectionOffset(int page) { return qMax<qint64>(0, qint64(page - 1) * kLibraryPageSize); }

qint64 collectionGameNumber(int page, int index) { return qint64(page - 1) * kLibraryPageSize + index + 1; }

std::optional<QString> introductionSection(const QString& readme, const QString& heading) {
    const qsizetype at = readme.indexOf(heading);
    if (at < 0) return std::nullopt;
    const QString after = readme.mid(at + heading.size());
    const qsizetype lineBreak = after.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) return std::nullopt;
    QString rest = after.mid(lineBreak + 1);
    const qsizetype next = rest.indexOf(QStringLiteral("\n## "));
    if (next >= 0) rest.truncate(next);
    return rest.trimmed();
}

QString selectIntroduction(const QString& readme, const std::optional<QString>& lang) {
    const QString code = lang ? lang->toLower() : QStringLiteral("vi");
    const QString vi = QStringLiteral("## Vietnamese Introduction");
    const QString en = QStringLiteral("## English Introduction");
    const QString zh = QStringLiteral("## Chinese Introduction");
    QString preferred = vi, fallback = en;
    if (code == QLatin1String("zh")) preferred = zh, fallback = en;
    else if (code == QLatin1String("en")) preferred = en, fallback = vi;
    auto section = introductionSection(readme, preferred);
    if (!section || section->isEmpty()) section = introductionSection(readme, fallback);
    if (section && !section->isEmpty()) return *section;
    const QStringList lines = readme.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("## "))) return lines.mid(i).join(QLatin1Char('\n'));
    return QString();
}

QList<IntroductionRow> introductionRows(const QString& introduction) {
    static const QRegularExpression labelled(QStringLiteral("\\* \\*\\*(.+?):\\*\\*\\s*(.*)"));
    QList<IntroductionRow> rows;
    for (const QString& line : introduction.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        IntroductionRow row;
        if (line.startsWith(QStringLiteral("* **")) && line.contains(QStringLiteral(":**"))) {
            const auto m = labelled.match(line);
            if (!m.hasMatch()) continue;
            row.kind = IntroductionRow::Kind::labelled;
            row.label = m.captured(1);
            row.text = m.captured(2);
        } else if (line.startsWith(QStringLiteral("    * "))) {
            row.kind = IntroductionRow::Kind::subBullet;
            row.text = line.mid(6).trimmed();
        } else if (line.startsWith(QStringLiteral("* "))) {
            row.kind = IntroductionRow::Kind::bullet;
            row.text = line.mid(2).trimmed();
        } else {
            row.text = line.trimmed();
        }
        rows.append(row);
    }
    return rows;
}

}  // namespace pelvaro
