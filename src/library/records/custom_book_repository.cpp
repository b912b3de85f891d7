/*
 * Loads and edits the player's records over HTTP and keeps the results in two observable lists,
 * one of books and one of a single book's entries. Repository requests all pass through call(),
 * which sends, reads the reply with the lambda it was given and reports one outcome to done. The
 * notifiers load on the first watch(), apply an edit only once the server has accepted it, and
 * emit changed() for views to redraw. Replies may outlive a notifier, so the callbacks hold it by
 * QPointer. Adding or deleting an entry also refreshes the book list, and the providers at the end
 * join these objects.
 */
#include "library/records/custom_book_repository.h"

#include "core/json_reader.h"
#include "library/library_repository.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// The status with the reply's "error" and "message" when it has them, so a
// caller can tell a refusal (a duplicate, say) from a transport failure, and a
// screen can tell what it means for the player; else the client's text.
QString failureText(const ApiError& error) {
    // The prefix needs a response with a status of 400 or more; a reply that failed for another
    // reason, or no reply, leaves it empty.
    const QString status =
        error.response && error.response->status >= 400 ? QStringLiteral("HTTP %1: ").arg(error.response->status) : QString();
    if (error.response && error.response->data.is_object()) {
        const Json& body = error.response->data;
        QStringList parts;
        // The order of the keys fixes the order in the text. Status 409 with error "duplicate" and
        // message "Already added" gives "HTTP 409: duplicate: Already added". A key whose value is
        // not a string is passed over.
        for (const char* key : {"error", "message"})
            if (body.contains(key) && body[key].is_string()) parts << QString::fromStdString(body[key].get<std::string>());
        if (!parts.isEmpty()) return status + parts.join(QStringLiteral(": "));
    }
    // Without a response there is no status to show, so the name of the error kind leads the text
    // instead.
    if (!error.response) return apiErrorKindName(error.kind) + QStringLiteral(": ") + error.message;
    return status + error.message;
}

// Returns a reference into the reply, valid only as long as the reply lives; the readers use it
// before they return. The type of "data" is left for the reader to check, and a null "data" passes
// here.
const Json& dataOf(const Json& reply) {
    if (!reply.is_object() || !reply.contains("data")) throw RecordReadError("reply without \"data\"");
    return reply["data"];
}

}  // namespace

// The callback captures read and done but not this, so a reply does not touch the repository
// itself. Being a template defined in this source file, it can be instantiated implicitly only
// from here.
template <class T>
void CustomBookRepository::call(const QString& method, const QString& path, std::optional<Json> body,
                                QList<QPair<QString, QString>> query, std::function<T(const Json&)> read,
                                RecordsDone<T> done) {
    auto request = ApiClient::makeRequest(method, path);
    request->body = std::move(body);
    request->query = std::move(query);
    client_->send(request, [read, done](const ApiOutcome& outcome) {
        if (!outcome.ok()) {
            if (done) done(RecordsOutcome<T>::failure(failureText(outcome.error())));
            return;
        }
        std::optional<T> value;
        QString error;
        try {
            // A reader signals a malformed reply by throwing, and this turns it into an ordinary
            // failure, so that the exception does not travel into the HTTP client. An empty value
            // afterwards means that reading failed.
            value = read(outcome.response().data);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // done runs outside the try block, so an exception thrown by the caller's own callback is
        // not mistaken for a bad reply, and done is not called a second time.
        if (!done) return;
        if (value) done(RecordsOutcome<T>::success(std::move(*value)));
        else done(RecordsOutcome<T>::failure(error));
    });
}

// Game ids are free text, unlike the numeric book and entry ids, so they go through
// libraryPathSegment before joining the path.
QString CustomBookRepository::gamePath(const QString& id) {
    return QStringLiteral("/api/custom-books/games/") + libraryPathSegment(id);
}

void CustomBookRepository::listBooks(RecordsDone<QList<CustomBook>> done) {
    call<QList<CustomBook>>("GET", "/api/custom-books", std::nullopt, {}, [](const Json& reply) {
        const Json& data = dataOf(reply);
        if (!data.is_array()) throw RecordReadError("\"data\": expected a list");
        QList<CustomBook> out;
        // One unreadable book throws out of the loop and fails the whole list; callers do not get
        // a partial one.
        for (const Json& item : data) out << CustomBook::fromJson(item);
        return out;
    }, std::move(done));
}

void CustomBookRepository::listHistoryGames(int limit, RecordsDone<QList<RecordableGame>> done) {
    // The offset is fixed at 0, so this reads a single page of at most the requested limit and
    // does not page further.
    const QList<QPair<QString, QString>> query{{"limit", QString::number(limit)}, {"offset", "0"}};
    call<QList<RecordableGame>>("GET", "/api/users/history", std::nullopt, query, [](const Json& reply) {
        const Json& data = dataOf(reply);
        if (!data.is_array()) throw RecordReadError("\"data\": expected a list");
        QList<RecordableGame> out;
        for (const Json& item : data) {
            // Unlike the book list, a bad row is skipped and the rest are kept, so the result can
            // be shorter than the reply. The object test must come first, because nlohmann's
            // value() throws on anything that is not an object.
            if (!item.is_object() || !item.value("game_id", Json()).is_string()) continue;
            RecordableGame g;
            g.gameId = QString::fromStdString(item["game_id"].get<std::string>());
            const Json opponent = item.value("opponent", Json::object());
            if (opponent.is_object() && opponent.value("username", Json()).is_string())
                g.opponent = QString::fromStdString(opponent["username"].get<std::string>());
            if (item.value("start_time", Json()).is_string()) {
                const QDateTime at = QDateTime::fromString(QString::fromStdString(item["start_time"].get<std::string>()), Qt::ISODateWithMs);
                // An unreadable start time leaves startedAt unset and still keeps the game.
                if (at.isValid()) g.startedAt = at;
            }
            out << g;
        }
        return out;
    }, std::move(done));
}

void CustomBookRepository::createBook(const QString& title, const QString& coverColor,
                                      const std::optional<QString>& description, RecordsDone<CustomBook> done) {
    Json body{{"title", title.toStdString()}, {"description", strictjson::textOrNull(description)}, {"cover_color", coverColor.toStdString()}};
    call<CustomBook>("POST", "/api/custom-books", body, {}, [](const Json& r) { return CustomBook::fromJson(dataOf(r)); },
                     std::move(done));
}

void CustomBookRepository::updateBook(qint64 id, const QString& title, const std::optional<QString>& description,
                                      const QString& coverColor, RecordsDone<CustomBook> done) {
    // All three fields are sent on every update, and an unset description goes as null. A caller
    // changing only the title must pass the current description and colour too.
    Json body{{"title", title.toStdString()}, {"description", strictjson::textOrNull(description)}, {"cover_color", coverColor.toStdString()}};
    call<CustomBook>("PUT", "/api/custom-books/" + QString::number(id), body, {},
                     [](const Json& r) { return CustomBook::fromJson(dataOf(r)); }, std::move(done));
}

void CustomBookRepository::deleteBook(qint64 id, RecordsDone<bool> done) {
    // The reply body is ignored, so success rests on the HTTP outcome alone and the value is true
    // whenever the outcome is ok. The other bool requests work the same way.
    call<bool>("DELETE", "/api/custom-books/" + QString::number(id), std::nullopt, {}, [](const Json&) { return true; },
               std::move(done));
}

void CustomBookRepository::listEntries(qint64 bookId, RecordsDone<EntriesPage> done, int offset, int limit) {
    call<EntriesPage>("GET", "/api/custom-books/" + QString::number(bookId) + "/entries", std::nullopt,
                      {{"limit", QString::number(limit)}, {"offset", QString::number(offset)}},
                      [](const Json& r) {
                          const Json& data = dataOf(r);
                          if (!data.is_object()) throw RecordReadError("\"data\": expected an object");
                          auto entries = data.find("entries");
                          // find() returns end() for a missing key, so that test must precede the
                          // type test; dereferencing end() is not allowed.
                          if (entries == data.end() || !entries->is_array())
                              throw RecordReadError("\"entries\": expected a list");
                          auto total = data.find("total");
                          // The total has to be a JSON integer: 12 passes and 12.0 is refused,
                          // though ids and counts inside the entries may be written with a
                          // fraction.
                          if (total == data.end() || !total->is_number_integer())
                              throw RecordReadError("\"total\": expected an integer");
                          EntriesPage page;
                          for (const Json& item : *entries) page.entries << CustomBookEntry::fromJson(item);
                          // The type test also lets through unsigned integers, which can exceed a
                          // signed 64-bit value, so an empty result here is reported as out of
                          // range.
                          const auto count = jsonInteger(*total, "total");
                          if (!count) throw RecordReadError("\"total\": out of range");
                          page.total = *count;
                          return page;
                      },
                      std::move(done));
}

void CustomBookRepository::addEntry(qint64 bookId, CustomBookSourceType sourceType, const QString& sourceGameId,
                                    const std::optional<QString>& customTitle, const std::optional<QString>& customRed,
                                    const std::optional<QString>& customBlack, RecordsDone<CustomBookEntry> done) {
    Json body{{"source_type", sourceTypeWire(sourceType).toStdString()},
              {"source_game_id", sourceGameId.toStdString()},
              {"custom_title", strictjson::textOrNull(customTitle)},
              {"custom_red", strictjson::textOrNull(customRed)},
              {"custom_black", strictjson::textOrNull(customBlack)},
              {"user_note", nullptr}};
    call<CustomBookEntry>("POST", "/api/custom-books/" + QString::number(bookId) + "/entries", body, {},
                          [](const Json& r) { return CustomBookEntry::fromJson(dataOf(r)); }, std::move(done));
}

void CustomBookRepository::deleteEntry(qint64 bookId, qint64 entryId, RecordsDone<bool> done) {
    call<bool>("DELETE", "/api/custom-books/" + QString::number(bookId) + "/entries/" + QString::number(entryId),
               std::nullopt, {}, [](const Json&) { return true; }, std::move(done));
}

void CustomBookRepository::getAnnotations(qint64 bookId, qint64 entryId, RecordsDone<CustomBookAnnotations> done) {
    call<CustomBookAnnotations>(
        "GET", "/api/custom-books/" + QString::number(bookId) + "/entries/" + QString::number(entryId) + "/annotations",
        std::nullopt, {}, [](const Json& r) { return CustomBookAnnotations::fromJson(dataOf(r)); }, std::move(done));
}

void CustomBookRepository::updateAnnotations(qint64 bookId, qint64 entryId, const std::optional<QString>& customTitle,
                                             const std::optional<QList<CustomVariation>>& userVariations,
                                             RecordsDone<bool> done) {
    // A field that is not being changed is left out, not sent as null. An empty list of lines
    // differs from an unset one: it is sent as []. With neither given the body is {}.
    Json body = Json::object();
    if (customTitle) body["custom_title"] = customTitle->toStdString();
    if (userVariations) {
        Json list = Json::array();
        for (const auto& v : *userVariations) list.push_back(v.toJson());
        body["user_variations"] = list;
    }
    call<bool>("PUT",
               "/api/custom-books/" + QString::number(bookId) + "/entries/" + QString::number(entryId) + "/annotations",
               body, {}, [](const Json&) { return true; }, std::move(done));
}

void CustomBookRepository::createGame(const CustomGame& game, RecordsDone<CustomGame> done) {
    call<CustomGame>("POST", "/api/custom-books/games", game.toJson(), {},
                     [](const Json& r) { return CustomGame::fromJson(dataOf(r)); }, std::move(done));
}

void CustomBookRepository::getGame(const QString& id, RecordsDone<CustomGame> done) {
    call<CustomGame>("GET", gamePath(id), std::nullopt, {}, [](const Json& r) { return CustomGame::fromJson(dataOf(r)); },
                     std::move(done));
}

// The body is sent exactly as the caller built it, with no check here, while the reply must be a
// complete game or the call reports a failure.
void CustomBookRepository::updateGame(const QString& id, const Json& body, RecordsDone<CustomGame> done) {
    call<CustomGame>("PUT", gamePath(id), body, {}, [](const Json& r) { return CustomGame::fromJson(dataOf(r)); },
                     std::move(done));
}

void CustomBookRepository::deleteGame(const QString& id, RecordsDone<bool> done) {
    call<bool>("DELETE", gamePath(id), std::nullopt, {}, [](const Json&) { return true; }, std::move(done));
}

// ---- the records list

void CustomBookListNotifier::watch() {
    // Later calls do nothing. refresh() sets the same flag, so a watch() that follows an explicit
    // refresh does not send a second request.
    if (started_) return;
    started_ = true;
    refresh();
}

void CustomBookListNotifier::refresh() {
    started_ = true;
    // Numbers each request so that its reply can be recognised. With refreshes 1 and 2 under way,
    // the reply to 1 is dropped whenever it arrives, and the reply to 2 sets the state.
    const int generation = ++generation_;
    state_.loading = true;
    emit changed();
    QPointer<CustomBookListNotifier> self(this);
    repo_->listBooks([self, generation](RecordsOutcome<QList<CustomBook>> outcome) {
        // Only the latest refresh speaks; an older answer would undo a newer one.
        if (!self || generation != self->generation_) return;
        self->state_.loading = false;
        if (outcome.ok()) {
            // Success replaces the whole list. On failure the old list stays beside the error, so
            // a screen can go on showing it.
            self->state_.list = *outcome.value;
            self->state_.error.reset();
        } else {
            self->state_.error = outcome.error;
        }
        emit self->changed();
    });
}

// Shared last step of the local edits below: it stores the new list, clears the error and the
// loading mark, and emits once for all three changes.
void CustomBookListNotifier::setList(QList<CustomBook> list) {
    state_.list = std::move(list);
    state_.error.reset();
    state_.loading = false;
    emit changed();
}

void CustomBookListNotifier::createBook(const QString& title, const QString& coverColor, const QString& description,
                                        RecordsDone<CustomBook> done) {
    QPointer<CustomBookListNotifier> self(this);
    repo_->createBook(title, coverColor, description, [self, done](RecordsOutcome<CustomBook> outcome) {
        // The list is updated before done runs, so the callback already finds the new book in it.
        // done is called even when the notifier is gone, since the caller still needs the outcome.
        if (self && outcome.ok()) {
            auto list = self->state_.loaded();
            list.prepend(*outcome.value);
            self->setList(list);
        }
        if (done) done(outcome);
    });
}

void CustomBookListNotifier::updateBook(qint64 id, const QString& title, const QString& description,
                                        const QString& coverColor, RecordsDone<CustomBook> done) {
    QPointer<CustomBookListNotifier> self(this);
    repo_->updateBook(id, title, description, coverColor, [self, id, done](RecordsOutcome<CustomBook> outcome) {
        if (self && outcome.ok()) {
            auto list = self->state_.loaded();
            for (auto& b : list)
                if (b.id == id) b = *outcome.value;
            self->setList(list);
        }
        if (done) done(outcome);
    });
}

void CustomBookListNotifier::deleteBook(qint64 id, RecordsDone<bool> done) {
    QPointer<CustomBookListNotifier> self(this);
    repo_->deleteBook(id, [self, id, done](RecordsOutcome<bool> outcome) {
        if (self && outcome.ok()) {
            auto list = self->state_.loaded();
            // Runs only after the server has confirmed, so a failed delete needs no undoing here.
            list.removeIf([id](const CustomBook& b) { return b.id == id; });
            self->setList(list);
        }
        if (done) done(outcome);
    });
}

// Looks only in the held list and sends no request, so nullopt does not prove that the server
// lacks the book. The result is a copy, which later edits of the list do not change.
std::optional<CustomBook> CustomBookListNotifier::book(qint64 id) const {
    for (const auto& b : state_.loaded())
        if (b.id == id) return b;
    return std::nullopt;
}

// ---- one record's entries

void CustomBookEntriesNotifier::watch() {
    if (started_) return;
    started_ = true;
    load();
}

void CustomBookEntriesNotifier::load() {
    // No changed() is emitted at this point; observers hear of the load when it ends, unless the
    // caller emits by itself as addEntry does.
    state_.loading = true;
    QPointer<CustomBookEntriesNotifier> self(this);
    repo_->listEntries(bookId_, [self](RecordsOutcome<EntriesPage> outcome) {
        if (!self) return;
        self->state_.loading = false;
        if (outcome.ok()) {
            // Entries added while the page was on its way stay in front.
            QList<CustomBookEntry> list = self->state_.loaded();
            // Merges by id: held entries keep their place and their local content, and only
            // unknown ones are appended. Held [9] with a page of [9, 8, 7] gives [9, 8, 7], with 9
            // not doubled.
            for (const auto& e : outcome.value->entries) {
                bool held = false;
                for (const auto& h : list) held = held || h.id == e.id;
                if (!held) list << e;
            }
            self->state_.list = list;
            self->state_.error.reset();
            // The server may have counted before a local add. With a reported total of 2 and three
            // entries held, the total becomes 3, so it does not fall below what is shown.
            self->total_ = qMax<qint64>(outcome.value->total, list.size());
        } else {
            self->state_.error = outcome.error;
        }
        emit self->changed();
    });
}

void CustomBookEntriesNotifier::loadMore() {
    // Allows one page request at a time and none during the first load, as two replies would
    // extend the list from the same offset. state_.list is dereferenced next without a test, so
    // hasMore() must be false while no list is held.
    if (loadingMore_ || state_.loading || !hasMore()) return;
    loadingMore_ = true;
    // The next page starts at the number of entries held, including those added locally. Where
    // that page overlaps the held ones, the id test in the reply drops the repeats.
    const int offset = int(state_.list->size());
    QPointer<CustomBookEntriesNotifier> self(this);
    repo_->listEntries(
        bookId_,
        [self](RecordsOutcome<EntriesPage> outcome) {
            if (!self) return;
            // Cleared on failure too, or no later page could be asked for. A failed page leaves
            // the list and total unchanged, so the next call asks for the same offset again.
            self->loadingMore_ = false;
            if (outcome.ok()) {
                QList<CustomBookEntry> list = self->state_.loaded();
                for (const auto& e : outcome.value->entries) {
                    bool held = false;
                    for (const auto& h : list) held = held || h.id == e.id;
                    if (!held) list << e;
                }
                self->state_.list = list;
                self->total_ = outcome.value->total;
                // A page that brought nothing new ends the paging, so a scrolled end cannot loop.
                if (outcome.value->entries.isEmpty()) self->total_ = list.size();
            }
            emit self->changed();
        },
        offset, CustomBookRepository::kPageSize);
}

void CustomBookEntriesNotifier::addEntry(CustomBookSourceType sourceType, const QString& sourceGameId,
                                         const std::optional<QString>& customTitle,
                                         const std::optional<QString>& customRed,
                                         const std::optional<QString>& customBlack, RecordsDone<CustomBookEntry> done) {
    QPointer<CustomBookEntriesNotifier> self(this);
    auto books = books_;
    repo_->addEntry(bookId_, sourceType, sourceGameId, customTitle, customRed, customBlack,
                    [self, books, done](RecordsOutcome<CustomBookEntry> outcome) {
                        if (self && outcome.ok()) {
                            // Tells "no list yet" from an empty list. Prepending to a missing list
                            // would make this one entry look like the record's whole content.
                            if (self->state_.list) {
                                auto list = *self->state_.list;
                                list.prepend(*outcome.value);
                                self->state_.list = list;
                                // Raised along with the list so that the total still counts
                                // entries not yet paged in: 20 of 50 held becomes 21 of 51.
                                self->total_ += 1;
                                emit self->changed();
                            } else {
                                // Nothing held (not loaded, or a failed load): a fresh load shows the entry.
                                self->started_ = true;
                                // load() clears an error only when it succeeds, so the old one is
                                // removed here, or it would stay visible during the new attempt.
                                self->state_.error.reset();
                                self->load();
                                emit self->changed();
                            }
                            // The book list carries each record's game count as the server reports
                            // it, so it is fetched again after the entry is stored and not
                            // adjusted by hand.
                            if (books) books->refresh();
                        }
                        if (done) done(outcome);
                    });
}

void CustomBookEntriesNotifier::deleteEntry(qint64 entryId, RecordsDone<bool> done) {
    QPointer<CustomBookEntriesNotifier> self(this);
    auto books = books_;
    repo_->deleteEntry(bookId_, entryId, [self, books, entryId, done](RecordsOutcome<bool> outcome) {
        if (self && outcome.ok()) {
            auto list = self->state_.loaded();
            list.removeIf([entryId](const CustomBookEntry& e) { return e.id == entryId; });
            self->state_.list = list;
            // The count drops even if the entry was not among those paged in, because the server
            // now has one fewer. The floor of 0 guards the case where no total has been loaded.
            self->total_ = qMax<qint64>(0, self->total_ - 1);
            emit self->changed();
            if (books) books->refresh();
        }
        if (done) done(outcome);
    });
}

void CustomBookEntriesNotifier::renameEntry(qint64 entryId, const QString& title, RecordsDone<bool> done) {
    QPointer<CustomBookEntriesNotifier> self(this);
    // The unset second argument keeps the stored lines out of the request, so the body holds only
    // custom_title.
    repo_->updateAnnotations(bookId_, entryId, title, std::nullopt,
                             [self, entryId, title, done](RecordsOutcome<bool> outcome) {
                                 if (self && outcome.ok()) {
                                     auto list = self->state_.loaded();
                                     for (auto& e : list)
                                         if (e.id == entryId) {
                                             // The server's answer brings no entry back, so the
                                             // held copy is patched by hand. Both titles are set,
                                             // to keep the shown title and the player's own title
                                             // equal, and the update time comes from this device's
                                             // clock.
                                             e.displayTitle = title;
                                             e.customTitle = title;
                                             e.updatedAt = RecordTime::nowLocal();
                                         }
                                     self->state_.list = list;
                                     emit self->changed();
                                 }
                                 if (done) done(outcome);
                             });
}

const Provider<CustomBookRepository> customBookRepositoryProvider{
    "customBookRepositoryProvider",
    [](Ref& ref) { return std::make_shared<CustomBookRepository>(ref.read(apiClientProvider)); }};

const Provider<CustomBookListNotifier> customBookListProvider{
    "customBookListProvider",
    [](Ref& ref) { return std::make_shared<CustomBookListNotifier>(ref.read(customBookRepositoryProvider)); }};

// Keyed by book id, so each book's entries have a notifier of their own. It is given the notifier
// from customBookListProvider, which is how adding or deleting an entry reaches the book list.
const Family<Provider<CustomBookEntriesNotifier>, qint64> customBookEntriesProvider{
    "customBookEntriesProvider", [](Ref& ref, const qint64& bookId) {
        return std::make_shared<CustomBookEntriesNotifier>(bookId, ref.read(customBookRepositoryProvider),
                                                           ref.read(customBookListProvider));
    }};

}  // namespace pelvaro

#include "moc_custom_book_repository.cpp"
