/*
 * Builds the robot's pose model from a loaded template and makes sure a pose controller sits
 * beside its animator. The steps depend on each other: template, instance, animator, then the
 * controller on the object that holds the animator.
 */
#include "game/gym/pose_model.h"

#include <string>

#include "engine/animation/animation_library.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "game/core/game_master.h"
#include "game/gym/character_pose_controller.h"

namespace vexor {

CharacterPoseController* PlacePoseModel(engine::Component& owner, std::string_view cid, engine::GameObject* container) {
    engine::Runtime& rt = owner.runtime();
    // For example, the id "R1" looks up "R1_POSE", which also names the new object.
    const std::string key = std::string(cid) + "_POSE";
    const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
    const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    if (!model) {
        rt.log().Error("content error: no pose model \"" + key + "\" is loaded");
        return nullptr;
    }
    engine::GameObject* root =
        rt.Instantiate(engine::TemplateData{model->templateName, key, model->data}, {}, {}, container, key);
    if (!root) return nullptr;
    root->transform().SetLocalPosition({0, 0, 0});
    auto* animator = root->GetComponentInChildren<engine::Animator>(true);
    if (!animator) {
        // Without the library or its controller the model stays without an animator; the pose
        // controller then goes on the root with a null animator.
        const auto* library = rt.FindService<engine::AnimationLibrary>();
        if (auto controller = library ? library->FindController("PoseModelAnimator") : nullptr)
            animator = root->AddComponent<engine::Animator>(std::move(controller));
    }
    engine::GameObject& host = animator ? animator->gameObject() : *root;
    auto* pose = host.GetComponent<CharacterPoseController>();
    // A controller already on the model is reused, so there are never two on the host from here.
    if (!pose) pose = host.AddComponent<CharacterPoseController>();
    pose->animator = animator;
    return pose;
}

}  // namespace vexor
