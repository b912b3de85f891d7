#include <algorithm>
#include <array>
#include <map>

#include "rules/fen_text.h"
#include "rules/position.h"

namespace pelvaro {
namespace {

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
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
        if (red) return sq < 112 && !(row >= 5 && col % 2 != 0);
        return sq >= 48 && !(row <= 4 && col % 2 != 0);
    }
    default: return true;
    }
}

const char* typeWord(PieceType type) {
    switch (type) {
    case PieceType::general: return "Tướng";
    case PieceType::advisor: return "Sĩ";
    case PieceType::elephant: return "Tượng";
    case PieceType::soldier: return "Tốt";
    default: return "";
    }
}

}  // namespace

std::optional<std::string> Position::validateFen(const std::string& text) const {
    const std::vector<std::string> fields = splitFenFields(text);
    if (!isHidden_ && fields.size() != 6) return "FEN cờ tướng phải có 6 trường";
    if (isHidden_ && fields.size() != 7) return "FEN cờ úp phải có 7 trường";

    const auto fullmove = parseFenInteger(fields[5]);
    if (!fullmove || *fullmove < 1) return "Số lượt đi phải là số nguyên dương";
    const auto halfmove = parseFenInteger(fields[4]);
    if (!halfmove || *halfmove < 0) return "Số nước đi không ăn quân phải là số nguyên không âm";
    if (fields[3] != "-") return "Trường thứ 4 phải là '-'";
    if (fields[2] != "-") return "Trường thứ 3 phải là '-'";
    if (fields[1] != "r" && fields[1] != "w" && fields[1] != "b") return "Lượt đi không hợp lệ";

    const std::string& visible = fields[0];
    const std::vector<std::string> rows = splitOn(visible, '/');
    if (rows.size() != 10) return "Bàn cờ phải có đúng 10 hàng";

    static const std::string kLetters = "pcrnbakuPCRNBAKU";
    std::map<char, std::vector<int>> squaresOf;
    std::vector<char> firstSeen;
    std::array<bool, kBoardCells> occupied{};
    for (int r = 0; r < 10; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        int col = 0;
        bool digitMark = false;
        for (std::size_t i = 0; i < row.size();) {
            const char c = row[i];
            if (isDigit(c)) {
                if (digitMark) return "Lỗi định dạng FEN (số liên tiếp)";
                col += c - '0';
                digitMark = true;
                ++i;
                continue;
            }
            if (kLetters.find(c) == std::string::npos) {
                const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(c)), row.size() - i);
                return "Ký tự quân cờ '" + row.substr(i, n) + "' không hợp lệ";
            }
            const int sq = r * 16 + col;
            if (!squaresOf.count(c)) firstSeen.push_back(c);
            squaresOf[c].push_back(sq);
            if (sq >= 0 && sq < kBoardCells) occupied[static_cast<std::size_t>(sq)] = true;
            ++col;
            digitMark = false;
            ++i;
        }
        if (col != 9) return "Hàng " + std::to_string(r + 1) + " phải có 9 cột (hiện tại: " + std::to_string(col) + ")";
    }

    const auto count = [&](char letter) -> std::size_t {
        const auto it = squaresOf.find(letter);
        return it == squaresOf.end() ? 0 : it->second.size();
    };
    if (count('k') != 1 || count('K') != 1) return "Mỗi bên phải có đúng 1 quân Tướng";

    struct Limit {
        char letter;
        std::size_t standard, hidden;
        const char* message;
    };
    static const Limit kLimits[] = {
        {'a', 2, 4, "Mỗi bên không được có quá 2 Sĩ (trừ cờ úp đặc biệt)"},
        {'b', 2, 4, "Mỗi bên không được có quá 2 Tượng"},
        {'n', 2, 4, "Mỗi bên không được có quá 2 Mã"},
        {'r', 2, 4, "Mỗi bên không được có quá 2 Xe"},
        {'c', 2, 4, "Mỗi bên không được có quá 2 Pháo"},
        {'p', 5, 10, "Mỗi bên không được có quá 5 Tốt (trừ cờ úp)"},
    };
    for (const Limit& limit : kLimits) {
        const std::size_t max = isHidden_ ? limit.hidden : limit.standard;
        const char upper = static_cast<char>(limit.letter - 'a' + 'A');
        if (count(limit.letter) > max || count(upper) > max) return std::string(limit.message);
    }

    if (!isHidden_) {
        for (char letter : firstSeen) {
            const PieceType type = *pieceTypeFromLetter(letter);
            const Side side = static_cast<unsigned char>(letter) < 97 ? Side::red : Side::black;
            for (int sq : squaresOf[letter]) {
                if (!allowedSquare(type, side, sq))
                    return std::string(typeWord(type)) + " " + (side == Side::red ? "Đỏ" : "Đen") +
                           " ở vị trí không hợp lệ";
            }
        }
        const int red = squaresOf['K'].front();
        const int black = squaresOf['k'].front();
        if ((red & 15) == (black & 15)) {
            const int col = red & 15;
            const int top = std::min(red >> 4, black >> 4), bottom = std::max(red >> 4, black >> 4);
            bool blocked = false;
            for (int row = top + 1; row < bottom; ++row)
                if (occupied[static_cast<std::size_t>(row * 16 + col)]) blocked = true;
            if (!blocked) return "Lỗi lộ mặt tướng: Hai tướng không được nhìn mặt nhau";
        }
        return std::nullopt;
    }

    const std::string& real = fields[6];
    if (real.empty() || real.size() != visible.size()) return "Vị trí thực tế của cờ úp không khớp";
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const char v = visible[i], r = real[i];
        if (v == '/') {
            if (r != '/') return "Lỗi định dạng hàng cờ úp";
            continue;
        }
        if (isDigit(v) != isDigit(r)) return "Cờ úp: Ô trống không khớp";
        if (isDigit(v)) {
            if (v != r) return "Cờ úp: Số ô trống không khớp";
            continue;
        }
        if ((static_cast<unsigned char>(v) < 97) != (static_cast<unsigned char>(r) < 97)) return "Cờ úp: Màu quân không khớp";
    }
    return std::nullopt;
}

}  // namespace pelvaro
