// The stored profile as app-wide values, and replacing its avatar.
#include "account/stored_profile.h"
#include "account/user_storage.h"
#include "core/local_store.h"
#include "services/network_providers.h"
#include "fake_key_stores.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// Everything a case needs to run the real providers on a private store. The member order matters:
// the store is opened on the directory's path and the container is given the store, so each member
// must be built after the one it uses. Destruction runs in reverse, so the container goes first
// and the directory last.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    ProviderContainer c{std::vector<Override>{
        localStoreProvider.overrideWithValue(store),
        secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>())}};

    // Starts the provider with a first read, then polls it while the event loop runs, for at most
    // three seconds. It throws because QVERIFY cannot be used in a function that returns a value.
    template <class P>
    auto loaded(const P& provider) {
        (void)c.read(provider);
        if (!QTest::qWaitFor([&] { return !c.read(provider).isLoading(); }, 3000))
            throw std::runtime_error("the value is still loading");
        const auto value = c.read(provider);
        if (!value.hasValue()) throw std::runtime_error("the value failed: " + value.error().toStdString());
        return value;
    }
};

}  // namespace

class StoredProfileTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAStoredProfile() {
        World w;
        QVERIFY(!w.loaded(storedProfileProvider).value().has_value());
        QVERIFY(!w.loaded(storedAvatarUrlProvider).value().has_value());
        QCOMPARE(w.loaded(updateStoredAvatarUrlProvider("https://h/a.png")).value(), false);
        // Gives a late write or reload the chance to run, so that the checks for absence below
        // mean something.
        QTest::qWait(20);
        QVERIFY(!w.store->contains(UserStorage::kProfileKey));
        QVERIFY(!w.c.read(storedProfileProvider).value().has_value());
    }

    void replacingTheAvatarReloadsBothValues() {
        World w;
        UserProfile p;
        p.id = "u1";
        p.username = "tu";
        p.displayName = "Tú";
        p.avatarUrl = "https://h/old.png";
        p.ratings = QList<ProfileRating>{ProfileRating{2, 2, std::nullopt, std::nullopt, 1500, std::nullopt}};
        QVERIFY(w.c.read(userStorageProvider)->saveUserProfile(p));
        // Both values are loaded before the change, so what is seen afterwards has to come from a
        // reload and not from a first load.
        QCOMPARE(w.loaded(storedAvatarUrlProvider).value(), std::optional<QString>("https://h/old.png"));
        QCOMPARE(w.loaded(storedProfileProvider).value()->displayName, std::optional<QString>("Tú"));
        QStringList avatars;
        // Loading and failed states are skipped. The expected list holds only the new address, so
        // the old one must not be delivered on subscribing or during the reload.
        auto sub = w.c.listen(storedAvatarUrlProvider, [&](const AsyncValue<std::optional<QString>>& v) {
            if (v.hasValue()) avatars << v.value().value_or("-");
        });

        QCOMPARE(w.loaded(updateStoredAvatarUrlProvider("https://h/new.png")).value(), true);
        QTRY_COMPARE(avatars, QStringList({"https://h/new.png"}));
        const auto profile = w.loaded(storedProfileProvider).value();
        QCOMPARE(profile->avatarUrl, std::optional<QString>("https://h/new.png"));
        p.avatarUrl = "https://h/new.png";
        QCOMPARE(*profile, p);  // nothing else changed
        QVERIFY(w.store->contains(UserStorage::kLastUpdateKey));
    }
};

QTEST_GUILESS_MAIN(StoredProfileTest)
#include "test_stored_profile.moc"
