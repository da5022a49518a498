// `navalbattle assets check` opens every sound it ships: in a copy of the shipped assets with
// broken sounds beside the good ones, each broken file is reported with its name and reason
// and the check fails; a sound named on the command line is checked the same way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/game_run.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

TEST(AssetsSounds, CheckReportsEveryBrokenSoundWithItsReason) {
    TempDir dir;
    const fs::path assets = dir / "assets";
    fs::copy(NB_ASSETS_DIR, assets, fs::copy_options::recursive);
    std::string truncated = Wav16(std::vector<float>(1000, 0.25f));
    // The header stays whole and still announces 1000 samples, while only about half of their
    // bytes follow it.
    truncated.resize(truncated.size() / 2);
    std::string cutOgg;
    {
        std::ifstream in(fs::path(NB_ASSETS_DIR) / "sounds/sea_ambience.ogg", std::ios::binary);
        cutOgg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        cutOgg.resize(cutOgg.size() / 2);
    }
    // One channel of 8-bit samples at 8000 a second takes 8000 bytes a second, so 8000 * 121 bytes
    // last 121 s, one second over the limit. The byte 0x80 is silence in unsigned 8-bit WAV.
    const std::string longer = Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) +
                                    Chunk("data", std::string(8000 * 121, '\x80')));
    const struct {
        const char* file;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"sounds/flac.wav", "fLaC" + std::string(60, '\0'), "it is a FLAC file"},
        {"sounds/cut.wav", truncated, "is cut short"},
        {"sounds/empty.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16)) + Chunk("data", "")),
         "holds no samples"},
        {"sounds/adpcm.wav", Riff(Chunk("fmt ", FormatBody(2, 1, 22050, 4)) + Chunk("data", "ab")),
         "compressed samples"},
        {"templates/effects/long.wav", longer, "121.0 s long, more than the 120 s"},
        {"sounds/cut.ogg", cutOgg, "is cut short"},
        {"sounds/wav.ogg", Wav16({0.5f}), "is not an Ogg file (it is a WAV file)"},
    };
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the game opens the files.
    for (const auto& c : cases)
        std::ofstream(assets / c.file, std::ios::binary) << c.bytes;

    GameRun all = RunGameCommand(dir.path(), {"assets", "check", "--assets", assets.string()});
    EXPECT_EQ(all.exitCode, 1) << all.log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(all.log.find("assets/" + std::string(c.file) + ": "), std::string::npos)
            << all.log;
        EXPECT_NE(all.log.find(c.says), std::string::npos) << all.log;
    }
    // One problem for each of the seven cases. The exact count also shows that the good sounds
    // shipped beside them are not reported.
    EXPECT_NE(all.log.find("7 problem(s)"), std::string::npos) << all.log;

    GameRun one = RunGameCommand(dir.path(), {"assets", "check", "--assets", assets.string(),
                                              (assets / "sounds/empty.wav").string()});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_NE(one.log.find("holds no samples"), std::string::npos) << one.log;
    // The broken files still lie in the same assets folder, so an exit code of 0 here means that
    // naming a sound limits the check to that sound.
    GameRun good = RunGameCommand(dir.path(), {"assets", "check", "--assets", assets.string(),
                                               (assets / "sounds/music_loop.ogg").string()});
    EXPECT_EQ(good.exitCode, 0) << good.log;
}

} // namespace
