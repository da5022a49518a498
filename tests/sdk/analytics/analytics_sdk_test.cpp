/*
 * Reports events to the shared AnalyticsSdk, sends them, and compares the file, the buffer count
 * and the engine log with what each case expects. The fixture resets the instance around each
 * test, fixes its clock and gives it a fresh folder, so whole lines can be compared exactly.
 * Several cases set up trouble outside the SDK: a folder that cannot be made, a file size limit, a
 * torn last line, a lock held elsewhere, a FIFO. Where a send fails, the events must stay buffered
 * so that a later send can write them.
 */
#include "sdk/analytics/analytics_sdk.h"

#include "engine/core/runtime.h"
#include "engine/io/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace sdk::analytics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// 2024-05-01T12:00:00.250Z
const system_clock::time_point kTime = system_clock::time_point(seconds(1714564800)) + 250ms;

class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the
        // real folder name.
        std::string pattern = (fs::temp_directory_path() / "nb_analytics_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The instance outlives each test, so it is reset before this test's clock and folder are
        // set.
        sdk.Reset();
        sdk.SetClock([] { return kTime; });
        sdk.SetDataDirectory(dir);
    }
    void TearDown() override {
        sdk.Reset();
        fs::remove_all(dir);
    }

    // A missing file gives no lines, just like an empty one. A last line without its newline still
    // counts, so cases about torn lines compare FileText instead.
    std::vector<std::string> FileLines() const {
        std::ifstream in(dir / AnalyticsSdk::kFileName);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string FileText() const {
        std::ifstream in(dir / AnalyticsSdk::kFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The keys are out of alphabetical order, so a writer that sorts them would be noticed. The
    // values cover quotes that need escaping, a negative number, enum values written as their
    // numbers (0 and 2), and a "time" parameter that must not clash with the event's own "time".
    static EventParameters Sample() {
        EventParameters p;
        p.Add("zeta", int32_t{4});
        p.Add("alpha", std::string("Level \"1\""));
        p.Add("level_diff", EnumValue{"LevelDifficult", "standard", 0});
        p.Add("result", EnumValue{"LevelResult", "leave", 2});
        p.Add("time", int32_t{-3});
        return p;
    }

    engine::Runtime rt; // the run that holds the SDK
    AnalyticsSdk& sdk = AnalyticsSdk::Instance();
    fs::path dir;
};

TEST_F(AnalyticsSdkTest, SendAppendsOneJsonLinePerEventInParameterOrder) {
    sdk.ReportEvent("level_finish", Sample());
    sdk.ReportEvent("rate_us", EventParameters{});
    EXPECT_TRUE(FileLines().empty()) << "reported events wait for a send";
    EXPECT_EQ(sdk.BufferedEventCount(), 2u);

    EXPECT_TRUE(sdk.SendEventsBuffer());
    EXPECT_EQ(sdk.BufferedEventCount(), 0u);
    // The first two literals join into one string, so this holds two lines, not three.
    const std::vector<std::string> expected = {
        R"({"event":"level_finish","time":"2024-05-01T12:00:00.250Z","params":{"zeta":4,)"
        R"("alpha":"Level \"1\"","level_diff":0,"result":2,"time":-3}})",
        R"({"event":"rate_us","time":"2024-05-01T12:00:00.250Z","params":{}})",
    };
    EXPECT_EQ(FileLines(), expected);

    // Later sends append; an empty send changes nothing.
    EXPECT_TRUE(sdk.SendEventsBuffer());
    sdk.ReportEvent("rate_us", EventParameters{});
    EXPECT_TRUE(sdk.SendEventsBuffer());
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], expected[1]);
}

TEST_F(AnalyticsSdkTest, TimestampsAreUtcWithMilliseconds) {
    // Fractions are cut, not rounded: 1500us past the second gives .001. The last two cases sit on
    // either side of the midnight that starts a leap day.
    const std::pair<system_clock::time_point, const char*> cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
        {kTime, "2024-05-01T12:00:00.250Z"},
        {system_clock::time_point(seconds(951782399)) + 999ms, "2000-02-28T23:59:59.999Z"},
        {system_clock::time_point(seconds(951782400)) + 1500us, "2000-02-29T00:00:00.001Z"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(AnalyticsSdk::FormatTimestamp(time), text);
}

TEST_F(AnalyticsSdkTest, TextThatIsNotUtf8IsWrittenNotThrown) {
    EventParameters p;
    // The byte FF never occurs in UTF-8; the line must hold U+FFFD in its place, which is EF BF BD
    // in bytes.
    p.Add("level_name", std::string("bad\xff"));
    sdk.ReportEvent("level_start", p);
    EXPECT_TRUE(sdk.SendEventsBuffer());
    ASSERT_EQ(FileLines().size(), 1u);
    EXPECT_NE(FileLines()[0].find("\"level_name\":\"bad\xEF\xBF\xBD\""), std::string::npos);
}

TEST_F(AnalyticsSdkTest, FailedWriteLogsOnceKeepsTheBufferAndRecovers) {
    engine::LogCapture log;
    const fs::path blocker = dir / "not_a_folder";
    // The unnamed stream closes at the end of this statement, so the file exists before the SDK is
    // pointed below it.
    std::ofstream(blocker) << "x";
    sdk.SetDataDirectory(blocker / "data"); // its parent is a file: every write fails

    sdk.ReportEvent("a", Sample());
    EXPECT_FALSE(sdk.SendEventsBuffer());
    sdk.ReportEvent("b", EventParameters{});
    EXPECT_FALSE(sdk.SendEventsBuffer());
    EXPECT_FALSE(sdk.SendEventsBuffer());
    // Three failed sends neither drop nor double the two events, and the whole streak gives one
    // log line.
    EXPECT_EQ(sdk.BufferedEventCount(), 2u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("events kept for the next send"), std::string::npos);

    // Neither folder exists yet, so the send has to create both levels.
    sdk.SetDataDirectory(dir / "fresh" / "nested");
    EXPECT_TRUE(sdk.SendEventsBuffer());
    std::ifstream in(dir / "fresh" / "nested" / AnalyticsSdk::kFileName);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(first.find(R"("event":"a")"), std::string::npos);
    EXPECT_NE(second.find(R"("event":"b")"), std::string::npos);
    // No third line: the failed tries left no extra copies behind.
    EXPECT_FALSE(std::getline(in, third));

    // A new failure after a success is a new streak and is logged again.
    sdk.SetDataDirectory(blocker);
    sdk.ReportEvent("c", EventParameters{});
    EXPECT_FALSE(sdk.SendEventsBuffer());
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(AnalyticsSdkTest, WriteCutShortLeavesTheFileAsItWas) {
    sdk.ReportEvent("first", EventParameters{});
    ASSERT_TRUE(sdk.SendEventsBuffer());
    const std::string before = FileText();

    // Let the file grow by only a few bytes, so the next send fails in the middle of a line.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The limit is on the size of the file, not on its growth, so 10 more bytes fit. Only the soft
    // limit is lowered, which lets the process raise it again.
    small.rlim_cur = before.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    sdk.ReportEvent("second", Sample());
    const bool sent = sdk.SendEventsBuffer();
    // The limit holds for every file this process writes, so it is lifted before a check can print
    // or the file is sent to again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(sent);
    EXPECT_EQ(FileText(), before) << "no half line is left behind";
    EXPECT_TRUE(sdk.SendEventsBuffer());
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(R"("event":"second")"), std::string::npos);
}

TEST_F(AnalyticsSdkTest, ATornLastLineIsCutOffBeforeTheNextSend) {
    const std::string whole =
        R"({"event":"rate_us","time":"2024-05-01T12:00:00.250Z","params":{}})";
    const struct {
        const char* name;
        std::string before; // the file as a killed session left it
        std::string kept;   // what survives of it
        bool logged;
    } cases[] = {
        {"a torn event after whole ones", whole + "\n" + R"({"event":"level_fin)", whole + "\n",
         true},
        {"only a torn event", std::string(20000, 'x'), "", true}, // longer than one read
        {"whole lines only", whole + "\n", whole + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating drops what the case before left, and the stream closes here, so the text is
        // on disk before the send.
        std::ofstream(dir / AnalyticsSdk::kFileName, std::ios::binary | std::ios::trunc)
            << c.before;
        // A new capture for each case keeps an earlier "was torn" line from counting for this one.
        engine::LogCapture log;
        sdk.ReportEvent("rate_us", EventParameters{});
        ASSERT_TRUE(sdk.SendEventsBuffer());
        EXPECT_EQ(FileText(), c.kept + whole + "\n");
        EXPECT_EQ(log.Contains("was torn"), c.logged);
    }
}

TEST_F(AnalyticsSdkTest, ASendWaitsForAnotherProcesssAppendAndKeepsItsLineWhole) {
    // Another game process on the folder is half way through its append, holding the lock.
    const fs::path file = dir / AnalyticsSdk::kFileName;
    // flock locks belong to the open file, not to the process, so this second descriptor shuts the
    // SDK out as another process would.
    const int other = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // The first half has no newline, so a send that did not wait for the lock would take it for a
    // torn line.
    const std::string half = R"({"event":"other","time":"x",)", rest = "\"params\":{}}\n";
    ASSERT_EQ(::write(other, half.data(), half.size()), ssize_t(half.size()));
    std::thread finisher([&] {
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(::write(other, rest.data(), rest.size()), ssize_t(rest.size()));
        ::close(other); // releases the lock
    });
    sdk.ReportEvent("mine", Sample());
    const bool sent = sdk.SendEventsBuffer();
    // Joined before the checks, because a failed ASSERT returns early and destroying a running
    // std::thread ends the program.
    finisher.join();
    EXPECT_TRUE(sent);
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u) << FileText();
    // The newline at the end of `rest` is left out, as getline drops it.
    EXPECT_EQ(lines[0], half + rest.substr(0, rest.size() - 1)) << "not cut off as torn";
    EXPECT_NE(lines[1].find("\"event\":\"mine\""), std::string::npos);
}

TEST_F(AnalyticsSdkTest, AFileLockedForLongKeepsTheEventsForTheNextSend) {
    const fs::path file = dir / AnalyticsSdk::kFileName;
    const int other = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0); // a process stopped in the middle of its append
    engine::LogCapture log;
    sdk.ReportEvent("mine", Sample());
    // The lock is released only after this call, so the send has to give up by itself or the test
    // would hang.
    EXPECT_FALSE(sdk.SendEventsBuffer());
    EXPECT_EQ(sdk.BufferedEventCount(), 1u);
    EXPECT_TRUE(log.Contains("locked")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    ::close(other);
    EXPECT_TRUE(sdk.SendEventsBuffer());
    EXPECT_EQ(FileLines().size(), 1u);
}

TEST_F(AnalyticsSdkTest, AFifoInTheFilesPlaceIsRefusedWithoutWaiting) {
    // Nothing reads this FIFO, so a plain blocking open for writing would never return.
    ASSERT_EQ(::mkfifo((dir / AnalyticsSdk::kFileName).c_str(), 0644), 0);
    engine::LogCapture log;
    sdk.ReportEvent("rate_us", EventParameters{});
    EXPECT_FALSE(sdk.SendEventsBuffer());
    EXPECT_TRUE(log.Contains("not a regular file"));
    EXPECT_EQ(sdk.BufferedEventCount(), 1u);
}

TEST_F(AnalyticsSdkTest, WithoutDataDirectoryEventsStayBuffered) {
    // An empty path means no folder is set: the send fails, but unlike a failed write it logs
    // nothing.
    sdk.SetDataDirectory({});
    engine::LogCapture log;
    sdk.ReportEvent("a", EventParameters{});
    EXPECT_FALSE(sdk.SendEventsBuffer());
    EXPECT_EQ(sdk.BufferedEventCount(), 1u);
    EXPECT_TRUE(log.Lines().empty());
    sdk.SetDataDirectory(dir);
    EXPECT_TRUE(sdk.SendEventsBuffer());
    EXPECT_EQ(FileLines().size(), 1u);
}

} // namespace
} // namespace sdk::analytics
