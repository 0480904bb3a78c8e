#pragma once

#include <vector>

#include "engine/render/draw_snapshot.h"

namespace engine {

class Runtime;

/// Appends the UI tree's draw list, in draw order (see `DrawSnapshot`). A scroll view (`PageSnapper`) clips its
/// content to its rect like a `UIRectMask` does.
void AppendUIDrawList(const Runtime& runtime, std::vector<UIDraw>& out);

}  // namespace engine
