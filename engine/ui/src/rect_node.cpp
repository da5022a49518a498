/*
 * Turns anchors, pivot and size delta into rectangles, and keeps the Transform's local position in
 * step with the parent's size. Sizes are computed on demand by recursing up through the parents,
 * while positions live in the Transform together with `appliedOffset_`, the anchor offset they
 * were placed against. World and screen queries first refresh the node and its ancestors, then
 * transform the corners.
 */
#include "engine/ui/rect_node.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

NB_DEFINE_COMPONENT(RectNode)

namespace {

/// The UI rectangle of an object in its own space (pivot origin, Y up), if it has one.
bool NodeRectOf(const GameObject& object, Rect& out) {
    // A screen root takes its rectangle from the screen, so this comes before any RectNode on the
    // same object, whose LocalRect would call back into this function.
    if (const Canvas* c = object.GetComponent<Canvas>(); c && c->IsScreenRoot()) {
        Vec2 s = c->size();
        out = {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
        return true;
    }
    if (const RectNode* r = object.GetComponent<RectNode>()) {
        out = r->LocalRect();
        return true;
    }
    return false;
}

} // namespace

void RectNode::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Refresh();
}

void RectNode::SetPivot(Vec2 pivot) {
    pivot_ = pivot;
    // The anchor offset depends on the pivot only where the anchors are apart. Where they meet,
    // the node stays put and its rectangle shifts around it.
    Refresh();
}

Vec2 RectNode::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return Vec2(p.x, p.y) - appliedOffset_;
}

void RectNode::SetAnchoredPosition(Vec2 position) {
    // ApplyScreen owns the position of a screen root and would overwrite this one.
    if (IsDriven()) return;
    // Recording the offset along with the position keeps the next Refresh from adding the same
    // shift again.
    appliedOffset_ = AnchorOffset(ParentRect());
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition(
        {position.x + appliedOffset_.x, position.y + appliedOffset_.y, p.z});
}

Vec3 RectNode::localScale() const {
    return transform().localScale();
}

void RectNode::SetLocalScale(const Vec3& scale) {
    transform().SetLocalScale(scale);
}

Rect RectNode::ParentRect() const {
    Rect r;
    if (Transform* parent = transform().parent()) NodeRectOf(parent->gameObject(), r);
    return r;
}

Vec2 RectNode::AnchorOffset(const Rect& parent) const {
    Vec2 span = anchorMax_ - anchorMin_;
    // With a 200 x 100 parent pivoted at its centre, the minimum is (-100, -50), so anchors
    // meeting at (1, 0) give the offset (100, -50).
    return parent.min() + (anchorMin_ + span * pivot_) * Vec2(parent.width, parent.height);
}

bool RectNode::IsDriven() const {
    const Canvas* c = gameObject().GetComponent<Canvas>();
    return c && c->IsScreenRoot();
}

Vec2 RectNode::size() const {
    Rect r = LocalRect();
    return {r.width, r.height};
}

Rect RectNode::LocalRect() const {
    Rect self;
    if (IsDriven()) {
        NodeRectOf(gameObject(), self);
        return self;
    }
    Rect parent = ParentRect();
    // Anchors 0 to 1 across a parent 200 wide with a delta of -20 give a width of 180; a pivot of
    // 0.5 then puts the left edge at -90.
    Vec2 s = (anchorMax_ - anchorMin_) * Vec2(parent.width, parent.height) + sizeDelta_;
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectNode::Refresh() {
    if (IsDriven()) {
        gameObject().GetComponent<Canvas>()->ApplyScreen();
        return;
    }
    Vec2 offset = AnchorOffset(ParentRect());
    if (offset == appliedOffset_) return;
    // Only the difference is added, so movement made directly on the Transform survives and z is
    // untouched.
    Vec3 p = transform().localPosition();
    p.x += offset.x - appliedOffset_.x;
    p.y += offset.y - appliedOffset_.y;
    appliedOffset_ = offset;
    transform().SetLocalPosition(p);
}

void RectNode::RefreshChain() {
    Canvas* root = canvas();
    if (root) root->ApplyScreen();
    for (Transform* t = &transform(); t; t = t->parent()) {
        // ApplyScreen has already placed a screen root, so the walk ends below it. Going child
        // first is fine, since offsets depend on the parents' sizes, not their positions.
        if (root && &t->gameObject() == &root->gameObject()) break;
        if (RectNode* r = t->gameObject().GetComponent<RectNode>()) r->Refresh();
    }
}

std::array<Vec3, 4> RectNode::WorldCorners() {
    RefreshChain();
    Rect r = LocalRect();
    Mat4 m = transform().LocalToWorld();
    auto world = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    return {world(r.x, r.y), world(r.x, r.y + r.height), world(r.x + r.width, r.y + r.height),
            world(r.x + r.width, r.y)};
}

Rect RectNode::ScreenRect() {
    Canvas* root = canvas();
    if (!root || !root->IsScreenRoot()) return {};
    std::array<Vec3, 4> corners = WorldCorners();
    const float screenHeight = root->screenSize().y;
    // Y is flipped from lower-left to top-left origin: on a screen 1920 high, world y 1900 becomes
    // 20. All four corners are then merged, because rotation can make any of them the extreme.
    Vec2 lo(corners[0].x, screenHeight - corners[0].y), hi = lo;
    for (const Vec3& c : corners) {
        Vec2 s(c.x, screenHeight - c.y);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* RectNode::canvas() const {
    Canvas* found = nullptr;
    for (Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    // The walk goes on past the first match, so the topmost canvas wins over nested ones.
    return found;
}

} // namespace engine
