#pragma once

// What the app knows of the game server: whether it answers and its clock.

#include "core/provider_container.h"

#include <optional>

namespace pelvaro {

// Whether the game server answers; true until a health check says otherwise.
inline const StateProvider<bool> serverLiveProvider{"serverLiveProvider", [](Ref&) { return true; }};

// Whether the server answered at all the last time it was asked: a server that
// answers but is not live is under maintenance, one that does not is unreachable.
inline const StateProvider<bool> serverReachableProvider{"serverReachableProvider", [](Ref&) { return true; }};

// How many times the socket came back after it was lost; a screen that failed
// to load meanwhile loads again when it changes.
inline const StateProvider<int> connectionReturnsProvider{"connectionReturnsProvider", [](Ref&) { return 0; }};

// Round-trip time of the accepted clock sample, whole milliseconds.
inline const StateProvider<std::optional<qint64>> serverRttProvider{
    "serverRttProvider", [](Ref&) { return std::optional<qint64>(); }};

// Server clock minus local clock, milliseconds.
inline const StateProvider<std::optional<double>> serverTimeOffsetProvider{
    "serverTimeOffsetProvider", [](Ref&) { return std::optional<double>(); }};

}  // namespace pelvaro
