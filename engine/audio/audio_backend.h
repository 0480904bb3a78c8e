#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// One sound heard this frame, as the `Audio` service hands it to the back end. A voice keeps its id from the
/// moment it starts until it ends; a restart of the same source is a new id.
struct AudioVoice {
    std::uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double time = 0;  ///< Seconds into the clip.
    float gain = 1;   ///< Linear: source volume, one-shot scale, mixer groups and distance, all applied.
    float pitch = 1;
    bool loop = false;
    bool paused = false;
};

/// Where the mix goes. Called on the main thread only, once per frame, after the sources have been stepped.
///
/// The engine keeps time and play state itself (deterministic, the same with any back end); a back end only makes
/// the voices heard. A voice missing from a later mix has ended and must fall silent.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    /// True when the back end produces sound on a device.
    virtual bool IsAudible() const = 0;
    /// A clip was loaded or is about to be heard for the first time: a real back end may convert its samples.
    virtual void Prepare(const std::shared_ptr<const AudioClip>& clip) {}
    virtual void Mix(std::span<const AudioVoice> voices) = 0;
};

/// Plays nothing: the back end of headless runs and tests. It keeps the last mix for inspection.
class NullAudioBackend : public AudioBackend {
public:
    std::string_view Name() const override { return "null"; }
    bool IsAudible() const override { return false; }
    void Mix(std::span<const AudioVoice> voices) override {
        lastMix_.assign(voices.begin(), voices.end());
        ++mixCount_;
    }
    const std::vector<AudioVoice>& lastMix() const { return lastMix_; }
    std::uint64_t mixCount() const { return mixCount_; }

private:
    std::vector<AudioVoice> lastMix_;
    std::uint64_t mixCount_ = 0;
};

/// Opens the default audio device through SDL2_mixer. Null, with the reason in `error`, when SDL cannot open a
/// device (none present, no driver, a busy device). Only one may be open at a time.
std::unique_ptr<AudioBackend> OpenSdlAudioBackend(std::string* error);

}  // namespace engine
