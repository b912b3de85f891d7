#pragma once

// Every colour the app draws, named by its role. Screens, painters and the
// widget style ask for a role; the values live only in theme_tokens.cpp.

#include "core/app_colors.h"
#include "core/visual_style.h"

#include <QColor>
#include <QList>

#include <utility>

namespace pelvaro {

enum class ThemeToken {
    // Grounds, raised surfaces and lines.
    background, surface, cardBackground, border, outline,
    // Inks, strongest first.
    textStrong, textPrimary, textSecondary, textMuted, textDisabled,
    // States.
    success, warning, warningSurface, error, info, accentRed,
    // The bright red of losses, failures and badges.
    danger,
    // The colour scheme's fixed roles.
    schemePrimary, schemeSecondary, schemeTertiary, schemeError, schemeSurface, onScheme,
    // Base of shadows (black at 0.4 light, 0.6 dark) and plain black.
    shadowBase, shadow,
    // The ground of the statistics pages.
    statisticsGround,
    // The wood (dark) or parchment (light) of sheets, and the page ground under cards.
    sheetFill, sheetFillEnd, sheetHeader, sheetEdge, sheetHandle, sheetTitle, sheetInk, sheetMutedInk,
    sheetAccentInk, sheetCloseInk, sheetField, sheetFieldInk, sheetFieldBorder, sheetPlaceholder, sheetTrack,
    pageGroundTop, pageGroundFoot,
    // The visual style's own roles (the same in both brightnesses).
    stylePanel, styleSheetGround, styleAccentGround, styleCard, styleSurface, stylePrimaryText, styleTitle,
    styleText, styleSecondaryText, styleAccent, styleBorder, styleHeaderStart, styleHeaderEnd,
    // The red and the black side's names and marks in move lists and headers.
    styleRedSide, styleBlackSide,
    // The friends, chat and group screens: their sheet, cards, inks, accent, field and own-message tint.
    socialSheet, socialCard, socialInk, socialMutedInk, socialBorder, socialAccent, socialField, socialFormField, socialFieldInk, socialOwn,
    socialOnAccent,
    // Their presence green, the notices' green and red, and the warning orange of their second actions.
    socialOnline, presenceDot, noticeGreen, noticeRed, socialOrange,
    // Their red of warnings and errors in text (lighter on dark wood) and of destructive buttons.
    socialDangerInk, socialDanger,
    // Their links and warnings in text, and the mark of a received request.
    socialLinkInk, socialRequestInk,
    // The red of the player card's close and blocked marks and of failed friend actions; the gold-brown of their successes.
    socialRed, noticeGold,
    // The ground of their error strips.
    socialErrorSurface,
    // The live mark of a shared game.
    socialLiveInk,
    // The grey button of a shared game that has ended.
    socialEndedFill,
    // The groups tab's title, secondary and accent inks over the page, and its online green.
    groupsTitle, groupsSecondary, groupsAccent, groupsOnline,
    // The community hub's two buttons: a cream and a crimson pill, each a gradient with its edge.
    hubCream, hubCreamEnd, hubCreamEdge, hubCreamInk, hubCrimson, hubCrimsonEnd, hubCrimsonEdge,
    // The player card's marks of the two game types.
    xiangqiMark, hiddenMark,
    // The two ends of the group dialogs' accent buttons, the ink that reads on both, and their bright error red.
    socialAccentLight, socialAccentDeep, socialOnAccentRamp, socialBrightRed,
    // The app's own controls.
    switchKnob, softShadow, sliderShadow,
    // The wood look's crimson and deep brown.
    woodCrimson, woodDeep,
    // Inks for any light or dark ground, the app's gold, the error mark,
    // the dimming of a patterned backdrop in the dark theme.
    inkOnLight, inkOnDark, gold, errorMark, backdropDim,
    // The cream header cards and pills.
    headerCardTop, headerCardFoot, headerCardEdge, headerCardInk,
    // Ranking rows, cards and filter chips.
    rankCard, rankCardBorder, rankText, rankSecondary, rankAccent, rankScore, rankOwn, rankChip, rankChipSelected,
    count
};

inline constexpr int kThemeTokenCount = int(ThemeToken::count);

// The colour of a role in a brightness and visual style; translucent only
// where the role is a veil (sheetHeader, sheetField, sheetTrack, rankCard, ...).
QColor themeToken(Brightness brightness, AppVisualStyle style, ThemeToken token);
// The role's name as docs and check reports print it ("cardBackground").
const char* themeTokenName(ThemeToken token);

// What a role paints: areas, texts and marks (a switch's knob), thin
// lines laid translucent over an area, or shadows.
enum class TokenUse { surface, ink, line, shade };
TokenUse themeTokenUse(ThemeToken token);

// The colour theme's tones (darkest first) and its accent gradient.
const ThemePalette& themeTones(AppThemeColor color);
const BrandTrio& themeBrand(AppThemeColor color);

// Every colour of a theme in force: its roles, then its colour theme's tones and accent.
QList<QColor> themeTokenColours(Brightness brightness, AppVisualStyle style, AppThemeColor color);
// The gradients the app paints between two of those colours (page grounds,
// sheet bodies, headers, the accent gradient, the page background).
QList<std::pair<QColor, QColor>> themeTokenGradients(Brightness brightness, AppVisualStyle style, AppThemeColor color);

}  // namespace pelvaro
