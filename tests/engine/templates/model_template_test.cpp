/*
 * Builds game objects from templates whose shape is given as JSON data, and checks both the result
 * and the error messages. Instantiate hands a template's data and asset key to its builder and
 * marks the new object with where it came from. The "Model" template turns the JSON into a tree of
 * objects and asks ComponentFactories to make the components, while animator controllers come from
 * AnimationLibrary. The fixture therefore loads the controller and registers the factories and the
 * template before a test calls Make.
 */
#include "engine/templates/model_template.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_library.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/template_instance.h"
#include "engine/templates/component_factories.h"

namespace engine {
namespace {

/// Counts the pose-done events of the model part it sits on.
class PoseEvents : public Component, public INamedEventReceiver {
public:
    int done = 0;
    bool OnNamedEvent(const NamedEvent& event) override {
        // The comparison yields 0 or 1, so events with another function name leave the count
        // alone.
        done += event.function == "PoseDone";
        return true;
    }
};

TEST(TemplateDataTest, ABuilderGetsItsAssetsDataAndTheInstanceKnowsWhereItCameFrom) {
    Runtime rt;
    std::string seenData;
    std::string seenKey;
    // Naming DataTemplateBuilder marks this as the form that receives data, since RegisterTemplate
    // also accepts a builder taking just the runtime, like "Crate" below.
    rt.RegisterTemplate("PoseModel", DataTemplateBuilder([&](Runtime& r, const TemplateData& data) {
                            seenData = data.data;
                            seenKey = data.assetKey;
                            return r.CreateGameObject("Pose");
                        }));
    GameObject* made = rt.Instantiate(TemplateData{"PoseModel", "VXR_UNIT_A_POSE", R"({"colour": "blue"})"},
                                      Vec3{1, 0, 0}, {}, nullptr, "VXR_UNIT_A_POSE");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seenData, R"({"colour": "blue"})");
    EXPECT_EQ(seenKey, "VXR_UNIT_A_POSE");
    // The builder returned a bare object, so this component was added by Instantiate itself.
    const auto* origin = made->GetComponent<TemplateInstance>();
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->templateName(), "PoseModel");
    EXPECT_EQ(origin->assetKey(), "VXR_UNIT_A_POSE");

    // By name from code: no asset, no data; builders of the older form are unchanged.
    rt.RegisterTemplate("Crate", [](Runtime& r) { return r.CreateGameObject("Crate"); });
    GameObject* crate = rt.Instantiate("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetComponent<TemplateInstance>()->templateName(), "Crate");
    EXPECT_EQ(crate->GetComponent<TemplateInstance>()->assetKey(), "");
    // Runs the data builder a second time without data, which overwrites seenData; the next check
    // relies on that.
    EXPECT_EQ(rt.Instantiate("PoseModel")->GetComponent<TemplateInstance>()->assetKey(), "");
    EXPECT_TRUE(seenData.empty());
}

class ModelTemplateTest : public ::testing::Test {
protected:
    // Uses EXPECT because the fatal ASSERT macros return from the function and cannot be used in a
    // constructor. The "cheer" clip has its event at 0.5, exactly its length, so the tests also
    // cover an event on the last instant of a clip that does not loop.
    ModelTemplateTest() {
        std::string error;
        auto& library = rt.AddService<AnimationLibrary>();
        EXPECT_TRUE(library.LoadController("POSE_ANIM", R"({
            "parameters": [{"name": "PoseState", "type": "int"}],
            "clips": [{"name": "idle", "length": 1, "loop": true},
                      {"name": "cheer", "length": 0.5, "events": [{"time": 0.5, "function": "PoseDone"}]}],
            "states": [{"name": "Idle", "clip": "idle"}, {"name": "Cheer", "clip": "cheer"}],
            "transitions": [{"from": "*", "to": "Cheer",
                             "conditions": [{"parameter": "PoseState", "mode": "equals", "threshold": 10}]}]})",
                                           &error))
            << error;
        RegisterAnimationComponents(rt.AddService<ComponentFactories>());
        RegisterModelTemplate(rt);
    }
    // Turns the model back into text because the template takes its data as text and parses it
    // itself. Malformed JSON therefore cannot be tested through this helper.
    GameObject* Make(const nlohmann::json& model, const char* key = "VXR_UNIT_A_POSE") {
        const std::string text = model.dump();
        return rt.Instantiate(TemplateData{"Model", key, text});
    }

    Runtime rt;
};

/// A pose model: a tagged root, a posed body with an animator and an event counter, a head, a hidden shadow.
constexpr const char* kPoseModel = R"({
    "tag": "Player", "layer": 8,
    "children": [
      {"name": "Body", "position": [0, 1.5, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"type": "Animator", "controller": "POSE_ANIM"}, {"type": "PoseCounter"}],
       "children": [{"name": "Head", "tag": "Head", "position": [0, 1, 0]}]},
      {"name": "Shadow", "active": false}]})";

TEST_F(ModelTemplateTest, ContentDescribesTheTreeItsPosesAndComponents) {
    GameObject* root = Make(nlohmann::json::parse(kPoseModel));
    // "PoseCounter" is unknown until registered: nothing was built and the fault names template, asset and node.
    EXPECT_EQ(root, nullptr);
    // Components are counted from 1 in messages: the Animator is 1 and "PoseCounter" is 2.
    EXPECT_TRUE(
        rt.log().Contains("cannot build the template \"Model\" of asset \"VXR_UNIT_A_POSE\": "
                          "VXR_UNIT_A_POSE/Body, component 2: unknown component type \"PoseCounter\"",
                          LogLevel::Error));
    // Checked without a Step in between, so an unknown type must be found before objects are left
    // behind; a refusal by the factory itself is checked after a Step, at the end of
    // BadDescriptionsAreRefusedNamingTheNode.
    EXPECT_TRUE(rt.Objects().empty());

    rt.Service<ComponentFactories>().Register("PoseCounter", [](GameObject& o, const nlohmann::json&, std::string&) {
        o.AddComponent<PoseEvents>();
        return true;
    });
    root = Make(nlohmann::json::parse(kPoseModel));
    ASSERT_NE(root, nullptr);
    // The model gives its root no name, so the root takes the asset key.
    EXPECT_EQ(root->name(), "VXR_UNIT_A_POSE");
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 8);
    GameObject* body = root->Find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(body->transform().localScale().x, 2.0f);
    // A quarter turn about y sends local +z to world +x.
    const Vec3 ahead = body->transform().TransformPoint({0, 0, 1});
    EXPECT_NEAR(ahead.x, 2.0f, 1e-5);
    EXPECT_NEAR(ahead.z, 0.0f, 1e-5);
    EXPECT_EQ(root->Find("Body/Head")->tag(), "Head");
    // Find must return inactive children too, or this would dereference null.
    EXPECT_FALSE(root->Find("Shadow")->activeSelf());

    // The animator made from the controller key runs, and its events reach the part's components.
    auto* animator = body->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    animator->SetInteger("PoseState", 10);
    // Five steps make 0.625 seconds, enough to pass the event at 0.5. PoseState stays 10
    // meanwhile, so the transition from "*" still has its condition met; if it restarted "Cheer"
    // on each step, the clip would not get to its event and the count would be 0.
    for (int i = 0; i < 5; ++i)
        rt.Step(0.125);
    EXPECT_EQ(body->GetComponent<PoseEvents>()->done, 1);
}

TEST_F(ModelTemplateTest, ContentTheLibraryDoesNotHoldIsAskedOfItsSource) {
    auto& library = rt.Service<AnimationLibrary>();
    const auto loaded = library.FindController("POSE_ANIM");
    // Serves the already loaded controller under a key the library does not hold, and null for
    // other keys.
    library.SetControllerSource([&](std::string_view key) { return key == "LOADED_ANIM" ? loaded : nullptr; });
    GameObject* root =
        Make(nlohmann::json::parse(R"({"components": [{"type": "Animator", "controller": "LOADED_ANIM"}]})"));
    ASSERT_NE(root, nullptr);
    // Compares addresses: the animator must use the very controller the source returned.
    EXPECT_EQ(root->GetComponent<Animator>()->controller(), loaded.get());
}

TEST_F(ModelTemplateTest, BadDescriptionsAreRefusedNamingTheNode) {
    struct Case {
        const char* model;
        const char* message;
    };
    // The number 1e39 is finite as a double but beyond the float maximum of about 3.4e38, so it
    // must be caught on narrowing. Messages from the model itself carry the node's path, and those
    // about a component carry its position counted from 1.
    const Case cases[] = {
        {R"({"children": [{"name": "Arm", "position": [0, 1e39, 0]}]})",
         "VXR_UNIT_A_POSE/Arm: \"position\" holds a non-finite number"},
        {R"({"children": [{"name": "Arm", "rotation": [0, 1]}]})",
         "VXR_UNIT_A_POSE/Arm: \"rotation\" is not an array of 3 numbers"},
        {R"({"layer": 40})", "VXR_UNIT_A_POSE: \"layer\" is not a layer number from 0 to 31"},
        {R"({"colour": "red"})", "VXR_UNIT_A_POSE: unknown member \"colour\""},
        {R"({"components": [{"controller": "POSE_ANIM"}]})", "component 1: needs a \"type\" name"},
        {R"({"components": [{"type": "Animator", "controller": "RUN_ANIM"}]})",
         "component 1: no animator controller \"RUN_ANIM\" is loaded"},
        {R"({"components": [{"type": "Animator", "controller": "POSE_ANIM", "updateMode": "fast"}]})",
         "\"updateMode\" is not one of: normal unscaledTime"},
        {R"({"components": [{"type": "TimelinePlayer", "timeline": "INTRO"}]})", "no timeline \"INTRO\" is loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(Make(nlohmann::json::parse(c.model)), nullptr);
        // The runtime and its log are shared by the whole loop, so a new row needs a message that
        // no earlier row produces.
        EXPECT_TRUE(rt.log().Contains(c.message, LogLevel::Error)) << c.message;
    }
    // Calls Instantiate directly, since Make accepts parsed JSON only.
    EXPECT_EQ(rt.Instantiate(TemplateData{"Model", "X", "{not json"}), nullptr);
    EXPECT_TRUE(rt.log().Contains("cannot build the template \"Model\" of asset \"X\": its data is not JSON"));
    // A factory refusing its entry takes away what was already made of the tree.
    rt.Step(0.125);
    EXPECT_TRUE(rt.Objects().empty());
}

}  // namespace
}  // namespace engine
