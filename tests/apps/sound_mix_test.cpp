// The mix a player hears: level 3 played by the built-in player for 40 s, its sounds mixed as
// the window mixes them (the engine's mixer, the shipped clips and volumes) in step with the
// game's clock, written to a 16-bit WAV file and measured there: no sample at full scale, and
// sound in nearly every tenth of a second (the sea and the music under the battle).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "engine/audio/mixdown_backend.h"
#include "engine/audio/sound_file.h"
#include "engine/core/runtime.h"
#include "engine/platform/headless/headless_platform.h"
#include "in_process_game.h"
#include "support/wav_bytes.h"

namespace {

constexpr int kRate = 22050;

// The headless platform, with the mixdown backend installed at the first frame shown (as the
// window opens its audio device) and fed the game's time after every frame.
class MixdownPlatform final : public engine::Platform {
public:
    explicit MixdownPlatform(std::shared_ptr<std::vector<float>> mix) : mix_(std::move(mix)) {}
    bool PumpEvents() override { return inner_.PumpEvents(); }
    void ReadPointer(engine::PointerState& p, double now) override { inner_.ReadPointer(p, now); }
    engine::FrameClock& Clock() override { return inner_.Clock(); }
    engine::Vec2 ScreenSize() const override { return inner_.ScreenSize(); }
    void Present(engine::Runtime& runtime) override {
        if (!backend_) {
            auto backend =
                std::make_unique<engine::MixdownAudioBackend>(NB_ASSETS_DIR, 1, kRate, mix_);
            backend_ = backend.get();
            runtime.Service<engine::AudioOutput>().SetBackend(std::move(backend));
        }
        backend_->MixUntil(runtime.time().unscaledTime);
        unreadable_ = backend_->unreadable().size();
    }
    static inline std::size_t unreadable_ = 0;

private:
    engine::HeadlessPlatform inner_;
    std::shared_ptr<std::vector<float>> mix_;
    engine::MixdownAudioBackend* backend_ = nullptr; // owned by the runtime's audio output
};

// The game opens a window only where it finds a display; the stand-in needs none, so the run
// is told there is one (the variable is put back afterwards).
class SoundMix : public app::InProcessGameTest {
protected:
    void SetUp() override {
        app::InProcessGameTest::SetUp();
        if (const char* v = std::getenv("SDL_VIDEODRIVER")) saved_ = v;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        app::InProcessGameTest::TearDown();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(SoundMix, LevelThreeNeverClipsAndIsRarelySilent) {
    auto mix = std::make_shared<std::vector<float>>();
    app::WindowFactory window = [&](const app::GameOptions&, const std::filesystem::path&,
                                    std::string*) -> std::unique_ptr<engine::Platform> {
        return std::make_unique<MixdownPlatform>(mix);
    };
    const int code = app::RunGame({"--data-dir", (dir / "data").string(), "--level", "3",
                                   "--autoplay", "--seconds", "40", "--dt", "0.016666666666666666",
                                   "--log", (dir / "log.txt").string()},
                                  "navalbattle", NB_ASSETS_DIR, window, out, err);
    ASSERT_EQ(code, 0) << err.str();
    std::ifstream logFile(dir / "log.txt");
    const std::string log{std::istreambuf_iterator<char>(logFile), {}};
    ASSERT_NE(log.find("level_start: level_number 3;"), std::string::npos) << log;
    EXPECT_EQ(MixdownPlatform::unreadable_, 0u);
    ASSERT_GT(mix->size(), static_cast<std::size_t>(39 * kRate));

    // Into a sound file and back, as a recording of the game would be measured.
    const std::string bytes = testing_support::Wav16(*mix, 1, kRate);
    if (const char* keep = std::getenv("NB_MIX_WAV"))
        std::ofstream(keep, std::ios::binary) << bytes;
    engine::Result<engine::SoundData> heard = engine::DecodeWav(bytes, "mix.wav");
    ASSERT_TRUE(heard) << heard.error().ToString();
    const std::vector<float>& s = heard.value().samples;

    const auto fullScale = std::count_if(
        s.begin(), s.end(), [](float x) { return std::fabs(x) >= 32767.0f / 32768.0f; });
    EXPECT_EQ(fullScale, 0);
    const std::size_t window10 = kRate / 10;
    int windows = 0, silent = 0;
    double loudest = 0, energy = 0;
    for (std::size_t at = 0; at + window10 <= s.size(); at += window10, ++windows) {
        float peak = 0;
        double sum = 0;
        for (std::size_t i = at; i < at + window10; ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            sum += double(s[i]) * s[i];
        }
        silent += peak < 0.001f ? 1 : 0; // below -60 dB
        loudest = std::max(loudest, std::sqrt(sum / window10));
        energy += sum;
    }
    EXPECT_LE(silent, windows / 4) << silent << " of " << windows << " windows silent";
    // Loud enough: the battle's loudest moments near the ceiling, the whole run well above a
    // murmur.
    const double rmsDb = 10 * std::log10(energy / double(windows * window10));
    EXPECT_GT(20 * std::log10(loudest), -12.0);
    EXPECT_GT(rmsDb, -30.0);
    std::cout << "mix: " << windows << " windows, " << silent << " silent, loudest window "
              << 20 * std::log10(loudest) << " dB RMS, whole run " << rmsDb << " dB RMS\n";
}

} // namespace
