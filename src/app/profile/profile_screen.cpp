/*
 * Lays out the signed-in player's profile page: a title bar, a user card, and a tab bar that
 * slides between overview, history and settings. The screen builds its widgets once and then
 * listens to container providers, whose changes run the handlers that fill the card, redo the
 * texts or open a requested tab. Section changes go through the tab bar, whose signal moves the
 * pages and refits the card. The overview and the history hold a game-kind bar each, kept in step
 * through one shared kind. The helpers above the screen paint the card, the panels and the tabs
 * from the theme tokens.
 */
#include "app/profile/profile_screen.h"

#include "services/failure_text.h"

#include "app/profile/profile_section_pages.h"
#include "app/profile/profile_tutorial.h"

#include "account/avatar/avatar_picker.h"
#include "account/profile_requests.h"
#include "analysis/statistics/analytics_overview.h"
#include "app/profile/history/user_game_history_page.h"
#include "app/profile/profile_settings_tab.h"
#include "app/settings/quick_settings_sheet.h"
#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/analysis/screen_title_bar.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shared/coach_marks/coach_clock.h"
#include "shell/shell_state.h"
#include "shell/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

// Widest the content column gets, in pixels. A box layout centres a lone widget that has reached
// its maximum: in a window 1000 wide the 12 px margins leave 976, so the column takes 720 with 128
// free on either side.
constexpr int kMaxWidth = 720;

// Sets the alpha outright and does not scale the one the colour had. The scale is 0 to 1, which is
// why alphas known in bytes are passed as 60 / 255.0. The colour comes in by value, so the
// caller's stays as it was.
QColor withAlpha(QColor c, qreal a) {
    c.setAlphaF(a);
    return c;
}
// The parchment's own colours, the same in every theme.
QColor parchment(ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); }

// Rounded ground of the user card with a soft shadow below it. The shadow uses the parchment token
// in both themes; the body and the rim change with the sheet look, which is read anew at each
// paint.
class ProfileCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The inset leaves room for the shadow: the body ends 5 px above the widget's foot, and
        // the shadow, drawn 3 px lower, still ends 2 px inside it. A larger shift needs a larger
        // bottom inset or the shadow is cut off.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -5);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(parchment(ThemeToken::shadow), 60 / 255.0));
        p.drawRoundedRect(r.translated(0, 3), 28, 28);
        const SheetLook look = sheetLook(this);
        if (look.dark) {
            const QLinearGradient wood = sheetBodyGradient(look, r);
            p.setBrush(wood);
            p.setPen(QPen(withAlpha(look.edge, 0.6), 1.5));
        } else {
            p.setBrush(parchmentGradient(r));
            p.setPen(QPen(withAlpha(parchment(ThemeToken::parchmentGold), 0.76), 1.5));
        }
        p.drawRoundedRect(r, 28, 28);
    }
};

// The light card at 92 %, gold rim, in the light theme; the sheets' dark wood
// in the dark one: the ground of the History list and of the settings.
class ParchmentPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Half of the 1.2 px rim falls outside the rectangle it is drawn on, so the 1 px inset
        // keeps the line from being clipped at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const SheetLook look = sheetLook(this);
        if (look.dark) {
            p.setPen(QPen(withAlpha(look.edge, 0.6), 1.2));
            p.setBrush(sheetBodyGradient(look, r));
        } else {
            const ProfilePalette palette = ProfilePalette::standard();
            p.setPen(QPen(withAlpha(palette.gold, 0.76), 1.2));
            p.setBrush(palette.lightCardTranslucent);
        }
        p.drawRoundedRect(r, 20, 20);
    }
};

}  // namespace

// The values are positional, so their order has to match that of the palette's fields. The last
// one is the card top colour again at 92 % alpha, the fill ParchmentPanel uses in the light theme.
ProfilePalette ProfilePalette::standard() {
    return {parchment(ThemeToken::parchmentMutedInk), parchment(ThemeToken::parchmentGold),
            parchment(ThemeToken::headerCardEdge), parchment(ThemeToken::parchmentCardTop),
            withAlpha(parchment(ThemeToken::parchmentCardTop), 0.92)};
}

// ---------------------------------------------------------------- tab bar

namespace {

// Blends channel by channel, alpha included: from an idle ink at alpha 0.72 to an opaque one, t =
// 0.5 gives alpha 0.86. Expects t between 0 and 1, the range ProfileTabBar::selection clamps to.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A tab's label, drawn as selected as far as the indicator covers it.
class ProfileTabButton : public QPushButton {
public:
    // The index is the button's place in the bar's list; paintEvent passes it to selection(), so
    // it has to equal the position the button is appended at.
    ProfileTabButton(ProfileTabBar* bar, int index) : QPushButton(bar), bar_(bar), index_(index) {
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setMinimumHeight(38);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // A share from 0 to 1 and not a yes or no: during a slide the old and the new tab fade in
        // opposite directions, and the weight turns bold once the indicator covers more than half.
        const qreal on = bar_->selection(index_);
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(on > 0.5 ? QFont::Bold : QFont::DemiBold);
        p.setFont(f);
        const SheetLook look = sheetLook(this);
        const QColor idle = look.dark ? look.mutedInk : withAlpha(parchment(ThemeToken::parchmentMutedInk), 0.72);
        p.setPen(mix(idle, parchment(ThemeToken::headerCardTop), on));
        // The text is elided to the width less 12, which is the 6 px inset on both sides; change
        // the two together.
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }

private:
    ProfileTabBar* bar_;
    int index_;
};

}  // namespace

ProfileTabBar::ProfileTabBar(std::shared_ptr<CoachClock> clock, QList<const char*> labelIds, QWidget* parent)
    : QWidget(parent), labels_(std::move(labelIds)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    for (int i = 0; i < labels_.size(); ++i) {
        auto* b = new ProfileTabButton(this, i);
        // A click only asks for the index; setCurrentIndex decides whether anything changes, so a
        // click on the selected tab emits nothing.
        connect(b, &QPushButton::clicked, this, [this, i] { setCurrentIndex(i); });
        buttons_.append(b);
        row->addWidget(b, 1);
    }
    // The slide lasts as long as ProfileSectionPages takes for its switch. Each step repaints the
    // bar for the indicator and the buttons for their label colours, since both are worked out
    // from the slide's value at paint time.
    slide_ = std::make_unique<EasedProgress>(std::move(clock), this, ProfileSectionPages::kSwitchMs, [this](qreal) {
        update();
        for (auto* b : buttons_) b->update();
    });
    retranslate();
}

// Stops the slide while the members are still alive, because its callback goes through buttons_.
ProfileTabBar::~ProfileTabBar() { slide_->stop(); }

void ProfileTabBar::setCurrentIndex(int index) {
    // An index out of range or equal to the present one is dropped without a signal. That silence
    // is what ends the round trip between the two game-kind bars in
    // ProfileScreen::setSelectedGameKind.
    if (index < 0 || index >= buttons_.size() || index == index_) return;
    // The indicator leaves from where it is drawn, also in the middle of a slide.
    slideFrom_ = indicatorRect();
    // Has to come after slideFrom_ is taken, because indicatorRect() aims at the tab of index_.
    // The signal goes out last, so a receiver that asks for currentIndex() gets the new one.
    index_ = index;
    slide_->start(0);
    emit currentChanged(index);
}

void ProfileTabBar::retranslate() {
    // A null label id stands for the variant whose name comes from hiddenVariantName() instead of
    // a translation id. The ids are kept and not the texts, so a change of language only has to
    // run this again.
    for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setText(labels_[i] ? qtTrId(labels_[i]) : hiddenVariantName());
}

// An index without a button gives an empty rectangle, because QList::value returns a null pointer
// there.
QRectF ProfileTabBar::tabRect(int index) const {
    const QPushButton* b = buttons_.value(index);
    return b ? QRectF(b->geometry()) : QRectF();
}

// Where the indicator is drawn now: on the current tab at rest, or part of the way from slideFrom_
// during a slide. The four edges move on their own, so the width also adapts between tabs of
// unequal size. With a left edge going from 5 to 105, t = 0.25 puts it at 30. An empty start, as
// before the first layout, skips the slide and gives the target.
QRectF ProfileTabBar::indicatorRect() const {
    const QRectF target = tabRect(index_);
    if (!slide_->running() || slideFrom_.isEmpty()) return target;
    const qreal t = slide_->value();
    auto lerp = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QRectF(QPointF(lerp(slideFrom_.left(), target.left()), lerp(slideFrom_.top(), target.top())),
                  QPointF(lerp(slideFrom_.right(), target.right()), lerp(slideFrom_.bottom(), target.bottom())));
}

// How far the indicator covers a tab, measured between the two centres in units of the tab's
// width: 25 px apart on a tab 100 px wide gives 0.75, and a full width or more gives 0. A tab
// without width would divide by zero, so there the plain index decides.
qreal ProfileTabBar::selection(int index) const {
    const QRectF tab = tabRect(index), on = indicatorRect();
    if (tab.width() <= 0) return index == index_ ? 1 : 0;
    return std::clamp<qreal>(1 - std::abs(tab.center().x() - on.center().x()) / tab.width(), 0, 1);
}

void ProfileTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The bottom inset of 2 px is the room for the shadow, which is drawn 2 px lower than the
    // groove.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(parchment(ThemeToken::shadow), 40 / 255.0));
    p.drawRoundedRect(r.translated(0, 2), r.height() / 2, r.height() / 2);
    // The parchment groove in the light theme, the sheets' wood in the dark one.
    const SheetLook look = sheetLook(this);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look.dark ? look.fill : parchment(ThemeToken::parchmentBandTop));
    g.setColorAt(1, look.dark ? look.fillEnd : parchment(ThemeToken::parchmentCardFoot));
    p.setBrush(g);
    p.setPen(QPen(look.dark ? withAlpha(look.edge, 0.6) : parchment(ThemeToken::headerCardEdge), 1.2));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Half a pixel off each side keeps the 1 px gold line within the tab's own rectangle. Before
    // the bar is laid out the result is empty, and only the groove is drawn.
    const QRectF on = indicatorRect().adjusted(0.5, 0.5, -0.5, -0.5);
    if (on.isEmpty()) return;
    QLinearGradient fill(on.topLeft(), on.topRight());
    fill.setColorAt(0, parchment(ThemeToken::woodCrimson));
    fill.setColorAt(1, parchment(ThemeToken::crimsonDeep));
    p.setBrush(fill);
    p.setPen(QPen(parchment(ThemeToken::gold), 1));
    p.drawRoundedRect(on, on.height() / 2, on.height() / 2);
}

// ---------------------------------------------------------------- screen

ProfileScreen::ProfileScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    // Builds the widgets first and connects the listeners after them, because the handlers reach
    // across sections: retranslate() needs both game-kind bars and the statistics button, and
    // fitToHeight() needs the card, its gap and the tab bar.
    setObjectName(QStringLiteral("profileScreen"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    column_ = new QWidget(this);
    column_->setMaximumWidth(kMaxWidth);
    outer->addWidget(column_, 1);
    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The title card: the title and the quick settings.
    title_ = new ScreenTitleBar(QString(), [this] { showQuickSettingsSheet(container_, this); }, column_);
    title_->setObjectName(QStringLiteral("profileTitle"));
    title_->actionButton()->setObjectName(QStringLiteral("profileQuickSettings"));
    col->addWidget(title_);
    col->addSpacing(10);

    // A turning ring in the parchment's gold while the player loads.
    loading_ = new QWidget(column_);
    loading_->setObjectName(QStringLiteral("profileLoading"));
    auto* ringBox = new QVBoxLayout(loading_);
    ringBox->addWidget(new ProgressRing(40, parchment(ThemeToken::parchmentGold), loading_), 0, Qt::AlignCenter);
    // The ring, the error and the body share one column and take turns there; follow() shows and
    // hides them.
    col->addWidget(loading_, 1);
    error_ = new QLabel(column_);
    error_->setObjectName(QStringLiteral("profileError"));
    error_->setAlignment(Qt::AlignCenter);
    col->addWidget(error_, 1);

    body_ = new QWidget(column_);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    col->addWidget(body_, 1);

    // The user card.
    card_ = new ProfileCard(body_);
    card_->setObjectName(QStringLiteral("profileUserCard"));
    auto* cardRow = new QHBoxLayout(card_);
    cardRow->setContentsMargins(22, 18, 22, 20);
    cardRow->setSpacing(18);
    avatar_ = new PlayerAvatar(&container_, [this] { openAvatarPicker(); }, card_);
    avatar_->setDiameter(88);
    avatar_->setObjectName(QStringLiteral("profileAvatar"));
    avatar_->setCursor(Qt::PointingHandCursor);
    cardRow->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* info = new QVBoxLayout;
    info->setSpacing(4);
    name_ = new QLabel(card_);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setFont(kitTextFont(22, QFont::Bold));
    // A name is the player's own text. With QLabel's default format, a name that looks like markup
    // would be rendered as rich text; plain text shows it as typed.
    name_->setTextFormat(Qt::PlainText);
    email_ = new QLabel(card_);
    email_->setObjectName(QStringLiteral("profileEmail"));
    email_->setTextFormat(Qt::PlainText);
    auto* idRow = new QHBoxLayout;
    id_ = new QLabel(card_);
    id_->setObjectName(QStringLiteral("profileId"));
    id_->setTextFormat(Qt::PlainText);
    copy_ = new QToolButton(card_);
    copy_->setObjectName(QStringLiteral("profileCopyId"));
    copy_->setFont(kitIconFont(18));
    copy_->setText(kitIconGlyph(0xe14d));
    copy_->setAutoRaise(true);
    connect(copy_, &QToolButton::clicked, this, &ProfileScreen::copyId);
    idRow->addWidget(id_, 1);
    idRow->addWidget(copy_);
    info->addStretch(1);
    info->addWidget(name_);
    info->addWidget(email_);
    info->addLayout(idRow);
    info->addStretch(1);
    cardRow->addLayout(info, 1);
    body->addWidget(card_);
    cardGap_ = new QWidget(body_);
    cardGap_->setFixedHeight(32);
    body->addWidget(cardGap_);

    // The bar and the pages get the same clock, so the indicator and the sliding sections are
    // timed from one source.
    const std::shared_ptr<CoachClock> clock = container_.read(coachClockProvider);
    // The order of these labels fixes the section numbers used elsewhere: 1 is the history in
    // fitToHeight(), 2 is the settings in applyRequests(), and the pages below are handed over in
    // the same order. QT_TRID_NOOP only marks the ids for translation; the bar looks the texts up
    // itself.
    sections_ = new ProfileTabBar(clock,
                                  {/*% "Overview" */ QT_TRID_NOOP("app_profile_tab_overview"),
                                   /*% "History" */ QT_TRID_NOOP("app_profile_tab_history"),
                                   /*% "Settings" */ QT_TRID_NOOP("app_profile_tab_settings")},
                                  body_);
    sections_->setObjectName(QStringLiteral("profileSectionTabs"));
    sections_->button(0)->setObjectName(QStringLiteral("profileOverviewTab"));
    sections_->button(1)->setObjectName(QStringLiteral("profileHistoryTab"));
    sections_->button(2)->setObjectName(QStringLiteral("profileSettingsTabButton"));
    body->addWidget(sections_);
    body->addSpacing(12);
    QWidget* overview = buildOverview();
    QWidget* history = buildHistory();
    // The settings lie on a panel down to the page's foot, as the History list
    // and the overview do: the sections slide between frames of one height, and
    // a tall window shows the panel's ground under the cards, not Home's backdrop.
    auto* settingsPanel = new ParchmentPanel;
    settingsPanel->setObjectName(QStringLiteral("profileSettingsPanel"));
    auto* settingsBox = new QVBoxLayout(settingsPanel);
    settingsBox->setContentsMargins(8, 2, 8, 2);
    settings_ = new ProfileSettingsTab(container_, settingsPanel);
    settingsBox->addWidget(settings_);
    pages_ = new ProfileSectionPages(clock, {overview, history, settingsPanel}, body_);
    body->addWidget(pages_, 1);
    // The overview's bar in the screen's margin: its cards end where the tabs do.
    keepScrollBarBeside(overviewScroll_, this);
    connect(sections_, &ProfileTabBar::currentChanged, pages_, &ProfileSectionPages::setCurrentIndex);
    // The card's visibility depends on the section as well as on the height, so a change of tab
    // has to refit it just as a resize does.
    connect(sections_, &ProfileTabBar::currentChanged, this, &ProfileScreen::fitToHeight);

    container_.listen(currentUserProvider, this, [this](const CurrentUserState& s) { follow(s); });
    container_.listen(profileRequestedTabProvider, this, [this](const std::optional<int>&) { applyRequests(); });
    container_.listen(focusDisplayNameRequest, this, [this](bool) { applyRequests(); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { retranslate(); });
    container_.listen(visualStyleProvider, this, [this](AppVisualStyle) { update(); });
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this, &ProfileScreen::applyInk);
    // First pass through the same handlers the listeners use, so that the page starts with its
    // inks, texts, user and any tab requested before it was built.
    applyInk();
    retranslate();
    follow(container_.read(currentUserProvider));
    applyRequests();
    new ProfileTutorial(container_, this);
}

QWidget* ProfileScreen::buildOverview() {
    overviewScroll_ = new QScrollArea;
    overviewScroll_->setObjectName(QStringLiteral("profileOverviewScroll"));
    overviewScroll_->setWidgetResizable(true);
    overviewScroll_->setFrameShape(QFrame::NoFrame);
    overviewScroll_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(overviewScroll_);  // the app's gold handle, not the platform's bar
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(12);
    overviewKinds_ = new ProfileTabBar(container_.read(coachClockProvider), {/*% "Xiangqi" */ QT_TRID_NOOP("common_xiangqi"), nullptr},
                                       inner);
    overviewKinds_->setObjectName(QStringLiteral("profileOverviewKinds"));
    // Both game-kind bars report to the same slot, which then moves the other one.
    connect(overviewKinds_, &ProfileTabBar::currentChanged, this, &ProfileScreen::setSelectedGameKind);
    col->addWidget(overviewKinds_);
    overview_ = new AnalyticsOverview(container_, gameKind_, inner);
    col->addWidget(overview_);
    // The full statistics page, with its filters, of the signed-in player.
    statisticsButton_ = new QPushButton(inner);
    statisticsButton_->setObjectName(QStringLiteral("profileStatisticsButton"));
    statisticsButton_->setProperty("filled", true);
    statisticsButton_->setCursor(Qt::PointingHandCursor);
    connect(statisticsButton_, &QPushButton::clicked, this,
            [this] { container_.read(routerProvider)->push(QStringLiteral("/analytics")); });
    col->addWidget(statisticsButton_, 0, Qt::AlignHCenter);
    col->addStretch(1);
    overviewScroll_->setWidget(inner);
    return overviewScroll_;
}

// Puts the game-kind bar above a panel that holds the list. historyColumn_ has to be set before
// rebuildHistory() runs, since that is where the list is inserted.
QWidget* ProfileScreen::buildHistory() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    historyKinds_ = new ProfileTabBar(container_.read(coachClockProvider), {/*% "Xiangqi" */ QT_TRID_NOOP("common_xiangqi"), nullptr},
                                      page);
    historyKinds_->setObjectName(QStringLiteral("profileHistoryKinds"));
    connect(historyKinds_, &ProfileTabBar::currentChanged, this, &ProfileScreen::setSelectedGameKind);
    column->addWidget(historyKinds_);
    // The list's texts are the parchment's dark ones: it lies on a parchment
    // panel, not on the home's dark picture.
    auto* panel = new ParchmentPanel(page);
    panel->setObjectName(QStringLiteral("profileHistoryPanel"));
    historyColumn_ = new QVBoxLayout(panel);
    historyColumn_->setContentsMargins(12, 12, 12, 12);
    column->addWidget(panel, 1);
    rebuildHistory();
    return page;
}

// Replaces the list with a new one for the present game kind, because its game type is handed over
// at construction. Kind 0 asks for type 2 and the other kind for type 3.
void ProfileScreen::rebuildHistory() {
    if (history_) {
        historyColumn_->removeWidget(history_);
        // deleteLater() keeps the old list alive until control is back in the event loop, which
        // matters as this can run inside a signal from a tab bar. Until then it is still a child
        // of the panel, so it is hidden to keep it from showing along with the new one.
        history_->hide();
        history_->deleteLater();
    }
    const int type = gameKind_ == 0 ? 2 : 3;
    // The options are positional: no header, no theme colours in general, the fixed game type, and
    // the theme's colours in the dark theme only.
    history_ = new UserGameHistoryPage(container_, {false, false, type, true});
    history_->setObjectName(QStringLiteral("history_%1").arg(type));
    historyColumn_->addWidget(history_, 1);
}

// Keeps the two bars, the statistics and the list on one kind. Picking tab 1 in the overview calls
// this with 1; moving the history's bar emits in turn and enters it again. That inner call finds
// both bars in place, sets gameKind_ and does the rebuild, and the outer one then stops at the
// comparison. The list is thus rebuilt once for a change.
void ProfileScreen::setSelectedGameKind(int kind) {
    // Anything other than 0 counts as 1, so the bars are not given an index they would ignore.
    kind = kind == 0 ? 0 : 1;
    overviewKinds_->setCurrentIndex(kind);
    historyKinds_->setCurrentIndex(kind);
    if (kind == gameKind_) return;
    gameKind_ = kind;
    overview_->setGameKindIndex(kind);
    rebuildHistory();
    retranslate();
}

int ProfileScreen::sectionIndex() const { return sections_->currentIndex(); }
// Goes through the tab bar so that its signal moves the pages and refits the card; setting the
// pages directly would leave the tabs behind.
void ProfileScreen::setSectionIndex(int index) { sections_->setCurrentIndex(index); }
QPushButton* ProfileScreen::overviewTabButton() const { return sections_->button(0); }
QPushButton* ProfileScreen::historyTabButton() const { return sections_->button(1); }
// isHidden() tells whether the widget itself was hidden, and does not depend on its ancestors as
// isVisible() does, so the answer holds before the screen is on display.
bool ProfileScreen::loadingShown() const { return !loading_->isHidden(); }
bool ProfileScreen::profileShown() const { return !body_->isHidden() && error_->isHidden(); }

// The parchment's brown inks in the light theme, the sheets' light inks on the dark wood.
void ProfileScreen::applyInk() {
    // The brightness comes from the theme controller itself. This runs once at construction and
    // again on each change it signals.
    const SheetLook look = sheetLook(container_.read(themeControllerProvider)->colors().isDark());
    const bool dark = look.dark;
    setInk(error_, ThemeToken::parchmentMutedInk);
    setSurface(error_, {ThemeToken::parchmentCardTop, ThemeToken::parchmentCardTop, std::nullopt, 14, dark ? -1 : 0.92,
                        0, QMargins(14, 14, 14, 14)});
    setInk(name_, ThemeToken::parchmentInk);
    setInk(email_, ThemeToken::parchmentMutedInk);
    setInk(id_, ThemeToken::parchmentMutedInk, dark ? 0.8 : 0.7);
    setInk(copy_, ThemeToken::parchmentAccentInk);
    // The size is set on the label's present font, so its family and weight stay as they are.
    for (auto [label, px] : {std::pair<QWidget*, int>{error_, 16}, {email_, 15}, {id_, 14}}) {
        QFont f = label->font();
        f.setPixelSize(px);
        label->setFont(f);
    }
    update();
}

void ProfileScreen::retranslate() {
    title_->setTitle(/*% "Player Information" */ qtTrId("common_player_information"));
    sections_->retranslate();
    overviewKinds_->retranslate();
    historyKinds_->retranslate();
    statisticsButton_->setText(/*% "Detailed statistics" */ qtTrId("app_detailed_statistics"));
    id_->setText(/*% "Copy ID" */ qtTrId("app_copy_id"));
    // Rebuilt from the stored error and not from the label's text, so the message follows a change
    // of language. With no error stored it is made from an empty string, while follow() keeps the
    // label hidden.
    error_->setText(/*% "An error occurred: " */ qtTrId("app_error_occurred") +
                    failureMessageFor(loadError_.value_or(QString())));
}

// Brings the page in line with the state of the current user. The three parts are switched
// independently, so a state that has an error and still a value shows both; profileShown()
// therefore checks the error too.
void ProfileScreen::follow(const CurrentUserState& state) {
    loading_->setVisible(state.isLoading());
    error_->setVisible(state.value.hasError());
    body_->setVisible(state.hasValue());
    // Cleared before the new state is looked at, or a later retranslate() would bring back the
    // message of an error that has passed.
    loadError_.reset();
    if (state.value.hasError()) {
        qDebug().noquote() << QStringLiteral("🔍 [ProfileScreen] Original load error: ") + state.value.error();
        // The raw error is kept and logged, while the label shows what failureMessageFor() makes
        // of it. The return leaves the card with the user it last showed.
        loadError_ = state.value.error();
        error_->setText(/*% "An error occurred: " */ qtTrId("app_error_occurred") +
                        failureMessageFor(*loadError_));
        return;
    }
    const auto user = state.user();
    // Only notes whether there is a user to show; fitToHeight() combines that with the height and
    // the section. With a value but no user, the card goes and the sections stay.
    cardWanted_ = user.has_value();
    fitToHeight();
    if (!user) return;
    name_->setText(user->displayLabel());
    // Guests get no email line, even if an address is set, and an empty address counts as none.
    const bool showEmail = !user->isGuest && user->email && !user->email->isEmpty();
    email_->setVisible(showEmail);
    email_->setText(showEmail ? *user->email : QString());
    // The id itself is the copy button's to give: a name's place shows no internal value.
    id_->setText(/*% "Copy ID" */ qtTrId("app_copy_id"));
}

void ProfileScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToHeight();
}

void ProfileScreen::paintEvent(QPaintEvent*) {
    // Home's wood picture is a dark ground: in the light theme the profile lies on the light page
    // ground, as its history and settings and the other tabs' pages do.
    if (sheetLook(this).dark) return;
    QPainter p(this);
    paintPageGround(p, rect(), false);
}

// Gives the history list more room on low screens. At a height of 899 the gap is 12 px and the
// card is hidden while the history is open; at 900 the gap is 32 px and the card stays in all
// sections. Without a user the card is hidden at either height.
void ProfileScreen::fitToHeight() {
    const bool compact = height() < 900;
    card_->setVisible(cardWanted_ && !(compact && sections_->currentIndex() == 1));
    cardGap_->setFixedHeight(compact ? 12 : 32);
}

// Opens the section that another part of the app has asked for through the providers. Several
// notices before the timer fires lead to one run, as requestScheduled_ turns the later ones away.
void ProfileScreen::applyRequests() {
    if (requestScheduled_) return;
    const bool settings = container_.read(focusDisplayNameRequest);
    const auto requested = container_.read(profileRequestedTabProvider);
    if (!settings && !requested) return;
    requestScheduled_ = true;
    // The timer belongs to the container and not to the screen, so a requested tab is used up even
    // if the screen is gone by then; the guarded pointer covers that case.
    QPointer<ProfileScreen> self(this);
    ProviderContainer* c = &container_;
    // After the frame, as a build would.
    // The flag is read now: the settings section clears it after its own frame.
    QTimer::singleShot(0, c, [self, c, settings] {
        // Reset before the section changes and the provider is cleared, because that clearing can
        // lead back into applyRequests(), and a request made then must be able to schedule its own
        // run.
        if (self) self->requestScheduled_ = false;
        if (self && settings && self->sectionIndex() != 2) self->setSectionIndex(2);
        // Read when the timer fires, so the latest request counts. It comes after the settings and
        // wins if both were asked for. A number without a tab moves nothing, but the request is
        // still cleared and does not return.
        const auto tab = c->read(profileRequestedTabProvider);
        if (tab) {
            if (self && self->sectionIndex() != *tab) self->setSectionIndex(*tab);
            c->set(profileRequestedTabProvider, std::optional<int>());
        }
    });
}

// Takes the user at the moment of the click, so the copied id is that of whoever is signed in now;
// without a user it leaves the clipboard alone and shows no notice.
void ProfileScreen::copyId() {
    const auto user = container_.read(currentUserProvider).user();
    if (!user) return;
    QApplication::clipboard()->setText(user->id);
    AppNotice n = AppNotice::create(NoticeLevel::info,
                                    /*% "ID Copied" */ qtTrId("app_id_copied"),
                                    QStringLiteral("notice_info"));
    // One second, given in milliseconds; it has to be set before the notice is handed to the list.
    n.lifeMs = 1000;
    NoticeList::add(&container_, n);
}

void ProfileScreen::openAvatarPicker() { showAvatarPicker(container_, this); }

}  // namespace pelvaro

#include "moc_profile_screen.cpp"
