/*
 * Turns clips.json into an AudioContent in one pass. Loader::Run reads and parses the file, builds
 * the mixer groups and parameters, and then resolves the volume, click sound and music. Faults up
 * to and including the mixer end the load with nothing; later ones are logged and replaced by a
 * default or a null clip. The mixer comes first, so a bad mixer stops the load before a clip is
 * requested.
 */
#include "game/core/audio_content.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/platform/file_io.h"

namespace vexor {

namespace {

constexpr std::size_t kMaxContentBytes = 1u << 20;
constexpr int kMaxBuildIndex = 255;

using nlohmann::json;

/// A clip is named by a plain file name in the content folder, so an entry can never reach another folder.
bool IsPlainWavName(const std::string& name) {
    // The size test keeps the compare offset from going below zero and refuses a bare ".wav". Only
    // ASCII letters, digits, _ and - may precede the extension, so "race_1.wav" passes while
    // "../a.wav", "a.b.wav" and "a.WAV" do not.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".wav") != 0) return false;
    return std::all_of(name.begin(), name.end() - 4, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

class Loader {
public:
    Loader(engine::Audio& audio, engine::AudioMixer& mixer, std::filesystem::path folder, engine::Log& log)
        : audio_(audio), mixer_(mixer), folder_(std::move(folder)), log_(log) {}

    std::optional<AudioContent> Run() {
        const auto path = folder_ / "clips.json";
        engine::ReadFileError readError;
        const auto bytes = engine::ReadFile(path, kMaxContentBytes, &readError);
        if (!bytes) return Fail("audio content: " + readError.message);
        // With exceptions turned off, malformed text gives a discarded value instead of a throw,
        // which the next test catches.
        const json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return Fail("audio content: " + path.string() + " is not a JSON object");
        if (!doc.contains("mixer") || !doc["mixer"].is_object() || !doc.contains("BGM") || !doc["BGM"].is_array())
            return Fail("audio content: " + path.string() + " needs a \"mixer\" object and a \"BGM\" list");

        AudioContent content;
        if (!BuildMixer(doc["mixer"], content)) return std::nullopt;
        content.defaultVolume = DefaultVolume(doc);
        if (doc.contains("click")) content.click = Clip(doc["click"], "click sound");
        ReadMusic(doc["BGM"], content);
        return content;
    }

private:
    std::nullopt_t Fail(const std::string& text) {
        log_.Error(text);
        return std::nullopt;
    }

    // Fills the caller's mixer and stops at the first bad entry. Groups must be added before
    // parameters, because each parameter looks its group up by path in the same mixer.
    bool BuildMixer(const json& m, AudioContent& content) {
        if (!m.contains("groups") || !m["groups"].is_array() || !m.contains("parameters") ||
            !m["parameters"].is_array()) {
            log_.Error("audio content: the mixer needs \"groups\" and \"parameters\" lists");
            return false;
        }
        std::string error;
        for (const auto& g : m["groups"]) {
            if (!g.is_string() || !mixer_.AddGroup(g.get<std::string>(), &error)) {
                log_.Error("audio content: " + (g.is_string() ? error : "a group path must be a string"));
                return false;
            }
        }
        for (const auto& p : m["parameters"]) {
            const bool shaped = p.is_object() && p.contains("name") && p["name"].is_string() && p.contains("group") &&
                                p["group"].is_string() && p.contains("dB") && p["dB"].is_number();
            engine::AudioMixerGroup* group = shaped ? mixer_.FindGroup(p["group"].get<std::string>()) : nullptr;
            // A misshapen entry and an unknown group both leave the pointer null; only a refusal
            // by ExposeParameter has an error text to append.
            if (!group || !mixer_.ExposeParameter(p["name"].get<std::string>(), *group, p["dB"].get<float>(), &error)) {
                log_.Error("audio content: bad mixer parameter " + p.dump() + (group ? ": " + error : ""));
                return false;
            }
        }
        content.musicGroup = Group(m, "musicGroup");
        content.clickGroup = Group(m, "clickGroup");
        return true;
    }

    // A missing key is silent and gives null; a key that names no known group is logged and also
    // gives null, without failing the load.
    engine::AudioMixerGroup* Group(const json& m, const char* key) {
        if (!m.contains(key)) return nullptr;
        engine::AudioMixerGroup* group = m[key].is_string() ? mixer_.FindGroup(m[key].get<std::string>()) : nullptr;
        if (!group) log_.Error(std::string("audio content: \"") + key + "\" names no group of the mixer");
        return group;
    }

    float DefaultVolume(const json& doc) {
        if (!doc.contains("defaultVolume")) return 1.0f;
        const json& v = doc["defaultVolume"];
        // The range is tested as double, before narrowing: 1.00000001 would round to 1 as a float,
        // but is refused here.
        if (v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1) return v.get<float>();
        log_.Error("audio content: \"defaultVolume\" must be a number from 0 to 1; using 1");
        return 1.0f;
    }

    std::shared_ptr<const engine::AudioClip> Clip(const json& name, const std::string& what) {
        if (!name.is_string() || !IsPlainWavName(name.get<std::string>())) {
            log_.Error("audio content: the " + what + " must name a plain \"*.wav\" file, not " + name.dump());
            return nullptr;
        }
        return audio_.LoadClip(folder_ / name.get<std::string>()).clip;  // a load failure is logged by the service
    }

    void ReadMusic(const json& entries, AudioContent& content) {
        std::map<int, std::shared_ptr<const engine::AudioClip>> byIndex;
        for (const auto& e : entries) {
            const bool shaped = e.is_object() && e.contains("buildIndex") && e["buildIndex"].is_number_integer() &&
                                e.contains("clip") && e["clip"].is_string();
            // The range is checked at 64 bits before the cast to int; 4294967296 cut straight to
            // 32 bits would pass as 0. Misshapen entries become -1 and share the same rejection.
            const std::int64_t wide = shaped ? e["buildIndex"].get<std::int64_t>() : -1;
            const int index = wide < 0 || wide > kMaxBuildIndex ? -1 : static_cast<int>(wide);
            if (index < 0 || byIndex.contains(index)) {
                log_.Error("audio content: music entry " + e.dump() +
                           " needs a build index from 0 to 255 not given before, and a clip");
                continue;
            }
            const std::string what = "music of scene " + std::to_string(index);
            // The index is taken even when the clip is null, so a later entry for the same scene
            // is still refused. An empty name gives a scene without music and logs nothing.
            byIndex[index] = e["clip"].get<std::string>().empty() ? nullptr : Clip(e["clip"], what);
        }
        // The list reaches just to the highest index: entries for 1 and 4 give five slots, with 0,
        // 2 and 3 null. The empty test guards rbegin, which needs an element.
        if (!byIndex.empty()) content.BGM.resize(static_cast<std::size_t>(byIndex.rbegin()->first) + 1);
        for (auto& [index, clip] : byIndex)
            content.BGM[static_cast<std::size_t>(index)] = std::move(clip);
    }

    engine::Audio& audio_;
    engine::AudioMixer& mixer_;
    std::filesystem::path folder_;
    engine::Log& log_;
};

}  // namespace

std::optional<AudioContent> LoadAudioContent(engine::Audio& audio, engine::AudioMixer& mixer,
                                             const std::filesystem::path& folder, engine::Log& log) {
    return Loader(audio, mixer, folder, log).Run();
}

}  // namespace vexor
