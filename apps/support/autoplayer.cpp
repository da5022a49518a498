#include "apps/support/autoplayer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_node.h"
#include "game/combat/player_gun.h"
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
constexpr int kHoldFrom = 4;        // a gun short of this many units or more is held
constexpr int kDistanceMargin = 2;  // units a gun keeps beyond what a ship will cost it
constexpr int kSuicideNeed = 2;     // units a gun needs to keep firing at a suicide ship
constexpr double kLookPeriod = 0.1; // how often the player takes in the battle, seconds

struct Lane {
    bool hasGun = false;
    engine::Vec2 screen{0, 0};
    int units = 0; // units on the gun and on their way to it
    int need = 0;  // what the ship of the lane will cost the gun, plus the margin
};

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

} // namespace

Autoplayer::Autoplayer(double tapsPerSecond) : interval_(1.0 / tapsPerSecond) {}

double Autoplayer::FirstSeen(WarObject* ship, double now) {
    for (const Seen& s : seen_)
        if (s.ship.Get() == ship) return s.since;
    seen_.push_back({engine::Ref<WarObject>(ship), now});
    return now;
}

void Autoplayer::Press(engine::Vec2 at, double now, double releaseAt,
                       std::vector<engine::PointerEvent>& out) {
    out.push_back({now, engine::PointerEvent::Kind::Down, at});
    down_ = true;
    releaseAt_ = releaseAt;
    lastPress_ = now;
    ++presses_;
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
    nextLook_ = now + kLookPeriod;
    engine::Scene& scene = runtime.scene();

    engine::Vec2 button;
    if (PanelButton(scene, button)) {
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
    std::array<Lane, 3> lanes;
    int base = 0;
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [](const Seen& s) { return !s.ship; }),
                seen_.end());
    scene.ForEachObject([&](engine::GameObject& o) {
        if (!o.activeInHierarchy() || o.IsDestroyRequested()) return;
        if (auto* b = o.GetComponent<PlayerShipBase>()) base = b->baseUnits();
        if (auto* gun = o.GetComponent<PlayerGun>()) {
            const int k = static_cast<int>(gun->playerGunPlacement);
            if (k < 0 || k > 2) return;
            engine::Vec3 point = o.transform().position();
            if (auto* box = o.GetComponent<engine::BoxCollider>())
                point = o.transform().TransformPoint(box->center);
            const engine::Vec3 screen = camera->WorldToScreenPoint(point);
            if (screen.z <= 0) return;
            lanes[k].hasGun = true;
            lanes[k].screen = {screen.x, screen.y};
            lanes[k].units = gun->unitNumber() + gun->unitsRunning();
            return;
        }
        WarObject* ship = nullptr;
        int need = 0;
        if (auto* g = o.GetComponent<EnemyGun>(); g && !g->isDead()) {
            ship = g;
            need = (g->unitNumber() + 1) / 2 + kDistanceMargin;
        } else if (auto* s = o.GetComponent<EnemyShield>(); s && !s->isDead()) {
            ship = s;
            need = kSuicideNeed;
        }
        if (!ship || ship->unitNumber() <= 0) return;
        const int k = static_cast<int>(ship->gunPlacement());
        if (k < 0 || k > 2) return;
        if (now - FirstSeen(ship, now) + 1e-9 < kReactionDelay) return;
        lanes[k].need = std::max(lanes[k].need, need);
    });
    if (base <= 0) return;

    // The lane short of the most units; on a tie, the gun holding fewest.
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        if (!lanes[k].hasGun) continue;
        const int shortBy = lanes[k].need - lanes[k].units;
        if (shortBy <= 0) continue;
        const int bestShort = best < 0 ? 0 : lanes[best].need - lanes[best].units;
        if (best < 0 || shortBy > bestShort ||
            (shortBy == bestShort && lanes[k].units < lanes[best].units))
            best = k;
    }
    if (best >= 0) {
        const int shortBy = std::min(lanes[best].need - lanes[best].units, base);
        if (shortBy >= kHoldFrom) {
            // Held: the first unit after kHoldStart, then one per kHoldPeriod.
            const double hold = kHoldStart + kHoldPeriod * (shortBy - 1) + kTapLength;
            Press(lanes[best].screen, now, now + hold, out);
            ++holds_;
        } else {
            Press(lanes[best].screen, now, now + kTapLength, out);
        }
        return;
    }
    // Nothing threatens: save the units, but leave no gun empty, since one hit destroys it.
    for (int k = 0; k < 3; ++k)
        if (lanes[k].hasGun && lanes[k].units == 0) {
            Press(lanes[k].screen, now, now + kTapLength, out);
            return;
        }
}

} // namespace app
