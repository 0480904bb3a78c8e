#include "apps/vexor/demo_scan_journey.h"

#include <string>

#include "engine/core/runtime.h"
#include "game/core/character_data.h"
#include "game/core/game_master.h"
#include "game/scenes/journey_runner.h"

namespace vexor::app {

ScanOutcome ScanKivetCard(engine::Runtime&, JourneyRunner& runner, const std::string& cardId) {
    const GameMaster* master = GameMaster::instance;
    const CharacterData* data = master ? master->GetCharData(cardId) : nullptr;
    const std::string name = data ? data->charName : cardId;

    runner.Note("scan the Kivet card of " + name + " from the deck");
    runner.PressWhenReady("Canvas/MainPanel/Deck");
    runner.PressWhenReady("Canvas/DeckPanel/Scan");
    if (!runner.WaitForScene("ScanKivets_Scene", 120)) return ScanOutcome::None;
    // The camera shows the room first, then the card held up in front of it.
    ScanOutcome outcome = ScanOutcome::None;
    runner.WaitUntil(
        [&] {
            const std::string window = runner.WindowText();
            if (window.find(name) == std::string::npos) return false;
            if (window.find("Kamu berhasil mendapatkan Kivets") != std::string::npos)
                outcome = ScanOutcome::Unlocked;
            else if (window.find("Kamu berhasil mengisi energy") != std::string::npos)
                outcome = ScanOutcome::Refilled;
            else if (window.find("Hari ini kamu sudah mengisi energy") != std::string::npos)
                outcome = ScanOutcome::AlreadyRefilledToday;
            return outcome != ScanOutcome::None;
        },
        "the card of " + name + " to be recognised", 60);
    // The server's answer to the scan's report is added to the same message; a server that refuses or does not
    // answer adds nothing, and the player goes on after a while.
    constexpr double kReportWaitSeconds = 10;
    const auto reported = [&] { return runner.WindowText().find("berhasil didaftarkan") != std::string::npos; };
    for (double waited = 0; runner.ok() && !reported() && waited < kReportWaitSeconds; waited += 0.1)
        runner.Advance(0.1);
    if (runner.ok() && !reported()) runner.Note("the server did not register the scan");
    runner.PressWhenReady("Canvas/InformationWindow/Window/Close");
    runner.PressWhenReady("Canvas/Kembali");
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/DeckPanel/Back");
    return runner.ok() ? outcome : ScanOutcome::None;
}

}  // namespace vexor::app
