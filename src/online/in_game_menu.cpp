/*
 * Draws a square menu button and, on a tap, opens a card of three action tiles above it. The card
 * sits in a layer covering the whole window, a child of the window rather than of the button, so
 * the button keeps pointers to both and must take them down itself. While the menu is open, the
 * button filters events of its ancestors and places the card again when they move or resize.
 * Choosing a tile, tapping outside the card or destroying the button all end in closeMenu(). The
 * button's own face is painted once into a pixmap and reused until something in its look changes.
 */
#include "online/in_game_menu.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "core/visual_style.h"
#include "online/game_buttons.h"
#include "online/game_view_support.h"
#include "shared/widgets/small_painters.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme_icons.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pelvaro {

using namespace gameview;

// Aligns the panel's right edge with the button's, then keeps a margin of 12 units to the window's
// sides. The right margin is applied last and so wins in a narrow window: with unit 1, a 91 wide
// button at x 300 and a window 400 wide, left goes from 11 to 12, and then to 8 because 12 + 380
// passes 388.
InGameMenuPlacement inGameMenuPlacement(QPointF buttonTopLeft, qreal buttonWidth, QSizeF window, qreal unit) {
    InGameMenuPlacement m;
    m.panelWidth = 380 * unit;
    qreal left = buttonTopLeft.x() + buttonWidth - m.panelWidth;
    if (left < 12 * unit) left = 12 * unit;
    if (left + m.panelWidth > window.width() - 12 * unit) left = window.width() - m.panelWidth - 12 * unit;
    m.panelLeft = left;
    m.panelBottom = buttonTopLeft.y() - 24 * unit;
    // The pointer fills the 24 unit gap between the panel's bottom and the button's top, centred
    // on the button and not on the panel, so it still points at the button after the panel was
    // pushed sideways.
    m.pointer = QRectF(buttonTopLeft.x() + buttonWidth / 2 - 15 * unit, buttonTopLeft.y() - 24 * unit, 30 * unit,
                       24 * unit);
    return m;
}

namespace {

// The window-wide layer of the open menu: a tap outside the panel closes it.
class MenuLayer : public QWidget {
public:
    MenuLayer(QWidget* window, std::function<void()> onOutside) : QWidget(window), onOutside_(std::move(onOutside)) {
        setObjectName(QStringLiteral("inGameMenuLayer"));
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(window->rect());
        // The layer is in no layout, so it watches the window to keep covering it after a resize.
        window->installEventFilter(this);
    }
    QRectF pointer;
    QColor pointerColor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    // Accepting the press keeps it from the page below and makes this layer receive the matching
    // release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onOutside_) onOutside_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pointer lies outside the panel's rectangle, so the layer has to paint it.
        p.translate(pointer.topLeft());
        TrianglePointerPainter{pointerColor}.paint(p, pointer.size());
    }

private:
    std::function<void()> onOutside_;
};

// The rounded card holding the three tiles.
class MenuPanel : public QWidget {
public:
    explicit MenuPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("inGameMenuPanel"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    // Without these two, a click on the card between the tiles would pass up to the layer and
    // close the menu.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The sheets' wood or parchment of the brightness shown.
        const SheetLook look = sheetLook(this);
        // The inset at the sides and top leaves room for the shadow; the bottom has none, so the
        // card touches the pointer below it.
        const QRectF box = QRectF(rect()).adjusted(u(6), u(4), -u(6), 0);
        QPainterPath path;
        path.addRoundedRect(box, u(24), u(24));
        drawSoftShadow(p, path, fixedRole(ThemeToken::shadow, 70 / 255.), u(16), QPointF(0, u(4)));
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, look.fill);
        fill.setColorAt(1, look.fillEnd);
        p.fillPath(path, fill);
        p.setPen(QPen(withOpacity(look.edge, 0.6), 1));
        p.drawPath(path);
    }
};

}  // namespace

InGameMenu::InGameMenu(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("inGameMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setParams(params_);
}

// The layer belongs to the window and would outlive the button, with callbacks that still refer to
// it.
InGameMenu::~InGameMenu() { closeMenu(); }

// An open menu is left open; its tiles look up their action when tapped, so they run the ones set
// here.
void InGameMenu::setParams(Params params) {
    params_ = std::move(params);
    setFixedSize(int(side()), int(side()));
    setCursor(params_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// A size of zero or less means the default of 91 scaled units.
qreal InGameMenu::side() const { return params_.size > 0 ? params_.size : u(91); }

QSize InGameMenu::sizeHint() const { return QSize(int(side()), int(side())); }

void InGameMenu::tap() {
    if (params_.enabled) openMenu();
}

void InGameMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tap();
}

void InGameMenu::openMenu() {
    if (!params_.enabled || isOpen()) return;
    QWidget* top = window();
    // A button that is itself the window has no surrounding area to hold the layer.
    if (!top || top == this || !isVisible()) return;
    auto* layer = new MenuLayer(top, [this] { closeMenu(); });
    auto* panel = new MenuPanel(layer);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(int(u(6)), int(u(20 + 4)), int(u(6)), int(u(20)));
    column->setSpacing(0);
    // Takes a pointer to the member instead of the function itself, so the action is read from
    // params_ at the tap and not when the menu opens.
    const auto item = [this](const std::function<void()> Params::*action) {
        return [this, action] {
            // Copy first: closing may end the panel that owns this tile.
            std::function<void()> run = params_.*action;
            closeMenu();
            if (run) run();
        };
    };
    auto* draw = new MenuActionTile(MaterialIcon::handshakeOutlined, {}, item(&Params::onOfferDraw), false, true, panel);
    auto* resign = new MenuActionTile(MaterialIcon::flag, {}, item(&Params::onResign), true, false, panel);
    auto* share = new MenuActionTile(MaterialIcon::share, {}, item(&Params::onShareGame), false, false, panel);
    for (MenuActionTile* tile : {draw, resign, share}) column->addWidget(tile);
    // The menu may stay open across a language switch.
    followLookAndLanguage(panel, [layer, panel, draw, resign, share] {
        // The pointer takes the colour at the lower end of the card's gradient, so the two join
        // without a seam. The tiles were created with empty labels and get their texts here.
        layer->pointerColor = sheetLook(panel).fillEnd;
        layer->update();
        draw->setLabel(/*% "Draw Offer" */ qtTrId("online_draw_offer"));
        resign->setLabel(/*% "Resign" */ qtTrId("online_resign"));
        share->setLabel(/*% "Share Game" */ qtTrId("online_share_game"));
    });
    // Both must be set before placeMenu(), which returns at once without them.
    overlay_ = layer;
    panel_ = panel;
    placeMenu();
    // The button moves with the page's layout (a resized window, a prompt at
    // the foot): the menu follows it instead of closing.
    for (QWidget* x = parentWidget(); x; x = x->parentWidget()) {
        // A widget's position is relative to its parent, so the button gets no move event when an
        // ancestor moves; the whole chain is watched for that reason.
        x->installEventFilter(this);
        watched_ << x;
    }
    layer->show();
    layer->raise();
    update();
}

void InGameMenu::placeMenu() {
    QWidget* top = overlay_ ? overlay_->parentWidget() : nullptr;
    if (!top || !panel_) return;
    // The button's corner is mapped into the window's coordinates, which the layer shares because
    // it covers the window from its origin.
    const InGameMenuPlacement m = inGameMenuPlacement(mapTo(top, QPoint(0, 0)), width(), top->size(), u(1));
    auto* layer = static_cast<MenuLayer*>(overlay_.data());
    layer->setGeometry(top->rect());
    layer->pointer = m.pointer;
    // The height comes from the tiles, and the panel grows upwards from its fixed bottom edge.
    const int h = panel_->layout()->sizeHint().height();
    panel_->setGeometry(int(m.panelLeft), int(m.panelBottom - h), int(m.panelWidth), h);
    layer->update();
}

bool InGameMenu::eventFilter(QObject* watched, QEvent* event) {
    // One layout pass can send many moves and resizes; the flag lets the first queue a single
    // placement and drops the rest until it has run. If the menu closes in between, placeMenu()
    // finds no layer and does nothing.
    if (isOpen() && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && !placePending_) {
        // Once the layouts have settled, not at each step of them.
        placePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                placePending_ = false;
                placeMenu();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// May be called with no menu open, as the destructor does; it then changes nothing.
void InGameMenu::closeMenu() {
    for (QWidget* x : std::as_const(watched_))
        if (x) x->removeEventFilter(this);
    watched_.clear();
    if (overlay_) {
        QWidget* layer = overlay_;
        // The members are cleared before the layer goes, so a further call finds nothing left to
        // close.
        overlay_ = nullptr;
        panel_ = nullptr;
        layer->hide();
        // Deletion is deferred because the call can come from a mouse handler of the layer or of a
        // tile inside it, which still has to return.
        layer->deleteLater();
    }
}

void InGameMenu::paintEvent(QPaintEvent*) {
    const QPixmap& shown = picture();
    QPainter p(this);
    p.drawPixmap(0, 0, shown);
}

void InGameMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Made as the page is put in place, so its first frame only copies it.
    if (!size().isEmpty()) picture();
}

const QPixmap& InGameMenu::picture() {
    const AppVisualStyle style = styleOf(this);
    const qreal dpr = devicePixelRatioF();
    const bool dark = sheetLook(this).dark;
    // The key holds what the picture is drawn from: enabled state, style, size, pixel ratio and
    // brightness. A new input to paintButton() must be added here too, or the old picture stays on
    // screen.
    const QString key = QStringLiteral("%1:%2:%3x%4:%5:%6")
                            .arg(params_.enabled)
                            .arg(int(style))
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(dark);
    if (key != cacheKey_) {
        cacheKey_ = key;
        // The pixmap is sized in device pixels, so a 91 by 91 button at ratio 2 gets 182 by 182.
        // Setting the ratio before the painter starts lets paintButton() work in the widget's own
        // coordinates.
        cache_ = QPixmap((QSizeF(size()) * dpr).toSize());
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter c(&cache_);
        paintButton(c, style);
    }
    return cache_;
}

void InGameMenu::paintButton(QPainter& p, AppVisualStyle style) {
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the shadow and the outline inside the pixmap, which would cut them off at
    // its edge.
    const QRectF box = QRectF(rect()).adjusted(u(3), u(3), -u(3), -u(3));
    QPainterPath path;
    path.addRoundedRect(box, u(16), u(16));
    if (params_.enabled) {
        drawSoftShadow(p, path, fixedRole(ThemeToken::shadow, 50 / 255.), u(8), QPointF(0, u(2)));
        p.fillPath(path, gradientOver(box, styleHeaderGradient(style)));
        drawIcon(p, box, MaterialIcon::moreHoriz, styleSurfaceColor(style), box.width() * 0.55);
    } else {
        // The style's cream card is light in both themes: on the dark wood the resting button is the sheets' wood.
        const SheetLook sheet = sheetLook(this);
        p.fillPath(path, sheet.dark ? withOpacity(sheet.fill, 0.8) : styleCardColor(0.4, style));
        p.setPen(QPen(stylePanelColor(0.35, style), u(2)));
        p.drawPath(path);
        drawIcon(p, box, MaterialIcon::moreHoriz, alpha(styleAccentColor(style), 0.5), box.width() * 0.55);
    }
}

}  // namespace pelvaro

#include "moc_in_game_menu.cpp"
