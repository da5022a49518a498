// A frame of N objects, each with a per-frame step, a repeating delayed call and a running
// routine. Reports nanoseconds per object per frame.

#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace {

class Busy : public engine::Component {
    NB_COMPONENT(Busy, engine::Component)
public:
    int ticks = 0, calls = 0, wakes = 0;
    void Tick() { ++calls; }
    engine::Routine Loop() {
        // Never ends by itself; each pass suspends for 0.1 s, so the routine stays pending
        // throughout the run.
        while (true) {
            ++wakes;
            co_await engine::WaitSeconds{0.1};
        }
    }

protected:
    void OnCreate() override {
        // Both calls find their method by name, so the strings must match the NB_METHOD entries
        // below the class.
        CallRepeating("Tick", 0.05, 0.05);
        StartRoutine("Loop");
    }
    void OnUpdate() override {
        ++ticks;
        // Moves the object every frame so that the cost of changing a transform is part of the
        // measurement.
        transform().SetLocalPosition(transform().localPosition() + engine::Vec3(0, 0, 0.001f));
    }
};

NB_DEFINE_COMPONENT(Busy, NB_METHOD(Busy, Tick), NB_METHOD(Busy, Loop))

void BM_Frame(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    engine::Runtime rt;
    engine::GameObject& root = rt.scene().CreateObject("Root");
    for (int i = 0; i < n; ++i)
        rt.scene().CreateObject("Obj", &root.transform()).AddComponent<Busy>();
    rt.Run(10); // past the first-frame steps
    for (auto _ : state)
        rt.Step();
    // Inverting the rate gives time per object and frame: 1,000 objects at 50 microseconds a frame
    // come out as 50 ns.
    state.counters["ns_per_obj_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
