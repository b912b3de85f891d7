/*
 * Runs a graph of values that are built on first use. nodeFor creates and builds a provider's
 * node, or returns the one it has; addDependency links nodes in both directions, and propagate
 * rebuilds the dependents of a node. The container maps listener ids to their nodes, and a
 * ProviderSubscription ends its listener through that id. Teardown disposes nodes in reverse of
 * the order in which their first builds finished.
 */
#include "core/provider_container.h"

#include <QtGlobal>

namespace pelvaro {

namespace provider_detail {

Node::Node(ProviderContainer& container, const ProviderBase& provider)
    : container_(container), provider_(provider), ref_(std::make_unique<Ref>(container, *this)) {}

Node::~Node() = default;

void Node::build() {
    if (building_) throw std::logic_error("provider cycle at " + provider_.name());
    building_ = true;
    const bool first = !built_;
    if (!first) {
        // On a rebuild the disposers and links of the previous run go first, because create sets
        // them up anew.
        runDisposers();
        unlinkDependencies();
    }
    try {
        create(*ref_);
    } catch (...) {
        building_ = false;
        // After a failed first build nodeFor erases the node, so its links must go now. After a
        // failed rebuild the node stays, with the links made so far, and a later build clears
        // them.
        if (first) {
            runDisposers();
            unlinkDependencies();
        }
        throw;
    }
    building_ = false;
    built_ = true;
    // Reported only when finished, so nodes first built inside create come earlier in the creation
    // order.
    if (first) container_.nodeBuilt(*this);
}

void Node::dispose() {
    // The container's destructor can reach a node twice, through the creation order and through
    // the map; the second call does nothing.
    if (disposed_) return;
    disposed_ = true;
    clearListeners();
    runDisposers();
    unlinkDependencies();
    releaseValue();
}

void Node::runDisposers() {
    // Both lists are emptied before their entries run, so a nested call finds nothing to run
    // twice. Disposers run from last to first.
    const auto owned = std::exchange(ownedSubscriptions_, {});
    for (quint64 id : owned) container_.removeListener(id);
    auto disposers = std::exchange(disposers_, {});
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) (*it)();
}

void Node::addDependency(Node& dependency) {
    if (&dependency == this) throw std::logic_error("provider watches itself: " + provider_.name());
    // A second entry in dependents_ would make propagate rebuild this node twice.
    if (std::find(dependencies_.begin(), dependencies_.end(), &dependency) != dependencies_.end()) return;
    dependencies_.push_back(&dependency);
    dependency.dependents_.push_back(this);
}

void Node::unlinkDependencies() {
    for (Node* dependency : std::exchange(dependencies_, {})) {
        auto& list = dependency->dependents_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Node::removeListener(quint64 id) { eraseListener(id); }

void Node::propagate() {
    if (container_.disposing_) return;
    // Each rebuild unlinks and links again and so changes dependents_; the loop therefore walks a
    // copy and checks that the dependent is still linked.
    const auto dependents = dependents_;
    for (Node* dependent : dependents) {
        if (dependent->disposed_ || dependent->building_) continue;
        if (std::find(dependents_.begin(), dependents_.end(), dependent) == dependents_.end()) continue;
        // A failing rebuild is logged, and the remaining dependents still get theirs.
        try {
            dependent->build();
        } catch (const std::exception& e) {
            qWarning("[ProviderContainer] rebuilding %s failed: %s", dependent->provider_.name().c_str(), e.what());
        }
    }
}

}  // namespace provider_detail

ProviderSubscription::ProviderSubscription(ProviderContainer* container, quint64 id) : container_(container), id_(id) {}

ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : container_(std::move(other.container_)), id_(std::exchange(other.id_, 0)) {}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        // Without this the old id would be overwritten and its listener would stay registered. Id
        // 0 means no listener.
        close();
        container_ = std::move(other.container_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ProviderSubscription::close() {
    if (id_ && container_) container_->removeListener(id_);
    id_ = 0;
    container_.clear();
}

bool ProviderSubscription::isActive() const {
    return id_ && container_ && container_->listenerOwners_.count(id_) > 0;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides, QObject* parent) : QObject(parent) {
    for (auto& o : overrides) {
        // Taken before o is moved from. When two overrides share a target, the later one wins.
        const void* target = o.target();
        overrides_.insert_or_assign(target, std::move(o));
    }
}

ProviderContainer::~ProviderContainer() {
    // Stops propagate and discard while the nodes are torn down.
    disposing_ = true;
    while (!creationOrder_.empty()) {
        provider_detail::Node* node = creationOrder_.back();
        creationOrder_.pop_back();
        node->dispose();
    }
    for (auto& [provider, node] : nodes_) node->dispose();
    listenerOwners_.clear();
    nodes_.clear();
}

provider_detail::Node& ProviderContainer::nodeFor(const ProviderBase& provider) {
    if (auto it = nodes_.find(&provider); it != nodes_.end()) {
        // A node in its first build has no finished value, so meeting it again is a cycle: A reads
        // B and B reads A. During a rebuild the node is still handed out.
        if (it->second->isBuilding() && !it->second->isBuilt())
            throw std::logic_error("provider cycle at " + provider.name());
        return *it->second;
    }
    auto o = overrides_.find(&provider);
    // An override of the provider itself wins over one of its family.
    if (o == overrides_.end() && provider.family()) o = overrides_.find(provider.family());
    std::unique_ptr<provider_detail::Node> created =
        o != overrides_.end() ? o->second.make(*this, provider) : provider.makeNode(*this);
    provider_detail::Node& node = *created;
    // Entered before the build so that the cycle check above can find it, and erased on failure so
    // that the next call starts afresh.
    nodes_.emplace(&provider, std::move(created));
    try {
        node.build();
    } catch (...) {
        nodes_.erase(&provider);
        throw;
    }
    return node;
}

void ProviderContainer::nodeBuilt(provider_detail::Node& node) { creationOrder_.push_back(&node); }

void ProviderContainer::invalidate(const ProviderBase& provider) {
    auto it = nodes_.find(&provider);
    // A provider without a node needs nothing, as its first use will build it. An existing node is
    // rebuilt at once, not on the next read.
    if (it == nodes_.end() || it->second->isBuilding()) return;
    it->second->build();
}

bool ProviderContainer::discard(const ProviderBase& provider) {
    auto it = nodes_.find(&provider);
    if (it == nodes_.end() || disposing_) return false;
    provider_detail::Node* node = it->second.get();
    if (node->isBuilding() || node->hasDependents()) return false;
    // listenerOwners_ and creationOrder_ hold plain pointers to the node, so their entries must go
    // before it is destroyed. A subscription closed later finds no id and does nothing.
    for (auto l = listenerOwners_.begin(); l != listenerOwners_.end();)
        l = l->second == node ? listenerOwners_.erase(l) : std::next(l);
    creationOrder_.erase(std::remove(creationOrder_.begin(), creationOrder_.end(), node), creationOrder_.end());
    node->dispose();
    nodes_.erase(it);
    return true;
}

void ProviderContainer::removeListener(quint64 id) {
    auto it = listenerOwners_.find(id);
    if (it == listenerOwners_.end()) return;
    it->second->removeListener(id);
    listenerOwners_.erase(it);
}

std::vector<std::string> ProviderContainer::createdEntries() const {
    std::vector<std::string> names;
    // Names come in the order in which the first builds finished; discarded nodes are absent.
    for (const auto* node : creationOrder_) names.push_back(node->provider().name());
    return names;
}

}  // namespace pelvaro

#include "moc_provider_container.cpp"
