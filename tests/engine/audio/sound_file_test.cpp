#include "engine/audio/sound_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "support/temp_dir.h"
#include "support/wav_bytes.h"

using namespace engine;
using namespace testing_support;

namespace {

std::string Extensible(int subTag, int channels, int rate, int bits) {
    const std::string guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return FormatBody(0xFFFE, channels, rate, bits) + LittleEndian(22, 2) + LittleEndian(bits, 2) +
           LittleEndian(channels == 1 ? 4 : 3, 4) + LittleEndian(subTag, 2) + guidTail;
}

struct GoodCase {
    const char* name;
    std::string bytes;
    int channels, rate;
    std::vector<float> samples;
};

TEST(SoundFile, DecodesEverySampleFormatTheGamePlays) {
    const std::string list = Chunk("LIST", std::string("INFOodd", 7)); // odd: padded
    const GoodCase cases[] = {
        {"8-bit unsigned",
         Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) +
              Chunk("data", std::string("\x80\xC0\x00", 3))),
         1,
         8000,
         {0.0f, 0.5f, -1.0f}},
        {"16-bit, a chunk before the format",
         Riff(list + Chunk("fmt ", FormatBody(1, 1, 22050, 16)) +
              Chunk("data", LittleEndian(0x4000, 2) + LittleEndian(0x8000, 2))),
         1,
         22050,
         {0.5f, -1.0f}},
        {"16-bit stereo",
         Riff(Chunk("fmt ", FormatBody(1, 2, 48000, 16)) +
              Chunk("data", LittleEndian(0x2000, 2) + LittleEndian(0xE000, 2))),
         2,
         48000,
         {0.25f, -0.25f}},
        {"24-bit",
         Riff(Chunk("fmt ", FormatBody(1, 1, 44100, 24)) +
              Chunk("data", LittleEndian(0x400000, 3) + LittleEndian(0xC00000, 3))),
         1,
         44100,
         {0.5f, -0.5f}},
        {"32-bit integer",
         Riff(Chunk("fmt ", FormatBody(1, 1, 44100, 32)) +
              Chunk("data", LittleEndian(0x40000000, 4))),
         1,
         44100,
         {0.5f}},
        {"32-bit float, louder than full scale clamped",
         Riff(Chunk("fmt ", FormatBody(3, 1, 44100, 32)) +
              Chunk("data", LittleEndian(0x3F000000, 4) + LittleEndian(0x40000000, 4))),
         1,
         44100,
         {0.5f, 1.0f}},
        {"64-bit float",
         Riff(Chunk("fmt ", FormatBody(3, 1, 44100, 64)) +
              Chunk("data", LittleEndian(0xBFD0000000000000ull, 8))),
         1,
         44100,
         {-0.25f}},
        {"extensible 16-bit",
         Riff(Chunk("fmt ", Extensible(1, 1, 22050, 16)) + Chunk("data", LittleEndian(0x4000, 2))),
         1,
         22050,
         {0.5f}},
        {"a half frame at the end is dropped",
         Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16)) +
              Chunk("data", LittleEndian(0x4000, 2) + "x")),
         1,
         22050,
         {0.5f}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        Result<SoundData> r = DecodeWav(c.bytes, "x.wav");
        ASSERT_TRUE(r) << r.error().ToString();
        EXPECT_EQ(r.value().channels, c.channels);
        EXPECT_EQ(r.value().sampleRate, c.rate);
        EXPECT_EQ(r.value().samples, c.samples);
    }
}

TEST(SoundFile, RefusesBrokenAndForeignFilesSayingWhy) {
    const std::string fmt16 = Chunk("fmt ", FormatBody(1, 1, 22050, 16));
    std::string truncated = Riff(fmt16 + Chunk("data", std::string(400, '\x01')));
    truncated.resize(truncated.size() - 100);
    // Two minutes and one frame at 8 kHz, 8-bit mono: one frame too long.
    const std::string tooLong = Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) +
                                     Chunk("data", std::string(8000 * 120 + 2, '\x80')));
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty data chunk", Riff(fmt16 + Chunk("data", "")), "holds no samples"},
        {"data shorter than one frame", Riff(fmt16 + Chunk("data", "x")), "holds no samples"},
        {"FLAC renamed", "fLaC\0\0\0\x22" + std::string(40, '\0'), "it is a FLAC file"},
        {"Ogg renamed", "OggS" + std::string(40, '\0'), "it is an Ogg file"},
        {"MP3 renamed", "ID3\x04" + std::string(40, '\0'), "it is an MP3 file"},
        {"another RIFF kind", "RIFF" + LittleEndian(4, 4) + "AVI ", "of type \"AVI \""},
        {"empty file", "", "too short"},
        {"cut in the samples", truncated, "cut short: its data chunk claims 400 bytes but only"},
        {"cut in a chunk header", Riff(Chunk("LIST", "abcd")).substr(0, 18), "no format"},
        {"cut before the samples", Riff(fmt16 + Chunk("LIST", std::string(50, 'a'))).substr(0, 60),
         "\"LIST\" chunk runs past the end"},
        {"no format chunk", Riff(Chunk("data", "abcd")), "no format"},
        {"no data chunk", Riff(fmt16), "no data chunk"},
        {"short format chunk", Riff(Chunk("fmt ", "abcd") + Chunk("data", "ab")), "too short"},
        {"ADPCM", Riff(Chunk("fmt ", FormatBody(2, 1, 22050, 4)) + Chunk("data", "ab")),
         "compressed samples (Microsoft ADPCM)"},
        {"extensible mu-law", Riff(Chunk("fmt ", Extensible(7, 1, 22050, 8)) + Chunk("data", "ab")),
         "compressed samples (mu-law)"},
        {"three channels",
         Riff(Chunk("fmt ", FormatBody(1, 3, 22050, 16)) + Chunk("data", "abcdef")),
         "has 3 channels"},
        {"rate too low", Riff(Chunk("fmt ", FormatBody(1, 1, 4000, 16)) + Chunk("data", "ab")),
         "sample rate of 4000 Hz"},
        {"40-bit samples",
         Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 40)) + Chunk("data", "abcde")),
         "40-bit integer samples"},
        {"16-bit floats", Riff(Chunk("fmt ", FormatBody(3, 1, 22050, 16)) + Chunk("data", "ab")),
         "16-bit float samples"},
        {"a float that is not a number",
         Riff(Chunk("fmt ", FormatBody(3, 1, 22050, 32)) +
              Chunk("data", LittleEndian(0x7FC00000, 4))),
         "not a finite number"},
        {"longer than two minutes", tooLong, "is 120.0 s long, more than the 120 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<SoundData> r = DecodeWav(c.bytes, "assets/sounds/x.wav");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().file, "assets/sounds/x.wav");
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

TEST(SoundFile, EveryCutOfAFileIsReadOrRefusedNeverOverrun) {
    // A file cut at every byte (as a copy cut short would be), and with each header byte
    // changed: each is decoded within its bytes or refused, never read past its end.
    const std::string whole =
        Riff(Chunk("LIST", "abc") + Chunk("fmt ", FormatBody(1, 2, 22050, 16)) +
             Chunk("data", std::string("\x01\x40\xff\xbf\x00\x20\x00\xe0", 8)));
    std::vector<std::string> files;
    for (std::size_t n = 0; n <= whole.size(); ++n)
        files.push_back(whole.substr(0, n));
    for (std::size_t i = 0; i < whole.size() - 8; ++i)
        for (char b : {'\x00', '\x7f', '\xff'}) {
            std::string changed = whole;
            changed[i] = b;
            files.push_back(changed);
        }
    int decoded = 0;
    for (const std::string& bytes : files) {
        // Its own allocation, so a read past the end is caught by the address sanitizer.
        const std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        Result<SoundData> r = DecodeWav({copy.get(), bytes.size()}, "cut.wav");
        if (!r) {
            EXPECT_EQ(r.error().file, "cut.wav");
            continue;
        }
        ++decoded;
        EXPECT_EQ(r.value().samples.size(), r.value().Frames() * r.value().channels);
        for (float v : r.value().samples)
            EXPECT_TRUE(v >= -1.0f && v <= 1.0f);
    }
    EXPECT_GT(decoded, 1); // the whole file and harmless changes still read
}

TEST(SoundFile, ReadSoundChecksTheKindAndTheSizeBeforeReading) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds/ok.wav", std::ios::binary) << Wav16({0.5f, -0.5f});
    std::ofstream(dir / "sounds/music.ogg", std::ios::binary) << "OggS";
    { std::ofstream(dir / "sounds/huge.wav", std::ios::binary) << Wav16({0.5f}); }
    std::filesystem::resize_file(dir / "sounds/huge.wav", kMaxSoundFileBytes + 1); // sparse
    AssetRoot root(dir.path());

    Result<SoundData> ok = ReadSound(root, "sounds/ok.wav");
    ASSERT_TRUE(ok) << ok.error().ToString();
    EXPECT_EQ(ok.value().Frames(), 2u);
    EXPECT_NEAR(ok.value().Seconds(), 2.0 / 22050, 1e-9);

    Result<SoundData> ogg = ReadSound(root, "sounds/music.ogg");
    ASSERT_FALSE(ogg);
    EXPECT_NE(ogg.error().message.find("only .wav"), std::string::npos);
    Result<SoundData> huge = ReadSound(root, "sounds/huge.wav");
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().ToString().find("huge.wav"), std::string::npos);
    EXPECT_NE(huge.error().message.find(std::to_string(kMaxSoundFileBytes) + " bytes allowed"),
              std::string::npos)
        << huge.error().message;
    EXPECT_FALSE(ReadSound(root, "sounds/missing.wav"));
    EXPECT_FALSE(ReadSound(root, "../outside.wav"));
}

} // namespace
