/*
 * Places UI nodes from anchors, pivot, size delta and anchored position, and compares the screen
 * rectangles they report with expected pixels. Layout coordinates have Y up and screen rectangles
 * start at the top left, so an expected y is the screen height minus the rectangle's upper edge.
 * The canvas scale factor joins the two: positions and sizes stay in canvas units while pixels
 * grow or shrink with the screen. The later tests go the other way, from a world-space move back
 * to the anchored position, and build nodes from a scene document to check that layout comes
 * before creation steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

using namespace engine;
using uitest::Place;
using uitest::UiFixture;

namespace {

// Compares with a tolerance of a thousandth of a pixel, because scaling and flipping Y in floats
// can round. The checks do not stop at the first mismatch, so one failure shows which sides are
// off together.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// One row of the placement table. For "bottom-right corner" the anchor is (1080, 0) with Y up, and
// the position (-20, 40) puts the pivot at (1060, 40). The pivot (1, 0) is the rectangle's lower
// right, so it spans x 760 to 1060 and y 40 to 160; flipped, its top is 1920 - 160 = 1760.
struct LayoutCase {
    const char* name;
    Place at;
    float scale;
    Rect expected; // screen pixels at the reference resolution, top-left origin
};

// Reference screen 1080 x 1920: canvas units are pixels; Y up in the layout, down on screen.
const LayoutCase kCases[] = {
    {"centred",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}},
     1,
     {440, 910, 200, 100}},
    {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {50, -30}}, 1, {50, 30, 200, 100}},
    {"bottom-right corner",
     {{1, 0}, {1, 0}, {1, 0}, {300, 120}, {-20, 40}},
     1,
     {760, 1760, 300, 120}},
    {"top bar stretched across",
     {{0, 1}, {1, 1}, {0.5f, 1}, {-100, 150}, {0, -10}},
     1,
     {50, 10, 980, 150}},
    {"full stretch with margins",
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}},
     1,
     {20, 20, 1040, 1880}},
    {"pivot at its lower left",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}},
     1,
     {540, 860, 100, 100}},
    {"scaled about its pivot",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}},
     2,
     {440, 860, 200, 200}},
};

TEST(RectLayout, AnchoredPositionToScreenRectAtTwoScreenSizes) {
    // The same layout on a half-size screen: the canvas scales by 0.5, every rect halves.
    for (float factor : {1.0f, 0.5f}) {
        UiFixture ui({1080 * factor, 1920 * factor});
        EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), factor);
        // The canvas size is in canvas units, so it stays 1080 x 1920 on both screens: 540 pixels
        // / 0.5 = 1080.
        EXPECT_NEAR(ui.canvas->size().x, 1080, 1e-3f);
        EXPECT_NEAR(ui.canvas->size().y, 1920, 1e-3f);
        for (const LayoutCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at factor " + std::to_string(factor));
            RectNode& n = ui.Node(c.name, c.at);
            // Scale works about the pivot: 100 x 100 centred on (540, 960) at scale 2 covers x 440
            // to 640 and y 860 to 1060.
            n.SetLocalScale({c.scale, c.scale, 1});
            ExpectRect(n.ScreenRect(), {c.expected.x * factor, c.expected.y * factor,
                                        c.expected.width * factor, c.expected.height * factor});
            // Compared exactly: neither the screen factor nor the local scale may leak into the
            // anchored position.
            EXPECT_EQ(n.anchoredPosition(), c.at.position);
        }
    }
}

TEST(RectLayout, ChildAnchorsToItsParentsRectangle) {
    UiFixture ui;
    RectNode& panel = ui.Node("Panel", {{0, 1}, {0, 1}, {0, 1}, {400, 200}, {100, -100}});
    // Anchored to the panel's lower-right corner, 10 units in from both edges.
    RectNode& badge =
        ui.Node("Badge", {{1, 0}, {1, 0}, {1, 0}, {50, 20}, {-10, 10}}, &panel.transform());
    // The panel's lower-right corner is at (500, 300) on screen. The badge's pivot lies 10 left
    // and 10 up from it, at (490, 290), and its 50 x 20 extends left and up from there to (440,
    // 270).
    ExpectRect(panel.ScreenRect(), {100, 100, 400, 200});
    ExpectRect(badge.ScreenRect(), {440, 270, 50, 20});
    // A stretched child follows its parent's size.
    RectNode& fill =
        ui.Node("Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &panel.transform());
    // The panel's pivot is its top-left corner, so the extra width grows to the right and x stays
    // 100. No frame runs before the next check, so the child must see the new size at once.
    panel.SetSizeDelta({600, 200});
    ExpectRect(fill.ScreenRect(), {100, 100, 600, 200});
}

// The factor is (width / 1080)^(1 - match) * (height / 1920)^match. For 1080 x 2400 at 0.5 that is
// sqrt(1 * 1.25), about 1.118, where a linear blend would give 1.125. At 1440 x 2560 both ratios
// are 4/3, so match makes no difference.
TEST(CanvasScale, MatchBlendsWidthAndHeightInLogSpace) {
    struct Case {
        Vec2 screen;
        float match, expected;
    };
    const Case cases[] = {
        {{1080, 1920}, 0.5f, 1},        {{540, 960}, 0, 0.5f},
        {{540, 960}, 1, 0.5f},          {{1080, 2400}, 0, 1},
        {{1080, 2400}, 1, 1.25f},       {{1080, 2400}, 0.5f, std::sqrt(1.25f)},
        {{1440, 2560}, 0.3f, 4.0f / 3}, {{1080, 2400}, 7, 1.25f}, // match clamped to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " match " +
                     std::to_string(c.match));
        UiFixture ui(c.screen);
        // Set after the canvas exists, so the factor has to follow the field's current value.
        ui.canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(ui.canvas->ScaleFactor(), c.expected, 1e-5f);
    }
}

TEST(RectLayout, ScreenChangeKeepsAnchoredPosition) {
    UiFixture ui;
    RectNode& corner = ui.Node("Retry", {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {-20, -20}});
    ExpectRect(corner.ScreenRect(), {960, 20, 100, 100});
    ui.platform->SetScreenSize({1080, 2400}); // a taller phone
    const float k = ui.canvas->ScaleFactor();
    // If the factor stayed 1, the checks below could not tell a rescaled layout from an unchanged
    // one.
    ASSERT_GT(k, 1.0f);
    const Rect r = corner.ScreenRect();
    // The 20-unit margin is measured from the new screen's edge and scales with k, as the size
    // does.
    EXPECT_NEAR(r.max().x, 1080 - 20 * k, 1e-2f);
    EXPECT_NEAR(r.y, 20 * k, 1e-2f);
    EXPECT_NEAR(r.width, 100 * k, 1e-2f);
    EXPECT_EQ(corner.anchoredPosition(), Vec2(-20, -20));
}

TEST(RectLayout, TransformMovesAreTheElementsMoves) {
    UiFixture ui({540, 960}); // canvas scale 0.5: world space is screen pixels, Y up
    RectNode& caption =
        ui.Node("Caption", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 50}, {0, 100}});
    const Vec3 start = caption.transform().position();
    // The anchor is the screen centre (270, 480), and 100 canvas units up are 50 pixels at scale
    // 0.5.
    EXPECT_NEAR(start.x, 270, 1e-3f);
    EXPECT_NEAR(start.y, 480 + 50, 1e-3f);
    // A tween rising the caption in world space by 150 pixels moves it up 300 canvas units.
    caption.transform().SetPosition(start + Vec3(0, 150, 0));
    // 150 world units / 0.5 = 300 canvas units, added to the starting 100.
    EXPECT_NEAR(caption.anchoredPosition().y, 400, 1e-3f);
    // The centre is now at world y 680, which is 280 from the top; half the 25-pixel height above
    // that gives 267.5.
    ExpectRect(caption.ScreenRect(), {220, 267.5f, 100, 25});
}

} // namespace

namespace {

/// Reads a UI node's world position in its creation step, as a rising caption does.
class StartPosProbe : public Component {
    NB_COMPONENT(StartPosProbe, Component)
public:
    // Must be set before the creation step, which dereferences it without a check.
    Ref<RectNode> caption;
    Vec3 startPos{0, 0, 0};

protected:
    void OnCreate() override { startPos = caption->transform().position(); }
};
NB_DEFINE_COMPONENT(StartPosProbe)

TEST(RectLayout, NodesFromDataAreInPlaceForCreationSteps) {
    UiFixture ui({540, 960});
    TemplateNode hud;
    hud.name = "Hud"; // listed after the reader, yet laid out before its creation step
    hud.components.push_back(ComponentSpec::Of<Canvas>());
    TemplateNode caption;
    caption.name = "Caption";
    caption.components.push_back(ComponentSpec::Of<RectNode>([](RectNode& r, const BuildContext&) {
        r.SetAnchors({0.5f, 1}, {0.5f, 1});
        r.SetAnchoredPosition({0, -200});
    }));
    hud.children.push_back(caption);
    TemplateNode reader;
    reader.name = "Reader";
    reader.components.push_back(
        ComponentSpec::Of<StartPosProbe>([](StartPosProbe& p, const BuildContext& ctx) {
            // The reader is the first root, so this lookup needs the objects of the later root to
            // exist already when component set-up runs.
            p.caption = ctx.Resolve("Hud/Caption")->GetComponent<RectNode>();
        }));
    SceneDocument doc;
    doc.roots = {reader, hud};
    ui.rt().scene().Build(doc);

    const StartPosProbe* probe = ui.rt().scene().FindComponent<StartPosProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_NEAR(probe->startPos.x, 270, 1e-3f);
    EXPECT_NEAR(probe->startPos.y, 960 - 100, 1e-3f); // 200 units below the top at scale 0.5
}

} // namespace
