#pragma once
// TapManager relays pointer-down and pointer-up of the scene's touch surface (bindings made in
// the scene data call OnTapDown / OnTapUp by name) into the stage manager's tap events. It
// caches the stage manager on creation and hides its own object when the level ends, so no tap
// is relayed after the end.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

class StageManager;

class TapManager : public engine::Component {
    NB_COMPONENT(TapManager, engine::Component)
    NB_FIELDS_FRIEND(TapManager)
public:
    /// Raises the stage manager's OnTapDownEvent (nothing if there is no stage manager).
    void OnTapDown();
    /// Raises the stage manager's OnTapUpEvent (nothing if there is no stage manager).
    void OnTapUp();

protected:
    void OnCreate() override;

private:
    void OnLevelEnd(bool isVictory);

    engine::Ref<StageManager> stageManager;
};

NB_DECLARE_FIELDS(TapManager)
