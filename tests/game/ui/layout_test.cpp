// The battle's layout on the shipped scene, at every phone shape from 9:16 to 3:4: the main
// camera projects the lanes' spawn and target points and the player's guns, and the HUD's
// rectangles (level badge, checkpoint row, retry button, lane markers at their largest) come
// from the canvas. A ship must appear below the HUD, stop at range well above the guns and never
// cover a gun's number; the deck must fit across the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/io/asset_database.h"
#include "engine/io/preference_store.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_node.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"
#include "game/level/level_spawner.h"
#include "game/registration/game_registration.h"
#include "support/case_names.h"

using namespace engine;

namespace {

struct Aspect {
    const char* name;
    Vec2 screen; // pixels
};

const Aspect kAspects[] = {
    {"9:16", {1080, 1920}}, {"9:19.5", {1080, 2340}},   {"2:3", {1080, 1620}},
    {"3:4", {1080, 1440}},  {"9:16 small", {540, 960}},
};

/// Levels that play each shipped spawner: level 1 the near one, level 12 the far one.
const int kLevelIndices[] = {0, 11};

/// Clearance kept between the HUD and a ship, and between a ship and a gun's number, in
/// reference pixels of the canvas (scaled with it).
constexpr float kMarginRef = 16;

/// Length of the longest shipped hull, bow included (the slow armoured ship), world units:
/// the ships stop centred on their target points and point along their lane.
constexpr float kShipLength = 2.8f;
/// Height of a hull's highest point above the water at its ends (deck house and rails).
constexpr float kHullTop = 0.6f;

const char* const kShipTemplates[] = {"templates/ships/ship_1.json",
                                      "templates/ships/ship_slow_1.json",
                                      "templates/ships/ship_suicide_1.json"};

class LayoutTest : public ::testing::TestWithParam<Aspect> {
protected:
    LayoutTest() { RegisterGameTypes(); }

    /// Loads the shipped scene on a screen of the case's size playing level `index` (0-based)
    /// and runs two frames, so the checkpoint row is built and the labels face the camera.
    void Boot(int index) {
        // A new runtime each time, so the game's statics start as in a fresh process.
        rt.reset();
        rt = std::make_unique<Runtime>();
        GameManager::SetPreferenceStore(&prefs);
        rt->RegisterScene("MainScene", db.SceneSourceFor("scenes/MainScene.json"));
        ASSERT_TRUE(prefs.SetInt(GameManager::kCurrentLevelKey, index));
        dynamic_cast<HeadlessPlatform&>(rt->platform()).SetScreenSize(GetParam().screen);
        ASSERT_TRUE(rt->LoadSceneNow("MainScene"));
        rt->Run(2);
        camera = Camera::Main(*rt);
        ASSERT_NE(camera, nullptr);
        spawner = rt->scene().FindComponent<LevelSpawner>();
        ASSERT_NE(spawner, nullptr);
    }

    Vec3 Screen(const Vec3& world) const {
        return camera->WorldToScreenPoint(world, GetParam().screen);
    }
    /// The layout node at `path`; the shipped HUD has each of them.
    RectNode& Node(const std::string& path) {
        GameObject* o = rt->scene().FindPath(path);
        NB_ASSERT(o && o->GetComponent<RectNode>(), "the shipped HUD lost a node");
        return *o->GetComponent<RectNode>();
    }

    /// Lowest screen edge (pixels from the top) of everything the HUD shows during play.
    float HudBottom() {
        std::vector<Rect> rects = {Node("UI/LevelBadge").ScreenRect(),
                                   Node("UI/RetryButton").ScreenRect()};
        const Transform& row = rt->scene().FindPath("UI/Checkpoints")->transform();
        for (std::size_t i = 0; i < row.childCount(); ++i)
            rects.push_back(row.GetChild(i).gameObject().GetComponent<RectNode>()->ScreenRect());
        EXPECT_GE(rects.size(), 3u) << "the checkpoint row has its points";
        const float endScale = GameManager::GameConfig()->markerEndScale;
        for (const char* lane : {"Left", "Center", "Right"}) {
            RectNode& body = Node(std::string("UI/Markers/Marker") + lane + "/Body");
            body.SetLocalScale({endScale, endScale, 1}); // the marker at its largest
            rects.push_back(body.ScreenRect());
        }
        float bottom = 0;
        for (const Rect& r : rects)
            bottom = std::max(bottom, r.y + r.height);
        return bottom;
    }

    /// Highest point of the ships' HP labels above their ship's root, world units (labels face
    /// the camera, so their top lies half their height along the camera's up).
    Vec3 HighestLabelTop() {
        Vec3 best{0, -1e9f, 0};
        for (const char* ref : kShipTemplates) {
            auto t = db.LoadTemplate(ref);
            EXPECT_TRUE(t.ok()) << ref;
            if (!t.ok()) continue;
            GameObject& ship = rt->scene().Instantiate(*t.value());
            Transform& label = *ship.transform().Find("HPLabel");
            const float half =
                label.gameObject().GetComponent<RectNode>()->size().y * label.localScale().y * 0.5f;
            const Vec3 top = label.localPosition() + camera->transform().up() * half;
            if (top.y > best.y) best = top;
            rt->scene().Destroy(ship);
        }
        return best;
    }

    PreferenceStore prefs = PreferenceStore::InMemory();
    AssetDatabase db{NB_ASSETS_DIR};
    std::unique_ptr<Runtime> rt;
    Camera* camera = nullptr;
    LevelSpawner* spawner = nullptr;
};

TEST_P(LayoutTest, ShipsAppearBelowTheHudStopAtRangeAndLeaveTheGunsReadable) {
    for (int index : kLevelIndices) {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        Boot(index);
        if (HasFatalFailure()) return;
        const Vec2 size = GetParam().screen;
        const float margin =
            kMarginRef * rt->scene().FindPath("UI")->GetComponent<Canvas>()->ScaleFactor();
        const float hudBottom = HudBottom();
        const Vec3 labelTop = HighestLabelTop();
        const Ref<Transform> spawns[] = {spawner->leftSpawnPoint, spawner->centerSpawnPoint,
                                         spawner->rightSpawnPoint};
        const Ref<Transform> targets[] = {spawner->leftTargetPoint, spawner->centerTargetPoint,
                                          spawner->rightTargetPoint};
        const char* guns[] = {"GunLeft", "GunCenter", "GunRight"};
        for (int lane = 0; lane < 3; ++lane) {
            SCOPED_TRACE(guns[lane]);
            ASSERT_TRUE(spawns[lane] && targets[lane]);
            const Vec3 spawn = spawns[lane]->position();
            const Vec3 halfHull{0, 0, kShipLength * 0.5f};

            // At its spawn point a ship, its far end and its label lie below the HUD.
            EXPECT_GT(Screen(spawn + labelTop).y, hudBottom + margin) << "HP label under the HUD";
            EXPECT_GT(Screen(spawn + halfHull + Vec3{0, kHullTop, 0}).y, hudBottom + margin)
                << "hull under the HUD";

            // A distance ship rests on its target point at least a ship length above its gun on
            // screen, and its near end stays above the gun's number.
            GameObject* gunObject = rt->scene().FindPath(std::string("PlayerShip/") + guns[lane]);
            ASSERT_NE(gunObject, nullptr);
            const Vec3 gunAt = Screen(gunObject->transform().position());
            const Vec3 target = targets[lane]->position();
            const float shipOnScreen = Screen(target - halfHull).y - Screen(target + halfHull).y;
            EXPECT_GE(gunAt.y - Screen(target).y, shipOnScreen);
            float gunLabelTop = size.y;
            for (const Vec3& corner : gunObject->transform()
                                          .Find("Label")
                                          ->gameObject()
                                          .GetComponent<RectNode>()
                                          ->WorldCorners())
                gunLabelTop = std::min(gunLabelTop, Screen(corner).y);
            EXPECT_LT(Screen(target - halfHull + Vec3{0, kHullTop, 0}).y, gunLabelTop - margin)
                << "the ship's bow covers the gun's number";

            // The guns and their numbers lie across the screen with room to tap.
            EXPECT_GT(gunAt.x, margin);
            EXPECT_LT(gunAt.x, size.x - margin);
        }
        // The deck's beam fits across the narrowest phone.
        const Transform& ship = rt->scene().FindPath("PlayerShip")->transform();
        EXPECT_GT(Screen(ship.TransformPoint({-2.2f, 0.45f, 0})).x, 0.0f);
        EXPECT_LT(Screen(ship.TransformPoint({2.2f, 0.45f, 0})).x, size.x);
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, LayoutTest, ::testing::ValuesIn(kAspects),
                         testing_support::NameOfCase());

} // namespace
