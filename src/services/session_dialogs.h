#pragma once

#include "services/session_events.h"

#include <QObject>
#include <QTimer>

#include <memory>

#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

class ProviderContainer;

// Shows the blocking session dialog (the app's popup controller in the app,
// a fake in tests); done(true) when OK was pressed.
class SessionDialogPresenter {
public:
    virtual ~SessionDialogPresenter() = default;
    virtual void showSessionDialog(const QString& titleKey, const QString& messageKey,
                                   std::function<void(bool ok)> done) = 0;
};

// Turns session events into one dialog at a time that leads back to "/splash".
class SessionEventListener : public QObject {
    Q_OBJECT
public:
    struct Navigation {
        std::function<QString()> currentLocation;
        std::function<void()> dismissAll;  // pops every dialog and pushed page
        std::function<void(const QString&)> go;
    };
    // Listens to `events` for as long as both live.
    SessionEventListener(SessionEventService& events, SessionDialogPresenter* presenter, Navigation navigation,
                         QObject* parent = nullptr);

    bool dialogShowing() const { return showing_; }
    void setSettleDelayMs(int ms) { settleDelayMs_ = ms; }
    void onEvent(const SessionEvent& event);

private:
    void showSessionDialog(const SessionEvent& event);

    SessionDialogPresenter* presenter_;
    Navigation navigation_;
    bool showing_ = false;
    int settleDelayMs_ = 100;
};

// The handler of a server-ended session: clears the tokens, then raises the
// session event on the container's sessionEventServiceProvider (with the texts of a sign-in elsewhere for "new_device_login").
void handleSessionTerminated(ProviderContainer& container, const nlohmann::ordered_json& message,
                             std::function<void()> markSignedOut = {});

// Start-up subscriptions to the hub's system stream; each ends after 365 days.
void listenSessionTerminatedAtStartup(ProviderContainer& container,
                                      std::function<void(const nlohmann::ordered_json&)> handler = {});
void listenSystemEventsAtStartup(ProviderContainer& container);

}  // namespace pelvaro
