#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
std::string LogText() {
    std::string out;
    for (const auto& s : Log())
        out += (out.empty() ? "" : " ") + s;
    Log().clear();
    return out;
}

/// Writes "<object>.<Callback>:<other object>" for every contact callback it hears.
class ContactLog : public Component, public ContactListener {
    NB_COMPONENT(ContactLog, Component)
public:
    void OnTriggerEnter(Collider& o) override { Write("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Write("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Write("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override { Write("CollisionEnter", *c.collider); }
    void OnCollisionStay(const Collision& c) override { Write("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Write("CollisionExit", *c.collider); }

private:
    void Write(const char* what, Collider& other) {
        Log().push_back(gameObject().name() + "." + what + ":" + other.gameObject().name());
    }
};
NB_DEFINE_COMPONENT(ContactLog)

class Contacts : public ::testing::Test {
protected:
    void SetUp() override { Log().clear(); }
    Runtime rt;

    SphereCollider& Ball(const std::string& name, Vec3 position, bool trigger = false) {
        GameObject& o = rt.scene().CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<ContactLog>();
        auto& c = o.AddComponent<SphereCollider>();
        c.isTrigger = trigger;
        return c;
    }
};

TEST_F(Contacts, EnterStayExitForCollisionsAndTriggers) {
    Ball("a", {0, 0, 0});
    SphereCollider& b = Ball("b", {5, 0, 0});
    rt.Step();
    EXPECT_EQ(LogText(), "");

    b.transform().SetPosition({0.9f, 0, 0});
    rt.Step();
    EXPECT_EQ(LogText(), "a.CollisionEnter:b b.CollisionEnter:a");
    rt.Step();
    EXPECT_EQ(LogText(), "a.CollisionStay:b b.CollisionStay:a");

    b.isTrigger = true; // the contact changes kind: one ends, the other begins
    rt.Step();
    EXPECT_EQ(LogText(), "a.CollisionExit:b b.CollisionExit:a a.TriggerEnter:b b.TriggerEnter:a");
    rt.Step();
    EXPECT_EQ(LogText(), "a.TriggerStay:b b.TriggerStay:a");

    b.transform().SetPosition({1.1f, 0, 0});
    rt.Step();
    EXPECT_EQ(LogText(), "a.TriggerExit:b b.TriggerExit:a");
    rt.Step();
    EXPECT_EQ(LogText(), "");
}

TEST_F(Contacts, DestroyedSideLeavesAtTheEndOfItsFrame) {
    Ball("zone", {0, 0, 0}, true);
    SphereCollider& bullet = Ball("bullet", {0.5f, 0, 0});
    SphereCollider& hull = Ball("hull", {-0.5f, 0, 0});
    rt.Step();
    LogText();

    rt.scene().Destroy(bullet.gameObject());
    rt.Step(); // still there during this frame's physics step; gone at its end
    EXPECT_EQ(LogText(), "zone.TriggerStay:bullet bullet.TriggerStay:zone "
                         "zone.TriggerStay:hull hull.TriggerStay:zone "
                         "bullet.CollisionStay:hull hull.CollisionStay:bullet "
                         "zone.TriggerExit:bullet hull.CollisionExit:bullet");
    // Destroying only the collider: its own object stays and hears the exit too.
    rt.scene().Destroy(hull);
    rt.Step();
    EXPECT_EQ(LogText(), "zone.TriggerStay:hull hull.TriggerStay:zone "
                         "zone.TriggerExit:hull hull.TriggerExit:zone");
    rt.Step();
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(rt.Service<PhysicsWorld>().contactCount(), 0u);
}

TEST_F(Contacts, SwitchedOffSideLeavesAtTheNextStep) {
    SphereCollider& a = Ball("a", {0, 0, 0}, true);
    SphereCollider& b = Ball("b", {0.5f, 0, 0});
    rt.Step();
    LogText();

    b.SetEnabled(false); // b's object is still active: its listener hears the exit
    rt.Step();
    EXPECT_EQ(LogText(), "a.TriggerExit:b b.TriggerExit:a");
    b.SetEnabled(true);
    rt.Step();
    EXPECT_EQ(LogText(), "a.TriggerEnter:b b.TriggerEnter:a");

    a.gameObject().SetActive(false); // an inactive object's components hear nothing
    rt.Step();
    EXPECT_EQ(LogText(), "b.TriggerExit:a");
    a.gameObject().SetActive(true);
    a.gameObject().GetComponent<ContactLog>()->SetEnabled(false);
    rt.Step();
    EXPECT_EQ(LogText(), "b.TriggerEnter:a") << "a disabled listener hears nothing";
}

TEST_F(Contacts, OrderFollowsCreationAndAnObjectNeverTouchesItself) {
    // Created x, y, z; placed so the sweep meets them in another order.
    SphereCollider& x = Ball("x", {1, 0, 0});
    Ball("y", {0, 0, 0});
    Ball("z", {0.5f, 0, 0});
    // x's second collider overlaps its sphere (no contact) and touches y and z, which were
    // created before it, so they hear first.
    x.gameObject().AddComponent<BoxCollider>();
    rt.Step();
    EXPECT_EQ(LogText(), "x.CollisionEnter:y y.CollisionEnter:x "
                         "x.CollisionEnter:z z.CollisionEnter:x "
                         "y.CollisionEnter:z z.CollisionEnter:y "
                         "y.CollisionEnter:x x.CollisionEnter:y "
                         "z.CollisionEnter:x x.CollisionEnter:z");
    EXPECT_EQ(rt.Service<PhysicsWorld>().contactCount(), 5u);
}

} // namespace
