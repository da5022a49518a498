/*
 * Drives a LaneRegister with bare components that carry nothing but a lane number, made in the
 * scene of a real engine runtime. The register is not told lanes when objects are added: a lookup
 * passes a function that reads the lane from an entry, so a test can change or destroy a probe
 * after adding it and see the effect on the next lookup.
 */
#include "game/core/lane_register.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"

namespace {

// A stand-in for anything that sits in a lane.
class LaneProbe : public engine::Component {
    NB_COMPONENT(LaneProbe, engine::Component)
public:
    int lane = 0;
};

NB_DEFINE_COMPONENT(LaneProbe)

class LaneRegisterTest : public ::testing::Test {
protected:
    LaneProbe& Make(int lane) {
        auto& p = rt.scene().CreateObject("probe").AddComponent<LaneProbe>();
        p.lane = lane;
        return p;
    }
    LaneProbe* Find(int lane) const {
        return reg.Find(lane, [](const LaneProbe& p) { return p.lane; });
    }
    engine::Runtime rt;
    LaneRegister<LaneProbe> reg;
};

TEST_F(LaneRegisterTest, FirstRegisteredOfALaneWinsUntilItLeaves) {
    LaneProbe& a = Make(0);
    LaneProbe& b = Make(2);
    LaneProbe& c = Make(0);
    reg.Add(&a);
    reg.Add(&b);
    reg.Add(&c);
    EXPECT_EQ(Find(0), &a);
    EXPECT_EQ(Find(2), &b);
    EXPECT_EQ(Find(1), nullptr) << "a lane nobody registered for";

    EXPECT_TRUE(reg.Remove(&a));
    EXPECT_EQ(Find(0), &c);
    EXPECT_FALSE(reg.Remove(&a)) << "only registered objects leave";
    EXPECT_EQ(reg.Count(), 2u);
    EXPECT_EQ(reg.Entries()[0].Get(), &b) << "removal keeps the order of the rest";
}

TEST_F(LaneRegisterTest, RemoveTakesOnlyTheFirstOccurrence) {
    LaneProbe& a = Make(1);
    reg.Add(&a);
    // Entered twice on purpose: the first Remove leaves one entry, so lane 1 still finds the probe
    // until the second.
    reg.Add(&a);
    EXPECT_TRUE(reg.Remove(&a));
    EXPECT_EQ(Find(1), &a);
    EXPECT_TRUE(reg.Remove(&a));
    EXPECT_EQ(Find(1), nullptr);
    EXPECT_FALSE(reg.Remove(nullptr));
}

TEST_F(LaneRegisterTest, LaneIsReadAtLookupTime) {
    LaneProbe& a = Make(0);
    reg.Add(&a);
    a.lane = 2; // an enemy gets its lane after it registered
    EXPECT_EQ(Find(0), nullptr);
    EXPECT_EQ(Find(2), &a);
}

TEST_F(LaneRegisterTest, ObjectDestroyedWhileRegisteredIsNeverHandedOut) {
    LaneProbe& a = Make(0);
    LaneProbe& b = Make(0);
    reg.Add(&a);
    reg.Add(&b);
    rt.scene().Destroy(a.gameObject());
    EXPECT_EQ(Find(0), &a) << "still counts until the end of the frame";
    rt.Step();
    EXPECT_EQ(Find(0), &b);
    // Without the clean-up this would make three entries (a, b, b); dropping a leaves two, both
    // for b.
    reg.Add(&b);
    EXPECT_EQ(reg.Count(), 2u) << "the gone entry is dropped on the next registration";
}

} // namespace
