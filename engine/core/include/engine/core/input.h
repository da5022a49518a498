#pragma once
// The primary pointer (a touch, or mouse button 0) as seen by one frame.
//
// Positions are screen pixels with the origin at the top left. `pressed` and `released` are
// true only in the frame in which the press or release happened; both can be true in one frame
// (a tap shorter than a frame). `held` is true while the pointer is down, including the frame
// of the press.

#include "engine/core/math.h"

namespace engine {

struct PointerState {
    bool pressed = false;
    bool held = false;
    bool released = false;
    Vec2 position{0, 0};

    /// Clears the per-frame edges before a new snapshot.
    void BeginFrame() { pressed = released = false; }
    /// Applies a press at `at`.
    void Press(Vec2 at) {
        position = at;
        pressed = true;
        held = true;
    }
    /// Applies a move to `at`.
    void Move(Vec2 at) { position = at; }
    /// Applies a release.
    void Release() {
        if (held) released = true;
        held = false;
    }
};

} // namespace engine
