/*
 * Runs 2D physics for game objects on top of Box2D, keeping one heap-allocated state per enabled
 * collider, body and wheel joint and translating between transforms and library objects. A step
 * reads moved transforms in, lets the library solve, writes body poses back to the transforms,
 * then hands touching pairs to the tracker and delivers its events to listeners last. Fixtures and
 * joints carry the address of their state as user data, so callbacks and queries find their way
 * back from library objects to components. Registering or removing a body re-places the colliders
 * concerned, because a collider hangs on the nearest live body above it or on a static body of its
 * own.
 */
#include "engine/physics/physics_world_2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/physics/physics_2d_internal.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/wheel_joint_2d.h"

namespace engine {
namespace physics_detail {

namespace {

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
Vec2 Rotate(Vec2 v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
std::string Describe(const GameObject& o) { return "'" + o.Path() + "'"; }

// Shoelace sum in double precision: positive for counter-clockwise outlines, negative for
// clockwise ones. The unit square gives 1 or -1 depending on its winding.
double SignedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return a * 0.5;
}

// Compares the turn at each corner with the sign of the whole area, so either winding works and
// straight corners pass. The outline (0,0), (4,0), (4,4), (2,1) has area 6 but turns by -4 at
// (2,1), so it counts as concave.
bool IsConvex(const std::vector<Vec2>& p) {
    const double area = SignedArea(p);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        if (Cross2(b - a, c - b) * area < 0) return false;
    }
    return true;
}

/// Ear clipping of a simple outline into triangles (counter-clockwise).
std::vector<std::array<Vec2, 3>> Triangulate(std::vector<Vec2> p) {
    std::vector<std::array<Vec2, 3>> out;
    // The corner and inside tests below assume counter-clockwise order, so clockwise input is
    // turned round first.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    // Strict comparisons: a point lying exactly on a triangle's side does not block the ear.
    auto inside = [](Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
        return Cross2(b - a, q - a) > 0 && Cross2(c - b, q - b) > 0 && Cross2(a - c, q - c) > 0;
    };
    std::size_t guard = 0;
    // Each pass cuts one corner off, so a simple outline of n points ends as n - 2 triangles. With
    // (0,0), (4,0), (4,4), (2,1) the first ear is (2,1), (0,0), (4,0), and the three points left
    // form the second triangle. The counter is a hard bound on the loop.
    while (p.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            // A reflex or straight corner cannot be an ear.
            if (Cross2(b - a, c - b) <= 0) continue;
            bool ear = true;
            for (const Vec2& q : p)
                if (!(q == a) && !(q == b) && !(q == c) && inside(q, a, b, c)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        // No ear was found, which a degenerate or self-crossing outline can cause. The triangles
        // cut so far are still returned, and the rest of the outline is dropped.
        if (!clipped) break;
    }
    if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
    return out;
}
}  // namespace

// Quaternion for a turn about Z, built from the half angle: a quarter turn gives z = w = 0.707.
Quat RotationZ(float radians) { return {0, 0, std::sin(radians * 0.5f), std::cos(radians * 0.5f)}; }

// Flattens the 3D world pose onto the XY plane. The angle is the rotation's yaw about Z in
// radians, from -pi to pi: z = w = 0.707 gives atan2(1, 0), a quarter turn. The finite flag covers
// the dropped Z parts too, so a bad depth also marks the pose as unusable.
Pose2D ComputePose2D(const GameObject& object) {
    const WorldPose p = ComputeWorldPose(object);
    Pose2D out;
    out.position = {p.position.x, p.position.y};
    const Quat q = p.rotation;
    out.angle = std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    out.scale = {p.scale.x, p.scale.y};
    out.finite = IsFinite(p.position) && IsFinite(p.rotation) && IsFinite(p.scale);
    return out;
}

/// Layer matrix for pairs, and joints the library drops with a body.
class World2DListener : public b2ContactFilter, public b2DestructionListener {
public:
    explicit World2DListener(World2DImpl& w) : w_(w) {}
    // Replaces the library's default category and mask filter. It reads the layer cached in the
    // state, not the object's current one, which is why Sync updates the cache before it asks for
    // refiltering.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const Collider2DState* ca = World2DImpl::StateOf(a);
        const Collider2DState* cb = World2DImpl::StateOf(b);
        return ca && cb && w_.LayersCollide(ca->layer, cb->layer);
    }
    // Box2D calls this when destroying a body takes a joint with it. Clearing the pointer avoids a
    // later use of the freed joint and lets Connect build a new one.
    void SayGoodbye(b2Joint* joint) override {
        for (auto& j : w_.joints)
            if (j->wheel == joint) j->wheel = nullptr;
    }
    void SayGoodbye(b2Fixture*) override {}

private:
    World2DImpl& w_;
};

World2DImpl::World2DImpl(Runtime& rt) : runtime(rt), listener(std::make_unique<World2DListener>(*this)) {
    world.SetContactFilter(listener.get());
    world.SetDestructionListener(listener.get());
    // Every bit set: at first all layers collide with each other.
    for (auto& row : layerMatrix) row = kAllLayers;
}

// Detaches the listener so that the library cannot call into it while this object is being torn
// down.
World2DImpl::~World2DImpl() { world.SetDestructionListener(nullptr); }

// Bit b of row a tells whether the two layers meet. Layers outside the matrix have no row and
// count as colliding.
bool World2DImpl::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
    return (layerMatrix[a] >> b) & 1u;
}

// ---------------------------------------------------------------- colliders

Collider2DState* World2DImpl::Register(Collider2D& collider) {
    // The state lives on the heap because fixtures and the id map keep its raw address, which must
    // survive growth of the vector.
    auto state = std::make_unique<Collider2DState>();
    state->collider = &collider;
    state->id = nextId++;
    Collider2DState* raw = state.get();
    colliders.push_back(std::move(state));
    byId[raw->id] = raw;
    Place(*raw);
    return raw;
}

// The shapes go first, then the events for pairs that end with this collider are delivered. The id
// must stay in the map until then, since DeliverOne resolves both sides through it.
void World2DImpl::Unregister(Collider2DState* state) {
    Unplace(*state);
    Deliver(tracker.Remove(state->id));
    byId.erase(state->id);
    std::unique_ptr<Collider2DState> keep;
    // Searched only after delivery: listeners run arbitrary code and may change the list, which
    // would invalidate an earlier iterator.
    auto it = std::find_if(colliders.begin(), colliders.end(), [state](const auto& p) { return p.get() == state; });
    if (it != colliders.end()) {
        keep = std::move(*it);
        colliders.erase(it);
    }
}

// Builds the collider's fixtures from its current pose, layer and settings. The state must hold no
// fixtures on entry, so callers that rebuild run Unplace first.
void World2DImpl::Place(Collider2DState& c) {
    Collider2D& col = *c.collider;
    GameObject& object = col.gameObject();
    c.watch.Snapshot(object);
    c.layer = object.layer();
    c.trigger = col.isTrigger();
    c.body = nullptr;
    c.owner = 0;
    const Pose2D pose = ComputePose2D(object);
    if (!pose.finite) {
        runtime.log().Error("PhysicsWorld2D: " + Describe(object) +
                            " has a non-finite pose; its collider stays out of the world until it has a finite one");
        // Keeps Sync from logging the same problem again. With neither a body nor an own body set,
        // Sync knows to call Place once the object changes and its pose is finite.
        c.badPoseLogged = true;
        return;
    }
    // Walks from the object itself up through its parents and takes the first body that is
    // registered. Bodies without a state are passed over, so a collider can fall through to one
    // further up.
    for (const GameObject* o = &object; o && !c.body; o = o->parent())
        for (auto* rb : o->GetComponents<Rigidbody2D>())
            if (rb->state_) {
                c.body = rb->state_;
                break;
            }
    b2Body* target = nullptr;
    Vec2 relPos;
    float relAngle = 0;
    if (c.body) {
        target = c.body->body;
        c.owner = c.body->id;
        const Pose2D bodyPose = ComputePose2D(c.body->rigidbody->gameObject());
        // Turns the world offset into the body's frame. For a body at (1,0) turned by 90 degrees
        // and a collider at (1,2), the offset (0,2) becomes (2,0).
        relPos = Rotate(pose.position - bodyPose.position, -bodyPose.angle);
        relAngle = pose.angle - bodyPose.angle;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(pose.position);
        def.angle = pose.angle;
        c.ownBody = world.CreateBody(&def);
        target = c.ownBody;
    }
    const Shape2DDesc d = col.Describe();
    const Vec2 s = pose.scale;
    // Box2D bodies have no scale, so it is baked into the points: scale first, in the collider's
    // own axes, then turn and shift into the body's frame.
    auto local = [&](Vec2 p) { return relPos + Rotate(Vec2{p.x * s.x, p.y * s.y}, relAngle); };
    b2FixtureDef fd;
    fd.density = 1;
    fd.friction = col.friction();
    fd.restitution = col.bounciness();
    fd.isSensor = c.trigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    auto add = [&](const b2Shape& shape) {
        fd.shape = &shape;
        c.fixtures.push_back(target->CreateFixture(&fd));
    };
    switch (d.kind) {
        case Shape2DDesc::Kind::Box: {
            b2PolygonShape box;
            // Half extents must be positive, so a mirrored scale loses its sign: size 2 at scale
            // -1.5 gives 1.5.
            const Vec2 h{std::fabs(d.size.x * s.x) * 0.5f, std::fabs(d.size.y * s.y) * 0.5f};
            box.SetAsBox(h.x, h.y, ToB2(local(d.offset)), relAngle);
            add(box);
            break;
        }
        case Shape2DDesc::Kind::Circle: {
            b2CircleShape circle;
            circle.m_p = ToB2(local(d.offset));
            // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2,
            // -3) gives 1.5.
            circle.m_radius = d.radius * std::max(std::fabs(s.x), std::fabs(s.y));
            add(circle);
            break;
        }
        case Shape2DDesc::Kind::Polygon: {
            if (!d.points || d.points->size() < 3) break;
            std::vector<Vec2> pts;
            for (Vec2 p : *d.points) pts.push_back(local(p + d.offset));
            // The library welds points closer than its slop and cannot hull fewer than 3: such pieces are skipped.
            auto addPolygon = [&](const std::vector<Vec2>& poly) {
                if (std::fabs(SignedArea(poly)) < 1e-5) return;
                for (std::size_t i = 0; i < poly.size(); ++i)
                    if ((poly[i] - poly[(i + 1) % poly.size()]).Length() < b2_linearSlop) return;
                // Fits because callers pass either a triangle or an outline already checked
                // against the same limit.
                b2Vec2 v[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < poly.size(); ++i) v[i] = ToB2(poly[i]);
                b2PolygonShape shape;
                shape.Set(v, static_cast<int>(poly.size()));
                add(shape);
            };
            // The library takes only convex polygons up to a fixed corner count; everything else
            // is split into triangles, each a fixture of the same collider.
            if (pts.size() <= b2_maxPolygonVertices && IsConvex(pts)) {
                addPolygon(pts);
            } else {
                for (const auto& t : Triangulate(pts)) addPolygon({t[0], t[1], t[2]});
            }
            break;
        }
        case Shape2DDesc::Kind::Edge: {
            // Two-sided segments: a ground line is solid from above and below (the library's chains are one-sided).
            if (!d.points || d.points->size() < 2) break;
            for (std::size_t i = 1; i < d.points->size(); ++i) {
                b2EdgeShape edge;
                edge.SetTwoSided(ToB2(local((*d.points)[i - 1] + d.offset)), ToB2(local((*d.points)[i] + d.offset)));
                add(edge);
            }
            break;
        }
    }
    // Adding fixtures makes the library recompute the body's mass from their density, so the
    // component's mass has to be applied again.
    if (c.body) ApplyBodySettings(*c.body);
}

// Undoes Place but keeps the state registered. Destroying an own body frees its fixtures with it;
// on a shared body they are removed one by one and the mass is worked out anew.
void World2DImpl::Unplace(Collider2DState& c) {
    if (c.ownBody) {
        world.DestroyBody(c.ownBody);
        c.ownBody = nullptr;
    } else if (c.body) {
        for (b2Fixture* f : c.fixtures) c.body->body->DestroyFixture(f);
        ApplyBodySettings(*c.body);
    }
    c.fixtures.clear();
    c.body = nullptr;
}

// Moves colliders at or below the root to whatever body is now nearest. Those under a closer live
// body simply land on that one again.
void World2DImpl::ReattachBelow(GameObject& root) {
    std::vector<Collider2D*> below;
    root.GetComponentsInChildren<Collider2D>(below, true);
    for (Collider2D* c : below)
        if (c->state_) {
            Unplace(*c->state_);
            Place(*c->state_);
        }
}

// ---------------------------------------------------------------- bodies

Body2DState* World2DImpl::Register(Rigidbody2D& rb) {
    auto state = std::make_unique<Body2DState>();
    state->rigidbody = &rb;
    state->id = nextId++;
    Body2DState* raw = state.get();
    bodies.push_back(std::move(state));
    const Pose2D pose = ComputePose2D(rb.gameObject());
    raw->watch.Snapshot(rb.gameObject());
    b2BodyDef def;
    def.type = rb.isKinematic() ? b2_kinematicBody : b2_dynamicBody;
    def.position = pose.finite ? ToB2(pose.position) : b2Vec2(0, 0);
    def.angle = pose.finite ? pose.angle : 0;
    def.linearVelocity = ToB2(rb.velocity_);
    // Components keep angular velocity in degrees per second, the library in radians: 180 becomes
    // about 3.14.
    def.angularVelocity = rb.angularVelocity_ / kRadToDeg;
    raw->body = world.CreateBody(&def);
    // Must be set before ReattachBelow, because Place only considers bodies that have a state.
    rb.state_ = raw;
    ApplyBodySettings(*raw);
    ReattachBelow(rb.gameObject());
    return raw;
}

// The order matters: velocities are saved for a later Register, joints and fixtures leave while
// the body still exists, and only then is it destroyed.
void World2DImpl::Unregister(Body2DState* state) {
    Rigidbody2D* rb = state->rigidbody;
    rb->velocity_ = FromB2(state->body->GetLinearVelocity());
    rb->angularVelocity_ = state->body->GetAngularVelocity() * kRadToDeg;
    for (auto& j : joints) {
        if (!j->wheel) continue;
        if (j->wheel->GetBodyA() == state->body || j->wheel->GetBodyB() == state->body) Disconnect(*j);
    }
    // Collected up front because Unplace clears the link this search relies on.
    std::vector<Collider2DState*> attached;
    for (auto& c : colliders)
        if (c->body == state) attached.push_back(c.get());
    for (Collider2DState* c : attached) Unplace(*c);
    world.DestroyBody(state->body);
    rb->state_ = nullptr;
    // With the state pointer cleared, Place skips this body and picks the next live one above, or
    // makes a static body.
    for (Collider2DState* c : attached) Place(*c);
    std::erase_if(bodies, [state](const auto& p) { return p.get() == state; });
}

// Pushes the component's settings into the library body. It runs again whenever fixtures are added
// or removed, since mass, centre and inertia depend on them.
void World2DImpl::ApplyBodySettings(Body2DState& b) {
    Rigidbody2D& rb = *b.rigidbody;
    b2Body& body = *b.body;
    body.SetType(rb.isKinematic() ? b2_kinematicBody : b2_dynamicBody);
    body.SetGravityScale(rb.gravityScale());
    body.SetLinearDamping(rb.drag());
    body.SetAngularDamping(rb.angularDrag());
    body.SetFixedRotation(rb.freezeRotation());
    if (rb.isKinematic()) return;
    body.ResetMassData();
    b2MassData md;
    body.GetMassData(&md);
    float centreInertia;
    if (md.mass > 0) {
        // The library gives inertia about the body's origin, so the parallel axis term comes off
        // before scaling to the wanted mass. Shapes of mass 4 centred at (1,0) with inertia 6
        // leave 2 about the centre; a component mass of 2 halves that to 1.
        centreInertia = (md.I - md.mass * b2Dot(md.center, md.center)) * (rb.mass() / md.mass);
    } else {
        // Without shapes there is nothing to derive inertia from, so a tenth of the mass stands
        // in.
        centreInertia = rb.mass() * 0.1f;
        md.center.SetZero();
    }
    if (rb.centerOfMassSet_) md.center = ToB2(rb.centerOfMass_);
    md.mass = rb.mass();
    // Back to the origin, as SetMassData expects, using the final centre and mass. Continuing the
    // example: 1 + 2 * 1 = 3.
    md.I = centreInertia + md.mass * b2Dot(md.center, md.center);
    body.SetMassData(&md);
}

// ---------------------------------------------------------------- joints

Joint2DState* World2DImpl::Register(WheelJoint2D& joint) {
    auto state = std::make_unique<Joint2DState>();
    state->joint = &joint;
    Joint2DState* raw = state.get();
    joints.push_back(std::move(state));
    Connect(*raw);
    return raw;
}

void World2DImpl::Unregister(Joint2DState* state) {
    Disconnect(*state);
    std::erase_if(joints, [state](const auto& p) { return p.get() == state; });
}

// Does nothing if already connected or if the two bodies are not both live and distinct. Sync
// calls it for every joint on each step, so a joint registered before its bodies connects as soon
// as they are ready.
void World2DImpl::Connect(Joint2DState& j) {
    if (j.wheel) return;
    WheelJoint2D& joint = *j.joint;
    Rigidbody2D* a = nullptr;
    for (auto* rb : joint.gameObject().GetComponents<Rigidbody2D>())
        if (rb->state_) a = rb;
    Rigidbody2D* b = joint.connectedBody();
    if (!a || !b || !b->state_ || a == b) return;
    const Pose2D pa = ComputePose2D(a->gameObject());
    const Pose2D pb = ComputePose2D(b->gameObject());
    const JointSuspension2D sus = joint.suspension();
    const JointMotor2D motor = joint.motor();
    b2WheelJointDef def;
    def.bodyA = a->state_->body;
    def.bodyB = b->state_->body;
    // Anchors are given in unscaled object space: 0.5 at scale 2 becomes 1 in the body's frame.
    def.localAnchorA = ToB2(Vec2{joint.anchor().x * pa.scale.x, joint.anchor().y * pa.scale.y});
    def.localAnchorB = ToB2(Vec2{joint.connectedAnchor().x * pb.scale.x, joint.connectedAnchor().y * pb.scale.y});
    const float axis = sus.angle / kRadToDeg;
    // The suspension angle is a world direction, made local to the first body: 90 degrees on a
    // body turned by 30 gives a local axis at 60.
    def.localAxisA = ToB2(Rotate(Vec2{std::cos(axis), std::sin(axis)}, -pa.angle));
    def.enableMotor = joint.useMotor();
    def.motorSpeed = -motor.motorSpeed / kRadToDeg;  // Positive speeds turn the wheel clockwise.
    def.maxMotorTorque = motor.maxMotorTorque;
    // Derives spring constants from the masses both bodies have at this moment, so their mass
    // settings must already be applied.
    b2LinearStiffness(def.stiffness, def.damping, sus.frequency, sus.dampingRatio, def.bodyA, def.bodyB);
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
    j.wheel = static_cast<b2WheelJoint*>(world.CreateJoint(&def));
}

void World2DImpl::Disconnect(Joint2DState& j) {
    if (j.wheel) world.DestroyJoint(j.wheel);
    j.wheel = nullptr;
}

// ---------------------------------------------------------------- stepping

void World2DImpl::Sync() {
    for (auto& up : colliders) {
        Collider2DState& c = *up;
        const GameObject& o = c.collider->gameObject();
        if (o.layer() != c.layer) {
            c.layer = o.layer();
            // Makes the library ask ShouldCollide again for contacts that already exist.
            for (b2Fixture* f : c.fixtures) f->Refilter();
        }
        // Colliders on a body are carried by it; only those standing on their own are moved here.
        if (c.body || !c.watch.Changed(o)) continue;
        c.watch.Snapshot(o);
        const Pose2D pose = ComputePose2D(o);
        if (!pose.finite) {
            if (!c.badPoseLogged)
                runtime.log().Error("PhysicsWorld2D: " + Describe(o) + " has a non-finite pose; its collider keeps its last pose");
            c.badPoseLogged = true;
            continue;
        }
        c.badPoseLogged = false;
        if (c.ownBody) {
            c.ownBody->SetTransform(ToB2(pose.position), pose.angle);
        } else {
            Place(c);  // Had no shape yet (its pose was not finite when it joined).
        }
    }
    for (auto& up : bodies) {
        Body2DState& b = *up;
        const GameObject& o = b.rigidbody->gameObject();
        if (!b.watch.Changed(o)) continue;
        b.watch.Snapshot(o);
        const Pose2D pose = ComputePose2D(o);
        if (!pose.finite) {
            if (!b.badPoseLogged)
                runtime.log().Error("PhysicsWorld2D: " + Describe(o) + " has a non-finite pose; its body keeps its last pose");
            b.badPoseLogged = true;
            continue;
        }
        b.badPoseLogged = false;
        b.body->SetTransform(ToB2(pose.position), pose.angle);
        b.body->SetAwake(true);  // A sleeping body would keep its old contacts.
    }
    for (auto& j : joints) Connect(*j);
}

void World2DImpl::Step(float dt, int velocityIterations, int positionIterations) {
    // The negated test also turns away NaN, besides zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    Sync();
    // Saved before solving because the solver changes velocities on impact; collision events
    // report the speed the bodies came in with.
    for (auto& b : bodies) b->preVelocity = b->body->GetLinearVelocity();
    world.Step(dt, std::max(1, velocityIterations), std::max(1, positionIterations));
    for (auto& up : bodies) {
        Body2DState& b = *up;
        Transform& t = b.rigidbody->gameObject().transform();
        const b2Vec2 p = b.body->GetPosition();
        const Vec3 old = t.position();
        // The simulation knows no depth, so the object keeps its own Z.
        t.SetPosition({p.x, p.y, old.z});
        t.SetRotation(RotationZ(b.body->GetAngle()));
        // Records the pose just written, so the next Sync does not take it for a move made by code
        // and wake the body.
        b.watch.Snapshot(b.rigidbody->gameObject());
    }
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching() || !contact->IsEnabled()) continue;
        Collider2DState* a = StateOf(contact->GetFixtureA());
        Collider2DState* b = StateOf(contact->GetFixtureB());
        if (!a || !b) continue;
        ContactInfo info{};
        // Sensor contacts carry no manifold points, so trigger pairs keep a zero point and normal.
        if (contact->GetManifold()->pointCount > 0) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            info.point = {wm.points[0].x, wm.points[0].y, 0};
            info.normal = {-wm.normal.x, -wm.normal.y, 0};  // Box2D's normal points from A to B.
        }
        tracker.Touch(a->id, b->id, a->trigger || b->trigger, info);
    }
    // Delivered after the contact walk and the pose writes, so listeners see final transforms and
    // cannot disturb the library's contact list during the loop.
    Deliver(tracker.Finish());
}

void World2DImpl::Deliver(const std::vector<PairEvent>& events) {
    for (const PairEvent& e : events) DeliverOne(e);
}

namespace {
// A collider without a body is static and counts as standing still.
Vec2 VelocityOf(const Collider2DState& c) { return c.body ? FromB2(c.body->preVelocity) : Vec2{}; }

struct Events2D {
    using Collider = Collider2D;
    using TriggerListener = ITriggerListener2D;
    using CollisionListener = ICollisionListener2D;
    static void Trigger(ITriggerListener2D& l, PairEventKind kind, Collider2D& other) {
        if (kind == PairEventKind::Enter) l.OnTriggerEnter2D(other);
        else if (kind == PairEventKind::Stay) l.OnTriggerStay2D(other);
        else l.OnTriggerExit2D(other);
    }
    // Any kind other than Enter ends up as an exit, so callers must not pass Stay.
    static void Contact(ICollisionListener2D& l, PairEventKind kind, const Collision2D& c) {
        if (kind == PairEventKind::Enter) l.OnCollisionEnter2D(c);
        else l.OnCollisionExit2D(c);
    }
};
}  // namespace

void World2DImpl::DeliverOne(const PairEvent& e) {
    // Events hold ids instead of pointers, so a collider that has left the world resolves to null.
    auto resolve = [this](std::uint32_t id) -> Collider2D* {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second->collider;
    };
    auto contact = [&](Collider2D& self, Collider2D& other, float sign) {
        (void)self;
        // The sign mirrors normal and relative velocity together for the other side of the pair.
        // Velocities (3,0) and (-1,0) give (4,0) with sign 1 and (-4,0) with -1.
        const Vec2 v = (VelocityOf(*byId.at(e.a)) - VelocityOf(*byId.at(e.b))) * sign;
        return Collision2D{&other, {e.contact.point.x, e.contact.point.y},
                           Vec2{e.contact.normal.x, e.contact.normal.y} * sign, v};
    };
    DeliverPairEvent<Events2D>(tracker, e, resolve, contact);
}

}  // namespace physics_detail

using namespace physics_detail;

PhysicsWorld2D::PhysicsWorld2D(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<World2DImpl>(runtime)) {
    // The hook captures this object, so the destructor has to remove it before anything else goes
    // away.
    hookId_ = runtime_.AddFrameHook(FramePhase::FixedStep, [this] { Step(runtime_.time().fixedDeltaTime); });
}

PhysicsWorld2D::~PhysicsWorld2D() {
    runtime_.RemoveFrameHook(hookId_);
    // Components can outlive the world; clearing their pointers keeps them from reaching into
    // freed states.
    for (auto& c : impl_->colliders) {
        c->collider->state_ = nullptr;
        c->collider->world_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        b->rigidbody->state_ = nullptr;
        b->rigidbody->world_ = nullptr;
    }
    for (auto& j : impl_->joints) j->joint->state_ = nullptr, j->joint->world_ = nullptr;
}

Vec2 PhysicsWorld2D::gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld2D::SetGravity(Vec2 g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
        runtime_.log().Error("PhysicsWorld2D: gravity must be finite");
        return;
    }
    impl_->world.SetGravity(b2Vec2(g.x, g.y));
}

void PhysicsWorld2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        runtime_.log().Error("PhysicsWorld2D: layers are 0 to 31; IgnoreLayerCollision(" + std::to_string(a) + ", " +
                             std::to_string(b) + ") refused");
        return;
    }
    // Clears the bit to ignore, sets it to collide. It is applied to both rows so that the matrix
    // stays symmetric whichever layer comes first.
    auto set = [ignore](std::uint32_t& row, int bit) { row = ignore ? row & ~(1u << bit) : row | (1u << bit); };
    set(impl_->layerMatrix[a], b);
    set(impl_->layerMatrix[b], a);
    // Contacts that already exist would otherwise keep their old filter result.
    for (auto& c : impl_->colliders)
        for (b2Fixture* f : c->fixtures) f->Refilter();
}

bool PhysicsWorld2D::GetIgnoreLayerCollision(int a, int b) const { return !impl_->LayersCollide(a, b); }

namespace {
bool Accept2D(const Collider2DState* c, LayerMask mask, bool triggers) {
    return c && (mask & LayerBit(c->layer)) && (triggers || !c->trigger);
}
}  // namespace

// Returns the collider with the lowest id, that is the earliest registered, because the library's
// tree reports fixtures in no useful order. Edge shapes have no inside, so a point never hits
// them.
Collider2D* PhysicsWorld2D::OverlapPoint(Vec2 point, LayerMask mask) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        runtime_.log().Warning("PhysicsWorld2D: OverlapPoint refused: the point is not finite");
        return nullptr;
    }
    struct Query : b2QueryCallback {
        b2Vec2 p;
        LayerMask mask;
        bool triggers;
        Collider2DState* best = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider2DState* c = World2DImpl::StateOf(f);
            if (Accept2D(c, mask, triggers) && f->TestPoint(p) && (!best || c->id < best->id)) best = c;
            return true;
        }
    } q;
    q.p = b2Vec2(point.x, point.y);
    q.mask = mask;
    q.triggers = queriesHitTriggers_;
    b2AABB box;
    // The small box only gathers candidates; TestPoint makes the exact decision.
    box.lowerBound = q.p - b2Vec2(0.001f, 0.001f);
    box.upperBound = q.p + b2Vec2(0.001f, 0.001f);
    impl_->world.QueryAABB(&q, box);
    return q.best ? q.best->collider : nullptr;
}

std::optional<RaycastHit2D> PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) const {
    const float len = direction.Length();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(len) || !(len > 0) ||
        std::isnan(distance) || distance < 0) {
        runtime_.log().Warning("PhysicsWorld2D: Raycast refused: origin and direction must be finite, the direction "
                               "not zero and the distance not negative");
        return std::nullopt;
    }
    // An unlimited ray is cut to a finite length, since the library needs a real end point.
    const float reach = std::isfinite(distance) ? distance : 1e6f;
    if (reach <= 0) return std::nullopt;
    const Vec2 dir = direction / len;
    struct Ray : b2RayCastCallback {
        LayerMask mask;
        bool triggers;
        Collider2DState* best = nullptr;
        // Hit fractions run from 0 to 1, so starting at 2 lets the first hit win.
        float fraction = 2;
        b2Vec2 point, normal;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            Collider2DState* c = World2DImpl::StateOf(f);
            // -1 tells the library to ignore this fixture and go on with the ray unshortened.
            if (!Accept2D(c, mask, triggers)) return -1;
            if (fr < fraction) {
                fraction = fr;
                best = c;
                point = p;
                normal = n;
            }
            // Shortens the ray to this hit, so only nearer fixtures can follow.
            return fr;
        }
    } ray;
    ray.mask = mask;
    ray.triggers = queriesHitTriggers_;
    const Vec2 end = origin + dir * reach;
    impl_->world.RayCast(&ray, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
    if (!ray.best) return std::nullopt;
    RaycastHit2D hit;
    hit.point = {ray.point.x, ray.point.y};
    hit.normal = {ray.normal.x, ray.normal.y};
    hit.fraction = ray.fraction;
    // The fraction is relative to the cast length: 0.25 of a reach of 20 is a distance of 5.
    hit.distance = ray.fraction * reach;
    hit.collider = ray.best->collider;
    return hit;
}

void PhysicsWorld2D::Step(float dt) { impl_->Step(dt, velocityIterations, positionIterations); }

}  // namespace engine
