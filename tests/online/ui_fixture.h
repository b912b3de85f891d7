/*
 * Sets up the surroundings that interface tests need and tears them down in a fixed order. A data
 * function lists the look combinations, fetchedLook() turns the current row back into a Look, and
 * a UiWorld built from it starts the server, fills the provider container and shows the window.
 * Tests then put their views under page, look them up with find() and take pictures with shot(). A
 * QApplication must exist first, because the theme is applied to it.
 */
#pragma once

// A shown window over a container with a chosen language, brightness and
// visual style, and a development server for the REST calls of the views.

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_module.h"
#include "fake_key_stores.h"
#include "services/network_providers.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace uitest {

using namespace pelvaro;

struct Look {
    QString language = QStringLiteral("vi");
    Brightness brightness = Brightness::dark;
    AppVisualStyle style = AppVisualStyle::royal;
    QSize size = QSize(900, 800);

    // The array is indexed by the enum's integer value, so its order must follow AppVisualStyle
    // and a new style needs an entry here. With royal at 0, the defaults give "royal_dark_vi".
    QString name() const {
        const char* styles[] = {"royal", "jade", "classic"};
        return QStringLiteral("%1_%2_%3")
            .arg(QLatin1String(styles[int(style)]), brightness == Brightness::dark ? "dark" : "light", language);
    }
};

// Rows of every style x brightness x language for a screenshot test.
inline void addLookRows() {
    // Enums travel as int, so they need no metatype registration for QFETCH. The loops give 3 x 2
    // x 2 = 12 rows.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("language");
    for (int s : {int(AppVisualStyle::royal), int(AppVisualStyle::jade), int(AppVisualStyle::classic)})
        for (int b : {int(Brightness::light), int(Brightness::dark)})
            for (const char* l : {"vi", "en"}) QTest::newRow(qPrintable(QString("%1_%2_%3").arg(s).arg(b).arg(l))) << s << b << QString(l);
}

inline Look fetchedLook() {
    // QFETCH finds columns by name and type, so these must match addLookRows(). The size is no
    // column and keeps its default.
    QFETCH(int, style);
    QFETCH(int, brightness);
    QFETCH(QString, language);
    Look look;
    look.style = AppVisualStyle(style);
    look.brightness = Brightness(brightness);
    look.language = language;
    return look;
}

struct UiWorld {
    devserver::DevServer server;
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    QWidget* page = nullptr;

    // The address is read after listen(), once the server has its port. The entries of extra go
    // behind the fixture's own.
    explicit UiWorld(const Look& look = Look(), std::vector<Override> extra = {}) {
        if (!server.listen(0)) qFatal("no port for the development server");
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        std::vector<Override> overrides{
            deploymentSettingsProvider.overrideWithValue(settings),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1})};
        for (auto& o : extra) overrides.push_back(std::move(o));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        c->set(appLocalizationsProvider, &AppLocalizations::load(look.language));
        c->read(themeControllerProvider)->setBrightness(look.brightness);
        c->set(visualStyleProvider, look.style);
        AppFonts::load();
        // The colours are read after setBrightness(), so the palette matches the chosen look.
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        setDefaultContainer(c.get());
        c->set(screenScaleProvider, ScreenScale::forWindow(look.size));
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(look.size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new QWidget(window.get());
        page->setObjectName(QStringLiteral("page"));
        page->setAutoFillBackground(true);
        layout->addWidget(page);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    }
    ~UiWorld() {
        // Widgets go first, while the container they are attached to still exists, and the default
        // pointer is cleared before its target dies. The directory and the server are declared
        // earlier, so they outlive both.
        window.reset();
        setDefaultContainer(nullptr);
        c.reset();
    }

    QImage shot() { return window->grab().toImage(); }

    template <class T>
    T* find(const QString& name = {}) {
        // Searches all levels below the window and gives null when nothing matches. Without a name
        // the type alone decides.
        return window->findChild<T*>(name);
    }
};

}  // namespace uitest
