#pragma once

#include <QString>

namespace pelvaro {

// The client trace id sent with every REST call and stamped on log records.
class TraceId {
public:
    TraceId() : value_(fresh()) {}
    QString value() const { return value_; }
    void set(const QString& value) { value_ = value; }
    // "trace_" + epoch milliseconds.
    static QString fresh();

private:
    QString value_;
};

}  // namespace pelvaro
