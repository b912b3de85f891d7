#include "social/friends/chat/mini_chat.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "services/ws_repo.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/home_state.h"
#include "shell/control_style.h"
#include "shell/keep_translated.h"
#include "shell/theme.h"
#include "social/friends/chat/chat_state.h"
#include "social/friends/chat/direct_chat_sheet.h"
#include "social/friends/friends_ui.h"
#include "social/friends/quick_profile.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {


QString firstText(const Json& o, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const auto it = o.find(k);
        if (it != o.end() && !it->is_null()) {
            if (!it->is_string()) throw JsonTypeError(std::string("\"") + k + "\" is not a text");
            return QString::fromStdString(it->get<std::string>());
        }
    }
    return {};
}

qreal r(qreal v) { return sr(v); }

}  // namespace

// ---- controller

MiniChatPanelController::MiniChatPanelController(ProviderContainer& container, WsRepo* ws, QObject* parent)
    : QObject(parent), container_(container) {
    if (ws) connect(ws, &WsRepo::message, this, [this](const Json& m) { handle(m); });
}

void MiniChatPanelController::handle(const Json& event) {
    if (!event.is_object() || container_.isDisposing()) return;
    const auto it = event.find("event");
    if (it == event.end() || !it->is_string()) return;
    const std::string name = it->get<std::string>();
    if (name == "message_send_ack" || name == "message_received" || name == "chat:private") onPrivateMessage(event);
    else if (name == "notification") onNotification(event);
}

void MiniChatPanelController::onPrivateMessage(const Json& event) {
    const auto success = event.find("success");
    if (success != event.end() && success->is_boolean() && !success->get<bool>()) return;
    const Json* payload = &event;
    const auto data = event.find("data");
    if (data != event.end() && data->is_object()) {
        const auto inner = data->find("message");
        payload = inner != data->end() && inner->is_object() ? &*inner : &*data;
    }
    QString text, from, to;
    try {
        text = firstText(*payload, {"body", "message_text", "message"});
        from = firstText(*payload, {"from_user_id", "sender_id", "senderId"});
        to = firstText(*payload, {"to_user_id", "recipient_id", "recipientId"});
    } catch (const std::exception&) {
        return;
    }
    const QString me = chatUserId(container_);
    if (text.isEmpty() || from.isEmpty() || to.isEmpty() || me.isEmpty() || from == me) return;
    if (container_.read(activeConversationKeyProvider) == std::optional<QString>(conversationKey(me, from))) return;
    try {
        const ChatMessage m = ChatMessage::fromMiniChatJson(*payload, text, from, to);
        container_.set(miniChatMessageProvider, std::optional<ChatMessage>(m));
        consolePrint(QStringLiteral("🔍 [MiniChatPanelController] Mini chat panel message set"));
        auto& home = container_.notifier(homeControllerProvider);
        const int next = home.state().unreadMessagesCount + 1;
        home.updateCounters(std::nullopt, std::nullopt, next, std::nullopt);
        consolePrint(QStringLiteral("🔍 [MiniChatPanelController] Badge unread_count updated to %1").arg(next));
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("🔍 [MiniChatPanelController] Failed to parse message: ") + QString::fromUtf8(e.what()));
    }
}

void MiniChatPanelController::onNotification(const Json& event) {
    socialDebug(QStringLiteral("🔍 [MiniChatPanelController] _handleNotification: "), event);
    const auto data = event.find("data");
    if (data == event.end() || !data->is_object()) return;
    auto textAt = [](const Json& o, const char* k) {
        const auto v = o.find(k);
        return v != o.end() && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
    };
    if (textAt(*data, "event") != QLatin1String("system_announcement") && textAt(*data, "type") != QLatin1String("system_announcement"))
        return;
    QString title = textAt(*data, "title");
    if (title.isEmpty()) title = /*% "System Announcement" */ qtTrId("social_system_announcement");
    QString body = textAt(*data, "message");
    if (body.isEmpty()) body = textAt(event, "message");
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    ChatMessage m;
    m.message_id = QStringLiteral("sys_%1").arg(QDateTime::currentMSecsSinceEpoch());
    m.from_user_id = QStringLiteral("system");
    m.from_display_name = title;
    m.to_user_id = me;
    m.to_display_name = chatUserName(container_);
    m.message_text = body;
    m.message_type = QStringLiteral("system");
    m.created_at = QDateTime::currentDateTime();
    container_.set(miniChatMessageProvider, std::optional<ChatMessage>(m));
    consolePrint(QStringLiteral("🔍 [MiniChatPanelController] System announcement displayed"));
}

const Provider<MiniChatPanelController> miniChatPanelControllerProvider{"miniChatPanelControllerProvider", [](Ref& ref) {
    const auto wiring = ref.read(chatWiringProvider);
    return std::make_shared<MiniChatPanelController>(ref.container(), wiring->ws ? wiring->ws() : nullptr);
}};

// ---- header

MiniChatHeader::MiniChatHeader(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    setObjectName(QStringLiteral("miniChatHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(r(12)), int(r(8)), int(r(8)), int(r(12)));
    column->setSpacing(0);
    column->addSpacing(int(r(6)) + int(r(8)));  // the handle is painted
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    const int button = std::max(28, int(r(40)));
    if (fields_.onOpenProfile) {
        profile_ = new QPushButton(kitIconGlyph(0xe7fd), this);
        profile_->setObjectName(QStringLiteral("miniChatProfile"));
        profile_->setFont(kitIconFont(button * 0.7));
        profile_->setFixedSize(button, button);
        profile_->setCursor(Qt::PointingHandCursor);
        connect(profile_, &QPushButton::clicked, this, [this] { fields_.onOpenProfile(); });
        row->addWidget(profile_);
        row->addSpacing(int(r(20)));
    }
    if (fields_.senderId == QLatin1String("system")) {
        auto* mark = keptText(new QLabel(this), /*% "QD-H" */ QT_TRID_NOOP("chat_system_mark"));
        mark->setObjectName(QStringLiteral("miniChatSystemMark"));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(std::max(48, int(r(72))), std::max(34, int(r(52))));
        mark_ = mark;
        row->addWidget(mark);
    } else {
        UserAvatar::Options o;
        o.avatarUrl = fields_.avatarUrl;
        o.userId = fields_.senderId;
        o.displayName = fields_.displayName;
        o.size = std::max(34.0, r(52));
        avatar_ = new UserAvatar(o, nullptr, this);
        row->addWidget(avatar_);
    }
    row->addSpacing(int(r(12)));
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("miniChatName"));
    name_->setWordWrap(true);
    name_->setFont(kitTextFont(std::max(15.0, r(34)), QFont::Bold));
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name_, 1);
    close_ = new QPushButton(kitIconGlyph(0xe5cd), this);
    close_->setObjectName(QStringLiteral("miniChatClose"));
    close_->setFont(kitIconFont(button * 0.7));
    close_->setFixedSize(button, button);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (fields_.onClose) fields_.onClose();
    });
    row->addWidget(close_);
    column->addLayout(row);
    name_->installEventFilter(this);
    if (mark_) mark_->installEventFilter(this);
    if (avatar_) avatar_->installEventFilter(this);
    followLook(this, [this] { restyle(); });
    elide();
}

void MiniChatHeader::setPartner(const QString& name, const std::optional<QString>& avatarUrl) {
    fields_.displayName = name;
    fields_.avatarUrl = avatarUrl;
    if (avatar_) {
        UserAvatar::Options o = avatar_->options();
        o.avatarUrl = avatarUrl;
        o.displayName = name;
        avatar_->setOptions(o);
    }
    elide();
}

void MiniChatHeader::elide() {
    // At most two lines, the rest cut with an ellipsis.
    const QFontMetrics fm(name_->font());
    const int width = std::max(80, name_->width());
    QString text = fields_.displayName;
    // An announcement without a title of its own carries the app's default, which follows the language.
    if (text == QLatin1String("System Announcement") || text == QStringLiteral("Thông Báo Hệ Thống"))
        text = /*% "System Announcement" */ qtTrId("social_system_announcement");
    const QStringList words = text.split(QLatin1Char(' '));
    QString first, rest;
    for (const QString& w : words) {
        const QString candidate = first.isEmpty() ? w : first + QLatin1Char(' ') + w;
        if (rest.isEmpty() && fm.horizontalAdvance(candidate) <= width) first = candidate;
        else rest += (rest.isEmpty() ? QString() : QStringLiteral(" ")) + w;
    }
    if (first.isEmpty()) {
        first = fm.elidedText(text, Qt::ElideRight, width);
        rest.clear();
    }
    name_->setText(rest.isEmpty() ? first : first + QLatin1Char('\n') + fm.elidedText(rest, Qt::ElideRight, width));
    name_->setToolTip(text);
}

void MiniChatHeader::restyle() {
    const AppColors colors = AppColors::of(this);
    for (QPushButton* b : {profile_, close_}) {
        if (!b) continue;
        setInk(b, ThemeToken::sheetTitle);
        setSurface(b, {ThemeToken::sheetTitle, ThemeToken::sheetTitle, std::nullopt, 0, 0, 0});
        b->setProperty(ControlStyle::kContentSizedProperty, true);
    }
    setInk(name_, ThemeToken::sheetTitle);
    elide();
    if (mark_) {
        // The system's mark is a filled button's face: the primary with its ink.
        setTextColour(mark_, appOnPrimaryColor(colors));
        QFont f = mark_->font();
        f.setPixelSize(std::max(13, int(r(20))));
        f.setWeight(QFont::Black);
        mark_->setFont(f);
    }
    update();
}

void MiniChatHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = r(24);
    QPainterPath path;
    const QRectF rr = rect();
    path.addRoundedRect(rr.adjusted(0, 0, 0, radius), radius, radius);
    p.setClipRect(rr);
    // A sheet's header band over its body, as every bottom sheet of the app.
    p.fillPath(path, groupToken(this, ThemeToken::sheetFill));
    p.fillPath(path, groupToken(this, ThemeToken::sheetHeader));
    // The band covers the panel's rim; without its own the header melts into a ground of its colour.
    QPainterPath rim;
    rim.addRoundedRect(rr.adjusted(0.5, 0.5, -0.5, radius), radius, radius);
    p.setPen(QPen(withOpacity(groupToken(this, ThemeToken::sheetEdge), 0.5), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rim);
    p.setClipping(false);
    // The bottom line inside the band's last pixels.
    const qreal line = std::max(1.0, r(1));
    p.fillRect(QRectF(0, rr.height() - line, rr.width(), line), withOpacity(groupToken(this, ThemeToken::sheetEdge), 0.5));
    QColor handle = groupToken(this, ThemeToken::sheetHandle);
    handle.setAlphaF(0.65);
    p.setPen(Qt::NoPen);
    p.setBrush(handle);
    const qreal hw = std::max(40.0, r(80)), hh = std::max(4.0, r(6));
    p.drawRoundedRect(QRectF((rr.width() - hw) / 2, r(8), hw, hh), hh / 2, hh / 2);
}

bool MiniChatHeader::eventFilter(QObject* watched, QEvent* event) {
    // The mark's box under its text: the primary, framed in the focus tone of the theme.
    if (watched == mark_ && event->type() == QEvent::Paint) {
        const AppColors colors = AppColors::of(this);
        QPainter p(mark_);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal border = std::max(1, int(r(1))), radius = std::max(4, int(r(8)));
        p.setPen(QPen(brightnessShiftedColor(colors), border));
        p.setBrush(appPrimaryColor(colors));
        p.drawRoundedRect(QRectF(mark_->rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), radius, radius);
    }
    // Drags on the name, the avatar or the mark move the panel like the empty parts.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        QMouseEvent mapped(me->type(), mapFromGlobal(me->globalPosition()), me->globalPosition(), me->button(), me->buttons(),
                           me->modifiers());
        if (event->type() == QEvent::MouseButtonPress) mousePressEvent(&mapped);
        else if (event->type() == QEvent::MouseMove) mouseMoveEvent(&mapped);
        else mouseReleaseEvent(&mapped);
        return true;
    }
    if (watched == name_ && event->type() == QEvent::Resize) elide();
    return QWidget::eventFilter(watched, event);
}

void MiniChatHeader::mousePressEvent(QMouseEvent* event) {
    dragging_ = event->button() == Qt::LeftButton;
    lastY_ = event->globalPosition().y();
    lastMs_ = QDateTime::currentMSecsSinceEpoch();
    velocity_ = 0;
}

void MiniChatHeader::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const qreal y = event->globalPosition().y();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qreal dy = y - lastY_;
    if (now > lastMs_) velocity_ = dy * 1000.0 / qreal(now - lastMs_);
    lastY_ = y;
    lastMs_ = now;
    if (fields_.onDragUpdate) fields_.onDragUpdate(dy);
}

void MiniChatHeader::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    // A pause before the release is no fling.
    if (QDateTime::currentMSecsSinceEpoch() - lastMs_ > 100) velocity_ = 0;
    if (fields_.onDragEnd) fields_.onDragEnd(velocity_);
}

// ---- panel

MiniChatPanel::MiniChatPanel(ProviderContainer& container, ChatMessage message, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), container_(container), message_(std::move(message)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("MiniChatPanel"));
    const QString me = chatUserId(container_);
    if (!me.isEmpty()) partnerId_ = message_.from_user_id == me ? message_.to_user_id : message_.from_user_id;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MiniChatHeader::Fields f;
    f.displayName = message_.from_display_name;
    f.avatarUrl = message_.from_avatar_url;
    f.senderId = partnerId_.isEmpty() ? message_.from_user_id : partnerId_;
    if (!isSystem()) f.onOpenProfile = [this] { openFullChat(); };
    f.onClose = [this] {
        if (onClose_) onClose_();
    };
    f.onDragUpdate = [this](qreal dy) { dragBy(dy); };
    f.onDragEnd = [this](qreal v) { endDrag(v); };
    header_ = new MiniChatHeader(std::move(f), this);
    column->addWidget(header_);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 14);
    bodyColumn->setSpacing(10);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("miniChatTextBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(180);
    textBox_ = scroll;
    text_ = new QLabel(message_.message_text, scroll);
    text_->setObjectName(QStringLiteral("miniChatText"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setContentsMargins(12, 10, 12, 10);
    text_->setFont(kitTextFont(15));
    scroll->setWidget(text_);
    useThinScrollBars(scroll);
    bodyColumn->addWidget(scroll);
    if (!isSystem()) {
        auto* replyRow = new QHBoxLayout;
        replyRow->setSpacing(8);
        reply_ = new QLineEdit(body);
        reply_->setObjectName(QStringLiteral("miniChatReply"));
        reply_->setMinimumHeight(40);
        connect(reply_, &QLineEdit::returnPressed, this, [this] { sendReply(); });
        replyRow->addWidget(reply_, 1);
        send_ = new QPushButton(kitIconGlyph(0xe163), body);
        send_->setObjectName(QStringLiteral("miniChatSend"));
        send_->setFont(kitIconFont(22));
        send_->setFixedSize(40, 40);
        send_->setCursor(Qt::PointingHandCursor);
        connect(send_, &QPushButton::clicked, this, [this] { sendReply(); });
        replyRow->addWidget(send_);
        bodyColumn->addLayout(replyRow);
    }
    column->addWidget(body);
    followLook(this, [this] { restyle(); });
    if (!partnerId_.isEmpty() && !isSystem()) {
        std::weak_ptr<bool> alive = alive_;
        container_.read(userQuickProfileCacheProvider)->get(partnerId_, [this, alive](std::optional<QuickProfile> p) {
            if (alive.expired() || !p) return;
            message_.from_display_name = p->name.isEmpty() ? message_.from_display_name : p->name;
            if (p->avatarUrl) message_.from_avatar_url = p->avatarUrl;
            header_->setPartner(message_.from_display_name, message_.from_avatar_url);
        });
    }
}

bool MiniChatPanel::isSystem() const {
    return message_.message_type == QLatin1String("system") || partnerId_ == QLatin1String("system") ||
           message_.from_user_id == QLatin1String("system");
}

void MiniChatPanel::restyle() {
    // The message in the sheet's field, whatever the visual style.
    setSurface(textBox_, {ThemeToken::sheetField, ThemeToken::sheetField, std::nullopt, 14, -1, 0});
    setInk(text_, ThemeToken::sheetFieldInk);
    if (reply_) {
        // Here rather than at construction, so a language change reaches it.
        // The table of the container it listens to, so the hint changes with the very switch that asked.
        const AppLocalizations* table = container_.read(appLocalizationsProvider);
        const bool vi = table ? table->isVietnamese() : /*% "en" */ qtTrId("common_en") == u"vi";
        reply_->setPlaceholderText(translatedText("common_type_message", vi));
        if (reply_->property("socialField").isNull()) setSocialField(reply_, SocialField::neutral);
        QPalette p = reply_->palette();
        p.setColor(QPalette::PlaceholderText, groupToken(this, ThemeToken::sheetPlaceholder));
        reply_->setPalette(p);
    }
    if (send_) {
        setInk(send_, ThemeToken::onScheme);
        send_->setProperty(ControlStyle::kContentSizedProperty, true);
        setSurface(send_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 20, -1, 0});
    }
    update();
}

void MiniChatPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = r(24);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    p.setClipRect(rect());
    p.fillPath(path, groupToken(this, ThemeToken::sheetFill));
    p.setPen(QPen(withOpacity(groupToken(this, ThemeToken::sheetEdge), 0.5), 1));
    p.drawPath(path);
}

void MiniChatPanel::dragBy(qreal dy) {
    if (dy <= 0) return;
    offset_ = std::clamp(offset_ + dy, 0.0, 600.0);
    emit offsetChanged();
}

void MiniChatPanel::endDrag(qreal velocity) {
    if (offset_ > 80 || velocity > 500) {
        if (onClose_) onClose_();
        return;
    }
    offset_ = 0;
    emit offsetChanged();
}

void MiniChatPanel::sendReply() {
    if (!reply_) return;
    const QString text = reply_->text().trimmed();
    if (text.isEmpty() || partnerId_.isEmpty()) return;
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    container_.notifier(chatSessionProvider(conversationKey(me, partnerId_)))
        .send(partnerId_, text, QStringLiteral("text"), [this, alive, c](QString error) {
            if (!error.isEmpty()) {
                showGroupSnack(*c, /*% "Failed to send message" */ qtTrId("social_failed_send_message"),
                               SnackColour::red, 4000);
                return;
            }
            if (alive.expired()) return;
            // Answered: the panel goes so that it covers no later notice, unless a newer message took its place.
            const auto shown = c->read(miniChatMessageProvider);
            if (shown && shown->message_id == message_.message_id && onClose_) onClose_();
        });
}

void MiniChatPanel::openFullChat() {
    if (partnerId_.isEmpty() || isSystem()) return;
    QWidget* host = window();
    if (!host) {
        consolePrint(QStringLiteral("🔍 [MiniChatPanel] Cannot get navigator context"));
        return;
    }
    const QString id = partnerId_, name = message_.from_display_name, avatar = message_.from_avatar_url.value_or(QString());
    ProviderContainer* c = &container_;
    QPointer<QWidget> hostGuard(host);
    if (onClose_) onClose_();
    QTimer::singleShot(0, c, [c, hostGuard, id, name, avatar] {
        if (hostGuard) c->read(showDirectChatSheetProvider)->open(hostGuard, id, name, avatar);
    });
}

// ---- overlay

int& MiniChatOverlay::slideMs() {
    static int ms = 300;  // a test seam only
    return ms;
}

MiniChatOverlay::MiniChatOverlay(ProviderContainer& container, QWidget* window)
    : QWidget(window), container_(container), window_(window) {
    setObjectName(QStringLiteral("miniChatOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    window->installEventFilter(this);
    anim_ = new QVariantAnimation(this);
    // Ease-out, cubic-bezier(0, 0, 0.58, 1).
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    anim_->setEasingCurve(easeOut);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        slide_ = v.toReal();
        place();
    });
    container_.listen(miniChatMessageProvider, this, [this](const std::optional<ChatMessage>& m) { show(m); });
    show(container_.read(miniChatMessageProvider));
}

void MiniChatOverlay::show(const std::optional<ChatMessage>& message) {
    // A reply being typed to the same partner goes on in the next panel.
    QString draft;
    int cursor = 0;
    bool focused = false;
    QString draftPartner;
    if (panel_ && panel_->replyField()) {
        draft = panel_->replyField()->text();
        cursor = panel_->replyField()->cursorPosition();
        focused = panel_->replyField()->hasFocus();
        draftPartner = panel_->partnerId();
    }
    if (panel_) panel_->deleteLater();
    panel_.clear();
    if (!message) {
        hide();
        return;
    }
    ProviderContainer* c = &container_;
    panel_ = new MiniChatPanel(container_, *message, [c] { c->set(miniChatMessageProvider, std::optional<ChatMessage>()); }, this);
    if (!draft.isEmpty() && panel_->replyField() && panel_->partnerId() == draftPartner) {
        panel_->replyField()->setText(draft);
        panel_->replyField()->setCursorPosition(cursor);
        if (focused) panel_->replyField()->setFocus(Qt::OtherFocusReason);
    }
    connect(panel_, &MiniChatPanel::offsetChanged, this, [this] { place(); });
    panel_->show();
    QWidget::show();
    raise();
    slide_ = 1;
    anim_->stop();
    if (slideMs() > 0) {
        anim_->setDuration(slideMs());
        anim_->setStartValue(1.0);
        anim_->setEndValue(0.0);
        anim_->start();
    } else {
        slide_ = 0;
    }
    place();
}

void MiniChatOverlay::place() {
    if (!window_ || !panel_) return;
    const QSize w = window_->size();
    const int side = int(r(32));
    const int width = std::min(1080, w.width() - 2 * side);
    panel_->setFixedWidth(width);
    const int height = std::min(int(std::max(r(700), 260.0)), panel_->sizeHint().height());
    panel_->setFixedHeight(std::max(height, panel_->minimumSizeHint().height()));
    const int h = panel_->height();
    const int y = w.height() - h + int(panel_->dragOffset()) + int(slide_ * h);
    // Only the panel's rectangle: the rest of the window keeps its mouse.
    setGeometry((w.width() - width) / 2, y, width, h);
    panel_->move(0, 0);
}

bool MiniChatOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Resize) place();
        // Layers opened later must not cover the panel.
        if (event->type() == QEvent::ChildAdded && isVisible())
            QTimer::singleShot(0, this, [this] {
                if (isVisible()) raise();
            });
    }
    return QWidget::eventFilter(watched, event);
}

MiniChatOverlay* startDirectChat(ProviderContainer& container, QWidget* window) {
    (void)container.read(miniChatPanelControllerProvider);
    (void)container.read(unreadSummaryProvider);
    (void)container.read(messageAckControllerProvider);
    return window ? new MiniChatOverlay(container, window) : nullptr;
}

}  // namespace pelvaro

#include "moc_mini_chat.cpp"
