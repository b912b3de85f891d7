#include "social/community/community_screen.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "core/visual_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/home_state.h"
#include "shell/shell_state.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "social/groups/group_chat_state.h"
#include "social/groups/group_dialogs.h"
#include "social/groups/group_ui_support.h"
#include "social/groups/groups_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

struct TabSpec {
    uint icon;
    const char* textId;
};
const TabSpec kTabs[3] = {{0xe7fb, /*% "Friends" */ QT_TRID_NOOP("social_tab_friends")},
                          // The groups list's own people glyph (0xe0b7 is the brilliant move's sparkle).
                          {0xe7ef, /*% "Group Chat" */ QT_TRID_NOOP("social_tab_group_chat")},
                          {0xe8f4, /*% "Watch Chess" */ QT_TRID_NOOP("social_tab_watch_chess")}};

// A tab that gives up width to its neighbours on a narrow window: its label
// is elided rather than cut at the window's edge. The whole label stays in
// the tooltip and in the "fullText" property.
class CommunityTabButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    void setFullText(const QString& text) {
        full_ = text;
        setProperty("fullText", text);
        setToolTip(text);
        updateGeometry();
        elide();
    }
    QSize sizeHint() const override { return hintFor(full_); }
    // Room for the icon and an ellipsis, no more.
    QSize minimumSizeHint() const override { return hintFor(QStringLiteral("…")); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        elide();
    }
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) elide();
    }

private:
    QSize hintFor(const QString& text) const {
        ensurePolished();  // the style sheet's weight is the label's
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = text;
        const QFontMetrics fm(font());
        QSize content(fm.horizontalAdvance(text), fm.height());
        if (!icon().isNull()) content = QSize(content.width() + iconSize().width() + 4, qMax(content.height(), iconSize().height()));
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
    }
    void elide() {
        if (eliding_) return;
        eliding_ = true;
        // What the frame and padding leave of the full label's hint goes to the text.
        ensurePolished();
        const int spare = width() - (hintFor(full_).width() - QFontMetrics(font()).horizontalAdvance(full_));
        // A pixel of slack: the eliding measures fractional widths.
        const QString shown = QFontMetrics(font()).elidedText(full_, Qt::ElideRight, qMax(0, spare + 1));
        if (shown != text()) setText(shown);
        eliding_ = false;
    }
    QString full_;
    bool eliding_ = false;
};

// A marked page for a tab whose feature has not plugged in yet.
QWidget* placeholder(const char* textId, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* label = new QLabel(page);
    label->setObjectName(QStringLiteral("communityPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    column->setContentsMargins(column->contentsMargins() + QMargins(20, 20, 20, 20));
    setGroupFont(label, 15, QFont::DemiBold);
    followLook(page, [label, textId] {
        label->setText(qtTrId(textId));
        // The parchment card in the light theme, the sheets' wood in the dark one.
        const bool dark = GroupLook::of(label).dark;
        setInk(label, dark ? ThemeToken::socialInk : ThemeToken::inkOnLight);
        setSurface(label, {dark ? ThemeToken::socialCard : ThemeToken::headerCardTop, ThemeToken::socialBorder, std::nullopt,
                           18, dark ? 1 : 0.85, 1, QMargins(24, 24, 24, 24)});
    });
    return page;
}

}  // namespace

CommunityScreen::CommunityScreen(ProviderContainer& container, QWidget* header, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("CommunityScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (header) column->addWidget(header);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("communityTabBar"));
    bar->setMaximumWidth(900);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 0, 12, 0);
    barRow->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        auto* b = new CommunityTabButton(bar);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // may shrink below its label
        b->setObjectName(QStringLiteral("communityTab%1").arg(i));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, i] { setTab(i); });
        tabButtons_ << b;
        // No stretch: each tab keeps its label's width while there is room.
        barRow->addWidget(b);
    }
    column->addWidget(bar, 0, Qt::AlignHCenter);
    pages_ = new QStackedWidget(this);
    const CommunityPlugins plugins = container_.read(communityPluginsProvider);
    pages_->addWidget(plugins.friendsTab ? plugins.friendsTab(container_, pages_)
                                         : placeholder(/*% "Friends and chat — coming soon" */ QT_TRID_NOOP("social_friends_coming_soon"),
                                                       pages_));
    groupsPage_ = new QWidget(pages_);
    groupsPage_->setObjectName(QStringLiteral("communityGroupsPage"));
    new QVBoxLayout(groupsPage_);
    groupsPage_->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(groupsPage_);
    pages_->addWidget(plugins.liveTab ? plugins.liveTab(container_, pages_)
                                      : placeholder(/*% "Watch live games — coming soon" */ QT_TRID_NOOP("social_live_coming_soon"),
                                                    pages_));
    column->addWidget(pages_, 1);

    findGroups_ = new QPushButton(this);
    findGroups_->setObjectName(QStringLiteral("communityFindGroups"));
    createGroup_ = new QPushButton(this);
    createGroup_->setObjectName(QStringLiteral("communityCreateGroup"));
    connect(findGroups_, &QPushButton::clicked, this, [this] { FindGroupsDialog::open(container_, this); });
    connect(createGroup_, &QPushButton::clicked, this, [this] { CreateGroupDialog::open(container_, this); });

    // The page lives on in the home: it refreshes whenever the home shows it.
    container_.listen(homeTabIndexProvider, this, [this](int index) {
        if (index == 1) refreshAll();
    });
    // The friends tab's badge follows the home's counters.
    container_.listen(homeControllerProvider, this, [this](const HomeState&) { applyLook(); });
    container_.listen(communityRequestedTabProvider, this, [this](const std::optional<int>& requested) {
        if (requested) QTimer::singleShot(0, this, [this] { applyRequestedTab(); });
    });
    followLook(this, [this] { applyLook(); });
    setTab(0);
    if (container_.read(homeTabIndexProvider) == 1) refreshAll();
    if (container_.read(communityRequestedTabProvider)) QTimer::singleShot(0, this, [this] { applyRequestedTab(); });
}

void CommunityScreen::applyRequestedTab() {
    const auto requested = container_.read(communityRequestedTabProvider);
    if (!requested) return;
    if (*requested >= 0 && *requested < 3 && *requested != tab_) setTab(*requested);
    container_.set(communityRequestedTabProvider, std::optional<int>());
}

void CommunityScreen::setTab(int index) {
    tab_ = index;
    for (int i = 0; i < tabButtons_.size(); ++i) tabButtons_[i]->setChecked(i == index);
    pages_->setCurrentIndex(index);
    if (container_.read(communityTabProvider) != index) container_.set(communityTabProvider, index);
    findGroups_->setVisible(index == 1);
    createGroup_->setVisible(index == 1);
    placeButtons();
    applyLook();
}

void CommunityScreen::refreshAll() {
    if (container_.read(homeTabIndexProvider) != 1) return;
    ++refreshes_;
    consolePrint(QStringLiteral("🔍 [CommunityScreen] Refreshing all data..."));
    if (!groups_) {
        // The groups list is first read here, so a hub made on another page loads nothing.
        groups_ = new GroupsTab(container_, groupsPage_);
        groupsPage_->layout()->addWidget(groups_);
        placeButtons();
    } else {
        container_.notifier(groupsListProvider).refresh();
    }
    if (const auto plugins = container_.read(communityPluginsProvider); plugins.refresh) plugins.refresh(container_);
}

void CommunityScreen::applyLook() {
    const GroupLook l = GroupLook::of(this);
    const CommunityPlugins plugins = container_.read(communityPluginsProvider);
    const int badge = plugins.friendsBadge ? plugins.friendsBadge(container_) : 0;
    for (int i = 0; i < tabButtons_.size(); ++i) {
        QString text = qtTrId(kTabs[i].textId);
        const bool on = i == tab_;
        tabButtons_[i]->setIcon(kitGlyphIcon(kTabs[i].icon, on ? contrastingTextColor(l.accent) : l.text, 18));
        tabButtons_[i]->setProperty("glyph", kitIconGlyph(kTabs[i].icon));
        setInk(tabButtons_[i], on ? ThemeToken::socialOnAccent : ThemeToken::socialInk);
        setSurface(tabButtons_[i], {on ? ThemeToken::socialAccent : ThemeToken::socialCard, ThemeToken::socialBorder,
                                    std::nullopt, 12, on ? -1.0 : 0.85, -1, QMargins(14, 9, 14, 9)});
        setGroupFont(tabButtons_[i], 14, on ? QFont::Bold : QFont::DemiBold);
        // After the font, so the label is measured in its own weight.
        static_cast<CommunityTabButton*>(tabButtons_[i])->setFullText(text);
    }
    // The friends tab's count: a red badge on the tab's corner, not a part of its label.
    if (!badge_) {
        badge_ = new QLabel(tabButtons_[0]);
        badge_->setObjectName(QStringLiteral("communityTabBadge"));
        badge_->setAlignment(Qt::AlignCenter);
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        tabButtons_[0]->installEventFilter(this);
    }
    badge_->setText(badge > 99 ? QStringLiteral("99+") : QString::number(badge));
    setInk(badge_, ThemeToken::onScheme);
    setSurface(badge_, {ThemeToken::danger, ThemeToken::danger, std::nullopt, 9, -1, 0, QMargins(5, 0, 5, 0)});
    setGroupFont(badge_, 11, QFont::Bold);
    badge_->setVisible(badge > 0);
    placeBadge();
    findGroups_->setText(/*% "Find groups" */ qtTrId("social_find_groups"));
    createGroup_->setText(/*% "Create group" */ qtTrId("social_create_group"));
    findGroups_->setIcon(kitGlyphIcon(0xe8b6, groupToken(this, ThemeToken::hubPillInk), 18));
    createGroup_->setIcon(kitGlyphIcon(0xe145, appOnPrimaryColor(AppColors::of(this)), 18));
    setInk(findGroups_, ThemeToken::hubPillInk);
    findGroups_->setProperty(ControlStyle::kSurfaceGradientEndProperty, int(ThemeToken::hubPillEnd));
    setSurface(findGroups_, {ThemeToken::hubPill, ThemeToken::hubPillEdge, std::nullopt, 20, -1, -1, QMargins(18, 10, 18, 10)});
    setPrimaryLook(createGroup_, 20, QMargins(18, 10, 18, 10));
    for (QPushButton* b : {findGroups_, createGroup_}) setGroupFont(b, 0, QFont::Bold);
    findGroups_->adjustSize();
    createGroup_->adjustSize();
    placeButtons();
}

void CommunityScreen::placeBadge() {
    if (!badge_) return;
    const QSize hint = badge_->sizeHint();
    const int w = qMax(18, hint.width());
    badge_->setGeometry(tabButtons_[0]->width() - w - 2, 2, w, 18);
    badge_->raise();
}

bool CommunityScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && !tabButtons_.isEmpty() && watched == tabButtons_[0]) placeBadge();
    return QWidget::eventFilter(watched, event);
}

void CommunityScreen::placeButtons() {
    const int right = width() - 18;
    const int w = qMax(findGroups_->sizeHint().width(), createGroup_->sizeHint().width());
    findGroups_->setGeometry(right - w, height() - 2 * 52 - 20, w, 44);
    createGroup_->setGeometry(right - w, height() - 52 - 20, w, 44);
    findGroups_->raise();
    createGroup_->raise();
    // The group list ends above the two buttons, so they never cover its last card.
    if (groups_ && groups_->layout()) groups_->layout()->setContentsMargins(0, 0, 0, qMax(0, height() - findGroups_->y() + 8));
}

void CommunityScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

}  // namespace pelvaro

#include "moc_community_screen.cpp"
