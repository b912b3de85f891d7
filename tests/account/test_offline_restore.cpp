// Rebuilding the current user from the stored profile while the server is down.
#include "account/current_user.h"
#include "account/offline_restore.h"
#include "account/user_storage.h"
#include "core/local_store.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "fake_key_stores.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// The order of the members matters: the store needs the path of dir, and the container is given
// the store. They are destroyed in reverse, so the directory is removed last.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    ProviderContainer c;
    // The flag is captured by value because the override can run after the constructor has
    // returned, when the parameter no longer exists.
    explicit World(bool live)
        : c(std::vector<Override>{
              localStoreProvider.overrideWithValue(store),
              secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
              serverLiveProvider.overrideWith([live](Ref&) { return live; })}) {}
    std::optional<CurrentUser> user() { return c.read(currentUserProvider).user(); }
};

UserProfile guestProfile() {
    UserProfile p;
    p.id = "g1";
    p.username = "guest_1";
    p.displayName = "Khách";
    // The guest has an email on purpose: the restore must leave it out, which could not be seen if
    // it were empty here.
    p.email = "g1@guest.local";
    p.isGuest = true;
    p.avatarUrl = "assets/images/avatar/avatar3.png";
    p.countryCode = "VN";
    return p;
}

ProfileRating rating(std::optional<int> gameId, std::optional<int> timeId, std::optional<QString> game,
                     std::optional<QString> time, int elo) {
    // The last field stays empty, so the converted entry is expected to have no rank title.
    return ProfileRating{gameId, timeId, game, time, elo, std::nullopt};
}

}  // namespace

// Qt Test columns need these types known to the meta-type system. The macros have to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ProfileRating)
Q_DECLARE_METATYPE(GameKind)
Q_DECLARE_METATYPE(TimeType)

class OfflineRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void convertsARating_data() {
        QTest::addColumn<ProfileRating>("stored");
        QTest::addColumn<GameKind>("kind");
        QTest::addColumn<TimeType>("time");
        QTest::newRow("texts") << rating(std::nullopt, std::nullopt, "xiangqi_hidden", "rapid", 1300)
                               << GameKind::xiangqi_hidden << TimeType::rapid;
        // The texts are matched with their case, so "Xiangqi" and "Bullet" are not recognised. A
        // text that is present still wins over the id, and the result is the same chess and blitz
        // as with nothing given.
        QTest::newRow("capital text stays chess") << rating(2, 1, "Xiangqi", "Bullet", 1300) << GameKind::chess
                                                  << TimeType::blitz;
        // Without texts the ids decide: game 3 gives xiangqi_hidden and time 4 gives classical.
        QTest::newRow("ids only") << rating(3, 4, std::nullopt, std::nullopt, 1300) << GameKind::xiangqi_hidden
                                  << TimeType::classical;
        // Game and time are worked out separately: the game comes from its id while the missing
        // time falls back to blitz.
        QTest::newRow("game id, no time at all") << rating(3, std::nullopt, std::nullopt, std::nullopt, 1300)
                                                 << GameKind::xiangqi_hidden << TimeType::blitz;
        // Id 3 alone would give xiangqi_hidden, as in the rows above, but the text "xiangqi" is
        // taken first.
        QTest::newRow("text wins over id") << rating(3, 1, "xiangqi", "classical", 1300) << GameKind::xiangqi
                                           << TimeType::classical;
        QTest::newRow("neither") << rating(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1300)
                                 << GameKind::chess << TimeType::blitz;
    }
    void convertsARating() {
        QFETCH(ProfileRating, stored);
        QFETCH(GameKind, kind);
        QFETCH(TimeType, time);
        const RatingEntry e = ratingEntryFromProfileRating(stored);
        QCOMPARE(e.gameKind, kind);
        QCOMPARE(e.timeType, time);
        QCOMPARE(e.elo, 1300);
        QVERIFY(!e.rankTitle);
    }

    void serverLiveLeavesTheStoreAlone() {
        World w(true);
        // A value that a read would remove as unreadable.
        QVERIFY(w.store->setString(UserStorage::kProfileKey, "{not json"));
        // A false answer means nothing was restored. The broken text being still there shows that
        // the stored profile was not even read.
        QVERIFY(!restoreStoredUserIfOffline(w.c));
        QVERIFY(w.store->contains(UserStorage::kProfileKey));
        QVERIFY(w.c.read(currentUserProvider).isLoading());
    }

    void offlineRestoresTheStoredGuest() {
        World w(false);
        UserProfile p = guestProfile();
        // An empty list is stored here, not a missing one, and the restored user must have no
        // ratings.
        p.ratings = QList<ProfileRating>{};
        QVERIFY(w.c.read(userStorageProvider)->saveUserProfile(p));
        QVERIFY(restoreStoredUserIfOffline(w.c));
        const auto u = w.user();
        QVERIFY(u);
        QCOMPARE(u->id, QString("g1"));
        QCOMPARE(u->displayName, std::optional<QString>("Khách"));
        // The stored email of a guest is not passed on; the registered user in the next test keeps
        // theirs.
        QVERIFY(!u->email);
        QVERIFY(u->isGuest);
        QCOMPARE(u->avatarUrl, p.avatarUrl);
        QCOMPARE(u->countryCode, std::optional<QString>("VN"));
        QVERIFY(u->ratings.isEmpty());
    }

    void aRegisteredUserKeepsTheEmailAndIdOnlyRatings() {
        World w(false);
        UserProfile p = guestProfile();
        p.isGuest = false;
        p.email = "tu@example.org";
        // As the server sends it: the elo as text and the game by its id.
        p.ratings = QList<ProfileRating>{ProfileRating::fromJson({{"elo_value", "1520"}, {"game_type_id", 3}}),
                                         rating(2, 2, "xiangqi", "blitz", 1234)};
        QVERIFY(w.c.read(userStorageProvider)->saveUserProfile(p));
        QVERIFY(restoreStoredUserIfOffline(w.c));
        const auto u = w.user();
        QVERIFY(u);
        QCOMPARE(u->email, std::optional<QString>("tu@example.org"));
        QCOMPARE(u->ratings.size(), 2);
        // The ratings keep their stored order, so index 0 is the one known by id only and index 1
        // the one with texts.
        QCOMPARE(u->ratings[0].gameKind, GameKind::xiangqi_hidden);
        QCOMPARE(u->ratings[0].elo, 1520);
        QCOMPARE(u->ratings[1].gameKind, GameKind::xiangqi);
    }

    void nothingStoredOrUnreadableLeavesTheUser() {
        World w(false);
        // The first call finds nothing stored and the second finds text that cannot be read. Both
        // must answer false.
        QVERIFY(!restoreStoredUserIfOffline(w.c));
        QVERIFY(w.store->setString(UserStorage::kProfileKey, "{not json"));
        QVERIFY(!restoreStoredUserIfOffline(w.c));
        // A failed restore leaves the user loading; it does not count as being signed out.
        QVERIFY(w.c.read(currentUserProvider).isLoading());
    }
};

QTEST_GUILESS_MAIN(OfflineRestoreTest)
#include "test_offline_restore.moc"
