#pragma once

// The table is generated at build time from assets/data/opening_book.tsv
// (src/book/opening_book.cmake); see docs/opening_book.md.

#include <cstddef>
#include <cstdint>

namespace pelvaro {

extern const std::uint32_t openingBookData[];
extern const std::size_t openingBookDataSize;

}  // namespace pelvaro
