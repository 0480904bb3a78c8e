/*
 * Spawns one-shot sound effects and converts the master level between a linear value and decibels.
 * The overloads without a mixer look one up through SceneMixer on each call and hand over to those
 * that take one; CreateSFX finds the AudioManager itself, because it also needs it for cleanup. A
 * missing manager, mixer, group or parameter leads to a warning and a fallback, while a missing
 * clip is an error and creates nothing.
 */
#include "game/core/audio_utility.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/audio_manager.h"

namespace vexor {

namespace {
constexpr const char* kMasterVolume = "MasterVolume";
constexpr float kLowestMasterValue = 0.001f;
}  // namespace

// The text is both the search key for mixer groups and the label in log messages, so it must match
// the names used in the mixer. The final return covers a value outside the enumerators.
const char* AudioUtility::ToString(AudioGroups group) {
    switch (group) {
        case AudioGroups::Collision:
            return "Collision";
        case AudioGroups::Pickup:
            return "Pickup";
        case AudioGroups::HUDVictory:
            return "HUDVictory";
        case AudioGroups::HUDObjective:
            return "HUDObjective";
    }
    return "?";
}

engine::AudioMixer* AudioUtility::SceneMixer(engine::Runtime& runtime) {
    auto* manager = runtime.FindObjectOfType<AudioManager>();
    if (!manager || !manager->audioMixer) {
        runtime.log().Warning(manager ? "AudioManager has no mixer" : "No AudioManager in the scene");
        return nullptr;
    }
    return manager->audioMixer;
}

engine::GameObject* AudioUtility::CreateSFX(engine::Runtime& runtime, std::shared_ptr<const engine::AudioClip> clip,
                                            engine::Vec3 position, AudioGroups audioGroup, float spatialBlend,
                                            float rolloffDistanceMin) {
    if (!clip) {
        runtime.log().Error(std::string("CreateSFX without a clip for ") + ToString(audioGroup));
        return nullptr;
    }
    auto* manager = runtime.FindObjectOfType<AudioManager>();
    engine::GameObject* object = runtime.CreateGameObject("SFX_" + clip->name());
    object->transform().SetPosition(position);
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    source->SetSpatialBlend(spatialBlend);
    source->SetMinDistance(rolloffDistanceMin);
    // Without a manager the null mixer makes GetAudioGroup warn and return null, so the effect
    // plays unrouted.
    source->SetOutputAudioMixerGroup(GetAudioGroup(runtime, manager ? manager->audioMixer : nullptr, audioGroup));
    source->Play();
    if (manager) {
        manager->EnsureSFXDestruction(source);
    } else {
        // Nobody would remove it otherwise: it goes once the clip has played.
        runtime.log().Warning("No AudioManager in the scene: " + object->name() + " is removed after its clip");
        runtime.Destroy(object, clip->length());
    }
    return object;
}

engine::AudioMixerGroup* AudioUtility::GetAudioGroup(engine::Runtime& runtime, AudioGroups group) {
    return GetAudioGroup(runtime, SceneMixer(runtime), group);
}

engine::AudioMixerGroup* AudioUtility::GetAudioGroup(engine::Runtime& runtime, engine::AudioMixer* mixer,
                                                     AudioGroups group) {
    const char* name = ToString(group);
    if (mixer) {
        const auto groups = mixer->FindMatchingGroups(name);
        if (!groups.empty()) return groups.front();
    }
    runtime.log().Warning(std::string("Didn't find audio group for ") + name);
    return nullptr;
}

void AudioUtility::SetMasterVolume(engine::Runtime& runtime, float value) {
    SetMasterVolume(runtime, SceneMixer(runtime), value);
}

void AudioUtility::SetMasterVolume(engine::Runtime& runtime, engine::AudioMixer* mixer, float value) {
    // Written as a negated test so that NaN, for which value > 0 is false, also takes the floor;
    // log10 then gets a positive number. A value of 1 gives 0 dB and 0.5 about -6 dB; values above
    // 1 are not capped here and give a positive level.
    if (!(value > 0)) value = kLowestMasterValue;
    if (!mixer || !mixer->SetFloat(kMasterVolume, 20.0f * std::log10(value)))
        runtime.log().Warning("Cannot set \"MasterVolume\"");
}

float AudioUtility::GetMasterVolume(engine::Runtime& runtime) {
    return GetMasterVolume(runtime, SceneMixer(runtime));
}

float AudioUtility::GetMasterVolume(engine::Runtime& runtime, engine::AudioMixer* mixer) {
    float dB = 0;
    if (!mixer || !mixer->GetFloat(kMasterVolume, dB)) {
        runtime.log().Warning("The mixer has no \"MasterVolume\"");
        return 1.0f;
    }
    // Inverse of the setter's formula: -20 dB gives 0.1, and -60 dB gives 0.001, so a volume set
    // as 0 does not read back as 0.
    return std::pow(10.0f, dB / 20.0f);
}

}  // namespace vexor
