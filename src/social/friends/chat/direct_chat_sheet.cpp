#include "social/friends/chat/direct_chat_sheet.h"

#include "account/current_user.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "services/network_providers.h"
#include "shared/chat/chat_template.h"
#include "shared/media/image_compress_helper.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "social/friends/chat/chat_state.h"
#include "social/friends/friends_ui.h"
#include "social/friends/quick_profile.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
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
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pelvaro {

const StateProvider<ChatPlatform> chatPlatformProvider{"chatPlatformProvider", [](Ref&) {
    ChatPlatform p;
    p.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    p.pickImage = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, pickText("Chọn ảnh", "Choose a picture"), QString(),
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    };
    return p;
}};

namespace {

QString languageCode() {
    const auto* table = AppLocalizations::current();
    return table ? table->languageCode() : QStringLiteral("vi");
}

QString css(const QColor& c) { return c.name(QColor::HexArgb); }

std::optional<Json> objectPayload(const QString& text) {
    const Json j = Json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

QString jsonText(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QPushButton* iconButton(uint glyph, const QString& name, QWidget* parent, int size = 40) {
    auto* b = new QPushButton(kitIconGlyph(glyph), parent);
    b->setObjectName(name);
    b->setFont(kitIconFont(size * 0.55));
    b->setFixedSize(size, size);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A chat bubble: rounded 24, the sender's lower corner 8.
class Bubble : public QWidget {
public:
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
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, system_ ? -4 : -2);
        const qreal big = 24, small = 8;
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
        if (system_) p.fillPath(path.translated(0, 2), QColor(0, 0, 0, 30));
        p.fillPath(path, fill_);
        p.setPen(QPen(border_, system_ ? 1.5 : 1));
        p.drawPath(path);
    }

private:
    bool own_, system_;
    QColor fill_, border_;
};

}  // namespace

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

QString templateEmoji(const QString& key) {
    static const QHash<QString, QString> emoji{{"t_hello", "👋"}, {"t_resign", "🏳️"}, {"t_thinking", "⏳"},
                                               {"t_nice", "🎯"},  {"t_play", "🔄"},   {"t_well", "👏"},
                                               {"t_good", "🤝"},  {"t_noob", "🐣"}};
    return emoji.value(key, QStringLiteral("💬"));
}

QString pictureBase64(const QString& messageText) {
    const qsizetype comma = messageText.lastIndexOf(QLatin1Char(','));
    return comma >= 0 ? messageText.mid(comma + 1) : messageText;
}

// ---- shared game card

SharedGameCard::SharedGameCard(ProviderContainer& container, const QString& payloadText, std::function<void()> onOpen,
                               QWidget* parent)
    : QWidget(parent), container_(container), payload_(objectPayload(payloadText)), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("sharedGameCard"));
    auto* column = new QVBoxLayout(this);
    if (!payload_) {
        column->setContentsMargins(0, 0, 0, 0);
        auto* plain = new QLabel(payloadText, this);
        plain->setObjectName(QStringLiteral("sharedGamePlain"));
        plain->setWordWrap(true);
        column->addWidget(plain);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(std::min(560 * 0.5, 300.0));
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    emoji_ = new QLabel(this);
    emoji_->setObjectName(QStringLiteral("sharedGameEmoji"));
    emoji_->setFixedSize(34, 34);
    emoji_->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("sharedGameTitle"));
    title_->setFont(kitTextFont(15, QFont::Bold));
    chip_ = new QLabel(this);
    chip_->setObjectName(QStringLiteral("sharedGameStatus"));
    titleRow->addWidget(emoji_);
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(chip_);
    column->addLayout(titleRow);

    auto* players = new QHBoxLayout;
    auto player = [this](const QString& square, const QString& name, const QString& objectName) {
        auto* box = new QVBoxLayout;
        auto* sq = new QLabel(square, this);
        sq->setAlignment(Qt::AlignCenter);
        auto* n = new QLabel(this);
        n->setObjectName(objectName);
        n->setAlignment(Qt::AlignCenter);
        n->setText(n->fontMetrics().elidedText(name, Qt::ElideRight, 100));
        n->setToolTip(name);
        box->addWidget(sq);
        box->addWidget(n);
        return box;
    };
    const QString white = jsonText(*payload_, "player_white");
    const QString black = jsonText(*payload_, "player_black");
    players->addLayout(player(QStringLiteral("⬜"), white.isEmpty() ? QStringLiteral("Player 1") : white,
                              QStringLiteral("sharedGameWhite")), 1);
    auto* vs = new QLabel(QStringLiteral("VS"), this);
    vs->setFont(kitTextFont(13, QFont::Black));
    players->addWidget(vs);
    players->addLayout(player(QStringLiteral("⬛"), black.isEmpty() ? QStringLiteral("Player 2") : black,
                              QStringLiteral("sharedGameBlack")), 1);
    column->addLayout(players);

    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("sharedGameButton"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(36);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (onOpen_) onOpen_();
    });
    column->addWidget(button_);
    const QString sharedBy = jsonText(*payload_, "shared_by");
    if (!sharedBy.isEmpty()) {
        auto* by = new QLabel(this);
        by->setObjectName(QStringLiteral("sharedGameBy"));
        by->setText(by->fontMetrics().elidedText(pickText("được chia sẻ bởi ", "shared by ") + sharedBy, Qt::ElideRight, 260));
        QFont f = by->font();
        f.setItalic(true);
        by->setFont(f);
        column->addWidget(by);
    }
    refresh();
    checkStatus();
}

QString SharedGameCard::emoji() const {
    if (!payload_) return {};
    const auto it = payload_->find("game_type");
    const bool blind = it != payload_->end() && it->is_number() && it->get<double>() == 3;
    return blind ? QStringLiteral("🎭") : QStringLiteral("♚");
}

QString SharedGameCard::titleText() const {
    if (!payload_) return {};
    return emoji() == QStringLiteral("🎭") ? pickText("Cờ Úp", "Blind Chess") : pickText("Cờ Tướng", "Xiangqi");
}

QString SharedGameCard::statusText() const {
    return status_ == Status::ended ? pickText("ĐÃ KẾT THÚC", "ENDED") : pickText("ĐANG DIỄN RA", "LIVE");
}

QString SharedGameCard::buttonText() const {
    return status_ == Status::ended ? pickText("Xem lại", "Watch Replay") : pickText("Xem trận đấu", "Watch Game");
}

void SharedGameCard::checkStatus() {
    const QString room = jsonText(*payload_, "room_id");
    if (room.isEmpty()) return setStatus(Status::ended);
    std::weak_ptr<bool> alive = alive_;
    // Another client's payload: the room travels as one path segment, never as a path.
    container_.read(apiClientProvider)
        ->get(QStringLiteral("/api/game/") + pathSegment(room) + QStringLiteral("/status"), [this, alive](const ApiOutcome& o) {
            if (alive.expired()) return;
            bool live = false;
            if (o.ok() && o.response().data.is_object()) {
                const Json& body = o.response().data;
                const auto payloadData = body.find("data");
                if (payloadData != body.end() && payloadData->is_object()) {
                    const auto active = payloadData->find("isActive");
                    live = active != payloadData->end() && active->is_boolean() && active->get<bool>();
                }
            }
            setStatus(live ? Status::live : Status::ended);
        });
}

void SharedGameCard::setStatus(Status s) {
    status_ = s;
    refresh();
    emit statusChanged();
}

void SharedGameCard::refresh() {
    if (!payload_) return;
    const GroupLook look = GroupLook::of(this);
    emoji_->setText(emoji());
    emoji_->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;font-size:18px").arg(css(withOpacity(look.accent, 0.18))));
    title_->setText(title_->fontMetrics().elidedText(titleText(), Qt::ElideRight, 140));
    title_->setStyleSheet(QStringLiteral("color:%1").arg(css(look.text)));
    const bool ended = status_ == Status::ended;
    const QString dot = status_ == Status::unknown ? QStringLiteral("◌ ") : QStringLiteral("● ");
    chip_->setText(dot + statusText());
    const QColor chipColour = ended ? QColor(0x8A, 0x8F, 0x96) : QColor(0xE5, 0x39, 0x35);
    chip_->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:10px;padding:2px 8px;font-weight:700;font-size:11px")
                             .arg(css(chipColour), css(withOpacity(chipColour, 0.14))));
    button_->setText(buttonText());
    const QColor fill = ended ? QColor(0x8A, 0x8F, 0x96) : look.accent;
    const QColor onFill = ended ? QColor(Qt::white) : contrastingTextColor(fill);
    button_->setIcon(glyphIcon(ended ? 0xe042 : 0xe037, onFill, 18));
    button_->setIconSize(QSize(18, 18));
    button_->setFont(kitTextFont(14, QFont::DemiBold));
    button_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:10px;padding:6px 12px}"
                                          "QPushButton:hover{background:%2}")
                               .arg(css(fill), css(fill.lighter(110)), css(onFill)));
    for (auto* l : findChildren<QLabel*>())
        if (l != chip_ && l != title_ && l != emoji_ && l->objectName() != QLatin1String("sharedGameBy"))
            l->setStyleSheet(QStringLiteral("color:%1").arg(css(look.text)));
    if (auto* by = findChild<QLabel*>(QStringLiteral("sharedGameBy")))
        by->setStyleSheet(QStringLiteral("color:%1").arg(css(look.secondary)));
    update();
}

void SharedGameCard::mouseReleaseEvent(QMouseEvent* event) {
    if (payload_ && isTapInside(this, event) && onOpen_) onOpen_();
    QWidget::mouseReleaseEvent(event);
}

void SharedGameCard::paintEvent(QPaintEvent*) {
    if (!payload_) return;
    const GroupLook look = GroupLook::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, withOpacity(look.accent, look.dark ? 0.22 : 0.12));
    g.setColorAt(1, withOpacity(look.card, 0.9));
    p.setPen(QPen(withOpacity(look.accent, 0.45), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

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
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll_);
    list_->setObjectName(QStringLiteral("directChatList"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(12, 12, 12, 12);
    rows_->setSpacing(8);
    rows_->addStretch(1);
    status_ = new QLabel(list_);
    status_->setObjectName(QStringLiteral("directChatStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->hide();
    rows_->addWidget(status_);
    scroll_->setWidget(list_);
    useThinScrollBars(scroll_);
    column->addWidget(scroll_, 1);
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

    auto again = [this](const auto&) { assemble(); };
    const QString me = chatUserId(container_);
    container_.listen(currentUserProvider, this, again);
    if (!me.isEmpty()) {
        const QString key = conversationKey(me, partnerId_);
        container_.listen(chatHistoryProvider(key), this, again);
        container_.listen(chatSessionProvider(key), this, again);
    }
    followLook(this, [this] {
        restyle();
        assemble();
    });
    QTimer::singleShot(0, this, [this] { onOpened(); });
}

DirectChatSheet::~DirectChatSheet() { disposed_ = true; }

void DirectChatSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Built before it had its window: the look of the window's container applies now.
    if (std::exchange(styledInWindow_, true)) return;
    restyle();
    for (QWidget* row : std::as_const(bubbles_)) delete row;
    bubbles_.clear();
    bubbleOf_.clear();
    shownKeys_.clear();
    assemble();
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
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    if (!partnerIsSystem()) {
        invite_ = new QPushButton(QStringLiteral("Mời chơi"), header_);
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
    input_->setPlaceholderText(QStringLiteral("Nhập tin nhắn..."));
    input_->setTabChangesFocus(true);
    input_->setFixedHeight(44);
    input_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useThinScrollBars(input_);
    input_->installEventFilter(this);
    input_->viewport()->installEventFilter(this);
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        // Grows with its lines up to about five, then scrolls.
        const int lines = std::clamp(int(input_->document()->size().height()), 1, 5);
        input_->setFixedHeight(22 + lines * input_->fontMetrics().lineSpacing());
    });
    row->addWidget(input_, 1);
    send_ = iconButton(0xe163, QStringLiteral("directChatSend"), inputBar_, 44);
    connect(send_, &QPushButton::clicked, this, [this] { sendText(); });
    row->addWidget(send_, 0, Qt::AlignBottom);
}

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
        for (auto* child : templates_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
        const GroupLook look = GroupLook::of(this);
        auto* column = new QVBoxLayout(templates_);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(0);
        auto strip = [this, column](int spacing, int height) {
            auto* area = new QScrollArea(templates_);
            area->setFrameShape(QFrame::NoFrame);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setWidgetResizable(true);
            area->setFixedHeight(height);
            area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
            auto* inner = new QWidget(area);
            inner->setStyleSheet(QStringLiteral("background:transparent"));
            auto* row = new QHBoxLayout(inner);
            row->setContentsMargins(12, 4, 12, 4);
            row->setSpacing(spacing);
            area->setWidget(inner);
            column->addWidget(area);
            return std::make_pair(inner, row);
        };
        auto [stickerBox, stickerRow] = strip(20, 92);
        for (const ChatTemplate* entry : chatStickers()) {
            const QColor accent = look.accent;
            QWidget* emote = buildLottieEmote(*Sticker::lottiePath(*entry), 76, [accent] {
                auto* fallback = new QLabel(kitIconGlyph(0xe24e));
                fallback->setFont(kitIconFont(40));
                fallback->setAlignment(Qt::AlignCenter);
                fallback->setStyleSheet(QStringLiteral("color:%1").arg(accent.name()));
                return fallback;
            }, stickerBox);
            auto* b = new QPushButton(stickerBox);
            b->setObjectName(QStringLiteral("sticker_") + entry->key);
            b->setFixedSize(76, 76);
            b->setFlat(true);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
            emote->setParent(b);
            emote->setAttribute(Qt::WA_TransparentForMouseEvents);
            emote->move(0, 0);
            const QString text = ChatTemplate::messageText(*entry);
            connect(b, &QPushButton::clicked, this, [this, text] {
                showTemplates_ = true;
                toggleTemplates();
                sendTemplate(text);
            });
            stickerRow->addWidget(b);
        }
        stickerRow->addStretch(1);
        auto* line = new QWidget(templates_);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:%1").arg(css(look.border)));
        column->addWidget(line);
        auto [phraseBox, phraseRow] = strip(10, 52);
        const QString lang = languageCode();
        for (const ChatTemplate* entry : chatPhrases()) {
            auto* chip = new QPushButton(templateEmoji(entry->key) + QStringLiteral("  ") + ChatTemplate::textFor(*entry, lang), phraseBox);
            chip->setObjectName(QStringLiteral("phrase_") + entry->key);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;"
                                               "padding:6px 14px;font-weight:600}QPushButton:hover{background:%4}")
                                    .arg(css(withOpacity(look.accent, 0.12)), css(look.text), css(withOpacity(look.accent, 0.35)),
                                         css(withOpacity(look.accent, 0.22))));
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
    restyle();
}

void DirectChatSheet::restyle() {
    const GroupLook look = GroupLook::of(this);
    setStyleSheet(QString());
    header_->setStyleSheet(QStringLiteral("#directChatHeader{background:transparent}QLabel{color:%1}").arg(css(look.text)));
    title_->setText(title_->fontMetrics().elidedText(partnerName_, Qt::ElideRight, std::max(60, title_->width())));
    const QString iconCss = QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:20px}"
                                           "QPushButton:hover{background:%2}")
                                .arg(css(look.text), css(withOpacity(look.text, 0.08)));
    closeButton_->setStyleSheet(iconCss);
    if (invite_) {
        invite_->setFont(kitTextFont(14, QFont::DemiBold));
        invite_->setIcon(glyphIcon(0xea28, look.accent, 18));
        invite_->setIconSize(QSize(18, 18));
        invite_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;"
                                              "padding:6px 14px}QPushButton:hover{background:%4}")
                                   .arg(css(withOpacity(look.accent, 0.14)), css(look.accent), css(withOpacity(look.accent, 0.5)),
                                        css(withOpacity(look.accent, 0.24))));
    }
    scroll_->setStyleSheet(scroll_->styleSheet().contains("QScrollArea{") ? scroll_->styleSheet()
                                                                          : scroll_->styleSheet() + "QScrollArea{background:transparent}");
    list_->setStyleSheet(QStringLiteral("#directChatList{background:transparent}"));
    status_->setStyleSheet(QStringLiteral("color:%1").arg(css(look.secondary)));
    divider_->setStyleSheet(QStringLiteral("background:%1").arg(css(look.border)));
    templates_->setStyleSheet(QStringLiteral("#directChatTemplatePanel{background:%1}").arg(css(look.card)));
    inputBar_->setStyleSheet(QStringLiteral("#directChatInputBar{background:transparent}"));
    input_->setStyleSheet(input_->styleSheet() + QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;"
                                                                "border-radius:20px;padding:4px 10px}")
                                                     .arg(css(look.field), css(look.text), css(look.border)));
    const QString tinted = showTemplates_ ? css(withOpacity(look.accent, 0.22)) : QStringLiteral("transparent");
    for (QPushButton* b : {toggle_, image_}) {
        if (!b) continue;
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:21px}"
                                        "QPushButton:hover{background:%3}")
                             .arg(b == toggle_ ? tinted : QStringLiteral("transparent"), css(look.accent),
                                  css(withOpacity(look.accent, 0.16))));
    }
    send_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:22px}"
                                        "QPushButton:hover{background:%2}")
                             .arg(css(look.accent), css(look.accent.lighter(112)), css(contrastingTextColor(look.accent))));
}

bool DirectChatSheet::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == input_ || watched == input_->viewport()) && event->type() == QEvent::MouseButtonPress && showTemplates_)
        toggleTemplates();
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter breaks the line; Ctrl+Enter sends.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            sendText();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DirectChatSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setBubbleWidths();
    if (title_) title_->setText(title_->fontMetrics().elidedText(partnerName_, Qt::ElideRight, std::max(60, title_->width())));
}

void DirectChatSheet::setBubbleWidths() {
    const int max = int(width() * 0.75);
    for (QWidget* row : std::as_const(bubbles_))
        if (auto* b = row->findChild<QWidget*>(QStringLiteral("chatBubble"), Qt::FindDirectChildrenOnly)) b->setMaximumWidth(max);
}

void DirectChatSheet::onOpened() {
    if (disposed_) return;
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    const QString key = conversationKey(me, partnerId_);
    try {
        container_.set(activeConversationKeyProvider, std::optional<QString>(key));
        if (disposed_) return;
        container_.set(miniChatMessageProvider, std::optional<ChatMessage>());
        container_.notifier(chatHistoryProvider(key)).load(key);
        container_.read(userQuickProfileCacheProvider)->get(partnerId_, [](std::optional<QuickProfile>) {});
    } catch (...) {
    }
}

QString DirectChatSheet::statusText() const { return status_->isVisible() ? status_->text() : QString(); }

void DirectChatSheet::assemble() {
    if (disposed_ || assembling_) return;
    assembling_ = true;
    const QString me = chatUserId(container_);
    auto showStatus = [this](const QString& text) {
        for (QWidget* row : std::as_const(bubbles_)) row->hide();
        status_->setText(text);
        status_->setVisible(!text.isEmpty());
    };
    if (me.isEmpty()) {
        showStatus(QStringLiteral("Missing user info"));
        shown_.clear();
        assembling_ = false;
        return;
    }
    const QString key = conversationKey(me, partnerId_);
    const ChatList history = container_.read(chatHistoryProvider(key));
    const ChatList session = container_.read(chatSessionProvider(key));
    if (history.isLoading() && session.isLoading()) {
        showStatus(QStringLiteral("…"));
        shown_.clear();
        assembling_ = false;
        return;
    }
    if (history.hasError() && session.hasError()) {
        showStatus(QStringLiteral("Failed to load messages"));
        shown_.clear();
        assembling_ = false;
        return;
    }
    QStringList order;
    QHash<QString, ChatMessage> byKey;
    auto put = [&](const ChatMessage& m) {
        // The same instant whatever its time zone: history and socket copies meet.
        const QString k = m.message_id + QLatin1Char('_') + QString::number(m.created_at.toMSecsSinceEpoch());
        if (!byKey.contains(k)) order.append(k);
        byKey.insert(k, m);
    };
    if (const auto* h = history.valueOrNull())
        for (const auto& m : *h) put(m);
    if (const auto* l = session.valueOrNull())
        for (const auto& m : *l)
            if ((m.from_user_id == me && m.to_user_id == partnerId_) || (m.from_user_id == partnerId_ && m.to_user_id == me))
                put(m);
    {
        // Sorted by instant without a lookup per comparison.
        QList<QPair<QDateTime, QString>> timed;
        timed.reserve(order.size());
        for (const auto& k : std::as_const(order)) timed.append({byKey.value(k).created_at, k});
        std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < timed.size(); ++i) order[i] = timed[i].second;
    }
    QList<ChatMessage> list;
    list.reserve(order.size());
    for (const auto& k : order) list.append(byKey[k]);
    status_->hide();

    // Rows are kept per merge key; only new or changed messages build a row.
    const GroupLook look = GroupLook::of(this);
    Q_UNUSED(look);
    bool reorder = order.size() < shownKeys_.size();
    for (int i = 0; !reorder && i < shownKeys_.size(); ++i) reorder = order[i] != shownKeys_[i];
    QSet<QString> keep(order.begin(), order.end());
    for (auto it = bubbles_.begin(); it != bubbles_.end();) {
        if (!keep.contains(it.key())) {
            delete it.value();
            bubbleOf_.remove(it.key());
            it = bubbles_.erase(it);
            reorder = true;
        } else {
            ++it;
        }
    }
    for (int i = 0; i < order.size(); ++i) {
        const QString& k = order[i];
        const ChatMessage& m = byKey[k];
        auto existing = bubbles_.find(k);
        if (existing != bubbles_.end()) {
            const ChatMessage& was = bubbleOf_[k];
            if (was.message_text == m.message_text && was.message_type == m.message_type) {
                existing.value()->show();
                continue;
            }
            delete existing.value();
            bubbles_.erase(existing);
            reorder = true;
        }
        QWidget* row = bubbleFor(m, me);
        bubbles_.insert(k, row);
        bubbleOf_.insert(k, m);
        if (!reorder) rows_->insertWidget(rows_->count() - 1, row);
    }
    if (reorder) {
        for (const auto& k : order) rows_->removeWidget(bubbles_[k]);
        for (const auto& k : order) rows_->insertWidget(rows_->count() - 1, bubbles_[k]);
    }
    shownKeys_ = order;
    shown_ = list;
    markVisibleRead(list, me, key);

    const int n = int(list.size());
    if ((lastCount_ && n > *lastCount_ && nearBottom_) || (!lastCount_ && n > 0)) {
        std::weak_ptr<bool> alive = alive_;
        QTimer::singleShot(0, this, [this] { scrollToEnd(); });
    }
    lastCount_ = n;
    assembling_ = false;
}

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
    const QString mergeKey = message.message_id + QLatin1Char('_') + QString::number(message.created_at.toMSecsSinceEpoch());
    QWidget* body = message.message_type == QLatin1String("image") ? pictureBody(message, mergeKey, bubble)
                                                                    : bodyFor(message, own, system, bubble);
    bubble->layout()->addWidget(body);
    bubble->setMaximumWidth(std::max(120, int(width() * 0.75)));
    if (own) line->addStretch(1);
    line->addWidget(bubble);
    if (!own) line->addStretch(1);
    return row;
}

QWidget* DirectChatSheet::pictureBody(const ChatMessage& message, const QString& mergeKey, QWidget* parent) {
    const GroupLook look = GroupLook::of(this);
    auto dimmed = [&](const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QStringLiteral("chatPictureError"));
        l->setStyleSheet(QStringLiteral("color:%1;font-style:italic").arg(css(look.secondary)));
        return l;
    };
    auto cached = pictures_.find(mergeKey);
    if (cached == pictures_.end()) {
        const QByteArray raw = pictureBase64(message.message_text).toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        // Standard Base64 only: padded to whole quartets.
        if (!decoded || raw.isEmpty() || raw.size() % 4 != 0) return dimmed(QStringLiteral("Ảnh không hợp lệ"));
        QBuffer buffer;
        buffer.setData(*decoded);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && size.width() > 720) reader.setScaledSize(size.scaled(720, 720 * 4, Qt::KeepAspectRatio));
        QImage image = reader.read();
        ++decodes_;
        cached = pictures_.insert(mergeKey, image);
    }
    if (cached->isNull()) return dimmed(QStringLiteral("Lỗi hiển thị ảnh"));
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("chatPicture"));
    const QImage& image = *cached;
    QPixmap pix = QPixmap::fromImage(image.width() > 260 ? image.scaledToWidth(260, Qt::SmoothTransformation) : image);
    QPixmap rounded(pix.size());
    rounded.fill(Qt::transparent);
    {
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rounded.rect()), 16, 16);
        p.setClipPath(path);
        p.drawPixmap(0, 0, pix);
    }
    l->setPixmap(rounded);
    l->setContentsMargins(0, 4, 0, 4);
    return l;
}

QWidget* DirectChatSheet::bodyFor(const ChatMessage& message, bool own, bool system, QWidget* parent) {
    Q_UNUSED(own);
    const GroupLook look = GroupLook::of(this);
    QString text = message.message_text;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    if (message.message_type == QLatin1String("game_invite")) {
        return new SharedGameCard(container_, text, [this, text] { openSharedGame(text); }, parent);
    }
    if (!system && message.message_type == QLatin1String("text")) {
        // Stickers and phrases travel as "tpl:" + key; they are shown as what they stand for.
        const ChatDisplay display = chatDisplayFor(text, languageCode());
        if (display.kind == ChatDisplay::Kind::sticker) {
            const QColor accent = look.accent;
            QWidget* sticker = buildLottieEmote(display.lottiePath, 96, [accent] {
                auto* fallback = new QLabel(kitIconGlyph(0xe24e));
                fallback->setFont(kitIconFont(48));
                fallback->setAlignment(Qt::AlignCenter);
                fallback->setStyleSheet(QStringLiteral("color:%1").arg(accent.name()));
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
            phrase->setStyleSheet(QStringLiteral("color:%1;background:transparent").arg(css(look.text)));
            return phrase;
        }
    }
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("chatText"));
    l->setWordWrap(true);
    l->setFont(kitTextFont(15));
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent").arg(css(look.text)));
    if (system) {
        const QList<TextPiece> pieces = linkPieces(text);
        const bool hasLink = std::any_of(pieces.begin(), pieces.end(), [](const TextPiece& p) { return p.link; });
        if (hasLink) {
            QString html = QStringLiteral("<div style='line-height:150%'>");
            for (const auto& p : pieces) {
                const QString escaped = p.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
                if (p.link)
                    html += QStringLiteral("<a href=\"%1\" style=\"color:#FF8C00;text-decoration:underline;font-weight:600\">%2</a>")
                                .arg(QString(p.text).toHtmlEscaped(), escaped);
                else
                    html += escaped;
            }
            html += QStringLiteral("</div>");
            l->setTextFormat(Qt::RichText);
            l->setText(html);
            l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            l->setOpenExternalLinks(false);
            l->setProperty("linkCount", int(std::count_if(pieces.begin(), pieces.end(), [](const TextPiece& p) { return p.link; })));
            connect(l, &QLabel::linkActivated, this, [this](const QString& url) { openLink(url); });
            return l;
        }
    }
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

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
    for (const auto& id : ids) markedReadIds_.insert(id);
    const bool sendIndex = max >= 1 && (!lastReadUpToIndex_ || *lastReadUpToIndex_ < max);
    if (sendIndex) lastReadUpToIndex_ = max;
    QTimer::singleShot(0, this, [this, key, max, ids, sendIndex] {
        if (disposed_) return;
        try {
            if (sendIndex) container_.notifier(chatSessionProvider(key)).sendReadUpTo(key, max);
        } catch (...) {
        }
        try {
            if (!ids.isEmpty()) container_.notifier(chatHistoryProvider(key)).markReadOnServer(ids);
        } catch (...) {
        }
    });
}

void DirectChatSheet::scrollToEnd() {
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(100, this, [this] {
        if (disposed_) return;
        QScrollBar* bar = scroll_->verticalScrollBar();
        auto* anim = new QPropertyAnimation(bar, "value", this);
        anim->setDuration(200);
        anim->setStartValue(bar->value());
        anim->setEndValue(bar->maximum());
        anim->setEasingCurve(QEasingCurve::OutCubic);
        // The maximum may grow while the rows lay out; aim at the newest end.
        connect(anim, &QPropertyAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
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
    nearBottom_ = true;
    std::weak_ptr<bool> alive = alive_;
    container_.notifier(chatSessionProvider(key)).send(partnerId_, text, QStringLiteral("text"), [this, alive](QString error) {
        if (alive.expired() || disposed_) return;
        if (!error.isEmpty()) return snack(QStringLiteral("Gửi tin nhắn thất bại"));
        input_->clear();
        scrollToEnd();
    });
}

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
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return snack(QStringLiteral("Lỗi tải ảnh. Vui lòng thử lại."));
    const QByteArray bytes = file.readAll();
    // The compressor works on its own threads; the sheet stays responsive.
    auto* watcher = new QFutureWatcher<ImageCompressHelper::Results>(this);
    std::weak_ptr<bool> alive = alive_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, bytes, alive] {
        watcher->deleteLater();
        if (alive.expired() || disposed_) return;
        QByteArray out = bytes;
        QStringList temps;
        const auto results = watcher->result();
        if (!results.isEmpty() && results.first().second) {
            QFile compressed(*results.first().second);
            if (compressed.open(QIODevice::ReadOnly)) out = compressed.readAll();
            temps << *results.first().second;
        }
        ImageCompressHelper::deleteTempFiles(temps);
        sendPictureBytes(out);
    });
    watcher->setFuture(ImageCompressHelper::compressFiles({path}));
}

void DirectChatSheet::sendPictureBytes(const QByteArray& bytes) {
    const QString text = QString::fromLatin1(bytes.toBase64());
    if (text.size() > kMaxPictureBase64)
        return snack(QStringLiteral("Ảnh quá lớn để gửi (tối đa 768 KB)."));
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    const QString key = conversationKey(me, partnerId_);
    std::weak_ptr<bool> alive = alive_;
    container_.notifier(chatSessionProvider(key)).send(partnerId_, text, QStringLiteral("image"), [this, alive](QString error) {
        if (alive.expired() || disposed_) return;
        if (!error.isEmpty()) return snack(QStringLiteral("Lỗi tải ảnh. Vui lòng thử lại."));
        nearBottom_ = true;
        scrollToEnd();
    });
}

void DirectChatSheet::openLink(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty()) return;
    const auto platform = container_.read(chatPlatformProvider);
    if (platform.openUrl) platform.openUrl(parsed);
}

void DirectChatSheet::openSharedGame(const QString& payload) {
    const auto object = objectPayload(payload);
    if (!object) return;
    const QString room = jsonText(*object, "room_id");
    if (room.isEmpty()) return;
    QVariantMap extra;
    const QString gameId = jsonText(*object, "game_id");
    if (!gameId.isEmpty()) extra.insert(QStringLiteral("gameId"), gameId);
    ProviderContainer* c = &container_;
    const QString location = buildLocation(QStringLiteral("/spectator/") + encodeLocationComponent(room));
    close();
    // Routed pages lie under the modal layers: the sheet goes first.
    (void)c->read(routerProvider)->push(location, extra.isEmpty() ? QVariant() : QVariant(extra));
}

void DirectChatSheet::close() {
    container_.set(activeConversationKeyProvider, std::optional<QString>());
    if (auto* layer = enclosingModal(this)) layer->close();
}

namespace {

// The sheet's panel: 80 % of the window high, top corners rounded 24, a drag handle.
class SheetPanel : public QWidget {
public:
    explicit SheetPanel(QWidget* host) : host_(host) { setAttribute(Qt::WA_StyledBackground, false); }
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
        path.addRoundedRect(r.adjusted(0, 0, 0, 30), 24, 24);
        p.fillPath(path, look.sheet);
        const QRectF handle(r.center().x() - 22, 12, 44, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(look.secondary, 0.6));
        p.drawRoundedRect(handle, 2.5, 2.5);
    }

private:
    QPointer<QWidget> host_;
};

}  // namespace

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
    layer->open();
    return sheet;
}

}  // namespace pelvaro

#include "moc_direct_chat_sheet.cpp"
