#pragma once

// REST reads of the server library, and the container entries over them.

#include "core/provider_container.h"
#include "library/famous/famous_models.h"
#include "library/library_models.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace pelvaro {

class ApiClient;
struct ApiRequest;

// Path segment from an outside value, percent-encoded once.
QString libraryPathSegment(const QString& value);

class XiangqiLibraryRepository {
public:
    static constexpr int pageSize = kLibraryPageSize;
    XiangqiLibraryRepository(std::shared_ptr<ApiClient> client, std::function<QString()> serverKey);

    QFuture<BookGameDetail> getGame(qint64 gameId, const std::optional<QString>& lang);
    QFuture<CollectionGamesPageData> getCollectionGames(qint64 collectionId, const std::optional<QString>& lang,
                                                        qint64 offset);
    QFuture<CategoryBooksData> getCategoryCollections(const QString& category, const std::optional<QString>& lang,
                                                      std::optional<int> year);
    QFuture<QList<LibraryCategory>> getCategories(const QString& lang);

private:
    template <class T>
    QFuture<T> fetchPlain(std::shared_ptr<ApiRequest> request, std::function<T(const Json&)> read);

    std::shared_ptr<ApiClient> client_;
    std::function<QString()> serverKey_;
};

class QuestRepository {
public:
    explicit QuestRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // Never fails: any error is logged and gives an empty shelf.
    QFuture<QList<LibraryBookSummary>> getUserLibrary();

private:
    std::shared_ptr<ApiClient> client_;
};

class FamousPlayersRepository {
public:
    explicit FamousPlayersRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    QFuture<FamousPlayersPageData> getPlayers(qint64 offset);
    QFuture<FamousPlayersPageData> searchPlayers(const QString& query, qint64 offset);
    QFuture<FamousGamesPageData> getPlayerGames(const QString& playerName, qint64 offset);
    // The reply object of one game.
    QFuture<Json> getGameDetail(const QString& gameId);

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<XiangqiLibraryRepository> xiangqiLibraryRepositoryProvider;
extern const Provider<QuestRepository> questRepositoryProvider;
extern const Provider<FamousPlayersRepository> famousPlayersRepositoryProvider;

// Follows the text table in force: its language is the categories' "lang".
extern const FutureProvider<QList<LibraryCategory>> libraryCategoriesProvider;
extern const FutureProvider<QList<LibraryBookSummary>> userLibraryProvider;

// (category, lang or "", server key, year or 0)
using CategoryBooksKey = std::tuple<QString, QString, QString, int>;
extern const Family<FutureProvider<CategoryBooksData>, CategoryBooksKey> categoryBooksProvider;
// (collection id, lang or "", page)
using CollectionPageKey = std::tuple<qint64, QString, int>;
extern const Family<FutureProvider<CollectionGamesPageData>, CollectionPageKey> collectionGamesPageProvider;
// (game id, lang or "")
using BookGameKey = std::tuple<qint64, QString>;
extern const Family<FutureProvider<BookGameDetail>, BookGameKey> bookGameDetailProvider;
// What a collection's pages taught: its readme length, and page 1's games
// when it has an introduction. Written for the screens; offsets never read them.
extern const Family<StateProvider<std::optional<int>>, qint64> collectionReadmeLengthProvider;
extern const Family<StateProvider<std::optional<QList<CollectionGameSummary>>>, qint64> collectionFirstPageGamesProvider;

// (page, query or "")
using FamousPlayersKey = std::tuple<int, QString>;
extern const Family<FutureProvider<FamousPlayersPageData>, FamousPlayersKey> famousPlayersPageProvider;
// (page, player name)
using FamousGamesKey = std::tuple<int, QString>;
extern const Family<FutureProvider<FamousGamesPageData>, FamousGamesKey> famousPlayerGamesProvider;

std::optional<QString> optionalLang(const QString& lang);

}  // namespace pelvaro
