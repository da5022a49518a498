/*
 * Builds the battle that the combat tests step frame by frame. The constructor boots the game
 * manager, keeps the stage and registry it publishes, and prepares the explosion and bullet
 * templates that later gun models share. The Make functions then assemble live objects in one
 * order: position the node, set the component's fields, attach it, and only then set a unit count,
 * because the creation hooks read those fields during the attach.
 */
#include "combat_fixture.h"

#include "support/test_boot.h"

#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/mesh_renderer.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/level/level.h"
#include "support/gun_controller.h"

using namespace engine;

namespace combattest {

NB_DEFINE_COMPONENT(TestTarget)
NB_DEFINE_COMPONENT(TestGun)
NB_DEFINE_COMPONENT(ExplosionMark)

void TestTarget::OnCreate() {
    WarObject::OnCreate();
    gunPlacement_ = lane;
    warObjTransform_ = &transform();
    // A target built with the flag off stays out of the registry, so a test can have a war object
    // in the scene that no lane lists.
    if (registerOnCreate)
        if (StageProgressManager* p = stageProgressManager.Get()) p->AddWarObject(this);
}

void TestGun::OnCreate() {
    Gun::OnCreate();
    // The aiming turn takes its length from the same configuration value that sets the first-shot
    // delay.
    rotationTimer = gameConfig->playerStartShotDelay;
    // The pace is handed on to the model, whose animator multiplier is its inverse: a pace of 0.5
    // plays the clip at 2.
    shotingSpeed_ = gameConfig->smallGunSpeed;
    if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get())
        fire->SetAnimationShotingSpeed(shotingSpeed_);
}

CombatTest::CombatTest() {
    // Boot the way a scene load does: a game manager in test mode, with an empty level placed
    // under its holder, publishes the stage manager, the registry and the configuration.
    testing_support::BootTestGameManager(rt, config);
    stage = GameManager::stageManager();
    progress = GameManager::stageProgressManager();

    // The explosion has to exist before the bullet template, whose initializer copies the pointer
    // to it.
    auto boom = std::make_shared<Template>();
    boom->root.name = "Explosion";
    boom->root.components.push_back(ComponentSpec::Of<ExplosionMark>());
    explosion = boom;

    auto shot = std::make_shared<Template>();
    shot->root.name = "Bullet";
    // A local copy lets the initializer share ownership of the template instead of capturing the
    // fixture.
    TemplatePtr explosionRef = explosion;
    shot->root.components.push_back(ComponentSpec::Of<Bullet>(
        [explosionRef](Bullet& b, const BuildContext&) { b.explosionPSPrefab = explosionRef; }));
    bullet = shot;
}

std::shared_ptr<const AnimatorController> CombatTest::GunController() {
    return testing_support::GunController();
}

TemplatePtr CombatTest::GunModel(int firePoints, const std::string& name) {
    auto t = std::make_shared<Template>();
    t->root.name = name;
    TemplateNode body;
    body.name = "Body";
    body.components.push_back(
        ComponentSpec::Of<MeshRenderer>([](MeshRenderer& m, const BuildContext&) {
            m.SetMaterials({Material(MaterialShader::Lit, kBodyColors[0]),
                            Material(MaterialShader::Lit, kBodyColors[1])});
        }));
    t->root.children.push_back(body);
    // Muzzles sit 0.2 apart along x, so three of them stand at 0, 0.2 and 0.4 and a bullet's start
    // tells which one fired.
    for (int i = 0; i < firePoints; ++i)
        t->root.children.push_back(testing_support::MuzzleNode(
            "Muzzle" + std::to_string(i), {0.2f * static_cast<float>(i), 0.5f, 1.0f}));
    auto controller = GunController();
    t->root.components.push_back(ComponentSpec::Of<Animator>(
        [controller](Animator& a, const BuildContext&) { (void)a.SetController(controller); }));
    TemplatePtr shot = bullet;
    t->root.components.push_back(ComponentSpec::Of<GunFireAndAnimation>(
        [firePoints, shot](GunFireAndAnimation& g, const BuildContext& ctx) {
            // Resolving by the names given above keeps fireTransforms[i] equal to muzzle i, the
            // order in which shots use them.
            for (int i = 0; i < firePoints; ++i)
                g.fireTransforms.emplace_back(
                    &ctx.Resolve("Muzzle" + std::to_string(i))->transform());
            g.gunSkinnedMeshRenderer = ctx.Resolve("Body")->GetComponent<MeshRenderer>();
            g.bulletPrefab = shot;
        }));
    return t;
}

TestTarget& CombatTest::MakeTarget(const Vec3& position, int units, GunPlacement lane,
                                   bool registered) {
    GameObject& o = rt.scene().CreateObject("Target");
    o.transform().SetPosition(position);
    auto* t = new TestTarget();
    t->lane = lane;
    t->registerOnCreate = registered;
    // The object owns the component from here on; the raw pointer is valid only while the object
    // lives.
    o.Attach(std::unique_ptr<Component>(t), true);
    t->SetUnits(units);
    return *t;
}

TestGun& CombatTest::MakeGun(const Vec3& position, int units, int firePoints) {
    GameObject& o = rt.scene().CreateObject("Gun");
    o.transform().SetPosition(position);
    GameObject& model = rt.scene().Instantiate(*GunModel(firePoints), &o.transform());
    auto* g = new TestGun();
    // The model is instantiated and linked before the attach, so creation already finds it.
    g->thisGun = &model;
    o.Attach(std::unique_ptr<Component>(g), true);
    g->SetUnits(units);
    return *g;
}

PlayerGun& CombatTest::MakePlayerGun(GunPlacement lane, const Vec3& position) {
    GameObject& o = rt.scene().CreateObject("PlayerGun");
    o.transform().SetPosition(position);
    GameObject& line = rt.scene().CreateObject("DottedLine", &o.transform());
    line.SetActive(false);
    GameObject& model = rt.scene().Instantiate(*GunModel(1, "SmallModel"), &o.transform());
    auto* g = new PlayerGun();
    g->playerGunPlacement = lane;
    g->thisGun = &model;
    g->dottedLine = &line;
    // The larger sizes are handed over as templates with two and three muzzles; only the small
    // model is built now.
    g->middleGunObj = GunModel(2, "MiddleModel");
    g->bigGunObj = GunModel(3, "BigModel");
    g->explosionPSPrefab = explosion;
    o.Attach(std::unique_ptr<Component>(g), true);
    return *g;
}

int CombatTest::Bullets() {
    return CountLive<Bullet>(rt.scene());
}

} // namespace combattest
