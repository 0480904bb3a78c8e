#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class Runtime;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

class CurtainAnimator;

/// The loading scene's own curtain: while enabled it shows each LOADING_STATUS_UPDATE text as the status line,
/// each LOADING_PERCENTAGE_UPDATE fraction on the slider and as a whole percentage ("37%"), and hands each
/// ENCLOSURE_STATE_UPDATE to the animator's "EnclosureState". A fraction that is not a finite number is ignored.
class LoadingClosureBehaviour : public engine::Component {
public:
    CurtainAnimator* animator = nullptr;
    engine::UIText* statusText = nullptr;
    engine::UISlider* slider = nullptr;
    engine::UIText* percentageText = nullptr;
    /// The last fraction shown, 0..1.
    float percentage = 0;

    /// The curtain tree under `parent` (null: a root): "Curtain" holding "Panel" with "Status", "Percentage" and
    /// "Slider"; it starts closed, covering the scene.
    static LoadingClosureBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent = nullptr);

    /// The fraction as a whole percentage: times 100, rounded to the nearest integer with halves to the even
    /// neighbour, followed by "%".
    static std::string PercentText(float fraction);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStatus(DvSender sender, const DvPayload& e);
    void OnPercentage(DvSender sender, const DvPayload& e);
    void OnEnclosureState(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
