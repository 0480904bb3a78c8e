#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

/// One group of a mixer: a node of its tree, known by its path of names from the root ("Master/SFX/Pickup").
/// Sources routed to a group are heard at the product of the group's level and the levels of its parents.
class AudioMixerGroup {
public:
    /// The last name of the path.
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    AudioMixerGroup* parent() const { return parent_; }
    AudioMixer& mixer() const { return mixer_; }
    /// The group's own level in decibels (0 unless an exposed parameter sets it).
    float volumeDb() const { return volumeDb_; }

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer& mixer, std::string path, AudioMixerGroup* parent);

    AudioMixer& mixer_;
    std::string path_;
    std::string name_;
    AudioMixerGroup* parent_;
    float volumeDb_ = 0;
};

/// A mixer: a tree of groups and the parameters it exposes, each driving the level of one group in decibels.
///
/// Levels are kept inside `kMinDb`..`kMaxDb`; `kMinDb` (-80 dB) and below is silence. Groups and parameters are
/// set up once by the game; references to groups stay valid for the mixer's lifetime.
class AudioMixer {
public:
    static constexpr float kMinDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    explicit AudioMixer(std::string name);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }

    /// Adds the group at `path`: a single name makes a root, "A/B" needs the group "A". Refused (null, reason in
    /// `error`) for an empty name part, a path already taken, or a missing parent.
    AudioMixerGroup* AddGroup(std::string_view path, std::string* error = nullptr);
    /// The group at exactly this path, or null.
    AudioMixerGroup* FindGroup(std::string_view path) const;
    /// Every group whose path holds `subPath` as whole names ("Pickup" matches "Master/SFX/Pickup", not
    /// "Master/SFX/Pickups"; "SFX/Pickup" matches it too), in the order the groups were added. Empty matches none.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;
    const std::deque<AudioMixerGroup>& groups() const { return groups_; }

    /// Exposes `name` as the level of `group` (a group of this mixer), starting at `dB` (clamped). Refused for an
    /// empty or taken name, a group of another mixer or one another parameter drives, or a level that is not a number.
    bool ExposeParameter(std::string name, AudioMixerGroup& group, float dB, std::string* error = nullptr);
    /// Sets an exposed parameter (clamped to kMinDb..kMaxDb). False, changing nothing, for an unknown name or NaN.
    bool SetFloat(std::string_view name, float dB);
    /// The parameter's current level. False, leaving `value` untouched, for an unknown name.
    bool GetFloat(std::string_view name, float& value) const;
    /// Puts a parameter back to the level it was exposed with. False for an unknown name.
    bool ClearFloat(std::string_view name);
    std::vector<std::string> ParameterNames() const;

    /// The linear gain of `group`: 10^(dB/20) of the sum of its own and its parents' levels, 0 when that sum is at
    /// or below kMinDb. A null group (an unrouted source) has gain 1.
    static float Gain(const AudioMixerGroup* group);

private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
        float initialDb;
        float valueDb;
    };
    Parameter* FindParameter(std::string_view name);
    const Parameter* FindParameter(std::string_view name) const;

    std::string name_;
    std::deque<AudioMixerGroup> groups_;
    std::vector<Parameter> parameters_;
};

/// Decibels to a linear factor and back; `DbToLinear` of kMinDb or less is 0, `LinearToDb` of 0 or less is kMinDb.
float DbToLinear(float dB);
float LinearToDb(float linear);

}  // namespace engine
