// The window's sound backend on SDL's disk audio driver (the device writes what it plays to a
// file): broken clips are refused once with the file and the reason, and the device's output
// of a loop under a pile of one-shots stays under the mixer's ceiling.

#include "engine/platform/sdl/audio_backend_sdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/io/log.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

using namespace engine;
using namespace testing_support;

namespace {

// Counts the lines that contain the text, so a line holding it twice still counts once.
int Count(const LogCapture& log, const std::string& text) {
    return static_cast<int>(
        std::count_if(log.Lines().begin(), log.Lines().end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(SdlAudioBackend, RefusesBrokenClipsOnceAndNeverClips) {
    TempDir dir;
    std::filesystem::create_directories(dir / "assets/sounds");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / ("assets/sounds/" + name), std::ios::binary) << bytes;
    };
    // Well-formed chunks with no sample data, so the refusal has to come from the missing samples
    // and not from a bad header.
    write("empty.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16)) + Chunk("data", "")));
    write("flac.wav", "fLaC" + std::string(40, '\0'));
    std::vector<float> tone(2205);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(0.2f * static_cast<float>(i));
    write("tone.wav", Wav16(tone));

    const std::string output = (dir / "device.raw").string();
    // Both variables must be set before Open, because SDL picks its driver and output file when
    // audio starts.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    std::string error;
    LogCapture log;
    {
        // The inner scope destroys the backend before the output file is read back.
        std::unique_ptr<SdlAudioBackend> backend = SdlAudioBackend::Open(dir / "assets", &error);
        if (!backend) GTEST_SKIP() << "SDL's disk audio driver did not open: " << error;
        // Each broken clip is asked for twice, yet the counts below allow one log line each: the
        // second request must stay silent.
        for (int i = 0; i < 2; ++i) {
            backend->PlayOneShot(AudioClip{"sounds/empty.wav", 0}, 1.0f);
            backend->StartLoop(9, AudioClip{"sounds/flac.wav", 0}, 1.0f);
        }
        EXPECT_EQ(Count(log, "assets/sounds/empty.wav: not played: holds no samples"), 1);
        EXPECT_EQ(Count(log, "assets/sounds/flac.wav: not played: is not a WAV file (it is a "
                             "FLAC file)"),
                  1);
        // Thirteen voices of a tone with peak 0.5 could add up to 6.5 if they lined up, far more
        // than the output may reach.
        backend->StartLoop(1, AudioClip{"sounds/tone.wav", 0.1}, 1.0f);
        for (int i = 0; i < 12; ++i)
            backend->PlayOneShot(AudioClip{"sounds/tone.wav", 0.1}, 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::ifstream in(output, std::ios::binary);
    std::vector<float> played;
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x))
        played.push_back(x);
    // 4800 values in 50 ms is 96000 a second, as two channels at 48000 give. Stopping here keeps
    // the ceiling check from passing on an empty recording.
    ASSERT_GT(played.size(), 4800u) << "the device wrote less than 50 ms";
    float peak = 0;
    for (float v : played)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, AudioMixer::kCeiling);
    // The lower limit matters too, since silence would also stay under the ceiling.
    EXPECT_GT(peak, 0.5f); // the loop and the pile-up were heard
}

} // namespace
