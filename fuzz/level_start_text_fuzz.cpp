// Fuzzes the reader of the persisted level-start text (the "lastLevelStartParams" preference) on
// arbitrary bytes. Besides the sanitizers, the oracle aborts when the map read from a text,
// written back and read again, is not the same map.

#include "game/analytics/game_analytics.h"
#include "oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using nb_fuzz::Fail;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quelbo::Analytics::GameAnalytics;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string skipped;
    const auto params = GameAnalytics::ParseLevelStartText(text, &skipped);
    const std::string written = GameAnalytics::FormatLevelStartText(params);
    std::string skippedAgain;
    const auto again = GameAnalytics::ParseLevelStartText(written, &skippedAgain);
    if (!(again == params)) Fail("a written level-start text reads back differently", written);
    if (!skippedAgain.empty()) Fail("a written level-start text has a bad piece", skippedAgain);
    return 0;
}
