/*
 * Plays a timeline by moving a clock forward on update and delivering the marks it passes. Update
 * feeds Advance, which walks nextMark_ through the sorted marks and hands them to Deliver, which
 * reaches the bound object and the player's own handlers. Those may call Play, Pause, Stop,
 * SetTime or SetTimeline in the middle of a step, so these raise generation_ when they take
 * effect, and Advance gives up the step once the number has changed.
 */
#include "engine/animation/timeline_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
/// Loops one step may play through; a longer step plays only its last loops.
constexpr double kMaxLoopsPerStep = 1000;
}  // namespace

TimelinePlayer::TimelinePlayer(std::shared_ptr<const Timeline> timeline) : timeline_(std::move(timeline)) {}

void TimelinePlayer::SetTimeline(std::shared_ptr<const Timeline> timeline) {
    timeline_ = std::move(timeline);
    state_ = TimelinePlayState::Stopped;
    time_ = 0;
    nextMark_ = 0;
    ++generation_;
}

void TimelinePlayer::Play() {
    if (!timeline_) {
        Warn("play", "cannot play: no timeline");
        return;
    }
    // Paused playback resumes where it was; from Stopped the clock rewinds, so a SetTime made
    // while stopped is lost and has to follow Play instead.
    if (state_ == TimelinePlayState::Stopped) {
        time_ = 0;
        nextMark_ = 0;
    }
    state_ = TimelinePlayState::Playing;
    ++generation_;
}

void TimelinePlayer::Pause() {
    if (state_ != TimelinePlayState::Playing) return;
    state_ = TimelinePlayState::Paused;
    ++generation_;
}

void TimelinePlayer::Stop() {
    state_ = TimelinePlayState::Stopped;
    time_ = 0;
    nextMark_ = 0;
    ++generation_;
}

void TimelinePlayer::SetTime(double seconds) {
    if (!timeline_) return;
    time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, static_cast<double>(timeline_->duration)) : 0.0;
    const auto& marks = timeline_->marks;
    // Picks the first mark not earlier than the new time: with marks at 1, 2, 2 and 5, SetTime(2)
    // gives index 1, so both marks at 2 are still to play.
    nextMark_ = static_cast<std::size_t>(std::lower_bound(marks.begin(), marks.end(), time_,
                                                          [](const TimelineMark& m, double t) { return m.time < t; }) -
                                         marks.begin());
    ++generation_;
}

void TimelinePlayer::SetBinding(const std::string& receiver, GameObject* target) {
    if (target)
        bindings_[receiver] = target->Ref();
    else
        bindings_.erase(receiver);
}

GameObject* TimelinePlayer::GetBinding(std::string_view receiver) const {
    const auto it = bindings_.find(receiver);
    if (it == bindings_.end()) return nullptr;
    const auto target = it->second.lock();
    return target && !target->IsDestroyed() ? target.get() : nullptr;
}

EventSubscription TimelinePlayer::AddSignalHandler(std::string operation, Handler handler) {
    return handlers_.Add(std::move(operation), std::move(handler));
}

void TimelinePlayer::OnEnable() {
    if (playOnAwake && timeline_) {
        Stop();
        Play();
    }
}

void TimelinePlayer::OnDisable() {
    Stop();
}

void TimelinePlayer::Update() {
    const Time& t = runtime().time();
    Advance(timeUpdateMode == TimelineUpdateMode::GameTime ? t.deltaTime : t.unscaledDeltaTime);
}

void TimelinePlayer::Warn(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) runtime().log().Warning(message + " (timeline on " + gameObject().Path() + ")");
}

void TimelinePlayer::Deliver(const TimelineMark& mark) {
    GameObject* target = &gameObject();
    if (!mark.receiver.empty()) {
        target = GetBinding(mark.receiver);
        // Unbound: the player's own handlers still hear it.
        if (!target)
            Warn("bind:" + mark.receiver, "nothing is bound to the timeline receiver \"" + mark.receiver + "\"");
    }
    const NamedEvent event(mark.operation, mark, mark.receiver, mark.time);
    // Null is passed for the handlers because the player's own are dispatched just below; giving
    // them here as well could call them twice.
    bool taken = target ? DeliverNamedEvent(*target, event, nullptr) : false;
    if (!gameObject().IsDestroyed()) taken = handlers_.Dispatch(event) > 0 || taken;
    if (!taken && target)
        Warn("mark:" + mark.operation, "the timeline mark \"" + mark.operation + "\" has no receiver");
}

void TimelinePlayer::Advance(double deltaTime) {
    if (state_ != TimelinePlayState::Playing || !timeline_ || !(deltaTime > 0) || !std::isfinite(deltaTime)) return;
    const std::uint64_t generation = generation_;
    const auto& marks = timeline_->marks;
    const double end = timeline_->duration;
    double target = time_ + deltaTime;
    // With a length of 2 and a step of 5001, fmod leaves 1 and the target becomes time_ + 2001:
    // 1000 loops instead of 2500, ending at the same position.
    if (wrapMode == TimelineWrapMode::Loop && deltaTime > kMaxLoopsPerStep * end)
        target = time_ + std::fmod(deltaTime, end) + kMaxLoopsPerStep * end;
    // With length 4, time 3 and a looping step of 2.5, the target is 5.5: marks up to 4 play, then
    // the target becomes 1.5 and marks from 0 to 1.5 play.
    for (;;) {
        const double limit = std::min(target, end);
        while (nextMark_ < marks.size() && marks[nextMark_].time <= limit) {
            // The index moves on before delivery, so a handler that pauses does not hear this mark
            // again on resuming.
            const TimelineMark& mark = marks[nextMark_++];
            time_ = mark.time;
            Deliver(mark);
            if (generation_ != generation || gameObject().IsDestroyed()) return;
        }
        if (target < end) {
            time_ = target;
            return;
        }
        if (wrapMode == TimelineWrapMode::Loop) {
            target -= end;
            time_ = 0;
            nextMark_ = 0;
            continue;
        }
        time_ = wrapMode == TimelineWrapMode::Hold ? end : 0;
        nextMark_ = wrapMode == TimelineWrapMode::Hold ? marks.size() : 0;
        // The state is settled before the callback, so finished may call Play and start again from
        // zero.
        state_ = TimelinePlayState::Stopped;
        ++generation_;
        if (finished) finished(*this);
        return;
    }
}

}  // namespace engine
