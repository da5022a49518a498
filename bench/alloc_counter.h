#pragma once
// Heap allocation counting for benchmark programs.
//
// Including this header replaces the program's global operator new and delete (every form:
// plain, array, nothrow, aligned, sized) with versions that count each allocation and then
// forward to malloc / free, so every allocation of the program is seen: the engine's, the
// standard library's and the benchmark library's. The replacements are definitions, so include
// the header in exactly ONE source file of a program (a *_bench.cpp is one program).
//
// Read the counters around the code being measured:
//
//   const nb::bench::AllocationCounts before = nb::bench::Allocations();
//   RunTheFrame();
//   const nb::bench::AllocationCounts made = nb::bench::Allocations() - before;
//
// A benchmark may also install a probe, a function asked on every allocation whether that
// allocation belongs to a category it wants to see apart (object creation, say); those are
// counted in `probed` as well as in `allocations`. The probe runs inside operator new: it must
// not allocate and must be cheap. The counters are relaxed atomics, so an allocation on another
// thread is still counted without a data race; the counts are meant for one measuring thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace nb::bench {

/// Counts since the start of the program (or a difference of two such snapshots).
struct AllocationCounts {
    std::uint64_t allocations = 0; ///< calls of any operator new that returned memory
    std::uint64_t probed = 0;      ///< of those, the ones during which the probe said true
    std::uint64_t frees = 0;       ///< calls of any operator delete with a non-null pointer
    std::uint64_t bytes = 0;       ///< bytes asked for by those allocations

    friend AllocationCounts operator-(const AllocationCounts& a, const AllocationCounts& b) {
        return {a.allocations - b.allocations, a.probed - b.probed, a.frees - b.frees,
                a.bytes - b.bytes};
    }
};

/// Answers "does the allocation being made now belong to the probed category?".
using AllocationProbe = bool (*)();

namespace detail {
inline std::atomic<std::uint64_t> allocations{0};
inline std::atomic<std::uint64_t> probed{0};
inline std::atomic<std::uint64_t> frees{0};
inline std::atomic<std::uint64_t> bytes{0};
inline std::atomic<AllocationProbe> probe{nullptr};

inline void CountAllocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
    if (AllocationProbe p = probe.load(std::memory_order_relaxed); p && p())
        probed.fetch_add(1, std::memory_order_relaxed);
}

inline void* Allocate(std::size_t size) {
    // malloc(0) may return null; operator new must return a unique pointer.
    void* p = std::malloc(size ? size : 1);
    if (p) CountAllocation(size);
    return p;
}

inline void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded);
    if (p) CountAllocation(size);
    return p;
}

// Every operator new above gets its memory from malloc or aligned_alloc, so free is the right
// release for all of them; the compiler, seeing a replaced operator delete inlined next to a
// new-expression, would warn otherwise.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
inline void Free(void* p) noexcept {
    if (!p) return;
    frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace detail

/// The counts so far.
inline AllocationCounts Allocations() {
    return {detail::allocations.load(std::memory_order_relaxed),
            detail::probed.load(std::memory_order_relaxed),
            detail::frees.load(std::memory_order_relaxed),
            detail::bytes.load(std::memory_order_relaxed)};
}

/// Installs `probe` (null removes it); returns the previous one.
inline AllocationProbe SetAllocationProbe(AllocationProbe probe) {
    return detail::probe.exchange(probe, std::memory_order_relaxed);
}

} // namespace nb::bench

// ---- The replacements (one definition per program: see the file comment) ----

void* operator new(std::size_t size) {
    if (void* p = nb::bench::detail::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = nb::bench::detail::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return nb::bench::detail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return nb::bench::detail::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = nb::bench::detail::AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = nb::bench::detail::AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return nb::bench::detail::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return nb::bench::detail::AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete[](void* p) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    nb::bench::detail::Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    nb::bench::detail::Free(p);
}
