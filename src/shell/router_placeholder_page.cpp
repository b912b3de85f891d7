/*
 * The constructor builds the widget tree once and leaves most texts empty; two refresh methods
 * fill it. retranslate() sets the texts and rebuilds both drop-downs, while restyle() sets fonts,
 * inks and margins. The constructor hooks them to the localization, theme, scale and theme mode
 * sources and then runs both itself, so first display and later changes share one path. User
 * choices go out to the router and the two notifiers. The card's ground is drawn by the page's
 * paintEvent from the geometry of card_, which has no fill of its own.
 */
#include "shell/router_placeholder_page.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_mode.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The quotes keep a present but empty text, shown as "", apart from an absent one, shown as none.
QString opt(const std::optional<QString>& v) { return v ? "\"" + *v + "\"" : QStringLiteral("none"); }
// Tests presence, not value: a stored 0 prints as "0".
QString opt(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("none"); }
QString flag(bool v) { return v ? QStringLiteral("on") : QStringLiteral("off"); }

}  // namespace

// Compares the route's pattern, not the visited location, so "/spectator/:roomId" matches whatever
// the room id is. A pattern without a branch yields an empty list, which retranslate() takes as
// the sign to hide the inputs label.
QStringList PlaceholderPage::describeInputs(const NavigationState& s) {
    QStringList lines;
    if (s.pattern == QLatin1String("/online-game-v2")) {
        const OnlineGameArgs a = onlineGameArgs(s);
        lines << "odId: \"" + a.odId + "\"" << "username: \"" + a.username + "\"" << "avatar: " + opt(a.avatar)
              << "elo: " + QString::number(a.elo) << "gameType: " + opt(a.gameType) << "timeMode: " + opt(a.timeMode)
              << "baseTimeMs: " + opt(a.baseTimeMs) << "bonusTimeMs: " + opt(a.bonusTimeMs)
              << "moveTimeLimitMs: " + opt(a.moveTimeLimitMs) << "autoMatch: " + flag(a.autoMatch)
              << "reconnectGameId: " + opt(a.reconnectGameId) << "roomId: " + opt(a.roomId);
    } else if (s.pattern == QLatin1String("/create-play/xiangqi")) {
        const CreatePlayArgs a = createPlayArgs(s);
        lines << "fen: " + opt(a.fen) << "ai_red: " + flag(a.aiRed) << "ai_black: " + flag(a.aiBlack)
              << "red_time: " + QString::number(a.redTime) << "black_time: " + QString::number(a.blackTime);
    } else if (s.pattern == QLatin1String("/analytic/xiangqi")) {
        const AnalyticArgs a = analyticArgs(s);
        // Only the number of moves is listed, which keeps the line short for a long game.
        lines << "fen: " + opt(a.fen) << "gameId: " + opt(a.gameId) << "openingName: " + opt(a.openingName)
              << "moves: " + QString::number(a.movesUci.size()) << "gameTypeId: " + opt(a.gameTypeId)
              << "flipped: " + flag(a.flipped);
    } else if (s.pattern == QLatin1String("/offline/xiangqi")) {
        lines << "fen: " + opt(s.queryValue("fen"));
    } else if (s.pattern == QLatin1String("/create-board/xiangqi")) {
        lines << "fen: " + opt(s.queryValue("fen")) << "mode: " + opt(s.queryValue("mode"));
    } else if (s.pattern == QLatin1String("/spectator/:roomId")) {
        lines << "roomId: \"" + spectatorRoomId(s) + "\"";
    } else if (s.pattern == QLatin1String("/book/xiangqi/:category")) {
        lines << "category: \"" + collectionsCategory(s) + "\"";
    } else if (s.pattern == QLatin1String("/book/xiangqi/collections/:collectionId")) {
        const CollectionGamesArgs a = collectionGamesArgs(s);
        lines << "collectionId: " + QString::number(a.collectionId) << "title: " + opt(a.title)
              << "category: " + opt(a.category) << "cover: " + opt(a.cover);
    } else if (s.pattern == QLatin1String("/xiangqi/puzzle-play")) {
        const PuzzleArgs a = puzzleArgs(s);
        lines << "title: \"" + a.title + "\"" << "fen: " + opt(a.fen) << "moves: " + QString::number(a.moves.size())
              << "puzzleId: " + opt(a.puzzleId);
    } else if (s.pattern == QLatin1String("/")) {
        // Unlike the other branches, absent values add no line here instead of "none", so a plain
        // "/" gives an empty list.
        if (const auto tab = s.queryValue("homeTab")) lines << "homeTab: " + *tab;
        if (const auto tab = s.queryValue("communityTab")) lines << "communityTab: " + *tab;
    }
    return lines;
}

// The state is copied, but router, themeMode and locale are kept as raw pointers: each may be
// null, and otherwise must stay alive as long as the page uses it. The theme controller is shared,
// so the page keeps it alive itself.
PlaceholderPage::PlaceholderPage(const NavigationState& state, AppRouter* router, ProviderContainer& container,
                                 ThemeModeNotifier* themeMode, LocaleNotifier* locale, QWidget* parent)
    : QWidget(parent), state_(state), router_(router), themeController_(container.read(themeControllerProvider)),
      themeMode_(themeMode), locale_(locale) {
    // With no matching route screen_ stays empty; with several, the last one wins. This has to run
    // before the object name and the title label, which both read screen_.
    for (const RouteDef& route : appRoutes())
        if (route.pattern == state.pattern) screen_ = route.screen;
    setObjectName(QStringLiteral("placeholder:") + screen_);

    auto* outer = new QVBoxLayout(this);
    auto* topBar = new QHBoxLayout();
    topBar->addStretch(1);
    languageLabel_ = new QLabel(this);
    topBar->addWidget(languageLabel_);
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("languageChoice"));
    theme_ = new QComboBox(this);
    theme_->setObjectName(QStringLiteral("themeChoice"));
    topBar->addWidget(language_);
    themeLabel_ = new QLabel(this);
    topBar->addSpacing(12);
    topBar->addWidget(themeLabel_);
    topBar->addWidget(theme_);
    outer->addLayout(topBar);
    outer->addStretch(1);

    card_ = new QWidget(this);
    auto* cardLayout = new QVBoxLayout(card_);
    badge_ = new QLabel(card_);
    badge_->setObjectName(QStringLiteral("placeholderBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(screen_, card_);
    title_->setObjectName(QStringLiteral("screenName"));
    title_->setAlignment(Qt::AlignCenter);
    message_ = new QLabel(card_);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    locationLabel_ = new QLabel(card_);
    locationLabel_->setAlignment(Qt::AlignCenter);
    // Lets the location be selected with the mouse and copied.
    locationLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    locationLabel_->setWordWrap(true);
    inputsLabel_ = new QLabel(card_);
    inputsLabel_->setAlignment(Qt::AlignCenter);
    inputsLabel_->setWordWrap(true);
    auto* buttons = new QHBoxLayout();
    back_ = new QPushButton(card_);
    // The application style sheet selects its button rules by these dynamic properties, "outlined"
    // and "filled".
    back_->setProperty("outlined", true);
    home_ = new QPushButton(card_);
    home_->setProperty("filled", true);
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(home_);
    buttons->addStretch(1);
    cardLayout->addWidget(badge_);
    cardLayout->addWidget(title_);
    cardLayout->addWidget(message_);
    cardLayout->addWidget(locationLabel_);
    cardLayout->addWidget(inputsLabel_);
    cardLayout->addLayout(buttons);

    auto* middle = new QHBoxLayout();
    middle->addStretch(1);
    // Stretches of 1, 2 and 1 aim to give the card about half of the width.
    middle->addWidget(card_, 2);
    middle->addStretch(1);
    outer->addLayout(middle);
    // With 1 part of the spare height above the card and 2 below, it sits higher than the middle.
    outer->addStretch(2);

    // canPop() is asked again at the click, because the button's visibility dates from the last
    // retranslate().
    connect(back_, &QPushButton::clicked, this, [this] {
        if (router_ && router_->canPop()) router_->pop();
    });
    connect(home_, &QPushButton::clicked, this, [this] {
        if (router_) router_->go(QStringLiteral("/"));
    });
    // activated fires for a user's choice, not for setCurrentIndex(). The system entry carries an
    // empty code, which is passed on as nullopt, meaning no chosen locale.
    connect(language_, &QComboBox::activated, this, [this](int index) {
        if (updating_ || !locale_) return;
        const QString code = language_->itemData(index).toString();
        locale_->setLocale(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    });
    connect(theme_, &QComboBox::activated, this, [this](int index) {
        if (updating_ || !themeMode_) return;
        themeMode_->setThemeMode(ThemeMode(theme_->itemData(index).toInt()));
    });
    container.listen(appLocalizationsProvider, this, [this](const AppLocalizations*) { retranslate(); });
    connect(themeController_.get(), &ThemeController::changed, this, &PlaceholderPage::restyle);
    container.listen(screenScaleProvider, this, [this](const ScreenScale&) { restyle(); });
    // A mode change goes to retranslate() because that is where the theme drop-down's selection is
    // set; colours follow through ThemeController::changed.
    if (themeMode_) connect(themeMode_, &ThemeModeNotifier::changed, this, &PlaceholderPage::retranslate);
    retranslate();
    restyle();
}

// Can run any number of times. The drop-downs are emptied and refilled because their entries are
// translated too, then their selection is taken from the notifiers again.
void PlaceholderPage::retranslate() {
    // While this is set, both drop-down handlers return early, so refilling the lists can't write
    // a choice back to the notifiers.
    updating_ = true;
    badge_->setText(appText("placeholder_badge"));
    languageLabel_->setText(appText("settings_language"));
    themeLabel_->setText(appText("settings_theme"));
    message_->setText(appText("placeholder_message"));
    locationLabel_->setText(appText("placeholder_location") + ": " + state_.location);
    const QStringList inputs = describeInputs(state_);
    inputsLabel_->setVisible(!inputs.isEmpty());
    inputsLabel_->setText(appText("placeholder_parameters") + ":\n" + inputs.join(QLatin1Char('\n')));
    back_->setText(appText("placeholder_back"));
    // Hidden when there is no router or nothing to go back to at this moment.
    back_->setVisible(router_ && router_->canPop());
    home_->setText(appText("placeholder_home"));
    language_->clear();
    language_->addItem(appText("settings_language_system"), QString());
    language_->addItem(appText("settings_language_english"), QStringLiteral("en"));
    language_->addItem(appText("settings_language_vietnamese"), QStringLiteral("vi"));
    const QString chosen = locale_ && locale_->locale() ? languageOfLocaleName(*locale_->locale()) : QString();
    // findData() returns -1 for a language that isn't listed, and qMax turns that into 0, the
    // system entry. For example, "vi" gives 2, while "fr" gives -1 and so 0.
    language_->setCurrentIndex(qMax(0, language_->findData(chosen)));
    theme_->clear();
    theme_->addItem(appText("settings_theme_system"), int(ThemeMode::system));
    theme_->addItem(appText("settings_theme_light"), int(ThemeMode::light));
    theme_->addItem(appText("settings_theme_dark"), int(ThemeMode::dark));
    theme_->setCurrentIndex(themeMode_ ? theme_->findData(int(themeMode_->mode())) : 0);
    updating_ = false;
}

// Sizes are computed from the current scale on each call, which is why a scale change has to come
// through here as well as a theme change.
void PlaceholderPage::restyle() {
    const AppColors c = themeController_->colors();
    title_->setFont(AppFonts::textFont(ssp(56), QFont::Black));
    badge_->setFont(AppFonts::textFont(ssp(22), QFont::Bold));
    // The dark warning tone is too dim for text; the badge keeps the bright amber in both.
    setInk(badge_, ThemeToken::comingSoonBadgeInk);
    // Fill and border share one role, but the border has opacity 0; the fill is a faint tint,
    // slightly weaker in dark mode.
    setSurface(badge_, {ThemeToken::comingSoonBadge, ThemeToken::comingSoonBadge, std::nullopt, 6, c.isDark() ? 0.14 : 0.16,
                        0, QMargins(10, 4, 10, 4)});
    message_->setFont(AppFonts::textFont(ssp(26)));
    locationLabel_->setFont(AppFonts::textFont(ssp(24)));
    inputsLabel_->setFont(AppFonts::textFont(ssp(22)));
    setInk(title_, ThemeToken::textStrong);
    setInk(message_, ThemeToken::textPrimary);
    setInk(locationLabel_, ThemeToken::textSecondary);
    setInk(inputsLabel_, ThemeToken::textSecondary);
    card_->setContentsMargins(int(sr(32)), int(sr(24)), int(sr(32)), int(sr(24)));
    // The ground and the card are painted by this widget, so it needs its own repaint besides the
    // changes to its children.
    update();
}

// paintEvent() reads the theme controller, not the palette; a palette change serves only as a
// signal to repaint.
void PlaceholderPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    const AppColors c = themeController_->colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.background());
    // Laid over the solid background, which shows through wherever the gradient is not opaque.
    p.fillRect(rect(), pageBackgroundGradient(c, rect()));
    QPainterPath card;
    // geometry() is in the page's coordinates only because card_ is its direct child. The half
    // pixel inset centres the 1 px pen inside the edge: a card from x 100 to 500 gets an outline
    // at 100.5 and 499.5, covering 100 to 101 and 499 to 500.
    const QRectF r = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    card.addRoundedRect(r, sr(24), sr(24));
    p.fillPath(card, c.cardBackground());
    p.setPen(QPen(c.border(), 1));
    p.drawPath(card);
}

}  // namespace pelvaro

#include "moc_router_placeholder_page.cpp"
