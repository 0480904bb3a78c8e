#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/online/leaderboard_response.h"
#include "game/online/parse_result.h"

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

/// The leaderboard panel: each time it is shown, it clears the rows of the last showing and asks the server for the
/// monthly board (30003) and, one frame later, the overall board (30004), each with the player's user name. Each
/// answer fills its board's rows and the player's own rank ("--" without one); a failed request is logged with
/// "DEBUG REQUEST ERROR: " and leaves its board empty. Once both requests have ended, whichever way and in either
/// order, it shows the monthly tab and opens the curtain. The ready flags belong to one showing: a new showing
/// waits for its own answers.
class LeaderboardMasterController : public engine::Component {
public:
    static constexpr int kMonthly = 0;
    static constexpr int kOverall = 1;

    // Configured.
    std::string leaderboardItemTemplate = "LeaderboardItem";
    std::array<engine::GameObject*, 2> leaderboardPanels{};
    std::array<engine::GameObject*, 2> leaderboardContainer{};
    engine::UIText* monthlyRank = nullptr;
    engine::UIText* grandRank = nullptr;

    bool monthlyReady = false;
    bool grandReady = false;
    std::vector<std::weak_ptr<engine::GameObject>> leaderboardItems;

    /// Shows tab page `index` and hides the other (the tab buttons).
    void OnDeckButtonSelected(int index);
    /// One board's answer: its rows and own rank, or (failed) a log line and an empty board; then its ready flag.
    void BoardAnswered(int board, const ParseResult<LeaderboardResponse>& answer);

protected:
    void OnEnable() override;

private:
    engine::Routine RequestBoard(int board);
    void Fill(int board, const LeaderboardResponse& response);
    void MarkReady(int board);
};

}  // namespace vexor
