/*
 * Drives an Animator on a small Gun and Barrel scene in fixed 1/60 s steps, and checks its current
 * state, the events it sends and the transforms it writes. Tests build controllers in code, hand
 * them over with SetController, set parameters and then step the Runtime, since parameter changes
 * act only when a step runs. Clip events arrive as calls on a Shooter beside the Animator, whose
 * ordered record the tests compare. Expected event counts follow from the passes played: steps /
 * 60 * speed / clip duration. Controllers that cannot be bound must be reported and leave the
 * animator unbound.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/io/log.h"

namespace engine {
namespace {

/// Receives animation events and writes them down in order.
class Shooter : public Component {
    NB_COMPONENT(Shooter, Component)
public:
    std::vector<std::string> heard;
    void Fire() { heard.push_back("Fire"); }
    void Begin() { heard.push_back("Begin"); }
    void End() { heard.push_back("End"); }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), name));
    }
    std::string Text() const {
        std::string s;
        // The separator goes in front of each name but the first, so the result compares directly
        // with literals such as "Begin End".
        for (const auto& h : heard)
            s += (s.empty() ? "" : " ") + h;
        return s;
    }
};
// Clip events name these methods as strings. The refusal tests rely on "Shoot" not being in this
// list, so adding a method of that name would break them.
NB_DEFINE_COMPONENT(Shooter, NB_METHOD(Shooter, Fire), NB_METHOD(Shooter, Begin),
                    NB_METHOD(Shooter, End))

using Kind = AnimatorParameterKind;

// A gun: "Idle" until "isShoting", then a 0.1 s looping "Shoot" clip that fires at its middle,
// played at the "ShotingSpeed" multiplier.
std::shared_ptr<AnimatorController> GunController() {
    auto c = std::make_shared<AnimatorController>();
    // A refused controller reports this text as the file of its error.
    c->source = "test/gun_controller";
    // The default multiplier of 1 leaves the clip at its own speed until a test sets another.
    // "isShoting" has no default given and starts out false, which keeps the gun in "Idle".
    c->parameters = {{.name = "ShotingSpeed", .kind = Kind::Float, .defaultFloat = 1},
                     {.name = "isShoting", .kind = Kind::Bool}};
    c->clips = {{.name = "Shoot",
                 .duration = 0.1f,
                 .loop = true,
                 .curves = {{.path = "Barrel", .vectorKeys = {{0, {0, 0, 0}}, {0.1f, {0, 0, -1}}}}},
                 .events = {{.time = 0.05f, .function = "Fire"}}}};
    // Order matters here: the animator starts in the first state, and the refusal tests address
    // states, transitions, clips and curves by index, for example states[1] for "Shooting".
    c->states = {{.name = "Idle"},
                 {.name = "Shooting", .clip = "Shoot", .speedParameter = "ShotingSpeed"}};
    c->transitions = {
        {.from = "Idle",
         .to = "Shooting",
         .conditions = {{.kind = ConditionKind::BoolEquals,
                         .parameter = "isShoting",
                         .value = true}}},
        {.from = "Shooting",
         .to = "Idle",
         .conditions = {{.kind = ConditionKind::BoolEquals,
                         .parameter = "isShoting",
                         .value = false}}},
    };
    return c;
}

// One state playing one clip with the given events, at a constant speed.
std::shared_ptr<AnimatorController> OneClip(float duration, bool loop, float speed,
                                            std::vector<AnimationEvent> events) {
    auto c = std::make_shared<AnimatorController>();
    c->clips = {{.name = "Clip", .duration = duration, .loop = loop, .events = std::move(events)}};
    c->states = {{.name = "Play", .clip = "Clip", .speed = speed}};
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    // Members are initialised in this order: the scene must exist before its objects, and the gun
    // before the barrel that is parented to it. The name "Barrel" is what the curve paths look up,
    // and the Shooter is already there when a test sets a controller, so binding can find the
    // event methods at once.
    Runtime rt;
    GameObject& gun = rt.scene().CreateObject("Gun");
    GameObject& barrel = rt.scene().CreateObject("Barrel", &gun.transform());
    Shooter& shooter = gun.AddComponent<Shooter>();
    Animator& animator = gun.AddComponent<Animator>();

    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but runs
    // on.
    void Use(std::shared_ptr<AnimatorController> c) {
        ASSERT_TRUE(animator.SetController(std::move(c)).ok());
    }
};

// Speed 10 at a 1/60 s step on a 0.1 s clip covers 1.67 passes a frame, so single frames step
// over whole loops; every event must still come once per pass, in order.
TEST_F(AnimatorTest, FastLoopFiresEachEventOncePerPassInOrder) {
    Use(OneClip(0.1f, true, 10,
                {{.time = 0.02f, .function = "Begin"}, {.time = 0.08f, .function = "End"}}));
    for (int frame = 1; frame <= 60; ++frame) {
        rt.Step();
        const double passes = animator.NormalizedTime();
        // An event at 0.02 s of a 0.1 s clip is due at passes 0.2, 1.2, 2.2 and so on, so
        // floor(passes - 0.2) + 1 have come by now. After frame 1, at 1.67 passes, that gives two
        // "Begin" but, with "End" due at 0.8, only one "End".
        ASSERT_EQ(shooter.Count("Begin"), static_cast<int>(std::floor(passes - 0.2)) + 1) << frame;
        ASSERT_EQ(shooter.Count("End"), static_cast<int>(std::floor(passes - 0.8)) + 1) << frame;
    }
    EXPECT_NEAR(animator.NormalizedTime(), 100.0, 1e-3);
    for (std::size_t i = 0; i < shooter.heard.size(); ++i)
        ASSERT_EQ(shooter.heard[i], i % 2 == 0 ? "Begin" : "End") << i;
}

TEST_F(AnimatorTest, EventsAtZeroAndAtTheClipEndFireOncePerPass) {
    struct Case {
        bool loop;
        int frames; // of 1/60 s on a 0.5 s clip
        const char* expected;
    };
    // The clip lasts 30 frames. At frame 45 a loop is 1.5 passes in: "Begin" at 0, then "End" and
    // the next pass's "Begin" both at the seam, in that order. Without looping, the end is reached
    // once and nothing more may fire, even after 120 frames.
    const Case cases[] = {
        {true, 1, "Begin"},  {true, 45, "Begin End Begin"}, {true, 75, "Begin End Begin End Begin"},
        {false, 1, "Begin"}, {false, 45, "Begin End"},      {false, 120, "Begin End"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "loop " : "once ") + std::to_string(c.frames));
        shooter.heard.clear();
        // Setting a controller again restarts playback from time 0, so each case counts its frames
        // from a fresh start on the same animator.
        Use(OneClip(0.5f, c.loop, 1,
                    {{.time = 0, .function = "Begin"}, {.time = 0.5f, .function = "End"}}));
        rt.Run(c.frames);
        EXPECT_EQ(shooter.Text(), c.expected);
    }
}

TEST_F(AnimatorTest, ShootingStateFollowsTheBoolFromTheNextStep) {
    Use(GunController());
    rt.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");

    animator.SetBool("isShoting", true);
    EXPECT_EQ(animator.CurrentStateName(), "Idle"); // takes effect at the next step
    rt.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Shooting");
    rt.Run(26); // 27 frames at speed 1: 4.5 passes, shots at 0.5, 1.5, ... 4.5
    EXPECT_EQ(shooter.Count("Fire"), 5);

    animator.SetBool("isShoting", false);
    // The step that leaves the state must not add a shot, and the 60 steps in "Idle" below must
    // not either, because that state plays no clip.
    rt.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    rt.Run(60);
    EXPECT_EQ(shooter.Count("Fire"), 5);
}

TEST_F(AnimatorTest, ShotingSpeedMultipliesTheStateSpeed) {
    struct Case {
        float multiplier;
        int fires; // in one second of a 0.1 s clip with one shot per pass
    };
    // Sixty steps play 10 * multiplier passes with a shot in the middle of each, so 0.5 gives 5
    // passes and 5 shots. At 0 the state is still entered, but its clip never reaches the event.
    for (const Case& c : {Case{1, 10}, Case{2, 20}, Case{0.5f, 5}, Case{0, 0}}) {
        SCOPED_TRACE(c.multiplier);
        shooter.heard.clear();
        Use(GunController());
        animator.SetFloat("ShotingSpeed", c.multiplier);
        animator.SetBool("isShoting", true);
        rt.Run(60);
        EXPECT_EQ(shooter.Count("Fire"), c.fires);
    }

    // An absurd multiplier is held to the per-step cap instead of looping for ever.
    LogCapture log;
    shooter.heard.clear();
    // The last case above left the animator in "Shooting" at the very start of its clip. Advancing
    // by exactly the capped number of passes therefore crosses the event once per pass, and the
    // shots equal the cap.
    animator.SetFloat("ShotingSpeed", std::numeric_limits<float>::infinity());
    rt.Step();
    EXPECT_EQ(shooter.Count("Fire"), static_cast<int>(Animator::kMaxPassesPerStep));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(AnimatorTest, TriggerIsConsumedOnceAndClipEndReturns) {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{.name = "BounceBase", .kind = Kind::Trigger}};
    // 0.2 s is 12 steps, and the step that takes the trigger already plays the first of them.
    c->clips = {{.name = "Bounce", .duration = 0.2f}};
    c->states = {{.name = "Idle"}, {.name = "Bounce", .clip = "Bounce"}};
    c->transitions = {
        {.from = "Idle",
         .to = "Bounce",
         .conditions = {{.kind = ConditionKind::TriggerSet, .parameter = "BounceBase"}}},
        {.from = "Bounce", .to = "Idle", .hasExitTime = true, .exitTime = 1},
    };
    Use(c);
    animator.SetTrigger("BounceBase");
    animator.SetTrigger("BounceBase"); // twice before a step: still one bounce
    EXPECT_TRUE(animator.GetBool("BounceBase"));
    rt.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Bounce");
    // GetBool reads a trigger's pending flag; the transition that used it has cleared it. Were it
    // still set, the gun would bounce again after returning to "Idle".
    EXPECT_FALSE(animator.GetBool("BounceBase"));
    rt.Run(9); // 10/12 of the clip
    EXPECT_EQ(animator.CurrentStateName(), "Bounce");
    // This makes 14 steps of a 12-step clip, enough to satisfy the exit time of 1, which means one
    // full pass.
    rt.Run(4); // past the end, then the exit transition
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    rt.Run(30);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");

    animator.SetTrigger("BounceBase");
    animator.ResetTrigger("BounceBase");
    rt.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    // Unlike a parameter change, Play switches state at once, with no step in between. An unknown
    // name returns false and logs one line.
    EXPECT_TRUE(animator.Play("Bounce"));
    EXPECT_EQ(animator.CurrentStateName(), "Bounce");
    LogCapture log;
    EXPECT_FALSE(animator.Play("Nope"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(AnimatorTest, KeyframesMoveTheObjectAndItsChildren) {
    auto c = std::make_shared<AnimatorController>();
    // A curve without a path moves the animator's own object, here the gun, and a curve without a
    // channel drives position. The single scale key holds its value for the whole clip.
    c->clips = {
        {.name = "Recoil",
         .duration = 1,
         .curves = {
             {.path = "Barrel", .vectorKeys = {{0, {0, 0, 0}}, {1, {0, 0, -10}}}},
             {.channel = ClipChannel::EulerRotation,
              .vectorKeys = {{0, {0, 0, 0}}, {1, {0, 90, 0}}}},
             {.path = "Barrel", .channel = ClipChannel::Scale, .vectorKeys = {{0, {2, 2, 2}}}},
         }}};
    c->states = {{.name = "Recoil", .clip = "Recoil"}};
    Use(c);
    // 15 steps are 0.25 of the 1 s clip, so linear interpolation gives -10 * 0.25 = -2.5 and 90 *
    // 0.25 = 22.5.
    rt.Run(15); // a quarter second
    EXPECT_NEAR(barrel.transform().localPosition().z, -2.5f, 1e-3f);
    EXPECT_NEAR(gun.transform().localEulerAngles().y, 22.5f, 1e-2f);
    EXPECT_EQ(barrel.transform().localScale(), Vec3(2, 2, 2));
    rt.Run(60); // held at the end of a clip that does not loop
    EXPECT_NEAR(barrel.transform().localPosition().z, -10.0f, 1e-4f);
    EXPECT_NEAR(gun.transform().localEulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(AnimatorTest, BadControllersAreRefusedWithThePathOfTheFault) {
    struct Case {
        const char* path;
        void (*spoil)(AnimatorController&);
    };
    // Each entry breaks one reference in an otherwise valid controller: an unregistered method, an
    // argument for a method that takes none, a missing child, an undeclared state, a Float used in
    // a Bool condition and a Bool used as a speed.
    const Case cases[] = {
        {"clips[0].events[0].function",
         [](AnimatorController& c) { c.clips[0].events[0].function = "Shoot"; }},
        {"clips[0].events[0].argument",
         [](AnimatorController& c) { c.clips[0].events[0].argument = 3; }},
        {"clips[0].curves[0].path",
         [](AnimatorController& c) { c.clips[0].curves[0].path = "Turret"; }},
        {"transitions[0].to", [](AnimatorController& c) { c.transitions[0].to = "Reload"; }},
        {"transitions[1].conditions[0].parameter",
         [](AnimatorController& c) { c.transitions[1].conditions[0].parameter = "ShotingSpeed"; }},
        {"states[1].speedParameter",
         [](AnimatorController& c) { c.states[1].speedParameter = "isShoting"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new controller per case keeps one case's damage out of the next.
        auto controller = GunController();
        c.spoil(*controller);
        LogCapture log;
        Result<void> result = animator.SetController(controller);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().jsonPath, c.path);
        EXPECT_EQ(result.error().file, "test/gun_controller");
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_FALSE(animator.IsBound());
        EXPECT_EQ(animator.controller(), nullptr);
    }
}

// Templates set the controller before any creation step; binding waits for the object's
// components to exist, and parameters already answer before that.
TEST_F(AnimatorTest, TemplateBindsInTheCreationStep) {
    for (const char* function : {"Fire", "Shoot"}) {
        SCOPED_TRACE(function);
        auto controller = GunController();
        controller->clips[0].events[0].function = function;
        Template t;
        t.root.name = "Model";
        t.root.children.push_back({.name = "Barrel"});
        Animator* seen = nullptr;
        // The Animator is listed before the Shooter it sends events to, so binding cannot succeed
        // while its own setup callback runs.
        t.root.components = {
            ComponentSpec::Of<Animator>([&](Animator& a, const BuildContext&) {
                EXPECT_TRUE(a.SetController(controller).ok()); // nothing to bind yet
                EXPECT_TRUE(a.SetFloat("ShotingSpeed", 2));
                seen = &a;
            }),
            ComponentSpec::Of<Shooter>(),
        };
        LogCapture log;
        rt.scene().Instantiate(t);
        ASSERT_NE(seen, nullptr);
        // With "Shoot", SetController has already returned ok, so the failure can only show up
        // later, as an unbound animator and one log line.
        const bool good = std::string(function) == "Fire";
        EXPECT_EQ(seen->IsBound(), good);
        EXPECT_EQ(log.Lines().size(), good ? 0u : 1u);
        if (good) {
            // The 2 set before binding must survive it; falling back to the controller's default
            // would give 1.
            EXPECT_EQ(seen->GetFloat("ShotingSpeed"), 2.0f);
        }
    }
}

} // namespace
} // namespace engine
