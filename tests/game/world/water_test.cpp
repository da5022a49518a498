/*
 * Checks how Water turns the stage's water events into a scroll speed and a travelled distance.
 * The first event sets the speed at once and later ones only set a target that the speed
 * approaches frame by frame. The distance adds up from the speed and is written to the renderer's
 * material, where the tests read it back.
 */
#include "world_fixture.h"

#include "engine/core/scene.h"
#include "engine/gfx/mesh_renderer.h"
#include "game/core/stage_progress_manager.h"
#include "game/world/water.h"

using namespace engine;

namespace worldtest {
namespace {

class WaterTest : public WorldTest {
protected:
    WaterTest() {
        config->waterNormalMovementSpeed = 0.6f;
        config->waterSlowMovementSpeed = 0.05f;
        config->waterSpeedChangingSpeed = 1.5f;
        GameObject& sea = rt.scene().CreateObject("Sea");
        renderer = &sea.AddComponent<MeshRenderer>();
        renderer->material().shaderFile = "shaders/sea.glsl";
        water = &sea.AddComponent<Water>();
    }
    // The fallback of -1 tells a property that was never written from a scroll of 0, which the
    // first test expects before any event.
    float Scroll() const { return renderer->material().GetFloat(Water::kScrollProperty, -1); }

    MeshRenderer* renderer = nullptr;
    Water* water = nullptr;
};

TEST_F(WaterTest, StandsStillUntilTheFirstEventWhichSetsTheSpeedAtOnce) {
    Steps(30);
    EXPECT_TRUE(water->isStart());
    EXPECT_EQ(water->waterSpeed(), 0);
    EXPECT_EQ(Scroll(), 0);

    progress->OnSlowDownWaterEvent.Invoke();
    EXPECT_FALSE(water->isStart());
    EXPECT_FLOAT_EQ(water->waterSpeed(), 0.05f);
    Steps(60);
    EXPECT_FLOAT_EQ(water->waterSpeed(), 0.05f);
    EXPECT_NEAR(water->distance(), 0.05f, 1e-5f);
    EXPECT_EQ(Scroll(), water->distance());
}

TEST_F(WaterTest, LaterEventsRampLinearlyAndStopOnTheTarget) {
    progress->OnNormalWaterEvent.Invoke(); // first: jumps to 0.6
    Steps(1);
    progress->OnSlowDownWaterEvent.Invoke(); // then 0.6 -> 0.05 at 1.5/s: 0.025 per frame
    const float dt = 1.0f / 60.0f;
    float expectedSpeed = 0.6f;
    float expectedDistance = water->distance();
    // The ramp covers 0.55 in steps of 0.025, about 22 frames, so the remaining frames check that
    // the speed rests on the target.
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        Steps(1);
        // The speed changes before the distance grows, so the first frame already moves at 0.575,
        // not 0.6.
        expectedSpeed = std::max(0.05f, expectedSpeed - 1.5f * dt);
        expectedDistance += expectedSpeed * dt;
        EXPECT_NEAR(water->waterSpeed(), expectedSpeed, 1e-5f);
        EXPECT_NEAR(water->distance(), expectedDistance, 1e-4f);
        EXPECT_EQ(Scroll(), water->distance());
    }
    EXPECT_EQ(water->waterSpeed(), 0.05f); // exactly on the target, not past it

    // Back up: a second normal event in a row changes nothing more than the first.
    progress->OnNormalWaterEvent.Invoke();
    progress->OnNormalWaterEvent.Invoke();
    EXPECT_FLOAT_EQ(water->targetWaterSpeed(), 0.6f);
    Steps(1);
    EXPECT_NEAR(water->waterSpeed(), 0.05f + 1.5f * dt, 1e-5f);
    // One second is ample for the 22-frame climb, and the exact comparison below shows that it
    // does not overshoot.
    Steps(60);
    EXPECT_EQ(water->waterSpeed(), 0.6f);
}

} // namespace
} // namespace worldtest
