#pragma once
// The analytics reporter: the one place where the game reports analytics events. Each event
// builds a fresh parameter map in a fixed order, writes one "SendEvent: <name>: key value;..."
// line to the log and hands that same map to the analytics SDK; the two level events also ask
// the SDK to send its buffer.
//
// The parameters of the last level start are kept in memory and, as "key=value;key=value" text,
// in the preference store under "lastLevelStartParams", so every "video_ads_watch" carries the
// context of the level started last, also after a restart (then every value comes back as text).
//
// One instance for the run (Instance), held by the running runtime and never replaced within it.
// It reads and writes the preference store set with SetPreferenceStore; until one is set it uses
// a store of its own that lives in memory only. Main thread only.

#include "engine/io/preference_store.h"
#include "game/analytics/analytics_types.h"
#include "sdk/analytics/event_parameters.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quelbo::Analytics {

using EventParameters = sdk::analytics::EventParameters;

class GameAnalytics {
public:
    /// Preference store key of the persisted level start parameters.
    static constexpr const char* LAST_LEVEL_START_KEY = "lastLevelStartParams";

    /// The run's reporter, created on first use in the running runtime; it lives until that
    /// runtime is destroyed. Asserts when no runtime is running.
    static GameAnalytics& Instance();

    /// A reporter of its own, standing for a fresh run (tests and tools); the game uses
    /// Instance. `store` as for SetPreferenceStore.
    explicit GameAnalytics(engine::PreferenceStore* store = nullptr);
    GameAnalytics(const GameAnalytics&) = delete;
    GameAnalytics& operator=(const GameAnalytics&) = delete;

    /// Uses `store` (not owned; it must outlive its use here) for the persisted level start;
    /// nullptr goes back to the reporter's own in-memory store.
    void SetPreferenceStore(engine::PreferenceStore* store);
    /// The store in use.
    engine::PreferenceStore& Store() { return store_ ? *store_ : ownStore_; }

    /// Reports "level_start", remembers its map and persists it as text; sends the SDK buffer.
    void SendLevelStart(int32_t level_number, const std::string& level_name, int32_t level_count,
                        int32_t level, int32_t level_loop, bool level_random,
                        LevelDifficult level_diff, LevelType level_type);
    /// Reports "level_finish" (`time` in whole seconds; "continue" only when 1 or more); sends
    /// the SDK buffer. Leaves the remembered level start alone.
    void SendLevelFinish(int32_t level_number, const std::string& level_name, int32_t level_count,
                         int32_t level, int32_t level_loop, LevelResult level_result, int32_t time,
                         int32_t progress, bool level_random, LevelDifficult level_diff,
                         LevelType level_type, int32_t continueCount);
    /// Reports "video_ads_available".
    void VideoAdsAvailable(AdType type, const std::string& placement, AdResult result,
                           bool connection);
    /// Reports "video_ads_started".
    void VideoAdsStarted(AdType type, const std::string& placement, StartAdResult result,
                         bool connection);
    /// Reports "video_ads_watch": the four ad parameters, then the last level start parameters.
    void VideoAdsWatch(AdType type, const std::string& placement, AdWatchResult result,
                       bool connection);
    /// Reports "skin_unlock".
    void SkinUnlock(SkinType type, const std::string& skinName, UnlockType unlockType);
    /// Reports "rate_us".
    void RateUs(RateUsReason reason, int32_t stars);

    /// The last level start of this run (the very map that was reported); before one, a new
    /// map read from the persisted text (all values as text), or the defaults when there is none.
    std::shared_ptr<const EventParameters> GetLastLevelStartParams();
    /// Writes the event's log line: "SendEvent: <name>: " then "<key> <value>;" per entry.
    void DebugLogEventsData(const std::string& name, const EventParameters& eventData);

    /// The persisted text of a level start map: "key=value" entries joined by ";".
    static std::string FormatLevelStartText(const EventParameters& params);
    /// The map that a persisted text stands for, every value a text. Pieces without "=", with an
    /// empty key or with a key already seen are skipped; `firstSkipped`, when given, receives the
    /// first skipped piece (empty when none).
    static EventParameters ParseLevelStartText(const std::string& text,
                                               std::string* firstSkipped = nullptr);
    /// The map returned before any level start when nothing is persisted.
    static EventParameters DefaultLevelStartParams();

private:
    void Report(const std::string& name, const EventParameters& params, bool sendBuffer);

    std::shared_ptr<const EventParameters> lastLevelParams; // absent until the first level start
    engine::PreferenceStore* store_ = nullptr;
    engine::PreferenceStore ownStore_;
    bool badTextLogged_ = false; // the malformed persisted text is reported once, not per read
};

} // namespace Quelbo::Analytics
