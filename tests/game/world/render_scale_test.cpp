/*
 * Checks how a RenderScaleManager moves between render scale levels as the measured frame rate
 * changes, and how a UFPS counter shows such a rate. A test may store a level in the preferences,
 * then creates the manager, waits until its measuring pause has passed and feeds it frames of
 * chosen lengths. It then compares the level, the scale, the stored value and the enabled flag,
 * which is off during a pause. The frame length set last stays in force, so it has to be set
 * before frames are run.
 */
#include "world_fixture.h"

#include "engine/core/scene.h"
#include "engine/gfx/render_settings.h"
#include "engine/ui/text_label.h"
#include "game/world/render_scale_manager.h"
#include "game/world/ufps.h"

using namespace engine;

namespace worldtest {
namespace {

constexpr float kConfiguredScale = 0.9f;

class RenderScaleTest : public WorldTest {
protected:
    RenderScaleTest() { settings().SetRenderScale(kConfiguredScale); }
    RenderSettings& settings() { return rt.Service<RenderSettings>(); }

    // A stored level must be in the preferences before this call, because
    // StartUpRestoresTheStoredLevel reads the restored level and scale straight after it with no
    // frame in between. WaitForMeasuring polls the pointer kept here, so it follows the newest
    // manager.
    RenderScaleManager& MakeManager() {
        manager = &rt.scene().CreateObject("RenderScaleManager").AddComponent<RenderScaleManager>();
        return *manager;
    }
    /// Steps at 1/60 s until the measuring pause is over.
    void WaitForMeasuring() {
        SetStep(1.0 / 60.0);
        // 600 frames of 1/60 s allow 10 s for the manager to switch itself on. A failed assertion
        // below leaves only this helper, not the calling test.
        for (int i = 0; i < 600 && !manager->enabled(); ++i)
            Steps(1);
        ASSERT_TRUE(manager->enabled());
    }
    /// One measuring window of `frames` frames lasting exactly `seconds` in total (the first
    /// frames 1/128 s each, binary-exact, the last one the rest), so the rate is exact.
    void ExactWindow(int frames, double seconds) {
        // The first frames must stay under one second together, or the window would close before
        // the last frame sets the total. For 118 frames in 2 s, 117/128 is about 0.914 s and the
        // last frame takes the other 1.086 s, giving 118 / 2 = 59.
        SetStep(1.0 / 128.0);
        Steps(frames - 1);
        SetStep(seconds - (frames - 1) / 128.0);
        Steps(1);
    }
    int Stored() const { return prefs.GetInt(RenderScaleManager::kLevelKey, 0); }

    RenderScaleManager* manager = nullptr;
};

TEST_F(RenderScaleTest, StartUpRestoresTheStoredLevel) {
    struct Case {
        int stored; // -1: nothing stored
        int level;
        float scale;
    };
    const Case cases[] = {{-1, 4, kConfiguredScale},
                          {1, 1, 0.6f},
                          {2, 2, 0.7f},
                          {3, 3, 0.8f},
                          {4, 4, kConfiguredScale},
                          {9, 4, kConfiguredScale}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The previous case left its own scale behind, and level 4 is expected to show the
        // configured one.
        settings().SetRenderScale(kConfiguredScale);
        if (c.stored >= 0)
            prefs.SetInt(RenderScaleManager::kLevelKey, c.stored);
        else
            prefs.DeleteKey(RenderScaleManager::kLevelKey);
        log.Clear();
        RenderScaleManager& m = MakeManager();
        EXPECT_EQ(m.renderScaleLevel(), c.level);
        EXPECT_FLOAT_EQ(settings().renderScale(), c.scale);
        EXPECT_FALSE(m.enabled()); // paused for a second
        // Only the out-of-range 9 is logged; it falls back to level 4.
        EXPECT_EQ(log.Contains("renderScaleLevel"), c.stored == 9);
        if (c.stored < 0) {
            EXPECT_FALSE(prefs.HasKey(RenderScaleManager::kLevelKey));
        }
        rt.scene().Destroy(m.gameObject());
        Steps(1);
    }
}

TEST_F(RenderScaleTest, AWindowStepsTheLevelAtTheThresholds) {
    struct Case {
        const char* name;
        int stored;     // 0: nothing stored
        int frames;     // frames of the window
        double seconds; // its length; exact: binary-exact frame lengths
        bool exact;
        int level; // after the window
        float scale;
        bool paused; // a step was taken
    };
    // Stepping to a level sets a different scale from restoring it: level 3 is 0.75 after a step
    // but 0.8 at start-up, and level 1 is 0.5 against 0.6. The 31-frame rows last 1.033 s, so the
    // window has closed even if 30 frames add up to a hair under one second.
    const Case cases[] = {
        {"exactly 59 holds", 2, 118, 2.0, true, 2, 0.7f, false},
        {"exactly 44 holds", 2, 88, 2.0, true, 2, 0.7f, false},
        {"59.4 steps up", 2, 60, 1.01, false, 3, 0.75f, true},
        {"43.9 steps down", 2, 44, 44 / 43.9, false, 1, 0.5f, true},
        {"30 from level 3", 3, 31, 31 / 30.0, false, 2, 0.6f, true},
        {"30 from nothing stored", 0, 31, 31 / 30.0, false, 3, 0.75f, true},
        {"80 from level 1", 1, 120, 1.5, true, 2, 0.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            prefs.SetInt(RenderScaleManager::kLevelKey, c.stored);
        else
            prefs.DeleteKey(RenderScaleManager::kLevelKey);
        settings().SetRenderScale(kConfiguredScale);
        RenderScaleManager& m = MakeManager();
        // 59 frames of 1/60 s make 0.983 s, just inside the first second. This relies on the 1/60
        // s step that the end of the loop puts back.
        Steps(59);
        EXPECT_FALSE(m.enabled()); // the first second is not measured
        WaitForMeasuring();
        if (c.exact) {
            ExactWindow(c.frames, c.seconds);
        } else {
            SetStep(c.seconds / c.frames);
            Steps(c.frames);
        }
        EXPECT_NEAR(m.fps(), c.frames / c.seconds, 1e-3);
        EXPECT_EQ(m.renderScaleLevel(), c.level);
        EXPECT_FLOAT_EQ(settings().renderScale(), c.scale);
        // Stored() gives 0 when the key is absent, the same mark the table uses, so a window
        // without a step must leave the preference as it was.
        EXPECT_EQ(Stored(), c.paused ? c.level : c.stored);
        EXPECT_EQ(m.enabled(), !c.paused);
        rt.scene().Destroy(m.gameObject());
        SetStep(1.0 / 60.0);
        Steps(1);
    }
}

TEST_F(RenderScaleTest, AtTheBoundsNothingIsWrittenAndMeasuringGoesOn) {
    RenderScaleManager& m = MakeManager(); // nothing stored: level 4
    WaitForMeasuring();
    for (int window = 0; window < 3; ++window)
        ExactWindow(120, 1.5); // 80 per second
    EXPECT_EQ(m.renderScaleLevel(), 4);
    EXPECT_TRUE(m.enabled());
    EXPECT_FALSE(prefs.HasKey(RenderScaleManager::kLevelKey));
    EXPECT_FLOAT_EQ(settings().renderScale(), kConfiguredScale);

    rt.scene().Destroy(m.gameObject());
    Steps(1);
    prefs.SetInt(RenderScaleManager::kLevelKey, 1);
    RenderScaleManager& low = MakeManager();
    WaitForMeasuring();
    SetStep(0.1); // 10 per second
    Steps(35);
    EXPECT_EQ(low.renderScaleLevel(), 1);
    EXPECT_TRUE(low.enabled());
    EXPECT_FLOAT_EQ(settings().renderScale(), 0.6f); // the restored scale stays
}

TEST_F(RenderScaleTest, AfterAStepMeasuringPausesTwoSecondsThenTakesAFullWindow) {
    RenderScaleManager& m = MakeManager();
    WaitForMeasuring();
    SetStep(1.0 / 30.0);
    Steps(31);
    ASSERT_EQ(m.renderScaleLevel(), 3);
    const double stepTime = rt.time().unscaledTime;
    while (m.renderScaleLevel() == 3)
        Steps(1);
    // 60 frames of pause and 30 measured frames at 1/30 s make 3 s; the margin is three frames
    // either way.
    EXPECT_GT(rt.time().unscaledTime - stepTime,
              2.9); // a 2 s pause, then a window of 1 s of frames
    EXPECT_LT(rt.time().unscaledTime - stepTime, 3.1);
    EXPECT_EQ(m.renderScaleLevel(), 2);
}

TEST_F(RenderScaleTest, FrameCounterShowsTheLastWindowsRate) {
    auto makeCounter = [&](TextLabel*& label) -> UFPS& {
        GameObject& object = rt.scene().CreateObject("FPS");
        label = &object.AddComponent<TextLabel>();
        return object.AddComponent<UFPS>();
    };
    TextLabel* label = nullptr;
    UFPS& counter = makeCounter(label);
    SetStep(1.0 / 128.0);
    Steps(1);
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(counter.fps(), 0.0f);
    const Color yellow = label->color;
    EXPECT_GT(yellow.r, yellow.b);

    ExactWindow(59, 2.0 - 1.0 / 128.0); // with the first frame: 60 frames in 2 s, exactly 30
    EXPECT_FLOAT_EQ(counter.fps(), 30.0f);
    EXPECT_EQ(label->text, "30");
    EXPECT_EQ(label->color, yellow);

    TextLabel* second = nullptr;
    UFPS& faster = makeCounter(second);
    SetStep(1.0 / 30.4); // 30.4: green, shown as 30
    // 30 of these frames last 0.987 s and 31 last 1.02 s, so the last one closes the window. The
    // colour follows the unrounded rate: 30.0 is yellow, while 30.4 is green under the same text.
    Steps(31);
    EXPECT_NEAR(faster.fps(), 30.4f, 1e-3f);
    EXPECT_EQ(second->text, "30");
    EXPECT_GT(second->color.g, second->color.r);
    EXPECT_NE(second->color, yellow);
}

} // namespace
} // namespace worldtest
