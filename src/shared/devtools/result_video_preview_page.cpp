#include "shared/devtools/result_video_preview_page.h"

#include "board/xiangqi_board_v2.h"
#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

constexpr uint kIconTrophy = 0xF707;      // emoji_events_rounded
constexpr uint kIconSad = 0xE811;         // sentiment_dissatisfied
constexpr uint kIconHide = 0xE8F5;        // visibility_off
constexpr uint kIconBack = 0xE5C4;        // arrow_back
constexpr int kMaxColumn = 520;
constexpr int kMinBoardHeight = 220;

}  // namespace

ResultVideoPreviewPage::ResultVideoPreviewPage(AppRouter* router, QWidget* parent) : QWidget(parent), router_(router) {
    setObjectName(QStringLiteral("ResultVideoPreviewPage"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 12);
    auto* columnHost = new QWidget;
    columnHost->setMaximumWidth(kMaxColumn);
    outer->addWidget(columnHost);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The column stands in the middle of a window taller than it (see fitBoardArea).
    column->addStretch(1);
    titleRow_ = new QHBoxLayout;
    QHBoxLayout* titleRow = titleRow_;
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("preview-back"));
    keepTranslated(back, [back] { back->setToolTip(/*% "Back" */ qtTrId("common_back")); });
    back->setAutoRaise(true);
    back->setIconSize(QSize(22, 22));
    connect(back, &QToolButton::clicked, this, &ResultVideoPreviewPage::goBack);
    auto* title = keptText(new QLabel, /*% "Win/Lose Video Overlay Test" */ QT_TRID_NOOP("devtools_result_video_title"));
    title->setFont(kitTextFont(18, QFont::Bold));
    setInk(title, ThemeToken::sheetInk);
    titleRow->addWidget(back);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    boardArea_ = new QWidget;
    boardArea_->setMinimumSize(200, kMinBoardHeight);
    boardArea_->installEventFilter(this);
    XiangqiBoardV2::Params params;
    params.boardState = &boardState_;
    params.showPiecePalette = false;
    // Its first frame shows the page at once; the board follows when its art is made.
    params.warmArtAhead = true;
    board_ = new XiangqiBoardV2(params, boardArea_);
    column->addWidget(boardArea_);

    controls_ = new QHBoxLayout;
    QHBoxLayout* controls = controls_;
    controls->setSpacing(10);
    auto* win = keptText(new QPushButton, /*% "Win" */ QT_TRID_NOOP("devtools_result_video_win"));
    win->setObjectName(QStringLiteral("preview-win"));
    win->setIcon(kitGlyphIcon(kIconTrophy, FakeResultCard::accent(GameResultVideoEffect::win), 20));
    auto* lose = keptText(new QPushButton, /*% "Lose" */ QT_TRID_NOOP("devtools_result_video_lose"));
    lose->setObjectName(QStringLiteral("preview-lose"));
    lose->setIcon(kitGlyphIcon(kIconSad, FakeResultCard::accent(GameResultVideoEffect::lose), 20));
    for (QPushButton* button : {win, lose}) {
        button->setMinimumHeight(38);
        button->setFont(kitTextFont(14, QFont::DemiBold));
        button->setCursor(Qt::PointingHandCursor);
        setInk(button, ThemeToken::sheetInk);
        setSurface(button, {ThemeToken::sheetPanel, ThemeToken::sheetEdge, ThemeToken::gold, 10, -1, -1,
                            QMargins(16, 6, 16, 6)});
    }
    hide_ = new QToolButton;
    hide_->setObjectName(QStringLiteral("preview-hide"));
    keepTranslated(hide_, [this] { hide_->setToolTip(/*% "Hide video" */ qtTrId("devtools_result_video_hide")); });
    hide_->setIconSize(QSize(22, 22));
    // Bare icon buttons whose glyphs are drawn again in the ink of the theme in force.
    for (QToolButton* button : {back, hide_}) {
        button->setFixedSize(38, 38);
        setSurface(button, {ThemeToken::sheetFill, ThemeToken::sheetEdge, ThemeToken::gold, 19, 0, 0});
    }
    followLookAndLanguage(this, [this, back] {
        const QColor ink = themeTokenOf(this, ThemeToken::sheetInk);
        back->setIcon(kitGlyphIcon(kIconBack, ink, 22));
        hide_->setIcon(kitGlyphIcon(kIconHide, ink, 22));
    });
    connect(win, &QPushButton::clicked, this, [this] { showEffect(GameResultVideoEffect::win); });
    connect(lose, &QPushButton::clicked, this, [this] { showEffect(GameResultVideoEffect::lose); });
    connect(hide_, &QToolButton::clicked, this, &ResultVideoPreviewPage::hideVideo);
    controls->addStretch(1);
    controls->addWidget(win);
    controls->addWidget(lose);
    controls->addWidget(hide_);
    controls->addStretch(1);
    column->addLayout(controls);

    caption_ = new QLabel;
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFont(kitTextFont(13));
    setInk(caption_, ThemeToken::sheetMutedInk);
    column->addWidget(caption_);
    column->addStretch(1);
    rebuild();
    keepTranslated(caption_, [this] { caption_->setText(caption()); });
    // Built by the router: laid out at the size it will be shown at, so the
    // board's art is made on the workers while the page is placed.
    if (QWidget* stack = router_ && !parent ? router_->navigator() : nullptr; stack && !stack->size().isEmpty()) {
        resize(stack->size());
        fitBoardArea();
        layOutAhead(this);
    }
}

QString ResultVideoPreviewPage::caption() const {
    if (!shown_) return /*% "Choose Win or Lose to preview timing" */ qtTrId("devtools_result_video_choose");
    //% "Fake result scales in from second %1 to %2"
    const QString scales = qtTrId("devtools_result_video_scales_in");
    return *shown_ == GameResultVideoEffect::win ? scales.arg(5).arg(6) : scales.arg(7).arg(8);
}

bool ResultVideoPreviewPage::hideEnabled() const { return hide_->isEnabled(); }

void ResultVideoPreviewPage::showEffect(GameResultVideoEffect effect) {
    shown_ = effect;
    ++counter_;
    // A new key: a fresh overlay from the beginning, even for the same effect.
    if (overlay_) overlay_->deleteLater();
    QPointer<ResultVideoPreviewPage> self(this);
    GameResultVideoOptions options;
    options.key = enumName(effect) + QLatin1Char('-') + QString::number(counter_);
    options.effect = effect;
    options.opacity = 0.7;
    options.stampDurationMs = 1000;
    options.child = new FakeResultCard(effect);
    const QString key = options.key;
    options.onClosed = [self, key] {
        if (self && self->overlay_ && self->overlay_->key() == key) self->hideVideo();
    };
    overlay_ = new GameResultVideoOverlay(std::move(options), boardArea_);
    overlay_->setObjectName(QStringLiteral("GameResultVideoOverlay"));
    overlay_->show();
    rebuild();
}

void ResultVideoPreviewPage::hideVideo() {
    shown_.reset();
    if (overlay_) overlay_->deleteLater();
    overlay_ = nullptr;
    rebuild();
}

void ResultVideoPreviewPage::goBack() {
    if (!router_) return;
    if (router_->canPop()) router_->pop();
    else router_->go(QStringLiteral("/"));
}

void ResultVideoPreviewPage::rebuild() {
    caption_->setText(caption());
    hide_->setEnabled(shown_.has_value());
    layoutBoard();
}

void ResultVideoPreviewPage::paintEvent(QPaintEvent*) {
    // The app's page ground, as the game pages lay it.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setStops(pageGroundStops(AppColors::of(this).isDark()));
    p.fillRect(rect(), g);
}

void ResultVideoPreviewPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitBoardArea();
    layoutBoard();
}

void ResultVideoPreviewPage::fitBoardArea() {
    // The area is as tall as the board at the column's width (less where the window is short), so a
    // tall window centres the column rather than leaving bands above and below the board.
    const QMargins outer = layout()->contentsMargins();
    auto* column = static_cast<QVBoxLayout*>(boardArea_->parentWidget()->layout());
    const int columnWidth = qMin(kMaxColumn, width() - outer.left() - outer.right());
    const int others = titleRow_->sizeHint().height() + controls_->sizeHint().height() + caption_->sizeHint().height() +
                       3 * column->spacing();
    const int room = height() - outer.top() - outer.bottom() - others;
    const int wanted = qRound(columnWidth * 52.0 / 47.0);
    boardArea_->setFixedHeight(qMax(kMinBoardHeight, qMin(wanted, room)));
}

bool ResultVideoPreviewPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == boardArea_ && event->type() == QEvent::Resize) layoutBoard();
    return QWidget::eventFilter(watched, event);
}

void ResultVideoPreviewPage::layoutBoard() {
    // The board keeps 47:52; the overlay covers exactly the board.
    const QSize area = boardArea_->size();
    qreal width = area.width(), height = width * 52.0 / 47.0;
    if (height > area.height()) {
        height = area.height();
        width = height * 47.0 / 52.0;
    }
    const QRect rect(int((area.width() - width) / 2), int((area.height() - height) / 2), int(width), int(height));
    board_->setGeometry(rect);
    if (overlay_) {
        overlay_->setGeometry(rect);
        overlay_->raise();
    }
}

}  // namespace pelvaro

#include "moc_result_video_preview_page.cpp"
