#include "app/startup/pelvaro_application.h"

#include "core/structured_logger.h"

#include <QEvent>
#include <QWidget>

#include <chrono>

#include <clocale>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelvaro {

namespace {

QString demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString out = status == 0 && text ? QString::fromUtf8(text) : QString::fromUtf8(name);
    std::free(text);
    return out;
}

}  // namespace

bool prepareVideoLibraryLocale() {
    if (std::setlocale(LC_NUMERIC, "C")) return true;
    consolePrint(QStringLiteral("Failed to initialize the video player library: LC_NUMERIC could not be set to C\n") +
                 QStringLiteral("(no stack)"));
    return false;
}

void tuneAllocator() {
#if defined(__GLIBC__)
    // Decoded and scaled images come and go with the screens; from glibc's
    // heap they leave holes it cannot give back, so the process keeps growing
    // as screens are revisited. Mapped on their own, they are returned when
    // freed. A fixed threshold also stops glibc raising it after each free.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // glibc's default of eight arenas per core keeps free memory per thread
    // (media, engine, network workers) that nothing else can reuse.
    mallopt(M_ARENA_MAX, 4);
#endif
}

void releaseFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

PelvaroApplication::PelvaroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    tuneAllocator();
    setApplicationName(QStringLiteral("Pelvaro"));
    setOrganizationName(QStringLiteral("Pelvaro"));
    videoLibraryReady_ = prepareVideoLibraryLocale();
}

void PelvaroApplication::reportError(std::exception_ptr error, bool fromEventHandler) {
    QString type = QStringLiteral("unknown"), text = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        type = demangled(typeid(e).name());
        text = QString::fromUtf8(e.what());
    } catch (...) {
        if (const std::type_info* info = abi::__cxa_current_exception_type()) type = demangled(info->name());
    }
    const QString tag = fromEventHandler ? QStringLiteral("FrameworkError") : QStringLiteral("ZoneError");
    LogChannel(QStringLiteral("Bootstrap")).severe(tag + QStringLiteral(": ") + type + QStringLiteral(" - ") + text, text);
}

namespace {

qint64 monotonicUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool PelvaroApplication::notify(QObject* receiver, QEvent* event) {
    const bool frame = frameSink_ && event && event->type() == QEvent::UpdateRequest && receiver &&
                       receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow();
    if (!frame) return deliver(receiver, event);
    const qint64 start = monotonicUs();
    const bool result = deliver(receiver, event);
    ++framesTimed_;
    // The receiver may be gone by now; only the times are handed on.
    frameSink_(start, monotonicUs());
    return result;
}

bool PelvaroApplication::deliver(QObject* receiver, QEvent* event) {
    if (!errorHooks_) return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QEvent::Type type = event ? event->type() : QEvent::None;
        reportError(std::current_exception(), !(type == QEvent::Timer || type == QEvent::MetaCall));
        return false;
    }
}

}  // namespace pelvaro

#include "moc_pelvaro_application.cpp"
