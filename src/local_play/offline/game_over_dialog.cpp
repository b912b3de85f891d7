/*
 * Builds the result card of a finished local game and shows it over a page in a modal layer. The
 * widget knows nothing of that layer: its buttons just call the handlers given to the constructor.
 * showGameOverDialog() supplies handlers that record the chosen action in a shared slot, close the
 * layer and then run the page's own callback, while the returned future is tied to the same layer
 * and slot. Colours and texts are applied apart from construction, in restyle() and retranslate(),
 * so a theme or language change reuses the existing labels and buttons.
 */
#include "local_play/offline/game_over_dialog.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "local_play/local_look.h"
#include "local_play/offline/dialog_future.h"
#include "local_play/offline/local_dialog_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// With no current localization table the answer is false, so callers then ask for the
// non-Vietnamese text.
bool vietnameseNow() {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

}  // namespace

QString gameOverWinnerText(GameResult winner, bool vietnamese) {
    switch (winner) {
    // The first side to move is Red in Xiangqi, whatever the result's name.
    case GameResult::whiteWins: return translatedText(/*% "Red wins!" */ QT_TRID_NOOP("game_over_white_wins"), vietnamese);
    // A draw leaves the switch and takes the text after it, which also gives any unexpected value
    // a return.
    case GameResult::blackWins: return translatedText(/*% "Black wins!" */ QT_TRID_NOOP("game_over_black_wins"), vietnamese);
    case GameResult::draw: break;
    }
    return translatedText(/*% "Draw!" */ QT_TRID_NOOP("game_over_draw"), vietnamese);
}

QColor themedBackgroundColor(const QWidget* context) { return AppColors::of(context).background(); }
QColor themedSurfaceColor(const QWidget* context) { return AppColors::of(context).surface(); }

// The handlers are moved into the buttons, and an empty one leaves a button that does nothing when
// clicked. The title, winner and reason labels and the buttons are created without text, which
// retranslate() fills in.
GameOverDialog::GameOverDialog(GameOverResult result, std::function<void()> onFindNewOpponent,
                               std::function<void()> onRequestNewGame, std::function<void()> onAnalyze,
                               std::function<void()> onBackToHome, QWidget* parent)
    : QWidget(parent), result_(result) {
    setObjectName(QStringLiteral("gameOverDialog"));
    // paintEvent() fills only a rounded card, so the corners outside it have to stay transparent.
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
    // The glyph depends on result_ alone, which nothing changes after construction, so restyle()
    // renews its colours but not the glyph.
    icon_ = new QLabel(kitIconGlyph(result_.winner == GameResult::draw ? 0xe153 : 0xea23));
    icon_->setFont(kitIconFont(20));
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setFixedSize(34, 34);
    headerRow->addWidget(icon_);
    header_ = new QLabel;
    header_->setFont(kitTextFont(18, QFont::Bold));
    headerRow->addWidget(header_, 1);
    column->addWidget(headerBox_);

    // This layout has no parent yet; the widgets put in it become children of the dialog when it
    // is added to the column below.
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

    // Makes one button and files it in buttons_ under its action's number. The four actions with a
    // button must therefore keep the numbers 0 to 3, ahead of dismissed.
    const auto makeButton = [&](GameOverAction action, uint glyph, bool filled, std::function<void()> handler) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("gameOver_") + enumText(action));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        b->setFont(kitTextFont(15, QFont::DemiBold));
        // Glyph and fill are kept as properties because restyle() needs them each time it rebuilds
        // the icon and surface.
        b->setProperty("glyph", glyph);
        b->setProperty("solidAction", filled);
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
    // This comes last because both functions use every label and go through all four entries of
    // buttons_ without a null check.
    followLookAndLanguage(this, [this] {
        restyle();
        retranslate();
    });
}

// The local dialogs' wood card: a header band over the card, an outlined winner line and a note box.
void GameOverDialog::restyle() {
    // The band of colour behind the header is drawn by paintEvent(), within the card's rounded
    // outline.
    setBareSurface(headerBox_);
    setInk(icon_, LocalDialogRole::onAccent);
    setSurface(icon_, {LocalDialogRole::accent, LocalDialogRole::accent, std::nullopt, 8, -1, 0});
    setInk(header_, LocalDialogRole::ink);
    setInk(winner_, LocalDialogRole::ink);
    setSurface(winner_, {LocalDialogRole::field, LocalDialogRole::border, std::nullopt, 12, 0, -1, QMargins(12, 12, 12, 12)});
    setSurface(info_, {LocalDialogRole::field, LocalDialogRole::border, std::nullopt, 10});
    setInk(infoIcon_, ThemeToken::woodAccentInk);
    setInk(reason_, ThemeToken::woodAccentInk);
    for (QPushButton* b : buttons_) {
        const bool filled = b->property("solidAction").toBool();
        const ThemeToken ink = filled ? LocalDialogRole::onAccent : LocalDialogRole::ink;
        // The icon is made in one resolved colour, so it has to be built again whenever the theme
        // changes, in the same ink as the button's text.
        b->setIcon(kitGlyphIcon(b->property("glyph").toUInt(), localToken(this, ink), 18));
        setInk(b, ink);
        setSurface(b, filled ? SurfaceRoles{LocalDialogRole::accent, LocalDialogRole::accent, ThemeToken::gold, 10, -1, 0,
                                            QMargins(12, 8, 12, 8)}
                             : SurfaceRoles{LocalDialogRole::field, LocalDialogRole::border, LocalDialogRole::accent, 10, -1,
                                            -1, QMargins(12, 8, 12, 8)});
    }
}

QString GameOverDialog::headerText() const {
    return /*% "Game Over" */ qtTrId("game_over_title");
}
// The language is looked up on each call, so retranslate() gets the text for the language in force
// at that moment.
QString GameOverDialog::winnerText() const { return gameOverWinnerText(result_.winner, vietnameseNow()); }
QString GameOverDialog::reasonText() const { return localEndReasonText(result_.reason, vietnameseNow()); }

// dismissed is number 4 and has no button, so it gives null; callers must allow for that.
QPushButton* GameOverDialog::button(GameOverAction action) const {
    return int(action) < 4 ? buttons_[int(action)] : nullptr;
}

void GameOverDialog::retranslate() {
    header_->setText(headerText());
    winner_->setText(winnerText());
    reason_->setText(reasonText());
    // The order must match GameOverAction, since label i goes to buttons_[i]; for example index 2
    // is analyze.
    const QString labels[4] = {/*% "Find new opponent" */ qtTrId("local_play_find_new_opponent"),
                               /*% "Send rematch request" */ qtTrId("local_play_send_rematch_request"),
                               /*% "Analyze" */ qtTrId("game_over_analyze"),
                               /*% "Back to Home" */ qtTrId("game_over_back_to_home")};
    for (int i = 0; i < 4; ++i) {
        buttons_[i]->setText(labels[i]);
    }
}

void GameOverDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// The width is always 400. A layout whose items do not depend on width answers -1 to
// heightForWidth(), and the larger of the two values then falls back to the layout's ordinary
// hint.
QSize GameOverDialog::sizeHint() const {
    const int width = 400;
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void GameOverDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const LocalDialogPalette palette = localDialogPalette(this);
    paintLocalDialogCard(p, rect(), palette, 16);
    // The same outline as the card painted above: inset by 1 with radius 16. If one changes, the
    // other must follow or the band will no longer fit the corners.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    const QRectF band = QRectF(headerBox_->geometry()).adjusted(1, 1, -1, 0);
    p.save();
    // The band is a plain rectangle, so without the clip it would stick out past the rounded top
    // corners.
    p.setClipPath(card);
    p.fillRect(band, palette.headerBand);
    p.setPen(QPen(palette.border, 1));
    p.drawLine(band.bottomLeft(), band.bottomRight());
    p.restore();
}

// Without a context no dialog is made and the future is already finished with dismissed. There is
// no callback for findNewOpponent, so a caller learns of that choice from the future alone.
QFuture<GameOverAction> showGameOverDialog(QWidget* context, const GameOverResult& result,
                                           std::function<void()> onAnalyze, std::function<void()> onBackToHome,
                                           std::function<void()> onRequestNewGame) {
    if (!context) return readyFuture(GameOverAction::dismissed);
    // Starts as dismissed, the value that remains if the layer goes away without a button having
    // been clicked.
    auto slot = std::make_shared<GameOverAction>(GameOverAction::dismissed);
    // The handlers are needed to build the dialog, and the dialog to build the layer. They
    // therefore share this cell, which is filled once the layer exists.
    auto layerRef = std::make_shared<QPointer<ModalLayer>>();
    const auto wrap = [slot, layerRef](GameOverAction action, std::function<void()> then) {
        return [slot, layerRef, action, then] {
            ModalLayer* layer = *layerRef;
            // A second click while the layer is closing is ignored, so one dialog records one
            // action and runs at most one callback. The pointer is null once the layer has been
            // destroyed.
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
    options.barrier = fixedToken(ThemeToken::shadow, 0.5);
    options.dismissible = false;
    options.transition = ModalLayer::Transition::fadeScale;
    options.label = QStringLiteral("game_over");
    options.shadows = {{fixedToken(ThemeToken::shadow, 0.35), QPointF(0, 10), 30, 0}};
    options.shadowRadius = 16;
    auto* layer = new ModalLayer(context, dialog, options);
    *layerRef = layer;
    // The future is attached before the layer opens, so no close can come before it is listening.
    auto future = futureOnClose(layer, slot);
    layer->open();
    return future;
}

}  // namespace pelvaro

#include "moc_game_over_dialog.cpp"
