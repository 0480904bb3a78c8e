#pragma once

#include "engine/core/component.h"

namespace engine {

/// Clips the drawing of its object's branch (the object itself included) to the object's `UIRect`, the way a
/// scroll view's viewport hides the content scrolled out of it. Masks nest: the visible part is the
/// intersection. A disabled mask clips nothing. Clipping is drawing only: hit tests are the controls' own.
class UIRectMask : public Component {};

}  // namespace engine
