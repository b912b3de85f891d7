// The signed-in user every screen reads: rating updates, change notices and
// the avatars that follow it.
#include "account/current_user.h"
#include "shared/widgets/avatar.h"
#include "screenshots.h"

#include <QHBoxLayout>
#include <QtTest>

using namespace pelvaro;

namespace {

// The rank is fixed at 2, so two calls with the same key fill in the same values. That lets a test
// write an expected entry with title("trung_cap") instead of keeping the original.
RankTitle title(const char* key) {
    RankTitle t;
    t.key = key;
    t.rank = 2;
    return t;
}

// The order of the ratings matters: tests look up blitz, which has a title, at index 0 and rapid,
// which has none, at index 1. No avatarUrl is set, which is why this user shows as initials.
CurrentUser player() {
    CurrentUser u;
    u.id = "u1";
    u.username = "minh";
    u.displayName = "Minh";
    u.countryCode = "US";
    u.ratings = {RatingEntry{GameKind::xiangqi, TimeType::blitz, 1500, title("trung_cap")},
                 RatingEntry{GameKind::xiangqi, TimeType::rapid, 1480, std::nullopt}};
    return u;
}

}  // namespace

class CurrentUserTest : public QObject {
    Q_OBJECT
private slots:
    void updateEloKeepsOrderAndTitle() {
        ProviderContainer c;
        auto& n = c.notifier(currentUserProvider);
        n.setUser(player());
        // Only the blitz number moves, from 1500 to 1530. The entry must stay at index 0 with its
        // title, and the rapid entry must stay as it was.
        n.updateElo(GameKind::xiangqi, TimeType::blitz, 1530);
        auto u = c.read(currentUserProvider).user();
        // QVERIFY returns from the test when it fails, so the dereferences below run only with a
        // user present.
        QVERIFY(u);
        QCOMPARE(u->ratings.size(), 2);
        QCOMPARE(u->ratings[0], (RatingEntry{GameKind::xiangqi, TimeType::blitz, 1530, title("trung_cap")}));
        QCOMPARE(u->ratings[1], (RatingEntry{GameKind::xiangqi, TimeType::rapid, 1480, std::nullopt}));
        // A class the user has no rating in is appended, without a title.
        n.updateElo(GameKind::xiangqi_hidden, TimeType::bullet, 1200);
        u = c.read(currentUserProvider).user();
        QCOMPARE(u->ratings.size(), 3);
        QCOMPARE(u->ratings[2], (RatingEntry{GameKind::xiangqi_hidden, TimeType::bullet, 1200, std::nullopt}));
        QCOMPARE(u->displayName, std::optional<QString>("Minh"));
    }

    void updateEloWithoutAUserChangesNothing() {
        ProviderContainer c;
        int notices = 0;
        auto sub = c.listen(currentUserProvider, [&](const CurrentUserState&) { ++notices; });
        c.notifier(currentUserProvider).updateElo(GameKind::xiangqi, TimeType::blitz, 1530);
        // With no user set yet, the update must not turn the loading state into a value.
        QVERIFY(c.read(currentUserProvider).isLoading());
        c.notifier(currentUserProvider).markSignedOut();
        c.notifier(currentUserProvider).updateElo(GameKind::xiangqi, TimeType::blitz, 1530);
        // Signed out is a loaded state without a user, which differs from the loading state
        // checked above: hasValue is true while user() is empty.
        QVERIFY(c.read(currentUserProvider).hasValue());
        QVERIFY(!c.read(currentUserProvider).user());
        QCOMPARE(notices, 1);  // only the sign-out
    }

    void settingTheSameUserTellsListenersEachTime() {
        ProviderContainer c;
        QList<QString> told;
        auto sub = c.listen(currentUserProvider, [&](const CurrentUserState& s) {
            // The dash stands for a state without a user, so such a notice would show up in the
            // list instead of dereferencing an empty user.
            told << (s.user() ? s.user()->id : QStringLiteral("-"));
        });
        const CurrentUser u = player();
        c.notifier(currentUserProvider).setUser(u);
        // Setting an equal user again is not filtered out, so the list must hold u1 twice.
        c.notifier(currentUserProvider).setUser(u);
        QCOMPARE(told, QList<QString>({"u1", "u1"}));
    }

    void loginExtrasKeepWhatTheReplyLacks() {
        ProviderContainer c;
        LoginResult first;
        first.quests = Json{{"q", 1}};
        first.checkin = Json{{"streak", 3}};
        storeLoginExtras(c, first);
        LoginResult second;
        // The second reply has quests but no checkin. The quests go from 1 to 2, while the streak
        // of 3 from the first reply must survive.
        second.quests = Json{{"q", 2}};
        storeLoginExtras(c, second);
        QCOMPARE(c.read(loginQuestsProvider)->dump(), std::string(R"({"q":2})"));
        QCOMPARE(c.read(loginCheckinProvider)->dump(), std::string(R"({"streak":3})"));
    }

    void avatarsFollowTheSignedInUser() {
        ProviderContainer c;
        // Both avatars are declared after the container, so they are destroyed before it.
        PlayerAvatar card(&c, [] {});
        QCOMPARE(card.contentKind(), QString("empty"));
        QCOMPARE(card.flagCode(), QString("vn"));
        const QString builtIn = builtInAvatarPrefix() + "3";
        // This avatar has a picture and a user id of its own. While the signed-in user is u1, its
        // id u2 does not match and it keeps picture 3.
        UserAvatar inList({.avatarUrl = builtIn, .userId = "u2", .size = 40}, &c);
        QCOMPARE(inList.contentKind(), QString("asset"));

        c.notifier(currentUserProvider).setUser(player());
        QCOMPARE(card.contentKind(), QString("initials"));
        // A one-word name gives its first three letters, Minh to MIN. The two-word name further
        // down gives one letter from each word, Lan Anh to LA.
        QCOMPARE(card.initials(), QString("MIN"));
        QCOMPARE(card.flagCode(), QString("us"));
        QCOMPARE(inList.contentKind(), QString("asset"));  // someone else's avatar keeps its own picture

        CurrentUser other = player();
        // The new id equals the userId given to inList, so the same change of user affects both
        // avatars: card by following the user, inList by the matching id.
        other.id = "u2";
        other.displayName = "Lan Anh";
        other.countryCode = "JP";
        other.avatarUrl = builtInAvatarPrefix() + "7";
        c.notifier(currentUserProvider).setUser(other);
        QCOMPARE(card.initials(), QString("LA"));
        QCOMPARE(card.flagCode(), QString("jp"));
        QCOMPARE(card.contentKind(), QString("asset"));
        QCOMPARE(inList.effectiveUrl(), std::optional<QString>(builtInAvatarPrefix() + "7"));  // now one's own

        // The row takes ownership of its layout and of the avatar added to it, so neither is
        // deleted by hand.
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new PlayerAvatar(&c, [] {}));
        c.notifier(currentUserProvider).setUser(player());
        // The row is never shown, so it gets its size here, before grab() renders it.
        row.resize(row.sizeHint());
        QVERIFY(testsupport::saveScreenshotIfAsked(row.grab().toImage(), "current_user_avatar.png"));

        c.notifier(currentUserProvider).markSignedOut();
        QCOMPARE(card.contentKind(), QString("empty"));
        QVERIFY(!c.read(signedInAvatarProvider).has_value());
    }
};

QTEST_MAIN(CurrentUserTest)
#include "test_current_user.moc"
