// The block pool: aligned, distinct blocks; freed blocks reused; blocks of one size made one
// after the other side by side (what lets a frame stream thousands of objects).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/runtime.h"
#include "test_components.h"

using namespace engine;

namespace {

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(BlockPool, BlocksOfEverySizeAreAlignedDistinctAndWhole) {
    for (const std::size_t size : {1, 16, 17, 40, 48, 49, 64, 100, 320, 1000, 1024, 1025, 5000}) {
        SCOPED_TRACE(size);
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i) {
            void* b = BlockPool::Allocate(size);
            ASSERT_EQ(Address(b) % (size >= 64 ? 64 : 16), 0u);
            std::memset(b, i, size); // the whole block is usable (the sanitizer build checks)
            blocks.push_back(b);
        }
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[size - 1], i); // none overlaps
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (void* b : blocks)
            BlockPool::Free(b, size);
    }
    BlockPool::Free(nullptr, 64); // like delete of null
}

TEST(BlockPool, AFreedBlockIsTheNextOneHandedOutForItsSize) {
    if (!BlockPool::kPooled) GTEST_SKIP() << "the sanitizer build uses the general heap";
    void* a = BlockPool::Allocate(200);
    void* b = BlockPool::Allocate(200);
    BlockPool::Free(a, 200);
    BlockPool::Free(b, 200);
    EXPECT_EQ(BlockPool::Allocate(250), b); // the same 256-byte class, latest freed first
    EXPECT_EQ(BlockPool::Allocate(200), a);
    BlockPool::Free(a, 200);
    BlockPool::Free(b, 250);
}

TEST(BlockPool, BlocksMadeOneAfterTheOtherSitSideBySide) {
    if (!BlockPool::kPooled) GTEST_SKIP() << "the sanitizer build uses the general heap";
    // A size no engine type has, so that hardly any freed block of it is waiting; the run may
    // still cross from one chunk to the next once.
    constexpr std::size_t kSize = 900; // a 960-byte block
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(BlockPool::Allocate(kSize));
    int adjacent = 0;
    for (std::size_t i = 1; i < blocks.size(); ++i)
        adjacent += Address(blocks[i]) == Address(blocks[i - 1]) + 960;
    EXPECT_GE(adjacent, 60);
    for (void* b : blocks)
        BlockPool::Free(b, kSize);
}

// Objects and components are returned with their own size (components through their virtual
// destructor), so the next one of the same type takes the block of the last one destroyed.
TEST(BlockPool, ADestroyedObjectsBlocksGoToTheNextObjectOfItsKind) {
    if (!BlockPool::kPooled) GTEST_SKIP() << "the sanitizer build uses the general heap";
    Runtime rt;
    GameObject& first = rt.scene().CreateObject("first");
    Component* firstProbe = &first.AddComponent<coretest::Probe>();
    const void* firstObject = &first;
    rt.scene().Destroy(first);
    rt.Step();
    GameObject& second = rt.scene().CreateObject("second");
    EXPECT_EQ(&second, firstObject);
    EXPECT_EQ(&second.AddComponent<coretest::Probe>(), firstProbe);
    EXPECT_EQ(Address(&second) % 64, 0u);
}

} // namespace
