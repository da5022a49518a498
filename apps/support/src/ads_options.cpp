/*
 * Sets up the simulated ad network for one run and keeps it in step with the game. The constructor
 * resets the shared AdSdk instance and gives it settings, seed and clock; AfterFrame then updates
 * it and stops the game's time while an ad panel covers the window. The destructor undoes all
 * this, so the runtime must outlive the AdsRun. A headless run has no panel, so its time is never
 * stopped here.
 */
#include "apps/support/ads_options.h"

#include <fmt/format.h>

#include "apps/support/game_options.h"
#include "apps/support/input_driver.h"
#include "engine/core/runtime.h"
#include "engine/io/app_services.h"
#include "engine/io/log.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/screen_overlay.h"
#include "game/world/ufps.h"
#include "sdk/ads/ad_panel.h"
#include "sdk/ads/ad_sdk.h"

namespace app {

// An option that was not given leaves the network's own default in place. Early closing is the
// complement of watching to the end: 0.25 gives a watchToEndRate of 0.75.
sdk::ads::SimulationSettings AdNetworkSettings(const AdsOptions& ads, bool window) {
    sdk::ads::SimulationSettings s;
    if (ads.fill) s.fillRate = *ads.fill;
    if (ads.latency) s.loadLatencySeconds = *ads.latency;
    if (ads.fail) s.displayFailureRate = *ads.fail;
    if (ads.earlyClose) s.watchToEndRate = 1.0 - *ads.earlyClose;
    if (ads.click) s.clickRate = *ads.click;
    s.manualClose = window;
    return s;
}

AdsRun::AdsRun(const GameOptions& options, engine::Runtime& runtime) : runtime_(runtime) {
    // Any platform but the headless one is a window; the input driver wraps the one in use.
    engine::Platform* platform = &runtime.platform();
    // Without this step a driver around a headless platform would be taken for a window.
    if (auto* driver = dynamic_cast<InputDriver*>(platform)) platform = &driver->inner();
    const bool window = dynamic_cast<engine::HeadlessPlatform*>(platform) == nullptr;
    auto& sdk = sdk::ads::AdSdk::Instance();
    sdk.Reset();
    sdk.SetSettings(AdNetworkSettings(options.ads, window));
    sdk.SetSeed(options.seed.value_or(engine::Random::kDefaultSeed));
    sdk.SetTrafficLog(options.adsLog);
    // Unscaled, because AfterFrame sets the time scale to 0 under an ad, and a scaled clock would
    // then stand still. The runtime is held by reference.
    sdk.SetClock([&runtime] { return runtime.time().unscaledTime; });
    if (options.adsLog) {
        const auto& s = sdk.Settings();
        engine::Log::Info(fmt::format(
            "AdSdk: simulated network: fill rate {:.2f}, load latency {:.2f} s, display failures "
            "{:.2f}, early closes {:.2f}, clicks {:.2f}, ads last {:.1f} s{}",
            s.fillRate, s.loadLatencySeconds, s.displayFailureRate, 1.0 - s.watchToEndRate,
            s.clickRate, s.adDurationSeconds, window ? ", closed by the player" : ""));
    }

    UFPS::SetShown(options.showFps);
    if (window) {
        auto& overlays = runtime.Service<engine::ScreenOverlays>();
        panel_ = std::make_unique<sdk::ads::AdPanel>(sdk);
        overlays.Add(*panel_);
        keyListener_ = overlays.AddKeyListener([](char key) {
            if (key == 'f') UFPS::SetShown(!UFPS::Shown());
        });
    }
}

AdsRun::~AdsRun() {
    if (auto* overlays = runtime_.FindService<engine::ScreenOverlays>()) {
        // The overlays were given a reference to the panel, so it is taken out while `panel_`
        // still owns it.
        if (panel_) overlays->Remove(*panel_);
        overlays->RemoveKeyListener(keyListener_);
    }
    if (paused_) runtime_.SetTimeScale(pausedScale_);
    UFPS::SetShown(false);
    sdk::ads::AdSdk::Instance().Reset();
}

void AdsRun::AfterFrame() {
    sdk::ads::AdSdk::Instance().Update(runtime_.time().unscaledTime);
    // On a phone a full-screen ad sends the game to the background; here the game's clock
    // stops instead, so a level is not lost while the player watches.
    const bool covered = panel_ && panel_->Covers();
    // Acts only when the cover comes or goes. Without `paused_`, the second covered frame would
    // save the scale 0 and the game would never resume; as it is, a scale of 1 goes to 0 and back
    // to 1.
    if (covered && !paused_) {
        pausedScale_ = runtime_.time().timeScale;
        runtime_.SetTimeScale(0);
        paused_ = true;
    } else if (!covered && paused_) {
        runtime_.SetTimeScale(pausedScale_);
        paused_ = false;
    }
}

} // namespace app
