/*
 * Tracks the play state of one clip and a list of one-shots, and turns it into voices for the back
 * end. Play and PlayOneShot attach to the Audio service if there is one and give each start a new
 * voice id; Advance then moves the times on and AppendVoices reports what is heard. The clip and
 * the one-shots share one pause flag, volume and pitch.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

AudioSource::~AudioSource() {
    if (audio_) audio_->Unregister(*this);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    playing_ = false;
    fresh_ = false;
    delay_ = 0;
    time_ = 0;
    // One-shots survive a clip change, so a pause that holds them must stay.
    if (oneShots_.empty()) paused_ = false;
}

void AudioSource::SetVolume(float volume) {
    if (!std::isnan(volume)) volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isnan(pitch)) pitch_ = std::clamp(pitch, 0.0f, 3.0f);
}

void AudioSource::SetSpatialBlend(float blend) {
    if (!std::isnan(blend)) spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::SetMinDistance(float distance) {
    if (!std::isnan(distance)) minDistance_ = std::max(distance, 0.01f);
}

bool AudioSource::CanPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    runtime().log().Warning(std::string("AudioSource on \"") + gameObject().Path() + "\" cannot " + what +
                            ": it is not active and enabled");
    return false;
}

void AudioSource::Attach() {
    if (audio_) return;
    audio_ = runtime().FindService<Audio>();
    if (audio_) audio_->Register(*this);
}

std::uint64_t AudioSource::NextVoiceId() {
    return audio_ ? audio_->NextVoiceId() : ++localIds_;
}

void AudioSource::Play() {
    if (!CanPlay("play")) return;
    if (!clip_) {
        runtime().log().Warning("AudioSource on \"" + gameObject().Path() + "\" has no clip to play");
        return;
    }
    // A paused clip goes on from where it was. A pause that holds only one-shots falls through
    // instead: the clip starts, and the one-shots are released with it.
    if (paused_ && playing_) {
        paused_ = false;
        return;
    }
    // Attached before the id is drawn, so that the id comes from the service when there is one.
    Attach();
    playing_ = true;
    paused_ = false;
    fresh_ = true;
    delay_ = 0;
    time_ = 0;
    voiceId_ = NextVoiceId();
}

void AudioSource::PlayDelayed(double delaySeconds) {
    Play();
    if (playing_ && delaySeconds > 0) delay_ = delaySeconds;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!CanPlay("play a one-shot")) return;
    if (!clip) {
        runtime().log().Warning("AudioSource on \"" + gameObject().Path() + "\": one-shot without a clip");
        return;
    }
    Attach();
    const float scale = std::isnan(volumeScale) ? 1.0f : std::clamp(volumeScale, 0.0f, 1.0f);
    oneShots_.push_back({NextVoiceId(), std::move(clip), 0, scale, true});
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    fresh_ = false;
    delay_ = 0;
    time_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    // With nothing to hold, the flag stays false, so a one-shot started later is not held by it.
    paused_ = playing_ || !oneShots_.empty();
}

void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return !paused_ && (playing_ || !oneShots_.empty());
}

void AudioSource::SetTime(double seconds) {
    if (std::isnan(seconds)) return;
    const double length = clip_ ? clip_->length() : 0.0;
    time_ = std::clamp(seconds, 0.0, length);
}

void AudioSource::OnEnable() {
    // Testing the clip here keeps Play from logging a warning for a source that has none.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    if (audio_) audio_->Unregister(*this);
    // Cleared so that the destructor does not unregister a second time.
    audio_ = nullptr;
}

void AudioSource::Advance(double dt) {
    if (paused_) return;
    const double step = dt * pitch_;
    if (playing_) {
        if (fresh_) {
            fresh_ = false;
        } else if (delay_ > 0) {
            // The delay counts game time without the pitch. The step that brings it to 0 leaves
            // the clip's time alone: a delay of 0.05 with steps of 0.02 takes three steps, and the
            // clip first moves in the next one.
            delay_ = std::max(0.0, delay_ - dt);
        } else {
            time_ += step;
            // clip_ is set whenever playing_ is true: Play demands a clip, and SetClip clears the
            // flag when the clip changes.
            const double length = clip_->length();
            if (time_ >= length) {
                if (loop_) {
                    // Keeps the overshoot, so the loop does not drift: with a length of 2, a time
                    // of 2.05 wraps to 0.05.
                    time_ = std::fmod(time_, length);
                } else {
                    playing_ = false;
                    time_ = 0;
                }
            }
        }
    }
    for (auto& shot : oneShots_) {
        if (shot.fresh)
            shot.fresh = false;
        else
            shot.time += step;
    }
    std::erase_if(oneShots_, [](const OneShot& shot) { return shot.time >= shot.clip->length(); });
}

void AudioSource::AppendVoices(std::vector<AudioVoice>& out, float gain) const {
    // Muted voices are still listed, at level 0, and paused ones with their flag, because the SDL
    // back end frees a voice that is absent from the list.
    const float level = mute_ ? 0.0f : volume_ * gain;
    if (playing_ && delay_ <= 0) out.push_back({voiceId_, clip_, time_, level, pitch_, loop_, paused_});
    for (const auto& shot : oneShots_)
        out.push_back({shot.id, shot.clip, shot.time, level * shot.scale, pitch_, false, paused_});
}

}  // namespace engine
