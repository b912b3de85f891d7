#include "core/theme_tokens.h"

#include <array>

namespace pelvaro {

namespace {

struct TokenValue {
    QRgb rgb;
    float opacity = 1;
};

// Values by brightness, then style: light royal, jade, classic, dark royal, jade, classic.
struct TokenRow {
    ThemeToken token;
    const char* name;
    std::array<TokenValue, 6> values;
};

using Tk = ThemeToken;

TokenRow anyTheme(Tk t, const char* name, TokenValue v) { return {t, name, {v, v, v, v, v, v}}; }
TokenRow lightDark(Tk t, const char* name, TokenValue light, TokenValue dark) {
    return {t, name, {light, light, light, dark, dark, dark}};
}
TokenRow byStyle(Tk t, const char* name, TokenValue royal, TokenValue jade, TokenValue classic) {
    return {t, name, {royal, jade, classic, royal, jade, classic}};
}
// Light by style (royal and classic alike), one dark value.
TokenRow lightJadeDark(Tk t, const char* name, TokenValue light, TokenValue jade, TokenValue dark) {
    return {t, name, {light, jade, light, dark, dark, dark}};
}

const std::array<TokenRow, kThemeTokenCount>& tokenRows() {
    static const std::array<TokenRow, kThemeTokenCount> table = [] {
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
            // Royal's pale accent deepens on parchment; classic's walnut turns gold on dark wood.
            {Tk::socialAccent, "socialAccent",
             {{{0xFF9B6A35}, {0xFF52B788}, {0xFF775235}, {0xFFE8D5A8}, {0xFF52B788}, {0xFFD4A843}}}},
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
            anyTheme(Tk::hubCreamEnd, "hubCreamEnd", {0xFFE8D1A0}),
            anyTheme(Tk::hubCreamEdge, "hubCreamEdge", {0xFFC9A66B}),
            anyTheme(Tk::hubCreamInk, "hubCreamInk", {0xFF4A2C17}),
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
            anyTheme(Tk::socialEndedFill, "socialEndedFill", {0xFF8A8F96}),
            lightDark(Tk::socialErrorSurface, "socialErrorSurface", {0xFFFDECEA}, {0xFF4A2426}),
            anyTheme(Tk::switchKnob, "switchKnob", {0xFFFAFAFA}),
            anyTheme(Tk::softShadow, "softShadow", {0xFF000000, 40 / 255.f}),
            anyTheme(Tk::sliderShadow, "sliderShadow", {0xFF000000, 45 / 255.f}),
            anyTheme(Tk::woodCrimson, "woodCrimson", {0xFF8D2F20}),
            anyTheme(Tk::woodDeep, "woodDeep", {0xFF5A3A22}),
            anyTheme(Tk::inkOnLight, "inkOnLight", {0xFF22150D}),
            anyTheme(Tk::inkOnDark, "inkOnDark", {0xFFFFF8EC}),
            anyTheme(Tk::gold, "gold", {0xFFD4A843}),
            anyTheme(Tk::errorMark, "errorMark", {0xFFE53935}),
            anyTheme(Tk::backdropDim, "backdropDim", {0xFF000000, 110 / 255.f}),
            anyTheme(Tk::headerCardTop, "headerCardTop", {0xFFF3E8D3}),
            anyTheme(Tk::headerCardFoot, "headerCardFoot", {0xFFEBDAC0}),
            anyTheme(Tk::headerCardEdge, "headerCardEdge", {0xFF6D4724}),
            anyTheme(Tk::headerCardInk, "headerCardInk", {0xFF5A2E12}),
            // Ranking rows and cards are dark in every style: medals and plain ranks are drawn for dark cards.
            lightJadeDark(Tk::rankCard, "rankCard", {0xFF3E2D20, 238 / 255.f}, {0xFF1F3D2E, 238 / 255.f},
                          {0xFF2F3740, 235 / 255.f}),
            lightJadeDark(Tk::rankCardBorder, "rankCardBorder", {0xFFE8D5A8, 90 / 255.f}, {0xFF74A98A, 150 / 255.f},
                          {0xFFFFFFFF, 36 / 255.f}),
            lightDark(Tk::rankText, "rankText", {0xFFF5F0E8}, {0xFFEEF1F4}),
            lightJadeDark(Tk::rankSecondary, "rankSecondary", {0xFFE8D5A8}, {0xFFC8E6D2}, {0xFFA7B1BC}),
            lightJadeDark(Tk::rankAccent, "rankAccent", {0xFFE8C36A}, {0xFF8FD8A8}, {0xFFE8C36A}),
            lightJadeDark(Tk::rankScore, "rankScore", {0xFFF4D27A}, {0xFFB7F0C8}, {0xFFF4D27A}),
            lightJadeDark(Tk::rankOwn, "rankOwn", {0xFF5A3B26, 245 / 255.f}, {0xFF2A523D, 245 / 255.f},
                          {0xFF3A3328, 240 / 255.f}),
            // In the light theme the style's card.
            {Tk::rankChip, "rankChip",
             {{{0xFF3A2518, 0.92f}, {0xFFF7F4EE, 0.92f}, {0xFFE7D9C1, 0.92f}, {0xFF2F3740, 0.85f}, {0xFF2F3740, 0.85f},
               {0xFF2F3740, 0.85f}}}},
            // Over royal's dark chips the chosen one is gold.
            {Tk::rankChipSelected, "rankChipSelected",
             {{{0xFFD4A843}, {0xFF2E7D55}, {0xFF453324}, {0xFFC89B3C}, {0xFFC89B3C}, {0xFFC89B3C}}}},
        };
        std::array<TokenRow, kThemeTokenCount> byToken{};
        for (const TokenRow& row : list) byToken[size_t(row.token)] = row;
        return byToken;
    }();
    return table;
}

struct ToneRow {
    ThemePalette tones;
    BrandTrio brand;
};

QColor toneColour(QRgb value) { return QColor::fromRgb(value); }

const std::array<ToneRow, kThemeColorCount>& toneRows() {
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

QColor themeToken(Brightness brightness, AppVisualStyle style, ThemeToken token) {
    const TokenRow& row = tokenRows()[size_t(token)];
    const size_t column = (brightness == Brightness::dark ? 3 : 0) +
                          (style == AppVisualStyle::royal ? 0 : style == AppVisualStyle::jade ? 1 : 2);
    const TokenValue& v = row.values[column];
    QColor colour = QColor::fromRgb(v.rgb);
    if (v.opacity < 1) colour.setAlphaF(v.opacity);
    return colour;
}

const char* themeTokenName(ThemeToken token) {
    const char* name = tokenRows()[size_t(token)].name;
    return name ? name : "";
}

TokenUse themeTokenUse(ThemeToken token) {
    switch (token) {
    case Tk::textStrong: case Tk::textPrimary: case Tk::textSecondary: case Tk::textMuted: case Tk::textDisabled:
    case Tk::onScheme: case Tk::sheetTitle: case Tk::sheetInk: case Tk::sheetMutedInk: case Tk::sheetAccentInk:
    case Tk::sheetCloseInk: case Tk::sheetFieldInk: case Tk::sheetPlaceholder: case Tk::stylePrimaryText:
    case Tk::styleTitle: case Tk::styleText: case Tk::styleSecondaryText: case Tk::styleRedSide: case Tk::styleBlackSide:
    case Tk::switchKnob: case Tk::inkOnLight: case Tk::inkOnDark: case Tk::errorMark: case Tk::headerCardInk:
    case Tk::rankText: case Tk::rankSecondary: case Tk::rankAccent: case Tk::rankScore:
        return TokenUse::ink;
    case Tk::socialInk: case Tk::socialMutedInk: case Tk::socialFieldInk: case Tk::socialOnAccent:
    case Tk::socialDangerInk: case Tk::socialOnline: case Tk::socialLinkInk:
    case Tk::socialRequestInk: case Tk::socialLiveInk: return TokenUse::ink;
    case Tk::groupsTitle: case Tk::groupsSecondary: case Tk::groupsOnline: return TokenUse::ink;
    case Tk::hubCreamInk: case Tk::socialOnAccentRamp: return TokenUse::ink;
    case Tk::hubCreamEdge: case Tk::hubCrimsonEdge: return TokenUse::line;
    case Tk::socialBorder: return TokenUse::line;
    case Tk::rankCardBorder: return TokenUse::line;
    case Tk::shadowBase: case Tk::shadow: case Tk::softShadow: case Tk::sliderShadow: case Tk::backdropDim:
        return TokenUse::shade;
    default: return TokenUse::surface;
    }
}

const ThemePalette& themeTones(AppThemeColor color) { return toneRows()[size_t(color)].tones; }
const BrandTrio& themeBrand(AppThemeColor color) { return toneRows()[size_t(color)].brand; }

QList<QColor> themeTokenColours(Brightness brightness, AppVisualStyle style, AppThemeColor color) {
    QList<QColor> out;
    for (int i = 0; i < kThemeTokenCount; ++i) out << themeToken(brightness, style, ThemeToken(i));
    const ThemePalette& t = themeTones(color);
    const BrandTrio& b = themeBrand(color);
    out << t.deepest << t.deep << t.primary << t.bright << t.light << t.pale << b.main << b.secondary
        << b.secondaryLight;
    return out;
}

QList<std::pair<QColor, QColor>> themeTokenGradients(Brightness brightness, AppVisualStyle style, AppThemeColor color) {
    auto token = [&](ThemeToken t) { return themeToken(brightness, style, t); };
    const ThemePalette& tones = themeTones(color);
    const BrandTrio& brand = themeBrand(color);
    const bool dark = brightness == Brightness::dark;
    QList<std::pair<QColor, QColor>> out{
        {token(Tk::pageGroundTop), token(Tk::pageGroundFoot)},
        {token(Tk::sheetFill), token(Tk::sheetFillEnd)},
        {token(Tk::styleHeaderStart), token(Tk::styleHeaderEnd)},
        {token(Tk::woodCrimson), token(Tk::woodDeep)},
        {token(Tk::background), token(Tk::cardBackground)},
        {token(Tk::hubCream), token(Tk::hubCreamEnd)},
        {token(Tk::hubCrimson), token(Tk::hubCrimsonEnd)},
        {token(Tk::socialAccentLight), token(Tk::socialAccentDeep)},
        {brand.main, dark ? brand.secondaryLight : brand.secondary},
        dark ? std::pair{tones.deepest, tones.deep} : std::pair{tones.light, tones.pale},
    };
    if (style == AppVisualStyle::royal)
        out << std::pair{token(Tk::styleHeaderStart), token(Tk::stylePanel)} << std::pair{token(Tk::stylePanel), token(Tk::styleHeaderEnd)};
    return out;
}

}  // namespace pelvaro
