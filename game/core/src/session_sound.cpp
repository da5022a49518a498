/*
 * On creation, looks among the scene's root objects for another live one of the same name with
 * this component; if one exists this object is destroyed, otherwise it is kept across loads.
 */
#include "session_sound.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"

NB_DEFINE_COMPONENT(SessionSound)
NB_FIELDS(SessionSound)

void SessionSound::OnCreate() {
    engine::Scene& loaded = scene();
    for (const auto& root : loaded.roots()) {
        // An object already due for destruction must not count as the survivor, or the sound could
        // end up with no owner.
        if (root.get() == &gameObject() || root->IsDestroyRequested() ||
            root->name() != gameObject().name())
            continue;
        if (root->GetComponent<SessionSound>()) {
            loaded.Destroy(gameObject()); // the one from an earlier load plays on
            return;
        }
    }
    loaded.KeepAcrossLoads(gameObject());
}
