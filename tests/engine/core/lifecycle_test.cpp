/*
 * Pins down when components are created, started, called and destroyed, and in what order. Probes
 * write each event to a shared journal, with "@n" giving the frame for some of them, and the tests
 * step the runtime and compare the journal's text. The expected strings are therefore exact in
 * both order and frame number, and a test clears the journal once its setup entries no longer
 * matter.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "test_components.h"

using namespace engine;
using coretest::Journal;
using coretest::JournalText;
using coretest::Probe;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    // The journal is not part of the fixture, so entries of an earlier test could otherwise
    // remain.
    void SetUp() override { Journal().clear(); }
    Runtime rt;
    Probe& Make(const std::string& tag, Transform* parent = nullptr) {
        GameObject& o = rt.scene().CreateObject(tag, parent);
        // Set the tag before the creation step runs: attach without creation, then create.
        auto* p = new Probe();
        p->tag = tag;
        // Ownership passes to the object here; the raw pointer is kept just to hand back a
        // reference.
        o.Attach(std::unique_ptr<Component>(p), true);
        return *p;
    }
    /// A probe that has been through its first frame (frame 1), with the journal cleared.
    Probe& MakeStarted(const std::string& tag) {
        Probe& p = Make(tag);
        // This is frame 1 only if the runtime has not stepped before, which the frame numbers
        // expected by the callers rely on.
        rt.Step();
        Journal().clear();
        return p;
    }
};

TEST_F(Lifecycle, ComponentCreatedDuringFrameStartsAtTheStartOfTheNext) {
    rt.Step(); // frame 1
    Make("a"); // created during frame 1 (between steps counts as frame 1)
    rt.Step(); // frame 2
    EXPECT_EQ(JournalText(), "a.Create a.Enabled a.Start@2");
}

TEST_F(Lifecycle, ZeroSecondCallRunsNextFrameAfterThatFramesStarts) {
    Probe& a = Make("a");
    // Scheduled before b even exists, yet the call runs after b's start: a frame finishes its
    // starts before it runs the calls that are due.
    a.CallLater("Ping", 0);
    Make("b");
    rt.Step();
    EXPECT_EQ(JournalText(), "a.Create a.Enabled b.Create b.Enabled a.Start@1 b.Start@1 a.Ping@1");
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
    Probe& parent = Make("p");
    Probe& child = Make("c", &parent.transform());
    Ref<Probe> refParent(parent), refChild(child);
    int heard = 0;
    ListenerEvent<> ev;
    // Bound to the child, so it falls silent with it: the second Invoke below leaves the count at
    // 1.
    ev.AddListener(child, [&] { ++heard; });
    // Due after about six frames, so the call and the routine are both still pending when their
    // owners go in the second.
    parent.CallLater("Ping", 0.1);
    child.StartRoutine("Counter", 100);
    rt.Step();
    Journal().clear();

    rt.scene().Destroy(parent.gameObject());
    EXPECT_TRUE(refParent); // still counts until the end of the frame
    EXPECT_TRUE(refChild);
    ev.Invoke();
    EXPECT_EQ(heard, 1);
    rt.Step();
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    ev.Invoke();
    EXPECT_EQ(heard, 1);
    Journal().clear();
    rt.Run(30); // the pending call and the routine never run again
    EXPECT_EQ(JournalText(), "");
    EXPECT_EQ(rt.scene().roots().size(), 0u);
    EXPECT_EQ(rt.routines().Count(), 0u);
}

TEST_F(Lifecycle, DestroyCallbacksRunOnceWithChildren) {
    Probe& parent = Make("p");
    Make("c", &parent.transform());
    rt.Step();
    Journal().clear();
    rt.scene().Destroy(parent.gameObject());
    // Asking twice before the frame ends must not double the callbacks.
    rt.scene().Destroy(parent.gameObject());
    rt.Step();
    // The parent goes before its child, and each probe gets its Disabled directly before its
    // Destroyed.
    EXPECT_EQ(JournalText(), "p.Disabled p.Destroyed c.Disabled c.Destroyed");
}

TEST_F(Lifecycle, InactiveObjectGetsCreationStepOnFirstActivation) {
    Template t;
    t.root.name = "root";
    t.root.active = false;
    t.root.components.push_back(
        ComponentSpec::Of<Probe>([](Probe& p, const BuildContext&) { p.tag = "x"; }));
    GameObject& o = rt.scene().Instantiate(t);
    EXPECT_EQ(JournalText(), "");
    rt.Step();
    EXPECT_EQ(JournalText(), "");
    o.SetActive(true);
    EXPECT_EQ(JournalText(), "x.Create x.Enabled");
    o.SetActive(false);
    o.SetActive(true);
    rt.Step();
    // Switching off and on repeats Disabled and Enabled but not Create. Start comes in frame 2
    // because frame 1 passed while the object was inactive.
    EXPECT_EQ(JournalText(), "x.Create x.Enabled x.Disabled x.Enabled x.Start@2");
}

TEST_F(Lifecycle, PriorityComponentCreatedFirstInALoad) {
    auto doc = std::make_shared<SceneDocument>();
    TemplateNode a;
    a.name = "A";
    a.components.push_back(
        ComponentSpec::Of<Probe>([](Probe& p, const BuildContext&) { p.tag = "a"; }));
    TemplateNode gm;
    gm.name = "GM";
    gm.components.push_back(ComponentSpec::Of<coretest::Early>());
    // The priority component is listed last, so its lead in the journal cannot come from document
    // order.
    doc->roots = {a, gm};
    rt.RegisterScene("S", [doc](std::string&) { return doc; });
    ASSERT_TRUE(rt.LoadSceneNow("S"));
    // No step has run: creation happens inside the load itself, and starts would follow in the
    // next frame.
    EXPECT_EQ(JournalText(), "early.Create a.Create a.Enabled");
}

TEST_F(Lifecycle, RepeatingCallCadenceAndCancel) {
    Probe& a = MakeStarted("a");
    a.SetEnabled(false); // calls run while the per-frame step is off
    Journal().clear();
    a.CallRepeating("Ping", 0.5, 0.25); // scheduled in frame 1
    rt.Run(60);
    // due 0.5, 0.75 and 1.0 s after frame 1 -> frames 31, 46, 61
    EXPECT_EQ(JournalText(), "a.Ping@31 a.Ping@46 a.Ping@61");
    EXPECT_TRUE(a.IsCallPending("Ping"));
    a.CancelAllCalls();
    EXPECT_FALSE(a.IsCallPending("Ping"));
    Journal().clear();
    rt.Run(60);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(Lifecycle, CallsRunInOrderOfDueTimeThenOfSchedulingWhateverOrderTheyWereMadeIn) {
    Probe& a = Make("a"); // frame 0: every due time below is exact
    Journal().clear();
    a.CallRepeating("PingArg", 0.5, 0.5, 1);  // 0.5, 1.0, ...
    a.CallLater("PingArg", 0.25, 2);          // before the one made last
    a.CallRepeating("PingArg", 0.5, 0.25, 3); // 0.5 (after 1: made later), 0.75, 1.0, ...
    a.CallLater("PingArg", 1.0, 4);           // 1.0, before the repeats made at 0.5 and 0.75
    a.CallLater("PingArg", 0.75, 5);          // 0.75, before the repeat made at 0.5
    rt.Run(60);                               // to t = 1.0
    // A repeat takes a new place in the scheduling order each time it is set up again. At 1.0 s,
    // call 4 was made up front, 1 was renewed at 0.5 and 3 at 0.75, hence 4, 1, 3.
    EXPECT_EQ(JournalText(),
              "a.Start@1 a.Ping2 a.Ping1 a.Ping3 a.Ping5 a.Ping3 a.Ping4 a.Ping1 a.Ping3");
}

TEST_F(Lifecycle, LongFrameRunsEveryPeriodOfARepeatingCall) {
    Probe& a = MakeStarted("a");
    a.CallRepeating("Ping", 0.1, 0.1);
    rt.SetTimeScale(30); // one frame spans 0.5 s of scaled time
    rt.Step();
    // Due 0.1, 0.2, 0.3, 0.4 and 0.5 s after scheduling; the last falls right on the frame's end
    // and still counts.
    EXPECT_EQ(Journal().size(), 5u);
}

TEST_F(Lifecycle, CallCancellingItselfDuringCatchUpRunsOnce) {
    Probe& a = MakeStarted("a");
    a.CallRepeating("CancelSelf", 0.1, 0.1);
    rt.SetTimeScale(30);
    rt.Step();
    // Five periods fit in this frame as well, but the cancel in the first run must withdraw the
    // other four.
    EXPECT_EQ(JournalText(), "a.CancelSelf");
}

TEST_F(Lifecycle, RoutineFirstStepInsideStartAndStopByNameStopsAll) {
    Probe& a = MakeStarted("a");
    a.StartRoutine("Counter", 10);
    a.StartRoutine("Counter", 10);
    // No frame has passed since the routines were started: each runs up to its first wait inside
    // StartRoutine, so the entries carry frame 1.
    EXPECT_EQ(JournalText(), "a.step0@1 a.step0@1");
    rt.Step();
    EXPECT_EQ(JournalText(), "a.step0@1 a.step0@1 a.step1@2 a.step1@2");
    // One stop by name ends both routines, not just the latest.
    a.StopRoutine("Counter");
    EXPECT_FALSE(a.IsRoutineRunning("Counter"));
    Journal().clear();
    rt.Run(5);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(Lifecycle, RoutineWaitSecondsOnScaledTime) {
    Probe& a = MakeStarted("a");
    a.StartRoutine("Waiter");
    rt.Run(40);
    // Frame 31 is 30 frames, or 0.5 s at normal time scale, after the wait began in frame 1.
    EXPECT_EQ(JournalText(), "a.wait@1 a.woke@31");
}

TEST_F(Lifecycle, RoutineStartedFromValue) {
    Probe& a = MakeStarted("a");
    // The routine is found under the name given here, not under that of the function that made it.
    a.StartRoutine(a.Counter(2), "Mine");
    EXPECT_TRUE(a.IsRoutineRunning("Mine"));
    rt.Run(3);
    EXPECT_EQ(JournalText(), "a.step0@1 a.step1@2");
    // Two steps were asked for, so it has run out by itself within the three frames.
    EXPECT_FALSE(a.IsRoutineRunning("Mine"));
}

TEST_F(Lifecycle, CallWithArgumentAndRefsCompareMissing) {
    Probe& a = MakeStarted("a");
    a.CallLater("PingArg", 0, 7);
    rt.Step();
    EXPECT_EQ(JournalText(), "a.Ping7");
    Ref<Probe> r(a);
    // A reference to a derived component converts to one of its base and still compares equal to
    // the same object.
    Ref<Component> base = r;
    EXPECT_TRUE(base == r.Get());
    // Fetched before the destroy, which removes just the component: the object lives on and can
    // still be asked for it.
    GameObject& o = a.gameObject();
    rt.scene().Destroy(a);
    rt.Step();
    EXPECT_TRUE(r == nullptr);
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr) << "component removed from its object";
}

} // namespace
