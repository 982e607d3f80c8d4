// Events with listeners bound to an owner component.
#pragma once

#include <deque>
#include <functional>

#include "platform/GameObject.h"

namespace ink {

/// An event: Fire calls every listener at once, in subscription order.
/// A listener whose owner's object has been destroyed is skipped. Listeners
/// are never removed by game code; the event forgets dead ones on its own,
/// which nobody can observe.
template <class... Args>
class Event {
public:
    /// What Fire calls, with its arguments.
    using Listener = std::function<void(Args...)>;

    /// Adds `listener`, owned by `owner`. Bind a virtual method through a
    /// lambda that calls it, so that the override runs.
    void Subscribe(Component& owner, Listener listener) {
        listeners_.push_back({Ref<Component>(owner), std::move(listener)});
    }
    /// Calls every listener that was subscribed before this call, in order.
    /// Listeners added while firing wait for the next Fire.
    void Fire(Args... args) {
        ++firing_;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& entry = listeners_[i];
            if (entry.owner)
                entry.call(args...);
        }
        if (--firing_ == 0)
            ForgetDead();
    }
    /// Listeners whose owners are alive.
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& l : listeners_)
            n += l.owner ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        Ref<Component> owner;
        Listener call;
    };
    void ForgetDead() {
        if (listeners_.size() < 64)
            return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.owner; });
    }

    /// A deque, so that a listener subscribing more while it runs leaves
    /// the entries being called where they are.
    std::deque<Entry> listeners_;
    int firing_ = 0;
};

}  // namespace ink
