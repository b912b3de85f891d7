#include "library/records/records_pages.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/retry_when_back.h"
#include "shell/keep_translated.h"
#include "core/theme_controller.h"
#include "library/library_views.h"
#include "shell/popups/quick_settings_entry.h"
#include "shared/widgets/one_line_label.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "library/records/custom_book_repository.h"
#include "services/failure_text.h"
#include "shell/neighbour_dialogs.h"
#include "shell/personal_records_access.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

const QColor kGold(0xD4, 0xA8, 0x43);
const QColor kRed(0xFF, 0x52, 0x52);
const QColor kSaveGreen(0x10, 0xB9, 0x81);
const QColor kAddGreen(0x4C, 0xAF, 0x50);
const QColor kSnackDark(0x32, 0x32, 0x32);

bool darkTheme(ProviderContainer& c) { return c.read(themeControllerProvider)->colors().isDark(); }
AppVisualStyle visualStyle(ProviderContainer& c) { return c.read(visualStyleProvider); }

// The sheets' and dialogs' colours: walnut with cream ink in the dark theme,
// parchment with brown ink in the light one. The ornate buttons stay dark in both.
struct RecordsInk {
    QColor sheet, dialog, field, edge, title, text, label, faint;
};
RecordsInk recordsInk(bool dark) {
    if (dark)
        return {QColor(0x3A, 0x25, 0x18), QColor(0x2A, 0x18, 0x10), QColor(0x1A, 0x0E, 0x08), kGold,
                kGold,                    QColor(0xF5, 0xF0, 0xE8), QColor(0xE8, 0xD5, 0xA8), QColor(232, 213, 168, 128)};
    return {QColor(0xF3, 0xE8, 0xD3), QColor(0xF3, 0xE8, 0xD3), QColor(0xFA, 0xF3, 0xE6), QColor(0xB0, 0x8A, 0x4A),
            QColor(0x8B, 0x5E, 0x3C), QColor(0x3A, 0x22, 0x14), QColor(0x6B, 0x52, 0x40), QColor(107, 82, 64, 128)};
}
RecordsInk recordsInk(const QObject* context) { return recordsInk(AppColors::of(context).isDark()); }
RecordsInk recordsInk(ProviderContainer& c) { return recordsInk(darkTheme(c)); }
QString inkText(const QColor& ink, int px, int weight = 500) {
    return QStringLiteral("font-family:'Noto Sans';font-weight:%2;font-size:%1px;color:%3;").arg(px).arg(weight).arg(ink.name(QColor::HexArgb));
}

ModalLayer* enclosingLayer(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(w)) return layer;
    return nullptr;
}

ModalLayer* openModal(QWidget* host, QWidget* content, bool sheet, const QString& label) {
    ModalLayer::Options options;
    options.label = label;
    if (sheet) {
        options.transition = ModalLayer::Transition::sheet;
        options.placement = ModalLayer::Placement::bottom;
        options.dragToDismiss = true;
        options.fullWidth = true;
    }
    auto* layer = new ModalLayer(host->window(), content, options);
    layer->open();
    return layer;
}

// A dialog panel sized by its fixed width.
class FixedPanel : public QFrame {
public:
    using QFrame::QFrame;
    QSize sizeHint() const override { return {minimumWidth(), QFrame::sizeHint().height()}; }
};

// The dark brown surface with a gold top edge of both sheets.
class SheetFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 10);
        path.addRoundedRect(r, 20, 20);
        const RecordsInk ink = recordsInk(this);
        p.fillPath(path, ink.sheet);
        p.setPen(QPen(ink.edge, 1.5));
        p.drawPath(path);
    }
};

QLabel* handleBar(QWidget* parent) {
    auto* bar = new QLabel(parent);
    bar->setFixedSize(48, 5);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(recordsInk(parent).faint.name(QColor::HexArgb)));
    return bar;
}

QString ornateButtonStyle() {
    return QStringLiteral(
        "QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #5A3A22,stop:1 #3A2314);"
        "border:2px solid #D4A843;border-radius:10px;padding:6px 16px;%1}"
        "QPushButton:disabled{border:none;background:transparent;}")
        .arg(lightButtonTextStyle(15, 700));
}

void confirmDelete(QWidget* host, const QString& title, const QString& text, std::function<void()> onYes) {
    auto* panel = new FixedPanel;
    panel->setObjectName(QStringLiteral("recordsConfirmDialog"));
    const RecordsInk ink = recordsInk(host);
    panel->setStyleSheet(QStringLiteral("#recordsConfirmDialog{background:%1;border:1px solid %2;border-radius:16px;}"
                                        "QLabel{color:%3;}")
                             .arg(ink.dialog.name(), ink.edge.name(), ink.text.name()));
    panel->setFixedWidth(qMin(420, qMax(280, host->window()->width() - 40)));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(22, 20, 22, 18);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
    auto* body = new QLabel(text, panel);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* no = new QPushButton(pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel")), panel);
    no->setObjectName(QStringLiteral("confirmCancel"));
    no->setFlat(true);
    no->setStyleSheet(inkText(ink.label, 15));
    auto* yes = new QPushButton(pickText(QStringLiteral("Xóa"), QStringLiteral("Delete")), panel);
    yes->setObjectName(QStringLiteral("confirmDelete"));
    yes->setStyleSheet(QStringLiteral("QPushButton{background:#D32F2F;color:white;border-radius:8px;padding:6px 18px;font-weight:700;}"));
    row->addWidget(no);
    row->addWidget(yes);
    col->addWidget(heading);
    col->addWidget(body);
    col->addLayout(row);
    panel->adjustSize();
    auto* layer = openModal(host, panel, false, QStringLiteral("confirm"));
    QObject::connect(no, &QPushButton::clicked, layer, [layer] { layer->close(false); });
    QObject::connect(yes, &QPushButton::clicked, layer, [layer] { layer->close(true); });
    QPointer<QWidget> guard(host);
    QObject::connect(layer, &ModalLayer::closed, host, [guard, onYes](const QVariant& result) {
        if (guard && result.isValid() && result.toBool()) onYes();
    });
}

// A grid card's menu: a white "⋮" on a dark circle at the top right.
QToolButton* menuButton(QWidget* parent, const QList<QPair<QString, std::function<void()>>>& items, bool redLast) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("cardMenu"));
    button->setText(QStringLiteral("⋮"));
    button->setFixedSize(30, 30);
    button->setStyleSheet(QStringLiteral("QToolButton{background:rgba(0,0,0,0.6);color:white;border-radius:15px;font-size:16px;}"
                                         "QToolButton::menu-indicator{image:none;}"));
    auto* menu = new QMenu(button);
    menu->setStyleSheet(QStringLiteral("QMenu{background:#1A0E08;color:#F5F0E8;border:1px solid #5A4020;}"
                                       "QMenu::item:selected{background:#3A2518;}"));
    for (int i = 0; i < items.size(); ++i) {
        const bool red = redLast && i == items.size() - 1;
        // A menu takes '&' for a shortcut mark: "name & cover" must show as written.
        QString text = items[i].first;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = menu->addAction((red ? QStringLiteral("🗑  ") : QStringLiteral("✎  ")) + text);
        action->setObjectName(i == 0 ? QStringLiteral("menuEdit") : QStringLiteral("menuDelete"));
        auto fn = items[i].second;
        QObject::connect(action, &QAction::triggered, button, [fn] { fn(); });
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// The record card: a diagonal gradient of the cover colour, its count and title.
// The text in at most `lines` lines of `width` pixels; the last one ends in
// "…" when the text goes on.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0 || lines <= 0) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (out.size() == lines - 1) {
            out << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out.join(QLatin1Char('\n'));
}

class BookCard : public QFrame {
public:
    BookCard(const CustomBook& book, std::function<void()> open, std::function<void()> edit, std::function<void()> remove,
             QWidget* parent)
        : QFrame(parent), book_(book), open_(std::move(open)) {
        setObjectName(QStringLiteral("customBookCard"));
        setProperty("bookId", book.id);
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(150, 220);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(10, 10, 10, 0);
        auto* top = new QHBoxLayout;
        auto* badge = new QLabel(gameCountText(book.gameCount), this);
        badge->setObjectName(QStringLiteral("bookCount"));
        badge->setStyleSheet(QStringLiteral("background:rgba(0,0,0,0.45);color:white;border-radius:9px;padding:2px 8px;font-size:12px;"));
        top->addWidget(badge);
        top->addStretch();
        top->addWidget(menuButton(this, {{pickText(QStringLiteral("Sửa tên & nền bìa"), QStringLiteral("Edit name & cover")), edit},
                                         {pickText(QStringLiteral("Xóa kỳ phổ"), QStringLiteral("Delete record")), remove}}, true));
        col->addLayout(top);
        col->addStretch();
        title_ = new QLabel(book.title, this);
        title_->setObjectName(QStringLiteral("bookTitle"));
        title_->setWordWrap(true);
        title_->setMaximumHeight(4 * 21 + 16);  // four lines of its 15 px text and the padding
        title_->setStyleSheet(QStringLiteral("color:#F5F0E8;font-weight:600;font-size:15px;padding:8px 2px;"));
        title_->setToolTip(book.title);
        col->addWidget(title_);
    }
    QColor cover() const { return coverColorOr(book_.coverColor, kCoverFallback); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        // Four lines at most, the last cut with an ellipsis.
        title_->ensurePolished();
        const QMargins m = layout()->contentsMargins();
        const int room = width() - m.left() - m.right() - title_->contentsMargins().left() - title_->contentsMargins().right() - 4;
        title_->setText(elidedToLines(book_.title, title_->font(), room, 4));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        paintBookCloth(p, path, bookCloth(cover()));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1A, 0x0E, 0x08, 220));
        p.setClipPath(path);
        const int band = title_->height();
        p.drawRect(QRect(0, height() - band, width(), band));
        p.setClipping(false);
        // A faint book stamped into the cloth.
        p.setPen(QColor(0xF5, 0xE6, 0xC8, 70));
        p.setFont(kitIconFont(64));
        p.drawText(QRect(0, 30, width(), height() - band - 30), Qt::AlignCenter, kitIconGlyph(0xe865));
        p.setPen(QPen(QColor(0xD4, 0xA8, 0x43, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QFrame::mouseReleaseEvent(e);
        if (open_) open_();
    }

private:
    CustomBook book_;
    std::function<void()> open_;
    QLabel* title_;
};

class EntryCard : public QFrame {
public:
    EntryCard(const CustomBookEntry& entry, int index, std::function<void()> open, std::function<void()> rename,
              std::function<void()> remove, QWidget* parent)
        : QFrame(parent), open_(std::move(open)) {
        setObjectName(QStringLiteral("customBookEntryCard"));
        setProperty("entryId", entry.id);
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(150, 190);
        // The library's cards: walnut with cream ink in the dark theme, parchment with brown ink in the light.
        const bool dark = AppColors::of(parent).isDark();
        setStyleSheet(QStringLiteral("#customBookEntryCard{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);"
                                     "border:1px solid %3;border-radius:12px;}")
                          .arg(dark ? "#3A2A1E" : "#F3E8D3", dark ? "#2E2117" : "#EBDAC0",
                               dark ? "rgba(212,168,67,0.45)" : "#8B5E3C"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 8);
        // Every entry shows the same picture: the opening array, so the card reads as a game of Xiangqi.
        auto* board = new BoardThumbnail(QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"),
                                         this);
        board->setObjectName(QStringLiteral("entryBoard"));
        board->setMinimumHeight(110);
        board->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(board, 1);
        auto* menu = menuButton(board, {{pickText(QStringLiteral("Sửa tên ván cờ"), QStringLiteral("Rename game")), rename},
                                        {pickText(QStringLiteral("Xóa ván cờ"), QStringLiteral("Delete game")), remove}}, true);
        menu->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        menu_ = menu;
        menu->setParent(this);
        auto* number = new QLabel(QStringLiteral("#") + QString::number(index), this);
        number->setObjectName(QStringLiteral("entryNumber"));
        number->setStyleSheet(dark ? goldLabelTextStyle(12) : inkText(QColor(0x6B, 0x52, 0x40), 12));
        number->setContentsMargins(10, 0, 10, 0);
        auto* title = new QLabel(this);
        title_ = title;
        fullTitle_ = entry.displayTitle;
        title->setObjectName(QStringLiteral("entryTitle"));
        title->setWordWrap(true);
        title->setStyleSheet(dark ? lightButtonTextStyle(14, 600) : inkText(QColor(0x22, 0x15, 0x0D), 14, 600));
        title->setContentsMargins(10, 0, 10, 0);
        const QFontMetrics fm(title->font());
        title->setText(entry.displayTitle);
        title->setMaximumHeight(fm.lineSpacing() * 2 + 6);
        title->setToolTip(entry.displayTitle);
        col->addWidget(number);
        col->addWidget(title);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        menu_->move(width() - menu_->width() - 6, 6);
        menu_->raise();
        // Two lines at most, the second cut with an ellipsis.
        title_->ensurePolished();
        const int room = width() - title_->contentsMargins().left() - title_->contentsMargins().right();
        title_->setText(elidedToLines(fullTitle_, title_->font(), room, 2));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QFrame::mouseReleaseEvent(e);
        if (open_) open_();
    }

private:
    std::function<void()> open_;
    QToolButton* menu_;
    QLabel* title_ = nullptr;
    QString fullTitle_;
};

QWidget* centredState(QWidget* parent, const QString& icon, const QString& heading, const QString& line) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    auto* i = new QLabel(icon, box);
    i->setAlignment(Qt::AlignCenter);
    i->setStyleSheet(QStringLiteral("font-size:56px;color:#9E9E9E;"));
    col->addWidget(i);
    auto* h = new QLabel(heading, box);
    h->setObjectName(QStringLiteral("stateHeading"));
    h->setAlignment(Qt::AlignCenter);
    h->setWordWrap(true);
    h->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
    col->addWidget(h);
    if (!line.isEmpty()) {
        auto* l = new QLabel(line, box);
        l->setObjectName(QStringLiteral("stateLine"));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        col->addWidget(l);
    }
    col->addStretch();
    return box;
}

QPushButton* wideButton(const QString& text, QWidget* parent, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("accent", true);
    b->setMinimumHeight(44);
    b->setStyleSheet(QStringLiteral("QPushButton{background:#D4A843;color:#1A0E08;border-radius:22px;padding:8px 22px;font-weight:700;font-size:15px;}"));
    return b;
}

void snack(QWidget* host, const QString& text, const QColor& fill) {
    if (host) showLibrarySnack(host, text, fill, 4000);
}

// The player sees what the failure means, never the server's wording.
QString errorText(const QString& e) { return failureMessageFor(e); }

}  // namespace

QString goldLabelTextStyle(int px) {
    return QStringLiteral("font-family:'Noto Sans';font-weight:500;font-size:%1px;color:#E8D5A8;").arg(px);
}
QString lightButtonTextStyle(int px, int weight) {
    return QStringLiteral("font-family:'Noto Sans';font-weight:%2;font-size:%1px;color:#F5F0E8;").arg(px).arg(weight);
}
namespace {

// Large bold text reads from 3:1.
QColor readableOr(const QColor& wanted, const QColor& ground, const QColor& ink) {
    return contrastRatio(wanted, ground) >= 3.0 ? wanted : ink;
}

QColor byStyle(AppVisualStyle style, QRgb jade, QRgb classic, QRgb other) {
    switch (style) {
    case AppVisualStyle::jade: return QColor::fromRgb(jade);
    case AppVisualStyle::classic: return QColor::fromRgb(classic);
    case AppVisualStyle::royal: break;
    }
    return QColor::fromRgb(other);
}

void applyTitle(QLabel* label, const QString& css, bool shadow) {
    label->setStyleSheet(css);
    if (!shadow) {
        if (qobject_cast<QGraphicsDropShadowEffect*>(label->graphicsEffect())) label->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsDropShadowEffect(label);
    effect->setColor(QColor(0, 0, 0, qRound(0.87 * 255)));
    effect->setOffset(0, 2);
    effect->setBlurRadius(2);
    label->setGraphicsEffect(effect);
}

}  // namespace

QColor styledTitleColor(AppVisualStyle style, bool dark) {
    const RecordsInk ink = recordsInk(dark);
    return readableOr(byStyle(style, 0xFF2D6A4F, 0xFFE7D9C1, 0xFFF5F0E8), ink.dialog, ink.text);
}
QColor sheetTitleColor(AppVisualStyle style, bool dark) {
    const RecordsInk ink = recordsInk(dark);
    return readableOr(byStyle(style, 0xFF2D6A4F, 0xFFE7D9C1, 0xFFD4A843), ink.sheet, ink.title);
}
void applyStyledTitleTextStyle(QLabel* label, int px, AppVisualStyle style, bool dark) {
    const QColor color = styledTitleColor(style, dark);
    // The shadow belongs to the royal cream, not to the ink standing in for it.
    applyTitle(label, inkText(color, px, 700), style == AppVisualStyle::royal && color == QColor(0xF5, 0xF0, 0xE8));
}
void applySheetTitleTextStyle(QLabel* label, int px, AppVisualStyle style, bool dark) {
    applyTitle(label, inkText(sheetTitleColor(style, dark), px, 700) + QStringLiteral("letter-spacing:0.5px;"), false);
}

QColor coverColorOr(const QString& text, const QColor& fallback) {
    const auto v = parseCoverColor(text);
    return v ? QColor::fromRgba(*v) : fallback;
}

// ---- create / edit dialog

const QStringList& CustomBookEditDialog::palette() {
    static const QStringList colors{"#3B82F6", "#EF4444", "#10B981", "#F59E0B", "#8B5CF6", "#EC4899", "#1E293B"};
    return colors;
}

CustomBookEditDialog::CustomBookEditDialog(ProviderContainer& container, std::optional<CustomBook> book, QWidget* parent)
    : QFrame(parent), container_(container), book_(std::move(book)) {
    setObjectName(QStringLiteral("customBookEditDialog"));
    setFixedWidth(460);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(8);
    auto* title = new QLabel(this);
    if (book_) keepText(title, QStringLiteral("Sửa Kỳ Phổ"), QStringLiteral("Edit Record"));
    else keepText(title, QStringLiteral("Tạo Kỳ Phổ Mới"), QStringLiteral("Create New Record"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(title);
    QList<QLabel*> labels;
    auto label = [this, col, &labels](const QString& vi, const QString& en) {
        auto* l = new QLabel(this);
        keepText(l, vi, en);
        labels << l;
        col->addWidget(l);
    };
    label(QStringLiteral("Tên kỳ phổ"), QStringLiteral("Record name"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("recordName"));
    keepPlaceholder(name_, QStringLiteral("Ví dụ: Khai cuộc thuận pháo"), QStringLiteral("Example: Same-direction cannon opening"));
    col->addWidget(name_);
    label(QStringLiteral("Mô tả (tùy chọn)"), QStringLiteral("Description (optional)"));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("recordDescription"));
    keepPlaceholder(description_, QStringLiteral("Ghi chú về bộ sưu tập này..."), QStringLiteral("Notes about this collection..."));
    description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 24);
    col->addWidget(description_);
    label(QStringLiteral("Màu sắc bìa"), QStringLiteral("Cover color"));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(10);
    for (const QString& color : palette()) {
        auto* s = new QPushButton(this);
        s->setObjectName(QStringLiteral("swatch"));
        s->setProperty("color", color);
        s->setFixedSize(36, 36);
        connect(s, &QPushButton::clicked, this, [this, color] { selectColor(color); });
        swatches_ << s;
        swatchRow->addWidget(s);
    }
    swatchRow->addStretch();
    col->addLayout(swatchRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = keptText(new QPushButton(this), QStringLiteral("Hủy"), QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    cancel_->setFlat(true);
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("dialogSave"));
    save_->setFixedHeight(48);
    save_->setStyleSheet(ornateButtonStyle());
    {
        // While saving the button shows a turning ring in place of its label.
        auto* inside = new QHBoxLayout(save_);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* ring = new ProgressRing(22, QColor(0xF5, 0xF0, 0xE8), save_);
        ring->setObjectName(QStringLiteral("dialogSaving"));
        ring->hide();
        inside->addWidget(ring, 0, Qt::AlignCenter);
    }
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    col->addSpacing(8);
    col->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    if (book_) {
        name_->setText(book_->title);
        description_->setPlainText(book_->description.value_or(QString()));
        selected_ = book_->coverColor;
    } else {
        selected_ = kDefaultCoverColor;
    }
    // The theme may change while the dialog is open: its surface and inks follow.
    followLookAndLanguage(this, container_, [this, title, labels] {
        const RecordsInk ink = recordsInk(container_);
        QColor dialog = ink.dialog;
        dialog.setAlphaF(0.95f);
        setStyleSheet(QStringLiteral(
            "#customBookEditDialog{background:%2;border:1.5px solid %3;border-radius:18px;}"
            "QLineEdit,QPlainTextEdit{background:%4;border:1px solid %3;border-radius:10px;padding:8px;%1}")
                          .arg(inkText(ink.text, 15), dialog.name(QColor::HexArgb), ink.edge.name(), ink.field.name()));
        applyStyledTitleTextStyle(title, 24, visualStyle(container_), darkTheme(container_));
        for (QLabel* l : labels) l->setStyleSheet(inkText(ink.label, 14));
        cancel_->setStyleSheet(inkText(ink.label, 17));
        refresh();
    });
}

CustomBookEditDialog* CustomBookEditDialog::open(ProviderContainer& container, QWidget* host, std::optional<CustomBook> book) {
    auto* dialog = new CustomBookEditDialog(container, std::move(book));
    dialog->setFixedWidth(qMin(460, qMax(300, host->window()->width() - 32)));
    dialog->adjustSize();
    openModal(host, dialog, false, QStringLiteral("custom_book_edit"));
    return dialog;
}

void CustomBookEditDialog::selectColor(const QString& color) {
    selected_ = color;
    refresh();
}

QColor CustomBookEditDialog::swatchRing() const {
    return container_.read(themeControllerProvider)->colors().isDark() ? QColor(0xF6, 0xF7, 0xF8) : QColor(0x22, 0x27, 0x2D);
}

void CustomBookEditDialog::refresh() {
    for (auto* s : swatches_) {
        const QString color = s->property("color").toString();
        const QColor fill = coverColorOr(color, kCoverFallback);
        const bool on = color == selected_;
        s->setProperty("selected", on);
        s->setStyleSheet(QStringLiteral("QPushButton{background:%1;border-radius:18px;border:%2;}")
                             .arg(fill.name(QColor::HexArgb),
                                  on ? QStringLiteral("3px solid ") + swatchRing().name() : QStringLiteral("none")));
    }
    save_->setEnabled(!saving_);
    if (saving_) save_->setMinimumWidth(save_->width());
    save_->setStyleSheet(saving_ ? QStringLiteral("QPushButton{background:transparent;border:none;}") : ornateButtonStyle());
    save_->setText(saving_ ? QString()
                           : book_ ? pickText(QStringLiteral("Cập nhật"), QStringLiteral("Update"))
                                   : pickText(QStringLiteral("Tạo ngay"), QStringLiteral("Create now")));
    if (auto* ring = save_->findChild<ProgressRing*>(QStringLiteral("dialogSaving"))) ring->setVisible(saving_);
}

void CustomBookEditDialog::close() {
    if (auto* layer = enclosingLayer(this)) layer->close();
}

void CustomBookEditDialog::save() {
    if (saving_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return;
    saving_ = true;
    refresh();
    const QString description = description_->toPlainText().trimmed();
    QPointer<CustomBookEditDialog> self(this);
    QPointer<QWidget> host(window());
    auto done = [self, host](RecordsOutcome<CustomBook> outcome) {
        if (!self || !enclosingLayer(self) || enclosingLayer(self)->isClosing()) return;
        if (outcome.ok()) {
            self->close();
            return;
        }
        self->saving_ = false;
        self->refresh();
        snack(self->window(), errorText(outcome.error), kRed);
    };
    auto books = container_.read(customBookListProvider);
    if (book_) books->updateBook(book_->id, name, description, selected_, done);
    else books->createBook(name, selected_, description, done);
}

// ---- save sheet

SaveToCustomBookSheet::SaveToCustomBookSheet(ProviderContainer& container, SaveToRecordsInput input, QWidget* parent)
    : QFrame(parent), container_(container), input_(std::move(input)), books_(container.read(customBookListProvider)) {
    auto* frame = new SheetFrame(this);
    frame->setObjectName(QStringLiteral("saveSheetFrame"));
    setObjectName(QStringLiteral("saveToCustomBookSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(20, 10, 20, 18);
    col->setSpacing(10);
    col->addWidget(handleBar(frame), 0, Qt::AlignHCenter);
    heading_ = new QLabel(frame);
    heading_->setObjectName(QStringLiteral("sheetTitle"));
    col->addWidget(heading_);
    if (input_.customTitle) {
        gameTitle_ = new QLabel(*input_.customTitle, frame);
        gameTitle_->setObjectName(QStringLiteral("sheetGameTitle"));
        gameTitle_->setWordWrap(true);
        gameTitle_->setMaximumHeight(QFontMetrics(gameTitle_->font()).lineSpacing() * 2 + 8);
        col->addWidget(gameTitle_);
    }
    divider_ = new QFrame(frame);
    divider_->setFixedHeight(1);
    col->addWidget(divider_);
    listArea_ = new QVBoxLayout;
    col->addLayout(listArea_, 1);
    create_ = new QPushButton(frame);
    create_->setObjectName(QStringLiteral("sheetCreateRecord"));
    create_->setMinimumHeight(44);
    connect(create_, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    col->addWidget(create_);
    connect(books_.get(), &CustomBookListNotifier::changed, this, [this] { rebuild(); });
    books_->watch();
    // The sheet may stay open while the player switches theme or language.
    followLookAndLanguage(this, container_, [this] {
        applyLook();
        rebuild();
    });
}

void SaveToCustomBookSheet::applyLook() {
    const RecordsInk ink = recordsInk(container_);
    heading_->setText(pickText(QStringLiteral("Lưu vào kỳ phổ cá nhân"), QStringLiteral("Save to Personal Game Records")));
    applySheetTitleTextStyle(heading_, 20, visualStyle(container_), darkTheme(container_));
    if (gameTitle_) gameTitle_->setStyleSheet(inkText(ink.label, 15));
    divider_->setStyleSheet(QStringLiteral("background:%1;").arg(darkTheme(container_) ? "#4C5560" : "#D7DCE0"));
    create_->setText(QStringLiteral("＋  ") + pickText(QStringLiteral("Tạo kỳ phổ mới"), QStringLiteral("Create New Record")));
    const QString createInk = darkTheme(container_) ? QStringLiteral("#E8C96A") : ink.title.name();
    create_->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:1.5px solid %1;border-radius:12px;color:%1;font-weight:600;font-size:15px;}")
                               .arg(createInk));
    if (auto* frame = findChild<QWidget*>(QStringLiteral("saveSheetFrame"))) frame->update();
}

SaveToCustomBookSheet* SaveToCustomBookSheet::open(ProviderContainer& container, QWidget* host, SaveToRecordsInput input) {
    auto* sheet = new SaveToCustomBookSheet(container, std::move(input));
    // At most 60% of the window; room for a few records before they scroll
    // (they arrive after the sheet has opened).
    const int most = int(host->window()->height() * 0.6);
    sheet->setFixedHeight(qMin(most, qMax(sheet->sizeHint().height(), 420)));
    openModal(host, sheet, true, QStringLiteral("save_to_custom_book"));
    return sheet;
}

void SaveToCustomBookSheet::rebuild() {
    retireWidget(listContent_);
    auto* content = new QWidget;
    listContent_ = content;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const auto& state = books_->state();
    if (state.error && !state.list) {
        auto* e = new QLabel(errorText(*state.error), content);
        e->setObjectName(QStringLiteral("sheetError"));
        e->setWordWrap(true);
        e->setStyleSheet(QStringLiteral("color:#FF5252;"));
        col->addWidget(e);
    } else if (!state.list) {
        auto* l = new ProgressRing(32, AppColors::of(this).palette().primary, content);
        l->setObjectName(QStringLiteral("sheetLoading"));
        col->addWidget(l, 0, Qt::AlignCenter);
    } else if (state.list->isEmpty()) {
        auto* icon = new QLabel(QStringLiteral("📚"), content);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("font-size:48px;color:grey;"));
        auto* t = new QLabel(pickText(QStringLiteral("Bạn chưa có kỳ phổ nào.\nHãy tạo một kỳ phổ mới để bắt đầu!"),
                                      QStringLiteral("You do not have any records yet.\nCreate a new record to get started!")),
                             content);
        t->setObjectName(QStringLiteral("sheetEmpty"));
        t->setAlignment(Qt::AlignCenter);
        t->setStyleSheet(inkText(recordsInk(this).text, 15));
        col->addWidget(icon);
        col->addWidget(t);
    } else {
        auto* scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        useThinScrollBars(scroll);
        auto* rows = new QWidget;
        auto* rcol = new QVBoxLayout(rows);
        rcol->setContentsMargins(0, 0, 6, 0);
        rcol->setSpacing(8);
        const QColor primary = AppColors::of(this).palette().primary;
        const RecordsInk ink = recordsInk(this);
        const QString rowFill = darkTheme(container_) ? QStringLiteral("rgba(26,14,8,0.7)") : QStringLiteral("rgba(255,250,240,0.85)");
        for (const auto& book : *state.list) {
            const bool on = saving_ && savingBookId_ == book.id;
            auto* row = new QPushButton(rows);
            row->setObjectName(QStringLiteral("recordRow"));
            row->setProperty("bookId", book.id);
            row->setMinimumHeight(60);
            row->setStyleSheet(on ? QStringLiteral("QPushButton{background:rgba(212,168,67,0.15);border:1.5px solid #D4A843;border-radius:12px;}")
                                  : QStringLiteral("QPushButton{background:%1;border:1px solid rgba(212,168,67,0.3);border-radius:12px;}").arg(rowFill));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(10, 8, 12, 8);
            auto* dot = new QLabel(kitIconGlyph(0xea19), row);  // menu_book
            dot->setObjectName(QStringLiteral("recordDot"));
            dot->setFixedSize(40, 40);
            dot->setAlignment(Qt::AlignCenter);
            dot->setFont(kitIconFont(22));
            dot->setStyleSheet(QStringLiteral("background:%1;border-radius:20px;color:white;")
                                   .arg(coverColorOr(book.coverColor, primary).name(QColor::HexArgb)));
            auto* texts = new QVBoxLayout;
            auto* t = new QLabel(book.title, row);
            t->setStyleSheet(inkText(ink.text, 15, 600));
            auto* n = new QLabel(QString::number(book.gameCount) + pickText(QStringLiteral(" ván cờ"), QStringLiteral(" games")), row);
            n->setObjectName(QStringLiteral("recordRowCount"));
            n->setStyleSheet(inkText(ink.label, 13));
            texts->addWidget(t);
            texts->addWidget(n);
            auto* end = new QLabel(kitIconGlyph(on ? 0xe88b : 0xe5cc), row);  // hourglass_empty, chevron_right
            end->setObjectName(on ? QStringLiteral("rowProgress") : QStringLiteral("rowChevron"));
            end->setFont(kitIconFont(22));
            end->setStyleSheet(QStringLiteral("color:%1;").arg(on ? kGold.name() : QStringLiteral("grey")));
            for (auto* w : {static_cast<QWidget*>(dot), static_cast<QWidget*>(t), static_cast<QWidget*>(n), static_cast<QWidget*>(end)})
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(dot);
            h->addLayout(texts, 1);
            h->addWidget(end);
            connect(row, &QPushButton::clicked, this, [this, book] { saveTo(book); });
            rcol->addWidget(row);
        }
        rcol->addStretch();
        scroll->setWidget(rows);
        col->addWidget(scroll);
    }
    listArea_->addWidget(content);
}

void SaveToCustomBookSheet::saveTo(const CustomBook& book) {
    if (saving_) return;
    saving_ = true;
    savingBookId_ = book.id;
    rebuild();
    QPointer<SaveToCustomBookSheet> self(this);
    QPointer<QWidget> host(window());
    // Only what the sheet shows waits for it to be open; the source's undo and
    // filed calls run whatever became of the sheet.
    auto shown = [self]() -> ModalLayer* {
        if (!self) return nullptr;
        ModalLayer* layer = enclosingLayer(self);
        return layer && !layer->isClosing() ? layer : nullptr;
    };
    auto failed = [self, host, shown](const QString& error) {
        if (!shown()) return;
        self->saving_ = false;
        self->savingBookId_.reset();
        self->rebuild();
        snack(host,
              error.contains(QStringLiteral("DUPLICATE"))
                  ? pickText(QStringLiteral("Ván cờ này đã có trong kỳ phổ."), QStringLiteral("This game is already in the record."))
                  : errorText(error),
              kRed);
    };
    auto entries = container_.read(customBookEntriesProvider(book.id));
    const SaveToRecordsInput input = input_;
    auto file = [entries, input, host, book, shown, failed](CustomBookSourceType type, const QString& id,
                                                            std::function<void()> undo, std::function<void()> filed) {
        entries->addEntry(type, id, input.customTitle, input.customRed, input.customBlack,
                          [host, book, shown, failed, undo, filed](RecordsOutcome<CustomBookEntry> outcome) {
                              if (!outcome.ok()) {
                                  if (undo) undo();
                                  failed(outcome.error);
                                  return;
                              }
                              if (filed) filed();
                              if (ModalLayer* layer = shown()) {
                                  layer->close(true);
                                  snack(host, pickText(QStringLiteral("Đã lưu vào \""), QStringLiteral("Saved to \"")) + book.title + "\"",
                                        kSaveGreen);
                              }
                          });
    };
    if (!input.sourceMaker) {
        file(input.sourceType, input.sourceGameId, {}, {});
        return;
    }
    input.sourceMaker([file, failed](std::optional<MadeRecordSource> source, const QString& error) {
        if (!source) return failed(error);
        const auto type = trySourceTypeFromWire(source->sourceType);
        if (!type) {
            if (source->undo) source->undo();
            return failed(QStringLiteral("Unknown source_type: ") + source->sourceType);
        }
        file(*type, source->sourceGameId, source->undo, source->filed);
    });
}

void SaveToCustomBookSheet::openCreateDialog() { CustomBookEditDialog::open(container_, this, std::nullopt); }

// ---- add-game sheet

AddGameSheet::AddGameSheet(ProviderContainer& container, qint64 bookId, QWidget* parent)
    : QFrame(parent), container_(container), bookId_(bookId) {
    setObjectName(QStringLiteral("addGameSheet"));
    frame_ = new SheetFrame(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Built again, on the tab it shows, for every theme and language.
    followLookAndLanguage(this, container_, [this] { build(); });
}

void AddGameSheet::build() {
    const int shown = pages_ ? pages_->currentIndex() : 0;
    clearWidget(frame_);
    tabs_.clear();
    QWidget* frame = frame_;
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 10, 16, 12);
    col->addWidget(handleBar(frame), 0, Qt::AlignHCenter);
    const RecordsInk ink = recordsInk(container_);
    auto* heading = new QLabel(pickText(QStringLiteral("Thêm ván cờ"), QStringLiteral("Add game")), frame);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    applySheetTitleTextStyle(heading, 20, visualStyle(container_), darkTheme(container_));
    col->addWidget(heading);
    auto* tabRow = new QHBoxLayout;
    const QStringList labels{pickText(QStringLiteral("Lịch sử"), QStringLiteral("History")),
                             pickText(QStringLiteral("Kỳ phổ hệ thống"), QStringLiteral("System Records")), QStringLiteral("Studio")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QPushButton(labels[i], frame);
        tab->setObjectName(QStringLiteral("addGameTab"));
        tab->setFlat(true);
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        tabs_ << tab;
        tabRow->addWidget(tab, 1);
    }
    col->addLayout(tabRow);
    pages_ = new QStackedWidget(frame);
    pages_->addWidget(historyList());
    pages_->addWidget(sampleList(CustomBookSourceType::xiangqiBook));
    auto* studio = new QWidget;
    auto* scol = new QVBoxLayout(studio);
    scol->addStretch();
    auto* icon = new QLabel(QStringLiteral("🎬"), studio);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size:56px;color:%1;").arg(ink.title.name()));
    auto* text = new QLabel(pickText(QStringLiteral("Tạo một ván cờ trống để tự ghi lại nước đi và phân tích."),
                                    QStringLiteral("Create a blank game to record your own moves and analyze them.")),
                           studio);
    text->setObjectName(QStringLiteral("studioText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(inkText(ink.text, 14));
    auto* make = new QPushButton(QStringLiteral("＋  ") + pickText(QStringLiteral("Tạo ván cờ mới"), QStringLiteral("Create new game")), studio);
    make->setObjectName(QStringLiteral("createBlankGame"));
    make->setStyleSheet(ornateButtonStyle());
    connect(make, &QPushButton::clicked, this, [this] { createBlankGame(); });
    scol->addWidget(icon);
    scol->addWidget(text);
    scol->addWidget(make, 0, Qt::AlignHCenter);
    scol->addStretch();
    pages_->addWidget(studio);
    col->addWidget(pages_, 1);
    selectTab(std::max(shown, 0));
}

AddGameSheet* AddGameSheet::open(ProviderContainer& container, QWidget* host, qint64 bookId) {
    auto* sheet = new AddGameSheet(container, bookId);
    sheet->setFixedHeight(int(host->window()->height() * 0.7));
    openModal(host, sheet, true, QStringLiteral("add_game"));
    return sheet;
}

void AddGameSheet::selectTab(int index) {
    pages_->setCurrentIndex(index);
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setStyleSheet(i == index ? QStringLiteral("QPushButton{color:%1;font-weight:700;border:none;border-bottom:2px solid %1;padding:8px;}")
                                                 .arg(recordsInk(this).title.name())
                                           : QStringLiteral("QPushButton{color:%1;font-weight:700;border:none;padding:8px;}")
                                                 .arg(recordsInk(this).label.name()));
}

namespace {

QScrollArea* tileScroll(QWidget** list, QVBoxLayout** col) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
    *list = new QWidget;
    *col = new QVBoxLayout(*list);
    (*col)->setSpacing(12);
    scroll->setWidget(*list);
    return scroll;
}

}  // namespace

QWidget* AddGameSheet::gameTile(QWidget* list, const QString& titleText, const QString& subtitleText,
                                std::function<void()> onAdd) {
    const RecordsInk ink = recordsInk(container_);
    const QString tileFill = darkTheme(container_) ? QStringLiteral("rgba(42,24,16,0.8)") : QStringLiteral("rgba(255,250,240,0.85)");
    auto* tile = new QFrame(list);
    tile->setObjectName(QStringLiteral("sampleGameTile"));
    tile->setStyleSheet(QStringLiteral("#sampleGameTile{background:%1;border:1px solid rgba(212,168,67,0.45);border-radius:12px;}").arg(tileFill));
    auto* row = new QHBoxLayout(tile);
    auto* icon = new QLabel(QStringLiteral("♟"), tile);
    icon->setStyleSheet(QStringLiteral("color:%1;font-size:22px;").arg(ink.title.name()));
    auto* texts = new QVBoxLayout;
    auto* title = new OneLineLabel(titleText, tile);
    title->setObjectName(QStringLiteral("sampleTitle"));
    title->setStyleSheet(inkText(ink.text, 16, 700));
    auto* sub = new OneLineLabel(subtitleText, tile);
    sub->setObjectName(QStringLiteral("sampleSubtitle"));
    sub->setStyleSheet(inkText(ink.label, 13));
    texts->addWidget(title);
    texts->addWidget(sub);
    auto* add = new QPushButton(pickText(QStringLiteral("Thêm"), QStringLiteral("Add")), tile);
    add->setObjectName(QStringLiteral("sampleAdd"));
    add->setStyleSheet(ornateButtonStyle());
    connect(add, &QPushButton::clicked, this, std::move(onAdd));
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(add);
    return tile;
}

QWidget* AddGameSheet::sampleList(CustomBookSourceType type) {
    QWidget* list = nullptr;
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = tileScroll(&list, &col);
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("game_id_") + QString::number(i);
        col->addWidget(gameTile(list, pickText(QStringLiteral("Ván cờ mẫu "), QStringLiteral("Sample game ")) + QString::number(i + 1),
                                pickText(QStringLiteral("Kỳ phổ chuyên sâu"), QStringLiteral("Advanced record")),
                                [this, type, id] { addSampleGame(type, id); }));
    }
    col->addStretch();
    return scroll;
}

// The player's own finished games: each is filed by its id and keeps its
// title, and opens with its moves from the game's record.
QWidget* AddGameSheet::historyList() {
    QWidget* list = nullptr;
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = tileScroll(&list, &col);
    auto* status = new QLabel(QStringLiteral("…"), list);
    status->setObjectName(QStringLiteral("historyStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    status->setStyleSheet(inkText(recordsInk(container_).label, 14));
    col->addWidget(status);
    col->addStretch();
    QPointer<AddGameSheet> self(this);
    QPointer<QWidget> into(list);
    container_.read(customBookRepositoryProvider)->listHistoryGames(20, [self, into, status, col](RecordsOutcome<QList<RecordableGame>> games) {
        if (!self || !into) return;
        if (!games.ok()) {
            status->setText(errorText(games.error));
            return;
        }
        if (games.value->isEmpty()) {
            status->setText(pickText(QStringLiteral("Chưa có ván đấu nào"), QStringLiteral("No games played yet")));
            return;
        }
        status->hide();
        int at = 0;
        for (const RecordableGame& g : *games.value) {
            const QString title = g.opponent.isEmpty()
                                      ? pickText(QStringLiteral("Ván đấu"), QStringLiteral("Game"))
                                      : pickText(QStringLiteral("Ván đấu với "), QStringLiteral("Game vs ")) + g.opponent;
            const QString played = g.startedAt ? pickText(QStringLiteral("Chơi ngày "), QStringLiteral("Played on ")) +
                                                     g.startedAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                                               : QString();
            const QString id = g.gameId;
            col->insertWidget(at++, self->gameTile(into, title, played, [self, id, title] {
                if (self) self->addHistoryGame(id, title);
            }));
        }
    });
    return scroll;
}

void AddGameSheet::addHistoryGame(const QString& gameId, const QString& title) {
    addEntry(CustomBookSourceType::gameHistory, gameId, title);
}

void AddGameSheet::addSampleGame(CustomBookSourceType type, const QString& sourceGameId) {
    addEntry(type, sourceGameId, pickText(QStringLiteral("Ván cờ tùy chỉnh"), QStringLiteral("Custom game")));
}

void AddGameSheet::addEntry(CustomBookSourceType type, const QString& sourceGameId, const QString& title) {
    QPointer<AddGameSheet> self(this);
    QPointer<QWidget> host(window());
    container_.read(customBookEntriesProvider(bookId_))
        ->addEntry(type, sourceGameId, title, std::nullopt, std::nullopt, [self, host](RecordsOutcome<CustomBookEntry> outcome) {
                       if (!self) return;
                       ModalLayer* layer = enclosingLayer(self);
                       if (!layer || layer->isClosing()) return;
                       if (outcome.ok()) {
                           snack(host, pickText(QStringLiteral("Đã thêm vào kỳ phổ thành công!"), QStringLiteral("Added to record successfully!")),
                                 kAddGreen);
                           layer->close();
                       } else {
                           snack(host, errorText(outcome.error), kRed);
                       }
                   });
}

void AddGameSheet::createBlankGame() {
    const RecordTime now = RecordTime::nowLocal();
    CustomGame game;
    game.id = QStringLiteral("draft-") + QString::number(now.microsSinceEpoch());
    game.title = pickText(QStringLiteral("Ván cờ tùy chỉnh"), QStringLiteral("Custom game"));
    game.createdAt = game.updatedAt = now;
    auto repo = container_.read(customBookRepositoryProvider);
    auto entries = container_.read(customBookEntriesProvider(bookId_));
    QPointer<AddGameSheet> self(this);
    QPointer<QWidget> host(window());
    auto fail = [self, host](const QString& error) {
        if (!self || !enclosingLayer(self) || enclosingLayer(self)->isClosing()) return;
        snack(host, pickText(QStringLiteral("Không thể tạo ván cờ: "), QStringLiteral("Could not create the game: ")) + errorText(error), kSnackDark);
    };
    repo->createGame(game, [repo, entries, self, host, fail](RecordsOutcome<CustomGame> created) {
        if (!created.ok()) {
            fail(created.error);
            return;
        }
        const CustomGame stored = *created.value;
        entries->addEntry(CustomBookSourceType::studio, stored.id, stored.title, std::nullopt, std::nullopt,
                          [repo, stored, self, host, fail](RecordsOutcome<CustomBookEntry> added) {
                              if (!added.ok()) {
                                  // Only a refused entry leaves the game pointing nowhere.
                                  repo->deleteGame(stored.id, {});
                                  fail(added.error);
                                  return;
                              }
                              if (!self) return;
                              ModalLayer* layer = enclosingLayer(self);
                              if (!layer || layer->isClosing()) return;
                              snack(host, pickText(QStringLiteral("Đã tạo ván cờ mới."), QStringLiteral("New game created.")), kSnackDark);
                              layer->close();
                          });
    });
}

// ---- records list

CustomBookListPage::CustomBookListPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), books_(container.read(customBookListProvider)) {
    setObjectName(QStringLiteral("libraryPage"));
    setProperty("recordsPage", QStringLiteral("list"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new LibraryHeader([this] { container_.read(routerProvider)->pop(); }, [this] { books_->refresh(); }, this);
    if (auto* refresh = header->findChild<QPushButton*>(QStringLiteral("librarySettings"))) refresh->setText(kitIconGlyph(0xe5d5));  // refresh
    outer->addWidget(header);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 8, 16, 8);
    outer->addLayout(body_, 1);
    auto* create = wideButton(QString(), this, QStringLiteral("createRecord"));
    keepText(create, QStringLiteral("＋  Tạo kỳ phổ mới"), QStringLiteral("＋  Create New Record"));
    connect(create, &QPushButton::clicked, this, [this] { CustomBookEditDialog::open(container_, this, std::nullopt); });
    outer->addWidget(create, 0, Qt::AlignHCenter);
    outer->addSpacing(16);
    connect(books_.get(), &CustomBookListNotifier::changed, this, [this] { rebuild(); });
    followLookAndLanguage(this, container_, [this, header] {
        header->setTitle(pickText(QStringLiteral("Kỳ phổ cá nhân"), QStringLiteral("Personal Game Records")));
        setStyleSheet(libraryStyleSheet(container_.read(themeControllerProvider)->colors()));
        rebuild();
    });
    books_->watch();
}

void CustomBookListPage::rebuild() {
    retireWidget(content_);
    const auto& state = books_->state();
    QWidget* content = nullptr;
    if (state.loading && !state.list) {
        content = new QWidget(this);
        auto* centre = new QVBoxLayout(content);
        centre->addWidget(new ProgressRing(36, AppColors::of(this).palette().primary, content), 0, Qt::AlignCenter);
        content->setObjectName(QStringLiteral("recordsLoading"));
    } else if (state.error && !state.loading) {
        content = centredState(this, QStringLiteral("⚠"), pickText(QStringLiteral("Lỗi tải dữ liệu"), QStringLiteral("Failed to load data")),
                               errorText(*state.error));
        content->setObjectName(QStringLiteral("recordsError"));
        if (auto* line = content->findChild<QLabel*>(QStringLiteral("stateLine")))
            line->setMaximumHeight(QFontMetrics(line->font()).lineSpacing() * 6 + 4);
        auto* retry = wideButton(QStringLiteral("⟳  ") + pickText(QStringLiteral("Thử lại"), QStringLiteral("Try again")), content,
                                 QStringLiteral("recordsRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { books_->refresh(); });
        retryWhenBack(container_, retry);
        static_cast<QVBoxLayout*>(content->layout())->insertWidget(content->layout()->count() - 1, retry, 0, Qt::AlignHCenter);
    } else if (state.loaded().isEmpty()) {
        content = centredState(this, QStringLiteral("📚"), pickText(QStringLiteral("Bạn chưa có kỳ phổ nào"), QStringLiteral("You do not have any records yet")),
                               pickText(QStringLiteral("Bắt đầu tạo bộ sưu tập cờ của riêng bạn!"), QStringLiteral("Start creating your own chess collection!")));
        content->setObjectName(QStringLiteral("recordsEmpty"));
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("recordsGrid"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* grid = new QWidget;
        auto* layout = new QGridLayout(grid);
        layout->setSpacing(14);
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 1);
        const auto list = state.loaded();
        const int columns = 2;
        const int cellW = qMax(150, (width() - 32 - 14) / columns);
        for (int i = 0; i < list.size(); ++i) {
            const CustomBook book = list[i];
            QPointer<CustomBookListPage> self(this);
            auto* card = new BookCard(
                book,
                [self, book] {
                    if (self) self->container_.read(routerProvider)->pushPage(new CustomBookDetailPage(self->container_, book.id, book.title));
                },
                [self, book] {
                    if (self) CustomBookEditDialog::open(self->container_, self, book);
                },
                [self, book] {
                    if (self) self->deleteBook(book);
                },
                grid);
            card->setFixedHeight(int(qMin(cellW, 360) / 0.65 * 0.6));
            layout->addWidget(card, i / columns, i % columns);
        }
        layout->setRowStretch(int(list.size() + 1) / columns + 1, 1);
        scroll->setWidget(grid);
        content = scroll;
    }
    content_ = content;
    body_->addWidget(content);
}

void CustomBookListPage::deleteBook(const CustomBook& book) {
    QPointer<CustomBookListPage> self(this);
    confirmDelete(this, pickText(QStringLiteral("Xóa kỳ phổ?"), QStringLiteral("Delete record?")),
                  pickText(QStringLiteral("Kỳ phổ \"%1\" và toàn bộ ván cờ trong đó sẽ bị xóa."),
                           QStringLiteral("Record \"%1\" and all of its games will be deleted."))
                      .arg(book.title),
                  [self, book] {
                      if (!self) return;
                      self->books_->deleteBook(book.id, [self](RecordsOutcome<bool> outcome) {
                          if (self && !outcome.ok())
                              snack(self, pickText(QStringLiteral("Không thể xóa kỳ phổ: "), QStringLiteral("Could not delete the record: ")) + errorText(outcome.error), kSnackDark);
                      });
                  });
}

// ---- one record

CustomBookDetailPage::CustomBookDetailPage(ProviderContainer& container, qint64 bookId, QString title, QWidget* parent)
    : QWidget(parent),
      container_(container),
      bookId_(bookId),
      title_(std::move(title)),
      books_(container.read(customBookListProvider)),
      entries_(container.read(customBookEntriesProvider(bookId))) {
    setObjectName(QStringLiteral("libraryPage"));
    setProperty("recordsPage", QStringLiteral("detail"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new LibraryHeader([this] { container_.read(routerProvider)->pop(); }, [this] {
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    header->setTitle(title_);
    header->titleLabel()->setWordWrap(true);
    outer->addWidget(header);
    cover_ = new QFrame(this);
    cover_->setObjectName(QStringLiteral("recordCover"));
    cover_->setMinimumHeight(96);
    auto* coverRow = new QHBoxLayout(cover_);
    auto* icon = new QLabel(kitIconGlyph(0xe865), cover_);
    icon->setFont(kitIconFont(40));
    icon->setStyleSheet(QStringLiteral("color:rgba(245,230,200,200);background:transparent;"));
    auto* heading = keptText(new QLabel(cover_), QStringLiteral("Kỳ phổ cá nhân"), QStringLiteral("Personal Game Records"));
    heading->setStyleSheet(QStringLiteral("color:white;font-size:18px;font-weight:700;background:transparent;"));
    heading->setWordWrap(true);
    chip_ = new QLabel(cover_);
    chip_->setObjectName(QStringLiteral("entriesChip"));
    chip_->setStyleSheet(QStringLiteral("background:rgba(0,0,0,0.35);color:white;border-radius:10px;padding:3px 10px;"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(chip_, 0, Qt::AlignLeft);
    coverRow->addWidget(icon);
    coverRow->addLayout(texts, 1);
    auto* coverBox = new QHBoxLayout;
    coverBox->setContentsMargins(16, 4, 16, 8);
    coverBox->addWidget(cover_);
    outer->addLayout(coverBox);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("entriesGrid"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    gridHost_ = new QWidget;
    gridLayout_ = new QGridLayout(gridHost_);
    gridLayout_->setContentsMargins(16, 0, 16, 16);
    gridLayout_->setSpacing(12);
    // Two equal columns whatever the count, so a lone card keeps a card's width.
    gridLayout_->setColumnStretch(0, 1);
    gridLayout_->setColumnStretch(1, 1);
    scroll_->setWidget(gridHost_);
    outer->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= scroll_->verticalScrollBar()->maximum() - 4) entries_->loadMore();
    });
    auto* add = wideButton(QString(), this, QStringLiteral("addGame"));
    keepText(add, QStringLiteral("＋  Thêm"), QStringLiteral("＋  Add"));
    connect(add, &QPushButton::clicked, this, [this] { openAddSheet(); });
    outer->addWidget(add, 0, Qt::AlignHCenter);
    outer->addSpacing(14);
    connect(entries_.get(), &CustomBookEntriesNotifier::changed, this, [this] { rebuild(); });
    connect(books_.get(), &CustomBookListNotifier::changed, this, [this] { rebuildCover(); });
    followLookAndLanguage(this, container_, [this] {
        setStyleSheet(libraryStyleSheet(container_.read(themeControllerProvider)->colors()));
        rebuildCover();
        rebuild();
    });
    books_->watch();
    entries_->watch();
}

void CustomBookDetailPage::rebuildCover() {
    const auto book = books_->book(bookId_);
    const QColor c = book ? coverColorOr(book->coverColor, kCoverFallback) : kCoverFallback;
    const QColor cloth = bookCloth(c);
    cover_->setProperty("coverColor", c.name(QColor::HexArgb));
    cover_->setStyleSheet(QStringLiteral("#recordCover{border-radius:16px;border:1.5px solid rgba(214,178,102,150);"
                                         "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}")
                              .arg(cloth.lighter(110).name(), cloth.darker(130).name()));
}

void CustomBookDetailPage::rebuild() {
    const auto& state = entries_->state();
    // The total the server told; the entries held until it is known.
    const qint64 shown = state.list ? qMax<qint64>(entries_->total(), state.list->size()) : 0;
    chip_->setText(gameCountText(shown));
    while (auto* item = gridLayout_->takeAt(0)) {
        if (auto* w = item->widget()) retireWidget(w);
        delete item;
    }
    for (int r = 0; r < gridLayout_->rowCount(); ++r) gridLayout_->setRowStretch(r, 0);
    if (state.error && !state.list) {
        auto* e = new QLabel(errorText(*state.error), gridHost_);
        e->setObjectName(QStringLiteral("entriesError"));
        e->setAlignment(Qt::AlignCenter);
        e->setWordWrap(true);
        e->setStyleSheet(QStringLiteral("color:#FF5252;"));
        gridLayout_->addWidget(e, 0, 0, 1, 2);
        return;
    }
    if (!state.list) {
        auto* l = new ProgressRing(36, AppColors::of(this).palette().primary, gridHost_);
        l->setObjectName(QStringLiteral("entriesLoading"));
        gridLayout_->addWidget(l, 0, 0, 1, 2, Qt::AlignCenter);
        return;
    }
    if (state.list->isEmpty()) {
        auto* empty = centredState(gridHost_, QStringLiteral("♟"), pickText(QStringLiteral("Chưa có ván cờ nào"), QStringLiteral("No games yet")), QString());
        empty->setObjectName(QStringLiteral("entriesEmpty"));
        auto* first = wideButton(QStringLiteral("＋  ") + pickText(QStringLiteral("Thêm ván cờ đầu tiên"), QStringLiteral("Add the first game")),
                                 empty, QStringLiteral("addFirstGame"));
        connect(first, &QPushButton::clicked, this, [this] { openAddSheet(); });
        static_cast<QVBoxLayout*>(empty->layout())->insertWidget(empty->layout()->count() - 1, first, 0, Qt::AlignHCenter);
        gridLayout_->addWidget(empty, 0, 0, 1, 2);
        return;
    }
    const auto list = *state.list;
    for (int i = 0; i < list.size(); ++i) {
        const CustomBookEntry entry = list[i];
        QPointer<CustomBookDetailPage> self(this);
        auto* card = new EntryCard(
            entry, i + 1, [self, entry] { if (self) self->openEntry(entry); },
            [self, entry] { if (self) self->renameEntry(entry); }, [self, entry] { if (self) self->deleteEntry(entry); },
            gridHost_);
        gridLayout_->addWidget(card, i / 2, i % 2);
    }
    if (entries_->loadingMore()) {
        auto* more = new ProgressRing(28, AppColors::of(this).palette().primary, gridHost_);
        more->setObjectName(QStringLiteral("entriesLoadingMore"));
        gridLayout_->addWidget(more, int(list.size() + 1) / 2, 0, 1, 2, Qt::AlignCenter);
    }
    // The cards sit under the header; the room left over goes below them.
    gridLayout_->setRowStretch(int(list.size() + 1) / 2 + 1, 1);
    fitEntryCards();
}

void CustomBookDetailPage::fitEntryCards() {
    const int cellW = qMax(150, (scroll_->viewport()->width() - 32 - 12) / 2);
    for (auto* card : gridHost_->findChildren<QFrame*>(QStringLiteral("customBookEntryCard"), Qt::FindDirectChildrenOnly))
        card->setFixedHeight(int(qMin(cellW, 320) / 0.82 * 0.75));
}

void CustomBookDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitEntryCards();
}

void CustomBookDetailPage::openAddSheet() { AddGameSheet::open(container_, this, bookId_); }

void CustomBookDetailPage::renameEntry(const CustomBookEntry& entry) {
    auto* panel = new FixedPanel;
    panel->setObjectName(QStringLiteral("renameEntryDialog"));
    const RecordsInk ink = recordsInk(this);
    panel->setStyleSheet(QStringLiteral("#renameEntryDialog{background:%1;border:1px solid %2;border-radius:16px;}"
                                        "QLabel{color:%3;font-size:18px;font-weight:700;}"
                                        "QLineEdit{background:%4;color:%3;border:1px solid %2;border-radius:8px;padding:8px;}")
                             .arg(ink.dialog.name(), ink.edge.name(), ink.text.name(), ink.field.name()));
    panel->setFixedWidth(qMin(420, qMax(280, window()->width() - 40)));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(22, 20, 22, 18);
    col->addWidget(new QLabel(pickText(QStringLiteral("Sửa tên ván cờ"), QStringLiteral("Rename game")), panel));
    auto* field = new QLineEdit(entry.displayTitle, panel);
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(pickText(QStringLiteral("Tên ván cờ"), QStringLiteral("Game name")));
    field->setMaxLength(120);
    col->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel")), panel);
    cancel->setObjectName(QStringLiteral("renameCancel"));
    cancel->setFlat(true);
    cancel->setStyleSheet(inkText(ink.label, 15));
    auto* ok = new QPushButton(pickText(QStringLiteral("Lưu"), QStringLiteral("Save")), panel);
    ok->setObjectName(QStringLiteral("renameSave"));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:#D4A843;color:#1A0E08;border-radius:8px;padding:6px 18px;font-weight:700;}"));
    row->addWidget(cancel);
    row->addWidget(ok);
    col->addLayout(row);
    panel->adjustSize();
    auto* layer = openModal(this, panel, false, QStringLiteral("rename_entry"));
    field->setFocus();
    auto accept = [layer, field] { layer->close(field->text().trimmed()); };
    connect(ok, &QPushButton::clicked, layer, accept);
    connect(field, &QLineEdit::returnPressed, layer, accept);
    connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    QPointer<CustomBookDetailPage> self(this);
    const qint64 id = entry.id;
    connect(layer, &ModalLayer::closed, this, [self, id](const QVariant& result) {
        if (!self || !result.isValid()) return;
        const QString value = result.toString();
        if (value.isEmpty()) return;
        self->entries_->renameEntry(id, value, [self](RecordsOutcome<bool> outcome) {
            if (self && !outcome.ok()) snack(self, pickText(QStringLiteral("Không thể đổi tên ván cờ: "), QStringLiteral("Could not rename the game: ")) + errorText(outcome.error), kSnackDark);
        });
    });
}

void CustomBookDetailPage::deleteEntry(const CustomBookEntry& entry) {
    QPointer<CustomBookDetailPage> self(this);
    const qint64 id = entry.id;
    confirmDelete(this, pickText(QStringLiteral("Xóa ván cờ?"), QStringLiteral("Delete game?")),
                  pickText(QStringLiteral("Ván \"%1\" sẽ bị xóa khỏi kỳ phổ."), QStringLiteral("Game \"%1\" will be removed from the record."))
                      .arg(entry.displayTitle),
                  [self, id] {
                      if (!self) return;
                      self->entries_->deleteEntry(id, [self](RecordsOutcome<bool> outcome) {
                          if (self && !outcome.ok())
                              snack(self, pickText(QStringLiteral("Không thể xóa ván cờ: "), QStringLiteral("Could not delete the game: ")) + errorText(outcome.error), kSnackDark);
                      });
                  });
}

void CustomBookDetailPage::openEntry(const CustomBookEntry& entry) {
    auto repo = container_.read(customBookRepositoryProvider);
    QPointer<CustomBookDetailPage> self(this);
    repo->getAnnotations(bookId_, entry.id, [self, repo, entry](RecordsOutcome<CustomBookAnnotations> notes) {
        if (!self || !self->isVisible()) return;
        std::optional<QStringList> mainLine;
        QVariantList branches;
        if (notes.ok()) {
            for (const auto& v : notes.value->userVariations) {
                if (!mainLine && v.tag == kMainLineTag) mainLine = v.moves;
                else if (v.tag.startsWith(kBranchTagPrefix)) branches << QVariant::fromValue(v);
            }
        }
        QVariantMap extra{{"openingName", entry.displayTitle},
                          {"bookTitle", pickText(QStringLiteral("Thư viện cá nhân"), QStringLiteral("Personal Library"))},
                          {"gameTypeId", 2},
                          {"customBookId", self->bookId_},
                          {"customBookEntryId", entry.id}};
        auto go = [self](const QVariantMap& values) {
            if (self && self->isVisible()) self->container_.read(routerProvider)->push(QStringLiteral("/analytic/xiangqi"), values);
        };
        if (entry.sourceType == CustomBookSourceType::studio) {
            repo->getGame(entry.sourceGameId, [self, extra, mainLine, go](RecordsOutcome<CustomGame> game) mutable {
                if (!self || !self->isVisible()) return;
                if (!game.ok()) {
                    if (!mainLine) {
                        snack(self, pickText(QStringLiteral("Không thể mở ván cờ: "), QStringLiteral("Could not open the game: ")) + errorText(game.error), kSnackDark);
                        return;
                    }
                    extra.insert("initialMovesUci", *mainLine);
                    go(extra);
                    return;
                }
                QVariantList variations;
                for (const auto& v : game.value->variations) variations << QVariant::fromValue(v);
                extra.insert("studioGameId", game.value->id);
                if (game.value->initialFen) extra.insert("initialFen", *game.value->initialFen);
                extra.insert("initialMovesUci", mainLine ? *mainLine : game.value->moves);
                extra.insert("initialVariations", variations);
                go(extra);
            });
            return;
        }
        if (!mainLine) {
            if (!entry.sourceGameId.startsWith(QStringLiteral("game_id_"))) extra.insert("gameId", entry.sourceGameId);
        } else {
            extra.insert("initialMovesUci", *mainLine);
            extra.insert("initialVariations", branches);
        }
        go(extra);
    });
}

// ---- installation

void showSaveToPersonalRecordsSheet(ProviderContainer& container, QWidget* context, const QString& blackName,
                                    const QString& title, const QString& redName, const QString& sourceGameId,
                                    CustomBookSourceType sourceType) {
    if (!context) return;
    auto optional = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    SaveToCustomBookSheet::open(container, context,
                                SaveToRecordsInput{sourceType, sourceGameId, optional(title), optional(redName), optional(blackName)});
}

void showSaveToPersonalRecordsSheet(ProviderContainer& container, QWidget* context, const SaveToRecordsArgs& args,
                                    RecordSourceMaker maker) {
    if (!context) return;
    auto optional = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    SaveToRecordsInput input{trySourceTypeFromWire(args.sourceType).value_or(CustomBookSourceType::xiangqiBook),
                             args.sourceGameId, optional(args.title), optional(args.redPlayerName),
                             optional(args.blackPlayerName), std::move(maker)};
    SaveToCustomBookSheet::open(container, context, std::move(input));
}

namespace {

// The records calls of pages outside the library.
void fillRecordsAccess(ProviderContainer& container) {
    ProviderContainer* c = &container;
    auto access = container.read(personalRecordsAccessProvider);
    auto repo = [c] { return c->read(customBookRepositoryProvider); };
    access->updateGame = [repo](const QString& id, const QStringList& moves, const QList<CustomVariation>& variations,
                                PersonalRecordsAccess::Done done) {
        Json lines = Json::array();
        for (const auto& v : variations) lines.push_back(v.toJson());
        Json list = Json::array();
        for (const auto& m : moves) list.push_back(m.toStdString());
        repo()->updateGame(id, Json{{"moves", list}, {"variations", lines}},
                           [done](RecordsOutcome<CustomGame> r) { done(r.ok() ? QString() : r.error); });
    };
    access->userVariations = [repo](qint64 bookId, qint64 entryId, PersonalRecordsAccess::LinesDone done) {
        repo()->getAnnotations(bookId, entryId, [done](RecordsOutcome<CustomBookAnnotations> r) {
            if (r.ok()) done(r.value->userVariations, {});
            else done(std::nullopt, r.error);
        });
    };
    access->setUserVariations = [repo](qint64 bookId, qint64 entryId, const QList<CustomVariation>& lines,
                                       PersonalRecordsAccess::Done done) {
        repo()->updateAnnotations(bookId, entryId, std::nullopt, lines,
                                  [done](RecordsOutcome<bool> r) { done(r.ok() ? QString() : r.error); });
    };
    access->createGame = [repo](const RecordedGameDraft& draft, PersonalRecordsAccess::MadeDone done) {
        const RecordTime now = RecordTime::nowLocal();
        CustomGame game;
        game.id = QStringLiteral("draft-") + QString::number(now.microsSinceEpoch());
        game.title = draft.title;
        game.initialFen = draft.initialFen;
        game.moves = draft.moves;
        game.variations = draft.variations;
        game.redName = draft.redName;
        game.blackName = draft.blackName;
        game.createdAt = game.updatedAt = now;
        repo()->createGame(game, [done](RecordsOutcome<CustomGame> r) {
            if (r.ok()) done(r.value->id, {});
            else done(std::nullopt, r.error);
        });
    };
    access->deleteGame = [repo](const QString& id, PersonalRecordsAccess::Done done) {
        repo()->deleteGame(id, [done](RecordsOutcome<bool> r) {
            if (done) done(r.ok() ? QString() : r.error);
        });
    };
}

}  // namespace

void installPersonalRecords(ProviderContainer& container) {
    ProviderContainer* c = &container;
    fillRecordsAccess(container);
    container.read(saveToPersonalRecordsSheetProvider)->makerOpener =
        [c](QWidget* context, const SaveToRecordsArgs& args, RecordSourceMaker maker) {
            showSaveToPersonalRecordsSheet(*c, context, args, std::move(maker));
        };
    container.set(personalRecordsPageBuilder, std::function<QWidget*()>([c] { return new CustomBookListPage(*c); }));
    container.read(saveToPersonalRecordsSheetProvider)->opener = [c](QWidget* context, const SaveToRecordsArgs& args) {
        const auto type = trySourceTypeFromWire(args.sourceType).value_or(CustomBookSourceType::xiangqiBook);
        showSaveToPersonalRecordsSheet(*c, context, args.blackPlayerName, args.title, args.redPlayerName, args.sourceGameId, type);
    };
}

}  // namespace pelvaro

#include "moc_records_pages.cpp"
