/*
 * Runs the game's event reporter against a preference file and the analytics SDK, then compares
 * the traces a call leaves: the captured log line, the text stored for the last level start, the
 * map handed to the SDK's observer, and the JSON lines the SDK writes to disk. The last level
 * start links the events, because an ad watch event appends its parameters: with their sent types
 * in the same run, as text after a restart, or as defaults when nothing is stored. Level events
 * empty the SDK's buffer while ad, skin and rating events wait in it, so the line counts depend on
 * the order of calls. The SDK is one shared instance, so the fixture resets it around each test.
 */
#include "game/analytics/game_analytics.h"

#include "engine/core/runtime.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "sdk/analytics/analytics_sdk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Quelbo::Analytics {
namespace {

namespace fs = std::filesystem;
using sdk::analytics::AnalyticsSdk;
using sdk::analytics::EnumValue;
using sdk::analytics::ParamValue;

// The literal chooses the kind of value, so {"level", 4} expects an integer and {"level", "4"}
// expects text. The restart test depends on that difference.
EventParameters Params(std::initializer_list<std::pair<const char*, ParamValue>> entries) {
    EventParameters p;
    for (const auto& [k, v] : entries)
        p.Add(k, v);
    return p;
}

// An enum value is logged by its name but sent as its number: in a level finish the log reads
// "level_diff standard" while the JSON holds "level_diff":0.
const EnumValue kStandard{"LevelDifficult", "standard", 0};
// Used for the fresh-install defaults, where level_type is an enum; a level finish carries the
// same parameter as plain text.
const EnumValue kNormal{"LevelType", "normal", 0};

// A reporter on a preference file in a temporary folder, the analytics SDK writing into the
// same folder, and every event the SDK receives kept (with the address of the map it was given).
class GameAnalyticsTest : public ::testing::Test {
protected:
    // The copy in params can be read after the call has ended. The address serves only for
    // comparing identity and must not be dereferenced, as nothing here keeps that map alive.
    struct Reported {
        std::string name;
        EventParameters params;
        const EventParameters* address;
    };

    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string rather
        // than a path or a literal.
        std::string pattern = (fs::temp_directory_path() / "nb_game_analytics_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        store = std::make_unique<engine::PreferenceStore>(dir / "preferences.json");
        analytics = std::make_unique<GameAnalytics>(store.get());
        auto& sdk = AnalyticsSdk::Instance();
        // The SDK instance outlives a single test, so it is reset before this test's folder, clock
        // and observer are installed.
        sdk.Reset();
        sdk.SetDataDirectory(dir);
        // A clock fixed at the epoch keeps the time of the run out of the results.
        sdk.SetClock([] { return std::chrono::system_clock::time_point{}; });
        // The lambda captures this fixture, so the observer must not be called once the fixture is
        // destroyed. Its entries add up until a test clears them.
        sdk.SetReportObserver([this](const std::string& name, const EventParameters& p) {
            reported.push_back({name, p, &p});
        });
    }
    void TearDown() override {
        // The reset comes while the SDK's data folder still exists; the folder is deleted only
        // afterwards.
        AnalyticsSdk::Instance().Reset();
        fs::remove_all(dir);
    }

    // Stands for quitting the game and starting it again on the same preference file.
    void Restart() {
        // The reporter was given a raw pointer to the store, so it goes first. The SDK is not
        // reset here, so its observer and any buffered events carry over.
        analytics.reset();
        store = std::make_unique<engine::PreferenceStore>(dir / "preferences.json");
        analytics = std::make_unique<GameAnalytics>(store.get());
    }

    // Keeps only lines that begin with the event prefix; searching backwards from position 0 can
    // match nowhere but the start. Other log output is ignored.
    std::vector<std::string> EventLogLines() const {
        std::vector<std::string> lines;
        for (const auto& l : log.Lines())
            if (l.rfind("SendEvent: ", 0) == 0) lines.push_back(l);
        return lines;
    }

    // Reads the file again on each call. If the SDK has written nothing yet, the stream fails to
    // open and the result is an empty list.
    std::vector<std::string> SentLines() const {
        std::ifstream in(dir / AnalyticsSdk::kFileName);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string PersistedText() const {
        return store->GetString(GameAnalytics::LAST_LEVEL_START_KEY, "<none>");
    }

    void SendStandardStart() {
        analytics->SendLevelStart(4, "Level", 4, 4, 1, false, LevelDifficult::standard,
                                  LevelType::normal);
    }

    // Members are destroyed in reverse order, so the runtime outlives the store and the reporter
    // declared below it.
    engine::Runtime rt; // the run that holds the SDK and the shared reporter
    engine::LogCapture log;
    fs::path dir;
    std::unique_ptr<engine::PreferenceStore> store;
    // Declared after the store it points to, so it is destroyed before it.
    std::unique_ptr<GameAnalytics> analytics;
    std::vector<Reported> reported;
};

TEST_F(GameAnalyticsTest, LevelStartIsLoggedPersistedAndSent) {
    struct Case {
        bool random;
        LevelDifficult diff;
        LevelType type;
        const char* logLine;
        // The pairs are joined by ';' with none at the end, unlike the log line, which closes each
        // pair with one.
        const char* persisted;
        // A start sends level_diff and level_type by name, so both appear as quoted text, and the
        // random flag becomes 0 or 1.
        const char* sentParams;
    };
    const Case cases[] = {
        {false, LevelDifficult::standard, LevelType::normal,
         "SendEvent: level_start: level_number 4;level_name Level;level_count 4;level 4;"
         "level_diff standard;level_loop 1;level_random 0;level_type normal;",
         "level_number=4;level_name=Level;level_count=4;level=4;level_diff=standard;level_loop=1;"
         "level_random=0;level_type=normal",
         R"("params":{"level_number":4,"level_name":"Level","level_count":4,"level":4,)"
         R"("level_diff":"standard","level_loop":1,"level_random":0,"level_type":"normal"}})"},
        {true, LevelDifficult::hard, LevelType::boss,
         "SendEvent: level_start: level_number 4;level_name Level;level_count 4;level 4;"
         "level_diff hard;level_loop 1;level_random 1;level_type boss;",
         "level_number=4;level_name=Level;level_count=4;level=4;level_diff=hard;level_loop=1;"
         "level_random=1;level_type=boss",
         R"("params":{"level_number":4,"level_name":"Level","level_count":4,"level":4,)"
         R"("level_diff":"hard","level_loop":1,"level_random":1,"level_type":"boss"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.persisted);
        // The log is compared as a whole list below, so the previous case's line has to go.
        log.Clear();
        analytics->SendLevelStart(4, "Level", 4, 4, 1, c.random, c.diff, c.type);
        EXPECT_EQ(EventLogLines(), std::vector<std::string>{c.logLine});
        EXPECT_EQ(PersistedText(), c.persisted);
        ASSERT_FALSE(SentLines().empty());
        // The file grows with each case, so this case's event is the last line.
        const std::string line = SentLines().back();
        // Only the tail from "params" is compared. If that text were absent, substr would throw
        // and the test would fail.
        EXPECT_EQ(line.substr(line.find("\"params\"")), c.sentParams);
        EXPECT_EQ(AnalyticsSdk::Instance().BufferedEventCount(), 0u) << "the buffer is sent";
    }
}

TEST_F(GameAnalyticsTest, LevelFinishCarriesContinueOnlyFromOne) {
    struct Case {
        int32_t continueCount;
        bool random;
        std::size_t size;
        const char* last;
    };
    // Counts 0 and -1 leave "continue" out, giving 11 parameters that end in "progress"; a count
    // of 2 adds it as the twelfth and last.
    const Case cases[] = {
        {0, false, 11, "progress"}, {-1, false, 11, "progress"}, {2, true, 12, "continue"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.continueCount);
        // Cleared so that the size check and index 0 refer to this case alone.
        reported.clear();
        analytics->SendLevelFinish(4, "Level", 4, 4, 1, LevelResult::lose, 37, 0, c.random,
                                   LevelDifficult::standard, LevelType::normal, c.continueCount);
        ASSERT_EQ(reported.size(), 1u);
        const EventParameters& p = reported[0].params;
        ASSERT_EQ(p.Size(), c.size);
        EXPECT_EQ(p.Entries().back().first, c.last);
        // In a finish the difficulty and the result are enums, while the level type is text.
        EXPECT_EQ(*p.Find("level_diff"), ParamValue(kStandard));
        EXPECT_EQ(*p.Find("result"), ParamValue(EnumValue{"LevelResult", "lose", 1}));
        EXPECT_EQ(*p.Find("level_type"), ParamValue(std::string("normal")));
        EXPECT_EQ(*p.Find("level_random"), ParamValue(int32_t{c.random ? 1 : 0}));
    }
    // These lines come from the third case, the one with random on and continue 2.
    EXPECT_EQ(EventLogLines().back(),
              "SendEvent: level_finish: level_number 4;level_name Level;level_count 4;level 4;"
              "level_diff standard;level_loop 1;level_random 1;level_type normal;result lose;"
              "time 37;progress 0;continue 2;");
    const std::string line = SentLines().back();
    EXPECT_EQ(line.substr(line.find("\"params\"")),
              R"("params":{"level_number":4,"level_name":"Level","level_count":4,"level":4,)"
              R"("level_diff":0,"level_loop":1,"level_random":1,"level_type":"normal",)"
              R"("result":1,"time":37,"progress":0,"continue":2}})");
    EXPECT_EQ(PersistedText(), "<none>") << "a finish leaves the level start alone";
    // With nothing stored and no start in this run, the defaults are returned. The maps are
    // compared by content here, not by address.
    EXPECT_EQ(*analytics->GetLastLevelStartParams(), GameAnalytics::DefaultLevelStartParams());
}

TEST_F(GameAnalyticsTest, AdWatchOnFreshInstallCarriesTheDefaults) {
    analytics->VideoAdsWatch(AdType::rewarded, "shop", AdWatchResult::watched, true);
    ASSERT_EQ(reported.size(), 1u);
    // The four ad parameters come first, with the connection flag as text, followed by the eight
    // level defaults.
    EXPECT_EQ(reported[0].params, Params({{"ad_type", "rewarded"},
                                          {"placement", "shop"},
                                          {"result", "watched"},
                                          {"connection", "true"},
                                          {"level_number", 0},
                                          {"level_name", "empty"},
                                          {"level_count", 0},
                                          {"level", 0},
                                          {"level_diff", kStandard},
                                          {"level_loop", 0},
                                          {"level_random", 0},
                                          {"level_type", kNormal}}));
    // The log prints enum names, so it would look the same if the values were text; only the map
    // comparison above tells the kinds apart.
    EXPECT_EQ(EventLogLines(),
              std::vector<std::string>{
                  "SendEvent: video_ads_watch: ad_type rewarded;placement shop;result watched;"
                  "connection true;level_number 0;level_name empty;level_count 0;level 0;"
                  "level_diff standard;level_loop 0;level_random 0;level_type normal;"});
    EXPECT_EQ(AnalyticsSdk::Instance().BufferedEventCount(), 1u) << "ad events are not sent";
}

TEST_F(GameAnalyticsTest, AfterRestartTheStoredStartComesBackAsTextUntilANewStart) {
    SendStandardStart();
    Restart();
    // The observer stayed in place through the restart and has already recorded the start, so that
    // entry is dropped.
    reported.clear();

    analytics->VideoAdsWatch(AdType::interstitial, "", AdWatchResult::canceled, false);
    ASSERT_EQ(reported.size(), 1u);
    // The stored text keeps no types, so the level number returns as "4" rather than 4 and the
    // difficulty as plain text.
    EXPECT_EQ(reported[0].params, Params({{"ad_type", "interstitial"},
                                          {"placement", ""},
                                          {"result", "canceled"},
                                          {"connection", "false"},
                                          {"level_number", "4"},
                                          {"level_name", "Level"},
                                          {"level_count", "4"},
                                          {"level", "4"},
                                          {"level_diff", "standard"},
                                          {"level_loop", "1"},
                                          {"level_random", "0"},
                                          {"level_type", "normal"}}));

    // Read afresh each time: nothing is remembered before this process's first start.
    EXPECT_NE(analytics->GetLastLevelStartParams(), analytics->GetLastLevelStartParams());
    // The new text shows up on the next read, and missing keys are not filled from the defaults:
    // one stored pair gives one parameter.
    store->SetString(GameAnalytics::LAST_LEVEL_START_KEY, "level_number=9");
    EXPECT_EQ(*analytics->GetLastLevelStartParams(), Params({{"level_number", "9"}}));

    // A start in this process: the very map it reported, values with the kinds they were sent.
    analytics->SendLevelStart(5, "Bay", 6, 7, 2, true, LevelDifficult::easy, LevelType::bonus);
    const auto last = analytics->GetLastLevelStartParams();
    EXPECT_EQ(last.get(), reported.back().address) << "not a copy";
    // After a start, repeated calls return the same pointer, whereas before it each call made a
    // new map.
    EXPECT_EQ(analytics->GetLastLevelStartParams(), last);
    reported.clear();
    analytics->VideoAdsWatch(AdType::rewarded, "p", AdWatchResult::clicked, true);
    const auto& p = reported.at(0).params;
    // Four ad parameters plus the eight of the level start.
    ASSERT_EQ(p.Size(), 12u);
    EXPECT_EQ(*p.Find("level_number"), ParamValue(int32_t{5}));
    EXPECT_EQ(*p.Find("level_random"), ParamValue(int32_t{1}));
    // The start sent its difficulty as text, so the ad event repeats it as text, not as the enum
    // found in the defaults.
    EXPECT_EQ(*p.Find("level_diff"), ParamValue(std::string("easy")));
    EXPECT_EQ(*p.Find("level_type"), ParamValue(std::string("bonus")));
}

TEST_F(GameAnalyticsTest, EveryEventLogsOneLineAndOnlyLevelEventsSendTheBuffer) {
    struct Case {
        std::function<void(GameAnalytics&)> send;
        const char* logLine;
        bool sendsBuffer;
    };
    const Case cases[] = {
        {[](GameAnalytics& a) {
             a.VideoAdsAvailable(AdType::interstitial, "", AdResult::not_available, false);
         },
         "SendEvent: video_ads_available: ad_type interstitial;placement ;result not_available;"
         "connection false;",
         false},
        {[](GameAnalytics& a) {
             a.VideoAdsStarted(AdType::rewarded, "menu", StartAdResult::cancel, true);
         },
         "SendEvent: video_ads_started: ad_type rewarded;placement menu;result cancel;"
         "connection true;",
         false},
        {[](GameAnalytics& a) { a.SkinUnlock(SkinType::head, "Pirate", UnlockType::random_coins); },
         "SendEvent: skin_unlock: skin_type head;skin_name Pirate;unlock_type random_coins;",
         false},
        {[](GameAnalytics& a) { a.RateUs(RateUsReason::new_player, 5); },
         "SendEvent: rate_us: show_reason new_player;rate_result 5;", false},
        {[](GameAnalytics& a) {
             // Negative, zero and empty arguments are reported as given, so the empty name logs as
             // "level_name ;". Only the continue count of 0 is left out.
             a.SendLevelFinish(-1, "", 0, 0, 0, LevelResult::leave, 0, 0, false,
                               LevelDifficult::hard, LevelType::boss, 0);
         },
         "SendEvent: level_finish: level_number -1;level_name ;level_count 0;level 0;"
         "level_diff hard;level_loop 0;level_random 0;level_type boss;result leave;time 0;"
         "progress 0;",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        log.Clear();
        // The count climbs from 0 to 4 over the first four cases, then the level finish brings it
        // back to 0.
        const std::size_t before = AnalyticsSdk::Instance().BufferedEventCount();
        c.send(*analytics);
        // Compares the whole log, so any extra line beside the event would fail the case.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.logLine});
        EXPECT_EQ(AnalyticsSdk::Instance().BufferedEventCount(), c.sendsBuffer ? 0 : before + 1);
    }
    // Four buffered events plus the finish make five lines. This relies on the level event being
    // the last case.
    EXPECT_EQ(SentLines().size(), 5u) << "the ad, skin and rate events go with the level event";
}

TEST_F(GameAnalyticsTest, MalformedStoredTextSkipsBadPiecesAndKeepsFirstKeys) {
    struct Case {
        const char* text;
        EventParameters expected;
        // The first piece rejected as bad. Empty pieces between semicolons do not count, so ";;"
        // leaves it empty.
        const char* firstSkipped;
    };
    // In the first text, "b" has no '=' and "=x" has no key, so both are dropped; "a=2" loses to
    // the earlier "a=1"; "c=3=4" keeps only "3", up to the second '='; and "d=" is a valid pair
    // with an empty value.
    const Case cases[] = {
        {"a=1;;b;=x;a=2;c=3=4;d=", Params({{"a", "1"}, {"c", "3"}, {"d", ""}}), "b"},
        {";level_name=A=B;", Params({{"level_name", "A"}}), ""},
        {";;", EventParameters{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string skipped;
        EXPECT_EQ(GameAnalytics::ParseLevelStartText(c.text, &skipped), c.expected);
        EXPECT_EQ(skipped, c.firstSkipped);
    }

    // Holds both a bad piece and a repeated key: "oops" is skipped and the first level, 3, wins.
    store->SetString(GameAnalytics::LAST_LEVEL_START_KEY, "level=3;oops;level=4");
    log.Clear();
    EXPECT_EQ(*analytics->GetLastLevelStartParams(), Params({{"level", "3"}}));
    // A second read of the same bad text, made only to show that it adds no further log line.
    analytics->GetLastLevelStartParams();
    ASSERT_EQ(log.Lines().size(), 1u) << "the bad text is reported once, not per read";
    EXPECT_NE(log.Lines()[0].find("\"oops\""), std::string::npos);
}

TEST_F(GameAnalyticsTest, SharedInstanceUsesTheStoreItIsGiven) {
    GameAnalytics& shared = GameAnalytics::Instance();
    EXPECT_EQ(&shared, &GameAnalytics::Instance());
    shared.SetPreferenceStore(store.get());
    shared.SendLevelStart(1, "L", 1, 1, 0, false, LevelDifficult::standard, LevelType::normal);
    // The shared reporter outlives this test's store, so its pointer is taken away before the
    // store is destroyed.
    shared.SetPreferenceStore(nullptr);
    EXPECT_EQ(PersistedText(), "level_number=1;level_name=L;level_count=1;level=1;"
                               "level_diff=standard;level_loop=0;level_random=0;level_type=normal");
    // With the pointer cleared, Store() yields another store, and the level start did not end up
    // there.
    EXPECT_FALSE(shared.Store().HasKey(GameAnalytics::LAST_LEVEL_START_KEY));
}

} // namespace
} // namespace Quelbo::Analytics
