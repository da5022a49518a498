/*
 * Spins a dotted line while its object is active; creation reads the configured rate and hides the
 * object until other code shows it.
 */
#include "game/player/dotted_line.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(DottedLine)
NB_FIELDS(DottedLine, NB_STATE_AS(rotationSpeed_, "rotationSpeed"))

void DottedLine::OnCreate() {
    rotationSpeed_ = GameManager::ConfigFor(*this).dottedLineRotationSpeed;
    gameObject().SetActive(false);
}

void DottedLine::OnUpdate() {
    engine::Transform& node = transform();
    const float degrees = rotationSpeed_ * time().deltaTime;
    // Multiplying on the right turns the node about its own up axis, even when tilted.
    node.SetLocalRotation(node.localRotation() * engine::AngleAxis(degrees, engine::kUp));
}
