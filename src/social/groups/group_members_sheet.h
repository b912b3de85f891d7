/*
 * Declares the two sheets opened over a group, one to browse its members and one to answer join
 * requests. open() puts a sheet into a modal panel and shows it, and the constructor already
 * starts the first fetch, so no further call is needed. The accessors report what the latest
 * accepted reply left behind and are worth reading once isLoading() is false.
 */
#pragma once

#include "core/provider_container.h"
#include "social/groups/group_repository.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace pelvaro {

// The members of a group with a search 500 ms after the last keystroke and,
// in private groups, removal of members who are neither admins nor the viewer.
class GroupMembersSheet : public QWidget {
    Q_OBJECT
public:
    GroupMembersSheet(ProviderContainer& container, GroupSummary group, std::function<void(const QString&)> openProfile,
                      QWidget* parent = nullptr);
    static GroupMembersSheet* open(ProviderContainer& container, QWidget* host, const GroupSummary& group,
                                   std::function<void(const QString&)> openProfile);

    void setSearchText(const QString& text);
    void setSearchDelayMs(int ms);
    // The search last sent, which lags behind the text in the field until the timer fires.
    QString query() const { return query_; }
    bool isLoading() const { return loading_; }
    const QList<GroupMember>& members() const { return members_; }
    std::optional<QString> error() const { return error_; }
    bool canRemove(const GroupMember& member) const;
    void tapMember(const QString& userId);
    void kick(const QString& userId, const QString& username);  // after the confirmation
    void reload();

private:
    void render();

    ProviderContainer& container_;
    GroupSummary group_;
    std::function<void(const QString&)> openProfile_;
    QLineEdit* field_;
    QTimer* timer_;
    QLabel* message_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QString query_;
    // True from the start, so the first render does not claim that there are no members.
    bool loading_ = true;
    std::optional<QString> error_;
    QList<GroupMember> members_;
    // Raised by each reload(); a reply carrying an older number is discarded.
    quint64 generation_ = 0;
    // Must keep this sheet as its sole owner: reply callbacks hold weak pointers to it and take
    // its expiry to mean that the sheet is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The join requests of a group, approved or declined one by one.
class JoinRequestsSheet : public QWidget {
    Q_OBJECT
public:
    JoinRequestsSheet(ProviderContainer& container, GroupSummary group, QWidget* parent = nullptr);
    static JoinRequestsSheet* open(ProviderContainer& container, QWidget* host, const GroupSummary& group);

    void respond(const QString& userId, bool approve);
    bool isLoading() const { return loading_; }
    const QList<Json>& requests() const { return requests_; }
    std::optional<QString> error() const { return error_; }

private:
    void render();

    ProviderContainer& container_;
    GroupSummary group_;
    QLabel* message_;
    QVBoxLayout* rows_;
    QWidget* list_;
    bool loading_ = true;
    std::optional<QString> error_;
    // Kept as raw JSON; the fields are read out leniently each time the rows are built.
    QList<Json> requests_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
