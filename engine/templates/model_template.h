#pragma once

#include <string>

namespace engine {

class GameObject;
class Runtime;
struct TemplateData;

/// Builds an object tree described by template data, so content rather than code says what a model is:
///
/// {"name": "Robot", "tag": "Player", "layer": 8, "active": true,
///  "position": [x, y, z], "rotation": [x, y, z] (Euler degrees, applied z, x, then y), "scale": [x, y, z],
///  "components": [{"type": "Animator", "controller": "ROBOT_ANIM"}, ...],
///  "children": [{"name": "Body", ...}, ...]}
///
/// Every member is optional; poses are local to the parent. The root is named after the node, else the asset, else
/// the template. Component entries go to the runtime's `ComponentFactories` by type. The whole description is
/// checked before any object is made; a fault (bad member, non-finite number, unknown component type, a factory
/// that refuses its entry) is logged as an error naming the template, the asset and the node path, and nothing is
/// built.
GameObject* BuildModel(Runtime& runtime, const TemplateData& data);

/// Registers `BuildModel` as the template `name`.
void RegisterModelTemplate(Runtime& runtime, std::string name = "Model");

}  // namespace engine
