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
