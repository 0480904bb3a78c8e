/*
 * Keeps the groups in a flat deque whose parent pointers form the tree, and a list of named
 * parameters that each drive one group. Levels flow one way: ExposeParameter and SetFloat clamp a
 * level, store it in the parameter and copy it to the group, and Gain sums the copies up the
 * parent chain. A group must therefore exist before its children and before the parameter that
 * drives it.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
// NaN would pass through the clamp unchanged, so callers test for it first.
float ClampDb(float dB) {
    return std::clamp(dB, AudioMixer::kMinDb, AudioMixer::kMaxDb);
}
}  // namespace

float DbToLinear(float dB) {
    // The negated test sends NaN here too, so it comes out as silence. Above the floor, 0 dB gives
    // 1, -20 dB gives 0.1 and 20 dB gives 10.
    if (!(dB > AudioMixer::kMinDb)) return 0.0f;
    return std::pow(10.0f, dB / 20.0f);
}

float LinearToDb(float linear) {
    if (!(linear > 0)) return AudioMixer::kMinDb;
    // 0.1 gives -20 dB; 0.00001 would give -100 dB and is raised to the -80 dB floor.
    return std::max(AudioMixer::kMinDb, 20.0f * std::log10(linear));
}

AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, std::string path, AudioMixerGroup* parent)
    : mixer_(mixer), path_(std::move(path)), parent_(parent) {
    const auto slash = path_.rfind('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {}

AudioMixerGroup* AudioMixer::AddGroup(std::string_view path, std::string* error) {
    const std::string what = "mixer \"" + name_ + "\": group \"" + std::string(path) + "\" ";
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos) {
        Fail(error, what + "has an empty name in its path");
        return nullptr;
    }
    if (FindGroup(path)) {
        Fail(error, what + "already exists");
        return nullptr;
    }
    AudioMixerGroup* parent = nullptr;
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos) {
        parent = FindGroup(path.substr(0, slash));
        if (!parent) {
            Fail(error, what + "has no parent group \"" + std::string(path.substr(0, slash)) + "\"");
            return nullptr;
        }
    }
    // A deque leaves its elements in place when it grows at the end, and the parent pointers and
    // the pointers handed to callers depend on that. The parent was looked up first, so it sits
    // earlier in the deque and the tree cannot hold a cycle.
    groups_.push_back(AudioMixerGroup(*this, std::string(path), parent));
    return &groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view path) const {
    for (const auto& g : groups_)
        if (g.path() == path) return const_cast<AudioMixerGroup*>(&g);
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> out;
    if (subPath.empty()) return out;
    for (const auto& g : groups_) {
        const std::string_view path = g.path();
        // The search goes on one character after a failed hit, since a later hit may fit: in
        // "Master/Pickups/Pickup", "Pickup" first hits at 7 but is followed by an "s", then hits
        // at 15 as a whole name.
        for (std::size_t at = path.find(subPath); at != std::string_view::npos; at = path.find(subPath, at + 1)) {
            const std::size_t end = at + subPath.size();
            const bool startsOnName = at == 0 || path[at - 1] == '/';
            const bool endsOnName = end == path.size() || path[end] == '/';
            if (startsOnName && endsOnName) {
                out.push_back(const_cast<AudioMixerGroup*>(&g));
                break;
            }
        }
    }
    return out;
}

bool AudioMixer::ExposeParameter(std::string name, AudioMixerGroup& group, float dB, std::string* error) {
    const std::string what = "mixer \"" + name_ + "\": parameter \"" + name + "\" ";
    if (name.empty()) return Fail(error, "mixer \"" + name_ + "\": a parameter needs a name");
    if (FindParameter(name)) return Fail(error, what + "already exists");
    if (&group.mixer() != this) return Fail(error, what + "names a group of another mixer");
    // With two drivers, a write through one parameter would leave the other reporting a level the
    // group no longer has.
    for (const auto& p : parameters_)
        if (p.group == &group) return Fail(error, what + "names a group that \"" + p.name + "\" already drives");
    if (std::isnan(dB)) return Fail(error, what + "has no starting level");
    // The checks are all done by here, so a refused call leaves both the group and the list
    // untouched.
    const float level = ClampDb(dB);
    group.volumeDb_ = level;
    parameters_.push_back({std::move(name), &group, level, level});
    return true;
}

bool AudioMixer::SetFloat(std::string_view name, float dB) {
    Parameter* p = FindParameter(name);
    if (!p || std::isnan(dB)) return false;
    p->valueDb = ClampDb(dB);
    p->group->volumeDb_ = p->valueDb;
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const Parameter* p = FindParameter(name);
    if (!p) return false;
    value = p->valueDb;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    Parameter* p = FindParameter(name);
    if (!p) return false;
    return SetFloat(name, p->initialDb);
}

std::vector<std::string> AudioMixer::ParameterNames() const {
    std::vector<std::string> out;
    for (const auto& p : parameters_)
        out.push_back(p.name);
    return out;
}

float AudioMixer::Gain(const AudioMixerGroup* group) {
    if (!group) return 1.0f;
    // Adding decibels multiplies linear factors: a group at -6 dB under a parent at -6 dB sums to
    // -12 dB, a gain of about 0.25.
    float dB = 0;
    for (const AudioMixerGroup* g = group; g; g = g->parent())
        dB += g->volumeDb();
    return DbToLinear(dB);
}

AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) {
    for (auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
    return const_cast<AudioMixer*>(this)->FindParameter(name);
}

}  // namespace engine
