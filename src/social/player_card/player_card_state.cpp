/*
 * Holds what a player card shows and does: it loads one profile, picks the statistics to display,
 * derives the buttons from the friendship status, and runs the friend actions. Getters read
 * profile_ as the last successful load() left it, and changed() tells the view to read them again.
 * Most actions go through runAction, which reports the result, refreshes the overview counters,
 * asks the view to close and then reloads the lists the action touched. Replies can arrive after
 * the card has closed or been destroyed, so callbacks that use the object first test a weak copy
 * of alive_, then shown_.
 */
#include "social/player_card/player_card_state.h"

#include "services/failure_text.h"
#include "services/player_figures.h"

#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "shell/popups/notices.h"
#include "social/friends/friend_holders.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <cmath>

namespace pelvaro {

// The list is built once and stores translation ids, not translated words; label() looks the text
// up on each call.
const QList<CardGameType>& cardGameTypes() {
    static const QList<CardGameType> types{
        {QStringLiteral("xiangqi"), /*% "Xiangqi" */ QT_TRID_NOOP("common_xiangqi"),
         QStringLiteral("images/Icons/king.webp"), 0xE2E5, ThemeToken::playerCardXiangqiInk},
        {QStringLiteral("xiangqi_hidden"), nullptr,
         QStringLiteral("images/Icons/hide.webp"), 0xF4A0, ThemeToken::playerCardHiddenInk},
    };
    return types;
}

QString CardGameType::label() const { return labelId ? qtTrId(labelId) : hiddenVariantName(); }

// Ownership is tested before the status, so the viewer's own card gets no buttons whatever status
// came with the profile.
CardActions cardActionsFor(const QString& status, bool ownCard) {
    if (ownCard) return CardActions::none;
    if (status == QLatin1String("friend")) return CardActions::friendActions;
    if (status == QLatin1String("request_sent")) return CardActions::cancelRequest;
    if (status == QLatin1String("request_received")) return CardActions::respondToRequest;
    if (status == QLatin1String("blocked")) return CardActions::unblock;
    if (status == QLatin1String("blocked_by_user")) return CardActions::blockedByUser;
    return CardActions::sendRequest;
}

// A block that is present wins even when it counts zero games; only an absent one falls through.
// With key "xiangqi_hidden" absent, no overall, chess at 4 games and 1 win, and xiangqi at 6 games
// and 4 wins, the sum is 10 games and 5 wins, so the rate is 50.0.
GameTypeStats chooseCardStats(const PlayerGameStats& stats, const QString& key) {
    if (auto s = stats.of(key)) return *s;
    if (stats.overall) return *stats.overall;
    GameTypeStats sum;
    for (const auto& part : {stats.chess, stats.xiangqi, stats.xiangqiHidden}) {
        if (!part) continue;
        sum.totalGames += part->totalGames;
        sum.wins += part->wins;
        sum.losses += part->losses;
        sum.draws += part->draws;
    }
    // The rate comes from the summed counts, because averaging the parts' rates would weigh a type
    // with 4 games like one with 400. The casts prevent integer division, and the test avoids
    // dividing by zero.
    sum.winRate = sum.totalGames < 1 ? 0.0 : double(sum.wins) / double(sum.totalGames) * 100.0;
    return sum;
}

// QString::number ignores the locale, which keeps the point; QLocale would write a comma in some
// languages.
QString oneDecimalText(double value) { return QString::number(value, 'f', 1); }

// winRate is taken as a percentage already, not as a share of one: 33.333 reads "33.3%".
QString cardWinRateText(const GameTypeStats& stats) {
    if (stats.totalGames == 0) return QStringLiteral("---");
    return oneDecimalText(stats.winRate) + QLatin1Char('%');
}

// An invalid time gives an empty text, since QDate::toString returns one for an invalid date.
QString cardDateText(const QDateTime& when) {
    // The date as written on the wire: a time sent in UTC shows its UTC date.
    return when.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// api_ is built from the member client_, because the parameter has been moved from by then. This
// relies on client_ being declared before api_ in the class. Nothing is requested here: loading_
// starts true and stays so until a load() is answered.
PlayerCardState::PlayerCardState(ProviderContainer& container, QString userId, std::shared_ptr<ApiClient> client,
                                 QObject* parent)
    : QObject(parent), container_(container), userId_(std::move(userId)), client_(std::move(client)), api_(client_) {}

// Callbacks keep only weak pointers to alive_, so dropping the one owner makes them all see the
// object as gone.
PlayerCardState::~PlayerCardState() { alive_.reset(); }

QString PlayerCardState::viewerId() const { return currentUserIdOf(container_); }

// False until a profile has loaded, and false with nobody signed in, even if the profile's id were
// empty too.
bool PlayerCardState::isOwnCard() const {
    const QString me = viewerId();
    return profile_ && !me.isEmpty() && me == profile_->userId;
}

CardActions PlayerCardState::actions() const {
    return profile_ ? cardActionsFor(profile_->friendStatus, isOwnCard()) : CardActions::none;
}

// Without a profile this returns default statistics rather than failing, so the view may call it
// while loading.
GameTypeStats PlayerCardState::shownStats() const {
    return profile_ ? chooseCardStats(profile_->gameStats, selectedGameType_) : GameTypeStats{};
}

// May be called again for a reload. The old profile_ stays readable meanwhile, and a failed reload
// sets error_ beside it instead of clearing it.
void PlayerCardState::load() {
    loading_ = true;
    error_.reset();
    // Numbers the request so that only the latest reply counts: if a second load() raises the
    // serial from 1 to 2, the reply to request 1 is dropped when it arrives.
    const int serial = ++loadSerial_;
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    // The player's own card is a reply the owner of the figures reads too.
    PlayerProfileApi::Sender send;
    // viewerId() is empty while nobody is signed in, so without the first test an empty userId_
    // would pass for the player's own. For other players send stays empty and the request goes
    // straight through the client.
    if (!userId_.isEmpty() && userId_ == viewerId()) {
        ProviderContainer* c = &container_;
        send = [c](const std::shared_ptr<ApiClient>& client, const ApiRequestPtr& request, ApiCallback done) {
            c->notifier(playerFiguresProvider).send(client, request, std::move(done));
        };
    }
    api_.getProfile(userId_, [this, alive, serial](PlayerProfileResult r) {
        // The alive test must come first, because shown_ and loadSerial_ are read through this.
        if (alive.expired() || !shown_ || serial != loadSerial_) return;
        if (r.ok()) {
            profile_ = std::move(r.profile);
        } else {
            error_ = r.errorText;
        }
        loading_ = false;
        emit changed();
    }, send);
}

// An unknown key is accepted; chooseCardStats then falls back to the overall figures or the sum.
void PlayerCardState::selectGameType(const QString& key) {
    if (key == selectedGameType_) return;
    selectedGameType_ = key;
    emit changed();
}

// Nothing sets shown_ back to true, so a closed state cannot be shown again.
void PlayerCardState::markClosed() { shown_ = false; }

// Without a theme the card counts as light.
bool PlayerCardState::dark() const {
    const auto theme = container_.read(themeControllerProvider);
    return theme && theme->colors().isDark();
}

void PlayerCardState::notice(const QString& text, const QColor& fill) {
    // The level is read off the fill: more green than red means success, anything else, a tie
    // included, means error. A new fill colour must keep to that or its notice gets the wrong
    // level.
    AppNotice n = AppNotice::create(fill.green() > fill.red() ? NoticeLevel::success : NoticeLevel::error, text, QString());
    n.fill = fill;
    NoticeList::add(&container_, n);
}

namespace {
// The friend actions' snack bars: the notices' green and red, the same in both themes.
QColor noticeColour(ThemeToken role) { return themeToken(Brightness::light, kAppVisualStyle, role); }
}  // namespace

// Runs one friend action. `steps` does the requests and must call its `next` once, with an empty
// text for success or the error otherwise. A failure shows a notice and leaves the card open for
// another try.
void PlayerCardState::runAction(Step steps, const QString& successText, const QString& failurePrefix,
                                QList<Reload> reloads) {
    std::weak_ptr<bool> alive = alive_;
    steps([this, alive, successText, failurePrefix, reloads](QString error) {
        if (alive.expired() || !shown_) return;
        if (!error.isEmpty()) {
            notice(failurePrefix + failureTextFor(error), noticeColour(ThemeToken::noticeRed));
            return;
        }
        notice(successText, noticeColour(ThemeToken::noticeGreen));
        // The refresh calls back even when its request fails, so the card closes either way. The
        // tests are repeated inside because the card can go away during this second request.
        refreshOverviewCounters([this, alive, reloads] {
            if (alive.expired() || !shown_) return;
            shown_ = false;
            // Taken before the signal, since a slot may delete this object; `reloads` is the
            // lambda's own copy for the same reason.
            ProviderContainer& c = container_;
            emit closeRequested();
            // The card may be gone now; only the container is used below.
            for (Reload r : reloads) {
                switch (r) {
                case Reload::friends: c.notifier(friendHttpControllerProvider).refresh(); break;
                case Reload::received: c.notifier(receivedFriendRequestsProvider).refresh(); break;
                case Reload::sent: c.notifier(sentFriendRequestsProvider).refresh(); break;
                }
            }
        });
    });
}

// The step captures the repository and a copy of the id, not this, so the request itself does not
// depend on the card.
void PlayerCardState::sendFriendRequest() {
    auto repo = std::make_shared<FriendHttpRepository>(client_);
    const QString id = userId_;
    runAction([repo, id](auto next) { repo->sendFriendRequest(id, [next](SocialReply<Json> r) { next(r.error); }); },
              /*% "Friend request sent" */ qtTrId("social_friend_request_sent_2"),
              /*% "Sending failed: " */ qtTrId("social_sending_failed"), {Reload::sent});
}

// Cancelling needs a request id, but the card knows only the player's id. So the pending sent
// requests are fetched first and searched for the one addressed to this player.
void PlayerCardState::cancelRequest() {
    auto repo = std::make_shared<FriendHttpRepository>(client_);
    const QString id = userId_;
    runAction(
        [repo, id](auto next) {
            repo->getSentRequests(50, QStringLiteral("pending"), [repo, id, next](SocialReply<QList<FriendRequest>> r) {
                if (!r.ok()) return next(r.error);
                // The return leaves the whole callback, so the first match is cancelled and the
                // not-found error below is reached only without a match. Either way `next` is
                // called once.
                for (const auto& q : *r.value)
                    if (q.to_user_id == id)
                        return repo->cancelRequest(q.request_id, [next](SocialReply<Done> d) { next(d.error); });
                next(QStringLiteral("Exception: pending friend request to this player not found"));
            });
        },
        /*% "Friend request cancelled" */ qtTrId("social_friend_request_cancelled_3"),
        /*% "Cancelling failed: " */ qtTrId("social_cancelling_failed"), {Reload::sent});
}

// Finds the request id as cancelRequest does, but among received requests and by sender. The
// action is passed on unchanged, and anything other than "accept" is reported as declined.
void PlayerCardState::respond(const QString& action) {
    auto repo = std::make_shared<FriendHttpRepository>(client_);
    const QString id = userId_;
    const bool accept = action == QLatin1String("accept");
    runAction(
        [repo, id, action](auto next) {
            repo->getReceivedRequests(QStringLiteral("pending"), [repo, id, action, next](SocialReply<QList<FriendRequest>> r) {
                if (!r.ok()) return next(r.error);
                for (const auto& q : *r.value)
                    if (q.from_user_id == id)
                        return repo->respondToRequest(q.request_id, action, [next](SocialReply<Done> d) { next(d.error); });
                next(QStringLiteral("Exception: pending friend request from this player not found"));
            });
        },
        accept ? /*% "Friend request accepted" */ qtTrId("social_friend_request_accepted")
               : /*% "Friend request declined" */ qtTrId("social_friend_request_declined"),
        /*% "The action failed: " */ qtTrId("social_action_failed"), {Reload::received, Reload::sent});
}

void PlayerCardState::block() {
    auto repo = std::make_shared<FriendHttpRepository>(client_);
    const QString id = userId_;
    runAction([repo, id](auto next) { repo->blockUser(id, [next](SocialReply<Done> r) { next(r.error); }); },
              /*% "User blocked" */ qtTrId("social_user_blocked_2"),
              /*% "Blocking failed: " */ qtTrId("social_blocking_failed"),
              {Reload::friends, Reload::received});
}

void PlayerCardState::unblock() {
    auto repo = std::make_shared<FriendHttpRepository>(client_);
    const QString id = userId_;
    runAction([repo, id](auto next) { repo->unblockUser(id, [next](SocialReply<Done> r) { next(r.error); }); },
              /*% "User unblocked" */ qtTrId("social_user_unblocked"),
              /*% "Unblocking failed: " */ qtTrId("social_unblocking_failed"), {Reload::friends});
}

// Goes through the friend controller instead of runAction, so no counters are refreshed and no
// list is reloaded from here. The error's own text is not shown, and the colours follow the
// current theme.
void PlayerCardState::unfriend() {
    std::weak_ptr<bool> alive = alive_;
    container_.notifier(friendHttpControllerProvider).removeFriend(userId_, [this, alive](QString error) {
        if (alive.expired() || !shown_) return;
        // Read before closeRequested, because dark() needs the object and the success notice is
        // made after the signal.
        const bool isDark = dark();
        if (!error.isEmpty()) {
            notice(/*% "An error occurred, please try again." */ qtTrId("social_error_occurred_please_try_again"),
                   themeToken(isDark ? Brightness::dark : Brightness::light, kAppVisualStyle, ThemeToken::error));
            return;
        }
        shown_ = false;
        ProviderContainer& c = container_;
        emit closeRequested();
        AppNotice n = AppNotice::create(NoticeLevel::success,
                                        /*% "Friend removed successfully!" */ qtTrId("social_friend_removed_successfully"),
                                        QString());
        n.fill = themeToken(isDark ? Brightness::dark : Brightness::light, kAppVisualStyle, ThemeToken::success);
        n.lifeMs = 2000;
        // Added through the container directly, as notice() is a member and the object may be gone
        // by now.
        NoticeList::add(&c, n);
    });
}

// The reply handler captures the container and a weak client but not this, so the counters are
// still updated if the card is destroyed meanwhile. They are left alone once the client is gone or
// when "data" is not an object.
void PlayerCardState::refreshOverviewCounters(std::function<void()> done) {
    consolePrint(QStringLiteral("🔍 [PlayerProfileDialog] Refreshing friends overview counts..."));
    ProviderContainer* c = &container_;
    std::weak_ptr<ApiClient> weak = client_;
    client_->get(QStringLiteral("/api/friends/overview"), [c, weak, done](const ApiOutcome& outcome) {
        try {
            // Throwing sends a failed request down the same path as an unreadable body: it is
            // logged and `done` still runs.
            if (!outcome.ok()) throw std::runtime_error(clientFailureText(outcome.error()).toStdString());
            const Json& body = outcome.response().data;
            socialDebug(QStringLiteral("🔍 [PlayerProfileDialog] Overview response: "), body);
            if (!weak.expired() && body.is_object() && body.contains("data") && body["data"].is_object())
                FriendNotice::applyOverview(*c, body["data"]);
        } catch (const std::exception& e) {
            consolePrint(QStringLiteral("🔍 [PlayerProfileDialog] Overview refresh failed: ") + QString::fromUtf8(e.what()));
        }
        // Outside the try, so an exception from `done` is not logged as a failed refresh.
        if (done) done();
    });
}

}  // namespace pelvaro

#include "moc_player_card_state.cpp"
