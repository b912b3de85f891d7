#include "social/groups/shared_game_card.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "services/network_providers.h"
#include "shared/move_list/move_history_entry.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "social/groups/group_repository.h"
#include "social/groups/group_ui_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {


// The side's square above a player's name: white or black, holding the
// side's general. The share carries no pictures, so no portrait is drawn here:
// a figure would read as a player without one.
class SideSquare : public QWidget {
public:
    SideSquare(bool white, QWidget* parent) : QWidget(parent), white_(white) {
        setObjectName(white ? QStringLiteral("sharedGameWhiteSquare") : QStringLiteral("sharedGameBlackSquare"));
        setFixedSize(34, 34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The sides' squares are the same in both themes.
        auto tone = [](ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); };
        const QColor light = tone(ThemeToken::background), dark = tone(ThemeToken::textStrong);
        p.setPen(QPen(tone(white_ ? ThemeToken::textDisabled : ThemeToken::textSecondary), 1));
        p.setBrush(white_ ? light : dark);
        p.drawRoundedRect(r, 8, 8);
        p.setPen(white_ ? tone(ThemeToken::styleRedSide) : light);
        p.setFont(AppFonts::textFont(19, QFont::Bold));
        p.drawText(r, Qt::AlignCenter, pieceFallbackCharacter(PieceType::general, white_ ? Side::red : Side::black));
    }

private:
    bool white_;
};

}  // namespace

std::optional<SharedGame> SharedGame::fromText(const QString& text) {
    const Json parsed = parseJson(text.toStdString()).value_or(Json());
    if (!parsed.is_object()) return std::nullopt;
    SharedGame g;
    g.roomId = strictjson::looseText(parsed, {"room_id"}).value_or(QString());
    g.gameId = strictjson::looseText(parsed, {"game_id"}).value_or(QString());
    g.white = strictjson::looseText(parsed, {"player_white"}).value_or(QString());
    g.black = strictjson::looseText(parsed, {"player_black"}).value_or(QString());
    if (g.white.isEmpty()) g.white = QStringLiteral("Player 1");
    if (g.black.isEmpty()) g.black = QStringLiteral("Player 2");
    g.sharedBy = strictjson::looseText(parsed, {"shared_by"}).value_or(QString());
    g.gameType = strictjson::real(parsed, {"game_type"}, strictjson::RealRule{.forgiving = true}).value_or(g.gameType);
    return g;
}

bool openSharedGame(ProviderContainer& container, const QString& payloadText, const std::function<void()>& before) {
    const auto game = SharedGame::fromText(payloadText);
    if (!game || game->roomId.isEmpty()) return false;
    QVariantMap extra;
    if (!game->gameId.isEmpty()) extra.insert(QStringLiteral("gameId"), game->gameId);
    // Another client's payload: the room stays one segment of the location.
    const QString location = buildLocation(QStringLiteral("/spectator/") + encodeLocationComponent(game->roomId));
    ProviderContainer* c = &container;
    if (before) before();
    (void)c->read(routerProvider)->push(location, extra.isEmpty() ? QVariant() : QVariant(extra));
    return true;
}

SharedGameCard::SharedGameCard(ProviderContainer& container, const QString& payloadText, std::function<void()> onOpen,
                               QWidget* parent)
    : QWidget(parent), container_(container), game_(SharedGame::fromText(payloadText)), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("sharedGameCard"));
    auto* column = new QVBoxLayout(this);
    if (!game_) {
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
    // While the status is asked, the chip holds a small turning ring before its text.
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(7, 0, 0, 0);
    ring_ = new ProgressRing(10, groupToken(this, ThemeToken::errorMark), chip_);
    ring_->setObjectName(QStringLiteral("sharedGameStatusRing"));
    chipRow->addWidget(ring_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    chipRow->addStretch(1);
    titleRow->addWidget(emoji_);
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(chip_);
    column->addLayout(titleRow);

    auto* players = new QHBoxLayout;
    auto player = [this](bool white, const QString& name, const QString& objectName) {
        auto* box = new QVBoxLayout;
        auto* sq = new SideSquare(white, this);
        auto* n = new QLabel(this);
        n->setObjectName(objectName);
        n->setAlignment(Qt::AlignCenter);
        n->setText(n->fontMetrics().elidedText(name, Qt::ElideRight, 100));
        n->setToolTip(name);
        box->addWidget(sq, 0, Qt::AlignHCenter);
        box->addWidget(n);
        return box;
    };
    players->addLayout(player(true, game_->white, QStringLiteral("sharedGameWhite")), 1);
    auto* vs = keptText(new QLabel(this), /*% "VS" */ QT_TRID_NOOP("common_versus_caps"));
    vs->setFont(kitTextFont(13, QFont::Black));
    players->addWidget(vs);
    players->addLayout(player(false, game_->black, QStringLiteral("sharedGameBlack")), 1);
    column->addLayout(players);

    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("sharedGameButton"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(36);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (onOpen_) onOpen_();
    });
    column->addWidget(button_);
    if (const QString& sharedBy = game_->sharedBy; !sharedBy.isEmpty()) {
        auto* by = new QLabel(this);
        by->setObjectName(QStringLiteral("sharedGameBy"));
        QFont f = by->font();
        f.setItalic(true);
        by->setFont(f);
        column->addWidget(by);
    }
    // A card kept across a theme or language change follows it.
    followLook(this, [this] { refresh(); });
    checkStatus();
}

QString SharedGameCard::emoji() const {
    if (!game_) return {};
    return game_->blind() ? QStringLiteral("🎭") : QStringLiteral("♚");
}

QString SharedGameCard::titleText() const {
    if (!game_) return {};
    return game_->blind() ? hiddenVariantName() : /*% "Xiangqi" */ qtTrId("common_xiangqi");
}

QString SharedGameCard::statusText() const {
    return status_ == Status::ended ? /*% "ENDED" */ qtTrId("social_ended") : /*% "LIVE" */ qtTrId("social_live");
}

QString SharedGameCard::buttonText() const {
    return status_ == Status::ended ? /*% "Watch Replay" */ qtTrId("social_watch_replay") : /*% "Watch Game" */ qtTrId("social_watch_game");
}

void SharedGameCard::checkStatus() {
    const QString& room = game_->roomId;
    if (room.isEmpty()) return setStatus(Status::ended);
    std::weak_ptr<bool> alive = alive_;
    // Another client's payload: the room travels as one path segment, never as a path.
    container_.read(apiClientProvider)
        ->get(QStringLiteral("/api/game/") + encodePathSegment(room) + QStringLiteral("/status"), [this, alive](const ApiOutcome& o) {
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
    if (!game_) return;
    emoji_->setText(emoji());
    setInk(emoji_, ThemeToken::socialInk);
    setSurface(emoji_, {ThemeToken::socialAccent, ThemeToken::socialAccent, std::nullopt, 8, 0.18, 0});
    setGroupFont(emoji_, 18);
    title_->setText(title_->fontMetrics().elidedText(titleText(), Qt::ElideRight, 140));
    setInk(title_, ThemeToken::socialInk);
    const bool ended = status_ == Status::ended;
    const bool asking = status_ == Status::unknown;
    ring_->setVisible(asking);
    chip_->setText(asking ? statusText() : QStringLiteral("● ") + statusText());
    QFont chipFont = chip_->font();
    chipFont.setPixelSize(11);
    chipFont.setBold(true);
    chip_->setFont(chipFont);
    chip_->setMinimumWidth(QFontMetrics(chipFont).horizontalAdvance(chip_->text()) + (asking ? 21 : 8) + 8 + 2);
    // Each theme's own shade, so the chip reads on the card's tint.
    const ThemeToken chipInk = ended ? ThemeToken::textSecondary : ThemeToken::socialLiveInk;
    setInk(chip_, chipInk);
    setSurface(chip_, {chipInk, chipInk, std::nullopt, 10, 0.14, 0, QMargins(asking ? 21 : 8, 2, 8, 2)});
    button_->setText(buttonText());
    // An ended game's replay in the theme's grey, as a tonal button with a rim rather than a flat slab.
    const ThemeToken fill = ended ? ThemeToken::textSecondary : ThemeToken::socialAccent;
    const ThemeToken onFill = ended ? ThemeToken::textSecondary : ThemeToken::socialOnAccent;
    button_->setIcon(kitGlyphIcon(ended ? 0xe042 : 0xe037, groupToken(this, onFill), 18));
    button_->setIconSize(QSize(18, 18));
    button_->setFont(kitTextFont(14, QFont::DemiBold));
    setInk(button_, onFill);
    setSurface(button_, {fill, fill, std::nullopt, 10, ended ? 0.12 : -1, ended ? 0.6 : 0, QMargins(12, 6, 12, 6)});
    for (auto* l : findChildren<QLabel*>())
        if (l != chip_ && l != title_ && l != emoji_ && l->objectName() != QLatin1String("sharedGameBy"))
            setInk(l, ThemeToken::socialInk);
    if (auto* by = findChild<QLabel*>(QStringLiteral("sharedGameBy"))) {
        by->setText(by->fontMetrics().elidedText(/*% "shared by " */ qtTrId("social_shared_by") + game_->sharedBy, Qt::ElideRight, 260));
        setInk(by, ThemeToken::socialMutedInk);
    }
    update();
}

void SharedGameCard::mouseReleaseEvent(QMouseEvent* event) {
    if (game_ && isTapInside(this, event) && onOpen_) {
        // Taken here: a list under the card must not open the game a second time.
        event->accept();
        onOpen_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SharedGameCard::paintEvent(QPaintEvent*) {
    if (!game_) return;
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

}  // namespace pelvaro

#include "moc_shared_game_card.cpp"
