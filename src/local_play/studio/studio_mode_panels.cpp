/*
 * Builds the panels that show the Studio's analysis and play state, plus the dialog that names a
 * branch. State flows one way: refresh() copies it from XiangqiCreate into the child widgets'
 * parameters, and user actions go back through callbacks or signals rather than changing the
 * widgets directly. setWide() rearranges a panel for its place and then refreshes it. The action
 * buttons take their look from their enabled state at the time of styling, so code that enables or
 * disables one has to style it again.
 */
#include "local_play/studio/studio_mode_panels.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "local_play/local_look.h"
#include "local_play/studio/xiangqi_create.h"
#include "shared/analysis/analysis_options_panel.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

constexpr int kPickerHeight = 48;


// Draws the rounded background shared by the analysis panel and the name dialog. The rectangle is
// inset by 0.6, half of the 1.2 pen width, so the outline is not cut off at the widget's edge.
void paintCard(QWidget* w) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppColors::of(w).isDark();
    p.setBrush(fixedToken(dark ? ThemeToken::darkWoodPanel : ThemeToken::inkOnDark, 235 / 255.0));
    p.setPen(QPen(fixedToken(ThemeToken::sheetEdge, 140 / 255.0), 1.2));
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.6, 0.6, -0.6, -0.6), 14, 14);
}

}  // namespace

QPushButton* studioActionButton(const QString& text, const QString& name, bool primary, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(42);
    b->setFont(AppFonts::textFont(14, QFont::Bold));
    // The kind is stored as a property because styleStudioActionButton() reads it back, now and at
    // later restyles; it must be set before the call below. Without a parent the light look is
    // used.
    b->setProperty("primary", primary);
    styleStudioActionButton(b, parent && AppColors::of(parent).isDark());
    return b;
}

void styleStudioActionButton(QPushButton* b, bool dark) {
    const QMargins padding(14, 6, 14, 6);
    // The enabled state is sampled here and not followed, so a later setEnabled() does not change
    // these colours by itself.
    const bool enabled = b->isEnabled();
    if (b->property("primary").toBool()) {
        setPrimaryLook(b, 12, padding);
        // A disabled primary button first gets the normal primary look, then has its ink and
        // surface replaced by fainter ones.
        if (!enabled) {
            setInk(b, ThemeToken::woodOnAccent, 110 / 255.0);
            setSurface(b, {ThemeToken::woodAccent, ThemeToken::woodAccent, std::nullopt, 12, 90 / 255.0, 0, padding});
        }
        return;
    }
    setInk(b, enabled ? ThemeToken::sheetInk : ThemeToken::textDisabled);
    setSurface(b, {ThemeToken::onScheme, ThemeToken::sheetEdge, ThemeToken::gold, 12, dark ? 18 / 255.0 : 160 / 255.0,
                   150 / 255.0, padding});
}

// ---- analysis ----

StudioAnalysisPanel::StudioAnalysisPanel(XiangqiCreate* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("studioAnalysisPanel"));
    // The three children start with empty parameters; refresh() supplies their content and
    // callbacks.
    picker_ = new VariationBranchPicker(BranchActions{}, this);
    picker_->setObjectName(QStringLiteral("studioBranchPicker"));
    picker_->setFixedHeight(kPickerHeight);
    MoveHistoryPanel::Params list;
    moves_ = new MoveHistoryPanel(list, this);
    moves_->setObjectName(QStringLiteral("studioAnalysisMoves"));
    AnalysisOptionsPanel::Params op;
    options_ = new AnalysisOptionsPanel(op, this);
    options_->setObjectName(QStringLiteral("studioAnalysisOptions"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(10);
    col->addWidget(picker_);
    col->addWidget(moves_, 1);
    col->addWidget(options_);
    followLookAndLanguage(this, [this] {
        StudioVariations& lines = state_->variations();
        // Retitling may change the stored line titles. Comparing the version before and after
        // avoids a refresh when the look changed but the titles did not.
        const int before = lines.historyVersion();
        lines.retitle(/*% "en" */ qtTrId("common_en") == QLatin1String("vi"));
        if (lines.historyVersion() != before) refresh();
    });
}

void StudioAnalysisPanel::setWide(bool wide) {
    wide_ = wide;
    // No real history has this version by design of the field's starting value, so the refresh
    // below hands the moves to the list again for the new layout.
    builtVersion_ = -1;
    if (wide) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        // Both limits are set because the narrow layout's setFixedHeight(150) pins minimum and
        // maximum together; raising one alone would leave the list stuck at 150.
        moves_->setMinimumHeight(120);
        moves_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        moves_->setFixedHeight(150);
    }
    refresh();
}

void StudioAnalysisPanel::refresh() {
    // The callbacks below are stored in child widgets, so they hold a guarded pointer and do
    // nothing once the state object is gone.
    QPointer<XiangqiCreate> s(state_);
    StudioVariations& lines = state_->variations();
    BranchActions actions;
    actions.variations = [s] { return s ? s->variations().lines() : VariationMap(); };
    actions.currentVariationId = lines.currentId();
    actions.onSelect = [s](const QString& id) {
        if (s) s->selectVariation(id);
    };
    actions.onRename = [s](const QString& id, const QString& name) {
        // Renaming changes nothing here: it asks for a name through the signal, and whoever
        // handles that signal applies it.
        if (s) emit s->branchNameRequested(id, name);
    };
    actions.onDelete = [s](const QString& id) {
        // The main line is refused here, whatever the picker offers.
        if (s && id != StudioVariations::kMainId) s->deleteVariation(id);
    };
    picker_->setActions(actions);
    picker_->update();

    // Starting from the current parameters keeps the moves and variations of the last build when
    // the block below is skipped.
    MoveHistoryPanel::Params list = moves_->params();
    // Keyed by the history version: rows rebuild only when the line changed.
    if (builtVersion_ != lines.historyVersion() || builtId_ != lines.currentId()) {
        // Version and line id are both compared, so switching to another line refills the list
        // even if the version number is the same.
        list.moves = lines.history();
        list.variations = lines.branchesForList();
        builtVersion_ = lines.historyVersion();
        builtId_ = lines.currentId();
    }
    const std::optional<int> row = lines.highlightedRow();
    // -1 stands for no highlighted row.
    list.currentIndex = row ? *row : -1;
    list.onMoveSelected = [s](int r) {
        if (s) s->selectMoveRow(r);
    };
    list.currentVariationId = lines.currentId();
    list.onVariationSelect = [s](const QString& id) {
        if (s) s->selectVariation(id);
    };
    list.onVariationRename = [s](const QString& id, const QString& name) {
        if (s) emit s->branchNameRequested(id, name);
    };
    list.vertical = wide_;
    list.showTitle = false;
    list.previewOnTap = false;
    moves_->setParams(list);

    // Without an analysis object the options keep their earlier parameters. The callbacks guard
    // that object separately from the page state.
    if (StudioAnalysis* a = state_->analysis()) {
        AnalysisOptionsPanel::Params op;
        op.value = a->linesAsked();
        op.isAnalyzing = a->analysing();
        QPointer<StudioAnalysis> ap(a);
        op.onChanged = [ap](double v) {
            if (ap) ap->setLinesAsked(v);
        };
        op.onAnalyze = [ap] {
            if (ap) ap->analyzeCurrent();
        };
        op.compact = wide_;
        options_->setParams(op);
    }
}

void StudioAnalysisPanel::paintEvent(QPaintEvent*) { paintCard(this); }

// ---- play ----

StudioPlayPanel::StudioPlayPanel(XiangqiCreate* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("studioPlayPanel"));
    MoveHistoryPanel::Params list;
    moves_ = new MoveHistoryPanel(list, this);
    moves_->setObjectName(QStringLiteral("studioPlayMoves"));
    undo_ = studioActionButton(/*% "Undo" */ qtTrId("local_play_undo"), QStringLiteral("studioUndo"),
                               false, this);
    again_ = studioActionButton(/*% "Play Again" */ qtTrId("local_play_play_again"),
                                QStringLiteral("studioPlayAgain"), true, this);
    QPointer<XiangqiCreate> s(state_);
    // play() is looked up at the moment of the click, so the button acts on the play object of
    // that time and not on one remembered from construction.
    connect(undo_, &QPushButton::clicked, this, [s] {
        if (s && s->play()) s->play()->undo();
    });
    connect(again_, &QPushButton::clicked, this, [s] {
        if (s && s->play()) s->play()->restart();
    });
    // Needs the list and both buttons to exist, since it places them in a layout and refreshes
    // them.
    setWide(true);
    moves_->installEventFilter(this);
    followLookAndLanguage(this, [this] {
        const bool dark = AppColors::of(this).isDark();
        undo_->setText(/*% "Undo" */ qtTrId("local_play_undo"));
        again_->setText(/*% "Play Again" */ qtTrId("local_play_play_again"));
        styleStudioActionButton(undo_, dark);
        styleStudioActionButton(again_, dark);
    });
}

void StudioPlayPanel::setWide(bool wide) {
    wide_ = wide;
    // A widget accepts one layout at a time, so the old one must go before the next is built.
    // Deleting it takes a nested button row along but leaves the list and buttons, which belong to
    // the panel. On the first call there is none, and deleting null does nothing.
    delete layout();
    QBoxLayout* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(moves_, 1);
    if (wide) {
        moves_->setMinimumHeight(120);
        moves_->setMaximumHeight(QWIDGETSIZE_MAX);
        col->addWidget(undo_);
        col->addWidget(again_);
    } else {
        // At least the strip's 200; a tall window gives it more, as rows.
        moves_->setMinimumHeight(200);
        moves_->setMaximumHeight(QWIDGETSIZE_MAX);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(undo_, 1);
        row->addWidget(again_, 1);
        col->addLayout(row);
    }
    // The list's direction depends on wide_, so the parameters are set again after the change.
    refresh();
}

// In the narrow layout a list 200 high shows the strip and one 241 high shows rows; 240 itself
// still counts as short.
bool StudioPlayPanel::listRows() const { return wide_ || moves_->height() > 240; }

bool StudioPlayPanel::eventFilter(QObject* watched, QEvent* event) {
    // A resize can cross the height limit without any change in the game, so the direction is
    // updated here. The event is passed on and not consumed.
    if (watched == moves_ && event->type() == QEvent::Resize) moves_->setVertical(listRows());
    return QWidget::eventFilter(watched, event);
}

void StudioPlayPanel::refresh() {
    StudioPlay* play = state_->play();
    if (!play) return;
    MoveHistoryPanel::Params list = moves_->params();
    list.moves = play->moveEntries();
    // With no row tapped the newest move is marked: three moves give index 2, and an empty list
    // gives -1.
    list.currentIndex = play->highlightedRow() ? *play->highlightedRow() : int(list.moves.size()) - 1;
    QPointer<StudioPlay> p(play);
    list.onMoveSelected = [p](int i) {
        if (p) p->tapHistory(i);
    };
    list.vertical = listRows();
    list.showTitle = false;
    moves_->setParams(list);
    // The same conditions under which StudioPlay::undo() refuses to act, plus an empty list, so
    // the button is not offered when a click would have no effect.
    undo_->setEnabled(!play->aiThinking() && !play->sideToMoveIsAi() && !list.moves.isEmpty());
    styleStudioActionButton(undo_, AppColors::of(this).isDark());
}

// ---- name dialog ----

BranchNameDialog::BranchNameDialog(const QString& name, std::function<void(const QString&)> onOk)
    : fallback_(name), onOk_(std::move(onOk)) {
    setObjectName(QStringLiteral("studioBranchNameDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
}

// Puts the dialog in a modal layer over the host and returns it. Without a host nothing is shown,
// null is returned and the callback is not called.
BranchNameDialog* BranchNameDialog::open(QWidget* host, const QString& name, std::function<void(const QString&)> onOk) {
    if (!host) return nullptr;
    auto* d = new BranchNameDialog(name, std::move(onOk));
    ModalLayer::Options options;
    options.label = QStringLiteral("branch_name");
    auto* layer = new ModalLayer(host, d, options);
    auto* col = new QVBoxLayout(d);
    col->setContentsMargins(22, 20, 22, 16);
    col->setSpacing(14);
    auto* title = new QLabel(/*% "Name the branch" */ qtTrId("common_name_branch"), d);
    title->setObjectName(QStringLiteral("studioBranchNameTitle"));
    title->setFont(AppFonts::textFont(17, QFont::Bold));
    setInk(title, ThemeToken::sheetInk);
    d->field_ = new QLineEdit(d);
    keepBranchNameField(d->field_, name);
    d->field_->setObjectName(QStringLiteral("studioBranchNameField"));
    d->field_->setPlaceholderText(/*% "Enter branch name..." */ qtTrId("local_play_enter_branch_name"));
    d->field_->setFont(AppFonts::textFont(15));
    d->field_->setMinimumHeight(42);
    // The field draws only its text on its own box: a faint veil inside the wood edge.
    d->field_->setProperty("woodField", true);
    d->field_->setTextMargins(12, 6, 12, 6);
    setInk(d->field_, ThemeToken::sheetInk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The host is passed as parent so that the button's theme is read from it; the button is then
    // moved into the dialog.
    d->cancel_ = studioActionButton(/*% "Cancel" */ qtTrId("common_cancel"),
                                    QStringLiteral("studioBranchNameCancel"), false, host);
    d->cancel_->setParent(d);
    d->ok_ = studioActionButton(QStringLiteral("OK"), QStringLiteral("studioBranchNameOk"), true, host);
    d->ok_->setParent(d);
    buttons->addWidget(d->cancel_);
    buttons->addWidget(d->ok_);
    col->addWidget(title);
    auto* fieldBox = new QWidget(d);
    setSurface(fieldBox, {ThemeToken::sheetInk, ThemeToken::sheetEdge, std::nullopt, 10, 0.12, 150 / 255.0});
    auto* fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    // Adding the field to this row makes the box its parent, so the box's surface lies behind the
    // text.
    fieldRow->addWidget(d->field_);
    col->addWidget(fieldBox);
    col->addLayout(buttons);
    // Closes without submit(), so cancelling leaves the old name untouched.
    connect(d->cancel_, &QPushButton::clicked, layer, [layer] { layer->close(); });
    connect(d->ok_, &QPushButton::clicked, layer, [d, layer] {
        // submit() reads the field and therefore runs before the layer is closed. Enter in the
        // field takes the same path.
        d->submit();
        layer->close(1);
    });
    connect(d->field_, &QLineEdit::returnPressed, layer, [d, layer] {
        d->submit();
        layer->close(1);
    });
    layer->open();
    // Focus is set on the next turn of the event loop, after open() has returned. The field is the
    // timer's context, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, d->field_, [f = d->field_] { f->setFocus(); });
    return d;
}

// Spaces at both ends are cut: "  Left file " becomes "Left file", while a field of spaces hands
// back the name the dialog was opened with. It does not close the dialog.
void BranchNameDialog::submit() {
    const QString text = field_->text().trimmed();
    if (onOk_) onOk_(text.isEmpty() ? fallback_ : text);
}

// The width is fixed at 360 and the height follows the content. The 180 covers a query made before
// open() has added the layout, as the layer receives the dialog first.
QSize BranchNameDialog::sizeHint() const { return {360, layout() ? layout()->sizeHint().height() : 180}; }

void BranchNameDialog::paintEvent(QPaintEvent*) { paintCard(this); }

}  // namespace pelvaro

#include "moc_studio_mode_panels.cpp"
