#pragma once
// ListenerEvent: an ordered list of listeners with zero or one argument.
//
// Raising the event calls every listener in subscription order, synchronously. A listener
// bound to an owner (an object or component) is skipped once the owner's destruction has taken
// effect. Listeners added while the event is being raised are not called by that raise.
// Listeners are never removed: the event dies with whoever holds it.

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/ref.h"

namespace engine {

template <class... Args> class ListenerEvent {
    static_assert(sizeof...(Args) <= 1, "a ListenerEvent takes zero or one argument");

public:
    using Fn = std::function<void(Args...)>;

    /// Adds a listener that lives as long as `owner` (any object or component).
    template <class Owner> void AddListener(const Owner& owner, Fn fn) {
        listeners_.push_back({owner.Lifetime(), std::move(fn)});
    }
    /// Adds a member function of a component or object as a listener owned by it.
    template <class C> void AddListener(C* owner, void (C::*method)(Args...)) {
        listeners_.push_back(
            {owner->Lifetime(), [owner, method](Args... a) { (owner->*method)(a...); }});
    }
    /// Adds a listener with no owner: it is never skipped.
    void AddListener(Fn fn) { listeners_.push_back({nullptr, std::move(fn)}); }

    /// Calls the listeners in order (those present when the raise began).
    void Invoke(Args... args) const {
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Listener& l = listeners_[i];
            if (l.owner && !l.owner->alive) continue;
            l.fn(args...);
        }
    }
    std::size_t ListenerCount() const { return listeners_.size(); }

private:
    struct Listener {
        std::shared_ptr<const LifeToken> owner;
        Fn fn;
    };
    // A deque keeps references stable while listeners subscribe during a raise.
    std::deque<Listener> listeners_;
};

} // namespace engine
