/*
 * Feeds JSON text to the controller and timeline parsers and to the content build, and checks that
 * a refusal says which field is at fault. The controller cases each edit a fresh copy of one good
 * document, which is first shown to parse, so a refusal comes from that edit. The last test writes
 * real files to a temporary folder and builds a good and then a bad catalogue with the animation
 * validators plugged in, expecting the same field paths behind the asset and file names.
 */
#include "engine/animation/animation_content.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animator_controller.h"
#include "engine/animation/timeline.h"
#include "engine/assets/content_builder.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

using Json = nlohmann::json;

void Put(const std::filesystem::path& path, const std::string& text) {
    // Writing a file does not create its folders. Folders that already exist are accepted, so
    // several files can go into one.
    std::filesystem::create_directories(path.parent_path());
    testing::WriteText(path, text);
}

/// A small good controller, which each case below spoils in one way.
Json GoodController() {
    // The cases reach into this by index, so the order of entries matters: transitions[0] has a
    // condition and no exit time, transitions[1] the reverse. The event at 2.0 sits exactly on the
    // end of its 2.0 clip, which must still count as inside.
    return Json::parse(R"({
      "parameters": [{"name": "PoseState", "type": "int", "default": 0}, {"name": "isHide", "type": "trigger"}],
      "clips": [{"name": "idle", "length": 1.0, "loop": true},
                {"name": "pose", "length": 2.0, "events": [{"time": 2.0, "function": "PoseDone"}]}],
      "states": [{"name": "Idle", "clip": "idle"}, {"name": "Pose", "clip": "pose"}],
      "transitions": [
        {"from": "*", "to": "Pose", "conditions": [{"parameter": "PoseState", "mode": "equals", "threshold": 10}]},
        {"from": "Pose", "to": "Idle", "exitTime": 1.0, "duration": 0.2}]
    })");
}

TEST(AnimationContentTest, ControllerFaultsNameTheirField) {
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        // Looked for anywhere in the error, so it may leave out the start of the path, as
        // "threshold: is not a whole number" does.
        const char* message;
    };
    // Some values are chosen for their edge: 2.5 lies past the 2.0 clip, and 1e300 is finite as a
    // double but far beyond a float. Renaming states[1] to "Idle" also leaves both transitions
    // naming a missing "Pose", yet the duplicate name must still be reported.
    const Case cases[] = {
        {"unknown state in a transition", [](Json& c) { c["transitions"][1]["to"] = "Run"; },
         "transitions[1].to: no state \"Run\""},
        {"missing clip", [](Json& c) { c["states"][1]["clip"] = "dance"; }, "states[1].clip: no clip \"dance\""},
        {"no clips at all", [](Json& c) { c.erase("clips"); }, "clips: is missing"},
        {"event outside its clip", [](Json& c) { c["clips"][1]["events"][0]["time"] = 2.5; },
         "clips[1].events[0].time: is outside the clip"},
        {"non-finite length", [](Json& c) { c["clips"][0]["length"] = 1e300; },
         "clips[0].length: is not a finite number"},
        {"zero length", [](Json& c) { c["clips"][0]["length"] = 0; }, "clips[0].length: must be above zero"},
        {"duplicate state", [](Json& c) { c["states"][1]["name"] = "Idle"; },
         "states[1].name: a second state named \"Idle\""},
        {"duplicate parameter", [](Json& c) { c["parameters"][1]["name"] = "PoseState"; },
         "parameters[1].name: a second parameter named \"PoseState\""},
        {"unknown parameter", [](Json& c) { c["transitions"][0]["conditions"][0]["parameter"] = "Pose"; },
         "transitions[0].conditions[0].parameter: no parameter \"Pose\""},
        {"mode unfit for the type", [](Json& c) { c["transitions"][0]["conditions"][0]["mode"] = "if"; },
         "does not suit the number parameter \"PoseState\""},
        {"fractional int threshold", [](Json& c) { c["transitions"][0]["conditions"][0]["threshold"] = 1.5; },
         "threshold: is not a whole number"},
        {"transition that always fires", [](Json& c) { c["transitions"][0].erase("conditions"); },
         "transitions[0]: has neither an exit time nor a condition"},
        {"misspelt member", [](Json& c) { c["states"][0]["speeed"] = 2; }, "states[0].speeed: unknown member"},
        {"unknown default state", [](Json& c) { c["defaultState"] = "Walk"; }, "defaultState: no state \"Walk\""},
        {"two event arguments",
         [](Json& c) {
             c["clips"][1]["events"][0]["int"] = 1;
             c["clips"][1]["events"][0]["string"] = "a";
         },
         "clips[1].events[0]: has more than one argument"},
    };
    std::string error;
    // Stops the test if the unedited document is refused, since the refusals below would then
    // prove nothing about the edits.
    ASSERT_TRUE(ParseAnimatorController(GoodController().dump(), &error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json spoilt = GoodController();
        c.spoil(spoilt);
        // The string is shared by all cases; clearing it keeps an earlier message from satisfying
        // the search.
        error.clear();
        EXPECT_FALSE(ParseAnimatorController(spoilt.dump(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Text cut off inside an array has no field to name, so the whole message is compared. The
    // string still holds the last case's error here, so equality also shows that the parser
    // replaces old text.
    EXPECT_FALSE(ParseAnimatorController("{\"clips\": [", &error));
    EXPECT_EQ(error, "is not valid JSON");
}

TEST(AnimationContentTest, LayersAreOptionalAndKeepTheirOwnStates) {
    Json layered = Json::parse(R"({"clips": [{"name": "a", "length": 1}], "layers": [
        {"name": "Base", "states": [{"name": "Idle", "clip": "a"}]},
        {"name": "Face", "defaultState": "Smile", "states": [{"name": "Blink", "clip": "a"}, {"name": "Smile", "clip": "a"}]}]})");
    std::string error;
    const auto controller = ParseAnimatorController(layered.dump(), &error);
    ASSERT_TRUE(controller) << error;
    ASSERT_EQ(controller->layers.size(), 2u);
    // The default state is kept as a zero-based index within its own layer: "Smile" is the second
    // state of "Face", hence 1.
    EXPECT_EQ(controller->layers[1].defaultState, 1);
    // The lookup stays within the layer asked for. "Smile" exists only in layer 1, so layer 0
    // answers -1.
    EXPECT_EQ(controller->FindState(0, "Smile"), -1);
    // Even an empty top-level list is refused beside "layers": its presence counts, not its
    // content.
    layered["states"] = Json::array();
    EXPECT_FALSE(ParseAnimatorController(layered.dump(), &error));
    EXPECT_NE(error.find("use one form"), std::string::npos) << error;
}

TEST(AnimationContentTest, TimelineFaultsNameTheirField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The mark at 1e39 is also after the end of the 2 second timeline, but it exceeds the float
    // range (about 3.4e38) and must be reported as not finite instead.
    const Case cases[] = {
        {R"({"marks": []})", "duration: is missing"},
        {R"({"duration": -1})", "duration: must be above zero"},
        {R"({"duration": 2, "marks": [{"time": 3, "operation": "IntroMove"}]})", "marks[0].time: is after the end"},
        {R"({"duration": 2, "marks": [{"time": 1e39, "operation": "IntroMove"}]})", "marks[0].time: is not a finite"},
        {R"({"duration": 2, "marks": [{"time": 1}]})", "marks[0].operation: is missing"},
        {R"({"duration": 2, "marks": [{"time": 1, "operation": "A", "int": 1.5}]})", "marks[0].int: is not a whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(ParseTimeline(c.json, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

/// The content build runs these checks on the animation assets it packs, next to its own of meshes.
TEST(AnimationContentTest, TheContentBuildRefusesBadAnimationContentAndMeshesNamingFileAndField) {
    testing::TempFolder temp;
    const auto source = temp / "source";
    Json broken = GoodController();
    // The only difference from good.json, so the build has one fault to report for this file.
    broken["transitions"][1]["from"] = "Jump";
    Put(source / "anim" / "good.json", GoodController().dump());
    Put(source / "anim" / "broken.json", broken.dump());
    Put(source / "anim" / "intro.json", R"({"duration": 3, "marks": [{"time": 1, "operation": "IntroMove"}]})");
    Put(source / "meshes" / "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Put(source / "meshes" / "bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n");
    // Each call overwrites the same catalogue and builds into the same folder, so the second build
    // runs over what the first left there.
    auto build = [&](const Json& assets) {
        Json list;
        list["labels"] = Json::array({Json{{"label", "Models"}, {"assets", assets}}});
        Put(source / "catalogue.json", list.dump());
        ContentBuildOptions options;
        options.sourceFolder = source;
        options.outFolder = temp / "built";
        options.dataValidators = AnimationContentValidators();
        return BuildContent(options);
    };
    const Json good = Json::parse(R"([
        {"name": "PoseAnimator", "kind": "data", "type": "AnimatorController", "file": "anim/good.json"},
        {"name": "Intro", "kind": "data", "type": "Timeline", "file": "anim/intro.json"},
        {"name": "Tri", "kind": "mesh", "file": "meshes/tri.obj"}])");
    const ContentBuildReport ok = build(good);
    // The streamed message is evaluated only on failure, so front() is not called on the empty
    // list of a successful build.
    ASSERT_TRUE(ok.ok) << ok.errors.front();
    EXPECT_EQ(ok.assetCount, 3u);

    const ContentBuildReport bad = build(Json::parse(R"([
        {"name": "PoseAnimator", "kind": "data", "type": "AnimatorController", "file": "anim/broken.json"},
        {"name": "NotATimeline", "kind": "data", "type": "Timeline", "file": "anim/good.json"},
        {"name": "Bad", "kind": "mesh", "file": "meshes/bad.obj"}])"));
    EXPECT_FALSE(bad.ok);
    // One error for each bad asset, in catalogue order: the build carries on after a fault. The
    // assertion also guards the indexing below.
    ASSERT_EQ(bad.errors.size(), 3u);
    EXPECT_NE(bad.errors[0].find("asset \"PoseAnimator\": the file \"anim/broken.json\" is not a valid "
                                 "AnimatorController: transitions[1].from: no state \"Jump\""),
              std::string::npos)
        << bad.errors[0];
    // The file is a valid controller, but the catalogue calls it a Timeline and that type decides
    // the check. The JSON library sorts object keys when dumping, so "clips" comes first in the
    // file and is the member named.
    EXPECT_NE(bad.errors[1].find("\"anim/good.json\" is not a valid Timeline: clips: unknown member"),
              std::string::npos)
        << bad.errors[1];
    EXPECT_NE(bad.errors[2].find("asset \"Bad\": the file \"meshes/bad.obj\" is not a usable OBJ mesh: line 4: the "
                                 "position index 4 is out of range"),
              std::string::npos)
        << bad.errors[2];
}

}  // namespace
}  // namespace engine
