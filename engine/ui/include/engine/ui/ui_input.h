#pragma once
// Pointer input of the UI: one per runtime.
//
// Each frame the primary pointer is hit-tested against the raycast-target graphics of the
// active screen canvases; the topmost graphic (the last in draw order) under the pointer
// catches it, and the nearest object at or above it that carries an enabled Button or
// PointerDownUpTarget is the element that handles it. A press raises the element's pointer-down
// bindings and marks its button pressed; the release raises pointer-up on the same element and,
// if the pointer is then over that same element, the button's click. A press and a release in
// one frame give down, up and click in that order.
//
// When: Process runs in the tweens phase of the frame, the first hook the frame loop offers to
// modules after the input snapshot; so UI events come after that frame's per-frame steps,
// routines and delayed calls. PointerOverUi hit-tests when asked, so a per-frame step reading it
// sees the current frame's pointer. Canvases register themselves on creation, which also
// creates this service.

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/runtime.h"

namespace engine {

class Canvas;
class UiGraphic;

class UiInput : public RuntimeService {
public:
    /// Plugs itself into the tweens phase of `runtime`.
    explicit UiInput(Runtime& runtime);
    ~UiInput() override;
    UiInput(const UiInput&) = delete;
    UiInput& operator=(const UiInput&) = delete;

    /// Adds a canvas to hit-test and draw (canvases do this on creation); destroyed ones drop out.
    void Register(Canvas& canvas);
    /// The registered root canvases that are active and enabled, in draw order.
    std::vector<Canvas*> Canvases() const;

    /// The topmost raycast-target graphic of a screen canvas at `screenPosition` (pixels,
    /// top-left origin), or null.
    UiGraphic* HitTest(Vec2 screenPosition) const;
    /// True if the pointer's current position is over a raycast-target UI graphic.
    bool PointerOverUi() const;
    /// The element that took the current press, or null.
    GameObject* pressedElement() const { return pressed_.Get(); }

    /// Handles this frame's pointer edges; runs once per frame (later calls do nothing).
    void Process();

private:
    struct Stepper final : FrameSystem {
        UiInput* input = nullptr;
        void Step(Runtime&) override { input->Process(); }
    };

    void Press(Vec2 position);
    void Release(Vec2 position);
    void UpdatePressedLook(Vec2 position);
    GameObject* ElementAt(Vec2 position) const;

    Runtime* runtime_;
    Stepper stepper_;
    std::vector<Ref<Canvas>> canvases_;
    Ref<GameObject> pressed_;
    uint64_t processedFrame_ = 0;
};

} // namespace engine
