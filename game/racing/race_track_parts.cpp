/*
 * Runs the small parts of a race track and builds the race's components from template content.
 * During play, a milk pack reports itself and its pickup through the notification centre, pedals
 * forward presses to the recorder, and the countdown label follows named timeline events. Loading
 * has two phases: a factory checks its JSON entry and adds the component, then references to other
 * objects wait as links on the object until its wake, when the paths can be resolved.
 * RegisterRacingComponents hands these factories to the runtime's factory service.
 */
#include "game/racing/race_track_parts.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/entry_reader.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/racing/enemy_controller.h"
#include "game/racing/game_flow_manager.h"
#include "game/racing/game_recorder_racing.h"
#include "game/racing/kart_animation.h"
#include "game/racing/objective.h"

namespace vexor {

// Each enabling makes the pack collectable again and announces it anew, so a pack that is switched
// off and on posts its registration more than once.
void RaceMilkPickup::OnEnable() {
    taken = false;
    StartRoutine(RegisterLater());
}

engine::Routine RaceMilkPickup::RegisterLater() {
    // A listener that subscribes during this second is in place before the item is announced.
    co_await engine::WaitForSeconds(1.0);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_REGISTER, this,
                                                      DvPayload(itemType));
}

void RaceMilkPickup::OnTriggerEnter(engine::Collider& other) {
    // `taken` blocks repeated pickups: a car with several colliders can enter the trigger more
    // than once, yet the item is posted a single time until it respawns or is enabled again.
    if (taken) return;
    // The collider may sit on a child of the car, so the tag is read from the object that owns the
    // rigidbody; a collider without a body answers for itself.
    engine::Rigidbody* body = other.attachedRigidbody();
    const engine::GameObject& racer = body ? body->gameObject() : other.gameObject();
    if (racer.tag() != "Player") return;
    // Set before the notification goes out, so a further contact caused by a listener finds the
    // pack already taken.
    taken = true;
    ShowItem(false);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, this,
                                                      DvPayload(itemType));
    // With a `respawnTime` of zero or less no routine starts, and the pack stays taken until its
    // next OnEnable.
    if (respawnTime > 0) StartRoutine(Respawn());
}

engine::Routine RaceMilkPickup::Respawn() {
    co_await engine::WaitForSeconds(respawnTime);
    taken = false;
    ShowItem(true);
}

// Switches the children and leaves the pack's own object active. The trigger can therefore still
// report contacts while the item is hidden, which is why OnTriggerEnter checks `taken` and not
// visibility.
void RaceMilkPickup::ShowItem(bool show) {
    for (engine::GameObject* child : gameObject().children())
        child->SetActive(show);
}

void RacePedalButton::OnPointerDown(const engine::PointerEventData&) {
    // A second pointer landing on a pedal already held sends nothing. The recorder counts presses,
    // so an extra one would swap the meaning of holding and letting go.
    if (held) return;
    held = true;
    Press();
}

void RacePedalButton::OnPointerUp(const engine::PointerEventData&) {
    // A release with no press before it is dropped for the same reason: down and up have to
    // alternate strictly.
    if (!held) return;
    held = false;
    Press();
}

// Called for both edges of the pedal. Without a recorder nothing is sent, though `held` has
// already changed in the caller.
void RacePedalButton::Press() {
    if (!recorder) return;
    if (brake)
        recorder->ButtonBreakPress(image);
    else
        recorder->ButtonAcceleratePress(image);
}

engine::Vec2 KeyboardInput::GenerateInput() {
    // The axes service is looked up on each call and may be absent; the kart then gets a default
    // vector as input.
    const auto* axes = runtime().FindService<engine::VirtualAxes>();
    return axes ? engine::Vec2{axes->GetAxis(Horizontal), axes->GetAxis(Vertical)} : engine::Vec2{};
}

bool RaceCountdownDisplay::OnNamedEvent(const engine::NamedEvent& event) {
    // True tells the caller that the event was handled. A display without a label handles none,
    // and names other than the two below are declined as well.
    if (!label) return false;
    if (event.function == "ShowCount") {
        // The text is written before the label is shown, so the previous count does not appear for
        // a moment.
        label->SetText(std::string(event.stringParameter));
        label->gameObject().SetActive(true);
        return true;
    }
    if (event.function == "HideCount") {
        label->gameObject().SetActive(false);
        return true;
    }
    return false;
}

namespace {

using engine::entry_reader::Json;
using namespace engine::entry_reader;

/// Runs its links when the template's tree is complete (its wake), then has nothing more to do.
class TemplateLinks : public engine::Component {
public:
    // Each link receives the object that holds this component, and paths are resolved relative to
    // it.
    std::vector<std::function<void(engine::GameObject&)>> links;

protected:
    // Links run in the order the factories added them. Clearing the list afterwards frees the
    // captured path strings and keeps a link from running twice.
    void Awake() override {
        for (auto& link : links)
            link(gameObject());
        links.clear();
    }
};

// Finds or creates the object's one TemplateLinks, so several factories working on the same object
// share a list.
TemplateLinks& Links(engine::GameObject& object) {
    auto* links = object.GetComponent<TemplateLinks>();
    return links ? *links : *object.AddComponent<TemplateLinks>();
}

/// The transform at `path` below `object` ("" is the object itself); logs and answers null when absent.
engine::Transform* At(engine::GameObject& object, const std::string& path) {
    if (path.empty()) return &object.transform();
    if (engine::GameObject* found = object.Find(path)) return &found->transform();
    object.runtime().log().Error("template of '" + object.name() + "': no child at \"" + path + "\"");
    return nullptr;
}

// A missing key is valid and gives an empty list. A value that is not an array, or a single item
// that is not a string, rejects the whole list with nullopt and a message in `error`.
std::optional<std::vector<std::string>> Paths(const Json& entry, const char* key, std::string& error) {
    std::vector<std::string> out;
    const auto it = entry.find(key);
    if (it == entry.end()) return out;
    if (!it->is_array()) {
        error = std::string("\"") + key + "\" is not a list of paths";
        return std::nullopt;
    }
    for (const auto& item : *it) {
        if (!item.is_string()) {
            error = std::string("\"") + key + "\" is not a list of paths";
            return std::nullopt;
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Reads the modifiers of a power-up. Stats not named stay 0, so {"TopSpeed": 5} gives a TopSpeed
// of 5 and ten zeros.
std::optional<Stats> StatsOf(const Json& entry, std::string& error) {
    Stats s{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Pairs each JSON name with its member of `s`. The table serves both the name check and the
    // reading below, so a new stat needs one row here.
    const std::pair<const char*, float*> fields[] = {{"TopSpeed", &s.TopSpeed},
                                                     {"Acceleration", &s.Acceleration},
                                                     {"ReverseSpeed", &s.ReverseSpeed},
                                                     {"ReverseAcceleration", &s.ReverseAcceleration},
                                                     {"AccelerationCurve", &s.AccelerationCurve},
                                                     {"Braking", &s.Braking},
                                                     {"CoastingDrag", &s.CoastingDrag},
                                                     {"Grip", &s.Grip},
                                                     {"Steer", &s.Steer},
                                                     {"AddedGravity", &s.AddedGravity},
                                                     {"Suspension", &s.Suspension}};
    if (!entry.is_object()) {
        error = "\"modifiers\" is not an object";
        return std::nullopt;
    }
    // Names are checked before values are read, so a misspelt stat becomes an error and does not
    // quietly count as 0.
    for (const auto& [key, value] : entry.items()) {
        bool known = false;
        for (const auto& [name, field] : fields)
            known = known || key == name;
        if (!known) {
            error = "unknown stat \"" + key + "\"";
            return std::nullopt;
        }
    }
    for (const auto& [name, field] : fields) {
        const auto value = Number(entry, name, 0, error);
        if (!value) return std::nullopt;
        *field = *value;
    }
    return s;
}

// The factories share one pattern: refuse unknown members, read and check every value, and only
// then add the component. A rejected entry returns false with `error` set and leaves no
// half-configured component behind.
void Register(engine::ComponentFactories& f) {
    f.Register("ArcadeKart", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"wheels", "centerOfMass", "suspensionBody", "raycastDist", "minHeightThreshold"},
                         error))
            return false;
        const auto wheels = Paths(entry, "wheels", error);
        const auto centre = Text(entry, "centerOfMass", {}, error);
        const auto body = Text(entry, "suspensionBody", {}, error);
        const auto ray = Number(entry, "raycastDist", 0.3f, error, 0.001f);
        const auto clearance = Number(entry, "minHeightThreshold", 0.02f, error, 0);
        if (!wheels || !centre || !body || !ray || !clearance) return false;
        auto* kart = object.AddComponent<ArcadeKart>();
        kart->RaycastDist = *ray;
        kart->MinHeightThreshold = *clearance;
        // The lambda holds its own copies of the strings, because `entry` and the optionals belong
        // to this call while the link runs later. The raw `kart` pointer refers to a component on
        // the same object as the link.
        Links(object).links.push_back([kart, wheels = *wheels, centre = *centre, body = *body](engine::GameObject& o) {
            // A wheel path that is not found is logged by At and skipped, so `Wheels` can end up
            // shorter than the list in the content.
            for (const std::string& path : wheels)
                if (engine::Transform* wheel = At(o, path)) kart->Wheels.push_back(wheel);
            // The empty check matters because At resolves "" to the object itself; an omitted path
            // here must leave the field untouched. The suspension body follows the same rule.
            if (!centre.empty()) kart->CenterOfMass = At(o, centre);
            if (!body.empty()) kart->SuspensionBody = At(o, body);
        });
        return true;
    });
    f.Register("EnemyController", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"sensorLength", "frontSensorPosition", "frontSideSensorPosition", "frontSensorAngle"},
                         error))
            return false;
        const auto length = Number(entry, "sensorLength", 3, error, 0.01f);
        const auto front = Vector(entry, "frontSensorPosition", engine::Vec3{0, 0.2f, 0.5f}, error);
        const auto side = Number(entry, "frontSideSensorPosition", 0.2f, error);
        const auto angle = Number(entry, "frontSensorAngle", 30, error);
        if (!length || !front || !side || !angle) return false;
        auto* controller = object.AddComponent<EnemyController>();
        controller->sensorLength = *length;
        controller->frontSensorPosition = *front;
        controller->frontSideSensorPosition = *side;
        controller->frontSensorAngle = *angle;
        return true;
    });
    f.Register("KartAnimation", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"wheels", "frontWheelRadius", "rearWheelRadius", "maxSteeringAngle"}, error))
            return false;
        const auto wheels = Paths(entry, "wheels", error);
        const auto front = Number(entry, "frontWheelRadius", 0.3f, error, 0.01f);
        const auto rear = Number(entry, "rearWheelRadius", 0.3f, error, 0.01f);
        const auto angle = Number(entry, "maxSteeringAngle", 30, error);
        if (!wheels || !front || !rear || !angle) return false;
        // Checked before the component is added; the link below indexes exactly four entries
        // without testing the size again.
        if (wheels->size() != 4) {
            error = "\"wheels\" names four wheels: front left, front right, rear left, rear right";
            return false;
        }
        auto* animation = object.AddComponent<KartAnimation>();
        animation->frontWheelRadius = *front;
        animation->rearWheelRadius = *rear;
        animation->maxSteeringAngle = *angle;
        Links(object).links.push_back([animation, wheels = *wheels](engine::GameObject& o) {
            // Looked up at wake and not in the factory, so the template may list "ArcadeKart"
            // after "KartAnimation". It is null when the object has no kart.
            animation->kartController = o.GetComponent<ArcadeKart>();
            KartWheel* slots[] = {&animation->frontLeftWheel, &animation->frontRightWheel, &animation->rearLeftWheel,
                                  &animation->rearRightWheel};
            // The position in the list decides the slot, so order matters in the content. A path
            // that is not found leaves null in its own slot and does not shift the others.
            for (std::size_t i = 0; i < 4; ++i)
                slots[i]->wheelTransform = At(o, wheels[i]);
        });
        return true;
    });
    f.Register("KeyboardInput", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {}, error)) return false;
        object.AddComponent<KeyboardInput>();
        return true;
    });
    f.Register("PathRacing", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"nodes"}, error)) return false;
        const auto nodes = Paths(entry, "nodes", error);
        if (!nodes) return false;
        auto* path = object.AddComponent<PathRacing>();
        // Nodes keep the order of the content. One that is not found is logged and left out, and
        // the path closes up around it.
        Links(object).links.push_back([path, nodes = *nodes](engine::GameObject& o) {
            for (const std::string& node : nodes)
                if (engine::Transform* t = At(o, node)) path->nodes.push_back(t);
        });
        return true;
    });
    f.Register("TrackBehaviour", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"pathRacing", "playerStartPos", "unitAStartPos", "unitBStartPos"}, error))
            return false;
        const auto path = Text(entry, "pathRacing", {}, error);
        const auto player = Text(entry, "playerStartPos", {}, error);
        const auto a = Text(entry, "unitAStartPos", {}, error);
        const auto b = Text(entry, "unitBStartPos", {}, error);
        if (!path || !player || !a || !b) return false;
        auto* track = object.AddComponent<TrackBehaviour>();
        // Empty paths are not filtered here, unlike in "ArcadeKart": an omitted name resolves to
        // the track object itself. Leaving out "pathRacing" thus uses a PathRacing on the same
        // object, and an omitted start position is the track's own transform.
        Links(object).links.push_back([track, path = *path, player = *player, a = *a, b = *b](engine::GameObject& o) {
            if (engine::Transform* t = At(o, path)) track->pathRacing = t->gameObject().GetComponent<PathRacing>();
            track->playerStartPos = At(o, player);
            track->unitAStartPos = At(o, a);
            track->unitBStartPos = At(o, b);
        });
        return true;
    });
    f.Register("LapObject", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"finishLap"}, error)) return false;
        const auto finish = Flag(entry, "finishLap", false, error);
        if (!finish) return false;
        auto* lap = object.AddComponent<LapObject>();
        // Fixed to Laps; the content can only choose whether this object is the finish line.
        lap->gameMode = GameMode::Laps;
        lap->finishLap = *finish;
        return true;
    });
    f.Register("ArcadeKartPowerup", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"modifiers", "maxTime", "cooldown", "hideWhenActivated"}, error)) return false;
        // Each read runs only if the one before it succeeded, so `error` keeps the first problem
        // and is not overwritten by a later one.
        const auto modifiers = StatsOf(entry.value("modifiers", Json::object()), error);
        const auto maxTime = modifiers ? Number(entry, "maxTime", 5, error, 0) : std::nullopt;
        const auto cooldown = maxTime ? Number(entry, "cooldown", 5, error, 0) : std::nullopt;
        const auto hide = cooldown ? Flag(entry, "hideWhenActivated", false, error) : std::nullopt;
        // Tests whether the optional holds a value, not the flag inside it. Because of the chain
        // above, this single check covers all four reads.
        if (!hide) return false;
        auto* pad = object.AddComponent<ArcadeKartPowerup>();
        pad->boostStats.modifiers = *modifiers;
        pad->boostStats.MaxTime = *maxTime;
        pad->cooldown = *cooldown;
        pad->hideWhenActivated = *hide;
        return true;
    });
    f.Register("RaceMilkPickup", [](engine::GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"itemType", "respawnTime"}, error)) return false;
        // The index in this list is cast to PickupItemType below, so the names must keep the
        // enum's order: "SUSU_BOTOL" is index 2 and value 2. The kinds after it cannot be chosen
        // for a milk pack.
        const int kind = Choice(entry, "itemType", {"SUSU_UHT_115", "SUSU_UHT_190", "SUSU_BOTOL"}, 0, error);
        // A negative time is accepted and acts like 0, since OnTriggerEnter starts a respawn only
        // for a positive one.
        const auto respawn = Number(entry, "respawnTime", 0, error);
        if (kind < 0 || !respawn) return false;
        auto* pickup = object.AddComponent<RaceMilkPickup>();
        pickup->itemType = static_cast<PickupItemType>(kind);
        pickup->respawnTime = *respawn;
        return true;
    });
}

}  // namespace

void RegisterRacingComponents(engine::Runtime& runtime) {
    // A runtime without the factory service is left as it is, with no error.
    if (auto* factories = runtime.FindService<engine::ComponentFactories>()) Register(*factories);
}

}  // namespace vexor
