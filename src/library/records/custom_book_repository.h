/*
 * Declares the REST calls for personal records and the two notifiers that keep their results for
 * the views. Repository calls return nothing and hand a RecordsOutcome to a callback, while the
 * notifiers keep a HeldList and announce news through changed(). A view calls watch() first, then
 * reads state() whenever the signal comes. The entries notifier belongs to one record id, and
 * shares both the repository and the notifier of the record list.
 */
#pragma once

// The personal records over REST, and the two holders every view shares: the
// player's records, and the entries of each record (paged on demand).

#include "core/provider_container.h"
#include "library/records/custom_book_models.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class ApiClient;

// A call's answer: a value, or the failure's text.
template <class T>
struct RecordsOutcome {
    // An empty value is what marks a failure. ok() looks at its presence and not its content, so a
    // RecordsOutcome<bool> holding false still counts as a success.
    std::optional<T> value;
    QString error;
    bool ok() const { return value.has_value(); }
    static RecordsOutcome success(T v) { return RecordsOutcome{std::move(v), {}}; }
    static RecordsOutcome failure(QString e) { return RecordsOutcome{std::nullopt, std::move(e)}; }
};
template <class T>
using RecordsDone = std::function<void(RecordsOutcome<T>)>;

struct EntriesPage {
    QList<CustomBookEntry> entries;
    // May exceed entries.size(), since a page is only a slice;
    // CustomBookEntriesNotifier::hasMore() rests on that difference.
    qint64 total = 0;
};

class CustomBookRepository {
public:
    // With the defaults of listEntries, a call that names only the record and the callback asks
    // for entries 0 to 19.
    static constexpr int kPageSize = 20;
    explicit CustomBookRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

    void listBooks(RecordsDone<QList<CustomBook>> done);
    void createBook(const QString& title, const QString& coverColor, const std::optional<QString>& description,
                    RecordsDone<CustomBook> done);
    void updateBook(qint64 id, const QString& title, const std::optional<QString>& description,
                    const QString& coverColor, RecordsDone<CustomBook> done);
    void deleteBook(qint64 id, RecordsDone<bool> done);
    void listEntries(qint64 bookId, RecordsDone<EntriesPage> done, int offset = 0, int limit = kPageSize);
    void addEntry(qint64 bookId, CustomBookSourceType sourceType, const QString& sourceGameId,
                  const std::optional<QString>& customTitle, const std::optional<QString>& customRed,
                  const std::optional<QString>& customBlack, RecordsDone<CustomBookEntry> done);
    void deleteEntry(qint64 bookId, qint64 entryId, RecordsDone<bool> done);
    void getAnnotations(qint64 bookId, qint64 entryId, RecordsDone<CustomBookAnnotations> done);
    // Each part is optional on its own: a caller that changes only the variations passes nullopt
    // as the title. An empty variations list is still a value, distinct from nullopt.
    void updateAnnotations(qint64 bookId, qint64 entryId, const std::optional<QString>& customTitle,
                           const std::optional<QList<CustomVariation>>& userVariations, RecordsDone<bool> done);
    void createGame(const CustomGame& game, RecordsDone<CustomGame> done);
    void getGame(const QString& id, RecordsDone<CustomGame> done);
    void updateGame(const QString& id, const Json& body, RecordsDone<CustomGame> done);
    void deleteGame(const QString& id, RecordsDone<bool> done);
    // The player's latest finished games, newest first.
    void listHistoryGames(int limit, RecordsDone<QList<RecordableGame>> done);

    static QString gamePath(const QString& id);

private:
    // The shared route of a request: `read` turns the answer's JSON into T before `done` gets it.
    // T cannot be deduced from a lambda given as `read`, so a call has to name it.
    template <class T>
    void call(const QString& method, const QString& path, std::optional<Json> body,
              QList<QPair<QString, QString>> query, std::function<T(const Json& data)> read, RecordsDone<T> done);
    std::shared_ptr<ApiClient> client_;
};

// Loading, data, or an error; the list held before stays while reloading and after a failure.
template <class T>
struct HeldList {
    // Starts true, so a view drawn before the first answer shows loading and not an empty list.
    bool loading = true;
    // nullopt means no list has been held yet; an empty list means one is held with nothing in it.
    // loaded() merges the two, so read this field where the difference matters.
    std::optional<QList<T>> list;
    std::optional<QString> error;
    QList<T> loaded() const { return list.value_or(QList<T>()); }
};

class CustomBookListNotifier : public QObject {
    Q_OBJECT
public:
    explicit CustomBookListNotifier(std::shared_ptr<CustomBookRepository> repo) : repo_(std::move(repo)) {}
    // A reference to the live state, not a snapshot: copy what must survive the next change.
    const HeldList<CustomBook>& state() const { return state_; }
    // First watch loads; later ones see the held value.
    void watch();
    void refresh();
    void createBook(const QString& title, const QString& coverColor, const QString& description,
                    RecordsDone<CustomBook> done);
    void updateBook(qint64 id, const QString& title, const QString& description, const QString& coverColor,
                    RecordsDone<CustomBook> done);
    void deleteBook(qint64 id, RecordsDone<bool> done);
    // Returns a copy, or nullopt when there is no record to give, so check it before use.
    std::optional<CustomBook> book(qint64 id) const;

signals:
    void changed();

private:
    void setList(QList<CustomBook> list);
    std::shared_ptr<CustomBookRepository> repo_;
    HeldList<CustomBook> state_;
    bool started_ = false;
    int generation_ = 0;
};

class CustomBookEntriesNotifier : public QObject {
    Q_OBJECT
public:
    CustomBookEntriesNotifier(qint64 bookId, std::shared_ptr<CustomBookRepository> repo,
                              std::shared_ptr<CustomBookListNotifier> books)
        : bookId_(bookId), repo_(std::move(repo)), books_(std::move(books)) {}
    qint64 bookId() const { return bookId_; }
    const HeldList<CustomBookEntry>& state() const { return state_; }
    qint64 total() const { return total_; }
    // With 20 entries held and a total of 45 this is true; with 45 held it is false. Before a
    // first list is held it is false too, whatever the total.
    bool hasMore() const { return state_.list && state_.list->size() < total_; }
    bool loadingMore() const { return loadingMore_; }

    void watch();
    // The next page after the entries held; nothing while one is on its way or all are held.
    void loadMore();
    void addEntry(CustomBookSourceType sourceType, const QString& sourceGameId, const std::optional<QString>& customTitle,
                  const std::optional<QString>& customRed, const std::optional<QString>& customBlack,
                  RecordsDone<CustomBookEntry> done);
    void deleteEntry(qint64 entryId, RecordsDone<bool> done);
    void renameEntry(qint64 entryId, const QString& title, RecordsDone<bool> done);

signals:
    void changed();

private:
    void load();
    qint64 bookId_;
    std::shared_ptr<CustomBookRepository> repo_;
    // Shared ownership keeps the record list's notifier alive for as long as this one exists.
    std::shared_ptr<CustomBookListNotifier> books_;
    HeldList<CustomBookEntry> state_;
    qint64 total_ = 0;
    bool started_ = false;
    bool loadingMore_ = false;
};

extern const Provider<CustomBookRepository> customBookRepositoryProvider;
extern const Provider<CustomBookListNotifier> customBookListProvider;
// Keyed by the record's id, which becomes the notifier's bookId.
extern const Family<Provider<CustomBookEntriesNotifier>, qint64> customBookEntriesProvider;

}  // namespace pelvaro
