#include "engine/io/app_services.h"

#include "engine/core/assert.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

void Random::Seed(uint64_t seed) {
    // splitmix64 spreads any seed (0 included) over the whole state, which is then never all 0.
    for (auto& word : state_)
        word = SplitMix64(seed);
}

uint64_t Random::Next() {
    const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int Random::RandomRange(int minInclusive, int maxExclusive) {
    NB_ASSERT(minInclusive <= maxExclusive, "RandomRange needs minInclusive <= maxExclusive");
    const uint64_t span =
        static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - int64_t{minInclusive});
    if (span == 0) return minInclusive;
    // Values below `threshold` would make some results more likely than others; they are
    // drawn again (fewer than one draw in 2^32 for any int span).
    const uint64_t threshold = (0 - span) % span;
    uint64_t x = Next();
    while (x < threshold)
        x = Next();
    return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(x % span));
}

int AppServices::SubscribeExit(std::function<void()> callback) {
    const int id = nextExitId_++;
    if (exited_ && !notifying_) return id; // the exit has happened; nothing will run it
    exitCallbacks_.push_back({id, std::move(callback)});
    return id;
}

void AppServices::UnsubscribeExit(int id) {
    // Emptied rather than erased, so NotifyExit may be walking the list while this runs.
    for (auto& entry : exitCallbacks_)
        if (entry.id == id) entry.callback = nullptr;
}

void AppServices::NotifyExit() {
    if (exited_) return;
    exited_ = true;
    notifying_ = true;
    for (size_t i = 0; i < exitCallbacks_.size(); ++i) {
        // A copy, since a callback may subscribe and so move the list.
        auto callback = exitCallbacks_[i].callback;
        if (callback) callback();
    }
    notifying_ = false;
    exitCallbacks_.clear();
}

namespace {
// The run's application services, held by the running runtime.
struct RunAppServices final : RuntimeService {
    AppServices services;
};
} // namespace

AppServices& App() {
    return Runtime::RunService<RunAppServices>().services;
}

} // namespace engine
