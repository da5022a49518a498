#include "engine/fx/particle_world.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"

namespace engine {

ParticleWorld::ParticleWorld(Runtime& runtime) : runtime_(runtime) {
    runtime_.AddSystem(FramePhase::ParticlesAndPhysics, *this);
}

ParticleWorld::~ParticleWorld() {
    runtime_.RemoveSystem(*this);
}

void ParticleWorld::Register(ParticleSystem& system) {
    systems_.emplace_back(system);
}

uint32_t ParticleWorld::NextSeed() {
    // Any fixed sequence will do; mixing the counter keeps neighbouring systems unalike.
    uint64_t x = ++seedCounter_ * 0x9E3779B97F4A7C15ull;
    x ^= x >> 32;
    return static_cast<uint32_t>(x) | 1u;
}

void ParticleWorld::Step(Runtime& runtime) {
    std::erase_if(systems_, [](const Ref<ParticleSystem>& s) { return !s; });
    const float dt = runtime.time().deltaTime;
    for (const Ref<ParticleSystem>& ref : systems_)
        if (ParticleSystem* s = ref.Get(); s && s->IsActiveAndEnabled()) s->Simulate(dt);
    ApplyStopActions();
}

void ParticleWorld::ApplyStopActions() {
    // A finished effect waits here every frame until its last child system ends (an
    // explosion's smoke outlives its flash): the list of systems below it is kept between
    // frames so that the check allocates nothing.
    std::vector<ParticleSystem*>& under = stopScratch_;
    for (const Ref<ParticleSystem>& ref : systems_) {
        ParticleSystem* s = ref.Get();
        if (!s || s->stopAction != StopAction::Destroy || !s->IsActiveAndEnabled() ||
            !s->IsFinished())
            continue;
        GameObject& object = s->gameObject();
        if (object.IsDestroyRequested()) continue;
        under.clear();
        object.GetComponentsInChildren(under);
        if (std::none_of(under.begin(), under.end(),
                         [](const ParticleSystem* p) { return p->IsAlive(); }))
            object.scene().Destroy(object);
    }
}

void ParticleWorld::ForEachDrawable(const std::function<void(const ParticleSystem&)>& fn) const {
    for (const Ref<ParticleSystem>& ref : systems_)
        if (const ParticleSystem* s = ref.Get();
            s && s->IsActiveAndEnabled() && s->particleCount() > 0)
            fn(*s);
}

std::size_t ParticleWorld::systemCount() const {
    return static_cast<std::size_t>(std::count_if(
        systems_.begin(), systems_.end(), [](const Ref<ParticleSystem>& s) { return bool(s); }));
}

} // namespace engine
