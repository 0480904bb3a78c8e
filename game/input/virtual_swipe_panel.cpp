#include "game/input/virtual_swipe_panel.h"

#include <string>

#include "engine/core/runtime.h"

namespace vexor {

void VirtualSwipePanel::Start() {
    if (auto* axes = runtime().FindService<engine::VirtualAxes>())
        axes->SetSource(this);
    else
        runtime().log().Error("VirtualSwipePanel: the runtime has no input axes; the camera will not turn");
}

void VirtualSwipePanel::OnDestroy() {
    if (auto* axes = runtime().FindService<engine::VirtualAxes>()) axes->ClearSource(this);
}

void VirtualSwipePanel::OnBeginDrag(const engine::PointerEventData& e) {
    horizontalAxisValue = 0;
    // The swipe starts where the finger went down: the drag only begins some distance later, and measuring from
    // there would leave the first drag step without a direction.
    startPositionX = e.pressPosition.x;
    currentPositionX = e.position.x;
}

void VirtualSwipePanel::OnDrag(const engine::PointerEventData& e) {
    currentPositionX = e.position.x;
    const float moved = currentPositionX - startPositionX;
    horizontalAxisValue = moved > 0 ? rotationSpeed : moved < 0 ? -rotationSpeed : 0.0f;
}

void VirtualSwipePanel::OnEndDrag(const engine::PointerEventData&) {
    horizontalAxisValue = 0;
}

float VirtualSwipePanel::GetAxisCustom(std::string_view axisName) {
    if (axisName == "Horizontal") return horizontalAxisValue;
    if (axisName == "Vertical") return verticalAxisValue;
    runtime().log().Info("Input <" + std::string(axisName) + "> not recognyzed.");
    return 0;
}

}  // namespace vexor
