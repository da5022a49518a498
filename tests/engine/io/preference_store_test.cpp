/*
 * Exercises a key-value store kept in one JSON file: a store is built on a temporary path and
 * changed, then a fresh one on the same path stands for the next start. The constructor reads the
 * file, so damaged, unreadable or locked files are prepared before it runs, and a LogCapture has
 * to exist before the store whose loading it watches. Log lines are counted as strictly as values
 * are compared. Tests that need a second process fork, and the child reports by exit status or
 * pipe, because a gtest failure recorded in a child does not reach the parent.
 */
#include "engine/io/preference_store.h"

#include "engine/io/app_services.h"
#include "engine/io/log.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::AsUnprivilegedUser;

// Gives each test an empty folder of its own, so numbered copies, temporary files and the folder's
// lock cannot carry over from one test to the next.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and dir_ can take it only after the call.
        std::string pattern = (fs::temp_directory_path() / "nb_prefs_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // With the error_code overload a failed removal does not throw out of TearDown.
        fs::remove_all(dir_, ec);
    }

    fs::path File() const { return dir_ / PreferenceStore::kFileName; }

    static void WriteText(const fs::path& path, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before a test builds a store on it. Binary mode keeps them exactly as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file and an empty one both give an empty string, so tests that care check
    // existence separately.
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder that contain `fragment` (".corrupt-", ".tmp-").
    std::vector<std::string> FilesWith(const std::string& fragment) const {
        std::vector<std::string> names;
        // Looks at this folder only, not below it, and in no particular order. Callers therefore
        // test just how many names there are.
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(fragment) != std::string::npos)
                names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartExactly) {
    // Covers both ends of the 32-bit range, and zero, which is also what GetInt returns for a
    // missing key when no default is passed.
    const std::vector<std::pair<std::string, int32_t>> ints = {{"CurrentLevel", 3},
                                                               {"zero", 0},
                                                               {"negative", -42},
                                                               {"min", INT32_MIN},
                                                               {"max", INT32_MAX}};
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"lastLevelStartParams", "level_number=4;level_name=Level;level_loop=1"},
        {"empty", ""},
        {"quotes and escapes", "\"quoted\" \\back\\ 'single' {\"json\":1}"},
        {"lines", "one\ntwo\r\n\tthree"},
        {"utf8", "Schiff \xC3\xBC \xE6\xB5\xB7\xE6\x88\xA6 \xF0\x9F\x9A\xA2"},
        {"", "the empty key"},
        {"key;with=odd \"chars\"/.\xC3\xA9", "v"},
    };
    {
        // The scope ends this store before the next is built, so the values below can only have
        // come from the file.
        PreferenceStore store(File());
        for (const auto& [key, value] : ints)
            ASSERT_TRUE(store.SetInt(key, value)) << key;
        for (const auto& [key, value] : texts)
            ASSERT_TRUE(store.SetString(key, value)) << key;
    }
    LogCapture log;
    PreferenceStore fresh(File());
    // 777 is none of the stored numbers, so a lost key cannot pass for a kept one. The text
    // "default" does the same below, which also tells a stored empty text from a missing one.
    for (const auto& [key, value] : ints)
        EXPECT_EQ(fresh.GetInt(key, 777), value) << key;
    for (const auto& [key, value] : texts)
        EXPECT_EQ(fresh.GetString(key, "default"), value) << key;
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(FilesWith(".tmp-").empty());

    // The on-disk shape other tools and later versions rely on.
    const auto doc = nlohmann::json::parse(ReadText(File()));
    EXPECT_EQ(doc["version"], 1);
    // Each value is wrapped in an object whose single member names its kind, so 3 is stored as
    // {"int":3} and an empty text as {"text":""}.
    EXPECT_EQ(doc["values"]["CurrentLevel"], nlohmann::json({{"int", 3}}));
    EXPECT_EQ(doc["values"]["empty"], nlohmann::json({{"text", ""}}));
}

TEST_F(PreferenceStoreTest, MissingKeysAndKeysOfTheOtherKindGiveTheDefault) {
    LogCapture log;
    PreferenceStore store(File());
    EXPECT_FALSE(fs::exists(File())) << "nothing is written before the first change";
    EXPECT_EQ(store.GetInt("CurrentLevel"), 0);
    EXPECT_EQ(store.GetInt("CurrentLevel", 5), 5);
    EXPECT_EQ(store.GetString("lastLevelStartParams"), "");
    EXPECT_FALSE(store.HasKey("CurrentLevel"));

    ASSERT_TRUE(store.SetString("text", "abc"));
    ASSERT_TRUE(store.SetInt("number", 9));
    // Asking for the other kind is not an error: the caller's default comes back, nothing is
    // converted, and the log stays empty to the end of the test.
    EXPECT_EQ(store.GetInt("text", -1), -1);
    EXPECT_EQ(store.GetString("number", "d"), "d");
    EXPECT_TRUE(store.HasKey("text"));

    // A key changes kind when written with the other kind, and deletions persist.
    ASSERT_TRUE(store.SetInt("text", 4));
    ASSERT_TRUE(store.DeleteKey("number"));
    // Deleting a key that was never set counts as success.
    ASSERT_TRUE(store.DeleteKey("never there"));
    PreferenceStore fresh(File());
    // "text" held "abc" and now holds 4. The integer replaced the text instead of standing beside
    // it, so the text getter falls back to "d".
    EXPECT_EQ(fresh.GetInt("text"), 4);
    EXPECT_EQ(fresh.GetString("text", "d"), "d");
    EXPECT_FALSE(fresh.HasKey("number"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferenceStoreTest, InMemoryStoreKeepsValuesAndTouchesNoDisk) {
    auto store = PreferenceStore::InMemory();
    // An empty path marks a store without a file. Its setters still return true, so for such a
    // store true means accepted, not saved.
    EXPECT_TRUE(store.File().empty());
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_TRUE(store.SetString("b", "x"));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetString("b"), "x");
}

TEST_F(PreferenceStoreTest, CreatesMissingDirectoriesOnFirstWrite) {
    // Neither "a" nor "a/b" exists yet, so the first save has to create both levels.
    const fs::path file = dir_ / "a" / "b" / PreferenceStore::kFileName;
    PreferenceStore store(file);
    ASSERT_TRUE(store.SetInt("k", 1));
    EXPECT_EQ(PreferenceStore(file).GetInt("k"), 1);
}

// These faults spoil the document as a whole, so nothing is salvaged from it. Faults inside a
// single entry are handled differently and have their own test below.
TEST_F(PreferenceStoreTest, CorruptFileIsMovedAsideLoggedAndDefaultsUsed) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem; // fragment of the log line
    };
    // The bad UTF-8 case follows the lead byte C3 with 28, which is not a continuation byte. The
    // huge version overflows a double, yet must be reported as a wrong version and not as bad
    // JSON: one oversized number does not make the text unreadable.
    const Case cases[] = {
        {"empty file", "", "bad JSON"},
        {"truncated", "{\"version\":1,\"values\":{\"k\":{\"int\":3", "bad JSON"},
        {"not json", "CurrentLevel=3", "bad JSON"},
        {"bad utf8", "{\"version\":1,\"values\":{\"k\":{\"text\":\"\xC3\x28\"}}}", "bad JSON"},
        {"array", "[1,2]", "top level"},
        {"no version", "{\"values\":{}}", "\"version\""},
        {"newer version", "{\"version\":2,\"values\":{}}", "\"version\" is 2"},
        {"no values", "{\"version\":1}", "\"values\""},
        {"values not an object", R"({"version":1,"values":[1]})", "\"values\""},
        {"huge version", R"({"version":1e400,"values":{}})", "\"version\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps the number of the set-aside copy at 1.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteText(File(), c.content);

        LogCapture log;
        PreferenceStore store(File());
        // The truncated case does contain a start of "k" with 3, but a value from half a document
        // must not be used.
        EXPECT_EQ(store.GetInt("k", 11), 11);
        EXPECT_FALSE(store.HasKey("k"));

        const fs::path aside = File().string() + ".corrupt-1";
        // An ASSERT, since the next line indexes the first entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        // The file is moved, not copied, which leaves its name free for the save further down.
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_EQ(ReadText(aside), c.content) << "the bad file is kept as it was";

        ASSERT_TRUE(store.SetInt("k", 2));
        EXPECT_EQ(PreferenceStore(File()).GetInt("k"), 2);
    }
}

// Here the document parses and only the entry "k" is wrong, so its neighbours must be kept, in
// memory and on disk.
TEST_F(PreferenceStoreTest, ABadEntryIsDroppedAloneAndTheOriginalKeptAside) {
    struct Case {
        const char* name;
        std::string entry; // the value of "values"."k"
        const char* problem;
    };
    // The integer cases sit one step outside the 32-bit range: 2147483647 is the largest value
    // that fits and -2147483648 the smallest. 1e400 and -1e309 exceed even a double, which ends
    // near 1.8e308. An entry must have exactly one member, which is why two kinds at once and a
    // bare 3 get the same message.
    const Case cases[] = {
        {"int as string", R"({"int":"x"})", "not an integer"},
        {"fractional int", R"({"int":3.5})", "not an integer"},
        {"int too big", R"({"int":2147483648})", "32-bit"},
        {"int too small", R"({"int":-2147483649})", "32-bit"},
        {"no double holds it", R"({"int":1e400})", "not an integer"},
        {"no double holds it, negative", R"({"int":-1e309})", "not an integer"},
        {"a 400-digit integer", "{\"int\":" + std::string(400, '9') + "}", "not an integer"},
        {"text not string", R"({"text":5})", "not a string"},
        {"text too long",
         "{\"text\":\"" + std::string(PreferenceStore::kMaxTextBytes + 1, 'a') + "\"}",
         "bytes, more than"},
        {"both kinds", R"({"int":1,"text":"a"})", "one member"},
        {"unknown kind", R"({"float":1})", "neither"},
        {"bare value", "3", "one member"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The bad entry stands between two good ones, so reading must carry on past it. The good
        // text contains a quoted 1e400, which must come back unchanged: whatever is done about
        // oversized numbers may not touch the inside of strings.
        const std::string content = R"({"version":1,"values":{"CurrentLevel":{"int":3},"k":)" +
                                    c.entry + R"(,"t":{"text":"kept \"1e400\""}}})";
        WriteText(File(), content);

        LogCapture log;
        PreferenceStore store(File());
        EXPECT_EQ(store.GetInt("CurrentLevel"), 3);
        EXPECT_EQ(store.GetString("t"), "kept \"1e400\"");
        EXPECT_FALSE(store.HasKey("k"));

        const fs::path aside = File().string() + ".corrupt-1";
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        EXPECT_NE(line.find("\"values\".\"k\""), std::string::npos) << line;
        EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line.substr(0, 300);
        // Compared with the full input, because the file under the normal name has been rewritten
        // without the bad entry.
        EXPECT_EQ(ReadText(aside), content) << "the original is kept as it was";

        // The salvaged store is on disk already: the next start reads it without a word.
        log.Clear();
        PreferenceStore next(File());
        EXPECT_EQ(next.GetInt("CurrentLevel"), 3);
        EXPECT_EQ(next.GetString("t"), "kept \"1e400\"");
        EXPECT_TRUE(log.Lines().empty());
        // Still one copy after the second load, so reading the salvaged file set nothing aside.
        EXPECT_EQ(FilesWith(".corrupt-").size(), 1u);
    }
}

TEST_F(PreferenceStoreTest, SeveralBadEntriesGetOneLineEachAndOneCopyAside) {
    WriteText(File(), R"({"version":1,"values":{"a":{"int":"x"},"CurrentLevel":{"int":7},)"
                      R"("b":{"text":1}}})");
    LogCapture log;
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("CurrentLevel"), 7);
    // Lines are per bad entry, two here, while the copy is per file.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("\"values\".\"a\""));
    EXPECT_TRUE(log.Contains("\"values\".\"b\""));
    EXPECT_EQ(FilesWith(".corrupt-").size(), 1u);
}

TEST_F(PreferenceStoreTest, AnOutOfRangeNumberOutsideTheValuesIsIgnored) {
    const std::string content =
        R"({"version":1,"extra":{"x":-1e309,"y":[1e400]},"values":{"CurrentLevel":{"int":4}}})";
    WriteText(File(), content);
    LogCapture log;
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("CurrentLevel"), 4);
    EXPECT_TRUE(log.Lines().empty());
    // Loading a good file does not rewrite it, so the unknown "extra" member is still there.
    EXPECT_EQ(ReadText(File()), content);
}

// Being unreadable is kept apart from being corrupt. The content may be fine, so the file is
// neither moved nor replaced, and the store only works in memory.
TEST_F(PreferenceStoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::string progress = R"({"version":1,"values":{"CurrentLevel":{"int":12}}})";
    struct Case {
        const char* name;
        // Puts the obstacle at the store's own path. It runs as the test's user, before the switch
        // to the unprivileged one.
        std::function<void(const fs::path&)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"permission denied",
         [&](const fs::path& f) {
             WriteText(f, progress);
             fs::permissions(f, fs::perms::none);
             // The folder must let the other user reach the file at all.
             fs::permissions(f.parent_path(), fs::perms::all);
         },
         "Permission denied"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "FIFO"},
        {"larger than allowed",
         [&](const fs::path& f) {
             WriteText(f, progress);
             // One byte over the limit. The valid JSON at the start must not be used once the size
             // is too large.
             fs::resize_file(f, PreferenceStore::kMaxFileBytes + 1); // sparse, cheap
         },
         "bytes allowed"},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "character device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(File());
        // symlink_status looks at the link itself, so a link replaced by a regular file would show
        // up as a changed type.
        const auto before = fs::symlink_status(File()).type();
        // is_regular_file follows links, so the device and the FIFO get 0 here and are never asked
        // for a size.
        const auto sizeBefore = fs::is_regular_file(File()) ? fs::file_size(File()) : 0;

        // Root could read the file despite its permissions. All conditions are gathered into one
        // bool because that is what the helper reports back.
        EXPECT_TRUE(AsUnprivilegedUser([&] {
            LogCapture log;
            PreferenceStore store(File());
            // Getting -1 back shows that the stored 12 was not read.
            bool ok = store.GetInt("CurrentLevel", -1) == -1;
            ok = ok && log.Lines().size() == 1 && log.Contains(c.problem) &&
                 log.Contains("left untouched");
            // The game plays on in memory, without a log line for every change.
            ok = ok && !store.SetInt("CurrentLevel", 0) && store.GetInt("CurrentLevel") == 0;
            // The failed SetInt added no line to the one written on loading.
            ok = ok && log.Lines().size() == 1;
            if (!ok)
                for (const auto& l : log.Lines())
                    std::fprintf(stderr, "%s\n", l.c_str());
            return ok;
        }));
        EXPECT_EQ(fs::symlink_status(File()).type(), before);
        // Only regular files are compared by size. The content is compared in the permission case
        // alone, since the enlarged file now ends in zero bytes.
        if (before == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(File()), sizeBefore);
            if (std::string(c.name) == "permission denied") {
                // Reading was taken away from everyone, so it has to be given back before the
                // content can be compared.
                fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(ReadText(File()), progress) << "the player's progress is still there";
            }
        }
        EXPECT_TRUE(FilesWith(".corrupt-").empty());
    }
}

TEST_F(PreferenceStoreTest, StoringTheValueAlreadyStoredWritesNothing) {
    PreferenceStore store(File());
    const std::string big(200000, 'x');
    ASSERT_TRUE(store.SetString("lastLevelStartParams", big));
    ASSERT_TRUE(store.SetInt("CurrentLevel", 5));
    // The inode number shows whether a write took place. While a replacement is being created the
    // old file still holds its number, so a single write must end with a different one.
    struct stat before {};
    ASSERT_EQ(::stat(File().c_str(), &before), 0);
    EXPECT_TRUE(store.SetString("lastLevelStartParams", big));
    EXPECT_TRUE(store.SetInt("CurrentLevel", 5));
    // A deletion that changes nothing must not write either.
    EXPECT_TRUE(store.DeleteKey("absent"));
    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "every write renames a new file into place";
    ASSERT_TRUE(store.SetInt("CurrentLevel", 6));
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(PreferenceStoreTest, ATextLongerThanTheLimitIsRefused) {
    PreferenceStore store(File());
    ASSERT_TRUE(store.SetString("t", "kept"));
    LogCapture log;
    // One byte over the limit. The same length found in a file makes the loader drop the entry, so
    // the setter must not let it get that far.
    EXPECT_FALSE(store.SetString("t", std::string(PreferenceStore::kMaxTextBytes + 1, 'a')));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(PreferenceStore(File()).GetString("t"), "kept");
}

// Copies 1 and 3 exist beforehand, leaving a gap. The first bad file takes the lowest free number,
// 2, and the next finds 1 to 3 taken and gets 4.
TEST_F(PreferenceStoreTest, EarlierCorruptCopiesAreNeverOverwritten) {
    WriteText(File().string() + ".corrupt-1", "first");
    WriteText(File().string() + ".corrupt-3", "third");
    LogCapture log;
    // None of these plain words is JSON, so each load sets the whole file aside.
    WriteText(File(), "second");
    { PreferenceStore store(File()); }
    WriteText(File(), "fourth");
    { PreferenceStore store(File()); }
    ASSERT_EQ(log.Lines().size(), 2u);
    // The space after the number is part of the match, so that ".corrupt-20" would not pass for
    // ".corrupt-2".
    EXPECT_TRUE(log.Contains("moved it to " + File().string() + ".corrupt-2 "));
    EXPECT_TRUE(log.Contains("moved it to " + File().string() + ".corrupt-4 "));
    EXPECT_EQ(ReadText(File().string() + ".corrupt-1"), "first");
    EXPECT_EQ(ReadText(File().string() + ".corrupt-2"), "second");
    EXPECT_EQ(ReadText(File().string() + ".corrupt-3"), "third");
    EXPECT_EQ(ReadText(File().string() + ".corrupt-4"), "fourth");
}

TEST_F(PreferenceStoreTest, WriteFailureReturnsFalseLogsOnceAndKeepsTheValueInMemory) {
    // Permission bits do not stop root, so the failures come from the shape of the folder.
    WriteText(dir_ / "plainfile", "x");
    // A folder that is not empty stands where the file belongs, so no finished temporary file can
    // be renamed over it.
    fs::create_directories(dir_ / "occupied" / PreferenceStore::kFileName / "inside");
    const struct {
        const char* name;
        fs::path file;
    } cases[] = {
        {"directory is a file", dir_ / "plainfile" / "sub" / PreferenceStore::kFileName},
        {"file is a directory", dir_ / "occupied" / PreferenceStore::kFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        PreferenceStore store(c.file);
        // Drops whatever loading had to say about the odd path, so that the count starts with the
        // first save.
        log.Clear();
        EXPECT_FALSE(store.SetInt("k", 5));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("could not save " + c.file.string()), std::string::npos)
            << log.Lines()[0];
        // A failed save still changes the value in memory, so false means not on disk, not
        // rejected.
        EXPECT_EQ(store.GetInt("k"), 5);
        EXPECT_FALSE(store.SetString("t", "v"));
        // One line for each failed save, so the second setter brings the count to two. That
        // differs from a file which could not be read, where later changes stay silent.
        EXPECT_EQ(log.Lines().size(), 2u);
    }
    EXPECT_TRUE(FilesWith(".tmp-").empty());
    // FilesWith does not look into subfolders, so the folder where the rename failed is searched
    // here.
    for (const auto& e : fs::directory_iterator(dir_ / "occupied"))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(PreferenceStoreTest, TextThatIsNotUtf8IsRefused) {
    PreferenceStore store(File());
    ASSERT_TRUE(store.SetString("t", "kept"));
    LogCapture log;
    // FF occurs nowhere in UTF-8. The key in the next call ends on C3, a lead byte without its
    // continuation, so keys are checked as well as values.
    EXPECT_FALSE(store.SetString("t", "bad \xFF byte"));
    EXPECT_FALSE(store.SetInt("bad key \xC3", 1));
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("not valid UTF-8"));
    // A refused text leaves the memory alone too, unlike a save that failed on disk.
    EXPECT_EQ(store.GetString("t"), "kept");
    EXPECT_EQ(PreferenceStore(File()).GetString("t"), "kept");
}

TEST_F(PreferenceStoreTest, TemporaryFileOfADeadWriterIsIgnoredAndRemoved) {
    {
        PreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("k", 8));
    }
    // Yields a process id that was real and is now free. The child ends at once, and waitpid has
    // to collect it, since until then its id still belongs to a zombie.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // The number after ".tmp-" is the writer's process id, by which a new store tells abandoned
    // files from those still in use.
    const fs::path stale = File().string() + ".tmp-" + std::to_string(dead);
    // The parent of the test process is still running and is not this process, so it can stand for
    // another live writer.
    const fs::path live = File().string() + ".tmp-" + std::to_string(::getppid());
    WriteText(stale, "{\"version\":1,\"val");
    WriteText(live, "{\"version\":1,\"val");

    LogCapture log;
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("k"), 8);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)) << "a running process may still be writing its file";
}

// Needs no folder, so it does without the fixture. The paths are only computed and compared.
TEST(PreferenceStoreDataDirectoryTest, OverrideThenEnvironmentThenXdgThenHome) {
    const char* names[] = {"NAVALBATTLE_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    // An empty optional means the variable was not set, which restoring has to keep apart from set
    // to an empty text.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;

    using Env = std::optional<std::string>;
    // The first usable source wins, and an empty one counts as absent. NAVALBATTLE_DATA_DIR is
    // taken as it stands, even when relative, so "rel/dir" stays "rel/dir". XDG_DATA_HOME counts
    // only when absolute and gets "/navalbattle" added, so "relative" is passed over and HOME "/h"
    // gives "/h/.local/share/navalbattle".
    const struct {
        const char* override;
        Env dataDir, xdg, home;
        const char* expected;
    } cases[] = {
        {"/o", "/n", "/x", "/h", "/o"},
        {"", "/n", "/x", "/h", "/n"},
        {"", "rel/dir", "/x", "/h", "rel/dir"},
        {"", "", "/x", "/h", "/x/navalbattle"},
        {"", std::nullopt, "/x", "/h", "/x/navalbattle"},
        {"", std::nullopt, "relative", "/h", "/h/.local/share/navalbattle"},
        {"", std::nullopt, "", "/h", "/h/.local/share/navalbattle"},
        {"", std::nullopt, std::nullopt, "/h", "/h/.local/share/navalbattle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Has to follow the order of names, since both are indexed together.
        const Env values[] = {c.dataDir, c.xdg, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(names[i], values[i]->c_str(), 1);
            else
                ::unsetenv(names[i]);
        }
        EXPECT_EQ(PreferenceStore::DataDirectory(c.override), fs::path(c.expected));
    }
    // EXPECT does not leave the function, so a failed case above still gets here and the
    // environment is put back.
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

// Builds the text from the counter, so the parent can tell which step of the writer a text found
// on disk belongs to. The quotes and the two-byte character need care in JSON.
std::string CrashText(int32_t i) {
    return "level_number=" + std::to_string(i) + ";name=\"\xC3\xBC\"";
}

// The child writes an increasing counter and a matching text forever until it is killed.
[[noreturn]] void WriteUntilKilled(const fs::path& file) {
    PreferenceStore store(file);
    // Goes on from the number on disk, so the counter keeps rising over all rounds. Each step
    // saves the number first and its text second, and a failed save ends the child with status 3,
    // which the parent can tell from a kill.
    for (int32_t i = store.GetInt("k") + 1;; ++i)
        if (!store.SetInt("k", i) || !store.SetString("t", CrashText(i))) ::_exit(3);
}

TEST_F(PreferenceStoreTest, KillingAWriterAtAnyMomentLeavesALoadableFile) {
    // The fixed seed repeats the same delays on every run, though the exact point at which a kill
    // lands still varies.
    Random timing(2024);
    // The text search starts at 1 because the first writer finds no counter, reads 0 and begins
    // with 1.
    int32_t seen = 0, textSeen = 1;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteUntilKilled(File());
        ::usleep(static_cast<useconds_t>(timing.RandomRange(0, 20001)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child has to be gone before the store below opens the folder, or it might still hold
        // the lock.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, status " << status;

        LogCapture log;
        // This store ends with the round, which frees the folder for the next child.
        PreferenceStore store(File());
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
        EXPECT_TRUE(FilesWith(".corrupt-").empty());
        EXPECT_TRUE(FilesWith(".tmp-").empty()) << "the killed writer's temporary file stays";

        const int32_t k = store.GetInt("k");
        EXPECT_GE(k, seen);
        seen = k;
        // The text goes to disk just after its counter, so it may lag behind it, never lead.
        if (store.HasKey("t")) {
            // Finds the step the saved text belongs to. The gap may exceed one: a writer killed
            // between counter 12 and its text leaves text 11, and if the next one dies just after
            // saving 13, text 11 stands beside counter 13. When nothing matches, j ends at k + 1
            // and the check below fails.
            int32_t j = textSeen;
            while (j <= k && store.GetString("t") != CrashText(j))
                ++j;
            EXPECT_LE(j, k) << "text " << store.GetString("t") << " is none the writer wrote"
                            << " between " << textSeen << " and " << k;
            textSeen = j;
        }
    }
    // Without this the test would also pass if every child were killed before its first save.
    EXPECT_GT(seen, 0) << "the writer never got a value to disk";
    RecordProperty("writes_survived", seen);
}

// Runs `body` in a child process that holds its own store on `file` while the parent's `whileHeld`
// runs, then lets it save once more and end.
void WithStoreInAnotherProcess(const fs::path& file, const std::function<void()>& whileHeld) {
    // One pipe for each direction: over ready the child says that its first save is done, over go
    // the parent lets it continue. This fixes the order without sleeping.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        PreferenceStore store(file);
        const bool saved = store.SetInt("CurrentLevel", 6);
        // The outcome of the save travels as the byte's value, so the parent can report the
        // failure itself.
        char byte = saved ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        // Waits here with the store open, which keeps the folder locked for as long as whileHeld
        // runs.
        if (::read(go[0], &byte, 1) != 1) ::_exit(3);
        ::_exit(store.SetInt("CurrentLevel", 7) ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1) << "the first process saves";
    // Runs between the child's two saves: the file holds 6 now and gets 7 afterwards.
    whileHeld();
    // Only the arrival of the byte counts, not its value.
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child exits with 0 only if its second save worked, so this also shows that whileHeld did
    // not disturb the holder.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first process saves again";
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

TEST_F(PreferenceStoreTest, ASecondProcessOnTheFolderPlaysInMemoryAndNeverWritesOverTheFirst) {
    WithStoreInAnotherProcess(File(), [&] {
        LogCapture log;
        PreferenceStore second(File());
        EXPECT_TRUE(second.LockedByAnother());
        EXPECT_EQ(second.GetInt("CurrentLevel"), 6) << "it reads the first one's progress";
        // False because nothing reaches the disk, yet the new value counts in memory, as the next
        // line shows.
        EXPECT_FALSE(second.SetInt("CurrentLevel", 1));
        EXPECT_EQ(second.GetInt("CurrentLevel"), 1) << "and plays on with its own in memory";
        EXPECT_FALSE(second.SetString("lastLevelStartParams", "level=1"));
        EXPECT_EQ(log.Lines().size(), 1u) << "said once";
        EXPECT_TRUE(log.Contains("another game process is using"));
        EXPECT_TRUE(log.Contains("in memory only"));
        // A further store reads the file afresh and gets 6, so the 1 set above stayed in memory.
        // It is built after the log lines were counted, so nothing it may log can spoil that
        // count.
        EXPECT_EQ(PreferenceStore(File()).GetInt("CurrentLevel"), 6) << "the file is the first's";
    });
    // The first process saved after the second started: nothing of it is lost, and the lock
    // went with it.
    LogCapture log;
    PreferenceStore next(File());
    EXPECT_FALSE(next.LockedByAnother());
    // 7 is the child's last save, made after the second store had tried to write 1.
    EXPECT_EQ(next.GetInt("CurrentLevel"), 7);
    EXPECT_TRUE(next.SetInt("CurrentLevel", 8));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferenceStoreTest, ACorruptFileIsLeftToTheProcessThatHoldsTheFolder) {
    WithStoreInAnotherProcess(File(), [&] {
        // Spoils the file behind the holder's back. The helper's last check then also shows that
        // the holder can still save over it.
        WriteText(File(), "{not json");
        LogCapture log;
        PreferenceStore second(File());
        EXPECT_EQ(second.GetInt("CurrentLevel", -1), -1);
        // Setting a bad file aside is a write to the folder, so it too is reserved for the process
        // holding the lock.
        EXPECT_TRUE(FilesWith(".corrupt-").empty()) << "not moved aside under the other one";
        EXPECT_EQ(ReadText(File()), "{not json");
        EXPECT_TRUE(log.Contains("another game process is using the folder")) << log.Lines()[0];
    });
}

TEST_F(PreferenceStoreTest, StoresOfOneProcessShareTheLockUntilTheLastIsGone) {
    auto anotherProcessIsLockedOut = [&] {
        // The child starts with a copy of the parent's memory, open stores included, and must
        // still be treated as another process.
        const pid_t child = ::fork();
        // _exit skips the child's destructors and TearDown, which would otherwise act on the
        // folder the parent is still using.
        if (child == 0) ::_exit(PreferenceStore(File()).LockedByAnother() ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        PreferenceStore first(File());
        {
            PreferenceStore second(File());
            EXPECT_FALSE(second.LockedByAnother());
            EXPECT_TRUE(second.SetInt("k", 1));
        }
        // The inner store is gone, but its end must not release a lock that the outer one still
        // needs.
        EXPECT_TRUE(anotherProcessIsLockedOut()) << "the first store still holds the lock";
        // Moving hands the hold over: the store can save, and the folder stays locked to others
        // through the new object.
        PreferenceStore moved = std::move(first);
        EXPECT_TRUE(moved.SetInt("k", 2));
        EXPECT_TRUE(anotherProcessIsLockedOut());
    }
    EXPECT_FALSE(anotherProcessIsLockedOut()) << "the lock ends with the last store";
    EXPECT_TRUE(PreferenceStore::InMemory().SetInt("k", 3)) << "a store in memory takes none";
}

} // namespace
} // namespace engine
