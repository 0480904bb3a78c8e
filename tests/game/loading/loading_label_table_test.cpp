/*
 * Pins the loading rules that can be checked without running a scene, as tables of inputs and
 * expected results. They cover which label groups a target scene checks and loads, which failure
 * dialogs offer a way back, how progress is rounded to a percentage, and which curtain quote lists
 * are accepted. Each test calls static functions and compares their results, so the rows share no
 * state and their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/loading/curtain_quotes.h"
#include "game/loading/loading_closure_behaviour.h"
#include "game/loading/loading_dialogs.h"
#include "game/loading/loading_label_table.h"
#include "game/scenes/scene_names.h"

namespace vexor::testing {
namespace {

using Strings = std::vector<std::string>;

TEST(LoadingLabelTable, EveryTargetHasItsGroupsAndFlags) {
    // Three different values, so that a mixed-up selection shows in the rows. The first also
    // yields the pose label: "VXR_A" becomes "VXR_A_POSE".
    const LabelSelection pick{"VXR_A", "IMG_A", "IMG_A_LARGE"};
    struct Row {
        const char* scene;
        // Groups whose download size is asked for before loading; empty means the target has no
        // size check.
        Strings check;
        // Index into the game master's checkedUpdate of the flag that, once set, skips the size
        // check; -1 for none.
        int checkFlag;
        // Index of the flag set after a download, or -1. ScanKivets_Scene reads flag 0 but sets
        // none, so its download cannot make the main menu skip its own check.
        int doneFlag;
        // Order matters here: when two groups hold an asset of the same name, the one loaded first
        // stays in the registry. The menu therefore lists Vexor3D_Pose ahead of its own group.
        Strings load;
    };
    // The level rows also check the groups of the mini game entered from them.
    // VexorCoreGame_Level1 checks Vexor3D_RacingCar and VexorMiniGame_CityRace, and the CityRace
    // row has no check of its own. An unknown name such as NoSuch_Scene gives empty lists and -1
    // for both flags.
    const Row rows[] = {
        {"MainMenu_Scene", {"MainMenu_Scene", "Vexor3D_Pose"}, 0, 0, {"Vexor3D_Pose", "MainMenu_Scene"}},
        {"ScanKivets_Scene", {"ScanKivets_Scene"}, 0, -1, {"ScanKivets_Scene"}},
        {"FunZone_Scene", {"FunZone_Scene"}, 1, 1, {"FunZone_Scene"}},
        {"ScanPoster_Scene", {"ScanPoster_Scene"}, 2, 2, {"ScanPoster_Scene"}},
        {"VexorCoreGame_Level1",
         {"VXR_A", "Vexor3D_RacingCar", "VexorCoreGame_Level1", "VexorMiniGame_CityRace"},
         3,
         3,
         {"VexorCoreGame_Level1", "VXR_A", "IMG_A", "IMG_A_LARGE"}},
        {"VexorCoreGame_Level2",
         {"VXR_A", "VexorCoreGame_Level2", "VexorMiniGame_Colloseum"},
         4,
         4,
         {"VexorCoreGame_Level2", "VXR_A", "IMG_A", "IMG_A_LARGE"}},
        {"VexorCoreGame_Level3",
         {"VXR_A", "VexorCoreGame_Level3", "VexorMiniGame_AcrobaticRace"},
         5,
         5,
         {"VexorCoreGame_Level3", "VXR_A", "IMG_A", "IMG_A_LARGE"}},
        {"VexorMiniGame_CityRace",
         {},
         -1,
         -1,
         {"Vexor_Frames", "Vexor3D_RacingCar", "VexorMiniGame_CityRace", "IMG_A", "IMG_A_LARGE"}},
        {"VexorMiniGame_AcrobaticRace",
         {},
         -1,
         -1,
         {"Vexor_Frames", "VexorMiniGame_AcrobaticRace", "IMG_A", "IMG_A_LARGE"}},
        {"VexorMiniGame_Colloseum", {}, -1, -1, {"VexorMiniGame_Colloseum", "VXR_A", "IMG_A", "IMG_A_LARGE"}},
        {"BrivantaGym_VexorDance", {}, -1, -1, {"VXR_A_POSE", "IMG_A_LARGE", "IMG_A", "BrivantaGym_VexorDance"}},
        {"BrivantaGym_VexorPumpUp", {}, -1, -1, {"VXR_A_POSE", "IMG_A_LARGE", "IMG_A", "BrivantaGym_VexorPumpUp"}},
        {"BrivantaGym_VexorChainReaction", {}, -1, -1, {"IMG_A_LARGE", "IMG_A", "BrivantaGym_VexorChainReaction"}},
        {"VexorCoreGame_FinalBattle", {}, -1, -1, {"VexorCoreGame_FinalBattle", "VXR_A", "IMG_A", "IMG_A_LARGE"}},
        {"VexorMiniGame_Glider", {}, -1, -1, {"VexorMiniGame_Glider"}},
        {"StartUp_Scene", {}, -1, -1, {}},
        {"Login_Scene", {}, -1, -1, {}},
        {"Loading_Scene", {}, -1, -1, {}},
        {"NoSuch_Scene", {}, -1, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        EXPECT_EQ(LoadingLabelTable::SizeCheckLabels(row.scene, pick), row.check);
        EXPECT_EQ(LoadingLabelTable::CheckFlag(row.scene), row.checkFlag);
        EXPECT_EQ(LoadingLabelTable::DoneFlag(row.scene), row.doneFlag);
        EXPECT_EQ(LoadingLabelTable::LoadLabels(row.scene, pick), row.load);
    }
    // Every scene of the game is one of the rows.
    for (const SceneEntry& scene : kGameScenes) {
        // A scene added to kGameScenes without a row above fails here, so its groups and flags
        // have to be decided.
        const bool listed =
            std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return r.scene == scene.name; });
        EXPECT_TRUE(listed) << scene.name;
    }
}

TEST(LoadingDialogs, ABackButtonOnlyWhereThereIsSomewhereToGoBack) {
    using F = LoadingFailure;
    struct Row {
        F failure;
        const char* prev;
        const char* next;
        // Whether the main menu's groups were completed before.
        bool menuDone;
        bool hasB;
    };
    // For a size query or a download, the scene left decides: Login_Scene and StartUp_Scene give
    // no way back, even with menuDone set. For a bulk load, the target decides: only a load of
    // MainMenu_Scene with menuDone false loses the button, whichever scene came before.
    const Row rows[] = {
        {F::SizeQuery, "Login_Scene", "MainMenu_Scene", false, false},
        {F::SizeQuery, "StartUp_Scene", "MainMenu_Scene", true, false},
        {F::SizeQuery, "MainMenu_Scene", "FunZone_Scene", true, true},
        {F::Download, "Login_Scene", "MainMenu_Scene", false, false},
        {F::Download, "VexorCoreGame_Level1", "MainMenu_Scene", false, true},
        {F::BulkLoad, "Login_Scene", "MainMenu_Scene", false, false},
        {F::BulkLoad, "Login_Scene", "MainMenu_Scene", true, true},
        {F::BulkLoad, "FunZone_Scene", "MainMenu_Scene", false, false},
        {F::BulkLoad, "Login_Scene", "FunZone_Scene", false, true},
    };
    for (const Row& row : rows) {
        const LoadingDialog d = LoadingDialogs::Failure(row.failure, row.prev, row.next, row.menuDone);
        SCOPED_TRACE(d.text + " from " + row.prev);
        EXPECT_EQ(!d.buttonB.empty(), row.hasB);
        if (row.hasB) {
            EXPECT_EQ(d.buttonB, "Cancel");
        }
        // The id tells the kinds of failure apart: 2 for a failed load, 1 for a failed size query
        // or download.
        EXPECT_EQ(d.questionID, row.failure == F::BulkLoad ? 2 : 1);
    }
}

TEST(LoadingClosure, PercentRoundsHalvesToTheEvenNeighbour) {
    struct Row {
        float fraction;
        const char* text;
    };
    // The eighths are exact in binary, so they give true ties: 0.125 is 12.5 and goes down to 12,
    // while 0.375 is 37.5 and goes up to 38. The text can read "100%" before the end, as 0.996
    // shows.
    for (const Row row :
         {Row{0, "0%"}, Row{0.125f, "12%"}, Row{0.375f, "38%"}, Row{0.625f, "62%"}, Row{0.875f, "88%"},
          Row{0.0078125f, "1%"}, Row{0.5f, "50%"}, Row{0.996f, "100%"}, Row{1, "100%"}, Row{0.4f, "40%"}})
        EXPECT_EQ(LoadingClosureBehaviour::PercentText(row.fraction), row.text) << row.fraction;
}

TEST(CurtainQuotes, TheShippedListReadsAndFaultsAreNamed) {
    EXPECT_GE(CurtainQuotes::Builtin().quotes().size(), 5u);
    struct Row {
        const char* json;
        const char* fault;
    };
    // The raw strings leave \n to the JSON parser, so that quote is valid JSON and fails for its
    // line break. The last row is an ordinary literal because it needs the real byte 0xff, which
    // cannot occur in UTF-8; the text then fails as a whole.
    for (const Row row :
         {Row{"[]", "must be a JSON object"}, Row{R"({"quotes": []})", "1 to 100"},
          Row{R"({"quotes": ["a", "a"]})", "repeats"}, Row{R"({"quotes": ["a\nb"]})", "one line"},
          Row{R"({"quotes": ["   "]})", "one line"}, Row{R"({"quotes": [3]})", "not a text"},
          Row{R"({"quotes": ["a"], "extra": 1})", "unknown member"}, Row{"{\"quotes\": [\"\xff\"]}", "JSON object"}}) {
        std::string error;
        EXPECT_FALSE(CurtainQuotes::FromJson(row.json, &error)) << row.json;
        EXPECT_NE(error.find(row.fault), std::string::npos) << error;
    }
    // One character over the limit is refused, and the wide quote below sits exactly on it, so
    // together they fix the limit as inclusive.
    std::string longQuote(CurtainQuotes::kMaxCharacters + 1, 'a');
    EXPECT_FALSE(CurtainQuotes::FromJson(R"({"quotes": [")" + longQuote + "\"]}"));
    // Characters, not bytes: 120 two-byte letters fit.
    std::string wide;
    for (std::size_t i = 0; i < CurtainQuotes::kMaxCharacters; ++i)
        wide += "\xc3\xa9";
    EXPECT_TRUE(CurtainQuotes::FromJson(R"({"quotes": [")" + wide + "\"]}"));
}

}  // namespace
}  // namespace vexor::testing
