#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace pelvaro {

enum class FailureKind { Network, Server, Cache, Auth, NotFound, Unexpected };

// What a repository call reports instead of throwing; screens show localizedMessage.
// A repository puts into `message` only text written for the player, in the
// app's language; the server's own wording stays in logs.
struct Failure {
    FailureKind kind = FailureKind::Unexpected;
    QString message;
    // The same message in either language, when it has words of its own: a
    // screen that stays up words it again after a language switch.
    std::function<QString(bool vietnamese)> wording;

    // `language` is the active text table's language ("vi", "en", ...); none when
    // there are no text tables, in which case the stored message is returned as it is.
    QString localizedMessage(const std::optional<QString>& language) const;
    static QString defaultText(FailureKind kind, bool vietnamese);

    // `message` is `words` in the language in force.
    static Failure worded(FailureKind kind, std::function<QString(bool vietnamese)> words);
    static Failure network(QString message = {}) { return {FailureKind::Network, std::move(message)}; }
    static Failure server(QString message = {}) { return {FailureKind::Server, std::move(message)}; }
    static Failure cache(QString message = {}) { return {FailureKind::Cache, std::move(message)}; }
    static Failure auth(QString message = {}) { return {FailureKind::Auth, std::move(message)}; }
    static Failure notFound(QString message = {}) { return {FailureKind::NotFound, std::move(message)}; }
    static Failure unexpected(QString message = {}) { return {FailureKind::Unexpected, std::move(message)}; }
};

template <typename T>
class Result {
public:
    static Result ok(T value) { return Result(std::move(value)); }
    static Result err(Failure failure) { return Result(std::move(failure)); }

    bool isOk() const { return std::holds_alternative<T>(value_); }
    const T& value() const { return std::get<T>(value_); }
    const Failure& failure() const { return std::get<Failure>(value_); }

    template <typename OnErr, typename OnOk>
    auto fold(OnErr&& onErr, OnOk&& onOk) const {
        return isOk() ? onOk(value()) : onErr(failure());
    }

private:
    explicit Result(T value) : value_(std::move(value)) {}
    explicit Result(Failure failure) : value_(std::move(failure)) {}
    std::variant<T, Failure> value_;
};

struct Unit {};

// The text-table key of a kind's message ("failure_network", ...).
QString failureTextKey(FailureKind kind);
// The kind's message in the language in force: what an error view shows.
QString failureMessage(FailureKind kind);

}  // namespace pelvaro
