#pragma once
// The checkpoint HUD: the row of wave points and the rising checkpoint caption.
//
// UCheckpoints builds, before its first frame, one point per wave of the current level from
// `checkpointPointPrefab` (a UI image with a RectNode that shows the unfilled look), as its
// own children in a row centred on its node, GameConfig::UICheckpointOffset canvas units
// apart. Each OnCheckpointActivated fills the leftmost unfilled point with
// `checkpointFullSprite`; a level resumed at checkpoint k starts with k points filled. The row
// hides at the end of the level.
//
// UChekpointText plays its caption, the UI graphic on its first child, at every
// OnCheckpointActivated while the level has not ended: the caption appears at its authored
// place in its starting colour and, over GameConfig::checkpointTextMovementDuration seconds,
// rises by GameConfig::checkpointTextYPosDistance canvas units while it fades out, then hides.
// A new checkpoint during a play starts it over.

#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/io/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/ui_graphic.h"

class GameConfig;
class StageManager;

class UCheckpoints : public engine::Component {
    NB_COMPONENT(UCheckpoints, engine::Component)
    NB_FIELDS_FRIEND(UCheckpoints)
public:
    /// The look of an unfilled point (the point template shows it already; never assigned).
    engine::AssetFile checkpointEmptySprite;
    /// The look of a filled point.
    engine::AssetFile checkpointFullSprite;
    /// One point: a UI image with a RectNode.
    engine::TemplatePtr checkpointPointPrefab;

    /// Points not yet filled, left to right.
    std::size_t UnfilledCount() const { return images.size(); }

protected:
    void OnStart() override;

private:
    void SpawnCheckpointPoints(int number);
    void FillCheckpoint();
    void OnLevelEnd(bool isVictory);

    std::vector<engine::Ref<engine::Image>> images;
    float xOffset = 0;
};

class UChekpointText : public engine::Component {
    NB_COMPONENT(UChekpointText, engine::Component)
    NB_FIELDS_FRIEND(UChekpointText)
public:
    /// Hides the caption; the end of each play.
    void DeactivateCheckpointText();

protected:
    void OnCreate() override;

private:
    void InitSequence();
    void OnCheckpointActivated();

    /// The caption: the UI graphic on the first child.
    engine::Ref<engine::UiGraphic> checkpointText;
    engine::Ref<engine::RectNode> checkpointNode_;
    /// The caption's anchored position on creation, canvas units.
    engine::Vec2 startPos{0, 0};
    engine::Color startColor;
    engine::Color finishColor;
    /// Built once, paused, kept for replays.
    engine::Sequence moveCheckpoint;
    engine::Ref<StageManager> stageManager;
    const GameConfig* gameConfig = nullptr;
};

NB_DECLARE_FIELDS(UCheckpoints)
NB_DECLARE_FIELDS(UChekpointText)
