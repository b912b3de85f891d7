/*
 * Counts the holds on each provider entry and discards an entry once nobody holds it. The counts
 * sit in a child object of the container, made on first use and destroyed with it. Constructing an
 * EntryHold adds one, release takes one away, and the last release queues a check that discards
 * the entry if it is still unheld. Moving a hold leaves the count alone.
 */
#include "core/auto_dispose.h"

#include <QMetaObject>

#include <map>

namespace pelvaro {

namespace {

// The hold counts of one container, living as its child.
class HoldCounts : public QObject {
public:
    explicit HoldCounts(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("pelvaroEntryHolds")); }
    std::map<const ProviderBase*, int> counts;

    static HoldCounts& of(ProviderContainer& container) {
        if (auto* found = container.findChild<HoldCounts*>(QStringLiteral("pelvaroEntryHolds"), Qt::FindDirectChildrenOnly))
            return *found;
        return *new HoldCounts(&container);
    }
};

}  // namespace

EntryHold::EntryHold(ProviderContainer& container, const ProviderBase& entry) : container_(&container), entry_(&entry) {
    ++HoldCounts::of(container).counts[&entry];
}

// The source is left with a null entry, so its destructor's release changes no count.
EntryHold::EntryHold(EntryHold&& other) noexcept
    : container_(std::move(other.container_)), entry_(std::exchange(other.entry_, nullptr)) {}

EntryHold& EntryHold::operator=(EntryHold&& other) noexcept {
    if (this != &other) {
        // The hold already kept here is given up before the new one is taken over.
        release();
        container_ = std::move(other.container_);
        entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
}

void EntryHold::release() {
    // Both fields are emptied first, so a second release does nothing.
    const ProviderBase* entry = std::exchange(entry_, nullptr);
    ProviderContainer* container = container_.data();
    container_.clear();
    if (!entry || !container || container->isDisposing()) return;
    HoldCounts& holds = HoldCounts::of(*container);
    if (--holds.counts[entry] > 0) return;
    // The queued call tests whether the key is present, so a zero left behind would pass for a
    // live hold.
    holds.counts.erase(entry);
    // Deferred: the last holder may go inside a notification of the very entry.
    QPointer<HoldCounts> guard(&holds);
    QMetaObject::invokeMethod(
        container,
        [container, guard, entry] {
            if (!guard || container->isDisposing() || guard->counts.count(entry)) return;
            container->discard(*entry);
        },
        Qt::QueuedConnection);
}

int entryHoldCount(ProviderContainer& container, const ProviderBase& entry) {
    const auto& counts = HoldCounts::of(container).counts;
    const auto it = counts.find(&entry);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace pelvaro
