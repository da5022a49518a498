// The shipped player ship, running unit and camera: they load, are wired as the player code
// expects, and the guns sit at the screen positions the README lists for the default screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/scene.h"
#include "engine/io/asset_database.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/types/engine_types.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/player/dotted_line.h"
#include "game/registration/game_registration.h"
#include "game/ui/base_feedback.h"
#include "game/ui/level_summary.h"
#include "player_fixture.h"

using namespace engine;
using namespace playertest;

namespace {

/// The guns' screen positions on the default 1080x1920 headless screen, as the README lists
/// them (pixels, origin top left): left, center, right.
constexpr Vec2 kReadmeGunScreen[3] = {{297, 1406}, {540, 1406}, {783, 1406}};

class ShipAssets : public PlayerTest {
protected:
    ShipAssets() {
        engine::RegisterEngineTypes();
        RegisterGameTypes();
    }

    /// The template at `reference`, or null (failing the test) when it does not load.
    TemplatePtr Load(const std::string& reference) {
        auto t = assets.LoadTemplate(reference);
        if (!t) {
            ADD_FAILURE() << t.error().ToString();
            return nullptr;
        }
        return t.value();
    }

    /// Boots, builds the shipped ship and the scene's main camera.
    bool BuildShipped(const PlayerShipSettings& guns = {}) {
        TemplatePtr ship = Load("templates/player/player_ship.json");
        auto scene = assets.LoadScene("scenes/MainScene.json");
        if (!ship) return false;
        if (!scene) {
            ADD_FAILURE() << scene.error().ToString();
            return false;
        }
        Boot(guns);
        Adopt(rt.scene().Instantiate(*ship));
        for (const TemplateNode& root : scene.value()->roots)
            if (root.name == "Main Camera") {
                Template cameraTemplate{"scenes/MainScene.json", root};
                camera = rt.scene().Instantiate(cameraTemplate).GetComponent<Camera>();
            }
        if (!camera) ADD_FAILURE() << "MainScene has no \"Main Camera\" with a Camera";
        return camera != nullptr;
    }

    /// World centre of the tap collider of the gun of `lane`.
    Vec3 ColliderCentre(GunPlacement lane) const {
        const BoxCollider* box = Gun(lane).gameObject().GetComponent<BoxCollider>();
        return Gun(lane).transform().TransformPoint(box->center);
    }

    AssetDatabase assets{NB_ASSETS_DIR};
};

TEST_F(ShipAssets, ShipIsWiredLaneByLane) {
    ASSERT_TRUE(BuildShipped());
    const GunPlacement lanes[] = {GunPlacement::left, GunPlacement::center, GunPlacement::right};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(guns[i], nullptr);
        PlayerGun& gun = *guns[i];
        EXPECT_EQ(gun.playerGunPlacement, lanes[i]);
        EXPECT_EQ(progress->GetPlayerGun(lanes[i]), &gun);
        const BoxCollider* box = gun.gameObject().GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(
            LayerBit(gun.gameObject().layer()) & static_cast<LayerMask>(player->layerMaskBlock), 0u)
            << "the gun's collider is on a layer the tap ray sees";
        ASSERT_TRUE(gun.dottedLine);
        EXPECT_NE(gun.dottedLine->GetComponent<DottedLine>(), nullptr);
        EXPECT_FALSE(gun.dottedLine->activeSelf());
        EXPECT_TRUE(gun.unitNumberText);
        EXPECT_TRUE(gun.thisGun);
        EXPECT_TRUE(gun.middleGunObj && gun.bigGunObj && gun.explosionPSPrefab);

        // Each deck path runs from the base to its own gun.
        PathComponent* path = base->GetCorrectPath(lanes[i]);
        ASSERT_NE(path, nullptr);
        const Vec3 start = path->PointAtDistance(0);
        const Vec3 end = path->PointAtDistance(path->Length());
        const Vec3 gunAt = gun.transform().position();
        const Vec3 baseAt = base->transform().position();
        EXPECT_LT(glm::length(Vec3(start.x - baseAt.x, 0, start.z - baseAt.z)), 0.5f);
        EXPECT_LT(glm::length(Vec3(end.x - gunAt.x, 0, end.z - gunAt.z)), 0.6f);
    }
    EXPECT_TRUE(base->baseText);
    EXPECT_TRUE(base->unitPrefab);
    ASSERT_NE(baseAnimator, nullptr);
    EXPECT_TRUE(baseAnimator->IsBound());
    EXPECT_NE(baseMesh, nullptr);
    EXPECT_EQ(progress->Player(), player);
}

TEST_F(ShipAssets, RunningUnitCarriesItsAnimatorWithThreeRunningTriggers) {
    TemplatePtr unit = Load("templates/units/running_unit.json");
    ASSERT_TRUE(unit);
    Boot();
    GameObject& o = rt.scene().Instantiate(*unit);
    Unit* u = o.GetComponent<Unit>();
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(u->animator);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(u->animator->SetTrigger("Running" + std::to_string(k)));
        rt.Step();
        EXPECT_EQ(u->animator->CurrentStateName(), "Running" + std::to_string(k));
    }
}

TEST_F(ShipAssets, GunsSitAtTheScreenPositionsTheReadmeLists) {
    ASSERT_TRUE(BuildShipped());
    // The ship at rest, without the tilt and swing of its rocking.
    player->transform().SetRotationOffset(Identity());
    player->transform().SetBaseLocalRotation(Identity());
    const GunPlacement lanes[] = {GunPlacement::left, GunPlacement::center, GunPlacement::right};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vec3 s = camera->WorldToScreenPoint(ColliderCentre(lanes[i]), {1080, 1920});
        EXPECT_NEAR(s.x, kReadmeGunScreen[i].x, 2) << "update the README's gun positions";
        EXPECT_NEAR(s.y, kReadmeGunScreen[i].y, 2) << "update the README's gun positions";
    }
}

TEST_F(ShipAssets, TapsAtTheReadmePositionsReachTheirGunsWhileTheShipRocks) {
    ASSERT_TRUE(BuildShipped());
    const GunPlacement lanes[] = {GunPlacement::left, GunPlacement::center, GunPlacement::right};
    base->AddUnitsToBase(30);
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(round * 3 + i);
            const int before = Gun(lanes[i]).unitsRunning() + Gun(lanes[i]).unitNumber();
            Tap(kReadmeGunScreen[i]);
            Steps(13); // the base sends one unit per runningUnitSpawnTimer
            EXPECT_EQ(Gun(lanes[i]).unitsRunning() + Gun(lanes[i]).unitNumber(), before + 1);
        }
}

// The base's ring fills toward the next reinforcement: a quarter, half and nearly all of the
// wait light 3, 6 and 11 of its 12 dots; the reinforcement empties it; a lost level, which
// ends the reinforcement, leaves it empty.
TEST_F(ShipAssets, RefillRingFillsTowardTheNextUnit) {
    ASSERT_TRUE(BuildShipped());
    UBaseFeedback* feedback = base->gameObject().GetComponent<UBaseFeedback>();
    ASSERT_NE(feedback, nullptr);
    const double period = config->spawnTimerAdditionalUnitInBase;
    const std::pair<double, int> marks[] = {{0.25, 3}, {0.5, 6}, {0.96, 11}};
    const double start = rt.time().time;
    for (const auto& [share, lit] : marks) {
        SCOPED_TRACE(share);
        Steps(static_cast<int>(std::lround((start + share * period - rt.time().time) * 60)));
        EXPECT_NEAR(base->RefillFraction(), share, 1.5 / 60 / period);
        EXPECT_EQ(feedback->litDots(), lit);
    }
    StepUntil([&] { return base->baseUnits() > 0; }, 60);
    Steps(1);
    EXPECT_EQ(feedback->litDots(), 0) << "a unit came: the wait starts again";
    stage->FailGame();
    Steps(60);
    EXPECT_EQ(base->RefillFraction(), 0.0f);
    EXPECT_EQ(feedback->litDots(), 0);
}

// A tap the empty base ignores pays, queues and sends nothing, and still answers: the label
// shakes and comes back to rest, once for taps closer together than the feedback interval.
TEST_F(ShipAssets, EmptyBaseIgnoresATapButShakesItsLabel) {
    ASSERT_TRUE(BuildShipped());
    UBaseFeedback* feedback = base->gameObject().GetComponent<UBaseFeedback>();
    ASSERT_NE(feedback, nullptr);
    ASSERT_TRUE(feedback->shakeNode);
    Transform& label = *feedback->shakeNode.Get();
    const Vec3 rest = label.localPosition();
    ASSERT_EQ(base->baseUnits(), 0);

    Tap(kReadmeGunScreen[1]);
    EXPECT_EQ(base->baseUnits(), 0);
    EXPECT_EQ(base->queuedUnits(), 0u);
    EXPECT_EQ(base->unitsToSpawn(), 0);
    EXPECT_EQ(feedback->emptyTapFeedbacks(), 1);
    float swing = 0;
    for (int i = 0; i < 10; ++i) {
        Steps(1);
        swing = std::max(swing, std::abs(label.localPosition().x - rest.x));
    }
    EXPECT_GT(swing, 0.5f * feedback->shakeDistance) << "the label shook";
    Tap(kReadmeGunScreen[1]); // within the feedback interval of the first
    EXPECT_EQ(feedback->emptyTapFeedbacks(), 1);
    Steps(60);
    EXPECT_LT(glm::length(label.localPosition() - rest), 1e-4f) << "back at rest";
    EXPECT_EQ(CountLive<Unit>(rt.scene()), 0) << "no unit was sent";
    Tap(kReadmeGunScreen[1]);
    EXPECT_EQ(feedback->emptyTapFeedbacks(), 2);

    // A base that can pay sends the unit and gives no such feedback.
    base->AddUnitsToBase(1);
    Tap(kReadmeGunScreen[1]);
    EXPECT_EQ(feedback->emptyTapFeedbacks(), 2);
    EXPECT_EQ(base->baseUnits(), 0);
}

// What the end panels count as left on board: the base's units and every gun's.
TEST_F(ShipAssets, UnitsOnBoardAreTheBasesAndTheGuns) {
    ASSERT_TRUE(BuildShipped());
    base->AddUnitsToBase(5);
    Gun(GunPlacement::left).AddUnits(2);
    Gun(GunPlacement::right).AddUnits(3);
    EXPECT_EQ(UnitsOnBoard(*progress), 10);
}

} // namespace
