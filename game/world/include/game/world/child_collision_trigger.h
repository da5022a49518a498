#pragma once
// ChildCollisionTrigger: relays the contact callbacks of its object's colliders to listeners
// bound in data, so that a parent can react to a child's collider. Each of the six callbacks
// raises the matching event with the callback's argument and does nothing else. The records
// handed to listeners are valid only while they run.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/io/field_table_fwd.h"
#include "engine/physics/collider.h"

class ChildCollisionTrigger : public engine::Component, public engine::ContactListener {
    NB_COMPONENT(ChildCollisionTrigger, engine::Component)
public:
    /// An event with the collision record of two solid colliders.
    using CollisionEvent = engine::ListenerEvent<const engine::Collision&>;
    /// An event with the other collider of a trigger contact.
    using TriggerEvent = engine::ListenerEvent<engine::Collider&>;

    CollisionEvent OnCollisionEnterEvent; ///< started touching another collider
    CollisionEvent OnCollisionStayEvent;  ///< still touching, each physics step
    CollisionEvent OnCollisionExitEvent;  ///< stopped touching
    TriggerEvent OnTriggerEnterEvent;     ///< entered a trigger, or a collider entered this one
    TriggerEvent OnTriggerStayEvent;      ///< still inside, each physics step
    TriggerEvent OnTriggerExitEvent;      ///< left it

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

NB_DECLARE_FIELDS(ChildCollisionTrigger)
