#pragma once

// The watched game's state, without a view: joining as a spectator (or the
// replay of a finished game), each room event applied to the boards, clocks,
// move list, players, result and chat, the replay controls, and catching up
// with the room after a drop.

#include "core/provider_container.h"
#include "online/live/live_models.h"
#include "online/room_models.h"
#include "rules/board_state.h"
#include "shared/move_list/move_history_entry.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class AccessTokenSource;
class OnlineClock;
class SpectatorApiService;
class WsRepo;
class WsTransport;

// The signed-in user's id, for telling own chat messages; the account layer fills it.
inline const StateProvider<std::function<QString()>> spectatorUserIdProvider{
    "spectatorUserIdProvider", [](Ref&) { return std::function<QString()>(); }};

// "m:ss" with no hours; "0:00" below 1 ms.
QString spectatorClockText(qint64 ms);

class SpectatorGameScreenState : public QObject {
    Q_OBJECT
public:
    struct Deps {
        WsRepo* repo = nullptr;
        AccessTokenSource* tokens = nullptr;
        std::function<QString()> currentUserId;
        std::shared_ptr<SpectatorApiService> api;
        std::shared_ptr<OnlineClock> clock;
        std::function<void()> playMoveSound;
        // Waits for the server's session when the socket is on its way back
        // (WsAutoConnector::whenSessionReady); without it the join connects
        // the socket itself.
        std::function<void(QObject* context, std::function<void(bool ready)>)> whenSessionReady;
    };
    static constexpr qint64 kConnectWaitMs = 1500;
    static constexpr qint64 kSessionWaitMs = 10000;
    static constexpr qint64 kRetryWaitMs = 1000;
    static constexpr qint64 kTickMs = 100;
    static constexpr qint64 kAutoplayMs = 700;
    // Errors in the app language, read when shown.
    static QString noSocketText();
    static QString noRecordText();

    SpectatorGameScreenState(QString roomId, std::optional<QString> gameId, Deps deps, QObject* parent = nullptr);
    // Leaves the room ("room:leave") without waiting.
    ~SpectatorGameScreenState() override;

    // ---- State ----
    QString roomId() const { return roomId_; }
    const BoardState& _displayBoard() const { return *display_; }
    const BoardState& _fullBoard() const { return *full_; }
    const QList<MoveHistoryEntry>& _moves() const { return moves_; }
    bool _isLoading() const { return loading_; }
    const std::optional<QString>& _error() const { return error_; }
    // The room is gone: its game ended (and its players left) before the join.
    bool _roomEnded() const { return roomEnded_; }
    const std::optional<RoomPlayer>& _redPlayer() const { return red_; }
    const std::optional<RoomPlayer>& _blackPlayer() const { return black_; }
    qint64 _redTimeMs() const { return redMs_; }
    qint64 _blackTimeMs() const { return blackMs_; }
    QString _sideToMove() const { return sideToMove_; }
    int _spectatorCount() const { return spectators_; }
    const std::optional<RoomGameResult>& _result() const { return result_; }
    qint64 _baseTimeMs() const { return baseMs_; }
    const std::optional<QString>& _startFen() const { return startFen_; }
    bool _isHidden() const { return hidden_; }
    const QList<RoomChatMessage>& _chatMessages() const { return chat_; }
    bool _isSending() const { return sending_; }
    int _currentTab() const { return tab_; }
    int _unreadCount() const { return unread_; }
    std::optional<int> _selectedIndex() const { return selected_; }
    bool _isReplay() const { return replay_; }
    bool _isPlaying() const { return autoplayTimer_ != 0; }
    bool clockRunning() const { return tickTimer_ != 0; }
    WsTransport* _transport() const { return transport_.get(); }
    QString myUserId() const { return myUserId_; }
    QString messageText() const { return message_; }

    // ---- Operations ----
    void _joinRoom();
    void _applySnapshot(const RoomSnapshot& snapshot);
    void _rebuildMoves(const QStringList& moves, const std::optional<QString>& currentFen);
    void _applyFinishedGame(const SpectatorGameDetail& detail);
    void _onMoveBroadcast(const MoveBroadcast& move);
    void _onMoveSelected(int index);
    void _jumpTo(std::optional<int> index);
    void _previous();
    void _next();
    void _togglePlay();
    void setMessageText(const QString& text) { message_ = text; }
    void _sendMessage();
    // A sticker or phrase: replaces the input and sends it; nothing while sending.
    void sendTemplate(const QString& messageText);
    void setCurrentTab(int tab);

signals:
    void changed();
    // Another spectator's or a player's chat message arrived (the view scrolls).
    void chatAppended();
    // The join found the room gone: a list that showed it is out of date.
    void roomEnded();

private:
    void redraw() { emit changed(); }
    void freshBoards();
    void fail(const QString& message);
    void connectAttempt(int gen, int attempt);
    void attachAndSpectate(int gen);
    void onJoined(int gen, const JoinRoomResult& result);
    void _loadFinishedGame(const QString& gameId);
    void _subscribe();
    void _startClock();
    void stopClock();
    void tick();
    void stopAutoplay();
    void autoplayTick();
    void catchUp(bool rejoin);
    void releaseTransport();
    std::optional<MoveHistoryEntry> playOn(const QString& uci, int moveNumber, const std::optional<QString>& capturedInfo);

    QString roomId_;
    std::optional<QString> gameId_;
    Deps deps_;
    std::unique_ptr<BoardState> display_;
    std::unique_ptr<BoardState> full_;
    QList<MoveHistoryEntry> moves_;
    std::unique_ptr<WsTransport> transport_;
    QList<QMetaObject::Connection> subscriptions_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool roomEnded_ = false;
    std::optional<RoomPlayer> red_, black_;
    qint64 redMs_ = 0, blackMs_ = 0;
    QString sideToMove_ = QStringLiteral("w");
    int tickTimer_ = 0;
    qint64 lastTickMs_ = 0;
    int spectators_ = 0;
    std::optional<RoomGameResult> result_;
    qint64 baseMs_ = 300000;
    std::optional<QString> startFen_;
    bool hidden_ = false;
    QList<RoomChatMessage> chat_;
    QString message_;
    bool sending_ = false;
    int tab_ = 0;
    int unread_ = 0;
    std::optional<int> selected_;
    bool replay_ = false;
    int autoplayTimer_ = 0;
    int waitTimer_ = 0;
    int generation_ = 0;
    QString myUserId_;
    bool live_ = false;
    bool droppedSinceLive_ = false;
    bool catchingUp_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
