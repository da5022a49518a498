#pragma once
// The runtime's particle systems, stepped once a frame in the particles-and-physics phase.
//
// Systems join on their creation step, in creation order, and leave once their destruction has
// taken effect. Each frame the world advances every active, enabled system by the scaled frame
// time, then applies the stop actions of the systems that have finished. Reach it with
// `runtime.Service<ParticleWorld>()`.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/runtime.h"

namespace engine {

class ParticleSystem;

class ParticleWorld final : public RuntimeService, public FrameSystem {
public:
    /// Plugs itself into the runtime's particles-and-physics phase.
    explicit ParticleWorld(Runtime& runtime);
    ~ParticleWorld() override;

    /// Advances every active, enabled system by the frame's scaled time, then destroys the
    /// objects of finished systems whose stop action is Destroy.
    void Step(Runtime& runtime) override;

    /// Adds a system (its creation step does this).
    void Register(ParticleSystem& system);
    /// A fresh seed for a system that has none of its own; the same sequence in every run.
    uint32_t NextSeed();

    /// Calls `fn` for every active, enabled system that has live particles, in creation order
    /// (the renderer draws them this way).
    void ForEachDrawable(const std::function<void(const ParticleSystem&)>& fn) const;
    /// Number of registered systems whose destruction has not taken effect.
    std::size_t systemCount() const;

private:
    void ApplyStopActions();

    Runtime& runtime_;
    std::vector<Ref<ParticleSystem>> systems_; // creation order
    std::vector<ParticleSystem*> stopScratch_; // ApplyStopActions' list of systems below one
    uint64_t seedCounter_ = 0;
};

} // namespace engine
