#include "shared/widgets/widget_support.h"

#include <QMouseEvent>

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/work_pool.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCache>
#include <QEvent>
#include <algorithm>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QLayout>
#include <QMutex>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace pelvaro {

namespace {

// Process-wide on purpose: it holds only pixels decoded from files, the same
// for every container, so sharing it costs no isolation and saves decoding.
// A screen's pictures stay held by its widgets while it shows; the budget is
// what closed screens leave for a revisit, a few backgrounds' worth.
constexpr qsizetype kImageBudgetKiB = 24 * 1024;
QCache<QString, QImage>& imageCache() {
    static QCache<QString, QImage> cache(kImageBudgetKiB);  // cost in KiB
    return cache;
}

// The pictures of a screen shown between all the others (the home), kept
// whatever those decode: their share comes off the budget above, so keeping
// them costs no memory over it. Each file keeps its last few sizes.
struct KeptImages {
    QSet<QString> files;
    QHash<QString, QImage> images;      // by key
    QHash<QString, QStringList> sizes;  // the keys of each file, newest last
    qsizetype kib = 0;
};
KeptImages& keptImages() {
    static KeptImages kept;
    return kept;
}

void keepImage(const QString& file, const QString& key, const QImage& image) {
    KeptImages& kept = keptImages();
    kept.images.insert(key, image);
    kept.kib += image.sizeInBytes() / 1024;
    QStringList& keys = kept.sizes[file];
    keys.append(key);
    while (keys.size() > 3) kept.kib -= kept.images.take(keys.takeFirst()).sizeInBytes() / 1024;
    imageCache().setMaxCost(std::max<qsizetype>(kImageBudgetKiB / 4, kImageBudgetKiB - kept.kib));
}

// Icons, flags and thumbnails keep a budget of their own: backgrounds of
// megabytes each would push hundreds of them out, and a walk through the
// screens decoded every small picture again.
constexpr qsizetype kSmallImageKiB = 256;
QCache<QString, QImage>& smallImageCache() {
    static QCache<QString, QImage> cache(4 * 1024);  // cost in KiB
    return cache;
}

QString resolvePath(const QString& path) {
    if (path.startsWith(u':') || QFileInfo(path).isAbsolute()) return path;
    return assetPath(path);
}

}  // namespace

namespace {

// The last picture decoded of each file, and the box it was decoded for:
// what a painter at a new size shows until the picture for that size is
// decoded.
struct Fitted {
    QSize box;
    QImage image;
};
QHash<QString, Fitted>& lastFitted() {
    static QHash<QString, Fitted> last;
    return last;
}
// A file's picture asked at a size not decoded yet: the newest size, who
// asked, the wait for the size to settle and the decodes under way. While
// any of these is owed the app is not idle: a screen showing a stand-in has
// not settled.
struct Fitting {
    QSize box;
    QList<QPointer<QWidget>> asking;
    QTimer* settle = nullptr;
    int decoding = 0;
    bool owed = false;
};
QHash<QString, Fitting>& fittings() {
    static QHash<QString, Fitting> all;
    return all;
}
void countOwed(Fitting& f) {
    const bool owed = (f.settle && f.settle->isActive()) || f.decoding > 0;
    if (owed != f.owed) addPendingWork(owed ? 1 : -1);
    f.owed = owed;
}
QAtomicInt& paintingThreadDecodes() {
    static QAtomicInt count;
    return count;
}

QString imageKey(const QString& file, const QSize& box) {
    // Without a width the picture is not scaled, whatever the height: one entry.
    const QSize keyed = box.width() > 0 ? box : QSize();
    return file + u'@' + QString::number(keyed.width()) + u'x' + QString::number(keyed.height());
}

}  // namespace

QImage cachedDecodedImage(const QString& path, const QSize& box) {
    if (path.isEmpty()) return {};
    const QString file = resolvePath(path);
    const QString key = imageKey(file, box);
    KeptImages& kept = keptImages();
    if (const auto it = kept.images.constFind(key); it != kept.images.constEnd()) return *it;
    if (QImage* hit = smallImageCache().object(key)) return *hit;
    if (!imageCache().contains(key)) return {};
    const QImage image = *imageCache().object(key);
    if (kept.files.contains(file)) {
        imageCache().remove(key);
        keepImage(file, key, image);
    }
    return image;
}

void storeDecodedImage(const QString& path, const QSize& box, const QImage& image) {
    if (path.isEmpty() || image.isNull()) return;
    const QString file = resolvePath(path);
    const QString key = imageKey(file, box);
    KeptImages& kept = keptImages();
    if (kept.images.contains(key)) return;
    if (kept.files.contains(file)) {
        keepImage(file, key, image);
        return;
    }
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    QCache<QString, QImage>& cache = kib <= kSmallImageKiB ? smallImageCache() : imageCache();
    cache.insert(key, new QImage(image), std::min(kib, cache.maxCost()));
}

QImage decodedImage(const QString& path, const QSize& box) {
    if (path.isEmpty()) return {};
    if (QImage hit = cachedDecodedImage(path, box); !hit.isNull()) return hit;
    const QImage image = decodeImageFile(path, box);
    storeDecodedImage(path, box, image);
    return image;
}

QImage fittedImage(const QString& path, const QSize& box, QWidget* context, bool* standIn) {
    if (standIn) *standIn = false;
    if (path.isEmpty()) return {};
    const QString file = resolvePath(path);
    // Kept only for the files painters ask here, so the cache's budget still
    // bounds every other picture.
    if (QImage hit = cachedDecodedImage(path, box); !hit.isNull()) {
        lastFitted()[file] = {box, hit};
        return hit;
    }
    const Fitted last = lastFitted().value(file);
    // The cache dropped it, but it is the last one painted: no stand-in.
    if (!last.image.isNull() && last.box == box) return last.image;
    if (last.image.isNull() || !context) {
        const QImage image = decodedImage(path, box);
        if (!image.isNull()) lastFitted()[file] = {box, image};
        return image;
    }
    if (standIn) *standIn = true;
    // Decoded once the size has settled: the sizes a dragged window edge
    // passes through are never decoded, and the workers stay off the cores
    // the repaints need meanwhile.
    Fitting& f = fittings()[file];
    const bool newBox = f.box != box;
    f.box = box;
    if (!f.asking.contains(context)) f.asking.append(context);
    if (!f.settle) {
        f.settle = new QTimer(QCoreApplication::instance());
        f.settle->setSingleShot(true);
        f.settle->setInterval(100);
        QObject::connect(f.settle, &QTimer::timeout, [file] {
            Fitting& due = fittings()[file];
            const QSize wanted = due.box;
            const QList<QPointer<QWidget>> asking = std::exchange(due.asking, {});
            ++due.decoding;
            countOwed(due);
            workPool().start([file, wanted, asking] {
                const QImage image = decodeImageFile(file, wanted);
                QCoreApplication* app = QCoreApplication::instance();
                if (!app) return;
                QMetaObject::invokeMethod(
                    app,
                    [file, wanted, asking, image] {
                        storeDecodedImage(file, wanted, image);
                        if (!image.isNull()) lastFitted()[file] = {wanted, image};
                        for (const QPointer<QWidget>& w : asking)
                            if (w) w->update();
                        Fitting& done = fittings()[file];
                        --done.decoding;
                        countOwed(done);
                    },
                    Qt::QueuedConnection);
            });
        });
    }
    // Only a new size waits again: a painter asking each frame (under a
    // running animation) would otherwise put the decode off for ever.
    if (newBox || !f.settle->isActive()) f.settle->start();
    countOwed(f);
    return last.image;
}

int decodesOnThePaintingThread() { return paintingThreadDecodes().loadRelaxed(); }

namespace {
QMutex& opaqueMutex() {
    static QMutex m;
    return m;
}
QSet<QString>& opaqueFiles() {
    static QSet<QString> files;
    return files;
}
}  // namespace

void decodeOpaque(const QStringList& paths) {
    const QMutexLocker lock(&opaqueMutex());
    for (const QString& path : paths) opaqueFiles().insert(resolvePath(path));
}

void keepDecodedImages(const QStringList& paths) {
    for (const QString& path : paths) keptImages().files.insert(resolvePath(path));
}

QImage decodeImageFile(const QString& path, const QSize& box) {
    if (path.isEmpty()) return {};
    if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread())
        paintingThreadDecodes().ref();
    const QString file = resolvePath(path);
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && box.width() > 0) {
        qreal scale = qreal(box.width()) / original.width();
        if (box.height() > 0) scale = std::max(scale, qreal(box.height()) / original.height());
        scale = std::min(scale, 1.0);
        reader.setScaledSize(QSize(std::max(1, qRound(original.width() * scale)), std::max(1, qRound(original.height() * scale))));
    }
    const QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.format() == QImage::Format_RGB32) {
        const QMutexLocker lock(&opaqueMutex());
        if (opaqueFiles().contains(file)) return image;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {
class SearchGlyph : public QWidget {
public:
    explicit SearchGlyph(QLineEdit* field) : QWidget(field), field_(field) {
        setObjectName(QStringLiteral("searchGlyph"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor ink = property("ink").value<QColor>();
        if (!ink.isValid()) {
            ink = field_->palette().color(QPalette::Text);
            ink.setAlphaF(ink.alphaF() * 0.55);
        }
        p.setPen(ink);
        p.setFont(kitIconFont(height()));
        p.drawText(rect(), Qt::AlignCenter, kitIconGlyph(0xE8B6));
    }

private:
    void place() {
        const int side = std::clamp(field_->height() / 2, 14, 22);
        setGeometry(kInset, (field_->height() - side) / 2, side, side);
        // The text from past the glyph's own inset, not from its width alone.
        const int room = kInset + side + 6;
        const QMargins m = field_->textMargins();
        if (m.left() != room) field_->setTextMargins(room, m.top(), m.right(), m.bottom());
    }
    static constexpr int kInset = 12;
    QLineEdit* field_;
};
}  // namespace

void addSearchGlyph(QLineEdit* edit) {
    if (!edit || edit->findChild<QWidget*>(QStringLiteral("searchGlyph"), Qt::FindDirectChildrenOnly)) return;
    new SearchGlyph(edit);
}

void setSearchGlyphInk(QLineEdit* edit, const QColor& ink) {
    QWidget* glyph = edit ? edit->findChild<QWidget*>(QStringLiteral("searchGlyph"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!glyph) return;
    glyph->setProperty("ink", ink);
    glyph->update();
}

QString kitIconGlyph(uint materialCodePoint) {
    // Toolkit code points of the kit's own icons that differ from the font's.
    static const QHash<uint, uint> aliases{
        {0xF63B, 0xE5CC},  // chevron_right_rounded
        {0xE156, 0xE5CA},  // check
        {0xE37A, 0xE518},  // light_mode
        {0xE1B0, 0xE51C},  // dark_mode
        {0xE44F, 0xE7F4},  // notifications
    };
    materialCodePoint = aliases.value(materialCodePoint, materialCodePoint);
    if (hasIconGlyph(materialCodePoint)) return iconGlyph(materialCodePoint);
    // Not in the app's table: taken as a code point of the bundled icon font itself.
    const char32_t cp = materialCodePoint;
    return QString::fromUcs4(&cp, 1);
}

QFont kitIconFont(qreal pixelSize) {
    AppFonts::load();
    return AppFonts::iconFont(pixelSize);
}

QFont kitTextFont(qreal pixelSize, int weight) {
    AppFonts::load();
    return AppFonts::textFont(pixelSize, weight);
}

QIcon kitGlyphIcon(uint materialCodePoint, const QColor& colour, int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour);
    p.setFont(kitIconFont(size));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, kitIconGlyph(materialCodePoint));
    p.end();
    return QIcon(pixmap);
}

QString richTextLineHeight(const QFont& font, qreal factor) {
    const QFontMetricsF metrics(font);
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const qreal natural = metrics.height();
    const int percent = natural > 0 ? qRound(100 * factor * size / natural) : qRound(100 * factor);
    return QStringLiteral("line-height:%1%").arg(std::max(100, percent));
}

qreal devicePixelRatioOf(const QWidget* widget) {
    if (widget) return widget->devicePixelRatioF();
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

qreal screenWidthOf(const QWidget* widget) {
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen && qGuiApp) screen = qGuiApp->primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}

void useThinScrollBars(QWidget* scrollArea) {
    // The application's sheet draws them (AppTheme::styleSheet): no sheet of its own to resolve.
    scrollArea->setProperty("thinGoldBars", true);
    for (QWidget* bar : scrollArea->findChildren<QScrollBar*>()) {
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
    }
}

namespace {

// Keeps a bar in step with a scroll area's own (turned off) bar, placed beside the area.
class BesideBar : public QObject {
public:
    BesideBar(QAbstractScrollArea* area, QWidget* host, int gap) : QObject(area), area_(area), host_(host), gap_(gap) {
        holder_ = new QWidget(host);
        holder_->setObjectName(QStringLiteral("besideScrollBar"));
        holder_->setProperty("thinGoldBars", true);
        bar_ = new QScrollBar(Qt::Vertical, holder_);
        QScrollBar* own = area->verticalScrollBar();
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(own, &QScrollBar::rangeChanged, this, [this](int lo, int hi) {
            bar_->setRange(lo, hi);
            place();
        });
        connect(own, &QScrollBar::valueChanged, bar_, &QScrollBar::setValue);
        connect(bar_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        bar_->setRange(own->minimum(), own->maximum());
        bar_->setValue(own->value());
        // Its place follows the area's, relative to every widget up to the host.
        for (QWidget* w = area; w && w != host; w = w->parentWidget()) w->installEventFilter(this);
        holder_->hide();
        place();
    }
    ~BesideBar() override { delete holder_.data(); }
    QWidget* holder() const { return holder_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move: case QEvent::Resize: case QEvent::Show: case QEvent::Hide: place(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        QScrollBar* own = area_->verticalScrollBar();
        QWidget* parent = area_->parentWidget();
        // A page sliding in or out of its stack takes no bar with it.
        const bool whole = parent && parent->rect().contains(area_->geometry());
        if (!holder_) return;
        if (!area_->isVisibleTo(host_) || !whole || own->maximum() <= 0) {
            holder_->hide();
            return;
        }
        const QPoint at = area_->mapTo(host_, QPoint(area_->width() + gap_, 0));
        bar_->ensurePolished();
        const int width = std::max(1, bar_->sizeHint().width());
        holder_->setGeometry(at.x(), at.y(), width, area_->height());
        bar_->setGeometry(0, 0, width, area_->height());
        bar_->setPageStep(own->pageStep());
        bar_->setSingleStep(own->singleStep());
        holder_->show();
        holder_->raise();
    }

    QAbstractScrollArea* area_;
    QWidget* host_;
    int gap_;
    QPointer<QWidget> holder_;
    QScrollBar* bar_ = nullptr;
};

}  // namespace

QWidget* keepScrollBarBeside(QAbstractScrollArea* area, QWidget* host, int gap) {
    return (new BesideBar(area, host, gap))->holder();
}

QColor roleColour(const QObject* context, ThemeToken role, qreal opacity) {
    QColor c = themeToken(AppColors::of(context).brightness(), visualStyleOf(context), role);
    if (opacity >= 0) c.setAlphaF(float(opacity));
    return c;
}


void setTextColour(QWidget* widget, const QColor& colour) {
    // Kept on the widget, so a new application sheet's repolish gives it again.
    widget->setProperty(ControlStyle::kInkTokenProperty, QVariant());
    widget->setProperty(ControlStyle::kInkColourProperty, colour);
    ControlStyle::paintInk(widget);
}

void useSheetControlColors(QWidget* root, const QColor& ink, const QColor& givenAccent, const QColor& givenOnAccent) {
    const QColor accent = givenAccent.isValid() ? givenAccent : roleColour(root, ThemeToken::gold);
    const QColor onAccent = givenOnAccent.isValid() ? givenOnAccent : roleColour(root, ThemeToken::inkOnGold);
    QPalette pal = root->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Highlight, accent);
        pal.setColor(group, QPalette::HighlightedText, onAccent);
        pal.setColor(group, QPalette::WindowText, ink);
    }
    root->setPalette(pal);
    // Under the app's style sheet the palette stops at root; the control style reads these.
    root->setProperty(ControlStyle::kInkProperty, ink);
    root->setProperty(ControlStyle::kAccentProperty, accent);
    root->setProperty(ControlStyle::kOnAccentProperty, onAccent);
}

bool isTapInside(const QWidget* widget, const QMouseEvent* event) {
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

QString comboBoxSheet(const QColor& text, const QColor& field, const QColor& border, const QColor& accent) {
    const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    QColor selection = accent;
    selection.setAlphaF(0.25);
    return QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3; border-radius: 10px;"
                          " padding: 6px 12px; min-height: 22px; }"
                          "QComboBox:focus, QComboBox:hover { border-color: %4; }"
                          "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                          " width: 28px; border: none; background: transparent; }"
                          "QComboBox::down-arrow { image: url(%6); width: 12px; height: 8px; }"
                          "QComboBox QAbstractItemView { color: %1; background: %2; border: 1px solid %3;"
                          " selection-background-color: %5; selection-color: %1; outline: none; padding: 4px; }")
        .arg(css(text), css(field), css(border), css(accent), css(selection),
             assetPath(QStringLiteral("images/Icons/combo_arrow_%1.svg")
                           .arg(relativeLuminance(text) > 0.4 ? QStringLiteral("light") : QStringLiteral("dark"))));
}

QLinearGradient parchmentGradient(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::headerCardTop));
    g.setColorAt(1, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::headerCardFoot));
    return g;
}

QLinearGradient headerCardGradient(const QRectF& r, bool dark) {
    if (!dark) return parchmentGradient(r);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetFill));
    g.setColorAt(1, themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetFillEnd));
    return g;
}

namespace {

// What a widget's texts, colours and sizes depend on: the text table, the
// theme, the visual style and the window's scaling.
struct Look {
    const void* table = nullptr;
    int brightness = -1;
    int color = -1;
    int style = -1;
    ScreenScale scale;
    bool operator==(const Look&) const = default;
};

Look lookOf(const QWidget* widget) {
    Look look;
    if (ProviderContainer* c = containerOf(widget)) {
        look.table = c->read(appLocalizationsProvider);
        look.style = int(c->read(visualStyleProvider));
        look.scale = c->read(screenScaleProvider);
    }
    if (const ThemeController* theme = themeControllerOf(widget)) {
        look.brightness = int(theme->brightness());
        look.color = int(theme->themeColor());
    }
    return look;
}

// Runs one widget's look setup again. Theme, style and texts change seldom and
// apply at once. The scaling changes with every step of a dragged window edge:
// it applies once per turn of the event loop, ahead of the frame already asked
// for, and a hidden widget takes it when it is next shown.
class LookRunner : public QObject {
public:
    LookRunner(QWidget* widget, const ScreenScale& scale, std::function<void()> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)), latest_(scale), applied_(scale) {}

    void runNow() {
        applied_ = latest_;
        apply_();
    }

    void scaleChanged(const ScreenScale& scale) {
        latest_ = scale;
        if (due_) return;
        due_ = true;
        if (widget_->isVisible())
            QCoreApplication::postEvent(this, new QEvent(flushType()), Qt::HighEventPriority);
        else
            waitForShow();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != flushType()) return QObject::event(e);
        flush();
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ && e->type() == QEvent::Show) {
            widget_->removeEventFilter(this);
            waiting_ = false;
            flush();
        }
        return false;
    }

private:
    static QEvent::Type flushType() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void flush() {
        if (!due_) return;
        if (!widget_->isVisible()) return waitForShow();
        due_ = false;
        if (latest_ != applied_) runNow();
    }

    void waitForShow() {
        if (waiting_) return;
        waiting_ = true;
        widget_->installEventFilter(this);
    }

    QWidget* widget_;
    std::function<void()> apply_;
    ScreenScale latest_, applied_;
    bool due_ = false;
    bool waiting_ = false;
};

}  // namespace

// The texts come from the table pickText reads, so when that is another
// container's, its change counts too.
void listenToLook(QWidget* widget, ProviderContainer& c, std::function<void()> apply) {
    auto* runner = new LookRunner(widget, c.read(screenScaleProvider), std::move(apply));
    if (auto* theme = c.read(themeControllerProvider).get())
        QObject::connect(theme, &ThemeController::changed, runner, [runner] { runner->runNow(); });
    c.listen(appLocalizationsProvider, runner, [runner](const auto&) { runner->runNow(); });
    c.listen(visualStyleProvider, runner, [runner](const auto&) { runner->runNow(); });
    // Sizes taken from the scaling when built would keep the first window's.
    c.listen(screenScaleProvider, runner, [runner](const ScreenScale& scale) { runner->scaleChanged(scale); });
    if (ProviderContainer* shared = defaultContainer(); shared && shared != &c)
        shared->listen(appLocalizationsProvider, runner, [runner](const auto&) { runner->runNow(); });
}

namespace {

class PlacedRunner : public QObject {
public:
    PlacedRunner(QWidget* widget, std::function<void()> build) : QObject(widget), widget_(widget), build_(std::move(build)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool placed = event->type() == QEvent::ParentChange && widget_->parentWidget();
        if (watched == widget_ && (placed || event->type() == QEvent::Polish)) {
            widget_->removeEventFilter(this);
            const auto build = std::move(build_);
            deleteLater();
            build();
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> build_;
};

class LookFollower : public QObject {
public:
    LookFollower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)), built_(lookOf(widget)) {
        widget->installEventFilter(this);
        if (widget->isVisible()) hook();  // shown already: no show event to wait for
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Show && !hooked_) hook();
        return false;
    }

private:
    void hook() {
        hooked_ = true;
        ProviderContainer* c = containerOf(widget_);
        if (!c) return;
        listenToLook(widget_, *c, apply_);
        // The window's theme and table may differ from the ones in force when it was built.
        if (lookOf(widget_) != built_) apply_();
    }

    QWidget* widget_;
    std::function<void()> apply_;
    Look built_;
    bool hooked_ = false;
};

}  // namespace

namespace {

// Owned by the covering widget, so the filter goes with it.
class ParentFiller : public QObject {
public:
    explicit ParentFiller(QWidget* widget) : QObject(widget), widget_(widget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_->parentWidget() && event->type() == QEvent::Resize)
            widget_->setGeometry(widget_->parentWidget()->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* widget_;
};

}  // namespace

void fillParent(QWidget* widget) {
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent) return;
    widget->setGeometry(parent->rect());
    parent->installEventFilter(new ParentFiller(widget));
}

void clearWidget(QWidget* widget) {
    delete widget->layout();
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

void followLookAndLanguage(QWidget* widget, std::function<void()> apply) {
    if (!widget || !apply) return;
    apply();
    new LookFollower(widget, std::move(apply));
}

void keepFont(QWidget* widget, std::function<QFont()> font) {
    if (!widget || !font) return;
    followLookAndLanguage(widget, [widget, font = std::move(font)] { widget->setFont(font()); });
}

void whenPlaced(QWidget* widget, std::function<void()> build) {
    if (!widget || !build) return;
    if (widget->parentWidget() || widget->testAttribute(Qt::WA_WState_Polished)) return build();
    new PlacedRunner(widget, std::move(build));
}

void followLookAndLanguage(QWidget* widget, ProviderContainer& container, std::function<void()> apply) {
    if (!widget || !apply) return;
    listenToLook(widget, container, apply);
    apply();
}

QAction* addClearButton(QLineEdit* edit) {
    auto* action = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    action->setObjectName(QStringLiteral("clearButton"));
    action->setVisible(!edit->text().isEmpty());
    QObject::connect(action, &QAction::triggered, edit, [edit] {
        edit->clear();
        edit->setFocus();
    });
    QObject::connect(edit, &QLineEdit::textChanged, action, [action](const QString& text) { action->setVisible(!text.isEmpty()); });
    return action;
}

void setClearButtonInk(QAction* clear, const QColor& ink) {
    if (!clear) return;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    const int side = 16;
    QPixmap cross(QSize(side, side) * dpr);
    cross.setDevicePixelRatio(dpr);
    cross.fill(Qt::transparent);
    QPainter p(&cross);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(side - 4, side - 4));
    p.drawLine(QPointF(side - 4, 4), QPointF(4, side - 4));
    p.end();
    clear->setIcon(QIcon(cross));
}

}  // namespace pelvaro
