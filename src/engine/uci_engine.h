#pragma once

// The UCI engine wrapper. Without a task service it runs a local Pikafish
// program (copied from the bundled engine files into the data directory) and
// reads its answers line by line; with one attached, "go" commands become
// engine tasks of the server and their replies come back as "bestmove" lines,
// so callers written for the local process work unchanged. Every diagnostic
// is one plain line through rules/rules_log.h.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

class QProcess;
class QThread;

namespace pelvaro {

// A call made in a state that does not allow it; what() is the bare message
// ("Engine not running. Call init() first.", "ws_not_connected", ...).
class EngineStateError : public std::exception {
public:
    explicit EngineStateError(const QString& message) : message_(message.toStdString()) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// What the wrapper needs of the server's engine tasks (the engine task
// service implements it). The task gains its "client_task_id"; the future
// carries the final reply, or fails (not connected, time-out, disposed).
class EngineTaskRequester {
public:
    virtual ~EngineTaskRequester() = default;
    virtual QFuture<nlohmann::ordered_json> requestTask(nlohmann::ordered_json& task) = 0;
};

// The engine service the app hands out.
class ChessEngineService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isRunning() const = 0;
    // True only while a local engine program runs; task mode alone answers
    // "isready" from nowhere, so callers that need a real answer ask this.
    virtual bool hasLocalProcess() const = 0;
    virtual void setTaskService(std::shared_ptr<EngineTaskRequester> service) = 0;
    // Never fails; problems are printed and leave the engine not running.
    virtual QFuture<void> init() = 0;
    virtual void sendCommand(const QString& command) = 0;
    // The first output line containing `expected` after `command` was sent,
    // or none after the time-out (30 s unless given). Fails only when the
    // engine is not running.
    virtual QFuture<std::optional<QString>> waitFor(const QString& command, const QString& expected,
                                                    std::optional<int> timeoutMs = std::nullopt) = 0;
    virtual QFuture<bool> isReady() = 0;
    virtual void stop() = 0;
    // Best move of the start position at depth 10.
    virtual QFuture<std::optional<QString>> analyzeStartPosition() = 0;
    virtual QFuture<void> dispose() = 0;

signals:
    // The output stream: every line goes to the listeners connected when it
    // is added; nothing is added after dispose().
    void outputLine(const QString& line);
};

// Waits of the wrapper; tests shrink them.
struct UciEngineTiming {
    int waitMs = 30000;   // waitFor without its own time-out
    int readyMs = 5000;   // isReady
    int pauseMs = 100;    // after "uci" before the network file, after "quit" before terminating
};

// One bundled engine file brought to its place in the data directory. The
// copy is made again only when it is missing, empty while the bundled file is
// not, or the bundled file changed since the last copy (its SHA-256 is kept in
// "<target>.sha256"; a copy without one counts as current), so a file the user
// replaced by hand stays. Writes go through a temporary file and a rename.
struct EngineFileResult {
    QStringList lines;      // the prints, in order
    QString error;          // empty on success
    bool written = false;
};
EngineFileResult installEngineFile(const QString& assetPath, const QString& targetPath, bool executable,
                                   const QString& missingText);

class WindowsChessEngine : public ChessEngineService {
    Q_OBJECT
public:
    // assetDir holds the bundled program and network file; dataDir is where
    // they are copied (empty: the platform's application data directory).
    explicit WindowsChessEngine(QString assetDir = {}, QString dataDir = {}, QObject* parent = nullptr);
    ~WindowsChessEngine() override;

    static QString programFileName();  // "pikafish-avx2", with ".exe" on Windows
    static QString networkFileName();  // "pikafish.nnue"

    void setTiming(const UciEngineTiming& timing) { timing_ = timing; }

    bool isRunning() const override;
    bool hasLocalProcess() const override { return !process_.isNull(); }
    void setTaskService(std::shared_ptr<EngineTaskRequester> service) override;
    QFuture<void> init() override;
    void sendCommand(const QString& command) override;
    QFuture<std::optional<QString>> waitFor(const QString& command, const QString& expected,
                                            std::optional<int> timeoutMs = std::nullopt) override;
    QFuture<bool> isReady() override;
    void stop() override;
    QFuture<std::optional<QString>> analyzeStartPosition() override;
    QFuture<void> dispose() override;

    std::optional<QString> remoteFen() const { return remoteFen_; }
    // The running program's process id, 0 without one.
    qint64 processId() const;

private:
    struct Wait;
    struct InitRun;

    void finishInit(const std::shared_ptr<InitRun>& run, const QString& error, const QString& trace);
    void startProcess(const std::shared_ptr<InitRun>& run);
    void configureUci(const std::shared_ptr<InitRun>& run);
    bool sendToProcess(const QString& command);
    void sendGoAsTask(const QString& command);
    void handleTaskReply(const QString& command, const nlohmann::ordered_json& reply);
    void onTaskError(const QString& command, const QString& error);
    void onStdout(QProcess* process);
    void onStderr(QProcess* process);
    void onExit(QProcess* process, int code, bool crashed);
    void emitLines(bool flushTail);
    void emitLine(const QString& line);
    void endWait(const std::shared_ptr<Wait>& wait, const std::optional<QString>& line);
    void closeOutput();

    QString assetDir_;
    QString dataDir_;
    UciEngineTiming timing_;
    QPointer<QProcess> process_;
    QByteArray stdoutTail_;
    bool closed_ = false;
    QString evalFilePath_;
    QString enginePath_;
    std::shared_ptr<EngineTaskRequester> taskService_;
    std::optional<QString> remoteFen_;
    QList<std::shared_ptr<Wait>> waits_;
    QThread* prepThread_ = nullptr;
    bool initializing_ = false;
};

}  // namespace pelvaro
