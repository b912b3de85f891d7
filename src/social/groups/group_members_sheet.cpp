/*
 * Shows two modal sheets for a chat group, a searchable member list and a list of people waiting
 * to join. Each sheet keeps its state in fields and has a render() that drops the old rows and
 * builds new ones from that state, so code that changes the state has to end in render(). Data
 * comes from the group repository through callbacks, which hold a weak pointer to alive_ and test
 * it before they touch the sheet. In the member sheet, typing restarts a timer, its timeout copies
 * the field into query_ and calls reload(), and a successful removal reloads too. The request
 * sheet fetches once and then drops answered entries from its own list.
 */
#include "social/groups/group_members_sheet.h"

#include "core/json_reader.h"
#include "core/app_localizations.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/whole_rows_scroll_area.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "social/groups/group_ui_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// takeAt() hands over the layout item but not the widget in it, so both have to be released. The
// widget goes through deleteLater(), which keeps it alive until control is back in the event loop,
// in case the rebuild was started from a handler of that same row. The trailing stretch is an item
// without a widget, hence the null test.
void clearRows(QVBoxLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

QScrollArea* scrollFor(QWidget* list, QWidget* parent) {
    auto* scroll = new WholeRowsScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setRows(list);
    // Neither the viewport nor the list paints a background of its own, so the sheet's surface
    // shows through behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAttribute(Qt::WA_TranslucentBackground);
    useThinScrollBars(scroll);
    return scroll;
}

// A row that reports taps outside its buttons.
class TapRow : public QWidget {
public:
    std::function<void()> onTap;
    using QWidget::QWidget;

protected:
    // Qt keeps sending mouse events to the widget that took the press even after the pointer has
    // left it. The rect() test therefore lets a user cancel a tap by dragging off the row before
    // letting go. An empty onTap is allowed and makes the row inert.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap) onTap();
    }
};

}  // namespace

GroupMembersSheet::GroupMembersSheet(ProviderContainer& container, GroupSummary group,
                                     std::function<void(const QString&)> openProfile, QWidget* parent)
    : QWidget(parent), container_(container), group_(std::move(group)), openProfile_(std::move(openProfile)) {
    setObjectName(QStringLiteral("GroupMembersSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(8);
    auto* handle = new QLabel(this);
    handle->setFixedSize(40, 4);
    setSurface(handle, {ThemeToken::textDisabled, ThemeToken::textDisabled, std::nullopt, 2, 0.5, 0});
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("membersTitle"));
    auto* close = new QPushButton(kitIconGlyph(0xe5cd), this);
    close->setObjectName(QStringLiteral("membersClose"));
    close->setFont(kitIconFont(20));
    setInk(title, ThemeToken::socialInk);
    setGroupFont(title, 17, QFont::Bold);
    setGlyphButton(close, ThemeToken::socialMutedInk);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("membersSearch"));
    addSearchGlyph(field_);
    setSocialField(field_, SocialField::search);
    column->addWidget(field_);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("membersMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The message and the scroll area below it both have stretch 1, but render() shows just one of
    // them at a time. A hidden widget takes no room in the layout, so the visible one gets the
    // whole space under the search field.
    column->addWidget(message_, 1);
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    column->addWidget(scrollFor(list_, this), 1);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] {
        // query_ follows the field only here, once typing has paused. A reload started by a
        // removal in the meantime thus repeats the last settled search and not a half-typed one.
        query_ = field_->text();
        reload();
    });
    // start() on a running timer begins its countdown again. With the 500 ms interval, keystrokes
    // at 0, 300 and 600 ms lead to a single search at 1100 ms.
    connect(field_, &QLineEdit::textChanged, this, [this] { timer_->start(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto* layer = enclosingModal(this)) layer->close();
    });
    // The translated texts are set in this callback and not once during construction, so running
    // it again replaces them. It ends in render() because the rows carry translated words too.
    followLook(this, [this, title] {
        title->setText(/*% "Members" */ qtTrId("social_members"));
        field_->setPlaceholderText(/*% "Search members..." */ qtTrId("social_search_members"));
        render();
    });
    // Has to come after the widgets are built: reload() renders before its request goes out, and
    // render() uses message_, rows_ and list_.
    reload();
}

// The sheet is a child of the panel, so Qt destroys it together with the panel. The returned
// pointer is borrowed and must not be deleted by the caller.
GroupMembersSheet* GroupMembersSheet::open(ProviderContainer& container, QWidget* host, const GroupSummary& group,
                                           std::function<void(const QString&)> openProfile) {
    auto* panel = new ModalPanel(1.0, 0.9, 700);
    // A filter typed keeps the sheet's height: its field stays where it was.
    panel->setGrowsWithRows(240);
    auto* sheet = new GroupMembersSheet(container, group, std::move(openProfile), panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    openGroupModal(host, panel, true, QStringLiteral("group_members"));
    return sheet;
}

// Goes through the same delayed path as typing, because setText() emits textChanged. Setting the
// text the field already holds emits nothing and so starts no search.
void GroupMembersSheet::setSearchText(const QString& text) { field_->setText(text); }
void GroupMembersSheet::setSearchDelayMs(int ms) { timer_->setInterval(ms); }

// Puts the sheet into its loading state at once and fills it when the reply arrives. members_ is
// left alone until then, and also when the reply is a failure; render() hides the rows in both
// cases, so stale members are not shown.
void GroupMembersSheet::reload() {
    loading_ = true;
    error_.reset();
    render();
    // Taken before the request is sent, so that the reply has a number to be compared with.
    const quint64 generation = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    container_.read(groupRepositoryProvider)->getMembers(group_.id, query_, [this, alive, generation](GroupReply<QList<GroupMember>> r) {
        // alive has to be tested first, since generation_ is a field of the sheet. The second test
        // drops replies that a newer reload has overtaken: if reload 1 is still under way when
        // reload 2 starts, a late reply 1 finds 1 != 2 and is ignored, whether it succeeded or
        // failed, and the sheet stays in its loading state until reply 2.
        if (alive.expired() || generation != generation_) return;
        loading_ = false;
        if (r.ok())
            members_ = *r.value;
        else
            error_ = groupFailureText(r.error);
        render();
    });
}

// Asked by render() for each member to decide whether the row gets a remove button. All three
// conditions must hold, so in a group that is not private no row has one.
bool GroupMembersSheet::canRemove(const GroupMember& m) const {
    return group_.isPrivate() && m.role != GroupMemberRole::admin && m.userId != currentUserIdOf(container_);
}

// Closing comes first and the profile second. A tap on the viewer's own row just closes the sheet,
// as does a tap when no openProfile callback was given.
void GroupMembersSheet::tapMember(const QString& userId) {
    ModalLayer* layer = enclosingModal(this);
    auto open = openProfile_;
    if (layer) layer->close();
    if (userId != currentUserIdOf(container_) && open) open(userId);
}

// The callback keeps its own pointer to the container, so the outcome is reported in a snack bar
// even if the sheet has been closed meanwhile. Only the reload needs the sheet and is guarded by
// alive. Reloading, rather than erasing the row here, brings the list back as the server has it
// under the current search.
void GroupMembersSheet::kick(const QString& userId, const QString& username) {
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    c->read(groupRepositoryProvider)->kickMember(group_.id, userId, [this, alive, c, username](GroupReply<Nothing> r) {
        if (!r.ok()) {
            showGroupSnack(*c, groupFailureText(r.error), SnackColour::red, 4000);
            return;
        }
        showGroupSnack(*c, /*% "Removed \"%1\" from the group" */ qtTrId("social_removed_1_from_group").arg(username), SnackColour::green, 4000);
        if (!alive.expired()) reload();
    });
}

void GroupMembersSheet::render() {
    const GroupLook l = GroupLook::of(this);
    clearRows(rows_);
    QString text;
    // Loading outranks an error, and an error outranks the empty list. text stays empty both while
    // loading and when there are members to show, which is why the lines below test loading_ as
    // well.
    if (!loading_ && error_)
        text = /*% "Error loading data" */ qtTrId("social_error_loading_data") + QStringLiteral(": ") + *error_;
    else if (!loading_ && members_.isEmpty())
        text = /*% "No member found" */ qtTrId("social_no_member_found");
    message_->setText(text);
    setInk(message_, ThemeToken::socialMutedInk);
    setGroupFont(message_, 14);
    message_->setVisible(loading_ || !text.isEmpty());
    showBusyIn(message_, loading_, l.accent);
    // Reaches the widget two parents above the list. In a Qt scroll area the content sits in the
    // viewport and the viewport in the scroll area, so this hides the scroll area itself; another
    // wrapper around the list would shift what is hidden.
    list_->parentWidget()->parentWidget()->setVisible(text.isEmpty() && !loading_);
    if (!text.isEmpty() || loading_) return;
    for (const auto& m : members_) {
        auto* row = new TapRow(list_);
        row->setObjectName(QStringLiteral("memberRow"));
        row->setProperty("userId", m.userId);
        row->setCursor(Qt::PointingHandCursor);
        // Copied because the handlers below outlive this loop, while m refers into members_, which
        // the next successful reload replaces.
        const QString id = m.userId;
        row->onTap = [this, id] { tapMember(id); };
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 6, 4, 6);
        UserAvatar::Options o;
        o.avatarUrl = m.avatarUrl;
        o.userId = m.userId;
        o.displayName = m.username;
        o.size = 40;
        auto* avatarBox = new QWidget(row);
        // The box is 2 px larger than the 40 px avatar to make room for the online dot. The 12 px
        // dot placed at 30 ends at 42, flush with the corner of the box and 2 px beyond the
        // avatar.
        avatarBox->setFixedSize(42, 42);
        auto* avatar = new UserAvatar(o, &container_, avatarBox);
        // Without this the avatar would be the target of a click on it; now the click passes
        // through to what lies beneath and reaches the row's tap handler.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m.isOnline) {
            auto* dot = new QLabel(avatarBox);
            dot->setFixedSize(12, 12);
            dot->move(30, 30);
            setSurface(dot, {ThemeToken::noticeGreen, ThemeToken::socialSheet, std::nullopt, 6});
        }
        h->addWidget(avatarBox);
        auto* texts = new QVBoxLayout;
        auto* nameRow = new QHBoxLayout;
        auto* name = new QLabel(m.username, row);
        name->setObjectName(QStringLiteral("memberName"));
        setInk(name, ThemeToken::socialInk);
        setGroupFont(name, 14, QFont::Medium);
        nameRow->addWidget(name);
        if (m.role == GroupMemberRole::admin) {
            auto* chip = new QLabel(/*% "Admin" */ qtTrId("social_admin"), row);
            chip->setObjectName(QStringLiteral("memberAdminChip"));
            setInk(chip, ThemeToken::socialAccent);
            setSurface(chip, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 6, 0.18, 0, QMargins(6, 1, 6, 1)});
            setGroupFont(chip, 11);
            nameRow->addWidget(chip);
        }
        nameRow->addStretch(1);
        auto* state = new QLabel(presenceName(m.isOnline), row);
        // The presence green deepens on the light theme's pale sheet so the word reads.
        setInk(state, m.isOnline ? ThemeToken::socialOnline : ThemeToken::socialMutedInk);
        setGroupFont(state, 12);
        texts->addLayout(nameRow);
        texts->addWidget(state);
        h->addLayout(texts, 1);
        if (canRemove(m)) {
            auto* remove = new QPushButton(kitIconGlyph(0xe15d), row);
            remove->setObjectName(QStringLiteral("memberRemove"));
            remove->setFont(kitIconFont(20));
            setGlyphButton(remove, ThemeToken::errorMark, QMargins(1, 0, 1, 0));
            const QString username = m.username;
            // The texts are handed over as functions, so each is translated when it is asked for
            // and not when the row is built. username is copied for that reason, and kick() runs
            // from the last function, after the user has confirmed.
            connect(remove, &QPushButton::clicked, this, [this, id, username] {
                confirmGroupAction(
                    this, [] { return /*% "Remove member?" */ qtTrId("social_remove_member"); }, std::nullopt,
                    [username] {
                        return /*% "Are you sure you want to remove \"%1\" from the group?" */ qtTrId("social_are_sure_want_remove_1")
                            .arg(username);
                    },
                    [] { return /*% "Remove" */ qtTrId("social_remove"); }, ThemeToken::socialDanger,
                    [this, id, username] { kick(id, username); });
            });
            h->addWidget(remove);
        }
        rows_->addWidget(row);
    }
    // Takes up the spare height so that a short list stays at the top instead of spreading out.
    // clearRows() removes it again with the rows.
    rows_->addStretch(1);
}

// ---- JoinRequestsSheet

JoinRequestsSheet::JoinRequestsSheet(ProviderContainer& container, GroupSummary group, QWidget* parent)
    : QWidget(parent), container_(container), group_(std::move(group)) {
    setObjectName(QStringLiteral("JoinRequestsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 12, 14);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("requestsTitle"));
    auto* close = new QPushButton(kitIconGlyph(0xe5cd), this);
    close->setFont(kitIconFont(20));
    setInk(title, ThemeToken::socialInk);
    setGroupFont(title, 17, QFont::Bold);
    setGlyphButton(close, ThemeToken::socialMutedInk);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("requestsMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scrollFor(list_, this), 1);
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto* layer = enclosingModal(this)) layer->close();
    });
    followLook(this, [this, title] {
        title->setText(/*% "Join requests" */ qtTrId("social_join_requests"));

        render();
    });
    // The one fetch of this sheet, so it needs no generation number as the members sheet does:
    // there is no second reply that could arrive out of order. Later changes to requests_ are the
    // removals made in respond().
    std::weak_ptr<bool> alive = alive_;
    container_.read(groupRepositoryProvider)->getJoinRequests(group_.id, [this, alive](GroupReply<QList<Json>> r) {
        if (alive.expired()) return;
        loading_ = false;
        if (r.ok())
            requests_ = *r.value;
        else
            error_ = groupFailureText(r.error);
        render();
    });
}

JoinRequestsSheet* JoinRequestsSheet::open(ProviderContainer& container, QWidget* host, const GroupSummary& group) {
    auto* panel = new ModalPanel(0.9, 0.7, 460);
    auto* sheet = new JoinRequestsSheet(container, group, panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    openGroupModal(host, panel, false, QStringLiteral("join_requests"));
    return sheet;
}

// Sends the decision and leaves the row in place until the server has accepted it. After a failure
// the request is still listed and can be answered again. Unlike kick(), a reply that arrives after
// the sheet is gone is dropped without a snack bar.
void JoinRequestsSheet::respond(const QString& userId, bool approve) {
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    auto done = [this, alive, c, userId, approve](GroupReply<Nothing> r) {
        if (alive.expired()) return;
        if (!r.ok())
            return showGroupSnack(*c, /*% "Error: " */ qtTrId("common_error_2") + groupFailureText(r.error),
                                  SnackColour::red, 2000);
        // The id has to be read exactly as render() reads it, because the userId passed in by a
        // button is that text. Each entry with this id goes, duplicates included.
        requests_.erase(std::remove_if(requests_.begin(), requests_.end(),
                                       [&](const Json& j) { return strictjson::looseText(j, {"user_id"}).value_or(QString()) == userId; }),
                        requests_.end());
        // Red here does not mean failure: a decline that went through is reported in red as well,
        // and the wording tells them apart.
        showGroupSnack(*c, approve ? /*% "Request approved" */ qtTrId("social_request_approved")
                                   : /*% "Request declined" */ qtTrId("social_request_declined"),
                       approve ? SnackColour::green : SnackColour::red, 2000);
        render();
    };
    if (approve)
        c->read(groupRepositoryProvider)->approveRequest(group_.id, userId, done);
    else
        c->read(groupRepositoryProvider)->rejectRequest(group_.id, userId, done);
}

void JoinRequestsSheet::render() {
    // The dialog takes the social sheet and inks, as the members sheet beside it.
    setSurface(this, {ThemeToken::socialSheet, ThemeToken::socialBorder, std::nullopt, 16, -1, -1});
    clearRows(rows_);
    QString text;
    ThemeToken colour = ThemeToken::socialMutedInk;
    if (!loading_ && error_) {
        text = *error_;
        colour = ThemeToken::socialDangerInk;
    } else if (!loading_ && requests_.isEmpty())
        text = /*% "No requests." */ qtTrId("social_no_requests");
    message_->setText(text);
    setInk(message_, colour);
    setSurface(message_, {ThemeToken::socialSheet, ThemeToken::socialSheet, std::nullopt, 0, 0, 0, QMargins(18, 18, 18, 18)});
    setGroupFont(message_, 14);
    message_->setVisible(loading_ || !text.isEmpty());
    showBusyIn(message_, loading_, GroupLook::of(this).accent);
    list_->parentWidget()->parentWidget()->setVisible(text.isEmpty() && !loading_);
    // Needs no early return as in the members sheet. requests_ is filled only by a successful
    // reply, so while loading or after a failed fetch it is empty and the loop adds nothing.
    for (const auto& r : requests_) {
        const QString id = strictjson::looseText(r, {"user_id"}).value_or(QString());
        auto* row = new QWidget(list_);
        row->setObjectName(QStringLiteral("requestRow"));
        auto* h = new QHBoxLayout(row);
        UserAvatar::Options o;
        // An empty address is treated like a missing one, leaving avatarUrl unset in the options.
        const QString avatarUrl = strictjson::looseText(r, {"avatar_url"}).value_or(QString());
        if (!avatarUrl.isEmpty()) o.avatarUrl = avatarUrl;
        o.userId = id;
        o.displayName = strictjson::looseText(r, {"username"}).value_or(/*% "Guest" */ qtTrId("common_guest"));
        o.size = 36;
        h->addWidget(new UserAvatar(o, &container_, row));
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(*o.displayName, row);
        setInk(name, ThemeToken::socialInk);
        setGroupFont(name, 0, QFont::DemiBold);
        auto* want = new QLabel(/*% "Wants to join the group" */ qtTrId("social_wants_join_group"), row);
        setInk(want, ThemeToken::socialMutedInk);
        setGroupFont(want, 12);
        texts->addWidget(name);
        texts->addWidget(want);
        h->addLayout(texts, 1);
        auto* decline = new QPushButton(kitIconGlyph(0xe5cd), row);
        decline->setObjectName(QStringLiteral("requestDecline"));
        decline->setToolTip(/*% "Decline" */ qtTrId("social_decline"));
        decline->setFont(kitIconFont(20));
        setGlyphButton(decline, ThemeToken::errorMark, QMargins(1, 0, 1, 0));
        auto* approve = new QPushButton(kitIconGlyph(0xe5ca), row);
        approve->setObjectName(QStringLiteral("requestApprove"));
        approve->setToolTip(/*% "Approve" */ qtTrId("social_approve"));
        approve->setFont(kitIconFont(20));
        setGlyphButton(approve, ThemeToken::noticeGreen, QMargins(1, 0, 1, 0));
        connect(decline, &QPushButton::clicked, this, [this, id] { respond(id, false); });
        connect(approve, &QPushButton::clicked, this, [this, id] { respond(id, true); });
        h->addWidget(decline);
        h->addWidget(approve);
        rows_->addWidget(row);
    }
    rows_->addStretch(1);
}

}  // namespace pelvaro

#include "moc_group_members_sheet.cpp"
