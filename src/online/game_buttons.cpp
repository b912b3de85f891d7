/*
 * Draws three kinds of labelled icon button and runs the callback each was given: a menu tile, an
 * end-dialog action that can be waiting without a callback, and an end-dialog navigation button. A
 * mouse release inside the widget leads to tap(), which does nothing when the callback is empty.
 * Colours, fonts and sizes are worked out again at each paint, so they follow the theme and scale
 * then in force. The action button alone keeps an animated level, which setAction() moves and
 * paintEvent() turns into opacity.
 */
#include "online/game_buttons.h"

#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "online/game_view_support.h"
#include "online/view_clock.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pelvaro {

using namespace gameview;

namespace {
// A role that is the same in every theme.
QColor fixedToken(ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); }
}  // namespace

// Destructive wins when both flags are set. A look carries either a fill or a gradient: the
// primary tile leaves fill empty, and the painter takes that as the sign to use the gradient. A
// new branch must set one of the two. An empty border means no outline.
MenuTileLook menuTileLook(bool isDestructive, bool isPrimary, AppVisualStyle style) {
    MenuTileLook look;
    if (isDestructive) {
        look.fill = fixedToken(ThemeToken::destructiveFill);
        look.foreground = fixedToken(ThemeToken::destructiveInk);
        look.border = alpha(fixedToken(ThemeToken::alertRed), 0.4);
        look.shadow = alpha(fixedToken(ThemeToken::alertRed), 0.1);
    } else if (isPrimary) {
        look.gradient = styleHeaderGradient(style);
        look.foreground = styleSurfaceColor(style);
        look.shadow = alpha(styleSecondaryTextColor(style), 0.2);
    } else {
        look.fill = styleCardColor(0.6, style);
        look.foreground = styleAccentColor(style);
        look.border = stylePanelColor(0.4, style);
        look.shadow = alpha(fixedToken(ThemeToken::shadow), 26 / 255.0);
    }
    return look;
}

MenuActionTile::MenuActionTile(uint icon, QString label, std::function<void()> onTap, bool isDestructive,
                               bool isPrimary, QWidget* parent)
    : QWidget(parent), icon_(icon), label_(std::move(label)), onTap_(std::move(onTap)), destructive_(isDestructive),
      primary_(isPrimary) {
    setObjectName(QStringLiteral("menuActionTile"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only the plain tile is recoloured from the sheet; its shadow still comes from menuTileLook().
MenuTileLook MenuActionTile::look() const {
    MenuTileLook l = menuTileLook(destructive_, primary_, styleOf(this));
    // The plain tile lies on the menu's sheet, in its wood or parchment.
    if (!destructive_ && !primary_) {
        const SheetLook sheet = sheetLook(this);
        l.fill = withOpacity(sheet.edge, 0.14);
        l.foreground = sheet.accentInk;
        l.border = withOpacity(sheet.edge, 0.5);
    }
    return l;
}

// The height is the sum of what paintEvent() takes away again: 6 of outer margin and 20 of padding
// on both sides of a 44 icon, 96 in all. Change them together or the icon no longer fits its row.
QSize MenuActionTile::sizeHint() const { return QSize(int(u(380)), int(u(6 + 20 + 44 + 20 + 6))); }

void MenuActionTile::tap() {
    if (onTap_) onTap_();
}

// The pressed state only drives the highlight; whether a tap counts is decided on release.
void MenuActionTile::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    update();
}

// The highlight is cleared first, so it also goes when the release falls outside the tile, and
// tap() comes last because the callback may change what is on screen.
void MenuActionTile::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    if (isTapInside(this, event)) tap();
}

void MenuActionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MenuTileLook l = look();
    // The margin around the card is where its shadow falls.
    const QRectF box = QRectF(rect()).adjusted(u(14), u(6), -u(14), -u(6));
    QPainterPath path;
    path.addRoundedRect(box, u(14), u(14));
    drawSoftShadow(p, path, l.shadow, u(10), QPointF(0, u(3)));
    if (l.fill) p.fillPath(path, *l.fill);
    else p.fillPath(path, gradientOver(box, l.gradient));
    if (pressed_) p.fillPath(path, alpha(fixedToken(ThemeToken::onScheme), 30 / 255.0));
    if (l.border) {
        // At least one pixel wide, so the outline does not thin out at small scales.
        p.setPen(QPen(*l.border, std::max<qreal>(1, u(1))));
        p.drawPath(path);
    }
    const QRectF inner = box.adjusted(u(24), u(20), -u(24), -u(20));
    const QRectF icon(inner.left(), inner.center().y() - u(22), u(44), u(44));
    drawIcon(p, icon, icon_, l.foreground);
    p.setPen(l.foreground);
    p.setFont(textFont(u(28), QFont::Bold));
    // What is left for the label after the paddings and the icon: a tile 380 wide has a card of
    // 352, an inner width of 304 and 240 for the text, beyond which it is elided.
    const QRectF text = inner.adjusted(u(44 + 20), 0, 0, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(p.font()).elidedText(label_, Qt::ElideRight, text.width()));
}

// The level starts at its final value, so a new button appears without a fade. It is read from
// onTap_, as the parameter has been moved from by then; members initialise in declaration order,
// so onTap_ must be declared before level_.
EndDialogActionButton::EndDialogActionButton(std::function<void()> onTap, uint icon, QString label, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), icon_(icon), label_(std::move(label)), level_(onTap_ ? 1 : 0),
      fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("endDialogActionButton"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        level_ = v.toReal();
        update();
    });
}

// Swaps callback, icon and label at once, but fades only when the button gains or loses its
// callback; replacing one callback with another leaves the level alone.
void EndDialogActionButton::setAction(std::function<void()> onTap, uint icon, QString label) {
    const bool was = bool(onTap_);
    onTap_ = std::move(onTap);
    icon_ = icon;
    label_ = std::move(label);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (was != bool(onTap_)) {
        fade_->stop();
        // Starts from the level now shown, so a change in mid-fade does not jump: a button at 0.4
        // that loses its callback goes from 0.4 to 0.
        fade_->setStartValue(level_);
        fade_->setEndValue(onTap_ ? 1.0 : 0.0);
        const int ms = viewClockOf(this)->animationMs(200);
        // With no animation time the level is set directly, and the update() at the end shows it.
        if (ms <= 0) {
            level_ = onTap_ ? 1.0 : 0.0;
        } else {
            fade_->setDuration(ms);
            fade_->start();
        }
    }
    update();
}

void EndDialogActionButton::tap() {
    if (onTap_) onTap_();
}

void EndDialogActionButton::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tap();
}

// 72 for the button itself and 8 below it for the shadow, which paintEvent() cuts off again.
QSize EndDialogActionButton::sizeHint() const { return QSize(int(u(600)), int(u(14 + 44 + 14 + 8))); }

void EndDialogActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The app's primary, as the result dialogs of the other games.
    const AppColors colors = AppColors::of(this);
    const QColor base = appPrimaryColor(colors);
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -u(8));
    QPainterPath path;
    path.addRoundedRect(box, u(12), u(12));
    // Shadow and fill both follow the level: at 0 there is no shadow and the fill is half opaque,
    // at 0.5 they are 0.15 and 0.75, at 1 they are 0.3 and fully opaque.
    drawSoftShadow(p, path, alpha(base, 0.3 * level_), u(10), QPointF(0, u(4)));
    const QColor fill = alpha(base, 0.5 + 0.5 * level_);
    p.fillPath(path, fill);
    // The half-faded fill of a waiting button lets the dialog through: the
    // label keeps its contrast on what it ends up on.
    // The dialog is the sheets' wood or parchment; the label is the primary's ink.
    const QColor surface = sheetLook(this).fillEnd;
    const qreal a = fill.alphaF();
    // Mixes the fill over the sheet's colour channel by channel to get the opaque colour seen
    // behind the label. With a at 0.5, a red of 0.8 under a red of 0.2 gives 0.5; with a at 1 the
    // result is the fill itself.
    const QColor ground = QColor::fromRgbF(surface.redF() * (1 - a) + fill.redF() * a,
                                           surface.greenF() * (1 - a) + fill.greenF() * a,
                                           surface.blueF() * (1 - a) + fill.blueF() * a);
    const QColor fg = legibleOn(appOnPrimaryColor(colors), ground, 4.5);
    QFont font = textFont(u(30), QFont::Bold);
    // Set before the label is measured, so the width includes the spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, u(0.2) * 2);
    const qreal textW = QFontMetricsF(font).horizontalAdvance(label_);
    // Icon, gap and label are centred as one group, capped to leave 10 units on each side. In a
    // box 600 wide a label of 300 makes a group of 354 starting at 123; a label of 700 is capped
    // to 580, starts at 10 and is elided to 526.
    const qreal total = std::min(box.width() - u(20), u(44) + u(10) + textW);
    const qreal x = box.center().x() - total / 2;
    drawIcon(p, QRectF(x, box.center().y() - u(22), u(44), u(44)), icon_, fg);
    p.setPen(fg);
    p.setFont(font);
    const QRectF text(x + u(54), box.top(), total - u(54), box.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(label_, Qt::ElideRight, text.width()));
}

EndDialogNavButton::EndDialogNavButton(std::function<void()> onTap, uint icon, QString label, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), icon_(icon), label_(std::move(label)) {
    setObjectName(QStringLiteral("endDialogNavButton"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The size hints do not depend on the label, so a repaint is enough and the layout need not be
// told.
void EndDialogNavButton::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    update();
}

void EndDialogNavButton::tap() {
    if (onTap_) onTap_();
}

void EndDialogNavButton::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tap();
}

QSize EndDialogNavButton::sizeHint() const { return QSize(int(u(260)), int(u(12 + 36 + 12))); }
QSize EndDialogNavButton::minimumSizeHint() const { return QSize(int(u(100)), int(u(60))); }

// Paddings, icon and gap take 76 units: 184 remain at the hinted width of 260 and 24 at the
// minimum of 100. The floor keeps a narrower button from giving a negative width.
qreal EndDialogNavButton::labelWidth() const { return std::max<qreal>(0, width() - u(16) - u(36) - u(8) - u(16)); }

// Must measure with the same font as paintEvent(), or the elided text would not match the room it
// is drawn in.
QString EndDialogNavButton::shownLabel() const {
    return QFontMetricsF(textFont(u(26), QFont::DemiBold)).elidedText(label_, Qt::ElideRight, labelWidth());
}

void EndDialogNavButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppVisualStyle style = styleOf(this);
    const QRectF box = QRectF(rect()).adjusted(u(1), u(1), -u(1), -u(1));
    QPainterPath path;
    path.addRoundedRect(box, u(12), u(12));
    // The style's card in the light theme; in the dark one the style's sheet of that theme and its ink.
    const bool dark = AppColors::of(this).isDark();
    p.fillPath(path, dark ? themeToken(Brightness::dark, style, ThemeToken::themedSheetGround) : styleCardColor(1.0, style));
    p.setPen(QPen(stylePanelColor(0.5, style), std::max<qreal>(1, u(1.2))));
    p.drawPath(path);
    const QColor fg = dark ? themeToken(Brightness::dark, style, ThemeToken::themedSheetInk) : styleSecondaryTextColor(style);
    const QFont font = textFont(u(26), QFont::DemiBold);
    const QString shown = shownLabel();
    // Measures the label after eliding, so a shortened one is still centred together with its
    // icon. At width 260 a shown text of 100 gives a total of 144, the icon at 58 and the text at
    // 102.
    const qreal total = u(36) + u(8) + QFontMetricsF(font).horizontalAdvance(shown);
    const qreal x = box.center().x() - total / 2;
    drawIcon(p, QRectF(x, box.center().y() - u(18), u(36), u(36)), icon_, fg);
    p.setPen(fg);
    p.setFont(font);
    // The 44 is the icon plus its gap; the extra pixel gives slack for rounding at the end of the
    // text.
    p.drawText(QRectF(x + u(44), box.top(), total - u(44) + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace pelvaro

#include "moc_game_buttons.cpp"
