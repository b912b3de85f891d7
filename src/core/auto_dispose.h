#pragma once

// Family entries that end with their last holder. A view that shows an entry
// takes an EntryHold on it; when the last hold of a container goes, the entry
// is discarded once the event loop turns, unless a new hold took it up
// meanwhile. The next use builds it afresh.

#include "core/provider_container.h"

namespace pelvaro {

class EntryHold {
public:
    EntryHold() = default;
    EntryHold(ProviderContainer& container, const ProviderBase& entry);
    EntryHold(EntryHold&& other) noexcept;
    EntryHold& operator=(EntryHold&& other) noexcept;
    EntryHold(const EntryHold&) = delete;
    EntryHold& operator=(const EntryHold&) = delete;
    ~EntryHold() { release(); }
    void release();

private:
    QPointer<ProviderContainer> container_;
    const ProviderBase* entry_ = nullptr;
};

// How many holds an entry has in a container (tests and diagnostics).
int entryHoldCount(ProviderContainer& container, const ProviderBase& entry);

template <class P, class Arg>
class AutoDisposeFamily {
public:
    using Inner = Family<P, Arg>;
    AutoDisposeFamily(std::string name, typename Inner::Create create) : inner_(std::move(name), std::move(create)) {}
    const P& operator()(const Arg& arg) const { return inner_(arg); }
    Override overrideWith(typename Inner::Create create) const { return inner_.overrideWith(std::move(create)); }
    // The entry for arg, held for as long as the returned hold lives.
    EntryHold hold(ProviderContainer& container, const Arg& arg) const { return EntryHold(container, inner_(arg)); }

private:
    Inner inner_;
};

}  // namespace pelvaro
