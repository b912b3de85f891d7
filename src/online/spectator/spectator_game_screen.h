#pragma once

// The watched game: header, board, the two players with their clocks, the
// result, the replay bar, and the Moves and Chat tabs.

#include "core/provider_container.h"
#include "online/spectator/spectator_game_state.h"

#include <QFont>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pelvaro {

class MoveHistoryPanel;
class UserAvatar;
class XiangqiBoardV2;

// The red / black card of the players row.
class SpectatorPlayerCard : public QWidget {
public:
    SpectatorPlayerCard(bool red, QWidget* parent);
    void show(const std::optional<RoomPlayer>& player, qint64 timeMs, qint64 baseMs, bool toMove);
    QString nameText() const { return name_; }
    QString eloText() const;
    QString clockText() const;
    // The clock border: red below 30 s on the side to move.
    QColor clockBorder() const;
    void tap();
    // The player card opens on the rule set being watched.
    void setHiddenGame(bool hidden) { hiddenGame_ = hidden; }
    // Loads the fonts the cards are drawn in, before the first is shown.
    void prepareFonts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QFont& clockFont();
    static QFont nameFont();
    static QFont eloFont();

    bool red_;
    bool hiddenGame_ = false;
    std::optional<RoomPlayer> player_;
    QString name_;
    qint64 timeMs_ = 0;
    qint64 baseMs_ = 300000;
    bool toMove_ = false;
    UserAvatar* avatar_ = nullptr;
    QFont clockFont_;
};

// The result banner's title and reason in the active language.
QString spectatorResultTitle(const RoomGameResult& result, const std::optional<RoomPlayer>& red,
                             const std::optional<RoomPlayer>& black);
QString spectatorReasonText(TerminationReason reason);

class SpectatorGameScreen : public QWidget {
    Q_OBJECT
public:
    SpectatorGameScreen(ProviderContainer& container, QString roomId, std::optional<QString> gameId = {},
                        QWidget* parent = nullptr);
    ~SpectatorGameScreen() override;

    SpectatorGameScreenState& state() { return *state_; }

    // What is shown (for tests).
    QString titleText() const;
    QString subtitleText() const;
    QString viewersText() const;
    QString errorText() const;
    QString bannerText() const;  // empty without a result
    QString positionText() const;
    QString movesTabText() const;
    QString chatTabText() const;
    bool showsConnecting() const;
    bool showsError() const;
    // The room was gone when the join came: the ended panel.
    bool showsEnded() const;
    QString endedText() const;
    QPushButton* endedButton() const { return endedBack_; }
    bool showsGame() const;
    QList<QWidget*> chatRows() const;
    SpectatorPlayerCard* redCard() const { return redCard_; }
    SpectatorPlayerCard* blackCard() const { return blackCard_; }
    QPushButton* previousButton() const { return prev_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* retryButton() const { return retry_; }
    QLineEdit* input() const { return input_; }
    QPushButton* sendButton() const { return send_; }
    QWidget* stickerRow() const { return stickers_; }
    MoveHistoryPanel* moveList() const { return moveList_; }
    void showTab(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeChatRows();
    void buildEndedView();
    void retranslateEnded();
    void buildGameView();
    QWidget* buildHeader();
    void buildResultAndReplay();
    void buildMovesAndChat();
    QWidget* buildChatPage();
    // The surfaces and inks of the views the screen built.
    void applyLook();
    void render();
    // The game view's contents from the state, shown or not.
    void renderGame();
    // Lays the hidden game view out and starts its move list's card.
    void prepareGameAhead();
    void renderChat();
    void close();

    ProviderContainer& container_;
    std::unique_ptr<SpectatorGameScreenState> state_;
    QStackedWidget* body_;
    QWidget* connecting_;
    QWidget* errorView_;
    QLabel* errorLabel_;
    QPushButton* retry_;
    QWidget* endedView_;
    QLabel* endedTitle_;
    QLabel* endedLabel_;
    QPushButton* endedBack_;
    QWidget* game_;
    QBoxLayout* main_;
    QVBoxLayout* side_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* viewers_;
    XiangqiBoardV2* board_ = nullptr;
    SpectatorPlayerCard* redCard_;
    SpectatorPlayerCard* blackCard_;
    QWidget* banner_;
    QLabel* bannerLabel_;
    QWidget* replayBar_;
    QPushButton* prev_;
    QPushButton* play_;
    QPushButton* next_;
    QLabel* position_;
    QWidget* tabBar_;
    QPushButton* movesTab_;
    QPushButton* chatTab_;
    QStackedWidget* pages_;
    MoveHistoryPanel* moveList_;
    QWidget* chatPage_;
    QScrollArea* chatScroll_;
    QWidget* chatList_;
    QVBoxLayout* chatLayout_;
    QLabel* chatEmpty_;
    QWidget* stickers_;
    QWidget* phrases_;
    QLineEdit* input_;
    QPushButton* send_;
    int shownChat_ = 0;
    int shownMoves_ = -1;
};

}  // namespace pelvaro
