#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class AudioMixer;
class UIButton;
class UIImage;
class UISlider;
}  // namespace engine

namespace vexor {

/// The options panel's music and effects settings: two sliders in decibels (-80 is silence) with a mute button
/// each. The mixer's levels are the only store: they last until the app ends.
///
/// - A slider's change (`SetBGMValue` / `SetSFXValue`): exactly -80 mutes ("BGMVolume" / "SFXVolume" at -80, the
///   "off" picture); any other value is remembered, set as the level, clears the mute flag and shows the "on"
///   picture.
/// - A mute button (`BGMOnOff` / `SFXOnOff`): when muted, unmutes by putting the slider back to the remembered
///   value (which sets the level through the slider); otherwise mutes: level and slider to -80, "off" picture.
/// - When enabled, each slider takes the mixer's current level and the flags and pictures follow it.
///
/// While enabled it listens to its sliders' changes and to the button on each button picture's object (when
/// there is one); the sliders' range must reach -80 for the slider to mute.
class SoundSettingBehaviour : public engine::Component {
public:
    static constexpr float kMuteLevel = -80.0f;

    // Configured.
    engine::UISlider* BGMSlider = nullptr;
    engine::UISlider* SFXSlider = nullptr;
    engine::UIImage* BGMButtonImage = nullptr;
    engine::UIImage* SFXButtonImage = nullptr;
    std::string buttonON;   ///< Sprite of an unmuted button.
    std::string buttonOFF;  ///< Sprite of a muted button.
    engine::AudioMixer* masterAudioMixer = nullptr;

    // State.
    float BGMVolume = 0;  ///< The last level set by the slider, restored on unmute.
    float SFXVolume = 0;
    bool BGMMute = false;
    bool SFXMute = false;

    void BGMOnOff();
    void SFXOnOff();
    void SetBGMValue();
    void SetSFXValue();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    /// One of the two settings, as the operations see it.
    struct Channel {
        engine::UISlider* slider;
        engine::UIImage* image;
        float& remembered;
        bool& muted;
        const char* parameter;
    };
    Channel Music() { return {BGMSlider, BGMButtonImage, BGMVolume, BGMMute, "BGMVolume"}; }
    Channel Effects() { return {SFXSlider, SFXButtonImage, SFXVolume, SFXMute, "SFXVolume"}; }
    void SetValue(const Channel& c);
    void OnOff(const Channel& c);
    void TakeMixerLevel(const Channel& c);
    void SetLevel(const char* parameter, float dB);
    void ShowPicture(engine::UIImage* image, bool on);
    static engine::UIButton* ButtonOf(engine::UIImage* image);

    int bgmSliderListener_ = 0;
    int sfxSliderListener_ = 0;
    int bgmButtonListener_ = 0;
    int sfxButtonListener_ = 0;
};

}  // namespace vexor
