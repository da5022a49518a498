#include "apps/support/autoplayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_node.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_shield.h"
#include "game/player/player_ship_base.h"
#include "game/ui/result_screens.h"

namespace app {
namespace {

constexpr double kTapLength = 0.06; // press to release of a tap, seconds
constexpr double kPanelPause = 0.6; // a panel is read this long before its button is pressed
constexpr double kHoldStart = 0.5;  // holding sends its first unit after this long
constexpr double kHoldPeriod = 0.2; // and then one every this long
constexpr int kDistanceMargin = 2;  // units a gun keeps beyond what a ship will cost it
constexpr int kSuicideNeed = 2;     // units a gun needs to keep firing at a suicide ship

// True while `object` or one of its parents carries a T.
template <class T> bool Under(const engine::GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<T>()) return true;
    return false;
}

// The centre of the first visible button of a result panel, or nothing.
bool PanelButton(engine::Scene& scene, engine::Vec2& at) {
    bool found = false;
    scene.ForEachObject([&](engine::GameObject& o) {
        if (found || !o.activeInHierarchy() || o.IsDestroyRequested()) return;
        auto* button = o.GetComponent<engine::Button>();
        auto* rect = o.GetComponent<engine::RectNode>();
        if (!button || !rect || !button->interactable) return;
        if (!Under<UWin>(o) && !Under<ULose>(o)) return;
        const engine::Rect r = rect->ScreenRect();
        if (r.width < 8 || r.height < 8) return; // still growing in
        at = {r.x + r.width / 2, r.y + r.height / 2};
        found = true;
    });
    return found;
}

// The result panels come up only once the level has ended; before that nobody looks for them
// (without a stage manager, always).
bool PanelsMayShow() {
    const StageManager* stage = GameManager::stageManager();
    return !stage || stage->isLevelEnded();
}

} // namespace

Autoplayer::Autoplayer(const AutoplaySetting& setting, uint64_t seed)
    : profile_(*setting.profile), interval_(1.0 / setting.pace), random_(seed) {}

double Autoplayer::Draw() {
    return static_cast<double>(random_.Next() >> 11) * (1.0 / 9007199254740992.0);
}

double Autoplayer::AnswerAt(WarObject* ship, double now) {
    for (const Seen& s : seen_)
        if (s.ship.Get() == ship) return s.answerAt;
    // Draws happen only for the imperfections a profile has, in a fixed order per ship.
    double reaction = profile_.reaction;
    if (profile_.reactionSpread > 0) reaction += profile_.reactionSpread * (2 * Draw() - 1);
    if (profile_.lateReaction > 0 && Draw() < profile_.lateReaction)
        reaction += profile_.lateBy * (0.5 + Draw());
    seen_.push_back({engine::Ref<WarObject>(ship), now + std::max(0.0, reaction)});
    return seen_.back().answerAt;
}

void Autoplayer::Press(engine::Vec2 at, double now, double releaseAt,
                       std::vector<engine::PointerEvent>& out) {
    out.push_back({now, engine::PointerEvent::Kind::Down, at});
    down_ = true;
    releaseAt_ = releaseAt;
    lastPress_ = now;
    ++presses_;
}

void Autoplayer::RefreshView(engine::Scene& scene) {
    StageProgressManager* registry = GameManager::stageProgressManager();
    if (registry && registry_.Get() == registry && base_) return;
    registry_ = engine::Ref<StageProgressManager>(registry);
    guns_.clear();
    base_ = {};
    scene.ForEachObject([&](engine::GameObject& o) {
        if (auto* b = o.GetComponent<PlayerShipBase>()) base_ = engine::Ref<PlayerShipBase>(b);
        if (auto* gun = o.GetComponent<PlayerGun>()) guns_.emplace_back(gun);
    });
    watched_ = -1;
}

bool Autoplayer::IsNew(const WarObject* ship) const {
    return std::none_of(seen_.begin(), seen_.end(),
                        [&](const Seen& s) { return s.ship.Get() == ship; });
}

void Autoplayer::MoveEyes(const std::array<Lane, 3>& lanes, double now) {
    bool ship[3] = {false, false, false}, fresh[3] = {false, false, false};
    for (const InView& v : ships_) {
        ship[v.lane] = true;
        fresh[v.lane] = fresh[v.lane] || IsNew(v.ship);
    }
    const bool here = watched_ >= 0 && lanes[watched_].hasGun;
    // The eyes stay a while on a lane where a ship is; an empty lane does not hold them.
    if (here && ship[watched_] && now < watchUntil_) return;
    // Then they go where a new ship has come, else to a lane with a ship, else anywhere.
    int choices[3], n = 0;
    for (const bool* wanted : {fresh, ship}) {
        for (int k = 0; k < 3; ++k)
            if (lanes[k].hasGun && wanted[k]) choices[n++] = k;
        if (n > 0) break;
    }
    if (n == 0) {
        if (here) return;
        for (int k = 0; k < 3; ++k)
            if (lanes[k].hasGun) choices[n++] = k;
    }
    if (n == 0) return;
    const int next = choices[std::min(n - 1, static_cast<int>(Draw() * n))];
    if (next != watched_ || now >= watchUntil_)
        watchUntil_ = now + profile_.laneDwell * (0.5 + Draw());
    watched_ = next;
}

engine::Vec2 Autoplayer::Aim(const std::array<Lane, 3>& lanes, int target) {
    // A tap meant for one gun lands on another now and then (a thumb on a small screen, a
    // glance at the wrong lane): any other gun, alike.
    if (profile_.wrongLane > 0 && Draw() < profile_.wrongLane) {
        int others[2], n = 0;
        for (int k = 0; k < 3; ++k)
            if (k != target && lanes[k].hasGun) others[n++] = k;
        if (n > 0) return lanes[others[std::min(n - 1, static_cast<int>(Draw() * n))]].screen;
    }
    return lanes[target].screen;
}

int Autoplayer::ChooseLane(const std::array<Lane, 3>& lanes) const {
    if (profile_.choice == LaneChoice::Watched)
        return watched_ >= 0 && lanes[watched_].hasGun &&
                       lanes[watched_].need > lanes[watched_].units
                   ? watched_
                   : -1;
    // Planned: the lane short of the most units. Threatened: the lane whose ship costs most.
    // On a tie, the gun holding fewest.
    const auto key = [&](int k) {
        return profile_.choice == LaneChoice::Planned ? lanes[k].need - lanes[k].units
                                                      : lanes[k].need;
    };
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        if (!lanes[k].hasGun || lanes[k].need - lanes[k].units <= 0) continue;
        if (best < 0 || key(k) > key(best) ||
            (key(k) == key(best) && lanes[k].units < lanes[best].units))
            best = k;
    }
    return best;
}

void Autoplayer::LookAtGuns(engine::Camera& camera, std::array<Lane, 3>& lanes) const {
    for (const engine::Ref<PlayerGun>& ref : guns_) {
        PlayerGun* gun = ref.Get();
        if (!gun) continue;
        engine::GameObject& o = gun->gameObject();
        if (!o.activeInHierarchy() || o.IsDestroyRequested()) continue;
        const int k = static_cast<int>(gun->playerGunPlacement);
        if (k < 0 || k > 2) continue;
        engine::Vec3 point = o.transform().position();
        if (auto* box = o.GetComponent<engine::BoxCollider>())
            point = o.transform().TransformPoint(box->center);
        const engine::Vec3 screen = camera.WorldToScreenPoint(point);
        if (screen.z <= 0) continue;
        lanes[k].hasGun = true;
        lanes[k].screen = {screen.x, screen.y};
        lanes[k].units = gun->unitNumber() + gun->unitsRunning();
    }
}

void Autoplayer::LookAtShips() {
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [](const Seen& s) { return !s.ship; }),
                seen_.end());
    ships_.clear();
    if (StageProgressManager* registry = registry_.Get())
        for (const engine::Ref<WarObject>& ref : registry->enemyWarObjects().Entries()) {
            WarObject* ship = ref.Get();
            if (!ship) continue;
            const engine::GameObject& o = ship->gameObject();
            if (!o.activeInHierarchy() || o.IsDestroyRequested()) continue;
            int need = 0;
            if (auto* g = engine::ComponentAs<EnemyGun>(ship)) {
                if (g->isDead()) continue;
                need = (g->unitNumber() + 1) / 2 + kDistanceMargin;
            } else if (auto* s = engine::ComponentAs<EnemyShield>(ship)) {
                if (s->isDead()) continue;
                need = kSuicideNeed;
            } else {
                continue;
            }
            if (ship->unitNumber() <= 0) continue;
            const int k = static_cast<int>(ship->gunPlacement());
            if (k < 0 || k > 2) continue;
            ships_.push_back({ship, k, need});
        }
}

void Autoplayer::Plan(engine::Runtime& runtime, double now,
                      std::vector<engine::PointerEvent>& out) {
    if (down_) {
        if (now + 1e-9 < releaseAt_) return;
        out.push_back({now, engine::PointerEvent::Kind::Up, {0, 0}});
        down_ = false;
        return; // a new press waits for the next frame
    }
    if (now - lastPress_ + 1e-9 < interval_) return;
    // A person takes in the battle a few times a second, not every frame.
    if (now + 1e-9 < nextLook_) return;
    nextLook_ = now + profile_.lookPeriod;
    engine::Scene& scene = runtime.scene();

    engine::Vec2 button;
    if (PanelsMayShow() && PanelButton(scene, button)) {
        if (panelSince_ < 0) panelSince_ = now;
        if (now - panelSince_ >= kPanelPause) {
            Press(button, now, now + kTapLength, out);
            panelSince_ = -1;
        }
        return;
    }
    panelSince_ = -1;

    engine::Camera* camera = engine::Camera::Main(runtime);
    if (!camera) return;
    RefreshView(scene);
    std::array<Lane, 3> lanes;
    LookAtGuns(*camera, lanes);
    int base = 0;
    if (PlayerShipBase* b = base_.Get())
        if (b->gameObject().activeInHierarchy() && !b->gameObject().IsDestroyRequested())
            base = b->baseUnits();
    LookAtShips();
    const bool oneLane = profile_.lanesWatched < 3;
    if (oneLane) MoveEyes(lanes, now);
    for (const InView& v : ships_) {
        if (oneLane && v.lane != watched_) continue; // out of sight
        if (now + 1e-9 < AnswerAt(v.ship, now)) continue;
        lanes[v.lane].need = std::max(lanes[v.lane].need, v.need + profile_.overfeed);
    }
    if (base <= 0) return;

    int target = ChooseLane(lanes);
    if (target >= 0) {
        const int shortBy = std::min(lanes[target].need - lanes[target].units, base);
        if (profile_.holdFrom > 0 && shortBy >= profile_.holdFrom) {
            // Held: the first unit after kHoldStart, then one per kHoldPeriod.
            const double length = kHoldStart + kHoldPeriod * (shortBy - 1) + kTapLength;
            ++holds_;
            return Press(lanes[target].screen, now, now + length, out);
        }
    } else {
        // Nothing threatens: save the units, but leave no gun empty, since one hit destroys
        // it (a player watching one lane sees only that one).
        for (int k = 0; k < 3 && target < 0; ++k)
            if (lanes[k].hasGun && lanes[k].units == 0 && (!oneLane || k == watched_)) target = k;
        if (target < 0) return;
    }
    Press(Aim(lanes, target), now, now + kTapLength, out);
}

} // namespace app
