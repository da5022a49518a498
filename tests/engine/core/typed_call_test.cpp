// Delayed calls and routines named by member pointer reach the same table entry as those named
// by string: one set of pending calls and routines, whichever form made or asks about them.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "test_components.h"

using namespace engine;
using coretest::Journal;
using coretest::JournalText;
using coretest::Probe;

namespace {

// A base whose registered method a derived type hides with its own, registered under the same
// name: by name, a Loud object runs Loud::Shout, and so must a typed call made as Quiet's.
class Quiet : public Component {
    NB_COMPONENT(Quiet, Component)
public:
    void Shout() { Journal().push_back("quiet"); }
    void Unlisted() {}
};
class Loud : public Quiet {
    NB_COMPONENT(Loud, Quiet)
public:
    void Shout() { Journal().push_back("loud"); }
};
NB_DEFINE_COMPONENT(Quiet, NB_METHOD(Quiet, Shout))
NB_DEFINE_COMPONENT(Loud, NB_METHOD(Loud, Shout))

struct NotAComponent {
    void Ping() {}
};

// What the compiler accepts. Whether a member is in its class's table is known only to the .cpp
// that defines the table, so that is checked at program start (see the death test below).
template <auto M>
concept CanCallLater = requires(Probe& p) {
    p.CallLater<M>(1.0);
};
template <auto M>
concept CanCallLaterWithInt = requires(Probe& p) {
    p.CallLater<M>(1.0, 2);
};
template <auto M>
concept CanCallLaterWithText = requires(Probe& p) {
    p.CallLater<M>(1.0, "two");
};
template <auto M>
concept CanStartRoutine = requires(Probe& p) {
    p.StartRoutine<M>();
};
template <auto M>
concept CanStartRoutineWithInt = requires(Probe& p) {
    p.StartRoutine<M>(3);
};
template <auto M>
concept CanStopRoutine = requires(Probe& p) {
    p.StopRoutine<M>();
};

static_assert(CanCallLater<&Probe::Ping> && CanStartRoutine<&Probe::Waiter>);
static_assert(CanCallLaterWithInt<&Probe::PingArg> && CanStartRoutineWithInt<&Probe::Counter>);
static_assert(!CanCallLater<&Probe::Waiter>, "a routine is no delayed call");
static_assert(!CanStartRoutine<&Probe::Ping> && !CanStopRoutine<&Probe::Ping>,
              "a plain method is no routine");
static_assert(!CanCallLater<&Probe::PingArg> && !CanStartRoutine<&Probe::Counter>,
              "a method with an argument needs one");
static_assert(!CanCallLaterWithInt<&Probe::Ping>, "a method without an argument takes none");
static_assert(!CanCallLaterWithText<&Probe::PingArg>, "the argument has the method's type");
static_assert(!CanCallLater<&NotAComponent::Ping>, "only component types have method tables");
static_assert(!CanCallLater<&Probe::tag>, "only member functions are methods");

class TypedCalls : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    Runtime rt;
    Probe& MakeStarted() {
        Probe& p = rt.scene().CreateObject("a").AddComponent<Probe>();
        p.tag = "a";
        rt.Step();
        Journal().clear();
        return p;
    }
};

TEST_F(TypedCalls, PendingAndCancelAcrossForms) {
    Probe& a = MakeStarted();
    EXPECT_EQ(a.MethodName<&Probe::Ping>(), "Ping");
    a.CallLater<&Probe::Ping>(1.0);
    EXPECT_TRUE(a.IsCallPending("Ping"));
    EXPECT_TRUE(a.IsCallPending<&Probe::Ping>());
    EXPECT_FALSE(a.IsCallPending<&Probe::PingArg>());
    a.CancelCalls("Ping");
    EXPECT_FALSE(a.IsCallPending<&Probe::Ping>());

    a.CallRepeating("Ping", 1.0, 1.0);
    EXPECT_TRUE(a.IsCallPending<&Probe::Ping>());
    a.CancelCalls<&Probe::Ping>();
    EXPECT_FALSE(a.IsCallPending("Ping"));
    rt.Run(90);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(TypedCalls, CallsOfBothFormsRunInOneOrder) {
    Probe& a = MakeStarted();
    a.CallLater<&Probe::PingArg>(0.25, 1);
    a.CallLater("PingArg", 0.25, 2);
    a.CallRepeating<&Probe::PingArg>(0.25, 0.25, 3);
    a.CallLater("PingArg", 0.1, 4);
    a.CallLater<&Probe::PingArg>(0.4, 5);
    rt.Run(30); // to 0.5 s after the calls were made
    EXPECT_EQ(JournalText(), "a.Ping4 a.Ping1 a.Ping2 a.Ping3 a.Ping5 a.Ping3");
}

TEST_F(TypedCalls, RoutinesOfBothFormsStopByEitherName) {
    Probe& a = MakeStarted();
    a.StartRoutine<&Probe::Counter>(10);
    a.StartRoutine("Counter", 10);
    EXPECT_EQ(JournalText(), "a.step0@1 a.step0@1");
    EXPECT_TRUE(a.IsRoutineRunning<&Probe::Counter>());
    a.StopRoutine<&Probe::Counter>();
    EXPECT_FALSE(a.IsRoutineRunning("Counter"));

    a.StartRoutine<&Probe::Waiter>();
    a.StartRoutine("Waiter");
    a.StopRoutine("Waiter");
    EXPECT_FALSE(a.IsRoutineRunning<&Probe::Waiter>());
    Journal().clear();
    rt.Run(40);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(TypedCalls, MemberOfABaseReachesTheEntryTheNameReaches) {
    Loud& loud = rt.scene().CreateObject("loud").AddComponent<Loud>();
    Quiet& quiet = rt.scene().CreateObject("quiet").AddComponent<Quiet>();
    loud.CallLater("Shout", 0);
    loud.CallLater<&Quiet::Shout>(0);
    quiet.CallLater<&Quiet::Shout>(0);
    EXPECT_TRUE(loud.IsCallPending<&Loud::Shout>());
    rt.Step();
    EXPECT_EQ(JournalText(), "loud loud quiet");
}

// A call by a member that is in no table stops the program during static initialisation, so
// this binary cannot hold one; the lookup it runs is tested directly.
TEST(TypedCallDeathTest, MemberOutsideTheTableIsLoud) {
    constexpr auto kUnlisted = &Quiet::Unlisted;
    EXPECT_EQ(engine::detail::TypedMethodName(Loud::StaticType(),
                                              &detail::kMethodKey<&Quiet::Shout>, "Shout"),
              "Shout")
        << "found in a base type's table";
    EXPECT_DEATH(engine::detail::TypedMethodName(Quiet::StaticType(),
                                                 &detail::kMethodKey<kUnlisted>,
                                                 detail::MemberText<kUnlisted>()),
                 "Quiet has no method table entry for &.*Quiet::Unlisted\n.*member not in the "
                 "method table");
}

} // namespace
