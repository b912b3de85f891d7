#pragma once

// The famous players library: players ten a page with a search, a player's
// games twenty a page; a game opens on the chess score sheet.

#include "core/provider_container.h"
#include "library/famous/famous_models.h"
#include "shell/route_table.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pelvaro {

class LibraryHeader;

class FamousPlayersPage : public QWidget {
    Q_OBJECT
public:
    explicit FamousPlayersPage(ProviderContainer& container, QWidget* parent = nullptr);
    void applySearch();
    void choosePlayer(const QString& name);
    void onBack();
    void goToPage(int page);
    void openGame(const FamousGame& game);
    QLineEdit* searchField() const { return search_; }
    std::optional<QString> selectedPlayer() const { return selected_; }

private:
    void show_();
    void showPlayers();
    void showGames();
    QWidget* pagingRow(int page, int pages, qint64 total, const QString& unit);
    QWidget* errorView(const QString& error, std::function<void()> retry);

    ProviderContainer& container_;
    std::optional<QString> selected_;
    int playersPage_ = 1;
    int gamesPage_ = 1;
    std::optional<QString> query_;
    std::optional<FamousPlayersPageData> lastPlayers_;
    ProviderSubscription sub_;
    std::vector<ProviderSubscription> openings_;
    LibraryHeader* header_;
    QLineEdit* search_;
    QWidget* searchRow_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
};

// "/analytic/chess": a score sheet of a chess game (no chess rules here).
class ChessGameRecordPage : public QWidget {
    Q_OBJECT
public:
    ChessGameRecordPage(ProviderContainer& container, const NavigationState& state, QWidget* parent = nullptr);
};

}  // namespace pelvaro
