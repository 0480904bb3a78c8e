#pragma once

#include <memory>

#include "engine/core/math.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// One-shot positional effects and the master level of the race mini-games. Everything reaches the mixer of the
/// scene's `AudioManager` (found in the runtime at each use) or the mixer it is given.
class AudioUtility {
public:
    /// The mixer groups effects are routed to, found by these names.
    enum class AudioGroups { Collision = 0, Pickup = 1, HUDVictory = 2, HUDObjective = 3 };

    static const char* ToString(AudioGroups group);

    /// A scene object "SFX_" + the clip's name at `position`, with a source playing `clip` at the given spatial
    /// blend and minimum roll-off distance, routed to the group named like `audioGroup` (unrouted, with the warning
    /// "Didn't find audio group for " + the name, when the mixer has none). The scene's `AudioManager` removes it
    /// once it has stopped playing; without one it is removed after the clip's length, with a warning. Null (with
    /// an error in the log) for a null clip.
    static engine::GameObject* CreateSFX(engine::Runtime& runtime, std::shared_ptr<const engine::AudioClip> clip,
                                         engine::Vec3 position, AudioGroups audioGroup, float spatialBlend,
                                         float rolloffDistanceMin);

    /// The first group of the mixer whose path matches the group's name; null with the warning above when none.
    static engine::AudioMixerGroup* GetAudioGroup(engine::Runtime& runtime, AudioGroups group);
    static engine::AudioMixerGroup* GetAudioGroup(engine::Runtime& runtime, engine::AudioMixer* mixer,
                                                  AudioGroups group);

    /// "MasterVolume" := 20 x log10(value) dB, a value of 0 or less (or NaN) counting as 0.001 (-60 dB).
    static void SetMasterVolume(engine::Runtime& runtime, float value);
    static void SetMasterVolume(engine::Runtime& runtime, engine::AudioMixer* mixer, float value);
    /// 10^(dB / 20) of "MasterVolume"; 1, with a warning, when the mixer lacks it.
    static float GetMasterVolume(engine::Runtime& runtime);
    static float GetMasterVolume(engine::Runtime& runtime, engine::AudioMixer* mixer);

    /// The mixer of the scene's `AudioManager`, or null (with a warning) when there is none or it has no mixer.
    static engine::AudioMixer* SceneMixer(engine::Runtime& runtime);
};

}  // namespace vexor
