#pragma once
// Pictures of whole screens (routes, dialogs, sheets), as opposed to parts.
// Inline because it switches theme and language through the layers the
// calling test links; testsupport itself links none of them.

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "layout_check.h"
#include "screenshots.h"
#include "shell/theme.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <optional>

namespace testsupport {

// With PELVARO_LAYOUT_CHECK set: switches the screen through every
// variant the way the app root does (theme controller and application theme,
// text table, window size and screen scale), checks each picture and puts
// the screen back as it was; what it finds is printed for
// tools/run-layout-check.sh. False when a picture could not be written.
inline bool checkScreenIfAsked(QWidget* screen, const QString& name) {
    using namespace pelvaro;
    if (!layoutCheckAsked()) return true;
    ProviderContainer* own = containerOf(screen);
    ProviderContainer* shared = defaultContainer();
    ThemeController* theme = themeControllerOf(screen);
    struct Before {
        Brightness brightness;
        const AppLocalizations* ownTable;
        const AppLocalizations* sharedTable;
        std::optional<ScreenScale> scale;
    };
    const Before before{theme ? theme->brightness() : Brightness::light,
                        own ? own->read(appLocalizationsProvider) : nullptr,
                        shared ? shared->read(appLocalizationsProvider) : nullptr,
                        own ? std::optional<ScreenScale>(own->read(screenScaleProvider)) : std::nullopt};
    std::optional<bool> dark;
    auto setTheme = [&](Brightness b) {
        if (theme) theme->setBrightness(b);
        AppTheme::apply(*qApp, theme ? theme->colors() : AppColors(b, AppThemeColor::green));
    };
    return checkScreenVariants(screen, name, [&](const LayoutVariant* v) {
        if (!v) {
            setTheme(before.brightness);
            if (own) own->set(appLocalizationsProvider, before.ownTable);
            if (shared && shared != own) shared->set(appLocalizationsProvider, before.sharedTable);
            if (own && before.scale) own->set(screenScaleProvider, *before.scale);
            return;
        }
        if (dark != v->dark) setTheme(v->dark ? Brightness::dark : Brightness::light);
        dark = v->dark;
        const AppLocalizations* table = &AppLocalizations::load(v->language);
        if (own) own->set(appLocalizationsProvider, table);
        if (shared && shared != own) shared->set(appLocalizationsProvider, table);
        if (own) own->set(screenScaleProvider, ScreenScale::forWindow(v->size));
    });
}

inline QWidget* screenWidget(QWidget* w) { return w; }
inline QWidget* screenWidget(QWidget& w) { return &w; }
template <class W>
QWidget* screenWidget(const std::unique_ptr<W>& w) {
    return w.get();
}

// A picture of a whole screen (route, dialog or sheet): written like
// saveScreenshotIfAsked, and checked in every variant when asked.
template <class W>
bool saveScreenIfAsked(W&& screen, const QImage& picture, const QString& name) {
    if (layoutCheckAsked()) return checkScreenIfAsked(screenWidget(screen), name);
    return saveScreenshotIfAsked(picture, name);
}

}  // namespace testsupport
