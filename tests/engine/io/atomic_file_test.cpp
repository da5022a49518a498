// What atomic writes and file reads do with things that are not regular files: a dump or a save
// never replaces a device, FIFO or folder, and no read blocks on a FIFO or runs on without end.

#include "engine/io/atomic_file.h"
#include "engine/io/file_read.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives a test a folder of its own under the system's temporary directory. GoogleTest builds a new
// fixture object for a test, so two tests can both make a file named "pipe" without meeting.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nb_atomic_XXXXXX").string();
        // mkdtemp writes the final name over the six X's in place, so it needs a writable string,
        // and pattern is copied into dir_ only afterwards. A failure here skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failure without throwing. remove_all deletes a
        // symbolic link and not what it points to, so the links to /dev/null and /dev/zero made by
        // the tests are harmless here.
        fs::remove_all(dir_, ec);
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(AtomicFileTest, ARegularFileIsReplacedAndALinkKeptWithItsTargetReplaced) {
    const fs::path file = dir_ / "dump.json";
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(ReadText(file), "new");

    const fs::path link = dir_ / "latest.json";
    // The target is relative, so it resolves against the link's own folder and not the working
    // directory.
    fs::create_symlink("dump.json", link);
    ASSERT_TRUE(WriteFileAtomically(link, "through the link"));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link itself is not replaced by a file";
    EXPECT_EQ(ReadText(file), "through the link");
    // A finished write must leave no temporary file beside the target.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(AtomicFileTest, TheSavedListenerHearsOfEachFileReplacedAndOfNothingThatFailed) {
    std::vector<fs::path> saved;
    // The listener stays set between writes and holds a reference to the local vector, so it is
    // cleared below before the vector goes out of scope.
    SetFileSavedListener([&](const fs::path& p) { saved.push_back(p); });
    const fs::path file = dir_ / "prefs.json";
    ASSERT_TRUE(WriteFileAtomically(file, "1"));
    ASSERT_TRUE(WriteFileAtomically(file, "2"));
    EXPECT_FALSE(WriteFileAtomically(dir_, "a folder is refused"));
    // Returning false for a step makes that step fail. Here the steps before the rename go ahead
    // and the rename does not, so the write fails late, and the listener must still hear nothing.
    SetAtomicWriteHookForTesting(
        [](AtomicWriteStep step) { return step != AtomicWriteStep::Rename; });
    EXPECT_FALSE(WriteFileAtomically(file, "a failed rename"));
    SetAtomicWriteHookForTesting({});
    EXPECT_TRUE(WriteFileAtomically("/dev/null", "a stream"));
    SetFileSavedListener({});
    ASSERT_TRUE(WriteFileAtomically(file, "3"));
    // Two entries, from writing "1" and "2". The folder, the failed rename and the stream to
    // /dev/null add none, and "3" was written after the listener was cleared.
    EXPECT_EQ(saved, (std::vector<fs::path>{file, file}));
}

TEST_F(AtomicFileTest, ADeviceOrAReadFifoIsWrittenAsAStream) {
    // /dev/null through a link, as "--dump-state n" with n a link or a node of the null device.
    const fs::path nullLink = dir_ / "n";
    fs::create_symlink("/dev/null", nullLink);
    ASSERT_TRUE(WriteFileAtomically(nullLink, "discarded"));
    ASSERT_TRUE(WriteFileAtomically("/dev/null", "discarded"));
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null is still the null device";
    EXPECT_TRUE(fs::is_symlink(nullLink));

    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string received;
    // Without O_NONBLOCK, opening the read end would wait for a writer, and none exists yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // A reader with no writer sees the end at once; holding a write end open until the write
    // is done keeps the drain from ending before the game's write has begun.
    const int holder = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // The reader had to be opened first: a non-blocking open for writing fails with ENXIO while a
    // FIFO has no reader.
    ASSERT_GE(holder, 0);
    // The thread first clears O_NONBLOCK, so that read waits for data. Otherwise an empty pipe
    // would give EAGAIN, a result of -1, and the loop would end too early.
    std::thread drain([&] {
        ::fcntl(reader, F_SETFL, 0);
        char buffer[256];
        ssize_t n;
        // read returns 0 only once the last write end is closed, which is why the holder is closed
        // before the join.
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        ::close(reader);
    });
    auto written = WriteFileAtomically(fifo, "streamed state");
    ::close(holder);
    // Joining comes before the checks for two reasons: the thread appends to received, and a
    // failed ASSERT returns from the test, where destroying a thread not yet joined would end the
    // program.
    drain.join();
    ASSERT_TRUE(written) << written.error().ToString();
    EXPECT_EQ(received, "streamed state");
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

TEST_F(AtomicFileTest, AFifoNobodyReadsAndAFolderAreRefusedWithAMessage) {
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto toFifo = WriteFileAtomically(fifo, "x"); // returns at once, no reader to wait for
    ASSERT_FALSE(toFifo);
    EXPECT_NE(toFifo.error().ToString().find("nobody reads"), std::string::npos)
        << toFifo.error().ToString();

    const fs::path folder = dir_ / "folder";
    fs::create_directories(folder / "inside");
    auto toFolder = WriteFileAtomically(folder, "x");
    ASSERT_FALSE(toFolder);
    EXPECT_NE(toFolder.error().ToString().find("a folder"), std::string::npos);
    // The refusal must also leave the folder's contents in place.
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
}

TEST_F(AtomicFileTest, ReadsTakeOnlyRegularFilesWithinTheLimitAndNeverBlock) {
    const fs::path file = dir_ / "script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(file) << "0 down 1 2\n";
    FileRead ok = ReadRegularFile(file);
    ASSERT_EQ(ok.error, 0) << ok.problem;
    EXPECT_EQ(ok.text, "0 down 1 2\n");

    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path zero = dir_ / "zero";
    fs::create_symlink("/dev/zero", zero);
    // In these rows problem is a fragment to look for in the message. The last row reads the
    // 11-byte script with a limit of 4, so a regular file is refused for its size alone.
    const struct {
        const char* name;
        fs::path path;
        std::size_t limit;
        const char* problem;
    } cases[] = {
        {"missing", dir_ / "none", kMaxReadBytes, "file not found"},
        {"folder", dir_, kMaxReadBytes, "is a folder"},
        {"FIFO with no writer", fifo, kMaxReadBytes, "is a FIFO"},
        {"link to /dev/zero", zero, kMaxReadBytes, "is a character device"},
        {"too large", file, 4, "more than the 4 bytes allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileRead read = ReadRegularFile(c.path, c.limit);
        EXPECT_NE(read.error, 0);
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
        // A refused read hands back no partial text, not even the first 4 bytes of the file that
        // is too large.
        EXPECT_TRUE(read.text.empty());
    }
}

} // namespace
} // namespace engine
