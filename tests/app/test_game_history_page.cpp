// The game history list, its cards and their actions, against the
// development server over real sockets; screenshots of the list.
#include "account/history/game_history.h"
#include "account/user_storage.h"
#include "app/profile/history/history_chart.h"
#include "app/profile/history/history_game_card.h"
#include "app/profile/history/history_rules.h"
#include "app/profile/history/history_widgets.h"
#include "app/profile/history/user_game_history_page.h"
#include "app/settings/quick_settings_sheet.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/history_module.h"
#include "library/library_pages.h"
#include "shared/move_list/move_quality.h"
#include "shared/player/player_dialogs.h"
#include "shell/neighbour_dialogs.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "../account/auth_fixture.h"
#include "layout_check.h"
#include "loading_check.h"
#include "screen_check.h"
#include "screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>

using namespace pelvaro;
using namespace authtest;
using devserver::historyGame;

namespace {

// Records what the card's neighbours were asked to open.
struct RecordsSheetSpy : SaveToPersonalRecordsSheet {
    // The list grows by one entry for each call, in call order, so a test can check both that the
    // save button asked exactly once and which names, title and game id it passed on. No sheet is
    // shown, and the parent widget is ignored.
    QList<SaveToRecordsArgs> opened;
    void show(QWidget*, const SaveToRecordsArgs& args) override { opened << args; }
};
// Stands in for the profile dialog. The two lists grow together, so the entry at one index in each
// belongs to the same call. No window opens, which leaves the history screen in front for the rest
// of the test.
struct ProfileDialogSpy {
    QStringList opened;
    QList<std::optional<GameKind>> kinds;  // the tab each card was asked to open on
    std::shared_ptr<PlayerProfileDialogLauncher> launcher() {
        // Both callbacks hold a bare pointer to this spy, so it must live at least as long as the
        // launcher can be called. HistoryUi keeps it in a shared pointer member for that reason,
        // and the base class that holds the container is destroyed after the members.
        return std::make_shared<PlayerProfileDialogLauncher>(PlayerProfileDialogLauncher{
            [this](QWidget*, const QString& userId) {
                opened << userId;
                // A call that names no tab is recorded as an empty kind rather than skipped.
                // Without it the two lists would fall out of step.
                kinds << std::nullopt;
            },
            [this](QWidget*, const QString& userId, GameKind kind) {
                opened << userId;
                kinds << kind;
            }});
    }
};

// Only the id and name vary between tests; the rest is filler that no check reads. An empty id or
// name is not made here: cardContents writes such an opponent out by hand.
devserver::Json opponent(const QString& id, const QString& name) {
    return devserver::Json{{"user_id", id.toStdString()}, {"username", name.toStdString()}, {"avatar", ""}, {"elo", 1300}, {"country", "VN"}};
}

// Makes n pairs of a score and a move. The scores run in a cycle of seven, -180, -120, -60, 0, 60,
// 120, 180, and then start again, so a chart drawn from them has values on both sides of the
// middle. The move text is the same throughout, so these lists suit only tests that do not look at
// the moves themselves.
devserver::Json someMoves(int n) {
    devserver::Json moves = devserver::Json::array();
    for (int i = 0; i < n; ++i) moves.push_back(devserver::Json::array({(i % 7 - 3) * 60, "h2e2"}));
    return moves;
}

// One test's whole world: the base class's server, store and container, plus a signed-in user, a
// real window and the routed history pages. Its constructor goes from data to providers to window
// to router, and the tests then drive the list through clicks and read back what the server was
// asked. A test that makes a second world goes on with that one alone, since the newest world
// takes over the default container.
struct HistoryUi : AuthWorld {
    struct Options {
        QString language = "vi";
        Brightness brightness = Brightness::light;
        QSize size = QSize(1280, 720);
        // When false, no profile is written for the signed-in user, so the player's own name falls
        // back to "Me" in the analysis arguments.
        bool storedProfile = true;
    };
    QString userId;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<RecordsSheetSpy> records = std::make_shared<RecordsSheetSpy>();
    std::shared_ptr<ProfileDialogSpy> profiles = std::make_shared<ProfileDialogSpy>();

    // Delegates instead of giving the other constructor a default argument: GCC and Clang do not
    // accept a nested struct's member initialisers in a default argument while the enclosing class
    // is still being defined.
    HistoryUi() : HistoryUi(Options()) {}
    explicit HistoryUi(Options o) {
        userId = auth().addUser("mai@example.com", "secret1", "Mai");
        // The profile goes into the store before start(), under the same id as the server's user.
        // Its display name "Mai Anh" differs from the username "mai", so a test can tell which of
        // the two the analysis and the saved record use.
        if (o.storedProfile) {
            UserProfile p;
            p.id = userId;
            p.username = "mai";
            p.displayName = QStringLiteral("Mai Anh");
            p.email = "mai@example.com";
            UserStorage(store, nullptr).saveUserProfile(p);
        }
        // The spies are passed as overrides when the container starts, so no card can reach the
        // real sheet or dialog. Both already exist here, because member initialisers run before
        // the constructor's body.
        start({popupTimingProvider.overrideWithValue(PopupTiming{0, 0.01}),
               saveToPersonalRecordsSheetProvider.overrideWithValue(records),
               playerProfileDialogProvider.overrideWithValue(profiles->launcher())});
        // The tokens are stored asynchronously, and the callback writes to this local variable.
        // Waiting for it keeps the variable alive until the callback has run, and it makes sure
        // the user is signed in before a page can send a request.
        bool done = false;
        c->read(authTokenStoreProvider)->setTokens(auth().issueToken(userId), QStringLiteral("rt"),
                                                   [&](StorageError) { done = true; });
        QTRY_VERIFY(done);
        // Language, brightness and fonts are in place before the window and its pages are made, so
        // the first build already has the final words and colours. Set later, they would cause a
        // rebuild that could replace cards a test has just taken hold of.
        c->set(appLocalizationsProvider, &AppLocalizations::load(o.language));
        c->read(themeControllerProvider)->setBrightness(o.brightness);
        AppFonts::load();
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the navigator a child of the window, so resetting the window in the
        // destructor takes the pages with it.
        layout->addWidget(router()->navigator());
        // The home route is a bare label. Tests that leave the history with pop() or go("/") land
        // on something that sends no request of its own, so the request counts stay those of the
        // history.
        router()->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        installHistoryPages(*router(), *c);
        installLibraryPages(*router(), *c);  // the chess score sheet
        window->resize(o.size);
        // The scale is set by hand from the same size as the window. chartsFollowTheScaleInForce
        // relies on being able to set it separately, without resizing the window.
        c->set(screenScaleProvider, ScreenScale::forWindow(o.size));
        window->show();
        router()->go("/");
        QTRY_COMPARE(router()->currentLocation(), QString("/"));
    }
    // The widgets go first, while the container they read from still exists: it belongs to the
    // base class, which is destroyed after this body and the members. Only then is the default
    // container cleared, so the next world starts without a pointer to this one.
    ~HistoryUi() {
        window.reset();
        setDefaultContainer(nullptr);
    }
    AppRouter* router() { return c->read(routerProvider).get(); }
    devserver::HistoryModule& history() { return server->history(); }
    // Game 0 is the newest, at 10:00 UTC, and each further game starts a minute earlier. Results
    // alternate win and loss, and games 0, 3, 6 and so on are played with black, the others with
    // white. The type is part of the id ("g2-0", "g3-0"), so calls for different types do not
    // clash, but two calls for the same type would repeat ids.
    void addGames(int n, int type = 2) {
        for (int i = 0; i < n; ++i)
            history().addGame(userId, historyGame(QString("g%1-%2").arg(type).arg(i), type,
                                                  QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(-60 * i),
                                                  i % 2 ? "loss" : "win", i % 3 ? "white" : "black", i, opponent("op" + QString::number(i), "Op"),
                                                  someMoves(12)));
    }
    // The queries of the list requests so far. Tests compare the size before and after a step to
    // see whether it asked the server, and take the last entry as the newest request.
    QList<QUrlQuery> historyQueries() {
        QList<QUrlQuery> out;
        for (const auto& r : server->requestsTo("/api/users/history")) out << r.query;
        return out;
    }
    // Pushes the route and waits up to five seconds for the screen to be built. It returns null
    // when none appears, so callers test the pointer before they pass it to settled(), which reads
    // it at once. The list may still be loading when it is returned.
    UserGameHistoryPage* openHistory() {
        router()->push("/history");
        GameHistoryScreen* screen = nullptr;
        if (!QTest::qWaitFor([&] { return (screen = window->findChild<GameHistoryScreen*>()) != nullptr; }, 5000)) return nullptr;
        return screen->list();
    }
    // Waits up to five seconds until the list has a result of some kind: an error or an empty page
    // counts as much as data. It looks at the present view only, so it does not prove that a newly
    // asked page has come. The paging test therefore also waits for the page label to change.
    static bool settled(UserGameHistoryPage* list) {
        return QTest::qWaitFor([&] {
            const auto v = list->view();
            return v == UserGameHistoryPage::View::data || v == UserGameHistoryPage::View::empty ||
                   v == UserGameHistoryPage::View::error;
        }, 5000);
    }
    // The message keys of the notices now held. analysisFailures counts them to see that each
    // failure adds one, and that a late reply adds none.
    QStringList noticeTexts() {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    // Lets the event loop run for a quarter of a second first, so that pending layout, paints and
    // short animations are not caught half way.
    void shot(const QString& name) {
        QTest::qWait(250);
        testsupport::saveScreenIfAsked(window, window->grab().toImage(), name);
    }
};

// Goes through the same fromJson as parsed server data, so leaving a field out of the text tests
// what the game type does when that field is missing.
HistoryGame gameOf(const char* json) { return HistoryGame::fromJson(Json::parse(json)); }

// A three-move chess game in the history, its score sheet opened; `sheet` is
// left null when it does not show (the test has failed then).
void openThreeMoveScoreSheet(HistoryUi& w, QLabel*& sheet) {
    const devserver::Json moves = devserver::Json::array(
        {devserver::Json::array({20, "e2e4"}), devserver::Json::array({10, "e7e5"}), devserver::Json::array({30, "g1f3"})});
    w.history().addGame(w.userId, historyGame("c1", 1, QDateTime::currentDateTimeUtc(), "win", "white", 5, opponent("o", "Ann"), moves));
    UserGameHistoryPage* list = w.openHistory();
    // A failed check in a helper returns from the helper alone; the test that called it would run
    // on. Callers therefore ask QTest::currentTestFailed() before they use the sheet.
    QVERIFY(list && HistoryUi::settled(list));
    list->cards()[0]->openAnalysis();
    // The pointer is assigned inside the polled condition, so each try looks the label up again.
    // The page is built only after the moves have been fetched, and a single lookup here could
    // come too early.
    QTRY_VERIFY((sheet = w.window->findChild<QLabel*>("chessScoreSheet")) && sheet->isVisible());
}

}  // namespace

class TestGameHistoryPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The record title's example is given in Vietnamese time.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Makes the C library read the new TZ value. It has to happen before any local time is
        // worked out: the checks expect a game stored at 10:00 UTC to be shown as 17:00.
        tzset();
    }

    // Checks the pure functions behind a card, with no window or server. The flag most of the text
    // functions take picks Vietnamese when true and English when false.
    void cardRules() {
        HistoryOpponent o;
        o.id = "abcdefgh";
        // The opponent's name is the username if there is one, else "User_" and the first four
        // characters of the id, else a general word in the chosen language. "abcdefgh" gives
        // "User_abcd"; the two-character id "ab" is used whole.
        QCOMPARE(historyOpponentName(o, true), QString("User_abcd"));
        o.id = "ab";
        QCOMPARE(historyOpponentName(o, true), QString("User_ab"));
        o.id.clear();
        QCOMPARE(historyOpponentName(o, true), QString("Đối thủ"));
        QCOMPARE(historyOpponentName(o, false), QString("Opponent"));
        o.username = "Lan";
        QCOMPARE(historyOpponentName(o, false), QString("Lan"));

        struct R {
            const char* result;
            const char* vi;
            const char* en;
        };
        // The result is matched without regard to case, and "lose" counts as "loss". Whatever is
        // neither a win nor a loss is shown as a draw, including an empty text and "aborted", so a
        // new result word from the server would appear as a draw too.
        for (const R& r : {R{"WIN", "THẮNG", "WIN"}, R{"Loss", "THUA", "LOSS"}, R{"lose", "THUA", "LOSS"}, R{"", "HÒA", "DRAW"},
                           R{"aborted", "HÒA", "DRAW"}}) {
            QCOMPARE(historyResultWord(historyResultKind(r.result), true), QString(r.vi));
            QCOMPARE(historyResultWord(historyResultKind(r.result), false), QString(r.en));
        }
        // QColor made from a plain RGB number ignores the alpha bits and is opaque, so 0x2E7D32
        // here means the full colour and not a transparent one.
        QCOMPARE(historyResultColor(HistoryResultKind::win, false), QColor(0x2E7D32));
        QCOMPARE(historyResultColor(HistoryResultKind::loss, true), QColor(0x5C0F10));
        // Zero gets a plus-minus sign, a loss keeps its own minus and a gain has its plus added.
        // All three therefore carry a sign.
        QCOMPARE(historyEloChangeText(0), QString("±0"));
        QCOMPARE(historyEloChangeText(-7), QString("-7"));
        QCOMPARE(historyEloChangeText(12), QString("+12"));

        QCOMPARE(historySideStripColor(1, true, true), QColor(0xE0E0E0));
        QCOMPARE(historySideStripColor(3, true, false), QColor(0xFF5252));
        QCOMPARE(historySideStripColor(2, false, true), QColor(0x1E1E1E));
        QCOMPARE(historySideStripColor(9, true, true), QColor(0xEEEEEE));

        // Quality rows: the player with black reads row 1; missing rows and positions are 0.
        QCOMPARE(historyPlayerQualityRow(gameOf("{}")), QList<int>(8, 0));
        // The capital W shows that the colour is read without regard to case. A row shorter than
        // eight is filled up with zeros, so 1, 2, 3 becomes eight counts, one for each chip on the
        // card.
        QCOMPARE(historyPlayerQualityRow(gameOf(R"({"player_color": "White", "quality": [[1, 2, 3]]})")),
                 (QList<int>{1, 2, 3, 0, 0, 0, 0, 0}));
        QCOMPARE(historyPlayerQualityRow(gameOf(R"({"player_color": "black", "quality": [[1], [9, 8, 7, 6, 5, 4, 3, 2]]})")),
                 (QList<int>{9, 8, 7, 6, 5, 4, 3, 2}));

        // Chart values: +200 counts for white and against black.
        const auto white = historyChartValues(gameOf(R"({"player_color": "white", "moves": [[200], [0], [1000], [-1000]]})"));
        const auto black = historyChartValues(gameOf(R"({"player_color": "black", "moves": [[200]]})"));
        // The curve flattens towards the ends: a score of 200 gives about 17.6 and 1000, five
        // times as much, only about 47.5. The same score with the opposite sign gives the same
        // height below the middle. The tolerance of 0.05 is there because the expected numbers are
        // rounded to one decimal.
        QVERIFY(qAbs(white[0] - 17.6) < 0.05 && qAbs(black[0] + 17.6) < 0.05);
        // An even position has to be exactly the middle: a fuzzy comparison against zero leaves no
        // room for a small offset.
        QCOMPARE(white[1], 0.0);
        QVERIFY(qAbs(white[2] - 47.5) < 0.05 && qAbs(white[3] + 47.5) < 0.05);
        // Two conditions must hold for a chart. Type 3, the hidden-piece game, has none even with
        // moves, and type 2 has none without at least one move.
        QVERIFY(!historyShowsChart(gameOf(R"({"game_type_id": 3, "moves": [[1]]})")));
        QVERIFY(!historyShowsChart(gameOf(R"({"game_type_id": 2})")));
        QVERIFY(historyShowsChart(gameOf(R"({"game_type_id": 2, "moves": [[1]]})")));

        // A placeholder counts as no opening at all. "UNDEFINED" is found inside a longer text,
        // and the Vietnamese wording for an undetermined opening is refused as well. This decides
        // whether a saved record is titled by its opening or by its start time.
        QVERIFY(!historyHasOpeningName(QString("Khai cuộc UNDEFINED")));
        QVERIFY(!historyHasOpeningName(QString("Chưa xác định")));
        QVERIFY(!historyHasOpeningName(std::nullopt));
        QVERIFY(historyHasOpeningName(QString("Pháo đầu")));
        // The key is trimmed and its case ignored before the lookup. A key without a label of its
        // own is shown as it came, and an empty key has no colour, so callers must be ready for a
        // missing one.
        QCOMPARE(moveQualityLabel("  BLUNDER ", true), QString("Sai lầm nghiêm trọng"));
        QCOMPARE(moveQualityLabel("missed_win", false), QString("missed_win"));
        QCOMPARE(moveQualityIcon("missed_win"), 0xE504u);
        QVERIFY(!moveQualityColor(""));

        QCOMPARE(historyStartTimeText(std::nullopt, true), QString("Thời gian không xác định"));
        QCOMPARE(historyMoveCountText(37, false), QString("37 moves"));
        // The first name is used when it is there and not empty, then the second, and "Me" when
        // both are missing. An empty first name must not win, or the player would stand in the
        // analysis without a name.
        QCOMPARE(historyOwnName(std::nullopt, QString()), QString("Me"));
        QCOMPARE(historyOwnName(QString(), QString("mai")), QString("mai"));
        QCOMPARE(historyAnalysisRoute(1), std::optional<QString>("/analytic/chess"));
        QCOMPARE(historyAnalysisRoute(4), std::optional<QString>("/analytic/xiangqi"));

        // Every icon the list and cards name has a glyph of the bundled font.
        for (uint icon : {0xE314u, 0xE238u, 0xE514u, 0xE33Au, 0xE1B0u, 0xE37Au, 0xE57Fu, 0xEA65u, 0xE8E3u, 0xEBCBu, 0xE935u,
                          0xE922u, 0xF092u, 0xE598u, 0xEA3Fu, 0xE5CBu, 0xE5CCu, 0xE5C4u, 0xE153u})
            QVERIFY2(hasIconGlyph(icon), qPrintable(QString::number(icon, 16)));
        // Walks the keys the rules themselves list, so a quality added there without a glyph fails
        // here. The line below covers the icon of a key that is not in the list.
        for (const QString& key : historyQualityKeys()) QVERIFY(hasIconGlyph(moveQualityIcon(key)));
        QVERIFY(hasIconGlyph(moveQualityIcon("other")));
    }

    // Checks the list's state and request rules without a window. The paging and filter tests
    // further down see the same rules as queries at the server.
    void listRules() {
        struct P {
            int total, pages;
        };
        // Five games to a page, rounded up and held to 20 pages. Six games need 2 pages; 150 would
        // need 30 but get 20, so games past the hundredth cannot be reached by paging.
        for (const P& p : {P{0, 0}, P{5, 1}, P{6, 2}, P{100, 20}, P{150, 20}}) QCOMPARE(historyPageCount(p.total), p.pages);
        HistoryListState s;
        s.page = 3;
        // Page 3 skips the two pages before it, (3 - 1) * 5 = 10. With no filter set, the key has
        // no game type, which later shows as a query without game_type_id.
        QCOMPARE(historyRequestKey(s), (HistoryPageKey{std::nullopt, 10}));
        s.typeFilter = 2;
        s.xiangqiVariant = 3;
        // The variant decides the type that is asked for: the filter says 2, the variant says 3,
        // and the request goes out for 3. The filter value alone is therefore not enough to tell
        // what is on screen.
        QCOMPARE(historyRequestKey(s).gameTypeId, std::optional<int>(3));
        // A list fixed to one game type starts with no filter of its own and is ready at once.
        // Without a fixed type it is not ready, because the stored preference has yet to be read;
        // asking before that would fetch the wrong games first.
        QCOMPARE(historyStartState(4).typeFilter, std::optional<int>());
        QVERIFY(historyStartState(4).ready);
        QVERIFY(!historyStartState(std::nullopt).ready);
        QCOMPARE(historyStateForPreference(QString("xiangqi")).typeFilter, std::optional<int>(2));
        QCOMPARE(historyStateForPreference(QString("both")).typeFilter, std::optional<int>());
    }

    void pagingAndItsRequests() {
        HistoryUi w;
        // Six games are the fewest that need a second page, so both ends of the pager can be
        // checked with one step.
        w.addGames(6);
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        QCOMPARE(list->totalLabel()->text(), QString("Tổng 6 ván"));
        QCOMPARE(list->pageLabel()->text(), QString("1 / 2"));
        QVERIFY(!list->previousButton()->isEnabled());
        QCOMPARE(list->previousButton()->toolTip(), QString("Trang trước"));
        QCOMPARE(list->cards().size(), 5);
        // Nothing stored: "All", no game type asked for.
        QCOMPARE(list->typeControl()->selected(), 0);
        QVERIFY(!list->variantControl());
        QCOMPARE(w.historyQueries().last().toString(), QString("limit=5&offset=0"));

        QTest::mouseClick(list->nextButton(), Qt::LeftButton);
        QVERIFY(HistoryUi::settled(list));
        // Waits for the label as well as for settled(): right after the click the old page could
        // still count as settled.
        QTRY_COMPARE(list->pageLabel()->text(), QString("2 / 2"));
        QVERIFY(!list->nextButton()->isEnabled());
        QCOMPARE(list->cards().size(), 1);
        QCOMPARE(w.historyQueries().last().toString(), QString("limit=5&offset=5"));
        // Taken before going back, so that the count afterwards shows whether page 1 came from the
        // pages the list holds or was asked for again.
        const auto asked = w.historyQueries().size();
        QTest::mouseClick(list->previousButton(), Qt::LeftButton);
        QTRY_COMPARE(list->pageLabel()->text(), QString("1 / 2"));
        QCOMPARE(w.historyQueries().size(), asked);  // held: no request

        // A list opened later asks again and shows a game finished meanwhile.
        w.history().addGame(w.userId, historyGame("fresh", 2, QDateTime::currentDateTimeUtc(), "win", "white", 9,
                                                  opponent("bot1", "Bot"), someMoves(3)));
        w.router()->pop();
        // The old screen must be gone before the next openHistory(). That looks for a screen by
        // its type and could otherwise return the one that is leaving.
        QTRY_VERIFY(!w.window->findChild<GameHistoryScreen*>());
        list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        // Exactly one more request: the pages held by the first list are not reused by a new one,
        // and the new one does not ask twice. The new game is the most recent, so it has to come
        // first.
        QCOMPARE(w.historyQueries().size(), asked + 1);
        QCOMPARE(list->cards().first()->game().gameId, QString("fresh"));
        QCOMPARE(list->totalLabel()->text(), QString("Tổng 7 ván"));

        // Five games: one page, no buttons.
        HistoryUi five;
        five.addGames(5);
        list = five.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        // With a single page the pager is not built, so its accessors return null. Code that uses
        // the buttons must check them first.
        QVERIFY(!list->pageLabel() && !list->nextButton());
    }

    void filtersAndPagerStandInTheListsColumn() {
        // A window wider than the list's card: the filters, the total and the pager keep to the
        // card's column instead of the window's edges.
        HistoryUi::Options o;
        o.size = QSize(1600, 900);
        HistoryUi w(o);
        w.addGames(6);
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        auto* card = list->findChild<QWidget*>("historyListCard");
        QVERIFY(card);
        // The card gets its size from the layout, which can run after the data has arrived.
        // Measuring at once might catch a card that is still hidden or narrow.
        QTRY_VERIFY(card->isVisible() && card->width() > 400);
        // The three widgets may have different parents, so their own geometries cannot be
        // compared. Mapping each one to the list puts them all in one coordinate system.
        const auto inPage = [list](QWidget* child) { return QRect(child->mapTo(list, QPoint(0, 0)), child->size()); };
        const QRect c = inPage(card);
        // Checks first that the case is a real one: if the card filled the page, its edges and the
        // page's would coincide, and the checks below would pass wherever the controls stood.
        QVERIFY2(c.width() < list->width() - 100, qPrintable(QString("card %1 wide in a %2 px page").arg(c.width()).arg(list->width())));
        const QRect filter = inPage(list->typeControl());
        const QRect next = inPage(list->nextButton());
        // The filter may be off by 4 pixels and the pager by 8, which leaves room for small
        // margins. A control at the window's edge would miss the card by far more, as the card is
        // over 100 pixels narrower than the page.
        QVERIFY2(qAbs(filter.left() - c.left()) <= 4 && qAbs(next.right() - c.right()) <= 8,
                 qPrintable(QString("card %1..%2, filter from %3, pager to %4").arg(c.left()).arg(c.right()).arg(filter.left()).arg(next.right())));
    }

    void filtersFollowThePreference() {
        HistoryUi w;
        // Twenty games of type 2 make exactly four pages, so page 4 below exists. The two games of
        // type 3 make one, so a page number kept across the change of variant would point past the
        // end.
        w.addGames(20, 2);
        w.addGames(2, 3);
        // Written before the page is opened, because the list reads it when it starts.
        w.store->setString("user_game_preference", "xiangqi");
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        QCOMPARE(list->typeControl()->selected(), 2);
        QVERIFY(list->variantControl());
        QCOMPARE(list->variantControl()->labels(), (QStringList{"Cờ tướng", "Cờ úp"}));
        // The first request of all is checked, not the last: the list must wait for the preference
        // and not fetch all games beforehand. The offset of page 4 is then (4 - 1) * 5 = 15.
        QCOMPARE(w.historyQueries().first().toString(), QString("limit=5&offset=0&game_type_id=2"));
        list->setPage(4);
        QVERIFY(HistoryUi::settled(list));
        QCOMPARE(w.historyQueries().last().queryItemValue("offset"), QString("15"));
        // The argument is the value of the option, not its position: there are two options, and
        // choosing 3 sets the variant to game type 3.
        list->variantControl()->choose(3);
        QTRY_COMPARE(list->state().xiangqiVariant, 3);
        QVERIFY(HistoryUi::settled(list));
        QCOMPARE(w.historyQueries().last().toString(), QString("limit=5&offset=0&game_type_id=3"));
        // A new filter goes back to page 1, from page 4 here. The request just checked shows it as
        // well, with offset=0.
        QCOMPARE(list->state().page, 1);
        list->typeControl()->choose(0);
        QTRY_VERIFY(!list->state().typeFilter);
        QVERIFY(HistoryUi::settled(list));
        // The variants belong to the Xiangqi filter, so their control goes away with it, and the
        // variant chosen earlier no longer shapes the request.
        QVERIFY(!list->variantControl());
        QCOMPARE(w.historyQueries().last().toString(), QString("limit=5&offset=0"));
    }

    void embeddedForOneRuleSet() {
        HistoryUi w;
        // Games of two types are added, so that the fixed type has something to leave out.
        w.addGames(3, 3);
        w.addGames(2, 2);
        // Built directly on the container, without route or screen, as a page does that embeds the
        // list. The last option fixes the game type to 3; with these options there is no header,
        // no type filter and no variant control, and the accessors return null.
        auto* list = new UserGameHistoryPage(*w.c, {false, false, 3});
        list->resize(900, 700);
        list->show();
        QVERIFY(HistoryUi::settled(list));
        QVERIFY(!list->typeControl() && !list->variantControl());
        QVERIFY(!list->findChild<QWidget*>("historyHeader"));
        QCOMPARE(w.historyQueries().last().toString(), QString("limit=5&offset=0&game_type_id=3"));
        QCOMPARE(list->look().cardFill, HistoryPalette::parchment().cardSurface);
        QCOMPARE(list->look().text, QColor(0x22150D));
        for (auto* card : list->cards()) QVERIFY(!card->chart());  // hidden-piece games show no curve
        QTest::qWait(100);
        testsupport::saveScreenshotIfAsked(list->grab().toImage(), "history_parchment_type3_vi.png");
        // The list has no parent to delete it. It was built on the container of w, so it has to go
        // before w is torn down at the end of the function.
        delete list;
    }

    // Waiting for the list: the kit's ring within 100 ms, gone with the reply.
    void aRingTurnsWhileTheListIsFetched() {
        for (const bool dark : {false, true}) {
            HistoryUi::Options o;
            o.language = dark ? "en" : "vi";
            o.brightness = dark ? Brightness::dark : Brightness::light;
            HistoryUi w(o);
            w.addGames(2);
            // Holds the reply back for 900 ms. An immediate reply could replace the ring before it
            // is seen.
            w.server->script("/api/users/history", Fault::delayed(900));
            // Measures the UI thread's processor time from the push until the ring shows, not the
            // time on the clock, so a busy machine does not fail the test. A negative result is
            // refused along with one above 100 ms.
            const qint64 ringMs = testsupport::uiMsUntil([&] { w.router()->push("/history"); }, [&] {
                return testsupport::kitRingShows(w.window->findChild<GameHistoryScreen*>());
            });
            QVERIFY2(ringMs >= 0 && ringMs <= 100, qPrintable(QString("ring after %1 ms of the UI thread's processor time").arg(ringMs)));
            // No null check is needed here: the wait above has just found the ring inside this
            // screen.
            UserGameHistoryPage* list = w.window->findChild<GameHistoryScreen*>()->list();
            QTRY_VERIFY_WITH_TIMEOUT(list->view() == UserGameHistoryPage::View::data, 5000);
            QVERIFY(!testsupport::kitRingShows(list));
        }
    }

    // A result's pill stands out from its card in both themes (on the dark card the dark theme's deep
    // green and red at 15 % once left bare words).
    void resultPillsStandOutOnTheirCard() {
        for (const bool dark : {false, true}) {
            HistoryUi::Options o;
            o.brightness = dark ? Brightness::dark : Brightness::light;
            HistoryUi w(o);
            w.history().seedDemoGames(w.userId, QDateTime(QDate(2024, 5, 20), QTime(9, 0), Qt::UTC));
            UserGameHistoryPage* list = w.openHistory();
            QVERIFY(list && HistoryUi::settled(list));
            QTest::qWait(400);  // the route's entrance
            const QImage shot = w.window->grab().toImage();
            int seen = 0;
            for (QWidget* chip : list->findChildren<QWidget*>(QStringLiteral("HistoryResultChip"))) {
                if (!chip->isVisible()) continue;
                // Five pixels in from the right end at half height lies in the pill's own fill,
                // beside its word. The other point, four pixels above the chip, lies on the card.
                // Both are mapped to the window because the colours are read from a picture of the
                // window.
                const QPoint at = chip->mapTo(w.window.get(), QPoint(chip->width() - 5, chip->height() / 2));
                const QPoint above = chip->mapTo(w.window.get(), QPoint(chip->width() / 2, -4));
                // Cards further down the list can lie outside the picture, and reading a pixel
                // there would give no valid colour.
                if (!shot.rect().contains(at) || !shot.rect().contains(above)) continue;
                const QColor pill = shot.pixelColor(at), card = shot.pixelColor(above);
                ++seen;
                // Adds up the differences in red, green and blue. A pill that differs by 15, 15
                // and 10 just reaches 40, while a faint tint of 10 in each channel gives 30 and
                // fails.
                const int apart = std::abs(pill.red() - card.red()) + std::abs(pill.green() - card.green()) +
                                  std::abs(pill.blue() - card.blue());
                QVERIFY2(apart >= 40, qPrintable(QStringLiteral("%1: pill %2 on card %3")
                                                     .arg(dark ? "dark" : "light", pill.name(), card.name())));
            }
            // Without this the test would pass when no chip was found, for instance after the
            // object name had changed.
            QVERIFY(seen > 0);
        }
    }

    // A language switch can build the cards while the last window's scale is
    // still in force: the charts then take the new window's scale as it comes.
    void chartsFollowTheScaleInForce() {
        HistoryUi w(HistoryUi::Options{});
        w.history().seedDemoGames(w.userId, QDateTime(QDate(2024, 5, 20), QTime(9, 0), Qt::UTC));
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        // Reads the cards anew on each call, since a language switch can replace them. Games
        // without a chart are left out, so the result can be empty, and the test checks for that
        // before it loops.
        const auto chartHeights = [&] {
            QList<int> out;
            for (HistoryGameCard* card : list->cards())
                if (card->chart()) out << card->chart()->height();
            return out;
        };
        const auto expected = [&](QSize size) {
            // A chart is 160 high at scale 1 and never under 96. At a vertical scale of 0.75 it
            // would be 120; at 0.5 the product is 80 and the lower limit of 96 applies.
            return qMax(96, qRound(160 * ScreenScale::forWindow(size).h(1)));
        };
        QVERIFY(!chartHeights().isEmpty());
        // The order is the point of the test: the portrait scale, then the language switch that
        // builds the cards under it, then the landscape scale. A chart that read the scale only
        // when it was built would keep the portrait height.
        w.c->set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 1600)));
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QVERIFY(HistoryUi::settled(list));
        w.c->set(screenScaleProvider, ScreenScale::forWindow(QSize(1280, 720)));
        QTRY_VERIFY(!chartHeights().isEmpty());
        for (int h : chartHeights()) QCOMPARE(h, expected(QSize(1280, 720)));
    }

    // The list's card and the charts fill their rounded boxes in two parts;
    // on any ground the picture is the one a single path fill makes.
    void aRoundedBoxFilledInPartsIsOneFill() {
        struct Case {
            const char* name;
            QRectF box;
            qreal radius;
            QColor fill;
        };
        // Each box strains a different part of the fill. Half and fractional edges need partly
        // covered pixels; a 20 pixel box with two radii of 12 has no room for a straight middle;
        // and with a translucent colour a pixel painted by two parts would be blended twice and
        // come out stronger.
        const Case cases[] = {
            {"list card", QRectF(2, 1, 316, 196), 16, QColor(246, 236, 214)},
            {"chart, half-pixel edges", QRectF(0.5, 0.5, 299, 159), 12, QColor(40, 30, 24)},
            {"fractional box", QRectF(3.3, 2.7, 150.6, 80.2), 12, QColor(200, 40, 40)},
            {"too small for an inside", QRectF(1, 1, 20, 20), 12, QColor(20, 120, 40)},
            {"translucent fill", QRectF(2, 1, 316, 196), 16, QColor(20, 20, 200, 120)},
        };
        for (const Case& c : cases) {
            QImage ground(320, 200, QImage::Format_ARGB32_Premultiplied);
            QPainter g(&ground);
            QLinearGradient shade(0, 0, 320, 200);
            shade.setColorAt(0, QColor(0, 0, 0, 90));
            shade.setColorAt(1, QColor(255, 255, 255, 200));
            // A new QImage holds undefined pixels. Source mode writes the gradient over them,
            // alpha included, where the usual mode would blend it with whatever was there and make
            // the ground differ from run to run.
            g.setCompositionMode(QPainter::CompositionMode_Source);
            g.fillRect(ground.rect(), shade);
            // The painter has to be finished before the image is copied below. Both copies then
            // start from the same ground, and each gets its own pixels once a painter opens on it.
            g.end();
            QImage whole = ground, parts = ground;
            {
                QPainter p(&whole);
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(c.box, c.radius, c.radius);
                p.fillPath(path, c.fill);
            }
            {
                QPainter p(&parts);
                p.setRenderHint(QPainter::Antialiasing);
                fillRoundedBox(p, c.box, c.radius, c.fill);
            }
            // Counts the pixels that are not exactly equal and keeps the place of the first, since
            // the counter is still 0 only at that one. There is no tolerance: a difference of one
            // step in one channel counts.
            int differ = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    if (whole.pixel(x, y) != parts.pixel(x, y) && differ++ == 0) first = QPoint(x, y);
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1: %2 pixels differ, the first at %3,%4")
                                                 .arg(c.name)
                                                 .arg(differ)
                                                 .arg(first.x())
                                                 .arg(first.y())));
        }
    }

    // At its extremes, with the thick light edge a dark line gets on a dark
    // box, the curve stays inside the frame's rounded corners.
    void theCurveStaysInsideItsFrame() {
        struct Case {
            const char* name;
            QList<double> values;
            QColor fill;
        };
        // 50 and -50 are the ends of the chart's scale, where the line comes closest to the frame.
        // The zigzag adds sharp turns, at which a thick line's joints reach out furthest, and the
        // single value tests a curve with no second point.
        const QList<Case> cases = {
            {"corner to corner", {50, -50}, QColor(240, 230, 210)},
            {"along the top", {50, 50, 50}, QColor(240, 230, 210)},
            {"along the bottom, dark box", {-50, -50, -50}, QColor(30, 24, 20)},
            {"zigzag, dark box", {-50, 50, -50, 50, -50, 50, -50}, QColor(30, 24, 20)},
            {"one value", {50}, QColor(30, 24, 20)},
        };
        for (const Case& c : cases) {
            for (const bool playerIsWhite : {true, false}) {
                // The small size is the least height a chart gets, where the rounded corners take
                // up the largest share of the box. The wide one leaves long runs along the edges.
                for (const QSize size : {QSize(120, 96), QSize(700, 160)}) {
                    HistoryEvaluationChart chart(c.values, 2, playerIsWhite, c.fill);
                    chart.resize(size);
                    QImage shot(size, QImage::Format_ARGB32_Premultiplied);
                    // Starts from fully transparent pixels, so that any alpha found later was put
                    // there by the chart.
                    shot.fill(Qt::transparent);
                    // Empty render flags leave out the widget's window background. With the
                    // default flags it would be painted over the whole rectangle, corners
                    // included, and each case would fail.
                    chart.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
                    QPainterPath frame;
                    frame.addRoundedRect(QRectF(QRect(QPoint(), size)).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
                    // A pixel counts as outside only when its whole square misses the frame. Soft
                    // edge pixels that the frame partly covers are therefore allowed.
                    int outside = 0;
                    for (int y = 0; y < size.height(); ++y)
                        for (int x = 0; x < size.width(); ++x)
                            if (!frame.intersects(QRectF(x, y, 1, 1)) && qAlpha(shot.pixel(x, y)) != 0) ++outside;
                    QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1, %2 side, %3x%4: %5 pixels outside the frame")
                                                          .arg(c.name, playerIsWhite ? "red" : "black")
                                                          .arg(size.width())
                                                          .arg(size.height())
                                                          .arg(outside)));
                }
            }
        }
    }

    void failedAndEmptyPages() {
        HistoryUi w;
        w.addGames(2);
        // The scripted fault is used up by one request. The retry below therefore gets the real
        // data without any further setup.
        w.server->script("/api/users/history", Fault::withStatus(500, Json{{"message", "boom"}}));
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        QCOMPARE(list->view(), UserGameHistoryPage::View::error);
        QCOMPARE(list->messageLabel()->text(), QString("Không thể tải lịch sử"));
        QCOMPARE(list->retryButton()->text(), QString("Thử lại"));
        w.shot("history_error_vi_light_1280x720.png");
        const auto asked = w.historyQueries().size();
        QTest::mouseClick(list->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(list->view(), UserGameHistoryPage::View::data);
        QCOMPARE(w.historyQueries().size(), asked + 1);
        // Index asked - 1 is the request that failed. The retry must repeat it unchanged, with the
        // same page and filter.
        QCOMPARE(w.historyQueries().last().toString(), w.historyQueries()[asked - 1].toString());
        QCOMPARE(list->cards().size(), 2);

        HistoryUi::Options o;
        o.language = "en";
        o.brightness = Brightness::dark;
        HistoryUi empty(o);
        // This user has no games. An empty result is a view of its own with its own message, and
        // not an error.
        list = empty.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        QCOMPARE(list->view(), UserGameHistoryPage::View::empty);
        QCOMPARE(list->messageLabel()->text(), QString("No history data available"));
        QVERIFY(!list->nextButton());
        empty.shot("history_empty_en_dark_1280x720.png");
        empty.server->script("/api/users/history", Fault::withStatus(503));
        // Called directly from the empty view, to show that retry() asks again there too, and that
        // a failure then replaces the empty message.
        list->retry();
        QTRY_COMPARE(list->view(), UserGameHistoryPage::View::error);
        QCOMPARE(list->messageLabel()->text(), QString("Could not load history"));
        // Its mark reads on the dark ground: the dark theme's error role is a fill, not an ink.
        auto* mark = list->findChild<QLabel*>("messageIcon");
        QVERIFY(mark);
        const QColor ink = mark->palette().color(QPalette::WindowText);
        const qreal a = relativeLuminance(ink), b = relativeLuminance(pageGroundStops(true).first().second);
        // The contrast ratio, with the lighter of the two on top whichever it is. An ink of
        // luminance 0.20 on a ground of 0.02 gives 0.25 / 0.07, about 3.6, and passes; an ink of
        // 0.10 gives about 2.1 and fails.
        QVERIFY2((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0, qPrintable(ink.name()));
        empty.shot("history_error_en_dark_1280x720.png");
    }

    void cardContents() {
        HistoryUi w;
        w.history().addGame(w.userId, historyGame("a", 2, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC), "WIN", "black", 0,
                                                  devserver::Json{{"user_id", ""}, {"username", ""}}, someMoves(4),
                                                  devserver::Json::array({devserver::Json::array({1, 1, 1, 1, 1, 1, 1, 1}),
                                                                          devserver::Json::array({2, 3, 4})})));
        // A game with gaps: the start time is removed altogether and the quality list is empty.
        // The card has to show a text for the unknown time and eight zeros.
        devserver::Json bare = historyGame("b", 3, QDateTime::currentDateTimeUtc(), "draw", "white", 3, opponent("u", "Bo"), someMoves(5));
        bare.erase("start_time");
        bare["quality"] = devserver::Json::array();
        w.history().addGame(w.userId, bare);
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        const auto cards = list->cards();
        QCOMPARE(cards.size(), 2);
        // The cards are told apart by game id, because a game without a start time has no obvious
        // place in the order.
        HistoryGameCard* hidden = cards[0]->game().gameId == "b" ? cards[0] : cards[1];
        HistoryGameCard* played = hidden == cards[0] ? cards[1] : cards[0];
        QCOMPARE(played->resultLabel()->text(), QString("THẮNG"));
        QCOMPARE(played->resultColor(), QColor(0x2E7D32));
        QCOMPARE(played->nameLabel()->text(), QString("Đối thủ"));
        QCOMPARE(played->chipCounts(), (QList<int>{2, 3, 4, 0, 0, 0, 0, 0}));  // black reads row 1
        QVERIFY(played->chart());
        // The expected text is built from 17:00 local time, which is 10:00 UTC in the time zone
        // set by initTestCase().
        QCOMPARE(played->timeLabel()->text(), QDateTime(QDate(2024, 5, 1), QTime(17, 0)).toString("dd/MM/yyyy HH:mm"));
        QCOMPARE(hidden->chipCounts(), QList<int>(8, 0));
        QVERIFY(!hidden->chart());
        QCOMPARE(hidden->timeLabel()->text(), QString("Thời gian không xác định"));
        QCOMPARE(hidden->saveButton()->toolTip(), QString("Lưu vào kỳ phổ"));

        // A header tap with an empty opponent id opens nothing, not even the analysis.
        QTest::mouseClick(played->header(), Qt::LeftButton, {}, QPoint(5, 5));
        // A check that nothing happens needs some time in which it could have happened. Asked at
        // once, it would pass even if a request were just about to go out.
        QTest::qWait(50);
        QVERIFY(w.profiles->opened.isEmpty());
        QVERIFY(w.server->requestsTo("/api/users/moves").isEmpty());
        QTest::mouseClick(hidden->header(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(w.profiles->opened, QStringList{"u"});
        // A hidden-piece game's opponent opens on the hidden-piece tab.
        QCOMPARE(w.profiles->kinds, (QList<std::optional<GameKind>>{GameKind::xiangqi_hidden}));
        w.shot("history_cards_vi_light_1280x720.png");

        // The same in English.
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        // Waits for the cards and the English total together, since the list may be rebuilding in
        // between. The cards are then fetched again and not taken from the earlier pointers, which
        // may belong to cards that have been replaced.
        QTRY_VERIFY(list->cards().size() == 2 && list->totalLabel()->text() == "Total 2 games");
        for (auto* card : list->cards())
            if (card->game().gameId == "a") {
                QCOMPARE(card->resultLabel()->text(), QString("WIN"));
                QCOMPARE(card->nameLabel()->text(), QString("Opponent"));
            } else {
                QCOMPARE(card->timeLabel()->text(), QString("Unknown time"));
            }
    }

    void analysisAction() {
        HistoryUi w;
        // The player has black in this game. That is why the board is flipped below and the
        // player's own name stands on the black side, the opponent's on the red.
        w.history().addGame(w.userId, historyGame("h3", 3, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC), "win", "black", 5,
                                                  opponent("opp", "Lan"), someMoves(6)));
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        HistoryGameCard* card = list->cards().first();
        QTest::mouseClick(card->analysisButton(), Qt::LeftButton);
        QTRY_COMPARE(w.router()->currentLocation(), QString("/analytic/xiangqi"));
        const auto moves = w.server->requestsTo("/api/users/moves");
        // The route changes only once the moves have arrived, so the request can be counted here
        // without another wait. One click must make one request.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().query.toString(), QString("gameId=h3"));
        const auto state = w.router()->currentState();
        const AnalyticArgs args = analyticArgs(*state);
        QCOMPARE(args.gameId, std::optional<QString>("h3"));
        QCOMPARE(args.gameTypeId, std::optional<qint64>(3));
        QVERIFY(args.flipped);
        QCOMPARE(args.blackPlayerName, std::optional<QString>("Mai Anh"));
        QCOMPARE(args.redPlayerName, std::optional<QString>("Lan"));

        // Saving: the opening, or "Ván cờ " and the local start time.
        w.router()->pop();
        QTRY_VERIFY(w.window->findChild<GameHistoryScreen*>()->isVisible());
        // Looked up again through the screen instead of using the earlier pointer, as the cards
        // may have been rebuilt while the analysis was open.
        card = w.window->findChild<GameHistoryScreen*>()->list()->cards().first();
        QTest::mouseClick(card->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(w.records->opened.size(), 1);
        QCOMPARE(w.records->opened.first(),
                 (SaveToRecordsArgs{"Mai Anh", "Ván cờ 2024-05-01 17:00:00.000", "Lan", "h3", "game_history"}));
        // A copy, so the card's own game stays as it was. The title is the opening if there is
        // one, else the general word and the local start time; without either, the word stays with
        // its space at the end.
        HistoryGame opening = card->game();
        opening.openingName = QStringLiteral("Pháo đầu");
        QCOMPARE(historyRecordTitle(opening), QString("Pháo đầu"));
        opening.openingName.reset();
        opening.startTime.reset();
        QCOMPARE(historyRecordTitle(opening), QString("Ván cờ "));
    }

    void analysisWithoutProfileAndForChess() {
        HistoryUi::Options o;
        o.storedProfile = false;
        o.language = "en";
        HistoryUi w(o);
        const devserver::Json chessMoves = devserver::Json::array(
            {devserver::Json::array({20, "e2e4"}), devserver::Json::array({10, "e7e5"}), devserver::Json::array({30, "g1f3"})});
        w.history().addGame(w.userId, historyGame("c1", 1, QDateTime::currentDateTimeUtc(), "win", "white", 5, opponent("o", "Ann"), chessMoves));
        // A minute older than the chess game, so the chess card comes first. The indexes 0 and 1
        // below depend on that.
        w.history().addGame(w.userId, historyGame("x2", 2, QDateTime::currentDateTimeUtc().addSecs(-60), "loss", "white", -5,
                                                  opponent("o", "Ann"), someMoves(4)));
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        HistoryGameCard* chess = list->cards()[0];
        HistoryGameCard* xiangqi = list->cards()[1];
        QCOMPARE(chess->game().gameId, QString("c1"));
        // Chess: the score sheet, with the moves of the moves reply as recorded.
        chess->openAnalysis();
        QTRY_COMPARE(w.router()->currentLocation(), QString("/analytic/chess"));
        QCOMPARE(w.server->requestsTo("/api/users/moves").size(), 1);
        const QVariantMap chessExtra = w.router()->currentState()->extra.toMap();
        QCOMPARE(chessExtra.value("gameId").toString(), QString("c1"));
        QCOMPARE(chessExtra.value("movesSan").toStringList(), (QStringList{"e2e4", "e7e5", "g1f3"}));
        QVERIFY(w.noticeTexts().isEmpty());
        auto* sheet = w.window->findChild<QLabel*>("chessScoreSheet");
        QTRY_VERIFY(sheet && sheet->isVisible());
        QVERIFY(sheet->text().contains("g1f3"));
        // A chess game's sides are White and Black, not the Xiangqi sides.
        QVERIFY(sheet->text().contains(">White<") && sheet->text().contains(">Black<"));
        QVERIFY(!sheet->text().contains(">Red<"));
        // Three moves are still a sheet to the page's foot, not a small card over bare ground.
        QWidget* card = sheet->parentWidget();
        QVERIFY(card->property("card").toBool());
        // The distance from the card's lower edge to the window's. In a window 720 high, a card
        // that ends at 704 leaves 16 and passes; one sized to its three rows would leave far more
        // than 24.
        const int foot = w.window->height() - card->mapTo(w.window.get(), QPoint(0, card->height())).y();
        QVERIFY2(foot >= 8 && foot <= 24, qPrintable(QString("the card ends %1 px above the foot").arg(foot)));
        QVERIFY(testsupport::saveScreenshotIfAsked(w.window->grab().toImage(), "history_chess_score_sheet_en_light.png"));
        w.router()->pop();
        QTRY_VERIFY(w.window->findChild<GameHistoryScreen*>()->isVisible());
        // The list and its card are looked up afresh after coming back, so that the click below
        // does not go to a widget from before the analysis was opened.
        list = w.window->findChild<GameHistoryScreen*>()->findChild<UserGameHistoryPage*>();
        xiangqi = list->cards()[1];

        // The player with white and no stored profile: "Me" is red; a tap on the card body opens it.
        QTest::mouseClick(xiangqi, Qt::LeftButton, {}, QPoint(xiangqi->width() / 2, xiangqi->height() - 4));
        QTRY_COMPARE(w.router()->currentLocation(), QString("/analytic/xiangqi"));
        const AnalyticArgs args = analyticArgs(*w.router()->currentState());
        // The player has white here, so the board is not turned and the player is on the red side.
        QVERIFY(!args.flipped);
        QCOMPARE(args.redPlayerName, std::optional<QString>("Me"));
        QCOMPARE(args.blackPlayerName, std::optional<QString>("Ann"));
    }

    // The score sheet's shaded rows stand out from its card in both themes: more than the ΔE 3 within which two
    // colours look alike.
    void scoreSheetRowsShowTheirShade() {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            HistoryUi::Options o;
            o.language = "en";
            o.brightness = b;
            HistoryUi w(o);
            QLabel* sheet = nullptr;
            openThreeMoveScoreSheet(w, sheet);
            if (QTest::currentTestFailed()) return;
            // Down the rows' empty left edge: the step from a plain row to a shaded one (the card's own
            // gradient changes by far less over two pixels).
            const QImage shot = sheet->window()->grab(QRect(sheet->mapTo(sheet->window(), QPoint(0, 0)), sheet->size())).toImage();
            // The largest step found down the column decides. Comparing rows two pixels apart
            // still catches the full change when the edge between them is softened over one pixel.
            double most = 0;
            for (int y = 2; y < shot.height(); ++y)
                most = std::max(most, testsupport::colourDifference(shot.pixelColor(3, y), shot.pixelColor(3, y - 2)));
            QVERIFY2(most > 3, qPrintable(QString("%1: the shaded row %2 from the card")
                                               .arg(b == Brightness::dark ? "dark" : "light").arg(most, 0, 'f', 1)));
        }
    }

    void analysisFailures() {
        HistoryUi w;
        w.history().addGame(w.userId, historyGame("s1", 2, QDateTime::currentDateTimeUtc(), "win", "white", 5, opponent("o", "Ann"), someMoves(4)));
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));

        // A stalled request ends after the (scaled) 30 s with the time-out text.
        w.server->script("/api/users/moves", Fault::stalled());
        list->cards().first()->openAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(!w.noticeTexts().isEmpty(), 5000);
        QVERIFY2(w.noticeTexts().last().startsWith("Unexpected error: ") && w.noticeTexts().last().contains("Operation timed out"),
                 qPrintable(w.noticeTexts().last()));
        QCOMPARE(w.router()->currentLocation(), QString("/history"));

        // A 500: "Error: " and the client's message.
        w.server->script("/api/users/moves", Fault::withStatus(500, Json{{"message", "boom"}}));
        list->cards().first()->openAnalysis();
        // Notices add up over the test, so the second failure is known by the count reaching 2.
        // Waiting for a list that is not empty would be met at once by the first notice.
        QTRY_COMPARE(w.noticeTexts().size(), 2);
        QVERIFY2(w.noticeTexts().last().startsWith("Error: ") && w.noticeTexts().last().contains("500"),
                 qPrintable(w.noticeTexts().last()));

        // The card gone before the reply: nothing pushed, nothing shown.
        w.server->script("/api/users/moves", Fault::delayed(300));
        list->cards().first()->openAnalysis();
        // Makes sure the third request has reached the server before the page is left. Otherwise
        // the test could leave before anything was under way and would not cover a late reply.
        QTRY_COMPARE(w.server->requestsTo("/api/users/moves").size(), 3);
        w.router()->go("/");
        QTRY_VERIFY(!w.window->findChild<GameHistoryScreen*>());
        // Longer than the 300 ms delay, so the reply has come in by now. The route and the number
        // of notices must be the same as before it.
        QTest::qWait(500);
        QCOMPARE(w.router()->currentLocation(), QString("/"));
        QCOMPARE(w.noticeTexts().size(), 2);
    }

    void headerButtons() {
        HistoryUi w;
        UserGameHistoryPage* list = w.openHistory();
        QVERIFY(list && HistoryUi::settled(list));
        auto* screen = w.window->findChild<GameHistoryScreen*>();
        QCOMPARE(screen->titleLabel()->text(), QString("Lịch sử ván đấu"));
        QCOMPARE(screen->brightnessButton()->text(), iconGlyph(0xE37A));
        // The switch works both ways through the controller: the click changes its brightness at
        // once, while the button's icon follows when the screen is redrawn, hence the wait.
        QTest::mouseClick(screen->brightnessButton(), Qt::LeftButton);
        QCOMPARE(w.c->read(themeControllerProvider)->brightness(), Brightness::dark);
        QTRY_COMPARE(screen->brightnessButton()->text(), iconGlyph(0xE1B0));
        QCOMPARE(w.server->requestsTo("/api/users/history").size(), 1);  // redrawn, not asked again
        QTest::mouseClick(screen->settingsButton(), Qt::LeftButton);
        QuickSettingsSheet* sheet = nullptr;
        // The single equals sign is meant: the condition stores the sheet and is true once one has
        // been found.
        QTRY_VERIFY(sheet = w.window->findChild<QuickSettingsSheet*>());
        QCOMPARE(sheet->parentWidget()->objectName(), QString("historySettingsSheet"));
        w.shot("history_settings_sheet_vi_dark_1280x720.png");
        sheet->closeSheet();
        // The closed sheet has to be gone before the back button is clicked, since a layer still
        // on top could take the click.
        QTRY_VERIFY(!w.window->findChild<QuickSettingsSheet*>());
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QTRY_COMPARE(w.router()->currentLocation(), QString("/"));
    }

    void screenshots() {
        // These pictures check little by themselves, so an ordinary run leaves them out. The skip
        // ends the function here.
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        struct S {
            const char* lang;
            Brightness b;
            QSize size;
        };
        for (const S& s : {S{"vi", Brightness::light, {1280, 720}}, S{"en", Brightness::dark, {1280, 720}},
                           S{"en", Brightness::light, {900, 1600}}, S{"vi", Brightness::dark, {900, 1600}}}) {
            // The check switches the variants itself: the first world is enough.
            if (testsupport::layoutCheckSkips({QString(s.lang), s.b == Brightness::dark ? "dark" : "light",
                                               QString("%1x%2").arg(s.size.width()).arg(s.size.height())}))
                continue;
            HistoryUi::Options o;
            o.language = s.lang;
            o.brightness = s.b;
            o.size = s.size;
            HistoryUi w(o);
            w.history().seedDemoGames(w.userId, QDateTime(QDate(2024, 5, 20), QTime(9, 0), Qt::UTC));
            UserGameHistoryPage* list = w.openHistory();
            QVERIFY(list && HistoryUi::settled(list));
            const QString tag = QString("%1_%2_%3x%4").arg(s.lang, s.b == Brightness::dark ? "dark" : "light")
                                    .arg(s.size.width()).arg(s.size.height());
            w.shot("history_list_" + tag + ".png");
            // The embedded list is pictured for the portrait size alone. The host is declared
            // after w and is a child of nothing, so it and the list in it are destroyed before w.
            if (s.size.width() == 900) {
                // The profile's own background lies below the embedded list.
                QWidget host;
                host.setObjectName("profileHost");
                // The rule is tied to the object name. A plain background rule would pass down to
                // the child widgets as well and paint over the list's own colours.
                host.setStyleSheet("#profileHost { background: #D9C3A0; }");
                host.setAttribute(Qt::WA_StyledBackground);
                auto* box = new QVBoxLayout(&host);
                auto* embedded = new UserGameHistoryPage(*w.c, {false, false, 2}, &host);
                box->addWidget(embedded);
                host.resize(900, 1600);
                host.show();
                QVERIFY(HistoryUi::settled(embedded));
                QTest::qWait(200);
                testsupport::saveScreenshotIfAsked(host.grab().toImage(), "history_parchment_" + tag + ".png");
            }
        }
        // A chess game of the list opens its score sheet.
        for (const S& s : {S{"vi", Brightness::light, {1280, 720}}, S{"en", Brightness::dark, {1280, 720}},
                           S{"vi", Brightness::dark, {900, 1600}}}) {
            HistoryUi::Options o;
            o.language = s.lang;
            o.brightness = s.b;
            o.size = s.size;
            HistoryUi w(o);
            QLabel* sheet = nullptr;
            openThreeMoveScoreSheet(w, sheet);
            // The helper can fail and leave no usable sheet. Stopping here keeps the test from
            // saving a picture under a name that promises one.
            if (QTest::currentTestFailed()) return;
            w.shot(QString("history_chess_score_sheet_%1_%2_%3x%4.png")
                       .arg(s.lang, s.b == Brightness::dark ? "dark" : "light")
                       .arg(s.size.width())
                       .arg(s.size.height()));
        }
    }
};

// Creates the QApplication and runs the private slots in the order they are declared,
// initTestCase() first. The class is declared in a .cpp file, so its generated meta-object code
// has to be included below, or the test does not link.
QTEST_MAIN(TestGameHistoryPage)
#include "test_game_history_page.moc"
