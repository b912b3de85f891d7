/*
 * Shows a bottom sheet for sharing a running game with a group, with a friend or as a web link.
 * The constructor builds the fixed widgets, applyLook gives them texts and colours, and two
 * independent loads fill the recipient lists. Each list is thrown away and rebuilt from the stored
 * rows plus two key sets, shared_ and sending_, whenever one of these changes. A tap on a row runs
 * through share, which sends a JSON frame over the web socket, connecting first if needed, and
 * then updates the sets and rebuilds both lists.
 */
#include "analysis/share/share_game_sheet.h"

#include "core/text_translator.h"
#include "analysis/colour_box.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

// The sheet's colours: walnut with cream ink in the dark theme, parchment with
// brown ink in the light one.
struct SheetInk {
    QColor surface, edge, bottom, gold, light, muted, onGold;
};
// Reads the theme at the time of the call, so painting code that calls it on each paint follows a
// theme switch. The values are positional and must stay in the order of the fields of SheetInk;
// light takes the shareInk role.
SheetInk sheetInk(const QObject* context) {
    const Brightness b = AppColors::of(context).brightness();
    auto role = [b](ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
    return {role(ThemeToken::shareSurface), role(ThemeToken::shareEdge), role(ThemeToken::shareBottom),
            role(ThemeToken::shareGold),    role(ThemeToken::shareInk),  role(ThemeToken::shareMuted),
            role(ThemeToken::shareOnGold)};
}
// These colours are looked up without a brightness, once at start-up, so they stay the same when
// the theme changes.
const QColor kOnline = fixedRole(ThemeToken::shareOnline);
const QColor kSnackGreen = fixedRole(ThemeToken::recordsSaved);
const QColor kSnackRed = fixedRole(ThemeToken::errorMark);

constexpr uint kPersonIcon = 0xe7fd;
constexpr uint kGroupIcon = 0xe7ef;
constexpr uint kLinkIcon = 0xe157;
constexpr uint kCheckIcon = 0xe5ca;
constexpr uint kNoFriendsIcon = 0xe7fe;  // person_add
constexpr uint kNoGroupsIcon = 0xe7f0;   // group_add
constexpr uint kCopyIcon = 0xe14d;
constexpr uint kShareIcon = 0xe80d;

// Writes a colour for inline rich-text styles, with alpha as a fraction from 0 to 1, for example
// 0.55, and not as 0 to 255.
QString rgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// A rotating arc in gold: the lists' progress indicator.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("shareSpinner"));
        setFixedSize(36, 36);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Twelve degrees each 33 ms makes a full turn in 30 ticks, just under a second. The
            // remainder keeps the angle within 0 to 348.
            angle_ = (angle_ + 12) % 360;
            update();
        });
        timer->start(33);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(sheetInk(this).gold, 3.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree and anticlockwise, hence the factor 16 and the
        // minus sign for a clockwise turn. The span of 270 degrees leaves a quarter open, and the
        // 4 px inset keeps the round pen inside the widget.
        p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -angle_ * 16, 270 * 16);
    }

private:
    int angle_ = 0;
};

// A tab: its name in gold over a 3 px gold rule when chosen, else muted (light
// under the pointer) over a faint 1 px rule.
class ShareTab : public QPushButton {
public:
    explicit ShareTab(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }
    QSize sizeHint() const override {
        // The extra space matches paintEvent: 4 px left and right make 8, and 6 px above and below
        // plus the thickest rule of 3 px make 15. Change both together, or the text of the chosen
        // tab gets clipped.
        return {fontMetrics().horizontalAdvance(text()) + 8, fontMetrics().height() + 15};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const SheetInk ink = sheetInk(this);
        // The chosen state comes from a dynamic property set by refreshTabs, not from the button's
        // own checked state.
        const bool on = property("selected").toBool();
        QPainter p(this);
        const int rule = on ? 3 : 1;
        p.fillRect(QRect(0, height() - rule, width(), rule), on ? ink.gold : withOpacity(ink.light, 0.14));
        p.setFont(font());
        p.setPen(on ? ink.gold : underMouse() ? ink.light : ink.muted);
        p.drawText(rect().adjusted(4, 6, -4, -6 - rule), Qt::AlignCenter, text());
    }
};

// The round avatar of a recipient: the picture, or the fallback icon in gold.
class RecipientAvatar : public QWidget {
public:
    RecipientAvatar(const std::optional<QString>& url, uint icon, bool online, QWidget* parent)
        : QWidget(parent), icon_(icon), online_(online) {
        setFixedSize(46, 46);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A missing and an empty address are treated alike: no load starts, hasPicture_ stays
        // false and the fallback icon is painted.
        if (url && !url->isEmpty()) {
            // Rebuilding a list destroys its rows while pictures may still be loading, so the
            // callback checks a QPointer before it stores the image.
            QPointer<RecipientAvatar> self(this);
            // A picture that fails leaves the circle empty.
            hasPicture_ = loadAvatarPicture(*url, avatarDecodeSize(42, 2), this, [self](const QImage& image) {
                if (!self) return;
                self->picture_ = image;
                self->update();
            });
        }
    }

protected:
    // Paints from back to front: tinted circle, then picture or icon, then the online dot. While a
    // picture is loading neither branch draws, so the icon does not flash up before it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 2, 42, 42);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(sheetInk(this).gold, 0.18));
        p.drawEllipse(circle);
        if (!picture_.isNull()) {
            QPainterPath clip;
            clip.addEllipse(circle);
            // The clip is limited by save and restore; otherwise the online dot, which reaches
            // past the circle to 44 px, would be cut as well.
            p.save();
            p.setClipPath(clip);
            p.drawImage(circle, picture_);
            p.restore();
        } else if (!hasPicture_) {
            p.setFont(kitIconFont(24));
            p.setPen(sheetInk(this).gold);
            p.drawText(circle, Qt::AlignCenter, kitIconGlyph(icon_));
        }
        if (online_) {
            const QRectF dot(31, 31, 13, 13);
            p.setBrush(kOnline);
            // The ring has the colour of the sheet's surface, which sets the dot apart from the
            // picture beneath it.
            p.setPen(QPen(sheetInk(this).surface, 2.5));
            p.drawEllipse(dot);
        }
    }

private:
    static QColor withAlpha(QColor c, double a) {
        c.setAlphaF(float(a));
        return c;
    }
    uint icon_;
    bool online_;
    bool hasPicture_ = false;
    QImage picture_;
};

// The sheet: rounded top corners and a faint gold top edge.
void paintSheet(QPainter& p, const QRectF& r, const SheetInk& ink) {
    QPainterPath path;
    // The shape runs 24 px past the lower edge, more than the corner radius of 22, so the bottom
    // curves fall outside the widget and the sheet ends square. At a height of 600 the lower
    // curves begin near 602.
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, 24), 22, 22);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, ink.edge);
    g.setColorAt(0.18, ink.surface);
    g.setColorAt(1, ink.bottom);
    p.fillPath(path, g);
    p.setPen(QPen(withOpacity(fixedRole(ThemeToken::gold), 90 / 255.), 1.2));
    p.drawPath(path);
}

// The icon, text and both colours are baked into the markup when the label is made. A theme or
// language switch therefore needs a new label, which applyLook gets by rebuilding the lists.
QLabel* emptyState(QWidget* parent, uint icon, const QString& text, const QString& name) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    box->setTextFormat(Qt::RichText);
    // The five values go in through one arg call, which replaces all markers at once; with chained
    // calls a percent marker inside an inserted text could be replaced by a later value. The
    // translated text is escaped because the label reads HTML.
    const QString markup = QStringLiteral("<div style='font-family:\"%1\";font-size:44px;color:%2'>%3</div>"
                                          "<div style='font-size:15px;color:%4;margin-top:10px'>%5</div>")
                               .arg(kitIconFont(44).family(), rgba(sheetInk(parent).gold, 0.55), kitIconGlyph(icon),
                                    sheetInk(parent).muted.name(), text.toHtmlEscaped());
    box->setText(markup);
    // Keeps the wording without markup, since text() on this label returns the HTML.
    box->setProperty("plainText", text);
    return box;
}

}  // namespace

// ---- Pure parts ------------------------------------------------------------

QList<ShareFriend> shareFriendsFromReply(const Json& body) {
    // Reads an object with data.friends as an array; any other shape gives an empty list instead
    // of an error. Entries that are not objects are skipped, while an entry without an id is kept,
    // and rebuildFriends then shows it without a Send button.
    QList<ShareFriend> out;
    if (!body.is_object()) return out;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return out;
    const auto list = data->find("friends");
    if (list == data->end() || !list->is_array()) return out;
    for (const Json& row : *list) {
        if (!row.is_object()) continue;
        ShareFriend f;
        // The keys are asked for one at a time so that an empty user_id, and not just a missing
        // one, falls through to friend_id. The name below works the same way, with a fixed word as
        // its last resort.
        f.userId = strictjson::textOfAny(row, {"user_id"}).value_or(QString());
        if (f.userId.isEmpty()) f.userId = strictjson::textOfAny(row, {"friend_id"}).value_or(QString());
        f.username = strictjson::textOfAny(row, {"username"}).value_or(QString());
        if (f.username.isEmpty()) f.username = strictjson::textOfAny(row, {"display_name"}).value_or(QString());
        if (f.username.isEmpty()) f.username = QStringLiteral("Unknown");
        const QString avatar = strictjson::textOfAny(row, {"avatar_url"}).value_or(QString());
        if (!avatar.isEmpty()) f.avatarUrl = avatar;
        const auto online = row.find("is_online");
        // Only a real JSON boolean counts: true gives online, while 1 or the text "true" gives
        // offline. The type check must come before get, which throws on a value of another type.
        f.online = online != row.end() && online->is_boolean() && online->get<bool>();
        out.append(f);
    }
    return out;
}

namespace {

// Common body of the friend and group messages, which differ in the event name and in the key that
// carries the recipient's id.
Json shareFrame(const char* event, const ShareGameArgs& game, const char* targetKey, const QString& target) {
    // A game without its own id, or with an empty one, is sent under its room id, so game_id is
    // filled whenever the room id is.
    const QString gameId = game.gameId && !game.gameId->isEmpty() ? *game.gameId : game.roomId;
    Json frame = Json::object();
    frame["event"] = event;
    frame["room_id"] = game.roomId.toStdString();
    frame["game_id"] = gameId.toStdString();
    frame[targetKey] = target.toStdString();
    frame["game_type"] = game.gameType;
    frame["player_white"] = game.whiteName.toStdString();
    frame["player_black"] = game.blackName.toStdString();
    return frame;
}

}  // namespace

Json shareToFriendFrame(const ShareGameArgs& game, const QString& friendUserId) {
    return shareFrame("game:share:friend", game, "friend_user_id", friendUserId);
}

Json shareToGroupFrame(const ShareGameArgs& game, const QString& groupId) {
    return shareFrame("game:share:group", game, "group_id", groupId);
}

// Returns an empty string when no host is configured; gameLink passes that on, and the sheet reads
// it as having nothing to copy.
QString shareGameLink(const QString& webHost, const QString& roomId) {
    QString host = webHost.trimmed();
    if (host.isEmpty()) return {};
    // A scheme already given is kept, so a plain http host stays http. Trailing slashes are cut
    // next, since the path added below brings its own.
    if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    // Percent-encoding keeps the room id a single path segment: a/b becomes a%2Fb.
    return host + QStringLiteral("/game/") + QString::fromLatin1(QUrl::toPercentEncoding(roomId));
}

// Builds two lines, the players and then a translated label with the link. The language is passed
// in, so the function depends on its arguments and not on the sheet.
QString shareGameMessage(const ShareGameArgs& game, const QString& link, bool vietnamese) {
    return QStringLiteral("🎮 ") + game.whiteName + QStringLiteral(" vs ") + game.blackName + QLatin1Char('\n') +
           (/*% "Watch Game" */ translatedText(QT_TRID_NOOP("analysis_watch_game"), vietnamese)) + QStringLiteral(": ") + link;
}

// ---- Recipient row ---------------------------------------------------------

ShareRecipientTile::ShareRecipientTile(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    // One row in one of three forms: a badge when already shared, a Send button when onSend is
    // set, or neither when there is no one to send to. The row never changes form itself; the
    // sheet replaces it with a new one.
    setObjectName(QStringLiteral("shareRecipientTile"));
    setAttribute(Qt::WA_Hover);
    if (params_.onSend && !params_.isShared) setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(12);
    row->addWidget(new RecipientAvatar(params_.avatarUrl, params_.fallbackIcon, params_.isOnline, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("recipientTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setFont(kitTextFont(15, QFont::Medium));
    setInk(title_, ThemeToken::shareInk);
    // At most two lines, the second cut with an ellipsis.
    title_->setMaximumHeight(QFontMetrics(title_->font()).lineSpacing() * 2 + 2);
    title_->setText(params_.title);
    title_->setToolTip(params_.title);
    subtitle_ = new QLabel(params_.subtitle, this);
    subtitle_->setObjectName(QStringLiteral("recipientSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(kitTextFont(12.5));
    setInk(subtitle_, ThemeToken::shareMuted);
    // Presses on the labels must reach the row, because a tap anywhere on it sends, not just one
    // on the button.
    for (auto* l : {title_, subtitle_}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    if (params_.isShared) {
        badge_ = new QLabel(this);
        badge_->setObjectName(QStringLiteral("sharedBadge"));
        badge_->setTextFormat(Qt::RichText);
        const QString text = /*% "Shared successfully!" */ qtTrId("analysis_shared_successfully");
        // As in emptyState, the property holds the wording without the markup.
        badge_->setProperty("plainText", text);
        const QString markup = QStringLiteral("<span style='font-family:\"%1\";font-size:15px'>%2</span>&nbsp;%3")
                                   .arg(kitIconFont(15).family(), kitIconGlyph(kCheckIcon), text.toHtmlEscaped());
        badge_->setText(markup);
        badge_->setFont(kitTextFont(12, QFont::DemiBold));
        setInk(badge_, ThemeToken::shareGold);
        setSurface(badge_, {ThemeToken::shareGold, ThemeToken::shareGold, std::nullopt, 12, 0.14, 0.35, QMargins(11, 5, 11, 5)});
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(badge_, 0, Qt::AlignVCenter);
    } else if (params_.onSend) {
        send_ = new QPushButton(/*% "Send" */ qtTrId("analysis_send"), this);
        send_->setObjectName(QStringLiteral("recipientSend"));
        send_->setCursor(params_.busy ? Qt::BusyCursor : Qt::PointingHandCursor);
        send_->setFont(kitTextFont(14, QFont::Bold));
        send_->setMinimumSize(76, 36);
        setPrimaryLook(send_, 18, QMargins(18, 6, 18, 6));
        // A busy button keeps its size and stays enabled but looks faded; it is tap that ignores
        // the click.
        if (params_.busy)
            setSurface(send_, {ThemeToken::woodAccent, ThemeToken::woodAccent, std::nullopt, 18, 0.55, 0, QMargins(18, 6, 18, 6)});
        connect(send_, &QPushButton::clicked, this, &ShareRecipientTile::tap);
        row->addWidget(send_, 0, Qt::AlignVCenter);
    }
}

// Shared end point of the button's click and a release on the row. Calling onSend can make the
// sheet rebuild its lists and queue this row for deletion, so nothing should be added after that
// call that relies on the row staying in use.
void ShareRecipientTile::tap() {
    if (params_.isShared || params_.busy || !params_.onSend) return;
    params_.onSend();
}

void ShareRecipientTile::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tap();
}

void ShareRecipientTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = sheetInk(this).gold;
    // A shared row keeps a 5 percent tint, a row that can be sent to gets 4 percent under the
    // pointer, and others have no fill.
    fill.setAlphaF(params_.isShared ? 0.05f : (underMouse() && params_.onSend ? 0.04f : 0.0f));
    // The outline is stronger on a shared row, about 24 percent opacity against 11.
    p.setPen(QPen(withOpacity(fixedRole(ThemeToken::gold), (params_.isShared ? 60 : 28) / 255.), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 14, 14);
}

// ---- Sheet -----------------------------------------------------------------

ShareGameSheet::ShareGameSheet(ProviderContainer& container, ShareGameArgs game, QWidget* parent)
    : QFrame(parent), container_(container), game_(std::move(game)) {
    // Order matters in this constructor: tabs, pages, list columns and the enabled state of the
    // buttons must all exist before applyLook, which reads every one of them. Texts that depend on
    // the language are left to applyLook.
    setObjectName(QStringLiteral("shareGameSheet"));
    // The area outside the rounded top corners is not painted by paintSheet, so it has to let what
    // lies behind show through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 10, 20, 16);
    col->setSpacing(12);
    handle_ = new QLabel(this);
    handle_->setObjectName(QStringLiteral("shareHandle"));
    handle_->setFixedSize(44, 5);
    col->addWidget(handle_, 0, Qt::AlignHCenter);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("shareTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(kitTextFont(18, QFont::Bold));
    col->addWidget(title_);

    // The game card.
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("shareGameCard"));
    auto* cardRow = new QHBoxLayout(card_);
    cardRow->setContentsMargins(14, 10, 14, 10);
    cardRow->setSpacing(12);
    king_ = new QLabel(QStringLiteral("♚"), card_);
    king_->setObjectName(QStringLiteral("shareKing"));
    king_->setFixedSize(46, 46);
    king_->setAlignment(Qt::AlignCenter);
    cardRow->addWidget(king_);
    auto* cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(3);
    names_ = new QLabel(game_.whiteName + QStringLiteral(" vs ") + game_.blackName, card_);
    names_->setObjectName(QStringLiteral("shareGameNames"));
    names_->setTextFormat(Qt::PlainText);
    names_->setWordWrap(true);
    names_->setFont(kitTextFont(16, QFont::Bold));
    names_->setMaximumHeight(QFontMetrics(names_->font()).lineSpacing() * 2 + 2);
    kind_ = new QLabel(card_);
    kind_->setObjectName(QStringLiteral("shareGameKind"));
    kind_->setFont(kitTextFont(13));
    cardTexts->addWidget(names_);
    cardTexts->addWidget(kind_);
    cardRow->addLayout(cardTexts, 1);
    col->addWidget(card_);

    // Tabs, Groups first.
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(0);
    // The tab number doubles as the page index, so the order here must match the addWidget calls
    // on pages_ and the texts in applyLook: groups, friends, external.
    for (int i = 0; i < 3; ++i) {
        auto* tab = new ShareTab(this);
        tab->setObjectName(QStringLiteral("shareTab%1").arg(i));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFont(kitTextFont(14, QFont::DemiBold));
        tab->setMinimumHeight(42);
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        tabs_.append(tab);
        tabRow->addWidget(tab, 1);
    }
    col->addLayout(tabRow);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("sharePages"));
    // listPage also stores the column into which rebuildGroups puts its content, so this must run
    // before the first rebuild.
    pages_->addWidget(listPage(&groupsColumn_));
    pages_->addWidget(listPage(&friendsColumn_));

    // External share.
    auto* external = new QWidget;
    external->setObjectName(QStringLiteral("shareExternal"));
    auto* ecol = new QVBoxLayout(external);
    ecol->setContentsMargins(2, 12, 2, 4);
    ecol->setSpacing(12);
    linkBox_ = new QFrame(external);
    linkBox_->setObjectName(QStringLiteral("shareLinkBox"));
    auto* linkRow = new QHBoxLayout(linkBox_);
    linkRow->setContentsMargins(14, 12, 14, 12);
    linkRow->setSpacing(10);
    linkIcon_ = new QLabel(kitIconGlyph(kLinkIcon), linkBox_);
    linkIcon_->setFont(kitIconFont(22));
    linkRow->addWidget(linkIcon_, 0, Qt::AlignTop);
    link_ = new QLabel(linkBox_);
    link_->setObjectName(QStringLiteral("shareLink"));
    // The room's id in the link is for copying, as the link is.
    link_->setProperty("copyableId", true);
    link_->setTextFormat(Qt::PlainText);
    link_->setWordWrap(true);
    link_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("Roboto Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    link_->setFont(mono);
    // Room for two lines of the link, with 2 px to spare.
    link_->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 2 + 2);
    linkRow->addWidget(link_, 1);
    ecol->addWidget(linkBox_);
    copy_ = new QPushButton(external);
    copy_->setObjectName(QStringLiteral("shareCopyLink"));
    copy_->setCursor(Qt::PointingHandCursor);
    copy_->setMinimumHeight(48);
    shareApps_ = new QPushButton(external);
    shareApps_->setObjectName(QStringLiteral("shareViaApps"));
    shareApps_->setCursor(Qt::PointingHandCursor);
    shareApps_->setMinimumHeight(48);
    connect(copy_, &QPushButton::clicked, this, &ShareGameSheet::copyLink);
    connect(shareApps_, &QPushButton::clicked, this, &ShareGameSheet::copyLink);
    ecol->addWidget(copy_);
    ecol->addWidget(shareApps_);
    // The message stands at the foot of a short tab, but no more than a short gap under the buttons:
    // at the foot of a tall sheet it lay far from what it describes.
    auto* gap = new QWidget(external);
    gap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Once the gap reaches this limit the stretch at the end takes the rest: of 200 spare pixels
    // about 160 end up below the message.
    gap->setMaximumHeight(40);
    ecol->addWidget(gap, 4);
    message_ = new QLabel(external);
    message_->setObjectName(QStringLiteral("shareMessage"));
    message_->setProperty("copyableId", true);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFont(kitTextFont(13));
    ecol->addWidget(message_);
    ecol->addStretch(1);
    // Decided before applyLook, which picks the active or the muted look by asking whether copy_
    // is enabled. Nothing later turns the buttons back on.
    if (gameLink().isEmpty()) {
        copy_->setEnabled(false);
        shareApps_->setEnabled(false);
        message_->hide();
    }
    pages_->addWidget(external);
    col->addWidget(pages_, 1);

    // The first call fills in all texts and also builds both lists; the loads started below
    // rebuild them when they finish.
    applyLook();
    selectTab(groupsTab);
    // The sheet may stay open while the player switches theme or language.
    if (auto* theme = container_.read(themeControllerProvider).get())
        connect(theme, &ThemeController::changed, this, [this] { applyLook(); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { applyLook(); });
    // Both start now, groups first; neither waits for the other.
    loadGroups();
    loadFriends();
}

// Runs once at construction and again on each theme or language change, so each step must set a
// complete value and never add to the previous one.
void ShareGameSheet::applyLook() {
    const SheetInk ink = sheetInk(this);
    setSurface(handle_, {ThemeToken::shareInk, ThemeToken::shareInk, std::nullopt, 2, 0.35, 0});
    title_->setText(/*% "Share Game" */ qtTrId("analysis_share_game").toUpper());
    QFont spaced = title_->font();
    // Absolute spacing is safe to repeat: calling this again sets 1.5 px once more and does not
    // add to it.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    title_->setFont(spaced);
    setInk(title_, ThemeToken::shareGold);
    // The 1 px border is room of the box, as a style sheet's border was.
    setSurface(card_, {ThemeToken::shareGold, ThemeToken::shareGold, std::nullopt, 14, 0.08, 0.3, QMargins(1, 1, 1, 1)});
    QFont kingFont = king_->font();
    kingFont.setPixelSize(28);
    king_->setFont(kingFont);
    setInk(king_, ThemeToken::shareGold);
    setSurface(king_, {ThemeToken::shareGold, ThemeToken::shareGold, std::nullopt, 12, 0.2, 0});
    setInk(names_, ThemeToken::shareInk);
    kind_->setText(/*% "Xiangqi · " */ qtTrId("analysis_xiangqi") +
                   (/*% "Playing" */ qtTrId("analysis_playing")));
    setInk(kind_, ThemeToken::shareMuted);
    const QStringList tabTexts{/*% "Groups" */ qtTrId("analysis_groups"),
                               /*% "Friends" */ qtTrId("common_friends"),
                               /*% "External Share" */ qtTrId("analysis_external_share")};
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setText(tabTexts[i]);
    // Lightness of the surface stands in for the theme: above 128 it is the light one and the box
    // is filled at 0.9, otherwise at 0.6.
    setSurface(linkBox_, {ThemeToken::shareBottom, ThemeToken::shareGold, std::nullopt, 12,
                          ink.surface.lightness() > 128 ? 0.9 : 0.6, 0.3, QMargins(1, 1, 1, 1)});
    setInk(linkIcon_, ThemeToken::shareGold);
    setInk(link_, ThemeToken::shareInk);
    const QString icons = kitIconFont(18).family();
    copy_->setText(kitIconGlyph(kCopyIcon) + QStringLiteral("  ") + (/*% "Copy Link" */ qtTrId("analysis_copy_link")));
    QFont copyFont = kitTextFont(15, QFont::Bold);
    // One button text holds both an icon glyph and words. The text font is listed first and the
    // icon font second, so glyphs missing from the first are taken from the second.
    copyFont.setFamilies({copyFont.family(), icons});
    copy_->setFont(copyFont);
    // The state was set in the constructor; both buttons share it, so reading one of them is
    // enough.
    const bool canShare = copy_->isEnabled();
    if (canShare) {
        setPrimaryLook(copy_, 12);
    } else {
        setInk(copy_, ThemeToken::shareMuted);
        setSurface(copy_, {ThemeToken::shareGold, ThemeToken::shareGold, std::nullopt, 12, 0.25, 0});
    }
    shareApps_->setText(kitIconGlyph(kShareIcon) + QStringLiteral("  ") +
                        (/*% "Share via other apps" */ qtTrId("analysis_share_via_other_apps")));
    QFont appsFont = kitTextFont(15, QFont::DemiBold);
    appsFont.setFamilies({appsFont.family(), icons});
    shareApps_->setFont(appsFont);
    const ThemeToken appsInk = canShare ? ThemeToken::shareGold : ThemeToken::shareMuted;
    setInk(shareApps_, appsInk);
    SurfaceRoles apps{ThemeToken::shareGold, appsInk, std::nullopt, 12, 0, -1};
    // The hover fill is added only when there is a link, so an inactive button does not react to
    // the pointer.
    if (canShare) {
        apps.hoverFill = ThemeToken::shareGold;
        apps.hoverFillOpacity = 0.1;
    }
    setSurface(shareApps_, apps);
    setInk(message_, ThemeToken::shareMuted);
    const QString link = gameLink();
    if (link.isEmpty()) {
        link_->setText(/*% "No web address is configured for games." */ qtTrId("analysis_no_web_address_configured_games"));
    } else {
        link_->setText(link);
        message_->setText(shareGameMessage(game_, link, vietnamese()));
    }
    refreshTabs();
    // Rows and empty states take their texts and some colours when created, so they are made anew
    // here rather than recoloured.
    rebuildGroups();
    rebuildFriends();
    update();
}

ShareGameSheet::~ShareGameSheet() { *alive_ = false; }

// The host only serves to find its window, on which the modal layer is placed; the sheet is
// created without a parent and handed to that layer. The returned pointer is valid only as long as
// the sheet stays open.
ShareGameSheet* ShareGameSheet::open(ProviderContainer& container, QWidget* host, ShareGameArgs game) {
    auto* sheet = new ShareGameSheet(container, std::move(game));
    ModalLayer::Options options;
    options.label = QStringLiteral("share_game");
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.dragToDismiss = true;
    options.fullWidth = true;
    auto* layer = new ModalLayer(host->window(), sheet, options);
    layer->open();
    return sheet;
}

// Finds the language through a translation entry whose text is the language code itself: "en" in
// English, "vi" in Vietnamese.
bool ShareGameSheet::vietnamese() const { return /*% "en" */ qtTrId("common_en") == u"vi"; }

// Worked out from the settings on each call and not stored, so the shown link and the copied one
// come from the same rule.
QString ShareGameSheet::gameLink() const {
    return shareGameLink(container_.read(deploymentSettingsProvider)->webHostUrl, game_.roomId);
}

// Returns the scroll area and hands its inner column back through the pointer. The area and column
// last as long as the sheet; only the content widget inside the column is replaced.
QWidget* ShareGameSheet::listPage(QVBoxLayout** column) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(scroll);
    auto* body = new QWidget;
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 8, 4, 8);
    (*column)->setSpacing(8);
    scroll->setWidget(body);
    return scroll;
}

int ShareGameSheet::currentTab() const { return pages_->currentIndex(); }

void ShareGameSheet::selectTab(int tab) {
    // Out-of-range numbers go to the nearest page: -1 selects groups and 7 selects the external
    // page.
    pages_->setCurrentIndex(std::clamp(tab, 0, 2));
    refreshTabs();
}

void ShareGameSheet::refreshTabs() {
    for (int i = 0; i < tabs_.size(); ++i) {
        const bool on = i == pages_->currentIndex();
        tabs_[i]->setProperty("selected", on);
        // Setting a dynamic property does not repaint by itself, and ShareTab reads it only while
        // painting.
        tabs_[i]->update();
    }
}

void ShareGameSheet::loadGroups() {
    // The answer may arrive after the sheet is closed. The callbacks therefore hold a weak
    // reference and a QPointer instead of this, and touch no member until both have been checked.
    std::weak_ptr<bool> alive = alive_;
    QPointer<ShareGameSheet> self(this);
    auto source = container_.read(shareGroupsSourceProvider);
    auto failed = [alive, self](const QString& error) {
        // Logged before the check on the sheet, so a failure is recorded even when the sheet has
        // already been closed.
        qDebug().noquote() << "[ShareGame] Load groups error: " + error;
        if (alive.expired() || !self) return;
        self->groupsLoading_ = false;
        self->rebuildGroups();
    };
    // The source may come without a load function; calling an empty one would throw, so this
    // counts as a failed load.
    if (!source->load) return failed(QStringLiteral("Groups are not available"));
    source->load([alive, self, failed](std::optional<QList<ShareGroup>> groups, const QString& error) {
        // No value means that the load failed, whereas an empty list is a valid answer from a
        // player without groups.
        if (!groups) return failed(error);
        if (alive.expired() || !self) return;
        self->groups_ = *groups;
        self->groupsLoading_ = false;
        self->rebuildGroups();
    });
}

// Follows the same pattern as loadGroups, but asks the HTTP client directly and parses the reply
// with shareFriendsFromReply. On either outcome friendsLoading_ is cleared before the rebuild,
// since otherwise the spinner would stay.
void ShareGameSheet::loadFriends() {
    std::weak_ptr<bool> alive = alive_;
    QPointer<ShareGameSheet> self(this);
    container_.read(apiClientProvider)->get(QStringLiteral("/api/friends/list"), [alive, self](const ApiOutcome& outcome) {
        if (!outcome.ok()) {
            const ApiError& e = outcome.error();
            QString text = e.message;
            // An error can occur without any response, such as a lost connection, so the status is
            // added only when there is one.
            if (e.response) text += QStringLiteral(" (status %1)").arg(e.response->status);
            qDebug().noquote() << "[ShareGame] Load friends error: " + text;
            if (alive.expired() || !self) return;
            self->friendsLoading_ = false;
            self->rebuildFriends();
            return;
        }
        if (alive.expired() || !self) return;
        self->friends_ = shareFriendsFromReply(outcome.response().data);
        self->friendsLoading_ = false;
        self->rebuildFriends();
    });
}

void ShareGameSheet::rebuildGroups() {
    // Deletion is put off because a rebuild can start from a click inside the very row being
    // replaced: its button, tap and onSend are then still on the call stack, and deleting at once
    // would destroy them while they run.
    if (groupsContent_) groupsContent_->deleteLater();
    auto* content = new QWidget;
    groupsContent_ = content;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // Loading is tested before emptiness, because the list is also empty while the answer is
    // awaited and would wrongly show the empty text.
    if (groupsLoading_) {
        col->addSpacing(40);
        col->addWidget(new Spinner(content), 0, Qt::AlignHCenter);
    } else if (groups_.isEmpty()) {
        col->addSpacing(30);
        col->addWidget(emptyState(content, kNoGroupsIcon,
                                  /*% "You haven't joined any groups" */ qtTrId("analysis_havent_joined_any_groups"),
                                  QStringLiteral("groupsEmpty")));
    } else {
        for (const ShareGroup& g : groups_) {
            // The prefix keeps both kinds apart in the shared sets, as group 7 and friend 7 may
            // both exist. It must be spelled exactly as in shareToGroup, or a row would never show
            // as shared or busy.
            const QString key = QStringLiteral("group:") + g.id;
            ShareRecipientTile::Params p;
            p.avatarUrl = g.avatarUrl;
            p.title = g.name;
            p.subtitle = memberCountText(g.memberCount);
            p.fallbackIcon = kGroupIcon;
            p.isShared = shared_.contains(key);
            p.busy = sending_.contains(key);
            // The id is copied into the callback, so the row does not depend on groups_ staying
            // unchanged.
            if (!p.isShared) p.onSend = [this, id = g.id] { shareToGroup(id); };
            col->addWidget(new ShareRecipientTile(p, content));
        }
    }
    // Takes up the spare height, which keeps the rows at the top of a short list.
    col->addStretch(1);
    groupsColumn_->addWidget(content);
}

// Mirrors rebuildGroups, including the delayed deletion, and adds the presence text and dot. Its
// keys must match those made in shareToFriend.
void ShareGameSheet::rebuildFriends() {
    if (friendsContent_) friendsContent_->deleteLater();
    auto* content = new QWidget;
    friendsContent_ = content;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (friendsLoading_) {
        col->addSpacing(40);
        col->addWidget(new Spinner(content), 0, Qt::AlignHCenter);
    } else if (friends_.isEmpty()) {
        col->addSpacing(30);
        col->addWidget(emptyState(content, kNoFriendsIcon, /*% "No friends yet" */ qtTrId("common_no_friends_yet"),
                                  QStringLiteral("friendsEmpty")));
    } else {
        for (const ShareFriend& f : friends_) {
            const QString key = QStringLiteral("friend:") + f.userId;
            ShareRecipientTile::Params p;
            p.avatarUrl = f.avatarUrl;
            p.title = f.username;
            p.subtitle = presenceName(f.online);
            p.fallbackIcon = kPersonIcon;
            p.isOnline = f.online;
            p.isShared = shared_.contains(key);
            p.busy = sending_.contains(key);
            // A row without an id has no one to send to.
            if (!p.isShared && !f.userId.isEmpty()) p.onSend = [this, id = f.userId] { shareToFriend(id); };
            col->addWidget(new ShareRecipientTile(p, content));
        }
    }
    col->addStretch(1);
    friendsColumn_->addWidget(content);
}

// Searches only the current content, so rows of a replaced list that still await deletion are not
// returned.
QList<ShareRecipientTile*> ShareGameSheet::friendTiles() const {
    return friendsContent_ ? friendsContent_->findChildren<ShareRecipientTile*>() : QList<ShareRecipientTile*>();
}

QList<ShareRecipientTile*> ShareGameSheet::groupTiles() const {
    return groupsContent_ ? groupsContent_->findChildren<ShareRecipientTile*>() : QList<ShareRecipientTile*>();
}

// Gives null while the friends are loading or when there are rows, since the label is created only
// for an empty list.
QLabel* ShareGameSheet::friendsEmptyText() const {
    return friendsContent_ ? friendsContent_->findChild<QLabel*>(QStringLiteral("friendsEmpty")) : nullptr;
}

QLabel* ShareGameSheet::groupsEmptyText() const {
    return groupsContent_ ? groupsContent_->findChild<QLabel*>(QStringLiteral("groupsEmpty")) : nullptr;
}

// The key tracks the row's state in this sheet only; the frame is what goes to the server.
void ShareGameSheet::shareToFriend(const QString& userId) {
    share(QStringLiteral("friend:") + userId, shareToFriendFrame(game_, userId));
}

void ShareGameSheet::shareToGroup(const QString& groupId) {
    share(QStringLiteral("group:") + groupId, shareToGroupFrame(game_, groupId));
}

// Sent only over an open socket, after at most one connect attempt; a message
// the socket would drop is reported, and the row keeps its Send.
void ShareGameSheet::share(const QString& key, Json frame) {
    // Each recipient gets the game at most once per sheet, and a second tap during a connect
    // attempt does nothing.
    if (shared_.contains(key) || sending_.contains(key)) return;
    auto ws = container_.read(wsRepositoryProvider);
    QPointer<ShareGameSheet> self(this);
    // Runs either at once or after the connect attempt. The frame and key are copied in because by
    // then the arguments of share are gone; if the sheet was closed meanwhile, nothing is sent.
    auto deliver = [self, ws, key, frame]() -> bool {
        if (!self) return false;
        // Cleared first on both paths, so that after a failure the rebuilt row offers Send again
        // instead of staying busy.
        self->sending_.remove(key);
        // The connect callback carries no result, so success is judged by asking the socket again
        // here.
        if (!ws || !ws->isConnected()) {
            self->rebuildGroups();
            self->rebuildFriends();
            self->showSnack(/*% "Could not share: not connected to the server" */ qtTrId("analysis_could_not_share_not_connected"),
                            kSnackRed, 4000);
            return false;
        }
        ws->send(frame);
        // Marked as shared once the frame is handed to the socket; no answer from the server is
        // awaited.
        self->shared_.insert(key);
        self->rebuildGroups();
        self->rebuildFriends();
        self->showSnack(/*% "Shared successfully!" */ qtTrId("analysis_shared_successfully"),
                        kSnackGreen, 2000);
        return true;
    };
    if (ws && ws->isConnected()) {
        deliver();
        return;
    }
    // Entered before the connect attempt, so the row shows as busy and a callback that comes at
    // once still finds the key to remove.
    sending_.insert(key);
    rebuildGroups();
    rebuildFriends();
    container_.read(wsAutoConnectorProvider)->ensureConnected([deliver] { deliver(); });
}

void ShareGameSheet::copyLink() {
    const QString link = gameLink();
    // Leaves the clipboard untouched when no host is configured.
    if (link.isEmpty()) return;
    QGuiApplication::clipboard()->setText(link);
    showSnack(/*% "Link copied!" */ qtTrId("analysis_link_copied"), kSnackGreen, 2000);
}

QString ShareGameSheet::snackText() const { return snack_ ? snack_->text() : QString(); }

// Shows one message at a time at the foot of the sheet; a new one replaces the old, whatever time
// that had left.
void ShareGameSheet::showSnack(const QString& text, const QColor& fill, int ms) {
    if (snack_) snack_->deleteLater();
    auto* snack = new QLabel(text, this);
    snack->setObjectName(QStringLiteral("shareSnack"));
    snack->setWordWrap(true);
    snack->setFont(kitTextFont(14, QFont::DemiBold));
    setInk(snack, ThemeToken::onScheme);
    setColourBox(snack, {fill}, 10, QMargins(16, 12, 16, 12));
    // A sheet of 400 px gives a bar of 360, one of 1000 px is capped at 520, and the bar never
    // gets narrower than 200.
    const int w = std::clamp(width() - 40, 200, 520);
    snack->setFixedWidth(w);
    // Needs the fixed width above, as the height of wrapped text depends on it, and the position
    // below depends on that height.
    snack->adjustSize();
    snack->move((width() - w) / 2, height() - snack->height() - 18);
    snack->show();
    snack->raise();
    snack_ = snack;
    // Tied to the label itself, so the timer of a replaced message cannot remove the next one.
    QTimer::singleShot(ms, snack, &QObject::deleteLater);
}

QSize ShareGameSheet::sizeHint() const {
    // Without a parent, window() returns the sheet itself; the comparison below catches that and
    // uses 520 instead of deriving the height from its own.
    const QWidget* over = parentWidget() ? parentWidget() : window();
    const int h = over && over != this ? int(over->height() * 0.65) : 520;
    // Takes 65 percent of the parent's height but at least 360: a parent of 800 gives 520, one of
    // 500 would give 325 and is raised to 360.
    return {QFrame::sizeHint().width(), std::max(360, h)};
}

void ShareGameSheet::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // On a wide window the rows keep a readable width, centred.
    const int side = std::max(20, (width() - 760) / 2);
    layout()->setContentsMargins(side, 10, side, 16);
    // A message on show keeps its width but is moved back to the bottom centre, using the same 18
    // px gap as showSnack.
    if (snack_) snack_->move((width() - snack_->width()) / 2, height() - snack_->height() - 18);
}

// Paints the whole background by hand; the frame's own drawing is not called.
void ShareGameSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSheet(p, QRectF(rect()), sheetInk(this));
}

// Registers the opener through which other pages reach this sheet without knowing its class. The
// container is kept as a plain pointer, so it must outlive the opener.
void installShareGameSheet(ProviderContainer& container) {
    ProviderContainer* c = &container;
    container.read(shareGameSheetProvider)->opener = [c](QWidget* context, const ShareGameArgs& args) {
        // Without a room id neither the link nor the messages could name the game, so the request
        // is ignored, as it is without a widget to find the window from.
        if (context && !args.roomId.isEmpty()) ShareGameSheet::open(*c, context, args);
    };
}

}  // namespace pelvaro

#include "moc_share_game_sheet.cpp"
