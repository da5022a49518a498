/*
 * Computes the scale and size of a canvas, places a screen canvas's node and gathers the graphics
 * below it. On creation a canvas repairs its reference resolution, places itself and registers
 * with UiInput, which later calls CollectGraphics for hit tests. RectNode calls ApplyScreen again
 * on layout queries, so a changed screen size is picked up there.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/io/log.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_input.h"

namespace engine {

// Canvases lay out before the creation steps of ordinary components, so UI nodes read their
// screen positions correctly on creation.
NB_DEFINE_COMPONENT_PRIORITY(Canvas, -50)

Vec2 Canvas::screenSize() const {
    return runtime().platform().ScreenSize();
}

float Canvas::ScaleFactor() const {
    if (mode != CanvasMode::Screen) return 1;
    const Vec2 screen = screenSize();
    const Vec2 ref = referenceResolution;
    // The negated test also catches NaN; the divisions and logarithms below need positive values.
    if (!(screen.x > 0 && screen.y > 0 && ref.x > 0 && ref.y > 0)) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float byWidth = Log2(screen.x / ref.x);
    const float byHeight = Log2(screen.y / ref.y);
    // Blending logarithms gives a geometric mean: a 2160 x 1920 screen against 1080 x 1920 has
    // logs 1 and 0, so match 0.5 gives about 1.41, not 1.5.
    return Exp2(byWidth + (byHeight - byWidth) * match);
}

Vec2 Canvas::size() const {
    if (mode == CanvasMode::Screen) return screenSize() / ScaleFactor();
    if (const RectNode* r = gameObject().GetComponent<RectNode>()) return r->size();
    return {0, 0};
}

bool Canvas::IsRoot() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::ApplyScreen() {
    if (!IsScreenRoot()) return;
    const Vec2 screen = screenSize();
    const float k = ScaleFactor();
    // The centre is used because the canvas rectangle extends half its size to each side of the
    // node's origin.
    transform().SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    transform().SetRotation(Identity());
    transform().SetLocalScale({k, k, 1});
}

void Canvas::CollectGraphics(std::vector<UiGraphic*>& out) const {
    const std::size_t first = out.size();
    gameObject().GetComponentsInChildren<UiGraphic>(out);
    // Only the newly appended tail is filtered; entries the caller already had in `out` stay.
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                             [](const UiGraphic* g) { return !g->IsActiveAndEnabled(); }),
              out.end());
}

void Canvas::OnCreate() {
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) {
        Log::Warning("Canvas on '" + gameObject().name() + "': referenceResolution " +
                     std::to_string(referenceResolution.x) + " x " +
                     std::to_string(referenceResolution.y) +
                     " is not positive; set it to the layout's pixel size (1080 x 1920)");
        // Must precede ApplyScreen, which reads the reference resolution through ScaleFactor.
        referenceResolution = {1080, 1920};
    }
    ApplyScreen();
    runtime().Service<UiInput>().Register(*this);
}

} // namespace engine
