#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

// An instant from the server in epoch milliseconds: numbers below 10^12 are
// seconds, texts are ISO 8601 date-times; anything else gives none.
std::optional<double> parseServerTimestamp(const nlohmann::ordered_json& value);
std::optional<double> parseIsoTimestamp(const QString& text);

}  // namespace pelvaro
