#pragma once

#include <optional>
#include <string>

namespace pelvaro {

// A decimal integer with an optional sign; none for anything else.
std::optional<int> parseFenInteger(const std::string& text);

}  // namespace pelvaro
