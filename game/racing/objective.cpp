/*
 * Counts what the player passes, knocks over or collects and turns it into objective progress.
 * Targets raise static events that each enabled objective hears and filters by game mode, while
 * milk packs arrive through the notification center. A counted hit leads to `ReachCheckpoint` or
 * `ReachCheckpointPickUp`, which update the HUD listeners and may complete the objective.
 * Objectives wait for the end of a frame before they register with the manager and the HUDs, so
 * that targets can announce themselves first.
 */
#include "game/racing/objective.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/racing/objective_hud.h"
#include "game/racing/time_display.h"
#include "game/racing/time_manager.h"

namespace vexor {

// Targets.

void TargetObject::Register() {
    Objective::OnRegisterPickup.Raise(this);
}

bool TargetObject::IsPlayer(const engine::Collider& other) const {
    const engine::GameObject& object = other.gameObject();
    return (layerMask & engine::LayerBit(object.layer())) != 0 && object.tag() == "Player";
}

void LapObject::OnEnable() {
    TargetObject::OnEnable();
    // The next pass of the finish line starts the lap clock again instead of closing a lap.
    lapOverNextPass = false;
}

void LapObject::OnTriggerEnter(engine::Collider& other) {
    // Raised on each pass, even of a checkpoint already passed; `UnregisterPickup` decides whether
    // the pass counts.
    if (IsPlayer(other)) Objective::OnUnregisterPickup.Raise(this);
}

void CrashObject::Start() {
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) body->SetCenterOfMass(centerOfMass);
    Register();
}

void CrashObject::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider) Hit(*collision.collider);
}

void CrashObject::Hit(const engine::Collider& other) {
    if (!active || !IsPlayer(other)) return;
    // Cleared before anything is raised: trigger and collision callbacks both end here, and a
    // second contact must not count or add time again.
    active = false;
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>())
        body->AddForce(engine::Vec3::Up() * forceUpOnCollide, engine::ForceMode::Impulse);
    Objective::OnUnregisterPickup.Raise(this);
    TimeManager::OnAdjustTime.Raise(TimeGained);
}

// Objective base.

void Objective::OnEnable() {
    OnRegisterPickup.Add(this, [this](TargetObject* target) { RegisterPickup(target); });
    OnUnregisterPickup.Add(this, [this](TargetObject* target) { UnregisterPickup(target); });
    OnUnregPickUpWithPoint.Add(this, [](TargetObject*, int) {});
    auto& bus = DvNotificationCenter::instance();
    // These two messages reach the virtual brivanta methods through private forwarders. The base
    // versions are empty, so a lap objective ignores milk packs.
    bus.AddObserver(DvHandler::Of<&Objective::OnItemRegister>(this), DvMessageCenter::GAMEMANAGER_ITEM_REGISTER);
    bus.AddObserver(DvHandler::Of<&Objective::OnItemPickup>(this), DvMessageCenter::GAMEMANAGER_ITEM_PICKUP);
}

void Objective::OnDisable() {
    OnRegisterPickup.Remove(this);
    OnUnregisterPickup.Remove(this);
    OnUnregPickUpWithPoint.Remove(this);
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&Objective::OnItemRegister>(this), DvMessageCenter::GAMEMANAGER_ITEM_REGISTER);
    bus.RemoveObserver(DvHandler::Of<&Objective::OnItemPickup>(this), DvMessageCenter::GAMEMANAGER_ITEM_PICKUP);
}

// Call this once the title and the counts are final, because the objective HUD copies the title
// and asks for the counter during registration. A HUD that is not in the scene stays null and is
// skipped on completion.
void Objective::Register() {
    ObjectiveManager::RegisterObjective.Raise(this);
    objectiveHud_ = runtime().FindObjectOfType<ObjectiveHUDManager>();
    if (objectiveHud_) objectiveHud_->RegisterObjective(*this);
    notificationHud_ = runtime().FindObjectOfType<NotificationHUDManager>();
    if (notificationHud_) notificationHud_->RegisterObjective(*this);
}

void Objective::RegisterPickup(TargetObject* target) {
    // The events are static, so targets of other game modes arrive here too and must be dropped.
    if (!target || target->gameMode != gameMode) return;
    pickups.push_back(target);
    // This total never falls, while `pickups` shrinks with each hit outside lap mode; the
    // difference is the number already hit.
    NumberOfPickupsTotal += 1;
}

void Objective::UnregisterPickup(TargetObject* target) {
    if (!target || target->gameMode != gameMode) return;
    if (gameMode != GameMode::Laps) {
        // The target is still in the list here, hence the minus one: the first hit of 5 targets
        // reports 4 remaining. Erasing it first would report one too few.
        ReachCheckpoint(static_cast<int>(pickups.size()) - 1);
        std::erase(pickups, target);
        return;
    }
    // The finish line is marked as passed too, so it does not block its own lap in the check
    // below.
    target->active = false;
    auto* lap = dynamic_cast<LapObject*>(target);
    if (!lap || !lap->finishLap) return;
    if (!lap->lapOverNextPass) {
        TimeDisplay::OnUpdateLap.Raise();
        lap->lapOverNextPass = true;
        return;
    }
    // A checkpoint of this lap not yet passed: the line does not count.
    if (std::any_of(pickups.begin(), pickups.end(), [](const TargetObject* t) { return t->active; })) return;
    // The lap is counted before the checkpoints are armed again for the next one.
    // `lapOverNextPass` stays true, so from now on each valid pass of the line closes a lap.
    ReachCheckpoint(0);
    for (TargetObject* t : pickups)
        t->active = true;
    TimeDisplay::OnUpdateLap.Raise();
}

void Objective::UpdateObjective(const std::string& descriptionText, const std::string& counterText,
                                const std::string& notificationText) {
    onUpdateObjective.Raise(ObjectiveUpdateRecord{this, descriptionText, counterText, false, notificationText});
}

void Objective::CompleteObjective(const std::string& descriptionText, const std::string& counterText,
                                  const std::string& notificationText) {
    // The last update goes out before the HUDs are unregistered, since unregistering removes their
    // listeners and the final counter and note would be lost.
    isCompleted = true;
    UpdateObjective(descriptionText, counterText, notificationText);
    if (objectiveHud_) objectiveHud_->UnregisterObjective(*this);
    if (notificationHud_) notificationHud_->UnregisterObjective(*this);
}

void Objective::CompleteObjectivePickup(const std::string& descriptionText, const std::string& counterText,
                                        const std::string& notificationText) {
    // Only the flag changes: the HUD listeners stay, so that packs taken after completion still
    // update the calorie counter. The caller has already sent the update for this pack.
    isCompleted = true;
}

std::string Objective::RemainingNote(int left, int threshold) const {
    // With threshold 2 and the target name "lap", 3 left gives no note, 2 gives "2 laps to collect
    // left" and 1 gives "One lap left".
    if (left == 1) return threshold > 0 ? "One " + targetName + " left" : "";
    return threshold >= left ? std::to_string(left) + " " + targetName + "s to collect left" : "";
}

// Laps.

void ObjectiveCompleteLaps::Awake() {
    currentLap = 0;
    // A configured title wins; otherwise it is built here, well before `Register` hands it to the
    // HUD.
    if (title.empty()) title = "Complete " + std::to_string(lapsToComplete) + " " + targetName + "s";
}

void ObjectiveCompleteLaps::Start() {
    TimeManager::OnSetTime.Raise(static_cast<float>(totalTimeInSecs), isTimed, gameMode);
    TimeDisplay::OnSetLaps.Raise(lapsToComplete);
    StartRoutine(Begin());
}

engine::Routine ObjectiveCompleteLaps::Begin() {
    co_await engine::EndOfFrame();
    Register();
}

std::string ObjectiveCompleteLaps::GetUpdatedCounterAmount() {
    return std::to_string(currentLap) + "/" + std::to_string(lapsToComplete);
}

// For 3 laps the calls give "1/3" and "2/3" as updates, then "3/3" with nothing left, which
// completes the objective. Later laps stop at the guard.
void ObjectiveCompleteLaps::ReachCheckpoint(int) {
    if (isCompleted) return;
    currentLap += 1;
    const int left = lapsToComplete - currentLap;
    const std::string counter = GetUpdatedCounterAmount();
    if (left == 0)
        CompleteObjective("", counter, "Objective complete: " + title);
    else
        UpdateObjective("", counter, RemainingNote(left, notificationLapsRemainingThreshold));
}

// Milk.

void ObjectiveReachTargets::Start() {
    TimeManager::OnSetTime.Raise(static_cast<float>(totalTimeInSecs), isTimed, gameMode);
    StartRoutine(Begin());
}

engine::Routine ObjectiveReachTargets::Begin() {
    co_await engine::EndOfFrame();
    title = "Collect " + (mustCollectAllPickups ? std::string("all the") : std::to_string(pickupsToCompleteObjective)) +
            "ML Vexor Force ";
    // Read after the wait, so that packs registered during the frame are included in the number to
    // collect.
    if (mustCollectAllPickups) pickupsToCompleteObjective = NumberOffBrivantasTotal;
    Register();
}

void ObjectiveReachTargets::RegisterPickupBrivanta(DvSender, const DvPayload&) {
    NumberOffBrivantasTotal += 1;
    // Only the size of this list is used; the numbers in it just stand for packs not yet taken.
    brivantaSusu.push_back(NumberOffBrivantasTotal);
}

void ObjectiveReachTargets::UnRegisterPickupBrivanta(DvSender, const DvPayload& data) {
    // A payload without a pack kind still counts as a pack but adds no calories.
    const auto kind = data.GetEnum<PickupItemType>();
    const int calories = kind ? RaceCalories(*kind) : 0;
    ReachCheckpointPickUp(static_cast<int>(brivantaSusu.size()) - 1, calories);
    // A pack taken again after its entry went (a respawned pack) leaves nothing to remove.
    if (!brivantaSusu.empty()) brivantaSusu.erase(brivantaSusu.begin());
}

std::string ObjectiveReachTargets::GetUpdatedCounterAmount() {
    // This getter has a side effect: each call posts the calories, including the call the HUD
    // makes while registering. Add the points before calling it, and call it once per change.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::RACING_UPDATE_CALORIE, this,
                                                      DvPayload(std::int32_t{_calorie}));
    return std::to_string(_calorie) + "<size=43>CAL</size>";
}

void ObjectiveReachTargets::ReachCheckpointPickUp(int remaining, int points) {
    // After completion packs still earn calories, but there is no further note or completion.
    if (isCompleted) {
        m_PickupTotal += 1;
        _calorie += points;
        UpdateObjective("", GetUpdatedCounterAmount(), "");
        return;
    }
    if (mustCollectAllPickups)
        pickupsToCompleteObjective = NumberOffBrivantasTotal;
    else
        remaining = pickupsToCompleteObjective - (m_PickupTotal + 1);
    m_PickupTotal += 1;
    _calorie += points;
    const std::string counter = GetUpdatedCounterAmount();
    if (remaining <= 0) {
        UpdateObjective("", counter, "");
        CompleteObjectivePickup("", counter, "");
        return;
    }
    UpdateObjective("", counter, RemainingNote(remaining, notificationPickupsRemainingThreshold));
}

void ObjectiveReachTargets::ReachCheckpoint(int remaining) {
    if (isCompleted) return;
    m_PickupTotal = NumberOfPickupsTotal - remaining;
    int left;
    if (mustCollectAllPickups) {
        pickupsToCompleteObjective = NumberOfPickupsTotal;
        left = remaining;
    } else {
        // With 8 targets, 5 needed and 6 remaining, 2 have been hit and 5 + 6 - 8 = 3 are left.
        left = pickupsToCompleteObjective + remaining - NumberOfPickupsTotal;
    }
    Steps(left, GetUpdatedCounterAmount());
}

void ObjectiveReachTargets::Steps(int left, const std::string& counter) {
    if (left <= 0)
        CompleteObjective("", counter, "Objective complete: " + title);
    else
        UpdateObjective("", counter, RemainingNote(left, notificationPickupsRemainingThreshold));
}

// Manager.

void ObjectiveManager::OnEnable() {
    RegisterObjective.Add(this, [this](Objective* objective) { m_Objectives.push_back(objective); });
}

void ObjectiveManager::OnDisable() {
    RegisterObjective.Remove(this);
}

bool ObjectiveManager::AreAllObjectivesCompleted() const {
    // `none_of` is true for an empty list, so without this check everything would count as
    // complete before the first objective registers.
    if (m_Objectives.empty()) return false;
    return std::none_of(m_Objectives.begin(), m_Objectives.end(), [](const Objective* o) { return o->isBlocking(); });
}

}  // namespace vexor
