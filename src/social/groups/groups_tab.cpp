#include "social/groups/groups_tab.h"

#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "services/ws_providers.h"
#include "shared/widgets/one_line_label.h"
#include "shell/retry_when_back.h"
#include "shell/theme.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "social/groups/group_chat_screen.h"
#include "social/groups/group_ui_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

class GroupRow : public QWidget {
public:
    std::function<void()> onTap;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (isTapInside(this, e) && onTap) onTap();
    }
};

}  // namespace

QString groupMemberLine(const GroupSummary& g) {
    return g.maxMembers ? QStringLiteral("%1/%2").arg(g.memberCount).arg(*g.maxMembers) : QString::number(g.memberCount);
}

QString groupBadgeText(int count) {
    if (count <= 0) return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString groupPreview(const GroupSummary& g) {
    if (!g.lastMessage) return /*% "No messages yet" */ qtTrId("common_no_messages_yet");
    return ellipsizeGraphemes(g.lastMessage->fromUsername + QStringLiteral(": ") + g.lastMessage->text, 60);
}

QString groupActivityLabel(const QDateTime& createdAt, const QDateTime& now) {
    const qint64 secs = createdAt.secsTo(now);
    if (secs >= 24 * 3600) return QStringLiteral("%1/%2").arg(createdAt.date().day()).arg(createdAt.date().month());
    if (secs >= 3600) return QStringLiteral("%1h").arg(secs / 3600);
    if (secs >= 60) return QStringLiteral("%1m").arg(secs / 60);
    return /*% "Just now" */ qtTrId("social_just_now");
}

GroupsTab::GroupsTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("GroupsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    auto* messagePage = new QWidget(stack_);
    auto* messageColumn = new QVBoxLayout(messagePage);
    message_ = new QLabel(messagePage);
    message_->setObjectName(QStringLiteral("groupsTabMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    retry_ = new QPushButton(messagePage);
    retry_->setObjectName(QStringLiteral("groupsTabRetry"));
    messageColumn->addStretch(1);
    messageColumn->addWidget(message_);
    messageColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    messageColumn->addStretch(1);
    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(QStringLiteral("groupsTabList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll_);
    list_ = new QWidget;
    list_->setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(list_);
    // The hub keeps the list clear of its floating buttons (the tab's own bottom margin).
    column_->setContentsMargins(16, 4, 16, 12);
    column_->setSpacing(8);
    scroll_->setWidget(list_);
    stack_->addWidget(messagePage);
    stack_->addWidget(scroll_);
    column->addWidget(stack_);
    connect(retry_, &QPushButton::clicked, this, [this] { container_.notifier(groupsListProvider).refresh(); });
    retryWhenBack(container_, retry_);
    live_ = new GroupsLiveUpdater(container_, container_.read(wsRepositoryProvider).get(), this);
    container_.listen(groupsListProvider, this, [this](const GroupsListState& s) { render(s); });
    followLook(this, [this] { render(container_.read(groupsListProvider)); });
}

QList<QWidget*> GroupsTab::rows() const {
    QList<QWidget*> out;
    for (auto* w : list_->findChildren<QWidget*>(QStringLiteral("groupRow"), Qt::FindDirectChildrenOnly)) out << w;
    return out;
}

void GroupsTab::openGroup(const GroupSummary& group) { emit groupOpened(GroupChatScreen::open(container_, this, group)); }

void GroupsTab::render(const GroupsListState& state) {
    auto tone = [this](ThemeToken t) { return groupToken(this, t); };
    retry_->hide();
    if (!state.groups) {
        stack_->setCurrentIndex(0);
        showBusyIn(message_, state.loading, tone(ThemeToken::groupsAccent), 36);
        if (state.loading) {
            viewState_ = QStringLiteral("spinner");
            message_->clear();
        } else {
            viewState_ = QStringLiteral("error");
            const QString mark = QStringLiteral("<div style='color:%1;font-size:40px'>⚠</div>").arg(tone(ThemeToken::danger).name());
            message_->setText(mark + (/*% "Error loading data" */ qtTrId("social_error_loading_data")) +
                              (state.error ? QStringLiteral("<div style='font-size:13px'>%1</div>").arg(state.error->toHtmlEscaped())
                                           : QString()));
            setInk(message_, ThemeToken::groupsTitle);
            setGroupFont(message_, 15);
            retry_->setText(/*% "Retry" */ qtTrId("common_retry"));
            setInk(retry_, ThemeToken::groupsAccent);
            setSurface(retry_, {ThemeToken::groupsAccent, ThemeToken::groupsAccent, std::nullopt, 10, 0, -1, QMargins(18, 6, 18, 6)});
            setGroupFont(retry_, 0, QFont::DemiBold);
            retry_->show();
        }
        return;
    }
    const QList<GroupSummary>& groups = *state.groups;
    if (groups.isEmpty()) {
        viewState_ = QStringLiteral("empty");
        stack_->setCurrentIndex(0);
        const QString markup = QStringLiteral("<div style='font-size:48px;color:%1'>💬</div><b>%2</b><br>%3");
        message_->setText(markup.arg(withOpacity(tone(ThemeToken::groupsAccent), 0.45).name(QColor::HexArgb),
                                   /*% "No messages yet" */ qtTrId("common_no_messages_yet_2"),
                                   /*% "Start chatting" */ qtTrId("social_start_chatting")));
        setInk(message_, ThemeToken::groupsTitle);
        setGroupFont(message_, 15);
        return;
    }
    viewState_ = QStringLiteral("list");
    stack_->setCurrentIndex(1);
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const QDateTime now = QDateTime::currentDateTime();
    auto section = [&](GroupChatType type, uint icon, const char* titleId) {
        QList<GroupSummary> members;
        for (const auto& g : groups)
            if (g.type == type) members << g;
        if (members.isEmpty()) return false;
        // The heading sits on a band of the rows' own colour: the page behind
        // it (wood, cream or a plain window) differs from host to host.
        auto* header = new QWidget(list_);
        header->setObjectName(QStringLiteral("groupSection"));
        setSurface(header, {ThemeToken::socialCard, ThemeToken::socialBorder, std::nullopt, 12, 0.94, -1});
        auto* h = new QHBoxLayout(header);
        h->setContentsMargins(10, 6, 12, 6);
        auto* i = new QLabel(kitIconGlyph(icon), header);
        i->setObjectName(QStringLiteral("groupSectionIcon"));
        i->setFont(kitIconFont(20));
        setInk(i, ThemeToken::socialAccent);
        auto* t = new QLabel(qtTrId(titleId), header);
        t->setObjectName(QStringLiteral("groupSectionTitle"));
        setInk(t, ThemeToken::socialInk);
        setGroupFont(t, 16, QFont::Bold);
        auto* n = new QLabel(/*% "%n group(s)" */ qtTrId("social_group_count", int(members.size())), header);
        n->setObjectName(QStringLiteral("groupSectionCount"));
        setInk(n, ThemeToken::socialMutedInk);
        setGroupFont(n, 13);
        h->addWidget(i);
        h->addWidget(t, 1);
        h->addWidget(n);
        column_->addWidget(header);
        for (const auto& g : members) {
            auto* row = new GroupRow(list_);
            row->setObjectName(QStringLiteral("groupRow"));
            row->setProperty("groupId", g.id);
            row->setCursor(Qt::PointingHandCursor);
            const bool royal = groupStyleOf(this) == AppVisualStyle::royal;
            setSurface(row, {ThemeToken::socialCard, ThemeToken::socialBorder, std::nullopt, 14, royal ? 0.7 : 0.94, -1});
            row->onTap = [this, g] { openGroup(g); };
            auto* rh = new QHBoxLayout(row);
            rh->setContentsMargins(10, 8, 12, 8);
            rh->addWidget(new GroupAvatar(g, 46, row));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* name = new OneLineLabel(g.name, row);
            name->setObjectName(QStringLiteral("groupRowName"));
            setInk(name, ThemeToken::socialInk);
            setGroupFont(name, 15, QFont::DemiBold);
            auto* preview = new OneLineLabel(groupPreview(g), row);
            preview->setObjectName(QStringLiteral("groupRowPreview"));
            setInk(preview, ThemeToken::socialMutedInk);
            setGroupFont(preview, 12);
            QString counts = membersSignHtml() + groupMemberLine(g).toHtmlEscaped();
            if (g.onlineCount > 0)
                counts += QStringLiteral("   <span style='color:%1;font-weight:500'>● %2 %3</span>")
                              .arg(tone(ThemeToken::groupsOnline).name())
                              .arg(g.onlineCount)
                              .arg(/*% "online" */ qtTrId("social_online"));
            auto* line = new QLabel(counts, row);
            line->setTextFormat(Qt::RichText);
            line->setObjectName(QStringLiteral("groupRowCounts"));
            setInk(line, ThemeToken::socialMutedInk);
            setGroupFont(line, 12);
            texts->addWidget(name);
            texts->addWidget(preview);
            texts->addWidget(line);
            rh->addLayout(texts, 1);
            auto* right = new QVBoxLayout;
            right->setSpacing(4);
            if (g.lastMessage) {
                auto* time = new QLabel(groupActivityLabel(g.lastMessage->createdAt, now), row);
                time->setObjectName(QStringLiteral("groupRowTime"));
                setInk(time, ThemeToken::socialMutedInk);
                setGroupFont(time, 11);
                right->addWidget(time, 0, Qt::AlignRight);
            }
            if (g.unreadCount > 0) {
                auto* badge = new QLabel(groupBadgeText(g.unreadCount), row);
                badge->setObjectName(QStringLiteral("groupRowUnread"));
                setInk(badge, ThemeToken::onScheme);
                setSurface(badge, {ThemeToken::danger, ThemeToken::groupsAccent, std::nullopt, 9, -1, 0.65, QMargins(6, 0, 6, 0)});
                setGroupFont(badge, 11, QFont::Bold);
                right->addWidget(badge, 0, Qt::AlignRight);
            }
            if (g.pendingRequestsCount > 0) {
                auto* badge = new QLabel(QStringLiteral("✋ ") + groupBadgeText(g.pendingRequestsCount), row);
                badge->setObjectName(QStringLiteral("groupRowRequests"));
                setInk(badge, ThemeToken::inkOnLight);
                setSurface(badge, {ThemeToken::groupsAccent, ThemeToken::groupsAccent, std::nullopt, 9, 0.85, 0, QMargins(6, 0, 6, 0)});
                setGroupFont(badge, 11);
                right->addWidget(badge, 0, Qt::AlignRight);
            }
            right->addStretch(1);
            rh->addLayout(right);
            column_->addWidget(row);
        }
        return true;
    };
    if (section(GroupChatType::country, 0xe80b, /*% "Community" */ QT_TRID_NOOP("shared_header_community"))) column_->addSpacing(12);
    section(GroupChatType::private_group, 0xe7ef, /*% "Private Groups" */ QT_TRID_NOOP("social_private_groups"));
    column_->addStretch(1);
}

}  // namespace pelvaro

#include "moc_groups_tab.cpp"
