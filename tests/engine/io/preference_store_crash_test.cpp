// The preference store's write path, ended or failed at each of its steps: the file then holds
// the old value or the new one, never a mix, and the next start reads it without complaint.

#include "engine/io/atomic_file.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Texts longer than three write chunks, so the write is cut after one, two and three chunks.
const std::string kOld(3 * kAtomicWriteChunk + 100, 'o');
const std::string kNew(3 * kAtomicWriteChunk + 900, 'n');

struct Step {
    AtomicWriteStep step;
    int occurrence;      // which time the step is reached (the n-th chunk)
    bool newValueOnDisk; // whether the new value is in place once this step is cut
    const char* name;
};

const Step kSteps[] = {
    {AtomicWriteStep::Open, 1, false, "open"},
    {AtomicWriteStep::WriteChunk, 1, false, "before the first chunk"},
    {AtomicWriteStep::WriteChunk, 2, false, "after one chunk"},
    {AtomicWriteStep::WriteChunk, 3, false, "after two chunks"},
    {AtomicWriteStep::WriteChunk, 4, false, "after three chunks"},
    {AtomicWriteStep::Flush, 1, false, "fsync"},
    {AtomicWriteStep::Close, 1, false, "close"},
    {AtomicWriteStep::Rename, 1, false, "rename"},
    {AtomicWriteStep::FlushFolder, 1, true, "folder fsync"},
};

class PreferenceStoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nb_prefs_crash_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        SetAtomicWriteHookForTesting({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / PreferenceStore::kFileName; }

    // A store on disk with the old text and a counter.
    void WriteOldStore() {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("CurrentLevel", 4));
        ASSERT_TRUE(store.SetString("lastLevelStartParams", kOld));
    }

    // Reads the store as the next start would and returns the text it holds.
    std::string NextStart() {
        LogCapture log;
        PreferenceStore store(File());
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        EXPECT_EQ(store.GetInt("CurrentLevel"), 4) << "the untouched value is never lost";
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos);
        return store.GetString("lastLevelStartParams");
    }

    fs::path dir_;
};

// A hook that answers true until the `occurrence`-th time `step` is reached.
AtomicWriteHook CutAt(const Step& s, std::function<bool()> onCut) {
    auto seen = std::make_shared<int>(0);
    return [s, seen, onCut](AtomicWriteStep step) {
        if (step != s.step || ++*seen != s.occurrence) return true;
        return onCut();
    };
}

TEST_F(PreferenceStoreCrashTest, AWriterKilledAtAnyStepLeavesTheOldOrTheNewValue) {
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        WriteOldStore();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(File());
            // _exit ends the process on the spot, as a kill does: no cleanup, no destructors.
            SetAtomicWriteHookForTesting(CutAt(s, []() -> bool { ::_exit(7); }));
            store.SetString("lastLevelStartParams", kNew);
            ::_exit(0); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
        EXPECT_EQ(NextStart(), s.newValueOnDisk ? kNew : kOld);
    }
}

TEST_F(PreferenceStoreCrashTest, AStepThatFailsKeepsTheOldFileAndTheNextWriteSucceeds) {
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        WriteOldStore();
        {
            LogCapture log;
            PreferenceStore store(File());
            SetAtomicWriteHookForTesting(CutAt(s, [] { return false; }));
            EXPECT_FALSE(store.SetString("lastLevelStartParams", kNew));
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains("could not save " + File().string())) << log.Lines()[0];
            EXPECT_EQ(store.GetString("lastLevelStartParams"), kNew) << "kept in memory";
            SetAtomicWriteHookForTesting({});
            EXPECT_EQ(NextStart(), s.newValueOnDisk ? kNew : kOld);
            for (const auto& e : fs::directory_iterator(dir_))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                    << "a failed write removes its temporary file";
            // The same value again is written now: the failure left it unsaved.
            EXPECT_TRUE(store.SetString("lastLevelStartParams", kNew));
        }
        EXPECT_EQ(NextStart(), kNew);
    }
}

} // namespace
} // namespace engine
