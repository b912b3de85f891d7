// Sheets and panels drawn in the theme in force: each kind's ground is the theme's own role for it, so a
// light-theme sheet is never the dark wood of a visual style (nor a dark-theme one cream).
#include "account/avatar/avatar_picker.h"
#include "app/profile/brand_prompt_dialog.h"
#include "app/settings/quick_settings_sheet.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "leaderboard/leaderboard_views.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/studio/studio_position_panel.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "layout_check.h"

#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using namespace pelvaro;

namespace {

// A token alone does not fix a colour: themeToken() looks it up by brightness and style too, so
// the two travel together.
struct Role {
    ThemeToken token;
    AppVisualStyle style;
};

// One kind of sheet or panel: how it is made, where its bare ground shows, and its role in each theme
// (for a part that lies on its sheet, such as a field, the sheet's own role beneath it).
struct Kind {
    const char* name;
    // Returns a new widget without a parent; the test body hands it to its host, whose destructor
    // then deletes it.
    std::function<QWidget*(ProviderContainer&)> make;
    QSize size;
    // Called after the sheet is laid out and shown, because the points are worked out from its
    // final size or from a child's place. The answer is in the sheet's own coordinates and must
    // hit bare ground, clear of text and borders.
    std::function<QPoint(const QWidget*)> ground;
    Role light, dark;
    // Left empty, the role is taken to lie straight on the page ground.
    std::optional<Role> under = {};
};

constexpr auto kRoyal = AppVisualStyle::royal;

// Built once, on the first call, so an index stored in a data row means the same entry when the
// test body looks it up.
const QList<Kind>& kinds() {
    static const QList<Kind> list{
        {"avatar picker", [](ProviderContainer& c) -> QWidget* { return new AvatarPicker(c); }, {800, 600},
         [](const QWidget* w) { return QPoint(6, w->height() / 2); },
         {ThemeToken::themedSheetGround, kRoyal}, {ThemeToken::themedSheetGround, kRoyal}},
        {"brand prompt", [](ProviderContainer& c) -> QWidget* { return new BrandPromptDialog(c, [] {}); }, {460, 470},
         [](const QWidget* w) { return QPoint(6, w->height() / 2); },
         {ThemeToken::themedSheetGround, kRoyal}, {ThemeToken::themedSheetGround, kRoyal}},
        {"brand prompt's name field", [](ProviderContainer& c) -> QWidget* { return new BrandPromptDialog(c, [] {}); },
         {460, 470},
         [](const QWidget* w) {
             // The image holds the whole dialog, so a point 6 px inside the field has to be mapped
             // from the field's coordinates to the dialog's.
             const QWidget* field = w->findChild<QLineEdit*>(QStringLiteral("brandPromptName"));
             return field->mapTo(w, QPoint(6, field->height() / 2));
         },
         {ThemeToken::sheetField, kRoyal}, {ThemeToken::sheetField, kRoyal}, Role{ThemeToken::themedSheetGround, kRoyal}},
        // The royal sheet takes classic's cream cards in the light theme and stays royal wood in the dark.
        {"quick settings", [](ProviderContainer& c) -> QWidget* { return new QuickSettingsSheet(c); }, {800, 520},
         [](const QWidget* w) { return QPoint(4, w->height() / 2); },
         {ThemeToken::styleCard, AppVisualStyle::classic}, {ThemeToken::styleSurface, kRoyal}},
        {"studio band",
         [](ProviderContainer&) -> QWidget* {
             StudioPositionPanel::Params p;
             // Ten ranks of nine empty points: a valid position without pieces.
             p.fen = QStringLiteral("9/9/9/9/9/9/9/9/9/9 w - - 0 1");
             return new StudioPositionPanel(p);
         },
         {900, 140}, [](const QWidget* w) { return QPoint(2, w->height() - 2); },
         {ThemeToken::sheetPanel, kRoyal}, {ThemeToken::sheetPanel, kRoyal}},
        {"clock pill", [](ProviderContainer&) -> QWidget* { return new LocalClockBar({60000, 60000, true, false}); },
         {400, 40}, [](const QWidget* w) { return QPoint(w->width() / 2, 4); },
         {ThemeToken::sheetPanel, kRoyal}, {ThemeToken::clockPill, kRoyal}},
        {"leaderboard row",
         [](ProviderContainer&) -> QWidget* {
             EloRankEntry e;
             e.rank = 5;
             e.userId = QStringLiteral("u5");
             e.eloRating = 1250;
             return new LeaderboardRow(e, [] {});
         },
         {900, 110}, [](const QWidget* w) { return QPoint(w->width() / 2, 4); },
         {ThemeToken::rankCard, kRoyal}, {ThemeToken::rankCard, kRoyal}},
    };
    return list;
}

// `top` laid over `under` at its own opacity.
QColor over(const QColor& top, const QColor& under) {
    // Each channel is top * a + under * (1 - a): white at opacity 0.25 over black gives 0.25. The
    // result is opaque, so it can serve as the `under` of another call.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)), float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

}  // namespace

class SheetGroundsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(dir_.path()); }

    // Two rows for each kind, light then dark, named like "clock pill dark". The row carries an
    // index rather than the Kind, which would have to be a registered metatype.
    void eachKindLiesOnItsThemeRole_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dark");
        for (int i = 0; i < kinds().size(); ++i)
            for (const bool dark : {false, true})
                QTest::addRow("%s %s", kinds()[i].name, dark ? "dark" : "light") << i << dark;
    }
    void eachKindLiesOnItsThemeRole() {
        QFETCH(int, kind);
        QFETCH(bool, dark);
        const Kind& k = kinds()[kind];
        const Brightness b = dark ? Brightness::dark : Brightness::light;
        QTemporaryDir data;
        // Each row gets a store in its own folder, so no saved setting passes from one row to the
        // next. The folder is declared first and thus outlives the container.
        ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(data.path()))});
        c.read(localeProvider)->setLocale(QStringLiteral("en"));
        // Brightness and style are set before the colours are applied and the sheet is made, so
        // the sheet starts out in the theme under test.
        c.read(themeControllerProvider)->setBrightness(b);
        c.set(visualStyleProvider, kRoyal);
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        setDefaultContainer(&c);
        QWidget host;
        attachContainer(&host, c);
        QWidget* sheet = k.make(c);
        // This form of setParent also drops the window type, so a dialog becomes a plain child at
        // the host's origin instead of a window of its own.
        sheet->setParent(&host);
        host.resize(k.size);
        sheet->setGeometry(QRect(QPoint(), k.size));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        // Laid on the page ground, as every one of them is.
        const QColor page = themeToken(b, kRoyal, ThemeToken::pageGroundTop);
        QImage image(k.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(page);
        {
            QPainter p(&image);
            // DrawWindowBackground is left out of the flags, so Qt does not first fill the sheet
            // with its palette colour; a translucent ground then blends with the page colour
            // already in the image.
            sheet->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const QColor shown = image.pixelColor(k.ground(sheet));
        const Role role = dark ? k.dark : k.light;
        // For the name field this builds two steps: the sheet over the page here, then the field
        // over that result below.
        const QColor beneath = k.under ? over(themeToken(b, k.under->style, k.under->token), page) : page;
        const QColor expected = over(themeToken(b, role.style, role.token), beneath);
        const double difference = testsupport::colourDifference(shown, expected);
        // Reset ahead of the check, since a failing QVERIFY2 returns at once and would leave the
        // default pointing at a destroyed container.
        setDefaultContainer(nullptr);
        // A small tolerance takes up rounding: the painter blends in 8-bit channels, while the
        // expected colour is blended in floating point.
        QVERIFY2(difference < 4, qPrintable(QStringLiteral("ground %1, the theme's %2 is %3 (ΔE %4)")
                                                .arg(shown.name(), QString::fromLatin1(themeTokenName(role.token)),
                                                     expected.name())
                                                .arg(difference, 0, 'f', 1)));
    }
};

QTEST_MAIN(SheetGroundsTest)
#include "test_sheet_grounds.moc"
