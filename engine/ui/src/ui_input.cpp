/*
 * Turns the runtime's pointer state into button and pointer-target events. Once a frame Process
 * passes press and release edges to Press and Release, then updates the look of a held button.
 * Each of these hit-tests the screen canvases and climbs from the topmost graphic to the object
 * that handles it. `pressed_` links a press to its release, so pointer-up reaches the element that
 * took the press even when the pointer has left it. Components are held by Ref and checked again
 * before each event, as listeners may change the scene.
 */
#include "engine/ui/ui_input.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

namespace {

// `interactable` is not considered, so a button that is not interactable still takes the press
// instead of passing it to an ancestor.
bool HandlesPointer(Component& c) {
    return (ComponentAs<Button>(&c) || ComponentAs<PointerDownUpTarget>(&c)) &&
           !c.IsDestroyRequested() && c.IsActiveAndEnabled();
}

/// The nearest object at or above `graphic`, within its canvas, that handles the pointer.
GameObject* HandlerOf(const UiGraphic& graphic) {
    for (Transform* t = &graphic.transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (const auto& c : o.components())
            if (HandlesPointer(*c)) return &o;
        // Checked after the components, so a handler on the root canvas's own object still counts.
        if (const Canvas* canvas = o.GetComponent<Canvas>(); canvas && canvas->IsRoot()) break;
    }
    return nullptr;
}

// Returns a separate list of Refs, so listeners can add or remove components without disturbing
// the caller's loop.
template <class T> std::vector<Ref<T>> ComponentsOf(const GameObject& o) {
    std::vector<Ref<T>> out;
    for (const auto& c : o.components())
        if (T* t = ComponentAs<T>(c.get()); t && !t->IsDestroyRequested()) out.emplace_back(t);
    return out;
}

bool Live(const Component* c) {
    return c && !c->IsDestroyRequested() && c->IsActiveAndEnabled();
}

} // namespace

UiInput::UiInput(Runtime& runtime) : runtime_(&runtime) {
    stepper_.input = this;
    runtime.AddSystem(FramePhase::Tweens, stepper_);
}

UiInput::~UiInput() {
    // The runtime was handed this object's own stepper, so it must be withdrawn before the stepper
    // is destroyed.
    runtime_->RemoveSystem(stepper_);
}

void UiInput::Register(Canvas& canvas) {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

std::vector<Canvas*> UiInput::Canvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : canvases_)
        if (Canvas* c = ref.Get(); Live(c) && c->IsRoot()) out.push_back(c);
    // The stable sort keeps registration order among canvases with equal `sortingOrder`.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

UiGraphic* UiInput::HitTest(Vec2 screenPosition) const {
    UiGraphic* top = nullptr;
    std::vector<UiGraphic*> graphics;
    for (Canvas* canvas : Canvases()) {
        if (canvas->mode != CanvasMode::Screen) continue;
        graphics.clear();
        canvas->CollectGraphics(graphics);
        for (UiGraphic* g : graphics) {
            if (!g->raycastTarget || g->IsDestroyRequested()) continue;
            RectNode* node = g->rectNode();
            // Later graphics draw on top, so each hit replaces the previous one. ScreenRect also
            // refreshes the layout, so the test uses the current screen size.
            if (node && node->ScreenRect().Contains(screenPosition)) top = g;
        }
    }
    return top;
}

bool UiInput::PointerOverUi() const {
    return HitTest(runtime_->pointer().position) != nullptr;
}

// Only the topmost graphic is considered: if it has no handler the result is null, even when a
// button lies beneath it.
GameObject* UiInput::ElementAt(Vec2 position) const {
    UiGraphic* hit = HitTest(position);
    return hit ? HandlerOf(*hit) : nullptr;
}

void UiInput::Process() {
    const uint64_t frame = runtime_->time().frameCount;
    if (frame == processedFrame_) return;
    processedFrame_ = frame;

    const PointerState& p = runtime_->pointer();
    // Pressed, released and still held in one frame: the old press ended, then a new one began.
    const bool releaseFirst = p.pressed && p.released && p.held;
    // Has to run before Press, which overwrites `pressed_` with the new element.
    if (releaseFirst) Release(p.position);
    if (p.pressed) Press(p.position);
    if (p.released && !releaseFirst) Release(p.position);
    if (p.held) UpdatePressedLook(p.position);
}

void UiInput::Press(Vec2 position) {
    GameObject* element = ElementAt(position);
    pressed_ = element;
    if (!element) return;
    for (const Ref<Button>& b : ComponentsOf<Button>(*element))
        if (Live(b.Get())) b->pressed_ = b->interactable;
    // Gather first: a listener may change the element.
    for (const Ref<PointerDownUpTarget>& t : ComponentsOf<PointerDownUpTarget>(*element))
        if (Live(t.Get())) t->onPointerDown.Invoke();
}

void UiInput::Release(Vec2 position) {
    GameObject* element = pressed_.Get();
    // Cleared before any listener runs, so pressedElement() is already null during pointer-up and
    // click.
    pressed_.Reset();
    if (!element) return;
    // Decided before the listeners run, so a pointer-up listener that moves or hides the element
    // does not change whether this counts as a click.
    const bool over = ElementAt(position) == element;
    std::vector<Ref<Button>> buttons = ComponentsOf<Button>(*element);
    for (const Ref<Button>& b : buttons)
        b->pressed_ = false;
    if (element->IsDestroyRequested()) return;
    for (const Ref<PointerDownUpTarget>& t : ComponentsOf<PointerDownUpTarget>(*element))
        if (Live(t.Get())) t->onPointerUp.Invoke();
    if (!over) return;
    // Checked again because a pointer-up listener may have disabled or destroyed the button.
    for (const Ref<Button>& b : buttons)
        if (Live(b.Get()) && b->interactable) b->onClick.Invoke();
}

void UiInput::UpdatePressedLook(Vec2 position) {
    GameObject* element = pressed_.Get();
    if (!element) return;
    const bool over = ElementAt(position) == element;
    // Dragging off the element clears the pressed look and dragging back restores it; `pressed_`
    // on the input keeps the element throughout.
    for (const Ref<Button>& b : ComponentsOf<Button>(*element))
        b->pressed_ = over && b->interactable && Live(b.Get());
}

} // namespace engine
