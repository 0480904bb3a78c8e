/*
 * Keeps animator controllers and timelines by key and builds the components that play them from
 * JSON entries. Loading parses the text and stores the result; lookups try the stored assets first
 * and then an optional source callback. The component factories find the library as a service of
 * the object's runtime, so it has to be registered there, and the assets reachable, before an
 * entry is built.
 */
#include "engine/animation/animation_library.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/timeline_player.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/entry_reader.h"

namespace engine {

void AnimationLibrary::AddController(std::string key, std::shared_ptr<const AnimatorController> controller) {
    // A second asset under the same key replaces the first, while anyone still sharing the old one
    // keeps it alive.
    controllers_[std::move(key)] = std::move(controller);
}

void AnimationLibrary::AddTimeline(std::string key, std::shared_ptr<const Timeline> timeline) {
    timelines_[std::move(key)] = std::move(timeline);
}

bool AnimationLibrary::LoadController(std::string key, std::string_view json, std::string* error) {
    auto controller = LoadAnimatorController(json, error);
    // Returning before the store means a failed load leaves an earlier asset under this key in
    // place.
    if (!controller) return false;
    AddController(std::move(key), std::move(controller));
    return true;
}

bool AnimationLibrary::LoadTimeline(std::string key, std::string_view json, std::string* error) {
    // The qualifier is needed because the member of the same name hides the free function.
    auto timeline = engine::LoadTimeline(json, error);
    if (!timeline) return false;
    AddTimeline(std::move(key), std::move(timeline));
    return true;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::FindController(std::string_view key) const {
    if (const auto it = controllers_.find(key); it != controllers_.end()) return it->second;
    // What the source returns isn't stored, so it is asked again at each lookup. Without a source,
    // an unknown key gives null.
    return controllerSource_ ? controllerSource_(key) : nullptr;
}

std::shared_ptr<const Timeline> AnimationLibrary::FindTimeline(std::string_view key) const {
    if (const auto it = timelines_.find(key); it != timelines_.end()) return it->second;
    return timelineSource_ ? timelineSource_(key) : nullptr;
}

namespace {

using Json = nlohmann::json;
using entry_reader::Choice;
using entry_reader::OnlyMembers;

const AnimationLibrary* LibraryOf(GameObject& object, std::string& error) {
    const auto* library = object.runtime().FindService<AnimationLibrary>();
    if (!library) error = "the runtime has no animation library";
    return library;
}

}  // namespace

// In both factories each return of false comes before AddComponent, so an entry refused that way
// adds no component to the object.
void RegisterAnimationComponents(ComponentFactories& factories) {
    factories.Register("Animator", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"controller", "speed", "updateMode"}, error)) return false;
        const AnimationLibrary* library = LibraryOf(object, error);
        if (!library) return false;
        const std::string key = entry.value("controller", std::string());
        auto controller = library->FindController(key);
        if (!controller) {
            error = "no animator controller \"" + key + "\" is loaded";
            return false;
        }
        const double speed = entry.value("speed", 1.0);
        // NaN compares false with everything, so the sign test alone would let it through. Zero is
        // accepted.
        if (!std::isfinite(speed) || speed < 0) {
            error = "\"speed\" is not a number of zero or more";
            return false;
        }
        const int mode = Choice(entry, "updateMode", {"normal", "unscaledTime"}, 0, error);
        if (mode < 0) return false;
        auto* animator = object.AddComponent<Animator>(std::move(controller));
        animator->SetSpeed(static_cast<float>(speed));
        // The position in the list of names is cast straight to the enum, so the names have to
        // stay in the enum's order. The same holds for both modes of the timeline player.
        animator->updateMode = static_cast<AnimatorUpdateMode>(mode);
        return true;
    });
    factories.Register("TimelinePlayer", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"timeline", "wrapMode", "updateMode", "playOnAwake"}, error)) return false;
        const AnimationLibrary* library = LibraryOf(object, error);
        if (!library) return false;
        const std::string key = entry.value("timeline", std::string());
        auto timeline = library->FindTimeline(key);
        if (!timeline) {
            error = "no timeline \"" + key + "\" is loaded";
            return false;
        }
        const int wrap = Choice(entry, "wrapMode", {"hold", "loop", "none"}, 0, error);
        // A bad wrap mode skips the second choice, which keeps the first error message, and the
        // single test below then catches either failure.
        const int mode = wrap < 0 ? -1 : Choice(entry, "updateMode", {"gameTime", "unscaledGameTime"}, 0, error);
        if (mode < 0) return false;
        auto* player = object.AddComponent<TimelinePlayer>(std::move(timeline));
        player->wrapMode = static_cast<TimelineWrapMode>(wrap);
        player->timeUpdateMode = static_cast<TimelineUpdateMode>(mode);
        player->playOnAwake = entry.value("playOnAwake", true);
        return true;
    });
}

}  // namespace engine
