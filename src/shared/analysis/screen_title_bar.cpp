#include "shared/analysis/screen_title_bar.h"

#include "shared/analysis/analysis_options_panel.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace pelvaro {

namespace {

class TitleEmblem : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.75);
        g.setColorAt(0, QColor(0xB3261E));
        g.setColorAt(1, QColor(0x5E0F0B));
        p.setBrush(g);
        p.setPen(QPen(QColor(0xD4A843), 2.4));
        p.drawEllipse(r);
        p.setPen(QColor(0xFFF3D6));
        p.setFont(AppFonts::iconFont(r.width() * 0.55));
        p.drawText(r, Qt::AlignCenter, iconGlyph(MaterialIcon::personRounded));
    }
};

class TitleAction : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SheetLook look = sheetLook(this);
        if (look.dark) {
            p.setBrush(isDown() ? look.track.darker(130) : look.track);
            p.setPen(QPen(look.edge, 1.2));
        } else {
            p.setBrush(isDown() ? QColor(0xDCC18F) : QColor(0xEBD6AC));
            p.setPen(QPen(QColor(0x8B5E34), 1.2));
        }
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.setPen(look.dark ? look.accentInk : QColor(0x4A2C17));
        p.setFont(AppFonts::iconFont(22));
        p.drawText(rect(), Qt::AlignCenter, iconGlyph(0xE8B8));
    }
};

}  // namespace

QFont screenTitleFont(qreal pixelSize) {
    QFont f = AppFonts::textFont(pixelSize, QFont::ExtraBold);
    f.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif"), AppFonts::textFamily(),
                   AppFonts::cjkFamily()});
    f.setStyleHint(QFont::Serif);
    return f;
}

ScreenTitleBar::ScreenTitleBar(QString title, std::function<void()> onAction, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), onAction_(std::move(onAction)) {
    setObjectName(QStringLiteral("screenTitleBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 12);
    row->setSpacing(12);
    emblem_ = new TitleEmblem(this);
    emblem_->setFixedSize(44, 44);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("screenTitle"));
    label_->setFont(screenTitleFont(18));
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    button_ = new TitleAction(this);
    button_->setObjectName(QStringLiteral("screenTitleAction"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFixedSize(40, 40);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (onAction_) onAction_();
    });
    row->addWidget(emblem_);
    row->addWidget(label_, 1);
    row->addWidget(button_);
    restyle();
    refresh();
}

// The parchment card in the light theme, the sheets' wood in the dark one.
void ScreenTitleBar::restyle() {
    const SheetLook look = sheetLook(this);
    label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(look.dark ? look.title.name() : QStringLiteral("#22150D")));
    update();
}

void ScreenTitleBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

void ScreenTitleBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restyle();
}

void ScreenTitleBar::setTitle(QString title) {
    title_ = std::move(title);
    refresh();
}

QString ScreenTitleBar::shownTitle() const { return label_->text(); }

void ScreenTitleBar::refresh() {
    label_->setText(elidedLines(title_, label_->font(), qMax(20, label_->width()), 2).join(u'\n'));
}

void ScreenTitleBar::resizeEvent(QResizeEvent*) { refresh(); }

QSize ScreenTitleBar::sizeHint() const { return {360, 72}; }

void ScreenTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -4);
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 30, 10, 14 * (4 - i)));
        p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), 20 + i, 20 + i);
    }
    const SheetLook look = sheetLook(this);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look.dark ? look.fill : QColor(0xFFF8E7));
    g.setColorAt(1, look.dark ? look.fillEnd : QColor(0xF3E2BE));
    p.setBrush(g);
    p.setPen(QPen(look.dark ? withOpacity(look.edge, 0.6) : QColor(0xA47148), 1));
    p.drawRoundedRect(r, 20, 20);
}

}  // namespace pelvaro

#include "moc_screen_title_bar.cpp"
