#pragma once
// A booted stage for the world tests: a game manager in test mode (an empty level under its
// holder) publishes the registry and a configuration with its defaults, on a headless platform
// whose frame length the test can change (a frame rate to measure), 1/60 s unless told.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/platform.h"
#include "engine/core/runtime.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "game/data/game_config.h"

class StageProgressManager;

namespace worldtest {

/// Headless, with a frame length the test sets between frames.
class StepPlatform final : public engine::Platform {
public:
    class Clock final : public engine::FrameClock {
    public:
        double step = 1.0 / 60.0;
        double NextDelta() override { return step; }
    };
    Clock clock;

    bool PumpEvents() override { return true; }
    void ReadPointer(engine::PointerState&, double) override {}
    engine::FrameClock& Clock() override { return clock; }
    void Present(engine::Runtime&) override {}
    engine::Vec2 ScreenSize() const override { return {1080, 1920}; }
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest();

    /// Sets the length of the frames to come, seconds.
    void SetStep(double seconds) { platform->clock.step = seconds; }
    void Steps(int frames) { rt.Run(frames); }

    engine::LogCapture log;
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    StepPlatform* platform = new StepPlatform();
    engine::Runtime rt{std::unique_ptr<engine::Platform>(platform)};
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    StageProgressManager* progress = nullptr;
};

} // namespace worldtest
