#pragma once

// The signed-in player's figures as every screen shows them: ratings per game
// kind and time class; per game kind, and per kind and time class, the games,
// wins, draws, losses and the accuracy of the analysed moves.
// One owner fills them from the server (the account layer's, installed by the
// app); screens of every layer read them here and pick the entry they show.

#include "core/enums.h"
#include "core/provider_container.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

struct ApiRequest;
class ApiClient;
class ApiOutcome;

struct PlayerRating {
    GameKind gameKind = GameKind::xiangqi;
    TimeType timeType = TimeType::blitz;
    int elo = 0;
    bool operator==(const PlayerRating&) const = default;
};

struct PlayerRecord {
    GameKind gameKind = GameKind::xiangqi;
    std::optional<TimeType> timeType;  // none: every time class
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    double winRate = 0;  // percent, one decimal, as the server rounds it
    std::optional<double> accuracy;  // percent; none until the server's analysis is in
    bool operator==(const PlayerRecord&) const = default;
};

struct PlayerFigures {
    QString userId;       // empty: nobody signed in
    bool loaded = false;  // the server's figures are in (else only the sign-in's ratings)
    quint64 generation = 0;  // counts every load of the profile, so a screen can tell a refresh
    quint64 refreshes = 0;   // counts the refreshes asked for (after games), not the first load
    QList<PlayerRating> ratings;  // in the server's order
    QList<PlayerRecord> records;

    // The first rating of the kind, whatever its time class.
    std::optional<int> rating(GameKind kind) const;
    std::optional<int> rating(GameKind kind, TimeType timeType) const;
    // Of every time class; zeros when the server named none.
    PlayerRecord record(GameKind kind) const;
    // Of one time class; none until the server has answered for it.
    std::optional<PlayerRecord> record(GameKind kind, TimeType timeType) const;
    bool operator==(const PlayerFigures&) const = default;
};

class PlayerFiguresNotifier : public Notifier<PlayerFigures> {
public:
    PlayerFiguresNotifier() : Notifier<PlayerFigures>(PlayerFigures{}) {}
    // Asks the server again (after a finished game); the state changes when it answers.
    virtual void refresh() = 0;
    // A screen's own request about the signed-in player (its profile, its
    // statistics), sent by the owner: the figures it holds are read from the
    // very reply the screen shows, so the two cannot differ. `done` gets the
    // outcome as the client gave it, after the owner has read it.
    virtual void send(const std::shared_ptr<ApiClient>& client, const std::shared_ptr<ApiRequest>& request,
                      std::function<void(const ApiOutcome&)> done) = 0;
};

// The owner. By default nobody's figures; the app installs the account
// layer's owner (`accountProviders()`), which follows the signed-in user
// (cleared at once on sign-out and on a switch, loaded again for the new one).
extern const NotifierProvider<PlayerFiguresNotifier> playerFiguresProvider;

// The player and the refreshes after their games. Per-player caches watch it:
// another player, or a finished game, asks the server again, so no entry
// keeps what a player who has signed out saw.
extern const DerivedProvider<QString> playerFiguresKeyProvider;

}  // namespace pelvaro
