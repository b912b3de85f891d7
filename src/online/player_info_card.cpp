/*
 * Draws a rematch offer as a sheet that slides up from the bottom edge of its parent and reports
 * the answer through callbacks. offset_ drives the movement: the constructor animates it to 0,
 * leave() takes it to 1, and place() turns it into a position. Accept, decline and close are child
 * boxes laid out in resizeEvent, and they end in leave(), which runs the matching callback once
 * the card is out of sight. paintEvent draws the rest from params_, the loaded picture and a
 * cached backdrop, with the rating colours taken from the Elo helpers at the top.
 */
#include "online/player_info_card.h"

#include "shell/popups/box_painter.h"
#include "shell/popups/sheet_look.h"

#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "online/game_view_support.h"
#include "online/view_clock.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pelvaro {

using namespace gameview;

// Returns the deep colour first, then the light one. The bounds are tested from the top down, so
// the first match is the highest band reached: 1999 gives yellow, 2000 gives amber, and anything
// under 1400 gives blue.
std::pair<QColor, QColor> eloBandColors(int elo) {
    using T = ThemeToken;
    // The brightness is fixed to light, so a rating keeps its colours in the dark theme too.
    const auto band = [](T deep, T light) {
        return std::pair{themeToken(Brightness::light, kAppVisualStyle, deep), themeToken(Brightness::light, kAppVisualStyle, light)};
    };
    if (elo >= 2400) return band(T::eloRedDeep, T::eloRed);
    if (elo >= 2200) return band(T::eloOrangeDeep, T::eloOrange);
    if (elo >= 2000) return band(T::eloAmberDeep, T::eloAmber);
    if (elo >= 1800) return band(T::eloYellowDeep, T::eloYellow);
    if (elo >= 1600) return band(T::eloGreenDeep, T::eloGreen);
    if (elo >= 1400) return band(T::eloTealDeep, T::eloTeal);
    return band(T::eloBlueDeep, T::eloBlue);
}

// White has to reach 3:1 on both colours, because the chip is a gradient from one to the other and
// the number may lie over either end.
QColor eloChipInk(int elo) {
    const auto [deep, light] = eloBandColors(elo);
    const QColor white(Qt::white);
    // The band's average picks black for teal and blue, on which white still reads.
    if (contrastRatio(white, deep) >= 3.0 && contrastRatio(white, light) >= 3.0) return white;
    return QColor(Qt::black);
}

namespace {

// A translucent colour laid on an opaque one.
QColor laidOver(const QColor& top, const QColor& ground) {
    // A linear mix per channel; the result is opaque. With a top alpha of 0.6, a ground channel of
    // 1.0 and a top channel of 0.5 give 0.4 + 0.3 = 0.7.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(ground.redF() * (1 - a) + top.redF() * a, ground.greenF() * (1 - a) + top.greenF() * a,
                            ground.blueF() * (1 - a) + top.blueF() * a);
}

// The card's colours: the visual style's in the light theme, the sheets' wood
// and light inks in the dark one.
struct CardLook {
    // cardLook fills these by position and they all share one type, so a changed order here would
    // swap colours without a compile error.
    QColor card, edge, ink, mutedInk, mark, tint, onAccept, shadow;
};

CardLook cardLook(const QObject* context) {
    const AppVisualStyle style = styleOf(context);
    const QColor shadow = roleColour(context, ThemeToken::shadow);
    if (!AppColors::of(context).isDark())
        return {styleCardColor(1.0, style), stylePanelColor(1.0, style), styleTextColor(style), styleAccentColor(style),
                styleSecondaryTextColor(style), styleAccentColor(style), styleSurfaceColor(style), shadow};
    const SheetLook wood = sheetLook(true);
    return {wood.fill, wood.edge, wood.ink, wood.mutedInk, wood.accentInk, roleColour(context, ThemeToken::woodDeep),
            styleSurfaceColor(style), shadow};
}

}  // namespace

QString countryFlagEmoji(const QString& code) {
    const QString upper = code.toUpper();
    // Tested after upper-casing, so "de" is accepted as "DE".
    const auto letter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    // Only two ASCII letters name a region; anything else is the white flag.
    if (upper.size() != 2 || !letter(upper[0]) || !letter(upper[1])) return QStringLiteral("\U0001F3F3\uFE0F");
    QString out;
    for (QChar c : upper) {
        // Moves A to Z onto the regional indicator symbols, which start at U+1F1E6: 'A' is 0x41,
        // and 0x41 + 0x1F1A5 = 0x1F1E6. "DE" becomes U+1F1E9 U+1F1EA, a pair that emoji fonts show
        // as one flag. These lie beyond 16 bits, so each takes two QChars.
        const char32_t cp = char32_t(c.unicode()) + 0x1F1A5;
        out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

PlayerInfoCard::PlayerInfoCard(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), slide_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("rematchCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    slide_->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
    // Each step of the animation, in or out, passes through here; place() reads offset_, so it
    // must be set first.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        offset_ = v.toReal();
        place();
    });
    const auto button = [this](std::function<void(QPainter&, const QRectF&)> paint, std::function<void()> tap,
                               const char* name) {
        auto* b = new PaintedBox(std::move(paint), std::move(tap), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    close_ = button(
        [this](QPainter& p, const QRectF& r) {
            const CardLook look = cardLook(this);
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(look.edge, 0.25));
            p.drawEllipse(r.adjusted(u(2), u(2), -u(2), -u(2)));
            drawIcon(p, r, MaterialIcon::close, look.ink, r.width() * 0.5);
        },
        [this] { decline(); }, "rematchClose");
    decline_ = button(
        [this](QPainter& p, const QRectF& r) {
            const CardLook look = cardLook(this);
            const QRectF box = r.adjusted(u(1), u(1), -u(1), -u(1));
            QPainterPath path;
            path.addRoundedRect(box, u(16), u(16));
            p.setPen(QPen(alpha(look.edge, 0.5), u(1.5)));
            p.drawPath(path);
            const QFont f = textFont(u(26), QFont::DemiBold);
            const QString label = /*% "Decline" */ qtTrId("online_decline");
            // Icon, gap and label are centred as one group: a label 100 units wide makes 138 in
            // total, starting 69 left of the centre. The text begins 38 after that start, past the
            // icon (30) and the gap (8).
            const qreal total = u(30) + u(8) + QFontMetricsF(f).horizontalAdvance(label);
            const qreal x = box.center().x() - total / 2;
            drawIcon(p, QRectF(x, box.center().y() - u(15), u(30), u(30)), MaterialIcon::close, look.ink);
            p.setFont(f);
            p.setPen(look.ink);
            p.drawText(QRectF(x + u(38), box.top(), total, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        },
        [this] { decline(); }, "rematchDecline");
    accept_ = button(
        [this](QPainter& p, const QRectF& r) {
            const AppVisualStyle style = styleOf(this);
            const QRectF box = r.adjusted(u(1), u(1), -u(1), -u(1));
            QPainterPath path;
            path.addRoundedRect(box, u(16), u(16));
            drawSoftShadow(p, path, roleColour(this, ThemeToken::shadow, 50 / 255.0), u(8), QPointF(0, u(3)));
            p.fillPath(path, gradientOver(box, styleHeaderGradient(style), true));
            const QFont f = textFont(u(26), QFont::Bold);
            const QString label = /*% "Accept" */ qtTrId("online_accept");
            const qreal total = u(30) + u(8) + QFontMetricsF(f).horizontalAdvance(label);
            const qreal x = box.center().x() - total / 2;
            drawIcon(p, QRectF(x, box.center().y() - u(15), u(30), u(30)), MaterialIcon::checkCircle,
                     styleSurfaceColor(style));
            p.setFont(f);
            p.setPen(styleSurfaceColor(style));
            p.drawText(QRectF(x + u(38), box.top(), total, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        },
        [this] { accept(); }, "rematchAccept");
    // The card sits at the parent's bottom edge and spans its width, so it has to hear of the
    // parent's resizes; eventFilter handles them.
    if (parent) parent->installEventFilter(this);
    loadPicture();
    place();
    // Slides in as soon as it is built.
    const int ms = viewClockOf(this)->animationMs(300);
    // With no time to animate, the card goes straight to its resting place.
    if (ms <= 0) {
        offset_ = 0;
        place();
    } else {
        slide_->setStartValue(1.0);
        slide_->setEndValue(0.0);
        slide_->setDuration(ms);
        slide_->start();
    }
}

// Neither the position nor a running slide is touched. The callbacks are read when the leaving
// slide ends, so ones replaced during it are the ones that run.
void PlayerInfoCard::setParams(Params params) {
    params_ = std::move(params);
    loadPicture();
    update();
}

QString PlayerInfoCard::name() const {
    return params_.opponent ? params_.opponent->username : /*% "Opponent" */ qtTrId("online_opponent");
}

QString PlayerInfoCard::flagText() const {
    // Without a country there is no flag at all, while a country that is not two letters still
    // gets the white flag from countryFlagEmoji.
    if (!params_.opponent || !params_.opponent->country) return {};
    return countryFlagEmoji(*params_.opponent->country);
}

void PlayerInfoCard::accept() { leave(true); }
void PlayerInfoCard::decline() { leave(false); }

// Both answers share this path. The card neither hides nor deletes itself; it stops below the
// parent's edge and leaves the rest to the callback.
void PlayerInfoCard::leave(bool accepted) {
    // The first answer wins: a second tap, or the other button pressed during the slide, does
    // nothing.
    if (leaving_) return;
    leaving_ = true;
    QPointer<PlayerInfoCard> guard(this);
    const auto done = [guard, accepted] {
        if (!guard) return;
        // Copied out of the card before the call, so the function being run survives even if it
        // deletes the card.
        const std::function<void()> run = accepted ? guard->params_.onAccept : guard->params_.onDecline;
        if (run) run();
    };
    slide_->stop();
    // The time shrinks with the distance left: a card still a quarter out (offset_ 0.25) takes 300
    // * 0.75 = 225 ms before the clock's adjustment, and one that is fully out takes none.
    const int ms = viewClockOf(this)->animationMs(int(300 * (1.0 - offset_)));
    if (ms <= 0) {
        offset_ = 1.0;
        place();
        done();
        return;
    }
    // Starting at the current offset avoids a jump when the answer comes before the card has
    // finished sliding in.
    slide_->setStartValue(offset_);
    slide_->setEndValue(1.0);
    slide_->setDuration(ms);
    // Connected only now, so the end of the opening slide cannot trigger an answer.
    connect(slide_, &QVariantAnimation::finished, this, done, Qt::SingleShotConnection);
    slide_->start();
}

void PlayerInfoCard::loadPicture() {
    const QString url = params_.opponent ? params_.opponent->avatar.value_or(QString()) : QString();
    // The same address is skipped only when its picture is there, so one that has not arrived is
    // requested again on the next setParams.
    if (url == pictureUrl_ && !picture_.isNull()) return;
    pictureUrl_ = url;
    // Dropped at once, so the placeholder shows during loading rather than the previous opponent's
    // picture.
    picture_ = QImage();
    QPointer<PlayerInfoCard> guard(this);
    // A picture may arrive after the card is gone or after the address has changed; both cases are
    // discarded.
    const auto show = [guard, url](const QImage& image) {
        if (!guard || guard->pictureUrl_ != url) return;
        guard->picture_ = image;
        guard->update();
    };
    loadAvatarPicture(url, avatarDecodeSize(u(110), devicePixelRatioOf(this)), this, show);
}

namespace {
constexpr qreal kBottomInset = 60;  // design units; the header starts 52 below the top
}

QSize PlayerInfoCard::sizeHint() const { return QSize(int(u(1200)), int(u(470))); }

void PlayerInfoCard::place() {
    QWidget* p = parentWidget();
    if (!p) return;
    const int h = sizeHint().height();
    // An offset of 0 rests the card on the parent's bottom edge and 1 puts it just below. For a
    // parent 900 high and a card 300 high, y is 600 at rest, 750 halfway and 900 when out. Only
    // the height of sizeHint counts here; the width is the parent's.
    setGeometry(0, int(p->height() - h + offset_ * h), p->width(), h);
    raise();
}

bool PlayerInfoCard::eventFilter(QObject* watched, QEvent* event) {
    // The event is watched, not consumed: returning false lets the parent handle its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return false;
}

void PlayerInfoCard::resizeEvent(QResizeEvent*) {
    const qreal side = u(64);
    const qreal pad = u(36);
    close_->setGeometry(QRectF(width() - pad - side, u(52), side, side).toRect());
    // More room below the buttons than above the header or at the sides.
    const qreal rowTop = height() - kBottomInset * u(1) - u(84);
    // What remains after the side pads and the gap is split one to two: at 1200 units, 1200 - 72 -
    // 18 = 1110 gives decline 370 and accept 740.
    const qreal w = width() - 2 * pad - u(18);
    decline_->setGeometry(QRectF(pad, rowTop, w / 3, u(84)).toRect());
    accept_->setGeometry(QRectF(pad + w / 3 + u(18), rowTop, w * 2 / 3, u(84)).toRect());
}

void PlayerInfoCard::paintEvent(QPaintEvent*) {
    // What lies behind the resting place, taken once per place and size so the
    // slide only moves it.
    const QRect resting = parentWidget() ? QRect(0, parentWidget()->height() - height(), width(), height()) : QRect();
    // The size is part of the key, so a resized card takes a new backdrop, while a mere change of
    // y during the slide does not.
    const QString key = backdropKey(parentWidget()) + QStringLiteral("/%1x%2").arg(width()).arg(height());
    if (parentWidget() && key != backdropKey_) {
        backdropKey_ = key;
        backdrop_ = blurredBackdrop(this, 12, resting);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppVisualStyle style = styleOf(this);
    const CardLook look = cardLook(this);
    const qreal pad = u(36);
    // The sheet runs 30 past the widget's bottom, which cuts off nearly all of the lower rounding,
    // and starts 10 below its top to leave room for the shadow.
    const QRectF sheet = QRectF(rect()).adjusted(0, u(10), 0, u(30));
    QPainterPath path;
    path.addRoundedRect(sheet, u(32), u(32));
    drawSoftShadow(p, path, alpha(look.shadow, 0.4), u(16), QPointF(0, -u(4)));
    if (!backdrop_.isNull()) {
        p.save();
        p.setClipPath(path);
        // Shifting by the distance from the resting place keeps the image still against the parent
        // while the card moves: resting at 600 with y at 750 draws it 150 higher.
        p.drawImage(QPointF(0, resting.top() - y()), backdrop_);
        p.restore();
    }
    p.fillPath(path, alpha(look.card, 0.97));
    p.setPen(QPen(alpha(look.edge, 0.6), u(1.5)));
    p.drawPath(path);
    // Handle.
    QPainterPath handle;
    handle.addRoundedRect(QRectF(width() / 2.0 - u(36), sheet.top() + u(12), u(72), u(8)), u(4), u(4));
    p.fillPath(handle, alpha(look.ink, 0.25));
    // Header row.
    const QRectF tile(pad, sheet.top() + u(42), u(72), u(72));
    // The tile's top is at 10 + 42 = 52 units, level with the close button placed in resizeEvent;
    // the two must change together.
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, u(18), u(18));
    p.fillPath(tilePath, alpha(look.mark, 0.15));
    drawIcon(p, tile, MaterialIcon::replayCircle, look.mark, u(40));
    const qreal tx = tile.right() + u(20);
    // The texts end 12 units short of the close button, so this relies on the geometry set in
    // resizeEvent.
    const qreal tw = close_->geometry().left() - tx - u(12);
    p.setPen(look.ink);
    p.setFont(textFont(u(32), QFont::Bold));
    //% "Rematch Offer"
    p.drawText(QRectF(tx, tile.top(), tw, u(42)), Qt::AlignLeft | Qt::AlignVCenter, qtTrId("online_rematch_offer"));
    p.setPen(look.mutedInk);
    p.setFont(textFont(u(22)));
    //% "Opponent wants to play again with you"
    const QString wish = qtTrId("online_opponent_wants_play_again");
    p.drawText(QRectF(tx, tile.top() + u(42), tw, u(30)), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(wish, Qt::ElideRight, tw));
    // Opponent card.
    const QRectF card(pad, tile.bottom() + u(26), width() - 2 * pad, u(150));
    // The card spans 150 to 300 units from the top (52 + 72 + 26, then 150 high). At the hinted
    // height of 470 the buttons start at 470 - 60 - 84 = 326, 26 below it.
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, u(22), u(22));
    p.fillPath(cardPath, alpha(look.tint, 0.6));
    p.setPen(QPen(alpha(look.edge, 0.3), u(1)));
    p.drawPath(cardPath);
    const QRectF avatar(card.left() + u(20), card.center().y() - u(55), u(110), u(110));
    QPainterPath circle;
    circle.addEllipse(avatar);
    drawSoftShadow(p, circle, alpha(look.shadow, 0.3), u(8), QPointF(0, u(3)));
    if (!picture_.isNull()) {
        p.save();
        p.setClipPath(circle);
        p.drawImage(avatar, picture_);
        p.restore();
    } else {
        // The solid card colour goes first, so the accent tint beneath does not show through the
        // faint mark colour.
        p.fillPath(circle, look.card);
        p.fillPath(circle, alpha(look.mark, 0.15));
        drawIcon(p, avatar, MaterialIcon::person, look.mutedInk, u(60));
    }
    p.setPen(QPen(alpha(look.edge, 0.5), u(2)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(avatar);
    // The opponent's card is tinted with the accent: its texts and its mark read on the tint.
    const QColor cardGround = laidOver(alpha(look.tint, 0.6), look.card);
    // cardGround is worked out with the same 0.6 tint the card was filled with. If one alpha
    // changes without the other, the contrast below is measured against a colour that is not on
    // screen.
    const QRectF deco(card.right() - u(20) - u(72), card.center().y() - u(36), u(72), u(72));
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(look.mark, 0.15));
    p.drawEllipse(deco);
    // A picture beside text: 3:1 on the disc it sits on.
    const QColor decoInk = legibleOn(look.mark, laidOver(alpha(look.mark, 0.15), cardGround), 3.0);
    drawIcon(p, deco, MaterialIcon::sportsEsports, decoInk, u(40));
    const qreal cx = avatar.right() + u(22);
    const qreal cw = deco.left() - cx - u(16);
    qreal x = cx;
    const QString flag = flagText();
    const QRectF nameRow(cx, card.top() + u(24), cw, u(48));
    if (!flag.isEmpty()) {
        QFont emoji(AppFonts::emojiFamily());
        emoji.setPixelSize(int(u(34)));
        p.setFont(emoji);
        p.setPen(look.ink);
        const qreal fw = QFontMetricsF(emoji).horizontalAdvance(flag);
        p.drawText(QRectF(x, nameRow.top(), fw + 2, nameRow.height()), Qt::AlignVCenter | Qt::AlignLeft, flag);
        // The name starts after the flag and its width is reduced to match, so a long name is
        // elided before it reaches the disc on the right.
        x += fw + u(10);
    }
    const QFont nameFont = textFont(u(32), QFont::Bold);
    p.setFont(nameFont);
    // The name reads on the tint at 4.5:1, as body text does.
    p.setPen(legibleOn(AppColors::of(this).isDark() ? look.ink : styleSurfaceColor(style), cardGround, 4.5));
    p.drawText(QRectF(x, nameRow.top(), cx + cw - x, nameRow.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(nameFont).elidedText(name(), Qt::ElideRight, cx + cw - x));
    // Rating chip.
    const auto [c1, c2] = eloBandColors(elo());
    const QFont chipFont = textFont(u(22), QFont::Bold);
    const QString number = QString::number(elo());
    const QRectF chip(cx, nameRow.bottom() + u(12), u(22) + u(24) + u(6) + QFontMetricsF(chipFont).horizontalAdvance(number) + u(16),
                      u(40));
    QPainterPath chipPath;
    chipPath.addRoundedRect(chip, u(12), u(12));
    drawSoftShadow(p, chipPath, alpha(c1, 0.4), u(6), QPointF(0, u(2)));
    p.fillPath(chipPath, gradientOver(chip, QGradientStops{{0, c1}, {1, c2}}, true));
    // Chosen against the same two colours the gradient above runs between.
    const QColor chipInk = eloChipInk(elo());
    drawIcon(p, QRectF(chip.left() + u(12), chip.center().y() - u(12), u(24), u(24)), MaterialIcon::starBadge, chipInk);
    p.setFont(chipFont);
    p.setPen(chipInk);
    // The number starts after the star: 12 inset, 24 icon and 6 gap.
    p.drawText(chip.adjusted(u(12 + 24 + 6), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, number);
}

}  // namespace pelvaro

#include "moc_player_info_card.cpp"
