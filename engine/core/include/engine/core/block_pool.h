#pragma once
// Blocks for the engine's small records that a frame visits by the thousand: scene objects,
// components, their lifetime tokens, and the tween module's additive channels and nodes.
//
// The general heap places each of them wherever a block of its size happens to be free, among
// names, vectors and the sequences made with them, so that a frame walking ten thousand objects
// reads a few bytes out of every kilobyte. Here each size (rounded up to 16 bytes, or to a cache
// line from 64 on) has its own chunks, handed out in order: records of one size made one after
// the other sit side by side, which is how a frame reads them, and the memory system streams
// them instead of waiting on each. Freed blocks are reused first (the latest freed first), so
// spawning and destroying does not grow the chunks.
//
// Chunks grow from 16 KiB to 4 MiB and are never given back; those of 2 MiB and more are
// aligned to 2 MiB and offered to the kernel for huge pages (madvise), so that tens of
// thousands of objects do not cost a page walk every few of them. Sizes above kMaxBlock go to the
// general heap. A build with the address sanitizer sends every block to the general heap, so that
// it keeps seeing each one apart.
//
// Written here rather than taken from a library: it needs a few dozen lines on top of the
// standard allocator (its chunks come from operator new, so heap counters still see them), and
// the placement policy (by size, in creation order, huge-page chunks) is the point of it.

#include <cstddef>
#include <memory>

namespace engine {

class BlockPool {
public:
    /// Largest block served from the pool's chunks, bytes.
    static constexpr std::size_t kMaxBlock = 1024;
    /// False in a build with the address sanitizer, where every block is the general heap's.
    static const bool kPooled;

    /// A block of at least `size` bytes, aligned to 16 (to 64 from 64 bytes on).
    static void* Allocate(std::size_t size);
    /// Returns a block from Allocate; `size` is the size it was asked for.
    static void Free(void* block, std::size_t size) noexcept;
};

/// A standard allocator on BlockPool (for std::allocate_shared).
template <class T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const BlockAllocator<U>&) const { return true; }
};

/// Large arrays that a frame walks from end to end (the tween manager's list of top-level
/// tweens): from 2 MiB on, they are aligned to 2 MiB and offered to the kernel for huge pages,
/// like the pool's large chunks. Smaller ones are ordinary heap blocks.
void* AllocateLarge(std::size_t bytes, std::size_t align);
void FreeLarge(void* block, std::size_t bytes, std::size_t align) noexcept;

/// A standard allocator on AllocateLarge (for std::vector).
template <class T> struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U> LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T), alignof(T)); }
    template <class U> bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};

} // namespace engine
