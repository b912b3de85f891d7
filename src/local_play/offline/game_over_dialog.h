#pragma once

// The compact result dialog of the hidden-piece two-player page: the winner
// as White or Black, the reason and four actions.

#include "core/enums.h"
#include "local_play/offline/local_game.h"

#include <QFuture>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pelvaro {

PELVARO_ENUM(GameOverAction, findNewOpponent, requestNewGame, analyze, backToHome, dismissed)

QString gameOverWinnerText(GameResult winner, bool vietnamese);

// The theme's background and surface colours (header and buttons of the dialog).
QColor themedBackgroundColor(const QWidget* context);
QColor themedSurfaceColor(const QWidget* context);

class GameOverDialog : public QWidget {
    Q_OBJECT
public:
    GameOverDialog(GameOverResult result, std::function<void()> onFindNewOpponent,
                   std::function<void()> onRequestNewGame, std::function<void()> onAnalyze,
                   std::function<void()> onBackToHome, QWidget* parent = nullptr);

    const GameOverResult& result() const { return result_; }
    QString headerText() const;
    QString winnerText() const;
    QString reasonText() const;
    QPushButton* button(GameOverAction action) const;
    // Every text again in the language now in force.
    void retranslate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Colours again, for the theme in force.
    void restyle();

    GameOverResult result_;
    QWidget* headerBox_ = nullptr;
    QWidget* info_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* infoIcon_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* winner_ = nullptr;
    QLabel* reason_ = nullptr;
    QPushButton* buttons_[4] = {};
};

// A black barrier at 50 % that a tap does not close; each button closes the
// dialog with its action, then runs the page's handler.
QFuture<GameOverAction> showGameOverDialog(QWidget* context, const GameOverResult& result,
                                           std::function<void()> onAnalyze, std::function<void()> onBackToHome,
                                           std::function<void()> onRequestNewGame);

}  // namespace pelvaro
