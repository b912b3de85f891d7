#include "library/library_views.h"

#include "board/board_thumbnail.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "shell/popups/sheet_look.h"
#include "shared/widgets/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace pelvaro {

QColor libraryPaletteColor(int index) {
    // Book cloths, deep enough for the covers' cream titles.
    static const QColor colors[] = {QColor(0x7A, 0x1E, 0x24), QColor(0x7E, 0x52, 0x16), QColor(0x18, 0x52, 0x46),
                                    QColor(0x1C, 0x34, 0x62), QColor(0x46, 0x22, 0x56)};
    return colors[((index % 5) + 5) % 5];
}

QColor bookCloth(const QColor& cover) {
    // The chosen hue dyed into walnut: a bright swatch becomes a bound book's cloth.
    const QColor walnut(0x2A, 0x18, 0x10);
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
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    for (qreal y = r.top() + 3; y < r.bottom(); y += 4) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xD6, 0xB2, 0x66, 150), 1.2));
    p.drawRoundedRect(r.adjusted(6, 6, -6, -6), 6, 6);
    p.restore();
}

QString libraryStyleSheet(const AppColors& c) {
    // Warm cream cards with brown rims on the app's paper ground; in the dark
    // theme walnut cards with cream ink over its darkest wood.
    const bool dark = c.isDark();
    const QGradientStops ground = pageGroundStops(dark);
    const SheetLook sheet = sheetLook(dark);
    const QString pageTop = ground.first().second.name();
    const QString pageBottom = ground.last().second.name();
    const QString pageInk = dark ? "#F3E8D3" : sheet.title.name();
    const QString pageMuted = dark ? "#CDB999" : sheet.mutedInk.name();
    const QString cardTop = dark ? "#3A2A1E" : "#F3E8D3";
    const QString cardBottom = dark ? "#2E2117" : "#EBDAC0";
    const QString ink = dark ? "#F3E8D3" : "#22150D";
    const QString muted = dark ? "#CDB999" : "#6B5240";
    const QString buttonTop = dark ? "#45332A" : "#FAF3E6";
    const QString pressed = dark ? "#2A1D14" : "#E2CCA8";
    const QString field = dark ? "#2A1D14" : "#FAF3E6";
    const QString disabled = dark ? "rgba(243,232,211,110)" : "rgba(34,21,13,110)";
    return QStringLiteral(
               "QWidget#libraryPage{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);}"
               "QWidget#libraryPage[embedded=\"true\"]{background:transparent;}"
               "QLabel{color:%3;background:transparent;}"
               "QLabel[muted=\"true\"]{color:%4;}"
               "QFrame[card=\"true\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %5,stop:1 %6);"
               "border-radius:16px;border:1.5px solid #8B5E3C;}"
               "QFrame[card=\"true\"] QLabel{color:%7;}"
               "QFrame[card=\"true\"] QLabel[muted=\"true\"]{color:%8;}"
               "QPushButton{color:%7;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %9,stop:1 %6);"
               "border:1.5px solid #8B5E3C;border-radius:14px;padding:6px 14px;font-weight:600;}"
               "QPushButton QLabel{color:%7;}"
               "QPushButton QLabel[muted=\"true\"]{color:%8;}"
               "QPushButton:hover{border-color:#B0844C;}"
               "QPushButton:pressed{background:%10;}"
               "QPushButton:checked{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #A8372A,stop:1 #6E1E14);"
               "color:#F8EBD2;border:1px solid #D4AF37;}"
               "QPushButton:disabled{color:%12;border-color:rgba(139,94,60,90);}"
               "QPushButton[accent=\"true\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #A8372A,stop:1 #6E1E14);"
               "color:#F8EBD2;border:1px solid #D4AF37;}"
               "QPushButton[accent=\"true\"]:pressed{background:#6E1E14;}"
               "QLineEdit{color:%7;background:%11;border:1.5px solid #8B5E3C;border-radius:14px;"
               "padding:6px 12px;selection-background-color:#8D2F20;}"
               "QLineEdit:focus{border-color:#D4AF37;}"
               "QScrollArea{background:transparent;border:none;}"
               "QScrollArea>QWidget>QWidget{background:transparent;}"
               "QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
               "QScrollBar::handle:vertical{background:rgba(139,94,60,150);border-radius:4px;min-height:24px;}"
               "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
               "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
        .arg(pageTop, pageBottom, pageInk, pageMuted, cardTop, cardBottom, ink, muted, buttonTop)
        .arg(pressed, field, disabled);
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
        b->setStyleSheet(QStringLiteral("QPushButton{padding:0;border-radius:21px;}"));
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
        const bool ok = reply->error() == QNetworkReply::NoError && image_.loadFromData(reply->readAll());
        failed_ = !ok;
        update();
        emit finished(ok);
    });
}

void CoverImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(clip);
    QRectF strip(0, height() * 0.62, width(), height() * 0.38);
    if (!image_.isNull()) {
        // Fill the card without distorting the cover: crop what overflows.
        const QSizeF shown = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), image_);
    } else {
        QPainterPath cloth;
        cloth.addRect(QRectF(rect()));
        paintBookCloth(p, cloth, libraryPaletteColor(paletteIndex_));
        // Without a picture the cover shows a board in its opening array above
        // the title, slightly turned like a diagram laid on the cover.
        const qreal room = strip.top() - 8;
        const qreal bh = std::min(room * 0.9, (width() - 16) * 10.0 / 9.0);
        if (bh > 24) {
            const QRectF board(0, 0, bh * 0.9, bh);
            p.save();
            p.translate(width() / 2.0, 4 + room / 2.0 + 4);
            p.rotate(-4);
            p.translate(-board.width() / 2, -board.height() / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 70));
            p.drawRoundedRect(board.translated(3, 4), 4, 4);
            paintBoardThumbnail(p, board, QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"));
            p.setPen(QPen(QColor(0x5A, 0x3A, 0x22, 160), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(board);
            p.restore();
        }
    }
    // A walnut band for the title, whatever the picture carries there.
    p.fillRect(strip, QColor(0x1A, 0x0E, 0x08, 235));
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(strip.adjusted(6, 4, -6, -4), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, title_);
}

void retireWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QColor librarySnackRed(bool dark) { return dark ? QColor(0x5C, 0x0F, 0x10) : QColor(0xC6, 0x28, 0x28); }

void showLibrarySnack(QWidget* page, const QString& text, const QColor& fill, int durationMs) {
    if (!page) return;
    auto* snack = new QLabel(text, page);
    snack->setObjectName(QStringLiteral("librarySnack"));
    snack->setWordWrap(true);
    snack->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:8px;padding:12px;font-size:14px;}")
                             .arg(fill.name()));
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
