/*
 * Moves the glider scene between its start, flight, pause and result panels and tallies a flight.
 * Three flags decide what a button may do: `flying` from StartFlight to OnEnd, `paused` within a
 * flight, and `leaving`, which once set blocks the buttons for good. StartFlight, Pause and Resume
 * change flags and panels first and then post; the glider and the scenery react to that, and the
 * scroll speed, pickups and crash come back the same way through OnScrollSpeed, OnPickup and
 * OnEnd.
 */
#include "game/glider/glider_session_behaviour.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

namespace {
void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
void SetText(engine::UIText* label, const std::string& text) {
    if (label) label->SetText(text);
}
// Rounds down, for the counter and the record alike: 12.9 counts as 12, so it does not beat a best
// of 12.
int Whole(float distance) {
    return static_cast<int>(std::floor(distance));
}
}  // namespace

void GliderSessionBehaviour::Observe(bool add) {
    GliderSessionBehaviour* self = this;
    auto& bus = DvNotificationCenter::instance();
    // One table for both directions, so OnDisable removes exactly the handlers OnEnable added.
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&GliderSessionBehaviour::OnScrollSpeed>(self), DvMessageCenter::VEXORGLIDER_SET_SCROLL_SPEED},
        {DvHandler::Of<&GliderSessionBehaviour::OnPickup>(self), DvMessageCenter::VEXORGLIDER_PICKUP_ITEM},
        {DvHandler::Of<&GliderSessionBehaviour::OnEnd>(self), DvMessageCenter::VEXORGLIDER_GAME_END},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

void GliderSessionBehaviour::OnEnable() {
    Observe(true);
}
void GliderSessionBehaviour::OnDisable() {
    Observe(false);
}

void GliderSessionBehaviour::Start() {
    runtime().time().timeScale = 1;
    if (GameMaster* master = GameMaster::instance) {
        master->mainmenuLastPanel = MenuPanelTypes::MAIN;
        master->mainmenuBackTo = MenuPanelTypes::MAIN;
    }
    Show(startPanel, true);
    Show(hud, false);
    Show(pausePanel, false);
    Show(resultPanel, false);
    ShowCounters();
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
}

void GliderSessionBehaviour::Update() {
    if (!flying || paused) return;
    // At speed 4 a frame of 0.02 s adds 0.08. Counting goes on through the 0.1 s wait between the
    // hit and OnEnd, about 0.4 more.
    distance += scrollSpeed * runtime().time().deltaTime;
    ShowCounters();
}

void GliderSessionBehaviour::ShowCounters() {
    SetText(distanceText, std::to_string(Whole(distance)) + " m");
    SetText(itemsText, std::to_string(itemsPicked));
}

void GliderSessionBehaviour::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

void GliderSessionBehaviour::StartFlight() {
    // A paused flight is still flying, so neither this nor Retry can restart it.
    if (flying || leaving) return;
    distance = 0;
    itemsPicked = 0;
    paused = false;
    flying = true;
    Show(startPanel, false);
    Show(resultPanel, false);
    Show(hud, true);
    ShowCounters();
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
}

void GliderSessionBehaviour::Retry() {
    if (flying || leaving) return;
    // The reset has to come before the start: ObjectScroller zeroes its velocity on it and would
    // otherwise stop scenery just set moving.
    Post(DvMessageCenter::VEXORGLIDER_GAME_RESET);
    StartFlight();
}

void GliderSessionBehaviour::Pause() {
    if (!flying || paused || leaving) return;
    paused = true;
    Show(pausePanel, true);
    Post(DvMessageCenter::VEXORGLIDER_GAME_PAUSED, DvPayload(true));
}

void GliderSessionBehaviour::Resume() {
    // No test for `flying`: `paused` is set during a flight alone, and OnEnd clears both.
    if (!paused || leaving) return;
    paused = false;
    Show(pausePanel, false);
    Post(DvMessageCenter::VEXORGLIDER_GAME_PAUSED, DvPayload(false));
}

void GliderSessionBehaviour::Back() {
    if (leaving) return;
    // Set before the routine's wait, so a second press cannot start another Leave.
    leaving = true;
    StartRoutine(Leave());
}

engine::Routine GliderSessionBehaviour::Leave() {
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(0.7);
    // Loading_Scene is used when a GameMaster can carry the next scene's name; otherwise the menu
    // is loaded directly.
    if (GameMaster* master = GameMaster::instance) {
        master->nextSceneName = "MainMenu_Scene";
        runtime().LoadScene("Loading_Scene");
    } else {
        runtime().LoadScene("MainMenu_Scene");
    }
}

void GliderSessionBehaviour::OnScrollSpeed(DvSender, const DvPayload& e) {
    // Without a float the last speed stays in force; a pause arrives as 0.
    if (const float* speed = e.TryGet<float>()) scrollSpeed = *speed;
}

void GliderSessionBehaviour::OnPickup(DvSender, const DvPayload&) {
    if (!flying) return;
    ++itemsPicked;
    ShowCounters();
}

int GliderSessionBehaviour::BestDistance() const {
    const auto* prefs = runtime().FindService<engine::Prefs>();
    // A missing service, a missing key and a negative stored value all give 0.
    return prefs ? std::max(0, prefs->GetInt(kBestDistanceKey, 0)) : 0;
}

void GliderSessionBehaviour::OnEnd(DvSender, const DvPayload&) {
    if (!flying) return;
    flying = false;
    paused = false;
    const int flown = Whole(distance);
    // Has to be read before SetInt overwrites it. With 120 kept, a flight of 150 is a record,
    // while one of 90 still shows 120 as the best.
    const int best = BestDistance();
    const bool record = flown > best;
    if (record) {
        if (auto* prefs = runtime().FindService<engine::Prefs>())
            prefs->SetInt(kBestDistanceKey, flown);
        else
            runtime().log().Warning("glider: no prefs, the best distance is not kept");
    }
    Show(hud, false);
    Show(pausePanel, false);
    SetText(resultDistanceText, "Jarak terbang: " + std::to_string(flown) + " m");
    SetText(resultItemsText, "Item diambil: " + std::to_string(itemsPicked));
    SetText(resultBestText, "Terbaik: " + std::to_string(std::max(flown, best)) + " m");
    SetText(resultRecordText, record ? "REKOR BARU!" : "");
    Show(resultPanel, true);
}

}  // namespace vexor
