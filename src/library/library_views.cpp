#include "library/library_views.h"

#include "board/art_cache.h"
#include "board/board_thumbnail.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/work_pool.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shared/widgets/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace pelvaro {

QColor libraryPaletteColor(int index) {
    // Book cloths, deep enough for the covers' cream titles.
    static const ThemeToken cloths[] = {ThemeToken::libraryClothRed, ThemeToken::libraryClothAmber,
                                        ThemeToken::libraryClothGreen, ThemeToken::libraryClothBlue,
                                        ThemeToken::libraryClothViolet};
    return fixedRole(cloths[((index % 5) + 5) % 5]);
}

QColor bookCloth(const QColor& cover) {
    // The chosen hue dyed into walnut: a bright swatch becomes a bound book's cloth.
    const QColor walnut = fixedRole(ThemeToken::libraryClothWalnut);
    const QColor c = cover.toRgb();
    const auto mix = [](int a, int b) { return int(std::lround(a * 0.45 + b * 0.55)); };
    return QColor(mix(c.red(), walnut.red()), mix(c.green(), walnut.green()), mix(c.blue(), walnut.blue()));
}

void paintBookCloth(QPainter& p, const QPainterPath& shape, const QColor& cloth) {
    const QRectF r = shape.boundingRect();
    // Lit from the top left like the covers of the library's books, with a gold
    // rule inside the edge.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, cloth.lighter(110));
    g.setColorAt(1, cloth.darker(130));
    p.save();
    p.fillPath(shape, g);
    p.setClipPath(shape);
    p.setPen(QPen(fixedRole(ThemeToken::onScheme, 10 / 255.), 1));
    for (qreal y = r.top() + 3; y < r.bottom(); y += 4) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fixedRole(ThemeToken::libraryCoverRule, 150 / 255.), 1.2));
    p.drawRoundedRect(r.adjusted(6, 6, -6, -6), 6, 6);
    p.restore();
}

LibraryHeader::LibraryHeader(std::function<void()> back, std::function<void()> settings, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("libraryHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // Round cream buttons with the kit's icons, like the other pages' headers.
    const auto roundButton = [this](uint icon, const char* name) {
        auto* b = new QPushButton(kitIconGlyph(icon), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(42, 42);
        b->setFont(kitIconFont(22));
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("libraryRound", true);
        return b;
    };
    back_ = roundButton(0xe5c4, "libraryBack");  // arrow_back
    connect(back_, &QPushButton::clicked, this, [back] {
        if (back) back();
    });
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("libraryTitle"));
    title_->setFont(kitTextFont(21, QFont::ExtraBold));
    title_->setWordWrap(true);
    auto* gear = roundButton(0xe8b8, "librarySettings");  // settings
    connect(gear, &QPushButton::clicked, this, [settings] {
        if (settings) settings();
    });
    row->addWidget(back_);
    row->addWidget(title_, 1);
    row->addWidget(gear);
    if (!back) back_->hide();
}

void LibraryHeader::setTitle(const QString& title) { title_->setText(title); }

CoverImage::CoverImage(QString url, QString title, int paletteIndex, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), title_(std::move(title)), paletteIndex_(paletteIndex) {
    if (url_.isEmpty()) return;
    auto* network = new QNetworkAccessManager(this);
    QNetworkReply* reply = network->get(QNetworkRequest(QUrl(url_)));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) return shown(QImage(), 0);
        // Decoded and hashed on a worker: a cover's picture takes the painting thread a frame or more.
        QtConcurrent::run(&workPool(), [data = reply->readAll()] {
            QImage picture;
            if (!picture.loadFromData(data)) return std::pair<QImage, size_t>();
            // Names the picture in the cover's art key: the same cover loaded again draws at once.
            const QByteArrayView bits(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
            const size_t hash = qHash(bits) ^ (size_t(picture.width()) << 16 ^ size_t(picture.height()));
            return std::pair<QImage, size_t>(std::move(picture), hash);
        }).then(this, [this](const std::pair<QImage, size_t>& decoded) { shown(decoded.first, decoded.second); });
    });
}

void CoverImage::shown(const QImage& picture, size_t hash) {
    image_ = picture;
    imageHash_ = picture.isNull() ? 0 : hash;
    failed_ = picture.isNull();
    update();
    emit finished(!failed_);
}

namespace {

// The whole cover: it depends only on what its key names. Drawn on the
// painting thread as it is shown, not ahead on a worker: a worker's first
// text loads its own fonts.
void paintCover(QPainter& p, const QSize& size, const QImage& picture, const QString& title, int paletteIndex,
                Brightness brightness) {
    const QRect rect(QPoint(0, 0), size);
    const int width = size.width(), height = size.height();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), 10, 10);
    p.setClipPath(clip);
    QRectF strip(0, height * 0.62, width, height * 0.38);
    if (!picture.isNull()) {
        // The cover's whole width: a cover a shade wider than the card stands
        // on its top, the foot it lacks under the caption; a taller one is cut
        // evenly above and below, as before. Scaled smoothly: thin lines break up when sampled.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF shown = QSizeF(picture.size()).scaled(QSizeF(width, 1e6), Qt::KeepAspectRatio);
        QPointF at(0, qMin<qreal>(0, (height - shown.height()) / 2));
        if (shown.height() < strip.top()) {
            // Too wide to reach the caption: whole above it, on the book's cloth.
            QPainterPath cloth;
            cloth.addRect(QRectF(rect));
            paintBookCloth(p, cloth, libraryPaletteColor(paletteIndex));
            shown = QSizeF(picture.size()).scaled(QSizeF(width, strip.top()), Qt::KeepAspectRatio);
            at = QPointF((width - shown.width()) / 2, (strip.top() - shown.height()) / 2);
        }
        p.drawImage(QRectF(at, shown), picture);
    } else {
        QPainterPath cloth;
        cloth.addRect(QRectF(rect));
        paintBookCloth(p, cloth, libraryPaletteColor(paletteIndex));
        // Without a picture the cover shows a board in its opening array above
        // the title, slightly turned like a diagram laid on the cover.
        const qreal room = strip.top() - 8;
        const qreal bh = std::min(room * 0.9, (width - 16) * 10.0 / 9.0);
        if (bh > 24) {
            // The same for every cover of a size: drawn once (its turned
            // glyphs are the slow part) and laid on each one's cloth.
            const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
            const QString key = QStringLiteral("cover-board:%1x%2:%3").arg(width).arg(height).arg(dpr);
            std::optional<QImage> laid = lookCache().find(key);
            if (!laid) {
                QImage art((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                art.setDevicePixelRatio(dpr);
                art.fill(Qt::transparent);
                QPainter b(&art);
                b.setRenderHint(QPainter::Antialiasing);
                const QRectF board(0, 0, bh * 0.9, bh);
                b.translate(width / 2.0, 4 + room / 2.0 + 4);
                b.rotate(-4);
                b.translate(-board.width() / 2, -board.height() / 2);
                b.setPen(Qt::NoPen);
                b.setBrush(fixedRole(ThemeToken::shadow, 70 / 255.));
                b.drawRoundedRect(board.translated(3, 4), 4, 4);
                paintBoardThumbnail(b, board, QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"));
                b.setPen(QPen(fixedRole(ThemeToken::woodDeep, 160 / 255.), 1));
                b.setBrush(Qt::NoBrush);
                b.drawRect(board);
                b.end();
                lookCache().insert(key, art);
                laid = art;
            }
            p.drawImage(QPointF(0, 0), *laid);
        }
    }
    // The title's band is a card's caption in the theme in force, as on the
    // collection's game cards, whatever the picture carries there (none of it shows through).
    const auto caption = [brightness](ThemeToken role) { return themeToken(brightness, kAppVisualStyle, role); };
    p.fillRect(strip, caption(ThemeToken::sheetFill));
    if (!picture.isNull()) {
        // A picture has no rim of its own: a faint gold edge keeps the card apart from a dark page.
        p.setClipping(false);
        p.setPen(QPen(fixedRole(ThemeToken::libraryCoverRule, 110 / 255.), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setClipPath(clip);
    }
    p.setPen(caption(ThemeToken::sheetTitle));
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(strip.adjusted(6, 4, -6, -4), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, title);
}

}  // namespace

QString CoverImage::artKey() const {
    if (width() < 1 || height() < 1) return {};
    return QStringLiteral("cover:%1x%2:%3:%4:%5:%6:%7|")
               .arg(width())
               .arg(height())
               .arg(devicePixelRatioF())
               .arg(paletteIndex_)
               .arg(imageHash_)
               .arg(font().key())
               .arg(int(AppColors::of(this).brightness())) +
           title_;
}

PreparedArt::Maker CoverImage::artMaker() const {
    return [logical = size(), dpr = devicePixelRatioF(), typeface = font(), image = image_, title = title_,
            palette = paletteIndex_, brightness = AppColors::of(this).brightness()] {
        QImage art((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        art.setDevicePixelRatio(dpr);
        art.fill(Qt::transparent);
        QPainter p(&art);
        p.setFont(typeface);
        paintCover(p, logical, image, title, palette, brightness);
        return art;
    };
}

void CoverImage::paintEvent(QPaintEvent*) {
    const QString key = artKey();
    if (key.isEmpty()) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), art_.take(key, artMaker()));
}

void CoverImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page's covers are shown as it is put in place: made now, not all in its first frame.
    if (const QString key = artKey(); !key.isEmpty()) (void)art_.take(key, artMaker());
}

void retireWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

namespace {
// Paints its own box and text: a page's style sheet would give a label its page's ink.
class LibrarySnack : public QLabel {
public:
    LibrarySnack(const QString& text, ThemeToken fill, QWidget* parent) : QLabel(text, parent), fill_(fill) {
        setObjectName(QStringLiteral("librarySnack"));
        setWordWrap(true);
        setFont(AppFonts::textFont(14));
        setContentsMargins(12, 12, 12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors colors = AppColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeToken(colors.brightness(), kAppVisualStyle, fill_));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(themeToken(colors.brightness(), kAppVisualStyle, ThemeToken::onScheme));
        p.drawText(contentsRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    ThemeToken fill_;
};
}  // namespace

void showLibrarySnack(QWidget* page, const QString& text, ThemeToken fill, int durationMs) {
    if (!page) return;
    auto* snack = new LibrarySnack(text, fill, page);
    const int w = qMin(page->width() - 32, 560);
    snack->setFixedWidth(qMax(200, w));
    snack->adjustSize();
    snack->move((page->width() - snack->width()) / 2, page->height() - snack->height() - 24);
    snack->show();
    snack->raise();
    QTimer::singleShot(durationMs, snack, &QObject::deleteLater);
}

}  // namespace pelvaro

#include "moc_library_views.cpp"
