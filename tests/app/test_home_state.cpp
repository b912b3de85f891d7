// The home state: the stored game choice, the counters and the community badge.
#include "shell/home_state.h"
#include "core/local_store.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the home controller through a ProviderContainer whose local store lies in a fresh
// temporary directory, so no case sees another's data. One test fills the store before the first
// read and checks what the state took from it. The others push counters through the notifier, then
// read back the state or the badge text made from it. GameKind is declared a metatype here because
// it serves as a test data column.
Q_DECLARE_METATYPE(pelvaro::GameKind)

using namespace pelvaro;

class HomeStateTest : public QObject {
    Q_OBJECT
private slots:
    void loadsTheStoredChoiceOnlyWhenBothArePresent_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("game");
        QTest::addColumn<int>("expectTab");
        QTest::addColumn<GameKind>("expectGame");
        QTest::newRow("nothing") << QString() << QString() << 1 << GameKind::xiangqi;
        QTest::newRow("both") << "2" << "xiangqi_hidden" << 2 << GameKind::xiangqi_hidden;
        QTest::newRow("game without tab") << QString() << "xiangqi_hidden" << 1 << GameKind::xiangqi;
        // The name is matched with its case, and one bad half drops both: the usable tab "2" falls
        // back to 1.
        QTest::newRow("unknown game") << "2" << "Xiangqi" << 1 << GameKind::xiangqi;
        QTest::newRow("tab not a number") << "two" << "chess" << 1 << GameKind::xiangqi;
    }
    void loadsTheStoredChoiceOnlyWhenBothArePresent() {
        QFETCH(QString, tab);
        QFETCH(QString, game);
        QFETCH(int, expectTab);
        QFETCH(GameKind, expectGame);
        QTemporaryDir dir;
        auto store = std::make_shared<LocalStore>(dir.path());
        // A null string leaves the key absent, which differs from storing an empty one. Both
        // writes must come before the first read of the controller below.
        if (!tab.isNull()) store->setString(HomeStorage::kTabKey, tab);
        if (!game.isNull()) store->setString(HomeStorage::kGameKey, game);
        ProviderContainer c({localStoreProvider.overrideWithValue(store)});
        const HomeState s = c.read(homeControllerProvider);
        QCOMPARE(s.selectedGameTab, expectTab);
        QCOMPARE(s.selectedGame, expectGame);
        QCOMPARE(s.friendsOnlineCount + s.unreadMessagesCount + s.friendRequestsReceivedCount, 0);
    }

    void badge_data() {
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("online");
        QTest::addColumn<QString>("text");
        // Requests and unread add up, 3 + 2 = 5, and the 9 online are left out; they count only
        // when that sum is 0, as in the next row.
        QTest::newRow("requests and unread") << 3 << 2 << 9 << "5";
        QTest::newRow("only online") << 0 << 0 << 9 << "9";
        QTest::newRow("all zero") << 0 << 0 << 0 << QString();
        QTest::newRow("many unread") << 0 << 150 << 0 << "99+";
        QTest::newRow("exactly 99") << 99 << 0 << 0 << "99";
        QTest::newRow("exactly 100") << 100 << 0 << 0 << "99+";
    }
    void badge() {
        QFETCH(int, requests);
        QFETCH(int, unread);
        QFETCH(int, online);
        QFETCH(QString, text);
        QTemporaryDir dir;
        ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path()))});
        // The argument order is notifications, online, unread, requests, unlike the column order
        // above.
        c.notifier(homeControllerProvider).updateCounters(std::nullopt, online, unread, requests);
        const auto shown = badgeText(communityBadgeCount(c.read(homeControllerProvider)));
        QCOMPARE(shown.value_or(QString()), text);
    }

    void countersChangeOnlyWhatIsGiven() {
        QTemporaryDir dir;
        ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path()))});
        auto& n = c.notifier(homeControllerProvider);
        n.updateCounters(4, 3, 1, 2);
        n.updateCounters(std::nullopt, 7, std::nullopt, std::nullopt);
        // Unread starts at 1, so the second decrement shows that the count stops at 0.
        n.decrementUnreadMessages();
        n.decrementUnreadMessages();
        const HomeState s = c.read(homeControllerProvider);
        QCOMPARE(s.unreadNotificationsCount, 4);
        QCOMPARE(s.friendsOnlineCount, 7);
        QCOMPARE(s.unreadMessagesCount, 0);
        QCOMPARE(s.friendRequestsReceivedCount, 2);
    }
};

QTEST_GUILESS_MAIN(HomeStateTest)
#include "test_home_state.moc"
