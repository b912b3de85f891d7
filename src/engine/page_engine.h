#pragma once

// A page's hold on the app's engine wrapper: taken from its source on first
// use and initialised once, however many requests ask for it meanwhile.

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QString>

class QObject;

namespace pelvaro {

class ChessEngineService;

class PageEngine {
public:
    using Source = std::function<std::shared_ptr<ChessEngineService>()>;
    // The engine, or none with the reason.
    using Next = std::function<void(std::shared_ptr<ChessEngineService>, std::optional<QString>)>;

    explicit PageEngine(Source source) : source_(std::move(source)) {}

    // Calls `next` once the engine is initialised, on `context`'s thread and
    // only while `context` lives.
    void use(QObject* context, Next next);

    const std::shared_ptr<ChessEngineService>& engine() const { return engine_; }
    bool ready() const { return ready_; }

private:
    Source source_;
    std::shared_ptr<ChessEngineService> engine_;
    bool ready_ = false;
    std::optional<QFuture<void>> init_;
};

}  // namespace pelvaro
