/*
 * Turns template keys into ready-built game objects made of colliders, behaviours and primitive
 * meshes. RegisterCityTemplates hands the runtime one callback per key; a callback creates a root
 * object, hangs its parts under it and returns the root. Callbacks that take template data parse
 * its JSON while they run, and the helpers fall back to built-in colours, shapes or sizes for
 * entries left out. Sounds are looked up at that same moment, so the level's clips have to be in
 * GameMaster's loadedObjects before a piece is created, or that piece is built without them.
 */
#include "game/city/city_templates.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/color.h"
#include "game/city/building_behaviour.h"
#include "game/city/destructable_hit_behaviour.h"
#include "game/city/item_pickup_behaviour.h"
#include "game/core/game_master.h"

#include <nlohmann/json.hpp>

namespace vexor {

namespace {
/// The sensor reaches past the offer distance, so walking away ends the offer before the player is lost.
constexpr float kSensorRadius = 30;

// The trigger sphere goes on the root, the object that also carries the building's behaviour,
// while the solid box sits on a child made by AddBase.
void AddSensor(engine::GameObject* building) {
    auto* sensor = building->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(kSensorRadius);
    sensor->SetIsTrigger(true);
}

/// The template's data as JSON; an empty object for none, and for text that does not parse (logged).
nlohmann::json ReadData(engine::Runtime& rt, const engine::TemplateData& source) {
    // No data is a normal case, so it returns before the parser could report the empty text as an
    // error.
    if (source.data.empty()) return nlohmann::json::object();
    // The last argument turns exceptions off: bad text comes back as a discarded value, which the
    // next check catches.
    nlohmann::json data = nlohmann::json::parse(source.data, nullptr, false);
    // Valid JSON of another kind, such as a list, is refused too, because callers look entries up
    // by key and value() throws on anything but an object.
    if (data.is_discarded() || !data.is_object()) {
        rt.log().Error("content error: the template data of \"" + std::string(source.assetKey) + "\" is not a JSON object");
        return nlohmann::json::object();
    }
    return data;
}

/// A sound effect the level's group loaded, or nothing (a missing sound stays silent).
std::shared_ptr<const engine::AudioClip> LoadedClip(const char* key) {
    // Without a GameMaster there is no table to search, so the answer is the same as for a sound
    // that was not loaded.
    if (!GameMaster::instance) return nullptr;
    const auto& loaded = GameMaster::instance->loadedObjects;
    const auto found = loaded.find(key);
    return found != loaded.end() ? found->second.Share<engine::AudioClip>() : nullptr;
}

// The fallback is taken whole, never per axis: a missing entry, or a list of two numbers, gives
// all three fallback values.
engine::Vec3 ReadSize(const nlohmann::json& data, engine::Vec3 fallback) {
    const auto it = data.find("size");
    if (it == data.end() || !it->is_array() || it->size() != 3 || !(*it)[0].is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

/// What a piece is drawn as: the template data's "colour" ("#rrggbb", else `fallback`) on a box, or on the
/// data's "shape" ("cylinder", "sphere").
struct Look {
    engine::PrimitiveType shape = engine::PrimitiveType::Cube;
    engine::Color colour;
};

Look ReadLook(engine::Runtime& rt, const engine::TemplateData& source, const nlohmann::json& data,
              engine::Color fallback) {
    Look look{engine::PrimitiveType::Cube, fallback};
    // A missing colour keeps the fallback silently; one that is present but not a string, or does
    // not parse, keeps it too but is logged.
    if (const auto it = data.find("colour"); it != data.end()) {
        const auto colour = it->is_string() ? engine::Color::FromHex(it->get<std::string>()) : std::nullopt;
        if (colour)
            look.colour = *colour;
        else
            rt.log().Error("content error: the colour of \"" + std::string(source.assetKey) +
                           "\" is not \"#rrggbb\"");
    }
    const auto shapeEntry = data.find("shape");
    // A missing shape becomes empty text and stays a box without a message. A value that is not a
    // string becomes "?", which matches no shape name and so ends in the error below.
    const std::string shape = shapeEntry == data.end() ? "" : shapeEntry->is_string() ? shapeEntry->get<std::string>() : "?";
    if (shape == "cylinder")
        look.shape = engine::PrimitiveType::Cylinder;
    else if (shape == "sphere")
        look.shape = engine::PrimitiveType::Sphere;
    else if (!shape.empty())
        rt.log().Error("content error: the shape of \"" + std::string(source.assetKey) + "\" is unknown");
    return look;
}

/// The drawn body of a piece: `size` across, standing on its object's origin (or, not `standing`, centred on it).
void AddLook(engine::Runtime& rt, engine::GameObject* parent, engine::Vec3 size, const Look& look,
             bool standing = true) {
    // The mesh gets its own child object because the scale set below would otherwise also stretch
    // the parent's colliders and other children.
    engine::GameObject* object = rt.CreateGameObject("Look", parent);
    // Raising the centre by half the height puts the underside at the parent's origin: a height of
    // 6 puts the centre at 3.
    object->transform().SetLocalPosition({0, standing ? size.y / 2 : 0, 0});
    // The cylinder is two units high.
    const float height = look.shape == engine::PrimitiveType::Cylinder ? size.y / 2 : size.y;
    // For a cylinder of height 6 the scale is 3, which times its two units gives 6 again.
    object->transform().SetLocalScale({size.x, height, size.z});
    auto* mesh = object->AddComponent<engine::MeshRenderer>();
    mesh->primitive = look.shape;
    mesh->color = look.colour;
}

// A size of {6, 2, 6} centres the box at height 1, so it fills heights 0 to 2, the same space as a
// standing look of that size.
void AddBase(engine::Runtime& rt, engine::GameObject* building, engine::Vec3 size) {
    engine::GameObject* base = rt.CreateGameObject("Base", building);
    base->transform().SetLocalPosition({0, size.y / 2, 0});
    base->AddComponent<engine::BoxCollider>()->SetSize(size);
}

// Shared by the buildings that differ only in name, tag, type, size and colour. The data affects
// just the look here; the size comes from the caller, so a "size" entry has no effect.
engine::GameObject* Plain(engine::Runtime& rt, const engine::TemplateData& source, const char* name, const char* tag,
                          BuildingType type, engine::Vec3 size, engine::Color colour) {
    engine::GameObject* root = rt.CreateGameObject(name);
    root->SetTag(tag);
    auto* building = root->AddComponent<BuildingBehaviour>();
    building->buildingType = type;
    AddSensor(root);
    AddBase(rt, root, size);
    AddLook(rt, root, size, ReadLook(rt, source, ReadData(rt, source), colour));
    return root;
}

// Fallback colours for ReadLook, with channels from 0 to 1, used when the data names no valid
// colour.
constexpr engine::Color kAltarColour{0.61f, 0.31f, 0.82f, 1};
constexpr engine::Color kMiniGameColour{0.12f, 0.76f, 0.84f, 1};
constexpr engine::Color kGymColour{1.0f, 0.72f, 0.17f, 1};
constexpr engine::Color kSceneryColour{0.62f, 0.71f, 0.79f, 1};
constexpr engine::Color kPropColour{0.79f, 0.55f, 0.27f, 1};
constexpr engine::Color kPickupColour{0.49f, 0.78f, 1.0f, 1};
}  // namespace

void RegisterCityTemplates(engine::Runtime& runtime) {
    runtime.RegisterTemplate("BossAltarBuilding", [](engine::Runtime& rt, const engine::TemplateData& source) {
        engine::GameObject* root = rt.CreateGameObject("BossAltar");
        root->SetTag("BossAltar");
        auto* altar = root->AddComponent<BossAltarBuildingBehaviour>();
        altar->bossSpawnPoint = rt.CreateGameObject("BossSpawnPoint", root);
        altar->playerStartPoint = rt.CreateGameObject("PlayerStartPoint", root);
        altar->hologramContainer = rt.CreateGameObject("Hologram", root);
        // The hologram and the arena start inactive; the altar keeps pointers to both, so they can
        // still be reached and switched on.
        altar->hologramContainer->SetActive(false);
        altar->FightContainer = rt.CreateGameObject("FightArena", root);
        altar->FightContainer->SetActive(false);
        altar->audioSource = root->AddComponent<engine::AudioSource>();
        altar->secondSource = root->AddComponent<engine::AudioSource>();
        // A sound that is not loaded leaves an empty entry in its place, so the clips after it
        // keep their positions.
        altar->altarClips = {LoadedClip("city_altar_alert"), LoadedClip("city_altar_open"), LoadedClip("city_altar_hum")};
        AddSensor(root);
        AddBase(rt, root, {6, 2, 6});
        // Base and look get the same size, so what is drawn matches what is solid; change both
        // together.
        AddLook(rt, root, {6, 2, 6}, ReadLook(rt, source, ReadData(rt, source), kAltarColour));
        return root;
    });
    runtime.RegisterTemplate("MiniGameAltarBuilding", [](engine::Runtime& rt, const engine::TemplateData& source) {
        return Plain(rt, source, "MiniGameAltar", "MiniGameAltar", BuildingType::MINIGAME_ALTAR, {6, 2, 6},
                     kMiniGameColour);
    });
    runtime.RegisterTemplate("GymBuilding", [](engine::Runtime& rt, const engine::TemplateData& source) {
        return Plain(rt, source, "GymBuilding", "GymBuilding", BuildingType::BRIVANTA_GYM, {16, 10, 12}, kGymColour);
    });
    // Scenery: {"size": [x, y, z], "solid": bool}; solid pieces (buildings, walls) carve the navmesh, flat ones
    // (roads) do not.
    runtime.RegisterTemplate("Scenery", [](engine::Runtime& rt, const engine::TemplateData& source) {
        // Parsed once and reused for the size, the solid flag and the look, so bad text is logged
        // once per piece.
        const nlohmann::json data = ReadData(rt, source);
        engine::GameObject* root = rt.CreateGameObject("Scenery");
        const engine::Vec3 size = ReadSize(data, {8, 6, 8});
        // Solid unless the data says otherwise; with false the piece is only drawn and gets no
        // collider.
        if (data.value("solid", true)) AddBase(rt, root, size);
        AddLook(rt, root, size, ReadLook(rt, source, data, kSceneryColour));
        return root;
    });
    // A pickup: {"itemType": 0..6, "respawnTime": s}; the player takes it by walking into its volume.
    runtime.RegisterTemplate("CityPickup", [](engine::Runtime& rt, const engine::TemplateData& source) {
        const nlohmann::json data = ReadData(rt, source);
        engine::GameObject* root = rt.CreateGameObject("Pickup");
        root->SetTag("Pickup");
        auto* volume = root->AddComponent<engine::SphereCollider>();
        volume->SetRadius(1.2f);
        volume->SetIsTrigger(true);
        // The item is a child, so switching it off leaves the root active with its trigger volume
        // and pickup behaviour.
        engine::GameObject* item = rt.CreateGameObject("Item", root);
        // The look is 1 high and stands on this point, so it spans heights 1 to 2 above the root.
        item->transform().SetLocalPosition({0, 1, 0});
        // The pack floats at the height of the robot's chest; the look hides with the item when taken.
        AddLook(rt, item, {0.7f, 1.0f, 0.7f}, ReadLook(rt, source, data, kPickupColour));
        auto* pickup = root->AddComponent<ItemPickupBehaviour>();
        const int type = data.value("itemType", 0);
        // The range is checked before the cast, so 7 or -1 becomes type 0 instead of a value
        // outside the expected range.
        pickup->itemType = static_cast<PickupItemType>(type >= 0 && type <= 6 ? type : 0);
        pickup->respawnTime = data.value("respawnTime", 10.0f);
        pickup->itemObject = item;
        pickup->itemCollder = volume;
        // The audio source is added only when there is a clip to play.
        if (auto clip = LoadedClip("city_pickup")) {
            pickup->pickupAudio = root->AddComponent<engine::AudioSource>();
            pickup->pickupAudio->SetClip(std::move(clip));
        }
        return root;
    });
    // A breakable prop: {"type": 0 small, 1 medium, 2 large, "hitCount": n, "size": [x, y, z]}.
    runtime.RegisterTemplate("CityProp", [](engine::Runtime& rt, const engine::TemplateData& source) {
        const nlohmann::json data = ReadData(rt, source);
        const engine::Vec3 size = ReadSize(data, {1, 1, 1});
        engine::GameObject* root = rt.CreateGameObject("Prop");
        engine::GameObject* prop = rt.CreateGameObject("Body", root);
        // The body's origin is the middle of the prop, so the colliders need no offset and the
        // root stays at ground level.
        prop->transform().SetLocalPosition({0, size.y / 2, 0});
        auto* body = prop->AddComponent<engine::Rigidbody>();
        // While kinematic, the body is not moved by forces or gravity.
        body->SetIsKinematic(true);
        auto* solid = prop->AddComponent<engine::BoxCollider>();
        solid->SetSize(size);
        auto* sensor = prop->AddComponent<engine::BoxCollider>();
        // The trigger is a fifth larger than the solid box: at size 1 it reaches 0.1 past each
        // face, so something stopped by the box can still overlap it.
        sensor->SetSize(size * 1.2f);
        sensor->SetIsTrigger(true);
        // Centred, because Body is already raised by half the height; a standing look would be
        // lifted twice.
        AddLook(rt, prop, size, ReadLook(rt, source, data, kPropColour), /*standing=*/false);
        auto* hit = prop->AddComponent<DestructableHitBehaviour>();
        const int type = data.value("type", 0);
        hit->type = static_cast<DestructableType>(type >= 0 && type <= 2 ? type : 0);
        // At least one hit is needed, so 0 or a negative count becomes 1.
        hit->hitCount = std::max(1, data.value("hitCount", 1));
        hit->destructableRB = body;
        hit->colliders = {solid, sensor};
        hit->audioSource = prop->AddComponent<engine::AudioSource>();
        hit->effectClip = {LoadedClip("city_prop_break"), LoadedClip("city_prop_hit")};
        return root;
    });
    // A guide arrow: the player's model turns it towards its target (its behaviour is added by the model).
    runtime.RegisterTemplate("GuideArrow", [](engine::Runtime& rt) { return rt.CreateGameObject("GuideArrow"); });
    // Like the arrow, this callback takes no template data and returns a bare named object.
    runtime.RegisterTemplate("SpawnPoint", [](engine::Runtime& rt) { return rt.CreateGameObject("SpawnPoint"); });
}

}  // namespace vexor
