#pragma once

// What every fuzz target shares: the libFuzzer entry point it defines, a
// property check that stops on the input that broke it, and a quiet,
// once-only set-up of what the readers need (a Qt application object, log
// sinks that drop their lines).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace pelvaro::fuzz {

// Prints the broken property and aborts, so libFuzzer saves the input and the
// replay test fails on it.
[[noreturn]] void fail(const char* file, int line, const std::string& what);

// Once per process: a QCoreApplication, TZ=UTC, and silent log and Qt message
// sinks (a fatal Qt message still aborts).
void setUp();

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes as UTF-16 code units (pairs, little-endian), so unpaired
// surrogates reach the reader as they can in a QString from outside.
QString utf16Of(std::string_view bytes);

// Pieces between separator bytes (empty pieces kept).
std::vector<std::string_view> split(std::string_view text, char separator);

// Printable form of a text for failure messages.
std::string show(std::string_view text);
std::string show(const QString& text);

}  // namespace pelvaro::fuzz

#define FUZZ_CHECK(condition, detail)                                                                 \
    do {                                                                                               \
        if (!(condition))                                                                              \
            ::pelvaro::fuzz::fail(__FILE__, __LINE__, std::string("property broken: " #condition " — ") + \
                                                          std::string(detail));                        \
    } while (0)
