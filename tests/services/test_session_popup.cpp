// The session dialog through the app's popup controller: texts of a sign-in
// elsewhere, not dismissible by a tap outside, OK leads to "/splash".
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "services/session_dialogs.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/popup_controller.h"
#include "shell/session_dialog_presenter.h"

#include <QtTest>

using namespace pelvaro;

// Drives the session dialog from the emitted event to the navigation after OK, with real widgets
// and synthetic clicks.
class SessionPopupTest : public QObject {
    Q_OBJECT
    // English texts and quick animations for every popup of the test.
    ProviderContainer scope_{std::vector<Override>{
        appLocalizationsProvider.overrideWithValue(&AppLocalizations::english()),
        popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
    }};

private slots:
    // Qt Test calls this once before the first test, so the overrides are in place before a popup
    // is built. The container is a member and outlives every test function.
    void initTestCase() { setDefaultContainer(&scope_); }

    void signedInElsewhere() {
        QWidget window;
        window.resize(1280, 720);
        scope_.set(screenScaleProvider, ScreenScale::forWindow(window.size()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto popups = std::make_shared<PopupController>();
        PopupSessionDialogPresenter presenter(popups, [&] { return &window; });
        QStringList went;
        SessionEventService events;
        SessionEventListener listener(events, &presenter, {[] { return QString("/home"); }, [] {},
                                                           [&](const QString& to) { went << to; }});
        listener.setSettleDelayMs(1);
        // The event carries text keys; the assertions on the English wording below show that they
        // are translated on the way to the popup.
        events.emitSessionTerminated(QString("session_invalidated_title"), QString("session_invalidated_message"));
        // Fetched without a wait, so the dialog has to be open by the time the emit returns.
        ModalLayer* layer = popups->lastLayer();
        QVERIFY(layer);
        // findChild searches the descendants only, so the case where the content is itself the
        // popup is tried separately.
        AppPopup* popup = layer->content()->findChild<AppPopup*>();
        if (!popup) popup = qobject_cast<AppPopup*>(layer->content());
        QVERIFY(popup);
        QCOMPARE(popup->config().type, PopupType::error);
        QCOMPARE(popup->titleText().toLower(), QString("account disconnected"));
        QVERIFY(popup->messageText().startsWith("Your account has been logged in on another device."));
        QTest::qWait(40);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));  // outside: stays
        // Gives a wrongly started dismissal time to finish before the dialog is checked.
        QTest::qWait(60);
        QVERIFY(listener.dialogShowing());
        QCOMPARE(popup->buttonViews().size(), 1);
        popup->buttonViews().first()->click();
        // Waited for, since the navigation may follow the click only after the listener's delay.
        QTRY_COMPARE(went, QStringList({"/splash"}));
        QTRY_VERIFY(!listener.dialogShowing());
    }
};

// Widgets need a full application object, unlike the guiless tests of the services.
QTEST_MAIN(SessionPopupTest)
#include "test_session_popup.moc"
