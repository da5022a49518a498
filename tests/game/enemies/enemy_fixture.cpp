/*
 * Boots a test game and builds the ships, guns and lane points that the enemy tests fight with.
 * The constructor must run the boot first, because it then subscribes to the registry the boot
 * published, and it makes the explosion and bullet templates that the ship and gun builders
 * capture. Those builders return descriptions only: their lambdas wire references between nodes by
 * path when a template is instantiated, since the nodes do not exist earlier. The spawn helpers
 * use the lane in the settings as an index into the spawn and target points. The functions at the
 * end measure ships or search the scene and the registry without changing them.
 */
#include "enemy_fixture.h"

#include "support/test_boot.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/fields.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/level/level.h"
#include "support/gun_controller.h"

using namespace engine;

namespace enemytest {

namespace {

// Indexed by the GunPlacement value like kLaneX, so the two arrays must keep the same order.
constexpr const char* kLaneName[3] = {"Left", "Center", "Right"};

// A template with a name and no components is enough for effects that tests only look up by root
// name.
TemplatePtr Named(const std::string& name) {
    auto t = std::make_shared<Template>();
    t->root.name = name;
    return t;
}

// The node is moved into the template, so a caller that passes its local with std::move must have
// finished building it.
TemplatePtr Wrap(TemplateNode root) {
    auto t = std::make_shared<Template>();
    t->root = std::move(root);
    return t;
}

} // namespace

ShipSettings Entry(GunPlacement lane, int hp, float startDelay, float speed) {
    ShipSettings s;
    s.gunPlacement = lane;
    s.HP = hp;
    s.startDelay = startDelay;
    s.movementSpeed = speed;
    return s;
}

EnemyTest::EnemyTest() {
    config->wiggleAnimationProperties.enemyXMaxRotation = 0;
    config->wiggleAnimationProperties.enemyZMaxRotation = 0;

    // Boot the way a scene load does: a game manager in test mode, with an empty level placed
    // under its holder, publishes the stage manager, the registry and the configuration.
    testing_support::BootTestGameManager(rt, config);
    // The boot sets these, so they are read after it. Both are plain pointers that own nothing.
    stage = GameManager::stageManager();
    progress = GameManager::stageProgressManager();

    shipExplosion = Named("ShipExplosion");
    gunExplosion = Named("GunExplosion");
    auto shot = std::make_shared<Template>();
    shot->root.name = "Bullet";
    TemplatePtr hit = Named("HitEffect");
    // The lambda holds its own pointer to the hit effect, which keeps that template alive after
    // this constructor's local is gone.
    shot->root.components.push_back(ComponentSpec::Of<Bullet>(
        [hit](Bullet& b, const BuildContext&) { b.explosionPSPrefab = hit; }));
    // Must be set before any gun model is described, because GunModelNode copies this pointer; a
    // model described earlier would get a null bullet.
    bullet = shot;

    for (int i = 0; i < 3; ++i) {
        spawnPoints[i] = &Point(std::string(kLaneName[i]) + "SpawnPoint", {kLaneX[i], 0, 12});
        targetPoints[i] = &Point(std::string(kLaneName[i]) + "TargetPoint", {kLaneX[i], 0, 4});
    }

    // The registry is asked during the raise itself, so the suffix records whether the event came
    // before the removal, which a check after the frame could not tell. Any war object found in
    // that lane adds the suffix, not just the dying one.
    progress->OnSpawnNewShipEvent.AddListener([this](GunPlacement lane) {
        journal.push_back("SpawnNewShip:" + std::string(EnumName(lane)) +
                          (progress->GetWarObject(lane) ? ":registered" : ""));
    });
}

TemplateNode EnemyTest::GunModelNode(const std::string& name, const std::string& path) {
    // Paths are resolved from the root of the tree being built, not from the model. With
    // "Gun/Model" the muzzle is found at "Gun/Model/Muzzle"; with an empty path it is plain
    // "Muzzle", without a leading slash.
    const std::string prefix = path.empty() ? "" : path + "/";
    TemplateNode model;
    model.name = name;
    TemplateNode body;
    body.name = "Body";
    body.components.push_back(ComponentSpec::Of<MeshRenderer>());
    model.children.push_back(body);
    model.children.push_back(testing_support::MuzzleNode("Muzzle", {0, 0.3f, 0.5f}));
    auto controller = testing_support::GunController();
    model.components.push_back(ComponentSpec::Of<Animator>(
        [controller](Animator& a, const BuildContext&) { (void)a.SetController(controller); }));
    // Copied to a local so that the lambda holds the template rather than a pointer to the
    // fixture.
    TemplatePtr shot = bullet;
    model.components.push_back(ComponentSpec::Of<GunFireAndAnimation>(
        [prefix, shot](GunFireAndAnimation& g, const BuildContext& ctx) {
            g.fireTransforms.emplace_back(&ctx.Resolve(prefix + "Muzzle")->transform());
            g.gunSkinnedMeshRenderer = ctx.Resolve(prefix + "Body")->GetComponent<MeshRenderer>();
            g.bulletPrefab = shot;
        }));
    return model;
}

TemplatePtr EnemyTest::DistanceShip(bool startRotationToGuns) {
    TemplateNode root;
    root.name = "DistanceShip";
    TemplatePtr boom = shipExplosion;
    root.components.push_back(ComponentSpec::Of<EnemyDistance>(
        [boom, startRotationToGuns](EnemyDistance& e, const BuildContext& ctx) {
            e.explosionPSPrefab = boom;
            e.enemyGun = ctx.Resolve("Gun")->GetComponent<EnemyGun>();
            e.startRotationToGuns = startRotationToGuns;
        }));
    TemplateNode gun;
    gun.name = "Gun";
    gun.position = kWarObjectOffset;
    gun.components.push_back(ComponentSpec::Of<EnemyGun>(
        [](EnemyGun& g, const BuildContext& ctx) { g.thisGun = ctx.Resolve("Gun/Model"); }));
    // The path given here must match where the node is hung: "Model" under "Gun" under the ship's
    // root.
    gun.children.push_back(GunModelNode("Model", "Gun/Model"));
    // push_back copies the node, so anything added to `gun` after this line would not reach the
    // ship.
    root.children.push_back(gun);
    return Wrap(std::move(root));
}

TemplatePtr EnemyTest::SuicideShip() {
    TemplateNode root;
    root.name = "SuicideShip";
    TemplatePtr boom = shipExplosion;
    root.components.push_back(
        ComponentSpec::Of<EnemySuicide>([boom](EnemySuicide& e, const BuildContext& ctx) {
            // The shield is found by name in the ship being built, so each instance is wired to
            // its own shield.
            e.explosionPSPrefab = boom;
            e.shield = ctx.Resolve("Shield")->GetComponent<EnemyShield>();
        }));
    TemplateNode shield;
    shield.name = "Shield";
    shield.position = kWarObjectOffset;
    shield.components.push_back(ComponentSpec::Of<EnemyShield>());
    shield.components.push_back(ComponentSpec::Of<MeshRenderer>());
    root.children.push_back(shield);
    return Wrap(std::move(root));
}

PlayerGun& EnemyTest::MakePlayerGun(GunPlacement lane) {
    return MakePlayerGun(lane, {kLaneX[static_cast<int>(lane)], 0, 0});
}

PlayerGun& EnemyTest::MakePlayerGun(GunPlacement lane, const Vec3& position) {
    GameObject& o = rt.scene().CreateObject(std::string("PlayerGun") + std::string(EnumName(lane)));
    o.transform().SetPosition(position);
    GameObject& line = rt.scene().CreateObject("DottedLine", &o.transform());
    line.SetActive(false);
    // Only the small model is instantiated now; the middle and big ones are handed over below as
    // templates. Each is the root of its own template, hence the empty path.
    GameObject& model =
        rt.scene().Instantiate(*Wrap(GunModelNode("SmallModel", "")), &o.transform());
    auto* g = new PlayerGun();
    g->playerGunPlacement = lane;
    g->thisGun = &model;
    g->dottedLine = &line;
    g->middleGunObj = Wrap(GunModelNode("MiddleModel", ""));
    g->bigGunObj = Wrap(GunModelNode("BigModel", ""));
    g->explosionPSPrefab = gunExplosion;
    auto& label = rt.scene()
                      .CreateObject(std::string("PlayerGunLabel") + std::string(EnumName(lane)))
                      .AddComponent<TextLabel>();
    g->unitNumberText = &label;
    gunLabels[static_cast<int>(lane)] = &label;
    // Attached last, with its creation step switched on, so that step already sees the lane,
    // model, templates and label set above. Ownership passes to the object here, and `g` stays
    // valid only as long as the object keeps the component.
    o.Attach(std::unique_ptr<Component>(g), true);
    return *g;
}

Transform& EnemyTest::Point(const std::string& name, const Vec3& position) {
    GameObject& o = rt.scene().CreateObject(name);
    o.transform().SetPosition(position);
    return o.transform();
}

GameObject& EnemyTest::Instantiated(const TemplatePtr& ship, Transform& spawnPoint) {
    // The template is dereferenced unchecked, so `ship` must not be null.
    return rt.scene().Instantiate(*ship, spawnPoint.position(), Identity(), &spawnPoint);
}

EnemyDistance& EnemyTest::SpawnDistance(const ShipSettings& settings, bool startRotationToGuns) {
    const auto lane = static_cast<int>(settings.gunPlacement);
    return Spawn<EnemyDistance>(DistanceShip(startRotationToGuns), *spawnPoints[lane],
                                targetPoints[lane], settings);
}

EnemySuicide& EnemyTest::SpawnSuicide(const ShipSettings& settings) {
    const auto lane = static_cast<int>(settings.gunPlacement);
    return Spawn<EnemySuicide>(SuicideShip(), *spawnPoints[lane], targetPoints[lane], settings);
}

float EnemyTest::GapToGun(const Enemy& ship) {
    // Needs a player gun in the ship's lane, since targetGunTransform is null without one. A
    // center ship resting at z = 1 without the start rotation has its gun at z = 2, so its gap to
    // a player gun at the origin is 2, not 1.
    return Distance(ship.measuringTransform()->position(), ship.targetGunTransform()->position());
}

double EnemyTest::AngleBetween(const Quat& a, const Quat& b) {
    // The rotation that leads from `a` to `b`. Its vector part has the length sin(angle / 2) and
    // its w is cos(angle / 2).
    const Quat d = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
    const double v = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    // A quaternion and its negative are the same rotation, so the sign of w is dropped and the
    // result stays within 0 to 180. For a quarter turn both arguments are about 0.707, atan2 gives
    // 45 degrees, and doubling gives 90.
    return 2.0 * std::atan2(v, std::abs(double(d.w))) * (180.0 / 3.141592653589793);
}

int EnemyTest::LiveRoots(const std::string& name) {
    int n = 0;
    // A root can still be listed after its destruction was requested, so such roots are left out
    // of the count.
    for (const auto& root : rt.scene().roots())
        if (!root->IsDestroyRequested() && root->name() == name) ++n;
    return n;
}

GameObject* EnemyTest::LiveRoot(const std::string& name) {
    for (const auto& root : rt.scene().roots())
        if (!root->IsDestroyRequested() && root->name() == name) return root.get();
    return nullptr;
}

bool EnemyTest::Registered(const WarObject& warObject) const {
    // Compares addresses over the whole register, because GetWarObject returns only the first
    // entry of a lane and would miss a second one.
    for (const Ref<WarObject>& entry : progress->enemyWarObjects().Entries())
        if (entry.Get() == &warObject) return true;
    return false;
}

} // namespace enemytest
