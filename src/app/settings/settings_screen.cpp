/*
 * Builds the settings page: a theme choice, a language drop-down and a list of developer tiles on
 * one panel. The controls do not keep state of their own: a click writes the new theme mode or
 * locale to its notifier, the change signal comes back to rebuild(), and rebuild() reads the
 * providers again and rewrites texts, selection and colours. The constructor creates the widgets
 * once, connects them, and only then calls rebuild(), which needs them all to exist. The tiles
 * stand apart from that loop, translating and painting themselves, and their clicks go through
 * openDeveloperEntry() to the router.
 */
#include "app/settings/settings_screen.h"

#include "shared/widgets/widget_support.h"

#include "account/current_user.h"
#include "core/app_localizations.h"
#include "core/localization.h"
#include "core/theme_controller.h"
#include "shell/control_style.h"
#include "shell/keep_translated.h"
#include "shell/popups/sheet_look.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_mode.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QAbstractButton>
#include <QVBoxLayout>

namespace pelvaro {

// Each value falls back on its own. A user with id "u7", an empty username and a xiangqi rating of
// 1620 gives odId=u7, username=TestPlayer, elo=1620; with no user, or no xiangqi rating, elo stays
// 1500.
QString developerOnlineGameLocation(const std::optional<CurrentUser>& user) {
    QString id = QStringLiteral("test_user"), name = QStringLiteral("TestPlayer");
    int elo = 1500;
    if (user) {
        if (!user->id.isEmpty()) id = user->id;
        if (!user->username.isEmpty()) name = user->username;
        for (const RatingEntry& r : user->ratings)
            if (r.gameKind == GameKind::xiangqi) {
                elo = r.elo;
                // The first xiangqi rating wins; later ones in the list are not looked at.
                break;
            }
    }
    return buildLocation(QStringLiteral("/online-game-v2"),
                         {{QStringLiteral("odId"), id}, {QStringLiteral("username"), name},
                          {QStringLiteral("elo"), QString::number(elo)}});
}

namespace {

// One developer entry: a coloured round badge, the title over its subtitle, a chevron.
class DeveloperEntryTile : public QAbstractButton {
public:
    // `titleId` and `subtitleId` are text ids (QT_TRID_NOOP) that outlive the tile.
    DeveloperEntryTile(ProviderContainer& container, const char* titleId, const char* subtitleId, ThemeToken colour,
                       uint icon, QWidget* parent)
        : QAbstractButton(parent), container_(container), colour_(colour), icon_(icon) {
        // The title lives in the button's own text and the subtitle in a member. setText() knows
        // nothing of the subtitle, so update() is needed to repaint when that changes.
        keepTranslated(this, [this, titleId, subtitleId] {
            setText(qtTrId(titleId));
            subtitle_ = qtTrId(subtitleId);
            update();
        });
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the tile when the pointer enters or leaves; without it the underMouse()
        // fill below could stay stale.
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {480, 64}; }

protected:
    // Colours are looked up on each paint from the stored token, so a theme change needs only a
    // repaint and no new state in the tile.
    void paintEvent(QPaintEvent*) override {
        const AppColors c = container_.read(themeControllerProvider)->colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a 60 high box in a 64 high tile, so neighbouring boxes stand 4 further
        // apart than the column's spacing.
        const QRectF box = QRectF(rect()).adjusted(1, 2, -1, -2);
        QColor fill = themeToken(c.brightness(), kAppVisualStyle, c.isDark() ? ThemeToken::onScheme : ThemeToken::shadow);
        // Alpha out of 255: 14 at rest and 26 under the pointer in the dark theme, 8 and 18 in the
        // light one.
        fill.setAlpha(c.isDark() ? (underMouse() ? 26 : 14) : (underMouse() ? 18 : 8));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 12, 12);
        const QRectF badge(box.left() + 12, box.center().y() - 18, 36, 36);
        const QColor ink = themeToken(c.brightness(), kAppVisualStyle, colour_);
        QColor soft = ink;
        soft.setAlphaF(0.18);
        p.setBrush(soft);
        p.drawEllipse(badge);
        p.setPen(ink);
        p.setFont(kitIconFont(20));
        p.drawText(badge, Qt::AlignCenter, kitIconGlyph(icon_));
        // The 70 is the 12 before the badge, the 14 after it and the 44 kept for the chevron. In a
        // tile 480 wide the box spans 1 to 479, the badge 13 to 49, and the text 63 to 435, just
        // where the chevron's strip begins.
        const QRectF text(badge.right() + 14, box.top(), box.width() - badge.width() - 70, box.height());
        const QFont titleFont = AppFonts::textFont(15, QFont::DemiBold);
        const QFont subFont = AppFonts::textFont(13);
        const QFontMetricsF tm(titleFont), sm(subFont);
        // Centres the two lines as one block, so the pair stays in the middle whatever the font
        // heights are.
        const qreal top = text.center().y() - (tm.height() + sm.height()) / 2;
        p.setFont(titleFont);
        p.setPen(c.textPrimary());
        p.drawText(QRectF(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(this->text(), Qt::ElideRight, text.width()));
        p.setFont(subFont);
        p.setPen(c.textHint());
        p.drawText(QRectF(text.left(), top + tm.height(), text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(subtitle_, Qt::ElideRight, text.width()));
        p.setPen(c.textHint());
        p.setFont(kitIconFont(22));
        p.drawText(QRectF(box.right() - 44, box.top(), 32, box.height()), Qt::AlignCenter, kitIconGlyph(0xe5cc));
    }

private:
    // Held by reference and read on every paint, so the container must outlive the tile.
    ProviderContainer& container_;
    QString subtitle_;
    ThemeToken colour_;
    uint icon_;
};

}  // namespace

SettingsScreen::SettingsScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("SettingsScreen"));
    // One column on a sheet down to the page's foot: its rows stay a readable
    // length in a wide window, and under them lies the sheet's ground, not the
    // page's, as under the profile's sections.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("settingsPanel"));
    // A page 1000 wide offers 952 inside the margins, and the panel takes 760 of it.
    panel->setMaximumWidth(760);
    setSurface(panel, {ThemeToken::sheetFill, ThemeToken::sheetEdge, std::nullopt, 20, -1, 0.6});
    outer->addWidget(panel, 1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    title_ = new QLabel(this);
    title_->setFont(AppFonts::textFont(24, QFont::Bold));
    column->addWidget(title_);
    themeHeader_ = new QLabel(this);
    themeHeader_->setFont(AppFonts::textFont(16, QFont::DemiBold));
    column->addWidget(themeHeader_);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    // One segmented choice: the three segments in one frame of the sheet's edge.
    auto* choice = new QWidget(this);
    choice->setObjectName(QStringLiteral("themeChoice"));
    setSurface(choice, {ThemeToken::sheetFill, ThemeToken::sheetEdge, std::nullopt, 10, 0, 0.6, QMargins(3, 3, 3, 3)});
    auto* segmentRow = new QHBoxLayout(choice);
    segmentRow->setContentsMargins(3, 3, 3, 3);
    segmentRow->setSpacing(2);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);  // the selection cannot be emptied
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(choice);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(AppFonts::textFont(14, QFont::DemiBold));
        b->setObjectName(QStringLiteral("themeSegment%1").arg(i));
        // Never narrower than its text; one height, so the labels share a baseline.
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        b->setFixedHeight(34);
        // The id is the link between click and display: 0 is system, 1 light, 2 dark. The click
        // handler, the list of labels and the selected index in rebuild() all count in this order.
        segments_->addButton(b, i);
        segmentRow->addWidget(b);
    }
    row->addWidget(choice);
    row->addStretch(1);
    column->addLayout(row);
    // idClicked comes from clicks and not from setChecked(), so rebuild() can set the selection
    // without writing the mode back.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) {
        const ThemeMode mode = id == 1 ? ThemeMode::light : id == 2 ? ThemeMode::dark : ThemeMode::system;
        auto notifier = container_.read(themeModeProvider);
        // Clicking the segment already chosen ends here and sets nothing.
        if (notifier->mode() != mode) notifier->setThemeMode(mode);
    });
    languageHeader_ = new QLabel(this);
    languageHeader_->setFont(AppFonts::textFont(16, QFont::DemiBold));
    column->addWidget(languageHeader_);
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("languageBox"));
    language_->setMinimumWidth(240);
    column->addWidget(language_, 0, Qt::AlignLeft);
    connect(language_, &QComboBox::activated, this, [this](int index) {
        if (rebuilding_) return;
        // The System row carries an empty code, which is passed on as nullopt, meaning no language
        // is fixed; rebuild() turns nullopt back into row 0.
        const QString code = language_->itemData(index).toString();
        container_.read(localeProvider)->setLocale(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    });

    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // This label has no member and rebuild() does not touch it; its text is kept up to date by
    // keptText().
    auto* debug = keptText(new QLabel(this), /*% "Debug" */ QT_TRID_NOOP("settings_debug"));
    debug->setFont(AppFonts::textFont(16, QFont::DemiBold));
    for (QLabel* label : {title_, themeHeader_, languageHeader_, debug}) setInk(label, ThemeToken::sheetInk);
    column->addWidget(debug);
    struct Entry {
        const char* key;
        const char* title;
        const char* subtitle;
        ThemeToken colour;
        uint icon;
    };
    // The entries are gone after the loop, but their strings are literals, so the tiles may keep
    // the title and subtitle pointers. Each key must match a branch in openDeveloperEntry().
    for (const Entry& e : {Entry{"engine", /*% "Engine Test" */ QT_TRID_NOOP("settings_engine_test"),
                                 /*% "Test Pikafish engine on this device" */ QT_TRID_NOOP("settings_engine_test_about"),
                                 ThemeToken::toolOrange, 0xe30d},
                           Entry{"buttons", /*% "Button Background Test" */ QT_TRID_NOOP("settings_button_background_test"),
                                 /*% "Preview button backgrounds and ornate frames" */ QT_TRID_NOOP("settings_button_background_test_about"),
                                 ThemeToken::toolBrownInk, 0xe40a},
                           Entry{"online", /*% "Online Game V2" */ QT_TRID_NOOP("settings_online_game_v2"),
                                 /*% "Test new online game UI" */ QT_TRID_NOOP("settings_online_game_v2_about"),
                                 ThemeToken::toolBlue, 0xe894}}) {
        auto* b = new DeveloperEntryTile(container_, e.title, e.subtitle, e.colour, e.icon, this);
        b->setObjectName(QStringLiteral("developer_") + e.key);
        // Copied into a string that the lambda owns, since the entry itself does not last until
        // the click.
        const QString key = QString::fromUtf8(e.key);
        connect(b, &QAbstractButton::clicked, this, [this, key] { openDeveloperEntry(key); });
        column->addWidget(b);
    }
    column->addStretch(1);

    connect(container_.read(themeModeProvider).get(), &ThemeModeNotifier::changed, this, &SettingsScreen::rebuild);
    connect(container_.read(localeProvider).get(), &LocaleNotifier::changed, this, &SettingsScreen::rebuild);
    // One language change may reach rebuild() by more than one of these connections; that only
    // repeats work, as rebuild() sets everything from the current state.
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const&) { rebuild(); });
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this, [this] {
        rebuild();
        // The page's ground is painted by this widget itself, so it must be asked to repaint
        // besides the children that rebuild() restyles.
        update();
    });
    rebuild();
}

void SettingsScreen::rebuild() {
    // Keeps the language handler from acting while the list below is emptied and refilled.
    rebuilding_ = true;
    // The drop-down in the sheet look's field colours, drawn by the control style.
    const SheetLook look = sheetLook(container_.read(themeControllerProvider)->colors().isDark());
    QPalette field = language_->palette();
    // Both groups are set so that the box looks the same when its window loses focus. The disabled
    // group keeps its colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        field.setColor(group, QPalette::Base, look.field);
        field.setColor(group, QPalette::Mid, look.fieldBorder);
        field.setColor(group, QPalette::Highlight, look.accentInk);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            field.setColor(group, role, look.fieldInk);
    }
    language_->setPalette(field);
    language_->setProperty(ControlStyle::kCornerRadiusProperty, 10);
    title_->setText(/*% "Settings" */ qtTrId("placeholder_settings"));
    themeHeader_->setText(/*% "Theme" */ qtTrId("settings_theme"));
    languageHeader_->setText(/*% "Language" */ qtTrId("settings_language"));
    // The theme's System segment shares its text id with the System row of the languages, so a new
    // translation changes both.
    const QStringList modes = {/*% "System" */ qtTrId("settings_language_system"),
                               /*% "Light" */ qtTrId("settings_theme_light"),
                               /*% "Dark" */ qtTrId("settings_theme_dark")};
    const ThemeMode mode = container_.read(themeModeProvider)->mode();
    const int selected = mode == ThemeMode::light ? 1 : mode == ThemeMode::dark ? 2 : 0;
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* b = segments_->button(i);
        const bool chosen = i == selected;
        // An exclusive group ignores unchecking its checked button; checking another one releases
        // it. From light to dark, the false for segment 1 does nothing and the true for segment 2
        // moves the selection.
        b->setChecked(chosen);
        b->setText(modes[i]);
        // The chosen segment: the primary at a low opacity, marked with a check drawn as an icon, so its
        // label keeps the others' font and baseline.
        b->setIcon(chosen ? kitGlyphIcon(0xe5ca, themeTokenOf(this, ThemeToken::woodAccentInk), 16, devicePixelRatioF()) : QIcon());
        b->setIconSize(QSize(16, 16));
        setInk(b, ThemeToken::sheetInk);
        setSurface(b, {ThemeToken::woodAccent, ThemeToken::woodAccent, std::nullopt, 7, chosen ? 0.16 : 0, chosen ? 0.7 : 0,
                       QMargins(16, 4, 16, 4)});
        // The check and a translated label change the size hint, which is the segment's least
        // width, so the row must be laid out again.
        b->updateGeometry();
    }
    // The names are translated, so the rows are built anew. Their order is tied to the indexes 0,
    // 1 and 2 chosen below.
    language_->clear();
    language_->addItem(/*% "System" */ qtTrId("settings_language_system"), QString());
    language_->addItem(/*% "English" */ qtTrId("settings_language_english"), QStringLiteral("en"));
    language_->addItem(/*% "Vietnamese" */ qtTrId("settings_language_vietnamese"), QStringLiteral("vi"));
    // Only the first two letters count: "vi_VN" becomes "vi" and selects row 2. No locale, or
    // another language such as "fr", shows row 0.
    const QString code = container_.read(localeProvider)->locale().value_or(QString()).left(2).toLower();
    language_->setCurrentIndex(code == QLatin1String("en") ? 1 : code == QLatin1String("vi") ? 2 : 0);
    rebuilding_ = false;
}

// Takes the keys given to the tiles in the constructor; an unknown key goes nowhere.
void SettingsScreen::openDeveloperEntry(const QString& entry) {
    AppRouter* router = container_.read(routerProvider).get();
    if (entry == QLatin1String("engine")) router->go(QStringLiteral("/engine-test"));
    else if (entry == QLatin1String("buttons")) router->go(QStringLiteral("/button-background-test"));
    else if (entry == QLatin1String("online"))
        router->go(developerOnlineGameLocation(container_.read(currentUserProvider).user()));
}

// Fills the whole widget behind the panel, which is a child and so is drawn on top.
void SettingsScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPageGround(p, rect(), container_.read(themeControllerProvider)->colors().isDark());
}

}  // namespace pelvaro

#include "moc_settings_screen.cpp"
