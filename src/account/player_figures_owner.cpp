#include "services/player_figures.h"

#include "account/account_models.h"
#include "account/current_user.h"
#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <QUrl>

#include <memory>

namespace pelvaro {

namespace {

QList<PlayerRating> ratingsOf(const CurrentUser& user) {
    QList<PlayerRating> out;
    for (const RatingEntry& r : user.ratings) out.append({r.gameKind, r.timeType, r.elo});
    return out;
}

int count(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? int(it->get<double>()) : 0;
}

// The "data" of "/api/users/<id>/profile": "ratings" (one per game and time
// type, as the sign-in profile lists them) and "game_stats" per rule set.
// Ratings stay as they were when the reply names none.
void readProfile(const Json& data, PlayerFigures& figures) {
    if (const auto r = data.find("ratings"); r != data.end() && r->is_array()) {
        QList<PlayerRating> ratings;
        try {
            // As the sign-in profile names them, and read as the sign-in reads them.
            for (const Json& e : *r) {
                const ProfileRating p = ProfileRating::fromJson(e);
                ratings.append({parseGameKind(p.derivedGameType()), parseTimeType(p.derivedTimeType(), TimeType::blitz),
                                p.elo});
            }
            figures.ratings = ratings;
        } catch (const AccountTypeError&) {
            // A malformed list keeps the ratings there were.
        }
    }
    figures.records.clear();
    if (const auto stats = data.find("game_stats"); stats != data.end() && stats->is_object()) {
        for (const auto& [key, kind] : {std::pair{"xiangqi", GameKind::xiangqi},
                                        std::pair{"xiangqi_hidden", GameKind::xiangqi_hidden},
                                        std::pair{"chess", GameKind::chess}}) {
            const auto it = stats->find(key);
            if (it == stats->end() || !it->is_object()) continue;
            PlayerRecord rec;
            rec.gameKind = kind;
            rec.games = count(*it, "total_games");
            rec.wins = count(*it, "wins");
            rec.draws = count(*it, "draws");
            rec.losses = count(*it, "losses");
            const auto rate = it->find("win_rate");
            rec.winRate = rate != it->end() && rate->is_number() ? rate->get<double>() : 0.0;
            figures.records.append(rec);
        }
    }
}

// Follows the signed-in user: a sign-out or another user clears everything at
// once (no screen may show the previous player's figures while the new ones
// load), then the server's figures are asked for.
class AccountPlayerFigures : public PlayerFiguresNotifier {
public:
    explicit AccountPlayerFigures(Ref& ref) : container_(&ref.container()) {
        follow(ref.read(currentUserProvider).user());
        ref.listen(currentUserProvider, [this](const CurrentUserState& s) { follow(s.user()); });
    }

    void refresh() override {
        if (state().userId.isEmpty() || isDisposed()) return;
        PlayerFigures next = state();
        ++next.refreshes;
        setState(std::move(next));
        load();
    }

    void dispose() override {
        alive_.reset();
        PlayerFiguresNotifier::dispose();
    }

private:
    void load() {
        const QString id = state().userId;
        if (id.isEmpty() || isDisposed()) return;
        std::shared_ptr<ApiClient> client;
        try {
            client = container_->read(apiClientProvider);
        } catch (...) {
            return;
        }
        const quint64 asked = ++asked_;
        std::weak_ptr<int> alive = alive_;
        client->get(QStringLiteral("/api/users/") + QString::fromUtf8(QUrl::toPercentEncoding(id)) +
                        QStringLiteral("/profile"),
                    [this, alive, asked, id](const ApiOutcome& outcome) {
                        // Only the newest answer for the user still signed in.
                        if (alive.expired() || isDisposed() || asked != asked_ || state().userId != id) return;
                        if (!outcome.ok()) {
                            consolePrint(QStringLiteral("[PlayerFigures] refresh failed"));
                            return;
                        }
                        const Json& body = outcome.response().data;
                        const auto data = body.is_object() ? body.find("data") : body.end();
                        if (!body.is_object() || data == body.end() || !data->is_object()) return;
                        PlayerFigures next = state();
                        readProfile(*data, next);
                        next.loaded = true;
                        ++next.generation;
                        setState(std::move(next));
                    });
    }

    void follow(const std::optional<CurrentUser>& user) {
        const QString id = user ? user->id : QString();
        if (id != state().userId) {
            PlayerFigures fresh;
            fresh.userId = id;
            fresh.generation = state().generation + 1;
            if (user) fresh.ratings = ratingsOf(*user);
            setState(std::move(fresh));
            load();
            return;
        }
        if (!user) return;
        // The same player: a rating the game page just applied shows at once;
        // the server's answer to the refresh that follows a game settles it.
        PlayerFigures next = state();
        for (const PlayerRating& r : ratingsOf(*user)) {
            bool found = false;
            for (PlayerRating& mine : next.ratings)
                if (mine.gameKind == r.gameKind && mine.timeType == r.timeType) {
                    mine.elo = r.elo;
                    found = true;
                }
            if (!found) next.ratings.append(r);
        }
        setState(std::move(next));
    }

    ProviderContainer* container_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    quint64 asked_ = 0;
};

}  // namespace

const NotifierProvider<PlayerFiguresNotifier> playerFiguresProvider{
    "playerFiguresProvider",
    [](Ref& ref) -> std::unique_ptr<PlayerFiguresNotifier> { return std::make_unique<AccountPlayerFigures>(ref); }};

const DerivedProvider<QString> playerFiguresKeyProvider{"playerFiguresKeyProvider", [](Ref& ref) {
    const PlayerFigures figures = ref.watch(playerFiguresProvider);
    return figures.userId + QLatin1Char('/') + QString::number(figures.refreshes);
}};

}  // namespace pelvaro
