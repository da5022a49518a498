// 10,000 running tweens of one kind, each on its own object: nanoseconds per tween per frame.
// A frame is a whole runtime step (the tween phase dominates: the objects have no components).

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace {

using namespace engine;

constexpr int kTweens = 10000;

void RunFrames(benchmark::State& state, const std::function<void(GameObject&, float&)>& make,
               int tweensPerObject = 1) {
    Runtime rt;
    GameObject& root = rt.scene().CreateObject("Root");
    const int objects = kTweens / tweensPerObject;
    std::vector<float> values(static_cast<std::size_t>(objects), 0.0f);
    for (int i = 0; i < objects; ++i)
        make(rt.scene().CreateObject("Obj", &root.transform()),
             values[static_cast<std::size_t>(i)]);
    rt.Run(2); // past the first advance (start values captured, timelines sealed)
    for (auto _ : state)
        rt.Step();
    if (ActiveTweenCount(rt) == 0) state.SkipWithError("no tweens running");
    state.counters["ns_per_tween_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Float(benchmark::State& state) {
    RunFrames(state, [](GameObject& o, float& v) {
        FloatTo(
            o, [&v] { return v; }, [&v](float x) { v = x; }, 1, 0.7f)
            .SetLoops(kEndlessLoops);
    });
}

void BM_Scale(benchmark::State& state) {
    RunFrames(state, [](GameObject& o, float&) {
        ScaleTo(o.transform(), 1.5f, 0.7f).SetLoops(kEndlessLoops);
    });
}

void BM_Punch(benchmark::State& state) {
    RunFrames(state, [](GameObject& o, float&) {
        PunchScale(o.transform(), Vec3(0.1f), 0.3f, 10, 1).SetLoops(kEndlessLoops);
    });
}

void BM_LocalRotateTo(benchmark::State& state) {
    RunFrames(state, [](GameObject& o, float&) {
        LocalRotateTo(o.transform(), EulerToQuat({0, 170, 0}), 0.7f).SetLoops(kEndlessLoops);
    });
}

void BM_RotateBy(benchmark::State& state) {
    RunFrames(state, [](GameObject& o, float&) {
        LocalRotateBy(o.transform(), {0, 0, 3}, 0.7f).SetLoops(kEndlessLoops);
    });
}

// The rocking of a ship: two endless sequences of two additive rotate-bys on one node (two
// running tweens per object: one step of each sequence at a time).
void BM_RockingSequences(benchmark::State& state) {
    RunFrames(
        state,
        [](GameObject& o, float&) {
            Transform& n = o.transform();
            MakeSequence(o)
                .Append(LocalRotateBy(n, {0, 0, 3}, 0.5f))
                .Append(LocalRotateBy(n, {0, 0, -3}, 0.5f))
                .SetLoops(kEndlessLoops);
            MakeSequence(o)
                .Append(LocalRotateBy(n, {3, 0, 0}, 1))
                .Append(LocalRotateBy(n, {-3, 0, 0}, 1))
                .SetLoops(kEndlessLoops);
        },
        2);
}

BENCHMARK(BM_Float)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Punch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalRotateTo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateBy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RockingSequences)->Unit(benchmark::kMicrosecond);

} // namespace
