// Bundled and served data a player reads follows the app's language, both
// ways: collection titles and descriptions, puzzle titles, opening names and
// the computer opponents' names, read again after each switch.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/data_names.h"
#include "core/scaling.h"
#include "devserver/dev_server.h"
#include "devserver/library_module.h"
#include "fake_key_stores.h"
#include "library/collections/collection_games_page.h"
#include "library/collections/collections_page.h"
#include "library/library_pages.h"
#include "local_play/ai/ai_opponent.h"
#include "services/network_providers.h"
#include "shell/router.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;
using devserver::DevServer;
using devserver::LibraryModule;

// Drives the real pages against a development server started in the same process. initTestCase
// builds the server, the container and the router once, and the single test then repeats one walk
// per language: set the language, open the collections, search, open a collection, read its
// titles. The members are destroyed in reverse order, so the router handle and the container go
// before the server and the directory they were set up with.
class DataLanguagesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    DevServer server_;
    std::unique_ptr<ProviderContainer> c_;
    std::shared_ptr<AppRouter> router_;

    template <class T>
    T* page() {
        // Null when the current page is of another type, which lets callers poll it until
        // navigation has reached the page they want.
        return qobject_cast<T*>(router_->navigator()->currentWidget());
    }
    void go(const QString& location) {
        router_->go(location);
        // The whole location has to match, query included, so a redirect to another address fails
        // here.
        QTRY_VERIFY(router_->currentLocation() == location);
    }
    const LibraryModule::Collection& collection(int id) {
        for (const auto& col : server_.library().collections())
            if (col.id == id) return col;
        // qFatal ends the process, so an unknown id never reaches the end of the function without
        // a return value.
        qFatal("no collection %d", id);
    }

private slots:
    void initTestCase() {
        LocalStore::setDefaultDirectory(dir_.path());
        // The server listens before its httpUrl() is copied into the settings below. The key in
        // the settings has to equal the one set on the server.
        server_.listen(0);
        server_.setServerKey("k-1");
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server_.httpUrl();
        settings->serverKey = "k-1";
        c_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir_.path())),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>())});
        setDefaultContainer(c_.get());
        // The same 1280 by 720 that the navigator is resized to below, so scale and window agree.
        c_->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(1280, 720)));
        router_ = c_->read(routerProvider);
        installLibraryPages(*router_, *c_);
        router_->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        router_->navigator()->resize(1280, 720);
        router_->navigator()->show();
    }
    void cleanupTestCase() {
        // Deleting a page also takes it out of the stack, so the count falls until the loop ends.
        // The pages go while their container is still the default one.
        router_->navigator()->hide();
        while (router_->navigator()->count()) delete router_->navigator()->widget(0);
        setDefaultContainer(nullptr);
    }

    void everyKindFollowsTheLanguage() {
        const auto& puzzles = collection(18);
        // value() returns a copy, which the const reference keeps alive for the whole test.
        const auto& firstPuzzle = server_.library().games().value(puzzles.gameIds.first());
        const AiOpponent& bot = AiOpponentRepository::catalogue().first();
        // Vietnamese comes twice so that both switches are covered, from vi to en and back from en
        // to vi.
        for (const QString lang : {"vi", "en", "vi"}) {
            c_->set(appLocalizationsProvider, &AppLocalizations::load(lang));
            const bool vi = lang == "vi";
            go("/");
            go("/book/xiangqi/puzzles");
            // The collection's description is searched in the language shown.
            auto* list = page<XiangqiCollectionsPage>();
            QLabel* count = nullptr;
            // The lookup is assigned inside the condition, so it is repeated until the label
            // exists and the pointer found is the one kept.
            QTRY_VERIFY((count = list->findChild<QLabel*>("collectionsCount")));
            list->findChild<QLineEdit*>("collectionsSearch")->setText(vi ? puzzles.descriptionVi : puzzles.descriptionEn);
            // The list is laid out again once the search settles.
            const QPointer<QLabel> before(count);
            // The QPointer turns null once the old label is destroyed. Looking for the tile before
            // that could find one from the list as it was before the search.
            QTRY_VERIFY(!before);
            auto* tile = list->findChild<QPushButton*>("collection-18");
            QVERIFY(tile);
            // The collection's title goes with it to its own page, and so do its puzzles' titles.
            tile->click();
            QTRY_VERIFY(page<XiangqiCollectionGamesPage>());
            const QUrlQuery query(QUrl(router_->currentLocation()).query());
            // Fully decoded, because spaces and Vietnamese letters may be percent-encoded in the
            // location.
            QCOMPARE(query.queryItemValue("title", QUrl::FullyDecoded), vi ? puzzles.titleVi : puzzles.titleEn);
            QLabel* title = nullptr;
            QTRY_VERIFY((title = page<XiangqiCollectionGamesPage>()->findChild<QLabel*>("gameTitle")));
            // The card cuts a long title over two lines with an ellipsis.
            QString shown = title->text().replace(u'\n', u' ');
            if (shown.endsWith(u'…')) shown.chop(1);
            // Every string starts with the empty one, so without this check a blank title would
            // pass the prefix test below.
            QVERIFY(!shown.trimmed().isEmpty());
            QVERIFY2((vi ? firstPuzzle.titleVi : firstPuzzle.titleEn).startsWith(shown.trimmed()), qPrintable(shown));
            QCOMPARE(openingNameInAppLanguage("Pháo đầu"), vi ? QString("Pháo đầu") : QString("Central Cannon"));
            // Either language's name is accepted as input: "Central Cannon" becomes "Pháo đầu"
            // under vi and stays as it is under en.
            QCOMPARE(openingNameInAppLanguage("Central Cannon"), vi ? QString("Pháo đầu") : QString("Central Cannon"));
            QCOMPARE(bot.displayName(), vi ? QString("Học đồng") : QString("Apprentice"));
            // A game filed against a player, whichever language filed it.
            for (const QString& filed : {QString("Ván đấu với Lan"), QString("Game vs Lan")})
                QCOMPARE(gameTitleInAppLanguage(filed), vi ? QString("Ván đấu với Lan") : QString("Game vs Lan"));
            // A title that is just an opening's name is translated as an opening.
            QCOMPARE(gameTitleInAppLanguage("Pháo đầu"), vi ? QString("Pháo đầu") : QString("Central Cannon"));
        }
        // The loop ended in Vietnamese, and a name with no translation comes back unchanged.
        QCOMPARE(openingNameInAppLanguage("Unknown Opening"), QString("Unknown Opening"));
    }
};

// The class is declared in this .cpp, so its moc output has to be included after it for the
// Q_OBJECT code to link.
QTEST_MAIN(DataLanguagesTest)
#include "test_data_languages.moc"
