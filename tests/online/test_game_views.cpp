// The views around an online board, driven only by their inputs: the player
// panels and their clocks, the avatar overlays, the chat bubbles and the
// spectator chip, the prompt, the in-game menu, the rematch card, the result
// dialog and the search panel.
#include "core/app_colors.h"
#include "online/chat_bubbles.h"
#include "shell/popups/modal_layer.h"
#include "online/chat_template.h"
#include "online/game_action_bar.h"
#include "online/game_buttons.h"
#include "online/game_result_dialog.h"
#include "online/game_view_support.h"
#include "online/in_game_menu.h"
#include "online/matchmaking_search_panel.h"
#include "online/player_info_card.h"
#include "shell/popups/sheet_look.h"
#include "online/player_panel.h"
#include "online/v2_controller.h"
#include "shared/widgets/animated_text.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/section_card.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "account/current_user.h"
#include "services/session_state.h"
#include "game_view_fixture.h"
#include "screenshots.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>

// Runs each view of an online game alone in a Qt Test program. A typical slot builds a ClockWorld
// for a chosen look, puts one widget on its page, hands it a parameter struct and reads the
// outcome back through accessors, recorded callbacks or the pixels of a grab. Changes then arrive
// through setParams or a provider, and time mostly through the world's advance. Views that rebuild
// themselves drop old children by deferred deletion, so those tests send the pending deletes
// before searching the tree again. The declaration here lets a StatusText travel as a data column.
Q_DECLARE_METATYPE(pelvaro::StatusText)

using namespace pelvaro;
using namespace gameviewtest;

// The result dialog can follow the controller, whose time sync reads this
// account entry: keep its definition in the program.
[[maybe_unused]] static const auto* const kLinkProfileSync = &profileSyncProvider;

namespace {

// The expected digits of a running clock: green from 30000 ms up, orange from 10000 to 29999, red
// below 10000. clockColours() compares against these on both sides of each limit.
const QColor kGreen(0x81, 0xC7, 0x84);
const QColor kOrange(0xFF, 0xB7, 0x4D);
const QColor kRed(0xE5, 0x73, 0x73);

// Parameters of an opponent whose turn it is and whose clock runs. Each call returns a fresh
// value, so a test may edit its copy freely; tests of the player's own panel set isOpponent to
// false afterwards.
PlayerPanelParams ticking(qint64 timeMs) {
    PlayerPanelParams p;
    p.player = player("u-b", "Bình", 1650, QString("VN"));
    p.isOpponent = true;
    p.isActive = true;
    p.isClockRunning = true;
    p.timeMs = timeMs;
    return p;
}

// A finished game with just the two names filled in. The colour decides whether the result is a
// win or a loss for "me"; accuracies, ratings and callbacks stay at their defaults until the test
// sets them.
GameResultDialog::Params resultParams(const QString& result, TerminationReason reason, std::optional<QString> color) {
    GameResultDialog::Params p;
    p.result.result = result;
    p.result.reason = reason;
    p.myColor = color;
    p.summary.myName = "An";
    p.summary.opponentName = "Bình";
    return p;
}

// Rows of both themes by every visual style.
void themeAndStyleRows() {
    // The enums travel as plain ints, so the table needs no metatype for them; rowLook() casts
    // them back. A column's type must match its QFETCH exactly, so both places change together.
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("style");
    // Two themes by three styles make six rows. The style's number goes into the row name to keep
    // the names distinct.
    for (Brightness b : {Brightness::light, Brightness::dark})
        for (AppVisualStyle v : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
            QTest::addRow("%s-%d", b == Brightness::light ? "light" : "dark", int(v)) << int(b) << int(v);
}

// The English look of the current themeAndStyleRows() row.
uitest::Look rowLook() {
    // QFETCH reads the row the running test is on, so this helper works from any slot whose data
    // function has declared these two int columns.
    QFETCH(int, brightness);
    QFETCH(int, style);
    uitest::Look look = lookIn("en");
    look.brightness = Brightness(brightness);
    look.style = AppVisualStyle(style);
    return look;
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them by name, pairing each slot
// with the _data slot of the same name. The class has no data members, so nothing passes from one
// slot to the next through it.
class TestGameViews : public QObject {
    Q_OBJECT

private slots:
    // One table serves two formatters: the "move" column picks which of them clockTexts() calls.
    void clockTexts_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Below ten seconds a tenth is shown, cut rather than rounded: 9999 gives 00:09.9, not
        // 00:10. Zero and negative times give a plain 00:00 without a tenth, and minutes run on
        // past the hour, so 3600000 is 60:00.
        const std::pair<qint64, const char*> clock[] = {{0, "00:00"},         {-5, "00:00"},        {9540, "00:09.5"},
                                                        {9999, "00:09.9"},    {10000, "00:10"},     {59999, "00:59"},
                                                        {605000, "10:05"},    {600000, "10:00"},    {3600000, "60:00"}};
        // The prefix keeps the row names apart, since both lists contain 0, 9999, 10000 and 59999.
        for (auto [ms, text] : clock) QTest::addRow("clock %lld", ms) << false << ms << QString(text);
        // The time for one move has its own forms: tenths with a space before the s below ten
        // seconds, whole seconds up to a minute, then minutes without a leading zero. Fractions
        // are cut here too, so 45900 gives 45s and 59999 gives 59s. Zero is written 00.0s, without
        // the space.
        const std::pair<qint64, const char*> move[] = {{0, "00.0s"},  {7340, "07.3 s"}, {9999, "09.9 s"},
                                                       {10000, "10s"}, {45900, "45s"},   {59999, "59s"},
                                                       {60000, "1:00"}, {65000, "1:05"}, {125000, "2:05"}};
        for (auto [ms, text] : move) QTest::addRow("move %lld", ms) << true << ms << QString(text);
    }
    void clockTexts() {
        QFETCH(bool, move);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(move ? PlayerPanel::formatMoveTime(ms) : PlayerPanel::formatClock(ms), text);
    }

    // Pins the limits of the clock's and the move timer's colours by testing the last value on one
    // side and the first on the other.
    void clockColours() {
        const AppVisualStyle style = AppVisualStyle::royal;
        struct Row {
            qint64 ms;
            QColor text;
            // Whether the low-time icon is expected; it comes in as soon as the digits leave
            // green, at 29999.
            bool icon;
        } rows[] = {{30000, kGreen, false}, {29999, kOrange, true}, {10000, kOrange, true}, {9999, kRed, true}};
        for (const Row& r : rows) {
            const ClockLook look = PlayerPanel::clockLook(true, r.ms, style);
            QCOMPARE(look.text, r.text);
            QCOMPARE(look.lowTimeIcon, r.icon);
            // Little time alone raises no warning: an idle clock keeps the style's accent and
            // shows no icon, even at 9999 ms.
            const ClockLook idle = PlayerPanel::clockLook(false, r.ms, style);
            QCOMPARE(idle.text, styleAccentColor(style));
            QVERIFY(!idle.lowTimeIcon);
        }
        // The icon has its own red and orange, stronger than those of the digits beside it, so the
        // two must not be merged into one constant.
        QCOMPARE(PlayerPanel::clockLook(true, 9999, style).lowTimeIconColor, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(PlayerPanel::clockLook(true, 20000, style).lowTimeIconColor, QColor(0xFF, 0x98, 0x00));
        // The move timer's limits belong to the lower band: 10000 is still red and 30000 still
        // orange. clockLook() does the opposite, where 10000 is already orange and 30000 already
        // green.
        QCOMPARE(PlayerPanel::moveTimeColor(true, 10000, style), QColor(0xFF, 0x52, 0x52));
        QCOMPARE(PlayerPanel::moveTimeColor(true, 10001, style), QColor(0xFF, 0xAB, 0x40));
        QCOMPARE(PlayerPanel::moveTimeColor(true, 30000, style), QColor(0xFF, 0xAB, 0x40));
        QCOMPARE(PlayerPanel::moveTimeColor(true, 30001, style), styleSecondaryTextColor(style));
        // Off turn, the move time is the accent at 55 % of the accent's own alpha. The small
        // tolerance allows for rounding where a colour stores its alpha.
        QVERIFY(qAbs(PlayerPanel::moveTimeColor(false, 5000, style).alphaF() - styleAccentColor(style).alphaF() * 0.55) < 0.01);
    }

    void badgesAndMarks() {
        // With nothing unread there is no badge at all, rather than one reading 0. Nine is the
        // last count shown as it is.
        QCOMPARE(PlayerPanel::unreadBadgeText(0), std::nullopt);
        QCOMPARE(PlayerPanel::unreadBadgeText(9), QString("9"));
        QCOMPARE(PlayerPanel::unreadBadgeText(10), QString("9+"));
        QCOMPARE(PlayerPanel::unreadBadgeText(250), QString("9+"));
        // rgb() returns an opaque value, so these comparisons check the hue and leave the alpha
        // open.
        QCOMPARE(PlayerPanel::networkColor("red").rgb(), QColor(0xF4, 0x43, 0x36).rgb());
        QCOMPARE(PlayerPanel::networkColor("yellow").rgb(), QColor(0xFF, 0x98, 0x00).rgb());
        // A status outside the known words takes the same colour as yellow.
        QCOMPARE(PlayerPanel::networkColor("purple").rgb(), QColor(0xFF, 0x98, 0x00).rgb());
        // The argument is in whole seconds; 15 is the last orange second and 14 the first red one.
        QCOMPARE(PlayerPanel::forfeitColor(15), QColor(0xFF, 0x98, 0x00));
        QCOMPARE(PlayerPanel::forfeitColor(14), QColor(0xF4, 0x43, 0x36));
    }

    // The panel's own count: it ticks down, takes a different controller value
    // (upwards too) and never charges the same time twice.
    void localClock() {
        ClockWorld w(lookIn("en"));
        PlayerPanel panel(ticking(60000), w.page());
        panel.show();
        // Being active with a running clock is enough to start both the countdown and the pulse;
        // no further call is needed.
        QVERIFY(panel.isTicking());
        QVERIFY(panel.isPulseRunning());
        w.advance(1000);
        // The parameter still says 60000; the panel has taken the passed second off by itself.
        QCOMPARE(panel.displayedMs(), 59000);
        // The same value again: the local count stays.
        panel.setParams(ticking(60000));
        QCOMPARE(panel.displayedMs(), 59000);
        // A different one wins, even upwards (an increment after a move).
        panel.setParams(ticking(62000));
        QCOMPARE(panel.displayedMs(), 62000);
        // Inactive and active again within 100 ms: charged from the restart only.
        w.advance(50);
        PlayerPanelParams off = ticking(62000);
        off.isActive = false;
        panel.setParams(off);
        // isClockRunning is still true in these parameters: losing the turn alone ends the pulse.
        QVERIFY(!panel.isPulseRunning());
        panel.setParams(ticking(62000));
        w.advance(300);
        // Had the 50 ms before the pause been charged as well, this would read 61650.
        QCOMPARE(panel.displayedMs(), 62000 - 300);
        // Stopped: no counting; never below zero.
        panel.setParams(off);
        w.advance(1000);
        QCOMPARE(panel.displayedMs(), 61700);
        // 150 differs from the 62000 given last, so it is taken over. The next 1000 ms would lead
        // to -850, which is held at 0, and because the panel is active again the low-time icon
        // shows even there.
        panel.setParams(ticking(150));
        w.advance(1000);
        QCOMPARE(panel.displayedMs(), 0);
        QCOMPARE(panel.clockText(), QString("00:00"));
        QVERIFY(panel.showsLowTimeIcon());
    }

    // The page gives the panel new times ten times a second: such a change
    // draws the clock box again and nothing else; a turn or a rating redraws more.
    void aTickRedrawsTheClockBoxAlone_data() {
        // "change" names the edit made to the parameters and "drawn" the part of the panel that
        // may or must be painted for it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("a tick") << "tick" << "clock";
        QTest::newRow("the same params") << "same" << "nothing";
        QTest::newRow("the turn passes") << "turn" << "card";
        QTest::newRow("a new rating") << "elo" << "name";
    }
    // Counts real paint events rather than asking the panel: the first paints are waited out, the
    // record is cleared, one change is applied, and the region painted since is compared with the
    // geometry of the panel's parts.
    void aTickRedrawsTheClockBoxAlone() {
        QFETCH(QString, change);
        QFETCH(QString, drawn);
        ClockWorld w(lookIn("en"));
        PlayerPanelParams p = ticking(60000);
        // The card case reads chatButton()->geometry(), and on an opponent's panel chatButton() is
        // null.
        p.isOpponent = false;
        p.isPlaying = true;
        p.moveTimeLimitMs = 60000;
        // This must hold a value, because the tick case below subtracts from it through the
        // optional.
        p.moveTimeRemainingMs = 40000;
        p.unreadCount = 2;
        PlayerPanel panel(p, w.page());
        panel.resize(1100, panel.height());
        panel.show();
        // Widgets get paint events once their window is exposed; without this wait the first
        // paints could fall after the record is cleared.
        QVERIFY(QTest::qWaitForWindowExposed(panel.window()));
        w.advance(0);

        // Every paint under the panel, in the panel's coordinates.
        struct Painted : QObject {
            // Not owned. The recorder is declared after the panel and so is destroyed first, which
            // keeps this pointer valid for as long as the filter runs.
            QWidget* panel;
            QRegion region;
            int paints = 0;
            // Installed on the application, the filter sees the events of the panel and of its
            // children alike, including children created later. QObject removes the filter itself
            // when the recorder is destroyed.
            explicit Painted(QWidget* p) : panel(p) { qApp->installEventFilter(this); }
            bool eventFilter(QObject* o, QEvent* e) override {
                // An application filter also meets objects that are not widgets, for which this
                // cast gives null.
                auto* widget = qobject_cast<QWidget*>(o);
                // The panel is compared separately because isAncestorOf() does not count a widget
                // as its own ancestor.
                if (e->type() == QEvent::Paint && widget && (widget == panel || panel->isAncestorOf(widget))) {
                    // A paint region is in the painting widget's own coordinates. For a child at
                    // (20, 10) that paints from (0, 0), the translation records the region from
                    // (20, 10), so it can be compared with geometries inside the panel.
                    region += static_cast<QPaintEvent*>(e)->region().translated(widget->mapTo(panel, QPoint(0, 0)));
                    ++paints;
                }
                // Returning false passes the event on; true would swallow it and nothing would be
                // drawn.
                return false;
            }
        } painted(&panel);
        // The first paints, after the layout, are over once a wait brings none: a loaded machine
        // may still be drawing the card when a fixed wait ends.
        for (int i = 0, seen = -1; i < 100 && painted.paints != seen; ++i) {
            // "seen" starts at -1 so that at least one wait takes place. The loop then ends when
            // 30 ms bring no new paint, or after 100 rounds, about three seconds.
            seen = painted.paints;
            QTest::qWait(30);
        }
        // From here on the region holds nothing but what the change below causes.
        painted.region = QRegion();
        // The "same" row matches none of these branches, so its parameters go in again unaltered.
        if (change == "tick") {
            p.timeMs -= 100;
            *p.moveTimeRemainingMs -= 100;
        } else if (change == "turn") {
            p.isActive = false;
        } else if (change == "elo") {
            p.player->elo += 16;
        }
        panel.setParams(p);
        // An update request is only queued; processing the events delivers the paints, so the
        // region is complete when it is read.
        QCoreApplication::processEvents();
        const QRegion clock(panel.clockBox()->geometry());
        if (drawn == "nothing") {
            QVERIFY(painted.region.isEmpty());
        } else if (drawn == "clock") {
            QVERIFY(!painted.region.isEmpty());
            // Whatever is left after taking away the clock box was painted outside it. The check
            // before this one makes sure that the clock was painted at all, since an empty region
            // would pass here too.
            QVERIFY((painted.region - clock).isEmpty());
        } else if (drawn == "card") {
            // QRegion::contains() with a rectangle is true on any overlap, so this asks that the
            // redraw reaches the avatar and the chat button, which lie outside the clock box.
            QVERIFY(painted.region.contains(panel.avatar()->geometry()));
            QVERIFY(painted.region.contains(panel.chatButton()->geometry()));
        } else {
            QVERIFY(painted.region.intersects(panel.nameArea()->geometry()));
        }
    }

    // Each turn state keeps its card: a move only swaps them. Back on the
    // first state the panel shows what it showed before, and the name keeps
    // its widget, taking the ink of the card it now stands on.
    void theTurnSwapsTheCards_data() {
        themeAndStyleRows();
    }
    // Takes a picture of the active panel, passes the turn back and forth, and asks for the same
    // picture at the end. An ink or a card left over from the other state would show as a pixel
    // difference.
    void theTurnSwapsTheCards() {
        ClockWorld w(rowLook());
        PlayerPanelParams p = ticking(60000);
        p.isOpponent = false;
        PlayerPanel panel(p, w.page());
        panel.resize(1100, panel.height());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.window()));
        // The first paint finds what the card's texts stand on, and the name
        // takes its ink just after: both done here, not left to a slow machine.
        panel.repaint();
        QCoreApplication::processEvents();
        auto* name = panel.nameArea()->findChild<PlayerNameText*>("panelPlayerName");
        QVERIFY(name);
        // The reference picture. It must come after the repaint and the event pass above, or the
        // name could still have its earlier ink in it.
        const QImage active = panel.grab().toImage();
        const QColor activeInk = name->color();
        // Three changes that end on an inactive panel, which the comparison after the loop relies
        // on.
        for (bool on : {false, true, false}) {
            p.isActive = on;
            panel.setParams(p);
            panel.repaint();
            QCoreApplication::processEvents();
            // The pointer itself is compared: the label must move between the cards, not be
            // replaced by a new one with the same text.
            QCOMPARE(panel.nameArea()->findChild<PlayerNameText*>("panelPlayerName"), name);
        }
        // Shows that the two states do look different; if they did not, the equality at the end
        // would prove nothing.
        QVERIFY(panel.grab().toImage() != active);
        p.isActive = true;
        panel.setParams(p);
        panel.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(name->color(), activeInk);
        QCOMPARE(panel.grab().toImage(), active);
    }

    // Which parts a panel builds depends on whose it is and on what its parameters hold; three
    // panels cover an opponent, an empty seat and the player's own side.
    void panelParts() {
        ClockWorld w(lookIn("vi"));
        PlayerPanelParams opp = ticking(30000);
        // The callbacks are set on purpose for an opponent's panel: isOpponent keeps the chat
        // buttons and the menu away even though there is something for them to call.
        opp.onOpenChat = [] {};
        opp.onOpenQuickChat = [] {};
        opp.onResign = [] {};
        PlayerPanel opponent(opp, w.page());
        QCOMPARE(opponent.quickChatButton(), nullptr);
        QCOMPARE(opponent.chatButton(), nullptr);
        QCOMPARE(opponent.menu(), nullptr);
        QVERIFY(opponent.findChildren<InGameMenu*>().isEmpty());

        // No player is set, so the name falls back to the waiting text.
        PlayerPanelParams none;
        none.moveTimeLimitMs = 60000;
        PlayerPanel empty(none, w.page());
        QCOMPARE(empty.displayName(), QString("Đang chờ đối thủ"));
        QVERIFY(!empty.showsMoveTimer());
        // The move timer needs both a limit above zero and a remaining time. The limit alone did
        // not show it, and with the limit at 0 the remaining 20000 does not either.
        none.moveTimeRemainingMs = 20000;
        empty.setParams(none);
        QVERIFY(empty.showsMoveTimer());
        none.moveTimeLimitMs = 0;
        empty.setParams(none);
        QVERIFY(!empty.showsMoveTimer());

        int taps = 0;
        PlayerPanelParams own = ticking(30000);
        own.isOpponent = false;
        own.onTapPlayer = [&] { ++taps; };
        PlayerPanel mine(own, w.page());
        mine.resize(1100, 100);
        mine.show();
        QVERIFY(mine.menu());
        // The player's own menu button exists before the game is being played, but disabled:
        // ticking() does not set isPlaying.
        QVERIFY(!mine.menu()->params().enabled);
        // Two pixels inside the right edge and three from the top, to show that the whole name
        // area takes the tap and not just the letters in it.
        QTest::mouseClick(mine.nameArea(), Qt::LeftButton, {}, QPoint(mine.nameArea()->width() - 2, 3));
        QTest::mouseClick(mine.avatar(), Qt::LeftButton);
        QCOMPARE(taps, 2);
    }

    // The forfeit ring's seconds, fraction and colour; a disconnected player
    // never shows the network mark.
    void forfeitAndNetwork() {
        ClockWorld w(lookIn("en"));
        // Deadlines are absolute times, so each row adds its distance to the test clock's present
        // time.
        const qint64 now = w.clock->nowMs();
        struct Row {
            // Milliseconds from now to the forfeit. Seconds are rounded up and the ring is a share
            // of 60 s: 14200 gives 15 seconds and a ring of 14200 / 60000. Beyond a minute the
            // ring stays full while the number goes on, so 90000 shows 90; a deadline already past
            // gives 0 and an empty ring.
            qint64 ahead;
            int seconds;
            qreal fraction;
            QColor color;
        } rows[] = {{60000, 60, 1.0, QColor(0xFF, 0x98, 0x00)},   {90000, 90, 1.0, QColor(0xFF, 0x98, 0x00)},
                    {15000, 15, 0.25, QColor(0xFF, 0x98, 0x00)},  {14200, 15, 14200 / 60000.0, QColor(0xFF, 0x98, 0x00)},
                    {14000, 14, 14000 / 60000.0, QColor(0xF4, 0x43, 0x36)}, {300, 1, 0.005, QColor(0xF4, 0x43, 0x36)},
                    {-5000, 0, 0.0, QColor(0xF4, 0x43, 0x36)}};
        for (const Row& r : rows) {
            PlayerPanelParams p = ticking(30000);
            p.isDisconnected = true;
            p.forfeitAt = now + r.ahead;
            p.networkStatus = QString("red");
            PlayerPanel panel(p, w.page());
            QVERIFY(panel.forfeitCountdown());
            // The status is red, yet the mark is missing: the countdown takes precedence over the
            // network state.
            QCOMPARE(panel.networkIndicator(), nullptr);
            QCOMPARE(panel.forfeitCountdown()->seconds(), r.seconds);
            // The shares are floating-point quotients, so they are compared within a tiny
            // tolerance.
            QVERIFY(qAbs(panel.forfeitCountdown()->fraction() - r.fraction) < 1e-9);
            QCOMPARE(panel.forfeitCountdown()->ringColor(), r.color);
        }
        // The ring follows the clock; reconnecting removes it and the mark returns.
        PlayerPanelParams p = ticking(30000);
        p.isDisconnected = true;
        p.forfeitAt = now + 16000;
        p.networkStatus = QString("yellow");
        PlayerPanel panel(p, w.page());
        // The deadline was 16 s ahead; two seconds later 14 are left. refresh() makes the ring
        // read the clock at once.
        w.clock->advance(2000);
        panel.forfeitCountdown()->refresh();
        QCOMPARE(panel.forfeitCountdown()->seconds(), 14);
        p.isDisconnected = false;
        panel.setParams(p);
        QVERIFY(!panel.forfeitCountdown());
        QVERIFY(panel.networkIndicator());
        QCOMPARE(panel.networkIndicator()->iconColor().rgb(), QColor(0xFF, 0x98, 0x00).rgb());
    }

    void flags() {
        ClockWorld w(lookIn("en"));
        // Builds a short-lived panel for one country and returns whether the flag card shows, and
        // which asset it uses. The values are read before the panel is destroyed at the end of the
        // call.
        const auto assetFor = [&](std::optional<QString> country) {
            PlayerPanelParams p = ticking(1000);
            p.player->country = country;
            PlayerPanel panel(p, w.page());
            return std::make_pair(panel.showsFlagCard(), panel.flagAsset());
        };
        // Upper and lower case lead to the same card and asset; the asset's name is in lower case.
        QCOMPARE(assetFor(QString("VN")), assetFor(QString("vn")));
        QCOMPARE(assetFor(QString("vn")).second, QString("images/flags/vn.webp"));
        // Only two letters name a flag: anything else keeps the card empty.
        for (const char* bad : {"../x", "vn/../../etc", "v", "VNM", "1a"}) {
            // The card keeps its place but no asset name is made from the text, so path characters
            // never reach a file name. "1a" has the right length and still fails, which shows that
            // the characters are checked as well.
            const auto [card, asset] = assetFor(QString(bad));
            QVERIFY2(card && asset.isEmpty(), bad);
        }
        // Without a country the card itself goes away, unlike the invalid codes above, which leave
        // an empty one.
        QVERIFY(!assetFor(QString()).first);
        QVERIFY(!assetFor(std::nullopt).first);
    }

    void bubbleRule() {
        const RoomChatMessage a = chat("u", "A", "hi", 100);
        const RoomChatMessage b = chat("u", "A", "again", 200);
        // The first argument is the message known before and the second the one now present. With
        // nothing known before, any message is new.
        QVERIFY(bubbleShowsMessage(std::nullopt, a));
        QVERIFY(bubbleShowsMessage(a, b));
        // The timestamp decides, not the text: an edited message that keeps its 100 does not open
        // a second bubble.
        QVERIFY(!bubbleShowsMessage(a, chat("u", "A", "edited", 100)));
        QVERIFY(!bubbleShowsMessage(a, std::nullopt));
        const QRectF anchor(100, 500, 600, 140);
        const QSizeF size(300, 120);
        // The own panel's bubble is fixed by its bottom-left corner and so grows upwards: 100 +
        // 105 = 205 across, 500 + 95 = 595 down. The opponent's hangs from 500 + 45 = 545. The
        // chip's ends at the anchor's right edge, 100 + 600 = 700, and starts 10 below its foot,
        // 500 + 140 + 10 = 650.
        QCOMPARE(bubbleGeometry(BubbleAnchor::ownPanel, anchor, size, 1).bottomLeft(), QPointF(205, 595));
        QCOMPARE(bubbleGeometry(BubbleAnchor::opponentPanel, anchor, size, 1).topLeft(), QPointF(205, 545));
        QCOMPARE(bubbleGeometry(BubbleAnchor::spectatorChip, anchor, size, 1).topRight(), QPointF(700, 650));
    }

    // A message that arrives while a sheet is open over the page shows under
    // the sheet, not over its text field.
    void bubbleStaysUnderAnOpenSheet() {
        ClockWorld w(lookIn("en"));
        PlayerPanelParams p = ticking(60000);
        PlayerPanel panel(p, w.page());
        panel.move(10, 10);
        panel.resize(900, 100);
        panel.show();
        w.advance(0);
        QWidget* top = panel.window();
        auto* sheet = new QWidget;
        sheet->resize(400, 300);
        // The layer is opened before the message arrives, the order in which a newly created
        // bubble would naturally land on top.
        auto* layer = new ModalLayer(&panel, sheet, ModalLayer::Options{});
        layer->open();
        QVERIFY(layer->isVisible());
        p.lastMessage = chat("u-b", "Bình", "while the sheet is open", 2);
        panel.setParams(p);
        w.advance(0);
        QVERIFY(panel.bubble()->isShowing());
        QWidget* bubble = panel.bubble()->overlay();
        // The bubble is a child of the window, not of the panel, so it is a sibling of the sheet's
        // layer and their order can be compared.
        QCOMPARE(bubble->parentWidget(), top);
        // Qt draws siblings in the order of the parent's child list, later ones on top, so a
        // smaller index means underneath. Were the layer not a child of this window, its index
        // would be -1 and the check would fail.
        QVERIFY(top->children().indexOf(bubble) < top->children().indexOf(layer));
        // Moved again (a resize), it stays under.
        top->resize(top->size() + QSize(10, 10));
        w.advance(0);
        QVERIFY(top->children().indexOf(bubble) < top->children().indexOf(layer));
    }

    // Two messages 3 s apart: the second replaces the first and closes 10 s after it.
    void bubbleTiming() {
        ClockWorld w(lookIn("en"));
        PlayerPanelParams p = ticking(60000);
        // A message already there when the panel is built counts as seen, so opening a page does
        // not replay old chat.
        p.lastMessage = chat("u-b", "Bình", "already here", 1);
        PlayerPanel panel(p, w.page());
        panel.move(10, 10);
        panel.resize(900, 100);
        panel.show();
        w.advance(0);
        QCOMPARE(panel.bubble()->overlay(), nullptr);  // present at build: no bubble
        p.lastMessage = chat("u-b", "Bình", "first", 2);
        panel.setParams(p);
        w.advance(0);
        QVERIFY(panel.bubble()->isShowing());
        QCOMPARE(panel.bubble()->card()->text(), QString("first"));
        w.advance(3000);
        p.lastMessage = chat("u-b", "Bình", "second", 3);
        panel.setParams(p);
        w.advance(0);
        QCOMPARE(panel.bubble()->card()->text(), QString("second"));
        w.advance(7500);  // the first message's 10 s pass
        QVERIFY(panel.bubble()->isShowing());
        // 7500 + 2499 makes 9999 ms since the second message, so its bubble must still be up; 2 ms
        // more make 10001 and it must be gone. A timer left over from the first message would have
        // closed it during the 7500.
        w.advance(2499);
        QVERIFY(panel.bubble()->isShowing());
        w.advance(2);
        QVERIFY(!panel.bubble()->isShowing());
        // The overlay is released when the bubble closes, not merely hidden.
        QCOMPARE(panel.bubble()->overlay(), nullptr);
        // The same timestamp again is not shown again.
        panel.setParams(p);
        w.advance(0);
        QVERIFY(!panel.bubble()->isShowing());
    }

    void bubbleTaps() {
        ClockWorld w(lookIn("en"));
        // Counts how often the chat is opened; closing a bubble by its button must leave it alone.
        int opened = 0;
        PlayerPanelParams p = ticking(60000);
        PlayerPanel panel(p, w.page());
        panel.show();
        p.lastMessage = chat("u-b", "Bình", "tap me", 5);
        panel.setParams(p);
        w.advance(0);
        panel.bubble()->card()->tapBody();  // no chat action: only hides
        QVERIFY(!panel.bubble()->isShowing());
        QCOMPARE(opened, 0);
        // The check runs inside the callback to prove the order: the bubble is hidden first, then
        // the chat opens. QVERIFY returns from the lambda when it fails, so the count would stay
        // behind too.
        p.onOpenChat = [&] {
            QVERIFY(!panel.bubble()->isShowing());
            ++opened;
        };
        p.lastMessage = chat("u-b", "Bình", "again", 6);
        panel.setParams(p);
        w.advance(0);
        panel.bubble()->card()->tapBody();
        QCOMPARE(opened, 1);
        p.lastMessage = chat("u-b", "Bình", "close", 7);
        panel.setParams(p);
        w.advance(0);
        // The accessor's type does not offer tap(), hence the cast; it relies on the close button
        // being a PaintedBox.
        static_cast<gameview::PaintedBox*>(panel.bubble()->card()->closeButton())->tap();
        QVERIFY(!panel.bubble()->isShowing());
        QCOMPARE(opened, 1);
        // The bubble leaves with its panel.
        p.lastMessage = chat("u-b", "Bình", "bye", 8);
        // Created on the heap so that it can be deleted while the page lives on. It starts without
        // a message, which makes the one in p new to it.
        auto* doomed = new PlayerPanel(PlayerPanelParams(), w.page());
        doomed->show();
        doomed->setParams(p);
        w.advance(0);
        QPointer<QWidget> overlay = doomed->bubble()->overlay();
        QVERIFY(overlay);
        // The overlay's parent is the window, so Qt's parent and child rule does not remove it
        // with the panel. The panel has to do that itself, and at once: no deferred deletes are
        // sent before the check.
        delete doomed;
        QVERIFY(!overlay);
    }

    void bubbleContent() {
        ClockWorld w(lookIn("vi"));
        PlayerPanel panel(ticking(60000), w.page());
        panel.show();
        // Sends one message and returns the card showing it. The timestamp must differ from call
        // to call, since a repeated one is not shown again. Use the card before the next call,
        // which puts another message in the bubble.
        const auto show = [&](const QString& text, qint64 ts) {
            PlayerPanelParams p = ticking(60000);
            p.lastMessage = chat("u-b", "Bình", text, ts);
            panel.setParams(p);
            w.advance(0);
            return panel.bubble()->card();
        };
        // A template key that is not known falls back to the raw text, so the message is still
        // shown rather than lost.
        ChatBubbleCard* unknown = show("tpl:no_such_key", 1);
        QCOMPARE(unknown->text(), QString("tpl:no_such_key"));
        QCOMPARE(unknown->sticker(), nullptr);
        ChatBubbleCard* sticker = show("tpl:e_thinking", 2);
        QVERIFY(sticker->sticker());
        // 144 design units at the current scale; one pixel either way is left for rounding.
        QVERIFY(qAbs(sticker->sticker()->width() - gameview::u(144)) <= 1);
        QVERIFY(sticker->text().isEmpty());
        ChatBubbleCard* phrase = show("tpl:t_hello", 3);
        // The phrase is looked up by key and worded in the reader's language, so sender and reader
        // may see different texts for the same message.
        QCOMPARE(phrase->text(), ChatTemplate::textFor(*ChatTemplate::byKey("t_hello"), "vi"));
        // Ten lines show four and an ellipsis, in the space of the full text.
        QStringList lines;
        for (int i = 1; i <= 10; ++i) lines << QString("dòng %1").arg(i);
        ChatBubbleCard* tall = show(lines.join('\n'), 4);
        TypewriterText* typed = tall->typewriter();
        QVERIFY(typed);
        // Must match the bubble's own text font, 26 units and bold, because the limits below are
        // counted in its lines.
        const QFontMetricsF fm(gameview::textFont(gameview::u(26), QFont::Bold));
        // Four visible lines: less than five line spacings and at least three and a half, which
        // leaves room for how the font's first and last lines are measured.
        QVERIFY(typed->height() < fm.lineSpacing() * 5);
        QVERIFY(typed->height() >= fm.lineSpacing() * 3.5);
    }

    // The player bubble types one code point per 30 ms; an emoji appears whole.
    void bubbleTyping() {
        ClockWorld w(lookIn("en"));
        PlayerPanel panel(ticking(60000), w.page());
        panel.show();
        PlayerPanelParams p = ticking(60000);
        p.lastMessage = chat("u-b", "Bình", QString("ab😀cd"), 9);
        panel.setParams(p);
        w.advance(0);
        TypewriterText* typed = panel.bubble()->card()->typewriter();
        QVERIFY(typed);
        // The text has six UTF-16 units but five code points, as the emoji is a surrogate pair.
        // Counting units instead would give 6 and could split the emoji.
        QCOMPARE(typed->codePointCount(), 5);
        const QString full("ab😀cd");
        QStringList seen;
        // Typing runs in real time here. The watch starts after the bubble is up, so the whole
        // text would take about 5 x 30 = 150 ms; the check further down asks for just 60.
        QElapsedTimer waited;
        waited.start();
        // Looks every 4 ms, several times per 30 ms step, so that the steps in between are caught.
        // The two-second limit keeps a stalled animation from hanging the test.
        while (typed->shownCount() < 5 && waited.elapsed() < 2000) {
            seen << typed->visibleText();
            QTest::qWait(4);
        }
        QCOMPARE(typed->shownCount(), 5);
        // Every step shows whole code points: the emoji arrives in one piece.
        for (const QString& s : seen) {
            QVERIFY2(full.startsWith(s), qPrintable(s));
            // A text ending in a high surrogate would be the first half of the emoji without its
            // second.
            QVERIFY2(s.isEmpty() || !s.back().isHighSurrogate(), qPrintable(s));
        }
        // Either of these texts proves that a middle state was seen; the slower the machine, the
        // more steps the sampling can miss.
        QVERIFY(seen.contains("ab") || seen.contains("ab😀"));
        // About 30 ms a step, not all at once.
        QVERIFY(waited.elapsed() >= 60);
        QCOMPARE(typed->visibleText(), QString("ab😀cd"));
    }

    void spectatorChip() {
        ClockWorld w(lookIn("en"));
        int taps = 0;
        // The fields are the number of spectators, the last message and the tap action. With
        // nobody watching, the chip takes no space and ignores taps.
        AnimatedStatChip chip({0, std::nullopt, [&] { ++taps; }}, w.page());
        chip.show();
        QCOMPARE(chip.sizeHint(), QSize(0, 0));
        chip.tap();
        QCOMPARE(taps, 0);
        // A message while the count is 0 must not show, since the chip it would hang from has no
        // size.
        chip.setParams({0, chat("v", "Viewer", "hello", 10, true), [&] { ++taps; }});
        w.advance(0);
        // Both outcomes are accepted: no overlay at all, or one that is kept hidden.
        QVERIFY(!chip.bubble()->overlay() || !chip.bubble()->overlay()->isVisible());
        // The same message with three spectators: the chip gains its width and its tap works.
        chip.setParams({3, chat("v", "Viewer", "hello", 10, true), [&] { ++taps; }});
        QVERIFY(chip.sizeHint().width() > 0);
        chip.tap();
        QCOMPARE(taps, 1);
        // Timestamp 11 is new after 10, so this message opens the bubble. The tap on its body
        // afterwards is not passed on to the chip, and the count stays at 1.
        chip.setParams({3, chat("v", "Viewer", "later", 11, true), [&] { ++taps; }});
        w.advance(0);
        QVERIFY(chip.bubble()->isShowing());
        QVERIFY(chip.bubble()->overlay()->isVisible());
        chip.bubble()->card()->tapBody();  // any tap only hides
        QVERIFY(!chip.bubble()->isShowing());
        QCOMPARE(taps, 1);
    }

    void prompt_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("draw");
        // The 8 comes from moveSecondsLeft(7001) and the 2 from extensionsRemaining, both set in
        // prompt().
        QTest::newRow("en") << "en" << "8s left for this move. Tap OK to extend your thinking time. (2 left)"
                            << "Opponent wants to draw this match";
        QTest::newRow("vi") << "vi" << "Còn 8 giây cho nước đi này. Nhấn OK để gia hạn thời gian suy nghĩ. (còn 2 lần)"
                            << "Đối thủ muốn hòa ván này";
    }
    // The bar has one pair of buttons for two prompts. The order of the recorded calls shows that
    // agree and refuse are routed by the prompt on display at the moment of the tap.
    void prompt() {
        QFETCH(QString, language);
        QFETCH(QString, extension);
        QFETCH(QString, draw);
        ClockWorld w(lookIn(language));
        QStringList calls;
        GameActionBar::Params p;
        p.showMoveTimeWarning = true;
        p.extensionsRemaining = 2;
        p.moveSecondsLeft = moveSecondsLeft(7001);
        p.onAcceptDraw = [&] { calls << "acceptDraw"; };
        p.onDeclineDraw = [&] { calls << "declineDraw"; };
        p.onRequestExtension = [&] { calls << "extend"; };
        p.onDismissExtension = [&] { calls << "dismiss"; };
        GameActionBar bar(p, w.page());
        QCOMPARE(bar.message(), extension);
        bar.tapAgree();
        bar.tapRefuse();
        // showMoveTimeWarning stays true throughout, so both prompts are due and the draw offer
        // takes precedence.
        p.hasPendingDrawOffer = true;  // replaces the extension prompt at once
        bar.setParams(p);
        QCOMPARE(bar.message(), draw);
        bar.tapAgree();
        bar.tapRefuse();
        p.hasPendingDrawOffer = false;  // answered: the extension prompt is back
        bar.setParams(p);
        QCOMPARE(bar.message(), extension);
        QCOMPARE(calls, QStringList({"extend", "dismiss", "acceptDraw", "declineDraw"}));
        // With no extensions left the prompt still appears and says so.
        p.extensionsRemaining = 0;
        bar.setParams(p);
        QVERIFY(bar.message().endsWith(language == "en" ? "(0 left)" : "(còn 0 lần)"));
    }

    // Seconds are rounded up, so 7001 and 8000 both give 8 and the last second is not shown as 0
    // while time remains. No value, zero and negatives give 0, and the result is capped: 1500000
    // ms would be 1500 and becomes 999.
    void moveSeconds() {
        QCOMPARE(moveSecondsLeft(std::nullopt), 0);
        QCOMPARE(moveSecondsLeft(7001), 8);
        QCOMPARE(moveSecondsLeft(8000), 8);
        QCOMPARE(moveSecondsLeft(0), 0);
        QCOMPARE(moveSecondsLeft(-300), 0);
        QCOMPARE(moveSecondsLeft(1500000), 999);
    }

    void menuPlacement() {
        // Right edges aligned with the button.
        InGameMenuPlacement m = inGameMenuPlacement(QPointF(800, 600), 80, QSizeF(1280, 720), 1);
        // The arguments are the button's top-left corner, its width, the window's size and the
        // scale. The panel is 380 wide, so its left edge is at 500.
        QCOMPARE(m.panelLeft, 800 + 80 - 380.0);
        // The panel ends 24 above the button's top at 600, which is the height of the pointer
        // between them.
        QCOMPARE(m.panelBottom, 576.0);
        // The pointer is 30 wide and centred on the button: 800 + 40 - 15 = 825.
        QCOMPARE(m.pointer, QRectF(825, 576, 30, 24));
        // Near the left edge: 12 from it; near the right edge: ends 12 from it.
        QCOMPARE(inGameMenuPlacement(QPointF(20, 600), 80, QSizeF(1280, 720), 1).panelLeft, 12.0);
        // The margin follows the scale: the panel is 190 wide here, the aligned edge would be 20 +
        // 80 - 190 = -90, and it is held at 12 x 0.5 = 6.
        QCOMPARE(inGameMenuPlacement(QPointF(20, 600), 80, QSizeF(1280, 720), 0.5).panelLeft, 6.0);
        // Aligned with the button the panel would start at 1250 + 80 - 380 = 950 and run past the
        // window; it is moved back to 888.
        QCOMPARE(inGameMenuPlacement(QPointF(1250, 600), 80, QSizeF(1280, 720), 1).panelLeft, 1280 - 380 - 12.0);
    }

    void menu() {
        ClockWorld w(lookIn("en"));
        QStringList calls;
        InGameMenu::Params p;
        p.onResign = [&] { calls << "resign"; };
        // On the heap, because the test deletes it while it is open to see what happens to its
        // overlay.
        auto* menu = new InGameMenu(p, w.page());
        menu->move(20, 500);
        menu->show();
        menu->tap();
        QVERIFY(!menu->isOpen());  // not playing: the button does nothing
        p.enabled = true;
        p.onOfferDraw = [&] {
            // Checked within the callback: a callback may open a dialog or leave the page, and the
            // menu must be gone by then.
            QVERIFY(!menu->isOpen());  // closed before the callback runs
            calls << "draw";
        };
        menu->setParams(p);
        QTest::mouseClick(menu, Qt::LeftButton);
        QVERIFY(menu->isOpen());
        const QRect panel = menu->panel()->geometry();
        // The button is at x 20, too far left for the panel to line up with its right edge, so the
        // margin of 12 units applies.
        QCOMPARE(panel.left(), int(gameview::u(12)));
        QList<MenuActionTile*> tiles = menu->panel()->findChildren<MenuActionTile*>();
        // Three items are listed although no callback was given for sharing; a missing callback
        // does not remove its item.
        QCOMPARE(tiles.size(), 3);
        QCOMPARE(tiles[0]->label(), QString("Draw Offer"));
        QCOMPARE(tiles[1]->label(), QString("Resign"));
        QCOMPARE(tiles[2]->label(), QString("Share Game"));
        tiles[0]->tap();
        QCOMPARE(calls, QStringList({"draw"}));
        QVERIFY(!menu->isOpen());
        // An item without a callback only closes; a tap outside closes.
        menu->openMenu();
        // The panel's tiles are looked up again after each opening, so no pointer from an earlier
        // opening is used.
        menu->panel()->findChildren<MenuActionTile*>()[2]->tap();
        QVERIFY(!menu->isOpen());
        menu->openMenu();
        QTest::mouseClick(menu->overlay(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!menu->isOpen());
        // Leaving the page while it is open takes the menu along.
        menu->openMenu();
        QPointer<QWidget> overlay = menu->overlay();
        // The pending deletes are sent right after this, so the overlay may be released by
        // deleteLater() and still pass; without them the QPointer could still be set.
        delete menu;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!overlay);
        // Still just the one draw offer: neither the share item, the tap outside nor the deletion
        // has called anything.
        QCOMPARE(calls, QStringList({"draw"}));
        // Both flags: the destructive look wins.
        QCOMPARE(menuTileLook(true, true, AppVisualStyle::jade).fill, QColor(0x3A, 0x11, 0x11));
    }

    // Each band includes its lower limit: 2400 and 2399 differ, as do 1600 and 1599, and 1400 and
    // 1399. From 1399 the blue also covers 1000. Just the first of a band's two colours is
    // compared.
    void eloBandsAndFlags() {
        struct Row {
            int elo;
            QColor first;
        } rows[] = {{2400, QColor(0xD3, 0x2F, 0x2F)}, {2399, QColor(0xF5, 0x7C, 0x00)}, {2000, QColor(0xFF, 0xA0, 0x00)},
                    {1800, QColor(0xFB, 0xC0, 0x2D)}, {1600, QColor(0x38, 0x8E, 0x3C)}, {1599, QColor(0x00, 0x79, 0x6B)},
                    {1400, QColor(0x00, 0x79, 0x6B)}, {1399, QColor(0x19, 0x76, 0xD2)}, {1000, QColor(0x19, 0x76, 0xD2)}};
        for (const Row& r : rows) QCOMPARE(eloBandColors(r.elo).first, r.first);
        // A flag emoji is written as two regional indicator symbols, one for each letter of the
        // country code.
        QCOMPARE(countryFlagEmoji("vn"), QString("🇻🇳"));
        QCOMPARE(countryFlagEmoji("VN"), countryFlagEmoji("vn"));
        // The white flag followed by the variation selector that asks for its emoji form. It
        // stands in for any text that is not two letters.
        const QString white = QString("\U0001F3F3\uFE0F");
        // "é?" is two characters long and still falls back, so the length is not the whole test.
        for (const char* bad : {"", "USA", "v", "1a", "é?"}) QCOMPARE(countryFlagEmoji(bad), white);
    }

    // The chip's digits are white as designed wherever white reads (teal and
    // blue too, whose averaged band once drew them black); a band white fades
    // on takes black, and every band's ink reads at 3:1 on both of its ends.
    void ratingChipInk() {
        struct Row {
            int elo;
            bool white;
        } rows[] = {{2400, true},  {2399, false}, {2000, false}, {1800, false},
                    {1600, false}, {1599, true},  {1400, true},  {1000, true}};
        for (const Row& r : rows) {
            const QColor ink = eloChipInk(r.elo);
            const auto [deep, light] = eloBandColors(r.elo);
            // The rows 1600, 1800, 2000 and 2399 expect an ink other than white. The message names
            // both ends of the band, so a failure shows which colours met.
            QVERIFY2((ink == QColor(Qt::white)) == r.white,
                     qPrintable(QString("%1: %2 digits on %3-%4").arg(r.elo).arg(ink.name(), deep.name(), light.name())));
            QVERIFY2(contrastRatio(ink, deep) >= 3.0 && contrastRatio(ink, light) >= 3.0,
                     qPrintable(QString("%1: %2 on %3").arg(r.elo).arg(ink.name(), light.name())));
        }
    }

    // Accept calls onAccept only once the card has slid out, never onDecline.
    void rematchCard() {
        ClockWorld w(lookIn("en"), 0.2);
        QStringList calls;
        PlayerInfoCard::Params p;
        p.opponent = player("u-b", "Bình", 2400, QString("vn"));
        p.onAccept = [&] { calls << "accept"; };
        p.onDecline = [&] { calls << "decline"; };
        auto* card = new PlayerInfoCard(p, w.page());
        card->show();
        // The offset is 0 with the card in place and 1 with it slid out, so this waits for the
        // entry to finish before anything is measured or tapped.
        QTRY_COMPARE(card->slideOffset(), 0.0);
        QCOMPARE(card->flagText(), countryFlagEmoji("VN"));
        // More room below the buttons than at the sides (and than the header's 52 at the top).
        const int below = card->height() - card->acceptButton()->geometry().bottom() - 1;
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1 taken off above:
        // in a card 300 high, a button from 240 to 279 leaves 300 - 279 - 1 = 20 rows.
        QVERIFY2(below > card->declineButton()->geometry().left() && below > card->closeButton()->geometry().top(),
                 qPrintable(QString::number(below)));
        // Accepted twice in a row: the callback must still run once, and not before the card is
        // out.
        card->accept();
        card->accept();
        QVERIFY(calls.isEmpty());
        QTRY_COMPARE(calls, QStringList({"accept"}));
        QCOMPARE(card->slideOffset(), 1.0);
        card->decline();
        // Gives a late second callback time to arrive before the list is checked again.
        QTest::qWait(120);
        QCOMPARE(calls, QStringList({"accept"}));
        delete card;
        // Without an opponent the card falls back to a general name, a rating of 1000 and no flag.
        PlayerInfoCard::Params none;
        PlayerInfoCard empty(none, w.page());
        QCOMPARE(empty.name(), QString("Opponent"));
        QCOMPARE(empty.elo(), 1000);
        QVERIFY(empty.flagText().isEmpty());
    }

    // The rematch card is the style's in the light theme and the sheets' wood
    // in the dark one, even in a style whose card is cream.
    void rematchCardTakesTheThemesGround_data() {
        QTest::addColumn<int>("brightness");
        QTest::newRow("light") << int(Brightness::light);
        QTest::newRow("dark") << int(Brightness::dark);
    }
    void rematchCardTakesTheThemesGround() {
        QFETCH(int, brightness);
        uitest::Look look = lookIn("en");
        look.brightness = Brightness(brightness);
        // The style with the cream card, where a dark theme that wrongly kept the style's own
        // ground would be far from the wood expected here.
        look.style = AppVisualStyle::classic;
        ClockWorld w(look);
        PlayerInfoCard::Params p;
        p.opponent = player("u-b", "Bình", 1500, QString("vn"));
        auto* card = new PlayerInfoCard(p, w.page());
        card->show();
        QTRY_COMPARE(card->slideOffset(), 0.0);
        const QImage shot = card->grab().toImage();
        // A point in the strip above the close button, three quarters across, where the card's
        // ground shows.
        const QColor ground = shot.pixelColor(card->width() * 3 / 4, card->closeButton()->geometry().top() / 2 + 8);
        const QColor expected = look.brightness == Brightness::dark ? sheetLook(true).fill : styleCardColor(1.0, look.style);
        // The three channel differences are added up, so a limit of 24 allows for instance 8 in
        // each channel. That leaves room for shading on the ground without confusing cream with
        // wood.
        const int off = std::abs(ground.red() - expected.red()) + std::abs(ground.green() - expected.green()) +
                        std::abs(ground.blue() - expected.blue());
        QVERIFY2(off <= 24, qPrintable(ground.name() + " on a card of " + expected.name()));
    }

    // The game pad at the end of the opponent's row is a picture beside text:
    // 3:1 on its disc, in both themes and every style.
    void rematchMarkReadsOnTheRow_data() { themeAndStyleRows(); }
    void rematchMarkReadsOnTheRow() {
        ClockWorld w(rowLook());
        PlayerInfoCard::Params p;
        p.opponent = player("u-b", "Bình", 1500, QString("vn"));
        auto* card = new PlayerInfoCard(p, w.page());
        card->show();
        QTRY_COMPARE(card->slideOffset(), 0.0);
        const QImage shot = card->grab().toImage();
        const auto u = [](qreal v) { return gameview::u(v); };
        // The disc: 72 across, 20 in from the row's end; the row 150 high, 150 down the card.
        const QPointF centre(card->width() - u(36) - u(20) - u(36), u(150) + u(75));
        // The centre lies 92 units in from the card's right edge (36 to the row's end, 20 more to
        // the disc and its radius of 36) and 225 down. This sample is 32 units below it, inside
        // the disc but beyond the 16 units searched for the mark.
        const QColor disc = shot.pixelColor((centre + QPointF(0, u(32))).toPoint());
        // Starts at 1, the lowest contrast two colours can have. The search keeps the best pixel
        // of the mark, so the softened pixels along its edges do not count against it.
        qreal best = 1;
        for (qreal dx = -u(16); dx <= u(16); dx += 1)
            for (qreal dy = -u(16); dy <= u(16); dy += 1)
                best = std::max(best, contrastRatio(shot.pixelColor((centre + QPointF(dx, dy)).toPoint()), disc));
        QVERIFY2(best >= 3.0, qPrintable(QString("the mark at %1:1 on %2").arg(best, 0, 'f', 2).arg(disc.name())));
    }

    // The chat button's disc and an empty portrait's are light on the light
    // theme's cards and dark on the dark theme's, in every style (royal's wood
    // card is translucent).
    void chatDiscFollowsTheTheme_data() {
        themeAndStyleRows();
    }
    void chatDiscFollowsTheTheme() {
        const uitest::Look look = rowLook();
        ClockWorld w(look);
        PlayerPanelParams p = ticking(60000);
        p.isOpponent = false;
        p.isPlaying = true;
        PlayerPanel panel(p, w.page());
        panel.resize(1100, panel.height());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.window()));
        w.advance(0);
        QTest::qWait(60);  // the card's ground is known after its first paint
        QWidget* chat = panel.chatButton();
        const QImage shot = panel.grab().toImage();
        // Inside the disc, clear of the icon.
        const QPoint at = chat->geometry().topLeft() + QPoint(chat->width() / 2, chat->height() / 6);
        const QColor disc = shot.pixelColor(at);
        // A lightness of one half separates the themes: the disc must be below it in the dark
        // theme and not below it in the light one.
        QVERIFY2((disc.lightnessF() < 0.5) == (look.brightness == Brightness::dark), qPrintable(disc.name()));
        // A player without a portrait: the empty disc is of the card's wood in
        // the dark theme, not the app's slate ground.
        const QRect face = panel.avatar()->geometry();
        // Taken a quarter of the width to the left of the portrait's centre and slightly above it,
        // still well inside the round disc.
        const QColor empty = shot.pixelColor(face.center() - QPoint(face.width() / 4, face.height() / 10));
        QVERIFY2((empty.lightnessF() < 0.5) == (look.brightness == Brightness::dark), qPrintable(empty.name()));
        // Wood is a warm colour and slate a bluish one, so blue must be weaker than the stronger
        // of red and green.
        if (look.brightness == Brightness::dark)
            QVERIFY2(empty.blue() < std::max(empty.red(), empty.green()),
                     qPrintable(QString("empty portrait disc %1").arg(empty.name())));
    }

    // The draw-offer and more-time prompts stand on the sheets' parchment or
    // wood of the theme in force, dark in the dark theme.
    void promptTakesTheSheetsGround_data() {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<bool>("drawOffer");
        for (Brightness b : {Brightness::light, Brightness::dark})
            for (bool draw : {true, false})
                QTest::addRow("%s-%s", b == Brightness::light ? "light" : "dark", draw ? "draw" : "time")
                    << int(b) << draw;
    }
    void promptTakesTheSheetsGround() {
        QFETCH(int, brightness);
        QFETCH(bool, drawOffer);
        uitest::Look look = lookIn("en");
        look.brightness = Brightness(brightness);
        ClockWorld w(look);
        GameActionBar::Params p;
        p.hasPendingDrawOffer = drawOffer;
        // The opposite of the draw offer, so each row has just one prompt due and both take their
        // turn on the same ground.
        p.showMoveTimeWarning = !drawOffer;
        GameActionBar bar(p, w.page());
        // The bar is sized by hand to the height it asks for, because the sample point below is
        // counted from its top edge.
        bar.resize(1200, bar.sizeHint().height());
        bar.show();
        const QImage shot = bar.grab().toImage();
        // Just under the top border, clear of the badge, texts and buttons.
        const QColor ground = shot.pixelColor(bar.width() / 2, int(gameview::u(4) + gameview::u(3)) + 2);
        const QColor expected = sheetLook(look.brightness == Brightness::dark).fill;
        const int off = std::abs(ground.red() - expected.red()) + std::abs(ground.green() - expected.green()) +
                        std::abs(ground.blue() - expected.blue());
        QVERIFY2(off <= 24, qPrintable(ground.name() + " on a sheet of " + expected.name()));
        // Independent of sheetLook(): if that returned a light fill for the dark theme, the
        // comparison above would still pass and this one would fail.
        QCOMPARE(ground.lightnessF() < 0.5, look.brightness == Brightness::dark);
    }

    void resultTexts() {
        QCOMPARE(gameOutcome("1/2-1/2", QString("w")), GameOutcome::draw);
        QCOMPARE(gameOutcome("1/2-1/2", QString("b")), GameOutcome::draw);
        QCOMPARE(gameOutcome("1/2-1/2", std::nullopt), GameOutcome::draw);
        QCOMPARE(gameOutcome("1-0", QString("w")), GameOutcome::win);
        QCOMPARE(gameOutcome("1-0", QString("b")), GameOutcome::loss);
        QCOMPARE(gameOutcome("0-1", QString("b")), GameOutcome::win);
        // "red" wins a 0-1 just as "b" does, and a missing colour loses a 1-0: in these rows
        // whatever is not "w" stands on the side that 0-1 favours.
        QCOMPARE(gameOutcome("0-1", QString("red")), GameOutcome::win);
        QCOMPARE(gameOutcome("1-0", std::nullopt), GameOutcome::loss);
        RoomGameResult r;
        r.result = "1-0";
        r.reason = TerminationReason::timeOut;
        // The last argument chooses Vietnamese. The banner is the outcome for the given colour, a
        // dash and the reason.
        QCOMPARE(resultBannerText(r, QString("b"), true), QString("Thua - Hết thời gian"));
        QCOMPARE(resultBannerText(r, QString("b"), false), QString("Loss - Time out"));
        // Goes through the whole enum, so a new termination reason without a wording in both
        // languages fails here.
        for (TerminationReason reason : enumValues<TerminationReason>()) {
            QVERIFY(!terminationReasonText(reason, true).isEmpty());
            QVERIFY(!terminationReasonText(reason, false).isEmpty());
        }
        // The winner's card, whoever played more accurately; nobody's after a
        // draw or when the accuracies are equal (both missing: a resignation
        // before the analysis, or 0.0 % each).
        struct TrophyCase {
            GameOutcome outcome;
            // No value means that the accuracy is not known, which is not the same as 0.0.
            std::optional<double> mine, theirs;
            TrophyCard card;
        };
        // Two missing accuracies count as equal, but one missing against one present does not: a
        // win with no accuracy against 10.0 still gives the trophy to my card.
        const TrophyCase trophies[] = {
            {GameOutcome::loss, std::nullopt, std::nullopt, TrophyCard::none},
            {GameOutcome::loss, 0.0, 0.0, TrophyCard::none},
            {GameOutcome::win, 80.0, 80.0, TrophyCard::none},
            {GameOutcome::draw, 90.0, 10.0, TrophyCard::none},
            {GameOutcome::loss, 90.0, 10.0, TrophyCard::opponent},
            {GameOutcome::win, std::nullopt, 10.0, TrophyCard::mine},
            {GameOutcome::loss, 70.0, 70.5, TrophyCard::opponent},
        };
        for (const TrophyCase& c : trophies) QCOMPARE(trophyCard(c.outcome, c.mine, c.theirs), c.card);
        // A gain carries a plus sign, zero has no sign, and a loss shows the minus of the number
        // itself.
        const ResultEloLook up = resultEloLook(12);
        QCOMPARE(up.text, QString("+12"));
        QCOMPARE(up.color, QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(resultEloLook(0).text, QString("0"));
        QCOMPARE(resultEloLook(-8).text, QString("-8"));
    }

    void resultDialog_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    // Takes one dialog through its life: analysis pending, analysis unavailable, analysis done,
    // then the rematch request from asking to being declined. Each step reuses the dialog through
    // setParams() or setRematch(), so leftovers of an earlier state would be found.
    void resultDialog() {
        QFETCH(QString, language);
        const bool vi = language == "vi";
        ClockWorld w(lookIn(language));
        QStringList calls;
        GameResultDialog::Params p = resultParams("1/2-1/2", TerminationReason::drawAgreed, QString("w"));
        p.summary.isAnalysisPending = true;
        p.summary.myElo = 1500;
        p.summary.myEloChange = 12;
        p.onRequestRematch = [&] { calls << "rematch"; };
        p.onGoHome = [&] { calls << "home"; };
        GameResultDialog dialog(p, w.page());
        dialog.show();
        QCOMPARE(dialog.title(), vi ? QString("Đang phân tích ván đấu...") : QString("Analyzing game..."));
        QVERIFY(dialog.bannerText().startsWith(vi ? "Hòa" : "Draw"));
        QStringList texts = dialog.shownTexts();
        const QString calculating = vi ? "Đang tính..." : "Calculating...";
        // Two placeholders, as neither side's accuracy is known yet.
        QCOMPARE(texts.count(calculating), 2);
        QVERIFY(texts.contains(vi ? "Đang đánh giá các nước đi..." : "Evaluating moves..."));
        // The rating change does not wait for the analysis.
        QVERIFY(texts.contains("+12"));
        QCOMPARE(dialog.trophy(), TrophyCard::none);
        QCOMPARE(dialog.findChild<QWidget*>("myResultCard")->findChildren<QWidget*>("trophy").size(), 0);
        QCOMPARE(dialog.findChild<QWidget*>("opponentResultCard")->findChildren<QWidget*>("trophy").size(), 0);
        // Given up waiting: the maintenance line.
        p.summary.isAnalysisUnavailable = true;
        dialog.setParams(p);
        // The new contents replace the old by deferred deletion. The pending deletes are sent by
        // hand so that the search for texts does not find labels of the previous state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.shownTexts().contains(vi ? QString("Máy chủ đang bảo trì, vui lòng thử lại sau")
                                                : QString("The server is under maintenance, please try again later")));
        // The analysis is in: rows in list order, no pending line.
        p = resultParams("0-1", TerminationReason::checkmate, QString("b"));
        p.summary.myAccuracy = 87.5;
        p.summary.opponentAccuracy = 91.0;
        // Each entry is a class label, my count and the opponent's count.
        p.summary.moveClassCounts = {{"Brilliant", 1, 0}, {"Blunder", 0, 2}};
        // p was assigned anew, which cleared its callbacks; they have to be set again or the taps
        // below would record nothing.
        p.onRequestRematch = [&] { calls << "rematch"; };
        p.onGoHome = [&] { calls << "home"; };
        dialog.setParams(p);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        texts = dialog.shownTexts();
        QVERIFY(texts.contains("87.5%"));
        QVERIFY(!texts.contains(calculating));
        QVERIFY(texts.contains(vi ? "Ván đấu kết thúc" : "Game Ended"));
        // Won with the lower accuracy: the trophy is still the winner's.
        QCOMPARE(dialog.trophy(), TrophyCard::mine);
        QCOMPARE(dialog.findChild<QWidget*>("myResultCard")->findChildren<QWidget*>("trophy").size(), 1);
        QCOMPARE(dialog.findChild<QWidget*>("opponentResultCard")->findChildren<QWidget*>("trophy").size(), 0);
        QVERIFY(dialog.bannerText().startsWith(vi ? "Thắng" : "Win"));
        // Rematch: request, waiting (ignores taps), declined.
        dialog.rematchButton()->tap();
        QCOMPARE(calls, QStringList({"rematch"}));
        // The first flag means declined and the second waiting. While waiting, the button stays
        // but its tap asks for nothing more.
        dialog.setRematch({false, true});
        QCOMPARE(dialog.rematchButton()->label(), vi ? QString("Đang chờ phản hồi...") : QString("Waiting for response..."));
        dialog.rematchButton()->tap();
        QCOMPARE(calls, QStringList({"rematch"}));
        dialog.setRematch({true, false});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.declinedBanner());
        // After a refusal the button is removed and the banner takes its place, so callers must
        // expect rematchButton() to be null.
        QCOMPARE(dialog.rematchButton(), nullptr);
        QVERIFY(dialog.shownTexts().contains(vi ? "Đối thủ đã từ chối tái đấu" : "Opponent declined rematch"));
        // The close button does the same as going home, rather than just hiding the dialog.
        static_cast<gameview::PaintedBox*>(dialog.closeButton())->tap();
        QCOMPARE(calls, QStringList({"rematch", "home"}));
        QCOMPARE(dialog.navButtons().size(), 3);
    }

    // A language switch while the dialog is up: every text it shows follows.
    void resultDialogFollowsLanguage() {
        ClockWorld w(lookIn("vi"));
        GameResultDialog::Params p = resultParams("1-0", TerminationReason::checkmate, QString("w"));
        p.summary.myAccuracy = 87.5;
        p.summary.opponentAccuracy = 61.0;
        p.summary.moveClassCounts = {{"Brilliant", 1, 0}, {"Blunder", 0, 2}};
        GameResultDialog dialog(p, w.page());
        dialog.show();
        // Declined before the language changes, so the last check can show that the rematch state
        // survives the rebuilding.
        dialog.setRematch({true, false});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialog.title(), QString("Kết quả phân tích"));
        w.world->c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        // Two steps in this order: the events let the dialog rebuild itself in the new language,
        // then the deferred deletes remove the widgets it replaced.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList texts = dialog.shownTexts();
        for (const char* en : {"Analysis Results", "Game Ended", "New Game", "Analyze", "Home", "Opponent declined rematch"})
            QVERIFY2(texts.contains(en), en);
        QVERIFY(dialog.bannerText().startsWith("Win"));
        // The old words must be gone as well: a label that was missed would leave both languages
        // on screen, and the search for the English texts alone would not notice.
        for (const char* vi : {"Kết quả phân tích", "Ván đấu kết thúc", "Ván mới", "Trang chủ", "Đối thủ đã từ chối tái đấu"})
            QVERIFY2(!texts.contains(vi), vi);
        QVERIFY(dialog.declinedBanner());
    }

    // The whole result, buttons included, is on screen without scrolling.
    void resultDialogFits_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Whether the dialog is expected in its compact form: at heights of 720 and 760 it is, at
        // 1600 it is not.
        QTest::addColumn<bool>("compact");
        QTest::newRow("vi 1280x720") << "vi" << QSize(1280, 720) << true;
        QTest::newRow("en 1280x720") << "en" << QSize(1280, 720) << true;
        QTest::newRow("en 1280x760") << "en" << QSize(1280, 760) << true;
        QTest::newRow("vi 900x1600") << "vi" << QSize(900, 1600) << false;
    }
    void resultDialogFits() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        uitest::Look look = lookIn(language);
        look.size = size;
        ClockWorld w(look);
        GameResultDialog::Params p = resultParams("1-0", TerminationReason::checkmate, QString("w"));
        p.summary.myAccuracy = 87.5;
        p.summary.opponentAccuracy = 61.0;
        p.summary.myElo = 1512;
        p.summary.myEloChange = 12;
        p.summary.opponentElo = 1490;
        p.summary.opponentEloChange = -12;
        p.summary.myName = QString::fromUtf8("Nguyễn An");
        p.summary.opponentName = QString::fromUtf8("Trần Minh Bảo");
        // Eight classes with the same two counts make a long table, and let the counts be
        // recognised below by their text, 3 or 4.
        for (const char* label : {"Brilliant", "Best Move", "Excellent", "Good", "Book Move", "Inaccuracy", "Mistake", "Blunder"})
            p.summary.moveClassCounts.append({label, 3, 4});
        GameResultDialog dialog(p, w.page());
        dialog.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::saveScreenshotIfAsked(w.world->shot(), QStringLiteral("result_dialog_full_%1_%2x%3.png")
                                                                .arg(language).arg(size.width()).arg(size.height()));
        QCOMPARE(dialog.isCompact(), compact);
        // The panel is a scroll area, hence the cast. A scroll bar whose maximum is 0 has nothing
        // beyond the visible part.
        auto* scroll = static_cast<QScrollArea*>(dialog.panel());
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QList<QWidget*> needed = dialog.navButtons();
        needed << dialog.rematchButton() << dialog.findChild<QWidget*>("moveClassTable");
        for (QWidget* b : needed) {
            // Mapped into the dialog's coordinates, because a button's own geometry is relative to
            // its direct parent.
            const QRect r(b->mapTo(&dialog, QPoint(0, 0)), b->size());
            QVERIFY2(dialog.rect().contains(r), qPrintable(b->objectName()));
        }
        // Every text of a card fits its card.
        for (const char* name : {"myResultCard", "opponentResultCard"}) {
            auto* card = dialog.findChild<QWidget*>(name);
            // A label narrower than its size hint would cut its text, so the width is checked
            // along with its place inside the card.
            for (QLabel* l : card->findChildren<QLabel*>())
                QVERIFY2(l->width() >= l->sizeHint().width() && card->rect().contains(l->geometry()), qPrintable(l->text()));
            // A name of three words shows whole.
            auto* shownName = card->findChild<PlayerNameText*>();
            const QString fullName = QString::fromLatin1(name) == "myResultCard" ? p.summary.myName : p.summary.opponentName;
            QVERIFY2(shownName->shownText() == fullName, qPrintable(shownName->shownText() + " for " + fullName));
        }
        // Two halves side by side have a rule between them, clear of the counts on either side,
        // so the opponent's count of one class is not read with the next class's own.
        auto* table = dialog.findChild<QWidget*>("moveClassTable");
        auto* rule = table->findChild<QWidget*>("moveClassRule");
        // The rule belongs to the compact form, where the table is split into two halves; the full
        // form must not show one.
        QCOMPARE(rule != nullptr && rule->isVisible(), compact);
        if (compact) {
            const QRect r(rule->mapTo(table, QPoint(0, 0)), rule->size());
            for (QLabel* l : table->findChildren<QLabel*>()) {
                // Skips the class names and leaves the counts, which are all 3 or 4 in this test.
                if (l->text() != "3" && l->text() != "4") continue;
                const QRect c(l->mapTo(table, QPoint(0, 0)), l->size());
                const bool left = c.center().x() < r.center().x();
                // More than 8 px must stay free on the count's side: for a count whose last column
                // is 100, the rule may start at 109 but not at 108.
                QVERIFY2(left ? c.right() < r.left() - 8 : c.left() > r.right() + 8,
                         qPrintable(QString("count %1 at %2..%3, the rule at %4").arg(l->text()).arg(c.left()).arg(c.right()).arg(r.left())));
            }
        }
        // Grown tall enough again, the full form comes back.
        if (compact) {
            w.world->window->resize(1280, 1600);
            // The resize reaches the dialog through the event loop, so the change back is waited
            // for instead of checked at once.
            QTRY_VERIFY(!dialog.isCompact());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!dialog.isCompact());
        }
    }

    // A language switch may build the body while the last window's scale is in
    // force: the scale that follows builds and measures it again, so the
    // dialog ends as one made at that scale. A sheet over the window's foot
    // keeps the panel above it.
    void resultDialogTakesTheScaleInForce() {
        ClockWorld w(lookIn("vi"));
        GameResultDialog::Params p = resultParams("1-0", TerminationReason::checkmate, QString("w"));
        p.summary.myAccuracy = 87.5;
        p.summary.opponentAccuracy = 61.0;
        for (const char* label : {"Brilliant", "Best Move", "Excellent", "Good", "Book Move", "Inaccuracy", "Mistake", "Blunder"})
            p.summary.moveClassCounts.append({label, 3, 4});
        // Sums up a dialog in a short text: compact or not, the banner's font size in pixels (-1
        // without a banner) and the panel's width. It holds no words, so the Vietnamese and the
        // English dialog can be compared.
        const auto form = [](GameResultDialog& d) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto* banner = d.findChild<QLabel*>("bannerText");
            return QString("%1 %2 %3").arg(d.isCompact()).arg(banner ? banner->font().pixelSize() : -1).arg(d.panel()->width());
        };
        GameResultDialog dialog(p, w.page());
        dialog.show();
        const QString made = form(dialog);
        // Kept so that the window's own scale can be put back after a foreign one has been in
        // force.
        const ScreenScale own = w.world->c->read(screenScaleProvider);
        // The buttons take their heights at each scale: a layout keeps the
        // sizes it measured unless told, and squashed them in the rows.
        const auto buttonsAtTheirHeight = [](GameResultDialog& d) {
            // Returns an empty text when each button has the height it asks for, otherwise a
            // description of the first that does not, so a failed comparison names the button.
            QCoreApplication::processEvents();
            QList<QWidget*> buttons = d.navButtons();
            // The rematch button can be missing, so it is added only when it exists.
            if (d.rematchButton()) buttons << d.rematchButton();
            for (QWidget* b : buttons)
                if (b->height() != b->sizeHint().height())
                    return QString("%1 at %2, wants %3").arg(b->objectName()).arg(b->height()).arg(b->sizeHint().height());
            return QString();
        };
        QCOMPARE(buttonsAtTheirHeight(dialog), QString());
        w.world->c->set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 1600)));
        QCOMPARE(buttonsAtTheirHeight(dialog), QString());
        // The language changes while the foreign scale is set, so the body is built at the wrong
        // size. Putting the own scale back must undo that, which the comparison with the first
        // form proves.
        w.world->c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QCoreApplication::processEvents();
        w.world->c->set(screenScaleProvider, own);
        QCOMPARE(form(dialog), made);
        QCOMPARE(buttonsAtTheirHeight(dialog), QString());
    }

    void actionButtonFades() {
        ClockWorld w(lookIn("en"), 0.2);
        int taps = 0;
        EndDialogActionButton button([&] { ++taps; }, MaterialIcon::sportsEsports, "Go", w.page());
        button.show();
        QCOMPARE(button.enabledLevel(), 1.0);
        // An empty action disables the button. Taps are ignored at once, while the look fades from
        // 1 to 0: just after the change the level is still above one half.
        button.setAction({}, MaterialIcon::hourglassEmpty, "Wait");
        button.tap();
        QCOMPARE(taps, 0);
        QVERIFY(button.enabledLevel() > 0.5);
        QTRY_COMPARE(button.enabledLevel(), 0.0);
        EndDialogNavButton nav([] {}, MaterialIcon::home, QString("A very long label that cannot fit in the box"), w.page());
        nav.resize(int(gameview::u(200)), 40);
        // 0x2026 is the ellipsis; a label too long for the button is cut and ends in it.
        QVERIFY(nav.shownLabel().endsWith(QChar(0x2026)));
    }

    // Times are cut to whole units: 90000 ms gives 1 minute and 2500 ms gives 2 seconds. English
    // takes the singular at 1, Vietnamese has one form, and a bonus of zero is still written out.
    void searchTexts() {
        RoomConfig c;
        c.gameType = GameVariant::xiangqi;
        c.baseTimeMs = 300000;
        c.bonusTimeMs = 5000;
        QCOMPARE(searchSummaryText(c, true), QString("Cờ tướng • 5 phút + 5 giây"));
        QCOMPARE(searchSummaryText(c, false), QString("Xiangqi • 5 minutes + 5 seconds"));
        c.gameType = GameVariant::xiangqiHide;
        c.baseTimeMs = 180000;
        c.bonusTimeMs = 0;
        QVERIFY(searchSummaryText(c, true).startsWith("Cờ úp"));
        QVERIFY(searchSummaryText(c, true).endsWith("0 giây"));
        c.baseTimeMs = 90000;
        c.bonusTimeMs = 2500;
        QCOMPARE(searchSummaryText(c, false), QString("Upturned Xiangqi • 1 minute + 2 seconds"));
        c.bonusTimeMs = 1000;
        QCOMPARE(searchSummaryText(c, false), QString("Upturned Xiangqi • 1 minute + 1 second"));
        QCOMPARE(searchSummaryText(c, true), QString("Cờ úp • 1 phút + 1 giây"));
        QCOMPARE(searchElapsedText(0), QString("00:00"));
        QCOMPARE(searchElapsedText(75), QString("01:15"));
        // 6000 seconds are 100 minutes; the elapsed time has no hours, so the minutes simply grow
        // wider.
        QCOMPARE(searchElapsedText(6000), QString("100:00"));
    }

    void searchPanel() {
        ClockWorld w(lookIn("en"));
        int cancelled = 0;
        MatchmakingSearchPanel panel({RoomConfig(), std::nullopt, [&] { ++cancelled; }}, w.page());
        panel.show();
        QCOMPARE(panel.elapsedText(), QString("00:00"));
        QCOMPARE(panel.tipIndex(), 0);
        const QString first = panel.tipText();
        // One millisecond short of the first change, so that the step to the next tip is pinned at
        // exactly 10000 ms.
        w.advance(9999);
        QCOMPARE(panel.tipIndex(), 0);
        w.advance(1);
        QCOMPARE(panel.tipIndex(), 1);
        QVERIFY(panel.tipText() != first);
        // 10 s + 65 s = 75 s, hence 01:15. The tip has changed at 10, 20 and so on up to 70 s, and
        // being back at index 0 after those seven steps means that there are seven tips.
        w.advance(65000);
        QCOMPARE(panel.elapsedText(), QString("01:15"));
        QCOMPARE(panel.tipIndex(), 0);  // seven steps of 10 s after 70 s
        static_cast<gameview::PaintedBox*>(panel.cancelButton())->tap();
        QCOMPARE(cancelled, 1);
    }

    // Cancel sits under the tip: in a tall page the block is centred rather
    // than its button left at the foot below an empty band.
    void searchPanelKeepsCancelUnderItsTexts_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("tall") << QSize(900, 1600);
    }
    void searchPanelKeepsCancelUnderItsTexts() {
        QFETCH(QSize, size);
        uitest::Look look = lookIn("en");
        look.size = size;
        ClockWorld w(look);
        MatchmakingSearchPanel panel({RoomConfig(), std::nullopt, [] {}}, w.page());
        panel.resize(size);
        panel.show();
        QCoreApplication::processEvents();
        const QRect cancel = panel.cancelButton()->geometry();
        QVERIFY(panel.rect().contains(cancel));
        // Wide, the block fills the card and Cancel is near its foot; tall, the
        // room left over is shared above the rings and below the button.
        const int below = panel.height() - cancel.bottom();
        const QString where = QString("%1 px under Cancel").arg(below);
        // In the tall page more than 1600 / 8 = 200 px must be left under the button; in the wide
        // one less than 720 / 4 = 180.
        if (size.height() > size.width()) QVERIFY2(below > panel.height() / 8, qPrintable(where));
        else QVERIFY2(below < panel.height() / 4, qPrintable(where));
    }

    // The status line is kept as what it means: a switch while the panel
    // shows words it in the new language; a server's own reason stays as sent.
    void searchStatusFollowsLanguage_data() {
        // Passing a StatusText as a column depends on the metatype declared at the top of the
        // file.
        QTest::addColumn<StatusText>("status");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::newRow("reconnecting") << V2Controller::reconnectingText() << QString("Đang kết nối lại...")
                                      << QString("Reconnecting...");
        QTest::newRow("reason") << V2Controller::reconnectFailedText("timeout") << QString("Lỗi kết nối lại: timeout")
                                << QString("Reconnect error: timeout");
        // A status built from plain words has no translation to switch to, so it reads the same in
        // both languages.
        QTest::newRow("server's words") << StatusText("Room full") << QString("Room full") << QString("Room full");
    }
    void searchStatusFollowsLanguage() {
        QFETCH(StatusText, status);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        ClockWorld w(lookIn("vi"));
        MatchmakingSearchPanel panel({RoomConfig(), status, {}}, w.page());
        panel.show();
        QCOMPARE(panel.statusLine(), vi);
        w.world->c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QCoreApplication::processEvents();
        QCOMPARE(panel.statusLine(), en);
        // The summary follows the language too. Its 5 minutes and 2 seconds are what a default
        // RoomConfig holds.
        QCOMPARE(panel.summary(), QString("Xiangqi • 5 minutes + 2 seconds"));
        w.world->c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        // Read without processing events first: the line is already in Vietnamese as soon as the
        // provider has changed.
        QCOMPARE(panel.statusLine(), vi);
        // The meaning, not the words of the moment, decides equality.
        QVERIFY(status == StatusText(status));
        // Two different meanings must compare unequal; otherwise a change from one status to the
        // other could pass for no change.
        QVERIFY(V2Controller::reconnectingText() != V2Controller::socketDownText());
    }

    void tipCrossFade() {
        ClockWorld w(lookIn("en"), 1.0);
        MatchmakingSearchPanel panel({RoomConfig(), std::nullopt, {}}, w.page());
        panel.show();
        // Brings in the second tip, which starts the fade from near 0.
        w.advance(10000);
        QVERIFY(panel.tipFade() < 0.5);
        // The fade runs in real time, unlike the change of tips. After 200 ms it must be under way
        // but not finished, which rules out both a jump and a standstill.
        QTest::qWait(200);
        QVERIFY(panel.tipFade() > 0.1 && panel.tipFade() < 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(panel.tipFade(), 1.0, 2000);
    }

    void fontsAndCard() {
        ClockWorld w(lookIn("en"));
        // QFontInfo reports the font in use rather than the one asked for, so this fails if the
        // family is not loaded and another one takes its place.
        QCOMPARE(QFontInfo(AppFonts::monoFont(20)).family(), QString("Roboto Mono"));
        auto* child = new QLabel("inside");
        SectionCard card(child, w.page());
        card.resize(400, 200);
        card.show();
        QCoreApplication::processEvents();
        const QRect inner = child->geometry();
        QCOMPARE(inner.left(), int(sr(16)));
        QCOMPARE(inner.top(), int(sr(12)));
        // Below the content come 12 of padding and 16 of free space under the card; cardRect()
        // ends above those last 16. The 1 corrects for QRect::bottom(), the last row inside.
        QCOMPARE(card.height() - inner.bottom() - 1, int(sr(12) + sr(16)));
        QCOMPARE(card.cardRect().bottom(), card.height() - sr(16));
        // The content is clipped to rounded corners: its very corner is cut, its middle kept.
        QVERIFY(!child->mask().isEmpty());
        QVERIFY(!child->mask().contains(QPoint(0, 0)));
        QVERIFY(!child->mask().contains(QPoint(child->width() - 1, child->height() - 1)));
        QVERIFY(child->mask().contains(child->rect().center()));
    }

    void iconsExist() {
        // Each code point must have a glyph in the icon font, or the icon would not be drawn. The
        // code is printed in hex on failure, to match this list.
        for (uint code : {0xF7FCu, 0xEE2Du, 0xF02A0u, 0xE6EBu, 0xF019u, 0xE155u, 0xE404u, 0xE491u, 0xF02BDu, 0xE6BDu,
                          0xE16Au, 0xF06A4u, 0xE28Eu, 0xE593u, 0xE5E8u, 0xE159u, 0xE523u, 0xE5F9u, 0xF06BEu, 0xE156u,
                          0xE403u, 0xE22Cu, 0xEE74u, 0xE578u, 0xE67Fu, 0xE516u, 0xE67Du, 0xE238u, 0xE325u, 0xE047u,
                          0xE318u, 0xE567u, 0xE37Bu, 0xE33Du})
            QVERIFY2(hasIconGlyph(code), qPrintable(QString::number(code, 16)));
    }
};

QTEST_MAIN(TestGameViews)
#include "test_game_views.moc"
