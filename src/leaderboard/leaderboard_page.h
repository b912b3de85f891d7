#pragma once

// "/leaderboard": the rating and good-move boards of one game type at a time,
// each with the signed-in player's own place; a row opens the player card.

#include "core/provider_container.h"
#include "leaderboard/leaderboard_state.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QWidget>

#include <functional>
#include <utility>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;

namespace pelvaro {

class AppRouter;

class LeaderboardPage : public QWidget {
    Q_OBJECT
public:
    explicit LeaderboardPage(ProviderContainer& container, QWidget* parent = nullptr);
    LeaderboardState* state() const { return state_; }
    // The countdown's "now"; tests pin it.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void rebuildChips();
    // New rows (or their loading and error views) under chips that still show the choice.
    void rebuildBody();
    void onStateChanged();
    QWidget* buildBody();
    QWidget* loadingView();
    QWidget* errorView(const QString& error, std::function<void()> retry);
    QPushButton* chip(const QString& text, const QString& image, uint glyph, bool selected, const QString& name);
    void openCard(const QString& userId);

    ProviderContainer& container_;
    LeaderboardState* state_;
    std::function<QDateTime()> now_;
    QWidget* column_ = nullptr;
    QHBoxLayout* gameChips_ = nullptr;
    QHBoxLayout* tabs_ = nullptr;
    QVBoxLayout* bodyHolder_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* title_ = nullptr;
    // The game type and board the chips were built for.
    std::pair<GameKind, LeaderboardTab> chipsShow_{};
    void askBackdrop();
    // The dark theme lays the rows on the app's dark page ground instead of the pattern.
    bool darkGround() const;

    QImage backdrop_;
    QString backdropKey_;
    QString backdropAsked_;  // the key of the backdrop being made
    QFuture<QImage> backdropJob_;
};

void installLeaderboardPage(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
