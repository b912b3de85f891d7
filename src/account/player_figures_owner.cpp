#include "services/player_figures.h"

#include "account/account_models.h"
#include "account/current_user.h"
#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <QUrl>

#include <algorithm>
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
    // The per-kind records are the profile's; the time classes' and the
    // accuracies come with the analysis replies.
    QList<PlayerRecord> kept;
    for (const PlayerRecord& r : figures.records) {
        if (r.timeType) {
            kept.append(r);
        } else if (r.accuracy) {
            PlayerRecord only;
            only.gameKind = r.gameKind;
            only.accuracy = r.accuracy;
            kept.append(only);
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
            for (const PlayerRecord& k : kept)
                if (k.gameKind == kind && !k.timeType) rec.accuracy = k.accuracy;
            figures.records.append(rec);
        }
    }
    for (const PlayerRecord& k : kept)
        if (k.timeType || std::none_of(figures.records.begin(), figures.records.end(), [&](const PlayerRecord& r) {
                return r.gameKind == k.gameKind && !r.timeType;
            }))
            figures.records.append(k);
}

std::optional<double> number(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The "data" of "/api/users/<id>/analysis?type=…[&time_control=…]": the
// accuracy of "move_quality", else of "basic_stats" (as the statistics read
// it); a time class's reply also gives that class's games and results.
void readAnalysis(const Json& data, GameKind kind, std::optional<TimeType> timeType, PlayerFigures& figures) {
    const Json none = Json::object();
    const auto basicIt = data.find("basic_stats");
    const Json& basic = basicIt != data.end() && basicIt->is_object() ? *basicIt : none;
    const auto qualityIt = data.find("move_quality");
    const Json& quality = qualityIt != data.end() && qualityIt->is_object() ? *qualityIt : none;
    std::optional<double> accuracy = number(quality, "accuracy");
    if (!accuracy) accuracy = number(basic, "accuracy");
    PlayerRecord* rec = nullptr;
    for (PlayerRecord& r : figures.records)
        if (r.gameKind == kind && r.timeType == timeType) rec = &r;
    if (!rec) {
        PlayerRecord fresh;
        fresh.gameKind = kind;
        fresh.timeType = timeType;
        figures.records.append(fresh);
        rec = &figures.records.last();
    }
    rec->accuracy = accuracy.value_or(0.0);
    if (!timeType) return;
    rec->games = count(basic, "total_games");
    rec->wins = count(basic, "wins");
    rec->draws = count(basic, "draws");
    rec->losses = count(basic, "losses");
    rec->winRate = number(basic, "win_rate").value_or(0.0);
}

struct AnalysisAsk {
    GameKind kind;
    const char* type;
    std::optional<TimeType> timeType;
    const char* timeControl;
};

// The statistics' kinds, each of every time class and of each one.
QList<AnalysisAsk> analysisAsks() {
    QList<AnalysisAsk> asks;
    for (const auto& [kind, type] : {std::pair{GameKind::xiangqi, "xiangqi"},
                                     std::pair{GameKind::xiangqi_hidden, "xiangqi_hidden"},
                                     std::pair{GameKind::chess, "chess"}}) {
        asks.append({kind, type, std::nullopt, nullptr});
        for (const auto& [timeType, control] : {std::pair{TimeType::bullet, "bullet"}, std::pair{TimeType::blitz, "blitz"},
                                                std::pair{TimeType::rapid, "rapid"}})
            asks.append({kind, type, timeType, control});
    }
    return asks;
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
        const QString path =
            QStringLiteral("/api/users/") + QString::fromUtf8(QUrl::toPercentEncoding(id)) + QStringLiteral("/analysis");
        for (const AnalysisAsk& ask : analysisAsks()) {
            auto request = ApiClient::makeRequest("GET", path);
            request->query = {{QStringLiteral("type"), QString::fromLatin1(ask.type)}};
            if (ask.timeControl) request->query.append({QStringLiteral("time_control"), QString::fromLatin1(ask.timeControl)});
            client->send(request, [this, alive, asked, id, ask](const ApiOutcome& outcome) {
                if (alive.expired() || isDisposed() || asked != asked_ || state().userId != id) return;
                if (!outcome.ok() || outcome.response().status != 200) return;
                const Json& body = outcome.response().data;
                const auto data = body.is_object() ? body.find("data") : body.end();
                if (!body.is_object() || data == body.end() || !data->is_object()) return;
                // A server that ignores the time class answers for them all: not that class's figures.
                if (ask.timeControl) {
                    const auto filters = data->find("filters");
                    if (filters == data->end() || !filters->is_object() ||
                        filters->value("time_control", std::string()) != ask.timeControl)
                        return;
                }
                PlayerFigures next = state();
                readAnalysis(*data, ask.kind, ask.timeType, next);
                setState(std::move(next));
            });
        }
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
