#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"

namespace engine::physics_detail {

/// World pose of an object, composed from its parents in one walk.
struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
};

inline WorldPose ComputeWorldPose(const GameObject& object) {
    const GameObject* chain[64];
    int n = 0;
    for (const GameObject* o = &object; o && n < 64; o = o->parent()) chain[n++] = o;
    WorldPose pose;
    for (int i = n - 1; i >= 0; --i) {
        const Transform& t = chain[i]->transform();
        pose.position = pose.position + pose.rotation * t.localPosition().Scale(pose.scale);
        pose.rotation = pose.rotation * t.localRotation();
        pose.scale = pose.scale.Scale(t.localScale());
    }
    return pose;
}

/// Tells whether an object's world pose changed since the last snapshot. An unchanged transform version answers at
/// once (the common case: thousands of static colliders per step); a new version is confirmed by comparing the local
/// values of the object and its parents, so setting a value it already had does not count as a move.
class TransformWatch {
public:
    bool Changed(const GameObject& object) const {
        if (count_ > 0 && object.transform().poseVersion() == version_) return false;
        std::size_t i = 0;
        for (const GameObject* o = &object; o; o = o->parent(), ++i) {
            if (i >= count_) return true;
            const Link& l = At(i);
            const Transform& t = o->transform();
            if (l.object != o || !(l.position == t.localPosition()) || !(l.rotation == t.localRotation()) ||
                !(l.scale == t.localScale()))
                return true;
        }
        return i != count_;
    }
    void Snapshot(const GameObject& object) {
        count_ = 0;
        deep_.clear();
        version_ = object.transform().poseVersion();
        for (const GameObject* o = &object; o; o = o->parent()) {
            const Link l{o, o->transform().localPosition(), o->transform().localRotation(), o->transform().localScale()};
            if (count_ < kInline) near_[count_] = l;
            else deep_.push_back(l);
            ++count_;
        }
    }

private:
    struct Link {
        const GameObject* object;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    /// Most objects sit a few levels deep: those levels live inline, so a step's check over thousands of static
    /// colliders stays in a few cache lines each.
    static constexpr std::size_t kInline = 3;
    const Link& At(std::size_t i) const { return i < kInline ? near_[i] : deep_[i - kInline]; }
    Link near_[kInline]{};
    std::vector<Link> deep_;
    std::size_t count_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace engine::physics_detail
