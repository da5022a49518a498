#pragma once
// Reading the game's sound files, decoded once at load to 32-bit floats in -1..1, mono or stereo:
// - WAV (RIFF WAVE) with PCM samples of 8, 16, 24 or 32 bits or IEEE floats of 32 or 64 bits,
//   plain or in the extensible layout: the short effects;
// - Ogg Vorbis: the long loops (music, sea), a tenth of their WAV size, which is what keeps the
//   browser download small.
//
// Our own reader rather than the audio library's: the same code has to decide what the window
// plays and what `assets check` accepts in a build without any audio library, and it must refuse
// a hostile file (truncated, mislabelled, huge, empty) with a message naming the file and the
// reason before it allocates the samples. WAV is a few dozen lines of chunk walking. For Ogg the
// pages are walked here first (every page's checksum, the end-of-stream page, the length from
// its granule position) and only a whole, intact Vorbis stream of an allowed length reaches
// stb_vorbis, which decodes it in a fixed arena. Compressed WAV (ADPCM, A-law, mu-law, MP3 in
// RIFF) and other containers or codecs (FLAC, Opus or FLAC in Ogg, MP3) are refused with the
// reason, so they can be converted once instead of failing on a player's device.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset_path.h"
#include "engine/io/content_error.h"

namespace engine {

/// The largest sound file read: 64 MiB.
inline constexpr std::size_t kMaxSoundFileBytes = std::size_t{64} << 20;
/// The longest sound played: two minutes, room for a music loop, not for an album (a longer
/// clip would hold tens of megabytes once converted for the audio device).
inline constexpr double kMaxSoundSeconds = 120;
/// Sample rates accepted, in Hz.
inline constexpr int kMinSoundRate = 8000;
inline constexpr int kMaxSoundRate = 96000;

/// Decoded samples of one sound: interleaved frames of `channels` floats in -1..1.
struct SoundData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    /// Number of frames (one sample per channel).
    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    /// Length in seconds.
    double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0; }
};

/// Decodes the bytes of a WAV file; `displayName` names the file in the error.
Result<SoundData> DecodeWav(std::string_view bytes, const std::string& displayName);

/// Decodes the bytes of an Ogg Vorbis file; `displayName` names the file in the error. The
/// length is read from the stream's last page and checked before any sample is decoded.
Result<SoundData> DecodeOggVorbis(std::string_view bytes, const std::string& displayName);

/// The checksum an Ogg page carries at bytes 22..25, computed over the whole `page` with those
/// four bytes taken as zero.
std::uint32_t OggPageChecksum(std::string_view page);

/// Reads and decodes the sound at asset `reference`: resolved inside `root`, a .wav or .ogg
/// file, at most kMaxSoundFileBytes, at most kMaxSoundSeconds long.
Result<SoundData> ReadSound(const AssetRoot& root, std::string_view reference);

} // namespace engine
