#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace engine {

/// The built-in shapes a model can be made of, each of unit size centred on its object (a plane is 10 x 10 on
/// the ground, a quad 1 x 1 facing -z, a capsule and a cylinder 2 high).
enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

/// Draws a mesh at its object's world matrix: a content mesh when `meshKey` is set, else the primitive, with one
/// material colour and an optional texture. Set by templates, so content decides what a model looks like.
class MeshRenderer : public Component {
public:
    PrimitiveType primitive = PrimitiveType::Cube;
    /// The content mesh to draw instead of the primitive (empty: the primitive).
    std::string meshKey;
    Color color = Color::White();
    /// The texture on the material (empty: plain colour).
    std::string textureKey;
    /// Hidden meshes stay in the scene (bounds, colliders) but are not drawn.
    bool visible = true;
};

}  // namespace engine
