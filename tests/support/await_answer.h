#pragma once

#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

// What a callback-style call hands over, or none when no answer came within
// the timeout, so a hang cannot pass for an empty answer. The answer is held
// apart from the caller's frame: a late callback writes nowhere dangerous.
template <typename T>
std::optional<T> awaitAnswer(const std::function<void(std::function<void(T)>)>& call, int timeoutMs = 5000) {
    auto answer = std::make_shared<std::optional<T>>();
    call([answer](T value) { answer->emplace(std::move(value)); });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs)) return std::nullopt;
    return *answer;
}

}  // namespace testsupport
