#pragma once

#include <vector>

#include "engine/render/draw_snapshot.h"

namespace engine {

class Runtime;

/// Fills `out` with the UI tree's draw list, in draw order (see `DrawSnapshot`), reusing the items already in it.
/// A scroll view (`PageSnapper`) clips its content to its rect like a `UIRectMask` does.
void FillUIDrawList(const Runtime& runtime, std::vector<UIDraw>& out);

}  // namespace engine
