#include "engine/io/preference_store.h"

#include "engine/io/app_services.h"
#include "engine/io/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nb_prefs_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path File() const { return dir_ / PreferenceStore::kFileName; }

    static void WriteText(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder that contain `fragment` (".corrupt-", ".tmp-").
    std::vector<std::string> FilesWith(const std::string& fragment) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(fragment) != std::string::npos)
                names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartExactly) {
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
        PreferenceStore store(File());
        for (const auto& [key, value] : ints)
            ASSERT_TRUE(store.SetInt(key, value)) << key;
        for (const auto& [key, value] : texts)
            ASSERT_TRUE(store.SetString(key, value)) << key;
    }
    LogCapture log;
    PreferenceStore fresh(File());
    for (const auto& [key, value] : ints)
        EXPECT_EQ(fresh.GetInt(key, 777), value) << key;
    for (const auto& [key, value] : texts)
        EXPECT_EQ(fresh.GetString(key, "default"), value) << key;
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(FilesWith(".tmp-").empty());

    // The on-disk shape other tools and later versions rely on.
    const auto doc = nlohmann::json::parse(ReadText(File()));
    EXPECT_EQ(doc["version"], 1);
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
    EXPECT_EQ(store.GetInt("text", -1), -1);
    EXPECT_EQ(store.GetString("number", "d"), "d");
    EXPECT_TRUE(store.HasKey("text"));

    // A key changes kind when written with the other kind, and deletions persist.
    ASSERT_TRUE(store.SetInt("text", 4));
    ASSERT_TRUE(store.DeleteKey("number"));
    ASSERT_TRUE(store.DeleteKey("never there"));
    PreferenceStore fresh(File());
    EXPECT_EQ(fresh.GetInt("text"), 4);
    EXPECT_EQ(fresh.GetString("text", "d"), "d");
    EXPECT_FALSE(fresh.HasKey("number"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferenceStoreTest, InMemoryStoreKeepsValuesAndTouchesNoDisk) {
    auto store = PreferenceStore::InMemory();
    EXPECT_TRUE(store.File().empty());
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_TRUE(store.SetString("b", "x"));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetString("b"), "x");
}

TEST_F(PreferenceStoreTest, CreatesMissingDirectoriesOnFirstWrite) {
    const fs::path file = dir_ / "a" / "b" / PreferenceStore::kFileName;
    PreferenceStore store(file);
    ASSERT_TRUE(store.SetInt("k", 1));
    EXPECT_EQ(PreferenceStore(file).GetInt("k"), 1);
}

TEST_F(PreferenceStoreTest, CorruptFileIsMovedAsideLoggedAndDefaultsUsed) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem; // fragment of the log line
    };
    const Case cases[] = {
        {"empty file", "", "bad JSON"},
        {"truncated", "{\"version\":1,\"values\":{\"k\":{\"int\":3", "bad JSON"},
        {"not json", "CurrentLevel=3", "bad JSON"},
        {"bad utf8", "{\"version\":1,\"values\":{\"k\":{\"text\":\"\xC3\x28\"}}}", "bad JSON"},
        {"array", "[1,2]", "top level"},
        {"no version", "{\"values\":{}}", "\"version\""},
        {"newer version", "{\"version\":2,\"values\":{}}", "\"version\" is 2"},
        {"no values", "{\"version\":1}", "\"values\""},
        {"int as string", R"({"version":1,"values":{"k":{"int":"3"}}})", "not an integer"},
        {"fractional int", R"({"version":1,"values":{"k":{"int":3.5}}})", "not an integer"},
        {"int too big", R"({"version":1,"values":{"k":{"int":2147483648}}})", "32-bit"},
        {"int too small", R"({"version":1,"values":{"k":{"int":-2147483649}}})", "32-bit"},
        {"text not string", R"({"version":1,"values":{"k":{"text":5}}})", "not a string"},
        {"both kinds", R"({"version":1,"values":{"k":{"int":1,"text":"a"}}})", "one member"},
        {"unknown kind", R"({"version":1,"values":{"k":{"float":1}}})", "neither"},
        {"bare value", R"({"version":1,"values":{"k":3}})", "one member"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteText(File(), c.content);

        LogCapture log;
        PreferenceStore store(File());
        EXPECT_EQ(store.GetInt("k", 11), 11);
        EXPECT_FALSE(store.HasKey("k"));

        const fs::path aside = File().string() + ".corrupt-1";
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_EQ(ReadText(aside), c.content) << "the bad file is kept as it was";

        ASSERT_TRUE(store.SetInt("k", 2));
        EXPECT_EQ(PreferenceStore(File()).GetInt("k"), 2);
    }
}

TEST_F(PreferenceStoreTest, EarlierCorruptCopiesAreNeverOverwritten) {
    WriteText(File().string() + ".corrupt-1", "first");
    WriteText(File().string() + ".corrupt-3", "third");
    LogCapture log;
    WriteText(File(), "second");
    { PreferenceStore store(File()); }
    WriteText(File(), "fourth");
    { PreferenceStore store(File()); }
    ASSERT_EQ(log.Lines().size(), 2u);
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
        log.Clear();
        EXPECT_FALSE(store.SetInt("k", 5));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("could not save " + c.file.string()), std::string::npos)
            << log.Lines()[0];
        EXPECT_EQ(store.GetInt("k"), 5);
        EXPECT_FALSE(store.SetString("t", "v"));
        EXPECT_EQ(log.Lines().size(), 2u);
    }
    EXPECT_TRUE(FilesWith(".tmp-").empty());
    for (const auto& e : fs::directory_iterator(dir_ / "occupied"))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(PreferenceStoreTest, TextThatIsNotUtf8IsRefused) {
    PreferenceStore store(File());
    ASSERT_TRUE(store.SetString("t", "kept"));
    LogCapture log;
    EXPECT_FALSE(store.SetString("t", "bad \xFF byte"));
    EXPECT_FALSE(store.SetInt("bad key \xC3", 1));
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("not valid UTF-8"));
    EXPECT_EQ(store.GetString("t"), "kept");
    EXPECT_EQ(PreferenceStore(File()).GetString("t"), "kept");
}

TEST_F(PreferenceStoreTest, TemporaryFileOfADeadWriterIsIgnoredAndRemoved) {
    {
        PreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("k", 8));
    }
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path stale = File().string() + ".tmp-" + std::to_string(dead);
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

TEST(PreferenceStoreDataDirectoryTest, OverrideThenEnvironmentThenXdgThenHome) {
    const char* names[] = {"NAVALBATTLE_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;

    using Env = std::optional<std::string>;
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
        const Env values[] = {c.dataDir, c.xdg, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(names[i], values[i]->c_str(), 1);
            else
                ::unsetenv(names[i]);
        }
        EXPECT_EQ(PreferenceStore::DataDirectory(c.override), fs::path(c.expected));
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

std::string CrashText(int32_t i) {
    return "level_number=" + std::to_string(i) + ";name=\"\xC3\xBC\"";
}

// The child writes an increasing counter and a matching text forever until it is killed.
[[noreturn]] void WriteUntilKilled(const fs::path& file) {
    PreferenceStore store(file);
    for (int32_t i = store.GetInt("k") + 1;; ++i)
        if (!store.SetInt("k", i) || !store.SetString("t", CrashText(i))) ::_exit(3);
}

TEST_F(PreferenceStoreTest, KillingAWriterAtAnyMomentLeavesALoadableFile) {
    Random timing(2024);
    int32_t seen = 0, textSeen = 1;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteUntilKilled(File());
        ::usleep(static_cast<useconds_t>(timing.RandomRange(0, 20001)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, status " << status;

        LogCapture log;
        PreferenceStore store(File());
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
        EXPECT_TRUE(FilesWith(".corrupt-").empty());
        EXPECT_TRUE(FilesWith(".tmp-").empty()) << "the killed writer's temporary file stays";

        const int32_t k = store.GetInt("k");
        EXPECT_GE(k, seen);
        seen = k;
        // The text goes to disk just after its counter, so it may lag behind it, never lead.
        if (store.HasKey("t")) {
            int32_t j = textSeen;
            while (j <= k && store.GetString("t") != CrashText(j))
                ++j;
            EXPECT_LE(j, k) << "text " << store.GetString("t") << " is none the writer wrote"
                            << " between " << textSeen << " and " << k;
            textSeen = j;
        }
    }
    EXPECT_GT(seen, 0) << "the writer never got a value to disk";
    RecordProperty("writes_survived", seen);
}

} // namespace
} // namespace engine
