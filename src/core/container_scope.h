#pragma once

// How code without a container at hand reaches the one that owns its window.
//
// The composition root attaches its container to the root of its widget tree;
// containerOf(object) walks object, its parent, its parent's parent, ... and
// gives the nearest attached container, so two roots with two containers never
// see each other's entries. Code with no object at all (text lookups, layout
// shortcuts) and objects outside every attached tree use the default scope,
// which the composition root or a test fixture sets once.
//
// Callers that hold a container, or the value itself, pass it on instead.

#include "core/provider_container.h"

#include <QObject>

namespace pelvaro {

// `root` and everything below it find `container`; a later call on the same
// root replaces it. Ends by itself when either is destroyed.
void attachContainer(QObject* root, ProviderContainer& container);

// The container attached to the nearest of object and its ancestors, else the
// default scope; nullptr when neither exists or that container is being destroyed.
ProviderContainer* containerOf(const QObject* object);

// The process-wide default scope; nullptr clears it. It follows the
// container's lifetime, so a destroyed container is never handed out.
void setDefaultContainer(ProviderContainer* container);
ProviderContainer* defaultContainer();

}  // namespace pelvaro
