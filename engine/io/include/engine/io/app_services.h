#pragma once
// Application services: seedable random integers, the running platform's name, internet
// reachability and the application-exit notification (the wall clock is the runtime's:
// engine::Runtime::wallClock()). Everything here is
// settable so tests, the headless runner and the SDK stand-ins can play any device. Used from
// the main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Pseudo-random generator (xoshiro256**, seeded through splitmix64). Its sequence for a seed is
/// the same on every platform, compiler and standard library, so seeded runs replay exactly.
class Random {
public:
    /// Seed used when nothing else seeds the generator.
    static constexpr uint64_t kDefaultSeed = 0x6e6176616c626174ull;

    explicit Random(uint64_t seed = kDefaultSeed) { Seed(seed); }
    /// Restarts the sequence from `seed`.
    void Seed(uint64_t seed);
    /// The next raw 64-bit value.
    uint64_t Next();
    /// A uniform integer in [minInclusive, maxExclusive); returns minInclusive when the two are
    /// equal. maxExclusive below minInclusive is a programmer error.
    int RandomRange(int minInclusive, int maxExclusive);
    /// The generator's position in its sequence (for state hashes: two runs that drew the same
    /// values from the same seed are in the same state).
    const uint64_t (&state() const)[4] { return state_; }

private:
    uint64_t state_[4];
};

/// The run's view of the device it runs on. The defaults describe this desktop build:
/// platform "Linux", internet reachable.
class AppServices {
public:
    /// Platform names the game and the SDK stand-ins compare against.
    static constexpr const char* kLinux = "Linux";
    static constexpr const char* kAndroid = "Android";
    static constexpr const char* kIos = "iOS";

    /// Restarts the shared random sequence from `seed`.
    void Seed(uint64_t seed) { random_.Seed(seed); }
    /// A uniform integer in [minInclusive, maxExclusive) from the shared sequence.
    int RandomRange(int minInclusive, int maxExclusive) {
        return random_.RandomRange(minInclusive, maxExclusive);
    }
    /// The shared generator itself, for code that wants raw values.
    Random& Rng() { return random_; }

    /// The running platform's name (kLinux, kAndroid, kIos or any other).
    const std::string& Platform() const { return platform_; }
    /// Makes the application act as running on `name`.
    void SetPlatform(std::string name) { platform_ = std::move(name); }

    /// False while the device reports no route to the internet.
    bool IsInternetReachable() const { return internetReachable_; }
    /// Sets what IsInternetReachable reports.
    void SetInternetReachable(bool reachable) { internetReachable_ = reachable; }

    /// Adds a callback run once at application exit, after those added earlier; returns an id
    /// for UnsubscribeExit. A callback added after the exit notification never runs.
    int SubscribeExit(std::function<void()> callback);
    /// Removes a callback added by SubscribeExit; unknown ids are ignored.
    void UnsubscribeExit(int id);
    /// Runs every exit callback in subscription order, the first time only. Callbacks added
    /// while it runs are run after the others.
    void NotifyExit();
    /// True once NotifyExit has run.
    bool HasExited() const { return exited_; }

    /// Back to the defaults: default seed, "Linux", reachable, no callbacks.
    void Reset() { *this = AppServices(); }

private:
    struct ExitCallback {
        int id;
        std::function<void()> callback;
    };

    Random random_;
    std::string platform_ = kLinux;
    bool internetReachable_ = true;
    std::vector<ExitCallback> exitCallbacks_;
    int nextExitId_ = 1;
    bool exited_ = false;
    bool notifying_ = false;
};

/// The run's application services: created on first use in the runtime running on this thread,
/// destroyed with it (each run starts from the defaults). Asserts when no runtime is running.
AppServices& App();

} // namespace engine
