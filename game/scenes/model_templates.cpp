/*
 * Registers named factories with the runtime, each of which builds a small object tree and returns
 * its root. Of the builders written here, only the pose model's reads the template data: it takes
 * a colour from it, derives a lighter one for the head and hangs primitives under a "Body" child.
 * The others make bare hierarchies without meshes, and the console adds a component that turns one
 * of its children. The hill car registers through a function of its own.
 */
#include "game/scenes/model_templates.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/color.h"
#include "engine/ui/turntable.h"
#include "game/hillrace/hill_track.h"

namespace vexor {
namespace {

constexpr engine::Color kPoseColour{0.75f, 0.75f, 0.80f, 1};

/// The pose model's colour from its data ({"colour": "#rrggbb"}); unreadable data gives the plain grey, logged.
engine::Color PoseColour(engine::Runtime& rt, const engine::TemplateData& source) {
    // Missing data is a normal case, so it returns the grey before anything is parsed or logged.
    if (source.data.empty()) return kPoseColour;
    // With exceptions off, malformed text comes back as a discarded value, which is not an object
    // and so falls through to the log below.
    const nlohmann::json data = nlohmann::json::parse(source.data, nullptr, /*allow_exceptions=*/false);
    if (data.is_object() && data.contains("colour") && data["colour"].is_string()) {
        if (const auto colour = engine::Color::FromHex(data["colour"].get<std::string>())) return *colour;
    }
    // An object without a "colour" key stays silent: {} gives the grey with no message. An object
    // that has the key gets here only when its value is no string or FromHex rejected it.
    if (data.is_discarded() || !data.is_object() || data.contains("colour"))
        rt.log().Error("content error: the pose model " + std::string(source.assetKey) + " has no readable colour");
    return kPoseColour;
}

/// A standing figure about two units tall, its feet on the origin, built of primitives in one colour with a
/// lighter head.
engine::GameObject* BuildPoseFigure(engine::Runtime& rt, const engine::TemplateData& source) {
    const engine::Color colour = PoseColour(rt, source);
    // Each channel moves 40% of the way to white, so the default 0.75 becomes 0.85 and black
    // becomes 0.4, while 1 stays 1.
    const engine::Color head{std::min(1.0f, colour.r * 0.6f + 0.4f), std::min(1.0f, colour.g * 0.6f + 0.4f),
                             std::min(1.0f, colour.b * 0.6f + 0.4f), 1};
    engine::GameObject* root = rt.CreateGameObject("PoseModel");
    engine::GameObject* body = rt.CreateGameObject("Body", root);
    struct Piece {
        const char* name;
        engine::PrimitiveType shape;
        engine::Vec3 position, scale;
        bool lighter;
    };
    // The heights depend on each other. With primitives one unit across, the legs span 0 to 0.8,
    // the torso 0.775 to 1.525 and the head 1.54 to 2.02, so resizing one piece means moving its
    // neighbours.
    const Piece pieces[] = {
        {"Torso", engine::PrimitiveType::Cube, {0, 1.15f, 0}, {0.8f, 0.75f, 0.45f}, false},
        {"Head", engine::PrimitiveType::Sphere, {0, 1.78f, 0}, {0.48f, 0.48f, 0.48f}, true},
        {"LeftArm", engine::PrimitiveType::Cube, {-0.55f, 1.1f, 0}, {0.22f, 0.75f, 0.25f}, false},
        {"RightArm", engine::PrimitiveType::Cube, {0.55f, 1.1f, 0}, {0.22f, 0.75f, 0.25f}, false},
        {"LeftLeg", engine::PrimitiveType::Cube, {-0.2f, 0.4f, 0}, {0.28f, 0.8f, 0.3f}, false},
        {"RightLeg", engine::PrimitiveType::Cube, {0.2f, 0.4f, 0}, {0.28f, 0.8f, 0.3f}, false},
    };
    for (const Piece& piece : pieces) {
        engine::GameObject* part = rt.CreateGameObject(piece.name, body);
        part->transform().SetLocalPosition(piece.position);
        part->transform().SetLocalScale(piece.scale);
        auto* mesh = part->AddComponent<engine::MeshRenderer>();
        mesh->primitive = piece.shape;
        mesh->color = piece.lighter ? head : colour;
    }
    return root;
}

}  // namespace

void RegisterModelTemplates(engine::Runtime& runtime) {
    runtime.RegisterTemplate("PoseModel", BuildPoseFigure);
    for (const char* name : {"CharacterModel", "CarModel", "FaceMask"}) {
        // Each factory owns a copy of its name, which it needs for the root long after this loop
        // has ended.
        runtime.RegisterTemplate(name, [model = std::string(name)](engine::Runtime& rt) {
            engine::GameObject* root = rt.CreateGameObject(model);
            rt.CreateGameObject("Body", root);
            return root;
        });
    }
    RegisterHillCarTemplate(runtime);
    // The poster's hologram console: a base and the turntable a character stands on, spinning about its depth axis.
    runtime.RegisterTemplate("HoloConsole", [](engine::Runtime& rt) {
        engine::GameObject* root = rt.CreateGameObject("HoloConsole");
        rt.CreateGameObject("Base", root);
        auto* turntable = rt.CreateGameObject("Turntable", root)->AddComponent<engine::Turntable>();
        turntable->axis = engine::TurnAxis::Depth;
        return root;
    });
}

}  // namespace vexor
