/*
 * Drives libmpv from the thread the player lives on. open() and stop() send asynchronous commands;
 * mpv's callbacks queue drainEvents() and renderFrame() onto that thread, and these turn events
 * and pictures into signals. playing_ and entryId_ decide which end of file counts: the entry id
 * ties it to the latest open(), so the late end of a replaced or stopped file raises no signal.
 * Shutdown detaches the callbacks and frees the renderer first, then ends the core on a worker.
 * The libmpv part is built everywhere but on Windows; the helpers above it serve both backends.
 */
#include "shared/media/mpv_player.h"
#include "core/work_pool.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>
#include <QtDebug>

#include <clocale>

#ifndef Q_OS_WIN
#include <mpv/client.h>
#include <mpv/render.h>
#endif

namespace pelvaro {

namespace {

QString envText(const char* name) { return qEnvironmentVariable(name).trimmed(); }

}  // namespace

void useCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

// Text that is no number and values outside the range above 0 up to 100 fall back to 1: "2.5"
// gives 2.5, while "0", "150" and "fast" give 1.
double mediaSpeed() {
    bool ok = false;
    const double speed = envText("PELVARO_MEDIA_SPEED").toDouble(&ok);
    return ok && speed > 0 && speed <= 100 ? speed : 1.0;
}

// Tied to this object, so a report still queued when the player is destroyed is dropped by Qt.
void MpvPlayer::reportLater(const QString& message) {
    QMetaObject::invokeMethod(this, [this, message] { emit errorOccurred(message); }, Qt::QueuedConnection);
}

bool MpvPlayer::refuseMissingFile(const QString& path) {
    // Directories and an empty path fail this test too.
    if (QFileInfo(path).isFile()) return false;
    playing_ = false;
    reportLater(QStringLiteral("cannot open %1: no such file").arg(path));
    return true;
}

#ifndef Q_OS_WIN
namespace {

enum : uint64_t { kTimePos = 1, kDuration = 2 };
// Replies of loadfile carry this plus the open's sequence number.
constexpr uint64_t kOpenReplyBase = uint64_t(1) << 32;
// Kept apart from -1 (no entry) and -2 (stopped); being negative, it equals none of the ids mpv
// hands out.
constexpr qint64 kEntryPending = -3;

std::atomic_int pendingReleases{0};

}  // namespace

QString mpvClientVersion() {
    // The major number sits above the lower 16 bits, the minor in them: 0x00020003 splits into 2
    // and 3 and gives "2.3".
    const unsigned long version = mpv_client_api_version();
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xffff);
}

int pendingMpvReleases() { return pendingReleases.load(); }

// Sets the options, initialises the core, then attaches the renderer and the callbacks. A failure
// up to mpv_initialize() leaves handle_ null, which isValid() shows and open() answers with an
// error.
MpvPlayer::MpvPlayer(Kind kind, QString name, QObject* parent) : QObject(parent), kind_(kind), name_(std::move(name)) {
    handle_ = mpv_create();
    if (!handle_) {
        qWarning().noquote() << "[MpvPlayer] libmpv could not start (LC_NUMERIC must be \"C\")";
        return;
    }
    // Options such as config and load-scripts take effect during mpv_initialize(), so they must be
    // set before it.
    setOption("terminal", QStringLiteral("no"));
    setOption("config", QStringLiteral("no"));
    setOption("load-scripts", QStringLiteral("no"));
    setOption("ytdl", QStringLiteral("no"));
    setOption("osc", QStringLiteral("no"));
    // The built-in scripts answer keys and profiles this player never has;
    // each costs a Lua state, a subtitle renderer and its fonts per player.
    setOption("load-stats-overlay", QStringLiteral("no"));
    setOption("load-osd-console", QStringLiteral("no"));
    setOption("load-auto-profiles", QStringLiteral("no"));
    setOption("input-default-bindings", QStringLiteral("no"));
    setOption("input-vo-keyboard", QStringLiteral("no"));
    setOption("idle", QStringLiteral("yes"));
    // With keep-open a file would pause at its end instead of being unloaded, and completed()
    // would not follow.
    setOption("keep-open", QStringLiteral("no"));
    setOption("force-window", QStringLiteral("no"));
    setOption("hwdec", QStringLiteral("no"));
    // No sound device: play silently instead of failing.
    setOption("audio-fallback-to-null", QStringLiteral("yes"));
    const QString ao = envText("PELVARO_AUDIO_OUTPUT");
    if (!ao.isEmpty()) setOption("ao", ao);
    const QString pcmDir = envText("PELVARO_AUDIO_PCM_DIR");
    if (ao == QLatin1String("pcm") && !pcmDir.isEmpty()) {
        QDir().mkpath(pcmDir);
        // With the directory "/tmp/pcm", a player named "move" writes "/tmp/pcm/move.wav" and an
        // unnamed one "/tmp/pcm/player.wav".
        setOption("ao-pcm-file", QDir(pcmDir).filePath((name_.isEmpty() ? QStringLiteral("player") : name_) + ".wav"));
        setOption("ao-pcm-waveheader", QStringLiteral("yes"));
    }
    speed_ = mediaSpeed();
    setOption("speed", QString::number(speed_, 'g', 6));
    if (kind_ == Kind::audio) {
        setOption("vid", QStringLiteral("no"));
        setOption("audio-display", QStringLiteral("no"));
    } else {
        // Routes the video to the render context made below rather than to a window of mpv's own.
        setOption("vo", QStringLiteral("libmpv"));
        setOption("video-sync", QStringLiteral("audio"));
    }
    if (mpv_initialize(handle_) < 0) {
        qWarning().noquote() << "[MpvPlayer] libmpv failed to initialise";
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    if (kind_ == Kind::video) {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&render_, handle_, params) < 0) {
            qWarning().noquote() << "[MpvPlayer] libmpv has no software renderer";
            render_ = nullptr;
        } else {
            mpv_render_context_set_update_callback(render_, &MpvPlayer::onRenderUpdate, this);
        }
    }
    mpv_observe_property(handle_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(handle_, &MpvPlayer::onWakeup, this);
}

MpvPlayer::~MpvPlayer() { destroyHandle(); }

bool MpvPlayer::isValid() const { return handle_ != nullptr; }

void MpvPlayer::setOption(const char* name, const QString& value) {
    mpv_set_option_string(handle_, name, value.toUtf8().constData());
}

void MpvPlayer::open(const QString& path) {
    if (released_) return;
    ++openCount_;
    lastPath_ = path;
    if (!handle_) {
        reportLater(QStringLiteral("media player unavailable"));
        return;
    }
    positionMs_ = 0;
    durationMs_ = 0;
    // mpv reports a missing file only as "loading failed"; the path says more.
    if (refuseMissingFile(path)) return;
    const QByteArray file = path.toUtf8();
    const char* command[] = {"loadfile", file.constData(), "replace", nullptr};
    // Asynchronous: a synchronous loadfile waits for mpv to end the file it
    // replaces and to ready its audio output, which stalls the UI thread on
    // every sound. The entry id arrives with the command's reply; until then
    // no end of file counts as this file's.
    const uint64_t tag = kOpenReplyBase + uint64_t(++openSequence_);
    // With openSequence_ at 3 the tag is 4294967296 + 3 = 4294967299, clear of the property tags 1
    // and 2 and of the 0 that stop() uses. drainEvents() accepts only the reply whose number
    // equals the latest sequence.
    entryId_ = kEntryPending;
    if (mpv_command_async(handle_, tag, command) < 0) {
        playing_ = false;
        entryId_ = -1;
        reportLater(QStringLiteral("cannot open %1").arg(path));
        return;
    }
    // True from the moment mpv accepts the command, so isPlaying() already holds while the file is
    // still loading.
    playing_ = true;
}

void MpvPlayer::stop() {
    if (released_ || !handle_) return;
    const char* command[] = {"stop", nullptr};
    mpv_command_async(handle_, 0, command);
    ++openSequence_;  // a reply still due for an earlier open no longer counts
    playing_ = false;
    entryId_ = -2;
}

void MpvPlayer::release() {
    if (released_) return;
    released_ = true;
    playing_ = false;
    destroyHandle();
}

// Called by release() and again by the destructor; the nulled pointers make the second call do
// nothing. The renderer must be freed before the core it belongs to.
void MpvPlayer::destroyHandle() {
    if (render_) {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        mpv_render_context_free(render_);
        render_ = nullptr;
    }
    if (!handle_) return;
    // From here the core may outlive this object, so its callback must no longer point at it; the
    // job below likewise captures the handle alone.
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    mpv_handle* handle = handle_;
    handle_ = nullptr;
    // Ending mpv waits for its audio output to close: off the UI thread.
    ++pendingReleases;
    workPool().start([handle] {
        mpv_terminate_destroy(handle);
        --pendingReleases;
    });
}

qint64 MpvPlayer::droppedFrames() const {
    if (!handle_) return 0;
    int64_t output = 0, decoder = 0;
    mpv_get_property(handle_, "frame-drop-count", MPV_FORMAT_INT64, &output);
    mpv_get_property(handle_, "decoder-frame-drop-count", MPV_FORMAT_INT64, &decoder);
    return output + decoder;
}

// Runs on a thread of mpv's, where calling back into its API is not allowed, so it only queues
// drainEvents(). However many wakeups arrive before that runs, the flag lets one call through.
void MpvPlayer::onWakeup(void* self) {
    auto* player = static_cast<MpvPlayer*>(self);
    if (player->wakeupQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::onRenderUpdate(void* self) {
    auto* player = static_cast<MpvPlayer*>(self);
    if (player->renderQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(player, &MpvPlayer::renderFrame, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents() {
    // Cleared before the loop, so an event arriving while it runs queues another pass. Cleared
    // after it, a wakeup between the last empty read and the reset would be lost.
    wakeupQueued_ = false;
    // Tested on every round because a slot may call release() from one of the signals below.
    while (handle_) {
        mpv_event* event = mpv_wait_event(handle_, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        switch (event->event_id) {
        case MPV_EVENT_COMMAND_REPLY: {
            // Replies to stop(), and to opens since replaced or stopped, fail this test.
            if (event->reply_userdata != kOpenReplyBase + uint64_t(openSequence_)) break;
            if (event->error < 0) {
                playing_ = false;
                entryId_ = -1;
                emit errorOccurred(QStringLiteral("cannot open %1").arg(lastPath_));
                break;
            }
            const auto* reply = static_cast<mpv_event_command*>(event->data);
            entryId_ = -1;
            if (reply && reply->result.format == MPV_FORMAT_NODE_MAP)
                for (int i = 0; i < reply->result.u.list->num; ++i)
                    if (qstrcmp(reply->result.u.list->keys[i], "playlist_entry_id") == 0 &&
                        reply->result.u.list->values[i].format == MPV_FORMAT_INT64)
                        entryId_ = reply->result.u.list->values[i].u.int64;
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            if (playing_) emit started();
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            // A file replaced by open() or ended by stop() ends quietly.
            if (end->playlist_entry_id != entryId_ || !playing_) break;
            // Cleared before the signal, so a slot that opens the next file from completed() does
            // not have its new state overwritten.
            playing_ = false;
            if (end->reason == MPV_END_FILE_REASON_EOF) emit completed();
            else if (end->reason == MPV_END_FILE_REASON_ERROR)
                emit errorOccurred(QString::fromUtf8(mpv_error_string(end->error)));
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<mpv_event_property*>(event->data);
            if (property->format != MPV_FORMAT_DOUBLE || !playing_) break;
            // mpv reports seconds: 2.5 becomes 2500 ms.
            const qint64 ms = qRound64(*static_cast<double*>(property->data) * 1000.0);
            if (event->reply_userdata == kTimePos) {
                positionMs_ = ms;
                emit positionChanged(ms);
            } else if (event->reply_userdata == kDuration && ms > 0 && ms != durationMs_) {
                durationMs_ = ms;
                emit durationChanged(ms);
            }
            break;
        }
        default:
            break;
        }
    }
}

void MpvPlayer::renderFrame() {
    renderQueued_ = false;
    if (!render_ || !handle_) return;
    if (!(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return;
    int64_t width = 0, height = 0;
    mpv_get_property(handle_, "dwidth", MPV_FORMAT_INT64, &width);
    mpv_get_property(handle_, "dheight", MPV_FORMAT_INT64, &height);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
    if (frame_.width() != width || frame_.height() != height)
        frame_ = QImage(int(width), int(height), QImage::Format_RGB32);
    int size[2] = {int(width), int(height)};
    size_t stride = size_t(frame_.bytesPerLine());
    // bits() detaches the image, so a copy of frame_ held elsewhere keeps its picture while mpv
    // draws the next one. "bgr0" is the byte order of Format_RGB32 on little-endian machines.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame_.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render_, params) < 0) return;
    // mpv leaves the padding byte undefined; Qt reads it as alpha.
    for (int y = 0; y < frame_.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(frame_.scanLine(y));
        for (int x = 0; x < frame_.width(); ++x) line[x] |= 0xFF000000u;
    }
    ++renderedFrames_;
    emit frameReady();
}
#endif

}  // namespace pelvaro

#include "moc_mpv_player.cpp"
