/*
 * Shows checkpoint progress in two ways: a centred row of points that fill as checkpoints are
 * passed, and a caption that rises and fades at a pass. Both components listen to
 * StageProgressManager's OnCheckpointActivated. UCheckpoints spawns its row in OnStart, keeps the
 * unfilled points in images and hides at the end of the level. UChekpointText builds one reusable
 * sequence in OnCreate and replays it on the event until the level has ended.
 */
#include "game/ui/checkpoint_progress.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/level/level.h"

NB_DEFINE_COMPONENT(UCheckpoints)
NB_DEFINE_COMPONENT(UChekpointText, NB_METHOD(UChekpointText, DeactivateCheckpointText))

NB_FIELDS(UCheckpoints, NB_FIELD(checkpointEmptySprite), NB_FIELD(checkpointFullSprite),
          NB_FIELD(checkpointPointPrefab), NB_STATE(xOffset))
NB_FIELDS(UChekpointText, NB_STATE(checkpointText), NB_STATE(startPos), NB_STATE(startColor),
          NB_STATE(finishColor))

// ---- UCheckpoints ----

void UCheckpoints::OnStart() {
    xOffset = GameManager::ConfigFor(*this).UICheckpointOffset;
    const Level* level = GameManager::level();
    SpawnCheckpointPoints(level ? level->subLevelsCount : 0);
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        progress->OnCheckpointActivated.AddListener(this, &UCheckpoints::FillCheckpoint);
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &UCheckpoints::OnLevelEnd);
    // After a resume, the checkpoints already passed are filled here without an event. This must
    // follow the spawning, because FillCheckpoint does nothing while images is empty.
    for (int i = 0; i < GameManager::currentCheckpoint; ++i)
        FillCheckpoint();
}

void UCheckpoints::SpawnCheckpointPoints(int number) {
    if (number <= 0 || !checkpointPointPrefab) return;
    // Half the row's width to the left of the centre, so the row is symmetric about this node.
    // Three points with an offset of 40 start at -40 and land on -40, 0 and 40; a single point
    // lands on 0.
    float x = xOffset * -0.5f * static_cast<float>(number - 1);
    for (int i = 0; i < number; ++i) {
        engine::GameObject& point = scene().Instantiate(*checkpointPointPrefab, {0, 0, 0},
                                                        engine::Identity(), &transform());
        if (engine::RectNode* node = point.GetComponent<engine::RectNode>())
            node->SetAnchoredPosition({x, 0});
        // A prefab without an Image still adds an entry, a null one, so the list keeps one entry
        // per point and fills stay in step with checkpoints.
        images.emplace_back(point.GetComponent<engine::Image>());
        x += xOffset;
    }
}

// The front of images is the next point to fill, the leftmost when xOffset is positive. Erasing it
// moves the queue on; the point itself stays in the scene, and calls beyond the last point are
// ignored.
void UCheckpoints::FillCheckpoint() {
    if (images.empty()) return;
    if (engine::Image* image = images.front().Get()) image->SetSprite(checkpointFullSprite.path);
    images.erase(images.begin());
}

void UCheckpoints::OnLevelEnd(bool) {
    gameObject().SetActive(false);
}

// ---- UChekpointText ----

void UChekpointText::OnCreate() {
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        progress->OnCheckpointActivated.AddListener(this, &UChekpointText::OnCheckpointActivated);
    stageManager = GameManager::stageManager();
    gameConfig = &GameManager::ConfigFor(*this);
    // Without a caption child the references stay null and no sequence is built;
    // OnCheckpointActivated then returns early.
    if (transform().childCount() == 0) return;
    engine::GameObject& caption = transform().GetChild(0).gameObject();
    checkpointText = caption.GetComponent<engine::UiGraphic>();
    checkpointNode_ = caption.GetComponent<engine::RectNode>();
    if (engine::RectNode* node = checkpointNode_.Get()) {
        node->Refresh();
        startPos = node->anchoredPosition();
    }
    if (engine::UiGraphic* graphic = checkpointText.Get()) startColor = graphic->color;
    // The end colour differs from the start in alpha alone, so the caption fades out without
    // shifting hue.
    finishColor = startColor;
    finishColor.a = 0;
    caption.SetActive(false);
    InitSequence();
}

void UChekpointText::InitSequence() {
    engine::UiGraphic* graphic = checkpointText.Get();
    engine::RectNode* node = checkpointNode_.Get();
    if (!graphic || !node || !gameConfig) return;
    const float duration = gameConfig->checkpointTextMovementDuration;
    // The rise is in canvas units, so it looks the same on every screen size.
    const float targetY = startPos.y + gameConfig->checkpointTextYPosDistance;
    engine::Ref<engine::RectNode> nodeRef = node;
    engine::Tween rise = engine::FloatTo(
        *node, [nodeRef] { return nodeRef ? nodeRef->anchoredPosition().y : 0.0f; },
        [nodeRef](float y) {
            if (engine::RectNode* n = nodeRef.Get())
                n->SetAnchoredPosition({n->anchoredPosition().x, y});
        },
        targetY, duration);
    moveCheckpoint = engine::MakeSequence(*this);
    // Paused so that it does not play at scene start, and kept after completion so that the same
    // sequence can be restarted for the next checkpoint.
    moveCheckpoint.Pause().SetAutoKill(false);
    moveCheckpoint.Append(rise)
        .Join(engine::ColorTo(*graphic, finishColor, duration))
        .OnComplete([this] { DeactivateCheckpointText(); });
}

void UChekpointText::OnCheckpointActivated() {
    // A checkpoint reported once the outcome is decided shows no caption.
    if (StageManager* sm = stageManager.Get(); sm && sm->isLevelEnded()) return;
    engine::UiGraphic* graphic = checkpointText.Get();
    engine::RectNode* node = checkpointNode_.Get();
    if (!graphic || !node) return;
    graphic->gameObject().SetActive(true);
    // The last run may have left the caption raised and transparent, or still moving; colour and
    // position go back to their start before the replay.
    graphic->SetColor(startColor);
    node->SetAnchoredPosition(startPos);
    moveCheckpoint.Restart();
}

void UChekpointText::DeactivateCheckpointText() {
    if (engine::UiGraphic* graphic = checkpointText.Get()) graphic->gameObject().SetActive(false);
}
