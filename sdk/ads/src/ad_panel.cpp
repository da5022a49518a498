/*
 * Draws the open ad and turns pointer input into SDK calls. Drawing and hit testing both take
 * their rectangles from LayoutFor with the caller's screen size, so the buttons react exactly
 * where they are seen. The SDK owns the ad's state: the panel reads the open ad and the clock on
 * each call and answers through CloseShownAd or ClickShownAd, whose effects follow at the SDK's
 * next Update. Only the button under the current press is remembered between calls.
 */
#include "sdk/ads/ad_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sdk::ads {
namespace {

constexpr engine::Color kBackdrop{0.02f, 0.04f, 0.08f, 0.94f};
constexpr engine::Color kCard{0.95f, 0.96f, 0.98f, 1.0f};
constexpr engine::Color kBanner{0.13f, 0.36f, 0.75f, 1.0f};
constexpr engine::Color kInk{0.10f, 0.12f, 0.16f, 1.0f};
constexpr engine::Color kMuted{0.40f, 0.44f, 0.50f, 1.0f};
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kGreen{0.16f, 0.62f, 0.30f, 1.0f};
constexpr engine::Color kCloseButton{0.20f, 0.22f, 0.26f, 0.95f};
constexpr engine::Color kVisited{0.62f, 0.66f, 0.72f, 1.0f};

engine::OverlayRect Centered(float centerX, float top, float width, float height) {
    return {centerX - width / 2, top, width, height};
}

} // namespace

AdPanel::Layout AdPanel::LayoutFor(engine::Vec2 screen) {
    Layout l;
    // The smaller ratio makes the design fit both ways: 1080 x 2400 gives min(1, 1.25) = 1, and
    // the 1180-high card starts at (2400 - 1180) / 2 = 610.
    l.scale = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
    const float s = l.scale;
    const float cx = screen.x / 2;
    const float cardHeight = 1180 * s;
    l.card = Centered(cx, (screen.y - cardHeight) / 2, 920 * s, cardHeight);
    l.visitButton = Centered(cx, l.card.y + cardHeight - 220 * s, 640 * s, 130 * s);
    l.closeButton = {screen.x - 300 * s, 60 * s, 250 * s, 110 * s};
    return l;
}

int AdPanel::SecondsLeft() const {
    const auto& ad = sdk_.CurrentShownAd();
    if (!ad) return 0;
    const double left = sdk_.Settings().adDurationSeconds - (sdk_.Now() - ad->displayedAtSeconds);
    // Subtracting 1e-9 keeps rounding noise from adding a second: 2.0000000001 left reads 2, not
    // 3, while 2.5 still reads 3.
    return left > 0 ? static_cast<int>(std::ceil(left - 1e-9)) : 0;
}

void AdPanel::Draw(engine::OverlayPainter& painter, engine::Vec2 screen) {
    const auto& ad = sdk_.CurrentShownAd();
    if (!ad) return;
    const Layout l = LayoutFor(screen);
    const float s = l.scale;
    const float cx = l.card.Center().x;
    const bool rewarded = ad->kind == AdKind::Rewarded;
    const int left = SecondsLeft();

    painter.FillRect({0, 0, screen.x, screen.y}, kBackdrop);
    painter.FillRect(l.card, kCard, 36 * s);
    painter.FillRect({l.card.x, l.card.y, l.card.width, 150 * s}, kBanner, 36 * s);
    // This plain strip covers the banner's rounded lower corners, so the banner ends in a straight
    // edge across the card.
    painter.FillRect({l.card.x, l.card.y + 110 * s, l.card.width, 40 * s}, kBanner);
    painter.Text("SIMULATED AD NETWORK", {cx, l.card.y + 75 * s}, 44 * s, kWhite, true);

    painter.Text(rewarded ? "Rewarded ad" : "Interstitial ad", {cx, l.card.y + 260 * s}, 76 * s,
                 kInk, true);
    painter.Text("ad unit \"" + ad->adUnitId + "\"", {cx, l.card.y + 345 * s}, 34 * s, kMuted);

    if (left > 0) {
        painter.Text(std::to_string(left), {cx, l.card.y + 560 * s}, 220 * s, kBanner, true);
        painter.Text(rewarded ? "seconds until your reward" : "seconds left",
                     {cx, l.card.y + 720 * s}, 44 * s, kInk);
        if (rewarded)
            painter.Text("Closing now forfeits the reward", {cx, l.card.y + 790 * s}, 34 * s,
                         kMuted);
    } else {
        painter.Text(rewarded ? "Reward earned" : "Ad finished", {cx, l.card.y + 580 * s}, 90 * s,
                     kGreen, true);
        painter.Text("Close the ad to go back to the game", {cx, l.card.y + 700 * s}, 40 * s, kInk);
    }

    if (rewarded) {
        painter.FillRect(l.visitButton, ad->clicked ? kVisited : kBanner, 28 * s);
        painter.Text(ad->clicked ? "Visited" : "Visit advertiser", l.visitButton.Center(), 52 * s,
                     kWhite, true);
    }
    painter.FillRect(l.closeButton, kCloseButton, 55 * s);
    painter.Text("Close", l.closeButton.Center(), 52 * s, kWhite, true);
}

AdPanel::Button AdPanel::ButtonAt(engine::Vec2 point, engine::Vec2 screen) const {
    const Layout l = LayoutFor(screen);
    if (l.closeButton.Contains(point)) return Button::Close;
    const auto& ad = sdk_.CurrentShownAd();
    // Visit reacts only when Draw shows it, on a rewarded ad; elsewhere the same spot counts as no
    // button.
    if (ad && ad->kind == AdKind::Rewarded && l.visitButton.Contains(point)) return Button::Visit;
    return Button::None;
}

void AdPanel::OnPointer(const engine::PointerState& pointer, engine::Vec2 screen) {
    // The press is stored before the release is looked at, so a tap that begins and ends in one
    // call still counts. A press outside the buttons stores None.
    if (pointer.pressed) pressed_ = ButtonAt(pointer.position, screen);
    if (!pointer.released) return;
    const Button pressed = pressed_;
    // Cleared before the checks below, so a release that is ignored cannot leave a button armed
    // for the next one.
    pressed_ = Button::None;
    if (pressed == Button::None || ButtonAt(pointer.position, screen) != pressed) return;
    // The countdown as displayed decides the reward: with 0.4 s left SecondsLeft gives 1, so
    // closing passes false and the reward is forfeited.
    if (pressed == Button::Close)
        sdk_.CloseShownAd(SecondsLeft() == 0);
    else
        sdk_.ClickShownAd();
}

} // namespace sdk::ads
