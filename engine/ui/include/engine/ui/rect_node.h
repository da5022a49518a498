#pragma once
// The layout node of a UI element: a rectangle placed relative to its parent's rectangle.
//
// Units are canvas units (reference pixels on a screen canvas) with Y up. The anchors are two
// points in the parent's rectangle, as fractions of its size (0,0 = lower left, 1,1 = upper
// right); apart they stretch the element with the parent. The pivot is the element's own
// reference point, as a fraction of its size; it is the origin of the node's transform, the
// point it scales and turns about. The anchored position is the pivot's offset from the anchor
// point (the anchors' rectangle sampled at the pivot). The size is the anchors' span of the
// parent plus `sizeDelta`.
//
// The node keeps its position in the object's Transform (local position = pivot relative to
// the parent's pivot), so transform moves and tweens move the element; the anchored position
// is read back from it. When the parent's size changes (a new screen size), the local position
// follows at the next layout query so that the anchored position stays. A node whose parent
// has no rectangle lays out against an empty rectangle at the parent's origin.

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle: (x, y) is its minimum corner. Screen rectangles are in pixels
/// with the origin at the top left and Y down, so (x, y) is the top-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    /// True if `p` lies inside; the minimum edges belong to the rectangle, the maximum ones not.
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    /// The minimum corner, the maximum corner and the centre.
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectNode : public Component {
    NB_COMPONENT(RectNode, Component)
    NB_FIELDS_FRIEND(RectNode)
public:
    /// The anchors, fractions of the parent's size (0,0 = its lower left).
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    /// Sets both anchors (fractions of the parent's size); the anchored position stays.
    void SetAnchors(Vec2 min, Vec2 max);
    /// Sets one anchor, keeping the other.
    void SetAnchorMin(Vec2 min) { SetAnchors(min, anchorMax_); }
    void SetAnchorMax(Vec2 max) { SetAnchors(anchorMin_, max); }
    /// The pivot, a fraction of the own size (0.5,0.5 = centre).
    Vec2 pivot() const { return pivot_; }
    /// Sets the pivot (fraction of the own size); the anchored position stays.
    void SetPivot(Vec2 pivot);
    /// Size beyond the anchors' span, canvas units (the plain size when the anchors meet).
    Vec2 sizeDelta() const { return sizeDelta_; }
    /// Sets the size beyond the anchors' span.
    void SetSizeDelta(Vec2 delta) { sizeDelta_ = delta; }

    /// The pivot's offset from the anchor point, canvas units.
    Vec2 anchoredPosition() const;
    /// Moves the element so its pivot lies `position` from the anchor point.
    void SetAnchoredPosition(Vec2 position);

    /// The node's local scale (the Transform's).
    Vec3 localScale() const;
    /// Sets the Transform's local scale (about the pivot).
    void SetLocalScale(const Vec3& scale);

    /// Width and height in canvas units.
    Vec2 size() const;
    /// The rectangle in the node's own space: (x, y) is the lower-left corner relative to the
    /// pivot, Y up.
    Rect LocalRect() const;
    /// The rectangle on screen in pixels (top-left origin), the bounds of the turned and scaled
    /// element; empty if the node is not under a screen canvas.
    Rect ScreenRect();
    /// The four corners in world space: lower left, upper left, upper right, lower right. On a
    /// screen canvas world space is screen pixels with the origin at the lower left, Y up.
    std::array<Vec3, 4> WorldCorners();

    /// The root canvas this node lies under (or carries), or null.
    Canvas* canvas() const;
    /// Brings the local position up to date with the parent's size, keeping the anchored
    /// position (layout queries do this themselves).
    void Refresh();

private:
    Rect ParentRect() const;
    Vec2 AnchorOffset(const Rect& parent) const;
    /// True if a screen canvas on the same object drives this node.
    bool IsDriven() const;
    void RefreshChain();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 appliedOffset_{0, 0}; // anchor offset the local position was last placed against
};

} // namespace engine

NB_DECLARE_FIELDS(engine::RectNode)
