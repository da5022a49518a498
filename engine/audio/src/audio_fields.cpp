// Field tables of audio clips and sources.

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/io/accessor_fields.h"
#include "engine/io/fields.h"

namespace engine {
namespace {

// The asset path goes through an AssetFile, so the field has its own type instead of being a bare
// string.
AssetFile ClipAsset(const AudioClip& c) {
    return {c.asset};
}
void SetClipAsset(AudioClip& c, const AssetFile& file, const BuildContext&) {
    c.asset = file.path;
}
// The clip holds its duration as a double while the field is a float, so a length written out and
// read back keeps float precision only.
float ClipDuration(const AudioClip& c) {
    return static_cast<float>(c.duration);
}
void SetClipDuration(AudioClip& c, const float& seconds, const BuildContext&) {
    c.duration = seconds;
}
// Zero passes: AudioSource then counts such a voice as finished at once, because its end time
// equals its start time.
Result<void> CheckDuration(const float& seconds, const JsonReader& at) {
    if (seconds < 0) return at.Error("a clip's duration cannot be negative");
    return {};
}

} // namespace
} // namespace engine

NB_FIELDS(engine::AudioSource, NB_FIELD(volume), NB_FIELD(clip), NB_FIELD(loop),
          NB_FIELD(playOnEnable))

NB_FIELDS(engine::AudioClip,
          NB_ACCESSOR_FIELD("asset", engine::AssetFile, &engine::ClipAsset, &engine::SetClipAsset),
          NB_ACCESSOR_FIELD_CHECKED("duration", float, &engine::ClipDuration,
                                    &engine::SetClipDuration, &engine::CheckDuration))
