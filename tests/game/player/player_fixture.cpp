/*
 * Assembles a player ship with base, label, unit paths and three guns, sets a camera above it and
 * feeds it pointer input. Build runs Boot, which puts the gun settings into the level, and then
 * BuildShip, which creates the objects and fills the pointers the helpers use. Adopt points the
 * same fields at a ship created elsewhere. Press, Move and Release only inject an event, leaving
 * the caller to step the frames, while Tap steps them itself.
 */
#include "player_fixture.h"

#include "engine/core/scene.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/ui/text_label.h"
#include "game/core/game_manager.h"
#include "game/level/level.h"
#include "game/player/dotted_line.h"
#include "support/test_boot.h"

using namespace engine;

namespace playertest {

namespace {

// The three tables share the lane index, which is also cast to GunPlacement, so their order must
// agree with that enum.
constexpr float kGunX[3] = {-1.6f, 0.0f, 1.6f};
constexpr const char* kGunName[3] = {"GunLeft", "GunCenter", "GunRight"};
constexpr const char* kPathName[3] = {"PathLeft", "PathCenter", "PathRight"};

// Declares the triggers as parameters next to a single Idle state and adds no transition, so code
// can set them without the animator leaving Idle.
std::shared_ptr<const AnimatorController> TriggerController(std::vector<std::string> triggers) {
    auto c = std::make_shared<AnimatorController>();
    for (std::string& t : triggers)
        c->parameters.push_back({std::move(t), AnimatorParameterKind::Trigger, 0, false});
    c->states.push_back({"Idle", "", 1, "", StateLoop::FromClip});
    c->defaultState = "Idle";
    return c;
}

TemplateNode GunNode(int lane) {
    TemplateNode gun;
    gun.name = kGunName[lane];
    gun.layer = kTapLayer;
    gun.position = {kGunX[lane], 0.5f, 0.0f};
    TemplateNode model;
    model.name = "Model";
    model.components.push_back(ComponentSpec::Of<MeshRenderer>());
    TemplateNode line;
    line.name = "DottedLine";
    line.components.push_back(ComponentSpec::Of<DottedLine>());
    gun.children = {model, line};
    // Names are resolved from the template's root, not from the gun, so lane 0 needs
    // "GunLeft/Model". This works for both layouts in BuildShip because the gun is a direct child
    // of the root in each.
    const std::string prefix = std::string(kGunName[lane]) + "/";
    gun.components.push_back(
        ComponentSpec::Of<PlayerGun>([lane, prefix](PlayerGun& g, const BuildContext& ctx) {
            g.playerGunPlacement = static_cast<GunPlacement>(lane);
            g.thisGun = ctx.Resolve(prefix + "Model");
            g.dottedLine = ctx.Resolve(prefix + "DottedLine");
        }));
    gun.components.push_back(
        ComponentSpec::Of<BoxCollider>([](BoxCollider& b, const BuildContext&) {
            // The guns stand 1.6 apart, so boxes 0.8 wide leave a gap of 0.8 between neighbours
            // and do not overlap.
            b.size = {0.8f, 0.8f, 0.8f};
        }));
    return gun;
}

} // namespace

PlayerTest::PlayerTest() {
    // The cast gives null on any other platform, and the pointer helpers need it to succeed.
    platform = dynamic_cast<HeadlessPlatform*>(&rt.platform());
    unitTemplate = UnitTemplate();
}

TemplatePtr PlayerTest::UnitTemplate() {
    auto t = std::make_shared<Template>();
    t->root.name = "Unit";
    // Created once per template and captured by the setup function, so units built from this
    // template share one controller.
    auto controller = TriggerController({"Running1", "Running2", "Running3"});
    t->root.components.push_back(ComponentSpec::Of<Animator>(
        [controller](Animator& a, const BuildContext&) { (void)a.SetController(controller); }));
    t->root.components.push_back(ComponentSpec::Of<Unit>([](Unit& u, const BuildContext& ctx) {
        u.animator = ctx.Resolve("")->GetComponent<Animator>();
    }));
    return t;
}

void PlayerTest::Build(const ShipOptions& options) {
    Boot(options.guns);
    BuildShip(options);
}

void PlayerTest::Boot(const PlayerShipSettings& guns) {
    // The game manager boots in test mode on a level that only says which guns the ship has.
    testing_support::BootTestGameManager(rt, config,
                                         [guns](Level& l) { l.playerShipSettings = guns; });
    stage = GameManager::stageManager();
    progress = GameManager::stageProgressManager();
}

void PlayerTest::BuildShip(const ShipOptions& options) {

    // The guns, either inside the ship (created after the ship's root) or before it.
    GameObject* gunsRoot = nullptr;
    // Here the guns go under a root of their own, which exists before the ship does. The ship's
    // build context cannot find them by name, so the Player setup below searches gunsRoot instead.
    if (options.gunsCreatedFirst) {
        auto gunsTemplate = std::make_shared<Template>();
        gunsTemplate->root.name = "Guns";
        for (int i = 0; i < 3; ++i)
            gunsTemplate->root.children.push_back(GunNode(i));
        gunsRoot = &rt.scene().Instantiate(*gunsTemplate);
    }

    auto ship = std::make_shared<Template>();
    ship->root.name = "Ship";
    TemplateNode baseNode;
    baseNode.name = "Base";
    baseNode.position = {0, 0.5f, -1.5f};
    auto baseController = TriggerController({"BounceBase"});
    baseNode.components.push_back(
        ComponentSpec::Of<MeshRenderer>([](MeshRenderer& m, const BuildContext&) {
            m.material().SetBaseColor({0.2f, 0.3f, 0.4f, 1});
        }));
    baseNode.components.push_back(
        ComponentSpec::Of<Animator>([baseController](Animator& a, const BuildContext&) {
            (void)a.SetController(baseController);
        }));
    TemplatePtr unit = unitTemplate;
    baseNode.components.push_back(
        ComponentSpec::Of<PlayerShipBase>([unit](PlayerShipBase& b, const BuildContext& ctx) {
            // The label and paths are added to the template further down. That works because this
            // function runs when the ship is instantiated, by which time the template is complete.
            b.baseText = ctx.Resolve("Label")->GetComponent<TextLabel>();
            b.pathLeft = ctx.Resolve("PathLeft")->GetComponent<PathComponent>();
            b.pathCenter = ctx.Resolve("PathCenter")->GetComponent<PathComponent>();
            b.pathRight = ctx.Resolve("PathRight")->GetComponent<PathComponent>();
            b.skinnedMeshRenderer = ctx.Resolve("Base")->GetComponent<MeshRenderer>();
            b.unitPrefab = unit;
        }));
    ship->root.children.push_back(baseNode);
    TemplateNode label;
    label.name = "Label";
    label.components.push_back(ComponentSpec::Of<TextLabel>());
    ship->root.children.push_back(label);
    for (int i = 0; i < 3; ++i) {
        TemplateNode path;
        path.name = kPathName[i];
        // Each path runs from the base towards its gun in the ship's space, with the middle point
        // halfway across. For the left lane, x = -1.6 gives points at x 0, -0.8 and -1.6, while z
        // goes from -1.2 to -0.4.
        const float x = kGunX[i];
        path.components.push_back(
            ComponentSpec::Of<PathComponent>([x](PathComponent& p, const BuildContext&) {
                p.localSpace = true;
                p.points = {{0, 0.5f, -1.2f}, {x * 0.5f, 0.5f, -0.8f}, {x, 0.5f, -0.4f}};
            }));
        ship->root.children.push_back(path);
    }
    if (!options.gunsCreatedFirst)
        for (int i = 0; i < 3; ++i)
            ship->root.children.push_back(GunNode(i));
    ship->root.components.insert(
        ship->root.components.begin(),
        ComponentSpec::Of<Player>([gunsRoot](Player& p, const BuildContext& ctx) {
            // The mask joins the layer GunNode puts the guns on with the block layer.
            p.layerMaskBlock =
                static_cast<std::int32_t>(LayerBit(kTapLayer) | LayerBit(kBlockLayer));
            // Picks the lookup that fits where the guns were created. A gun that is not found
            // leaves a null slot.
            for (int i = 0; i < 3; ++i) {
                GameObject* g = nullptr;
                if (!gunsRoot)
                    g = ctx.Resolve(kGunName[i]);
                else if (Transform* t = gunsRoot->transform().Find(kGunName[i]))
                    g = &t->gameObject();
                p.guns[i] = g ? g->GetComponent<PlayerGun>() : nullptr;
            }
            p.playerShipBase = ctx.Resolve("Base")->GetComponent<PlayerShipBase>();
        }));
    GameObject& shipObject = rt.scene().Instantiate(*ship);

    player = shipObject.GetComponent<Player>();
    base = shipObject.transform().Find("Base")->gameObject().GetComponent<PlayerShipBase>();
    baseAnimator = base->gameObject().GetComponent<Animator>();
    baseMesh = base->gameObject().GetComponent<MeshRenderer>();
    // Read back from the player, so a slot is null here when the player holds no gun for that
    // lane.
    for (int i = 0; i < 3; ++i)
        guns[i] = player->guns[i].Get();

    GameObject& cam = rt.scene().CreateObject("Camera");
    cam.transform().SetPosition({0, 6, -6});
    // Looks from (0, 6, -6) at the ground point (0, 0, 1.5), a direction of (0, -6, 7.5), which is
    // downwards and ahead over the guns near z = 0.
    cam.transform().SetRotation(LookRotation(Vec3{0, 0, 1.5f} - Vec3{0, 6, -6}));
    camera = &cam.AddComponent<Camera>();
    camera->isMain = true;
}

// Follows the player's own references instead of child names, so the ship's nodes may be named
// differently. The ship must have a Player with a base set. The camera is left alone, so GunScreen
// still depends on one set up before.
void PlayerTest::Adopt(GameObject& ship) {
    player = ship.GetComponent<Player>();
    base = player->playerShipBase.Get();
    baseAnimator = base->gameObject().GetComponent<Animator>();
    baseMesh = base->skinnedMeshRenderer.Get();
    for (int i = 0; i < 3; ++i)
        guns[i] = player->guns[i].Get();
}

void PlayerTest::Press(Vec2 screen) {
    platform->Inject(PointerEvent::Kind::Down, screen);
}
void PlayerTest::Move(Vec2 screen) {
    platform->Inject(PointerEvent::Kind::Move, screen);
}
void PlayerTest::Release() {
    platform->Inject(PointerEvent::Kind::Up);
}

// Down and up are injected in separate frames, so the game sees the press before the release; a
// tap thus takes two frames.
void PlayerTest::Tap(Vec2 screen) {
    Press(screen);
    Steps(1);
    Release();
    Steps(1);
}

Vec2 PlayerTest::GunScreen(GunPlacement lane) const {
    // Uses the gun's position at the time of the call, so the point has to be fetched again after
    // the gun or camera moves. The depth in z is dropped.
    const Vec3 p = camera->WorldToScreenPoint(Gun(lane).transform().position());
    return {p.x, p.y};
}

// The condition is tested before each step, so the result is 0 when it already holds. A result of
// maxFrames can mean success on the last frame or no success at all, so the caller should test the
// condition itself.
int PlayerTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
    int n = 0;
    while (n < maxFrames && !done()) {
        rt.Step();
        ++n;
    }
    return n;
}

std::string PlayerTest::BaseLabel() const {
    // The placeholder keeps a missing label apart from a label whose text is empty.
    return base->baseText.Get() ? base->baseText->text : std::string("<no label>");
}

PathComponent& PlayerTest::MakePath(const std::vector<Vec3>& points) {
    GameObject& o = rt.scene().CreateObject("Path");
    PathComponent& p = o.AddComponent<PathComponent>();
    // The points are taken as world positions, unlike the ship's paths, which follow their object.
    // The scene owns the new object, so the returned reference is valid only while that object
    // lives.
    p.localSpace = false;
    p.points = points;
    return p;
}

} // namespace playertest
