/*
 * Shows how a local game ended, with buttons for what comes next. The constructor lays out the
 * widgets without texts, and applyLook fills in texts and colours, again whenever the look or
 * language changes and when the dialog is shown. showLocalGameResultDialog puts the dialog on a
 * modal layer, ties the callbacks to the buttons and returns a future that finishes when the layer
 * has closed. The buttons are known by their position in one list, which has to stay the same in
 * the constructor, applyLook and the show function.
 */
#include "local_play/offline/local_game_result_dialog.h"

#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "local_play/offline/local_dialog_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

// A win of the AI and one of the second player read the same, as both are defeats seen from the
// player's side.
QString localOutcomeTitle(LocalGameOutcome outcome) {
    switch (outcome) {
    case LocalGameOutcome::playerWin: return /*% "VICTORY!" */ qtTrId("local_play_victory");
    case LocalGameOutcome::aiWin:
    case LocalGameOutcome::opponentWin: return /*% "DEFEAT" */ qtTrId("local_play_defeat");
    case LocalGameOutcome::draw: break;
    }
    return /*% "DRAW" */ qtTrId("local_play_draw");
}

// Gives the token rather than a colour, so applyLook can hand it on to the widgets and
// localOutcomeColor can resolve it for a given theme.
ThemeToken localOutcomeInk(LocalGameOutcome outcome) {
    switch (outcome) {
    case LocalGameOutcome::playerWin: return ThemeToken::outcomeWinInk;
    case LocalGameOutcome::aiWin:
    case LocalGameOutcome::opponentWin: return ThemeToken::outcomeLossInk;
    case LocalGameOutcome::draw: break;
    }
    return ThemeToken::outcomeDrawInk;
}

QColor localOutcomeColor(LocalGameOutcome outcome, AppVisualStyle style, bool dark) {
    return themeToken(dark ? Brightness::dark : Brightness::light, style, localOutcomeInk(outcome));
}

namespace {
uint outcomeIcon(LocalGameOutcome outcome) {
    switch (outcome) {
    case LocalGameOutcome::playerWin: return 0xea23;  // trophy
    case LocalGameOutcome::aiWin:
    case LocalGameOutcome::opponentWin: return 0xe811;  // sad face
    case LocalGameOutcome::draw: break;
    }
    return 0xe153;  // flag
}
}  // namespace

LocalGameResultDialog::LocalGameResultDialog(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("localGameResultDialog"));
    const LocalDialogPalette palette = localDialogPalette(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    badge_ = new QLabel(kitIconGlyph(outcomeIcon(params_.result.winner)));
    badge_->setObjectName(QStringLiteral("resultBadge"));
    badge_->setFont(kitIconFont(40));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFixedSize(76, 76);
    column->addWidget(badge_, 0, Qt::AlignHCenter);
    title_ = localDialogLabel(QString(), LocalDialogRole::ink, 28, QFont::Black);
    title_->setObjectName(QStringLiteral("resultTitle"));
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    // unlocked_, like level_ further down, stays null when there is nothing to show, and applyLook
    // tests for that.
    if (params_.result.unlockedNextLevel) {
        unlocked_ = localDialogLabel(QString(), LocalDialogRole::onAccent, 13, QFont::Bold);
        unlocked_->setObjectName(QStringLiteral("resultUnlocked"));
        // Kept on one line, so the centred label is as wide as its text.
        unlocked_->setWordWrap(false);
        column->addWidget(unlocked_, 0, Qt::AlignHCenter);
    }
    reason_ = localDialogLabel(QString(), LocalDialogRole::ink, 16, QFont::DemiBold);
    reason_->setObjectName(QStringLiteral("resultReason"));
    reason_->setAlignment(Qt::AlignCenter);
    column->addWidget(reason_);
    if (params_.result.level) {
        level_ = localDialogLabel(QString(), LocalDialogRole::mutedInk, 14);
        level_->setObjectName(QStringLiteral("resultLevel"));
        level_->setAlignment(Qt::AlignCenter);
        column->addWidget(level_);
    }
    column->addSpacing(8);
    // The order in which buttons are appended is replay, close, list. A new button put between
    // them would shift the texts in applyLook and the actions in showLocalGameResultDialog.
    QPushButton* replay = localFilledButton(QString(), palette, QStringLiteral("resultReplay"));
    buttons_ << replay;
    column->addWidget(replay);
    QPushButton* close = localOutlinedButton(QString(), palette, QStringLiteral("resultClose"));
    buttons_ << close;
    column->addWidget(close);
    if (params_.onList) {
        QPushButton* list = localOutlinedButton(QString(), palette, QStringLiteral("resultList"));
        buttons_ << list;
        column->addWidget(list);
    }
    // Registered last, because applyLook writes to the widgets created above.
    followLookAndLanguage(this, [this] { applyLook(); });
}

void LocalGameResultDialog::applyLook() {
    // The palette is fetched anew on each call, since the theme may have changed after
    // construction.
    const LocalDialogPalette palette = localDialogPalette(this);
    const ThemeToken outcome = localOutcomeInk(params_.result.winner);
    setInk(badge_, outcome);
    setSurface(badge_, {outcome, outcome, std::nullopt, 38, 40 / 255.0, 1});
    title_->setText(titleText());
    setLocalLabelInk(title_, outcome);
    if (unlocked_) {
        unlocked_->setText(unlockedText());
        setInk(unlocked_, LocalDialogRole::onAccent);
        setSurface(unlocked_, {LocalDialogRole::accent, LocalDialogRole::accent, std::nullopt, 10, -1, 0, QMargins(10, 3, 10, 3)});
    }
    reason_->setText(reasonText());
    setLocalLabelInk(reason_, LocalDialogRole::ink);
    if (level_) {
        level_->setText(levelText());
        setLocalLabelInk(level_, LocalDialogRole::mutedInk);
    }
    buttons_[0]->setText(/*% "Play Again" */ qtTrId("local_play_play_again"));
    styleLocalFilledButton(buttons_[0], palette);
    // The caller's label is a finished text and stays as given when the language changes; the
    // default is translated again.
    buttons_[1]->setText(params_.closeLabel.value_or(/*% "Back to Home" */ qtTrId("local_play_back_home")));
    styleLocalOutlinedButton(buttons_[1], palette);
    // The third button exists only when a list action was given, so the count is tested before the
    // index is used.
    if (buttons_.size() > 2) {
        buttons_[2]->setText(/*% "Choose Another Opponent" */ qtTrId("local_play_choose_another_opponent"));
        styleLocalOutlinedButton(buttons_[2], palette);
    }
    // Texts in another language can need more or less room, so the parent is told to ask for the
    // size again.
    if (layout()) updateGeometry();
}

QString LocalGameResultDialog::titleText() const { return localOutcomeTitle(params_.result.winner); }

QString LocalGameResultDialog::reasonText() const {
    const AppLocalizations* table = AppLocalizations::current();
    // Without a language table the reason is given in the non-Vietnamese text.
    return localEndReasonText(params_.result.reason, table && table->isVietnamese());
}

QString LocalGameResultDialog::levelText() const {
    // The number is simply appended, so the translation has to end with its own space: "Bot Level
    // " and 3 give "Bot Level 3".
    return params_.result.level ? /*% "Bot Level " */ qtTrId("local_play_bot_level") + QString::number(*params_.result.level) : QString();
}

QString LocalGameResultDialog::unlockedText() const {
    if (!params_.result.unlockedNextLevel) return {};
    // The level in the result is the one just played, and the next one is announced: 3 gives
    // "Level 4 unlocked!". A missing level counts as 0 and gives "Level 1 unlocked!". The spaces
    // around the number belong to the two translations.
    return /*% "Level " */ qtTrId("local_play_level") + QString::number(params_.result.level.value_or(0) + 1) +
           (/*% " unlocked!" */ qtTrId("local_play_unlocked"));
}

QSize LocalGameResultDialog::sizeHint() const {
    const int width = 400;
    // heightForWidth gives -1 when nothing in the layout depends on the width; the larger of the
    // two values then falls back to the ordinary height.
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void LocalGameResultDialog::showEvent(QShowEvent* event) {
    applyLook();
    QWidget::showEvent(event);
}

void LocalGameResultDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalDialogCard(p, rect(), localDialogPalette(this), 20);
}

QFuture<void> showLocalGameResultDialog(QWidget* context, const LocalGameResult& result,
                                        std::function<void()> onClose, std::function<void()> onReplay,
                                        std::function<void()> onList, std::optional<QString> closeLabel,
                                        int transitionMs) {
    // Shared, so that the promise lives on in the closed handler after this function has returned.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Without a widget to show it over, no dialog appears, no callback runs and the future is
    // already finished.
    if (!context) {
        promise->finish();
        return promise->future();
    }
    // The struct takes replay before close, while this function's parameters have close before
    // replay. Both are the same type, so the compiler would not notice a swap.
    LocalGameResultDialog::Params params{result, onReplay, onClose, onList, closeLabel, transitionMs};
    auto* dialog = new LocalGameResultDialog(params);
    ModalLayer::Options options;
    // The dark theme's token is used in either theme, so the barrier looks the same in both.
    options.barrier = themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::shadowBase);  // black at 0.6
    options.dismissible = false;
    options.durationMs = transitionMs;
    options.reverseDurationMs = 150;
    options.transition = ModalLayer::Transition::popScale;
    options.label = QStringLiteral("local_game_result");
    auto* layer = new ModalLayer(context, dialog, options);
    // Connected before the layer opens, so the closing cannot be missed.
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant&) { promise->finish(); });
    // Same order as the dialog's buttons, which are matched to these actions by index below.
    const QList<std::function<void()>> actions{onReplay, onClose, onList};
    const QList<QPushButton*> buttons = dialog->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        std::function<void()> action = actions.value(i);
        QObject::connect(buttons[i], &QPushButton::clicked, layer, [layer, action] {
            // A click while the layer is closing is ignored; otherwise a quick double click would
            // run the action twice.
            if (layer->isClosing()) return;
            layer->close(1);
            // Runs right after the call to close and does not wait for the returned future. A
            // button whose action is empty just closes the dialog.
            if (action) action();
        });
    }
    layer->open();
    return promise->future();
}

}  // namespace pelvaro

#include "moc_local_game_result_dialog.cpp"
