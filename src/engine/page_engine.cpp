/*
 * Creates the engine on the first request and starts its initialisation, which later requests join
 * through the same stored future until it has succeeded or failed.
 */
#include "engine/page_engine.h"

#include "support/future_callbacks.h"
#include "engine/uci_engine.h"

namespace pelvaro {

void PageEngine::use(QObject* context, Next next) {
    if (!engine_) {
        try {
            if (source_) engine_ = source_();
        } catch (const std::exception& error) {
            return next(nullptr, QString::fromUtf8(error.what()));
        }
        if (!engine_) return next(nullptr, QStringLiteral("no engine"));
    }
    // Once ready, next runs inside this call; before that it runs later, when the future's watcher
    // reports.
    if (ready_) return next(engine_, std::nullopt);
    if (!init_) init_ = engine_->init();
    whenFinished<void>(context, *init_, [this, engine = engine_, next = std::move(next)](QFuture<void> done) {
        if (const auto error = futureError(done)) {
            init_.reset();  // the next request tries again
            return next(nullptr, *error);
        }
        ready_ = true;
        next(engine, std::nullopt);
    });
}

}  // namespace pelvaro
