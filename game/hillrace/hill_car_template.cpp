/*
 * Builds the hill race's car as a tree of objects from a "HillCarModel" template. The template's
 * JSON supplies only the body's colour; sizes, masses and suspension come from the constants here.
 * The root carries the rigid body, box collider, both wheel joints and the controller, while the
 * wheels, pictures, centre of mass marker, roof trigger and sounds are children. The parts are
 * made first, then wired into the controller, which works through pointers to them.
 */
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/wheel_joint_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/hillrace/car_controller_2d.h"
#include "game/hillrace/ground_check.h"
#include "game/hillrace/hill_track.h"

namespace vexor {

namespace {

/// The car's build: a 2 x 0.5 body of 4 kg with its centre of mass low, wheels of radius 0.45 and 1 kg a wheel
/// base of 1.5 apart, on soft suspension.
constexpr engine::Vec2 kBodySize{2.0f, 0.5f};
constexpr float kBodyMass = 4;
constexpr engine::Vec2 kCentreOfMass{0, -0.3f};
constexpr float kWheelRadius = 0.45f;
constexpr float kWheelMass = 1;
constexpr float kAxleX = 0.75f;
constexpr float kAxleY = -0.45f;
constexpr engine::JointSuspension2D kSuspension{0.7f, 4.0f, 90.0f};

// Reads "#rrggbb" into an opaque colour: "#ff8000" gives 255, 128, 0 and so about 1, 0.5, 0. Text
// of another length or without the # keeps the reddish default 200, 60, 60, and so do the channels
// from the first one that can't be read as hex.
engine::Color ColourOf(const std::string& hex) {
    unsigned r = 200, g = 60, b = 60;
    if (hex.size() == 7 && hex[0] == '#') std::sscanf(hex.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
    return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, 1};
}

// Builds one wheel with its own rigid body; the ground check and the picture's transform go back
// through `check` and `model`. The picture is a child, so scaling it to 0.9, the wheel's diameter,
// leaves the collider's radius alone.
engine::GameObject* Wheel(engine::Runtime& rt, engine::GameObject* car, const std::string& name, float x,
                          GroundCheck*& check, engine::Transform*& model) {
    engine::GameObject* wheel = rt.CreateGameObject(name, car);
    wheel->SetTag("Player");
    wheel->transform().SetLocalPosition({x, kAxleY, 0});
    wheel->AddComponent<engine::Rigidbody2D>()->SetMass(kWheelMass);
    auto* circle = wheel->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(kWheelRadius);
    circle->SetFriction(1.0f);
    check = wheel->AddComponent<GroundCheck>();
    engine::GameObject* look = rt.CreateGameObject("Model", wheel);
    look->transform().SetLocalScale({2 * kWheelRadius, 2 * kWheelRadius, 1});
    auto* sprite = look->AddComponent<engine::SpriteRenderer>();
    sprite->spriteKey = "HILL_WHEEL";
    sprite->sortingOrder = 4;
    model = &look->transform();
    return wheel;
}

// `x` must be the one given to `Wheel`: the anchor on the car then coincides with the wheel's
// centre, so the joint starts without an offset.
engine::WheelJoint2D* Joint(engine::GameObject* car, engine::GameObject* wheel, float x) {
    auto* joint = car->AddComponent<engine::WheelJoint2D>();
    joint->SetConnectedBody(wheel->GetComponent<engine::Rigidbody2D>());
    joint->SetAnchor({x, kAxleY});
    joint->SetConnectedAnchor({0, 0});
    joint->SetSuspension(kSuspension);
    return joint;
}

engine::AudioSource* Sound(engine::Runtime& rt, engine::GameObject* car, const std::string& name, bool loop) {
    auto* source = rt.CreateGameObject(name, car)->AddComponent<engine::AudioSource>();
    source->SetLoop(loop);
    source->SetPlayOnAwake(false);
    return source;
}

engine::GameObject* BuildHillCar(engine::Runtime& rt, const engine::TemplateData& data) {
    std::string colour;
    if (!data.data.empty()) {
        const auto j = nlohmann::json::parse(data.data, nullptr, false);
        // The parse is told not to throw, so bad text arrives as a discarded value. Returning
        // here, before any object is created, leaves no half-built car behind.
        if (j.is_discarded() || !j.is_object()) {
            rt.log().Error("content error: the hill car \"" + std::string(data.assetKey) + "\" is not a JSON object");
            return nullptr;
        }
        colour = j.value("colour", std::string());
    }
    engine::GameObject* car = rt.CreateGameObject(data.assetKey.empty() ? "HillCar" : std::string(data.assetKey));
    car->SetTag("Player");
    auto* body = car->AddComponent<engine::Rigidbody2D>();
    body->SetMass(kBodyMass);
    body->SetAngularDrag(0.5f);
    auto* box = car->AddComponent<engine::BoxCollider2D>();
    box->SetSize(kBodySize);
    engine::GameObject* look = rt.CreateGameObject("Body", car);
    look->transform().SetLocalScale({kBodySize.x, kBodySize.y + 0.2f, 1});
    auto* sprite = look->AddComponent<engine::SpriteRenderer>();
    sprite->spriteKey = "HILL_CAR_BODY";
    sprite->color = ColourOf(colour);
    sprite->sortingOrder = 3;
    // The rigid body isn't given this point here; it goes to the controller, as `COM`.
    engine::GameObject* com = rt.CreateGameObject("COM", car);
    com->transform().SetLocalPosition({kCentreOfMass.x, kCentreOfMass.y, 0});

    engine::GameObject* roof = rt.CreateGameObject("EndDetection", car);
    // The trigger's centre is at 0.4 and it is 0.2 high, so it spans 0.3 to 0.5, just clear of the
    // body's top at 0.25.
    roof->transform().SetLocalPosition({0, kBodySize.y / 2 + 0.15f, 0});
    auto* roofTrigger = roof->AddComponent<engine::BoxCollider2D>();
    roofTrigger->SetSize({1.2f, 0.2f});
    roofTrigger->SetIsTrigger(true);
    auto* end = roof->AddComponent<EndDetection>();

    GroundCheck* rearCheck = nullptr;
    GroundCheck* frontCheck = nullptr;
    engine::Transform* rearModel = nullptr;
    engine::Transform* frontModel = nullptr;
    engine::GameObject* rear = Wheel(rt, car, "RearWheel", -kAxleX, rearCheck, rearModel);
    engine::GameObject* front = Wheel(rt, car, "FrontWheel", kAxleX, frontCheck, frontModel);

    auto* controller = car->AddComponent<CarController2D>();
    controller->isActive = true;
    controller->body = body;
    controller->COM = &com->transform();
    controller->rearWheel = Joint(car, rear, -kAxleX);
    controller->frontWheel = Joint(car, front, kAxleX);
    controller->rearGround = rearCheck;
    controller->frontGround = frontCheck;
    controller->rear3DWheel = rearModel;
    controller->front3DWheel = frontModel;
    controller->skidClip = Sound(rt, car, "Skid", true);
    controller->EngineIdle = Sound(rt, car, "EngineIdle", true);
    controller->EngineOn = Sound(rt, car, "EngineOn", true);
    // The roof is made before the controller, so its link is filled in last; until then
    // `EndDetection` ignores touches.
    end->car = controller;
    return car;
}

}  // namespace

void RegisterHillCarTemplate(engine::Runtime& runtime) {
    runtime.RegisterTemplate("HillCarModel", engine::DataTemplateBuilder(BuildHillCar));
}

}  // namespace vexor
