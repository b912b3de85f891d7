#pragma once

#include <QStringList>

#include "rules/rules_log.h"

namespace testsupport {

// Collects the rules' diagnostic lines for as long as it lives.
class RulesLogCapture {
public:
    RulesLogCapture() : sink_([this](const QString& line) { lines << line; }) {}
    QStringList lines;

private:
    pelvaro::ScopedRulesLogSink sink_;
};

}  // namespace testsupport
