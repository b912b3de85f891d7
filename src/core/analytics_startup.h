/*
 * Holds the start-up progress of the analytics service as shared state, with a yes-or-no view
 * derived from it. The state begins as initializing, with no elapsed time or detail.
 */
#pragma once

#include "core/enums.h"
#include "core/provider_container.h"
#include "core/value_support.h"

#include <QString>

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

inline const StateProvider<FirebaseStartupState> firebaseStartupProvider{
    "firebaseStartupProvider", [](Ref&) { return FirebaseStartupState{}; }};

// True exactly when the analytics start-up is ready.
inline const DerivedProvider<bool> firebaseReadyProvider{"firebaseReadyProvider", [](Ref& ref) {
                                                             // A failed or timed-out start gives false just as
                                                             // initializing does, so code that must tell these
                                                             // apart has to read firebaseStartupProvider.
                                                             return ref.watch(firebaseStartupProvider).status ==
                                                                    FirebaseStartupStatus::ready;
                                                         }};

}  // namespace pelvaro
