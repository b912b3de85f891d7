// Personal records: the models' strict reading and writing, the requests and
// holders against the development server over real sockets (paging a record
// of many games included), the dialog, both sheets and the two screens, and
// screenshots in both themes and languages.
#include "analysis/page/analysis_session.h"
#include "analysis/page/xiangqi_analytic.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/history_module.h"
#include "devserver/library_module.h"
#include "devserver/records_module.h"
#include "fake_key_stores.h"
#include "library/library_views.h"
#include "library/records/custom_book_repository.h"
#include "library/records/records_pages.h"
#include "screen_check.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "shell/neighbour_dialogs.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

namespace {

// One test's whole setup: a development server, a container pointed at it, a signed-in user and a
// router shown on screen. Members are destroyed in reverse order of declaration, so the router
// hold goes first, then the container, then the server, and last the directory the local store was
// given. Keep that order when adding members: what uses another member must be declared after it.
struct World {
    QTemporaryDir dir;
    DevServer server;
    std::unique_ptr<ProviderContainer> c;
    // Shares ownership of the router, so the plain pointer below stays valid as long as this
    // struct lives.
    std::shared_ptr<AppRouter> routerHold;
    AppRouter* router = nullptr;
    QString userId;
    // The extra map of each visit to the analysis route, in order of opening. Tests compare its
    // size to learn whether a page was opened and read the last map to see what that page was
    // given.
    QList<QVariantMap> analytic;

    // Builds everything in dependency order: the server listens before its URL is read, the
    // container exists before the language, scale and theme are set on it, and the tokens are
    // stored before any page can send a request. A test may therefore push a page as soon as this
    // returns.
    explicit World(const QString& lang = "vi", QSize size = {1280, 720}, bool dark = false) {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The
        // address is known only after this call, which is why the settings are filled in next.
        server.listen(0);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        // The overrides replace what would reach outside the test: the deployment address, the
        // folder of the local store, the system's key store and the popup durations, which are cut
        // to 0.01 so that waiting on popups costs little.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            popupTimingProvider.overrideWithValue(PopupTiming{0.01, 0.01})});
        setDefaultContainer(c.get());
        c->set(appLocalizationsProvider, &AppLocalizations::load(lang));
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        // The controller is asked to flip the brightness, not to set it, so the flip happens only
        // when the current theme differs from the one wanted. An unconditional toggle would give
        // the opposite theme whenever the start already matched.
        if (dark != c->read(themeControllerProvider)->colors().isDark()) c->read(themeControllerProvider)->toggleBrightness();
        userId = server.auth().addUser("an@example.com", "secret1", "An");
        bool done = false;
        // Storing the tokens answers through a callback, so the constructor waits for it. The
        // callback writes to a local variable by reference, which holds only because the wait
        // below keeps that variable alive.
        c->read(authTokenStoreProvider)->setTokens(server.auth().issueToken(userId), QStringLiteral("rt"), [&](StorageError) { done = true; });
        QTRY_VERIFY(done);
        routerHold = c->read(routerProvider);
        router = routerHold.get();
        attachContainer(router->navigator(), *c);
        router->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        // Takes the place of the real analysis page: the visit is recorded and a bare label shown,
        // so tests can look at the arguments alone. The lambda holds this object's address, so a
        // World must stay where it was built.
        router->setBuilder("/analytic/xiangqi", [this](const NavigationState& s) -> QWidget* {
            analytic << s.extra.toMap();
            return new QLabel("analytic");
        });
        installPersonalRecords(*c);
        router->navigator()->resize(size);
        router->navigator()->show();
        router->go("/");
    }
    // Everything built on the container goes before the container does: open layers first, then
    // the pages one at a time. Deleting a page also takes it out of the stack, so the count falls
    // with each round and the loop ends at an empty stack.
    ~World() {
        for (auto* layer : router->navigator()->findChildren<ModalLayer*>()) delete layer;
        router->navigator()->hide();
        while (router->navigator()->count()) delete router->navigator()->widget(0);
        // The default container is a bare pointer to the one owned here. It is cleared while that
        // container still lives, so nothing can pick up a dangling default between two tests.
        setDefaultContainer(nullptr);
    }
    CustomBookRepository& repo() { return *c->read(customBookRepositoryProvider); }
    std::shared_ptr<CustomBookListNotifier> books() { return c->read(customBookListProvider); }
    // One holder per record id. Repeated calls with the same id reach the same state, so a test
    // can start a load through one call and read the result through another.
    std::shared_ptr<CustomBookEntriesNotifier> entries(qint64 id) { return c->read(customBookEntriesProvider(id)); }
    devserver::RecordsModule& records() { return server.records(); }
    // Requests the server received with exactly this method and path, in order of arrival. The
    // path is compared without its query, so both pages of a paged list match one path, and the
    // offset has to be read from each request's query.
    QList<devserver::RecordedRequest> sent(const QString& method, const QString& path) const {
        QList<devserver::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path) out << r;
        return out;
    }
    QWidget* top() { return router->navigator()->currentWidget(); }
    // Waits up to three seconds for a visible widget of the given type and returns null if none
    // appears, so callers check the result themselves. When several are visible the last one found
    // wins. Hidden ones are passed over, since a widget can exist before it is shown.
    template <class T>
    T* open() {
        QWidget* w = router->navigator()->window();
        T* found = nullptr;
        (void)QTest::qWaitFor([&] {
            const auto all = w->findChildren<T*>();
            for (T* t : all)
                if (t->isVisible()) found = t;
            return found != nullptr;
        }, 3000);
        return found;
    }
    // Texts of the snack labels present at the moment of the call. A message leaves this list once
    // its label is gone, so tests poll for a text with QTRY_VERIFY instead of looking once.
    QStringList snacks() {
        QStringList out;
        for (auto* l : router->navigator()->window()->findChildren<QLabel*>("librarySnack")) out << l->text();
        return out;
    }
    void shoot(const QString& name) {
        // A sheet or dialog slides in over 200 ms: the picture shows it in place.
        QTest::qWait(router->navigator()->window()->findChildren<ModalLayer*>().isEmpty() ? 120 : 320);
        // The window is grabbed, not the page, so that sheets and dialogs lying over the page are
        // in the picture too.
        testsupport::saveScreenIfAsked(router->navigator()->window(), router->navigator()->window()->grab().toImage(), name);
    }
};

// Turns a call that answers through a callback into a returned value. An empty optional means no
// answer came within five seconds; an outcome that is not ok means an answer did come and was a
// failure. The type has to be written at each call, because it cannot be deduced from a generic
// lambda.
template <class T>
std::optional<RecordsOutcome<T>> wait(const std::function<void(RecordsDone<T>)>& call) {
    // The slot is shared with the callback and not a plain local: after a timeout this function
    // has returned, and a late answer would otherwise write into a dead stack frame.
    auto answer = std::make_shared<std::optional<RecordsOutcome<T>>>();
    call([answer](RecordsOutcome<T> o) { *answer = std::move(o); });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) return std::nullopt;
    return *answer;
}

// Finds a button by object name anywhere under the root. A null root gives null, as does an
// unknown name, so a caller that clicks the result at once relies on both being there.
QPushButton* button(QWidget* root, const QString& name) { return root ? root->findChild<QPushButton*>(name) : nullptr; }

// An empty record "Khai cuộc" on screen and its add-game sheet, from the record's first button.
AddGameSheet* openAddSheet(World& w, qint64* id, CustomBookDetailPage** page) {
    *id = w.records().addBook(w.userId, "Khai cuộc");
    *page = new CustomBookDetailPage(*w.c, *id, "Khai cuộc");
    w.router->pushPage(*page);
    // The button clicked next belongs to the empty state, which appears only after the first load
    // has answered. A timeout returns null instead of using QVERIFY, whose bare return does not
    // compile in a function with a result; callers check the pointer.
    if (!QTest::qWaitFor([&] { return (*page)->findChild<QWidget*>("entriesEmpty") != nullptr; })) return nullptr;
    button(*page, "addFirstGame")->click();
    return w.open<AddGameSheet>();
}
// The record rows of a save sheet in the order findChildren gives them. The root must not be null.
QList<QPushButton*> rows(QWidget* root) { return root->findChildren<QPushButton*>("recordRow"); }

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Tests that need a server build a World of their own, so ids such as cg_1, request
// logs and scripted faults start afresh and the tests do not depend on their order.
class PersonalRecordsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before the other slots. The type is registered under its qualified name, so the
    // meta-type system can find it by that name when variations travel inside a QVariant.
    void initTestCase() { qRegisterMetaType<CustomVariation>("pelvaro::CustomVariation"); }

    // ---- models

    void bookDefaultsAndNumbers() {
        // Only the required fields are given, and the two dates use different separators, "T" with
        // a zone and a plain space. Both must read, and the missing optional fields must take
        // their defaults: no description, the blue cover and a count of 0.
        const auto b = CustomBook::fromJson(Json::parse(R"({"id":7,"title":"A","created_at":"2024-01-02T10:00:00Z","updated_at":"2024-01-02 10:00:00"})"));
        QCOMPARE(b.id, 7);
        QVERIFY(!b.description);
        QCOMPARE(b.coverColor, QString("#3B82F6"));
        QCOMPARE(b.gameCount, 0);
        // Numbers may arrive as decimals and are cut to whole ones: an id of 7.0 is accepted and a
        // count of 3.9 becomes 3.
        QCOMPARE(CustomBook::fromJson(Json::parse(R"({"id":7.0,"title":"A","game_count":3.9,"cover_color":"","created_at":"2024-01-02","updated_at":"2024-01-02"})")).gameCount, 3);
        // Cutting goes toward zero: -5.9 gives -5, where rounding down would give -6.
        QCOMPARE(CustomBook::fromJson(Json::parse(R"({"id":-5.9,"title":"A","cover_color":"","created_at":"2024-01-02","updated_at":"2024-01-02"})")).id, -5);
        // An empty colour is a value and stays empty. Only a missing or null one, as in the next
        // check, is replaced by the default blue.
        QCOMPARE(CustomBook::fromJson(Json::parse(R"({"id":1,"title":"A","cover_color":"","created_at":"2024-01-02","updated_at":"2024-01-02"})")).coverColor, QString());
        QCOMPARE(CustomBook::fromJson(Json::parse(R"({"id":1,"title":"A","cover_color":null,"created_at":"2024-01-02","updated_at":"2024-01-02"})")).coverColor, QString("#3B82F6"));
    }

    // Each row is a piece of JSON that must be refused. The kind column picks the model whose
    // reader gets it.
    void strictReadsFail_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");  // empty: any message
        // Fields without the surrounding braces and without a source type, so each row that uses
        // them adds its own ending and closes the object itself.
        const QByteArray entry = R"("id":1,"source_game_id":"g","display_title":"T","added_at":"2024-01-01T00:00:00Z")";
        QTest::newRow("id as text") << QByteArray("book") << QByteArray(R"({"id":"7","title":"A","created_at":"2024-01-02","updated_at":"2024-01-02"})") << QString();
        QTest::newRow("no created_at") << QByteArray("book") << QByteArray(R"({"id":7,"title":"A","updated_at":"2024-01-02"})") << QString();
        QTest::newRow("bad date") << QByteArray("book") << QByteArray(R"({"id":7,"title":"A","created_at":"yesterday","updated_at":"2024-01-02"})") << QString();
        QTest::newRow("entry without added_at") << QByteArray("entry") << QByteArray(R"({"id":1,"source_type":"studio","source_game_id":"g","display_title":"T"})") << QString();
        // Source types are matched by exact case: "studio" is valid, "Studio" is not. The message
        // quotes the refused value and lists the accepted ones, and is compared word for word.
        QTest::newRow("Studio") << QByteArray("entry") << ("{" + entry + R"(,"source_type":"Studio"})")
                                << QString("`Studio` is not one of the supported values: xiangqi_book, game_history, studio");
        // A missing source type has a message of its own, different from the one for an unknown
        // value.
        QTest::newRow("no source type") << QByteArray("entry") << ("{" + entry + "}")
                                        << QString("A value must be provided. Supported values: xiangqi_book, game_history, studio");
        QTest::newRow("comment as number") << QByteArray("game") << QByteArray(R"({"id":"g","title":"T","comments":{"1":2},"created_at":"2024-01-02","updated_at":"2024-01-02"})") << QString();
        // 1e308 is valid JSON and a valid double but far beyond a 64-bit integer. It must be
        // refused before the conversion, because casting such a double to an integer is undefined
        // in C++.
        QTest::newRow("id out of range") << QByteArray("book") << QByteArray(R"({"id":1e308,"title":"A","created_at":"2024-01-02","updated_at":"2024-01-02"})") << QString();
        QTest::newRow("no title") << QByteArray("book") << QByteArray(R"({"id":7,"created_at":"2024-01-02","updated_at":"2024-01-02"})") << QString("\"title\" is missing");
        QTest::newRow("count as text") << QByteArray("book") << QByteArray(R"({"id":7,"title":"A","game_count":"3","created_at":"2024-01-02","updated_at":"2024-01-02"})") << QString();
        // A number does not count as a flag, not even 1. Null does pass and reads as false, which
        // the defaults test below shows.
        QTest::newRow("flag as number") << QByteArray("entry") << ("{" + entry + R"(,"source_type":"studio","has_user_comments":1})") << QString();
        // Null is not taken for an empty list here. An empty list itself is valid, as the defaults
        // test shows with "moves":[].
        QTest::newRow("variation moves null") << QByteArray("variation") << QByteArray(R"({"tag":"x","moves":null})") << QString();
        QTest::newRow("move as number") << QByteArray("variation") << QByteArray(R"({"tag":"x","moves":[1]})") << QString();
    }
    // Reads the row's JSON with the model its kind names and expects an exception. A kind other
    // than book, entry or game goes to the variation reader, so a misspelt kind in the table would
    // be tested against the wrong model.
    void strictReadsFail() {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        // Parsed outside the try block, so a typing error in the table's JSON shows up as an error
        // and does not pass as the refusal the row is meant to prove.
        const Json j = Json::parse(json.toStdString());
        try {
            if (kind == "book") CustomBook::fromJson(j);
            else if (kind == "entry") CustomBookEntry::fromJson(j);
            else if (kind == "game") CustomGame::fromJson(j);
            else CustomVariation::fromJson(j);
            QFAIL("read did not fail");
        } catch (const std::exception& e) {
            // Rows without a message pass on any standard exception; the others pin the exact
            // text.
            if (!message.isEmpty()) QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // Covers what the readers fill in, what the writers put out, and equality after a round trip
    // for entries, games and books.
    void entryAndGameDefaultsAndRoundTrips() {
        const auto e = CustomBookEntry::fromJson(Json::parse(
            R"({"id":2,"source_type":"studio","source_game_id":"cg_1","display_title":"T","has_user_comments":null,"added_at":"2024-05-01T10:00:00.123456"})"));
        QVERIFY(!e.updatedAt);
        QVERIFY(!e.hasUserComments);
        QCOMPARE(e.sourceType, CustomBookSourceType::studio);
        // A time without a zone keeps all six decimals and gains no "Z", so it is neither
        // shortened to milliseconds nor turned into UTC.
        QCOMPARE(e.addedAt.toIso(), QString("2024-05-01T10:00:00.123456"));
        QCOMPARE(CustomBookEntry::fromJson(e.toJson()), e);
        // In a compact dump a quote followed by a colon comes after each key and nowhere in these
        // values, so the count is the number of keys written. Six keys went in and 18 come out:
        // the fields left unset are written as well.
        QCOMPARE(QByteArray::fromStdString(e.toJson().dump()).count("\":"), 18);

        const auto g = CustomGame::fromJson(Json::parse(R"({"id":"g","title":"T","created_at":"2024-01-02T10:00:00Z","updated_at":"2024-01-02T10:00:00Z"})"));
        QVERIFY(g.moves.isEmpty() && g.variations.isEmpty() && g.comments.isEmpty() && g.tags.isEmpty());
        const Json w = g.toJson();
        // Empty collections are written as [] and {}, not as null. The time gains milliseconds on
        // the way out, 10:00:00Z becoming 10:00:00.000Z, and still has to read back as the same
        // game.
        QCOMPARE(w["moves"], Json::array());
        QCOMPARE(w["comments"], Json::object());
        QCOMPARE(w["created_at"].get<std::string>(), std::string("2024-01-02T10:00:00.000Z"));
        QCOMPARE(CustomGame::fromJson(w), g);
        QCOMPARE(CustomVariation::fromJson(Json::parse(R"({"tag":"x","moves":[]})")).moveIndex, 0);

        CustomGame a = g, b = g;
        // The order of tags counts for equality: x, y is a different game from y, x.
        a.tags = {"x", "y"};
        b.tags = {"y", "x"};
        QVERIFY(a != b);
        a.comments = {{"1", "a"}, {"2", "b"}};
        b = a;
        // The same two comments go in again in the opposite order. Comments are looked up by key,
        // so the games must stay equal, and equal games must give equal hashes or they would be
        // told apart in a hashed container.
        b.comments.clear();
        b.comments.insert("2", "b");
        b.comments.insert("1", "a");
        QCOMPARE(a, b);
        QCOMPARE(a.hash(), b.hash());

        // One date has half a second and the other none, so the round trip covers both forms in a
        // single book.
        const auto book = CustomBook::fromJson(Json::parse(R"({"id":7,"title":"A","description":"d","created_at":"2024-01-02T10:00:00Z","updated_at":"2024-01-02T10:00:00.5Z"})"));
        QCOMPARE(CustomBook::fromJson(book.toJson()), book);
        QVERIFY(book.toString().startsWith("CustomBook(id: "));
    }

    // The expected colours are written as alpha, red, green, blue, so that a wrong alpha fails the
    // row too.
    void coverColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argb");
        QTest::newRow("hash") << "#3B82F6" << "#ff3b82f6";
        // Without the leading hash the text is not read as a colour, although its digits are
        // valid, and the fallback #a67c2e is used, as it is for digits that are not hex.
        QTest::newRow("no hash") << "3B82F6" << "#ffa67c2e";
        QTest::newRow("not hex") << "#GGHHII" << "#ffa67c2e";
        // Three digits are not widened to white as in CSS. The result equals FF put before the
        // digits and the whole read as one number: FF and FFF make 0x000FFFFF, that is alpha 0,
        // red 0x0F, green and blue 0xFF. A six-digit text gains an alpha of FF in the same way.
        QTest::newRow("three digits") << "#FFF" << "#000fffff";
    }
    void coverColours() {
        QFETCH(QString, text);
        QFETCH(QString, argb);
        QCOMPARE(coverColorOr(text, kCoverFallback).name(QColor::HexArgb), argb);
    }

    // ---- requests and holders

    void requestsAsTheServerSawThem() {
        // Checks the wire format from the server's side: which keys are sent, which are left out,
        // and how ids are put into paths.
        World w;
        auto created = wait<CustomBook>([&](auto done) { w.books()->createBook("Khai cuộc", "#EF4444", "", done); });
        QVERIFY(created && created->ok());
        const Json body = w.sent("POST", "/api/custom-books").first().json();
        // The comparison is with the whole body, so an extra key would fail it. The empty
        // description is sent as an empty text, neither dropped nor turned into null.
        QCOMPARE(body, Json({{"title", "Khai cuộc"}, {"description", ""}, {"cover_color", "#EF4444"}}));
        const qint64 id = created->value->id;

        auto added = wait<CustomBookEntry>([&](auto done) {
            w.repo().addEntry(id, CustomBookSourceType::gameHistory, "h3", std::nullopt, "Lan", std::nullopt, done);
        });
        QVERIFY(added && added->ok());
        const Json entry = w.sent("POST", QString("/api/custom-books/%1/entries").arg(id)).first().json();
        QStringList keys;
        for (auto it = entry.begin(); it != entry.end(); ++it) keys << QString::fromStdString(it.key());
        // The keys come back in the order they were sent, so this pins their order as well as
        // their names. All six are sent when an entry is added, and those without a value go out
        // as null.
        QCOMPARE(keys, (QStringList{"source_type", "source_game_id", "custom_title", "custom_red", "custom_black", "user_note"}));
        QVERIFY(entry["custom_title"].is_null() && entry["user_note"].is_null());

        QVERIFY(wait<bool>([&](auto done) { w.repo().updateAnnotations(id, added->value->id, "Mới", std::nullopt, done); })->ok());
        const Json notes = w.sent("PUT", QString("/api/custom-books/%1/entries/%2/annotations").arg(id).arg(added->value->id)).first().json();
        // Annotations behave differently from an add: a field without a value is left out of the
        // body altogether. Sending null here could read as a wish to clear the field, so the two
        // forms must not be merged.
        QCOMPARE(notes, Json({{"custom_title", "Mới"}}));

        // Watching is what starts the first load. Until it has answered, the list in the state is
        // an empty optional, which is not the same as a loaded list without entries.
        w.entries(id)->watch();
        QTRY_VERIFY(w.entries(id)->state().list.has_value());
        const auto q = w.sent("GET", QString("/api/custom-books/%1/entries").arg(id)).first().query;
        QCOMPARE(q.queryItemValue("limit"), QString("20"));
        QCOMPARE(q.queryItemValue("offset"), QString("0"));

        // A duplicate is refused with a text that names it; a server id is one path segment.
        auto dup = wait<CustomBookEntry>([&](auto done) {
            w.repo().addEntry(id, CustomBookSourceType::gameHistory, "h3", std::nullopt, std::nullopt, std::nullopt, done);
        });
        QVERIFY(dup && !dup->ok());
        QVERIFY2(dup->error.contains("DUPLICATE"), qPrintable(dup->error));
        // The slash and the question mark in this id would split the path and start a query if
        // sent as they are. They must arrive as %2F and %3F, and the check reads the raw path
        // because a decoded one would hide the difference.
        auto odd = wait<CustomGame>([&](auto done) { w.repo().getGame("cg/1?x", done); });
        QVERIFY(odd && !odd->ok());
        QCOMPARE(w.server.requests().last().rawPath, QString("/api/custom-books/games/cg%2F1%3Fx"));
    }

    void holdersShareOneLoadAndPageThroughALongRecord() {
        // Follows one long record through its holders: a shared first load, an add at a moment
        // when only part of the list is loaded, the next page, and failures that must leave the
        // state as it was.
        World w;
        w.records().seedDemoRecords(w.userId);
        const qint64 id = w.records().books(w.userId).first().id;  // the record of 25
        w.books()->watch();
        // A second watcher joins the load already started; the request count below stays at one.
        w.books()->watch();
        QTRY_VERIFY(w.books()->state().list.has_value());
        QCOMPARE(w.sent("GET", "/api/custom-books").size(), 1);

        auto entries = w.entries(id);
        entries->watch();
        QTRY_VERIFY(entries->state().list.has_value());
        // The first page holds 20 of the 25 entries, while the total already speaks of the whole
        // record.
        QCOMPARE(entries->state().list->size(), 20);
        QCOMPARE(entries->total(), 25);
        QVERIFY(wait<CustomBookEntry>([&](auto done) {
                    entries->addEntry(CustomBookSourceType::xiangqiBook, "game_id_4", "Ván cờ tùy chỉnh", std::nullopt, std::nullopt, done);
                })->ok());
        // The add goes straight into the loaded part and raises the total, without a reload: 20
        // becomes 21 and 25 becomes 26.
        QCOMPARE(entries->state().list->size(), 21);
        QCOMPARE(entries->total(), 26);
        entries->loadMore();
        entries->loadMore();  // one page on its way at a time
        QTRY_COMPARE(entries->state().list->size(), 26);
        // The offset is the number of entries loaded, not a multiple of the page size. The server
        // puts a new entry first, so the loaded 21 are its positions 0 to 20 and the next page
        // starts at 21. An offset of 20 would fetch the last loaded entry a second time.
        QCOMPARE(w.sent("GET", QString("/api/custom-books/%1/entries").arg(id)).last().query.queryItemValue("offset"), QString("21"));
        // A size of 26 alone could hide a repeated entry beside a missing one. Counting distinct
        // ids rules that out.
        QSet<qint64> ids;
        for (const auto& e : *entries->state().list) ids.insert(e.id);
        QCOMPARE(ids.size(), 26);
        QVERIFY(!entries->hasMore());
        // The list's count follows the add in the background.
        QTRY_COMPARE(w.books()->book(id)->gameCount, 26);

        // A copy of the loaded list, compared after each failure below. Neither an update of an
        // unknown id nor a refused create may leave a trace of the attempted change.
        const auto before = w.books()->state().list;
        QVERIFY(wait<CustomBook>([&](auto done) { w.books()->updateBook(999, "X", "", "#3B82F6", done); })->error.contains("NOT_FOUND"));
        QCOMPARE(w.books()->state().list, before);
        w.server.script("/api/custom-books", Fault::withStatus(500, {{"success", false}, {"error", "BOOM"}}));
        QVERIFY(!wait<CustomBook>([&](auto done) { w.books()->createBook("Y", "#3B82F6", "", done); })->ok());
        QCOMPARE(w.books()->state().list, before);
    }

    // ---- dialog

    void editDialogCreatesAndKeepsItsInputsOnFailure() {
        // Walks the dialog through its failure paths: a blank name, a server error, and a cancel
        // while the request is still on its way.
        World w("en");
        auto* page = new CustomBookListPage(*w.c);
        w.router->pushPage(page);
        QTRY_VERIFY(page->findChild<QWidget*>("recordsEmpty"));
        button(page, "createRecord")->click();
        auto* d = w.open<CustomBookEditDialog>();
        QVERIFY(d);
        QCOMPARE(d->nameField()->text(), QString());
        QCOMPARE(d->selectedColor(), QString("#3B82F6"));
        QCOMPARE(d->saveButton()->text(), QString("Create now"));
        QList<bool> ringed;
        for (auto* s : d->findChildren<QPushButton*>("swatch")) ringed << s->property("selected").toBool();
        // A new record starts with the first swatch chosen, the same blue that the book model
        // falls back to. Exactly one of the seven carries the ring.
        QCOMPARE(ringed, (QList<bool>{true, false, false, false, false, false, false}));
        // The colours offered, in order, as a record stores them.
        QStringList offered;
        for (auto* s : d->findChildren<QPushButton*>("swatch")) offered << s->property("color").toString();
        QCOMPARE(offered, (QStringList{"#3B82F6", "#EF4444", "#10B981", "#F59E0B", "#8B5CF6", "#EC4899", "#1E293B"}));
        w.shoot("records_dialog_en_light_1280.png");
        // The chosen colour's ring: dark on the light theme's dialog, light on the dark one.
        auto* chosen = d->findChildren<QPushButton*>("swatch").first();
        // Samples one pixel below the top edge at the middle of the swatch, where the ring runs.
        // Each call takes a new picture, so the polling comparisons below see the repaint that
        // follows a theme change.
        const auto ring = [chosen] { return chosen->grab().toImage().pixelColor(chosen->width() / 2, 1).name(); };
        QTRY_COMPARE(ring(), QString("#22272d"));
        w.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
        QTRY_COMPARE(ring(), QString("#f6f7f8"));
        w.c->read(themeControllerProvider)->setBrightness(Brightness::light);

        // A name of spaces alone counts as empty. The short wait gives a wrongly sent request time
        // to reach the server before its absence is checked.
        d->nameField()->setText("   ");
        d->saveButton()->click();
        QTest::qWait(50);
        QVERIFY(w.sent("POST", "/api/custom-books").isEmpty());

        w.server.script("/api/custom-books", Fault::withStatus(500, {{"success", false}, {"error", "BOOM"}}));
        d->nameField()->setText(" Khai cuộc ");
        d->selectColor("#10B981");
        d->saveButton()->click();
        // The button is disabled as soon as it is clicked, which keeps a second click from sending
        // a second create. It must come back after the failure so that the user can try again.
        QVERIFY(!d->saveButton()->isEnabled());
        QTRY_VERIFY(d->saveButton()->isEnabled());
        QTRY_VERIFY(w.snacks().contains("Server error"));  // what it means, not the server's "BOOM"
        // The field keeps the text as typed, spaces included. Trimming applies only to what is
        // sent, which the last line of this test confirms.
        QCOMPARE(d->nameField()->text(), QString(" Khai cuộc "));
        QCOMPARE(d->selectedColor(), QString("#10B981"));

        // The delay keeps the create on its way long enough for the cancel to come first.
        w.server.script("/api/custom-books", Fault::delayed(300));
        d->saveButton()->click();
        QVERIFY(!d->saveButton()->isEnabled());
        // A guarded pointer turns null when the dialog is destroyed, which makes the closing
        // observable without touching a deleted object.
        QPointer<CustomBookEditDialog> guard(d);
        d->cancelButton()->click();
        QTRY_VERIFY(!guard);
        // The create still lands in the list.
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookCard").size(), 1);
        QCOMPARE(w.sent("POST", "/api/custom-books").last().json()["title"], Json("Khai cuộc"));
    }

    // ---- save sheet

    void saveSheetFilesAGameAndRefusesADuplicate() {
        // Goes from an empty list to a filed game in one sheet: create a record, save into it,
        // then try the same game again.
        World w;
        auto* page = new CustomBookListPage(*w.c);
        w.router->pushPage(page);
        QTRY_VERIFY(page->findChild<QWidget*>("recordsEmpty"));
        // The argument order is easy to get wrong: black's name comes first, then the title, red's
        // name, the game id and the source type. The body checked further down shows the third
        // value sent as custom_red and the first as custom_black.
        w.c->read(saveToPersonalRecordsSheetProvider)->show(page, SaveToRecordsArgs{"Lan", "Ván 1", "Mai", "h3", "game_history"});
        auto* sheet = w.open<SaveToCustomBookSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel*>("sheetEmpty")->text(),
                 QString("Bạn chưa có kỳ phổ nào.\nHãy tạo một kỳ phổ mới để bắt đầu!"));
        QCOMPARE(sheet->findChild<QLabel*>("sheetGameTitle")->text(), QString("Ván 1"));
        w.shoot("records_save_sheet_empty_vi_light_1280.png");
        // The dialog opens over the sheet, and the record made in it has to appear in the sheet as
        // a row without the sheet being reopened.
        button(sheet, "sheetCreateRecord")->click();
        QPointer<CustomBookEditDialog> d = w.open<CustomBookEditDialog>();
        d->nameField()->setText("Khai cuộc");
        d->saveButton()->click();
        QTRY_COMPARE(rows(sheet).size(), 1);
        // The record's count in the words of its card in the list.
        QCOMPARE(rows(sheet).first()->findChild<QLabel*>("recordRowCount")->text(), QString("0 ván"));
        // Waits until the dialog is gone, so that the picture taken next shows the sheet alone.
        QTRY_VERIFY(!d);
        w.shoot("records_save_sheet_vi_light_1280.png");

        // A second tap while saving does nothing.
        w.server.script(QString("/api/custom-books/%1/entries").arg(w.records().books(w.userId).first().id), Fault::delayed(200));
        const QString entriesPath = QString("/api/custom-books/%1/entries").arg(w.records().books(w.userId).first().id);
        rows(sheet).first()->click();
        // Saving is set within the click itself, not when the reply comes. The second click
        // therefore falls into the delay of 200 ms and must be ignored, as the single request
        // counted below proves.
        QVERIFY(sheet->saving());
        rows(sheet).first()->click();
        // The sheet closes itself after a successful save, so from here on it is watched through a
        // guarded pointer and the plain one is no longer used.
        QPointer<SaveToCustomBookSheet> first(sheet);
        QTRY_VERIFY(w.snacks().contains("Đã lưu vào \"Khai cuộc\""));
        QTRY_VERIFY(!first);
        QCOMPARE(w.sent("POST", entriesPath).size(), 1);
        const Json sentBody = w.sent("POST", entriesPath).first().json();
        QCOMPARE(sentBody["custom_red"], Json("Mai"));
        QCOMPARE(sentBody["custom_black"], Json("Lan"));
        // The count in the record list follows the save in a separate step, hence the polling.
        QTRY_COMPARE(w.books()->state().loaded().first().gameCount, 1);

        // Again: the server refuses the same game.
        w.c->read(saveToPersonalRecordsSheetProvider)->show(page, SaveToRecordsArgs{"Lan", "Ván 1", "Mai", "h3", "game_history"});
        SaveToCustomBookSheet* again = w.open<SaveToCustomBookSheet>();
        QVERIFY(again);
        QCOMPARE(rows(again).size(), 1);  // the loaded list shows at once
        rows(again).first()->click();
        QTRY_VERIFY(w.snacks().contains("Ván cờ này đã có trong kỳ phổ."));
        // Unlike a success, a refusal leaves the sheet open and ends its saving state, so another
        // record can be picked.
        QVERIFY(!again->saving());
        QVERIFY(again->isVisible());
    }

    // ---- add-game sheet and the record screen

    // The History tab offers the player's own games: one added keeps its title
    // on the record and opens on that game, with its moves.
    void aHistoryGameKeepsItsTitleAndMoves() {
        // Follows one played game from the server's history through the sheet and the record to
        // the arguments of the analysis page.
        World w("en");
        const QDateTime played(QDate(2026, 3, 27), QTime(9, 30), Qt::UTC);
        Json moves = Json::array({Json::array({20, "h2e2"}), Json::array({-10, "h9g7"})});
        w.server.history().addGame(w.userId, devserver::historyGame("g-77", 2, played, "win", "white", 8,
                                                                    Json{{"username", "Lan"}}, moves));
        qint64 id = 0;
        CustomBookDetailPage* page = nullptr;
        auto* sheet = openAddSheet(w, &id, &page);
        QVERIFY(sheet);
        // Tab 0 is the history and tab 1 the samples.
        sheet->selectTab(0);
        // Both tabs use the same object names for their tiles, so labels of the hidden tab have to
        // be filtered out. isVisibleTo asks whether a label would show once the sheet does, so the
        // answer does not depend on the sheet being on screen yet.
        const auto shown = [&](const char* name) {
            QStringList out;
            for (auto* l : sheet->findChildren<QLabel*>(name)) if (l->isVisibleTo(sheet)) out << l->text();
            return out;
        };
        QTRY_COMPARE(shown("sampleTitle"), QStringList{"Game vs Lan"});
        // The date is shown in local time, so the expected text is converted the same way. A fixed
        // text would fail in some zones: 09:30 UTC on the 27th is still 23:30 on the 26th ten
        // hours behind UTC.
        QCOMPARE(shown("sampleSubtitle"), QStringList{"Played on " + played.toLocalTime().toString("dd/MM/yyyy")});
        QPushButton* add = nullptr;
        for (auto* b : sheet->findChildren<QPushButton*>("sampleAdd")) if (b->isVisibleTo(sheet)) add = b;
        QVERIFY(add);
        add->click();
        QTRY_VERIFY(w.snacks().contains("Added to record successfully!"));
        const Json body = w.sent("POST", QString("/api/custom-books/%1/entries").arg(id)).first().json();
        QCOMPARE(body["source_type"], Json("game_history"));
        QCOMPARE(body["source_game_id"], Json("g-77"));
        // The title shown in the tab is sent along as the custom title. That is what lets the
        // record show it afterwards, as the entry's display title below confirms.
        QCOMPARE(body["custom_title"], Json("Game vs Lan"));
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 1);
        const CustomBookEntry entry = w.c->read(customBookEntriesProvider(id))->state().list->first();
        QCOMPARE(entry.displayTitle, QString("Game vs Lan"));
        // Opened, the analysis page is given the game itself, whose record holds the moves.
        page->openEntry(entry);
        QTRY_VERIFY(!w.analytic.isEmpty());
        // The entry passes on the game id it was added under, so the analysis page can load the
        // moves by it. The moves themselves are not among the values checked here.
        QCOMPARE(w.analytic.last().value("gameId").toString(), QString("g-77"));
        QCOMPARE(w.analytic.last().value("openingName").toString(), QString("Game vs Lan"));
    }

    void addGameSheetAddsSamplesAndBlankGames() {
        // Covers the two other ways to fill a record, a sample and a blank game, and then what
        // happens to a blank game when one of its two requests fails.
        World w("en");
        qint64 id = 0;
        CustomBookDetailPage* page = nullptr;
        auto* sheet = openAddSheet(w, &id, &page);
        QVERIFY(sheet);
        sheet->selectTab(1);
        QList<QLabel*> titles, subtitles;
        // The history tab's tiles carry the same names, so only what is visible in the chosen tab
        // is collected.
        for (auto* l : sheet->findChildren<QLabel*>("sampleTitle")) if (l->isVisibleTo(sheet)) titles << l;
        for (auto* l : sheet->findChildren<QLabel*>("sampleSubtitle")) if (l->isVisibleTo(sheet)) subtitles << l;
        QCOMPARE(titles.size(), 10);
        QCOMPARE(titles.last()->text(), QString("Sample game 10"));
        QCOMPARE(subtitles.first()->text(), QString("Advanced record"));
        w.shoot("records_add_sheet_en_light_1280.png");
        QList<QPushButton*> adds;
        for (auto* b : sheet->findChildren<QPushButton*>("sampleAdd")) if (b->isVisibleTo(sheet)) adds << b;
        // The samples' ids count from 0 while their titles count from 1: the third button, at
        // index 2, sends game_id_2, and the tenth tile is titled "Sample game 10".
        adds[2]->click();
        QTRY_VERIFY(w.snacks().contains("Added to record successfully!"));
        const Json body = w.sent("POST", QString("/api/custom-books/%1/entries").arg(id)).first().json();
        QCOMPARE(body["source_type"], Json("xiangqi_book"));
        QCOMPARE(body["source_game_id"], Json("game_id_2"));
        QCOMPARE(body["custom_title"], Json("Custom game"));
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 1);

        // A blank game and its studio entry under the server's id.
        AddGameSheet::open(*w.c, page, id)->createBlankGame();
        QTRY_VERIFY(w.snacks().contains("New game created."));
        const Json made = w.sent("POST", "/api/custom-books/games").first().json();
        // A blank game takes two requests. The first stores the game under a draft id made by the
        // client; the server answers with an id of its own, here cg_1, and the second request must
        // file the entry under that one.
        QVERIFY(QString::fromStdString(made["id"].get<std::string>()).startsWith("draft-"));
        QVERIFY(made["initial_fen"].is_null() && made["moves"] == Json::array() && made["comments"] == Json::object());
        QCOMPARE(w.sent("POST", QString("/api/custom-books/%1/entries").arg(id)).last().json()["source_game_id"], Json("cg_1"));
        // The server keeps the newest entry first, so the studio entry stands before the sample
        // added earlier.
        QCOMPARE(w.records().book(id)->entries.first().sourceType, QString("studio"));

        // A refused entry takes its game back; a failed create deletes nothing.
        w.server.script(QString("/api/custom-books/%1/entries").arg(id), Fault::withStatus(500, {{"success", false}, {"error", "BOOM"}}));
        AddGameSheet::open(*w.c, page, id)->createBlankGame();
        QTRY_VERIFY(w.snacks().contains("Could not create the game: Server error"));
        QTRY_COMPARE(w.sent("DELETE", "/api/custom-books/games/cg_2").size(), 1);
        QVERIFY(!w.records().games().contains("cg_2"));
        // Now the first request fails. No game exists, so there is nothing to take back and the
        // number of deletes must stay at the one from before.
        w.server.script("/api/custom-books/games", Fault::withStatus(500, {{"success", false}, {"error", "NOPE"}}));
        AddGameSheet::open(*w.c, page, id)->createBlankGame();
        QTRY_VERIFY(w.snacks().contains("Could not create the game: Server error"));
        // Leaves time for a mistaken delete to arrive; without the pause the count could be taken
        // too early to notice it.
        QTest::qWait(100);
        int deletes = 0;
        // The comparison yields true or false, which adds 1 or 0.
        for (const auto& r : w.server.requests()) deletes += r.method == "DELETE";
        QCOMPARE(deletes, 1);
    }

    // The entry's reply held back while the container goes (a sign-out, the
    // window closing): its callback holds the records repository, which holds
    // the REST client; the client goes with the container all the same.
    // The sheet is as high as the tab in view holds, up to 70% of the window: a
    // tall window leaves no empty foot under the last sample, a short one
    // scrolls, and an empty history is no taller than its one line.
    void addGameSheetFitsWhatItHolds_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("capped");
        // Capped means the content is higher than the share of the window allowed, so the sheet
        // stops at the cap and scrolls. The other rows expect a sheet lower than the cap.
        QTest::newRow("samples, short window") << QSize(1280, 720) << 1 << true;
        QTest::newRow("samples, tall window") << QSize(900, 1600) << 1 << false;
        QTest::newRow("empty history, short window") << QSize(1280, 720) << 0 << false;
        QTest::newRow("empty history, tall window") << QSize(900, 1600) << 0 << false;
    }
    void addGameSheetFitsWhatItHolds() {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        QFETCH(bool, capped);
        World w("en", size);
        qint64 id = 0;
        CustomBookDetailPage* page = nullptr;
        auto* sheet = openAddSheet(w, &id, &page);
        QVERIFY(sheet);
        sheet->selectTab(tab);
        // The line appears only after the server has answered. Measuring earlier would take the
        // height of the loading state.
        if (tab == 0) QTRY_COMPARE(sheet->findChild<QLabel*>("historyStatus")->text(), QString("No games played yet"));
        // Lets the slide-in finish and the layout settle before heights are read.
        QTest::qWait(320);
        // Has to repeat the sheet's own arithmetic, because the height is compared exactly. In
        // double arithmetic 720 * 0.7 falls just short of 504 and the cast cuts it to 503, so
        // rounding here instead would be off by one pixel.
        const int cap = int(w.router->navigator()->window()->height() * 0.7);
        QScrollBar* bar = nullptr;
        // Only the tab in view has a scroll area that counts; the one of the hidden tab is
        // skipped.
        for (auto* scroll : sheet->findChildren<QScrollArea*>())
            if (scroll->isVisibleTo(sheet)) bar = scroll->verticalScrollBar();
        QVERIFY(bar);
        if (capped) {
            QCOMPARE(sheet->height(), cap);
            QVERIFY(bar->maximum() > 0);
            return;
        }
        QWidget* last = sheet->findChild<QLabel*>("historyStatus");
        // With the samples in view the lowest thing is the last visible tile; with an empty
        // history it is the status line picked above.
        if (tab != 0)
            for (auto* t : sheet->findChildren<QWidget*>("sampleGameTile"))
                if (t->isVisibleTo(sheet)) last = t;
        QVERIFY(last && last->isVisibleTo(sheet));
        // The space left under the last item, measured in the sheet's own coordinates. For
        // example, a sheet 600 px high whose last tile starts at 500 and is 80 high has a foot of
        // 20, which is within the 40 allowed.
        const int foot = sheet->height() - (last->mapTo(sheet, QPoint(0, 0)).y() + last->height());
        // All three must hold together: under the cap, hardly any space below, and nothing to
        // scroll. A sheet that is low but still scrolls would hide content although it had room to
        // grow.
        QVERIFY2(sheet->height() < cap && foot <= 40 && bar->maximum() == 0,
                 qPrintable(QString("a %1 px sheet (cap %2) with %3 px under %4, scrolling %5")
                                .arg(sheet->height()).arg(cap).arg(foot).arg(last->objectName()).arg(bar->maximum())));
    }

    // The save sheet shrinks to its records and the button under them, up to
    // 60% of the window; many records scroll inside that.
    void saveSheetFitsWhatItHolds_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("books");
        QTest::addColumn<bool>("capped");
        QTest::newRow("two records, short window") << QSize(1280, 720) << 2 << false;
        QTest::newRow("two records, tall window") << QSize(900, 1600) << 2 << false;
        // Twelve records do not fit under the cap of this window, so this row alone expects the
        // full height.
        QTest::newRow("twelve records, short window") << QSize(1280, 720) << 12 << true;
    }
    void saveSheetFitsWhatItHolds() {
        QFETCH(QSize, size);
        QFETCH(int, books);
        QFETCH(bool, capped);
        World w("en", size);
        for (int i = 0; i < books; ++i) w.records().addBook(w.userId, QString("Record %1").arg(i + 1));
        auto* page = new CustomBookListPage(*w.c);
        w.router->pushPage(page);
        // The record list is loaded before the sheet opens, so the sheet has its records from the
        // shared holder and does not have to grow while it is measured.
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookCard").size(), books);
        SaveToCustomBookSheet::open(*w.c, page, SaveToRecordsInput{CustomBookSourceType::gameHistory, "h1", QString("Game vs Lan"), {}, {}});
        auto* sheet = w.open<SaveToCustomBookSheet>();
        QVERIFY(sheet);
        QTRY_COMPARE(rows(sheet).size(), books);
        QTest::qWait(320);
        // For a window 720 px high this gives 432, and for one of 1600 px it gives 960.
        const int cap = int(w.router->navigator()->window()->height() * 0.6);
        if (capped) {
            QCOMPARE(sheet->height(), cap);
            return;
        }
        // No band between the last record and the button under it.
        QPushButton* create = button(sheet, "sheetCreateRecord");
        QPushButton* last = rows(sheet).last();
        // From the lower edge of the last row to the upper edge of the button, both mapped into
        // the sheet because they need not share a parent. Up to 24 px passes as ordinary spacing.
        const int gap = create->mapTo(sheet, QPoint(0, 0)).y() - (last->mapTo(sheet, QPoint(0, 0)).y() + last->height());
        QVERIFY2(sheet->height() < cap && gap <= 24,
                 qPrintable(QString("a %1 px sheet (cap %2) with %3 px between its last record and its button")
                                .arg(sheet->height()).arg(cap).arg(gap)));
    }

    void aHeldReplyEndsWithItsContainer() {
        // A guarded pointer watches the client without owning it. A shared pointer here would keep
        // the client alive and the test could never pass.
        QPointer<ApiClient> client;
        {
            World w;
            const qint64 id = w.records().addBook(w.userId, "Khai cuộc");
            auto* page = new CustomBookDetailPage(*w.c, id, "Khai cuộc");
            w.router->pushPage(page);
            QTRY_VERIFY(page->findChild<QWidget*>("entriesEmpty"));
            const QString entries = QString("/api/custom-books/%1/entries").arg(id);
            // Scripted only after the page has shown its empty state. Set earlier, the fault would
            // be spent on the page's own first load of the same path, and the entry's request
            // would be answered normally.
            w.server.script(entries, Fault::stalled());
            AddGameSheet::open(*w.c, page, id)->createBlankGame();
            // The request has reached the server and its reply is held, so its callback is
            // certainly still pending when the scope below ends.
            QTRY_COMPARE(w.sent("POST", entries).size(), 1);
            client = w.c->read(apiClientProvider).get();
        }
        // Polled and not checked at once, since Qt objects may be deleted later from the event
        // loop.
        QTRY_VERIFY(!client);
    }

    // Adding to a record whose list never loaded must not be taken for a refused entry. That
    // mistake would trigger the take-back and delete the game that had just been filed.
    void aBlankGameStaysWhenTheEntriesFirstLoadFailed() {
        World w;
        const qint64 id = w.records().addBook(w.userId, "Khai cuộc");
        const QString path = QString("/api/custom-books/%1/entries").arg(id);
        // A scripted fault is spent on the next request to its path, whatever the method. The
        // page's first load uses it up, so the entry's own request to the same path goes through.
        w.server.script(path, Fault::withStatus(500, {{"success", false}, {"error", "BOOM"}}));
        auto* page = new CustomBookDetailPage(*w.c, id, "Khai cuộc");
        w.router->pushPage(page);
        QTRY_VERIFY(page->findChild<QLabel*>("entriesError"));
        AddGameSheet::open(*w.c, page, id)->createBlankGame();
        QTRY_VERIFY(w.snacks().contains("Đã tạo ván cờ mới."));
        // The page recovers from its error state: the added entry is shown although the first load
        // failed.
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 1);
        QVERIFY(w.records().games().contains("cg_1"));
        QCOMPARE(w.records().book(id)->entries.size(), 1);
        QVERIFY(w.sent("DELETE", "/api/custom-books/games/cg_1").isEmpty());
    }

    // A record's games wrap in cards of the library's game-card width, as a
    // collection's do: a wide window holds more of them a row, never two
    // cards each as wide as half the window around a small board.
    void entryCardsWrapWithTheWidth_data() {
        // The number of cards in the first row is compared for equality further down, despite the
        // column's name, so a changed card width or gap may call for new numbers here.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("leastInARow");
        QTest::newRow("1280x720") << QSize(1280, 720) << 5;
        QTest::newRow("900x1600") << QSize(900, 1600) << 3;
        QTest::newRow("narrow") << QSize(420, 800) << 2;
    }
    void entryCardsWrapWithTheWidth() {
        QFETCH(QSize, size);
        QFETCH(int, leastInARow);
        World w("vi", size);
        w.records().seedDemoRecords(w.userId);
        const auto book = w.records().books(w.userId).first();
        auto* page = new CustomBookDetailPage(*w.c, book.id, book.title);
        w.router->pushPage(page);
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 20);
        // Gives the layout a chance to place the cards, whose positions are read next.
        QApplication::processEvents();
        const auto cards = page->findChildren<QWidget*>("customBookEntryCard");
        // Cards in the same row share their top edge, so counting those level with the first one
        // gives the length of the first row.
        const int firstRow = int(std::count_if(cards.begin(), cards.end(), [&](QWidget* c) { return c->y() == cards[0]->y(); }));
        QCOMPARE(firstRow, leastInARow);
        for (QWidget* card : cards) {
            QVERIFY2(card->width() <= 320, qPrintable(QString::number(card->width())));
            // Taller than wide, as the library's game cards: the board fills the card's width.
            QVERIFY2(card->height() > card->width(), qPrintable(QString("%1x%2").arg(card->width()).arg(card->height())));
            // The board is drawn under the card's menu, not beneath it.
            const QWidget* menu = card->findChild<QWidget*>("cardMenu");
            const QWidget* board = card->findChild<QWidget*>("entryBoard");
            QVERIFY(menu && board);
            // The board's widget may begin higher than its drawing, so its upper margin is added
            // before the comparison with the menu's lower edge.
            QVERIFY2(board->geometry().top() + board->contentsMargins().top() > menu->geometry().bottom(),
                     qPrintable(QString("the board from %1, the menu to %2")
                                    .arg(board->geometry().top() + board->contentsMargins().top()).arg(menu->geometry().bottom())));
        }
        // Every card's board the same size, whether its title takes one line or two.
        QSet<int> boardHeights;
        // A set keeps each height once, so a size of 1 means that all the boards are equally high.
        for (QWidget* card : cards) boardHeights << card->findChild<QWidget*>("entryBoard")->height();
        QCOMPARE(boardHeights.size(), 1);
    }

    // One long walk through the record screen in which the steps build on each other: later parts
    // rely on both pages being loaded, and on the number of analysis visits counted so far.
    void recordScreenPagesRenamesDeletesAndOpensGames() {
        World w;
        w.records().seedDemoRecords(w.userId);
        const auto book = w.records().books(w.userId).first();
        auto* list = new CustomBookListPage(*w.c);
        w.router->pushPage(list);
        QTRY_COMPARE(list->findChildren<QWidget*>("customBookCard").size(), 2);
        w.shoot("records_list_vi_light_1280.png");

        // Deleting asks first; a tap outside keeps the record.
        list->deleteBook(w.books()->state().list->last());
        QTRY_VERIFY(w.router->navigator()->window()->findChild<QLabel*>("confirmTitle"));
        QCOMPARE(w.router->navigator()->window()->findChild<QLabel*>("confirmTitle")->text(), QString("Xóa kỳ phổ?"));
        auto* layer = w.router->navigator()->window()->findChild<ModalLayer*>();
        // A point in the corner of the layer lies outside the dialog in its middle, so this counts
        // as a tap beside it.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!w.router->navigator()->window()->findChild<ModalLayer*>());
        QVERIFY(w.sent("DELETE", QString("/api/custom-books/%1").arg(w.books()->state().list->last().id)).isEmpty());

        auto* page = new CustomBookDetailPage(*w.c, book.id, book.title);
        w.router->pushPage(page);
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 20);
        // The chip shows the record's total of 25 although only 20 cards are loaded.
        QCOMPARE(page->findChild<QLabel*>("entriesChip")->text(), QString("25 ván"));
        QCOMPARE(page->findChild<QWidget*>("recordCover")->property("coverColor").toString(), QString("#ffef4444"));
        w.shoot("records_detail_vi_light_1280.png");
        {
            // A language switch while the page shows reaches the cover and the Add button, both ways.
            const auto coverTexts = [&] {
                // The labels are looked up anew on each call, so the check also works if a
                // language change replaces them instead of changing their text.
                QStringList texts;
                for (QLabel* l : page->findChild<QWidget*>("recordCover")->findChildren<QLabel*>()) texts << l->text();
                return texts << page->findChild<QPushButton*>("addGame")->text();
            };
            w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
            QTRY_VERIFY(coverTexts().contains("Personal Game Records"));
            QVERIFY2(coverTexts().contains("＋  Add") && coverTexts().contains("25 games"), qPrintable(coverTexts().join('|')));
            w.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
            QTRY_VERIFY(coverTexts().contains("Kỳ phổ cá nhân"));
            QVERIFY2(coverTexts().contains("＋  Thêm") && coverTexts().contains("25 ván"), qPrintable(coverTexts().join('|')));
        }
        {
            // The card's board is drawn with its pieces: red and dark discs, not bare wood and lines.
            QWidget* board = page->findChild<QWidget*>("customBookEntryCard")->findChild<QWidget*>("entryBoard");
            const QImage shot = board->grab().toImage();
            int red = 0, dark = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Each comparison adds 1 or 0, so these are pixel counts. Strong red with
                    // little green and blue stands for the red discs; all three channels low
                    // stands for the dark ones.
                    red += c.red() > 150 && c.green() < 70 && c.blue() < 70;
                    dark += c.red() < 60 && c.green() < 70 && c.blue() < 80;
                }
            QVERIFY2(red > 30 && dark > 30, qPrintable(QString("%1 red, %2 dark").arg(red).arg(dark)));
        }
        auto* bar = page->grid()->verticalScrollBar();
        // The scroll range exists only once the cards are laid out. Setting the value to a maximum
        // of 0 would not move the bar and so would not ask for the next page.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 25);

        auto entries = w.entries(book.id);
        // Copies, not references: the list is changed by the renaming and deleting below, and
        // these two entries are still needed in the steps before that.
        const auto studio = entries->state().list->first();
        const auto library = entries->state().list->at(1);
        QCOMPARE(studio.sourceType, CustomBookSourceType::studio);

        // A studio entry: the stored game's moves and variations; with a stored main line, that line.
        page->openEntry(studio);
        QTRY_COMPARE(w.analytic.size(), 1);
        QVariantMap extra = w.analytic.last();
        QCOMPARE(extra.value("studioGameId").toString(), studio.sourceGameId);
        // The moves come from the stored studio game; the entry itself only names that game.
        QCOMPARE(extra.value("initialMovesUci").toStringList(), (QStringList{"h2e2", "h9g7", "h0g2", "i9h9"}));
        QCOMPARE(extra.value("initialVariations").toList().size(), 2);
        QCOMPARE(extra.value("gameTypeId").toInt(), 2);
        QCOMPARE(extra.value("customBookEntryId").toLongLong(), studio.id);
        w.router->pop();
        // Waits until the record is on top again, so that the next visit starts from the same
        // place.
        QTRY_COMPARE(w.top(), static_cast<QWidget*>(page));
        // The stored main line is an ordinary variation told apart by its tag. It is changed on
        // the server only, and the entry opened next is the older copy without it, so seeing c3c4
        // proves that opening reads the entry's lines from the server.
        w.records().entry(book.id, studio.id)->userVariations =
            Json::array({Json{{"tag", "__custom_book_mainline_v1__"}, {"moves", {"c3c4"}}, {"move_index", 0}}});
        page->openEntry(studio);
        QTRY_COMPARE(w.analytic.size(), 2);
        QCOMPARE(w.analytic.last().value("initialMovesUci").toStringList(), QStringList{"c3c4"});
        // The main line replaces the moves alone: it is not listed as a variation, and the game's
        // own two are still passed on.
        QCOMPARE(w.analytic.last().value("initialVariations").toList().size(), 2);
        w.router->pop();
        QTRY_COMPARE(w.top(), static_cast<QWidget*>(page));

        // A library entry: its game id; a sample: nothing to load.
        page->openEntry(library);
        QTRY_COMPARE(w.analytic.size(), 3);
        QCOMPARE(w.analytic.last().value("gameId").toString(), library.sourceGameId);
        w.router->pop();
        QTRY_COMPARE(w.top(), static_cast<QWidget*>(page));
        CustomBookEntry sample = library;
        // Ids of this form are the samples'. The page opens, but without a game id, so the
        // analysis page is not sent to look for a game the server does not have.
        sample.sourceGameId = "game_id_3";
        page->openEntry(sample);
        QTRY_COMPARE(w.analytic.size(), 4);
        QVERIFY(!w.analytic.last().contains("gameId") && !w.analytic.last().contains("initialMovesUci"));
        w.router->pop();
        QTRY_COMPARE(w.top(), static_cast<QWidget*>(page));

        // A studio game that cannot be read, without a stored main line: nothing opens.
        CustomBookEntry broken = studio;
        // Borrowing the library entry's id gives an entry that exists on the server but has no
        // stored main line. The game id leads to no game, so neither source of moves is left.
        broken.id = library.id;
        broken.sourceGameId = "cg/1?x";
        page->openEntry(broken);
        QTRY_VERIFY(!w.snacks().filter("Không thể mở ván cờ: ").isEmpty());
        // A page opened too late would be missed without this pause.
        QTest::qWait(50);
        QCOMPARE(w.analytic.size(), 4);

        // Rename and delete a game beyond the first page.
        const auto last = entries->state().list->last();
        // This entry came with the second page, so the change must reach an entry beyond the first
        // 20.
        page->renameEntry(last);
        QLineEdit* field = nullptr;
        // The assignment is part of the polled expression: it is repeated until the dialog's field
        // exists, and the pointer can be used afterwards.
        QTRY_VERIFY((field = w.router->navigator()->window()->findChild<QLineEdit*>("renameField")));
        QCOMPARE(field->maxLength(), 120);
        field->setText("  Ván mới  ");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(entries->state().list->last().displayTitle, QString("Ván mới"));
        // The surrounding spaces are gone both on screen and in what the server stored.
        QCOMPARE(w.records().entry(book.id, last.id)->customTitle, Json("Ván mới"));
        // The copy still carries the old title. Deleting works all the same, since the entry is
        // identified by its id.
        page->deleteEntry(last);
        QPushButton* yes = nullptr;
        QTRY_VERIFY((yes = w.router->navigator()->window()->findChild<QPushButton*>("confirmDelete")));
        yes->click();
        // The list shrinks without a reload, and the total follows it from 25 to 24.
        QTRY_COMPARE(entries->state().list->size(), 24);
        QCOMPARE(entries->total(), 24);
        QVERIFY(!w.records().entry(book.id, last.id));
    }

    // From the records list to the analysis page with the real pages: a library
    // entry without stored lines loads its game from the server by its id.
    void aLibraryEntryOpensWithItsMoves() {
        World w;
        // Installs the real pages over the plain label that World put on the analysis route; the
        // cast to the real page type further down depends on it.
        installAnalysisPages(*w.router, *w.c);
        w.records().seedDemoRecords(w.userId);
        const auto book = w.records().books(w.userId).first();
        auto* list = new CustomBookListPage(*w.c);
        w.router->pushPage(list);
        QWidget* card = nullptr;
        QTRY_VERIFY((card = [&]() -> QWidget* {
            // Cards are picked by the record id they carry, not by position, and only when
            // visible, because a real mouse click follows. Clicking instead of calling openEntry
            // covers the card's own handling as well.
            for (auto* c : list->findChildren<QWidget*>("customBookCard"))
                if (c->property("bookId").toLongLong() == book.id && c->isVisible()) return c;
            return nullptr;
        }()));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 40));
        CustomBookDetailPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<CustomBookDetailPage*>(w.top())));
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 20);
        // The second entry of the demo record, the first being a studio game. The next line makes
        // sure that this is still so.
        const auto entry = w.entries(book.id)->state().list->at(1);
        QCOMPARE(entry.sourceType, CustomBookSourceType::xiangqiBook);
        const auto game = w.server.library().games().value(entry.sourceGameId.toInt());
        QVERIFY(!game.moves.isEmpty());
        QWidget* entryCard = nullptr;
        for (auto* c : page->findChildren<QWidget*>("customBookEntryCard"))
            if (c->property("entryId").toLongLong() == entry.id) entryCard = c;
        QVERIFY(entryCard);
        QTest::mouseClick(entryCard, Qt::LeftButton, {}, QPoint(20, 40));
        XiangqiAnalytic* analytic = nullptr;
        QTRY_VERIFY((analytic = qobject_cast<XiangqiAnalytic*>(w.top())));
        // The page exists before its game has arrived. Ready alone does not tell success from
        // failure, hence the second check.
        QTRY_VERIFY(analytic->session().historyReady());
        QVERIFY(!analytic->session().loadFailed());
        QStringList expected;
        // Only the first four characters of a stored move are compared, the two squares of a move
        // such as h2e2; whatever follows them is cut off.
        for (const QString& m : game.moves) expected << m.left(4);
        QCOMPARE(analytic->session().variations().first().movesUci, expected);
        QCOMPARE(w.sent("GET", "/api/users/moves").last().query.queryItemValue("gameId"), entry.sourceGameId);
    }

    // A title that needs more than two lines shows two, the second cut with "…".
    void aLongEntryTitleShowsTwoLines() {
        World w;
        const auto book = wait<CustomBook>([&](auto done) { w.books()->createBook("Dài", "#EF4444", "", done); });
        QVERIFY(book && book->ok());
        const QString longTitle = QString("Ván cờ rất dài ").repeated(40).trimmed();
        for (const QString& name : {longTitle, QString("Ván tự ghi")}) {
            const auto added = wait<CustomBookEntry>([&](auto done) {
                // The name serves as the game id and as the title. The ids have to differ, because
                // the server refuses the same game twice in one record.
                w.repo().addEntry(book->value->id, CustomBookSourceType::gameHistory, name, name, std::nullopt,
                                  std::nullopt, done);
            });
            QVERIFY(added && added->ok());
        }
        auto* page = new CustomBookDetailPage(*w.c, book->value->id, book->value->title);
        w.router->pushPage(page);
        QLabel* title = nullptr;
        QTRY_VERIFY([&] {
            // The label's text may be cut, so the entry is recognised by its tooltip, which keeps
            // the whole title.
            for (auto* l : page->findChildren<QLabel*>("entryTitle"))
                if (l->toolTip() == longTitle && l->isVisible()) title = l;
            return title != nullptr;
        }());
        // Cutting depends on the label's width, which is known only after the layout, so the
        // ellipsis is waited for.
        QTRY_VERIFY2(title->text().endsWith(QChar(0x2026)), qPrintable(title->text()));
        const QStringList lines = title->text().split('\n');
        QCOMPARE(lines.size(), 2);
        const QFontMetrics fm(title->font());
        // The line breaks are part of the label's text, so each piece can be measured alone. None
        // may be wider than the label, or it would be clipped at the edge.
        for (const QString& line : lines) QVERIFY(fm.horizontalAdvance(line) <= title->contentsRect().width());
        // A short title is left whole.
        QLabel* shortTitle = nullptr;
        for (auto* l : page->findChildren<QLabel*>("entryTitle"))
            if (l->toolTip() == "Ván tự ghi") shortTitle = l;
        QVERIFY(shortTitle);
        QCOMPARE(shortTitle->text(), QString("Ván tự ghi"));
    }

    // A record's card: four lines of its name at most, the last cut with an ellipsis.
    void aLongRecordTitleShowsFourLines() {
        World w;
        const QString longTitle = QString("Kỳ phổ rất dài ").repeated(30).trimmed();
        for (const QString& name : {longTitle, QString("Ngắn")})
            QVERIFY(wait<CustomBook>([&](auto done) { w.books()->createBook(name, "#EF4444", "", done); })->ok());
        auto* list = new CustomBookListPage(*w.c);
        w.router->pushPage(list);
        QTRY_COMPARE(list->findChildren<QWidget*>("customBookCard").size(), 2);
        QLabel* title = nullptr;
        QLabel* shortTitle = nullptr;
        // The conditional expression chooses which of the two pointers receives the label: the one
        // with the long tooltip goes to title, the other to shortTitle.
        for (auto* l : list->findChildren<QLabel*>("bookTitle")) (l->toolTip() == longTitle ? title : shortTitle) = l;
        QVERIFY(title && shortTitle);
        QTRY_VERIFY2(title->text().endsWith(QChar(0x2026)), qPrintable(title->text()));
        const QStringList lines = title->text().split('\n');
        QCOMPARE(lines.size(), 4);
        const QFontMetrics fm(title->font());
        for (const QString& line : lines) QVERIFY(fm.horizontalAdvance(line) <= title->contentsRect().width());
        // Four lines must also fit in height, with 3 px of tolerance. Without this check the last
        // line, the one with the ellipsis, could be clipped.
        QVERIFY2(lines.size() * fm.lineSpacing() <= title->contentsRect().height() + 3,
                 qPrintable(QString("%1 lines of %2 px in %3").arg(lines.size()).arg(fm.lineSpacing()).arg(title->contentsRect().height())));
        QCOMPARE(shortTitle->text(), QString("Ngắn"));
    }

    // Every sheet and dialog of the records: a light surface with dark ink in the
    // light theme, a dark one with light ink in the dark theme.
    void sheetsAndDialogsFollowTheTheme_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<bool>("dark");
        // Two themes times five surfaces give ten rows.
        for (bool dark : {false, true})
            for (const QString surface : {"save sheet", "add sheet", "edit dialog", "rename dialog", "confirm dialog"})
                QTest::newRow(qPrintable(surface + (dark ? " dark" : " light"))) << surface << dark;
    }
    void sheetsAndDialogsFollowTheTheme() {
        QFETCH(QString, surface);
        QFETCH(bool, dark);
        World w("en", {1280, 720}, dark);
        w.records().seedDemoRecords(w.userId);
        const auto book = w.records().books(w.userId).first();
        auto* page = new CustomBookDetailPage(*w.c, book.id, book.title);
        w.router->pushPage(page);
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 20);
        const auto entry = w.entries(book.id)->state().list->first();
        QWidget* panel = nullptr;
        // The object name of the heading to inspect. An empty name, set for the rename dialog,
        // means the first label found in the panel.
        QString titleName = "sheetTitle";
        if (surface == "save sheet") {
            panel = SaveToCustomBookSheet::open(*w.c, page, SaveToRecordsInput{CustomBookSourceType::gameHistory, "h1", QString("Game"), {}, {}})
                        ->findChild<QWidget*>("saveSheetFrame");
        } else if (surface == "add sheet") {
            panel = AddGameSheet::open(*w.c, page, book.id)->findChild<QFrame*>();
        } else if (surface == "edit dialog") {
            panel = CustomBookEditDialog::open(*w.c, page, std::nullopt);
            titleName = "dialogTitle";
        } else if (surface == "rename dialog") {
            page->renameEntry(entry);
            // This dialog is opened by the page, which hands back no pointer, so it is searched
            // for in the window by name until it appears.
            QTRY_VERIFY((panel = w.router->navigator()->window()->findChild<QWidget*>("renameEntryDialog")));
            titleName = "";
        } else {
            page->deleteEntry(entry);
            QTRY_VERIFY((panel = w.router->navigator()->window()->findChild<QWidget*>("recordsConfirmDialog")));
            titleName = "confirmTitle";
        }
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        auto* title = titleName.isEmpty() ? panel->findChild<QLabel*>() : panel->findChild<QLabel*>(titleName);
        QVERIFY(title);
        const QImage shot = panel->grab().toImage();
        // Ten pixels from the left at half height lies in the margin, clear of text and controls.
        // Lightness runs from 0 to 255: under 90 counts as dark and over 180 as light, so a
        // middling grey fails in either theme.
        const int ground = shot.pixelColor(10, shot.height() / 2).lightness();
        QVERIFY2(dark ? ground < 90 : ground > 180, qPrintable(QString::number(ground)));
        // The title's ink stands well apart from the ground.
        const QRect r(title->mapTo(panel, QPoint(0, 0)), title->size());
        // The greatest difference from the ground within the title's rectangle. The darkest or
        // lightest point of the letters decides, so their soft edges do not matter.
        int apart = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) apart = std::max(apart, std::abs(shot.pixelColor(x, y).lightness() - ground));
        QVERIFY2(apart > 80, qPrintable(QString::number(apart)));
        if (titleName == "sheetTitle" || titleName == "dialogTitle") {
            // The app's classic style: its cream on the dark surfaces, the brown ink on parchment.
            title->ensurePolished();
            const QColor want = titleName == "dialogTitle" ? styledTitleColor(AppVisualStyle::classic, dark)
                                                           : sheetTitleColor(AppVisualStyle::classic, dark);
            QCOMPARE(title->palette().color(QPalette::WindowText), want);
            // Both sides are truth values: the cream must be the wanted colour in the dark theme
            // and must not be in the light one.
            QCOMPARE(want == QColor(0xE7D9C1), dark);
        }
    }

    // The edit dialog open while the theme changes: its surface, its inks and
    // the chosen swatch's ring (#F6F7F8 on dark, #22272D on light) follow.
    void editDialogFollowsAThemeChangeWithItsSwatchRing_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light to dark") << true;
        QTest::newRow("dark to light") << false;
    }
    void editDialogFollowsAThemeChangeWithItsSwatchRing() {
        QFETCH(bool, dark);
        // The world starts in the opposite theme, so the single toggle below ends in the one the
        // row names.
        World w("vi", {1280, 720}, !dark);
        const auto book = wait<CustomBook>([&](auto done) { w.books()->createBook("Khai cuộc", "#EF4444", "", done); });
        QVERIFY(book && book->ok());
        auto* list = new CustomBookListPage(*w.c);
        w.router->pushPage(list);
        auto* dialog = CustomBookEditDialog::open(*w.c, list, *book->value);
        QTRY_VERIFY(dialog->isVisible());
        w.c->read(themeControllerProvider)->toggleBrightness();
        QTRY_COMPARE(w.c->read(themeControllerProvider)->colors().isDark(), dark);
        // Lets the pending style and repaint events through before the picture is taken.
        QCoreApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        const int ground = shot.pixelColor(10, shot.height() / 2).lightness();
        QVERIFY2(dark ? ground < 90 : ground > 180, qPrintable(QString::number(ground)));
        QPushButton* chosen = nullptr;
        for (auto* s : dialog->findChildren<QPushButton*>("swatch"))
            if (s->property("color").toString() == "#EF4444") chosen = s;
        QVERIFY(chosen);
        const QColor ring = dark ? QColor(0xF6F7F8) : QColor(0x22272D);
        QCOMPARE(dialog->swatchRing(), ring);
        const QImage swatch = chosen->grab().toImage();
        const QColor edge = swatch.pixelColor(1, swatch.height() / 2);
        // The sum of the differences in the three channels, which could reach 765. Less than 40
        // allows for soft edges but would not pass the ring of the other theme.
        QVERIFY2(std::abs(edge.red() - ring.red()) + std::abs(edge.green() - ring.green()) + std::abs(edge.blue() - ring.blue()) < 40,
                 qPrintable(edge.name()));
    }

    // A record's cover in every colour of the dialog: the colour's hue, as deep
    // a cloth as the library's books, so the cream title and count read on it.
    void recordCoversAreClothOfTheirColour() {
        World w;
        // Each record is named after its own colour, so a card's title tells later which colour
        // its cover was made from.
        for (const QString& colour : CustomBookEditDialog::palette())
            QVERIFY(wait<CustomBook>([&](auto done) { w.books()->createBook(colour, colour, "", done); })->ok());
        auto* list = new CustomBookListPage(*w.c);
        w.router->pushPage(list);
        QTRY_COMPARE(list->findChildren<QWidget*>("customBookCard").size(), int(CustomBookEditDialog::palette().size()));
        const QColor cream(0xF5, 0xF0, 0xE8);
        for (QWidget* card : list->findChildren<QWidget*>("customBookCard")) {
            QTRY_VERIFY(card->isVisible() && card->width() > 100);
            // The tooltip holds the whole title, even if the visible text is cut.
            const QString colour = card->findChild<QLabel*>("bookTitle")->toolTip();
            const QImage shot = card->grab().toImage();
            // Beside the count badge, on the cloth.
            const QColor cloth = shot.pixelColor(shot.width() / 2, 56);
            // 4.5 to 1 is the contrast that WCAG level AA asks for text of normal size.
            QVERIFY2(contrastRatio(cloth, cream) >= 4.5, qPrintable(colour + " drawn " + cloth.name()));
            const QColor chosen(colour);
            // Hue means little for greyish or very dark colours, so those are left out. Of the
            // seven offered only #1E293B is: its strongest channel is 59 of 255, a value of about
            // 0.23.
            if (chosen.hsvSaturationF() > 0.6 && chosen.valueF() > 0.5) {
                const int apart = std::abs(cloth.hsvHue() - chosen.hsvHue());
                // Hue is an angle, so the shorter way round counts: 355 and 5 are 350 apart by
                // subtraction but only 10 on the circle.
                QVERIFY2(std::min(apart, 360 - apart) <= 20, qPrintable(colour + " drawn " + cloth.name()));
            }
        }
    }

    // Each style's title colour on the ground it was drawn for; elsewhere the theme's ink.
    void titleColoursByVisualStyle_data() {
        QTest::addColumn<int>("styleIndex");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("styled");
        QTest::addColumn<QColor>("sheet");
        QTest::addColumn<bool>("shadow");
        QTest::newRow("jade light") << int(AppVisualStyle::jade) << false << QColor(0x2D6A4F) << QColor(0x2D6A4F) << false;
        QTest::newRow("classic dark") << int(AppVisualStyle::classic) << true << QColor(0xE7D9C1) << QColor(0xE7D9C1) << false;
        // These two colours are the same as the dark theme's general ones in the next row, so the
        // shadow is what sets this style apart.
        QTest::newRow("royal dark") << int(AppVisualStyle::royal) << true << QColor(0xF5F0E8) << QColor(0xD4A843) << true;
        // Green on walnut, cream or gold on parchment would not read.
        QTest::newRow("jade dark") << int(AppVisualStyle::jade) << true << QColor(0xF5F0E8) << QColor(0xD4A843) << false;
        // In the light theme classic and royal give the same pair: a dark brown for dialogs and a
        // lighter brown for sheets.
        QTest::newRow("classic light") << int(AppVisualStyle::classic) << false << QColor(0x3A2214) << QColor(0x8B5E3C) << false;
        QTest::newRow("royal light") << int(AppVisualStyle::royal) << false << QColor(0x3A2214) << QColor(0x8B5E3C) << false;
    }
    void titleColoursByVisualStyle() {
        QFETCH(int, styleIndex);
        const auto style = AppVisualStyle(styleIndex);
        QFETCH(bool, dark);
        QFETCH(QColor, styled);
        QFETCH(QColor, sheet);
        QFETCH(bool, shadow);
        // The two functions are checked directly first, then the dialog and the sheet, so a
        // failure shows whether the rule or its use is at fault.
        QCOMPARE(styledTitleColor(style, dark), styled);
        QCOMPARE(sheetTitleColor(style, dark), sheet);
        World w("en", {1280, 720}, dark);
        // Set before the dialog and the sheet are built, so both start in this style.
        w.c->set(visualStyleProvider, style);
        w.records().seedDemoRecords(w.userId);
        const auto book = w.records().books(w.userId).first();
        auto* page = new CustomBookDetailPage(*w.c, book.id, book.title);
        w.router->pushPage(page);
        auto colourOf = [](QLabel* label) {
            label->ensurePolished();
            return label->palette().color(QPalette::WindowText);
        };
        auto* dialog = CustomBookEditDialog::open(*w.c, page, std::nullopt);
        auto* title = dialog->findChild<QLabel*>("dialogTitle");
        QVERIFY(title);
        QCOMPARE(colourOf(title), styled);
        auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(title->graphicsEffect());
        // The cast gives null when there is no effect, so this also requires that the other rows
        // have no shadow. The details are compared only where one exists.
        QCOMPARE(effect != nullptr, shadow);
        if (effect) {
            QCOMPARE(effect->color(), QColor(0, 0, 0, 222));
            QCOMPARE(effect->offset(), QPointF(0, 2));
            QCOMPARE(effect->blurRadius(), 2.0);
        }
        auto* sheetHeading = AddGameSheet::open(*w.c, page, book.id)->findChild<QLabel*>("sheetTitle");
        QVERIFY(sheetHeading);
        QCOMPARE(colourOf(sheetHeading), sheet);
        // The shadow belongs to the dialog's title alone; the sheet's heading has none, even in
        // the style whose dialog has one.
        QVERIFY(!sheetHeading->graphicsEffect());
    }

    void screenshots_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        // Two languages, two themes and two window sizes make eight rows, named like
        // "vi_dark_500". The same parts form the file names, so no picture overwrites another.
        for (const QString lang : {"vi", "en"})
            for (bool dark : {false, true})
                for (QSize size : {QSize(1280, 720), QSize(500, 900)})
                    QTest::newRow(qPrintable(QString("%1_%2_%3").arg(lang, dark ? "dark" : "light").arg(size.width())))
                        << lang << dark << size;
    }
    void screenshots() {
        QFETCH(QString, lang);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        // Skipped before a World is built, so an ordinary run does not start a server for each of
        // the eight rows.
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        World w(lang, size, dark);
        w.records().seedDemoRecords(w.userId);
        const auto book = w.records().books(w.userId).first();
        const QString suffix = QString("%1_%2_%3.png").arg(lang, dark ? "dark" : "light").arg(size.width());
        auto* list = new CustomBookListPage(*w.c);
        w.router->pushPage(list);
        QTRY_COMPARE(list->findChildren<QWidget*>("customBookCard").size(), 2);
        w.shoot("records_list_" + suffix);
        CustomBookEditDialog::open(*w.c, list, w.books()->state().list->first());
        w.shoot("records_dialog_edit_" + suffix);
        // Removes the open dialog at once, without its closing steps, so the next picture shows
        // the record alone.
        for (auto* layer : w.router->navigator()->window()->findChildren<ModalLayer*>()) delete layer;
        auto* page = new CustomBookDetailPage(*w.c, book.id, book.title);
        w.router->pushPage(page);
        QTRY_COMPARE(page->findChildren<QWidget*>("customBookEntryCard").size(), 20);
        w.shoot("records_detail_" + suffix);
        AddGameSheet* add = AddGameSheet::open(*w.c, page, book.id);
        w.shoot("records_add_sheet_" + suffix);
        add->selectTab(1);
        w.shoot("records_add_sheet_samples_" + suffix);
        for (auto* layer : w.router->navigator()->window()->findChildren<ModalLayer*>()) delete layer;
        // Added after the pictures of the demo records, so this extra record does not appear in
        // the list shown there.
        const qint64 empty = w.records().addBook(w.userId, "Khai cuộc");
        auto* emptyPage = new CustomBookDetailPage(*w.c, empty, "Khai cuộc");
        w.router->pushPage(emptyPage);
        QTRY_VERIFY(emptyPage->findChild<QWidget*>("entriesEmpty"));
        w.shoot("records_detail_empty_" + suffix);
        // Leaves the empty record, so the save sheet opens over the page with the demo games.
        w.router->pop();
        SaveToCustomBookSheet::open(*w.c, page, SaveToRecordsInput{CustomBookSourceType::gameHistory, "h1", QString("Ván đấu với Lan"), {}, {}});
        // The rows are waited for because the picture should show the records, not a sheet still
        // filling.
        QTRY_VERIFY(!w.open<SaveToCustomBookSheet>()->findChildren<QPushButton*>("recordRow").isEmpty());
        w.shoot("records_save_sheet_" + suffix);
    }
};

// Supplies a main function with a QApplication, which widgets need. The include after it brings in
// the code moc generates for the test class, needed because that class is declared in a source
// file and not in a header.
QTEST_MAIN(PersonalRecordsTest)
#include "test_personal_records.moc"
