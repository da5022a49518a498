// Checking output paths at start: every kind of place an output can be pointed at is either
// accepted or refused at once with one line, and a FIFO never blocks the check (a blocking
// open would hang this test instead of failing it).

#include "engine/io/log.h"
#include "engine/io/output_path.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// dir_ is initialised from temp_, so temp_ has to stay declared above it. TearDown runs before
// either member is destroyed, so the permissions are restored while the folder is still there.
class OutputPathTest : public ::testing::Test {
protected:
    // The error_code overload matters for the tests that never make "locked": the missing path
    // only sets ec instead of throwing.
    void TearDown() override {
        std::error_code ec; // a folder left unwritable must not outlive the test
        fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
    }
    testing_support::TempDir temp_;
    const fs::path dir_ = temp_.path();
};

TEST_F(OutputPathTest, EveryKindOfPlaceIsAcceptedOrRefusedAtOnce) {
    // make runs inside the loop, just before its path is checked. Nothing is removed between
    // cases, so each one needs names of its own in the shared folder.
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make; // returns the path to check
        const char* refusal;                           // null: accepted
    };
    const Case cases[] = {
        {"a new name in a folder", [](const fs::path& d) { return d / "new.txt"; }, nullptr},
        {"a file that is there",
         [](const fs::path& d) {
             std::ofstream(d / "old.txt") << "x";
             return d / "old.txt";
         },
         nullptr},
        {"the null device", [](const fs::path&) { return fs::path("/dev/null"); }, nullptr},
        {"a dangling link into a folder",
         [](const fs::path& d) {
             // target.txt does not exist but its folder does, so a write through the link could
             // create it. The later bad-link points into a folder that is missing, and is refused.
             fs::create_symlink(d / "target.txt", d / "link.txt");
             return d / "link.txt";
         },
         nullptr},
        {"a FIFO nobody reads",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0644);
             return d / "fifo";
         },
         "is a FIFO that nobody reads"},
        {"a folder", [](const fs::path& d) { return d; }, "is a folder"},
        {"a name in a missing folder", [](const fs::path& d) { return d / "no" / "x.txt"; },
         "does not exist"},
        {"a name under a file",
         [](const fs::path& d) {
             std::ofstream(d / "plain") << "x";
             return d / "plain" / "x.txt";
         },
         "is not a folder"},
        {"a link to a missing folder",
         [](const fs::path& d) {
             fs::create_symlink(d / "gone" / "x.txt", d / "bad-link");
             return d / "bad-link";
         },
         "does not exist"},
        {"an empty name", [](const fs::path&) { return fs::path(); }, "empty file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make(dir_);
        auto checked = CheckOutputPath(path);
        if (!c.refusal) {
            // The streamed text is evaluated only when the expectation fails, so error() is not
            // asked of a successful result.
            EXPECT_TRUE(checked) << checked.error().ToString();
            continue;
        }
        // An ASSERT, because the lines below read error(), which needs a failed result.
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().file, path.string());
        EXPECT_NE(checked.error().message.find(c.refusal), std::string::npos)
            << checked.error().message;
        EXPECT_EQ(checked.error().ToString().find('\n'), std::string::npos);
    }
    // Both names were accepted above without existing, so they must still be missing after the
    // whole loop.
    EXPECT_FALSE(fs::exists(dir_ / "new.txt")) << "a check creates nothing";
    EXPECT_FALSE(fs::exists(dir_ / "target.txt"));
}

TEST_F(OutputPathTest, AReadFifoStaysConnectedUntilTheHoldIsDropped) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader has to be open before the check, or the FIFO would count as one that nobody
    // reads. O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        // The result itself keeps the write end open, so the inner scope decides when the reader
        // loses its writer.
        auto checked = CheckOutputPath(fifo);
        ASSERT_TRUE(checked) << checked.error().ToString();
        // A writer is there: the reader sees no end of input yet (EAGAIN, not 0).
        char byte = 0;
        EXPECT_EQ(::read(reader, &byte, 1), -1);
        EXPECT_EQ(errno, EAGAIN);
    }
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "the hold is gone: end of input";
    ::close(reader);
}

TEST_F(OutputPathTest, AFolderOrFileThatCannotBeWrittenIsRefused) {
    const fs::path locked = dir_ / "locked";
    fs::create_directories(locked);
    // The file has to be made before its folder loses the write permission.
    std::ofstream(locked / "kept.txt") << "x";
    fs::permissions(locked / "kept.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Read and execute stay, so names inside can still be looked up, but no new one can be
    // created.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    fs::permissions(dir_, fs::perms::all);
    // Both verdicts fold into one bool, the form in which AsUnprivilegedUser passes them on. Each
    // !result stands before its error() call, so the message is read only after a refusal.
    auto check = [&] {
        auto folder = CheckOutputPath(locked / "new.txt");
        auto file = CheckOutputPath(locked / "kept.txt");
        return !folder && folder.error().message.find("is not writable") != std::string::npos &&
               !file && file.error().message.find("cannot be written") != std::string::npos;
    };
    EXPECT_TRUE(testing_support::AsUnprivilegedUser(check));
}

TEST_F(OutputPathTest, TheLogRefusesAFifoNobodyReadsInsteadOfWaiting) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Returning at all is half of the test, since a plain open for writing would wait here for a
    // reader.
    EXPECT_FALSE(Log::SetFile(fifo.string()));
    EXPECT_FALSE(Log::SetFile(dir_.string())) << "a folder";

    const fs::path file = dir_ / "log.txt";
    ASSERT_TRUE(Log::SetFile(file.string()));
    Log::Info("one");
    Log::Error("two");
    Log::SetSink({});
    std::ifstream in(file);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    // The lines are compared whole: the file gets the bare message, with no level or time in
    // front, for Info and Error alike.
    EXPECT_EQ(a, "one");
    EXPECT_EQ(b, "two");
}

} // namespace
} // namespace engine
