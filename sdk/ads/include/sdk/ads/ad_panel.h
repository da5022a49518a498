#pragma once
// The simulated network's full-screen ad, as the window shows it: a dark backdrop and a card with
// the network's name, the kind of ad, its ad unit, a countdown of the ad's duration and, for a
// rewarded ad, a "Visit advertiser" button (a click); a "Close" button at the top right ends it.
// Closing a rewarded ad before its countdown is over is a dismissal (no reward); closing it after
// grants the reward. An interstitial just ends.
//
// The panel covers the screen from the ad's displayed notification to its hidden one; it reads
// the SDK's open ad and clock, so it works in the SDK's manual-close mode, where the open ad waits
// for the viewer. Buttons act on release, when the press began on the same button. Layout is in
// screen pixels (origin top left, Y down) for a portrait screen, scaled to its size.

#include "engine/platform/screen_overlay.h"
#include "sdk/ads/ad_sdk.h"

namespace sdk::ads {

class AdPanel final : public engine::ScreenOverlay {
public:
    /// Where the panel's parts lie on a screen.
    struct Layout {
        engine::OverlayRect card;        ///< the ad's card, centred
        engine::OverlayRect closeButton; ///< top right of the screen
        engine::OverlayRect visitButton; ///< lower part of the card (rewarded ads only)
        float scale = 1;                 ///< pixels per unit of a 1080 x 1920 screen
    };

    /// A panel for `sdk`'s open ad (the SDK must outlive it).
    explicit AdPanel(AdSdk& sdk = AdSdk::Instance()) : sdk_(sdk) {}

    /// The layout on a screen of `screenSize` pixels.
    static Layout LayoutFor(engine::Vec2 screenSize);
    /// Seconds left of the open ad's countdown, rounded up to whole seconds; 0 once it is over
    /// or when no ad is open.
    int SecondsLeft() const;

    /// True while the SDK has an ad open.
    bool Covers() const override { return sdk_.CurrentShownAd().has_value(); }
    /// Draws the backdrop, the card, the countdown and the buttons.
    void Draw(engine::OverlayPainter& painter, engine::Vec2 screenSize) override;
    /// Presses and releases on the buttons: close (early or after the countdown) and visit.
    void OnPointer(const engine::PointerState& pointer, engine::Vec2 screenSize) override;

private:
    enum class Button { None, Close, Visit };
    Button ButtonAt(engine::Vec2 point, engine::Vec2 screenSize) const;

    AdSdk& sdk_;
    Button pressed_ = Button::None; // the button the current press began on
};

} // namespace sdk::ads
