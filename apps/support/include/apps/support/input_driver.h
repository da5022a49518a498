#pragma once
// The pointer of a run, from whichever source plays it: the platform's own (the mouse in the
// window, a script headless) or the built-in player, which then has the pointer to itself. When
// asked to (--record), it also keeps every change of the pointer, with the time of the frame
// that saw it, so a session can be written out as a pointer script and played back exactly
// (--replay).
//
// It wraps the platform the runtime runs on and forwards everything else to it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/support/autoplayer.h"
#include "engine/core/platform.h"

namespace app {

class InputDriver final : public engine::Platform {
public:
    /// Drives `inner` (owned); with `autoplay` the built-in player plays, with that profile and
    /// pace. `gameSeed` is the seed of the run's random sequence (engine::App): the player's own
    /// sequence is derived from it.
    InputDriver(std::unique_ptr<engine::Platform> inner, std::optional<AutoplaySetting> autoplay,
                uint64_t gameSeed);

    /// The runtime whose scene the built-in player looks at (set once it exists; not owned).
    void Attach(engine::Runtime& runtime) { runtime_ = &runtime; }

    bool PumpEvents() override { return inner_->PumpEvents(); }
    /// The platform's pointer, then the built-in player's events; records what changed.
    void ReadPointer(engine::PointerState& pointer, double now) override;
    engine::FrameClock& Clock() override { return inner_->Clock(); }
    void Present(engine::Runtime& runtime) override { inner_->Present(runtime); }
    engine::Vec2 ScreenSize() const override { return inner_->ScreenSize(); }

    /// The wrapped platform.
    engine::Platform& inner() { return *inner_; }
    /// The built-in player, or null.
    const Autoplayer* autoplayer() const { return autoplayer_.get(); }
    /// Keeps every pointer change from now on for recorded(); without it nothing is kept, so a
    /// long session that is not recorded does not grow.
    void KeepRecord() { keepRecord_ = true; }
    /// Every pointer change seen since KeepRecord(), in order.
    const std::vector<engine::PointerEvent>& recorded() const { return recorded_; }

private:
    std::unique_ptr<engine::Platform> inner_;
    std::unique_ptr<Autoplayer> autoplayer_;
    engine::Runtime* runtime_ = nullptr;
    std::vector<engine::PointerEvent> planned_;
    std::vector<engine::PointerEvent> recorded_;
    bool keepRecord_ = false;
};

} // namespace app
