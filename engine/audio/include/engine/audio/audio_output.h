#pragma once
// Sound output of a runtime: the backend that makes the sound and the log of what was played.
//
// Audio sources hand their one-shots and loops here. Every play is logged (clip, effective
// volume 0..1, unscaled start time, source object, whether it loops) before it reaches the
// backend, so tests and headless runs can check the sound track without hearing it. The
// default backend is silent; the window installs a real one with SetBackend, which also starts
// on it the loops already playing (a loop started in the first frame is heard once the device
// opens). Muting silences everything, loops included, and they play on where they would be once
// the sound is back. The log keeps the most recent kLogCapacity plays so a long session does not
// grow without bound.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

/// A sound asset: its file relative to assets/ and its length in seconds.
struct AudioClip {
    std::string asset;
    double duration = 0;
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// Names one playing loop (never 0).
using AudioLoopId = std::uint64_t;

/// Makes the sounds. Called on the main thread; must not block.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts `clip` once at `volume` (0..1), mixed over whatever is already playing.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    /// Starts `clip` repeating without a gap at `volume` (0..1) until StopLoop(`id`).
    virtual void StartLoop(AudioLoopId id, const AudioClip& clip, float volume) = 0;
    /// Changes the volume (0..1) of loop `id`.
    virtual void SetLoopVolume(AudioLoopId id, float volume) = 0;
    /// Ends loop `id`.
    virtual void StopLoop(AudioLoopId id) = 0;
    /// Muted, nothing is heard; loops and sounding one-shots go on in silence.
    virtual void SetMuted(bool muted) = 0;
};

/// Plays nothing (headless runs and tests).
class NullAudioBackend final : public AudioBackend {
public:
    void PlayOneShot(const AudioClip&, float) override {}
    void StartLoop(AudioLoopId, const AudioClip&, float) override {}
    void SetLoopVolume(AudioLoopId, float) override {}
    void StopLoop(AudioLoopId) override {}
    void SetMuted(bool) override {}
};

/// One logged play.
struct PlayedClip {
    AudioClip clip;
    float volume = 1;       ///< effective volume 0..1 (source volume x volume scale)
    double startTime = 0;   ///< unscaled seconds since the runtime started
    std::string sourceName; ///< name of the object whose source played it
    bool loop = false;      ///< a loop (started at startTime) rather than a one-shot
};

/// A loop that plays now.
struct PlayingLoop {
    AudioClip clip;
    float volume = 1;
    std::string sourceName;
};

class AudioOutput : public RuntimeService {
public:
    /// Plays kept in the log.
    static constexpr std::size_t kLogCapacity = 256;

    /// Starts with the silent backend.
    explicit AudioOutput(Runtime& runtime);

    /// Replaces the backend (the output keeps it) and starts the playing loops on it, muted
    /// if the output is; null restores the silent one.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// The backend in use (owned by the output).
    AudioBackend& backend() { return *backend_; }

    /// Logs the play and hands it to the backend (unless muted); `volume` is clamped to 0..1.
    void PlayOneShot(const AudioClip& clip, float volume, const std::string& sourceName);

    /// Logs the loop and starts it on the backend; it plays until StopLoop. `volume` is
    /// clamped to 0..1.
    AudioLoopId StartLoop(const AudioClip& clip, float volume, const std::string& sourceName);
    /// Changes a playing loop's volume (clamped to 0..1); an ended loop is ignored.
    void SetLoopVolume(AudioLoopId id, float volume);
    /// Ends a loop; an ended one is ignored.
    void StopLoop(AudioLoopId id);
    /// The loops that play now, by id.
    const std::map<AudioLoopId, PlayingLoop>& loops() const { return loops_; }

    /// Muted, plays are still logged but no one-shot reaches the backend and the loops go on
    /// in silence.
    void SetMuted(bool muted);
    bool muted() const { return muted_; }

    /// The most recent plays, oldest first.
    const std::deque<PlayedClip>& played() const { return played_; }
    /// Plays since the runtime started, loops included (including those dropped from the log).
    std::size_t playCount() const { return playCount_; }
    /// Empties the log (the count stays).
    void ClearLog() { played_.clear(); }

private:
    void Log(const AudioClip& clip, float volume, const std::string& sourceName, bool loop);

    Runtime* runtime_;
    std::unique_ptr<AudioBackend> backend_;
    std::deque<PlayedClip> played_;
    std::map<AudioLoopId, PlayingLoop> loops_;
    AudioLoopId lastLoop_ = 0;
    std::size_t playCount_ = 0;
    bool muted_ = false;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::AudioClip)
