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
// The community tab and the room chat share this one (a filled chat bubble).
inline constexpr uint chatBubbleRounded = 0xF630;
inline constexpr uint chatBubbleOutlineRounded = 0xF62F;
inline constexpr uint sendRounded = 0xF0147;
inline constexpr uint visibility = 0xE6BD;
inline constexpr uint flagOutlined = 0xF310;
inline constexpr uint emojiEmotionsOutlined = 0xF019;
inline constexpr uint emojiEmotions = 0xE22B;
inline constexpr uint person = 0xE491;
// Move-quality icons.
inline constexpr uint autoAwesome = 0xE0B7;
inline constexpr uint thumbUpRounded = 0xF0230;
inline constexpr uint checkCircleRounded = 0xF635;
inline constexpr uint doneRounded = 0xF6D2;
inline constexpr uint searchOffRounded = 0xF00C1;
inline constexpr uint starRounded = 0xF01D4;
inline constexpr uint radioButtonUnchecked = 0xE504;
// Move list navigation (font code points).
inline constexpr uint firstPage = 0xE5DC;
inline constexpr uint chevronLeft = 0xE5CB;
inline constexpr uint chevronRight = 0xE5CC;
inline constexpr uint lastPage = 0xE5DD;
inline constexpr uint homeRounded = 0xF7F5;
inline constexpr uint personRounded = 0xF0071;
// Online game views: panels, prompts, menu, rematch card, result dialog, search.
inline constexpr uint timerRounded = 0xF7FC;
inline constexpr uint timerOutlined = 0xEE2D;
inline constexpr uint wifiOff = 0xE6EB;
inline constexpr uint wifiOffRounded = 0xF02BD;
inline constexpr uint chat = 0xE155;
inline constexpr uint moreHoriz = 0xE404;
inline constexpr uint handshakeOutlined = 0xF06A4;
inline constexpr uint handshake = 0xF06BE;
inline constexpr uint flag = 0xE28E;
inline constexpr uint share = 0xE593;
inline constexpr uint replayCircle = 0xE5E8;
inline constexpr uint checkCircle = 0xE159;
inline constexpr uint check = 0xE156;
inline constexpr uint sportsEsports = 0xE523;
inline constexpr uint starBadge = 0xE5F9;
inline constexpr uint moreTime = 0xE403;
inline constexpr uint emojiEvents = 0xE22C;
inline constexpr uint analyticsOutlined = 0xEE74;
inline constexpr uint sentimentDissatisfied = 0xE578;
inline constexpr uint trendingUp = 0xE67F;
inline constexpr uint trendingDown = 0xE67D;
inline constexpr uint remove = 0xE516;
inline constexpr uint hourglassEmpty = 0xE325;
inline constexpr uint addCircle = 0xE047;
inline constexpr uint home = 0xE318;
inline constexpr uint search = 0xE567;
inline constexpr uint lightbulbOutline = 0xE37B;
// Analysis views of the board pages.
inline constexpr uint playArrowRounded = 0xE037;
inline constexpr uint pauseRounded = 0xE034;
inline constexpr uint speedRounded = 0xE9E4;
inline constexpr uint callSplitRounded = 0xE0B6;
inline constexpr uint accountTreeRounded = 0xE97A;
inline constexpr uint arrowDropDownRounded = 0xE5C5;
inline constexpr uint editRounded = 0xE3C9;
inline constexpr uint deleteOutlineRounded = 0xE872;
inline constexpr uint checkRounded = 0xE5CA;
inline constexpr uint expandMoreRounded = 0xE5CF;
inline constexpr uint chevronRightRounded = 0xE5CC;
inline constexpr uint starBorderRounded = 0xE838;
inline constexpr uint analyticsRounded = 0xEF3E;
inline constexpr uint tuneRounded = 0xE429;
}  // namespace MaterialIcon

// The glyph of the bundled icon font for a Material code point; U+25A1 (a
// hollow square) for a code point the table lacks, so a gap is visible.
QString iconGlyph(uint materialCodePoint);
bool hasIconGlyph(uint materialCodePoint);

}  // namespace pelvaro
