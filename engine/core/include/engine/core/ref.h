#pragma once
// Non-owning references to scene objects and components.
//
// Every object and component carries a shared lifetime token. A Ref keeps the token, not the
// target, so once the target's destruction has taken effect (end of the frame in which Destroy
// was called) the Ref compares as missing instead of dangling. Refs are how anything keeps hold
// of a scene object across frames; raw pointers are for the duration of one call only.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/assert.h"
#include "engine/core/block_pool.h"

namespace engine {

/// Shared by an object or component and every Ref to it; `alive` drops to false when the
/// target's destruction takes effect.
struct LifeToken {
    bool alive = true;
};

/// A new token. Tokens come from the block pool: a frame checks thousands of them, each next to
/// the ones made just before and after it.
inline std::shared_ptr<LifeToken> MakeLifeToken() {
    return std::allocate_shared<LifeToken>(BlockAllocator<LifeToken>{});
}

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Refers to `target` (may be null). The target must be alive.
    Ref(T* target) : ptr_(target) {
        if (target) token_ = target->Lifetime();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Get()) {
        if (ptr_) token_ = other.Token();
    }

    /// True while the target exists (its destruction has not taken effect).
    bool IsAlive() const { return ptr_ && token_->alive; }
    explicit operator bool() const { return IsAlive(); }
    /// The target, or null when missing.
    T* Get() const { return IsAlive() ? ptr_ : nullptr; }
    T* operator->() const {
        NB_ASSERT(IsAlive(), "use of a missing reference");
        return ptr_;
    }
    T& operator*() const {
        NB_ASSERT(IsAlive(), "use of a missing reference");
        return *ptr_;
    }
    /// Forgets the target.
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    const std::shared_ptr<const LifeToken>& Token() const { return token_; }

    /// Two refs are equal when they name the same live target or are both missing.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.IsAlive(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const LifeToken> token_;
};

} // namespace engine
