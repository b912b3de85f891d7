// The media player on Windows: Qt Multimedia over Media Foundation, with the
// signals and the frame image of the libmpv player (mpv_player.cpp).
#include "shared/media/mpv_player.h"

#ifdef Q_OS_WIN
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtDebug>

namespace pelvaro {

// The Qt version this was compiled against, not one read at run time.
QString mpvClientVersion() { return QStringLiteral("Qt Multimedia %1").arg(QLatin1String(QT_VERSION_STR)); }

// Qt Multimedia ends a player at once: nothing is left shutting down.
int pendingMpvReleases() { return 0; }

// Everything made here is a child of the player, which is why the destructor has nothing to do.
// audio_ and sink_ stay null when not wanted, and connectMediaPlayer() comes last because it looks
// at sink_.
MpvPlayer::MpvPlayer(Kind kind, QString name, QObject* parent) : QObject(parent), kind_(kind), name_(std::move(name)) {
    media_ = new QMediaPlayer(this);
    // "null" (tests) plays without a device, as mpv's null output does.
    if (qEnvironmentVariable("PELVARO_AUDIO_OUTPUT").trimmed() != QLatin1String("null")) {
        audio_ = new QAudioOutput(this);
        media_->setAudioOutput(audio_);
    }
    speed_ = mediaSpeed();
    media_->setPlaybackRate(speed_);
    if (kind_ == Kind::video) {
        sink_ = new QVideoSink(this);
        media_->setVideoSink(sink_);
    }
    connectMediaPlayer();
}

MpvPlayer::~MpvPlayer() = default;

bool MpvPlayer::isValid() const { return media_ != nullptr; }

// Turns Qt's signals into the player's own. Each handler first tests playing_, which open() and
// stop() clear before they stop the media, so whatever that stop emits goes no further.
void MpvPlayer::connectMediaPlayer() {
    connect(media_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!playing_) return;
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            // Both states can come up for one file; the flag lets started() out once per open().
            if (!startedSent_) {
                startedSent_ = true;
                emit started();
            }
            break;
        case QMediaPlayer::EndOfMedia:
            playing_ = false;
            emit completed();
            break;
        case QMediaPlayer::InvalidMedia:
            playing_ = false;
            emit errorOccurred(QStringLiteral("cannot open %1").arg(lastPath_));
            break;
        default:
            break;
        }
    });
    // A bad file may raise this as well as InvalidMedia; whichever comes first clears playing_,
    // and the other then says nothing.
    connect(media_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
        if (!playing_) return;
        playing_ = false;
        emit errorOccurred(message);
    });
    connect(media_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (!playing_) return;
        positionMs_ = ms;
        emit positionChanged(ms);
    });
    connect(media_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (!playing_ || ms <= 0 || ms == durationMs_) return;
        durationMs_ = ms;
        emit durationChanged(ms);
    });
    if (!sink_) return;
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // An invalid frame carries no picture; skipping it leaves the last one in frame_.
        if (!playing_ || !frame.isValid()) return;
        const QImage image = frame.toImage();
        if (image.isNull()) return;
        frame_ = image.convertToFormat(QImage::Format_RGB32);
        ++renderedFrames_;
        emit frameReady();
    });
}

void MpvPlayer::open(const QString& path) {
    if (released_) return;
    ++openCount_;
    lastPath_ = path;
    positionMs_ = 0;
    durationMs_ = 0;
    if (refuseMissingFile(path)) return;
    // The file it replaces ends quietly.
    playing_ = false;
    media_->stop();
    // playing_ stays false through the change of source, so signals of the switch itself are
    // dropped. It has to be true before play(), or the signals that call raises would be lost as
    // well.
    media_->setSource(QUrl::fromLocalFile(path));
    playing_ = true;
    startedSent_ = false;
    media_->play();
}

void MpvPlayer::stop() {
    if (released_) return;
    playing_ = false;
    media_->stop();
}

// media_ and sink_ live on until the player is destroyed, but once disconnected no signal of
// theirs reaches it.
void MpvPlayer::release() {
    if (released_) return;
    released_ = true;
    playing_ = false;
    media_->stop();
    media_->disconnect(this);
    if (sink_) sink_->disconnect(this);
}

qint64 MpvPlayer::droppedFrames() const { return 0; }

}  // namespace pelvaro
#endif
