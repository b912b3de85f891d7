#include "local_play/offline/local_game_result_dialog.h"

#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "local_play/offline/local_dialog_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"

#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

QString localOutcomeTitle(LocalGameOutcome outcome) {
    switch (outcome) {
    case LocalGameOutcome::playerWin: return pickText(QStringLiteral("CHIẾN THẮNG!"), QStringLiteral("VICTORY!"));
    case LocalGameOutcome::aiWin:
    case LocalGameOutcome::opponentWin: return pickText(QStringLiteral("THUA CUỘC"), QStringLiteral("DEFEAT"));
    case LocalGameOutcome::draw: break;
    }
    return pickText(QStringLiteral("HÒA CỜ"), QStringLiteral("DRAW"));
}

QColor localOutcomeColor(LocalGameOutcome outcome, AppVisualStyle style) {
    const int column = style == AppVisualStyle::jade ? 0 : style == AppVisualStyle::classic ? 1 : 2;
    static const QRgb win[3] = {0xFF2D6A4F, 0xFF9B6A35, 0xFFE8C96A};
    static const QRgb loss[3] = {0xFFC62828, 0xFFB71C1C, 0xFFFF5252};
    static const QRgb draw[3] = {0xFF455A64, 0xFF37474F, 0xFFB0BEC5};
    switch (outcome) {
    case LocalGameOutcome::playerWin: return QColor::fromRgba(win[column]);
    case LocalGameOutcome::aiWin:
    case LocalGameOutcome::opponentWin: return QColor::fromRgba(loss[column]);
    case LocalGameOutcome::draw: break;
    }
    return QColor::fromRgba(draw[column]);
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
    const QColor titleColor = localOutcomeColor(params_.result.winner, visualStyleOf(this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    auto* badge = new QLabel(kitIconGlyph(outcomeIcon(params_.result.winner)));
    badge->setObjectName(QStringLiteral("resultBadge"));
    badge->setFont(kitIconFont(40));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(76, 76);
    badge->setStyleSheet(QStringLiteral("QLabel{background:rgba(%1,%2,%3,40);color:%4;border:2px solid %4;"
                                        "border-radius:38px;}")
                             .arg(titleColor.red())
                             .arg(titleColor.green())
                             .arg(titleColor.blue())
                             .arg(titleColor.name()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel* title = localDialogLabel(titleText(), titleColor, 28, QFont::Black);
    title->setObjectName(QStringLiteral("resultTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    if (!unlockedText().isEmpty()) {
        QLabel* unlocked = localDialogLabel(unlockedText(), palette.onAccent, 13, QFont::Bold);
        unlocked->setObjectName(QStringLiteral("resultUnlocked"));
        unlocked->setWordWrap(false);
        unlocked->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:10px;padding:3px 10px;}")
                                    .arg(palette.accent.name()));
        column->addWidget(unlocked, 0, Qt::AlignHCenter);
    }
    QLabel* reason = localDialogLabel(reasonText(), palette.ink, 16, QFont::DemiBold);
    reason->setObjectName(QStringLiteral("resultReason"));
    reason->setAlignment(Qt::AlignCenter);
    column->addWidget(reason);
    if (!levelText().isEmpty()) {
        QLabel* level = localDialogLabel(levelText(), palette.mutedInk, 14);
        level->setObjectName(QStringLiteral("resultLevel"));
        level->setAlignment(Qt::AlignCenter);
        column->addWidget(level);
    }
    column->addSpacing(8);
    QPushButton* replay = localFilledButton(pickText(QStringLiteral("Chơi lại"), QStringLiteral("Play Again")), palette, QStringLiteral("resultReplay"));
    buttons_ << replay;
    column->addWidget(replay);
    QPushButton* close = localOutlinedButton(params_.closeLabel.value_or(pickText(QStringLiteral("Về Home"), QStringLiteral("Back to Home"))), palette,
                                             QStringLiteral("resultClose"));
    buttons_ << close;
    column->addWidget(close);
    if (params_.onList) {
        QPushButton* list =
            localOutlinedButton(pickText(QStringLiteral("Chọn đối thủ khác"), QStringLiteral("Choose another opponent")), palette, QStringLiteral("resultList"));
        buttons_ << list;
        column->addWidget(list);
    }
}

QString LocalGameResultDialog::titleText() const { return localOutcomeTitle(params_.result.winner); }

QString LocalGameResultDialog::reasonText() const {
    const AppLocalizations* table = AppLocalizations::current();
    return localEndReasonText(params_.result.reason, table && table->isVietnamese());
}

QString LocalGameResultDialog::levelText() const {
    return params_.result.level ? QStringLiteral("Bot Level ") + QString::number(*params_.result.level) : QString();
}

QString LocalGameResultDialog::unlockedText() const {
    if (!params_.result.unlockedNextLevel) return {};
    return QStringLiteral("Level ") + QString::number(params_.result.level.value_or(0) + 1) +
           pickText(QStringLiteral(" đã mở khóa!"), QStringLiteral(" unlocked!"));
}

QSize LocalGameResultDialog::sizeHint() const {
    const int width = 400;
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void LocalGameResultDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalDialogCard(p, rect(), localDialogPalette(this), 20);
}

QFuture<void> showLocalGameResultDialog(QWidget* context, const LocalGameResult& result,
                                        std::function<void()> onClose, std::function<void()> onReplay,
                                        std::function<void()> onList, std::optional<QString> closeLabel,
                                        int transitionMs) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (!context) {
        promise->finish();
        return promise->future();
    }
    LocalGameResultDialog::Params params{result, onReplay, onClose, onList, closeLabel, transitionMs};
    auto* dialog = new LocalGameResultDialog(params);
    ModalLayer::Options options;
    options.barrier = QColor(0, 0, 0, 153);
    options.dismissible = false;
    options.durationMs = transitionMs;
    options.reverseDurationMs = 150;
    options.transition = ModalLayer::Transition::popScale;
    options.label = QStringLiteral("local_game_result");
    auto* layer = new ModalLayer(context, dialog, options);
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant&) { promise->finish(); });
    const QList<std::function<void()>> actions{onReplay, onClose, onList};
    const QList<QPushButton*> buttons = dialog->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        std::function<void()> action = actions.value(i);
        QObject::connect(buttons[i], &QPushButton::clicked, layer, [layer, action] {
            if (layer->isClosing()) return;
            layer->close(1);
            if (action) action();
        });
    }
    layer->open();
    return promise->future();
}

}  // namespace pelvaro

#include "moc_local_game_result_dialog.cpp"
