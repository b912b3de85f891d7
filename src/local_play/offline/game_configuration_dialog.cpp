/*
 * Lets the player set up the clock in a slide-up sheet, and shows a running game on a bare page
 * with only a clock, an exit button and the board. In the sheet, each control calls a setter that
 * stores the value and runs refresh(), which writes the stored values back to the controls. Apply
 * emits the result, the launcher puts it in a shared slot and closes the layer, and the caller's
 * future completes from that slot. The game page keeps no clock of its own: it asks its accessors
 * on a timer and after each move.
 */
#include "local_play/offline/game_configuration_dialog.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "local_play/local_look.h"
#include "local_play/offline/dialog_future.h"
#include "local_play/offline/local_clock_bar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/popup_controller.h"
#include "shell/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

QLabel* sheetLabel(const QString& text, ThemeToken ink, qreal size, int weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setFont(kitTextFont(size, weight));
    setInk(label, ink);
    return label;
}

// Bold is set in both cases, not just switched on, because refresh() restyles the same two chips
// again and again and a deselected chip must lose it.
void styleChip(QPushButton* chip, bool selected) {
    const QMargins padding(16, 6, 16, 6);
    QFont font = chip->font();
    font.setBold(selected);
    chip->setFont(font);
    if (selected) {
        setPrimaryLook(chip, 16, padding);
    } else {
        setInk(chip, ThemeToken::sheetInk);
        setSurface(chip, {ThemeToken::gold, ThemeToken::gold, std::nullopt, 16, 0, 120 / 255.0, padding});
    }
}
}  // namespace

GameConfigurationDialog::GameConfigurationDialog(double startMinutes, double incrementSeconds, bool unlimited,
                                                 QWidget* parent)
    : QWidget(parent), minutes_(startMinutes), seconds_(incrementSeconds), unlimited_(unlimited) {
    setObjectName(QStringLiteral("gameConfigurationDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(10);
    title_ = sheetLabel(QString(), ThemeToken::sheetInk, 19, QFont::Bold);
    title_->setFixedHeight(56);
    column->addWidget(title_);

    auto* unlimitedRow = new QHBoxLayout;
    unlimitedLabel_ = sheetLabel(QString(), ThemeToken::sheetInk, 15, QFont::DemiBold);
    unlimitedRow->addWidget(unlimitedLabel_, 1);
    switch_ = new QCheckBox;
    switch_->setObjectName(QStringLiteral("configUnlimited"));
    switch_->setCursor(Qt::PointingHandCursor);
    switch_->setProperty("switch", true);
    connect(switch_, &QCheckBox::toggled, this, &GameConfigurationDialog::setUnlimited);
    unlimitedRow->addWidget(switch_);
    column->addLayout(unlimitedRow);

    timeBox_ = new QWidget;
    auto* timeColumn = new QVBoxLayout(timeBox_);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(4);
    minutesLabel_ = sheetLabel({}, ThemeToken::sheetInk, 14);
    minutesLabel_->setObjectName(QStringLiteral("configMinutesLine"));
    timeColumn->addWidget(minutesLabel_);
    minutesSlider_ = new QSlider(Qt::Horizontal);
    minutesSlider_->setObjectName(QStringLiteral("configMinutes"));
    // The range is set before valueChanged is connected. A new slider stands at 0, so a minimum of
    // 1 moves it and emits the signal; connected earlier, that would overwrite the caller's start
    // minutes with 1 and run refresh() before the chips and the lower labels exist.
    minutesSlider_->setRange(1, 60);
    connect(minutesSlider_, &QSlider::valueChanged, this, [this](int v) { setStartMinutes(v); });
    timeColumn->addWidget(minutesSlider_);
    secondsLabel_ = sheetLabel({}, ThemeToken::sheetInk, 14);
    secondsLabel_->setObjectName(QStringLiteral("configSecondsLine"));
    timeColumn->addWidget(secondsLabel_);
    secondsSlider_ = new QSlider(Qt::Horizontal);
    secondsSlider_->setObjectName(QStringLiteral("configSeconds"));
    secondsSlider_->setRange(0, 60);
    connect(secondsSlider_, &QSlider::valueChanged, this, [this](int v) { setIncrementSeconds(v); });
    timeColumn->addWidget(secondsSlider_);
    column->addWidget(timeBox_);

    sideLabel_ = sheetLabel(QString(), ThemeToken::woodMutedInk, 14, QFont::DemiBold);
    column->addWidget(sideLabel_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    whiteChip_ = new QPushButton;
    whiteChip_->setObjectName(QStringLiteral("configWhite"));
    blackChip_ = new QPushButton;
    blackChip_->setObjectName(QStringLiteral("configBlack"));
    for (QPushButton* chip : {whiteChip_, blackChip_}) {
        chip->setCursor(Qt::PointingHandCursor);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    connect(whiteChip_, &QPushButton::clicked, this, [this] { chooseWhite(true); });
    connect(blackChip_, &QPushButton::clicked, this, [this] { chooseWhite(false); });
    column->addLayout(chips);

    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    apply_ = new QPushButton;
    apply_->setObjectName(QStringLiteral("configApply"));
    apply_->setCursor(Qt::PointingHandCursor);
    apply_->setMinimumSize(120, 42);
    apply_->setFont(kitTextFont(15, QFont::Bold));
    setPrimaryLook(apply_, 12, QMargins(20, 8, 20, 8));
    connect(apply_, &QPushButton::clicked, this, [this] { emit applied(result()); });
    applyRow->addWidget(apply_);
    column->addLayout(applyRow);
    // The labels and buttons above are built without text and get it in this callback, so a new
    // translated widget needs its line here too. refresh() comes last because the minutes and
    // seconds lines are also built from translated strings.
    followLookAndLanguage(this, [this] {
        // The sheet is wood or parchment with the theme: its controls take the sheet's ink.
        useSheetControlColors(this, themeTokenOf(this, ThemeToken::sheetInk), fixedToken(ThemeToken::gold));
        title_->setText(/*% "Game Configuration" */ qtTrId("local_play_game_configuration"));
        unlimitedLabel_->setText(/*% "Unlimited time" */ qtTrId("local_play_unlimited_time"));
        sideLabel_->setText(/*% "Choose Side" */ qtTrId("local_play_choose_side"));
        whiteChip_->setText(sideName(true));
        blackChip_->setText(sideName(false));
        apply_->setText(/*% "Apply" */ qtTrId("common_apply"));
        refresh();
    });
}

void GameConfigurationDialog::setUnlimited(bool unlimited) {
    unlimited_ = unlimited;
    refresh();
}
void GameConfigurationDialog::setStartMinutes(double minutes) {
    minutes_ = minutes;
    refresh();
}
void GameConfigurationDialog::setIncrementSeconds(double seconds) {
    seconds_ = seconds;
    refresh();
}
void GameConfigurationDialog::chooseWhite(bool white) {
    white_ = white;
    refresh();
}

// The stored doubles are rounded only when read, halves away from zero: 2.5 minutes becomes 3,
// then 3 * 60 * 1000 = 180000 ms. The widening to qint64 comes before the multiplication. Both
// times are filled in even when unlimited_ is set, so a reader has to look at that flag as well.
GameConfigurationResult GameConfigurationDialog::result() const {
    return {unlimited_, qint64(std::llround(minutes_)) * 60 * 1000, qint64(std::llround(seconds_)) * 1000};
}

// Rounds with the same llround as result(), so the number shown is the number applied.
QString GameConfigurationDialog::minutesLine() const {
    return /*% "Start time (minutes)" */ qtTrId("local_play_start_time_minutes") +
           QStringLiteral(": ") + QString::number(std::llround(minutes_));
}

QString GameConfigurationDialog::secondsLine() const {
    return /*% "Increment per move (seconds)" */ qtTrId("local_play_increment_per_move_seconds") +
           QStringLiteral(": ") + QString::number(std::llround(seconds_));
}

void GameConfigurationDialog::refresh() {
    {
        // Without the blockers, writing to a slider would call its setter and replace the stored
        // value with the slider's whole number: a start of 2.5 would put the slider at 3 and turn
        // minutes_ into 3. It would also re-enter refresh() halfway through.
        const QSignalBlocker a(switch_), b(minutesSlider_), c(secondsSlider_);
        switch_->setChecked(unlimited_);
        minutesSlider_->setValue(qBound(1, int(std::lround(minutes_)), 60));
        secondsSlider_->setValue(qBound(0, int(std::lround(seconds_)), 60));
    }
    timeBox_->setVisible(!unlimited_);
    minutesLabel_->setText(minutesLine());
    secondsLabel_->setText(secondsLine());
    styleChip(whiteChip_, white_);
    styleChip(blackChip_, !white_);
    // Hiding or showing the time box changes the height the sheet needs, so the window and this
    // widget both announce new geometry. The w != this test avoids a double call when the dialog
    // is itself the window.
    if (QWidget* w = window(); w && w != this) w->updateGeometry();
    updateGeometry();
}

// Completes with the chosen settings after Apply, or with nullopt when the sheet is dismissed,
// since the slot starts empty and only Apply fills it. With no context widget or no layer the
// future is already finished with nullopt, so callers need no separate failure path.
QFuture<std::optional<GameConfigurationResult>> showGameConfigurationSheet(QWidget* context, double startMinutes,
                                                                           double incrementSeconds, bool unlimited) {
    using Answer = std::optional<GameConfigurationResult>;
    if (!context) return readyFuture(Answer());
    ProviderContainer* container = containerOf(context);
    std::shared_ptr<PopupController> own;
    PopupController* controller = nullptr;
    if (container) {
        own = container->read(popupControllerProvider);
    } else {
        own = std::make_shared<PopupController>();
    }
    controller = own.get();
    auto slot = std::make_shared<Answer>();
    auto* dialog = new GameConfigurationDialog(startMinutes, incrementSeconds, unlimited);
    controller->showSlideUpPopup(context, /*% "Configuration" */ qtTrId("local_play_configuration"),
                                 dialog);
    // Read straight after showing the popup, while the last layer is still the one holding this
    // dialog.
    ModalLayer* layer = controller->lastLayer();
    if (!layer) return readyFuture(Answer());
    if (auto* title = layer->findChild<QLabel*>(QStringLiteral("sheetTitle")))
        followLookAndLanguage(title, [title] { title->setText(/*% "Configuration" */ qtTrId("local_play_configuration")); });
    QObject::connect(dialog, &GameConfigurationDialog::applied, layer,
                     [layer, slot](const GameConfigurationResult& result) {
                         *slot = result;
                         layer->close(1);
                     });
    return futureOnClose(layer, slot);
}

LocalGameShellPage::LocalGameShellPage(BoardState* state, Accessors accessors, QWidget* parent)
    : QWidget(parent), accessors_(std::move(accessors)) {
    setObjectName(QStringLiteral("localGameShellPage"));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The page it grows from, on the same ground: its clock pill and its bare icon button.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("shellTopBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 8, 8);
    clock_ = new LocalClockBar({0, 0, true, false, 36, 12, 4});
    barRow->addWidget(clock_, 1);
    exit_ = localIconButton(0xe5d1, QStringLiteral("shellExit"), QString());  // fullscreen_exit
    followLookAndLanguage(exit_, [this] { exit_->setToolTip(/*% "Exit" */ qtTrId("local_play_exit")); });
    // localIconButton turns focus off; this turns it back on so that Exit can be reached and
    // pressed from the keyboard.
    exit_->setFocusPolicy(Qt::StrongFocus);
    connect(exit_, &QPushButton::clicked, this, &LocalGameShellPage::exitRequested);
    barRow->addWidget(exit_);
    column->addWidget(bar);
    XiangqiBoardV2::Params params;
    params.boardState = state;
    params.moveAnimationMs = 200;
    board_ = new XiangqiBoardV2(params);
    connect(board_, &XiangqiBoardV2::moveRequested, this, [this](BoardSquare from, BoardSquare to) {
        // The move goes to the game first, then the board is rebuilt from the state and the clock
        // refreshed, so the side to move changes at once and not up to 200 ms later at the next
        // tick.
        if (accessors_.onMove) accessors_.onMove(from, to);
        board_->rebuild();
        refreshNow();
    });
    // The board fills the rest short of the window's edges; a tall window
    // centres what it draws at the width (see resizeEvent).
    boardBox_ = new QVBoxLayout;
    boardBox_->setContentsMargins(8, 8, 8, 8);
    boardBox_->addWidget(board_);
    column->addLayout(boardBox_, 1);
    setFocusPolicy(Qt::StrongFocus);
    connect(&refresh_, &QTimer::timeout, this, &LocalGameShellPage::refreshNow);
    refresh_.start(200);
    refreshNow();
}

// Starts from the clock's current parameters and replaces four of them, which keeps the layout
// values given in the constructor. An accessor left empty falls back to a limited clock, zero time
// or red to move.
void LocalGameShellPage::refreshNow() {
    LocalClockBar::Params p = clock_->params();
    p.unlimited = accessors_.unlimited ? accessors_.unlimited() : false;
    p.redMs = accessors_.redTime ? accessors_.redTime() : 0;
    p.blackMs = accessors_.blackTime ? accessors_.blackTime() : 0;
    p.redToMove = accessors_.redToMove ? accessors_.redToMove() : true;
    clock_->setParams(p);
}

// Splits the spare height evenly above and below the board. For a 400 x 900 window with a 60 high
// bar, room is 900 - 60 - 16 = 824; if the board fits 384 of width in a height of 430, band is 394
// / 2 = 197 and the top margin 205. When the board needs all the room, band is 0 and the plain
// margin of 8 stays. The bar must remain the first item in the layout, as its height is read from
// there.
void LocalGameShellPage::resizeEvent(QResizeEvent* event) {
    const int room = height() - layout()->itemAt(0)->sizeHint().height() - 16;  // less the top bar
    const int band = std::max(0, room - board_->fittedHeight(std::max(0, width() - 16))) / 2;
    boardBox_->setContentsMargins(8, 8 + band, 8, 8 + band);
    QWidget::resizeEvent(event);
}

// Only asks to leave; whoever listens to exitRequested closes the page. Returning early leaves the
// key accepted, so a parent does not handle the same Escape again, while other keys take the
// default path.
void LocalGameShellPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        emit exitRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LocalGameShellPage::paintEvent(QPaintEvent*) {
    // The theme's page ground around the board: black bands were a hole in the light theme.
    QPainter p(this);
    // Built from the current height on each paint, so the foot colour meets the bottom edge at any
    // window size.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, themeTokenOf(this, ThemeToken::pageGroundTop));
    g.setColorAt(1, themeTokenOf(this, ThemeToken::pageGroundFoot));
    p.fillRect(rect(), g);
}

}  // namespace pelvaro

#include "moc_game_configuration_dialog.cpp"
