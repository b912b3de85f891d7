#pragma once

// Launchers of the local dialogs answer a future, as the popup controller
// does: it completes when the dialog's layer has closed, with what the
// dialog left in its slot (nothing when it was dismissed).

#include "shell/popups/modal_layer.h"

#include <QFuture>
#include <QPromise>

#include <memory>

namespace pelvaro {

template <class T>
QFuture<T> futureOnClose(ModalLayer* layer, std::shared_ptr<T> slot) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QObject::connect(layer, &ModalLayer::closed, layer, [promise, slot](const QVariant&) {
        promise->addResult(*slot);
        promise->finish();
    });
    return promise->future();
}

template <class T>
QFuture<T> readyFuture(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

}  // namespace pelvaro
