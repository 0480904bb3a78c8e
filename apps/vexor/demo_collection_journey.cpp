/*
 * Plays a visit to the collection deck and then to the leaderboards by pressing the same buttons a
 * player would. Objects are found by their scene paths, and JourneyRunner does the pressing,
 * waiting and telling. Each step waits for the state it needs before reading a panel, because
 * panels open and fill over several frames. The deck visit must end on the main panel, since the
 * leaderboard visit starts with a button there.
 */
#include "apps/vexor/demo_collection_journey.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/character_data.h"
#include "game/core/game_master.h"
#include "game/menu/deck_detail_behaviour.h"
#include "game/menu/deck_item_behaviour.h"
#include "game/menu/deck_master_controller.h"
#include "game/online/leaderboard_master_controller.h"
#include "game/scenes/journey_runner.h"

namespace vexor::app {
namespace {

constexpr const char* kDeck = "Canvas/DeckPanel";
constexpr const char* kBoards = "Canvas/LeaderboardPanel";

// Walks up to the root and puts each parent's name in front, so an object C under B under Canvas
// gives "Canvas/B/C", the form the runner takes.
std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::GameObject* p = object.parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

/// The first robot card of series 1 that is collected (`unlocked`) or not; null when there is none.
const DeckItemBehaviour* FirstRobotCard(const DeckMasterController& deck, bool unlocked) {
    const GameMaster* master = GameMaster::instance;
    if (!master) return nullptr;
    // Goes by the game's own character order rather than the order of the deck's map, so "first"
    // follows the game. Characters without data or without a card in the deck are passed over.
    for (const std::string& cid : master->characterOrder) {
        const CharacterData* c = master->GetCharData(cid);
        if (!c || c->charOrigin != 1 || c->charType != CharacterTypes::ROBOT) continue;
        const auto card = deck.cards().find(cid);
        if (card != deck.cards().end() && card->second->unlocked() == unlocked) return card->second;
    }
    return nullptr;
}

/// Scrolls series 1 down to the page of `card`, as a player does with the arrow, then taps the card.
void TapCard(const DeckMasterController& deck, JourneyRunner& runner, const DeckItemBehaviour& card,
             const std::string& what) {
    // The first snapper is the one for series 1, so scrolling works on that series' pages; a card
    // whose parent is not among them is tapped without scrolling.
    engine::PageSnapper* pages = deck.VSSnaps[0];
    const auto all = pages->pages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != card.gameObject().parent()) continue;
        // Each press moves one page down, so going from page 0 to page 2 takes two presses. The
        // page must settle before `currentPage` is compared again, and the `ok` test ends the loop
        // when a press or wait has failed and the page would no longer advance.
        while (runner.ok() && pages->currentPage() < static_cast<int>(i)) {
            runner.PressWhenReady(std::string(kDeck) + "/Series1/Down");
            runner.WaitUntil([pages] { return !pages->isSnapping(); }, "the page to settle");
        }
    }
    runner.Choose(PathOf(card.gameObject()), what);
}

/// Opens the detail card of the collected `card`, reads it and closes it again.
void ReadDetail(const DeckMasterController& deck, JourneyRunner& runner, const DeckItemBehaviour& card) {
    const std::string name = card.nameText->text();
    TapCard(deck, runner, card, "the collected robot " + name);
    const DeckDetailBehaviour* detail = deck.deckDetail;
    // A missing detail panel counts as not open, so it ends as a failed wait instead of a null
    // dereference in the lines below.
    if (!runner.WaitUntil([detail] { return detail && detail->isOpen; }, "the detail card to open", 5)) return;
    runner.Expect(detail->CharaName->text() == name, "the detail card of " + name);
    runner.Tell("detail card: " + name + ", " + detail->CharaLevel->text() + ", experience " +
                std::to_string(static_cast<int>(detail->xpSlider->value())) + "%");
    runner.PressWhenReady(std::string(kDeck) + "/Detail/Panel/Close");
    runner.WaitForShown(std::string(kDeck) + "/Detail/Panel", false);
}

void VisitDeck(engine::Runtime& runtime, JourneyRunner& runner, const std::string& scannedCid) {
    runner.Note("the collection deck");
    // After a scan the menu comes back to the deck it was left from.
    if (!engine::UIQuery::IsShown(runtime, std::string(kDeck) + "/Back"))
        runner.PressWhenReady("Canvas/MainPanel/Deck");
    const auto* deck = engine::UIQuery::Find<DeckMasterController>(runtime, kDeck);
    // The null test inside the wait turns a missing panel into a reported failure. The cards are
    // counted only after `isInit`, when the deck has been built.
    if (!runner.WaitUntil([deck] { return deck && deck->isInit; }, "the deck to be built")) return;
    int collected = 0;
    for (const auto& [cid, card] : deck->cards())
        collected += card->unlocked() ? 1 : 0;
    runner.Tell(std::to_string(deck->cards().size()) + " cards, " + std::to_string(collected) + " collected");
    runner.PressWhenReady(std::string(kDeck) + "/Tabs/Series1");

    const DeckItemBehaviour* scanned = nullptr;
    if (!scannedCid.empty()) {
        const auto card = deck->cards().find(scannedCid);
        // Stays null unless the scanned card is in the deck and collected; the choice below then
        // falls back to the first collected robot.
        scanned = card != deck->cards().end() && card->second->unlocked() ? card->second : nullptr;
        runner.Tell("the scanned card " + scannedCid + (scanned ? " is collected" : " is not collected"));
    }
    if (const DeckItemBehaviour* open = scanned ? scanned : FirstRobotCard(*deck, true)) {
        ReadDetail(*deck, runner, *open);
    } else {
        runner.Tell("no robot of series 1 is collected yet");
    }
    if (const DeckItemBehaviour* locked = FirstRobotCard(*deck, false)) {
        // The name is taken from the card itself, so the wait below succeeds only for the hint
        // about this very robot.
        const std::string lockedName = locked->nameText->text();
        TapCard(*deck, runner, *locked, "the robot " + lockedName + ", not collected yet");
        runner.WaitForWindow("Scanlah Kivets " + lockedName);
        runner.PressWhenReady("Canvas/InformationWindow/Window/Close");
    }
    runner.PressWhenReady(std::string(kDeck) + "/Back");
    // Waiting for the Play button confirms the main panel is back, which the leaderboard visit
    // relies on.
    runner.WaitForShown("Canvas/MainPanel/Play");
}

void VisitLeaderboards(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.Note("the leaderboards");
    runner.PressWhenReady("Canvas/MainPanel/Leaderboard");
    const auto* boards = engine::UIQuery::Find<LeaderboardMasterController>(runtime, kBoards);
    // Both boards must have answered before either is read, although the overall one is shown only
    // after its tab is pressed.
    if (!runner.WaitUntil([boards] { return boards && boards->monthlyReady && boards->grandReady; },
                          "both boards to answer"))
        return;
    // A rank text that cannot be found becomes an empty string, so it shows as a blank in the
    // transcript and does not fail the journey.
    const auto rank = [&](const char* board) {
        return engine::UIQuery::Text(runtime, std::string(kBoards) + "/" + board + "/YourRank").value_or("");
    };
    runner.WaitForShown(std::string(kBoards) + "/Monthly");
    runner.Tell("monthly board: own rank " + rank("Monthly"));
    runner.PressWhenReady(std::string(kBoards) + "/Tabs/Overall");
    runner.WaitForShown(std::string(kBoards) + "/Overall");
    runner.Tell("overall board: own rank " + rank("Overall"));
    runner.PressWhenReady(std::string(kBoards) + "/Back");
    runner.WaitForShown("Canvas/MainPanel/Play");
}

}  // namespace

void VisitDeckAndLeaderboards(engine::Runtime& runtime, JourneyRunner& runner, const std::string& scannedCid) {
    VisitDeck(runtime, runner, scannedCid);
    VisitLeaderboards(runtime, runner);
}

}  // namespace vexor::app
