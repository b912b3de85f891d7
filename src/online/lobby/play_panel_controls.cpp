/*
 * Paints the lobby's controls by hand and reports taps through std::function callbacks. The
 * setters store a value and repaint; on GameKindOption and TimeOptionChip a change of selection
 * instead runs t_ between 0 and 1 through animate, and paintEvent blends colours by it. A tap does
 * not change a widget's own selection: the owner gets the callback and answers with setSelected.
 * Colours that depend on the theme are looked up while painting, so a repaint is enough after a
 * theme change.
 */
#include "online/lobby/play_panel_controls.h"
#include "shell/theme.h"

#include "core/app_colors.h"
#include "core/theme_tokens.h"

#include "core/app_localizations.h"
#include "core/scaling.h"
#include "shared/widgets/widget_support.h"

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pelvaro {

namespace {

// Read once at program start and without a brightness, so these four stay the same in the light
// and the dark theme.
const QColor kCream = fixedRole(ThemeToken::woodInk);
const QColor kBrown = fixedRole(ThemeToken::libraryRim);
const QColor kDark = fixedRole(ThemeToken::inkOnLight);
const QColor kRed = fixedRole(ThemeToken::woodCrimson);

QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Moves value from where it is now to the target, so a selection reversed at 0.6 runs back from
// 0.6 without a jump. value is captured by reference and has to be a member of owner: the
// animation is a child of owner and ends with it.
QPointer<QVariantAnimation> animate(QWidget* owner, qreal& value, qreal to, int ms) {
    auto* a = new QVariantAnimation(owner);
    a->setDuration(ms);
    a->setStartValue(value);
    a->setEndValue(to);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, [owner, &value](const QVariant& v) {
        value = v.toReal();
        owner->update();
    });
    // The animation deletes itself when it ends or is stopped. The returned QPointer then turns
    // null, which is why callers test it before calling stop.
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

// Picture in a box, or a fallback icon when it cannot be read. Its size
// follows the scaling: a dragged window edge would decode it in every frame.
void drawPicture(QPainter& p, const QString& path, const QRectF& box, uint fallback, const QColor& ink, QWidget* w) {
    bool standIn = false;
    // The picture is asked for in device pixels: a 40 px box at a ratio of 2 wants 80.
    const QImage image = fittedImage(path, (box.size() * devicePixelRatioOf(w)).toSize(), w, &standIn);
    if (!image.isNull()) {
        p.save();
        // A stand-in stretched for a moment while the window is resized: the fast scale.
        if (standIn) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(box, image);
        p.restore();
        return;
    }
    // On this path the painter keeps the icon's pen and font, so callers set their own before they
    // draw text.
    p.setPen(ink);
    p.setFont(kitIconFont(box.height() * 0.8));
    p.drawText(box, Qt::AlignCenter, kitIconGlyph(fallback));
}

// The panel's parchment controls: cream in the light theme, the theme's dark parchment in the dark one
// (a cream control on the dark theme's panel is a hole in it).
struct ParchmentLook {
    QColor top, foot, edge, ink;
};

ParchmentLook parchmentLook(const QWidget* w) {
    if (!AppColors::of(w).isDark())
        return {themeToken(Brightness::light, kAppVisualStyle, ThemeToken::pageGroundTop),
                themeToken(Brightness::light, kAppVisualStyle, ThemeToken::pageGroundFoot), kBrown, kDark};
    return {themeTokenOf(w, ThemeToken::parchmentCardTop), themeTokenOf(w, ThemeToken::parchmentCardFoot),
            themeTokenOf(w, ThemeToken::parchmentCardEdge), themeTokenOf(w, ThemeToken::parchmentInk)};
}

// Leaves its gradient brush and edge pen on the painter, so the pen has to be set again before
// text is drawn.
void paintParchment(QPainter& p, const QRectF& r, qreal radius, const ParchmentLook& look) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look.top);
    g.setColorAt(1, look.foot);
    p.setBrush(g);
    p.setPen(QPen(look.edge, 1.2));
    p.drawRoundedRect(r, radius, radius);
}

}  // namespace

// ---- GameKindOption

GameKindOption::GameKindOption(QString imagePath, QString label, bool selected, std::function<void()> onTap,
                               QWidget* parent)
    : QWidget(parent),
      imagePath_(std::move(imagePath)),
      label_(std::move(label)),
      selected_(selected),
      t_(selected ? 1 : 0),
      onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

void GameKindOption::setSelected(bool selected) {
    // A refresh that brings the same selection leaves a running animation alone.
    if (selected_ == selected) return;
    selected_ = selected;
    // Two animations would both write t_, so the running one is stopped first.
    if (anim_) anim_->stop();
    anim_ = animate(this, t_, selected ? 1 : 0, 180);
}

// Only repaints. The chooser's split depends on this label too and needs a call of its relayout.
void GameKindOption::setLabel(const QString& label) {
    label_ = label;
    update();
}

// Gives one line, or two at most. If nine characters of "Hidden Chess" fit, cut is 9, the last
// space at or before it is at 6, and the lines are "Hidden" and "Chess". Without a space the word
// itself is split at cut. The second line is elided when the rest is still too wide.
QStringList GameKindOption::labelLines(const QString& label, const QFont& font, qreal width) {
    const QFontMetricsF m(font);
    if (m.horizontalAdvance(label) <= width) return {label};
    // One character at least stays on the first line however narrow the width is, so the search
    // for a cut ends there.
    int cut = label.size();
    while (cut > 1 && m.horizontalAdvance(label.left(cut)) > width) --cut;
    const int space = label.lastIndexOf(QLatin1Char(' '), cut);
    if (space > 0) cut = space;
    return {label.left(cut), m.elidedText(label.mid(cut).trimmed(), Qt::ElideRight, width)};
}

void GameKindOption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 px, so that the half of the 1.2 px outline lying outside the path is not cut at
    // the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = r.height() / 2;
    const ParchmentLook look = parchmentLook(this);
    // At 0 no parchment is drawn and the chooser's dark ground shows through; in between the pill
    // fades in. Opacity goes back to 1 so that picture and name do not fade with it.
    if (t_ > 0) {
        p.setOpacity(t_);
        paintParchment(p, r, radius, look);
        p.setOpacity(1);
    }
    // At most sr(72), and at least 2 px clear of the pill's top and bottom.
    const qreal s = qMin(sr(72), r.height() - 4);
    const QRectF pic(r.left() + radius * 0.5, r.center().y() - s / 2, s, s);
    drawPicture(p, imagePath_, pic, 0xe3f4, kCream, this);
    QFont f = kitTextFont(qMax<qreal>(10, r.height() * 0.36), QFont::Bold);
    const QRectF text(pic.right() + 6, r.top(), r.right() - radius * 0.5 - pic.right() - 6, r.height());
    // One line where the pill allows it: the type gives way a little before the name wraps.
    const int smallest = int(qMax<qreal>(11, r.height() * 0.28));
    // In a pill 60 px high the type starts near 21 and may shrink to 16. Under about 30 px the
    // start is already no larger than the limit of 11, so a long name wraps at once.
    while (f.pixelSize() > smallest && QFontMetricsF(f).horizontalAdvance(label_) > text.width())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    QColor light = kCream;
    light.setAlphaF(0.86);
    // The name goes from cream, for the dark ground, to the parchment's ink at the same pace as
    // the pill appears.
    p.setPen(mix(light, look.ink, t_));
    const QStringList lines = labelLines(label_, f, text.width());
    const qreal lh = QFontMetricsF(f).height();
    // Centres the block of lines: two lines of 18 px start 18 px above the middle.
    qreal y = text.center().y() - lh * lines.size() / 2;
    for (const auto& line : lines) {
        p.drawText(QRectF(text.left(), y, text.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lh;
    }
}

void GameKindOption::mouseReleaseEvent(QMouseEvent* event) {
    // Reports the tap even when this option is already selected, and leaves selected_ alone.
    if (isTapInside(this, event) && onTap_) onTap_();
}

// ---- GameKindChooser

GameKindChooser::GameKindChooser(PlayPanelGameKind selected, std::function<void(PlayPanelGameKind)> onChange,
                                 QWidget* parent)
    : QWidget(parent) {
    // Also keeps h in relayout at 20 or more, so the sum it divides by cannot be zero.
    setMinimumHeight(24);
    first_ = new GameKindOption(QStringLiteral("assets/images/Icons/king.webp"),
                                /*% "Xiangqi" */ qtTrId("common_xiangqi"),
                                selected == PlayPanelGameKind::xiangqi,
                                [onChange] {
                                    if (onChange) onChange(PlayPanelGameKind::xiangqi);
                                },
                                this);
    second_ = new GameKindOption(QStringLiteral("assets/images/Icons/hide.webp"),
                                 hiddenVariantName(),
                                 selected == PlayPanelGameKind::hidden,
                                 [onChange] {
                                     if (onChange) onChange(PlayPanelGameKind::hidden);
                                 },
                                 this);
}

// Both options are set from one kind, so the old mark fades out while the new one fades in.
void GameKindChooser::setSelected(PlayPanelGameKind kind) {
    first_->setSelected(kind == PlayPanelGameKind::xiangqi);
    second_->setSelected(kind == PlayPanelGameKind::hidden);
}

void GameKindChooser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void GameKindChooser::relayout() {
    // The longer name gets the larger part, within 40–60 %, so neither wraps while the other has room.
    const int h = height() - 4;
    const QFontMetricsF m(kitTextFont(qMax<qreal>(10, h * 0.36), QFont::Bold));
    // h is added to each name as room for the picture and the round ends. Width 310, h 40 and
    // names of 60 and 100 px give 100 / 240 = 0.417 and a split at 129; names of 20 and 200 px
    // would give 0.2, which is held at 0.4, so 124.
    const qreal a = m.horizontalAdvance(first_->label()) + h, b = m.horizontalAdvance(second_->label()) + h;
    const int split = int(width() * std::clamp(a / (a + b), 0.4, 0.6));
    first_->setGeometry(2, 2, split - 2, h);
    second_->setGeometry(split, 2, width() - split - 2, h);
}

void GameKindChooser::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1 px outline falls on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The ground comes from the dark tokens in both themes, because the unselected option draws
    // its name in cream straight on it.
    p.setBrush(withOpacity(themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetFillEnd), 220 / 255.0));
    p.setPen(QPen(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::sheetEdge), 1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// ---- PlayNowButton

PlayNowButton::PlayNowButton(QString imagePath, QString label, bool searching, std::function<void()> onTap,
                             QWidget* parent)
    : QWidget(parent), imagePath_(std::move(imagePath)), label_(std::move(label)), searching_(searching),
      onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("ornate-surface-home.start.button"));
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
}

// The search text is fetched when it is needed, so a label set during a search is only stored and
// shows once the search is over.
QString PlayNowButton::text() const { return searching_ ? /*% "Finding a match..." */ qtTrId("online_finding_match") : label_; }

void PlayNowButton::setLabel(const QString& label) {
    label_ = label;
    update();
}

void PlayNowButton::setImagePath(const QString& path) {
    imagePath_ = path;
    update();
}

void PlayNowButton::setFrameColor(const std::optional<QColor>& color) {
    frameColor_ = color;
    update();
}

// Besides text and cursor, this flag makes mouseReleaseEvent ignore taps until it is cleared.
void PlayNowButton::setSearching(bool searching) {
    searching_ = searching;
    setCursor(searching ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize PlayNowButton::sizeHint() const { return {qRound(sr(1040)), 68}; }

void PlayNowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = r.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    // The clip has to end before the frame is drawn, or the outer half of its 2 px line would be
    // cut off. The restore also undoes the fast scale.
    p.save();
    p.setClipPath(clip);
    bool standIn = false;
    const QImage bg = fittedImage(QStringLiteral("assets/images/background/bg13.webp"),
                                  (r.size() * devicePixelRatioOf(this)).toSize(), this, &standIn);
    if (!bg.isNull()) {
        // Covers the button without distortion: a 200 × 100 picture on 300 × 60 becomes 300 × 150,
        // and the clip drops 45 px above and below.
        const QSizeF s = QSizeF(bg.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        if (standIn) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                    bg);
    } else {
        p.fillRect(r, kRed);
    }
    p.restore();
    p.setPen(QPen(frameColor_.value_or(fixedRole(ThemeToken::brightGold)), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
    const qreal d = r.height() - 12;
    const QRectF badge(r.left() + 6, r.top() + 6, d, d);
    p.setBrush(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::sheetInk));
    p.drawEllipse(badge);
    drawPicture(p, imagePath_, badge.adjusted(d * 0.15, d * 0.15, -d * 0.15, -d * 0.15), 0xe037, kCream, this);
    // At a height of 60 the badge is 48 wide and ends 54 px from the left. The text then runs from
    // 62 px to 32 px before the right end, where the extra half badge keeps it clear of the round
    // corner.
    const QRectF text(badge.right() + 8, r.top(), r.right() - badge.right() - 16 - d / 2, r.height());
    qreal size = r.height() * 0.38;
    QFont f = kitTextFont(size, QFont::Bold);
    // The rectangle named text hides the method, hence this->text(). Each round takes 8 % off,
    // from 22.8 to 21.0 at a height of 60, until the label fits or the size is down to 8; a label
    // still too wide then is drawn as it is.
    while (size > 8 && QFontMetricsF(f).horizontalAdvance(this->text()) > text.width()) {
        size *= 0.92;
        f.setPixelSize(qRound(size));
    }
    p.setFont(f);
    p.setPen(kCream);
    p.drawText(text, Qt::AlignCenter, this->text());
}

void PlayNowButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!searching_ && isTapInside(this, event) && onTap_) onTap_();
}

// ---- PanelActionButton

PanelActionButton::PanelActionButton(QString id, uint icon, QString label, std::function<void()> onTap,
                                     QWidget* parent)
    : QWidget(parent), icon_(icon), label_(std::move(label)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("ornate-surface-") + id);
    setMinimumHeight(20);
    setCursor(Qt::PointingHandCursor);
}

void PanelActionButton::setLabel(const QString& label) {
    label_ = label;
    update();
}

QSize PanelActionButton::sizeHint() const { return {qRound(sr(320)), 35}; }

void PanelActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Corners of 10 px, and less on a button under 20 px so that they do not exceed half its
    // height.
    const qreal radius = qMin<qreal>(10, r.height() / 2);
    // Parchment over the panel, so the label reads on every background.
    const ParchmentLook look = parchmentLook(this);
    paintParchment(p, r, radius, look);
    p.setPen(look.ink);
    const qreal ih = r.height() * 0.58;
    QFont f = kitTextFont(qMax<qreal>(9, r.height() * 0.42), QFont::Bold);
    const QFontMetricsF m(f);
    // Icon and label centred together; a label too long for the button is cut.
    const qreal textRoom = r.width() - ih - 6 - 2 * radius;
    const QString text = m.elidedText(label_, Qt::ElideRight, textRoom);
    // Measured after eliding, so a shortened label is centred with its icon as well.
    const qreal total = ih + 6 + m.horizontalAdvance(text);
    const qreal left = r.center().x() - total / 2;
    p.setFont(kitIconFont(ih));
    p.drawText(QRectF(left, r.top(), ih, r.height()), Qt::AlignCenter, kitIconGlyph(icon_));
    p.setFont(f);
    p.drawText(QRectF(left + ih + 6, r.top(), total - ih - 6 + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PanelActionButton::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event) && onTap_) onTap_();
}

// ---- TimePresetPill

TimePresetPill::TimePresetPill(QString label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

void TimePresetPill::setLabel(const QString& label) {
    label_ = label;
    update();
}

QSize TimePresetPill::sizeHint() const { return {qRound(sr(260)), 34}; }

void TimePresetPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const ParchmentLook look = parchmentLook(this);
    paintParchment(p, r, r.height() / 2, look);
    p.setPen(look.ink);
    const qreal ih = r.height() * 0.6;
    p.setFont(kitIconFont(ih));
    p.drawText(QRectF(r.left() + 8, r.top(), ih, r.height()), Qt::AlignCenter, kitIconGlyph(0xe425));  // timer
    p.drawText(QRectF(r.right() - 8 - ih, r.top(), ih, r.height()), Qt::AlignCenter,
               kitIconGlyph(0xe5c5));  // arrow drop down
    p.setFont(kitTextFont(r.height() * 0.42, QFont::Bold));
    // The icon boxes end ih + 8 from the sides and the label starts at ih + 12, so 4 px stay free.
    // Equal insets on both sides keep it in the middle of the pill.
    p.drawText(r.adjusted(ih + 12, 0, -ih - 12, 0), Qt::AlignCenter, label_);
}

void TimePresetPill::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event) && onTap_) onTap_();
}

// ---- TimeOptionChip

TimeOptionChip::TimeOptionChip(QString label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), selected_(selected), t_(selected ? 1 : 0), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

// Works like GameKindOption::setSelected, in 160 ms. The constructor puts t_ at its end value, so
// a chip built as selected shows that in its first paint without an animation.
void TimeOptionChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    if (anim_) anim_->stop();
    anim_ = animate(this, t_, selected ? 1 : 0, 160);
}

QSize TimeOptionChip::sizeHint() const { return {qRound(sr(180)), 40}; }

void TimeOptionChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // At rest the cream chip in the light theme, the sheets' wood in the dark one (a cream chip there is a hole).
    const bool dark = AppColors::of(this).isDark();
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    const QColor rest = dark ? themeToken(b, kAppVisualStyle, ThemeToken::sheetFill) : fixedRole(ThemeToken::headerCardFoot);
    const QColor edge = dark ? themeToken(b, kAppVisualStyle, ThemeToken::sheetEdge) : kBrown;
    // Chosen, the app's primary, as every chosen control.
    const AppColors colors = AppColors::of(this);
    const QColor primary = appPrimaryColor(colors);
    // Fill, outline and label blend by the same t_, so the label's colour changes together with
    // the ground under it.
    p.setBrush(mix(rest, primary, t_));
    p.setPen(QPen(mix(edge, primary, t_), 1.2));
    p.drawRoundedRect(r, 10, 10);
    p.setPen(mix(dark ? themeToken(b, kAppVisualStyle, ThemeToken::sheetInk) : kDark, appOnPrimaryColor(colors), t_));
    p.setFont(kitTextFont(qMax<qreal>(13, ssp(20)), QFont::Bold));
    p.drawText(r, Qt::AlignCenter, label_);
}

void TimeOptionChip::mouseReleaseEvent(QMouseEvent* event) {
    // The chip does not select itself; its owner has to move the selection with setSelected on the
    // old chip and the new one.
    if (isTapInside(this, event) && onTap_) onTap_();
}

}  // namespace pelvaro

#include "moc_play_panel_controls.cpp"
