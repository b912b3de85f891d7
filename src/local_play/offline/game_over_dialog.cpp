#include "local_play/offline/game_over_dialog.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "local_play/offline/dialog_future.h"
#include "shared/widgets/widget_support.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

bool vietnameseNow() {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

struct Colors {
    QColor card, border, title, reasonInk, infoFill, infoBorder, infoInk, filled, onFilled;
};

Colors colorsFor(bool dark) {
    if (dark)
        return {QColor(0x1E, 0x24, 0x2B), QColor(0x3A, 0x44, 0x50), QColor(0xF1, 0xF3, 0xF5), QColor(0xC7, 0xD0, 0xDA),
                QColor(0x1C, 0x33, 0x4D), QColor(0x2E, 0x5A, 0x88), QColor(0x90, 0xCA, 0xF9), QColor(0xD4, 0xA8, 0x43),
                QColor(0x22, 0x18, 0x0C)};
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0xDD, 0xE1, 0xE6), QColor(0x1F, 0x29, 0x33), QColor(0x45, 0x52, 0x60),
            QColor(0xE3, 0xF2, 0xFD), QColor(0x90, 0xCA, 0xF9), QColor(0x15, 0x65, 0xC0), QColor(0x8D, 0x2F, 0x20),
            QColor(0xFF, 0xF8, 0xEC)};
}

QString css(const QColor& c) { return c.name(QColor::HexArgb); }

QIcon glyphIcon(uint codePoint, const QColor& color, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(kitIconFont(size));
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, kitIconGlyph(codePoint));
    return QIcon(pixmap);
}

}  // namespace

QString gameOverWinnerText(GameResult winner, bool vietnamese) {
    switch (winner) {
    case GameResult::whiteWins: return vietnamese ? QStringLiteral("Trắng thắng!") : QStringLiteral("White wins!");
    case GameResult::blackWins: return vietnamese ? QStringLiteral("Đen thắng!") : QStringLiteral("Black wins!");
    case GameResult::draw: break;
    }
    return vietnamese ? QStringLiteral("Hòa!") : QStringLiteral("Draw!");
}

QColor themedBackgroundColor(const QWidget* context) { return AppColors::of(context).background(); }
QColor themedSurfaceColor(const QWidget* context) { return AppColors::of(context).surface(); }

GameOverDialog::GameOverDialog(GameOverResult result, std::function<void()> onFindNewOpponent,
                               std::function<void()> onRequestNewGame, std::function<void()> onAnalyze,
                               std::function<void()> onBackToHome, QWidget* parent)
    : QWidget(parent), result_(result) {
    setObjectName(QStringLiteral("gameOverDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    headerBox_ = new QWidget;
    headerBox_->setObjectName(QStringLiteral("gameOverHeader"));
    headerBox_->setAttribute(Qt::WA_StyledBackground);
    auto* headerRow = new QHBoxLayout(headerBox_);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(10);
    icon_ = new QLabel(kitIconGlyph(result_.winner == GameResult::draw ? 0xe153 : 0xea23));
    icon_->setFont(kitIconFont(20));
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setFixedSize(34, 34);
    headerRow->addWidget(icon_);
    header_ = new QLabel;
    header_->setFont(kitTextFont(18, QFont::Bold));
    headerRow->addWidget(header_, 1);
    column->addWidget(headerBox_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(18, 16, 18, 18);
    body->setSpacing(12);
    winner_ = new QLabel;
    winner_->setObjectName(QStringLiteral("gameOverWinner"));
    winner_->setAlignment(Qt::AlignCenter);
    winner_->setFont(kitTextFont(22, QFont::Bold));
    body->addWidget(winner_);
    info_ = new QWidget;
    info_->setObjectName(QStringLiteral("gameOverInfo"));
    info_->setAttribute(Qt::WA_StyledBackground);
    auto* infoRow = new QHBoxLayout(info_);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoIcon_ = new QLabel(kitIconGlyph(0xe88e));
    infoIcon_->setFont(kitIconFont(20));
    infoRow->addWidget(infoIcon_);
    reason_ = new QLabel;
    reason_->setObjectName(QStringLiteral("gameOverReason"));
    reason_->setFont(kitTextFont(15, QFont::DemiBold));
    infoRow->addWidget(reason_, 1);
    body->addWidget(info_);

    const auto makeButton = [&](GameOverAction action, uint glyph, bool filled, std::function<void()> handler) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("gameOver_") + enumText(action));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        b->setFont(kitTextFont(15, QFont::DemiBold));
        b->setProperty("glyph", glyph);
        b->setProperty("filled", filled);
        b->setIconSize(QSize(18, 18));
        connect(b, &QPushButton::clicked, this, [handler] {
            if (handler) handler();
        });
        buttons_[int(action)] = b;
        return b;
    };
    body->addWidget(makeButton(GameOverAction::findNewOpponent, 0xe8b6, true, std::move(onFindNewOpponent)));
    body->addWidget(makeButton(GameOverAction::requestNewGame, 0xe042, true, std::move(onRequestNewGame)));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(makeButton(GameOverAction::analyze, 0xe85c, false, std::move(onAnalyze)), 1);
    pair->addWidget(makeButton(GameOverAction::backToHome, 0xe88a, false, std::move(onBackToHome)), 1);
    body->addLayout(pair);
    column->addLayout(body);
    followLookAndLanguage(this, [this] {
        restyle();
        retranslate();
    });
}

void GameOverDialog::restyle() {
    const Colors colors = colorsFor(AppColors::of(this).isDark());
    headerBox_->setStyleSheet(QStringLiteral("#gameOverHeader{background:%1;border-top-left-radius:16px;"
                                             "border-top-right-radius:16px;border-bottom:1px solid %2;}")
                                  .arg(css(themedBackgroundColor(this)), css(colors.border)));
    icon_->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:8px;}")
                             .arg(css(colors.filled), css(colors.onFilled)));
    header_->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(colors.title)));
    winner_->setStyleSheet(QStringLiteral("QLabel{color:%1;border:1.5px solid %2;border-radius:12px;padding:12px;}")
                               .arg(css(colors.title), css(colors.border)));
    info_->setStyleSheet(QStringLiteral("#gameOverInfo{background:%1;border:1px solid %2;border-radius:10px;}")
                             .arg(css(colors.infoFill), css(colors.infoBorder)));
    infoIcon_->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(colors.infoInk)));
    reason_->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(colors.infoInk)));
    for (QPushButton* b : buttons_) {
        const bool filled = b->property("filled").toBool();
        b->setIcon(glyphIcon(b->property("glyph").toUInt(), filled ? colors.onFilled : colors.title, 18));
        b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                                 "padding:8px 12px;}")
                                      .arg(css(colors.filled), css(colors.onFilled))
                                : QStringLiteral("QPushButton{background:%1;color:%2;border:1.5px solid %3;"
                                                 "border-radius:10px;padding:8px 12px;}")
                                      .arg(css(themedSurfaceColor(this)), css(colors.title), css(colors.border)));
    }
}

QString GameOverDialog::headerText() const {
    return vietnameseNow() ? QStringLiteral("Kết thúc ván cờ") : QStringLiteral("Game Over");
}
QString GameOverDialog::winnerText() const { return gameOverWinnerText(result_.winner, vietnameseNow()); }
QString GameOverDialog::reasonText() const { return localEndReasonText(result_.reason, vietnameseNow()); }

QPushButton* GameOverDialog::button(GameOverAction action) const {
    return int(action) < 4 ? buttons_[int(action)] : nullptr;
}

void GameOverDialog::retranslate() {
    const bool vi = vietnameseNow();
    header_->setText(headerText());
    winner_->setText(winnerText());
    reason_->setText(reasonText());
    const QString labels[4] = {vi ? QStringLiteral("Tìm đối thủ khác") : QStringLiteral("Find new opponent"),
                               vi ? QStringLiteral("Gửi lời mời chơi ván mới") : QStringLiteral("Send rematch request"),
                               vi ? QStringLiteral("Phân tích") : QStringLiteral("Analyze"),
                               vi ? QStringLiteral("Về trang chủ") : QStringLiteral("Back to Home")};
    for (int i = 0; i < 4; ++i) {
        buttons_[i]->setText(labels[i]);
    }
}

void GameOverDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

QSize GameOverDialog::sizeHint() const {
    const int width = 400;
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void GameOverDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors colors = colorsFor(AppColors::of(this).isDark());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, colors.card);
    p.setPen(QPen(colors.border, 1));
    p.drawPath(path);
}

QFuture<GameOverAction> showGameOverDialog(QWidget* context, const GameOverResult& result,
                                           std::function<void()> onAnalyze, std::function<void()> onBackToHome,
                                           std::function<void()> onRequestNewGame) {
    if (!context) return readyFuture(GameOverAction::dismissed);
    auto slot = std::make_shared<GameOverAction>(GameOverAction::dismissed);
    auto layerRef = std::make_shared<QPointer<ModalLayer>>();
    const auto wrap = [slot, layerRef](GameOverAction action, std::function<void()> then) {
        return [slot, layerRef, action, then] {
            ModalLayer* layer = *layerRef;
            if (!layer || layer->isClosing()) return;
            *slot = action;
            layer->close(int(action));
            if (then) then();
        };
    };
    auto* dialog = new GameOverDialog(result, wrap(GameOverAction::findNewOpponent, {}),
                                      wrap(GameOverAction::requestNewGame, std::move(onRequestNewGame)),
                                      wrap(GameOverAction::analyze, std::move(onAnalyze)),
                                      wrap(GameOverAction::backToHome, std::move(onBackToHome)));
    ModalLayer::Options options;
    options.barrier = QColor(0, 0, 0, 128);
    options.dismissible = false;
    options.transition = ModalLayer::Transition::fadeScale;
    options.label = QStringLiteral("game_over");
    options.shadows = {{QColor(0, 0, 0, 90), QPointF(0, 10), 30, 0}};
    options.shadowRadius = 16;
    auto* layer = new ModalLayer(context, dialog, options);
    *layerRef = layer;
    auto future = futureOnClose(layer, slot);
    layer->open();
    return future;
}

}  // namespace pelvaro

#include "moc_game_over_dialog.cpp"
