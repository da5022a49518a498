#pragma once
// A headless runtime with a screen canvas and helpers to place UI nodes and drive the pointer.

#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_node.h"

namespace uitest {

/// Where a node sits: anchors, pivot, size delta and anchored position (canvas units).
struct Place {
    engine::Vec2 anchorMin{0.5f, 0.5f};
    engine::Vec2 anchorMax{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 sizeDelta{100, 100};
    engine::Vec2 position{0, 0};
};

class UiFixture {
public:
    explicit UiFixture(engine::Vec2 screen = {1080, 1920}) {
        auto p = std::make_unique<engine::HeadlessPlatform>(1.0 / 60.0, screen);
        platform = p.get();
        runtime = std::make_unique<engine::Runtime>(std::move(p));
        canvas = &runtime->scene().CreateObject("Canvas").AddComponent<engine::Canvas>();
    }

    /// A new UI node under `parent` (the canvas if null).
    engine::RectNode& Node(const std::string& name, const Place& at,
                           engine::Transform* parent = nullptr) {
        engine::GameObject& o =
            runtime->scene().CreateObject(name, parent ? parent : &canvas->transform());
        engine::RectNode& r = o.AddComponent<engine::RectNode>();
        r.SetAnchors(at.anchorMin, at.anchorMax);
        r.SetPivot(at.pivot);
        r.SetSizeDelta(at.sizeDelta);
        r.SetAnchoredPosition(at.position);
        return r;
    }

    engine::Runtime& rt() { return *runtime; }

    engine::HeadlessPlatform* platform = nullptr;
    std::unique_ptr<engine::Runtime> runtime;
    engine::Canvas* canvas = nullptr;
};

} // namespace uitest
