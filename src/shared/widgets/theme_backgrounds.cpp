/*
 * Paints full-page backgrounds and builds the colour picker and the demo page. Both backgrounds
 * ask for a picture in device pixels, scale it to cover the widget and lay a translucent colour or
 * gradient on top; one keeps a blurred copy until the next resize, the other asks again when it
 * paints. On the demo page a pick goes to the controller, whose changed signal comes back queued
 * and makes rebuild() replace the whole content, so colours, labels and the selection ring are set
 * at build time.
 */
#include "shared/widgets/theme_backgrounds.h"

#include "core/theme_tokens.h"

#include "core/theme_controller.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/box_painter.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace pelvaro {

namespace {

// fromRgba() keeps the alpha byte, which the plain QColor constructor from a number would ignore.
QColor rgba(quint32 v) { return QColor::fromRgba(v); }

}  // namespace

QString themedBackgroundAsset(AppVisualStyle style) {
    return style == AppVisualStyle::classic ? QStringLiteral("images/Patterns/classicTheme/bg.webp")
                                            : QStringLiteral("images/Patterns/mainBG.webp");
}

QColor themedBackgroundTint(AppVisualStyle style) {
    switch (style) {
    case AppVisualStyle::classic: return withOpacity(rgba(0xFFE7D9C1), 0.08);
    case AppVisualStyle::jade: return withOpacity(rgba(0xFFF7F4EE), 0.10);
    case AppVisualStyle::royal: return withOpacity(rgba(0xFFF5F0E8), 0.05);
    }
    return Qt::transparent;
}

// ---------------------------------------------------------------- backgrounds

ThemedPageBackground::ThemedPageBackground(std::optional<AppVisualStyle> style, QWidget* parent)
    : QWidget(parent), style_(style) {
    // The tint is translucent and the picture may be missing, so Qt must not assume that this
    // widget covers what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// A style given to the constructor wins; without one the style is looked up on every call, so the
// asset and the tint follow the widget's surroundings.
AppVisualStyle ThemedPageBackground::style() const { return style_ ? *style_ : visualStyleOf(this); }

void ThemedPageBackground::resizeEvent(QResizeEvent* event) {
    // The blurred copy was made for the old size. Dropping it here makes the next paint build one
    // for the new size.
    blurred_ = QImage();
    QWidget::resizeEvent(event);
}

void ThemedPageBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal dpr = devicePixelRatioOf(this);
    // Decoding and blurring happen in the first paint after a resize and are then reused. While
    // the result is null, every paint tries again and shows just the tint.
    if (blurred_.isNull()) {
        const QImage picture = decodedImage(assetPath(), QSize(qCeil(width() * dpr), qCeil(height() * dpr)));
        // The picture is requested in device pixels, so the blur grows with them: at a ratio of 2
        // it is 3 picture pixels, which looks the same as 1.5 at a ratio of 1.
        blurred_ = blurredImage(picture, 1.5 * dpr);
    }
    if (!blurred_.isNull()) {
        // The larger ratio makes the picture cover the widget, with the excess cut off evenly on
        // both sides. An 800 x 600 widget and a 1000 x 500 picture give max(0.8, 1.2) = 1.2, so
        // 1200 x 600 drawn from x = -200.
        const qreal s = std::max(width() / qreal(blurred_.width()), height() / qreal(blurred_.height()));
        const QSizeF size(blurred_.width() * s, blurred_.height() * s);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), blurred_);
    }
    p.fillRect(rect(), themedBackgroundTint(style()));
}

AppBackgroundImage::AppBackgroundImage(Overlay overlay, QWidget* parent, QString assetPath)
    : QWidget(parent), overlay_(overlay), assetPath_(std::move(assetPath)) {
    // Drawn whole and unclipped: its pixels are copied, not blended.
    decodeOpaque({assetPath_});
    // Decides whether there is a picture at all: if this is null, resizing and painting skip
    // sizedPicture() and the widget stays a plain box. Otherwise the picture for the real size
    // replaces it later. The path is read from the member because the parameter has been moved
    // from.
    picture_ = decodedImage(assetPath_, QSize(1024, 0));
}

QGradientStops AppBackgroundImage::overlayStops(Overlay overlay) {
    if (overlay == Overlay::dim) return {{0, fixedRole(ThemeToken::shadow, 51 / 255.)}, {0.5, fixedRole(ThemeToken::shadow, 13 / 255.)}, {1, fixedRole(ThemeToken::shadow, 77 / 255.)}};
    return {{0, QColor::fromRgbF(0, 0, 0, 0.10)}, {0.5, fixedRole(ThemeToken::shadow, 0 / 255.)}, {1, QColor::fromRgbF(0, 0, 0, 0.18)}};
}

void AppBackgroundImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No file to read: the plain box.
    if (!picture_.isNull()) picture_ = sizedPicture();
}

QImage AppBackgroundImage::sizedPicture() {
    // Its first frame shows the picture for its size, never a stand-in.
    standIn_ = false;
    return fittedImage(assetPath_, pictureSize(), painted_ ? this : nullptr, &standIn_);
}

QSize AppBackgroundImage::pictureSize() const {
    const qreal dpr = devicePixelRatioOf(this);
    // Rounded up so that the picture does not fall short of the widget: 801 wide at a ratio of
    // 1.25 is 1001.25, so 1002 is asked for.
    return {qCeil(width() * dpr), qCeil(height() * dpr)};
}

void AppBackgroundImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), rgba(0xFF140D09));
        return;
    }
    // The picture for the size, once decoded (a repaint asks again).
    picture_ = sizedPicture();
    painted_ = true;
    const qreal s = std::max(width() / qreal(picture_.width()), height() / qreal(picture_.height()));
    const QSizeF size(picture_.width() * s, picture_.height() * s);
    // A stand-in stretched for a moment while the window is resized: the fast scale.
    p.setRenderHint(QPainter::SmoothPixmapTransform, !standIn_);
    p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), picture_);
    QLinearGradient g(0, 0, 0, height());
    g.setStops(overlayStops(overlay_));
    p.fillRect(rect(), g);
}

// ---------------------------------------------------------------- flow layout

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and QLayout does not delete them. takeAt() returns null once the list
// is empty, which ends the loop. The widgets themselves belong to their parent widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

// Qt walks a layout by taking items until it gets null, so an index out of range must give null
// and not reach QList::takeAt(), which requires a valid one.
QLayoutItem* FlowLayout::takeAt(int index) { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }

// The widest and the tallest item decide, since one item per row is the narrowest arrangement. The
// height for several rows comes from heightForWidth().
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

// Places items from left to right and returns the height used, margins included. With testOnly it
// just measures, so heightForWidth() and setGeometry() share one set of wrapping rules and cannot
// disagree.
int FlowLayout::arrange(const QRect& rect, bool testOnly) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x(), y = area.y(), lineHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1: an item that fits exactly stays on the
        // row. With items 66 wide and spacing 16, the second ends at 148 and the third at 230, so
        // a width of 148 holds two and 200 holds no more. A lineHeight of 0 means the row is still
        // empty, and an item too wide for it is placed there anyway.
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + vSpacing_;
            lineHeight = 0;
        }
        if (!testOnly) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + hSpacing_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // An empty layout gives the top and bottom margins alone.
    return y + lineHeight - rect.y() + m.bottom();
}

// ---------------------------------------------------------------- picker

ColorThemeSwatch::ColorThemeSwatch(AppThemeColor color, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), color_(color), selected_(selected), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setAccessibleName(themeColorDisplayName(color));
}

void ColorThemeSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Leaves room for the shadow inside the fixed 66 x 66: moved down 2 and grown by at most 2.1,
    // it spans 0.9 to 65.1 both ways.
    const QRectF disc(3, 1, 60, 60);
    // Shadow: black at 0.2, offset (0, 2), blur 4.
    for (int i = 3; i >= 1; --i) {
        // Three stacked discs stand in for a blur. Where all overlap, the opacity adds up to 1 -
        // (1 - 18/255)^3, about 0.2, and it fades outwards as fewer of them reach.
        p.setPen(Qt::NoPen);
        p.setBrush(fixedRole(ThemeToken::shadow, 18 / 255.));
        p.drawEllipse(disc.translated(0, 2).adjusted(-i * 0.7, -i * 0.7, i * 0.7, i * 0.7));
    }
    p.setBrush(themePalette(color_).primary);
    p.drawEllipse(disc);
    if (!selected_) return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3));
    // A pen is centred on its path, so moving in by half of its width of 3 keeps the ring's outer
    // rim on the disc's edge.
    p.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
    p.setPen(Qt::white);
    p.setFont(kitIconFont(24));
    p.drawText(disc, Qt::AlignCenter, kitIconGlyph(0xE156));
}

void ColorThemeSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event) && onTap_) onTap_();
}

// The selection is fixed when the picker is built. A tap reports the colour but does not move the
// ring; the owner has to build a new picker with the new current colour.
ColorThemePicker::ColorThemePicker(AppThemeColor current, std::function<void(AppThemeColor)> onSelected, QWidget* parent)
    : QWidget(parent) {
    auto* flow = new FlowLayout(this, 16, 16);
    for (AppThemeColor color : allThemeColors()) {
        auto* item = new QWidget;
        auto* column = new QVBoxLayout(item);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* swatch = new ColorThemeSwatch(color, color == current, [onSelected, color] {
            // The callback may be empty; the swatch's own check does not cover that, as it sees
            // this lambda.
            if (onSelected) onSelected(color);
        });
        swatches_ << swatch;
        column->addWidget(swatch, 0, Qt::AlignHCenter);
        auto* name = new QLabel(themeColorDisplayName(color));
        name->setAlignment(Qt::AlignCenter);
        name->setFont(kitTextFont(12));
        column->addWidget(name);
        flow->addWidget(item);
    }
}

// ---------------------------------------------------------------- demo page

ThemeDemoPage::ThemeDemoPage(ThemeController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller ? controller : themeControllerOf(parent)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Queued: the change may come from a control inside the content being replaced.
    if (controller_)
        connect(controller_.data(), &ThemeController::changed, this, &ThemeDemoPage::rebuild, Qt::QueuedConnection);
    // The first build runs directly, so the page has its content at once. Without a controller it
    // returns early and the page stays empty.
    rebuild();
}

uint ThemeDemoPage::brightnessIcon() const {
    return controller_ && controller_->brightness() == Brightness::dark ? 0xE37A : 0xE1B0;
}

QString ThemeDemoPage::infoText() const {
    if (!controller_) return {};
    return QStringLiteral("Chủ đề: ") + themeColorDisplayName(controller_->themeColor()) + QStringLiteral("\nMode: ") +
           (controller_->brightness() == Brightness::dark ? QStringLiteral("Dark") : QStringLiteral("Light")) +
           QStringLiteral("\nMàu chính: ") + themeColorStorageKey(controller_->themeColor());
}

void ThemeDemoPage::rebuild() {
    if (!controller_) return;
    // What was typed in the sample field outlives the new colours.
    QString typed;
    int cursor = 0;
    // Read from the old content before it is given up. The search starts at content_ and not at
    // the page, where replaced content still waiting for deletion could hold a field of the same
    // name.
    if (content_) {
        if (auto* old = content_->findChild<QLineEdit*>(QStringLiteral("theme-demo-input"))) {
            typed = old->text();
            cursor = old->cursorPosition();
        }
        // Deleted later, since a signal from one of its controls may still be running. When it is
        // destroyed, it drops out of the page's layout by itself.
        content_->deleteLater();
    }
    const AppColors colors = controller_->colors();
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("theme-demo-content"));
    content_->setAutoFillBackground(true);
    QPalette pal = AppTheme::palette(colors);
    content_->setPalette(pal);
    auto* page = new QVBoxLayout(content_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // App bar.
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    // A copy, so that the bar's colours do not reach the rest of the content.
    QPalette barPal = pal;
    barPal.setColor(QPalette::Window, appPrimaryColor(colors));
    barPal.setColor(QPalette::WindowText, appOnPrimaryColor(colors));
    bar->setPalette(barPal);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 8, 10);
    auto* title = new QLabel(/*% "Theme Example" */ qtTrId("theme_demo_example"));
    title->setFont(kitTextFont(20, QFont::DemiBold));
    barRow->addWidget(title, 1);
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("brightness-toggle"));
    toggle->setFont(kitIconFont(24));
    toggle->setText(kitIconGlyph(brightnessIcon()));
    toggle->setAutoRaise(true);
    setTextColour(toggle, barPal.color(QPalette::WindowText));
    // The glyph is not touched here; it is chosen again in the next rebuild.
    connect(toggle, &QToolButton::clicked, this, [this] { controller_->toggleBrightness(); });
    barRow->addWidget(toggle);
    page->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(24);
    // Adds a framed card to the column and returns its inner layout, so that callers append their
    // controls below the heading.
    const auto card = [&](const QString& heading) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("demo-card"));
        setSurface(frame, {ThemeToken::cardBackground, ThemeToken::border, std::nullopt, 12, -1, -1});
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->setSpacing(16);
        auto* label = new QLabel(heading);
        label->setFont(kitTextFont(22, QFont::Medium));
        inner->addWidget(label);
        column->addWidget(frame);
        return inner;
    };
    auto* info = card(QStringLiteral("Thông tin Theme hiện tại"));
    auto* infoLabel = new QLabel(infoText());
    infoLabel->setObjectName(QStringLiteral("theme-info"));
    infoLabel->setFont(kitTextFont(14));
    info->addWidget(infoLabel);

    auto* chooser = card(QStringLiteral("Chọn chủ đề màu sắc"));
    chooser->addWidget(new ColorThemePicker(controller_->themeColor(), [this](AppThemeColor color) {
        // The controller ignores the theme already in use.
        controller_->setThemeColor(color);
    }));

    auto* demo = card(QStringLiteral("Demo Components"));
    auto* buttons = new QWidget;
    auto* buttonRow = new FlowLayout(buttons, 8, 8);
    auto* filled = new QPushButton(/*% "Primary Button" */ qtTrId("theme_demo_primary_button"));
    filled->setProperty("variant", QStringLiteral("filled"));
    // The app's own button kinds, as every screen draws them.
    filled->setProperty("filled", true);
    auto* outlined = new QPushButton(/*% "Outlined Button" */ qtTrId("theme_demo_outlined_button"));
    outlined->setProperty("outlined", true);
    auto* text = new QPushButton(/*% "Text Button" */ qtTrId("theme_demo_text_button"));
    text->setFlat(true);
    text->setProperty("flat", true);
    buttonRow->addWidget(filled);
    buttonRow->addWidget(outlined);
    buttonRow->addWidget(text);
    demo->addWidget(buttons);
    auto* heading = new QLabel(/*% "Heading Text" */ qtTrId("theme_demo_heading"));
    heading->setFont(kitTextFont(24));
    auto* bodyText = new QLabel(/*% "Body Text - Lorem ipsum dolor sit amet" */ qtTrId("theme_demo_body"));
    bodyText->setFont(kitTextFont(16));
    auto* caption = new QLabel(/*% "Caption Text" */ qtTrId("theme_demo_caption"));
    caption->setFont(kitTextFont(12));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(heading);
    texts->addWidget(bodyText);
    texts->addWidget(caption);
    demo->addLayout(texts);
    auto* input = new QLineEdit;
    input->setObjectName(QStringLiteral("theme-demo-input"));
    input->setText(typed);
    // Must follow setText(), which moves the cursor to the end.
    input->setCursorPosition(cursor);
    // The developer page's own fixed text, like its headings.
    const QString inputHint = QStringLiteral("Nhập text...");
    input->setPlaceholderText(inputHint);
    input->setAccessibleName(QStringLiteral("Input Field"));
    auto* inputLabel = new QLabel(/*% "Input Field" */ qtTrId("theme_demo_input"));
    inputLabel->setFont(kitTextFont(12));
    demo->addWidget(inputLabel);
    demo->addWidget(input);
    auto* chips = new QWidget;
    auto* chipRow = new FlowLayout(chips, 8, 8);
    for (const char* chip : {"Chip 1", "Chip 2", "Chip 3"}) {
        auto* c = new QLabel(QString::fromLatin1(chip));
        setSurface(c, {ThemeToken::cardBackground, ThemeToken::outline, std::nullopt, 8, 0, -1, QMargins(12, 6, 12, 6)});
        chipRow->addWidget(c);
    }
    demo->addWidget(chips);
    auto* badgeRow = new QHBoxLayout;
    auto* icon = new QLabel(kitIconGlyph(0xE44F));
    icon->setFont(kitIconFont(28));
    setInk(icon, ThemeToken::textPrimary);
    auto* badge = new QLabel(QStringLiteral("99"));
    setInk(badge, ThemeToken::onScheme);
    setSurface(badge, {ThemeToken::error, ThemeToken::error, std::nullopt, 9, -1, 0, QMargins(6, 1, 6, 1)});
    badge->setFont(kitTextFont(11));
    badgeRow->addWidget(icon);
    // Top alignment sets the badge at the icon's upper right, and the stretch after it keeps the
    // pair at the left.
    badgeRow->addWidget(badge, 0, Qt::AlignTop);
    badgeRow->addStretch(1);
    demo->addLayout(badgeRow);
    column->addStretch(1);
    scroll->setWidget(body);
    // The stretch gives the scroll area all the height the bar leaves.
    page->addWidget(scroll, 1);
    // The cast relies on the constructor having installed a QVBoxLayout; changing that layout's
    // type means changing this line too.
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
}

}  // namespace pelvaro

#include "moc_theme_backgrounds.cpp"
