// The room chat sheet: bubbles, the Report pill, the viewer chip, sending and
// scrolling, and the sheet over the online controller's state.
#include "online/in_game_chat_panel.h"
#include "online/spectators_panel.h"
#include "online/v2_controller.h"
#include "shared/player/player_dialogs.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/player_name_text.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/popup_controller.h"
#include "account/current_user.h"
#include "controller_fixture.h"
#include "screen_check.h"
#include "sheet_edges.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace pelvaro;
using namespace uitest;

namespace {

// The one id that makes a message the player's own. The panels and sheets get it as the user's id,
// and conversation() uses it as the sender of three rows.
const QString kMe = QStringLiteral("u-me");

// Builds a message as the room would send it. Without an avatar argument the field stays empty,
// which is different from an empty path.
RoomChatMessage msg(const QString& userId, const QString& name, const QString& text, qint64 ts,
                    std::optional<QString> avatar = std::nullopt) {
    RoomChatMessage m;
    m.userId = userId;
    m.username = name;
    m.message = text;
    m.timestamp = ts;
    m.avatar = avatar;
    return m;
}

// The date-time is taken in the machine's own time zone, so 9:05 here reads "09:05" in a bubble
// wherever the test runs.
qint64 localMs(int h, int m) { return QDateTime(QDate(2026, 3, 14), QTime(h, m)).toMSecsSinceEpoch(); }

// The tests pick these rows by index: 0 typed text from another player, 1 an own phrase, 2 another
// player's sticker, 3 a viewer with a very long name and the only avatar, 4 an own sticker, 5 own
// typed text. A change of order or number breaks them.
QList<RoomChatMessage> conversation() {
    return {msg("u-lan", "Lan Phương", "Chào cả nhà, ván này căng đây!", localMs(9, 5)),
            msg(kMe, "Tôi", "tpl:t_hello", localMs(9, 6)),
            msg("u-lan", "Lan Phương", "tpl:e_thinking", localMs(9, 7)),
            msg("u-viewer", "Khán giả số một với cái tên rất dài không vừa một dòng", "tpl:t_nice", localMs(9, 8),
                QString("assets/images/avatar/avatar3.png")),
            msg(kMe, "Tôi", "tpl:e_smile", localMs(9, 9)),
            msg(kMe, "Tôi", "Cảm ơn, mình sẽ cố gắng giữ thế trận này đến cuối.", localMs(9, 10))};
}

struct Recorded {
    QList<ReportPlayerArgs> reports;
    QStringList profiles;
};

// Replaces the report and profile dialogs by launchers that only note their arguments, so a tap
// can be checked without a window opening. Each lambda holds its own share of the record, which
// therefore lives as long as the container may call them.
std::vector<Override> recordingDialogs(std::shared_ptr<Recorded> r) {
    return {reportPlayerDialogProvider.overrideWithValue(std::make_shared<ReportPlayerDialogLauncher>(
                ReportPlayerDialogLauncher{[r](QWidget*, const ReportPlayerArgs& a) { r->reports << a; }})),
            playerProfileDialogProvider.overrideWithValue(std::make_shared<PlayerProfileDialogLauncher>(
                PlayerProfileDialogLauncher{[r](QWidget*, const QString& id) { r->profiles << id; }}))};
}

// A chat panel alone on a page, with no controller behind it: messages go in through the
// constructor or setMessages(), and what the panel reports back gathers in sent and closes.
struct PanelWorld : UiWorld {
    InGameChatPanel* panel = nullptr;
    QStringList sent;
    int closes = 0;
    explicit PanelWorld(QList<RoomChatMessage> messages = {}, const Look& look = Look(),
                        std::vector<Override> extra = {})
        : UiWorld(look, std::move(extra)) {
        InGameChatPanel::Params p;
        p.messages = std::move(messages);
        p.myUserId = kMe;
        // Both callbacks hold this object's address, so a PanelWorld must stay where it was built
        // for as long as its panel lives.
        p.onSend = [this](const QString& t) { sent << t; };
        p.onClose = [this] { ++closes; };
        panel = new InGameChatPanel(p, page);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(panel);
        // Runs the event loop for a moment, so tests that ask for positions or click find the rows
        // laid out.
        QTest::qWait(30);
    }
};

// Paints the widget anew on each call, so a retrying comparison sees a colour change as soon as it
// has happened. The point counts in pixels of the grabbed image, and the alpha value is dropped.
QColor colorAt(QWidget* w, QPoint at) { return QColor(w->grab().toImage().pixel(at)); }

}  // namespace

// The tests work on three levels: the text helpers alone, a panel fed by hand through PanelWorld,
// and the whole sheet opened with showInGameChatSheet() over a real controller. On the last level
// messages enter through the controller's own handlers, and the panel is expected to follow its
// state.
class InGameChatTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the setting is there before any test builds a world.
    void initTestCase() { qputenv("PELVARO_AUDIO_OUTPUT", "null"); }

    void timesAndInitials_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("text");
        // The rows cover the padding of one-digit hours and minutes, the hour 0 and the 24-hour
        // form.
        QTest::newRow("five past nine") << 9 << 5 << "09:05";
        QTest::newRow("midnight") << 0 << 0 << "00:00";
        QTest::newRow("evening") << 23 << 59 << "23:59";
    }
    void timesAndInitials() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, text);
        QCOMPARE(chatTimeText(localMs(hour, minute)), text);
        // The letters every avatar of the player shows.
        QCOMPARE(chatAvatarInitial(""), QString("?"));
        // A single word gives up to three capitals, while the two words of the next line give the
        // first letter of each.
        QCOMPARE(chatAvatarInitial("lan"), QString("LAN"));
        QCOMPARE(chatAvatarInitial("Trần Bình"), QString("TB"));
        // The emoji takes two UTF-16 units. Counting units instead of characters would cut it in
        // half or lose a letter.
        QCOMPARE(chatAvatarInitial("😀x"), QString("😀X"));
    }

    void anEmptyListInvitesTheFirstMessage() {
        PanelWorld w;
        QVERIFY(w.panel->showsEmptyState());
        QCOMPARE(w.panel->emptyState()->findChild<QLabel*>("emptyTitle")->text(), QString("Chưa có tin nhắn"));
        QCOMPARE(w.panel->emptyState()->findChild<QLabel*>("emptyHint")->text(), QString("Hãy bắt đầu cuộc trò chuyện!"));
        QCOMPARE(w.panel->input()->placeholderText(), QString("Nhập tin nhắn..."));
        QCOMPARE(w.panel->closeButton()->accessibleName(), QString("Close chat"));
        // setMessages() takes the whole list, not an addition, and the first message is enough to
        // end the empty state.
        w.panel->setMessages({msg("u-lan", "Lan", "hi", localMs(9, 5))});
        QVERIFY(!w.panel->showsEmptyState());
        QCOMPARE(w.panel->bubbles().size(), 1);
    }

    // Sends once by key and once by button. Blank text must neither go out nor be cleared, while
    // real text goes out without its outer spaces and empties the field.
    void sendTrimsAndKeepsTheFocus() {
        PanelWorld w;
        w.panel->input()->setFocus();
        QTest::keyClicks(w.panel->input(), "   ");
        QTest::keyClick(w.panel->input(), Qt::Key_Return);
        QVERIFY(w.sent.isEmpty());
        QCOMPARE(w.panel->input()->text(), QString("   "));
        w.panel->input()->setText(" hi ");
        QTest::mouseClick(w.panel->sendButton(), Qt::LeftButton);
        QCOMPARE(w.sent, QStringList{"hi"});
        QVERIFY(w.panel->input()->text().isEmpty());
        // Retried, because the focus may come back only once the event loop has run.
        QTRY_VERIFY(w.panel->input()->hasFocus());
        // The message enters the list only when the room sends it back.
        QVERIFY(w.panel->showsEmptyState());
        QTest::mouseClick(qobject_cast<QToolButton*>(w.panel->closeButton()), Qt::LeftButton);
        QCOMPARE(w.closes, 1);
    }

    void ownAndOthersBubbles() {
        auto rec = std::make_shared<Recorded>();
        // Kept in a shared pointer because the light world further down records into the same
        // object.
        PanelWorld w(conversation(), Look(), recordingDialogs(rec));
        const auto bubbles = w.panel->bubbles();
        QCOMPARE(bubbles.size(), 6);
        ChatMessageBubble* other = bubbles[0];
        ChatMessageBubble* mine = bubbles[5];
        QVERIFY(!mine->reportPill() && mine->isMine());
        QVERIFY(!mine->findChild<PlayerNameText*>("senderName"));
        QCOMPARE(other->findChild<PlayerNameText*>("senderName")->name(), QString("Lan Phương"));
        QCOMPARE(other->timeText(), QString("09:05"));
        // Sides: others at the left, own at the right, in the own dark red.
        const int mid = w.panel->width() / 2;
        // Positions are mapped into the panel first, since a bubble's own coordinates say nothing
        // about its side. The left edge of the other's bubble must lie left of the middle, and the
        // right edge of the own bubble right of it.
        QVERIFY(other->bubble()->mapTo(w.panel, QPoint(0, 0)).x() < mid);
        QVERIFY(mine->bubble()->mapTo(w.panel, QPoint(mine->bubble()->width(), 0)).x() > mid);
        QVERIFY(mine->avatar()->mapTo(w.panel, QPoint(0, 0)).x() > mine->bubble()->mapTo(w.panel, QPoint(0, 0)).x());
        // Taken near the right edge at half height, to hit the plain fill rather than a corner or
        // the text.
        QCOMPARE(colorAt(mine->bubble(), QPoint(mine->bubble()->width() - 5, mine->bubble()->height() / 2)),
                 QColor(0x8D2F20));
        // The others' bubble is wood on the dark theme, parchment on the light one.
        QCOMPARE(colorAt(other->bubble(), QPoint(4, other->bubble()->height() / 2)), QColor(0x4A3322));
        {
            // A second world in a scope of its own: it is gone before the checks go on with the
            // first, dark one.
            Look light;
            light.brightness = Brightness::light;
            PanelWorld lw(conversation(), light, recordingDialogs(rec));
            ChatMessageBubble* lightOther = lw.panel->bubbles()[0];
            QCOMPARE(colorAt(lightOther->bubble(), QPoint(4, lightOther->bubble()->height() / 2)), QColor(0xEBDAC0));
            // A theme switch while the sheet is open turns the bubble and its sender's name with it.
            lw.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
            // The brightness setting and the application's theme are two steps; a switch in the
            // test has to make both.
            AppTheme::apply(*qApp, lw.c->read(themeControllerProvider)->colors());
            // Retried, since the repaint in the new colours may take a few turns of the event
            // loop.
            QTRY_COMPARE(colorAt(lightOther->bubble(), QPoint(4, lightOther->bubble()->height() / 2)), QColor(0x4A3322));
            QTRY_COMPARE(lightOther->findChild<PlayerNameText*>("senderName")->color(),
                         themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::chatOtherBubbleName));
        }
        // A tap on my own bubble does nothing.
        mine->tapBubble();
        QVERIFY(!mine->showReport());
        // Names too long for a line are cut.
        auto* longName = bubbles[3]->findChild<PlayerNameText*>("senderName");
        // Row 3 has the very long name; the character is the ellipsis that ends a cut text.
        QVERIFY(longName->shownText().endsWith(QChar(0x2026)));
    }

    void contentOfTemplatesAndText() {
        PanelWorld w(conversation());
        const auto bubbles = w.panel->bubbles();
        QCOMPARE(bubbles[1]->contentText(), QString("Xin chào!"));  // phrase: no key, no emoji
        QVERIFY(!bubbles[1]->sticker());
        QVERIFY(bubbles[2]->sticker());                             // sticker: no text
        QVERIFY(bubbles[2]->contentText().isEmpty());
        // 144 times 2.2 is 316.8 before scaling, so a scale of one would give 317 pixels after
        // rounding.
        QCOMPARE(bubbles[2]->sticker()->width(), qRound(sr(144 * 2.2)));
        // "tpl:e_thinking" becomes thinking.json: both the "tpl:" mark and the "e_" are gone from
        // the file's name.
        QCOMPARE(qobject_cast<LottieView*>(bubbles[2]->sticker())->path(), QString("assets/Lottie/thinking.json"));
        QCOMPARE(bubbles[0]->contentText(), QString("Chào cả nhà, ván này căng đây!"));
    }

    void reportPillAndTheReportDialog() {
        auto rec = std::make_shared<Recorded>();
        PanelWorld w(conversation(), Look(), recordingDialogs(rec));
        // The fields are the number of viewers, the room and the game. Reports take the last two
        // from here, not from the message.
        w.panel->setRoomInfo({2, QString("room-7"), QString("game-42")});
        ChatMessageBubble* other = w.panel->bubbles()[3];
        // Two real clicks show that the bubble toggles its pill. Later steps call tapBubble()
        // directly where the click itself is not the point.
        QTest::mouseClick(other->bubble(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(other->showReport() && other->reportPill()->isVisible());
        QTest::mouseClick(other->bubble(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!other->showReport() && !other->reportPill()->isVisible());
        other->tapBubble();
        // Choosing the pill does two things: it opens the report and closes the pill again.
        QTest::mouseClick(other->reportPill(), Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(!other->showReport() && !other->reportPill()->isVisible());
        QCOMPARE(rec->reports.size(), 1);
        const ReportPlayerArgs& a = rec->reports[0];
        QCOMPARE(a.reportedUserId, QString("u-viewer"));
        QCOMPARE(a.reportedAvatar, std::optional<QString>("assets/images/avatar/avatar3.png"));
        QCOMPARE(a.gameId, std::optional<QString>("game-42"));  // the game, not the room
        QCOMPARE(a.roomId, std::optional<QString>("room-7"));
        // Without a game there is none to name.
        w.panel->setRoomInfo({2, QString("room-7"), std::nullopt});
        other->tapBubble();
        other->tapReport();
        QCOMPARE(rec->reports.size(), 2);
        QVERIFY(!rec->reports[1].gameId);
        // Avatars open the player card, unless the message names no user.
        other->tapAvatar();
        QCOMPARE(rec->profiles, QStringList{"u-viewer"});
        // This replaces all rows, so the pointer to the earlier bubble must not be used from here
        // on.
        w.panel->setMessages({msg("", "", "ghost", 1)});
        // A message with neither id nor name must still get an avatar that can be painted.
        QCOMPARE(w.panel->bubbles()[0]->avatar()->grab().isNull(), false);
        w.panel->bubbles()[0]->tapAvatar();
        // Still the one entry from before: the tap on the nameless avatar opened nothing.
        QCOMPARE(rec->profiles.size(), 1);
    }

    // A name tapped in a hidden-piece game's chat opens the card on that game's tab.
    void aTappedNameOpensTheCardOnTheGamesTab() {
        std::optional<GameKind> opened;
        // The launcher has two ways in, with and without a game kind. The one without records
        // chess, so a panel that dropped the kind would fail the comparison instead of passing
        // unnoticed.
        UiWorld w(Look(), {playerProfileDialogProvider.overrideWithValue(std::make_shared<PlayerProfileDialogLauncher>(
                              PlayerProfileDialogLauncher{[&](QWidget*, const QString&) { opened = GameKind::chess; },
                                                          [&](QWidget*, const QString&, GameKind k) { opened = k; }}))});
        InGameChatPanel::Params p;
        p.messages = conversation();
        p.myUserId = kMe;
        // PanelWorld leaves the game kind at its default, which is why this test builds its panel
        // by hand.
        p.gameKind = GameKind::xiangqi_hidden;
        auto* panel = new InGameChatPanel(p, w.page);
        panel->bubbles()[0]->tapAvatar();
        QCOMPARE(opened, std::optional<GameKind>(GameKind::xiangqi_hidden));
    }

    void thePlaceholderReportDialogShowsItsArguments() {
        // No recording launchers here: the tap goes through the provider's own launcher and opens
        // a real window.
        PanelWorld w(conversation());
        w.panel->setRoomInfo({0, QString("room-7"), QString("game-42")});
        ChatMessageBubble* other = w.panel->bubbles()[0];
        other->tapBubble();
        QCOMPARE(qobject_cast<QWidget*>(other->reportPill())->accessibleName(), QString("Báo cáo"));
        other->tapReport();
        QLabel* args = nullptr;
        // The assignment inside the check is meant: the search is repeated until the dialog is
        // there, and args is set once the test goes on.
        QTRY_VERIFY(args = w.find<QLabel>("placeholderArgs"));
        QVERIFY(args->text().contains("gameId: game-42"));
        QVERIFY(args->text().contains("roomId: room-7"));
        QCOMPARE(w.find<QLabel>("placeholderTitle")->text(), QString("ReportPlayerDialog"));
    }

    void theReportLabelFollowsTheLanguage() {
        Look look;
        look.language = "en";
        PanelWorld w(conversation(), look);
        // The same pill reads "Báo cáo" in the test above, where the look keeps its default
        // language.
        w.panel->bubbles()[0]->tapBubble();
        QCOMPARE(w.panel->bubbles()[0]->reportPill()->accessibleName(), QString("Report"));
    }

    void viewerChip() {
        PanelWorld w;
        QStringList opened;
        // Takes the place of the viewers dialog, so a click can be checked by the room id it hands
        // over.
        w.panel->setOnShowSpectators([&](QWidget*, const QString& room) { opened << room; });
        w.panel->setRoomInfo({0, QString("room-7"), std::nullopt});
        // isHidden() asks about the chip itself, while isVisible() would also be false merely
        // because a parent is not shown.
        QVERIFY(w.panel->viewerChip()->isHidden());
        w.panel->setRoomInfo({3, QString("room-7"), std::nullopt});
        QVERIFY(w.panel->viewerChip()->isVisible());
        QCOMPARE(w.panel->viewerChip()->count(), 3);
        QTest::mouseClick(w.panel->viewerChip(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened, QStringList{"room-7"});
        // With viewers but no room there is nothing to open, so the click must leave the list at
        // one entry.
        w.panel->setRoomInfo({3, std::nullopt, std::nullopt});
        QTest::mouseClick(w.panel->viewerChip(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened.size(), 1);
    }

    void theChipOpensTheViewersDialog() {
        PanelWorld w;
        w.panel->setRoomInfo({3, QString("room-7"), std::nullopt});
        // No handler is set this time, so the click takes the panel's default way and opens the
        // dialog itself.
        QTest::mouseClick(w.panel->viewerChip(), Qt::LeftButton, {}, QPoint(5, 5));
        SpectatorsPanel* dialog = nullptr;
        QTRY_VERIFY(dialog = w.find<SpectatorsPanel>());
        QCOMPARE(dialog->roomId(), QString("room-7"));
    }

    void aGrowingListScrollsToItsEnd() {
        QList<RoomChatMessage> many;
        // Thirty rows, odd ones my own, are more than the page can show at once; without overflow
        // the scroll checks would prove nothing.
        for (int i = 0; i < 30; ++i) many << msg(i % 2 ? kMe : "u-lan", "Lan", QString("tin %1").arg(i), 1000 + i);
        PanelWorld w(many);
        QScrollBar* bar = w.panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);  // an opened panel shows the beginning
        many << msg("u-lan", "Lan", "mới", 5000);
        w.panel->setMessages(many);
        // Both sides are read again on each try, because the maximum grows too once the new row is
        // laid out.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 1000);
        // Rows already shown keep their state while the list grows.
        w.panel->bubbles()[0]->tapBubble();
        many << msg("u-lan", "Lan", "nữa", 5001);
        w.panel->setMessages(many);
        // Checked at once, without waiting: the open pill must survive the call itself, which
        // building all rows afresh would not allow.
        QVERIFY(w.panel->bubbles()[0]->showReport());
    }

    // Follows the unread count through the sheet's life: 1 from a message before it opens, 0 on
    // opening, 1 again from a message while it is open, 0 on closing.
    void theSheetFollowsTheControllerState() {
        controller_test::World cw;  // the app's controller without a room
        cw.initialize();
        cw.c->set(popupTimingProvider, PopupTiming{0.05, 1});
        cw.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        AppFonts::load();
        QWidget window;
        // Attached before the window is shown and the sheet opened, so that widgets inside it can
        // find this container.
        attachContainer(&window, *cw.c);
        window.resize(900, 800);
        window.show();
        V2Controller& c = cw.controller();
        // Calls the handler directly, as if the room had delivered the message; no connection is
        // needed.
        c._onChatMessage(msg("u-lan", "Lan", "xin chào", 1));
        QCOMPARE(cw.state().unreadChatCount, 1);
        InGameChatPanel* panel = showInGameChatSheet(*cw.c, &window, kMe);
        QVERIFY(panel);
        QCOMPARE(cw.state().unreadChatCount, 0);  // cleared on opening
        auto* layer = cw.c->read(popupControllerProvider)->lastLayer();
        // Turns null when the layer is deleted, which lets the end of the test see that the closed
        // sheet is really gone.
        QPointer<ModalLayer> guard(layer);
        auto* sheet = qobject_cast<DragToCloseSheet*>(layer->content());
        QCOMPARE(sheet->header()->title(), QString("Chat"));
        QCOMPARE(sheet->header()->closeButton()->accessibleName(), QString("Close chat"));
        // The chip and the icon belong to the panel, but in the sheet they sit in the title row,
        // so searching the panel's children would not find them there.
        QCOMPARE(panel->viewerChip()->parentWidget(), sheet->header());
        QCOMPARE(panel->leadingIcon()->parentWidget(), sheet->header());
        QTRY_VERIFY(layer->contentRect().height() > 0);
        // At most 60 % of the window's height: 480 of 800 pixels here, and one more for rounding.
        QVERIFY(layer->contentRect().height() <= int(window.height() * 0.6) + 1);
        QCOMPARE(panel->bubbles().size(), 1);
        c._onChatMessage(msg("u-lan", "Lan", "ván nữa?", 2));
        c._onSpectatorCount(4);
        // Compared without a retry: the panel has to follow the controller's state within the
        // handler's call.
        QCOMPARE(panel->bubbles().size(), 2);
        QCOMPARE(panel->viewerChip()->count(), 4);
        QCOMPARE(cw.state().unreadChatCount, 1);  // still counted while open
        sheet->header()->closeButton()->click();
        QCOMPARE(cw.state().unreadChatCount, 0);
        // Retried, as the layer may outlive the click while the sheet closes.
        QTRY_VERIFY(!guard);
    }

    // The field and the send button stand on the title row's edges: the
    // title's left and the close sign's right.
    void theInputRowStandsOnTheTitleRowsEdges_data() {
        QTest::addColumn<QSize>("size");
        // One wide and one tall window, as the scale and the sheet's width come from the size.
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void theInputRowStandsOnTheTitleRowsEdges() {
        QFETCH(QSize, size);
        controller_test::World cw;
        cw.initialize();
        cw.c->set(popupTimingProvider, PopupTiming{0.05, 1});
        cw.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        // Set from the same size the window gets below, so that the sheet is measured at the scale
        // meant for it.
        cw.c->set(screenScaleProvider, ScreenScale::forWindow(size));
        AppFonts::load();
        AppTheme::apply(*qApp, cw.c->read(themeControllerProvider)->colors());
        // A plain pointer to a container that cw owns. It must be taken back before cw goes out of
        // scope, or later widgets could reach a destroyed one.
        setDefaultContainer(cw.c.get());
        QWidget window;
        attachContainer(&window, *cw.c);
        window.resize(size);
        window.show();
        for (const RoomChatMessage& m : conversation()) cw.controller()._onChatMessage(m);
        cw.controller()._onSpectatorCount(3);
        InGameChatPanel* panel = showInGameChatSheet(*cw.c, &window, kMe);
        auto* layer = cw.c->read(popupControllerProvider)->lastLayer();
        auto* sheet = qobject_cast<DragToCloseSheet*>(layer->content());
        QTRY_VERIFY(layer->contentRect().height() > 0 && sheet->isVisible());
        QApplication::processEvents();
        const auto [left, right] = testsupport::sheetTitleEdges(sheet, sheet);
        QWidget* field = panel->findChild<QWidget*>("chatInputBox");
        QWidget* send = panel->findChild<QWidget*>("chatSend");
        // Both ends are mapped into the sheet, the same coordinates the title's edges were asked
        // for in.
        const int from = field->mapTo(sheet, QPoint(0, 0)).x();
        const int to = send->mapTo(sheet, QPoint(send->width(), 0)).x();
        // Done before the last check, which returns from the test when it fails.
        setDefaultContainer(nullptr);
        // One pixel of difference is allowed for rounding at the scaled sizes. On failure the
        // message gives all four positions.
        QVERIFY2(std::abs(from - left) <= 1 && std::abs(to - right) <= 1,
                 qPrintable(QString("the input row runs %1..%2, the title row %3..%4").arg(from).arg(to).arg(left).arg(right)));
    }

    // A language or scale switch builds the rows again; the open Report pill and the row at the
    // list's top stay.
    void rebuiltRowsKeepTheirPlace_data() {
        QTest::addColumn<bool>("language");
        QTest::newRow("language") << true;
        QTest::newRow("scale") << false;
    }
    // Opens the pill of row 3, scrolls that row to the top, switches language or scale, and
    // expects both to hold for the rows built afterwards.
    void rebuiltRowsKeepTheirPlace() {
        QFETCH(bool, language);
        controller_test::World cw;
        cw.initialize();
        cw.c->set(popupTimingProvider, PopupTiming{0.05, 1});
        cw.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        cw.c->set(screenScaleProvider, ScreenScale::forWindow(QSize(1280, 720)));
        setDefaultContainer(cw.c.get());
        QWidget window;
        attachContainer(&window, *cw.c);
        window.resize(1280, 720);
        window.show();
        V2Controller& c = cw.controller();
        for (const RoomChatMessage& m : conversation()) c._onChatMessage(m);
        InGameChatPanel* panel = showInGameChatSheet(*cw.c, &window, kMe);
        // Time for the sheet to finish opening, so the rows have their final places before they
        // are measured.
        QTest::qWait(120);
        QScrollBar* bar = panel->list()->verticalScrollBar();
        // A scroll bar cuts off values above its maximum. Unless row 3 can reach the top, the
        // position set below would not be the one checked later.
        QTRY_VERIFY(bar->maximum() > panel->bubbles()[3]->y());
        panel->bubbles()[3]->tapBubble();
        // Read after the tap, so the value fits the rows as they stand with the pill open.
        bar->setValue(panel->bubbles()[3]->y());
        if (language) cw.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        else cw.c->set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 1600)));
        // The bubbles are asked for again by index on each try, since a pointer from before the
        // switch may belong to a row that is gone.
        QTRY_VERIFY(panel->bubbles()[3]->showReport());
        // Texts and sizes change the row's place, so the bar's value has to move with it: the
        // distance counts, not the old value.
        QTRY_COMPARE(panel->bubbles()[3]->y() - bar->value(), 0);
        setDefaultContainer(nullptr);
    }

    void conversationPictures_data() { addLookRows(); }
    void conversationPictures() {
        const Look look = fetchedLook();
        controller_test::World cw;
        cw.initialize();
        cw.c->set(popupTimingProvider, PopupTiming{0.05, 1});
        cw.c->set(appLocalizationsProvider, &AppLocalizations::load(look.language));
        cw.c->read(themeControllerProvider)->setBrightness(look.brightness);
        cw.c->set(visualStyleProvider, look.style);
        cw.c->set(screenScaleProvider, ScreenScale::forWindow(look.size));
        AppFonts::load();
        AppTheme::apply(*qApp, cw.c->read(themeControllerProvider)->colors());
        setDefaultContainer(cw.c.get());
        QWidget window;
        attachContainer(&window, *cw.c);
        // Gives the grabbed picture a filled background around the sheet.
        window.setAutoFillBackground(true);
        window.resize(look.size);
        window.show();
        V2Controller& c = cw.controller();
        for (const RoomChatMessage& m : conversation()) c._onChatMessage(m);
        // Above zero, so that the viewer chip shows in the title row.
        c._onSpectatorCount(3);
        InGameChatPanel* panel = showInGameChatSheet(*cw.c, &window, kMe);
        QTest::qWait(120);
        // The sheet as it opens, at the conversation's beginning, the first row's Report pill open.
        panel->bubbles()[0]->tapBubble();
        // Opening the pill must not move the list away from its beginning.
        QTRY_COMPARE(panel->list()->verticalScrollBar()->value(), 0);
        QTest::qWait(60);
        // Rows scrolled past the list's end go under its edge, never under the input bar.
        QWidget* viewport = panel->list()->viewport();
        // Compares the lower edge of the visible list area with the upper edge of the field, both
        // in window coordinates. The next check keeps the field itself inside the window.
        QVERIFY(viewport->mapTo(&window, QPoint(0, viewport->height())).y() <= panel->input()->mapTo(&window, QPoint()).y());
        QVERIFY(panel->input()->mapTo(&window, QPoint(0, panel->input()->height())).y() <= window.height());
        testsupport::saveScreenIfAsked(window, window.grab().toImage(), "chat_sheet_" + look.name() + ".png");
        setDefaultContainer(nullptr);
    }
};

// Also creates the application object that qApp stands for in the tests above.
QTEST_MAIN(InGameChatTest)
#include "test_in_game_chat.moc"
