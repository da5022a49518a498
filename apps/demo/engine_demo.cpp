// A few simulated seconds of a tiny scene built in code: a lighthouse blinks on a repeating
// delayed call, a boat sails on a routine and announces its arrival through an event, and the
// harbour master removes the boat once it has docked. Prints what happened, frame by frame.

#include <cstdio>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace demo {

// Stamps each line with the simulated time and frame and the name of the component's object. The
// cast makes the frame count match %llu.
void Say(const engine::Component& c, const std::string& what) {
    std::printf("[t=%5.2fs frame %3llu] %-12s %s\n", c.time().time,
                static_cast<unsigned long long>(c.time().frameCount), c.gameObject().name().c_str(),
                what.c_str());
}

class Lighthouse : public engine::Component {
    NB_COMPONENT(Lighthouse, engine::Component)
public:
    // The counter is raised before the test, so the first call, with 1, switches the light on and
    // the second switches it off.
    void Blink() { Say(*this, ++blinks % 2 ? "light on" : "light off"); }

protected:
    void OnCreate() override { CallRepeating<&Lighthouse::Blink>(0.5, 1.0); }

private:
    int blinks = 0;
};

class Boat : public engine::Component {
    NB_COMPONENT(Boat, engine::Component)
public:
    engine::ListenerEvent<std::string> OnDocked;
    engine::Routine Sail() {
        Say(*this, "casts off");
        // From z = 6 at 2 units a second, a 1/60 s step moves the boat 1/30 unit, so the loop
        // takes 179 steps, just under 3 seconds.
        while (transform().position().z > 0.05f) {
            auto p = transform().position();
            transform().SetPosition(engine::MoveTowards(p, {0, 0, 0}, 2.0f * time().deltaTime));
            // Gives the frame back to the engine; without it the boat would cover the whole way
            // within a single frame.
            co_await engine::NextFrame{};
        }
        Say(*this, "reaches the pier");
        co_await engine::WaitSeconds{0.5};
        OnDocked.Invoke(gameObject().name());
    }

protected:
    void OnStart() override { StartRoutine<&Boat::Sail>(); }
};

class HarbourMaster : public engine::Component {
    NB_COMPONENT(HarbourMaster, engine::Component)
public:
    void Watch(Boat& boat) {
        boat.OnDocked.AddListener(*this, [this, &boat](std::string name) {
            Say(*this, name + " has docked; clearing the berth");
            scene().Destroy(boat.gameObject());
            // Taken after the Destroy call, so that Report, called later, shows whether the
            // reference still counts as set.
            berth = engine::Ref<Boat>(boat);
            CallLater<&HarbourMaster::Report>(0);
        });
    }
    void Report() { Say(*this, berth ? "berth still taken" : "berth is free"); }

private:
    engine::Ref<Boat> berth;
};

// Each entry names the method that its class passes by pointer to CallRepeating, StartRoutine or
// CallLater.
NB_DEFINE_COMPONENT(Lighthouse, NB_METHOD(Lighthouse, Blink))
NB_DEFINE_COMPONENT(Boat, NB_METHOD(Boat, Sail))
NB_DEFINE_COMPONENT(HarbourMaster, NB_METHOD(HarbourMaster, Report))

} // namespace demo

int main() {
    engine::Runtime rt;
    auto& scene = rt.scene();
    scene.CreateObject("Lighthouse").AddComponent<demo::Lighthouse>();
    engine::GameObject& boatObj = scene.CreateObject("Boat");
    boatObj.transform().SetPosition({0, 0, 6});
    auto& boat = boatObj.AddComponent<demo::Boat>();
    // Watch needs the finished Boat component, and it subscribes before the run starts, so the
    // docking event cannot be missed.
    scene.CreateObject("Harbour").AddComponent<demo::HarbourMaster>().Watch(boat);

    std::printf("Engine demo: 4 simulated seconds at a fixed 1/60 s step\n");
    // 240 steps of 1/60 s are the 4 seconds announced above, enough for the crossing and the
    // half-second wait at the pier.
    rt.Run(240);
    std::printf("Done: %zu objects left, %zu delayed calls pending\n", scene.roots().size(),
                rt.calls().PendingCount());
    return 0;
}
