/*
 * Builds the analysis page: a top bar, the board with the players' line above it, and a side panel
 * with the branch picker, the move list and the engine options. An AnalysisSession holds the game,
 * and the widgets send their gestures to it or to the EngineAnalysis. What changed comes back by
 * signal: the session's leads to refresh, which pushes the state into the board and the side
 * panel, the engine's to refreshEngineView, which renews just the scores and the options box.
 * Sizes come from analyticLayout, a function of numbers alone, and layoutChildren turns them into
 * geometry. The constructor connects the session and sets up the engine before it calls start, so
 * that signals sent from there on find their receivers.
 */
#include "analysis/page/xiangqi_analytic.h"

#include "analysis/colour_box.h"
#include "analysis/page/engine_analysis.h"
#include "shared/widgets/progress_ring.h"
#include "shared/analysis/analysis_options_panel.h"
#include "shared/widgets/round_icon_button.h"
#include "board/xiangqi_board_v2.h"
#include "core/ahead_work.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/text_translator.h"
#include "core/visual_style.h"
#include "services/network_providers.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/prepared_art.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/move_list/move_quality.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

constexpr int kTopBarHeight = 60;
constexpr int kPickerHeight = 44;
// Tall: the least room above the names and below the side panel's box (its rim lies 3 px
// further in, so it keeps the 15 px its sides keep); the board scales down to fit what is left.
constexpr int kTallTopRoom = 4;
constexpr int kTallFootRoom = 12;


QColor pageInk(bool dark) { return themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, ThemeToken::sheetInk); }


// The name dialog of a line.
class RenameBranchDialog : public QWidget {
public:
    // The name given is both the field's first text and the fallback for an empty entry. The
    // dialog does not close itself: onOk and onCancel have to do that.
    RenameBranchDialog(const QString& name, std::function<void(QString)> onOk, std::function<void()> onCancel,
                       QWidget* parent)
        : QWidget(parent), onOk_(std::move(onOk)), fallback_(name) {
        setObjectName(QStringLiteral("renameBranchDialog"));
        // paintEvent fills a rounded rectangle, so the corners outside it have to stay
        // see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(22, 20, 22, 16);
        column->setSpacing(14);
        auto* title = new QLabel(/*% "Name the branch" */ qtTrId("common_name_branch"), this);
        title->setObjectName(QStringLiteral("renameBranchTitle"));
        title->setFont(AppFonts::textFont(17, QFont::Bold));
        // The field lies bare in a box of its own, drawn in this style's colours.
        auto* fieldBox = new QWidget(this);
        fieldBox->setObjectName(QStringLiteral("renameBranchFieldBox"));
        fieldBox->setMinimumHeight(42);
        auto* fieldRow = new QHBoxLayout(fieldBox);
        fieldRow->setContentsMargins(12, 4, 12, 4);
        field_ = new QLineEdit(fieldBox);
        keepBranchNameField(field_, name);
        field_->setObjectName(QStringLiteral("renameBranchField"));
        field_->setProperty("bare", true);
        field_->setPlaceholderText(/*% "Enter a branch name..." */ qtTrId("analysis_enter_branch_name"));
        field_->setFont(AppFonts::textFont(15));
        fieldRow->addWidget(field_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(/*% "Cancel" */ qtTrId("common_cancel"), this);
        cancel->setObjectName(QStringLiteral("renameBranchCancel"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setFont(AppFonts::textFont(14, QFont::Bold));  // the weight of OK beside it
        // This label is given by its translation id, not as translated text, and the callback
        // further down, which sets the other texts again, leaves it out.
        auto* ok = keptText(new QPushButton(this), /*% "OK" */ QT_TRID_NOOP("common_ok"));
        ok->setObjectName(QStringLiteral("renameBranchOk"));
        ok->setCursor(Qt::PointingHandCursor);
        ok->setFont(AppFonts::textFont(14, QFont::Bold));
        connect(cancel, &QPushButton::clicked, this, [onCancel] { onCancel(); });
        connect(ok, &QPushButton::clicked, this, [this] { submit(); });
        connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        column->addWidget(title);
        column->addWidget(fieldBox);
        column->addLayout(buttons);
        followLookAndLanguage(this, [this, parent, title, fieldBox, cancel, ok] {
            // A theme change may turn the style (the dark theme's walnut): the inks follow.
            const AppVisualStyle style = moveListStyleOf(parent);
            const QColor text = styleTextColor(style);
            const QColor primary = appPrimaryColor(AppColors::of(this));
            setTextColour(title, text);
            setTextColour(field_, text);
            setColourBox(fieldBox, {withOpacity(text, 0.06), QColor(), QColor(), withOpacity(text, 0.25)}, 10);
            setTextColour(cancel, moveListAccentText(style));
            setColourBox(cancel, {Qt::transparent}, 10, QMargins(14, 8, 14, 8));
            setTextColour(ok, appOnPrimaryColor(AppColors::of(this)));
            setColourBox(ok, {primary, QColor(), primary.darker(120)}, 10, QMargins(22, 8, 22, 8));
            title->setText(/*% "Name the branch" */ qtTrId("common_name_branch"));
            field_->setPlaceholderText(/*% "Enter a branch name..." */ qtTrId("analysis_enter_branch_name"));
            cancel->setText(/*% "Cancel" */ qtTrId("common_cancel"));
        });
        // Focus waits for the event loop, because the dialog is neither in its layer nor shown
        // while this constructor runs. The field is the timer's context, so nothing is called if
        // it has been deleted by then.
        QTimer::singleShot(0, field_, [f = field_] { f->setFocus(); });
    }
    // The width is fixed at 360; the height follows the layout, and so the fonts and the button
    // padding.
    QSize sizeHint() const override { return {360, layout()->sizeHint().height()}; }
    QLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppVisualStyle style = moveListStyleOf(this);
        p.setBrush(styleSurfaceColor(style));
        p.setPen(QPen(withOpacity(moveListAccent(style), 0.35), 1));
        // Half a pixel in on each side, so that the 1 px pen runs along pixel centres and is not
        // cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }

private:
    // Reached from the OK button and from Return in the field. Outer spaces are dropped: "  Main
    // line " gives "Main line", while a field of blanks gives back the name the dialog opened
    // with.
    void submit() {
        const QString trimmed = field_->text().trimmed();
        onOk_(trimmed.isEmpty() ? fallback_ : trimmed);
    }
    QLineEdit* field_ = nullptr;
    std::function<void(QString)> onOk_;
    QString fallback_;
};

}  // namespace

// Works out the page's sizes for the body, the area below the top bar. Wide example, 1200 x 800
// with names and options: 1200 / 800 is 1.5, so wide; the side panel gets 400, the board min(800 -
// 80 - 12 - 24, 1200 - 400 - 32) = 684, the move list 547 and the options 273. Tall example, 500 x
// 900 with the same parts: the move list gets 252, the options 198, and the board min(900 - 80 -
// (92 + 252 + 198) - 24, 484) = 254.
AnalyticLayout analyticLayout(QSize body, bool hasNames, bool hidden, bool hasOptions) {
    AnalyticLayout l;
    // A body without height counts as 1 high, which keeps the ratio below from dividing by zero.
    const double w = body.width(), h = std::max(1, body.height());
    // A square body counts as tall; the width has to pass the height by more than a tenth.
    l.wide = w / h > 1.1;
    l.sidePanelWidth = int(std::clamp(w / 2, 250.0, 400.0));
    l.headerHeight = hasNames ? 80 : 0;
    l.toggleHeight = hidden ? 56 : 0;
    if (!l.wide) {
        // In the tall form the lists lie below the board and take from its height, so their
        // heights must be known before the board's.
        l.moveListHeight = int(std::clamp(0.28 * h, 120.0, 260.0));
        l.optionsHeight = hasOptions && !hidden ? int(std::clamp(0.22 * h, 100.0, 220.0)) : 0;
    }
    const double boardHeight =
        (l.wide ? h - l.headerHeight - (hasNames ? 12 : 0) - l.toggleHeight
                : h - l.headerHeight - (92 + l.moveListHeight + l.optionsHeight + l.toggleHeight)) -
        24;
    const double boardWidth = l.wide ? w - l.sidePanelWidth - 32 : w - 16;
    // The floor of 180 holds even where less room is left, so a caller cannot take it that the
    // board fits the body.
    l.boardSize = int(std::clamp(std::min(boardHeight, boardWidth), 180.0, 1200.0));
    if (l.wide) {
        // In the wide form the order is reversed: the lists stand beside the board and are
        // measured from its final size.
        l.moveListHeight = int(0.8 * l.boardSize);
        l.optionsHeight = hasOptions && !hidden ? std::min(350, int(0.4 * l.boardSize)) : 0;
    }
    return l;
}

QString analyticPlayersText(const std::optional<QString>& red, const std::optional<QString>& black, bool vietnamese) {
    if (!red && !black) return {};
    // A player the server names with nothing is the unknown player, not a blank.
    const auto named = [](const std::optional<QString>& name, const char* seat) {
        if (!name) return QString::fromLatin1(seat);
        return name->trimmed().isEmpty() ? QStringLiteral("Unknown") : *name;
    };
    return named(red, "Red") + QStringLiteral(" (") +
           (/*% "Red" */ translatedText(QT_TRID_NOOP("side_red"), vietnamese)) + QStringLiteral(")  vs  ") +
           named(black, "Black") + QStringLiteral(" (") +
           (/*% "Black" */ translatedText(QT_TRID_NOOP("side_black"), vietnamese)) + QStringLiteral(")");
}

// ---- Side panel ------------------------------------------------------------

AnalysisSidePanel::AnalysisSidePanel(AnalysisSession* session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("analysisSidePanel"));
    // The picker starts with empty actions; refresh supplies the real ones.
    picker_ = new VariationBranchPicker(BranchActions{}, this);
    MoveHistoryPanel::Params list;
    list.showAutoplay = true;
    moves_ = new MoveHistoryPanel(list, this);
}

// Takes the panel in as a child and drops the one before it; null leaves the side panel without an
// options box. The old panel is deleted from the event loop, so a call that comes from one of its
// own signals can still return into it.
void AnalysisSidePanel::setOptionsPanel(QWidget* panel) {
    if (options_) options_->deleteLater();
    options_ = panel;
    if (options_) {
        options_->setParent(this);
        // setParent hides a widget, even one that was visible, so it has to be shown again.
        options_->show();
    }
    layoutChildren();
}

// Hands the session's present state to the picker and the move list, and lays both out anew. The
// callbacks that go to the session hold a guarded pointer and do nothing once it is gone. Renames
// go out through onRename instead, because the page has to open a dialog first.
void AnalysisSidePanel::refresh(bool wide) {
    wide_ = wide;
    QPointer<AnalysisSession> s(session_);
    BranchActions actions;
    // The lines are given as a function that asks the session when called, whereas the current id
    // is the value at this refresh.
    actions.variations = [s] { return s ? s->variations() : VariationMap(); };
    actions.currentVariationId = session_->currentVariationId();
    actions.onSelect = [s](const QString& id) {
        if (s) s->selectVariation(id);
    };
    actions.onRename = [this](const QString& id, const QString& name) {
        if (onRename) onRename(id, name);
    };
    actions.onDelete = [s](const QString& id) {
        if (s) s->deleteVariation(id);
    };
    picker_->setActions(actions);
    MoveHistoryPanel::Params list = moves_->params();
    // Rows are rebuilt only when the lines changed; a selection reuses them.
    if (shownRevision_ != session_->variationsRevision() || !session_->historyReady() ||
        list.moves.size() != session_->historyEntries().size()) {
        // Entries, quality marks and branches are taken together with the revision they belong to,
        // so the rows do not mix two states. Stepping from row 12 to row 13 changes neither
        // revision nor size and so passes this block by; just currentIndex below moves. Until the
        // history is ready the rows are taken anew at each refresh.
        list.moves = session_->historyEntries();
        list.qualityKeys = session_->qualityKeys();
        list.qualityByKey = session_->qualityMap();
        list.variations = session_->rowBranches();
        shownRevision_ = session_->variationsRevision();
    }
    list.currentIndex = session_->selectedMoveIndex();
    list.onMoveSelected = [s](int row) {
        if (s) s->selectRow(row);
    };
    list.currentVariationId = session_->currentVariationId();
    list.onVariationSelect = [s](const QString& id) {
        if (s) s->selectVariation(id);
    };
    list.onVariationRename = [this](const QString& id, const QString& name) {
        if (onRename) onRename(id, name);
    };
    list.showAutoplay = true;
    list.previewOnTap = false;
    list.showTitle = false;  // navigation and autoplay in its header
    list.vertical = wide;
    list.compact = false;
    moves_->setParams(list);
    picker_->update();
    layoutChildren();
}

void AnalysisSidePanel::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Stacks picker, move list and options with a pad of 18 around and gaps of 12; the list gets what
// the others leave. In a panel 600 high with options that ask for 180, the picker lies at 18 to
// 62, the list starts at 74 and is 600 - 74 - 18 - 192 = 316 high, and the options run from 402 to
// 582.
void AnalysisSidePanel::layoutChildren() {
    const int pad = 18;
    const int w = width() - 2 * pad;
    int y = pad;
    picker_->setGeometry(pad, y, w, kPickerHeight);
    y += kPickerHeight + 12;
    int optionsH = 0;
    // The options get the height they ask for, but no more than a third of the panel, so that the
    // move list keeps its share.
    if (options_) optionsH = std::min(options_->sizeHint().height(), height() / 3);
    const int listH = std::max(0, height() - y - pad - (options_ ? optionsH + 12 : 0));
    moves_->setGeometry(pad, y, w, listH);
    if (options_) options_->setGeometry(pad, y + listH + 12, w, optionsH);
}

void AnalysisSidePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset so that the panel's glow stays inside the widget.
    BoxDecoration deco = themedPanelDecoration(0.85, 28, 0.0, moveListStyleOf(this), 1.5);
    deco.shadows.clear();  // a blurred shadow would be cut square at the widget's edge
    paintBoxDecoration(p, QRectF(rect()).adjusted(3, 3, -3, -3), deco);
}

// ---- Page ------------------------------------------------------------------

XiangqiAnalytic::XiangqiAnalytic(ProviderContainer& container, AnalyticArgs args, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("xiangqiAnalytic"));
    takeWindowSize(this, container_);
    AnalysisSession::Options options;
    options.client = container_.read(apiClientProvider);
    options.vietnamese = vietnamese();
    // The arguments are moved into the session here; from this point on they are read through
    // session_->args().
    session_ = new AnalysisSession(std::move(args), options, this);
    const AppVisualStyle style = moveListStyleOf(this);

    topBar_ = new QWidget(this);
    topBar_->setObjectName(QStringLiteral("analyticTopBar"));
    auto* bar = new QHBoxLayout(topBar_);
    // Its buttons keep 8 from the window's edges.
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(6);
    const QColor accent = moveListAccent(style);
    back_ = roundIconButton(0xe5c4, QStringLiteral("analyticBack"), /*% "Back" */ qtTrId("common_back"),
                      accent);
    connect(back_, &QPushButton::clicked, this, &XiangqiAnalytic::goBack);
    bar->addWidget(back_);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("analyticTitle"));
    title_->setFont(AppFonts::textFont(20, QFont::Bold));
    setInk(title_, ThemeToken::sheetInk);
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(40);
    // With its size hint ignored, a long title does not widen the bar or push the buttons out. It
    // gets the width left over, and refresh shortens the text to that.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(title_, 1);
    setUpSaving();
    bar->addWidget(save_);
    settings_ = roundIconButton(0xe8b8, QStringLiteral("analyticSettings"),
                          /*% "Settings" */ qtTrId("placeholder_settings"), accent);
    connect(settings_, &QPushButton::clicked, this, [this] {
        container_.read(soundServiceProvider)->play(SoundEffect::click);
        openQuickSettings(this);
    });
    bar->addWidget(settings_);

    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("analyticPlayers"));
    header_->setAlignment(Qt::AlignCenter);
    // applyLook writes coloured spans into this label, so it has to read its text as rich text.
    header_->setTextFormat(Qt::RichText);
    const AnalyticArgs& a = session_->args();
    // Decided once, from the arguments. layoutChildren takes the hidden flag as its sign for
    // whether to leave room for the line.
    header_->setVisible(a.redPlayerName || a.blackPlayerName);


    XiangqiBoardV2::Params params;
    // The board gets a pointer to the session's own position, not a copy, and refresh sets it
    // again at each change.
    params.boardState = &session_->board();
    params.flipped = session_->flipped();
    params.showPiecePalette = false;
    params.moveAnimationMs = 200;
    // The evaluation comes and goes with the rows and the engine's replies.
    params.reserveEvaluationBar = !session_->isBlindChess();
    params.warmArtAhead = true;
    board_ = new XiangqiBoardV2(params, this);
    connect(board_, &XiangqiBoardV2::moveRequested, this,
            [this](BoardSquare from, BoardSquare to) { session_->playBoardMove(from, to); });

    // Hidden-piece games alone have this button. Elsewhere toggle_ stays null, and both refresh
    // and layoutChildren go by that.
    if (session_->isBlindChess()) {
        toggle_ = new QPushButton(this);
        toggle_->setObjectName(QStringLiteral("coveredToggle"));
        toggle_->setCursor(Qt::PointingHandCursor);
        toggle_->setCheckable(true);
        // On a checkable button, clicked carries the new checked state, which goes straight to the
        // session.
        connect(toggle_, &QPushButton::clicked, this, [this](bool on) { session_->setViewCoveredPieces(on); });
    }

    side_ = new AnalysisSidePanel(session_, this);
    side_->onRename = [this](const QString& id, const QString& name) { openRenameDialog(id, name); };

    // While the game is fetched the board is empty: a ring over it says so from the first frame.
    loading_ = new ProgressRing(56, moveListAccent(moveListStyleOf(this)), board_);
    loading_->setObjectName(QStringLiteral("analysisLoading"));
    loading_->setVisible(!session_->historyReady());
    connect(session_, &AnalysisSession::changed, this, &XiangqiAnalytic::refresh);
    // A selection refers to a square of the position shown before, so it is dropped when the
    // session jumps to another one.
    connect(session_, &AnalysisSession::positionJumped, board_, &XiangqiBoardV2::clearSelection);
    connect(session_, &AnalysisSession::renameRequested, this, &XiangqiAnalytic::openRenameDialog);
    connect(session_, &AnalysisSession::soundRequested, this,
            [this](SoundEffect e) { container_.read(soundServiceProvider)->play(e); });
    connect(session_, &AnalysisSession::gameLoadFailed, this, [this] {
        AppNotice n = AppNotice::create(NoticeLevel::error,
                                        /*% "Could not load the game" */ qtTrId("analysis_could_not_load_game"),
                                        /*% "Error" */ qtTrId("common_error"));
        n.fill = themeToken(AppColors::of(this).brightness(), kAppVisualStyle, ThemeToken::error);
        NoticeList::add(&container_, n);
    });
    // Before start, so that the session already has its callback for clearing the analysis when it
    // begins to work.
    setUpEngineAnalysis();
    session_->start();
    followLookAndLanguage(this, [this] { applyLook(); });
    // Laid out at the window's size as it is built: the board's skin and the
    // move list's card are made on the workers and waited for here, and the
    // list's fonts are loaded, before the first frame, not in it.
    AheadScope finished;
    // Polishing settles fonts and style, on which the size hints used by layoutChildren depend.
    // The preparing calls come after the layout, when the widgets have their sizes.
    ensurePolished();
    layoutChildren();
    layOutAhead(this);
    side_->moveList()->prepareBackground();
    side_->moveList()->prepareFonts();
    VariationBranchPicker::prepareFonts();
    for (const ReplayIconButton* b : findChildren<ReplayIconButton*>()) b->prepareFont();
}

// Sets again what depends on theme or language: button inks, tooltips and the players' line. It
// ends in refresh, since the hidden-piece button and the loading ring take their colours there.
void XiangqiAnalytic::applyLook() {
    const AppVisualStyle style = moveListStyleOf(this);
    const QColor accent = moveListAccent(style);
    setRoundIconInk(back_, accent);
    back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
    setRoundIconInk(settings_, accent);
    settings_->setToolTip(/*% "Settings" */ qtTrId("placeholder_settings"));
    setInk(title_, ThemeToken::sheetInk);
    const AnalyticArgs& a = session_->args();
    if (a.redPlayerName || a.blackPlayerName) {
        // The names go into rich text, so characters such as & and < are escaped and appear as
        // typed. The seven values below go in through a single arg call, which replaces them in
        // one pass; a "%1" inside a name is therefore not taken for a placeholder.
        const auto esc = [](const QString& t) { return t.toHtmlEscaped(); };
        // The sides in the move list's colours, so the walnut of the dark theme marks them alike.
        const MoveListColors sides = moveListColorsOf(this);
        // A name left out reads "Red" or "Black" in both languages; the side's word follows the language.
        const QString players = QStringLiteral("<span style='color:%1;font-weight:700'>%2 (%3)</span>"
                                               "<span style='color:%4;font-weight:700'>&nbsp;&nbsp;vs&nbsp;&nbsp;</span>"
                                               "<span style='color:%5;font-weight:700'>%6 (%7)</span>")
                                    .arg(sides.red.name(), esc(a.redPlayerName.value_or(QStringLiteral("Red"))),
                                         /*% "Red" */ qtTrId("side_red"), accent.name(), sides.black.name(),
                                         esc(a.blackPlayerName.value_or(QStringLiteral("Black"))),
                                         /*% "Black" */ qtTrId("side_black"));
        header_->setText(players);
    }
    refresh();
}

// The rename dialog sits in a layer built on the window, not on the page, so it does not go down
// with the page's children and has to be removed here.
XiangqiAnalytic::~XiangqiAnalytic() {
    // No closing animation: the window may be going too.
    if (renameDialog_)
        if (auto* l = qobject_cast<ModalLayer*>(renameDialog_->parentWidget())) l->deleteLater();
}

// The ring is a child of the board, so its place is reckoned in the board's coordinates. This has
// to run again whenever the board's size changes.
void XiangqiAnalytic::placeLoading() {
    if (!loading_) return;
    loading_->resize(loading_->sizeHint());
    loading_->move((board_->width() - loading_->width()) / 2, (board_->height() - loading_->height()) / 2);
    loading_->raise();
}

// The translation of common_en doubles as the language code: "en" in English, "vi" in Vietnamese.
// Changing that entry in a catalogue would change what this returns.
bool XiangqiAnalytic::vietnamese() const { return /*% "en" */ qtTrId("common_en") == u"vi"; }

// The constructor laid the page out before it was shown; the size may have changed since.
void XiangqiAnalytic::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutChildren();
}

// Brings the widgets in line with the session. The board's params are copied, changed in part and
// set back, so values given at construction, such as the flipped side and the animation time, are
// kept.
void XiangqiAnalytic::refresh() {
    const QString title = session_->title();
    // The label shows a shortened title and the tooltip the full one. The floor of 40 covers a
    // label that has no real width yet.
    title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, std::max(40, title_->width())));
    title_->setToolTip(title);
    XiangqiBoardV2::Params params = board_->params();
    params.boardState = &session_->board();
    // A hidden-piece game has no evaluation to show.
    params.evaluation = session_->isBlindChess() ? std::nullopt : session_->evaluation();
    if (engine_) {
        params.pieceEvaluations = engine_->boardSquareScores();
        params.pieceScores = engine_->boardTargetScores();
        params.moveScores = engine_->boardMoveScores();
    }
    params.squareOpacity = session_->coveredSquareOpacity();
    // No moves on the board until the game has been loaded.
    params.interactive = session_->historyReady();
    if (loading_) {
        loading_->setColour(moveListAccent(moveListStyleOf(this)));
        loading_->setVisible(!session_->historyReady());
        placeLoading();
    }
    // The params are a copy of the last ones, so a move without a quality mark must clear the
    // badge, or the former move's would stay.
    if (const auto q = session_->selectedMoveQuality()) params.lastMoveQuality = moveQualityBadge(*q);
    else params.lastMoveQuality.reset();
    board_->setParams(params);
    refreshSaveButton();
    if (toggle_) {
        const bool on = session_->viewCoveredPieces();
        const bool dark = AppColors::of(this).isDark();
        // On, a chosen control: the app's primary.
        const AppColors colors = AppColors::of(this);
        const QColor accent = on ? appPrimaryColor(colors) : moveListAccent(moveListStyleOf(this));
        const QColor onAccent = appOnPrimaryColor(colors);
        // setChecked does not emit clicked, so bringing the button in line with the session does
        // not call back into it.
        toggle_->setChecked(on);
        toggle_->setText(/*% "Show hidden pieces" */ qtTrId("analysis_show_hidden_pieces"));
        // The eye, open or struck through, drawn from the icon font.
        const QColor iconInk = on ? onAccent : pageInk(dark);
        // The pixmap is sized in device pixels and drawn in logical ones: at a ratio of 1.5 it
        // holds 60 x 60 pixels while the painter still works in 40 x 40. Without this the icon
        // would be blurred on dense screens.
        QPixmap eye(QSize(40, 40) * devicePixelRatioF());
        eye.setDevicePixelRatio(devicePixelRatioF());
        eye.fill(Qt::transparent);
        {
            // The painter has a block of its own so that it has finished with the pixmap before
            // the icon is made from it.
            QPainter ip(&eye);
            ip.setFont(kitIconFont(22));
            ip.setPen(iconInk);
            ip.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, kitIconGlyph(on ? 0xe8f4 : 0xe8f5));
        }
        toggle_->setIcon(QIcon(eye));
        toggle_->setIconSize(QSize(24, 24));
        setTextColour(toggle_, on ? onAccent : pageInk(dark));
        setColourBox(toggle_,
                     {on ? accent : withOpacity(accent, 0.12), on ? accent.darker(110) : withOpacity(accent, 0.22), QColor(),
                      accent},
                     14, QMargins(18, 6, 18, 6));
        QFont f = AppFonts::textFont(14, QFont::Bold);
        toggle_->setFont(f);
    }
    refreshOptionsPanel();
    // Uses the form found by the last layoutChildren, which calls refresh itself when the form
    // changes.
    side_->refresh(layout_.wide);
}

// ---- Engine analysis -------------------------------------------------------

void XiangqiAnalytic::setUpEngineAnalysis() {
    // engine_ and optionsPanel_ then stay null, which refresh and refreshOptionsPanel test for,
    // and the side panel is laid out without an options box.
    if (session_->isBlindChess()) return;  // no engine for covered pieces
    engine_ = new EngineAnalysis(session_, EngineAnalysis::backendFrom(container_), this);
    // The session keeps this callback, so the engine is held by a guarded pointer in case it goes
    // first.
    session_->setAnalysisClearer([e = QPointer<EngineAnalysis>(engine_)] {
        if (e) e->clearAnalysis();
    });
    // Once the shown line is removed another position is on the board, so an analysis is asked for
    // as if by the button.
    connect(session_, &AnalysisSession::shownLineRemoved, engine_, &EngineAnalysis::requestAnalysisFromPanel);
    connect(engine_, &EngineAnalysis::changed, this, &XiangqiAnalytic::refreshEngineView);
    connect(engine_, &EngineAnalysis::arrowsReplayRequested, board_, &XiangqiBoardV2::replayArrows);
    // The view's gestures onto the board callbacks: a selection (tap) shows the
    // piece's target scores; a drag holds a board selection whose hovered
    // target previews that move's arrows.
    connect(board_, &XiangqiBoardV2::selectionChanged, engine_,
            [this](std::optional<BoardSquare> square) { engine_->showScoresForSquare(square); });
    // The engine is the context object of these lambdas, so the connections end with it and
    // engine_ is not used after that.
    connect(board_, &XiangqiBoardV2::dragStarted, engine_, [this](BoardSquare s) { engine_->selectSquare(s); });
    connect(board_, &XiangqiBoardV2::dragHoverTarget, engine_,
            [this](BoardSquare from, BoardSquare to) { engine_->previewMove(from, to); });
    connect(board_, &XiangqiBoardV2::dragLeftTarget, engine_, [this] { engine_->clearTarget(); });
    connect(board_, &XiangqiBoardV2::dragEnded, engine_, [this] { engine_->resetBoardSelection(); });
    AnalysisOptionsPanel::Params p;
    p.value = engine_->bestMoveCount();
    p.isAnalyzing = engine_->isAnalyzing();
    p.onChanged = [this](double v) { engine_->setBestMoveCount(v); };
    // A press during a running analysis is ignored, so the button does not start a second request.
    p.onAnalyze = [this] {
        if (!engine_->isAnalyzing()) engine_->requestAnalysisFromPanel();
    };
    p.compact = false;
    optionsPanel_ = new AnalysisOptionsPanel(p, side_);
    optionsPanel_->setObjectName(QStringLiteral("analysisOptionsPanel"));
    side_->setOptionsPanel(optionsPanel_);
}

// The engine's short path: scores, evaluation and options box, without touching the title, the
// toggle or the move list. It is connected just where an engine exists, so engine_ needs no test
// here.
void XiangqiAnalytic::refreshEngineView() {
    XiangqiBoardV2::Params params = board_->params();
    params.evaluation = session_->evaluation();
    params.pieceEvaluations = engine_->boardSquareScores();
    params.pieceScores = engine_->boardTargetScores();
    params.moveScores = engine_->boardMoveScores();
    board_->setParams(params);
    refreshOptionsPanel();
}

// Runs at each refresh, so the panel's params are set again just when the count or the busy state
// differs. An options panel implies an engine, as the two are created together.
void XiangqiAnalytic::refreshOptionsPanel() {
    if (!optionsPanel_) return;
    AnalysisOptionsPanel::Params p = optionsPanel_->params();
    if (p.value == engine_->bestMoveCount() && p.isAnalyzing == engine_->isAnalyzing()) return;
    p.value = engine_->bestMoveCount();
    p.isAnalyzing = engine_->isAnalyzing();
    optionsPanel_->setParams(p);
}

void XiangqiAnalytic::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Places the children from the numbers of analyticLayout. Wide example, a 1200 x 860 window with
// names and options: the board is 684 and its column 80 + 12 + 684 = 776 high. Board, gap and side
// panel are 1100 wide together, so the column starts at x 50 and y 72, the board at y 164. The
// side panel stands at x 750, as high as the board but centred on its own, at y 118.
void XiangqiAnalytic::layoutChildren() {
    const int w = width();
    topBar_->setGeometry(0, 0, w, kTopBarHeight);
    const QSize body(w, std::max(0, height() - kTopBarHeight));
    // Not isVisible(): the page lays itself out before it is shown.
    const bool names = !header_->isHidden();
    // Kept before layout_ is overwritten; the end of this method compares the two.
    const bool wasWide = layout_.wide;
    layout_ = analyticLayout(body, names, toggle_ != nullptr, side_->optionsPanel() != nullptr);
    const int b = layout_.boardSize;
    // The column is the names with their gap, the board, and 8 + 48 for the toggle, the same 56
    // that analyticLayout sets aside.
    const int columnH = layout_.headerHeight + (names ? 12 : 0) + b + (toggle_ ? 8 + 48 : 0);
    if (layout_.wide) {
        const int freeW = std::max(0, w - layout_.sidePanelWidth - 16 - 32);
        const int columnW = std::min(freeW, b);
        const int totalW = columnW + 16 + layout_.sidePanelWidth;
        const int x0 = std::max(16, (w - totalW) / 2);
        const int y0 = kTopBarHeight + std::max(8, (body.height() - columnH) / 2);
        int y = y0;
        if (names) {
            header_->setGeometry(x0, y, columnW, layout_.headerHeight);
            y += layout_.headerHeight + 12;
        }
        // When the width limits the board, it can be up to 16 wider than its column, since
        // analyticLayout takes off 32 and freeW 48. The offset is then negative and the board
        // stands out by 8 on either side.
        board_->setGeometry(x0 + (columnW - b) / 2, y, b, b);
        y += b;
        if (toggle_) {
            // As wide as its text needs in either language, within the column.
            const int tw = std::clamp(toggle_->sizeHint().width(), 200, std::max(200, columnW));
            toggle_->setGeometry(x0 + (columnW - tw) / 2, y + 8, tw, 48);
        }
        side_->setGeometry(x0 + columnW + 16, kTopBarHeight + std::max(8, (body.height() - b) / 2), layout_.sidePanelWidth,
                           b);
    } else {
        // The strip of moves is drawn at its own height; the group is centred.
        const int listH = std::min(layout_.moveListHeight, side_->moveList()->sizeHint().height());
        // Picker, the gap below it, the list and twice the pad of 18, as
        // AnalysisSidePanel::layoutChildren stacks them. A change to the spacing there has to be
        // made here too.
        const int sideH = kPickerHeight + 12 + listH + 36 + layout_.optionsHeight;
        // What is left for names, board and toggle. Example: a body of 500 x 900 with names, a
        // list of 252 and options of 198. The side panel needs 542, so the room is 900 - 4 - 12 -
        // 12 - 542 = 330. The names take 92, and the board shrinks from 254 to 238.
        const int room = body.height() - kTallTopRoom - kTallFootRoom - 12 - sideH;
        const int fitted = std::clamp(room - (columnH - b), std::min(b, 180), b);
        const int columnFitted = columnH - b + fitted;
        // Centred, unless that would bring the panel nearer the foot than its room.
        const int centred = (body.height() - columnFitted - 12 - sideH) / 2;
        // In the same example centring would give 8, but the foot's room allows just 4, so the
        // column starts at 60 + 4 = 64. The side panel then ends at 948 in a window of 960, which
        // leaves the 12 of kTallFootRoom.
        int y = kTopBarHeight + std::max(kTallTopRoom, std::min(centred, room + kTallTopRoom - columnFitted));
        if (names) {
            header_->setGeometry(16, y, w - 32, layout_.headerHeight);
            y += layout_.headerHeight + 12;
        }
        board_->setGeometry((w - fitted) / 2, y, fitted, fitted);
        y += fitted;
        if (toggle_) {
            // std::clamp needs a lower bound that is not above the upper one, so the upper is
            // raised to at least 200. In a window 210 wide both are 200.
            const int tw = std::clamp(toggle_->sizeHint().width(), 200, std::max(200, w - 24));
            toggle_->setGeometry((w - tw) / 2, y + 8, tw, 48);
            y += 56;
        }
        side_->setGeometry(12, y + 12, w - 24, sideH);
    }
    // The players line is drawn at 28 scaled down until it fits.
    if (names) {
        QFont f = AppFonts::textFont(28, QFont::Bold);
        const QString plain = analyticPlayersText(session_->args().redPlayerName, session_->args().blackPlayerName,
                                                  vietnamese());
        // The plain text is measured because the label's own text contains tags. The size goes
        // down a pixel at a time and stops at 12, even if the line is still too wide.
        while (f.pixelSize() > 12 && QFontMetrics(f).horizontalAdvance(plain) > header_->width() - 8)
            f.setPixelSize(f.pixelSize() - 1);
        header_->setFont(f);
    }
    // After the board has its new geometry, since the ring is centred on that.
    placeLoading();
    // A full refresh is needed when the form turns between wide and tall, because the move list is
    // set up differently for each, or when no title has been set yet. Other resizes just shorten
    // the title anew, which spares the board and the list the work at each step of a drag.
    if (wasWide != layout_.wide || title_->text().isEmpty()) refresh();
    else title_->setText(title_->fontMetrics().elidedText(session_->title(), Qt::ElideRight, std::max(40, title_->width())));
}

void XiangqiAnalytic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = AppColors::of(this).isDark();
    QLinearGradient g(0, 0, 0, height());
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    g.setColorAt(0, themeToken(b, kAppVisualStyle, ThemeToken::analysisGroundTop));
    g.setColorAt(1, themeToken(b, kAppVisualStyle, ThemeToken::analysisGroundFoot));
    p.fillRect(rect(), g);
}

// One rename dialog at a time; a second request is ignored while renameDialog_ is set. Dialog and
// layer belong to the window and can outlive the page, so the callbacks reach it through a guarded
// pointer.
void XiangqiAnalytic::openRenameDialog(const QString& id, const QString& name) {
    if (renameDialog_) return;
    QPointer<XiangqiAnalytic> self(this);
    auto closeDialog = [self] {
        if (!self || !self->renameDialog_) return;
        // The layer has become the dialog's parent, so closing goes through it. When it has been
        // closed already, renameDialog_ is null and the test above ends the call.
        if (auto* l = qobject_cast<ModalLayer*>(self->renameDialog_->parentWidget())) l->close();
        self->renameDialog_ = nullptr;
    };
    auto* dialog = new RenameBranchDialog(
        name,
        [self, id, closeDialog](const QString& chosen) {
            // The id was captured when the dialog opened, so the name goes to that line even if
            // another has been selected since.
            if (self) self->session_->renameVariation(id, chosen);
            closeDialog();
        },
        closeDialog, window());
    ModalLayer::Options options;
    options.label = QStringLiteral("rename_branch");
    auto* layer = new ModalLayer(window(), dialog, options);
    // Covers a layer that closes without OK or Cancel; otherwise renameDialog_ would stay set and
    // block the next request.
    connect(layer, &ModalLayer::closed, this, [self] {
        if (self) self->renameDialog_ = nullptr;
    });
    renameDialog_ = dialog;
    layer->open();
}

// A page opened with a route to return to goes there. Without one, or with an empty one, it emits
// leaveRequested and leaves the choice to the receiver, which is connected in
// installAnalysisPages.
void XiangqiAnalytic::goBack() {
    const auto& from = session_->args().fromRoute;
    if (from && !from->isEmpty()) {
        container_.read(routerProvider)->go(*from);
        return;
    }
    emit leaveRequested();
}

// Registers the builder for the analysis route. It keeps a plain pointer to the container, which
// therefore has to live as long as the router can build pages. The page is returned without a
// parent, so the router's side has to take it over.
void installAnalysisPages(AppRouter& router, ProviderContainer& container) {
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/analytic/xiangqi"), [c](const NavigationState& state) -> QWidget* {
        auto* page = new XiangqiAnalytic(*c, analyticArgs(state));
        QObject::connect(page, &XiangqiAnalytic::leaveRequested, page, [c] {
            auto r = c->read(routerProvider);
            // With nothing below it to go back to, the page leads to the start route instead.
            if (r->canPop()) r->pop();
            else r->go(QStringLiteral("/"));
        });
        return page;
    });
}

}  // namespace pelvaro

#include "moc_xiangqi_analytic.cpp"
