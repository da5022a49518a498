/*
 * Checks the lane lookups of a StageProgressManager and the events it raises, with the test itself
 * playing the part of the game. Guns are added to and taken out of two separate registers, one for
 * player guns and one for war objects, and each lookup is repeated after a removal. The event
 * tests subscribe their listeners first and then count or journal what arrives. The guns live in
 * the scene of the fixture's runtime and are not destroyed during a test, so the registered
 * pointers stay valid.
 */
#include "game/core/stage_progress_manager.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/combat/player_gun.h"
#include "game/data/level_data.h"

namespace {

class StageProgressManagerTest : public ::testing::Test {
protected:
    engine::Runtime rt;
    // Initialised from `rt`, so it must stay declared after it: members are built in declaration
    // order.
    StageProgressManager& registry =
        rt.scene().CreateObject("StageProgressManager").AddComponent<StageProgressManager>();

    /// A player gun of `lane` that has not run its creation step (so it registers nowhere by
    /// itself): the registry is driven by hand.
    PlayerGun& Gun(GunPlacement lane) {
        engine::GameObject& o = rt.scene().CreateObject("Gun");
        // The cast is sound because the attached component was made as a PlayerGun in this same
        // call.
        auto& gun = static_cast<PlayerGun&>(o.Attach(std::make_unique<PlayerGun>(), false));
        gun.playerGunPlacement = lane;
        return gun;
    }
};

TEST_F(StageProgressManagerTest, PlayerGunsAreFoundByTheirOwnLane) {
    PlayerGun& left = Gun(GunPlacement::left);
    PlayerGun& right = Gun(GunPlacement::right);
    registry.AddPlayerGun(&left);
    registry.AddPlayerGun(&right);
    EXPECT_EQ(registry.GetPlayerGun(GunPlacement::left), &left);
    EXPECT_EQ(registry.GetPlayerGun(GunPlacement::right), &right);
    EXPECT_EQ(registry.GetPlayerGun(GunPlacement::center), nullptr) << "a lane without a gun";

    // One of two guns goes, which shows that a removal takes out the given gun and leaves the
    // other lane alone.
    registry.RemovePlayerGun(&right);
    EXPECT_EQ(registry.GetPlayerGun(GunPlacement::right), nullptr);
    EXPECT_EQ(registry.GetPlayerGun(GunPlacement::left), &left);
}

TEST_F(StageProgressManagerTest, EnemyWarObjectsAreFoundByGunPlacementFirstRegisteredFirst) {
    // Player guns are war objects too; their gunPlacement stays left.
    PlayerGun& first = Gun(GunPlacement::right);
    PlayerGun& second = Gun(GunPlacement::center);
    registry.AddWarObject(&first);
    registry.AddWarObject(&second);
    // Both guns count as left here although their playerGunPlacement is right and center, so there
    // are two candidates and the earlier one must win.
    EXPECT_EQ(registry.GetWarObject(GunPlacement::left), &first);
    // `first` has playerGunPlacement right, so a null here shows that this lookup ignores that
    // field.
    EXPECT_EQ(registry.GetWarObject(GunPlacement::right), nullptr);
    registry.RemoveWarObject(&first);
    EXPECT_EQ(registry.GetWarObject(GunPlacement::left), &second);
}

TEST_F(StageProgressManagerTest, EmptyingTheRegistersRaisesNothing) {
    int raised = 0;
    for (auto* e : {&registry.OnCheckpointActivate, &registry.OnRunningUnitSpawn,
                    &registry.OnSlowDownWaterEvent, &registry.OnNormalWaterEvent,
                    &registry.OnCheckpointActivated})
        e->AddListener([&] { ++raised; });
    // These two events pass an argument, so they cannot join the list above, whose entries share
    // one type; all listeners still feed the same counter.
    registry.OnActivateMarkerEvent.AddListener([&](const ShipSettings&) { ++raised; });
    registry.OnSpawnNewShipEvent.AddListener([&](GunPlacement) { ++raised; });

    PlayerGun& gun = Gun(GunPlacement::center);
    registry.AddPlayerGun(&gun);
    registry.AddWarObject(&gun);
    registry.RemovePlayerGun(&gun);
    registry.RemoveWarObject(&gun);
    registry.RemoveWarObject(&gun); // not registered any more: nothing
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(registry.playerGuns().Count(), 0u);
    EXPECT_EQ(registry.enemyWarObjects().Count(), 0u);
}

TEST_F(StageProgressManagerTest, ChangeWaterStateRaisesOnlyTheMatchingEvent) {
    struct Case {
        WaterState state;
        int slow, normal;
    };
    // The cast value 7 stands for a state that is neither slow nor normal, and it must raise
    // neither event.
    const Case cases[] = {
        {WaterState::slow, 1, 0}, {WaterState::normal, 0, 1}, {static_cast<WaterState>(7), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        int slow = 0, normal = 0;
        // Each case gets a manager of its own. The listeners hold references to this pass's
        // counters, so a shared manager would call listeners whose counters are already gone.
        StageProgressManager& r = rt.scene().CreateObject("R").AddComponent<StageProgressManager>();
        r.OnSlowDownWaterEvent.AddListener([&] { ++slow; });
        r.OnNormalWaterEvent.AddListener([&] { ++normal; });
        r.ChangeWaterState(c.state);
        EXPECT_EQ(slow, c.slow);
        EXPECT_EQ(normal, c.normal);
    }
}

TEST_F(StageProgressManagerTest, EventsCarryTheirArgumentToListenersInSubscriptionOrder) {
    std::vector<std::string> heard;
    // Listener `who` journals "<who><lane>".
    auto listener = [&heard](char who) {
        // `who` is captured by value because the returned lambda outlives the call that made it;
        // `heard` outlives both and is captured by reference.
        return [&heard, who](GunPlacement lane) {
            std::string entry(1, who);
            entry += std::to_string(static_cast<int>(lane));
            heard.push_back(entry);
        };
    };
    registry.OnSpawnNewShipEvent.AddListener(listener('a'));
    registry.OnSpawnNewShipEvent.AddListener(listener('b'));
    ShipSettings ship;
    ship.gunPlacement = GunPlacement::right;
    ship.HP = 9;
    registry.OnActivateMarkerEvent.AddListener([&](const ShipSettings& s) {
        heard.push_back("marker" + std::to_string(static_cast<int>(s.gunPlacement)) + "/" +
                        std::to_string(s.HP));
    });
    registry.OnSpawnNewShipEvent.Invoke(GunPlacement::center);
    registry.OnActivateMarkerEvent.Invoke(ship);
    // Center has the value 1 and right the value 2, so the first raise gives "a1" then "b1", and
    // the ship with HP 9 gives "marker2/9".
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "marker2/9"}));
}

} // namespace
