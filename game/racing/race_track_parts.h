#pragma once

#include <string>
#include <vector>

#include "engine/animation/named_event.h"
#include "engine/core/component.h"
#include "engine/input/pointer_handlers.h"
#include "engine/physics/physics_types.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/racing_types.h"

namespace engine {
class UIImage;
class UIText;
}  // namespace engine

namespace vexor {

class GameRecorderRacing;

/// A milk pack on the track: one second after it is enabled it posts GAMEMANAGER_ITEM_REGISTER with its kind; when
/// the player's car touches it, it posts GAMEMANAGER_ITEM_PICKUP, hides its item and, with a positive
/// `respawnTime`, shows it again that many seconds later.
class RaceMilkPickup : public engine::Component, public engine::ITriggerListener {
public:
    PickupItemType itemType = PickupItemType::SUSU_UHT_115;
    float respawnTime = 0;
    bool taken = false;

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnEnable() override;

private:
    engine::Routine RegisterLater();
    engine::Routine Respawn();
    void ShowItem(bool show);
};

/// An on-screen pedal: pressing and releasing it each count as one press of the recorder's accelerate (or brake)
/// button, which the player's car turns into holding and letting go of the pedal.
class RacePedalButton : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    GameRecorderRacing* recorder = nullptr;
    engine::UIImage* image = nullptr;
    bool brake = false;
    bool held = false;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

private:
    void Press();
};

/// An input source reading two named axes (the desktop's arrow keys feed "Horizontal" and "Vertical").
class KeyboardInput : public engine::Component, public IInput {
public:
    std::string Horizontal = "Horizontal";
    std::string Vertical = "Vertical";
    engine::Vec2 GenerateInput() override;
};

/// The countdown's display: the timeline's "ShowCount" marks write their text ("3", "2", "1", "GO!") into `label`
/// and show it; "HideCount" hides it.
class RaceCountdownDisplay : public engine::Component, public engine::INamedEventReceiver {
public:
    engine::UIText* label = nullptr;
    bool OnNamedEvent(const engine::NamedEvent& event) override;
};

/// Registers the content factories of the race's components ("ArcadeKart", "EnemyController", "KartAnimation",
/// "TrackBehaviour", "PathRacing", "LapObject", "ArcadeKartPowerup", "RaceMilkPickup", "KeyboardInput"), so track and
/// car templates are content. References to other objects of a template are paths below the component's object,
/// resolved when the template's tree is complete.
void RegisterRacingComponents(engine::Runtime& runtime);

}  // namespace vexor
