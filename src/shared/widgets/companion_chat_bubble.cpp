/*
 * Draws a speech bubble whose wrapped text appears character by character, or three pulsing dots,
 * with an optional round portrait. Nearly everything on screen is computed from the time elapsed
 * since two stored start times, one for the entrance and one for the typing, which setParams
 * resets. A ticker drives tick, which reports completion, asks for the smallest repaint that will
 * do and stops the ticker once nothing moves. Sizing and painting both go through bubbleSizeFor,
 * while the text layout, the bubble's body and the portrait are kept in caches that are rebuilt
 * when the values they depend on change.
 */
#include "shared/widgets/companion_chat_bubble.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"
#include "shared/widgets/widget_support.h"

#include "board/easing.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QTextCharFormat>
#include <QTextLayout>

#include <cmath>

namespace pelvaro {

namespace {

// Padding is taken off both sides of the box, so a box 200 wide leaves 172 for text.
constexpr qreal kPadH = 14;
constexpr qreal kPadV = 10;
constexpr qreal kGap = 12;
constexpr qreal kAvatarGlow = 10;  // the portrait's glow beyond its circle
const QColor kInk = fixedRole(ThemeToken::plateInk);

// Counts code points rather than UTF-16 units, so an emoji stored as a surrogate pair is typed in
// one step. Compare the result with shownCharacters, not with QString::size().
int countCodePoints(const QString& s) { return int(s.toUcs4().size()); }

// Cutting by code points cannot split a surrogate pair. An n past the end gives the whole string,
// and n must not be negative, since fromUcs4 reads -1 as zero-terminated. Callers take size() of
// the result to turn a character count into the UTF-16 position a QTextLayout works with.
QString firstCodePoints(const QString& s, int n) {
    const auto all = s.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(all.constData()), std::min<qsizetype>(n, all.size()));
}

// Emoji come from the colour font; the text font would take a system font's
// outline for them (naming both families in the font breaks the spacing).
void prepareLayout(QTextLayout& layout, bool wrap) {
    QTextOption opt;
    opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(opt);
    QList<QTextLayout::FormatRange> emoji;
    const QString text = layout.text();
    for (int i = 0; i < text.size(); ++i) {
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the string.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if ((c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF)) {
            // Format ranges count UTF-16 units: U+1F600 takes a length of 2, U+2605 a length of 1.
            QTextLayout::FormatRange range;
            range.start = i;
            range.length = pair ? 2 : 1;
            range.format.setFontFamilies(QStringList{QStringLiteral("Noto Color Emoji")});
            emoji.append(range);
        }
        // Steps over the low surrogate, which the range above already covers.
        if (pair) ++i;
    }
    // Must happen before beginLayout, so that lines are measured with the font the emoji are drawn
    // in.
    layout.setFormats(emoji);
}

// Counts the wrapped lines and multiplies by the same 1.3 line pitch that fullLayout places them
// at. Change the factor in one and the text no longer fits the box.
qreal wrappedHeight(const QString& text, const QFont& font, qreal width) {
    // Empty text still takes the height of one line, so the box does not collapse to its padding.
    if (text.isEmpty()) return QFontMetricsF(font).height() * 1.3;
    QTextLayout layout(text, font);
    prepareLayout(layout, true);
    const qreal lineH = QFontMetricsF(font).height() * 1.3;
    int lines = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides where this line ends, and with it where the next createLine starts, so
        // it has to be set inside the loop.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines * lineH;
}

// Width of the widest newline-separated part when nothing wraps, which lets bubbleSizeFor shrink
// the box around short text.
qreal naturalWidth(const QString& text, const QFont& font) {
    qreal w = 0;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(part, font);
        prepareLayout(layout, false);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();  // lays the unwrapped line out whole
        if (layout.lineCount() > 0) w = std::max(w, layout.lineAt(0).naturalTextWidth());
    }
    // Rounding up and adding 1 leaves slack, so a line laid out at this width does not wrap
    // through a rounding difference: 100.2 becomes 102.
    return std::ceil(w) + 1;
}

}  // namespace

// A triangle from 0 up to 1 and back, started 0.15 later for each further dot and held at 0.2 or
// above so that no dot vanishes. At v = 0.5 the three dots have opacities 1, 0.7 and 0.4.
qreal TypingIndicator::dotOpacity(int i, qreal v) {
    const qreal t = std::clamp(v - 0.15 * i, 0.0, 1.0);
    const qreal a = t < 0.5 ? t / 0.5 : (1 - t) / 0.5;
    return std::clamp(a, 0.2, 1.0);
}

void TypingIndicator::paint(QPainter& p, QPointF topLeft, const QColor& color, qreal v) {
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = color;
        c.setAlphaF(dotOpacity(i, v));
        p.setBrush(c);
        // Each dot sits in a cell 13 wide with a gap of 3 on both sides, so the dots start at 3,
        // 16 and 29 from the left.
        const qreal x = topLeft.x() + i * (dotSize + 2 * dotGap) + dotGap;
        p.drawEllipse(QRectF(x, topLeft.y(), dotSize, dotSize));
    }
    p.restore();
}

QImage companionAvatarImage() {
    // Loaded on the first call and kept for the life of the program. Later calls hand out
    // implicitly shared copies without reading the file again.
    static const QImage image(assetPath(QStringLiteral("images/Patterns/NinavelAvatar.webp")));
    return image;
}

void paintCompanionAvatar(QPainter& p, const QRectF& circle, const QImage& image) {
    p.save();
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip);
    if (image.isNull()) {
        // Without a picture the circle is filled with a plain colour, which also avoids dividing
        // by a zero image size below.
        p.fillPath(clip, themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetInk));
    } else {
        // The larger ratio makes the picture cover the circle, and the clip cuts the excess. A 200
        // by 100 image in a circle of 72 scales by 0.72 to 144 by 72 and loses 36 on the left and
        // right.
        const qreal s = std::max(circle.width() / image.width(), circle.height() / image.height());
        const QSizeF size(image.width() * s, image.height() * s);
        p.drawImage(QRectF(circle.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
    }
    p.restore();
}

CompanionChatBubble::CompanionChatBubble(CoachClock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), avatar_(companionAvatarImage()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    entranceStart_ = clock_.now();
    typeStart_ = entranceStart_;
    ticker_ = std::make_unique<CoachTicker>(clock_, this, 16, [this] { tick(); });
    ticker_->start();
}

CompanionChatBubble::~CompanionChatBubble() = default;

void CompanionChatBubble::setParams(const Params& params) {
    // The comparisons need the previous parameters, so they come before params_ is overwritten.
    const bool newKey = params.key != params_.key;
    // Going from the dots to text counts as new text even when the string is the same, so the
    // words are typed from the start.
    const bool newText = newKey || params.text != params_.text || (params_.isTyping && !params.isTyping);
    const bool geometryChanged = newText || params.showAvatar != params_.showAvatar ||
                                 params.isTyping != params_.isTyping || params.tailDirection != params_.tailDirection;
    // The same words in the language just chosen, once read whole, are not
    // typed out again.
    const AppLocalizations* language = AppLocalizations::current();
    // Reads completed_ as the old text left it, hence before the reset below. Languages are
    // compared by pointer.
    const bool translated = !newKey && completed_ && params.isTyping == params_.isTyping && language != textLanguage_;
    params_ = params;
    if (newKey) {
        entranceStart_ = clock_.now();
        entranceSettled_ = false;
    }
    if (newText) {
        typeStart_ = clock_.now();
        // Keeping completed_ set for a translation also keeps the completion callback from being
        // called a second time for the same words.
        completed_ = translated;
        shownWhole_ = translated;
        textLanguage_ = language;
    }
    // tailOffset and showFullText are left out of the check because neither enters the size
    // calculation.
    if (geometryChanged) updateGeometry();
    // tick may have stopped the ticker after the last text, so it is started again here and stops
    // by itself if nothing moves.
    ticker_->start();
    // With showFullText the text is complete at once, so the callback can run inside setParams,
    // before it returns.
    checkComplete();
    updateAll();
}

void CompanionChatBubble::setMaxBubbleWidth(qreal width) {
    maxBubbleWidth_ = width;
    updateGeometry();
}

void CompanionChatBubble::finishTyping() {
    // Moves the start back far enough for the entrance to be over. The min leaves an entrance that
    // ended long ago untouched.
    entranceStart_ = std::min(entranceStart_, clock_.now() - entranceMs);
    entranceSettled_ = true;
    // The three dots have no end to run to.
    if (!params_.isTyping) shownWhole_ = true;
    checkComplete();
    updateAll();
}

qreal CompanionChatBubble::elapsed(qint64 since) const { return qreal(clock_.now() - since); }

// Nothing shows for the first 40 % of the entrance, 280 ms, and the fade takes the other 420 ms.
// At 490 ms u is 0.5. Scale and slide use the same window, so the three stay in step.
qreal CompanionChatBubble::entranceOpacity() const {
    const qreal u = clamp01((elapsed(entranceStart_) / entranceMs - 0.4) / 0.6);
    return CubicEase{0.42, 0, 1, 1}(u);
}

qreal CompanionChatBubble::entranceScale() const {
    const qreal u = clamp01((elapsed(entranceStart_) / entranceMs - 0.4) / 0.6);
    return 0.7 + 0.3 * kEaseOutBack(u);
}

// Distance still to travel, from 20 down to 0. paintEvent gives it a direction according to the
// tail.
qreal CompanionChatBubble::entranceSlide() const {
    const qreal u = clamp01((elapsed(entranceStart_) / entranceMs - 0.4) / 0.6);
    return 20 * (1 - kEaseOutCubic(u));
}

// Characters due by now, counted in code points. The first one comes as soon as the delay ends:
// 399 ms gives 0, 400 ms gives 1 and 460 ms gives 3. isTyping is not considered here, so callers
// test it themselves.
int CompanionChatBubble::shownCharacters() const {
    const int total = countCodePoints(params_.text);
    if (params_.showFullText || shownWhole_) return total;
    const qreal t = elapsed(typeStart_) - typeDelayMs;
    if (t < 0) return 0;
    return std::min(total, int(t / charMs) + 1);
}

QString CompanionChatBubble::visibleText() const {
    if (params_.isTyping) return {};
    return firstCodePoints(params_.text, shownCharacters());
}

// While the dots show, the portrait swells to 1.08 and back every 1800 ms. At 450 ms and again at
// 1350 ms v is 0.5 and the scale 1.04.
qreal CompanionChatBubble::avatarScale() const {
    if (!params_.isTyping) return 1;
    const qreal phase = std::fmod(elapsed(typeStart_), 1800.0) / 900.0;  // 0…2
    const qreal v = phase <= 1 ? phase : 2 - phase;
    return 1 + 0.08 * v;
}

// Measuring, layout and painting all take their font from here, so the measured box matches the
// drawn text.
QFont CompanionChatBubble::textFont() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Bold);
    return f;
}

QSizeF CompanionChatBubble::bubbleSizeFor(qreal maxBox) const {
    // The dots get a fixed box, 39 + 28 = 67 wide and 16.9 + 20 = 36.9 high, whatever text or
    // width is set.
    if (params_.isTyping) return {TypingIndicator::size().width() + 2 * kPadH, 13 * 1.3 + 2 * kPadV};
    const QFont f = textFont();
    // Layouts ask for it several times a frame while the screen slides.
    Measured& m = measured_;
    // One remembered result, valid while text, limit and font are all unchanged.
    if (m.text == params_.text && m.maxBox == maxBox && m.font == f) return m.size;
    // Leaves at least 20 for the text, so a limit of 0 still gives a layout that can advance. The
    // box may then be wider than maxBox, up to 48.
    const qreal innerMax = std::max<qreal>(20, maxBox - 2 * kPadH);
    const qreal inner = std::min(innerMax, naturalWidth(params_.text, f));
    m = {params_.text, maxBox, f, {inner + 2 * kPadH, wrappedHeight(params_.text, f, inner) + 2 * kPadV}};
    return m.size;
}

// Room the tail takes outside the box. The 14 and 18 repeat tailWidth and tailHeight in border()
// and have to change together with them.
static QMarginsF tailMargins(BubbleTailDirection d) {
    switch (d) {
    case BubbleTailDirection::left: return {14, 0, 0, 0};
    case BubbleTailDirection::right: return {0, 0, 14, 0};
    case BubbleTailDirection::top: return {0, 18, 0, 0};
    }
    return {};
}

int CompanionChatBubble::heightForWidth(int width) const {
    const QMarginsF tail = tailMargins(params_.tailDirection);
    const qreal avatar = params_.showAvatar ? avatarSize + kGap : 0;
    qreal maxBox = width - avatar - tail.left() - tail.right();
    // A negative maxBubbleWidth_ means no limit was set.
    if (maxBubbleWidth_ >= 0) maxBox = std::min(maxBox, maxBubbleWidth_);
    const QSizeF box = bubbleSizeFor(std::max<qreal>(0, maxBox));
    qreal h = box.height() + tail.top();
    // The portrait sets a minimum: beside a one-line box about 37 high the result is 72 + 8 + 24 =
    // 104.
    if (params_.showAvatar) h = std::max(h, avatarSize + 8);
    return int(std::ceil(h)) + 24;  // room for the shadow
}

namespace {
// A limit that was set wins. Otherwise it is 80 % of the parent's width, with the primary screen
// and then 800 standing in when there is no parent: a parent 400 wide gives 320.
qreal widestBox(const QWidget* parent, qreal maxBubbleWidth) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal screenW = parent ? parent->width() : (screen ? screen->size().width() : 800);
    return maxBubbleWidth >= 0 ? maxBubbleWidth : std::max<qreal>(0, screenW * 0.8);
}
}  // namespace

// Does not measure the text, so the result stays the same while the words change. With a 320
// limit, a left tail and the portrait it is 320 + 14 + 84 + 16 = 434.
int CompanionChatBubble::widestWidth() const {
    const QMarginsF tail = tailMargins(params_.tailDirection);
    const qreal avatar = params_.showAvatar ? avatarSize + kGap : 0;
    return int(std::ceil(widestBox(parentWidget(), maxBubbleWidth_) + tail.left() + tail.right() + avatar)) + 16;
}

QSize CompanionChatBubble::sizeHint() const {
    const QMarginsF tail = tailMargins(params_.tailDirection);
    const QSizeF box = bubbleSizeFor(widestBox(parentWidget(), maxBubbleWidth_));
    const qreal avatar = params_.showAvatar ? avatarSize + kGap : 0;
    // The 16 is the 8 that bubbleRect leaves free at either end.
    const int w = int(std::ceil(box.width() + tail.left() + tail.right() + avatar)) + 16;
    return {w, heightForWidth(w)};
}

// Places the box inside the current width and leaves the entrance out of account, since paintEvent
// applies that as a transform.
QRectF CompanionChatBubble::bubbleRect() const {
    const QMarginsF tail = tailMargins(params_.tailDirection);
    const qreal avatar = params_.showAvatar ? avatarSize + kGap : 0;
    qreal maxBox = width() - avatar - tail.left() - tail.right() - 16;
    if (maxBubbleWidth_ >= 0) maxBox = std::min(maxBox, maxBubbleWidth_);
    const QSizeF box = bubbleSizeFor(std::max<qreal>(0, maxBox));
    qreal x = 8 + tail.left();
    // A portrait on the left pushes the box to 8 + 14 + 84 = 106. On the right the sum runs from
    // the other end: a box of 200 in a width of 400 starts at 400 - 8 - 84 - 14 - 200 = 94.
    if (params_.showAvatar && params_.tailDirection == BubbleTailDirection::left) x += avatar;
    // Right tails and avatars hug the right end when the row is wider than the bubble.
    if (params_.tailDirection != BubbleTailDirection::left && params_.tailDirection != BubbleTailDirection::top)
        x = width() - 8 - avatar - tail.right() - box.width();
    qreal y = 4 + tail.top();
    // Centres a low box on the portrait: a height of 36 gives y = 4 + 18 = 22. A box taller than
    // 72 would give less than 4, so the max keeps the normal top.
    if (params_.showAvatar) y = std::max(y, 4 + (avatarSize - box.height()) / 2);
    return {QPointF(x, y), box};
}

QRectF CompanionChatBubble::textArea(const QRectF& box) const {
    return box.adjusted(kPadH, kPadV, -kPadH, -kPadV);
}

void CompanionChatBubble::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateAll();
}

void CompanionChatBubble::updateAll() {
    // The full repaint covers the characters due now, so the next partial repaint can start
    // counting from here.
    tickedChars_ = shownCharacters();
    update();
}

void CompanionChatBubble::tick() {
    // Runs first because the callback may call setParams. The times and counts below are then read
    // from the new state.
    checkComplete();
    const bool entering = elapsed(entranceStart_) < entranceMs;
    // entranceSettled_ stays false until one tick after the entrance has ended, which gives a last
    // full repaint at final size and opacity.
    if (entering || !entranceSettled_ || params_.isTyping) {
        // The entrance scales and fades the whole bubble, the dots pulse with the avatar.
        entranceSettled_ = !entering;
        updateAll();
    } else {
        const int shown = shownCharacters();
        // Once the entrance is over, only the rows that gained characters are repainted, and
        // nothing at all between two characters.
        if (shown != tickedChars_) update(typedRect(tickedChars_, shown));
        tickedChars_ = shown;
    }
    const bool typing = !params_.isTyping && shownCharacters() < countCodePoints(params_.text);
    if (!entering && !typing && !params_.isTyping) ticker_->stop();
}

void CompanionChatBubble::checkComplete() {
    // A bubble with nothing to say has nothing to complete.
    if (completed_ || params_.isTyping || params_.text.isEmpty()) return;
    if (shownCharacters() < countCodePoints(params_.text)) return;
    // Set before the call, so a callback that leads back here does not fire again.
    completed_ = true;
    if (onComplete_) {
        // Calls a copy, because the callback may itself replace onComplete_ while it is running.
        auto call = onComplete_;
        call();
    }
}

void CompanionChatBubble::paintEvent(QPaintEvent*) {
    const qreal opacity = entranceOpacity();
    if (opacity <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);
    const QRectF box = bubbleRect();
    // Entrance: slide and scale about the side that carries the tail.
    const qreal s = entranceSlide();
    QPointF offset;
    QPointF origin;
    switch (params_.tailDirection) {
    case BubbleTailDirection::left:
        offset = {-s, 0};
        origin = {box.left(), box.center().y()};
        break;
    case BubbleTailDirection::top:
        offset = {s, s};
        origin = box.topLeft();
        break;
    case BubbleTailDirection::right:
        offset = {s, 0};
        origin = {box.right(), box.center().y()};
        break;
    }
    const qreal scale = entranceScale();
    // Scales about origin: the last translate moves that point to zero, the scale acts there and
    // the first moves it back. The offset lies outside the scale, so the slide keeps its full
    // distance.
    p.translate(offset + origin);
    p.scale(scale, scale);
    p.translate(-origin);

    if (params_.showAvatar) {
        const qreal a = avatarScale() * avatarSize;
        const qreal ax = params_.tailDirection == BubbleTailDirection::left ? box.left() - 14 - kGap - avatarSize
                                                                             : box.right() + 14 + kGap;
        const QRectF circle(ax + (avatarSize - a) / 2, box.center().y() - a / 2, a, a);
        // The glow margin grows with the pulse, so the circle inside the pixmap lands exactly on
        // circle.
        const qreal margin = kAvatarGlow * a / avatarSize;
        // An empty source rectangle stands for the whole pixmap, whatever its device pixel ratio.
        p.drawPixmap(circle.adjusted(-margin, -margin, margin, margin), avatarPixmap(), QRectF());
    }
    // Shadow, body and border come painted once; the entrance only scales them.
    const QRect bounds = bodyBounds(box);
    p.drawPixmap(QRectF(bounds), bodyPixmap(box), QRectF());

    const QRectF area = textArea(box);
    if (params_.isTyping) {
        // Position in the cycle from 0 up to 1: 1200 ms after the start it is 240 / 960 = 0.25.
        const qreal v = std::fmod(elapsed(typeStart_), qreal(TypingIndicator::cycleMs)) / TypingIndicator::cycleMs;
        TypingIndicator::paint(p, QPointF(area.left(), area.center().y() - TypingIndicator::dotSize / 2), kInk, v);
        return;
    }
    paintText(p, area);
}

SpeechBubbleBorder CompanionChatBubble::border() const {
    SpeechBubbleBorder border;
    border.radius = 16;
    border.tailWidth = 14;
    border.tailHeight = 18;
    border.tailPosition = params_.tailOffset;
    border.tailSide = params_.tailDirection;
    border.side = {fixedRole(ThemeToken::brightGold), 0.5, true};
    return border;
}

// Whole-pixel area holding the outline and its shadow. paintEvent draws the pixmap at this
// rectangle and bodyPixmap renders into it, so both must get the same box.
QRect CompanionChatBubble::bodyBounds(const QRectF& box) const {
    const SpeechBubbleBorder b = border();
    const QRectF path = b.outerPath(box.marginsAdded(b.insets())).boundingRect();
    // The shadow's widest ring reaches 8 beyond the path, 8 lower.
    return path.united(path.translated(0, 8)).adjusted(-10, -10, 10, 10).toAlignedRect();
}

// Redrawn when the box, tail or pixel ratio changes. The reference points into the cache, and a
// later rebuild replaces what it shows.
const QPixmap& CompanionChatBubble::bodyPixmap(const QRectF& box) const {
    const qreal dpr = devicePixelRatioF();
    Body& c = body_;
    if (!c.pixmap.isNull() && c.box == box && c.tail == params_.tailDirection && c.tailOffset == params_.tailOffset &&
        c.dpr == dpr)
        return c.pixmap;
    const QRect bounds = bodyBounds(box);
    c = {box, params_.tailDirection, params_.tailOffset, dpr, QPixmap((QSizeF(bounds.size()) * dpr).toSize())};
    c.pixmap.setDevicePixelRatio(dpr);
    c.pixmap.fill(Qt::transparent);
    QPainter p(&c.pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the drawing below use widget coordinates although the pixmap starts at the top left of
    // bounds.
    p.translate(-bounds.topLeft());
    const SpeechBubbleBorder b = border();
    // The border's rectangle holds the tail; the body is the box.
    const QRectF outline = box.marginsAdded(b.insets());
    const QPainterPath path = b.outerPath(outline);
    // Soft shadow: black at 15 %, offset (0, 8), blur 16, drawn as widening rings.
    p.save();
    p.translate(0, 8);
    // The strokes are 16 down to 2 wide and overlap, so the shadow is darkest at the edge. Just
    // outside the path all eight add up to nearly 15 %, 4.5 away four remain, and past 7 a single
    // one.
    for (int i = 8; i >= 1; --i) {
        QPen pen(fixedRole(ThemeToken::shadow, 0.15 / 8), i * 2.0);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    p.fillPath(path, fixedRole(ThemeToken::shadow, 0.15));
    p.restore();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    // Light in every theme: the light sheet field.
    fill.setColorAt(0, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::sheetField));
    fill.setColorAt(1, fixedRole(ThemeToken::companionBubbleFoot));
    p.fillPath(path, fill);
    b.paint(p, outline);
    return c.pixmap;
}

const QPixmap& CompanionChatBubble::avatarPixmap() const {
    const qreal dpr = devicePixelRatioF();
    const QColor glowColor = palette().color(QPalette::Highlight);
    // The glow takes the palette's highlight colour, so a palette change has to redraw the
    // portrait as well as a new pixel ratio.
    if (!avatarPixmap_.isNull() && avatarPixmap_.devicePixelRatio() == dpr && avatarGlow_ == glowColor)
        return avatarPixmap_;
    avatarGlow_ = glowColor;
    const qreal side = avatarSize + 2 * kAvatarGlow;
    avatarPixmap_ = QPixmap((QSizeF(side, side) * dpr).toSize());
    avatarPixmap_.setDevicePixelRatio(dpr);
    avatarPixmap_.fill(Qt::transparent);
    QPainter p(&avatarPixmap_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(kAvatarGlow, kAvatarGlow, avatarSize, avatarSize);
    QColor glow = glowColor;
    glow.setAlphaF(0.35 / 4);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // Four discs reaching 9, 6.5, 4 and 1.5 beyond the circle, inside the margin of 10. They
    // overlap towards the portrait, where the opacity comes to nearly 0.35.
    for (int i = 4; i >= 1; --i) p.drawEllipse(circle.adjusted(-i * 2.5 + 1, -i * 2.5 + 1, i * 2.5 - 1, i * 2.5 - 1));
    paintCompanionAvatar(p, circle, avatar_);
    return avatarPixmap_;
}

const QTextLayout& CompanionChatBubble::fullLayout(const QRectF& area) const {
    const QFont f = textFont();
    LaidOut& c = laidOut_;
    // The layout is null until the first call. Afterwards it is reused while text, width and font
    // stay the same, so typing does not lay the text out again for each character.
    if (c.layout && c.text == params_.text && c.width == area.width() && c.font == f) return *c.layout;
    c.text = params_.text;
    c.width = area.width();
    c.font = f;
    c.layout = std::make_unique<QTextLayout>(params_.text, f);
    prepareLayout(*c.layout, true);
    const qreal lineH = QFontMetricsF(f).height() * 1.3;
    c.layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = c.layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y + (lineH - line.height()) / 2));
        y += lineH;
    }
    c.layout->endLayout();
    return *c.layout;
}

void CompanionChatBubble::paintText(QPainter& p, const QRectF& area) const {
    // Layout positions count UTF-16 units, so the number of characters is converted before it is
    // compared with line starts.
    const int shown = firstCodePoints(params_.text, shownCharacters()).size();
    if (shown <= 0) return;
    const QTextLayout& layout = fullLayout(area);
    p.setPen(kInk);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Splits lines into finished, growing and not yet reached. With 25 units shown, a line
        // from 20 to 45 is drawn from a separate layout of its first 5.
        const int start = line.textStart(), end = start + line.textLength();
        if (start >= shown) break;
        if (end <= shown) {
            line.draw(&p, area.topLeft());
            continue;
        }
        // The line being typed: its first characters at their final places.
        QTextLayout part(params_.text.mid(start, shown - start), layout.font());
        prepareLayout(part, false);
        part.beginLayout();
        QTextLine partLine = part.createLine();
        // Takes the row position from the full layout, so the words do not jump when the finished
        // line replaces this one.
        partLine.setPosition(line.position());
        part.endLayout();
        part.draw(&p, area.topLeft());
    }
}

// Area to repaint when the count goes from one value to the other, in either order. It ignores the
// entrance's slide and scale, so it fits only once those are over, which is when tick calls it.
QRect CompanionChatBubble::typedRect(int fromChars, int toChars) const {
    const QRectF area = textArea(bubbleRect());
    const QTextLayout& layout = fullLayout(area);
    const int from = firstCodePoints(params_.text, std::min(fromChars, toChars)).size();
    const int to = firstCodePoints(params_.text, std::max(fromChars, toChars)).size();
    const qreal lineH = QFontMetricsF(layout.font()).height() * 1.3;
    QRectF dirty;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = line.textStart(), end = start + line.textLength();
        // Rows that merely touch the range are kept: going from 20 to 21 repaints both the row
        // ending at 20 and the one starting there.
        if (end < from || start > to) continue;
        // The whole row with room for accents above and tails below.
        dirty |= QRectF(area.left() - 4, area.top() + line.y() - lineH * 0.4, area.width() + 8, line.height() + lineH * 0.8);
    }
    return dirty.toAlignedRect();
}

}  // namespace pelvaro

#include "moc_companion_chat_bubble.cpp"
