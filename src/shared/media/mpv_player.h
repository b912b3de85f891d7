#pragma once

// One media player over the linked libmpv. An audio player plays a file once
// and gives its device back when it ends; a video player also renders every
// frame through mpv's software renderer into a QImage at the video's size.
// mpv's events arrive on mpv's threads and are handed to the UI thread, so
// every signal is emitted there. Windows has no libmpv here: the same player
// runs on Qt Multimedia (Media Foundation), with frames from a video sink
// (mpv_player_win.cpp).
//
// Environment: PELVARO_AUDIO_OUTPUT sets mpv's "ao" ("null" in tests);
// PELVARO_AUDIO_PCM_DIR, with "pcm", writes each player's sound to
// "<dir>/<name>.wav"; PELVARO_MEDIA_SPEED sets mpv's "speed".

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>

struct mpv_handle;
struct mpv_render_context;
class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace pelvaro {

// libmpv refuses to start under a LC_NUMERIC other than "C", and Qt sets the
// locale from the environment when the application object is made; call this
// right after that.
void useCNumericLocale();

// The media speed the players run at (PELVARO_MEDIA_SPEED, default 1).
double mediaSpeed();

// libmpv's client API version as "major.minor".
QString mpvClientVersion();

// Players released whose mpv core is still shutting down (tests wait for 0,
// after which every PCM file is complete).
int pendingMpvReleases();

class MpvPlayer : public QObject {
    Q_OBJECT
public:
    enum class Kind { audio, video };

    // `name` names the player in logs and in the PCM file of tests.
    explicit MpvPlayer(Kind kind, QString name = {}, QObject* parent = nullptr);
    ~MpvPlayer() override;

    // False when libmpv could not start (every operation is then a no-op that
    // reports an error).
    bool isValid() const;
    Kind kind() const { return kind_; }
    QString name() const { return name_; }

    // Opens a file (absolute path) and starts it from the beginning; an
    // earlier file is replaced. Failures arrive as errorOccurred.
    void open(const QString& path);
    // Stops and unloads the current file; no completed signal follows.
    void stop();
    // Ends the player for good: no signal and no operation afterwards.
    void release();
    bool isReleased() const { return released_; }

    // A file is loaded and has not reached its end.
    bool isPlaying() const { return playing_; }
    qint64 positionMs() const { return positionMs_; }
    // 0 while unknown (or for a stream that states none).
    qint64 durationMs() const { return durationMs_; }
    double speed() const { return speed_; }

    // The last rendered frame (video players); null before the first.
    const QImage& currentFrame() const { return frame_; }
    int renderedFrames() const { return renderedFrames_; }
    // Frames mpv dropped so far (decoder and output).
    qint64 droppedFrames() const;

    // What tests look at: how many files were opened and which was last.
    int openCount() const { return openCount_; }
    QString lastPath() const { return lastPath_; }

signals:
    void started();
    void completed();
    void errorOccurred(const QString& message);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void frameReady();

private:
    // Both backends: an error emitted from the event loop, not from open().
    void reportLater(const QString& message);
    // True (and the error reported) when `path` is no file.
    bool refuseMissingFile(const QString& path);
    static void onWakeup(void* self);
    static void onRenderUpdate(void* self);
    void drainEvents();
    void renderFrame();
    void setOption(const char* name, const QString& value);
    void destroyHandle();

    Kind kind_;
    QString name_;
    mpv_handle* handle_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::atomic_bool wakeupQueued_{false};
    std::atomic_bool renderQueued_{false};
    bool released_ = false;
    bool playing_ = false;
    qint64 entryId_ = -1;
    quint32 openSequence_ = 0;
    qint64 positionMs_ = 0;
    qint64 durationMs_ = 0;
    double speed_ = 1.0;
#ifdef Q_OS_WIN
    void connectMediaPlayer();
    QMediaPlayer* media_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoSink* sink_ = nullptr;
    bool startedSent_ = false;
#endif
    QImage frame_;
    int renderedFrames_ = 0;
    int openCount_ = 0;
    QString lastPath_;
};

}  // namespace pelvaro
