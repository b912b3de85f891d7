/*
 * Builds a sheet for trying out ornate buttons: an editable button on top and a fixed catalog of
 * presets below it. One state object holds the choices. The controls write to it and then have the
 * whole custom panel rebuilt from it, so id, preview and control values cannot drift apart. The
 * same state is turned into button options for the preview and into C++ source text for the
 * clipboard. Background thumbnails are decoded on a worker pool and kept for the process, which
 * keeps those rebuilds cheap. The catalog is built once and does not depend on the state.
 */
#include "shared/devtools/ornate_button_designer.h"

#include "core/asset_paths.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/designer_sheet.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme_icons.h"
#include "core/work_pool.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <cmath>

namespace pelvaro {

namespace {

const QColor kSheetFill(0x1F, 0x16, 0x0F);
const QColor kPanelFill(0x2A, 0x1A, 0x10);
const QColor kChipFill(0x3A, 0x26, 0x17);
const QColor kGoldDeep(0xC5, 0x8A, 0x42);
const QColor kIvory(0xFF, 0xE8, 0xBF);
const QColor kValue(0xE9, 0xC8, 0x89);
const QColor kChosenText(0x3A, 0x21, 0x0B);
const QColor kSliderInactive(0x6B, 0x4A, 0x2B);

// Sample texts shared by the editable button and some of the presets, so both show the same
// wording.
const QString kCtaTitle = QStringLiteral("VÀO TRẬN NGAY");
const QString kWideTitle = QStringLiteral("Kỳ phổ cá nhân");
const QString kWideSubtitle = QStringLiteral("Tự tạo và quản lý kỳ phổ của bạn");
const QString kSquareTitle = QStringLiteral("Khai cuộc");

// Writes a colour for the style sheet with alpha as a fraction: kChipFill at full alpha becomes
// "rgba(58,38,23,1)".
QString css(const QColor& color, double alpha = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QFont monoFont(qreal size, int weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fraction is dropped, as pixel sizes are whole numbers.
    font.setPixelSize(int(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QLabel* label(const QString& text, qreal size, int weight, const QColor& color = kIvory) {
    // Created without a parent; the layout it is added to hands it to that layout's widget, which
    // then owns it.
    auto* l = new QLabel(text);
    l->setFont(kitTextFont(size, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

QString quoted(const QString& text) {
    QString out = text;
    // Backslashes must be doubled first. In the other order the backslash put before each quote
    // would be doubled too, and the literal would end early. The text a"b comes out as "a\"b".
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

// The designer's controls, by object name and property.
QString designerSheet() {
    // The eight colours are filled in by a single arg() call, so their order there must match %1
    // to %8. The [..="true"] selectors match the boolean properties that segments() sets on its
    // buttons and scroll areas; a renamed property silently loses its style.
    return QStringLiteral(
               "QLabel#CopyableIdChip { background: %1; border: 1px solid %2; border-radius: 6px; padding: 4px 8px; color: %3; }"
               "QPushButton[designerSegment=\"true\"] { background: %1; color: %3; border: 1px solid %4; padding: 5px 12px; "
               "border-radius: 0px; }"
               "QPushButton[designerSegment=\"true\"][segmentFirst=\"true\"] { border-top-left-radius: 14px; "
               "border-bottom-left-radius: 14px; }"
               "QPushButton[designerSegment=\"true\"][segmentLast=\"true\"] { border-top-right-radius: 14px; "
               "border-bottom-right-radius: 14px; }"
               "QPushButton[designerSegment=\"true\"]:checked { background: %5; color: %6; }"
               "QScrollArea[designerStrip=\"true\"], QScrollArea[designerStrip=\"true\"] > QWidget > QWidget "
               "{ background: transparent; }"
               "QScrollArea#designer-scroll, #designer-content { background: %7; }"
               "QToolButton#designer-close { color: %3; border: none; }"
               "QLabel#designer-snack { background: #323232; color: white; border-radius: 6px; padding: 12px 16px; }"
               "QPushButton#designer-print { color: %5; border: none; padding: 4px 8px; }"
               "QPushButton#designer-print > QLabel { color: %5; }"
               "QSlider#designer-radius::groove:horizontal { height: 4px; background: %8; border-radius: 2px; }"
               "QSlider#designer-radius::sub-page:horizontal { background: %5; border-radius: 2px; }"
               "QSlider#designer-radius::handle:horizontal { background: %5; width: 16px; margin: -6px 0; border-radius: 8px; }")
        .arg(css(kChipFill), css(kGoldDeep), css(kIvory), css(kGoldDeep, 0.6), css(kValue), css(kChosenText),
             css(kSheetFill), css(kSliderInactive));
}

// Kept as text because the snippet prints it as it stands, while designerButtonOptions() parses it
// to a number. Layouts other than wide and square get 58.
QString height(OrnateButtonLayout layout) {
    switch (layout) {
    case OrnateButtonLayout::wide: return QStringLiteral("96");
    case OrnateButtonLayout::square: return QStringLiteral("154");
    default: return QStringLiteral("58");
    }
}

// Fills a widget with a colour and a border, optionally with rounded top corners only.
class Box : public QWidget {
public:
    // A fully transparent border colour means no outline; topOnly rounds the upper two corners and
    // leaves the lower edge straight.
    Box(QColor fill, QColor border, qreal radius, bool topOnly = false)
        : fill_(fill), border_(border), radius_(radius), topOnly_(topOnly) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1 px outline inside the widget and on whole pixels.
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        if (topOnly_) {
            // Pushes the lower edge down by one radius, so the rounded lower corners fall outside
            // the widget and the clip cuts them off.
            r.setBottom(r.bottom() + radius_);
            p.setClipRect(rect());
        }
        path.addRoundedRect(r, radius_, radius_);
        p.fillPath(path, fill_);
        if (border_.alpha() > 0) {
            p.setPen(QPen(border_, 1));
            p.drawPath(path);
        }
    }

private:
    QColor fill_, border_;
    qreal radius_;
    bool topOnly_;
};

// The id in a chip; a tap copies it.
class CopyableIdChip : public QLabel {
public:
    // The base class is initialised before the members, so QLabel still reads the id before it is
    // moved into id_.
    CopyableIdChip(QString id, std::function<void(const QString&)> onCopied)
        : QLabel(id), id_(std::move(id)), onCopied_(std::move(onCopied)) {
        setObjectName(QStringLiteral("CopyableIdChip"));
        setFont(monoFont(11, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        QGuiApplication::clipboard()->setText(id_);
        // Called after the clipboard has been filled, so the callback can report the copy as done.
        // An empty callback is allowed.
        if (onCopied_) onCopied_(id_);
    }

private:
    QString id_;
    std::function<void(const QString&)> onCopied_;
};

QWidget* valueRow(const QString& name, const QString& value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch goes to the name, which pushes the value to the right edge.
    layout->addWidget(label(name, 13, QFont::ExtraBold), 1);
    auto* v = new QLabel(value);
    v->setObjectName(QStringLiteral("DesignerValue"));
    v->setFont(monoFont(12, QFont::Bold));
    QPalette pal = v->palette();
    pal.setColor(QPalette::WindowText, kValue);
    v->setPalette(pal);
    layout->addWidget(v);
    return row;
}

// Puts a heading above a control, which becomes a child of the returned box. The 12 px bottom
// margin is what separates one field from the next.
QWidget* field(const QString& name, QWidget* control) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(7);
    layout->addWidget(label(name, 13, QFont::ExtraBold));
    layout->addWidget(control);
    return box;
}

// Single-choice segments in a row that scrolls sideways when too wide.
template <class E>
QWidget* segments(const QList<std::pair<E, QString>>& items, E chosen, std::function<void(E)> onChoose) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The group belongs to the row and goes away with it; being exclusive, it keeps one segment
    // checked at a time.
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    int index = 0;
    for (const auto& [value, text] : items) {
        auto* button = new QPushButton(text);
        button->setCheckable(true);
        // The checked segment comes from the value passed in. If no item equals it, the row starts
        // with none checked.
        button->setChecked(value == chosen);
        button->setFont(kitTextFont(12, QFont::Bold));
        button->setProperty("designerSegment", true);
        // The first and last flags choose which outer corners the sheet rounds. A row with a
        // single item would carry both.
        button->setProperty("segmentFirst", index == 0);
        button->setProperty("segmentLast", index == items.size() - 1);
        group->addButton(button);
        layout->addWidget(button);
        // A plain copy taken out of the structured binding, so the lambda holds its own value
        // after the loop has moved on.
        const E v = value;
        // clicked also fires for the segment that is already checked, so choosing the same value
        // again calls onChoose as well.
        QObject::connect(button, &QPushButton::clicked, row, [onChoose, v] { onChoose(v); });
        ++index;
    }
    // Takes up the spare width so the segments stay together at the left. It needs the resizable
    // scroll widget below, which widens the row to the viewport.
    layout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setProperty("designerStrip", true);
    scroll->setProperty("designerSegments", true);  // its height is set once the sheet styles the row
    return scroll;
}

// The picker's twelve thumbnails, each decoded once for the process on a
// worker: the designer opens without decoding pictures on the UI thread.
QFuture<QImage> backgroundThumbnail(int index) {
    static QHash<int, QFuture<QImage>> made;  // UI thread only
    auto it = made.find(index);
    // The future is stored as soon as the work is queued, so a second request for the same index
    // shares the running decode. The asset path is worked out here on the caller's thread, and the
    // worker gets only the finished string.
    if (it == made.end())
        it = made.insert(index, QtConcurrent::run(&workPool(), [file = assetPath(designerBackgroundAsset(index))] {
            QImageReader reader(file);
            reader.setAutoTransform(true);
            // The size is asked for before the picture is decoded, so that a wide picture can be
            // read straight into a smaller image.
            const QSize original = reader.size();
            // Pictures wider than 160 px are scaled to that width with their proportions kept:
            // 1600 x 900 becomes 160 x 90. The lower bound of 1 stops a very flat picture from
            // getting a height of 0. Narrower pictures, or those whose size is unknown, are read
            // as they are.
            if (original.isValid() && original.width() > 160)
                reader.setScaledSize(QSize(160, std::max(1, qRound(original.height() * 160.0 / original.width()))));
            const QImage image = reader.read();
            // A failed read passes on the null image, which the thumbnail answers with a plain
            // fill. Others are converted here, on the worker, to the format that paints quickly.
            return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }));
    return *it;
}

// One background thumbnail of the picker.
class BackgroundThumb : public QWidget {
public:
    BackgroundThumb(int index, bool chosen, std::function<void()> onTap)
        : index_(index), chosen_(chosen), onTap_(std::move(onTap)) {
        setFixedSize(80, 56);
        setCursor(Qt::PointingHandCursor);
        QFuture<QImage> thumbnail = backgroundThumbnail(index);
        // Each rebuild of the panel creates new thumbnails, so this is the usual path after the
        // first decode: the picture is there for the first paint and does not flicker.
        if (thumbnail.isFinished()) {
            image_ = thumbnail.result();
        } else {
            // With this widget as context the continuation runs on its thread, so image_ is not
            // touched by the worker. The guard covers a thumbnail that a rebuild has deleted while
            // its picture was still being decoded.
            QPointer<BackgroundThumb> self(this);
            (void)thumbnail.then(this, [self](const QImage& image) {
                if (!self) return;
                self->image_ = image;
                self->update();
            });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 2 px at the sides and 1 px above and below, which is room for the outer half of
        // the 2 px frame of a chosen thumbnail.
        const QRectF picture(2, 1, 76, 54);
        QPainterPath clip;
        clip.addRoundedRect(picture, 7, 7);
        p.save();
        p.setClipPath(clip);
        if (!image_.isNull()) {
            // The larger of the two ratios makes the picture cover the area. For 160 x 90 the
            // ratios are 0.475 and 0.6; 0.6 gives 96 x 54, and the clip removes 10 px at the left
            // and at the right.
            const qreal scale = std::max(picture.width() / image_.width(), picture.height() / image_.height());
            const QSizeF size(image_.width() * scale, image_.height() * scale);
            p.drawImage(QRectF(picture.center() - QPointF(size.width() / 2, size.height() / 2), size), image_);
        } else {
            p.fillRect(picture, kChipFill);
        }
        // The number plate, its top-left corner rounded.
        const QString text = QStringLiteral("bg%1").arg(index_ + 1);
        // The plate is sized from the measured text plus 10 px across and 4 px down, and sits in
        // the lower right corner of the picture.
        const QFont font = kitTextFont(10, QFont::ExtraBold);
        const QSizeF textSize = QFontMetricsF(font).size(0, text);
        const QRectF plate(picture.right() - textSize.width() - 10, picture.bottom() - textSize.height() - 4,
                           textSize.width() + 10, textSize.height() + 4);
        QPainterPath platePath;
        // The plate is extended 8 px past the picture to the right and below, so its other three
        // corners lie outside the clip and only the top-left one shows as rounded.
        platePath.addRoundedRect(plate.adjusted(0, 0, 8, 8), 6, 6);
        p.fillPath(platePath, QColor(0, 0, 0, 107));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(plate, Qt::AlignCenter, text);
        // Ends the clip before the frame is drawn; with it still active the outer half of the line
        // would be cut away.
        p.restore();
        QPainterPath frame;
        frame.addRoundedRect(picture, 8, 8);
        QColor border = chosen_ ? kIvory : kGoldDeep;
        if (!chosen_) border.setAlphaF(0.45f);
        p.setPen(QPen(border, chosen_ ? 2 : 1));
        p.drawPath(frame);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Choosing a background rebuilds the panel this thumbnail sits in. It can still return
        // from here because rebuildCustom() only schedules the old panel for deletion.
        if (event->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    int index_;
    bool chosen_;
    std::function<void()> onTap_;
    QImage image_;
};

// The frame colours, flowing in rows.
class ColorFlow : public QWidget {
public:
    explicit ColorFlow(QList<QWidget*> chips) : chips_(std::move(chips)) {
        // Takes over the chips as children, so they are deleted together with the flow.
        for (QWidget* chip : chips_) chip->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement without moving anything, so the height reported for a width is the
    // one resizeEvent() will produce.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        place(width(), true);
        // The number of rows depends on the width, so the minimum height is set again after each
        // resize to keep wrapped rows from being squeezed.
        setMinimumHeight(heightForWidth(width()));
    }

private:
    // Places the chips from left to right with 8 px gaps and returns the total height. With 32 px
    // high chips of 100, 120 and 90 px in a width of 250, the first two end at 228. The third
    // would end at 326, so it starts a new row at y = 40, and the result is 72. An empty list
    // gives 0.
    int place(int width, bool move) const {
        int x = 0, y = 0, rowHeight = 0;
        for (QWidget* chip : chips_) {
            const QSize size = chip->sizeHint();
            // The test for x > 0 keeps a chip wider than the whole row on the current line, where
            // a wrap would only leave an empty row above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + 8;
                rowHeight = 0;
            }
            if (move) chip->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + 8;
            rowHeight = std::max(rowHeight, size.height());
        }
        return y + rowHeight;
    }
    QList<QWidget*> chips_;
};

class ColorChip : public QWidget {
public:
    ColorChip(const NamedFrameColor& color, bool chosen, std::function<void()> onTap)
        : color_(color), chosen_(chosen), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        // Left margin 8, dot 18, gap 6, the text and right margin 8. The extra 1 makes up for the
        // fraction that int() cuts off the text width.
        return {int(8 + 18 + 6 + QFontMetricsF(kitTextFont(12, QFont::ExtraBold)).horizontalAdvance(color_.label) + 8 + 1),
                7 + 18 + 7};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        p.fillPath(path, kChipFill);
        QColor border = chosen_ ? kIvory : kGoldDeep;
        if (!chosen_) border.setAlphaF(0.5f);
        p.setPen(QPen(border, chosen_ ? 2 : 1));
        p.drawPath(path);
        p.setPen(QPen(kValue, 1));
        // The brush is set only after the frame has been drawn; set earlier, it would fill the
        // whole chip with the sample colour.
        p.setBrush(color_.color);
        p.drawEllipse(QRectF(8, (height() - 18) / 2.0, 18, 18));
        p.setPen(kIvory);
        p.setFont(kitTextFont(12, QFont::ExtraBold));
        // The text starts at 32, the sum of margin, dot and gap counted in sizeHint(), so the two
        // must change together.
        p.drawText(QRectF(32, 0, width() - 32, height()), Qt::AlignVCenter | Qt::AlignLeft, color_.label);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    NamedFrameColor color_;
    bool chosen_;
    std::function<void()> onTap_;
};

// One ready-made button of the catalog. The presets fill it by position, so the order of the
// fields matters and a new field needs a value at its place in every list.
struct Preset {
    QString id;
    // Counted from 0, while file names count from 1: the value 5 stands for bg6.webp.
    int background;
    uint icon;
    QString title;
    std::optional<QString> subtitle;
    OrnateButtonPalette palette;
    OrnateButtonLayout layout;
    OrnateButtonShape shape;
    OrnateButtonFrameStyle frame;
    OrnateButtonCornerStyle corner;
    OrnateButtonBorderPlacement placement;
    std::optional<qreal> height;
    bool chevron;

    OrnateButtonOptions options() const {
        // Designated initialisers have to follow the declaration order of OrnateButtonOptions.
        // Corner radius and frame colour are not set here and keep that type's defaults.
        return {.id = id, .assetPath = designerBackgroundAsset(background), .title = title, .icon = icon,
                .subtitle = subtitle, .palette = palette, .layout = layout, .height = height, .shape = shape,
                .frameStyle = frame, .cornerStyle = corner, .borderPlacement = placement, .showChevron = chevron};
    }
};

QList<Preset> listPresets() {
    using L = OrnateButtonLayout;
    using S = OrnateButtonShape;
    using F = OrnateButtonFrameStyle;
    using C = OrnateButtonCornerStyle;
    using P = OrnateButtonBorderPlacement;
    // These go one below the other, each under a chip with its id. The second to last value is an
    // optional height, given here only for the first preset.
    return {
        {"ornate.cta.play_now.chamfered", 5, MaterialIcon::autoAwesomeRounded, kCtaTitle, std::nullopt,
         OrnateButtonPalette::crimson(), L::cta, S::chamfered, F::premium, C::stepped, P::edge, 58, false},
        {"ornate.wide.personal_book.light", 0, MaterialIcon::menuBookRounded, kWideTitle, kWideSubtitle,
         OrnateButtonPalette::light(), L::wide, S::chamfered, F::balanced, C::diamond, P::inset, std::nullopt, true},
        {"ornate.wide.community.dark", 3, MaterialIcon::groupsRounded, QStringLiteral("Cộng đồng"),
         QStringLiteral("Giao lưu, theo dõi ván đấu và nhóm cờ"), OrnateButtonPalette::dark(), L::wide, S::rounded,
         F::premium, C::scroll, P::inset, std::nullopt, true},
    };
}

QList<Preset> squarePresets() {
    using L = OrnateButtonLayout;
    using S = OrnateButtonShape;
    using F = OrnateButtonFrameStyle;
    using C = OrnateButtonCornerStyle;
    using P = OrnateButtonBorderPlacement;
    // These go into the grid of the catalog, which shows no id chip; a tap on the button shows the
    // id instead.
    return {
        {"ornate.square.book.chamfered", 8, MaterialIcon::bookRounded, kSquareTitle, std::nullopt,
         OrnateButtonPalette::crimson(), L::square, S::chamfered, F::balanced, C::stepped, P::inset, std::nullopt, true},
        {"ornate.square.prize.gold", 6, MaterialIcon::emojiEventsRounded, QStringLiteral("Thành tựu"), std::nullopt,
         OrnateButtonPalette::gold(), L::square, S::rounded, F::premium, C::diamond, P::edge, std::nullopt, true},
    };
}

}  // namespace

void OrnateDesignerState::chooseLayout(OrnateButtonLayout value) {
    layout = value;
    // A radius above the new layout's limit is cut down: 40 under wide becomes 32 under cta. Going
    // back to wide does not restore the 40.
    radius = std::min<double>(radius, designerRadiusMax(value));
    // Square buttons start with the inset border, but the placement control can still change it
    // afterwards.
    if (value == OrnateButtonLayout::square) placement = OrnateButtonBorderPlacement::inset;
}

QString designerBackgroundAsset(int index) {
    // The index counts from 0 and the files from 1, so 0 gives bg1.webp and 11 gives bg12.webp.
    return QStringLiteral("assets/images/background/bg%1.webp").arg(index + 1);
}

// Also the upper end of the radius slider, so clamping and control share one limit.
int designerRadiusMax(OrnateButtonLayout layout) { return layout == OrnateButtonLayout::cta ? 32 : 48; }

// Indices, not file numbers: these are bg1, bg2 and bg12. The preview and the snippet both ask
// here, which keeps their palettes the same.
bool designerUsesLightPalette(int background) { return background == 0 || background == 1 || background == 11; }

QString designerButtonId(const OrnateDesignerState& state) {
    // value() returns a copy, which the const reference keeps alive to the end of the function. An
    // index outside the list gives a default entry instead of a failed access.
    const NamedFrameColor& color = namedFrameColors().value(state.frameColor);
    // Each arg() call fills the lowest markers left, so the order of the calls matters:
    // background, then the six names, then the radius. Background 4 and radius 23.6 give "bg5" and
    // "r24", so nearby radii can share an id.
    return QStringLiteral("ornate.custom.bg%1.%2.%3.%4.%5.%6.%7.r%8")
        .arg(state.background + 1)
        .arg(color.key, enumName(state.layout), enumName(state.shape), enumName(state.frameStyle),
             enumName(state.cornerStyle), enumName(state.placement))
        .arg(qRound(state.radius));
}

// The single translation from state to button options. The preview uses the result directly and
// the snippet prints most of its values from it.
OrnateButtonOptions designerButtonOptions(const OrnateDesignerState& state) {
    const bool cta = state.layout == OrnateButtonLayout::cta;
    const bool wide = state.layout == OrnateButtonLayout::wide;
    OrnateButtonOptions options;
    options.id = designerButtonId(state);
    options.assetPath = designerBackgroundAsset(state.background);
    // The title depends on the layout alone: cta and wide have their own, and the remaining
    // layouts take the square one.
    options.title = cta ? kCtaTitle : wide ? kWideTitle : kSquareTitle;
    options.icon = cta ? MaterialIcon::autoAwesomeRounded : MaterialIcon::menuBookRounded;
    if (wide) options.subtitle = kWideSubtitle;
    options.palette = designerUsesLightPalette(state.background) ? OrnateButtonPalette::light() : OrnateButtonPalette::crimson();
    options.layout = state.layout;
    // Parses the same text that the snippet prints, so the preview's height and the printed one
    // cannot differ.
    options.height = height(state.layout).toDouble();
    options.shape = state.shape;
    options.frameStyle = state.frameStyle;
    options.cornerStyle = state.cornerStyle;
    options.borderPlacement = state.placement;
    options.cornerRadius = state.radius;
    options.frameColor = namedFrameColors().value(state.frameColor).color;
    options.showChevron = wide;
    return options;
}

QString ornateCloneOptionsText(const OrnateDesignerState& state) {
    // Most values are taken from the real options. Icon and palette have to be named in source
    // form, so their choice is repeated below and must be changed together with
    // designerButtonOptions().
    const OrnateButtonOptions o = designerButtonOptions(state);
    const bool cta = state.layout == OrnateButtonLayout::cta;
    // The fields are printed in the order designated initialisers require, so the pasted snippet
    // compiles only while that order matches OrnateButtonOptions.
    QStringList lines{
        QStringLiteral("#include \"shared/widgets/ornate_background_button.h\""),
        QString(),
        QStringLiteral("new OrnateBackgroundButton({"),
        QStringLiteral("  .id = ") + quoted(o.id) + u',',
        QStringLiteral("  .assetPath = ") + quoted(o.assetPath) + u',',
        QStringLiteral("  .title = ") + quoted(o.title) + u',',
        QStringLiteral("  .icon = MaterialIcon::") +
            (cta ? QStringLiteral("autoAwesomeRounded") : QStringLiteral("menuBookRounded")) + u',',
    };
    // Only the wide layout has a subtitle; for the others the line is left out instead of printing
    // an empty string.
    if (o.subtitle) lines << QStringLiteral("  .subtitle = ") + quoted(*o.subtitle) + u',';
    // The radius is printed with one decimal, 24 as "24.0", while the id carries it rounded to a
    // whole number. The frame colour uses the entry's own source text.
    lines << QStringLiteral("  .palette = OrnateButtonPalette::") +
                 (designerUsesLightPalette(state.background) ? QStringLiteral("light()") : QStringLiteral("crimson()")) + u','
          << QStringLiteral("  .layout = OrnateButtonLayout::") + enumName(state.layout) + u','
          << QStringLiteral("  .height = ") + height(state.layout) + u','
          << QStringLiteral("  .shape = OrnateButtonShape::") + enumName(state.shape) + u','
          << QStringLiteral("  .frameStyle = OrnateButtonFrameStyle::") + enumName(state.frameStyle) + u','
          << QStringLiteral("  .cornerStyle = OrnateButtonCornerStyle::") + enumName(state.cornerStyle) + u','
          << QStringLiteral("  .borderPlacement = OrnateButtonBorderPlacement::") + enumName(state.placement) + u','
          << QStringLiteral("  .cornerRadius = ") + QString::number(state.radius, 'f', 1) + u','
          << QStringLiteral("  .frameColor = ") + namedFrameColors().value(state.frameColor).code + u','
          << QStringLiteral("  .showChevron = ") + (o.showChevron ? QStringLiteral("true") : QStringLiteral("false")) + u','
          << QStringLiteral("}, [] {});");
    return lines.join(u'\n');
}

OrnateButtonDesigner::OrnateButtonDesigner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OrnateButtonDesigner"));
    setAttribute(Qt::WA_TranslucentBackground);
    // One sheet for the whole designer (a sheet on each control makes every one of them resolve its style
    // on its own), set first: set last, it resolved every child already polished once more.
    setStyleSheet(designerSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: drag handle, title and close.
    auto* header = new Box(kPanelFill, Qt::transparent, 24, true);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 8, 12);
    headerLayout->setSpacing(8);
    auto* handle = new Box([] {
        QColor c = kIvory;
        c.setAlphaF(0.35f);
        return c;
    }(), Qt::transparent, 3);
    handle->setFixedSize(56, 5);
    headerLayout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(label(QStringLiteral("Ornate button catalog"), 18, QFont::ExtraBold), 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("designer-close"));
    close->setToolTip(QStringLiteral("Đóng"));
    close->setAutoRaise(true);
    close->setFont(kitIconFont(22));
    close->setText(kitIconGlyph(MaterialIcon::closeRounded));
    // The signal goes out first, then the nearest ModalLayer among the ancestors is closed.
    // Without such a layer the signal is all that happens, and the owner has to react to it.
    connect(close, &QToolButton::clicked, this, [this] {
        emit closeRequested();
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* layer = qobject_cast<ModalLayer*>(w)) {
                layer->close();
                break;
            }
    });
    titleRow->addWidget(close);
    headerLayout->addLayout(titleRow);
    layout->addWidget(header);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("designer-content"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // A lasting holder for the custom panel. Each rebuild swaps the panel inside it, while the
    // holder keeps its place above the catalog.
    customHost_ = new QWidget;
    auto* hostLayout = new QVBoxLayout(customHost_);
    hostLayout->setContentsMargins(16, 10, 16, 24);
    contentLayout->addWidget(customHost_);
    contentLayout->addWidget(buildCatalog());
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    scroll->setObjectName(QStringLiteral("designer-scroll"));
    layout->addWidget(scroll, 1);

    // A child of the designer but in no layout, so it floats over the content and showSnack() has
    // to place it.
    snack_ = new QLabel(this);
    snack_->setObjectName(QStringLiteral("designer-snack"));
    snack_->setFont(kitTextFont(14, QFont::DemiBold));
    snack_->hide();
    snackTimer_ = new QTimer(this);
    snackTimer_->setSingleShot(true);
    snackTimer_->setInterval(4000);
    connect(snackTimer_, &QTimer::timeout, snack_, &QWidget::hide);

    // Comes last because it needs the holder and its layout, which are created above.
    rebuildCustom();
}

// Each row of segments takes its height under the designer's sheet (padded).
void OrnateButtonDesigner::fitSegmentRows() {
    // Only strips marked by segments() are fitted; the background picker is a scroll area too but
    // keeps its fixed height. The row's size hint depends on the sheet's padding, so the panel
    // must already be inside the designer when this runs.
    for (auto* strip : customPanel_->findChildren<QScrollArea*>())
        if (strip->property("designerSegments").toBool()) strip->setFixedHeight(strip->widget()->sizeHint().height() + 4);
}

QSize OrnateButtonDesigner::sizeHint() const {
    const QWidget* host = window();
    // Inside another window the sheet asks for 92 percent of its height, so 1000 gives 920. As a
    // window of its own it has nothing to measure against and asks for 700.
    const int height = host && host != this ? int(host->height() * 0.92) : 700;
    return {780, height};
}

void OrnateButtonDesigner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape reaches 24 px below the widget and is clipped, so only the upper corners appear
    // rounded.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 24, 24);
    p.setClipRect(rect());
    p.fillPath(path, kSheetFill);
}

// The limit itself belongs to the wide case: 720 gives four columns, 719 gives two.
int OrnateButtonDesigner::squareColumns(qreal screenWidth) { return screenWidth >= 720 ? 4 : 2; }

void OrnateButtonDesigner::setState(const OrnateDesignerState& state) {
    // Stored as given, without the limits that chooseLayout() and chooseBackground() apply, so the
    // caller has to pass a background, radius and colour index that are in range.
    state_ = state;
    rebuildCustom();
}

void OrnateButtonDesigner::chooseLayout(OrnateButtonLayout layout) {
    // The state adjusts radius and placement to the new layout first, so the rebuild already sees
    // values that fit.
    state_.chooseLayout(layout);
    rebuildCustom();
}

void OrnateButtonDesigner::chooseBackground(int index) {
    // Matches the twelve thumbnails of the picker: 12 becomes 11 and -1 becomes 0.
    state_.background = std::clamp(index, 0, 11);
    rebuildCustom();
}

// isVisible() is also false while the designer itself is not shown, so the text is empty then as
// well.
QString OrnateButtonDesigner::snackText() const { return snack_->isVisible() ? snack_->text() : QString(); }

void OrnateButtonDesigner::showSnack(const QString& text) {
    snack_->setText(text);
    // The label must take its new size before it is moved, since centring and the 16 px distance
    // from the bottom are computed from it.
    snack_->adjustSize();
    snack_->move((width() - snack_->width()) / 2, height() - snack_->height() - 16);
    snack_->show();
    snack_->raise();
    // Starting a running timer begins the wait anew, so a message that replaces another still gets
    // its full four seconds.
    snackTimer_->start();
}

void OrnateButtonDesigner::printOptions() {
    const QString text = ornateCloneOptionsText(state_);
    // noquote() prints the snippet with its own quotes and line breaks; otherwise they would be
    // escaped in the log.
    qDebug().noquote() << QStringLiteral("\n===== OrnateBackgroundButton clone options =====\n") + text + u'\n';
    // The clipboard takes the text at once here; the page is still on screen.
    QGuiApplication::clipboard()->setText(text);
    showSnack(QStringLiteral("Đã in options ra log và copy snippet"));
}

// Replaces the whole panel after a change of state. It often runs inside a signal or mouse event
// of a widget in the old panel, which therefore must not be deleted on the spot.
void OrnateButtonDesigner::rebuildCustom() {
    if (customPanel_) {
        // Hidden at once so the layout gives it no more room; the deletion waits until control is
        // back in the event loop.
        customPanel_->hide();
        customPanel_->deleteLater();
    }
    customPanel_ = buildCustomPanel();
    customHost_->layout()->addWidget(customPanel_);
    // Must follow addWidget(), as the rows get the designer's style only once the panel is part of
    // it.
    fitSegmentRows();
}

// Builds the panel from the current state and changes nothing in it; only the handlers connected
// here do so later. It also sets preview_ to the new button.
QWidget* OrnateButtonDesigner::buildCustomPanel() {
    auto* panel = new Box(kPanelFill, [] {
        QColor c = kGoldDeep;
        c.setAlphaF(0.5f);
        return c;
    }(), 10);
    panel->setObjectName(QStringLiteral("designer-custom"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("Custom button"), 16, QFont::ExtraBold), 1);
    top->addWidget(buildPrintButton());
    col->addLayout(top);
    col->addSpacing(10);
    // The guarded pointer makes the copy message a no-op if the designer has gone by the time the
    // callback runs.
    QPointer<OrnateButtonDesigner> self(this);
    auto copied = [self](const QString& id) {
        if (self) self->showSnack(QStringLiteral("Đã copy: ") + id);
    };
    col->addWidget(new CopyableIdChip(designerButtonId(state_), copied), 0, Qt::AlignLeft);
    col->addSpacing(10);

    preview_ = new OrnateBackgroundButton(designerButtonOptions(state_), [] {});
    preview_->setObjectName(QStringLiteral("designer-preview"));
    // A square button gets a fixed width and stays at the left, while the other layouts stretch
    // across the panel.
    if (state_.layout == OrnateButtonLayout::square) {
        preview_->setFixedWidth(156);
        col->addWidget(preview_, 0, Qt::AlignLeft);
    } else {
        col->addWidget(preview_);
    }
    col->addSpacing(18);

    col->addWidget(valueRow(QStringLiteral("Nền background"), QStringLiteral("bg%1").arg(state_.background + 1)));
    col->addSpacing(8);
    auto* thumbs = new QWidget;
    auto* thumbRow = new QHBoxLayout(thumbs);
    thumbRow->setContentsMargins(0, 0, 0, 0);
    thumbRow->setSpacing(8);
    // The count has to agree with the clamp in chooseBackground() and with the number of
    // background files.
    for (int i = 0; i < 12; ++i)
        thumbRow->addWidget(new BackgroundThumb(i, i == state_.background, [this, i] { chooseBackground(i); }));
    auto* thumbScroll = new QScrollArea;
    thumbScroll->setObjectName(QStringLiteral("BackgroundPicker"));
    // The strip is not resizable, so the row keeps its own width of 12 x 80 + 11 x 8 = 1048 px and
    // scrolls. The thumbnails must be in the row before this call, which takes its size from them.
    thumbScroll->setWidget(thumbs);
    thumbScroll->setFrameShape(QFrame::NoFrame);
    thumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    thumbScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly the height of a thumbnail, which works because both scroll bars are switched off.
    thumbScroll->setFixedHeight(56);
    thumbScroll->setProperty("designerStrip", true);
    col->addWidget(thumbScroll);
    col->addSpacing(18);

    col->addWidget(valueRow(QStringLiteral("Màu viền"), namedFrameColors().value(state_.frameColor).label));
    col->addSpacing(8);
    QList<QWidget*> chips;
    // The chip's position in the list is what the state stores, so reordering the named colours
    // changes what a stored index means.
    for (int i = 0; i < namedFrameColors().size(); ++i)
        chips << new ColorChip(namedFrameColors()[i], i == state_.frameColor, [this, i] {
            state_.frameColor = i;
            rebuildCustom();
        });
    auto* flow = new ColorFlow(chips);
    flow->setObjectName(QStringLiteral("BorderColorPicker"));
    col->addWidget(flow);
    col->addSpacing(18);

    using L = OrnateButtonLayout;
    // Goes through chooseLayout() because a new layout also affects radius and placement. The
    // fields below write their one value directly and rebuild.
    col->addWidget(field(QStringLiteral("Layout"),
                         segments<L>({{L::cta, "CTA"}, {L::wide, "Ngang"}, {L::square, "Vuông"}}, state_.layout,
                                     [this](L v) { chooseLayout(v); })));
    using S = OrnateButtonShape;
    col->addWidget(field(QStringLiteral("Dáng button"),
                         segments<S>({{S::chamfered, "Khuyết góc"}, {S::rounded, "Bo góc"}, {S::concave, "Lõm vào"}},
                                     state_.shape, [this](S v) {
                                         state_.shape = v;
                                         rebuildCustom();
                                     })));

    col->addWidget(field(QStringLiteral("Radius viền"), buildRadiusSlider()));

    using F = OrnateButtonFrameStyle;
    col->addWidget(field(QStringLiteral("Kiểu viền"),
                         segments<F>({{F::premium, "Đậm"}, {F::balanced, "Cân bằng"}, {F::simple, "Đơn"}, {F::single, "1 nét"}},
                                     state_.frameStyle, [this](F v) {
                                         state_.frameStyle = v;
                                         rebuildCustom();
                                     })));
    using C = OrnateButtonCornerStyle;
    col->addWidget(field(QStringLiteral("Hoa văn góc"),
                         segments<C>({{C::stepped, "Bậc"},
                                      {C::diamond, "Thoi"},
                                      {C::scroll, "Cuộn"},
                                      {C::leaf, "Lá"},
                                      {C::cloud, "Mây"},
                                      {C::bracket, "Móc"},
                                      {C::none, "Tắt"}},
                                     state_.cornerStyle, [this](C v) {
                                         state_.cornerStyle = v;
                                         rebuildCustom();
                                     })));
    using P = OrnateButtonBorderPlacement;
    // Both placements are offered for every layout, including square, where choosing the layout
    // has only preset the inset one.
    col->addWidget(field(QStringLiteral("Vị trí viền"),
                         segments<P>({{P::edge, "Sát ngoài"}, {P::inset, "Dịch vào"}}, state_.placement, [this](P v) {
                             state_.placement = v;
                             rebuildCustom();
                         })));
    return panel;
}

// "Print options": an icon glyph and a label over a flat button.
QPushButton* OrnateButtonDesigner::buildPrintButton() {
    auto* print = new QPushButton;
    print->setObjectName(QStringLiteral("designer-print"));
    print->setFlat(true);
    print->setCursor(Qt::PointingHandCursor);
    {
        // Icon glyph and label in one button: two labels over a flat button.
        auto* inner = new QHBoxLayout(print);
        inner->setContentsMargins(8, 0, 8, 0);
        inner->setSpacing(6);
        auto* glyph = new QLabel(kitIconGlyph(MaterialIcon::printRounded));
        glyph->setFont(kitIconFont(18));
        auto* text = new QLabel(QStringLiteral("Print options"));
        text->setFont(kitTextFont(14, QFont::Bold));
        // Lets mouse events fall through to the button; otherwise a click on the icon or the text
        // would not press it.
        for (QLabel* l : {glyph, text}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(glyph);
        inner->addWidget(text);
        // A push button takes its size hint from its own text and icon, which are empty here, so
        // the room for the two labels has to be set by hand.
        print->setMinimumSize(inner->sizeHint().width() + 4, 32);
    }
    connect(print, &QPushButton::clicked, this, &OrnateButtonDesigner::printOptions);
    return print;
}

// The corner radius: taken on release, or at once from the keyboard.
QWidget* OrnateButtonDesigner::buildRadiusSlider() {
    auto* radiusBox = new QWidget;
    auto* radiusCol = new QVBoxLayout(radiusBox);
    radiusCol->setContentsMargins(0, 0, 0, 0);
    radiusCol->addWidget(valueRow(QStringLiteral("Độ bo/cắt góc"), QString::number(qRound(state_.radius))));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("designer-radius"));
    // Range and value are set before the signals are connected, so filling the slider does not
    // start another rebuild.
    slider->setRange(0, designerRadiusMax(state_.layout));
    slider->setSingleStep(1);
    slider->setValue(qRound(state_.radius));
    slider->setToolTip(QString::number(qRound(state_.radius)));
    // The end of a drag: only now is the value stored. Dragging from 20 to 30 causes one rebuild,
    // with 30.
    connect(slider, &QSlider::sliderReleased, this, [this, slider] {
        state_.radius = slider->value();
        rebuildCustom();
    });
    connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        // During a drag the change is ignored, because a rebuild would replace the slider while
        // the user is still holding it.
        if (slider->isSliderDown()) return;
        state_.radius = value;
        // The value is stored at once but the rebuild waits for the event loop, so the slider can
        // finish the key or wheel event that changed it.
        QTimer::singleShot(0, this, [this] { rebuildCustom(); });
    });
    radiusCol->addWidget(slider);
    return radiusBox;
}

// Called once from the constructor. Its parts do not read the state, so changes in the custom
// panel leave it as it is.
QWidget* OrnateButtonDesigner::buildCatalog() {
    auto* catalog = new QWidget;
    auto* col = new QVBoxLayout(catalog);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Captures the local column by reference, so it may be used only within this function.
    auto section = [&](const QString& text) {
        auto* title = label(text, kTitleMediumSize, QFont::ExtraBold);
        title->setContentsMargins(16, 0, 16, 0);
        col->addWidget(title);
    };
    QPointer<OrnateButtonDesigner> self(this);
    // Taps on preset buttons only show their id; copying is left to the chips.
    auto tapped = [self](const QString& id) {
        if (self) self->showSnack(id);
    };

    section(QStringLiteral("Mẫu có sẵn"));
    auto* list = new QWidget;
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(16, 10, 16, 20);
    listCol->setSpacing(14);
    for (const Preset& preset : listPresets()) {
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("PresetTile"));
        auto* tileCol = new QVBoxLayout(tile);
        tileCol->setContentsMargins(0, 0, 0, 0);
        tileCol->setSpacing(7);
        tileCol->addWidget(new CopyableIdChip(preset.id, [self](const QString& id) {
            if (self) self->showSnack(QStringLiteral("Đã copy: ") + id);
        }), 0, Qt::AlignLeft);
        // The list of presets is a temporary that ends with the loop, so the tap handler needs a
        // copy of the id.
        const QString id = preset.id;
        tileCol->addWidget(new OrnateBackgroundButton(preset.options(), [tapped, id] { tapped(id); }));
        listCol->addWidget(tile);
    }
    col->addWidget(list);

    section(QStringLiteral("Button vuông"));
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(16, 10, 16, 20);
    gridLayout->setSpacing(12);
    // Read once while the catalog is being built; a later change of width does not rearrange the
    // grid.
    const int columns = squareColumns(screenWidthOf(this));
    int index = 0;
    for (const Preset& preset : squarePresets()) {
        const QString id = preset.id;
        auto* button = new OrnateBackgroundButton(preset.options(), [tapped, id] { tapped(id); });
        // Derives the width from the button's own height: a hint of 154 px gives 120.12, rounded
        // to 120.
        button->setFixedWidth(int(std::round(button->sizeHint().height() * 0.78)));
        // Fills row by row; with two columns a third preset would start the second row.
        gridLayout->addWidget(button, index / columns, index % columns, Qt::AlignLeft);
        ++index;
    }
    // Every column gets the same share, including empty ones, so two buttons in a grid of four
    // stay in the left half instead of spreading out.
    for (int c = 0; c < columns; ++c) gridLayout->setColumnStretch(c, 1);
    col->addWidget(grid);

    section(QStringLiteral("Bottom navigation"));
    auto* nav = new QWidget;
    nav->setObjectName(QStringLiteral("OrnateNavPreview"));
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(16, 10, 16, 28);
    navRow->setSpacing(4);
    const std::pair<uint, QString> items[] = {{MaterialIcon::sportsEsportsRounded, QStringLiteral("Chơi cờ")},
                                              {MaterialIcon::chatBubbleRounded, QStringLiteral("Cộng đồng")},
                                              {MaterialIcon::homeRounded, QStringLiteral("Trang chủ")},
                                              {MaterialIcon::menuBookRounded, QStringLiteral("Học cờ")},
                                              {MaterialIcon::personRounded, QStringLiteral("Hồ sơ")}};
    for (int i = 0; i < 5; ++i) {
        // The middle item is shown as selected, with the light palette on bg1, while the others
        // are dark on bg4. The ids of the others keep their position, so item.2 does not occur.
        const bool selected = i == 2;
        OrnateButtonOptions o{.id = selected ? QStringLiteral("ornate.nav.home.selected") : QStringLiteral("ornate.nav.item.%1").arg(i),
                              .assetPath = designerBackgroundAsset(selected ? 0 : 3),
                              .title = items[i].second,
                              .icon = items[i].first,
                              .palette = selected ? OrnateButtonPalette::light() : OrnateButtonPalette::dark(),
                              .layout = OrnateButtonLayout::nav,
                              .shape = OrnateButtonShape::nav,
                              .frameStyle = OrnateButtonFrameStyle::simple,
                              .cornerStyle = OrnateButtonCornerStyle::none,
                              .borderPlacement = OrnateButtonBorderPlacement::inset,
                              .selected = selected};
        // The preview does not navigate: a tap runs an empty handler.
        auto* button = new OrnateBackgroundButton(o, [] {});
        button->setFixedHeight(82);
        navRow->addWidget(button, 1);
    }
    col->addWidget(nav);
    return catalog;
}

QWidget* makeButtonBackgroundTestPage(AppRouter* router) {
    // The launcher receives a factory, not a finished designer, so the designer is created with
    // whatever parent the launcher passes in.
    return new DesignerSheetLauncher(router, [](QWidget* parent) { return new OrnateButtonDesigner(parent); });
}

}  // namespace pelvaro

#include "moc_ornate_button_designer.cpp"
