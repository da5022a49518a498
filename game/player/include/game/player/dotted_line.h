#pragma once
// DottedLine: a player gun's aiming ring, shown while running units are on their way to the gun.
//
// It starts hidden: its creation step deactivates its own object. From then on only its gun
// shows and hides it (PlayerGun::AddRunningUnits / AddUnits). While shown it spins about its own
// local vertical axis at `rotationSpeed` degrees per second of scaled time.

#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"

class DottedLine : public engine::Component {
    NB_COMPONENT(DottedLine, engine::Component)
    NB_FIELDS_FRIEND(DottedLine)
public:
    /// Spin rate in degrees per second (GameConfig.dottedLineRotationSpeed from creation on).
    float rotationSpeed() const { return rotationSpeed_; }

protected:
    /// Takes the spin rate from the configuration and hides the line.
    void OnCreate() override;
    /// Spins the node about its local Y axis.
    void OnUpdate() override;

private:
    float rotationSpeed_ = 80.0f;
};

NB_DECLARE_FIELDS(DottedLine)
