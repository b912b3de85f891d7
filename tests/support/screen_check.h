#pragma once
// Pictures of whole screens (routes, dialogs, sheets), as opposed to parts.
// Inline because it switches theme and language through the layers the
// calling test links; testsupport itself links none of them.

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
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

// The base table's blue-greys: the toolkit's window, field and card roles
// under the app's own look. Texts and lines take them; an area in them is a
// screen the theme's sheets, fields and bars never reached.
inline bool neutralBaseRole(pelvaro::ThemeToken t) {
    using pelvaro::ThemeToken;
    switch (t) {
    case ThemeToken::background: case ThemeToken::surface: case ThemeToken::cardBackground:
    case ThemeToken::schemeSurface: case ThemeToken::border: case ThemeToken::outline:
        return true;
    default:
        return false;
    }
}

// The colours of the theme in force, from the token table: its surface
// roles and its colour theme's tones, each also drawn translucent over the
// grounds, the gradients it paints, and every role as an ink. A role the
// same in both brightnesses but light (a visual style's parchment, the cream
// header cards) is no surface of the dark theme: a cream panel in it reads as
// a hole. The wood sheets keep their dark wood in the light theme too.
inline LayoutPalette themeLayoutPalette(const pelvaro::AppColors& c) {
    using namespace pelvaro;
    const Brightness b = c.brightness();
    const Brightness other = b == Brightness::dark ? Brightness::light : Brightness::dark;
    auto token = [&](ThemeToken t, Brightness in) { return themeToken(in, kAppVisualStyle, t).toRgb(); };
    LayoutPalette palette;
    for (const auto& [from, to] : themeTokenGradients(b, kAppVisualStyle, c.themeColor()))
        palette.ramps.append({from.toRgb(), to.toRgb()});
    QList<QColor> grounds;
    for (ThemeToken t : {ThemeToken::pageGroundTop, ThemeToken::pageGroundFoot, ThemeToken::sheetFill,
                         ThemeToken::sheetFillEnd})
        grounds << token(t, b);
    QList<QColor> surfaces;
    for (int i = 0; i < kThemeTokenCount; ++i) {
        const ThemeToken t = ThemeToken(i);
        const QColor colour = token(t, b);
        // A colour a player chose is no colour of the theme: it passes nothing drawn near it.
        if (themeTokenUse(t) == TokenUse::mark) continue;
        palette.inks << colour;
        if (themeTokenUse(t) != TokenUse::surface || neutralBaseRole(t)) continue;
        const bool styleRole = QByteArray(themeTokenName(t)).startsWith("style");
        const bool sameInBoth = token(t, other) == colour;
        if (b == Brightness::dark && styleRole && relativeLuminance(colour) >= 0.4) continue;
        if (b == Brightness::dark && sameInBoth && relativeLuminance(colour) >= 0.6) continue;
        surfaces << colour;
    }
    const ThemePalette& tones = themeTones(c.themeColor());
    const BrandTrio& brand = themeBrand(c.themeColor());
    for (const QColor& tone :
         {tones.deepest, tones.deep, tones.primary, tones.bright, tones.light, tones.pale, brand.main, brand.secondary,
          brand.secondaryLight})
        surfaces << tone, palette.inks << tone;
    if (b == Brightness::light) {
        for (ThemeToken t : {ThemeToken::sheetFill, ThemeToken::sheetFillEnd, ThemeToken::sheetHeader,
                             ThemeToken::sheetEdge, ThemeToken::sheetAccentInk})
            surfaces << token(t, Brightness::dark);
        palette.ramps.append({token(ThemeToken::sheetFill, Brightness::dark), token(ThemeToken::sheetFillEnd, Brightness::dark)});
        palette.ramps.append(
            {token(ThemeToken::pageGroundTop, Brightness::dark), token(ThemeToken::pageGroundFoot, Brightness::dark)});
    }
    // The wood's gold in both.
    surfaces << token(ThemeToken::sheetAccentInk, Brightness::dark);
    // A small board's wood is a board picture, in both.
    surfaces << QColor::fromRgba(MiniBoardGridPainter::kBoardColor);
    for (const QColor& surface : surfaces) palette.addSurface(surface, grounds);
    palette.primary = appPrimaryColor(c);
    // A destructive action keeps its red; the colour theme's own tones stay where the player's theme is shown.
    for (ThemeToken t : {ThemeToken::danger, ThemeToken::errorDeep, ThemeToken::socialDanger,
                         ThemeToken::destructiveFill, ThemeToken::alertRed, ThemeToken::noticeRed, ThemeToken::socialRed})
        palette.ownFills << token(t, b);
    for (const QColor& tone : {tones.deepest, tones.deep, tones.primary, tones.bright, brand.main, brand.secondary})
        palette.ownFills << tone;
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
// `holds`: what the picture names still shows (see LayoutHeldState).
inline bool checkScreenIfAsked(QWidget* screen, const QString& name, const std::function<void()>& inVariant = {},
                               const LayoutHeldState& holds = {}) {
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
        std::optional<QString> locale;
    };
    // A player who chose a language switches it by the locale; the table follows it in the app.
    LocaleNotifier* chosen = own && own->exists(localeProvider) && own->read(localeProvider)->locale()
                                 ? own->read(localeProvider).get()
                                 : nullptr;
    const Before before{theme ? theme->brightness() : Brightness::light,
                        own ? own->read(appLocalizationsProvider) : nullptr,
                        shared ? shared->read(appLocalizationsProvider) : nullptr,
                        own ? std::optional<ScreenScale>(own->read(screenScaleProvider)) : std::nullopt,
                        chosen ? chosen->locale() : std::nullopt};
    std::optional<bool> dark;
    auto setTheme = [&](Brightness b) {
        if (theme) theme->setBrightness(b);
        AppTheme::apply(*qApp, theme ? theme->colors() : AppColors(b, AppThemeColor::green));
    };
    const auto palette = [&] { return themeLayoutPalette(theme ? theme->colors() : AppColors(*dark ? Brightness::dark : Brightness::light)); };
    return checkScreenVariants(screen, name, [&](const LayoutVariant* v) {
        if (!v) {
            setTheme(before.brightness);
            if (chosen) chosen->setLocale(before.locale);
            if (own) own->set(appLocalizationsProvider, before.ownTable);
            if (shared && shared != own) shared->set(appLocalizationsProvider, before.sharedTable);
            if (own && before.scale) own->set(screenScaleProvider, *before.scale);
            return;
        }
        if (dark != v->dark) setTheme(v->dark ? Brightness::dark : Brightness::light);
        dark = v->dark;
        const AppLocalizations* table = &AppLocalizations::load(v->language);
        if (chosen) chosen->setLocale(v->language);
        if (own) own->set(appLocalizationsProvider, table);
        if (shared && shared != own) shared->set(appLocalizationsProvider, table);
        if (own) own->set(screenScaleProvider, ScreenScale::forWindow(v->size));
        // Views follow a scale change on the next turn: let them, so what the variant opens stays open.
        QCoreApplication::sendPostedEvents();
        if (inVariant) inVariant();
    }, palette, holds);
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
                       const std::function<void()>& inVariant = {}, const LayoutHeldState& holds = {}) {
    if (layoutCheckAsked()) return checkScreenIfAsked(screenWidget(screen), name, inVariant, holds);
    return saveScreenshotIfAsked(picture, name);
}

}  // namespace testsupport
