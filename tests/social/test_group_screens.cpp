// The group screens over the development server: the hub, the groups tab,
// create and find dialogs, the chat screen with its menu, members and
// requests; screenshots when asked.
#include "shared/player/player_dialogs.h"
#include "group_fixture.h"
#include "account/current_user.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "screen_check.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "social/community/community_screen.h"
#include "social/friends/friends_ui.h"
#include "online/live/live_games_tab.h"
#include "social/groups/group_chat_screen.h"
#include "social/groups/group_chat_state.h"
#include "social/groups/group_dialogs.h"
#include "social/groups/group_members_sheet.h"
#include "social/groups/group_ui_support.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme_icons.h"
#include "social/groups/groups_tab.h"
#include "social/groups/shared_game_card.h"

#include <QApplication>
#include <QClipboard>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

using namespace grouptest;

namespace {

// Runs the group screens as real widgets against the development server. ScreenWorld holds what a
// test needs: the seeded server, a signed-in user with a live socket, a provider container wired
// to both, and a window. A test builds a world, opens a screen in its window, and drives it by
// clicks, keys or the screen's own methods. Replies come back through the event loop, so the tests
// wait with QTRY checks before they look at widgets, notices and the server's records. The world
// also registers its container as the default one, so only one world may exist at a time.
struct ScreenWorld {
    GroupWorld w;
    User* me = nullptr;
    // Lends out the socket that the User owns; see the empty deleter in the constructor.
    std::shared_ptr<WsRepo> ws;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    QStringList opened;  // player cards asked for
    QString pickedFile;
    // While true, asking for a connection returns without making one, which plays a server that
    // cannot be reached.
    bool refuseConnect = false;

    // Tab 1 is the community page, on which the hub loads its groups; another tab gives a hub that
    // is out of sight. The order inside matters: server, user and socket first, then the container
    // that refers to them, then the window that reads the container.
    explicit ScreenWorld(int homeTab = 1, QSize size = QSize(1280, 720)) {
        // Seeded before the user is made. The tests count on that user being in three seeded
        // groups: country_VN, grp_club as admin and grp_approval as a plain member.
        w.groups().seedCommunity();
        me = &w.user("Tú");
        QVERIFY2(me->connect(), "no socket");
        // The deleter does nothing, because the User keeps ownership. With a normal deleter the
        // socket would be destroyed twice.
        ws = std::shared_ptr<WsRepo>(me->ws.get(), [](WsRepo*) {});
        GroupChatWiring wiring;
        WsRepo* raw = me->ws.get();
        User* u = me;
        wiring.ws = [raw] { return raw; };
        // done is called in both cases and gets no word of the outcome, so the caller has to look
        // at the socket to learn whether it is connected.
        wiring.ensureConnected = [this, raw, u](std::function<void()> done) {
            if (refuseConnect) return done();
            raw->connect(u->tokens.token, [done](std::optional<QString>) { done(); });
        };
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            groupRepositoryProvider.overrideWithValue(me->repo), wsRepositoryProvider.overrideWithValue(ws),
            apiClientProvider.overrideWithValue(me->api),
            groupChatWiringProvider.overrideWithValue(std::make_shared<GroupChatWiring>(wiring)),
            popupTimingProvider.overrideWithValue(PopupTiming{0, 1}),
            playerProfileDialogProvider.overrideWithValue(std::make_shared<PlayerProfileDialogLauncher>(
                PlayerProfileDialogLauncher{[this](QWidget*, const QString& id) { opened << id; }}))});
        // The tests compare labels and notices with the Vietnamese table, so it is set before any
        // widget is made.
        c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        c->set(homeTabIndexProvider, homeTab);
        c->set(groupPicturePickerProvider, GroupPicturePicker([this](QWidget*) { return pickedFile; }));
        CurrentUser user;
        // The id must be the one the server gave this user, since the screens tell the viewer's
        // own entries from others by comparing ids.
        user.id = me->id;
        user.username = "Tú";
        c->notifier(currentUserProvider).setUser(user);
        // Helpers that take neither a widget nor a container, such as groupMenuItems, find their
        // texts through this default.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(size);
        // The scale is worked out from the same size as the window, so layouts match what a window
        // of that size would show.
        c->set(screenScaleProvider, ScreenScale::forWindow(size));
        new QVBoxLayout(window.get());
        // Without margins the hub gets the window's full width, which the narrow-window test
        // relies on.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->show();
    }
    // The widgets refer to the container, so the window goes first. The default pointer is cleared
    // as well, or it would lead to a destroyed container until the next world sets it.
    ~ScreenWorld() {
        window.reset();
        c.reset();
        setDefaultContainer(nullptr);
    }
    // The message of each notice held, with the newest last. Earlier notices can still be in the
    // list, so tests look for a text with contains or take the last one.
    QStringList snacks() const {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    // How long the newest notice stays, in milliseconds, or -1 when there is none.
    int lastLife() const {
        const auto& all = c->read(noticeListProvider)->notices();
        return all.isEmpty() ? -1 : all.back().lifeMs;
    }
    // Builds the community screen inside the window. The window owns it, so a test must not delete
    // it.
    CommunityScreen* hub() {
        // The home's header stands in as an empty band: its look is the home's, not the hub's.
        auto* header = new QWidget;
        header->setObjectName("hubHeaderStandIn");
        header->setFixedHeight(56);
        auto* screen = new CommunityScreen(*c, header, window.get());
        window->layout()->addWidget(screen);
        return screen;
    }
    // The Friends and Live tabs as the app fills them, so the pictures show what a player meets.
    void installCommunityTabs() {
        installFriends(*c, [host = window.get()] { return host; });
        // Takes the current set, changes only liveTab and stores it again, so that entries already
        // in it are kept.
        CommunityPlugins plugins = c->read(communityPluginsProvider);
        plugins.liveTab = [](ProviderContainer& container, QWidget* parent) -> QWidget* { return new LiveGamesTab(container, parent); };
        c->set(communityPluginsProvider, plugins);
    }
    // Asks the server through the repository, so the summary has the counts and flags of this
    // moment. Only groups the user belongs to can be found.
    GroupSummary group(const QString& id) {
        auto list = await<QList<GroupSummary>>([&](auto done) { me->repo->getGroups(done); });
        for (const auto& g : *list.value)
            if (g.id == id) return g;
        // qFatal ends the whole run, so no return value is needed for an id that is not there.
        qFatal("no such group");
    }
    // Opens the chat and waits up to five seconds for its first page. On a timeout it only warns
    // and still returns the screen, so the failure shows up in the test's next check.
    GroupChatScreen* chat(const QString& id) {
        auto* s = GroupChatScreen::open(*c, window.get(), group(id));
        if (!QTest::qWaitFor([&] { return !s->chat().state().isLoading; }, 5000)) qWarning("the chat did not load");
        return s;
    }
    // Counts requests by path alone. Listing groups and creating one share "/api/groups", so both
    // add to the same number.
    int requests(const QString& path) const { return int(w.server.requestsTo(path).size()); }
};

// Pending events are handled first, so that layout changes and repaints are done before the
// picture is taken.
QImage frame(QWidget* window) {
    QApplication::processEvents();
    return window->grab().toImage();
}

}  // namespace

class GroupScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the tests, so widgets are styled even in tests that set no
    // theme themselves.
    void initTestCase() { AppTheme::apply(*qApp, AppColors()); }
    void rowTexts();
    void chatRules();
    void hubLoadsOnTheCommunityPageOnly();
    void hubTabsFitNarrowWindows();
    void groupsTabSectionsAndOpening();
    void createGroup();
    void findAndJoin();
    void foundGroupsShowTheirWordsAsWritten();
    void chatHeaderSendAndFailures();
    void enterSendsShiftEnterBreaksTheLine();
    void mentionAndSenderTaps();
    void menuAndAdministration();
    void groupPicture();
    void membersSheet();
    void joinRequests();
    void looksReadInEveryStyleAndTheme();
    void groupListEndsAboveTheHubButtons();
    void screenshots();
};

// Checks the texts of a group's row at the values where they change, without server or window.
void GroupScreensTest::rowTexts() {
    GroupSummary g;
    g.memberCount = 12;
    QCOMPARE(groupMemberLine(g), "12");
    g.maxMembers = 50;
    QCOMPARE(groupMemberLine(g), "12/50");
    // Zero gives an empty badge, 99 is the last number shown as it is, and anything from 100 on
    // becomes "99+".
    QCOMPARE(groupBadgeText(0), "");
    QCOMPARE(groupBadgeText(99), "99");
    QCOMPARE(groupBadgeText(100), "99+");
    auto last = std::make_shared<GroupLastMessage>();
    last->fromUsername = "An";
    last->text = QString(56, 'x');  // "An: " + 56 = 60
    // The group shares this object, so changing last->text below also changes the preview of g.
    g.lastMessage = last;
    QCOMPARE(groupPreview(g), "An: " + QString(56, 'x'));
    // Now 4 + 57 = 61 characters: the limit of 60 covers the name as well as the text, so one x
    // gives way to the dots.
    last->text = QString(57, 'x');
    QCOMPARE(groupPreview(g), "An: " + QString(56, 'x') + "...");
    // One fixed now is passed to each call, so the edges at 59 and 60 seconds cannot shift while
    // the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        // Negative for a time still ahead of now, as when two clocks differ; such a time reads
        // "Just now" as well.
        qint64 secondsAgo;
        QString label;
    };
    // No text table here: the English texts.
    for (const Case& k : {Case{59, "Just now"}, Case{60, "1m"}, Case{59 * 60, "59m"}, Case{3600, "1h"},
                          Case{24 * 3600 - 60, "23h"}, Case{-30, "Just now"}})
        QCOMPARE(groupActivityLabel(now.addSecs(-k.secondsAgo), now), k.label);
    // A full 24 hours is where the age ends and the date begins, written as day/month without
    // leading zeros.
    const QDateTime day = now.addSecs(-24 * 3600);
    QCOMPARE(groupActivityLabel(day, now), QString("%1/%2").arg(day.date().day()).arg(day.date().month()));
}

// Checks the chat's pure rules: id line, mentions, avatar runs and menu. The first part runs
// without a container and gets English texts; the menu part sets one up for Vietnamese.
void GroupScreensTest::chatRules() {
    GroupSummary g;
    g.id = "1234567890abcdef";
    g.memberCount = 12;
    // Only the first eight characters of the id are shown, followed by dots.
    QCOMPARE(groupIdLine(g), QString::fromUtf8("ID: 12345678... • 12 members"));
    const auto spans = mentionSpans("Chào @[An](user:u7) và @[Bình](user:u8)!");
    // The parts are "Chào ", An, " và ", Bình and "!": plain text keeps its place between the
    // mentions, so putting the spans together gives the sentence.
    QCOMPARE(spans.size(), 5);
    QCOMPARE(spans[1], (MentionSpan{"An", "u7"}));
    QCOMPARE(spans[3], (MentionSpan{QString::fromUtf8("Bình"), "u8"}));
    QCOMPARE(spans[4].text, "!");
    QCOMPARE(mentionSpans("@[x](user:)").size(), 1);  // no id: plain text
    // Three messages of one sender: one avatar.
    QList<GroupMessage> ms;
    // "me" stands for the viewer, placed between two other senders so that both edges of the
    // viewer's run are covered.
    for (const char* from : {"a", "a", "a", "me", "b", "b"}) {
        GroupMessage m;
        m.fromUserId = from;
        ms << m;
    }
    QList<bool> starts;
    for (int i = 0; i < ms.size(); ++i) starts << startsSenderRun(ms, i, "me");
    // True marks the row that carries the avatar: the first of each run. The viewer's own message
    // never gets one, but it does end the run before it.
    QCOMPARE(starts, (QList<bool>{true, false, false, false, true, false}));
    // The menu in the Vietnamese table.
    ProviderContainer texts;
    texts.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
    setDefaultContainer(&texts);
    // Declared after texts, so it runs before texts is destroyed, also when a check returns early.
    // The default never points to a dead container.
    const auto restore = qScopeGuard([] { setDefaultContainer(nullptr); });
    GroupSummary country;
    country.type = GroupChatType::country;
    // A country group can be neither administered nor left from this menu: copying its id is the
    // only entry.
    QCOMPARE(groupMenuItems(country, false).size(), 1);
    QCOMPARE(groupMenuItems(country, false).first().label, QString::fromUtf8("Sao chép ID nhóm"));
    GroupSummary own;
    // Entry 4 is the approval switch. It is named after what a tap will do, so it reads "turn on"
    // while approval is off.
    QCOMPARE(groupMenuItems(own, false)[4].label, QString::fromUtf8("Bật phê duyệt"));
    QCOMPARE(groupMenuItems(own, true)[4].label, QString::fromUtf8("Tắt phê duyệt"));
    QCOMPARE(bubbleTime(QDateTime(QDate(2024, 1, 2), QTime(9, 5))), "09:05");
}

// A hub that is not in view must cost no requests. The test starts on another page, then moves
// between pages and counts the loads.
void GroupScreensTest::hubLoadsOnTheCommunityPageOnly() {
    ScreenWorld s(2);
    CommunityScreen* hub = s.hub();
    // Leaves time for an unwanted request to arrive; a check made at once would pass even if one
    // were on its way.
    QTest::qWait(100);
    QCOMPARE(s.requests("/api/groups"), 0);
    QCOMPARE(hub->refreshCount(), 0);
    s.c->set(homeTabIndexProvider, 1);
    // The refresh starts while the tab index is being set, so it can be checked at once, whereas
    // the request needs the event loop.
    QCOMPARE(hub->refreshCount(), 1);
    QTRY_COMPARE(s.requests("/api/groups"), 1);
    // Requested tabs are applied once, then cleared.
    s.c->set(communityRequestedTabProvider, std::optional<int>(1));
    QTRY_COMPARE(hub->currentTab(), 1);
    // Cleared after use, or the same request would pull the player back to this tab later on.
    QVERIFY(!s.c->read(communityRequestedTabProvider));
    QCOMPARE(s.c->read(communityTabProvider), 1);
    QVERIFY(hub->findGroupsButton()->isVisible());
    QVERIFY(hub->findGroupsButton()->text().endsWith(QString::fromUtf8("Tìm nhóm")));
    QVERIFY(hub->createGroupButton()->text().endsWith(QString::fromUtf8("Tạo nhóm")));
    hub->setTab(2);
    QVERIFY(!hub->findGroupsButton()->isVisible());
    // Coming back to the page reloads.
    s.c->set(homeTabIndexProvider, 2);
    s.c->set(homeTabIndexProvider, 1);
    QTRY_COMPARE(s.requests("/api/groups"), 2);
}

// Tries both languages, because the labels differ in length, at one roomy width and three narrow
// ones.
void GroupScreensTest::hubTabsFitNarrowWindows() {
    // Below the width of three whole labels the tabs shrink and elide; none
    // is cut at the window's edge.
    for (const QString language : {"vi", "en"}) {
        for (const int width : {1280, 400, 360, 300}) {
            ScreenWorld s(1, QSize(width, 700));
            s.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
            CommunityScreen* hub = s.hub();
            hub->setTab(1);
            QApplication::processEvents();
            const QString tag = language + QString::number(width);
            // A child with too large a minimum width would have made the window grow, and then the
            // checks below would no longer test the narrow case.
            QCOMPARE(s.window->width(), width);
            for (QPushButton* b : hub->tabButtons()) {
                // Button positions are relative to their parents, so each is mapped to the window
                // before it is compared with the window's edges.
                const QRect inWindow(b->mapTo(s.window.get(), QPoint(0, 0)), b->size());
                QVERIFY2(s.window->rect().contains(inWindow), qPrintable(tag));
                // The button keeps its whole label in this property, because text() may hold a
                // shortened one.
                const QString full = b->property("fullText").toString();
                QVERIFY2(!full.isEmpty(), qPrintable(tag));
                if (width == 1280) QCOMPARE(b->text(), full);
                else QVERIFY2(b->text() == full || b->text().endsWith(QChar(0x2026)), qPrintable(tag + b->text()));
                const QFontMetrics fm(b->font());
                // An elided label must really fit the button, not just end in an ellipsis.
                QVERIFY2(fm.horizontalAdvance(b->text()) <= b->width(), qPrintable(tag));
            }
            if (width == 360 && !qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR")) {
                ThemeController& theme = *s.c->read(themeControllerProvider);
                for (const bool dark : {false, true}) {
                    theme.setBrightness(dark ? Brightness::dark : Brightness::light);
                    AppTheme::apply(*qApp, theme.colors());
                    QTest::qWait(60);
                    QVERIFY(testsupport::saveScreenshotIfAsked(frame(s.window.get()), "community_tabs_narrow_" + language +
                                                                                          (dark ? "_dark.png" : "_light.png")));
                }
                // The style belongs to the application and outlives this world, so light is put
                // back for the widgets that follow.
                theme.setBrightness(Brightness::light);
                AppTheme::apply(*qApp, theme.colors());
            }
        }
    }
}

// Takes the groups tab through its states in turn: loaded, updated live, reloaded, opened, failed
// and retried. Each part builds on the list left by the one before.
void GroupScreensTest::groupsTabSectionsAndOpening() {
    ScreenWorld s;
    CommunityScreen* hub = s.hub();
    hub->setTab(1);
    GroupsTab* tab = hub->groupsTab();
    QTRY_COMPARE(tab->viewState(), "list");
    QTRY_COMPARE(tab->rows().size(), 3);
    const auto counts = tab->findChildren<QLabel*>("groupSectionCount");
    // Two sections, country groups above private ones. The first count is one country group, which
    // leaves two of the three rows to the second.
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts[0]->text(), QString::fromUtf8("1 nhóm"));
    // The tab wears the private groups' people glyph, not the brilliant move's sparkle.
    const QString tabGlyph = hub->tabButtons()[1]->property("glyph").toString();
    QCOMPARE(tabGlyph, tab->findChildren<QLabel*>("groupSectionIcon").last()->text());
    QVERIFY(tabGlyph != kitIconGlyph(MaterialIcon::autoAwesome));
    // A live online update changes the count in place.
    const int before = s.requests("/api/groups");
    User& other = s.w.user("Khác");
    // The new member is added in the server's store, so the only news the tab gets is the online
    // change when that user connects.
    s.w.groups().addMember("grp_club", other.id);
    QVERIFY(other.connect());
    // The viewer and the new user make two. Index 1 is grp_club, after the country group.
    QTRY_VERIFY(s.c->read(groupsListProvider).groups->at(1).onlineCount == 2);
    // No further list request was made, so the number came over the socket.
    QCOMPARE(s.requests("/api/groups"), before);
    // The list reload on "group:list:update" keeps the rows shown.
    auto created = await<GroupSummary>([&](auto done) { s.me->repo->createGroup("Thêm", std::nullopt, done); });
    QVERIFY(created.ok());
    QCOMPARE(tab->viewState(), "list");
    QTRY_COMPARE(tab->rows().size(), 4);
    // A tap opens the chat in a sheet.
    GroupChatScreen* opened = nullptr;
    connect(tab, &GroupsTab::groupOpened, this, [&](GroupChatScreen* c) { opened = c; });
    QTest::mouseClick(tab->rows().first(), Qt::LeftButton, {}, QPoint(30, 20));
    QTRY_VERIFY(opened);
    QCOMPARE(opened->group().id, "country_VN");
    // The chat loads its newest page by itself, and a page holds 50 messages.
    QTRY_COMPARE(opened->chat().state().messages.size(), 50);
    // Failure view and retry.
    s.w.server.script("/api/groups", Fault::withStatus(500, Json{{"error", "db down"}}));
    s.c->notifier(groupsListProvider).refresh();
    QTRY_COMPARE(tab->viewState(), "error");
    auto* message = tab->findChild<QLabel*>("groupsTabMessage");
    // The retry turns a ring while it waits, not an hourglass glyph.
    s.w.server.script("/api/groups", Fault::delayed(300));
    tab->findChild<QPushButton*>("groupsTabRetry")->click();
    // The planted delay of 300 ms keeps the reply back long enough for this state to be seen.
    QTRY_COMPARE(tab->viewState(), "spinner");
    auto* ring = message->findChild<ProgressRing*>();
    QVERIFY(ring && ring->isVisible());
    QVERIFY(message->text().isEmpty());
    QTRY_COMPARE(tab->viewState(), "list");
    QVERIFY(!ring->isVisible());
}

// Goes from names the dialog refuses by itself, over a refusal by the server, to success. One
// dialog serves the whole way, which shows that an error does not block the next try.
void GroupScreensTest::createGroup() {
    ScreenWorld s;
    auto* dialog = CreateGroupDialog::open(*s.c, s.window.get());
    dialog->setName("   ");
    dialog->submit();
    QCOMPARE(dialog->error().value_or(""), QString::fromUtf8("Tên nhóm không được để trống"));
    // The message follows what is typed: a full 100-character name is not empty,
    // blanks again are.
    auto* field = s.window->findChild<QLineEdit*>("groupNameField");
    QTest::keyClicks(field, QString(100, QLatin1Char('c')));
    QCOMPARE(dialog->name().size(), 100);
    // Typing alone clears the error, without another submit.
    QCOMPARE(dialog->error(), std::nullopt);
    QVERIFY(!s.window->findChild<QLabel*>("createError")->isVisible());
    dialog->setName("  ");
    dialog->submit();
    QCOMPARE(dialog->error().value_or(""), QString::fromUtf8("Tên nhóm không được để trống"));
    QString emoji;
    for (int i = 0; i < 101; ++i) emoji += QString::fromUtf8("🐉");
    dialog->setName(emoji);
    // The counter goes by visible characters. A dragon takes two UTF-16 units, so a full field
    // holds 200 units, and submit still reports the name as too long.
    QCOMPARE(dialog->nameCounterText(), "100/100");  // the field stops at 100 characters
    dialog->submit();
    QCOMPARE(dialog->error().value_or(""), QString::fromUtf8("Tên nhóm tối đa 100 ký tự"));
    // None of the three submits so far reached the server.
    QCOMPARE(s.requests("/api/groups"), 0);
    // A server refusal stays in the dialog.
    s.w.server.script("/api/groups", Fault::withStatus(400, Json{{"success", false}, {"error", 7}}));
    dialog->setName(QString::fromUtf8("  Cờ  "));
    dialog->submit();
    // Loading begins inside submit, so it is visible before any reply. The error given in the
    // reply is a number, and the dialog must still find words to show for it.
    QVERIFY(dialog->isLoading());
    QTRY_VERIFY(!dialog->isLoading());
    QVERIFY(dialog->error().has_value());
    QVERIFY(!dialog->error()->isEmpty());
    // The dialog deletes itself after a success; this pointer then turns null, where a plain one
    // would dangle.
    QPointer<CreateGroupDialog> alive(dialog);
    // The planted refusal is used up, so the same name now reaches the real handler. The notice
    // shows it without the blanks typed around it.
    dialog->submit();
    QTRY_VERIFY(s.snacks().contains(QString::fromUtf8("Đã tạo nhóm \"Cờ\" thành công!")));
    QTRY_VERIFY(!alive);
    // The provider's list must already hold the new group, so the player sees it without
    // reloading.
    const auto groups = s.c->read(groupsListProvider).groups;
    QVERIFY(std::any_of(groups->begin(), groups->end(), [](const GroupSummary& g) { return g.name == QString::fromUtf8("Cờ"); }));
}

void GroupScreensTest::foundGroupsShowTheirWordsAsWritten() {
    // A group's description is its members' words: markup in it is shown, not obeyed; the member
    // count's sign is the icon font's, not an emoji.
    ScreenWorld s;
    devserver::GroupModule::Group g;
    g.name = QString::fromUtf8("Nhóm Thẻ");
    // Holds both tags and an ampersand, the characters that rich text would treat as its own.
    g.description = QStringLiteral("<b>bold</b> & <i>co</i>");
    s.w.groups().addGroup(g);
    auto* dialog = FindGroupsDialog::open(*s.c, s.window.get());
    dialog->setQuery(QString::fromUtf8("Thẻ"));
    dialog->search();
    QTRY_COMPARE(dialog->areaState(), "list");
    auto* info = dialog->findChild<QLabel*>("findRowInfo");
    QVERIFY(info);
    // Reads the label's rich text the way the label does. Tags that were not escaped would turn
    // into formatting and be gone from the plain text.
    QTextDocument shown;
    shown.setHtml(info->text());
    QVERIFY2(shown.toPlainText().contains(QStringLiteral("<b>bold</b> & <i>co</i>")), qPrintable(shown.toPlainText()));
    QVERIFY(!info->text().contains(QString::fromUtf8("👥")));
}

// Follows the find dialog through its area states: hint, list, empty and error. It also covers the
// two outcomes of joining, a request that waits for approval and a direct entry.
void GroupScreensTest::findAndJoin() {
    ScreenWorld s;
    User& owner = s.w.user("Chủ", false);
    const QString closed = s.w.privateGroup(QString::fromUtf8("Nhóm Kín"), {&owner}, true);
    auto* dialog = FindGroupsDialog::open(*s.c, s.window.get());
    QCOMPARE(dialog->areaState(), "hint");
    dialog->setQuery("   ");
    // A query of blanks does nothing: the hint stays and no request is sent.
    dialog->search();
    QCOMPARE(dialog->areaState(), "hint");
    QCOMPARE(s.requests("/api/groups/search"), 0);
    // Only the newest search's reply counts.
    s.w.server.script("/api/groups/search", Fault::delayed(300));
    dialog->setQuery("zzz");
    dialog->search();
    // Sent while the first search still waits for its delayed reply, so the answers arrive in
    // reverse order.
    dialog->setQuery(QString::fromUtf8("Kín"));
    dialog->search();
    QTRY_COMPARE(dialog->areaState(), "list");
    // Longer than the 300 ms delay: the late reply for "zzz" has come in by now, and it must not
    // replace the newer result.
    QTest::qWait(400);
    QCOMPARE(dialog->results().size(), 1);
    QCOMPARE(dialog->buttonLabel(closed), QString::fromUtf8("Xin vào nhóm"));
    dialog->join(closed);
    QTRY_COMPARE(dialog->buttonLabel(closed), QString::fromUtf8("Đang chờ duyệt"));
    QVERIFY(s.snacks().last().startsWith(QString::fromUtf8("Đã gửi yêu cầu tham gia nhóm \"Nhóm Kín\"")));
    QCOMPARE(s.lastLife(), 3000);
    // Searching again builds the rows anew. The button must still show the pending request and not
    // offer to ask a second time.
    dialog->search();
    QTRY_VERIFY(!dialog->isSearching());
    QCOMPARE(dialog->buttonLabel(closed), QString::fromUtf8("Đang chờ duyệt"));
    // A direct join reloads the list and drops the row.
    dialog->setQuery(QString::fromUtf8("Rồng"));
    dialog->search();
    QTRY_VERIFY(!dialog->isSearching());
    QCOMPARE(dialog->results().size(), 1);
    QCOMPARE(dialog->buttonLabel("grp_emoji"), "Tham gia");
    // Counted before joining, so that a reload of the group list shows up as a higher number.
    const int lists = s.requests("/api/groups");
    dialog->join("grp_emoji");
    QTRY_VERIFY(dialog->results().isEmpty());
    QVERIFY(s.requests("/api/groups") > lists);
    QVERIFY(s.snacks().contains(QString::fromUtf8("Đã tham gia nhóm \"🐉 Rồng Lửa 🔥\"!")));
    // The joined group was the only result, so dropping its row leaves the empty state.
    QCOMPARE(dialog->areaState(), "empty");
    // A search failure shows its text.
    s.w.server.script("/api/groups/search", Fault::withStatus(200, Json{{"success", false}}));
    dialog->search();
    QTRY_COMPARE(dialog->areaState(), "error");
    // The refusal gives no reason, so the general text for an unknown error follows the prefix.
    QCOMPARE(*dialog->searchError(), QString::fromUtf8("Lỗi tìm kiếm: Lỗi không xác định"));
}

// Sends three messages that end differently: accepted, refused by the server, and never sent for
// lack of a connection. The field's text shows how each one is treated.
void GroupScreensTest::chatHeaderSendAndFailures() {
    ScreenWorld s;
    GroupChatScreen* chat = s.chat("grp_club");
    // The dots are added even though "grp_club" has exactly eight characters and nothing was cut
    // off.
    QCOMPARE(chat->idLineText(), QString::fromUtf8("ID: grp_club... • 13 thành viên"));
    chat->copyGroupId();
    QCOMPARE(QApplication::clipboard()->text(), "grp_club");
    QCOMPARE(s.lastLife(), 2000);
    chat->setInputText("  xin chào  ");
    chat->send();
    // The field is emptied after a send, and the message arrives without the blanks around it.
    QTRY_COMPARE(chat->inputText(), "");
    QTRY_COMPARE(chat->chat().state().messages.size(), 1);
    QCOMPARE(chat->chat().state().messages.first().text, QString::fromUtf8("xin chào"));
    // A refused word: the server's notice, for 5 s.
    chat->setInputText("buy spam now");
    chat->send();
    QTRY_VERIFY(s.snacks().contains(QString::fromUtf8("Tin nhắn chứa từ bị cấm")));
    QCOMPARE(s.lastLife(), 5000);
    // A dropped socket that cannot come back keeps the text.
    s.refuseConnect = true;
    // With refuseConnect set the chat cannot restore the socket, so the text has to stay in the
    // field for another try.
    s.me->ws->disconnect();
    chat->setInputText("giữ lại");
    chat->send();
    QTRY_VERIFY(s.snacks().contains(QString::fromUtf8("Không gửi được: chưa kết nối máy chủ")));
    QCOMPARE(chat->inputText(), QString::fromUtf8("giữ lại"));
    // Two sends reached the server. The refused one counts, since the server judges the words; the
    // third never left the chat.
    QCOMPARE(s.w.server.ws().receivedNamed("group:message:send").size(), 2);
}

// Sends real key events to the input, because the rule depends on the key, its modifiers and
// whether an input method is in the middle of a word.
void GroupScreensTest::enterSendsShiftEnterBreaksTheLine() {
    ScreenWorld s;
    GroupChatScreen* chat = s.chat("grp_club");
    auto* input = chat->findChild<QPlainTextEdit*>("groupChatInput");
    QVERIFY(input);
    struct Case {
        const char* name;
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // True while the input method holds unfinished text. Enter then accepts its suggestion and
        // must not send.
        bool composing;
        bool sends;
    };
    const Case cases[] = {
        {"Enter", "một", Qt::Key_Return, Qt::NoModifier, false, true},
        {"keypad Enter", "hai", Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {"Shift+Enter", "ba", Qt::Key_Return, Qt::ShiftModifier, false, false},
        {"spaces only", "   ", Qt::Key_Return, Qt::NoModifier, false, false},
        {"while composing", "bốn", Qt::Key_Return, Qt::NoModifier, true, false},
    };
    int sent = 0;
    for (const Case& k : cases) {
        chat->setInputText(k.text);
        // A line break goes in at the cursor, so the cursor has to stand behind the text for the
        // startsWith check below to hold.
        input->moveCursor(QTextCursor::End);
        if (k.composing) {
            // Text given as preedit is shown but not yet part of the document, the state an input
            // method leaves while a word is being composed.
            QInputMethodEvent preedit("n", {});
            QApplication::sendEvent(input, &preedit);
        }
        QTest::keyClick(input, k.key, k.modifiers);
        if (k.sends) ++sent;
        // A send that should not have happened needs time to reach the server before the count
        // means anything.
        settle(150);
        QVERIFY2(s.w.server.ws().receivedNamed("group:message:send").size() == sent, k.name);
        if (k.sends) QTRY_VERIFY2(chat->inputText().isEmpty(), k.name);
        else QVERIFY2(chat->inputText().startsWith(k.text), k.name);
        // Only Shift+Enter breaks the line (a key while composing is the input method's).
        if (!k.composing) QVERIFY2(chat->inputText().contains('\n') == (k.modifiers == Qt::ShiftModifier), k.name);
        if (k.composing) {
            // An empty commit ends the composition, so it cannot spill over into another case.
            QInputMethodEvent commit;
            QApplication::sendEvent(input, &commit);
        }
    }
    // Only "một" and "hai" were sent, so the chat ends with two messages.
    QTRY_COMPARE(chat->chat().state().messages.size(), 2);
    QCOMPARE(chat->chat().state().messages.last().text, QString::fromUtf8("hai"));
}

// Works on a bare message list without a chat screen, filled by hand with one row of each kind
// that can be tapped. The world is still needed for the default container and for the shared
// game's status request.
void GroupScreensTest::mentionAndSenderTaps() {
    ScreenWorld s;
    GroupMessageList list;
    list.resize(600, 500);
    list.show();
    QList<GroupMessage> ms;
    auto add = [&](const QString& from, GroupMessageType type, const QString& text) {
        GroupMessage m;
        // The id is the row's index, so the shared game in row 3 has the id "3".
        m.id = QString::number(ms.size());
        m.fromUserId = from;
        m.fromUsername = from;
        m.type = type;
        m.text = text;
        m.createdAt = QDateTime::currentDateTime();
        ms << m;
    };
    add("u1", GroupMessageType::text, "a");
    add("u1", GroupMessageType::text, "b");
    add("", GroupMessageType::system, "@[An](user:u7)");
    add("u2", GroupMessageType::game_invite, R"({"room_id":"r/1","game_id":"g1"})");
    list.setMessages(ms, false, "me");
    QStringList profiles;
    QList<GroupMessage> games;
    connect(&list, &GroupMessageList::profileRequested, this, [&](const QString& id) { profiles << id; });
    connect(&list, &GroupMessageList::sharedGameRequested, this, [&](const GroupMessage& m) { games << m; });
    // Row 0 opens u1's run and carries the avatar; row 1 continues the run and has none.
    QVERIFY(!list.avatarRect(0).isEmpty());
    QVERIFY(list.avatarRect(1).isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.avatarRect(0).center());
    // Row 2 is a system line made up of one mention, so its centre falls on the name and the tap
    // asks for u7.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.bubbleRect(2).center());
    QCOMPARE(profiles, (QStringList{"u1", "u7"}));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.bubbleRect(3).center());
    QCOMPARE(games.size(), 1);
    // The shared game is the chats' card inside the bubble: it asks for its room once, and a tap opens the game once.
    SharedGameCard* card = list.gameCard(3);
    QVERIFY(card && card->hasPayload() && !list.gameCard(0));
    QVERIFY(list.bubbleRect(3).contains(card->geometry()));
    // Rows too few to fill the list sit at its foot, above the field, as it grows taller too.
    for (int height : {500, 800}) {
        list.resize(600, height);
        // The space left below the last row. Measured at both heights, it shows that the rows move
        // down with the foot instead of staying at the top.
        const int foot = list.viewport()->height() - list.bubbleRect(3).bottom();
        QVERIFY2(foot <= 16, qPrintable(QStringLiteral("%1 px under the last row of a %2 px list").arg(foot).arg(height)));
        QVERIFY(list.bubbleRect(3).contains(card->geometry()));
    }
    QTRY_COMPARE(card->status(), SharedGameCard::Status::ended);
    int asked = 0;
    // The slash in the room id has to be encoded, or the path would get an extra segment. Only
    // requests with exactly this path are counted.
    for (const auto& r : s.w.server.requests()) asked += r.rawPath == "/api/game/r%2F1/status" ? 1 : 0;
    // The resizes moved the card without making it ask again.
    QCOMPARE(asked, 1);
    games.clear();
    // Aimed near the top edge, to hit the card itself and not its button.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    QCOMPARE(games.size(), 1);
    // The button raises the same request as the card, so one click adds one.
    card->button()->click();
    QCOMPARE(games.size(), 2);
    QCOMPARE(games.last().id, QString("3"));
    list.setMessages(ms, false, "me");
    // Setting the same messages again must reuse the card; a new one would ask the server for the
    // status once more.
    QCOMPARE(list.gameCard(3), card);
    // A card kept by the list follows a change of language.
    s.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
    QCOMPARE(card->button()->text(), QString("Watch Replay"));
}

// Plays the admin in one group and a plain member in another, so the same menu action succeeds in
// the first and is refused in the second.
void GroupScreensTest::menuAndAdministration() {
    ScreenWorld s;
    GroupChatScreen* chat = s.chat("grp_club");  // admin
    QVERIFY(!chat->requireApproval());
    chat->onMenuAction("toggle_approval");
    QTRY_VERIFY(chat->requireApproval());
    QVERIFY(s.snacks().contains(QString::fromUtf8("Đã bật phê duyệt tham gia nhóm")));
    QVERIFY(s.w.groups().group("grp_club")->requireApproval);
    QCOMPARE(groupMenuItems(chat->group(), chat->requireApproval())[4].label, QString::fromUtf8("Tắt phê duyệt"));
    // A member's refusal.
    GroupChatScreen* member = s.chat("grp_approval");
    QVERIFY(member->requireApproval());
    member->onMenuAction("toggle_approval");
    QTRY_VERIFY(s.snacks().contains(QString::fromUtf8("Chỉ quản trị viên mới có quyền này")));
    // The refusal must leave the switch as it was, or the menu would offer the wrong action next.
    QVERIFY(member->requireApproval());
    // Leaving closes the chat after the server agreed and the list reloaded.
    QPointer<GroupChatScreen> leaving(member);
    // Leaving waits for the player's answer, so the test has to find the confirm button and press
    // it.
    member->confirmLeave();
    QTRY_VERIFY(s.window->findChild<QPushButton*>("confirmOk"));
    // Takes the last match, the button of the newest confirm dialog.
    auto* ok = s.window->findChildren<QPushButton*>("confirmOk").last();
    ok->click();
    QTRY_VERIFY(!leaving);
    QVERIFY(!s.w.groups().group("grp_approval")->members.contains(s.me->id));
}

// Follows a chosen file until it is an upload: read, scaled down, laid on white and sent as JPEG.
// Then a file that is no picture, and one that is already small.
void GroupScreensTest::groupPicture() {
    ScreenWorld s;
    GroupChatScreen* chat = s.chat("grp_club");
    QTemporaryDir dir;
    // Twice as wide as high and larger than what is uploaded, so both the limit and the
    // proportions are tested: 2000 x 1000 times 0.4 gives 800 x 400.
    QImage png(2000, 1000, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    {
        QPainter p(&png);
        // Only the middle is painted, which leaves the corners transparent for the pixel check
        // further down.
        p.fillRect(500, 250, 1000, 500, Qt::red);
    }
    s.pickedFile = dir.filePath("pic.png");
    QVERIFY(png.save(s.pickedFile));
    chat->onMenuAction("change_avatar");
    QTRY_COMPARE(s.w.groups().avatarUploads().size(), 1);
    const QByteArray jpeg = s.w.groups().avatarUploads().first().second;
    // Naming the format makes the read fail if the upload were anything but a JPEG.
    QImage got = QImage::fromData(jpeg, "JPEG");
    QCOMPARE(got.size(), QSize(800, 400));
    // JPEG has no transparency. The limit of 240 instead of 255 allows for the small losses of its
    // compression.
    QVERIFY(qGray(got.pixel(5, 5)) > 240);  // transparency became white
    QTRY_VERIFY(s.snacks().contains(QString::fromUtf8("Cập nhật ảnh nhóm thành công!")));
    QVERIFY(chat->avatarUrl().has_value());
    // An undecodable file uploads nothing.
    QFile bad(dir.filePath("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not an image");
    bad.close();
    s.pickedFile = bad.fileName();
    chat->onMenuAction("change_avatar");
    // Checked without waiting: the file fails to decode before any request is made.
    QVERIFY(s.snacks().contains(QString::fromUtf8("Lỗi: Không đọc được ảnh")));
    QCOMPARE(s.w.groups().avatarUploads().size(), 1);
    // A small picture is not enlarged.
    QVERIFY(QImage::fromData(QByteArray::fromBase64(groupPictureDataUrl([] {
                                                      // Builds a PNG of 100 x 50 in memory. The mid(23)
                                                      // further down cuts off "data:image/jpeg;base64,",
                                                      // which is 23 characters long, so that only the
                                                      // base64 part is decoded.
                                                      QByteArray b;
                                                      QBuffer buf(&b);
                                                      buf.open(QIODevice::WriteOnly);
                                                      QImage(100, 50, QImage::Format_RGB32).save(&buf, "PNG");
                                                      return b;
                                                  }())->mid(23).toLatin1()))
                .size() == QSize(100, 50));
}

// Covers the sheet's delayed search, who may be removed, and a removal itself. The counts rest on
// the seeded club of 13 members.
void GroupScreensTest::membersSheet() {
    ScreenWorld s;
    const GroupSummary club = s.group("grp_club");
    auto* sheet = GroupMembersSheet::open(*s.c, s.window.get(), club, [&](const QString& id) { s.opened << id; });
    // Shortened so that the test need not wait long, but still well above the 40 ms pauses between
    // the texts below.
    sheet->setSearchDelayMs(150);
    QTRY_VERIFY(!sheet->isLoading());
    QCOMPARE(sheet->members().size(), 13);
    const QString path = "/api/groups/grp_club/members";
    const int before = s.requests(path);
    sheet->setSearchText("N");
    QTest::qWait(40);
    sheet->setSearchText("Ng");
    QTest::qWait(40);
    sheet->setSearchText("Ngu");
    // Each new text starts the delay again, so three texts within 80 ms lead to one request, and
    // it carries the last one.
    QTRY_COMPARE(s.requests(path), before + 1);
    QCOMPARE(s.w.server.requestsTo(path).last().query.queryItemValue("query"), "Ngu");
    QTRY_VERIFY(!sheet->isLoading());
    sheet->setSearchText("");
    QTRY_COMPARE(sheet->members().size(), 13);
    // Removal: never admins, never the viewer.
    int removable = 0;
    for (const auto& m : sheet->members()) {
        if (m.role == GroupMemberRole::admin || m.userId == s.me->id) QVERIFY(!sheet->canRemove(m));
        // The bool adds 0 or 1.
        removable += sheet->canRemove(m);
    }
    QCOMPARE(removable, 11);  // 13 members, two of them admins (the viewer is one)
    // A copy, because the list is loaded again after the removal while the name is still needed
    // for the notice. The 11 removable members counted above make sure that one is found.
    const GroupMember victim = *std::find_if(sheet->members().begin(), sheet->members().end(),
                                             [&](const GroupMember& m) { return sheet->canRemove(m); });
    sheet->kick(victim.userId, victim.username);
    QTRY_VERIFY(s.snacks().contains(QString::fromUtf8("Đã xóa \"%1\" khỏi nhóm").arg(victim.username)));
    QTRY_COMPARE(sheet->members().size(), 12);
    // Country groups have no remove buttons.
    auto* country = GroupMembersSheet::open(*s.c, s.window.get(), s.group("country_VN"), {});
    QTRY_VERIFY(!country->isLoading());
    for (const auto& m : country->members()) QVERIFY(!country->canRemove(m));
}

// Has one real request approved, then answers it a second time, which the server must refuse in
// words fit for a player.
void GroupScreensTest::joinRequests() {
    ScreenWorld s;
    User& owner = s.w.user("Chủ", false);
    const QString gid = s.w.privateGroup("Duyệt", {s.me, &owner}, true);
    // The last argument makes the viewer an admin of the group, which answering requests calls
    // for.
    s.w.groups().addMember(gid, s.me->id, true);
    User& asker = s.w.user("Hỏi", false);
    QVERIFY(await<QString>([&](auto done) { asker.repo->joinGroup(gid, done); }).value == QString("pending"));
    auto* sheet = JoinRequestsSheet::open(*s.c, s.window.get(), s.group(gid));
    QTRY_VERIFY(!sheet->isLoading());
    QCOMPARE(sheet->requests().size(), 1);
    sheet->respond(asker.id, true);
    QTRY_VERIFY(sheet->requests().isEmpty());
    QVERIFY(s.snacks().contains(QString::fromUtf8("Đã duyệt yêu cầu")));
    QVERIFY(s.w.groups().group(gid)->members.contains(asker.id));
    // The number of notices is noted first, so the wait below sees the new notice and not the one
    // about the approval.
    const qsizetype shown = s.snacks().size();
    sheet->respond(asker.id, false);  // nothing left to decline
    QTRY_VERIFY(s.snacks().size() > shown);
    // The repository puts "Exception: " before its messages. The sheet has to take that off and
    // use its own "Lỗi: " instead.
    QVERIFY(!s.snacks().last().contains(QStringLiteral("Exception")));
    QVERIFY2(s.snacks().last().startsWith(QString::fromUtf8("Lỗi: ")), qPrintable(s.snacks().last()));
}

// Texts of the social screens against the sheets and rows they sit on,
// for every style in both themes (the sections' headings sit on row colour).
void GroupScreensTest::looksReadInEveryStyleAndTheme() {
    for (const AppVisualStyle style : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic}) {
        for (const bool dark : {false, true}) {
            // Needs no server: a container with a style and a brightness is enough for GroupLook
            // to work out its colours.
            ProviderContainer c;
            c.set(visualStyleProvider, style);
            c.read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
            QWidget w;
            // GroupLook::of gets only the widget, so the container has to be attached before it is
            // called.
            attachContainer(&w, c);
            const GroupLook l = GroupLook::of(&w);
            const QString tag = visualStyleStorageKey(style) + (dark ? " dark" : " light");
            // The main text has to reach 4.5 on both the sheet and the card; the secondary text
            // below is allowed a softer 3.
            QVERIFY2(contrastRatio(l.text, l.sheet) >= 4.5, qPrintable(tag));
            QVERIFY2(contrastRatio(l.text, l.card) >= 4.5, qPrintable(tag));
            QVERIFY2(contrastRatio(l.secondary, l.card) >= 3, qPrintable(tag));
            QVERIFY2(contrastRatio(l.secondary, l.sheet) >= 3, qPrintable(tag));
            // The light theme is light whatever the style's own sheet.
            QCOMPARE(relativeLuminance(l.sheet) > 0.4, !dark);
        }
    }
}

// However many groups, the list's visible part ends above "Tìm nhóm" and "Tạo nhóm".
void GroupScreensTest::groupListEndsAboveTheHubButtons() {
    // One wide and one tall window, since the room left for the list differs most between them.
    for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
        ScreenWorld s(1, size);
        CommunityScreen* hub = s.hub();
        hub->setTab(1);
        QTRY_COMPARE(hub->groupsTab()->viewState(), "list");
        auto* list = hub->groupsTab()->findChild<QScrollArea*>("groupsTabList");
        auto* find = hub->findChild<QPushButton*>("communityFindGroups");
        QVERIFY(list && find && find->isVisible());
        // Measures the viewport, the part that shows rows, and maps its lower edge to the hub.
        // Being a lambda, it is worked out anew each time the check below tries again.
        const auto listFoot = [&] { return list->viewport()->mapTo(hub, QPoint(0, list->viewport()->height())).y(); };
        QTRY_VERIFY2(listFoot() <= find->y(), qPrintable(QString("%1 > %2").arg(listFoot()).arg(find->y())));
    }
}

// Takes each picture in both window sizes, both languages and both themes, eight variants in all.
// The styles rotate through the variants instead of multiplying them.
void GroupScreensTest::screenshots() {
    if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
    const QList<AppVisualStyle> styles{AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal};
    int k = 0;
    for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
        for (const QString language : {"vi", "en"}) {
            for (const bool dark : {false, true}) {
                // Counts 0 to 7, so the styles run classic, jade, royal, classic and so on. It
                // advances before the skip below, so a variant keeps its style whether or not
                // others are left out.
                const AppVisualStyle style = styles[k++ % 3];
                // The check switches the variants itself: the first world is enough.
                if (testsupport::layoutCheckSkips({language, dark ? "dark" : "light",
                                                   QString("%1x%2").arg(size.width()).arg(size.height())}))
                    continue;
                // Gives for example "vi_1280x720_light_classic", which keeps the file names of the
                // variants apart.
                const QString tag = QString("%1_%2x%3_%4_%5")
                                        .arg(language)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(dark ? "dark" : "light")
                                        .arg(visualStyleStorageKey(style));
                // Each picture in a world of its own, over the hub's groups tab.
                auto shoot = [&](const QString& name, const std::function<void(ScreenWorld&, CommunityScreen*)>& setup) {
                    ScreenWorld s(1, size);
                    s.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
                    s.c->set(visualStyleProvider, style);
                    ThemeController& theme = *s.c->read(themeControllerProvider);
                    theme.setBrightness(dark ? Brightness::dark : Brightness::light);
                    // The application's style is shared by all worlds, so each picture sets it
                    // again for its own theme.
                    AppTheme::apply(*qApp, theme.colors());
                    s.window->setObjectName("shotWindow");
                    grouptest::groundLikeThePage(s.window.get(), theme);
                    s.installCommunityTabs();
                    CommunityScreen* hub = s.hub();
                    hub->setTab(1);
                    QTRY_COMPARE(hub->groupsTab()->viewState(), "list");
                    // Runs only once the groups are listed, so dialogs and sheets open over a
                    // filled page.
                    setup(s, hub);
                    // Gives what setup opened time to load and settle before the picture.
                    QTest::qWait(350);
                    QVERIFY(testsupport::saveScreenIfAsked(s.window, frame(s.window.get()), name + "_" + tag + ".png"));
                };
                shoot("groups_tab", [](ScreenWorld&, CommunityScreen*) {});
                shoot("community_friends", [](ScreenWorld&, CommunityScreen* hub) { hub->setTab(0); });
                shoot("community_live", [](ScreenWorld&, CommunityScreen* hub) { hub->setTab(2); });
                shoot("group_chat", [](ScreenWorld& s, CommunityScreen*) { s.chat("country_VN"); });
                shoot("group_members", [](ScreenWorld& s, CommunityScreen*) {
                    GroupMembersSheet::open(*s.c, s.window.get(), s.group("grp_club"), {});
                });
                shoot("group_confirm", [](ScreenWorld& s, CommunityScreen*) { s.chat("grp_club")->confirmDelete(); });
                shoot("find_groups", [](ScreenWorld& s, CommunityScreen*) {
                    auto* find = FindGroupsDialog::open(*s.c, s.window.get());
                    find->setQuery("n");
                    find->search();
                    // Waits for the reply, so the picture shows results and not the search under
                    // way.
                    QTRY_VERIFY(!find->isSearching());
                });
                // Submitted with no name, so the picture includes the dialog's error.
                shoot("create_group", [](ScreenWorld& s, CommunityScreen*) { CreateGroupDialog::open(*s.c, s.window.get())->submit(); });
                shoot("join_requests", [](ScreenWorld& s, CommunityScreen*) {
                    // The seed has the viewer as a plain member here; the requests are for admins,
                    // so the role is raised before the sheet opens.
                    s.w.groups().addMember("grp_approval", s.me->id, true);
                    JoinRequestsSheet::open(*s.c, s.window.get(), s.group("grp_approval"));
                });
            }
        }
    }
}

QTEST_MAIN(GroupScreensTest)
#include "test_group_screens.moc"
