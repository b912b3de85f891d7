/*
 * Draws the cards, titles, badges and flags of the tab pages with QPainter, sharing one routine
 * for the shadowed card body and one for its inks. Text ids are turned into text when a widget is
 * measured or painted, and the card inks are chosen from the sheet look during painting, so a
 * repaint is enough to show new colours. Lengths pass through the scaling helpers sw, sh, sr and
 * ssp; the worked numbers below take these as returning their argument unchanged. Taps reach the
 * caller's callback or the router on mouse release, or through clicked for the settings button.
 */
#include "shared/widgets/header_cards.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "core/app_localizations.h"
#include "core/scaling.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"
#include "shell/route_table.h"
#include "shell/router.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pelvaro {

namespace {

const QColor kBrown = fixedRole(ThemeToken::libraryRim);
// The cream ink of the dark sheets, on the red badges and covers in every theme.
QColor cream(int alpha = 255) {
    QColor c = themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetInk);
    c.setAlpha(alpha);
    return c;
}
const QColor kTitle = fixedRole(ThemeToken::inkOnLight);

// The cards' inks: the home look's browns on parchment, the sheets' in the dark.
struct CardInk {
    QColor edge, title, subtitle;
};

// The look is asked for the widget on every call, so callers must not keep the result beyond one
// paint.
CardInk cardInk(const QWidget* w) {
    const SheetLook look = sheetLook(w);
    if (!look.dark) return {kBrown, kTitle, fixedRole(ThemeToken::woodDeep)};
    return {look.edge, look.title, look.mutedInk};
}

// Paints shadow, body and border in that order and leaves the painter's pen and brush changed, so
// callers set their own afterwards. The rings are pushed 3 px down: for i = 3 the rect grows by 3
// at the sides, 0 at the top and 6 at the bottom, which just fits the 6 px that the header and
// records cards leave below themselves. The faint fills overlap, so the shadow is densest next to
// the card.
void paintCreamCard(QPainter& p, const QWidget* w, const QRectF& r, qreal radius) {
    // Soft drop shadow in three widening rings.
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(fixedRole(ThemeToken::shadow, 18 / 255.));
        p.drawRoundedRect(r.adjusted(-i, -i + 3, i, i + 3), radius + i, radius + i);
    }
    const SheetLook look = sheetLook(w);
    if (look.dark) {
        const QLinearGradient wood = sheetBodyGradient(look, r);
        p.setBrush(wood);
    } else {
        p.setBrush(parchmentGradient(r));
    }
    // Set only now because the rings need no pen; this one call both fills the body and strokes
    // its edge.
    p.setPen(QPen(cardInk(w).edge, 1.5));
    p.drawRoundedRect(r, radius, radius);
}

}  // namespace

QFont homeCardTitleStyle(qreal size) { return kitTextFont(size, QFont::ExtraBold); }

// ---- HeaderSettingsButton

HeaderSettingsButton::HeaderSettingsButton(uint icon, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("headerSettingsButton"));
    // With an empty action nothing is connected, as calling an empty std::function would throw;
    // the button then still shows and clicks without effect.
    if (action) connect(this, &QAbstractButton::clicked, this, [run = std::move(action)] { run(); });
}

QSize HeaderSettingsButton::sizeHint() const {
    const int s = qRound(sr(112));
    return {s, s};
}

void HeaderSettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the 1.5 px stroke, which reaches 0.75 px outside the rect, within the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const SheetLook look = sheetLook(this);
    const CardInk ink = cardInk(this);
    p.setPen(QPen(ink.edge, 1.5));
    p.setBrush(look.dark ? look.fill : sheetLook(false).fill);
    p.drawRoundedRect(r, r.width() * 0.24, r.width() * 0.24);
    p.setPen(ink.title);
    p.setFont(kitIconFont(r.width() * 0.5));
    p.drawText(r, Qt::AlignCenter, kitIconGlyph(icon_));
}

// ---- TabHeaderCard / LearnHeaderCard

TabHeaderCard::TabHeaderCard(const char* titleId, uint badgeIcon, std::function<void()> action, QWidget* parent)
    : TabHeaderCard(titleId, badgeIcon, std::move(action), 40, 32, parent) {}

TabHeaderCard::TabHeaderCard(const char* titleId, uint badgeIcon, std::function<void()> action, qreal sideInset,
                             qreal titleSize, QWidget* parent)
    : QWidget(parent),
      titleId_(titleId),
      badgeIcon_(badgeIcon),
      sideInset_(sideInset),
      titleSize_(titleSize) {
    setObjectName(QStringLiteral("tabHeaderCard"));
    // Created before the callback below is registered, since that callback places the button.
    button_ = new HeaderSettingsButton(0xe8b8, std::move(action), this);
    followLookAndLanguage(this, [this] {
        // The size hint is built from scaled lengths, so the layout is told to ask again before
        // the button is moved and the card repainted.
        updateGeometry();
        placeButton();
        update();
    });
}

QString TabHeaderCard::title() const { return qtTrId(titleId_); }

QSize TabHeaderCard::sizeHint() const { return {qRound(sw(800)), qRound(sr(112) + sr(28) * 2)}; }

int TabHeaderCard::cardSideInset() const { return qRound(sw(sideInset_)); }

// The card is 8 px lower in height than the widget: 2 px free above and 6 px below for the shadow.
// Button placing and painting both start from this rect, which keeps them in line.
QRectF TabHeaderCard::cardRect() const {
    return QRectF(rect()).adjusted(cardSideInset(), 0, -cardSideInset(), 0).adjusted(0, 2, 0, -6);
}

void TabHeaderCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

// Puts the square button sr(24) inside the card's right side, centred in height. At the hinted
// height of 168 the card is 160 high and the button 112; in a card only 100 high it shrinks to 92,
// leaving 4 px above and below.
void TabHeaderCard::placeButton() {
    const QRectF card = cardRect();
    const qreal s = qMin(sr(112), card.height() - 8);
    button_->setGeometry(QRectF(card.right() - sr(24) - s, card.center().y() - s / 2, s, s).toRect());
}

void TabHeaderCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    paintCreamCard(p, this, card, sr(36));
    const qreal d = qMin(sr(104), card.height() - 8);
    const QRectF badge(card.left() + sr(24), card.center().y() - d / 2, d, d);
    QRadialGradient red(badge.center(), d / 2);
    red.setColorAt(0, fixedRole(ThemeToken::badgeRedLight));
    red.setColorAt(1, fixedRole(ThemeToken::badgeRedDeep));
    p.setBrush(red);
    p.setPen(QPen(fixedRole(ThemeToken::brightGold), 2.5));
    p.drawEllipse(badge);
    p.setPen(cream());
    p.setFont(kitIconFont(d * 0.5));
    p.drawText(badge, Qt::AlignCenter, kitIconGlyph(badgeIcon_));
    const QFont f = homeCardTitleStyle(ssp(titleSize_));
    p.setFont(f);
    p.setPen(cardInk(this).title);
    // The text runs from sr(24) after the badge to sr(24) before the button, hence sr(48) off the
    // width. It reads the button's geometry, so placeButton must have run for the current size.
    const QRectF text(badge.right() + sr(24), card.top(), button_->geometry().left() - badge.right() - sr(48),
                      card.height());
    const QFontMetricsF m(f);
    // Wrapping may use about two lines, so a title is cut only beyond twice the width: with 300 px
    // free, one measuring 550 is drawn whole and one measuring 700 is elided to 600.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               m.horizontalAdvance(title()) > text.width() * 2 ? m.elidedText(title(), Qt::ElideRight, text.width() * 2)
                                                                : title());
}

// A smaller side inset and a larger title than the plain header. The object name set here replaces
// the one the base constructor gave.
LearnHeaderCard::LearnHeaderCard(const char* titleId, std::function<void()> action, QWidget* parent)
    : TabHeaderCard(titleId, 0xe865, std::move(action), 24, 34, parent) {
    setObjectName(QStringLiteral("learnHeaderCard"));
}

// ---- PersonalRecordsCard

PersonalRecordsCard::PersonalRecordsCard(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("personalRecordsCard"));
    setCursor(Qt::PointingHandCursor);
    // The height stays at the size hint, while the width takes what the layout offers.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only the pointers are kept, so both ids must outlive the card, as string literals do. The size
// hint does not depend on the texts, so a repaint is enough.
void PersonalRecordsCard::setTexts(const char* titleId, const char* subtitleId) {
    titleId_ = titleId;
    subtitleId_ = subtitleId;
    update();
}

void PersonalRecordsCard::setBadgeGlyph(int codepoint) {
    glyph_ = codepoint;
    update();
}

QString PersonalRecordsCard::title() const { return qtTrId(titleId_); }

QString PersonalRecordsCard::subtitle() const { return qtTrId(subtitleId_); }

QSize PersonalRecordsCard::sizeHint() const { return {qRound(sw(800)), qRound(qMax<qreal>(72, sr(150)))}; }

void PersonalRecordsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Side to side, as the cards above and below it in a column.
    const QRectF card = QRectF(rect()).adjusted(0, 2, 0, -6);
    paintCreamCard(p, this, card, sr(32));
    // Leaves at least 8 px above and below the badge when the card is too low for the full sr(96).
    const qreal d = qMin(sr(96), card.height() - 16);
    const QRectF badge(card.left() + sr(24), card.center().y() - d / 2, d, d);
    QRadialGradient red(badge.center(), d / 2);
    red.setColorAt(0, fixedRole(ThemeToken::badgeRedLight));
    red.setColorAt(1, fixedRole(ThemeToken::badgeRedDeep));
    p.setBrush(red);
    p.setPen(QPen(fixedRole(ThemeToken::brightGold), 2));
    p.drawEllipse(badge);
    p.setPen(cream());
    p.setFont(kitIconFont(d * 0.5));
    p.drawText(badge, Qt::AlignCenter, kitIconGlyph(uint(glyph_)));
    const qreal arrowW = qMax<qreal>(24, sr(56));
    const QRectF arrow(card.right() - sr(24) - arrowW, card.top(), arrowW, card.height());
    const CardInk ink = cardInk(this);
    p.setPen(ink.edge);
    p.setFont(kitIconFont(arrowW * 0.8));
    p.drawText(arrow, Qt::AlignCenter, kitIconGlyph(0xe5e1));  // arrow_forward_ios
    // Starts sr(24) after the badge and ends sr(12) before the arrow, hence sr(36) off the width.
    const QRectF text(badge.right() + sr(24), card.top() + 6, arrow.left() - badge.right() - sr(36), card.height() - 12);
    const QFont titleFont = homeCardTitleStyle(qMax<qreal>(15, ssp(28)));
    const QFont subFont = kitTextFont(qMax<qreal>(12, ssp(20)), QFont::Medium);
    const QFontMetricsF tm(titleFont), sm(subFont);
    const qreal block = tm.height() + 2 + sm.height();
    // Centres title and subtitle as one block: with 100 px of room and lines of 36 and 24, the
    // block is 62 and starts 19 px down. The floor of 0 keeps the title from starting above the
    // text area when the block is taller than it.
    const qreal top = text.top() + qMax<qreal>(0, (text.height() - block) / 2);
    p.setFont(titleFont);
    p.setPen(ink.title);
    p.drawText(QRectF(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title(), Qt::ElideRight, text.width()));
    p.setFont(subFont);
    p.setPen(ink.subtitle);
    p.drawText(QRectF(text.left(), top + tm.height() + 2, text.width(), text.bottom() - top - tm.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle());
}

void PersonalRecordsCard::mouseReleaseEvent(QMouseEvent* event) {
    // An empty callback is allowed; the tap then does nothing.
    if (isTapInside(this, event) && onTap_) onTap_();
}

// ---- LibrarySectionTitle

LibrarySectionTitle::LibrarySectionTitle(QString icon, const char* textId, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), textId_(textId) {
    setObjectName(QStringLiteral("librarySectionTitle"));
}

QString LibrarySectionTitle::text() const { return qtTrId(textId_); }

// Measures with the same font and minimum size as paintEvent, and the two must change together or
// the text is elided at its hinted width. The extra 12 px more than covers the 4 px free on either
// side of the pill.
QSize LibrarySectionTitle::sizeHint() const {
    const QFontMetricsF m(homeCardTitleStyle(qMax<qreal>(16, ssp(28))));
    return {qRound(m.horizontalAdvance(icon_ + QStringLiteral("  ") + text()) + sr(40) * 2 + 12),
            qRound(m.height() + qMax<qreal>(12, sr(22)) * 2)};
}

void LibrarySectionTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(4, 2, -4, -5);
    // The radius is capped at half the height, so a low pill gets fully round ends.
    paintCreamCard(p, this, pill, qMin(sr(32), pill.height() / 2));
    const QFont f = homeCardTitleStyle(qMax<qreal>(16, ssp(28)));
    const QFontMetricsF m(f);
    const QString icon = icon_.isEmpty() ? QString() : icon_ + QStringLiteral("  ");
    // Icon and text are centred as one run: widths of 40 and 160 around a centre of 200 put the
    // icon at 100 and the text at 140.
    const qreal total = m.horizontalAdvance(icon) + m.horizontalAdvance(text());
    qreal x = pill.center().x() - total / 2;
    p.setFont(f);
    if (!icon.isEmpty()) {
        p.setPen(sheetLook(this).dark ? sheetLook(true).accentInk : fixedRole(ThemeToken::woodCrimson));
        p.drawText(QRectF(x, pill.top(), m.horizontalAdvance(icon), pill.height()), Qt::AlignLeft | Qt::AlignVCenter, icon);
        x += m.horizontalAdvance(icon);
    }
    p.setPen(cardInk(this).title);
    // The text is elided 8 px short of the pill's right side, so it does not touch the border.
    p.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m.elidedText(text(), Qt::ElideRight, pill.right() - x - 8));
}

// ---- PromoFeatureLine

PromoFeatureLine::PromoFeatureLine(uint icon, const char* textId, QWidget* parent)
    : QWidget(parent), icon_(icon), textId_(textId) {
    setObjectName(QStringLiteral("promoFeatureLine"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The flag must be in the policy before it is set on the widget; layouts read it from there to
    // ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString PromoFeatureLine::text() const { return qtTrId(textId_); }

// The area right of the icon box: for a width of 600 it starts at 84 and is 516 wide. The width
// never drops below 10, and the height of 10000 stands for no limit, so that wrapped text can be
// measured in full.
QRectF PromoFeatureLine::textRect(qreal width) const {
    const qreal box = qMax<qreal>(28, sr(64));
    return QRectF(box + qMax<qreal>(10, sr(20)), 0, qMax<qreal>(10, width - box - qMax<qreal>(10, sr(20))), 10000);
}

// The taller of the wrapped text, with a tenth added, and the icon box, plus 4 px. Text 50 high
// gives 55, so the box of 64 wins and the line is 68 high; text 100 high gives 114. Font and text
// area must match those in paintEvent.
int PromoFeatureLine::heightForWidth(int width) const {
    const QFontMetricsF m(kitTextFont(qMax<qreal>(13, ssp(22)), QFont::Bold));
    const QRectF bounds = m.boundingRect(textRect(width), Qt::TextWordWrap, text());
    return qRound(qMax(bounds.height() * 1.1, qMax<qreal>(28, sr(64))) + 4);
}

QSize PromoFeatureLine::sizeHint() const { return {qRound(sw(600)), heightForWidth(qRound(sw(600)))}; }

void PromoFeatureLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal box = qMax<qreal>(28, sr(64));
    const QRectF iconBox(0, (height() - box) / 2, box, box);
    p.setPen(QPen(fixedRole(ThemeToken::brightGold, 120 / 255.), 1));
    p.setBrush(fixedRole(ThemeToken::brightGold, 40 / 255.));
    p.drawRoundedRect(iconBox, sr(24) / 2, sr(24) / 2);
    p.setPen(cream());
    p.setFont(kitIconFont(box * 0.55));
    p.drawText(iconBox, Qt::AlignCenter, kitIconGlyph(icon_));
    p.setFont(kitTextFont(qMax<qreal>(13, ssp(22)), QFont::Bold));
    QRectF text = textRect(width());
    // The measuring height is replaced by the real one; otherwise the vertical centring would put
    // the text far below the widget.
    text.setHeight(height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, this->text());
}

// ---- CollectionCoverCard

QString collectionRoute(const CollectionSummary& collection, const QString& category) {
    // The category is encoded as well: a server text never shapes the location.
    return QStringLiteral("/book/xiangqi/collections/") + QString::number(collection.id) +
           QStringLiteral("?lang=vi&title=") + encodeLocationComponent(collection.title) +
           QStringLiteral("&category=") + encodeLocationComponent(category);
}

CollectionCoverCard::CollectionCoverCard(CollectionSummary collection, QString category, AppRouter* router,
                                         QWidget* parent)
    : QWidget(parent), collection_(std::move(collection)), category_(std::move(category)), router_(router) {
    setCursor(Qt::PointingHandCursor);
    // Read from the member, because the parameter has already been moved from.
    const QString url = collection_.coverUrl.value_or(QString());
    // Anything but an http or https address, an absent one included, starts no load and leaves the
    // placeholder.
    if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"))) {
        // The answer may come after the card is gone, so the callback goes through a guarded
        // pointer and not through this.
        QPointer<CollectionCoverCard> self(this);
        loadWebAvatar(url, 512, this, [self](const QImage& image) {
            if (!self) return;
            self->cover_ = image;
            self->update();
        });
    }
}

QSize CollectionCoverCard::sizeHint() const { return {qRound(sr(344)), qRound(sr(344) * 1.3)}; }

void CollectionCoverCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = sr(24);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.setClipPath(clip);
    // The title strip takes at most the lower half, so a low card still shows some of its cover.
    const qreal strip = qMin(sr(128), r.height() / 2);
    const QRectF upper(r.left(), r.top(), r.width(), r.height() - strip);
    if (!cover_.isNull()) {
        // Scaled to fill the upper part and centred, so the excess is cropped: a 400 x 400 cover
        // in an area of 342 x 317 becomes 342 x 342, with 12.5 px over at top and bottom. The clip
        // cuts the top; the strip painted later covers the bottom, so the strip must come after
        // the image.
        const QSizeF s = QSizeF(cover_.size()).scaled(upper.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(upper.center().x() - s.width() / 2, upper.center().y() - s.height() / 2, s.width(),
                           s.height()),
                    cover_);
    } else {
        QLinearGradient g(upper.topLeft(), upper.bottomRight());
        g.setColorAt(0, fixedRole(ThemeToken::woodCrimson));
        g.setColorAt(1, fixedRole(ThemeToken::woodDeep));
        p.fillRect(upper, g);
        p.setPen(cream(200));
        p.setFont(kitIconFont(upper.height() * 0.4));
        p.drawText(upper, Qt::AlignCenter, kitIconGlyph(0xe02f));  // library books
    }
    // Clear down to the middle of the cover, then darker towards the strip.
    QLinearGradient dark(upper.topLeft(), upper.bottomLeft());
    dark.setColorAt(0.5, fixedRole(ThemeToken::shadow, 0 / 255.));
    dark.setColorAt(1, fixedRole(ThemeToken::shadow, 70 / 255.));
    p.fillRect(upper, dark);
    const QRectF lower(r.left(), upper.bottom(), r.width(), strip);
    p.fillRect(lower, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::pageGroundTop));
    p.setPen(kTitle);
    p.setFont(kitTextFont(ssp(15), QFont::Bold));
    p.drawText(lower.adjusted(sr(12), sr(8), -sr(12), -sr(8)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               collection_.title);
    // The border is stroked unclipped, since the clip runs along its middle and would cut away the
    // outer half.
    p.setClipping(false);
    p.setPen(QPen(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::sheetEdge), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
}

void CollectionCoverCard::mouseReleaseEvent(QMouseEvent* event) {
    // The router is held by a QPointer, so a tap after it has been destroyed does nothing.
    if (isTapInside(this, event) && router_)
        router_->push(collectionRoute(collection_, category_));
}

// ---- RankBadge

RankBadge::RankBadge(int rank, std::optional<qreal> size, QWidget* parent)
    : QWidget(parent), rank_(rank), size_(size.value_or(sh(140))), unit_(sh(1)) {}

// Zero and negative ranks both give none, matching the "--" of textFor.
RankBadge::Look RankBadge::lookFor(int rank) {
    switch (rank) {
    case 1: return Look::gold;
    case 2: return Look::silver;
    case 3: return Look::bronze;
    default: return rank > 3 ? Look::plain : Look::none;
    }
}

QString RankBadge::textFor(int rank) { return rank > 0 ? QString::number(rank) : QStringLiteral("--"); }

QSize RankBadge::sizeHint() const { return {qRound(size_), qRound(size_)}; }

void RankBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(width(), height());
    const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
    const Look look = lookFor(rank_);
    QColor text = fixedRole(ThemeToken::ivoryInk);
    // An invalid colour means no ink was set. Medals ignore this ink, as their branch below sets
    // black.
    if (numberInk_.isValid()) text = numberInk_;
    int weight = QFont::Bold;
    // In the units the badge was sized in: the window's scale may have changed
    // since, and a number grown past its disc is cut.
    const auto units = [&](qreal v) { return v * unit_ * s / size_; };
    qreal size = units(48);
    if (look == Look::gold || look == Look::silver || look == Look::bronze) {
        const QColor medal = fixedRole(look == Look::gold     ? ThemeToken::medalGold
                                       : look == Look::silver ? ThemeToken::medalSilver
                                                              : ThemeToken::medalBronze);
        QColor shadow = medal;
        shadow.setAlphaF(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        // Drawn before the medal and shifted slightly right and down, so that only a rim of it
        // shows from under the disc.
        p.drawEllipse(box.adjusted(s * 0.06, s * 0.1, -s * 0.02, -s * 0.0));
        p.setBrush(medal);
        p.drawEllipse(box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
        text = Qt::black;
        weight = QFont::Black;
    } else if (look == Look::plain) {
        text.setAlphaF(0.7);
    } else {
        text.setAlphaF(0.5);
        size = units(44);
    }
    p.setPen(text);
    p.setFont(kitTextFont(size, weight));
    p.drawText(box, Qt::AlignCenter, textFor(rank_));
}

// ---- CountryFlag

CountryFlag::CountryFlag(const QString& countryCode, QWidget* parent)
    : QWidget(parent), path_(flagAssetPath(countryCode)) {
    // Without a path the image stays null, loaded() is false and nothing is painted, though the
    // size hint still keeps the flag's place.
    if (path_) image_ = decodedImage(*path_, QSize(144, 96));
}

QSize CountryFlag::sizeHint() const { return {qRound(sh(72)), qRound(sh(48))}; }

void CountryFlag::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    QPainterPath clip;
    clip.addRoundedRect(r, sh(8), sh(8));
    p.setClipPath(clip);
    // Fills the rounded rect without distortion; whatever reaches beyond it on the longer side is
    // cut evenly by the clip.
    const QSizeF s = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()), image_);
}

}  // namespace pelvaro

#include "moc_header_cards.cpp"
