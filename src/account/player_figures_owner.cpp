#include "services/player_figures.h"

#include "account/account_models.h"
#include "account/account_providers.h"
#include "account/current_user.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <QUrl>

#include <algorithm>
#include <limits>
#include <memory>

namespace pelvaro {

namespace {

QList<PlayerRating> ratingsOf(const CurrentUser& user) {
    QList<PlayerRating> out;
    for (const RatingEntry& r : user.ratings) out.append({r.gameKind, r.timeType, r.elo});
    return out;
}

using namespace strictjson;

// A count of games: a whole number the size of an int, else 0 (a number out
// of range converted as the library does is undefined).
constexpr IntegerRule kCount{.lo = 0, .hi = std::numeric_limits<int>::max(), .fractions = true, .forgiving = true};
// A share or an accuracy: any number, else none.
constexpr RealRule kShare{.forgiving = true};

// The "data" of "/api/users/<id>/profile": "ratings" (one per game and time
// type, as the sign-in profile lists them) and "game_stats" per rule set.
// Ratings stay as they were when the reply names none.
void readProfile(const Json& data, PlayerFigures& figures) {
    if (const Json* r = field(data, {"ratings"}); r && r->is_array()) {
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
    if (const Json* stats = field(data, {"game_stats"}); stats && stats->is_object()) {
        for (const auto& [key, kind] : {std::pair{"xiangqi", GameKind::xiangqi},
                                        std::pair{"xiangqi_hidden", GameKind::xiangqi_hidden},
                                        std::pair{"chess", GameKind::chess}}) {
            const Json* it = field(*stats, {key});
            if (!it || !it->is_object()) continue;
            PlayerRecord rec;
            rec.gameKind = kind;
            rec.games = int(integer(*it, {"total_games"}, kCount).value_or(0));
            rec.wins = int(integer(*it, {"wins"}, kCount).value_or(0));
            rec.draws = int(integer(*it, {"draws"}, kCount).value_or(0));
            rec.losses = int(integer(*it, {"losses"}, kCount).value_or(0));
            rec.winRate = real(*it, {"win_rate"}, kShare).value_or(0.0);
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

// The "data" of "/api/users/<id>/analysis?type=…[&time_control=…]": the
// accuracy of "move_quality", else of "basic_stats" (as the statistics read
// it); a time class's reply also gives that class's games and results.
void readAnalysis(const Json& data, GameKind kind, std::optional<TimeType> timeType, PlayerFigures& figures) {
    const Json& basic = fields(field(data, {"basic_stats"}));
    const Json& quality = fields(field(data, {"move_quality"}));
    std::optional<double> accuracy = real(quality, {"accuracy"}, kShare);
    if (!accuracy) accuracy = real(basic, {"accuracy"}, kShare);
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
    rec->games = int(integer(basic, {"total_games"}, kCount).value_or(0));
    rec->wins = int(integer(basic, {"wins"}, kCount).value_or(0));
    rec->draws = int(integer(basic, {"draws"}, kCount).value_or(0));
    rec->losses = int(integer(basic, {"losses"}, kCount).value_or(0));
    rec->winRate = real(basic, {"win_rate"}, kShare).value_or(0.0);
}

// What a reply's "type" and "time_control" name, as the statistics send them.
std::optional<GameKind> kindNamed(const QString& type) {
    if (type == QLatin1String("xiangqi")) return GameKind::xiangqi;
    if (type == QLatin1String("xiangqi_hidden")) return GameKind::xiangqi_hidden;
    if (type == QLatin1String("chess")) return GameKind::chess;
    return std::nullopt;
}

std::optional<TimeType> classNamed(const QString& control) {
    if (control == QLatin1String("bullet")) return TimeType::bullet;
    if (control == QLatin1String("blitz")) return TimeType::blitz;
    if (control == QLatin1String("rapid")) return TimeType::rapid;
    return std::nullopt;
}

QString queryValue(const ApiRequest& request, const char* key) {
    for (const auto& [k, v] : request.query)
        if (k == QLatin1String(key)) return v;
    return {};
}

bool hasQuery(const ApiRequest& request, const char* key) {
    return std::any_of(request.query.begin(), request.query.end(),
                       [key](const auto& item) { return item.first == QLatin1String(key); });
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
        // Before the state: the screens ask again as it changes, and their answers count.
        ++asked_;
        setState(std::move(next));
        load();
    }

    void dispose() override {
        alive_.reset();
        PlayerFiguresNotifier::dispose();
    }

    void send(const std::shared_ptr<ApiClient>& client, const ApiRequestPtr& request,
              std::function<void(const ApiOutcome&)> done) override {
        const QString id = state().userId;
        const quint64 asked = asked_;
        std::weak_ptr<int> alive = alive_;
        client->send(request, [this, alive, asked, id, request, done = std::move(done)](const ApiOutcome& outcome) {
            if (!alive.expired() && !isDisposed() && asked == asked_ && !id.isEmpty() && state().userId == id &&
                outcome.ok() && outcome.response().status == 200)
                take(id, *request, outcome.response().data);
            if (done) done(outcome);
        });
    }

private:
    static QString userPath(const QString& id, const char* tail) {
        return QStringLiteral("/api/users/") + QString::fromUtf8(QUrl::toPercentEncoding(id)) + QLatin1String(tail);
    }

    // The figures a reply about this player carries: its profile, or the
    // statistics of all time of one kind (of every class, or of one).
    void take(const QString& id, const ApiRequest& request, const Json& body) {
        const Json* data = field(fields(body), {"data"});
        if (!data || !data->is_object()) return;
        const QString path = request.path.section(QLatin1Char('?'), 0, 0);
        if (path == userPath(id, "/profile") || path == QStringLiteral("/api/users/") + id + QStringLiteral("/profile")) {
            PlayerFigures next = state();
            readProfile(*data, next);
            next.loaded = true;
            ++next.generation;
            setState(std::move(next));
            return;
        }
        if (path != userPath(id, "/analysis") || hasQuery(request, "from")) return;
        const auto kind = kindNamed(queryValue(request, "type"));
        if (!kind) return;
        std::optional<TimeType> timeType;
        if (hasQuery(request, "time_control")) {
            const QString control = queryValue(request, "time_control");
            timeType = classNamed(control);
            // A server that ignores the time class answers for them all: not that class's figures.
            // A time class of another type names no class (and must not throw out of the handler).
            const Json* named = field(fields(field(*data, {"filters"})), {"time_control"});
            if (!timeType || !named || *named != Json(control.toStdString())) return;
        }
        PlayerFigures next = state();
        readAnalysis(*data, *kind, timeType, next);
        setState(std::move(next));
    }

    // The profile: the ratings and the results per kind every screen starts from.
    void load() {
        const QString id = state().userId;
        if (id.isEmpty() || isDisposed()) return;
        std::shared_ptr<ApiClient> client;
        try {
            client = container_->read(apiClientProvider);
        } catch (...) {
            return;
        }
        send(client, ApiClient::makeRequest("GET", userPath(id, "/profile")), [](const ApiOutcome& outcome) {
            if (!outcome.ok()) consolePrint(QStringLiteral("[PlayerFigures] refresh failed"));
        });
    }

    void follow(const std::optional<CurrentUser>& user) {
        const QString id = user ? user->id : QString();
        if (id != state().userId) {
            PlayerFigures fresh;
            fresh.userId = id;
            fresh.generation = state().generation + 1;
            if (user) fresh.ratings = ratingsOf(*user);
            ++asked_;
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

Override accountPlayerFigures() {
    return playerFiguresProvider.overrideWith(
        [](Ref& ref) -> std::unique_ptr<PlayerFiguresNotifier> { return std::make_unique<AccountPlayerFigures>(ref); });
}

}  // namespace pelvaro
