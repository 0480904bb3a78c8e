/*
 * Stacks the direct children along y in one pass, carrying a running sum from child to child.
 */
#include "engine/ui/ui_table.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void UITable::UpdateTable(GameObject* newItem) {
    if (newItem && !newItem->IsDestroyed()) newItem->transform().SetLocalScale(Vec3::One());
    float sum = 0;
    bool first = true;
    for (GameObject* child : gameObject().children()) {
        if (child->IsDestroyed()) continue;
        auto* rect = child->GetComponent<UIRect>();
        if (!rect) continue;
        if (!first) sum += offset;
        first = false;
        // With pivot y 0, offset 5 and heights 40 and 20, the sums are 40 and 65.
        sum += rect->Size().y * (1 - rect->pivot().y);
        rect->SetAnchoredPosition({0, down ? -sum : sum});
    }
}

}  // namespace engine
