#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Audio;
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class Log;
}  // namespace engine

namespace vexor {

/// The game's sound set-up, read from `clips.json` in the audio content folder: the mixer's groups and exposed
/// levels, the music of each scene by build index, the click sound and the music volume after a fade-in.
struct AudioContent {
    std::vector<std::shared_ptr<const engine::AudioClip>> BGM;  ///< By build index; null: no music.
    std::shared_ptr<const engine::AudioClip> click;
    float defaultVolume = 1.0f;
    engine::AudioMixerGroup* musicGroup = nullptr;  ///< Where the music source goes.
    engine::AudioMixerGroup* clickGroup = nullptr;  ///< Where the click source goes.
};

/// Reads `folder`/clips.json, builds its groups and parameters into `mixer` (which should be empty) and loads the
/// clips it names from `folder` through `audio` (one clip per file, shared by every scene naming it).
///
/// Nothing (with an error in `log`) when the file is missing, is not JSON of the expected shape, or the mixer
/// cannot be built. A faulty music entry (a clip name that is not a plain "*.wav" file name, a build index out of
/// 0..255 or given twice, a file that does not load) is logged as an error and leaves that scene without music;
/// a faulty `defaultVolume` is logged and counts as 1.
std::optional<AudioContent> LoadAudioContent(engine::Audio& audio, engine::AudioMixer& mixer,
                                             const std::filesystem::path& folder, engine::Log& log);

}  // namespace vexor
