/*
 * Passes a component's requests on through its object: enabling and disabling go to the runtime,
 * routine calls to the runtime's scheduler. The component must be attached first, since the
 * runtime is reached through gameObject_. Routines are started and stopped with this component as
 * the key.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

Runtime& Component::runtime() const { return gameObject_->runtime(); }

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_ || removed_) return;
    // The flag changes before the runtime is told, so isActiveAndEnabled() already gives the new
    // answer during that call.
    enabled_ = enabled;
    if (enabled)
        runtime().EnableComponent(*this);
    else
        runtime().DisableComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && !removed_ && gameObject_->activeInHierarchy(); }

// Unlike isActiveAndEnabled(), this ignores enabled_: a disabled component on an active object may
// still own routines.
bool Component::CanOwnRoutines() const { return !removed_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
    // A routine bound to another component is checked against that one by the scheduler.
    if (!routine.BoundOwner() && !CanOwnRoutines()) {
        runtime().log().Warning("routine " + std::string(name) + " not started: object " + gameObject_->Path() +
                                " is inactive or destroyed");
        return {};
    }
    return runtime().routines().Start(std::move(routine), this, name);
}

void Component::StopRoutine(RoutineHandle handle) { runtime().routines().Stop(handle); }

void Component::StopRoutine(std::string_view name) { runtime().routines().StopNamed(this, name); }

void Component::StopAllRoutines() { runtime().routines().StopOwnedBy(this); }

}  // namespace engine
