/*
 * Provides the shared base for the 3D physics tests: a runtime with a physics world, builders for
 * common shapes and a component that records events. A test class derives from the fixture, builds
 * objects, advances time in steps of 0.02 s and then reads poses or recorded events.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace vexor_test {

using namespace engine;

/// Writes every trigger and collision event it gets as "<kind> <other name>".
struct EventRecorder : Component, ITriggerListener, ICollisionListener {
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { events.push_back("enter " + other.gameObject().name()); }
    // Stays repeat while an overlap lasts, so they are counted apart and do not flood the list of
    // enters and exits.
    void OnTriggerStay(Collider& other) override { ++stays; (void)other; }
    void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject().name());
        collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override { events.push_back("unhit " + c.gameObject().name()); }
    int stays = 0;
};

/// A fresh runtime with a 3D world, and helpers that build the usual shapes.
class PhysicsFixture : public ::testing::Test {
protected:
    Runtime rt;
    // Declared after rt because its initialiser calls into the runtime; swapping the two would use
    // rt before it is constructed.
    PhysicsWorld& world = rt.AddService<PhysicsWorld>(rt);

    GameObject* Box(std::string name, Vec3 position, Vec3 size, int layer = 0) {
        GameObject* o = rt.CreateGameObject(std::move(name));
        o->SetLayer(layer);
        o->transform().SetPosition(position);
        // Without a Rigidbody the box is static scenery; a test that wants it to move adds one to
        // the returned object.
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // The slab is 1 m thick, so its centre lies half a metre below the wanted surface: top = 0
    // gives y -1..0.
    GameObject* Ground(float top = 0) { return Box("Ground", {0, top - 0.5f, 0}, {50, 1, 50}); }
    Rigidbody* DynamicSphere(std::string name, Vec3 position, float radius = 0.5f) {
        GameObject* o = rt.CreateGameObject(std::move(name));
        o->transform().SetPosition(position);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        // Returns the body and not the object, because callers mostly push it; gameObject() leads
        // back.
        return o->AddComponent<Rigidbody>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rt.Step(0.02);
    }
};

// A quaternion holds half the angle: 90 degrees gives z = w = 0.707. The function is inline
// because several source files include this header.
inline Quat AboutZ(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    return {0, 0, std::sin(r / 2), std::cos(r / 2)};
}

}  // namespace vexor_test
