#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/animator_controller.h"
#include "engine/animation/timeline.h"

namespace engine {

class ComponentFactories;

/// The animator controllers and timelines content has loaded, by asset key, for templates to build from. Reached
/// as a runtime service. Keys it does not hold are asked of the sources, when set (the game's registry of loaded
/// assets).
class AnimationLibrary {
public:
    using ControllerSource = std::function<std::shared_ptr<const AnimatorController>(std::string_view key)>;
    using TimelineSource = std::function<std::shared_ptr<const Timeline>(std::string_view key)>;
    void SetControllerSource(ControllerSource source) { controllerSource_ = std::move(source); }
    void SetTimelineSource(TimelineSource source) { timelineSource_ = std::move(source); }

    void AddController(std::string key, std::shared_ptr<const AnimatorController> controller);
    void AddTimeline(std::string key, std::shared_ptr<const Timeline> timeline);
    /// Reads the JSON and keeps it under `key`; false, with the fault in `error`, for bad content.
    bool LoadController(std::string key, std::string_view json, std::string* error);
    bool LoadTimeline(std::string key, std::string_view json, std::string* error);
    std::shared_ptr<const AnimatorController> FindController(std::string_view key) const;
    std::shared_ptr<const Timeline> FindTimeline(std::string_view key) const;

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
    std::map<std::string, std::shared_ptr<const Timeline>, std::less<>> timelines_;
    ControllerSource controllerSource_;
    TimelineSource timelineSource_;
};

/// Registers the component factories of this module, which find their content in the runtime's `AnimationLibrary`:
/// - "Animator": {"controller": "<key>", "speed": 1, "updateMode": "normal" | "unscaledTime"};
/// - "TimelinePlayer": {"timeline": "<key>", "wrapMode": "hold" | "loop" | "none",
///   "updateMode": "gameTime" | "unscaledGameTime", "playOnAwake": true}.
void RegisterAnimationComponents(ComponentFactories& factories);

}  // namespace engine
