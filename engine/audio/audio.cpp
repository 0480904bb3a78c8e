/*
 * Steps the audio sources once per frame and passes their voices to the current back end. The
 * constructor hooks Step into the frame; Step advances each registered source, lets it add its
 * voices to `mix_` with mixer and distance gain, then calls Mix once. Mixers and the back end are
 * owned here, but `sources_` holds plain pointers, so a source must be unregistered before it
 * dies.
 */
#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

Audio::Audio(Runtime& runtime) : Audio(runtime, nullptr) {}

// A null `backend` is replaced by the null back end, here and in SetBackend, so `backend_` can be
// used without a check.
Audio::Audio(Runtime& runtime, std::unique_ptr<AudioBackend> backend)
    : runtime_(runtime), backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    hookId_ = runtime_.AddFrameHook(FramePhase::AfterUpdate, [this] { Step(); });
}

Audio::~Audio() {
    // The hook captures `this`, so it must not outlive the service. The sources are then detached
    // so that none keeps a pointer to it.
    runtime_.RemoveFrameHook(hookId_);
    for (AudioSource* source : sources_)
        source->audio_ = nullptr;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // The new back end has not seen the clips that were loaded before it arrived.
    for (const auto& [path, clip] : clips_)
        backend_->Prepare(clip);
}

bool Audio::OpenDevice() {
    if (backend_->IsAudible()) return true;
    std::string error;
    auto device = OpenSdlAudioBackend(&error);
    if (!device) {
        runtime_.log().Warning("audio: no sound device (" + error + "); sounds keep time but play silently");
        return false;
    }
    runtime_.log().Info("audio: playing through " + std::string(device->Name()));
    SetBackend(std::move(device));
    return true;
}

AudioMixer& Audio::CreateMixer(std::string name) {
    if (AudioMixer* existing = FindMixer(name)) return *existing;
    // Each mixer has its own allocation, so references handed out earlier stay valid as the list
    // grows.
    mixers_.push_back(std::make_unique<AudioMixer>(std::move(name)));
    return *mixers_.back();
}

AudioMixer* Audio::FindMixer(std::string_view name) const {
    for (const auto& m : mixers_)
        if (m->name() == name) return m.get();
    return nullptr;
}

AudioClipLoad Audio::LoadClip(const std::filesystem::path& path) {
    // The path is normalised as text only: "a/../b.wav" and "b.wav" share one clip, but links are
    // not resolved. A failed load is not stored, so the next call tries the file again.
    const std::string key = path.lexically_normal().string();
    for (const auto& [known, clip] : clips_)
        if (known == key) return {clip, {}};
    AudioClipLoad load = LoadWavFile(path);
    if (!load) {
        runtime_.log().Error(load.error);
        return load;
    }
    clips_.emplace_back(key, load.clip);
    backend_->Prepare(load.clip);
    return load;
}

void Audio::SetListener(GameObject* listener) {
    listener_ = listener ? listener->Ref() : std::weak_ptr<GameObject>();
    hasListener_ = listener != nullptr;
}

void Audio::Register(AudioSource& source) {
    // A source listed twice would be advanced twice per frame, so registering again does nothing.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void Audio::Unregister(AudioSource& source) {
    std::erase(sources_, &source);
}

float Audio::DistanceFactor(const AudioSource& source) const {
    if (!hasListener_ || source.spatialBlend() <= 0) return 1.0f;
    const auto listener = listener_.lock();
    if (!listener || listener->IsDestroyed()) return 1.0f;
    const float distance = (source.transform().position() - listener->transform().position()).Length();
    // Full gain up to the minimum distance, then falling with the inverse of the distance. With a
    // minimum of 2 and a distance of 8 this is 0.25, and a spatial blend of 0.5 gives 0.5 + 0.5 *
    // 0.25 = 0.625.
    const float attenuation = distance <= source.minDistance() ? 1.0f : source.minDistance() / distance;
    return (1.0f - source.spatialBlend()) + source.spatialBlend() * attenuation;
}

void Audio::Step() {
    const double dt = runtime_.time().deltaTime;
    // Cleared at the start of a step and not after Mix, so lastMix() can be read until the next
    // one.
    mix_.clear();
    for (AudioSource* source : sources_) {
        source->Advance(dt);
        source->AppendVoices(mix_, AudioMixer::Gain(source->outputAudioMixerGroup()) * DistanceFactor(*source));
    }
    backend_->Mix(mix_);
}

}  // namespace engine
