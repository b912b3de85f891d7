#pragma once

// "/engine-test": a developer console that runs a local engine of its own
// (the engine wrapper in local mode) through init, a readiness check, a
// network-file check and a fixed analysis of the start position, logging
// every step and every line the engine prints.

#include <QColor>
#include <QFuture>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace pelvaro {

class WindowsChessEngine;

// Colour of a log line by its content (the first matching rule wins).
QColor engineConsoleLineColor(const QString& line);
// "[hh:mm:ss.zzz] " + message, in local time.
QString engineConsoleLogEntry(const QString& message, const QTime& time);

class EngineConsolePage : public QWidget {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::shared_ptr<WindowsChessEngine>()>;

    // Without a factory the engine comes from the deployment's engine folder.
    explicit EngineConsolePage(EngineFactory factory = {}, QWidget* parent = nullptr);
    ~EngineConsolePage() override;

    static constexpr const char* kStartFen =
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

    void initEngine();
    void analyze();
    void testNnue();
    void disposeEngine();
    void clearLogs();

    const QStringList& logLines() const { return log_; }
    bool isInitializing() const { return initializing_; }
    bool isAnalyzing() const { return analyzing_; }
    bool isEngineRunning() const;
    WindowsChessEngine* engine() const { return engine_.get(); }

signals:
    // After Init Engine, Analyze or Dispose has run to its end.
    void initFinished();
    void analyzeFinished();
    void disposeFinished();

private:
    void addLog(const QString& message);
    void refresh();
    void finishInit();
    QFuture<void> releaseEngine();

    EngineFactory factory_;
    std::shared_ptr<WindowsChessEngine> engine_;
    QMetaObject::Connection subscription_;
    QStringList log_;
    bool initializing_ = false;
    bool analyzing_ = false;
    int initRun_ = 0;

    QLabel* engineState_ = nullptr;
    QPushButton* initButton_ = nullptr;
    QPushButton* analyzeButton_ = nullptr;
    QWidget* initRing_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace pelvaro
