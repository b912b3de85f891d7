/*
 * Steps through a user's moves of one quality, showing for each the position, the game and the
 * better move. loadInitial() fetches the first page into moves_, and index_ picks the entry;
 * showSelectedMove() puts its position into preview_, which the board draws, and starts the fade.
 * refresh() then derives the visible view, the buttons and the cards from the fields, and
 * layoutBoard() sizes the board. Stepping changes index_ and calls showSelectedMove() again, which
 * asks for another page near the end of the list. A theme or language change deletes the widgets
 * and builds them anew, so widget pointers last only until then, while the moves, the index and
 * the loading flags carry over.
 */
#include "analysis/statistics/moves_by_quality_page.h"

#include "analysis/statistics/statistics_services.h"
#include "analysis/colour_box.h"
#include "analysis/statistics/statistics_widgets.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "shell/popups/sheet_look.h"
#include "shell/keep_translated.h"
#include "shared/move_list/move_quality.h"
#include "shared/widgets/widget_support.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QBoxLayout>

#include <algorithm>
#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>

namespace pelvaro {

namespace {

// Set once during static initialisation, so these stay the same through a theme change. Where the
// red or green colours text, legibleOn() adapts it to the card's fill.
const QColor kGreen = fixedRole(ThemeToken::statisticsWin);
const QColor kGrey = fixedRole(ThemeToken::statisticsNone);
const QColor kDangerRed = fixedRole(ThemeToken::danger);

// The catalogue itself tells the language: this entry has to read "vi" in the Vietnamese one.
// Translated as an ordinary word, it would make the page fall back to its other texts.
bool vietnamese() { return /*% "en" */ qtTrId("common_en") == QLatin1String("vi"); }

struct ResultLook {
    QString text;
    QColor colour;
    uint icon;
};

// The comparison is exact and case-sensitive. A missing result equals none of the three words, so
// it ends at the dashes, as does an unknown word.
ResultLook resultLook(const std::optional<QString>& result) {
    if (result == QLatin1String("win")) return {/*% "Win" */ qtTrId("common_win"), kGreen, 0xE22C};
    if (result == QLatin1String("loss")) return {/*% "Loss" */ qtTrId("common_loss"), kDangerRed, 0xE16A};
    if (result == QLatin1String("draw")) return {/*% "Draw" */ qtTrId("common_draw"), fixedRole(ThemeToken::statisticsDraw), 0xF06A4};
    return {QStringLiteral("---"), kGrey, 0xE30B};
}


// A rounded card in the theme's card colour, with an optional border.
class PageCard : public QWidget {
public:
    explicit PageCard(QWidget* parent) : QWidget(parent) {}
    // An invalid colour brings back the theme's own thinner border, as paintEvent() tests for
    // validity.
    void setBorder(QColor c) {
        border_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors colors = AppColors::of(this);
        const QColor shadow = fixedRole(ThemeToken::shadow, (colors.isDark() ? 70 : 22) / 255.0);
        const QColor fill = sheetLook(colors.isDark()).fill;
        const QPen pen = border_.isValid() ? QPen(border_, 1.2) : QPen(withOpacity(colors.border(), 0.8), 1);
        QPainter p(this);
        // The string names the shadow, the fill, the pen's colour and its width, the four values
        // the drawing takes from outside. Another value that can vary belongs in the string as
        // well, so that different looks keep different names.
        paintNineSlice(p, rect(), 20,
                       QStringLiteral("pageCard/%1/%2/%3/%4")
                           .arg(shadow.rgba()).arg(fill.rgba()).arg(pen.color().rgba()).arg(pen.widthF()),
                       [&](QPainter& q, const QRectF& area) {
                           q.setRenderHint(QPainter::Antialiasing);
                           // The card ends 3 pixels above the bottom of the area and its shadow is
                           // moved 2 down, so the shadow stays 1 pixel inside and is not cut off.
                           const QRectF r = area.adjusted(1, 1, -1, -3);
                           q.setPen(Qt::NoPen);
                           q.setBrush(shadow);
                           q.drawRoundedRect(r.translated(0, 2), 16, 16);
                           q.setBrush(fill);
                           q.setPen(pen);
                           q.drawRoundedRect(r, 16, 16);
                       });
    }

private:
    QColor border_;
};

// A note in the board's place, in a dashed frame: drawn in the theme in force.
class DashedNote : public QLabel {
public:
    DashedNote(const QString& text, QWidget* parent) : QLabel(text, parent) { setTextFormat(Qt::PlainText); }

protected:
    void paintEvent(QPaintEvent* event) override {
        const AppColors colors = AppColors::of(this);
        {
            // The inner block ends this painter before QLabel opens its own on the same widget,
            // since two may not be active at once. The text also has to come after the frame, or
            // the fill would cover it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(colors.border(), 1, Qt::DashLine));
            p.setBrush(withOpacity(sheetLook(colors.isDark()).fill, 0.9));
            // Half a pixel inwards puts the one-pixel line on pixel centres and keeps its outer
            // edge within the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        }
        QLabel::paintEvent(event);
    }
};

}  // namespace

// Fades its parent in from the page's background: a veil over it that
// clears. An opacity effect would draw the board and cards into new images
// on every frame of the fade.
class FadeVeil : public QWidget {
public:
    // The parent must not be null. The veil sits in no layout, so it watches the parent's resize
    // events to keep covering it.
    explicit FadeVeil(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("mbqFadeVeil"));
        // Clicks pass through to what lies below, so the best-move row answers during a fade too.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        hide();
    }
    // 0: the parent hidden under the veil, 1: the veil gone.
    void setShown(double shown) {
        const double veil = std::clamp(1.0 - shown, 0.0, 1.0);
        // The veil is the opposite of the shown share: 0.25 shown gives a veil of 0.75. Below
        // 0.004, about one step of 8-bit alpha, it could not be seen, so it is hidden and costs no
        // painting.
        if (veil < 0.004) {
            veil_ = 0;
            hide();
            return;
        }
        veil_ = veil;
        raise();
        if (isHidden()) show();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event is only observed; returning false lets the parent handle its resize as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QColor c = sheetLook(this).fillEnd;
        // The colour's own alpha is scaled rather than replaced, so a translucent ground colour
        // would not turn opaque under a full veil.
        c.setAlphaF(c.alphaF() * veil_);
        QPainter(this).fillRect(rect(), c);
    }

private:
    double veil_ = 0;
};

namespace {

// Calls then on the context's side once the future has finished. It receives the future rather
// than the value, so that an exception from result() is thrown inside the callback's own try
// block. The watcher is a child of context: if that goes first, the watcher goes with it and then
// is not called.
template <class T>
void onFinished(QObject* context, QFuture<T> future, std::function<void(QFuture<T>)> then) {
    auto* watcher = new QFutureWatcher<T>(context);
    // Connected before setFuture(), as a future that is already finished could otherwise report
    // before anyone listens.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then] {
        then(watcher->future());
        // The watcher is still emitting its signal here, so it must not be deleted directly.
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

// Two characters are read for each square: "h2e2" gives h2 and e2, and anything after the fourth
// character is ignored. A shorter text, or a square the parser rejects by throwing, gives no pair.
std::optional<std::pair<BoardSquare, BoardSquare>> squaresOf(const QString& move) {
    if (move.size() < 4) return std::nullopt;
    try {
        return std::make_pair(parseAlgebraicSquare(move.mid(0, 2).toStdString()),
                              parseAlgebraicSquare(move.mid(2, 2).toStdString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

MovesByQualityPage::MovesByQualityPage(ProviderContainer& container, QString quality, QWidget* parent)
    : QWidget(parent), container_(container), quality_(std::move(quality)) {
    setObjectName(QStringLiteral("movesByQualityPage"));
    attachContainer(this, container_);
    // The views come first: both the look handlers and loadInitial() work on widgets that build()
    // creates.
    build();
    // Built in the colours and language in force: a change builds the views
    // again around the moves already loaded.
    keepTranslated(this, [this, first = std::make_shared<bool>(true)] {
        if (!std::exchange(*first, false)) rebuildLook();
    });
    if (auto* theme = container_.read(themeControllerProvider).get())
        connect(theme, &ThemeController::changed, this, &MovesByQualityPage::rebuildLook);
    loadInitial();
}

// Keeps the loaded moves and makes no new initial request. A request already running is not
// disturbed, because its callback reaches the widgets through the members and so finds the new
// ones.
void MovesByQualityPage::rebuildLook() {
    const int shown = index_;
    // The player's arrow stays through a theme or language switch.
    const bool bestWasShown = bestShown_;
    if (fade_) {
        // The animation goes before the widgets, as its handlers walk fadeVeils_, whose veils are
        // deleted with the cards. It is no widget itself, so the loop over child widgets below
        // would not remove it.
        fade_->stop();
        delete fade_;
        fade_ = nullptr;
    }
    fadeVeils_.clear();
    // A widget holds one layout at a time: with the old one in place, the new column in build()
    // would not be installed.
    delete layout();
    // Direct children only, since deleting one takes its descendants along; a recursive list would
    // contain pointers already deleted by the time the loop reached them.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    build();
    index_ = shown;
    if (!loading_ && !moves_.isEmpty()) {
        showSelectedMove();
        // showSelectedMove() has just cleared bestShown_, so one toggle is certain to switch the
        // arrow on.
        if (bestWasShown) {
            toggleBestMoveArrow();
            // A board made with the arrow already on it has not drawn it in yet.
            board_->replayArrows();
        }
    }
    // The new views take their sizes now and once they are shown: the board
    // is sized from the scroll view's.
    layout()->activate();
    layoutBoard();
    QTimer::singleShot(0, this, [this] {
        layoutBoard();
        // The opponent's name is shortened to its label's width, which is not final until the new
        // layouts have run.
        if (!moves_.isEmpty()) refreshCards();
    });
}

// Makes all the views with the current colours and texts. It expects a page without layout or
// child widgets, so a second call has to go through rebuildLook(), which clears the old ones.
void MovesByQualityPage::build() {
    const AppColors colors = AppColors::of(this);
    // A quality with no colour of its own is shown in grey.
    const QColor qc = moveQualityColor(quality_).value_or(kGrey);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Header: back, the quality's icon and title, the total once loaded.
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("mbqHeader"));
    auto* bar = new QHBoxLayout(header_);
    bar->setContentsMargins(8, 8, 16, 8);
    bar->setSpacing(8);
    auto* back = new QPushButton(kitIconGlyph(0xE092), header_);
    back->setObjectName(QStringLiteral("mbqBack"));
    back->setFont(kitIconFont(22));
    back->setFixedSize(44, 44);
    back->setCursor(Qt::PointingHandCursor);
    back->setFlat(true);
    setIconButtonLook(back, ThemeToken::textPrimary, 22);
    connect(back, &QPushButton::clicked, this, [this] {
        // The signal goes out in either case, while the router steps back only if it has a page to
        // return to.
        emit closed();
        auto router = container_.read(routerProvider);
        if (router->canPop()) router->pop();
    });
    bar->addWidget(back);
    titleIcon_ = statsIcon(moveQualityIcon(quality_), 24, qc, header_);
    bar->addWidget(titleIcon_);
    title_ = statsLabel(QString(), 19, QFont::Bold, colors.textPrimary(), header_);
    title_->setObjectName(QStringLiteral("mbqTitle"));
    bar->addWidget(title_);
    badge_ = statsLabel(QString(), 13, QFont::Bold, qc, header_);
    badge_->setObjectName(QStringLiteral("mbqTotal"));
    setTextColour(badge_, legibleOn(qc, sheetLook(colors.isDark()).fill, 4.0));
    setColourBox(badge_, {withOpacity(qc, 0.15)}, 10, QMargins(10, 2, 10, 2));
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge_->hide();
    bar->addWidget(badge_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    col->addWidget(header_);

    // Holds the loading, error, empty and content views; refresh() decides which one is in front.
    states_ = new QStackedWidget(this);
    col->addWidget(states_, 1);

    loadingView_ = new QWidget(states_);
    auto* lv = new QVBoxLayout(loadingView_);
    lv->addWidget(new StatsSpinner(qc, 42, loadingView_), 0, Qt::AlignCenter);
    states_->addWidget(loadingView_);

    errorView_ = new QWidget(states_);
    errorView_->setObjectName(QStringLiteral("mbqError"));
    auto* ev = new QVBoxLayout(errorView_);
    ev->setSpacing(12);
    ev->addStretch(1);
    ev->addWidget(statsIcon(0xF02BD, 56, kDangerRed, errorView_), 0, Qt::AlignHCenter);
    auto* errTitle = statsLabel(/*% "An error occurred" */ qtTrId("analysis_error_occurred"), 19,
                                QFont::Bold, colors.textPrimary(), errorView_);
    errTitle->setObjectName(QStringLiteral("mbqErrorTitle"));
    ev->addWidget(errTitle, 0, Qt::AlignHCenter);
    auto* errLine = statsLabel(/*% "Could not load the data. Please check the connection and try again." */ qtTrId("analysis_could_not_load_data_please"), 14,
                               QFont::Normal, colors.textSecondary(), errorView_);
    errLine->setWordWrap(true);
    errLine->setAlignment(Qt::AlignCenter);
    ev->addWidget(errLine);
    retry_ = new QPushButton(errorView_);
    retry_->setObjectName(QStringLiteral("mbqRetry"));
    retry_->setCursor(Qt::PointingHandCursor);
    retry_->setText(kitIconGlyph(0xE514) + QStringLiteral("  ") + (/*% "Retry" */ qtTrId("common_retry")));
    // The refresh glyph and the word in one text: the icon face backs the text face.
    QFont retryFont = kitTextFont(15, QFont::DemiBold);
    retryFont.setFamilies({kitTextFont(15).family(), kitIconFont(15).family()});
    retry_->setFont(retryFont);
    retry_->setMinimumHeight(42);
    setPrimaryLook(retry_, 18, QMargins(22, 9, 22, 9));
    // A retry starts again at offset 0, and the page that arrives replaces the moves held so far.
    connect(retry_, &QPushButton::clicked, this, &MovesByQualityPage::loadInitial);
    ev->addWidget(retry_, 0, Qt::AlignHCenter);
    ev->addStretch(1);
    states_->addWidget(errorView_);

    emptyView_ = new QWidget(states_);
    emptyView_->setObjectName(QStringLiteral("mbqEmpty"));
    auto* mv = new QVBoxLayout(emptyView_);
    mv->setSpacing(10);
    mv->addStretch(1);
    // Nothing yet is no success: the quality's own sign in the secondary ink.
    const bool goodNews = emptyIsGoodNews(quality_);
    auto* emptySign = statsIcon(goodNews ? 0xE15A : moveQualityIcon(quality_), 72,
                                goodNews ? kGreen : colors.textSecondary(), emptyView_);
    emptySign->setObjectName(QStringLiteral("mbqEmptySign"));
    mv->addWidget(emptySign, 0, Qt::AlignHCenter);
    const QualityTexts texts = qualityTexts(quality_, vietnamese());
    auto* emptyTitle = statsLabel(texts.emptyTitle, 19, QFont::Bold, colors.textPrimary(), emptyView_);
    emptyTitle->setObjectName(QStringLiteral("mbqEmptyTitle"));
    mv->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyLine = statsLabel(/*% "No moves of this type found" */ qtTrId("analysis_no_moves_type_found"),
                                 14, QFont::Normal, colors.textSecondary(), emptyView_);
    emptyLine->setAlignment(Qt::AlignCenter);
    emptyLine->setWordWrap(true);
    mv->addWidget(emptyLine);
    mv->addStretch(1);
    states_->addWidget(emptyView_);

    buildContent();
    // One animation drives all the veils, so the board and both cards appear in step.
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setEasingCurve(easeInOutCurve());
    // QVariantAnimation does not accept a negative duration. showSelectedMove() sets the value
    // again before each fade, so a change of timing is picked up there.
    fade_->setDuration(std::max(0, statisticsTimingOf(this).fadeMs));
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        for (auto* veil : std::as_const(fadeVeils_)) veil->setShown(v.toDouble());
    });
    // The end is set explicitly, so the veils are hidden whatever the last intermediate value was.
    // A fade broken off by stop() does not come through here.
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        for (auto* veil : std::as_const(fadeVeils_)) veil->setShown(1.0);
    });
    // Last, because both calls use labels and buttons from all the sections above.
    retranslate();
    refresh();
}

// The callbacks of running requests hold their own copy of this shared flag. Once it is false they
// return before touching a member of the page.
MovesByQualityPage::~MovesByQualityPage() { *alive_ = false; }

void MovesByQualityPage::buildContent() {
    contentView_ = new QScrollArea(states_);
    contentView_->setObjectName(QStringLiteral("mbqContent"));
    contentView_->setWidgetResizable(true);
    contentView_->setFrameShape(QFrame::NoFrame);
    contentView_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(contentView_);
    auto* inner = new QWidget(contentView_);
    inner->setAutoFillBackground(false);
    contentLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    // The left and right margins add up to the 32 that layoutBoard() subtracts from the width, so
    // they have to change together.
    contentLayout_->setContentsMargins(16, 8, 16, 16);
    contentLayout_->setSpacing(16);

    buildBoard(inner);
    contentLayout_->addWidget(boardHolder_, 1);

    // The side column must exist before the cards and the navigation are built, as these take it
    // as their parent.
    side_ = new QWidget(inner);
    auto* sideCol = new QVBoxLayout(side_);
    sideCol->setContentsMargins(0, 0, 0, 0);
    sideCol->setSpacing(14);

    sideCol->addWidget(buildGameCard());
    sideCol->addWidget(buildMoveCard());
    buildNavigation(sideCol);
    sideCol->addSpacing(48);
    sideCol->addStretch(1);
    contentLayout_->addWidget(side_, 1);

    // Each veil becomes a child of the widget it covers and is therefore deleted with it;
    // rebuildLook() clears this list for that reason.
    for (QWidget* w : {boardHolder_, gameCard_, moveCard_}) fadeVeils_ << new FadeVeil(w);
    contentView_->setWidget(inner);
    states_->addWidget(contentView_);
}

// The position of the shown move, or the line saying it cannot be shown.
void MovesByQualityPage::buildBoard(QWidget* inner) {
    const AppColors colors = AppColors::of(this);
    boardHolder_ = new QWidget(inner);
    boardHolder_->setObjectName(QStringLiteral("mbqBoardHolder"));
    XiangqiBoardV2::Params params;
    // The board gets the address of preview_, a member of the page, so the same position object
    // serves each board that rebuildLook() makes.
    params.boardState = &preview_;
    params.interactive = false;
    params.showPiecePalette = false;
    params.moveAnimationMs = 200;
    // Set once for the board, since all the moves on the page share one quality.
    params.lastMoveQuality = moveQualityBadge(quality_);
    board_ = new XiangqiBoardV2(params, boardHolder_);
    board_->setObjectName(QStringLiteral("mbqBoard"));
    // The note and the board take turns in the same rectangle: refresh() shows one of them, and
    // layoutBoard() gives both the same geometry because neither is in a layout.
    refusedLabel_ = new DashedNote(/*% "This position cannot be shown" */ qtTrId("analysis_position_cannot_shown"),
                                   boardHolder_);
    refusedLabel_->setFont(kitTextFont(16, QFont::DemiBold));
    setTextColour(refusedLabel_, colors.textSecondary());
    refusedLabel_->setObjectName(QStringLiteral("mbqRefused"));
    refusedLabel_->setAlignment(Qt::AlignCenter);
    refusedLabel_->setWordWrap(true);
    refusedLabel_->hide();
}

// The game the move was played in: opponent, date, phase and result.
QWidget* MovesByQualityPage::buildGameCard() {
    const AppColors colors = AppColors::of(this);
    auto* game = new PageCard(side_);
    // The labels of this card start empty and are not kept as members. refreshCards() looks them
    // up by object name and uses the result unchecked, so a renamed label has to be renamed there
    // too.
    gameCard_ = game;
    game->setObjectName(QStringLiteral("mbqGameCard"));
    auto* gr = new QHBoxLayout(game);
    gr->setContentsMargins(16, 12, 14, 14);
    gr->setSpacing(10);
    auto* gl = new QVBoxLayout;
    gl->setSpacing(6);
    auto* oppRow = new QHBoxLayout;
    oppRow->setSpacing(6);
    oppRow->addWidget(statsIcon(0xE497, 18, colors.textSecondary(), game));
    auto* opponent = statsLabel(QString(), 15, QFont::DemiBold, colors.textPrimary(), game);
    opponent->setObjectName(QStringLiteral("mbqOpponent"));
    opponent->setMinimumWidth(40);
    // With its width ignored by the layout, a long name cannot widen the card; refreshCards()
    // shortens it to the width the label gets.
    opponent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    oppRow->addWidget(opponent, 1);
    gl->addLayout(oppRow);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(6);
    dateRow->addWidget(statsIcon(0xE03A, 15, colors.textSecondary(), game));
    auto* date = statsLabel(QString(), 13, QFont::Normal, colors.textSecondary(), game);
    date->setObjectName(QStringLiteral("mbqDate"));
    dateRow->addWidget(date);
    auto* phaseIcon = statsIcon(0xE661, 15, colors.textSecondary(), game);
    phaseIcon->setObjectName(QStringLiteral("mbqPhaseIcon"));
    dateRow->addSpacing(6);
    dateRow->addWidget(phaseIcon);
    auto* phase = statsLabel(QString(), 13, QFont::Normal, colors.textSecondary(), game);
    phase->setObjectName(QStringLiteral("mbqPhase"));
    dateRow->addWidget(phase);
    dateRow->addStretch(1);
    gl->addLayout(dateRow);
    gr->addLayout(gl, 1);
    auto* result = new QLabel(game);
    result->setObjectName(QStringLiteral("mbqResult"));
    result->setTextFormat(Qt::RichText);
    gr->addWidget(result, 0, Qt::AlignVCenter);
    return game;
}

// The move itself, its loss and the best move, whose arrow a click shows.
QWidget* MovesByQualityPage::buildMoveCard() {
    const AppColors colors = AppColors::of(this);
    const QColor qc = moveQualityColor(quality_).value_or(kGrey);
    auto* move = new PageCard(side_);
    // As with the game card, refreshCards() finds the labels in here by their object names.
    moveCard_ = move;
    move->setObjectName(QStringLiteral("mbqMoveCard"));
    move->setBorder(withOpacity(qc, 0.3));
    auto* mc = new QVBoxLayout(move);
    mc->setContentsMargins(16, 14, 14, 12);
    mc->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* circle = statsIcon(moveQualityIcon(quality_), 22, qc, move);
    circle->setFixedSize(44, 44);
    setColourBox(circle, {withOpacity(qc, 0.12)}, 22);
    top->addWidget(circle);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* ply = statsLabel(QString(), 15, QFont::DemiBold, colors.textPrimary(), move);
    ply->setObjectName(QStringLiteral("mbqPly"));
    texts->addWidget(ply);
    auto* played = new QLabel(move);
    played->setObjectName(QStringLiteral("mbqPlayed"));
    played->setTextFormat(Qt::RichText);
    texts->addWidget(played);
    top->addLayout(texts, 1);
    auto* cp = statsLabel(QString(), 13, QFont::Bold, kDangerRed, move);
    cp->setObjectName(QStringLiteral("mbqCp"));
    setTextColour(cp, legibleOn(kDangerRed, sheetLook(colors.isDark()).fill, 4.0));
    setColourBox(cp, {withOpacity(kDangerRed, 0.12)}, 10, QMargins(10, 3, 10, 3));
    top->addWidget(cp, 0, Qt::AlignVCenter);
    mc->addLayout(top);
    auto* rule = new QWidget(move);
    rule->setObjectName(QStringLiteral("mbqBestRule"));
    rule->setFixedHeight(1);
    setSurface(rule, {ThemeToken::border, ThemeToken::border, std::nullopt, 0, 0.8, 0});
    mc->addWidget(rule);
    bestRow_ = new QPushButton(move);
    bestRow_->setObjectName(QStringLiteral("mbqBestRow"));
    bestRow_->setCursor(Qt::PointingHandCursor);
    bestRow_->setMinimumHeight(50);
    setColourBox(bestRow_, {Qt::transparent, withOpacity(kGreen, 0.08)}, 10);
    auto* br = new QHBoxLayout(bestRow_);
    br->setContentsMargins(2, 4, 4, 4);
    br->setSpacing(10);
    auto* bestIcon = statsIcon(0xE37C, 22, kGreen, bestRow_);
    // The icon and labels lie on top of the button. Made transparent to the mouse, they leave
    // presses and hovering to it, so the whole row acts as one target.
    bestIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    br->addWidget(bestIcon);
    auto* bt = new QVBoxLayout;
    bt->setSpacing(1);
    auto* bestTitle = statsLabel(/*% "Best move" */ qtTrId("analysis_best_move"), 13,
                                 QFont::Normal, colors.textSecondary(), bestRow_);
    bestTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    bt->addWidget(bestTitle);
    auto* bestText = statsLabel(QString(), 16, QFont::Bold, legibleOn(kGreen, sheetLook(colors.isDark()).fill, 4.0), bestRow_);
    bestText->setObjectName(QStringLiteral("mbqBestText"));
    bestText->setAttribute(Qt::WA_TransparentForMouseEvents);
    bt->addWidget(bestText);
    br->addLayout(bt, 1);
    // refreshCards() swaps this glyph and its colour to tell whether the arrow is on the board.
    auto* state = statsIcon(0xF4A0, 24, kGrey, bestRow_);
    state->setObjectName(QStringLiteral("mbqBestState"));
    state->setAttribute(Qt::WA_TransparentForMouseEvents);
    br->addWidget(state);
    connect(bestRow_, &QPushButton::clicked, this, &MovesByQualityPage::toggleBestMoveArrow);
    mc->addWidget(bestRow_);
    return move;
}

// Previous and next move, the counter, and the row shown while more load.
void MovesByQualityPage::buildNavigation(QVBoxLayout* sideCol) {
    const AppColors colors = AppColors::of(this);
    const QColor qc = moveQualityColor(quality_).value_or(kGrey);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(10);
    auto navButton = [&](const QString& name) {
        auto* b = new QPushButton(side_);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        b->setMinimumWidth(104);
        return b;
    };
    // Their texts come from retranslate() and their look from refresh(), which also disables a
    // button that cannot go further.
    prev_ = navButton(QStringLiteral("mbqPrev"));
    next_ = navButton(QStringLiteral("mbqNext"));
    connect(prev_, &QPushButton::clicked, this, &MovesByQualityPage::goPrev);
    connect(next_, &QPushButton::clicked, this, &MovesByQualityPage::goNext);
    nav->addWidget(prev_);
    auto* mid = new QVBoxLayout;
    mid->setSpacing(0);
    counter_ = statsLabel(QString(), 18, QFont::Bold, colors.textPrimary(), side_);
    counter_->setObjectName(QStringLiteral("mbqCounter"));
    counter_->setAlignment(Qt::AlignCenter);
    mid->addWidget(counter_);
    noun_ = statsLabel(QString(), 12, QFont::Normal, colors.textSecondary(), side_);
    noun_->setAlignment(Qt::AlignCenter);
    mid->addWidget(noun_);
    nav->addLayout(mid, 1);
    nav->addWidget(next_);
    sideCol->addLayout(nav);

    loadMoreRow_ = new QWidget(side_);
    loadMoreRow_->setObjectName(QStringLiteral("mbqLoadMore"));
    auto* lm = new QHBoxLayout(loadMoreRow_);
    lm->setContentsMargins(0, 0, 0, 0);
    lm->addStretch(1);
    lm->addWidget(new StatsSpinner(qc, 18, loadMoreRow_));
    lm->addWidget(statsLabel(/*% "Load more" */ qtTrId("analysis_load_more"), 13, QFont::Normal,
                             colors.textSecondary(), loadMoreRow_));
    lm->addStretch(1);
    // refresh() shows the row for as long as loadingMore_ is set.
    loadMoreRow_->hide();
    sideCol->addWidget(loadMoreRow_);
}

// Sets the title, noun and button texts; the other fixed texts are set where their widgets are
// made. Since build() calls this, a language change reaches it through rebuildLook().
void MovesByQualityPage::retranslate() {
    title_->setText(qualityTexts(quality_, vietnamese()).title);
    noun_->setText(qualityTexts(quality_, vietnamese()).noun);
    prev_->setText(kitIconGlyph(0xE15E) + QStringLiteral(" ") + (/*% "Prev" */ qtTrId("analysis_prev")));
    next_->setText(/*% "Next" */ qtTrId("analysis_next") + QStringLiteral(" ") + kitIconGlyph(0xE15F));
}

// While pages are still to come, the count is the total from the first answer; afterwards it is
// the number actually loaded. With index 4 and a total of 57 it reads "5 / 57", and if the last
// page leaves 55 moves in the list, "5 / 55".
QString MovesByQualityPage::counterText() const {
    const qint64 n = hasMore_ ? total_ : moves_.size();
    return QString::number(index_ + 1) + QStringLiteral(" / ") + QString::number(n);
}

void MovesByQualityPage::loadInitial() {
    // Set before refresh(), which then shows the spinner whatever moves or error an earlier
    // attempt left behind.
    loading_ = true;
    error_.reset();
    refresh();
    // Copied into the callback, so the flag itself outlives the page.
    auto alive = alive_;
    onFinished<MovesByQualityResult>(
        this, container_.read(movesByQualityServiceProvider)->fetchMoves(quality_, 0),
        [this, alive](QFuture<MovesByQualityResult> f) {
            if (!*alive) return;
            try {
                // result() throws again what the fetch threw, which is why it is called inside the
                // try block.
                MovesByQualityResult r = f.result();
                moves_ = std::move(r.moves);
                total_ = r.total;
                hasMore_ = r.hasMore;
                // The offset and loading_ have to be right before showSelectedMove() runs. It
                // calls refresh(), and when the first page holds ten moves or fewer and more are
                // to come, it calls loadMore() at once.
                nextOffset_ = MovesByQualityService::kPageSize;
                loading_ = false;
                index_ = 0;
                if (!moves_.isEmpty()) {
                    showSelectedMove();
                    // A first position the rules refuse counts as a failed load.
                    if (refused_) error_ = QString();
                }
            } catch (const std::exception& e) {
                qDebug().noquote() << QStringLiteral("[MovesByQuality] load error: ") + QString::fromUtf8(e.what());
                loading_ = false;
                // refresh() asks only whether error_ is set; the error view has its own fixed
                // text.
                error_ = QString();
            }
            refresh();
            // After refresh(), because warming does nothing unless the content view is the one in
            // front.
            warmContent();
        });
}

void MovesByQualityPage::loadMore() {
    // Each step within the last ten moves calls this again, so the flag keeps a second request for
    // the same page from starting.
    if (loadingMore_ || !hasMore_) return;
    loadingMore_ = true;
    refresh();
    auto alive = alive_;
    onFinished<MovesByQualityResult>(
        this, container_.read(movesByQualityServiceProvider)->fetchMoves(quality_, nextOffset_),
        [this, alive](QFuture<MovesByQualityResult> f) {
            if (!*alive) return;
            try {
                MovesByQualityResult r = f.result();
                // Appending leaves index_ and the earlier entries in place, so the move on screen
                // does not change.
                moves_.append(r.moves);
                hasMore_ = r.hasMore;
                // Advances by a whole page even if fewer moves came back. When result() throws,
                // this line is not reached and the offset stays where it was.
                nextOffset_ += MovesByQualityService::kPageSize;
            } catch (const std::exception& e) {
                // Silent: the next step near the end asks for the same page again.
                qDebug().noquote() << QStringLiteral("[MovesByQuality] load more error: ") + QString::fromUtf8(e.what());
            }
            // Outside the try block, so a failed request clears the flag too; otherwise no further
            // page could be requested.
            loadingMore_ = false;
            refresh();
        });
}

// Brings the move at index_ onto the page. An index outside the list is ignored, which leaves the
// views as they were.
void MovesByQualityPage::showSelectedMove() {
    if (moves_.isEmpty() || index_ < 0 || index_ >= moves_.size()) return;
    const QualityMoveEntry& m = moves_[index_];
    // Both flags describe a single move, so the next one starts without its arrow and without the
    // refusal of the one before.
    bestShown_ = false;
    refused_ = false;
    try {
        preview_.loadFromFen(m.fenBefore);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[MovesByQuality] position refused: ") + QString::fromUtf8(e.what());
        // The page stays usable: refresh() puts the note in the board's place, and the cards and
        // buttons go on working for this move.
        refused_ = true;
    }
    preview_.clearArrows();
    if (!refused_) {
        // If the move's text gives no squares, the highlight is removed, as the previous move's
        // could otherwise remain on the new position.
        if (const auto sq = squaresOf(m.moveUci)) preview_.setHighlight(sq->first, sq->second);
        else preview_.clearHighlight();
    }
    auto params = board_->params();
    // The player's own side is at the bottom, so the board is turned for games played as Black.
    params.flipped = m.playerColor == QLatin1String("black");
    board_->setParams(params);
    const int ms = statisticsTimingOf(this).fadeMs;
    if (ms > 0) {
        // The veils close before refresh() fills in the new texts, so these come into view with
        // the fade. A duration of 0 skips the fade and the change is immediate.
        for (auto* veil : std::as_const(fadeVeils_)) veil->setShown(0.0);
        // start() does nothing on a running animation. Stopping it first makes a quick second step
        // begin its fade from the start.
        fade_->stop();
        fade_->setDuration(ms);
        fade_->start();
    }
    refresh();
    // With 20 moves loaded and more to come, the request goes out from index 10, the eleventh
    // move, so the next page can arrive before the list runs out.
    if (hasMore_ && index_ >= moves_.size() - 10) loadMore();
}

void MovesByQualityPage::warmContent() {
    // The first paint of the board at its size draws the piece images, their
    // shadows and the skin for it; it would land on a later step, when the
    // fade first shows the board. It is done now, with the page that arrived.
    if (states_->currentWidget() != contentView_ || !contentView_->widget()) return;
    // The size the board settles at: the pending layouts may show or hide the
    // scroll bar, which narrows the board.
    for (int pass = 0; pass < 3; ++pass) {
        // Delivers the waiting layout requests now instead of on a later turn of the event loop,
        // so the size read next is up to date.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QSize before = board_->size();
        layoutBoard();
        // Settled once a pass leaves the size alone. The loop is limited to three passes, since a
        // scroll bar that comes and goes could change the size each time.
        if (board_->size() == before) break;
    }
    // Before the page has a real size there is nothing worth drawing.
    if (board_->width() < 2 || board_->height() < 2) return;
    const qreal dpr = devicePixelRatioF();
    // The image is measured in device pixels: a board of 400 by 440 at a ratio of 2 is drawn into
    // 800 by 880, the resolution it has on the screen.
    QImage scratch(board_->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(dpr);
    // Both sides at the bottom: the moves come from games of either colour.
    const auto params = board_->params();
    // The opposite side goes first and the current one last, so the board ends the loop with its
    // own orientation and needs no restoring.
    for (const bool flipped : {!params.flipped, params.flipped}) {
        auto p = params;
        p.flipped = flipped;
        board_->setParams(p);
        scratch.fill(Qt::transparent);
        board_->render(&scratch);
    }
}

// Does nothing at the first move or while the initial page is loading.
void MovesByQualityPage::goPrev() {
    if (loading_ || index_ <= 0) return;
    --index_;
    showSelectedMove();
}

// Stops at the last move loaded, even if more exist; when the next page arrives, refresh() enables
// the button again. An empty list gives a limit of -1, so index 0 already returns.
void MovesByQualityPage::goNext() {
    if (loading_ || index_ >= moves_.size() - 1) return;
    ++index_;
    showSelectedMove();
}

void MovesByQualityPage::toggleBestMoveArrow() {
    if (moves_.isEmpty() || index_ < 0 || index_ >= moves_.size()) return;
    bestShown_ = !bestShown_;
    const auto& best = moves_[index_].bestMove;
    // Switching off and having no usable best move end the same way, with no arrow on the
    // position.
    if (!bestShown_ || !best || best->size() < 4) {
        preview_.clearArrows();
    } else if (const auto sq = squaresOf(*best)) {
        preview_.setArrows({BoardArrow{sq->first, sq->second, kBestMoveArrow}});
    }
    board_->rebuild();
    // The arrow changes nothing but the row's state icon, so a full refresh() is not needed.
    refreshCards();
}

// Brings the widgets in line with the fields and can be called after any change to them. Loading
// comes before an error, an error before the empty view, and the content is shown when none of
// these applies.
void MovesByQualityPage::refresh() {
    const bool content = !loading_ && !error_ && !moves_.isEmpty();
    QWidget* shown = loading_ ? loadingView_ : error_ ? errorView_ : moves_.isEmpty() ? emptyView_ : contentView_;
    if (states_->currentWidget() != shown) states_->setCurrentWidget(shown);
    badge_->setVisible(content);
    badge_->setText(QString::number(total_));
    // The rest describes a selected move, which the other three views do not have.
    if (!content) return;
    counter_->setText(counterText());
    const AppColors colors = AppColors::of(this);
    auto navStyle = [&](QPushButton* b, bool on) {
        // A style sheet is parsed and the button polished again: only on a change.
        if (b->property("navOn").isValid() && b->property("navOn").toBool() == on) return;
        // The state is stored on the button itself. A button newly made by build() has no such
        // property yet, so its first call always applies the look.
        b->setProperty("navOn", on);
        b->setEnabled(on);
        // Dimmed when it cannot go further, still legible.
        const QColor fg = withOpacity(colors.textPrimary(), on ? 1.0 : 0.6);
        QFont font = kitTextFont(15, QFont::DemiBold);
        font.setFamilies({font.family(), kitIconFont(15).family()});
        b->setFont(font);
        setTextColour(b, fg);
        // A thin accent tint reads olive on the wood and greenish-grey on the parchment: the pressed parchment.
        const QColor fill = themeTokenOf(this, ThemeToken::parchmentPressed);
        setColourBox(b, {on ? fill : QColor(Qt::transparent)}, 22, QMargins(16, 0, 16, 0));
    };
    // Both limits are those of goPrev() and goNext(), so a button is enabled exactly when its step
    // would be taken.
    navStyle(prev_, index_ > 0);
    navStyle(next_, index_ < moves_.size() - 1);
    loadMoreRow_->setVisible(loadingMore_);
    refusedLabel_->setVisible(refused_);
    board_->setVisible(!refused_);
    refreshCards();
    // After the cards, because the room left for the board depends on the height of the side
    // column, and a hidden best-move row makes that column shorter.
    layoutBoard();
}

// Fills both cards from the selected entry. It changes neither the position nor the index, so it
// can run again after a resize just to shorten the name anew.
void MovesByQualityPage::refreshCards() {
    if (moves_.isEmpty() || index_ < 0 || index_ >= moves_.size()) return;
    const QualityMoveEntry& m = moves_[index_];
    const bool vi = vietnamese();
    const QColor qc = moveQualityColor(quality_).value_or(kGrey);
    auto* opponent = gameCard_->findChild<QLabel*>(QStringLiteral("mbqOpponent"));
    const QString name = QStringLiteral("vs ") + m.opponentName.value_or(QStringLiteral("Unknown"));
    // The width is taken as at least 40, the label's minimum, for calls that come before the
    // layout has given it more. The tooltip carries the full name.
    opponent->setText(opponent->fontMetrics().elidedText(name, Qt::ElideRight, std::max(40, opponent->width())));
    opponent->setToolTip(name);
    gameCard_->findChild<QLabel*>(QStringLiteral("mbqDate"))
        ->setText(m.gameStartTime ? m.gameStartTime->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("---"));
    gameCard_->findChild<QLabel*>(QStringLiteral("mbqPhaseIcon"))->setVisible(m.phase.has_value());
    auto* phase = gameCard_->findChild<QLabel*>(QStringLiteral("mbqPhase"));
    // A move without a phase hides both the icon and the label, leaving no gap in the row.
    phase->setVisible(m.phase.has_value());
    phase->setText(m.phase ? phaseLabel(*m.phase, vi) : QString());
    const ResultLook r = resultLook(m.gameResult);
    auto* result = gameCard_->findChild<QLabel*>(QStringLiteral("mbqResult"));
    // Rich text and style sheets are parsed again when set: only on a change.
    if (result->property("resultText").toString() != r.text || result->text().isEmpty()) {
        // The glyph needs the icon face and the word the text face, so the two are marked up
        // separately in one label. The word is escaped because the label reads HTML.
        const QString markup = QStringLiteral("<span style=\"font-family:'%1';font-size:15px\">%2</span>&nbsp;<b>%3</b>")
                                   .arg(kitIconFont(15).family(), kitIconGlyph(r.icon), r.text.toHtmlEscaped());
        result->setText(markup);
        result->setProperty("resultText", r.text);
        result->setFont(kitTextFont(14));
        setTextColour(result, legibleOn(r.colour, sheetLook(this).fill, 4.0));
        setColourBox(result, {withOpacity(r.colour, 0.15)}, 12, QMargins(12, 4, 12, 4));
    }

    moveCard_->findChild<QLabel*>(QStringLiteral("mbqPly"))
        ->setText(/*% "Move " */ qtTrId("analysis_move") + QString::number(m.ply));
    auto* played = moveCard_->findChild<QLabel*>(QStringLiteral("mbqPlayed"));
    const AppColors colors = AppColors::of(this);
    const QString movedText = moveDisplayText(m.fenBefore, m.moveUci);
    const QString playedText = /*% "Played: " */ qtTrId("analysis_played") + movedText;
    // The colours are part of the markup but not of this comparison. That is enough because a
    // theme change builds new labels, which do not have the property yet.
    if (played->property("plainText").toString() != playedText) {
        const QString markup = QStringLiteral("<span style='color:%1;font-size:13px'>%2</span><b style='color:%3;font-size:15px'>%4</b>")
                                   .arg(colors.textSecondary().name(), /*% "Played: " */ qtTrId("analysis_played"),
                                        legibleOn(qc, sheetLook(colors.isDark()).fill, 4.0).name(), movedText.toHtmlEscaped());
        played->setText(markup);
        played->setProperty("plainText", playedText);
    }
    auto* cp = moveCard_->findChild<QLabel*>(QStringLiteral("mbqCp"));
    // A missing score difference hides the badge rather than showing a zero.
    cp->setVisible(m.scoreDiffCp.has_value());
    cp->setText(m.scoreDiffCp ? scoreDiffText(*m.scoreDiffCp) : QString());
    // An empty best move counts as none, and the dividing line disappears together with the row.
    const bool best = m.bestMove && !m.bestMove->isEmpty();
    moveCard_->findChild<QWidget*>(QStringLiteral("mbqBestRule"))->setVisible(best);
    bestRow_->setVisible(best);
    // The best move is an alternative to the one played, so it too is read from the position
    // before the move.
    bestRow_->findChild<QLabel*>(QStringLiteral("mbqBestText"))->setText(best ? moveDisplayText(m.fenBefore, *m.bestMove) : QString());
    auto* state = bestRow_->findChild<QLabel*>(QStringLiteral("mbqBestState"));
    // A new label has no "shown" property, so its first pass sets the glyph even if the arrow is
    // off.
    if (!state->property("shown").isValid() || state->property("shown").toBool() != bestShown_) {
        state->setText(kitIconGlyph(bestShown_ ? 0xE6BD : 0xF4A0));
        setLabelColour(state, bestShown_ ? kGreen : kGrey);
        state->setProperty("shown", bestShown_);
    }
}

// Places the board beside or above the cards and gives it a width-to-height ratio of 47 to 52. It
// runs on each resize and refresh, so the result depends on the present sizes and not on earlier
// calls.
void MovesByQualityPage::layoutBoard() {
    if (!contentView_ || !boardHolder_) return;
    const QSize area = contentView_->viewport()->size();
    // Both conditions matter: 1000 by 700 puts the cards beside the board, while 1000 by 1200 is
    // wide enough but taller than wide, so they go below.
    const bool wide = area.width() >= 860 && area.width() > area.height();
    contentLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int margins = 32;
    int boardW;
    if (wide) {
        // Beside the cards: the board fills the height.
        const int byHeight = int((area.height() - 24) * 47.0 / 52.0);
        // The board also takes at most 55 percent of the width. In a view of 1200 by 800 the
        // height would allow 701, but 55 percent of 1168 is 642, so it is 642 wide and the side
        // column may take up to 502.
        boardW = std::min(byHeight, (area.width() - margins) * 55 / 100);
        side_->setMaximumWidth(std::max(360, area.width() - margins - boardW - 24));
    } else {
        // Above the cards: as large as the column and the room the cards
        // leave under it allow, so a tall window's height goes to the board;
        // a short window keeps it at least two thirds of the column and scrolls.
        side_->setMaximumWidth(QWIDGETSIZE_MAX);
        const int column = area.width() - margins;
        const QMargins m = contentLayout_->contentsMargins();
        // What remains of the height after the margins, one gap and the cards at their preferred
        // height. It can be negative in a short window; the lower bound of the next line takes
        // care of that.
        const int room = area.height() - m.top() - m.bottom() - contentLayout_->spacing() - side_->sizeHint().height();
        // For a view 400 wide the column is 368. With 460 of room the height would allow 415, so
        // the board takes the full 368; with 160 it would be 144, so it is held at 245 and the
        // page scrolls.
        boardW = std::clamp(int(room * 47.0 / 52.0), column * 2 / 3, column);
    }
    // A floor for very small windows: at 200 the board may be larger than the view, and the scroll
    // area takes the rest.
    boardW = std::max(200, boardW);
    const int boardH = int(boardW * 52.0 / 47.0);
    // Stacked, the holder spans the column and the board is centred in it; side by side, the
    // holder is as wide as the board and the offset below becomes 0.
    boardHolder_->setFixedSize(wide ? boardW : area.width() - margins, boardH);
    const int x = (boardHolder_->width() - boardW) / 2;
    board_->setGeometry(x, 0, boardW, boardH);
    refusedLabel_->setGeometry(x, 0, boardW, boardH);
}

void MovesByQualityPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBoard();
    // The name is cut to its label's width, so a new width needs a new cut.
    if (!moves_.isEmpty()) refreshCards();
}

void MovesByQualityPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPageGround(p, rect(), AppColors::of(this).isDark());
}

}  // namespace pelvaro

#include "moc_moves_by_quality_page.cpp"
