/*
 * Builds the card's controls, wires their taps to an OnlinePlayState and copies that state's
 * values back into them. A tap on a game kind does not move the mark by itself: the state takes
 * it, emits changed, and refresh sets game type, preset and the starting flag on the controls.
 * Language and visual style arrive through two container listeners of their own. Sizes run from
 * the panel's resizeEvent to the surface and on to content_, whose resize the event filter turns
 * into layoutContent, which places the controls by hand.
 */
#include "online/lobby/online_play_panel.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"
#include "shared/widgets/widget_support.h"

#include "core/app_localizations.h"
#include "online/lobby/play_panel_controls.h"
#include "online/lobby/time_settings_dialog.h"
#include "shared/widgets/ornate_background_button.h"
#include "shared/widgets/ornate_types.h"
#include "core/theme_controller.h"
#include "shell/popups/modal_layer.h"

#include <QEvent>
#include <QResizeEvent>

namespace pelvaro {

namespace {

constexpr uint kIconHistory = 0xE889;
constexpr uint kIconLiveTv = 0xE639;

QString gameIcon(OnlineGameMode mode) {
    return mode == OnlineGameMode::hidden ? QStringLiteral("assets/images/Icons/hide.webp")
                                          : QStringLiteral("assets/images/Icons/king.webp");
}

// The frame of the panel and of its start button in the visual style's own
// colour: gold for classic, the designer's jade and royal blue for the others.
std::optional<QColor> styleFrameColor(AppVisualStyle style) {
    const QString key = style == AppVisualStyle::jade    ? QStringLiteral("jade")
                        : style == AppVisualStyle::royal ? QStringLiteral("royal_blue")
                                                         : QString();
    // No match returns none, and PlayNowButton then uses its own bright gold for the frame.
    for (const NamedFrameColor& named : namedFrameColors())
        if (named.key == key) return named.color;
    return std::nullopt;
}

}  // namespace

OnlinePlayPanel::OnlinePlayPanel(ProviderContainer& container, OnlinePlayState::Hooks hooks, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("onlinePlayPanel"));
    // Comes first because the controls below are built from its game type and preset.
    state_ = new OnlinePlayState(container_, std::move(hooks), this);

    content_ = new QWidget;
    content_->installEventFilter(this);
    chooser_ = new GameKindChooser(state_->gameType(), [this](OnlineGameMode mode) { state_->chooseGameType(mode); },
                                   content_);
    timeChip_ = new TimePresetPill(state_->selectedPreset().key, [this] { openTimeSettings(); }, content_);
    timeChip_->setObjectName(QStringLiteral("home.online.time"));
    play_ = new PlayNowButton(gameIcon(state_->gameType()), QString(), false, [this] { state_->playNow(); }, content_);
    history_ = new PanelActionButton(QStringLiteral("home.online.history"), kIconHistory, QString(),
                                     [this] { state_->openHistory(); }, content_);
    watch_ = new PanelActionButton(QStringLiteral("home.online.watch"), kIconLiveTv, QString(),
                                   [this] { state_->openWatchChess(); }, content_);

    OrnateSurfaceOptions options;
    options.id = QStringLiteral("home.online.panel");
    options.assetPath = QStringLiteral("assets/images/home/onlineBG.webp");
    options.overlayColor = fixedRole(ThemeToken::darkBrownGround, 70 / 255.);
    // All five controls must exist by now: once content_ is given a size, the filter runs
    // layoutContent, which uses them unchecked.
    surface_ = new OrnateSurface(options, content_, {}, this);

    connect(state_, &OnlinePlayState::changed, this, &OnlinePlayPanel::refresh);
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { retranslate(); });
    container_.listen(visualStyleProvider, this, [this](const auto&) { followStyle(); });
    // The play, history and watch buttons were built with empty labels and no frame colour is set
    // yet, so each update runs once here.
    retranslate();
    followStyle();
    refresh();
    // Last, so that a restored choice reaches refresh through the changed connection even if the
    // hook answers at once.
    state_->startRestore();
}

TimeSettingsDialog* OnlinePlayPanel::timeSettingsDialog() const {
    // Null once the layer is gone; a layer that is still closing is found here too.
    return dialogLayer_ ? qobject_cast<TimeSettingsDialog*>(dialogLayer_->content()) : nullptr;
}

void OnlinePlayPanel::openTimeSettings() {
    // A layer that is closing no longer blocks a new one; without this test a second call would
    // stack two dialogs.
    if (dialogLayer_ && !dialogLayer_->isClosing()) return;
    QPointer<OnlinePlayPanel> self(this);
    dialogLayer_ = showTimeSettingsDialog(window(), state_->selectedPreset(), state_->moveTimeLimitMs(),
                                          [self](const TimeControlPreset& preset, qint64 limit) {
                                              if (!self) return;
                                              // Applied before closing. The layer is tested
                                              // because dialogLayer_ clears itself when the layer
                                              // is deleted.
                                              self->state_->applyTimeSettings(preset, limit);
                                              if (self->dialogLayer_) self->dialogLayer_->close();
                                          },
                                          this);
}

// Runs on every changed signal, whichever value moved. That restarts no animation, since the
// options return early when their selection is the same.
void OnlinePlayPanel::refresh() {
    chooser_->setSelected(state_->gameType());
    timeChip_->setLabel(state_->selectedPreset().key);
    play_->setImagePath(gameIcon(state_->gameType()));
    play_->setSearching(state_->isStarting());
}

void OnlinePlayPanel::retranslate() {
    chooser_->option(0)->setLabel(/*% "Xiangqi" */ qtTrId("common_xiangqi"));
    chooser_->option(1)->setLabel(hiddenVariantName());
    // The chooser divides its width by the label lengths and setLabel only repaints, so the split
    // is computed again after both labels are in.
    chooser_->relayout();
    play_->setLabel(/*% "Play Now" */ qtTrId("online_play_now"));
    history_->setLabel(/*% "History" */ qtTrId("common_history"));
    watch_->setLabel(/*% "Watch Chess" */ qtTrId("online_watch_chess"));
}

void OnlinePlayPanel::followStyle() {
    const std::optional<QColor> frame = styleFrameColor(container_.read(visualStyleProvider));
    // A copy of the current options, so the id, picture and overlay set in the constructor are
    // kept when the frame colour changes.
    OrnateSurfaceOptions options = surface_->options();
    if (options.frameColor != frame) {
        options.frameColor = frame;
        surface_->setOptions(options);
    }
    play_->setFrameColor(frame);
}

void OnlinePlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    surface_->setGeometry(rect());
}

bool OnlinePlayPanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base filter returns false, so content_ still gets its
    // resize.
    if (watched == content_ && event->type() == QEvent::Resize) layoutContent();
    return QWidget::eventFilter(watched, event);
}

void OnlinePlayPanel::layoutContent() {
    // Rows in fixed shares of the card's height, so the card shrinks with the home column.
    const QRectF area = QRectF(content_->rect());
    const qreal h = area.height();
    const qreal padX = qMax<qreal>(10, area.width() * 0.055);
    const qreal padY = qMax<qreal>(8, h * 0.1);
    const qreal topH = h * 0.22, playH = h * 0.3, bottomH = h * 0.19;
    // At 400 × 200 padY is 20 and the rows are 44, 60 and 38, so the gap is (200 - 40 - 142) / 2 =
    // 9 and the height is filled exactly. Under about 55 px the 8 px padding leaves nothing over,
    // and the gap stays at 0 instead of pulling the rows over each other.
    const qreal gap = qMax<qreal>(0, (h - 2 * padY - topH - playH - bottomH) / 2);
    const qreal inner = area.width() - 2 * padX;
    qreal y = padY;
    const qreal chooserW = inner * 0.68;
    chooser_->setGeometry(QRectF(padX, y, chooserW, topH).toRect());
    // At a width of 400 padX is 22 and inner 356: the chooser takes 242 and the chip gets what is
    // left after an 8 px space, 106.
    timeChip_->setGeometry(QRectF(padX + chooserW + 8, y, inner - chooserW - 8, topH).toRect());
    y += topH + gap;
    play_->setGeometry(QRectF(padX, y, inner, playH).toRect());
    y += playH + gap;
    const qreal half = (inner - 10) / 2;
    history_->setGeometry(QRectF(padX, y, half, bottomH).toRect());
    watch_->setGeometry(QRectF(padX + half + 10, y, half, bottomH).toRect());
}

}  // namespace pelvaro

#include "moc_online_play_panel.cpp"
