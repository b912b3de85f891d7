#pragma once

#include "core/structured_logger.h"

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace pelvaro {

// The optional fields of a structured log record.
struct LogFields {
    std::optional<QString> feature;
    std::optional<QString> route;
    std::optional<int> httpStatus;
    std::optional<QString> failureType;
    Json meta = Json::object();
    // An error text; written into meta as "error".
    std::optional<QString> error;
};

}  // namespace pelvaro
