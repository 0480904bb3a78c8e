#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav_reader.h"

namespace engine {

class AudioSource;
class GameObject;
class Runtime;

/// The runtime's audio: a service (`runtime.AddService<Audio>(runtime)`) that owns the mixers, loads clips, steps
/// every playing `AudioSource` once per frame and hands the frame's mix to a back end.
///
/// - The step runs from a frame hook in the AfterUpdate phase (after `Update` and the routines, before
///   `LateUpdate`); the hook is registered by the constructor and removed by the destructor. Sources advance in
///   the order they first played.
/// - The back end is the null one unless `OpenDevice` opens a real device; a device that cannot be opened leaves
///   the null back end in place with a warning in the log. Time and play state never depend on the back end.
/// - Gain of a voice: source volume (times the one-shot scale), times its mixer group's gain
///   (`AudioMixer::Gain`), times the distance factor of a 3D sound when a listener is set, 0 when muted.
class Audio {
public:
    /// With the null back end.
    explicit Audio(Runtime& runtime);
    Audio(Runtime& runtime, std::unique_ptr<AudioBackend> backend);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    AudioBackend& backend() { return *backend_; }
    /// Replaces the back end (null: the null back end); every loaded clip is offered to the new one.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// Asks for the SDL2_mixer device; answers whether one is open now. Failure is logged as a warning and the
    /// null back end stays.
    bool OpenDevice();

    /// A new mixer, or the one already under `name`.
    AudioMixer& CreateMixer(std::string name);
    AudioMixer* FindMixer(std::string_view name) const;

    /// Loads a WAV file (see `ParseWav`); the same path loaded again answers the same clip. A failure is logged as
    /// an error and answered with its reason.
    AudioClipLoad LoadClip(const std::filesystem::path& path);

    /// The object whose position 3D sounds are heard from (null: none, and distance plays no part).
    void SetListener(GameObject* listener);

    /// The voices handed to the back end in the last step.
    const std::vector<AudioVoice>& lastMix() const { return mix_; }
    /// Sources that have played and are still stepped (destroyed ones leave).
    std::size_t SourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    std::uint64_t NextVoiceId() { return ++voiceIds_; }
    void Step();
    float DistanceFactor(const AudioSource& source) const;

    Runtime& runtime_;
    std::unique_ptr<AudioBackend> backend_;
    int hookId_ = 0;
    std::deque<std::unique_ptr<AudioMixer>> mixers_;
    std::vector<AudioSource*> sources_;
    std::vector<std::pair<std::string, std::shared_ptr<const AudioClip>>> clips_;
    std::weak_ptr<GameObject> listener_;
    bool hasListener_ = false;
    std::vector<AudioVoice> mix_;
    std::uint64_t voiceIds_ = 0;
};

}  // namespace engine
