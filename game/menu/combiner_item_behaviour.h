#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Runtime;
class UIImage;
}  // namespace engine

namespace vexor {

/// One page of the combiner panel: the combined robot's card and, once it is formed, the milk glass of its energy.
class CombinerItemBehaviour : public engine::Component {
public:
    engine::UIImage* cardImage = nullptr;
    engine::UIImage* susuImage = nullptr;

    /// Builds an item named `name` under `parent`: "Card" and "Susu".
    static CombinerItemBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent, const std::string& name);

    /// The card picture; an empty `susu` hides the milk glass.
    void Setup(std::string card, std::string susu);
};

}  // namespace vexor
