#pragma once

// The app's provider container: one place that creates, shares, overrides and
// disposes services and shared state. An entry is a global constant declared
// next to the code it provides:
//
//   inline const Provider<LocalStore> localStoreProvider{
//       "localStoreProvider", [](Ref&) { return std::make_shared<LocalStore>(); }};
//
// Entry kinds: Provider (plain object, created once), StateProvider (a value
// anyone may replace), NotifierProvider (a Notifier holding an immutable state),
// FutureProvider (computed in the background: loading, then data or error) and
// DerivedProvider (computed from watched entries). Family<Kind, Arg> gives one
// entry per argument. Everything runs on the UI thread.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <concepts>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelvaro {

class ProviderContainer;
class ProviderBase;
class Ref;

namespace provider_detail {

template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

class Node {
public:
    Node(ProviderContainer& container, const ProviderBase& provider);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const ProviderBase& provider() const { return provider_; }
    bool isBuilding() const { return building_; }
    bool isBuilt() const { return built_; }
    bool hasDependents() const { return !dependents_.empty(); }

    // First build, or a rebuild after a watched entry changed or an invalidation.
    void build();
    // Runs the disposers, closes the entry's own subscriptions, drops the value.
    void dispose();

    void addDependency(Node& dependency);
    void addDisposer(std::function<void()> fn) { disposers_.push_back(std::move(fn)); }
    void addOwnedSubscription(quint64 id) { ownedSubscriptions_.push_back(id); }
    void removeListener(quint64 id);
    Ref& ref() { return *ref_; }

protected:
    // Computes the value (the first time or again) and publishes it.
    virtual void create(Ref& ref) = 0;
    virtual void releaseValue() = 0;
    virtual void eraseListener(quint64 id) = 0;
    virtual void clearListeners() = 0;
    // Rebuilds the entries that watch this one; called before the listeners run.
    void propagate();
    ProviderContainer& container_;

private:
    void unlinkDependencies();
    void runDisposers();

    const ProviderBase& provider_;
    std::unique_ptr<Ref> ref_;
    std::vector<Node*> dependencies_;
    std::vector<Node*> dependents_;
    std::vector<std::function<void()>> disposers_;
    std::vector<quint64> ownedSubscriptions_;
    bool building_ = false;
    bool built_ = false;
    bool disposed_ = false;
};

template <class T>
class TypedNode : public Node {
public:
    using Node::Node;
    using Listener = std::function<void(const T* previous, const T& next)>;

    virtual const T& current() = 0;

    void addListener(quint64 id, Listener listener) { listeners_.emplace(id, std::move(listener)); }

protected:
    void emitChange(const T* previous, const T& next) {
        propagate();
        const auto snapshot = listeners_;
        for (const auto& [id, listener] : snapshot) {
            if (listeners_.count(id)) listener(previous, next);
        }
    }
    void eraseListener(quint64 id) override { listeners_.erase(id); }
    void clearListeners() override { listeners_.clear(); }

    // Replaces the stored value; an equal value notifies nobody.
    void publish(std::optional<T>& slot, T next) {
        if (!slot) {
            slot.emplace(std::move(next));
            return;
        }
        if (sameValue(*slot, next)) return;
        std::optional<T> previous = std::move(slot);
        slot.emplace(std::move(next));
        emitChange(&*previous, *slot);
    }

private:
    std::map<quint64, Listener> listeners_;
};

}  // namespace provider_detail

// What an entry's create function sees: read other entries, watch them (the
// entry is rebuilt when they change), listen, and register disposers.
class Ref {
public:
    Ref(ProviderContainer& container, provider_detail::Node& node) : container_(&container), node_(&node) {}

    template <class P>
    typename P::Value watch(const P& provider);
    template <class P>
    typename P::Value read(const P& provider);
    // Listens for the lifetime of this build of the entry.
    template <class P, class F>
    void listen(const P& provider, F&& listener, bool fireImmediately = false);
    void onDispose(std::function<void()> fn) { node_->addDisposer(std::move(fn)); }
    ProviderContainer& container() const { return *container_; }

private:
    ProviderContainer* container_;
    provider_detail::Node* node_;
};

// Replaces an entry's create function for one container (tests, start-up).
class Override {
public:
    using Maker = std::function<std::unique_ptr<provider_detail::Node>(ProviderContainer&, const ProviderBase& actual)>;
    Override(const void* target, Maker maker) : target_(target), maker_(std::move(maker)) {}
    const void* target() const { return target_; }
    std::unique_ptr<provider_detail::Node> make(ProviderContainer& c, const ProviderBase& actual) const {
        return maker_(c, actual);
    }

private:
    const void* target_;
    Maker maker_;
};

class ProviderBase {
public:
    explicit ProviderBase(std::string name) : name_(std::move(name)) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const std::string& name() const { return name_; }
    // The family this entry belongs to, if any (family overrides match on it).
    const void* family() const { return family_; }
    virtual std::unique_ptr<provider_detail::Node> makeNode(ProviderContainer& c) const = 0;

protected:
    const void* family_ = nullptr;

private:
    std::string name_;
};

namespace provider_detail {

template <class T>
class ComputedNode : public TypedNode<T> {
public:
    using Create = std::function<T(Ref&)>;
    ComputedNode(ProviderContainer& c, const ProviderBase& p, Create create)
        : TypedNode<T>(c, p), create_(std::move(create)) {}
    const T& current() override { return *value_; }

protected:
    void create(Ref& ref) override { this->publish(value_, create_(ref)); }
    void releaseValue() override { value_.reset(); }

private:
    Create create_;
    std::optional<T> value_;
};

template <class T>
class StateNode : public TypedNode<T> {
public:
    using Create = std::function<T(Ref&)>;
    StateNode(ProviderContainer& c, const ProviderBase& p, Create create)
        : TypedNode<T>(c, p), create_(std::move(create)) {}
    const T& current() override { return *value_; }
    void set(T next) { this->publish(value_, std::move(next)); }

protected:
    void create(Ref& ref) override { this->publish(value_, create_(ref)); }
    void releaseValue() override { value_.reset(); }

private:
    Create create_;
    std::optional<T> value_;
};

}  // namespace provider_detail

// Plain entry: the object is created on first read and then kept.
template <class T>
class Provider : public ProviderBase {
public:
    using Value = std::shared_ptr<T>;
    using CreateResult = std::shared_ptr<T>;
    using Create = std::function<CreateResult(Ref&)>;
    using NodeType = provider_detail::ComputedNode<Value>;

    Provider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}

    std::unique_ptr<provider_detail::Node> makeNode(ProviderContainer& c) const override {
        return makeNodeWith(c, create_);
    }
    std::unique_ptr<provider_detail::Node> makeNodeWith(ProviderContainer& c, Create create) const {
        return std::make_unique<NodeType>(c, *this, std::move(create));
    }
    Override overrideWith(Create create) const {
        return Override(this, [create](ProviderContainer& c, const ProviderBase& actual) {
            return static_cast<const Provider&>(actual).makeNodeWith(c, create);
        });
    }
    Override overrideWithValue(std::shared_ptr<T> value) const {
        return overrideWith([value](Ref&) { return value; });
    }

private:
    Create create_;
};

// Derived entry: a value computed from watched entries, recomputed when they
// change; watchers hear of it only when the result differs.
template <class T>
class DerivedProvider : public ProviderBase {
public:
    using Value = T;
    using CreateResult = T;
    using Create = std::function<T(Ref&)>;
    using NodeType = provider_detail::ComputedNode<T>;

    DerivedProvider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}

    std::unique_ptr<provider_detail::Node> makeNode(ProviderContainer& c) const override {
        return makeNodeWith(c, create_);
    }
    std::unique_ptr<provider_detail::Node> makeNodeWith(ProviderContainer& c, Create create) const {
        return std::make_unique<NodeType>(c, *this, std::move(create));
    }
    Override overrideWith(Create create) const {
        return Override(this, [create](ProviderContainer& c, const ProviderBase& actual) {
            return static_cast<const DerivedProvider&>(actual).makeNodeWith(c, create);
        });
    }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref&) { return value; });
    }

private:
    Create create_;
};

// State entry: holds one value that any reader may replace (ProviderContainer::set).
template <class T>
class StateProvider : public ProviderBase {
public:
    using Value = T;
    using CreateResult = T;
    using Create = std::function<T(Ref&)>;
    using NodeType = provider_detail::StateNode<T>;

    StateProvider(std::string name, Create initial) : ProviderBase(std::move(name)), create_(std::move(initial)) {}

    std::unique_ptr<provider_detail::Node> makeNode(ProviderContainer& c) const override {
        return makeNodeWith(c, create_);
    }
    std::unique_ptr<provider_detail::Node> makeNodeWith(ProviderContainer& c, Create create) const {
        return std::make_unique<NodeType>(c, *this, std::move(create));
    }
    Override overrideWith(Create create) const {
        return Override(this, [create](ProviderContainer& c, const ProviderBase& actual) {
            return static_cast<const StateProvider&>(actual).makeNodeWith(c, create);
        });
    }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref&) { return value; });
    }

private:
    Create create_;
};

// Base of every notifier: an object holding an immutable state that it
// replaces whole. Replacing it with an equal state notifies nobody.
template <class S>
class Notifier {
public:
    using State = S;
    explicit Notifier(S initial) : state_(std::move(initial)) {}
    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    const S& state() const { return state_; }
    bool isDisposed() const { return disposed_; }

    // Called by the container before the notifier is destroyed; override to
    // release timers and subscriptions, then call the base.
    virtual void dispose() {
        disposed_ = true;
        onChange_ = nullptr;
    }

protected:
    void setState(S next) {
        if (disposed_ || provider_detail::sameValue(state_, next)) return;
        S previous = std::exchange(state_, std::move(next));
        if (onChange_) onChange_(previous, state_);
    }

private:
    template <class N>
    friend class NotifierProvider;
    template <class N>
    friend class NotifierNode;
    S state_;
    bool disposed_ = false;
    std::function<void(const S&, const S&)> onChange_;
};

template <class N>
class NotifierNode : public provider_detail::TypedNode<typename N::State> {
public:
    using S = typename N::State;
    using Create = std::function<std::unique_ptr<N>(Ref&)>;
    NotifierNode(ProviderContainer& c, const ProviderBase& p, Create create)
        : provider_detail::TypedNode<S>(c, p), create_(std::move(create)) {}
    const S& current() override { return notifier_->state(); }
    N& notifier() { return *notifier_; }

protected:
    void create(Ref& ref) override {
        std::unique_ptr<N> next = create_(ref);
        if (!next) throw std::logic_error("notifier entry created no notifier");
        next->onChange_ = [this](const S& previous, const S& state) { this->emitChange(&previous, state); };
        std::unique_ptr<N> old = std::exchange(notifier_, std::move(next));
        if (!old) return;
        old->dispose();
        if (!provider_detail::sameValue(old->state(), notifier_->state()))
            this->emitChange(&old->state(), notifier_->state());
    }
    void releaseValue() override {
        if (notifier_) notifier_->dispose();
        notifier_.reset();
    }

private:
    Create create_;
    std::unique_ptr<N> notifier_;
};

// Notifier entry: read gives the notifier's state, ProviderContainer::notifier the object.
template <class N>
class NotifierProvider : public ProviderBase {
public:
    using Value = typename N::State;
    using CreateResult = std::unique_ptr<N>;
    using Create = std::function<CreateResult(Ref&)>;
    using NodeType = NotifierNode<N>;
    using NotifierType = N;

    NotifierProvider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}

    std::unique_ptr<provider_detail::Node> makeNode(ProviderContainer& c) const override {
        return makeNodeWith(c, create_);
    }
    std::unique_ptr<provider_detail::Node> makeNodeWith(ProviderContainer& c, Create create) const {
        return std::make_unique<NodeType>(c, *this, std::move(create));
    }
    Override overrideWith(Create create) const {
        return Override(this, [create](ProviderContainer& c, const ProviderBase& actual) {
            return static_cast<const NotifierProvider&>(actual).makeNodeWith(c, create);
        });
    }

private:
    Create create_;
};

// The value of an asynchronous entry: loading, then data or an error.
template <class T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.value_ = std::move(value);
        return v;
    }
    static AsyncValue error(QString message) {
        AsyncValue v;
        v.error_ = std::move(message);
        return v;
    }

    bool isLoading() const { return !value_ && !error_; }
    bool hasValue() const { return value_.has_value(); }
    bool hasError() const { return error_.has_value(); }
    const T& value() const { return *value_; }
    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    QString error() const { return error_.value_or(QString()); }

    bool operator==(const AsyncValue& o) const {
        if (value_.has_value() != o.value_.has_value() || error_ != o.error_) return false;
        if (!value_) return true;
        return provider_detail::sameValue(*value_, *o.value_);
    }

private:
    std::optional<T> value_;
    std::optional<QString> error_;
};

namespace provider_detail {

inline QString describeException(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

template <class T>
class FutureNode : public TypedNode<AsyncValue<T>> {
public:
    using Create = std::function<QFuture<T>(Ref&)>;
    FutureNode(ProviderContainer& c, const ProviderBase& p, Create create)
        : TypedNode<AsyncValue<T>>(c, p), create_(std::move(create)) {}
    ~FutureNode() override { watcher_.reset(); }
    const AsyncValue<T>& current() override { return *value_; }

protected:
    void create(Ref& ref) override {
        watcher_.reset();
        QFuture<T> future;
        try {
            future = create_(ref);
        } catch (...) {
            this->publish(value_, AsyncValue<T>::error(describeException(std::current_exception())));
            return;
        }
        this->publish(value_, AsyncValue<T>::loading());
        watcher_ = std::make_unique<QFutureWatcher<T>>();
        auto* watcher = watcher_.get();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
            if (watcher_.get() != watcher) return;
            complete(watcher->future());
        });
        watcher->setFuture(future);
    }
    void releaseValue() override {
        watcher_.reset();
        value_.reset();
    }

private:
    void complete(QFuture<T> future) {
        if (future.isCanceled() && future.resultCount() == 0) {
            try {
                future.waitForFinished();
            } catch (...) {
                this->publish(value_, AsyncValue<T>::error(describeException(std::current_exception())));
                return;
            }
            this->publish(value_, AsyncValue<T>::error(QStringLiteral("cancelled")));
            return;
        }
        try {
            this->publish(value_, AsyncValue<T>::data(future.result()));
        } catch (...) {
            this->publish(value_, AsyncValue<T>::error(describeException(std::current_exception())));
        }
    }

    Create create_;
    std::optional<AsyncValue<T>> value_;
    std::unique_ptr<QFutureWatcher<T>> watcher_;
};

}  // namespace provider_detail

// Asynchronous entry: the create function starts the work and returns its future.
template <class T>
class FutureProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using CreateResult = QFuture<T>;
    using Create = std::function<CreateResult(Ref&)>;
    using NodeType = provider_detail::FutureNode<T>;

    FutureProvider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}

    std::unique_ptr<provider_detail::Node> makeNode(ProviderContainer& c) const override {
        return makeNodeWith(c, create_);
    }
    std::unique_ptr<provider_detail::Node> makeNodeWith(ProviderContainer& c, Create create) const {
        return std::make_unique<NodeType>(c, *this, std::move(create));
    }
    Override overrideWith(Create create) const {
        return Override(this, [create](ProviderContainer& c, const ProviderBase& actual) {
            return static_cast<const FutureProvider&>(actual).makeNodeWith(c, create);
        });
    }

private:
    Create create_;
};

// One entry of kind P per argument; the entries are made on first use and live
// as long as the program (their values live in each container).
template <class P, class Arg>
class Family {
public:
    using Create = std::function<typename P::CreateResult(Ref&, const Arg&)>;

    class Member : public P {
    public:
        Member(const Family& family, std::string name, Arg arg)
            : P(std::move(name), [create = family.create_, arg](Ref& ref) { return create(ref, arg); }),
              arg_(std::move(arg)) {
            this->family_ = &family;
        }
        const Arg& argument() const { return arg_; }

    private:
        Arg arg_;
    };

    Family(std::string name, Create create) : name_(std::move(name)), create_(std::move(create)) {}
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    const P& operator()(const Arg& arg) const {
        auto it = members_.find(arg);
        if (it == members_.end())
            it = members_.emplace(arg, std::make_unique<Member>(*this, name_ + "(" + describe(arg) + ")", arg)).first;
        return *it->second;
    }
    const std::string& name() const { return name_; }

    // Overrides every member of the family in one container.
    Override overrideWith(Create create) const {
        return Override(this, [create](ProviderContainer& c, const ProviderBase& actual) {
            const auto& member = static_cast<const Member&>(actual);
            return member.makeNodeWith(c, [create, arg = member.argument()](Ref& ref) { return create(ref, arg); });
        });
    }

private:
    static std::string describe(const Arg& arg) {
        if constexpr (std::is_same_v<Arg, QString>)
            return arg.toStdString();
        else if constexpr (std::is_convertible_v<Arg, std::string>)
            return std::string(arg);
        else if constexpr (std::is_arithmetic_v<Arg>)
            return std::to_string(arg);
        else
            return "…";
    }

    std::string name_;
    Create create_;
    mutable std::map<Arg, std::unique_ptr<Member>> members_;
};

// Closes a listener when destroyed or closed; safe after the container is gone.
class [[nodiscard]] ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer* container, quint64 id);
    ProviderSubscription(ProviderSubscription&& other) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ~ProviderSubscription() { close(); }
    void close();
    bool isActive() const;

private:
    QPointer<ProviderContainer> container_;
    quint64 id_ = 0;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, QObject* parent = nullptr);
    // Disposes every entry it created, the most recently created first.
    ~ProviderContainer() override;

    template <class P>
    typename P::Value read(const P& provider) {
        return typedNode(provider).current();
    }

    template <class N>
    N& notifier(const NotifierProvider<N>& provider) {
        return typedNode(provider).notifier();
    }

    template <class T>
    void set(const StateProvider<T>& provider, T value) {
        typedNode(provider).set(std::move(value));
    }

    template <class T, class F>
    void update(const StateProvider<T>& provider, F&& change) {
        auto& node = typedNode(provider);
        node.set(change(node.current()));
    }

    // Calls the listener with the previous and the next value on every change.
    // The listener takes (const std::optional<V>& previous, const V& next) or (const V& next).
    template <class P, class F>
    ProviderSubscription listen(const P& provider, F&& listener, bool fireImmediately = false) {
        return ProviderSubscription(this, addListener(provider, std::forward<F>(listener), fireImmediately));
    }

    // As listen, for as long as the context object lives.
    template <class P, class F>
    void listen(const P& provider, QObject* context, F&& listener, bool fireImmediately = false) {
        const quint64 id = addListener(provider, std::forward<F>(listener), fireImmediately);
        connect(context, &QObject::destroyed, this, [this, id] { removeListener(id); });
    }

    // For views: the current value now, and onChange(next) on every change while
    // the context object lives.
    template <class P, class F>
    typename P::Value watch(const P& provider, QObject* context, F&& onChange) {
        auto value = read(provider);
        listen(provider, context, [fn = std::forward<F>(onChange)](const typename P::Value& next) { fn(next); });
        return value;
    }

    // Rebuilds the entry from its create function now (watchers hear of the new value).
    void invalidate(const ProviderBase& provider);
    // Drops an entry (its value, listeners and disposers) unless another entry
    // watches it; the next read builds it afresh. Answers whether it was dropped.
    bool discard(const ProviderBase& provider);
    bool exists(const ProviderBase& provider) const { return nodes_.count(&provider) > 0; }
    // True while the destructor disposes the entries: nothing may be read then.
    bool isDisposing() const { return disposing_; }
    // Names of the entries in creation order (for diagnostics and tests).
    std::vector<std::string> createdEntries() const;

private:
    friend class Ref;
    friend class ProviderSubscription;
    friend class provider_detail::Node;

    provider_detail::Node& nodeFor(const ProviderBase& provider);

    template <class P>
    typename P::NodeType& typedNode(const P& provider) {
        return static_cast<typename P::NodeType&>(nodeFor(provider));
    }

    template <class P, class F>
    quint64 addListener(const P& provider, F&& listener, bool fireImmediately) {
        using V = typename P::Value;
        auto& node = typedNode(provider);
        const quint64 id = ++lastListenerId_;
        std::function<void(const V*, const V&)> fn;
        if constexpr (std::is_invocable_v<F, const std::optional<V>&, const V&>) {
            fn = [l = std::forward<F>(listener)](const V* previous, const V& next) {
                l(previous ? std::optional<V>(*previous) : std::optional<V>(), next);
            };
        } else {
            static_assert(std::is_invocable_v<F, const V&>, "listener takes (previous, next) or (next)");
            fn = [l = std::forward<F>(listener)](const V*, const V& next) { l(next); };
        }
        node.addListener(id, fn);
        listenerOwners_[id] = &node;
        if (fireImmediately) fn(nullptr, node.current());
        return id;
    }

    void removeListener(quint64 id);
    void nodeBuilt(provider_detail::Node& node);

    std::map<const void*, Override> overrides_;
    std::map<const ProviderBase*, std::unique_ptr<provider_detail::Node>> nodes_;
    std::vector<provider_detail::Node*> creationOrder_;
    std::map<quint64, provider_detail::Node*> listenerOwners_;
    quint64 lastListenerId_ = 0;
    bool disposing_ = false;
};

template <class P>
typename P::Value Ref::watch(const P& provider) {
    auto& dependency = container_->typedNode(provider);
    node_->addDependency(dependency);
    return dependency.current();
}

template <class P>
typename P::Value Ref::read(const P& provider) {
    return container_->read(provider);
}

template <class P, class F>
void Ref::listen(const P& provider, F&& listener, bool fireImmediately) {
    const quint64 id = container_->addListener(provider, std::forward<F>(listener), fireImmediately);
    node_->addOwnedSubscription(id);
}

}  // namespace pelvaro
