/*
 * Turns a token, a brightness and a visual style into a colour, and a chosen colour theme into its
 * tones and brand colours. Two tables built on first use hold the values: token rows, placed by
 * token value, and tone rows, indexed by colour theme in the order written. themeToken() picks one
 * of six cells in a row; the colour and gradient lists at the end read through it, so an edited
 * value reaches them too. themeTokenUse() stands apart: its switch sorts tokens by use without
 * reading a colour, and is kept in step with the rows by hand.
 */
#include "core/theme_tokens.h"

#include <array>

namespace pelvaro {

namespace {

// One cell of the table, solid unless an opacity is given. It has no constructor, so a row can
// write {0xFFF6F7F8} for a solid colour and {0xFF000000, 102 / 255.f} for a translucent one.
struct TokenValue {
    // The top byte has no effect: themeToken() reads the value with QColor::fromRgb(), which
    // ignores alpha and gives an opaque colour. Writing 0x80 in front of a colour would not make
    // it half transparent; the opacity below does that.
    QRgb rgb;
    // From 0 to 1. The rows write it as a fraction, such as 0.35f, or as a byte over 255.f, where
    // 102 / 255.f is 0.4. The f matters: 102 / 255 in whole numbers is 0, and the colour would
    // vanish.
    float opacity = 1;
};

// Values by brightness, then style: light royal, jade, classic, dark royal, jade, classic.
struct TokenRow {
    // Decides where the row ends up: tokenRows() copies it to the index of this value, so the rows
    // can be written in whatever order reads best.
    ThemeToken token;
    // Points to a string literal, which lasts as long as the program, so themeTokenName() can hand
    // out the bare pointer. The language does not tie it to the token beside it; when a row is
    // copied or renamed, both have to be changed.
    const char* name;
    // themeToken() works out the cell as 3 for dark plus 0, 1 or 2 for the style, so the order
    // here cannot change without it. Cell 1 is light jade and cell 4 is dark jade.
    std::array<TokenValue, 6> values;
};

using Tk = ThemeToken;

// Repeats one value in all six cells, for colours that ignore brightness and style. If such a
// token later needs a dark value, its row moves to lightDark() and callers stay as they are, since
// they ask by token.
TokenRow anyTheme(Tk t, const char* name, TokenValue v) { return {t, name, {v, v, v, v, v, v}}; }
// Spreads two values over three light and three dark cells, so the style makes no difference:
// background holds 0xFFF6F7F8 in cells 0 to 2 and 0xFF22272D in cells 3 to 5. Each value brings
// its own opacity; sheetCloseInk is solid in light and 0.8 in dark.
TokenRow lightDark(Tk t, const char* name, TokenValue light, TokenValue dark) {
    return {t, name, {light, light, light, dark, dark, dark}};
}
// Writes the three style values twice, so the brightness makes no difference: styleCard in jade is
// 0xFFF7F4EE in cell 1 and again in cell 4. The arguments go royal, jade, classic. Swapping two of
// them still compiles, as they share one type, and shows up as a wrong style.
TokenRow byStyle(Tk t, const char* name, TokenValue royal, TokenValue jade, TokenValue classic) {
    return {t, name, {royal, jade, classic, royal, jade, classic}};
}
// Light by style (royal and classic alike), one dark value.
TokenRow lightJadeDark(Tk t, const char* name, TokenValue light, TokenValue jade, TokenValue dark) {
    // Jade, the second argument, goes into the middle light cell, between two copies of the first.
    // rankText therefore reads 0xFF3A2214, 0xFFF5F0E8, 0xFF3A2214 in light and 0xFFF5F0E8 in the
    // three dark cells.
    return {t, name, {light, jade, light, dark, dark, dark}};
}

// Hands out the table by reference, with the row of a token at the index of its value, so a lookup
// is one array access and no search. The table stays in place until static objects are destroyed,
// which lets callers keep references into it.
const std::array<TokenRow, kThemeTokenCount>& tokenRows() {
    // A local static filled by a lambda that is called on the spot: C++ runs it once, at the first
    // call, even when several threads arrive together. A colour asked for while another file's
    // globals are being built also finds the table ready, which a global here could not promise.
    static const std::array<TokenRow, kThemeTokenCount> table = [] {
        // A token whose values fit none of the four helpers has its six cells written out. A new
        // token needs a row here and, unless it is a surface, a case in themeTokenUse(). Rows that
        // share a colour are independent: changing 0xFF8D2F20 in woodCrimson leaves the same value
        // standing in the light cells of woodAccent.
        const std::initializer_list<TokenRow> list{
            lightDark(Tk::background, "background", {0xFFF6F7F8}, {0xFF22272D}),
            lightDark(Tk::surface, "surface", {0xFFF6F7F8}, {0xFF343C44}),
            lightDark(Tk::cardBackground, "cardBackground", {0xFFEBEEF0}, {0xFF343C44}),
            lightDark(Tk::border, "border", {0xFFD7DCE0}, {0xFF4C5560}),
            lightDark(Tk::outline, "outline", {0xFFB8C0C6}, {0xFF6A7580}),
            lightDark(Tk::textStrong, "textStrong", {0xFF22272D}, {0xFFF6F7F8}),
            lightDark(Tk::textPrimary, "textPrimary", {0xFF343C44}, {0xFFEBEEF0}),
            lightDark(Tk::textSecondary, "textSecondary", {0xFF6A7580}, {0xFFB8C0C6}),
            lightDark(Tk::textMuted, "textMuted", {0xFF6A7580}, {0xFF909AA3}),
            lightDark(Tk::textDisabled, "textDisabled", {0xFF909AA3}, {0xFFB8C0C6}),
            lightDark(Tk::success, "success", {0xFF2E7D32}, {0xFF194D1C}),
            lightDark(Tk::warning, "warning", {0xFFF9A825}, {0xFF6A4C0A}),
            lightDark(Tk::warningSurface, "warningSurface", {0xFFFFF1CC}, {0xFF4D3C12}),
            lightDark(Tk::error, "error", {0xFFC62828}, {0xFF5C0F10}),
            lightDark(Tk::info, "info", {0xFF1976D2}, {0xFF0D3C69}),
            anyTheme(Tk::accentRed, "accentRed", {0xFFC62828}),
            anyTheme(Tk::danger, "danger", {0xFFEF4444}),
            lightDark(Tk::schemePrimary, "schemePrimary", {0xFF0B6E4F}, {0xFF4FAE8A}),
            anyTheme(Tk::schemeSecondary, "schemeSecondary", {0xFF1976D2}),
            anyTheme(Tk::schemeTertiary, "schemeTertiary", {0xFF2E7D32}),
            anyTheme(Tk::schemeError, "schemeError", {0xFFC62828}),
            lightDark(Tk::schemeSurface, "schemeSurface", {0xFFFFFFFF}, {0xFF343C44}),
            anyTheme(Tk::onScheme, "onScheme", {0xFFFFFFFF}),
            lightDark(Tk::shadowBase, "shadowBase", {0xFF000000, 102 / 255.f}, {0xFF000000, 153 / 255.f}),
            anyTheme(Tk::shadow, "shadow", {0xFF000000}),
            lightDark(Tk::statisticsGround, "statisticsGround", {0xFFF1F5F9}, {0xFF0F172A}),
            lightDark(Tk::pieceTray, "pieceTray", {0xFFF3E8D3}, {0xFF3A2518}),
            // Every light ink reads at 4.5:1 or more on both ends of the light fill.
            lightDark(Tk::sheetFill, "sheetFill", {0xFFFFF8EC}, {0xFF3A2518}),
            lightDark(Tk::sheetFillEnd, "sheetFillEnd", {0xFFF3E6CF}, {0xFF22150D}),
            lightDark(Tk::sheetHeader, "sheetHeader", {0xFFF6ECDA, 0.97f}, {0xFF1A0E08, 0.95f}),
            lightDark(Tk::sheetEdge, "sheetEdge", {0xFFB8864B}, {0xFFD4A843}),
            lightDark(Tk::sheetHandle, "sheetHandle", {0xFF9B6A35}, {0xFFD4A843}),
            lightDark(Tk::sheetTitle, "sheetTitle", {0xFF3A2214}, {0xFFF5F0E8}),
            lightDark(Tk::sheetInk, "sheetInk", {0xFF3A2214}, {0xFFF5E6C8}),
            lightDark(Tk::sheetMutedInk, "sheetMutedInk", {0xFF6D4724}, {0xFFE8D5A8}),
            lightDark(Tk::sheetAccentInk, "sheetAccentInk", {0xFF8A5A14}, {0xFFE8C96A}),
            lightDark(Tk::sheetCloseInk, "sheetCloseInk", {0xFF6D4724}, {0xFFF5F0E8, 0.8f}),
            lightDark(Tk::sheetField, "sheetField", {0xFFFFFDF7}, {0xFF000000, 71 / 255.f}),
            lightDark(Tk::sheetFieldInk, "sheetFieldInk", {0xFF22150D}, {0xFFF5E6C8}),
            lightDark(Tk::sheetFieldBorder, "sheetFieldBorder", {0xFFB8864B}, {0xFFD4A843}),
            lightDark(Tk::sheetPlaceholder, "sheetPlaceholder", {0xFF7A5C44}, {0xFFF5E6C8, 0.6f}),
            lightDark(Tk::sheetTrack, "sheetTrack", {0xFFB8864B, 0.2f}, {0xFF000000, 71 / 255.f}),
            lightDark(Tk::pageGroundTop, "pageGroundTop", {0xFFF6ECDA}, {0xFF22150D}),
            lightDark(Tk::pageGroundFoot, "pageGroundFoot", {0xFFE9D7BA}, {0xFF1A0E08}),
            byStyle(Tk::stylePanel, "stylePanel", {0xFFD4A843}, {0xFF52B788}, {0xFF9B6A35}),
            byStyle(Tk::styleSheetGround, "styleSheetGround", {0xFF1A0E08}, {0xFFF7F4EE}, {0xFF3E2D20}),
            byStyle(Tk::styleAccentGround, "styleAccentGround", {0xFF1A0E08}, {0xFFF0F5F1}, {0xFF3E2D20}),
            byStyle(Tk::styleCard, "styleCard", {0xFF3A2518}, {0xFFF7F4EE}, {0xFFE7D9C1}),
            byStyle(Tk::styleSurface, "styleSurface", {0xFF1A0E08}, {0xFFF7F4EE}, {0xFFE7D9C1}),
            byStyle(Tk::stylePrimaryText, "stylePrimaryText", {0xFFF5F0E8}, {0xFF1B4332}, {0xFF3E2D20}),
            byStyle(Tk::styleTitle, "styleTitle", {0xFF1A0E08}, {0xFF1B4332}, {0xFF3E2D20}),
            byStyle(Tk::styleText, "styleText", {0xFFF5F0E8}, {0xFF2D6A4F}, {0xFF3E2D20}),
            byStyle(Tk::styleSecondaryText, "styleSecondaryText", {0xFFD4A843}, {0xFF2D6A4F}, {0xFF9B6A35}),
            byStyle(Tk::styleAccent, "styleAccent", {0xFFE8D5A8}, {0xFF52B788}, {0xFF775235}),
            byStyle(Tk::styleBorder, "styleBorder", {0xFFF5F0E8}, {0xFF74A98A}, {0xFF3E2D20}),
            byStyle(Tk::styleHeaderStart, "styleHeaderStart", {0xFFE8C96A}, {0xFF2D6A4F}, {0xFF522018}),
            byStyle(Tk::styleHeaderEnd, "styleHeaderEnd", {0xFFA67C2E}, {0xFF40916C}, {0xFF7A2E24}),
            byStyle(Tk::styleRedSide, "styleRedSide", {0xFFFF5252}, {0xFFEF4444}, {0xFF7A2E24}),
            byStyle(Tk::styleBlackSide, "styleBlackSide", {0xFF22D3EE}, {0xFF2D6A4F}, {0xFF3E2D20}),
            // Light royal and classic sheets are parchment in brown ink; dark ones the sheets' wood.
            lightJadeDark(Tk::socialSheet, "socialSheet", {0xFFF3E8D3}, {0xFFF7F4EE}, {0xFF22150D}),
            lightJadeDark(Tk::socialCard, "socialCard", {0xFFFAF3E6}, {0xFFF7F4EE, 0.95f}, {0xFF3A2518}),
            lightJadeDark(Tk::socialInk, "socialInk", {0xFF3E2D20}, {0xFF2D6A4F}, {0xFFF5E6C8}),
            lightJadeDark(Tk::socialMutedInk, "socialMutedInk", {0xFF6B5240}, {0xFF2D6A4F}, {0xFFE8D5A8}),
            lightJadeDark(Tk::socialBorder, "socialBorder", {0xFF8B5E3C, 110 / 255.f}, {0xFF74A98A, 0.6f},
                          {0xFFD4A843, 0.35f}),
            // Their filled actions are the app's primary: crimson on parchment, gold on dark wood.
            {Tk::socialAccent, "socialAccent",
             {{{0xFF8D2F20}, {0xFF52B788}, {0xFF8D2F20}, {0xFFE8D5A8}, {0xFF52B788}, {0xFFD4A843}}}},
            {Tk::socialField, "socialField",
             {{{0xFF9B6A35, 0.12f}, {0xFF52B788, 0.12f}, {0xFF775235, 0.12f}, {0xFF000000, 71 / 255.f},
               {0xFF000000, 71 / 255.f}, {0xFF000000, 71 / 255.f}}}},
            // A form's field keeps the accent's tint on dark wood too.
            {Tk::socialFormField, "socialFormField",
             {{{0xFF9B6A35, 0.12f}, {0xFF52B788, 0.12f}, {0xFF775235, 0.12f}, {0xFFE8D5A8, 0.22f},
               {0xFF52B788, 0.22f}, {0xFFD4A843, 0.22f}}}},
            // Qt draws a field's placeholder at half its ink: deeper than the sheet's text on pale fields.
            lightDark(Tk::socialFieldInk, "socialFieldInk", {0xFF1A120B}, {0xFFF5E6C8}),
            {Tk::socialOwn, "socialOwn",
             {{{0xFF9B6A35, 0.28f}, {0xFF52B788, 0.28f}, {0xFF775235, 0.28f}, {0xFFE8D5A8, 0.45f},
               {0xFF52B788, 0.45f}, {0xFFD4A843, 0.45f}}}},
            // White or black, whichever reads on the accent.
            {Tk::socialOnAccent, "socialOnAccent",
             {{{0xFFFFFFFF}, {0xFF000000}, {0xFFFFFFFF}, {0xFF000000}, {0xFF000000}, {0xFF000000}}}},
            lightDark(Tk::socialOnline, "socialOnline", {0xFF1E7A45}, {0xFF2ECC71}),
            anyTheme(Tk::presenceDot, "presenceDot", {0xFF2ECC71}),
            anyTheme(Tk::noticeGreen, "noticeGreen", {0xFF4CAF50}),
            anyTheme(Tk::noticeRed, "noticeRed", {0xFFF44336}),
            anyTheme(Tk::socialOrange, "socialOrange", {0xFFEF6C00}),
            lightDark(Tk::socialDangerInk, "socialDangerInk", {0xFFD32F2F}, {0xFFFF8A80}),
            anyTheme(Tk::socialDanger, "socialDanger", {0xFFD32F2F}),
            // The links' orange, deepened to read on parchment.
            lightDark(Tk::socialLinkInk, "socialLinkInk", {0xFFA85400}, {0xFFFF8C00}),
            lightDark(Tk::socialRequestInk, "socialRequestInk", {0xFF7B1FA2}, {0xFFC39BFF}),
            anyTheme(Tk::socialRed, "socialRed", {0xFFC0392B}),
            anyTheme(Tk::noticeGold, "noticeGold", {0xFF8A6D1F}),
            lightDark(Tk::socialLiveInk, "socialLiveInk", {0xFFC62828}, {0xFFFF6B6B}),
            byStyle(Tk::groupsTitle, "groupsTitle", {0xFF21170F}, {0xFF1B4332}, {0xFFF5F0E8}),
            byStyle(Tk::groupsSecondary, "groupsSecondary", {0xFF3E2D20}, {0xFF2D6A4F}, {0xFFE8D5A8}),
            byStyle(Tk::groupsAccent, "groupsAccent", {0xFF9B6A35}, {0xFFB5892B}, {0xFFD4A843}),
            // Deepened on the light theme's pale rows so it reads.
            lightDark(Tk::groupsOnline, "groupsOnline", {0xFF0B7A57}, {0xFF10B981}),
            anyTheme(Tk::hubCream, "hubCream", {0xFFFFF4DC}),
            anyTheme(Tk::hubCrimson, "hubCrimson", {0xFF8E1B1B}),
            anyTheme(Tk::hubCrimsonEnd, "hubCrimsonEnd", {0xFF5C1010}),
            anyTheme(Tk::hubCrimsonEdge, "hubCrimsonEdge", {0xFF5C1414}),
            anyTheme(Tk::xiangqiMark, "xiangqiMark", {0xFFE8D5A8}),
            anyTheme(Tk::hiddenMark, "hiddenMark", {0xFFF59E0B}),
            {Tk::socialAccentLight, "socialAccentLight",
             {{{0xFFB27A3D}, {0xFF5ED29C}, {0xFF885E3D}, {0xFFFFEDC4}, {0xFF5ED29C}, {0xFFF3C14D}}}},
            {Tk::socialAccentDeep, "socialAccentDeep",
             {{{0xFF7C552A}, {0xFF41926C}, {0xFF5F422A}, {0xFFB9AA86}, {0xFF41926C}, {0xFFA98636}}}},
            {Tk::socialOnAccentRamp, "socialOnAccentRamp",
             {{{0xFFFFFFFF}, {0xFF1A0E08}, {0xFFFFFFFF}, {0xFF1A0E08}, {0xFF1A0E08}, {0xFF1A0E08}}}},
            anyTheme(Tk::socialBrightRed, "socialBrightRed", {0xFFFF5252}),
            // Light royal and jade cards lie on the dark page pattern: their inks are the dark theme's.
            {Tk::playerCardInk, "playerCardInk",
             {{{0xFFF5F0E8}, {0xFFF5F0E8}, {0xFF3E2D20}, {0xFFF5F0E8}, {0xFFF5F0E8}, {0xFFF5F0E8}}}},
            {Tk::playerCardMutedInk, "playerCardMutedInk",
             {{{0xFFE8D5A8}, {0xFFE8D5A8}, {0xFF684724}, {0xFFE8D5A8}, {0xFFE8D5A8}, {0xFFE8D5A8}}}},
            {Tk::playerCardAccent, "playerCardAccent",
             {{{0xFFD4A843}, {0xFFF0F5F1}, {0xFF3E2D20}, {0xFFD4A843}, {0xFFF0F5F1}, {0xFFD4A843}}}},
            {Tk::playerCardXiangqiInk, "playerCardXiangqiInk",
             {{{0xFFE8D5A8}, {0xFFE8D5A8}, {0xFF4F4939}, {0xFFE8D5A8}, {0xFFE8D5A8}, {0xFFE8D5A8}}}},
            {Tk::playerCardHiddenInk, "playerCardHiddenInk",
             {{{0xFFF59E0B}, {0xFFF59E0B}, {0xFF694405}, {0xFFF59E0B}, {0xFFF59E0B}, {0xFFF59E0B}}}},
            {Tk::playerCardReportInk, "playerCardReportInk",
             {{{0xFFFF8A80}, {0xFFFF8A80}, {0xFF931E1E}, {0xFFFF8A80}, {0xFFFF8A80}, {0xFFFF8A80}}}},
            lightDark(Tk::playerCardReportEdge, "playerCardReportEdge", {0xFFC62828}, {0xFFE62528}),
            {Tk::playerCardOnlineInk, "playerCardOnlineInk",
             {{{0xFF81C784}, {0xFF81C784}, {0xFF205723}, {0xFF81C784}, {0xFF81C784}, {0xFF81C784}}}},
            anyTheme(Tk::playerCardBlue, "playerCardBlue", {0xFF42A5F5}),
            {Tk::playerCardSentInk, "playerCardSentInk",
             {{{0xFFCEE9FF}, {0xFFCEE9FF}, {0xFF204F75}, {0xFFCEE9FF}, {0xFFCEE9FF}, {0xFFCEE9FF}}}},
            byStyle(Tk::playerCardReceived, "playerCardReceived", {0xFFAB6BE0}, {0xFF2E9D5B}, {0xFFAB6BE0}),
            {Tk::playerCardReceivedInk, "playerCardReceivedInk",
             {{{0xFFF2E1FF}, {0xFF4AFB92}, {0xFF674087}, {0xFFF2E1FF}, {0xFF4AFB92}, {0xFFF2E1FF}}}},
            {Tk::playerCardBlockedInk, "playerCardBlockedInk",
             {{{0xFFFF8A80}, {0xFFFF8A80}, {0xFF8D2A20}, {0xFFFF8A80}, {0xFFFF8A80}, {0xFFFF8A80}}}},
            lightDark(Tk::playerCardErrorInk, "playerCardErrorInk", {0xFFE53935}, {0xFFFF6B6B}),
            anyTheme(Tk::playerCardRetry, "playerCardRetry", {0xFF1E88E5}),
            anyTheme(Tk::playerCardDim, "playerCardDim", {0xFF3A2518, 0.96f}),
            anyTheme(Tk::playerCardBarInk, "playerCardBarInk", {0xFFFFF8EC}),
            anyTheme(Tk::playerCardRedEnd, "playerCardRedEnd", {0xFFB91C1C}),
            anyTheme(Tk::playerCardGreen, "playerCardGreen", {0xFF10B981}),
            anyTheme(Tk::playerCardGreenEnd, "playerCardGreenEnd", {0xFF059669}),
            anyTheme(Tk::playerCardBlockedFill, "playerCardBlockedFill", {0xFF4E342E}),
            anyTheme(Tk::playerCardBlockedEdge, "playerCardBlockedEdge", {0xFF6D4C41}),
            anyTheme(Tk::reviewStar, "reviewStar", {0xFFF5B301}),
            anyTheme(Tk::socialEndedFill, "socialEndedFill", {0xFF8A8F96}),
            lightDark(Tk::socialErrorSurface, "socialErrorSurface", {0xFFFDECEA}, {0xFF4A2426}),
            anyTheme(Tk::switchKnob, "switchKnob", {0xFFFAFAFA}),
            anyTheme(Tk::softShadow, "softShadow", {0xFF000000, 40 / 255.f}),
            anyTheme(Tk::sliderShadow, "sliderShadow", {0xFF000000, 45 / 255.f}),
            anyTheme(Tk::crimsonOutline, "crimsonOutline", {0xFF5B1F18}),
            lightDark(Tk::labelBrown, "labelBrown", {0xFF5E4A39}, {0xFFBFA88A}),
            lightDark(Tk::woodCardEdge, "woodCardEdge", {0xFFD9C39E}, {0xFF6B4A30}),
            lightDark(Tk::woodAccentInk, "woodAccentInk", {0xFF8D2F20}, {0xFFD4AF37}),
            lightDark(Tk::woodAccent, "woodAccent", {0xFF8D2F20}, {0xFFD4A843}),
            lightDark(Tk::woodOnAccent, "woodOnAccent", {0xFFF5E6C8}, {0xFF2A1A0E}),
            lightDark(Tk::woodDialogEdge, "woodDialogEdge", {0xFFB78343, 160 / 255.f}, {0xFFB78343, 230 / 255.f}),
            lightDark(Tk::woodMutedInk, "woodMutedInk", {0xFF7A5A40}, {0xFFC9B28E}),
            lightDark(Tk::woodField, "woodField", {0xFFFFFAF0}, {0xFF1A100A}),
            lightDark(Tk::woodHeaderBand, "woodHeaderBand", {0xFFE2CCA8}, {0xFF4A3120}),
            lightDark(Tk::woodDisabledInk, "woodDisabledInk", {0xFF8A775E}, {0xFF857460}),
            lightDark(Tk::redSideInk, "redSideInk", {0xFFD32F2F}, {0xFFFF6B6B}),
            anyTheme(Tk::clockPill, "clockPill", {0xFF3E2723, 230 / 255.f}),
            anyTheme(Tk::goldPill, "goldPill", {0xFFF0C46A}),
            anyTheme(Tk::goldPillInk, "goldPillInk", {0xFF3A2008}),
            {Tk::outcomeWinInk, "outcomeWinInk",
             {{{0xFF8A6414}, {0xFF2D6A4F}, {0xFF9B6A35}, {0xFFE8C96A}, {0xFF6FCF97}, {0xFFE0B36A}}}},
            {Tk::outcomeLossInk, "outcomeLossInk",
             {{{0xFFB71C1C}, {0xFFC62828}, {0xFFB71C1C}, {0xFFFF5252}, {0xFFFF6B6B}, {0xFFFF6B6B}}}},
            {Tk::outcomeDrawInk, "outcomeDrawInk",
             {{{0xFF37474F}, {0xFF455A64}, {0xFF37474F}, {0xFFB0BEC5}, {0xFFB0BEC5}, {0xFFB0BEC5}}}},
            anyTheme(Tk::darkWoodInk, "darkWoodInk", {0xFFF5E6C8}),
            anyTheme(Tk::darkWoodMutedInk, "darkWoodMutedInk", {0xFFC9B28E}),
            anyTheme(Tk::darkWoodBar, "darkWoodBar", {0xFF1A120C}),
            anyTheme(Tk::darkWoodPanel, "darkWoodPanel", {0xFF2B1B12}),
            byStyle(Tk::promoStart, "promoStart", {0xFF2A1008}, {0xFF0F3D30}, {0xFF3B1F12}),
            byStyle(Tk::promoEnd, "promoEnd", {0xFF6E1C16}, {0xFF1F6B52}, {0xFF8A3A22}),
            byStyle(Tk::promoAccent, "promoAccent", {0xFFE8C06A}, {0xFF5FD0A0}, {0xFFF0B45A}),
            anyTheme(Tk::promoDeep, "promoDeep", {0xFF2A150C}),
            anyTheme(Tk::promoRedBrown, "promoRedBrown", {0xFF7A2E1E}),
            anyTheme(Tk::promoBrown, "promoBrown", {0xFF8B5A2B}),
            anyTheme(Tk::promoPillEnd, "promoPillEnd", {0xFFC07A22}),
            anyTheme(Tk::promoPillEdge, "promoPillEdge", {0xFFFFE9B0}),
            anyTheme(Tk::woodCrimson, "woodCrimson", {0xFF8D2F20}),
            anyTheme(Tk::woodDeep, "woodDeep", {0xFF5A3A22}),
            lightDark(Tk::parchmentCardTop, "parchmentCardTop", {0xFFF3E8D3}, {0xFF3A2518}),
            lightDark(Tk::parchmentCardFoot, "parchmentCardFoot", {0xFFEBDAC0}, {0xFF22150D}),
            lightDark(Tk::parchmentCardEdge, "parchmentCardEdge", {0xFF8B5E3C}, {0xFFB78343}),
            anyTheme(Tk::parchmentGold, "parchmentGold", {0xFFB78343}),
            lightDark(Tk::parchmentInk, "parchmentInk", {0xFF22150D}, {0xFFF5E6C8}),
            lightDark(Tk::parchmentMutedInk, "parchmentMutedInk", {0xFF5E4A39}, {0xFFE8D5A8}),
            lightDark(Tk::parchmentSubtitleInk, "parchmentSubtitleInk", {0xFF4A3322}, {0xFFE8D5A8}),
            lightDark(Tk::parchmentAccentInk, "parchmentAccentInk", {0xFF6D4724}, {0xFFE8C96A}),
            lightDark(Tk::parchmentWash, "parchmentWash", {0xFFF6ECDA}, {0xFF3A2518}),
            lightDark(Tk::parchmentPressed, "parchmentPressed", {0xFFE0CBA8}, {0xFF4A3322}),
            lightDark(Tk::parchmentBandTop, "parchmentBandTop", {0xFFDFC69F}, {0xFF3A2518}),
            anyTheme(Tk::crimsonDeep, "crimsonDeep", {0xFF5B1F18}),
            lightDark(Tk::crimsonInk, "crimsonInk", {0xFF8D2F20}, {0xFFFF8A80}),
            lightDark(Tk::errorInk, "errorInk", {0xFFC62828}, {0xFFFF8A80}),
            lightDark(Tk::signInTitle, "signInTitle", {0xFF6B3F1D}, {0xFFD4A843}),
            lightDark(Tk::signInLink, "signInLink", {0xFF7A4A1E}, {0xFFE8C96A}),
            anyTheme(Tk::loginPanelInk, "loginPanelInk", {0xFF4A2C17}),
            anyTheme(Tk::loginPanelLink, "loginPanelLink", {0xFF7A4A1E}),
            lightDark(Tk::errorSurface, "errorSurface", {0xFFFFEBEE}, {0xFF5C2B2E}),
            lightDark(Tk::errorSurfaceInk, "errorSurfaceInk", {0xFFC62828}, {0xFFFFCDD2}),
            anyTheme(Tk::errorDeep, "errorDeep", {0xFFB71C1C}),
            anyTheme(Tk::errorSoft, "errorSoft", {0xFFE57373}),
            anyTheme(Tk::successSurface, "successSurface", {0xFFDCF2DD}),
            lightDark(Tk::signInField, "signInField", {0xFFFFFBF2, 0.95f}, {0xFF120C08, 0.45f}),
            // A light field on the login card's parchment: a dark one under cream text read at 2.8:1.
            anyTheme(Tk::loginField, "loginField", {0xFFFFFBF2, 0.95f}),
            lightDark(Tk::signInPanelTop, "signInPanelTop", {0xFFFBF3E2}, {0xFF3A2518}),
            lightDark(Tk::signInPanelFoot, "signInPanelFoot", {0xFFEFE0C4}, {0xFF24170F}),
            anyTheme(Tk::woodGround, "woodGround", {0xFF3A2518}),
            anyTheme(Tk::woodInk, "woodInk", {0xFFF5E6C8}),
            anyTheme(Tk::woodGoldInk, "woodGoldInk", {0xFFE8C96A}),
            anyTheme(Tk::navRim, "navRim", {0xFFC9A25E}),
            anyTheme(Tk::navBadge, "navBadge", {0xFFA81C1C}),
            anyTheme(Tk::brandGold, "brandGold", {0xFFD4AF37}),
            anyTheme(Tk::onboardingGold, "onboardingGold", {0xFFC59B3F}),
            anyTheme(Tk::onboardingGoldLight, "onboardingGoldLight", {0xFFFBE796}),
            anyTheme(Tk::onboardingRim, "onboardingRim", {0xFFFFF7DF}),
            anyTheme(Tk::quickSheetHeaderTop, "quickSheetHeaderTop", {0xFF2D1A10}),
            anyTheme(Tk::plateInk, "plateInk", {0xFF3E2723}),
            anyTheme(Tk::plateSubInk, "plateSubInk", {0xFF5D4037}),
            byStyle(Tk::styleSheetAccent, "styleSheetAccent", {0xFFE8D5A8}, {0xFF337255}, {0xFFD4A843}),
            byStyle(Tk::styleAccentEdge, "styleAccentEdge", {0xFFB2A481}, {0xFF3F8D69}, {0xFF5C3F29}),
            byStyle(Tk::styleOnAccent, "styleOnAccent", {0xFF22150D}, {0xFF22150D}, {0xFFFFFFFF}),
            anyTheme(Tk::neutralGrey, "neutralGrey", {0xFF9E9E9E}),
            anyTheme(Tk::pieceLight, "pieceLight", {0xFFEEEEEE}),
            anyTheme(Tk::pieceLightDim, "pieceLightDim", {0xFFE0E0E0}),
            anyTheme(Tk::pieceDark, "pieceDark", {0xFF1E1E1E}),
            anyTheme(Tk::toolOrange, "toolOrange", {0xFFFB8C00}),
            anyTheme(Tk::toolBrown, "toolBrown", {0xFF795548}),
            anyTheme(Tk::toolBlue, "toolBlue", {0xFF1E88E5}),
            anyTheme(Tk::inkOnLight, "inkOnLight", {0xFF22150D}),
            anyTheme(Tk::inkOnDark, "inkOnDark", {0xFFFFF8EC}),
            anyTheme(Tk::gold, "gold", {0xFFD4A843}),
            anyTheme(Tk::errorMark, "errorMark", {0xFFE53935}),
            anyTheme(Tk::backdropDim, "backdropDim", {0xFF000000, 110 / 255.f}),
            anyTheme(Tk::inkOnGold, "inkOnGold", {0xFF2A1A0E}),
            byStyle(Tk::onlinePageGround, "onlinePageGround", {0xFF3E2D20}, {0xFFF7F4EE}, {0xFF1A0E08}),
            anyTheme(Tk::mutedGold, "mutedGold", {0xFFC9A45C}),
            anyTheme(Tk::mutedWood, "mutedWood", {0xFF6D5A48}),
            byStyle(Tk::menuButtonWood, "menuButtonWood", {0xFF8E5A2B}, {0xFF2E7D5B}, {0xFF6D3B1F}),
            anyTheme(Tk::softErrorMark, "softErrorMark", {0xFFE57373}),
            anyTheme(Tk::warningMark, "warningMark", {0xFFFFB74D}),
            anyTheme(Tk::noticeOrange, "noticeOrange", {0xFFFB8C00}),
            anyTheme(Tk::alertOrange, "alertOrange", {0xFFFF9800}),
            anyTheme(Tk::eloRedDeep, "eloRedDeep", {0xFFD32F2F}),
            anyTheme(Tk::eloRed, "eloRed", {0xFFF44336}),
            anyTheme(Tk::eloOrangeDeep, "eloOrangeDeep", {0xFFF57C00}),
            anyTheme(Tk::eloOrange, "eloOrange", {0xFFFF9800}),
            anyTheme(Tk::eloAmberDeep, "eloAmberDeep", {0xFFFFA000}),
            anyTheme(Tk::eloAmber, "eloAmber", {0xFFFFC107}),
            anyTheme(Tk::eloYellowDeep, "eloYellowDeep", {0xFFFBC02D}),
            anyTheme(Tk::eloYellow, "eloYellow", {0xFFFDD835}),
            anyTheme(Tk::eloGreenDeep, "eloGreenDeep", {0xFF388E3C}),
            anyTheme(Tk::eloGreen, "eloGreen", {0xFF4CAF50}),
            anyTheme(Tk::eloTealDeep, "eloTealDeep", {0xFF00796B}),
            anyTheme(Tk::eloTeal, "eloTeal", {0xFF009688}),
            anyTheme(Tk::eloBlueDeep, "eloBlueDeep", {0xFF1976D2}),
            anyTheme(Tk::eloBlue, "eloBlue", {0xFF2196F3}),
            anyTheme(Tk::alertRed, "alertRed", {0xFFF44336}),
            anyTheme(Tk::destructiveFill, "destructiveFill", {0xFF3A1111}),
            anyTheme(Tk::destructiveInk, "destructiveInk", {0xFFFF8A80}),
            anyTheme(Tk::clockCritical, "clockCritical", {0xFFFF5252}),
            anyTheme(Tk::clockLow, "clockLow", {0xFFFFAB40}),
            lightDark(Tk::offlineBadgeFill, "offlineBadgeFill", {0xFFFFDAD6}, {0xFF93000A}),
            lightDark(Tk::offlineBadgeInk, "offlineBadgeInk", {0xFF410002}, {0xFFFFDAD6}),
            anyTheme(Tk::countdownGlow, "countdownGlow", {0xFFFF0000}),
            anyTheme(Tk::viewersError, "viewersError", {0xFFEF5350}),
            anyTheme(Tk::ivoryInk, "ivoryInk", {0xFFF5F0E8}),
            anyTheme(Tk::sandInk, "sandInk", {0xFFE8D5A8}),
            anyTheme(Tk::darkBrownGround, "darkBrownGround", {0xFF1A0E08}),
            anyTheme(Tk::chatMineEdge, "chatMineEdge", {0xFF5B1F18}),
            anyTheme(Tk::chatSendRed, "chatSendRed", {0xFFB83A26}),
            anyTheme(Tk::chatReportRed, "chatReportRed", {0xFFE5533D}),
            byStyle(Tk::spectatorAccent, "spectatorAccent", {0xFF8E1B1B}, {0xFF2E8B6F}, {0xFF9C6B3A}),
            anyTheme(Tk::spectatorRedSide, "spectatorRedSide", {0xFFE64A19}),
            anyTheme(Tk::spectatorBubble, "spectatorBubble", {0xFF3E2723}),
            lightDark(Tk::replayMark, "replayMark", {0xFFB45309}, {0xFFFFB74D}),
            lightDark(Tk::liveMark, "liveMark", {0xFFC62828}, {0xFFFF7A7A}),
            {Tk::liveChipBar, "liveChipBar", {{{0xFFFBEEE4}, {0xFFE3F2EC}, {0xFFF4EAD8}, {0xFF2B1212}, {0xFF122B25}, {0xFF2A2018}}}},
            byStyle(Tk::liveChipBarEdge, "liveChipBarEdge", {0xFFD4A843, 130 / 255.f}, {0xFF4E9F86, 120 / 255.f}, {0xFFA07848, 120 / 255.f}),
            byStyle(Tk::liveChipFrom, "liveChipFrom", {0xFFC62828}, {0xFF2E8B6F}, {0xFFB8864B}),
            byStyle(Tk::liveChipTo, "liveChipTo", {0xFF8E1B1B}, {0xFF1F6B55}, {0xFF8B5E34}),
            byStyle(Tk::liveChipChosenInk, "liveChipChosenInk", {0xFFFFF4D6}, {0xFFFFFFFF}, {0xFFFFFFFF}),
            {Tk::liveChipInk, "liveChipInk", {{{0xFF5A1E12}, {0xFF1D4D40}, {0xFF4A3320}, {0xFFF5E6C8}, {0xFFD5EEE5}, {0xFFF0E2C8}}}},
            {Tk::liveTileGround, "liveTileGround", {{{0xFFFFF6EE}, {0xFFF2FAF6}, {0xFFFFF8EC}, {0xFF331616}, {0xFF142E28}, {0xFF2E241B}}}},
            {Tk::liveTileName, "liveTileName", {{{0xFF4A140E}, {0xFF173F34}, {0xFF3D2A1A}, {0xFFFAEBD2}, {0xFFE6F4EE}, {0xFFF3E6CF}}}},
            byStyle(Tk::liveTileRating, "liveTileRating", {0xFFD4A843}, {0xFF3EA886}, {0xFFB07A3A}),
            byStyle(Tk::liveTileAccent, "liveTileAccent", {0xFFD4A843}, {0xFF2E8B6F}, {0xFF9C6B3A}),
            byStyle(Tk::liveTileRedRing, "liveTileRedRing", {0xFFE53935}, {0xFFE55B4A}, {0xFFC0392B}),
            byStyle(Tk::liveTileBlackRing, "liveTileBlackRing", {0xFF37474F}, {0xFF2E8B6F}, {0xFF4A3B2E}),
            anyTheme(Tk::thumbnailInk, "thumbnailInk", {0xFF78542C}),
            anyTheme(Tk::pieceClassicRedInk, "pieceClassicRedInk", {0xFFC0392B}),
            anyTheme(Tk::pieceClassicBlackInk, "pieceClassicBlackInk", {0xFF101111}),
            anyTheme(Tk::pieceClassicDisc, "pieceClassicDisc", {0xFFFDF2E9}),
            anyTheme(Tk::pieceWoodRedDisc, "pieceWoodRedDisc", {0xFFF3D2AE}),
            anyTheme(Tk::pieceWoodBlackDisc, "pieceWoodBlackDisc", {0xFFD4B18A}),
            anyTheme(Tk::pieceWoodRedInk, "pieceWoodRedInk", {0xFF990000}),
            anyTheme(Tk::pieceWoodBlackInk, "pieceWoodBlackInk", {0xFF333333}),
            anyTheme(Tk::pieceModernRedDisc, "pieceModernRedDisc", {0xFFB91C1C}),
            anyTheme(Tk::pieceModernBlackDisc, "pieceModernBlackDisc", {0xFF1F2937}),
            anyTheme(Tk::pieceModernInk, "pieceModernInk", {0xFFFFFFFF}),
            anyTheme(Tk::piecePremiumRedDisc, "piecePremiumRedDisc", {0xFFFEF0E2}),
            anyTheme(Tk::piecePremiumBlackDisc, "piecePremiumBlackDisc", {0xFFDED0BC}),
            anyTheme(Tk::piecePremiumRedRing, "piecePremiumRedRing", {0xFFC04040}),
            anyTheme(Tk::piecePremiumBlackRing, "piecePremiumBlackRing", {0xFF0369A1}),
            anyTheme(Tk::piecePremiumRedInk, "piecePremiumRedInk", {0xFFF96666}),
            anyTheme(Tk::piecePremiumBlackInk, "piecePremiumBlackInk", {0xFF0EA5E9}),
            anyTheme(Tk::piecePremiumRedGlow, "piecePremiumRedGlow", {0xFFFCA5A5}),
            anyTheme(Tk::piecePremiumBlackGlow, "piecePremiumBlackGlow", {0xFF7DD3FC}),
            anyTheme(Tk::piecePorcelainGlazeLight, "piecePorcelainGlazeLight", {0xFFFFFBEC}),
            anyTheme(Tk::piecePorcelainGlaze, "piecePorcelainGlaze", {0xFFF3E4C7}),
            anyTheme(Tk::piecePorcelainGlazeEdge, "piecePorcelainGlazeEdge", {0xFFC2A872}),
            anyTheme(Tk::piecePorcelainRim, "piecePorcelainRim", {0xFF9B7B38}),
            anyTheme(Tk::piecePorcelainRimLight, "piecePorcelainRimLight", {0xFFFFF0B6}),
            anyTheme(Tk::piecePorcelainRimDeep, "piecePorcelainRimDeep", {0xFF7D5C22}),
            anyTheme(Tk::piecePorcelainRimMid, "piecePorcelainRimMid", {0xFFD5B66A}),
            anyTheme(Tk::piecePorcelainInnerRing, "piecePorcelainInnerRing", {0xFF9D7B3D}),
            anyTheme(Tk::piecePorcelainRedInk, "piecePorcelainRedInk", {0xFFB73722}),
            anyTheme(Tk::piecePorcelainBlackInk, "piecePorcelainBlackInk", {0xFF202020}),
            anyTheme(Tk::pieceLacquerRedLight, "pieceLacquerRedLight", {0xFFE13E2D}),
            anyTheme(Tk::pieceLacquerRed, "pieceLacquerRed", {0xFF991F17}),
            anyTheme(Tk::pieceLacquerRedEdge, "pieceLacquerRedEdge", {0xFF4A0B07}),
            anyTheme(Tk::pieceLacquerBlackLight, "pieceLacquerBlackLight", {0xFFFFF1C8}),
            anyTheme(Tk::pieceLacquerBlack, "pieceLacquerBlack", {0xFFC8983C}),
            anyTheme(Tk::pieceLacquerBlackEdge, "pieceLacquerBlackEdge", {0xFF7A4D14}),
            anyTheme(Tk::pieceLacquerRim, "pieceLacquerRim", {0xFF6B4310}),
            anyTheme(Tk::pieceLacquerRimLight, "pieceLacquerRimLight", {0xFFF4D06A}),
            anyTheme(Tk::pieceLacquerRimMid, "pieceLacquerRimMid", {0xFF9A681E}),
            anyTheme(Tk::pieceLacquerRimBright, "pieceLacquerRimBright", {0xFFFFE28A}),
            anyTheme(Tk::pieceLacquerRedInk, "pieceLacquerRedInk", {0xFFE8C765}),
            anyTheme(Tk::pieceLacquerBlackInk, "pieceLacquerBlackInk", {0xFF1B1A17}),
            anyTheme(Tk::pieceObsidianRedLight, "pieceObsidianRedLight", {0xFF7F2018}),
            anyTheme(Tk::pieceObsidianRed, "pieceObsidianRed", {0xFF39100D}),
            anyTheme(Tk::pieceObsidianRedEdge, "pieceObsidianRedEdge", {0xFF120706}),
            anyTheme(Tk::pieceObsidianBlackLight, "pieceObsidianBlackLight", {0xFF4E4E49}),
            anyTheme(Tk::pieceObsidianBlack, "pieceObsidianBlack", {0xFF1D1E1D}),
            anyTheme(Tk::pieceObsidianBlackEdge, "pieceObsidianBlackEdge", {0xFF050606}),
            anyTheme(Tk::pieceObsidianRim, "pieceObsidianRim", {0xFF1B1712}),
            anyTheme(Tk::pieceObsidianRimGold, "pieceObsidianRimGold", {0xFFC79C55}),
            anyTheme(Tk::pieceObsidianRimMid, "pieceObsidianRimMid", {0xFF42301B}),
            anyTheme(Tk::pieceObsidianRimBright, "pieceObsidianRimBright", {0xFFE4C878}),
            anyTheme(Tk::pieceObsidianInnerRing, "pieceObsidianInnerRing", {0xFFE1B86B}),
            anyTheme(Tk::pieceObsidianRedInk, "pieceObsidianRedInk", {0xFFD6B36A}),
            anyTheme(Tk::pieceObsidianBlackInk, "pieceObsidianBlackInk", {0xFFE7E0D4}),
            anyTheme(Tk::pieceHighlight, "pieceHighlight", {0xFFFACC15}),
            anyTheme(Tk::thumbnailPieceRed, "thumbnailPieceRed", {0xFFB91C1C}),
            anyTheme(Tk::thumbnailPieceBlack, "thumbnailPieceBlack", {0xFF1F2937}),
            anyTheme(Tk::thumbnailPieceDisc, "thumbnailPieceDisc", {0xFFFDE68A}),
            anyTheme(Tk::countBadgeGlowOnRed, "countBadgeGlowOnRed", {0xFF1565C0}),
            anyTheme(Tk::countBadgeGlowOnBlack, "countBadgeGlowOnBlack", {0xFFCC2200}),
            anyTheme(Tk::countBadgeOnRed, "countBadgeOnRed", {0xFF1A237E}),
            anyTheme(Tk::countBadgeOnBlack, "countBadgeOnBlack", {0xFF8B0000}),
            anyTheme(Tk::evaluationTrack, "evaluationTrack", {0xFFE0E0E0}),
            anyTheme(Tk::evaluationEdge, "evaluationEdge", {0xFF757575}),
            anyTheme(Tk::evaluationRed, "evaluationRed", {0xFFFF5252}),
            anyTheme(Tk::evaluationBlack, "evaluationBlack", {0xFF212121}),
            anyTheme(Tk::woodDemoGround, "woodDemoGround", {0xFF1A1A1A}),
            anyTheme(Tk::resultVideoOutline, "resultVideoOutline", {0xFF3A0908}),
            anyTheme(Tk::resultVideoWinFill, "resultVideoWinFill", {0xFFFFE78A}),
            anyTheme(Tk::resultVideoLossFill, "resultVideoLossFill", {0xFFFFE4E0}),
            anyTheme(Tk::scoreBadgeNone, "scoreBadgeNone", {0xFF78716C}),
            anyTheme(Tk::scoreBadgeGood, "scoreBadgeGood", {0xFF22C55E}),
            anyTheme(Tk::scoreBadgeFair, "scoreBadgeFair", {0xFFFBBF24}),
            anyTheme(Tk::splashGround, "splashGround", {0xFF0F172A}),
            anyTheme(Tk::clockCalm, "clockCalm", {0xFF81C784}),
            anyTheme(Tk::agreeGreen, "agreeGreen", {0xFF43A047}),
            anyTheme(Tk::thumbnailGround, "thumbnailGround", {0xFFE5CC9F}),
            // Light royal, jade, classic, then dark royal, jade, classic.
            {Tk::themedSheetGround, "themedSheetGround",
             {{{0xFFFFF8EC}, {0xFFF7F4EE}, {0xFFFFF8EC}, {0xFF1A0E08}, {0xFF3A2518}, {0xFF3E2D20}}}},
            {Tk::themedSheetAccent, "themedSheetAccent",
             {{{0xFF8A5A14}, {0xFF337255}, {0xFF8A5A14}, {0xFFE8D5A8}, {0xFFE8C96A}, {0xFFD4A843}}}},
            {Tk::themedSheetInk, "themedSheetInk",
             {{{0xFF3A2214}, {0xFF2D6A4F}, {0xFF3A2214}, {0xFFF3E8D3}, {0xFFF3E8D3}, {0xFFF3E8D3}}}},
            // Royal and classic fill their choice with the app's primary (`woodAccent`), as every filled main action.
            {Tk::themedSheetPrimary, "themedSheetPrimary",
             {{{0xFF8D2F20}, {0xFF52B788}, {0xFF8D2F20}, {0xFFE8D5A8}, {0xFFE8C96A}, {0xFFD4A843}}}},
            {Tk::themedSheetPrimaryEdge, "themedSheetPrimaryEdge",
             {{{0xFF5B1F18}, {0xFF3F8D69}, {0xFF5B1F18}, {0xFFB2A481}, {0xFFB89A45}, {0xFFA8842F}}}},
            {Tk::themedSheetOnPrimary, "themedSheetOnPrimary",
             {{{0xFFF5E6C8}, {0xFF22150D}, {0xFFF5E6C8}, {0xFF1A0E08}, {0xFF22150D}, {0xFF22150D}}}},
            anyTheme(Tk::brightGold, "brightGold", {0xFFD4AF37}),
            anyTheme(Tk::panelEdgeBrown, "panelEdgeBrown", {0xFFB78343}),
            anyTheme(Tk::medalGold, "medalGold", {0xFFFFD700}),
            anyTheme(Tk::medalSilver, "medalSilver", {0xFFC0C0C0}),
            anyTheme(Tk::medalBronze, "medalBronze", {0xFFCD7F32}),
            anyTheme(Tk::badgeRedLight, "badgeRedLight", {0xFFB03A28}),
            anyTheme(Tk::badgeRedDeep, "badgeRedDeep", {0xFF6E1E14}),
            anyTheme(Tk::companionBubbleFoot, "companionBubbleFoot", {0xFFFFF7DF}),
            anyTheme(Tk::midGrey, "midGrey", {0xFF808080}),
            anyTheme(Tk::brokenPicture, "brokenPicture", {0xFFCCBBA0}),
            byStyle(Tk::quickSettingsDisc, "quickSettingsDisc", {0xFF1E293B}, {0xFF2D6A4F}, {0xFF5D4037}),
            byStyle(Tk::quickSettingsInk, "quickSettingsInk", {0xFF22D3EE}, {0xFFF5E6C8}, {0xFFF5E6C8}),
            anyTheme(Tk::noticeInfoInk, "noticeInfoInk", {0xFFE8C96A}),
            anyTheme(Tk::noticeSuccess, "noticeSuccess", {0xFF10B981}),
            anyTheme(Tk::noticeWarning, "noticeWarning", {0xFFF59E0B}),
            anyTheme(Tk::noticeError, "noticeError", {0xFFC0392B}),
            lightDark(Tk::comingSoonBadgeInk, "comingSoonBadgeInk", {0xFFD89220}, {0xFFF9A825}),
            anyTheme(Tk::comingSoonBadge, "comingSoonBadge", {0xFFF9A825}),
            lightDark(Tk::sheetBrightInk, "sheetBrightInk", {0xFF3A2214}, {0xFFFFF8EC}),
            lightDark(Tk::sheetPanel, "sheetPanel", {0xFFFFF8EC}, {0xFF1A0E08}),
            lightDark(Tk::sheetErrorInk, "sheetErrorInk", {0xFFC62828}, {0xFFEF5350}),
            anyTheme(Tk::headerCardTop, "headerCardTop", {0xFFF3E8D3}),
            anyTheme(Tk::headerCardFoot, "headerCardFoot", {0xFFEBDAC0}),
            anyTheme(Tk::headerCardEdge, "headerCardEdge", {0xFF6D4724}),
            anyTheme(Tk::headerCardInk, "headerCardInk", {0xFF5A2E12}),
            lightDark(Tk::libraryPageInk, "libraryPageInk", {0xFF3A2214}, {0xFFF3E8D3}),
            lightDark(Tk::libraryPageMutedInk, "libraryPageMutedInk", {0xFF6D4724}, {0xFFCDB999}),
            lightDark(Tk::libraryCardTop, "libraryCardTop", {0xFFF3E8D3}, {0xFF3A2A1E}),
            lightDark(Tk::libraryCardFoot, "libraryCardFoot", {0xFFEBDAC0}, {0xFF2E2117}),
            lightDark(Tk::libraryInk, "libraryInk", {0xFF22150D}, {0xFFF3E8D3}),
            lightDark(Tk::libraryMutedInk, "libraryMutedInk", {0xFF6B5240}, {0xFFCDB999}),
            lightDark(Tk::libraryNumberInk, "libraryNumberInk", {0xFF8B6A4E}, {0xFFCDB999}),
            lightDark(Tk::libraryButtonTop, "libraryButtonTop", {0xFFFAF3E6}, {0xFF45332A}),
            lightDark(Tk::libraryPressed, "libraryPressed", {0xFFE2CCA8}, {0xFF2A1D14}),
            lightDark(Tk::libraryField, "libraryField", {0xFFFAF3E6}, {0xFF2A1D14}),
            lightDark(Tk::libraryRowShade, "libraryRowShade", {0xFFE6D3B3}, {0xFF45352A}),
            anyTheme(Tk::libraryRim, "libraryRim", {0xFF8B5E3C}),
            anyTheme(Tk::libraryRimHover, "libraryRimHover", {0xFFB0844C}),
            anyTheme(Tk::libraryAccentTop, "libraryAccentTop", {0xFFA8372A}),
            anyTheme(Tk::libraryAccentFoot, "libraryAccentFoot", {0xFF6E1E14}),
            anyTheme(Tk::libraryAccentInk, "libraryAccentInk", {0xFFF8EBD2}),
            anyTheme(Tk::libraryAccentEdge, "libraryAccentEdge", {0xFFD4AF37}),
            anyTheme(Tk::libraryClothRed, "libraryClothRed", {0xFF7A1E24}),
            anyTheme(Tk::libraryClothAmber, "libraryClothAmber", {0xFF7E5216}),
            anyTheme(Tk::libraryClothGreen, "libraryClothGreen", {0xFF185246}),
            anyTheme(Tk::libraryClothBlue, "libraryClothBlue", {0xFF1C3462}),
            anyTheme(Tk::libraryClothViolet, "libraryClothViolet", {0xFF462256}),
            anyTheme(Tk::libraryClothWalnut, "libraryClothWalnut", {0xFF2A1810}),
            anyTheme(Tk::libraryCoverRule, "libraryCoverRule", {0xFFD6B266}),
            lightDark(Tk::libraryWinInk, "libraryWinInk", {0xFF2E7D32}, {0xFF45BB4B}),
            lightDark(Tk::libraryDrawInk, "libraryDrawInk", {0xFF1976D2}, {0xFF5AADFF}),
            lightDark(Tk::libraryLossInk, "libraryLossInk", {0xFFC62828}, {0xFFFF5E5E}),
            anyTheme(Tk::recordsAlert, "recordsAlert", {0xFFFF5252}),
            anyTheme(Tk::recordsSnack, "recordsSnack", {0xFF323232}),
            anyTheme(Tk::recordsSaved, "recordsSaved", {0xFF10B981}),
            anyTheme(Tk::recordsAdded, "recordsAdded", {0xFF4CAF50}),
            lightDark(Tk::libraryGameCardEdge, "libraryGameCardEdge", {0xFFB08A5E}, {0xFFD4A843}),
            lightDark(Tk::libraryGameCardNumber, "libraryGameCardNumber", {0xFF8D2F20}, {0xFFE8C96A}),
            anyTheme(Tk::libraryGameCardShadow, "libraryGameCardShadow", {0xFF3C230F}),
            lightDark(Tk::recordsSheet, "recordsSheet", {0xFFF3E8D3}, {0xFF3A2518}),
            lightDark(Tk::recordsDialog, "recordsDialog", {0xFFF3E8D3}, {0xFF2A1810}),
            lightDark(Tk::recordsField, "recordsField", {0xFFFAF3E6}, {0xFF1A0E08}),
            lightDark(Tk::recordsEdge, "recordsEdge", {0xFFB08A4A}, {0xFFD4A843}),
            lightDark(Tk::recordsTitle, "recordsTitle", {0xFF8B5E3C}, {0xFFD4A843}),
            lightDark(Tk::recordsText, "recordsText", {0xFF3A2214}, {0xFFF5F0E8}),
            lightDark(Tk::recordsLabel, "recordsLabel", {0xFF6B5240}, {0xFFE8D5A8}),
            anyTheme(Tk::recordsDelete, "recordsDelete", {0xFFD32F2F}),
            anyTheme(Tk::recordsOrnateFoot, "recordsOrnateFoot", {0xFF3A2314}),
            anyTheme(Tk::recordsMenu, "recordsMenu", {0xFF1A0E08}),
            anyTheme(Tk::recordsMenuEdge, "recordsMenuEdge", {0xFF5A4020}),
            anyTheme(Tk::recordsMenuSelected, "recordsMenuSelected", {0xFF3A2518}),
            anyTheme(Tk::recordsMenuInk, "recordsMenuInk", {0xFFF5F0E8}),
            anyTheme(Tk::recordsCoverBlue, "recordsCoverBlue", {0xFF3B82F6}),
            anyTheme(Tk::recordsCoverRed, "recordsCoverRed", {0xFFEF4444}),
            anyTheme(Tk::recordsCoverGreen, "recordsCoverGreen", {0xFF10B981}),
            anyTheme(Tk::recordsCoverAmber, "recordsCoverAmber", {0xFFF59E0B}),
            anyTheme(Tk::recordsCoverViolet, "recordsCoverViolet", {0xFF8B5CF6}),
            anyTheme(Tk::recordsCoverPink, "recordsCoverPink", {0xFFEC4899}),
            anyTheme(Tk::recordsCoverSlate, "recordsCoverSlate", {0xFF1E293B}),
            anyTheme(Tk::recordsCoverFallback, "recordsCoverFallback", {0xFFA67C2E}),
            anyTheme(Tk::recordsCoverInk, "recordsCoverInk", {0xFFF5E6C8, 200 / 255.f}),
            anyTheme(Tk::recordsCoverRim, "recordsCoverRim", {0xFFD6B266, 150 / 255.f}),
            lightDark(Tk::recordsRow, "recordsRow", {0xFFFFFAF0, 0.85f}, {0xFF1A0E08, 0.7f}),
            lightDark(Tk::recordsTile, "recordsTile", {0xFFFFFAF0, 0.85f}, {0xFF2A1810, 0.8f}),
            byStyle(Tk::recordsStyleTitle, "recordsStyleTitle", {0xFFF5F0E8}, {0xFF2D6A4F}, {0xFFE7D9C1}),
            byStyle(Tk::recordsStyleSheetTitle, "recordsStyleSheetTitle", {0xFFD4A843}, {0xFF2D6A4F}, {0xFFE7D9C1}),
            lightDark(Tk::analysisGroundTop, "analysisGroundTop", {0xFFF6ECDA}, {0xFF2A1C13}),
            lightDark(Tk::analysisGroundFoot, "analysisGroundFoot", {0xFFE9D7BA}, {0xFF170F0A}),
            {Tk::analysisRedInk, "analysisRedInk",
             {{{0xFFFF5252}, {0xFFEF4444}, {0xFF7A2E24}, {0xFFFF5252}, {0xFFEF4444}, {0xFFE06C5C}}}},
            {Tk::analysisBlackInk, "analysisBlackInk",
             {{{0xFF22D3EE}, {0xFF2D6A4F}, {0xFF3E2D20}, {0xFF22D3EE}, {0xFF2D6A4F}, {0xFFD9C3A5}}}},
            lightDark(Tk::screenTitleTop, "screenTitleTop", {0xFFFFF8E7}, {0xFF3A2518}),
            lightDark(Tk::screenTitleFoot, "screenTitleFoot", {0xFFF3E2BE}, {0xFF22150D}),
            lightDark(Tk::screenTitleEdge, "screenTitleEdge", {0xFFA47148}, {0xFFD4A843, 0.6f}),
            lightDark(Tk::screenTitleInk, "screenTitleInk", {0xFF22150D}, {0xFFF5F0E8}),
            lightDark(Tk::screenTitleActionFill, "screenTitleActionFill", {0xFFEBD6AC}, {0xFF000000, 71 / 255.f}),
            lightDark(Tk::screenTitleActionPressed, "screenTitleActionPressed", {0xFFDCC18F}, {0xFF000000, 71 / 255.f}),
            lightDark(Tk::screenTitleActionEdge, "screenTitleActionEdge", {0xFF8B5E34}, {0xFFD4A843}),
            lightDark(Tk::screenTitleActionInk, "screenTitleActionInk", {0xFF4A2C17}, {0xFFE8C96A}),
            anyTheme(Tk::currentLineMark, "currentLineMark", {0xFF22A35A}),
            lightDark(Tk::shareSurface, "shareSurface", {0xFFF3E8D3}, {0xFF241710}),
            lightDark(Tk::shareEdge, "shareEdge", {0xFFFAF3E6}, {0xFF3A271A}),
            lightDark(Tk::shareBottom, "shareBottom", {0xFFEBDAC0}, {0xFF1A100B}),
            lightDark(Tk::shareGold, "shareGold", {0xFF8B5E3C}, {0xFFD4A843}),
            lightDark(Tk::shareInk, "shareInk", {0xFF3A2214}, {0xFFF5E6C8}),
            lightDark(Tk::shareMuted, "shareMuted", {0xFF6B5240}, {0xFFB39F85}),
            lightDark(Tk::shareOnGold, "shareOnGold", {0xFFFFF7E8}, {0xFF1A0E08}),
            anyTheme(Tk::shareOnline, "shareOnline", {0xFF22C55E}),
            anyTheme(Tk::statisticsWin, "statisticsWin", {0xFF22C55E}),
            anyTheme(Tk::statisticsDraw, "statisticsDraw", {0xFFF59E0B}),
            anyTheme(Tk::statisticsNone, "statisticsNone", {0xFF9E9E9E}),
            anyTheme(Tk::statisticsLabel, "statisticsLabel", {0xFF5E4A39}),
            anyTheme(Tk::statisticsGold, "statisticsGold", {0xFFB78343}),
            anyTheme(Tk::statisticsWinGreen, "statisticsWinGreen", {0xFF3C8D4F}),
            anyTheme(Tk::statisticsFigureGames, "statisticsFigureGames", {0xFF5E3A1E}),
            anyTheme(Tk::statisticsFigureWinRate, "statisticsFigureWinRate", {0xFF2E6B3A}),
            anyTheme(Tk::statisticsEloUpFill, "statisticsEloUpFill", {0xFFC8E6C9}),
            anyTheme(Tk::statisticsEloDownFill, "statisticsEloDownFill", {0xFFFFCDD2}),
            anyTheme(Tk::statisticsEloFlatInk, "statisticsEloFlatInk", {0xFF616161}),
            anyTheme(Tk::statisticsEloFlatFill, "statisticsEloFlatFill", {0xFFE0E0E0}),
            anyTheme(Tk::statisticsChartFill, "statisticsChartFill", {0xFFBBDEFB}),
            lightDark(Tk::statisticsNoteInk, "statisticsNoteInk", {0xFF92400E}, {0xFFFCD34D}),
            lightDark(Tk::statisticsNoteFill, "statisticsNoteFill", {0xFFFEF3C7}, {0xFF78350F, 0.45f}),
            // Ranking rows and cards are dark in every style (wood in the dark one): medals and plain ranks are drawn
            // for dark cards.
            anyTheme(Tk::statisticsWinsSlice, "statisticsWinsSlice", {0xFF10B981}),
            anyTheme(Tk::statisticsAccuracy, "statisticsAccuracy", {0xFF1E88E5}),
            anyTheme(Tk::statisticsOpening, "statisticsOpening", {0xFFFFA726}),
            anyTheme(Tk::statisticsMiddlegame, "statisticsMiddlegame", {0xFF42A5F5}),
            anyTheme(Tk::statisticsEndgame, "statisticsEndgame", {0xFF66BB6A}),
            anyTheme(Tk::statisticsMistake, "statisticsMistake", {0xFFE6912C}),
            anyTheme(Tk::statisticsBrilliant, "statisticsBrilliant", {0xFF26C2A3}),
            // Ranking rows and cards: parchment sheets in the light theme (jade's stay deep green), wood in the dark.
            lightJadeDark(Tk::rankCard, "rankCard", {0xFFFFF8EC, 238 / 255.f}, {0xFF1F3D2E, 238 / 255.f},
                          {0xFF33261B, 235 / 255.f}),
            lightJadeDark(Tk::rankCardBorder, "rankCardBorder", {0xFFB8864B, 150 / 255.f}, {0xFF74A98A, 150 / 255.f},
                          {0xFFE8D5A8, 60 / 255.f}),
            lightJadeDark(Tk::rankText, "rankText", {0xFF3A2214}, {0xFFF5F0E8}, {0xFFF5F0E8}),
            lightJadeDark(Tk::rankSecondary, "rankSecondary", {0xFF6D4724}, {0xFFC8E6D2}, {0xFFD9C7A0}),
            lightJadeDark(Tk::rankAccent, "rankAccent", {0xFF8A5A14}, {0xFF8FD8A8}, {0xFFE8C36A}),
            lightJadeDark(Tk::rankScore, "rankScore", {0xFF8A5A14}, {0xFFB7F0C8}, {0xFFF4D27A}),
            lightJadeDark(Tk::rankOwn, "rankOwn", {0xFFF3E6CF, 245 / 255.f}, {0xFF2A523D, 245 / 255.f},
                          {0xFF3A3328, 240 / 255.f}),
            // In the light theme the style's card.
            {Tk::rankChip, "rankChip",
             {{{0xFF3A2518, 0.92f}, {0xFFF7F4EE, 0.92f}, {0xFFE7D9C1, 0.92f}, {0xFF33261B, 0.85f}, {0xFF33261B, 0.85f},
               {0xFF33261B, 0.85f}}}},
            // Over royal's dark chips the chosen one is gold.
            {Tk::rankChipSelected, "rankChipSelected",
             {{{0xFFD4A843}, {0xFF2E7D55}, {0xFF453324}, {0xFFC89B3C}, {0xFFC89B3C}, {0xFFC89B3C}}}},
            anyTheme(Tk::statisticsBlunder, "statisticsBlunder", {0xFFB33030}),
            anyTheme(Tk::aiLevelPurple, "aiLevelPurple", {0xFF9C27B0}),
            // Surfaces that follow the theme where they stood light on the dark one.
            // In the dark theme a step above the sheets' wood, which is the direct chat's bubble.
            lightDark(Tk::chatOtherBubble, "chatOtherBubble", {0xFFEBDAC0}, {0xFF4A3322}),
            lightDark(Tk::chatOtherBubbleEdge, "chatOtherBubbleEdge", {0xFF6D4724}, {0xFFD4A843, 0.4f}),
            lightDark(Tk::chatOtherBubbleInk, "chatOtherBubbleInk", {0xFF22150D}, {0xFFF5E6C8}),
            lightDark(Tk::chatOtherBubbleName, "chatOtherBubbleName", {0xFF6D4724}, {0xFFE8C96A}),
            lightDark(Tk::chatOtherBubbleTime, "chatOtherBubbleTime", {0xFF5E4A39}, {0xFFE8D5A8}),
            lightDark(Tk::hubPill, "hubPill", {0xFFFFF4DC}, {0xFF3A2518}),
            lightDark(Tk::hubPillEnd, "hubPillEnd", {0xFFE8D1A0}, {0xFF22150D}),
            lightDark(Tk::hubPillEdge, "hubPillEdge", {0xFFC9A66B}, {0xFFB78343}),
            lightDark(Tk::hubPillInk, "hubPillInk", {0xFF4A2C17}, {0xFFF5E6C8}),
            // Kinds given their own role by the palette sweep.
            lightDark(Tk::chatStickerTile, "chatStickerTile", {0xFFFFF8EC}, {0xFF4A3322}),
            lightDark(Tk::toolBrownInk, "toolBrownInk", {0xFF795548}, {0xFFBCAAA4}),
        };
        // The empty braces matter: a place that no row fills gets a null name and the cell
        // defaults, value 0 at opacity 1, which themeToken() turns into opaque black.
        // kThemeTokenCount has to be larger than the value of any token in the list, because the
        // array is written and read at that value without a check.
        std::array<TokenRow, kThemeTokenCount> byToken{};
        // The token is the index, so a list in another order gives the same table. Of two rows for
        // one token the later one wins, since it overwrites the earlier without a message.
        for (const TokenRow& row : list) byToken[size_t(row.token)] = row;
        // The rows are copied out by value, as the list and its rows end with this lambda. The
        // names survive because they point to literals.
        return byToken;
    }();
    return table;
}

// One colour theme: six tones running from dark to light, and three brand colours. Keeping both in
// one row lets a single index serve themeTones() and themeBrand().
struct ToneRow {
    // The braces fill this by position, so moving a tone within a row changes the role it plays.
    ThemePalette tones;
    // In each row below, the first brand colour repeats the third tone, as 0xFF1976D2 does in the
    // second row. Nothing enforces this, so changing one means changing the other if they are to
    // stay alike.
    BrandTrio brand;
};

// Keeps the rows short. As with the token cells, fromRgb() drops the top byte, so these colours
// are opaque, and there is no opacity field to thin them.
QColor toneColour(QRgb value) { return QColor::fromRgb(value); }

// Unlike the token rows, these carry no key: their order has to be the order of AppThemeColor,
// because the enum's value is the index. A theme inserted in the middle of the enum needs its row
// at the same place, or the themes after it show a neighbour's colours.
const std::array<ToneRow, kThemeColorCount>& toneRows() {
    // Ten rows stand here. With a smaller kThemeColorCount they would not compile; with a larger
    // one the rows at the end would be built by default, and a default QColor is not a valid
    // colour. The doubled braces are one pair for std::array and one for the plain array inside
    // it.
    static const std::array<ToneRow, kThemeColorCount> table{{
        {{toneColour(0xFF063F2F), toneColour(0xFF084E39), toneColour(0xFF0B6E4F), toneColour(0xFF4FAE8A), toneColour(0xFF79C1A7), toneColour(0xFF9FD3C1)},
         {toneColour(0xFF0B6E4F), toneColour(0xFF8BC34A), toneColour(0xFFAED581)}},
        {{toneColour(0xFF0A3A7A), toneColour(0xFF0D47A1), toneColour(0xFF1976D2), toneColour(0xFF42A5F5), toneColour(0xFF64B5F6), toneColour(0xFF90CAF9)},
         {toneColour(0xFF1976D2), toneColour(0xFF00BCD4), toneColour(0xFF4DD0E1)}},
        {{toneColour(0xFF8D1A1A), toneColour(0xFFB71C1C), toneColour(0xFFD32F2F), toneColour(0xFFEF5350), toneColour(0xFFE57373), toneColour(0xFFEF9A9A)},
         {toneColour(0xFFD32F2F), toneColour(0xFFFF9800), toneColour(0xFFFFB74D)}},
        {{toneColour(0xFF3A0E6B), toneColour(0xFF4A148C), toneColour(0xFF7B1FA2), toneColour(0xFFAB47BC), toneColour(0xFFBA68C8), toneColour(0xFFCE93D8)},
         {toneColour(0xFF7B1FA2), toneColour(0xFFE91E63), toneColour(0xFFF48FB1)}},
        {{toneColour(0xFFBF360C), toneColour(0xFFE65100), toneColour(0xFFFF9800), toneColour(0xFFFFA726), toneColour(0xFFFFB74D), toneColour(0xFFFFCC80)},
         {toneColour(0xFFFF9800), toneColour(0xFFFFEB3B), toneColour(0xFFFFF176)}},
        {{toneColour(0xFF6A0A3D), toneColour(0xFF880E4F), toneColour(0xFFC2185B), toneColour(0xFFEC407A), toneColour(0xFFF06292), toneColour(0xFFF48FB1)},
         {toneColour(0xFFC2185B), toneColour(0xFF9C27B0), toneColour(0xFFCE93D8)}},
        {{toneColour(0xFF002A20), toneColour(0xFF003A2F), toneColour(0xFF00695C), toneColour(0xFF26A69A), toneColour(0xFF4DB6AC), toneColour(0xFF80CBC4)},
         {toneColour(0xFF00695C), toneColour(0xFF00E5FF), toneColour(0xFF84FFFF)}},
        {{toneColour(0xFF1A237E), toneColour(0xFF283593), toneColour(0xFF3F51B5), toneColour(0xFF5C6BC0), toneColour(0xFF7986CB), toneColour(0xFF9FA8DA)},
         {toneColour(0xFF3F51B5), toneColour(0xFF9C27B0), toneColour(0xFFB39DDB)}},
        {{toneColour(0xFFBA2B2B), toneColour(0xFFD14040), toneColour(0xFFFF6B6B), toneColour(0xFFFF8E53), toneColour(0xFFFF9C84), toneColour(0xFFFFB8A8)},
         {toneColour(0xFFFF6B6B), toneColour(0xFFFF5722), toneColour(0xFFFF8A65)}},
        {{toneColour(0xFF5D4037), toneColour(0xFF996515), toneColour(0xFFD4AF37), toneColour(0xFFFDD835), toneColour(0xFFFFEE58), toneColour(0xFFFFF176)},
         {toneColour(0xFFD4AF37), toneColour(0xFF8D6E63), toneColour(0xFFA1887F)}},
    }};
    return table;
}

}  // namespace

// Finds the token's row, then the cell for this brightness and style, and builds the colour from
// it. The colour theme is no parameter, so tokens do not follow it: schemePrimary stays 0xFF0B6E4F
// in light whichever theme is chosen, which is the third tone of the first tone row. Colours that
// do follow the choice come from themeTones() and themeBrand(). The token has to be below
// kThemeTokenCount, as the row is fetched without a check.
QColor themeToken(Brightness brightness, AppVisualStyle style, ThemeToken token) {
    const TokenRow& row = tokenRows()[size_t(token)];
    // Dark jade gives 3 + 1 = 4 and light classic 0 + 2 = 2. The last arm has no test, so a style
    // that is neither royal nor jade reads the classic cell and the index stays within 0 to 5. The
    // first brackets are needed: without them the + would bind to the 0, and all dark styles would
    // read cell 3.
    const size_t column = (brightness == Brightness::dark ? 3 : 0) +
                          (style == AppVisualStyle::royal ? 0 : style == AppVisualStyle::jade ? 1 : 2);
    const TokenValue& v = row.values[column];
    QColor colour = QColor::fromRgb(v.rgb);
    // A solid cell needs nothing more, as the colour starts at alpha 255. For a translucent one
    // the fraction comes back as the byte it was written from: with 102 / 255.f, alpha() answers
    // 102. An opacity above 1 would count as solid here instead of reaching setAlphaF(), which
    // accepts 0 to 1.
    if (v.opacity < 1) colour.setAlphaF(v.opacity);
    return colour;
}

// Answers the name written in the token's row. It is the same literal on each call, so the caller
// neither copies nor frees it.
const char* themeTokenName(ThemeToken token) {
    const char* name = tokenRows()[size_t(token)].name;
    // A place that no row filled holds a null pointer. Answering "" lets the caller build or
    // compare a string without testing for null, and an empty name then tells that the token has
    // no row.
    return name ? name : "";
}

// Sorts tokens into inks, lines, shades, marks and surfaces. The answer depends on the token
// alone, not on brightness or style, and comes from the lists here, not from the names. Because
// there is a default, a compiler has no reason to report a new token that was not added: it
// becomes a surface. A token listed twice does not compile, so moving one means taking out its old
// case.
TokenUse themeTokenUse(ThemeToken token) {
    // The order of the groups has no meaning, as a token matches one label at most. Groups with
    // the same answer can be joined or split freely.
    switch (token) {
    // Labels without a statement between them run on to the return at the end of the group. An ink
    // need not be solid: sheetPlaceholder has opacity 0.6 in the dark theme and sheetCloseInk 0.8,
    // so what the reader sees depends on the ground, and a contrast check has to blend them first.
    case Tk::textStrong: case Tk::textPrimary: case Tk::textSecondary: case Tk::textMuted: case Tk::textDisabled:
    case Tk::onScheme: case Tk::sheetTitle: case Tk::sheetInk: case Tk::sheetMutedInk: case Tk::sheetAccentInk:
    case Tk::sheetCloseInk: case Tk::sheetFieldInk: case Tk::sheetPlaceholder: case Tk::stylePrimaryText:
    // styleRedSide and styleBlackSide follow the style and not the brightness: in royal they are
    // 0xFFFF5252 and 0xFF22D3EE in both themes.
    case Tk::styleTitle: case Tk::styleText: case Tk::styleSecondaryText: case Tk::styleRedSide: case Tk::styleBlackSide:
    // inkOnLight and inkOnDark refer to the ground they are drawn on, not to the theme. Both are
    // anyTheme() rows, so inkOnDark is the pale 0xFFFFF8EC in the light theme as well, and the
    // caller has to know its ground to choose.
    case Tk::switchKnob: case Tk::inkOnLight: case Tk::inkOnDark: case Tk::errorMark: case Tk::headerCardInk:
    // In light jade these four inks are pale, rankText being 0xFFF5F0E8, because the jade rankCard
    // stays deep green at 0xFF1F3D2E. A lighter jade card would need new values for all four.
    case Tk::rankText: case Tk::rankSecondary: case Tk::rankAccent: case Tk::rankScore:
    // The page inks and the card inks agree in the dark theme, 0xFFF3E8D3 for the main text and
    // 0xFFCDB999 for the muted one. They part in light, where libraryPageInk is 0xFF3A2214 and
    // libraryInk 0xFF22150D, so a mix-up cannot be seen in dark.
    case Tk::libraryPageInk: case Tk::libraryPageMutedInk: case Tk::libraryInk: case Tk::libraryMutedInk:
    // libraryAccentInk keeps one pale value in both themes, since libraryAccentTop and
    // libraryAccentFoot do not change either. The win, draw and loss inks do turn: loss goes from
    // 0xFFC62828 in light to the brighter 0xFFFF5E5E in dark.
    case Tk::libraryNumberInk: case Tk::libraryAccentInk: case Tk::libraryWinInk: case Tk::libraryDrawInk:
    case Tk::libraryLossInk: case Tk::libraryGameCardNumber:
    // recordsMenuInk is fixed at 0xFFF5F0E8 because recordsMenu is the dark 0xFF1A0E08 in both
    // themes. The three inks before it turn with the brightness; recordsText on that menu would be
    // dark on dark in the light theme.
    case Tk::recordsTitle: case Tk::recordsText: case Tk::recordsLabel: case Tk::recordsMenuInk:
    // The two analysis inks start from the values of styleRedSide and styleBlackSide and differ
    // from them in one cell, dark classic, where they lighten to 0xFFE06C5C and 0xFFD9C3A5. Those
    // side colours would be deep brown there.
    case Tk::analysisRedInk: case Tk::analysisBlackInk: case Tk::shareInk: case Tk::shareMuted: case Tk::shareOnGold:
    // statisticsLabel and statisticsEloFlatInk are the same in all themes. statisticsNoteInk turns
    // from 0xFF92400E to 0xFFFCD34D together with statisticsNoteFill, whose dark value has opacity
    // 0.45 and lets the ground behind it through.
    case Tk::statisticsLabel: case Tk::statisticsEloFlatInk: case Tk::statisticsNoteInk:
        return TokenUse::ink;
    // Of the screenTitle tokens the two inks and the two edges are listed. The top, the foot, the
    // action's fill and its pressed state are left to the default and count as surfaces.
    case Tk::screenTitleInk: return TokenUse::ink;
    case Tk::screenTitleActionInk: return TokenUse::ink;
    // "Mark" in a name does not lead to TokenUse::mark: this token is an ink, and so are
    // errorMark, warningMark, softErrorMark, replayMark and liveMark. The mark answer goes to
    // colours such as the record covers, the board's pieces and the score badges.
    case Tk::currentLineMark: return TokenUse::ink;
    // In the dark theme this edge and screenTitleActionEdge both use 0xFFD4A843, but this one has
    // opacity 0.6 and the other is solid, so they look different on the same ground.
    case Tk::screenTitleEdge: return TokenUse::line;
    case Tk::screenTitleActionEdge: return TokenUse::line;
    // The statistics colours from here to statisticsBrilliant each hold one value for all themes,
    // so they look the same whatever ground the theme puts under them. Sharing a value does not
    // join tokens: statisticsWinsSlice and noticeSuccess are both 0xFF10B981 and can be changed
    // separately.
    case Tk::statisticsWinsSlice: case Tk::statisticsAccuracy: return TokenUse::ink;
    case Tk::statisticsOpening: case Tk::statisticsMiddlegame: case Tk::statisticsEndgame: return TokenUse::ink;
    case Tk::statisticsMistake: case Tk::statisticsBrilliant: return TokenUse::ink;
    // socialOnAccent depends on socialAccent cell by cell: white on the crimson 0xFF8D2F20 of
    // light royal and light classic, black in the other four, where the accent is green, sand or
    // gold. A new accent value may need its partner turned round.
    case Tk::socialInk: case Tk::socialMutedInk: case Tk::socialFieldInk: case Tk::socialOnAccent:
    // socialOnline is an ink and deepens to 0xFF1E7A45 in the light theme. presenceDot keeps the
    // bright 0xFF2ECC71 in both themes; it is not listed and counts as a surface.
    case Tk::socialDangerInk: case Tk::socialOnline: case Tk::socialLinkInk:
    case Tk::socialRequestInk: case Tk::socialLiveInk: return TokenUse::ink;
    // These three do not change together: groupsTitle and groupsSecondary follow the style,
    // groupsOnline follows the brightness. In royal the title is 0xFF21170F in light and dark,
    // while online goes from 0xFF0B7A57 to 0xFF10B981.
    case Tk::groupsTitle: case Tk::groupsSecondary: case Tk::groupsOnline: return TokenUse::ink;
    // Has the same pattern as socialOnAccent, white in light royal and light classic and dark
    // elsewhere, but its dark value is 0xFF1A0E08 instead of black. The ramp itself,
    // socialAccentLight to socialAccentDeep, is one of the pairs of themeTokenGradients().
    case Tk::socialOnAccentRamp: return TokenUse::ink;
    // Its value, 0xFF5C1414, is very close to hubCrimsonEnd, 0xFF5C1010, so the edge stands out
    // against the start of that gradient and melts into its end.
    case Tk::hubCrimsonEdge: return TokenUse::line;
    // In eight of these eleven rows light classic is the odd cell out: playerCardInk is 0xFF3E2D20
    // there and 0xFFF5F0E8 in the other five. Looking at the light theme in royal or jade alone
    // therefore tells nothing about classic.
    case Tk::playerCardInk: case Tk::playerCardMutedInk: case Tk::playerCardXiangqiInk: case Tk::playerCardHiddenInk:
    case Tk::playerCardReportInk: case Tk::playerCardOnlineInk: case Tk::playerCardSentInk:
    // playerCardReceivedInk has three values: 0xFFF2E1FF for royal and dark classic, 0xFF4AFB92
    // for jade in both themes, and 0xFF674087 for light classic. playerCardReceived follows the
    // style alone.
    case Tk::playerCardReceivedInk: case Tk::playerCardBlockedInk: case Tk::playerCardErrorInk:
    case Tk::playerCardBarInk: return TokenUse::ink;
    // playerCardBlockedEdge is fixed, like playerCardBlockedFill. playerCardReportEdge turns with
    // the brightness, from 0xFFC62828 to the brighter 0xFFE62528.
    case Tk::playerCardReportEdge: case Tk::playerCardBlockedEdge: return TokenUse::line;
    // A shade can be nearly solid: this one has opacity 0.96, so about one part in twenty-five of
    // what lies beneath still shows.
    case Tk::playerCardDim: return TokenUse::shade;
    // Marks: the loading ring and the request banners' edges and faint tints.
    case Tk::playerCardBlue: case Tk::playerCardReceived: return TokenUse::ink;
    case Tk::reviewStar: return TokenUse::ink;
    // Translucent in all six cells: 110 / 255.f in light royal and classic, 0.6 in light jade,
    // 0.35 in dark. The line a player sees therefore differs between socialSheet and socialCard.
    case Tk::socialBorder: return TokenUse::line;
    // parchmentMutedInk and parchmentSubtitleInk part in the light theme, 0xFF5E4A39 against
    // 0xFF4A3322; in dark both are 0xFFE8D5A8.
    case Tk::parchmentInk: case Tk::parchmentMutedInk: case Tk::parchmentSubtitleInk: case Tk::parchmentAccentInk:
    // Looks the same as errorInk in the dark theme, where both are 0xFFFF8A80, and differs in
    // light, 0xFF8D2F20 against 0xFFC62828. On a dark screen colour alone cannot tell an accent
    // from an error.
    case Tk::crimsonInk:
    // The signIn inks turn with the brightness and the loginPanel inks do not, in step with their
    // fields: signInField has a dark value, while loginField is the light 0xFFFFFBF2 in both
    // themes. The two links share 0xFF7A4A1E in light, so swapping them shows up in dark alone.
    case Tk::errorInk: case Tk::signInTitle: case Tk::signInLink: case Tk::loginPanelInk: case Tk::loginPanelLink:
    // woodInk and woodGoldInk are pale in the light theme too, because woodGround is 0xFF3A2518 in
    // all six cells. plateInk and plateSubInk are the reverse, dark browns that need a pale ground
    // in the dark theme as well. onboardingRim counts as an ink although its name speaks of a rim.
    case Tk::errorSurfaceInk: case Tk::errorDeep: case Tk::woodInk: case Tk::woodGoldInk: case Tk::onboardingRim: case Tk::plateInk: case Tk::plateSubInk: case Tk::styleSheetAccent:
    // Follows the style together with styleAccent: dark 0xFF22150D on royal's sand and jade's
    // green, white on classic's brown 0xFF775235. A lighter classic accent would call for a dark
    // ink here.
    case Tk::styleOnAccent:
    // These piece and tool colours are inks, while the piece sets further down, pieceClassic to
    // pieceObsidian, are marks. toolBrown stays 0xFF795548 in both themes; toolBrownInk has the
    // same light value and the paler 0xFFBCAAA4 for dark.
    case Tk::pieceLight: case Tk::pieceLightDim: case Tk::pieceDark: case Tk::toolOrange: case Tk::toolBrown:
    case Tk::toolBlue:
        return TokenUse::ink;
    // Both the border and rankCard are translucent, so the page shows through the two of them. The
    // border is faint in dark, 60 / 255.f or about 0.24, and stronger in light, 150 / 255.f or
    // about 0.59.
    case Tk::rankCardBorder: return TokenUse::line;
    case Tk::statisticsBlunder: return TokenUse::ink;
    // woodOnAccent turns the opposite way from ordinary text, because it goes with woodAccent:
    // pale 0xFFF5E6C8 on crimson in the light theme, dark 0xFF2A1A0E on gold in the dark one.
    case Tk::labelBrown: case Tk::woodAccentInk: case Tk::woodOnAccent: case Tk::woodMutedInk: case Tk::woodDisabledInk:
    // outcomeWinInk has six different values, so no helper fits its row. outcomeDrawInk has a
    // single dark value, 0xFFB0BEC5, for the three styles.
    case Tk::redSideInk: case Tk::goldPillInk: case Tk::outcomeWinInk: case Tk::outcomeLossInk: case Tk::outcomeDrawInk:
    // The two darkWood inks are pale in both themes, matching darkWoodPanel, which is 0xFF2B1B12
    // throughout. On a ground that follows the brightness they would fade in the light theme.
    case Tk::darkWoodInk: case Tk::darkWoodMutedInk: case Tk::promoAccent:
        return TokenUse::ink;
    // woodDialogEdge keeps its colour, 0xFFB78343, and changes in opacity, from 160 / 255.f in
    // light to 230 / 255.f in dark; woodCardEdge is solid and changes its colour. Comparing the
    // rgb values alone would miss the first change.
    case Tk::woodCardEdge: case Tk::woodDialogEdge: return TokenUse::line;
    // shadowBase brings its own strength, 0.4 in light and 0.6 in dark. shadow and
    // libraryGameCardShadow are stored solid, so code that draws with them has to lower the alpha
    // itself, or it paints a solid patch.
    case Tk::shadowBase: case Tk::shadow: case Tk::softShadow: case Tk::sliderShadow: case Tk::backdropDim:
    case Tk::libraryGameCardShadow:
        return TokenUse::shade;
    // Fixed at the dark 0xFF2A1A0E, which works because gold keeps 0xFFD4A843 in both themes.
    case Tk::inkOnGold: return TokenUse::ink;
    // The seven cover colours hold one value for all themes, so a cover keeps its colour when the
    // theme changes. Some equal other tokens, as recordsCoverAmber equals hiddenMark at
    // 0xFFF59E0B, but each has its own row.
    case Tk::recordsCoverBlue: case Tk::recordsCoverRed: case Tk::recordsCoverGreen: case Tk::recordsCoverAmber:
    case Tk::recordsCoverViolet: case Tk::recordsCoverPink: case Tk::recordsCoverSlate: return TokenUse::mark;
    // Has opacity 200 / 255.f, about 0.78, so the cover's own colour tints the text.
    case Tk::recordsCoverInk: return TokenUse::ink;
    // Follows the style, where recordsTitle follows the brightness. It agrees with
    // recordsStyleSheetTitle in jade and classic and parts from it in royal: 0xFFF5F0E8 here,
    // 0xFFD4A843 there.
    case Tk::recordsStyleTitle: return TokenUse::ink;
    case Tk::recordsStyleSheetTitle: return TokenUse::ink;
    case Tk::recordsCoverRim: return TokenUse::line;
    // Has the value of errorSoft, 0xFFE57373, but errorSoft is not listed and counts as a surface.
    // One colour with two uses needs two tokens, because this function can give just one answer
    // for a token.
    case Tk::softErrorMark: return TokenUse::ink;
    case Tk::warningMark: return TokenUse::ink;
    // Holds the same 0xFFFF9800 as eloOrange, as alertRed holds the 0xFFF44336 of eloRed. The elo
    // tokens are left to the default, and recolouring an alert does not touch them.
    case Tk::alertOrange: return TokenUse::ink;
    case Tk::alertRed: return TokenUse::ink;
    // Goes with destructiveFill, which is the dark 0xFF3A1111 in both themes, so this pale red
    // needs no separate light value.
    case Tk::destructiveInk: return TokenUse::ink;
    // clockCritical, clockLow and, further down, clockCalm are bright and fixed: 0xFFFF5252,
    // 0xFFFFAB40 and 0xFF81C784. clockPill is fixed too, a dark brown at 230 / 255.f, so the
    // pairing does not change with the theme.
    case Tk::clockCritical: return TokenUse::ink;
    case Tk::clockLow: return TokenUse::ink;
    // The pair swaps over: in light it is 0xFF410002 on the fill 0xFFFFDAD6, in dark 0xFFFFDAD6
    // becomes the ink and the fill is 0xFF93000A. A change to that pink has to be made in both
    // rows.
    case Tk::offlineBadgeInk: return TokenUse::ink;
    // Shows that a shade need not be dark: this is pure red, stored solid, so a soft glow needs
    // its alpha set where it is drawn.
    case Tk::countdownGlow: return TokenUse::shade;
    case Tk::viewersError: return TokenUse::ink;
    // ivoryInk and sandInk are pale in the light theme too, with the values that playerCardInk and
    // playerCardMutedInk have in dark. They need a ground that stays dark, such as
    // darkBrownGround, 0xFF1A0E08.
    case Tk::ivoryInk: return TokenUse::ink;
    case Tk::sandInk: return TokenUse::ink;
    case Tk::chatMineEdge: return TokenUse::line;
    case Tk::chatReportRed: return TokenUse::ink;
    // replayMark and liveMark deepen in the light theme and brighten in dark. warningMark keeps
    // 0xFFFFB74D, replayMark's dark value, in both themes.
    case Tk::replayMark: return TokenUse::ink;
    case Tk::liveMark: return TokenUse::ink;
    // Follows the style alone, while liveChipBar has six values, so the same edge lies on a pale
    // bar in light and a dark one in dark. At 130 / 255.f in royal and 120 / 255.f in the others,
    // it blends with either.
    case Tk::liveChipBarEdge: return TokenUse::line;
    // Follows the style alone, as liveChipFrom and liveChipTo do. liveChipInk has six values, like
    // liveChipBar, because it has to turn with the brightness as well.
    case Tk::liveChipChosenInk: return TokenUse::ink;
    case Tk::liveChipInk: return TokenUse::ink;
    // Has six values in step with liveTileGround: 0xFF4A140E on 0xFFFFF6EE in light royal,
    // 0xFFFAEBD2 on 0xFF331616 in dark royal. liveTileRating has one value for each style and has
    // to read on both grounds.
    case Tk::liveTileName: return TokenUse::ink;
    case Tk::liveTileRating: return TokenUse::ink;
    // Fixed in both themes, like thumbnailGround: 0xFF78542C on 0xFFE5CC9F.
    case Tk::thumbnailInk: return TokenUse::ink;
    // A thumbnail's pieces are written as text on their discs.
    case Tk::thumbnailPieceRed: case Tk::thumbnailPieceBlack: return TokenUse::ink;
    // The board's own art: drawn as it is in both themes, no ground or ink of the theme.
    case Tk::pieceClassicRedInk: case Tk::pieceClassicBlackInk: case Tk::pieceClassicDisc:
    // The rows behind this whole group are built with anyTheme(), so themeToken() gives one answer
    // whatever brightness and style it is asked with. A token that gets a dark value of its own no
    // longer belongs here.
    case Tk::pieceWoodRedDisc: case Tk::pieceWoodBlackDisc: case Tk::pieceWoodRedInk: case Tk::pieceWoodBlackInk:
    case Tk::pieceModernRedDisc: case Tk::pieceModernBlackDisc: case Tk::pieceModernInk:
    case Tk::piecePremiumRedDisc: case Tk::piecePremiumBlackDisc: case Tk::piecePremiumRedRing:
    case Tk::piecePremiumBlackRing: case Tk::piecePremiumRedInk: case Tk::piecePremiumBlackInk:
    case Tk::piecePremiumRedGlow: case Tk::piecePremiumBlackGlow: case Tk::piecePorcelainGlazeLight:
    case Tk::piecePorcelainGlaze: case Tk::piecePorcelainGlazeEdge: case Tk::piecePorcelainRim:
    case Tk::piecePorcelainRimLight: case Tk::piecePorcelainRimDeep: case Tk::piecePorcelainRimMid:
    case Tk::piecePorcelainInnerRing: case Tk::piecePorcelainRedInk: case Tk::piecePorcelainBlackInk:
    // In the lacquer set "Black" names the side, not the colour: pieceLacquerBlack is the yellow
    // 0xFFC8983C with the near-black ink 0xFF1B1A17, while the red disc, 0xFF991F17, carries the
    // gold ink 0xFFE8C765.
    case Tk::pieceLacquerRedLight: case Tk::pieceLacquerRed: case Tk::pieceLacquerRedEdge:
    case Tk::pieceLacquerBlackLight: case Tk::pieceLacquerBlack: case Tk::pieceLacquerBlackEdge:
    case Tk::pieceLacquerRim: case Tk::pieceLacquerRimLight: case Tk::pieceLacquerRimMid:
    case Tk::pieceLacquerRimBright: case Tk::pieceLacquerRedInk: case Tk::pieceLacquerBlackInk:
    // Both obsidian discs are dark, 0xFF39100D and 0xFF1D1E1D, so both sides' inks are light and
    // the hue of the ink has to tell them apart.
    case Tk::pieceObsidianRedLight: case Tk::pieceObsidianRed: case Tk::pieceObsidianRedEdge:
    case Tk::pieceObsidianBlackLight: case Tk::pieceObsidianBlack: case Tk::pieceObsidianBlackEdge:
    case Tk::pieceObsidianRim: case Tk::pieceObsidianRimGold: case Tk::pieceObsidianRimMid:
    case Tk::pieceObsidianRimBright: case Tk::pieceObsidianInnerRing: case Tk::pieceObsidianRedInk:
    case Tk::pieceObsidianBlackInk: case Tk::pieceHighlight: case Tk::countBadgeGlowOnRed:
    // The count badges take the hue opposite to the piece they are named for: countBadgeOnRed is
    // the blue 0xFF1A237E and countBadgeOnBlack the red 0xFF8B0000, each with a glow of its own
    // hue.
    case Tk::countBadgeGlowOnBlack: case Tk::countBadgeOnRed: case Tk::countBadgeOnBlack: case Tk::evaluationTrack:
    // woodDemoGround is counted with the board's art, although splashGround and thumbnailGround,
    // also called grounds, are surfaces.
    case Tk::evaluationEdge: case Tk::evaluationRed: case Tk::evaluationBlack: case Tk::woodDemoGround:
        return TokenUse::mark;
    case Tk::resultVideoOutline: return TokenUse::line;
    // Spelled out although the default gives the same answer. Removing the case changes nothing as
    // long as the default stays TokenUse::surface.
    case Tk::resultVideoWinFill: case Tk::resultVideoLossFill: return TokenUse::surface;
    case Tk::scoreBadgeNone: case Tk::scoreBadgeGood: case Tk::scoreBadgeFair: return TokenUse::mark;
    case Tk::splashGround: return TokenUse::surface;
    case Tk::clockCalm: return TokenUse::ink;
    case Tk::agreeGreen: return TokenUse::mark;
    case Tk::thumbnailGround: return TokenUse::surface;
    // Shares 0xFFD4AF37 with brandGold, and panelEdgeBrown below shares 0xFFB78343 with
    // parchmentGold. The two listed here are lines; their twins are left to the default and are
    // surfaces.
    case Tk::brightGold: return TokenUse::line;
    case Tk::panelEdgeBrown: return TokenUse::line;
    case Tk::neutralGrey: return TokenUse::ink;
    // Goes with quickSettingsDisc, and both follow the style: the cyan 0xFF22D3EE on slate in
    // royal, the cream 0xFFF5E6C8 on green in jade and on brown in classic.
    case Tk::quickSettingsInk: return TokenUse::ink;
    // The notice tokens are split by use: this one, noticeSuccess, noticeWarning and noticeError
    // are inks, while noticeGreen, noticeRed, noticeGold and noticeOrange are not listed and count
    // as surfaces. A new one has to be placed by how it is drawn.
    case Tk::noticeInfoInk: return TokenUse::ink;
    case Tk::noticeSuccess: return TokenUse::ink;
    case Tk::noticeWarning: return TokenUse::ink;
    case Tk::noticeError: return TokenUse::ink;
    case Tk::comingSoonBadgeInk: return TokenUse::ink;
    // The same as sheetInk in the light theme, 0xFF3A2214, and brighter than it in dark,
    // 0xFFFFF8EC against 0xFFF5E6C8.
    case Tk::sheetBrightInk: return TokenUse::ink;
    case Tk::sheetErrorInk: return TokenUse::ink;
    // themedSheetOnPrimary depends on themedSheetPrimary in all six cells: cream on the crimson of
    // light royal and classic, a dark ink on the green, sand and gold of the others.
    case Tk::themedSheetAccent: case Tk::themedSheetInk: case Tk::themedSheetOnPrimary: return TokenUse::ink;
    // In each cell this is a darker relative of themedSheetPrimary, as 0xFF3F8D69 is of 0xFF52B788
    // in light jade, so a new primary needs a new edge.
    case Tk::themedSheetPrimaryEdge: return TokenUse::line;
    // chatOtherBubbleEdge is solid in light and has opacity 0.4 in dark, where chatOtherBubble
    // tints it; hubPillEdge is solid in both.
    case Tk::chatOtherBubbleEdge: case Tk::hubPillEdge: return TokenUse::line;
    case Tk::chatOtherBubbleInk: case Tk::chatOtherBubbleName: case Tk::chatOtherBubbleTime: case Tk::hubPillInk:
        return TokenUse::ink;
    case Tk::toolBrownInk: return TokenUse::ink;
    // Takes in the tokens that have no case, among them plain grounds such as background,
    // cardBackground and sheetFill. It also gives a number cast to the enum an answer, so each
    // path returns.
    default: return TokenUse::surface;
    }
}

// Gives a reference into the static table, so there is no copy and it outlasts the call. The
// colour has to be below kThemeColorCount, as its value is used as the index unchecked.
const ThemePalette& themeTones(AppThemeColor color) { return toneRows()[size_t(color)].tones; }
// Reads the same row as themeTones(), so the tones and brand colours of one theme cannot drift to
// different entries.
const BrandTrio& themeBrand(AppThemeColor color) { return toneRows()[size_t(color)].brand; }

// Collects the colours that one combination of brightness, style and colour theme can give: first
// the tokens, with token i at index i, then six tones and three brand colours, kThemeTokenCount +
// 9 in all. Values repeat, since many tokens share a colour; a caller who wants distinct ones has
// to remove the duplicates.
QList<QColor> themeTokenColours(Brightness brightness, AppVisualStyle style, AppThemeColor color) {
    QList<QColor> out;
    // Relies on the tokens being numbered from 0 without gaps; a gap would add the black of an
    // unfilled row. Going through themeToken() keeps the opacity, so some entries are translucent.
    for (int i = 0; i < kThemeTokenCount; ++i) out << themeToken(brightness, style, ThemeToken(i));
    const ThemePalette& t = themeTones(color);
    const BrandTrio& b = themeBrand(color);
    // The order counts for a caller who reads by index: t.deepest sits at kThemeTokenCount and
    // b.main at kThemeTokenCount + 6.
    out << t.deepest << t.deep << t.primary << t.bright << t.light << t.pale << b.main << b.secondary
        << b.secondaryLight;
    return out;
}

// Pairs the first and last colour of each gradient for one combination, so a caller can go through
// them without knowing the tokens. Eleven pairs come out, thirteen in royal. They are copies
// worked out on each call, and a gradient with other ends has to be added here to be part of the
// list.
QList<std::pair<QColor, QColor>> themeTokenGradients(Brightness brightness, AppVisualStyle style, AppThemeColor color) {
    // Holds the brightness and style fixed, so both ends of a pair come from the same column.
    // Capturing by reference is enough, as the lambda does not leave this call.
    auto token = [&](ThemeToken t) { return themeToken(brightness, style, t); };
    const ThemePalette& tones = themeTones(color);
    const BrandTrio& brand = themeBrand(color);
    // Tones and brand colours have no dark column, so the choice is made here. In dark the brand
    // runs to secondaryLight and the tones from deepest to deep; in light, to secondary and from
    // light to pale. For the second tone row that means 0xFF0A3A7A to 0xFF0D47A1, or 0xFF64B5F6 to
    // 0xFF90CAF9.
    const bool dark = brightness == Brightness::dark;
    // The last entry names std::pair in both arms because bare braces cannot stand in a ?:
    // expression, and the arms need one common type.
    QList<std::pair<QColor, QColor>> out{
        {token(Tk::pageGroundTop), token(Tk::pageGroundFoot)},
        {token(Tk::sheetFill), token(Tk::sheetFillEnd)},
        {token(Tk::styleHeaderStart), token(Tk::styleHeaderEnd)},
        {token(Tk::woodCrimson), token(Tk::woodDeep)},
        {token(Tk::hubPill), token(Tk::hubPillEnd)},
        {token(Tk::hubCrimson), token(Tk::hubCrimsonEnd)},
        {token(Tk::socialAccentLight), token(Tk::socialAccentDeep)},
        {token(Tk::danger), token(Tk::playerCardRedEnd)},
        {token(Tk::playerCardGreen), token(Tk::playerCardGreenEnd)},
        {brand.main, dark ? brand.secondaryLight : brand.secondary},
        dark ? std::pair{tones.deepest, tones.deep} : std::pair{tones.light, tones.pale},
    };
    // Royal's header is also listed as two halves with stylePanel between them: 0xFFE8C96A to
    // 0xFFD4A843, then 0xFFD4A843 to 0xFFA67C2E. The ends alone do not give that middle, as
    // halfway between them lies about 0xFFC7A24C. The direct pair above stays in the list.
    if (style == AppVisualStyle::royal)
        out << std::pair{token(Tk::styleHeaderStart), token(Tk::stylePanel)} << std::pair{token(Tk::stylePanel), token(Tk::styleHeaderEnd)};
    return out;
}

}  // namespace pelvaro
