#pragma once
// A flat picture in the 3D world: a sprite texture or a built-in shape, tinted by a colour.
//
// The quad lies in the node's local XY plane, centred on the node, `size` world units across
// before the node's scale, and is seen from both sides. Sprites draw in the blended pass after
// opaque meshes, lower `sortingOrder` first, then back to front. Drawn while the component is
// enabled and its object active.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

/// Shapes drawn when a sprite renderer has no sprite asset.
enum class SpriteShape {
    Square, ///< fills the quad
    Circle, ///< the disc inscribed in the quad
};

class SpriteRenderer : public Component {
    NB_COMPONENT(SpriteRenderer, Component)
public:
    std::string sprite;                      ///< image asset relative to assets/; empty: `shape`
    SpriteShape shape = SpriteShape::Square; ///< drawn when `sprite` is empty
    Color color;                             ///< multiplies the sprite; alpha fades it
    Vec2 size{1, 1};                         ///< width and height in local units
    int sortingOrder = 0;                    ///< lower draws first among sprites

    /// Sets the tint colour.
    void SetColor(const Color& c) { color = c; }
    /// True if the backend draws it this frame (enabled, created, object active).
    bool IsVisible() const { return IsActiveAndEnabled(); }
};

} // namespace engine

NB_ENUM(engine::SpriteShape, Square, Circle)
NB_DECLARE_FIELDS(engine::SpriteRenderer)
