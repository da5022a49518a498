// UI components from documents: a canvas with rect nodes laid out by anchors, pivot, size and
// anchored position, an image, a text label, and bindings of a button and a pointer target.

#include "engine/io/json_out.h"
#include "engine/io/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/text_label.h"
#include "types_fixture.h"

namespace types_test {
namespace {

using namespace engine;

// The canvas is laid out for half the headless screen (1080 x 1920), so one canvas unit is two
// pixels. The panel's anchored position comes before its anchors, and the label is stretched
// over a parent whose own fields are set in the same pass.
constexpr const char* kHud = R"({
  "kind": "template", "name": "Hud",
  "components": [
    {"type": "Canvas", "fields": {"referenceResolution": [540, 960], "matchWidthOrHeight": 1,
                                  "sortingOrder": 2}},
    {"type": "Receiver"}],
  "children": [
    {"name": "Panel", "position": [0, 0, 5], "components": [
      {"type": "RectNode", "fields": {"anchoredPosition": [-10, -20], "anchorMin": [1, 1],
                                      "anchorMax": [1, 1], "pivot": [1, 1],
                                      "sizeDelta": [200, 100]}},
      {"type": "Image", "fields": {"color": "#336699", "sprite": "ui/panel.png",
                                   "raycastTarget": false}}],
     "children": [
       {"name": "Label", "components": [
         {"type": "RectNode", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                         "sizeDelta": [-20, -20]}},
         {"type": "TextLabel", "fields": {"text": "Level 3", "fontSize": 48, "bold": true,
                                          "horizontalAlign": "Left", "verticalAlign": "Top"}}]}]},
    {"name": "Play", "components": [
      {"type": "RectNode"},
      {"type": "Image"},
      {"type": "Button", "fields": {"interactable": false, "pressedColor": [0.5, 0.5, 0.5],
        "onClick": [{"target": "", "component": "Receiver", "method": "Ping"}]}},
      {"type": "PointerDownUpTarget", "fields": {
        "onPointerDown": [{"target": "", "component": "Receiver", "method": "Fire", "arg": 3}],
        "onPointerUp": [{"target": "", "component": "Receiver", "method": "Ping"}]}}]}]
})";

TEST_F(TypesTest, UiTemplateLaysOutNodesAndBindsEvents) {
    Write("ui/panel.png", "png");
    Write("hud.json", kHud);
    GameObject* root = Build("hud.json");
    ASSERT_NE(root, nullptr);

    const Canvas& canvas = *root->GetComponent<Canvas>();
    EXPECT_EQ(canvas.referenceResolution, Vec2(540, 960));
    EXPECT_FLOAT_EQ(canvas.matchWidthOrHeight, 1.0f);
    EXPECT_EQ(canvas.sortingOrder, 2);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);

    GameObject& panel = At(*root, "Panel");
    RectNode& node = *panel.GetComponent<RectNode>();
    EXPECT_EQ(node.anchorMin(), Vec2(1, 1));
    EXPECT_EQ(node.pivot(), Vec2(1, 1));
    EXPECT_EQ(node.sizeDelta(), Vec2(200, 100));
    // Top right corner, 10 units in from the right and 20 down from the top, in pixels.
    EXPECT_EQ(node.ScreenRect(), (Rect{660, 40, 400, 200}));
    EXPECT_EQ(node.anchoredPosition(), Vec2(-10, -20));
    EXPECT_FLOAT_EQ(panel.transform().localPosition().z, 5.0f); // depth kept from "position"
    JsonOut dump = TypeRegistry::WriteComponent(node, {});
    EXPECT_EQ(ToCompactJson(*dump.Find("anchoredPosition")), "[-10.0, -20.0]");
    EXPECT_EQ(ToCompactJson(*dump.Find("size")), "[200.0, 100.0]");
    const Image& image = *panel.GetComponent<Image>();
    EXPECT_EQ(image.sprite, "ui/panel.png");
    EXPECT_FALSE(image.raycastTarget);
    EXPECT_NEAR(image.color.b, 0x99 / 255.0f, 1e-6);

    GameObject& label = At(*root, "Panel/Label");
    EXPECT_EQ(label.GetComponent<RectNode>()->ScreenRect(), (Rect{680, 60, 360, 160}));
    const TextLabel& text = *label.GetComponent<TextLabel>();
    EXPECT_EQ(text.text, "Level 3");
    EXPECT_FLOAT_EQ(text.fontSize, 48.0f);
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.horizontalAlign, HorizontalAlign::Left);
    EXPECT_EQ(text.verticalAlign, VerticalAlign::Top);
    EXPECT_FALSE(text.raycastTarget); // a label's own default

    GameObject& play = At(*root, "Play");
    Button& button = *play.GetComponent<Button>();
    EXPECT_FALSE(button.interactable);
    EXPECT_EQ(button.pressedColor, (Color{0.5f, 0.5f, 0.5f, 1}));
    auto& target = *play.GetComponent<PointerDownUpTarget>();
    button.onClick.Invoke();
    target.onPointerDown.Invoke();
    target.onPointerUp.Invoke();
    EXPECT_EQ(root->GetComponent<Receiver>()->journal,
              (std::vector<std::string>{"Ping", "Fire 3", "Ping"}));
}

} // namespace
} // namespace types_test
