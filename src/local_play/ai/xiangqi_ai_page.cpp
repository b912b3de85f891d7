/*
 * Shows a Xiangqi game against the engine, or a puzzle, and passes the player's input on to a
 * separate state object that holds the game. A move on the board goes to that state; when the
 * state reports a change, refresh copies it back into the board, clock bar, move list and buttons
 * and then lays everything out by hand. Clock ticks take a shorter way, straight to the clock bar.
 * At the end the state asks for a result video or a dialog; closing the video leads to the dialog,
 * whose buttons replay or leave. Navigation goes through the hooks first and the router second.
 */
#include "local_play/ai/xiangqi_ai_page.h"

#include "board/xiangqi_board_v2.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "local_play/local_look.h"
#include "local_play/offline/local_game_questions.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "local_play/offline/match_setup_dialog.h"
#include "shared/media/game_result_video_overlay.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/app_lifecycle.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/review/review_prompt_service.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

constexpr int kGap = 16;
// The least height planned for the move list in the tall layout. From twice this, 212 pixels, the
// list there runs vertically.
constexpr int kStripHeight = 106;
constexpr int kControlHeight = 46;
constexpr int kClockHeight = 40;

bool darkOf(const QWidget* w) { return AppColors::of(w).isDark(); }

// Three dots that pulse in turn while the engine thinks.
class ThinkingMark : public QWidget {
public:
    // The timer is only prepared here; setActive starts it, so an idle mark costs no repaints.
    explicit ThinkingMark(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
        setObjectName(QStringLiteral("aiThinkingMark"));
        setFixedSize(44, 20);
        timer_->setInterval(120);
        connect(timer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 120 ms make a round of 1.44 seconds, of which each dot has four
            // steps, 0.48 seconds, for its pulse.
            phase_ = (phase_ + 1) % 12;
            update();
        });
    }
    void setActive(bool on) {
        setVisible(on);
        // Refresh calls this on every state change, and starting a running timer again would begin
        // its interval anew. Frequent changes could then hold the animation still.
        if (on && !timer_->isActive()) timer_->start();
        if (!on) timer_->stop();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor base = localToken(this, ThemeToken::woodAccentInk);
        for (int i = 0; i < 3; ++i) {
            // Adding 3 keeps the argument from going negative for the later dots. At phase 5 the
            // common time is 1.25: dot 0 gets 1.25 and rests, dot 1 gets 0.25, so a lift of about
            // 0.71 and an alpha of about 0.81, and dot 2 gets 2.25 and rests.
            const double t = std::fmod((phase_ / 12.0) * 3 - i + 3, 3.0);
            const double lift = t < 1 ? std::sin(t * M_PI) : 0;
            QColor c = base;
            c.setAlphaF(0.35 + 0.65 * lift);
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(8 + i * 14, height() / 2.0 - 4 * lift), 4.5, 4.5);
        }
    }

private:
    QTimer* timer_;
    int phase_ = 0;
};

// A generic puzzle title (not a book's or a puzzle's own name) in the language in force.
QString puzzleTitleText(const QString& title) {
    // The comparison is with fixed Vietnamese and English spellings, so a title already translated
    // into a third language passes through unchanged, as does a real name.
    if (title == QStringLiteral("Cờ thế") || title == QLatin1String("Puzzle"))
        return /*% "Puzzle" */ qtTrId("local_play_puzzle");
    if (title == QStringLiteral("Giải cờ thế") || title == QLatin1String("Solve Puzzles"))
        return /*% "Solve Puzzles" */ qtTrId("local_play_solve_puzzles");
    return title;
}

// A control of the bar: cream (or wood) with a crimson (or gold) edge; a
// disabled one dimmed on no fill, yet still legible (3:1) on the page.
void styleControl(QPushButton* b) {
    const QMargins padding(8, 0, 8, 0);
    // The look is taken from the enabled flag at this moment and does not follow it later, so
    // every setEnabled needs another call, as refresh does.
    if (!b->isEnabled()) {
        setInk(b, ThemeToken::woodDisabledInk);
        setSurface(b, {ThemeToken::sheetFill, ThemeToken::woodDisabledInk, std::nullopt, 12, 0, -1, padding});
        return;
    }
    setInk(b, darkOf(b) ? ThemeToken::sheetInk : ThemeToken::crimsonOutline);
    setSurface(b, {ThemeToken::sheetFill, ThemeToken::woodAccentInk, std::nullopt, 12, -1, -1, padding});
}

}  // namespace

XiangqiAiPage::XiangqiAiPage(XiangqiAiPageArgs args, Hooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("xiangqiAiPage"));
    // Comes before all other parts, because the header, the board, the clock bar and the controls
    // read their first values from it. The arguments have been moved into it, so from here on they
    // are read through args().
    state_ = new XiangqiAiPageState(std::move(args), hooks_.state, this, this);

    buildHeader();
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("aiPuzzleBanner"));
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setWordWrap(true);
    banner_->setFont(kitTextFont(16, QFont::Bold));

    XiangqiBoardV2::Params params;
    params.boardState = &state_->boardState();
    // When the engine has red the player has black, so the board is turned round.
    params.flipped = state_->aiPlaysRed();
    params.moveAnimationMs = 200;
    board_ = new XiangqiBoardV2(params, this);
    connect(board_, &XiangqiBoardV2::moveRequested, this,
            [this](BoardSquare from, BoardSquare to) { state_->onBoardMove(from, to); });

    const LocalGameClock& c = state_->clock();
    clock_ = new LocalClockBar({c.redTimeMs(), c.blackTimeMs(), c.isRedTurn(), c.isUnlimited(), kClockHeight, 12, 6}, this);
    // Direct connections let a tick update the bar alone; going through refresh would lay out the
    // whole page each time.
    connect(&state_->clock(), &LocalGameClock::redTimeChanged, clock_, &LocalClockBar::setRedTime);
    connect(&state_->clock(), &LocalGameClock::blackTimeChanged, clock_, &LocalClockBar::setBlackTime);
    connect(&state_->clock(), &LocalGameClock::turnChanged, clock_, &LocalClockBar::setRedToMove);

    MoveHistoryPanel::Params list;
    list.showTitle = true;
    moves_ = new MoveHistoryPanel(list, this);
    buildControls();

    snack_ = new QLabel(this);
    snack_->setObjectName(QStringLiteral("aiSnack"));
    snack_->setWordWrap(true);
    snack_->setAlignment(Qt::AlignCenter);
    snack_->setFont(kitTextFont(14, QFont::DemiBold));
    // A panel of the side column: parchment in the light theme, the darkest wood in the dark.
    setInk(snack_, ThemeToken::sheetInk);
    setSurface(snack_, {ThemeToken::sheetPanel, ThemeToken::sheetEdge, std::nullopt, 12, 245 / 255.0, 0.6, QMargins(18, 12, 18, 12)});
    snack_->hide();
    snackTimer_ = new QTimer(this);
    snackTimer_->setSingleShot(true);
    connect(snackTimer_, &QTimer::timeout, this, [this] {
        snack_->hide();
        layoutChildren();  // the board and the moves take its room back
    });

    // The one way by which game changes reach the widgets. The signals after it carry single
    // events that refresh could not tell from the state's values.
    connect(state_, &XiangqiAiPageState::changed, this, &XiangqiAiPage::refresh);
    connect(state_, &XiangqiAiPageState::selectionCleared, board_, &XiangqiBoardV2::clearSelection);
    connect(state_, &XiangqiAiPageState::notice, this, &XiangqiAiPage::showSnack);
    connect(state_, &XiangqiAiPageState::resultVideoDue, this, &XiangqiAiPage::showResultVideo);
    connect(state_, &XiangqiAiPageState::resultDialogDue, this, &XiangqiAiPage::showResultDialog);
    // Without a provider container no lifecycle connection is made, and the clock hears nothing of
    // the app going to the background.
    if (ProviderContainer* container = containerOf(this)) {
        std::shared_ptr<AppLifecycle> lifecycle = container->read(appLifecycleProvider);
        connect(lifecycle.get(), &AppLifecycle::stateChanged, this,
                [this](AppLifecycleState s) { state_->clock().onAppLifecycleChanged(s); });
    }
    // applyLook fetches the translated texts and draws the avatar mark again, so a change of theme
    // or language does not need a new page.
    followLookAndLanguage(this, [this] { applyLook(); });
    // A zero timer opens the dialog from the event loop, after the constructor has returned, when
    // the caller has had the chance to place and show the page. Puzzles have no setup to ask for.
    if (!state_->isPuzzleMode() && hooks_.openSetupOnStart) QTimer::singleShot(0, this, &XiangqiAiPage::openGameSetup);
    layOutForWindow(this);
}

XiangqiAiPage::~XiangqiAiPage() {
    // This runs before the QWidget destructor deletes the child widgets, so the state and its
    // clock are quieted while the widgets connected to them still exist.
    state_->setMounted(false);
    state_->clock().stop();
}

void XiangqiAiPage::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("aiHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    back_ = localIconButton(0xe5c4, QStringLiteral("aiBack"), /*% "Back" */ qtTrId("common_back"));
    connect(back_, &QPushButton::clicked, this, [this] {
        state_->playSound(SoundEffect::click);
        // Before the first move, or after the end, there is no game to lose, so the page closes
        // without a question.
        if (state_->boardState().moveHistory().isEmpty() || state_->isGameOver()) return leavePage();
        // As on the two-player page: the clock stands while the question is open.
        state_->clock().hold();
        askBeforeLeavingGame(
            this,
            [this] {
                // Both callbacks release the hold taken above. A new answer must do the same, or
                // the clock would stay still after the question has closed.
                state_->clock().release();
                leavePage();
            },
            [this] { state_->clock().release(); });
    });
    row->addWidget(back_);
    avatar_ = new QLabel(header_);
    avatar_->setObjectName(QStringLiteral("aiAvatar"));
    avatar_->setFixedSize(44, 44);
    avatar_->setAlignment(Qt::AlignCenter);
    row->addWidget(avatar_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("aiHeaderTitle"));
    title_->setFont(kitTextFont(18, QFont::Bold));
    subtitle_ = new QLabel(header_);
    subtitle_->setObjectName(QStringLiteral("aiHeaderSubtitle"));
    subtitle_->setFont(kitTextFont(13, QFont::DemiBold));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // The stretch of 1 gives the texts all spare width, which keeps the thinking mark and the
    // settings button at the right edge.
    row->addLayout(texts, 1);
    thinking_ = new ThinkingMark(header_);
    row->addWidget(thinking_);
    settings_ = localIconButton(0xe8b8, QStringLiteral("aiSettings"), /*% "Settings" */ qtTrId("placeholder_settings"));
    connect(settings_, &QPushButton::clicked, this, [this] {
        state_->playSound(SoundEffect::click);
        openQuickSettings(this);
    });
    row->addWidget(settings_);

    const XiangqiAiPageArgs& a = state_->args();
    // These cases match the empty results of headerSubtitle. A puzzle still keeps its avatar,
    // since applyLook draws a mark for it; only a game with neither level nor opponent has nothing
    // to show there.
    if (a.isPuzzleMode || (!a.isOfflineLevel && !a.opponent)) subtitle_->hide();
    if (!a.isPuzzleMode && !a.isOfflineLevel && !a.opponent) avatar_->hide();
}

void XiangqiAiPage::applyLook() {
    const bool dark = darkOf(this);
    back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
    settings_->setToolTip(/*% "Settings" */ qtTrId("placeholder_settings"));
    setInk(title_, ThemeToken::sheetInk);
    setInk(subtitle_, ThemeToken::woodAccentInk);
    title_->setText(headerTitle());
    subtitle_->setText(headerSubtitle());
    const XiangqiAiPageArgs& a = state_->args();
    // The level's or the difficulty's own colour on a wood (or cream) disc, drawn once per look.
    auto markOf = [&](uint glyph, QColor color) {
        QPixmap mark(88, 88);
        mark.fill(Qt::transparent);
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(localToken(this, dark ? ThemeToken::sheetFill : ThemeToken::sheetFillEnd));
        p.drawEllipse(QRectF(0, 0, 88, 88));
        p.setPen(color);
        p.setFont(kitIconFont(52));
        p.drawText(QRectF(0, 0, 88, 88), Qt::AlignCenter, kitIconGlyph(glyph));
        p.end();
        // Set after the drawing, so the coordinates above are plain pixels of the 88-pixel image.
        // With a ratio of 2 it then fills the 44-pixel label and stays sharp on dense screens.
        mark.setDevicePixelRatio(2);
        avatar_->setPixmap(mark);
    };
    if (a.isPuzzleMode) {
        // A factor of 100 leaves the colour as it is, so only the dark theme brightens the
        // crimson, to stand out from the wood.
        markOf(0xe87b, fixedToken(ThemeToken::woodCrimson).lighter(dark ? 170 : 100));
    } else if (a.isOfflineLevel) {
        markOf(0xe322, QColor::fromRgba(aiOfflineLevelColor(state_->offlineDepth())));
    } else if (a.opponent) {
        const QImage img = decodedImage(assetPath(a.opponent->avatar), QSize(88, 88));
        // A portrait that cannot be loaded gives a null image, and the opponent then gets a mark
        // in the colour of its difficulty instead.
        if (!img.isNull()) {
            QPixmap round(88, 88);
            round.fill(Qt::transparent);
            QPainter p(&round);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addEllipse(QRectF(0, 0, 88, 88));
            // The clip cuts the square portrait to a disc; the corners keep the transparent fill.
            p.setClipPath(clip);
            p.drawImage(QRect(0, 0, 88, 88), img);
            p.end();
            round.setDevicePixelRatio(2);
            avatar_->setPixmap(round);
        } else {
            markOf(0xe7fd, QColor::fromRgba(aiDifficultyColor(a.opponent->difficulty)));
        }
    }
    for (QPushButton* b : controls_) {
        const QString text = controlLabel(b->objectName());
        // The object name and the glyph property stored by buildControls are enough to compose the
        // text again, so no list of labels has to be kept.
        b->setProperty("label", text);
        b->setText(kitIconGlyph(b->property("glyph").toUInt()) + QStringLiteral("  ") + text);
        styleControl(b);
    }
    // A notice on display is put into the new language in place. Calling showSnack instead would
    // restart its timer and keep it up longer.
    const QString notice = state_->noticeText();
    if (!snack_->isHidden() && !notice.isEmpty()) snack_->setText(notice);
    // Comes last, because new texts can change the heights of wrapped labels, and refresh ends
    // with a new layout.
    refresh();
}

// Any name not listed falls through to the reset label. A new control needs its own line here, or
// the next change of look would rename it.
QString XiangqiAiPage::controlLabel(const QString& objectName) {
    if (objectName == QLatin1String("aiUndo")) return /*% "Undo" */ qtTrId("local_play_undo");
    if (objectName == QLatin1String("aiPlayAgain")) return /*% "Play Again" */ qtTrId("local_play_play_again");
    if (objectName == QLatin1String("aiHint")) return /*% "Hint" */ qtTrId("local_play_hint");
    return /*% "Reset" */ qtTrId("common_reset");
}

QString XiangqiAiPage::headerTitle() const {
    const XiangqiAiPageArgs& a = state_->args();
    if (a.isPuzzleMode) {
        // The book's title comes first, then the puzzle's own, then a general one. An empty title
        // is treated like a missing one, so the header is not left blank.
        if (const auto book = a.shownBookTitle(); book && !book->isEmpty()) return puzzleTitleText(*book);
        if (const auto own = a.shownTitle(); own && !own->isEmpty()) return puzzleTitleText(*own);
        return /*% "Solve Puzzles" */ qtTrId("local_play_solve_puzzles");
    }
    if (a.isOfflineLevel) return QStringLiteral("Bot Lv.") + QString::number(state_->offlineDepth());
    if (a.opponent) return a.opponent->displayName();
    return /*% "Practice with AI" */ qtTrId("local_play_practice_with_ai");
}

QString XiangqiAiPage::headerSubtitle() const {
    const XiangqiAiPageArgs& a = state_->args();
    if (a.isPuzzleMode) return {};
    if (a.isOfflineLevel) return /*% "Depth " */ qtTrId("local_play_depth") + QString::number(state_->offlineDepth());
    if (a.opponent) return /*% "Level " */ qtTrId("local_play_level") + QString::number(a.opponent->level);
    return {};
}

// The hidden flag decides: a label on a page that has not been shown yet is not visible, though it
// is not hidden either, and its text should still be reported.
QString XiangqiAiPage::bannerText() const { return banner_->isVisible() || !banner_->isHidden() ? banner_->text() : QString(); }

QString XiangqiAiPage::snackText() const { return snack_->isHidden() ? QString() : snack_->text(); }

void XiangqiAiPage::buildControls() {
    controlBar_ = new QWidget(this);
    controlBar_->setObjectName(QStringLiteral("aiControlBar"));
    auto* row = new QHBoxLayout(controlBar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto add = [&](const QString& name, uint glyph, const QString& text, std::function<void()> action, bool click) {
        auto* b = new QPushButton(kitIconGlyph(glyph) + QStringLiteral("  ") + text, controlBar_);
        // The object name doubles as a key: refresh uses it to enable the button, controlLabel to
        // name it and controlButton to find it. All of them must use the same string.
        b->setObjectName(name);
        b->setProperty("glyph", glyph);
        b->setProperty("label", text);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(kControlHeight - 4);
        QFont f = kitTextFont(15, QFont::DemiBold);
        f.setFamilies({kitIconFont(18).family(), f.family()});
        // The text font leads and the icon font follows as fallback, so letters come from the
        // first and the glyph, which the first lacks, from the second.
        f.setFamilies(QStringList{kitTextFont(15).family(), kitIconFont(18).family()});
        b->setFont(f);
        styleControl(b);
        // The action and the click flag are captured by value, because the handler lives on long
        // after this function and its locals have gone.
        connect(b, &QPushButton::clicked, this, [this, action, click] {
            if (click) state_->playSound(SoundEffect::click);
            action();
        });
        row->addWidget(b, 1);
        controls_ << b;
    };
    const XiangqiAiPageArgs& a = state_->args();
    if (a.isPuzzleMode) {
        add(QStringLiteral("aiUndo"), 0xe166, /*% "Undo" */ qtTrId("local_play_undo"),
            [this] { state_->undoPuzzleMove(); }, true);
        add(QStringLiteral("aiPlayAgain"), 0xe042, /*% "Play Again" */ qtTrId("local_play_play_again"),
            [this] { state_->reloadBoard(); }, true);
        add(QStringLiteral("aiHint"), 0xe90f, /*% "Hint" */ qtTrId("local_play_hint"),
            [this] { state_->showPuzzleHint(); }, true);
    } else {
        // Undo and hint are given in practice only; any other game gets the reset button alone.
        if (a.isPracticeMode) {
            add(QStringLiteral("aiUndo"), 0xe166, /*% "Undo" */ qtTrId("local_play_undo"),
                [this] { state_->undoMove(); }, true);
            add(QStringLiteral("aiHint"), 0xe90f, /*% "Hint" */ qtTrId("local_play_hint"),
                [this] { state_->showHint(); }, true);
        }
        // The flag is false, so this handler plays no click sound. The game is not reset here yet:
        // confirmReset asks first.
        add(QStringLiteral("aiReset"), 0xe5d5, /*% "Reset" */ qtTrId("common_reset"), [this] { confirmReset(); }, false);
    }
}

// Gives null when the mode has no such button, for example "aiHint" in a game that is not
// practice.
QPushButton* XiangqiAiPage::controlButton(const QString& objectName) const {
    for (QPushButton* b : controls_)
        if (b->objectName() == objectName) return b;
    return nullptr;
}

void XiangqiAiPage::refresh() {
    // Starting from the present parameters keeps what is not set below, such as the 200 ms move
    // animation chosen in the constructor.
    XiangqiBoardV2::Params params = board_->params();
    params.boardState = &state_->boardState();
    params.flipped = state_->aiPlaysRed();
    // The board takes no moves while the engine thinks or once the game is over, so the player
    // cannot move out of turn.
    params.interactive = !state_->isGameOver() && !state_->isAiThinking();
    board_->setParams(params);
    const LocalGameClock& c = state_->clock();
    clock_->setParams({c.redTimeMs(), c.blackTimeMs(), c.isRedTurn(), c.isUnlimited(), kClockHeight, 12, 6});
    MoveHistoryPanel::Params list = moves_->params();
    list.moves = state_->moveEntries();
    list.currentIndex = state_->selectedMoveIndex();
    list.onMoveSelected = [this](int index) { state_->selectMoveRow(index); };
    list.showTitle = true;
    if (isWide(size())) list.vertical = true;  // a tall page's list is chosen by its box
    moves_->setParams(list);
    for (QPushButton* b : controls_) {
        const QString n = b->objectName();
        // Undo and hint follow the state's own tests, replay waits until the engine has finished
        // thinking, and reset is open at any time.
        if (n == QLatin1String("aiUndo")) b->setEnabled(state_->canUndo());
        else if (n == QLatin1String("aiHint")) b->setEnabled(state_->canHint());
        else if (n == QLatin1String("aiPlayAgain")) b->setEnabled(!state_->isAiThinking());
        else b->setEnabled(true);
        styleControl(b);
    }
    // The mark's class is local to this source, so the member has a more general type. The cast
    // holds because buildHeader creates nothing else there.
    static_cast<ThinkingMark*>(thinking_)->setActive(state_->isAiThinking() && !state_->isGameOver());

    const XiangqiAiPageArgs& a = state_->args();
    bool banner = false;
    const auto shownTitle = a.shownTitle();
    const auto shownBook = a.shownBookTitle();
    if (a.isPuzzleMode && shownTitle && !shownTitle->isEmpty()) {
        const QString t = *shownTitle;
        // The banner appears when it adds something to the header: a puzzle "B" from book "A"
        // shows B below A, while a title equal to the book's, or one without a book, is already in
        // the header. General titles are the exception and always get a banner, whether they still
        // need translating, the first test, or are already translated, the last two.
        banner = (shownBook && !shownBook->isEmpty() && *shownBook != t) || puzzleTitleText(t) != t ||
                 t == /*% "Puzzle" */ qtTrId("local_play_puzzle") ||
                 t == /*% "Solve Puzzles" */ qtTrId("local_play_solve_puzzles");
        banner_->setText(puzzleTitleText(t));
    }
    // Visibility is settled before layoutChildren runs, because the layout gives room only to a
    // banner that is not hidden.
    banner_->setVisible(banner);
    setInk(banner_, ThemeToken::sheetInk);
    layoutChildren();
}

void XiangqiAiPage::resizeEvent(QResizeEvent*) { layoutChildren(); }

void XiangqiAiPage::layoutChildren() {
    const QRect area = rect().adjusted(12, 12, -12, -12);
    const bool wide = isWide(size());
    // A puzzle or an unlimited game has no time to show, and its clock row goes to the other
    // parts.
    const bool clockShown = !state_->isPuzzleMode() && !state_->clock().isUnlimited();
    clock_->setVisible(clockShown);
    const int headerH = 48;
    // The 8 pixels of gap below are counted in, and taken off again where the label is placed.
    // Zero therefore means neither banner nor gap.
    const int bannerH = banner_->isHidden() ? 0 : banner_->heightForWidth(wide ? area.width() / 2 : area.width()) + 8;
    if (wide) {
        moves_->setVertical(true);
        // The side column takes half the width within limits. An area 1000 wide gives 400 to the
        // side and 584 to the board; one 600 wide gives 300 and 284.
        const int side = std::clamp(area.width() / 2, 250, 400);
        const int left = area.width() - kGap - side;
        int y = area.top();
        header_->setGeometry(area.left(), y, left, headerH);
        y += headerH + 6;
        if (bannerH) {
            banner_->setGeometry(area.left(), y, left, bannerH - 8);
            y += bannerH;
        }
        const int boardH = std::max(0, area.bottom() - y - kControlHeight - 8);
        board_->setGeometry(area.left(), y, left, boardH);
        // QRect::bottom() is the last row inside the rectangle, so the added 1 sets the bar flush
        // with the foot of the area.
        controlBar_->setGeometry(area.left(), area.bottom() - kControlHeight + 1, left, kControlHeight);
        const int sx = area.left() + left + kGap;
        int sy = area.top();
        if (clockShown) {
            clock_->setGeometry(sx, sy, side, kClockHeight);
            sy += kClockHeight + 8;
        }
        // A notice takes the foot of the side column: over the board it would hide pieces.
        int foot = area.bottom() + 1;
        if (!snack_->isHidden()) {
            snack_->setFixedWidth(side);
            const int h = snack_->heightForWidth(side);
            foot -= h;
            snack_->setGeometry(sx, foot, side, h);
            foot -= 8;
        }
        // In a very low window the foot can lie above the start of the list; the limit keeps the
        // height from going negative.
        moves_->setGeometry(sx, sy, side, std::max(0, foot - sy));
    } else {
        int y = area.top();
        header_->setGeometry(area.left(), y, area.width(), headerH);
        y += headerH + 6;
        if (bannerH) {
            banner_->setGeometry(area.left(), y, area.width(), bannerH - 8);
            y += bannerH;
        }
        // A notice gets its own row under the board: over it, it would hide pieces.
        const int snackW = std::min(area.width() - 24, 520);
        const int snackH = snack_->isHidden() ? 0 : snack_->heightForWidth(snackW) + 8;
        // The sum of everything in the column below the header and banner except the board and the
        // list. With a clock and no notice it is 16 + 48 + 8 + 46 = 118, so an area 700 high
        // without a banner leaves 700 - 54 - 118 = 528 for those two.
        const int fixed = kGap + snackH + (clockShown ? kClockHeight + 8 : 0) + 8 + kControlHeight;
        const int room = area.bottom() + 1 - y - fixed;
        board_->setGeometry(area.left(), y, area.width(), std::max(0, room - kStripHeight));
        // A tall window gives the list what the board drawn across the width
        // leaves, so no band opens above or below the column.
        const BoardColumnSplit split = splitBoardColumn(room, board_->fittedHeight(area.width()), kStripHeight);
        board_->setGeometry(area.left(), y, area.width(), split.board);
        y += split.board + kGap;
        if (snackH) {
            snack_->setFixedWidth(snackW);
            snack_->setGeometry(area.left() + (area.width() - snackW) / 2, y, snackW, snackH - 8);
            y += snackH;
        }
        if (clockShown) {
            clock_->setGeometry(area.left(), y, area.width(), kClockHeight);
            y += kClockHeight + 8;
        }
        // A low strip holds the moves in a row; with room for two strips or more the list turns
        // vertical.
        moves_->setVertical(split.list >= 2 * kStripHeight);
        moves_->setGeometry(area.left(), y, area.width(), split.list);
        y += split.list + 8;
        controlBar_->setGeometry(area.left(), y, area.width(), kControlHeight);
    }
    // The overlay is a child of the board, so it takes the board's rect(), which starts at 0,0,
    // and not the board's place on the page.
    if (video_) video_->setGeometry(board_->rect());
    if (!snack_->isHidden()) snack_->raise();
}

void XiangqiAiPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalGround(p, rect(), this);
}

void XiangqiAiPage::showSnack(const QString& text, int ms) {
    snack_->setText(text);
    snack_->show();
    // The layout reserves a row only for a notice that is not hidden, so it must come after
    // show().
    layoutChildren();
    // Starting a running timer begins anew, so a second notice gets its full time and is not cut
    // short by the first one's.
    snackTimer_->start(ms);
}

void XiangqiAiPage::openGameSetup() {
    if (state_->isPuzzleMode()) return;
    // The answer arrives later through a future, and the page may have been deleted by then; the
    // guarded pointer turns null in that case.
    QPointer<XiangqiAiPage> guard(this);
    const LocalGameClock& c = state_->clock();
    showLocalGameSetupDialog(this, c.startTimeMs(), c.incrementMs(), false, false)
        .then(this, [guard](std::optional<MatchSetupResult> answer) {
            if (!guard) return;
            // An answer sets the clock. Without one, a page on which no move has been made has no
            // game to return to and closes, while a game in progress goes on unchanged.
            if (answer) guard->state_->applyGameConfig(answer->unlimited, answer->mainTimeMs, answer->incrementMs);
            else if (guard->state_->boardState().moveHistory().isEmpty()) guard->leavePage();
        });
}

void XiangqiAiPage::confirmReset() {
    // The work is passed as a callback and does not follow the call, since the question only opens
    // here. The old game is cleared before the setup dialog appears.
    askBeforeResettingGame(this, [this] {
        state_->resetGame();
        openGameSetup();
    });
}

void XiangqiAiPage::leavePage() {
    const XiangqiAiPageArgs& a = state_->args();
    const std::optional<QString> route = a.isPuzzleMode ? a.fromRoute : std::nullopt;
    // A leave hook replaces the router entirely and receives the route, which is set only for a
    // puzzle that knows where it came from.
    if (hooks_.leave) return hooks_.leave(route);
    ProviderContainer* c = containerOf(this);
    if (!c) return;
    std::shared_ptr<AppRouter> router = c->read(routerProvider);
    // A known origin is opened directly; otherwise the page pops itself if there is something
    // below it, and stays where it is if not.
    if (route && !route->isEmpty()) router->go(*route);
    else if (router->canPop()) router->pop();
}

void XiangqiAiPage::showResultVideo(GameResultVideoEffect effect) {
    // A second result replaces the first overlay, so two videos do not lie on top of each other.
    if (video_) video_->deleteLater();
    GameResultVideoOptions options;
    options.key = QStringLiteral("aiResultVideo");
    options.effect = effect;
    options.opacity = 0.7;
    options.stampDurationMs = 1000;
    QPointer<XiangqiAiPage> guard(this);
    options.onClosed = [guard] {
        // The overlay is still running its own code when it calls this, so the clean-up waits for
        // the next turn of the event loop. The page is checked again there, because it may go away
        // in between.
        if (guard) QTimer::singleShot(0, guard, [guard] { if (guard) guard->onResultVideoClosed(); });
    };
    video_ = new GameResultVideoOverlay(options, board_);
    video_->setGeometry(board_->rect());
    video_->show();
    video_->raise();
}

void XiangqiAiPage::onResultVideoClosed() {
    if (video_) video_->deleteLater();
    video_ = nullptr;
    // The state's video is cleared before the dialog step, so by then the page and the state agree
    // that no video is playing.
    state_->clearResultVideo();
    showResultDialog();
}

void XiangqiAiPage::showResultDialog() {
    // Two paths lead here, the state's own signal and the end of the video. The state decides
    // whether a dialog is due, and a false answer ends the step without one.
    if (!state_->takeResultDialog()) return;
    // Counted before the dialog opens, because a replay chosen there can change the history before
    // the last step uses the number.
    const int plies = int(state_->boardState().moveHistory().size());
    const bool puzzle = state_->isPuzzleMode();
    QPointer<XiangqiAiPage> guard(this);
    // "Về Home" of a game goes home; a puzzle's "Danh sách" goes back where it came from.
    auto onClose = [guard, puzzle] {
        if (!guard) return;
        if (puzzle) return guard->leavePage();
        if (guard->hooks_.leave) return guard->hooks_.leave(QStringLiteral("/"));
        if (ProviderContainer* c = containerOf(guard.data())) c->read(routerProvider)->go(QStringLiteral("/"));
    };
    // A puzzle can start again at once on the same position, while a game is reset and then asks
    // for its time settings anew.
    auto onReplay = [guard, puzzle] {
        if (!guard) return;
        if (puzzle) {
            guard->state_->reloadBoard();
        } else {
            guard->state_->resetGame();
            guard->openGameSetup();
        }
    };
    std::function<void()> onList;
    std::optional<QString> closeLabel;
    // A game offers two ways out, home through the close button and back one page through the list
    // button. A puzzle leaves the list callback empty and gives its close button that label
    // instead.
    if (!puzzle) {
        onList = [guard] {
            if (!guard) return;
            if (guard->hooks_.leave) return guard->hooks_.leave(std::nullopt);
            if (ProviderContainer* c = containerOf(guard.data())) {
                auto router = c->read(routerProvider);
                if (router->canPop()) router->pop();
            }
        };
    } else {
        closeLabel = /*% "List" */ qtTrId("local_play_list");
    }
    // Reads the result without a test, so it relies on the state having one whenever
    // takeResultDialog says yes.
    showLocalGameResultDialog(this, *state_->result(), onClose, onReplay, onList, closeLabel, 1000)
        .then(this, [guard, plies, puzzle] {
            // Only a won game goes on to the review step; puzzles, other results and a deleted
            // page stop here. A hook, when set, takes the place of the review service.
            if (!guard || puzzle || !guard->state_->playerWon()) return;
            if (guard->hooks_.reviewAfterWin) return guard->hooks_.reviewAfterWin(guard, plies);
            if (ProviderContainer* c = containerOf(guard.data()))
                c->read(reviewPromptServiceProvider)->maybeShowAfterGame(guard, plies, 10);
        });
}

void installAiPages(AppRouter& router, std::function<XiangqiAiPage::Hooks()> hooks) {
    // The factory is copied into the builder and called for each page built, so each gets its own
    // hooks. An empty factory means default hooks, with which the page uses the router itself.
    router.setBuilder(QStringLiteral("/xiangqi/puzzle-play"), [hooks](const NavigationState& state) -> QWidget* {
        return new XiangqiAiPage(puzzleArgs(state.extra), hooks ? hooks() : XiangqiAiPage::Hooks{});
    });
}

}  // namespace pelvaro

#include "moc_xiangqi_ai_page.cpp"
