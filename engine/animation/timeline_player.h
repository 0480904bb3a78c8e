#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/animation/named_event.h"
#include "engine/animation/timeline.h"
#include "engine/core/component.h"

namespace engine {

/// What happens when a playing timeline reaches its end: it holds there (stopped at the end), loops, or goes back
/// to the start and stops.
enum class TimelineWrapMode { Hold, Loop, None };
/// Which clock a timeline plays on: game time (frozen while the time scale is 0) or real time.
enum class TimelineUpdateMode { GameTime, UnscaledGameTime };
enum class TimelinePlayState { Stopped, Playing, Paused };

/// Plays a `Timeline` cut-scene and calls its signal marks.
///
/// Each frame while playing, the time moves on by the frame's delta (game or real time) and every mark it reaches
/// is called once, in time order (marks at the same time in content order), however large the step; a looping
/// timeline calls its marks again on each loop. A mark goes to the object bound under its receiver name (the
/// player's own object when the name is empty): to every component there implementing `INamedEventReceiver`, and
/// to the handlers added with `AddSignalHandler`. Marks nobody takes, and receivers with nothing bound, are logged
/// once each.
///
/// `Play` starts from the beginning when stopped and resumes when paused; `Pause` keeps the time; `Stop` goes back
/// to the start. Reaching the end (wrap modes Hold and None) stops the timeline and calls `finished`; `Stop` does
/// not. A mark's receiver may call back into the player: the marks after it in the same step wait for the state it
/// leaves. With `playOnAwake` the timeline starts each time the component is enabled; disabling it stops it.
class TimelinePlayer : public Component {
public:
    using Handler = NamedEventHandlers::Handler;

    explicit TimelinePlayer(std::shared_ptr<const Timeline> timeline = nullptr);

    const Timeline* timeline() const { return timeline_.get(); }
    /// Replaces the timeline, stopped at its start.
    void SetTimeline(std::shared_ptr<const Timeline> timeline);
    double duration() const { return timeline_ ? timeline_->duration : 0; }

    TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
    TimelineUpdateMode timeUpdateMode = TimelineUpdateMode::GameTime;
    bool playOnAwake = true;
    /// Called when the timeline reaches its end and stops (not for loops, nor for `Stop`).
    std::function<void(TimelinePlayer&)> finished;

    void Play();
    void Pause();
    void Stop();
    TimelinePlayState state() const { return state_; }
    bool IsPlaying() const { return state_ == TimelinePlayState::Playing; }
    double time() const { return time_; }
    /// Jumps to `seconds` (clamped to the timeline) without calling the marks passed over; marks at or after it are
    /// still due.
    void SetTime(double seconds);

    /// Binds a receiver name of the marks to an object (null unbinds).
    void SetBinding(const std::string& receiver, GameObject* target);
    GameObject* GetBinding(std::string_view receiver) const;
    [[nodiscard]] EventSubscription AddSignalHandler(std::string operation, Handler handler);

    /// Moves the time on by `deltaTime` seconds as a frame does, when playing; for tools and tests.
    void Advance(double deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Deliver(const TimelineMark& mark);
    void Warn(const std::string& key, const std::string& message);

    std::shared_ptr<const Timeline> timeline_;
    TimelinePlayState state_ = TimelinePlayState::Stopped;
    double time_ = 0;
    std::size_t nextMark_ = 0;  ///< The first mark of the current pass not yet called.
    std::uint64_t generation_ = 0;
    std::map<std::string, std::weak_ptr<GameObject>, std::less<>> bindings_;
    NamedEventHandlers handlers_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
