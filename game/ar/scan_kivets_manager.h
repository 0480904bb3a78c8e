#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace vexor {

/// "ScanKivets_Scene": a recognised Kivet unlocks its character (first scan) or refills its energy once a calendar
/// day, shows the character on the card (a pose for robots and villains, the power-up card for humans) and reports
/// the scan to the promoter's server. Asked for by a city building, only that building's Kivet counts.
class ScanKivetsManager : public engine::Component {
public:
    static constexpr const char* kMordakMarker = "BOS_MORDAK";
    static constexpr const char* kMordakType = "BOS_MORDAK_A";
    static constexpr const char* kMordakName = "Mordak Vane";
    static const char* const kSafetyMessage;

    engine::GameObject* defaultContainerPos = nullptr;
    engine::GameObject* objectsContainer = nullptr;
    engine::GameObject* vexorContainer = nullptr;
    engine::SpriteRenderer* image2DRenderer = nullptr;
    engine::GameObject* effect2D = nullptr;
    engine::GameObject* effect3D = nullptr;
    std::weak_ptr<engine::GameObject> trackedMarker;
    bool objectIs3D = false;
    std::map<std::string, std::weak_ptr<engine::GameObject>> instantiated3D;
    /// Seconds the curtain takes to close before the scene is left.
    double curtainSeconds = 0.7;

    ScanKivetsManager() : infoWindow_(this) {}
    InformationWindowData& infoWindowData() { return infoWindow_.infoWindowData; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCameraReady(DvSender sender, const DvPayload& e);
    void OnTrackingFound(DvSender sender, const DvPayload& e);
    void OnTrackingLost(DvSender sender, const DvPayload& e);
    void OnBack(DvSender sender, const DvPayload& e);

    void Process(const std::string& id);
    void ShowCharacter(const std::string& id);
    void HideShown();
    engine::Routine ChangeScene(std::string sceneName);
    std::string NameOf(const std::string& id) const;

    InformationWindowClient infoWindow_;
    std::string shownId_;
    bool showing_ = false;
    bool leaving_ = false;
};

}  // namespace vexor
