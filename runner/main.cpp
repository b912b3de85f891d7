#include "app/app_root.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/provider_container.h"
#include "core/theme_storage.h"
#include "shell/deep_link_service.h"
#include "shell/theme_mode.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Pelvaro");
    QApplication::setOrganizationName("Pelvaro");

    const QStringList arguments = QCoreApplication::arguments();
    // A second launch hands its link to the running instance and leaves.
    if (const auto link = pelvaro::LocalDeepLinkListener::linkInArguments(arguments))
        if (pelvaro::LocalDeepLinkListener::forwardToRunningInstance(*link)) return 0;

    pelvaro::registerUrlScheme(QCoreApplication::applicationFilePath());
    pelvaro::LocalDeepLinkListener links(arguments);
    links.listen();

    // The stored theme mode and locale are read before the first frame.
    auto store = std::make_shared<pelvaro::LocalStore>();
    auto settings = std::make_shared<pelvaro::LocalStoreTextSettings>(store);
    const pelvaro::ThemeMode mode = pelvaro::themeModeFromStored(store->getString("settings.theme_mode"));
    std::optional<QString> locale = store->getString("settings.locale");
    if (locale && locale->isEmpty()) locale.reset();

    pelvaro::ProviderContainer container({
        pelvaro::localStoreProvider.overrideWithValue(store),
        pelvaro::themeModeProvider.overrideWith(
            [settings, mode](pelvaro::Ref&) { return std::make_shared<pelvaro::ThemeModeNotifier>(settings, mode); }),
        pelvaro::localeProvider.overrideWith(
            [settings, locale](pelvaro::Ref&) { return std::make_shared<pelvaro::LocaleNotifier>(settings, locale); }),
        pelvaro::deepLinkListenerProvider.overrideWithValue(QPointer<pelvaro::DeepLinkListener>(&links)),
    });

    QMainWindow window;
    // Popups are laid over the whole window, above the root.
    pelvaro::attachContainer(&window, container);
    window.setWindowTitle("Pelvaro");
    window.setCentralWidget(new pelvaro::AppRoot(container));
    window.resize(1280, 720);
    window.move(10, 10);
    // "--window-size" fixes the size, the minimum and the maximum.
    if (const auto size = pelvaro::windowSizeFromArguments(arguments)) window.setFixedSize(size->toSize());
    window.show();
    const int code = application.exec();
    delete window.takeCentralWidget();
    return code;
}
