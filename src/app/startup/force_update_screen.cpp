#include "app/startup/force_update_screen.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "services/network_providers.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

// The colour theme's own button: its brand colour, a touch lighter under the pointer.
class BrandButton : public QPushButton {
public:
    explicit BrandButton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }
    QColor fill, ink;
    qreal radius = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? fill.lighter(108) : fill);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The icon in a circle of its colour at 10 %.
class UpdateIcon : public QWidget {
public:
    using QWidget::QWidget;
    QColor color;
    qreal iconSize = 240;
    qreal padding = 40;
    QSize sizeHint() const override {
        const int d = int(iconSize + 2 * padding);
        return {d, d};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal d = qMin(width(), height());
        const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(color, 0.1));
        p.drawEllipse(circle);
        p.setPen(color);
        p.setFont(AppFonts::iconFont(iconSize));
        p.drawText(circle, Qt::AlignCenter, iconGlyph(MaterialIcon::systemUpdate));
    }
};


}  // namespace

ForceUpdateScreen::ForceUpdateScreen(ProviderContainer& container, std::function<void(const QUrl&)> openUrl,
                                     QWidget* parent)
    : QWidget(parent), container_(container), openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("forceUpdateScreen"));
    if (!openUrl_) openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* column = new QVBoxLayout(this);
    icon_ = new UpdateIcon(this);
    icon_->setObjectName(QStringLiteral("forceUpdateMark"));
    title_ = new QLabel(this);
    message_ = new QLabel(this);
    button_ = new BrandButton(this);
    footer_ = new QLabel(this);
    for (QLabel* label : {title_, message_, footer_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }
    button_->setObjectName(QStringLiteral("forceUpdateButton"));
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, &ForceUpdateScreen::onUpdatePressed);
    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(0);  // gaps are set in restyle
    column->addWidget(title_);
    column->addSpacing(0);
    column->addWidget(message_);
    column->addSpacing(0);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addSpacing(0);
    column->addWidget(footer_);
    column->addStretch(1);

    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this,
            &ForceUpdateScreen::restyle);
    container_.listen(screenScaleProvider, this, [this](const auto&) { restyle(); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { retranslate(); });
    restyle();
    retranslate();
}

std::optional<QUrl> ForceUpdateScreen::updateUrl(const QString& configured) {
    const QUrl url(configured.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

void ForceUpdateScreen::onUpdatePressed() {
    const auto settings = container_.read(deploymentSettingsProvider);
    if (const auto url = updateUrl(settings->updateUrl)) openUrl_(*url);
}

void ForceUpdateScreen::retranslate() {
    const AppLocalizations* table = container_.read(appLocalizationsProvider);
    const AppLocalizations& texts = table && table->isVietnamese() ? AppLocalizations::vietnamese()
                                                                   : AppLocalizations::english();
    title_->setText(texts.text(QStringLiteral("force_update_title")));
    message_->setText(texts.text(QStringLiteral("force_update_message")));
    button_->setText(texts.text(QStringLiteral("force_update_button")));
    footer_->setText(texts.text(QStringLiteral("force_update_footer")));
    restyle();  // the button is as wide as its label
}

void ForceUpdateScreen::restyle() {
    const AppColors colors = container_.read(themeControllerProvider)->colors();
    const ScreenScale scale = container_.read(screenScaleProvider);
    const QColor main = colors.brand().main;
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int side = int(scale.w(80));
    column->setContentsMargins(side, 0, side, 0);
    // Spacer items sit at 2, 4, 6, 8 between the widgets.
    const int gaps[] = {int(scale.h(80)), int(scale.h(40)), int(scale.h(120)), int(scale.h(40))};
    for (int i = 0; i < 4; ++i)
        if (QSpacerItem* gap = column->itemAt(2 + 2 * i)->spacerItem())
            gap->changeSize(0, gaps[i], QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->invalidate();

    auto* icon = static_cast<UpdateIcon*>(icon_);
    // The main colour reads on the light gradient; on the dark one its deep
    // greens (blues, reds) fade into the ground, so the theme's light tone of the same hue.
    icon->color = colors.isDark() ? colors.palette().light : main;
    icon->iconSize = scale.w(240);
    icon->padding = scale.w(40);
    const int d = int(icon->iconSize + 2 * icon->padding);
    icon->setFixedSize(d, d);
    icon->update();

    // The design sizes, kept readable on small windows.
    auto text = [&](qreal design, qreal floor) { return qMax(scale.sp(design), floor); };
    QFont titleFont = AppFonts::textFont(text(28, 22), QFont::Bold);
    title_->setFont(titleFont);
    setInk(title_, ThemeToken::sheetTitle);
    message_->setFont(AppFonts::textFont(text(16, 15)));
    setInk(message_, ThemeToken::sheetMutedInk);
    footer_->setFont(AppFonts::textFont(text(14, 13)));
    // Quieter by its size: faded any further it no longer reads on the light ground.
    setInk(footer_, ThemeToken::sheetMutedInk);
    const QFont buttonFont = AppFonts::textFont(text(18, 17), QFont::Bold);
    button_->setFont(buttonFont);
    // A desktop window is no phone's full-width strip: the app's usual primary
    // button, as high as its label needs and as wide as a column, centred.
    const QFontMetrics bm(buttonFont);
    const int buttonH = std::clamp(bm.height() + 28, 48, 60);
    button_->setFixedSize(std::clamp(bm.horizontalAdvance(button_->text()) + 96, 280, 420), buttonH);
    auto* button = static_cast<BrandButton*>(button_);
    button->fill = main;
    button->ink = readableTextColor(colors, main);
    button->radius = int(qMin<qreal>(scale.r(32), buttonH / 2.0));
    button->update();
    update();
}

void ForceUpdateScreen::paintEvent(QPaintEvent*) {
    // The pages' own ground, parchment or wood, as every screen of the app.
    QPainter p(this);
    paintPageGround(p, rect(), container_.read(themeControllerProvider)->colors().isDark());
}

}  // namespace pelvaro

#include "moc_force_update_screen.cpp"
