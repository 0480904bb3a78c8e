#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// Shows one panel of its list at a time, touching only the panels whose state changes; enabling shows panel 0.
/// An index outside the list hides them all (logged).
class MainUIController : public engine::Component {
public:
    std::vector<engine::GameObject*> panels;

    void SetActivePanel(int index);

protected:
    void OnEnable() override { SetActivePanel(0); }
};

}  // namespace vexor
