// What the error views say when the server refuses (401, 404, 500) or never
// answers: every screen family loads from the development server with the
// failure scripted on its path, in both languages, and what it shows must be
// the failure's own message in the app's language -- never an enumeration
// name, an HTTP reason, the server's wording or the other language's text.
#include "analysis/statistics/statistics_cards.h"
#include "analysis/statistics/statistics_services.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "leaderboard/leaderboard_page.h"
#include "library/famous/famous_players_page.h"
#include "library/records/records_pages.h"
#include "online/live/live_games_tab.h"
#include "services/failure_text.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "shell/popups/notices.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "social/friends/friends_ui.h"
#include "social/groups/groups_tab.h"
#include "social/player_card/player_profile_dialog.h"
#include "fixed_bearer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace pelvaro;
using devserver::Fault;

namespace {

// A shown window over a container in one language; the client's receive
// time-out is short only where an unanswered call is the failure under test.
struct World {
    // Declared first and so destroyed last: the directory outlasts the store opened on it, and the
    // server below outlasts the client that calls it.
    QTemporaryDir dir;
    devserver::DevServer server;
    QString me;
    std::shared_ptr<ApiClient> api;
    // The container and the window are held by pointer so that the destructor can choose the order
    // in which they go.
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    // A child of the window and owned by it; place() puts the screen under test inside.
    QWidget* page = nullptr;

    World(const QString& language, int receiveTimeoutMs) {
        // Listening comes first because the client's base address is taken from the running
        // server. Without a server no row would mean anything, so the whole run stops here.
        if (!server.listen()) qFatal("cannot listen");
        me = server.auth().addUser("me@test.local", "pw", "Tú");
        ApiClientOptions options;
        options.baseUrl = server.httpUrl();
        options.receiveTimeoutMs = receiveTimeoutMs;
        api = std::make_shared<ApiClient>(options);
        // The token belongs to the user just added, so calls go out signed in and a 401 row fails
        // because of its script, not for want of a token.
        api->addInterceptor(std::make_shared<testsupport::FixedBearer>(server.auth().issueToken(me)));
        // The client and the store are this World's own, so a row cannot show data that an earlier
        // one left in a store.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            apiClientProvider.overrideWithValue(api),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path()))});
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        // The id is copied into the function, which therefore does not depend on the World's own
        // string.
        c->set(statisticsUserIdProvider, std::function<QString()>([id = me] { return id; }));
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(1100, 800);
        // The scale is computed from the window's size, so this has to follow the resize.
        c->set(screenScaleProvider, ScreenScale::forWindow(window->size()));
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new QWidget(window.get());
        layout->addWidget(page);
        window->show();
    }
    // The widgets go first, while the container they use still exists. The client, the server and
    // the directory follow as ordinary members.
    ~World() {
        window.reset();
        c.reset();
        setDefaultContainer(nullptr);
    }
    // Call it once per World, since a widget accepts only one layout. Adding the screen makes it a
    // child of the page, so the window owns it and a dialog is embedded instead of opening on its
    // own; its labels are then found from the window.
    void place(QWidget* screen) {
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(screen);
        screen->show();
    }
    // Every text the player can see: the shown labels and the pending notices.
    QStringList shownTexts() const {
        // Visibility is asked relative to the window, so the answer depends on what is hidden
        // inside it and not on the window's own state. Notices are included because a screen may
        // report its failure there and not in a label.
        QStringList out;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisibleTo(window.get()) && !label->text().trimmed().isEmpty()) out << label->text();
        for (const AppNotice& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
};

// The order matters: errorViews_data numbers its rows 0 to 3 and errorViews casts that number
// back, so a change here needs the same change in the kinds array.
enum class Kind { unauthorized, notFound, serverDown, timeOut };

// The bodies deliberately carry words such as UNAUTHORIZED, Not Found and "db down", which
// rawWords() looks for; a screen that passes the server's text through is caught by them. The
// stalled call has no body and ends only through the client's time-out.
Fault faultOf(Kind kind) {
    switch (kind) {
    case Kind::unauthorized:
        return Fault::withStatus(401, Json{{"success", false}, {"error", "UNAUTHORIZED"}, {"message", "Unauthorized"}});
    case Kind::notFound:
        return Fault::withStatus(404, Json{{"success", false}, {"error", "NOT_FOUND"}, {"message", "Not Found"}});
    case Kind::serverDown:
        return Fault::withStatus(500, Json{{"success", false}, {"error", "Server error: db down"}});
    case Kind::timeOut: return Fault::stalled();
    }
    return Fault::stalled();
}

// The expected kind is written out by hand and not taken from the app's own mapping, so a mistake
// there cannot also change the expectation. A call that is never answered counts as a network
// failure.
FailureKind failureKindFor(Kind kind) {
    switch (kind) {
    case Kind::unauthorized: return FailureKind::Auth;
    case Kind::notFound: return FailureKind::NotFound;
    case Kind::serverDown: return FailureKind::Server;
    case Kind::timeOut: return FailureKind::Network;
    }
    return FailureKind::Unexpected;
}

// One screen family: the path its data comes from, how it is opened, and the
// message it is expected to show (the failure kind's own, unless the screen
// has its own words for that failure).
struct ScreenFamily {
    const char* name;
    // A function because some paths contain the user's id, which exists only once a World has been
    // built.
    std::function<QString(World&)> path;
    std::function<void(World&)> open;
    // Left empty, it means the failure kind's general message; errorViews tests for that before
    // calling it. It must run while a World is alive, since the texts it returns depend on the
    // language in force.
    std::function<QString(Kind)> expected = {};
};

// Built once and kept for the whole run. The entries hold functions only, so no screen exists
// until a row opens one, and a new family added here gets rows for every failure and both
// languages.
const QList<ScreenFamily>& families() {
    static const QList<ScreenFamily> all{
        {"records", [](World&) { return QStringLiteral("/api/custom-books"); },
         [](World& w) { w.place(new CustomBookListPage(*w.c)); }},
        {"library", [](World&) { return QStringLiteral("/api/chess-games/players"); },
         [](World& w) { w.place(new FamousPlayersPage(*w.c)); }},
        {"leaderboards", [](World&) { return QStringLiteral("/api/leaderboard/combined"); },
         [](World& w) { w.place(new LeaderboardPage(*w.c)); }},
        {"statistics", [](World& w) { return "/api/users/" + w.me + "/analysis"; },
         [](World& w) {
             w.place(new StatisticsContentView(*w.c, GameType::xiangqi, TimeControlType::blitz, AnalyticsRange::today));
         }},
        {"groups", [](World&) { return QStringLiteral("/api/groups"); },
         [](World& w) {
             // Set before the tab is constructed, so it finds the index already in place when it
             // starts.
             w.c->set(communityTabProvider, 1);
             w.place(new GroupsTab(*w.c));
         }},
        {"player card", [](World& w) { return "/api/users/" + w.me + "/profile"; },
         [](World& w) { w.place(new PlayerProfileDialog(*w.c, w.me, w.api)); },
         // A player the server does not know has the card's own view.
         [](Kind kind) {
             // Only the 404 differs; the other three failures use the general message.
             return kind == Kind::notFound ? appText(QStringLiteral("player_card_unknown_title"))
                                           : failureMessage(failureKindFor(kind));
         }},
        {"live games", [](World&) { return QStringLiteral("/api/spectator/active-games"); },
         [](World& w) {
             w.c->set(homeTabIndexProvider, 1);
             w.c->set(communityTabProvider, 2);
             w.place(new LiveGamesTab(*w.c));
         }},
        {"find friends", [](World&) { return QStringLiteral("/api/friends/search"); },
         [](World& w) {
             // The dialog is placed before the search starts, so whatever it reports appears
             // inside the window. The search is started directly, because this path needs a query
             // and is not simply loaded on opening.
             auto* dialog = new AddFriendDialog(*w.c);
             w.place(dialog);
             dialog->field()->setText(QStringLiteral("an"));
             dialog->search();
         },
         // The dialog's own words for a slow search and for a failing server.
         [](Kind kind) {
             // Two failures have their own wording, and 401 and 404 fall through to the general
             // message.
             if (kind == Kind::timeOut)
                 return pickText(QStringLiteral("Tìm kiếm quá thời gian. Vui lòng thử lại"),
                                 QStringLiteral("The search timed out. Please try again"));
             if (kind == Kind::serverDown)
                 return pickText(QStringLiteral("Lỗi máy chủ. Vui lòng thử lại sau"),
                                 QStringLiteral("Server error. Please try again later"));
             return failureMessage(failureKindFor(kind));
         }},
    };
    return all;
}

// Raw words that must never reach the player.
const QRegularExpression& rawWords() {
    // The first alternative catches upper-case codes with an underscore, such as NOT_FOUND;
    // UNAUTHORIZED has none and is listed by itself. Case and punctuation count: "Server error:"
    // with its colon is a raw detail, while "Server error" and "Server error. Please try again
    // later" are the app's own texts and must pass. The status numbers match only as whole words.
    static const QRegularExpression re(
        QStringLiteral("\\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\\b|\\bUNAUTHORIZED\\b|\\bHTTP\\b|Unauthorized|Not Found|Internal Server|"
                       "Timeout|timeout|connectionError|badResponse|Exception|db down|Server error:|Network error:|"
                       "\\b(401|404|500)\\b"));
    return re;
}

// Letters only Vietnamese uses; none may appear with the English table.
bool hasVietnameseLetters(const QString& text) {
    // Only lower-case letters are listed, so the text is lowered first. One hit is enough: "Lỗi"
    // is recognised by its second letter.
    static const QString letters = QStringLiteral("àáảãạăằắẳẵặâầấẩẫậđèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵ");
    for (const QChar ch : text.toLower())
        if (letters.contains(ch)) return true;
    return false;
}

// The English failure messages and the usual English words of an error.
bool hasEnglishErrorWords(const QString& text) {
    // Whole words in either case, so "Error" matches and "terror" does not. It is applied only to
    // texts shown with the Vietnamese table.
    static const QRegularExpression re(QStringLiteral("\\b(error|failed|could not|please|not found|unexpected|retry)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

}  // namespace

// Works in two layers: the first slots call the text functions directly with written details and
// bodies, and errorViews sends real requests through the client and reads the screens. A failure
// in the first layer usually explains those in the second.
class FailureMessagesTest : public QObject {
    Q_OBJECT
private slots:
    // Set before any screen is built, since a variable changed later would come too late for code
    // that has already read it.
    void initTestCase() { qputenv("PELVARO_AUDIO_OUTPUT", "null"); }

    // The one mapping: each kind has its message in both tables, and the
    // descriptions the repositories write land on the right kind.
    void kindsAndDescriptions_data() {
        // Kinds are passed and compared as int, so a mismatch is reported as two numbers in the
        // order of FailureKind.
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("kind");
        QTest::newRow("401 with its code") << "HTTP 401: UNAUTHORIZED" << int(FailureKind::Auth);
        QTest::newRow("bare code") << "UNAUTHORIZED" << int(FailureKind::Auth);
        QTest::newRow("403") << "HTTP 403: {}" << int(FailureKind::Auth);
        QTest::newRow("404") << "HTTP 404: NOT_FOUND: Not Found" << int(FailureKind::NotFound);
        QTest::newRow("a status inside the server's words stays the status") << "HTTP 500: user 404 not found"
                                                                            << int(FailureKind::Server);
        QTest::newRow("500") << "HTTP 500: Server error: db down" << int(FailureKind::Server);
        QTest::newRow("time-out") << "receiveTimeout: Operation canceled" << int(FailureKind::Network);
        QTest::newRow("social time-out") << "Timeout: " << int(FailureKind::Network);
        QTest::newRow("refused connection") << "connectionError: Connection refused" << int(FailureKind::Network);
        QTest::newRow("a reading fault") << "\"data\": expected a list" << int(FailureKind::Unexpected);
        // An empty description must still get a kind, and it is the general one.
        QTest::newRow("nothing") << "" << int(FailureKind::Unexpected);
    }
    void kindsAndDescriptions() {
        QFETCH(QString, detail);
        QFETCH(int, kind);
        QCOMPARE(int(failureKindOfText(detail)), kind);
    }

    void everyKindHasBothTexts() {
        // The kinds are listed by hand, so a new FailureKind is covered only once it is added
        // here.
        for (FailureKind kind : {FailureKind::Network, FailureKind::Server, FailureKind::Cache, FailureKind::Auth,
                                 FailureKind::NotFound, FailureKind::Unexpected}) {
            const QString vi = Failure::defaultText(kind, true), en = Failure::defaultText(kind, false);
            // The keys begin with "failure_", so a text that begins that way is the key itself,
            // shown because the table has no entry for it.
            QVERIFY2(!vi.startsWith(QStringLiteral("failure_")) && !en.startsWith(QStringLiteral("failure_")),
                     qPrintable(failureTextKey(kind)));
            // Different texts, with Vietnamese letters in one and none in the other, rule out an
            // entry that was copied or swapped between the tables.
            QVERIFY(vi != en);
            QVERIFY(hasVietnameseLetters(vi));
            QVERIFY(!hasVietnameseLetters(en));
        }
        // The loop accepts any wording, so one pair is also compared exactly.
        QCOMPARE(Failure::defaultText(FailureKind::Auth, true), QString("Lỗi xác thực"));
        QCOMPARE(Failure::defaultText(FailureKind::Auth, false), QString("Authentication error"));
    }

    // A refusal shows the server's reason when it is written for people, else its status.
    void refusalsSayTheServersReason_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("error text") << QByteArray(R"({"error": "board not recognised"})") << "Upload failed: board not recognised";
        // When both fields are present, message wins over error.
        QTest::newRow("message first") << QByteArray(R"({"message": "Ảnh quá mờ", "error": "x"})") << "Upload failed: Ảnh quá mờ";
        QTest::newRow("a code") << QByteArray(R"({"error": "INVALID_IMAGE"})") << "Upload failed: 422";
        QTest::newRow("an exception") << QByteArray(R"({"detail": "java.lang.IllegalStateException: boom"})") << "Upload failed: 422";
        QTest::newRow("an HTTP line") << QByteArray(R"({"message": "HTTP 422 Unprocessable Entity"})") << "Upload failed: 422";
        QTest::newRow("a number") << QByteArray(R"({"message": "422"})") << "Upload failed: 422";
        QTest::newRow("no body") << QByteArray() << "Upload failed: 422";
        QTest::newRow("not JSON") << QByteArray("<html>bad</html>") << "Upload failed: 422";
    }
    void refusalsSayTheServersReason() {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // humanServerReason picks the reason out of the body and refusalText joins it to the lead
        // text. When no reason is usable the status stands in its place, which gives "Upload
        // failed: 422".
        QCOMPARE(refusalText(QStringLiteral("Upload failed"), humanServerReason(body), 422), shown);
    }

    // A refused call's description shows the reason its body gives people; a server
    // failure, a code or anything else reads as what the failure means.
    void descriptionsSayARefusalsReason_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << R"(HTTP 403: {"error":"Bạn không phải thành viên"})" << "Bạn không phải thành viên";
        QTest::newRow("a code") << R"(HTTP 403: {"error":"NOT_MEMBER"})" << "Authentication error";
        QTest::newRow("the status's phrase") << R"(HTTP 404: {"error":"Not Found"})" << "Resource not found";
        QTest::newRow("server failure") << R"(HTTP 500: {"error":"down"})" << "Server error";
        // The body is the same as in the first row, but no HTTP status precedes it, so its reason
        // is not shown and the general text is used.
        QTest::newRow("no status") << R"(Exception: {"error":"Bạn không phải thành viên"})" << "Unexpected error";
        QTest::newRow("time-out") << "Timeout: Receive timeout" << "Network error";
    }
    void descriptionsSayARefusalsReason() {
        QFETCH(QString, detail);
        QFETCH(QString, shown);
        // This slot builds no World and sets no table, and the general texts it expects are the
        // English ones.
        QCOMPARE(failureTextFor(detail), shown);
    }

    void errorViews_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        // Labels for the row names, in the order of Kind.
        const char* kinds[] = {"401", "404", "500", "time-out"};
        // Eight families, four failures and two languages make 64 rows, each with its own server
        // and window.
        for (int f = 0; f < families().size(); ++f)
            for (int k = 0; k < 4; ++k)
                for (const char* language : {"vi", "en"})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(families()[f].name, kinds[k], language)))
                        << f << k << QString(language);
    }
    void errorViews() {
        QFETCH(int, family);
        QFETCH(int, kind);
        QFETCH(QString, language);
        const ScreenFamily& screen = families()[family];
        const Kind failure = Kind(kind);
        // A stalled call gives up after 150 ms. Elsewhere the limit of 10 seconds is longer than
        // the 5 seconds waited below, so a slow machine cannot turn a 401 into a time-out and have
        // that message taken for the answer.
        World w(language, failure == Kind::timeOut ? 150 : 10000);
        // The fault has to be in place before the screen opens, because opening it starts the
        // request.
        w.server.script(screen.path(w), faultOf(failure), 10);
        screen.open(w);
        // Looked up after the World is built, since its constructor puts the row's language in
        // force.
        const QString expected = screen.expected ? screen.expected(failure) : failureMessage(failureKindFor(failure));
        // Looks for the message inside a text and not for an equal one, so a view may add words
        // around it. The texts are collected anew on every call because the widgets change while
        // the reply arrives.
        const auto shows = [&] {
            for (const QString& t : w.shownTexts())
                if (t.contains(expected)) return true;
            return false;
        };
        // Waiting runs the event loop, which the request and its reply need. On failure the report
        // lists everything on show, which tells a wrong message from an empty screen.
        QVERIFY2(QTest::qWaitFor(shows, 5000),
                 qPrintable(QStringLiteral("wanted \"%1\", shown: %2").arg(expected, w.shownTexts().join(" | "))));
        // Goes over every text and notice, not just the one that matched, so a raw detail beside
        // the right message fails too.
        for (const QString& text : w.shownTexts()) {
            QVERIFY2(!rawWords().match(text).hasMatch(), qPrintable(text));
            // Each language is tested for traces of the other: English by its letters, Vietnamese
            // by common English words, since the two share most of the alphabet.
            if (language == QLatin1String("en")) QVERIFY2(!hasVietnameseLetters(text), qPrintable(text));
            else QVERIFY2(!hasEnglishErrorWords(text), qPrintable(text));
        }
    }
};

// Provides the QApplication that World applies its theme to.
QTEST_MAIN(FailureMessagesTest)
#include "test_failure_messages.moc"
