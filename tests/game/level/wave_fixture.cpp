/*
 * Assembles a small battle, lets a test sink its ships and reports what the scene holds
 * afterwards. The constructor prepares the config and the ship, line and spawner templates; Build
 * then boots a level from them and fills the pointers and journal that the helpers rely on, so it
 * has to run first. Ships and lines are looked up afresh in the scene at each query, leaving out
 * objects already marked for destruction. Sinking a ship raises the lane event the spawner counts
 * by, so the test's own calls decide when a wave ends.
 */
#include "wave_fixture.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/player/player.h"
#include "support/test_boot.h"

using namespace engine;

namespace wavetest {

NB_DEFINE_COMPONENT(TestEnemy)

namespace {

// Both tables are indexed by the integer value of GunPlacement, so their order has to stay left,
// center, right. The names also form the object names that are looked up later.
constexpr const char* kLaneName[3] = {"Left", "Center", "Right"};
constexpr float kLaneX[3] = {-1.6f, 0.0f, 1.6f};

/// A point child of the spawner template.
TemplateNode Point(const std::string& name, const Vec3& position) {
    TemplateNode n;
    n.name = name;
    n.position = position;
    return n;
}

// Gives null both when the path finds no object and when that object lacks the component.
template <class T> T* ComponentAt(const BuildContext& ctx, const std::string& path) {
    GameObject* o = ctx.Resolve(path);
    return o ? o->GetComponent<T>() : nullptr;
}

} // namespace

void TestEnemy::ActivateShip(Transform* targetPoint, const ShipSettings& settings) {
    ++activations;
    target = targetPoint;
    entry = settings;
    // Counted during activation, so it shows how many ships shared the scene at that moment. Ships
    // already marked for destruction may still be visited by the walk and are left out.
    int live = 0;
    scene().ForEachObject([&](GameObject& o) {
        if (!o.IsDestroyRequested() && o.GetComponent<TestEnemy>()) ++live;
    });
    shipsAtActivation = live;
}

// Sets the kind and the lane; the other fields keep the defaults of ShipSettings.
ShipSettings Ship(ShipData::Ships kind, GunPlacement authored) {
    ShipSettings s;
    s.ship = kind;
    s.gunPlacement = authored;
    return s;
}

SubLevel Wave(int left, int center, int right, int units, WaterState water) {
    SubLevel w;
    w.playerUnits = units;
    w.waterState = water;
    // Each list gets copies of the default entry, whose authored lane is left, even in the center
    // and right lists. Wave(2, 1, 0) therefore holds three entries marked left, and
    // ShipsIn(center) finds a ship because the spawner hands over the lane of the list. Counts
    // must not be negative, as the cast would turn them into huge sizes.
    w.lineLeft.ships.assign(static_cast<std::size_t>(left), Ship());
    w.lineCenter.ships.assign(static_cast<std::size_t>(center), Ship());
    w.lineRight.ships.assign(static_cast<std::size_t>(right), Ship());
    return w;
}

WaveTest::WaveTest() {
    // Keep the base's automatic reinforcement out of the counts.
    config->spawnTimerAdditionalUnitInBase = 1000.0f;
    config->checkpointActivatedColor = {0.3f, 1.0f, 0.5f, 0.55f};

    auto ship = std::make_shared<Template>();
    ship->root.name = "EnemyShip";
    ship->root.components.push_back(ComponentSpec::Of<TestEnemy>());
    shipTemplate = ship;
    // Two kinds share the stand-in; ShipSlow_1 has no container on purpose.
    shipTable->shipContainers = {{shipTemplate, ShipData::Ships::Ship_1},
                                 {shipTemplate, ShipData::Ships::ShipSuicide_1}};
    config->shipData = shipTable;

    auto line = std::make_shared<Template>();
    line->root.name = "CheckpointLine";
    TemplateNode bar;
    bar.name = "Line";
    bar.components.push_back(
        ComponentSpec::Of<SpriteRenderer>([](SpriteRenderer& s, const BuildContext&) {
            s.size = {6.4f, 0.22f};
        }));
    line->root.children.push_back(bar);
    line->root.components.push_back(
        ComponentSpec::Of<Checkpoint>([](Checkpoint& c, const BuildContext& ctx) {
            // The sprite sits on the child bar while Checkpoint sits on the root, so the reference
            // has to be resolved by the child's name.
            c.lineSpriteRenderer = ComponentAt<SpriteRenderer>(ctx, "Line");
        }));
    lineTemplate = line;

    auto spawnerT = std::make_shared<Template>();
    spawnerT->root.name = "LevelSpawner";
    // For i = 0 this adds LeftSpawnPoint at (-1.6, 0, 16) and LeftTargetPoint at (-1.6, 0, 4.4).
    // The names have to match those resolved in the LevelSpawner setup below.
    for (int i = 0; i < 3; ++i) {
        spawnerT->root.children.push_back(
            Point(std::string(kLaneName[i]) + "SpawnPoint", {kLaneX[i], 0, 16}));
        spawnerT->root.children.push_back(
            Point(std::string(kLaneName[i]) + "TargetPoint", {kLaneX[i], 0, 4.4f}));
    }
    spawnerT->root.children.push_back(Point("SpawnCheckpoint", {0, 0, 14}));
    // A local copy lets the setup function hold the template itself instead of capturing the
    // fixture.
    TemplatePtr lineRef = lineTemplate;
    spawnerT->root.components.push_back(
        ComponentSpec::Of<LevelSpawner>([lineRef](LevelSpawner& s, const BuildContext& ctx) {
            // Dereferences the result directly, so each name passed to it must exist among the
            // points added above.
            auto at = [&](const char* path) { return &ctx.Resolve(path)->transform(); };
            s.leftSpawnPoint = at("LeftSpawnPoint");
            s.centerSpawnPoint = at("CenterSpawnPoint");
            s.rightSpawnPoint = at("RightSpawnPoint");
            s.leftTargetPoint = at("LeftTargetPoint");
            s.centerTargetPoint = at("CenterTargetPoint");
            s.rightTargetPoint = at("RightTargetPoint");
            s.spawnCheckpoint = at("SpawnCheckpoint");
            s.checkpointPrefab = lineRef;
        }));
    spawnerTemplate = spawnerT;
}

// Values such as GameManager::currentCheckpoint and unitsFromGuns have to be set before this call
// for a resume to pick them up, as the spawner reads the level in the first frame after it.
void WaveTest::Build(const std::vector<SubLevel>& waves) {
    // The game manager boots in test mode on the level placed first under its holder; the
    // level's creation step builds the spawner.
    TemplatePtr spawnerRef = spawnerTemplate;
    testing_support::BootTestGameManager(rt, config, [waves, spawnerRef](Level& l) {
        l.levelSpawner = spawnerRef;
        l.subLevels = waves;
    });
    // These come from the booted game manager, so they can be fetched only after the boot. The
    // spawner already exists here although it has not started.
    stage = GameManager::stageManager();
    progress = GameManager::stageProgressManager();
    level = GameManager::level();
    spawner = rt.scene().FindComponent<LevelSpawner>();

    // The player's ship: the base and three bare guns, registered on creation.
    auto shipT = std::make_shared<Template>();
    shipT->root.name = "PlayerShip";
    TemplateNode baseNode;
    baseNode.name = "Base";
    baseNode.components.push_back(ComponentSpec::Of<PlayerShipBase>());
    shipT->root.children.push_back(baseNode);
    for (int i = 0; i < 3; ++i) {
        TemplateNode gun;
        gun.name = std::string("Gun") + kLaneName[i];
        gun.position = {kLaneX[i], 0.5f, 0};
        gun.components.push_back(
            ComponentSpec::Of<PlayerGun>([i](PlayerGun& g, const BuildContext&) {
                // The cast ties gun i to the lane named kLaneName[i].
                g.playerGunPlacement = static_cast<GunPlacement>(i);
            }));
        shipT->root.children.push_back(gun);
    }
    shipT->root.components.insert(shipT->root.components.begin(),
                                  ComponentSpec::Of<Player>([](Player& p, const BuildContext& ctx) {
                                      for (int i = 0; i < 3; ++i)
                                          p.guns[static_cast<std::size_t>(i)] =
                                              ComponentAt<PlayerGun>(ctx, std::string("Gun") +
                                                                              kLaneName[i]);
                                      p.playerShipBase = ComponentAt<PlayerShipBase>(ctx, "Base");
                                  }));
    GameObject& shipObject = rt.scene().Instantiate(*shipT);
    base = shipObject.transform().Find("Base")->gameObject().GetComponent<PlayerShipBase>();
    for (int i = 0; i < 3; ++i)
        guns[i] = shipObject.transform()
                      .Find(std::string("Gun") + kLaneName[i])
                      ->gameObject()
                      .GetComponent<PlayerGun>();

    // The listeners are added before any frame is stepped, so the journal catches what the spawner
    // raises when it starts, such as the first water event and lane markers. Events raised during
    // the boot itself are not recorded.
    progress->OnCheckpointActivate.AddListener([this] { journal.push_back("CheckpointActivate"); });
    progress->OnNormalWaterEvent.AddListener([this] { journal.push_back("NormalWater"); });
    progress->OnSlowDownWaterEvent.AddListener([this] { journal.push_back("SlowWater"); });
    progress->OnCheckpointActivated.AddListener(
        [this] { journal.push_back("CheckpointActivated"); });
    progress->OnActivateMarkerEvent.AddListener([this](const ShipSettings& s) {
        journal.push_back("Marker:" + std::string(EnumName(s.gunPlacement)));
    });
    stage->OnLevelEndEvent.AddListener(
        [this](bool won) { journal.push_back(won ? "LevelEnd:won" : "LevelEnd:lost"); });
}

std::vector<TestEnemy*> WaveTest::Ships() {
    std::vector<TestEnemy*> out;
    rt.scene().ForEachObject([&](GameObject& o) {
        if (o.IsDestroyRequested()) return;
        if (auto* e = o.GetComponent<TestEnemy>()) out.push_back(e);
    });
    return out;
}

std::vector<TestEnemy*> WaveTest::ShipsIn(GunPlacement lane) {
    std::vector<TestEnemy*> out;
    // Matches the lane received at activation, not the ship's position or parent.
    for (TestEnemy* e : Ships())
        if (e->entry.gunPlacement == lane) out.push_back(e);
    return out;
}

void WaveTest::Sink(TestEnemy& ship) {
    // The lane is copied before the ship is destroyed. Destruction is requested before the event,
    // so listeners find the ship already gone, and a replacement spawned inside the event does not
    // count it. With two left ships as a whole wave, sinking the first returns with the second
    // already live.
    const GunPlacement lane = ship.entry.gunPlacement;
    rt.scene().Destroy(ship.gameObject());
    progress->OnSpawnNewShipEvent.Invoke(lane);
}

void WaveTest::SinkLane(GunPlacement lane) {
    std::vector<TestEnemy*> ships = ShipsIn(lane);
    // On failure this leaves SinkLane but not the calling test, which carries on with nothing
    // sunk.
    ASSERT_FALSE(ships.empty()) << "no ship in lane " << EnumName(lane);
    Sink(*ships.front());
}

std::vector<Checkpoint*> WaveTest::Lines() {
    std::vector<Checkpoint*> out;
    rt.scene().ForEachObject([&](GameObject& o) {
        if (o.IsDestroyRequested()) return;
        if (auto* c = o.GetComponent<Checkpoint>()) out.push_back(c);
    });
    return out;
}

// The check follows the step, so a line that was active beforehand still costs one frame and gives
// 1. The result is -1 when no line activates within maxFrames.
int WaveTest::StepUntilLineActivates(int maxFrames) {
    for (int n = 1; n <= maxFrames; ++n) {
        rt.Step();
        for (Checkpoint* c : Lines())
            if (c->isActivated()) return n;
    }
    return -1;
}

} // namespace wavetest
