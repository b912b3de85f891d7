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
    // The Studio's piece trays: cream card in the light theme, dark wood in the dark one.
    pieceTray,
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
    // The community hub's cream ink, and its crimson pill, a gradient with its edge.
    hubCream, hubCrimson, hubCrimsonEnd, hubCrimsonEdge,
    // The player card's marks of the two game types.
    xiangqiMark, hiddenMark,
    // The two ends of the group dialogs' accent buttons, the ink that reads on both, and their bright error red.
    socialAccentLight, socialAccentDeep, socialOnAccentRamp, socialBrightRed,
    // The player card over its style's pattern (light inks where the pattern or the theme is dark): its ink,
    // muted ink and accent, the two rating marks made legible, the report chip's ink and edge, the online ink,
    // the request banners' colours and inks, the blocked banner's ink, the error ink, the blue of loading and of
    // Retry, the pattern's dimming in the dark theme, the action bars' ink and the ends of their red and green,
    // and the "blocked by user" pill's fill and edge.
    playerCardInk, playerCardMutedInk, playerCardAccent, playerCardXiangqiInk, playerCardHiddenInk,
    playerCardReportInk, playerCardReportEdge, playerCardOnlineInk, playerCardBlue, playerCardSentInk,
    playerCardReceived, playerCardReceivedInk, playerCardBlockedInk, playerCardErrorInk, playerCardRetry,
    playerCardDim, playerCardBarInk, playerCardRedEnd, playerCardGreen, playerCardGreenEnd, playerCardBlockedFill,
    playerCardBlockedEdge,
    // The review prompt's rating stars.
    reviewStar,
    // The app's own controls.
    switchKnob, softShadow, sliderShadow,
    // The local game screens' wood look: the crimson segment's outline, the label brown, the warm cards'
    // outline, the accent as ink and as fill with the ink on it, the dialogs' edge, muted ink, fields and header band.
    crimsonOutline, labelBrown, woodCardEdge, woodAccentInk, woodAccent, woodOnAccent, woodDialogEdge, woodMutedInk,
    woodField, woodHeaderBand,
    // Their disabled ink, the red side's name, the clock's pill, and the gold pill with its ink.
    woodDisabledInk, redSideInk, clockPill, goldPill, goldPillInk,
    // A local game's result title by outcome, legible on the dialog's card.
    outcomeWinInk, outcomeLossInk, outcomeDrawInk,
    // Panels that stay dark wood in both themes: their ink, muted ink, bar and panel ground.
    darkWoodInk, darkWoodMutedInk, darkWoodBar, darkWoodPanel,
    // The Studio's promotion card (the same in both themes): its ground by visual style, the compact
    // card's browns, and the end and edge of its gold pill.
    promoStart, promoEnd, promoAccent, promoDeep, promoRedBrown, promoBrown, promoPillEnd, promoPillEdge,
    // The wood look's crimson and deep brown.
    woodCrimson, woodDeep,
    // Parchment cards that follow the theme (Home, Profile): their gradient's ends, edge, gold rim and
    // marks, inks, the wash over a card's picture, a pressed fill and the top of a tab band.
    parchmentCardTop, parchmentCardFoot, parchmentCardEdge, parchmentGold, parchmentInk, parchmentMutedInk,
    parchmentSubtitleInk, parchmentAccentInk, parchmentWash, parchmentPressed, parchmentBandTop,
    // The deep end of the crimson gradient, and crimson as an ink on the theme's cards.
    crimsonDeep, crimsonInk,
    // An error's ink on the theme's ground; the sign-in pages' title and link inks; the login
    // panel's own title and error inks (the panel is parchment in both themes).
    errorInk, signInTitle, signInLink, loginPanelInk, loginPanelLink,
    // An error's box and its ink; the deep red of a pressed destructive button and of errors on
    // parchment; the soft red of a disabled one; a success mark's light ground.
    errorSurface, errorSurfaceInk, errorDeep, errorSoft, successSurface,
    // The sign-in pages: fields, the login screen's own fields, the register panel's ends, and the
    // wood ground, inks and gold ink the login screen keeps in both themes.
    signInField, loginField, signInPanelTop, signInPanelFoot, woodGround, woodInk, woodGoldInk,
    // The Home navigation bar's gold rim and its count badge; the brand's gold glow.
    navRim, navBadge, brandGold,
    // The onboarding's gold medal (rim, light, inner ring); the royal quick settings' header top.
    onboardingGold, onboardingGoldLight, onboardingRim, quickSheetHeaderTop,
    // The companion's name plate: its name and its title.
    plateInk, plateSubInk,
    // A style's accent as it reads on the style's sheet, the edge of a button filled with the style's
    // accent, and the ink on that button (the avatar sheets, the brand prompt).
    styleSheetAccent, styleAccentEdge, styleOnAccent,
    // A game record's neutral grey and its pieces' light and dark marks.
    neutralGrey, pieceLight, pieceLightDim, pieceDark,
    // The settings' tool entries: engine, button backgrounds, the online game.
    toolOrange, toolBrown, toolBlue,
    // Inks for any light or dark ground, the app's gold, the error mark,
    // the dimming of a patterned backdrop in the dark theme.
    inkOnLight, inkOnDark, gold, errorMark, backdropDim,
    // The online game, spectating, live games, the support dialog and the shared widgets.
    // The dark ink on gold marks and buttons.
    inkOnGold,
    // The online game page's ground by visual style.
    onlinePageGround,
    // The muted gold of the game's notice cards: edges and their main button.
    mutedGold,
    // The grey-brown of a notice card's way back.
    mutedWood,
    // The in-game menu button's wood by visual style.
    menuButtonWood,
    // The soft red of a lost connection's mark on the notice cards.
    softErrorMark,
    // The amber of a waiting or reconnecting mark.
    warningMark,
    // The orange of a game ended by the server's own decision.
    noticeOrange,
    // The orange of warnings: little time, a weak connection, a service down.
    alertOrange,
    // The rating chip's bands, deep then light: 2400 and up, 2200, 2000, 1800, 1600, 1400, below.
    eloRedDeep,
    eloRed,
    eloOrangeDeep,
    eloOrange,
    eloAmberDeep,
    eloAmber,
    eloYellowDeep,
    eloYellow,
    eloGreenDeep,
    eloGreen,
    eloTealDeep,
    eloTeal,
    eloBlueDeep,
    eloBlue,
    // The red of alarms: time nearly out, a lost connection, a destructive action's edge.
    alertRed,
    // A destructive menu tile's fill and its light red ink.
    destructiveFill,
    destructiveInk,
    // A running move clock under 10 s, then under 30 s.
    clockCritical,
    clockLow,
    // The badge of a player who lost the connection, and its ink.
    offlineBadgeFill,
    offlineBadgeInk,
    // The red glow behind a forfeit countdown's digits.
    countdownGlow,
    // The viewers list's error text.
    viewersError,
    // The ivory and sand inks and the dark brown ground of panels that are dark in every theme (the viewers
    // list, spectators' chat).
    ivoryInk,
    sandInk,
    darkBrownGround,
    // The chat: the edge of the player's own bubble, the send button's red.
    chatMineEdge,
    chatSendRed,
    // The red of a message's report pill.
    chatReportRed,
    // Spectating: the accent by visual style, the red side's mark, the other viewers' bubbles, the Replay and
    // Live marks.
    spectatorAccent,
    spectatorRedSide,
    spectatorBubble,
    replayMark,
    liveMark,
    // Live games: the filter bar and its chips (bar, edge, the chosen chip's gradient and ink, the others'
    // ink), then the tiles (ground, name, rating, accent, the red and the black ring).
    liveChipBar,
    liveChipBarEdge,
    liveChipFrom,
    liveChipTo,
    liveChipChosenInk,
    liveChipInk,
    liveTileGround,
    liveTileName,
    liveTileRating,
    liveTileAccent,
    liveTileRedRing,
    liveTileBlackRing,
    // The mark on an empty board picture.
    thumbnailInk,
    // The drawn piece sets' own art, alike in both themes: each style's discs, rings, gradient stops and inks
    // (classic, wood, modern, premium, porcelain, lacquer, obsidian), and the glow under a highlighted piece.
    pieceClassicRedInk, pieceClassicBlackInk, pieceClassicDisc,
    pieceWoodRedDisc, pieceWoodBlackDisc, pieceWoodRedInk, pieceWoodBlackInk,
    pieceModernRedDisc, pieceModernBlackDisc, pieceModernInk,
    piecePremiumRedDisc, piecePremiumBlackDisc, piecePremiumRedRing, piecePremiumBlackRing, piecePremiumRedInk,
    piecePremiumBlackInk, piecePremiumRedGlow, piecePremiumBlackGlow,
    piecePorcelainGlazeLight, piecePorcelainGlaze, piecePorcelainGlazeEdge, piecePorcelainRim, piecePorcelainRimLight,
    piecePorcelainRimDeep, piecePorcelainRimMid, piecePorcelainInnerRing, piecePorcelainRedInk, piecePorcelainBlackInk,
    pieceLacquerRedLight, pieceLacquerRed, pieceLacquerRedEdge, pieceLacquerBlackLight, pieceLacquerBlack,
    pieceLacquerBlackEdge, pieceLacquerRim, pieceLacquerRimLight, pieceLacquerRimMid, pieceLacquerRimBright,
    pieceLacquerRedInk, pieceLacquerBlackInk,
    pieceObsidianRedLight, pieceObsidianRed, pieceObsidianRedEdge, pieceObsidianBlackLight, pieceObsidianBlack,
    pieceObsidianBlackEdge, pieceObsidianRim, pieceObsidianRimGold, pieceObsidianRimMid, pieceObsidianRimBright,
    pieceObsidianInnerRing, pieceObsidianRedInk, pieceObsidianBlackInk,
    pieceHighlight,
    // A position thumbnail's pieces: the red and the black side's ring and glyph, and the disc.
    thumbnailPieceRed, thumbnailPieceBlack, thumbnailPieceDisc,
    // A captured-piece count badge: the glow of its pop and its bubble, on a red and on a black piece.
    countBadgeGlowOnRed, countBadgeGlowOnBlack, countBadgeOnRed, countBadgeOnBlack,
    // The evaluation bar: its track, edge and the two sides' shares.
    evaluationTrack, evaluationEdge, evaluationRed, evaluationBlack,
    // The wood board page's dark ground.
    woodDemoGround,
    // A result video's caption: its outline, and its fill on a win and on a loss.
    resultVideoOutline, resultVideoWinFill, resultVideoLossFill,
    // A move's score badge: no score, a move near the best, one a little off it.
    scoreBadgeNone, scoreBadgeGood, scoreBadgeFair,
    // The splash screen's ground.
    splashGround,
    // A player panel's clock with time to spare.
    clockCalm,
    // The green of accepting an offer.
    agreeGreen,
    // A position thumbnail's ground.
    thumbnailGround,
    // A visual style's own sheet in the theme in force: the style's ground, accent and ink in the dark theme;
    // in the light theme parchment with deep gold and brown where the style's sheet is dark wood.
    themedSheetGround, themedSheetAccent, themedSheetInk,
    // The filled choice on such a sheet, its rim and its ink: the style's accent in the light theme, gold on
    // the dark sheet as every dark dialog's primary.
    themedSheetPrimary, themedSheetPrimaryEdge, themedSheetOnPrimary,
    // The metallic gold of framed controls, badges and the companion's bubble.
    brightGold,
    // The brown edge of the time settings' card.
    panelEdgeBrown,
    // The rank medals: gold, silver, bronze.
    medalGold,
    medalSilver,
    medalBronze,
    // The red disc of a header card's badge, light centre to deep rim.
    badgeRedLight,
    badgeRedDeep,
    // The foot of the companion's speech bubble (its top is the light sheet field).
    companionBubbleFoot,
    // The grey of a missing flag and its mark.
    midGrey,
    // The ground of a picture that could not be read.
    brokenPicture,
    // The quick settings button's disc and gear by visual style.
    quickSettingsDisc,
    quickSettingsInk,
    // The notice cards' level colours (the info mark's light gold, then success, warning and error), and the
    // amber badge of a page still to come: its ink and its fill.
    noticeInfoInk, noticeSuccess, noticeWarning, noticeError, comingSoonBadgeInk, comingSoonBadge,
    // The brightest ink on a sheet: deep brown on parchment, near white on wood.
    sheetBrightInk,
    // A sheet's panel drawn flat (parchment, or the darkest wood), and an error's ink on it.
    sheetPanel, sheetErrorInk,
    // The cream header cards and pills.
    headerCardTop, headerCardFoot, headerCardEdge, headerCardInk,
    // The library's paper pages: cream cards with brown rims (walnut in the dark theme), their inks,
    // buttons and fields, and the crimson of a chosen or leading button with its gold edge.
    libraryPageInk, libraryPageMutedInk, libraryCardTop, libraryCardFoot, libraryInk, libraryMutedInk, libraryNumberInk,
    libraryButtonTop, libraryPressed, libraryField, libraryRowShade, libraryRim, libraryRimHover, libraryAccentTop,
    libraryAccentFoot, libraryAccentInk, libraryAccentEdge,
    // The library's book covers: five cloths, the walnut they are dyed into, the gold rule and the title band
    // (each laid translucent).
    libraryClothRed, libraryClothAmber, libraryClothGreen, libraryClothBlue, libraryClothViolet, libraryClothWalnut,
    libraryCoverRule,
    // Wins, draws and losses written on the library's cards (on walnut brightened to read).
    libraryWinInk, libraryDrawInk, libraryLossInk,
    // The personal records' alerts and snack bars: failures, the neutral bar, a game saved, a game added.
    recordsAlert, recordsSnack, recordsSaved, recordsAdded,
    // A collection's game cards: their rim, number and the soft shadow beneath.
    libraryGameCardEdge, libraryGameCardNumber, libraryGameCardShadow,
    // The personal records' sheets and dialogs (parchment or walnut), fields, rims and inks, the delete
    // button, the ornate buttons' foot and the cards' dark menu.
    recordsSheet, recordsDialog, recordsField, recordsEdge, recordsTitle, recordsText, recordsLabel, recordsDelete,
    recordsOrnateFoot, recordsMenu, recordsMenuEdge, recordsMenuSelected, recordsMenuInk,
    // The covers a player may choose for a record book, in the order offered (a record stores the colour's
    // text), and the cover of a record whose colour cannot be read.
    recordsCoverBlue, recordsCoverRed, recordsCoverGreen, recordsCoverAmber, recordsCoverViolet, recordsCoverPink,
    recordsCoverSlate, recordsCoverFallback,
    // A record's cover band: its book glyph and gold rim; a record's row and a game's tile on the sheets.
    recordsCoverInk, recordsCoverRim, recordsRow, recordsTile,
    // The records' dialog title and sheet title by visual style, where they read on the theme's ground.
    recordsStyleTitle, recordsStyleSheetTitle,
    // The analysis page's ground, and the sides' names on it (lightened in the dark classic style).
    analysisGroundTop, analysisGroundFoot, analysisRedInk, analysisBlackInk,
    // The information screens' title card (parchment, or the sheets' wood in the dark theme): its ends, edge and
    // title, its action button's fill, pressed fill, edge and glyph; the green check of the line a menu shows.
    screenTitleTop, screenTitleFoot, screenTitleEdge, screenTitleInk, screenTitleActionFill, screenTitleActionPressed,
    screenTitleActionEdge, screenTitleActionInk, currentLineMark,
    // The share sheet: its surface, raised edge and foot, gold, inks and the ink on gold; a friend online.
    shareSurface, shareEdge, shareBottom, shareGold, shareInk, shareMuted, shareOnGold, shareOnline,
    // The statistics pages: win, draw and no result, the profile parchment's label brown, gold and green,
    // and the overview's figures.
    statisticsWin, statisticsDraw, statisticsNone, statisticsLabel, statisticsGold, statisticsWinGreen,
    statisticsFigureGames, statisticsFigureWinRate,
    // The rating change chip (up, down, none), the rating chart's fill and the amber note of a short history.
    statisticsEloUpFill, statisticsEloDownFill, statisticsEloFlatInk, statisticsEloFlatFill, statisticsChartFill,
    statisticsNoteInk, statisticsNoteFill,
    // The statistics cards' wins slice and win rate, accuracy blue, the game phases' colours, and the
    // mistake and brilliant move colours their figures are written in.
    statisticsWinsSlice, statisticsAccuracy, statisticsOpening, statisticsMiddlegame, statisticsEndgame,
    statisticsMistake, statisticsBrilliant,
    // Ranking rows, cards and filter chips.
    rankCard, rankCardBorder, rankText, rankSecondary, rankAccent, rankScore, rankOwn, rankChip, rankChipSelected,
    statisticsBlunder,  // the blunder and missed-win red its figures are written in
    aiLevelPurple,      // the bots' expert purple (catalogue levels 13 to 16, offline 7 and 8)
    // Surfaces that follow the theme where they stood light on the dark one: the room chat's bubble of the
    // others (its fill, edge, text, sender's name and time: parchment in the light theme, the direct chat's
    // wood in the dark one); the community hub's light pill (cream, the dark parchment in the dark theme).
    chatOtherBubble, chatOtherBubbleEdge, chatOtherBubbleInk, chatOtherBubbleName, chatOtherBubbleTime,
    hubPill, hubPillEnd, hubPillEdge, hubPillInk,
    // Kinds that stood in one theme's colours on the other, or off the palette, each given its own role here:
    // the quick chat's sticker tile (the parchment, a step above the wood in the dark theme); the developer
    // tiles' brown mark (made light on the dark theme's tile).
    chatStickerTile, toolBrownInk,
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
// mark: a colour a player chooses and a record keeps (a record's cover), drawn as chosen: no ground or ink of
// the theme.
enum class TokenUse { surface, ink, line, shade, mark };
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
