// The comparison workload: the same scene run on other engines gives figures to compare with.
//
//   peer_workload N F
//
// N objects under one root. Each has a per-frame step that moves it toward a target point at
// 2 units per second and switches to the other of its two points when within 0.05 of it; two
// endless additive rocking sequences (about x: +3 then -3 degrees, 1 s per swing; about z: +3
// then -3 degrees, 0.5 s per swing; sine in-out); and a delayed call repeating every 0.2 s that
// adds one to a counter. Fixed step 1/60 s; exactly F frames are timed (building the scene is
// not). Prints one line:
//   N=<n> F=<f> us_per_frame=<x> ns_per_obj_frame=<y> counter=<c> allocs_per_frame=<a>
// where allocs_per_frame counts the heap allocations (every operator new) of the frames after
// the first second (60 frames), divided by their number; 0 when F is 60 or less.
// The counter must be N x F / 12 (one call per object every twelve frames); the program exits
// with status 1 when it is not.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "alloc_counter.h"

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace {

using namespace engine;

int64_t gCounter = 0;

class Shuttle : public Component {
    NB_COMPONENT(Shuttle, Component)
public:
    Vec3 pointA{0.0f}, pointB{0.0f};
    bool towardB = true;

    void Count() { ++gCounter; }

protected:
    void OnCreate() override { CallRepeating("Count", 0.2, 0.2); }
    void OnUpdate() override {
        Transform& t = transform();
        const Vec3 target = towardB ? pointB : pointA;
        const Vec3 p = MoveTowards(t.position(), target, 2.0f * time().deltaTime);
        t.SetPosition(p);
        if (Distance(p, target) < 0.05f) towardB = !towardB;
    }
};

NB_DEFINE_COMPONENT(Shuttle, NB_METHOD(Shuttle, Count))

void Rock(GameObject& o) {
    Transform& n = o.transform();
    MakeSequence(o)
        .Append(LocalRotateBy(n, {3, 0, 0}, 1).SetEase(Ease::InOutSine))
        .Append(LocalRotateBy(n, {-3, 0, 0}, 1).SetEase(Ease::InOutSine))
        .SetLoops(kEndlessLoops);
    MakeSequence(o)
        .Append(LocalRotateBy(n, {0, 0, 3}, 0.5f).SetEase(Ease::InOutSine))
        .Append(LocalRotateBy(n, {0, 0, -3}, 0.5f).SetEase(Ease::InOutSine))
        .SetLoops(kEndlessLoops);
}

bool ParseCount(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && out > 0;
}

} // namespace

int main(int argc, char** argv) {
    long long n = 0, f = 0;
    if (argc != 3 || !ParseCount(argv[1], n) || !ParseCount(argv[2], f)) {
        std::fprintf(stderr, "usage: peer_workload N F  (N objects, F frames, both > 0)\n");
        return 2;
    }
    Runtime rt;
    GameObject& root = rt.scene().CreateObject("Root");
    for (long long i = 0; i < n; ++i) {
        GameObject& o = rt.scene().CreateObject("Shuttle", &root.transform());
        const Vec3 base(static_cast<float>(i % 100) * 3.0f, 0, static_cast<float>(i / 100) * 3.0f);
        o.transform().SetPosition(base);
        // Points 2.5 units apart: a leg of 1.25 s, out of step with the 0.2 s call.
        auto& s = o.AddComponent<Shuttle>();
        s.pointA = base - Vec3(1.25f, 0, 0);
        s.pointB = base + Vec3(1.25f, 0, 0);
        Rock(o);
    }

    // The first second settles (sequences seal, first loops end); the allocations of the frames
    // after it are the steady state's. Splitting the run costs nothing: Run is a loop of Step.
    const auto frames = static_cast<uint64_t>(f);
    const uint64_t settle = frames < 60 ? frames : 60;
    const auto start = std::chrono::steady_clock::now();
    rt.Run(settle);
    const nb::bench::AllocationCounts before = nb::bench::Allocations();
    rt.Run(frames - settle);
    const nb::bench::AllocationCounts made = nb::bench::Allocations() - before;
    const auto stop = std::chrono::steady_clock::now();
    const double allocsPerFrame = frames > settle ? static_cast<double>(made.allocations) /
                                                        static_cast<double>(frames - settle)
                                                  : 0.0;

    const double us = std::chrono::duration<double, std::micro>(stop - start).count();
    const double usPerFrame = us / static_cast<double>(f);
    const double nsPerObjFrame = usPerFrame * 1000.0 / static_cast<double>(n);
    std::printf("N=%lld F=%lld us_per_frame=%.2f ns_per_obj_frame=%.2f counter=%lld "
                "allocs_per_frame=%.3f\n",
                n, f, usPerFrame, nsPerObjFrame, static_cast<long long>(gCounter), allocsPerFrame);
    const long long expected = n * (f / 12);
    if (gCounter != expected) {
        std::fprintf(stderr, "counter %lld, expected %lld (N x F / 12, F a multiple of 12)\n",
                     static_cast<long long>(gCounter), expected);
        return 1;
    }
    return 0;
}
