#pragma once
// Pictures of whole screens (routes, dialogs, sheets), as opposed to parts.
// Inline because it switches theme and language through the layers the
// calling test links; testsupport itself links none of them.

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "layout_check.h"
#include "screenshots.h"
#include "shared/widgets/small_painters.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

// The colours a large surface may have in a theme: the page ground and the
// sheets' wood or parchment of its brightness, the theme's own surfaces and
// state colours, its accent shades, the visual style's colours (its light
// ones only in the light theme) and the wood look's gold and crimson; each
// also drawn translucent over the grounds. A light parchment panel in the
// dark theme, a grey, slate, mint or Qt's white is off it.
inline LayoutPalette themeLayoutPalette(const pelvaro::AppColors& c) {
    using namespace pelvaro;
    const QGradientStops page = pageGroundStops(c.isDark());
    const SheetLook sheet = sheetLook(c.isDark());
    LayoutPalette palette;
    palette.ramps.append({page.first().second, page.last().second});
    palette.ramps.append({sheet.fill, sheet.fillEnd});
    const QList<QColor> grounds{page.first().second, page.last().second, sheet.fill, sheet.fillEnd, c.background(),
                                c.surface()};
    const ThemePalette& accent = c.palette();
    for (const QColor& surface :
         {sheet.header, sheet.field, sheet.track, sheet.edge, c.background(), c.surface(), c.cardBackground(), c.border(),
          c.warningSurface(), c.success(), c.warning(), c.error(), c.info(), c.accentRed(), accent.deepest, accent.deep,
          accent.primary, accent.bright, accent.light, accent.pale, c.brand().main, c.brand().secondary,
          c.brand().secondaryLight})
        palette.addSurface(surface, grounds);
    // The visual style's wood, crimson and parchment; its light colours are
    // no surface of the dark theme (a parchment panel in it reads as a hole).
    const QGradientStops header = styleHeaderGradient(kAppVisualStyle);
    palette.ramps.append({header.first().second, header.last().second});
    for (const QColor& surface : {stylePanelColor(1, kAppVisualStyle), styleSheetBackground(kAppVisualStyle),
                                  styleCardColor(1, kAppVisualStyle), styleSurfaceColor(kAppVisualStyle),
                                  styleAccentColor(kAppVisualStyle), header.first().second, header.last().second})
        if (!c.isDark() || relativeLuminance(surface) < 0.4) palette.addSurface(surface, grounds);
    // The wood look's gold and crimson in both; its dark wood (the sheets'
    // original look) also in the light theme.
    const SheetLook wood = sheetLook(true);
    for (const QColor& surface : {wood.edge, wood.accentInk, QColor(0x8D, 0x2F, 0x20), QColor(0x5A, 0x3A, 0x22)})
        palette.addSurface(surface, grounds);
    palette.ramps.append({QColor(0x8D, 0x2F, 0x20), QColor(0x5A, 0x3A, 0x22)});
    // A small board's wood is a board picture, in both.
    palette.addSurface(QColor::fromRgba(MiniBoardGridPainter::kBoardColor), grounds);
    if (!c.isDark()) {
        palette.ramps.append({wood.fill, wood.fillEnd});
        const QGradientStops night = pageGroundStops(true);
        palette.ramps.append({night.first().second, night.last().second});
        palette.addSurface(wood.header, grounds);
    }
    return palette;
}

// With PELVARO_LAYOUT_CHECK set: switches the screen through every
// variant the way the app root does (theme controller and application theme,
// text table, window size and screen scale), checks each picture and puts
// the screen back as it was; what it finds is printed for
// tools/run-layout-check.sh. False when a picture could not be written.
// `inVariant` runs once each variant is in force: what the player does to
// bring up a passing view (a notice answering a tap) does it again there, so
// the view is checked as it is met, in the words of that moment.
inline bool checkScreenIfAsked(QWidget* screen, const QString& name, const std::function<void()>& inVariant = {}) {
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
    const auto palette = [&] { return themeLayoutPalette(theme ? theme->colors() : AppColors(*dark ? Brightness::dark : Brightness::light)); };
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
        if (inVariant) inVariant();
    }, palette);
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
bool saveScreenIfAsked(W&& screen, const QImage& picture, const QString& name,
                       const std::function<void()>& inVariant = {}) {
    if (layoutCheckAsked()) return checkScreenIfAsked(screenWidget(screen), name, inVariant);
    return saveScreenshotIfAsked(picture, name);
}

}  // namespace testsupport
