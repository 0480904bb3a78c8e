/*
 * Loads two leaderboards side by side and reveals the panel when both have ended. OnEnable resets
 * the state and starts one routine per board; each routine ends in BoardAnswered, which fills the
 * rows on success and marks the board ready in either case. The two ready flags join the routines,
 * so an exit that skipped BoardAnswered would leave the panel waiting.
 */
#include "game/online/leaderboard_master_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_table.h"
#include "engine/ui/ui_text.h"
#include "engine/web/http_operation.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/online/leaderboard_item_behaviour.h"
#include "game/online/leaderboard_response.h"
#include "game/online/server_api.h"

namespace vexor {

void LeaderboardMasterController::OnEnable() {
    // The rows are held weakly, so one that has already been destroyed fails to lock and is
    // skipped.
    for (const auto& row : leaderboardItems)
        if (auto object = row.lock()) runtime().DestroyImmediate(object.get());
    leaderboardItems.clear();
    // Cleared before the routines start, so that nothing they set is undone.
    monthlyReady = grandReady = false;
    StartRoutine(RequestBoard(kMonthly));
    StartRoutine(RequestBoard(kOverall));
}

engine::Routine LeaderboardMasterController::RequestBoard(int board) {
    if (board == kOverall) co_await engine::NextFrame();
    const GameMaster* master = GameMaster::instance;
    const std::string userName = master && master->playerData ? master->playerData->playerName : std::string();
    auto* api = runtime().FindService<ServerApi>();
    if (!api) {
        // Reported as a failed answer rather than a plain return, so that the board still becomes
        // ready.
        BoardAnswered(board, ParseResult<LeaderboardResponse>::Fail("no server client"));
        co_return;
    }
    auto op = api->Post(board == kMonthly ? MonthlyLeaderboardForm(userName) : OverallLeaderboardForm(userName));
    co_await engine::WaitForOperation(op);
    BoardAnswered(board, op->Succeeded() ? LeaderboardResponse::Parse(op->body())
                                         : ParseResult<LeaderboardResponse>::Fail(op->error()));
}

void LeaderboardMasterController::BoardAnswered(int board, const ParseResult<LeaderboardResponse>& answer) {
    // `board` is used as an array index in Fill, so other values are turned away first.
    if (board != kMonthly && board != kOverall) return;
    if (answer)
        Fill(board, *answer);
    else
        runtime().log().Info("DEBUG REQUEST ERROR: " + answer.error());
    MarkReady(board);
}

void LeaderboardMasterController::Fill(int board, const LeaderboardResponse& response) {
    engine::GameObject* container = leaderboardContainer[static_cast<std::size_t>(board)];
    for (const LeaderboardData& entry : response.data.leaderboard) {
        engine::GameObject* row = runtime().Instantiate(leaderboardItemTemplate, {}, {}, container);
        // The rows share one template, so the remaining entries would fail the same way.
        if (!row) break;  // An unknown template is logged by the runtime.
        leaderboardItems.push_back(row->Ref());
        if (auto* item = row->GetComponent<LeaderboardItemBehaviour>())
            item->Setup({}, entry.ranks, entry.user_name, entry.kivets_score, entry.game_score, entry.total_score);
    }
    if (container)
        if (auto* table = container->GetComponent<engine::UITable>()) table->UpdateTable();
    engine::UIText* own = board == kMonthly ? monthlyRank : grandRank;
    // An answer without `user_rank` keeps the default 0 and so shows "--" too.
    const int rank = response.data.user_rank.ranks;
    if (own) own->SetText(rank == 0 ? "--" : std::to_string(rank));
}

void LeaderboardMasterController::MarkReady(int board) {
    (board == kMonthly ? monthlyReady : grandReady) = true;
    // The first board to end stops here, the second goes on, whichever it is.
    if (!monthlyReady || !grandReady) return;
    OnDeckButtonSelected(kMonthly);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

void LeaderboardMasterController::OnDeckButtonSelected(int index) {
    if (index < 0 || index > 1) {
        runtime().log().Warning("leaderboard: no tab " + std::to_string(index));
        return;
    }
    // Sets both panels on each call, so the result does not depend on which tab was showing
    // before.
    for (std::size_t i = 0; i < leaderboardPanels.size(); ++i)
        if (leaderboardPanels[i]) leaderboardPanels[i]->SetActive(static_cast<int>(i) == index);
}

}  // namespace vexor
