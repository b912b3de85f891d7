#pragma once

#include "core/provider_container.h"

#include <QObject>
#include <QPointer>

namespace pelvaro {

// The selected bottom tab of the home shell (1 community, 2 home, 3 learn, 4 profile).
inline const StateProvider<int> homeTabIndexProvider{"homeTabIndexProvider", [](Ref&) { return 2; }};

// The home shell's page controller once the shell has one.
inline const StateProvider<QPointer<QObject>> homePageControllerProvider{
    "homePageControllerProvider", [](Ref&) { return QPointer<QObject>(); }};

}  // namespace pelvaro
