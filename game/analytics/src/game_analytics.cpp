/*
 * Turns game events into named parameter lists and hands them to the analytics SDK. Each event
 * method fills an EventParameters in a fixed order and passes it to Report, the one place that
 * talks to the SDK. SendLevelStart also remembers its parameters, in memory and as text in the
 * preference store. VideoAdsWatch adds them to its own event, getting them through
 * GetLastLevelStartParams.
 */
#include "game/analytics/game_analytics.h"

#include "engine/core/runtime.h"
#include "engine/io/log.h"
#include "sdk/analytics/analytics_sdk.h"

#include <string_view>

namespace Quelbo::Analytics {
namespace {

using sdk::analytics::ParamValue;

template <class E> ParamValue Name(E value) {
    return std::string(MemberName(value));
}

// Gives the number 1 or 0, while FlagText gives a word. Events use both forms: "level_random" is a
// number and "connection" is text, so swapping the helpers changes what is reported.
ParamValue Flag01(bool value) {
    return int32_t{value ? 1 : 0};
}

ParamValue FlagText(bool value) {
    return std::string(value ? "true" : "false");
}

} // namespace

namespace {
// The run's reporter, held by the running runtime.
struct RunReporter final : engine::RuntimeService {
    GameAnalytics reporter;
};
} // namespace

// The remembered level start and the warning flag are members of this reporter, so they last as
// long as the run's service does.
GameAnalytics& GameAnalytics::Instance() {
    return engine::Runtime::RunService<RunReporter>().reporter;
}

// The in-memory store is created whatever `store` is, null included.
GameAnalytics::GameAnalytics(engine::PreferenceStore* store)
    : store_(store), ownStore_(engine::PreferenceStore::InMemory()) {}

// Changes only where later reads and writes go. A level start already remembered in
// lastLevelParams still wins over text held by the new store.
void GameAnalytics::SetPreferenceStore(engine::PreferenceStore* store) {
    store_ = store;
}

void GameAnalytics::SendLevelStart(int32_t level_number, const std::string& level_name,
                                   int32_t level_count, int32_t level, int32_t level_loop,
                                   bool level_random, LevelDifficult level_diff,
                                   LevelType level_type) {
    // Shared rather than a plain local, because a caller of GetLastLevelStartParams may still hold
    // this list when the next level start replaces lastLevelParams.
    auto params = std::make_shared<EventParameters>();
    params->Add("level_number", level_number);
    params->Add("level_name", level_name);
    params->Add("level_count", level_count);
    params->Add("level", level);
    params->Add("level_diff", Name(level_diff));
    params->Add("level_loop", level_loop);
    params->Add("level_random", Flag01(level_random));
    params->Add("level_type", Name(level_type));

    lastLevelParams = params;
    // The text copy serves a later run: lastLevelParams is empty there until its first level
    // start, and the stored text stands in for it.
    Store().SetString(LAST_LEVEL_START_KEY, FormatLevelStartText(*params));
    Report("level_start", *params, true);
}

// Leaves lastLevelParams alone, so an ad watched after the finish still carries the start
// parameters of the level just played.
void GameAnalytics::SendLevelFinish(int32_t level_number, const std::string& level_name,
                                    int32_t level_count, int32_t level, int32_t level_loop,
                                    LevelResult level_result, int32_t time, int32_t progress,
                                    bool level_random, LevelDifficult level_diff,
                                    LevelType level_type, int32_t continueCount) {
    EventParameters params;
    params.Add("level_number", level_number);
    params.Add("level_name", level_name);
    params.Add("level_count", level_count);
    params.Add("level", level);
    params.Add("level_diff", ToEnumValue(level_diff));
    params.Add("level_loop", level_loop);
    params.Add("level_random", Flag01(level_random));
    params.Add("level_type", Name(level_type));
    params.Add("result", ToEnumValue(level_result));
    params.Add("time", time);
    params.Add("progress", progress);
    // A count of 0 or less leaves the parameter out altogether instead of sending a zero.
    if (continueCount >= 1) params.Add("continue", continueCount);
    Report("level_finish", params, true);
}

namespace {
/// The four parameters every ad event starts with, in their order.
EventParameters AdParams(ParamValue adType, const std::string& placement, ParamValue result,
                         bool connection) {
    EventParameters params;
    params.Add("ad_type", adType);
    params.Add("placement", placement);
    params.Add("result", result);
    params.Add("connection", FlagText(connection));
    return params;
}
} // namespace

void GameAnalytics::VideoAdsAvailable(AdType type, const std::string& placement, AdResult result,
                                      bool connection) {
    EventParameters params = AdParams(Name(type), placement, Name(result), connection);
    Report("video_ads_available", params, false);
}

void GameAnalytics::VideoAdsStarted(AdType type, const std::string& placement, StartAdResult result,
                                    bool connection) {
    EventParameters params = AdParams(Name(type), placement, Name(result), connection);
    Report("video_ads_started", params, false);
}

void GameAnalytics::VideoAdsWatch(AdType type, const std::string& placement, AdWatchResult result,
                                  bool connection) {
    EventParameters params = AdParams(Name(type), placement, Name(result), connection);
    // A restored key that repeats one of the four above (only a hand-edited store can hold
    // one) keeps the ad's own value.
    const auto last = GetLastLevelStartParams(); // held: the loop must not outlive the map
    // The ad's four parameters are already in the list, so the level's follow them and cannot
    // displace them.
    for (const auto& [key, value] : *last)
        params.Add(key, value);
    Report("video_ads_watch", params, false);
}

void GameAnalytics::SkinUnlock(SkinType type, const std::string& skinName, UnlockType unlockType) {
    EventParameters params;
    params.Add("skin_type", Name(type));
    params.Add("skin_name", skinName);
    params.Add("unlock_type", Name(unlockType));
    Report("skin_unlock", params, false);
}

void GameAnalytics::RateUs(RateUsReason reason, int32_t stars) {
    EventParameters params;
    params.Add("show_reason", Name(reason));
    params.Add("rate_result", stars);
    Report("rate_us", params, false);
}

// Looks in memory first, then in the stored text, then takes the defaults, so the result is never
// null. Parsed text is not kept in lastLevelParams: until the first level start each call reads
// and parses the store again.
std::shared_ptr<const EventParameters> GameAnalytics::GetLastLevelStartParams() {
    if (lastLevelParams) return lastLevelParams;
    const std::string text = Store().GetString(LAST_LEVEL_START_KEY, "");
    if (text.empty()) return std::make_shared<const EventParameters>(DefaultLevelStartParams());
    std::string skipped;
    auto params = std::make_shared<const EventParameters>(ParseLevelStartText(text, &skipped));
    // The parse repeats on each call before a level start, so the flag limits the warning to one
    // per reporter.
    if (!skipped.empty() && !badTextLogged_) {
        engine::Log::Warning(
            std::string("GameAnalytics: preference \"") + LAST_LEVEL_START_KEY +
            "\" holds an entry that is not a new key=value (first: \"" + skipped +
            "\"); such entries are skipped until the next level start rewrites it");
        badTextLogged_ = true;
    }
    return params;
}

// Writes a space between key and value and ends each pair with ";", so five stars in RateUs show
// as "rate_result 5;". This is for reading only; the form that is parsed back comes from
// FormatLevelStartText.
void GameAnalytics::DebugLogEventsData(const std::string& name, const EventParameters& eventData) {
    std::string line = "SendEvent: " + name + ": ";
    for (const auto& [key, value] : eventData) {
        line += key;
        line += ' ';
        line += sdk::analytics::ToText(value);
        line += ';';
    }
    engine::Log::Info(line);
}

// Puts ";" between entries but not after the last: level 3 and level_loop 0 give
// "level=3;level_loop=0". ParseLevelStartText reads this form, so the two must change together.
std::string GameAnalytics::FormatLevelStartText(const EventParameters& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        if (!text.empty()) text += ';';
        text += key;
        text += '=';
        text += sdk::analytics::ToText(value);
    }
    return text;
}

// Keeps the good entries and reports only the first bad one. For "level=3;;=x;foo;level=4" it
// keeps level=3, passes over the empty piece silently, and skips "=x", "foo" and the repeated key;
// `firstSkipped` ends as "=x".
EventParameters GameAnalytics::ParseLevelStartText(const std::string& text,
                                                   std::string* firstSkipped) {
    EventParameters params;
    if (firstSkipped) firstSkipped->clear();
    auto skip = [&](std::string_view piece) {
        if (firstSkipped && firstSkipped->empty()) *firstSkipped = std::string(piece);
    };
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view piece = rest.substr(0, end);
        // The test for npos is needed: npos + 1 wraps to 0, so the last piece would be taken again
        // and the loop would never end.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            skip(piece);
            continue;
        }
        // Cut at every "=": the second part is the value, any further parts are dropped.
        std::string_view value = piece.substr(eq + 1);
        // Without a second "=", find gives npos and the whole value stays. "a=b=c" gives key "a"
        // and value "b", and "a=" gives an empty value.
        value = value.substr(0, value.find('='));
        // The pieces are views into `text`, so key and value are copied into strings that can
        // outlive it. Numbers come back as text here; their type is not restored.
        if (!params.Add(std::string(piece.substr(0, eq)), std::string(value))) skip(piece);
    }
    return params;
}

// Uses the same eight keys in the same order as SendLevelStart, so an ad watched before any level
// start still reports every level key. A key added there belongs here too.
EventParameters GameAnalytics::DefaultLevelStartParams() {
    EventParameters params;
    params.Add("level_number", int32_t{0});
    params.Add("level_name", std::string("empty"));
    params.Add("level_count", int32_t{0});
    params.Add("level", int32_t{0});
    params.Add("level_diff", ToEnumValue(LevelDifficult::standard));
    params.Add("level_loop", int32_t{0});
    params.Add("level_random", int32_t{0});
    params.Add("level_type", ToEnumValue(LevelType::normal));
    return params;
}

void GameAnalytics::Report(const std::string& name, const EventParameters& params,
                           bool sendBuffer) {
    DebugLogEventsData(name, params);
    auto& analytics = sdk::analytics::AnalyticsSdk::Instance();
    // Comes before the buffer is sent, so that a level event can go out with that same send.
    analytics.ReportEvent(name, params);
    if (sendBuffer) analytics.SendEventsBuffer();
}

} // namespace Quelbo::Analytics
