/*
 * Checks the seeded random generator and the services an application shares: platform name,
 * network state, a random sequence and exit callbacks. Seeding fixes every later draw, so the
 * tests compare exact values or replay a sequence after seeding again. Exit is a one-way step:
 * subscribers registered before or during the first NotifyExit run once, in order, and later calls
 * run nothing. Most tests build their own objects, while App() needs a live Runtime.
 */
#include "engine/core/runtime.h"
#include "engine/io/app_services.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace engine {
namespace {

// Reference values computed apart from this code from the published splitmix64 and
// xoshiro256** algorithms. If these change, every recorded seeded run changes with them.
TEST(RandomTest, MatchesTheReferenceGeneratorSoSeededRunsReplayEverywhere) {
    Random zero(0);
    EXPECT_EQ(zero.Next(), 0x99ec5f36cb75f2b4ull);
    EXPECT_EQ(zero.Next(), 0xbf6e1f784956452aull);
    EXPECT_EQ(zero.Next(), 0x1a5f849d4933e6e0ull);

    // Pins the way raw output is turned into a range, apart from the raw output itself: a
    // different reduction would change recorded runs even with Next() intact.
    Random rng(42);
    std::vector<int> got;
    for (int i = 0; i < 10; ++i)
        got.push_back(rng.RandomRange(0, 100));
    EXPECT_EQ(got, (std::vector<int>{42, 2, 9, 93, 76, 84, 54, 7, 58, 85}));

    rng.Seed(42);
    EXPECT_EQ(rng.RandomRange(INT_MIN, INT_MAX), -1582902716);
    EXPECT_EQ(rng.RandomRange(INT_MIN, INT_MAX), 1310069764);
}

TEST(RandomTest, SameSeedGivesSameSequenceAndReseedingRestartsIt) {
    // The generator with another seed guards against one that ignores its seed, which would pass
    // the equality check alone.
    Random a(7), b(7), other(8);
    std::vector<int> first, second, different;
    for (int i = 0; i < 200; ++i) {
        first.push_back(a.RandomRange(-1000, 1000));
        second.push_back(b.RandomRange(-1000, 1000));
        different.push_back(other.RandomRange(-1000, 1000));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, different);

    // This generator has already made 200 draws, so matching first again proves that seeding
    // clears all its progress.
    a.Seed(7);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(a.RandomRange(-1000, 1000), first[i]) << "draw " << i;
}

struct RangeCase {
    int minInclusive;
    int maxExclusive;
};

TEST(RandomTest, StaysInsideTheRangeAndCoversItEvenly) {
    // Includes a range of one value, ranges below and across zero, and both ends of int, where
    // careless arithmetic on the bounds would overflow.
    const RangeCase cases[] = {{0, 1},
                               {0, 2},
                               {-5, 5},
                               {3, 10},
                               {-100, -97},
                               {INT_MIN, INT_MIN + 3},
                               {INT_MAX - 4, INT_MAX}};
    Random rng(123);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minInclusive) + ".." + std::to_string(c.maxExclusive));
        const int span = c.maxExclusive - c.minInclusive;
        // Each value is expected 5000 times, so a range of 10 takes 50000 draws. The margin of 500
        // below is at least seven standard deviations, and the fixed seed makes the outcome
        // repeat.
        const int draws = 5000 * span;
        std::map<int, int> counts;
        for (int i = 0; i < draws; ++i) {
            const int v = rng.RandomRange(c.minInclusive, c.maxExclusive);
            ASSERT_GE(v, c.minInclusive);
            ASSERT_LT(v, c.maxExclusive);
            ++counts[v];
        }
        ASSERT_EQ(static_cast<int>(counts.size()), span) << "some value never came up";
        for (const auto& [value, count] : counts) {
            EXPECT_GT(count, 4500) << value;
            EXPECT_LT(count, 5500) << value;
        }
    }
}

TEST(RandomTest, WidestRangeReachesBothEndsOfTheIntegers) {
    Random rng(5);
    int quarters[4] = {};
    for (int i = 0; i < 40000; ++i) {
        // Held in 64 bits because v - INT_MIN can reach almost 2^32, too much for an int. Shifting
        // by 30 then gives the quarter: v = 0 becomes 2^31 >> 30 = 2.
        const int64_t v = rng.RandomRange(INT_MIN, INT_MAX);
        ++quarters[(v - INT_MIN) >> 30];
    }
    for (int q : quarters) {
        EXPECT_GT(q, 9000);
        EXPECT_LT(q, 11000);
    }
}

TEST(RandomTest, EmptyRangeGivesItsBound) {
    Random rng;
    // Equal bounds are allowed and give that bound, although the upper one is otherwise excluded.
    EXPECT_EQ(rng.RandomRange(4, 4), 4);
    EXPECT_EQ(rng.RandomRange(INT_MIN, INT_MIN), INT_MIN);
}

TEST(RandomDeathTest, ReversedRangeIsAProgrammerError) {
    Random rng;
    // The call runs in a child process, which must die with this text in its error output.
    EXPECT_DEATH(rng.RandomRange(5, 4), "minInclusive <= maxExclusive");
}

TEST(AppServicesTest, DefaultsDescribeTheDesktopAndEverythingIsSettable) {
    AppServices app;
    EXPECT_EQ(app.Platform(), "Linux");
    EXPECT_TRUE(app.IsInternetReachable());

    app.SetPlatform(AppServices::kIos);
    app.SetInternetReachable(false);
    EXPECT_EQ(app.Platform(), "iOS");
    EXPECT_FALSE(app.IsInternetReachable());

    app.Reset();
    EXPECT_EQ(app.Platform(), "Linux");
    EXPECT_TRUE(app.IsInternetReachable());
}

TEST(AppServicesTest, SharedRandomSequenceFollowsTheSeed) {
    AppServices app;
    app.Seed(99);
    // The two draws happen in the order written, so a is the first value after seeding and b the
    // second.
    const int a = app.RandomRange(0, 1000000), b = app.RandomRange(0, 1000000);
    app.Seed(99);
    EXPECT_EQ(app.RandomRange(0, 1000000), a);
    EXPECT_EQ(app.RandomRange(0, 1000000), b);
}

TEST(AppServicesTest, ProcessWideInstanceIsOne) {
    Runtime run; // App() is the running runtime's
    EXPECT_EQ(&App(), &App());
}

TEST(AppServicesTest, ExitCallbacksRunOnceInSubscriptionOrder) {
    AppServices app;
    std::vector<std::string> calls;
    app.SubscribeExit([&] { calls.push_back("first"); });
    const int removed = app.SubscribeExit([&] { calls.push_back("removed"); });
    app.SubscribeExit([&] {
        calls.push_back("second");
        // Subscribing during the exit adds to the end of the run in progress, so this callback
        // comes after "third".
        app.SubscribeExit([&] { calls.push_back("added while exiting"); });
        app.NotifyExit(); // re-entry does nothing
    });
    app.SubscribeExit([&] { calls.push_back("third"); });
    app.UnsubscribeExit(removed);
    // An id that was never handed out is ignored.
    app.UnsubscribeExit(12345);

    EXPECT_FALSE(app.HasExited());
    app.NotifyExit();
    EXPECT_TRUE(app.HasExited());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third", "added while exiting"}));

    // After the exit a new subscriber is neither called at once nor by another NotifyExit, so the
    // count stays at 4.
    app.SubscribeExit([&] { calls.push_back("too late"); });
    app.NotifyExit();
    EXPECT_EQ(calls.size(), 4u);
}

} // namespace
} // namespace engine
