/*
 * Decides whether a FEN may be loaded and returns the first failure as a Vietnamese or English
 * message, or nothing when it passes. Field count, counters and markers are tested first, then the
 * shape of the board and the number of pieces. After that a standard game is tested for piece
 * placement and facing generals, a hidden one for agreement between its visible and real layouts.
 * Later steps index data that earlier ones have proved present, so the order must hold.
 */
#include <algorithm>
#include <array>
#include <map>

#include "rules/fen_text.h"
#include "rules/position.h"

namespace pelvaro {
namespace {

// Empty parts are kept, unlike in splitFenFields: "a//b" gives three parts and a trailing slash
// adds an empty one, so stray slashes show up in the row count.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    parts.push_back(std::move(current));
    return parts;
}

// Length of the UTF-8 sequence starting with this byte (1 for stray bytes).
std::size_t utf8Length(unsigned char lead) {
    // The lead byte of "Đ" is 0xC4, which gives 2. ASCII and continuation bytes fall through to 1.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Squares are row * 16 + col with Black's back row as row 0, so 115 is row 7, column 3, a corner
// of Red's palace. Types without a case of their own may stand anywhere.
bool allowedSquare(PieceType type, Side side, int sq) {
    const auto in = [sq](std::initializer_list<int> squares) {
        return std::find(squares.begin(), squares.end(), sq) != squares.end();
    };
    const bool red = side == Side::red;
    switch (type) {
    case PieceType::general:
        return red ? in({115, 116, 117, 131, 132, 133, 147, 148, 149}) : in({3, 4, 5, 19, 20, 21, 35, 36, 37});
    case PieceType::advisor: return red ? in({147, 149, 132, 115, 117}) : in({3, 5, 20, 35, 37});
    case PieceType::elephant:
        return red ? in({146, 150, 112, 116, 120, 82, 86}) : in({2, 6, 32, 36, 40, 66, 70});
    case PieceType::soldier: {
        const int row = sq >> 4, col = sq & 15;
        // Below 112 means rows 0 to 6. On rows 5 and 6, before the river, a soldier has not yet
        // moved sideways, so only even columns are possible: 96 (row 6, column 0) passes, 97
        // fails, and 65 (row 4, column 1) passes again.
        if (red) return sq < 112 && !(row >= 5 && col % 2 != 0);
        // The mirror image for Black: rows 3 to 9, with even columns only on rows 3 and 4.
        return sq >= 48 && !(row <= 4 && col % 2 != 0);
    }
    default: return true;
    }
}

// Covers just the types allowedSquare can refuse, since no other type reaches the placement
// message.
const char* typeWord(PieceType type) {
    switch (type) {
    case PieceType::general: return "Tướng";
    case PieceType::advisor: return "Sĩ";
    case PieceType::elephant: return "Tượng";
    case PieceType::soldier: return "Tốt";
    default: return "";
    }
}

const char* typeWordEnglish(PieceType type) {
    switch (type) {
    case PieceType::general: return "General";
    case PieceType::advisor: return "Advisor";
    case PieceType::elephant: return "Elephant";
    case PieceType::soldier: return "Soldier";
    default: return "";
    }
}

}  // namespace

std::optional<std::string> Position::validateFen(const std::string& text, bool english) const {
    const auto pick = [english](const char* vietnamese, const char* inEnglish) { return std::string(english ? inEnglish : vietnamese); };
    const std::vector<std::string> fields = splitFenFields(text);
    // Comes first because the tests below index the fields directly, up to fields[5], and
    // fields[6] in a hidden game.
    if (!isHidden_ && fields.size() != 6) return pick("FEN cờ tướng phải có 6 trường", "A Xiangqi FEN must have 6 fields");
    if (isHidden_ && fields.size() != 7) return pick("FEN cờ úp phải có 7 trường", "An Upturned Xiangqi FEN must have 7 fields");

    // The move number starts at 1, so 0 is refused here, while the capture counter below may be 0.
    const auto fullmove = parseFenInteger(fields[5]);
    if (!fullmove || *fullmove < 1) return pick("Số lượt đi phải là số nguyên dương", "The move number must be a positive whole number");
    const auto halfmove = parseFenInteger(fields[4]);
    if (!halfmove || *halfmove < 0) return pick("Số nước đi không ăn quân phải là số nguyên không âm", "The count of moves without a capture must be a whole number, not negative");
    if (fields[3] != "-") return pick("Trường thứ 4 phải là '-'", "The 4th field must be '-'");
    if (fields[2] != "-") return pick("Trường thứ 3 phải là '-'", "The 3rd field must be '-'");
    if (fields[1] != "r" && fields[1] != "w" && fields[1] != "b") return pick("Lượt đi không hợp lệ", "Invalid side to move");

    const std::string& visible = fields[0];
    const std::vector<std::string> rows = splitOn(visible, '/');
    if (rows.size() != 10) return pick("Bàn cờ phải có đúng 10 hàng", "The board must have exactly 10 rows");

    // E and e are not in this set, so text using them has to pass through normalizeElephantLetters
    // first.
    static const std::string kLetters = "pcrnbakuPCRNBAKU";
    std::map<char, std::vector<int>> squaresOf;
    // Keeps the letters in order of appearance, so the placement error reported belongs to the
    // letter met first on the board rather than first in the map.
    std::vector<char> firstSeen;
    std::array<bool, kBoardCells> occupied{};
    for (int r = 0; r < 10; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        int col = 0;
        bool digitMark = false;
        for (std::size_t i = 0; i < row.size();) {
            const char c = row[i];
            if (isDigit(c)) {
                // Nine empty cells must be written "9"; "45" is refused although it adds up to the
                // same width.
                if (digitMark) return pick("Lỗi định dạng FEN (số liên tiếp)", "FEN format error (two numbers in a row)");
                col += c - '0';
                digitMark = true;
                ++i;
                continue;
            }
            if (kLetters.find(c) == std::string::npos) {
                // Takes the whole UTF-8 character, so the message does not quote half of one, and
                // stops at the end of the row if the sequence is cut short.
                const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(c)), row.size() - i);
                return english ? "Invalid piece letter '" + row.substr(i, n) + "'"
                               : "Ký tự quân cờ '" + row.substr(i, n) + "' không hợp lệ";
            }
            const int sq = r * 16 + col;
            if (!squaresOf.count(c)) firstSeen.push_back(c);
            squaresOf[c].push_back(sq);
            // An over-long row is refused only after it has been read, so until then a column can
            // run past 8 and the square past the array; the range test guards the write.
            if (sq >= 0 && sq < kBoardCells) occupied[static_cast<std::size_t>(sq)] = true;
            ++col;
            digitMark = false;
            ++i;
        }
        if (col != 9)
            return english ? "Row " + std::to_string(r + 1) + " must have 9 columns (now: " + std::to_string(col) + ")"
                           : "Hàng " + std::to_string(r + 1) + " phải có 9 cột (hiện tại: " + std::to_string(col) + ")";
    }

    // Looks up with find, since operator[] would add an empty entry for each letter asked about.
    const auto count = [&](char letter) -> std::size_t {
        const auto it = squaresOf.find(letter);
        return it == squaresOf.end() ? 0 : it->second.size();
    };
    // The general's squares are later taken with front(), which needs this guarantee of one entry
    // each.
    if (count('k') != 1 || count('K') != 1) return pick("Mỗi bên phải có đúng 1 quân Tướng", "Each side must have exactly 1 General");

    struct Limit {
        char letter;
        std::size_t standard, hidden;
        const char* message;
        const char* english;
    };
    static const Limit kLimits[] = {
        {'a', 2, 4, "Mỗi bên không được có quá 2 Sĩ (trừ cờ úp đặc biệt)",
         "Each side may have at most 2 Advisors (Upturned Xiangqi aside)"},
        {'b', 2, 4, "Mỗi bên không được có quá 2 Tượng", "Each side may have at most 2 Elephants"},
        {'n', 2, 4, "Mỗi bên không được có quá 2 Mã", "Each side may have at most 2 Horses"},
        {'r', 2, 4, "Mỗi bên không được có quá 2 Xe", "Each side may have at most 2 Chariots"},
        {'c', 2, 4, "Mỗi bên không được có quá 2 Pháo", "Each side may have at most 2 Cannons"},
        {'p', 5, 10, "Mỗi bên không được có quá 5 Tốt (trừ cờ úp)", "Each side may have at most 5 Soldiers (Upturned Xiangqi aside)"},
    };
    // Each side is held to the limit on its own, small letters for Black and capitals for Red.
    // Three 'r' are refused in a standard game but pass in a hidden one, where the limit is 4.
    for (const Limit& limit : kLimits) {
        const std::size_t max = isHidden_ ? limit.hidden : limit.standard;
        const char upper = static_cast<char>(limit.letter - 'a' + 'A');
        if (count(limit.letter) > max || count(upper) > max) return pick(limit.message, limit.english);
    }

    if (!isHidden_) {
        for (char letter : firstSeen) {
            // Dereferenced without a test, so a letter added to kLetters must also be known to
            // pieceTypeFromLetter.
            const PieceType type = *pieceTypeFromLetter(letter);
            const Side side = static_cast<unsigned char>(letter) < 97 ? Side::red : Side::black;
            for (int sq : squaresOf[letter]) {
                if (!allowedSquare(type, side, sq))
                    return english ? std::string(side == Side::red ? "Red " : "Black ") + typeWordEnglish(type) +
                                         " on an invalid square"
                                   : std::string(typeWord(type)) + " " + (side == Side::red ? "Đỏ" : "Đen") +
                                         " ở vị trí không hợp lệ";
            }
        }
        const int red = squaresOf['K'].front();
        const int black = squaresOf['k'].front();
        if ((red & 15) == (black & 15)) {
            const int col = red & 15;
            const int top = std::min(red >> 4, black >> 4), bottom = std::max(red >> 4, black >> 4);
            bool blocked = false;
            // Only rows strictly between the generals count. With generals on 4 and 148, rows 1 to
            // 8 of column 4 are searched, and a soldier on 52 (row 3) is enough to block.
            for (int row = top + 1; row < bottom; ++row)
                if (occupied[static_cast<std::size_t>(row * 16 + col)]) blocked = true;
            if (!blocked) return pick("Lỗi lộ mặt tướng: Hai tướng không được nhìn mặt nhau", "Flying general: the two Generals must not face each other");
        }
        return std::nullopt;
    }

    const std::string& real = fields[6];
    // Equal length lets one index walk both fields below, the same pairing loadFen uses to find
    // each hidden type.
    if (real.empty() || real.size() != visible.size()) return pick("Vị trí thực tế của cờ úp không khớp", "The hidden pieces' real position does not match");
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const char v = visible[i], r = real[i];
        if (v == '/') {
            if (r != '/') return pick("Lỗi định dạng hàng cờ úp", "Row format error in the hidden pieces");
            continue;
        }
        // An empty run must face an empty run and a piece a piece; otherwise the two layouts would
        // disagree about which cells are occupied.
        if (isDigit(v) != isDigit(r)) return pick("Cờ úp: Ô trống không khớp", "Upturned Xiangqi: empty squares do not match");
        if (isDigit(v)) {
            if (v != r) return pick("Cờ úp: Số ô trống không khớp", "Upturned Xiangqi: the number of empty squares does not match");
            continue;
        }
        // Case carries the colour, so 'U' over 'R' passes and 'U' over 'r' fails.
        if ((static_cast<unsigned char>(v) < 97) != (static_cast<unsigned char>(r) < 97)) return pick("Cờ úp: Màu quân không khớp", "Upturned Xiangqi: piece colours do not match");
    }
    return std::nullopt;
}

}  // namespace pelvaro
