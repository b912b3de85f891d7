// Layers stacked over other layers: what lies beneath the top one is dimmed,
// the top one does not land on the title of the surface it opens over, and a
// form that takes a card's place does not leave the card peeking out around it
// and stands under what is above the card, whole.
#include "account/login_screen.h"
#include "app/settings/quick_settings_sheet.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/game_result_dialog.h"
#include "online/player_info_card.h"
#include "shell/popups/layer_veil.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace pelvaro;

namespace {

// What a kind stacks: the surface beneath, the part of it that must stay
// clear of the layer on top (none: any), and the layer on top.
struct Beneath {
    QWidget* surface = nullptr;
    QWidget* keptClear = nullptr;
};
struct Top {
    QWidget* layer = nullptr;
    // Undoes what `top` did; for the rematch sheet that means lifting the veil, while the card
    // itself stays.
    std::function<void()> close;
};

struct Kind {
    const char* name;
    // The top layer takes the place of the surface beneath (a form opened from its card).
    bool replaces;
    // Runs in a window that is already shown and has its container attached. The pointers it
    // returns belong to that window's widget tree.
    std::function<Beneath(ProviderContainer&, QWidget& window)> beneath;
    // Runs after the picture of the undimmed surface is taken, and gets the same Beneath back to
    // find its way to the window.
    std::function<Top(ProviderContainer&, const Beneath&)> top;
};

// The search starts with the widget itself and climbs through its parents, so it gives the nearest
// enclosing layer, or null when there is none.
ModalLayer* layerOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(w)) return layer;
    return nullptr;
}

// A form opened from the login card: it takes the card's place, under the logo.
Kind loginForm(const char* name, void (LoginScreen::*open)()) {
    // The three login forms differ just in the LoginScreen method that opens them, so that method
    // is passed as a member pointer and called through it below.
    return {name, true,
            [](ProviderContainer& c, QWidget& window) {
                auto* login = new LoginScreen(c, &window);
                login->setGeometry(window.rect());
                login->show();
                // The panel is what the form replaces; the logo above it is what the form must not
                // cover.
                return Beneath{login->findChild<QWidget*>(QStringLiteral("loginPanel")),
                               login->findChild<QWidget*>(QStringLiteral("loginLogo"))};
            },
            [open](ProviderContainer&, const Beneath& b) {
                // Beneath carries the panel and logo but not the login screen, so the screen is
                // found again from the window.
                QWidget* window = b.surface->window();
                (window->findChild<LoginScreen*>()->*open)();
                // findChildren lists children in the order they were added, so the layer just
                // opened is expected at the end of the list.
                QWidget* form = window->findChildren<ModalLayer*>().last()->content();
                return Top{form, [form] { layerOf(form)->close(); }};
            }};
}

const QList<Kind>& kinds() {
    static const QList<Kind> list{
        {"language picker over quick settings", false,
         [](ProviderContainer& c, QWidget& window) {
             showQuickSettingsSheet(c, &window);
             auto* sheet = window.findChild<QuickSettingsSheet*>();
             // The picker may cover the rest of the sheet, but its title has to stay readable.
             return Beneath{sheet, sheet->findChild<QWidget*>(QStringLiteral("quickSettingsTitle"))};
         },
         [](ProviderContainer& c, const Beneath& b) {
             showLanguagePicker(c, b.surface);
             auto* picker = b.surface->window()->findChild<LanguagePickerDialog*>();
             return Top{picker, [picker] { layerOf(picker)->close(); }};
         }},
        loginForm("register form over the login card", &LoginScreen::openRegister),
        loginForm("guest form over the login card", &LoginScreen::openGuest),
        loginForm("forgot-password form over the login card", &LoginScreen::openForgotPassword),
        {"rematch sheet over the result dialog", false,
         [](ProviderContainer&, QWidget& window) {
             // The dialog and the card share this page as their parent, which makes them siblings.
             auto* page = new QWidget(&window);
             page->setGeometry(window.rect());
             page->show();
             GameResultDialog::Params d;
             d.result.result = QStringLiteral("1-0");
             d.myColor = QStringLiteral("w");
             d.summary.myName = QStringLiteral("An");
             d.summary.opponentName = QStringLiteral("Bình");
             auto* dialog = new GameResultDialog(d, page);
             dialog->show();
             // No keptClear is given, so the overlap check at the end of the test is skipped for
             // this kind.
             return Beneath{dialog->findChild<QWidget*>(QStringLiteral("resultPanel"))};
         },
         [](ProviderContainer&, const Beneath& b) {
             QWidget* page = b.surface->window()->findChild<GameResultDialog*>()->parentWidget();
             // Made after the dialog under the same parent, so Qt stacks it above the dialog.
             auto* card = new PlayerInfoCard({}, page);
             card->show();
             // The card is shown without a modal layer of its own, so the dimming is switched on
             // by hand.
             veilUnder(card, true);
             return Top{card, [card] { veilUnder(card, false); }};
         }},
    };
    return list;
}

// HSL lightness runs from 0 for black to 1 for white and is the mean of the strongest and weakest
// channel: pure red gives 0.5.
double lightness(const QColor& c) { return c.toHsl().lightnessF(); }

}  // namespace

class StackedLayersTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(dir_.path()); }

    // Five kinds, two themes and two window shapes, one wide and one tall, make twenty rows.
    void whatLiesBeneathStepsBack_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        for (int i = 0; i < kinds().size(); ++i)
            for (const bool dark : {false, true})
                for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
                    QTest::addRow("%s %s %dx%d", kinds()[i].name, dark ? "dark" : "light", size.width(), size.height())
                        << i << dark << size;
    }
    void whatLiesBeneathStepsBack() {
        QFETCH(int, kind);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        const Kind& k = kinds()[kind];
        QTemporaryDir data;
        ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(data.path())),
                             popupTimingProvider.overrideWithValue(PopupTiming{0, 1})});
        c.read(localeProvider)->setLocale(QStringLiteral("en"));
        c.read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
        // The scale is worked out for the size the window will get, and set before any surface is
        // built, so that the surfaces can be laid out to it.
        c.set(screenScaleProvider, ScreenScale::forWindow(size));
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        setDefaultContainer(&c);
        QWidget window;
        attachContainer(&window, c);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Beneath b = k.beneath(c, window);
        QVERIFY(b.surface);
        QTRY_VERIFY_WITH_TIMEOUT(b.surface->isVisible(), 5000);  // its own entrance done
        QTest::qWait(50);
        // The undimmed reference: it must be taken after the surface has settled and before the
        // layer on top opens.
        const QImage before = window.grab().toImage();
        const Top t = k.top(c, b);
        QVERIFY(t.layer);
        QTest::qWait(400);  // a sheet's slide
        const QImage after = window.grab().toImage();
        // Both rectangles are brought into window coordinates, so they can be compared with each
        // other and with pixel positions in the two pictures.
        const QRect top(t.layer->mapTo(&window, QPoint(0, 0)), t.layer->size());
        const QRect beneath(b.surface->mapTo(&window, QPoint(0, 0)), b.surface->size());

        if (k.replaces) {
            // The card gives the form its place while the form is open, and has it back after:
            // beside the form, where the card was, the page's ground shows as it does further out.
            QPoint at;
            // Tries three points 6 px inside the card's left edge, at the middle, the bottom and
            // the top, and keeps the first one the form leaves uncovered.
            for (const QPoint p : {QPoint(beneath.left() + 6, beneath.center().y()), QPoint(beneath.left() + 6, beneath.bottom() - 6),
                                   QPoint(beneath.left() + 6, beneath.top() + 6)})
                if (!top.contains(p)) {
                    at = p;
                    break;
                }
            // A null point means the form covered all three. The left margin keeps the reference
            // point inside the window: a card starting at 31 is compared with the pixel at x = 7.
            QVERIFY2(!at.isNull() && beneath.left() > 30, "the kind shows nothing beside the form");
            // Both pixels come from the same row, so a ground that changes from top to bottom does
            // not count as a difference.
            const QColor seen = after.pixelColor(at), ground = after.pixelColor(QPoint(beneath.left() - 24, at.y()));
            QVERIFY2(std::abs(lightness(seen) - lightness(ground)) < 0.08,
                     qPrintable(QStringLiteral("the card peeks out at %1,%2: %3 beside the ground's %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(seen.name(), ground.name())));
            // Whole in the window, none of it hidden in a scroll.
            int hidden = 0;
            // A scroll bar's maximum is the length its content overflows by, and 0 when everything
            // fits. The largest value over all scroll areas is kept.
            for (const QScrollArea* scroll : t.layer->findChildren<QScrollArea*>())
                hidden = std::max(hidden, scroll->verticalScrollBar()->maximum());
            // In a window 720 high the form's last row may be 711 at most, which leaves a small
            // margin below it.
            QVERIFY2(top.top() >= 0 && top.bottom() < window.height() - 8 && hidden == 0,
                     qPrintable(QStringLiteral("the form (%1..%2) in a window %3 high hides %4 px")
                                    .arg(top.top())
                                    .arg(top.bottom())
                                    .arg(window.height())
                                    .arg(hidden)));
        } else {
            // Where the surface beneath still shows, it is dimmed.
            QPoint at(beneath.center().x(), beneath.top() + 6);
            if (top.contains(at)) at.setY(beneath.bottom() - 6);
            QVERIFY2(!top.contains(at), "the kind shows nothing of what lies beneath");
            const QColor own = before.pixelColor(at);
            const QColor seen = after.pixelColor(at);
            // The same pixel has to lose more than 30% of its lightness: from 0.50 it must fall
            // below 0.35. A black pixel could not pass, since 0 is not less than 0.
            QVERIFY2(lightness(seen) < lightness(own) * 0.7,
                     qPrintable(QStringLiteral("beneath at %1,%2 is %3, undimmed %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(seen.name(), own.name())));
        }
        // Applies to both sorts of kind, replacing or not, as long as it names a part to keep
        // clear.
        if (b.keptClear) {
            const QRect clear(b.keptClear->mapTo(&window, QPoint(0, 0)), b.keptClear->size());
            QVERIFY2(!clear.intersects(top), qPrintable(QStringLiteral("the layer (%1..%2) lands on %3 (%4..%5)")
                                                            .arg(top.top())
                                                            .arg(top.bottom())
                                                            .arg(b.keptClear->objectName())
                                                            .arg(clear.top())
                                                            .arg(clear.bottom())));
        }
        t.close();
        QTest::qWait(50);
        // The card was hidden or covered while the form stood in its place, so it is checked after
        // close() and a short wait.
        if (k.replaces) QVERIFY2(b.surface->isVisible(), "the card did not come back when the form closed");
        setDefaultContainer(nullptr);
    }
};

QTEST_MAIN(StackedLayersTest)
#include "test_stacked_layers.moc"
