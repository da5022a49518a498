#pragma once
// UBaseFeedback: what the ship's base tells the player about its units, beside the count.
//
// A ring of dots (the Image children of `refillRing`, clockwise from the top) fills toward the
// next automatic reinforcement: dot i lights once the wait has run i / count of its period, so
// the ring is full just before a unit comes and empty right after. A tap the empty base ignores
// shakes `shakeNode` sideways for `shakeDuration` seconds and plays `emptyBlip`; a held finger
// asks every dispatch interval, so the feedback repeats at most every `feedbackInterval`
// seconds. Nothing here changes what the base pays or sends.

#include <cstdint>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/image.h"

class PlayerShipBase;
class SoundEffect;

/// Dots lit in a ring of `count` when `fraction` (0..1) of the wait has run.
int LitRefillDots(float fraction, int count);

class UBaseFeedback : public engine::Component {
    NB_COMPONENT(UBaseFeedback, engine::Component)
    NB_FIELDS_FRIEND(UBaseFeedback)
public:
    /// The base whose refill and ignored taps this shows.
    engine::Ref<PlayerShipBase> playerShipBase;
    /// Parent of the ring's dots.
    engine::Ref<engine::GameObject> refillRing;
    /// Colours of a lit and an unlit dot.
    engine::Color litColor{1.0f, 0.83f, 0.23f, 1.0f};
    engine::Color unlitColor{0.08f, 0.13f, 0.18f, 0.55f};
    /// The node shaken by an ignored tap (the base's label), and how far and how long, in its
    /// parent's units and seconds.
    engine::Ref<engine::Transform> shakeNode;
    float shakeDistance = 0.08f;
    float shakeDuration = 0.32f;
    /// The dull blip of an ignored tap (a SoundEffect played on call).
    engine::Ref<SoundEffect> emptyBlip;
    /// Shortest time between two rounds of feedback, seconds.
    float feedbackInterval = 0.3f;

    /// Dots lit now.
    int litDots() const { return lit_; }
    /// Rounds of empty-base feedback given so far.
    int32_t emptyTapFeedbacks() const { return feedbacks_; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void OnEmptyBaseTap();
    void ShowLit(int lit);

    std::vector<engine::Ref<engine::Image>> dots_;
    int lit_ = -1;
    int32_t feedbacks_ = 0;
    double lastFeedback_ = -1e9;
    engine::Vec3 shakeRest_{0, 0, 0};
    engine::Tween shake_;
};

NB_DECLARE_FIELDS(UBaseFeedback)
