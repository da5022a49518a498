#pragma once
// The seam between the engine and what it runs on: a window, or nothing (headless).
//
// A platform pumps its events, fills the pointer snapshot at the start of each frame, says how
// long a frame lasts and presents the finished frame. The drivers that implement it live in
// engine/platform/: headless/ (no window: a fixed step and scripted pointer events, the
// runtime's default), sdl/ (the SDL2 window with OpenGL ES 3 and SDL audio) and web/ (the
// same window in a browser page, its frames paced by the page); the choice is made at start.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine {

class Runtime;

class Platform {
public:
    virtual ~Platform() = default;
    /// Handles pending window or script events; returns false once the user asked to quit.
    virtual bool PumpEvents() = 0;
    /// Fills the pointer snapshot for the frame that begins at unscaled time `now`.
    virtual void ReadPointer(PointerState& pointer, double now) = 0;
    /// The clock that times frames.
    virtual FrameClock& Clock() = 0;
    /// Draws the finished frame (nothing, headless).
    virtual void Present(Runtime& runtime) = 0;
    /// Screen size in pixels.
    virtual Vec2 ScreenSize() const = 0;
};

/// One timed pointer event of a script.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    double time = 0; // unscaled seconds since start
    Kind kind = Kind::Down;
    Vec2 position{0, 0};
};

} // namespace engine
