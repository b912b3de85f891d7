#pragma once

// The server library's records and their strict readers: a value of the wrong
// kind makes the whole reading throw `LibraryReadError`.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace pelvaro {

using Json = nlohmann::ordered_json;

class LibraryReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reply body that cannot be decoded; its text is what the screens show.
class LibraryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kLibraryPageSize = 10;  // XiangqiLibraryRepository.pageSize
inline constexpr int kMaxLibraryPages = 999;
inline constexpr int kIntroductionMinLength = 200;  // a readme longer than this has an introduction

QString libraryEncodingErrorText();  // "Lỗi xử lý dữ liệu từ server (encoding). Vui lòng thử lại sau."
// What a library screen shows for a failure's description: the encoding
// message as it is, anything else as the failure kind's message.
QString libraryFailureText(const QString& detail);

// "vi", "en" or "zh" (any case) lower-cased; none for every other code.
std::optional<QString> normalizeLibraryLang(const std::optional<QString>& code);

// Decodes a library body taken as bytes: strict UTF-8 first; a body with a
// malformed sequence is read again with U+FFFD in its place. Throws
// `LibraryFormatError` with libraryEncodingErrorText() when it is no JSON.
Json decodeLibraryBody(const QByteArray& raw);

// The title a player reads: of the server's "title_vi" and "title_en", where it
// sends both, the app's language; else "title", the request's language.
QString libraryShownTitle(const QString& title, const QString& vi, const QString& en);

struct LibraryBookRef {
    qint64 id = 0;
    QString title;
    QString titleVi, titleEn;
    std::optional<QString> thumbUrl;
};

struct LibraryCategory {
    QString category;
    qint64 bookCount = 0;
    QList<LibraryBookRef> sampleBooks;
    static LibraryCategory fromJson(const Json& json);
};

// The categories reply: {"success": true, "data": [...]}, else "Invalid response format".
QList<LibraryCategory> readLibraryCategories(const Json& reply);

struct LibraryBookSummary {
    qint64 collectionId = 0;
    std::optional<QString> titleVi, titleEn, thumbUrl;
    QString shelfTitle() const;  // the title in the app's language, else the other, else "Sách" / "Book"
};
LibraryBookSummary parseLibraryBook(const Json& json);

struct LibraryCollectionItem {
    qint64 id = 0;
    QString title;
    QString titleVi, titleEn;
    QString shownTitle() const { return libraryShownTitle(title, titleVi, titleEn); }
    std::optional<QString> description;
    qint64 gameCount = 0;
    Json source = Json::object();
    std::optional<QString> thumbUrl() const;
    static LibraryCollectionItem fromJson(const Json& json);
};

struct CategoryBooksData {
    qint64 totalCollections = 0;
    qint64 totalGames = 0;
    std::optional<QList<LibraryCollectionItem>> collections;
    std::optional<QList<qint64>> years;
    static CategoryBooksData fromJson(const Json& reply);
};

struct CollectionGameSummary {
    qint64 id = 0;
    QString title;
    QString titleVi, titleEn;
    std::optional<QString> initialFen;
    Json raw = Json::object();
    static CollectionGameSummary fromJson(const Json& json);
    bool operator==(const CollectionGameSummary&) const = default;
};

struct CollectionGamesPageData {
    qint64 total = 0;
    QList<CollectionGameSummary> games;
    std::optional<QString> readmeContent;
    static CollectionGamesPageData fromJson(const Json& reply);
};

struct BookVariationNode {
    QString tag;
    QStringList moves;
    qint64 parentId = 0;
    qint64 currentId = 0;
    qint64 moveIndex = 0;
    static BookVariationNode fromJson(const Json& json);
    QVariantMap toJson() const;  // {"tag", "moves", "parentId", "currentId", "moveIndex"}
};

struct BookGameDetail {
    QString title;
    QString titleVi, titleEn;
    QString shownTitle() const { return libraryShownTitle(title, titleVi, titleEn); }
    std::optional<QString> red, black;
    QStringList moves;
    QList<BookVariationNode> variations;
    QMap<QString, QString> comments;
    std::optional<QString> initialFen;
    static BookGameDetail fromJson(const Json& reply);
};

// Paging of a collection: ten games a page from page 1, the introduction
// standing above page 1's games.
int collectionPageCount(qint64 total);
qint64 collectionOffset(int page);
qint64 collectionGameNumber(int page, int index);

// The introduction of a readme for a library language (none: "vi"); empty when none.
QString selectIntroduction(const QString& readme, const std::optional<QString>& lang);
std::optional<QString> introductionSection(const QString& readme, const QString& heading);

struct IntroductionRow {
    enum class Kind { labelled, bullet, subBullet, paragraph } kind = Kind::paragraph;
    QString label;  // labelled rows: the bold part before ": "
    QString text;
};
QList<IntroductionRow> introductionRows(const QString& introduction);

}  // namespace pelvaro
