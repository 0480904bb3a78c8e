/*
 * Measures the two halves of showing a leaderboard separately: turning the server's JSON into a
 * response, and filling the panel from a response already parsed. Both take their input from
 * BoardBody, built before the loop so that making the text is not timed. Both report items as
 * iterations times rows, so the rate reads as rows per second.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_notification_center.h"
#include "game/online/leaderboard_item_behaviour.h"
#include "game/online/leaderboard_master_controller.h"
#include "game/online/leaderboard_response.h"

namespace {

/// A board answer of `rows` rows, as the server sends its first hundred.
std::string BoardBody(long rows) {
    std::string list;
    // The separator goes before every row but the first, so the array has no trailing comma and
    // zero rows give an empty list. Row 2 has scores 2000 and 24690 and their sum, 26690.
    for (long i = 1; i <= rows; ++i)
        list += (i > 1 ? ", " : "") + std::string("{\"user_name\": \"pemain") + std::to_string(i) +
                "\", \"ranks\": " + std::to_string(i) + ", \"kivets_score\": " + std::to_string(1000 * i) +
                ", \"game_score\": " + std::to_string(12345 * i) + ", \"total_score\": " + std::to_string(13345 * i) +
                ", \"status\": \"ranked\"}";
    // The user's own rank is fixed at 7 whatever `rows` is, so with fewer than 7 rows that player
    // is not in the list.
    return "{\"message\": \"monthly leaderboard\", \"data\": {\"leaderboard\": [" + list +
           "], \"user_rank\": {\"user_name\": \"pemain7\", \"ranks\": 7}}}";
}

/// Reading one board answer of N rows.
void BM_LeaderboardParse(benchmark::State& state) {
    const std::string body = BoardBody(state.range(0));
    for (auto _ : state) {
        auto parsed = vexor::LeaderboardResponse::Parse(body);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LeaderboardParse)->Arg(100);

/// One opening of the leaderboard panel with an answer of N rows: the last opening's rows removed, N rows made
/// from the row template and filled (scores formatted).
void BM_LeaderboardFill(benchmark::State& state) {
    engine::Runtime rt;
    vexor::DvNotificationCenter::instance().Reset();
    vexor::LeaderboardItemBehaviour::RegisterTemplate(rt);
    vexor::LeaderboardMasterController* board = nullptr;
    engine::GameObject* panel = rt.Build([&] {
        engine::GameObject* root = rt.CreateGameObject("LeaderboardPanel");
        root->AddComponent<engine::UIRect>();
        for (int i = 0; i < 2; ++i)
            rt.CreateGameObject(i == 0 ? "Monthly" : "Overall", root)->AddComponent<engine::UIRect>();
        board = root->AddComponent<vexor::LeaderboardMasterController>();
        // Relies on creation order: child 0 is Monthly and child 1 is Overall. The same two
        // objects also serve as the containers.
        board->leaderboardPanels = {root->children()[0], root->children()[1]};
        board->leaderboardContainer = board->leaderboardPanels;
        return root;
    });
    const auto answer = vexor::LeaderboardResponse::Parse(BoardBody(state.range(0)));
    for (auto _ : state) {
        // Switching off and on makes each iteration a new opening; the answer must come after it,
        // as it would for a player.
        panel->SetActive(false);
        panel->SetActive(true);
        board->BoardAnswered(vexor::LeaderboardMasterController::kMonthly, answer);
        // Inside the timing, so frame work caused by the new rows counts towards the opening.
        rt.Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    vexor::DvNotificationCenter::instance().Reset();
}
BENCHMARK(BM_LeaderboardFill)->Arg(100);

}  // namespace
