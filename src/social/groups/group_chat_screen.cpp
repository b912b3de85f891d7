/*
 * Shows one group's chat as a sheet: a self-painted, scrolling message list between a header and
 * an input bar. The chat notifier owns the messages; each state change goes through
 * onChatStateChanged into GroupMessageList::setMessages, which lays out rows in content
 * coordinates that painting, hit testing and card placement then share. User actions travel back
 * as signals from the list or as calls to the chat and group repository. Replies may arrive after
 * the sheet is gone, so those callbacks test a weak token before they touch the screen. Shared
 * games are the exception to painting: they are real child widgets moved along with the scroll.
 */
#include "social/groups/group_chat_screen.h"
#include "shared/player/player_dialogs.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "social/groups/group_members_sheet.h"
#include "social/groups/group_ui_support.h"
#include "social/groups/shared_game_card.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>


namespace pelvaro {

namespace {

constexpr int kAvatar = 34;
constexpr int kPad = 12;
constexpr int kBubblePad = 10;

QFont bodyFont() { return kitTextFont(14); }
QFont smallFont() { return kitTextFont(11); }
QFont nameFont() { return kitTextFont(12, QFont::DemiBold); }

// Escaping has to come first: done after the replacement, it would turn the inserted br tags into
// visible text.
QString htmlEscape(const QString& t) { return t.toHtmlEscaped().replace('\n', QStringLiteral("<br>")); }

}  // namespace

// Splits a text into plain pieces and mentions, in order; an empty userId marks a plain piece. "Hi
// @[Ann](user:7)!" gives "Hi ", then "Ann" with id "7", then "!": the match starts at 3 and ends
// at 17, so the tail begins at 17. Empty pieces between adjacent mentions are not added, and an
// empty text gives an empty list.
QList<MentionSpan> mentionSpans(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("@\\[(.+?)\\]\\(user:([^)]+)\\)"));
    QList<MentionSpan> spans;
    qsizetype end = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > end) spans.append({text.mid(end, m.capturedStart() - end), QString()});
        spans.append({m.captured(1), m.captured(2)});
        end = m.capturedEnd();
    }
    if (end < text.size()) spans.append({text.mid(end), QString()});
    return spans;
}

// Decides which rows carry a name and an avatar. The index must be valid. With senders B, B, me, B
// the answers are true, false, false, true: only the message directly before counts, and the
// user's own and system messages never start a run.
bool startsSenderRun(const QList<GroupMessage>& messages, int index, const QString& myUserId) {
    const GroupMessage& m = messages[index];
    if (m.type == GroupMessageType::system || m.fromUserId == myUserId) return false;
    return index == 0 || messages[index - 1].fromUserId != m.fromUserId;
}

QString bubbleTime(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("HH:mm")); }

QString groupIdLine(const GroupSummary& group) {
    return QStringLiteral("ID: ") + group.id.left(8) + QStringLiteral("... • ") + memberCountText(group.memberCount);
}

// An item with an empty value stands for a separator. The other values are the keys onMenuAction
// compares against, so a change here needs the same change there. A group that is not private gets
// the copy entry alone.
QList<GroupMenuItem> groupMenuItems(const GroupSummary& group, bool requireApproval) {
    QList<GroupMenuItem> items{{QStringLiteral("copy_id"), /*% "Copy group ID" */ qtTrId("social_copy_group_id")}};
    if (!group.isPrivate()) return items;
    items.append({QString(), QString()});
    items.append({QStringLiteral("change_avatar"), /*% "Change group picture" */ qtTrId("social_change_group_picture")});
    items.append({QStringLiteral("manage_requests"), /*% "Join requests" */ qtTrId("social_join_requests")});
    items.append({QStringLiteral("toggle_approval"), requireApproval ? /*% "Turn off approval" */ qtTrId("social_turn_off_approval")
                                                                  : /*% "Turn on approval" */ qtTrId("social_turn_approval")});
    items.append({QString(), QString()});
    items.append({QStringLiteral("leave_group"), /*% "Leave group" */ qtTrId("social_leave_group")});
    items.append({QStringLiteral("delete_group"), /*% "Delete group" */ qtTrId("social_delete_group")});
    return items;
}

// ---- GroupMessageList

struct GroupMessageList::Row {
    int index = -1;  // into messages_; -1 for the loading row
    // Rows follow each other without gaps: top plus height is the top of the next row. rowAt
    // relies on this order for its binary search.
    int top = 0;
    int height = 0;
    QRect bubble;  // content coordinates
    QRect avatar;
    QRect name;
    QRect text;
    bool own = false;
    // True on the first message of a run by another user; the avatar and name rectangles are set
    // only then and stay empty otherwise, so hit tests on them fail by themselves.
    bool sender = false;
    bool system = false;
    // Set only when the invite text could be parsed; an unreadable invite is laid out and painted
    // as an ordinary text message.
    bool game = false;
    // Not owned by the row: cards_ keeps the card across layouts. It stays null when no container
    // was found for the list.
    SharedGameCard* card = nullptr;
    // Present on system rows only. Painting and mentionAt use the same laid-out document, so a
    // click hits the link that is seen.
    mutable std::shared_ptr<QTextDocument> doc;
};

GroupMessageList::GroupMessageList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("groupMessageList"));
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events would arrive only while a button is held and the hand cursor
    // could not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(this);
    // nearStart fires on every value change within the top 120 pixels, so one scroll can emit it
    // many times. atLatestChanged fires only when the answer flips, with wasAtLatest_ remembering
    // the last one sent.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v < 120 && !messages_.isEmpty()) emit nearStart();
        const bool at = isAtLatest();
        if (at != wasAtLatest_) {
            wasAtLatest_ = at;
            emit atLatestChanged(at);
        }
    });
}

// Defined here because Row is complete only in this file, and destroying the rows needs the full
// type.
GroupMessageList::~GroupMessageList() = default;

int GroupMessageList::rowCount() const { return int(rows_.size()); }

// Rows too few to fill the view sit at its foot, above the field, as the
// latest message does in a long chat: the band left is above the first row.
int GroupMessageList::viewOffset() const {
    // Content y minus this offset gives viewport y. With a view of 600, content of 200 and the bar
    // at 0 the offset is -400, so a row at content y 12 is drawn at 412. Once the content fills
    // the view the second term is 0 and the offset is the scroll value.
    return verticalScrollBar()->value() - std::max(0, viewport()->height() - contentHeight_);
}

void GroupMessageList::setMessages(const QList<GroupMessage>& messages, bool loading, const QString& myUserId) {
    // Position and height must be read before relayout, which changes the scroll range and thereby
    // may change the value as well.
    const bool follow = isAtLatest();
    const int oldHeight = contentHeight_;
    const int oldValue = verticalScrollBar()->value();
    // An older page is recognised by an unchanged last message and a longer list. A new message at
    // the end changes the last id and falls to the follow case instead. If neither applies, the
    // scroll value is left alone apart from the clamping to the new range.
    const bool prepended = !messages_.isEmpty() && !messages.isEmpty() && messages.last().id == messages_.last().id &&
                           messages.size() > messages_.size();
    messages_ = messages;
    loading_ = loading;
    myUserId_ = myUserId;
    // relayout returns early for a width it has already handled, so the stored width is spoilt to
    // force new rows for the new messages.
    laidOutWidth_ = -1;
    relayout();
    if (prepended)
        verticalScrollBar()->setValue(oldValue + (contentHeight_ - oldHeight));  // older page: keep what was read in place
    else if (follow)
        scrollToLatest();
    viewport()->update();
}

void GroupMessageList::scrollToLatest() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

bool GroupMessageList::isAtLatest() const {
    // A slack of 24 pixels still counts as the end, so a tiny scroll does not stop the list from
    // following. With content shorter than the view the maximum is 0 and the answer is true.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum() - 24;
}

// Rebuilds all rows for the current width, running y down from the top padding. It does nothing
// when the width is unchanged, so a caller with new content must reset laidOutWidth_ first. The
// scroll range is set once the full height is known, then unused cards go and the rest are placed.
void GroupMessageList::relayout() {
    const int width = viewport()->width();
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    rows_.clear();
    rows_.reserve(messages_.size() + 1);
    int y = kPad;
    if (loading_) {
        // The loading row keeps index -1, so code that looks up messages_ has to test the index
        // first.
        Row r;
        r.top = y;
        r.height = 28;
        rows_.push_back(r);
        y += r.height;
    }
    const QFontMetrics body(bodyFont());
    const QFontMetrics small(smallFont());
    const QFontMetrics nameMetrics(nameFont());
    // The width left after both paddings, the avatar and its gap, times 0.78, but at least 120. A
    // viewport of 400 leaves 334 and gives 260.
    const int maxBubble = qMax(120, int((width - 2 * kPad - kAvatar - 8) * 0.78));
    for (int i = 0; i < messages_.size(); ++i) {
        const GroupMessage& m = messages_[i];
        Row r;
        r.index = i;
        r.top = y;
        r.system = m.type == GroupMessageType::system;
        if (r.system) {
            // A system pill keeps 24 pixels free on each side and stops growing at 460. At a width
            // of 400 that is 352, of which 332 is for the text.
            const int w = qMin(width - 4 * kPad, 460);
            auto doc = std::make_shared<QTextDocument>();
            doc->setDefaultFont(kitTextFont(12));
            doc->setDocumentMargin(0);
            doc->setTextWidth(w - 2 * kBubblePad);
            QString html = QStringLiteral("<div align='center' style='line-height:135%'>");
            for (const auto& s : mentionSpans(m.text)) {
                // The id is escaped for the attribute and the label for the text, so neither can
                // break the markup. mentionAt later reads the id back from the "user:" link.
                if (s.userId.isEmpty())
                    html += htmlEscape(s.text);
                else
                    html += QStringLiteral("<a href='user:%1'><b>%2</b></a>").arg(s.userId.toHtmlEscaped(), htmlEscape(s.text));
            }
            html += QStringLiteral("</div>");
            doc->setHtml(html);
            // The first text width fixes the wrapping; the ideal width then shrinks the pill to
            // its longest line, with 2 pixels to spare. The width is set again so that centring
            // happens inside the shrunken pill, and the height is read only after that.
            const int textW = qMin(w - 2 * kBubblePad, int(doc->idealWidth()) + 2);
            doc->setTextWidth(textW);
            const int h = int(doc->size().height()) + 2 * 6;
            r.bubble = QRect((width - textW) / 2 - kBubblePad, y, textW + 2 * kBubblePad, h);
            r.text = r.bubble.adjusted(kBubblePad, 6, -kBubblePad, -6);
            r.doc = doc;
            r.height = h + 10;
            rows_.push_back(std::move(r));
            y += rows_.back().height;
            continue;
        }
        r.own = m.fromUserId == myUserId_;
        r.sender = startsSenderRun(messages_, i, myUserId_);
        r.game = m.type == GroupMessageType::game_invite && SharedGame::fromText(m.text).has_value();
        if (r.game) r.card = cardFor(m);
        int top = y + (r.sender ? 6 : 2);
        // Messages of others leave the avatar column free even when no avatar is drawn, so all
        // bubbles of a run line up. Own bubbles are placed from the right edge further down.
        const int left = r.own ? 0 : kPad + kAvatar + 8;
        if (r.sender) {
            r.name = QRect(left + 4, top, maxBubble, nameMetrics.height());
            top += nameMetrics.height() + 2;
        }
        QSize content;
        if (r.game) {
            // A game bubble takes its height from the card, measured after the width is fixed.
            // Without a card, 92 pixels are reserved.
            const int w = qMin(maxBubble - 2 * kBubblePad, 280);
            if (r.card) r.card->setFixedWidth(w);
            content = QSize(w, r.card ? r.card->sizeHint().height() : 92);
        } else {
            // The huge height only keeps the measurement from being limited; the width does the
            // wrapping. The flags and font must match the drawText call in paintEvent, or text
            // would wrap differently from the space reserved for it.
            const QRect b = body.boundingRect(QRect(0, 0, maxBubble - 2 * kBubblePad, 100000), Qt::TextWordWrap, m.text);
            // A very short message still gets room for its time line, so "ok" is as wide as
            // "00:00" plus 4 pixels.
            content = QSize(qMax(b.width(), small.horizontalAdvance(QStringLiteral("00:00")) + 4), b.height());
        }
        const int bw = content.width() + 2 * kBubblePad;
        // Content, one line of small type for the time, 7 pixels of padding above and below, and 2
        // between text and time.
        const int bh = content.height() + small.height() + 2 * 7 + 2;
        const int bx = r.own ? width - kPad - bw : left;
        r.bubble = QRect(bx, top, bw, bh);
        r.text = QRect(bx + kBubblePad, top + 7, content.width(), content.height());
        // QRect::bottom() is the last pixel row inside the rectangle, hence the +1: the avatar
        // ends on the same pixel row as the bubble.
        if (r.sender) r.avatar = QRect(kPad, r.bubble.bottom() - kAvatar + 1, kAvatar, kAvatar);
        // As bottom() is inclusive, the 3 leaves 2 blank pixels under the bubble. With the 2 or 6
        // pixels on top of the next row, bubbles of one run stand 4 apart, and a new sender's name
        // starts 8 below.
        r.height = (r.bubble.bottom() - y) + 3;
        y += r.height;
        rows_.push_back(std::move(r));
    }
    contentHeight_ = y + kPad;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, contentHeight_ - viewport()->height()));
    // Runs after the rows are rebuilt, so a card is deleted only when no row points to it. The
    // cards that stay are the same widgets as before, which spares them being recreated on each
    // state change or resize.
    for (auto it = cards_.begin(); it != cards_.end();) {
        const bool kept = std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.card == it.value(); });
        if (kept) {
            ++it;
        } else {
            delete it.value();
            it = cards_.erase(it);
        }
    }
    placeCards();
}

// Cards are keyed by message id: a known id returns its existing card, even if the message text
// has changed since. The viewport is the parent, which puts the card in the coordinates placeCards
// uses.
SharedGameCard* GroupMessageList::cardFor(const GroupMessage& message) {
    if (auto* card = cards_.value(message.id)) return card;
    ProviderContainer* container = containerOf(this);
    if (!container) return nullptr;
    // The click handler keeps its own copy because messages_ is replaced by each setMessages while
    // the card may live on.
    const GroupMessage copy = message;
    auto* card = new SharedGameCard(*container, message.text, [this, copy] { emit sharedGameRequested(copy); }, viewport());
    cards_.insert(message.id, card);
    return card;
}

// Cards are widgets and do not move with the painting, so this has to run after every layout,
// resize and scroll.
void GroupMessageList::placeCards() {
    const int offset = viewOffset();
    for (const Row& r : rows_) {
        if (!r.card) continue;
        r.card->setGeometry(QRect(r.text.topLeft() - QPoint(0, offset), QSize(r.text.width(), r.text.height())));
        r.card->show();
    }
}

SharedGameCard* GroupMessageList::gameCard(int row) const { return rows_[row].card; }

int GroupMessageList::rowAt(int contentY) const {
    // Finds the first row that starts below the point and steps back one. With tops 12, 40 and 90,
    // a y of 50 stops at the third row and gives row 1. Points in the top padding, under the last
    // row or in the empty band of a short chat give -1.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), contentY, [](int y, const Row& r) { return y < r.top; });
    if (it == rows_.begin()) return -1;
    const int i = int(std::distance(rows_.begin(), it)) - 1;
    return contentY < rows_[i].top + rows_[i].height ? i : -1;
}

QRect GroupMessageList::avatarRect(int row) const {
    return rows_[row].avatar.translated(0, -viewOffset());
}
QRect GroupMessageList::bubbleRect(int row) const {
    return rows_[row].bubble.translated(0, -viewOffset());
}

// Takes a viewport point, as the mouse events deliver it, and moves it into the document of the
// row. The result is the id behind "user:"; rows without a document, and points off a link, give
// nothing.
std::optional<QString> GroupMessageList::mentionAt(int row, const QPoint& p) const {
    const Row& r = rows_[row];
    if (!r.doc) return std::nullopt;
    const QPoint local = p + QPoint(0, viewOffset()) - r.text.topLeft();
    const QString anchor = r.doc->documentLayout()->anchorAt(local);
    if (!anchor.startsWith(QLatin1String("user:"))) return std::nullopt;
    return anchor.mid(5);
}

void GroupMessageList::resizeEvent(QResizeEvent* event) {
    // Asked before the base class and relayout run, since a new range would change the answer. A
    // reader at the end thus stays there while the sheet changes size.
    const bool follow = isAtLatest();
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // A new height alone keeps the rows, not the scroll range or the cards' places.
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, contentHeight_ - viewport()->height()));
    placeCards();
    if (follow) scrollToLatest();
}

void GroupMessageList::scrollContentsBy(int, int) {
    // The pixels are not shifted; the view is repainted at the new offset, and the cards must move
    // in the same step to stay inside their bubbles.
    placeCards();
    viewport()->update();
}

// Paints from the first visible row to the first one below the view, using only the rectangles
// made by relayout. Nothing is measured for placement here, so a geometry change belongs there.
void GroupMessageList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const GroupLook look = GroupLook::of(this);
    const int offset = viewOffset();
    const int h = viewport()->height();
    // In a short chat, or with the top padding in view, the offset hits no row and rowAt gives -1;
    // painting then begins at the first row.
    int i = qMax(0, rowAt(offset));
    if (i == 0 && !rows_.empty() && rows_[0].top > offset) i = 0;
    const QFontMetrics small(smallFont());
    for (; i < int(rows_.size()); ++i) {
        const Row& r = rows_[i];
        if (r.top - offset > h) break;
        if (r.index < 0) {
            p.setPen(look.accent);
            p.setFont(smallFont());
            p.drawText(QRect(0, r.top - offset, viewport()->width(), r.height), Qt::AlignCenter, QStringLiteral("…"));
            continue;
        }
        const GroupMessage& m = messages_[r.index];
        const QRect bubble = r.bubble.translated(0, -offset);
        if (r.system) {
            QPainterPath pill;
            pill.addRoundedRect(bubble, 12, 12);
            p.fillPath(pill, withOpacity(look.card, 0.7));
            p.save();
            p.translate(r.text.topLeft() - QPoint(0, offset));
            QAbstractTextDocumentLayout::PaintContext ctx;
            // The colour is handed over at paint time, so a change of look needs a repaint rather
            // than new documents.
            ctx.palette.setColor(QPalette::Text, look.secondary);
            ctx.palette.setColor(QPalette::Link, look.accent);
            r.doc->documentLayout()->draw(&p, ctx);
            p.restore();
            continue;
        }
        if (r.sender) {
            p.setFont(nameFont());
            p.setPen(look.accent);
            p.drawText(r.name.translated(0, -offset), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(nameFont()).elidedText(m.fromUsername, Qt::ElideRight, r.name.width()));
            const QRect a = r.avatar.translated(0, -offset);
            QPainterPath circle;
            circle.addEllipse(QRectF(a));
            p.fillPath(circle, withOpacity(look.accent, 0.8));
            p.setPen(Qt::white);
            const QString letters = userAvatarInitials(m.fromUsername, m.fromUserId);
            p.setFont(initialsFont(kitTextFont(13, QFont::Bold), letters, a.width()));
            p.drawText(a, Qt::AlignCenter, letters);
        }
        // Rounded all round but the corner next to the sender.
        const qreal rad = 14, small_ = 4;
        QPainterPath path;
        const QRectF b(bubble);
        // The tight corner is bottom left for others and bottom right for own messages. Each
        // quadTo uses the rectangle's corner as its control point, so the radii here are the only
        // thing that shapes it.
        const qreal bl = r.own ? rad : small_, br = r.own ? small_ : rad;
        path.moveTo(b.left() + rad, b.top());
        path.lineTo(b.right() - rad, b.top());
        path.quadTo(b.right(), b.top(), b.right(), b.top() + rad);
        path.lineTo(b.right(), b.bottom() - br);
        path.quadTo(b.right(), b.bottom(), b.right() - br, b.bottom());
        path.lineTo(b.left() + bl, b.bottom());
        path.quadTo(b.left(), b.bottom(), b.left(), b.bottom() - bl);
        path.lineTo(b.left(), b.top() + rad);
        path.quadTo(b.left(), b.top(), b.left() + rad, b.top());
        p.fillPath(path, r.own ? look.own : look.card);
        const QRect text = r.text.translated(0, -offset);
        // For a game the card widget covers this area, so only the bubble and the time are
        // painted.
        if (!r.game) {
            p.setPen(look.text);
            p.setFont(bodyFont());
            p.drawText(text, Qt::TextWordWrap, m.text);
        }
        p.setPen(look.secondary);
        p.setFont(smallFont());
        p.drawText(QRect(bubble.left(), text.bottom() + 2, bubble.width() - kBubblePad, small.height() + 4),
                   Qt::AlignRight | Qt::AlignVCenter, bubbleTime(m.createdAt));
    }
}

void GroupMessageList::mouseMoveEvent(QMouseEvent* event) {
    // The tests below mirror those in mouseReleaseEvent; the two must change together, or the hand
    // would appear where a click does nothing. The loading row needs no check, as all its flags
    // are false.
    const int row = rowAt(event->pos().y() + viewOffset());
    bool hand = false;
    if (row >= 0) {
        const Row& r = rows_[row];
        hand = (r.sender && (avatarRect(row).contains(event->pos()) || r.name.translated(0, -viewOffset()).contains(event->pos()))) ||
               (r.system && mentionAt(row, event->pos())) || (r.game && bubbleRect(row).contains(event->pos()));
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void GroupMessageList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int row = rowAt(event->pos().y() + viewOffset());
    // The index test protects the lookup in messages_, which would otherwise be read at -1 for the
    // loading row.
    if (row < 0 || rows_[row].index < 0) return;
    const Row& r = rows_[row];
    const GroupMessage& m = messages_[r.index];
    if (r.system) {
        if (const auto id = mentionAt(row, event->pos())) emit profileRequested(*id);
        return;
    }
    if (r.sender && (avatarRect(row).contains(event->pos()) ||
                     r.name.translated(0, -viewOffset()).contains(event->pos()))) {
        emit profileRequested(m.fromUserId);
        return;
    }
    // Catches clicks on the bubble around the card; the card reports its own through the handler
    // from cardFor, and both end in the same signal.
    if (r.game && bubbleRect(row).contains(event->pos())) emit sharedGameRequested(m);
}

// ---- GroupChatScreen

GroupChatScreen::GroupChatScreen(ProviderContainer& container, GroupSummary group, QWidget* parent)
    : QWidget(parent), container_(container), group_(std::move(group)) {
    setObjectName(QStringLiteral("GroupChatScreen"));
    // Picture and approval are copied out because they can change while the sheet is open; group_
    // stays as it was when opened.
    avatarUrl_ = group_.avatarUrl;
    requireApproval_ = group_.requireApproval;
    // The hold comes before the read and lasts as long as the screen, so the chat of this group is
    // not dropped while it is shown.
    chatHold_ = groupChatProvider.hold(container_, group_.id);
    chat_ = container_.read(groupChatProvider(group_.id));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("groupChatHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(8, 8, 8, 8);
    back_ = new QPushButton(kitIconGlyph(0xe5c4), header_);
    back_->setObjectName(QStringLiteral("groupChatBack"));
    back_->setFont(kitIconFont(22));
    avatar_ = new GroupAvatar(group_, 40, header_);
    auto* titleBox = new QWidget(header_);
    titleBox->setObjectName(QStringLiteral("groupChatTitle"));
    titleBox->setCursor(Qt::PointingHandCursor);
    auto* titles = new QVBoxLayout(titleBox);
    titles->setContentsMargins(6, 0, 0, 0);
    titles->setSpacing(1);
    name_ = new QLabel(group_.name, titleBox);
    name_->setObjectName(QStringLiteral("groupChatName"));
    idLine_ = new QLabel(titleBox);
    idLine_->setObjectName(QStringLiteral("groupChatIdLine"));
    titles->addWidget(name_);
    titles->addWidget(idLine_);
    // The title box is a plain widget without a click signal, so eventFilter watches it and knows
    // it by its object name.
    titleBox->installEventFilter(this);
    members_ = new QPushButton(kitIconGlyph(0xe7fb), header_);
    members_->setObjectName(QStringLiteral("groupChatMembers"));
    members_->setFont(kitIconFont(22));
    menu_ = new QPushButton(kitIconGlyph(0xe5d4), header_);
    menu_->setObjectName(QStringLiteral("groupChatMenu"));
    menu_->setFont(kitIconFont(22));
    menuDot_ = new QLabel(menu_);
    menuDot_->setObjectName(QStringLiteral("groupChatRequestsDot"));
    menuDot_->setFixedSize(9, 9);
    menuDot_->move(24, 4);
    setSurface(menuDot_, {ThemeToken::socialOrange, ThemeToken::socialOrange, std::nullopt, 4, -1, 0});
    menuDot_->setVisible(group_.pendingRequestsCount > 0);
    headerRow->addWidget(back_);
    headerRow->addWidget(avatar_);
    headerRow->addWidget(titleBox, 1);
    headerRow->addWidget(members_);
    headerRow->addWidget(menu_);
    column->addWidget(header_);
    auto* headerLine = new QWidget(this);
    headerLine->setFixedHeight(1);
    setSurface(headerLine, {ThemeToken::socialBorder, ThemeToken::socialBorder, std::nullopt, 0, -1, 0});
    column->addWidget(headerLine);

    auto* body = new QWidget(this);
    // List, empty text and jump button share one grid cell and overlap. The button's holder is
    // created last and therefore lies on top of the list; it takes just its own size in the
    // corner.
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    list_ = new GroupMessageList(body);
    empty_ = new QLabel(body);
    empty_->setObjectName(QStringLiteral("groupChatEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    // The jump button 12 px off the list's corner.
    auto* jumpHolder = new QWidget(body);
    auto* jumpBox = new QHBoxLayout(jumpHolder);
    jumpBox->setContentsMargins(0, 0, 12, 12);
    jump_ = new QPushButton(kitIconGlyph(0xe5db), jumpHolder);
    jump_->setObjectName(QStringLiteral("groupChatJump"));
    jump_->setFont(kitIconFont(20));
    jump_->setFixedSize(26, 26);
    jump_->hide();
    jumpBox->addWidget(jump_);
    stack->addWidget(list_, 0, 0);
    stack->addWidget(empty_, 0, 0);
    stack->addWidget(jumpHolder, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addWidget(body, 1);

    errorStrip_ = new QLabel(this);
    errorStrip_->setObjectName(QStringLiteral("groupChatError"));
    errorStrip_->setAlignment(Qt::AlignCenter);
    errorStrip_->setWordWrap(true);
    errorStrip_->hide();
    column->addWidget(errorStrip_);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("groupChatInputBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 8, 10, 10);
    input_ = new QPlainTextEdit(bar);
    input_->setObjectName(QStringLiteral("groupChatInput"));
    input_->setFixedHeight(44);
    input_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_->installEventFilter(this);
    sendButton_ = new QPushButton(kitIconGlyph(0xe163), bar);
    sendButton_->setObjectName(QStringLiteral("groupChatSend"));
    sendButton_->setFont(kitIconFont(20));
    sendButton_->setFixedSize(44, 44);
    barRow->addWidget(input_, 1);
    barRow->addWidget(sendButton_);
    column->addWidget(bar);

    connect(back_, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(members_, &QPushButton::clicked, this, [this] { showMembersSheet(); });
    connect(menu_, &QPushButton::clicked, this, [this] { showMenu(); });
    connect(sendButton_, &QPushButton::clicked, this, [this] { send(); });
    connect(jump_, &QPushButton::clicked, this, [this] { list_->scrollToLatest(); });
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit gives its document height in lines, not pixels. The field grows from one
        // to four lines: with a line spacing of 18 that is 38 to 92 pixels, and longer text
        // scrolls inside.
        const int lines = qBound(1, int(input_->document()->size().height()), 4);
        input_->setFixedHeight(20 + lines * input_->fontMetrics().lineSpacing());
    });
    connect(list_, &GroupMessageList::nearStart, this, [this] { chat_->loadMessages(true); });
    connect(list_, &GroupMessageList::atLatestChanged, this, [this](bool at) { jump_->setVisible(!at && !chat_->state().messages.isEmpty()); });
    connect(list_, &GroupMessageList::profileRequested, this, [this](const QString& id) { openProfile(id); });
    connect(list_, &GroupMessageList::sharedGameRequested, this, [this](const GroupMessage& m) { openSharedGame(m); });
    connect(chat_.get(), &GroupChatNotifier::stateChanged, this,
            [this](const GroupChatState& a, const GroupChatState& b) { onChatStateChanged(a, b); });
    followLook(this, [this] { applyLook(); });
    // The first fill passes an empty previous state, so a blocked notice already waiting in the
    // chat counts as new and is shown. Every widget and chat_ must exist by now.
    onChatStateChanged(GroupChatState{}, chat_->state());
}

// The chat itself ends with its last holder (chatHold_).
GroupChatScreen::~GroupChatScreen() { QObject::disconnect(chat_.get(), nullptr, this, nullptr); }

// The sheet ignores its content's height and keeps the panel's own. The returned screen is a child
// of the panel and goes with it, so callers must not keep or delete the pointer.
GroupChatScreen* GroupChatScreen::open(ProviderContainer& container, QWidget* host, const GroupSummary& group) {
    auto* panel = new ModalPanel(1.0, 0.8, 900);
    panel->setHeightForContent(false);
    auto* screen = new GroupChatScreen(container, group, panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(screen);
    openGroupModal(host, panel, true, QStringLiteral("group_chat"));
    return screen;
}

bool GroupChatScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        // Returning true swallows the key, so sending does not also put a line break in the field.
        // Other keys go on to the input as usual.
        if (isChatSendKey(input_, static_cast<QKeyEvent*>(event))) {
            send();
            return true;
        }
    }
    if (watched->objectName() == QLatin1String("groupChatTitle") && event->type() == QEvent::MouseButtonRelease) {
        copyGroupId();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString GroupChatScreen::idLineText() const { return idLine_->text(); }
QString GroupChatScreen::inputText() const { return input_->toPlainText(); }
void GroupChatScreen::setInputText(const QString& text) { input_->setPlainText(text); }

// Runs again on each change of look, so all it does must bear repeating. Texts that depend on the
// language are set here as well.
void GroupChatScreen::applyLook() {
    for (QPushButton* b : {back_, members_, menu_}) setGlyphButton(b, ThemeToken::socialInk, QMargins(4, 4, 4, 4));
    setSurface(header_, {ThemeToken::socialCard, ThemeToken::socialCard, std::nullopt, 0, 0.9, 0});
    setInk(name_, ThemeToken::socialInk);
    setGroupFont(name_, 16, QFont::Bold);
    setInk(idLine_, ThemeToken::socialMutedInk);
    setGroupFont(idLine_, 12);
    idLine_->setText(groupIdLine(group_));
    setInk(empty_, ThemeToken::socialMutedInk);
    setGroupFont(empty_, 14);
    setInk(errorStrip_, ThemeToken::socialDangerInk);
    setSurface(errorStrip_, {ThemeToken::socialErrorSurface, ThemeToken::socialErrorSurface, std::nullopt, 0, -1, 0,
                             QMargins(6, 6, 6, 6)});
    setGroupFont(errorStrip_, 13);
    input_->setPlaceholderText(/*% "Type a message..." */ qtTrId("common_type_message"));
    if (input_->property("socialField").isNull()) setSocialField(input_, SocialField::pill);
    setInk(sendButton_, ThemeToken::onScheme);
    setSurface(sendButton_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 22, -1, 0});
    setInk(jump_, ThemeToken::onScheme);
    setSurface(jump_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 13, 0.9, 0});
    // The same state is passed twice on purpose: texts and colours are refreshed, while the
    // blocked notice compares equal and is not shown a second time.
    onChatStateChanged(chat_->state(), chat_->state());
    list_->viewport()->update();
}

// Brings the whole screen in line with the new state; the previous one serves only to tell a new
// blocked notice from an old one.
void GroupChatScreen::onChatStateChanged(const GroupChatState& previous, const GroupChatState& next) {
    const bool none = next.messages.isEmpty();
    empty_->setVisible(none);
    // The list is hidden while there are no messages, so its loading row appears only when more
    // are fetched. The first load shows the busy ring in the empty label instead.
    list_->setVisible(!none);
    if (none) {
        const GroupLook l = GroupLook::of(this);
        // The three values go in with a single arg call, so a percent sign in one of them is not
        // taken for a placeholder. The colour is fixed in the markup, which is why applyLook must
        // come through here again.
        empty_->setText(next.isLoading ? QString()
                                       : QStringLiteral("<div style='font-size:40px'>💬</div><b>%1</b><br><span style='color:%3'>%2</span>")
                                             .arg(/*% "No messages yet" */ qtTrId("common_no_messages_yet"),
                                                  /*% "Start a conversation!" */ qtTrId("social_start_conversation"),
                                                  l.secondary.name()));
    }
    showBusyIn(empty_, none && next.isLoading, GroupLook::of(this).accent, 36);
    list_->setMessages(next.messages, next.isLoading, currentUserIdOf(container_));
    errorStrip_->setVisible(next.error.has_value());
    errorStrip_->setText(next.error.value_or(QString()));
    if (next.blockedNotice && next.blockedNotice != previous.blockedNotice) {
        showGroupSnack(container_, *next.blockedNotice, SnackColour::red, 5000);
        QPointer<GroupChatScreen> self(this);
        // The notice is cleared from the event loop rather than here, so the chat state does not
        // change in the middle of its own change signal. The pointer covers a screen closed before
        // the call runs.
        QMetaObject::invokeMethod(this, [self] { if (self) self->chat_->clearBlockedNotice(); }, Qt::QueuedConnection);
    }
}

// Blank text is dropped, but anything else is sent untrimmed. The field is emptied only after the
// outcome says sent; with other outcomes the text stays for another try.
void GroupChatScreen::send() {
    const QString text = input_->toPlainText();
    if (text.trimmed().isEmpty()) return;
    // The weak token expires together with the screen. The callback must test it before using any
    // member, since the answer can come after the sheet was closed. The group requests below
    // follow the same pattern.
    std::weak_ptr<bool> alive = alive_;
    chat_->sendText(text, [this, alive, text](GroupSendOutcome outcome) {
        if (alive.expired()) return;
        if (outcome == GroupSendOutcome::sent) {
            // Only what was sent goes: text typed meanwhile stays.
            if (input_->toPlainText() == text) input_->clear();
            list_->scrollToLatest();
        } else if (outcome == GroupSendOutcome::notConnected) {
            showGroupSnack(container_,
                           /*% "Not sent: not connected to the server" */ qtTrId("social_not_sent_not_connected_server"),
                           SnackColour::red, 4000);
        }
    });
}

void GroupChatScreen::copyGroupId() {
    // The clipboard gets the full id, while the header line shows just its first eight characters.
    QApplication::clipboard()->setText(group_.id);
    showGroupSnack(container_, /*% "Group ID copied: " */ qtTrId("social_group_id_copied") + group_.id, SnackColour::green, 2000);
}

void GroupChatScreen::openProfile(const QString& userId) {
    // Mentions in system messages can name the user too, so the own id is filtered here and not
    // only in the list.
    if (userId.isEmpty() || userId == currentUserIdOf(container_)) return;
    container_.read(playerProfileDialogProvider)->open(this, userId);
}

void GroupChatScreen::openSharedGame(const GroupMessage& message) {
    // Routed pages lie under the modal layer: the sheet goes first.
    (void)pelvaro::openSharedGame(container_, message.text, [this] { closeScreen(); });
}

void GroupChatScreen::closeScreen() {
    // Outside a modal layer there is nothing to close and the call has no effect.
    if (auto* layer = enclosingModal(this)) layer->close();
}

void GroupChatScreen::showMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("groupChatMenuPopup"));
    const GroupLook l = GroupLook::of(this);
    // The menu in the sheet's card and ink, the hovered entry tinted with the accent.
    QPalette palette = menu.palette();
    // Both groups get the same colours, so the menu does not change its look when its window loses
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, l.card);
        palette.setColor(group, QPalette::Base, l.card);
        palette.setColor(group, QPalette::WindowText, l.text);
        palette.setColor(group, QPalette::Text, l.text);
        palette.setColor(group, QPalette::ButtonText, l.text);
        palette.setColor(group, QPalette::Highlight, withOpacity(l.accent, 0.25));
        palette.setColor(group, QPalette::HighlightedText, l.text);
    }
    menu.setPalette(palette);
    for (const auto& item : groupMenuItems(group_, requireApproval_)) {
        if (item.value.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(item.label);
        // The choice is recognised by this value and not by the label, which depends on the
        // language.
        a->setData(item.value);
    }
    // exec waits until the menu closes and gives null when it is dismissed, in which case nothing
    // happens.
    if (QAction* chosen = menu.exec(menu_->mapToGlobal(QPoint(0, menu_->height())))) onMenuAction(chosen->data().toString());
}

// Takes the values from groupMenuItems; an unknown one is ignored.
void GroupChatScreen::onMenuAction(const QString& value) {
    if (value == QLatin1String("copy_id")) copyGroupId();
    else if (value == QLatin1String("change_avatar")) changeAvatar();
    else if (value == QLatin1String("manage_requests")) openJoinRequests();
    else if (value == QLatin1String("toggle_approval")) toggleApproval();
    else if (value == QLatin1String("leave_group")) confirmLeave();
    else if (value == QLatin1String("delete_group")) confirmDelete();
}

// Picks a file, turns it into a data URL, uploads it, refreshes the groups list and only then
// shows the new picture. An empty path, from no picker or no choice, ends it silently.
void GroupChatScreen::changeAvatar() {
    const auto picker = container_.read(groupPicturePickerProvider);
    const QString path = picker ? picker(this) : QString();
    if (path.isEmpty()) return;
    QFile file(path);
    // A file that cannot be opened becomes empty bytes, which leaves the decision about bad input
    // to groupPictureDataUrl in one place.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const auto dataUrl = groupPictureDataUrl(bytes);
    if (!dataUrl) return showGroupSnack(container_, /*% "Error: Could not read the picture" */ qtTrId("social_error_could_not_read_picture"), SnackColour::red, 4000);
    std::weak_ptr<bool> alive = alive_;
    // The container is captured separately because it is needed after the screen may be gone; it
    // must outlive the request.
    ProviderContainer* c = &container_;
    c->read(groupRepositoryProvider)->uploadAvatar(group_.id, *dataUrl, [this, alive, c](GroupReply<std::optional<QString>> reply) {
        if (!reply.ok()) {
            if (!alive.expired()) showGroupSnack(*c, groupFailureText(reply.error), SnackColour::red, 4000);
            return;
        }
        // The outer optional is read only after ok(). The inner one may still be empty: the upload
        // then counts as done, but the picture on screen stays as it is.
        const std::optional<QString> url = *reply.value;
        // The refresh starts without testing the token, so the groups list is brought up to date
        // even if the sheet was closed during the upload.
        c->notifier(groupsListProvider).refresh([this, alive, c, url] {
            if (alive.expired()) return;
            if (url) {
                avatarUrl_ = url;
                avatar_->setAvatarUrl(url);
            }
            showGroupSnack(*c, /*% "Group picture updated!" */ qtTrId("social_group_picture_updated"), SnackColour::green, 4000);
        });
    });
}

// The new value is fixed when the request starts, but requireApproval_ takes it only after the
// server has agreed and the list is refreshed. Until then, and after a failure, the menu keeps
// offering the same switch.
void GroupChatScreen::toggleApproval() {
    const bool value = !requireApproval_;
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    c->read(groupRepositoryProvider)->setRequireApproval(group_.id, value, [this, alive, c, value](GroupReply<Nothing> reply) {
        if (!reply.ok()) {
            if (!alive.expired()) showGroupSnack(*c, groupFailureText(reply.error), SnackColour::red, 4000);
            return;
        }
        c->notifier(groupsListProvider).refresh([this, alive, c, value] {
            if (alive.expired()) return;
            requireApproval_ = value;
            showGroupSnack(*c, value ? /*% "Join approval turned on" */ qtTrId("social_join_approval_turned")
                                     : /*% "Join approval turned off" */ qtTrId("social_join_approval_turned_off"),
                           SnackColour::green, 4000);
        });
    });
}

void GroupChatScreen::openJoinRequests() { JoinRequestsSheet::open(container_, this, group_); }

void GroupChatScreen::confirmLeave() {
    // The message function holds its own copy of the name and does not reach back into the screen.
    const QString name = group_.name;
    confirmGroupAction(
        this, [] { return /*% "Leave group?" */ qtTrId("social_leave_group_2"); }, std::nullopt,
        [name] {
            return /*% "Are you sure you want to leave \"%1\"?" */ qtTrId("social_are_sure_want_leave_1")
                .arg(name);
        },
        [] { return /*% "Leave group" */ qtTrId("social_leave_group"); }, ThemeToken::socialOrange,
        [this] { leaveOrDelete(false); });
}

void GroupChatScreen::confirmDelete() {
    confirmGroupAction(
        this, [] { return /*% "Delete group?" */ qtTrId("social_delete_group_2"); }, ThemeToken::socialDangerInk,
        [] {
            return /*% "This cannot be undone. All messages and members will be removed." */ qtTrId("social_cannot_undone_all_messages_members");
        },
        [] { return /*% "Delete group" */ qtTrId("social_delete_group"); }, ThemeToken::socialDanger,
        [this] { leaveOrDelete(true); });
}

// Leaving and deleting differ only in the request; both share the reply handler. A failure keeps
// the sheet open with a red notice. On success the groups list is refreshed first, and the sheet
// closes when that is finished.
void GroupChatScreen::leaveOrDelete(bool remove) {
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    auto done = [this, alive, c](GroupReply<Nothing> reply) {
        if (!reply.ok()) {
            if (!alive.expired()) showGroupSnack(*c, groupFailureText(reply.error), SnackColour::red, 4000);
            return;
        }
        c->notifier(groupsListProvider).refresh([this, alive] {
            if (!alive.expired()) closeScreen();
        });
    };
    if (remove)
        c->read(groupRepositoryProvider)->deleteGroup(group_.id, done);
    else
        c->read(groupRepositoryProvider)->leaveGroup(group_.id, done);
}

void GroupChatScreen::showMembersSheet() {
    // Choosing a member goes through openProfile, so the user's own entry opens nothing here
    // either.
    GroupMembersSheet::open(container_, this, group_, [this](const QString& id) { openProfile(id); });
}

}  // namespace pelvaro

#include "moc_group_chat_screen.cpp"
