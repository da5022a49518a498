// One recorded session of every level, played by the built-in casual player, replays to the
// state hash it was recorded with (tests/data/sessions/hashes.txt). A change anywhere that
// alters play (a rule, a frame's order, a number's last bit) shows here. When a change of play
// is intended, scripts/record_sessions.sh records the sessions again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::RunGameCommand;
using testing_support::StateHashOf;

const fs::path kSessions = fs::path(NB_SOURCE_DIR) / "tests" / "data" / "sessions";

struct Session {
    std::string file;
    std::string hash;
};

std::vector<Session> RecordedSessions() {
    std::vector<Session> sessions;
    std::ifstream in(kSessions / "hashes.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Session s;
        if (fields >> s.file >> s.hash) sessions.push_back(std::move(s));
    }
    return sessions;
}

TEST(RecordedSessions, EveryLevelReplaysToItsRecordedHash) {
    const std::vector<Session> sessions = RecordedSessions();
    ASSERT_EQ(sessions.size(), 14u) << "tests/data/sessions/hashes.txt: one line a level";
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.file);
        testing_support::TempDir dir;
        const GameRun run =
            RunGameCommand(dir.path(), {"--replay", (kSessions / s.file).string(), "--state-hash"});
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(StateHashOf(run), s.hash)
            << "play changed; if that is intended, run scripts/record_sessions.sh\n"
            << run.log;
    }
}

} // namespace
