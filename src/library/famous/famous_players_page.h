#pragma once

// The famous players library: players ten a page with a search, a player's
// games twenty a page; a game opens on the chess score sheet.

#include "core/provider_container.h"
#include "library/famous/famous_models.h"
#include "shell/route_table.h"
#include "shared/widgets/faded_controls.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pelvaro {

class LibraryHeader;
class UserAvatar;

// The secondary and primary text tones and the card surface of the page.
QColor famousMutedColor(bool dark);
QColor famousPrimaryTextColor(bool dark);
QColor famousSurfaceColor(bool dark);
// A result colour readable as text on the page's surface.
QColor famousReadableOutcomeColor(FamousOutcome::Kind kind, bool dark);

class FamousPlayerFace;

// One row of the players list: avatar with flag, name and rating badge, the
// games count and the coloured win, draw and loss counters, a chevron. Only
// the avatar is a widget of its own; the rest is drawn by the page's one
// hidden face, so a page of rows is a few widgets instead of a hundred.
class FamousPlayerCard : public QPushButton {
public:
    struct Texts {
        QString name;
        std::optional<qint64> rating;
        QString games;
        qint64 wins = 0, draws = 0, losses = 0;
        bool operator==(const Texts&) const = default;
    };
    FamousPlayerCard(const FamousPlayer& player, bool dark, FamousPlayerFace* face, QWidget* parent = nullptr);
    UserAvatar* avatar() const { return avatar_; }
    const Texts& texts() const { return texts_; }
    // The tone its win, draw or loss counter is drawn in.
    QColor counterColour(FamousOutcome::Kind kind) const { return famousReadableOutcomeColor(kind, dark_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    UserAvatar* avatar_ = nullptr;
    QPointer<FamousPlayerFace> face_;
    Texts texts_;
    bool dark_ = false;
};

// Covers the kept rows while the next page loads: a light veil of the
// surface colour that takes their taps, with a turning ring in its middle.
class FamousVeil : public QWidget {
public:
    FamousVeil(const QColor& surface, const QColor& ring, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor surface_;
    QWidget* ring_;
};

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
    QPushButton* brightnessButton() const { return brightness_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The players' rows share the list's height (at least 72 high); fresh data draws them 4 higher.
    int playerRowHeight(bool fresh) const;
    void show_();
    void showPlayers();
    void showGames();
    QWidget* pagingRow(int page, int pages, qint64 total, const QString& unit);
    QWidget* errorView(const QString& error, std::function<void()> retry);
    QWidget* spinner();

    ProviderContainer& container_;
    std::optional<QString> selected_;
    int playersPage_ = 1;
    int gamesPage_ = 1;
    std::optional<QString> query_;
    std::optional<FamousPlayersPageData> lastPlayers_;
    ProviderSubscription sub_;
    std::vector<ProviderSubscription> openings_;
    LibraryHeader* header_ = nullptr;
    FadeButton* brightness_ = nullptr;
    QLineEdit* search_;
    QWidget* searchRow_ = nullptr;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
    bool placed_ = false;  // the list is built once the page is in its window
};

// "/analytic/chess": a score sheet of a chess game (no chess rules here).
class ChessGameRecordPage : public QWidget {
    Q_OBJECT
public:
    ChessGameRecordPage(ProviderContainer& container, const NavigationState& state, QWidget* parent = nullptr);
};

}  // namespace pelvaro
