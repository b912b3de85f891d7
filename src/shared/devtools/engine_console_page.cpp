/*
 * Drives a chess engine by hand and shows each step, together with the engine's own output, as a
 * coloured log. The slow steps are QFuture chains with the page as context, so their continuations
 * run on its thread and are cancelled when it goes. The page's engine_ is the current engine,
 * while the chains keep their own shared copy, so a Dispose in between does not delete it under
 * them. Two busy flags block a second Init or Analyze and drive the buttons through refresh(), so
 * every end of a chain has to clear its flag. Init comes first: without a running engine, the
 * analysis and the NNUE test only log a warning.
 */
#include "shared/devtools/engine_console_page.h"

#include "engine/uci_engine.h"
#include "services/deployment_settings.h"
#include "shared/widgets/widget_support.h"

#include <QEasingCurve>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// engineConsoleLineColor looks for this same character, which gives the rule the colour of the
// best-move line.
const QString kRule = QString(39, QChar(0x2550));
const QString kNotRunning = QStringLiteral("⚠️ Engine not running. Initialize first!");

// A wait that can stand in a then() chain: the future finishes after `ms` while the event loop
// goes on running. The timer's lambda holds the promise, so the promise lives as long as the timer
// does.
QFuture<void> after(QObject* context, int ms) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QTimer::singleShot(ms, context, [promise] { promise->finish(); });
    // A context gone before the timer fires: the promise ends unfinished,
    // which cancels the continuations.
    return future;
}

// The small ring beside "Initializing...".
class BusyRing : public QWidget {
public:
    explicit BusyRing(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }
    void setRunning(bool running) {
        setVisible(running);
        // The timer runs only while the ring is shown, so an idle page is not woken 20 times a
        // second.
        running ? timer_.start() : timer_.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // turns the ring clockwise. The span of 270 degrees leaves a quarter open, and the inset
        // keeps the 2-pixel pen inside the widget.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace

// The first match wins, so the order matters: "📤 Engine: ..." is cyan, but the same line with
// "ERROR" in it is red, and "✅ Engine is READY!" is green.
QColor engineConsoleLineColor(const QString& line) {
    if (line.contains(QLatin1String("ERROR")) || line.contains(QStringLiteral("❌"))) return QColor(0xE5, 0x73, 0x73);
    if (line.contains(QStringLiteral("✅")) || line.contains(QLatin1String("SUCCESS"))) return QColor(0x81, 0xC7, 0x84);
    if (line.contains(QStringLiteral("⚠️"))) return QColor(0xFF, 0xB7, 0x4D);
    if (line.contains(QLatin1String("Engine:"))) return QColor(0x4D, 0xD0, 0xE1);
    if (line.contains(QStringLiteral("🏆")) || line.contains(QChar(0x2550))) return QColor(0xFF, 0xF1, 0x76);
    return QColor(0xE0, 0xE0, 0xE0);
}

// Five past nine with 7 ms gives "[09:05:00.007] " before the message.
QString engineConsoleLogEntry(const QString& message, const QTime& time) {
    return QLatin1Char('[') + time.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("] ") + message;
}

EngineConsolePage::EngineConsolePage(EngineFactory factory, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("EngineConsolePage"));
    // The settings are read when the factory is called, so at each Init and not when the page
    // opens.
    if (!factory_)
        factory_ = [] { return std::make_shared<WindowsChessEngine>(DeploymentSettings::load().engineAssetDir()); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("engine-console-bar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 8, 10);
    auto* title = new QLabel(QStringLiteral("🧪 Engine Test"));
    title->setFont(kitTextFont(20, QFont::Bold));
    barLayout->addWidget(title, 1);
    auto* clear = new QPushButton(QStringLiteral("Clear logs"));
    clear->setFlat(true);
    connect(clear, &QPushButton::clicked, this, &EngineConsolePage::clearLogs);
    barLayout->addWidget(clear);
    layout->addWidget(bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 16);
    body->setSpacing(10);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("engine-console-header"));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 10, 12, 10);
    auto* platform = new QLabel(QStringLiteral("Platform: Windows"));
    platform->setFont(kitTextFont(14, QFont::Bold));
    engineState_ = new QLabel;
    engineState_->setFont(kitTextFont(14));
    headerLayout->addWidget(platform);
    headerLayout->addWidget(engineState_);
    body->addWidget(header);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    initButton_ = new QPushButton(QStringLiteral("Init Engine"));
    // The ring is a child of the button and outside any layout; refresh() positions it.
    initRing_ = new BusyRing(initButton_);
    initRing_->hide();
    analyzeButton_ = new QPushButton(QStringLiteral("Analyze"));
    auto* nnue = new QPushButton(QStringLiteral("Test NNUE"));
    auto* dispose = new QPushButton(QStringLiteral("Dispose"));
    for (QPushButton* button : {initButton_, analyzeButton_, nnue, dispose}) {
        button->setMinimumHeight(36);
        button->setFont(kitTextFont(14, QFont::DemiBold));
        buttons->addWidget(button);
    }
    connect(initButton_, &QPushButton::clicked, this, &EngineConsolePage::initEngine);
    connect(analyzeButton_, &QPushButton::clicked, this, &EngineConsolePage::analyze);
    connect(nnue, &QPushButton::clicked, this, &EngineConsolePage::testNnue);
    connect(dispose, &QPushButton::clicked, this, &EngineConsolePage::disposeEngine);
    body->addLayout(buttons);

    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("engine-console-log"));
    // Lets the list measure one row and use that height for all, which keeps a long log cheap. It
    // needs rows of equal height, hence no word wrap below.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setWordWrap(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    list_->setFont(mono);
    // The log reads as a terminal in both themes.
    list_->setStyleSheet(QStringLiteral("QListWidget { background: #1E1E1E; border-radius: 8px; padding: 6px; }"));
    body->addWidget(list_, 1);
    layout->addLayout(body, 1);

    setStyleSheet(QStringLiteral("#engine-console-header { border: 1px solid palette(mid); border-radius: 8px; }"));
    // Sets the first texts and button states; it uses the labels, buttons and ring, so they must
    // exist by now.
    refresh();
}

EngineConsolePage::~EngineConsolePage() {
    // Cut before dispose(), as a line emitted during shutdown would otherwise call addLog on a
    // page being destroyed.
    disconnect(subscription_);
    if (engine_) {
        // Leaving the page ends the engine without waiting for it.
        auto engine = engine_;
        engine_.reset();
        // The empty continuation is there for its capture: it holds the last reference of the page
        // until the disposal has finished. It has no context object, since the page will be gone
        // by then.
        engine->dispose().then([engine] {});
    }
}

bool EngineConsolePage::isEngineRunning() const { return engine_ && engine_->isRunning(); }

// Besides adding the line, this refreshes the state label, so a change in the engine's running
// state shows with the next log line.
void EngineConsolePage::addLog(const QString& message) {
    const QString entry = engineConsoleLogEntry(message, QTime::currentTime());
    log_.append(entry);
    auto* item = new QListWidgetItem(entry);
    item->setForeground(engineConsoleLineColor(entry));
    list_->addItem(item);
    refresh();
    QPointer<QListWidget> list(list_);
    // Put off to the next pass of the event loop, because the scroll bar's maximum takes in the
    // new row only after the list has been laid out again.
    QTimer::singleShot(0, list_, [list] {
        if (!list || !list->isVisible()) return;
        QScrollBar* bar = list->verticalScrollBar();
        // With no start value set, the animation starts from the bar's present position. It
        // deletes itself when done, and the bar as parent covers a list destroyed midway.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(100);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void EngineConsolePage::clearLogs() {
    log_.clear();
    list_->clear();
    refresh();
}

// Derives the whole display from the engine and the two busy flags, so call it after changing any
// of them.
void EngineConsolePage::refresh() {
    const bool running = isEngineRunning();
    engineState_->setText(QStringLiteral("Engine: ") + (running ? QStringLiteral("Running ✅") : QStringLiteral("Not running ❌")));
    // The leading spaces keep the text clear of the ring, which is 16 pixels wide and sits 10
    // pixels from the left edge.
    initButton_->setText(initializing_ ? QStringLiteral("      Initializing...") : QStringLiteral("Init Engine"));
    initButton_->setEnabled(!initializing_);
    // The cast holds because the constructor stores a BusyRing here.
    static_cast<BusyRing*>(initRing_)->setRunning(initializing_);
    initRing_->move(10, (initButton_->height() - initRing_->height()) / 2);
    analyzeButton_->setText(analyzing_ ? QStringLiteral("Analyzing...") : QStringLiteral("Analyze"));
    analyzeButton_->setEnabled(!analyzing_);
}

// Shared by Init and Dispose. Output is disconnected first, so nothing the engine prints while
// ending reaches the log; engine_ itself stays set until the disposal has finished.
QFuture<void> EngineConsolePage::releaseEngine() {
    disconnect(subscription_);
    subscription_ = {};
    // With no engine the future is already finished, so callers chain on it in the same way.
    if (!engine_) return QtFuture::makeReadyFuture();
    auto engine = engine_;
    return engine->dispose().then(this, [this, engine] {
        // Another engine may have been put in place during the wait; only the one disposed of here
        // is dropped.
        if (engine_ == engine) engine_.reset();
    });
}

void EngineConsolePage::initEngine() {
    if (initializing_) return;
    initializing_ = true;
    log_.clear();
    list_->clear();
    refresh();
    // Numbers this run. The continuations compare it with initRun_, so an outdated run neither
    // creates an engine nor ends the busy state of a newer one.
    const int run = ++initRun_;
    addLog(QStringLiteral("🚀 Starting engine initialization..."));
    addLog(QStringLiteral("📱 Platform: Windows"));
    // A second Init first ends the earlier engine, as Dispose does, so no
    // engine process is left without an owner.
    releaseEngine()
        .then(this,
              [this, run] {
                  // Both returns must have the same type, QFuture<void>, for unwrap() to flatten
                  // the result.
                  if (run != initRun_) return QtFuture::makeReadyFuture();
                  addLog(QStringLiteral("📦 Creating ChessEngineService instance..."));
                  engine_ = factory_();
                  addLog(QStringLiteral("✅ ChessEngineService created"));
                  addLog(QStringLiteral("📡 Subscribing to output stream..."));
                  // Connected before init(), so that lines printed during start-up are logged too.
                  subscription_ = connect(engine_.get(), &ChessEngineService::outputLine, this,
                                          [this](const QString& line) { addLog(QStringLiteral("📤 Engine: ") + line); });
                  addLog(QStringLiteral("⚙️ Calling init()..."));
                  // The later steps use this copy, so they talk to the engine they started even if
                  // engine_ has been reset meanwhile.
                  auto engine = engine_;
                  return engine->init()
                      .then(this,
                            [this, engine] {
                                addLog(QStringLiteral("✅ Engine initialized successfully!"));
                                addLog(QStringLiteral("🔍 Checking engine readiness (isready command)..."));
                                // Returns a future; unwrap() makes the next step wait for its
                                // answer and receive the plain bool.
                                return engine->isReady();
                            })
                      .unwrap()
                      .then(this,
                            [this, engine](bool ready) {
                                addLog(ready ? QStringLiteral("✅ Engine is READY!") : QStringLiteral("❌ Engine NOT ready"));
                                addLog(QStringLiteral("📋 Requesting UCI info..."));
                                engine->sendCommand(QStringLiteral("uci"));
                                // The reply to "uci" comes as output lines, not through a future.
                                // The pause keeps the page in its initializing state for half a
                                // second while they arrive.
                                return after(this, 500);
                            })
                      .unwrap();
              })
        .unwrap()
        .onFailed(this,
                  [this](const std::exception& error) {
                      // The handler for std::exception stands before the catch-all, which has no
                      // message to show. Once either has handled the failure, the chain goes on as
                      // if it had succeeded.
                      addLog(QStringLiteral("❌ ERROR: ") + QString::fromUtf8(error.what()));
                      addLog(QStringLiteral("📍 StackTrace: (not available)"));
                  })
        .onFailed(this, [this] { addLog(QStringLiteral("❌ ERROR: unknown error")); })
        .then(this, [this, run] {
            // Reached after success and after a handled failure. A cancelled chain skips it and
            // goes to onCanceled, which is why the same ending stands there again.
            if (run == initRun_) finishInit();
        })
        .onCanceled(this, [this, run] {
            if (run == initRun_) finishInit();
        });
}

// The flag is cleared before refresh(), which reads it, and the signal comes last, so its
// receivers find the page idle again.
void EngineConsolePage::finishInit() {
    initializing_ = false;
    refresh();
    emit initFinished();
}

// Only sends commands; whatever the engine answers appears in the log through the output
// subscription.
void EngineConsolePage::testNnue() {
    if (!isEngineRunning()) {
        addLog(kNotRunning);
        return;
    }
    addLog(QString());
    addLog(QStringLiteral("🧪 Testing NNUE option..."));
    auto engine = engine_;
    engine->sendCommand(QStringLiteral("setoption name EvalFile"));
    after(this, 200).then(this, [this, engine] {
        // Checked again because the engine may have been disposed of during the 200 ms wait.
        if (engine->isRunning()) engine->sendCommand(QStringLiteral("d"));
        return after(this, 500);
    });
}

void EngineConsolePage::analyze() {
    if (analyzing_) return;
    if (!isEngineRunning()) {
        addLog(kNotRunning);
        return;
    }
    analyzing_ = true;
    refresh();
    auto engine = engine_;
    const QString fen = QString::fromLatin1(kStartFen);
    addLog(QString());
    addLog(QStringLiteral("🎯 Starting position analysis..."));
    addLog(QStringLiteral("📋 FEN: ") + fen);
    addLog(QStringLiteral("🔄 Sending: ucinewgame"));
    // One ending for the early error, the normal or failed end of the chain, and its cancellation;
    // without it the Analyze button would stay disabled.
    auto finish = [this] {
        analyzing_ = false;
        refresh();
        emit analyzeFinished();
    };
    try {
        // This first command is sent outside the chain, so an exception here would not reach
        // onFailed and is caught by hand.
        engine->sendCommand(QStringLiteral("ucinewgame"));
    } catch (const std::exception& error) {
        addLog(QStringLiteral("❌ Analysis ERROR: ") + QString::fromUtf8(error.what()));
        finish();
        return;
    }
    after(this, 100)
        .then(this,
              [this, engine, fen] {
                  addLog(QStringLiteral("📍 Sending: position fen ") + fen);
                  engine->sendCommand(QStringLiteral("position fen ") + fen);
                  // These short pauses separate the commands; no reply is awaited before the next
                  // one is sent.
                  return after(this, 100);
              })
        .unwrap()
        .then(this,
              [this, engine] {
                  addLog(QStringLiteral("🔍 Sending: go depth 10"));
                  // The chain waits here for the search to end; an empty optional means that no
                  // move came back.
                  return engine->analyzeStartPosition();
              })
        .unwrap()
        .then(this,
              [this](const std::optional<QString>& move) {
                  addLog(QString());
                  addLog(kRule);
                  addLog(QStringLiteral("🏆 BEST MOVE: ") + move.value_or(QStringLiteral("NULL (No move found)")));
                  addLog(kRule);
                  if (!move) {
                      addLog(QStringLiteral("⚠️ No bestmove returned. Check engine initialization."));
                  } else {
                      addLog(QStringLiteral("✅ Engine analysis SUCCESS!"));
                      addLog(QStringLiteral("🎉 NNUE is working correctly!"));
                  }
              })
        .onFailed(this,
                  [this](const std::exception& error) {
                      // Handling the failure returns the chain to its normal path, so `finish`
                      // still runs.
                      addLog(QStringLiteral("❌ Analysis ERROR: ") + QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this] { addLog(QStringLiteral("❌ Analysis ERROR: unknown error")); })
        .then(this, finish)
        .onCanceled(this, finish);
}

void EngineConsolePage::disposeEngine() {
    addLog(QString());
    addLog(QStringLiteral("🛑 Disposing engine..."));
    // Also works with no engine: the release is then complete at once, and the same line and
    // signal follow.
    releaseEngine().then(this, [this] {
        addLog(QStringLiteral("✅ Engine disposed"));
        emit disposeFinished();
    });
}

}  // namespace pelvaro

#include "moc_engine_console_page.cpp"
