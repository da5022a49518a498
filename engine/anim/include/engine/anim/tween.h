#pragma once
// Tweens: properties of scene objects animated over time, stepped once a frame in the tween
// phase of the frame loop (after delayed calls, before animators).
//
// A tween belongs to the object it acts on and dies with it: once that object's destruction has
// taken effect the tween is dropped silently, without its callbacks. A sequence belongs to the
// owner it was made for; the tweens appended to it become its parts and are controlled through
// it. Times are in seconds of scaled game time (a float such as 0.1f counts as the 0.1 it was
// written as, so loop ends stay on the frames they belong to); angles in degrees; colours RGBA
// 0..1.
//
// A tween starts playing when it is made; it really starts (captures its start value) in the
// first frame it advances past its delay, or, inside a sequence, when the sequence reaches it.
// Loops restart: each loop starts over from the start value. A tween or sequence is killed when
// it completes unless SetAutoKill(false) keeps it, so it can be restarted. Handles are cheap
// values; a handle to a killed tween is inert (its operations do nothing), so code may keep one
// past its tween's life.
//
// Tweens advance in the order they were made. What runs during that step (callbacks, the
// accessors of float and colour tweens, world-space tweens such as RotateTo and MoveYTo reading
// their parents' pose) sees the additive rotations that tweens made earlier gave their nodes in
// this frame, and last frame's from tweens made later. At the end of the tween phase every
// node's rotation is this frame's.
//
// Rotations: rotate-to tweens take the short arc between the start and the end rotation.
// Rotate-by tweens are additive: each adds its relative rotation on top of the node's rotation
// (through the Transform's rotation offset), so several of them, absolute rotate-to tweens and
// direct writes of the rotation all combine instead of overriding each other. Rotate-to tweens
// drive the rotation beneath the additive offsets (on a node without rotate-by tweens that is
// the rotation itself).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/easing.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Component;
class GameObject;
class MeshRenderer;
class Runtime;
class Transform;
class TweenSystem;
class UiGraphic;

/// Loop count that never ends in practice (over 68 years of one-second loops). SetLoops(-1)
/// means the same.
inline constexpr int kEndlessLoops = 2147483647;

/// What a tween or sequence belongs to: it is dropped when the owner's destruction takes effect.
/// Made from an object, one of its components, or its node (which stands for its object).
struct TweenOwner {
    TweenOwner(GameObject& object);
    TweenOwner(Component& component);
    TweenOwner(Transform& node);

    std::shared_ptr<const LifeToken> token;
    Runtime* runtime = nullptr;
};

/// The state every tween and sequence handle can query. A default handle refers to nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    /// Internal: a handle to record `index` of `system` (made by the factory functions).
    TweenHandle(TweenSystem& system, uint32_t index);

    /// True until the tween is killed (by Kill, by completing with auto-kill on, or with its
    /// owner).
    bool IsActive() const;
    /// True while it advances with time (not paused, not complete).
    bool IsPlaying() const;
    /// True once its last loop has ended (and it was kept).
    bool IsComplete() const;
    /// Loops finished since it (re)started.
    int CompletedLoops() const;
    /// Seconds of one loop (for a sequence, of everything in it).
    double Duration() const;
    /// True if both handles refer to the same live tween.
    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a.system_ == b.system_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }

    /// Internal: the manager, record index and generation the handle refers to.
    TweenSystem* system() const { return system_; }
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

protected:
    void DoSetEase(Ease ease);
    void DoSetLoops(int loops);
    void DoSetDelay(float seconds);
    void DoSetAutoKill(bool autoKill);
    void DoOnComplete(std::function<void()> fn);
    void DoOnLoopComplete(std::function<void()> fn);
    void DoPause();
    void DoPlay();
    void DoRestart();
    void DoKill();

    TweenSystem* system_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// Settings and control shared by tweens and sequences, returning the handle for chaining.
/// Settings that shape the timeline (loops, delay) are made before the tween is appended to a
/// sequence; control (pause, play, restart, kill) belongs to top-level tweens and sequences.
template <class Self> class TweenControls : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    /// Sets the easing curve (default quadratic out; linear for punches). A sequence plays each
    /// part with the part's own curve.
    Self& SetEase(Ease ease) {
        DoSetEase(ease);
        return self();
    }
    /// Sets how many times it plays (1 by default; -1 or kEndlessLoops for ever). A tween or
    /// sequence of zero length cannot loop (checked: it would hang the frame).
    Self& SetLoops(int loops) {
        DoSetLoops(loops);
        return self();
    }
    /// Waits `seconds` before the first loop (also after a restart).
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return self();
    }
    /// On (default): killed when it completes. Off: kept, complete, ready for Restart.
    Self& SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return self();
    }
    /// Calls `fn` once when the last loop ends (not when killed or dropped).
    Self& OnComplete(std::function<void()> fn) {
        DoOnComplete(std::move(fn));
        return self();
    }
    /// Calls `fn` each time a loop ends, the last one included (before OnComplete).
    Self& OnLoopComplete(std::function<void()> fn) {
        DoOnLoopComplete(std::move(fn));
        return self();
    }
    /// Stops advancing; the values stay where they are.
    Self& Pause() {
        DoPause();
        return self();
    }
    /// Resumes advancing (a complete tween needs Restart instead).
    Self& Play() {
        DoPlay();
        return self();
    }
    /// Goes back to the beginning (start values written back, delay included) and plays.
    Self& Restart() {
        DoRestart();
        return self();
    }
    /// Removes it now; values stay where they are and no callback runs. Additive rotations
    /// done so far stay on the node.
    void Kill() { DoKill(); }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

/// A handle to a tween (or to anything appendable to a sequence).
class Tween : public TweenControls<Tween> {
public:
    using TweenControls<Tween>::TweenControls;
};

/// A timeline of tweens, nested sequences, pauses and callbacks, played as one. Parts are laid
/// out while building (before the sequence first advances): Append puts a part after
/// everything so far, Join runs it together with the part appended or inserted last, Insert at
/// a given time. Parts that end together run in the order they were added, callbacks included.
class Sequence : public TweenControls<Sequence> {
public:
    using TweenControls<Sequence>::TweenControls;

    /// Adds `part` (a tween or a sequence not yet started or nested) after everything so far.
    Sequence& Append(const TweenHandle& part);
    /// Adds `part` starting together with the part appended or inserted last.
    Sequence& Join(const TweenHandle& part);
    /// Adds `part` starting `atSeconds` after the sequence's start.
    Sequence& Insert(float atSeconds, const TweenHandle& part);
    /// Adds a pause of `seconds` after everything so far.
    Sequence& AppendInterval(float seconds);
    /// Adds a call of `fn` after everything so far.
    Sequence& AppendCallback(std::function<void()> fn);
    /// Adds a call of `fn` at `atSeconds` after the sequence's start.
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

// Factories. Each tween starts playing at once; its owner is the node's object.

/// Turns the node's world rotation to `world` over `seconds`, along the short arc.
Tween RotateTo(Transform& node, const Quat& world, float seconds);
/// Turns the node's local rotation to `local` over `seconds`, along the short arc.
Tween LocalRotateTo(Transform& node, const Quat& local, float seconds);
/// Adds the relative rotation `eulerDegrees` (in the node's own axes) over `seconds`; additive.
Tween LocalRotateBy(Transform& node, const Vec3& eulerDegrees, float seconds);
/// Punches the local scale by `punch` and back: `vibrato` oscillations, `elasticity` 0..1 of
/// swing back past the start; ends exactly on the start scale.
Tween PunchScale(Transform& node, const Vec3& punch, float seconds, int vibrato = 10,
                 float elasticity = 1);
/// Tweens the local scale to `scale`.
Tween ScaleTo(Transform& node, const Vec3& scale, float seconds);
/// Tweens the local scale to `scale` on all three axes.
Tween ScaleTo(Transform& node, float scale, float seconds);
/// Tweens one axis of the local scale (0 x, 1 y, 2 z), leaving the others to other tweens.
Tween ScaleAxisTo(Transform& node, int axis, float scale, float seconds);
/// Tweens the local scale's x / y / z.
Tween ScaleXTo(Transform& node, float scale, float seconds);
Tween ScaleYTo(Transform& node, float scale, float seconds);
Tween ScaleZTo(Transform& node, float scale, float seconds);
/// Moves the node's world position along Y to `worldY`, keeping its world X and Z.
Tween MoveYTo(Transform& node, float worldY, float seconds);
/// Tweens a float reached through `get` and `set` to `end`. The accessors must only touch state
/// that lives as long as `owner`.
Tween FloatTo(const TweenOwner& owner, std::function<float()> get, std::function<void(float)> set,
              float end, float seconds);
/// Tweens a colour reached through `get` and `set` to `end` (component-wise). The accessors
/// must only touch state that lives as long as `owner`.
Tween ColorTo(const TweenOwner& owner, std::function<Color()> get,
              std::function<void(const Color&)> set, const Color& end, float seconds);
/// Tweens the colour property `property` of the renderer's material `materialIndex` to `end`;
/// owned by the renderer (a material index past the end is skipped).
Tween MaterialColorTo(MeshRenderer& renderer, std::size_t materialIndex, std::string property,
                      const Color& end, float seconds);
/// Tweens the colour of a UI image or label to `end`; owned by the element.
Tween ColorTo(UiGraphic& graphic, const Color& end, float seconds);
/// An empty sequence belonging to `owner`, playing (it does nothing until parts are added).
Sequence MakeSequence(const TweenOwner& owner);

/// Top-level tweens and sequences alive in `runtime` (playing or paused), for tools and
/// benchmarks.
std::size_t ActiveTweenCount(Runtime& runtime);

} // namespace engine
