#pragma once

// The player card without pixels: the profile load, the game type shown, the
// buttons that fit the friendship, and the friend actions behind them.

#include "core/provider_container.h"
#include "core/theme_tokens.h"
#include "social/player_card/player_profile.h"

#include <QColor>
#include <QObject>

#include <memory>

namespace pelvaro {

// The game types the card offers, in their order.
struct CardGameType {
    QString key;
    const char* labelId;  // none: the hidden variant, named by hiddenVariantName()
    QString label() const;
    QString iconAsset;
    uint fallbackIcon;
    // The type's rating mark (xiangqiMark, hiddenMark) as it reads on the card.
    ThemeToken ratingInk;
};
const QList<CardGameType>& cardGameTypes();

// What the action area holds for a friendship status.
enum class CardActions { none, sendRequest, cancelRequest, respondToRequest, unblock, friendActions, blockedByUser };
// The own card holds nothing; an unknown status is treated as "none".
CardActions cardActionsFor(const QString& friendStatus, bool ownCard);

// The statistics of `key`, else "overall", else the sum over chess, xiangqi
// and xiangqi_hidden with its win rate computed.
GameTypeStats chooseCardStats(const PlayerGameStats& stats, const QString& key);
// "---" without games, else the rate with one decimal and "%".
QString cardWinRateText(const GameTypeStats& stats);
// "dd/MM/yyyy" of the time as sent (no conversion to local time).
QString cardDateText(const QDateTime& when);
// One decimal with a point in every language: 45 -> "45.0".
QString oneDecimalText(double value);

class PlayerCardState : public QObject {
    Q_OBJECT
public:
    PlayerCardState(ProviderContainer& container, QString userId, std::shared_ptr<ApiClient> client,
                    QObject* parent = nullptr);
    ~PlayerCardState() override;

    const QString& userId() const { return userId_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<PlayerProfile>& profile() const { return profile_; }
    const QString& selectedGameType() const { return selectedGameType_; }
    // Empty while no user is signed in.
    QString viewerId() const;
    bool isOwnCard() const;
    CardActions actions() const;
    GameTypeStats shownStats() const;

    void load();
    void selectGameType(const QString& key);
    // The card went away: nothing that ends later changes or shows anything.
    void markClosed();
    bool shown() const { return shown_; }

    // The friend actions; each reports with a notice and closes the card when it succeeds.
    void sendFriendRequest();
    void cancelRequest();
    void respond(const QString& action);  // "accept" or "decline"
    void block();
    void unblock();
    void unfriend();
    // The home counters from "/api/friends/overview"; never fails.
    void refreshOverviewCounters(std::function<void()> done);

signals:
    void changed();
    void closeRequested();

private:
    enum class Reload { friends, received, sent };
    using Step = std::function<void(std::function<void(QString error)> next)>;
    void runAction(Step steps, const QString& successText, const QString& failurePrefix, QList<Reload> reloads);
    void notice(const QString& text, const QColor& fill);
    bool dark() const;

    ProviderContainer& container_;
    QString userId_;
    std::shared_ptr<ApiClient> client_;
    PlayerProfileApi api_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<PlayerProfile> profile_;
    QString selectedGameType_ = QStringLiteral("xiangqi");
    bool shown_ = true;
    int loadSerial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
