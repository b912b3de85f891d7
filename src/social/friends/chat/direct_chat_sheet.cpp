/*
 * Shows a one-to-one conversation in a sheet at the bottom of the window and sends text, stickers,
 * phrases and pictures from it. showDirectChatSheet() puts a DirectChatSheet in a panel on a modal
 * layer. The sheet listens to the signed-in user and to the conversation's history and live
 * session, and a change in one of them runs assemble(). That merges both lists by message, keeps
 * the rows it can reuse, gives them to MessageColumn for placing and reports unread messages as
 * read. Sending goes to the session notifier, and the new message comes back through the same
 * listeners. The row maps, the merged list and the nearBottom_ flag are shared by these paths, so
 * they must change together.
 */
#include "social/friends/chat/direct_chat_sheet.h"

#include "account/current_user.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "services/network_providers.h"
#include "shared/chat/chat_template.h"
#include "shared/media/image_compress_helper.h"
#include "shared/media/image_file_picker.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "social/friends/chat/chat_state.h"
#include "social/friends/friends_ui.h"
#include "social/friends/quick_profile.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pelvaro {

// A provider rather than direct calls, so the link opener and the picture picker can be replaced
// in a container. openLink() and sendImage() test the functions before calling them, so either may
// be left empty.
const StateProvider<ChatPlatform> chatPlatformProvider{"chatPlatformProvider", [](Ref&) {
    ChatPlatform p;
    p.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    p.pickImage = [](QWidget* parent) {
        return pickImageFileNow(parent);
    };
    return p;
}};

namespace {

// Falls back to "vi" while no translation table is in force.
QString languageCode() {
    const auto* table = AppLocalizations::current();
    return table ? table->languageCode() : QStringLiteral("vi");
}


// How wide a picture shows in its bubble.
constexpr int kPictureWidth = 260;

// The glyph is drawn at 55 % of the button's side, so a size of 40 gives a font of 22. Without a
// focus policy a click leaves the keyboard focus in the text field.
QPushButton* iconButton(uint glyph, const QString& name, QWidget* parent, int size = 40) {
    auto* b = new QPushButton(kitIconGlyph(glyph), parent);
    b->setObjectName(name);
    b->setFont(kitIconFont(size * 0.55));
    b->setFixedSize(size, size);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A wrapped text takes the width its longest line needs, up to what the
// bubble allows (a word-wrapped label left to itself picks a narrow column).
void fitWrappedText(QWidget* bubble, int bubbleMax) {
    // The 28 are the bubble's left and right margins of 14 each. With a bubble limit of 300, a
    // text 120 wide gets a minimum of 120, while one 500 wide gets 272 and wraps there. Labels are
    // found by the name "chatText" and the property "naturalWidth" that bodyFor() gives them.
    for (auto* l : bubble->findChildren<QLabel*>(QStringLiteral("chatText")))
        l->setMinimumWidth(std::min(l->property("naturalWidth").toInt(), std::max(0, bubbleMax - 28)));
}

// Lines are measured one by one because the label breaks at each newline. The result is the widest
// of them plus 2, so an empty text gives 2.
int naturalWidth(const QString& text, QFont font) {
    font.setWeight(QFont::DemiBold);  // links are drawn heavier: room for them
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const auto& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + 2;
}

// A chat bubble: rounded 24, the sender's lower corner 8.
class Bubble : public QWidget {
public:
    // The Maximum policy keeps the bubble from growing past its size hint, so the stretch in its
    // row takes the spare width and pushes it to one side. A change to the side margins must be
    // carried over to the 28 in fitWrappedText().
    Bubble(bool own, bool system, QWidget* parent) : QWidget(parent), own_(own), system_(system) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(14, 10, 14, 10);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    void setLook(const QColor& fill, const QColor& border) {
        fill_ = fill;
        border_ = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A system bubble gives up two more pixels at the bottom, the room its shadow needs when
        // drawn 2 lower.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, system_ ? -4 : -2);
        // A one-line bubble is lower than two big corners: they meet, never cross.
        const qreal big = std::min<qreal>(24, std::min(r.height(), r.width()) / 2), small = std::min<qreal>(8, big);
        // The small corner points at the sender: bottom right for one's own messages, bottom left
        // for the partner's. In a partner's bubble 36 high, the rectangle is 32 high, so the big
        // corners shrink from 24 to 16 and the small one stays 8.
        const qreal bl = own_ ? big : small, br = own_ ? small : big;
        QPainterPath path;
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
        path.lineTo(r.right(), r.bottom() - br);
        path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
        path.lineTo(r.left() + bl, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
        path.lineTo(r.left(), r.top() + big);
        path.quadTo(r.left(), r.top(), r.left() + big, r.top());
        // The shadow goes down before the fill, which covers it except for the strip below the
        // bubble.
        if (system_) {
            QColor shade = groupToken(this, ThemeToken::shadow);
            shade.setAlpha(30);
            p.fillPath(path.translated(0, 2), shade);
        }
        p.fillPath(path, fill_);
        p.setPen(QPen(border_, system_ ? 1.5 : 1));
        p.drawPath(path);
    }

private:
    bool own_, system_;
    QColor fill_, border_;
};

}  // namespace

// Cuts the text into plain and link pieces that joined again give the text back. A link runs up to
// the next white space, so "see LINK now" becomes "see ", the link and " now". Empty stretches are
// left out: a text that is one link yields one piece, and an empty text yields none.
QList<TextPiece> linkPieces(const QString& text) {
    static const QRegularExpression link(QStringLiteral("(https?://[^\\s]+)"));
    QList<TextPiece> out;
    qsizetype at = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > at) out.append({text.mid(at, m.capturedStart() - at), false});
        out.append({m.captured(1), true});
        at = m.capturedEnd();
    }
    if (at < text.size()) out.append({text.mid(at), false});
    return out;
}

// A key without an entry gets the speech bubble, so a phrase added elsewhere still shows with an
// emoji.
QString templateEmoji(const QString& key) {
    static const QHash<QString, QString> emoji{{"t_hello", "👋"}, {"t_resign", "🏳️"}, {"t_thinking", "⏳"},
                                               {"t_nice", "🎯"},  {"t_play", "🔄"},   {"t_well", "👏"},
                                               {"t_good", "🤝"},  {"t_noob", "🐣"}};
    return emoji.value(key, QStringLiteral("💬"));
}

// Drops a data URI header: "data:image/png;base64,AAAA" gives "AAAA". The last comma is the right
// place to cut because the Base64 alphabet has none. A text without a comma is taken whole.
QString pictureBase64(const QString& messageText) {
    const qsizetype comma = messageText.lastIndexOf(QLatin1Char(','));
    return comma >= 0 ? messageText.mid(comma + 1) : messageText;
}

// ---- the message column

// The rows top to bottom, resting on the bottom while they do not fill the
// view. A row is measured once per width and again only when its own content
// asks for it, so a new message costs one row, not all of them.
class MessageColumn : public QWidget {
public:
    explicit MessageColumn(QWidget* parent) : QWidget(parent) {}

    // Called from the sheet's event filter when the viewport is resized. Row heights depend on the
    // width alone, so a change of height keeps the measures and merely moves the rows, while a new
    // width marks them all as unmeasured.
    void setViewSize(const QSize& size) {
        if (size == view_) return;
        const bool widthChanged = size.width() != view_.width();
        view_ = size;
        if (widthChanged)
            for (auto& e : entries_) e.height = -1;
        place(0);
    }

    // The rows in order; rows already placed keep their measure.
    void setRows(const QList<QWidget*>& rows) {
        // Finds how many leading rows are the same as before. With 50 rows placed and one
        // appended, from is 50 and a single row is measured. If nothing differs the call ends
        // without any layout.
        int from = 0;
        while (from < rows.size() && from < entries_.size() && entries_[from].row == rows[from]) ++from;
        if (from == rows.size() && from == entries_.size()) return;
        QHash<QWidget*, int> known;
        // Heights are carried over by row pointer, so a row that merely moved is not measured
        // again. This relies on event() dropping the entry of a deleted row: otherwise a new row
        // at the same address would inherit the old height.
        for (const auto& e : std::as_const(entries_)) known.insert(e.row, e.height);
        QList<Entry> next;
        next.reserve(rows.size());
        for (int i = 0; i < from; ++i) next.append(entries_[i]);
        for (int i = from; i < rows.size(); ++i) {
            QWidget* row = rows[i];
            if (!known.contains(row)) row->installEventFilter(this);
            next.append({row, known.value(row, -1), 0});
        }
        entries_ = std::move(next);
        place(from);
        // Shown after placing, so a new row does not appear for a moment in the wrong spot. This
        // also brings back rows that assemble() hid while it showed a status.
        for (int i = from; i < entries_.size(); ++i) entries_[i].row->show();
    }

    // A line under the rows (the sheet's status), placed while visible.
    void setFooter(QWidget* footer) { footer_ = footer; }
    // Needed after the footer is shown, hidden or changed, since setRows() returns early when the
    // rows themselves are the same.
    void refit() { place(0); }

protected:
    // Handles the two events that change the layout from outside setRows(): a child leaving and a
    // request to lay out again.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ChildRemoved) {
            // A row deleted by the sheet leaves; the next order places the rest.
            QObject* gone = static_cast<QChildEvent*>(e)->child();
            // Compares the pointer and nothing more, because a child that is being destroyed is no
            // longer a full widget here. Taking the entry out at once keeps place() from touching
            // a deleted row.
            entries_.removeIf([gone](const Entry& entry) { return entry.row == gone; });
        }
        if (e->type() == QEvent::LayoutRequest) {
            // Cleared before placing, so a row that changes later can post a new request.
            pending_ = false;
            int first = -1;
            for (int i = 0; i < entries_.size(); ++i)
                if (entries_[i].height < 0) {
                    first = i;
                    break;
                }
            // With no unmeasured row the start is the end of the list, which leaves the rows alone
            // but still measures and places the footer.
            place(first < 0 ? int(entries_.size()) : first);
        }
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A row whose content changed its size asks its layout again: measure it anew.
        if (e->type() == QEvent::LayoutRequest)
            for (auto& entry : entries_)
                if (entry.row == watched) {
                    entry.height = -1;
                    // One request serves all rows that change before it is handled: the first sets
                    // pending_ and posts, the others just mark their height.
                    if (!std::exchange(pending_, true)) QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
                    break;
                }
        return QWidget::eventFilter(watched, e);
    }

private:
    struct Entry {
        QWidget* row = nullptr;
        int height = -1;  // -1: to be measured
        int top = 0;      // from the column's content start
    };
    static constexpr int kMargin = 12, kSpacing = 8;

    // Rows with wrapped text answer for the given width, others with their size hint. The clamp
    // makes a fixed minimum count, which the status label uses to keep its height while loading.
    int measure(QWidget* row, int width) const {
        const int h = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
        return std::clamp(h, row->minimumHeight(), row->maximumHeight());
    }

    // Measures what needs it and moves the rows from `from` on where they belong.
    void place(int from) {
        // Starts no later than the first unmeasured row, since the tops of the rows below it
        // depend on its height.
        from = std::min(from, int(entries_.size()));
        for (int i = 0; i < from; ++i)
            if (entries_[i].height < 0) {
                from = i;
                break;
            }
        const int width = std::max(0, view_.width() - 2 * kMargin);
        // Tops continue from the row above the start, whose measure is known. Rows of 40 and 60
        // get the tops 0 and 48 and a content height of 108. With both margins that makes 132, so
        // in a view 500 high the shift is 368, the first row sits at 380 and the last ends at 488,
        // a margin above the bottom.
        int y = from > 0 ? entries_[from - 1].top + entries_[from - 1].height + kSpacing : 0;
        for (int i = from; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.height < 0) e.height = measure(e.row, width);
            e.top = y;
            y += e.height + kSpacing;
        }
        int content = entries_.isEmpty() ? 0 : entries_.last().top + entries_.last().height;
        int footerHeight = 0;
        if (footer_ && !footer_->isHidden()) {
            footerHeight = measure(footer_, width);
            content += (entries_.isEmpty() ? 0 : kSpacing) + footerHeight;
        }
        const int total = content + 2 * kMargin;
        // Fewer rows than fill the view rest on its bottom.
        const int shift = std::max(0, view_.height() - total);
        // A new shift moves the rows above the start too, so all of them are placed again. This
        // happens while the rows do not fill the view; after that the shift stays 0 and an
        // appended row leaves the others where they are.
        if (shift != shift_) from = 0;
        shift_ = shift;
        for (int i = from; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            const QRect r(kMargin, shift_ + kMargin + e.top, width, e.height);
            if (e.row->geometry() != r) e.row->setGeometry(r);
        }
        // The footer takes the last part of the content height, below the rows and their spacing.
        if (footerHeight > 0) footer_->setGeometry(kMargin, shift_ + kMargin + content - footerHeight, width, footerHeight);
        // The scroll area does not resize this widget, so the size set here is what gives the
        // scroll bar its range. It is at least as high as the view.
        const QSize size(view_.width(), std::max(total, view_.height()));
        if (this->size() != size) resize(size);
    }

    QList<Entry> entries_;
    QPointer<QWidget> footer_;
    QSize view_;
    // A real shift is 0 or more, so -1 makes the first place() move every row.
    int shift_ = -1;
    bool pending_ = false;
};

// ---- the sheet

DirectChatSheet::DirectChatSheet(ProviderContainer& container, QString partnerId, QString partnerName,
                                 QString partnerAvatarUrl, QWidget* parent)
    : QWidget(parent),
      container_(container),
      partnerId_(std::move(partnerId)),
      partnerName_(std::move(partnerName)),
      partnerAvatarUrl_(std::move(partnerAvatarUrl)) {
    setObjectName(QStringLiteral("DirectChatSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader();
    column->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("directChatMessages"));
    // The column sizes itself to the view: one new row must not relayout them all.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new MessageColumn(scroll_);
    list_->setObjectName(QStringLiteral("directChatList"));
    status_ = new QLabel(list_);
    status_->setObjectName(QStringLiteral("directChatStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->hide();
    // While both lists load, the footer turns.
    auto* spinning = new QHBoxLayout(status_);
    spinning->setContentsMargins(0, 8, 0, 8);
    loading_ = new ProgressRing(28, GroupLook::of(this).secondary, status_);
    loading_->setObjectName(QStringLiteral("directChatLoading"));
    loading_->hide();
    spinning->addWidget(loading_, 0, Qt::AlignCenter);
    // The column must know its footer before the first assemble(), whose status is shown in it.
    list_->setFooter(status_);
    scroll_->setWidget(list_);
    // The event filter passes the viewport's size on to the column, which has no other way to
    // learn it.
    scroll_->viewport()->installEventFilter(this);
    useThinScrollBars(scroll_);
    column->addWidget(scroll_, 1);
    // True within 100 pixels of the end. It is updated when the value changes, not when the range
    // grows, so after a new row is added below it still tells whether the reader was at the end
    // before.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        nearBottom_ = scroll_->verticalScrollBar()->maximum() - value < 100;
    });

    divider_ = new QWidget(this);
    divider_->setFixedHeight(1);
    divider_->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(divider_);
    buildTemplatePanel();
    column->addWidget(templates_);
    buildInputBar();
    column->addWidget(inputBar_);

    // A generic parameter lets one function serve the three listeners, whose values differ in
    // type. The value is ignored, as assemble() reads the current state itself.
    auto again = [this](const auto&) { assemble(); };
    const QString me = chatUserId(container_);
    container_.listen(currentUserProvider, this, again);
    if (!me.isEmpty()) {
        const QString key = conversationKey(me, partnerId_);
        container_.listen(chatHistoryProvider(key), this, again);
        container_.listen(chatSessionProvider(key), this, again);
    }
    followLook(this, [this] {
        // The rows carry the look and the language they were built in.
        restyle();
        dropRows();
        assemble();
        if (showTemplates_) {
            // toggleTemplates() flips the flag, so it is cleared first. An open panel is thereby
            // built again in place with the new texts and colours.
            showTemplates_ = false;
            toggleTemplates();
        }
    });
    // Run from the event loop once the constructor has returned, because it sets shared state
    // whose listeners should meet a finished sheet. The timer is bound to this object and is
    // dropped with it.
    QTimer::singleShot(0, this, [this] { onOpened(); });
}

DirectChatSheet::~DirectChatSheet() { disposed_ = true; }

void DirectChatSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Built before it had its window: the look of the window's container applies now.
    if (std::exchange(styledInWindow_, true)) return;
    restyle();
    dropRows();
    assemble();
}

// Deletes the rows and forgets which message each was built from, so the next assemble() builds
// them afresh; a caller must follow with one. The decoded pictures in pictures_ stay, so new rows
// need not decode them again. The column drops its own entries as the rows are destroyed.
void DirectChatSheet::dropRows() {
    for (QWidget* row : std::as_const(bubbles_)) delete row;
    bubbles_.clear();
    bubbleOf_.clear();
    shownKeys_.clear();
}

void DirectChatSheet::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("directChatHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(10);
    closeButton_ = iconButton(0xe5cd, QStringLiteral("directChatClose"), header_);
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(closeButton_);
    UserAvatar::Options o;
    if (!partnerAvatarUrl_.isEmpty()) o.avatarUrl = partnerAvatarUrl_;
    o.userId = partnerId_;
    o.displayName = partnerName_;
    o.size = 40;
    row->addWidget(new UserAvatar(o, nullptr, header_));
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("directChatName"));
    title_->setFont(kitTextFont(17, QFont::Bold));
    title_->setMinimumWidth(40);
    // The label's own width hint is ignored. It holds an elided text cut to its width, and if that
    // text helped to decide the width, the two would feed on each other.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    // The system cannot be invited to a game, so that conversation has no button and restyle()
    // tests for it.
    if (!partnerIsSystem()) {
        invite_ = new QPushButton(header_);
        invite_->setObjectName(QStringLiteral("directChatInvite"));
        invite_->setCursor(Qt::PointingHandCursor);
        invite_->setFocusPolicy(Qt::NoFocus);
        connect(invite_, &QPushButton::clicked, this,
                [this] { showInviteDialog(container_, window(), partnerId_, partnerName_); });
        row->addWidget(invite_);
    }
}

void DirectChatSheet::buildInputBar() {
    inputBar_ = new QWidget(this);
    inputBar_->setObjectName(QStringLiteral("directChatInputBar"));
    inputBar_->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(inputBar_);
    row->setContentsMargins(10, 8, 10, 10);
    row->setSpacing(8);
    // The system's conversation offers pictures, the others stickers and phrases. Just one of the
    // two buttons is created here, so code that uses them must test for null.
    if (partnerIsSystem()) {
        image_ = iconButton(0xe3f4, QStringLiteral("directChatImage"), inputBar_, 42);
        connect(image_, &QPushButton::clicked, this, [this] { sendImage(); });
        row->addWidget(image_, 0, Qt::AlignBottom);
    } else {
        toggle_ = iconButton(0xe24e, QStringLiteral("directChatTemplates"), inputBar_, 42);
        connect(toggle_, &QPushButton::clicked, this, [this] { toggleTemplates(); });
        row->addWidget(toggle_, 0, Qt::AlignBottom);
    }
    input_ = new QPlainTextEdit(inputBar_);
    input_->setObjectName(QStringLiteral("directChatInput"));
    input_->setTabChangesFocus(true);
    input_->setFixedHeight(44);
    input_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useThinScrollBars(input_);
    input_->installEventFilter(this);
    // Keys arrive at the edit itself but mouse presses at its viewport, so both are watched.
    input_->viewport()->installEventFilter(this);
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        // Grows with its lines up to about five, then scrolls.
        const int lines = std::clamp(int(input_->document()->size().height()), 1, 5);
        // For a plain text edit the document's height is a number of lines, not pixels. With a
        // line spacing of 20, one line gives 42, three give 82, and five or more stay at 122.
        input_->setFixedHeight(22 + lines * input_->fontMetrics().lineSpacing());
    });
    row->addWidget(input_, 1);
    send_ = iconButton(0xe163, QStringLiteral("directChatSend"), inputBar_, 44);
    connect(send_, &QPushButton::clicked, this, [this] { sendText(); });
    row->addWidget(send_, 0, Qt::AlignBottom);
}

// Just the empty, hidden shell; toggleTemplates() fills it when it opens.
void DirectChatSheet::buildTemplatePanel() {
    templates_ = new QWidget(this);
    templates_->setObjectName(QStringLiteral("directChatTemplatePanel"));
    templates_->setAttribute(Qt::WA_StyledBackground);
    templates_->hide();
}

void DirectChatSheet::toggleTemplates() {
    showTemplates_ = !showTemplates_;
    if (showTemplates_) {
        // Built on opening so the phrases follow the language in force.
        delete templates_->layout();
        // The old content goes before the new is added, layout first, since a widget accepts one
        // layout at a time. This would also delete the sticker buttons, so it must not run from
        // one of their click handlers.
        for (auto* child : templates_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
        auto* column = new QVBoxLayout(templates_);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(0);
        // Makes one row that scrolls sideways without bars and returns its inner widget and
        // layout. The height must leave room for the content and the margins of 4 above and below:
        // 76 for a sticker in 92, 32 for a chip in 52.
        auto strip = [this, column](int spacing, int height) {
            auto* area = new QScrollArea(templates_);
            area->setFrameShape(QFrame::NoFrame);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setWidgetResizable(true);
            area->setFixedHeight(height);
            auto* inner = new QWidget(area);
            auto* row = new QHBoxLayout(inner);
            row->setContentsMargins(12, 4, 12, 4);
            row->setSpacing(spacing);
            area->setWidget(inner);
            column->addWidget(area);
            return std::make_pair(inner, row);
        };
        auto [stickerBox, stickerRow] = strip(20, 92);
        for (const ChatTemplate* entry : chatStickers()) {
            // The dereference relies on every entry of chatStickers() having an animation path.
            // The callback supplies a plain glyph as the stand-by picture.
            QWidget* emote = buildLottieEmote(*Sticker::lottiePath(*entry), 76, [] {
                auto* fallback = new QLabel(kitIconGlyph(0xe24e));
                fallback->setFont(kitIconFont(40));
                fallback->setAlignment(Qt::AlignCenter);
                setInk(fallback, ThemeToken::socialAccent);
                return fallback;
            }, stickerBox);
            auto* b = new QPushButton(stickerBox);
            b->setObjectName(QStringLiteral("sticker_") + entry->key);
            b->setFixedSize(76, 76);
            setGlyphButton(b, ThemeToken::socialInk);
            b->setCursor(Qt::PointingHandCursor);
            emote->setParent(b);
            // The emote lies over the whole button and would take the clicks meant for it.
            emote->setAttribute(Qt::WA_TransparentForMouseEvents);
            emote->move(0, 0);
            const QString text = ChatTemplate::messageText(*entry);
            connect(b, &QPushButton::clicked, this, [this, text] {
                // Setting the flag first makes the toggle close the panel, whatever its state.
                // Closing hides the panel without deleting its children, so the clicked button
                // outlives its own signal.
                showTemplates_ = true;
                toggleTemplates();
                sendTemplate(text);
            });
            stickerRow->addWidget(b);
        }
        stickerRow->addStretch(1);
        auto* line = new QWidget(templates_);
        line->setFixedHeight(1);
        setSurface(line, {ThemeToken::socialBorder, ThemeToken::socialBorder, std::nullopt, 0, -1, 0});
        column->addWidget(line);
        auto [phraseBox, phraseRow] = strip(10, 52);
        const QString lang = languageCode();
        for (const ChatTemplate* entry : chatPhrases()) {
            auto* chip = new QPushButton(templateEmoji(entry->key) + QStringLiteral("  ") + ChatTemplate::textFor(*entry, lang), phraseBox);
            chip->setObjectName(QStringLiteral("phrase_") + entry->key);
            // One height for every chip: a corner radius over half the height is dropped by the style.
            chip->setFixedHeight(32);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFocusPolicy(Qt::NoFocus);
            setInk(chip, ThemeToken::socialInk);
            setSurface(chip, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 16, 0.12, 0.35,
                              QMargins(14, 0, 14, 0)});
            setGroupFont(chip, 0, QFont::DemiBold);
            const QString text = ChatTemplate::messageText(*entry);
            connect(chip, &QPushButton::clicked, this, [this, text] {
                showTemplates_ = true;
                toggleTemplates();
                sendTemplate(text);
            });
            phraseRow->addWidget(chip);
        }
        phraseRow->addStretch(1);
    }
    templates_->setVisible(showTemplates_);
    // The toggle button's fill depends on whether the panel is open, so the look is applied after
    // the flag has changed.
    restyle();
}

// The system's conversation is named in the app's language, whatever name it was opened with.
QString DirectChatSheet::shownName() const {
    return partnerIsSystem() ? /*% "System" */ qtTrId("social_system") : partnerName_;
}

// May run any number of times: when the sheet is first shown, on a change of look or language and
// after the template panel toggles. It sets texts and colours of the fixed parts; the message rows
// carry their look from when they were built and need dropRows() instead.
void DirectChatSheet::restyle() {
    const GroupLook look = GroupLook::of(this);
    setInk(title_, ThemeToken::socialInk);
    // Cut from the full name each time, never from the text already shown, so a title that gains
    // room gets its letters back. The floor of 60 keeps part of the name while the label has no
    // proper width yet.
    title_->setText(title_->fontMetrics().elidedText(shownName(), Qt::ElideRight, std::max(60, title_->width())));
    setGlyphButton(closeButton_, ThemeToken::socialInk);
    // Texts here too, so a language change reaches them.
    // A pale accent (gold) on a pale sheet reads in the sheet's ink instead.
    const bool accentReads = contrastRatio(look.accent, look.sheet) >= 3.5;
    if (invite_) {
        invite_->setText(/*% "Invite to play" */ qtTrId("social_invite_play"));
        invite_->setFont(kitTextFont(14, QFont::DemiBold));
        invite_->setIcon(kitGlyphIcon(0xea28, accentReads ? look.accent : look.text, 18));
        invite_->setIconSize(QSize(18, 18));
        setInk(invite_, accentReads ? ThemeToken::socialAccent : ThemeToken::socialInk);
        setSurface(invite_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 16, 0.14, 0.5,
                             QMargins(14, 6, 14, 6)});
    }
    setInk(status_, ThemeToken::socialMutedInk);
    setSurface(divider_, {ThemeToken::socialBorder, ThemeToken::socialBorder, std::nullopt, 0, -1, 0});
    setSurface(templates_, {ThemeToken::socialCard, ThemeToken::socialCard, std::nullopt, 0, 1, 0});
    input_->setPlaceholderText(/*% "Type a message..." */ qtTrId("common_type_message"));
    if (input_->property("socialField").isNull()) setSocialField(input_, SocialField::chat);
    // One of the two is null, depending on whether the partner is the system.
    for (QPushButton* b : {toggle_, image_}) {
        if (!b) continue;
        setInk(b, ThemeToken::socialAccent);
        b->setProperty(ControlStyle::kContentSizedProperty, true);
        setSurface(b, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 21,
                       b == toggle_ && showTemplates_ ? 0.22 : 0, 0});
    }
    setInk(send_, ThemeToken::socialOnAccent);
    send_->setProperty(ControlStyle::kContentSizedProperty, true);
    setSurface(send_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 22, -1, 0});
}

bool DirectChatSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        // Taken before the column is resized, since that can move the scroll bar and so overwrite
        // nearBottom_. A reader at the end then stays there when the input grows or the window
        // shrinks.
        const bool follow = nearBottom_;
        list_->setViewSize(static_cast<QResizeEvent*>(event)->size());
        if (follow) scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
    }
    // The viewport is watched before the input bar is built, so events can arrive while there is
    // no input yet.
    if (!input_) return QWidget::eventFilter(watched, event);
    // A click into the text closes the open panel. The event is passed on, so the caret is still
    // set by the same click.
    if ((watched == input_ || watched == input_->viewport()) && event->type() == QEvent::MouseButtonPress && showTemplates_)
        toggleTemplates();
    // Returning true consumes the key; otherwise the edit would also put it into the text.
    if (watched == input_ && event->type() == QEvent::KeyPress && isChatSendKey(input_, static_cast<QKeyEvent*>(event))) {
        sendText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DirectChatSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setBubbleWidths();
    if (title_) title_->setText(title_->fontMetrics().elidedText(shownName(), Qt::ElideRight, std::max(60, title_->width())));
}

// Bubbles may take three quarters of the sheet but at least 120: a sheet 400 wide allows 300, one
// 140 wide allows 120. bubbleFor() uses the same rule for new rows, so the two must stay equal.
// The changed limits make a row's layout ask again, which leads the column to measure it anew.
void DirectChatSheet::setBubbleWidths() {
    const int max = std::max(120, int(width() * 0.75));
    for (QWidget* row : std::as_const(bubbles_))
        if (auto* b = row->findChild<QWidget*>(QStringLiteral("chatBubble"), Qt::FindDirectChildrenOnly)) {
            b->setMaximumWidth(max);
            fitWrappedText(b, max);
        }
}

void DirectChatSheet::onOpened() {
    if (disposed_) return;
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    const QString key = conversationKey(me, partnerId_);
    // The steps share one try block: if one throws, those after it are left out and the sheet
    // stays usable with what it has.
    try {
        container_.set(activeConversationKeyProvider, std::optional<QString>(key));
        if (disposed_) return;
        container_.set(miniChatMessageProvider, std::optional<ChatMessage>());
        container_.notifier(chatHistoryProvider(key)).load(key);
        // The answer is not used here; the request is made for the cache's sake.
        container_.read(userQuickProfileCacheProvider)->get(partnerId_, [](std::optional<QuickProfile>) {});
    } catch (...) {
    }
}

// Empty also while the sheet itself is hidden, because isVisible() takes the parents into account.
QString DirectChatSheet::statusText() const { return status_->isVisible() ? status_->text() : QString(); }

qint64 DirectChatSheet::instantOf(const ChatMessage& m) {
    // A local wall time costs a time-zone lookup to turn into an instant; each
    // message's is worked out once and remembered by its wall time and zone.
    const QDateTime& t = m.created_at;
    // The cache key below does not tell one named zone from another, so such a time is converted
    // on every call.
    if (t.timeSpec() == Qt::TimeZone) return t.toMSecsSinceEpoch();
    // Day and time of day in milliseconds, which can be read without knowing the zone. It serves
    // as part of the key and is not itself an instant.
    const qint64 wall = t.date().toJulianDay() * 86'400'000 + t.time().msecsSinceStartOfDay();
    QString key = m.message_id;
    key += QLatin1Char('|') + QString::number(int(t.timeSpec())) + QLatin1Char('|') + QString::number(wall);
    // The same wall time at two offsets is two instants, so the offset must be in the key.
    if (t.timeSpec() == Qt::OffsetFromUTC) key += QLatin1Char('|') + QString::number(t.offsetFromUtc());
    auto it = instants_.find(key);
    if (it == instants_.end()) it = instants_.insert(key, t.toMSecsSinceEpoch());
    return *it;
}

void DirectChatSheet::assemble() {
    // A listener that fires while the rows are being built would lead back here and change the
    // maps under the loop, so a nested call returns at once. Each way out below must clear
    // assembling_, or the sheet would stop updating.
    if (disposed_ || assembling_) return;
    assembling_ = true;
    const QString me = chatUserId(container_);
    // Replaces the rows by a line of text or the loading ring. The rows are hidden, not deleted,
    // so they can return without being built again.
    auto showStatus = [this](const QString& text, bool loading = false) {
        list_->setRows({});
        for (QWidget* row : std::as_const(bubbles_)) row->hide();
        shownKeys_.clear();
        status_->setText(text);
        loading_->setVisible(loading);
        // 44 is the ring's 28 plus the margins of 8 above and below.
        status_->setMinimumHeight(loading ? 44 : 0);
        status_->setVisible(loading || !text.isEmpty());
        // setRows() above ran before the footer changed, and does nothing if there were no rows,
        // so the footer is placed here.
        list_->refit();
    };
    if (me.isEmpty()) {
        showStatus(QStringLiteral("Missing user info"));
        shown_.clear();
        assembling_ = false;
        return;
    }
    const QString key = conversationKey(me, partnerId_);
    // Both values must live until the merged list is filled, because byKey holds pointers into
    // them.
    const ChatList history = container_.read(chatHistoryProvider(key));
    const ChatList session = container_.read(chatSessionProvider(key));
    // One list is enough to show something, so the ring appears only while both load. The same
    // holds for the error below: a failed history does not hide the live messages.
    if (history.isLoading() && session.isLoading()) {
        showStatus(QString(), true);
        shown_.clear();
        assembling_ = false;
        return;
    }
    if (history.hasError() && session.hasError()) {
        showStatus(/*% "Failed to load messages" */ qtTrId("social_failed_load_messages"));
        shown_.clear();
        assembling_ = false;
        return;
    }
    // Merged by id and instant (the same instant whatever its time zone, so
    // history and socket copies meet); the later source wins. Pointers into
    // the two lists: no message is copied until the result is kept.
    QStringList order;
    QHash<QString, const ChatMessage*> byKey;
    QHash<QString, qint64> at;
    // A repeated key keeps its first position but takes the later content. If the history has m1
    // at 1000 as unread and the session has it at 1000 as read, both map to "m1_1000" and one row
    // with the read copy remains.
    auto put = [&](const ChatMessage& m) {
        const qint64 instant = instantOf(m);
        const QString k = m.message_id + QLatin1Char('_') + QString::number(instant);
        at.insert(k, instant);
        auto it = byKey.find(k);
        if (it == byKey.end()) {
            order.append(k);
            byKey.insert(k, &m);
        } else {
            *it = &m;
        }
    };
    if (const auto* h = history.valueOrNull())
        for (const auto& m : *h) put(m);
    // The session is put second so that its copies win. Its messages are filtered to those between
    // the two people, in either direction; the history was loaded for this conversation and is
    // taken whole.
    if (const auto* l = session.valueOrNull())
        for (const auto& m : *l)
            if ((m.from_user_id == me && m.to_user_id == partnerId_) || (m.from_user_id == partnerId_ && m.to_user_id == me))
                put(m);
    {
        // In time order, sorted on plain numbers.
        QList<QPair<qint64, QString>> timed;
        timed.reserve(order.size());
        for (const auto& k : std::as_const(order)) timed.append({at.value(k), k});
        // Stable, so messages of the same instant keep their order of arrival and do not swap
        // places between rebuilds.
        std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < timed.size(); ++i) order[i] = timed[i].second;
    }
    // The list shown is updated in place: a copy of every message on each
    // rebuild would cost more than the rebuild itself.
    qsizetype same = 0;
    while (same < order.size() && same < shownKeys_.size() && same < shown_.size() && shownKeys_[same] == order[same]) ++same;
    // Keeps the common start, replaces changed messages in it and appends the rest. With a, b, c
    // shown and a, b, x, c wanted, two stay and x and c are appended.
    shown_.resize(same);
    for (qsizetype i = 0; i < same; ++i)
        if (const ChatMessage& m = *byKey.value(order[i]); !(std::as_const(shown_)[i] == m)) shown_[i] = m;
    for (qsizetype i = same; i < order.size(); ++i) shown_.append(*byKey.value(order[i]));
    const QList<ChatMessage>& list = shown_;
    // Hidden before setRows(), so that the column leaves no room for the footer.
    status_->hide();
    loading_->hide();

    // Rows are kept per merge key; only new or changed messages build a row.
    for (auto it = bubbles_.begin(); it != bubbles_.end();) {
        if (!byKey.contains(it.key())) {
            // Destroying the row also takes it out of the column, so setRows() does not meet a
            // dangling pointer.
            delete it.value();
            bubbleOf_.remove(it.key());
            it = bubbles_.erase(it);
        } else {
            ++it;
        }
    }
    QList<QWidget*> rows;
    rows.reserve(order.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& k = order[i];
        const ChatMessage& m = list[i];
        auto existing = bubbles_.find(k);
        if (existing != bubbles_.end()) {
            // Text and type decide what a row looks like. A message that merely became read keeps
            // its row, and with it any text selection.
            const ChatMessage& was = bubbleOf_[k];
            if (was.message_text == m.message_text && was.message_type == m.message_type) {
                rows.append(existing.value());
                continue;
            }
            delete existing.value();
            bubbles_.erase(existing);
        }
        QWidget* row = bubbleFor(m, me);
        ++builtRows_;
        bubbles_.insert(k, row);
        bubbleOf_.insert(k, m);
        rows.append(row);
    }
    list_->setRows(rows);
    shownKeys_ = order;
    markVisibleRead(list, me, key);

    const int n = int(list.size());
    // Scrolls on the first non-empty fill, and later when the list grew while the reader was near
    // the end. Going from 20 to 21 messages while reading further up leaves the view where it is.
    if ((lastCount_ && n > *lastCount_ && nearBottom_) || (!lastCount_ && n > 0)) {
        std::weak_ptr<bool> alive = alive_;
        QTimer::singleShot(0, this, [this] { scrollToEnd(); });
    }
    lastCount_ = n;
    assembling_ = false;
}

// Builds the row as a hidden child of the column; setRows() places and shows it. The bubble's
// object name and its place as a direct child matter, because setBubbleWidths() looks it up that
// way.
QWidget* DirectChatSheet::bubbleFor(const ChatMessage& message, const QString& me) {
    const bool own = message.from_user_id == me;
    const bool system = message.isFromSystem();
    const GroupLook look = GroupLook::of(this);
    auto* row = new QWidget(list_);
    row->setObjectName(QStringLiteral("chatRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new Bubble(own, system, row);
    bubble->setObjectName(QStringLiteral("chatBubble"));
    bubble->setProperty("messageId", message.message_id);
    const ChatDisplay display = chatDisplayFor(message.message_text, languageCode());
    const bool bare = message.message_type == QLatin1String("game_invite") ||
                      (message.message_type == QLatin1String("text") && display.kind == ChatDisplay::Kind::sticker);
    if (bare) {
        // A card or a sticker is its own frame.
        bubble->layout()->setContentsMargins(0, 0, 0, 0);
        bubble->setLook(Qt::transparent, Qt::transparent);
    } else {
        bubble->setLook(own ? withOpacity(look.accent, 0.2) : look.card, system ? look.accent : withOpacity(look.border, 0.8));
    }
    // Must be made up like the key in assemble(), so one message has one entry in the picture
    // cache however often its row is rebuilt.
    const QString mergeKey = message.message_id + QLatin1Char('_') + QString::number(message.created_at.toMSecsSinceEpoch());
    QWidget* body = message.message_type == QLatin1String("image") ? pictureBody(message, mergeKey, bubble)
                                                                    : bodyFor(message, own, system, bubble);
    bubble->layout()->addWidget(body);
    const int bubbleMax = std::max(120, int(width() * 0.75));
    bubble->setMaximumWidth(bubbleMax);
    fitWrappedText(bubble, bubbleMax);
    // The stretch goes on the side away from the sender: before the bubble for one's own messages,
    // after it for the partner's.
    if (own) line->addStretch(1);
    line->addWidget(bubble);
    if (!own) line->addStretch(1);
    return row;
}

QWidget* DirectChatSheet::pictureBody(const ChatMessage& message, const QString& mergeKey, QWidget* parent) {
    auto dimmed = [&](const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QStringLiteral("chatPictureError"));
        setInk(l, ThemeToken::socialMutedInk);
        QFont italic = l->font();
        italic.setItalic(true);
        l->setFont(italic);
        return l;
    };
    // A null pixmap in the cache stands for a picture that could not be decoded, so the attempt is
    // not repeated. Text that is not valid Base64 is turned down before anything is cached.
    auto cached = pictures_.find(mergeKey);
    if (cached == pictures_.end()) {
        // Characters outside Latin-1 turn into question marks, which the strict decoder below
        // rejects.
        const QByteArray raw = pictureBase64(message.message_text).toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        // Standard Base64 only: padded to whole quartets.
        if (!decoded || raw.isEmpty() || raw.size() % 4 != 0) return dimmed(/*% "Invalid picture" */ qtTrId("social_invalid_picture"));
        QBuffer buffer;
        buffer.setData(*decoded);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        // Decoded straight to the size shown (sharp on a 2x screen), rounded once.
        const qreal dpr = std::max<qreal>(1, devicePixelRatioF());
        // In device pixels: 520 on a 2x screen.
        const int shown = int(std::lround(kPictureWidth * dpr));
        // The scaled size is the stored one; a quarter turn shows its height as the width.
        const QSize stored = reader.size();
        // The bit is set for a turn to either side, mirrored or not. A picture stored as 4000 by
        // 3000 with a quarter turn shows 3000 across, so for 520 it is read as 693 by 520 and
        // comes out as 520 by 693. Using the stored width would give the wrong size.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const int across = turned ? stored.height() : stored.width();
        if (stored.isValid() && across > shown) reader.setScaledSize((QSizeF(stored) * (qreal(shown) / across)).toSize());
        QImage image = reader.read();
        ++decodes_;
        QPixmap rounded;
        if (!image.isNull()) {
            // Catches pictures whose size the reader could not tell beforehand, which arrive
            // unscaled. Narrower pictures are not enlarged.
            if (image.width() > shown) image = image.scaledToWidth(shown, Qt::SmoothTransformation);
            rounded = QPixmap(image.size());
            rounded.fill(Qt::transparent);
            QPainter p(&rounded);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rounded.rect()), 16 * dpr, 16 * dpr);
            p.setClipPath(path);
            p.drawImage(0, 0, image);
            p.end();
            // Set after painting. Until then the painter works in raw pixels, which is why the
            // corner radius above is multiplied by the ratio.
            rounded.setDevicePixelRatio(dpr);
        }
        cached = pictures_.insert(mergeKey, rounded);
    }
    if (cached->isNull()) return dimmed(/*% "The picture cannot be shown" */ qtTrId("social_picture_cannot_shown"));
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("chatPicture"));
    const QPixmap& rounded = *cached;
    l->setPixmap(rounded);
    l->setContentsMargins(0, 4, 0, 4);
    return l;
}

QWidget* DirectChatSheet::bodyFor(const ChatMessage& message, bool own, bool system, QWidget* parent) {
    Q_UNUSED(own);
    QString text = message.message_text;
    // A backslash followed by n, as two characters in the message, becomes a real line break. This
    // comes before the branches, so cards and templates get the changed text as well.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    if (message.message_type == QLatin1String("game_invite")) {
        return new SharedGameCard(container_, text, [this, text] { openSharedGame(text); }, parent);
    }
    // System messages skip the templates and go on to the plain or linked text below.
    if (!system && message.message_type == QLatin1String("text")) {
        // Stickers and phrases travel as "tpl:" + key; they are shown as what they stand for.
        const ChatDisplay display = chatDisplayFor(text, languageCode());
        if (display.kind == ChatDisplay::Kind::sticker) {
            QWidget* sticker = buildLottieEmote(display.lottiePath, 96, [] {
                auto* fallback = new QLabel(kitIconGlyph(0xe24e));
                fallback->setFont(kitIconFont(48));
                fallback->setAlignment(Qt::AlignCenter);
                setInk(fallback, ThemeToken::socialAccent);
                return fallback;
            }, parent);
            sticker->setObjectName(QStringLiteral("chatSticker"));
            sticker->setToolTip(text);
            return sticker;
        }
        if (display.kind == ChatDisplay::Kind::phrase) {
            auto* phrase = new QLabel(templateEmoji(display.entry->key) + QStringLiteral("  ") + display.text, parent);
            phrase->setObjectName(QStringLiteral("chatPhrase"));
            phrase->setToolTip(text);
            phrase->setFont(kitTextFont(15, QFont::DemiBold));
            setInk(phrase, ThemeToken::socialInk);
            return phrase;
        }
    }
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("chatText"));
    l->setWordWrap(true);
    l->setFont(kitTextFont(15));
    // Stored on the label because fitWrappedText() needs it again at each change of width, when
    // the font and text are no longer at hand.
    l->setProperty("naturalWidth", naturalWidth(text, l->font()));
    setInk(l, ThemeToken::socialInk);
    if (system) {
        const QList<TextPiece> pieces = linkPieces(text);
        const bool hasLink = std::any_of(pieces.begin(), pieces.end(), [](const TextPiece& p) { return p.link; });
        if (hasLink) {
            QString html = QStringLiteral("<div style='%1'>").arg(richTextLineHeight(l->font(), 1.5));
            for (const auto& p : pieces) {
                // Escaping comes first; in the other order the inserted line breaks would be
                // escaped too and show as text.
                const QString escaped = p.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
                // The three values go into a single arg() call, which fills the markers in one
                // pass. With chained calls a percent code inside a link, such as %2F, could be
                // taken for marker 2.
                if (p.link)
                    // The orange deepens on the light theme's pale bubble so the link reads.
                    html += QStringLiteral("<a href=\"%1\" style=\"color:%3;text-decoration:underline;font-weight:600\">%2</a>")
                                .arg(QString(p.text).toHtmlEscaped(), escaped, groupToken(this, ThemeToken::socialLinkInk).name().toUpper());
                else
                    html += escaped;
            }
            html += QStringLiteral("</div>");
            l->setTextFormat(Qt::RichText);
            l->setText(html);
            l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            l->setOpenExternalLinks(false);
            l->setProperty("linkCount", int(std::count_if(pieces.begin(), pieces.end(), [](const TextPiece& p) { return p.link; })));
            // The label does not open links itself, so a click goes through openLink() and the
            // replaceable opener of chatPlatformProvider.
            connect(l, &QLabel::linkActivated, this, [this](const QString& url) { openLink(url); });
            return l;
        }
    }
    // Set explicitly, since a label left to itself guesses the format from the content. A message
    // such as <b>hi</b> is shown as it was typed.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Reports in two ways: the highest message index through the session and the ids through the
// history. It looks at every message in the merged list, including those scrolled out of view.
// With unread messages at 3 and 5 it sends index 5 and both ids; a later one at 7 sends 7 and its
// id alone.
void DirectChatSheet::markVisibleRead(const QList<ChatMessage>& list, const QString& me, const QString& key) {
    if (disposed_) return;
    qint64 max = -1;
    QStringList ids;
    for (const ChatMessage& m : list) {
        if (m.to_user_id != me || m.is_read || markedReadIds_.contains(m.message_id)) continue;
        max = std::max(max, m.messageIndex());
        if (!m.message_id.isEmpty()) ids.append(m.message_id);
    }
    if (max <= 0 && ids.isEmpty()) return;
    // Remembered now, not when the calls run, so a rebuild in between does not report the same
    // messages twice.
    for (const auto& id : ids) markedReadIds_.insert(id);
    // The index covers everything up to it, so it is sent only when it rises. Messages with an
    // index below 1 are reported by id alone.
    const bool sendIndex = max >= 1 && (!lastReadUpToIndex_ || *lastReadUpToIndex_ < max);
    if (sendIndex) lastReadUpToIndex_ = max;
    // Put off until assemble() is done: a change these calls cause while it runs would be dropped
    // by its assembling_ guard.
    QTimer::singleShot(0, this, [this, key, max, ids, sendIndex] {
        if (disposed_) return;
        try {
            if (sendIndex) container_.notifier(chatSessionProvider(key)).sendReadUpTo(key, max);
        } catch (...) {
        }
        // A try block of its own, so that a failure with the index does not keep the ids from
        // being sent.
        try {
            if (!ids.isEmpty()) container_.notifier(chatHistoryProvider(key)).markReadOnServer(ids);
        } catch (...) {
        }
    });
}

void DirectChatSheet::scrollToEnd() {
    std::weak_ptr<bool> alive = alive_;
    // The wait lets the new row be laid out first; the scroll bar's maximum is read after it, not
    // now.
    QTimer::singleShot(100, this, [this] {
        if (disposed_) return;
        QScrollBar* bar = scroll_->verticalScrollBar();
        auto* anim = new QPropertyAnimation(bar, "value", this);
        anim->setDuration(200);
        anim->setStartValue(bar->value());
        anim->setEndValue(bar->maximum());
        // Ease-out, cubic-bezier(0, 0, 0.58, 1).
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        anim->setEasingCurve(easeOut);
        // The maximum may grow while the rows lay out; aim at the newest end.
        connect(anim, &QPropertyAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
        // The animation deletes itself when it stops, so no pointer to it may be kept.
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void DirectChatSheet::snack(const QString& text) { showGroupSnack(container_, text, SnackColour::red, 4000); }

void DirectChatSheet::sendText() {
    const QString text = input_->toPlainText().trimmed();
    if (text.isEmpty()) return;
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    const QString key = conversationKey(me, partnerId_);
    // Set before sending, so the own message is scrolled to when it arrives even if the reader was
    // further up.
    nearBottom_ = true;
    std::weak_ptr<bool> alive = alive_;
    // The untrimmed text, since it is compared with the field as it stands later. After a failure
    // the field keeps its text for another try.
    const QString typed = input_->toPlainText();
    container_.notifier(chatSessionProvider(key)).send(partnerId_, text, QStringLiteral("text"), [this, alive, typed](QString error) {
        // The callback is not bound to the widget and can run after it is gone. The weak pointer
        // must be tested first, as reading disposed_ already needs a living sheet.
        if (alive.expired() || disposed_) return;
        if (!error.isEmpty()) return snack(/*% "Failed to send message" */ qtTrId("social_failed_send_message"));
        // What was typed while the message travelled stays.
        if (input_->toPlainText() == typed) input_->clear();
        scrollToEnd();
    });
}

// Goes out as an ordinary text message; bodyFor() recognises a template by its text. The input
// field is not touched, so a half-written message stays.
void DirectChatSheet::sendTemplate(const QString& text) {
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    const QString key = conversationKey(me, partnerId_);
    nearBottom_ = true;
    std::weak_ptr<bool> alive = alive_;
    container_.notifier(chatSessionProvider(key)).send(partnerId_, text, QStringLiteral("text"), [this, alive](QString error) {
        if (alive.expired() || disposed_ || !error.isEmpty()) return;
        scrollToEnd();
    });
}

void DirectChatSheet::sendImage() {
    const auto platform = container_.read(chatPlatformProvider);
    const QString path = platform.pickImage ? platform.pickImage(window()) : QString();
    // An empty path means nothing was picked, which needs no message.
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return snack(/*% "Could not load the picture. Please try again." */ qtTrId("social_could_not_load_picture_please"));
    const QByteArray bytes = file.readAll();
    // The compressor works on its own threads; the sheet stays responsive.
    auto* watcher = new QFutureWatcher<ImageCompressHelper::Results>(this);
    std::weak_ptr<bool> alive = alive_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, bytes, alive] {
        watcher->deleteLater();
        if (alive.expired() || disposed_) return;
        // The original bytes are the fallback when the compressor returns no file or its file
        // cannot be opened.
        QByteArray out = bytes;
        QStringList temps;
        const auto results = watcher->result();
        if (!results.isEmpty() && results.first().second) {
            QFile compressed(*results.first().second);
            if (compressed.open(QIODevice::ReadOnly)) out = compressed.readAll();
            temps << *results.first().second;
        }
        // Comes after the file was read. The file object has been closed at the end of its block,
        // which some platforms require before a file can be deleted.
        ImageCompressHelper::deleteTempFiles(temps);
        sendPictureBytes(out);
    });
    // Set last, after the handler is connected, so that a result that is ready at once is not
    // missed.
    watcher->setFuture(ImageCompressHelper::compressFiles({path}));
}

void DirectChatSheet::sendPictureBytes(const QByteArray& bytes) {
    // Base64 turns 3 bytes into 4 characters, and the limit below is for the encoded text: 300,000
    // bytes count as 400,000.
    const QString text = QString::fromLatin1(bytes.toBase64());
    if (text.size() > kMaxPictureBase64)
        return snack(/*% "The picture is too large to send (768 KB at most)." */ qtTrId("social_picture_too_large_send_768"));
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    const QString key = conversationKey(me, partnerId_);
    std::weak_ptr<bool> alive = alive_;
    container_.notifier(chatSessionProvider(key)).send(partnerId_, text, QStringLiteral("image"), [this, alive](QString error) {
        if (alive.expired() || disposed_) return;
        if (!error.isEmpty()) return snack(/*% "Could not load the picture. Please try again." */ qtTrId("social_could_not_load_picture_please"));
        nearBottom_ = true;
        scrollToEnd();
    });
}

void DirectChatSheet::openLink(const QString& url) {
    // Strict mode rejects malformed addresses instead of mending them. One without a scheme is
    // dropped too, as the system could take it for a local path.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty()) return;
    const auto platform = container_.read(chatPlatformProvider);
    if (platform.openUrl) platform.openUrl(parsed);
}

// The free function needs its namespace in the call, because this method of the same name hides
// it.
void DirectChatSheet::openSharedGame(const QString& payload) {
    // Routed pages lie under the modal layers: the sheet goes first.
    (void)pelvaro::openSharedGame(container_, payload, [this] { close(); });
}

// Clears the open conversation at once rather than when the layer has finished closing. Outside a
// modal layer nothing more happens.
void DirectChatSheet::close() {
    container_.set(activeConversationKeyProvider, std::optional<QString>());
    if (auto* layer = enclosingModal(this)) layer->close();
}

namespace {

// The sheet's panel: 80 % of the window high, top corners rounded 24, a drag handle.
class SheetPanel : public QWidget {
public:
    explicit SheetPanel(QWidget* host) : host_(host) { setAttribute(Qt::WA_StyledBackground, false); }
    // A window of 1000 by 800 gives 1000 by 640. The host is held by a guarded pointer, so if it
    // is gone the size is worked out from 800 by 600.
    QSize sizeHint() const override {
        const QWidget* w = host_ ? host_->window() : nullptr;
        const QSize s = w ? w->size() : QSize(800, 600);
        return {s.width(), int(s.height() * 0.8)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const GroupLook look = GroupLook::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The shape reaches 30 below the panel, more than the corner radius of 24, so the lower
        // round corners are cut off and the bottom edge is straight.
        path.addRoundedRect(r.adjusted(0, 0, 0, 30), 24, 24);
        p.fillPath(path, look.sheet);
        // The handle covers 12 to 17 from the top, within the margin of 21 that
        // showDirectChatSheet() leaves above the sheet.
        const QRectF handle(r.center().x() - 22, 12, 44, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(look.secondary, 0.6));
        p.drawRoundedRect(handle, 2.5, 2.5);
    }

private:
    QPointer<QWidget> host_;
};

}  // namespace

// The avatar address comes before the id and name here, while the constructor takes it last. All
// three are strings, so the compiler does not notice a mix-up. The returned sheet belongs to the
// panel and must not be deleted by the caller.
DirectChatSheet* showDirectChatSheet(ProviderContainer& container, QWidget* host, const QString& partnerAvatarUrl,
                                     const QString& partnerId, const QString& partnerName) {
    auto* panel = new SheetPanel(host);
    panel->setObjectName(QStringLiteral("directChatPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 21, 0, 0);
    auto* sheet = new DirectChatSheet(container, partnerId, partnerName, partnerAvatarUrl, panel);
    column->addWidget(sheet);
    ModalLayer::Options options;
    options.label = QStringLiteral("direct_chat");
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.dragToDismiss = true;
    options.fullWidth = true;
    auto* layer = new ModalLayer(host, panel, options);
    ProviderContainer* c = &container;
    // However the sheet goes (button, drag, a tap outside) no conversation stays open.
    QObject::connect(layer, &ModalLayer::closed, c, [c] { c->set(activeConversationKeyProvider, std::optional<QString>()); });
    // Routed pages lie under the sheet: a new page (an accepted invitation's game) must not open behind it.
    QObject::connect(container.read(routerProvider).get(), &AppRouter::locationChanged, layer, [layer] {
        // The route can change again while the layer is on its way out, and a second close is not
        // wanted then.
        if (!layer->isClosing()) layer->close();
    });
    // Opened last, when both connections are in place.
    layer->open();
    return sheet;
}

}  // namespace pelvaro

#include "moc_direct_chat_sheet.cpp"
