#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// Tutorial pages shown one at a time: enabling shows page 0 only; `NextPage` moves on, and from the last page
/// closes the tutorial (hides its own object); disabling hides every page.
class TutorialBehaviour : public engine::Component {
public:
    std::vector<engine::GameObject*> pages;
    int currIndex = 0;
    int prevIndex = 0;

    void NextPage();
    void ClosePage();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowOnly(int index);
};

}  // namespace vexor
