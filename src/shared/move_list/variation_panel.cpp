/*
 * Paints a small chip for a move that two or more lines pass through and, when it is clicked,
 * builds a menu of those lines over the window. openMenu makes one row per choice and hands the
 * finished card to a PopupOverlay. A tap on a row goes to chooseEntry and a tap on its pencil to
 * renameEntry; both close the menu before they call the function given to the constructor. Rows
 * know their line only by its index, which holds because the list of choices is fixed at
 * construction. overlay_ is the shared state: it tells the chip how to paint itself and menu()
 * what to return.
 */
#include "shared/move_list/variation_panel.h"

#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// One menu row; a tap outside its pencil chooses it.
class VariationMenuRow : public QWidget {
public:
    VariationMenuRow(VariationPanel* panel, int k, QWidget* parent) : QWidget(parent), panel_(panel), k_(k) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("variationMenuEntry"));
    }

protected:
    // Only a left release inside the row counts, so a press dragged off the row chooses nothing.
    // The pointer is copied to the stack because chooseEntry closes the menu this row sits in, and
    // no member is touched after that call.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            QPointer<VariationPanel> panel = panel_;
            if (panel) panel->chooseEntry(k_);
        }
    }
    void enterEvent(QEnterEvent*) override { hover_ = true, update(); }
    void leaveEvent(QEvent*) override { hover_ = false, update(); }
    void paintEvent(QPaintEvent*) override {
        if (!hover_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(sheetLook(this).accentInk, 0.12));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
    }

private:
    // Becomes null when the panel is destroyed, so a late tap on the row does nothing.
    QPointer<VariationPanel> panel_;
    int k_;
    bool hover_ = false;
};

// The card of the open menu.
class VariationMenuCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a border for the shadow, wider at the bottom because the shadow is
        // moved 2 px down.
        const QRectF r = QRectF(rect()).adjusted(3, 2, -3, -4);
        // The shadow is three stacked shapes, the largest and faintest first: i = 3 has alpha
        // 12/255, i = 2 has 24/255 and i = 1 has 36/255. Where they overlap they add up, so it
        // darkens towards the card.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(fixedRole(ThemeToken::shadow, 12 * (4 - i) / 255.));
            p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), 10 + i, 10 + i);
        }
        // Opaque, in the sheets' colours of the theme, over the board it opens on.
        const SheetLook look = sheetLook(this);
        p.setBrush(look.fill);
        p.setPen(QPen(withOpacity(look.edge, 0.7), 1));
        p.drawRoundedRect(r, 10, 10);
    }
};

}  // namespace

VariationPanel::VariationPanel(QList<VariationChoice> choices, std::function<void(const QString&)> onSelect,
                               std::function<void(const QString&, const QString&)> onRename, QWidget* parent)
    : QAbstractButton(parent), choices_(std::move(choices)), onSelect_(std::move(onSelect)),
      onRename_(std::move(onRename)) {
    setObjectName(QStringLiteral("variationPanel"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(/*% "View variations" */ qtTrId("shared_view_variations"));
    // With fewer than two lines there is nothing to switch between. sizeHint, paintEvent and
    // openMenu keep the same limit, so change them together.
    setVisible(choices_.size() >= 2);
    connect(this, &QAbstractButton::clicked, this, &VariationPanel::openMenu);
}

// The menu lies over the window rather than inside the chip, so it is closed here. The QWidget
// base is still whole at this point, which the update() in closeMenu needs.
VariationPanel::~VariationPanel() { closeMenu(); }

QSize VariationPanel::sizeHint() const {
    if (choices_.size() < 2) return {0, 0};
    const QFontMetrics m(AppFonts::textFont(10, QFont::Bold));
    // 14 px for the glyph, then the text and 6 px of slack. A 20 px text gives a width of 40;
    // paintEvent then has a 39 px frame and a text box of 39 - 16 = 23 px.
    return {14 + m.horizontalAdvance(chipText()) + 6, 18};
}

void VariationPanel::paintEvent(QPaintEvent*) {
    if (choices_.size() < 2) return;
    const QColor accent = moveListAccent(moveListStyleOf(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, 0.5), 1));
    // The fill is stronger while the chip is pressed or its menu is open.
    p.setBrush(withOpacity(accent, isDown() || overlay_ ? 0.3 : 0.14));
    p.drawRoundedRect(r, 5, 5);
    p.setPen(moveListAccentText(moveListStyleOf(this)));
    p.setFont(AppFonts::iconFont(11));
    p.drawText(QRectF(r.left() + 2, r.top(), 12, r.height()), Qt::AlignCenter, iconGlyph(MaterialIcon::callSplitRounded));
    p.setFont(AppFonts::textFont(10, QFont::Bold));
    p.drawText(QRectF(r.left() + 14, r.top(), r.width() - 16, r.height()), Qt::AlignCenter, chipText());
}

QWidget* VariationPanel::menu() const { return overlay_ ? overlay_->card() : nullptr; }

void VariationPanel::closeMenu() {
    if (overlay_) overlay_->dismiss();
    // Cleared at once, so menu() and the next paint see the menu as closed whenever the overlay
    // object itself goes away.
    overlay_ = nullptr;
    update();
}

// An index outside the list is ignored. The id and the callback are copied first, so the final
// call needs nothing of this panel even if the callback destroys it. Choosing the line that is
// already current still calls the callback.
void VariationPanel::chooseEntry(int k) {
    if (k < 0 || k >= choices_.size()) return;
    const QString id = choices_[k].id;
    const auto select = onSelect_;
    closeMenu();
    if (select) select(id);
}

void VariationPanel::renameEntry(int k) {
    // The main line has no rename, which is also why openMenu gives it no pencil.
    if (k < 0 || k >= choices_.size() || choices_[k].isMainLine) return;
    const VariationChoice c = choices_[k];
    const auto rename = onRename_;
    closeMenu();
    if (rename) rename(c.id, c.name);
}

void VariationPanel::openMenu() {
    if (choices_.size() < 2) return;
    // Closing first means that opening again replaces the menu instead of stacking a second one.
    closeMenu();
    // A child of the chip would be clipped to the chip's own small rectangle, so the card starts
    // out as a child of the window.
    auto* card = new VariationMenuCard(window());
    card->setObjectName(QStringLiteral("variationMenu"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(7, 6, 7, 8);
    column->setSpacing(0);
    // Each move's glyph and text, inked by its side in the theme the menu is drawn in.
    struct SideInk {
        // Null when the move's label names no piece.
        QLabel* icon;
        QLabel* move;
        VariationMoveLabel label;
    };
    QList<SideInk> sideInks;
    for (int k = 0; k < choices_.size(); ++k) {
        const VariationChoice& c = choices_[k];
        auto* row = new VariationMenuRow(this, k, card);
        row->setFixedHeight(34);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 6, 0);
        line->setSpacing(6);
        auto* check = new QLabel(c.isCurrent ? iconGlyph(MaterialIcon::checkRounded) : QString(), row);
        // The fixed width keeps this column in each row, so the moves line up whether or not a
        // line is the current one.
        check->setFixedWidth(16);
        check->setFont(AppFonts::iconFont(16));
        setInk(check, ThemeToken::currentLineMark);
        line->addWidget(check);
        if (c.isMainLine) {
            auto* main = new QLabel(iconGlyph(MaterialIcon::starBorderRounded), row);
            main->setFont(AppFonts::iconFont(14));
            setInk(main, ThemeToken::sheetAccentInk);
            line->addWidget(main);
        }
        const VariationMoveLabel label = variationMoveLabel(c.moveText, c.moveIndex);
        QLabel* icon = nullptr;
        if (label.piece) {
            icon = new QLabel(row);
            icon->setFixedSize(12, 12);
            line->addWidget(icon);
        }
        auto* move = new QLabel(label.text, row);
        move->setTextFormat(Qt::PlainText);
        move->setObjectName(QStringLiteral("variationMoveLabel"));
        QFont mono = AppFonts::textFont(11, QFont::Medium);
        // The app's own families follow as fallbacks for characters the monospace font lacks.
        mono.setFamilies({QStringLiteral("monospace"), AppFonts::textFamily(), AppFonts::cjkFamily()});
        mono.setStyleHint(QFont::Monospace);
        move->setFont(mono);
        sideInks.append({icon, move, label});
        line->addWidget(move);
        line->addStretch(1);
        auto* name = new QLabel(row);
        name->setObjectName(QStringLiteral("variationLineLabel"));
        name->setTextFormat(Qt::PlainText);  // a user's name is never markup
        // A name the app gave the line follows a language switch while the menu is open.
        keepTranslated(name, [name, given = c.name] {
            const AppLocalizations* table = AppLocalizations::current();
            name->setText(branchDisplayName(given, table && table->isVietnamese()));
        });
        name->setFont(AppFonts::textFont(11));
        setInk(name, ThemeToken::sheetInk, 0.7);
        line->addWidget(name);
        if (!c.isMainLine && onRename_) {
            auto* pencil = new QToolButton(row);
            pencil->setObjectName(QStringLiteral("variationRename"));
            pencil->setText(iconGlyph(MaterialIcon::editRounded));
            pencil->setFont(AppFonts::iconFont(14));
            pencil->setAutoRaise(true);
            pencil->setCursor(Qt::PointingHandCursor);
            setInk(pencil, ThemeToken::sheetAccentInk);
            // No box in any state, 2 px round the glyph.
            setSurface(pencil, {ThemeToken::sheetAccentInk, ThemeToken::sheetAccentInk, std::nullopt, 0, 0, 0,
                                QMargins(2, 2, 2, 2)});
            // The connection ends with the row, and the guarded pointer covers a panel that went
            // first.
            QPointer<VariationPanel> self = this;
            connect(pencil, &QToolButton::clicked, row, [self, k] {
                if (self) self->renameEntry(k);
            });
            line->addWidget(pencil);
        }
        column->addWidget(row);
    }
    const qreal dpr = devicePixelRatioF();
    // The inks depend on the theme, so they are set here for all rows together rather than while
    // each row is built.
    followLookAndLanguage(card, [card, sideInks, dpr] {
        // Red's moves in a red that reads on the sheet, Black's in its ink.
        const SheetLook look = sheetLook(card);
        const QColor redInk = look.dark ? themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::crimsonInk)
                                        : themeToken(Brightness::light, kAppVisualStyle, ThemeToken::styleRedSide);
        for (const SideInk& ink : sideInks) {
            const QColor colour = ink.label.side == Side::red ? redInk : look.ink;
            setTextColour(ink.move, colour);
            if (!ink.icon) continue;
            // Drawn in device pixels and then marked with the ratio: at 1.5 the image is int(18.5)
            // = 18 px wide and shows as 12.
            QImage img = tintedPieceGlyph(*ink.label.piece, ink.label.side, int(12 * dpr + 0.5), colour);
            img.setDevicePixelRatio(dpr);
            ink.icon->setPixmap(QPixmap::fromImage(img));
        }
    });
    // The minimum width comes before adjustSize, since placement below relies on the card's final
    // size.
    card->setMinimumWidth(220);
    card->adjustSize();
    overlay_ = new PopupOverlay(this, card);
    overlay_->placeCard([self = QPointer<QWidget>(this), card] {
        if (!self) return card->pos();
        QPoint below = self->mapTo(self->window(), QPoint(0, self->height() + 2));
        const QSize w = self->window()->size();
        // Keeps 4 px to the window's sides: in a 400 px window a 220 px card under a chip at x =
        // 300 moves to 176. The qMax keeps the upper bound from falling below 4 when the card is
        // wider than the window.
        below.setX(qBound(4, below.x(), qMax(4, w.width() - card->width() - 4)));
        // A card that would pass the bottom margin goes above the chip. With a 600 px window, an
        // 18 px chip at y = 500 and a 110 px card, 520 + 110 exceeds 596, so the card goes to 500
        // - 110 - 2 = 388.
        if (below.y() + card->height() > w.height() - 4)
            below.setY(self->mapTo(self->window(), QPoint(0, 0)).y() - card->height() - 2);
        return below;
    });
    // The overlay can also be dismissed without closeMenu, and the chip's fill depends on it.
    connect(overlay_, &PopupOverlay::dismissed, this, [this] { update(); });
    update();
}

}  // namespace pelvaro

#include "moc_variation_panel.cpp"
