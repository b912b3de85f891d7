#pragma once

// What the app knows of the game server: whether it answers and its clock.

#include "core/provider_container.h"

#include <optional>

namespace pelvaro {

// Whether the game server answers; true until a health check says otherwise.
inline const StateProvider<bool> serverLiveProvider{"serverLiveProvider", [](Ref&) { return true; }};

// Round-trip time of the accepted clock sample, whole milliseconds.
inline const StateProvider<std::optional<qint64>> serverRttProvider{
    "serverRttProvider", [](Ref&) { return std::optional<qint64>(); }};

// Server clock minus local clock, milliseconds.
inline const StateProvider<std::optional<double>> serverTimeOffsetProvider{
    "serverTimeOffsetProvider", [](Ref&) { return std::optional<double>(); }};

}  // namespace pelvaro
