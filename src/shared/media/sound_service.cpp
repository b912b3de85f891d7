#include "shared/media/sound_service.h"

#include "core/asset_paths.h"
#include "core/sound_settings.h"

#include <QElapsedTimer>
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
    : QObject(parent), soundEnabled_(std::move(soundEnabled)), clock_(clock ? std::move(clock) : monotonicClock()) {
#ifdef Q_OS_WIN
    // Qt Multimedia's players belong to the thread that makes them.
    players_ = makePlayers(thread());
#else
    // Seven libmpv players take tens of milliseconds to start: on a worker,
    // so the screen that first asks for sounds opens without waiting. A play
    // before they are up waits for them (the first sound is not lost).
    QThread* home = thread();
    making_ = QtConcurrent::run([home] { return makePlayers(home); });
#endif
}

SoundService::~SoundService() { dispose(); }

SoundService::Players& SoundService::players() const {
    if (!players_) players_ = making_.result();
    return *players_;
}

bool SoundService::playersReady() const { return players_ || making_.isFinished(); }

QFuture<void> SoundService::play(SoundEffect effect) {
    if (disposed_) return done();
    if (soundEnabled_ && !soundEnabled_()) return done();
    const qint64 now = clock_();
    // A clock that went backwards (one not monotonic after all) must not
    // silence everything until it catches up: such a step counts as enough time.
    if (lastPlayMs_ && now >= *lastPlayMs_ && now - *lastPlayMs_ < kThrottleMs) return done();
    // Recorded before the player is touched, and kept if the play fails.
    lastPlayMs_ = now;
    MpvPlayer& player = *players()[size_t(effect)];
    if (player.isPlaying()) player.stop();
    player.open(assetPath(soundAssetPath(effect)));
    return done();
}

void SoundService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    for (auto& player : players()) player->release();
}

const Provider<SoundService> soundServiceProvider{"soundServiceProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto service = std::make_shared<SoundService>([container] { return container->read(soundEnabledProvider); });
    ref.onDispose([service] { service->dispose(); });
    return service;
}};

}  // namespace pelvaro

#include "moc_sound_service.cpp"
