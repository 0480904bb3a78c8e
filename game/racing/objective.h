#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/racing/class_event.h"
#include "game/racing/racing_types.h"

namespace engine {
class Rigidbody;
}

namespace vexor {

class DisplayMessage;
class Objective;
class ObjectiveHUDManager;
class NotificationHUDManager;

/// What an objective tells its HUD listeners at each change.
struct ObjectiveUpdateRecord {
    Objective* objective = nullptr;
    std::string descriptionText;
    std::string counterText;
    bool isComplete = false;
    std::string notificationText;
};

/// A thing on the track that objectives count: active while enabled.
class TargetObject : public engine::Component {
public:
    GameMode gameMode = GameMode::Laps;
    float TimeGained = 0;
    engine::LayerMask layerMask = engine::kAllLayers;
    bool active = false;

    void Register();

protected:
    void OnEnable() override { active = true; }
    void OnDisable() override { active = false; }
    /// True for a collider on `layerMask` whose object is tagged "Player".
    bool IsPlayer(const engine::Collider& other) const;
};

/// A lap checkpoint; `finishLap` marks the start and finish line.
class LapObject : public TargetObject, public engine::ITriggerListener {
public:
    bool finishLap = false;
    bool lapOverNextPass = false;

protected:
    void OnEnable() override;
    void Start() override { Register(); }
    void OnTriggerEnter(engine::Collider& other) override;
};

/// A knock-over target: the first touch by the player pushes it up, counts it and adds `TimeGained` to the clock.
class CrashObject : public TargetObject, public engine::ITriggerListener, public engine::ICollisionListener {
public:
    float forceUpOnCollide = 5;
    engine::Vec3 centerOfMass;

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override { Hit(other); }
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Hit(const engine::Collider& other);
};

/// A race objective: the race is won when every objective that is not optional is complete.
class Objective : public engine::Component {
public:
    static inline ClassEvent<TargetObject*> OnRegisterPickup;
    static inline ClassEvent<TargetObject*> OnUnregisterPickup;
    static inline ClassEvent<TargetObject*, int> OnUnregPickUpWithPoint;

    // Configured.
    GameMode gameMode = GameMode::Laps;
    std::string targetName;
    std::string title;
    std::string description;
    bool isOptional = false;
    float delayVisible = 0;
    bool isTimed = false;
    int totalTimeInSecs = 0;
    DisplayMessage* displayMessage = nullptr;

    // Run time.
    int m_PickupTotal = 0;
    int _calorie = 0;
    bool isCompleted = false;
    /// The HUD managers' listeners, by owner.
    ClassEvent<const ObjectiveUpdateRecord&> onUpdateObjective;
    std::vector<TargetObject*> pickups;
    int NumberOfPickupsTotal = 0;

    virtual void ReachCheckpoint(int remaining) = 0;
    virtual void ReachCheckpointPickUp(int remaining, int pointAdded) {}
    virtual std::string GetUpdatedCounterAmount() = 0;

    bool isBlocking() const { return !isOptional && !isCompleted; }
    void RegisterPickup(TargetObject* target);
    void UnregisterPickup(TargetObject* target);

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void RegisterPickupBrivanta(DvSender sender, const DvPayload& data) {}
    virtual void UnRegisterPickupBrivanta(DvSender sender, const DvPayload& data) {}

    void Register();
    void UpdateObjective(const std::string& descriptionText, const std::string& counterText,
                         const std::string& notificationText);
    void CompleteObjective(const std::string& descriptionText, const std::string& counterText,
                           const std::string& notificationText);
    void CompleteObjectivePickup(const std::string& descriptionText, const std::string& counterText,
                                 const std::string& notificationText);
    /// The note for `left` targets to go: "One <target> left", "<n> <target>s to collect left", or none when the
    /// threshold is below what is left.
    std::string RemainingNote(int left, int threshold) const;

private:
    void OnItemRegister(DvSender sender, const DvPayload& data) { RegisterPickupBrivanta(sender, data); }
    void OnItemPickup(DvSender sender, const DvPayload& data) { UnRegisterPickupBrivanta(sender, data); }
    ObjectiveHUDManager* objectiveHud_ = nullptr;
    NotificationHUDManager* notificationHud_ = nullptr;
};

/// Complete `lapsToComplete` laps; the start line starts the lap clock and each full lap counts one.
class ObjectiveCompleteLaps : public Objective {
public:
    int lapsToComplete = 3;
    int notificationLapsRemainingThreshold = 1;
    int currentLap = 0;

    void ReachCheckpoint(int remaining) override;
    std::string GetUpdatedCounterAmount() override;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine Begin();
};

/// Collect the milk packs on the track: also keeps the calories the result rewards.
class ObjectiveReachTargets : public Objective {
public:
    bool mustCollectAllPickups = true;
    int pickupsToCompleteObjective = 5;
    int notificationPickupsRemainingThreshold = 1;
    int NumberOffBrivantasTotal = 0;
    std::vector<int> brivantaSusu;

    void ReachCheckpoint(int remaining) override;
    void ReachCheckpointPickUp(int remaining, int pointAdded) override;
    /// Posts RACING_UPDATE_CALORIE with the calories, then answers them with "<size=43>CAL</size>".
    std::string GetUpdatedCounterAmount() override;

protected:
    void Start() override;
    void RegisterPickupBrivanta(DvSender sender, const DvPayload& data) override;
    void UnRegisterPickupBrivanta(DvSender sender, const DvPayload& data) override;

private:
    engine::Routine Begin();
    void Steps(int left, const std::string& counter);
};

/// Collects the scene's objectives as they register.
class ObjectiveManager : public engine::Component {
public:
    static inline ClassEvent<Objective*> RegisterObjective;
    std::vector<Objective*> m_Objectives;

    /// False without objectives; else true when every objective that is not optional is complete.
    bool AreAllObjectivesCompleted() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vexor
