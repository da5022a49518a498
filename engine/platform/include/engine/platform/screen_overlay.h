#pragma once
// Screen overlays: full-screen panels that a layer above the engine draws over the finished
// frame in the window (an advertisement, a debug panel), and the window's key presses for tools.
//
// An overlay says whether it covers the screen now; while one does, the window front end draws
// it over the scene and its UI and hands it the pointer, and the game sees no new press (a hold
// in progress ends, and the press that closes the overlay never reaches the game). Drawing goes
// through OverlayPainter in screen pixels (origin top left, Y down; the platform's ScreenSize).
//
// ScreenOverlays is the runtime service the window front end reads: code that owns an overlay
// adds it there and removes it before the overlay dies. Headless runs draw nothing and nothing
// reads the service. Everything here is header-only, so code that runs without a window can use
// it; main thread only.

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"

namespace engine {

/// A rectangle in screen pixels, origin top left, Y down.
struct OverlayRect {
    float x = 0, y = 0, width = 0, height = 0;

    /// True if `point` lies inside (edges included).
    bool Contains(Vec2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    /// The centre point.
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

/// What an overlay draws with; calls draw in order, later ones on top.
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    /// Fills `rect` with `color`, corners rounded by `cornerRadius` pixels.
    virtual void FillRect(const OverlayRect& rect, const Color& color, float cornerRadius = 0) = 0;
    /// Draws one line of UTF-8 text centred on `center`, `pixelSize` pixels high.
    virtual void Text(std::string_view text, Vec2 center, float pixelSize, const Color& color,
                      bool bold = false) = 0;
};

/// A panel drawn over the frame while it covers the screen.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    /// True while the overlay covers the screen (it is drawn and takes the pointer).
    virtual bool Covers() const = 0;
    /// True while the overlay is drawn; an overlay that shows without covering (a marker of
    /// where the pointer is) leaves the pointer to the game.
    virtual bool Shows() const { return Covers(); }
    /// Draws the overlay on a screen of `screenSize` pixels.
    virtual void Draw(OverlayPainter& painter, Vec2 screenSize) = 0;
    /// This frame's pointer, in screen pixels, while the overlay covers the screen.
    virtual void OnPointer(const PointerState& pointer, Vec2 screenSize) = 0;
};

/// The overlays of a runtime and the listeners of the window's key presses.
class ScreenOverlays final : public RuntimeService {
public:
    /// Keys are reported as the lower-case character they type: 'a' to 'z' and '0' to '9'.
    using KeyListener = std::function<void(char key)>;

    explicit ScreenOverlays(Runtime&) {}

    /// Adds `overlay` above those added before. Not owned: remove it before it dies.
    void Add(ScreenOverlay& overlay) {
        Remove(overlay);
        overlays_.push_back(&overlay);
    }
    /// Removes `overlay`; unknown ones are ignored.
    void Remove(ScreenOverlay& overlay) { std::erase(overlays_, &overlay); }
    /// The topmost overlay that covers the screen now, or null.
    ScreenOverlay* Covering() const {
        for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
            if ((*it)->Covers()) return *it;
        return nullptr;
    }
    /// Draws every overlay that shows now, the first added at the bottom.
    void DrawAll(OverlayPainter& painter, Vec2 screenSize) const {
        for (ScreenOverlay* overlay : overlays_)
            if (overlay->Shows()) overlay->Draw(painter, screenSize);
    }

    /// Adds a listener of key presses; returns an id for RemoveKeyListener.
    int AddKeyListener(KeyListener listener) {
        keyListeners_.emplace_back(nextKeyListener_, std::move(listener));
        return nextKeyListener_++;
    }
    /// Removes a key listener; unknown ids are ignored.
    void RemoveKeyListener(int id) {
        std::erase_if(keyListeners_, [id](const auto& entry) { return entry.first == id; });
    }
    /// Tells every key listener, in the order they were added, that `key` was pressed.
    void KeyPressed(char key) const {
        const auto listeners = keyListeners_; // a listener may add or remove listeners
        for (const auto& [id, listener] : listeners)
            listener(key);
    }

private:
    std::vector<ScreenOverlay*> overlays_;
    std::vector<std::pair<int, KeyListener>> keyListeners_;
    int nextKeyListener_ = 1;
};

} // namespace engine
