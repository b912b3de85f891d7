/*
 * Runs a UCI chess program as a child process, or sends its searches to a task service, and
 * reports the answers of both as single outputLine signals. init() installs the program and
 * network files on a worker thread, then starts the process and, after a pause, names the network
 * to it. sendCommand() picks the route for a command, and waitFor() pairs a command with the first
 * output line containing an expected text. Each wait ends once, by a match, its time-out or the
 * closing of the output. Apart from the file work, the steps run on the object's own thread and
 * share process_, stdoutTail_ and waits_ without locks.
 */
#include "engine/uci_engine.h"

#include <csignal>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "rules/position.h"
#include "rules/rules_log.h"

namespace pelvaro {

namespace {

using Json = nlohmann::ordered_json;

const QString kTag = QStringLiteral("WindowsChessEngine: ");
const QString kNotRunning = QStringLiteral("Engine not running. Call init() first.");
// Also sent when a search fails with nobody left to answer, so that a caller waiting for
// "bestmove" is released.
const QString kNoMove = QStringLiteral("bestmove (none)");

void print(const QString& line) { rulesLog(line); }

QString textOf(const Json& value) { return QString::fromStdString(value.dump()); }

QFuture<void> doneFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// The future is already finished; the exception is rethrown to whoever takes its result or waits
// for it.
template <typename T>
QFuture<T> failedFuture(const QString& message) {
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(EngineStateError(message)));
    promise.finish();
    return promise.future();
}

// Empty when the file cannot be read, which the installer treats as unknown and not as a change.
QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString recordedHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Trimmed because the installer writes the hash with a newline after it.
    return QString::fromLatin1(file.readAll()).trimmed();
}

constexpr QFileDevice::Permissions kExecutable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

void makeExecutable(const QString& path) {
    const auto permissions = QFile::permissions(path);
    // Only adds the missing bits, and leaves the file untouched when all three are set.
    if ((permissions & kExecutable) != kExecutable) QFile::setPermissions(path, permissions | kExecutable);
}

// Copies `from` to `to` through a temporary file; the SHA-256 of what was written, or empty with `error` set.
QString copyThroughTemporary(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + from + QStringLiteral(": ") + in.errorString();
        return {};
    }
    // The target is replaced only by commit(); every earlier return drops the temporary file and
    // leaves the old target whole.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + out.errorString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block;
    // Reads blocks of 1 MiB and hashes the same bytes it writes, so the digest needs no second
    // pass over the file.
    while (!(block = in.read(1 << 20)).isEmpty()) {
        hash.addData(block);
        if (out.write(block) != block.size()) {
            *error = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + out.errorString();
            return {};
        }
    }
    // An empty read means either the end of the file or a failure, and only the error state tells
    // them apart.
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read ") + from + QStringLiteral(": ") + in.errorString();
        return {};
    }
    if (!out.commit()) {
        *error = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + out.errorString();
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

EngineFileResult installEngineFile(const QString& assetPath, const QString& targetPath, bool executable,
                                   const QString& missingText) {
    EngineFileResult result;
    const QFileInfo target(targetPath);
    const QFileInfo asset(assetPath);
    const QString hashPath = targetPath + QStringLiteral(".sha256");
    QString reason;
    if (!target.exists()) {
        reason = QStringLiteral(" does not exist, will copy");
    } else if (target.size() == 0 && asset.isFile() && asset.size() > 0) {
        reason = QStringLiteral(" is empty, will copy");
    } else if (asset.isFile() && QFileInfo::exists(hashPath)) {
        const QString current = sha256Of(assetPath);
        if (!current.isEmpty() && current != recordedHash(hashPath))
            reason = QStringLiteral(" is older than the bundled file, will copy");
    }
    if (reason.isEmpty()) {
        result.lines << kTag + QStringLiteral("File ") + targetPath + QStringLiteral(" already exists");
        if (executable) makeExecutable(targetPath);
        return result;
    }
    result.lines << kTag + QStringLiteral("File ") + targetPath + reason;
    // A missing asset is an error only once a copy is needed; an installed target works without
    // it.
    if (!asset.isFile()) {
        result.error = missingText + assetPath;
        return result;
    }
    QString error;
    const QString hash = copyThroughTemporary(assetPath, targetPath, &error);
    if (hash.isEmpty()) {
        result.error = error;
        return result;
    }
    if (executable) makeExecutable(targetPath);
    // Recorded after the copy is in place: written earlier, it could mark an old target as current
    // if the copy then failed. Failing to record it does not fail the installation.
    QSaveFile hashFile(hashPath);
    if (hashFile.open(QIODevice::WriteOnly)) {
        hashFile.write(hash.toLatin1() + '\n');
        hashFile.commit();
    }
    result.written = true;
    result.lines << kTag + QStringLiteral("Copied ") + assetPath + QStringLiteral(" to ") + targetPath;
    return result;
}

// One pending answer. It is held by waits_ until endWait() sets done and releases its connection
// and timer.
struct WindowsChessEngine::Wait {
    QPromise<std::optional<QString>> promise;
    QMetaObject::Connection connection;
    QTimer* timer = nullptr;
    bool done = false;
};

// Shared by the callbacks of one init() run, because a QPromise cannot be copied into each of
// them.
struct WindowsChessEngine::InitRun {
    QPromise<void> promise;
};

namespace {
// Filled by the worker thread and read after it has finished, so it needs no lock and the log
// lines are printed on the object's thread.
struct PreparedFiles {
    QStringList lines;
    QString error;
    QString trace;
};
}  // namespace

WindowsChessEngine::WindowsChessEngine(QString assetDir, QString dataDir, QObject* parent)
    : ChessEngineService(parent), assetDir_(std::move(assetDir)), dataDir_(std::move(dataDir)) {}

WindowsChessEngine::~WindowsChessEngine() {
    if (prepThread_) {
        // The worker cannot be interrupted, so destruction lasts until its current file work is
        // done.
        prepThread_->wait();
        delete prepThread_;
    }
    // A program still running is killed with its object; its last signals
    // must not reach this half-destroyed engine.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // Gives the killed program up to a second to go before its QProcess is deleted.
            process->waitForFinished(1000);
        }
        delete process;
    }
}

QString WindowsChessEngine::programFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("pikafish-avx2.exe");
#else
    return QStringLiteral("pikafish-avx2");
#endif
}

QString WindowsChessEngine::networkFileName() { return QStringLiteral("pikafish.nnue"); }

// process_ is set when the program reports its start, so this is still false while files are being
// prepared. A task service counts as running without any process.
bool WindowsChessEngine::isRunning() const { return !process_.isNull() || taskService_ != nullptr; }

qint64 WindowsChessEngine::processId() const { return process_ ? process_->processId() : 0; }

void WindowsChessEngine::setTaskService(std::shared_ptr<EngineTaskRequester> service) {
    // A null service is ignored, so this call cannot switch back from the service to the local
    // program.
    if (!service) return;
    taskService_ = std::move(service);
    print(kTag + QStringLiteral("EngineTaskService injected"));
}

QFuture<void> WindowsChessEngine::init() {
    if (taskService_) {
        print(kTag + QStringLiteral("Using BE API mode (skipping local init)"));
        return doneFuture();
    }
    // A second program would leave the first without an owner.
    if (initializing_ || process_) {
        print(kTag + QStringLiteral("Local engine already started"));
        return doneFuture();
    }
    initializing_ = true;
    auto run = std::make_shared<InitRun>();
    run->promise.start();
    QFuture<void> future = run->promise.future();

    const QString dataDir =
        dataDir_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dataDir_;
    if (dataDir.isEmpty()) {
        finishInit(run, QStringLiteral("application support directory unavailable"), currentStackTrace());
        return future;
    }
    enginePath_ = dataDir + QLatin1Char('/') + programFileName();
    evalFilePath_ = dataDir + QLatin1Char('/') + networkFileName();

    // Hashing and copying a network file of tens of megabytes stays off the UI thread.
    auto prepared = std::make_shared<PreparedFiles>();
    const QString programAsset = QDir(assetDir_).filePath(programFileName());
    const QString networkAsset = QDir(assetDir_).filePath(networkFileName());
    // Copied into locals so that the worker touches no member of this object.
    const QString program = enginePath_;
    const QString network = evalFilePath_;
    prepThread_ = QThread::create([prepared, dataDir, programAsset, networkAsset, program, network] {
        if (!QDir().mkpath(dataDir)) {
            prepared->error = QStringLiteral("cannot create ") + dataDir;
            prepared->trace = currentStackTrace();
            return;
        }
        // The program comes first, and the first error ends the loop, so a missing program is
        // reported without copying the network file.
        for (const auto& [asset, target, executable, missing] :
             {std::tuple{programAsset, program, true, QStringLiteral("engine program not found: ")},
              std::tuple{networkAsset, network, false, QStringLiteral("engine network file not found: ")}}) {
            EngineFileResult step = installEngineFile(asset, target, executable, missing);
            prepared->lines += step.lines;
            if (!step.error.isEmpty()) {
                prepared->error = step.error;
                prepared->trace = currentStackTrace();
                return;
            }
        }
    });
    // With this as context, the continuation runs on the object's thread and may use its members.
    connect(prepThread_, &QThread::finished, this, [this, run, prepared] {
        prepThread_->deleteLater();
        prepThread_ = nullptr;
        for (const QString& line : std::as_const(prepared->lines)) print(line);
        if (!prepared->error.isEmpty()) finishInit(run, prepared->error, prepared->trace);
        else startProcess(run);
    });
    prepThread_->start();
    return future;
}

// The future finishes normally after a failure as well. The reason goes to the log, and a caller
// can tell by isRunning(), which stays false when neither a program nor a service is there.
void WindowsChessEngine::finishInit(const std::shared_ptr<InitRun>& run, const QString& error, const QString& trace) {
    if (!error.isEmpty()) {
        print(kTag + QStringLiteral("Init local engine failed: ") + error);
        print(QStringLiteral("StackTrace: ") + trace);
    } else {
        print(kTag + QStringLiteral("Local initialization complete"));
    }
    initializing_ = false;
    run->promise.finish();
}

void WindowsChessEngine::startProcess(const std::shared_ptr<InitRun>& run) {
    if (enginePath_.isEmpty()) {
        finishInit(run, QStringLiteral("Engine paths not initialized"), currentStackTrace());
        return;
    }
    // Being a direct child is what lets the destructor find the process, even one that process_ no
    // longer points to.
    auto* process = new QProcess(this);
    process->setProgram(enginePath_);
    // Keeps error output out of the stream that is split into UCI lines.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { onStdout(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { onStderr(process); });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        onExit(process, code, status == QProcess::CrashExit);
    });
    // Shared by the two handlers below, so that one run is settled either by the start or by the
    // failure to start, not by both.
    auto settled = std::make_shared<bool>(false);
    connect(process, &QProcess::started, this, [this, process, run, settled] {
        if (*settled) return;
        *settled = true;
        process_ = process;
        // Drops an unfinished line left by an earlier program, which would otherwise be glued to
        // the first line of this one.
        stdoutTail_.clear();
        print(kTag + QStringLiteral("Process started"));
        configureUci(run);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, run, settled](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished and handled in onExit(). A
        // failed start emits no finished, so the process is released here.
        if (error != QProcess::FailedToStart || *settled) return;
        *settled = true;
        const QString why = process->errorString();
        process->deleteLater();
        finishInit(run, QStringLiteral("cannot start ") + enginePath_ + QStringLiteral(": ") + why,
                   currentStackTrace());
    });
    process->start();
}

void WindowsChessEngine::configureUci(const std::shared_ptr<InitRun>& run) {
    if (evalFilePath_.isEmpty()) {
        finishInit(run, QStringLiteral("NNUE path not initialized"), currentStackTrace());
        return;
    }
    sendCommand(QStringLiteral("uci"));
    // The program's answer to "uci" is not awaited; after a fixed pause the option is sent. If the
    // program has gone by then, sendToProcess() only logs it and the run still finishes.
    QTimer::singleShot(timing_.pauseMs, this, [this, run] {
        sendCommand(QStringLiteral("setoption name EvalFile value ") + evalFilePath_);
        print(kTag + QStringLiteral("UCI configured with NNUE: ") + evalFilePath_);
        finishInit(run, {}, {});
    });
}

void WindowsChessEngine::sendCommand(const QString& command) {
    print(kTag + QStringLiteral("Processing command: ") + command);
    // With a service, position commands are remembered for the next task and also passed on to a
    // local program, so that it knows the position if it has to take over a failed search.
    if (taskService_) {
        if (command.startsWith(QLatin1String("position fen "))) {
            // 13 is the length of the prefix "position fen ". The text up to " moves " is what
            // gets remembered.
            QString fen = command.mid(13);
            const qsizetype moves = fen.indexOf(QLatin1String(" moves "));
            if (moves >= 0) fen.truncate(moves);
            fen = fen.trimmed();
            remoteFen_ = fen;
            emitLine(QStringLiteral("info string Position set (remote): ") + fen);
        } else if (command.startsWith(QLatin1String("position startpos"))) {
            remoteFen_ = QString::fromLatin1(kStandardStartFen);
            emitLine(QStringLiteral("info string Startpos set (remote)"));
        } else if (command.startsWith(QLatin1String("go"))) {
            // The return keeps a local program from searching at the same time and sending a
            // second bestmove.
            sendGoAsTask(command);
            return;
        }
    }
    sendToProcess(command);
}

// The result tells whether a program is there to take the command, which onTaskError() uses to
// decide who answers. True means the line was handed to the process, not that it was obeyed.
bool WindowsChessEngine::sendToProcess(const QString& command) {
    if (!process_) {
        print(kTag + QStringLiteral("Cannot send command to local - process not running"));
        return false;
    }
    process_->write(command.toUtf8() + '\n');
    print(kTag + QStringLiteral("Sent command to local: ") + command);
    return true;
}

void WindowsChessEngine::sendGoAsTask(const QString& command) {
    const QStringList words = command.split(QLatin1Char(' '));
    std::optional<int> depth, movetime, level;
    bool infinite = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // Points at the variable the next word should fill. For "go depth 10" the word "depth"
        // selects depth and "10" sets it; "go depth x" leaves it unset, and the task then carries
        // no depth.
        std::optional<int>* key = word == QLatin1String("depth")      ? &depth
                                  : word == QLatin1String("movetime") ? &movetime
                                  : word == QLatin1String("level")    ? &level
                                                                      : nullptr;
        if (key && i + 1 < words.size()) {
            bool ok = false;
            const int value = words[i + 1].toInt(&ok);
            *key = ok ? std::optional<int>(value) : std::nullopt;
        } else if (word == QLatin1String("infinite")) {
            infinite = true;
        }
    }
    Json task = Json::object();
    task["engine_type"] = "pikafish";
    task["task_type"] = "best_move";
    // A search asked for before any position command uses the standard start position.
    task["fen"] = remoteFen_.value_or(QString::fromLatin1(kStandardStartFen)).toStdString();
    if (depth) task["depth"] = *depth;
    if (movetime) task["movetime"] = *movetime;
    if (level) task["level"] = *level;
    if (infinite) task["infinite"] = true;
    print(kTag + QStringLiteral("Sending to API: ") + textOf(task));
    // The handlers run on this object's thread. An exception thrown by handleTaskReply() also ends
    // in the failure handler, since that one is attached after it.
    taskService_->requestTask(task)
        .then(this, [this, command](const Json& reply) { handleTaskReply(command, reply); })
        .onFailed(this, [this, command](const std::exception& error) {
            onTaskError(command, QString::fromUtf8(error.what()));
        })
        .onCanceled(this, [this, command] { onTaskError(command, QStringLiteral("engine task cancelled")); });
}

void WindowsChessEngine::handleTaskReply(const QString& command, const Json& reply) {
    print(kTag + QStringLiteral("API response: ") + textOf(reply));
    // A reply without a status, or with one other than "failed" and "completed", emits nothing, so
    // a wait for "bestmove" then runs until its time-out.
    if (!reply.is_object() || !reply.contains("status")) return;
    const Json& status = reply["status"];
    if (!status.is_string()) {
        // A malformed status or error text is treated like a failed request and falls back to the
        // local program, whereas a well-formed "failed" is the final answer and yields no move.
        onTaskError(command, QStringLiteral("reply status is not text: ") + textOf(status));
        return;
    }
    const std::string state = status.get<std::string>();
    if (state == "failed") {
        QString error = QStringLiteral("Unknown error");
        if (reply.contains("error") && !reply["error"].is_null()) {
            if (!reply["error"].is_string()) {
                onTaskError(command, QStringLiteral("reply error is not text: ") + textOf(reply["error"]));
                return;
            }
            error = QString::fromStdString(reply["error"].get<std::string>());
        }
        emitLine(QStringLiteral("info string Engine failed: ") + error);
        emitLine(kNoMove);
        return;
    }
    if (state != "completed") return;

    // Null counts as absent; any other wrong type is a malformed reply.
    auto present = [](const Json& object, const char* key) { return object.contains(key) && !object[key].is_null(); };
    QString problem;
    QString line = kNoMove;
    // A non-empty result list takes precedence over the top-level bestmove, even when its first
    // entry has no move. The types are checked before any value is read, because get would throw
    // on a wrong one. A first entry with move h2e2 and ponder move h9g7 becomes "bestmove h2e2
    // ponder h9g7".
    if (present(reply, "result") && !reply["result"].is_array()) {
        problem = QStringLiteral("result is not a list");
    } else if (present(reply, "result") && !reply["result"].empty()) {
        const Json& first = reply["result"][0];
        if (!first.is_object()) {
            problem = QStringLiteral("the first result is not a map");
        } else if (present(first, "move") && !first["move"].is_string()) {
            problem = QStringLiteral("move is not text");
        } else if (present(first, "ponder_moves") && !first["ponder_moves"].is_array()) {
            problem = QStringLiteral("ponder_moves is not a list");
        } else if (present(first, "move") && !first["move"].get<std::string>().empty()) {
            line = QStringLiteral("bestmove ") + QString::fromStdString(first["move"].get<std::string>());
            if (present(first, "ponder_moves") && !first["ponder_moves"].empty()) {
                const Json& ponder = first["ponder_moves"][0];
                line += QStringLiteral(" ponder ") +
                        (ponder.is_string() ? QString::fromStdString(ponder.get<std::string>()) : textOf(ponder));
            }
        }
    } else if (present(reply, "bestmove")) {
        if (!reply["bestmove"].is_string()) problem = QStringLiteral("bestmove is not text");
        else if (!reply["bestmove"].get<std::string>().empty())
            line = QStringLiteral("bestmove ") + QString::fromStdString(reply["bestmove"].get<std::string>());
    }
    if (!problem.isEmpty()) {
        print(kTag + QStringLiteral("Error parsing result: ") + problem);
        line = kNoMove;
    }
    emitLine(line);
}

// The local program can repeat the search because sendCommand() has already passed it the position
// commands.
void WindowsChessEngine::onTaskError(const QString& command, const QString& error) {
    print(kTag + QStringLiteral("API error: ") + error);
    emitLine(QStringLiteral("info string API error: ") + error + QStringLiteral(". Falling back to local..."));
    // Without a local program nobody else will answer the waiting caller.
    if (!sendToProcess(command)) emitLine(kNoMove);
}

void WindowsChessEngine::onStdout(QProcess* process) {
    stdoutTail_ += process->readAllStandardOutput();
    emitLines(false);
}

void WindowsChessEngine::onStderr(QProcess* process) {
    const QByteArray chunk = process->readAllStandardError();
    if (!chunk.isEmpty()) print(QStringLiteral("WindowsChessEngine stderr: ") + QString::fromLocal8Bit(chunk));
}

void WindowsChessEngine::emitLines(bool flushTail) {
    // An unfinished line waits for the rest of it in the next chunk.
    qsizetype start = 0;
    // For "readyok\nbest" the loop emits "readyok" and leaves start at 8, so "best" is kept for
    // the next chunk. Trimming also removes the carriage return of Windows line ends.
    for (qsizetype end; (end = stdoutTail_.indexOf('\n', start)) >= 0; start = end + 1) {
        const QString line = QString::fromLocal8Bit(stdoutTail_.mid(start, end - start)).trimmed();
        if (!line.isEmpty()) emitLine(line);
    }
    stdoutTail_.remove(0, start);
    // Used at exit, when no further chunk can complete the last line.
    if (flushTail && !stdoutTail_.isEmpty()) {
        const QString line = QString::fromLocal8Bit(stdoutTail_).trimmed();
        stdoutTail_.clear();
        if (!line.isEmpty()) emitLine(line);
    }
}

void WindowsChessEngine::onExit(QProcess* process, int code, bool crashed) {
    // Output still buffered is read before the process is let go, so a last bestmove reaches its
    // wait.
    stdoutTail_ += process->readAllStandardOutput();
    emitLines(true);
    print(kTag + QStringLiteral("Process exited with code ") + QString::number(code));
    // Qt reports a program killed by a signal as a crash whose code is the signal.
    const bool illegalInstruction =
        crashed ? code == SIGILL : (code == -1073741795 || quint32(code) == 0xC000001Du);
    if (illegalInstruction) {
        print(kTag + QStringLiteral("CRITICAL ERROR - Illegal Instruction (0xC000001D)."));
        print(QStringLiteral("Your CPU likely does not support AVX-512 instructions."));
        print(QStringLiteral("Please manually replace the engine file with a compatible version (AVX2 or BMI2)."));
        print(QStringLiteral("Target path: ") + enginePath_);
    }
    // dispose() may have cleared process_ already, and a later init() may have set a new one,
    // which the exit of an old program must not erase.
    if (process_ == process) process_ = nullptr;
    process->deleteLater();
}

void WindowsChessEngine::emitLine(const QString& line) {
    // Local output and service replies both pass here, so closing the output silences the two at
    // once.
    if (closed_) return;
    emit outputLine(line);
}

// Fails at once when nothing is running, but a time-out is a normal result without a line. The
// match is by substring, so "bestmove" accepts "bestmove h2e2". Two waits expecting the same text
// are both ended by the first such line.
QFuture<std::optional<QString>> WindowsChessEngine::waitFor(const QString& command, const QString& expected,
                                                            std::optional<int> timeoutMs) {
    if (!isRunning()) return failedFuture<std::optional<QString>>(kNotRunning);
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    QFuture<std::optional<QString>> future = wait->promise.future();
    waits_.append(wait);
    // Serves only for comparison with the entries of waits_ and is not dereferenced. Capturing the
    // shared pointer instead would let the connection keep the wait alive.
    Wait* raw = wait.get();
    wait->connection = connect(this, &ChessEngineService::outputLine, this, [this, raw, expected](const QString& line) {
        if (!line.contains(expected)) return;
        for (const auto& held : std::as_const(waits_))
            if (held.get() == raw) return endWait(held, line);
    });
    wait->timer = new QTimer(this);
    wait->timer->setSingleShot(true);
    connect(wait->timer, &QTimer::timeout, this, [this, raw, expected] {
        for (const auto& held : std::as_const(waits_)) {
            if (held.get() != raw) continue;
            print(kTag + QStringLiteral("Timeout waiting for ") + expected);
            return endWait(held, std::nullopt);
        }
    });
    // Started before the command is sent, since a reply may come during sendCommand() and
    // endWait() then stops the timer.
    wait->timer->start(timeoutMs.value_or(timing_.waitMs));
    // Subscribed first, so no answer can pass before the wait sees it.
    sendCommand(command);
    return future;
}

void WindowsChessEngine::endWait(const std::shared_ptr<Wait>& wait, const std::optional<QString>& line) {
    // The argument may refer to the element of waits_ removed below; this copy keeps the wait
    // alive until its promise is finished.
    const std::shared_ptr<Wait> keep = wait;
    if (keep->done) return;
    // Set before the promise finishes, because a continuation may run at once and lead back here.
    keep->done = true;
    disconnect(keep->connection);
    keep->timer->stop();
    keep->timer->deleteLater();
    waits_.removeOne(keep);
    keep->promise.addResult(line);
    keep->promise.finish();
}

QFuture<bool> WindowsChessEngine::isReady() {
    // Not running is a plain "no" here, unlike in waitFor(), which would return a failed future.
    if (!isRunning()) {
        QPromise<bool> promise;
        promise.start();
        promise.addResult(false);
        promise.finish();
        return promise.future();
    }
    return waitFor(QStringLiteral("isready"), QStringLiteral("readyok"), timing_.readyMs)
        .then([](const std::optional<QString>& line) { return line.has_value(); });
}

void WindowsChessEngine::stop() {
    // Does not wait for the program. A search in progress still ends with its own bestmove line,
    // which reaches whoever waits for it.
    if (isRunning()) sendCommand(QStringLiteral("stop"));
}

QFuture<std::optional<QString>> WindowsChessEngine::analyzeStartPosition() {
    if (!isRunning()) return failedFuture<std::optional<QString>>(kNotRunning);
    // Needs no wait of its own: the program reads its commands in order, so the position is set
    // before the search below begins.
    sendCommand(QStringLiteral("position fen ") + QString::fromLatin1(kStandardStartFen));
    return waitFor(QStringLiteral("go depth 10"), QStringLiteral("bestmove"))
        .then([](const std::optional<QString>& line) -> std::optional<QString> {
            if (!line) return std::nullopt;
            // "bestmove h2e2 ponder h9g7" splits into four words, and the second is the move.
            const QStringList words = line->split(QLatin1Char(' '));
            // "(none)" is UCI for no move, not a move.
            if (words.size() < 2 || words[1] == QLatin1String("(none)")) return std::nullopt;
            return words[1];
        });
}

void WindowsChessEngine::closeOutput() {
    closed_ = true;
    // Nothing can reach these waits any more; they end now instead of at their time-out.
    const auto open = waits_;
    for (const auto& wait : open) {
        print(kTag + QStringLiteral("Error waiting for response: output closed"));
        endWait(wait, std::nullopt);
    }
}

QFuture<void> WindowsChessEngine::dispose() {
    // Without a local process there is nothing to shut down, so the waits end and the future is
    // finished on return.
    if (!process_) {
        closeOutput();
        print(kTag + QStringLiteral("Disposed"));
        return doneFuture();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Becomes null by itself if the program exits during the pause and onExit() has its object
    // deleted.
    QPointer<QProcess> process = process_;
    // Asks the program to leave by itself first; terminate() follows only if its object still
    // exists after the pause.
    if (process->write("quit\n") < 0) print(kTag + QStringLiteral("Error sending quit: ") + process->errorString());
    QTimer::singleShot(timing_.pauseMs, this, [this, process, promise] {
        // Not awaited: the exit handler prints its line when the program has gone.
        if (process) process->terminate();
        if (process_ == process) process_ = nullptr;
        // Closed only after the pause, so a last line sent in answer to "quit" or to a running
        // search can still reach its wait.
        closeOutput();
        print(kTag + QStringLiteral("Disposed"));
        promise->finish();
    });
    return future;
}

}  // namespace pelvaro

#include "moc_uci_engine.cpp"
