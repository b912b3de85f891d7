#pragma once

// The learn tab's create-and-analyse card is made by local play; the learn
// tab only reads this entry, so the library never depends on local play.

#include "core/provider_container.h"

#include <QWidget>

#include <functional>

namespace pelvaro {

inline const StateProvider<std::function<QWidget*(QWidget* parent)>> createAnalyzePromoBuilder{
    "createAnalyzePromoBuilder", [](Ref&) { return std::function<QWidget*(QWidget*)>(); }};

}  // namespace pelvaro
