/*
 * Measures the seconds between calls on the steady clock: 0 at the first call, then capped at
 * maxDelta_.
 */
#include "engine/core/time.h"

namespace engine {

double RealClock::NextDelta() {
    auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0;
    }
    double d = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return d > maxDelta_ ? maxDelta_ : d;
}

} // namespace engine
