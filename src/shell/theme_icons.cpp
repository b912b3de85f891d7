#include "shell/theme_icons.h"

#include <QHash>

namespace pelvaro {

namespace {

// Material code point -> code point of the same icon in the bundled font.
const QHash<uint, uint>& table() {
    static const QHash<uint, uint> map{
        {MaterialIcon::infoOutlineRounded, 0xE88F},         // info_outline
        {MaterialIcon::timerRounded, 0xE425},               // timer
        {MaterialIcon::timerOutlined, 0xE8B5},              // schedule
        {MaterialIcon::wifiOff, 0xE648},                    // wifi_off
        {MaterialIcon::wifiOffRounded, 0xF063},             // signal_wifi_bad
        {MaterialIcon::chat, 0xE0B7},                       // chat
        {MaterialIcon::moreHoriz, 0xE5D3},                  // more_horiz
        {MaterialIcon::handshakeOutlined, 0xEBCB},          // handshake
        {MaterialIcon::handshake, 0xEBCB},                  // handshake
        {MaterialIcon::flag, 0xE153},                       // flag
        {MaterialIcon::share, 0xE80D},                      // share
        {MaterialIcon::replayCircle, 0xE042},               // replay
        {MaterialIcon::checkCircle, 0xE86C},                // check_circle
        {MaterialIcon::check, 0xE5CA},                      // check
        {MaterialIcon::sportsEsports, 0xEA28},              // sports_esports
        {MaterialIcon::starBadge, 0xE838},                  // star
        {MaterialIcon::moreTime, 0xEA5D},                   // more_time
        {MaterialIcon::emojiEvents, 0xEA23},                // emoji_events
        {MaterialIcon::analyticsOutlined, 0xEF3E},          // analytics
        {MaterialIcon::sentimentDissatisfied, 0xE811},      // sentiment_dissatisfied
        {MaterialIcon::trendingUp, 0xE8E5},                 // trending_up
        {MaterialIcon::trendingDown, 0xE8E3},               // trending_down
        {MaterialIcon::remove, 0xE15B},                     // remove
        {MaterialIcon::hourglassEmpty, 0xE88B},             // hourglass_empty
        {MaterialIcon::addCircle, 0xE147},                  // add_circle
        {MaterialIcon::home, 0xE88A},                       // home
        {MaterialIcon::search, 0xE8B6},                     // search
        {MaterialIcon::lightbulbOutline, 0xE90F},           // lightbulb_outline
        {MaterialIcon::infoOutline, 0xE88F},                // info_outline
        {MaterialIcon::warningAmberRounded, 0xF083},        // warning_amber
        {MaterialIcon::errorOutlineRounded, 0xE001},        // error_outline
        {MaterialIcon::errorOutline, 0xE001},               // error_outline
        {MaterialIcon::checkCircleOutlineRounded, 0xE92D},  // check_circle_outline
        {MaterialIcon::checkCircleOutline, 0xE92D},         // check_circle_outline
        {MaterialIcon::helpOutlineRounded, 0xE8FD},         // help_outline
        {MaterialIcon::close, 0xE5CD},                      // close
        {MaterialIcon::closeRounded, 0xE5CD},               // close
        {MaterialIcon::autoAwesomeRounded, 0xE65F},         // auto_awesome
        {MaterialIcon::menuBookRounded, 0xEA19},            // menu_book
        {MaterialIcon::groupsRounded, 0xF233},              // groups
        {MaterialIcon::bookRounded, 0xE865},                // book
        {MaterialIcon::emojiEventsRounded, 0xEA23},         // emoji_events (0xEA65 is celebration)
        {MaterialIcon::printRounded, 0xE8AD},               // print
        {MaterialIcon::chatBubbleRounded, 0xE0CA},          // chat_bubble
        {MaterialIcon::chatBubbleOutlineRounded, 0xE0CB},   // chat_bubble_outline
        {MaterialIcon::sendRounded, 0xE163},                // send
        {MaterialIcon::visibility, 0xE8F4},                 // visibility
        {MaterialIcon::flagOutlined, 0xE16E},               // outlined_flag
        {MaterialIcon::emojiEmotionsOutlined, 0xEA22},      // emoji_emotions
        {MaterialIcon::emojiEmotions, 0xEA22},              // emoji_emotions
        {MaterialIcon::person, 0xE7FD},                     // person
        {MaterialIcon::autoAwesome, 0xE65F},                // auto_awesome
        {MaterialIcon::thumbUpRounded, 0xE8DC},             // thumb_up
        {MaterialIcon::checkCircleRounded, 0xE86C},         // check_circle
        {MaterialIcon::doneRounded, 0xE876},                // done
        {MaterialIcon::searchOffRounded, 0xEA76},           // search_off
        {MaterialIcon::starRounded, 0xE838},                // star
        {MaterialIcon::radioButtonUnchecked, 0xE836},       // radio_button_unchecked
        {MaterialIcon::firstPage, 0xE5DC},                  // first_page
        {MaterialIcon::chevronLeft, 0xE5CB},                // chevron_left
        {MaterialIcon::lastPage, 0xE5DD},                   // last_page
        {MaterialIcon::homeRounded, 0xE88A},                // home
        {MaterialIcon::personRounded, 0xE7FD},              // person
        {MaterialIcon::sportsEsportsRounded, 0xEA28},       // sports_esports
        {0xE5CC, 0xE5CC},                                   // chevron_right
        {0xE5C4, 0xE5C4},                                   // arrow_back
        {0xE8B8, 0xE8B8},                                   // settings
        {0xE868, 0xE868},                                   // bug_report
        {0xEA28, 0xEA28},                                   // sports_esports
        {0xE3AE, 0xE3AE},                                   // brush
        {0xE51C, 0xE51C},                                   // dark_mode
        {0xE518, 0xE518},                                   // light_mode
        {0xE894, 0xE894},                                   // language
        {0xE5CA, 0xE5CA},                                   // check
        {0xE88A, 0xE88A},                                   // home
        {MaterialIcon::systemUpdate, 0xE923},               // update
        {0xE037, 0xE037},                                   // play_arrow
        {0xE034, 0xE034},                                   // pause
        {0xE9E4, 0xE9E4},                                   // speed
        {0xE0B6, 0xE0B6},                                   // call_split
        {0xE97A, 0xE97A},                                   // account_tree
        {0xE5C5, 0xE5C5},                                   // arrow_drop_down
        {0xE3C9, 0xE3C9},                                   // edit
        {0xE872, 0xE872},                                   // delete
        {0xE5CF, 0xE5CF},                                   // expand_more
        {0xE838, 0xE838},                                   // star
        {0xEF3E, 0xEF3E},                                   // analytics
        {0xE429, 0xE429},                                   // tune
        {0xF707, 0xEA23},                                   // emoji_events_rounded (result card, win)
        {0xF014D, 0xE811},                                  // sentiment_dissatisfied_rounded (result card, loss)
        // Game history: list, header, cards and the move-quality classes.
        {0xE314, 0xE889},   // history
        {0xE514, 0xE5D5},   // refresh
        {0xE33A, 0xE156},   // inbox
        {0xE1B0, 0xE51C},   // dark_mode
        {0xE37A, 0xE518},   // light_mode
        {0xE57F, 0xE8B8},   // settings
        {0xE0B7, 0xE65F},   // auto_awesome (brilliant)
        {0xF0230, 0xE8DC},  // thumb_up (excellent, very good)
        {0xF635, 0xE86C},   // check_circle (good)
        {0xF6D2, 0xE876},   // done (accurate)
        {0xF00C1, 0xE811},  // sentiment_dissatisfied (missed win)
        {0xF01D4, 0xE838},  // star (best move)
        {0xE504, 0xE836},   // radio_button_unchecked (other classes)
        {0xEA65, 0xEA65},   // emoji_events (win)
        {0xE8E3, 0xE8E3},   // trending_down (loss)
        {0xEBCB, 0xEBCB},   // handshake (draw)
        {0xE935, 0xE935},   // calendar_today
        {0xE922, 0xE922},   // timeline
        {0xF092, 0xF092},   // insights
        {0xE598, 0xE598},   // bookmark_add
        {0xEA3F, 0xEA3F},   // military_tech
        {0xE5CB, 0xE5CB},   // chevron_left
        {0xE153, 0xE153},   // flag
        // Onboarding and coach marks.
        {0xE09C, 0xE044},   // skip (skip_next)
        {0xF0245, 0xE913},  // swipe hand (touch_app)
        // Statistics: the metrics page and the moves of one quality.
        {0xE092, 0xE5C4},   // arrow_back
        {0xE497, 0xE7FD},   // person
        {0xE03A, 0xE8B5},   // schedule (game start)
        {0xE661, 0xE922},   // timeline (phase)
        {0xE37C, 0xE90F},   // lightbulb (best move)
        {0xF4A0, 0xE8F5},   // visibility_off (arrow hidden)
        {0xE15E, 0xE5CB},   // chevron_left
        {0xE15F, 0xE5CC},   // chevron_right
        {0xE30B, 0xE8FD},   // help_outline (no result)
        {0xF237, 0xE7F4},   // notifications
        {0xE158, 0xE158},   // mail (support e-mail)
    };
    return map;
}

}  // namespace

bool hasIconGlyph(uint materialCodePoint) { return table().contains(materialCodePoint); }

QString iconGlyph(uint materialCodePoint) {
    const uint glyph = table().value(materialCodePoint, 0x25A1);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&glyph), 1);
}

}  // namespace pelvaro
