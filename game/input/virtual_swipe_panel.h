#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/input/pointer_handlers.h"
#include "engine/input/virtual_axes.h"

namespace vexor {

/// The area of the screen that turns the follow camera. When its scene starts it becomes the source of the
/// runtime's input axes (`engine::VirtualAxes`), which the camera rig reads by name; it hands the source back when
/// it goes.
///
/// A drag's start sets the horizontal value to 0 and remembers its x; during the drag the value is the sign of the
/// movement from that x times `rotationSpeed` (so the turn speed does not depend on the swipe's speed; no movement,
/// no turn); its end sets 0 again. The vertical value stays 0. "Horizontal" and "Vertical" answer those values;
/// any other name is logged ("Input <name> not recognyzed.") and answers 0.
class VirtualSwipePanel : public engine::Component,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler,
                          public engine::IAxisSource {
public:
    float rotationSpeed = 0.3f;

    float startPositionX = 0;
    float currentPositionX = 0;
    float horizontalAxisValue = 0;
    float verticalAxisValue = 0;

    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnEndDrag(const engine::PointerEventData& e) override;

    float GetAxis(std::string_view axisName) override { return GetAxisCustom(axisName); }
    float GetAxisCustom(std::string_view axisName);

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace vexor
