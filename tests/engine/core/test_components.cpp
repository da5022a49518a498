/*
 * Holds the storage behind the shared journal, the two Probe routines that suspend between
 * entries, and the registration that makes Probe's methods callable by name.
 */
#include "test_components.h"

namespace coretest {

std::vector<std::string>& Journal() {
    // Built on first use and kept until the process ends, so entries carry over between tests
    // unless cleared.
    static std::vector<std::string> j;
    return j;
}

std::string JournalText() {
    std::string s;
    for (auto& e : Journal())
        s += (s.empty() ? "" : " ") + e;
    return s;
}

engine::Routine Probe::Counter(int steps) {
    for (int i = 0; i < steps; ++i) {
        Journal().push_back(tag + ".step" + std::to_string(i) + "@" +
                            std::to_string(runtime().time().frameCount));
        // Suspends after the last step too, so the routine ends one resume after its final entry.
        co_await engine::NextFrame{};
    }
}

engine::Routine Probe::Waiter() {
    Journal().push_back(tag + ".wait@" + std::to_string(runtime().time().frameCount));
    co_await engine::WaitSeconds{0.5};
    Journal().push_back(tag + ".woke@" + std::to_string(runtime().time().frameCount));
}

NB_DEFINE_COMPONENT(Probe, NB_METHOD(Probe, Ping), NB_METHOD(Probe, PingArg),
                    NB_METHOD(Probe, CancelSelf), NB_METHOD(Probe, Counter),
                    NB_METHOD(Probe, Waiter))
NB_DEFINE_COMPONENT_PRIORITY(Early, -100)

} // namespace coretest
