#pragma once

// The opening book: (key, move, weight) triples of unsigned 32-bit integers,
// sorted by key and, within a key, by move. Keys are the built-in engine's
// book keys (BuiltinEngine::bookKey), moves are its move codes.

#include <cstdint>
#include <functional>
#include <span>

namespace pelvaro {

using BookTableView = std::span<const std::uint32_t>;

// Uniform draw in [0, bound); bound is at least 1.
using BookRandom = std::function<std::uint64_t(std::uint64_t bound)>;

// The book compiled into the program; never changes.
BookTableView openingBookTable();

// Index (in triples) of the first triple with this key, or -1.
int findBookEntry(std::int64_t key);
int findBookEntry(BookTableView table, std::int64_t key);

// A move of the key chosen at random in proportion to the weights, or 0 when
// the book has none. The default draws from a securely seeded generator.
int probeOpeningBook(std::int64_t key);
int probeOpeningBook(std::int64_t key, BookTableView table, const BookRandom& random);

}  // namespace pelvaro
