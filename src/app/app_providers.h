#pragma once

// App-shell entries of the provider container that hold shared state. Entries
// of a feature sit next to that feature's code.

#include "app/enums.h"
#include "app/provider_container.h"
#include "app/value_support.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace pelvaro {

PELVARO_ENUM(FirebaseStartupStatus, initializing, ready, failed, timedOut)

// Progress of the analytics service start-up.
struct FirebaseStartupState {
    FirebaseStartupStatus status = FirebaseStartupStatus::initializing;
    std::optional<qint64> elapsedMs;
    std::optional<QString> detail;
    PELVARO_VALUE(FirebaseStartupState, status, elapsedMs, detail)
};

// Whether the game server answers; true until a health check says otherwise.
inline const StateProvider<bool> serverLiveProvider{"serverLiveProvider", [](Ref&) { return true; }};

// Round-trip time of the accepted clock sample, whole milliseconds.
inline const StateProvider<std::optional<qint64>> serverRttProvider{
    "serverRttProvider", [](Ref&) { return std::optional<qint64>(); }};

// Server clock minus local clock, milliseconds.
inline const StateProvider<std::optional<double>> serverTimeOffsetProvider{
    "serverTimeOffsetProvider", [](Ref&) { return std::optional<double>(); }};

inline const StateProvider<FirebaseStartupState> firebaseStartupProvider{
    "firebaseStartupProvider", [](Ref&) { return FirebaseStartupState{}; }};

// True exactly when the analytics start-up is ready.
inline const DerivedProvider<bool> firebaseReadyProvider{"firebaseReadyProvider", [](Ref& ref) {
                                                             return ref.watch(firebaseStartupProvider).status ==
                                                                    FirebaseStartupStatus::ready;
                                                         }};

// The selected bottom tab of the home shell (1 community, 2 home, 3 learn, 4 profile).
inline const StateProvider<int> homeTabIndexProvider{"homeTabIndexProvider", [](Ref&) { return 2; }};

// The home shell's page controller once the shell has one.
inline const StateProvider<QPointer<QObject>> homePageControllerProvider{
    "homePageControllerProvider", [](Ref&) { return QPointer<QObject>(); }};

}  // namespace pelvaro
