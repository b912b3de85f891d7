/*
 * Turns the library server's replies into typed records and holds the text and paging rules for
 * showing them. Raw bytes pass through decodeLibraryBody first; the resulting Json goes to a
 * reader, which builds nested records item by item, so one bad item throws away the whole reading.
 * The readers hand `fail` to the strictjson helpers, which makes a type error surface as
 * LibraryReadError. The remaining functions work on values already read: they choose a title by
 * app language, do arithmetic on pages counted from 1, and cut a readme into a section and then
 * into display rows.
 */
#include "library/library_models.h"

#include "core/json_reader.h"
#include "services/failure_text.h"

#include "core/app_localizations.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace pelvaro {

using namespace strictjson;

namespace {

[[noreturn]] void fail(const std::string& what) { throw LibraryReadError("type error: " + what); }

// Ids and counts: any JSON number, a fraction cut toward zero.
constexpr IntegerRule kWhole{.fractions = true};

}  // namespace

QString libraryEncodingErrorText() {
    return /*% "Could not process the server's data (encoding). Please try again later." */ qtTrId("library_could_not_process_servers_data");
}

QString libraryFailureText(const QString& detail) {
    // The marker is searched for in the text itself, so a translation of the encoding message has
    // to keep "(encoding)" to be recognised here.
    const bool encoding = detail.contains(QStringLiteral("(encoding)"));
    return encoding ? libraryEncodingErrorText() : failureMessageFor(detail);
}

std::optional<QString> normalizeLibraryLang(const std::optional<QString>& code) {
    if (!code) return std::nullopt;
    const QString lower = code->toLower();
    // The whole code has to match: "EN" gives "en", but "en-US" gives none, and the repository
    // then sends no lang parameter.
    if (lower == QLatin1String("vi") || lower == QLatin1String("en") || lower == QLatin1String("zh")) return lower;
    return std::nullopt;
}

Json decodeLibraryBody(const QByteArray& raw) {
    // Stateless makes a sequence cut off at the end of the body an error too, instead of one that
    // waits for more bytes.
    QStringDecoder strict(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict(raw);
    // The decoder converts only when its result is turned into a QString, so hasError() has to be
    // asked after that assignment, not before.
    const bool malformed = strict.hasError();
    if (malformed) text = QString::fromUtf8(raw);  // malformed sequences become U+FFFD
    const std::string bytes = text.toStdString();
    try {
        return readJson(bytes);
    } catch (const std::exception&) {
        // The exception carries the translated sentence meant for the screen; what readJson
        // reported is not kept.
        throw LibraryFormatError(libraryEncodingErrorText().toStdString());
    }
}

LibraryCategory LibraryCategory::fromJson(const Json& json) {
    if (!json.is_object()) fail("category is no object");
    LibraryCategory c;
    c.category = requiredText(json, {"category"}, fail);
    c.bookCount = requiredInteger(json, {"book_count"}, kWhole, fail);
    const Json* books = list(json, {"sample_books"}, fail);
    // The sample list is required here, whereas CategoryBooksData::fromJson accepts a reply
    // without its list.
    if (!books) missing({"sample_books"}, fail);
    for (const Json& b : *books) {
        if (!b.is_object()) fail("sample book is no object");
        LibraryBookRef ref;
        ref.id = requiredInteger(b, {"id"}, kWhole, fail);
        ref.title = requiredText(b, {"title"}, fail);
        // Where looseText yields nothing the title becomes an empty string, and an empty
        // translation makes libraryShownTitle fall back to `title`.
        ref.titleVi = looseText(b, {"title_vi"}).value_or(QString());
        ref.titleEn = looseText(b, {"title_en"}).value_or(QString());
        ref.thumbUrl = text(b, {"thumb_url"}, fail);
        c.sampleBooks.append(ref);
    }
    return c;
}

QList<LibraryCategory> readLibraryCategories(const Json& reply) {
    const Json& r = fields(reply);
    const Json* success = field(r, {"success"});
    const Json* data = field(r, {"data"});
    // Only the JSON boolean true counts as success: 1 or "true" is refused, as is a `data` that is
    // null or an object.
    if (!success || *success != Json(true) || !data || !data->is_array()) throw LibraryReadError("Invalid response format");
    QList<LibraryCategory> out;
    for (const Json& item : *data) out.append(LibraryCategory::fromJson(item));
    return out;
}

QString libraryShownTitle(const QString& title, const QString& vi, const QString& en) {
    if (const QString own = dataInAppLanguage(vi, en); !own.isEmpty()) return own;
    return title;
}

QString LibraryBookSummary::shelfTitle() const {
    // The app's language first; the other only where the book has no title in it.
    const QString vi = titleVi.value_or(QString()), en = titleEn.value_or(QString());
    if (const QString own = dataInAppLanguage(vi, en); !own.isEmpty()) return own;
    if (!vi.isEmpty()) return vi;
    if (!en.isEmpty()) return en;
    // Reached only when both titles are absent or empty.
    return /*% "Book" */ qtTrId("library_book");
}

// The category is read for its type alone: a wrong kind throws through `fail`, but the value is
// not stored. An absent collectionId becomes 0.
LibraryBookSummary parseLibraryBook(const Json& json) {
    if (!json.is_object()) fail("library book is no object");
    LibraryBookSummary b;
    b.collectionId = integer(json, {"collectionId"}, kWhole, fail).value_or(0);
    b.titleVi = text(json, {"titleVi"}, fail);
    b.titleEn = text(json, {"titleEn"}, fail);
    b.thumbUrl = text(json, {"thumbUrl"}, fail);
    (void)text(json, {"category"}, fail);
    return b;
}

std::optional<QString> LibraryCollectionItem::thumbUrl() const {
    const Json* v = field(fields(source), {"thumb_url"});
    // Unlike the readers, this getter answers a wrong kind with none instead of throwing. The
    // is_string() test has to stand before get_ref, which throws on any other kind.
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

LibraryCollectionItem LibraryCollectionItem::fromJson(const Json& json) {
    if (!json.is_object()) fail("collection is no object");
    LibraryCollectionItem item;
    item.id = integer(json, {"id"}, kWhole, fail).value_or(0);
    item.title = textOfAny(json, {"title"}, fail).value_or(QString());
    item.titleVi = looseText(json, {"title_vi"}).value_or(QString());
    item.titleEn = looseText(json, {"title_en"}).value_or(QString());
    item.description = textOfAny(json, {"description"}, fail);
    // Either spelling of the key is accepted for the count.
    item.gameCount = integer(json, {"game_count", "games_count"}, kWhole, fail).value_or(0);
    // The whole object is kept because thumbUrl() looks up its value there on each call.
    item.source = json;
    return item;
}

CategoryBooksData CategoryBooksData::fromJson(const Json& reply) {
    CategoryBooksData out;
    const Json* data = field(fields(reply), {"data"});
    // A reply without a `data` object gives an empty record and no error, so callers see zero
    // totals and unset lists.
    if (!data || !data->is_object()) return out;
    out.totalCollections = integer(*data, {"total_collections"}, kWhole, fail).value_or(0);
    out.totalGames = integer(*data, {"total_games"}, kWhole, fail).value_or(0);
    // `collections` stays unset when the reply has no such list, which keeps that case apart from
    // a list that is present but empty.
    if (const Json* collections = list(*data, {"collections"}, fail)) {
        QList<LibraryCollectionItem> items;
        for (const Json& item : *collections) items.append(LibraryCollectionItem::fromJson(item));
        out.collections = items;
    }
    // Years are read for this one category; for another they stay unset even if the server sends
    // them.
    if (textOfAny(*data, {"category"}, fail) == QStringLiteral("tournaments")) {
        if (auto years = integers(*data, {"years"}, kWhole, fail)) out.years = *years;
    }
    return out;
}

CollectionGameSummary CollectionGameSummary::fromJson(const Json& json) {
    if (!json.is_object()) fail("game is no object");
    CollectionGameSummary g;
    g.id = integer(json, {"id"}, kWhole, fail).value_or(0);
    g.title = textOfAny(json, {"title"}, fail).value_or(QString());
    g.titleVi = looseText(json, {"title_vi"}).value_or(QString());
    g.titleEn = looseText(json, {"title_en"}).value_or(QString());
    g.initialFen = textOfAny(json, {"initial_fen"}, fail);
    // The kept object takes part in the defaulted operator==, so two summaries with equal fields
    // still differ if anything else the server sent differs.
    g.raw = json;
    return g;
}

CollectionGamesPageData CollectionGamesPageData::fromJson(const Json& reply) {
    CollectionGamesPageData page;
    const Json* data = object(fields(reply), {"data"}, fail);
    if (!data) return page;
    if (const Json* games = list(*data, {"games"}, fail))
        for (const Json& g : *games) page.games.append(CollectionGameSummary::fromJson(g));
    // The games have to be read first, because their number stands in for a missing total: 10
    // games and no total give 10, which collectionPageCount turns into one page.
    page.total = integer(*data, {"total"}, kWhole, fail).value_or(page.games.size());
    page.readmeContent = text(*data, {"readme_content"}, fail);
    (void)integer(*data, {"collection_id"}, kWhole, fail);
    return page;
}

BookVariationNode BookVariationNode::fromJson(const Json& json) {
    if (!json.is_object()) fail("variation is no object");
    BookVariationNode n;
    n.tag = textOfAny(json, {"tag"}, fail).value_or(QString());
    n.moves = texts(json, {"moves"}, fail).value_or(QStringList());
    // A null and an empty QString compare equal in Qt, so this removes every empty entry.
    n.moves.removeAll(QString());
    n.parentId = integer(json, {"parentId"}, kWhole, fail).value_or(0);
    n.currentId = integer(json, {"currentId"}, kWhole, fail).value_or(0);
    n.moveIndex = integer(json, {"moveIndex"}, kWhole, fail).value_or(0);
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
    const Json* data = object(fields(reply), {"data"}, fail);
    if (!data) return d;
    d.title = textOfAny(*data, {"title"}, fail).value_or(QString());
    d.titleVi = looseText(*data, {"title_vi"}).value_or(QString());
    d.titleEn = looseText(*data, {"title_en"}).value_or(QString());
    d.red = textOfAny(*data, {"red"}, fail);
    d.black = textOfAny(*data, {"black"}, fail);
    const Json* moves = field(*data, {"moves"});
    const bool emptyList = moves && moves->is_array() && moves->empty();
    const Json* full = field(*data, {"full_data"});
    // full_data is used only if it is an object and `data` has no moves or an empty array of them.
    // With "moves": [] and full_data {"moves": ["a"]} the result is "a"; with a filled list in
    // `data`, full_data is ignored.
    const Json& movesHome = (!moves || emptyList) && full && full->is_object() ? *full : *data;
    // A move list (blanks dropped), or one text of moves split at single blanks.
    if (const Json* list = field(movesHome, {"moves"}, fail); list && list->is_array()) {
        d.moves = texts(movesHome, {"moves"}, fail).value_or(QStringList());
        d.moves.removeAll(QString());
    } else if (const auto line = looseText(movesHome, {"moves"})) {
        // Two blanks in a row produce an empty piece, which the test drops: "a  b" gives "a" and
        // "b". Pieces that pass are appended untrimmed.
        for (const QString& piece : line->split(QLatin1Char(' ')))
            if (!piece.trimmed().isEmpty()) d.moves.append(piece);
    }
    // Variations that are no array are skipped silently, but an entry in the array that is no
    // object throws and fails the whole game.
    if (const Json* variations = field(*data, {"variations"}); variations && variations->is_array())
        for (const Json& v : *variations) d.variations.append(BookVariationNode::fromJson(v));
    // Null comments are left out and other values are turned into text. The map sorts its keys as
    // text, so "10" comes before "2".
    if (const Json* comments = field(*data, {"comments"}); comments && comments->is_object())
        for (auto it = comments->begin(); it != comments->end(); ++it)
            if (!it.value().is_null()) d.comments.insert(QString::fromStdString(it.key()), textForm(it.value()));
    d.initialFen = textOfAny(*data, {"initial_fen"}, fail);
    (void)integer(*data, {"id"}, kWhole, fail);
    return d;
}

int collectionPageCount(qint64 total) {
    if (total <= 0) return 0;
    // Rounds up: 40 games give 49 / 10 = 4 pages, 41 give 50 / 10 = 5. The cap is applied before
    // narrowing to int, so a huge total cannot overflow it.
    const qint64 pages = (total + kLibraryPageSize - 1) / kLibraryPageSize;
    return int(qMin<qint64>(pages, kMaxLibraryPages));
}

// Page 3 starts at 20; page 0 would give -10 and is raised to 0.
qint64 collectionOffset(int page) { return qMax<qint64>(0, qint64(page - 1) * kLibraryPageSize); }

// Numbers run on across pages: index 0 on page 2 is game 11.
qint64 collectionGameNumber(int page, int index) { return qint64(page - 1) * kLibraryPageSize + index + 1; }

std::optional<QString> introductionSection(const QString& readme, const QString& heading) {
    const qsizetype at = readme.indexOf(heading);
    if (at < 0) return std::nullopt;
    const QString after = readme.mid(at + heading.size());
    // Whatever follows the heading on its own line is skipped. A heading with no line after it
    // counts as no section.
    const qsizetype lineBreak = after.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) return std::nullopt;
    QString rest = after.mid(lineBreak + 1);
    // Only a second-level heading ends the section; "### " does not match, so subsections stay in.
    const qsizetype next = rest.indexOf(QStringLiteral("\n## "));
    if (next >= 0) rest.truncate(next);
    return rest.trimmed();
}

QString selectIntroduction(const QString& readme, const std::optional<QString>& lang) {
    // No language, and also any code other than "zh" or "en", prefers Vietnamese with English as
    // the fallback.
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
    // Last resort: everything from the first second-level heading to the end, including that
    // heading and all later sections.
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
        // This test has to come before the plain "* " one, which would match the same lines. "*
        // **Author:** Name" gives the label "Author" and the text "Name".
        if (line.startsWith(QStringLiteral("* **")) && line.contains(QStringLiteral(":**"))) {
            const auto m = labelled.match(line);
            // The pattern needs at least one character of label, so "* **:**" passes the test
            // above but yields no row.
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
