/*
 * Runs the 3D physics world on Bullet and answers its queries. Colliders and rigid bodies register
 * with WorldImpl, which gives each a state, and Place turns a collider either into a child of a
 * body's compound shape or into a Bullet object of its own. Each Step reads changed transforms in,
 * simulates once, writes dynamic bodies back to their transforms, then turns contacts into pair
 * events for the listeners. Queries walk Bullet's structures and map hits back through the
 * ObjectTag behind each object's user pointer. They do not read moved transforms in by themselves;
 * that takes a Step or SyncTransforms.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain_collider.h"

namespace engine {
namespace physics_detail {

/// Only pairs that can give a contact or a trigger event reach the narrow phase: static scenery never meets
/// static scenery, and kinematic shapes meet only dynamic bodies and triggers.
class OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const WorldImpl& world) : world_(world) {}
    // Bullet asks this callback instead of comparing filter groups, which is why objects can join
    // with the widest group and mask. An object without a tag pairs with nothing.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* t0 = static_cast<const ObjectTag*>(o0->getUserPointer());
        auto* t1 = static_cast<const ObjectTag*>(o1->getUserPointer());
        return t0 && t1 && world_.Interacts(*t0, *t1);
    }

private:
    const WorldImpl& world_;
};

void PaddedBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                               btDispatcher* dispatcher) {
    // The box the proxy holds is the padded one: while the object's box stays inside it, nothing changes (the
    // library still sees an update, which keeps the proxy among the moving ones).
    const btVector3& heldMin = proxy->m_aabbMin;
    const btVector3& heldMax = proxy->m_aabbMax;
    const bool inside = heldMin.x() <= aabbMin.x() && heldMin.y() <= aabbMin.y() && heldMin.z() <= aabbMin.z() &&
                        aabbMax.x() <= heldMax.x() && aabbMax.y() <= heldMax.y() && aabbMax.z() <= heldMax.z();
    if (inside) {
        const btVector3 keptMin = heldMin, keptMax = heldMax;
        btDbvtBroadphase::setAabb(proxy, keptMin, keptMax, dispatcher);
        return;
    }
    // A tenth of the object's largest side, at least half a unit and at most 2 units, on every side.
    const btVector3 size = aabbMax - aabbMin;
    // For example a box 1 by 2 by 1 gives 0.2, raised to 0.5; a longest side of 12 gives 1.2; one
    // of 50 gives 5, cut to 2.
    const btScalar pad = std::clamp(size[size.maxAxis()] * btScalar(0.1), btScalar(0.5), btScalar(2));
    const btVector3 padding(pad, pad, pad);
    btDbvtBroadphase::setAabb(proxy, aabbMin - padding, aabbMax + padding, dispatcher);
}

namespace {

// Bullet keeps contact points for shapes that are merely close. A gap of up to this many units
// still counts as touching, and so does penetration, which is a negative distance.
constexpr float kTouchDistance = 0.01f;

btVector3 CentreOf(const btDbvtNode* leaf) { return leaf->volume.Center(); }

/// Builds internal nodes over `leaves`, splitting each set at the median of its centres along their widest axis.
btDbvtNode* BuildSpatial(btDbvtNode** first, btDbvtNode** last, btDbvtNode* parent) {
    // A single leaf ends the recursion. The range must not be empty; with two or more leaves both
    // halves get at least one, so no call below receives an empty range.
    if (last - first == 1) {
        (*first)->parent = parent;
        return *first;
    }
    btVector3 lo = CentreOf(*first), hi = lo;
    for (btDbvtNode** l = first + 1; l != last; ++l) {
        lo.setMin(CentreOf(*l));
        hi.setMax(CentreOf(*l));
    }
    const int axis = (hi - lo).maxAxis();
    // The split is by count, not by position: 5 leaves become 2 and 3. Even leaves with identical
    // centres are halved, which keeps the depth near the logarithm of their number.
    btDbvtNode** mid = first + (last - first) / 2;
    std::nth_element(first, mid, last, [axis](const btDbvtNode* a, const btDbvtNode* b) {
        return CentreOf(a)[axis] < CentreOf(b)[axis];
    });
    // The library frees tree nodes with btAlignedFree: internal nodes come from the matching allocator.
    auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    node->parent = parent;
    node->childs[0] = BuildSpatial(first, mid, node);
    node->childs[1] = BuildSpatial(mid, last, node);
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

/// Rebuilds a broad-phase tree over its leaves (the proxies keep their leaf nodes). The library's own top-down
/// build splits along the axis that balances the leaf counts best, which for level scenery of mixed heights can be the height:
/// two halves that both span the whole level, so every ray and pair search walks both. Splitting along the widest
/// spread of the centres keeps the halves apart.
void RebuildSpatially(btDbvt& tree) {
    if (!tree.m_root || tree.m_root->isleaf()) return;
    std::vector<btDbvtNode*> leaves, stack{tree.m_root};
    leaves.reserve(static_cast<std::size_t>(tree.m_leaves));
    while (!stack.empty()) {
        btDbvtNode* node = stack.back();
        stack.pop_back();
        if (node->isleaf()) {
            leaves.push_back(node);
            continue;
        }
        stack.push_back(node->childs[1]);
        stack.push_back(node->childs[0]);
        node->~btDbvtNode();
        btAlignedFree(node);
    }
    tree.m_root = BuildSpatial(leaves.data(), leaves.data() + leaves.size(), nullptr);
}

WorldPose PoseOf(const Collider& c) { return ComputeWorldPose(c.gameObject()); }

bool PoseFinite(const WorldPose& p) { return IsFinite(p.position) && IsFinite(p.rotation) && IsFinite(p.scale); }

Vec3 AbsScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

std::string Describe(const GameObject& o) { return "'" + o.Path() + "'"; }

}  // namespace

WorldImpl::WorldImpl(Runtime& rt) : runtime(rt) {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Only active objects get their boxes refreshed by a step. Static colliders are put to sleep
    // in Place, so Sync has to refresh theirs after a move.
    world->setForceUpdateAllAabbs(false);
    // A moving object's box in the broad phase reaches ahead along its motion, so walking agents re-enter the tree
    // and search it for new pairs every few steps instead of every step (the narrow phase still decides contacts).
    broadphase.m_prediction = 0.5f;
    filter = std::make_unique<OverlapFilter>(*this);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    for (auto& row : layerMatrix) row = kAllLayers;
}

// bodies and colliders are declared after world, so they are destroyed before it. Taking their
// objects out here keeps world from holding pointers to freed objects while it is torn down
// itself.
WorldImpl::~WorldImpl() {
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->object && c->placed) world->removeCollisionObject(c->object.get());
}

// Reads bit b of row a; IgnoreLayerCollision keeps both rows of a pair equal. A layer outside 0 to
// 31 has no row and collides with everything, which also avoids an invalid index or shift.
bool WorldImpl::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
    return (layerMatrix[a] >> b) & 1u;
}

// Decides from the tags alone. Equal non-zero owners move together and never meet; owner 0 means
// static and is not treated as a shared owner. A trigger needs one moving side, so a controller
// entering a static trigger passes. Two solids need a dynamic side, so a kinematic platform
// against a static floor does not.
bool WorldImpl::Interacts(const ObjectTag& a, const ObjectTag& b) const {
    if (a.shapeless || b.shapeless) return false;
    if (a.owner != 0 && a.owner == b.owner) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.moving || b.moving;
    return a.dynamic || b.dynamic;
}

// ---------------------------------------------------------------- colliders

ColliderState* WorldImpl::Register(Collider& collider) {
    auto state = std::make_unique<ColliderState>();
    state->collider = &collider;
    // Colliders and bodies draw from one counter that starts at 1. So an owner id never names both
    // a body and a controller, and 0 is left to mean static.
    state->id = nextId++;
    ColliderState* raw = state.get();
    colliders.push_back(std::move(state));
    byId[raw->id] = raw;
    Place(*raw);
    if (auto* cc = dynamic_cast<CharacterController*>(&collider)) ReattachBelow(cc->gameObject(), cc);
    return raw;
}

void WorldImpl::Unregister(ColliderState* state) {
    Unplace(*state);
    Collider* collider = state->collider;
    // Exits go out while the leaving collider can still be named; then it is forgotten.
    Deliver(tracker.Remove(state->id));
    byId.erase(state->id);
    auto it = std::find_if(colliders.begin(), colliders.end(), [state](const auto& p) { return p.get() == state; });
    std::unique_ptr<ColliderState> keep;
    if (it != colliders.end()) {
        keep = std::move(*it);
        colliders.erase(it);
    }
    if (auto* cc = dynamic_cast<CharacterController*>(collider)) ReattachBelow(cc->gameObject(), cc);
}

// Used when the shape no longer fits, such as after a scale change. The tracker is left alone, so
// a pair that still touches at the next step goes on without an exit and a second enter.
void WorldImpl::Rebuild(ColliderState* state) {
    Unplace(*state);
    Place(*state);
}

void WorldImpl::ReattachBelow(GameObject& root, const Collider* skip) {
    std::vector<Collider*> below;
    root.GetComponentsInChildren<Collider>(below, true);
    for (Collider* c : below) {
        if (c == skip || !c->state_) continue;
        Unplace(*c->state_);
        Place(*c->state_);
    }
}

// Builds the shape from the collider's description with the scale worked in. The old shape is
// freed, so no Bullet object may still use it: callers unplace the collider first. False means
// there is no mesh or terrain to build from, and shape then stays null.
bool WorldImpl::BuildShape(ColliderState& c, const WorldPose& pose) {
    const ShapeDesc d = c.collider->Describe();
    const Vec3 s = AbsScale(pose.scale);
    c.builtScale = pose.scale;
    c.mesh.reset();
    c.shape.reset();
    // The centre takes the signed scale while sizes take the absolute one: with x scale -2, a
    // centre at 1 moves to -2 and a width of 1 becomes 2.
    const Vec3 center = d.center.Scale(pose.scale);
    c.shapeLocal = btTransform(btQuaternion::getIdentity(), ToBt(center));
    switch (d.kind) {
        case ShapeDesc::Kind::Box:
            c.shape = std::make_unique<btBoxShape>(ToBt(d.size.Scale(s) * 0.5f));
            break;
        case ShapeDesc::Kind::Sphere:
            c.shape = std::make_unique<btSphereShape>(d.radius * std::max({s.x, s.y, s.z}));
            break;
        case ShapeDesc::Kind::Capsule: {
            const float axisScale = d.direction == 0 ? s.x : d.direction == 2 ? s.z : s.y;
            const float sideScale = d.direction == 0 ? std::max(s.y, s.z) : d.direction == 2 ? std::max(s.x, s.y)
                                                                                              : std::max(s.x, s.z);
            const float r = d.radius * sideScale;
            const float h = d.height * axisScale;
            // height includes the round caps, but Bullet wants the distance between the cap
            // centres: radius 0.5 and height 2 give 1. When the caps already use up the height,
            // say radius 0.5 and height 0.8, the result is a sphere of the full radius.
            if (h <= 2 * r) c.shape = std::make_unique<btSphereShape>(r);
            else if (d.direction == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, h - 2 * r);
            else if (d.direction == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, h - 2 * r);
            else c.shape = std::make_unique<btCapsuleShape>(r, h - 2 * r);
            break;
        }
        case ShapeDesc::Kind::Mesh: {
            if (!d.vertices || !d.indices || d.indices->empty()) return false;
            c.meshVertices.clear();
            for (Vec3 v : *d.vertices) c.meshVertices.push_back(ToBt(v.Scale(pose.scale) + center));
            c.shapeLocal.setIdentity();
            // Bullet stores these pointers instead of copying, so meshVertices and the collider's
            // index vector must stay unchanged while the shape is in use. Element 0 exists because
            // the indices are not empty here and SetMesh only accepts indices that lie inside the
            // vertices.
            c.mesh = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(d.indices->size() / 3), const_cast<int*>(d.indices->data()), 3 * sizeof(int),
                static_cast<int>(c.meshVertices.size()), c.meshVertices[0].m_floats, sizeof(btVector3));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
            break;
        }
        case ShapeDesc::Kind::Terrain: {
            if (!d.heights || d.columns < 2 || d.rows < 2) return false;
            c.terrainHeights.clear();
            for (float h : *d.heights) c.terrainHeights.push_back(h * d.size.y);
            auto [mn, mx] = std::minmax_element(c.terrainHeights.begin(), c.terrainHeights.end());
            const float lo = *mn;
            float hi = *mx;
            if (hi - lo < 1e-4f) hi = lo + 1e-4f;
            auto shape = std::make_unique<btHeightfieldTerrainShape>(d.columns, d.rows, c.terrainHeights.data(), lo,
                                                                     hi, 1, false);
            shape->setLocalScaling(btVector3(d.size.x * s.x / static_cast<float>(d.columns - 1), s.y,
                                             d.size.z * s.z / static_cast<float>(d.rows - 1)));
            // Bullet centres a height field on the middle of its box. Moving it by half the size
            // and by the mid height puts its first corner back at the object's origin, before
            // center is added: 100 units wide with heights 0 to 10 gives offsets of 50 and 5.
            c.shapeLocal.setOrigin(
                ToBt(Vec3{d.size.x * s.x * 0.5f, (lo + hi) * 0.5f * s.y, d.size.z * s.z * 0.5f} + center));
            c.shape = std::move(shape);
            break;
        }
    }
    c.shape->setUserPointer(&c);
    return true;
}

// The pose's scale is dropped because BuildShape has already worked it into the shape. For an
// upright capsule only the basis is reset; the origin still carries the centre turned by the
// object's rotation.
btTransform WorldImpl::ObjectFrame(const ColliderState& c, const WorldPose& pose) const {
    btTransform t = ToBt(WorldPose{pose.position, pose.rotation, Vec3::One()}) * c.shapeLocal;
    if (c.upright) t.setBasis(btMatrix3x3::getIdentity());
    return t;
}

// Bullet puts a body's origin at its centre of mass, so the object's position is shifted by the
// turned centerOfMass. Step undoes this shift when it writes the pose back, so a change here needs
// the matching change there.
btTransform WorldImpl::BodyFrame(const BodyState& b, const WorldPose& pose) const {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * b.rigidbody->centerOfMass()));
}

// Finds the collider a place from its current pose, layer and parents, and expects it to be
// unplaced. It ends in one of three ways: left out (placed is false), a child of a body's compound
// shape, or a Bullet object of its own. The attachment fields are reset first so that nothing of
// an earlier attachment survives an early return.
void WorldImpl::Place(ColliderState& c) {
    Collider& col = *c.collider;
    const WorldPose pose = PoseOf(col);
    // Taken before the checks that can fail, so Sync tries an unplaced collider again only after
    // its transform has changed.
    c.watch.Snapshot(col.gameObject());
    c.layer = col.gameObject().layer();
    c.trigger = col.isTrigger();
    c.body = nullptr;
    c.attachedBody = nullptr;
    c.childIndex = -1;
    c.moving = false;
    c.dynamic = false;
    c.owner = 0;
    if (!PoseFinite(pose)) {
        runtime.log().Error("PhysicsWorld: " + Describe(col.gameObject()) + " has a non-finite pose; its " +
                            "collider stays out of the world until it has a finite one");
        c.badPoseLogged = true;
        c.placed = false;
        return;
    }
    if (!BuildShape(c, pose)) {
        c.placed = false;
        return;
    }
    // Attachment: the nearest registered body or character controller among the object and its parents.
    const bool isController = dynamic_cast<CharacterController*>(&col) != nullptr;
    BodyState* attach = nullptr;
    c.upright = isController;
    if (isController) {
        c.moving = true;
        c.owner = c.id;
    } else {
        bool found = false;
        // Walks from the object up to the root and stops at the first one with a registered body
        // or controller. On the same object a body goes before a controller, and nothing further
        // up is considered.
        for (const GameObject* o = &col.gameObject(); o && !found; o = o->parent()) {
            for (auto* rb : o->GetComponents<Rigidbody>())
                if (rb->state_) {
                    attach = rb->state_;
                    found = true;
                    break;
                }
            if (found) break;
            for (auto* cc : o->GetComponents<CharacterController>())
                if (cc->state_ && cc != &col) {
                    c.moving = true;
                    c.owner = cc->state_->id;
                    found = true;
                    break;
                }
        }
    }
    const ShapeDesc::Kind kind = col.Describe().kind;
    const bool concave = kind == ShapeDesc::Kind::Mesh || kind == ShapeDesc::Kind::Terrain;
    if (attach) {
        c.moving = true;
        c.owner = attach->id;
        c.attachedBody = attach;
        c.dynamic = !attach->rigidbody->isKinematic();
        if (concave && c.dynamic) {
            runtime.log().Error(std::string(kind == ShapeDesc::Kind::Mesh ? "MeshCollider" : "TerrainCollider") +
                                " on " + Describe(col.gameObject()) +
                                ": a dynamic Rigidbody cannot carry a triangle mesh or terrain; it takes no part");
            c.attachedBody = nullptr;
            c.placed = false;
            return;
        }
        // Solid convex shapes become part of the body and are simulated with it. Triggers and, on
        // a kinematic body, meshes and terrain get an object of their own that follows the
        // transform.
        if (!c.trigger && !concave) {
            c.body = attach;
            auto& kids = c.body->children;
            // Kept sorted by id, so the child order, and with it childIndex, does not depend on
            // the order in which colliders are placed again.
            kids.insert(std::upper_bound(kids.begin(), kids.end(), &c,
                                         [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; }),
                        &c);
            c.placed = true;
            RebuildBody(c.body);
            return;
        }
        c.dynamic = false;  // Own objects follow the transform.
    }
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    // The cast matters: user pointers are void*, and readers turn them back into ObjectTag*, so
    // the address stored must be that of the ObjectTag base.
    c.object->setUserPointer(static_cast<ObjectTag*>(&c));
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // A moving object must stay active or the step would stop refreshing its box. A static one
    // sleeps, which spares the step that work.
    if (c.moving) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.object->setActivationState(ISLAND_SLEEPING);
    }
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(ObjectFrame(c, pose));
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    world->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.placed = true;
    ++addedSinceOptimize;
    quietSteps = 0;
}

// Takes the collider out of Bullet but keeps its state, id and tracked pairs, so no exit events
// come from here. For a body's part the whole compound is rebuilt, because the children after it
// get new indices.
void WorldImpl::Unplace(ColliderState& c) {
    if (c.body) {
        BodyState* body = c.body;
        std::erase(body->children, &c);
        c.body = nullptr;
        if (c.placed) RebuildBody(body);
    }
    if (c.object) {
        if (c.placed) world->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    c.placed = false;
    c.childIndex = -1;
    c.attachedBody = nullptr;
}

void WorldImpl::CleanPairs(btCollisionObject* object) {
    if (object && object->getBroadphaseHandle())
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), &dispatcher);
}

// ---------------------------------------------------------------- bodies

BodyState* WorldImpl::Register(Rigidbody& rb) {
    auto state = std::make_unique<BodyState>();
    state->rigidbody = &rb;
    state->id = nextId++;
    state->moving = true;
    state->owner = state->id;
    BodyState* raw = state.get();
    bodies.push_back(std::move(state));
    const WorldPose pose = ComputeWorldPose(rb.gameObject());
    raw->watch.Snapshot(rb.gameObject());
    raw->layer = rb.gameObject().layer();
    raw->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &emptyShape);
    raw->body = std::make_unique<btRigidBody>(info);
    raw->body->setUserPointer(static_cast<ObjectTag*>(raw));
    raw->body->setActivationState(DISABLE_DEACTIVATION);
    raw->body->setCenterOfMassTransform(PoseFinite(pose) ? BodyFrame(*raw, pose) : btTransform::getIdentity());
    raw->body->setLinearVelocity(ToBt(rb.velocity_));
    raw->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    // Set before ReattachBelow because Place looks for bodies by state_; set later, the colliders
    // below would pass this body by. The first RebuildBody puts the body in the world with an
    // empty shape, and each solid collider that joins rebuilds it.
    rb.state_ = raw;
    RebuildBody(raw);
    ReattachBelow(rb.gameObject(), nullptr);
    return raw;
}

void WorldImpl::Unregister(BodyState* state) {
    Rigidbody* rb = state->rigidbody;
    rb->velocity_ = FromBt(state->body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(state->body->getAngularVelocity());
    std::vector<ColliderState*> attached;
    for (auto& c : colliders)
        if (c->attachedBody == state) attached.push_back(c.get());
    for (ColliderState* c : attached) Unplace(*c);
    if (state->inWorld) world->removeRigidBody(state->body.get());
    state->inWorld = false;
    // Cleared between Unplace and Place, so the search for an attachment skips this body and finds
    // the next body or controller up, or none.
    rb->state_ = nullptr;
    for (ColliderState* c : attached) Place(*c);
    std::erase_if(bodies, [state](const auto& p) { return p.get() == state; });
}

// The body leaves the world while its shape is replaced, so Bullet drops the box and pairs made
// for the old one. This runs for each solid collider that joins or leaves, and it renumbers all
// children.
void WorldImpl::RebuildBody(BodyState* b) {
    Rigidbody& rb = *b->rigidbody;
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->children.size()));
    const WorldPose bodyPose = ComputeWorldPose(rb.gameObject());
    const btTransform bodyFrame = BodyFrame(*b, bodyPose);
    const btTransform toBody = bodyFrame.inverse();
    for (std::size_t i = 0; i < b->children.size(); ++i) {
        ColliderState* c = b->children[i];
        const WorldPose childPose = ComputeWorldPose(c->collider->gameObject());
        // Child frames are relative to the centre of mass. With the body at the origin,
        // centerOfMass (0, 1, 0) and an unrotated child at (2, 0, 0), the child sits at (2, -1,
        // 0).
        compound->addChildShape(toBody * ObjectFrame(*c, childPose), c->shape.get());
        c->childIndex = static_cast<int>(i);
        c->layer = c->collider->gameObject().layer();
    }
    b->body->setCollisionShape(b->children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get());
    b->compound = std::move(compound);
    b->shapeless = b->children.empty();
    b->dynamic = !rb.isKinematic();
    ApplyBodySettings(*b);
    world->addRigidBody(b->body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b->inWorld = true;
    if (!rb.useGravity() || rb.isKinematic()) b->body->setGravity(btVector3(0, 0, 0));
    for (ColliderState* c : b->children) c->dynamic = b->dynamic;
}

void WorldImpl::ApplyBodySettings(BodyState& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(1, 1, 1);
        if (!b.children.empty()) body.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
        else inertia = inertia * rb.mass();
        body.setMassProps(rb.mass(), inertia);
        body.updateInertiaTensor();
    }
    const float dt = std::max(runtime.time().fixedDeltaTime, 1e-4f);
    auto damping = [dt](float drag) {
        // Bullet scales velocity by (1 - damping)^dt per step. Solving that for damping makes each
        // step divide the velocity by 1 + dt * drag: with dt 0.02 and drag 1, damping is about
        // 0.63 and one step leaves 1 / 1.02 of the speed.
        return drag <= 0 ? 0.0f : std::clamp(1.0f - std::pow(1.0f + dt * drag, -1.0f / dt), 0.0f, 1.0f);
    };
    body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    body.setFriction(rb.friction());
    const std::uint32_t k = rb.constraints();
    body.setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
    const bool noGravity = !rb.useGravity() || rb.isKinematic();
    // Without this flag Bullet would write the world's gravity over the zero, both when the body
    // is added and when the world's gravity is set.
    body.setFlags(noGravity ? (body.getFlags() | BT_DISABLE_WORLD_GRAVITY) : (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    body.setGravity(noGravity ? btVector3(0, 0, 0) : world->getGravity());
}

// ---------------------------------------------------------------- stepping

void WorldImpl::Sync(bool beforeStep) {
    for (auto& up : colliders) {
        ColliderState& c = *up;
        const GameObject& o = c.collider->gameObject();
        const int layer = o.layer();
        const bool layerChanged = layer != c.layer;
        // A part of a body moves with the body, which is synced in the second loop, so only the
        // layer is read here.
        if (c.body) {
            c.layer = layer;
            continue;
        }
        if (!c.placed) {
            if (c.watch.Changed(o)) {
                c.watch.Snapshot(o);
                const WorldPose pose = PoseOf(*c.collider);
                if (PoseFinite(pose)) Place(c);
            }
            continue;
        }
        c.layer = layer;
        if (layerChanged) CleanPairs(c.object.get());
        if (!c.watch.Changed(o)) continue;
        c.watch.Snapshot(o);
        const WorldPose pose = PoseOf(*c.collider);
        if (!PoseFinite(pose)) {
            if (!c.badPoseLogged)
                runtime.log().Error("PhysicsWorld: " + Describe(o) + " has a non-finite pose; its collider keeps its last pose");
            c.badPoseLogged = true;
            continue;
        }
        c.badPoseLogged = false;
        if (!(pose.scale == c.builtScale)) {
            Rebuild(&c);
            continue;
        }
        c.object->setWorldTransform(ObjectFrame(c, pose));
        // The step refreshes the boxes of objects that move; a static one is refreshed here.
        if (!beforeStep || !c.moving) world->updateSingleAabb(c.object.get());
    }
    for (auto& up : bodies) {
        BodyState& b = *up;
        const GameObject& o = b.rigidbody->gameObject();
        if (o.layer() != b.layer) {
            b.layer = o.layer();
            CleanPairs(b.body.get());
        }
        // Step takes a snapshot after its own writes, so a change seen here was made outside the
        // step, and the body is moved to match it.
        if (!b.watch.Changed(o)) continue;
        b.watch.Snapshot(o);
        const WorldPose pose = ComputeWorldPose(o);
        if (!PoseFinite(pose)) {
            if (!b.badPoseLogged)
                runtime.log().Error("PhysicsWorld: " + Describe(o) + " has a non-finite pose; its body keeps its last pose");
            b.badPoseLogged = true;
            continue;
        }
        b.badPoseLogged = false;
        // setWorldTransform leaves the pose of the last step in place, and Bullet derives a
        // kinematic body's velocity from the difference, so it can push what it meets. For a
        // dynamic body setCenterOfMassTransform sets both poses, so the body is moved without
        // gaining velocity.
        if (b.rigidbody->isKinematic()) {
            b.body->setWorldTransform(BodyFrame(b, pose));
        } else {
            b.body->setCenterOfMassTransform(BodyFrame(b, pose));
        }
        if (!beforeStep) world->updateSingleAabb(b.body.get());
    }
}

void WorldImpl::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    Sync(true);
    // Saved before the solver changes velocities, so collision events can report how fast the two
    // sides met.
    for (auto& b : bodies) b->preVelocity = FromBt(b->body->getLinearVelocity());
    // With 0 substeps Bullet advances by exactly dt in one step, without splitting or
    // interpolating.
    world->stepSimulation(dt, 0, dt);
    for (auto& up : bodies) {
        BodyState& b = *up;
        if (b.rigidbody->isKinematic()) continue;
        const btTransform& t = b.body->getWorldTransform();
        const Quat rot = FromBt(t.getRotation());
        // Undoes BodyFrame: with centerOfMass (0, 1, 0), no rotation and the body at height 5, the
        // object goes to height 4.
        const Vec3 pos = FromBt(t.getOrigin()) - rot * b.rigidbody->centerOfMass();
        Transform& tr = b.rigidbody->gameObject().transform();
        tr.SetPosition(pos);
        tr.SetRotation(rot);
        // Without this the next Sync would take these writes for a move from outside and set the
        // body's pose again.
        b.watch.Snapshot(b.rigidbody->gameObject());
    }
    // Objects that join one by one leave the broad phase's trees lopsided, which slows every ray and pair search.
    // Once a level has loaded (a few quiet steps after many joined), the trees are rebuilt once.
    if (addedSinceOptimize > 0 && ++quietSteps >= 3) {
        // Each object added by Place sets the wait back to 0, so three steps without a newcomer
        // must pass first. With 40 joined the trees are then rebuilt; with 10 only the count is
        // cleared.
        if (addedSinceOptimize >= 32) {
            RebuildSpatially(broadphase.m_sets[0]);
            RebuildSpatially(broadphase.m_sets[1]);
            // The library's incremental passes would then reinsert the scenery one leaf at a time.
            broadphase.m_fixedleft = 0;
        }
        addedSinceOptimize = 0;
    }
    // Events go out last, when transforms are written and Bullet has finished its step, so
    // listeners may add or remove colliders.
    CollectContacts();
    Deliver(tracker.Finish());
}

// Leads from a Bullet object back to a collider. A collider's own object names it directly and
// childIndex is ignored; a body needs childIndex, which matches children because RebuildBody adds
// the shapes in that order. Null when there is no tag or the index fits no child.
ColliderState* WorldImpl::Resolve(const btCollisionObject* object, int childIndex) const {
    auto* tag = static_cast<ObjectTag*>(object->getUserPointer());
    if (!tag) return nullptr;
    if (tag->kind == ObjectTag::Kind::Collider) return static_cast<ColliderState*>(tag);
    auto* body = static_cast<BodyState*>(tag);
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) return nullptr;
    return body->children[static_cast<std::size_t>(childIndex)];
}

void WorldImpl::CollectContacts() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > kTouchDistance) continue;
            ColliderState* c0 = Resolve(m->getBody0(), p.m_index0);
            ColliderState* c1 = Resolve(m->getBody1(), p.m_index1);
            if (!c0 || !c1) break;
            // The first point that is close enough stands for the whole manifold. Bullet's normal
            // on B points towards the first body, which is what Touch expects for its first
            // argument; with ids 7 and 3 Touch swaps them and turns the normal round.
            tracker.Touch(c0->id, c1->id, c0->trigger || c1->trigger,
                          {FromBt(p.getPositionWorldOnB()), FromBt(p.m_normalWorldOnB)});
            break;
        }
    }
}

namespace {
Vec3 VelocityOf(const ColliderState& c) {
    if (c.attachedBody) return c.attachedBody->preVelocity;
    if (auto* cc = dynamic_cast<const CharacterController*>(c.collider)) return cc->velocity();
    return {};
}

struct Events3D {
    using Collider = engine::Collider;
    using TriggerListener = ITriggerListener;
    using CollisionListener = ICollisionListener;
    static void Trigger(ITriggerListener& l, PairEventKind kind, Collider& other) {
        if (kind == PairEventKind::Enter) l.OnTriggerEnter(other);
        else if (kind == PairEventKind::Stay) l.OnTriggerStay(other);
        else l.OnTriggerExit(other);
    }
    // DeliverPairEvent drops Stay events of solid pairs, so anything but Enter here is an Exit.
    static void Contact(ICollisionListener& l, PairEventKind kind, const Collision& c) {
        if (kind == PairEventKind::Enter) l.OnCollisionEnter(c);
        else l.OnCollisionExit(c);
    }
};
}  // namespace

void WorldImpl::DeliverOne(const PairEvent& e) {
    auto resolve = [this](std::uint32_t id) -> Collider* {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second->collider;
    };
    auto contact = [&](Collider& self, Collider& other, float sign) {
        (void)self;
        // Taken from the first collider's side and flipped by sign: if a falls at (0, -3, 0) onto
        // a resting b, a is told (0, -3, 0) and b is told (0, 3, 0).
        const Vec3 v = (VelocityOf(*byId.at(e.a)) - VelocityOf(*byId.at(e.b))) * sign;
        return Collision{&other, e.contact.point, e.contact.normal * sign, v};
    };
    DeliverPairEvent<Events3D>(tracker, e, resolve, contact);
}

void WorldImpl::Deliver(const std::vector<PairEvent>& events) {
    for (const PairEvent& e : events) DeliverOne(e);
}

// ---------------------------------------------------------------- queries

bool WorldImpl::Accept(const ColliderState& c, const QueryFilter& f) const {
    if (!c.placed) return false;
    if (!(f.mask & LayerBit(c.layer))) return false;
    if (c.trigger && (!f.hitTriggers || f.solidOnly)) return false;
    if (f.ignoreOwner != 0 && c.owner == f.ignoreOwner) return false;
    if (f.collidesWithLayer >= 0 && !LayersCollide(f.collidesWithLayer, c.layer)) return false;
    return true;
}

bool WorldImpl::PreAccept(const btCollisionObject* object, const QueryFilter& f) const {
    auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
    if (!tag || tag->shapeless) return false;
    // A body's parts may each have a layer of their own, so the mask cannot be tested for the
    // whole body; the collectors call Accept for the part that was hit.
    if (tag->kind == ObjectTag::Kind::Body) return f.ignoreOwner == 0 || tag->owner != f.ignoreOwner;
    return Accept(*static_cast<const ColliderState*>(tag), f);
}

QueryFilter WorldImpl::MakeFilter(LayerMask mask, QueryTriggerInteraction triggers, bool global) const {
    QueryFilter f;
    f.mask = mask;
    f.hitTriggers = triggers == QueryTriggerInteraction::Collide || (triggers == QueryTriggerInteraction::UseGlobal && global);
    return f;
}

}  // namespace physics_detail

using namespace physics_detail;

namespace {

struct RayHitRecord {
    float fraction;
    btVector3 normal;
    ColliderState* collider;
};

/// Ray results resolved to colliders and filtered per collider (a body's shape parts may sit on other layers).
/// The nearest-hit form keeps its one result in place (no allocation per ray).
class RayCollector : public btCollisionWorld::RayResultCallback {
public:
    RayCollector(const WorldImpl& w, const QueryFilter& f, bool all) : w_(w), f_(f), all_(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return w_.PreAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        auto* tag = static_cast<const ObjectTag*>(r.m_collisionObject->getUserPointer());
        // For a compound shape Bullet reports the child's index in m_triangleIndex. For a mesh the
        // same field is a triangle number, so it is read for bodies only.
        const int child = tag && tag->kind == ObjectTag::Kind::Body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = w_.Resolve(r.m_collisionObject, child);
        // A refused hit returns the old fraction, so the ray is not shortened and can still reach
        // what lies behind.
        if (!c || !w_.Accept(*c, f_)) return m_closestHitFraction;
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (!all_) {
            // Shortens the ray, so later candidates count only when they are nearer. The
            // collecting form leaves the fraction at 1, so farther hits keep coming in.
            m_closestHitFraction = r.m_hitFraction;
            nearest = {r.m_hitFraction, n, c};
            return r.m_hitFraction;
        }
        hits.push_back({r.m_hitFraction, n, c});
        return m_closestHitFraction;
    }
    RayHitRecord nearest{1, btVector3(0, 0, 0), nullptr};
    std::vector<RayHitRecord> hits;

private:
    const WorldImpl& w_;
    QueryFilter f_;
    bool all_;
};

/// Walks the broad phase along a ray and tests each candidate: boxes (the bulk of level scenery) with an exact slab
/// test, other shapes with the library's general ray test. Rays starting inside a box do not hit it.
class BroadphaseRay : public btBroadphaseRayCallback {
public:
    BroadphaseRay(RayCollector& result, const btVector3& from, const btVector3& to)
        : result_(result), from_(from), to_(to) {
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        dir /= len;
        for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result_.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        // Reached only by boxes with an object of their own; a solid box on a Rigidbody is part of
        // a compound and takes the general route.
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            RayBox(object, static_cast<const btBoxShape*>(shape));
        } else {
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                            btTransform(btQuaternion::getIdentity(), to_), object, shape,
                                            object->getWorldTransform(), result_);
        }
        return true;
    }

private:
    // Works in the box's own frame, where the ray is a + t * d with t from 0 to 1. Each axis gives
    // the span of t between its two faces, and the box is hit where all three spans overlap. From
    // x -5 to 5 against a half size of 1, t runs from 0.4 to 0.6, so the hit is at 0.4 on the face
    // with normal -x.
    void RayBox(btCollisionObject* object, const btBoxShape* box) {
        const btTransform& t = object->getWorldTransform();
        const btTransform inv = t.inverse();
        const btVector3 a = inv * from_, d = inv * to_ - a;
        const btVector3 h = box->getHalfExtentsWithMargin();
        btScalar enter = -1, leave = 1;
        int axis = -1;
        btScalar side = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-12f) {
                if (a[i] < -h[i] || a[i] > h[i]) return;
                continue;
            }
            btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
            btScalar s = -1;
            if (t0 > t1) {
                std::swap(t0, t1);
                s = 1;
            }
            if (t0 > enter) {
                enter = t0;
                axis = i;
                side = s;
            }
            leave = std::min(leave, t1);
            if (enter > leave) return;
        }
        // A start inside the box leaves enter below 0 or no axis chosen, and both count as no hit.
        // The last test drops a box that is not nearer than the hit already held.
        if (axis < 0 || enter < 0 || enter > 1 || enter >= result_.m_closestHitFraction) return;
        btVector3 n(0, 0, 0);
        n[axis] = side;
        btCollisionWorld::LocalRayResult r(object, nullptr, t.getBasis() * n, enter);
        result_.addSingleResult(r, true);
    }

    RayCollector& result_;
    btVector3 from_, to_;
};

// fraction is relative to the ray's full length, so 0.4 of a ray of 10 is a distance of 4, and dir
// must be of unit length. A zero normal is passed on as it is, to avoid dividing by 0.
RaycastHit MakeHit(const RayHitRecord& r, Vec3 origin, Vec3 dir, float length) {
    RaycastHit hit;
    hit.distance = r.fraction * length;
    hit.point = origin + dir * hit.distance;
    const Vec3 n = FromBt(r.normal);
    const float len = n.Length();
    hit.normal = len > 0 ? n / len : n;
    hit.collider = r.collider->collider;
    return hit;
}

bool RayInput(Log& log, const char* what, Vec3 origin, Vec3 direction, float maxDistance, Vec3& unit, float& length) {
    const float len = direction.Length();
    if (!IsFinite(origin) || !IsFinite(direction) || !(len > 0) || std::isnan(maxDistance) || maxDistance < 0) {
        log.Warning(std::string("PhysicsWorld: ") + what + " refused: origin and direction must be finite, the " +
                    "direction not zero and the distance not negative");
        return false;
    }
    unit = direction / len;
    length = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    return true;
}

/// Convex sweep results resolved and filtered as for rays.
class SweepCollector : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCollector(const WorldImpl& w, const QueryFilter& f, Vec3 dir) : w_(w), f_(f), dir_(ToBt(dir)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return w_.PreAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        auto* tag = static_cast<const ObjectTag*>(r.m_hitCollisionObject->getUserPointer());
        const int child = tag && tag->kind == ObjectTag::Kind::Body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = w_.Resolve(r.m_hitCollisionObject, child);
        if (!c || !w_.Accept(*c, f_)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (skipSeparating && n.dot(dir_) >= 0) return m_closestHitFraction;  // Moving away from it.
        m_closestHitFraction = r.m_hitFraction;
        hit = c;
        normal = n;
        // World space in spite of the field's name: Bullet fills it in that way for convex sweeps.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
    bool skipSeparating = false;
    ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

private:
    const WorldImpl& w_;
    QueryFilter f_;
    btVector3 dir_;
};

class OverlapCollector : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const WorldImpl& w, const QueryFilter& f, const btCollisionObject* probe)
        : w_(w), f_(f), probe_(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != probe_ && w_.PreAccept(o, f_);
    }
    // Called for each contact point, so a collider may be found more than once; OverlapSphere
    // removes the repeats.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool firstIsProbe = w0->getCollisionObject() == probe_;
        const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = firstIsProbe ? index1 : index0;
        auto* tag = static_cast<const ObjectTag*>(other->getUserPointer());
        ColliderState* c = w_.Resolve(other, tag && tag->kind == ObjectTag::Kind::Body ? index : -1);
        if (c && w_.Accept(*c, f_)) found.push_back(c);
        return 0;
    }
    std::vector<ColliderState*> found;

private:
    const WorldImpl& w_;
    QueryFilter f_;
    const btCollisionObject* probe_;
};

}  // namespace

namespace physics_detail {

SweepHit SweepCapsule(const WorldImpl& w, const ColliderState& self, const btTransform& from, const btTransform& to) {
    SweepHit out;
    const btVector3 delta = to.getOrigin() - from.getOrigin();
    if (delta.length2() < 1e-12f) return out;
    QueryFilter f;
    f.solidOnly = true;
    f.hitTriggers = false;
    // The controller's own capsule and the colliders moving with it share this owner and must not
    // block it.
    f.ignoreOwner = self.owner;
    f.collidesWithLayer = self.layer;
    SweepCollector sweep(w, f, FromBt(delta));
    // Surfaces the capsule is leaving or sliding along are ignored: moving along (1, 0, 0) over a
    // floor with normal (0, 1, 0) gives a dot product of 0, so the floor does not stop it. Only
    // the sign counts, so delta need not be of unit length.
    sweep.skipSeparating = true;
    w.world->convexSweepTest(static_cast<const btConvexShape*>(self.shape.get()), from, to, sweep, 0.0f);
    if (sweep.hit) {
        out.hit = true;
        out.fraction = sweep.m_closestHitFraction;
        Vec3 n = FromBt(sweep.normal);
        const float len = n.Length();
        out.normal = len > 0 ? n / len : Vec3{0, 1, 0};
        out.point = FromBt(sweep.point);
    }
    return out;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<WorldImpl>(runtime)) {
    hookId_ = runtime_.AddFrameHook(FramePhase::FixedStep, [this] { Step(runtime_.time().fixedDeltaTime); });
}

// The hook goes first so that no step can reach a dying world. Components may outlive the world,
// so their links are cleared before impl_ frees the states they point to.
PhysicsWorld::~PhysicsWorld() {
    runtime_.RemoveFrameHook(hookId_);
    for (auto& c : impl_->colliders) {
        c->collider->state_ = nullptr;
        c->collider->world_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        b->rigidbody->state_ = nullptr;
        b->rigidbody->world_ = nullptr;
    }
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
    if (!IsFinite(gravity)) {
        runtime_.log().Error("PhysicsWorld: gravity must be finite");
        return;
    }
    impl_->world->setGravity(ToBt(gravity));
    // Each body holds its own copy of gravity, so all are updated; those that do not use gravity
    // get zero again.
    for (auto& b : impl_->bodies) impl_->ApplyBodySettings(*b);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        runtime_.log().Error("PhysicsWorld: layers are 0 to 31; IgnoreLayerCollision(" + std::to_string(a) + ", " +
                             std::to_string(b) + ") refused");
        return;
    }
    // Sets or clears one bit. The two calls below keep the matrix symmetric, as LayersCollide
    // reads only row a. Ignoring layer 3 in a full row turns 0xFFFFFFFF into 0xFFFFFFF7.
    auto set = [ignore](std::uint32_t& row, int bit) { row = ignore ? row & ~(1u << bit) : row | (1u << bit); };
    set(impl_->layerMatrix[a], b);
    set(impl_->layerMatrix[b], a);
    for (auto& c : impl_->colliders) impl_->CleanPairs(c->object.get());
    for (auto& body : impl_->bodies) impl_->CleanPairs(body->body.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !impl_->LayersCollide(a, b); }

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggerInteraction triggers) const {
    Vec3 dir;
    float length;
    if (!RayInput(runtime_.log(), "Raycast", origin, direction, maxDistance, dir, length)) return std::nullopt;
    RayCollector ray(*impl_, impl_->MakeFilter(mask, triggers, queriesHitTriggers_), false);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    BroadphaseRay walk(ray, from, to);
    impl_->broadphase.rayTest(from, to, walk);
    if (!ray.nearest.collider) return std::nullopt;
    return MakeHit(ray.nearest, origin, dir, length);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction triggers) const {
    Vec3 dir;
    float length;
    std::vector<RaycastHit> out;
    if (!RayInput(runtime_.log(), "RaycastAll", origin, direction, maxDistance, dir, length)) return out;
    RayCollector ray(*impl_, impl_->MakeFilter(mask, triggers, queriesHitTriggers_), true);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    BroadphaseRay walk(ray, from, to);
    impl_->broadphase.rayTest(from, to, walk);
    // Hits arrive in the order the tree is walked, not by distance. Sorting first means that the
    // hit kept below for each collider is its nearest.
    std::stable_sort(ray.hits.begin(), ray.hits.end(),
                     [](const RayHitRecord& x, const RayHitRecord& y) { return x.fraction < y.fraction; });
    std::vector<const ColliderState*> seen;
    for (const RayHitRecord& r : ray.hits) {
        // A mesh can be hit once per triangle crossed: hits on A at 0.2, B at 0.5 and A at 0.7
        // give one hit for A and one for B.
        if (std::find(seen.begin(), seen.end(), r.collider) != seen.end()) continue;
        seen.push_back(r.collider);
        out.push_back(MakeHit(r, origin, dir, length));
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggerInteraction triggers) const {
    Vec3 dir;
    float length;
    if (!RayInput(runtime_.log(), "SphereCast", origin, direction, maxDistance, dir, length)) return std::nullopt;
    if (!(radius > 0) || !std::isfinite(radius)) {
        runtime_.log().Warning("PhysicsWorld: SphereCast refused: the radius must be positive and finite");
        return std::nullopt;
    }
    btSphereShape sphere(radius);
    SweepCollector sweep(*impl_, impl_->MakeFilter(mask, triggers, queriesHitTriggers_), dir);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    impl_->world->convexSweepTest(&sphere, from, to, sweep, 0.0f);
    if (!sweep.hit) return std::nullopt;
    RaycastHit hit;
    // How far the sphere's centre travelled before touching, not the distance to the contact
    // point, which lies on the surface.
    hit.distance = sweep.m_closestHitFraction * length;
    hit.point = FromBt(sweep.point);
    Vec3 n = FromBt(sweep.normal);
    hit.normal = n.Length() > 0 ? n / n.Length() : n;
    hit.collider = sweep.hit->collider;
    return hit;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) const {
    std::vector<Collider*> out;
    if (!IsFinite(center) || !(radius > 0) || !std::isfinite(radius)) {
        runtime_.log().Warning("PhysicsWorld: OverlapSphere refused: centre and radius must be finite, the radius positive");
        return out;
    }
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector overlap(*impl_, impl_->MakeFilter(mask, triggers, queriesHitTriggers_), &probe);
    impl_->world->contactTest(&probe, overlap);
    // Sorting by id brings repeats together for unique and gives the result a fixed order, that of
    // joining.
    std::sort(overlap.found.begin(), overlap.found.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    overlap.found.erase(std::unique(overlap.found.begin(), overlap.found.end()), overlap.found.end());
    for (ColliderState* c : overlap.found) out.push_back(c->collider);
    return out;
}

// false also refreshes the boxes of moving objects at once. Before a step that is left to Bullet,
// but a query right after this call needs them.
void PhysicsWorld::SyncTransforms() { impl_->Sync(false); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

}  // namespace engine
