/*
 * Pins the pipe-separated text that BuildProgressSummary makes. One test feeds it hand-written map
 * slots and characters and compares the whole string; the other takes a new save through
 * PlayerDataFromSave and walks the result segment by segment, so the list of built-in characters
 * can grow without a change here.
 */
#include "game/online/progress_summary.h"

#include <gtest/gtest.h>

#include "game/progress/character_list.h"
#include "game/progress/player_data.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data.h"

namespace vexor {
namespace {

TEST(ProgressSummaryTest, WritesVersionsMapSlotsAndCharactersInOrder) {
    std::array<MapSlotStars, 4> slots{};
    // Slots 1 and 3 stay value-initialised, so they must still appear, as five zeros each.
    slots[0] = {3, 2, {1, 2, 3}};
    slots[2] = {1, 0, {0, 0, 2}};
    EXPECT_EQ(BuildProgressSummary(12, 5, slots, {{"VXR_BLAZE", 4}, {"BOS_KRAGG", 1}, {"CHR_SARI", 10}}),
              "appVersion_12|saveDataVersion_5|map00_3_2_1_2_3|map01_0_0_0_0_0|map02_1_0_0_0_2|map03_0_0_0_0_0|"
              "VXR_BLAZE_4|BOS_KRAGG_1|CHR_SARI_10|");
}

TEST(ProgressSummaryTest, ANewPlayerReportsEmptyMapsAndLevelOneForEveryCharacter) {
    const auto& ids = CharacterList::Builtin().ids();
    const std::string zero = engine::DateTime::Zero().ToStoredText();
    const SaveData save = SaveData::New(ids, zero, zero);
    const PlayerData player = PlayerDataFromSave(save, nullptr);
    const std::string text = BuildProgressSummary(12, 4, player);

    EXPECT_EQ(text.rfind("appVersion_12|saveDataVersion_4|map00_0_0_0_0_0|map01_0_0_0_0_0|", 0), 0u) << text;
    std::size_t at = text.find("map03_0_0_0_0_0|");
    ASSERT_NE(at, std::string::npos);
    // From here on each segment must begin exactly where the one before it ended, which catches a
    // gap, an extra entry or a changed order.
    at += std::string("map03_0_0_0_0_0|").size();
    for (const auto& id : ids) {
        const std::string segment = id + "_1|";
        EXPECT_EQ(text.compare(at, segment.size(), segment), 0) << "expected " << segment << " at " << at;
        at += segment.size();
    }
    EXPECT_EQ(at, text.size());
}

}  // namespace
}  // namespace vexor
