/*
 * Links two sliders and two mute buttons to the decibel levels of an audio mixer. Enabling
 * subscribes to the controls and then pulls each mixer level into its slider; after that a slider
 * change runs SetValue, which writes the level, the mute flag and the picture. A button press runs
 * OnOff, which moves the slider and so comes back through SetValue. Music and effects share this
 * code through a Channel, whose references let it write the component's own fields.
 */
#include "game/core/sound_setting_behaviour.h"

#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"

namespace vexor {

void SoundSettingBehaviour::OnEnable() {
    if (BGMSlider) bgmSliderListener_ = BGMSlider->onValueChanged.AddListener([this](float) { SetBGMValue(); });
    if (SFXSlider) sfxSliderListener_ = SFXSlider->onValueChanged.AddListener([this](float) { SetSFXValue(); });
    if (auto* b = ButtonOf(BGMButtonImage)) bgmButtonListener_ = b->onClick.AddListener([this] { BGMOnOff(); });
    if (auto* b = ButtonOf(SFXButtonImage)) sfxButtonListener_ = b->onClick.AddListener([this] { SFXOnOff(); });
    TakeMixerLevel(Music());
    TakeMixerLevel(Effects());
}

void SoundSettingBehaviour::OnDisable() {
    if (BGMSlider) BGMSlider->onValueChanged.RemoveListener(bgmSliderListener_);
    if (SFXSlider) SFXSlider->onValueChanged.RemoveListener(sfxSliderListener_);
    if (auto* b = ButtonOf(BGMButtonImage)) b->onClick.RemoveListener(bgmButtonListener_);
    if (auto* b = ButtonOf(SFXButtonImage)) b->onClick.RemoveListener(sfxButtonListener_);
    bgmSliderListener_ = sfxSliderListener_ = bgmButtonListener_ = sfxButtonListener_ = 0;
}

void SoundSettingBehaviour::BGMOnOff() {
    OnOff(Music());
}
void SoundSettingBehaviour::SFXOnOff() {
    OnOff(Effects());
}
void SoundSettingBehaviour::SetBGMValue() {
    SetValue(Music());
}
void SoundSettingBehaviour::SetSFXValue() {
    SetValue(Effects());
}

void SoundSettingBehaviour::SetValue(const Channel& c) {
    if (!c.slider) return;
    const float value = c.slider->value();
    // The test is exact, so -79.9 still counts as a level. This branch returns before the
    // remembered value is written, which keeps the last level other than -80 for unmuting.
    if (value == kMuteLevel) {
        c.muted = true;
        SetLevel(c.parameter, kMuteLevel);
        ShowPicture(c.image, false);
        return;
    }
    c.remembered = value;
    SetLevel(c.parameter, value);
    c.muted = false;
    ShowPicture(c.image, true);
}

void SoundSettingBehaviour::OnOff(const Channel& c) {
    if (c.muted) {
        c.muted = false;
        // Moving the slider runs SetValue through its listener, and that call writes the mixer:
        // with -12 remembered, slider and level both return to -12.
        if (c.slider) c.slider->SetValue(c.remembered);
        ShowPicture(c.image, true);
    } else {
        c.muted = true;
        SetLevel(c.parameter, kMuteLevel);
        // The listener answers with SetValue at -80, which repeats the mute and leaves the
        // remembered level alone.
        if (c.slider) c.slider->SetValue(kMuteLevel);
        ShowPicture(c.image, false);
    }
}

void SoundSettingBehaviour::TakeMixerLevel(const Channel& c) {
    float level = 0;
    if (!c.slider || !masterAudioMixer || !masterAudioMixer->GetFloat(c.parameter, level)) {
        runtime().log().Warning(std::string("SoundSettingBehaviour: cannot show \"") + c.parameter +
                                "\" (slider or mixer level missing)");
        return;
    }
    // Quietly, then once through the rules: the flags and the picture follow even when the value is unchanged.
    c.slider->SetValueWithoutNotify(level);
    // A mixer level of -12 is remembered and shows the "on" picture; a level of -80 mutes and
    // leaves the remembered value as it was, 0 on a fresh component.
    SetValue(c);
}

void SoundSettingBehaviour::SetLevel(const char* parameter, float dB) {
    if (!masterAudioMixer || !masterAudioMixer->SetFloat(parameter, dB))
        runtime().log().Warning(std::string("SoundSettingBehaviour: cannot set \"") + parameter + "\"");
}

void SoundSettingBehaviour::ShowPicture(engine::UIImage* image, bool on) {
    if (image) image->SetSprite(on ? buttonON : buttonOFF);
}

engine::UIButton* SoundSettingBehaviour::ButtonOf(engine::UIImage* image) {
    return image ? image->gameObject().GetComponent<engine::UIButton>() : nullptr;
}

}  // namespace vexor
