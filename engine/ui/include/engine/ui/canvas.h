#pragma once
// The root of a UI tree.
//
// A screen canvas covers the screen: its size in canvas units is the screen size divided by the
// scale factor, and it places its own node at the screen's centre in a world space of screen
// pixels (origin lower left, Y up) scaled by that factor, so the world position of any node
// under it is its screen position. The scale factor blends, in log space, the width ratio and
// the height ratio of the screen to the reference resolution by `matchWidthOrHeight` (0 =
// width only, 1 = height only), so a layout made for the reference resolution keeps its
// proportions on other screens. A world canvas is a UI tree placed in the 3D world by its own
// node (its RectNode gives its size, one canvas unit per local unit); it draws but takes no
// pointer input.
//
// Draw order is hierarchy order under the canvas, depth first, parents before children; among
// canvases, lower `sortingOrder` first, then creation order. A canvas below another canvas is
// part of that canvas's tree. A screen canvas is meant to be a root object.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class UiGraphic;

enum class CanvasMode {
    Screen, ///< covers the screen, takes the pointer
    World,  ///< placed in the 3D world by its node
};

class Canvas : public Component {
    NB_COMPONENT(Canvas, Component)
public:
    CanvasMode mode = CanvasMode::Screen;
    Vec2 referenceResolution{1080, 1920}; ///< pixels the layout is made for (portrait)
    float matchWidthOrHeight = 0.5f;      ///< 0 = match width, 1 = match height
    int sortingOrder = 0;                 ///< lower draws first (under)

    /// Screen pixels per canvas unit (1 for a world canvas).
    float ScaleFactor() const;
    /// Size of the canvas in canvas units.
    Vec2 size() const;
    /// The screen size in pixels, from the platform.
    Vec2 screenSize() const;
    /// True if no other canvas lies above it.
    bool IsRoot() const;
    /// True for a root screen canvas, the kind that lays out against the screen.
    bool IsScreenRoot() const { return mode == CanvasMode::Screen && IsRoot(); }
    /// Places the node of a screen canvas for the current screen size (layout queries and the
    /// UI input do this themselves).
    void ApplyScreen();
    /// Appends the canvas's active and enabled graphics in draw order.
    void CollectGraphics(std::vector<UiGraphic*>& out) const;

protected:
    void OnCreate() override;
};

} // namespace engine

NB_ENUM(engine::CanvasMode, Screen, World)
NB_DECLARE_FIELDS(engine::Canvas)
