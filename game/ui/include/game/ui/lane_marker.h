#pragma once
// UMarker: the marker that announces each enemy ship of one lane.
//
// On OnActivateMarkerEvent for a ship of `markerPlacement` the marker's body (the first child
// of this object) appears at GameConfig::markerStartScale with the background in its authored
// colour and the ship's HP on its counter, and over D = startDelay + markerAdditionalDelay /
// movementSpeed seconds (the ship's wait plus the time it needs at its speed for
// markerAdditionalDelay world units) grows to markerEndScale while the background turns
// GameConfig::markerEndColor; then the body hides. Ships of other lanes are ignored. An
// announcement does not stop an earlier one's tweens: the earlier one's end hides the body even
// if a later ship is being announced. The whole marker hides at the end of the level.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/data/game_types.h"

class GameConfig;
class StageProgressManager;
struct ShipSettings;

class UMarker : public engine::Component {
    NB_COMPONENT(UMarker, engine::Component)
    NB_FIELDS_FRIEND(UMarker)
public:
    /// Shows the announced ship's HP.
    engine::Ref<engine::TextLabel> enemyUnitsCounter;
    /// The marker's background, tinted by the announcement.
    engine::Ref<engine::Image> bgImageToColor;
    /// The lane this marker announces.
    GunPlacement markerPlacement = GunPlacement::left;

    /// Announces `shipSettings` if it is a ship of this marker's lane.
    void ActivateMarker(const ShipSettings& shipSettings);
    /// Seconds an announcement of `shipSettings` runs with `additionalDelay` world units;
    /// a speed of 0 or less (which the level loader refuses) gives just the start delay.
    static float AnnouncementDuration(const ShipSettings& shipSettings, float additionalDelay);

protected:
    void OnCreate() override;

private:
    void DeactivateMarker();
    void OnLevelEnd(bool isVictory);

    engine::Ref<StageProgressManager> stageProgressManager;
    engine::Ref<engine::GameObject> markerObj;
    float startScale = 0;
    float endScale = 0;
    float additionalDelay = 0;
    const GameConfig* gameConfig = nullptr;
    engine::Color markerStartColor;
};

NB_DECLARE_FIELDS(UMarker)
