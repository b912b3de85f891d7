/*
 * Looks up one rating or record by scanning the figures' lists in order, so the first match wins.
 * A lookup without a match gives nullopt, except the record of a kind alone, which gives zeros.
 * The providers supply an owner with empty figures and the text key that per-player caches watch.
 */
#include "services/player_figures.h"

#include "services/http_client.h"

namespace pelvaro {

std::optional<int> PlayerFigures::rating(GameKind kind) const {
    for (const PlayerRating& r : ratings)
        if (r.gameKind == kind) return r.elo;
    return std::nullopt;
}

std::optional<int> PlayerFigures::rating(GameKind kind, TimeType timeType) const {
    for (const PlayerRating& r : ratings)
        if (r.gameKind == kind && r.timeType == timeType) return r.elo;
    return std::nullopt;
}

// Only an entry without a time class counts as the total; those of single time classes are not
// added up in its place.
PlayerRecord PlayerFigures::record(GameKind kind) const {
    for (const PlayerRecord& r : records)
        if (r.gameKind == kind && !r.timeType) return r;
    PlayerRecord none;
    none.gameKind = kind;
    return none;
}

std::optional<PlayerRecord> PlayerFigures::record(GameKind kind, TimeType timeType) const {
    for (const PlayerRecord& r : records)
        if (r.gameKind == kind && r.timeType == timeType) return r;
    return std::nullopt;
}

namespace {

// Until the app installs the account's owner: nobody's figures, and a screen's
// request goes out as it is.
class NoPlayerFigures : public PlayerFiguresNotifier {
public:
    void refresh() override {}
    void send(const std::shared_ptr<ApiClient>& client, const ApiRequestPtr& request,
              std::function<void(const ApiOutcome&)> done) override {
        client->send(request, std::move(done));
    }
};

}  // namespace

const NotifierProvider<PlayerFiguresNotifier> playerFiguresProvider{
    "playerFiguresProvider",
    [](Ref&) -> std::unique_ptr<PlayerFiguresNotifier> { return std::make_unique<NoPlayerFigures>(); }};

// Player "u7" after two refreshes gives "u7/2". `generation` is left out, so a load that was not
// asked for as a refresh keeps the key.
const DerivedProvider<QString> playerFiguresKeyProvider{"playerFiguresKeyProvider", [](Ref& ref) {
    const PlayerFigures figures = ref.watch(playerFiguresProvider);
    return figures.userId + QLatin1Char('/') + QString::number(figures.refreshes);
}};

}  // namespace pelvaro
