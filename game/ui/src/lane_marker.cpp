/*
 * Announces a ship on one lane with a marker that shows the ship's HP while its scale and
 * background colour change. StageProgressManager's event carries the ship's settings to the
 * listening markers, and a marker whose markerPlacement matches resets its body, starts both
 * tweens and hides the body when the scaling completes. The first child is the visible body; the
 * component's own object stays active between announcements and is switched off at the end of the
 * level.
 */
#include "game/ui/lane_marker.h"

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"

NB_DEFINE_COMPONENT(UMarker, NB_METHOD(UMarker, DeactivateMarker))

NB_FIELDS(UMarker, NB_FIELD(enemyUnitsCounter), NB_FIELD(bgImageToColor), NB_FIELD(markerPlacement),
          NB_STATE(markerObj), NB_STATE(startScale), NB_STATE(endScale), NB_STATE(additionalDelay),
          NB_STATE(markerStartColor))

void UMarker::OnCreate() {
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &UMarker::OnLevelEnd);
    stageProgressManager = GameManager::stageProgressManager();
    if (StageProgressManager* progress = stageProgressManager.Get())
        progress->OnActivateMarkerEvent.AddListener(this, &UMarker::ActivateMarker);
    if (transform().childCount() > 0) {
        markerObj = &transform().GetChild(0).gameObject();
        markerObj->SetActive(false);
    }
    if (engine::Image* bg = bgImageToColor.Get()) markerStartColor = bg->color;
    gameConfig = &GameManager::ConfigFor(*this);
    startScale = gameConfig->markerStartScale;
    endScale = gameConfig->markerEndScale;
    additionalDelay = gameConfig->markerAdditionalDelay;
}

// Seconds the marker stays up: the ship's start delay plus the time to cover additionalDelay, used
// here as a distance, at its speed. A delay of 1, a distance of 6 and a speed of 3 give 1 + 6 / 3
// = 3. A speed of zero or less drops the travel part instead of dividing by it.
float UMarker::AnnouncementDuration(const ShipSettings& shipSettings, float additionalDelay) {
    const float travel =
        shipSettings.movementSpeed > 0 ? additionalDelay / shipSettings.movementSpeed : 0.0f;
    return shipSettings.startDelay + travel;
}

void UMarker::ActivateMarker(const ShipSettings& shipSettings) {
    if (shipSettings.gunPlacement != markerPlacement) return;
    engine::GameObject* body = markerObj.Get();
    if (!body) return;
    body->SetActive(true);
    // Scale and colour are put back first, since an earlier announcement leaves them at their end
    // values.
    body->transform().SetLocalScale(engine::Vec3(startScale));
    engine::Image* bg = bgImageToColor.Get();
    if (bg) bg->SetColor(markerStartColor);
    if (engine::TextLabel* counter = enemyUnitsCounter.Get())
        counter->SetText(std::to_string(shipSettings.HP));

    const float duration = AnnouncementDuration(shipSettings, additionalDelay);
    if (bg && gameConfig) engine::ColorTo(*bg, gameConfig->markerEndColor, duration);
    // Hiding hangs on the scale tween, so it happens even for a marker that has no background
    // image.
    engine::ScaleTo(body->transform(), endScale, duration).OnComplete([this] {
        DeactivateMarker();
    });
}

void UMarker::DeactivateMarker() {
    if (engine::GameObject* body = markerObj.Get()) body->SetActive(false);
}

void UMarker::OnLevelEnd(bool) {
    gameObject().SetActive(false);
}
