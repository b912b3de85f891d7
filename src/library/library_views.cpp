#include "library/library_views.h"

#include "core/app_localizations.h"
#include "core/theme_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace pelvaro {

QColor libraryPaletteColor(int index) {
    static const QColor colors[] = {QColor("#EF4444"), QColor("#F59E0B"), QColor("#10B981"), QColor("#3B82F6"),
                                    QColor("#8B5CF6")};
    return colors[((index % 5) + 5) % 5];
}

QString libraryStyleSheet(const AppColors& c) {
    const QString card = c.isDark() ? "#343C44" : "#EBEEF0";
    const QString text = c.isDark() ? "#EBEEF0" : "#343C44";
    const QString muted = c.isDark() ? "#B8C0C6" : "#6A7580";
    const QString page = c.isDark() ? "#1E2328" : "#F6F7F8";
    const QString accent = c.brand().main.name();
    return QStringLiteral(
               "QWidget#libraryPage{background:%1;}"
               "QLabel{color:%2;background:transparent;}"
               "QLabel[muted=\"true\"]{color:%3;}"
               "QFrame[card=\"true\"]{background:%4;border-radius:12px;border:1px solid rgba(128,128,128,60);}"
               "QPushButton{color:%2;background:%4;border:1px solid rgba(128,128,128,90);border-radius:8px;"
               "padding:6px 12px;}"
               "QPushButton:disabled{color:rgba(128,128,128,110);border-color:rgba(128,128,128,50);}"
               "QPushButton[accent=\"true\"]{background:%5;color:white;border:none;font-weight:600;}"
               "QLineEdit{color:%2;background:%1;border:1px solid rgba(128,128,128,120);border-radius:8px;"
               "padding:6px 10px;}"
               "QScrollArea{background:transparent;border:none;}"
               "QScrollArea>QWidget>QWidget{background:transparent;}")
        .arg(page, text, muted, card, accent);
}

LibraryHeader::LibraryHeader(std::function<void()> back, std::function<void()> settings, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("libraryHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    back_ = new QPushButton(QStringLiteral("←"), this);
    back_->setObjectName(QStringLiteral("libraryBack"));
    back_->setFixedSize(40, 40);
    connect(back_, &QPushButton::clicked, this, [back] {
        if (back) back();
    });
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("libraryTitle"));
    title_->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;"));
    title_->setWordWrap(true);
    auto* gear = new QPushButton(QStringLiteral("⚙"), this);
    gear->setObjectName(QStringLiteral("librarySettings"));
    gear->setFixedSize(40, 40);
    connect(gear, &QPushButton::clicked, this, [this, settings] {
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
    if (!image_.isNull()) {
        p.drawImage(QRectF(rect()), image_);
    } else {
        const QColor base = libraryPaletteColor(paletteIndex_);
        QLinearGradient g(0, 0, width(), height());
        QColor end = base;
        end.setAlphaF(0.7);
        g.setColorAt(0, base);
        g.setColorAt(1, end);
        p.fillRect(rect(), g);
        p.setPen(QColor(255, 255, 255, 50));
        QFont big = font();
        big.setPixelSize(qMax(12, height() / 2));
        p.setFont(big);
        p.drawText(QRectF(width() * 0.35, height() * 0.35, width(), height()), QStringLiteral("📖"));
    }
    QRectF strip(0, height() * 0.62, width(), height() * 0.38);
    p.fillRect(strip, QColor(0, 0, 0, 178));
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

void followThemeAndLanguage(QWidget* page, ProviderContainer& container, std::function<void()> apply) {
    if (auto* theme = container.read(themeControllerProvider).get())
        QObject::connect(theme, &ThemeController::changed, page, [apply] { apply(); });
    container.listen(appLocalizationsProvider, page, [apply](const auto&) { apply(); });
    apply();
}

}  // namespace pelvaro

#include "moc_library_views.cpp"
