/*
 * Carries a message and a microsecond duration through std::exception, with the printable text
 * built once at construction so that what() only returns a stored pointer.
 */
#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <string>

namespace pelvaro {

// The app's time-out failure; prints "TimeoutException: <message> after <whole seconds>s".
class TimeoutException : public std::exception {
public:
    TimeoutException(QString message, std::chrono::microseconds duration)
        : message_(std::move(message)), duration_(duration), what_(toString().toStdString()) {}

    const QString& message() const { return message_; }
    std::chrono::microseconds duration() const { return duration_; }
    // Integer division drops the fraction: 1,999,999 µs prints as "1s".
    QString toString() const {
        return QStringLiteral("TimeoutException: ") + message_ + QStringLiteral(" after ") +
               QString::number(duration_.count() / 1000000) + QStringLiteral("s");
    }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::chrono::microseconds duration_;
    // Must stay declared last, because its initialiser calls toString(), which reads both fields
    // above.
    std::string what_;
};

}  // namespace pelvaro
