/*
 * Shows the chat of an online game as a scrolling list of message rows with an input line, and
 * opens it in a slide-up sheet that follows the controller's state. Messages flow one way: sending
 * only calls back to the owner, and a row appears once the new list comes in through setMessages.
 * A list that merely grew gets rows appended; other changes, and a switch of language or scale,
 * build all rows again. A rebuild notes the scroll place and the open Report pills first, and the
 * place is put back when the scroll range changes after layout.
 */
#include "online/in_game_chat_panel.h"

#include "core/theme_tokens.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/chat_template.h"
#include "online/online_game_state.h"
#include "online/spectators_panel.h"
#include "online/v2_controller.h"
#include "shared/player/player_dialogs.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/surface_box.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/modal_layer.h"
#include "shell/keep_translated.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QDateTime>
#include <cmath>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pelvaro {

namespace {

// Layout units of these views in the app's design units.
qreal u(qreal v) { return sr(v * 2.2); }

const QColor kGold = fixedRole(ThemeToken::gold);
const QColor kIvory = fixedRole(ThemeToken::ivoryInk);
const QColor kSand = fixedRole(ThemeToken::sandInk);
const QColor kRed = fixedRole(ThemeToken::chatReportRed);
const QColor kGradientRed = fixedRole(ThemeToken::chatSendRed);
const QColor kGradientGold = fixedRole(ThemeToken::gold);

// The send button: a round red-to-gold gradient under the glyph.
class SendButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Replaces the tool button's own drawing completely, so hover and pressed states do not show.
    // The glyph and its font are still the button's text and font, set by the panel.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
        g.setColorAt(0, kGradientRed);
        g.setColorAt(1, kGradientGold);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        const qreal r = std::min(width(), height()) / 2.0;
        p.drawRoundedRect(QRectF(rect()), r, r);
        p.setPen(fixedRole(ThemeToken::inkOnDark));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Round views that draw their own content and report taps.
class Tappable : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (isTapInside(this, event) && onTap) onTap();
    }
};

// The 42-unit avatar of a chat row: the picture, else the name's initials.
class ChatAvatar : public Tappable {
public:
    // Starts with the initials and switches to the picture if one arrives. Without an avatar
    // address nothing is loaded and the initials stay.
    ChatAvatar(const RoomChatMessage& m, QWidget* parent) : Tappable(parent), initial_(chatAvatarInitial(m.username)) {
        setObjectName(QStringLiteral("chatAvatar"));
        const int side = int(u(42));
        setFixedSize(side + int(u(4)), side + int(u(4)));
        const QString url = m.avatar.value_or(QString());
        if (url.isEmpty()) return;
        // A rebuild of the list deletes its rows at once, so the picture can arrive after this
        // avatar is gone; the guard makes that a no-op.
        QPointer<ChatAvatar> guard(this);
        const auto show = [guard](const QImage& image) {
            if (!guard) return;
            guard->picture_ = image;
            guard->update();
        };
        loadAvatarPicture(url, avatarDecodeSize(side, devicePixelRatioOf(this)), this, show);
    }
    bool showsPicture() const { return !picture_.isNull(); }
    QString initial() const { return initial_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal side = u(42);
        // The widget is about 4 units larger than the 42-unit circle, and the circle sits 1 unit
        // above the middle, which leaves room for the shadow below it.
        const QRectF r((width() - side) / 2, (height() - side) / 2 - u(1), side, side);
        // A soft shadow under the circle.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(fixedRole(ThemeToken::shadow, 22 / 255.));
            p.drawEllipse(r.adjusted(-i * 0.6, i * 0.4, i * 0.6, i * 1.1));
        }
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, kGradientRed);
        g.setColorAt(1, kGradientGold);
        p.setBrush(g);
        p.drawEllipse(r);
        if (!picture_.isNull()) {
            QPainterPath clip;
            // The clip is 1.5 units inside the gradient disc drawn before it, so a ring of the
            // gradient stays visible as the picture's frame.
            clip.addEllipse(r.adjusted(u(1.5), u(1.5), -u(1.5), -u(1.5)));
            p.setClipPath(clip);
            p.drawImage(r, picture_);
            return;
        }
        p.setPen(fixedRole(ThemeToken::inkOnDark));
        p.setFont(initialsFont(AppFonts::textFont(u(17), QFont::Bold), initial_, side));
        p.drawText(r, Qt::AlignCenter, initial_);
    }

private:
    QString initial_;
    QImage picture_;
};

// The bubble's outline: 20-unit corners except 6 at the sender's lower corner.
class BubbleFrame : public Tappable {
public:
    BubbleFrame(bool mine, QWidget* parent) : Tappable(parent), mine_(mine) {
        setObjectName(QStringLiteral("chatBubble"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the outline's stroke inside the widget; on the very edge half of its
        // width would be cut off.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const qreal big = u(20), small = u(6);
        // One's own bubble has the small corner at the lower right and the others' at the lower
        // left, on the side where the row places the avatar.
        const qreal bl = mine_ ? big : small, br = mine_ ? small : big;
        QPainterPath path;
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        // Qt counts angles counter-clockwise from three o'clock, so a start of 90 with a sweep of
        // -90 runs clockwise from the top of the corner to its right side. The other three corners
        // continue the same way round, each starting where the last line ended.
        path.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
        path.lineTo(r.right(), r.bottom() - br);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.lineTo(r.left() + bl, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.lineTo(r.left(), r.top() + big);
        path.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
        path.closeSubpath();
        // The others' bubble follows the theme, as the direct chat's does; one's own stays crimson.
        p.setPen(QPen(mine_ ? fixedRole(ThemeToken::chatMineEdge) : themeTokenOf(this, ThemeToken::chatOtherBubbleEdge),
                      qMax<qreal>(1, u(1))));
        p.setBrush(mine_ ? fixedRole(ThemeToken::woodCrimson) : themeTokenOf(this, ThemeToken::chatOtherBubble));
        p.drawPath(path);
    }

private:
    bool mine_;
};

// The Report pill: red outline, flag and label.
class ReportPill : public Tappable {
public:
    explicit ReportPill(QWidget* parent) : Tappable(parent) {
        setObjectName(QStringLiteral("reportPill"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The row may outlive a change of language or of the screen's scale:
        // its layout must ask for the new size.
        keepTranslated(this, [this] {
            label_ = /*% "Report" */ qtTrId("common_report");
            setAccessibleName(label_);
            updateGeometry();
            update();
        });
        if (ProviderContainer* c = defaultContainer())
            c->listen(screenScaleProvider, this, [this](const auto&) { updateGeometry(); });
    }
    QString label() const { return label_; }
    // Measured when asked: the screen's scale may change while the row lives.
    QSize sizeHint() const override {
        // The width adds up what paintEvent lays out: padding 12, icon 16, gap 5, the label,
        // padding 12. A label 40 units wide asks for 85. It is rounded up so that the last letter
        // is not cut; a change to the drawing's offsets has to be made here too.
        const QFontMetricsF m(font_());
        return {int(std::ceil(u(12) + u(16) + u(5) + m.horizontalAdvance(label_) + u(12))), int(u(28))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // On the parchment the red is deepened until it reads on its own tint.
        const QColor paper = sheetLook(false).fill;
        // This is the opaque colour that the 0.12 red fill below yields over the paper: a channel
        // of 1.0 in the paper and 0.5 in the red gives 0.94. Both places must use the same 0.12,
        // or the ink is matched to a background that is not the one painted.
        const QColor tint = QColor::fromRgbF(paper.redF() * 0.88 + kRed.redF() * 0.12, paper.greenF() * 0.88 + kRed.greenF() * 0.12,
                                             paper.blueF() * 0.88 + kRed.blueF() * 0.12);
        const QColor ink = AppColors::of(this).isDark() ? kRed : legibleOn(kRed, tint, 4.5);
        p.setPen(QPen(ink, qMax<qreal>(1, u(1.2))));
        p.setBrush(withOpacity(kRed, 0.12));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(AppFonts::iconFont(u(16)));
        const QRectF icon(r.left() + u(11), r.top(), u(16), r.height());
        p.drawText(icon, Qt::AlignCenter, iconGlyph(MaterialIcon::flagOutlined));
        p.setFont(font_());
        p.drawText(QRectF(icon.right() + u(5), r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label_);
    }

private:
    static QFont font_() { return AppFonts::textFont(u(12.5), QFont::DemiBold); }
    QString label_;
};

// The corner radius is half of the label's present width, so the label must have its final size
// before this runs. It is called again at each change of look.
void styleBadge(QLabel* label, bool dark) {
    // The gold reads on the wood, not on the parchment: there its deep shade.
    const QColor ink = dark ? kGold : sheetLook(false).accentInk;
    setTextColour(label, ink);
    setSurface(label, {ThemeToken::gold, ThemeToken::gold, std::nullopt, label->width() / 2.0, dark ? 0.18 : 0.22, 0});
}

QLabel* iconBadge(uint codePoint, qreal box, qreal glyph, QWidget* parent) {
    auto* label = new QLabel(iconGlyph(codePoint), parent);
    label->setFont(AppFonts::iconFont(glyph));
    label->setAlignment(Qt::AlignCenter);
    // The size comes before styleBadge, which reads the width for its radius.
    label->setFixedSize(int(box), int(box));
    // Starts in the dark style; the panel's setDarkLook styles the badge again for the look in
    // force.
    styleBadge(label, true);
    return label;
}

}  // namespace

// The time is in the device's local time zone on a 24-hour clock, so a message sent at five past
// nine in the evening shows 21:05.
QString chatTimeText(qint64 timestampMs) {
    return QDateTime::fromMSecsSinceEpoch(timestampMs).toString(QStringLiteral("HH:mm"));
}

// A name that yields no initials gets a question mark, so the avatar circle is not left blank.
QString chatAvatarInitial(const QString& username) {
    const QString letters = userAvatarInitials(username, QString());
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

// --- ViewerChip ---

ViewerChip::ViewerChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("viewerChip"));
    setCursor(Qt::PointingHandCursor);
    // Hides the chip from the start: it stays out of sight until a count of at least 1 comes in.
    setCount(0);
    // Measured at the screen's scale: a window of another size asks for its new width.
    if (ProviderContainer* c = defaultContainer())
        c->listen(screenScaleProvider, this, [this](const auto&) { updateGeometry(); });
}

// Zero viewers hide the chip altogether. The width depends on the number of digits, so a step from
// 9 to 10 has to ask the layout for more room.
void ViewerChip::setCount(int count) {
    count_ = count;
    setVisible(count >= 1);
    setAccessibleName(QString::number(count));
    updateGeometry();
    update();
}

// Sums the parts paintEvent draws: padding 10, eye icon 16, gap 4, the number, padding 10. A
// number 8 units wide asks for 48.
QSize ViewerChip::sizeHint() const {
    const QFontMetricsF m(AppFonts::textFont(u(13), QFont::Bold));
    return QSize(int(u(10) + u(16) + u(4) + m.horizontalAdvance(QString::number(count_)) + u(10)), int(u(26)));
}

void ViewerChip::setDarkLook(bool dark) {
    dark_ = dark;
    update();
}

void ViewerChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const SheetLook look = sheetLook(dark_);
    p.setPen(QPen(withOpacity(kGold, dark_ ? 0.5 : 0.7), qMax<qreal>(1, u(1))));
    p.setBrush(withOpacity(kGold, 0.16));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(dark_ ? kSand : look.mutedInk);
    p.setFont(AppFonts::iconFont(u(16)));
    const QRectF icon(r.left() + u(9), r.top(), u(16), r.height());
    p.drawText(icon, Qt::AlignCenter, iconGlyph(MaterialIcon::visibility));
    p.setPen(dark_ ? kIvory : look.ink);
    p.setFont(AppFonts::textFont(u(13), QFont::Bold));
    p.drawText(QRectF(icon.right() + u(4), r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(count_));
}

void ViewerChip::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event) && onTap_) onTap_();
}

// --- ChatMessageBubble ---

ChatMessageBubble::ChatMessageBubble(const RoomChatMessage& message, bool isMine, const QString& languageCode,
                                     std::function<void(const RoomChatMessage&)> onReport,
                                     std::function<void(const RoomChatMessage&)> onAvatarTap, QWidget* parent)
    : QWidget(parent), message_(message), isMine_(isMine), onReport_(std::move(onReport)),
      onAvatarTap_(std::move(onAvatarTap)) {
    // Builds the whole row once, for one message in one language. The texts and the sizes are
    // fixed here, which is why the panel makes new rows for another language or scale instead of
    // updating these.
    setObjectName(QStringLiteral("chatRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(u(12)), 0, int(u(12)), 0);
    row->setSpacing(int(u(8)));

    auto* avatar = new ChatAvatar(message, this);
    avatar->onTap = [this] { tapAvatar(); };
    avatar_ = avatar;

    auto* column = new QVBoxLayout();
    column->setSpacing(int(u(4)));
    const Qt::Alignment side = isMine ? Qt::AlignRight : Qt::AlignLeft;

    auto* bubble = new BubbleFrame(isMine, this);
    bubble->onTap = [this] { tapBubble(); };
    bubble_ = bubble;
    // Longer text wraps inside this width and the bubble grows downwards.
    bubble->setMaximumWidth(int(u(320)));
    auto* inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(int(u(14)), int(u(9)), int(u(14)), int(u(8)));
    inner->setSpacing(int(u(3)));
    // The sender's name stands only in the others' bubbles.
    if (!isMine) {
        auto* name = new PlayerNameText(message.username, AppFonts::textFont(u(12.5), QFont::Bold),
                                        themeTokenOf(this, ThemeToken::chatOtherBubbleName), bubble);
        name->setObjectName(QStringLiteral("senderName"));
        inner->addWidget(name);
    }
    const ThemeToken textInk = isMine ? ThemeToken::headerCardTop : ThemeToken::chatOtherBubbleInk;
    const ChatDisplay shown = chatDisplayFor(message.message, languageCode);
    if (shown.kind == ChatDisplay::Kind::sticker) {
        // A sticker that is not a phrase is drawn at 144 units, a phrase at 48, a third of that.
        // The entry is dereferenced without a test, so a display of the sticker kind must carry
        // one.
        const bool alone = !ChatTemplate::isPhrase(*shown.entry);
        sticker_ = buildLottieEmote(shown.lottiePath, alone ? u(144) : u(48), {}, bubble);
        inner->addWidget(sticker_, 0, side);
    }
    // Only a sticker with no text goes without the label; a plain message gets one even when its
    // text is empty. contentText returns an empty string where there is no label.
    if (shown.kind != ChatDisplay::Kind::sticker || !shown.text.isEmpty()) {
        text_ = new QLabel(shown.text, bubble);
        text_->setObjectName(QStringLiteral("messageText"));
        text_->setWordWrap(true);
        // Messages are typed by players. With the label's default format, text that looks like
        // HTML would be rendered as markup instead of being shown as written.
        text_->setTextFormat(Qt::PlainText);
        text_->setFont(AppFonts::textFont(u(14.5)));
        setInk(text_, textInk);
        text_->setAlignment(side);
        inner->addWidget(text_);
    }
    time_ = new QLabel(chatTimeText(message.timestamp), bubble);
    time_->setObjectName(QStringLiteral("messageTime"));
    time_->setFont(AppFonts::textFont(u(10.5)));
    if (isMine) setInk(time_, ThemeToken::headerCardFoot, 0.8);
    else setInk(time_, ThemeToken::chatOtherBubbleTime);
    inner->addWidget(time_, 0, side);
    column->addWidget(bubble, 0, side);

    if (!isMine) {
        // The pill is made only for the others' messages. For one's own, tapBubble and tapReport
        // return before they touch it.
        auto* pill = new ReportPill(this);
        pill->onTap = [this] { tapReport(); };
        pill->hide();
        reportPill_ = pill;
        column->addWidget(pill, 0, side);
    }

    // The two branches mirror each other: the avatar stands at the outer edge, and the stretch on
    // the far side pushes the row against it.
    if (isMine) {
        row->addStretch(1);
        row->addLayout(column);
        row->addWidget(avatar, 0, Qt::AlignBottom);
    } else {
        row->addWidget(avatar, 0, Qt::AlignBottom);
        row->addLayout(column);
        row->addStretch(1);
    }
    bubble->setCursor(isMine ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString ChatMessageBubble::contentText() const { return text_ ? text_->text() : QString(); }
QString ChatMessageBubble::timeText() const { return time_->text(); }

// Toggles the Report pill under the bubble. The panel also calls this after a rebuild, to open the
// pills that were open before.
void ChatMessageBubble::tapBubble() {
    if (isMine_) return;
    showReport_ = !showReport_;
    reportPill_->setVisible(showReport_);
}

// Closes the pill before it calls out, so that the row is back in its resting state when the
// report dialog opens.
void ChatMessageBubble::tapReport() {
    if (isMine_ || !showReport_) return;
    showReport_ = false;
    reportPill_->hide();
    if (onReport_) onReport_(message_);
}

// A message without a user id has no profile to open, so the tap is dropped.
void ChatMessageBubble::tapAvatar() {
    if (message_.userId.isEmpty()) return;
    if (onAvatarTap_) onAvatarTap_(message_);
}

// --- InGameChatPanel ---

InGameChatPanel::InGameChatPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    // Builds all parts first, then fills in the texts and rows, and last subscribes to changes of
    // look and scale. The icon and the viewer chip are made with or without the panel's own
    // header, since a surrounding sheet takes them into its header.
    setObjectName(QStringLiteral("inGameChatPanel"));
    const AppLocalizations* table = AppLocalizations::current();
    language_ = table ? table->languageCode() : QStringLiteral("en");
    showSpectators_ = [](QWidget* context, const QString& roomId) { showSpectatorsDialog(context, roomId); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(u(8)));

    // Sized like the sheet header's title it stands beside.
    icon_ = iconBadge(MaterialIcon::chatBubbleRounded, params_.ownHeader ? u(36) : sr(76), params_.ownHeader ? u(19) : sr(40), this);
    chip_ = new ViewerChip(this);
    // The dialog needs a room id, so a tap before setRoomInfo has brought one does nothing.
    chip_->setOnTap([this] {
        if (room_.roomId && showSpectators_) showSpectators_(this, *room_.roomId);
    });
    // Without the own header there is no title and no close button; setDarkLook and retranslate
    // therefore test both pointers before use.
    if (params_.ownHeader) {
        auto* header = new QHBoxLayout();
        header->setSpacing(int(u(10)));
        auto* title = new QLabel(this);
        title_ = title;
        title->setFont(AppFonts::textFont(u(18), QFont::Bold));
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("chatClose"));
        close->setText(iconGlyph(MaterialIcon::closeRounded));
        close->setFont(AppFonts::iconFont(u(22)));
        close->setAutoRaise(true);
        close->setAccessibleName(QStringLiteral("Close chat"));
        close->setFixedSize(int(u(32)), int(u(32)));
        connect(close, &QToolButton::clicked, this, [this] {
            if (params_.onClose) params_.onClose();
        });
        close_ = close;
        header->addWidget(icon_);
        header->addWidget(title);
        header->addStretch(1);
        header->addWidget(chip_);
        header->addWidget(close);
        column->addLayout(header);
    }

    body_ = new QStackedWidget(this);
    empty_ = new QWidget(body_);
    empty_->setObjectName(QStringLiteral("chatEmpty"));
    {
        auto* e = new QVBoxLayout(empty_);
        e->addStretch(1);
        emptyBadge_ = iconBadge(MaterialIcon::chatBubbleOutlineRounded, u(64), u(30), empty_);
        e->addWidget(emptyBadge_, 0, Qt::AlignHCenter);
        auto* first = new QLabel(empty_);
        emptyTitle_ = first;
        first->setObjectName(QStringLiteral("emptyTitle"));
        first->setFont(AppFonts::textFont(u(16), QFont::Bold));
        auto* second = new QLabel(empty_);
        emptyHint_ = second;
        second->setObjectName(QStringLiteral("emptyHint"));
        second->setFont(AppFonts::textFont(u(13)));
        e->addSpacing(int(u(6)));
        e->addWidget(first, 0, Qt::AlignHCenter);
        e->addWidget(second, 0, Qt::AlignHCenter);
        e->addStretch(1);
    }
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("chatList"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(scroll_);
    rows_ = new QWidget();
    rowLayout_ = new QVBoxLayout(rows_);
    rowLayout_->setContentsMargins(0, int(u(12)), 0, int(u(12)));
    rowLayout_->setSpacing(int(u(12)));
    // This stretch stays the last item of the layout and keeps a short list at the top. appendRow
    // relies on it when it inserts at count - 1.
    rowLayout_->addStretch(1);
    scroll_->setWidget(rows_);
    // New rows get their positions only with a later layout pass, which shows up here as a changed
    // range. That is the moment when a remembered place can be restored.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { restorePlace(); });
    body_->addWidget(empty_);
    body_->addWidget(scroll_);
    column->addWidget(body_, 1);

    auto* inputRow = new QHBoxLayout();
    // Flush at the sides: the field and the send button stand on the edges of the title row above.
    inputRow->setContentsMargins(0, 0, 0, int(u(4)));
    inputRow->setSpacing(int(u(8)));
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("chatInput"));
    input_->setFont(AppFonts::textFont(u(14)));
    input_->setMinimumHeight(int(u(42)));
    // The sheet's field is its box's (cream on parchment, a dark well on the wood); the line edit draws no box of its own.
    auto* inputBox = new SurfaceBox({ThemeToken::sheetField, ThemeToken::gold, std::nullopt, qreal(int(u(21))), -1, 0.6}, this);
    inputBox->setObjectName(QStringLiteral("chatInputBox"));
    auto* inputLine = new QHBoxLayout(inputBox);
    inputLine->setContentsMargins(int(u(14)), 0, int(u(14)), 0);
    input_->setParent(inputBox);
    input_->setProperty("bare", true);
    setInk(input_, ThemeToken::sheetFieldInk);
    inputLine->addWidget(input_);
    connect(input_, &QLineEdit::returnPressed, this, &InGameChatPanel::send);
    auto* sendButton = new SendButton(this);
    sendButton->setObjectName(QStringLiteral("chatSend"));
    sendButton->setText(iconGlyph(MaterialIcon::sendRounded));
    sendButton->setFont(AppFonts::iconFont(u(20)));
    sendButton->setFixedSize(int(u(42)), int(u(42)));
    sendButton->setCursor(Qt::PointingHandCursor);
    sendButton->setAccessibleName(QStringLiteral("Send"));
    connect(sendButton, &QToolButton::clicked, this, &InGameChatPanel::send);
    sendButton_ = sendButton;
    inputRow->addWidget(inputBox, 1);
    inputRow->addWidget(sendButton);
    column->addLayout(inputRow);
    // The sheet decides the height; the list gives way, never the input row.
    setMinimumSize(int(u(220)), int(u(150)));
    // Keeps the empty page's own size out of the stack's, so its badge and texts cannot force the
    // panel to be taller.
    empty_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    // Must follow the creation of the labels, the input and the list: it writes to all of them
    // and, through rebuild, makes the first rows from the messages given in the parameters.
    retranslate();
    followLookAndLanguage(this, [this] { setDarkLook(AppColors::of(this).isDark()); });
    // The rows are measured at the screen's scale: a window of another size builds them again.
    if (ProviderContainer* c = defaultContainer())
        c->listen(screenScaleProvider, this, [this](const auto&) {
            // Skips the work when the rows already have this scale, for example because a language
            // switch has just built them.
            if (!qFuzzyCompare(u(1), rowsScale_)) rebuild();
        });
}

// Applies the colours that were handed over as plain values and so do not change by themselves.
// The owner may call it before the panel has a parent, so the look comes in as an argument.
void InGameChatPanel::setDarkLook(bool dark) {
    dark_ = dark;
    const SheetLook look = sheetLook(dark);
    const QColor ink = dark ? kIvory : look.ink;
    const QColor muted = dark ? kSand : look.mutedInk;
    if (title_) setTextColour(title_, ink);
    if (close_) {
        setTextColour(close_, muted);
        setSurface(close_, {ThemeToken::gold, ThemeToken::gold, std::nullopt, qreal(int(u(16))), dark ? 0.12 : 0.18, 0});
    }
    setTextColour(emptyTitle_, ink);
    setTextColour(emptyHint_, muted);
    QPalette field = input_->palette();
    // A palette holds colours for each widget state; setting one group alone would let the
    // placeholder change colour when the window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        field.setColor(group, QPalette::PlaceholderText, dark ? sheetLook(true).placeholder : sheetLook(false).mutedInk);
    input_->setPalette(field);
    if (auto* badge = qobject_cast<QLabel*>(icon_)) styleBadge(badge, dark);
    styleBadge(emptyBadge_, dark);
    chip_->setDarkLook(dark);
    // The sender's name got its colour as a value when the row was built, while the bubble around
    // it looks its colours up at each paint. Rows without a name, one's own, are passed over.
    for (ChatMessageBubble* b : std::as_const(bubbles_))
        if (auto* name = b->findChild<PlayerNameText*>(QStringLiteral("senderName")))
            name->setColor(themeTokenOf(this, ThemeToken::chatOtherBubbleName));
}

// Shared by the panel's own header and the sheet's, so both show the same title after a language
// switch.
static QString inGameChatTitle() { return /*% "Chat" */ qtTrId("online_chat"); }

void InGameChatPanel::retranslate() {
    const AppLocalizations* table = AppLocalizations::current();
    // Has to be set before rebuild, since appendRow hands it to each new row to pick the sticker
    // and its text.
    language_ = table ? table->languageCode() : QStringLiteral("en");
    if (title_) title_->setText(inGameChatTitle());
    emptyTitle_->setText(/*% "No messages yet" */ qtTrId("common_no_messages_yet"));
    emptyHint_->setText(/*% "Start the conversation!" */ qtTrId("online_start_conversation"));
    input_->setPlaceholderText(/*% "Type a message..." */ qtTrId("common_type_message"));
    // Stickers and the Report pill speak the language too.
    rebuild();
}

bool InGameChatPanel::showsEmptyState() const { return body_->currentWidget() == empty_; }

QSize InGameChatPanel::sizeHint() const {
    // As tall as the sheet allows: the list scrolls inside.
    return QSize(int(u(420)), 4000);
}

// Ownership is decided by comparing user ids, and it settles the side, the colours and whether the
// row can be reported. Rows go in before the closing stretch, so bubbles_ keeps the same order as
// the messages.
void InGameChatPanel::appendRow(const RoomChatMessage& message) {
    const bool mine = message.userId == params_.myUserId;
    auto* bubble = new ChatMessageBubble(
        message, mine, language_, [this](const RoomChatMessage& m) { report(m); },
        [this](const RoomChatMessage& m) { openPlayerProfileDialog(this, m.userId, params_.gameKind); }, rows_);
    rowLayout_->insertWidget(rowLayout_->count() - 1, bubble);
    bubbles_ << bubble;
}

void InGameChatPanel::rebuild() {
    // Remembers the scale these rows are built at, for the listener that decides whether a scale
    // change needs new ones.
    rowsScale_ = u(1);
    // A language or scale switch builds the rows again: the player keeps the open Report pills and
    // the place in the list (the row at the top, or the end). Rows built again and not yet laid
    // out tell no place: a rebuild before the last one's place was restored keeps that place.
    if (!place_.pending) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        const int top = bar->value();
        // A list that fits has a maximum of 0 and does not count as being at the end. At the very
        // top no row is noted either, so nothing is pending and the new list simply starts at the
        // top.
        place_ = {};
        place_.atEnd = bar->maximum() > 0 && top >= bar->maximum();
        for (int i = 0; i < bubbles_.size() && top > 0; ++i)
            if (bubbles_[i]->geometry().bottom() >= top) {
                place_.row = i;
                // The offset is how far the row begins above the visible top, as a negative
                // number: at scroll value 130 a row starting at 110 gives -20. If that row later
                // stands at 140, restorePlace scrolls to 160 and the same 20 pixels are hidden.
                place_.offset = bubbles_[i]->y() - top;
                break;
            }
        place_.pending = place_.atEnd || place_.row >= 0;
    }
    // The open pills are noted by row index, because the bubbles themselves are about to be
    // deleted.
    QList<int> open;
    for (int i = 0; i < bubbles_.size(); ++i)
        if (bubbles_[i]->showReport()) open << i;
    // Deleting a widget also takes it out of its layout, so afterwards only the stretch is left
    // and the insert position in appendRow is right again.
    for (ChatMessageBubble* b : std::as_const(bubbles_)) delete b;
    bubbles_.clear();
    for (const RoomChatMessage& m : std::as_const(params_.messages)) appendRow(m);
    body_->setCurrentWidget(params_.messages.isEmpty() ? empty_ : scroll_);
    // The bound covers a new list that is shorter than the old one. The place in the list is not
    // set here: the new rows have no positions yet.
    for (int i : std::as_const(open))
        if (i < bubbles_.size()) bubbles_[i]->tapBubble();
}

// Runs at each change of the scroll range and does nothing unless a rebuild left a place behind.
// It either uses the place up or leaves it pending for the next range change.
void InGameChatPanel::restorePlace() {
    if (!place_.pending) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (place_.atEnd) {
        bar->setValue(bar->maximum());
        place_ = {};
        return;
    }
    // The noted row no longer exists in a shorter list, so the place is given up; left pending, it
    // would also stop the next rebuild from noting a new one.
    if (place_.row >= bubbles_.size()) {
        place_ = {};
        return;
    }
    // A row not laid out yet stands at the top: wait for the layout that places it.
    const int wanted = bubbles_[place_.row]->y() - place_.offset;
    // The second test waits for the range to grow: with 160 wanted and a maximum of 90 so far, the
    // bar would clamp to 90 and the place would be lost.
    if ((place_.row > 0 && bubbles_[place_.row]->y() == 0) || wanted > bar->maximum()) return;
    bar->setValue(wanted);
    place_ = {};
}

void InGameChatPanel::setMessages(const QList<RoomChatMessage>& messages) {
    // Keeps the old list for the comparison below, because the new one must already be in place
    // when rebuild reads it.
    const QList<RoomChatMessage> previous = params_.messages;
    params_.messages = messages;
    const bool grew = messages.size() > previous.size();
    // Rows of the messages already shown keep their state (an open Report pill).
    if (grew && std::equal(previous.begin(), previous.end(), messages.begin())) {
        // Only the tail is new: going from 3 messages to 5 adds rows for indices 3 and 4.
        for (qsizetype i = previous.size(); i < messages.size(); ++i) appendRow(messages[i]);
        // The first message replaces the empty page with the list.
        body_->setCurrentWidget(scroll_);
    } else if (messages != previous) {
        // Reached when messages were changed, removed or put in front. An equal list does nothing,
        // which matters because the sheet calls this at each change of the game state, not just
        // for chat.
        rebuild();
    }
    // Only a longer list moves to the end; a removed or edited message leaves the reader in place.
    if (grew) scrollToEndSoon();
}

void InGameChatPanel::setRoomInfo(const ChatRoomInfo& info) {
    // Kept for later use: the viewer chip takes the room id from here, and a report takes both
    // ids.
    room_ = info;
    chip_->setCount(info.spectatorCount);
}

// Waits for the event loop, so several rows added in one go are all there before the end is
// measured. A list that is not visible by then is left alone.
void InGameChatPanel::scrollToEndSoon() {
    QPointer<InGameChatPanel> guard(this);
    QTimer::singleShot(0, this, [guard] {
        if (!guard || !guard->scroll_->isVisible()) return;
        // Carries out the pending layout of the rows now, before the scroll bar is asked for its
        // end.
        guard->rows_->layout()->activate();
        QScrollBar* bar = guard->scroll_->verticalScrollBar();
        // The animation and its connections are made once and used again; connecting at each
        // message would add another set of handlers every time.
        if (!guard->scroll_animation_) {
            guard->scroll_animation_ = new QVariantAnimation(guard);
            QEasingCurve ease(QEasingCurve::BezierSpline);
            ease.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
            guard->scroll_animation_->setEasingCurve(ease);
            connect(guard->scroll_animation_, &QVariantAnimation::valueChanged, guard,
                    [bar](const QVariant& v) { bar->setValue(v.toInt()); });
            // Rows that finish their layout while the list moves move the end too.
            connect(bar, &QScrollBar::rangeChanged, guard->scroll_animation_, [a = guard->scroll_animation_](int, int max) {
                if (a->state() == QAbstractAnimation::Running) a->setEndValue(max);
            });
            // Lands exactly on the end, also when the range changed after the last step.
            connect(guard->scroll_animation_, &QVariantAnimation::finished, guard,
                    [bar] { bar->setValue(bar->maximum()); });
        }
        QVariantAnimation* a = guard->scroll_animation_;
        // A message that arrives during the movement restarts it from where the list is now,
        // without a jump back.
        a->stop();
        // A scale of 0.5 gives 100 ms. A scale of 0 would give no duration at all, so at least 1
        // ms is kept.
        a->setDuration(qMax(1, int(200 * popupTimingOf(guard).animationScale)));
        a->setStartValue(bar->value());
        a->setEndValue(bar->maximum());
        a->start();
    });
}

void InGameChatPanel::send() {
    // Blanks at both ends are dropped, and input of nothing but blanks is not sent and stays in
    // the field.
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    if (params_.onSend) params_.onSend(text);
    // The field is emptied without waiting for a result, and the text appears in the list only
    // when it comes back with the messages.
    input_->clear();
    input_->setFocus(Qt::OtherFocusReason);
}

void InGameChatPanel::report(const RoomChatMessage& m) {
    ReportPlayerArgs args;
    args.reportedUserId = m.userId;
    args.reportedUsername = m.username;
    args.reportedAvatar = m.avatar;
    args.gameId = room_.gameId;
    args.roomId = room_.roomId;
    openReportPlayerDialog(this, args);
}

InGameChatPanel* showInGameChatSheet(ProviderContainer& container, QWidget* context, const QString& myUserId,
                                     std::optional<GameKind> gameKind) {
    if (!context) return nullptr;
    ProviderContainer* c = &container;
    // The panel's close callback is written before the sheet exists. This shared holder is filled
    // after the popup opens, and its QPointer turns null if the layer goes first.
    auto holder = std::make_shared<QPointer<ModalLayer>>();
    InGameChatPanel::Params params;
    params.messages = container.read(v2ControllerProvider).chatMessages;
    params.myUserId = myUserId;
    params.gameKind = gameKind;
    params.onSend = [c](const QString& text) { c->notifier(v2ControllerProvider).sendChatMessage(text); };
    params.onClose = [c, holder] {
        // Clears the unread count before the layer closes; if the layer is already gone, only the
        // count is cleared.
        c->notifier(v2ControllerProvider).markChatRead();
        if (*holder) (*holder)->close();
    };
    params.ownHeader = false;
    auto* panel = new InGameChatPanel(params);
    // In the window's theme from its entrance on (it has no parent yet).
    panel->setDarkLook(container.read(themeControllerProvider)->colors().isDark());
    // The room facts go in before the messages, and the same function serves both the first fill
    // and the later updates.
    auto apply = [panel](const OnlineGameState& s) {
        panel->setRoomInfo({s.spectatorCount, s.roomId, s.gameId});
        panel->setMessages(s.chatMessages);
    };
    // The panel was built from the same messages, so this first call finds an equal list and adds
    // no row twice; it brings in the room ids and the viewer count.
    apply(container.read(v2ControllerProvider));
    container.notifier(v2ControllerProvider).markChatRead();
    auto controller = container.read(popupControllerProvider);
    // The panel took a copy of the parameters, so the callback is still here to be given to the
    // sheet's header as well.
    auto onClose = params.onClose;
    QFuture<PopupResult> closed = controller->showSlideUpPopup(
        context, inGameChatTitle(), panel, true, [panel, c](DragToCloseSheet* sheet) {
            // The panel asks for far more height than a window has, so this share of 0.6 is what
            // settles the sheet's size.
            sheet->setMaxHeightFraction(0.6);
            sheet->followTheme(*c);
            sheet->header()->addLeadingWidget(panel->leadingIcon());
            sheet->header()->addTrailingWidget(panel->viewerChip());
            sheet->header()->closeButton()->setAccessibleName(QStringLiteral("Close chat"));
        });
    *holder = controller->lastLayer();
    // From here on, each change of the game state reaches the panel; setMessages sorts out whether
    // the chat is affected.
    container.listen(v2ControllerProvider, panel, [apply](const OnlineGameState& next) { apply(next); });
    // The sheet may stay open while the player switches language.
    QPointer<QWidget> sheetHost = (*holder)->content();
    container.listen(appLocalizationsProvider, panel, [panel, sheetHost](const auto&) {
        panel->retranslate();
        if (auto* sheet = qobject_cast<DragToCloseSheet*>(sheetHost.data())) sheet->header()->setTitle(inGameChatTitle());
    });
    // The header's close runs the panel's close: the unread count is cleared too.
    if (auto* sheet = qobject_cast<DragToCloseSheet*>((*holder)->content())) sheet->setOnClose(onClose);
    // The future finishes however the sheet was closed, dragging included. Marking the chat read
    // once more covers the messages that came in while it was open.
    auto* watcher = new QFutureWatcher<PopupResult>(context);
    QObject::connect(watcher, &QFutureWatcher<PopupResult>::finished, c, [c, watcher] {
        c->notifier(v2ControllerProvider).markChatRead();
        // The watcher belongs to the context widget, which may outlive many sheets; without this,
        // one would be left behind by each opening.
        watcher->deleteLater();
    });
    // Set only after the connection is made, so that a popup which has already finished is not
    // missed.
    watcher->setFuture(closed);
    return panel;
}

}  // namespace pelvaro

#include "moc_in_game_chat_panel.cpp"
