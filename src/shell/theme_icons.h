#pragma once

#include <QString>

namespace pelvaro {

// Icons are named in the screens by Material code points; this table maps
// them to glyphs of the bundled Material Icons font (AppFonts::iconFamily()).
namespace MaterialIcon {
inline constexpr uint infoOutlineRounded = 0xF815;
inline constexpr uint warningAmberRounded = 0xF02A0;
inline constexpr uint errorOutlineRounded = 0xF712;
inline constexpr uint checkCircleOutlineRounded = 0xF634;
inline constexpr uint helpOutlineRounded = 0xF7E4;
inline constexpr uint close = 0xE16A;
inline constexpr uint closeRounded = 0xF647;
inline constexpr uint infoOutline = 0xE33D;
inline constexpr uint checkCircleOutline = 0xE15A;
inline constexpr uint errorOutline = 0xE238;
inline constexpr uint sportsEsportsRounded = 0xF7C3;
inline constexpr uint systemUpdate = 0xE636;
inline constexpr uint autoAwesomeRounded = 0xF596;
inline constexpr uint menuBookRounded = 0xF8B4;
inline constexpr uint groupsRounded = 0xF7C8;
inline constexpr uint bookRounded = 0xF59C;
inline constexpr uint emojiEventsRounded = 0xF03C0;
inline constexpr uint printRounded = 0xF039C;
inline constexpr uint peopleRounded = 0xF630;
inline constexpr uint homeRounded = 0xF7F5;
inline constexpr uint personRounded = 0xF0071;
}  // namespace MaterialIcon

// The glyph of the bundled icon font for a Material code point; U+25A1 (a
// hollow square) for a code point the table lacks, so a gap is visible.
QString iconGlyph(uint materialCodePoint);
bool hasIconGlyph(uint materialCodePoint);

}  // namespace pelvaro
