/*
 * Pins down the table of notification names and the DvName type behind it. The first tests walk
 * DvMessageCenter::All() and check the number, order, uniqueness and text of the constants; the
 * next builds names from pieces at run time and expects them to equal the constants. The last
 * shows why that works: equal texts share one entry in a table that keeps its own copy.
 */
#include "game/core/dv_message_center.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace vexor {
namespace {

TEST(DvMessageCenterTest, ConstantsAreDistinctAndInTheirOrder) {
    const auto& all = DvMessageCenter::All();
    // Adding or removing a constant means changing this number, and the positions below if it
    // comes before them.
    ASSERT_EQ(all.size(), 137u);
    // Sets drop duplicates, so a size equal to the table's proves that no member name and no value
    // occurs twice.
    std::set<std::string_view> members;
    std::set<DvName> values;
    for (const auto& entry : all) {
        members.insert(entry.member);
        values.insert(entry.value);
        EXPECT_FALSE(entry.value.IsEmpty()) << entry.member;
    }
    EXPECT_EQ(members.size(), all.size());
    EXPECT_EQ(values.size(), all.size());

    EXPECT_EQ(all.front().member, "DATA_INIT_READY");
    // Positions count from 0, so this is the fourteenth entry. These samples catch an insertion or
    // a swap that the count and the sets would not notice.
    EXPECT_EQ(all[13].member, "CAMERA_CHANGE_MODE");
    EXPECT_EQ(all[47].member, "VB_INPUT_MNGR_RAW_AXIS");
    EXPECT_EQ(all.back().member, "VEXORHILL_SPAWN_PARTICLE");
    EXPECT_EQ(all.back().value, DvMessageCenter::VEXORHILL_SPAWN_PARTICLE);
}

TEST(DvMessageCenterTest, ValuesAreTheMemberNamesExceptThirteen) {
    // Maps a member's name to the text it really carries. Code that composes or looks up a name by
    // text has to use the right-hand one: "PAUSE_MOVEMENT" finds DISABLE_MOVEMENT, its member name
    // does not.
    const std::map<std::string_view, std::string_view> differing = {
        {"CAMERA_CHANGE_MODE", "RESET_FREELOOK_CAMERA"},
        {"DISABLE_MOVEMENT", "PAUSE_MOVEMENT"},
        {"UIBUTTON_DECKITEM_SELECTED", "UIBUTTON_DECK_DETAILSELECTED"},
        {"VB_INPUT_MNGR_RAW_AXIS", "VB_INPUT_MGR_RAW_AXIS"},
        {"HACKNSLASH_BROADCAST_MAINCAMERA_TRANS", "HACKNSLASH_BROADCAST_MAINCAMERA_FORWARD"},
        {"HACKNSLASH_BROADCAST_NEARENEMY_COUNT", "HACKNSLASH_GET_NEAR_ENEMY_COUNT"},
        {"HACKNSLASH_BROADCAST_CHANGE_LEVEL", "HACKNSLASH_CHANGE_LEVEL"},
        {"HACKNSLASH_PLAYER_SETUP", "HACKNSLASH_PLAYER_SPAWN"},
        {"HACKNSLASH_BATTLE_PLAYER_DELTA_HP", "HACKNSLASH_BATTLE_PLAYER_REMAIN_HP"},
        {"HACKNSLASH_AISTATE_CROWD_POS", "HACKNSLASH_CROWD_POS"},
        {"HACKNSLASH_AISTATE_PLAYER_FOUND", "HACKNSLASH_AI_PLAYER_FOUND"},
        {"HACKNSLASH_AISTATE_PLAYER_LOST", "HACKNSLASH_PLAYER_LOST"},
        {"VEXORCHAIN_PIECE_ISUSED", "VEXORCHAIN_PIECE_INPOSITION"},
    };
    // Counts the exceptions met in the table. Without it, a misspelt or outdated key in the map
    // would go unnoticed, as it would match no member.
    std::size_t seen = 0;
    for (const auto& entry : DvMessageCenter::All()) {
        auto it = differing.find(entry.member);
        if (it != differing.end()) ++seen;
        EXPECT_EQ(entry.value.Text(), it != differing.end() ? it->second : entry.member) << entry.member;
    }
    EXPECT_EQ(seen, differing.size());
    EXPECT_EQ(DvMessageCenter::DISABLE_MOVEMENT.Text(), "PAUSE_MOVEMENT");
}

TEST(DvMessageCenterTest, ComposedNamesMatchTheConstants) {
    struct Case {
        std::string composed;
        DvName constant;
    };
    // Paired by index with buttonConstants: both lists hold nine entries and have to keep the same
    // order.
    const std::string buttonKinds[] = {"BACK_BUTTON",       "CHANGE_SCENE",      "MAINMENU_CHPANEL",
                                       "SETTING_BGM_VALUE", "SETTING_SFX_VALUE", "GAMEPARAM_SELECT",
                                       "GAMESTATE_CHANGE",  "PAUSE_BUTTON",      "MINI_MAP"};
    const DvName buttonConstants[] = {
        DvMessageCenter::UIBUTTON_BACK_BUTTON,       DvMessageCenter::UIBUTTON_CHANGE_SCENE,
        DvMessageCenter::UIBUTTON_MAINMENU_CHPANEL,  DvMessageCenter::UIBUTTON_SETTING_BGM_VALUE,
        DvMessageCenter::UIBUTTON_SETTING_SFX_VALUE, DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT,
        DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE,  DvMessageCenter::UIBUTTON_PAUSE_BUTTON,
        DvMessageCenter::UIBUTTON_MINI_MAP};
    std::vector<Case> cases;
    // For example, "UIBUTTON_" and "MINI_MAP" give the text of UIBUTTON_MINI_MAP.
    for (std::size_t i = 0; i < std::size(buttonKinds); ++i)
        cases.push_back({"UIBUTTON_" + buttonKinds[i], buttonConstants[i]});
    cases.push_back({"VB_INPUT_MNGR_BUTTON_01", DvMessageCenter::VB_INPUT_MNGR_BUTTON_01});
    cases.push_back({"VB_INPUT_MNGR_BUTTON_02", DvMessageCenter::VB_INPUT_MNGR_BUTTON_02});
    cases.push_back({"VB_INPUT_MNGR_BUTTON_03", DvMessageCenter::VB_INPUT_MNGR_BUTTON_03});
    cases.push_back({"VB_INPUT_MNGR_BUTTON_04", DvMessageCenter::VB_INPUT_MNGR_BUTTON_04});
    for (const Case& c : cases) {
        // Building a name from text and finding it have to lead to the same constant.
        EXPECT_EQ(DvName(c.composed), c.constant) << c.composed;
        EXPECT_EQ(DvName::Find(c.composed), c.constant) << c.composed;
    }
}

TEST(DvNameTest, EmptyNameIsDistinctAndTextsIntern) {
    EXPECT_TRUE(DvName().IsEmpty());
    EXPECT_EQ(DvName(""), DvName());
    // A null pointer gives the default name instead of being read as text.
    EXPECT_EQ(DvName(static_cast<const char*>(nullptr)), DvName());
    EXPECT_EQ(DvName().Text(), "");
    EXPECT_NE(DvName("TEST_NAME_A"), DvName());

    // Put together at run time, so the text has storage of its own that can be overwritten later.
    std::string text = "TEST_NAME_";
    text += "B";
    // Find only looks: an unknown text gives the empty name and is not added. No other test may
    // build "TEST_NAME_B" before this line, since the table is shared by the whole program.
    EXPECT_TRUE(DvName::Find(text).IsEmpty()) << "not built yet";
    const DvName b(text);
    // Both texts are 11 characters long, so the new one fits where the old one stood; a name that
    // merely pointed into `text` would now read "overwritten".
    text = "overwritten";
    EXPECT_EQ(b.Text(), "TEST_NAME_B") << "the table keeps its own copy";
    EXPECT_EQ(DvName("TEST_NAME_B"), b);
    EXPECT_EQ(DvName::Find("TEST_NAME_B"), b);
    EXPECT_NE(DvName("TEST_NAME_A"), b);
}

}  // namespace
}  // namespace vexor
