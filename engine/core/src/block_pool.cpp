/*
 * Hands out small blocks from per-size free lists, refilled by cutting up large chunks that are
 * never given back. Allocate reuses the latest freed block of the class, else cuts the next one
 * from the newest chunk; Free pushes the block back. Sizes above kMaxBlock go straight to operator
 * new, so Free needs the size that was allocated to take the same route.
 */
#include "engine/core/block_pool.h"

#include <algorithm>
#include <mutex>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every block is a separate operator new allocation, so the tool can catch
// uses after free that recycling would hide.
#define NB_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NB_BLOCK_POOL_OFF 1
#endif
#endif

namespace engine {
namespace {

constexpr std::size_t kLine = 64;
// Must be at least kMaxBlock: a chunk smaller than one block would round down to zero blocks, yet
// Allocate would still hand one out.
constexpr std::size_t kFirstChunk = std::size_t{16} << 10;
constexpr std::size_t kLastChunk = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// 16, 32 and 48 bytes, then every multiple of a cache line up to kMaxBlock.
constexpr std::size_t kSmallClasses = 3;
constexpr std::size_t kClassCount = kSmallClasses + BlockPool::kMaxBlock / kLine;

} // namespace

void* AllocateLarge(std::size_t bytes, std::size_t align) {
    if (bytes < kHugePage) return ::operator new (bytes, std::align_val_t{std::max(align, kLine)});
    // From 2 MiB up the block starts on a huge page boundary; of 5 MiB, the first 4 MiB get the
    // advice below.
    void* block = ::operator new (bytes, std::align_val_t{kHugePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice on the whole huge pages of the block; a refusal is fine.
    madvise(block, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    return block;
}

// Aligned delete must be given the alignment used by new, which is worked out again here, so bytes
// and align must equal those passed to AllocateLarge.
void FreeLarge(void* block, std::size_t bytes, std::size_t align) noexcept {
    ::operator delete (block,
                       std::align_val_t{bytes < kHugePage ? std::max(align, kLine) : kHugePage});
}

#ifndef NB_BLOCK_POOL_OFF
namespace {

// Sizes 0 to 16 give class 0, 33 to 48 class 2, 49 to 64 class 3; 65 gives 3 + 64 / 64 = 4, whose
// blocks are 128 bytes.
std::size_t ClassOf(std::size_t size) {
    if (size <= 48) return size <= 16 ? 0 : (size - 1) / 16;
    return kSmallClasses + (size - 1) / kLine;
}

std::size_t BlockBytes(std::size_t cls) {
    return cls < kSmallClasses ? 16 * (cls + 1) : kLine * (cls - kSmallClasses + 1);
}

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr; // freed blocks, the latest first
    char* next = nullptr;      // the unused rest of the newest chunk
    char* end = nullptr;
    std::size_t chunkBytes = kFirstChunk;
};

struct Pool {
    std::mutex mutex; // objects are made on one thread, but nothing breaks if not
    SizeClass classes[kClassCount];
};

// Never destroyed: blocks may still be freed while static objects are torn down.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

char* NewChunk(std::size_t bytes) {
    return static_cast<char*>(AllocateLarge(bytes, kLine));
}

} // namespace
#endif

#ifdef NB_BLOCK_POOL_OFF
const bool BlockPool::kPooled = false;
#else
const bool BlockPool::kPooled = true;
#endif

void* BlockPool::Allocate(std::size_t size) {
#ifdef NB_BLOCK_POOL_OFF
    return ::operator new (size, std::align_val_t{size >= kLine ? kLine : 16});
#else
    if (size > kMaxBlock) return ::operator new (size, std::align_val_t{kLine});
    Pool& pool = ThePool();
    const std::size_t cls = ClassOf(size);
    const std::size_t bytes = BlockBytes(cls);
    std::lock_guard lock(pool.mutex);
    SizeClass& c = pool.classes[cls];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    if (static_cast<std::size_t>(c.end - c.next) < bytes) {
        c.next = NewChunk(c.chunkBytes);
        // The end is cut to a whole number of blocks: 16384 bytes hold 341 blocks of 48, so the
        // last 16 bytes stay unused.
        c.end = c.next + c.chunkBytes / bytes * bytes;
        c.chunkBytes = std::min(c.chunkBytes * 2, kLastChunk);
    }
    void* block = c.next;
    c.next += bytes;
    return block;
#endif
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
#ifdef NB_BLOCK_POOL_OFF
    ::operator delete (block, std::align_val_t{size >= kLine ? kLine : 16});
#else
    if (size > kMaxBlock) {
        ::operator delete (block, std::align_val_t{kLine});
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    SizeClass& c = pool.classes[ClassOf(size)];
    // The link is written into the freed block itself, overwriting its first bytes; even the
    // smallest class, 16 bytes, has room for it.
    c.free = new (block) FreeBlock{c.free};
#endif
}

} // namespace engine
