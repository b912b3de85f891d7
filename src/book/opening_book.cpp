/*
 * Finds a key in a sorted table of triples and picks one of its moves by weight. The short
 * overloads supply the built-in table and, for the probe, the system random generator. The longer
 * ones take both from the caller, so a fixed table and draw give a repeatable move.
 */
#include "book/opening_book.h"

#include <QRandomGenerator>

#include "book/opening_book_data.h"

namespace pelvaro {

BookTableView openingBookTable() {
    return {openingBookData, openingBookDataSize};
}

int findBookEntry(std::int64_t key) {
    return findBookEntry(openingBookTable(), key);
}

int findBookEntry(BookTableView table, std::int64_t key) {
    const std::int64_t count = static_cast<std::int64_t>(table.size() / 3);
    std::int64_t lo = 0;
    std::int64_t hi = count - 1;
    while (lo <= hi) {
        std::int64_t mid = (lo + hi) / 2;
        // Widened to signed 64 bits, so a negative key or one beyond 32 bits compares correctly
        // and matches nothing.
        const std::int64_t k = table[static_cast<std::size_t>(mid * 3)];
        if (k < key) {
            lo = mid + 1;
        } else if (k > key) {
            hi = mid - 1;
        } else {
            // The probe walks forward from here, so land on the key's first triple.
            while (mid > 0 && static_cast<std::int64_t>(table[static_cast<std::size_t>((mid - 1) * 3)]) == key)
                --mid;
            return static_cast<int>(mid);
        }
    }
    return -1;
}

int probeOpeningBook(std::int64_t key) {
    return probeOpeningBook(key, openingBookTable(), [](std::uint64_t bound) {
        return QRandomGenerator::system()->bounded(static_cast<quint64>(bound));
    });
}

int probeOpeningBook(std::int64_t key, BookTableView table, const BookRandom& random) {
    const int first = findBookEntry(table, key);
    if (first < 0) return 0;
    std::uint64_t sum = 0;
    std::size_t end = static_cast<std::size_t>(first) * 3;
    for (; end + 2 < table.size() && table[end] == key; end += 3) sum += table[end + 2];
    // All weights zero counts as no move, which also keeps the bound passed to random at 1 or
    // more.
    if (sum == 0) return 0;
    const std::uint64_t r = random(sum);
    std::uint64_t running = 0;
    int last = 0;
    for (std::size_t i = static_cast<std::size_t>(first) * 3; i < end; i += 3) {
        // Weights 3 and 1 give a sum of 4: draws 0 to 2 pick the first move, draw 3 the second.
        running += table[i + 2];
        last = static_cast<int>(table[i + 1]);
        if (running > r) return last;
    }
    return last;
}

}  // namespace pelvaro
