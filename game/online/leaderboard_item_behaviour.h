#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Runtime;
class UIImage;
class UIText;
}  // namespace engine

namespace vexor {

/// A score with thousands separators ("#,#": 1234567 gives "1,234,567"), and 0 as "0".
std::string FormatScore(long long score);

/// One row of a leaderboard: a background on even ranks, an optional award picture, the rank, the user name and the
/// three scores.
class LeaderboardItemBehaviour : public engine::Component {
public:
    static constexpr const char* kTemplateName = "LeaderboardItem";

    engine::GameObject* background = nullptr;
    engine::UIImage* award = nullptr;
    engine::UIText* rank = nullptr;
    engine::UIText* userName = nullptr;
    engine::UIText* kivetsScore = nullptr;
    engine::UIText* gameScore = nullptr;
    engine::UIText* totalScore = nullptr;

    /// Registers the row template `kTemplateName`: "Background", "Award", "Rank", "UserName", "KivetsScore",
    /// "GameScore" and "TotalScore" in a row 1040 wide.
    static void RegisterTemplate(engine::Runtime& runtime);

    /// `awardImage` empty: no award picture.
    void Setup(const std::string& awardImage, int rank, const std::string& userName, int kivetsScore, int gameScore,
               int totalScore);
};

}  // namespace vexor
