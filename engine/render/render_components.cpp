/*
 * Turns JSON entries into render components on a game object, through one factory per component
 * name. Each factory first refuses members outside its list, then reads every value into a local
 * with a fallback for absent ones, and only then adds the component and copies the values over. A
 * factory reports failure by returning false, and `error` carries the reason. Because reading
 * comes before adding, a refused entry leaves no half-filled component on the object.
 */
#include "engine/render/render_components.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/entry_reader.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using namespace entry_reader;

// An absent key gives `fallback` and leaves `error` untouched. A value that is not a string, or a
// string that `FromHex` does not accept, gives nullopt with `error` set, so callers can treat
// nullopt as failure and never as "not given".
std::optional<Color> ColorOf(const Json& entry, const char* key, Color fallback, std::string& error) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    // The type is tested first because the JSON library throws when a value of another type is
    // read as a string.
    if (it->is_string())
        if (auto color = Color::FromHex(it->get<std::string>())) return color;
    error = std::string("\"") + key + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    return std::nullopt;
}

}  // namespace

void RegisterRenderComponents(ComponentFactories& factories) {
    factories.Register("MeshRenderer", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"primitive", "mesh", "color", "texture", "visible"}, error)) return false;
        // The result is cast straight to `PrimitiveType` below, so these names must stay in the
        // enum's order: "capsule" is index 2 here and `Capsule` is 2 there. A new shape has to be
        // added at the same position in both.
        const int primitive =
            Choice(entry, "primitive", {"cube", "sphere", "capsule", "cylinder", "plane", "quad"}, 0, error);
        const auto mesh = Text(entry, "mesh", {}, error);
        const auto color = ColorOf(entry, "color", Color::White(), error);
        const auto texture = Text(entry, "texture", {}, error);
        const auto visible = Flag(entry, "visible", true, error);
        // A negative index marks a failed choice. The other tests ask whether a value was read,
        // not what it is, so an empty `mesh` passes and means the primitive is drawn.
        if (primitive < 0 || !mesh || !color || !texture || !visible) return false;
        auto* renderer = object.AddComponent<MeshRenderer>();
        renderer->primitive = static_cast<PrimitiveType>(primitive);
        renderer->meshKey = *mesh;
        renderer->color = *color;
        renderer->textureKey = *texture;
        renderer->visible = *visible;
        return true;
    });
    factories.Register("SpriteRenderer", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"sprite", "color", "sortingOrder", "flipX", "flipY"}, error)) return false;
        const auto sprite = Text(entry, "sprite", {}, error);
        const auto color = ColorOf(entry, "color", Color::White(), error);
        const auto order = Number(entry, "sortingOrder", 0, error);
        const auto flipX = Flag(entry, "flipX", false, error);
        const auto flipY = Flag(entry, "flipY", false, error);
        if (!sprite || !color || !order || !flipX || !flipY) return false;
        auto* renderer = object.AddComponent<SpriteRenderer>();
        renderer->spriteKey = *sprite;
        renderer->color = *color;
        // The fraction is dropped toward zero: 2.7 sorts as 2, and -0.5 as 0.
        renderer->sortingOrder = static_cast<int>(*order);
        renderer->flipX = *flipX;
        renderer->flipY = *flipY;
        return true;
    });
    factories.Register("ParticleSystem", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"playOnAwake", "loop", "duration", "rate", "burst", "maxParticles", "lifetime",
                                 "speed", "size", "color", "cone", "gravity", "cullDistance", "texture"},
                         error))
            return false;
        // A default-built emission supplies the fallbacks, so an entry without "rate" gets 10 from
        // `ParticleEmission` itself and the defaults stay in one place.
        const ParticleEmission d;
        const auto playOnAwake = Flag(entry, "playOnAwake", true, error);
        const auto loop = Flag(entry, "loop", d.loop, error);
        const auto duration = Number(entry, "duration", d.duration, error, 0);
        const auto rate = Number(entry, "rate", d.rateOverTime, error, 0);
        const auto burst = Number(entry, "burst", static_cast<float>(d.burstCount), error, 0);
        const auto most = Number(entry, "maxParticles", static_cast<float>(d.maxParticles), error, 0);
        const auto lifetime = Number(entry, "lifetime", d.startLifetime, error, 0);
        const auto speed = Number(entry, "speed", d.startSpeed, error);
        const auto size = Number(entry, "size", d.startSize, error, 0);
        const auto color = ColorOf(entry, "color", d.startColor, error);
        const auto cone = Number(entry, "cone", d.coneAngle, error, 0);
        const auto gravity = Number(entry, "gravity", d.gravityModifier, error);
        const auto cull = Number(entry, "cullDistance", d.cullDistance, error, 0);
        const auto texture = Text(entry, "texture", {}, error);
        if (!playOnAwake || !loop || !duration || !rate || !burst || !most || !lifetime || !speed || !size ||
            !color || !cone || !gravity || !cull || !texture)
            return false;
        // Tested after the check above because `cone` must hold a value before it is dereferenced.
        // Exactly 180, the full sphere, is accepted.
        if (*cone > 180) {
            error = "\"cone\" is more than 180 degrees";
            return false;
        }
        auto* particles = object.AddComponent<ParticleSystem>();
        particles->playOnAwake = *playOnAwake;
        particles->emission.loop = *loop;
        particles->emission.duration = *duration;
        particles->emission.rateOverTime = *rate;
        // Capped while still a float, since converting a float beyond the range of int is
        // undefined: 5e9 becomes 1000000, while 2.9 simply becomes 2. The same holds for
        // `maxParticles`.
        particles->emission.burstCount = static_cast<int>(std::min(*burst, 1.0e6f));
        particles->emission.maxParticles = static_cast<int>(std::min(*most, 1.0e6f));
        particles->emission.startLifetime = *lifetime;
        particles->emission.startSpeed = *speed;
        particles->emission.startSize = *size;
        particles->emission.startColor = *color;
        particles->emission.coneAngle = *cone;
        particles->emission.gravityModifier = *gravity;
        particles->emission.cullDistance = *cull;
        particles->textureKey = *texture;
        return true;
    });
}

}  // namespace engine
