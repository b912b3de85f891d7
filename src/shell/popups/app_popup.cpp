/*
 * Builds and paints the popup panel: a tinted header with a type badge and title, a wrapped
 * message and an optional row of pill buttons. The constructor lays out the widgets from the
 * config, and a follow-up callback sets inks and texts again when the theme or language changes.
 * Colours come from popupLook, which every paint event asks afresh, so nothing caches a theme. A
 * tapped button only emits its result through buttonTapped; closing the popup is left to whoever
 * listens.
 */
#include "shell/popups/app_popup.h"

#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/box_painter.h"
#include "shell/popups/popup_texts.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace pelvaro {

namespace {

QFont spacedFont(qreal size, int weight, qreal letterSpacing) {
    QFont f = AppFonts::textFont(size, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// The popup's roles. The light theme keeps the visual style's cream card;
// the dark one takes the sheets' wood and inks, so no cream card lies on a
// dark page and every ink stays legible on the wood.
struct PopupLook {
    bool dark = false;
    QGradientStops cardStops;  // the panel's body, top to foot
    QColor edge;               // border and the header's foot line
    ThemeToken titleInk, messageInk;
    QColor buttonFill, buttonEdge, buttonInk;  // the buttons that are not primary
    QColor markInk;            // notice, warning and confirm marks
};

PopupLook popupLook(const QWidget* widget) {
    PopupLook l;
    l.dark = AppColors::of(widget).isDark();
    if (!l.dark) {
        const QColor card = styleCardColor(0.96);
        // Two equal stops make a flat card, which lets the light and dark looks share one field;
        // paintEvent reads just the first stop here.
        l.cardStops = {{0, card}, {1, card}};
        l.edge = stylePanelColor(1);
        l.titleInk = l.messageInk = ThemeToken::styleText;
        l.buttonFill = styleCardColor(0.55);
        l.buttonEdge = stylePanelColor(0.6);
        l.buttonInk = styleAccentColor();
        // markInk stays unset in the light look, because typeColorIn reads it only when dark is
        // true.
        return l;
    }
    const SheetLook wood = sheetLook(true);
    l.cardStops = {{0, withOpacity(wood.fill, 0.96)}, {1, withOpacity(wood.fillEnd, 0.96)}};
    l.edge = wood.edge;
    l.titleInk = ThemeToken::sheetTitle;
    l.messageInk = ThemeToken::sheetInk;
    l.buttonFill = wood.field;
    l.buttonEdge = withOpacity(wood.edge, 0.6);
    l.buttonInk = wood.accentInk;
    l.markInk = wood.accentInk;
    return l;
}

// The message as rich text with the popup's line height (1.6 × its size); the words are the message's own.
QString messageMarkup(const QString& message, const QFont& font) {
    // Escaping comes before the line breaks are replaced, or the inserted break tags would be
    // escaped too and show as text. Both arguments go into one arg call, so a "%1" inside the
    // message is left as it is.
    return QStringLiteral("<div style=\"%1\">%2</div>")
        .arg(richTextLineHeight(font, 1.6), message.toHtmlEscaped().replace('\n', QStringLiteral("<br>")));
}

QColor typeColorIn(PopupType type, const PopupLook& look) {
    // In the dark look, error and success keep their fixed red and green, and the other types
    // share the mark ink.
    if (look.dark && type != PopupType::error && type != PopupType::success) return look.markInk;
    return AppPopup::typeColor(type);
}

// A round badge with the type's icon.
class TypeBadge : public QWidget {
public:
    TypeBadge(PopupType type, QWidget* parent) : QWidget(parent), type_(type) {
        const int side = int(sr(44) + 2 * sr(12));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor c = typeColorIn(type_, popupLook(this));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its outline, so the circle is pulled in by half the pen width;
        // otherwise the outer half would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(sr(1) / 2, sr(1) / 2, -sr(1) / 2, -sr(1) / 2);
        p.setBrush(withOpacity(c, 0.16));
        p.setPen(QPen(withOpacity(c, 0.5), sr(1)));
        p.drawEllipse(r);
        p.setPen(c);
        p.setFont(AppFonts::iconFont(sr(44)));
        // The confirm icon is a question mark, which is mirrored for right-to-left layouts.
        // Shifting by the width and then flipping sends x to width minus x, so the glyph stays
        // inside the badge.
        if (type_ == PopupType::confirm && QApplication::layoutDirection() == Qt::RightToLeft) {
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        p.drawText(rect(), Qt::AlignCenter, iconGlyph(AppPopup::typeIcon(type_)));
    }

private:
    PopupType type_;
};

}  // namespace

PopupButtonView::PopupButtonView(const PopupButton& button, QWidget* parent)
    : QAbstractButton(parent), button_(button) {
    const QString label = resolvePopupButtonLabel(button.labelKey);
    // One case for every button of a dialog, like its upper-cased title.
    setText(label.toUpper());
    setCursor(Qt::PointingHandCursor);
    setFont(spacedFont(sr(28), QFont::Bold, button.isPrimary ? 0.5 : 1.0));
    setFixedHeight(int(sr(72)));
    // Shrinkable to its label's need (minimumSizeHint), so a row gives a long label its room.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PopupButtonView::sizeHint() const { return QSize(int(sr(320)), int(sr(72))); }

QSize PopupButtonView::minimumSizeHint() const {
    // The label's room inside the pill (see paintEvent), with its spacing closed.
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // The two terms mirror paintEvent: 16 of text inset and 4 of pill inset on each side. With sr
    // leaving sizes unchanged, a label 200 wide needs 200 + 32 + 8 = 240. Change these together
    // with the insets there, or labels start shrinking in rows that should have fitted them.
    const qreal need = QFontMetricsF(f).horizontalAdvance(text()) + 2 * sr(16) + 2 * sr(4);
    return QSize(qCeil(need), int(sr(72)));
}

void PopupButtonView::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PopupButtonView::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PopupButtonView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = sr(36);
    QRectF r = QRectF(rect());
    BoxDecoration d;
    d.radius = qMin(radius, r.height() / 2);
    if (button_.isPrimary) {
        const qreal pad = sr(10);
        r = r.adjusted(pad, 0, -pad, 0);
        d.fill = appPrimaryColor(AppColors::of(this));
        d.shadows = {{withOpacity(styleSecondaryTextColor(), 0.28), {}, sr(10), sr(1)}};
        r = QRectF(rect()).adjusted(sr(4), sr(4), -sr(4), -sr(4));
        d.radius = r.height() / 2;
    } else {
        const PopupLook look = popupLook(this);
        d.fill = look.buttonFill;
        d.borderWidth = sr(1.5);
        d.borderColor = look.buttonEdge;
        r = QRectF(rect()).adjusted(sr(4), sr(4), -sr(4), -sr(4));
        // Half the height makes the ends full semicircles: a 72 high button less 4 above and below
        // is 64, so the radius is 32, with sr leaving sizes unchanged.
        d.radius = r.height() / 2;
    }
    paintBoxDecoration(p, r, d);
    // The tint goes over the pill but under the label, so the text keeps its colour. A press wins
    // over hovering, at 0.18 against 0.08.
    if (isDown() || hovered_) {
        QPainterPath path;
        path.addRoundedRect(r, d.radius, d.radius);
        p.fillPath(path, fixedRole(ThemeToken::onScheme, isDown() ? 0.18 : 0.08));
    }
    p.setPen(button_.isPrimary ? appOnPrimaryColor(AppColors::of(this)) : popupLook(this).buttonInk);
    // A long label (a translation) closes its letter spacing, then its size, before it would run past the rim.
    QFont f = font();
    // The text may use the pill's width less the same 16 per side that minimumSizeHint reserves.
    const qreal room = r.width() - 2 * sr(16);
    if (QFontMetricsF(f).horizontalAdvance(text()) > room) f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // The size falls a pixel at a time and stops at the smallest text size, even if the label is
    // still too wide. Only the local copy of the font changes, so a later paint in a wider button
    // starts from full size again.
    while (QFontMetricsF(f).horizontalAdvance(text()) > room && f.pixelSize() > AppFonts::kSmallestTextPx)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text());
}

AppPopup::AppPopup(PopupConfig config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    consolePrint("[AppPopup] build called: type=" + enumText(config_.type) + ", style=" + enumText(config_.style) +
                 ", titleKey=" + config_.titleKey + ", messageKey=" + config_.messageKey + ", customContent=null");
    setObjectName(QStringLiteral("appPopup"));
    // The corners outside the rounded panel must show what lies behind the popup.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(int(sw(24)), int(sh(20)), int(sw(24)), int(sh(20)));
    headerRow->setSpacing(int(sw(24)));
    headerRow->addWidget(new TypeBadge(config_.type, header_));
    title_ = new QLabel(displayedTitle(config_), header_);
    title_->setObjectName(QStringLiteral("popupTitle"));
    title_->setWordWrap(true);
    title_->setFont(spacedFont(sr(32), QFont::Black, sw(1)));
    auto* shadow = new QGraphicsDropShadowEffect(title_);
    shadow->setColor(withOpacity(Qt::black, 0.24));
    shadow->setOffset(0, sr(2));
    shadow->setBlurRadius(sr(8));
    // The label takes ownership of the effect and deletes it with itself.
    title_->setGraphicsEffect(shadow);
    headerRow->addWidget(title_, 1);
    column->addWidget(header_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("popupMessage"));
    message_->setTextFormat(Qt::RichText);
    message_->setFont(AppFonts::textFont(sr(30), QFont::Medium));
    // The font has to be set before this line, because the markup's line height is computed from
    // it.
    message_->setText(messageMarkup(resolvePopupMessage(config_.messageKey), message_->font()));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The margins belong to a holder: a word-wrapped rich-text label lays its
    // lines out over its whole width, margins or not.
    auto* messageBox = new QWidget(this);
    auto* messageColumn = new QVBoxLayout(messageBox);
    // The side margins never fall below 16 pixels, however small the scale: a scaled 10 becomes
    // 16, while a scaled 24 stays 24.
    messageColumn->setContentsMargins(qMax(16, int(sw(32))), int(sh(32)), qMax(16, int(sw(32))), int(sh(32)));
    messageColumn->addWidget(message_);
    column->addWidget(messageBox);

    if (!config_.buttons.isEmpty()) {
        buttonRow_ = new QWidget(this);
        auto* row = new QHBoxLayout(buttonRow_);
        row->setContentsMargins(int(sw(32)), int(sh(8)), int(sw(32)), int(sh(40)));
        row->setSpacing(int(sw(24)));
        // A lone button gets a fixed width between two stretches, which centres it. Several
        // buttons share the row with equal stretch instead, and minimumSizeHint gives a longer
        // label more room when space is tight.
        const bool single = config_.buttons.size() == 1;
        if (single) row->addStretch(1);
        for (const PopupButton& b : config_.buttons) {
            auto* view = new PopupButtonView(b, buttonRow_);
            if (single) view->setFixedWidth(int(sr(320)));
            row->addWidget(view, single ? 0 : 1);
            buttons_.append(view);
            // The result is copied into the lambda, so each button reports its own value and
            // nothing refers back to the loop variable.
            connect(view, &QAbstractButton::clicked, this, [this, result = b.result] { emit buttonTapped(result); });
        }
        if (single) row->addStretch(1);
        column->addWidget(buttonRow_);
    }
    // An open popup follows a language and a theme switch.
    followLookAndLanguage(this, [this] {
        // Texts are resolved from the config's keys again, since the shown strings are already
        // translated and upper-cased. The title, message and button views must all exist before
        // this callback is registered. Badge, pill and panel colours are absent here because their
        // paint events look them up themselves.
        const PopupLook look = popupLook(this);
        setInk(title_, look.titleInk);
        setInk(message_, look.messageInk);
        title_->setText(displayedTitle(config_));
        message_->setText(messageMarkup(resolvePopupMessage(config_.messageKey), message_->font()));
        for (PopupButtonView* view : std::as_const(buttons_)) {
            const QString label = resolvePopupButtonLabel(view->button().labelKey);
            view->setText(label.toUpper());
        }
    });
}

QColor AppPopup::typeColor(PopupType type) {
    switch (type) {
    case PopupType::notice: return styleAccentColor();
    case PopupType::warning: return styleSecondaryTextColor();
    case PopupType::error: return fixedRole(ThemeToken::noticeRed);
    case PopupType::success: return fixedRole(ThemeToken::noticeGreen);
    // Confirm leaves the switch for the shared return below, which also covers a value outside the
    // enum. Without a default label, compilers can warn when a new type is not handled.
    case PopupType::confirm: break;
    }
    return styleSecondaryTextColor();
}

uint AppPopup::typeIcon(PopupType type) {
    switch (type) {
    case PopupType::notice: return MaterialIcon::infoOutlineRounded;
    case PopupType::warning: return MaterialIcon::warningAmberRounded;
    case PopupType::error: return MaterialIcon::errorOutlineRounded;
    case PopupType::success: return MaterialIcon::checkCircleOutlineRounded;
    case PopupType::confirm: break;
    }
    return MaterialIcon::helpOutlineRounded;
}

QString AppPopup::displayedTitle(const PopupConfig& config) {
    QString title = resolvePopupTitle(config.titleKey);
    // Only a notice falls back to the game-over title; any other type with an empty title shows an
    // empty header text beside its badge.
    if (title.isEmpty() && config.type == PopupType::notice) title = resolvePopupTitle(QStringLiteral("game_over_title"));
    return title.toUpper();
}

QString AppPopup::titleText() const { return title_->text(); }
// The label itself holds rich-text markup, so the plain message is resolved from its key instead.
QString AppPopup::messageText() const { return resolvePopupMessage(config_.messageKey); }
QList<PopupButtonView*> AppPopup::buttonViews() const { return buttons_; }

int AppPopup::panelWidthFor(int windowWidth) {
    const qreal w = windowWidth - 2 * sr(40);
    // The window's width less 40 per side is held between 500 and 700. With sr leaving sizes
    // unchanged, a window of 600 gives 520, one of 1000 gives 700, and one of 500 gives 500, where
    // the lower bound wins over the side gaps.
    return int(qBound(sr(500), w, sr(700)));
}

QSize AppPopup::sizeHint() const {
    const int w = parentWidget() ? panelWidthFor(parentWidget()->width()) : int(sr(700));
    // Title and message wrap, so the height is only known once the width is chosen.
    return QSize(w, heightForWidth(w));
}

int AppPopup::heightForWidth(int width) const { return layout() ? layout()->heightForWidth(width) : 0; }

int AppPopup::headerHeight() const { return header_ ? header_->height() : 0; }

void AppPopup::paintEvent(QPaintEvent*) {
    // The page behind, blurred (sigma 12) under the panel; taken again only
    // when the panel moves or changes size.
    if (const QString key = backdropKey(this); key != backdropKey_) {
        // The key is stored even if the capture comes back null; the panel then paints without a
        // blur until the key changes.
        backdropKey_ = key;
        backdrop_ = blurredBackdrop(this, 12);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const qreal radius = sr(24);
    if (!backdrop_.isNull()) {
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        // Saving and restoring the painter keeps this clip from affecting the border drawn later.
        p.save();
        p.setClipPath(shape);
        p.drawImage(QPointF(0, 0), backdrop_);
        p.restore();
    }
    const PopupLook look = popupLook(this);
    BoxDecoration panel;
    panel.radius = radius;
    if (look.dark) {
        // The wood runs top to foot, as on the sheets.
        QLinearGradient wood(r.topLeft(), r.bottomLeft());
        wood.setStops(look.cardStops);
        QPainterPath body;
        body.addRoundedRect(r, radius, radius);
        // The gradient is painted here and panel.fill is left unset, so paintBoxDecoration is
        // asked only for the border in the dark look. The stops are at 0.96 opacity, which lets a
        // trace of the blurred page through.
        p.fillPath(body, wood);
    } else {
        panel.fill = look.cardStops.first().second;
    }
    panel.borderWidth = sr(1.5);
    panel.borderColor = withOpacity(look.edge, 0.9);
    // The outer shadows are drawn by the presenter's layer (they fall outside this widget).
    paintBoxDecoration(p, r, panel);
    // Header band: type colour at 0.14, rounded top corners, a thin bottom rule.
    const QRectF band(r.left(), r.top(), r.width(), headerHeight());
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    // The band is a plain rectangle, and without this clip its square corners would stick out past
    // the panel's rounded ones.
    p.setClipPath(clip);
    p.fillRect(band, withOpacity(typeColorIn(config_.type, look), 0.14));
    // The rule sits inside the band's last strip, so it takes no room from the message below.
    p.fillRect(QRectF(band.left(), band.bottom() - sr(1), band.width(), sr(1)), withOpacity(look.edge, 0.55));
    p.restore();
}

}  // namespace pelvaro

#include "moc_app_popup.cpp"
