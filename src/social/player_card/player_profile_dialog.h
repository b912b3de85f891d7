#pragma once

// The player card: a modal panel over the window with a player's identity,
// presence, rating and statistics per rule set, dates and the friend actions.

#include "core/provider_container.h"
#include "social/player_card/player_card_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QGridLayout;
class QVBoxLayout;
class QScrollArea;

namespace pelvaro {

class ModalLayer;

class PlayerProfileDialog : public QWidget {
    Q_OBJECT
public:
    PlayerProfileDialog(ProviderContainer& container, const QString& userId, std::shared_ptr<ApiClient> client,
                        QWidget* parent = nullptr);
    ~PlayerProfileDialog() override;
    PlayerCardState* state() const { return state_; }
    QSize sizeHint() const override;
    // The window the chat, invitation and report open over once the card is gone.
    void setHost(QWidget* host) { host_ = host; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildContent();
    void addIdentity(QWidget* content, QVBoxLayout* col);
    QWidget* buildGameTypeSelector(QWidget* content);
    QWidget* buildRating(QWidget* content);  // none without ratings
    QGridLayout* buildStatistics(QWidget* content);
    void addDates(QWidget* content, QVBoxLayout* col);
    QWidget* buildActions(const PlayerProfile& profile);
    void openChat();
    void openInvite();
    void openReport();

    ProviderContainer& container_;
    PlayerCardState* state_;
    QPointer<QWidget> host_;
    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    int scrollPosition_ = 0;
};

// Opens the card for `userId` over `host`'s window, on the container's REST client;
// on `gameType`'s statistics when the card has that type, else on its first.
PlayerProfileDialog* showPlayerProfileDialog(ProviderContainer& container, QWidget* host, const QString& userId,
                                             const QString& gameType = {});
// Fills the player-card entry every list of players opens.
void installPlayerProfileDialog(ProviderContainer& container);

}  // namespace pelvaro
