/*
 * Exercises scenes, events and component lookup through a live Runtime: raising events, building
 * objects from templates, swapping scenes, toggling components and finding them by type. The tests
 * change the scene between frames, then call Step or Run so that deferred work such as destruction
 * and scene loads takes effect. Probe components write their lifecycle into the shared journal,
 * which is compared as text to pin the exact order.
 */
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/runtime.h"
#include "test_components.h"

using namespace engine;
using coretest::Journal;
using coretest::JournalText;
using coretest::Probe;

namespace {

/// Holds a reference set from data by path.
class Pointer : public Component {
    NB_COMPONENT(Pointer, Component)
public:
    Ref<GameObject> target;
};
NB_DEFINE_COMPONENT(Pointer)

ComponentSpec ProbeSpec(const std::string& tag) {
    // The tag is captured by value because the initialiser runs later, when the scene is built. It
    // runs before OnCreate: the load test expects "k.Create", not "probe.Create".
    return ComponentSpec::Of<Probe>([tag](Probe& p, const BuildContext&) { p.tag = tag; });
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    Runtime rt;
};

TEST_F(SceneTest, EventsRunInOrderSkipDestroyedAndIgnoreListenersAddedDuringRaise) {
    GameObject& a = rt.scene().CreateObject("a");
    GameObject& b = rt.scene().CreateObject("b");
    ListenerEvent<int> ev;
    std::string log;
    ev.AddListener(a, [&](int v) { log += "a" + std::to_string(v); });
    ev.AddListener(b, [&](int v) {
        log += "b" + std::to_string(v);
        // Every raise adds another listener here, and one added during a raise first runs in the
        // next. Invoke(1) therefore logs no "late", and Invoke(2) logs it once, although two are
        // registered by the time it ends.
        ev.AddListener([&](int) { log += "late"; });
    });
    ev.AddListener([&](int v) { log += "free" + std::to_string(v); });
    ev.Invoke(1);
    EXPECT_EQ(log, "a1b1free1");
    rt.scene().Destroy(a);
    // The destruction takes effect in this frame; afterwards a's listener is skipped without
    // having been removed by hand.
    rt.Step();
    log.clear();
    ev.Invoke(2);
    EXPECT_EQ(log, "b2free2late");
}

TEST_F(SceneTest, InstantiateResolvesPathsAndPlacesTheRoot) {
    Template t;
    t.root.name = "Ship";
    TemplateNode gun;
    gun.name = "Gun";
    gun.position = {0, 1, 0};
    t.root.children.push_back(gun);
    // The initialiser runs during Instantiate, at a point where the Gun child can already be
    // resolved from the root that holds this component.
    t.root.components.push_back(ComponentSpec::Of<Pointer>([](Pointer& p, const BuildContext& ctx) {
        p.target = Ref<GameObject>(ctx.Resolve("Gun"));
    }));
    GameObject& parent = rt.scene().CreateObject("Parent");
    GameObject& ship =
        rt.scene().Instantiate(t, {5, 0, 0}, EulerToQuat({0, 90, 0}), &parent.transform());
    auto* p = ship.GetComponent<Pointer>();
    ASSERT_TRUE(p && p->target);
    EXPECT_EQ(p->target->name(), "Gun");
    EXPECT_EQ(&ship.transform().parent()->gameObject(), &parent);
    EXPECT_NEAR(ship.transform().position().x, 5, 1e-5);
}

TEST_F(SceneTest, SceneLoadKeepsSurvivorsAndReplacesTheRest) {
    auto doc = std::make_shared<SceneDocument>();
    TemplateNode keeper, plain;
    keeper.name = "Keeper";
    keeper.components.push_back(ProbeSpec("k"));
    plain.name = "Plain";
    plain.components.push_back(ProbeSpec("p"));
    doc->roots = {keeper, plain};
    rt.RegisterScene("Main", [doc](std::string&) { return doc; });
    ASSERT_TRUE(rt.LoadSceneNow("Main"));
    // This marks the object, not the document's entry for it, so the next load creates a second
    // Keeper beside this one.
    rt.scene().KeepAcrossLoads(*rt.scene().FindRoot("Keeper"));
    // Runs the pending OnStart calls, so that clearing the journal afterwards leaves only what the
    // load causes.
    rt.Step();
    Journal().clear();

    rt.LoadScene("Main");
    EXPECT_EQ(rt.scene().roots().size(), 2u) << "the load waits for the end of the frame";
    rt.Step();
    // The old Plain is torn down before anything new is created, and the surviving Keeper logs
    // nothing. No Start appears, because the new components have not had their first frame yet.
    EXPECT_EQ(JournalText(), "p.Disabled p.Destroyed k.Create k.Enabled p.Create p.Enabled");
    EXPECT_EQ(rt.scene().roots().size(), 3u); // the survivor plus a fresh copy of both roots
    rt.Step();
    EXPECT_NE(rt.scene().FindComponent<Probe>(), nullptr);
}

TEST_F(SceneTest, FailedLoadLeavesTheSceneAlone) {
    // A loader reports failure by returning a null document with the reason in error; that text
    // must reach both the caller's string and onLoadError unchanged.
    rt.RegisterScene("Broken", [](std::string& error) {
        error = "levels.json:3:5: subLevels[0]: bad";
        return std::shared_ptr<const SceneDocument>();
    });
    rt.scene().CreateObject("Existing");
    std::string err;
    std::string reported;
    rt.onLoadError = [&](const std::string& e) { reported = e; };
    EXPECT_FALSE(rt.LoadSceneNow("Broken", &err));
    EXPECT_EQ(err, "levels.json:3:5: subLevels[0]: bad");
    EXPECT_EQ(reported, err);
    EXPECT_FALSE(rt.LoadSceneNow("Nope", &err));
    EXPECT_NE(err.find("Nope"), std::string::npos);
    EXPECT_NE(rt.scene().FindRoot("Existing"), nullptr);
}

TEST_F(SceneTest, EnableFlagDrivesCallbacksAndUpdates) {
    Probe& p = rt.scene().CreateObject("o").AddComponent<Probe>();
    rt.Run(3);
    EXPECT_EQ(p.updates, 3);
    p.SetEnabled(false);
    rt.Run(3);
    EXPECT_EQ(p.updates, 3);
    p.SetEnabled(true);
    rt.Step();
    EXPECT_EQ(p.updates, 4);
    // OnStart runs once, in frame 1; enabling again repeats Enabled but neither Create nor Start.
    EXPECT_EQ(JournalText(),
              "probe.Create probe.Enabled probe.Start@1 probe.Disabled probe.Enabled");
}

TEST(AssertDeathTest, UnknownMethodNameIsLoud) {
    Runtime rt;
    Probe& p = rt.scene().CreateObject("o").AddComponent<Probe>();
    EXPECT_DEATH(p.CallLater("NoSuchMethod", 1), "unknown method name");
    EXPECT_DEATH(p.CallRepeating("Ping", 0, 0), "positive period");
}

// A family for the lookups by type: two levels with records of their own, a class that only
// inherits its parent's record, an interface that is no component, and an unrelated type.
class Hull : public Component {
    NB_COMPONENT(Hull, Component)
};
NB_DEFINE_COMPONENT(Hull)
class Listening {
public:
    virtual ~Listening() = default;
};
// Listening is the second base, so its part normally lies at a different address from the
// component itself, and a lookup by interface has to adjust the pointer.
class ArmouredHull : public Hull, public Listening {
    NB_COMPONENT(ArmouredHull, Hull)
};
NB_DEFINE_COMPONENT(ArmouredHull)
class UnrecordedHull : public ArmouredHull {};
class Deck : public Component {
    NB_COMPONENT(Deck, Component)
};
NB_DEFINE_COMPONENT(Deck)

TEST(ComponentLookup, FindsExactlyWhatADynamicCastFinds) {
    Runtime rt;
    GameObject& root = rt.scene().CreateObject("root");
    GameObject& child = rt.scene().CreateObject("child");
    child.transform().SetParent(&root.transform());
    Deck& deck = root.AddComponent<Deck>();
    ArmouredHull& armoured = root.AddComponent<ArmouredHull>();
    // This object carries ArmouredHull's record, so the record alone cannot tell the two classes
    // apart. The cases ask for UnrecordedHull both where it exists and where there is only an
    // ArmouredHull.
    UnrecordedHull& unrecorded = child.AddComponent<UnrecordedHull>();
    Hull& plain = child.AddComponent<Hull>();

    // Results are compared as raw addresses, so an expected pointer may first need a cast to the
    // type asked for, as in the interface case.
    struct Case {
        const char* what;
        const void* got;
        const void* expected;
    };
    const Case cases[] = {
        {"base type finds the derived one", root.GetComponent<Hull>(), &armoured},
        {"exact type", root.GetComponent<ArmouredHull>(), &armoured},
        {"unrelated type", root.GetComponent<Deck>(), &deck},
        {"a class without its own record", child.GetComponent<UnrecordedHull>(), &unrecorded},
        {"its base, through it", child.GetComponent<ArmouredHull>(), &unrecorded},
        {"an interface", root.GetComponent<Listening>(), static_cast<Listening*>(&armoured)},
        {"a plain base is not the derived type", ComponentAs<ArmouredHull>(&plain), nullptr},
        {"nor the class without a record", ComponentAs<UnrecordedHull>(&armoured), nullptr},
        {"unrelated", child.GetComponent<Deck>(), nullptr},
        {"const target", root.GetComponent<const Hull>(), &armoured},
        {"the scene's lookup", rt.scene().FindComponent<ArmouredHull>(), &armoured},
        {"null", ComponentAs<Hull>(nullptr), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    std::vector<Hull*> hulls;
    // The vector's element type selects what is collected: the root's matches come first, then the
    // child's in the order they were added, and the Deck is passed over.
    root.GetComponentsInChildren(hulls);
    EXPECT_EQ(hulls, (std::vector<Hull*>{&armoured, &unrecorded, &plain}));
    // Every case agrees with dynamic_cast.
    for (Component* c : {static_cast<Component*>(&deck), static_cast<Component*>(&armoured),
                         static_cast<Component*>(&unrecorded), static_cast<Component*>(&plain)}) {
        EXPECT_EQ(ComponentAs<Hull>(c), dynamic_cast<Hull*>(c));
        EXPECT_EQ(ComponentAs<ArmouredHull>(c), dynamic_cast<ArmouredHull*>(c));
        EXPECT_EQ(ComponentAs<Deck>(c), dynamic_cast<Deck*>(c));
    }
}

} // namespace
