/*
 * Draws the small controls around a move list and the popup that can lie over their window. The
 * colour helpers take a style already resolved by moveListStyleOf(), which the paint handlers ask
 * for each time, so a theme change shows at the next paint. The speed pill holds the shown
 * interval: a tap builds the slider card and hands it to an overlay parented to the window, slider
 * changes come back through a callback, and setValue() passes outside changes on to the card. A
 * tap outside, Escape and closePopup() all end in the overlay's dismiss().
 */
#include "shared/move_list/move_list_controls.h"

#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "shared/move_list/move_history_entry.h"
#include "shared/move_list/move_list_analysis.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {
QColor onAccent(AppVisualStyle style) { return moveListOnAccent(style); }
AppVisualStyle ownStyleOf(const QObject* view) {
    ProviderContainer* c = containerOf(view);
    return c ? c->read(visualStyleProvider) : visualStyleOf(view);
}
}  // namespace

QColor moveListAccent(AppVisualStyle style) { return moveListColors(style).accent; }
QColor moveListAccentText(AppVisualStyle style) {
    // The classic bronze is too pale for a text on the tan panel (the sheets'
    // brown reads on it); the royal gold too dull for one on the walnut's gold
    // tints (the sheets' gold ink reads).
    if (style == AppVisualStyle::classic) return themeToken(Brightness::light, style, ThemeToken::sheetMutedInk);
    if (style == AppVisualStyle::royal) return themeToken(Brightness::dark, style, ThemeToken::sheetAccentInk);
    return moveListAccent(style);
}
QColor moveListOnAccent(AppVisualStyle style) {
    // Royal's accent is a light gold, the others' deep tones.
    return themeToken(Brightness::light, style, style == AppVisualStyle::royal ? ThemeToken::inkOnLight : ThemeToken::inkOnDark);
}

// Starts from the resolved style's colours, then asks ownStyleOf() again, because
// moveListStyleOf() has by then turned a dark classic into royal. That case alone gets the two
// replaced inks; a view whose own style is royal keeps royal's colours.
MoveListColors moveListColorsOf(const QObject* view) {
    MoveListColors colors = moveListColors(moveListStyleOf(view));
    if (ownStyleOf(view) == AppVisualStyle::classic && AppColors::of(view).isDark()) {
        colors.red = themeToken(Brightness::dark, AppVisualStyle::classic, ThemeToken::danger);
        colors.black = themeToken(Brightness::dark, AppVisualStyle::classic, ThemeToken::sheetInk);
    }
    return colors;
}

MoveListTiming moveListTimingOf(const QObject* context) {
    ProviderContainer* c = containerOf(context);
    return c ? c->read(moveListTimingProvider) : MoveListTiming();
}

// Rounds after scaling: 2000 at a factor of 0.001 gives 2, while 100 gives 0.1, rounds to 0 and is
// raised to 1. A zero interval would make a repeating QTimer fire on every pass of the event loop.
int scaledPeriodMs(const QObject* context, int logicalMs) {
    return qMax(1, int(std::lround(logicalMs * moveListTimingOf(context).timeScale)));
}

AppVisualStyle moveListStyleOf(const QObject* view) {
    const AppVisualStyle style = ownStyleOf(view);
    return style == AppVisualStyle::classic && AppColors::of(view).isDark() ? AppVisualStyle::royal : style;
}

// ---- overlay ----

PopupOverlay::PopupOverlay(QWidget* context, QWidget* card) : QWidget(context->window()), card_(card) {
    setObjectName(QStringLiteral("popupOverlay"));
    // The card lies over what opened it: what it covers is not read (the finish check).
    setProperty("popupOver", true);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(parentWidget()->rect());
    // From here the overlay owns the card and deletes it with itself. setParent() hides a widget,
    // so the card needs its own show() below.
    card_->setParent(this);
    parentWidget()->installEventFilter(this);
    show();
    raise();
    card_->show();
    setFocus();
}

void PopupOverlay::placeCard(QPoint topLeft) {
    card_->move(topLeft);
    card_->raise();
}

// The function is kept for later resizes, so whatever it captures must stay valid until the
// overlay is dismissed.
void PopupOverlay::placeCard(std::function<QPoint()> where) {
    where_ = std::move(where);
    placeCard(where_());
}

// The flag is set before the signal goes out, so a listener that calls dismiss() again does
// nothing. Hiding is immediate but deletion waits for the event loop, because the call may come
// from the overlay's own mouse or key handler, which still has to return.
void PopupOverlay::dismiss() {
    if (done_) return;
    done_ = true;
    hide();
    emit dismissed();
    deleteLater();
}

bool PopupOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The filter runs before the window handles the event, but the window already has its new
        // size, so the barrier can cover it at once.
        setGeometry(parentWidget()->rect());
        // After the window's layouts have placed what opened the card.
        if (where_)
            QMetaObject::invokeMethod(this, [this] {
                if (!done_ && where_) placeCard(where_());
            }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// A press that the card leaves unhandled climbs to here as well, so the position decides. The
// event stays accepted: a press outside closes the popup without also acting on the page beneath.
void PopupOverlay::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint())) dismiss();
}

void PopupOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) dismiss();
}

// ---- replay button ----

ReplayIconButton::ReplayIconButton(uint icon, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setOnPressed(std::move(onPressed));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onPressed_) onPressed_();
    });
}

void ReplayIconButton::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    setEnabled(bool(onPressed_));
    update();
}

void ReplayIconButton::setGlyph(uint icon) {
    icon_ = icon;
    update();
}

void ReplayIconButton::setActive(bool active) {
    active_ = active;
    update();
}

void ReplayIconButton::setRound(bool round) {
    round_ = round;
    update();
}

QSize ReplayIconButton::sizeHint() const { return {30, 28}; }

void ReplayIconButton::paintEvent(QPaintEvent*) {
    const AppVisualStyle style = moveListStyleOf(this);
    const QColor accent = moveListAccent(style);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, 0.3), 1));
    p.setBrush(active_ ? accent : isDown() ? withOpacity(accent, 0.25) : styleCardColor(0.8, style));
    const qreal radius = round_ ? qMin(r.width(), r.height()) / 2 : 6;
    p.drawRoundedRect(r, radius, radius);
    p.setPen(active_ ? styleCardColor(1.0, style) : accent);
    p.setFont(glyphFont());
    p.drawText(rect(), Qt::AlignCenter, iconGlyph(icon_));
}

// Both paintEvent() and prepareFont() take the font from here, so the one loaded ahead is the one
// drawn; at 30 by 28 its size is 28 * 0.7 = 19.6.
QFont ReplayIconButton::glyphFont() const { return AppFonts::iconFont(qMin(width(), height()) * 0.7); }

void ReplayIconButton::prepareFont() const { loadFonts({glyphFont()}, iconGlyph(icon_)); }

void ReplayIconButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    // The glyph's font at this size loaded and the glyph shaped as the page is
    // put in place: a first load is most of the button's first paint.
    if (!size().isEmpty()) prepareFont();
}

// ---- speed popup ----

AutoplaySpeedPopup::AutoplaySpeedPopup(double seconds, std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), seconds_(seconds), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("autoplaySpeedPopup"));
    setAttribute(Qt::WA_TranslucentBackground);
    const AppVisualStyle style = moveListStyleOf(parent ? parent : this);
    const QColor ink = onAccent(style);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(6);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("autoplaySpeedValue"));
    value_->setAlignment(Qt::AlignCenter);
    value_->setFont(AppFonts::textFont(13, QFont::Bold));
    setTextColour(value_, ink);
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName(QStringLiteral("autoplaySpeedSlider"));
    slider_->setRange(0, 9);
    slider_->setPageStep(1);
    slider_->setFixedHeight(120);
    // The app's slider in the ink on the accent: a faint track, the knob solid.
    useSheetControlColors(slider_, ink, ink, QColor(Qt::transparent));
    icon_ = new QLabel(iconGlyph(MaterialIcon::speedRounded), this);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setFont(AppFonts::iconFont(18));
    setTextColour(icon_, ink);
    column->addWidget(value_);
    column->addWidget(slider_, 0, Qt::AlignHCenter);
    column->addWidget(icon_);
    // Runs before the connection below and with the slider's signals blocked, so opening the popup
    // reports no change.
    setSeconds(seconds);
    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        // Step 3 gives 0.5 + 0.5 * 3 = 2.0 and step 9 gives 5.0. A step that equals the present
        // interval is not reported.
        const double v = autoplaySecondsForStep(step);
        if (qFuzzyCompare(v, seconds_)) return;
        seconds_ = v;
        value_->setText(autoplayIntervalText(v));
        if (onChanged_) onChanged_(v);
    });
    // The overlay has no layout to size the card, and placePopup() reads its width and height.
    resize(sizeHint());
}

void AutoplaySpeedPopup::setSeconds(double seconds) {
    seconds_ = seconds;
    value_->setText(autoplayIntervalText(seconds));
    // Without the blocker a value set from outside could come back through valueChanged and be
    // reported as the user's change.
    const QSignalBlocker block(slider_);
    slider_->setValue(autoplayStepForSeconds(seconds));
}

QString AutoplaySpeedPopup::valueText() const { return value_->text(); }
QSize AutoplaySpeedPopup::sizeHint() const { return {56, 196}; }

void AutoplaySpeedPopup::paintEvent(QPaintEvent*) {
    const AppVisualStyle style = moveListStyleOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    // A soft shadow above and around the card.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // From the outside in, the alpha is 14, 28 and 42 of 255, and the shapes overlap, so the
        // shadow deepens towards the card.
        p.setBrush(fixedRole(ThemeToken::shadow, 14 * (4 - i) / 255.));
        p.drawRoundedRect(r.adjusted(-i, -i - 1, i, i - 1), 12 + i, 12 + i);
    }
    p.setBrush(moveListAccent(style));
    p.drawRoundedRect(r, 12, 12);
}

// ---- speed pill ----

AutoplaySpeedButton::AutoplaySpeedButton(double seconds, std::function<void(double)> onChange, QWidget* parent)
    : QAbstractButton(parent), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("autoplaySpeedButton"));
    setCursor(Qt::PointingHandCursor);
    shown_ = seconds;
    connect(this, &QAbstractButton::clicked, this, &AutoplaySpeedButton::togglePopup);
    installEventFilter(this);
}

// The overlay belongs to the window and could outlive the button, while the card's callback holds
// a pointer to the button.
AutoplaySpeedButton::~AutoplaySpeedButton() { closePopup(); }

void AutoplaySpeedButton::setValue(double seconds) {
    shown_ = seconds;
    update();
    if (overlay_)
        QTimer::singleShot(0, this, [this] {
            // Reads shown_ when it runs, so several calls in a row end on the last value, and
            // looks the popup up again because it may have closed meanwhile.
            if (AutoplaySpeedPopup* p = popup()) p->setSeconds(shown_);
        });
}

AutoplaySpeedPopup* AutoplaySpeedButton::popup() const {
    return overlay_ ? static_cast<AutoplaySpeedPopup*>(overlay_->card()) : nullptr;
}

void AutoplaySpeedButton::togglePopup() {
    if (overlay_) {
        closePopup();
        return;
    }
    auto* card = new AutoplaySpeedPopup(shown_, [this](double v) {
        shown_ = v;
        update();
        if (onChange_) onChange_(v);
        // The popup is looked up after onChange_, since that callback may have closed it.
        if (AutoplaySpeedPopup* p = popup()) p->setSeconds(v);
    }, window());
    overlay_ = new PopupOverlay(this, card);
    window()->installEventFilter(this);
    placePopup();
}

void AutoplaySpeedButton::closePopup() {
    if (overlay_) overlay_->dismiss();
    // dismiss() only schedules the deletion, so the QPointer would stay set until then; clearing
    // it lets the next tap open a new popup at once.
    overlay_ = nullptr;
}

void AutoplaySpeedButton::placePopup() {
    if (!overlay_) return;
    QWidget* card = overlay_->card();
    const QPoint topCentre = mapTo(window(), QPoint(width() / 2, 0));
    // For a pill 66 wide at (100, 400) the centre is 133, so the 56 by 196 card goes to x = 133 -
    // 28 = 105 and y = 400 - 8 - 196 = 196.
    overlay_->placeCard(QPoint(topCentre.x() - card->width() / 2, topCentre.y() - 8 - card->height()));
}

bool AutoplaySpeedButton::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // Sees the button's own events and, once a popup has been opened, the window's. The placing is
    // deferred so that the layouts have settled before the pill's position is read.
    if (overlay_ && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, [this] { placePopup(); });
    return QAbstractButton::eventFilter(watched, event);
}

QSize AutoplaySpeedButton::sizeHint() const { return {66, 26}; }

void AutoplaySpeedButton::paintEvent(QPaintEvent*) {
    const AppVisualStyle style = moveListStyleOf(this);
    const QColor accent = moveListAccent(style);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, 0.45), 1));
    p.setBrush(withOpacity(accent, overlay_ ? 0.28 : 0.14));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(accent);
    p.setFont(AppFonts::iconFont(15));
    const QRectF iconBox(r.left() + 6, r.top(), 16, r.height());
    p.drawText(iconBox, Qt::AlignCenter, iconGlyph(MaterialIcon::speedRounded));
    p.setPen(styleTextColor(style));
    p.setFont(AppFonts::textFont(12, QFont::Bold));
    p.drawText(QRectF(iconBox.right() + 2, r.top(), r.right() - iconBox.right() - 6, r.height()), Qt::AlignCenter,
               autoplayIntervalText(shown_));
}

}  // namespace pelvaro

#include "moc_move_list_controls.cpp"
