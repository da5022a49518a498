// The shipped battle HUD in a small scene: a game manager in test mode on a level of a given
// number of waves, with the shipped configuration, and the HUD template as "UI", stepped at a
// fixed 1/60 s on a headless 1080x1920 screen. Buttons are pressed through the pointer, so the
// template's bindings are exercised as well as the components.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/text_label.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/level/level.h"
#include "game/registration/game_registration.h"
#include "game/ui/base_feedback.h"
#include "game/ui/checkpoint_progress.h"
#include "game/ui/lane_marker.h"
#include "game/ui/level_summary.h"

using namespace engine;

namespace {

constexpr const char* kFullSprite = "sprites/ui/checkpoint_full.bmp";
constexpr const char* kEmptySprite = "sprites/ui/checkpoint_empty.bmp";

/// The scene: a test-mode game manager (its level is put in by the fixture) and the HUD.
constexpr const char* kSceneText = R"({"kind": "scene", "name": "MainScene", "objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
     "gameConfig": "_GameConfig.json", "SpawnLevel": false, "testLevel": "TestLevels"}}],
   "children": [{"name": "AudioPlayer", "components": [{"type": "AudioPlayer"}]}]},
  {"name": "TestLevels", "components": [{"type": "TestLevel"}]},
  {"template": "templates/ui/hud.json", "name": "UI"}]})";

/// A level of `waves` empty waves and no spawner, so nothing but the test moves the battle.
TemplateNode LevelNode(int waves) {
    TemplateNode level;
    level.name = "Level";
    level.components.push_back(ComponentSpec::Of<Level>([waves](Level& l, const BuildContext&) {
        l.subLevels.assign(static_cast<std::size_t>(waves), SubLevel{});
    }));
    return level;
}

class HudTest : public ::testing::Test {
protected:
    HudTest() {
        RegisterGameTypes();
        FreshRun();
    }

    /// A new runtime, so the game's statics start as in a fresh process.
    void FreshRun() {
        rt.reset();
        rt = std::make_unique<Runtime>();
        platform = dynamic_cast<HeadlessPlatform*>(&rt->platform());
    }

    /// Loads "MainScene" with a level of `waves` waves and runs its first frame.
    void Boot(int waves = 3) {
        auto doc = assets.ParseScene(kSceneText, "hud_test scene");
        ASSERT_TRUE(doc) << doc.error().ToString();
        auto scene = std::make_shared<SceneDocument>(*doc.value());
        for (TemplateNode& root : scene->roots)
            if (root.name == "TestLevels") root.children = {LevelNode(waves)};
        rt->RegisterScene("MainScene", [scene](std::string&) { return scene; });
        std::string error;
        ASSERT_TRUE(rt->LoadSceneNow("MainScene", &error)) << error;
        Steps(1);
    }

    GameObject* Find(const std::string& path) { return rt->scene().FindPath("UI/" + path); }
    template <class T> T* Get(const std::string& path) {
        GameObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Shown(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    const GameConfig& Config() const { return *GameManager::GameConfig(); }

    void Steps(int frames) { rt->Run(static_cast<uint64_t>(frames)); }
    void StepSeconds(double s) { Steps(static_cast<int>(std::lround(s * 60.0))); }

    /// Presses and releases at the centre of the element at `path`.
    void Click(const std::string& path) {
        RectNode* node = Get<RectNode>(path);
        ASSERT_NE(node, nullptr) << path;
        const Vec2 at = node->ScreenRect().center();
        platform->Inject(PointerEvent::Kind::Down, at);
        Steps(1);
        platform->Inject(PointerEvent::Kind::Up, at);
        Steps(1);
    }

    /// Decides the level and runs past the result delay.
    void EndLevel(bool won) {
        StageManager* stage = GameManager::stageManager();
        won ? stage->WinGame() : stage->FailGame();
        StepSeconds(std::max(Config().delayBeforeResultWin, Config().delayBeforeResultLose) + 0.1);
    }

    LogCapture log; // keeps each boot's analytics lines out of the output
    AssetDatabase assets{NB_ASSETS_DIR};
    std::unique_ptr<Runtime> rt;
    HeadlessPlatform* platform = nullptr;
};

/// What is on screen during play and after each outcome.
TEST_F(HudTest, PlayShowsTheHudAndTheEndShowsExactlyOnePanel) {
    struct Case {
        const char* name;
        int outcome; // -1 playing, 0 lost, 1 won
    };
    for (const Case& c : {Case{"playing", -1}, Case{"lost", 0}, Case{"won", 1}}) {
        SCOPED_TRACE(c.name);
        Boot();
        if (c.outcome >= 0) EndLevel(c.outcome == 1);
        const bool playing = c.outcome < 0;
        EXPECT_EQ(Shown("LevelBadge"), playing);
        EXPECT_EQ(Shown("RetryButton"), playing);
        EXPECT_EQ(Shown("Tutorial"), playing);
        EXPECT_EQ(Shown("Checkpoints"), playing);
        EXPECT_EQ(Shown("Markers/MarkerCenter"), playing);
        EXPECT_EQ(Shown("TapArea"), playing);
        EXPECT_EQ(Shown("Win/WinPanel"), c.outcome == 1);
        EXPECT_EQ(Shown("Lose/LosePanel"), c.outcome == 0);
    }
}

TEST_F(HudTest, WinButtonAdvancesTheCountersAndClearsTheCheckpointProgress) {
    GameManager::currentLevel = 4;
    GameManager::currentCheckpoint = 2;
    GameManager::unitsFromGuns = 9;
    GameManager::gunTypes = {GunType::big, GunType::middle, GunType::small};
    Boot();
    EndLevel(true);
    StepSeconds(0.5); // the button's appear animation
    Ref<StageManager> before = GameManager::stageManager();
    // A second tap while the reload is pending must not skip a level.
    Click("Win/WinPanel/Card/Button");
    Click("Win/WinPanel/Card/Button");
    EXPECT_EQ(GameManager::currentLevel, 4) << "the reload waits for the squash";
    StepSeconds(0.2);
    EXPECT_EQ(GameManager::currentLevel, 5);
    EXPECT_EQ(GameManager::currentLevelCount, 1);
    EXPECT_EQ(GameManager::currentCheckpoint, 0);
    EXPECT_EQ(GameManager::unitsFromGuns, 0);
    for (GunType t : GameManager::gunTypes)
        EXPECT_EQ(t, GunType::small);
    EXPECT_FALSE(before) << "MainScene was loaded again";
    EXPECT_EQ(Get<TextLabel>("LevelBadge/Number")->text, "6");
    EXPECT_FALSE(Shown("Win/WinPanel"));
}

/// The lose button and the retry button reload the same level with the counters untouched; the
/// retry reports no finish.
TEST_F(HudTest, LoseAndRetryReloadWithTheCountersKept) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "lose");
        FreshRun();
        GameManager::currentLevel = 3;
        GameManager::currentCheckpoint = 1;
        GameManager::unitsFromGuns = 6;
        GameManager::gunTypes = {GunType::middle, GunType::small, GunType::small};
        Boot();
        StepSeconds(0.5);
        if (!retry) EndLevel(false), StepSeconds(0.5);
        log.Clear();
        Ref<StageManager> before = GameManager::stageManager();
        Click(retry ? "RetryButton" : "Lose/LosePanel/Card/Button");
        StepSeconds(retry ? 0.0 : 0.2);
        EXPECT_FALSE(before) << "MainScene was loaded again";
        EXPECT_EQ(GameManager::currentLevel, 3);
        EXPECT_EQ(GameManager::currentLevelCount, 0);
        EXPECT_EQ(GameManager::currentCheckpoint, 1);
        EXPECT_EQ(GameManager::unitsFromGuns, 6);
        EXPECT_EQ(GameManager::gunTypes[0], GunType::middle);
        EXPECT_FALSE(log.Contains("level_finish"));
        EXPECT_EQ(Get<TextLabel>("LevelBadge/Number")->text, "4");
    }
}

TEST_F(HudTest, LevelNumberIsThePositionInTheEndlessSequence) {
    for (int level : {0, 1, 10, 41}) {
        SCOPED_TRACE(level);
        GameManager::currentLevel = level;
        Boot();
        EXPECT_EQ(Get<TextLabel>("LevelBadge/Number")->text, std::to_string(level + 1));
    }
}

TEST_F(HudTest, TutorialHidesAtTheFirstRunningUnitAndComesBackWithTheNextLoad) {
    Boot();
    EXPECT_TRUE(Shown("Tutorial"));
    GameManager::stageProgressManager()->OnRunningUnitSpawn.Invoke();
    EXPECT_FALSE(Shown("Tutorial"));
    Click("RetryButton");
    EXPECT_TRUE(Shown("Tutorial"));
}

TEST_F(HudTest, ButtonsGrowInThenBreathe) {
    Boot(); // one frame of the appear animation has run
    RectNode* retry = Get<RectNode>("RetryButton");
    EXPECT_LT(retry->localScale().x, 0.1f) << "hidden until its appear animation";
    Steps(23); // 0.4 s since it was enabled
    EXPECT_NEAR(retry->localScale().x, 1.1f, 1e-3f);
    float smallest = 1.1f, largest = 1.1f;
    for (int i = 0; i < 51; ++i) { // one idle loop: 0.75 s punch, 0.1 s pause
        Steps(1);
        smallest = std::min(smallest, retry->localScale().x);
        largest = std::max(largest, retry->localScale().x);
    }
    EXPECT_LT(smallest, 1.05f) << "the punch swings in";
    EXPECT_GT(largest, 1.12f) << "and, elastic, back out";
    EXPECT_NEAR(retry->localScale().x, 1.1f, 1e-3f) << "each loop ends where it began";

    EXPECT_FALSE(Shown("Win/WinPanel/Card/Button"));
    EndLevel(true);
    RectNode* next = Get<RectNode>("Win/WinPanel/Card/Button");
    EXPECT_LT(next->localScale().x, 1.1f) << "the panel's button appears when the panel does";
}

/// Points per wave, centred, the first `currentCheckpoint` filled at the start; then one more
/// per checkpoint, never past the last.
TEST_F(HudTest, CheckpointRowFillsFromTheLeft) {
    struct Case {
        int waves, passed;
    };
    for (const Case& c : {Case{3, 0}, Case{3, 2}, Case{1, 0}, Case{0, 0}, Case{4, 1}}) {
        SCOPED_TRACE("waves " + std::to_string(c.waves) + ", passed " + std::to_string(c.passed));
        GameManager::currentCheckpoint = c.passed;
        Boot(c.waves);
        Transform& row = Find("Checkpoints")->transform();
        ASSERT_EQ(row.childCount(), static_cast<std::size_t>(c.waves));
        auto filled = [&] {
            int n = 0;
            for (std::size_t i = 0; i < row.childCount(); ++i)
                n += row.GetChild(i).gameObject().GetComponent<Image>()->sprite == kFullSprite;
            return n;
        };
        const float offset = Config().UICheckpointOffset;
        for (int i = 0; i < c.waves; ++i) {
            GameObject& point = row.GetChild(static_cast<std::size_t>(i)).gameObject();
            EXPECT_FLOAT_EQ(point.GetComponent<RectNode>()->anchoredPosition().x,
                            offset *
                                (static_cast<float>(i) - 0.5f * static_cast<float>(c.waves - 1)));
            EXPECT_EQ(point.GetComponent<Image>()->sprite,
                      i < c.passed ? kFullSprite : kEmptySprite);
        }
        for (int k = c.passed; k < c.waves + 1; ++k) {
            GameManager::stageProgressManager()->OnCheckpointActivated.Invoke();
            EXPECT_EQ(filled(), std::min(k + 1, c.waves));
        }
    }
}

TEST_F(HudTest, CaptionRisesFadesAndHides) {
    Boot();
    GameObject* caption = Find("CheckpointText/Caption");
    RectNode* node = caption->GetComponent<RectNode>();
    TextLabel* label = caption->GetComponent<TextLabel>();
    EXPECT_FALSE(caption->activeSelf());
    const Vec2 start = node->anchoredPosition();
    const Color color = label->color;
    const float duration = Config().checkpointTextMovementDuration;
    const float rise = Config().checkpointTextYPosDistance;

    StageProgressManager* progress = GameManager::stageProgressManager();
    progress->OnCheckpointActivated.Invoke();
    EXPECT_TRUE(caption->activeSelf());
    StepSeconds(duration * 0.5);
    EXPECT_GT(node->anchoredPosition().y, start.y + rise * 0.1f);
    EXPECT_LT(node->anchoredPosition().y, start.y + rise);
    EXPECT_GT(label->color.a, 0.0f);
    EXPECT_LT(label->color.a, color.a);

    // A new checkpoint mid-play starts it over from its place and colour.
    progress->OnCheckpointActivated.Invoke();
    EXPECT_FLOAT_EQ(node->anchoredPosition().y, start.y);
    EXPECT_FLOAT_EQ(label->color.a, color.a);
    StepSeconds(duration - 0.05);
    EXPECT_TRUE(caption->activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(caption->activeSelf());
    EXPECT_NEAR(node->anchoredPosition().y, start.y + rise, 1e-3f);

    // Once the level has ended the row still fills, but no caption shows.
    GameManager::stageManager()->WinGame();
    progress->OnCheckpointActivated.Invoke();
    EXPECT_FALSE(caption->activeSelf());
}

ShipSettings Ship(GunPlacement lane, int hp, float startDelay, float speed) {
    ShipSettings s;
    s.gunPlacement = lane;
    s.HP = hp;
    s.startDelay = startDelay;
    s.movementSpeed = speed;
    return s;
}

TEST_F(HudTest, MarkerAnnouncesShipsOfItsLaneForTheirApproachTime) {
    Boot();
    const char* kMarkers[3] = {"Markers/MarkerLeft", "Markers/MarkerCenter", "Markers/MarkerRight"};
    for (const char* m : kMarkers)
        EXPECT_FALSE(Shown(std::string(m) + "/Body"));

    const ShipSettings ship = Ship(GunPlacement::center, 7, 1.0f, 4.0f);
    const float d = 1.0f + Config().markerAdditionalDelay / 4.0f;
    GameManager::stageProgressManager()->OnActivateMarkerEvent.Invoke(ship);
    EXPECT_FALSE(Shown("Markers/MarkerLeft/Body"));
    EXPECT_FALSE(Shown("Markers/MarkerRight/Body"));
    ASSERT_TRUE(Shown("Markers/MarkerCenter/Body"));
    Transform& body = Find("Markers/MarkerCenter/Body")->transform();
    EXPECT_FLOAT_EQ(body.localScale().x, Config().markerStartScale);
    EXPECT_EQ(Get<TextLabel>("Markers/MarkerCenter/Body/Count")->text, "7");
    const Color startColor = Get<Image>("Markers/MarkerCenter/Body")->color;

    StepSeconds(d * 0.5);
    EXPECT_GT(body.localScale().x, Config().markerStartScale);
    EXPECT_LT(body.localScale().x, Config().markerEndScale);
    EXPECT_NE(Get<Image>("Markers/MarkerCenter/Body")->color.g, startColor.g);
    StepSeconds(d * 0.5 - 0.05);
    EXPECT_TRUE(Shown("Markers/MarkerCenter/Body"));
    StepSeconds(0.1);
    EXPECT_FALSE(Shown("Markers/MarkerCenter/Body"));

    // The next ship starts over at the start scale and colour.
    GameManager::stageProgressManager()->OnActivateMarkerEvent.Invoke(
        Ship(GunPlacement::center, 12, 0.5f, 2.0f));
    EXPECT_FLOAT_EQ(body.localScale().x, Config().markerStartScale);
    EXPECT_EQ(Get<Image>("Markers/MarkerCenter/Body")->color, startColor);
    EXPECT_EQ(Get<TextLabel>("Markers/MarkerCenter/Body/Count")->text, "12");
}

TEST(MarkerDuration, GrowsWithTheStartDelayAndShrinksWithTheSpeed) {
    struct Case {
        float startDelay, speed, expected;
    };
    // With 8 world units to announce.
    for (const Case& c : {Case{3.5f, 2.0f, 7.5f}, Case{0.0f, 4.0f, 2.0f}, Case{1.0f, 8.0f, 2.0f},
                          Case{2.0f, 0.0f, 2.0f}, Case{2.0f, -1.0f, 2.0f}}) {
        SCOPED_TRACE(std::to_string(c.startDelay) + " s, speed " + std::to_string(c.speed));
        ShipSettings s = Ship(GunPlacement::left, 1, c.startDelay, c.speed);
        const float d = UMarker::AnnouncementDuration(s, 8.0f);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_FLOAT_EQ(d, c.expected);
    }
}

/// The full-screen tap surface relays presses to the stage manager's tap events, but not those
/// that land on a button.
TEST_F(HudTest, TapSurfaceRelaysTapsOutsideTheButtons) {
    Boot();
    StepSeconds(0.5);
    int downs = 0, ups = 0;
    StageManager* stage = GameManager::stageManager();
    stage->OnTapDownEvent.AddListener([&] { ++downs; });
    stage->OnTapUpEvent.AddListener([&] { ++ups; });
    platform->Inject(PointerEvent::Kind::Down, {540, 1406}); // the centre gun
    Steps(1);
    platform->Inject(PointerEvent::Kind::Up, {540, 1406});
    Steps(1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    const Vec2 retry = Get<RectNode>("RetryButton")->ScreenRect().center();
    platform->Inject(PointerEvent::Kind::Down, retry);
    Steps(1);
    EXPECT_EQ(downs, 1);
}

} // namespace

// The end panels show the level's own time, up to the decision and not the result delay after
// it, and the units left on board (none here: the scene has no ship).
TEST_F(HudTest, EndPanelsShowTheLevelsTimeAndTheUnitsLeft) {
    struct Case {
        const char* panel;
        bool won;
    };
    for (const Case& c : {Case{"Win/WinPanel", true}, Case{"Lose/LosePanel", false}}) {
        SCOPED_TRACE(c.panel);
        Boot();
        StepSeconds(72.5); // one minute and twelve and a half seconds of play
        EndLevel(c.won);
        ASSERT_TRUE(Shown(c.panel));
        EXPECT_EQ(Get<TextLabel>(std::string(c.panel) + "/Card/Time/Text")->text, "TIME 1:12");
        EXPECT_EQ(Get<TextLabel>(std::string(c.panel) + "/Card/Units/Text")->text, "UNITS LEFT 0");
    }
    EXPECT_EQ(Get<TextLabel>("Lose/LosePanel/Card/GunFell")->text, "A gun fell")
        << "no gun fell in this scene: the panel names none";
}

TEST(LevelTimeText, MinutesAndWholeSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},     {9.99, "0:09"},  {60, "1:00"}, {72.5, "1:12"},
        {3599, "59:59"}, {3600, "60:00"}, {-3, "0:00"}, {std::nan(""), "0:00"}};
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(FormatLevelTime(seconds), text);
    }
}

// Dot i of the refill ring lights once i / count of the wait has run, a wait of exactly i / 12
// included; nothing before it starts or without dots.
TEST(RefillRing, DotsLightInStepsOfTheWait) {
    struct Case {
        float fraction;
        int count, lit;
    };
    const Case cases[] = {
        {0, 12, 0},       {1.0f / 12, 12, 1},    {0.5f, 12, 6},  {11.0f / 12, 12, 11},
        {0.999f, 12, 11}, {1, 12, 12},           {-0.5f, 12, 0}, {2, 12, 12},
        {0.5f, 0, 0},     {std::nanf(""), 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fraction) + " of " + std::to_string(c.count));
        EXPECT_EQ(LitRefillDots(c.fraction, c.count), c.lit);
    }
}
