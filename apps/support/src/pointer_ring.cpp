/*
 * Draws a ring at the pointer as a screen overlay, shown while the pointer is held and for kLinger
 * after the player's last press. The object registers itself on construction and removes itself on
 * destruction, so the runtime must outlive it.
 */
#include "apps/support/pointer_ring.h"

#include <algorithm>

namespace app {

PointerRing::PointerRing(engine::Runtime& runtime, const Autoplayer& player)
    : runtime_(runtime), player_(player) {
    runtime_.Service<engine::ScreenOverlays>().Add(*this);
}

PointerRing::~PointerRing() {
    runtime_.Service<engine::ScreenOverlays>().Remove(*this);
}

bool PointerRing::Shows() const {
    return runtime_.pointer().held || runtime_.time().unscaledTime - player_.lastPress() < kLinger;
}

void PointerRing::Draw(engine::OverlayPainter& painter, engine::Vec2 screenSize) {
    // Sized to the screen so it reads the same on a phone-sized window and a large one.
    const float outer = std::max(10.0f, std::min(screenSize.x, screenSize.y) * 0.035f);
    // A 1080x1920 screen gives an outer radius of 37.8 and an inner one of about 27.2.
    const float inner = outer * 0.72f;
    const engine::Vec2 at = runtime_.pointer().position;
    painter.FillRect({at.x - outer, at.y - outer, 2 * outer, 2 * outer}, {1, 1, 1, 0.9f}, outer);
    painter.FillRect({at.x - inner, at.y - inner, 2 * inner, 2 * inner},
                     {0.05f, 0.2f, 0.35f, 0.55f}, inner);
}

} // namespace app
