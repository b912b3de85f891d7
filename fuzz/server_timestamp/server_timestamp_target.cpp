// parseServerTimestamp: the input as a JSON value when it is one, and as the
// text of an ISO 8601 date-time either way.

#include <cmath>

#include <nlohmann/json.hpp>

#include "services/server_time.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::string text(fuzz::text(data, size));
    // With exceptions off, input that is not JSON gives a discarded value and goes on to the text
    // check alone.
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!value.is_discarded()) {
        const auto ms = parseServerTimestamp(value);
        if (ms) FUZZ_CHECK(std::isfinite(*ms), "non-finite instant from " + show(text));
        if (value.is_number() && ms) {
            const double n = value.get<double>();
            // Numbers below 1e12 count as seconds: 1700000000 becomes 1700000000000, while
            // 1700000000000 is kept as it is.
            FUZZ_CHECK(*ms == (n < 1e12 ? n * 1000.0 : n), "seconds/milliseconds rule broken for " + show(text));
        }
        if (!value.is_number() && !value.is_string()) FUZZ_CHECK(!ms, "an instant from a non-time " + show(text));
    }
    // Both readers get the text after the same UTF-8 conversion. Raw bytes on one side would make
    // invalid input differ for a reason that has nothing to do with dates.
    const auto asText = parseServerTimestamp(nlohmann::ordered_json(QString::fromUtf8(text).toStdString()));
    const auto iso = parseIsoTimestamp(QString::fromUtf8(text));
    FUZZ_CHECK(asText == iso, "text and ISO readers disagree on " + show(text));
    if (iso) {
        FUZZ_CHECK(std::isfinite(*iso) && *iso == std::floor(*iso), "instant is not whole milliseconds: " + show(text));
    }
    return 0;
}
