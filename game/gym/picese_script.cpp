/*
 * Tracks which board node a puzzle piece lies over and settles the piece when it is dropped. The
 * trigger callbacks keep nodeID and nearestBoardSlotPos current; a drop then ends in PlaceOnNode,
 * which makes that node the piece's home, or in PlaceOnPrev, which returns it to the last one.
 * prevNodeID and defaultPosition describe that home and must change together.
 */
#include "game/gym/picese_script.h"

#include <charconv>
#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

namespace {
constexpr engine::Color kCableDark{0.45f, 0.45f, 0.50f, 1};
constexpr engine::Color kCableLit{1.0f, 0.85f, 0.2f, 1};

template <class T>
T* SceneComponent(engine::Runtime& rt, std::string_view name) {
    // An object missing from the scene gives null, which Play accepts by skipping that effect or
    // sound.
    engine::GameObject* object = rt.Find(name);
    return object ? object->GetComponent<T>() : nullptr;
}
}  // namespace

void piceseScript::Awake() {
    engine::Runtime& rt = runtime();
    placePipeEffect = SceneComponent<engine::ParticleSystem>(rt, "PlacePipeEffect");
    failPipeEffect = SceneComponent<engine::ParticleSystem>(rt, "FailPipeEffect");
    placePipeSound = SceneComponent<engine::AudioSource>(rt, "PlacePipeSound");
    failPipeSound = SceneComponent<engine::AudioSource>(rt, "FailPipeSound");
}

void piceseScript::ResetPiece() {
    pieceIsNew = true;
    nodeID.clear();
    prevNodeID.clear();
    SetCableIsActive(false);
    if (cableGlow) cableGlow->color = kCableDark;
    nearestBoardSlotPos = {};
    // Wherever the piece stands at the reset becomes the place PlaceOnPrev returns it to.
    defaultPosition = transform().localPosition();
    const std::string& name = gameObject().name();
    if (name == "EndPoint" || name == "StartPoint") return;
    SetSortingIndex(0);
    int id = 0;
    // The whole name has to be a number: "12" gives 12, while "12a" stops early, is logged and
    // leaves pieceID as it was.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size()) {
        runtime().log().Error("chain reaction: the piece \"" + name + "\" is not named by its index");
        return;
    }
    pieceID = id;
}

void piceseScript::SetSortingIndex(int sortingIndex) {
    if (sorting) sorting->sortingOrder = sortingIndex;
    if (cableGlow) cableGlow->sortingOrder = sortingIndex;
}

void piceseScript::SetCableIsActive(bool state) {
    // Only lights the cable; ResetPiece puts the dark colour back itself.
    if (!state) return;
    if (auto* animator = gameObject().GetComponent<engine::Animator>()) animator->SetTrigger("connected");
    if (cableGlow) cableGlow->color = kCableLit;
}

void piceseScript::PlaceOnNode() {
    prevNodeID = nodeID;
    transform().SetPosition(nearestBoardSlotPos);
    // Read back after the world move, because PlaceOnPrev restores a local position.
    defaultPosition = transform().localPosition();
    if (pieceIsNew) {
        pieceIsNew = false;
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORCHAIN_PIECE_ISUSED, this,
                                                          DvPayload(std::int32_t{pieceID}));
    }
    Play(placePipeEffect, placePipeSound);
}

void piceseScript::PlaceOnPrev() {
    // The drag may have left nodeID empty or naming another node, so it is set back along with the
    // position.
    nodeID = prevNodeID;
    transform().SetLocalPosition(defaultPosition);
    Play(failPipeEffect, failPipeSound);
}

void piceseScript::Play(engine::ParticleSystem* effect, engine::AudioSource* sound) {
    if (effect) {
        effect->transform().SetPosition(transform().position());
        effect->Play();
    }
    if (sound && sound->clip()) sound->Play();
}

void piceseScript::Overlap(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag(kNodeTag)) return;
    nearestBoardSlotPos = other.transform().position();
    nodeID = other.gameObject().name();
}

void piceseScript::OnTriggerEnter2D(engine::Collider2D& other) {
    Overlap(other);
}

void piceseScript::OnTriggerStay2D(engine::Collider2D& other) {
    // Stay repeats the work of enter, so a node is found again after the exit from a neighbouring
    // one has cleared the fields.
    Overlap(other);
}

void piceseScript::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag(kNodeTag)) return;
    nearestBoardSlotPos = {};
    nodeID.clear();
}

}  // namespace vexor
