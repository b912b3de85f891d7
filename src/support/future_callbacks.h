#pragma once

// Continuations on the UI thread that die with their owner: the watcher is a
// child of `context`, so a future finishing after the owner is gone calls
// nothing.

#include <exception>
#include <functional>
#include <optional>

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

namespace pelvaro {

template <typename T>
void whenFinished(QObject* context, const QFuture<T>& future, std::function<void(QFuture<T>)> done) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        const QFuture<T> finished = watcher->future();
        watcher->deleteLater();
        done(finished);
    });
    watcher->setFuture(future);
}

// The same with the future first.
template <typename T, typename F>
void whenFinished(const QFuture<T>& future, QObject* context, F&& done) {
    whenFinished<T>(context, future, std::function<void(QFuture<T>)>(std::forward<F>(done)));
}

// The future's result, or a default value when it holds none (failed or cancelled).
template <typename T, typename F>
void whenResult(const QFuture<T>& future, QObject* context, F&& done) {
    whenFinished<T>(context, future, std::function<void(QFuture<T>)>([fn = std::forward<F>(done)](QFuture<T> f) {
        fn(f.resultCount() ? f.result() : T());
    }));
}

template <typename F>
void whenDone(const QFuture<void>& future, QObject* context, F&& done) {
    whenFinished<void>(context, future,
                       std::function<void(QFuture<void>)>([fn = std::forward<F>(done)](QFuture<void>) { fn(); }));
}

// The error of a finished future as text, none when it succeeded.
template <typename T>
std::optional<QString> futureError(QFuture<T> future) {
    try {
        future.waitForFinished();  // rethrows what the future carries
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    if (future.isCanceled()) return QStringLiteral("cancelled");
    return std::nullopt;
}

}  // namespace pelvaro
