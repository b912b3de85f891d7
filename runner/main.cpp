#include "app/app_root.h"
#include "app/deep_link_service.h"
#include "app/localization.h"
#include "app/theme_storage.h"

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

    pelvaro::LocalDeepLinkListener links(arguments);
    links.listen();

    auto settings = std::make_shared<pelvaro::PreferencesTextSettings>();
    pelvaro::AppRootSetup setup;
    setup.settings = settings;
    setup.storedThemeMode = pelvaro::themeModeFromStored(settings->getString("settings.theme_mode"));
    const auto storedLocale = settings->getString("settings.locale");
    if (storedLocale && !storedLocale->isEmpty()) setup.storedLocale = *storedLocale;
    setup.linkListener = &links;

    QMainWindow window;
    window.setWindowTitle("Pelvaro");
    window.setCentralWidget(new pelvaro::AppRoot(setup));
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    return application.exec();
}
