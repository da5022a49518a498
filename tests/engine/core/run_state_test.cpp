// Per-run state: a slot in the runtime's service container, reached as a static member through
// the runtime current on the thread. It survives scene loads, dies with its runtime (newest
// slot first), and no two runtimes share it.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/run_static.h"
#include "engine/core/runtime.h"

using namespace engine;

namespace {

std::vector<std::string>& Destroyed() {
    static std::vector<std::string> names;
    return names;
}

struct Counters final : RuntimeService {
    ~Counters() override { Destroyed().push_back("counters"); }
    int hits = 0;
    std::array<int, 2> pair{};
};

struct Later final : RuntimeService {
    explicit Later(Runtime& runtime) { runtime.Service<Counters>(); }
    ~Later() override { Destroyed().push_back("later"); }
};

struct Owner {
    static inline RunStatic<Counters, &Counters::hits> hits{};
    static inline RunStatic<Counters, &Counters::pair> pair{};
};

TEST(RunState, SlotOutlivesSceneLoadsAndDiesWithItsRuntime) {
    Destroyed().clear();
    {
        Runtime rt;
        rt.RegisterScene("S", [](std::string&) { return std::make_shared<SceneDocument>(); });
        ASSERT_TRUE(rt.LoadSceneNow("S"));
        Owner::hits = 2;
        Owner::hits += 3;
        ++Owner::hits;
        Owner::pair[1] = 7;
        rt.Service<Later>();
        rt.LoadScene("S");
        rt.Step();
        ASSERT_TRUE(rt.LoadSceneNow("S"));
        EXPECT_EQ(Owner::hits, 6);
        EXPECT_EQ(Owner::pair, (std::array<int, 2>{0, 7}));
        EXPECT_EQ(&Owner::hits.Get(), &rt.Service<Counters>().hits);
        EXPECT_TRUE(Destroyed().empty());
    }
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"later", "counters"})) << "newest first";
    EXPECT_EQ(Runtime::Current(), nullptr);

    Runtime next;
    EXPECT_EQ(Owner::hits, 0) << "a new run starts from the defaults";
    EXPECT_EQ(Owner::pair, (std::array<int, 2>{}));
}

TEST(RunState, TwoRuntimesShareNoSlot) {
    Runtime here;
    Owner::hits = 1;
    int seenThere = -1, leftThere = -1;
    std::thread other([&] {
        Runtime there; // alive together with `here`, on its own thread
        seenThere = Owner::hits;
        Owner::hits = 5;
        leftThere = there.Service<Counters>().hits;
    });
    other.join();
    EXPECT_EQ(seenThere, 0);
    EXPECT_EQ(leftThere, 5);
    EXPECT_EQ(Owner::hits, 1);
    EXPECT_EQ(Runtime::Current(), &here);
}

TEST(RunStateDeathTest, ReachingPerRunStateWithoutARuntimeAsserts) {
    EXPECT_DEATH(Owner::hits.Get(), "no runtime is running");
}

} // namespace
