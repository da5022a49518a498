// Recordings' headers, the assets digest, saving a recording and the scratch folders of runs
// that must not touch the player's progress.

#include "apps/support/recording.h"
#include "apps/support/scratch_directory.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/io/file_read.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;

// A header with values that are easily damaged on the way through text: the seed is the largest
// 64-bit number, 1/60 has no finite decimal form, and one preference is negative. ads.fail and
// ads.click keep their defaults, which the round trip expects to read back as false.
RecordingInfo Sample() {
    RecordingInfo info;
    info.version = "1.2.3";
    info.assetsDigest = "0123456789abcdef";
    info.seed = 18446744073709551615ull;
    info.step = 1.0 / 60.0;
    info.screenWidth = 540;
    info.screenHeight = 960;
    info.level = 7;
    info.frames = 1500;
    info.ads.fill = 0.25;
    info.ads.latency = 2.5;
    info.ads.earlyClose = 1;
    info.preferences = {{"CurrentLoopLevel", -3}, {"renderScaleLevel", 2}};
    return info;
}

// Writes a recording with one pointer event after the header and reads the header back. Numbers
// are compared for equality, not nearness, so the text has to carry enough digits to give back the
// very same double for the step.
TEST(Recording, EverySettingOfTheHeaderReadsBackAsItWasWritten) {
    const RecordingInfo info = Sample();
    const std::vector<engine::PointerEvent> events = {
        {0.5, engine::PointerEvent::Kind::Down, {540, 1173}}};
    auto read = ReadRecordingInfo(RecordingText(info, events), "r.txt");
    ASSERT_TRUE(read) << read.error().ToString();
    const RecordingInfo& back = read.value();
    EXPECT_EQ(back.version, info.version);
    EXPECT_EQ(back.assetsDigest, info.assetsDigest);
    EXPECT_EQ(back.seed, info.seed);
    EXPECT_EQ(back.step, info.step);
    EXPECT_EQ(back.screenWidth, 540);
    EXPECT_EQ(back.screenHeight, 960);
    EXPECT_EQ(back.level, 7u);
    EXPECT_EQ(back.frames, 1500u);
    EXPECT_EQ(back.ads.fill, 0.25);
    EXPECT_EQ(back.ads.latency, 2.5);
    EXPECT_FALSE(back.ads.fail);
    EXPECT_EQ(back.ads.earlyClose, 1.0);
    EXPECT_FALSE(back.ads.click);
    EXPECT_EQ(back.preferences, info.preferences);
}

// Puts one bad value at a time into a good recording. The reader has to refuse it with the message
// of the matching command-line option and with the number of the line that holds it.
TEST(Recording, HeaderValuesAreCheckedAsTheirOptionsAre) {
    struct Case {
        const char* key; // the header line "# KEY ..." that is replaced
        const char* value;
        const char* message;
    };
    // Several values sit just outside a limit: 4294967297 is 2^32 + 1 and would pass as level 1 if
    // cut to 32 bits, 2147483648 is one more than a 32-bit integer holds, and 3601 is one second
    // too many. The last case has no value at all.
    const Case cases[] = {
        {"level", "4294967297", "--level takes the number of a level, from 1 to 1000000"},
        {"level", "0", "--level takes the number of a level"},
        {"frames", "18446744073709551615", "--frames takes a whole number from 0 to 1000000000"},
        {"frames", "-1", "--frames takes a whole number"},
        {"step", "0", "--dt takes seconds per frame"},
        {"step", "nan", "--dt takes seconds per frame"},
        {"seed", "1e3", "--seed takes a whole number"},
        {"screen", "0x960", "--screen takes WIDTHxHEIGHT"},
        {"ads-fill", "1.5", "--ads-fill takes a share from 0 to 1"},
        {"ads-latency", "3601", "--ads-latency takes seconds from 0 to 3600"},
        {"ads-early-close", "-0.1", "--ads-early-close takes a share"},
        {"preference CurrentLoopLevel", "2147483648", "must hold a 32-bit integer"},
        {"preference renderScaleLevel", "", "must hold a 32-bit integer"},
    };
    const std::string text = RecordingText(Sample(), {});
    for (const Case& c : cases) {
        const std::string key = std::string("# ") + c.key;
        // An empty value leaves the bare key without a trailing space, so the reader meets a line
        // that ends right after the preference's name.
        const std::string line = *c.value ? key + " " + c.value : key;
        SCOPED_TRACE(line);
        std::string edited;
        std::istringstream lines(text);
        // Lines are counted from 1, and `at` keeps the first one replaced; 0 means that none
        // matched.
        int number = 0, at = 0;
        for (std::string l; std::getline(lines, l);) {
            ++number;
            // The space after the key belongs to the match, so a key that is merely the beginning
            // of a longer one does not replace that line too.
            const bool same = l.rfind(key + " ", 0) == 0;
            if (same && at == 0) at = number;
            edited += (same ? line : l) + "\n";
        }
        // Without a replaced line the text would still be the good sample, and the case would test
        // nothing.
        ASSERT_NE(at, 0) << "the sample has a line for " << key;
        auto read = ReadRecordingInfo(edited, "r.txt");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().line, at);
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
    }
}

TEST(Recording, UnknownLinesAndPreferencesAreSkippedAndMissingOnesNamed) {
    std::string text = RecordingText(Sample(), {});
    const std::string extra = "# frames 1500\n# a-later-setting 5\n# preference Other 1\n";
    // 14 is the length of "# frames 1500" with its newline. The same line comes first in the
    // replacement, so the header stays complete and gains only the two lines the reader does not
    // know.
    text.replace(text.find("# frames 1500\n"), 14, extra);
    auto read = ReadRecordingInfo(text, "r.txt");
    ASSERT_TRUE(read) << read.error().ToString();
    // The sample's own two preferences; "Other" is not taken in.
    EXPECT_EQ(read.value().preferences.size(), 2u);

    // Takes each required line out of a fresh sample in turn; the error has to name the key that
    // is gone.
    for (const char* key : {"version", "assets", "seed", "step", "level", "frames"}) {
        SCOPED_TRACE(key);
        std::string without;
        std::istringstream lines(RecordingText(Sample(), {}));
        for (std::string l; std::getline(lines, l);)
            if (l.rfind(std::string("# ") + key + " ", 0) != 0) without += l + "\n";
        auto missing = ReadRecordingInfo(without, "r.txt");
        ASSERT_FALSE(missing);
        EXPECT_NE(missing.error().message.find(std::string("has no ") + key + " line"),
                  std::string::npos);
    }
}

TEST(Recording, PreferencesAreRecordedAndRestoredExactly) {
    testing_support::TempDir dir;
    engine::PreferenceStore store(dir / "preferences.json");
    store.SetInt("renderScaleLevel", 3);
    store.SetInt("accepted", 1);
    store.SetInt("CurrentLevel", 9); // the level line's business, not a preference line
    const auto recorded = RecordedPreferences(store);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0], (std::pair<std::string, std::int32_t>{"renderScaleLevel", 3}));

    // Restoring has to work both ways: it sets what was recorded and removes a recorded kind of
    // preference that the recording lacks. Otherwise a leftover value of the target store would
    // change the replay.
    auto other = engine::PreferenceStore::InMemory();
    other.SetInt("CurrentLoopLevel", 4); // not in the recording: removed
    RestoreRecordedPreferences(other, recorded);
    EXPECT_EQ(RecordedPreferences(other), recorded);
    EXPECT_FALSE(other.HasKey("CurrentLoopLevel"));
}

// An assets folder with one level file, and a file beside it that lies outside the assets. SetUp
// is also called by hand, once for each case, to build the same start again.
class AssetsDigestTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(assets / "levels");
        std::ofstream(assets / "levels" / "level_01.json") << "{}";
        std::ofstream(outside) << "outside";
    }
    testing_support::TempDir dir;
    // Both paths are built from `dir`, so they have to be declared after it.
    const fs::path assets = dir / "assets";
    const fs::path outside = dir / "outside.txt";
};

// Takes the digest three times for each case: before, after a name is added, and after the content
// behind that name changes. A new name always has to show. Changed content shows only where the
// game could load it, so links that leave the folder, a FIFO and an oversized file count by name
// alone. A plain blocking open of the FIFO for reading would wait for a writer that never comes.
TEST_F(AssetsDigestTest, OnlyWhatTheGameCanLoadIsRead) {
    struct Case {
        const char* name;
        std::function<void()> make;   // adds something to the assets
        std::function<void()> change; // changes what it names
        bool changesDigest;           // does that change reach the digest
    };
    const Case cases[] = {
        {"a file inside", [&] { std::ofstream(assets / "notes.txt") << "a"; },
         [&] { std::ofstream(assets / "notes.txt") << "b"; }, true},
        {"a link to a file inside",
         [&] {
             std::ofstream(assets / "real.txt") << "a";
             fs::create_symlink("real.txt", assets / "alias.txt");
         },
         [&] { std::ofstream(assets / "real.txt") << "b"; }, true},
        {"a link out of the folder", [&] { fs::create_symlink(outside, assets / "notes.txt"); },
         [&] { std::ofstream(outside) << "changed"; }, false},
        {"a linked folder out of it", [&] { fs::create_symlink(dir.path(), assets / "up"); },
         [&] { std::ofstream(outside) << "changed"; }, false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo((assets / "pipe").c_str(), 0644), 0); }, [] {}, false},
        {"a file larger than any reader takes",
         [&] {
             std::ofstream(assets / "huge.bin") << "a";
             // One byte more than the limit. The size is set without writing the data, so the case
             // stays quick.
             fs::resize_file(assets / "huge.bin", engine::kMaxReadBytes + 1); // sparse
         },
         [&] {
             // Opened for reading and writing so that the file keeps its length. A plain ofstream
             // would cut it to the single byte "b", which is small enough to read, and the digest
             // would then change.
             std::fstream f(assets / "huge.bin", std::ios::in | std::ios::out | std::ios::binary);
             f << "b";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link and not its target. SetUp then writes the outside file anew,
        // so the "changed" of one case does not reach the next.
        fs::remove_all(assets);
        SetUp();
        const std::string before = AssetsDigest(assets);
        c.make();
        const std::string added = AssetsDigest(assets);
        EXPECT_NE(added, before) << "a new name is a change";
        c.change();
        // Compared with the digest taken after the addition, so this measures only the change of
        // content.
        EXPECT_EQ(AssetsDigest(assets) != added, c.changesDigest);
    }
}

// A save that works returns true and writes the text as it is. One whose folder is missing returns
// false, puts the text elsewhere and logs one line that names both the wanted path and the spare
// one.
TEST(SaveRecording, ASessionIsKeptWhenItsFileCannotBeWritten) {
    testing_support::TempDir dir;
    ASSERT_TRUE(SaveRecording(dir / "r.txt", "# navalbattle recording\n"));
    EXPECT_EQ(ReadWholeFile(dir / "r.txt"), "# navalbattle recording\n");

    // The folder went away during the session: the text goes to the temporary folder.
    const char* previous = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the string getenv returned. Afterwards `previous` only
    // tells whether the variable was set.
    const std::string kept = previous ? previous : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    engine::LogCapture log;
    EXPECT_FALSE(SaveRecording(dir / "gone" / "r.txt", "the session\n"));
    if (previous)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_NE(line.find("--record " + (dir / "gone" / "r.txt").string()), std::string::npos);
    const auto at = line.find("saved as ");
    ASSERT_NE(at, std::string::npos) << line;
    // "saved as " is 9 characters long, so the spare path runs from at + 9 up to " instead".
    const std::string spare = line.substr(at + 9, line.find(" instead") - at - 9);
    EXPECT_EQ(fs::path(spare).parent_path(), dir.path());
    EXPECT_EQ(ReadWholeFile(spare), "the session\n");
}

// Lets a test change TMPDIR for the whole process and puts it back in TearDown, which GoogleTest
// also runs after a failed assertion.
class ScratchTest : public ::testing::Test {
protected:
    void SetTmp(const char* value) {
        if (value)
            ::setenv("TMPDIR", value, 1);
        else
            ::unsetenv("TMPDIR");
    }
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        hadTmp_ = tmp != nullptr;
        if (tmp) tmp_ = tmp;
    }
    void TearDown() override { SetTmp(hadTmp_ ? tmp_.c_str() : nullptr); }
    testing_support::TempDir dir;

private:
    // Kept apart from the value, since an unset TMPDIR and an empty one are different states to
    // restore.
    bool hadTmp_ = false;
    std::string tmp_;
};

TEST_F(ScratchTest, AFreshPrivateFolderThatGoesAwayWithEverythingInIt) {
    SetTmp(dir.path().c_str());
    // Names a guesser might plant are never used.
    fs::create_directories(dir / "navalbattle-replay-0");
    fs::create_symlink(dir / "elsewhere", dir / "navalbattle-replay-1");
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "keep.txt") << "x";
    // Declared outside the block so that the path can still be checked once the objects in it are
    // destroyed.
    fs::path made;
    {
        auto a = ScratchDirectory::Create("replay");
        auto b = ScratchDirectory::Create("replay");
        ASSERT_TRUE(a && b);
        made = a.value().path();
        EXPECT_NE(made, b.value().path());
        EXPECT_EQ(made.parent_path(), dir.path());
        struct stat info {};
        // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below.
        ASSERT_EQ(::lstat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask drops the file type bits; 0700 leaves the folder to its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        std::ofstream(made / "preferences.json") << "{}";
        fs::create_symlink(dir / "elsewhere", made / "link"); // removed, not followed
        // The move hands the folder over under the same path. It has to outlast the move and be
        // gone when the block ends.
        ScratchDirectory moved = std::move(a).value();
        EXPECT_EQ(moved.path(), made);
    }
    EXPECT_FALSE(fs::exists(made));
    // The folder held a link to "elsewhere"; deleting through that link would have taken this file
    // along.
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "keep.txt"));
    // The planted link is still there as well, so neither creating nor removing a scratch folder
    // touched it.
    EXPECT_TRUE(fs::is_symlink(dir / "navalbattle-replay-1"));
}

TEST_F(ScratchTest, WithoutAUsableTmpdirTheFolderIsMadeInTmp) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. The values stand for unset, empty, relative and missing, and each has to fall back
    // to /tmp.
    for (const char* tmp : {static_cast<const char*>(nullptr), "", "relative", "/nonexistent/x"}) {
        SCOPED_TRACE(tmp ? tmp : "(unset)");
        SetTmp(tmp);
        EXPECT_EQ(ScratchDirectory::TemporaryBase(), fs::path("/tmp"));
        auto made = ScratchDirectory::Create("play");
        ASSERT_TRUE(made);
        EXPECT_EQ(made.value().path().parent_path(), fs::path("/tmp"));
    }
    // This path is absolute and exists, so only a check for a folder can turn it down.
    std::ofstream(dir / "file") << "x";
    SetTmp((dir / "file").c_str());
    EXPECT_EQ(ScratchDirectory::TemporaryBase(), fs::path("/tmp")) << "a file is no folder";
}

} // namespace
} // namespace app
