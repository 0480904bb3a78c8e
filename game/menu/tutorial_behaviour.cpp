/*
 * Steps through a list of page objects, where null entries are skipped but still count as pages.
 */
#include "game/menu/tutorial_behaviour.h"

#include "engine/core/game_object.h"

namespace vexor {

void TutorialBehaviour::ShowOnly(int index) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i]) pages[i]->SetActive(static_cast<int>(i) == index);
}

void TutorialBehaviour::OnEnable() {
    currIndex = prevIndex = 0;
    ShowOnly(0);
}

void TutorialBehaviour::OnDisable() {
    ShowOnly(-1);
}

void TutorialBehaviour::NextPage() {
    // An empty list closes at once, since 0 + 1 >= 0; with three pages, the call at index 2
    // closes.
    if (currIndex + 1 >= static_cast<int>(pages.size())) {
        ClosePage();
        return;
    }
    prevIndex = currIndex++;
    if (pages[currIndex]) pages[currIndex]->SetActive(true);
    if (pages[prevIndex]) pages[prevIndex]->SetActive(false);
}

void TutorialBehaviour::ClosePage() {
    gameObject().SetActive(false);
}

}  // namespace vexor
