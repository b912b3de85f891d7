#pragma once

// The app's seven sound effects. Every play obeys the sound switch and one
// throttle shared by all effects (100 ms on a monotonic clock), so that two
// events arriving together give one sound.

#include "core/provider_container.h"
#include "core/enums.h"
#include "shared/media/mpv_player.h"

#include <QFuture>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

PELVARO_ENUM(SoundEffect, move, capture, check, gameEnd, win, lose, click)

// "audio/move.mp3" ... "audio/click.mp3".
QString soundAssetPath(SoundEffect effect);

class SoundService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kThrottleMs = 100;
    // Milliseconds of a clock that never runs backwards.
    using Clock = std::function<qint64()>;

    // `soundEnabled` is read at every play.
    explicit SoundService(std::function<bool()> soundEnabled, Clock clock = {}, QObject* parent = nullptr);
    ~SoundService() override;

    // Each completes when the play attempt is over; nobody needs to wait.
    QFuture<void> playMove() { return play(SoundEffect::move); }
    QFuture<void> playCapture() { return play(SoundEffect::capture); }
    QFuture<void> playCheck() { return play(SoundEffect::check); }
    QFuture<void> playGameEnd() { return play(SoundEffect::gameEnd); }
    QFuture<void> playWin() { return play(SoundEffect::win); }
    QFuture<void> playLose() { return play(SoundEffect::lose); }
    QFuture<void> playClick() { return play(SoundEffect::click); }
    QFuture<void> play(SoundEffect effect);

    // Releases the seven players; every later play returns at once.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // The players are made when the first play asks for them, not with the
    // service (screens read it while they are built; most never play): on a
    // worker, where a play before they are up is held and played once they
    // are, without waiting for them. Asking for a player waits for them.
    const MpvPlayer& player(SoundEffect effect) const { return *players()[size_t(effect)]; }
    bool playersReady() const;
    // Whether the players were ever asked for.
    bool playersStarted() const { return players_ || makingStarted_; }

    using Players = std::array<std::unique_ptr<MpvPlayer>, 7>;

private:
    Players& players() const;
    void startMaking() const;
    void playOn(Players& players, SoundEffect effect) const;

    std::function<bool()> soundEnabled_;
    Clock clock_;
    bool disposed_ = false;
    std::optional<qint64> lastPlayMs_;
    mutable std::shared_ptr<Players> players_;
    mutable QFuture<std::shared_ptr<Players>> making_;
    mutable bool makingStarted_ = false;
    // The play that came before the players were up.
    mutable std::optional<SoundEffect> held_;
};

// The one sound service; disposed with the container entry.
extern const Provider<SoundService> soundServiceProvider;

}  // namespace pelvaro
