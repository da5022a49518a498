#pragma once
// Sound output of a runtime: the backend that makes the sound and the log of what was played.
//
// Audio sources hand their one-shots here. Every play is logged (clip, effective volume 0..1,
// unscaled start time, source object) before it reaches the backend, so tests and headless
// runs can check the sound track without hearing it. The default backend is silent; the
// window installs a real one with SetBackend. The log keeps the most recent kLogCapacity plays
// so a long session does not grow without bound.

#include <cstddef>
#include <deque>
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

/// Makes the sounds. Called on the main thread; must not block.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts `clip` once at `volume` (0..1), mixed over whatever is already playing.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
};

/// Plays nothing (headless runs and tests).
class NullAudioBackend final : public AudioBackend {
public:
    void PlayOneShot(const AudioClip&, float) override {}
};

/// One logged play.
struct PlayedClip {
    AudioClip clip;
    float volume = 1;       ///< effective volume 0..1 (source volume x volume scale)
    double startTime = 0;   ///< unscaled seconds since the runtime started
    std::string sourceName; ///< name of the object whose source played it
};

class AudioOutput : public RuntimeService {
public:
    /// Plays kept in the log.
    static constexpr std::size_t kLogCapacity = 256;

    /// Starts with the silent backend.
    explicit AudioOutput(Runtime& runtime);

    /// Replaces the backend (the output keeps it); null restores the silent one.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// The backend in use (owned by the output).
    AudioBackend& backend() { return *backend_; }

    /// Logs the play and hands it to the backend (unless muted); `volume` is clamped to 0..1.
    void PlayOneShot(const AudioClip& clip, float volume, const std::string& sourceName);

    /// Muted, plays are still logged but nothing reaches the backend.
    void SetMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

    /// The most recent plays, oldest first.
    const std::deque<PlayedClip>& played() const { return played_; }
    /// Plays since the runtime started (including those dropped from the log).
    std::size_t playCount() const { return playCount_; }
    /// Empties the log (the count stays).
    void ClearLog() { played_.clear(); }

private:
    Runtime* runtime_;
    std::unique_ptr<AudioBackend> backend_;
    std::deque<PlayedClip> played_;
    std::size_t playCount_ = 0;
    bool muted_ = false;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::AudioClip)
