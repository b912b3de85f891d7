#pragma once

// The top-level window that hosts the app's view: made hidden at a logical
// origin and size, it asks the app library for its view at the client size,
// registers the native plugins in their fixed order, holds the view as its
// only child and shows itself at once and again at the first frame.

#include "app/startup/app_entry.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

namespace runner {

// One line of the runner's own to standard error, written there directly:
// Qt's messages do not always reach it (under wine they do not).
void logLine(const QString& line);

// What the app library is started with; owns the texts the C project points at.
struct EngineProject {
    std::string assetsPath;
    std::string libraryPath;
    std::vector<std::string> arguments;

    // Valid while this object lives unchanged.
    PelvaroProject view() const;

private:
    mutable std::vector<const char*> argv_;
};

// From the window's close to the process's end, at most (the watchdog's limit).
inline constexpr std::chrono::milliseconds kExitLimit{700};

// The nine native plugins, in the order they are registered.
const std::vector<const char*>& pluginNames();

class HostWindow : public QWidget {
public:
    HostWindow(const PelvaroAppEntry* entry, EngineProject project);
    ~HostWindow() override;

    // False when the app gave no view; the window then stays hidden.
    bool create(const QString& title, QPoint origin, QSize size);
    void setQuitOnClose(bool quit) { setAttribute(Qt::WA_QuitOnClose, quit); }
    QWidget* view() const { return view_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    bool onCreate();
    void onDestroy();
    void registerPlugins();
    void setChildContent(QWidget* content);
    static void firstFrame(void* self);
#ifdef Q_OS_WIN
    // Follows the user's light or dark preference; `cause` goes to the log.
    void updateTitleBar(void* window, const char* cause);
#endif

    const PelvaroAppEntry* entry_;
    EngineProject project_;
    QWidget* view_ = nullptr;
};

}  // namespace runner
