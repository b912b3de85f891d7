/*
 * Fetches library, quest and famous-player data over HTTP and offers it to the screens through
 * providers. A keyed provider unpacks its key and calls a repository method; the reply callback
 * then parses the reply and completes a QPromise. Requests made through fetchPlain decode the raw
 * bytes themselves, while the others read the reply's already parsed `data`. Errors reach the
 * future as exceptions, except in getUserLibrary, which turns them into an empty list. Loading a
 * collection page also updates two state providers shared by all pages of that collection.
 */
#include "library/library_repository.h"

#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <QPointer>
#include <QPromise>
#include <QUrl>

namespace pelvaro {

namespace {

// The status stays in the text: screens tell from it what the failure means.
std::runtime_error transportFailure(const ApiError& error) {
    // Without a response the text starts with the error kind's name; with one, the server's own
    // "error" string replaces the message if there is one. A 404 with {"error": "gone"} ends as
    // "HTTP 404: gone".
    QString text = error.response ? error.message : apiErrorKindName(error.kind) + QStringLiteral(": ") + error.message;
    if (error.response && error.response->data.is_object()) {
        const Json& body = error.response->data;
        // contains() has to come first: on a const Json, operator[] must not be used with a key
        // that is absent.
        if (body.contains("error") && body["error"].is_string())
            text = QString::fromStdString(body["error"].get<std::string>());
    }
    // Added last, so that the status also stands in front of a text taken from the body.
    if (error.response && error.response->status >= 400) text = QStringLiteral("HTTP %1: ").arg(error.response->status) + text;
    return std::runtime_error(text.toStdString());
}

// A case-sensitive search through an exception's text. Since transportFailure puts the server's
// words there, a server error that mentions "encoding" also becomes the encoding message in
// fetchPlain.
bool mentionsEncoding(const QString& text) {
    return text.contains(QStringLiteral("UTF-8")) || text.contains(QStringLiteral("encoding")) ||
           text.contains(QStringLiteral("REPLACEMENT CHARACTER"));
}

template <class T>
QFuture<T> sendJson(const std::shared_ptr<ApiClient>& client, ApiRequestPtr request, std::function<T(const Json&)> read) {
    // QPromise cannot be copied, so the callback shares it through a pointer, which also keeps it
    // alive after this function has returned. If the callback is destroyed without being called,
    // the promise's destructor cancels the future.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    client->send(request, [promise, read](const ApiOutcome& outcome) {
        try {
            if (!outcome.ok()) throw transportFailure(outcome.error());
            promise->addResult(read(outcome.response().data));
        } catch (...) {
            // Both a transport failure and an exception thrown by `read` end up in the future;
            // nothing escapes into the client's send code.
            promise->setException(std::current_exception());
        }
        // Stands after the try block so that the future finishes on success and on failure alike.
        promise->finish();
    });
    return promise->future();
}

}  // namespace

QString libraryPathSegment(const QString& value) {
    // Percent-encoding covers the slash too, so a value stays one path segment: "a/b" becomes
    // "a%2Fb". The result is pure ASCII, which makes fromLatin1 exact.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Provider keys carry the language as a plain string, where empty means none; this turns it back
// into the optional the repository takes.
std::optional<QString> optionalLang(const QString& lang) {
    if (lang.isEmpty()) return std::nullopt;
    return lang;
}

// The key is supplied as a function, which getCategoryCollections calls for each request instead
// of keeping a stored copy.
XiangqiLibraryRepository::XiangqiLibraryRepository(std::shared_ptr<ApiClient> client, std::function<QString()> serverKey)
    : client_(std::move(client)), serverKey_(std::move(serverKey)) {}

template <class T>
QFuture<T> XiangqiLibraryRepository::fetchPlain(std::shared_ptr<ApiRequest> request, std::function<T(const Json&)> read) {
    // Has to be set before sending. The callback decodes the reply's `raw` bytes with
    // decodeLibraryBody and does not use `data`.
    request->plainBody = true;
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    client_->send(request, [promise, read](const ApiOutcome& outcome) {
        try {
            if (!outcome.ok()) throw transportFailure(outcome.error());
            Json body;
            try {
                body = decodeLibraryBody(outcome.response().raw);
            } catch (const LibraryFormatError&) {
                throw;
            }
            promise->addResult(read(body));
        } catch (const LibraryFormatError&) {
            // This handler has to stand before the std::exception one, which would otherwise catch
            // LibraryFormatError as well.
            promise->setException(std::make_exception_ptr(LibraryFormatError(libraryEncodingErrorText().toStdString())));
        } catch (const std::exception& e) {
            // Failures of transport and of `read` arrive here. Those that speak of encoding are
            // replaced by the translated message; the rest, such as a LibraryReadError, are passed
            // on with their type intact.
            if (mentionsEncoding(QString::fromUtf8(e.what())))
                promise->setException(std::make_exception_ptr(LibraryFormatError(libraryEncodingErrorText().toStdString())));
            else
                promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<BookGameDetail> XiangqiLibraryRepository::getGame(qint64 gameId, const std::optional<QString>& lang) {
    auto request = ApiClient::makeRequest("GET", "/api/xiangqi/games/" + QString::number(gameId));
    // A language outside "vi", "en" and "zh" is left out of the query instead of being sent on.
    if (auto l = normalizeLibraryLang(lang)) request->query.append({"lang", *l});
    return fetchPlain<BookGameDetail>(request, [](const Json& j) { return BookGameDetail::fromJson(j); });
}

QFuture<CollectionGamesPageData> XiangqiLibraryRepository::getCollectionGames(qint64 collectionId,
                                                                              const std::optional<QString>& lang,
                                                                              qint64 offset) {
    auto request = ApiClient::makeRequest("GET", "/api/xiangqi/collections/" + QString::number(collectionId) + "/games");
    if (auto l = normalizeLibraryLang(lang)) request->query.append({"lang", *l});
    // The limit has to equal kLibraryPageSize, by which collectionOffset steps; otherwise
    // neighbouring pages would overlap or leave games out.
    request->query.append({"limit", QString::number(pageSize)});
    request->query.append({"offset", QString::number(qMax<qint64>(0, offset))});
    return fetchPlain<CollectionGamesPageData>(request,
                                               [](const Json& j) { return CollectionGamesPageData::fromJson(j); });
}

QFuture<CategoryBooksData> XiangqiLibraryRepository::getCategoryCollections(const QString& category,
                                                                           const std::optional<QString>& lang,
                                                                           std::optional<int> year) {
    auto request =
        ApiClient::makeRequest("GET", "/api/xiangqi/categories/" + libraryPathSegment(category) + "/books");
    if (auto l = normalizeLibraryLang(lang)) request->query.append({"lang", *l});
    if (year) request->query.append({"year", QString::number(*year)});
    // The server reads the key from the query; the log masks it.
    request->query.append({"secret_key", serverKey_ ? serverKey_() : QString()});
    return fetchPlain<CategoryBooksData>(request, [](const Json& j) { return CategoryBooksData::fromJson(j); });
}

QFuture<QList<LibraryCategory>> XiangqiLibraryRepository::getCategories(const QString& lang) {
    auto request = ApiClient::makeRequest("GET", "/api/xiangqi/categories");
    // The code is sent as given, without normalizeLibraryLang; only an empty one is replaced, by
    // "vi".
    request->query.append({"lang", lang.isEmpty() ? QStringLiteral("vi") : lang});
    auto promise = std::make_shared<QPromise<QList<LibraryCategory>>>();
    promise->start();
    client_->send(request, [promise](const ApiOutcome& outcome) {
        try {
            if (!outcome.ok()) {
                // Logged here because the exception below goes straight into the future.
                consolePrint("❌ Failed to fetch xiangqi categories: " + outcome.error().message);
                throw transportFailure(outcome.error());
            }
            promise->addResult(readLibraryCategories(outcome.response().data));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

// A std::exception never reaches the caller: it is logged and the future yields an empty list.
// Callers therefore cannot tell a failed request from a library with no books.
QFuture<QList<LibraryBookSummary>> QuestRepository::getUserLibrary() {
    auto promise = std::make_shared<QPromise<QList<LibraryBookSummary>>>();
    promise->start();
    client_->send(ApiClient::makeRequest("GET", "/api/quests/library"), [promise](const ApiOutcome& outcome) {
        QList<LibraryBookSummary> books;
        try {
            if (!outcome.ok()) throw transportFailure(outcome.error());
            const Json& reply = outcome.response().data;
            // A reply without a "books" array also gives an empty list, but without a log line.
            if (reply.is_object() && reply.contains("books") && reply["books"].is_array())
                for (const Json& item : reply["books"]) books.append(parseLibraryBook(item));
        } catch (const std::exception& e) {
            consolePrint(QStringLiteral("[QuestRepository] ❌ getUserLibrary error: ") + QString::fromUtf8(e.what()));
            // Drops the books read before the failure: if the third of five is malformed, the
            // result is none, not two.
            books.clear();
        }
        promise->addResult(books);
        promise->finish();
    });
    return promise->future();
}

QFuture<FamousPlayersPageData> FamousPlayersRepository::getPlayers(qint64 offset) {
    auto request = ApiClient::makeRequest("GET", "/api/chess-games/players");
    // The offset goes out as given, with no clamping as in getCollectionGames, so callers have to
    // pass zero or more.
    request->query = {{"limit", QString::number(kFamousPlayersPageSize)}, {"offset", QString::number(offset)}};
    return sendJson<FamousPlayersPageData>(client_, request,
                                           [](const Json& j) { return FamousPlayersPageData::fromResponse(j); });
}

QFuture<FamousPlayersPageData> FamousPlayersRepository::searchPlayers(const QString& query, qint64 offset) {
    auto request = ApiClient::makeRequest("GET", "/api/chess-games/players/search");
    request->query = {
        {"q", query}, {"limit", QString::number(kFamousPlayersPageSize)}, {"offset", QString::number(offset)}};
    return sendJson<FamousPlayersPageData>(client_, request,
                                           [](const Json& j) { return FamousPlayersPageData::fromResponse(j); });
}

QFuture<FamousGamesPageData> FamousPlayersRepository::getPlayerGames(const QString& playerName, qint64 offset) {
    auto request =
        ApiClient::makeRequest("GET", "/api/chess-games/players/" + libraryPathSegment(playerName) + "/games");
    request->query = {{"limit", QString::number(kFamousGamesPageSize)}, {"offset", QString::number(offset)}};
    return sendJson<FamousGamesPageData>(client_, request,
                                         [](const Json& j) { return FamousGamesPageData::fromResponse(j); });
}

QFuture<Json> FamousPlayersRepository::getGameDetail(const QString& gameId) {
    auto request = ApiClient::makeRequest("GET", "/api/chess-games/players/games/" + libraryPathSegment(gameId));
    return sendJson<Json>(client_, request, [](const Json& j) {
        // The reply is handed on as Json without a typed reader, so this is its one check. The
        // exception is caught in sendJson and stored in the future.
        if (!j.is_object()) throw std::runtime_error("type error: the game reply is no object");
        return j;
    });
}

const Provider<XiangqiLibraryRepository> xiangqiLibraryRepositoryProvider{
    "xiangqiLibraryRepositoryProvider", [](Ref& ref) {
        // The settings are captured and serverKey is read from them when a request is built, not
        // when the repository is created.
        const auto settings = ref.read(deploymentSettingsProvider);
        return std::make_shared<XiangqiLibraryRepository>(ref.read(apiClientProvider),
                                                          [settings] { return settings->serverKey; });
    }};

const Provider<QuestRepository> questRepositoryProvider{
    "questRepositoryProvider", [](Ref& ref) { return std::make_shared<QuestRepository>(ref.read(apiClientProvider)); }};

const Provider<FamousPlayersRepository> famousPlayersRepositoryProvider{
    "famousPlayersRepositoryProvider",
    [](Ref& ref) { return std::make_shared<FamousPlayersRepository>(ref.read(apiClientProvider)); }};

const FutureProvider<QList<LibraryCategory>> libraryCategoriesProvider{
    "libraryCategoriesProvider", [](Ref& ref) {
        // The table is taken with watch, the repository with read, because the result depends on
        // the language. Without a table the categories are asked for in "vi".
        const AppLocalizations* table = ref.watch(appLocalizationsProvider);
        const QString lang = table ? table->languageCode() : QStringLiteral("vi");
        return ref.read(xiangqiLibraryRepositoryProvider)->getCategories(lang);
    }};

const FutureProvider<QList<LibraryBookSummary>> userLibraryProvider{
    "userLibraryProvider", [](Ref& ref) { return ref.read(questRepositoryProvider)->getUserLibrary(); }};

const Family<FutureProvider<CategoryBooksData>, CategoryBooksKey> categoryBooksProvider{
    "categoryBooksProvider", [](Ref& ref, const CategoryBooksKey& key) {
        // serverKey belongs to the key only to keep results for different server keys apart; the
        // value sent comes from the repository's own function. A year of 0 or less means no year
        // filter.
        const auto& [category, lang, serverKey, year] = key;
        (void)serverKey;
        return ref.read(xiangqiLibraryRepositoryProvider)
            ->getCategoryCollections(category, optionalLang(lang), year > 0 ? std::optional<int>(year) : std::nullopt);
    }};

// Holds none until a page with a non-empty readme has loaded. It is keyed by the collection alone,
// so all its pages share one value.
const Family<StateProvider<std::optional<int>>, qint64> collectionReadmeLengthProvider{
    "collectionReadmeLengthProvider", [](Ref&, const qint64&) { return std::optional<int>(); }};

const Family<StateProvider<std::optional<QList<CollectionGameSummary>>>, qint64> collectionFirstPageGamesProvider{
    "collectionFirstPageGamesProvider",
    [](Ref&, const qint64&) { return std::optional<QList<CollectionGameSummary>>(); }};

const Family<FutureProvider<CollectionGamesPageData>, CollectionPageKey> collectionGamesPageProvider{
    "collectionGamesPageProvider", [](Ref& ref, const CollectionPageKey& key) {
        const auto& [collectionId, lang, page] = key;
        // The reply may arrive after the container has been destroyed; the QPointer then reads as
        // null instead of dangling.
        QPointer<ProviderContainer> container(&ref.container());
        // Copies for the lambdas below, which run later and must not depend on `key` still
        // existing.
        const qint64 id = collectionId;
        const int pageNumber = page;
        // Read when the request starts, and compared later so that an unchanged length is not set
        // again.
        const auto known = ref.read(collectionReadmeLengthProvider(id));
        // Page n always starts at (n - 1) x 10: the introduction stands above
        // page 1's games rather than taking a page of its own.
        return ref.read(xiangqiLibraryRepositoryProvider)
            ->getCollectionGames(id, optionalLang(lang), collectionOffset(pageNumber))
            .then([container, id, pageNumber, known](CollectionGamesPageData data) {
                const int length = data.readmeContent ? int(data.readmeContent->size()) : 0;
                if (container && !container->isDisposing()) {
                    // Queued to the container's thread, so the shared state is not changed inside
                    // this continuation. The container may start disposing between posting and
                    // running, hence the second check inside.
                    QMetaObject::invokeMethod(container.data(), [container, id, pageNumber, known, length, data] {
                        if (!container || container->isDisposing()) return;
                        // A page that arrives without a readme gives length 0 and leaves the known
                        // length in place.
                        if (length > 0 && known != length) container->set(collectionReadmeLengthProvider(id), std::optional<int>(length));
                        // The games are shared only from page 1, and only if the readme is longer
                        // than the minimum: 201 characters qualify, 200 do not.
                        if (pageNumber == 1 && length > kIntroductionMinLength && !data.games.isEmpty())
                            container->set(collectionFirstPageGamesProvider(id),
                                           std::optional<QList<CollectionGameSummary>>(data.games));
                    }, Qt::QueuedConnection);
                }
                return data;
            });
    }};

const Family<FutureProvider<BookGameDetail>, BookGameKey> bookGameDetailProvider{
    "bookGameDetailProvider", [](Ref& ref, const BookGameKey& key) {
        const auto& [gameId, lang] = key;
        return ref.read(xiangqiLibraryRepositoryProvider)->getGame(gameId, optionalLang(lang));
    }};

const Family<FutureProvider<FamousPlayersPageData>, FamousPlayersKey> famousPlayersPageProvider{
    "famousPlayersPageProvider", [](Ref& ref, const FamousPlayersKey& key) {
        const auto& [page, query] = key;
        // Pages count from 1, so page 1 gives offset 0. Widening to qint64 before multiplying
        // keeps a large page number from overflowing int.
        const qint64 offset = qint64(page - 1) * kFamousPlayersPageSize;
        const auto repo = ref.read(famousPlayersRepositoryProvider);
        const QString trimmed = query.trimmed();
        // A query of blanks alone counts as no search and lists all players; otherwise the trimmed
        // text is sent.
        return trimmed.isEmpty() ? repo->getPlayers(offset) : repo->searchPlayers(trimmed, offset);
    }};

const Family<FutureProvider<FamousGamesPageData>, FamousGamesKey> famousPlayerGamesProvider{
    "famousPlayerGamesProvider", [](Ref& ref, const FamousGamesKey& key) {
        // The page is 1-based here as well, so page 1 asks for offset 0.
        const auto& [page, name] = key;
        return ref.read(famousPlayersRepositoryProvider)
            ->getPlayerGames(name, qint64(page - 1) * kFamousGamesPageSize);
    }};

}  // namespace pelvaro
