#pragma once

// The waits of start-up, one entry so tests can run them in milliseconds.

#include "core/provider_container.h"

#include <QString>

#include <optional>

namespace pelvaro {

struct StartupTiming {
    int splashMinimumMs = 800;     // the splash stays at least this long
    int healthLimitMs = 2000;      // the Initializer's health check
    int firebaseSoftLimitMs = 4000;  // the UI starts without analytics after this
    int signInLimitMs = 8000;      // the automatic sign-in
    // The analytics start-up stand-in: ready after this delay, or failing with the error.
    int firebaseDelayMs = 0;
    std::optional<QString> firebaseError;
    bool operator==(const StartupTiming&) const = default;
};

inline const StateProvider<StartupTiming> startupTimingProvider{"startupTimingProvider",
                                                                [](Ref&) { return StartupTiming(); }};

// The text form of the analytics start-up status in logs and telemetry.
QString firebaseStatusText(int status);

}  // namespace pelvaro
