/*
 * Passes physics contacts on to whoever listens. Each of the six engine callbacks invokes the
 * event of the same name with the argument it received, so another component can react to contacts
 * of this object without sitting on it. No state is kept and nothing is filtered, so the Stay
 * events fire as often as the engine calls back.
 */
#include "game/world/child_collision_trigger.h"

#include "engine/io/fields.h"

NB_DEFINE_COMPONENT(ChildCollisionTrigger)
NB_FIELDS(ChildCollisionTrigger, NB_FIELD(OnCollisionEnterEvent), NB_FIELD(OnCollisionStayEvent),
          NB_FIELD(OnCollisionExitEvent), NB_FIELD(OnTriggerEnterEvent),
          NB_FIELD(OnTriggerStayEvent), NB_FIELD(OnTriggerExitEvent))

void ChildCollisionTrigger::OnCollisionEnter(const engine::Collision& collision) {
    OnCollisionEnterEvent.Invoke(collision);
}
void ChildCollisionTrigger::OnCollisionStay(const engine::Collision& collision) {
    OnCollisionStayEvent.Invoke(collision);
}
void ChildCollisionTrigger::OnCollisionExit(const engine::Collision& collision) {
    OnCollisionExitEvent.Invoke(collision);
}
void ChildCollisionTrigger::OnTriggerEnter(engine::Collider& other) {
    OnTriggerEnterEvent.Invoke(other);
}
void ChildCollisionTrigger::OnTriggerStay(engine::Collider& other) {
    OnTriggerStayEvent.Invoke(other);
}
void ChildCollisionTrigger::OnTriggerExit(engine::Collider& other) {
    OnTriggerExitEvent.Invoke(other);
}
