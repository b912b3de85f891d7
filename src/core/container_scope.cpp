#include "core/container_scope.h"

#include <QPointer>
#include <QVariant>

namespace pelvaro {

namespace {

// A dynamic property on the root: cheaper to look up on every paint than a child object.
constexpr char kScopeProperty[] = "_pelvaro_container";

QPointer<ProviderContainer>& defaultSlot() {
    static QPointer<ProviderContainer> container;
    return container;
}

}  // namespace

void attachContainer(QObject* root, ProviderContainer& container) {
    if (!root) return;
    root->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(&container)));
    QObject::connect(&container, &QObject::destroyed, root, [root, c = static_cast<QObject*>(&container)] {
        if (root->property(kScopeProperty).value<QObject*>() == c) root->setProperty(kScopeProperty, QVariant());
    });
}

ProviderContainer* containerOf(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant attached = o->property(kScopeProperty);
        if (!attached.isValid()) continue;
        auto* container = static_cast<ProviderContainer*>(attached.value<QObject*>());
        // Views closing while their container is torn down find nothing rather than disposed entries.
        return container && !container->isDisposing() ? container : nullptr;
    }
    return defaultContainer();
}

void setDefaultContainer(ProviderContainer* container) { defaultSlot() = container; }

ProviderContainer* defaultContainer() {
    ProviderContainer* container = defaultSlot().data();
    return container && !container->isDisposing() ? container : nullptr;
}

}  // namespace pelvaro
