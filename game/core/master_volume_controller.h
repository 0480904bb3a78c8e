#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
}  // namespace engine

namespace vexor {

/// The run's music and volume: lives with the game master, owns the music source, swaps and fades the music when
/// the scene changes, plays the click sound of the menu buttons and carries the volume settings to the mixer.
///
/// Music change for a scene (`SceenChangedTo`, a routine stepped once per frame):
/// 1. no clip for the scene: the music stops at once; the music source already playing the scene's clip: nothing
///    changes (the music goes on without a break);
/// 2. music playing: its volume falls by 0.01 a frame until it is 0, then it stops; otherwise it is stopped;
///    one frame;
/// 3. the new clip goes in; one frame; it plays;
/// 4. its volume rises by 0.01 a frame until it reaches `defaultVolume`.
/// A new scene change ends a change still in progress, so two never pull the volume in opposite directions; when
/// the one cut short had already put in the new scene's clip, the music is brought back up to `defaultVolume`.
/// A source that holds the scene's clip but is not playing it (stopped by a scene without music) starts it again.
///
/// Observes while enabled: `SETTING_BGM_VALUECHANGE_TO` (float: fade the music source's volume to it, 0.03 every
/// 0.1 s of game time, starting one frame later, so it may end up to 0.03 past the target; a new fade replaces one
/// in progress), `UIBUTTON_SETTING_BGM_VALUE` / `UIBUTTON_SETTING_SFX_VALUE` (float: "BGMVolume" / "SFXVolume" in
/// decibels) and the button notifications that play the click sound once, whatever their payload.
class MasterVolumeController : public engine::Component {
public:
    // Configured.
    engine::AudioSource* musicPlayer = nullptr;
    engine::AudioSource* buttonFXPlayer = nullptr;
    engine::AudioMixer* masterAudioMixer = nullptr;
    /// Music clips by scene build index; a null entry (or an index past the end) means no music.
    std::vector<std::shared_ptr<const engine::AudioClip>> BGM;
    /// The music source's volume after a fade-in.
    float defaultVolume = 1.0f;

    /// Starts the music change for the scene with this build index.
    void SceenChangedTo(int sceneIndex);
    /// The mixer's "BGMVolume" / "SFXVolume" in decibels (0, with a warning, when the mixer lacks it).
    float GetBGMVolumeSetting() const;
    float GetSFXVolumeSetting() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Registers (or removes) every bus handler.
    void Observe(bool observe);
    engine::Routine ChangeMusic(std::shared_ptr<const engine::AudioClip> clip);
    engine::Routine FadeMusicTo(float volume);
    float MixerLevel(const char* parameter) const;
    void SetMixerLevel(const char* parameter, const DvPayload& e);

    void OnBGMValueChangeTo(DvSender sender, const DvPayload& e);
    void OnBGMSetting(DvSender sender, const DvPayload& e);
    void OnSFXSetting(DvSender sender, const DvPayload& e);
    void OnButtonClick(DvSender sender, const DvPayload& e);

    bool changingMusic_ = false;  ///< A music change is under way (or was cut short).
};

}  // namespace vexor
