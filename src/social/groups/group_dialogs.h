#pragma once

#include "core/provider_container.h"
#include "social/groups/group_repository.h"

#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pelvaro {

// "Tạo nhóm mới": name and optional description; after a creation the groups
// list is reloaded, the dialog closes and a green snack bar confirms.
class CreateGroupDialog : public QWidget {
    Q_OBJECT
public:
    explicit CreateGroupDialog(ProviderContainer& container, QWidget* parent = nullptr);
    static CreateGroupDialog* open(ProviderContainer& container, QWidget* host);

    void setName(const QString& text);
    QString name() const;
    void submit();
    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    QString nameCounterText() const;

signals:
    void created(const QString& name);

private:
    void render();
    static QString failureText(const GroupError& error);
    // The message a name breaks a rule with; none for a name that may be sent.
    static std::function<QString()> nameRule(const QString& typed);

    ProviderContainer& container_;
    QLineEdit* name_;
    QPlainTextEdit* description_;
    QLabel* nameCounter_;
    QLabel* descriptionCounter_;
    QLabel* errorLabel_;
    QPushButton* cancel_;
    QPushButton* create_;
    bool loading_ = false;
    std::optional<QString> error_;
    // The dialog's own rule broken, asked again when the language changes (a server's failure is kept as it came).
    std::function<QString()> ruleText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Tìm nhóm để tham gia": search by name or id, join or ask to join.
class FindGroupsDialog : public QWidget {
    Q_OBJECT
public:
    explicit FindGroupsDialog(ProviderContainer& container, QWidget* parent = nullptr);
    static FindGroupsDialog* open(ProviderContainer& container, QWidget* host);

    void setQuery(const QString& text);
    void search();
    void join(const QString& groupId);

    bool isSearching() const { return searching_; }
    std::optional<QString> searchError() const { return error_; }
    const QList<GroupSummary>& results() const { return results_; }
    // What the results area shows: "spinner", "error", "hint", "empty" or "list".
    QString areaState() const;
    // The label of a result's button: "" (spinner), "Đang chờ duyệt", "Tham gia", "Xin vào nhóm".
    QString buttonLabel(const QString& groupId) const;

private:
    void renderResults();
    QWidget* resultRow(const GroupSummary& group);

    ProviderContainer& container_;
    QLineEdit* field_;
    QPushButton* searchButton_;
    QStackedWidget* area_;
    QLabel* message_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    bool searching_ = false;
    bool hasSearched_ = false;
    std::optional<QString> error_;
    QList<GroupSummary> results_;
    QSet<QString> joining_;
    QSet<QString> pending_;
    quint64 searchGeneration_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
