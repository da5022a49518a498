#pragma once
// A small battle for the combat tests, built in code and stepped at a fixed 1/60 s: the stage
// manager and registry published the way the game manager publishes them, a configuration with
// its defaults, gun model / bullet / explosion templates, a test war object standing in for an
// enemy and a test gun whose target the test chooses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/io/log.h"
#include "game/combat/gun.h"
#include "game/combat/player_gun.h"
#include "game/combat/war_object.h"
#include "game/data/game_config.h"

class StageManager;
class StageProgressManager;

namespace combattest {

/// Stands in for an enemy: a war object registered in its lane, hit where its node is.
class TestTarget : public WarObject {
    NB_COMPONENT(TestTarget, WarObject)
public:
    GunPlacement lane = GunPlacement::left;
    bool registerOnCreate = true;
    int hits = 0;

    void MinusHP(int damage) override {
        WarObject::MinusHP(damage);
        ++hits;
    }
    /// Sets the count directly (a test's starting state).
    void SetUnits(int units) {
        unitNumber_ = units;
        UpdateUnitText();
    }

protected:
    void OnCreate() override;
};

/// A gun whose target is whatever the test puts in `nextTarget`; like a player gun it aims anew
/// at every target it takes.
class TestGun : public Gun {
    NB_COMPONENT(TestGun, Gun)
public:
    engine::Ref<WarObject> nextTarget;
    int setTargetCalls = 0;

    void SetUnits(int units) { unitNumber_ = units; }
    void StartShooting() { StartRoutine("DoShooting"); }
    bool RoutineRunning() const { return IsRoutineRunning("DoShooting"); }

protected:
    void OnCreate() override;
    void SetTargetGun() override {
        ++setTargetCalls;
        targetWarObject_ = nextTarget;
        if (targetWarObject_) canRotateToTarget_ = false;
    }
};

/// Marks the root of an explosion effect so tests can count them.
class ExplosionMark : public engine::Component {
    NB_COMPONENT(ExplosionMark, engine::Component)
};

/// Number of live objects carrying component T.
template <class T> int CountLive(engine::Scene& scene) {
    int n = 0;
    scene.ForEachObject([&](engine::GameObject& o) {
        if (!o.IsDestroyRequested() && o.GetComponent<T>()) ++n;
    });
    return n;
}

class CombatTest : public ::testing::Test {
protected:
    CombatTest();

    /// The gun model controller: "Idle" and "Shooting" (entered while "isShoting" is true, at
    /// the "ShotingSpeed" multiplier), one Fire per 0.6 s clip at 0.3 s.
    static std::shared_ptr<const engine::AnimatorController> GunController();
    /// The two materials of a gun model's body.
    static constexpr engine::Color kBodyColors[2] = {{0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.25f, 1}};
    /// A gun model with `firePoints` muzzles, each with a flash as its first child.
    engine::TemplatePtr GunModel(int firePoints, const std::string& name = "Model");
    /// Builds a TestTarget at `position` in `lane` with `units`.
    TestTarget& MakeTarget(const engine::Vec3& position, int units = 5,
                           GunPlacement lane = GunPlacement::left, bool registered = true);
    /// Builds a TestGun at `position` with a model of `firePoints` muzzles and `units`.
    TestGun& MakeGun(const engine::Vec3& position, int units = 5, int firePoints = 1);
    /// Builds a player gun in `lane` (small model, middle and big templates, dotted line).
    PlayerGun& MakePlayerGun(GunPlacement lane, const engine::Vec3& position = {0, 0, 0});

    void Steps(int frames) { rt.Run(frames); }
    void StepSeconds(double seconds) { rt.Run(static_cast<int>(seconds * 60.0 + 0.5)); }
    /// Bullets alive now.
    int Bullets();
    int Explosions() { return CountLive<ExplosionMark>(rt.scene()); }

    engine::LogCapture log; // keeps the analytics lines of each boot out of the test output
    engine::Runtime rt;
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    StageManager* stage = nullptr;
    StageProgressManager* progress = nullptr;
    engine::TemplatePtr explosion;
    engine::TemplatePtr bullet;
};

} // namespace combattest
