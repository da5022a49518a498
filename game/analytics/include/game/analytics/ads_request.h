#pragma once
// One request to show an ad: where in the game it was asked for and whom to call back. The ads
// manager keeps at most one, shared by both kinds of ad; each callback may be empty, and an empty
// callback is skipped.

#include <functional>
#include <string>

namespace Quelbo::Analytics {

struct AdsRequest {
    using Callback = std::function<void()>;

    std::string Placement;      ///< the caller's name for the place that asked for the ad
    Callback SuccessCallback;   ///< the rewarded ad granted its reward
    Callback DismissedCallback; ///< the rewarded ad was closed before its reward
    Callback ErrorCallback;     ///< the rewarded ad failed to display
    Callback HiddenCallback;    ///< the interstitial was closed
};

} // namespace Quelbo::Analytics
