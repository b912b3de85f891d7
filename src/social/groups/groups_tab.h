#pragma once

#include "core/provider_container.h"
#include "social/groups/group_chat_state.h"

#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pelvaro {

class GroupChatScreen;

// What a group row shows, without pixels.
QString groupMemberLine(const GroupSummary& group);  // "12" or "12/50"
QString groupBadgeText(int count);                   // "" for 0, "99+" above 99
QString groupPreview(const GroupSummary& group);     // "name: text", cut to 60 characters + "..."
QString groupActivityLabel(const QDateTime& createdAt, const QDateTime& now);

// The user's groups in two sections; a tap opens the group's chat in a sheet.
class GroupsTab : public QWidget {
    Q_OBJECT
public:
    explicit GroupsTab(ProviderContainer& container, QWidget* parent = nullptr);
    // "spinner", "error", "empty" or "list".
    QString viewState() const { return viewState_; }
    QList<QWidget*> rows() const;
    void openGroup(const GroupSummary& group);

signals:
    void groupOpened(pelvaro::GroupChatScreen* screen);

private:
    void render(const GroupsListState& state);

    ProviderContainer& container_;
    GroupsLiveUpdater* live_ = nullptr;
    QStackedWidget* stack_;
    QLabel* message_;
    QPushButton* retry_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* column_;
    QString viewState_;
};

}  // namespace pelvaro
