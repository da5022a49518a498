/*
 * Drives the WAV and Ogg Vorbis decoders with files built in memory, recorded fixtures and the
 * shipped loops, and ReadSound, which finds sounds through an asset root. Good files are compared
 * with expected samples or tones. Broken ones come from tables that pair the bytes with a phrase
 * the error must hold. Two sweeps feed in cut and altered files and accept either a refusal or a
 * decode whose samples stay in range.
 */
#include "engine/audio/sound_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/ogg_bytes.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

using namespace engine;
using namespace testing_support;

namespace {

// A file that cannot be opened gives an empty string, so a missing fixture first shows up as a
// decoder's refusal or a failed page count.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Made with sox and oggenc -q 0: a 440 Hz sine at half scale, 0.25 s at 8 kHz mono, and 330 Hz
// left with 660 Hz right, 0.1 s at 22,050 Hz.
std::string Fixture(const char* name) {
    return FileBytes(std::filesystem::path(NB_SOURCE_DIR) / "tests/engine/audio/fixtures" / name);
}

// Builds an extensible format chunk: the tag 0xFFFE, then 22 extra bytes made of the valid bits
// (2), the speaker mask (4) and a GUID (16). The GUID's first two bytes carry the real format tag,
// which is what a decoder must go by. Mask 4 is front centre; 3 is front left plus front right.
std::string Extensible(int subTag, int channels, int rate, int bits) {
    // The length is given because the tail starts with a zero byte, where a plain literal would
    // end.
    const std::string guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return FormatBody(0xFFFE, channels, rate, bits) + LittleEndian(22, 2) + LittleEndian(bits, 2) +
           LittleEndian(channels == 1 ? 4 : 3, 4) + LittleEndian(subTag, 2) + guidTail;
}

using Decoder = Result<SoundData> (*)(std::string_view, const std::string&);

// A file `decode` must refuse, and a phrase its message must hold.
struct RefusedCase {
    const char* name;
    std::string bytes;
    std::string says;
};

// The error must carry the file name exactly as it was passed in. ASSERT_FALSE leaves this helper
// at the first file that is accepted, so the cases after it are not tried.
void ExpectEachRefused(Decoder decode, const std::string& file,
                       const std::vector<RefusedCase>& cases) {
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Result<SoundData> r = decode(c.bytes, file);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().file, file);
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

// Decodes each of `files` from an allocation of its own, so that a read past its end is caught
// by the address sanitizer, and hands every result to `check`.
template <class Check>
void DecodeEachAlone(Decoder decode, const std::vector<std::string>& files,
                     const std::string& file, Check check) {
    for (const std::string& bytes : files) {
        const std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        // The copy is freed at the end of each pass, so `check` must not rely on the input bytes
        // outliving it.
        check(decode({copy.get(), bytes.size()}, file));
    }
}

struct GoodCase {
    const char* name;
    std::string bytes;
    int channels, rate;
    std::vector<float> samples;
};

TEST(SoundFile, DecodesEverySampleFormatTheGamePlays) {
    // A reader that ignores the pad byte would look for the next chunk header one byte early and
    // miss the format.
    const std::string list = Chunk("LIST", std::string("INFOodd", 7)); // odd: padded
    // Integers are divided by half their range: 8-bit 0xC0 is (192 - 128) / 128 = 0.5, and 16-bit
    // 0xE000 is -8192 / 32768 = -0.25. The word 0x40000000 appears twice: as an integer it is 2^30
    // / 2^31 = 0.5, as a float it is 2.0 and is clamped to 1.0.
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
        // Exact comparison works because each expected value is a fraction over a power of two,
        // which a float holds without rounding.
        EXPECT_EQ(r.value().samples, c.samples);
    }
}

TEST(SoundFile, RefusesBrokenAndForeignFilesSayingWhy) {
    const std::string fmt16 = Chunk("fmt ", FormatBody(1, 1, 22050, 16));
    // The chunk header still claims 400 bytes after the last 100 are cut off, so the claim and the
    // 300 bytes left disagree.
    std::string truncated = Riff(fmt16 + Chunk("data", std::string(400, '\x01')));
    truncated.resize(truncated.size() - 100);
    // Two minutes and one frame at 8 kHz, 8-bit mono: one frame too long.
    const std::string tooLong = Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) +
                                     Chunk("data", std::string(8000 * 120 + 2, '\x80')));
    // The cases refused for channels, rate or sample width carry at least one whole frame (three
    // 16-bit channels need the 6 bytes "abcdef"), so short data cannot be the reason. The cut at
    // 18 leaves 6 of the 8 bytes of the first chunk header after the 12-byte RIFF header. The cut
    // at 60 falls 16 bytes into a LIST body that claims 50.
    const std::vector<RefusedCase> cases = {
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
    ExpectEachRefused(DecodeWav, "assets/sounds/x.wav", cases);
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
    // The last 8 bytes are the samples, so this stops before them and alters only headers and the
    // LIST body. A replacement can equal the byte already there, which leaves that file unchanged.
    for (std::size_t i = 0; i < whole.size() - 8; ++i)
        for (char b : {'\x00', '\x7f', '\xff'}) {
            std::string changed = whole;
            changed[i] = b;
            files.push_back(changed);
        }
    int decoded = 0;
    DecodeEachAlone(DecodeWav, files, "cut.wav", [&](const Result<SoundData>& r) {
        if (!r) {
            EXPECT_EQ(r.error().file, "cut.wav");
            return;
        }
        ++decoded;
        // A changed channel count or data size must still yield whole frames only.
        EXPECT_EQ(r.value().samples.size(), r.value().Frames() * r.value().channels);
        for (float v : r.value().samples)
            EXPECT_TRUE(v >= -1.0f && v <= 1.0f);
    });
    EXPECT_GT(decoded, 1); // the whole file and harmless changes still read
}

TEST(SoundFile, DecodesOggVorbisToTheSourceLengthAndShape) {
    // Frames are length times rate: 0.25 s * 8000 = 2000 and 0.1 s * 22,050 = 2205. A mono case
    // uses `left` alone.
    const struct {
        const char* file;
        int channels, rate;
        std::size_t frames;
        double left, right; // each channel's tone in Hz
    } cases[] = {
        {"tone_mono_8k.ogg", 1, 8000, 2000, 440, 440},
        {"tone_stereo_22k.ogg", 2, 22050, 2205, 330, 660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Result<SoundData> r = DecodeOggVorbis(Fixture(c.file), c.file);
        ASSERT_TRUE(r) << r.error().ToString();
        const SoundData& s = r.value();
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.sampleRate, c.rate);
        // Exactly the source's frames: no padding of the last block, nothing lost at the start.
        ASSERT_EQ(s.Frames(), c.frames);
        for (int ch = 0; ch < c.channels; ++ch) {
            const double f = ch == 0 ? c.left : c.right;
            // Vorbis is lossy, so the root mean square of the difference is limited instead of
            // each sample. The limit is tight enough to catch real faults: silence would score 0.5
            // / sqrt(2), about 0.35, swapped channels 0.5, and a slip of a single frame at 440 Hz
            // and 8 kHz about 0.12.
            double error = 0;
            for (std::size_t i = 0; i < s.Frames(); ++i) {
                const double want = 0.5 * std::sin(2 * M_PI * f * double(i) / c.rate);
                error += std::pow(s.samples[i * c.channels + ch] - want, 2);
            }
            EXPECT_LT(std::sqrt(error / s.Frames()), 0.05) << "channel " << ch;
        }
    }
}

TEST(SoundFile, RefusesBrokenAndForeignOggFilesSayingWhy) {
    const std::string mono = Fixture("tone_mono_8k.ogg");
    const std::vector<std::string> pages = OggPages(mono);
    // The edits below index pages 0 and 1 as headers and treat the last page as samples, so these
    // must be three different pages.
    ASSERT_GE(pages.size(), 3u);
    auto join = [](const std::vector<std::string>& list) {
        std::string out;
        for (const std::string& p : list)
            out += p;
        return out;
    };
    std::vector<std::string> flipped = pages; // one bit of the samples changed, checksum not
    flipped.back()[flipped.back().size() - 10] ^= 0x10;
    std::vector<std::string> longer = pages; // the end page claims 5000 frames more than it holds
    {
        std::string& last = longer.back();
        // Bytes 6 to 13 of an Ogg page hold its granule position, which on the end page gives the
        // stream's length in frames. Sealing the page again gets it past the checksum test, so the
        // refusal must come from comparing 7000 declared frames with the number decoded.
        const std::string granule = LittleEndian(2000 + 5000, 8);
        last.replace(6, 8, granule);
        last = Sealed(last);
    }
    std::vector<std::string> badSetup = pages; // a setup header of nonsense, sealed again
    badSetup[1].replace(badSetup[1].size() - 200, 150, std::string(150, '\xFF'));
    // Without a fresh checksum this file would be refused as a changed page and the decoder would
    // never see the bad setup.
    badSetup[1] = Sealed(badSetup[1]);
    std::vector<std::string> mixed = pages; // a page of a second stream before the end
    mixed.insert(mixed.begin() + 1, OggPage(kOggFirst, 0, 99, 0, VorbisIdHeader(1, 8000)));
    // Builds a three-page stream: the identification header, a comment header with an empty vendor
    // string and no comments, and a setup packet of filler. `frames` becomes the end page's
    // granule position. The cases using it expect complaints about channels, rate or length, so
    // those checks have to come before the decoder reads the setup.
    auto header = [](int channels, int rate, std::int64_t frames) {
        return OggPage(kOggFirst, 0, 1, 0, VorbisIdHeader(channels, rate)) +
               OggPage(0, 0, 1, 1, "\x03vorbis" + LittleEndian(0, 8) + "\x01") +
               OggPage(kOggLast, frames, 1, 2, "\x05vorbis" + std::string(20, '\x55'));
    };
    // Page numbers in the messages count from 1, so the last page is pages.size(). The oversized
    // comment claims 0xFFFFFFF0 bytes with only 3 present; adding 16 to that length in 32-bit
    // arithmetic would wrap to 0, so a bounds check has to avoid such a sum. The 121-second case
    // is 8000 * 121 frames at 8000 Hz, declared but not present.
    const std::vector<RefusedCase> cases = {
        {"empty file", "", "is not an Ogg file (it is too short)"},
        {"WAV renamed", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16)) + Chunk("data", "ab")),
         "it is a WAV file"},
        {"cut inside the last page", mono.substr(0, mono.size() - 30),
         "cut short: its page " + std::to_string(pages.size()) + " runs past the end"},
        {"cut after a page", join({pages.begin(), pages.end() - 1}),
         "cut short: its last page does not end the stream"},
        {"cut in a page header", mono.substr(0, pages[0].size() + 10), "missing its header"},
        {"a changed byte", join(flipped), "the checksum of its page " + std::to_string(pages.size())},
        {"junk after the end", mono + "junk", "has 4 bytes after the end of its stream"},
        {"junk between pages", pages[0] + "x" + pages[1], "no Ogg page starts at byte"},
        {"two streams", join(mixed), "more than one Ogg stream"},
        {"a comment longer than its packet",
         OggPage(kOggFirst, 0, 1, 0, VorbisIdHeader(1, 8000)) +
             OggPage(0, 0, 1, 1, "\x03vorbis" + LittleEndian(0xFFFFFFF0u, 4) + "abc") +
             OggPage(kOggLast, 100, 1, 2, "\x05vorbis"),
         "damaged Vorbis comment header"},
        {"Opus", OggPage(kOggFirst | kOggLast, 0, 1, 0, "OpusHead" + std::string(11, '\1')),
         "holds Opus, not Vorbis"},
        {"three channels", header(3, 8000, 100), "has 3 channels"},
        {"rate too low", header(1, 4000, 100), "sample rate of 4000 Hz"},
        {"no length", header(1, 8000, 0), "holds no samples"},
        {"longer than two minutes", header(1, 8000, 8000 * 121), "is 121.0 s long"},
        {"unreadable setup", join(badSetup), "headers the decoder cannot read"},
        {"fewer samples than declared", join(longer), "decodes to"},
    };
    ExpectEachRefused(DecodeOggVorbis, "assets/sounds/x.ogg", cases);
}

TEST(SoundFile, EveryCutAndChangeOfAnOggFileIsReadOrRefusedNeverOverrun) {
    // Every prefix (as a copy cut short), and each header byte changed with the page sealed
    // again, so the decoder itself meets the damage.
    const std::string whole = Fixture("tone_mono_8k.ogg");
    const std::vector<std::string> pages = OggPages(whole);
    std::vector<std::string> files;
    // Lengths rise in steps of 7 and stop below the full size, so each of these files is truly
    // cut.
    for (std::size_t n = 0; n < whole.size(); n += 7)
        files.push_back(whole.substr(0, n));
    // Byte 27 is the first after the fixed part of an Ogg page header, so the segment table and
    // the packet bytes are changed, every third one. XOR with a non-zero value always alters the
    // byte.
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t i = 27; i < pages[p].size(); i += 3) {
            std::vector<std::string> changed = pages;
            changed[p][i] = static_cast<char>(changed[p][i] ^ 0x5A);
            changed[p] = Sealed(changed[p]);
            std::string file;
            for (const std::string& page : changed)
                file += page;
            files.push_back(file);
        }
    int decoded = 0;
    DecodeEachAlone(DecodeOggVorbis, files, "cut.ogg", [&](const Result<SoundData>& r) {
        if (!r) {
            EXPECT_EQ(r.error().file, "cut.ogg");
            EXPECT_FALSE(r.error().message.empty());
            return;
        }
        ++decoded;
        // The end page is not among the two changed, so an accepted file must still have its 2000
        // frames.
        EXPECT_EQ(r.value().Frames(), 2000u); // the length the end page gives
        for (float v : r.value().samples)
            EXPECT_TRUE(v >= -1.0f && v <= 1.0f);
    });
    EXPECT_GT(decoded, 0); // changes to comments and unused fields still read
}

TEST(SoundFile, TheShippedLoopsDecodeToWholeSeamlessLoops) {
    // The music and the sea loop: Ogg must give back exactly the frames made, and the step from
    // the last frame to the first must be no bigger than the steps inside the loop.
    const struct {
        const char* asset;
        std::size_t frames;
    } loops[] = {{"sounds/music_loop.ogg", 846720}, {"sounds/sea_ambience.ogg", 264600}};
    AssetRoot root(NB_ASSETS_DIR);
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.asset);
        Result<SoundData> r = ReadSound(root, loop.asset);
        ASSERT_TRUE(r) << r.error().ToString();
        const std::vector<float>& s = r.value().samples;
        // With one channel, neighbouring samples are neighbouring frames; in stereo the
        // differences below would compare left with right.
        ASSERT_EQ(r.value().channels, 1);
        ASSERT_EQ(r.value().Frames(), loop.frames);
        std::vector<float> steps;
        for (std::size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The seam is held to the 99.9th percentile of the inner steps, not the largest, so a few
        // sharp jumps inside the loop cannot excuse a click at the join. For the sea loop that is
        // index 264599 * 999 / 1000 = 264334, with 264 steps ranked above it.
        EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 999 / 1000]);
    }
}

TEST(SoundFile, ReadSoundChecksTheKindAndTheSizeBeforeReading) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds/ok.wav", std::ios::binary) << Wav16({0.5f, -0.5f});
    std::ofstream(dir / "sounds/music.ogg", std::ios::binary) << Fixture("tone_mono_8k.ogg");
    std::ofstream(dir / "sounds/music.mp3", std::ios::binary) << "ID3";
    { std::ofstream(dir / "sounds/huge.wav", std::ios::binary) << Wav16({0.5f}); }
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(dir / "sounds/huge.wav", kMaxSoundFileBytes + 1); // sparse
    AssetRoot root(dir.path());

    Result<SoundData> ok = ReadSound(root, "sounds/ok.wav");
    ASSERT_TRUE(ok) << ok.error().ToString();
    EXPECT_EQ(ok.value().Frames(), 2u);
    // Wav16 gets no channel count or rate here; the expected length relies on its defaults being
    // mono and 22,050 Hz.
    EXPECT_NEAR(ok.value().Seconds(), 2.0 / 22050, 1e-9);

    Result<SoundData> ogg = ReadSound(root, "sounds/music.ogg");
    ASSERT_TRUE(ogg) << ogg.error().ToString();
    EXPECT_EQ(ogg.value().Frames(), 2000u);
    Result<SoundData> mp3 = ReadSound(root, "sounds/music.mp3");
    ASSERT_FALSE(mp3);
    EXPECT_NE(mp3.error().message.find("only .wav and .ogg"), std::string::npos);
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
