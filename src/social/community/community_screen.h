#pragma once

#include "core/provider_container.h"
#include "shell/shell_state.h"  // communityTabProvider: the hub's tab (0 friends, 1 group chat, 2 live games)

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace pelvaro {

class GroupsTab;

// What other features plug into the hub: the Friends and Live tabs' pages and
// work of theirs that the hub's refresh starts. Empty entries keep the
// hub's marked placeholders.
struct CommunityPlugins {
    std::function<QWidget*(ProviderContainer&, QWidget* parent)> friendsTab;
    std::function<QWidget*(ProviderContainer&, QWidget* parent)> liveTab;
    std::function<void(ProviderContainer&)> refresh;
    std::function<int(ProviderContainer&)> friendsBadge;
};
inline const StateProvider<CommunityPlugins> communityPluginsProvider{
    "communityPluginsProvider", [](Ref&) { return CommunityPlugins(); }};

// Page 1 of the home: the header the home hands in, a tab bar and the tabs.
class CommunityScreen : public QWidget {
    Q_OBJECT
public:
    CommunityScreen(ProviderContainer& container, QWidget* header, QWidget* parent = nullptr);

    int currentTab() const { return tab_; }
    void setTab(int index);
    // Reloads the hub's data, only while the home shows the community page.
    void refreshAll();
    GroupsTab* groupsTab() const { return groups_; }
    QPushButton* findGroupsButton() const { return findGroups_; }
    QPushButton* createGroupButton() const { return createGroup_; }
    int refreshCount() const { return refreshes_; }
    QList<QPushButton*> tabButtons() const { return tabButtons_; }
    // The friends tab's count, shown while there is one.
    QLabel* friendsBadge() const { return badge_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyRequestedTab();
    void applyLook();
    void placeButtons();
    void placeBadge();

    ProviderContainer& container_;
    QList<QPushButton*> tabButtons_;
    QStackedWidget* pages_;
    QWidget* groupsPage_ = nullptr;
    GroupsTab* groups_ = nullptr;
    QPushButton* findGroups_;
    QPushButton* createGroup_;
    QLabel* badge_ = nullptr;
    int tab_ = 0;
    int refreshes_ = 0;
};

}  // namespace pelvaro
