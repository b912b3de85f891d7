#include "shell/popups/drag_to_close_sheet.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shell/popups/box_painter.h"
#include "shell/popups/sheet_look.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QtMath>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

DragSheetHeader::DragSheetHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    // The handle stands in the middle of the whole sheet; the title row takes the side insets.
    column->setContentsMargins(0, int(sr(16)), 0, int(sr(16)));
    column->setSpacing(int(sr(16)));
    handle_ = new QWidget(this);
    handle_->setFixedSize(int(sr(160)), int(sr(12)));
    column->addWidget(handle_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row_ = row;
    row->setContentsMargins(int(sr(24)), 0, int(sr(24)), 0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("sheetTitle"));
    title_->setWordWrap(true);
    // A notice's title, not a page's: it should not outweigh what it says.
    QFont font = AppFonts::textFont(sr(38), QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title_->setFont(font);
    title_->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2);
    auto* close = new QToolButton(this);
    close_ = close;
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setText(iconGlyph(MaterialIcon::closeRounded));
    close->setFont(AppFonts::iconFont(sr(52)));
    // As wide as its glyph, as high as the icons a sheet puts before its title:
    // a wider box would stand its sign far inside the body's edge.
    close->setFixedSize(qCeil(QFontMetricsF(close->font()).horizontalAdvance(close->text())), int(sr(76)));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &DragSheetHeader::closeRequested);
    row->addWidget(title_, 1);
    row->addWidget(close);
    column->addLayout(row);
    setLook(AppColors::of(this).isDark());
}

void DragSheetHeader::setLook(bool dark) {
    dark_ = dark;
    // The roles follow the theme the header is drawn in; only the handle's strength differs by look.
    setSurface(handle_, {ThemeToken::sheetHandle, ThemeToken::sheetHandle, std::nullopt, sr(6), dark ? 0.3 : 0.45, 0});
    setInk(title_, ThemeToken::sheetTitle);
    setInk(close_, ThemeToken::sheetCloseInk);
    setSurface(close_, {ThemeToken::sheetHeader, ThemeToken::sheetHeader, std::nullopt, 0, 0, 0});
    update();
}

void DragSheetHeader::setSideInsets(int left, int right) {
    // The close sign's ink, not its button's box, ends where the body ends:
    // the glyph stands inside its box by its own side bearing and padding.
    const QFontMetricsF metrics(close_->font());
    const QString glyph = close_->text();
    const qreal inkRight = (close_->width() - metrics.horizontalAdvance(glyph)) / 2 + metrics.tightBoundingRect(glyph).right();
    right = qMax(0, right - qMax(0, int(std::lround(close_->width() - inkRight))));
    const QMargins m = row_->contentsMargins();
    if (m.left() == left && m.right() == right) return;
    row_->setContentsMargins(left, m.top(), right, m.bottom());
}

QString DragSheetHeader::title() const { return title_->text(); }
void DragSheetHeader::setTitle(const QString& title) { title_->setText(title); }

void DragSheetHeader::addLeadingWidget(QWidget* widget) {
    widget->setParent(this);
    row_->insertWidget(row_->indexOf(title_), widget, 0, Qt::AlignVCenter);
}

void DragSheetHeader::addTrailingWidget(QWidget* widget) {
    widget->setParent(this);
    row_->insertWidget(row_->indexOf(close_), widget, 0, Qt::AlignVCenter);
}

void DragSheetHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SheetLook look = sheetLook(dark_);
    p.fillPath(topRounded(QRectF(rect()), sr(48)), look.header);
    p.fillRect(QRectF(0, height() - sr(2), width(), sr(2)), withOpacity(look.edge, dark_ ? 0.2 : 0.35));
    // The header covers the sheet's own rim; on the dark veil its near-black strip would lose the sheet's top.
    if (dark_) {
        p.setPen(QPen(withOpacity(look.edge, 0.55), sr(2)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(topRounded(QRectF(rect()).adjusted(sr(1), sr(1), -sr(1), sr(48)), sr(48)));
    }
}

void DragSheetHeader::mousePressEvent(QMouseEvent* event) {
    // Swallowed, so taps do not fall through to what lies behind.
    event->accept();
    dragging_ = true;
    lastY_ = event->globalPosition().y();
    lastMs_ = QDateTime::currentMSecsSinceEpoch();
    velocity_ = 0;
}

void DragSheetHeader::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const qreal y = event->globalPosition().y();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now > lastMs_) velocity_ = (y - lastY_) * 1000.0 / qreal(now - lastMs_);
    emit dragUpdated(y - lastY_);
    lastY_ = y;
    lastMs_ = now;
}

void DragSheetHeader::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_) return;
    dragging_ = false;
    // A pause before letting go is no fling.
    if (QDateTime::currentMSecsSinceEpoch() - lastMs_ > 100) velocity_ = 0;
    emit dragEnded(velocity_);
}

DragToCloseSheet::DragToCloseSheet(const QString& title, QWidget* content, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("dragToCloseSheet"));
    dark_ = AppColors::of(this).isDark();
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new DragSheetHeader(title, this);
    column->addWidget(header_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // The sheet's body shows through the scrolled area.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget();
    auto* inner = new QVBoxLayout(holder);
    inner->setContentsMargins(int(sr(32)), int(sr(24)), int(sr(32)), int(sr(32)));
    if (content) inner->addWidget(content);
    content_ = content;
    scroll_->setWidget(holder);
    holder->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    connect(header_, &DragSheetHeader::closeRequested, this, [this] {
        if (onClose_) onClose_();
    });
    connect(header_, &DragSheetHeader::dragUpdated, this, &DragToCloseSheet::dragUpdate);
    connect(header_, &DragSheetHeader::dragEnded, this, &DragToCloseSheet::dragEnd);
    alignHeader();
}

void DragToCloseSheet::alignHeader() {
    // The body's content starts past the holder's margins and its own; a title
    // nearer the edge than that reads as belonging to another panel.
    QMargins in = scroll_->widget()->layout()->contentsMargins();
    if (content_) {
        in += content_->contentsMargins();
        if (content_->layout()) in += content_->layout()->contentsMargins();
    }
    header_->setSideInsets(in.left(), in.right());
}

void DragToCloseSheet::showEvent(QShowEvent* event) {
    // Contents may set their margins after the sheet took them in.
    alignHeader();
    QWidget::showEvent(event);
}

QSize DragToCloseSheet::sizeHint() const {
    const QSize header = header_->sizeHint();
    const QSize content = scroll_->widget() ? scroll_->widget()->sizeHint() : QSize();
    QSize size(qMax(header.width(), content.width()), header.height() + content.height());
    if (maxHeightFraction_ < 1 && parentWidget())
        size.setHeight(qMin(size.height(), int(parentWidget()->height() * maxHeightFraction_)));
    return size;
}

int DragToCloseSheet::heightForWidth(int width) const {
    const int natural = QWidget::heightForWidth(width);
    if (maxHeightFraction_ < 1 && parentWidget())
        return qMin(natural, int(parentWidget()->height() * maxHeightFraction_));
    return natural;
}

void DragToCloseSheet::dragUpdate(qreal dy) {
    if (dy <= 0) return;  // the panel never moves back up during a drag
    offset_ = qBound<qreal>(0, offset_ + dy, kMaxOffset);
    emit offsetChanged(offset_);
}

void DragToCloseSheet::dragEnd(qreal velocity) {
    if (offset_ > kCloseOffset || velocity > kCloseVelocity) {
        if (onClose_) onClose_();
        return;
    }
    offset_ = 0;
    emit offsetChanged(offset_);
}

void DragToCloseSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(sr(1), sr(1), -sr(1), 0);
    const QPainterPath path = topRounded(r, sr(48));
    const SheetLook look = sheetLook(dark_);
    if (dark_) {
        p.fillPath(path, look.fill);
    } else {
        const QLinearGradient g = sheetBodyGradient(look, r);
        p.fillPath(path, g);
    }
    p.setPen(QPen(withOpacity(look.edge, dark_ ? 0.3 : 0.5), sr(2)));
    p.drawPath(path);
}

void DragToCloseSheet::followTheme(ProviderContainer& container) {
    if (followingTheme_) return;
    followingTheme_ = true;
    // The container's theme, not the parent's: the sheet is drawn for the
    // entrance before it has one.
    followLookAndLanguage(this, container, [this, &container] {
        const ThemeController* theme = container.read(themeControllerProvider).get();
        dark_ = theme ? theme->colors().isDark() : AppColors().isDark();
        header_->setLook(dark_);
        update();
    });
}

}  // namespace pelvaro

#include "moc_drag_to_close_sheet.cpp"
