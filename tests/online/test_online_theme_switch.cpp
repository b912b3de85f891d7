// The online game page, the sheets opened from it and the country picker
// follow a live switch of the theme: their grounds turn light and dark with
// it and their texts keep reading on them.
#include "online/game_view_support.h"
#include "online/in_game_chat_panel.h"
#include "online/online_game_page.h"
#include "online/quick_chat_sheet.h"
#include "online/v2_controller.h"
#include "shell/popups/drag_to_close_sheet.h"
// The account layer after the online one: it defines what online play reaches.
#include "account/countries.h"
#include "account/current_user.h"

#include "page_ui_fixture.h"

#include <QLabel>

using namespace pelvaro;
using namespace page_test;

namespace {

qreal luminanceAt(const QImage& image, QPoint at) { return relativeLuminance(image.pixelColor(at)); }

// The strongest contrast to `ground` inside `box`: what the glyphs' cores reach.
qreal inkContrast(const QImage& image, const QRect& box, const QColor& ground) {
    qreal best = 1;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, contrastRatio(image.pixelColor(x, y), ground));
    return best;
}

// Where to read one screen: a point of bare ground and a box of text on it, in `widget`'s pixels.
struct Probe {
    QPointer<QWidget> widget;
    QPoint ground;
    QRect text;
    bool groundFollows = true;  // false: a card of the same parchment in both themes
};

QRect boxIn(QWidget* part, QWidget* in) { return QRect(part->mapTo(in, QPoint(0, 0)), part->size()); }

void setBrightness(Player& p, Brightness b) {
    ThemeController* theme = p.c->read(themeControllerProvider).get();
    theme->setBrightness(b);
    AppTheme::apply(*qApp, theme->colors());
    QTest::qWait(80);
}

}  // namespace

class OnlineThemeSwitchTest : public QObject {
    Q_OBJECT
private slots:
    void surfacesFollowALiveSwitch_data() {
        QTest::addColumn<QString>("screen");
        for (const char* s : {"page", "own clock", "phase card", "room chat sheet", "quick chat sheet", "country picker"})
            QTest::newRow(s) << QString(s);
    }
    void surfacesFollowALiveSwitch() {
        QFETCH(QString, screen);
        devserver::DevServer server;
        server.rooms().setClock(std::make_shared<devserver::ManualClock>());
        QVERIFY(server.listen(0));
        Look look;
        look.style = AppVisualStyle::classic;  // the app's own style
        look.brightness = Brightness::dark;
        Player p(server, look);
        p.signIn("minh@x");
        QVERIFY(p.connect());
        p.open(p.argsFor());
        p.controller()._processSnapshot(snapshotOf(p.userId, RoomStatus::playing, {"h2e2", "h9g7"}, "g1", "w"));
        QTRY_VERIFY(p.model().state().phase == GamePhase::playing);

        // Opened once, in the dark theme: the switches happen while it shows.
        const auto probe = [&]() -> Probe {
            OnlineGamePageV2* page = p.page;
            if (screen == "page") {
                QWidget* name = page->opponentPanel()->findChild<QWidget*>(QStringLiteral("panelPlayerName"));
                // The page's own ground in the margin above the panels; the name on its card.
                return {page, QPoint(3, 3), boxIn(name, page)};
            }
            if (screen == "own clock") {
                // The running clock's green on the panel's card, which lets the page show through.
                QWidget* clock = page->ownPanel()->findChild<QWidget*>(QStringLiteral("panelClock"));
                return {clock, QPoint(int(gameview::u(8)), clock->height() / 2), clock->rect(), false};
            }
            if (screen == "phase card") {
                p.controller()._startBotReconnectCountdown();
                if (!QTest::qWaitFor([&] { return page->reconnectLayer() != nullptr; }, 3000)) return {};
                OnlinePhaseLayer* layer = page->reconnectLayer();
                // The card is centred, at most 760 wide; its title and line lie around its middle.
                const int w = int(std::min<qreal>(layer->width() - gameview::u(48), gameview::u(760)));
                const int left = (layer->width() - w) / 2;
                const int mid = layer->height() / 2;
                return {layer, QPoint(left + int(gameview::u(14)), mid),
                        QRect(left + int(gameview::u(40)), mid - int(gameview::u(120)), w - int(gameview::u(80)),
                              int(gameview::u(240)))};
            }
            if (screen == "room chat sheet" || screen == "quick chat sheet") {
                if (screen == "room chat sheet")
                    showInGameChatSheet(*p.c, page, p.userId);
                else
                    showQuickChatSheet(*p.c, page, [](const QString&) {});
                QTest::qWait(400);
                auto* sheet = p.window->findChild<DragToCloseSheet*>();
                if (!sheet) return {};
                QWidget* title = sheet->header()->findChild<QLabel*>(QStringLiteral("sheetTitle"));
                // The body's ground just under the header, at its left edge.
                return {sheet, QPoint(int(sr(10)), sheet->header()->height() + int(sr(10))), boxIn(title, sheet)};
            }
            openCountryPicker(*p.c, p.window.get(), [](std::optional<SimpleCountry>) {});
            QTest::qWait(400);
            auto* sheet = p.window->findChild<QWidget*>(QStringLiteral("countryPickerSheet"));
            if (!sheet) return {};
            QWidget* title = sheet->findChild<QLabel*>(QStringLiteral("countryPickerTitle"));
            return {sheet, QPoint(8, title->geometry().center().y()), boxIn(title, sheet)};
        };
        const Probe at = probe();
        QVERIFY2(at.widget, "the screen did not open");

        for (Brightness b : {Brightness::dark, Brightness::light, Brightness::dark}) {
            setBrightness(p, b);
            // The window as a whole: the sheets and veils over the page, the page under them.
            const QImage image = p.window->grab().toImage();
            const QPoint origin = at.widget->mapTo(p.window.get(), QPoint(0, 0));
            const QPoint groundAt = at.ground + origin;
            const QColor ground = image.pixelColor(groundAt);
            const QString where = QStringLiteral("%1, %2: ground %3").arg(screen, brightnessName(b), ground.name());
            if (at.groundFollows) {
                const qreal l = luminanceAt(image, groundAt);
                QVERIFY2(b == Brightness::dark ? l < 0.08 : l > 0.55, qPrintable(where));
            }
            const qreal contrast = inkContrast(image, at.text.translated(origin), ground);
            QVERIFY2(contrast >= 3, qPrintable(where + QStringLiteral(", text at %1:1").arg(contrast, 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(OnlineThemeSwitchTest)
#include "test_online_theme_switch.moc"
