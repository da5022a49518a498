#pragma once
// Where the built-in player touches, in the window: a small ring drawn over the frame at the
// pointer while it presses and for a moment after, so a person watching the game play itself
// sees each tap and hold. It only draws: the pointer stays the game's.

#include "apps/support/autoplayer.h"
#include "engine/core/runtime.h"
#include "engine/platform/screen_overlay.h"

namespace app {

class PointerRing final : public engine::ScreenOverlay {
public:
    /// A ring for `player`'s presses in `runtime`'s window; adds itself to the runtime's
    /// overlays and removes itself when it dies (both outlive it).
    PointerRing(engine::Runtime& runtime, const Autoplayer& player);
    ~PointerRing() override;
    PointerRing(const PointerRing&) = delete;
    PointerRing& operator=(const PointerRing&) = delete;

    bool Covers() const override { return false; }
    /// While the pointer is down and for a moment after each press.
    bool Shows() const override;
    void Draw(engine::OverlayPainter& painter, engine::Vec2 screenSize) override;
    void OnPointer(const engine::PointerState&, engine::Vec2) override {}

    /// How long the ring stays after a press, seconds.
    static constexpr double kLinger = 0.35;

private:
    engine::Runtime& runtime_;
    const Autoplayer& player_;
};

} // namespace app
