#pragma once

#include <string_view>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace vexor {

class CharacterPoseController;

/// Places the loaded pose model `cid` + "_POSE" under `container` at local zero and answers its pose display.
/// A model built without an animator gets the shared pose animator ("PoseModelAnimator") when content has it; the
/// pose display sits on the animator's object, where the clips' events arrive. A missing or unusable model is
/// logged as a content error and answers null: the game plays on without a robot on screen.
CharacterPoseController* PlacePoseModel(engine::Component& owner, std::string_view cid, engine::GameObject* container);

}  // namespace vexor
