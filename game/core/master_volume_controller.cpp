/*
 * Plays the music of each scene, fades its volume, plays the click sound for button notifications
 * and passes volume settings to the mixer. Scene changes come in through SceenChangedTo, while the
 * rest arrives as notifications observed only while the component is enabled. Music changes and
 * volume fades are routines spread over frames, each started under a name so that a newer request
 * can stop the older one. They move the volume of the music source, whereas the settings change
 * mixer parameters.
 */
#include "game/core/master_volume_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

namespace {

// Applied once per frame, so the length of a music change depends on the frame rate: fading from
// 0.5 to silence takes about 50 frames.
constexpr float kMusicFadeStep = 0.01f;
// Applied once per interval below, which moves the volume by about 0.3 per second.
constexpr float kVolumeFadeStep = 0.03f;
constexpr double kVolumeFadeInterval = 0.1;
constexpr const char* kChangeMusic = "ChangeMusic";
constexpr const char* kFadeMusicTo = "FadeMusicTo";

/// True while the source's object exists: a routine checks it after each wait, as the source may go meanwhile.
bool Alive(const std::weak_ptr<engine::GameObject>& object) {
    // The lock fails once the object is freed; IsDestroyed covers an object that is marked
    // destroyed while something still holds it.
    const auto o = object.lock();
    return o && !o->IsDestroyed();
}

/// The button presses that play the click sound.
const DvName* const kClickNotifications[] = {
    &DvMessageCenter::UIBUTTON_BACK_BUTTON,       &DvMessageCenter::UIBUTTON_MAINMENU_CHPANEL,
    &DvMessageCenter::UIBUTTON_CHANGE_SCENE,      &DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT,
    &DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE,  &DvMessageCenter::UIBUTTON_DECKITEM_SELECTED,
    &DvMessageCenter::UIBUTTON_SELECTION_CHANGED,
};

}  // namespace

void MasterVolumeController::OnEnable() {
    Observe(true);
}

void MasterVolumeController::OnDisable() {
    Observe(false);
}

// Adds or removes the same list of registrations, so enabling and disabling cannot drift apart. A
// new notification needs an entry only here or in kClickNotifications.
void MasterVolumeController::Observe(bool observe) {
    const std::pair<DvHandler, const DvName*> registrations[] = {
        {DvHandler::Of<&MasterVolumeController::OnBGMValueChangeTo>(this),
         &DvMessageCenter::SETTING_BGM_VALUECHANGE_TO},
        {DvHandler::Of<&MasterVolumeController::OnBGMSetting>(this), &DvMessageCenter::UIBUTTON_SETTING_BGM_VALUE},
        {DvHandler::Of<&MasterVolumeController::OnSFXSetting>(this), &DvMessageCenter::UIBUTTON_SETTING_SFX_VALUE},
    };
    auto& center = DvNotificationCenter::instance();
    auto apply = [&](const DvHandler& handler, const DvName& name) {
        if (observe)
            center.AddObserver(handler, name);
        else
            center.RemoveObserver(handler, name);
    };
    for (const auto& [handler, name] : registrations)
        apply(handler, *name);
    for (const DvName* name : kClickNotifications)
        apply(DvHandler::Of<&MasterVolumeController::OnButtonClick>(this), *name);
}

// Uses the scene index as an index into BGM. An index outside the list is logged and leaves the
// clip null, which makes ChangeMusic stop the music.
void MasterVolumeController::SceenChangedTo(int sceneIndex) {
    if (!musicPlayer) {
        runtime().log().Error("MasterVolumeController: no music player configured");
        return;
    }
    std::shared_ptr<const engine::AudioClip> clip;
    if (sceneIndex >= 0 && static_cast<std::size_t>(sceneIndex) < BGM.size())
        clip = BGM[static_cast<std::size_t>(sceneIndex)];
    else
        runtime().log().Warning("MasterVolumeController: no music entry for scene " + std::to_string(sceneIndex));
    // The older change must end first, or two routines would push the volume in opposite
    // directions. Stopped midway, it leaves changingMusic_ set, which tells the new one that the
    // volume may be half faded.
    StopRoutine(kChangeMusic);
    StartRoutine(ChangeMusic(std::move(clip)), kChangeMusic);
}

// Fades out the playing clip, swaps it and fades the new one in. A null clip stops the music at
// once. If the wanted clip is already playing, nothing is touched unless an earlier change was
// interrupted, in which case only the fade in runs.
engine::Routine MasterVolumeController::ChangeMusic(std::shared_ptr<const engine::AudioClip> clip) {
    engine::AudioSource& music = *musicPlayer;
    const auto source = music.gameObject().Ref();
    // Keeps the fade-in target within what the source can reach; with a target of 1.2 the last
    // loop would never finish.
    const float target = std::clamp(defaultVolume, 0.0f, 1.0f);
    // A change cut short by this one may have left the music half faded: it is brought back up below.
    const bool interrupted = changingMusic_;
    changingMusic_ = true;
    if (!clip) {
        music.Stop();
        changingMusic_ = false;
        co_return;
    }
    if (music.clip() != clip || !music.isPlaying()) {
        if (music.isPlaying()) {
            while (music.volume() > 0) {
                music.SetVolume(music.volume() - kMusicFadeStep);
                co_await engine::NextFrame{};
                // The wait lets other code run, and the source may be destroyed meanwhile. The
                // reference music must not be used after that, so the routine ends here.
                if (!Alive(source)) co_return;
            }
        }
        // Music that was not playing skips the fade out and comes straight here, so its new clip
        // starts from whatever volume the source has.
        music.Stop();
        co_await engine::NextFrame{};
        if (!Alive(source)) co_return;
        music.SetClip(clip);
        co_await engine::NextFrame{};
        if (!Alive(source)) co_return;
        music.Play();
    } else if (!interrupted) {
        // The right clip is playing undisturbed, so its volume is left alone, including a level
        // set by FadeMusicTo.
        changingMusic_ = false;
        co_return;
    }
    // Only raises the volume: a source already at or above the target keeps its level. The min
    // makes the last step land exactly on the target, so 0.495 goes to 0.5 rather than 0.505.
    while (music.volume() < target) {
        music.SetVolume(std::min(music.volume() + kMusicFadeStep, target));
        co_await engine::NextFrame{};
        if (!Alive(source)) co_return;
    }
    changingMusic_ = false;
}

// Picks the direction once, then steps until the target is reached or passed. From 0.5 to 0.4 the
// levels are 0.47, 0.44, 0.41 and 0.38, so the end can lie up to a step beyond the target. Equal
// volumes change nothing.
engine::Routine MasterVolumeController::FadeMusicTo(float volume) {
    engine::AudioSource& music = *musicPlayer;
    const auto source = music.gameObject().Ref();
    co_await engine::NextFrame{};
    const float step = music.volume() > volume ? -kVolumeFadeStep : kVolumeFadeStep;
    while (Alive(source) && (step < 0 ? music.volume() > volume : music.volume() < volume)) {
        music.SetVolume(music.volume() + step);
        co_await engine::WaitForSeconds(kVolumeFadeInterval);
    }
}

float MasterVolumeController::GetBGMVolumeSetting() const {
    return MixerLevel("BGMVolume");
}

float MasterVolumeController::GetSFXVolumeSetting() const {
    return MixerLevel("SFXVolume");
}

// Answers 0 both for a real level of 0 and for a missing mixer or parameter; only the warning
// tells them apart.
float MasterVolumeController::MixerLevel(const char* parameter) const {
    float value = 0;
    if (!masterAudioMixer || !masterAudioMixer->GetFloat(parameter, value)) {
        runtime().log().Warning(std::string("MasterVolumeController: the mixer has no \"") + parameter + "\"");
        return 0;
    }
    return value;
}

// The payload must hold a float, which goes to the mixer as it is, without a range check here.
void MasterVolumeController::SetMixerLevel(const char* parameter, const DvPayload& e) {
    const float* dB = e.TryGet<float>();
    if (!dB) {
        runtime().log().Warning(std::string("MasterVolumeController: ") + parameter + " needs a float level");
        return;
    }
    if (!masterAudioMixer || !masterAudioMixer->SetFloat(parameter, *dB))
        runtime().log().Warning(std::string("MasterVolumeController: cannot set \"") + parameter + "\"");
}

void MasterVolumeController::OnBGMValueChangeTo(DvSender, const DvPayload& e) {
    const float* volume = e.TryGet<float>();
    // NaN is refused here because clamp would pass it through, and every comparison in the fade
    // would then be false.
    if (!volume || std::isnan(*volume)) {
        runtime().log().Warning("MasterVolumeController: SETTING_BGM_VALUECHANGE_TO needs a float volume");
        return;
    }
    if (!musicPlayer) {
        runtime().log().Error("MasterVolumeController: no music player configured");
        return;
    }
    // A volume source cannot leave 0..1, so a target outside it would never be reached.
    StopRoutine(kFadeMusicTo);
    // Any fade still running has just been stopped, so the latest request decides the volume.
    StartRoutine(FadeMusicTo(std::clamp(*volume, 0.0f, 1.0f)), kFadeMusicTo);
}

void MasterVolumeController::OnBGMSetting(DvSender, const DvPayload& e) {
    SetMixerLevel("BGMVolume", e);
}

void MasterVolumeController::OnSFXSetting(DvSender, const DvPayload& e) {
    SetMixerLevel("SFXVolume", e);
}

// Shared by all the click notifications, whose sender and payload do not matter. Without a
// configured player, clicks are silent and nothing is logged.
void MasterVolumeController::OnButtonClick(DvSender, const DvPayload&) {
    if (buttonFXPlayer) buttonFXPlayer->Play();
}

}  // namespace vexor
