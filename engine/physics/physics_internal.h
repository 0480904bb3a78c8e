#pragma once

// Private to engine/physics: the physics library's types appear only here and in the sources.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/pair_tracker.h"
#include "engine/physics/transform_watch.h"

class btHeightfieldTerrainShape;
class btTriangleIndexVertexArray;

namespace engine {
class CharacterController;
class Rigidbody;
class Runtime;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const WorldPose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }

/// What the pair filter and the queries read from a physics object's user pointer.
struct ObjectTag {
    enum class Kind { Collider, Body } kind;
    int layer = 0;
    bool trigger = false;
    bool moving = false;   ///< On a body or a character controller.
    bool dynamic = false;  ///< On a dynamic body.
    bool shapeless = false;
    std::uint32_t owner = 0;  ///< Id of the body or character controller it moves with; 0 for static.
};

struct BodyState;

struct ColliderState : ObjectTag {
    ColliderState() { kind = Kind::Collider; }
    Collider* collider = nullptr;
    std::uint32_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btVector3> meshVertices;  ///< Scaled copy the mesh shape points into.
    std::vector<float> terrainHeights;    ///< World-unit copy the height field points into.
    btTransform shapeLocal = btTransform::getIdentity();  ///< Shape frame in the object's frame.
    Vec3 builtScale = Vec3::One();
    std::unique_ptr<btCollisionObject> object;  ///< Own object; null for a part of a body's shape.
    BodyState* body = nullptr;                  ///< Body whose shape holds it.
    BodyState* attachedBody = nullptr;          ///< Body it moves with (in its shape, or a trigger following it).
    int childIndex = -1;
    TransformWatch watch;
    bool badPoseLogged = false;
    bool placed = false;
    bool upright = false;  ///< A character's capsule stands up whatever the object's rotation.
};

struct BodyState : ObjectTag {
    BodyState() { kind = Kind::Body; }
    Rigidbody* rigidbody = nullptr;
    std::uint32_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children;  ///< Index = child index in the compound shape.
    TransformWatch watch;
    Vec3 preVelocity;
    bool badPoseLogged = false;
    bool inWorld = false;
};

struct QueryFilter {
    LayerMask mask = kAllLayers;
    bool hitTriggers = true;
    bool solidOnly = false;
    std::uint32_t ignoreOwner = 0;  ///< Colliders moving with this body or controller are skipped.
    int collidesWithLayer = -1;     ///< When set, only colliders whose layer collides with it.
};

class OverlapFilter;

/// The library's tree broad phase, with the boxes of moving objects padded: an object that moves stays within its
/// padded box for several steps, and only then re-enters the tree and searches it for new pairs. A crowd of
/// enemies with wide detection volumes would otherwise search every other volume on almost every step.
class PaddedBroadphase : public btDbvtBroadphase {
public:
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
};

struct WorldImpl {
    explicit WorldImpl(Runtime& runtime);
    ~WorldImpl();

    Runtime& runtime;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    PaddedBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<OverlapFilter> filter;
    btEmptyShape emptyShape;

    std::uint32_t nextId = 1;
    std::vector<std::unique_ptr<ColliderState>> colliders;  ///< In joining order.
    std::vector<std::unique_ptr<BodyState>> bodies;         ///< In joining order.
    std::unordered_map<std::uint32_t, ColliderState*> byId;
    PairTracker tracker;
    std::uint32_t layerMatrix[kLayerCount];
    int addedSinceOptimize = 0;  ///< Objects joined since the broad phase's trees were last rebuilt.
    int quietSteps = 0;          ///< Steps since the last object joined.

    bool LayersCollide(int a, int b) const;
    bool Interacts(const ObjectTag& a, const ObjectTag& b) const;

    ColliderState* Register(Collider& collider);
    void Unregister(ColliderState* state);
    void Rebuild(ColliderState* state);
    BodyState* Register(Rigidbody& body);
    void Unregister(BodyState* state);
    void RebuildBody(BodyState* body);
    void ApplyBodySettings(BodyState& body);
    /// Places colliders in the subtree of `root` again (a body or controller joined or left above them).
    void ReattachBelow(GameObject& root, const Collider* skip);

    void Place(ColliderState& c);
    void Unplace(ColliderState& c);
    bool BuildShape(ColliderState& c, const WorldPose& pose);
    btTransform ObjectFrame(const ColliderState& c, const WorldPose& pose) const;
    btTransform BodyFrame(const BodyState& b, const WorldPose& pose) const;

    /// Reads moved transforms in; `beforeStep` leaves the bounds of moving objects to the step.
    void Sync(bool beforeStep);
    void Step(float dt);
    void CollectContacts();
    void Deliver(const std::vector<PairEvent>& events);
    void DeliverOne(const PairEvent& e);

    ColliderState* Resolve(const btCollisionObject* object, int childIndex) const;
    bool Accept(const ColliderState& c, const QueryFilter& f) const;
    bool PreAccept(const btCollisionObject* object, const QueryFilter& f) const;
    QueryFilter MakeFilter(LayerMask mask, QueryTriggerInteraction triggers, bool globalHitTriggers) const;
    void CleanPairs(btCollisionObject* object);
};

/// A character controller's sweep: the first solid the capsule would touch moving from `from` to `to`.
struct SweepHit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal;
    Vec3 point;
};
SweepHit SweepCapsule(const WorldImpl& w, const ColliderState& self, const btTransform& from, const btTransform& to);

}  // namespace engine::physics_detail
