#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class Audio;
class AudioMixerGroup;
struct AudioVoice;

/// A sound source on an object: one clip it plays (`Play`), and any number of overlapping one-shots
/// (`PlayOneShot`).
///
/// Time: the `Audio` service steps every playing source once per frame by the frame's game time (`deltaTime`, so
/// nothing advances while the time scale is 0) times the pitch. A source started during a frame starts advancing
/// in the next one. A non-looping clip ends (the source stops, its time back at 0) in the step where its time
/// reaches the clip's length; a looping one wraps round. One-shots end the same way and never loop.
///
/// Without an `Audio` service in the runtime the play state is kept but time never advances.
///
/// `isPlaying` is true from `Play` (or `PlayDelayed`, delay included) until the clip ends or `Stop`, and while any
/// one-shot is heard; it is false while paused. Disabling the component or deactivating its object stops it.
/// Calls that would play on a source that is not active and enabled are refused with a warning in the log.
class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    /// A different clip stops what the source plays (not its one-shots); the same clip changes nothing.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    float volume() const { return volume_; }
    /// Clamped to 0..1; NaN is ignored.
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    /// Clamped to 0..3 (0 holds the sound still); NaN is ignored.
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    /// 0 = heard the same everywhere (2D), 1 = fully attenuated by distance to the listener (3D). Clamped to 0..1.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    /// Within `minDistance` a 3D sound is heard at full level; beyond it the level falls as minDistance / distance.
    float minDistance() const { return minDistance_; }
    /// At least 0.01; NaN is ignored.
    void SetMinDistance(float distance);
    AudioMixerGroup* outputAudioMixerGroup() const { return group_; }
    /// The group the source is heard through (null: straight to the output). The group's mixer must outlive the
    /// routing.
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { group_ = group; }
    /// Plays the clip when the component is enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    /// Plays the clip from the start (a restart when it already plays). Refused without a clip.
    void Play();
    /// Plays the clip from the start once `delaySeconds` of game time have passed.
    void PlayDelayed(double delaySeconds);
    /// Plays `clip` once over whatever the source plays, at `volumeScale` (clamped 0..1) times its volume.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    /// Stops the clip and every one-shot; time back to 0.
    void Stop();
    /// Holds the clip and the one-shots where they are; `UnPause` (or `Play`) goes on.
    void Pause();
    void UnPause();

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// Seconds into the clip.
    double time() const { return time_; }
    /// Moves within the clip (clamped to its length; NaN ignored).
    void SetTime(double seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Audio;

    struct OneShot {
        std::uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        double time = 0;
        float scale = 1;
        bool fresh = true;
    };

    bool CanPlay(const char* what);
    void Attach();
    std::uint64_t NextVoiceId();
    /// Called by the service each frame with the game time that passed.
    void Advance(double dt);
    /// Appends the voices heard this frame, with `gain` the mixer and distance factor.
    void AppendVoices(std::vector<AudioVoice>& out, float gain) const;

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    float spatialBlend_ = 0;
    float minDistance_ = 1;
    AudioMixerGroup* group_ = nullptr;
    bool playOnAwake_ = false;

    Audio* audio_ = nullptr;  ///< The service this source is stepped by, once it has played.
    bool playing_ = false;
    bool paused_ = false;
    bool fresh_ = false;  ///< Started this frame: does not advance until the next.
    double delay_ = 0;
    double time_ = 0;
    std::uint64_t voiceId_ = 0;
    std::uint64_t localIds_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
