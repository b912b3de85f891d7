#pragma once

// The pieces the records screens share: their ink, cards, sheets and
// messages. Included by the records screens' sources only.

#include "library/records/records_pages.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/retry_when_back.h"
#include "shell/keep_translated.h"
#include "core/theme_controller.h"
#include "library/library_views.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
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

namespace pelvaro::records_parts {

inline const QColor kGold = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::gold);

inline bool darkTheme(ProviderContainer& c) { return c.read(themeControllerProvider)->colors().isDark(); }
inline AppVisualStyle visualStyle(ProviderContainer& c) { return c.read(visualStyleProvider); }

// The sheets' and dialogs' colours: walnut with cream ink in the dark theme,
// parchment with brown ink in the light one. The ornate buttons stay dark in both.
struct RecordsInk {
    QColor sheet, dialog, field, edge, title, text, label, faint;
};
inline RecordsInk recordsInk(bool dark) {
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    auto role = [b](ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
    return {role(ThemeToken::recordsSheet), role(ThemeToken::recordsDialog), role(ThemeToken::recordsField),
            role(ThemeToken::recordsEdge),  role(ThemeToken::recordsTitle),  role(ThemeToken::recordsText),
            role(ThemeToken::recordsLabel), withOpacity(role(ThemeToken::recordsLabel), 128 / 255.)};
}
inline RecordsInk recordsInk(const QObject* context) { return recordsInk(AppColors::of(context).isDark()); }
inline RecordsInk recordsInk(ProviderContainer& c) { return recordsInk(darkTheme(c)); }

// A text of the records in the app's face at a size and weight, in an ink role.
inline void inkText(QWidget* w, ThemeToken ink, int px, int weight = QFont::Medium) {
    w->setFont(kitTextFont(px, weight));
    setInk(w, ink);
}

inline ModalLayer* enclosingLayer(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(w)) return layer;
    return nullptr;
}

inline ModalLayer* openModal(QWidget* host, QWidget* content, bool sheet, const QString& label) {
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

inline QLabel* handleBar(QWidget* parent) {
    auto* bar = new QLabel(parent);
    bar->setFixedSize(48, 5);
    setSurface(bar, {ThemeToken::recordsLabel, ThemeToken::recordsLabel, std::nullopt, 2, 128 / 255., 0});
    return bar;
}

// The dark wooden button with a gold rim and cream text, in both themes.
inline QPushButton* ornateButton(QPushButton* b) {
    b->setFont(kitTextFont(15, QFont::Bold));
    setRecordsKind(b, "ornate");
    return b;
}

// A dialog's flat button (Cancel) in the face, size and weight of the filled one beside it.
inline QPushButton* quietButton(QPushButton* b) {
    b->setFlat(true);
    inkText(b, ThemeToken::recordsLabel, 15, QFont::Bold);
    return b;
}

// A record's cover colour (the record's own data) as a round badge behind a glyph.
class CoverDot : public QLabel {
public:
    CoverDot(const QString& glyph, const QColor& cover, QWidget* parent) : QLabel(glyph, parent), cover_(cover) {
        setInk(this, ThemeToken::onScheme);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(cover_);
            p.drawEllipse(QRectF(rect()));
        }
        QLabel::paintEvent(e);
    }

private:
    QColor cover_;
};

inline void confirmDelete(QWidget* host, const QString& title, const QString& text, std::function<void()> onYes) {
    auto* panel = new FixedPanel;
    panel->setObjectName(QStringLiteral("recordsConfirmDialog"));
    panel->setProperty("recordsKind", QStringLiteral("dialog"));
    panel->setFixedWidth(qMin(420, qMax(280, host->window()->width() - 40)));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(22, 20, 22, 18);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    inkText(heading, ThemeToken::recordsText, 18, QFont::Bold);
    auto* body = new QLabel(text, panel);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    setInk(body, ThemeToken::recordsText);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* no = new QPushButton(/*% "Cancel" */ qtTrId("common_cancel"), panel);
    no->setObjectName(QStringLiteral("confirmCancel"));
    quietButton(no);
    auto* yes = new QPushButton(/*% "Delete" */ qtTrId("common_delete"), panel);
    yes->setObjectName(QStringLiteral("confirmDelete"));
    yes->setFont(kitTextFont(15, QFont::Bold));
    setInk(yes, ThemeToken::onScheme);
    setSurface(yes, {ThemeToken::recordsDelete, ThemeToken::recordsDelete, std::nullopt, 8, -1, 0, QMargins(18, 6, 18, 6)});
    row->addWidget(no);
    row->addWidget(yes);
    col->addWidget(heading);
    col->addWidget(body);
    col->addLayout(row);
    setRecordsLook(panel, AppColors::of(host));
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
inline QToolButton* menuButton(QWidget* parent, const QList<QPair<QString, std::function<void()>>>& items, bool redLast) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("cardMenu"));
    button->setText(QStringLiteral("⋮"));
    button->setFixedSize(30, 30);
    button->setFont(kitTextFont(16));
    button->setProperty("recordsKind", QStringLiteral("cardMenu"));
    auto* menu = new QMenu(button);
    menu->setProperty("recordsKind", QStringLiteral("menu"));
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
inline QString elidedToLines(const QString& text, const QFont& font, int width, int lines) {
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
        badge->setFont(kitTextFont(12));
        top->addWidget(badge);
        top->addStretch();
        top->addWidget(menuButton(this, {{/*% "Edit name & cover" */ qtTrId("library_edit_name_cover"), edit},
                                         {/*% "Delete record" */ qtTrId("library_delete_record_2"), remove}}, true));
        col->addLayout(top);
        col->addStretch();
        title_ = new QLabel(book.title, this);
        title_->setObjectName(QStringLiteral("bookTitle"));
        title_->setWordWrap(true);
        title_->setMaximumHeight(4 * 21 + 16);  // four lines of its 15 px text and the padding
        title_->setFont(kitTextFont(15, QFont::DemiBold));
        setInk(title_, ThemeToken::recordsMenuInk);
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
        p.setBrush(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::recordsMenu));
        p.setClipPath(path);
        const int band = title_->height();
        p.drawRect(QRect(0, height() - band, width(), band));
        p.setClipping(false);
        // A faint book stamped into the cloth.
        p.setPen(withOpacity(themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetInk), 70 / 255.));
        p.setFont(kitIconFont(64));
        p.drawText(QRect(0, 30, width(), height() - band - 30), Qt::AlignCenter, kitIconGlyph(0xe865));
        p.setPen(QPen(withOpacity(kGold, 90 / 255.), 1));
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
    static constexpr int kEntryInset = 10;
    static constexpr int kMenuInset = 6;
    EntryCard(const CustomBookEntry& entry, int index, std::function<void()> open, std::function<void()> rename,
              std::function<void()> remove, QWidget* parent)
        : QFrame(parent), open_(std::move(open)) {
        setObjectName(QStringLiteral("customBookEntryCard"));
        setProperty("entryId", entry.id);
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(150, 190);
        // The library's cards: walnut with cream ink in the dark theme, parchment with brown ink in the light.
        setProperty("recordsKind", QStringLiteral("entryCard"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 8);
        // Every entry shows the same picture: the opening array, so the card reads as a game of Xiangqi.
        auto* board = new BoardThumbnail(QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"),
                                         this);
        board->setObjectName(QStringLiteral("entryBoard"));
        // The card's inner margin above and beside the position, as its texts keep below.
        board->setContentsMargins(kEntryInset, kEntryInset, kEntryInset, kEntryInset / 2);
        board->setMinimumHeight(110 + kEntryInset);
        board->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(board, 1);
        auto* menu = menuButton(board, {{/*% "Rename game" */ qtTrId("library_rename_game"), rename},
                                        {/*% "Delete game" */ qtTrId("library_delete_game_2"), remove}}, true);
        menu->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        menu_ = menu;
        menu->setParent(this);
        // The board starts under the menu: over its corner the menu hid a chariot.
        board->setContentsMargins(kEntryInset, kMenuInset + menu->height() + 4, kEntryInset, kEntryInset / 2);
        auto* number = new QLabel(QStringLiteral("#") + QString::number(index), this);
        number->setObjectName(QStringLiteral("entryNumber"));
        number->setFont(kitTextFont(12, QFont::Medium));
        setInk(number, ThemeToken::recordsLabel);
        number->setContentsMargins(kEntryInset, 0, kEntryInset, 0);
        auto* title = new QLabel(this);
        title_ = title;
        fullTitle_ = entry.displayTitle;
        title->setObjectName(QStringLiteral("entryTitle"));
        title->setWordWrap(true);
        title->setFont(kitTextFont(14, QFont::DemiBold));
        setInk(title, ThemeToken::libraryInk);
        title->setContentsMargins(kEntryInset, 0, kEntryInset, 0);
        const QFontMetrics fm(title->font());
        title->setText(entry.displayTitle);
        // Two lines' room whatever the title, so every card's board is the same size.
        title->setFixedHeight(fm.lineSpacing() * 2 + 6);
        title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        title->setToolTip(entry.displayTitle);
        col->addWidget(number);
        col->addWidget(title);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        menu_->move(width() - menu_->width() - kMenuInset, kMenuInset);
        menu_->raise();
        // Two lines at most, the second cut with an ellipsis.
        title_->ensurePolished();
        // Within the card's frame, where its layout puts the title.
        const int room = contentsRect().width() - title_->contentsMargins().left() - title_->contentsMargins().right();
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

// The large icon is a glyph of the icon font, in ink: a sign left to the text
// font's fallbacks comes from the colour emoji face and ignores the theme.
inline QWidget* centredState(QWidget* parent, uint icon, const QString& heading, const QString& line) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    auto* i = new QLabel(iconGlyph(icon), box);
    i->setObjectName(QStringLiteral("stateIcon"));
    i->setAlignment(Qt::AlignCenter);
    i->setFont(AppFonts::iconFont(56));
    setInk(i, ThemeToken::statisticsNone);
    col->addWidget(i);
    auto* h = new QLabel(heading, box);
    h->setObjectName(QStringLiteral("stateHeading"));
    h->setAlignment(Qt::AlignCenter);
    h->setWordWrap(true);
    h->setFont(kitTextFont(18, QFont::Bold));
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

inline QPushButton* wideButton(const QString& text, QWidget* parent, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("accent", true);
    b->setMinimumHeight(44);
    b->setFont(kitTextFont(15, QFont::Bold));
    b->setProperty("recordsKind", QStringLiteral("wide"));
    return b;
}

inline void snack(QWidget* host, const QString& text, ThemeToken fill) {
    if (host) showLibrarySnack(host, text, fill, 4000);
}

// The player sees what the failure means, never the server's wording.
inline QString errorText(const QString& e) { return failureMessageFor(e); }

}  // namespace pelvaro::records_parts
