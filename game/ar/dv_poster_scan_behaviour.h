#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// "ScanPoster_Scene": once the camera runs, a hologram console is built with every character of `listCID` hidden
/// on its turntable; each time the poster is found, one of them, drawn at random, stands on it and the find is
/// reported to the promoter's server as the special Kivet "SPC_POSTER".
class DvPosterScanBehaviour : public engine::Component {
public:
    static constexpr const char* kPosterCID = "SPC_POSTER";
    static constexpr const char* kConsoleKey = "Holo Console";
    static const char* const kSafetyMessage;

    engine::GameObject* defaultContainerPos = nullptr;
    engine::GameObject* objectsContainer = nullptr;
    /// The console's turntable, where the character stands; found when the console is built.
    engine::GameObject* vexorContainer = nullptr;
    std::vector<std::string> listCID;
    std::weak_ptr<engine::GameObject> trackedMarker;
    std::string selectedCID;
    bool init = false;
    std::map<std::string, std::weak_ptr<engine::GameObject>> instantiated3D;
    double curtainSeconds = 0.7;

    DvPosterScanBehaviour() : infoWindow_(this) {}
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
    engine::Routine BuildContent();
    engine::Routine ChangeScene(std::string sceneName);
    engine::GameObject* Model(const std::string& key) const;

    InformationWindowClient infoWindow_;
    engine::Vec3 turntableScale_{1, 1, 1};
    bool building_ = false;
    bool leaving_ = false;
};

}  // namespace vexor
