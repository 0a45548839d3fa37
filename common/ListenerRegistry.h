#pragma once

#include <map>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>

// A small observer framework. A registry keeps the listeners of one source and
// calls, for each event, the listener operation bound to the event's type.
// Registry and listener know each other both ways: whichever is destroyed
// first removes itself from the other, so neither keeps a dangling pointer.
namespace cxxext {

class abstract_listener {
public:
    virtual ~abstract_listener() = default;
};

// What a listener needs of a registry to leave it; the registry is typed by the
// listener interface, which the listener's own base does not know.
class registry_link {
public:
    virtual void detach(abstract_listener* listener) = 0;

protected:
    ~registry_link() = default;
};

template <typename L> class registry;

// Base of a listener interface receiving events of type E.
template <typename E> class listener : public abstract_listener {
public:
    using event_type = E;

    listener() = default;
    // A copy is a new listener, registered nowhere.
    listener(const listener&) : abstract_listener() {}
    listener& operator=(const listener&) { return *this; }

    // Runs after the derived part is gone: an owner whose listener is called on
    // another thread removes it before tearing it down. The set is taken out
    // before detaching, because detaching takes each registry's lock and a
    // registry takes this listener's lock while holding its own. A registry
    // and a listener of it must not be destroyed at the same time on two
    // threads.
    ~listener() override {
        std::set<registry_link*> links;
        {
            std::lock_guard lock(links_mutex_);
            links.swap(registries_);
        }
        for (registry_link* link : links)
            link->detach(this);
    }

private:
    template <typename L> friend class registry;

    void link(registry_link* r) {
        std::lock_guard lock(links_mutex_);
        registries_.insert(r);
    }

    void unlink(registry_link* r) {
        std::lock_guard lock(links_mutex_);
        registries_.erase(r);
    }

    // One listener may sit in several registries changed on different
    // threads, each under its own lock; this lock orders their changes.
    std::mutex links_mutex_;
    std::set<registry_link*> registries_;
};

// The record a source hands to its listeners; not kept by the registry.
template <typename Source, typename Type, typename Arg> struct event {
    event(Source* source, Type type, Arg argument) : source(source), type(type), argument(argument) {}

    Source* source;
    Type type;
    Arg argument;
};

// The listeners of one source; owns none of them. Notification runs on the
// notifying thread under the registry's lock, which is recursive so that a
// listener may notify again; a listener must not add or remove listeners of the
// registry that is calling it.
template <typename L> class registry : private registry_link {
public:
    using event_type = typename L::event_type;
    using type_value = std::remove_cv_t<decltype(std::declval<event_type>().type)>;
    using operation = void (L::*)(const event_type&);

    registry() = default;
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;
    virtual ~registry() { clear(); }

    // True when the listener was not yet registered.
    bool add(L* l) {
        std::lock_guard lock(mutex_);
        listener<event_type>* base = l;
        base->link(this);
        return listeners_.emplace(base, l).second;
    }

    // True when the listener was registered.
    bool remove(L* l) {
        std::lock_guard lock(mutex_);
        listener<event_type>* base = l;
        base->unlink(this);
        return listeners_.erase(base) != 0;
    }

    // Calls every listener once through the operation bound to the event's
    // type, or through the default operation. False for a null event and when
    // no operation applies; an exception of a listener passes on.
    bool notify(const event_type* e) {
        if (e == nullptr)
            return false;
        std::lock_guard lock(mutex_);
        const auto bound = bindings_.find(e->type);
        const operation op = bound != bindings_.end() ? bound->second : default_;
        if (op == nullptr)
            return false;
        for (const auto& entry : listeners_)
            (entry.second->*op)(*e);
        return true;
    }

    // A type already bound keeps its first operation.
    bool bind(type_value type, operation op) {
        std::lock_guard lock(mutex_);
        bindings_.emplace(type, op);
        return true;
    }

    bool set_default(operation op) {
        std::lock_guard lock(mutex_);
        default_ = op;
        return true;
    }

    // Called by a listener's destructor: forgets the listener without touching
    // it, since its derived part is already gone.
    void detach(abstract_listener* l) override {
        std::lock_guard lock(mutex_);
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (static_cast<abstract_listener*>(it->first) == l) {
                listeners_.erase(it);
                return;
            }
        }
    }

    void clear() {
        std::lock_guard lock(mutex_);
        for (const auto& entry : listeners_)
            entry.first->unlink(this);
        listeners_.clear();
    }

private:
    // Keyed by the listener base, which stays valid while the listener is
    // destroyed; the interface pointer is only used for calls.
    std::map<listener<event_type>*, L*> listeners_;
    std::map<type_value, operation> bindings_;
    operation default_ = nullptr;
    std::recursive_mutex mutex_;
};

} // namespace cxxext
