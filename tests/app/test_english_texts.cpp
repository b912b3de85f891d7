// Screens and text functions of several areas in both languages: each row is
// read with the Vietnamese table, then again after switching to English on
// the same widgets, so texts set once at construction show up as untranslated.
#include "account/account_models.h"
#include "app/profile/history/history_rules.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/json_reader.h"
#include "library/famous/famous_models.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "online/online_game_page_model.h"
#include "online/spectator/spectator_game_state.h"
#include "online/spectators_panel.h"
#include "online/v2_controller.h"
#include "shell/popups/notices.h"
#include "social/community/community_screen.h"
#include "social/friends/friends_ui.h"
#include "social/friends/social_event_router.h"
#include "social/groups/group_chat_screen.h"
#include "social/groups/group_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace pelvaro;

namespace {

// The widgets one run reads, made once under the Vietnamese table.
struct Screens {
    // Members are destroyed in reverse order, so the window and the screens under it go before the
    // container they read from.
    ProviderContainer container;
    QWidget window;
    // These four are children of the window, which deletes them; the pointers only give the rows
    // access.
    CommunityScreen* community = nullptr;
    CreateGroupDialog* create = nullptr;
    FindGroupsDialog* find = nullptr;
    AddFriendDialog* addFriend = nullptr;

    // The Vietnamese table is set before any widget exists, so texts written in constructors are
    // Vietnamese. The container also becomes the default one, because many rows call free
    // functions that are handed no container.
    Screens() {
        container.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&container);
        attachContainer(&window, container);
        community = new CommunityScreen(container, nullptr, &window);
        create = new CreateGroupDialog(container, &window);
        find = new FindGroupsDialog(container, &window);
        addFriend = new AddFriendDialog(container, &window);
    }
    // The destructor body runs before the members are destroyed, so the default pointer is cleared
    // while the container still exists and the next row starts without a stale one.
    ~Screens() { setDefaultContainer(nullptr); }

    // A widget that is not found yields a text such as "<no createTitle>" instead of a null
    // dereference, so the comparison fails and names what is missing. W must have a text() method,
    // as QLabel and QPushButton do.
    template <class W>
    QString text(QWidget* root, const char* name) const {
        auto* w = root->findChild<W*>(QString::fromLatin1(name));
        if (!w) return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
        return w->text();
    }
};

using Reader = std::function<QString(Screens&)>;

// The reader runs three times on the same Screens, so it must give the right answer again after
// earlier calls. The expected texts are UTF-8 literals and are converted with fromUtf8 when
// compared.
struct Row {
    const char* name;
    Reader read;
    const char* vi;
    const char* en;
};

// Only the id and the name are set; the other fields keep the defaults of GroupSummary, and a row
// that needs more, such as a member count, sets it on its own copy.
GroupSummary privateGroup() {
    GroupSummary g;
    g.id = QStringLiteral("grp_1");
    g.name = QStringLiteral("Câu lạc bộ");
    return g;
}

// mapAuthErrorText takes an exception pointer, so the text is thrown and caught to obtain one. The
// call stays inside the handler because current_exception is null outside it.
QString authError(const std::string& what) {
    try {
        throw std::runtime_error(what);
    } catch (...) {
        return mapAuthErrorText(std::current_exception());
    }
}

// Serves the history row, whose function takes the language as an argument. With no table in force
// the answer is false, which means English there.
bool vietnameseInForce() {
    const AppLocalizations* t = AppLocalizations::current();
    return t && t->isVietnamese();
}

// The list is built once, on the first call, and lives until the program ends, so the Row
// reference taken in the test stays valid. The lambdas do their work only when a row is read.
const QList<Row>& rows() {
    static const QList<Row> all{
        {"community find groups button", [](Screens& s) { return s.text<QPushButton>(s.community, "communityFindGroups"); },
         "Tìm nhóm", "Find groups"},
        {"community create group button", [](Screens& s) { return s.text<QPushButton>(s.community, "communityCreateGroup"); },
         "Tạo nhóm", "Create group"},
        {"create group title", [](Screens& s) { return s.text<QLabel>(s.create, "createTitle"); }, "Tạo nhóm mới",
         "Create new group"},
        {"create group submit", [](Screens& s) { return s.text<QPushButton>(s.create, "createSubmit"); }, "Tạo nhóm",
         "Create group"},
        {"create group name hint",
         [](Screens& s) { return s.create->findChild<QLineEdit*>(QStringLiteral("groupNameField"))->placeholderText(); },
         "Nhập tên nhóm...", "Enter group name..."},
        {"create group empty name",
         [](Screens& s) {
             // Each read submits an empty name again, so the error is produced in the language now
             // in force; an error kept from the previous read would still be in the old one. No
             // error at all becomes an empty string and fails the comparison.
             s.create->setName(QString());
             s.create->submit();
             return s.create->error().value_or(QString());
         },
         "Tên nhóm không được để trống", "Group name cannot be empty"},
        {"find groups title", [](Screens& s) { return s.text<QLabel>(s.find, "findTitle"); }, "Tìm nhóm để tham gia",
         "Find a group to join"},
        {"find groups hint",
         [](Screens& s) {
             // Only the words of the rich text: the emoji line stays the same.
             const QString t = s.text<QLabel>(s.find, "findMessage");
             // Six is the length of "</div>", so "<div>x</div>abc" gives "abc".
             return t.mid(t.lastIndexOf(QStringLiteral("</div>")) + 6);
         },
         "Nhập tên hoặc ID nhóm để tìm kiếm", "Enter a group name or ID to search"},
        {"group menu",
         [](Screens&) {
             // Entries without a value are left out. Joining the rest with a bar checks their
             // order and number as well as their words.
             QStringList labels;
             for (const auto& item : groupMenuItems(privateGroup(), false))
                 if (!item.value.isEmpty()) labels << item.label;
             return labels.join(QLatin1Char('|'));
         },
         "Sao chép ID nhóm|Đổi ảnh nhóm|Yêu cầu tham gia|Bật phê duyệt|Rời nhóm|Xóa nhóm",
         "Copy group ID|Change group picture|Join requests|Turn on approval|Leave group|Delete group"},
        {"history unknown time", [](Screens&) { return historyStartTimeText(std::nullopt, vietnameseInForce()); },
         "Thời gian không xác định", "Unknown time"},
        {"famous paging", [](Screens&) { return famousPagingText(2, 3, 25, QStringLiteral("·")); }, "Trang 2 / 3  ·  25 ·",
         "Page 2 / 3  ·  25 ·"},
        {"famous outcome",
         [](Screens&) {
             // The stored result is the lower-case word "draw" in both languages, so the expected
             // "Draw" also shows that the raw value is not passed straight through.
             FamousGame g;
             g.resultText = QStringLiteral("draw");
             return famousOutcomeFor(g, QStringLiteral("An")).text;
         },
         "Hòa", "Draw"},
        {"auth error", [](Screens&) { return authError("status 409"); }, "Email đã được sử dụng",
         "This email is already in use"},
        {"add friend search button", [](Screens& s) { return s.text<QPushButton>(s.addFriend, "addFriendSearch"); },
         "Tìm kiếm", "Search"},
        {"local result title", [](Screens&) { return localOutcomeTitle(LocalGameOutcome::playerWin); }, "CHIẾN THẮNG!",
         "VICTORY!"},
        {"online reconnect line", [](Screens&) { return onlinepage::reconnectLine(std::nullopt, 0); },
         "Đang thử kết nối lại...", "Trying to reconnect..."},
        {"spectators title", [](Screens&) { return spectatorsTitle(3); }, "Người xem (3)", "Viewers (3)"},
        {"invite kind line",
         [](Screens&) { return inviteKindLine(Json{{"game_type", 3}, {"time_mode", 2}}); },
         "Loại cờ: Cờ úp · Chế độ: Cờ chớp", "Game: Upturned Xiangqi · Mode: Blitz"},
        {"online reconnecting status", [](Screens&) { return V2Controller::reconnectingText(); }, "Đang kết nối lại...",
         "Reconnecting..."},
        {"online resume timeout status", [](Screens&) { return V2Controller::resumeTimeoutText(); },
         "Thời gian kết nối máy chủ quá lâu, ván đấu có thể đã kết thúc.",
         "The server took too long to answer; the game may have ended."},
        {"online room gone status", [](Screens&) { return V2Controller::roomNotFoundText(); },
         "Ván đấu đã kết thúc do server khởi động lại.", "The game ended because the server restarted."},
        {"online socket down status", [](Screens&) { return V2Controller::socketDownText(); },
         "Server chưa thể kết nối (WebSocket rớt mạng) - xin vui lòng thử lại sau.",
         "Cannot reach the server (WebSocket connection lost) - please try again later."},
        {"online reconnect failed status", [](Screens&) { return V2Controller::reconnectFailedText(QStringLiteral("x")); },
         "Lỗi kết nối lại: x", "Reconnect error: x"},
        {"spectator no socket", [](Screens&) { return SpectatorGameScreenState::noSocketText(); },
         "Server chưa thể kết nối (WebSocket rớt mạng) - xin vui lòng thử lại sau.",
         "Cannot reach the server (WebSocket connection lost) - please try again later."},
        {"spectator no record", [](Screens&) { return SpectatorGameScreenState::noRecordText(); },
         "Ván đấu không tìm thấy hoặc chưa hoàn thành", "The game was not found or has not finished"},
        {"notice card title", [](Screens&) { return noticeCardTitle(QStringLiteral("notice_warning")); }, "Cảnh báo",
         "Warning"},
        // One name for each thing, on every screen.
        {"product name", [](Screens&) { return appTitle(); }, "Ostravel", "Pelvaro"},
        {"product name in the tips",
         [](Screens&) { return appText(QStringLiteral("loading_tip_6")).contains(appTitle() + " Admin") ? appTitle() : QString(); },
         "Ostravel", "Pelvaro"},
        {"hidden variant", [](Screens&) { return hiddenVariantName(); }, "Cờ úp", "Upturned Xiangqi"},
        {"sides", [](Screens&) { return sideName(true) + '|' + sideName(false); }, "Đỏ|Đen", "Red|Black"},
        {"record items", [](Screens&) { return gameCountText(25) + '|' + gameCountText(1); }, "25 ván|1 ván", "25 games|1 game"},
        {"time modes", [](Screens&) { return timeModeName(1) + '|' + timeModeName(2) + '|' + timeModeName(3); },
         "Siêu chớp|Cờ chớp|Cờ nhanh", "Bullet|Blitz|Rapid"},
        {"presence", [](Screens&) { return presenceName(true) + '|' + presenceName(false); }, "Trực tuyến|Ngoại tuyến",
         "Online|Offline"},
        {"group chat id line",
         [](Screens&) {
             // A count of one selects the singular: English must say "1 member", while the
             // Vietnamese word does not change with the number.
             GroupSummary g = privateGroup();
             g.memberCount = 1;
             return groupIdLine(g);
         },
         "ID: grp_1... • 1 thành viên", "ID: grp_1... • 1 member"},
    };
    return all;
}

}  // namespace

// Runs one test per table entry and builds new Screens for each, so a name typed or an error
// raised by one row cannot reach another.
class EnglishTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Only the index travels through the data table; the Row with its function stays in rows(). A
    // new entry there becomes a test without any change here.
    void bothLanguages_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i) QTest::newRow(rows()[i].name) << i;
    }
    // Vietnamese as it always was; English after a switch on the same widgets.
    void bothLanguages() {
        QFETCH(int, row);
        const Row& r = rows()[row];
        Screens s;
        QCOMPARE(r.read(s), QString::fromUtf8(r.vi));
        // The switch goes through the provider and the widgets are not rebuilt. The next read
        // follows at once, with no pass of the event loop between, so a screen must renew its
        // texts within this call and not in a queued update.
        s.container.set(appLocalizationsProvider, &AppLocalizations::english());
        QCOMPARE(r.read(s), QString::fromUtf8(r.en));
        // Going back catches a text that follows the first change of language but not a later one.
        s.container.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(r.read(s), QString::fromUtf8(r.vi));
    }
};

// Creates the QApplication that the widgets in Screens need before any row runs.
QTEST_MAIN(EnglishTextsTest)
#include "test_english_texts.moc"
