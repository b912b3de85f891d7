/*
 * Guards the colour table behind themeToken, which gives a colour for a brightness, a visual style
 * and a role. One table-driven test pins chosen colours to exact hex values, and others check that
 * AppColors and the gradient list agree with the table. A walk over all roles demands a distinct
 * name and a visible colour, opaque unless the role is listed as a veil. The contrast test blends
 * translucent colours over their ground before measuring, so it judges what ends up on the screen.
 * Nothing here changes shared state, so the tests can run in any order.
 */
#include <QtTest>

#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"

#include <QSet>

using namespace pelvaro;

namespace {

// Opaque colours give #RRGGBB and others #AARRGGBB, so the expected values spell out alpha just
// where it matters: #66000000 is black at 102 of 255, or 40 %. QColor::name writes lower-case
// digits, hence the toUpper before texts are compared.
QString tokenHex(const QColor& c) { return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toUpper(); }

}  // namespace

class ThemeTokensTest : public QObject {
    Q_OBJECT
private slots:
    // The colours the product names, by role: the theme's named colours,
    // the bright red of losses, the statistics ground and each style's side colours.
    void namedColoursKeepTheirValues_data() {
        // The enums travel as int, a type QtTest can store without registration, and the test
        // casts them back.
        QTest::addColumn<int>("token");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        const int classic = int(AppVisualStyle::classic), jade = int(AppVisualStyle::jade),
                  royal = int(AppVisualStyle::royal);
        // One expected pair: the same role in the same style, in the light theme and in the dark
        // one. The texts must be upper case, with alpha first if there is any, to match what
        // tokenHex returns.
        struct Row {
            ThemeToken token;
            int style;
            const char* light;
            const char* dark;
        };
        // A role whose colour depends on the style has a row for each style it is pinned in:
        // styleRedSide has three, one per style. The row's name is made of the role's name and the
        // style's storage key, so a pair should be listed once to keep failures easy to tell
        // apart.
        for (const Row& r : std::initializer_list<Row>{
                 {ThemeToken::background, classic, "#F6F7F8", "#22272D"},
                 {ThemeToken::surface, classic, "#F6F7F8", "#343C44"},
                 {ThemeToken::cardBackground, classic, "#EBEEF0", "#343C44"},
                 {ThemeToken::textPrimary, classic, "#343C44", "#EBEEF0"},
                 {ThemeToken::textStrong, classic, "#22272D", "#F6F7F8"},
                 {ThemeToken::textSecondary, classic, "#6A7580", "#B8C0C6"},
                 {ThemeToken::textMuted, classic, "#6A7580", "#909AA3"},
                 {ThemeToken::textDisabled, classic, "#909AA3", "#B8C0C6"},
                 {ThemeToken::border, classic, "#D7DCE0", "#4C5560"},
                 {ThemeToken::outline, classic, "#B8C0C6", "#6A7580"},
                 {ThemeToken::success, classic, "#2E7D32", "#194D1C"},
                 {ThemeToken::warning, classic, "#F9A825", "#6A4C0A"},
                 {ThemeToken::warningSurface, classic, "#FFF1CC", "#4D3C12"},
                 {ThemeToken::error, classic, "#C62828", "#5C0F10"},
                 {ThemeToken::info, classic, "#1976D2", "#0D3C69"},
                 {ThemeToken::accentRed, classic, "#C62828", "#C62828"},
                 {ThemeToken::schemePrimary, classic, "#0B6E4F", "#4FAE8A"},
                 {ThemeToken::schemeSecondary, classic, "#1976D2", "#1976D2"},
                 {ThemeToken::schemeTertiary, classic, "#2E7D32", "#2E7D32"},
                 {ThemeToken::schemeError, classic, "#C62828", "#C62828"},
                 {ThemeToken::shadowBase, classic, "#66000000", "#99000000"},
                 {ThemeToken::danger, classic, "#EF4444", "#EF4444"},
                 {ThemeToken::statisticsGround, classic, "#F1F5F9", "#0F172A"},
                 {ThemeToken::statisticsWin, classic, "#22C55E", "#22C55E"},
                 {ThemeToken::statisticsDraw, classic, "#F59E0B", "#F59E0B"},
                 {ThemeToken::statisticsNone, classic, "#9E9E9E", "#9E9E9E"},
                 {ThemeToken::statisticsLabel, classic, "#5E4A39", "#5E4A39"},
                 {ThemeToken::statisticsGold, classic, "#B78343", "#B78343"},
                 {ThemeToken::statisticsWinsSlice, classic, "#10B981", "#10B981"},
                 {ThemeToken::statisticsAccuracy, classic, "#1E88E5", "#1E88E5"},
                 {ThemeToken::statisticsOpening, classic, "#FFA726", "#FFA726"},
                 {ThemeToken::statisticsMiddlegame, classic, "#42A5F5", "#42A5F5"},
                 {ThemeToken::statisticsEndgame, classic, "#66BB6A", "#66BB6A"},
                 {ThemeToken::statisticsMistake, classic, "#E6912C", "#E6912C"},
                 {ThemeToken::statisticsBrilliant, classic, "#26C2A3", "#26C2A3"},
                 {ThemeToken::statisticsBlunder, classic, "#B33030", "#B33030"},
                 {ThemeToken::aiLevelPurple, classic, "#9C27B0", "#9C27B0"},
                 {ThemeToken::analysisRedInk, jade, "#EF4444", "#EF4444"},
                 {ThemeToken::analysisRedInk, royal, "#FF5252", "#FF5252"},
                 {ThemeToken::analysisBlackInk, jade, "#2D6A4F", "#2D6A4F"},
                 {ThemeToken::analysisBlackInk, royal, "#22D3EE", "#22D3EE"},
                 {ThemeToken::screenTitleInk, classic, "#22150D", "#F5F0E8"},
                 {ThemeToken::noticeGreen, classic, "#4CAF50", "#4CAF50"},
                 {ThemeToken::noticeRed, classic, "#F44336", "#F44336"},
                 {ThemeToken::socialRed, classic, "#C0392B", "#C0392B"},
                 {ThemeToken::socialLinkInk, classic, "#A85400", "#FF8C00"},
                 {ThemeToken::pieceTray, classic, "#F3E8D3", "#3A2518"},
                 {ThemeToken::groupsTitle, classic, "#F5F0E8", "#F5F0E8"},
                 {ThemeToken::groupsTitle, jade, "#1B4332", "#1B4332"},
                 {ThemeToken::groupsTitle, royal, "#21170F", "#21170F"},
                 {ThemeToken::groupsSecondary, classic, "#E8D5A8", "#E8D5A8"},
                 {ThemeToken::groupsAccent, jade, "#B5892B", "#B5892B"},
                 {ThemeToken::groupsOnline, classic, "#0B7A57", "#10B981"},
                 {ThemeToken::xiangqiMark, classic, "#E8D5A8", "#E8D5A8"},
                 {ThemeToken::hiddenMark, classic, "#F59E0B", "#F59E0B"},
                 // The player card's red and green action gradients.
                 {ThemeToken::danger, royal, "#EF4444", "#EF4444"},
                 {ThemeToken::playerCardRedEnd, jade, "#B91C1C", "#B91C1C"},
                 {ThemeToken::playerCardGreen, classic, "#10B981", "#10B981"},
                 {ThemeToken::playerCardGreenEnd, royal, "#059669", "#059669"},
                 {ThemeToken::styleRedSide, classic, "#7A2E24", "#7A2E24"},
                 {ThemeToken::styleRedSide, jade, "#EF4444", "#EF4444"},
                 {ThemeToken::styleRedSide, royal, "#FF5252", "#FF5252"},
                 {ThemeToken::styleBlackSide, classic, "#3E2D20", "#3E2D20"},
                 {ThemeToken::styleBlackSide, jade, "#2D6A4F", "#2D6A4F"},
                 {ThemeToken::styleBlackSide, royal, "#22D3EE", "#22D3EE"},
                 // The AI opponents' segment switch.
                 {ThemeToken::crimsonOutline, classic, "#5B1F18", "#5B1F18"},
                 {ThemeToken::labelBrown, classic, "#5E4A39", "#BFA88A"},
                 // The drawn piece sets and the board's own marks, alike in both themes.
                 {ThemeToken::pieceClassicRedInk, classic, "#C0392B", "#C0392B"},
                 {ThemeToken::pieceClassicBlackInk, classic, "#101111", "#101111"},
                 {ThemeToken::pieceClassicDisc, classic, "#FDF2E9", "#FDF2E9"},
                 {ThemeToken::piecePremiumRedInk, classic, "#F96666", "#F96666"},
                 {ThemeToken::piecePremiumBlackInk, classic, "#0EA5E9", "#0EA5E9"},
                 {ThemeToken::pieceLacquerRedLight, classic, "#E13E2D", "#E13E2D"},
                 {ThemeToken::pieceHighlight, classic, "#FACC15", "#FACC15"},
                 {ThemeToken::countBadgeGlowOnRed, classic, "#1565C0", "#1565C0"},
                 {ThemeToken::countBadgeOnRed, classic, "#1A237E", "#1A237E"},
                 {ThemeToken::woodDemoGround, classic, "#1A1A1A", "#1A1A1A"},
                 // Marks and grounds drawn alike in both themes: a result video's caption, a move's score
                 // badge, the splash ground, a calm clock and a position thumbnail's wood.
                 {ThemeToken::resultVideoOutline, classic, "#3A0908", "#3A0908"},
                 {ThemeToken::resultVideoWinFill, classic, "#FFE78A", "#FFE78A"},
                 {ThemeToken::resultVideoLossFill, classic, "#FFE4E0", "#FFE4E0"},
                 {ThemeToken::scoreBadgeNone, classic, "#78716C", "#78716C"},
                 {ThemeToken::scoreBadgeGood, classic, "#22C55E", "#22C55E"},
                 {ThemeToken::scoreBadgeFair, classic, "#FBBF24", "#FBBF24"},
                 {ThemeToken::splashGround, classic, "#0F172A", "#0F172A"},
                 {ThemeToken::clockCalm, classic, "#81C784", "#81C784"},
                 {ThemeToken::thumbnailGround, classic, "#E5CC9F", "#E5CC9F"},
             })
            QTest::addRow("%s %s", themeTokenName(r.token), qPrintable(visualStyleStorageKey(AppVisualStyle(r.style))))
                << int(r.token) << r.style << QString::fromLatin1(r.light) << QString::fromLatin1(r.dark);
    }
    void namedColoursKeepTheirValues() {
        QFETCH(int, token);
        QFETCH(int, style);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // Compared as text, so a failure shows the two hex values. A mismatch in the light theme
        // returns at once and leaves the dark one unchecked for that row.
        QCOMPARE(tokenHex(themeToken(Brightness::light, AppVisualStyle(style), ThemeToken(token))), light);
        QCOMPARE(tokenHex(themeToken(Brightness::dark, AppVisualStyle(style), ThemeToken(token))), dark);
    }

    // What screens read goes through the table: the named colours and the
    // accent gradient of every colour theme.
    void readersUseTheTable() {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            // Built from the brightness alone, AppColors has to agree with the table's entries for
            // kAppVisualStyle.
            const AppColors c(b);
            QCOMPARE(tokenHex(c.cardBackground()), tokenHex(themeToken(b, kAppVisualStyle, ThemeToken::cardBackground)));
            QCOMPARE(tokenHex(c.shadowBase()), tokenHex(themeToken(b, kAppVisualStyle, ThemeToken::shadowBase)));
            // The scheme's surface is pinned by value because it is not simply the surface role:
            // in the light theme it is white, while that role is #F6F7F8 in the classic style. In
            // the dark theme both are #343C44.
            QCOMPARE(tokenHex(c.colorScheme().surface), b == Brightness::dark ? QStringLiteral("#343C44") : QStringLiteral("#FFFFFF"));
        }
        // An entry holds three colours: the start of the accent gradient, the light theme's
        // secondary and the dark theme's secondary. The entry is picked by the theme's integer
        // value, so the list must keep the order of AppThemeColor, and a new theme colour needs
        // its entry at the matching place.
        const QStringList gradients{"#0B6E4F #8BC34A #AED581", "#1976D2 #00BCD4 #4DD0E1", "#D32F2F #FF9800 #FFB74D",
                                    "#7B1FA2 #E91E63 #F48FB1", "#FF9800 #FFEB3B #FFF176", "#C2185B #9C27B0 #CE93D8",
                                    "#00695C #00E5FF #84FFFF", "#3F51B5 #9C27B0 #B39DDB", "#FF6B6B #FF5722 #FF8A65",
                                    "#D4AF37 #8D6E63 #A1887F"};
        for (AppThemeColor theme : allThemeColors()) {
            const AppColors light(Brightness::light, theme), dark(Brightness::dark, theme);
            // Joining the three colours with spaces gives the form of the list's entries, so one
            // comparison covers all of them and a failure shows which one is off.
            QCOMPARE(QStringList({tokenHex(light.accentGradientStart()), tokenHex(light.secondary()), tokenHex(dark.secondary())}).join(' '),
                     gradients[int(theme)]);
        }
    }

    // Every role has its own name and a colour in every theme and style, and
    // only veils are translucent.
    void everyRoleIsFilled() {
        QSet<QString> names;
        // Roles that may be translucent. Being listed is a permission and not a demand: a veil
        // that is opaque in one theme or style still passes. A new translucent role has to be
        // added to one of these sets or the opacity check below fails. Naming a role twice changes
        // nothing, as a set keeps it once.
        QSet<ThemeToken> veils{ThemeToken::shadowBase, ThemeToken::sheetHeader, ThemeToken::sheetCloseInk,
                                     ThemeToken::sheetField, ThemeToken::sheetPlaceholder, ThemeToken::sheetTrack,
                                     ThemeToken::softShadow, ThemeToken::sliderShadow, ThemeToken::backdropDim,
                                     ThemeToken::rankCard, ThemeToken::rankCardBorder, ThemeToken::rankOwn, ThemeToken::rankChip,
                                     ThemeToken::woodDialogEdge, ThemeToken::clockPill, ThemeToken::statisticsNoteFill, ThemeToken::socialCard, ThemeToken::socialBorder, ThemeToken::socialField,
                                     ThemeToken::socialOwn, ThemeToken::signInField, ThemeToken::loginField, ThemeToken::rankCard, ThemeToken::rankCardBorder, ThemeToken::rankOwn, ThemeToken::rankChip};
        // The dimming over the player card's pattern.
        veils << ThemeToken::playerCardDim;
        // The rim of the others' chat bubble, gold laid faint over the wood in the dark theme.
        veils << ThemeToken::chatOtherBubbleEdge;
        // The title card's rim and its button's fills, laid over the card's wood in the dark theme.
        veils << ThemeToken::screenTitleEdge << ThemeToken::screenTitleActionFill << ThemeToken::screenTitleActionPressed;
        // A line laid over the live games' filter bar.
        const QSet<ThemeToken> lineVeils{ThemeToken::liveChipBarEdge, ThemeToken::socialCard, ThemeToken::socialBorder, ThemeToken::socialField, ThemeToken::socialFormField,
                                     ThemeToken::socialOwn};
        // A record's cover glyph and rim, its row and a game's tile, laid over the sheet or the cloth.
        const QSet<ThemeToken> recordsVeils{ThemeToken::recordsCoverInk, ThemeToken::recordsCoverRim, ThemeToken::recordsRow,
                                            ThemeToken::recordsTile};
        // Walks the roles by number, which relies on ThemeToken running from 0 to kThemeTokenCount
        // - 1 without gaps.
        for (int i = 0; i < kThemeTokenCount; ++i) {
            const ThemeToken t = ThemeToken(i);
            const QString name = QString::fromLatin1(themeTokenName(t));
            // The name is looked up before it is inserted, otherwise every role would find itself.
            // The message gives the role's number, because the name is exactly what is empty or
            // shared when this fails.
            QVERIFY2(!name.isEmpty() && !names.contains(name), qPrintable(QString::number(i)));
            names.insert(name);
            // Two brightnesses and three styles make six colours for each role, and a gap in any
            // one of them fails the test.
            for (Brightness b : {Brightness::light, Brightness::dark})
                for (AppVisualStyle s : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic}) {
                    const QColor c = themeToken(b, s, t);
                    // Both conditions are needed: a colour that was never set is invalid, while
                    // one with alpha 0 is valid but can't be seen.
                    QVERIFY2(c.isValid() && c.alpha() > 0, qPrintable(name));
                    // A role found in any of the three sets is excused from being opaque.
                    if (!veils.contains(t) && !lineVeils.contains(t) && !recordsVeils.contains(t))
                        QVERIFY2(c.alpha() == 255, qPrintable(name));
                }
        }
    }

    // Surfaces that stood light on the dark theme follow it, and their inks read on them in both themes
    // (texts at 4.5:1, a field's hint at 3:1), laid over the ground they lie on.
    void themedSurfacesRead_data() {
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("ground");
        QTest::addColumn<int>("ink");
        QTest::addColumn<double>("inkOpacity");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("darkInDark");
        using T = ThemeToken;
        // The fill is laid over the ground, and the ink is drawn on the result. inkOpacity is
        // multiplied into the ink's own alpha, ratio is the least contrast accepted, and
        // darkInDark tells whether the surface follows the dark theme or stays light in both.
        const struct {
            const char* name;
            T fill, ground, ink;
            double inkOpacity, ratio;
            bool darkInDark;
        } rows[] = {
            {"the others' chat bubble, its text", T::chatOtherBubble, T::sheetFill, T::chatOtherBubbleInk, 1, 4.5, true},
            {"the others' chat bubble, the sender", T::chatOtherBubble, T::sheetFill, T::chatOtherBubbleName, 1, 4.5, true},
            {"the others' chat bubble, the time", T::chatOtherBubble, T::sheetFill, T::chatOtherBubbleTime, 1, 4.5, true},
            {"the hub's light pill, top", T::hubPill, T::pageGroundTop, T::hubPillInk, 1, 4.5, true},
            {"the hub's light pill, foot", T::hubPillEnd, T::pageGroundTop, T::hubPillInk, 1, 4.5, true},
            // The login card is the light parchment in both themes.
            // A style sheet draws a field's hint in its text colour at half.
            {"a login field, its text", T::loginField, T::sheetFillEnd, T::inkOnLight, 1, 4.5, false},
            {"a login field, its hint", T::loginField, T::sheetFillEnd, T::inkOnLight, 0.5, 3.0, false},
            {"a sign-in form's field, its hint", T::signInField, T::sheetFillEnd, T::sheetFieldInk, 0.5, 3.0, true},
        };
        // The roles are cast to int for the table here, so the rows above can be written with the
        // enum and a misspelt role won't compile.
        for (const auto& r : rows)
            QTest::newRow(r.name) << int(r.fill) << int(r.ground) << int(r.ink) << r.inkOpacity << r.ratio << r.darkInDark;
    }
    void themedSurfacesRead() {
        QFETCH(int, fill);
        QFETCH(int, ground);
        QFETCH(int, ink);
        QFETCH(double, inkOpacity);
        QFETCH(double, ratio);
        QFETCH(bool, darkInDark);
        // Lays one colour over another, channel by channel: white at half alpha over black gives
        // 0.5 in each channel. The result is opaque and the alpha of under is ignored, so under
        // has to be opaque itself for the outcome to be right.
        const auto over = [](const QColor& top, const QColor& under) {
            const qreal a = top.alphaF();
            return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                                    top.blueF() * a + under.blueF() * (1 - a));
        };
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            // For a row with darkInDark false the brightness plays no part, so both rounds of the
            // loop measure the same light colours.
            const auto role = [b, darkInDark](int t) {
                // Surfaces kept light in both themes lie on the light theme's grounds.
                return themeToken(darkInDark ? b : Brightness::light, kAppVisualStyle, ThemeToken(t));
            };
            // Must be worked out before the ink, since a translucent fill such as loginField takes
            // on part of its ground's colour, and the ink is then judged against that mixture.
            const QColor surface = over(role(fill), role(ground));
            QColor text = role(ink);
            // Scales the alpha instead of setting it, so an ink that is already translucent keeps
            // its share: 0.8 at an opacity of 0.5 becomes 0.4.
            text.setAlphaF(float(text.alphaF() * inkOpacity));
            // The ink is blended into the surface first, because its bare colour would overstate
            // the contrast. By the WCAG formula solid black on white has 21:1, but at half opacity
            // it blends to a mid grey of about 4:1, enough for a hint at 3:1 and too little for a
            // text at 4.5:1.
            const qreal got = contrastRatio(over(text, surface), surface);
            // The first arg call fills the theme and the surface's colour, the second the measured
            // ratio with two decimals, so a failure tells how far off the pair is.
            const QString where = QStringLiteral("%1 on %2: %3:1").arg(b == Brightness::dark ? "dark" : "light",
                                                                      surface.name()).arg(got, 0, 'f', 2);
            QVERIFY2(got >= ratio, qPrintable(where));
            // Contrast alone would also accept a light surface with dark ink, so a surface meant
            // to follow the dark theme must be dark itself. Relative luminance runs from 0 for
            // black to 1 for white; #343C44, for example, comes to about 0.044 and passes.
            if (b == Brightness::dark && darkInDark) QVERIFY2(relativeLuminance(surface) < 0.05, qPrintable(where));
        }
    }

    // The pages' ground (the forced-update screen's too) runs from its top to its foot.
    void gradientsRunBetweenTokens() {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            // The gradients also depend on a theme colour, so one has to be passed; the page
            // ground looked for below comes from roles that take none.
            const auto gradients = themeTokenGradients(b, kAppVisualStyle, AppThemeColor::green);
            // Pairs are equal only if both ends match in order, so a ground stored from foot to
            // top would not be found.
            const std::pair<QColor, QColor> pageGround{themeToken(b, kAppVisualStyle, ThemeToken::pageGroundTop),
                                                       themeToken(b, kAppVisualStyle, ThemeToken::pageGroundFoot)};
            QVERIFY(gradients.contains(pageGround));
            const QList<QColor> colours = themeTokenColours(b, kAppVisualStyle, AppThemeColor::green);
            // Both ends of each gradient have to be in the flat list as well, so a gradient added
            // with a colour that themeTokenColours doesn't return fails here.
            for (const auto& [from, to] : gradients) QVERIFY(colours.contains(from) && colours.contains(to));
        }
    }
};

// QColor is a plain value type that works without a GUI application, so these tests run on a
// QCoreApplication and need no display.
QTEST_GUILESS_MAIN(ThemeTokensTest)
#include "test_theme_tokens.moc"
