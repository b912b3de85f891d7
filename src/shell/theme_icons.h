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
}  // namespace MaterialIcon

// The glyph of the bundled icon font for a Material code point; U+25A1 (a
// hollow square) for a code point the table lacks, so a gap is visible.
QString iconGlyph(uint materialCodePoint);
bool hasIconGlyph(uint materialCodePoint);

}  // namespace pelvaro
