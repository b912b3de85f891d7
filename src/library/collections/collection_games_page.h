#pragma once

// One library collection, ten games a page: its card, the introduction above
// page 1's games, the games grid and the pager. Keeps its view state for a return.

#include "core/provider_container.h"
#include "library/collections/page_state_cache.h"
#include "library/library_models.h"
#include "shell/route_table.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pelvaro {

class LibraryHeader;

// A collection's title as its routes carry it: the one its list showed
// ("title"), and both languages ("titleVi", "titleEn") where the server sent
// them, so the pages it leads to show the app's language and follow a switch.
struct CollectionTitle {
    std::optional<QString> title;
    QString vi, en;
    std::optional<QString> shown() const;
};

// The analysis page's location and extra object for a library game; the
// titles go in the request's language and, beside, in both.
QString libraryGameLocation(const BookGameDetail& game);
QVariantMap libraryGameExtra(qint64 gameId, const BookGameDetail& game, const CollectionTitle& book,
                             const QString& fromRoute);
QVariantMap libraryPuzzleExtra(const BookGameDetail& game, const CollectionTitle& book, const QString& fromRoute);
// "/book/xiangqi/collections/<id>?title&titleVi&titleEn&category&cover&lang&page&restore=true".
// The cover travels too: without it the page would come back with a board in
// place of the collection's cover.
QString collectionReturnRoute(qint64 collectionId, const std::optional<QString>& title,
                              const std::optional<QString>& category, const std::optional<QString>& lang, int page,
                              const std::optional<QString>& cover = std::nullopt, const QString& titleVi = {},
                              const QString& titleEn = {});
// The "titleVi" / "titleEn" query items of a collection's location, where known.
void addCollectionTitles(QVector<QPair<QString, QString>>& query, const QString& titleVi, const QString& titleEn);

class XiangqiCollectionGamesPage : public QWidget {
    Q_OBJECT
public:
    XiangqiCollectionGamesPage(ProviderContainer& container, const NavigationState& state, QWidget* parent = nullptr);
    ~XiangqiCollectionGamesPage() override;

    int page() const { return page_; }
    QString language() const { return lang_; }
    QScrollArea* gamesList() const { return scroll_; }
    void setPage(int page);
    void openGame(qint64 gameId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_();
    void display(const CollectionGamesPageData& shown, bool loading);
    void showError();
    void saveViewState();
    void goBack();

    ProviderContainer& container_;
    CollectionGamesArgs args_;
    CollectionTitle title_;
    int page_ = 1;
    QString lang_;
    std::optional<CollectionGamesPageData> kept_;
    int keptPage_ = 0;
    QString keptLang_;
    QVariantMap extra_;
    std::optional<double> restoreOffset_;
    std::shared_ptr<PageStateCache> cache_;
    ProviderSubscription pageSub_;
    std::vector<ProviderSubscription> openings_;
    LibraryHeader* header_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool analyticsSent_ = false;
    bool placed_ = false;  // the games are built once the page is in its window
};

}  // namespace pelvaro
