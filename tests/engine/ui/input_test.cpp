#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_input.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Place;
using uitest::UiFixture;

namespace {

// A full-screen touch surface under a 200 x 100 button at the screen centre.
const Vec2 kOnButton{540, 960};
const Vec2 kOffButton{540, 1500};

/// Records what the game sees in its per-frame step.
class OverUiProbe : public Component {
    NB_COMPONENT(OverUiProbe, Component)
public:
    std::vector<bool> seen;

protected:
    void OnUpdate() override {
        if (runtime().pointer().pressed)
            seen.push_back(runtime().Service<UiInput>().PointerOverUi());
    }
};
NB_DEFINE_COMPONENT(OverUiProbe)

class UiInputTest : public ::testing::Test, public UiFixture {
protected:
    UiInputTest() {
        RectNode& s = Node("Surface", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        s.gameObject().AddComponent<Image>().color = Color{0, 0, 0, 0}; // invisible, still hit
        surface = &s.gameObject().AddComponent<PointerDownUpTarget>();
        surface->onPointerDown.AddListener([this] { journal += "surface.down "; });
        surface->onPointerUp.AddListener([this] { journal += "surface.up "; });

        RectNode& b =
            Node("Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
        buttonImage = &b.gameObject().AddComponent<Image>();
        button = &b.gameObject().AddComponent<Button>();
        button->onClick.AddListener([this] { journal += "click "; });
        label = &Node("Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &b.transform())
                     .gameObject()
                     .AddComponent<TextLabel>();
        label->text = "PLAY";
        rt().Step();
    }

    void Press(Vec2 at) {
        platform->Inject(PointerEvent::Kind::Down, at);
        rt().Step();
    }
    void Move(Vec2 to) {
        platform->Inject(PointerEvent::Kind::Move, to);
        rt().Step();
    }
    void Release() {
        platform->Inject(PointerEvent::Kind::Up);
        rt().Step();
    }

    UiInput& input() { return rt().Service<UiInput>(); }

    PointerDownUpTarget* surface = nullptr;
    Image* buttonImage = nullptr;
    Button* button = nullptr;
    TextLabel* label = nullptr;
    std::string journal;
};

TEST_F(UiInputTest, ClickOnlyWhenReleasedOverTheSameButton) {
    struct Case {
        const char* name;
        std::vector<Vec2> path; // press at the first point, move through the rest, release
        int clicks;
    };
    const Case cases[] = {
        {"press and release on it", {kOnButton}, 1},
        {"slide within it", {kOnButton, kOnButton + Vec2(90, 40)}, 1},
        {"slide off it", {kOnButton, kOffButton}, 0},
        {"slide off and back", {kOnButton, kOffButton, kOnButton}, 1},
        {"press elsewhere, release on it", {kOffButton, kOnButton}, 0},
        {"just outside its right edge", {kOnButton + Vec2(100, 0)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        Button& b = *button;
        b.onClick.AddListener([&] { ++clicks; });
        Press(c.path.front());
        for (std::size_t i = 1; i < c.path.size(); ++i)
            Move(c.path[i]);
        Release();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(b.isPressed());
        b.onClick = {}; // forget this case's listener
    }
}

TEST_F(UiInputTest, NoClickWhenTheButtonCannotTakeIt) {
    auto tapCounts = [&] {
        journal.clear();
        Press(kOnButton);
        Release();
        return journal;
    };
    button->interactable = false;
    EXPECT_EQ(tapCounts(), ""); // still blocks the surface behind it
    EXPECT_EQ(button->TintColor(), button->disabledColor);
    button->interactable = true;

    button->SetEnabled(false);
    EXPECT_EQ(tapCounts(), ""); // its image still covers the surface: nobody takes the press
    button->SetEnabled(true);

    button->gameObject().SetActive(false); // hidden: the press reaches the surface
    EXPECT_EQ(tapCounts(), "surface.down surface.up ");
    button->gameObject().SetActive(true);

    // An image drawn after the button covers it; a text label on it does not.
    RectNode& cover = Node("Cover", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 0}});
    Image& coverImage = cover.gameObject().AddComponent<Image>();
    EXPECT_EQ(tapCounts(), "");
    EXPECT_EQ(input().HitTest(kOnButton), &coverImage);
    coverImage.raycastTarget = false;
    EXPECT_EQ(tapCounts(), "click ");
}

TEST_F(UiInputTest, PointerDownUpGoToThePressedElement) {
    Press(kOffButton);
    EXPECT_EQ(journal, "surface.down ");
    EXPECT_EQ(input().pressedElement(), &surface->gameObject());
    Move(kOnButton); // up goes to the element that took the down, wherever the pointer is
    Release();
    EXPECT_EQ(journal, "surface.down surface.up ");
    EXPECT_EQ(input().pressedElement(), nullptr);

    // A press on the button's own graphic goes to the button, not to the surface behind it.
    journal.clear();
    Press(kOnButton);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(buttonImage->DrawColor(), button->pressedColor);
    Move(kOffButton);
    EXPECT_FALSE(button->isPressed()); // the pressed look only while over it
    Release();
    EXPECT_EQ(journal, "");
}

TEST_F(UiInputTest, TapWithinOneFrameRaisesDownUpClickInOrder) {
    PointerDownUpTarget& t = button->gameObject().AddComponent<PointerDownUpTarget>();
    t.onPointerDown.AddListener([this] { journal += "down "; });
    t.onPointerUp.AddListener([this] { journal += "up "; });
    platform->Inject(PointerEvent::Kind::Down, kOnButton);
    platform->Inject(PointerEvent::Kind::Up);
    rt().Step();
    EXPECT_EQ(journal, "down up click ");
}

TEST_F(UiInputTest, GameStepsSeeWhetherThePressIsOnUi) {
    OverUiProbe& probe = rt().scene().CreateObject("PlayerInput").AddComponent<OverUiProbe>();
    rt().Step();
    surface->gameObject().SetActive(false); // leave only the button as UI
    Press(kOnButton);
    Release();
    Press(kOffButton);
    Release();
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}

TEST_F(UiInputTest, DrawOrderIsHierarchyOrderAndCanvasOrder) {
    std::vector<UiGraphic*> order;
    canvas->CollectGraphics(order);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[1], buttonImage);
    EXPECT_EQ(order[2], label); // children after their parent

    label->SetEnabled(false);
    order.clear();
    canvas->CollectGraphics(order);
    EXPECT_EQ(order.size(), 2u);

    // A second canvas with a lower sorting order draws first, so it lies under and is not hit.
    GameObject& under = rt().scene().CreateObject("Under");
    Canvas& c2 = under.AddComponent<Canvas>();
    c2.sortingOrder = -1;
    RectNode& n =
        Node("Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &under.transform());
    n.gameObject().AddComponent<Image>();
    const std::vector<Canvas*> canvases = input().Canvases();
    ASSERT_EQ(canvases.size(), 2u);
    EXPECT_EQ(canvases[0], &c2);
    EXPECT_EQ(input().HitTest(kOnButton), buttonImage);
    c2.sortingOrder = 1;
    EXPECT_EQ(input().HitTest(kOnButton)->gameObject().name(), "Backdrop");
}

} // namespace
