// Particles: a frame of 10,000 live particles (in 1 or 10 systems), with gravity, colour and
// size over lifetime, in world space; reports nanoseconds per particle per frame.
// Ray casts: 1,000 screen-point rays against 100 colliders (boxes and spheres, some under
// turned and scaled parents); reports nanoseconds per ray cast.
// Contacts: one physics step over N colliders packed so that neighbours touch; nanoseconds per
// collider.

#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/camera.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

void BM_Particles(benchmark::State& state) {
    const auto systems = static_cast<int>(state.range(0));
    const int total = 10000;
    Runtime rt;
    std::vector<ParticleSystem*> all;
    for (int i = 0; i < systems; ++i) {
        GameObject& o = rt.scene().CreateObject("fx");
        o.transform().SetPosition({static_cast<float>(i), 0, 0});
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.simulationSpace = SimulationSpace::World;
        ps.shape = EmitShape::Sphere;
        ps.startLifetime = 5;
        ps.rateOverTime = static_cast<float>(total / systems) / ps.startLifetime;
        ps.maxParticles = total / systems;
        ps.gravityModifier = 0.3f;
        ps.colorOverLifetime.keys = {
            {0, {1, 1, 1, 1}}, {0.4f, {1, 0.8f, 0.5f, 0.8f}}, {1, {0.2f, 0.2f, 0.2f, 0}}};
        ps.sizeOverLifetime.keys = {{0, 0.5f}, {1, 2}};
        all.push_back(&ps);
    }
    rt.Run(330); // past one lifetime: the systems are full
    std::size_t live = 0;
    for (auto _ : state) {
        rt.Step();
        live = 0;
        for (ParticleSystem* ps : all)
            live += ps->particleCount();
    }
    state.counters["particles"] = static_cast<double>(live);
    state.counters["ns_per_particle_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(live),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Particles)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

/// `count` colliders in rows of 10 x 5 `spacing` apart, 50 to a slab, slabs 20 apart in z
/// before a camera at the origin: half boxes, half spheres, every fourth under a turned,
/// scaled parent, on layers 0..3.
void BuildField(Runtime& rt, int count, float spacing) {
    for (int i = 0; i < count; ++i) {
        const Vec3 p(static_cast<float>(i % 10 - 5) * spacing,
                     static_cast<float>((i / 10) % 5 - 2) * spacing,
                     10 + static_cast<float>(i / 50) * 20 + static_cast<float>(i % 7) * 1.2f);
        Transform* parent = nullptr;
        if (i % 4 == 0) {
            GameObject& holder = rt.scene().CreateObject("holder");
            holder.transform().SetEulerAngles({0, static_cast<float>(i * 13 % 90), 0});
            holder.transform().SetLocalScale({1.2f, 1, 0.8f});
            parent = &holder.transform();
        }
        GameObject& o = rt.scene().CreateObject("c", parent);
        o.SetLayer(i % 4);
        o.transform().SetPosition(p);
        o.transform().SetEulerAngles(
            {static_cast<float>(i * 7 % 40), static_cast<float>(i * 11 % 180), 0});
        if (i % 2 == 0)
            o.AddComponent<BoxCollider>().size = {1.5f, 1, 0.8f};
        else
            o.AddComponent<SphereCollider>().radius = 0.7f;
    }
}

void BM_Raycast(benchmark::State& state) {
    Runtime rt;
    Camera& cam = rt.scene().CreateObject("Camera").AddComponent<Camera>();
    BuildField(rt, 100, 2);
    PhysicsWorld& physics = rt.Service<PhysicsWorld>();
    const Vec2 screen{1080, 1920};
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i)
        rays.push_back(cam.ScreenPointToRay(
            {static_cast<float>(i % 40) * 27.0f, static_cast<float>(i / 40) * 76.8f}, screen));
    const LayerMask mask = LayerBit(0) | LayerBit(1) | LayerBit(3);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays)
            if (physics.Raycast(r, 2000, mask)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits_per_1000"] = hits;
    state.counters["ns_per_raycast"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_Contacts(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    Runtime rt;
    BuildField(rt, n, 1.1f); // close enough that neighbours touch
    PhysicsWorld& physics = rt.Service<PhysicsWorld>();
    for (auto _ : state)
        physics.Step(rt);
    state.counters["contacts"] = static_cast<double>(physics.contactCount());
    state.counters["ns_per_collider"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Contacts)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
