/*
 * Builds the home shell as a pager of four tab pages with a navigation bar floating over its foot.
 * Both follow homeTabIndexProvider: its listeners light the matching bar item and scroll the
 * pager, and a page reached in the pager is written back to it. Tabs count from 1 and pages from
 * 0, so tab t is page t - 1 throughout. The first show event queues the start steps: the page
 * controller is published, the piece textures are preloaded, and the preload's callback runs the
 * offline restore, the tutorial and the brand prompt.
 */
#include "app/home/home_screen.h"

#include "app/home/home_tutorial.h"

#include "library/learn/learn_hub_screen.h"
#include "app/settings/quick_settings_sheet.h"

#include "account/avatar/avatar_picker.h"
#include "account/offline_restore.h"
#include "app/profile/brand_prompt_dialog.h"
#include "app/profile/profile_screen.h"
#include "shared/widgets/header_cards.h"
#include "app/home/home_main_tab.h"
#include "app/home/home_page_view.h"
#include "shell/home_state.h"
#include "app/startup/initializer.h"
#include "board/board_style_settings.h"
#include "board/piece_texture_manager.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/widgets/ornate_background_button.h"
#include "shared/widgets/theme_backgrounds.h"
#include "shared/widgets/widget_support.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "social/community/community_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

// The order is part of the contract: HomeBottomNav::item() finds a tab at index tab - 1, and the
// pages in HomeScreen are listed in the same order. The titles are message ids, not translated
// text.
QList<HomeNavEntry> homeNavEntries() {
    return {{1, QStringLiteral("home.nav.community"), 0xe7ef, /*% "Community" */ QT_TRID_NOOP("shared_header_community")},
            {2, QStringLiteral("home.nav.home"), 0xe88a, /*% "Home" */ QT_TRID_NOOP("app_nav_home")},
            {3, QStringLiteral("home.nav.learn"), 0xe80c, /*% "Learn" */ QT_TRID_NOOP("shared_header_learn")},
            {4, QStringLiteral("home.nav.profile"), 0xe7fd, /*% "Profile" */ QT_TRID_NOOP("shared_header_profile")}};
}

// ---- HomeNavItem

HomeNavItem::HomeNavItem(HomeNavEntry entry, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), onTap_(std::move(onTap)) {
    // Tab 2, for example, becomes "homeNavItem-2".
    setObjectName(QStringLiteral("homeNavItem-%1").arg(entry_.tab));
    setCursor(Qt::PointingHandCursor);
}

// Translated on each call, so after a language change a repaint is enough.
QString HomeNavItem::label() const { return qtTrId(entry_.labelId); }

// Moves t_ towards 0 or 1, from which paintEvent derives size, opacity, colours and font weight. A
// call that changes nothing while no animation exists only pins t_ to its end value.
void HomeNavItem::setSelected(bool selected, bool animate) {
    // With an animation still alive the same target falls through: without animate it jumps to the
    // end at once, with animate it runs again from the present t_.
    if (selected_ == selected && anim_.isNull()) {
        t_ = selected ? 1 : 0;
        update();
        return;
    }
    selected_ = selected;
    if (anim_) anim_->stop();
    if (!animate) {
        t_ = selected ? 1 : 0;
        update();
        return;
    }
    auto* a = new QVariantAnimation(this);
    a->setDuration(180);
    // Starts from the present value, not from 0 or 1, so a change of mind midway does not jump:
    // deselected at 0.4, the item fades from 0.4 down to 0.
    a->setStartValue(t_);
    a->setEndValue(selected ? 1.0 : 0.0);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toReal();
        update();
    });
    anim_ = a;
    // The animation deletes itself when it ends or is stopped, and the QPointer anim_ then turns
    // null, which is what the test at the top of this method relies on.
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeNavItem::setBadgeCount(int count) {
    badge_ = count;
    update();
}

// The namespace is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
std::optional<QString> HomeNavItem::badgeText() const { return pelvaro::badgeText(badge_); }

// Paints back to front: the backdrop of the selected state, then icon and label, then the badge.
// Everything that differs between plain and selected is blended by t_, so a half-run animation
// gives a half-grown, half-opaque box.
void HomeNavItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    auto lerp = [this](qreal a, qreal b) { return a + (b - a) * t_; };
    // The box grows with t_ but is capped by the widget, so a narrow cell squeezes it instead of
    // letting it run into its neighbours.
    const qreal w = qMin<qreal>(width(), lerp(sr(192), sr(320)));
    const qreal h = qMin<qreal>(height(), lerp(sr(156), sr(252)));
    const QRectF box(QRectF(rect()).center().x() - w / 2, QRectF(rect()).center().y() - h / 2, w, h);
    // A plain item has no backdrop, so the picture is not even asked for.
    if (t_ > 0) {
        p.setOpacity(t_);
        const qreal radius = sr(28);
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        // Saved after the opacity is set: restore() drops the clip but keeps the opacity, so the
        // rim below fades together with the fill.
        p.save();
        p.setClipPath(clip);
        if (AppColors::of(this).isDark()) {
            // The theme's own dark parchment: a light wash over the picture would be a cream hole in the dark bar.
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, themeTokenOf(this, ThemeToken::parchmentCardTop));
            g.setColorAt(1, themeTokenOf(this, ThemeToken::parchmentCardFoot));
            p.fillRect(box, g);
        } else {
            // Its size follows the scaling: a dragged window edge would decode it in every frame.
            const QImage bg = fittedImage(QStringLiteral("assets/images/background/bg9.webp"),
                                          (box.size() * devicePixelRatioOf(this)).toSize(), this);
            if (!bg.isNull()) {
                // Covers the box without distortion and lets the clip cut the excess. A 100 x 100
                // picture in a 200 x 150 box is scaled to 200 x 200 and loses 25 at the top and at
                // the bottom.
                const QSizeF s = QSizeF(bg.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
                p.drawImage(QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(),
                                   s.height()),
                            bg);
            } else {
                // Without a picture a plain theme colour stands in, so the wash still has a
                // ground.
                p.fillRect(box, themeTokenOf(this, ThemeToken::headerCardTop));
            }
            // A cream wash so the dark icon and label read on the picture.
            QColor wash = themeTokenOf(this, ThemeToken::parchmentWash);
            wash.setAlpha(190);
            p.fillRect(box, wash);
        }
        p.restore();
        p.setPen(QPen(themeTokenOf(this, ThemeToken::navRim), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path; the inset of 1 keeps its outer half inside
        // the box.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
        p.setOpacity(1);
    }
    QColor muted = themeTokenOf(this, ThemeToken::headerCardFoot);
    muted.setAlpha(200);
    const QColor dark = themeTokenOf(this, ThemeToken::parchmentInk);
    // Blends alpha along with the colours, so the ink also goes from the muted 200 to the alpha of
    // the parchment ink.
    auto mix = [this](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t_, a.greenF() + (b.greenF() - a.greenF()) * t_,
                                a.blueF() + (b.blueF() - a.blueF()) * t_, a.alphaF() + (b.alphaF() - a.alphaF()) * t_);
    };
    const QColor ink = mix(muted, dark);
    const qreal icon = lerp(sr(60), sr(76));
    // Size blends smoothly, but the weight has no steps here and flips once past the halfway
    // point.
    QFont lf = kitTextFont(qMax<qreal>(10, ssp(lerp(24, 28))), t_ > 0.5 ? QFont::Bold : QFont::Medium);
    const qreal labelH = QFontMetricsF(lf).height();
    // Icon, gap and label are centred as one block. With an icon of 60, a gap of 6 and a label
    // height of 24 the block is 90 high and starts 45 above the centre.
    const qreal top = box.center().y() - (icon + labelH + sh(6)) / 2;
    p.setPen(ink);
    p.setFont(kitIconFont(icon));
    p.drawText(QRectF(box.left(), top, box.width(), icon), Qt::AlignCenter, kitIconGlyph(entry_.icon));
    p.setFont(lf);
    p.drawText(QRectF(box.left(), top + icon + sh(6), box.width(), labelH), Qt::AlignCenter,
               QFontMetricsF(lf).elidedText(label(), Qt::ElideRight, box.width()));
    // Drawn last and after the clip is gone, so the badge may stand out over the box's edge.
    if (const auto text = badgeText()) {
        QFont bf = kitTextFont(qMax<qreal>(10, ssp(22)), QFont::Bold);
        const QFontMetricsF m(bf);
        const qreal bh = m.height() + 4;
        // Never narrower than high, so short text gets a circle and longer text a pill. At a
        // height of 24, text 8 wide needs 20 and gets 24, while text 20 wide gets 32.
        const qreal bw = qMax(bh, m.horizontalAdvance(*text) + 12);
        // At the icon's upper right corner.
        const qreal iconRight = box.center().x() + icon / 2;
        // About a third of the pill overlaps the icon's right edge. The two limits keep it 1
        // inside the widget at the right and at the top, where painting would be cut off.
        const QRectF pill(qMin(iconRight - bw * 0.35, width() - bw - 1), qMax<qreal>(1, top - bh * 0.35), bw, bh);
        p.setPen(QPen(themeTokenOf(this, ThemeToken::headerCardTop), 1.5));
        p.setBrush(themeTokenOf(this, ThemeToken::navBadge));
        p.drawRoundedRect(pill, bh / 2, bh / 2);
        p.setFont(bf);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, *text);
    }
}

void HomeNavItem::mouseReleaseEvent(QMouseEvent* event) {
    // The callback may be empty; the item then takes no action on a tap.
    if (isTapInside(this, event) && onTap_) onTap_();
}

// ---- HomeBottomNav

HomeBottomNav::HomeBottomNav(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("ornate-surface-home.bottom.nav"));
    // Snack bars keep above it.
    setProperty("navigationBar", true);
    for (const auto& entry : homeNavEntries()) {
        // The tab number is copied into the callback, because entry refers to a list that is gone
        // once the loop ends.
        const int tab = entry.tab;
        items_ << new HomeNavItem(entry, [this, tab] { switchHomeTab(container_, tab); }, this);
    }
    // A tab change is animated, while a change of the home state only refreshes and snaps to the
    // end. Such a change during the animation therefore cuts it short.
    container_.listen(homeTabIndexProvider, this, [this](int) { follow(true); });
    container_.listen(homeControllerProvider, this, [this](const HomeState&) { follow(false); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { update(); });
    // Sets the first selection and badge at once, so the bar does not open with an animation.
    follow(false);
}

// The strip under the bar is at least 16 high, however small the scale gets.
int HomeBottomNav::preferredHeight() const { return qRound(homeNavBarHeight() + qMax<qreal>(16, sh(16))); }

// Reads both providers afresh rather than taking the listener's value, so either listener can call
// it and the items get a matching selection and badge.
void HomeBottomNav::follow(bool animate) {
    const int tab = container_.read(homeTabIndexProvider);
    const HomeState state = container_.read(homeControllerProvider);
    for (auto* item : items_) {
        item->setSelected(item->entry().tab == tab, animate);
        // Just the community tab carries a badge; the others are reset to 0.
        item->setBadgeCount(item->entry().tab == 1 ? communityBadgeCount(state) : 0);
        item->update();
    }
}

// The bar floats clear of the window's sides, as the cards above it do.
qreal HomeBottomNav::barWidth() const { return qMax<qreal>(0, qMin<qreal>(width() - 2 * qMax<qreal>(16, sr(24)), 1024)); }

// Splits the bar evenly among the items. At a width of 1200 with margins of 24 the bar would be
// 1152 but is capped at 1024; it starts at 88 and its four cells are 256 wide, at 88, 344, 600 and
// 856.
void HomeBottomNav::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qreal barW = barWidth();
    const qreal barH = homeNavBarHeight();
    const qreal left = (width() - barW) / 2;
    const qreal cell = barW / items_.size();
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(qRound(left + i * cell), 0, qRound(cell), qRound(barH));
}

void HomeBottomNav::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QString asset = QStringLiteral("assets/images/background/bg12.webp");
    // In device pixels, so the picture is fitted sharply on a scaled display.
    const QSize box = (QSizeF(barWidth(), homeNavBarHeight()) * devicePixelRatioOf(this)).toSize();
    bool standIn = false;
    const QImage picture = fittedImage(asset, box, this, &standIn);
    // A size passing through (a window edge dragged) is drawn as it is, never kept.
    if (standIn) {
        paintBar(p, picture);
        return;
    }
    // The picture is smaller than the bar: scaled up under a rounded clip, a
    // few milliseconds of every frame Home paints, on each return to it.
    QStringList key{QStringLiteral("homeBottomNav"), asset, QString::number(barWidth()), QString::number(homeNavBarHeight()),
                    QString::number(sr(40))};
    // The veil and rim colours join the key, so switching to a theme with other colours asks for a
    // new look instead of reusing the old one.
    for (ThemeToken t : {ThemeToken::inkOnLight, ThemeToken::navRim}) key << themeTokenOf(this, t).name(QColor::HexArgb);
    paintKeptLook(p, look_, this, key.join(QLatin1Char('|')), [this, &picture](QPainter& into) { paintBar(into, picture); });
}

// Draws the bar from the given picture, which may be null; the veil then lies on whatever is
// behind the bar.
void HomeBottomNav::paintBar(QPainter& p, const QImage& picture) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal barW = barWidth();
    const QRectF bar((width() - barW) / 2, 0, barW, homeNavBarHeight());
    const qreal radius = sr(40);
    QPainterPath clip;
    clip.addRoundedRect(bar.adjusted(1, 1, -1, -1), radius, radius);
    // The clip must be gone before the rim is drawn: both follow the same rounded path, and the
    // clip would cut off the outer half of the line.
    p.save();
    p.setClipPath(clip);
    if (!picture.isNull()) {
        // Cover fit as in the nav item: the picture is scaled to fill the bar, and what sticks out
        // is clipped.
        const QSizeF s = QSizeF(picture.size()).scaled(bar.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(bar.center().x() - s.width() / 2, bar.center().y() - s.height() / 2, s.width(), s.height()),
                    picture);
    }
    // Darkened so the muted labels read on the light parchment.
    QColor veil = themeTokenOf(this, ThemeToken::inkOnLight);
    veil.setAlpha(190);
    p.fillRect(bar, veil);
    p.restore();
    p.setPen(QPen(themeTokenOf(this, ThemeToken::navRim), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bar.adjusted(1, 1, -1, -1), radius, radius);
}

// ---- HomeScreen

HomeScreen::HomeScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
    setObjectName(QStringLiteral("homeScreen"));
    setAutoFillBackground(false);
    // Every other screen returns here: a return must not wait for its pictures.
    keepDecodedImages({QStringLiteral("images/background/bg.webp"), QStringLiteral("assets/images/home/top.webp"),
                       QStringLiteral("assets/images/home/vsAIBG.webp"), QStringLiteral("assets/images/home/puzzleBG.webp"),
                       QStringLiteral("assets/images/home/offlineBG.webp"),
                       QStringLiteral("assets/images/home/LeaderboadBG.webp"),
                       QStringLiteral("assets/images/home/onlineBG.webp"),
                       QStringLiteral("assets/images/background/bg9.webp"),
                       QStringLiteral("assets/images/background/bg12.webp"),
                       QStringLiteral("assets/images/background/bg13.webp")});
    ThemeController* theme = container_.read(themeControllerProvider).get();
    // Made first, so it lies at the bottom: sibling widgets stack in the order they are created.
    background_ = new AppBackgroundImage(
        theme->colors().isDark() ? AppBackgroundImage::Overlay::dim : AppBackgroundImage::Overlay::standard, this);
    // A stored tab out of range is pulled to the nearest one, so the controller starts on a page
    // from 0 to 3; tab 0 opens page 0.
    const int tab = qBound(1, container_.read(homeTabIndexProvider), 4);
    controller_ = new HomePageController(tab - 1, this);
    // Every page is made in its place: a tree moved under a new parent is styled again.
    view_ = new HomePageView(controller_, this);
    main_ = new HomeMainTab(container_, router_, [this] { showAvatarPicker(container_, this); }, view_);
    brandPrompt_ = new BrandPromptCheck(container_, this);
    tutorial_ = new HomeTutorial(container_, this);
    // The other tabs are made when first shown, the community page also in
    // the first idle moment after the home's first frame: requests for its
    // tabs wait in their providers until it reads them.
    auto later = [this](std::function<QWidget*(QWidget*)> page) { return new DeferredHomePage(std::move(page), view_); };
    // Kept in a member as well, because showEvent builds this page ahead of its first showing.
    community_ = later([this](QWidget* host) { return communityPage(host); });
    // Page order must match homeNavEntries(): community, home, learn, profile.
    view_->setPages({community_, main_, later([this](QWidget* host) { return interimPage(3, host); }),
                     later([this](QWidget* host) { return interimPage(4, host); })});
    nav_ = new HomeBottomNav(container_, this);
    // Pager and provider drive each other from here on. Both handlers compare before they act,
    // which is what ends the loop.
    connect(controller_, &HomePageController::pageChanged, this, &HomeScreen::onPageChanged);
    container_.listen(homeTabIndexProvider, this, [this](int t) { onTabChanged(t); });
    // Noted before listening, so onStartupDecision can tell a decision that has just arrived from
    // one that was there already.
    decisionLoading_ = container_.read(initializerProvider).isLoading();
    container_.listen(initializerProvider, this, [this](const AsyncValue<InitResult>&) { onStartupDecision(); });
    // The dark theme dims the backdrop; the cards keep their cream.
    connect(theme, &ThemeController::changed, this, [this, theme] {
        // The overlay is chosen at construction, so a theme change swaps the whole widget. The new
        // one is in place before the old one is deleted, leaving no gap between them.
        auto* next = new AppBackgroundImage(
            theme->colors().isDark() ? AppBackgroundImage::Overlay::dim : AppBackgroundImage::Overlay::standard, this);
        next->setGeometry(rect());
        // A child added to a visible parent stays hidden until it is shown.
        next->show();
        // As the newest child it would otherwise cover the pager and the bar.
        next->lower();
        delete background_;
        background_ = next;
    });
    container_.listen(screenScaleProvider, this, [this](const ScreenScale&) {
        // A new scale changes the bar's height without changing the window, so Qt sends no resize
        // event; this one has equal old and new sizes and just repeats the layout.
        QResizeEvent e(size(), size());
        resizeEvent(&e);
    });
}

HomeScreen::~HomeScreen() {
    // Other views must not move a controller that is going away.
    if (!container_.isDisposing() && container_.read(homePageControllerProvider).data() == controller_)
        container_.set(homePageControllerProvider, QPointer<QObject>());
}

// Built on demand through DeferredHomePage, with the host as parent from the start.
QWidget* HomeScreen::communityPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("homeCommunityPage"));
    auto* column = new QVBoxLayout(page);
    // The pager runs on beneath the floating bar, so the bottom margin keeps the content clear of
    // it.
    column->setContentsMargins(0, qRound(sh(24)), 0, qRound(homeNavBarHeight() + sh(30)));
    auto* header = new TabHeaderCard(/*% "Community" */ QT_TRID_NOOP("shared_header_community"), 0xe7ef,
                                     [this] { showQuickSettingsSheet(container_, this); });
    column->addWidget(new CommunityScreen(container_, header, page));
    return page;
}

// The constructor calls this for tabs 3 and 4, which each return early with their own page.
QWidget* HomeScreen::interimPage(int tab, QWidget* parent) {
    if (tab == 3) {
        // Ends above the floating bar like the other tabs, so the last shelf can be scrolled into view.
        auto* page = new QWidget(parent);
        page->setObjectName(QStringLiteral("homeLearnPage"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, qRound(homeNavBarHeight() + sh(16)));
        // The stretch gives the learn screen all the height above the margin.
        column->addWidget(new LearnHubScreen(container_, page), 1);
        return page;
    }
    if (tab == 4) {
        auto* page = new QWidget(parent);
        page->setObjectName(QStringLiteral("homeProfilePage"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, qRound(sh(24)), 0, qRound(homeNavBarHeight() + sh(30)));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // Stretches of 1, 100 and 1 leave a thin margin that grows with the window: at a width of
        // 1020 without spacing, 10 on each side.
        row->addWidget(new ProfileScreen(container_, page), 100);
        row->addStretch(1);
        column->addLayout(row, 1);
        return page;
    }
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("homeInterimPage-%1").arg(tab));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, qRound(sh(24)), 0, qRound(homeNavBarHeight() + sh(30)));
    column->setSpacing(qRound(sh(24)));
    QWidget* header = nullptr;
    const char* laterId = nullptr;
    const auto openSettings = [this] { showQuickSettingsSheet(container_, this); };
    if (tab == 3) {
        header = new LearnHeaderCard(/*% "Learn" */ QT_TRID_NOOP("shared_header_learn"), openSettings);
        //% "Learn and library — coming soon"
        laterId = QT_TRID_NOOP("app_learn_coming_soon");
    } else {
        header = tab == 1 ? new TabHeaderCard(/*% "Community" */ QT_TRID_NOOP("shared_header_community"), 0xe7ef, openSettings)
                          : new TabHeaderCard(/*% "Profile" */ QT_TRID_NOOP("shared_header_profile"), 0xe7fd, openSettings);
        laterId = tab == 1 ? /*% "Friends, group chat and watched games — coming soon" */ QT_TRID_NOOP("app_community_coming_soon")
                           : /*% "Your profile — coming soon" */ QT_TRID_NOOP("app_profile_coming_soon");
    }
    column->addWidget(header);
    auto* later = new QLabel(page);
    later->setObjectName(QStringLiteral("homeInterimBody"));
    later->setAlignment(Qt::AlignCenter);
    later->setWordWrap(true);
    auto texts = [later, laterId] {
        later->setText(qtTrId(laterId));
        later->setFont(AppFonts::textFont(qRound(qMax<qreal>(13, ssp(26))), QFont::DemiBold));
        setInk(later, ThemeToken::parchmentInk);
        setSurface(later, {ThemeToken::parchmentCardTop, ThemeToken::parchmentCardEdge, std::nullopt,
                           qreal(qRound(sr(36))), 0.85});
    };
    container_.listen(appLocalizationsProvider, page, [texts](const auto&) { texts(); });
    texts();
    auto* laterRow = new QHBoxLayout;
    laterRow->setContentsMargins(qRound(sw(40)), 0, qRound(sw(40)), 0);
    laterRow->addWidget(later);
    column->addLayout(laterRow, 1);
    return page;
}

void HomeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ground beneath background_, which is a child and so paints over it.
    p.fillRect(rect(), themeTokenOf(this, ThemeToken::inkOnLight));
}

// Also called directly when the scale changes, so it must work with an unchanged size.
void HomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    // The pager gets the full height and the bar lies on top of it, which is why the pages carry
    // their own bottom margins.
    view_->setGeometry(rect());
    const int navH = nav_->preferredHeight();
    nav_->setGeometry(0, height() - navH, width(), navH);
    nav_->raise();
}

// A screen is shown again on each return to it, but the start steps are queued just once.
void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (startScheduled_) return;
    startScheduled_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { startSequence(); });
    // Two zero timers in a row push the build behind startSequence, which is queued first. With
    // community_ as the context the call is dropped if the page is gone.
    QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, community_, &DeferredHomePage::ensureBuilt); });
}

// The controller is published before the preload, so it can be reached while textures still load.
void HomeScreen::startSequence() {
    container_.set(homePageControllerProvider, QPointer<QObject>(controller_));
    // The preload may call back after the screen is destroyed; the guarded pointer turns that into
    // a no-op.
    QPointer<HomeScreen> self(this);
    auto afterPreload = [self] {
        if (!self) return;
        restoreStoredUserIfOffline(self->container_);
        // Set in the preload's callback, so started() stays false while the textures load.
        self->started_ = true;
        // The tutorial is scheduled before the brand prompt gets its turn.
        self->tutorial_->schedule();
        self->brandPrompt_->maybeShow();
    };
    const auto style = container_.read(boardStyleSettingsProvider);
    container_.read(pieceTextureManagerProvider)->preload(style->state(), afterPreload);
}

// Pager to provider: page 2 is written as tab 3, unless the provider holds that already.
void HomeScreen::onPageChanged(int index) {
    const int tab = index + 1;
    if (container_.read(homeTabIndexProvider) != tab) container_.set(homeTabIndexProvider, tab);
}

// Provider to pager. With page 1 in view, tab 3 differs from 1 + 1 and scrolls to page 2; a change
// that came from the pager finds its page nearest already and does nothing. A controller without a
// view is left alone.
void HomeScreen::onTabChanged(int tab) {
    if (controller_->attached() && controller_->nearestPage() + 1 != tab) controller_->animateToPage(tab - 1);
}

// Follows the startup decision to another route, but only on the step from loading to a value.
void HomeScreen::onStartupDecision() {
    const auto value = container_.read(initializerProvider);
    const bool wasLoading = decisionLoading_;
    // Updated before any return, so the next call compares with the latest state. A failure ends
    // the loading without a value and leaves the user here.
    decisionLoading_ = value.isLoading();
    if (!wasLoading || !value.hasValue()) return;
    const QString route = value.value().route;
    // "/" is this screen, so there is nowhere to go.
    if (route == QLatin1String("/")) return;
    QPointer<HomeScreen> self(this);
    // Navigates in a later turn of the event loop, outside the provider's notification. By then
    // the screen may be gone or hidden or the router destroyed, so all three are checked again.
    QTimer::singleShot(0, this, [self, route] {
        if (self && self->isVisible() && self->router_) self->router_->go(route);
    });
}

}  // namespace pelvaro

#include "moc_home_screen.cpp"
