#pragma once
// The gun model pieces the combat and enemy fixtures share: the controller ("Idle", and
// "Shooting" entered while "isShoting" is true and played at the "ShotingSpeed" multiplier, one
// Fire per 0.6 s clip at 0.3 s) and a muzzle node with its flash. Header-only: the fixtures that
// include it link the animation and particle modules already.

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/template.h"
#include "engine/fx/particle_system.h"

namespace testing_support {

/// The controller, built once per test program.
inline std::shared_ptr<const engine::AnimatorController> GunController() {
    using namespace engine;
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {{"ShotingSpeed", AnimatorParameterKind::Float, 1, false},
                         {"isShoting", AnimatorParameterKind::Bool, 0, false}};
        AnimationClip clip;
        clip.name = "Shoot";
        clip.duration = 0.6f;
        clip.loop = true;
        clip.events.push_back({0.3f, "Fire", {}});
        c->clips.push_back(clip);
        c->states.push_back({"Idle", "", 1, "", StateLoop::FromClip});
        c->states.push_back({"Shooting", "Shoot", 1, "ShotingSpeed", StateLoop::Loop});
        AnimatorTransition on;
        on.from = "Idle";
        on.to = "Shooting";
        on.conditions.push_back({ConditionKind::BoolEquals, "isShoting", 0, true});
        AnimatorTransition off;
        off.from = "Shooting";
        off.to = "Idle";
        off.conditions.push_back({ConditionKind::BoolEquals, "isShoting", 0, false});
        c->transitions = {on, off};
        c->defaultState = "Idle";
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

/// A muzzle node `name` at `position` with a "Flash" child: a short particle burst that plays
/// only when fired.
inline engine::TemplateNode MuzzleNode(const std::string& name, const engine::Vec3& position) {
    using namespace engine;
    TemplateNode muzzle;
    muzzle.name = name;
    muzzle.position = position;
    TemplateNode flash;
    flash.name = "Flash";
    flash.components.push_back(
        ComponentSpec::Of<ParticleSystem>([](ParticleSystem& ps, const BuildContext&) {
            ps.playOnCreate = false;
            ps.looping = false;
            ps.duration = 0.1f;
        }));
    muzzle.children.push_back(flash);
    return muzzle;
}

} // namespace testing_support
