#include "shared/media/sound_service.h"

#include "core/asset_paths.h"
#include "core/sound_settings.h"
#include "core/work_pool.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

namespace pelvaro {

QString soundAssetPath(SoundEffect effect) {
    switch (effect) {
    case SoundEffect::move: return QStringLiteral("audio/move.mp3");
    case SoundEffect::capture: return QStringLiteral("audio/capture.mp3");
    case SoundEffect::check: return QStringLiteral("audio/check.mp3");
    case SoundEffect::gameEnd: return QStringLiteral("audio/game_end.mp3");
    case SoundEffect::win: return QStringLiteral("audio/win.mp3");
    case SoundEffect::lose: return QStringLiteral("audio/lose.mp3");
    case SoundEffect::click: return QStringLiteral("audio/click.mp3");
    }
    return {};
}

namespace {

SoundService::Clock monotonicClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

QFuture<void> done() { return QtFuture::makeReadyFuture(); }

}  // namespace

namespace {

std::shared_ptr<SoundService::Players> makePlayers(QThread* home) {
    auto players = std::make_shared<SoundService::Players>();
    for (SoundEffect effect : enumValues<SoundEffect>()) {
        auto player = std::make_unique<MpvPlayer>(MpvPlayer::Kind::audio, enumName(effect));
        if (player->thread() != home) player->moveToThread(home);
        (*players)[size_t(effect)] = std::move(player);
    }
    return players;
}

}  // namespace

SoundService::SoundService(std::function<bool()> soundEnabled, Clock clock, QObject* parent)
    : QObject(parent), soundEnabled_(std::move(soundEnabled)), clock_(clock ? std::move(clock) : monotonicClock()) {}

SoundService::~SoundService() { dispose(); }

void SoundService::startMaking() const {
    if (players_ || makingStarted_) return;
    makingStarted_ = true;
#ifdef Q_OS_WIN
    // Qt Multimedia's players belong to the thread that makes them.
    players_ = makePlayers(thread());
#else
    // Seven libmpv players take tens of milliseconds to start: on a worker,
    // so the play that first asks for them does not wait.
    QThread* home = thread();
    making_ = QtConcurrent::run(&workPool(), [home] { return makePlayers(home); });
    QPointer<const SoundService> self(this);
    (void)making_.then(const_cast<SoundService*>(this), [self](const std::shared_ptr<Players>&) {
        if (self && !self->disposed_) (void)self->players();
    });
#endif
}

SoundService::Players& SoundService::players() const {
    if (disposed_ && !players_ && !makingStarted_) {
        // Asked for after the end: released ones, so nothing plays.
        players_ = makePlayers(thread());
        for (auto& player : *players_) player->release();
    }
    startMaking();
    if (!players_) players_ = making_.result();
    if (held_ && !disposed_) {
        const SoundEffect effect = *held_;
        held_.reset();
        playOn(*players_, effect);
    }
    return *players_;
}

bool SoundService::playersReady() const { return players_ || (makingStarted_ && making_.isFinished()); }

void SoundService::playOn(Players& players, SoundEffect effect) const {
    MpvPlayer& player = *players[size_t(effect)];
    if (player.isPlaying()) player.stop();
    player.open(assetPath(soundAssetPath(effect)));
}

QFuture<void> SoundService::play(SoundEffect effect) {
    if (disposed_) return done();
    if (soundEnabled_ && !soundEnabled_()) return done();
    const qint64 now = clock_();
    // A clock that went backwards (one not monotonic after all) must not
    // silence everything until it catches up: such a step counts as enough time.
    if (lastPlayMs_ && now >= *lastPlayMs_ && now - *lastPlayMs_ < kThrottleMs) return done();
    // Recorded before the player is touched, and kept if the play fails.
    lastPlayMs_ = now;
    if (!playersReady()) {
        startMaking();
        // The first play does not wait; a second one while they are still
        // being made (a throttle's time later) waits for the rest, after the
        // held one has played.
        if (!players_ && !held_) {
            held_ = effect;
            return done();
        }
    }
    playOn(players(), effect);
    return done();
}

void SoundService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    held_.reset();
    // Players never asked for are never made; ones on their way are released
    // once made.
    if (!players_ && makingStarted_) {
        making_.waitForFinished();
        if (making_.resultCount() > 0) players_ = making_.result();
    }
    if (!players_) return;
    for (auto& player : *players_) player->release();
}

const Provider<SoundService> soundServiceProvider{"soundServiceProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto service = std::make_shared<SoundService>([container] { return container->read(soundEnabledProvider); });
    ref.onDispose([service] { service->dispose(); });
    return service;
}};

}  // namespace pelvaro

#include "moc_sound_service.cpp"
