/*
 * Turns a JSON course into a HillTrack, and a HillTrack into game objects. FromJson passes Parse
 * to the shared document reader; Parse reads the ground first, because the start and finish are
 * checked against its ends, and stops at the first fault. BuildHillTrack repeats none of these
 * checks and relies on ground points running left to right, as GroundY does when it interpolates.
 * It hangs everything under one root, which it returns, and asks GroundY for the height of the
 * finish and of each rock's spawner.
 */
#include "game/hillrace/hill_track.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/content_json.h"
#include "game/hillrace/hill_decoration.h"
#include "game/hillrace/pick_item.h"
#include "game/hillrace/rolling_rock.h"

namespace vexor {

namespace {

using content::ReadVec2;
using nlohmann::json;

// Returns false in every case, so a check can set the message and leave Parse in one statement; a
// null error just drops the message.
bool Fail(std::string* error, std::string why) {
    if (error) *error = "hill track: " + std::move(why);
    return false;
}

bool Parse(const json& j, HillTrack& track, std::string* error) {
    if (!j.is_object()) return Fail(error, "not an object");
    if (!j.contains("ground") || !j["ground"].is_array() || j["ground"].size() < 2)
        return Fail(error, "\"ground\" needs at least two points");
    for (const json& p : j["ground"]) {
        engine::Vec2 point;
        if (!ReadVec2(p, point)) return Fail(error, "a ground point is not two finite numbers");
        // Equal x is refused too: GroundY divides by the x distance between neighbours, so a
        // vertical step would divide by zero.
        if (!track.ground.empty() && point.x <= track.ground.back().x)
            return Fail(error, "ground points must run left to right");
        track.ground.push_back(point);
    }
    // Both ends exist because fewer than two points were refused above.
    const float left = track.ground.front().x, right = track.ground.back().x;
    if (!j.contains("start") || !ReadVec2(j["start"], track.start)) return Fail(error, "\"start\" is not a point");
    if (!j.contains("finish") || !j["finish"].is_number()) return Fail(error, "\"finish\" is not a number");
    track.finishX = j["finish"].get<float>();
    // The start may stand on the left end and the finish on the right end, but they may not share
    // an x. Written as a negated whole, the test also refuses values that compare false, such as
    // NaN.
    if (!(track.start.x >= left && track.start.x < track.finishX && track.finishX <= right))
        return Fail(error, "the start and the finish must lie over the ground, the start first");
    // A missing list reads as an empty one, so items, rocks and decorations are each optional in a
    // course.
    for (const json& i : j.value("items", json::array())) {
        HillTrack::Item item;
        if (!i.is_object() || !i.contains("at") || !ReadVec2(i["at"], item.position) || !i.contains("id") ||
            !i["id"].is_number_integer())
            return Fail(error, "an item needs \"at\" and an integer \"id\"");
        item.id = i["id"].get<int>();
        track.items.push_back(item);
    }
    for (const json& r : j.value("rocks", json::array())) {
        HillTrack::Rock rock;
        if (!r.is_object() || !r.contains("at") || !ReadVec2(r["at"], rock.position) || !r.contains("spawner") ||
            !r["spawner"].is_number())
            return Fail(error, "a rock needs \"at\" and \"spawner\"");
        rock.spawnerX = r["spawner"].get<float>();
        // Without a "radius" entry the rock keeps the struct's default of 0.45.
        rock.radius = r.value("radius", rock.radius);
        if (!std::isfinite(rock.spawnerX) || !(rock.radius > 0) || !std::isfinite(rock.radius))
            return Fail(error, "a rock's spawner must be finite and its radius positive");
        track.rocks.push_back(rock);
    }
    for (const json& d : j.value("decorations", json::array())) {
        HillTrack::Decoration decoration;
        // An entry that is not an object gets an empty kind and fails below, so the reads after
        // the kind check can take d as an object.
        const std::string kind = d.is_object() ? d.value("kind", "") : "";
        if (kind == "cloud")
            decoration.kind = HillTrack::Decoration::Kind::Cloud;
        else if (kind == "balloon")
            decoration.kind = HillTrack::Decoration::Kind::Balloon;
        else
            return Fail(error, "a decoration's \"kind\" is neither \"cloud\" nor \"balloon\"");
        if (!d.contains("at") || !ReadVec2(d["at"], decoration.position))
            return Fail(error, "a decoration needs \"at\"");
        // Fetched as raw JSON rather than as a float, so a size of the wrong type reaches the
        // check below and gets its own message instead of a conversion exception.
        const json size = d.value("size", json(1.0));
        if (!size.is_number() || !(size.get<float>() > 0) || !std::isfinite(size.get<float>()))
            return Fail(error, "a decoration's size must be a positive number");
        decoration.size = size.get<float>();
        track.decorations.push_back(decoration);
    }
    return true;
}

constexpr float kRockMass = 200;
constexpr float kRockAngularDrag = 2;

// The callers below pass order 0 for ground strips, 1 for the finish, 2 for milk and rocks, and
// negative orders for scenery.
engine::GameObject* Sprite(engine::Runtime& rt, engine::GameObject* parent, const std::string& name,
                           const std::string& key, engine::Color color, int order) {
    engine::GameObject* object = rt.CreateGameObject(name, parent);
    auto* sprite = object->AddComponent<engine::SpriteRenderer>();
    sprite->spriteKey = key;
    sprite->color = color;
    sprite->sortingOrder = order;
    return object;
}

}  // namespace

std::optional<HillTrack> HillTrack::FromJson(std::string_view text, std::string* error) {
    return content::ParseDocument<HillTrack>(text, "hill track", error, Parse);
}

float HillTrack::GroundY(float x) const {
    if (ground.empty()) return 0;
    if (x <= ground.front().x) return ground.front().y;
    for (std::size_t i = 1; i < ground.size(); ++i) {
        // Stops at the first segment whose right end reaches x; a query exactly on a point is
        // answered by the segment to its left.
        if (x > ground[i].x) continue;
        const engine::Vec2 a = ground[i - 1], b = ground[i];
        // Linear between the two points: from (0, 0) to (10, 5), x = 4 gives 0 + 5 * 4 / 10 = 2.
        return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return ground.back().y;
}

engine::GameObject* BuildHillTrack(engine::Runtime& rt, const HillTrack& track) {
    engine::GameObject* root = rt.CreateGameObject("Track");
    engine::GameObject* ground = rt.CreateGameObject("Ground", root);
    ground->SetTag("Ground");
    // The whole chain is one collider on the tagged object; the strips below are pictures only and
    // carry neither collider nor tag.
    ground->AddComponent<engine::EdgeCollider2D>()->SetPoints(track.ground);
    // The drawn ground: a strip along each segment of the chain.
    constexpr engine::Color kGrass{0.36f, 0.70f, 0.30f, 1};
    for (std::size_t i = 1; i < track.ground.size(); ++i) {
        const engine::Vec2 a = track.ground[i - 1], b = track.ground[i];
        const engine::Vec2 d = b - a;
        engine::GameObject* strip = Sprite(rt, ground, "Strip" + std::to_string(i), "HILL_GROUND", kGrass, 0);
        // Placed at the segment's midpoint, turned to its slope and stretched to its length: from
        // (0, 0) to (3, 4) the strip sits at (1.5, 2), turned about 53 degrees, with an x scale of
        // 5.
        strip->transform().SetLocalPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
        strip->transform().SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * engine::kRadToDeg});
        strip->transform().SetLocalScale({std::sqrt(d.x * d.x + d.y * d.y), 0.3f, 1});
    }

    const float finishY = track.GroundY(track.finishX);
    engine::GameObject* finish = Sprite(rt, root, "Finish", "HILL_FINISH", engine::Color::White(), 1);
    finish->SetTag("Finish");
    finish->transform().SetLocalPosition({track.finishX, finishY + 2.5f, 0});
    auto* finishTrigger = finish->AddComponent<engine::BoxCollider2D>();
    // Centred 2.5 above the ground and 6 high, the trigger spans from 0.5 below the ground to 5.5
    // above it, so a car in a low jump still crosses it.
    finishTrigger->SetSize({1, 6});
    finishTrigger->SetIsTrigger(true);

    engine::GameObject* items = rt.CreateGameObject("Items", root);
    for (std::size_t i = 0; i < track.items.size(); ++i) {
        const HillTrack::Item& item = track.items[i];
        engine::GameObject* milk =
            Sprite(rt, items, "Milk" + std::to_string(i), "HILL_MILK", engine::Color::White(), 2);
        milk->transform().SetLocalPosition({item.position.x, item.position.y, 0});
        // A kinematic body is not pulled down by gravity, so the milk stays at its authored point.
        milk->AddComponent<engine::Rigidbody2D>()->SetIsKinematic(true);
        auto* trigger = milk->AddComponent<engine::BoxCollider2D>();
        trigger->SetSize({0.6f, 0.8f});
        trigger->SetIsTrigger(true);
        auto* pick = milk->AddComponent<PickItem>();
        pick->itemID = item.id;
        pick->itemPicture = milk->GetComponent<engine::SpriteRenderer>();
        pick->itemCollder = trigger;
    }

    engine::GameObject* rocks = rt.CreateGameObject("Rocks", root);
    for (std::size_t i = 0; i < track.rocks.size(); ++i) {
        const HillTrack::Rock& r = track.rocks[i];
        engine::GameObject* rock =
            Sprite(rt, rocks, "Rock" + std::to_string(i), "HILL_ROCK", engine::Color{0.55f, 0.50f, 0.46f, 1}, 2);
        rock->SetTag("Rock");
        rock->transform().SetLocalPosition({r.position.x, r.position.y, 0});
        // The collider's radius of 0.5 is scaled along with the object: a radius of 0.45 gives a
        // scale of 0.9 and a collider of 0.45. Changing one without the other breaks the match.
        rock->transform().SetLocalScale({2 * r.radius, 2 * r.radius, 1});
        // Heavy and slowed in its spin: its kicks only nudge it, and it rolls down into the next valley's notch.
        auto* body = rock->AddComponent<engine::Rigidbody2D>();
        body->SetMass(kRockMass);
        body->SetAngularDrag(kRockAngularDrag);
        rock->AddComponent<engine::CircleCollider2D>()->SetRadius(0.5f);
        rock->AddComponent<RollingRock>()->rbody = body;
        // Switched off once its parts are in place; the rock then waits for its RockSpawner.
        rock->SetActive(false);

        // A sibling of the rock, not its child: under the inactive rock the trigger would be
        // inactive too and could never wake it.
        engine::GameObject* spawner = rt.CreateGameObject("RockSpawner" + std::to_string(i), rocks);
        // With a height of 8 the trigger reaches from 2 below the ground to 6 above it at
        // spawnerX.
        spawner->transform().SetLocalPosition({r.spawnerX, track.GroundY(r.spawnerX) + 2, 0});
        auto* trigger = spawner->AddComponent<engine::BoxCollider2D>();
        trigger->SetSize({0.5f, 8});
        trigger->SetIsTrigger(true);
        spawner->AddComponent<RockSpawner>()->rock = rock;
    }

    // Clouds drift slowly sideways and turn a little; balloons bob in place. Both stay behind the course.
    engine::GameObject* scenery = rt.CreateGameObject("Decoration", root);
    for (std::size_t i = 0; i < track.decorations.size(); ++i) {
        const HillTrack::Decoration& d = track.decorations[i];
        const bool cloud = d.kind == HillTrack::Decoration::Kind::Cloud;
        engine::GameObject* object =
            Sprite(rt, scenery, (cloud ? "Cloud" : "Balloon") + std::to_string(i),
                   cloud ? "HILL_CLOUD" : "HILL_BALLOON", engine::Color::White(), cloud ? -15 : -5);
        // Must come before BouncingItem is added, since its Awake takes the local position as the
        // home it bounces from.
        object->transform().SetLocalPosition({d.position.x, d.position.y, 1});
        // Clouds are stretched to twice their height: size 1.5 gives a scale of 3 by 1.5, while a
        // balloon stays 1.5 by 1.5.
        object->transform().SetLocalScale({d.size * (cloud ? 2.0f : 1.0f), d.size, 1});
        if (cloud) {
            auto* drift = object->AddComponent<DriftingDecoration>();
            // Both x limits are negative, so every cloud drifts left, at 0.1 to 0.6 units a
            // second, while y may go slightly either way.
            drift->minDirection = {-0.6f, -0.05f, 0};
            drift->maxDirection = {-0.1f, 0.05f, 0};
            drift->spinSpeed = 4;
        } else {
            object->AddComponent<BouncingItem>();
        }
    }
    return root;
}

}  // namespace vexor
