// The friends screens' result messages, chat launcher and installation.

#include "social/friends/friends_parts.h"

namespace pelvaro {

using namespace friends_parts;

namespace {
// The friends screens' result message now shown; a new one replaces it.
struct FriendToastSlot {
    // Serial of the notice last shown through this slot; 0 stands for none.
    quint64 serial = 0;
};
const Provider<FriendToastSlot> friendToastSlotProvider{"friendToastSlotProvider",
                                                        [](Ref&) { return std::make_shared<FriendToastSlot>(); }};
}  // namespace

void showFriendResultToast(ProviderContainer& container, const QString& message, bool isError) {
    AppNotice n = AppNotice::create(isError ? NoticeLevel::error : NoticeLevel::success, message, QString());
    n.fill = groupToken(container, isError ? ThemeToken::socialRed : ThemeToken::noticeGold);
    n.lifeMs = 3000;
    auto list = container.read(noticeListProvider);
    auto slot = container.read(friendToastSlotProvider);
    // The slot is zeroed as its serial is handed over, so if the add below fails, no dismissed
    // serial stays behind.
    if (slot->serial) list->dismissSerial(std::exchange(slot->serial, 0));
    // The list's own last entry supplies the serial, so this must directly follow the add.
    if (list->add(n) && !list->notices().isEmpty()) slot->serial = list->notices().last().serial;
}

const Provider<DirectChatSheetLauncher> showDirectChatSheetProvider{"showDirectChatSheetProvider", [](Ref& ref) {
    ProviderContainer* c = &ref.container();
    // The launcher keeps a plain pointer to the container, which must outlive it. A null context
    // opens nothing.
    return std::make_shared<DirectChatSheetLauncher>(DirectChatSheetLauncher{
        [c](QWidget* context, const QString& userId, const QString& name, const QString& avatarUrl) {
            if (context) showDirectChatSheet(*c, context, avatarUrl, userId, name);
        }});
}};

void installFriends(ProviderContainer& container, std::function<QWidget*()> host) {
    container.set(socialNoticeHostProvider, std::move(host));
    installReportPlayerDialog(container);
    // A copy is edited and written back at the end, so the plugin fields not touched here keep
    // their values.
    CommunityPlugins plugins = container.read(communityPluginsProvider);
    plugins.friendsTab = [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new CombinedFriendsTab(c, parent); };
    // The earlier refresh is wrapped, not replaced, and runs first. Calling installFriends twice
    // would therefore nest this wrapper in itself and load friends and conversations twice per
    // refresh.
    auto previousRefresh = plugins.refresh;
    plugins.refresh = [previousRefresh](ProviderContainer& c) {
        if (previousRefresh) previousRefresh(c);
        FriendNotice::refresh(c, {}, QStringLiteral("🔍 [CommunityScreen] Overview load error: "));
        c.notifier(conversationsProvider).load();
    };
    // The count is read when the badge is asked for, not at installation.
    plugins.friendsBadge = [](ProviderContainer& c) { return c.read(homeControllerProvider).unreadMessagesCount; };
    container.set(communityPluginsProvider, plugins);
}

}  // namespace pelvaro

#include "moc_friends_ui.cpp"
