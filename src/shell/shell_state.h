#pragma once

#include "core/provider_container.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace pelvaro {

// The selected bottom tab of the home shell (1 community, 2 home, 3 learn, 4 profile).
inline const StateProvider<int> homeTabIndexProvider{"homeTabIndexProvider", [](Ref&) { return 2; }};

// The home shell's page controller once the shell has one.
inline const StateProvider<QPointer<QObject>> homePageControllerProvider{
    "homePageControllerProvider", [](Ref&) { return QPointer<QObject>(); }};

// The tab the community page should open next (0 friends); none once it has.
inline const StateProvider<std::optional<int>> communityRequestedTabProvider{
    "communityRequestedTabProvider", [](Ref&) { return std::optional<int>(); }};

// The community page's selected tab, written whenever it changes (the live list reads it).
inline const StateProvider<int> communityTabProvider{"communityTabProvider", [](Ref&) { return 0; }};

// The tab the own profile should open next (0 overview, 1 history, 2 settings); none once it has.
inline const StateProvider<std::optional<int>> profileRequestedTabProvider{
    "profileRequestedTabProvider", [](Ref&) { return std::optional<int>(); }};

}  // namespace pelvaro
