#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include "shell/popups/modal_layer.h"

namespace pelvaro {

// The error of an operation that ran past its time limit.
class OperationTimeout : public std::runtime_error {
public:
    explicit OperationTimeout(std::chrono::milliseconds limit)
        : std::runtime_error("Operation timed out"), limit_(limit) {}
    std::chrono::milliseconds limit() const { return limit_; }

private:
    std::chrono::milliseconds limit_;
};

struct LoadingOptions {
    QString message = QStringLiteral("Loading...");
    // When set, the message in the language in force, asked again on a switch.
    std::function<QString()> messageText;
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    std::function<void(QWidget* context)> onTimeout;
};

namespace loading_detail {
// The blocking dialog: a barrier that ignores taps and Escape, a spinner, a gap of 16 and the message.
ModalLayer* openDialog(QWidget* context, const QString& message, std::function<QString()> messageText = {});
void closeDialog(QPointer<ModalLayer> dialog, const char* when);
void print(const QString& line);
}  // namespace loading_detail

// Wraps a long operation in a blocking progress dialog with a time limit.
// The future gives the operation's value, or fails with its error or with
// OperationTimeout; the dialog never outlives the operation.
namespace LoadingService {

template <class T>
QFuture<T> run(QWidget* context, std::function<QFuture<T>()> operation, LoadingOptions options = {}) {
    using namespace loading_detail;
    print("🔄 LoadingService: Starting with message: \"" + options.message + "\"");
    QPointer<ModalLayer> dialog = openDialog(context, options.message, options.messageText);
    print("📱 LoadingService: Loading dialog shown");
    print("⏱️ LoadingService: Starting future with timeout: " +
          QString::number(std::chrono::duration_cast<std::chrono::seconds>(options.timeout).count()) + "s");

    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> result = promise->future();
    auto settled = std::make_shared<bool>(false);
    QPointer<QWidget> caller(context);

    QFuture<T> work;
    try {
        work = operation();
    } catch (...) {
        print("❌ LoadingService: Exception occurred: the operation failed to start");
        closeDialog(dialog, "exception");
        promise->setException(std::current_exception());
        promise->finish();
        return result;
    }

    auto* timer = new QTimer();
    timer->setSingleShot(true);
    auto* watcher = new QFutureWatcher<T>();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        timer->deleteLater();
        if (*settled) return;
        *settled = true;
        print("⏰ LoadingService: Timeout occurred!");
        closeDialog(dialog, "timeout");
        if (options.onTimeout) {
            print("📞 LoadingService: Calling onTimeout callback");
            options.onTimeout(caller.data());
        }
        print("💥 LoadingService: Throwing TimeoutException");
        print("❌ LoadingService: Exception occurred: Operation timed out");
        print("⏰ LoadingService: TimeoutException - dialog already closed");
        promise->setException(std::make_exception_ptr(OperationTimeout(options.timeout)));
        promise->finish();
        watcher->deleteLater();  // the late result is ignored
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [=] {
        watcher->deleteLater();
        if (*settled) return;
        *settled = true;
        timer->stop();
        timer->deleteLater();
        QFuture<T> done = watcher->future();
        try {
            done.waitForFinished();  // rethrows the operation's error
            // A future abandoned by its producer has neither value nor error.
            if (done.isCanceled() && done.resultCount() == 0)
                throw std::runtime_error("Operation was cancelled");
            if constexpr (std::is_void_v<T>) {
                print("✅ LoadingService: Future completed successfully, result: null");
            } else {
                const T value = done.result();
                print("✅ LoadingService: Future completed successfully, result: " + QVariant::fromValue(value).toString());
                promise->addResult(value);
            }
            closeDialog(dialog, "success");
        } catch (const std::exception& error) {
            print(QStringLiteral("❌ LoadingService: Exception occurred: ") + QString::fromUtf8(error.what()));
            closeDialog(dialog, "exception");
            promise->setException(std::current_exception());
        } catch (...) {
            print("❌ LoadingService: Exception occurred: unknown error");
            closeDialog(dialog, "exception");
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // The context's popupTimingProvider may shrink the limit (tests).
    timer->start(int(qMax<double>(0, double(options.timeout.count()) * popupTimingOf(context).timeLimitScale)));
    watcher->setFuture(work);
    return result;
}

}  // namespace LoadingService

}  // namespace pelvaro
