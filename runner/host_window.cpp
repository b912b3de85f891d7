#include "host_window.h"

#include "exit_watchdog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#ifdef Q_OS_WIN
#include "win32/win32_support.h"
#include <windows.h>
#endif

namespace runner {

void logLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

PelvaroProject EngineProject::view() const {
    argv_.clear();
    for (const std::string& argument : arguments) argv_.push_back(argument.c_str());
    return PelvaroProject{assetsPath.c_str(), libraryPath.c_str(), int(argv_.size()), argv_.data()};
}

const std::vector<const char*>& pluginNames() {
    static const std::vector<const char*> names{
        "deep_links",    "audio_player",      "window_size", "file_selector", "firebase_core",
        "secure_storage", "video_player_libs", "video_player", "url_launcher",
    };
    return names;
}

HostWindow::HostWindow(const PelvaroAppEntry* entry, EngineProject project)
    : entry_(entry), project_(std::move(project)) {
    setAttribute(Qt::WA_QuitOnClose, false);
}

HostWindow::~HostWindow() { onDestroy(); }

bool HostWindow::create(const QString& title, QPoint origin, QSize size) {
    onDestroy();
    setWindowTitle(title);
    // Logical pixels: Qt scales them by the screen's DPI (per-monitor aware).
    setGeometry(QRect(origin, size));
#ifdef Q_OS_WIN
    const HWND hwnd = reinterpret_cast<HWND>(winId());
    updateTitleBar(hwnd, "start");
    win32::applyProgramIcon(hwnd);
    const unsigned dpi = win32::windowDpi(hwnd);
    logLine(QStringLiteral("[HostWindow] dpi: awareness %1, %2 dpi (scale %3)")
                .arg(win32::dpiAwareness(hwnd))
                .arg(dpi)
                .arg(dpi / 96.0, 0, 'f', 2));
#endif
    return onCreate();
}

bool HostWindow::onCreate() {
    const PelvaroProject project = project_.view();
    auto* view = static_cast<QWidget*>(entry_->createView(width(), height(), &project));
    if (!view) return false;
    view_ = view;
    registerPlugins();
    setChildContent(view_);
    show();
    entry_->setFirstFrameCallback(view_, &HostWindow::firstFrame, this);
    view_->update();
    return true;
}

void HostWindow::firstFrame(void* self) {
    auto* window = static_cast<HostWindow*>(self);
    window->show();
    const QRect g = window->geometry();
    logLine(QStringLiteral("[HostWindow] first frame: \"%1\" at %2,%3 %4x%5")
                .arg(window->windowTitle())
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height()));
}

void HostWindow::registerPlugins() {
    int index = 0;
    for (const char* name : pluginNames()) {
        char message[256] = {};
        const int code = entry_->registerPlugin(view_, this, name, message, int(sizeof message));
        logLine(QStringLiteral("[HostWindow] plugin %1 %2: %3%4")
                    .arg(++index)
                    .arg(QString::fromLatin1(name), QString::fromUtf8(message),
                         code == 0 ? QString() : QStringLiteral(" (failed)")));
    }
}

void HostWindow::setChildContent(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    content->setFocus();
}

bool HostWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && view_) view_->setFocus();
    return QWidget::event(event);
}

void HostWindow::closeEvent(QCloseEvent* event) {
    entry_->noteExitCause(PELVARO_EXIT_WINDOW_CLOSED, nullptr);
    armExitWatchdog(kExitLimit);
    setExitStep("the app's shutdown");
    QWidget::closeEvent(event);
    onDestroy();
    if (!testAttribute(Qt::WA_QuitOnClose)) return;
#ifdef Q_OS_WIN
    // The app has saved and stopped all it runs: the process ends here and
    // the system takes its window with it. Hidden or destroyed first, the
    // window held the exit: under wine each hide of a framed window waits in
    // the X11 driver for the window manager to withdraw it, 2 s where none
    // answers (Xvfb), and the loop ended only after that hide.
    setExitStep("ending the process");
    endProcessNow(0);
#else
    // The program's window is the program: its close ends the event loop
    // itself, not through Qt's count of visible windows.
    setExitStep("leaving the event loop");
    QCoreApplication::quit();
#endif
}

void HostWindow::onDestroy() {
    if (!view_) return;
    QWidget* view = view_;
    view_ = nullptr;
    view->setParent(nullptr);
    entry_->destroyView(view);
}

#ifdef Q_OS_WIN
bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    Q_UNUSED(eventType);
    Q_UNUSED(result);
    const MSG* msg = static_cast<const MSG*>(message);
    // Windows names the colour set when the light or dark preference changes;
    // the colorization message comes on a change of the accent.
    if (msg->message == WM_SETTINGCHANGE && win32::isColorSetChange(msg->lParam))
        updateTitleBar(msg->hwnd, "setting change");
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) updateTitleBar(msg->hwnd, "colorization change");
    if (msg->message == WM_FONTCHANGE && view_) entry_->reloadFonts(view_);
    // Sign-out, restart or shutdown of Windows: the close that follows is its doing.
    if (msg->message == WM_ENDSESSION && msg->wParam)
        entry_->noteExitCause(PELVARO_EXIT_SESSION_END, (msg->lParam & ENDSESSION_LOGOFF) ? "log off" : "shut down");
    return false;
}

void HostWindow::updateTitleBar(void* window, const char* cause) {
    const std::optional<win32::TitleBarTheme> theme = win32::applyTitleBarTheme(static_cast<HWND>(window));
    if (!theme) {
        logLine(QStringLiteral("[HostWindow] title bar: the system's, no AppsUseLightTheme (%1)")
                    .arg(QLatin1String(cause)));
        return;
    }
    logLine(QStringLiteral("[HostWindow] title bar: %1 (%2), immersive dark mode %3, result 0x%4")
                .arg(theme->dark ? QStringLiteral("dark") : QStringLiteral("light"), QLatin1String(cause))
                .arg(theme->dark ? 1 : 0)
                .arg(quint32(theme->result), 8, 16, QLatin1Char('0')));
}
#endif

}  // namespace runner
