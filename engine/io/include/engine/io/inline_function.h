#pragma once
// A copyable callable that keeps its target inside the object when the target fits in `Size`
// bytes, and on the heap otherwise.
//
// Field tables turn every value of a document into a setter, and a template keeps its setters
// and applies them to every copy it builds, so each field of each document read makes one (and
// copying a template copies them all). std::function of the standard library keeps only 16
// bytes of trivially copyable target inside; a setter holding a string, a list or another
// setter went to the heap, and those allocations and their frees were a visible part of every
// start. The sizes used by the setters are chosen so that the targets of the field codecs fit.
// No Debian library offers a small-buffer function of this kind, hence this one.

#include "engine/core/assert.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Size> class InlineFunction;

/// A callable of signature R(A...) with `Size` bytes of inline storage. Like std::function it
/// is copyable, may be empty (calling an empty one asserts) and calls its target as an lvalue.
template <class R, class... A, std::size_t Size> class InlineFunction<R(A...), Size> {
public:
    /// An empty function.
    InlineFunction() noexcept = default;
    /// An empty function.
    InlineFunction(std::nullptr_t) noexcept {}

    /// A function calling a copy of `f`.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, A...> &&
             std::is_copy_constructible_v<std::decay_t<F>>) InlineFunction(F&& f) {
        using T = std::decay_t<F>;
        if constexpr (kFitsInline<T>) {
            ::new (static_cast<void*>(storage_)) T(std::forward<F>(f));
            ops_ = &kInlineOps<T>;
        } else {
            *reinterpret_cast<T**>(storage_) = new T(std::forward<F>(f));
            ops_ = &kHeapOps<T>;
        }
    }

    InlineFunction(const InlineFunction& other) : ops_(other.ops_) {
        if (ops_) ops_->copy(storage_, other.storage_);
    }
    InlineFunction(InlineFunction&& other) noexcept : ops_(other.ops_) {
        if (ops_) {
            ops_->move(storage_, other.storage_);
            other.ops_ = nullptr;
        }
    }
    InlineFunction& operator=(const InlineFunction& other) {
        if (this != &other) {
            InlineFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_) {
                other.ops_->move(storage_, other.storage_);
                ops_ = other.ops_;
                other.ops_ = nullptr;
            }
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InlineFunction() { Reset(); }

    /// True when there is a target.
    explicit operator bool() const noexcept { return ops_ != nullptr; }

    /// Calls the target; asserts when empty.
    R operator()(A... args) const {
        NB_ASSERT(ops_, "call of an empty InlineFunction");
        return ops_->call(const_cast<unsigned char*>(storage_), std::forward<A>(args)...);
    }

private:
    struct Ops {
        R (*call)(void* storage, A&&... args);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from) noexcept; // leaves `from` destroyed
        void (*destroy)(void* storage) noexcept;
    };

    template <class T>
    static constexpr bool
        kFitsInline = sizeof(T) <= Size &&
                      alignof(T) <= alignof(void*) && std::is_nothrow_move_constructible_v<T>;

    template <class T> static T& Inline(void* s) { return *std::launder(static_cast<T*>(s)); }
    template <class T> static T*& Pointer(void* s) { return *static_cast<T**>(s); }

    template <class T>
    static constexpr Ops kInlineOps = {
        [](void* s, A&&... args) -> R { return Inline<T>(s)(std::forward<A>(args)...); },
        [](void* to, const void* from) { ::new (to) T(Inline<T>(const_cast<void*>(from))); },
        [](void* to, void* from) noexcept {
            ::new (to) T(std::move(Inline<T>(from)));
            Inline<T>(from).~T();
        },
        [](void* s) noexcept { Inline<T>(s).~T(); },
    };
    template <class T>
    static constexpr Ops kHeapOps = {
        [](void* s, A&&... args) -> R { return (*Pointer<T>(s))(std::forward<A>(args)...); },
        [](void* to, const void* from) {
            Pointer<T>(to) = new T(*Pointer<T>(const_cast<void*>(from)));
        },
        [](void* to, void* from) noexcept { Pointer<T>(to) = Pointer<T>(from); },
        [](void* s) noexcept { delete Pointer<T>(s); },
    };

    void Reset() noexcept {
        if (ops_) {
            ops_->destroy(storage_);
            ops_ = nullptr;
        }
    }

    static_assert(Size >= sizeof(void*), "room for at least the heap pointer");
    alignas(void*) unsigned char storage_[Size];
    const Ops* ops_ = nullptr;
};

} // namespace engine
