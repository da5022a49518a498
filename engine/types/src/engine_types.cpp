/*
 * Fills the TypeRegistry with the engine's types, one Register call for each, grouped by
 * subsystem. The calls run straight through in a fixed order, and that order carries meaning: a
 * base is entered ahead of the types derived from it, and in the UI group an enum is entered ahead
 * of the component whose field uses it. Nothing is returned or kept here; the registry holds the
 * result.
 */
#include "engine/types/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/path_component.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/fx/gradient.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/io/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

void RegisterEngineTypes() {
    using R = TypeRegistry;

    // Render state and sound.
    R::Register<MeshPrimitive>();
    R::Register<MaterialShader>();
    R::Register<SpriteShape>();
    R::Register<Mesh>();
    R::Register<Material>();
    R::Register<AudioClip>();
    R::Register<MeshRenderer>();
    R::Register<SpriteRenderer>();
    R::Register<AudioSource>();

    // UI; bases before the types that derive from them.
    R::Register<CanvasMode>();
    // TextLabel has a field of each alignment enum, so both are entered before it, as CanvasMode
    // is before Canvas.
    R::Register<HorizontalAlign>();
    R::Register<VerticalAlign>();
    R::Register<Canvas>();
    R::Register<RectNode>();
    // Image and TextLabel derive from UiGraphic, so it has to stay above both.
    R::Register<UiGraphic>();
    R::Register<Image>();
    R::Register<TextLabel>();
    // Button and PointerDownUpTarget derive directly from Component, so their place after the
    // graphics is not a matter of inheritance.
    R::Register<Button>();
    R::Register<PointerDownUpTarget>();

    // Particles.
    R::Register<SimulationSpace>();
    R::Register<EmitShape>();
    R::Register<StopAction>();
    R::Register<ParticleBurst>();
    R::Register<ColorKey>();
    R::Register<ColorGradient>();
    R::Register<CurveKey>();
    R::Register<FloatCurve>();
    R::Register<ParticleSystem>();

    // Physics and cameras.
    R::Register<Collider>();
    R::Register<BoxCollider>();
    R::Register<SphereCollider>();
    R::Register<Camera>();

    // Animation.
    R::Register<AnimatorParameterKind>();
    R::Register<ClipChannel>();
    R::Register<StateLoop>();
    R::Register<ConditionKind>();
    R::Register<AnimatorParameter>();
    R::Register<VectorKey>();
    R::Register<RotationKey>();
    R::Register<ClipCurve>();
    R::Register<AnimationEvent>();
    R::Register<AnimationClip>();
    R::Register<AnimatorState>();
    R::Register<AnimatorCondition>();
    R::Register<AnimatorTransition>();
    R::Register<AnimatorController>();
    R::Register<PathComponent>();
    R::Register<Animator>();
}

} // namespace engine
