/*
 * Carries a server-ended session from the system stream to a dialog that leads back to "/splash".
 * A start-up subscription passes "session_terminated" messages to the handler, which clears the
 * tokens and then emits on the session event service. The listener receives that event and either
 * drops it or opens the dialog, with showing_ as the gate that allows one at a time. The service
 * stores nothing, so a listener must be connected before an event is emitted.
 */
#include "services/session_dialogs.h"

#include "core/structured_logger.h"
#include "services/network_providers.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

QString typeName(SessionEventType type) {
    // There is no default case, so compilers that check switches over enums can point out a newly
    // added type. The empty return covers values outside the enum.
    switch (type) {
    case SessionEventType::expired: return "SessionEventType.expired";
    case SessionEventType::terminated: return "SessionEventType.terminated";
    case SessionEventType::invalidToken: return "SessionEventType.invalidToken";
    case SessionEventType::networkError: return "SessionEventType.networkError";
    }
    return {};
}

void say(const QString& text) { consolePrint("🔍 [SessionEventListener] " + text); }

// The LL suffix forces 64-bit arithmetic: the product, 31536000000, does not fit in a 32-bit int.
constexpr qint64 kYearMs = 365LL * 24 * 60 * 60 * 1000;

void subscribeForAYear(ProviderContainer& container, std::function<void(const nlohmann::ordered_json&)> handler) {
    auto router = container.read(systemEventRouterProvider);
    // The holder is both the connection's context and the timer's parent, so deleting it ends the
    // subscription and the countdown together. As a child of the router it also goes when the
    // router does.
    auto* holder = new QObject(router.get());
    QObject::connect(router.get(), &SystemEventRouter::systemEvent, holder, std::move(handler));
    // A timer's interval is an int: the year is counted down in steps.
    auto* timer = new QTimer(holder);
    timer->setSingleShot(true);
    // Shared, because the copies of `arm` must all count down the same remainder.
    auto left = std::make_shared<qint64>(kYearMs);
    auto arm = [timer, left] {
        // A step is at most 2147483647 ms, so the year takes 14 full steps and a last one of
        // 1471228942 ms. The remainder is reduced when a step starts, so zero at a timeout means
        // the last step has run out.
        const qint64 next = std::min<qint64>(*left, std::numeric_limits<int>::max());
        *left -= next;
        timer->start(int(next));
    };
    QObject::connect(timer, &QTimer::timeout, holder, [holder, left, arm] {
        if (*left <= 0)
            holder->deleteLater();
        else
            arm();
    });
    arm();
}

}  // namespace

SessionEventListener::SessionEventListener(SessionEventService& events, SessionDialogPresenter* presenter,
                                           Navigation navigation, QObject* parent)
    : QObject(parent), presenter_(presenter), navigation_(std::move(navigation)) {
    // Registration lets the event type be carried by queued connections as well.
    qRegisterMetaType<pelvaro::SessionEvent>();
    connect(&events, &SessionEventService::sessionEvent, this, &SessionEventListener::onEvent);
}

void SessionEventListener::onEvent(const SessionEvent& event) {
    say("Received event: " + typeName(event.type));
    // A dropped event is not queued: once the dialog closes, only a new event can open another.
    if (showing_) {
        say("Skipping popup - dialog already showing");
        return;
    }
    // Without a currentLocation function the location is empty, so the splash test below does not
    // match and the event can still be shown.
    const QString location = navigation_.currentLocation ? navigation_.currentLocation() : QString();
    say("Current location: " + location);
    if (location == QLatin1String("/splash")) {
        say("Skipping popup - currently on splash page");
        return;
    }
    if (event.type == SessionEventType::networkError) {
        say("Skipping popup for network error - as requested");
        return;
    }
    showSessionDialog(event);
}

void SessionEventListener::showSessionDialog(const SessionEvent& event) {
    say("_showSessionDialog called for event: " + typeName(event.type));
    // Set before the presenter is called, so that an answer given inside that call can clear it
    // again.
    showing_ = true;
    // Events without their own keys, of whatever type, get the general session-terminated texts.
    const QString titleKey = event.titleKey.value_or(QStringLiteral("session_terminated_title"));
    const QString messageKey = event.messageKey.value_or(QStringLiteral("session_terminated_message"));
    say("Showing popup with titleKey: " + titleKey);
    if (!presenter_) {
        say("Error showing popup: no popup controller");
        showing_ = false;
        return;
    }
    QPointer<SessionEventListener> self(this);
    presenter_->showSessionDialog(titleKey, messageKey, [self](bool ok) {
        if (!self) return;
        say(QStringLiteral("Popup result: ") + (ok ? "ok" : "dismissed"));
        // A dismissed dialog leads nowhere; the gate opens at once for the next event.
        if (!ok) {
            self->showing_ = false;
            return;
        }
        say("OK button pressed, dismissing all dialogs and navigating to /splash");
        // A failing dismissal is only logged, so the way back to "/splash" still goes ahead.
        try {
            if (self->navigation_.dismissAll) self->navigation_.dismissAll();
            say("All dialogs dismissed via global navigator");
        } catch (const std::exception& e) {
            say(QStringLiteral("Error dismissing dialogs via global navigator: ") + e.what());
        }
        // The gate stays closed through the delay and the navigation, so an event arriving
        // meanwhile opens no second dialog. With the listener as context, the call is dropped if
        // the listener is destroyed first.
        QTimer::singleShot(self->settleDelayMs_, self, [self] {
            if (self->navigation_.go) self->navigation_.go(QStringLiteral("/splash"));
            say("Popup shown successfully");
            self->showing_ = false;
        });
    });
}

void handleSessionTerminated(ProviderContainer& container, const nlohmann::ordered_json& message,
                             std::function<void()> markSignedOut) {
    // A missing or non-string field becomes the text "null", which is fit for the log and does not
    // match "new_device_login", so it takes the general branch.
    auto text = [&](const char* key) {
        const auto it = message.find(key);
        return it != message.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                      : QStringLiteral("null");
    };
    const QString reason = text("reason");
    LogChannel("Bootstrap").info("Session terminated event received: reason=" + reason + ", message=" + text("message"));
    auto tokens = container.read(authTokenStoreProvider);
    auto events = container.read(sessionEventServiceProvider);
    // The storage error is ignored: even when clearing fails, the user is marked signed out and
    // the event raised. The mark comes first, so listeners of the event already find it made.
    tokens->clear([reason, markSignedOut, events](StorageError) {
        if (markSignedOut) markSignedOut();
        if (reason == QLatin1String("new_device_login"))
            events->emitSessionTerminated(QStringLiteral("session_invalidated_title"),
                                          QStringLiteral("session_invalidated_message"));
        else
            events->emitSessionTerminated();
    });
}

void listenSessionTerminatedAtStartup(ProviderContainer& container,
                                      std::function<void(const nlohmann::ordered_json&)> handler) {
    ProviderContainer* c = &container;
    // The container is held by plain pointer and must outlive the subscription. The default
    // handler passes no markSignedOut.
    if (!handler) handler = [c](const nlohmann::ordered_json& m) { handleSessionTerminated(*c, m); };
    subscribeForAYear(container, [handler](const nlohmann::ordered_json& m) {
        // The type is tested first because value() throws on anything but an object.
        if (m.is_object() && m.value("event", std::string()) == "session_terminated") handler(m);
    });
}

void listenSystemEventsAtStartup(ProviderContainer& container) {
    // Messages are ignored here; what remains is the router being read and one connection to its
    // signal for the year.
    subscribeForAYear(container, [](const nlohmann::ordered_json&) {});
}

}  // namespace pelvaro

#include "moc_session_dialogs.cpp"
