#pragma once

#include "engine/core/component.h"

namespace engine {

class GameObject;

/// A vertical list: `UpdateTable` stacks the children of its object by their `UIRect`s.
///
/// Every child in order is placed at x 0 and at y = a running sum, to which each child adds its height times
/// (1 - its pivot's y) and each child after the first adds `offset` too; with `down` the sums run downward
/// (negative y). Children without a `UIRect` are skipped.
class UITable : public Component {
public:
    float offset = 0;
    bool down = false;

    /// Gives `newItem` (when not null) a scale of 1, as a freshly parented item may carry another, then lays out.
    void UpdateTable(GameObject* newItem = nullptr);
};

}  // namespace engine
