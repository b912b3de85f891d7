/*
 * Lays out a title card as one row, with a painted emblem, a title label and an action button over
 * a gradient body with a soft shadow. The full title stays in title_, while the label holds a copy
 * cut to its present width, so a new title and a resize both go through refresh(). The painting
 * code looks its theme colours up at each paint. The label's ink is set by restyle() instead, on
 * construction, on show and on a palette change.
 */
#include "shared/analysis/screen_title_bar.h"

#include "shared/analysis/analysis_options_panel.h"
#include "shared/widgets/header_cards.h"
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
        // The gradient starts a fifth of the medal up and to the left, so the shading is
        // off-centre. In the 44-pixel emblem r is 41 wide, which gives an offset of 8.2 and a
        // radius of 30.75.
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.75);
        // A crimson medal with a gold rim and a cream figure, alike in both themes.
        g.setColorAt(0, fixedRole(ThemeToken::errorDeep));
        g.setColorAt(1, fixedRole(ThemeToken::hubCrimsonEnd));
        p.setBrush(g);
        p.setPen(QPen(fixedRole(ThemeToken::gold), 2.4));
        p.drawEllipse(r);
        p.setPen(fixedRole(ThemeToken::hubCream));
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
        auto role = [this](ThemeToken t) { return themeTokenOf(this, t); };
        p.setBrush(role(isDown() ? ThemeToken::screenTitleActionPressed : ThemeToken::screenTitleActionFill));
        p.setPen(QPen(role(ThemeToken::screenTitleActionEdge), 1.2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.setPen(role(ThemeToken::screenTitleActionInk));
        p.setFont(AppFonts::iconFont(22));
        p.drawText(rect(), Qt::AlignCenter, iconGlyph(0xE8B8));
    }
};

}  // namespace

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
    // The header cards' title face: a system serif would differ from machine to machine.
    label_->setFont(homeCardTitleStyle(18));
    // The text's own width must not count in the layout: refresh() cuts the text to the label's
    // width, and a label sized by its text would feed back into that cut. The stretch gives it
    // what is left, 226 pixels of a 360-pixel bar.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    button_ = new TitleAction(this);
    button_->setObjectName(QStringLiteral("screenTitleAction"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFixedSize(40, 40);
    // An empty callback is allowed; the button then does nothing.
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (onAction_) onAction_();
    });
    row->addWidget(emblem_);
    row->addWidget(label_, 1);
    row->addWidget(button_);
    // Both calls use label_, so they come after it is created.
    restyle();
    refresh();
}

// The parchment card in the light theme, the sheets' wood in the dark one.
void ScreenTitleBar::restyle() {
    setInk(label_, ThemeToken::screenTitleInk);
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
    // Cuts from title_, not from the label's text, so words lost in a narrow bar return when it
    // widens. The floor of 20 keeps the width usable while the label has next to none.
    label_->setText(elidedLines(title_, label_->font(), qMax(20, label_->width()), 2).join(u'\n'));
}

// Qt passes a resize to the layout before this handler runs, so the label already has its new
// width here.
void ScreenTitleBar::resizeEvent(QResizeEvent*) { refresh(); }

QSize ScreenTitleBar::sizeHint() const { return {360, 72}; }

void ScreenTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -4);
    // The shadow is three stacked shapes, the widest and faintest first: alpha 14, 28, then 42 of
    // 255. Each is moved down by 2, which is why r leaves more room below than above.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fixedRole(ThemeToken::libraryGameCardShadow, 14 * (4 - i) / 255.));
        p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), 20 + i, 20 + i);
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, themeTokenOf(this, ThemeToken::screenTitleTop));
    g.setColorAt(1, themeTokenOf(this, ThemeToken::screenTitleFoot));
    p.setBrush(g);
    p.setPen(QPen(themeTokenOf(this, ThemeToken::screenTitleEdge), 1));
    p.drawRoundedRect(r, 20, 20);
}

}  // namespace pelvaro

#include "moc_screen_title_bar.cpp"
