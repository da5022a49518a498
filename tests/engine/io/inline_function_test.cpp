#include "engine/io/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace engine {
namespace {

using Small = InlineFunction<int(int), 24>;

// Counts the live copies of a target, so a leak or a double destruction shows.
struct Counted {
    std::shared_ptr<int> live = std::make_shared<int>(0);
    int add = 0;
    explicit Counted(int a) : add(a) {}
    int operator()(int x) const { return x + add; }
};

struct Big {
    std::array<long, 8> values{};
    std::string text = "a text longer than the small string buffer";
    int operator()(int x) const { return x + static_cast<int>(values[7] + text.size()); }
};

TEST(InlineFunctionTest, CallsCopiesAndMovesInlineAndHeapTargets) {
    Counted counted(5);
    std::weak_ptr<int> alive = counted.live;
    Big big;
    big.values[7] = 1;
    const int bigExtra = 1 + static_cast<int>(big.text.size());
    {
        Small inlineTarget = counted;
        Small heapTarget = big; // larger than 24 bytes: kept on the heap
        counted = Counted(0);   // the function keeps its own copy
        EXPECT_EQ(inlineTarget(1), 6);
        EXPECT_EQ(heapTarget(1), 1 + bigExtra);

        Small copy = inlineTarget;
        Small heapCopy = heapTarget;
        Small moved = std::move(inlineTarget);
        EXPECT_FALSE(inlineTarget);
        EXPECT_EQ(copy(2) + moved(2) + heapCopy(0), 14 + bigExtra);

        copy = heapTarget; // inline -> heap
        heapCopy = moved;  // heap -> inline
        EXPECT_EQ(copy(0), bigExtra);
        EXPECT_EQ(heapCopy(0), 5);
        moved = nullptr;
        EXPECT_FALSE(moved);
        EXPECT_FALSE(alive.expired());
    }
    EXPECT_TRUE(alive.expired()) << "every copy of the target was destroyed";
}

TEST(InlineFunctionTest, EmptyByDefault) {
    Small f;
    EXPECT_FALSE(f);
    f = [](int x) { return x * 2; };
    ASSERT_TRUE(f);
    EXPECT_EQ(f(21), 42);
}

} // namespace
} // namespace engine
