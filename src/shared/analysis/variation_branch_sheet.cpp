/*
 * Shows the tree of variations as a modal sheet of rows, and a picker button that names the
 * current line and opens that sheet. The host supplies a BranchActions with a function returning
 * the variation map and callbacks for select, rename and delete. The sheet keeps the fold state
 * itself and asks for the map anew at each rebuild, where branchSheetRows() flattens the tree into
 * rows and a widget is made for each. Select and rename close the sheet before calling the host,
 * while delete asks in a second modal layer and then rebuilds the rows. Names are stored as they
 * are and put into the app's language when shown.
 */
#include "shared/analysis/variation_branch_sheet.h"

#include "core/app_localizations.h"
#include "core/data_names.h"
#include "core/text_translator.h"
#include "core/visual_style.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/content_height.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace pelvaro {

namespace {


// With no table loaded the answer is false, so callers need no null check of their own.
bool isVietnameseTable() {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

// Walks the tree depth first, a parent before its children. If main holds a and b, and an unfolded
// a holds c, the rows are main at depth 0, a at 1, c at 2 and b at 1. An id that is not in the map
// adds no row. The seen set gives an id one row at most and ends the walk should the child lists
// form a loop.
void collectRows(const VariationMap& map, const QHash<QString, bool>& expanded, const QString& current,
                 const QString& id, int depth, QSet<QString>& seen, QList<BranchSheetRow>& out) {
    const AnalysisVariation* v = findVariation(map, id);
    if (!v || seen.contains(id)) return;
    seen.insert(id);
    // An id without an entry counts as folded: its own row is added, its children are not.
    const bool open = expanded.value(id, false);
    out.append({id, v->name, depth, !v->children.isEmpty(), open, id == u"main", id == current});
    if (!open) return;
    for (const QString& child : v->children) collectRows(map, expanded, current, child, depth + 1, seen, out);
}

// A row of the sheet; a tap outside its buttons selects the line.
class BranchRowWidget : public QWidget {
public:
    BranchRowWidget(std::function<void()> onTap, bool current, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)), current_(current) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("branchRow"));
    }

protected:
    // The tap counts on release and inside the row, so a press dragged off the row is dropped. The
    // row's buttons take their own mouse events, while its labels ignore them and let the tap
    // through to here.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        // Looked up at each paint, so the row holds no colour that a theme change would make
        // stale.
        const QColor accent = sheetLook(this).accentInk;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (current_) {
            p.setBrush(withOpacity(accent, 0.15));
            p.setPen(QPen(accent, 1.5));
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withOpacity(sheetLook(this).ink, 0.14), 1));
        }
        p.drawRoundedRect(r, 10, 10);
    }

private:
    std::function<void()> onTap_;
    bool current_;
};

// A round glyph button in an ink role, tinted with its ink under the pointer.
QToolButton* iconButton(uint icon, ThemeToken ink, QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(iconGlyph(icon));
    b->setFont(AppFonts::iconFont(18));
    b->setFixedSize(30, 30);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    setInk(b, ink);
    // The radius of 15 is half the button's side, which makes the surface a disc. Its opacity at
    // rest is 0, so the tint appears only through the hover values below.
    SurfaceRoles roles{ink, ink, std::nullopt, 15, 0, 0};
    roles.hoverFill = ink;
    roles.hoverFillOpacity = 0.14;
    setSurface(b, roles);
    return b;
}

// The dialog's inks by the move list's style, which a theme change may turn (the dark theme's walnut).
void paintDeleteDialogInks(QWidget* parent, QLabel* title, QLabel* message, QPushButton* cancel) {
    const AppVisualStyle style = moveListStyleOf(parent);
    const QColor ink = styleTextColor(style);
    setTextColour(title, ink);
    setTextColour(message, withOpacity(ink, 0.85));
    setTextColour(cancel, moveListAccentText(style));
}

// The confirmation over the sheet.
class DeleteBranchDialog : public QWidget {
    static constexpr int kWidth = 360;
    static constexpr int kSideMargin = 22;
    // A name too long for one line of the message, with its quotes and question mark, is elided.
    static QString fittedName(const QString& name, const QFont& font) {
        const QFontMetrics m(font);
        const int room = kWidth - 2 * kSideMargin - m.horizontalAdvance(QStringLiteral("\"\"?")) - 2;
        return m.elidedText(name, Qt::ElideRight, room);
    }

public:
    DeleteBranchDialog(const QString& name, bool vi, std::function<void()> onConfirm, std::function<void()> onCancel,
                       QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("deleteBranchDialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kSideMargin, 20, kSideMargin, 16);
        column->setSpacing(12);
        auto* title = new QLabel(deleteBranchTitle(vi), this);
        title->setObjectName(QStringLiteral("deleteBranchTitle"));
        title->setFont(AppFonts::textFont(17, QFont::Bold));
        auto* message = new QLabel(this);
        message->setObjectName(QStringLiteral("deleteBranchMessage"));
        // The name is the player's text; plain format keeps any markup in it from being read as
        // rich text.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setFont(AppFonts::textFont(14));
        // Comes after setFont(), since fittedName() measures with the label's font.
        message->setText(deleteBranchMessage(fittedName(name, message->font()), vi));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(translatedText(/*% "Cancel" */ QT_TRID_NOOP("common_cancel"), vi), this);
        cancel->setObjectName(QStringLiteral("deleteBranchCancel"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setFont(AppFonts::textFont(14, QFont::Bold));  // the weight of the button beside it
        setSurface(cancel, {ThemeToken::sheetAccentInk, ThemeToken::sheetAccentInk, std::nullopt, 0, 0, 0,
                            QMargins(14, 8, 14, 8)});
        auto* confirm = new QPushButton(deleteBranchTitle(vi), this);
        confirm->setObjectName(QStringLiteral("deleteBranchConfirm"));
        confirm->setCursor(Qt::PointingHandCursor);
        confirm->setFont(AppFonts::textFont(14, QFont::Bold));
        setInk(confirm, ThemeToken::onScheme);
        SurfaceRoles red{ThemeToken::socialDanger, ThemeToken::socialDanger, std::nullopt, 10, -1, 0, QMargins(16, 8, 16, 8)};
        red.pressedFill = ThemeToken::errorDeep;
        setSurface(confirm, red);
        // Both callbacks are called without a check, so the caller must pass ones that can be
        // called.
        connect(cancel, &QPushButton::clicked, this, [onCancel] { onCancel(); });
        connect(confirm, &QPushButton::clicked, this, [onConfirm] { onConfirm(); });
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addWidget(title);
        column->addWidget(message);
        column->addLayout(buttons);
        paintDeleteDialogInks(parent, title, message, cancel);
        // The full name is captured, not the cut one, so a change of look or language fits it
        // again from the start. The texts are written anew in the same label and buttons, which
        // keeps the dialog open through the switch.
        followLookAndLanguage(this, [parent, title, message, cancel, confirm, name] {
            paintDeleteDialogInks(parent, title, message, cancel);
            const bool now = isVietnameseTable();
            title->setText(deleteBranchTitle(now));
            message->setText(deleteBranchMessage(fittedName(name, message->font()), now));
            cancel->setText(translatedText(/*% "Cancel" */ QT_TRID_NOOP("common_cancel"), now));
            confirm->setText(deleteBranchTitle(now));
        });
    }
    QSize sizeHint() const override {
        // The message wraps, so the height depends on the width and is asked of the layout for the
        // fixed 360. A plain size hint would not follow the number of lines at that width.
        const int w = kWidth;
        return {w, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : layout()->sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SheetLook look = sheetLook(this);
        p.setBrush(look.fill);
        p.setPen(QPen(withOpacity(look.edge, 0.6), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};

}  // namespace

// The fixed names are compared whole and with case, so "main" is not taken for "Main". A name that
// fits none of the patterns goes to the opening lookup, which takes no language argument and so
// does not follow the flag passed here.
QString branchDisplayName(const QString& name, bool vietnamese) {
    // The names the app gives a line itself follow the language; a player's own name stays.
    // Records written in English call the main line "Main line" or "Main".
    if (name == QStringLiteral("Nhánh chính") || name == QLatin1String("Main branch") ||
        name == QLatin1String("Main line") || name == QLatin1String("Main"))
        return translatedText(/*% "Main branch" */ QT_TRID_NOOP("common_main_branch"), vietnamese);
    if (name == QStringLiteral("Ván đấu") || name == QLatin1String("Match"))
        return translatedText(/*% "Match" */ QT_TRID_NOOP("shared_match"), vietnamese);
    // Anchored at both ends: "Biến thể 3" becomes "Variation 3" in English, while "Variation 3b"
    // does not match and is treated as an ordinary name. The translated prefix carries its own
    // trailing space, since the number is joined straight to it.
    static const QRegularExpression numbered(QStringLiteral("^(?:Biến thể|Variation) (\\d+)$"));
    if (const auto m = numbered.match(name); m.hasMatch())
        return (translatedText(/*% "Variation " */ QT_TRID_NOOP("common_variation"), vietnamese)) + m.captured(1);
    // A main line the app named after its opening.
    return openingNameInAppLanguage(name);
}

void keepBranchNameField(QLineEdit* field, const QString& name) {
    // Holds the text last written into the field, shared because the callback outlives this call;
    // null means nothing has been written yet. A field still showing "Biến thể 2" turns to
    // "Variation 2" with the language, but once the player has typed something else the texts
    // differ and the callback leaves it.
    auto shown = std::make_shared<QString>();
    keepTranslated(field, [field, name, shown] {
        // What the player typed stays; the name the app gave follows the language.
        if (!shown->isNull() && field->text() != *shown) return;
        *shown = branchDisplayName(name, isVietnameseTable());
        field->setText(*shown);
        // With the whole name selected, the first key typed replaces it.
        field->selectAll();
    });
}

// An unknown id and an empty name both fall back to the main line's name, so the label is not
// blank for them.
QString branchPickerLabel(const VariationMap& variations, const QString& currentId, bool vietnamese) {
    const AnalysisVariation* v = findVariation(variations, currentId);
    if (v && !v->name.isEmpty()) return branchDisplayName(v->name, vietnamese);
    return translatedText(/*% "Main branch" */ QT_TRID_NOOP("common_main_branch"), vietnamese);
}

QString branchSheetTitle(bool vietnamese) {
    return translatedText(/*% "Select variation branch" */ QT_TRID_NOOP("shared_select_variation_branch"), vietnamese);
}

QString deleteBranchTitle(bool vietnamese) { return translatedText(/*% "Delete branch" */ QT_TRID_NOOP("shared_delete_branch"), vietnamese); }

QString deleteBranchMessage(const QString& name, bool vietnamese) {
    // The name's own double quotes become single ones inside the straight double quotes around
    // it, so they neither close those nor mix two kinds; its spaces do not break, so the name
    // reads whole on one line.
    QString quoted = name;
    // Works on a copy and swaps one character for one. My "best" line becomes My 'best' line, with
    // spaces that do not break.
    for (QChar& c : quoted) {
        if (c == u'"' || c == QChar(0x201C) || c == QChar(0x201D)) c = u'\'';
        else if (c == u' ') c = QChar(0x00A0);
    }
    // The first phrase ends with the opening quote and the closing one is added after the name, so
    // a translation of that phrase must keep its final quote.
    return (translatedText(/*% "Are you sure you want to delete branch \"" */ QT_TRID_NOOP("shared_are_sure_want_delete_branch"), vietnamese)) +
           quoted + QStringLiteral("\"?\n\n") +
           (translatedText(/*% "This action cannot be undone." */ QT_TRID_NOOP("shared_action_cannot_undone"), vietnamese));
}

// Starts from the id "main": a map without it gives an empty list, and a line not reached from it
// through child lists gets no row.
QList<BranchSheetRow> branchSheetRows(const VariationMap& variations, const QHash<QString, bool>& expanded,
                                      const QString& currentId) {
    QList<BranchSheetRow> out;
    QSet<QString> seen;
    collectRows(variations, expanded, currentId, QStringLiteral("main"), 0, seen, out);
    return out;
}

// ---- sheet ----

VariationBranchSheet::VariationBranchSheet(BranchActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("variationBranchSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Each opening starts with the whole tree unfolded.
    if (actions_.variations)
        for (const AnalysisVariation& v : actions_.variations()) expanded_.insert(v.id, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 12, 14);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(iconGlyph(MaterialIcon::callSplitRounded), this);
    icon->setFont(AppFonts::iconFont(22));
    setInk(icon, ThemeToken::sheetAccentInk);
    auto* title = new QLabel(branchSheetTitle(vietnamese()), this);
    title->setObjectName(QStringLiteral("branchSheetTitle"));
    title->setFont(AppFonts::textFont(17, QFont::Bold));
    setInk(title, ThemeToken::sheetTitle);
    auto* closeButton = iconButton(MaterialIcon::closeRounded, ThemeToken::sheetCloseInk, this, "branchSheetClose");
    // A disc of the gold tint at rest, the close ink's under the pointer.
    closeButton->setAutoRaise(false);
    SurfaceRoles disc{ThemeToken::sheetAccentInk, ThemeToken::sheetAccentInk, std::nullopt, 15, 0.14, 0};
    disc.hoverFill = ThemeToken::sheetCloseInk;
    disc.hoverFillOpacity = 0.14;
    setSurface(closeButton, disc);
    connect(closeButton, &QToolButton::clicked, this, &VariationBranchSheet::close);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(closeButton);
    column->addLayout(header);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    useThinScrollBars(scroll_);
    // Made without a parent because setWidget() below takes ownership. The layout must be in place
    // before that call, or Qt would not show rows added to it later.
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 4, 0);
    listLayout_->setSpacing(6);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    // Within the constructor rebuild() is reached through this callback alone; no other line there
    // fills the list.
    followLookAndLanguage(this, [this, title] {
        title->setText(branchSheetTitle(vietnamese()));
        rebuild();
    });
}

VariationBranchSheet* VariationBranchSheet::open(QWidget* host, BranchActions actions) {
    // The layer and the sheet go on the host's top window, so the barrier covers the whole window
    // and not just the widget that asked.
    QWidget* win = host->window();
    auto* sheet = new VariationBranchSheet(std::move(actions), win);
    ModalLayer::Options options;
    options.barrier = fixedRole(ThemeToken::shadow, 77 / 255.);
    options.label = QStringLiteral("branch_sheet");
    auto* layer = new ModalLayer(win, sheet, options);
    layer->open();
    return sheet;
}

// Null when the sheet's parent is not a modal layer; close() handles that case by deleting the
// sheet itself.
ModalLayer* VariationBranchSheet::layer() const { return qobject_cast<ModalLayer*>(parentWidget()); }

bool VariationBranchSheet::vietnamese() const { return isVietnameseTable(); }

// Measures against the window the sheet lies in, or 800 by 900 when it has neither window nor
// parent. The lower bounds win in a small window: 360 by 500 gives a width of 320, not 306, and a
// height limit of 400, not 350. A width of 800 gives 680, held to 600.
QSize VariationBranchSheet::sizeHint() const {
    const QWidget* win = window() != this ? window() : parentWidget();
    const QSize screen = win ? win->size() : QSize(800, 900);
    const int w = std::clamp(int(screen.width() * 0.85), 320, 600);
    return {w, fittedHeight(this, w, std::clamp(int(screen.height() * 0.7), 400, 800))};
}

// Throws the rows away and makes them all again from the host's present map, so a fold, a delete
// and a language switch share one path. An unset variations function gives an empty list.
void VariationBranchSheet::rebuild() {
    const VariationMap map = actions_.variations ? actions_.variations() : VariationMap();
    rows_ = branchSheetRows(map, expanded_, actions_.currentVariationId);
    // Empties the layout fully, including the stretch added at the end of the last rebuild, so
    // stretches do not pile up.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, so the old rows do not show beside the new ones until they are
            // deleted.
            w->hide();
            // The rebuild may have been started by a click on a fold button inside one of these
            // rows. Deleting the row here would destroy the button while its signal is still being
            // handled.
            w->deleteLater();
        }
        delete item;
    }
    for (const BranchSheetRow& row : rows_) {
        // A copy for the callbacks below to capture: they outlive this pass, and rows_ is replaced
        // at the next rebuild.
        const QString id = row.id;
        auto* w = new BranchRowWidget([this, id] { tapRow(id); }, row.isCurrent, list_);
        w->setFixedHeight(46);
        auto* line = new QHBoxLayout(w);
        // Each level indents by 20: depth 0 starts at 8, depth 1 at 28, depth 2 at 48.
        line->setContentsMargins(8 + row.depth * 20, 0, 6, 0);
        line->setSpacing(6);
        if (row.hasChildren) {
            auto* fold = iconButton(row.expanded ? MaterialIcon::expandMoreRounded : MaterialIcon::chevronRightRounded,
                                    ThemeToken::sheetInk, w, "branchFold");
            fold->setFixedSize(18, 30);
            connect(fold, &QToolButton::clicked, this, [this, id] { toggleExpanded(id); });
            line->addWidget(fold);
        } else {
            // As wide as the fold button, so the icons of rows at one depth line up whether or not
            // they have children.
            line->addSpacing(18);
        }
        auto* icon = new QLabel(iconGlyph(row.isMain ? MaterialIcon::accountTreeRounded : MaterialIcon::callSplitRounded), w);
        icon->setFont(AppFonts::iconFont(18));
        if (row.isCurrent) setInk(icon, ThemeToken::sheetAccentInk);
        else setInk(icon, ThemeToken::sheetInk, 0.75);
        line->addWidget(icon);
        auto* name = new QLabel(branchDisplayName(row.name, vietnamese()), w);
        name->setObjectName(QStringLiteral("branchName"));
        // Keeps markup in a player's name from being rendered.
        name->setTextFormat(Qt::PlainText);
        name->setFont(AppFonts::textFont(14, row.isCurrent ? QFont::ExtraBold : QFont::Medium));
        setInk(name, row.isCurrent ? ThemeToken::sheetAccentInk : ThemeToken::sheetInk);
        // A long name must not set the row's least width, or it would push the buttons out of view
        // and make the list scroll sideways.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        // The main line gets neither button; renameRow() and requestDelete() refuse its id as
        // well.
        if (!row.isMain) {
            auto* rename = iconButton(MaterialIcon::editRounded, ThemeToken::sheetAccentInk, w, "branchRename");
            connect(rename, &QToolButton::clicked, this, [this, id] { renameRow(id); });
            auto* remove = iconButton(MaterialIcon::deleteOutlineRounded, ThemeToken::socialDanger, w, "branchDelete");
            connect(remove, &QToolButton::clicked, this, [this, id] { requestDelete(id); });
            line->addWidget(rename);
            line->addWidget(remove);
        }
        listLayout_->addWidget(w);
        // Shown now, not later as a layout shows a new child, so the height
        // measured next counts it.
        w->show();
    }
    // Takes up the space left over, so a few rows stay at the top at their own height.
    listLayout_->addStretch(1);
    // The sheet fits its rows: a fold, a removed line or a language switch sizes it again.
    layout()->invalidate();
}

void VariationBranchSheet::toggleExpanded(const QString& id) {
    // A missing entry counts as folded, as in collectRows(). A branch that joined the host's map
    // after the sheet opened has no entry, so its first toggle unfolds it.
    expanded_[id] = !expanded_.value(id, false);
    rebuild();
}

void VariationBranchSheet::close() {
    // A repeated call does nothing, so the layers are told to close once.
    if (closing_) return;
    closing_ = true;
    // The confirmation lies in a layer of its own above the sheet; without this it would stay on
    // screen after the sheet had gone.
    if (dialog_) {
        if (auto* l = qobject_cast<ModalLayer*>(dialog_->parentWidget())) l->close();
    }
    if (ModalLayer* l = layer())
        l->close();
    else
        deleteLater();
}

void VariationBranchSheet::tapRow(const QString& id) {
    // The callback is copied out first because actions_ belongs to the sheet, which close() starts
    // to take down. Closing first also means the host does not run its reaction under an open
    // sheet.
    const auto select = actions_.onSelect;
    close();
    if (select) select(id);
}

void VariationBranchSheet::renameRow(const QString& id) {
    const VariationMap map = actions_.variations ? actions_.variations() : VariationMap();
    const AnalysisVariation* v = findVariation(map, id);
    // If the branch has left the host's map in the meantime, the sheet stays open and the host is
    // not called.
    if (!v || v->id == u"main") return;
    // The stored name, not the translated one on the row; keepBranchNameField() can turn it into
    // the shown form.
    const QString name = v->name;
    const auto rename = actions_.onRename;
    close();
    if (rename) rename(id, name);
}

void VariationBranchSheet::requestDelete(const QString& id) {
    const VariationMap map = actions_.variations ? actions_.variations() : VariationMap();
    const AnalysisVariation* v = findVariation(map, id);
    // One confirmation at a time: while dialog_ is set, further requests are dropped.
    if (!v || v->id == u"main" || dialog_) return;
    // The dialog's callbacks may run after the sheet is deleted; the guarded pointer is null then
    // and they return at once.
    QPointer<VariationBranchSheet> self = this;
    auto* dialog = new DeleteBranchDialog(
        v->name, vietnamese(),
        [self, id] {
            if (!self) return;
            if (auto* l = qobject_cast<ModalLayer*>(self->dialog_ ? self->dialog_->parentWidget() : nullptr)) l->close();
            // Cleared before the host is called, so a new request for deletion is accepted from
            // then on.
            self->dialog_ = nullptr;
            // Copied out because the host may delete the sheet during the call, and actions_ with
            // it. That is also why self is tested again before the rebuild.
            const auto remove = self->actions_.onDelete;
            if (remove) remove(id);
            // The host's map as it is after the delete: the branch goes at once.
            if (self) self->rebuild();
        },
        [self] {
            if (!self) return;
            if (auto* l = qobject_cast<ModalLayer*>(self->dialog_ ? self->dialog_->parentWidget() : nullptr)) l->close();
            self->dialog_ = nullptr;
        },
        window());
    ModalLayer::Options options;
    options.label = QStringLiteral("delete_branch");
    auto* layer = new ModalLayer(window(), dialog, options);
    // Set before the layer opens, so the callbacks and close() can find the dialog's layer from
    // the start.
    dialog_ = dialog;
    layer->open();
}

void VariationBranchSheet::paintEvent(QPaintEvent*) {
    // Opaque, in the sheets' colours of the theme: the board under it must not show through the lines.
    const SheetLook look = sheetLook(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for half of the 1.5-wide edge, which would otherwise be clipped
    // by the widget's border.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QLinearGradient fill = sheetBodyGradient(look, r);
    p.setBrush(fill);
    p.setPen(QPen(look.edge, 1.5));
    p.drawRoundedRect(r, 22, 22);
}

// ---- picker ----

VariationBranchPicker::VariationBranchPicker(BranchActions actions, QWidget* parent)
    : QAbstractButton(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("variationBranchPicker"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &VariationBranchPicker::openSheet);
}

// The label may be longer or shorter now, so the layout is told as well as the painter. A sheet
// already open goes on with the copy of the actions it was given.
void VariationBranchPicker::setActions(BranchActions actions) {
    actions_ = std::move(actions);
    updateGeometry();
    update();
}

// Asks the host for the map on each call, and both sizeHint() and paintEvent() call it, so the
// variations function should be cheap.
QString VariationBranchPicker::label() const {
    return branchPickerLabel(actions_.variations ? actions_.variations() : VariationMap(), actions_.currentVariationId,
                             isVietnameseTable());
}

void VariationBranchPicker::openSheet() {
    // Further clicks do nothing while a sheet is held.
    if (sheet_) return;
    sheet_ = VariationBranchSheet::open(this, actions_);
}

QSize VariationBranchPicker::sizeHint() const {
    const QFontMetrics m(AppFonts::textFont(13, QFont::DemiBold));
    // Fixed parts of 70 plus the text, up to 260: a text of 100 gives 170, and one wider than 190
    // meets the limit. The sum has to leave room for the offsets used in paintEvent().
    return {qMin(260, 12 + 18 + 6 + m.horizontalAdvance(label()) + 6 + 18 + 10), 34};
}

// The fonts and sizes match those in sizeHint() and paintEvent(); change them together.
void VariationBranchPicker::prepareFonts() {
    loadFonts({AppFonts::iconFont(18)}, iconGlyph(MaterialIcon::callSplitRounded));
    loadFonts({AppFonts::textFont(13, QFont::DemiBold)});
}

void VariationBranchPicker::paintEvent(QPaintEvent*) {
    const AppVisualStyle style = moveListStyleOf(this);
    const QColor accent = moveListAccent(style);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(isDown() ? withOpacity(accent, 0.2) : styleCardColor(0.9, style));
    p.setPen(QPen(withOpacity(accent, 0.45), 1.2));
    p.drawRoundedRect(r, 10, 10);
    p.setPen(accent);
    p.setFont(AppFonts::iconFont(18));
    // The glyph fills 10 to 28 from the left edge and the text starts at 34, a gap of 6. The arrow
    // takes the 18 pixels that end 8 short of the right edge.
    p.drawText(QRectF(r.left() + 10, r.top(), 18, r.height()), Qt::AlignCenter, iconGlyph(MaterialIcon::callSplitRounded));
    p.drawText(QRectF(r.right() - 26, r.top(), 18, r.height()), Qt::AlignCenter,
               iconGlyph(MaterialIcon::arrowDropDownRounded));
    p.setPen(styleTextColor(style));
    const QFont f = AppFonts::textFont(13, QFont::DemiBold);
    p.setFont(f);
    // A picker 170 wide has r 169 wide, which leaves 105 for the text; at the 260 limit it is 195.
    // Longer names are cut with the same font they are drawn in, so they stop short of the arrow.
    const QRectF textBox(r.left() + 34, r.top(), r.width() - 34 - 30, r.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(label(), Qt::ElideRight, textBox.width()));
}

}  // namespace pelvaro

#include "moc_variation_branch_sheet.cpp"
