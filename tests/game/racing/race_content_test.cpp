/*
 * Builds the race track and two karts from the JSON under the content directory, then checks that
 * the components they should carry exist and point at each other. A second test skips the model
 * path and hands single malformed entries straight to the component factories, comparing the error
 * text. Both rest on the fixture's setup, which fills one runtime with services, component
 * factories and the model template before a test body runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/enemy_controller.h"
#include "game/racing/game_flow_manager.h"
#include "game/racing/kart_animation.h"
#include "game/racing/objective.h"
#include "game/racing/race_track_parts.h"

namespace vexor::testing {
namespace {

// A path that cannot be opened gives an empty string rather than an error here, so a wrong path
// shows only in what the caller makes of the text.
std::string Read(const std::string& relative) {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class RaceContentTest : public ::testing::Test {
protected:
    // Declared first because the factories reference below is obtained from it during
    // construction.
    engine::Runtime rt;
    engine::ComponentFactories& factories = rt.AddService<engine::ComponentFactories>();

    void SetUp() override {
        rt.AddService<engine::PhysicsWorld>(rt);
        engine::RegisterPhysicsComponents(factories);
        engine::RegisterRenderComponents(factories);
        RegisterRacingComponents(rt);
        engine::RegisterModelTemplate(rt);
    }
    engine::GameObject* Build(const std::string& key, const std::string& json) {
        return rt.Instantiate(engine::TemplateData{"Model", key, json});
    }
};

TEST_F(RaceContentTest, TheShippedTrackAndKartsBuildWithEveryLinkInPlace) {
    engine::GameObject* track = Build("City Racing Track", Read("racing/city_racing_track.json"));
    ASSERT_NE(track, nullptr);
    auto* layout = track->GetComponent<TrackBehaviour>();
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->pathRacing, nullptr);
    EXPECT_GE(layout->pathRacing->nodes.size(), 10u);
    // The null check is an ASSERT because the next lines dereference the node.
    for (engine::Transform* node : layout->pathRacing->nodes) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->gameObject().tag(), "Node");
        EXPECT_EQ(node->gameObject().layer(), 2) << "rays skip the triggers";
    }
    for (engine::Transform* start : {layout->playerStartPos, layout->unitAStartPos, layout->unitBStartPos})
        EXPECT_NE(start, nullptr);
    std::vector<LapObject*> laps;
    track->GetComponentsInChildren(laps);
    ASSERT_EQ(laps.size(), 4u);
    // Exactly one of the four closes a lap, which leaves three plain checkpoints.
    EXPECT_EQ(std::count_if(laps.begin(), laps.end(), [](const LapObject* l) { return l->finishLap; }), 1);
    std::vector<RaceMilkPickup*> milk;
    track->GetComponentsInChildren(milk);
    EXPECT_GE(milk.size(), 20u);

    for (const char* car : {"racing/cars/VXR_BLAZE_CAR.json", "racing/cars/ENY_UNIT_A_CAR.json"}) {
        SCOPED_TRACE(car);
        engine::GameObject* kart = Build("Car", Read(car));
        ASSERT_NE(kart, nullptr);
        auto* body = kart->GetComponent<ArcadeKart>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->Wheels.size(), 4u);
        EXPECT_NE(body->CenterOfMass, nullptr);
        EXPECT_NE(body->SuspensionBody, nullptr);
        ASSERT_NE(kart->GetComponent<EnemyController>(), nullptr);
        const auto* wheels = kart->GetComponent<KartAnimation>();
        ASSERT_NE(wheels, nullptr);
        // Compares pointers, so the animation must be linked to the ArcadeKart on this same object
        // and not just to some kart.
        EXPECT_EQ(wheels->kartController, body);
        EXPECT_NE(wheels->rearRightWheel.wheelTransform, nullptr);
    }
    // Checked last so that it covers the track and both cars, which share this runtime and its
    // log.
    EXPECT_FALSE(rt.log().Contains("no child at", engine::LogLevel::Error));
}

TEST_F(RaceContentTest, BadRaceEntriesAreRefusedNamingWhatIsWrong) {
    struct Case {
        const char* entry;
        const char* error;
    };
    // Each entry has one fault: a misspelled member, a zero distance, three wheels instead of
    // four, an unknown stat inside a nested object, an item type that exists but is not accepted
    // for milk, and a string where a list belongs.
    for (const Case& c : {Case{R"({"type": "ArcadeKart", "wheel": []})", "unknown member \"wheel\""},
                          Case{R"({"type": "ArcadeKart", "raycastDist": 0})", "raycastDist"},
                          Case{R"({"type": "KartAnimation", "wheels": ["A", "B", "C"]})", "four wheels"},
                          Case{R"({"type": "ArcadeKartPowerup", "modifiers": {"Speed": 3}})", "unknown stat \"Speed\""},
                          Case{R"({"type": "RaceMilkPickup", "itemType": "REPAIR_KIT"})", "itemType"},
                          Case{R"({"type": "PathRacing", "nodes": "N00"})", "list of paths"}}) {
        SCOPED_TRACE(c.entry);
        // A new object per entry keeps whatever one case attached from affecting the next.
        engine::GameObject* object = rt.CreateGameObject("Entry");
        std::string error;
        EXPECT_FALSE(factories.Make(*object, nlohmann::json::parse(c.entry), error));
        // Matches a fragment only, so the rest of the message can be reworded freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vexor::testing
