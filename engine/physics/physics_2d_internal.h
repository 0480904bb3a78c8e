/*
 * Lays out the state that ties engine components to Box2D objects. World2DImpl owns one state per
 * collider, body and joint through unique_ptr, while the pointers between states and to Box2D
 * objects are plain borrowed ones. Ids lead from a PairEvent back to a collider through byId, and
 * StateOf leads there from a fixture, so both routes depend on states staying at a fixed address.
 */
#pragma once

// Private to engine/physics: the 2D physics library's types appear only here and in the sources.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/collider_2d.h"
#include "engine/physics/pair_tracker.h"
#include "engine/physics/transform_watch.h"

namespace engine {
class Rigidbody2D;
class Runtime;
class WheelJoint2D;
}  // namespace engine

namespace engine::physics_detail {

struct Pose2D {
    Vec2 position;
    float angle = 0;  ///< Radians about z.
    Vec2 scale{1, 1};
    bool finite = true;
};
Pose2D ComputePose2D(const GameObject& object);
Quat RotationZ(float radians);

struct Body2DState;

struct Collider2DState {
    Collider2D* collider = nullptr;
    std::uint32_t id = 0;
    int layer = 0;
    bool trigger = false;
    std::uint32_t owner = 0;
    Body2DState* body = nullptr;     ///< The body whose fixtures it adds.
    b2Body* ownBody = nullptr;       ///< Static body of its own when it moves with none.
    std::vector<b2Fixture*> fixtures;
    TransformWatch watch;
    bool badPoseLogged = false;
};

struct Body2DState {
    Rigidbody2D* rigidbody = nullptr;
    std::uint32_t id = 0;
    // Owned by the b2World that created it: it is released through DestroyBody, not delete, and
    // its fixtures go with it.
    b2Body* body = nullptr;
    TransformWatch watch;
    b2Vec2 preVelocity{0, 0};
    bool badPoseLogged = false;
};

struct Joint2DState {
    WheelJoint2D* joint = nullptr;
    // Box2D destroys a joint together with either body it connects, so this pointer must not be
    // used after one of them is gone.
    b2WheelJoint* wheel = nullptr;
};

class World2DListener;

struct World2DImpl {
    explicit World2DImpl(Runtime& runtime);
    ~World2DImpl();

    Runtime& runtime;
    b2World world{b2Vec2(0, -9.81f)};
    std::unique_ptr<World2DListener> listener;
    std::uint32_t nextId = 1;
    std::vector<std::unique_ptr<Collider2DState>> colliders;
    std::vector<std::unique_ptr<Body2DState>> bodies;
    std::vector<std::unique_ptr<Joint2DState>> joints;
    std::unordered_map<std::uint32_t, Collider2DState*> byId;
    PairTracker tracker;
    std::uint32_t layerMatrix[kLayerCount];

    bool LayersCollide(int a, int b) const;
    Collider2DState* Register(Collider2D& collider);
    void Unregister(Collider2DState* state);
    void Place(Collider2DState& c);
    void Unplace(Collider2DState& c);
    Body2DState* Register(Rigidbody2D& body);
    void Unregister(Body2DState* state);
    void ApplyBodySettings(Body2DState& b);
    void ReattachBelow(GameObject& root);
    Joint2DState* Register(WheelJoint2D& joint);
    void Unregister(Joint2DState* state);
    void Connect(Joint2DState& j);
    void Disconnect(Joint2DState& j);

    void Sync();
    void Step(float dt, int velocityIterations, int positionIterations);
    void Deliver(const std::vector<PairEvent>& events);
    void DeliverOne(const PairEvent& e);
    // The fixture's user data must hold a Collider2DState address, as the cast checks nothing; a
    // value of 0 comes back as null.
    static Collider2DState* StateOf(b2Fixture* f) {
        return reinterpret_cast<Collider2DState*>(f->GetUserData().pointer);
    }
};

}  // namespace engine::physics_detail
