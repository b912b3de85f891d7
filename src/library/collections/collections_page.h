#pragma once

// One category of the library: its collections, searched by name and paged
// to the window; tournaments list their years first.

#include "core/provider_container.h"
#include "library/library_models.h"
#include "shell/route_table.h"

#include <QTimer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace pelvaro {

class LibraryHeader;

QString categoryTitle(const QString& category);
// Items per page for a body of w x h (at least three columns, cards 0.65 wide to high).
int collectionsPerPage(qreal width, qreal height, bool hasItems);
int collectionsColumns(qreal width);
QList<LibraryCollectionItem> filterCollections(const QList<LibraryCollectionItem>& items, const QString& query);

class XiangqiCollectionsPage : public QWidget {
    Q_OBJECT
public:
    XiangqiCollectionsPage(ProviderContainer& container, const NavigationState& state, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return search_; }
    void selectYear(std::optional<int> year);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void show_();
    QString layoutKey() const;
    void goBack();
    void openCollection(const LibraryCollectionItem& item);

    ProviderContainer& container_;
    QString category_;
    std::optional<QString> lang_;
    std::optional<int> year_;
    QString query_;
    int page_ = 1;
    QTimer debounce_;
    ProviderSubscription sub_;
    LibraryHeader* header_;
    QLineEdit* search_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
    bool analyticsSent_ = false;
    QString shownLayout_;  // layoutKey() of the content shown
};

}  // namespace pelvaro
