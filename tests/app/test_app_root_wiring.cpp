/*
 * Builds the app root against a real store directory and checks what it wires up: a board style
 * choice that a second process reads back, the community hub's tabs, and the single notice about a
 * lost key store. The same executable plays both parts, since main either runs the Qt tests or,
 * given --print-board-style and a directory, prints the stored style and exits. The two processes
 * share nothing but that directory. Each test creates its container before the AppRoot that refers
 * to it, so the root is destroyed first.
 */
#include <QtTest>

#include "app/app_root.h"
#include "board/board_chooser.h"
#include "board/board_style_settings.h"
#include "core/app_localizations.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "fake_key_stores.h"
#include "services/network_providers.h"
#include "shell/popups/notices.h"
#include "shell/popups/toast_stack.h"
#include "social/community/community_screen.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace pelvaro;

namespace {

// The app root as the program builds it, with the theme kept in memory and
// the OS asked for nothing.
std::unique_ptr<ProviderContainer> makeContainer(std::vector<Override> extra = {}, QString locale = "en") {
    // Both factories capture this one object by shared_ptr, so it outlives the function and the
    // theme and locale notifiers are handed the same settings.
    auto settings = std::make_shared<MemoryTextSettings>();
    std::vector<Override> overrides{
        themeModeProvider.overrideWith(
            [settings](Ref&) { return std::make_shared<ThemeModeNotifier>(settings, ThemeMode::light); }),
        localeProvider.overrideWith(
            [settings, locale](Ref&) { return std::make_shared<LocaleNotifier>(settings, locale); }),
    };
    for (auto& o : extra) overrides.push_back(std::move(o));
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

// The brightness callback is answered inside the call with light, so no test waits for the
// desktop's own setting or depends on it.
AppRootSetup quietSetup() {
    AppRootSetup setup;
    setup.themeSettings = std::make_shared<MemoryTextSettings>();
    setup.systemBrightness = [](std::function<void(Brightness)> done) { done(Brightness::light); };
    return setup;
}

// The restarted program: a fresh process builds its app root on the store
// directory and prints the board style every board would use.
int printStoredBoardStyle(const QString& directory) {
    // Set before the container and the root are built, so a store opened by default from here on
    // is the parent's directory.
    LocalStore::setDefaultDirectory(directory);
    auto container = makeContainer();
    AppRoot root(*container, quietSetup());
    BoardStyleSettingsNotifier& style = *container->read(boardStyleSettingsProvider);
    // Loading finishes through the event loop, and there is no QTRY macro outside a test, so
    // events are pumped by hand for up to 5 seconds.
    QDeadlineTimer deadline(5000);
    while (!style.loaded() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Code 2 marks a load that never finished; the parent expects 0 and fails on it.
    if (!style.loaded()) return 2;
    std::printf("board-style:%s %s\n", qPrintable(style.state().boardSkinId), qPrintable(style.state().pieceSetId));
    return 0;
}

}  // namespace

class AppRootWiringTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Runs once before the other slots, so the containers they build find the temporary directory
    // already in place.
    void initTestCase() { LocalStore::setDefaultDirectory(dir_.path()); }

    void boardStyleChoiceSurvivesRestart() {
        auto container = makeContainer();
        QString skin, set;
        {
            // The block ends the picker and the root before the second process starts; only the
            // two chosen ids are needed after it.
            AppRoot root(*container, quietSetup());
            BoardStyleSettingsNotifier& style = *container->read(boardStyleSettingsProvider);
            // The clicks wait for the first load, so its result cannot arrive after the choice.
            QTRY_VERIFY(style.loaded());
            BoardAndPiecesPicker picker;  // outside the root: the root's default scope
            picker.resize(1280, 720);
            picker.show();
            // The last tiles are never the defaults a fresh start would show.
            ChooserTile* skinTile = picker.skinTiles().last();
            ChooserTile* setTile = picker.setTiles().last();
            skin = skinTile->id();
            set = setTile->id();
            // With a default id here, the restarted process would print the expected line even if
            // nothing had been saved.
            QVERIFY(skin != BoardStyleSettings{}.boardSkinId && set != BoardStyleSettings{}.pieceSetId);
            QTest::mouseClick(skinTile, Qt::LeftButton, {}, skinTile->rect().center());
            QTest::mouseClick(setTile, Qt::LeftButton, {}, setTile->rect().center());
            // Checks the state in memory first, which tells a click that missed from a choice that
            // was not stored.
            QCOMPARE(style.state().boardSkinId, skin);
        }

        QProcess restarted;
        // The program name plus these two arguments make the argc of 3 that main tests for.
        restarted.start(QCoreApplication::applicationFilePath(), {"--print-board-style", dir_.path()});
        // The limit is well above the child's own 5 seconds, so a stuck load shows up as exit code
        // 2 and not as a wait that ran out.
        QVERIFY(restarted.waitForFinished(20000));
        const QString out = QString::fromUtf8(restarted.readAllStandardOutput());
        QCOMPARE(restarted.exitCode(), 0);
        const qsizetype at = out.indexOf("board-style:");
        QVERIFY2(at >= 0, qPrintable(out));
        // Other output may surround the line: "x\nboard-style:a b\ny" is cut to "board-style:a b".
        QCOMPARE(out.mid(at).section('\n', 0, 0), "board-style:" + skin + " " + set);
    }

    // The community hub the program builds shows its Friends and Live pages,
    // never the placeholders a hub with nothing plugged in keeps.
    void communityHubHasItsPages() {
        auto container = makeContainer();
        AppRoot root(*container, quietSetup());
        const CommunityPlugins plugins = container->read(communityPluginsProvider);
        QVERIFY2(plugins.friendsTab && plugins.liveTab, "a tab of the hub is left unfilled");
        CommunityScreen hub(*container, nullptr, &root);
        const QLabel* placeholder = hub.findChild<QLabel*>(QStringLiteral("communityPlaceholder"));
        // The message may be evaluated even when the check passes, hence the null test inside it.
        QVERIFY2(!placeholder, qPrintable(placeholder ? placeholder->text() : QString()));
    }

    void keyStoreLossToldOnce_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("message");  // empty: no notice
        const QString en = "Staying signed in is unavailable: no system key store.";
        QTest::newRow("no key store, English") << "absent" << "en" << en;
        QTest::newRow("no key store, Vietnamese")
            << "absent" << "vi" << QString::fromUtf8("Không thể giữ đăng nhập: máy không có kho khóa bảo mật.");
        QTest::newRow("memory only from the start") << "memory" << "en" << en;
        QTest::newRow("key store answers") << "working" << "en" << QString();
    }

    void keyStoreLossToldOnce() {
        QFETCH(QString, backend);
        QFETCH(QString, locale);
        QFETCH(QString, message);
        auto absent = std::make_shared<testfakes::AbsentKeyStore>();
        std::shared_ptr<SecureStoreBackend> platform;
        // The absent and the working store sit behind the same fallback backend, so the store
        // inside it alone decides whether a notice appears.
        if (backend == "absent") platform = std::make_shared<FallbackSecureBackend>(absent);
        else if (backend == "memory") platform = std::make_shared<MemorySecureBackend>();
        else platform = std::make_shared<FallbackSecureBackend>(std::make_shared<testfakes::WorkingKeyStore>());
        auto container = makeContainer({secureStoreBackendProvider.overrideWithValue(platform)}, locale);
        AppRoot root(*container, quietSetup());
        root.resize(1280, 720);
        root.show();

        auto storage = container->read(secureStorageProvider);
        int finished = 0;
        // Completions are counted whatever their StorageError, because the notice is under test
        // and not the results; three operations give it several occasions to appear twice.
        storage->write("secure.auth_access_token", "tok", [&](StorageError) { ++finished; });
        storage->write("secure.auth_refresh_token", "ref", [&](StorageError) { ++finished; });
        storage->read("secure.auth_access_token", [&](std::optional<QString>, StorageError) { ++finished; });
        QTRY_COMPARE(finished, 3);
        const auto& notices = container->read(noticeListProvider)->notices();
        if (message.isEmpty()) {
            QVERIFY(notices.isEmpty());
            return;
        }
        storage->reportUnavailable();  // a later report within the run tells nothing new
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].level == NoticeLevel::warning);
        QCOMPARE(notices[0].messageKey, message);
        // The list holds the notice and the stack draws it, so both must count exactly one.
        QCOMPARE(root.notices()->stack()->cards().size(), 1);
    }
};

// Written by hand in place of QTEST_MAIN, because the arguments must be examined before the test
// runner gets them. The QApplication comes first, as both branches build widgets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--print-board-style")
        return printStoredBoardStyle(QString::fromLocal8Bit(argv[2]));
    AppRootWiringTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_root_wiring.moc"
