/*
 * Spins the aiming ring at the configured rate and hides it on creation.
 */
#include "game/player/dotted_line.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/player/player_fields.h"

NB_DEFINE_COMPONENT(DottedLine)
NB_FIELDS(DottedLine, NB_PLAYER_STATE(rotationSpeed_, "rotationSpeed"))

void DottedLine::OnCreate() {
    // Without a configuration the member's default of 80 stays.
    if (const GameConfig* config = GameManager::GameConfig())
        rotationSpeed_ = config->dottedLineRotationSpeed;
    gameObject().SetActive(false);
}

void DottedLine::OnUpdate() {
    engine::Transform& node = transform();
    // At 80 degrees per second, a 0.02 second frame turns it 1.6 degrees.
    const float degrees = rotationSpeed_ * time().deltaTime;
    node.SetLocalRotation(node.localRotation() * engine::AngleAxis(degrees, engine::kUp));
}
