#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Runtime;
class Transform;

/// Base of every scripted behaviour. The runtime calls, in this order:
/// - `Awake` once, when the component first exists on an object active in the hierarchy (for objects built from a
///   template or a scene: once the whole tree exists);
/// - `OnEnable` each time it becomes enabled on an active object (observers register here);
/// - `Start` once, at the beginning of the first frame in which it is enabled, before any of its `Update`s;
/// - `FixedUpdate` at each fixed step (0.02 s of game time by default; none while the time scale is 0), before
///   the frame's updates;
/// - `Update`, then (after the routines are stepped) `LateUpdate`, every frame while enabled on an active object;
/// - `OnDisable` when it or its object stops being enabled/active (observers unregister here), children first;
/// - `OnDestroy` once, when it or its object is destroyed, if it was ever awoken.
/// Within one phase, components run in the order they were created. Adding, removing, activating or destroying
/// objects from inside any of these calls is safe: new components join from the next frame, destroyed ones are
/// skipped.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    /// False only before the component is added to an object.
    bool attached() const { return gameObject_ != nullptr; }
    Transform& transform() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    /// True while routines may run on this component: not destroyed, and its object active in the hierarchy.
    bool CanOwnRoutines() const;

    /// Starts a routine owned by this component (or, for a member coroutine of another component, by that one):
    /// it runs at once up to its first wait. Refused (logged, empty handle) when its owner's object is not active
    /// in the hierarchy or is destroyed.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    void StopRoutine(RoutineHandle handle);
    /// Stops this component's routines started under `name`.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The frame methods a class leaves alone tell the runtime so the first time they run, and it calls them no more.
    virtual void FixedUpdate() { idlePhases_ |= kIdleFixedUpdate; }
    virtual void Update() { idlePhases_ |= kIdleUpdate; }
    virtual void LateUpdate() { idlePhases_ |= kIdleLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Runtime;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    std::uint64_t order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNow_ = false;  ///< Between its OnEnable and OnDisable.
    bool removed_ = false;     ///< Destroyed, or queued for destruction.
    bool destroyed_ = false;
    static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    unsigned char idlePhases_ = 0;  ///< Frame methods of this class that do nothing.
};

}  // namespace engine
