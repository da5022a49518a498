// Paths and animators from documents, with an animator controller loaded as a data asset: the
// template's animator plays it (transitions, curves, events with arguments), and a controller
// whose event names a method the object lacks is reported when the animator binds.

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/path_component.h"
#include "engine/io/json_out.h"
#include "engine/io/log.h"
#include "engine/io/type_registry.h"
#include "types_fixture.h"

namespace types_test {
namespace {

using namespace engine;

// The function name is pasted into the JSON without escaping, so it must not contain quotes or
// backslashes. Everything else is fixed, which lets the two tests differ only in whether the
// receiving object has that method.
std::string Controller(const std::string& eventFunction) {
    return R"({"kind": "asset", "type": "AnimatorController", "fields": {
  "parameters": [{"name": "open", "kind": "Bool"},
                 {"name": "rate", "kind": "Float", "defaultFloat": 2}],
  "clips": [{"name": "Open", "duration": 1, "loop": false,
    "curves": [{"path": "Lid", "channel": "Position",
                "vectorKeys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 2, 0]}]},
               {"path": "Lid", "channel": "Rotation",
                "rotationKeys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}],
    "events": [{"time": 0.25, "function": ")" +
           eventFunction + R"(", "argument": 7}]}],
  "states": [{"name": "Closed", "clip": ""},
             {"name": "Opening", "clip": "Open", "speed": 0.5, "speedParameter": "rate",
              "loop": "Once"}],
  "transitions": [{"from": "Closed", "to": "Opening",
    "conditions": [{"kind": "BoolEquals", "parameter": "open", "value": true}]}],
  "defaultState": "Closed"}})";
}

// The animator sits on the root beside Receiver, which gets the events, while the curves reach the
// child through the path "Lid". The controller is given as a file path and not inline.
std::string Chest(const std::string& controller) {
    return R"({"kind": "template", "name": "Chest",
  "components": [{"type": "Receiver"},
                 {"type": "Animator", "fields": {"controller": ")" +
           controller + R"("}}],
  "children": [
    {"name": "Lid"},
    {"name": "Route", "components": [{"type": "PathComponent", "fields": {
      "points": [[0, 0, 0], [0, 0, 3], [4, 0, 3]], "localSpace": false, "closed": true}}]}]})";
}

TEST_F(TypesTest, AnimatorPlaysAControllerLoadedAsADataAsset) {
    // Both files are written before Build, which reads the template and, through it, the
    // controller.
    Write("controllers/chest.json", Controller("Fire"));
    Write("chest.json", Chest("controllers/chest.json"));
    GameObject* root = Build("chest.json");
    ASSERT_NE(root, nullptr);

    Animator& animator = *root->GetComponent<Animator>();
    ASSERT_NE(animator.controller(), nullptr);
    const AnimatorController& c = *animator.controller();
    EXPECT_EQ(c.assetPath(), "controllers/chest.json");
    EXPECT_EQ(c.parameters[1].kind, AnimatorParameterKind::Float);
    EXPECT_EQ(c.states[1].loop, StateLoop::Once);
    // std::get throws if the variant holds another type, so this also checks that the JSON number
    // 7 was stored as an int.
    EXPECT_EQ(std::get<int>(c.clips[0].events[0].argument), 7);
    EXPECT_TRUE(animator.IsBound());
    EXPECT_EQ(animator.CurrentStateName(), "Closed");

    // Speed 0.5 times the "rate" parameter's 2: the one-second clip plays in one second.
    animator.SetBool("open", true);
    // One step is enough for the condition on "open" to take the transition.
    rt_.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Opening");
    // Runs on past the end of the clip. With "Once" the lid must then rest on the last keys, two
    // units up and turned by 90 degrees.
    rt_.Run(70);
    const Transform& lid = At(*root, "Lid").transform();
    EXPECT_NEAR(lid.localPosition().y, 2.0f, 1e-4);
    EXPECT_NEAR(QuatToEuler(lid.localRotation()).y, 90.0f, 1e-3);
    // Comparing the whole journal shows that the event fired exactly once, and with its argument.
    EXPECT_EQ(root->GetComponent<Receiver>()->journal, std::vector<std::string>{"Fire 7"});
    JsonOut dump = TypeRegistry::WriteComponent(animator, {});
    // The controller is written back as its asset path, not as its contents.
    EXPECT_EQ(ToCompactJson(*dump.Find("controller")), "\"controllers/chest.json\"");
    EXPECT_EQ(ToCompactJson(*dump.Find("currentState")), "\"Opening\"");

    const PathComponent& route = *At(*root, "Route").GetComponent<PathComponent>();
    EXPECT_EQ(route.points.size(), 3u);
    EXPECT_FALSE(route.localSpace);
    EXPECT_TRUE(route.closed);
    // The two open sides add up to only 7, so a length above 10 needs the closing side as well.
    EXPECT_GT(route.Length(), 10.0f); // 3 + 4 + 5 around the closed triangle, smoothed
}

TEST_F(TypesTest, UnknownEventMethodIsReportedWhenTheAnimatorBinds) {
    Write("controllers/typo.json", Controller("Fyre"));
    Write("chest.json", Chest("controllers/typo.json"));
    // The capture has to exist before Build, because the binding error is logged while the object
    // is being built.
    LogCapture log;
    GameObject* root = Build("chest.json");
    // A refused controller does not stop the build: the object and its animator still exist, only
    // unbound.
    ASSERT_NE(root, nullptr);
    const Animator& animator = *root->GetComponent<Animator>();
    EXPECT_FALSE(animator.IsBound());
    EXPECT_EQ(animator.controller(), nullptr); // refused: it plays nothing
    EXPECT_TRUE(log.Contains("controllers/typo.json")) << testing::PrintToString(log.Lines());
    // The message gives the position of the bad value inside the document as well as the file, so
    // it can be found among many events.
    EXPECT_TRUE(log.Contains("clips[0].events[0].function"));
    EXPECT_TRUE(log.Contains("has a method named \"Fyre\""));
}

} // namespace
} // namespace types_test
