#pragma once
// The simulated ad network and the frame counter of one run of the game.
//
// AdsRun starts the ad SDK afresh for the run: the network's fill rate, load latency, display
// failure share, early-close share and click share from --ads-fill, --ads-latency, --ads-fail,
// --ads-early-close and --ads-click (the SDK's defaults otherwise), its random sequence from
// --seed, its traffic log from --ads-log, and requests timed by the runtime's unscaled clock.
// After every frame it delivers the SDK's notifications due by then. --show-fps shows the frame
// counter.
//
// In the window, shown ads wait for the player: the simulated network's panel covers the window
// (a countdown and a close button; closing early is a dismissal), game time stands still while
// it is open, and the F key shows or hides the frame counter. Headless runs close each ad by
// themselves after its duration, watched to the end or early by the early-close share.
// Everything is undone when the AdsRun ends, so a run inside a test process leaves nothing
// behind. Main thread only.

#include <memory>
#include <optional>

namespace engine {
class Runtime;
}
namespace sdk::ads {
class AdPanel;
struct SimulationSettings;
} // namespace sdk::ads

namespace app {

struct GameOptions;

/// The simulated ad network's settings a run is given (--ads-fill, --ads-latency, --ads-fail,
/// --ads-early-close, --ads-click), as the command line and a recording's header hold them;
/// each one absent leaves the network's default.
struct AdsOptions {
    std::optional<double> fill;       ///< share of loads that find an ad, 0..1
    std::optional<double> latency;    ///< seconds from a load request to its answer, 0..3600
    std::optional<double> fail;       ///< share of shown ads that fail to display, 0..1
    std::optional<double> earlyClose; ///< share of rewarded ads closed before the reward, 0..1
    std::optional<double> click;      ///< share of rewarded ads clicked, 0..1
    bool operator==(const AdsOptions&) const = default;
};

/// The simulated network that `ads` asks for; `window` keeps shown ads open until the player
/// closes them.
sdk::ads::SimulationSettings AdNetworkSettings(const AdsOptions& ads, bool window);

class AdsRun {
public:
    /// Resets and sets up the shared ad SDK for a run on `runtime` (which must outlive this).
    AdsRun(const GameOptions& options, engine::Runtime& runtime);
    /// Takes the panel and the key listener away, hides the counter and resets the SDK.
    ~AdsRun();
    AdsRun(const AdsRun&) = delete;
    AdsRun& operator=(const AdsRun&) = delete;

    /// After each frame: delivers the SDK's notifications due by the frame's unscaled time and
    /// holds game time still while an ad covers the window.
    void AfterFrame();

private:
    engine::Runtime& runtime_;
    std::unique_ptr<sdk::ads::AdPanel> panel_; // window runs only
    int keyListener_ = 0;
    bool paused_ = false;   // game time is held for an open ad
    float pausedScale_ = 1; // the time scale to give back
};

} // namespace app
