#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"
#include "game/racing/enemy_controller.h"
#include "game/racing/game_flow_manager.h"
#include "game/racing/kart_stats.h"
#include "game/racing/race_track_parts.h"

namespace {

std::string Read(const std::string& relative) {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The city circuit with the player's kart and the two rivals on the start grid, built from the race's content;
/// the player holds the gas, the rivals drive their waypoints.
struct Race {
    engine::Runtime rt;
    std::string trackJson = Read("racing/city_racing_track.json");
    std::string playerJson = Read("racing/cars/VXR_BLAZE_CAR.json");
    std::string rivalAJson = Read("racing/cars/ENY_UNIT_A_CAR.json");
    std::string rivalBJson = Read("racing/cars/ENY_UNIT_B_CAR.json");

    Race() {
        rt.AddService<engine::PhysicsWorld>(rt);
        auto& factories = rt.AddService<engine::ComponentFactories>();
        engine::RegisterPhysicsComponents(factories);
        engine::RegisterRenderComponents(factories);
        vexor::RegisterRacingComponents(rt);
        engine::RegisterModelTemplate(rt);
        engine::GameObject* track = rt.Instantiate(engine::TemplateData{"Model", "City Racing Track", trackJson});
        auto* layout = track->GetComponent<vexor::TrackBehaviour>();
        const std::pair<const std::string*, engine::Transform*> cars[] = {
            {&playerJson, layout->playerStartPos}, {&rivalAJson, layout->unitAStartPos},
            {&rivalBJson, layout->unitBStartPos}};
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* car =
                rt.Instantiate(engine::TemplateData{"Model", "Car", *cars[i].first}, {}, {}, &cars[i].second->gameObject());
            car->transform().SetLocalPositionAndRotation({}, engine::Quat::Identity());
            auto* controller = car->GetComponent<vexor::EnemyController>();
            controller->SetPath(layout->pathRacing->nodes);
            controller->id = i;
            if (i == 0) {
                car->SetTag("Player");
                controller->tipeKarakter = vexor::RacingCharacterType::Player;
            }
            controller->SetStats();
            if (i == 0) {
                controller->arcadeKart->baseStats = vexor::PlayerStats(1, vexor::KartRow{44.5f, 1.3f});
                controller->OnAccelerate();
            }
        }
        // Up to speed and spread along the start straight.
        for (int i = 0; i < 150; ++i) rt.Step(0.02);
    }
};

/// One frame of the race at the physics step: the three karts' models (wheel rays, thrust, grip, suspension), the
/// rivals' five sensor rays, the world step with the track's walls, triggers and milk packs.
void BM_RaceFrameThreeKarts(benchmark::State& state) {
    Race race;
    for (auto _ : state) race.rt.Step(0.02);
}
BENCHMARK(BM_RaceFrameThreeKarts);

}  // namespace
