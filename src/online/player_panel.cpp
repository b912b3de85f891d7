/*
 * Draws one player's strip beside the board: avatar, name with rating, clock and, for the own
 * player, chat buttons and a menu. New params enter through setParams, which restarts the
 * countdown only when needed and lets rebuildParts repaint just the parts whose inputs changed.
 * Between updates the panel counts the time down itself in 100 ms steps, and the child views read
 * params, time and animation state straight from the panel. The card beneath is made ahead when
 * the panel is sized or moved and taken by takeCard, which also gives the mean colour the
 * children's inks are measured against. Avatar and clock keep their costly drawing in layers, each
 * with a key that has to name whatever the layer shows.
 */
#include "online/player_panel.h"

#include "core/theme_tokens.h"
#include "board/art_cache.h"

#include "shell/popups/box_painter.h"

#include "core/app_colors.h"
#include "online/chat_bubbles.h"
#include "online/game_view_support.h"
#include "online/in_game_menu.h"
#include "online/view_clock.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace pelvaro {

using namespace gameview;

namespace {

// Looked up once per process, so these colours stay the same when the style or the theme changes.
// clockInk adapts the clock's text to its ground afterwards.
const QColor kGreen = fixedRole(ThemeToken::clockCalm);
const QColor kOrange = fixedRole(ThemeToken::warningMark);
const QColor kRed = fixedRole(ThemeToken::softErrorMark);
// The strong shades serve borders, the low-time mark, the forfeit ring and the network mark, while
// the plain ones above colour the clock's digits.
const QColor kGreenBorder = fixedRole(ThemeToken::noticeGreen);
const QColor kOrangeStrong = fixedRole(ThemeToken::alertOrange);
const QColor kRedStrong = fixedRole(ThemeToken::alertRed);

// In design units, turned into pixels by u(). The panel's fixed height of 142 less its top and
// bottom margins of 14 each leaves exactly these 114, so the three values have to change together.
constexpr qreal kAvatar = 114;

// Pads to at least two digits and never cuts: 5 gives "05", 125 gives "125". A game of over 99
// minutes therefore still shows its full minutes.
QString two(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// `top` laid over `base` (which is opaque).
// The player card's ground: the style's card in the light theme; in the dark
// one the style's sheet of that theme, so no cream card lies on the dark page.
QColor playerCardFill(qreal opacity, AppVisualStyle style, bool dark) {
    return dark ? withOpacity(themeToken(Brightness::dark, style, ThemeToken::themedSheetGround), opacity)
                : styleCardColor(opacity, style);
}

QColor laidOver(const QColor& base, const QColor& top) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(base.redF() * (1 - a) + top.redF() * a, base.greenF() * (1 - a) + top.greenF() * a,
                            base.blueF() * (1 - a) + top.blueF() * a);
}

// A clock's ink (its hue tells the time left) made to read at 3:1 on what it
// stands on: paler on the dark theme's panels, deeper on the light theme's.
QColor clockInk(const QColor& ink, const QColor& ground, bool dark) {
    // Flattened first, because a contrast ratio means something only between opaque colours and
    // the stopped clock's ink can carry alpha.
    const QColor flat = laidOver(ground, ink);
    if (!dark) return legibleOn(flat, ground, 3.2);
    QColor c = flat.toHsl();
    // Raises only the lightness, so the hue that tells the time left survives. Forty steps of
    // 0.025 span the whole range from 0 to 1, so the loop ends at white at the latest, even if the
    // ratio is still not reached.
    for (int i = 0; i < 40 && contrastRatio(c, ground) < 3.2; ++i)
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::min(1.0f, float(c.lightnessF()) + 0.025f));
    return c.toRgb();
}

// A disc of the panel that reports taps; the chat button can carry a badge.
class RoundButton : public PaintedBox {
public:
    using PaintedBox::PaintedBox;
};

}  // namespace

// The round avatar with its turn glow, ring, photo and flag; the forfeit
// ring and the network mark are its children.
class PanelAvatarView : public QWidget {
public:
    explicit PanelAvatarView(PlayerPanel* panel) : QWidget(panel), panel_(panel) {
        setObjectName(QStringLiteral("panelAvatar"));
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(int(u(kAvatar)), int(u(kAvatar)));
    }

    // Loads a new photo or flag; true when either changed.
    bool load() {
        // Compares with the values last loaded, so calling this on every params update costs two
        // string comparisons when nothing changed. A web photo arrives later and asks for its own
        // repaint; the returned true only tells that loading began.
        bool changed = false;
        const auto& player = panel_->params_.player;
        const QString url = player ? player->avatar.value_or(QString()) : QString();
        const QString country = player ? player->country.value_or(QString()) : QString();
        if (url != url_) {
            changed = true;
            url_ = url;
            // Dropped before the new photo is there, so the person icon stands in meanwhile and
            // one player's face is never shown under another's name.
            picture_ = QImage();
            const std::optional<QString> resolved = resolveAvatarUrl(url);
            const int decode = avatarDecodeSize(u(kAvatar), devicePixelRatioOf(this));
            if (resolved && (resolved->startsWith(QLatin1String("http://")) ||
                             resolved->startsWith(QLatin1String("https://")))) {
                // The reply may come after this view is gone or after another player was set. The
                // guard covers the first case, the comparison with `asked` the second: if A's
                // photo arrives when url_ already names B, it is thrown away.
                QPointer<PanelAvatarView> guard(this);
                const QString asked = url;
                loadWebAvatar(*resolved, decode, this, [guard, asked](const QImage& image) {
                    if (!guard || image.isNull() || guard->url_ != asked) return;
                    guard->picture_ = image;
                    guard->update();
                });
            } else if (resolved && !isLocalFileUrl(*resolved)) {
                // Decoded at once, without a callback. A local file address enters neither branch
                // and leaves the picture empty, so the icon is painted for it.
                picture_ = decodedImage(*resolved, QSize(decode, decode));
            }
        }
        if (country != country_) {
            changed = true;
            country_ = country;
            const std::optional<QString> asset = flagAssetPath(country);
            flagAsset_ = asset.value_or(QString());
            // Decoded at twice the size of the flag card in each direction, which keeps it sharp
            // when the layer is drawn at a higher pixel ratio.
            flag_ = asset ? decodedImage(*asset, QSize(int(u(kAvatar * 0.4)) * 2, int(u(kAvatar * 0.28)) * 2))
                          : QImage();
        }
        return changed;
    }

    // Asks for the country, not for the image: a country without a flag asset still gets its card,
    // with only the pale ground in it.
    bool showsFlagCard() const { return !country_.isEmpty(); }
    QString flagAsset() const { return flagAsset_; }
    bool showsPicture() const { return !picture_.isNull(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The callback is read at the moment of the tap, so the newest params answer it and an
        // unset one is simply skipped.
        if (isTapInside(this, event) && panel_->params_.onTapPlayer) panel_->params_.onTapPlayer();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const PlayerPanelParams& params = panel_->params_;
        const AppVisualStyle style = styleOf(this);
        const AppColors colors = AppColors::of(this);
        const qreal d = u(kAvatar);
        const qreal ringW = params.isActive ? u(5) : u(2.5);
        // The margin of 6 units is the room for the glow. With d at 114 the circle's radius is 51,
        // and at full pulse the glow reaches 51 + 6 = 57, which is exactly the widget's edge; a
        // wider glow would be cut off.
        const QRectF circle = QRectF(0, 0, d, d).adjusted(u(6), u(6), -u(6), -u(6));
        if (params.isActive) {
            // Two soft rings of glow, the wider one fainter, both growing with the pulse.
            const qreal pulse = panel_->pulse_;
            const QColor glow = styleSecondaryTextColor(style);
            const qreal r = circle.width() / 2;
            const qreal outer = r + u(6) * pulse;
            // The stops are fractions of the outer radius, so they are worked out anew for each
            // pulse. At pulse 1, in design units, the glow keeps its strength up to 51 / 57 =
            // 0.89, falls to half at 53.5 / 57 = 0.94 and fades out at the edge. The part below
            // the photo is covered by the layer drawn later.
            QRadialGradient g(circle.center(), outer);
            g.setColorAt(0, alpha(glow, 0.6 * pulse));
            g.setColorAt(std::clamp(r / outer, 0.0, 1.0), alpha(glow, 0.6 * pulse));
            g.setColorAt(std::clamp((r + u(2.5) * pulse) / outer, 0.0, 1.0), alpha(glow, 0.3 * pulse));
            g.setColorAt(1, alpha(glow, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(circle.center(), outer, outer);
            p.setBrush(Qt::NoBrush);
        }
        // Names everything paintLayer reads, with the images by their cache keys, so a newly
        // loaded photo invalidates the layer. The pulse is left out on purpose: the glow is
        // painted outside the layer, and an animation frame costs one gradient and one copy.
        // Anything new that paintLayer depends on has to be added here, or the old picture stays.
        const QString key = QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8")
                                .arg(params.isActive)
                                .arg(params.isDisconnected)
                                .arg(int(style))
                                .arg(colors.isDark())
                                .arg(picture_.cacheKey())
                                .arg(flag_.cacheKey())
                                .arg(showsFlagCard())
                                .arg(bool(params.player));
        const qreal dpr = devicePixelRatioF();
        // The size is checked in device pixels apart from the key, so a move to a screen with
        // another pixel ratio also redraws the layer.
        if (key != layerKey_ || layer_.size() != (QSizeF(size()) * dpr).toSize()) {
            layerKey_ = key;
            layer_ = QPixmap((QSizeF(size()) * dpr).toSize());
            layer_.setDevicePixelRatio(dpr);
            layer_.fill(Qt::transparent);
            QPainter l(&layer_);
            l.setRenderHint(QPainter::Antialiasing);
            l.setRenderHint(QPainter::SmoothPixmapTransform);
            paintLayer(l, params, style, colors, d, circle, ringW);
        }
        p.drawPixmap(0, 0, layer_);
    }

    void paintLayer(QPainter& p, const PlayerPanelParams& params, AppVisualStyle style, const AppColors& colors, qreal d,
                    const QRectF& circle, qreal ringW) {
        // Disconnection wins over the turn: a disconnected player whose turn it is gets the error
        // colour, though the ring keeps its active width.
        const QColor ring = params.isDisconnected ? colors.error()
                            : params.isActive     ? styleSecondaryTextColor(style)
                                                  : stylePanelColor(0.3, style);
        const QRectF photo = circle.adjusted(ringW, ringW, -ringW, -ringW);
        QPainterPath clip;
        clip.addEllipse(photo);
        // A photo is shown only while there is a player; an empty seat always gets the icon.
        if (!picture_.isNull() && params.player) {
            p.save();
            p.setClipPath(clip);
            p.drawImage(photo, picture_);
            p.restore();
        } else {
            // The app's slate ground would lie on the dark panel's wood: there the disc is the sheets' field.
            p.fillPath(clip, colors.isDark() ? themeToken(Brightness::dark, style, ThemeToken::sheetField)
                                             : colors.background());
            drawIcon(p, photo, MaterialIcon::person, colors.textPrimary(), d / 2);
        }
        p.setPen(QPen(ring, ringW));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its outline. Moving the outline in by half the pen's width keeps the
        // ring within the circle and lets its inner edge meet the photo, which was inset by the
        // full width.
        p.drawEllipse(circle.adjusted(ringW / 2, ringW / 2, -ringW / 2, -ringW / 2));
        if (showsFlagCard()) {
            // Sits in the lower right corner, one unit off both edges. For d = 114 the card is
            // 45.6 by 31.92 and starts at 67.4 across and 81.08 down.
            const QRectF card(d - u(kAvatar * 0.4) - u(1), d - u(kAvatar * 0.28) - u(1), u(kAvatar * 0.4),
                              u(kAvatar * 0.28));
            QPainterPath path;
            path.addRoundedRect(card, u(4), u(4));
            drawSoftShadow(p, path, fixedRole(ThemeToken::shadow, 60 / 255.), u(4), QPointF(0, u(1)));
            p.fillPath(path, fixedRole(ThemeToken::onScheme, 40 / 255.));
            if (!flag_.isNull()) {
                p.save();
                p.setClipPath(path);
                // Fills the card and lets the clip cut what hangs over, instead of distorting the
                // flag. A 3:2 image on the 45.6 by 31.92 card becomes 47.88 wide at full height,
                // so 1.14 units are lost on each side.
                const QSizeF fit = QSizeF(flag_.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
                p.drawImage(QRectF(card.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), flag_);
                p.restore();
            }
            p.setPen(QPen(Qt::white, u(1.5)));
            p.drawPath(path);
        }
    }

private:
    QString layerKey_;
    QPixmap layer_;
    PlayerPanel* panel_;
    // Starts as a value no real address equals, so the first load counts as a change even for a
    // player without a photo. The country below does the same.
    QString url_ = QStringLiteral("\x01");
    QString country_ = QStringLiteral("\x01");
    QString flagAsset_;
    QImage picture_;
    QImage flag_;
};


// The name, the disconnection badge and the rating chip.
class PanelNameView : public QWidget {
public:
    explicit PanelNameView(PlayerPanel* panel) : QWidget(panel), panel_(panel) {
        setObjectName(QStringLiteral("panelName"));
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        // Takes the width the fixed parts of the row leave over, but never less than the minimum
        // set below.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(int(u(120)));
    }
    // What the texts stand on: the card as painted, else its opaque colour.
    QColor ground() const {
        // The card's measured colour is missing until the first card was taken, hence the fallback
        // to the plain fill at full opacity.
        return panel_->cardGround_.isValid() ? panel_->cardGround_
                                              : playerCardFill(1, styleOf(this), AppColors::of(this).isDark());
    }
    void rebuild() {
        const AppVisualStyle style = styleOf(this);
        const QString text = panel_->displayName();
        // On the dark theme's card, the style's sheet ink of that theme.
        const QColor ink = AppColors::of(this).isDark()
                               ? legibleOn(themeToken(Brightness::dark, style, ThemeToken::themedSheetInk), ground())
                               : legibleOn(styleTextColor(style), ground());
        const QString key = nameKey(text, style);
        // The widget is replaced only when the text or the style changed. The disconnection state
        // is not in the key because it moves and narrows the name without altering the widget
        // itself.
        if (name_ && key == nameKey_) {
            // A new ground may only change the ink: the same widget takes it.
            name_->setColor(ink);
            layoutName();
            updateGeometry();  // the badge comes and goes
            update();
            return;
        }
        nameKey_ = key;
        delete name_;
        name_ = new PlayerNameText(text, textFont(u(30), QFont::Bold), ink, this);
        name_->setObjectName(QStringLiteral("panelPlayerName"));
        // A child made after its parent became visible stays hidden until it is shown explicitly.
        name_->show();
        layoutName();
        updateGeometry();
        update();
    }
    PlayerNameText* name() const { return name_; }
    // The width that shows the whole name with its badge: the page sizes the column from it.
    QSize sizeHint() const override {
        const qreal gap = panel_->params_.isDisconnected ? u(10) : 0;
        const int nameW = name_ ? name_->sizeHint().width() : 0;
        // The height always counts 42 for the name, 8 between and 36 for the chip, 86 in all, even
        // with no player, so the hint does not jump when somebody joins.
        return QSize(std::max(minimumWidth(), int(std::ceil(nameW + gap + badgeWidth()))), int(u(42) + u(8) + u(36)));
    }

    // The card under the texts changed colour (a move swaps the cards): the
    // name and the chip are repainted only where an ink changes.
    void groundChanged() {
        const AppVisualStyle style = styleOf(this);
        if (name_ && nameKey(panel_->displayName(), style) == nameKey_ &&
            name_->color() == legibleOn(styleTextColor(style), ground()) && chipInk(style) == paintedChipInk_)
            return;
        rebuild();
    }

protected:
    static QString nameKey(const QString& text, AppVisualStyle style) {
        return text + QLatin1Char('|') + QString::number(int(style));
    }
    static QColor chipFill(AppVisualStyle style) { return alpha(styleAccentColor(style), 0.15); }
    QColor chipInk(AppVisualStyle style) const {
        // The chip's fill is translucent, so its text is measured against the fill laid over the
        // card and not against either of them alone.
        return legibleOn(styleAccentColor(style), laidOver(ground(), chipFill(style)));
    }
    QString badgeText() const { return /*% "Disconnection" */ qtTrId("online_disconnection"); }
    QFont badgeFont() const { return textFont(u(20), QFont::Medium); }
    // The first u(10) is the space between name and badge; paintEvent takes it off again to get
    // the badge's own width. Icon and text offsets there have to fit the sum here, because
    // layoutName reserves exactly this much.
    qreal badgeWidth() const {
        return panel_->params_.isDisconnected
                   ? u(10) + u(24) + u(6) + QFontMetricsF(badgeFont()).horizontalAdvance(badgeText()) + u(12)
                   : 0;
    }
    void layoutName() {
        if (!name_) return;
        const bool chip = panel_->params_.player.has_value();
        // The name's own line height wins where the design height is smaller.
        const qreal nameH = std::max<qreal>(u(42), name_->sizeHint().height());
        // Name and chip are centred as one block. In a view 114 high with a name of 42, the block
        // is 42 + 8 + 36 = 86 and starts at 14; without a player only the name counts and it
        // starts at 36.
        const qreal total = nameH + (chip ? u(8) + u(36) : 0);
        const qreal top = (height() - total) / 2;
        const qreal gap = panel_->params_.isDisconnected ? u(10) : 0;
        // The badge is served first and the name gets what is left, down to zero. A name shorter
        // than that keeps its own width, so the badge stands right behind it and not at the far
        // edge.
        const int avail = int(std::max<qreal>(0, width() - badgeWidth() - gap));
        const int want = std::min(avail, name_->sizeHint().width());
        name_->setGeometry(0, int(top), want, int(nameH));
    }
    void resizeEvent(QResizeEvent*) override { layoutName(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (isTapInside(this, event) && panel_->params_.onTapPlayer) panel_->params_.onTapPlayer();
    }
    void paintEvent(QPaintEvent*) override {
        if (!name_) return;
        // Remembered for groundChanged, which compares it with the ink a new ground would ask for.
        paintedChipInk_ = chipInk(styleOf(this));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PlayerPanelParams& params = panel_->params_;
        const AppColors colors = AppColors::of(this);
        const ColorScheme scheme = colors.colorScheme();
        // Badge and chip are placed from the name's geometry, so layoutName has to have run for
        // the present size and state before this paint.
        const QRect nameRect = name_->geometry();
        if (params.isDisconnected) {
            const QColor container = roleColour(this, ThemeToken::offlineBadgeFill);
            const QColor onContainer = roleColour(this, ThemeToken::offlineBadgeInk);
            Q_UNUSED(scheme);
            const QRectF badge(nameRect.right() + u(10), nameRect.center().y() - u(17), badgeWidth() - u(10), u(34));
            QPainterPath path;
            path.addRoundedRect(badge, u(10), u(10));
            p.fillPath(path, container);
            drawIcon(p, QRectF(badge.left() + u(8), badge.center().y() - u(12), u(24), u(24)), MaterialIcon::wifiOff,
                     onContainer);
            p.setPen(onContainer);
            p.setFont(badgeFont());
            p.drawText(badge.adjusted(u(8 + 24 + 6), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, badgeText());
        }
        if (params.player) {
            const AppVisualStyle style = styleOf(this);
            const QString text = QStringLiteral("ELO: %1").arg(params.player->elo);
            const QFont font = textFont(u(22), QFont::Bold);
            const qreal w = QFontMetricsF(font).horizontalAdvance(text) + u(24);
            // Follows the text's width plus 12 units on each side, but never runs past the view in
            // a narrow column.
            const QRectF chip(0, nameRect.bottom() + u(8), std::min<qreal>(w, width()), u(36));
            QPainterPath path;
            path.addRoundedRect(chip, u(10), u(10));
            p.fillPath(path, chipFill(style));
            p.setPen(QPen(alpha(styleAccentColor(style), 0.35), 1));
            p.drawPath(path);
            p.setPen(paintedChipInk_);
            p.setFont(font);
            p.drawText(chip, Qt::AlignCenter, text);
        }
    }

private:
    PlayerPanel* panel_;
    PlayerNameText* name_ = nullptr;
    QString nameKey_;
    QColor paintedChipInk_;
};

// The clock box: the remaining time, the low-time mark and the per-move timer.
class PanelClockView : public QWidget {
public:
    explicit PanelClockView(PlayerPanel* panel) : QWidget(panel), panel_(panel) {
        setObjectName(QStringLiteral("panelClock"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(int(u(250)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Has to come before the bar: redrawing the layer measures the move time's text, and the
        // track starts behind that width.
        const Shown s = prepare();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawPixmap(0, 0, layer_);
        if (!s.moveLine) return;
        // showsMoveTimer requires a limit of at least 1, so this never divides by zero. 15000 ms
        // left of 60000 gives 0.25.
        const qreal fraction = std::clamp(qreal(s.value) / qreal(s.limit), 0.0, 1.0);
        const QRectF track(s.second.left() + moveTextWidth_ + u(10), s.second.center().y() - u(4),
                           s.second.width() - moveTextWidth_ - u(10), u(8));
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, track.height() / 2, track.height() / 2);
        p.fillPath(trackPath, stylePanelColor(0.18, s.style));
        if (fraction > 0) {
            QPainterPath bar;
            // A filled part narrower than it is high could not keep its round ends, so any
            // remainder above zero shows at least a full dot. At zero the bar is left out
            // altogether.
            const QRectF filled(track.left(), track.top(), std::max(track.height(), track.width() * fraction),
                                track.height());
            bar.addRoundedRect(filled, track.height() / 2, track.height() / 2);
            p.fillPath(bar, s.moveColor);
        }
    }

public:
    // What the paint draws over the layer: the move timer's bar.
    struct Shown {
        // Only these values are handed over; with moveLine false the rest is not used by the
        // paint.
        bool moveLine = false;
        qint64 value = 0, limit = 0;
        QRectF second;
        QColor moveColor;
        AppVisualStyle style{};
    };

    // Makes the layer of the present look if it is not the one kept.
    Shown prepare() {
        // Called from the paint and also ahead of it when the panel is shown. Both go through the
        // same key, so a layer made early is simply reused by the first frame.
        const PlayerPanelParams& params = panel_->params_;
        const AppVisualStyle style = styleOf(this);
        const bool ticking = panel_->isTicking();
        const ClockLook look = PlayerPanel::clockLook(ticking, panel_->displayedMs_, style);
        const QRectF box = QRectF(rect()).adjusted(u(2), u(6), -u(2), -u(6));
        const qreal dpr = devicePixelRatioF();
        const bool moveLine = panel_->showsMoveTimer();
        const QRectF first = moveLine ? QRectF(box.left(), box.top() + u(6), box.width(), box.height() * 0.58)
                                      : box;
        const QString text = panel_->clockText();
        const qint64 limit = params.moveTimeLimitMs;
        // The optional is read only when moveLine holds, since showsMoveTimer has checked it. The
        // clamp keeps a late or oversized value within 0 and the limit.
        const qint64 value = moveLine ? std::clamp<qint64>(*params.moveTimeRemainingMs, 0, limit) : 0;
        const QColor moveColor = PlayerPanel::moveTimeColor(ticking, value, style);
        // The texts on the box as painted over the card.
        const QColor ground = laidOver(panel_->cardGround_.isValid() ? panel_->cardGround_
                                                                      : playerCardFill(1, style, AppColors::of(this).isDark()),
                                       look.fill);
        // The ground above is the box's translucent fill laid over the card, so the inks suit the
        // mixed colour the digits really stand on.
        const bool dark = AppColors::of(this).isDark();
        ClockLook inked = look;
        inked.text = clockInk(look.text, ground, dark);
        const QColor moveInk = clockInk(moveColor, ground, dark);
        const QString moveText = moveLine ? PlayerPanel::formatMoveTime(value) : QString();
        const QRectF second(box.left() + u(14), first.bottom(), box.width() - u(28), box.bottom() - first.bottom() - u(6));

        // The texts change once a second (ten times below ten seconds) and the
        // bar with every tick: all but the bar is kept in a layer, so most
        // ticks shape no text and draw one picture and the bar.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                .arg(text, moveText, look.fill.name(QColor::HexArgb), look.border.name(QColor::HexArgb),
                                     inked.text.name(QColor::HexArgb), moveInk.name(QColor::HexArgb))
                                .arg(look.lowTimeIcon ? qRound(panel_->lowIconOpacity_ * 100) : -1)
                                .arg(int(ticking));
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        // The fade enters the key as whole percents, so its frames redraw the layer only when a
        // percent changes, and as -1 when there is no mark. The mark's colour needs no entry
        // because it switches together with the border, which is listed. The bar's value is left
        // out so that it can move without a redraw.
        if (key != layerKey_ || layer_.size() != pixels) {
            layerKey_ = key;
            layer_ = QPixmap(pixels);
            layer_.setDevicePixelRatio(dpr);
            layer_.fill(Qt::transparent);
            QPainter b(&layer_);
            b.setRenderHint(QPainter::Antialiasing);
            paintLayer(b, inked, ticking, box, first, second, text, moveText, moveInk);
        }
        // The bar takes the plain moveColor, while the text in the layer was drawn with the ink
        // adjusted for contrast.
        return {moveLine, value, limit, second, moveColor, style};
    }

private:

    // The box, the time line and the per-move time's text.
    void paintLayer(QPainter& p, const ClockLook& look, bool ticking, const QRectF& box, const QRectF& first,
                    const QRectF& second, const QString& text, const QString& moveText, const QColor& moveColor) {
        QPainterPath path;
        path.addRoundedRect(box, u(16), u(16));
        p.fillPath(path, look.fill);
        p.setPen(QPen(look.border, std::max<qreal>(1, u(1))));
        p.drawPath(path);

        // First line, shrunk to fit: icon, time, low-time mark.
        const qreal iconSide = u(ticking ? 34 : 30);
        QFont font = AppFonts::monoFont(u(ticking ? 40 : 36), QFont::Bold);
        const qreal gap = u(6);
        const qreal fullWidth = QFontMetricsF(font).horizontalAdvance(text);
        // Keeps 10 units free on each side. If the parts want more than this room, icons and
        // digits shrink by one factor: 226 of room for 282.5 wanted gives 0.8. The gaps are not
        // scaled, and the free edges take up the little that this adds.
        const qreal room = first.width() - u(20);
        const qreal wanted = iconSide + gap + fullWidth + (look.lowTimeIcon ? gap + iconSide : 0);
        const qreal scale = std::min<qreal>(1.0, room / std::max<qreal>(1, wanted));
        font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
        // Measured again, because the scaled pixel size is cut to a whole number and the text is
        // then not exactly `scale` times as wide. Centring with the old width would put the line
        // off the middle.
        const qreal tw = QFontMetricsF(font).horizontalAdvance(text);
        const qreal total = iconSide * scale + gap + tw + (look.lowTimeIcon ? gap + iconSide * scale : 0);
        qreal x = first.center().x() - total / 2;
        const qreal cy = first.center().y();
        drawIcon(p, QRectF(x, cy - iconSide * scale / 2, iconSide * scale, iconSide * scale),
                 ticking ? MaterialIcon::timerRounded : MaterialIcon::timerOutlined, look.text);
        x += iconSide * scale + gap;
        p.setFont(font);
        p.setPen(look.text);
        // The extra pixel leaves room for rounding, so the last digit is not clipped at its own
        // measured width.
        p.drawText(QRectF(x, first.top(), tw + 1, first.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += tw + gap;
        if (look.lowTimeIcon) {
            p.save();
            p.setOpacity(panel_->lowIconOpacity_);
            drawIcon(p, QRectF(x, cy - iconSide * scale / 2, iconSide * scale, iconSide * scale),
                     MaterialIcon::warningAmberRounded, look.lowTimeIconColor);
            p.restore();
        }
        // Reset before the early return, so a layer without a move time leaves no width from an
        // earlier one.
        moveTextWidth_ = 0;
        if (moveText.isEmpty()) return;
        const QFont small = AppFonts::monoFont(u(22), QFont::Black);
        moveTextWidth_ = QFontMetricsF(small).horizontalAdvance(moveText);
        p.setFont(small);
        p.setPen(moveColor);
        p.drawText(QRectF(second.left(), second.top(), moveTextWidth_ + 1, second.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, moveText);
    }

    PlayerPanel* panel_;
    QString layerKey_;
    QPixmap layer_;
    // Written when the layer is drawn and read by every paint, also by those that reuse the layer;
    // it therefore belongs to the kept picture and must not be cleared elsewhere.
    qreal moveTextWidth_ = 0;
};

QString PlayerPanel::formatClock(qint64 ms) {
    if (ms <= 0) return QStringLiteral("00:00");
    // Whole seconds are cut, not rounded, and the tenths appear only below ten seconds: 65400
    // gives "01:05", 9870 gives "00:09.8". Minutes are not folded into hours, so 3725000 gives
    // "62:05".
    const qint64 seconds = ms / 1000;
    const QString base = two(seconds / 60) + u':' + two(seconds % 60);
    if (ms >= 10000) return base;
    return base + u'.' + QString::number((ms % 1000) / 100);
}

QString PlayerPanel::formatMoveTime(qint64 ms) {
    if (ms <= 0) return QStringLiteral("00.0s");
    // Three forms by size: 5300 gives "05.3 s", 45000 gives "45s" and 125000 gives "2:05". As in
    // formatClock, fractions are cut, so the text never shows more time than is left.
    const qint64 seconds = ms / 1000;
    if (ms < 10000) return two(seconds) + u'.' + QString::number((ms % 1000) / 100) + QStringLiteral(" s");
    if (seconds < 60) return QString::number(seconds) + u's';
    return QString::number(ms / 60000) + u':' + two(seconds % 60);
}

ClockLook PlayerPanel::clockLook(bool ticking, qint64 displayedMs, AppVisualStyle style) {
    ClockLook look;
    // A stopped clock returns here with muted colours however little time it holds, so the warning
    // colours and the low-time mark belong to a running clock alone.
    if (!ticking) {
        look.text = styleAccentColor(style);
        look.fill = alpha(styleAccentColor(style), 0.25);
        look.border = stylePanelColor(0.2, style);
        return look;
    }
    // The bounds are strict: 30000 is still green, 29999 is orange with the mark, 10000 is orange
    // and 9999 is red. The lower bound is the one at which formatClock starts to show tenths, so
    // colour and tenths change together.
    const bool under30 = displayedMs < 30000;
    const bool under10 = displayedMs < 10000;
    look.text = under10 ? kRed : under30 ? kOrange : kGreen;
    look.lowTimeIcon = under30;
    look.lowTimeIconColor = under10 ? kRedStrong : kOrangeStrong;
    look.fill = alpha(styleSecondaryTextColor(style), 0.1);
    look.border = alpha(under10 ? kRedStrong : under30 ? kOrangeStrong : kGreenBorder, 0.4);
    return look;
}

QColor PlayerPanel::moveTimeColor(bool ticking, qint64 valueMs, AppVisualStyle style) {
    if (!ticking) return alpha(styleAccentColor(style), 0.55);
    // Unlike the main clock, the bounds are included here: exactly 10000 is already critical and
    // exactly 30000 already low.
    if (valueMs <= 10000) return fixedRole(ThemeToken::clockCritical);
    if (valueMs <= 30000) return fixedRole(ThemeToken::clockLow);
    return styleSecondaryTextColor(style);
}

std::optional<QString> PlayerPanel::unreadBadgeText(int count) {
    // No badge at all for zero or a negative count. 9 is shown as it is, and from 10 on the text
    // stays "9+" so that it fits the small dot.
    if (count <= 0) return std::nullopt;
    return count >= 10 ? QStringLiteral("9+") : QString::number(count);
}

// 15 seconds left is still orange, 14 is red.
QColor PlayerPanel::forfeitColor(int secondsLeft) { return secondsLeft > 14 ? kOrangeStrong : kRedStrong; }

QColor PlayerPanel::networkColor(const QString& status) {
    // Only the exact text "red" gives red; every other status, known or not, falls back to orange.
    return alpha(status == QLatin1String("red") ? kRedStrong : kOrangeStrong, 0.95);
}

// The time source holds its own reference to the clock, so the clock outlives whoever made it for
// as long as the countdown asks for the time.
ForfeitCountdown::ForfeitCountdown(qint64 forfeitAt, std::shared_ptr<ViewClock> clock, QWidget* parent)
    : CountdownPulse(forfeitAt, parent, [clock] { return clock->nowMs(); }) {
    setObjectName(QStringLiteral("forfeitCountdown"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Lies over the whole avatar; without this it would swallow the taps meant for the player's
    // picture. The network mark needs the same.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ForfeitCountdown::ringColor() const { return PlayerPanel::forfeitColor(seconds()); }

void ForfeitCountdown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // Everything is measured from the shorter side, and the ring is inset by half its stroke so
    // the line is not cut at the widget's edge.
    const qreal stroke = side * 0.07;
    const QRectF ring = QRectF((width() - side) / 2, (height() - side) / 2, side, side)
                            .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(fixedRole(ThemeToken::shadow, 110 / 255.));
    p.drawEllipse(ring);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fixedRole(ThemeToken::onScheme, 31 / 255.), stroke));
    p.drawEllipse(ring);
    if (fraction() > 0) {
        // Mirrored: the remaining arc runs from the top towards the left.
        p.setPen(QPen(ringColor(), stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. 90 * 16
        // starts at the top; a fraction of 0.25 spans 1440 sixteenths, or 90 degrees, and ends at
        // nine o'clock.
        p.drawArc(ring, 90 * 16, qRound(360 * 16 * fraction()));
    }
    p.save();
    p.setOpacity(pulseOpacity());
    drawIcon(p, ring, MaterialIcon::wifiOffRounded, fixedRole(ThemeToken::onScheme, 128 / 255.), side * 0.7);
    p.restore();
    const QFont font = textFont(side * 0.36, QFont::Black);
    const QString text = QString::number(seconds());
    QPainterPath glyphs;
    const QFontMetricsF fm(font);
    // addText wants the baseline, not the top. With an ascent of 30 and a descent of 10 the
    // baseline goes 10 below the centre, so the line reaches 20 up and 20 down.
    const QPointF origin(ring.center().x() - fm.horizontalAdvance(text) / 2,
                         ring.center().y() + (fm.ascent() - fm.descent()) / 2);
    glyphs.addText(origin, font, text);
    drawSoftShadow(p, glyphs, fixedRole(ThemeToken::countdownGlow, 128 / 255.), side * 0.08);
    drawSoftShadow(p, glyphs, fixedRole(ThemeToken::shadow, 204 / 255.), side * 0.04, QPointF(0, side * 0.015));
    p.fillPath(glyphs, Qt::white);
}

NetworkQualityIndicator::NetworkQualityIndicator(QString status, QWidget* parent)
    : QWidget(parent), status_(std::move(status)), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("networkIndicator"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // When the clock gives no duration, nothing is connected or started and the mark stands still
    // at its initial opacity.
    const int ms = viewClockOf(parent)->animationMs(400);
    if (ms > 0) {
        animation_->setStartValue(0.3);
        animation_->setEndValue(1.0);
        animation_->setDuration(ms);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            pulse_ = v.toReal();
            update();
        });
        // Each run ends by turning round and starting again, which swings the opacity between 0.3
        // and 1.0 without a jump for as long as the mark exists. Its owner stops it by deleting
        // the mark.
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward
                                         ? QAbstractAnimation::Backward
                                         : QAbstractAnimation::Forward);
            animation_->start();
        });
        animation_->start();
    }
}

void NetworkQualityIndicator::setStatus(const QString& status) {
    status_ = status;
    update();
}

QColor NetworkQualityIndicator::iconColor() const { return PlayerPanel::networkColor(status_); }

void NetworkQualityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(pulse_);
    const QRectF r(rect());
    QPainterPath shadow;
    shadow.addEllipse(r.center(), r.width() * 0.3, r.height() * 0.3);
    drawSoftShadow(p, shadow, fixedRole(ThemeToken::shadow, 178 / 255.), r.width() * 0.2);
    drawIcon(p, r, MaterialIcon::wifiOffRounded, iconColor(), r.width());
}

PlayerPanel::PlayerPanel(PlayerPanelParams params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), clock_(viewClockOf(parent)),
      pulseAnimation_(new QVariantAnimation(this)), lowIconFade_(new QVariantAnimation(this)) {
    setObjectName(params_.isOpponent ? QStringLiteral("opponentPanel") : QStringLiteral("ownPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(u(142)));
    // The time shown is kept apart from params_.timeMs: it starts from there and is then counted
    // down locally. A negative time counts as zero.
    displayedMs_ = std::max<qint64>(0, params_.timeMs);

    pulseAnimation_->setStartValue(0.4);
    pulseAnimation_->setEndValue(1.0);
    pulseAnimation_->setEasingCurve(QEasingCurve(QEasingCurve::InOutCubic));
    connect(pulseAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pulse_ = v.toReal();
        if (avatar_) avatar_->update();
    });
    // Swings back and forth while pulseRunning_ holds. setPulse clears that flag before it stops
    // the animation, so no finished run can start it anew afterwards.
    connect(pulseAnimation_, &QVariantAnimation::finished, this, [this] {
        if (!pulseRunning_) return;
        pulseAnimation_->setDirection(pulseAnimation_->direction() == QAbstractAnimation::Forward
                                          ? QAbstractAnimation::Backward
                                          : QAbstractAnimation::Forward);
        pulseAnimation_->start();
    });
    lowIconFade_->setEasingCurve(QEasingCurve(QEasingCurve::InOutCubic));
    // Runs once for each fade started by clockStep and leaves the opacity at its end value. The
    // clock view repaints through its key, which holds this opacity.
    connect(lowIconFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        lowIconOpacity_ = v.toReal();
        if (clockBox_) clockBox_->update();
    });

    auto* row = new QHBoxLayout(this);
    // The 6 in each margin is the card's own inset from the panel's edge, as in cardLook; the rest
    // is the padding inside the card.
    row->setContentsMargins(int(u(6 + 8)), int(u(6 + 8)), int(u(6 + 14)), int(u(6 + 8)));
    row->setSpacing(int(u(14)));
    avatar_ = new PanelAvatarView(this);
    nameArea_ = new PanelNameView(this);
    clockBox_ = new PanelClockView(this);
    row->addWidget(avatar_);
    row->addWidget(nameArea_, 1);
    row->addWidget(clockBox_);
    // Only the own panel gets buttons and a menu. On the opponent's these pointers stay null, so
    // every later use has to check them.
    if (!params_.isOpponent) {
        const qreal side = u(kAvatar * 0.8);
        quickChat_ = new RoundButton(
            [this](QPainter& p, const QRectF& r) {
                const AppVisualStyle style = styleOf(this);
                const QRectF c = r.adjusted(u(4), u(4), -u(4), -u(4));
                QPainterPath path;
                path.addEllipse(c);
                drawSoftShadow(p, path, fixedRole(ThemeToken::shadow, 50 / 255.), u(6), QPointF(0, u(2)));
                p.fillPath(path, gradientOver(c, styleHeaderGradient(style)));
                drawIcon(p, c, MaterialIcon::emojiEmotionsOutlined, styleSurfaceColor(style), c.width() * 0.55);
            },
            [this] {
                // Goes through params_ at the time of the click, so setParams can swap the
                // handlers without touching the button.
                if (params_.onOpenQuickChat) params_.onOpenQuickChat();
            },
            this);
        quickChat_->setObjectName(QStringLiteral("quickChatButton"));
        // The drawing depends on nothing but the style, so the style alone is its key.
        static_cast<RoundButton*>(quickChat_)->setCacheKey([this] { return QString::number(int(styleOf(this))); });
        chat_ = new RoundButton(
            [this](QPainter& p, const QRectF& r) {
                const AppVisualStyle style = styleOf(this);
                const QRectF c = r.adjusted(u(4), u(4), -u(4), -u(4));
                const std::optional<QString> badge = unreadBadgeText(params_.unreadCount);
                const bool dark = AppColors::of(this).isDark();
                // The card as painted: a style's wood lies translucent over the light page, so its own
                // colour would make a dark disc on a light card.
                const QColor ground = cardGround_.isValid() ? cardGround_ : playerCardFill(1, style, dark);
                QColor under = ground;
                // With unread messages the disc is left out and the icon lies directly on the
                // card. `under` follows that, so the icon's contrast is measured against what is
                // really behind it.
                if (!badge) {
                    const QColor disc = dark ? playerCardFill(0.7, style, dark) : ground.lighter(104);
                    under = laidOver(ground, disc);
                    QPainterPath path;
                    path.addEllipse(c);
                    p.fillPath(path, disc);
                    p.setPen(QPen(stylePanelColor(0.4, style), 1));
                    p.drawPath(path);
                }
                // Kept a little above 3:1, the same bound clockInk uses for the digits.
                drawIcon(p, c, MaterialIcon::chat, legibleOn(styleAccentColor(style), under, 3.2), c.width() * 0.55);
                if (badge) {
                    // The dot takes 42 percent of the disc's width and touches its upper right
                    // corner. It is drawn after the icon, so it stays readable where they overlap.
                    const qreal b = c.width() * 0.42;
                    const QRectF dot(c.right() - b, c.top(), b, b);
                    p.setPen(QPen(Qt::white, u(2)));
                    p.setBrush(fixedRole(ThemeToken::errorMark));
                    p.drawEllipse(dot);
                    p.setPen(Qt::white);
                    p.setFont(textFont(b * 0.5, QFont::Black));
                    p.drawText(dot, Qt::AlignCenter, *badge);
                }
            },
            [this] {
                if (params_.onOpenChat) params_.onOpenChat();
            },
            this);
        chat_->setObjectName(QStringLiteral("chatButton"));
        // Lists what the painter above reads: style, count, theme and the card's colour. A change
        // missing from it would leave the old picture standing even after update().
        static_cast<RoundButton*>(chat_)->setCacheKey(
            [this] {
                return QStringLiteral("%1:%2:%3:%4")
                    .arg(int(styleOf(this)))
                    .arg(params_.unreadCount)
                    .arg(AppColors::of(this).isDark())
                    .arg(cardGround_.rgb());
            });
        quickChat_->setFixedSize(int(side), int(side));
        chat_->setFixedSize(int(side), int(side));
        // Made with empty params; rebuildParts below fills in the handlers, the size and the
        // enabled state.
        menu_ = new InGameMenu(InGameMenu::Params{}, this);
        row->addWidget(quickChat_);
        row->addWidget(chat_);
        row->addWidget(menu_);
    }
    bubble_ = new BubbleHolder(this, params_.isOpponent ? BubbleAnchor::opponentPanel : BubbleAnchor::ownPanel,
                               params_.lastMessage);
    bubble_->setOnOpenChat([this] {
        if (params_.onOpenChat) params_.onOpenChat();
    });
    // Needs all the parts to exist, since it loads the avatar, builds the name and configures the
    // menu. No earlier params means that every part counts as changed.
    rebuildParts(nullptr);
    if (isTicking()) {
        setPulse(true);
        startClock();
    }
}

PlayerPanel::~PlayerPanel() { ++loop_; }

QString PlayerPanel::displayName() const {
    return params_.player ? params_.player->username : /*% "Waiting for opponent" */ qtTrId("online_waiting_opponent");
}

bool PlayerPanel::showsFlagCard() const { return static_cast<PanelAvatarView*>(avatar_)->showsFlagCard(); }
QString PlayerPanel::flagAsset() const { return static_cast<PanelAvatarView*>(avatar_)->flagAsset(); }

// Any style will do here, because the mark depends only on ticking and on the time.
bool PlayerPanel::showsLowTimeIcon() const { return clockLook(isTicking(), displayedMs_, kAppVisualStyle).lowTimeIcon; }

// Both halves matter to the clock view: it divides by the limit and reads the optional without
// checking again.
bool PlayerPanel::showsMoveTimer() const { return params_.moveTimeLimitMs >= 1 && params_.moveTimeRemainingMs.has_value(); }

void PlayerPanel::setParams(PlayerPanelParams params) {
    // The old params are kept for comparison, here and in rebuildParts, which has to run after the
    // new ones are in place.
    const PlayerPanelParams previous = std::move(params_);
    params_ = std::move(params);
    // Taken over only when the given time itself changed. If 60000 was given and the panel has
    // counted down to 58700, an update that still says 60000 but brings a new unread count leaves
    // 58700 standing; one that says 58500 replaces it.
    if (params_.timeMs != previous.timeMs) displayedMs_ = std::max<qint64>(0, params_.timeMs);
    const bool wasTicking = previous.isActive && previous.isClockRunning;
    if (previous.isActive != params_.isActive || previous.isClockRunning != params_.isClockRunning) {
        if (isTicking()) {
            setPulse(true);
            // Started only on the change from stopped to running. Nothing has to stop it:
            // clockStep ends by itself once the panel no longer ticks.
            if (!wasTicking) startClock();
        } else {
            setPulse(false);
        }
    }
    rebuildParts(&previous);
    bubble_->setLastMessage(params_.lastMessage);
}

void PlayerPanel::rebuildParts(const PlayerPanelParams* previous) {
    // The page gives new params ten times a second, for the clocks: only the
    // parts whose inputs changed are drawn again, so a tick repaints the clock box alone.
    const QString look = lookKey(this);
    const bool all = !previous || look != lookKey_;
    lookKey_ = look;
    const bool who = all || previous->player != params_.player || previous->isDisconnected != params_.isDisconnected ||
                     previous->isActive != params_.isActive;
    auto* avatar = static_cast<PanelAvatarView*>(avatar_);
    // load() stands first so that it always runs; behind `who` the short circuit would skip it and
    // a changed photo or flag would never be fetched.
    if (avatar->load() || who) avatar->update();
    if (who) {
        // A card drawn before for this turn state tells what the texts will
        // stand on, so they take their inks in the frame that swaps the card.
        const QColor& ground = cards_[params_.isActive ? 1 : 0].ground;
        // Reduced to an opaque colour, because the inks' contrast is measured against it. Without
        // a card for this turn state the previous ground stays until takeCard measures the new
        // one.
        if (ground.isValid()) cardGround_ = QColor(ground.rgb());
        static_cast<PanelNameView*>(nameArea_)->rebuild();
    }
    // Forfeit ring over the whole circle while disconnected with a deadline.
    if (params_.isDisconnected && params_.forfeitAt) {
        if (!forfeit_) {
            forfeit_ = new ForfeitCountdown(*params_.forfeitAt, clock_, avatar_);
            const qreal inset = u(6);
            // The same inset as the avatar's circle, so the countdown covers exactly the photo and
            // its ring and leaves the glow free.
            forfeit_->setGeometry(QRectF(inset, inset, avatar_->width() - 2 * inset, avatar_->height() - 2 * inset)
                                      .toRect());
            forfeit_->show();
        } else if (forfeit_->deadline() != *params_.forfeitAt) {
            // The running countdown is kept and only given the new deadline, so its pulse does not
            // start over.
            forfeit_->setDeadline(*params_.forfeitAt);
        }
    } else if (forfeit_) {
        delete forfeit_.data();
    }
    // The weak-network mark never stands over a disconnected player.
    if (params_.networkStatus && !params_.isDisconnected) {
        if (!network_) {
            network_ = new NetworkQualityIndicator(*params_.networkStatus, avatar_);
            const qreal side = avatar_->width() * 0.9;
            network_->setGeometry(QRectF((avatar_->width() - side) / 2, (avatar_->height() - side) / 2, side, side)
                                      .toRect());
            network_->show();
        } else if (network_->status() != *params_.networkStatus) {
            network_->setStatus(*params_.networkStatus);
        }
    } else if (network_) {
        delete network_.data();
    }
    // Only the enabled state is compared. The handlers look into params_ when they are called, so
    // changed callbacks need no new menu params.
    if (menu_ && (all || menu_->params().enabled != params_.isPlaying)) {
        // The menu calls through to the newest params.
        InGameMenu::Params m;
        m.enabled = params_.isPlaying;
        m.onResign = [this] {
            if (params_.onResign) params_.onResign();
        };
        m.onOfferDraw = [this] {
            if (params_.onOfferDraw) params_.onOfferDraw();
        };
        m.onShareGame = [this] {
            if (params_.onShareGame) params_.onShareGame();
        };
        m.size = u(kAvatar * 0.8);
        menu_->setParams(std::move(m));
    }
    if (chat_ && (all || previous->unreadCount != params_.unreadCount)) chat_->update();
    const bool clock = all || who || previous->timeMs != params_.timeMs ||
                       previous->moveTimeRemainingMs != params_.moveTimeRemainingMs ||
                       previous->moveTimeLimitMs != params_.moveTimeLimitMs ||
                       previous->isClockRunning != params_.isClockRunning;
    // `who` is included because the turn decides whether the clock ticks, and with that its
    // colours and icon.
    if (clockBox_ && clock) clockBox_->update();
    // The panel itself paints only the card, which differs by turn and look. Clock ticks therefore
    // never repaint it.
    if (all || previous->isActive != params_.isActive) update();
}

void PlayerPanel::setPulse(bool running) {
    pulseRunning_ = running;
    pulseAnimation_->stop();
    // Every start begins forward from 0.4, since the last run may have ended backward. If
    // animations are off the pulse stays at 0.4 and an active player has a steady, faint glow.
    pulseAnimation_->setDirection(QAbstractAnimation::Forward);
    pulse_ = 0.4;
    if (running) {
        const int ms = clock_->animationMs(1500);
        if (ms > 0) {
            pulseAnimation_->setDuration(ms);
            pulseAnimation_->start();
        }
    }
    if (avatar_) avatar_->update();
}

void PlayerPanel::startClock() {
    previousTick_ = clock_->nowMs();
    // A new number makes every step still waiting from an earlier run stale. Without it, stopping
    // and starting within 100 ms would leave two chains of steps, each repainting and scheduling
    // on its own.
    const quint64 loop = ++loop_;
    clock_->after(100, this, [this, loop] { clockStep(loop); });
}

void PlayerPanel::clockStep(quint64 loop) {
    // Returning without scheduling another step is what ends the loop.
    if (loop != loop_ || !isTicking()) return;
    if (previousTick_) {
        const qint64 now = clock_->nowMs();
        // Takes off the time that really passed, not a fixed 100 ms: a step that comes after 137
        // ms subtracts 137, so late timers do not make the clock run slow. A clock that went
        // backwards counts as no time passed.
        const qint64 elapsed = std::max<qint64>(0, now - *previousTick_);
        previousTick_ = now;
        displayedMs_ = std::max<qint64>(0, displayedMs_ - elapsed);
    }
    const bool low = showsLowTimeIcon();
    // The fade runs once on entering the low range, not at every step and not again when ten
    // seconds are crossed. The flag is cleared only by a step that finds enough time again, for
    // example after time was added.
    if (low && !lowIconWasShown_) {
        lowIconWasShown_ = true;
        const int ms = clock_->animationMs(displayedMs_ < 10000 ? 300 : 600);
        if (ms > 0) {
            lowIconFade_->stop();
            lowIconFade_->setStartValue(0.3);
            lowIconFade_->setEndValue(1.0);
            lowIconFade_->setDuration(ms);
            lowIconFade_->start();
        }
    } else if (!low) {
        lowIconWasShown_ = false;
    }
    if (clockBox_) clockBox_->update();
    clock_->after(100, this, [this, loop] { clockStep(loop); });
}

QSize PlayerPanel::sizeHint() const { return QSize(int(u(params_.isOpponent ? 900 : 1200)), int(u(142))); }

// The card's mean ground, kept with its picture in the shared art cache.
const QLatin1String kCardGroundTag("panel-ground");

namespace {

// Everything a card's picture depends on, taken on the painting thread, so
// the picture itself can be drawn on any thread.
struct CardLook {
    QSize size;
    qreal dpr = 1;
    bool active = false;
    // Already converted to pixels by u(), so paintCard needs no access to the scale.
    qreal inset = 0, radius = 0, textInset = 0, shadowBlur = 0, rim = 0;
    QPointF shadowOffset;
    QColor shadow, fill, gradientTop, gradientBottom, rimColour;
};

CardLook cardLook(const QWidget* panel, bool active) {
    const AppVisualStyle style = styleOf(panel);
    const bool dark = AppColors::of(panel).isDark();
    CardLook look;
    look.size = panel->size();
    look.dpr = panel->devicePixelRatioF();
    look.active = active;
    look.inset = u(6);
    look.radius = u(22);
    look.textInset = u(22);
    // The active card is a flat fill with a light tint as gradient over it. The inactive one has
    // its ground in the gradient itself and leaves `fill` unset, which is why paintCard uses that
    // only when active.
    if (active) {
        look.shadow = alpha(styleSecondaryTextColor(style), 0.35);
        look.shadowBlur = u(12);
        look.fill = playerCardFill(0.55, style, dark);
        look.gradientTop = alpha(styleSecondaryTextColor(style), 0.25);
        look.gradientBottom = alpha(styleSecondaryTextColor(style), 0.10);
        look.rimColour = stylePanelColor(0.6, style);
        look.rim = u(2);
    } else {
        look.shadow = fixedRole(ThemeToken::shadow, 77 / 255.);
        look.shadowBlur = u(10);
        look.shadowOffset = QPointF(0, u(3));
        look.gradientTop = playerCardFill(0.85, style, dark);
        look.gradientBottom = playerCardFill(0.65, style, dark);
        look.rimColour = stylePanelColor(0.2, style);
        look.rim = std::max<qreal>(1, u(1));
    }
    return look;
}

// The card over the blurred page behind it, with the mean colour its texts stand on.
QImage paintCard(const CardLook& look, const QImage& behind) {
    // An image and not a pixmap, because Qt allows pixmaps only on the GUI thread. Sized in device
    // pixels: 400 by 142 at a ratio of 1.5 gives 600 by 213.
    QImage image((QSizeF(look.size) * look.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card =
        QRectF(QPointF(0, 0), QSizeF(look.size)).adjusted(look.inset, look.inset, -look.inset, -look.inset);
    QPainterPath path;
    path.addRoundedRect(card, look.radius, look.radius);
    if (!behind.isNull()) {
        p.save();
        p.setClipPath(path);
        p.drawImage(QPointF(0, 0), behind);
        p.restore();
    }
    // Drawn over the backdrop and under the fill. The fill is translucent, so changing this order
    // would change the card's colour and with it the measured ground.
    drawSoftShadow(p, path, look.shadow, look.shadowBlur, look.shadowOffset);
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, look.gradientTop);
    g.setColorAt(1, look.gradientBottom);
    if (look.active) p.fillPath(path, look.fill);
    p.fillPath(path, g);
    p.setPen(QPen(look.rimColour, look.rim));
    p.drawPath(path);
    // Painting has to be finished before the pixels are read and the text is attached below.
    p.end();
    const QRectF text = card.adjusted(look.textInset, look.textInset, -look.textInset, -look.textInset);
    // copy() counts in device pixels, so the text area is scaled by the ratio: an inset of 6 + 22
    // = 28 becomes 56 at a ratio of 2. The inset keeps the rim, the corners and the shadow out of
    // the mean.
    const QRect inner = QRectF(text.topLeft() * look.dpr, text.size() * look.dpr).toRect();
    // Smooth scaling down to one pixel averages the area. A card too small to have an inner area
    // yields no colour, and takeCard then leaves the ground as it was.
    const QColor ground = inner.isEmpty() ? QColor()
                                          : image.copy(inner)
                                                .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                .pixelColor(0, 0);
    image.setText(kCardGroundTag, ground.isValid() ? ground.name(QColor::HexArgb) : QString());
    return image;
}

}  // namespace

struct PlayerPanel::CardRequest {
    QString key;        // this panel's: size, look and place in the window
    QString sharedKey;  // the art cache's, where the page names its ground
};

PlayerPanel::CardRequest PlayerPanel::cardRequest() const {
    const AppVisualStyle style = styleOf(this);
    const qreal dpr = devicePixelRatioF();
    // The card changes only with its size, turn and look: drawn once, then copied.
    CardRequest r;
    // The turn is not part of this text. The panel keeps one card per turn state, so its own key
    // does not need it, while the shared key adds it because both states lie in one cache.
    const QString look = QStringLiteral("%1x%2:%3:%4:%5")
                             .arg(width())
                             .arg(height())
                             .arg(int(style))
                             .arg(AppColors::of(this).isDark())
                             .arg(dpr);
    r.key = look + backdropKey(const_cast<PlayerPanel*>(this));
    // A page visited again paints the card it painted before. The ground key
    // places the panel on its page, so the key holds before the page is in
    // its window.
    if (groundPainter_ && groundKey_)
        r.sharedKey = QStringLiteral("panel-card:%1:%2:").arg(int(params_.isActive)).arg(look) + groundKey_(this);
    return r;
}

void PlayerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    prepareCard();
}

void PlayerPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Where the panel stands decides which part of the page shows through, so a move needs a new
    // card as much as a resize does.
    prepareCard();
}

void PlayerPanel::prepareCard() {
    // Without a ground painter the card renders the window behind it, which
    // only the painting thread may do.
    if (!groundPainter_ || !groundKey_ || width() < 1 || height() < 1) return;
    const CardRequest r = cardRequest();
    // Nothing to do when this card is already shown or the art cache has it covered under the
    // shared key.
    if (r.key == cards_[params_.isActive ? 1 : 0].key || cardArt_.covers(r.sharedKey)) return;
    // Look and ground are captured as finished values here, on the calling thread, so the job
    // touches neither the widget nor groundPainter_. Capturing `this` instead would let it read a
    // panel that is changing or gone.
    cardArt_.prepare(r.sharedKey, [look = cardLook(this, params_.isActive), ground = paintedGround()] {
        return paintCard(look, blurredLikeBackdrop(ground, 12));
    });
}

QImage PlayerPanel::paintedGround() const {
    // One pixel per logical pixel, whatever the screen's ratio; the blur that follows would
    // swallow finer detail. A ground painter has to be set, which both callers check first.
    QImage ground(size(), QImage::Format_ARGB32_Premultiplied);
    ground.fill(Qt::transparent);
    QPainter gp(&ground);
    groundPainter_(gp, this);
    gp.end();
    return ground;
}

void PlayerPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown after its children: with the card (made ahead) taken, they make
    // their kept pictures on its ground now, and the page's first frame only
    // copies them. Without a ground painter the card renders the window
    // behind, which is not in place yet.
    if (!groundPainter_ || !groundKey_ || size().isEmpty()) return;
    // The card comes first, since taking it sets cardGround_, and the clock and buttons below draw
    // their pictures with inks measured on that.
    if (takeCard() && nameArea_) static_cast<PanelNameView*>(nameArea_)->groundChanged();
    if (clockBox_ && !clockBox_->size().isEmpty()) static_cast<PanelClockView*>(clockBox_)->prepare();
    for (QWidget* w : {quickChat_, chat_})
        if (w) static_cast<RoundButton*>(w)->prepare();
}

// Brings the card for the present turn state up to date and returns true only when the ground
// colour changed, so the callers know when the children need new inks.
bool PlayerPanel::takeCard() {
    const CardRequest r = cardRequest();
    Card& shown = cards_[params_.isActive ? 1 : 0];
    if (r.key != shown.key) {
        // The same steps and blur as in prepareCard, so a card made here looks like one made
        // ahead. Without a ground painter it takes the window's own backdrop instead.
        const auto here = [this] {
            // Taken before the card's painter starts: it renders the page behind.
            const QImage behind = groundPainter_ ? blurredLikeBackdrop(paintedGround(), 12) : blurredBackdrop(this, 12);
            return paintCard(cardLook(this, params_.isActive), behind);
        };
        // Usually made on a worker once the panel had its size.
        QImage card = r.sharedKey.isEmpty() ? here() : cardArt_.take(r.sharedKey, here);
        // Set for this turn state alone. The other state's card stays, so a change of turn usually
        // needs just a copy of the other pixmap.
        shown.key = r.key;
        shown.ground = QColor::fromString(card.text(kCardGroundTag));
        shown.pixmap = QPixmap::fromImage(std::move(card));
    }
    // Compared without alpha, because cardGround_ is kept opaque; comparing whole colours would
    // report a change for every translucent card.
    if (!shown.ground.isValid() || shown.ground.rgb() == cardGround_.rgb()) return false;
    cardGround_ = QColor(shown.ground.rgb());
    return true;
}

void PlayerPanel::paintEvent(QPaintEvent*) {
    // Normally finds the key unchanged and costs only the comparison. It still has to be asked
    // here, because the backdrop or the look can change without a resize, move or show.
    if (takeCard()) {
        // Not from inside this paint: the name is a child widget, maybe made anew.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because these calls run later from the event loop. The queued call
                // belongs to this panel and is dropped if the panel is destroyed before.
                if (nameArea_) static_cast<PanelNameView*>(nameArea_)->groundChanged();
                if (clockBox_) clockBox_->update();
                if (chat_) chat_->update();
            },
            Qt::QueuedConnection);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cards_[params_.isActive ? 1 : 0].pixmap);
}

}  // namespace pelvaro

#include "moc_player_panel.cpp"
