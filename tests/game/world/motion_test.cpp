/*
 * Tests scenery and ship motion frame by frame at 60 frames a second: bursts of movers sent along
 * a path, a label that stays readable on a rocking ship, and the relaying of contacts. A
 * checkpoint event makes the spawner instantiate its template at intervals, and each mover then
 * advances along the path while drifting back at the checkpoint speed. MotionTest fixes that speed
 * and builds the spawners, so expected positions can be worked out by counting frames. Most checks
 * therefore depend on the exact number of steps before them.
 */
#include "world_fixture.h"

#include <cmath>

#include "engine/anim/path_component.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/gfx/camera.h"
#include "engine/physics/collider.h"
#include "game/core/stage_progress_manager.h"
#include "game/world/child_collision_trigger.h"
#include "game/world/hp_text.h"
#include "game/world/moving_object.h"
#include "game/world/moving_objects_spawner.h"
#include "game/world/wiggle_animation.h"

using namespace engine;

namespace worldtest {
namespace {

// An angle in degrees brought into (-180, 180].
float Wrap(float degrees) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 270 becomes -90, -190 becomes 170, and -180 becomes 180.
    float a = std::fmod(degrees, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

int CountMovers(Scene& scene) {
    int n = 0;
    scene.ForEachObject([&](GameObject& o) {
        // Objects whose destruction was requested may still be in the scene, so they are skipped.
        if (!o.IsDestroyRequested() && o.GetComponent<MovingObject>()) ++n;
    });
    return n;
}

class MotionTest : public WorldTest {
protected:
    // At 4 units a second the drift is 2 units in 30 frames; the positions expected below are
    // built on this number.
    MotionTest() { config->checkpointSpeed = 4.0f; }

    /// A spawner at `origin` whose path (a child, local points) runs `points`.
    MovingObjectsSpawner& MakeSpawner(std::vector<Vec3> points, int objectsToSpawn = 3,
                                      bool moverOnTemplate = true) {
        auto t = std::make_shared<Template>();
        t->root.name = "Islet";
        // Far away from every path used here, so a mover that has not been placed yet is easy to
        // tell from one that has.
        t->root.position = {100, 0, 100};
        // The speed of 6 means 0.1 units a frame. Leaving the component out produces the template
        // that the spawner must refuse.
        if (moverOnTemplate)
            t->root.components.push_back(ComponentSpec::Of<MovingObject>(
                [](MovingObject& m, const BuildContext&) { m.speed = 6; }));
        GameObject& object = rt.scene().CreateObject("Spawner");
        // The path is a child with local points, so this offset moves it too: local (0, 0, 0) is
        // (5, 0, 10) in the world.
        object.transform().SetPosition({5, 0, 10});
        GameObject& pathObject = rt.scene().CreateObject("Path", &object.transform());
        path = &pathObject.AddComponent<PathComponent>();
        path->points = std::move(points);
        // Built by hand so that its fields, and the path child above, are in place before Attach.
        // The spawner has its paths and has checked its template by the time this function
        // returns. The object takes ownership, and the returned reference lives as long as it
        // does.
        auto* spawner = new MovingObjectsSpawner();
        spawner->objectsToSpawn = objectsToSpawn;
        spawner->spawnObject = t;
        object.Attach(std::unique_ptr<Component>(spawner), true);
        return *spawner;
    }

    // The path of the latest spawner made; a further MakeSpawner() call replaces it. Null before
    // the first.
    PathComponent* path = nullptr;
};

TEST_F(MotionTest, ACheckpointLaunchSendsABurstAlongThePath) {
    // At 6 units a second this path takes over 16 s, so no mover reaches its end and drops out of
    // the counts.
    MovingObjectsSpawner& spawner = MakeSpawner({{0, 0, 0}, {0, 0, 100}});
    ASSERT_EQ(spawner.spawnPaths().size(), 1u);
    Steps(10);
    EXPECT_EQ(CountMovers(rt.scene()), 0);

    progress->OnCheckpointActivate.Invoke();
    EXPECT_EQ(CountMovers(rt.scene()), 1); // the first at once
    // The interval is 0.4 s, or 24 frames. Stopping at 23 and then taking one more step pins the
    // launch to its exact frame.
    Steps(23);
    EXPECT_EQ(CountMovers(rt.scene()), 1);
    Steps(1); // 0.4 s
    EXPECT_EQ(CountMovers(rt.scene()), 2);
    Steps(24); // 0.8 s
    EXPECT_EQ(CountMovers(rt.scene()), 3);
    Steps(60);
    EXPECT_EQ(CountMovers(rt.scene()), 3);
    EXPECT_EQ(spawner.objToSpawnLich(), 0);

    // A second checkpoint sends a second burst.
    progress->OnCheckpointActivate.Invoke();
    // The last launch of a burst comes at frame 48, so 60 frames hold all of it.
    Steps(60);
    EXPECT_EQ(CountMovers(rt.scene()), 6);
}

TEST_F(MotionTest, ABurstOfOneOrLessSendsExactlyOne) {
    for (int count : {1, 0, -2}) {
        SCOPED_TRACE(count);
        MovingObjectsSpawner& spawner = MakeSpawner({{0, 0, 0}, {0, 0, 100}}, count);
        // Spawners and movers from earlier rounds stay in the scene, so the difference is what
        // counts.
        const int before = CountMovers(rt.scene());
        // Called directly because the checkpoint event would also set off the spawners of the
        // earlier rounds.
        spawner.SpawnObjects();
        Steps(120);
        EXPECT_EQ(CountMovers(rt.scene()) - before, 1);
    }
}

TEST_F(MotionTest, AMoverFollowsTheGroundTrackWhileDriftingBackAndEndsAtThePathsEnd) {
    // The path rises and turns: from (5, 3, 10) to (5, 3, 22), then off along +X.
    MakeSpawner({{0, 3, 0}, {0, 3, 12}, {12, 3, 24}});
    progress->OnCheckpointActivate.Invoke();
    MovingObject* mover = nullptr;
    rt.scene().ForEachObject([&](GameObject& o) {
        if (!mover) mover = o.GetComponent<MovingObject>();
    });
    ASSERT_NE(mover, nullptr);
    Transform& node = mover->transform();
    EXPECT_EQ(node.position(), Vec3(100, 0, 100)); // the template's own place until it moves

    Steps(30); // 3 units along the path, 2 units of drift
    EXPECT_NEAR(mover->distance(), 3.0f, 1e-4f);
    // The point is (5, 3, 13) in the world; the mover is expected at z 11 after its 2 units of
    // drift.
    const Vec3 onPath = path->PointAtDistance(3.0f);
    EXPECT_NEAR(node.position().x, onPath.x, 1e-4f);
    EXPECT_NEAR(node.position().y, -1.2f, 1e-5f); // the path's height is ignored
    EXPECT_NEAR(node.position().z, onPath.z - 2.0f, 1e-4f);
    const Vec3 euler = QuatToEuler(node.rotation());
    EXPECT_NEAR(Wrap(euler.x), 0, 1e-3f);
    EXPECT_NEAR(Wrap(euler.z), 0, 1e-3f);

    const float length = path->Length();
    // Frames needed to cover the path at 0.1 a frame, less the 30 already run. A length of 29.05
    // would give 291 - 30 = 261.
    const int framesToEnd = static_cast<int>(std::ceil(length / 0.1f)) - 30;
    Steps(framesToEnd - 1);
    EXPECT_NE(mover->gameObject().IsDestroyRequested(), true);
    const Vec3 end = path->PointAtDistance(length);
    Steps(1); // reaches the end: placed there (yaw of the last heading, about +45 degrees)
    // Only x can be compared with the end point directly, since z carries the accumulated drift
    // and y the fixed height.
    EXPECT_NEAR(node.position().x, end.x, 1e-3f);
    EXPECT_NEAR(Wrap(QuatToEuler(node.rotation()).y), 45.0f, 5.0f);
    // Taken while the object still exists; it turns false once the object is destroyed.
    const Ref<GameObject> object = &mover->gameObject();
    Steps(1); // the next frame begins at the end: removed
    EXPECT_FALSE(object);
}

TEST_F(MotionTest, APathShorterThanOneFramesTravelPlacesTheMoverOnceThenRemovesIt) {
    // The path is 0.05 long and a frame's travel is 0.1, so the first step already overshoots the
    // end.
    MakeSpawner({{0, 0, 0}, {0, 0, 0.05f}}, 1);
    progress->OnCheckpointActivate.Invoke();
    Steps(1);
    ASSERT_EQ(CountMovers(rt.scene()), 1);
    rt.scene().ForEachObject([&](GameObject& o) {
        if (MovingObject* m = o.GetComponent<MovingObject>()) {
            // The end point at 10.05 less one frame of drift, 4 / 60, gives about 9.983.
            EXPECT_NEAR(m->transform().position().z, 10.05f - 4.0f / 60.0f, 1e-4f);
        }
    });
    Steps(1);
    EXPECT_EQ(CountMovers(rt.scene()), 0);
}

TEST_F(MotionTest, ASpawnerWithoutAMoverOnItsTemplateSaysSoAndSendsNothing) {
    MakeSpawner({{0, 0, 0}, {0, 0, 10}}, 3, false);
    // No frame has run yet, so the complaint comes from the setup and not from the first launch.
    EXPECT_TRUE(log.Contains("carries no MovingObject"));
    progress->OnCheckpointActivate.Invoke();
    Steps(60);
    int islets = 0;
    // Counted by name, because CountMovers() would report zero for these objects even if they had
    // been sent.
    rt.scene().ForEachObject([&](GameObject& o) { islets += o.name() == "Islet"; });
    EXPECT_EQ(islets, 0);
}

TEST_F(MotionTest, ALabelOnATurningRockingParentKeepsOnlyThePitchTowardTheCamera) {
    GameObject& cameraObject = rt.scene().CreateObject("Main Camera");
    cameraObject.transform().SetPosition({0, 8, -6});
    cameraObject.AddComponent<Camera>().isMain = true;
    // The chain is turntable, ship, label: the label inherits both the turning and the rocking,
    // and has to cancel them in world space.
    GameObject& turntable = rt.scene().CreateObject("Turntable");
    turntable.transform().SetPosition({2, 0, 12});
    GameObject& ship = rt.scene().CreateObject("Ship", &turntable.transform());
    WiggleAnimation* wiggle = new WiggleAnimation();
    wiggle->xMaxRotation = 6;
    wiggle->xRotationDuration = 0.7f;
    wiggle->zMaxRotation = 9;
    wiggle->zRotationDuration = 0.4f;
    ship.Attach(std::unique_ptr<Component>(wiggle), true);
    GameObject& label = rt.scene().CreateObject("HP", &ship.transform());
    label.transform().SetLocalPosition({0, 1.5f, 0});
    label.AddComponent<HPText>();

    for (int frame = 0; frame < 90; ++frame) {
        // The parent turns before the step, so the label must correct for this frame's rotation
        // and not the previous one.
        turntable.transform().SetLocalEulerAngles({0, frame * 4.0f, 0}); // and it turns
        Steps(1);
        SCOPED_TRACE(frame);
        // The local rotation leaves out the turntable, which isolates the rocking: between -6 and
        // 0 about x, with 0.01 of slack.
        const Vec3 shipEuler = QuatToEuler(ship.transform().localRotation());
        EXPECT_GE(Wrap(shipEuler.x), -6.01f);
        EXPECT_LE(Wrap(shipEuler.x), 0.01f);
        const Vec3 toLabel = label.transform().position() - cameraObject.transform().position();
        // Recomputed each frame because the rocking moves the label. With the ship level the
        // camera looks down at it by about 20 degrees.
        const float pitch = QuatToEuler(LookRotation(toLabel)).x;
        const Vec3 euler = QuatToEuler(label.transform().rotation());
        EXPECT_NEAR(Wrap(euler.x), Wrap(pitch), 1e-2f);
        // The camera stands to one side of the label, so turning to face it fully would give a yaw
        // of about 6 degrees; zero shows that the pitch alone is taken.
        EXPECT_NEAR(Wrap(euler.y), 0, 1e-2f);
        EXPECT_NEAR(Wrap(euler.z), 0, 1e-2f);
    }
}

TEST_F(MotionTest, ContactCallbacksAreRelayedToTheListeners) {
    GameObject& child = rt.scene().CreateObject("Hitbox");
    child.AddComponent<BoxCollider>();
    ChildCollisionTrigger& relay = child.AddComponent<ChildCollisionTrigger>();
    GameObject& rock = rt.scene().CreateObject("Rock");
    rock.transform().SetPosition({0.5f, 0, 0});
    rock.AddComponent<BoxCollider>();
    GameObject& zone = rt.scene().CreateObject("Zone");
    zone.transform().SetPosition({-0.5f, 0, 0});
    // The rock is a solid collider and the zone a trigger, so each drives its own set of three
    // callbacks.
    zone.AddComponent<SphereCollider>().isTrigger = true;

    std::vector<std::string> heard;
    GameObject& parent = rt.scene().CreateObject("Parent");
    auto collision = [&](const char* what) {
        // The list is captured by reference and the label by value; the label points to a string
        // literal, so it outlives this call.
        return [&heard, what](const Collision& c) {
            heard.push_back(std::string(what) + " " + c.gameObject->name());
        };
    };
    auto trigger = [&](const char* what) {
        return [&heard, what](Collider& c) {
            heard.push_back(std::string(what) + " " + c.gameObject().name());
        };
    };
    relay.OnCollisionEnterEvent.AddListener(parent, collision("enter"));
    relay.OnCollisionStayEvent.AddListener(parent, collision("stay"));
    relay.OnCollisionExitEvent.AddListener(parent, collision("exit"));
    relay.OnTriggerEnterEvent.AddListener(parent, trigger("trigger-enter"));
    relay.OnTriggerStayEvent.AddListener(parent, trigger("trigger-stay"));
    relay.OnTriggerExitEvent.AddListener(parent, trigger("trigger-exit"));

    // The first step reports the enters and the second the stays; a third would add more stays and
    // break the expected list.
    Steps(2);
    // Switching the objects off ends the contacts without moving anything, and the exits are
    // reported in the next step.
    rock.SetActive(false);
    zone.SetActive(false);
    Steps(1);
    const std::vector<std::string> expected = {"enter Rock", "trigger-enter Zone",
                                               "stay Rock",  "trigger-stay Zone",
                                               "exit Rock",  "trigger-exit Zone"};
    EXPECT_EQ(heard, expected);
}

} // namespace
} // namespace worldtest
