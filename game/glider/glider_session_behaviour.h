#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

/// The glider scene's flow around the glider game: its buttons post VEXORGLIDER_GAME_START (start; retry posts
/// VEXORGLIDER_GAME_RESET first), VEXORGLIDER_GAME_PAUSED (pause, resume) and leave for the main menu. It counts
/// the distance flown (the scroll speed in force times the time flown, so a pause adds nothing) and the items
/// picked, and when the glider crashes shows both with the best distance, which it keeps in the prefs.
/// No experience and no server score.
class GliderSessionBehaviour : public engine::Component {
public:
    static constexpr const char* kBestDistanceKey = "GliderBestDistance";

    // Configured.
    engine::GameObject* startPanel = nullptr;
    engine::GameObject* hud = nullptr;
    engine::GameObject* pausePanel = nullptr;
    engine::GameObject* resultPanel = nullptr;
    engine::UIText* distanceText = nullptr;
    engine::UIText* itemsText = nullptr;
    engine::UIText* resultDistanceText = nullptr;
    engine::UIText* resultItemsText = nullptr;
    engine::UIText* resultBestText = nullptr;
    engine::UIText* resultRecordText = nullptr;

    // Run-time.
    float distance = 0;
    int itemsPicked = 0;
    float scrollSpeed = 0;
    bool flying = false;
    bool paused = false;
    bool leaving = false;

    /// The buttons.
    void StartFlight();
    void Retry();
    void Pause();
    void Resume();
    void Back();

    /// The best distance kept (whole units); 0 before the first flight.
    int BestDistance() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Observe(bool add);
    void OnScrollSpeed(DvSender sender, const DvPayload& e);
    void OnPickup(DvSender sender, const DvPayload& e);
    void OnEnd(DvSender sender, const DvPayload& e);
    void ShowCounters();
    void Post(const DvName& name, const DvPayload& e = {});
    engine::Routine Leave();
};

}  // namespace vexor
