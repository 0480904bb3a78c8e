#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/color.h"
#include "engine/ui/ui_text.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// The look every scene shares: the screen it is laid out for, its colours and type sizes, and helpers that give
/// the scene builders' elements their places. Positions are from the parent's centre unless a helper says
/// otherwise; the screen is 1280 x 720 units, drawn scaled to any window.
namespace style {

inline constexpr engine::Vec2 kScreen{1280, 720};

inline constexpr engine::Color kSky{0.16f, 0.35f, 0.78f, 1};        // backgrounds
inline constexpr engine::Color kNight{0.09f, 0.12f, 0.34f, 1};      // curtains, dark bands
inline constexpr engine::Color kPanel{0.98f, 0.96f, 0.90f, 1};      // cards and windows
inline constexpr engine::Color kSun{1.00f, 0.78f, 0.16f, 1};        // main buttons, titles
inline constexpr engine::Color kLeaf{0.30f, 0.74f, 0.36f, 1};       // OK, play
inline constexpr engine::Color kBerry{0.90f, 0.32f, 0.40f, 1};      // back, cancel
inline constexpr engine::Color kInk{0.14f, 0.12f, 0.24f, 1};        // text on light
inline constexpr engine::Color kField{1, 1, 1, 1};                  // input fields
inline constexpr engine::Color kShade{0.03f, 0.04f, 0.12f, 0.65f};  // behind dialogs

/// A root rect as the whole screen: lower-left corner at the origin, 1280 x 720.
void FitScreen(engine::GameObject* root);
/// Stretches a rect over its whole parent.
void Fill(engine::GameObject* object);
/// Size and place from the parent's centre; adds the rect when missing.
void Place(engine::GameObject* object, engine::Vec2 position, engine::Vec2 size);
/// A plain coloured picture on the object (added when missing).
void Paint(engine::GameObject* object, engine::Color color);
/// A label's type: size, colour and alignment; a label without a rect gets one over its whole parent.
void Type(engine::GameObject* object, float size, engine::Color color,
          engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter);
/// A button's face and its "Label" child's type.
void Button(engine::GameObject* button, engine::Color face, float fontSize = 28, engine::Color text = kInk);
/// A full-screen coloured backdrop as the first thing drawn under `parent`: made before the parent's other
/// children, so call it first.
engine::GameObject* Backdrop(engine::Runtime& runtime, engine::GameObject* parent, engine::Color color);
/// The shared information window (dialog) built by its behaviour: centred card, shade, text and buttons.
void InformationWindow(engine::GameObject* root);
/// The scene curtain built by the closure behaviours: a dark full-screen panel with its texts centred.
void Curtain(engine::GameObject* curtain);

}  // namespace style
}  // namespace vexor
