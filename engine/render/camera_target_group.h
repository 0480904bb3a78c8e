#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera;
class GameObject;

/// A sphere that holds a set of objects.
struct BoundingSphere {
    Vec3 center;
    float radius = 0;
};

/// Several objects that a camera frames as one: each member has a weight (its pull on the group's centre; 0
/// leaves it out) and a radius (how much room it needs around its position). Destroyed members drop out by
/// themselves. The group's own object moves to the weighted centre after each frame's updates, so a rig can
/// follow or look at it like any object; members therefore must not sit below the group's object.
class CameraTargetGroup : public Component {
public:
    struct Member {
        std::weak_ptr<GameObject> target;
        float weight = 1;
        float radius = 1;
    };

    /// Adds a member, or updates the weight and radius of one already there. Null is ignored.
    void AddMember(GameObject* target, float weight = 1, float radius = 1);
    void RemoveMember(const GameObject* target);
    const std::vector<Member>& members() const { return members_; }
    /// True when no live member has a weight above 0.
    bool IsEmpty() const;
    /// The weighted centre of the live members; the group object's own position when empty.
    Vec3 Center() const;
    /// A sphere about `Center()` holding every weighted member with its radius.
    BoundingSphere Sphere() const;

    /// Places `camera` so the group's sphere fills its view with `padding` (a fraction of the view kept free):
    /// a perspective camera moves back along its forward until the sphere fits both fields of view; an
    /// orthographic one centres on the sphere and sets its size. Nothing for an empty group.
    void Frame(Camera& camera, float padding = 0.1f) const;

protected:
    void LateUpdate() override;

private:
    std::vector<Member> members_;
};

}  // namespace engine
