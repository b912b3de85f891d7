/*
 * Paints a mock result card in the middle of a translucent widget, with colours, icon and texts
 * that depend on whether the stored effect is a win. The effect is the only state. The measuring
 * functions work at full size from the same fonts and texts that painting uses, so box and content
 * agree. Painting lays the rows out in those full-size coordinates and leaves the shrinking to the
 * painter's transform.
 */
#include "shared/devtools/fake_result_card.h"

#include "core/app_colors.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/widget_support.h"

#include <QPainter>

namespace pelvaro {

namespace {

// Serves as the icon's font size and as the height of its row, so cardSize() and paintEvent() must
// both keep using it.
constexpr qreal kIconSize = 42;
constexpr qreal kLineGap = 8;
constexpr qreal kPadX = 18;
constexpr qreal kPadY = 16;

}  // namespace

FakeResultCard::FakeResultCard(GameResultVideoEffect effect, QWidget* parent) : QWidget(parent), effect_(effect) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("FakeResultCard"));
}

void FakeResultCard::setEffect(GameResultVideoEffect effect) {
    if (effect_ == effect) return;
    effect_ = effect;
    // The texts differ in width between effects, so the size hint can change and the parent layout
    // has to ask again.
    updateGeometry();
    update();
}

QColor FakeResultCard::accent(GameResultVideoEffect effect) {
    return effect == GameResultVideoEffect::win ? QColor(0xFF, 0xD5, 0x4F) : QColor(0xE5, 0x73, 0x73);
}

uint FakeResultCard::iconCodePoint(GameResultVideoEffect effect) {
    return effect == GameResultVideoEffect::win ? 0xF707 : 0xF014D;
}

QString FakeResultCard::titleText(GameResultVideoEffect effect) {
    return effect == GameResultVideoEffect::win ? /*% "VICTORY" */ qtTrId("devtools_fake_result_victory")
                                                : /*% "DEFEAT" */ qtTrId("devtools_fake_result_defeat");
}

QString FakeResultCard::captionText() { return /*% "Fake result card" */ qtTrId("devtools_fake_result_caption"); }

QString FakeResultCard::ratingText(GameResultVideoEffect effect) {
    return effect == GameResultVideoEffect::win ? QStringLiteral("+18 Elo") : QStringLiteral("-12 Elo");
}

// Title large, title medium and body small of the app's type scale.
QFont FakeResultCard::titleFont() const { return kitTextFont(22, QFont::ExtraBold); }
QFont FakeResultCard::ratingFont() const { return kitTextFont(16, QFont::Bold); }
QFont FakeResultCard::captionFont() const { return kitTextFont(12); }

QSizeF FakeResultCard::cardSize() const {
    // Four rows with three gaps between them: without the text heights that is 42 + 24 + 32 = 98
    // px, and the widest row plus 36 px gives the width.
    const QFontMetricsF title(titleFont()), rating(ratingFont()), caption(captionFont());
    const qreal width = std::max({kIconSize, title.horizontalAdvance(titleText(effect_)),
                                  rating.horizontalAdvance(ratingText(effect_)),
                                  caption.horizontalAdvance(captionText())});
    const qreal height = kIconSize + title.height() + rating.height() + caption.height() + 3 * kLineGap;
    return {width + 2 * kPadX, height + 2 * kPadY};
}

QRectF FakeResultCard::cardRect() const {
    const QSizeF size = cardSize();
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF FakeResultCard::drawnRect() const {
    // Shrinks around the card's centre, which matches the transform in paintEvent(), so this is
    // the area the box really covers.
    const QRectF card = cardRect();
    const QSizeF size = card.size() * kScale;
    return QRectF(card.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Based on the full-size card, not the scaled one, with 24 px more on each side.
QSize FakeResultCard::sizeHint() const { return (cardSize() + QSizeF(48, 48)).toSize(); }

void FakeResultCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    // Moving the centre to the origin, scaling and moving back keeps the card centred; scaling
    // alone would pull it towards the top-left corner.
    p.translate(card.center());
    p.scale(kScale, kScale);
    p.translate(-card.center());

    const AppColors colors = AppColors::of(this);
    const QColor accentColor = accent(effect_);
    BoxDecoration box;
    box.fill = withOpacity(colors.surface(), 0.94);
    box.radius = 14;
    box.borderWidth = 2;
    box.borderColor = withOpacity(accentColor, 0.85);
    box.shadows = {BoxShadowSpec{QColor(0, 0, 0, qRound(0.35 * 255)), QPointF(0, 12), 24, 0}};
    paintBoxDecoration(p, card, box);

    const QRectF content = card.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    qreal y = content.top();
    p.setPen(accentColor);
    p.setFont(kitIconFont(kIconSize));
    p.drawText(QRectF(content.left(), y, content.width(), kIconSize), Qt::AlignCenter,
               kitIconGlyph(iconCodePoint(effect_)));
    y += kIconSize + kLineGap;
    // Draws one centred row and moves y below it, so the calls that follow must stay in
    // top-to-bottom order.
    const auto line = [&](const QFont& font, const QColor& ink, const QString& text) {
        const qreal h = QFontMetricsF(font).height();
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(content.left(), y, content.width(), h), Qt::AlignCenter, text);
        y += h + kLineGap;
    };
    line(titleFont(), accentColor, titleText(effect_));
    line(ratingFont(), colors.textPrimary(), ratingText(effect_));
    line(captionFont(), colors.textSecondary(), captionText());
}

}  // namespace pelvaro

#include "moc_fake_result_card.cpp"
