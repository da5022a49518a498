// One battle frame: three player guns firing at the enemies of their lanes, 200 bullets in
// flight and 50 running units on their way along a deck path. Reports microseconds per frame
// (the frame of the whole runtime: per-frame steps, routines, tweens, animators, particles).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/path_component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/log.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/level/level.h"
#include "game/player/unit.h"

using namespace engine;

namespace {

// Stands in for an enemy war object: registered in its lane, never destroyed.
class BenchEnemy : public WarObject {
    NB_COMPONENT(BenchEnemy, WarObject)
public:
    // OnCreate reads both fields, so Enemy() sets them before it attaches the component; a change
    // made afterwards has no effect on the lane or the registration.
    GunPlacement lane = GunPlacement::left;
    bool registered = true;
    void Fill(int units) { unitNumber_ = units; }

protected:
    void OnCreate() override {
        WarObject::OnCreate();
        // Lane and transform are filled in after the base class step and before AddWarObject, so
        // the manager receives an object that already knows where it stands.
        gunPlacement_ = lane;
        warObjTransform_ = &transform();
        if (registered)
            if (StageProgressManager* p = stageProgressManager.Get()) p->AddWarObject(this);
    }
};
NB_DEFINE_COMPONENT(BenchEnemy)

std::shared_ptr<const AnimatorController> ShootingController() {
    // Two states switched by one bool: isShoting true leads from Idle to Shooting, false leads
    // back. The names are matched as strings, so a state, clip or parameter renamed here has to be
    // renamed in each place that refers to it.
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"ShotingSpeed", AnimatorParameterKind::Float, 1, false},
                     {"isShoting", AnimatorParameterKind::Bool, 0, false}};
    AnimationClip clip;
    clip.name = "Shoot";
    clip.duration = 0.6f;
    clip.loop = true;
    // The event falls on the moment of deepest recoil. The clip loops every 0.6 s, so at a
    // ShotingSpeed of 1 it comes round 100 times a minute.
    clip.events.push_back({0.1f, "Fire", {}});
    // The barrel slides back from z 0.3 to 0.15 in 0.1 s and returns by 0.6 s. First and last keys
    // are equal, so the loop has no jump, and they match the rest position MakeTemplates gives the
    // node called Barrel.
    clip.curves.push_back(
        {"Barrel",
         ClipChannel::Position,
         {{0.0f, {0, 0.4f, 0.3f}}, {0.1f, {0, 0.4f, 0.15f}}, {0.6f, {0, 0.4f, 0.3f}}},
         {}});
    c->clips.push_back(clip);
    c->states.push_back({"Idle", "", 1, "", StateLoop::FromClip});
    c->states.push_back({"Shooting", "Shoot", 1, "ShotingSpeed", StateLoop::Loop});
    AnimatorTransition on{
        "Idle", false, "Shooting", {{ConditionKind::BoolEquals, "isShoting", 0, true}}};
    AnimatorTransition off{
        "Shooting", false, "Idle", {{ConditionKind::BoolEquals, "isShoting", 0, false}}};
    c->transitions = {on, off};
    return c;
}

// The constructor leaves the battle already under way, so the benchmark only has to step it. The
// log capture is declared before the runtime and is therefore destroyed after it, which keeps it
// in place while the scene is torn down.
struct Battle {
    LogCapture quiet;
    Runtime rt;
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    TemplatePtr explosion, bullet, model;
    // Not owned: the component belongs to its scene object, so the pointer is good only as long as
    // the runtime lives.
    BenchEnemy* far = nullptr;

    Battle() {
        GameObject& holder = rt.scene().CreateObject("TestLevels");
        rt.scene().CreateObject("Level", &holder.transform()).AddComponent<Level>();
        // The manager's fields are set before Attach. It has to exist before the enemies and guns
        // below, because enemies register with the stage progress manager and Units() asks it for
        // the centre gun.
        auto* manager = new GameManager();
        manager->gameConfig = config;
        manager->SpawnLevel = false;
        manager->testLevel = &holder;
        rt.scene().CreateObject("GameManager").Attach(std::unique_ptr<Component>(manager), true);
        // Needed before the first Gun(), which instantiates the model and hands the explosion on.
        MakeTemplates();

        const GunPlacement lanes[] = {GunPlacement::left, GunPlacement::center,
                                      GunPlacement::right};
        for (int i = 0; i < 3; ++i) {
            // Lanes stand at x = -2, 0 and 2, and each lane's enemy is 1.5 units ahead of its gun
            // in z.
            const Vec3 at{static_cast<float>(i - 1) * 2.0f, 0, 0};
            Enemy(lanes[i], at + Vec3(0, 0, 1.5f));
            PlayerGun& gun = Gun(lanes[i], at);
            gun.AddRunningUnits();
            gun.AddUnits(5); // small guns, firing once the aiming turn is over
        }
        // Far-off decoy: bullets aimed at it stay in flight for the whole run.
        far = &Enemy(GunPlacement::left, {0, 0, 50000}, false); // no gun aims at it
        // The bullets start side by side at x = 0 to 1.99 with nearly 50,000 units to fly. They
        // keep the bullet load from depending on how many shots the guns have in the air.
        for (int i = 0; i < 200; ++i) {
            GameObject& b = rt.scene().Instantiate(*bullet, {0.01f * i, 0.5f, 2}, Identity());
            b.GetComponent<Bullet>()->SetTarget(far);
        }
        Units(50);
        // Run counts frames: 120 of them are two seconds at 60 frames a second.
        rt.Run(120); // past the aiming turn: the guns fire
    }

    BenchEnemy& Enemy(GunPlacement lane, const Vec3& at, bool registered = true) {
        GameObject& o = rt.scene().CreateObject("Enemy");
        o.transform().SetPosition(at);
        auto* e = new BenchEnemy();
        e->lane = lane;
        e->registered = registered;
        o.Attach(std::unique_ptr<Component>(e), true);
        // A count this large keeps hits from using the enemy up, so the guns still have targets
        // however many frames are timed.
        e->Fill(1000000);
        return *e;
    }

    // Builds the gun with its model and line as children. The references are assigned before
    // Attach, and one model template serves for the middle and the big size too.
    PlayerGun& Gun(GunPlacement lane, const Vec3& at) {
        GameObject& o = rt.scene().CreateObject("PlayerGun");
        o.transform().SetPosition(at);
        GameObject& line = rt.scene().CreateObject("DottedLine", &o.transform());
        line.SetActive(false);
        GameObject& m = rt.scene().Instantiate(*model, &o.transform());
        auto* g = new PlayerGun();
        g->playerGunPlacement = lane;
        g->thisGun = &m;
        g->dottedLine = &line;
        g->middleGunObj = model;
        g->bigGunObj = model;
        g->explosionPSPrefab = explosion;
        o.Attach(std::unique_ptr<Component>(g), true);
        return *g;
    }

    void Units(int count) {
        GameObject& deck = rt.scene().CreateObject("Deck");
        auto& path = deck.AddComponent<PathComponent>();
        path.localSpace = false;
        path.points = {{0, 0.3f, -3}, {0, 0.3f, 2000}}; // long enough never to arrive
        // The centre gun must already be registered, so this runs after the loop that creates the
        // guns.
        PlayerGun* gun = GameManager::stageProgressManager()->GetPlayerGun(GunPlacement::center);
        for (int i = 0; i < count; ++i) {
            GameObject& u = rt.scene().CreateObject("Unit");
            // All the units start at the same point, the path's beginning at z = -3, and have
            // 2,003 units to run.
            u.transform().SetPosition(path.PointAtDistance(0));
            u.AddComponent<Unit>().Activate(&path, gun, 1);
        }
    }

    // Built in order of dependence: the bullet holds the explosion and the gun model holds the
    // bullet, so each template must be finished before the next one captures it.
    void MakeTemplates() {
        auto boom = std::make_shared<Template>();
        boom->root.name = "Explosion";
        boom->root.components.push_back(
            ComponentSpec::Of<ParticleSystem>([](ParticleSystem& ps, const BuildContext&) {
                ps.looping = false;
                ps.duration = 0.3f;
                ps.startLifetime = 0.4f;
                ps.rateOverTime = 0;
                ps.bursts = {{0, 12}};
                ps.shape = EmitShape::Sphere;
                // Finished explosions remove themselves; otherwise each hit would leave an object
                // behind and the frame would grow heavier during the run.
                ps.stopAction = StopAction::Destroy;
            }));
        explosion = boom;

        auto shot = std::make_shared<Template>();
        shot->root.name = "Bullet";
        shot->root.scale = {0.15f, 0.15f, 0.15f};
        shot->root.components.push_back(
            ComponentSpec::Of<MeshRenderer>([](MeshRenderer& m, const BuildContext&) {
                m.mesh = Mesh::Primitive(MeshPrimitive::Sphere);
            }));
        // A local copy lets the closure share ownership of the template instead of capturing the
        // Battle object.
        TemplatePtr e = explosion;
        shot->root.components.push_back(ComponentSpec::Of<::Bullet>(
            [e](::Bullet& b, const BuildContext&) { b.explosionPSPrefab = e; }));
        bullet = shot;

        auto gun = std::make_shared<Template>();
        gun->root.name = "Model";
        TemplateNode barrel;
        barrel.name = "Barrel";
        barrel.position = {0, 0.4f, 0.3f};
        barrel.components.push_back(ComponentSpec::Of<MeshRenderer>());
        TemplateNode muzzle;
        muzzle.name = "Muzzle";
        muzzle.position = {0, 0, 0.5f};
        TemplateNode flash;
        flash.name = "Flash";
        flash.components.push_back(
            ComponentSpec::Of<ParticleSystem>([](ParticleSystem& ps, const BuildContext&) {
                // The flash stays silent when the model is created; it is part of the gun and is
                // there for later shots.
                ps.playOnCreate = false;
                ps.looping = false;
                ps.duration = 0.05f;
                ps.startLifetime = 0.1f;
                ps.rateOverTime = 0;
                ps.bursts = {{0, 6}};
            }));
        // Nodes are copied into their parents, so the tree is assembled from the innermost
        // outwards. A change made to flash after this line would not reach the model.
        muzzle.children.push_back(flash);
        barrel.children.push_back(muzzle);
        gun->root.children.push_back(barrel);
        gun->root.components.push_back(ComponentSpec::Of<MeshRenderer>());
        // One controller is shared by all the guns made from this template.
        auto controller = ShootingController();
        gun->root.components.push_back(ComponentSpec::Of<Animator>(
            [controller](Animator& a, const BuildContext&) { (void)a.SetController(controller); }));
        TemplatePtr b = bullet;
        gun->root.components.push_back(ComponentSpec::Of<GunFireAndAnimation>(
            [b](GunFireAndAnimation& g, const BuildContext& ctx) {
                // The path must follow the node names above, as the result is used without a
                // check. The muzzle rests at z 0.3 + 0.5 = 0.8 in the model and is at 0.65 at full
                // recoil.
                g.fireTransforms = {&ctx.Resolve("Barrel/Muzzle")->transform()};
                g.gunSkinnedMeshRenderer = ctx.Resolve("")->GetComponent<MeshRenderer>();
                g.bulletPrefab = b;
            }));
        model = gun;
    }
};

void BM_CombatFrame(benchmark::State& state) {
    Battle battle;
    for (auto _ : state)
        battle.rt.Step();
    // Counted once after timing, to show the load behind the result: bullets should include the
    // 200 decoys plus the guns' own shots in flight, and units should still be 50.
    int bullets = 0, units = 0;
    battle.rt.scene().ForEachObject([&](GameObject& o) {
        if (o.GetComponent<Bullet>()) ++bullets;
        if (o.GetComponent<Unit>()) ++units;
    });
    state.counters["bullets"] = bullets;
    state.counters["units"] = units;
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

} // namespace
