#pragma once
// WarObject: the base of everything in the battle that holds units, belongs to a lane and can be
// hit: the player's guns and the enemy guns and shields.
//
// The unit count is the object's hit points: running units from the player's base raise it
// (AddUnits), bullet hits and rams lower it (MinusHP), and it may go below zero. The label in
// `unitNumberText` always shows the count as decimal text. Bullets fly to the world position of
// `warObjTransform` (for a gun: its gun model's node). The creation step caches the stage
// manager, the stage progress registry and the configuration from the game-wide statics; it
// registers nothing: each concrete kind registers itself after calling the base. Overrides of
// the virtual operations call the base first and react to the new count afterwards.
//
// The type is abstract (its constructor is protected): only the concrete kinds are placed.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/text_label.h"
#include "game/data/game_types.h"

class StageManager;
class StageProgressManager;
class GameConfig;

class WarObject : public engine::Component {
    NB_COMPONENT(WarObject, engine::Component)
    NB_FIELDS_FRIEND(WarObject)
public:
    /// Shows `unitNumber` as decimal text; set in the scene editor (may be missing).
    engine::Ref<engine::TextLabel> unitNumberText;

    /// The lane of an enemy war object (player guns keep theirs in `playerGunPlacement`).
    GunPlacement gunPlacement() const { return gunPlacement_; }
    /// The node bullets fly to; null until the creation step of the concrete kind sets it.
    engine::Transform* warObjTransform() const { return warObjTransform_.Get(); }
    /// Units held, which are also the hit points; starts at 0.
    int32_t unitNumber() const { return unitNumber_; }

    /// Adds `units` to the count and updates the label.
    virtual void AddUnits(int units);
    /// Subtracts `damage` from the count (it may go below zero) and updates the label.
    virtual void MinusHP(int damage);

protected:
    WarObject() = default;
    /// Caches the stage manager, the registry and the configuration from the game-wide statics
    /// (the stock configuration, logged once, when none is published).
    void OnCreate() override;

    /// Sets the label to the current count ("-1" below zero); nothing without a label.
    void UpdateUnitText();

    GunPlacement gunPlacement_ = GunPlacement::left;
    engine::Ref<engine::Transform> warObjTransform_;
    int32_t unitNumber_ = 0;
    engine::Ref<StageManager> stageManager;
    engine::Ref<StageProgressManager> stageProgressManager;
    /// The configuration (GameManager::ConfigFor): never null after the creation step; owned
    /// by the game-wide statics, lives for the run.
    const GameConfig* gameConfig = nullptr;
};

NB_DECLARE_FIELDS(WarObject)
