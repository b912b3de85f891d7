/*
 * Provides a text that types itself out, a countdown ring, an icon button and mouse-drag
 * scrolling. The text runs on two single-shot timers: start() resets everything, delay_ fires
 * once, and then step() and typing_ take turns until the whole text is out and complete() reports
 * it. The ring has two independent drivers, an animation for its opacity and a half-second timer
 * that reads the time left. The button draws through a kept picture, found again by a key made of
 * what its look depends on.
 */
#include "shared/widgets/animated_text.h"
#include "shell/theme.h"

#include "core/app_colors.h"
#include "core/theme_tokens.h"

#include "core/scaling.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/widget_support.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScroller>

#include <cmath>

namespace pelvaro {

namespace {

// Counts code points rather than UTF-16 units, so a letter and a simple emoji are 2, not 3, and
// typing never shows half a surrogate pair.
int codePoints(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

}  // namespace

TypewriterText::TypewriterText(QString text, Options options, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), options_(std::move(options)), onComplete_(std::move(onComplete)) {
    // Children, so whoever waits for a screen's pending timers sees the typing.
    delay_.setParent(this);
    typing_.setParent(this);
    delay_.setSingleShot(true);
    delay_.setTimerType(Qt::PreciseTimer);
    typing_.setTimerType(Qt::PreciseTimer);
    connect(&delay_, &QTimer::timeout, this, [this] {
        // With skip on, the whole text is already shown and reported, so a timeout has nothing to
        // add.
        if (skip_) return;
        waiting_ = false;
        step();
    });
    typing_.setSingleShot(true);
    connect(&typing_, &QTimer::timeout, this, [this] {
        if (skip_) return;
        ++shown_;
        QWidget::update();
        step();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Must come last, after the timers are set up. An empty text without a start delay calls
    // onComplete before the constructor returns.
    start();
}

void TypewriterText::start() {
    // Both timers stop first, so a run in progress cannot add characters to the new text.
    delay_.stop();
    typing_.stop();
    count_ = codePoints(text_);
    if (skip_) {
        shown_ = count_;
        waiting_ = false;
        QWidget::update();
        complete();
        return;
    }
    shown_ = 0;
    waiting_ = true;
    // The size hint is measured from the text, which may have just changed.
    updateGeometry();
    QWidget::update();
    if (options_.startDelayMs > 0) {
        delay_.start(options_.startDelayMs);
    } else {
        waiting_ = false;
        step();
    }
}

// Arms the timer for one more character or reports the end. With "abc", no delay and a 50 ms
// interval, characters appear at 50, 100 and 150 ms, and complete() follows the third directly.
void TypewriterText::step() {
    if (shown_ < count_) {
        typing_.start(options_.intervalMs);
        return;
    }
    complete();
}

// Can run again for a later text, since setText starts a new run.
void TypewriterText::complete() {
    if (onComplete_) onComplete_();
}

void TypewriterText::setText(const QString& text) {
    // Setting the same text again must not restart the typing.
    if (text == text_) return;
    text_ = text;
    start();
}

// Only the change from off to on shows the whole text. Turning skip off leaves what is shown as it
// is, and the next new text is typed out.
void TypewriterText::setSkip(bool skip) {
    const bool turnedOn = skip && !skip_;
    skip_ = skip;
    if (turnedOn) showWhole();
}

void TypewriterText::finishTyping() {
    // An active timer means the run is unfinished; without this test a finished text would report
    // its end a second time.
    if (delay_.isActive() || typing_.isActive()) showWhole();
}

void TypewriterText::showWhole() {
    delay_.stop();
    typing_.stop();
    shown_ = count_;
    waiting_ = false;
    QWidget::update();
    complete();
}

QString TypewriterText::visibleText() const {
    if (waiting_) return {};
    const QList<uint> ucs = text_.toUcs4();
    // shown_ counts code points, so the cut is made in UCS-4 and not in the QString.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), std::min<qsizetype>(shown_, ucs.size()));
}

// The height of 1e6 stands for no limit while wrapping; maxLines then caps it, so 4 lines with a
// spacing of 20 give at most 80. Zero or less means no cap.
QRectF TypewriterText::textBounds(int width, const QString& text) const {
    const QFontMetricsF fm(options_.font);
    QRectF bounds = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::TextWordWrap, text);
    if (options_.maxLines > 0) bounds.setHeight(std::min(bounds.height(), fm.lineSpacing() * options_.maxLines));
    return bounds;
}

QSize TypewriterText::sizeHint() const {
    const QFontMetricsF fm(options_.font);
    const int natural = qCeil(fm.horizontalAdvance(text_));
    // A text 1000 px long asks for 480 px and the height it needs when wrapped there.
    const int w = std::min(natural, 480);
    return QSize(w, heightForWidth(w));
}

// Measures the whole text and not the typed part, so the widget does not grow while typing.
int TypewriterText::heightForWidth(int width) const { return qCeil(textBounds(width, text_).height()); }

void TypewriterText::paintEvent(QPaintEvent*) {
    if (waiting_) return;
    QPainter p(this);
    p.setFont(options_.font);
    p.setPen(options_.color);
    QString shown = visibleText();
    QRectF area(0, 0, width(), height());
    if (options_.maxLines > 0) {
        // The limit with an ellipsis applies to what the whole text would need.
        const QFontMetricsF fm(options_.font);
        area.setHeight(std::min(area.height(), fm.lineSpacing() * options_.maxLines));
        // Measures what has been typed so far, so the ellipsis appears only once the typing passes
        // the limit.
        const QRectF needed = fm.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap, shown);
        if (needed.height() > area.height() + 0.5) {
            // Drops characters from the end until the rest fits together with the ellipsis. The
            // half pixel absorbs rounding in the measured heights.
            while (!shown.isEmpty() &&
                   fm.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap, shown + QChar(0x2026)).height() >
                       area.height() + 0.5)
                shown.chop(1);
            shown += QChar(0x2026);
        }
    }
    p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
}

TypewriterText* makeTypewriterTextPlain(const QString& text, const QFont& font, const QColor& color, int intervalMs,
                                        QWidget* parent) {
    return new TypewriterText(text, {.startDelayMs = 0, .intervalMs = intervalMs, .font = font, .color = color, .maxLines = 4},
                              {}, parent);
}

// ---------------------------------------------------------------- countdown

CountdownPulse::CountdownPulse(qint64 deadlineMs, QWidget* parent, Clock clock)
    : QWidget(parent), deadline_(deadlineMs), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
    pulse_.setStartValue(0.4);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(400);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { QWidget::update(); });
    connect(&pulse_, &QVariantAnimation::finished, this, [this] {
        // Forward, then back, for ever.
        pulse_.setDirection(pulse_.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                              : QAbstractAnimation::Forward);
        // A backward run starts at the end value, so the opacity goes on from 1.0 without a jump.
        // One full pulse takes 800 ms.
        pulse_.start();
    });
    pulse_.start();
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &CountdownPulse::refresh);
    timer_.start();
    // Fills in the seconds and the fraction now instead of at the first tick.
    refresh();
}

void CountdownPulse::setDeadline(qint64 deadlineMs) {
    deadline_ = deadlineMs;
    // refresh() stops the timer once the deadline has passed, so a new deadline must start it
    // again. If that one has passed too, refresh() stops it at once.
    if (!timer_.isActive()) timer_.start();
    refresh();
}

void CountdownPulse::refresh() {
    // Taken from the clock each time rather than counted down, so late ticks add no drift.
    const qint64 remaining = deadline_ - clock_();
    if (remaining > 0) {
        // Rounds up: 1500 ms shows 2 and 1 ms still shows 1, so 0 appears only at the deadline.
        seconds_ = static_cast<int>((remaining + 999) / 1000);
        // The ring stands for 60 seconds: 30 s left is half of it, and 90 s is held at a full
        // ring.
        fraction_ = std::clamp(remaining / 60000.0, 0.0, 1.0);
    } else {
        seconds_ = 0;
        fraction_ = 0;
        timer_.stop();
    }
    QWidget::update();
}

qreal CountdownPulse::pulseOpacity() const { return pulse_.currentValue().toReal(); }

void CountdownPulse::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The 4 px pen reaches 2 px outside the ring, which this margin leaves room for.
    const qreal side = std::min(width(), height()) - 4;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor urgent = seconds_ <= 10 ? QColor::fromRgba(0xFFC0392B) : QColor::fromRgba(0xFFD4A843);
    p.setPen(QPen(fixedRole(ThemeToken::shadow, 60 / 255.), 4));
    p.drawEllipse(ring);
    QColor arc = urgent;
    arc.setAlphaF(pulseOpacity());
    p.setPen(QPen(arc, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts in sixteenths of a degree: the arc starts at twelve o'clock, and the minus sign
    // makes it run clockwise. Half the time left gives -2880, half a circle.
    p.drawArc(ring, 90 * 16, -qRound(360 * 16 * fraction_));
    p.setPen(urgent);
    p.setFont(kitTextFont(side * 0.38, QFont::Bold));
    p.drawText(ring, Qt::AlignCenter, QString::number(seconds_));
}

// ---------------------------------------------------------------- icon button

IconActionButton::IconActionButton(uint icon, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), icon_(icon), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Its size comes from the scaling: the layout asks again when that changes.
    followLookAndLanguage(this, [this] {
        updateGeometry();
        update();
    });
}

QSize IconActionButton::sizeHint() const {
    const ScreenScale& s = ScreenScale::current();
    // The glyph with its padding, then room for the shadow on each side. Where the scale changes
    // nothing that is 100 + 48 = 148, plus twice 22, so 192.
    const int side = qCeil(s.r(100) + 2 * s.r(24));
    const int shadow = qCeil(s.r(6) + s.r(16));
    return QSize(side + 2 * shadow, side + 2 * shadow);
}

// Holds the state and the scaled sizes that paintLook reads. A new input there needs an entry
// here, or a picture kept from before the change could be drawn.
QString IconActionButton::lookKey() const {
    const ScreenScale& s = ScreenScale::current();
    return QStringList{QStringLiteral("iconAction"), QString::number(icon_), QString::number(pressed_),
                       QString::number(AppColors::of(this).isDark()), QString::number(s.r(100)),
                       QString::number(s.r(32)), QString::number(s.r(24)), QString::number(s.r(16)),
                       QString::number(s.r(6))}
        .join(QLatin1Char('|'));
}

void IconActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintKeptLook(p, look_, this, lookKey(), [this](QPainter& into) { paintLook(into); });
}

// Prepares the picture when the button is shown, under the same key that paintEvent uses.
void IconActionButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    (void)keptLook(look_, this, lookKey(), [this](QPainter& into) { paintLook(into); });
}

void IconActionButton::paintLook(QPainter& p) {
    const ScreenScale& s = ScreenScale::current();
    BoxDecoration d;
    d.radius = s.r(32);
    d.gradient = {{0, QColor::fromRgba(0xFFF3E8D3)}, {1, QColor::fromRgba(0xFFEBDAC0)}};
    d.borderWidth = 1.5;
    d.borderColor = QColor::fromRgba(0xFF6D4724);
    d.shadows = {{QColor::fromRgbF(0, 0, 0, 0.38), QPointF(0, s.r(6)), s.r(16), 0}};
    const qreal m = boxDecorationOverhang(d);
    // The shadow falls downwards, so the box sits high: an overhang of 40 leaves 20 at each side,
    // 10 above and 30 below.
    const QRectF box = QRectF(rect()).adjusted(m / 2, m / 4, -m / 2, -m * 0.75);
    // The Part's cream in the light theme; the sheets' wood, gold edge and ink in the dark one.
    const bool dark = AppColors::of(this).isDark();
    if (dark) d.borderColor = themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetEdge);
    const QLinearGradient g = headerCardGradient(box, dark);
    // Only the shadow is drawn by paintBoxDecoration; the body, the pressed tint and the edge
    // follow on top in that order, so the tint does not cover the edge.
    BoxDecoration shadowOnly = d;
    shadowOnly.gradient.clear();
    shadowOnly.borderWidth = 0;
    paintBoxDecoration(p, box, shadowOnly);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(box, d.radius, d.radius);
    p.fillPath(shape, g);
    if (pressed_) p.fillPath(shape, fixedRole(ThemeToken::chatMineEdge, 30 / 255.));
    p.strokePath(shape, QPen(d.borderColor, d.borderWidth));
    p.setFont(kitIconFont(s.r(100)));
    p.setPen(dark ? themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetAccentInk) : QColor::fromRgba(0xFF5B1F18));
    p.drawText(box.adjusted(s.r(24), s.r(24), -s.r(24), -s.r(24)), Qt::AlignCenter, kitIconGlyph(icon_));
}

void IconActionButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::update();
}

// A tap must begin and end on the button. The callback runs last, after the pressed state is
// cleared, and no member is used once it returns.
void IconActionButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    QWidget::update();
    if (wasPressed && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void enableDesktopDragScroll(QAbstractScrollArea* area) {
    if (!area) return;
    // The gesture goes on the viewport, the widget that receives the mouse events over the
    // scrolled content.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
}

}  // namespace pelvaro

#include "moc_animated_text.cpp"
